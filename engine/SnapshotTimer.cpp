#include "engine/SnapshotTimer.h"

#include <QCoreApplication>
#include <QDebug>

#include "app/LambdaRepeatWorker.h"
#include "app/SignalStation.h"
#include "app/StopOrder.h"
#include "engine/EmulatorClient.h"
#include "engine/QemuManager.h"

SnapshotTimer* SnapshotTimer::GetInstance()
{
    static SnapshotTimer instance;
    return &instance;
}

SnapshotTimer::SnapshotTimer()
{
    connect(this, &SnapshotTimer::StopQemuIsFinished, this, &SnapshotTimer::StopRepeatWork);
    connect(this, &SnapshotTimer::StopQemuIsFinished, SignalStation::GetInstance(),
            &SignalStation::StopQemuIsFinished);
    if (StopOrder* order = StopOrder::GetInstance()) {
        order->Register(this, QStringLiteral("snapshot timer"), [this] { StopRepeatWork(); });
    }
}

SnapshotTimer::~SnapshotTimer()
{
    StopOrder::Forget(this);
    StopRepeatWork();
    worker.reset();
}

void SnapshotTimer::WaitForSnapshotSaved()
{
    StartSaveSnapShotThread();
}

bool SnapshotTimer::IsWaiting() const
{
    return worker && worker->isRunning();
}

void SnapshotTimer::StopRepeatWork()
{
    if (worker && worker->isRunning()) {
        worker->StopAndWait();
    }
}

void SnapshotTimer::StartSaveSnapShotThread()
{
    if (IsWaiting()) {
        return;
    }
    emit StartLoading();
    qInfo() << "Wait for saving snapshot..";
    worker = std::make_unique<LambdaRepeatWorker>([this] { CheckEngineGone(); }, kPollIntervalMs);
    worker->start();
}

void SnapshotTimer::CheckEngineGone()
{
    int state = 0;
    if (EmulatorClient::GetInstance()->GetVmState(state) == 0) {
        return;
    }
    // A late answer while the engine still writes its snapshot is no end: it
    // has gone only once its process has ended.
    if (QemuManager::GetInstance()->IsRunning()) {
        return;
    }
    qInfo() << "Succeeded in saving snapshot!";
    emit StopQemuIsFinished();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    }
}
