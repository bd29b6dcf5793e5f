// Watches the running engine: once the control service has answered, sends the
// front end's state every kIntervalMs and quits the application when the calls
// fail and the engine process has ended; before that first answer, a failed
// contact of an engine whose process has ended is checked the same way. Its
// own thread runs every step; the owner starts, quits and joins it on the GUI
// thread.
#pragma once

#include <QThread>

#include "engine/HeartBeatCheck.h"

class HeartBeatThread : public QThread {
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 2000;
    static constexpr int kRechecks = HeartBeatCheck::kRechecks;
    static constexpr int kRecheckSleepMs = HeartBeatCheck::kRecheckSleepMs;

    explicit HeartBeatThread(HeartBeatCheck::Engine engine, QObject* parent = nullptr);
    // Quits and joins a thread that still runs.
    ~HeartBeatThread() override;

protected:
    void run() override;

private slots:
    // One heartbeat step; runs on the heartbeat thread.
    void CheckConnect();

private:
    const HeartBeatCheck::Engine engine;
    bool connected = false;  // heartbeat thread only
};
