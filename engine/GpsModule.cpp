#include "engine/GpsModule.h"

#include <QDebug>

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
    Stop();
}

void GpsModule::Stop()
{
    queue.Stop();
}

void GpsModule::PublishLatitude(double value)
{
    PublishField(value, kMinLatitude, kMaxLatitude, "invalid Latitude value",
                 &GpsStateClient::latitude);
}

void GpsModule::PublishLongitude(double value)
{
    PublishField(value, kMinLongitude, kMaxLongitude, "invalid Longitude value",
                 &GpsStateClient::longitude);
}

void GpsModule::PublishAltitude(double value)
{
    PublishField(value, kMinAltitude, kMaxAltitude, "invalid Altitude value",
                 &GpsStateClient::altitude);
}

void GpsModule::PublishBearing(double value)
{
    PublishField(value, kMinBearing, kMaxBearing, "invalid Bearing value",
                 &GpsStateClient::bearing);
}

void GpsModule::PublishAccuracy(double value)
{
    PublishField(value, kMinAccuracy, kMaxAccuracy, "invalid Accuracy value",
                 &GpsStateClient::accuracy);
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

void GpsModule::PublishField(double value, double min, double max, const char* refusal,
                             double GpsStateClient::*field)
{
    if (!capabilities || !capabilities->IsGpsCapable()) {
        qInfo("please wait for connect");
        return;
    }
    // Written so that NaN fails too.
    if (!(value >= min && value <= max)) {
        // Enough digits that a value just outside a limit does not read as the limit.
        qWarning().noquote() << refusal << QString::number(value, 'g', 15);
        return;
    }
    queue.Post([engine = client, value, field] {
        GpsStateClient gps;
        if (engine->GetGps(gps) != 0) {
            qWarning("grpc connection failed !");
            return;
        }
        gps.*field = value;
        if (engine->SetGps(gps) != 0) {
            qWarning(kSetFailed);
        }
    });
}
