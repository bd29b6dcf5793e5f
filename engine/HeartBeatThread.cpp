#include "engine/HeartBeatThread.h"

#include <QDebug>
#include <QTimer>

#include "app/RunEnd.h"
#include "engine/HeartBeatCheck.h"

HeartBeatThread::HeartBeatThread(HeartBeatCheck::Engine engine, QObject* parent)
    : QThread(parent), engine(std::move(engine))
{}

HeartBeatThread::~HeartBeatThread()
{
    if (isRunning()) {
        quit();
        wait();
    }
}

void HeartBeatThread::run()
{
    QTimer timer;
    timer.setInterval(kIntervalMs);
    connect(&timer, &QTimer::timeout, this, &HeartBeatThread::CheckConnect, Qt::DirectConnection);
    timer.start();
    exec();
    timer.stop();
}

void HeartBeatThread::CheckConnect()
{
    if (!connected) {
        connected = HeartBeatCheck::Contact(engine);
        // A busy engine answers later; one whose process has gone, never:
        // it is checked as a lost one is.
        if (connected || engine.isRunning()) {
            return;
        }
    }
    if (!HeartBeatCheck::Lost(engine)) {
        return;
    }
    qWarning() << "the heartbeat fail, quit the application";
    RunEnd::Quit();
}
