/*
 * Checks GPS values on the calling thread, then hands the engine calls to one ordered queue as
 * tasks. The single-value slots and PublishPosition all go through PublishFields, which reads the
 * engine's fix, changes the accepted fields and writes it back in one task. SetGps shares the gate
 * and the queue but replaces the whole fix without reading it. Failures inside a task are only
 * logged, so callers learn nothing of them.
 */
#include "engine/GpsModule.h"

#include <QDebug>
#include <QPair>

#include "app/StopOrder.h"
#include "engine/EmulatorClient.h"
#include "engine/VirtualDeviceCapabilities.h"

namespace {
const char kSetFailed[] = "Set GPS data Failed, please check your grpc connection ...";
}  // namespace

GpsModule::GpsModule(EmulatorClient* client, VirtualDeviceCapabilities* capabilities,
                     QObject* parent)
    : QObject(parent), client(client), capabilities(capabilities)
{
    StopOrder::Add(this, QStringLiteral("gps module"));
}

GpsModule::~GpsModule()
{
    StopOrder::Forget(this);
    // Runs what is still queued while the client is alive; the tasks hold copies of the client
    // pointer and the values, not this module.
    Stop();
}

void GpsModule::Stop()
{
    queue.Stop();
}

void GpsModule::PublishLatitude(double value)
{
    PublishFields({{&kLatitudeField, value}});
}

void GpsModule::PublishLongitude(double value)
{
    PublishFields({{&kLongitudeField, value}});
}

void GpsModule::PublishAltitude(double value)
{
    PublishFields({{&kAltitudeField, value}});
}

void GpsModule::PublishBearing(double value)
{
    PublishFields({{&kBearingField, value}});
}

void GpsModule::PublishAccuracy(double value)
{
    PublishFields({{&kAccuracyField, value}});
}

void GpsModule::PublishPosition(const GpsPosition& position)
{
    QVector<QPair<const Field*, double>> values;
    const std::pair<const Field*, const std::optional<double>*> fields[] = {
        {&kLatitudeField, &position.latitude},
        {&kLongitudeField, &position.longitude},
        {&kAltitudeField, &position.altitude},
        {&kBearingField, &position.bearing}};
    for (const auto& field : fields) {
        // A value that is not set is left out, so a position with none ends in PublishFields
        // without a task.
        if (*field.second) {
            values.append({field.first, **field.second});
        }
    }
    PublishFields(values);
}

void GpsModule::SetGps(GpsStateClient gpsState)
{
    if (!capabilities || !capabilities->IsGpsCapable()) {
        qInfo("please wait for connect");
        return;
    }
    queue.Post([engine = client, gpsState] {
        if (engine->SetGps(gpsState) != 0) {
            qWarning(kSetFailed);
        }
    });
}

void GpsModule::PublishFields(const QVector<QPair<const Field*, double>>& values)
{
    if (!capabilities || !capabilities->IsGpsCapable()) {
        qInfo("please wait for connect");
        return;
    }
    QVector<QPair<double GpsStateClient::*, double>> accepted;
    for (const auto& value : values) {
        // Each value is judged alone: latitude 95 with longitude 20 still sends the longitude.
        const Field& field = *value.first;
        // Written so that NaN fails too.
        if (value.second >= field.min && value.second <= field.max) {
            accepted.append({field.member, value.second});
        } else {
            // Enough digits that a value just outside a limit does not read as the limit.
            qWarning().noquote() << field.refusal << QString::number(value.second, 'g', 15);
        }
    }
    if (accepted.isEmpty()) {
        return;
    }
    // The read belongs inside the task: a longitude posted right after a latitude then reads a fix
    // that already has the new latitude.
    queue.Post([engine = client, accepted] {
        GpsStateClient gps;
        if (engine->GetGps(gps) != 0) {
            qWarning("grpc connection failed !");
            // Without the engine's fix there is nothing to merge into, and writing now would
            // overwrite the other fields with those of a fresh record.
            return;
        }
        for (const auto& value : accepted) {
            gps.*value.first = value.second;
        }
        if (engine->SetGps(gps) != 0) {
            qWarning(kSetFailed);
        }
    });
}
