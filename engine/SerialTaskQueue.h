// Runs the tasks posted to it one after another, in the order they were
// posted, on one thread of its own (never the global pool): a feature module's
// engine calls keep the order in which the user made them, and a busy global
// pool cannot hold them up. Post from any thread; Stop and the destructor
// from the owner's thread, never from one of the queue's own tasks.
#pragma once

#include <QMutex>
#include <QThreadPool>

#include <functional>

class SerialTaskQueue {
public:
    SerialTaskQueue();
    ~SerialTaskQueue();

    SerialTaskQueue(const SerialTaskQueue&) = delete;
    SerialTaskQueue& operator=(const SerialTaskQueue&) = delete;

    // Runs task after every task posted before it. False, and the task is
    // dropped, once Stop has begun. A task may post further tasks.
    bool Post(std::function<void()> task);

    // Until every task posted so far, and any they post, has run; false when
    // timeoutMs (negative: no limit) passed first.
    bool WaitForIdle(int timeoutMs = -1);

    // Refuses new tasks, lets those already posted run, and joins the thread.
    // Safe to call again.
    void Stop();
    bool IsStopped() const;

private:
    mutable QMutex mutex;  // guards accepting and the hand-over to pool
    bool accepting = true;
    QThreadPool pool;
};
