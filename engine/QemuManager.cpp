#include "engine/QemuManager.h"

#include "app/SignalStation.h"
#include "app/StopOrder.h"
#include "engine/HeartBeatThread.h"
#include "engine/InThread.h"
#include "engine/SnapshotTimer.h"

QemuManager* QemuManager::GetInstance()
{
    static QemuManager instance;
    return &instance;
}

QemuManager::QemuManager()
{
    connect(SignalStation::GetInstance(), &SignalStation::OnGrpcInit, this,
            &QemuManager::OnGrpcInit);
    // The snapshot wait reads the engine's state: it ends after the watchers
    // and before the engine process goes.
    if (StopOrder* order = StopOrder::GetInstance()) {
        order->Register(this, QStringLiteral("engine process"), [this] { StopEngineProcess(); });
        SnapshotTimer::GetInstance();
        order->Register(this, QStringLiteral("engine watchers"), [this] { StopWatchers(); });
    }
}

QemuManager::~QemuManager()
{
    StopOrder::Forget(this);
    StopWatchers();
    StopEngineProcess();
}

void QemuManager::Start(QString ovmName, int grpcPort, QString debug)
{
    if (inThread_) {
        return;
    }
    inThread_ = std::make_unique<InThread>(std::move(ovmName), grpcPort, std::move(debug));
    inThread_->StartQemu();
    inThread_->CheckVmStatus();
}

void QemuManager::Stop()
{
    StopHeartBeat();
    if (inThread_) {
        inThread_->StopQemu();
    }
}

bool QemuManager::IsRunning() const
{
    return inThread_ && inThread_->IsRunning();
}

void QemuManager::StopWatchers()
{
    if (inThread_) {
        inThread_->StopStatusThread();
    }
    StopHeartBeat();
    heartBeat_.reset();
}

void QemuManager::StopEngineProcess()
{
    inThread_.reset();
}

qint64 QemuManager::EnginePid() const
{
    return inThread_ ? inThread_->Pid() : 0;
}

void QemuManager::StopHeartBeat()
{
    if (heartBeat_ && heartBeat_->isRunning()) {
        heartBeat_->quit();
        heartBeat_->wait();
    }
}

void QemuManager::OnGrpcInit(bool isConnected)
{
    // One announcement per run, so one heartbeat.
    if (!isConnected || heartBeat_) {
        return;
    }
    heartBeat_ = std::make_unique<HeartBeatThread>();
    heartBeat_->start();
}
