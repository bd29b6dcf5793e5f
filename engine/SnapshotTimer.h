// The wait after the engine has accepted the shutdown: polls the engine every
// kPollIntervalMs, and tells its owner what each poll heard, until the engine
// has ended by itself (it has saved its snapshot); then announces the end and
// quits the application, once. Nothing is sent while its owner says no call
// may go, and nothing more once its service has closed: whatever takes the
// port then is not the engine.
// Process-wide; lives on the GUI thread, the polling runs on a worker thread.
#pragma once

#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

#include "engine/EngineEnd.h"

class EmulatorClient;
class LambdaRepeatWorker;

class SnapshotTimer : public QObject {
    Q_OBJECT

public:
    static constexpr int kPollIntervalMs = 100;

    // The engine as its owner sees it; each function is called on the worker
    // thread, and the owner keeps them valid until the wait has been stopped.
    struct Watch {
        // It has ended by itself since it accepted the shutdown.
        std::function<bool()> ended;
        // Whether a poll may go to its port now. Without it, it may.
        std::function<EngineEnd::Service()> service;
        // It said that it saves; when it did not (its service was found
        // closed), its end claims no save.
        bool saveSeen = true;
        // What a poll that did not end the wait heard, and for how long the
        // engine has not answered (NoAnswer) or since its service closed
        // (ServiceClosed); 0 with an answer.
        std::function<void(EngineEnd::Heard, qint64)> heard;
    };

    static SnapshotTimer* GetInstance();

    // Starts the wait on the engine behind client, unless one runs already.
    // GUI thread.
    void WaitForSnapshotSaved(EmulatorClient* client, Watch watch);
    bool IsWaiting() const;

signals:
    // A wait begins: the window shows its loading dialog. GUI thread.
    void StartLoading();
    // The engine has gone; emitted once per wait on the worker thread,
    // relayed by SignalStation.
    void StopQemuIsFinished();

public slots:
    // Stops and joins the worker. GUI thread.
    void StopRepeatWork();

private:
    SnapshotTimer();
    ~SnapshotTimer() override;

    void StartSaveSnapShotThread();
    // One poll; runs on the worker thread.
    void CheckEngineGone();
    EngineEnd::Service LookAtPort() const;
    void Tell(EngineEnd::Heard heard, qint64 ms) const;

    // Set before the worker starts, read by it.
    EmulatorClient* client = nullptr;
    Watch watch;
    std::atomic_bool announced{false};
    // The worker's own: since the last answer, and since the service closed
    // (invalid while it serves).
    QElapsedTimer sinceAnswer;
    QElapsedTimer sinceClosed;
    std::unique_ptr<LambdaRepeatWorker> worker;
};
