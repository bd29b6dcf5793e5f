// Process-wide relay of the few events that cross subsystems. Producers connect
// their signal to the station's signal of the same name; consumers connect the
// station's signals to their slots. Lives on the GUI thread (created there
// first), so relayed signals reach GUI-thread consumers there.
#pragma once

#include <QObject>

class SignalStation : public QObject {
    Q_OBJECT

public:
    static SignalStation* GetInstance();

signals:
    // Each producer emits on a worker thread and its automatic connection to the
    // station queues: every signal here is emitted on the GUI thread, and a
    // GUI-thread consumer's automatic connection is a direct call.

    // The engine answers; relayed from the engine's status thread.
    void OnGrpcInit(bool result);
    // The guest's screen is awake; relayed from the guest watcher's os-status worker.
    void OsStartIsOk();
    // After a quick boot; relayed from the guest watcher's one-shot thread.
    void PublishChargingState(bool isCharging);
    // The engine has gone after its snapshot; relayed from the exit waiter's worker.
    void StopQemuIsFinished();
    // The engine process has ended, however it ended; relayed from the engine
    // process object, on the GUI thread already.
    void EngineEnded();

private:
    SignalStation() = default;
};
