#include "app/LambdaRepeatWorker.h"

#include <QTimer>

LambdaRepeatWorker::LambdaRepeatWorker(std::function<void()> work, int intervalMs,
                                       QObject* parent)
    : QThread(parent), intervalMs_(intervalMs), work_(std::move(work))
{
}

LambdaRepeatWorker::~LambdaRepeatWorker()
{
    // The owner joins the thread first; this only catches an owner that forgot.
    if (isRunning()) {
        StopAndWait();
    }
}

void LambdaRepeatWorker::Stop()
{
    stopped_ = true;
}

void LambdaRepeatWorker::StopAndWait()
{
    Stop();
    if (isRunning()) {
        quit();
        wait();
    }
}

void LambdaRepeatWorker::run()
{
    QTimer timer;
    timer.setInterval(intervalMs_);
    connect(
        &timer, &QTimer::timeout, &timer,
        [this] {
            if (!stopped_) {
                work_();
            }
        },
        Qt::DirectConnection);
    timer.start();
    exec();
    timer.stop();
}
