#include "app/LambdaRepeatWorker.h"

#include <QTimer>

LambdaRepeatWorker::LambdaRepeatWorker(std::function<void()> work, int intervalMs, QObject* parent)
    : QThread(parent), intervalMs(intervalMs), work(std::move(work))
{}

LambdaRepeatWorker::~LambdaRepeatWorker()
{
    // The owner joins the thread first; this only catches an owner that forgot.
    if (isRunning()) {
        StopAndWait();
    }
}

void LambdaRepeatWorker::Stop()
{
    stopped = true;
}

void LambdaRepeatWorker::StopAndWait()
{
    Stop();
    if (isRunning()) {
        quit();
        wait();
    }
}

void LambdaRepeatWorker::StopCurrent()
{
    if (auto* worker = qobject_cast<LambdaRepeatWorker*>(QThread::currentThread())) {
        worker->Stop();
    }
}

void LambdaRepeatWorker::run()
{
    // One shot, armed again when a run has ended: a run that outlasts the
    // interval is followed by a full interval, not by a timeout that came due
    // meanwhile, and a stop asked for during the run arms nothing.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(intervalMs);
    connect(
        &timer, &QTimer::timeout, &timer,
        [this, &timer] {
            if (stopped) {
                return;
            }
            work();
            if (!stopped) {
                timer.start();
            }
        },
        Qt::DirectConnection);
    timer.start();
    exec();
    timer.stop();
}
