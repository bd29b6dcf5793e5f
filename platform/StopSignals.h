// The signals with which a terminal (Ctrl+C, a closed terminal) or a service
// manager asks a program to end: SIGTERM, SIGINT and SIGHUP on this host.
// While a watcher lives they no longer end the process at once: each one
// calls the given function on the watcher's thread, from its event loop, so
// the front end can run its own stop. A signal that was ignored when the
// watcher started (nohup) stays ignored. One watcher per process.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace Platform {

class StopSignalWatcher : public QObject {
    Q_OBJECT

public:
    explicit StopSignalWatcher(std::function<void()> onStop, QObject* parent = nullptr);
    // The signals do again what they did before.
    ~StopSignalWatcher() override;

    bool IsWatching() const { return notifier != nullptr; }

private:
    void OnSignalled();

    std::function<void()> onStop;
    QSocketNotifier* notifier = nullptr;  // child of this
};

}  // namespace Platform
