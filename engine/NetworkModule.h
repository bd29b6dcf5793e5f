// Sets the guest's mobile network type and signal strength from the network
// panel. Checked on the calling (GUI) thread; the engine call runs on the
// module's own ordered queue and its outcome is logged. Owned by the UI
// controller.
#pragma once

#include <QObject>

#include "engine/EmulatorClientRecords.h"
#include "engine/SerialTaskQueue.h"

class VirtualDeviceCapabilities;

class NetworkModule : public QObject {
    Q_OBJECT

public:
    NetworkModule(VirtualDeviceCapabilities* capabilities, QObject* parent = nullptr);
    // Stop.
    ~NetworkModule() override;

    // Passed on unchanged; silently dropped while the network capability is off.
    void PublishNetworkState(NetworkStateClient state);

    // Sends what is already queued, refuses new requests, joins the queue's
    // thread. Called at exit before the application object goes.
    void Stop();

private:
    VirtualDeviceCapabilities* const capabilities;
    SerialTaskQueue queue;
};
