// A thread that runs one job every N milliseconds until its owner stops it.
// The job runs on the worker's own thread; the owner starts, stops and joins it
// from its own thread. The interval counts from the end of a run, so a slow
// run is never followed at once by the next.
#pragma once

#include <QThread>

#include <atomic>
#include <functional>

class LambdaRepeatWorker : public QThread {
    Q_OBJECT

public:
    LambdaRepeatWorker(std::function<void()> work, int intervalMs, QObject* parent = nullptr);
    ~LambdaRepeatWorker() override;

    // No run of the job begins after this; the thread keeps idling until quit.
    void Stop();

    // Called by the work on its worker's thread: this run is the last. A work
    // that is done must not rely on its owner's stop, which arrives later.
    static void StopCurrent();

    // Stop, quit and wait without a time limit; the owner's usual ending.
    void StopAndWait();

    int IntervalMs() const { return intervalMs; }

protected:
    void run() override;

private:
    const int intervalMs;
    std::atomic_bool stopped{false};
    const std::function<void()> work;
};
