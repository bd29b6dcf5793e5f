// The periodic worker: first run one interval after start, on its own thread,
// never overlapping, a full interval after a slow run, no run after Stop, and
// a join that waits for a run.
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QTest>

#include <algorithm>
#include <atomic>

#include "app/LambdaRepeatWorker.h"
#include "tests/support/TestSupport.h"

// Who ends the worker's runs, and when.
enum class Stopper { Work, OwnerDuringRun };
Q_DECLARE_METATYPE(Stopper)

class TestLambdaRepeatWorker : public QObject {
    Q_OBJECT

private slots:
    void firstRunComesOneIntervalAfterStart()
    {
        QElapsedTimer clock;
        std::atomic<qint64> firstRunMs{-1};
        std::atomic<Qt::HANDLE> runThread{nullptr};
        LambdaRepeatWorker worker(
            [&] {
                if (firstRunMs < 0) {
                    firstRunMs = clock.elapsed();
                    runThread = QThread::currentThreadId();
                }
            },
            100);
        clock.start();
        worker.start(QThread::InheritPriority);
        QTRY_VERIFY_WITH_TIMEOUT(firstRunMs >= 0, TestSupport::kComesWithinMs);
        worker.StopAndWait();
        QVERIFY2(firstRunMs >= 95, qPrintable(QString::number(firstRunMs)));
        QVERIFY(runThread != QThread::currentThreadId());
    }

    void noRunAfterStop()
    {
        std::atomic_int runs{0};
        LambdaRepeatWorker worker([&] { ++runs; }, 20);
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(runs >= 2, TestSupport::kComesWithinMs);
        worker.Stop();
        // A run already under way may still finish: the worker's thread takes
        // the next event once it has.
        QObject onWorker;
        onWorker.moveToThread(&worker);
        std::atomic_bool passed{false};
        QMetaObject::invokeMethod(
            &onWorker, [&] { passed = true; }, Qt::QueuedConnection);
        QVERIFY(TestSupport::WaitFor([&] { return passed.load(); }, TestSupport::kComesWithinMs));
        const int stopped = runs;
        QTest::qWait(150);  // room for runs that must not come
        QCOMPARE(int(runs), stopped);
        QVERIFY(worker.isRunning());  // Stop does not end the thread
        worker.quit();
        QVERIFY(worker.wait(TestSupport::kComesWithinMs));
    }

    void slowWorkNeverOverlaps()
    {
        std::atomic_int inside{0};
        std::atomic_int maxInside{0};
        std::atomic_int runs{0};
        LambdaRepeatWorker worker(
            [&] {
                const int now = ++inside;
                maxInside = std::max(maxInside.load(), now);
                QThread::msleep(120);
                --inside;
                ++runs;
            },
            10);
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(runs >= 3, TestSupport::kComesWithinMs);
        worker.StopAndWait();
        QCOMPARE(int(maxInside), 1);
    }

    void joinWaitsForTheRunInProgress()
    {
        std::atomic_bool started{false};
        std::atomic_bool finished{false};
        LambdaRepeatWorker worker(
            [&] {
                started = true;
                QThread::msleep(200);
                finished = true;
            },
            10);
        worker.start();
        QTRY_VERIFY_WITH_TIMEOUT(started, TestSupport::kComesWithinMs);
        worker.quit();
        QVERIFY(worker.wait(TestSupport::kComesWithinMs));
        QVERIFY(finished);
    }
    // A run that lasts three intervals is followed by a whole interval, not
    // by the timeout that came due meanwhile.
    void slowRunIsFollowedByAFullInterval()
    {
        constexpr int kIntervalMs = 100;
        QElapsedTimer clock;
        clock.start();
        std::atomic<qint64> firstEndMs{-1};
        std::atomic<qint64> secondStartMs{-1};
        std::atomic_int runs{0};
        LambdaRepeatWorker worker(
            [&] {
                if (++runs == 1) {
                    QThread::msleep(3 * kIntervalMs);
                    firstEndMs = clock.elapsed();
                } else if (secondStartMs < 0) {
                    secondStartMs = clock.elapsed();
                }
            },
            kIntervalMs);
        worker.start(QThread::InheritPriority);
        QTRY_VERIFY_WITH_TIMEOUT(secondStartMs >= 0, TestSupport::kComesWithinMs);
        worker.StopAndWait();
        // Qt's coarse timers may fire up to 5 % early.
        const qint64 gap = secondStartMs - firstEndMs;
        QVERIFY2(gap >= kIntervalMs * 95 / 100, qPrintable(QString::number(gap)));
    }

