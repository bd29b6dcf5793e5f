#include "window/toolbar/ToolBarController.h"

#include "app/SignalStation.h"
#include "engine/InputModule.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "panels/WidgetAbout.h"
#include "panels/WidgetBattery.h"
#include "panels/WidgetBugReport.h"
#include "panels/WidgetNetwork.h"
#include "panels/WidgetPushButton.h"
#include "panels/WidgetRemoteControl.h"
#include "panels/WidgetSettings.h"
#include "panels/WidgetVirtualSensor.h"
#include "panels/gps/WidgetGps.h"
#include "uikit/Panel.h"
#include "uikit/Skin.h"
#include "window/EmulatorUiController.h"
#include "window/toolbar/KeyAction.h"
#include "window/toolbar/PanelAction.h"
#include "window/toolbar/ToolBar.h"

namespace {
constexpr QAction::Priority kHigh = QAction::HighPriority;
constexpr QAction::Priority kNormal = QAction::NormalPriority;
constexpr QAction::Priority kLow = QAction::LowPriority;

// The shortcuts, each one key code.
constexpr int kCtrlShiftP = 0x6000050;
constexpr int kCtrlPlus = 0x400002B;
constexpr int kCtrlMinus = 0x400002D;
constexpr int kCtrlR = 0x4000052;
constexpr int kCtrlShiftR = 0x6000052;
constexpr int kCtrlShiftS = 0x6000053;
constexpr int kCtrlZ = 0x400005A;
constexpr int kCtrlBackspace = 0x5000003;
constexpr int kCtrlShiftH = 0x6000048;
constexpr int kCtrlShiftO = 0x600004F;

// Action name and the translation key of its text, for the first text and
// every language switch.
struct TextKey {
    const char* name;
    const char* key;
};
constexpr TextKey kTextKeys[] = {
    {"power", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.power")},
    {"sound-up", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.volume-up")},
    {"sound-down", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.volume-down")},
    {"rotate-left", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.rotate-left")},
    {"rotate-right", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.rotate-right")},
    {"screenshot", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.screenshot")},
    {"zoom", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.zoom")},
    {"battery", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.battery")},
    {"gps", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.gps")},
    {"network", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.network")},
    {"virtualsensor", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.virtualsensor")},
    {"bug-report", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.bug-report")},
    {"settings", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.setting")},
    {"about", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.about")},
    {"help", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.help")},
    {"remotecontrol", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.remotecontrol")},
    {"pushbutton", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.pushbutton")},
    {"back", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.back")},
    {"home", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.home")},
    {"overview", QT_TRANSLATE_NOOP("ToolBarController", "toolbar.overview")},
};

// The actions the capability flags enable, in the order their tips refresh.
constexpr const char* kGatedActions[] = {
    "battery",      "gps",   "network",    "remotecontrol", "rotate-left",
    "rotate-right", "zoom",  "screenshot", "bug-report",    "virtualsensor",
    "pushbutton",   "power", "sound-up",   "sound-down"};

const char* TextKeyOf(const QString& name)
{
    for (const TextKey& entry : kTextKeys) {
        if (name == QLatin1String(entry.name)) {
            return entry.key;
        }
    }
    return "";
}
}  // namespace

ToolBarController::ToolBarController(PlayerApi::ToolBar* toolBar, const ToolBarSources& sources,
                                     QObject* parent)
    : QObject(parent), toolBar(toolBar), sources(sources)
{
    if (toolBar) {
        toolBar->setFixedWidth(kToolBarWidth);
        toolBar->AddSeparator();
    }
    const Skin* skin = Skin::GetInstance();
    if (skin->IsPhone()) {
        BuildPhoneActions();
    } else if (skin->IsTv()) {
        BuildTvActions();
    } else if (skin->IsWearable()) {
        BuildWearableActions();
    } else if (skin->IsCar()) {
        BuildCarActions();
    }
    if (toolBar) {
        toolBar->AddMenuSeparator();
    }
    BuildCommonTail(skin->IsPhone());

    // A long power press starts the key actions' power toggle over.
    if (sources.keys.input) {
        connect(sources.keys.input, &InputModule::PowerLongPressed, this,
                &KeyAction::ResetPowerState);
    }
    // The composition root connected first, so the flags are already set.
    connect(SignalStation::GetInstance(), &SignalStation::OsStartIsOk, this,
            &ToolBarController::UpdateCapabilities);
    if (WidgetSettings* settings = sources.panels.settings) {
        connect(settings, &WidgetSettings::SkinChanged, this,
                &ToolBarController::UpdateActionIcons);
    }

    for (const char* name : kGatedActions) {
        if (DeviceAction* action = GetDeviceAction(QLatin1String(name))) {
            capabilityActions.append(action);
        }
    }
}

ToolBarController::ToolBarController(PlayerApi::ToolBar* toolBar, QObject* parent)
    : ToolBarController(toolBar, EmulatorUiController::GetInstance()->GetToolBarSources(), parent)
{}

ToolBarController::~ToolBarController()
{
    qDeleteAll(actions);
}

void ToolBarController::AddAction(DeviceAction* action, QAction::Priority priority,
                                  const QKeySequence& shortcut, bool compatible)
{
    action->SetPriority(priority);
    action->SetTextAndShortcut(tr(TextKeyOf(action->GetName())), shortcut);
    action->SetCompatible(compatible);
    if (toolBar) {
        toolBar->AddAction(action->GetAction());
    }
    actions.append(action);
}

void ToolBarController::AddKeyAction(const QString& name, QAction::Priority priority,
                                     const QKeySequence& shortcut, bool compatible)
{
    auto* action = new KeyAction(name, sources.keys, nullptr);
    AddAction(action, priority, shortcut, compatible);
    // Its tool button, if it has one, exists now.
    action->Connect(toolBar);
}

void ToolBarController::AddPanelAction(const QString& name, Panel* panel,
                                       QAction::Priority priority, bool compatible)
{
    AddAction(new PanelAction(name, panel, nullptr), priority, QKeySequence(), compatible);
}

void ToolBarController::AddPhonePanelActions()
{
    const QAction::Priority priority = sources.diagonalSize >= kLargePhoneDiagonal ? kHigh : kLow;
    AddPanelAction("battery", sources.panels.battery, priority, false);
    AddPanelAction("gps", sources.panels.gps, priority, false);
    AddPanelAction("network", sources.panels.network, priority, false);
}

void ToolBarController::AddSeparator()
{
    if (toolBar) {
        toolBar->AddSeparator();
    }
}

void ToolBarController::AddVolumeActions()
{
    AddKeyAction("sound-up", kHigh, QKeySequence(kCtrlPlus), false);
    AddKeyAction("sound-down", kHigh, QKeySequence(kCtrlMinus), false);
}

void ToolBarController::AddScreenshotAction()
{
    AddKeyAction("screenshot", kNormal, QKeySequence(kCtrlShiftS), false);
}

// The low-priority end of every action set.
void ToolBarController::AddReportSettingsAboutHelp()
{
    AddPanelAction("bug-report", sources.panels.bugReport, kLow, false);
    AddPanelAction("settings", sources.panels.settings, kLow, true);
    AddPanelAction("about", sources.panels.about, kLow, true);
    AddKeyAction("help", kLow, QKeySequence(), true);
}

void ToolBarController::BuildPhoneActions()
{
    AddKeyAction("power", kHigh, QKeySequence(kCtrlShiftP), false);
    AddVolumeActions();
    AddKeyAction("rotate-left", kHigh, QKeySequence(kCtrlR), false);
    AddKeyAction("rotate-right", kHigh, QKeySequence(kCtrlShiftR), false);
    AddSeparator();
    AddScreenshotAction();
    AddKeyAction("zoom", kNormal, QKeySequence(kCtrlZ), false);
    AddSeparator();
    AddPhonePanelActions();
    AddPanelAction("virtualsensor", sources.panels.virtualSensor, kLow, false);
    AddReportSettingsAboutHelp();
}

void ToolBarController::BuildTvActions()
{
    AddVolumeActions();
    AddSeparator();
    AddScreenshotAction();
    AddSeparator();
    AddPanelAction("remotecontrol", sources.panels.remoteControl, kHigh, false);
    AddReportSettingsAboutHelp();
}

void ToolBarController::BuildCarActions()
{
    AddVolumeActions();
    AddSeparator();
    AddScreenshotAction();
    AddSeparator();
    AddReportSettingsAboutHelp();
}

void ToolBarController::BuildWearableActions()
{
    AddPanelAction("battery", sources.panels.battery, kHigh, false);
    AddPanelAction("gps", sources.panels.gps, kHigh, false);
    AddPanelAction("network", sources.panels.network, kHigh, false);
    AddPanelAction("pushbutton", sources.panels.pushButton, kHigh, false);
    AddSeparator();
    AddScreenshotAction();
    AddSeparator();
    AddPanelAction("virtualsensor", sources.panels.virtualSensor, kLow, false);
    AddReportSettingsAboutHelp();
}

void ToolBarController::BuildCommonTail(bool phone)
{
    AddKeyAction("back", kHigh, QKeySequence(kCtrlBackspace), true);
    AddKeyAction("home", kHigh, QKeySequence(kCtrlShiftH), true);
    if (phone) {
        AddKeyAction("overview", kHigh, QKeySequence(kCtrlShiftO), true);
    }
}

DeviceAction* ToolBarController::GetDeviceAction(const QString& name) const
{
    for (DeviceAction* action : actions) {
        if (action->GetName() == name) {
            return action;
        }
    }
    return nullptr;
}

void ToolBarController::UpdateCapabilities()
{
    const VirtualDeviceCapabilities* capabilities = sources.capabilities;
    if (!capabilities) {
        return;
    }
    for (DeviceAction* action : qAsConst(capabilityActions)) {
        const QString name = action->ObjectName();
        action->SetCompatible(capabilities->IsCapable(name));
        emit UpdateTips(name);
    }
}

void ToolBarController::UpdateActionIcons()
{
    for (DeviceAction* action : qAsConst(actions)) {
        action->ChangeIcon();
    }
}

void ToolBarController::RetranslateActions()
{
    for (DeviceAction* action : qAsConst(actions)) {
        action->SetText(tr(TextKeyOf(action->GetName())));
    }
}
