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
    void OnGrpcInit(bool result);
    void OsStartIsOk();
    void PublishChargingState(bool isCharging);
    void StopQemuIsFinished();

private:
    SignalStation() = default;
};
