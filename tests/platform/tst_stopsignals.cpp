// The stop signals while the front end watches them: each one becomes one call
// on the GUI thread instead of ending the process, and a signal that was
// ignored before (nohup) stays ignored. Once the watch has ended they no
// longer end the process either, which exits with its own code, while a
// program it starts then gets them at their default.
#include <QProcess>
#include <QTest>

#include <csignal>

#include "platform/StopSignals.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

using TestSupport::WaitFor;

namespace {
// Set in the environment of this program started again as the child below:
// the number of the signal that it sends itself.
constexpr char kStopAfterWatchEnv[] = "EMU_TEST_STOP_AFTER_WATCH";
constexpr int kOwnExitCode = 7;
constexpr int kNotWatchedExitCode = 3;

QString Received(int number)
{
    return QStringLiteral("received signal %1 - stopping the emulator").arg(number);
}

void AddStopSignalRows()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// The end of a run as the front end's main has it: the watch goes, the rest
// of the teardown runs, and a stop signal comes meanwhile.
int StopAfterTheWatch(int signalNumber)
{
    {
        Platform::StopSignalWatcher watcher([] {});
        if (!watcher.IsWatching()) {
            return kNotWatchedExitCode;
        }
    }
    std::raise(signalNumber);
    return kOwnExitCode;
}
}  // namespace

class TestStopSignals : public QObject {
    Q_OBJECT

private slots:
    void signalBecomesAStop_data() { AddStopSignalRows(); }

    void signalBecomesAStop()
    {
        QFETCH(int, signalNumber);
        TestSupport::LogCapture log;
        int stops = 0;
        {
            Platform::StopSignalWatcher watcher([&] { ++stops; });
            QVERIFY(watcher.IsWatching());
            QCOMPARE(std::raise(signalNumber), 0);
            QVERIFY(WaitFor([&] { return stops == 1; }, 5000));
            QCOMPARE(log.Count(QtInfoMsg, Received(signalNumber)), 1);
        }
        QCOMPARE(stops, 1);
    }

    void stopAfterTheWatchLeavesTheExitCode_data() { AddStopSignalRows(); }

    void stopAfterTheWatchLeavesTheExitCode()
    {
        QFETCH(int, signalNumber);
        const TestSupport::StopSignalsAtDefault signalsAtDefault;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kStopAfterWatchEnv, QString::number(signalNumber));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(TestSupport::kComesWithinMs));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), kOwnExitCode);
    }

    void programStartedAfterTheWatchGetsTheDefault_data() { AddStopSignalRows(); }

    void programStartedAfterTheWatchGetsTheDefault()
    {
        QFETCH(int, signalNumber);
        const TestSupport::StopSignalsAtDefault signalsAtDefault;
        {
            Platform::StopSignalWatcher watcher([] {});
            QVERIFY(watcher.IsWatching());
        }
        // A shell whose signal is ignored sends it to itself in vain and exits.
        QProcess shell;
        shell.start("sh", {"-c", QStringLiteral("kill -%1 $$; exit 3").arg(signalNumber)});
        QVERIFY(shell.waitForFinished(TestSupport::kComesWithinMs));
        QCOMPARE(shell.exitStatus(), QProcess::CrashExit);
    }

    void ignoredSignalStaysIgnored()
    {
        TestSupport::LogCapture log;
        std::signal(SIGHUP, SIG_IGN);
        int stops = 0;
        {
            Platform::StopSignalWatcher watcher([&] { ++stops; });
            QCOMPARE(std::raise(SIGHUP), 0);
            QCOMPARE(std::raise(SIGTERM), 0);
            QVERIFY(WaitFor([&] { return stops == 1; }, 5000));
        }
        struct sigaction after {};
        QCOMPARE(sigaction(SIGHUP, nullptr, &after), 0);
        QVERIFY(after.sa_handler == SIG_IGN);
        std::signal(SIGHUP, SIG_DFL);
        QCOMPARE(log.Count(QtInfoMsg, Received(SIGHUP)), 0);
        QCOMPARE(log.Count(QtInfoMsg, Received(SIGTERM)), 1);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray childSignal = qgetenv(kStopAfterWatchEnv);
    if (!childSignal.isEmpty()) {
        return StopAfterTheWatch(childSignal.toInt());
    }
    TestStopSignals test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_stopsignals.moc"
