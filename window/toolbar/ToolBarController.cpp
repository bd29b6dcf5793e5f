#include "window/toolbar/ToolBarController.h"

#include <QMetaObject>

#include "app/SignalStation.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "uikit/Panel.h"
#include "uikit/Skin.h"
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

constexpr char kSkinChangedSignal[] = "SkinChanged()";

// Action name and the translation key of its text.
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

ToolBarController::ToolBarController(PlayerApi::ToolBar* toolBar, QObject* parent)
    : ToolBarController(toolBar, ToolBarSources::FromUiController(), parent)
{
}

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

    // The composition root connected first, so the flags are already set.
    connect(SignalStation::GetInstance(), &SignalStation::OsStartIsOk, this,
            &ToolBarController::UpdateCapabilities);
    QObject* settingsPanel = sources.settings;
    if (settingsPanel && settingsPanel->metaObject()->indexOfSignal(kSkinChangedSignal) >= 0) {
        connect(settingsPanel, SIGNAL(SkinChanged()), this, SLOT(UpdateActionIcons()));
    }
    ConnectKeyButtons();

    panelActions = {battery, gps,   network,       virtualsensor, settings,
                    bugReport, about, remotecontrol, pushbutton};
    keyActions = {rotateLeft, rotateRight, zoom, screenshot, soundUp, soundDown,
                  power,      help,        back, home,       overview};
    capabilityActions = {battery, gps,        network,   remotecontrol, rotateLeft,
                         rotateRight, zoom,   screenshot, bugReport,    virtualsensor,
                         pushbutton,  power,  soundUp,    soundDown};
}

ToolBarController::~ToolBarController()
{
    for (DeviceAction* action : qAsConst(panelActions)) {
        delete action;
    }
    for (DeviceAction* action : qAsConst(keyActions)) {
        delete action;
    }
}

DeviceAction* ToolBarController::AddAction(DeviceAction* action, const QString& text,
                                           QAction::Priority priority,
                                           const QKeySequence& shortcut, bool compatible)
{
    action->SetPriority(priority);
    action->SetTextAndShortcut(text, shortcut);
    action->SetCompatible(compatible);
    if (toolBar) {
        toolBar->AddAction(action->GetAction());
    }
    return action;
}

KeyAction* ToolBarController::AddKeyAction(const QString& name, const QString& text,
                                           QAction::Priority priority,
                                           const QKeySequence& shortcut, bool compatible)
{
    auto* action = new KeyAction(name, nullptr);
    AddAction(action, text, priority, shortcut, compatible);
    return action;
}

PanelAction* ToolBarController::AddPanelAction(const QString& name, Panel* panel,
                                               const QString& text, QAction::Priority priority,
                                               bool compatible)
{
    auto* action = new PanelAction(name, panel, nullptr);
    AddAction(action, text, priority, QKeySequence(), compatible);
    return action;
}

void ToolBarController::AddPhonePanelActions()
{
    const QAction::Priority priority =
        sources.diagonalSize >= kLargePhoneDiagonal ? kHigh : kLow;
    battery = AddPanelAction("battery", sources.battery, tr("toolbar.battery"), priority, false);
    gps = AddPanelAction("gps", sources.gps, tr("toolbar.gps"), priority, false);
    network = AddPanelAction("network", sources.network, tr("toolbar.network"), priority, false);
}

void ToolBarController::AddSeparator()
{
    if (toolBar) {
        toolBar->AddSeparator();
    }
}

void ToolBarController::AddVolumeActions()
{
    soundUp =
        AddKeyAction("sound-up", tr("toolbar.volume-up"), kHigh, QKeySequence(kCtrlPlus), false);
    soundDown = AddKeyAction("sound-down", tr("toolbar.volume-down"), kHigh,
                             QKeySequence(kCtrlMinus), false);
}

void ToolBarController::AddScreenshotAction()
{
    screenshot = AddKeyAction("screenshot", tr("toolbar.screenshot"), kNormal,
                              QKeySequence(kCtrlShiftS), false);
}

// The low-priority end of every action set.
void ToolBarController::AddReportSettingsAboutHelp()
{
    bugReport =
        AddPanelAction("bug-report", sources.bugReport, tr("toolbar.bug-report"), kLow, false);
    settings = AddPanelAction("settings", sources.settings, tr("toolbar.setting"), kLow, true);
    about = AddPanelAction("about", sources.about, tr("toolbar.about"), kLow, true);
    help = AddKeyAction("help", tr("toolbar.help"), kLow, QKeySequence(), true);
}

