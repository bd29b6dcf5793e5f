// A second start of a device that already runs, from any environment and as
// any user: it is refused before it touches anything of the device (no
// channel, no window record, no settings, no engine, no engine log), says so
// on standard error and ends with 2; the first instance runs on as before
// until "stop" ends it. A hold of another user is told as that user's, with
// no box. Two starts moments apart leave one front end, and a killed front
// end leaves no stale claim.
#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <memory>

#include <pwd.h>
#include <unistd.h>

#include "app/SingleInstance.h"
#include "engine/SubWindMemory.h"
#include "platform/PrivateFolder.h"
#include "tests/support/OtherUser.h"
#include "tests/support/SystemText.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowRecord.h"

using namespace TestSupport;

namespace {
// The front end's own lines on standard error, without what Qt itself says
// (that it finds no runtime folder of this user, for one).
QStringList EmulatorLinesOf(const QString& errors)
{
    return errors.split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^emulator"));
}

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
    QStringList EmulatorLines() { return EmulatorLinesOf(Error()); }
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

// No folder of this user's own for the channel: a runtime folder that others
// may write to, and a temp folder whose channel folder is a file.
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

// The device's environment with another private runtime folder (mode 0700),
// of nobody when asNobody.
QProcessEnvironment WithAnotherRuntimeFolder(const SampleDevice& device, bool asNobody = false)
{
    const QString runtime = device.Root() + (asNobody ? "/nobody-runtime" : "/other-runtime");
    if (!QDir().mkpath(runtime) ||
        !QFile::setPermissions(
            runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) ||
        Platform::CheckPrivateFolder(runtime, Platform::MissingFolder::Refuse) != QString() ||
        (asNobody && !AsNobody::GiveToNobody(runtime))) {
        return QProcessEnvironment();
    }
    return device.Environment("XDG_RUNTIME_DIR", runtime);
}

QProcessEnvironment SecondEnvironment(const SampleDevice& device, const QString& which)
{
    if (which == "no runtime folder") {
        QProcessEnvironment env = device.Environment();
        env.remove("XDG_RUNTIME_DIR");
        return env;
    }
    if (which == "another runtime folder") {
        return WithAnotherRuntimeFolder(device);
    }
    if (which == "no folder of its own") {
        return WithoutAFolderOfItsOwn(device);
    }
    return device.Environment();
}

// Lets nobody reach the device folder and read it; false when some folder
// above it keeps nobody out.
bool OpenToNobody(const SampleDevice& device)
{
    if (!QFile::setPermissions(device.Root(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                  QFileDevice::ExeOther)) {
        return false;
    }
    AsNobody nobody;
    return nobody.IsActive() &&
           ::access(QFile::encodeName(device.DeviceDir()).constData(), R_OK | X_OK) == 0;
}

// A start of the device as nobody, waited for; not finished when it cannot
// be started so or does not end in time.
RunResult RunAsNobody(const SampleDevice& device, const QProcessEnvironment& env)
{
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || ::geteuid() != 0) {
        return RunResult();
    }
    return RunProgram("setpriv",
                      QStringList{"--reuid=" + QString::number(nobody->pw_uid),
                                  "--regid=" + QString::number(nobody->pw_gid), "--clear-groups",
                                  EmulatorPath()} +
                          device.LaunchArguments(),
                      env, kComesWithinMs);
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

// What a refused start leaves as it was.
struct DeviceState {
    QByteArray record;  // the window record
    QVariant windowId;
    QByteArray engineLog;
    int engineStarts = 0;
    int engineRuns = 0;  // "Starting qemu." in the device log
    QByteArray config;
};

DeviceState StateOf(const SampleDevice& device)
{
    DeviceState state;
    state.record = ReadSegment(RecordKey(device));
    state.windowId = StoredWindowId(device);
    state.engineLog = device.ReadDeviceFile("qemu.log");
    state.engineStarts = device.EngineEvents("start").size();
    state.engineRuns = device.LogLines().filter("Starting qemu.").size();
    state.config = device.ReadDeviceFile("config.ini");
    return state;
}

// Empty when the device is as before was; else what changed. The engine that
// runs may go on writing its log.
QString ChangedSince(const SampleDevice& device, const DeviceState& before)
{
    const DeviceState now = StateOf(device);
    if (now.record != before.record) {
        return "the window record";
    }
    if (now.windowId != before.windowId) {
        return "the stored window id";
    }
    if (!now.engineLog.startsWith(before.engineLog)) {
        return "qemu.log";
    }
    if (now.engineStarts != before.engineStarts || now.engineRuns != before.engineRuns) {
        return "an engine was started";
    }
    if (now.config != before.config) {
        return "config.ini";
    }
    return QString();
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
        QTest::addColumn<QString>("secondEnv");
        QTest::newRow("no lock file yet") << ""
                                          << "the device's";
        QTest::newRow("a folder, no runtime folder") << "folder"
                                                     << "no runtime folder";
        QTest::newRow("a folder, another runtime folder") << "folder"
                                                          << "another runtime folder";
        QTest::newRow("a link, another runtime folder") << "link"
                                                        << "another runtime folder";
        QTest::newRow("another user's file, no folder of its own") << "other user"
                                                                   << "no folder of its own";
    }

    // Whatever stands where the device's lock file goes, a second start finds
    // the device guarded, whichever folder its environment gives its channel.
    void secondStartLeavesTheRunningDeviceAlone()
    {
        QFETCH(QString, lockFile);
        QFETCH(QString, secondEnv);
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
        const QProcessEnvironment env = SecondEnvironment(device, secondEnv);
        QVERIFY(!env.isEmpty());
        EmulatorProcess first(device);
        QVERIFY(first.StartWithEngine());
        QVERIFY(device.WaitForEngineState("RUNNING", kComesWithinMs));
        // The window is up and has published its record by now.
        QVERIFY(device.WaitForEngineCalls("sendEmulatorState", 1, kComesWithinMs));
        const qint64 engine = device.EnginePid();
        const DeviceState before = StateOf(device);
        QVERIFY(!before.record.isEmpty());
        QVERIFY(before.windowId.isValid());

        {
            Start second(device, env);
            QVERIFY2(second.WaitForRefusal(), qPrintable(second.Error()));
            // Its box waits for the user; Ctrl+C ends it just the same.
            QVERIFY(second.Interrupt());
            QCOMPARE(second.ExitCode(), 2);
            QCOMPARE(second.EmulatorLines(), QStringList{Refusal(device).trimmed()});
        }

        // Its end removed no name and wrote no window id; no engine of its
        // own emptied the running engine's log.
        const QString changed = ChangedSince(device, before);
        QVERIFY2(changed.isEmpty(), qPrintable(changed));

        // The first has noticed nothing: its engine still answers the
        // heartbeat, and its channel still takes "stop".
        QVERIFY(first.IsRunning());
        const int beats = device.EngineCalls("sendEmulatorState").size();
        QVERIFY(device.WaitForEngineCalls("sendEmulatorState", beats + 2, kComesWithinMs));
        StopThroughTheChannel(device, [&] { return !first.IsRunning(); });
        QCOMPARE(first.ExitCode(), 0);
        QVERIFY(WaitFor([&] { return !IsProcessAlive(engine); }, kComesWithinMs));
    }

    void otherUsersHoldEndsTheStart_data()
    {
        QTest::addColumn<bool>("nobodyStarts");
        // A front end of nobody holds the device's readable lock file.
        QTest::newRow("nobody holds emulator.lock") << false;
        // Root runs the device; its 0600 lock file is closed to nobody, whose
        // start meets the device folder's lock.
        QTest::newRow("root runs it, nobody starts") << true;
    }

    // Held by a process of another user: the start says whose and what to
    // do, ends with 2 without a box ("use its window" is not for this user)
    // and touches nothing of the device.
    void otherUsersHoldEndsTheStart()
    {
        QFETCH(bool, nobodyStarts);
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QString lockPath = device.DevicePath("emulator.lock");
        const passwd* nobody = ::getpwnam("nobody");
        if (::geteuid() != 0 || !nobody) {
            QSKIP("only root can act as another user");
        }
        const QByteArray settings = device.ReadDeviceFile("marlek-settings.cfg");
        std::unique_ptr<EmulatorProcess> first;
        std::unique_ptr<NobodysLock> nobodysHold;
        QProcessEnvironment nobodysEnv;
        QString heldPath;
        QString holder;
        if (nobodyStarts) {
            if (!OpenToNobody(device)) {
                QSKIP("nobody cannot reach the device folder here");
            }
            nobodysEnv = WithAnotherRuntimeFolder(device, true);
            QVERIFY(!nobodysEnv.isEmpty());
            first = std::make_unique<EmulatorProcess>(device);
            QVERIFY(first->StartWithEngine());
            QVERIFY(device.WaitForEngineCalls("sendEmulatorState", 1, kComesWithinMs));
            QVERIFY(!(QFileInfo(lockPath).permissions() &
                      (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
            heldPath = QFileInfo(device.DeviceDir()).canonicalFilePath();
            holder = QStringLiteral("user root (uid 0, process %1)").arg(first->Pid());
        } else {
            QVERIFY(device.WriteDeviceFile("emulator.lock", QByteArray()));
            QVERIFY(AsNobody::GiveToNobody(lockPath));
            nobodysHold = std::make_unique<NobodysLock>(lockPath);
            QVERIFY(nobodysHold->IsHeld());
            heldPath = lockPath;
            holder = QStringLiteral("user nobody (uid %1, process %2)")
                         .arg(nobody->pw_uid)
                         .arg(nobodysHold->Pid());
        }
        const DeviceState before = StateOf(device);

        const RunResult run = nobodyStarts
                                  ? RunAsNobody(device, nobodysEnv)
                                  : RunEmulator(device.LaunchArguments(), device.Environment());
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(EmulatorLinesOf(QString::fromLocal8Bit(run.err)),
                 QStringList{
                     QStringLiteral("emulator: the device \"%1\" is in use by another user: %2 is "
                                    "locked by %3; stop the emulator there as that user "
                                    "(\"emulator stop %1\"), then start again")
                         .arg(device.Name(), heldPath, holder)});
        const QString changed = ChangedSince(device, before);
        QVERIFY2(changed.isEmpty(), qPrintable(changed));
        if (!nobodyStarts) {
            QCOMPARE(device.ReadDeviceFile("marlek-settings.cfg"), settings);
            QVERIFY(!QFileInfo::exists(device.DevicePath("qemu.log")));
            return;
        }
        QVERIFY(first->IsRunning());
        StopThroughTheChannel(device, [&] { return !first->IsRunning(); });
        QCOMPARE(first->ExitCode(), 0);
    }

    // Neither the lock file nor the device folder can be locked: the start is
    // refused, with 2 and a line that says why and what to do, before it
    // touches anything of the device. Here the start is nobody's, and the
    // device folder is root's and closed to it.
    void unguardedStartIsRefused()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QString lockPath = device.DevicePath("emulator.lock");
        QVERIFY(QDir().mkpath(lockPath));
        if (::geteuid() != 0 || !OpenToNobody(device)) {
            QSKIP("only root can start the device as another user here");
        }
        QVERIFY(QFile::setPermissions(device.DeviceDir(),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                          QFileDevice::ExeOther));
        const DeviceState before = StateOf(device);
        const QByteArray settings = device.ReadDeviceFile("marlek-settings.cfg");

        const QProcessEnvironment nobodysEnv = WithAnotherRuntimeFolder(device, true);
        QVERIFY(!nobodysEnv.isEmpty());
        const RunResult run = RunAsNobody(device, nobodysEnv);
        QVERIFY(run.finished);
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(
            EmulatorLinesOf(QString::fromLocal8Bit(run.err)),
            QStringList{
                QStringLiteral("emulator: the device \"%1\" cannot be locked against a second "
                               "start: %2: open: %4, and as a file to read: not a plain file; "
                               "%3: open: %5; remove %2 or make it a plain file of this user, "
                               "then start again")
                    .arg(device.Name(), lockPath, QFileInfo(device.DeviceDir()).canonicalFilePath(),
                         SystemText(EISDIR), SystemText(EACCES))});
        const QString changed = ChangedSince(device, before);
        QVERIFY2(changed.isEmpty(), qPrintable(changed));
        QCOMPARE(device.ReadDeviceFile("marlek-settings.cfg"), settings);
        QVERIFY(!QFileInfo::exists(device.DevicePath("qemu.log")));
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
