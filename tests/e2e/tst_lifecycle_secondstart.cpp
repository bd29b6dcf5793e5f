// A second start of a device that already runs: its engine finds the disk
// image held and ends with an error, the second front end reports that, and
// the first instance and its engine run on as before until "stop" ends them.
// ctest-timeout: 240
#include <QTest>

#include "tests/support/TestSupport.h"

using namespace TestSupport;

class TestLifecycleSecondStart : public QObject {
    Q_OBJECT

private slots:
    void secondStartLeavesTheRunningDeviceAlone()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        EmulatorProcess first(device);
        QVERIFY(first.StartWithEngine());
        QVERIFY(device.WaitForEngineState("RUNNING", TestSupport::kComesWithinMs));
        const qint64 firstEngine = device.EnginePid();

        EmulatorProcess second(device);
        QVERIFY(second.Start());
        const auto refused = [&] {
            for (const QJsonObject& exit : device.EngineEvents("exit")) {
                if (exit.value("error").toString().contains("in use by another engine")) {
                    return true;
                }
            }
            return false;
        };
        QVERIFY(WaitFor(refused, TestSupport::kComesWithinMs));
        const qint64 secondEngine = device.EnginePid();
        QVERIFY(secondEngine != firstEngine);
        QVERIFY(
            WaitFor([&] { return !IsProcessAlive(secondEngine); }, TestSupport::kComesWithinMs));
        // The second front end learns it through its engine's exit code.
        QVERIFY(second.WaitForLog("qemu stopped, exit code is 1", TestSupport::kComesWithinMs));
        QVERIFY(device.LogContains("another instance is listening under this name"));
        QVERIFY(second.IsRunning());
        second.Process().terminate();
        QVERIFY(second.WaitForFinished(TestSupport::kComesWithinMs));
        QCOMPARE(second.ExitCode(), 0);

        // The first instance has noticed nothing: its engine still answers the
        // heartbeat, and its channel still takes "stop".
        QVERIFY(first.IsRunning());
        QVERIFY(IsProcessAlive(firstEngine));
        const int beats = device.EngineCalls("sendEmulatorState").size();
        QVERIFY(
            device.WaitForEngineCalls("sendEmulatorState", beats + 2, TestSupport::kComesWithinMs));
        const RunResult stop = RunEmulator({"stop", device.Name()}, device.Environment());
        QVERIFY(stop.finished);
        QVERIFY(first.WaitForFinished(TestSupport::kComesWithinMs));
        QCOMPARE(first.ExitCode(), 0);
        QCOMPARE(device.EngineCalls("shutDownQemu").size(), 1);
        QVERIFY(QFileInfo::exists(device.DevicePath("snapshots/default_boot/textures.bin")));
        QVERIFY(WaitFor([&] { return !IsProcessAlive(firstEngine); }, TestSupport::kComesWithinMs));
        int shutdowns = 0;
        for (const QJsonObject& exit : device.EngineEvents("exit")) {
            shutdowns += exit.value("reason").toString() == QLatin1String("shutdown") ? 1 : 0;
        }
        QCOMPARE(shutdowns, 1);
    }
};

QTEST_GUILESS_MAIN(TestLifecycleSecondStart)
#include "tst_lifecycle_secondstart.moc"
