// The composition root of the device window: builds, once, the capability
// flags, the feature modules and every piece of the window and the panels,
// and switches the flags on when the guest has started. Process-wide; GUI
// thread.
#pragma once

#include <QObject>

class BatteryModule;
class BugReportModule;
class EmulatorWindowEvent;
class GpsModule;
class NetworkModule;
class Panel;
class PlayerSkinnedWindow;
class RemoteControlModule;
class SkinView;
class ToolBarWidget;
class VirtualDeviceCapabilities;
class VirtualSensorModule;
class WidgetAbout;
class WidgetBattery;
class WidgetBugReport;
class WidgetGesture;
class WidgetGps;
class WidgetNetwork;
class WidgetPushButton;
class WidgetRemoteControl;
class WidgetSettings;
class WidgetVirtualSensor;
class WindowManagementWidget;

class EmulatorUiController : public QObject {
    Q_OBJECT
    Q_PROPERTY(Panel* batteryPanel READ GetBatteryPanel)
    Q_PROPERTY(Panel* gpsPanel READ GetGpsPanel)

public:
    // Created, and built, on the first call.
    static EmulatorUiController* GetInstance();

    PlayerSkinnedWindow* GetSkinnedWindow() const { return skinnedWindow; }
    SkinView* GetSkinView() const { return skinView; }
    // The guest-screen widget, inside the skin view.
    EmulatorWindowEvent* GetWindowEvent() const { return windowEvent; }
    EmulatorWindowEvent* GetScreen() const { return windowEvent; }
    VirtualDeviceCapabilities* GetCapabilities() const { return capabilities; }
    double GetDiagonalSize() const { return diagonalSize; }

    WidgetAbout* GetAboutPanel() const { return aboutPanel; }
    Panel* GetBatteryPanel() const;
    Panel* GetGpsPanel() const;
    WidgetBattery* GetBatteryWidget() const { return batteryPanel; }
    WidgetGps* GetGpsWidget() const { return gpsPanel; }
    WidgetBugReport* GetBugReportPanel() const { return bugReportPanel; }
    WidgetNetwork* GetNetworkPanel() const { return networkPanel; }
    WidgetVirtualSensor* GetVirtualSensorPanel() const { return virtualSensorPanel; }
    WidgetRemoteControl* GetRemoteControlPanel() const { return remoteControlPanel; }
    WidgetSettings* GetSettingsPanel() const { return settingsPanel; }
    WidgetPushButton* GetPushButtonPanel() const { return pushButtonPanel; }
    WidgetGesture* GetGesturePanel() const { return gesturePanel; }

    // The feature modules, made with the capability object before any panel.
    BatteryModule* GetBatteryModule() const { return batteryModule; }
    GpsModule* GetGpsModule() const { return gpsModule; }
    BugReportModule* GetBugReportModule() const { return bugReportModule; }
    NetworkModule* GetNetworkModule() const { return networkModule; }
    VirtualSensorModule* GetVirtualSensorModule() const { return virtualSensorModule; }
    RemoteControlModule* GetRemoteControlModule() const { return remoteControlModule; }

    // Created on the first call.
    ToolBarWidget* GetToolBarWidget();
    // The toolbar host must exist.
    WindowManagementWidget* GetWindowManagementWidget() const;

    // Writes the skinned window's orientation to "hw.layout".
    void SaveOrientation();

public slots:
    // The guest has started: every capability but the snapshot one goes on.
    void SetOsStatus();

private:
    explicit EmulatorUiController(QObject* parent = nullptr);
    void Build();
    void CreatePanels();

    EmulatorWindowEvent* windowEvent = nullptr;
    SkinView* skinView = nullptr;
    PlayerSkinnedWindow* skinnedWindow = nullptr;
    VirtualDeviceCapabilities* capabilities = nullptr;  // child of this
    WidgetAbout* aboutPanel = nullptr;
    WidgetBattery* batteryPanel = nullptr;
    WidgetGps* gpsPanel = nullptr;
    WidgetBugReport* bugReportPanel = nullptr;
    WidgetNetwork* networkPanel = nullptr;
    WidgetVirtualSensor* virtualSensorPanel = nullptr;
    WidgetRemoteControl* remoteControlPanel = nullptr;
    WidgetSettings* settingsPanel = nullptr;
    WidgetPushButton* pushButtonPanel = nullptr;
    WidgetGesture* gesturePanel = nullptr;
    // Never deleted: they live until the process ends.
    BatteryModule* batteryModule = nullptr;
    GpsModule* gpsModule = nullptr;
    BugReportModule* bugReportModule = nullptr;
    NetworkModule* networkModule = nullptr;
    VirtualSensorModule* virtualSensorModule = nullptr;
    RemoteControlModule* remoteControlModule = nullptr;
    ToolBarWidget* toolBarWidget = nullptr;
    double diagonalSize = 0.0;
};
