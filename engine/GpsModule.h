// Sets the guest's location fix from the GPS panel: one value at a time,
// merged into the fix the engine holds, or a whole fix. Checked on the calling
// (GUI) thread; each read-change-write runs whole on the module's own ordered
// queue, so two quick single-value changes both land. Owned by the UI
// controller.
#pragma once

#include <QObject>

#include "engine/EmulatorClientRecords.h"
#include "engine/SerialTaskQueue.h"

class EmulatorClient;
class VirtualDeviceCapabilities;

class GpsModule : public QObject {
    Q_OBJECT

public:
    // Inclusive ranges of the single-value slots; NaN is outside every one.
    static constexpr double kMinLatitude = -90;
    static constexpr double kMaxLatitude = 90;
    static constexpr double kMinLongitude = -180;
    static constexpr double kMaxLongitude = 180;
    static constexpr double kMinAltitude = -10000;
    static constexpr double kMaxAltitude = 10000;
    static constexpr double kMinBearing = 0;
    static constexpr double kMaxBearing = 359.99;
    static constexpr double kMinAccuracy = 0;
    static constexpr double kMaxAccuracy = 200;

    // Engine calls go through client, which outlives the module; the UI controller hands the
    // process-wide one.
    GpsModule(EmulatorClient* client, VirtualDeviceCapabilities* capabilities,
              QObject* parent = nullptr);
    // Stop.
    ~GpsModule() override;

    // Sends what is already queued, refuses new requests, joins the queue's
    // thread. Called at exit before the application object goes.
    void Stop();

public slots:
    void PublishLatitude(double value);
    void PublishLongitude(double value);
    void PublishAltitude(double value);
    void PublishBearing(double value);
    void PublishAccuracy(double value);
    // Sent as given, without range checks.
    void SetGps(GpsStateClient gpsState);

private:
    // Checks the gate and the range, then merges value into the engine's fix.
    void PublishField(double value, double min, double max, const char* refusal,
                      double GpsStateClient::*field);

    EmulatorClient* const client;
    VirtualDeviceCapabilities* const capabilities;
    SerialTaskQueue queue;
};
