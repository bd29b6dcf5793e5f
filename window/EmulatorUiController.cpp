/*
 * Builds the objects of the user interface in dependency order and hands out pointers to them. The
 * constructor runs Build: capabilities and feature modules first, then the skin, the screen, the
 * view around it and the window around that, and last the panels, which take the modules and the
 * window. The tool bar is the exception, made on the first GetToolBarWidget. A theme switch goes
 * from the settings panel straight to each receiver's slot, while a language choice comes back
 * here and is passed to SwitchLanguage with the current pieces. The guest's start signal ends in
 * SetOsStatus, which turns the capabilities on.
 */
#include "window/EmulatorUiController.h"

#include <QDebug>

#include <utility>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "app/FoundationConfig.h"
#include "app/SignalStation.h"
#include "engine/BatteryModule.h"
#include "engine/BugReportModule.h"
#include "engine/EmulatorClient.h"
#include "engine/GuestLogDump.h"
#include "engine/GpsModule.h"
#include "engine/InputModule.h"
#include "engine/NetworkModule.h"
#include "engine/QemuManager.h"
#include "engine/RemoteControlModule.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "engine/VirtualSensorModule.h"
#include "panels/WidgetAbout.h"
#include "panels/WidgetBattery.h"
#include "panels/WidgetBugReport.h"
#include "panels/WidgetGesture.h"
#include "panels/WidgetNetwork.h"
#include "panels/WidgetPushButton.h"
#include "panels/WidgetRemoteControl.h"
#include "panels/WidgetSettings.h"
#include "panels/controls/DesktopUrl.h"
#include "panels/WidgetVirtualSensor.h"
#include "panels/gps/WidgetGps.h"
#include "uikit/Skin.h"
#include "window/AppTranslator.h"
#include "window/EmulatorWindowEvent.h"
#include "window/PlayerSkinnedWindow.h"
#include "window/SkinView.h"
#include "window/toolbar/ToolBar.h"
#include "window/toolbar/ToolBarController.h"
#include "window/toolbar/ToolBarWidget.h"
#include "window/toolbar/WindowManagementWidget.h"

namespace {
// Every receiver of a theme switch has its own OnSkinChanged slot.
template <typename Receiver>
void FollowTheme(WidgetSettings* settings, Receiver* receiver)
{
    // Receiver::OnSkinChanged is resolved at compile time, so a class without that slot does not
    // build. Qt drops the connection when either end is destroyed, so nothing has to disconnect.
    QObject::connect(settings, &WidgetSettings::SkinChanged, receiver, &Receiver::OnSkinChanged);
}
}  // namespace

EmulatorUiController* EmulatorUiController::GetInstance()
{
    // The first call builds everything, so code that runs inside the constructor must not call
    // GetInstance(): entering a static's initialisation again from within it is undefined
    // behaviour.
    static EmulatorUiController instance(TranslationsDir());
    return &instance;
}

EmulatorUiController::EmulatorUiController(const QString& translationsDir, QObject* parent)
    : QObject(parent), translationsDir(translationsDir)
{
    // The window exists once. A second root builds a second window beside the
    // first, which no switch of the first reaches: a test that asked for it
    // would check that one and pass whatever the first does.
    static bool built = false;
    if (built) {
        qFatal("A second UI composition root in one process");
    }
    // Set before Build, so that a second root constructed from inside it is caught too.
    built = true;
    Build();
}

EmulatorUiController::DeviceGeometry EmulatorUiController::ReadDeviceGeometry(
    const FoundationConfig* config)
{
    // A config never loaded answers every read with its default.
    static const FoundationConfig noKeys{QString()};
    // A null config is allowed and reads like an empty one.
    if (!config) {
        config = &noKeys;
    }
    DeviceGeometry geometry;
    geometry.diagonalSize = config->GetDiagonalSize();
    geometry.width = config->GetLcdWidth();
    geometry.height = config->GetLcdHeight();
    geometry.deviceType = config->GetDeviceType();
    const int index = FoundationConfig::OrientationNames().indexOf(config->GetLayout());
    // An unknown layout name is not found (-1) and becomes 3, which also swaps the sides below: a
    // display of 1080 x 2340 is returned as 2340 x 1080.
    geometry.orientation = index >= 0 ? index : 3;
    // The display as seen in the orientation.
    if (geometry.orientation == 1 || geometry.orientation == 3) {
        std::swap(geometry.width, geometry.height);
    }
    return geometry;
}

