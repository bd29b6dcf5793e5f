/*
 * Ties the engine process and its heartbeat to the life of the application. Start creates
 * inThread, which launches the engine and watches its status; the OnGrpcInit signal then creates
 * the heartbeat, whose callbacks read inThread. Teardown therefore joins the watchers before it
 * destroys inThread.
 */
#include "engine/QemuManager.h"

#include "app/SignalStation.h"
#include "app/StopOrder.h"
#include "engine/EmulatorClient.h"
#include "engine/HeartBeatThread.h"
#include "engine/InThread.h"
#include "engine/SnapshotTimer.h"

QemuManager* QemuManager::GetInstance()
{
    static QemuManager instance(EmulatorClient::GetInstance());
    return &instance;
}

QemuManager::QemuManager(EmulatorClient* client) : client(client)
{
    connect(SignalStation::GetInstance(), &SignalStation::OnGrpcInit, this,
            &QemuManager::OnGrpcInit);
    // The snapshot wait reads the engine's state: it ends after the watchers
    // and before the engine process goes.
    if (StopOrder* order = StopOrder::GetInstance()) {
        // Registration runs opposite to the teardown: the engine process is registered first and
        // ends last, the watchers are registered last and end first.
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
    // inThread stays set after Stop, so a later Start does nothing.
    if (inThread) {
        return;
    }
    inThread = std::make_unique<InThread>(client, SnapshotTimer::GetInstance(), std::move(ovmName),
                                          grpcPort, std::move(debug));
    inThread->StartQemu();
    inThread->CheckVmStatus();
}

void QemuManager::Stop()
{
    StopHeartBeat();
    if (inThread) {
        inThread->StopQemu();
    }
}

bool QemuManager::IsRunning() const
{
    return inThread && inThread->IsRunning();
}

void QemuManager::StopWatchers()
{
    if (inThread) {
        inThread->StopStatusThread();
    }
    StopHeartBeat();
    heartBeat.reset();
}

void QemuManager::StopEngineProcess()
{
    // The heartbeat's callbacks use inThread, so StopWatchers has to come first.
    inThread.reset();
}

qint64 QemuManager::EnginePid() const
{
    return inThread ? inThread->Pid() : 0;
}

void QemuManager::StopHeartBeat()
{
    // Only the thread ends here; heartBeat stays set, which keeps OnGrpcInit from starting a
    // second one after Stop.
    if (heartBeat && heartBeat->isRunning()) {
        heartBeat->quit();
        heartBeat->wait();
    }
}

void QemuManager::OnGrpcInit(bool isConnected)
{
    // One announcement per run, so one heartbeat.
    if (!isConnected || heartBeat) {
        return;
    }
    // Without inThread the second callback answers true, while the first, through IsRunning,
    // answers false.
    heartBeat = std::make_unique<HeartBeatThread>(HeartBeatCheck::Engine{
        client, [this] { return IsRunning(); },
        [this] { return !inThread || inThread->EngineService() == EngineEnd::Service::Serves; }});
    heartBeat->start();
}
