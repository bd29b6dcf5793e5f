// A second start of a device that already runs: it is refused before it
// touches anything of the device (no channel, no window record, no settings,
// no engine, no engine log), says so on standard error and ends with 2; the
// first instance runs on as before until "stop" ends it. Two starts moments
// apart leave one front end, and a killed front end leaves no stale claim.
#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <csignal>

#include <unistd.h>

#include "app/SingleInstance.h"
#include "engine/SubWindMemory.h"
#include "platform/PrivateFolder.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowRecord.h"

using namespace TestSupport;

namespace {
QString Refusal(const SampleDevice& device)
{
    return QStringLiteral("emulator: the device \"%1\" is already running\n").arg(device.Name());
}

// A start of the device watched from outside, its standard error read as it
// comes; killed with the object if still alive.
class Start {
public:
    explicit Start(const SampleDevice& device) : Start(device, device.Environment()) {}
    Start(const SampleDevice& device, const QProcessEnvironment& env) : device_(device)
    {
        process_.setProcessEnvironment(env);
        process_.setStandardOutputFile(QProcess::nullDevice());
        const StopSignalsAtDefault signalsAtDefault;
        process_.start(EmulatorPath(), device.LaunchArguments());
    }
    ~Start()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    QString Error()
    {
        error_ += QString::fromLocal8Bit(process_.readAllStandardError());
        return error_;
    }
    bool Refused() { return Error().contains(Refusal(device_)); }
    bool WaitForRefusal()
    {
        return WaitFor([this] { return Refused(); }, kComesWithinMs);
    }
    bool IsRunning() const { return process_.state() != QProcess::NotRunning; }
    // Ctrl+C, as in the terminal it was started from; true once it has ended.
    bool Interrupt()
    {
        if (::kill(static_cast<pid_t>(process_.processId()), SIGINT) != 0) {
            return false;
        }
        return WaitFor([this] { return !IsRunning(); }, kComesWithinMs);
    }
    int ExitCode() const
    {
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

private:
    const SampleDevice& device_;
    QProcess process_;
    QString error_;
};

// No folder of this user's own, for the guard or the channel: a runtime
// folder that others may write to, and a temp folder whose channel folder is
// a file.
QProcessEnvironment WithoutAFolderOfItsOwn(const SampleDevice& device)
{
    QProcessEnvironment env = device.Environment();
    const QString open = device.Root() + "/open";
    const QString temp = device.Root() + "/temp";
    if (!QDir().mkpath(open) || !QFile::setPermissions(open, QFileDevice::Permissions(0x7777)) ||
        !QDir().mkpath(temp) ||
        !WriteFile(
            temp + "/" + SingleInstance::kFallbackFolderPrefix + QString::number(::geteuid()),
            QByteArray())) {
        return QProcessEnvironment();
    }
    env.insert("XDG_RUNTIME_DIR", open);
    env.insert("TMPDIR", temp);
    return env;
}

bool LoginFolderWouldGuard()
{
    return Platform::CheckPrivateFolder(Platform::LoginRuntimeFolder(),
                                        Platform::MissingFolder::Refuse)
        .isEmpty();
}

QVariant StoredWindowId(const SampleDevice& device)
{
    return QSettings(device.DevicePath("marlek-settings.cfg"), QSettings::IniFormat)
        .value("hw.windowId");
}

QString RecordKey(const SampleDevice& device)
{
    return QLatin1String(SubWindMemory::kKeyPrefix) + device.Name();
}

// "stop" through the channel ends the running front end and its engine, with
// the snapshot.
void StopThroughTheChannel(const SampleDevice& device, const std::function<bool()>& ended)
{
    const RunResult stop = RunEmulator({"stop", device.Name()}, device.Environment());
    QVERIFY(stop.finished);
    QCOMPARE(stop.exitCode, 0);
    QVERIFY(WaitFor(ended, kComesWithinMs));
    QCOMPARE(device.EngineCalls("shutDownQemu").size(), 1);
    QVERIFY(QFileInfo::exists(device.DevicePath("snapshots/default_boot/textures.bin")));
}
}  // namespace

class TestLifecycleSecondStart : public QObject {
    Q_OBJECT

private slots:
    void secondStartLeavesTheRunningDeviceAlone_data()
    {
        QTest::addColumn<QString>("lockFile");  // what stands at emulator.lock
        QTest::newRow("no lock file yet") << "";
        QTest::newRow("another user's file") << "other user";
        QTest::newRow("a link") << "link";
        QTest::newRow("a folder") << "folder";
    }

