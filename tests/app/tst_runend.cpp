// How a run ends: a quit asked from another thread before the event loop
// runs, and taken meanwhile by a box's own loop, still ends the run without
// entering the loop; a failure is told once and makes the exit code 2, and a
// quit asked while the loop runs ends it with that code.
#include <QCoreApplication>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "app/RunEnd.h"
#include "app/SubCommands.h"
#include "tests/support/LogCapture.h"

namespace {
constexpr int kBlocked = 99;

// Ends a loop that would block the test with kBlocked, once ms have passed.
class Watchdog {
public:
    explicit Watchdog(int ms)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] { QCoreApplication::exit(kBlocked); });
        timer_.start(ms);
    }

private:
    QTimer timer_;
};
}  // namespace

class TestRunEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // In this order: the run's state is the process's own.
    void quitWhileTheLoopRunsEndsIt()
    {
        QTimer::singleShot(0, [] { RunEnd::Quit(); });
        const Watchdog watchdog(10000);
        QCOMPARE(RunEnd::Exec(*QCoreApplication::instance()), 0);
        QVERIFY(RunEnd::Asked());
    }

    void endAskedBeforeTheLoopIsKept()
    {
        QThread* stopper = QThread::create([] { RunEnd::Quit(); });
        stopper->start();
        stopper->wait();
        delete stopper;
        // A box's loop runs the queued quit, as an error box of the start does.
        QEventLoop box;
        QTimer::singleShot(0, &box, [&box] { box.exec(); });
        QCoreApplication::processEvents();
        const Watchdog watchdog(2000);
        QCOMPARE(RunEnd::Exec(*QCoreApplication::instance()), 0);
    }

    void failureIsToldOnceAndFailsTheRun()
    {
        TestSupport::LogCapture log;
        QCOMPARE(RunEnd::ExitCode(), 0);
        RunEnd::Fail("the engine failed (exit code 1)");
        RunEnd::Fail("the engine failed (it crashed)");
        QCOMPARE(RunEnd::ExitCode(), int(kCommandFailed));
        QCOMPARE(log.Count("the engine failed"), 1);
        QCOMPARE(log.Count("exit code 1"), 1);
        QCOMPARE(RunEnd::Exec(*QCoreApplication::instance()), int(kCommandFailed));
    }
};

QTEST_GUILESS_MAIN(TestRunEnd)
#include "tst_runend.moc"
