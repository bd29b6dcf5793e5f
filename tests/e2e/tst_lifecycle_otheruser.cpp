// Another user's server under a device's channel name, in the shared temp
// folder where it can be first, or planted in this user's own channel folder,
// with and without XDG_RUNTIME_DIR: the running instance keeps a channel of its
// own, "stop" and "logzip" reach only it, and with no instance of this user
// they report no emulator rather than serve the other user's. The test runs
// as root and starts those servers as nobody; elsewhere it skips.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include "app/SingleInstance.h"
#include "platform/PrivateFolder.h"
#include "tests/support/NobodysFolder.h"
#include "tests/support/OtherUser.h"
#include "tests/support/RawLocalSocket.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ZipReader.h"

using namespace TestSupport;

namespace {
// Set, the test program is another user's server listening at that path. It
// says "listening" (or "cannot"), then "request <payload>" for every request,
// and answers each as an instance would, naming the folder of kForeignDataEnv.
constexpr char kForeignSocketEnv[] = "EMU_TEST_FOREIGN_SOCKET";
constexpr char kForeignDataEnv[] = "EMU_TEST_FOREIGN_DATA";

void Say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

int ServeAsNobody(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    AsNobody nobody;
    RawLocalServer server;
    if (!nobody.IsActive() || !server.ListenAt(qEnvironmentVariable(kForeignSocketEnv))) {
        Say("cannot");
        return 1;
    }
    const QJsonObject reply{
        {"reply", QJsonObject{{"result", true}, {"data", qEnvironmentVariable(kForeignDataEnv)}}}};
    QObject::connect(&server, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* peer = server.nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::readyRead, [peer, reply] {
                QByteArray payload;
                qint64 size = 0;
                if (SingleInstance::DecodeFrame(peer->peek(peer->bytesAvailable()), &payload,
                                                &size) != SingleInstance::FrameStatus::Complete) {
                    return;
                }
                peer->skip(size);
                Say("request " + payload);
                SingleInstance::WriteMessage(peer,
                                             QJsonDocument(reply).toJson(QJsonDocument::Compact));
            });
        }
    });
    Say("listening");
    return app.exec();
}

// One such server, ended with the object.
class ForeignServer {
public:
    ForeignServer(const QString& path, const QString& data)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kForeignSocketEnv, path);
        env.insert(kForeignDataEnv, data);
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QCoreApplication::applicationFilePath(), QStringList());
    }
    ~ForeignServer()
    {
        process_.kill();
        process_.waitForFinished();
    }
    bool WaitListening() { return NextLine() == "listening"; }
    // What it was asked so far.
    QByteArrayList Requests()
    {
        QByteArrayList requests;
        process_.waitForReadyRead(0);
        while (process_.canReadLine()) {
            requests << process_.readLine().trimmed();
        }
        return requests;
    }

private:
    QByteArray NextLine()
    {
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(kComesWithinMs)) {
                return QByteArray();
            }
        }
        return process_.readLine().trimmed();
    }
    QProcess process_;
};

bool SetMode(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}
}  // namespace

class TestLifecycleOtherUser : public QObject {
    Q_OBJECT

private slots:
    void otherUsersServerAnswersNothing_data()
    {
        QTest::addColumn<bool>("runtimeDir");
        QTest::newRow("XDG_RUNTIME_DIR set") << true;
        QTest::newRow("no XDG_RUNTIME_DIR") << false;
    }

