/*
 * Runs one poll after another on a repeat worker. A poll first asks the owner whether the engine
 * has ended, then whether its port may be used, and only then sends a state request; what it heard
 * goes back through watch.heard. Two clocks, one since the last answer and one since the service
 * closed, supply the times reported. The end is announced by a signal that also stops the worker,
 * through a queued call on the GUI thread.
 */
#include "engine/SnapshotTimer.h"

#include <QDebug>

#include "app/LambdaRepeatWorker.h"
#include "app/RunEnd.h"
#include "app/SignalStation.h"
#include "app/StopOrder.h"
#include "engine/EmulatorClient.h"

using Heard = EngineEnd::Heard;

SnapshotTimer* SnapshotTimer::GetInstance()
{
    static SnapshotTimer instance;
    return &instance;
}

SnapshotTimer::SnapshotTimer()
{
    // Emitted on the worker thread but received by this GUI-thread object, so the call is queued.
    // Called directly, StopRepeatWork would make the worker wait for itself.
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

void SnapshotTimer::WaitForSnapshotSaved(EmulatorClient* client, Watch watch)
{
    // A running worker reads client and watch without a lock, so they must not be replaced under
    // it.
    if (IsWaiting()) {
        return;
    }
    this->client = client;
    this->watch = std::move(watch);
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
    // The flag and both clocks are reset before the worker starts, as they are used on its thread
    // from then on.
    announced = false;
    sinceAnswer.start();
    sinceClosed.invalidate();
    worker = std::make_unique<LambdaRepeatWorker>([this] { CheckEngineGone(); }, kPollIntervalMs);
    worker->start();
}

EngineEnd::Service SnapshotTimer::LookAtPort() const
{
    return watch.service ? watch.service() : EngineEnd::Service::Serves;
}

void SnapshotTimer::Tell(Heard heard, qint64 ms) const
{
    if (watch.heard) {
        watch.heard(heard, ms);
    }
}

void SnapshotTimer::CheckEngineGone()
{
    // It has saved only once it has ended by itself: an engine that was ended
    // without its snapshot gets no announcement.
    if (watch.ended && watch.ended()) {
        // Until the queued stop of the worker comes, later polls see it too.
        if (announced.exchange(true)) {
            return;
        }
        if (watch.saveSeen) {
            qInfo() << "Succeeded in saving snapshot!";
        } else {
            qInfo() << "the engine has ended after closing its control service; no save of its "
                       "snapshot was seen";
        }
        emit StopQemuIsFinished();
        RunEnd::Quit();
        return;
    }
    using Service = EngineEnd::Service;
    // Once set, this clock stays valid for the rest of the wait, so no later poll sends anything.
    // If one poll finds the service closed it reports 0, and the next reports roughly 100 ms.
    if (sinceClosed.isValid()) {
        Tell(Heard::ServiceClosed, sinceClosed.elapsed());
        return;
    }
    // Told when it closed; an end or a look that decided nothing is no news.
    const auto closedOrUndecided = [this](Service service) {
        if (service == Service::Closed) {
            sinceClosed.start();
            Tell(Heard::ServiceClosed, 0);
        }
        return service != Service::Serves;
    };
    if (closedOrUndecided(LookAtPort())) {
        return;
    }
    int state = 0;
    bool answered = false;
    // Only whether an answer came matters here; the state itself is not looked at.
    client->GetVmState(state, EngineEnd::kSaveAnswerMs, &answered);
    if (answered) {
        sinceAnswer.start();
        Tell(Heard::Answer, 0);
        return;
    }
    // The connection may have been refused because its service closed meanwhile.
    if (closedOrUndecided(LookAtPort())) {
        return;
    }
    // Counted from the last answer, or from the start of the wait if none has come.
    Tell(Heard::NoAnswer, sinceAnswer.elapsed());
}