    // Whatever stands where the device's lock file goes, a second start finds
    // the device guarded.
    void secondStartLeavesTheRunningDeviceAlone()
    {
        QFETCH(QString, lockFile);
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QString lockPath = device.DevicePath("emulator.lock");
        if (lockFile == "other user") {
            // Left by a start under sudo, say: readable, not this user's.
            QVERIFY(device.WriteDeviceFile("emulator.lock", QByteArray()));
            if (!AsNobody::GiveToNobody(lockPath)) {
                QSKIP("only root can hand a file to another user");
            }
        } else if (lockFile == "link") {
            QVERIFY(QFile::link(device.Root() + "/elsewhere.lock", lockPath));
        } else if (lockFile == "folder") {
            QVERIFY(QDir().mkpath(lockPath));
        }
        EmulatorProcess first(device);
        QVERIFY(first.StartWithEngine());
        QVERIFY(device.WaitForEngineState("RUNNING", kComesWithinMs));
        // The window is up and has published its record by now.
        QVERIFY(device.WaitForEngineCalls("sendEmulatorState", 1, kComesWithinMs));
        const qint64 engine = device.EnginePid();
        const QByteArray record = ReadSegment(RecordKey(device));
        QVERIFY(!record.isEmpty());
        const QVariant windowId = StoredWindowId(device);
        QVERIFY(windowId.isValid());
        const QByteArray engineLog = device.ReadDeviceFile("qemu.log");
        const int engineStarts = device.EngineEvents("start").size();

        {
            Start second(device);
            QVERIFY(second.WaitForRefusal());
            // Its box waits for the user; Ctrl+C ends it just the same.
            QVERIFY(second.Interrupt());
            QCOMPARE(second.ExitCode(), 2);
            QCOMPARE(second.Error(), Refusal(device));
        }

        // Its end removed no name and wrote no window id; no engine of its
        // own emptied the running engine's log.
        QCOMPARE(ReadSegment(RecordKey(device)), record);
        QCOMPARE(StoredWindowId(device), windowId);
        QVERIFY(device.ReadDeviceFile("qemu.log").startsWith(engineLog));
        QCOMPARE(device.EngineEvents("start").size(), engineStarts);
        QCOMPARE(device.LogLines().filter("Starting qemu.").size(), 1);

        // The first has noticed nothing: its engine still answers the
        // heartbeat, and its channel still takes "stop".
        QVERIFY(first.IsRunning());
        const int beats = device.EngineCalls("sendEmulatorState").size();
        QVERIFY(device.WaitForEngineCalls("sendEmulatorState", beats + 2, kComesWithinMs));
        StopThroughTheChannel(device, [&] { return !first.IsRunning(); });
        QCOMPARE(first.ExitCode(), 0);
        QVERIFY(WaitFor([&] { return !IsProcessAlive(engine); }, kComesWithinMs));
    }