void EmulatorUiController::Build()
{
    // The capability object comes before any feature module that reads it.
    capabilities = new VirtualDeviceCapabilities(this);
    // The feature modules and the window reach the engine through the
    // process-wide client.
    engineClient = EmulatorClient::GetInstance();
    EmulatorClient* client = engineClient;
    // No parent: they exist before any panel and live until the process ends.
    batteryModule = new BatteryModule(client, capabilities, nullptr);
    gpsModule = new GpsModule(client, capabilities, nullptr);
    bugReportModule = new BugReportModule(client, capabilities, nullptr);
    networkModule = new NetworkModule(client, capabilities, nullptr);
    virtualSensorModule = new VirtualSensorModule(client, capabilities, nullptr);
    remoteControlModule = new RemoteControlModule(client, capabilities, nullptr);

    // Read once, so that the skin, the screen, the view and the window all start in the same
    // orientation.
    const DeviceGeometry geometry =
        ReadDeviceGeometry(ConfigManager::GetInstance()->GetFoundationConfig());
    // Kept because the tool bar, built later, needs it as well.
    diagonalSize = geometry.diagonalSize;

    Skin* skin = Skin::GetInstance();
    // Has to come before the size reads below: the screen, the view and the window get their
    // measures from the loaded skin, not from the configuration.
    skin->Load(geometry.deviceType, geometry.width, geometry.height, geometry.orientation);

    auto* screen = new EmulatorWindowEvent(client);
    windowEvent = screen;
    screen->SetDeviceInfo(skin->GetDisplayWidth(), skin->GetDisplayHeight(), geometry.orientation,
                          diagonalSize);
    screen->Setup();

    // The skin view is the first to hear that the guest has started.
    auto* view = new SkinView(screen);
    skinView = view;
    // The screen's set-up has made the input module by now: made after the
    // feature modules, it is stopped before them.
    input = InputModule::GetInstance();
    input->SetCapabilities(capabilities);
    input->SetScreenshotFlash(view);
    // The window goes before the process-wide module: no flash after it.
    connect(view, &QObject::destroyed, input,
            [module = input] { module->SetScreenshotFlash(nullptr); });
    // The same four values as the screen got; the two have to agree on the display's size and
    // orientation.
    view->SetDeviceInfo(skin->GetDisplayWidth(), skin->GetDisplayHeight(), geometry.orientation,
                        diagonalSize);
    view->Init();

    auto* window = new PlayerSkinnedWindow(client, view);
    skinnedWindow = window;
    // The window takes the size of the skin's image, where the screen and the view take that of
    // the display.
    window->SetSkinInfo(skin->GetImageWidth(), skin->GetImageHeight(), geometry.orientation,
                        diagonalSize);
    window->InitGeometry();
    // g_ovmName is read here once, so it must be set before the root is first asked for.
    window->setWindowTitle(QLatin1String(kWindowTitlePrefix) + g_ovmName);

    // Qt calls the slots of a signal in the order they were connected. Connecting here, after the
    // view is set up, leaves the view ahead of SetOsStatus.
    connect(SignalStation::GetInstance(), &SignalStation::OsStartIsOk, this,
            &EmulatorUiController::SetOsStatus);

    CreatePanels();
}

void EmulatorUiController::CreatePanels()
{
    PlayerSkinnedWindow* window = skinnedWindow;
    panels.battery = new WidgetBattery(batteryModule, window);
    auto* gps = new WidgetGps(gpsModule, WidgetGps::ChooseTrackFileWithDialog, window);
    panels.gps = gps;
    gps->Init();
    // The log dump is handed over as a function that holds a copy of the client pointer; it runs
    // when the panel calls it, not now.
    panels.bugReport = new WidgetBugReport(
        bugReportModule, DesktopUrl::OpenOnDesktop,
        [client = engineClient] { return DumpSystemLog(client); }, window);
    panels.about = new WidgetAbout(window);
    panels.network = new WidgetNetwork(networkModule, window);
    panels.virtualSensor =
        new WidgetVirtualSensor(virtualSensorModule, DesktopUrl::OpenOnDesktop, window);
    panels.remoteControl = new WidgetRemoteControl(remoteControlModule, window);
    panels.settings = new WidgetSettings(WidgetSettings::ChooseFolderWithDialog, window);
    panels.pushButton = new WidgetPushButton(window);
    panels.gesture = new WidgetGesture(window);

    // The panels with themed pictures of their own follow a theme switch.
    WidgetSettings* settings = panels.settings;
    // data() gives the plain pointer, since Receiver cannot be deduced from a QPointer.
    FollowTheme(settings, panels.gps.data());
    FollowTheme(settings, panels.battery.data());
    FollowTheme(settings, panels.remoteControl.data());
    FollowTheme(settings, panels.about.data());
    FollowTheme(settings, panels.pushButton.data());
    // Direct: the language has switched before the panel re-applies the theme.
    connect(
        settings, &WidgetSettings::LanguageChosen, this,
        [this](int languageIndex) {
            // The pieces are asked for at each switch and not captured, so a tool bar built after
            // this connection is retranslated too.
            SwitchLanguage(translationsDir, languageIndex, GetTranslatedPieces());
        },
        Qt::DirectConnection);
}

PlayerSkinnedWindow* EmulatorUiController::GetSkinnedWindow() const
{
    return skinnedWindow;
}

