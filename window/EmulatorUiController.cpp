#include "window/EmulatorUiController.h"

#include "app/SignalStation.h"
#include "engine/VirtualDeviceCapabilities.h"

EmulatorUiController* EmulatorUiController::GetInstance()
{
    static EmulatorUiController instance;
    static const bool built = (instance.Build(), true);
    Q_UNUSED(built);
    return &instance;
}

EmulatorUiController::EmulatorUiController() = default;

void EmulatorUiController::Build()
{
    // The capability object comes before any feature module that reads it.
    capabilities_ = new VirtualDeviceCapabilities(this);
    connect(SignalStation::GetInstance(), &SignalStation::OsStartIsOk, this,
            &EmulatorUiController::SetOsStatus);
}

void EmulatorUiController::SetOsStatus()
{
    VirtualDeviceCapabilities* c = capabilities_;
    c->SetGpsCapable(true);
    c->SetBatteryCapable(true);
    c->SetNetworkCapable(true);
    c->SetRotateCapable(true);
    c->SetSoundCapable(true);
    c->SetPowerCapable(true);
    c->SetBackCapable(true);
    c->SetHomeCapable(true);
    c->SetOverviewCapable(true);
    c->SetBugReportCapable(true);
    c->SetScreenshotCapable(true);
    c->SetRemoteControlCapable(true);
    c->SetVirtualSensorCapable(true);
    c->SetPushButtonCapable(true);
    c->SetZoomCapable(true);
    c->SetRecordCapable(true);
}