void ToolBarController::BuildPhoneActions()
{
    power = AddKeyAction("power", tr("toolbar.power"), kHigh, QKeySequence(kCtrlShiftP), false);
    AddVolumeActions();
    rotateLeft = AddKeyAction("rotate-left", tr("toolbar.rotate-left"), kHigh,
                              QKeySequence(kCtrlR), false);
    rotateRight = AddKeyAction("rotate-right", tr("toolbar.rotate-right"), kHigh,
                               QKeySequence(kCtrlShiftR), false);
    AddSeparator();
    AddScreenshotAction();
    zoom = AddKeyAction("zoom", tr("toolbar.zoom"), kNormal, QKeySequence(kCtrlZ), false);
    AddSeparator();
    AddPhonePanelActions();
    virtualsensor = AddPanelAction("virtualsensor", sources.virtualSensor,
                                   tr("toolbar.virtualsensor"), kLow, false);
    AddReportSettingsAboutHelp();
}

void ToolBarController::BuildTvActions()
{
    AddVolumeActions();
    AddSeparator();
    AddScreenshotAction();
    AddSeparator();
    remotecontrol = AddPanelAction("remotecontrol", sources.remoteControl,
                                   tr("toolbar.remotecontrol"), kHigh, false);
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
    battery = AddPanelAction("battery", sources.battery, tr("toolbar.battery"), kHigh, false);
    gps = AddPanelAction("gps", sources.gps, tr("toolbar.gps"), kHigh, false);
    network = AddPanelAction("network", sources.network, tr("toolbar.network"), kHigh, false);
    pushbutton =
        AddPanelAction("pushbutton", sources.pushButton, tr("toolbar.pushbutton"), kHigh, false);
    AddSeparator();
    AddScreenshotAction();
    AddSeparator();
    virtualsensor = AddPanelAction("virtualsensor", sources.virtualSensor,
                                   tr("toolbar.virtualsensor"), kLow, false);
    AddReportSettingsAboutHelp();
}

void ToolBarController::BuildCommonTail(bool phone)
{
    back = AddKeyAction("back", tr("toolbar.back"), kHigh, QKeySequence(kCtrlBackspace), true);
    home = AddKeyAction("home", tr("toolbar.home"), kHigh, QKeySequence(kCtrlShiftH), true);
    if (phone) {
        overview = AddKeyAction("overview", tr("toolbar.overview"), kHigh,
                                QKeySequence(kCtrlShiftO), true);
    }
}

void ToolBarController::ConnectKeyButtons()
{
    for (KeyAction* action : {rotateLeft, rotateRight, soundUp, soundDown, power, back, home,
                              overview, help, screenshot, zoom}) {
        if (action) {
            action->Connect(toolBar);
        }
    }
}

DeviceAction* ToolBarController::GetDeviceAction(const QString& name) const
{
    for (DeviceAction* action : panelActions + keyActions) {
        if (action && action->GetName() == name) {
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
        if (!action) {
            continue;
        }
        const QString name = action->ObjectName();
        action->SetCompatible(capabilities->IsCapable(name));
        emit UpdateTips(name);
    }
}

void ToolBarController::UpdateActionIcons()
{
    for (DeviceAction* action : panelActions + keyActions) {
        if (action) {
            action->ChangeIcon();
        }
    }
}

void ToolBarController::Retranslate(const QStringList& names)
{
    for (const QString& name : names) {
        if (DeviceAction* action = GetDeviceAction(name)) {
            action->SetText(tr(TextKeyOf(name)));
        }
    }
}

void ToolBarController::RetranslatePhoneActions()
{
    Retranslate({"power", "sound-up", "sound-down", "rotate-left", "rotate-right", "zoom",
                 "screenshot", "battery", "gps", "network", "virtualsensor", "bug-report",
                 "settings", "about", "help", "back", "home", "overview"});
}

void ToolBarController::RetranslateTvActions()
{
    Retranslate({"sound-up", "sound-down", "screenshot", "remotecontrol", "bug-report",
                 "settings", "about", "help", "back", "home"});
}

void ToolBarController::RetranslateCarActions()
{
    Retranslate({"sound-up", "sound-down", "screenshot", "bug-report", "settings", "about",
                 "help", "back", "home"});
}

void ToolBarController::RetranslateWearableActions()
{
    Retranslate({"battery", "gps", "network", "screenshot", "virtualsensor", "bug-report",
                 "settings", "about", "pushbutton", "help", "back", "home"});
}
