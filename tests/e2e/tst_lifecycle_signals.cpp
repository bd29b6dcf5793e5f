// The front end ended from outside: the signals of a terminal or a service
// manager run the same stop as "emulator stop", with the engine's snapshot.
// ctest-timeout: 300
#include <QtTest>

#include <csignal>

#include "tests/support/TestSupport.h"

using namespace TestSupport;

namespace {
bool IsIgnoredHere(int number)
{
    struct sigaction current {};
    return sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// An engine that outlived the test's expectations is not left running.
struct EngineReaper {
    qint64 pid = 0;
    ~EngineReaper()
    {
        if (IsProcessAlive(pid)) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }
};
}  // namespace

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
        if (IsIgnoredHere(signalNumber)) {
            QSKIP("the signal is ignored in this process (nohup), and so in the front end");
        }
        SampleDevice device;
        QVERIFY(device.IsValid());
        EmulatorProcess emulator(device);
        QVERIFY(emulator.StartWithEngine());
        QVERIFY(device.WaitForEngineState("RUNNING", 30000));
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
        QVERIFY(WaitFor([&] { return !IsProcessAlive(engine.pid); }, 5000));
    }
};

QTEST_GUILESS_MAIN(TestLifecycleSignals)
#include "tst_lifecycle_signals.moc"
