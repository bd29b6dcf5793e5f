// Devices started together from one port base: each engine gets a port of its
// own, also while another one's engine has been started and not yet bound its
// port, and every device boots. A front end that does not see the others'
// port locks may take the port of an engine that has not bound it yet: the
// first front end then talks to nothing but its own engine, and says once on
// standard error why it cannot reach it. A service of IPv6 alone on the port
// keeps no device from coming up. With every port of the range taken the
// start fails: it says so and ends with 2.
#include <QHostAddress>
#include <QSet>
#include <QTcpServer>
#include <QTest>

#include <csignal>
#include <memory>
#include <vector>

#include <unistd.h>

#include "platform/PortSocket.h"
#include "tests/support/EveryPortHeld.h"
#include "tests/support/TestSupport.h"

using namespace TestSupport;

namespace {

// The port of the device's block that a start would reserve now, as its
// socket binds: a connection that an earlier engine of the block closed may
// hold a port a while longer (TIME_WAIT). -1 when none is free.
int PortTheSearchTakes(const SampleDevice& device)
{
    for (int port = device.FirstPort(); port < device.FirstPort() + 100; ++port) {
        std::unique_ptr<PortSocket> socket = CreateHostPortSocket();
        if (socket->Create() == 0 && socket->SetExclusive() == 0 && socket->Bind(port) == 0) {
            return port;
        }
    }
    return -1;
}

}  // namespace

class TestLifecyclePorts : public QObject {
    Q_OBJECT

private slots:
    void devicesStartedTogetherAllBoot()
    {
        constexpr int kDevices = 4;
        std::vector<std::unique_ptr<SampleDevice>> devices;
        for (int i = 0; i < kDevices; ++i) {
            devices.push_back(std::make_unique<SampleDevice>());
            QVERIFY(devices.back()->IsValid());
        }
        // One user's front ends: one temporary and runtime folder, one port base.
        const QProcessEnvironment shared = devices.front()->Environment();
        std::vector<QProcessEnvironment> envs;
        std::vector<std::unique_ptr<EmulatorProcess>> emulators;
        for (const auto& device : devices) {
            QProcessEnvironment env = device->Environment();
            for (const char* key : {"TMPDIR", "XDG_RUNTIME_DIR", "OVM_GRPC_START_PORT"}) {
                env.insert(key, shared.value(key));
            }
            env.insert("STANDIN_ENGINE_LISTEN_DELAY_MS", "3000");
            envs.push_back(env);
            emulators.push_back(std::make_unique<EmulatorProcess>(*device));
            EmulatorProcess& emulator = *emulators.back();
            emulator.SetEnvironment(env);
            QVERIFY(emulator.Start());
            // The next one searches while this one's port is held by no socket:
            // the front end has let it go for its engine, which binds it late.
            QVERIFY(WaitFor([&] { return !device->EngineEvents("start").isEmpty(); },
                            TestSupport::kComesWithinMs));
        }

        QSet<int> ports;
        for (const auto& device : devices) {
            const auto ended = [&] {
                return !device->EngineEvents("exit").isEmpty() ||
                       !device->EngineEvents("listening").isEmpty();
            };
            QVERIFY(WaitFor(ended, TestSupport::kComesWithinMs));
            QVERIFY2(device->EngineEvents("exit").isEmpty(), qPrintable(device->Name()));
            ports << device->EngineEvents("listening").first().value("port").toInt();
            QVERIFY2(device->WaitForEngineState("RUNNING", TestSupport::kComesWithinMs),
                     qPrintable(device->Name()));
        }
        QCOMPARE(ports.size(), kDevices);

        for (int i = 0; i < kDevices; ++i) {
            // Each front end talks to its own engine: its heartbeat reaches it.
            QVERIFY(devices[i]->WaitForEngineCalls("sendEmulatorState", 1,
                                                   TestSupport::kComesWithinMs));
            QCOMPARE(RunEmulator({"stop", devices[i]->Name()}, envs[i]).exitCode, 0);
        }
        for (const auto& emulator : emulators) {
            QVERIFY(emulator->WaitForFinished(TestSupport::kComesWithinMs));
            QCOMPARE(emulator->ExitCode(), 0);
        }
    }

