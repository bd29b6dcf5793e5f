#include "engine/RestartThread.h"

#include <QDebug>

#include "engine/HeartBeatCheck.h"

RestartThread::RestartThread(QObject* parent) : QThread(parent) {}

RestartThread::~RestartThread()
{
    requestInterruption();
    wait();
}

void RestartThread::run()
{
    while (!isInterruptionRequested()) {
        msleep(kPassSleepMs);
        if (!connected) {
            connected = HeartBeatCheck::Contact();
            continue;
        }
        if (HeartBeatCheck::Lost()) {
            qInfo() << "no heartbeat, and emulator will restart now";
            emit EmulatorRestart();
            return;
        }
    }
}
