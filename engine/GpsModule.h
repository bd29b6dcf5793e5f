// Sets the guest's location fix from the GPS panel: one value at a time,
// merged into the fix the engine holds, or a whole fix. Checked on the calling
// (GUI) thread; each read-change-write runs whole on the module's own ordered
// queue, so two quick single-value changes both land. Owned by the UI
// controller.
#pragma once

#include <QObject>
#include <QPair>
#include <QVector>

#include <optional>
#include <utility>

#include "engine/EmulatorClientRecords.h"
#include "engine/SerialTaskQueue.h"

class EmulatorClient;
class VirtualDeviceCapabilities;

// A position as the GPS panel's editors hold it; a field without a value
// keeps what the engine's fix holds.
struct GpsPosition {
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> altitude;
    std::optional<double> bearing;
};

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
    ~GpsModule() override;

    // Sends what is already queued, refuses new requests, joins the queue's
    // thread. Called at exit before the application object goes.
    void Stop();

    // Merges every value of the position into the engine's fix in one
    // read-change-write, so that the guest never sees part of it; a value
    // outside its range is left out with the single-value slot's warning.
    void PublishPosition(const GpsPosition& position);

public slots:
    void PublishLatitude(double value);
    void PublishLongitude(double value);
    void PublishAltitude(double value);
    void PublishBearing(double value);
    void PublishAccuracy(double value);
    // Sent as given, without range checks.
    void SetGps(GpsStateClient gpsState);

private:
    // A field of the fix: its inclusive range and the warning for a value outside.
    struct Field {
        double min;
        double max;
        const char* refusal;
        double GpsStateClient::*member;
    };
    static constexpr Field kLatitudeField{kMinLatitude, kMaxLatitude, "invalid Latitude value",
                                          &GpsStateClient::latitude};
    static constexpr Field kLongitudeField{kMinLongitude, kMaxLongitude, "invalid Longitude value",
                                           &GpsStateClient::longitude};
    static constexpr Field kAltitudeField{kMinAltitude, kMaxAltitude, "invalid Altitude value",
                                          &GpsStateClient::altitude};
    static constexpr Field kBearingField{kMinBearing, kMaxBearing, "invalid Bearing value",
                                         &GpsStateClient::bearing};
    static constexpr Field kAccuracyField{kMinAccuracy, kMaxAccuracy, "invalid Accuracy value",
                                          &GpsStateClient::accuracy};

    // Checks the gate, then each value's range, then merges those in range
    // into the engine's fix.
    void PublishFields(const QVector<QPair<const Field*, double>>& values);

    EmulatorClient* const client;
    VirtualDeviceCapabilities* const capabilities;
    SerialTaskQueue queue;
};