    // A second front end, whose port locks are in a runtime folder of its own,
    // takes the port of the first while the first's engine has not bound it:
    // the second's engine listens there. The first never announces or drives
    // it, and its stop ends its own engine (still starting) and nothing else.
    void anotherEngineOnThePortIsNeverTalkedTo()
    {
        SampleDevice first;
        SampleDevice second;
        QVERIFY(first.IsValid() && second.IsValid());
        EngineHold unbound(first.DevicePath("unbound"));
        QVERIFY(unbound.IsHeld());
        const QProcessEnvironment firstEnv =
            first.Environment("STANDIN_ENGINE_LISTEN_WHILE", unbound.Path());
        EmulatorProcess a(first);
        a.SetEnvironment(firstEnv);
        QVERIFY(a.Start());
        QVERIFY(WaitFor([&] { return !first.EngineEvents("start").isEmpty(); }, kComesWithinMs));
        const int port = first.EngineEvents("start").first().value("port").toInt();
        const qint64 firstEngine = first.EnginePid();

        EmulatorProcess b(second);
        b.SetEnvironment(second.Environment("OVM_GRPC_START_PORT", QString::number(port)));
        QVERIFY(b.StartWithEngine());
        QCOMPARE(second.EngineEvents("listening").first().value("port").toInt(), port);
        QVERIFY(a.WaitForLog(QStringLiteral("port %1 is held by another process").arg(port),
                             kComesWithinMs));
        // No box says it: standard error does, once.
        const QString unreachable =
            QStringLiteral(
                "emulator: the engine of device \"%1\" cannot be reached: port %2 is "
                "held by another process (user %3), not the engine; nothing is sent "
                "there until the engine listens\n")
                .arg(first.Name())
                .arg(port)
                .arg(::geteuid());
        QVERIFY2(WaitFor([&] { return a.Errors().contains(unreachable); }, kComesWithinMs),
                 qPrintable(a.Errors()));
        // The second's own front end is connected: the first had every chance
        // to take its engine for its own by now.
        QVERIFY(second.WaitForEngineCalls("sendEmulatorState", 1, kComesWithinMs));

        QCOMPARE(RunEmulator({"stop", first.Name()}, firstEnv).exitCode, 0);
        QVERIFY(a.WaitForFinished(kComesWithinMs));
        QCOMPARE(a.ExitCode(), 2);
        QVERIFY2(a.Errors().startsWith(unreachable +
                                       "emulator: the engine was still starting and was ended "
                                       "without saving its snapshot"),
                 qPrintable(a.Errors()));
        QCOMPARE(a.Errors().count(unreachable), 1);
        QCOMPARE(first.LogLines().filter("is held by another process").size(), 1);
        QVERIFY(WaitFor([&] { return !IsProcessAlive(firstEngine); }, kComesWithinMs));
        QVERIFY(b.IsRunning());
        QVERIFY(IsProcessAlive(second.EnginePid()));
        QCOMPARE(second.EngineCalls("shutDownQemu").size(), 0);

        QCOMPARE(RunEmulator({"stop", second.Name()}, second.Environment()).exitCode, 0);
        QVERIFY(b.WaitForFinished(kComesWithinMs));
        QCOMPARE(b.ExitCode(), 0);
    }

    // A service of IPv6 alone (a v6-only socket on [::]) on the port the
    // engine would get takes no connection to 127.0.0.1: the device comes up,
    // the listener there before the start (the search passes the port over)
    // or taken between the reservation and the engine's listening (the engine
    // is reached beside it).
    void ipv6OnlyListenerLeavesTheDeviceUp_data()
    {
        QTest::addColumn<bool>("beforeStart");
        QTest::newRow("there before the start") << true;
        QTest::newRow("taken before the engine listens") << false;
    }

