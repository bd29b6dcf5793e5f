// Stops that are not the plain road: an engine that never reached RUNNING, and
// an engine that saves slowly while its answers come too late for the call
// deadline. In both the front end waits for the engine's own end.
#include <QTest>

#include "tests/support/TestSupport.h"

using namespace TestSupport;

class TestLifecycleShutdown : public QObject {
    Q_OBJECT

private slots:
    void stopBeforeRunning()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        QProcessEnvironment env = device.Environment();
        env.insert("STANDIN_ENGINE_NEVER_RUNNING", "1");
        EmulatorProcess emulator(device);
        emulator.SetEnvironment(env);
        QVERIFY(emulator.StartWithEngine());
        QVERIFY(device.WaitForEngineCalls("getVmState", 3, 30000));
        const qint64 enginePid = device.EnginePid();

        QCOMPARE(RunEmulator({"stop", device.Name()}, env).exitCode, 0);
        QVERIFY(emulator.WaitForFinished(30000));
        QCOMPARE(emulator.ExitCode(), 0);
        QCOMPARE(device.EngineCalls("shutDownQemu").size(), 1);
        // Never connected, so never a heartbeat.
        QCOMPARE(device.EngineCalls("sendEmulatorState").size(), 0);
        QVERIFY(WaitFor([&] { return !IsProcessAlive(enginePid); }, TestSupport::kComesWithinMs));
    }

    // Calls that miss their deadline while the engine still writes its snapshot
    // are no sign of its end: the front end waits until the engine has ended,
    // and the snapshot is complete.
    void slowSaveIsWaitedFor()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        QProcessEnvironment env = device.Environment();
        // Longer than an early quit's teardown would wait for the engine.
        env.insert("STANDIN_ENGINE_SAVE_MS", "12000");
        env.insert("STANDIN_ENGINE_DELAY", "getVmState:4000");
        EmulatorProcess emulator(device);
        emulator.SetEnvironment(env);
        QVERIFY(emulator.StartWithEngine());
        QVERIFY(device.WaitForEngineCalls("getVmState", 1, 30000));
        const qint64 enginePid = device.EnginePid();

        QCOMPARE(RunEmulator({"stop", device.Name()}, env).exitCode, 0);
        QVERIFY(emulator.WaitForFinished(60000));
        QCOMPARE(emulator.ExitCode(), 0);
        QVERIFY(QFileInfo::exists(device.DevicePath("snapshots/default_boot/textures.bin")));
        const QList<QJsonObject> exits = device.LastRunEvents("exit");
        QCOMPARE(exits.size(), 1);
        QCOMPARE(exits.first().value("reason").toString(), QStringLiteral("shutdown"));
        QVERIFY(device.LogContains("Succeeded in saving snapshot!"));
        QVERIFY(WaitFor([&] { return !IsProcessAlive(enginePid); }, TestSupport::kComesWithinMs));
    }
};

QTEST_GUILESS_MAIN(TestLifecycleShutdown)
#include "tst_lifecycle_shutdown.moc"
