// The engine going away under the front end: a crash is noticed by the
// heartbeat, which quits after its rechecks and ends the run as a failure,
// and whatever takes the engine's port then is never reached; an engine that
// fails at start shows one box, the engine's own, and the window stays until
// it is closed; an engine that still runs but fails the heartbeat is left
// alone; a shutdown the engine refuses or never answers ends in the engine
// being killed and the front end ending by itself as a failure, without a
// box. An engine that ends without its own clean-up leaves no run file, and
// one that fails leaves its reason in the device log. An engine gone before
// the heartbeat's first answer ends the run too, and the guest checks with it.
#include <QDateTime>
#include <QHostAddress>
#include <QJsonObject>
#include <QTcpServer>
#include <QTest>

#include <csignal>

#include "engine/EngineEnd.h"
#include "platform/FileLock.h"
#include "platform/PortSocket.h"
#include "tests/support/TestSupport.h"

using namespace TestSupport;

namespace {
// The device's environment with one fault of the stand-in engine.
// Starts the front end in env and waits until its engine runs and the front
// end's channel has reached it. An engine that runs is no sign of the channel:
// until its first call gets through, a call such as the stop's shutDownQemu
// fails without reaching the engine.
bool StartRunning(EmulatorProcess& emulator, const SampleDevice& device,
                  const QProcessEnvironment& env)
{
    emulator.SetEnvironment(env);
    return emulator.StartWithEngine() && device.WaitForEngineState("RUNNING", 30000) &&
           device.WaitForEngineCalls("getVmState", 1, TestSupport::kComesWithinMs);
}
}  // namespace

class TestLifecycleCrash : public QObject {
    Q_OBJECT

private slots:
    void crashEndsTheFrontEnd()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        // After the heartbeat's first contact: its first state is sent only then.
        const QProcessEnvironment env =
            device.Environment("STANDIN_ENGINE_CRASH_ON_CALL", "sendEmulatorState");
        EmulatorProcess emulator(device);
        QVERIFY(StartRunning(emulator, device, env));
        const qint64 enginePid = device.EnginePid();
        const int port = device.LastRunEvents("listening").first().value("port").toInt();
        QVERIFY(WaitFor([&] { return !device.EngineEvents("crash").isEmpty(); },
                        TestSupport::kComesWithinMs));
        // Whatever takes the port once the front end has seen its engine end
        // (its last output is copied then) is never reached: not by the
        // heartbeat's rechecks, nor by anything else.
        QVERIFY(emulator.WaitForLog("the engine's last output in", TestSupport::kComesWithinMs));
        QTcpServer taker;
        QVERIFY2(taker.listen(QHostAddress::LocalHost, quint16(port)),
                 qPrintable(taker.errorString()));

