// Stops that are not the plain road: an engine that never reached RUNNING, an
// engine that saves slowly while its answers come too late for the call
// deadline, a second stop while it saves, a stop before the front end's
// channel has reached the engine, a shutdown answered late, and a stop while
// the engine saves on another client's word. In all of them the engine saves
// its snapshot and the front end waits for its end. An engine that freezes
// during its save is ended, at a further stop or after a bound, and the run
// fails.
#include <QTest>

#include <QElapsedTimer>

#include <csignal>

#include "engine/EmulatorClient.h"
#include "engine/EngineEnd.h"

#include "tests/support/TestSupport.h"

using namespace TestSupport;

namespace {
// The snapshot was saved once, by the engine's own shutdown, and the front
// end said so once and ended with 0. shutdowns counts those the engine was
// asked for, by the front end and by others.
void ExpectSavedOnce(EmulatorProcess& emulator, const SampleDevice& device, int shutdowns = 1)
{
    QVERIFY(emulator.WaitForFinished(kComesWithinMs));
    QCOMPARE(emulator.ExitCode(), 0);
    QCOMPARE(emulator.Errors(), QString());
    QCOMPARE(device.EngineCalls("shutDownQemu").size(), shutdowns);
    const QList<QJsonObject> exits = device.LastRunEvents("exit");
    QCOMPARE(exits.size(), 1);
    QCOMPARE(exits.first().value("reason").toString(), QStringLiteral("shutdown"));
    QVERIFY(QFileInfo::exists(device.DevicePath("snapshots/default_boot/textures.bin")));
    QCOMPARE(device.LogLines().filter("Succeeded in saving snapshot!").size(), 1);
    QVERIFY(!device.LogContains("without saving its snapshot"));
    QVERIFY(!device.LogContains("does not answer during its save"));
}

// A running device whose engine, once asked to shut down, saves until the test
// releases it, however long what the test does meanwhile takes on a loaded
// machine.
class HeldSave {
public:
    HeldSave() : saving_(device_.DevicePath("saving")), emulator_(device_) {}

    // Starts the front end and waits until its heartbeat reaches the engine.
    bool Start()
    {
        if (!device_.IsValid() || !saving_.IsHeld()) {
            return false;
        }
        env_ = device_.Environment("STANDIN_ENGINE_SAVE_WHILE", saving_.Path());
        emulator_.SetEnvironment(env_);
        return emulator_.StartWithEngine() &&
               device_.WaitForEngineCalls("sendEmulatorState", 1, kComesWithinMs);
    }
    bool Release() { return saving_.Release(); }

    SampleDevice& Device() { return device_; }
    EmulatorProcess& Emulator() { return emulator_; }
    const QProcessEnvironment& Env() const { return env_; }

private:
    SampleDevice device_;
    EngineHold saving_;
    EmulatorProcess emulator_;
    QProcessEnvironment env_;
};

// A stop from outside: "emulator stop", or a signal to the front end.
void SendStop(const QString& how, EmulatorProcess& emulator, const SampleDevice& device,
              const QProcessEnvironment& env)
{
    if (how == QLatin1String("stop")) {
        QCOMPARE(RunEmulator({"stop", device.Name()}, env).exitCode, 0);
    } else {
        const int number = how == QLatin1String("SIGINT") ? SIGINT : SIGHUP;
        QCOMPARE(::kill(static_cast<pid_t>(emulator.Pid()), number), 0);
    }
}
}  // namespace

class TestLifecycleShutdown : public QObject {
    Q_OBJECT

private slots:
    void stopBeforeRunning()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QProcessEnvironment env = device.Environment("STANDIN_ENGINE_NEVER_RUNNING", "1");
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

