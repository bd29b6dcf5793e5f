// Stops that are not the plain road: an engine that never reached RUNNING, an
// engine that saves slowly while its answers come too late for the call
// deadline, a second stop while it saves, a stop before the front end's
// channel has reached the engine, a shutdown answered late, a stop while the
// engine saves on another client's word, and an engine whose process stays a
// while after it has closed its service, another user's listener flickering on
// the port, and a front end that cannot read who listens for a while. In all
// of them the engine saves its snapshot and the front end waits for its end.
// An engine that freezes during its save is ended, at a further stop or after
// a bound, and the run fails.
#include <QTest>

#include <QDir>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>

#include <csignal>

#include "engine/EmulatorClient.h"
#include "engine/EngineEnd.h"

#include "tests/support/DescriptorsUsedUp.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TestSupport.h"

using namespace TestSupport;

namespace {
// The snapshot was saved once, by the engine's own shutdown, and the front
// end ended with 0, saying so once when it saw the save (the engine said
// that it saves). shutdowns counts those the engine was asked for, by the
// front end and by others.
void ExpectSavedOnce(EmulatorProcess& emulator, const SampleDevice& device, int shutdowns = 1,
                     bool saveSeen = true)
{
    QVERIFY(emulator.WaitForFinished(kComesWithinMs));
    QCOMPARE(emulator.ExitCode(), 0);
    QCOMPARE(emulator.Errors(), QString());
    QCOMPARE(device.EngineCalls("shutDownQemu").size(), shutdowns);
    const QList<QJsonObject> exits = device.LastRunEvents("exit");
    QCOMPARE(exits.size(), 1);
    QCOMPARE(exits.first().value("reason").toString(), QStringLiteral("shutdown"));
    QVERIFY(QFileInfo::exists(device.DevicePath("snapshots/default_boot/textures.bin")));
    QCOMPARE(device.LogLines().filter("Succeeded in saving snapshot!").size(), saveSeen ? 1 : 0);
    QCOMPARE(device.LogLines().filter("no save of its snapshot was seen").size(), saveSeen ? 0 : 1);
    QVERIFY(!device.LogContains("without saving its snapshot"));
    QVERIFY(!device.LogContains("does not answer during its save"));
}

// The steps of an engine's shutdown that a test can hold.
constexpr char kHoldSave[] = "STANDIN_ENGINE_SAVE_WHILE";
constexpr char kHoldExit[] = "STANDIN_ENGINE_EXIT_WHILE";

// A running device whose engine, once asked to shut down, saves (or, once it
// has saved and closed its service, stays) until the test releases it,
// however long what the test does meanwhile takes on a loaded machine.
class HeldSave {
public:
    // hold: kHoldSave or kHoldExit; the engine's other switches as
    // "VARIABLE=value".
    explicit HeldSave(const char* hold = kHoldSave, const QStringList& switches = {})
        : hold_(QString::fromLatin1(hold)),
          switches_(switches),
          saving_(device_.DevicePath("held")),
          emulator_(device_)
    {}

    // Starts the front end and waits until the engine has had a call of
    // method (by default the heartbeat's).
    bool Start(const QString& method = QStringLiteral("sendEmulatorState"))
    {
        if (!device_.IsValid() || !saving_.IsHeld()) {
            return false;
        }
        env_ = device_.Environment(hold_, saving_.Path());
        for (const QString& setting : switches_) {
            env_.insert(setting.section('=', 0, 0), setting.section('=', 1));
        }
        emulator_.SetEnvironment(env_);
        return emulator_.StartWithEngine() && device_.WaitForEngineCalls(method, 1, kComesWithinMs);
    }
    bool Release() { return saving_.Release(); }
    int Port() const
    {
        const QList<QJsonObject> listening = device_.LastRunEvents("listening");
        return listening.isEmpty() ? 0 : listening.first().value("port").toInt();
    }

