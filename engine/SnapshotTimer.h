// The wait after the engine has accepted the shutdown: polls the engine every
// kPollIntervalMs until it no longer answers and its process has ended (it has
// saved its snapshot), then announces the end and quits the application.
// Process-wide; lives on the GUI thread, the polling runs on a worker thread.
#pragma once

#include <QObject>

#include <memory>

class LambdaRepeatWorker;

class SnapshotTimer : public QObject {
    Q_OBJECT

public:
    static constexpr int kPollIntervalMs = 100;

    static SnapshotTimer* GetInstance();

    // Starts the wait, unless one runs already. GUI thread.
    void WaitForSnapshotSaved();
    bool IsWaiting() const;

signals:
    // A wait begins: the window shows its loading dialog. GUI thread.
    void StartLoading();
    // The engine has gone; emitted on the worker thread, relayed by SignalStation.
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

    std::unique_ptr<LambdaRepeatWorker> worker;
};
