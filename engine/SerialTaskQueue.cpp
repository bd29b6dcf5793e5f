/*
 * Wraps each posted function in a self-deleting runnable and hands it to a private pool of one
 * thread. Checking accepting and starting the task happen under one lock, so once Stop has cleared
 * the flag no task can enter the pool behind its wait.
 */
#include "engine/SerialTaskQueue.h"

#include <QRunnable>

namespace {
class Task : public QRunnable {
public:
    explicit Task(std::function<void()> work) : work(std::move(work)) { setAutoDelete(true); }
    void run() override { work(); }

private:
    std::function<void()> work;
};
}  // namespace

SerialTaskQueue::SerialTaskQueue()
{
    // One thread: a pool of one runs equal-priority tasks first in, first out.
    pool.setMaxThreadCount(1);
}

SerialTaskQueue::~SerialTaskQueue()
{
    Stop();
}

bool SerialTaskQueue::Post(std::function<void()> task)
{
    if (!task) {
        return false;
    }
    QMutexLocker lock(&mutex);
    if (!accepting) {
        return false;
    }
    pool.start(new Task(std::move(task)));
    return true;
}

bool SerialTaskQueue::WaitForIdle(int timeoutMs)
{
    return pool.waitForDone(timeoutMs);
}

void SerialTaskQueue::Stop()
{
    {
        QMutexLocker lock(&mutex);
        accepting = false;
    }
    // Waits with the mutex released: a running task that calls Post then gets false instead of
    // blocking for ever.
    pool.waitForDone();
}

bool SerialTaskQueue::IsStopped() const
{
    QMutexLocker lock(&mutex);
    return !accepting;
}
