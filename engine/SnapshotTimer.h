// The wait after the engine has accepted the shutdown: polls the engine every
// kPollIntervalMs until it no longer answers and has ended by itself (it has
// saved its snapshot), then announces the end and quits the application,
// once. Process-wide; lives on the GUI thread, the polling runs on a worker
// thread.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class EmulatorClient;
class LambdaRepeatWorker;

class SnapshotTimer : public QObject {
    Q_OBJECT

public:
    static constexpr int kPollIntervalMs = 100;

    static SnapshotTimer* GetInstance();

    // Starts the wait on the engine behind client, unless one runs already.
    // endedAfterShutdown tells, on the worker thread, that the engine has
    // ended by itself since it accepted the shutdown; answered, when given,
    // hears on the worker thread after each poll that did not end the wait
    // whether the engine answered it. The engine's owner hands them and keeps
    // them until the wait has been stopped. GUI thread.
    void WaitForSnapshotSaved(EmulatorClient* client, std::function<bool()> endedAfterShutdown,
                              std::function<void(bool)> answered = nullptr);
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

    // Set before the worker starts, read by it.
    EmulatorClient* client = nullptr;
    std::function<bool()> endedAfterShutdown;
    std::function<void(bool)> answered;
    std::atomic_bool announced{false};
    std::unique_ptr<LambdaRepeatWorker> worker;
};
