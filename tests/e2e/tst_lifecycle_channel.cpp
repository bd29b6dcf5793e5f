// A hostile peer on the device's local channel (cut frames, a huge length,
// garbage, a crowd of idle connections) neither ends nor blocks the running
// instance: "stop" from a second process still stops it. The channel works
// in folders of any length, and a front end and a stop whose environments
// differ (one from a login session, one from cron) find each other.
#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QTest>

#include <memory>
#include <vector>

#include <unistd.h>

#include "app/SingleInstance.h"
#include "platform/PrivateFolder.h"
#include "tests/support/RawLocalSocket.h"
#include "tests/support/TestSupport.h"

using namespace TestSupport;

namespace {
constexpr char kRuntimeEnv[] = "XDG_RUNTIME_DIR";

// A folder of this user alone under root whose path is length characters long.
QString LongPrivateFolder(const QString& root, int length)
{
    QString path = root + "/";
    path += QString(qMax(1, length - path.size()), QLatin1Char('d'));
    if (!QDir().mkpath(path) ||
        !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        return QString();
    }
    return path;
}

// "stop" ends the running front end with its snapshot, and neither process
// says anything on standard error.
void StopEnds(EmulatorProcess& emulator, const SampleDevice& device, const RunResult& stop)
{
    QVERIFY(stop.finished);
    QVERIFY2(stop.exitCode == 0, stop.err.constData());
    QCOMPARE(stop.err, QByteArray());
    QVERIFY(emulator.WaitForFinished(kComesWithinMs));
    QCOMPARE(emulator.ExitCode(), 0);
    QCOMPARE(emulator.Errors(), QString());
    QCOMPARE(device.EngineCalls("shutDownQemu").size(), 1);
    QVERIFY(QFileInfo::exists(device.DevicePath("snapshots/default_boot/textures.bin")));
}
QByteArray Header(quint32 n, quint32 l)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << n << l;
    return bytes;
}
}  // namespace

class TestLifecycleChannel : public QObject {
    Q_OBJECT

private slots:
    void hostilePeerThenStop()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        EmulatorProcess emulator(device);
        QVERIFY(emulator.StartWithEngine());
        QVERIFY(device.WaitForEngineState("RUNNING", 30000));
        const qint64 enginePid = device.EnginePid();
        // The channel lives in the device environment's XDG_RUNTIME_DIR.
        const QString channel = device.Environment().value("XDG_RUNTIME_DIR") + "/" +
                                SingleInstance::GetServerName(device.Name());
        QVERIFY(WaitFor([&] { return QFileInfo::exists(channel); }, TestSupport::kComesWithinMs));

        std::vector<std::unique_ptr<QLocalSocket>> peers;
        const auto open = [&](const QByteArray& bytes) {
            auto socket = std::make_unique<QLocalSocket>();
            if (!ConnectLocalSocket(*socket, channel, 5000)) {
                return false;
            }
            if (!bytes.isEmpty()) {
                socket->write(bytes);
                socket->flush();
            }
            peers.push_back(std::move(socket));
            return true;
        };
        // A frame cut short that is never completed, and one whose peer leaves.
        QVERIFY(open(Header(100, 96) + "{\"async\":"));
        QVERIFY(open(Header(100, 96) + "{\"as"));
        peers.back()->abort();
        // Lengths far beyond any request, and lengths that disagree.
        QVERIFY(open(Header(0xFFFFFFF0u, 0xFFFFFFECu)));
        QVERIFY(open(Header(12, 100) + "xxxxxxxx"));
        // Bytes that are no frame at all, and a frame that holds no JSON.
        QByteArray garbage(4096, '\0');
        for (char& c : garbage) {
            c = static_cast<char>(QRandomGenerator::global()->bounded(256));
        }
        QVERIFY(open(garbage));
        const QByteArray notJson = "not json at all";
        QVERIFY(open(Header(4 + notJson.size(), notJson.size()) + notJson));
        // A crowd of connections that say nothing.
        for (int i = 0; i < 200; ++i) {
            QVERIFY(open(QByteArray()));
        }
        QTest::qWait(500);  // room for the crowd to harm the front end, which it must not
        QVERIFY(emulator.IsRunning());

