// Sets the guest's mobile network type and signal strength from the network
// panel. Checked on the calling (GUI) thread; the engine call runs on the
// module's own ordered queue and its outcome is logged. Owned by the UI
// controller.
#pragma once

#include <QObject>

#include "engine/EmulatorClientRecords.h"
#include "engine/SerialTaskQueue.h"

class EmulatorClient;
class VirtualDeviceCapabilities;

class NetworkModule : public QObject {
    Q_OBJECT

public:
    // Engine calls go through client, which outlives the module; the UI controller hands the
    // process-wide one.
    NetworkModule(EmulatorClient* client, VirtualDeviceCapabilities* capabilities,
                  QObject* parent = nullptr);
    ~NetworkModule() override;

    // Passed on unchanged; silently dropped while the network capability is off.
    void PublishNetworkState(NetworkStateClient state);

    // Sends what is already queued, refuses new requests, joins the queue's
    // thread. Called at exit before the application object goes.
    void Stop();

private:
    EmulatorClient* const client;
    VirtualDeviceCapabilities* const capabilities;
    SerialTaskQueue queue;
};
