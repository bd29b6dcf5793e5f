// Sets the guest's battery charge and charging state from the battery panel.
// Requests are checked on the calling (GUI) thread; the engine calls run on
// the module's own ordered queue, so charging pulses reach the guest in the
// order they were made. Owned by the UI controller.
#pragma once

#include <QObject>

#include "engine/SerialTaskQueue.h"

class EmulatorClient;
class VirtualDeviceCapabilities;

// The charging state the battery panel passes.
enum class Status : int {
    Discharging = 1,
    Charging = 2,
};

class BatteryModule : public QObject {
    Q_OBJECT

public:
    static constexpr int kMinLevel = 0;
    static constexpr int kMaxLevel = 100;

    // Engine calls go through client, which outlives the module; the UI controller hands the
    // process-wide one.
    BatteryModule(EmulatorClient* client, VirtualDeviceCapabilities* capabilities,
                  QObject* parent = nullptr);
    ~BatteryModule() override;

    // level 0..100; status Charging or Discharging, anything else is dropped.
    void PublishBatteryState(Status status, int level) const;

    // Sends what is already queued, refuses new requests, joins the queue's
    // thread. Called at exit before the application object goes.
    void Stop();

private:
    EmulatorClient* const client;
    VirtualDeviceCapabilities* const capabilities;
    mutable SerialTaskQueue queue;
};
