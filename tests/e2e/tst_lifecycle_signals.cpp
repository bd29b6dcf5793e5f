// The front end ended from outside: the signals of a terminal or a service
// manager run the same stop as "emulator stop", with the engine's snapshot;
// a signal or "emulator stop" also ends a start held by the box of an engine
// that cannot start; and a front end that is killed outright leaves no engine
// behind, even one that does not watch its parent itself.
#include <QDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <memory>

#include "tests/support/AppendOnlyFile.h"
#include "tests/support/SystemText.h"
#include "tests/support/TestSupport.h"

using namespace TestSupport;

class TestLifecycleSignals : public QObject {
    Q_OBJECT

private slots:
    void stopSignalsSaveTheSnapshot_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void stopSignalsSaveTheSnapshot()
    {
        QFETCH(int, signalNumber);
        SampleDevice device;
        QVERIFY(device.IsValid());
        EmulatorProcess emulator(device);
        QVERIFY(emulator.StartWithEngine());
        QVERIFY(device.WaitForEngineState("RUNNING", 30000));
        // The front end has seen it too: its heartbeat has begun. A stop
        // before that finds no connection to the engine, with or without a
        // signal.
        QVERIFY(device.WaitForEngineCalls("sendEmulatorState", 1, 30000));
        EngineReaper engine{device.EnginePid()};
        QVERIFY(IsProcessAlive(engine.pid));

        QCOMPARE(::kill(static_cast<pid_t>(emulator.Pid()), signalNumber), 0);
        QVERIFY(emulator.WaitForFinished(30000));
        QCOMPARE(emulator.Process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(emulator.ExitCode(), 0);
        QCOMPARE(device.EngineCalls("shutDownQemu").size(), 1);
        QVERIFY(QFileInfo::exists(device.DevicePath("snapshots/default_boot/textures.bin")));
        QVERIFY(device.LogContains("Succeeded in saving snapshot!"));
        const QList<QJsonObject> exits = device.LastRunEvents("exit");
        QCOMPARE(exits.size(), 1);
        QCOMPARE(exits.first().value("reason").toString(), QStringLiteral("shutdown"));
        QVERIFY(WaitFor([&] { return !IsProcessAlive(engine.pid); }, TestSupport::kComesWithinMs));
    }

    void stopEndsAStartWhoseEngineCannotStart_data()
    {
        QTest::addColumn<bool>("bySignal");    // else "emulator stop"
        QTest::addColumn<bool>("appendOnly");  // else "qemu.log" is a folder
        QTest::addColumn<int>("reason");
        QTest::newRow("SIGTERM") << true << false << EISDIR;
        QTest::newRow("emulator stop") << false << false << EISDIR;
        // It takes a line, as a check that appends found, yet the start
        // empties it.
        QTest::newRow("append-only log") << true << true << EPERM;
    }

    // The engine's output cannot go to "qemu.log", so it cannot be started:
    // its box opens within the start, before the event loop runs. One stop
    // closes it and ends the program, as a failed run. The line and the log
    // name the file that cannot be written and why.
    void stopEndsAStartWhoseEngineCannotStart()
    {
        QFETCH(bool, bySignal);
        QFETCH(bool, appendOnly);
        QFETCH(int, reason);
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QString engineLog = device.DevicePath("qemu.log");
        std::unique_ptr<AppendOnlyFile> appendOnlyLog;
        if (appendOnly) {
            appendOnlyLog = std::make_unique<AppendOnlyFile>(engineLog, "an earlier run\n");
            if (!appendOnlyLog->IsSet()) {
                QSKIP(qPrintable(appendOnlyLog->Reason()));
            }
        } else {
            QVERIFY(QDir().mkdir(engineLog));
        }
        EmulatorProcess emulator(device);
        QVERIFY(emulator.Start());
        QVERIFY(emulator.WaitForLog("showing the box EMULATOR_START_ERR", kComesWithinMs));

        if (bySignal) {
            QCOMPARE(::kill(static_cast<pid_t>(emulator.Pid()), SIGTERM), 0);
        } else {
            QCOMPARE(RunEmulator({"stop", device.Name()}, device.Environment()).exitCode, 0);
        }
        QVERIFY(emulator.WaitForFinished(kComesWithinMs));
        QCOMPARE(emulator.ExitCode(), 2);
        const QString errors = emulator.Errors();
        const QString cause = "the engine could not be started: cannot write the engine's log " +
                              engineLog + ": " + SystemText(reason);
        QVERIFY2(errors.startsWith("emulator: " + cause + "; "), qPrintable(errors));
        QCOMPARE(errors.count('\n'), 1);
        QVERIFY2(!device.LogLines().filter(cause).isEmpty(),
                 qPrintable(device.LogLines().join('\n')));
        QVERIFY(device.EngineEvents("start").isEmpty());
    }

    void killedFrontEndLeavesNoEngine()
    {
        SampleDevice device;
        QVERIFY(device.IsValid());
        const QProcessEnvironment env = device.Environment("STANDIN_ENGINE_PARENT_WATCH", "0");
        EmulatorProcess emulator(device);
        emulator.SetEnvironment(env);
        QVERIFY(emulator.StartWithEngine());
        QVERIFY(device.WaitForEngineState("RUNNING", 30000));
        EngineReaper engine{device.EnginePid()};
        QVERIFY(IsProcessAlive(engine.pid));

        emulator.Process().kill();
        QVERIFY(emulator.WaitForFinished(TestSupport::kComesWithinMs));
        QCOMPARE(emulator.Process().exitStatus(), QProcess::CrashExit);
        QVERIFY(WaitFor([&] { return !IsProcessAlive(engine.pid); }, TestSupport::kComesWithinMs));
        const QList<QJsonObject> received = device.LastRunEvents("signal");
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().value("signal").toInt(), int(SIGTERM));
    }
};

QTEST_GUILESS_MAIN(TestLifecycleSignals)
#include "tst_lifecycle_signals.moc"