    void ipv6OnlyListenerLeavesTheDeviceUp()
    {
        QFETCH(bool, beforeStart);
        SampleDevice device;
        QVERIFY(device.IsValid());
        // Qt makes a socket on AnyIPv6 IPv6-only.
        QTcpServer v6Only;
        const int taken = beforeStart ? PortTheSearchTakes(device) : 0;
        QVERIFY(taken >= 0);
        if (beforeStart && !v6Only.listen(QHostAddress::AnyIPv6, quint16(taken))) {
            QSKIP(qPrintable("no IPv6-only listener here: " + v6Only.errorString()));
        }
        EngineHold unbound(device.DevicePath("unbound"));
        QVERIFY(unbound.IsHeld());
        const QProcessEnvironment env =
            device.Environment("STANDIN_ENGINE_LISTEN_WHILE", unbound.Path());
        EmulatorProcess emulator(device);
        emulator.SetEnvironment(env);
        QVERIFY(emulator.Start());
        QVERIFY(WaitFor([&] { return !device.EngineEvents("start").isEmpty(); }, kComesWithinMs));
        const int port = device.EngineEvents("start").first().value("port").toInt();
        if (beforeStart) {
            QVERIFY2(port > taken, qPrintable(QString::number(port)));
            QVERIFY(device.LogContains(
                QStringLiteral("port %1 is being used, find another free port.").arg(taken)));
        } else if (!v6Only.listen(QHostAddress::AnyIPv6, quint16(port))) {
            QSKIP(qPrintable("no IPv6-only listener here: " + v6Only.errorString()));
        }
        QVERIFY(unbound.Release());

        // Its heartbeat reaches the engine, and nothing says it cannot.
        QVERIFY(WaitFor(
            [&] {
                return !device.EngineCalls("sendEmulatorState").isEmpty() ||
                       emulator.Errors().contains("cannot be reached");
            },
            kComesWithinMs));
        QCOMPARE(emulator.Errors(), QString());
        QVERIFY(!device.EngineCalls("sendEmulatorState").isEmpty());
        QCOMPARE(RunEmulator({"stop", device.Name()}, env).exitCode, 0);
        QVERIFY(emulator.WaitForFinished(kComesWithinMs));
        QCOMPARE(emulator.ExitCode(), 0);
        QCOMPARE(emulator.Errors(), QString());
    }

    // Another program holds every port the search would take: the start ends
    // without a window or an engine, with its box, its line and 2.
    void noFreePortFailsTheStart()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        const EveryPortHeld ports(device);
        QVERIFY2(ports.IsHeld(), qPrintable(ports.Error()));
        EmulatorProcess emulator(device);
        QVERIFY(emulator.Start());
        const QString line = QStringLiteral("emulator: no free port for the engine in %1-%2\n")
                                 .arg(device.FirstPort())
                                 .arg(device.FirstPort() + 99);
        QVERIFY(WaitFor([&] { return emulator.Errors() == line || !emulator.IsRunning(); },
                        kComesWithinMs));
        QCOMPARE(emulator.Errors(), line);
        // Its box waits for the user; Ctrl+C closes it and the start ends.
        QVERIFY(emulator.IsRunning());
        QCOMPARE(::kill(static_cast<pid_t>(emulator.Pid()), SIGINT), 0);
        QVERIFY(emulator.WaitForFinished(kComesWithinMs));
        QCOMPARE(emulator.ExitCode(), 2);
        QCOMPARE(emulator.Errors(), line);
        QCOMPARE(device.LogLines().filter("is being used, find another free port.").size(), 100);
        QVERIFY(device.EngineEvents("start").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLifecyclePorts)
#include "tst_lifecycle_ports.moc"
