// Carries the virtual-scene camera between the guest-screen widget and the
// engine: learns from the engine's camera-activity stream whether a guest app
// has the camera open, and forwards scene keys, the mouse-look mode and
// relative mouse moves. Process-wide; lives on the GUI thread. The stream
// runs on a thread of its own; the key and mouse calls run in order on the
// module's own queue.
#pragma once

#include <QMutex>
#include <QObject>

#include <atomic>

#include "engine/SerialTaskQueue.h"

class EmulatorClient;
class QThread;

class CameraModule : public QObject {
    Q_OBJECT

public:
    static constexpr char kVirtualScene[] = "virtualscene";
    // VirtualSceneKey.Key: W, A, S, D, Q, E, and Count for any other key.
    enum SceneKey : int { W = 0, A = 1, S = 2, D = 3, Q = 4, E = 5, Count = 6 };
    // How long Stop keeps asking a stream that will not end.
    static constexpr int kStreamStopLimitMs = 5000;
    static constexpr int kStreamStopPollMs = 50;

    // Created on the first call, on the GUI thread.
    static CameraModule* GetInstance();

    // GetInstance hands the process-wide engine client; client outlives the
    // module.
    explicit CameraModule(EmulatorClient* client, QObject* parent = nullptr);
    ~CameraModule() override;

    static SceneKey ToVirtualSceneKey(int qtKey);

    // "hw.camera.back" is "virtualscene"; once true, true for good.
    bool IsVirtualScene();
    bool IsActive() const { return active; }

    // Opens the camera-activity stream on the module's stream thread; nothing
    // while a stream is open or after Stop.
    void StreamCameraActiveEvent() const;
    // Keys outside W, A, S, D, Q, E send nothing.
    void HandleVirtualSceneKeyPress(int qtKey) const;
    void HandleVirtualSceneKeyRelease(int qtKey) const;
    void EnableWASDInputHandler() const;
    void DisableWASDInputHandler() const;
    void MouseMove(int x, int y) const;

    // Sends what is already queued, refuses new requests, ends the stream and
    // joins both threads. Called at exit before the application object goes;
    // safe to call again. GUI thread.
    void Stop();

private slots:
    void SetCameraState(bool isActive);

private:
    EmulatorClient* const client;
    bool virtualScene = false;
    bool active = false;
    mutable SerialTaskQueue queue;

    mutable QMutex streamMutex;  // guards streamThread and stopping
    mutable QThread* streamThread = nullptr;
    bool stopping = false;
};
