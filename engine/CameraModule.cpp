/*
 * Passes camera input to the engine through a task queue and keeps a separate thread for the
 * long-running activity stream. Events from that stream come back as a client signal and end in
 * the active flag. Stop drains the queue first, then cancels the stream until its thread ends;
 * after that no stream can be opened again.
 */
#include "engine/CameraModule.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include "app/ConfigManager.h"
#include "app/FoundationConfig.h"
#include "app/StopOrder.h"
#include "engine/EmulatorClient.h"

CameraModule* CameraModule::GetInstance()
{
    static CameraModule instance(EmulatorClient::GetInstance());
    return &instance;
}

CameraModule::CameraModule(EmulatorClient* client, QObject* parent)
    : QObject(parent), client(client)
{
    StopOrder::Add(this, QStringLiteral("camera module"));
    // The client emits this from the stream thread, so the automatic connection queues the slot to
    // this object's thread. That is why active can be a plain bool.
    connect(client, &EmulatorClient::CameraActiveEvent, this, &CameraModule::SetCameraState);
}

CameraModule::~CameraModule()
{
    StopOrder::Forget(this);
    Stop();
}

CameraModule::SceneKey CameraModule::ToVirtualSceneKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_W:
        return W;
    case Qt::Key_A:
        return A;
    case Qt::Key_S:
        return S;
    case Qt::Key_D:
        return D;
    case Qt::Key_Q:
        return Q;
    case Qt::Key_E:
        return E;
    default:
        return Count;
    }
}

bool CameraModule::IsVirtualScene()
{
    // Only a true result is kept. While the configuration is missing or names another camera, each
    // call looks again.
    if (!virtualScene) {
        const FoundationConfig* config = ConfigManager::GetInstance()->GetFoundationConfig();
        virtualScene = config && config->GetCameraBack() == QLatin1String(kVirtualScene);
    }
    return virtualScene;
}

void CameraModule::StreamCameraActiveEvent() const
{
    QMutexLocker lock(&streamMutex);
    // A finished thread does not count as open, so a stream that has ended can be started anew.
    if (stopping || (streamThread && !streamThread->isFinished())) {
        return;
    }
    // The pointer is null or a finished thread here, so the delete is allowed.
    delete streamThread;
    // A thread of its own: the stream blocks its reader for its whole life.
    streamThread = QThread::create([engine = client] { engine->StreamCameraActiveEvent(); });
    streamThread->setObjectName(QStringLiteral("CameraActiveStream"));
    streamThread->start();
}

void CameraModule::HandleVirtualSceneKeyPress(int qtKey) const
{
    const SceneKey key = ToVirtualSceneKey(qtKey);
    if (key == Count) {
        return;
    }
    queue.Post([engine = client, key] { engine->KeyDown(key); });
}

void CameraModule::HandleVirtualSceneKeyRelease(int qtKey) const
{
    const SceneKey key = ToVirtualSceneKey(qtKey);
    if (key == Count) {
        return;
    }
    queue.Post([engine = client, key] { engine->KeyUp(key); });
}

void CameraModule::EnableWASDInputHandler() const
{
    queue.Post([engine = client] { engine->EnableWASDInputHandler(); });
}

void CameraModule::DisableWASDInputHandler() const
{
    queue.Post([engine = client] { engine->DisableWASDInputHandler(); });
}

void CameraModule::MouseMove(int x, int y) const
{
    queue.Post([engine = client, x, y] { engine->MouseMove(x, y); });
}

void CameraModule::Stop()
{
    queue.Stop();
    QThread* thread = nullptr;
    {
        // Setting stopping and taking the pointer under one lock leaves no gap for a new stream to
        // start. The wait below runs without the lock, and a second Stop finds null and returns.
        QMutexLocker lock(&streamMutex);
        stopping = true;
        thread = streamThread;
        streamThread = nullptr;
    }
    if (!thread) {
        return;
    }
    // A cancel that comes before the stream has begun is lost: ask until it ends.
    QElapsedTimer clock;
    clock.start();
    do {
        client->CancelCameraActiveStream();
        // Each round waits up to 50 ms before cancelling again, so 5000 ms allow about 100 rounds.
        if (thread->wait(kStreamStopPollMs)) {
            delete thread;
            return;
        }
    } while (clock.elapsed() < kStreamStopLimitMs);
    // Deleting a running thread aborts the process: leave it to the exit.
    qWarning("camera stream did not end within %d ms", kStreamStopLimitMs);
}

void CameraModule::SetCameraState(bool isActive)
{
    active = isActive;
}