    // Neither the lock file nor a folder of this user's own can be had: the
    // start is refused, with 2 and a line that says what to do, before it
    // touches anything of the device.
    void unguardedStartIsRefused()
    {
        if (LoginFolderWouldGuard()) {
            QSKIP("this user's login runtime folder would guard the device here");
        }
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QString lockPath = device.DevicePath("emulator.lock");
        QVERIFY(QDir().mkpath(lockPath));
        const QProcessEnvironment env = WithoutAFolderOfItsOwn(device);
        QVERIFY(!env.isEmpty());
        const QByteArray settings = device.ReadDeviceFile("marlek-settings.cfg");

        const RunResult run = RunEmulator(device.LaunchArguments(), env);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 2);
        // Qt itself may first say that it has no runtime folder either.
        const QStringList lines = QString::fromLocal8Bit(run.err).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.filter(QRegularExpression("^emulator")).size(), 1);
        const QString err = lines.value(lines.size() - 1);
        QVERIFY2(err.startsWith(QStringLiteral("emulator: the device \"%1\" cannot be locked "
                                               "against a second start: %2: ")
                                    .arg(device.Name(), lockPath)),
                 qPrintable(err));
        QVERIFY2(err.endsWith(QStringLiteral("; remove %1 or make it a plain file of this user, "
                                             "then start again")
                                  .arg(lockPath)),
                 qPrintable(err));
        QVERIFY(device.EngineEvents("start").isEmpty());
        QCOMPARE(device.ReadDeviceFile("marlek-settings.cfg"), settings);
        QVERIFY(!QFileInfo::exists(device.DevicePath("qemu.log")));
    }

    // Another user's lock file, as a start under sudo leaves it, and no folder
    // of this user's own: the file, opened to be read, guards the device alone.
    void readableLockFileAloneGuards()
    {
        if (LoginFolderWouldGuard()) {
            QSKIP("this user's login runtime folder would guard the device here");
        }
        SampleDevice device;
        QVERIFY(device.IsValid());
        QVERIFY(device.WriteDeviceFile("emulator.lock", QByteArray()));
        if (!AsNobody::GiveToNobody(device.DevicePath("emulator.lock"))) {
            QSKIP("only root can hand a file to another user");
        }
        const QProcessEnvironment env = WithoutAFolderOfItsOwn(device);
        QVERIFY(!env.isEmpty());
        EmulatorProcess first(device);
        first.SetEnvironment(env);
        QVERIFY(first.StartWithEngine());
        QVERIFY(device.WaitForEngineState("RUNNING", kComesWithinMs));
        {
            Start second(device, env);
            QVERIFY(second.WaitForRefusal());
            QVERIFY(second.Interrupt());
            QCOMPARE(second.ExitCode(), 2);
        }
        QCOMPARE(device.EngineEvents("start").size(), 1);
        // No channel without a folder of its own: a signal stops it.
        QCOMPARE(::kill(static_cast<pid_t>(first.Pid()), SIGTERM), 0);
        QVERIFY(first.WaitForFinished(kComesWithinMs));
        QCOMPARE(first.ExitCode(), 0);
    }

    // Neither start has claimed anything when the other begins: one goes on,
    // one is refused, and the one that goes on holds the channel.
    void startsMomentsApartLeaveOneFrontEnd()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        Start a(device);
        Start b(device);
        QVERIFY(WaitFor([&] { return a.Refused() || b.Refused(); }, kComesWithinMs));
        Start& refused = a.Refused() ? a : b;
        Start& running = a.Refused() ? b : a;
        QVERIFY(refused.Interrupt());
        QCOMPARE(refused.ExitCode(), 2);

        QVERIFY(device.WaitForEngineState("RUNNING", kComesWithinMs));
        QVERIFY(device.WaitForEngineCalls("sendEmulatorState", 1, kComesWithinMs));
        QVERIFY(running.IsRunning());
        QVERIFY2(!running.Refused(), qPrintable(running.Error()));
        QCOMPARE(device.EngineEvents("start").size(), 1);
        QVERIFY(!device.LogContains("another instance is listening under this name"));
        StopThroughTheChannel(device, [&] { return !running.IsRunning(); });
        QCOMPARE(running.ExitCode(), 0);
    }

    // The claim goes with the process however it ends: after a kill the next
    // start runs, and holds the device in its turn.
    void killedFrontEndLeavesNoStaleClaim()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        qint64 firstEngine = 0;
        {
            EmulatorProcess first(device);
            QVERIFY(first.StartWithEngine());
            firstEngine = device.EnginePid();
            QCOMPARE(::kill(static_cast<pid_t>(first.Pid()), SIGKILL), 0);
            QVERIFY(first.WaitForFinished(kComesWithinMs));
        }
        QVERIFY(WaitFor([&] { return !IsProcessAlive(firstEngine); }, kComesWithinMs));
        // The lock file stays; its lock went with the process.
        QVERIFY(QFileInfo::exists(device.DevicePath("emulator.lock")));

        EmulatorProcess next(device);
        QVERIFY(next.StartWithEngine());
        {
            Start third(device);
            QVERIFY(third.WaitForRefusal());
            QVERIFY(third.Interrupt());
            QCOMPARE(third.ExitCode(), 2);
        }
        // "stop" stops the engine once the front end is connected to it.
        const auto heartbeat = [&] {
            for (const QJsonObject& call : device.LastRunEvents("call")) {
                if (call.value("method").toString() == QLatin1String("sendEmulatorState")) {
                    return true;
                }
            }
            return false;
        };
        QVERIFY(WaitFor(heartbeat, kComesWithinMs));
        const RunResult stop = RunEmulator({"stop", device.Name()}, device.Environment());
        QVERIFY(stop.finished);
        QCOMPARE(stop.exitCode, 0);
        QVERIFY(next.WaitForFinished(kComesWithinMs));
        QCOMPARE(next.ExitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLifecycleSecondStart)
#include "tst_lifecycle_secondstart.moc"
