// The signals with which a terminal (Ctrl+C, a closed terminal) or a service
// manager asks a program to end: SIGTERM, SIGINT and SIGHUP on this host.
// While a watcher lives they no longer end the process at once: each one
// calls the given function on the watcher's thread, from its event loop, so
// the front end can run its own stop. Once it has gone they are absorbed until
// the process exits, so that the run ends with its own exit code. A signal
// that was ignored when the watcher started (nohup) stays ignored. One watcher
// per process.
#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace Platform {

class StopSignalWatcher : public QObject {
    Q_OBJECT

public:
    explicit StopSignalWatcher(std::function<void()> onStop, QObject* parent = nullptr);
    // From here on the watched signals do nothing; a program started later
    // gets them at their default.
    ~StopSignalWatcher() override;

    bool IsWatching() const { return notifier != nullptr; }

private:
    void OnSignalled();

    std::function<void()> onStop;
    QSocketNotifier* notifier = nullptr;  // child of this
};

}  // namespace Platform
