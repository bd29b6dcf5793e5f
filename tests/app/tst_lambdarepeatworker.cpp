// The periodic worker: first run one interval after start, on its own thread,
// never overlapping, a full interval after a slow run, no run after Stop, and
// a join that waits for a run.
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QTest>

#include <atomic>

#include "app/LambdaRepeatWorker.h"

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
        QTRY_VERIFY(firstRunMs >= 0);
        worker.StopAndWait();
        QVERIFY2(firstRunMs >= 95, qPrintable(QString::number(firstRunMs)));
        QVERIFY(runThread != QThread::currentThreadId());
    }

    void noRunAfterStop()
    {
        std::atomic_int runs{0};
        LambdaRepeatWorker worker([&] { ++runs; }, 20);
        worker.start();
        QTRY_VERIFY(runs >= 2);
        worker.Stop();
        QTest::qWait(30);  // a run already under way may still finish
        const int stopped = runs;
        QTest::qWait(150);  // room for runs that must not come
        QCOMPARE(int(runs), stopped);
        QVERIFY(worker.isRunning());  // Stop does not end the thread
        worker.quit();
        QVERIFY(worker.wait(5000));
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
        QTRY_VERIFY(runs >= 3);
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
        QTRY_VERIFY(started);
        worker.quit();
        worker.wait();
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
        QTRY_VERIFY_WITH_TIMEOUT(secondStartMs >= 0, 10000);
        worker.StopAndWait();
        // Qt's coarse timers may fire up to 5 % early.
        const qint64 gap = secondStartMs - firstEndMs;
        QVERIFY2(gap >= kIntervalMs * 95 / 100, qPrintable(QString::number(gap)));
    }

    void lastRunEndsTheWorker_data()
    {
        QTest::addColumn<bool>("byTheWork");
        QTest::newRow("the work stops itself after three intervals") << true;
        QTest::newRow("the owner stops it during the run") << false;
    }
    // The run during which the stop came is the last one; the thread idles
    // until it is quit.
    void lastRunEndsTheWorker()
    {
        QFETCH(bool, byTheWork);
        constexpr int kIntervalMs = 20;
        std::atomic_int runs{0};
        std::atomic_bool done{false};
        QSemaphore inRun;
        QSemaphore goOn;
        LambdaRepeatWorker worker(
            [&] {
                if (++runs > 1) {
                    return;
                }
                if (byTheWork) {
                    QThread::msleep(3 * kIntervalMs);
                    LambdaRepeatWorker::StopCurrent();
                } else {
                    inRun.release();
                    goOn.acquire();
                }
                done = true;
            },
            kIntervalMs);
        worker.start(QThread::InheritPriority);
        if (!byTheWork) {
            QVERIFY(inRun.tryAcquire(1, 10000));
            worker.Stop();
            goOn.release();
        }
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QTest::qWait(10 * kIntervalMs);  // room for runs that must not come
        QCOMPARE(int(runs), 1);
        QVERIFY(worker.isRunning());
        worker.quit();
        QVERIFY(worker.wait(10000));
        QCOMPARE(int(runs), 1);
    }
};

QTEST_GUILESS_MAIN(TestLambdaRepeatWorker)
#include "tst_lambdarepeatworker.moc"
