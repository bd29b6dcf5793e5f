/*
 * Turns each sensor reading into a task on the module's queue, which makes the engine call away
 * from the caller's thread. The public methods only choose the sensor type; single values are
 * widened to three, so that all requests take one path. The module registers its stop on creation
 * and withdraws it on destruction.
 */
#include "engine/VirtualSensorModule.h"

#include <vector>

#include "app/StopOrder.h"
#include "engine/EmulatorClient.h"

VirtualSensorModule::VirtualSensorModule(EmulatorClient* client,
                                         VirtualDeviceCapabilities* capabilities, QObject* parent)
    : QObject(parent), client(client), capabilities(capabilities)
{
    StopOrder::Add(this, QStringLiteral("virtual sensor module"));
    Q_UNUSED(capabilities);
}

VirtualSensorModule::~VirtualSensorModule()
{
    // Withdrawn before the teardown, so that the stop at exit no longer finds this module.
    StopOrder::Forget(this);
    // May be the second stop, after the one at exit, so stopping has to bear repeating.
    Stop();
}

void VirtualSensorModule::Stop()
{
    queue.Stop();
}

void VirtualSensorModule::PublishHeartRate(float value)
{
    PublishCommonSensor(value, HEART_RATE);
}

void VirtualSensorModule::PublishStepCounter(float value)
{
    PublishCommonSensor(value, STEP_COUNTER);
}

void VirtualSensorModule::PublishHumidity(float value)
{
    PublishCommonSensor(value, HUMIDITY);
}

void VirtualSensorModule::PublishProximity(float value)
{
    PublishCommonSensor(value, PROXIMITY);
}

void VirtualSensorModule::PublishLight(float value)
{
    PublishCommonSensor(value, LIGHT);
}

void VirtualSensorModule::PublishTemperature(float value)
{
    PublishCommonSensor(value, TEMPERATURE);
}

void VirtualSensorModule::PublishPressure(float value)
{
    PublishCommonSensor(value, PRESSURE);
}

void VirtualSensorModule::PublishMagneticField(float x, float y, float z)
{
    PublishCommonSensor(x, y, z, MAGNETIC_FIELD);
}

void VirtualSensorModule::PublishAcceleration(float x, float y, float z)
{
    PublishCommonSensor(x, y, z, ACCELERATION);
}

void VirtualSensorModule::PublishGyroscope(float x, float y, float z)
{
    PublishCommonSensor(x, y, z, GYROSCOPE);
}

void VirtualSensorModule::PublishCommonSensor(float value, SensorType type) const
{
    // The unused axes go out as zeros: a light value of 300 is sent as 300, 0, 0 with target 6.
    PublishCommonSensor(value, 0, 0, type);
}

void VirtualSensorModule::PublishCommonSensor(float x, float y, float z, SensorType type) const
{
    SensorValueClient sensor;
    sensor.target = type;
    std::vector<float> values{x, y, z};
    // The task holds copies of the reading and of the client pointer, not of this, so it needs
    // only the client to be alive when it runs.
    queue.Post([engine = client, sensor, values = std::move(values)] {
        engine->SetSensor(sensor, values);
    });
}
