#include "engine/SnapshotTimer.h"

#include <QDebug>

#include "app/LambdaRepeatWorker.h"
#include "app/RunEnd.h"
#include "app/SignalStation.h"
#include "app/StopOrder.h"
#include "engine/EmulatorClient.h"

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

void SnapshotTimer::WaitForSnapshotSaved(EmulatorClient* client,
                                         std::function<bool()> endedAfterShutdown,
                                         std::function<void(bool)> answered)
{
    if (IsWaiting()) {
        return;
    }
    this->client = client;
    this->endedAfterShutdown = std::move(endedAfterShutdown);
    this->answered = std::move(answered);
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
    announced = false;
    worker = std::make_unique<LambdaRepeatWorker>([this] { CheckEngineGone(); }, kPollIntervalMs);
    worker->start();
}

void SnapshotTimer::CheckEngineGone()
{
    int state = 0;
    const bool answer = client->GetVmState(state) == 0;
    // A call that misses its deadline while the engine still writes its
    // snapshot is no end, nor is an engine that was ended without one: it
    // has saved only once it has ended by itself.
    if (answer || !endedAfterShutdown()) {
        if (answered) {
            answered(answer);
        }
        return;
    }
    // Until the queued stop of the worker comes, later polls fail as well.
    if (announced.exchange(true)) {
        return;
    }
    qInfo() << "Succeeded in saving snapshot!";
    emit StopQemuIsFinished();
    RunEnd::Quit();
}