SkinView* EmulatorUiController::GetSkinView() const
{
    return skinView;
}

EmulatorWindowEvent* EmulatorUiController::GetWindowEvent() const
{
    return windowEvent;
}

WidgetAbout* EmulatorUiController::GetAboutPanel() const
{
    return panels.about;
}

// The same object as GetBatteryWidget() returns, seen as its base class; GetGpsPanel and
// GetGpsWidget are such a pair as well.
Panel* EmulatorUiController::GetBatteryPanel() const
{
    return panels.battery.data();
}

Panel* EmulatorUiController::GetGpsPanel() const
{
    return panels.gps.data();
}

WidgetBattery* EmulatorUiController::GetBatteryWidget() const
{
    return panels.battery;
}

WidgetGps* EmulatorUiController::GetGpsWidget() const
{
    return panels.gps;
}

WidgetBugReport* EmulatorUiController::GetBugReportPanel() const
{
    return panels.bugReport;
}

WidgetNetwork* EmulatorUiController::GetNetworkPanel() const
{
    return panels.network;
}

WidgetVirtualSensor* EmulatorUiController::GetVirtualSensorPanel() const
{
    return panels.virtualSensor;
}

WidgetRemoteControl* EmulatorUiController::GetRemoteControlPanel() const
{
    return panels.remoteControl;
}

WidgetSettings* EmulatorUiController::GetSettingsPanel() const
{
    return panels.settings;
}

WidgetPushButton* EmulatorUiController::GetPushButtonPanel() const
{
    return panels.pushButton;
}

WidgetGesture* EmulatorUiController::GetGesturePanel() const
{
    return panels.gesture;
}

// Builds the tool bar on the first call and returns the same one afterwards. Build must have
// finished, because the sources copy the panels, the input module and the window as they are at
// that moment.
ToolBarWidget* EmulatorUiController::GetToolBarWidget()
{
    if (toolBarWidget) {
        return toolBarWidget;
    }
    auto* host = new ToolBarWidget(diagonalSize, GetToolBarSources());
    toolBarWidget = host;
    // These two did not exist when CreatePanels connected the other receivers. The early return
    // above keeps this to one connection each; a second would run the slot twice per switch.
    if (WidgetSettings* settings = panels.settings) {
        FollowTheme(settings, host->GetWindowManagementWidget());
        FollowTheme(settings, host->GetToolBar());
    }
    return host;
}

WindowManagementWidget* EmulatorUiController::GetWindowManagementWidget() const
{
    // Null until GetToolBarWidget has been called; asking here does not build the tool bar.
    return toolBarWidget ? toolBarWidget->GetWindowManagementWidget() : nullptr;
}

ToolBarSources EmulatorUiController::GetToolBarSources() const
{
    ToolBarSources sources;
    sources.capabilities = capabilities;
    sources.diagonalSize = diagonalSize;
    sources.panels = panels;
    sources.keys.input = input;
    // Holds its own copy of the window pointer and not this controller; without a window the
    // rotation is dropped.
    sources.keys.rotateWindow = [window = skinnedWindow](int orientation, double angle) {
        if (window) {
            window->Rotate(orientation, angle);
        }
    };
    sources.keys.openUrl = DesktopUrl::OpenOnDesktop;
    // The manager is looked up at each call, so collecting the sources does not touch it.
    sources.engine.isRunning = [] { return QemuManager::GetInstance()->IsRunning(); };
    sources.engine.stop = [] { QemuManager::GetInstance()->Stop(); };
    return sources;
}

TranslatedPieces EmulatorUiController::GetTranslatedPieces() const
{
    TranslatedPieces pieces;
    // Before the tool bar is built this and the window buttons are null, and the retranslation
    // skips them.
    pieces.toolBar = toolBarWidget ? toolBarWidget->GetToolBarController() : nullptr;
    pieces.windowButtons = GetWindowManagementWidget();
    pieces.panels = panels;
    return pieces;
}

// Stores the window's orientation as a layout name, the reverse of the lookup in
// ReadDeviceGeometry: index 1 is stored as the name at place 1, which indexOf turns back into 1.
void EmulatorUiController::SaveOrientation()
{
    if (!skinnedWindow) {
        return;
    }
    const int orientation = skinnedWindow->GetOrientation();
    const QStringList& names = FoundationConfig::OrientationNames();
    // at() needs a valid index, so this test must come first. An orientation without a name leaves
    // the stored layout as it was.
    if (orientation < 0 || orientation >= names.size()) {
        return;
    }
    if (FoundationConfig* config = ConfigManager::GetInstance()->GetFoundationConfig()) {
        config->SetLayout(names.at(orientation));
    }
}

// Runs when SignalStation reports that the guest has started. The flags are the same for each
// device type, as the skin is not asked, and nothing here sets them back to false; a repeated
// signal only sets the same values again.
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
}
