/*
 * Polls the engine every kPassSleepMs. Until the first contact succeeds a pass only tries to make
 * contact, so an engine that is still starting is not reported as lost.
 */
#include "engine/RestartThread.h"

#include <QDebug>

#include "engine/HeartBeatCheck.h"

RestartThread::RestartThread(HeartBeatCheck::Engine engine, QObject* parent)
    : QThread(parent), engine(std::move(engine))
{}

RestartThread::~RestartThread()
{
    requestInterruption();
    // Destroying a QThread that still runs is fatal; for one never started this returns at once.
    wait();
}

void RestartThread::run()
{
    while (!isInterruptionRequested()) {
        msleep(kPassSleepMs);
        if (!connected) {
            connected = HeartBeatCheck::Contact(engine);
            continue;
        }
        if (HeartBeatCheck::Lost(engine)) {
            qInfo() << "no heartbeat, and emulator will restart now";
            emit EmulatorRestart();
            return;
        }
    }
}
