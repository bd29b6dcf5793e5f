// The toolbar controller: the action set of each device type in order, with
// separators, priorities (and so buttons and menu entries), shortcuts and
// starting compatibility; the gated actions following the capabilities once
// the guest has started; icons following a theme switch; texts and tooltips
// after a language switch; the power toggle started over by a long press;
// the actions gone with the controller.
#include <QSignalSpy>
#include <QTest>

#include <QToolButton>

#include "app/SignalStation.h"
#include "engine/EmulatorClient.h"
#include "engine/InputModule.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "panels/WidgetSettings.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/Translation.h"
#include "uikit/Skin.h"
#include "uikit/ThemeController.h"
#include "uikit/TipsWidget.h"
#include "window/toolbar/DeviceAction.h"
#include "window/toolbar/KeyAction.h"
#include "window/toolbar/PlayerApiOverflowMenu.h"
#include "window/toolbar/ToolBar.h"
#include "window/toolbar/ToolBarController.h"

namespace {

// The settings panel's browse button is never pressed here.
QString NoFolder(QWidget*, const QString&, const QString&)
{
    return QString();
}

// "name:priority:shortcut:enabled" for an action, "|" for a separator.
QString Describe(const QAction* action)
{
    // Two neighbouring separators give two "|" entries, so the expected lists also pin down groups
    // that are empty in the menu.
    if (action->isSeparator()) {
        return QStringLiteral("|");
    }
    // Only the fixed prefix is cut off, so "action-sound-up" becomes "sound-up" with its own
    // hyphen kept.
    const QString name = action->objectName().mid(int(qstrlen(DeviceAction::kObjectNamePrefix)));
    // Whatever is neither High nor Normal falls through to "L".
    const char* priority = action->priority() == QAction::HighPriority     ? "H"
                           : action->priority() == QAction::NormalPriority ? "N"
                                                                           : "L";
    // The first arg() call fills %1 to %3 in one pass and the second fills the %4 that is left.
    // PortableText keeps the shortcut independent of platform and language. An action without a
    // shortcut leaves its field empty, as in "settings:L::1", while the power key gives
    // "power:H:Ctrl+Shift+P:0".
    return QStringLiteral("%1:%2:%3:%4")
        .arg(name, priority, action->shortcut().toString(QKeySequence::PortableText))
        .arg(action->isEnabled() ? 1 : 0);
}

QStringList MenuOf(PlayerApi::ToolBar& toolBar)
{
    QStringList entries;
    for (const QAction* action : toolBar.GetOverflowMenu()->actions()) {
        entries << Describe(action);
    }
    return entries;
}

// The strip's items: button names without "button-action-", "|" for a line,
// "_" for the spacer.
QStringList StripOf(PlayerApi::ToolBar& toolBar)
{
    QStringList entries;
    for (QWidget* item : toolBar.GetItems()) {
        // The null entry has to be caught first: the cast below would also yield null for it, and
        // the spacer would be listed as a line.
        if (!item) {
            entries << "_";
        } else if (auto* button = qobject_cast<QToolButton*>(item)) {
            entries << button->objectName().mid(int(qstrlen("button-action-")));
        } else {
            entries << "|";
        }
    }
    return entries;
}

}  // namespace

// The fixture's members are built once and shared by all tests, while each test makes its own tool
// bar and controller. The bar is declared before the controller in each of them, so the controller
// is destroyed first and can still reach the bar.
class TestToolBarController : public QObject {
    Q_OBJECT

private:
    // The result holds plain pointers into this fixture, which outlives the controllers the tests
    // build on their stack. With withCapabilities false the pointer is null, the case
    // noCapabilitiesChangeNothing covers.
    ToolBarSources Sources(double diagonal = 6.5, bool withCapabilities = true)
    {
        ToolBarSources sources;
        sources.capabilities = withCapabilities ? &capabilities_ : nullptr;
        sources.diagonalSize = diagonal;
        // Of the panels only the settings panel, whose theme switch the
        // actions follow; the composition root's test sees every action
        // holding its own panel.
        sources.panels.settings = &settings_;
        return sources;
    }

private slots:
    void initTestCase()
    {
        // When a check fails in initTestCase, QtTest runs none of the test functions.
        QVERIFY(device_.IsValid());
        QVERIFY(TestSupport::UseProgramLook());
    }
    // The skin is a singleton and several tests load another device type into it. Loading the
    // phone before each test and each data row keeps a test from depending on the one before it;
    // those that need another type load it again themselves.
    void init() { Skin::GetInstance()->Load(Skin::kPhone, 1080, 2340, 0); }
    // The panel is shared by all tests. A check that fails while it is open leaves its test at
    // once, so hiding it there would not be enough.
    void cleanup() { settings_.hide(); }

