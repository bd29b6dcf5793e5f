// A watchdog for an engine that could be restarted: the heartbeat's first
// contact and state checks in a loop of its own, announcing once that the
// engine has gone instead of quitting the application. Nothing starts one
// yet and its signal has no receiver. Runs on its own thread; the owner
// starts it and, when it still runs, the destructor stops and joins it.
#pragma once

#include <QThread>

#include "engine/HeartBeatCheck.h"

class RestartThread : public QThread {
    Q_OBJECT

public:
    static constexpr int kPassSleepMs = 200;

    explicit RestartThread(HeartBeatCheck::Engine engine, QObject* parent = nullptr);
    // Asks a running watch to end after its current pass and joins it.
    ~RestartThread() override;

signals:
    // The engine is gone: its state could not be sent, and it still could not
    // after the rechecks. Emitted once, on the watchdog's thread, as it ends.
    void EmulatorRestart();

protected:
    void run() override;

private:
    const HeartBeatCheck::Engine engine;
    bool connected = false;  // watchdog thread only
};