    void secondStopWhileSavingStartsNothing_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("stop, then stop") << "stop"
                                         << "stop";
        QTest::newRow("Ctrl+C twice") << "SIGINT"
                                      << "SIGINT";
        QTest::newRow("stop, then a closed terminal") << "stop"
                                                      << "SIGHUP";
    }

    // The engine refuses a second shutdown while it saves: the front end
    // asks once, kills nothing, and ends when the save does.
    void secondStopWhileSavingStartsNothing()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        // The save lasts until the second stop has been seen.
        HeldSave run;
        QVERIFY(run.Start());
        SampleDevice& device = run.Device();
        EmulatorProcess& emulator = run.Emulator();

        SendStop(first, emulator, device, run.Env());
        QVERIFY(device.WaitForEngineState("SAVE_VM", kComesWithinMs));
        SendStop(second, emulator, device, run.Env());
        QVERIFY(emulator.WaitForLog("the engine is being stopped already", kComesWithinMs));
        QVERIFY(run.Release());
        ExpectSavedOnce(emulator, device);
    }

    // Another client of the control port asked for the shutdown first; the
    // engine refuses the front end's own, saying it saves: it is waited for,
    // not killed, and its snapshot is saved.
    void stopWhileAnotherClientsShutdownSaves()
    {
        HeldSave run;
        QVERIFY(run.Start());
        SampleDevice& device = run.Device();
        const int port = device.LastRunEvents("listening").first().value("port").toInt();

        EmulatorClient other;
        other.SetChannel(EmulatorClient::CreateChannel(port));
        QCOMPARE(other.ShutDownQemu(kComesWithinMs), 0);
        QVERIFY(device.WaitForEngineState("SAVE_VM", kComesWithinMs));
        SendStop("stop", run.Emulator(), device, run.Env());
        QVERIFY(
            run.Emulator().WaitForLog("the engine is saving its snapshot already", kComesWithinMs));
        QVERIFY(run.Release());
        ExpectSavedOnce(run.Emulator(), device, 2);
    }

    void frozenSaveEndsTheRun_data()
    {
        QTest::addColumn<bool>("furtherStop");
        QTest::addColumn<QString>("reason");
        QTest::newRow("at a further stop")
            << true << "the engine stopped answering during its save";
        QTest::newRow("by itself, after the bound")
            << false
            << QStringLiteral("the engine did not answer for %1 ms during its save")
                   .arg(EngineEnd::kSilentLimitMs);
    }

    // The engine accepted the shutdown and froze while it saved: a further
    // stop ends it at once, and without one it is ended after the bound. The
    // run fails with its line either way.
    void frozenSaveEndsTheRun()
    {
        QFETCH(bool, furtherStop);
        QFETCH(QString, reason);
        HeldSave run;
        QVERIFY(run.Start());
        SampleDevice& device = run.Device();
        EmulatorProcess& emulator = run.Emulator();
        const QProcessEnvironment& env = run.Env();
        EngineReaper engine{device.EnginePid()};

        SendStop("stop", emulator, device, env);
        QVERIFY(device.WaitForEngineState("SAVE_VM", kComesWithinMs));
        QCOMPARE(::kill(static_cast<pid_t>(engine.pid), SIGSTOP), 0);
        QVERIFY(emulator.WaitForLog("the engine does not answer during its save", kComesWithinMs));
        QElapsedTimer silent;
        silent.start();
        if (furtherStop) {
            SendStop("SIGHUP", emulator, device, env);
        }
        QVERIFY(emulator.WaitForFinished(EngineEnd::kSilentLimitMs + kComesWithinMs));
        // Not before the bound (the test sees the silence a little after the
        // front end has).
        if (!furtherStop) {
            QVERIFY2(silent.elapsed() >= EngineEnd::kSilentLimitMs / 2,
                     qPrintable(QString::number(silent.elapsed())));
        }
        QCOMPARE(emulator.ExitCode(), 2);
        const QString errors = emulator.Errors();
        QVERIFY2(errors.startsWith("emulator: " + reason +
                                   " and was ended without saving its snapshot; the device log"),
                 qPrintable(errors));
        QCOMPARE(errors.count('\n'), 1);
        QVERIFY(WaitFor([&] { return !IsProcessAlive(engine.pid); }, kComesWithinMs));
        QVERIFY(!device.LogContains("Succeeded in saving snapshot!"));
    }

    void stopThatMustWaitSaves_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("connected");  // the stop comes once the heartbeat has begun
        QTest::addColumn<QString>("stop");
        // The engine listens, but the front end's channel has not reached it
        // yet (its first attempts found nothing listening): the stop waits
        // for the channel, at once, while the channel waits between attempts.
        QTest::newRow("before the channel reaches the engine") << "STANDIN_ENGINE_LISTEN_DELAY_MS"
                                                               << "1500" << false << "SIGHUP";
        // Past a call's deadline, as on a loaded machine: the answer still counts.
        QTest::newRow("shutdown answered late") << "STANDIN_ENGINE_DELAY"
                                                << "shutDownQemu:3500" << true << "stop";
    }

    void stopThatMustWaitSaves()
    {
        QFETCH(QString, fault);
        QFETCH(QString, value);
        QFETCH(bool, connected);
        QFETCH(QString, stop);
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QProcessEnvironment env = device.Environment(fault, value);
        EmulatorProcess emulator(device);
        emulator.SetEnvironment(env);
        QVERIFY(emulator.StartWithEngine());
        if (connected) {
            QVERIFY(device.WaitForEngineCalls("sendEmulatorState", 1, kComesWithinMs));
        }
        SendStop(stop, emulator, device, env);
        ExpectSavedOnce(emulator, device);
    }
};

QTEST_GUILESS_MAIN(TestLifecycleShutdown)
#include "tst_lifecycle_shutdown.moc"