    void actionSets_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("diagonal");
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<QStringList>("strip");
        // The trailing 0 means disabled: the lists are read before any guest start, when the gated
        // actions are still off. "Ctrl++" is Ctrl with the plus key.
        const QStringList phoneKeys{"power:H:Ctrl+Shift+P:0", "sound-up:H:Ctrl++:0",
                                    "sound-down:H:Ctrl+-:0", "rotate-left:H:Ctrl+R:0",
                                    "rotate-right:H:Ctrl+Shift+R:0"};
        // Settings, about and help depend on no capability and so end in 1 from the beginning.
        const QStringList phoneLow{"virtualsensor:L::0", "bug-report:L::0", "settings:L::1",
                                   "about:L::1", "help:L::1"};
        // This separator is the menu's counterpart of the strip's spacer "_": one call adds both,
        // a separator to the menu and a null item to the strip.
        const QStringList tail{"|", "back:H:Ctrl+Backspace:1", "home:H:Ctrl+Shift+H:1"};
        const QString overview = "overview:H:Ctrl+Shift+O:1";
        // Screenshot and zoom stand here between two lines but are missing from the menu, so there
        // the same two lines meet as "|", "|".
        const QStringList phoneStripHead{
            "|", "power",      "sound-up", "sound-down", "rotate-left", "rotate-right",
            "|", "screenshot", "zoom",     "|"};
        // The two phone rows sit on either side of the size limit. At 6.0 battery, gps and network
        // are High and get buttons; at 5.9 they are Low, leave the strip and stay in the menu at
        // the same place.
        QTest::newRow("phone 6.0")
            << "phone" << 6.0
            << QStringList{"|"} + phoneKeys + QStringList{"|", "|"} +
                   QStringList{"battery:H::0", "gps:H::0", "network:H::0"} + phoneLow + tail +
                   QStringList{overview}
            << phoneStripHead +
                   QStringList{"battery", "gps", "network", "_", "back", "home", "overview"};
        QTest::newRow("phone 5.9") << "phone" << 5.9
                                   << QStringList{"|"} + phoneKeys + QStringList{"|", "|"} +
                                          QStringList{"battery:L::0", "gps:L::0", "network:L::0"} +
                                          phoneLow + tail + QStringList{overview}
                                   << phoneStripHead + QStringList{"_", "back", "home", "overview"};
        const QStringList volume{"sound-up:H:Ctrl++:0", "sound-down:H:Ctrl+-:0"};
        const QStringList tvLow{"bug-report:L::0", "settings:L::1", "about:L::1", "help:L::1"};
        QTest::newRow("tv") << "tv" << 6.5
                            << QStringList{"|"} + volume +
                                   QStringList{"|", "|", "remotecontrol:H::0"} + tvLow + tail
                            << QStringList{"|", "sound-up",      "sound-down", "|",    "screenshot",
                                           "|", "remotecontrol", "_",          "back", "home"};
        // A car differs from a tv only by the missing remote control, so the strip's last line is
        // followed directly by the spacer.
        QTest::newRow("car") << "car" << 6.5
                             << QStringList{"|"} + volume + QStringList{"|", "|"} + tvLow + tail
                             << QStringList{"|", "sound-up", "sound-down", "|",   "screenshot",
                                            "|", "_",        "back",       "home"};
        // At 1.4 the diagonal is far below the phone's limit, yet battery, gps and network stay
        // High: the size rule does not reach the wearable.
        QTest::newRow("wearable") << "wearable" << 1.4
                                  << QStringList{"|",
                                                 "battery:H::0",
                                                 "gps:H::0",
                                                 "network:H::0",
                                                 "pushbutton:H::0",
                                                 "|",
                                                 "|",
                                                 "virtualsensor:L::0"} +
                                         QStringList{"bug-report:L::0", "settings:L::1",
                                                     "about:L::1", "help:L::1"} +
                                         tail
                                  << QStringList{"|",          "battery", "gps",        "network",
                                                 "pushbutton", "|",       "screenshot", "|",
                                                 "_",          "back",    "home"};
        // An unknown type still gets the back and home keys. The first "|" of the menu is the
        // strip's opening line, the second belongs to the spacer.
        QTest::newRow("none of the four")
            << "fridge" << 6.5
            << QStringList{"|", "|", "back:H:Ctrl+Backspace:1", "home:H:Ctrl+Shift+H:1"}
            << QStringList{"|", "_", "back", "home"};
    }
    // Normal actions (screenshot, zoom) are buttons only, Low ones menu
    // entries only, High ones both.
    void actionSets()
    {
        QFETCH(QString, type);
        QFETCH(double, diagonal);
        QFETCH(QStringList, menu);
        QFETCH(QStringList, strip);
        // The type must be in the skin before the controller is built, because the constructor
        // chooses the action set from it.
        Skin::GetInstance()->Load(type, 1080, 2340, 0);
        PlayerApi::ToolBar toolBar;
        ToolBarController controller(&toolBar, Sources(diagonal), nullptr);
        // A fresh tool bar starts at ToolBar::kInitialWidth; the controller gives it its own
        // width.
        QCOMPARE(toolBar.width(), ToolBarController::kToolBarWidth);
        QCOMPARE(MenuOf(toolBar), menu);
        QCOMPARE(StripOf(toolBar), strip);
        for (const char* normal : {"screenshot", "zoom"}) {
            // The lookup gives null for an action the type lacks: zoom exists only on the phone,
            // and "fridge" has neither of the two. Both are absent from the menu, and the strip
            // list holds names only, so their shortcut and state are checked here.
            if (DeviceAction* action = controller.GetDeviceAction(normal)) {
                QCOMPARE(action->GetAction()->shortcut(),
                         QKeySequence(QString(normal) == "zoom" ? 0x400005A : 0x6000053));
                QVERIFY(!action->GetAction()->isEnabled());
            }
        }
    }

    void gatingFollowsTheGuestStart_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("gated");
        // The order inside these lists does not matter; the test sorts the names into the
        // controller's order before it compares them with the signals.
        QTest::newRow("phone") << "phone"
                               << QStringList{"battery",       "gps",   "network",    "rotate-left",
                                              "rotate-right",  "zoom",  "screenshot", "bug-report",
                                              "virtualsensor", "power", "sound-up",   "sound-down"};
        QTest::newRow("tv") << "tv"
                            << QStringList{"remotecontrol", "screenshot", "bug-report", "sound-up",
                                           "sound-down"};
        QTest::newRow("wearable") << "wearable"
                                  << QStringList{"battery",    "gps",        "network",
                                                 "screenshot", "bug-report", "virtualsensor",
                                                 "pushbutton"};
    }
    // Before the guest has started every gated action is disabled; on
    // OsStartIsOk each follows its flag and its tip is refreshed, whether or
    // not it changed. The others never change.
    void gatingFollowsTheGuestStart()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, gated);
        Skin::GetInstance()->Load(type, 1080, 2340, 0);
        // The capabilities are the test's own, so the flags raised below do not reach the other
        // tests through the shared member. They are declared before the controller and therefore
        // outlive it.
        VirtualDeviceCapabilities capabilities;
        ToolBarSources sources = Sources();
        sources.capabilities = &capabilities;
        PlayerApi::ToolBar toolBar;
        ToolBarController controller(&toolBar, sources, nullptr);
        QSignalSpy tips(&controller, &ToolBarController::UpdateTips);
        const QStringList always{"settings", "about", "help", "back", "home", "overview"};
        // One comparison covers both groups: gated names must be disabled, the others enabled.
        // Names the type lacks, such as overview on a tv, are skipped.
        for (const QString& name : gated + always) {
            if (DeviceAction* action = controller.GetDeviceAction(name)) {
                QCOMPARE(action->GetAction()->isEnabled(), always.contains(name));
            }
        }

        // Only the battery's and the sound's flags: the two volume keys share one.
        capabilities.SetBatteryCapable(true);
        capabilities.SetSoundCapable(true);
        // The slots run inside the emit, so the spy and the action states can be read right after
        // it without an event loop.
        emit SignalStation::GetInstance()->OsStartIsOk();
        QStringList names;
        for (const QList<QVariant>& emission : tips) {
            names << emission.first().toString();
        }
        // For the tv this gives remotecontrol, screenshot, bug-report, sound-up, sound-down. A tip
        // that is missing, doubled or out of order makes the lists differ.
        QStringList expected;
        // In the controller's own order.
        for (const char* name :
             {"battery", "gps", "network", "remotecontrol", "rotate-left", "rotate-right", "zoom",
              "screenshot", "bug-report", "virtualsensor", "pushbutton", "power", "sound-up",
              "sound-down"}) {
            if (gated.contains(name)) {
                expected << QString("action-") + name;
            }
        }
        QCOMPARE(names, expected);
        for (const QString& name : gated) {
            // On the tv only the two volume keys come on, since it has no battery action for the
            // other flag.
            const bool on = name == "battery" || name.startsWith("sound-");
            QCOMPARE(controller.GetDeviceAction(name)->GetAction()->isEnabled(), on);
        }

        // All on, as the composition root switches them.
        for (auto setter : {&VirtualDeviceCapabilities::SetGpsCapable,
                            &VirtualDeviceCapabilities::SetNetworkCapable,
                            &VirtualDeviceCapabilities::SetRotateCapable,
                            &VirtualDeviceCapabilities::SetPowerCapable,
                            &VirtualDeviceCapabilities::SetBugReportCapable,
                            &VirtualDeviceCapabilities::SetScreenshotCapable,
                            &VirtualDeviceCapabilities::SetRemoteControlCapable,
                            &VirtualDeviceCapabilities::SetVirtualSensorCapable,
                            &VirtualDeviceCapabilities::SetPushButtonCapable,
                            &VirtualDeviceCapabilities::SetZoomCapable}) {
            (capabilities.*setter)(true);
        }
        // Without this the signals of the first start would be counted again: 24 instead of 12 on
        // the phone.
        tips.clear();
        emit SignalStation::GetInstance()->OsStartIsOk();
        QCOMPARE(tips.count(), gated.size());
        for (const QString& name : gated + always) {
            if (DeviceAction* action = controller.GetDeviceAction(name)) {
                QVERIFY2(action->GetAction()->isEnabled(), qPrintable(name));
                // No translation is loaded here, so a leftover line about an incompatible device
                // would show up as its bare key.
                QVERIFY(!action->GetAction()->toolTip().contains("tooltip.incompatible-device"));
            }
        }
    }

    void noCapabilitiesChangeNothing()
    {
        PlayerApi::ToolBar toolBar;
        ToolBarController controller(&toolBar, Sources(6.5, false), nullptr);
        QSignalSpy tips(&controller, &ToolBarController::UpdateTips);
        // The update is called directly, without a guest start. With no capabilities it must
        // return before it touches an action or emits a tip.
        controller.UpdateCapabilities();
        QCOMPARE(tips.count(), 0);
        QVERIFY(!controller.GetDeviceAction("power")->GetAction()->isEnabled());
    }

    // The settings panel's theme switch reaches every action's icon.
    void iconsFollowTheTheme()
    {
        PlayerApi::ToolBar toolBar;
        ToolBarController controller(&toolBar, Sources(), nullptr);
        // Both helpers convert to one pixel format, because images of different formats never
        // compare equal. The icon must hold at least one size, as first() on an empty list is
        // invalid.
        const auto image = [&](const char* name) {
            const QIcon icon = controller.GetDeviceAction(name)->GetAction()->icon();
            return icon.pixmap(icon.availableSizes().first())
                .toImage()
                .convertToFormat(QImage::Format_ARGB32);
        };
        const auto file = [](const QString& path) {
            return QPixmap(path).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        QCOMPARE(image("power"), file(":/light/power-default"));
        QCOMPARE(image("battery"), file(":/light/battery-default"));
        // If the two files looked alike, the dark comparisons below would prove nothing. Two
        // missing files would both give null images, which are equal, and would fail here too.
        QVERIFY(file(":/light/power-default") != file(":/dark/power-default"));
        // The theme goes back to light before the comparisons, because a failing QCOMPARE returns
        // at once and would leave the singleton dark for later tests. The icons stay dark all the
        // same: they are reloaded on SkinChanged, not by SetTheme alone.
        ThemeController::GetInstance()->SetTheme(ThemeController::DARK);
        emit settings_.SkinChanged();
        ThemeController::GetInstance()->SetTheme(ThemeController::LIGHT);
        QCOMPARE(image("power"), file(":/dark/power-default"));
        QCOMPARE(image("battery"), file(":/dark/battery-default"));
        QCOMPARE(image("home"), file(":/dark/home-default"));
    }

    // A language switch re-texts the actions of one set; every re-texted
    // action then shows its shortcut, also those compatible from the start.
    void retranslate()
    {
        PlayerApi::ToolBar toolBar;
        ToolBarController controller(&toolBar, Sources(), nullptr);
        QAction* back = controller.GetDeviceAction("back")->GetAction();
        QAction* power = controller.GetDeviceAction("power")->GetAction();
        // Without a translation the text is the key itself, and an action enabled from the start
        // has a tooltip without its shortcut.
        QCOMPARE(back->text(), QString("toolbar.back"));
        QCOMPARE(back->toolTip(), QString("toolbar.back"));
        {
            TestSupport::Translation english("en");
            QVERIFY(english.IsLoaded());
            // The call stores finished strings in the actions, so they can be checked after the
            // translation object has gone out of scope.
            controller.RetranslatePhoneActions();
        }
        QVERIFY(!back->text().startsWith("toolbar."));
        QCOMPARE(back->toolTip(), back->text() + " (Ctrl+Backspace)");
        // The guest has not started, so power is still marked incompatible and its tooltip has a
        // second line with the reason. That line must be translated as well, not left as a
        // "tooltip." key.
        const QStringList lines = power->toolTip().split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first(), power->text() + " (Ctrl+Shift+P)");
        QVERIFY(!lines.last().startsWith("tooltip."));
        // These are all 18 actions of the phone's set, the same number textsOfEveryType expects
        // for it.
        for (const char* name :
             {"power", "sound-up", "sound-down", "rotate-left", "rotate-right", "zoom",
              "screenshot", "battery", "gps", "network", "virtualsensor", "bug-report", "settings",
              "about", "help", "back", "home", "overview"}) {
            QVERIFY2(!controller.GetDeviceAction(name)->GetAction()->text().startsWith("toolbar."),
                     name);
        }
    }

    void textsOfEveryType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("actions");
        // The counts are menu entries plus the buttons that are not in the menu. For the phone
        // that is 16 entries, plus screenshot and zoom, giving 18; for the tv 9 entries plus
        // screenshot, giving 10.
        QTest::newRow("phone") << "phone" << 18;
        QTest::newRow("tv") << "tv" << 10;
        QTest::newRow("car") << "car" << 9;
        QTest::newRow("wearable") << "wearable" << 12;
    }
    // Every action of every set starts with its text key and has a text of
    // the language after the switch its device type calls.
    void textsOfEveryType()
    {
        QFETCH(QString, type);
        QFETCH(int, actions);
        Skin::GetInstance()->Load(type, 1080, 2340, 0);
        PlayerApi::ToolBar toolBar;
        ToolBarController controller(&toolBar, Sources(), nullptr);
        QList<QAction*> all;
        for (QAction* action : toolBar.GetOverflowMenu()->actions()) {
            if (!action->isSeparator()) {
                all << action;
            }
        }
        for (QWidget* item : toolBar.GetItems()) {
            auto* button = qobject_cast<QToolButton*>(item);
            // Spacers and lines cast to null and drop out. High actions were already collected
            // from the menu and must not be counted twice.
            if (button && !all.contains(button->defaultAction())) {
                all << button->defaultAction();
            }
        }
        QCOMPARE(all.size(), actions);
        for (QAction* action : all) {
            // "toolbar." is 8 characters long, so a longer text means that a real key follows the
            // prefix.
            QVERIFY2(action->text().startsWith("toolbar.") && action->text().size() > 8,
                     qPrintable(action->objectName()));
        }
        TestSupport::Translation english("en");
        QVERIFY(english.IsLoaded());
        if (type == "phone") {
            controller.RetranslatePhoneActions();
        } else if (type == "tv") {
            controller.RetranslateTvActions();
        } else if (type == "car") {
            controller.RetranslateCarActions();
        } else {
            controller.RetranslateWearableActions();
        }
        for (QAction* action : all) {
            // A key without an entry in the language file would come back unchanged and still
            // start with "toolbar.".
            QVERIFY2(!action->text().isEmpty() && !action->text().startsWith("toolbar."),
                     qPrintable(action->objectName()));
        }
    }

    // The tv texts on a car device skip the remote control it does not have.
    void tvTextsOnACar()
    {
        Skin::GetInstance()->Load(Skin::kCar, 1920, 720, 0);
        PlayerApi::ToolBar toolBar;
        ToolBarController controller(&toolBar, Sources(), nullptr);
        QCOMPARE(controller.GetDeviceAction("remotecontrol"), nullptr);
        TestSupport::Translation chinese("cn");
        QVERIFY(chinese.IsLoaded());
        // The call looks up an action that is null here and must pass over it; the home text below
        // shows that the rest of the set was still translated.
        controller.RetranslateTvActions();
        QVERIFY(!controller.GetDeviceAction("home")->GetAction()->text().startsWith("toolbar."));
    }

    // A long power press of the input module the controller was given
    // starts the key actions' power toggle over.
    void longPowerPressStartsTheToggleOver()
    {
        // The client, the input module and the sources come before the controller, so the
        // controller goes first and never outlives what it was given.
        EmulatorClient noEngine;
        InputModule input(&noEngine, &capabilities_, nullptr);
        ToolBarSources sources = Sources();
        sources.keys.input = &input;
        PlayerApi::ToolBar toolBar;
        ToolBarController controller(&toolBar, sources, nullptr);
        // The flag is a global, so it is set here to make the reset visible whatever an earlier
        // test left in it.
        g_powerToggled = true;
        emit input.PowerLongPressed();
        QVERIFY(!g_powerToggled);
    }

    // The panel actions open the panels they were given.
    void panelActionsOpenTheirPanels()
    {
        PlayerApi::ToolBar toolBar;
        ToolBarController controller(&toolBar, Sources(), nullptr);
        controller.GetDeviceAction("settings")->GetAction()->trigger();
        QVERIFY(settings_.isVisible());
        // The same action opens and closes: a second trigger hides a panel that is showing.
        controller.GetDeviceAction("settings")->GetAction()->trigger();
        QVERIFY(!settings_.isVisible());
    }

    // The controller owns its actions; the strip lets go of them, also of
    // the one whose tip is on screen.
    void actionsGoWithTheController()
    {
        PlayerApi::ToolBar toolBar;
        // Tall enough that the fitting hides no button: 13 buttons of 40 pixels, 3 lines of 1 and
        // a 40-pixel overflow button need 563.
        toolBar.setFixedHeight(600);
        // A QPointer turns null when its object is deleted, which shows below that the actions
        // really went with the controller.
        QPointer<QAction> power;
        QPointer<QAction> about;
        {
            ToolBarController controller(&toolBar, Sources(), nullptr);
            power = controller.GetDeviceAction("power")->GetAction();
            about = controller.GetDeviceAction("about")->GetAction();
            toolBar.show();
            // Sending the event directly brings up the tip without moving the real pointer, so it
            // is on screen when the controller goes.
            QEvent enter(QEvent::Enter);
            QCoreApplication::sendEvent(toolBar.GetButton(power), &enter);
            QVERIFY(toolBar.GetTips()->isVisible());
        }
        QVERIFY(power.isNull());
        QVERIFY(about.isNull());
        // The four are the opening line, the two around the screenshot group and the one that goes
        // with the spacer.
        QCOMPARE(toolBar.GetOverflowMenu()->actions().count(), 4);  // the separators stay
        // The name belongs to a deleted action, the very one the tip was showing. The strip must
        // neither reach for it nor take the tip down.
        toolBar.OnUpdateTips("action-power");
        QVERIFY(toolBar.GetTips()->isVisible());
    }

private:
    TestSupport::DeviceFolder device_;
    // The tests raise no flag on this one directly; the gating test, which needs flags, brings its
    // own.
    VirtualDeviceCapabilities capabilities_;
    WidgetSettings settings_{NoFolder, nullptr};
};

// The macro creates the QApplication before the test object. That order is needed because
// settings_ is a widget and is built together with the fixture.
QTEST_MAIN(TestToolBarController)
#include "tst_toolbarcontroller.moc"