        // The error box of the crash is open meanwhile; the heartbeat's quit
        // ends it, and the run has failed.
        QVERIFY(emulator.WaitForFinished(30000));
        QVERIFY(!taker.hasPendingConnections());
        QCOMPARE(emulator.ExitCode(), 2);
        QVERIFY(emulator.Errors().startsWith("emulator: the engine failed (it crashed); "));
        QCOMPARE(emulator.Errors().count('\n'), 1);
        QVERIFY(device.LogContains("the heartbeat fail, quit the application"));
        // It ended: its socket went with it, not its service alone.
        QVERIFY(!device.LogContains("no longer listens"));
        QVERIFY(!IsProcessAlive(enginePid));
        QCOMPARE(device.EngineCalls("shutDownQemu").size(), 0);
    }

    // An engine that crashes while the guest boots, before the heartbeat's
    // first answer: its box, and the heartbeat ends the run all the same. The
    // guest checks, which have nothing left to ask, send no command once the
    // front end has seen the engine end.
    void crashBeforeTheFirstHeartbeatEndsTheRun()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QProcessEnvironment env =
            device.Environment("STANDIN_ENGINE_GUEST_BOOT_MS", "3600000");
        EmulatorProcess emulator(device);
        emulator.SetEnvironment(env);
        QVERIFY(emulator.StartWithEngine());
        // The guest checks have begun: the front end has seen its engine run,
        // and the heartbeat's first step is two seconds away. The engine goes
        // as a crash does, by a signal, here and not at a guess of the time.
        QVERIFY(WaitFor([&] { return !ShellCommands(device.ConnectorCalls()).isEmpty(); },
                        kComesWithinMs));
        const qint64 enginePid = device.EnginePid();
        QCOMPARE(::kill(static_cast<pid_t>(enginePid), SIGKILL), 0);

        QVERIFY(emulator.WaitForFinished(kComesWithinMs));
        QCOMPARE(emulator.ExitCode(), 2);
        QVERIFY2(emulator.Errors().startsWith("emulator: the engine failed (it crashed); "),
                 qPrintable(emulator.Errors()));
        QCOMPARE(emulator.Errors().count('\n'), 1);
        const QStringList lines = device.LogLines();
        QCOMPARE(lines.filter("showing the box").size(), 1);
        QVERIFY(
            lines.filter("showing the box").first().endsWith("showing the box EMULATOR_START_ERR"));
        QVERIFY(!lines.filter("the heartbeat fail, quit the application").isEmpty());
        QVERIFY(lines.filter("no longer listens").isEmpty());

        const QStringList ends = lines.filter("engine process error QProcess::Crashed");
        QCOMPARE(ends.size(), 1);
        const QDateTime endSeen =
            QDateTime::fromString(ends.first().left(23), "yyyy-MM-dd hh:mm:ss.zzz");
        QVERIFY(endSeen.isValid());
        const QString record = env.value("STANDIN_STATE_DIR") + "/connector-record.jsonl";
        QStringList late;
        for (const QJsonObject& call : ReadJsonLines(record)) {
            const QStringList argv = call.value("argv").toVariant().toStringList();
            if (call.value("event") == "start" && argv.value(2) == "shell" &&
                call.value("time").toVariant().toLongLong() > endSeen.toMSecsSinceEpoch()) {
                late << argv.join(' ');
            }
        }
        QVERIFY2(late.isEmpty(), qPrintable(late.join('\n')));
    }

    void engineFailingAtStartShowsOneBox_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        QTest::newRow("crash before it runs") << "STANDIN_ENGINE_CRASH_AFTER_MS"
                                              << "100"
                                              << "emulator: the engine failed (it crashed); ";
        // It ends as the front end would announce it: its run file is gone.
        QTest::newRow("exit code 1 once it runs") << "STANDIN_ENGINE_EXIT_AFTER_MS"
                                                  << "800"
                                                  << "emulator: the engine failed (exit code 1); ";
    }

    // The engine's failure is told once, in its own box: no second box when
    // its end arrives after its error, none of the device connector, which
    // has no device to reach. The window stays after it until a stop.
    void engineFailingAtStartShowsOneBox()
    {
        QFETCH(QString, fault);
        QFETCH(QString, value);
        QFETCH(QString, line);
        SampleDevice device;
        QVERIFY(device.IsValid());
        QProcessEnvironment env = device.Environment(fault, value);
        env.insert("STANDIN_ENGINE_EXIT_CODE", "1");
        EmulatorProcess emulator(device);
        emulator.SetEnvironment(env);
        QVERIFY(emulator.Start());
        QVERIFY(emulator.WaitForLog("showing the box EMULATOR_START_ERR", kComesWithinMs));
        // Room for a box that the end or the connector would still bring: it
        // would come within the status thread's next poll or two.
        QTest::qWait(2000);
        QVERIFY(emulator.IsRunning());

        QCOMPARE(::kill(static_cast<pid_t>(emulator.Pid()), SIGTERM), 0);
        QVERIFY(emulator.WaitForFinished(kComesWithinMs));
        QCOMPARE(emulator.ExitCode(), 2);
        QVERIFY2(emulator.Errors().startsWith(line), qPrintable(emulator.Errors()));
        QCOMPARE(emulator.Errors().count('\n'), 1);
        const QStringList boxes = device.LogLines().filter("showing the box");
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes.first().endsWith("showing the box EMULATOR_START_ERR"));
    }

    // A busy engine: every heartbeat call fails, but its process runs, so no
    // step counts as failed and nothing is rechecked or quit.
    void failedHeartbeatOfARunningEngineCountsAsNothing()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QProcessEnvironment env = device.Environment("STANDIN_ENGINE_HEARTBEAT_FAIL", "1");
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

    void unansweredShutdownEndsTheEngineAndTheRun_data()
    {
        QTest::addColumn<QString>("shutdown");
        QTest::addColumn<QString>("reason");
        QTest::newRow("refused") << "fail"
                                 << "the engine refused to shut down";
        QTest::newRow("never answered")
            << "hang"
            << QStringLiteral("the engine did not answer its shutdown within %1 ms")
                   .arg(EngineEnd::kShutdownAnswerMs);
    }

    // The engine is ended without its snapshot, and the front end ends by
    // itself with a failure and its line: no start-error box keeps it open,
    // and no success is logged.
    void unansweredShutdownEndsTheEngineAndTheRun()
    {
        QFETCH(QString, shutdown);
        QFETCH(QString, reason);
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QProcessEnvironment env = device.Environment("STANDIN_ENGINE_SHUTDOWN", shutdown);
        EmulatorProcess emulator(device);
        QVERIFY(StartRunning(emulator, device, env));
        const qint64 enginePid = device.EnginePid();

        QCOMPARE(RunEmulator({"stop", device.Name()}, env).exitCode, 0);
        QVERIFY(emulator.WaitForFinished(TestSupport::kComesWithinMs));
        QCOMPARE(emulator.ExitCode(), 2);
        const QString errors = emulator.Errors();
        QVERIFY2(errors.startsWith("emulator: " + reason), qPrintable(errors));
        QVERIFY2(errors.contains("and was ended without saving its snapshot; the device log"),
                 qPrintable(errors));
        QCOMPARE(errors.count('\n'), 1);
        QVERIFY(!IsProcessAlive(enginePid));
        QCOMPARE(device.EngineCalls("shutDownQemu").size(), 1);
        QVERIFY(device.LastRunEvents("exit").isEmpty());
        QVERIFY(!QFileInfo::exists(device.DevicePath("snapshots/default_boot/textures.bin")));
        QVERIFY(device.LogContains("and was ended without saving its snapshot"));
        QVERIFY(!device.LogContains("Succeeded in saving snapshot!"));
        QVERIFY(!device.LogContains("Wait for saving snapshot.."));
    }

    void killedEngineLeavesNoRunFile_data()
    {
        QTest::addColumn<bool>("byFrontEnd");
        QTest::newRow("killed from outside") << false;
        QTest::newRow("killed by the front end, refusing to stop") << true;
    }

    void killedEngineLeavesNoRunFile()
    {
        QFETCH(bool, byFrontEnd);
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QProcessEnvironment env =
            device.Environment("STANDIN_ENGINE_SHUTDOWN", byFrontEnd ? "fail" : "ok");
        EmulatorProcess emulator(device);
        QVERIFY(StartRunning(emulator, device, env));
        const QList<QJsonObject> runFiles = device.LastRunEvents("runfile");
        QCOMPARE(runFiles.size(), 1);
        const QString runFile = runFiles.first().value("path").toString();
        QVERIFY2(QFileInfo::exists(runFile), qPrintable(runFile));
        const qint64 enginePid = device.EnginePid();

        if (byFrontEnd) {
            QCOMPARE(RunEmulator({"stop", device.Name()}, env).exitCode, 0);
        } else {
            QCOMPARE(::kill(static_cast<pid_t>(enginePid), SIGKILL), 0);
        }
        QVERIFY(WaitFor([&] { return !IsProcessAlive(enginePid); }, TestSupport::kComesWithinMs));
        QVERIFY(device.LastRunEvents("runfile-removed").isEmpty());
        QVERIFY2(WaitFor([&] { return !QFileInfo::exists(runFile); }, TestSupport::kComesWithinMs),
                 qPrintable(runFile));
    }

    void failedEngineLeavesItsReasonInTheLog_data()
    {
        QTest::addColumn<bool>("portTaken");  // else the disk image is held
        QTest::newRow("disk image in use") << false;
        QTest::newRow("port taken before the engine binds it") << true;
    }

    void failedEngineLeavesItsReasonInTheLog()
    {
        QFETCH(bool, portTaken);
        SampleDevice device;
        QVERIFY(device.IsValid());
        FileLock disk;
        const std::unique_ptr<PortSocket> thief = CreateHostPortSocket();
        // Until the test has taken the port between the front end's release
        // and the engine's bind.
        EngineHold unbound(device.DevicePath("unbound"));
        QProcessEnvironment env = device.Environment();
        if (portTaken) {
            QVERIFY(unbound.IsHeld());
            env.insert("STANDIN_ENGINE_LISTEN_WHILE", unbound.Path());
        } else {
            QCOMPARE(disk.TryLock(device.DevicePath("userdata.img"), FileLock::Open::ExistingFile),
                     FileLock::Result::Locked);
        }
        EmulatorProcess emulator(device);
        emulator.SetEnvironment(env);
        QVERIFY(emulator.Start());
        QString reason = QStringLiteral("the disk image %1 is in use by another engine")
                             .arg(device.DevicePath("userdata.img"));
        if (portTaken) {
            QVERIFY(WaitFor([&] { return !device.LastRunEvents("start").isEmpty(); },
                            TestSupport::kComesWithinMs));
            const int port = device.LastRunEvents("start").first().value("port").toInt();
            QCOMPARE(thief->Create(), 0);
            QCOMPARE(thief->Bind(port), 0);
            QCOMPARE(thief->Listen(1), 0);
            QVERIFY(unbound.Release());
            reason = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port);
        }
        QVERIFY(WaitFor([&] { return !device.LastRunEvents("exit").isEmpty(); },
                        TestSupport::kComesWithinMs));
        QVERIFY(device.LastRunEvents("exit").first().value("error").toString().contains(reason));

        // After the exit line, the engine's own words.
        int stopped = -1;
        int copied = -1;
        QStringList log;
        const auto reasonCopied = [&] {
            log = device.LogLines();
            for (int i = 0; i < log.size(); ++i) {
                if (log.at(i).contains("qemu stopped, exit code is 1")) {
                    stopped = i;
                } else if (log.at(i).contains("qemu: qemu-system-x86_64: " + reason)) {
                    copied = i;
                }
            }
            return copied >= 0;
        };
        QVERIFY(WaitFor(reasonCopied, TestSupport::kComesWithinMs));
        QVERIFY2(stopped >= 0 && copied > stopped, qPrintable(log.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestLifecycleCrash)
#include "tst_lifecycle_crash.moc"
