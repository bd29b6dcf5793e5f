// The stop signals while the front end watches them: each one becomes one call
// on the GUI thread instead of ending the process, a signal that was ignored
// before (nohup) stays ignored, and the old handling is back once the watch
// ends.
#include <QTest>

#include <csignal>

#include "platform/StopSignals.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

using TestSupport::WaitFor;

namespace {
QString Received(int number)
{
    return QStringLiteral("received signal %1 - stopping the emulator").arg(number);
}
}  // namespace

class TestStopSignals : public QObject {
    Q_OBJECT

private slots:
    void signalBecomesAStop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void signalBecomesAStop()
    {
        QFETCH(int, signalNumber);
        TestSupport::LogCapture log;
        struct sigaction before {};
        QCOMPARE(sigaction(signalNumber, nullptr, &before), 0);
        int stops = 0;
        {
            Platform::StopSignalWatcher watcher([&] { ++stops; });
            QVERIFY(watcher.IsWatching());
            QCOMPARE(std::raise(signalNumber), 0);
            QVERIFY(WaitFor([&] { return stops == 1; }, 5000));
            QCOMPARE(log.Count(QtInfoMsg, Received(signalNumber)), 1);
        }
        // The watch has ended: the signal is handled as before it.
        struct sigaction after {};
        QCOMPARE(sigaction(signalNumber, nullptr, &after), 0);
        QVERIFY(after.sa_handler == before.sa_handler);
        QCOMPARE(stops, 1);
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

QTEST_GUILESS_MAIN(TestStopSignals)
#include "tst_stopsignals.moc"
