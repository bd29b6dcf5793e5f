#include "window/EmulatorUiController.h"

#include <QDebug>

#include <algorithm>

#include "app/ConfigManager.h"
#include "app/FoundationConfig.h"
#include "app/SignalStation.h"
#include "engine/BatteryModule.h"
#include "engine/BugReportModule.h"
#include "engine/GpsModule.h"
#include "engine/NetworkModule.h"
#include "engine/RemoteControlModule.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "engine/VirtualSensorModule.h"
#include "uikit/Skin.h"
#include "window/EmulatorWindowEvent.h"
#include "window/SkinView.h"
#include "panels/WidgetBattery.h"
#include "panels/gps/WidgetGps.h"
#include "window/toolbar/ToolBarWidget.h"

EmulatorUiController* EmulatorUiController::GetInstance()
{
    static EmulatorUiController instance;
    static const bool built = (instance.Build(), true);
    Q_UNUSED(built);
    return &instance;
}

EmulatorUiController::EmulatorUiController(QObject* parent) : QObject(parent) {}

Panel* EmulatorUiController::GetBatteryPanel() const { return batteryPanel; }
Panel* EmulatorUiController::GetGpsPanel() const { return gpsPanel; }

ToolBarWidget* EmulatorUiController::GetToolBarWidget()
{
    if (!toolBarWidget)
        toolBarWidget = new ToolBarWidget(diagonalSize);
    return toolBarWidget;
}

WindowManagementWidget* EmulatorUiController::GetWindowManagementWidget() const
{
    return toolBarWidget ? toolBarWidget->GetWindowManagementWidget() : nullptr;
}

void EmulatorUiController::SaveOrientation() {}

void EmulatorUiController::CreatePanels() {}

void EmulatorUiController::Build()
{
    // The capability object comes before any feature module that reads it.
    capabilities = new VirtualDeviceCapabilities(this);
    batteryModule = new BatteryModule(capabilities, this);
    gpsModule = new GpsModule(capabilities, this);
    bugReportModule = new BugReportModule(capabilities, this);
    networkModule = new NetworkModule(capabilities, this);
    virtualSensorModule = new VirtualSensorModule(capabilities, this);
    remoteControlModule = new RemoteControlModule(capabilities, this);

    const FoundationConfig* config = ConfigManager::GetInstance()->GetFoundationConfig();
    const int orientation =
        config ? std::max(0, FoundationConfig::OrientationNames().indexOf(config->GetLayout())) : 0;
    if (config) {
        Skin::GetInstance()->Load(config->GetDeviceType(), config->GetLcdWidth(),
                                  config->GetLcdHeight(), orientation);
    }
    // The window takes both into its tree when it lays itself out.
    windowEvent = new EmulatorWindowEvent;
    windowEvent->Setup();
    skinView = new SkinView;
    // The skin view is the first to hear that the guest has started.
    connect(SignalStation::GetInstance(), &SignalStation::OsStartIsOk, this,
            &EmulatorUiController::SetOsStatus);
}

void EmulatorUiController::SetOsStatus()
{
    VirtualDeviceCapabilities* c = capabilities;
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
    qInfo() << "device capabilities on; the snapshot capability stays off";
}