    SampleDevice& Device() { return device_; }
    EmulatorProcess& Emulator() { return emulator_; }
    const QProcessEnvironment& Env() const { return env_; }

private:
    const QString hold_;
    const QStringList switches_;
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

// The engine's calls of method that came after its first shutDownQemu.
int CallsAfterShutdown(const SampleDevice& device, const QString& method)
{
    const QList<QJsonObject> shutdowns = device.EngineCalls("shutDownQemu");
    if (shutdowns.isEmpty()) {
        return 0;
    }
    const double asked = shutdowns.first().value("elapsedMs").toDouble();
    int count = 0;
    for (const QJsonObject& call : device.EngineCalls(method)) {
        count += call.value("elapsedMs").toDouble() > asked ? 1 : 0;
    }
    return count;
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

    // Every poll of the save is answered after a call's deadline: a late
    // answer is an answer, and an engine that answers, however slowly, is
    // saving. A further stop meanwhile ends nothing.
    void slowAnswersWithAFurtherStopKeepTheSnapshot()
    {
        HeldSave run(kHoldSave, {"STANDIN_ENGINE_DELAY=getVmState:4000"});
        // Its state comes too late for the connection's polls: no heartbeat.
        QVERIFY(run.Start("getVmState"));
        SampleDevice& device = run.Device();
        EmulatorProcess& emulator = run.Emulator();

        SendStop("stop", emulator, device, run.Env());
        QVERIFY(device.WaitForEngineState("SAVE_VM", kComesWithinMs));
        // Several slow answers: well past the time a call waits by default.
        QVERIFY(
            WaitFor([&] { return CallsAfterShutdown(device, "getVmState") >= 4; }, kComesWithinMs));
        SendStop("SIGHUP", emulator, device, run.Env());
        QVERIFY(emulator.WaitForLog("the engine is being stopped already", kComesWithinMs));
        QVERIFY(run.Release());
        ExpectSavedOnce(emulator, device);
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
        QTest::addColumn<QString>("furtherStop");  // "after" its silence shows, "before", "none"
        QTest::addColumn<QString>("reason");
        const QString stopped = "the engine stopped answering during its save";
        QTest::newRow("at a further stop") << "after" << stopped;
        QTest::newRow("at its silence, after a further stop") << "before" << stopped;
        QTest::newRow("by itself, after the bound")
            << "none"
            << QStringLiteral("the engine did not answer for %1 ms during its save")
                   .arg(EngineEnd::kSilentLimitMs);
    }

    // The engine accepted the shutdown and froze while it saved: a further
    // stop ends it once its silence shows (at once when it shows already),
    // and without one it is ended after the bound. The run fails with its
    // line either way.
    void frozenSaveEndsTheRun()
    {
        QFETCH(QString, furtherStop);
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
        if (furtherStop == QLatin1String("before")) {
            SendStop("SIGHUP", emulator, device, env);
            QVERIFY(emulator.WaitForLog("the engine is being stopped already", kComesWithinMs));
        } else {
            QVERIFY(
                emulator.WaitForLog("the engine does not answer during its save", kComesWithinMs));
        }
        QElapsedTimer silent;
        silent.start();
        if (furtherStop == QLatin1String("after")) {
            SendStop("SIGHUP", emulator, device, env);
        }
        QVERIFY(emulator.WaitForFinished(EngineEnd::kSilentLimitMs + kComesWithinMs));
        // Not before the bound (the test sees the silence a little after the
        // front end has).
        if (furtherStop == QLatin1String("none")) {
            QVERIFY2(silent.elapsed() >= EngineEnd::kSilentLimitMs - 2 * EngineEnd::kSaveAnswerMs,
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

    void closedServiceIsWaitedFor_data()
    {
        QTest::addColumn<bool>("anotherAsks");   // another client asks for the shutdown first
        QTest::addColumn<bool>("furtherStop");   // a stop while the process stays
        QTest::addColumn<bool>("portTaken");     // another listener takes the port meanwhile
        QTest::addColumn<bool>("listenerKept");  // the engine keeps a copy of its socket
        QTest::newRow("its process goes a while after") << false << false << false << false;
        QTest::newRow("a further stop meanwhile") << false << true << false << false;
        QTest::newRow("another listener takes the port") << false << true << true << false;
        QTest::newRow("another client's shutdown, then a stop") << true << false << true << false;
        QTest::newRow("the same, its socket kept after its server stopped")
            << true << false << true << true;
    }

    // Once the engine has saved and closed its control service, its process
    // may take a while to go, as a real engine's does while it frees its
    // memory and flushes its disks. Its save is over: it is no frozen
    // engine, nothing kills it, and nothing more is sent to its port, where
    // another process may listen by then. Its stop, a further one, or one
    // that comes only after another client's shutdown: the snapshot is
    // saved and the run ends with 0. A copy of its socket that the engine
    // keeps after its server has stopped serves nobody, and lets nothing
    // through either.
    void closedServiceIsWaitedFor()
    {
        QFETCH(bool, anotherAsks);
        QFETCH(bool, furtherStop);
        QFETCH(bool, portTaken);
        QFETCH(bool, listenerKept);
        HeldSave run(kHoldExit,
                     listenerKept ? QStringList{"STANDIN_ENGINE_KEEP_LISTENER=1"} : QStringList());
        QVERIFY(run.Start());
        SampleDevice& device = run.Device();
        EmulatorProcess& emulator = run.Emulator();
        const QProcessEnvironment& env = run.Env();
        EngineReaper engine{device.EnginePid()};
        const int port = run.Port();
        QVERIFY(port > 0);

        if (anotherAsks) {
            EmulatorClient other;
            other.SetChannel(EmulatorClient::CreateChannel(port));
            QCOMPARE(other.ShutDownQemu(kComesWithinMs), 0);
        } else {
            SendStop("stop", emulator, device, env);
        }
        // Taken the moment the engine lets it go.
        QTcpServer taker;
        if (portTaken) {
            QVERIFY(WaitFor([&] { return taker.listen(QHostAddress::LocalHost, quint16(port)); },
                            kComesWithinMs));
        }
        if (anotherAsks) {
            // Nothing that calls the engine, such as the guest log's fetch for
            // a log archive, reaches the port once the engine's socket has
            // gone: right away, before a look of the heartbeat, nor after
            // the heartbeat has seen the closed service and sends nothing
            // more.
            const auto archive = [&](const QString& name) {
                const QString path = device.Root() + "/" + name;
                return RunEmulator({"logzip", "-n", device.Name(), path}, env).exitCode == 0 &&
                       QFileInfo::exists(path);
            };
            int archives = 0;
            QElapsedTimer seen;
            seen.start();
            while (!device.LogContains("no longer listens on port")) {
                QVERIFY(archive(QStringLiteral("before-%1.zip").arg(++archives)));
                QVERIFY(emulator.IsRunning());
                QVERIFY2(seen.elapsed() < kComesWithinMs, "the closed service is never seen");
            }
            QVERIFY(archive("after.zip"));
            SendStop("stop", emulator, device, env);
        }
        QVERIFY(emulator.WaitForLog("closed its control service", kComesWithinMs));
        if (furtherStop) {
            SendStop("SIGHUP", emulator, device, env);
            QVERIFY(emulator.WaitForLog("is ending: waiting for it", kComesWithinMs));
        }
        QVERIFY(IsProcessAlive(engine.pid));
        QVERIFY(run.Release());
        // The stop that found the service closed saw no save, and claims none.
        ExpectSavedOnce(emulator, device, 1, !anotherAsks);
        QVERIFY(!taker.hasPendingConnections());
    }

    // Another user opens and closes a service of IPv6 alone on the engine's
    // port, over and over, while the device runs and while it saves: the
    // tables change under every look, yet only the engine's own socket says
    // whether its service has closed. The stop asks for the shutdown, and
    // the snapshot is saved.
    void flickeringListenerOfAnotherUserClosesNothing()
    {
        HeldSave run;
        QVERIFY(run.Start());
        SampleDevice& device = run.Device();
        NobodysFlickeringListener flicker(run.Port());
        if (!flicker.IsRunning()) {
            QSKIP("acting as another user needs root, and IPv6");
        }
        // The heartbeat looks at the port before each of its calls.
        const int beats = device.EngineCalls("sendEmulatorState").size();
        QVERIFY(device.WaitForEngineCalls("sendEmulatorState", beats + 3, kComesWithinMs));
        SendStop("stop", run.Emulator(), device, run.Env());
        QVERIFY(device.WaitForEngineState("SAVE_VM", kComesWithinMs));
        // The wait looks before each poll, ten times a second.
        QVERIFY(WaitFor([&] { return CallsAfterShutdown(device, "getVmState") >= 30; },
                        kComesWithinMs));
        QVERIFY(run.Release());
        ExpectSavedOnce(run.Emulator(), device);
    }

    // Out of descriptors for a while, the front end cannot read who listens
    // on the port: that decides nothing, and the stop after it saves.
    void lookThatFailsDecidesNothing()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        EmulatorProcess emulator(device);
        QVERIFY(emulator.StartWithEngine());
        QVERIFY(device.WaitForEngineCalls("sendEmulatorState", 1, kComesWithinMs));
        const pid_t frontEnd = pid_t(emulator.Pid());
        {
            DescriptorsUsedUp usedUp(frontEnd);
            QVERIFY2(usedUp.IsActive(), "cannot limit the front end's descriptors");
            // Calls over the connection it has still go, each after a look.
            const int beats = device.EngineCalls("sendEmulatorState").size();
            QVERIFY(device.WaitForEngineCalls("sendEmulatorState", beats + 2, kComesWithinMs));
        }
        SendStop("stop", emulator, device, device.Environment());
        ExpectSavedOnce(emulator, device);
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
