// Sets the guest's simulated sensors from the virtual-sensor panel. Neither a
// capability nor a range is checked; the values are sent on the module's own
// ordered queue, so the last value of a dragged slider is the one that stays.
// Called on the GUI thread; owned by the UI controller.
#pragma once

#include <QObject>

#include "engine/SerialTaskQueue.h"

class EmulatorClient;
class VirtualDeviceCapabilities;

class VirtualSensorModule : public QObject {
    Q_OBJECT

public:
    // SensorValue.SensorType of the engine control protocol.
    enum SensorType : int {
        ACCELERATION = 0,
        GYROSCOPE = 1,
        MAGNETIC_FIELD = 2,
        TEMPERATURE = 4,
        PROXIMITY = 5,
        LIGHT = 6,
        PRESSURE = 7,
        HUMIDITY = 8,
        HEART_RATE = 14,
        STEP_COUNTER = 15,
    };

    // Engine calls go through client, which outlives the module; the UI controller hands the
    // process-wide one.
    VirtualSensorModule(EmulatorClient* client, VirtualDeviceCapabilities* capabilities,
                        QObject* parent = nullptr);
    ~VirtualSensorModule() override;

    void PublishHeartRate(float value);
    void PublishStepCounter(float value);
    void PublishHumidity(float value);
    void PublishProximity(float value);
    void PublishLight(float value);
    void PublishTemperature(float value);
    void PublishPressure(float value);
    void PublishMagneticField(float x, float y, float z);
    void PublishAcceleration(float x, float y, float z);
    void PublishGyroscope(float x, float y, float z);

    // Sends what is already queued, refuses new requests, joins the queue's
    // thread. Called at exit before the application object goes.
    void Stop();

private:
    void PublishCommonSensor(float value, SensorType type) const;
    void PublishCommonSensor(float x, float y, float z, SensorType type) const;

    EmulatorClient* const client;
    // Kept for the panel's sake; no request consults it.
    VirtualDeviceCapabilities* const capabilities;
    mutable SerialTaskQueue queue;
};