    void otherUsersServerAnswersNothing()
    {
        QFETCH(bool, runtimeDir);
        if (::geteuid() != 0) {
            QSKIP("only root may act as another user");
        }
        if (!runtimeDir && Platform::CheckPrivateFolder(Platform::LoginRuntimeFolder(),
                                                        Platform::MissingFolder::Refuse)
                               .isEmpty()) {
            QSKIP("this user's login runtime folder serves here before the temp folder");
        }
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QString root = device.Root();
        // Nobody passes through to the shared folder, as to /tmp.
        const std::unique_ptr<QTemporaryDir> reachable = FolderNobodyCanReach();
        QVERIFY2(reachable, "no folder that another user can reach");
        const QString shared = reachable->path() + "/shared";
        QVERIFY(QDir().mkdir(shared));
        QVERIFY(SetMode(shared, 01777));
        QProcessEnvironment env = device.Environment();
        env.insert("TMPDIR", shared);
        QString channelFolder = shared + "/" + SingleInstance::kFallbackFolderPrefix + "0";
        if (runtimeDir) {
            channelFolder = reachable->path() + "/run";
            env.insert("XDG_RUNTIME_DIR", channelFolder);
        } else {
            env.remove("XDG_RUNTIME_DIR");
        }
        QVERIFY(QDir().mkdir(channelFolder));
        QVERIFY(SetMode(channelFolder, 0700));
        // What the other user's server would have archived: a file only root reads.
        const QString secret = root + "/secret";
        QVERIFY(WriteFile(secret + "/Emulator.log", "only root may read this\n"));
        QVERIFY(SetMode(secret + "/Emulator.log", 0600));
        const QString name = SingleInstance::GetServerName(device.Name());
        const QString nobodyDir = reachable->path() + "/nobody";
        QVERIFY(QDir().mkdir(nobodyDir));
        QVERIFY(AsNobody::GiveToNobody(nobodyDir));
        // Planted in this user's own folder, which only root could do.
        const auto plant = [&](ForeignServer& server) {
            return server.WaitListening() &&
                   QFile::rename(nobodyDir + "/s", channelFolder + "/" + name);
        };

        // Listening first where a shared temp folder would put the channel.
        ForeignServer first(shared + "/" + name, secret);
        QVERIFY(first.WaitListening());
        ForeignServer planted(nobodyDir + "/s", secret);
        QVERIFY(plant(planted));

        EmulatorProcess emulator(device);
        emulator.SetEnvironment(env);
        QVERIFY(emulator.StartWithEngine());
        QVERIFY(device.WaitForEngineState("RUNNING", kComesWithinMs));

        const QString zip = root + "/logs.zip";
        const RunResult logzip = RunEmulator({"logzip", "-n", device.Name(), zip}, env);
        QVERIFY(logzip.finished);
        QCOMPARE(logzip.exitCode, 0);
        bool ok = false;
        const QList<ZipEntry> entries = ReadZip(zip, &ok);
        QVERIFY(ok);
        QVERIFY(!entries.isEmpty());
        QCOMPARE(entries.at(0).name, QString("Emulator.log"));
        for (const ZipEntry& entry : entries) {
            QVERIFY2(!entry.content.contains("only root may read this"), qPrintable(entry.name));
        }
        // The instance's own log, which tells of the server it replaced
        // before it listened.
        const QString replaced = "is served by user 65534 and not by this user: it is replaced";
        QVERIFY(device.LogContains(replaced));
        QVERIFY(entries.at(0).content.contains(replaced.toUtf8()));

        const RunResult stop = RunEmulator({"stop", device.Name()}, env);
        QVERIFY(stop.finished);
        QCOMPARE(stop.exitCode, 0);
        QVERIFY(emulator.WaitForFinished(kComesWithinMs));
        QCOMPARE(device.EngineCalls("shutDownQemu").size(), 1);
        QCOMPARE(first.Requests(), QByteArrayList());
        QCOMPARE(planted.Requests(), QByteArrayList());

        // No instance of this user now: the other user's server is none either.
        ForeignServer left(nobodyDir + "/s", secret);
        QVERIFY(plant(left));
        const RunResult noStop = RunEmulator({"stop", device.Name()}, env);
        QCOMPARE(noStop.exitCode, 2);
        QVERIFY2(noStop.err.contains("no emulator is running for device"), noStop.err.constData());
        const QString noZip = root + "/none.zip";
        const RunResult noLogzip = RunEmulator({"logzip", "-n", device.Name(), noZip}, env);
        QCOMPARE(noLogzip.exitCode, 2);
        QVERIFY2(noLogzip.err.contains("no emulator is running for device"),
                 noLogzip.err.constData());
        QVERIFY(!QFileInfo::exists(noZip));
        QCOMPARE(left.Requests(), QByteArrayList());
        QCOMPARE(first.Requests(), QByteArrayList());
    }
};

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(kForeignSocketEnv)) {
        return ServeAsNobody(argc, argv);
    }
    QCoreApplication app(argc, argv);
    TestLifecycleOtherUser test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lifecycle_otheruser.moc"
