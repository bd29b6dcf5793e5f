// The engine going away under the front end: a crash is noticed by the
// heartbeat, which quits after its rechecks; a shutdown the engine refuses
// ends in the engine being killed and the front end waiting for the next stop.
// ctest-timeout: 240
#include <QtTest>

#include "tests/support/TestSupport.h"

using namespace TestSupport;

class TestLifecycleCrash : public QObject {
    Q_OBJECT

private slots:
    void crashEndsTheFrontEnd()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        QProcessEnvironment env = device.Environment();
        // Well after the heartbeat's first contact, 2000 ms after the connection.
        env.insert("STANDIN_ENGINE_CRASH_AFTER_MS", "6000");
        EmulatorProcess emulator(device);
        emulator.SetEnvironment(env);
        QVERIFY(emulator.StartWithEngine());
        QVERIFY(device.WaitForEngineState("RUNNING", 30000));
        const qint64 enginePid = device.EnginePid();
        QVERIFY(WaitFor([&] { return !device.EngineEvents("crash").isEmpty(); }, 20000));

        // The error box of the crash is open meanwhile; the heartbeat's quit ends it.
        QVERIFY(emulator.WaitForFinished(30000));
        QCOMPARE(emulator.ExitCode(), 0);
        QVERIFY(device.LogContains("the heartbeat fail, quit the application"));
        QVERIFY(!IsProcessAlive(enginePid));
        QCOMPARE(device.EngineCalls("shutDownQemu").size(), 0);
    }

    void refusedShutdownKillsTheEngine()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        QProcessEnvironment env = device.Environment();
        env.insert("STANDIN_ENGINE_SHUTDOWN", "fail");
        EmulatorProcess emulator(device);
        emulator.SetEnvironment(env);
        QVERIFY(emulator.StartWithEngine());
        QVERIFY(device.WaitForEngineState("RUNNING", 30000));
        const qint64 enginePid = device.EnginePid();

        QCOMPARE(RunEmulator({"stop", device.Name()}, env).exitCode, 0);
        QVERIFY(WaitFor([&] { return !IsProcessAlive(enginePid); }, 10000));
        QCOMPARE(device.EngineCalls("shutDownQemu").size(), 1);
        QVERIFY(device.LastRunEvents("exit").isEmpty());
        QVERIFY(!QFileInfo::exists(device.DevicePath("snapshots/default_boot/textures.bin")));
        // No quit of its own: the heartbeat was stopped before the shutdown.
        QVERIFY(!emulator.WaitForFinished(3000));

        // The next stop finds no engine and ends the application.
        QCOMPARE(RunEmulator({"stop", device.Name()}, env).exitCode, 0);
        QVERIFY(emulator.WaitForFinished(20000));
        QCOMPARE(emulator.ExitCode(), 0);
        QCOMPARE(device.EngineCalls("shutDownQemu").size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLifecycleCrash)
#include "tst_lifecycle_crash.moc"
