// SerialTaskQueue: tasks run one at a time, in the order posted, off the
// poster's thread and off the global pool; Stop runs what was posted,
// joins, and refuses what comes after.
#include <QMutex>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/SerialTaskQueue.h"
#include "tests/support/TestSupport.h"

// Each case posts lambdas to a local SerialTaskQueue, brings it to rest through WaitForIdle, Stop
// or the destructor, and then checks what the tasks left in locals captured by reference. Coming
// to rest first is what makes those results complete. Atomics are used where a value may be
// touched from more than one thread at once.
class TestSerialTaskQueue : public QObject {
    Q_OBJECT

private slots:
    // Two posting threads: each one's tasks keep their order, no two overlap.
    void runsInOrderOneAtATime()
    {
        constexpr int kPerThread = 2000;
        SerialTaskQueue queue;
        QMutex mutex;
        // One list per poster, because only the order within a poster is fixed; how the two
        // interleave is not.
        QList<int> seen[2];
        std::atomic_int running{0};
        std::atomic_bool overlapped{false};
        std::atomic_bool onPoster{false};
        auto post = [&](int who) {
            // Taken outside the task, on the posting thread; inside the task the same call would
            // give the thread that runs it.
            const std::thread::id poster = std::this_thread::get_id();
            for (int i = 0; i < kPerThread; ++i) {
                queue.Post([&, who, i, poster] {
                    // fetch_add returns the count before the increment: 0 when the task is alone,
                    // 1 or more when another is still running.
                    if (running.fetch_add(1) != 0) {
                        overlapped = true;
                    }
                    if (std::this_thread::get_id() == poster) {
                        onPoster = true;
                    }
                    {
                        QMutexLocker lock(&mutex);
                        seen[who] << i;
                    }
                    running.fetch_sub(1);
                });
            }
        };
        std::thread other(post, 1);
        post(0);
        // Both posters must be done before the wait, or the queue could fall idle between two
        // posts and end it early.
        other.join();
        QVERIFY(queue.WaitForIdle(TestSupport::kComesWithinMs));
        QVERIFY(!overlapped);
        QVERIFY(!onPoster);
        for (const QList<int>& list : seen) {
            QCOMPARE(list.size(), kPerThread);
            for (int i = 0; i < kPerThread; ++i) {
                QCOMPARE(list.at(i), i);
            }
        }
    }

    // A task posted from a task runs after everything posted before it.
    void followUpTasksQueueBehind()
    {
        SerialTaskQueue queue;
        // Needs no lock as long as tasks run one at a time and the list is read after the wait.
        QStringList order;
        queue.Post([&] {
            order << "a";
            queue.Post([&] { order << "follow-up"; });
        });
        queue.Post([&] { order << "b"; });
        QVERIFY(queue.WaitForIdle(TestSupport::kComesWithinMs));
        QCOMPARE(order, (QStringList{"a", "b", "follow-up"}));
    }

    void runsWhileTheGlobalPoolIsBusy()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        QSemaphore release;
        // Occupies the pool's single allowed thread until the semaphore is released, so a queue
        // that relied on the pool would stall.
        QFuture<void> blocker = QtConcurrent::run([&] { release.acquire(); });
        SerialTaskQueue queue;
        std::atomic_bool ran{false};
        queue.Post([&] { ran = true; });
        // Kept for checking at the end: a failing QVERIFY returns at once, which here would leave
        // the blocker waiting and the pool limited to one thread.
        const bool idle = queue.WaitForIdle(TestSupport::kComesWithinMs);
        release.release();
        blocker.waitForFinished();
        pool->setMaxThreadCount(threads);
        QVERIFY(idle);
        QVERIFY(ran);
    }

    void shutdownRunsWhatWasPostedThenRefuses()
    {
        SerialTaskQueue queue;
        std::atomic_int ran{0};
        for (int i = 0; i < 20; ++i) {
            QVERIFY(queue.Post([&] {
                // Twenty tasks of at least 2 ms need 40 ms or more, so a backlog is normally left
                // for Stop to run.
                QThread::msleep(2);
                ++ran;
            }));
        }
        QVERIFY(!queue.IsStopped());
        queue.Stop();
        QCOMPARE(ran.load(), 20);
        QVERIFY(queue.IsStopped());
        QVERIFY(!queue.Post([&] { ++ran; }));
        // A second Stop and a wait on a stopped queue must both return without running anything
        // more.
        queue.Stop();
        QVERIFY(queue.WaitForIdle(TestSupport::kComesWithinMs));
        QCOMPARE(ran.load(), 20);
        QVERIFY(!queue.Post(std::function<void()>()));
    }

    // The destructor is a Stop: tasks that touch the owner's members all
    // finish before the owner goes.
    void destructorDrains()
    {
        // Declared outside the inner block so that it outlives the queue, whose destructor still
        // runs tasks that increment it.
        std::atomic_int ran{0};
        {
            SerialTaskQueue queue;
            for (int i = 0; i < 10; ++i) {
                queue.Post([&] {
                    QThread::msleep(2);
                    ++ran;
                });
            }
        }
        QCOMPARE(ran.load(), 10);
    }
};

QTEST_GUILESS_MAIN(TestSerialTaskQueue)
#include "tst_serialtaskqueue.moc"
