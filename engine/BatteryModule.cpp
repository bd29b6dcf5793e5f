/*
 * Turns a panel request into one engine call. PublishBatteryState checks the capability and the
 * level on the caller's thread, translates the status into charger and status numbers, and posts
 * the result to the queue, whose task calls the client.
 */
#include "engine/BatteryModule.h"

#include <QDebug>

#include "app/StopOrder.h"
#include "engine/EmulatorClient.h"
#include "engine/VirtualDeviceCapabilities.h"

namespace {
// BatteryState's charger and status values.
constexpr int kChargerNone = 0;
constexpr int kChargerAc = 1;
constexpr int kStatusCharging = 1;
constexpr int kStatusDischarging = 2;
}  // namespace

BatteryModule::BatteryModule(EmulatorClient* client, VirtualDeviceCapabilities* capabilities,
                             QObject* parent)
    : QObject(parent), client(client), capabilities(capabilities)
{
    StopOrder::Add(this, QStringLiteral("battery module"));
}

BatteryModule::~BatteryModule()
{
    StopOrder::Forget(this);
    Stop();
}

void BatteryModule::PublishBatteryState(Status status, int level) const
{
    if (!capabilities) {
        return;
    }
    if (!capabilities->IsBatteryCapable()) {
        qInfo("please wait for connect");
        return;
    }
    // Both bounds are allowed: 0 and 100 pass, -1 and 101 are logged and dropped.
    if (level < kMinLevel || level > kMaxLevel) {
        qWarning() << "invalid level" << level;
        return;
    }
    BatteryStateClient battery;
    battery.chargeLevel = level;
    switch (status) {
    case Status::Charging:
        battery.charger = kChargerAc;
        battery.status = kStatusCharging;
        break;
    case Status::Discharging:
        battery.charger = kChargerNone;
        battery.status = kStatusDischarging;
        break;
    default:
        return;
    }
    // The task holds its own copies of the client pointer and the battery values, so it never
    // reads the module or the caller's variables.
    queue.Post([engine = client, battery] { engine->SetBattery(battery); });
}

void BatteryModule::Stop()
{
    queue.Stop();
}
