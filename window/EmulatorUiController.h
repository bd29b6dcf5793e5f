// The composition root of the device window: builds the capability flags,
// the feature modules and every piece of the window and the panels, hands
// each piece the others it works with, and switches the flags on when the
// guest has started. The program has one, made by start-up; GUI thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "uikit/Panel.h"  // the two Panel* properties need the complete type
#include "window/PanelSet.h"

class BatteryModule;
class BugReportModule;
class EmulatorClient;
class EmulatorWindowEvent;
class FoundationConfig;
class GpsModule;
class InputModule;
class NetworkModule;
class PlayerSkinnedWindow;
class RemoteControlModule;
class SkinView;
struct ToolBarSources;
class ToolBarWidget;
struct TranslatedPieces;
class VirtualDeviceCapabilities;
class VirtualSensorModule;
class WindowManagementWidget;

class EmulatorUiController : public QObject {
    Q_OBJECT
    Q_PROPERTY(Panel* batteryPanel READ GetBatteryPanel)
    Q_PROPERTY(Panel* gpsPanel READ GetGpsPanel)

public:
    static constexpr char kWindowTitlePrefix[] = "Emulator - ";

    // What "config.ini" says of the display, as seen in the stored orientation.
    struct DeviceGeometry {
        int width = 1080;
        int height = 2340;
        int orientation = 0;
        double diagonalSize = 0.0;
        QString deviceType;
    };
    // "hw.layout" gives the orientation (anything but the three other names is
    // landscape); the landscape ones swap width and height. A null config
    // reads as one with no keys.
    static DeviceGeometry ReadDeviceGeometry(const FoundationConfig* config);

    // Builds the whole window; a language switch reads its files from
    // translationsDir. Its modules are never deleted: one lives as long as
    // the process.
    explicit EmulatorUiController(const QString& translationsDir, QObject* parent = nullptr);

    // The program's, reading the program's translations: created, and built,
    // on the first call.
    static EmulatorUiController* GetInstance();

    PlayerSkinnedWindow* GetSkinnedWindow() const;
    SkinView* GetSkinView() const;
    // The guest-screen widget, inside the skin view.
    EmulatorWindowEvent* GetWindowEvent() const;
    VirtualDeviceCapabilities* GetCapabilities() const { return capabilities; }
    double GetDiagonalSize() const { return diagonalSize; }

    WidgetAbout* GetAboutPanel() const;
    Panel* GetBatteryPanel() const;
    Panel* GetGpsPanel() const;
    WidgetBattery* GetBatteryWidget() const;
    WidgetGps* GetGpsWidget() const;
    WidgetBugReport* GetBugReportPanel() const;
    WidgetNetwork* GetNetworkPanel() const;
    WidgetVirtualSensor* GetVirtualSensorPanel() const;
    WidgetRemoteControl* GetRemoteControlPanel() const;
    WidgetSettings* GetSettingsPanel() const;
    WidgetPushButton* GetPushButtonPanel() const;
    WidgetGesture* GetGesturePanel() const;

    // The feature modules, made with the capability object before any panel.
    BatteryModule* GetBatteryModule() const { return batteryModule; }
    GpsModule* GetGpsModule() const { return gpsModule; }
    BugReportModule* GetBugReportModule() const { return bugReportModule; }
    NetworkModule* GetNetworkModule() const { return networkModule; }
    VirtualSensorModule* GetVirtualSensorModule() const { return virtualSensorModule; }
    RemoteControlModule* GetRemoteControlModule() const { return remoteControlModule; }

    // Created on the first call, from GetToolBarSources.
    ToolBarWidget* GetToolBarWidget();
    // The toolbar host must exist.
    WindowManagementWidget* GetWindowManagementWidget() const;
    // What the tool bar works with: these panels and flags, the skinned
    // window that its rotation keys turn, the process-wide input module and
    // engine manager.
    ToolBarSources GetToolBarSources() const;
    // What a language switch re-texts, as it stands now.
    TranslatedPieces GetTranslatedPieces() const;

    // Writes the skinned window's orientation to "hw.layout".
    void SaveOrientation();

    // The window pieces are owned by the skinned window's tree: once the main
    // window has deleted it, every getter of a widget gives null.

public slots:
    // The guest has started: every capability but the snapshot one goes on.
    void SetOsStatus();

private:
    void Build();
    void CreatePanels();

    const QString translationsDir;
    QPointer<EmulatorWindowEvent> windowEvent;
    QPointer<SkinView> skinView;
    QPointer<PlayerSkinnedWindow> skinnedWindow;
    VirtualDeviceCapabilities* capabilities = nullptr;  // child of this
    // Filled by CreatePanels; the tool bar and the language switch get copies.
    PanelSet panels;
    // Never deleted: they live until the process ends.
    EmulatorClient* engineClient = nullptr;  // the process-wide one
    BatteryModule* batteryModule = nullptr;
    GpsModule* gpsModule = nullptr;
    BugReportModule* bugReportModule = nullptr;
    NetworkModule* networkModule = nullptr;
    VirtualSensorModule* virtualSensorModule = nullptr;
    RemoteControlModule* remoteControlModule = nullptr;
    InputModule* input = nullptr;  // the process-wide one
    QPointer<ToolBarWidget> toolBarWidget;
    double diagonalSize = 0.0;
};