    void lastRunEndsTheWorker_data()
    {
        QTest::addColumn<Stopper>("stopper");
        QTest::addColumn<int>("intervalMs");
        QTest::newRow("the work stops itself after three intervals") << Stopper::Work << 20;
        QTest::newRow("the owner stops it during the run") << Stopper::OwnerDuringRun << 20;
    }
    // The run during which, or just after which, the stop came is the last
    // one; the thread idles until it is quit.
    void lastRunEndsTheWorker()
    {
        QFETCH(Stopper, stopper);
        QFETCH(int, intervalMs);
        std::atomic_int runs{0};
        std::atomic_bool done{false};
        QSemaphore inRun;
        QSemaphore goOn;
        LambdaRepeatWorker worker(
            [&] {
                if (++runs > 1) {
                    return;
                }
                switch (stopper) {
                case Stopper::Work:
                    QThread::msleep(3 * intervalMs);
                    LambdaRepeatWorker::StopCurrent();
                    break;
                case Stopper::OwnerDuringRun:
                    inRun.release();
                    goOn.acquire();
                    break;
                }
                done = true;
            },
            intervalMs);
        worker.start(QThread::InheritPriority);
        if (stopper == Stopper::OwnerDuringRun) {
            QVERIFY(inRun.tryAcquire(1, TestSupport::kComesWithinMs));
            worker.Stop();
            goOn.release();
        }
        QTRY_VERIFY_WITH_TIMEOUT(done, TestSupport::kComesWithinMs);
        // Room for runs that must not come.
        QTest::qWait(std::max(10 * 20, 2 * intervalMs));
        QCOMPARE(int(runs), 1);
        QVERIFY(worker.isRunning());
        worker.quit();
        QVERIFY(worker.wait(TestSupport::kComesWithinMs));
        QCOMPARE(int(runs), 1);
    }

    // The owner hears of the end of a run that outlasted the interval and
    // stops the worker a while later, as a stop queued to the owner's thread
    // arrives: the next run may only come a whole interval after the run's
    // end, so that stop is in time. A stop that came later than that (a
    // loaded machine) shows nothing; the next try doubles the interval.
    void ownersStopAfterASlowRunIsInTime()
    {
        for (int intervalMs = 1000; intervalMs <= TestSupport::kComesWithinMs / 4;
             intervalMs *= 2) {
            QElapsedTimer clock;
            std::atomic_int runs{0};
            std::atomic<qint64> endMs{-1};
            QSemaphore ended;
            LambdaRepeatWorker worker(
                [&] {
                    if (++runs > 1) {
                        return;
                    }
                    QThread::msleep(3 * intervalMs / 2);
                    endMs = clock.elapsed();
                    ended.release();
                },
                intervalMs);
            clock.start();
            worker.start(QThread::InheritPriority);
            QVERIFY(ended.tryAcquire(1, TestSupport::kComesWithinMs));
            // The owner's stop arrives later than the run's end: a fifth of
            // the interval must pass.
            QThread::msleep(intervalMs / 5);
            worker.Stop();
            // Qt's coarse timers may fire up to 5 % early: a stop within 90 %
            // of the interval came before any next run could.
            if (clock.elapsed() - endMs >= intervalMs * 9 / 10) {
                worker.StopAndWait();
                continue;
            }
            // Room for the run that must not come.
            QTest::qWait(2 * intervalMs);
            QCOMPARE(int(runs), 1);
            QVERIFY(worker.isRunning());
            worker.quit();
            QVERIFY(worker.wait(TestSupport::kComesWithinMs));
            return;
        }
        QFAIL("every stop came later than the interval");
    }
};

QTEST_GUILESS_MAIN(TestLambdaRepeatWorker)
#include "tst_lambdarepeatworker.moc"
