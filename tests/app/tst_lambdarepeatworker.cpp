// The periodic worker: first run one interval after start, on its own thread,
// never overlapping, no run after Stop, and a join that waits for a run.
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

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
        QTest::qWait(150);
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
};

QTEST_GUILESS_MAIN(TestLambdaRepeatWorker)
#include "tst_lambdarepeatworker.moc"
