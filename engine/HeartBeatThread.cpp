#include "engine/HeartBeatThread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

#include "engine/EmulatorClient.h"
#include "engine/QemuManager.h"
#include "gen/emulator-controller.pb.h"

namespace ctl = android::emulation::control;

HeartBeatThread::HeartBeatThread(QObject* parent) : QThread(parent) {}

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

bool HeartBeatThread::SendFailed()
{
    ctl::EmulatorState state;
    state.set_emulatorstatus(ctl::EmulatorState::IsConnected);
    int qemuStatus = 0;
    const bool sent = EmulatorClient::GetInstance()->SendEmulatorState(state, qemuStatus) == 0;
    // A busy engine that still runs is no reason to give up.
    return !sent && !QemuManager::GetInstance()->IsRunning();
}

void HeartBeatThread::CheckConnect()
{
    if (!connected_) {
        int vmState = 0;
        connected_ = EmulatorClient::GetInstance()->GetVmState(vmState) == 0;
        return;
    }
    bool failed = SendFailed();
    for (int i = 0; failed && i < kRechecks; ++i) {
        failed = SendFailed();
        QThread::msleep(kRecheckSleepMs);
    }
    if (!failed) {
        return;
    }
    qWarning() << "the heartbeat fail, quit the application";
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    }
}
