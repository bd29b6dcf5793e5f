// The disk watcher: once start-up has passed its checks, it tests every
// 60000 ms whether the drive of the device home still has 10737418240 bytes
// free, and warns once when it has not. The object lives on the GUI thread;
// the test runs on the watcher's own thread.
#pragma once

#include <QObject>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

class LambdaRepeatWorker;

class CheckRuntimeEnv : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kDiskLimitBytes = 10737418240;
    static constexpr int kDiskCheckIntervalMs = 60000;

    // Created on first use, with the device home's free-space test every
    // kDiskCheckIntervalMs; null once destroyed at exit.
    static CheckRuntimeEnv* GetInstance();

    // hasEnoughSpace: the test the watcher runs on its thread every intervalMs.
    CheckRuntimeEnv(std::function<bool()> hasEnoughSpace, int intervalMs);
    ~CheckRuntimeEnv() override;

    // Starts the watcher. GUI thread.
    void InitDiskCheckThread();
    // Quits and joins the watcher; called before the application object goes.
    void Stop();
    bool IsWatching() const;

signals:
    // Too little space, once per watch; emitted on the watcher's thread and
    // queued to OnDiskWarning on the GUI thread.
    void DiskWarnging();

public slots:
    // Stops the watcher and shows the warning box.
    void OnDiskWarning();

private:
    const std::function<bool()> hasEnoughSpace;
    const int intervalMs;
    std::unique_ptr<LambdaRepeatWorker> worker;
    std::atomic_bool warned{false};  // set by the watcher's thread when it warns
};

// The watcher's test made once.
bool HasEnoughDiskSpace();