        // The stalled connections are still open while the real request comes.
        const RunResult stop = RunEmulator({"stop", device.Name()}, device.Environment());
        QVERIFY(stop.finished);
        QCOMPARE(stop.exitCode, 0);
        QVERIFY(emulator.WaitForFinished(30000));
        QCOMPARE(emulator.ExitCode(), 0);
        QCOMPARE(device.EngineCalls("shutDownQemu").size(), 1);
        QVERIFY(QFileInfo::exists(device.DevicePath("snapshots/default_boot/textures.bin")));
        QVERIFY(WaitFor([&] { return !IsProcessAlive(enginePid); }, TestSupport::kComesWithinMs));
    }

    void longFoldersKeepAWorkingChannel_data()
    {
        QTest::addColumn<bool>("runtimeDir");  // else TMPDIR without XDG_RUNTIME_DIR
        QTest::newRow("XDG_RUNTIME_DIR of 150 characters") << true;
        QTest::newRow("TMPDIR of 150 characters") << false;
    }

    // A socket's address holds 107 bytes: the channel must not depend on it.
    void longFoldersKeepAWorkingChannel()
    {
        QFETCH(bool, runtimeDir);
        const QString login = Platform::LoginRuntimeFolder();
        if (!runtimeDir &&
            Platform::CheckPrivateFolder(login, Platform::MissingFolder::Refuse).isEmpty()) {
            QSKIP("this user's login runtime folder serves without XDG_RUNTIME_DIR here");
        }
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QString folder = LongPrivateFolder(device.Root(), 150);
        QCOMPARE(folder.size(), 150);
        QProcessEnvironment env = device.Environment();
        if (runtimeDir) {
            env.insert(kRuntimeEnv, folder);
        } else {
            env.remove(kRuntimeEnv);
            env.insert("TMPDIR", folder);
        }
        EmulatorProcess emulator(device);
        emulator.SetEnvironment(env);
        QVERIFY(emulator.StartWithEngine());
        const QString channel = (runtimeDir ? folder
                                            : folder + "/" + SingleInstance::kFallbackFolderPrefix +
                                                  QString::number(::geteuid())) +
                                "/" + SingleInstance::GetServerName(device.Name());
        QVERIFY2(WaitFor([&] { return QFileInfo::exists(channel); }, kComesWithinMs),
                 qPrintable(channel));
        StopEnds(emulator, device, RunEmulator({"stop", device.Name()}, env));
    }

    void environmentsMeetInTheLoginFolder_data()
    {
        QTest::addColumn<bool>("frontEndHasRuntimeDir");
        QTest::newRow("front end from a session, stop from cron") << true;
        QTest::newRow("front end from cron, stop from a session") << false;
    }

    // XDG_RUNTIME_DIR is set in a login session and missing under cron or a
    // plain ssh: both look in this user's login runtime folder. Played in a
    // mount namespace of its own, whose login folder is a fresh one.
    void environmentsMeetInTheLoginFolder()
    {
        QFETCH(bool, frontEndHasRuntimeDir);
        if (::geteuid() != 0) {
            QSKIP("a login runtime folder of its own needs a mount namespace, which needs root");
        }
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QString login = Platform::LoginRuntimeFolder();
        const QString runUser = QFileInfo(login).path();
        const QString standIn = device.Root() + "/run-user";
        const QString standInLogin = standIn + "/" + QFileInfo(login).fileName();
        QVERIFY(QDir().mkpath(standIn));
        // Bound over the login folders' parent; the front end runs in its place.
        const QStringList wrapper{
            "unshare",
            "--mount",
            "--propagation",
            "private",
            "--",
            "sh",
            "-c",
            "mount --bind \"$1\" \"$2\" && mkdir -p -m 700 \"$3\" && shift 3 && exec \"$@\"",
            "sh",
            standIn,
            runUser,
            login};
        {
            QProcess probe;
            probe.start(wrapper.first(), wrapper.mid(1) + QStringList{"true"});
            if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
                QSKIP("no mount namespace can be made here");
            }
            QVERIFY(QFileInfo(standInLogin).isDir());
        }
        QProcessEnvironment session = device.Environment();
        session.insert(kRuntimeEnv, login);
        QProcessEnvironment cron = device.Environment();
        cron.remove(kRuntimeEnv);

        EmulatorProcess emulator(device);
        emulator.SetEnvironment(frontEndHasRuntimeDir ? session : cron);
        emulator.SetWrapper(wrapper);
        QVERIFY(emulator.StartWithEngine());
        const QString channel = standInLogin + "/" + SingleInstance::GetServerName(device.Name());
        QVERIFY2(WaitFor([&] { return QFileInfo::exists(channel); }, kComesWithinMs),
                 qPrintable(channel));

        // The stop joins the front end's mount namespace, with the other environment.
        QProcess stop;
        stop.setProcessEnvironment(frontEndHasRuntimeDir ? cron : session);
        stop.start("nsenter", {"--target", QString::number(emulator.Pid()), "--mount", "--",
                               EmulatorPath(), "stop", device.Name()});
        RunResult result;
        result.finished = stop.waitForFinished(30000);
        result.exitCode = stop.exitStatus() == QProcess::NormalExit ? stop.exitCode() : -1;
        result.err = stop.readAllStandardError();
        StopEnds(emulator, device, result);
    }
};

QTEST_GUILESS_MAIN(TestLifecycleChannel)
#include "tst_lifecycle_channel.moc"
