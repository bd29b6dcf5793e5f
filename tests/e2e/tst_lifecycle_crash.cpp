// The engine going away under the front end: a crash is noticed by the
// heartbeat, which quits after its rechecks, while an engine that still runs
// but fails the heartbeat is left alone; a shutdown the engine refuses ends in
// the engine being killed and the front end waiting for the next stop.
// ctest-timeout: 300
#include <QTest>

#include "tests/support/TestSupport.h"

using namespace TestSupport;

namespace {
// The device's environment with one fault of the stand-in engine.
QProcessEnvironment WithFault(const SampleDevice& device, const QString& fault,
                              const QString& value)
{
    QProcessEnvironment env = device.Environment();
    env.insert(fault, value);
    return env;
}

// Starts the front end in env and waits until its engine runs.
bool StartRunning(EmulatorProcess& emulator, const SampleDevice& device,
                  const QProcessEnvironment& env)
{
    emulator.SetEnvironment(env);
    return emulator.StartWithEngine() && device.WaitForEngineState("RUNNING", 30000);
}
}  // namespace

class TestLifecycleCrash : public QObject {
    Q_OBJECT

private slots:
    void crashEndsTheFrontEnd()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        // Well after the heartbeat's first contact, 2000 ms after the connection.
        const QProcessEnvironment env = WithFault(device, "STANDIN_ENGINE_CRASH_AFTER_MS", "6000");
        EmulatorProcess emulator(device);
        QVERIFY(StartRunning(emulator, device, env));
        const qint64 enginePid = device.EnginePid();
        QVERIFY(WaitFor([&] { return !device.EngineEvents("crash").isEmpty(); },
                        TestSupport::kComesWithinMs));

        // The error box of the crash is open meanwhile; the heartbeat's quit ends it.
        QVERIFY(emulator.WaitForFinished(30000));
        QCOMPARE(emulator.ExitCode(), 0);
        QVERIFY(device.LogContains("the heartbeat fail, quit the application"));
        QVERIFY(!IsProcessAlive(enginePid));
        QCOMPARE(device.EngineCalls("shutDownQemu").size(), 0);
    }

    // A busy engine: every heartbeat call fails, but its process runs, so no
    // step counts as failed and nothing is rechecked or quit.
    void failedHeartbeatOfARunningEngineCountsAsNothing()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QProcessEnvironment env = WithFault(device, "STANDIN_ENGINE_HEARTBEAT_FAIL", "1");
        EmulatorProcess emulator(device);
        QVERIFY(StartRunning(emulator, device, env));

        // Well past the calls of one failing step with its rechecks and the
        // step after it: a quit would have come by now.
        QVERIFY(device.WaitForEngineCalls("sendEmulatorState", 6, 60000));
        QVERIFY(emulator.IsRunning());
        QVERIFY(!device.LogContains("the heartbeat fail, quit the application"));

        QCOMPARE(RunEmulator({"stop", device.Name()}, env).exitCode, 0);
        QVERIFY(emulator.WaitForFinished(30000));
        QCOMPARE(emulator.ExitCode(), 0);
        QCOMPARE(device.EngineCalls("shutDownQemu").size(), 1);
    }

    void refusedShutdownKillsTheEngine()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QProcessEnvironment env = WithFault(device, "STANDIN_ENGINE_SHUTDOWN", "fail");
        EmulatorProcess emulator(device);
        QVERIFY(StartRunning(emulator, device, env));
        const qint64 enginePid = device.EnginePid();

        QCOMPARE(RunEmulator({"stop", device.Name()}, env).exitCode, 0);
        QVERIFY(WaitFor([&] { return !IsProcessAlive(enginePid); }, TestSupport::kComesWithinMs));
        QCOMPARE(device.EngineCalls("shutDownQemu").size(), 1);
        QVERIFY(device.LastRunEvents("exit").isEmpty());
        QVERIFY(!QFileInfo::exists(device.DevicePath("snapshots/default_boot/textures.bin")));
        // No quit of its own: the heartbeat was stopped before the shutdown.
        QVERIFY(!emulator.WaitForFinished(3000));

        // The next stop finds no engine and ends the application.
        QCOMPARE(RunEmulator({"stop", device.Name()}, env).exitCode, 0);
        QVERIFY(emulator.WaitForFinished(TestSupport::kComesWithinMs));
        QCOMPARE(emulator.ExitCode(), 0);
        QCOMPARE(device.EngineCalls("shutDownQemu").size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLifecycleCrash)
#include "tst_lifecycle_crash.moc"
