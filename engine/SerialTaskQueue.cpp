#include "engine/SerialTaskQueue.h"

#include <QRunnable>

namespace {
class Task : public QRunnable {
public:
    explicit Task(std::function<void()> work) : work_(std::move(work)) { setAutoDelete(true); }
    void run() override { work_(); }

private:
    std::function<void()> work_;
};
}  // namespace

SerialTaskQueue::SerialTaskQueue()
{
    // One thread: a pool of one runs equal-priority tasks first in, first out.
    pool_.setMaxThreadCount(1);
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
    QMutexLocker lock(&mutex_);
    if (!accepting_) {
        return false;
    }
    pool_.start(new Task(std::move(task)));
    return true;
}

bool SerialTaskQueue::WaitForIdle(int timeoutMs)
{
    return pool_.waitForDone(timeoutMs);
}

void SerialTaskQueue::Stop()
{
    {
        QMutexLocker lock(&mutex_);
        accepting_ = false;
    }
    pool_.waitForDone();
}

bool SerialTaskQueue::IsStopped() const
{
    QMutexLocker lock(&mutex_);
    return !accepting_;
}
