// The composition root: "config.ini" read into the display as seen in the
// orientation, what it builds and who owns it (modules without a parent,
// panels in the skinned window), the theme switch reaching the themed panels
// and the toolbar once, the capabilities switched on by the guest's start
// (never the snapshot one), the orientation written back, and a second root
// refused.
#include <QComboBox>
#include <QMap>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include "app/SignalStation.h"
#include "engine/BatteryModule.h"
#include "engine/BugReportModule.h"
#include "engine/GpsModule.h"
#include "engine/InputModule.h"
#include "engine/NetworkModule.h"
#include "engine/RemoteControlModule.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "engine/VirtualSensorModule.h"
#include "panels/gps/WidgetGps.h"
#include "panels/WidgetAbout.h"
#include "panels/WidgetBattery.h"
#include "panels/WidgetBugReport.h"
#include "panels/WidgetGesture.h"
#include "panels/WidgetNetwork.h"
#include "panels/WidgetPushButton.h"
#include "panels/WidgetRemoteControl.h"
#include "panels/WidgetSettings.h"
#include "panels/WidgetVirtualSensor.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/FeatureModules.h"
#include "tests/support/PanelsByName.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/ProgramWindow.h"
#include "tests/support/TestSupport.h"
#include "uikit/Skin.h"
#include "uikit/ThemeController.h"
#include "window/EmulatorUiController.h"
#include "window/EmulatorWindowEvent.h"
#include "window/PlayerSkinnedWindow.h"
#include "window/SkinView.h"
#include "window/toolbar/KeyAction.h"
#include "window/toolbar/PanelAction.h"
#include "window/toolbar/ToolBar.h"
#include "window/toolbar/ToolBarController.h"
#include "window/toolbar/ToolBarWidget.h"
#include "window/toolbar/WindowManagementWidget.h"

namespace {
constexpr char kSecondRootVariable[] = "EMU_TEST_SECOND_ROOT";

// QObject::receivers is protected; a member pointer named through a derived
// class may call it on any object.
struct Receivers : QObject {
    static int Of(const QObject* sender, const char* signal)
    {
        return (sender->*(&Receivers::receivers))(signal);
    }
};

// Whether receiver's slot is connected to the settings panel's SkinChanged;
// the connection is left as it was.
template <typename Receiver>
bool HearsSkinChanged(WidgetSettings* settings, Receiver* receiver)
{
    const bool connected = QObject::disconnect(settings, &WidgetSettings::SkinChanged, receiver,
                                               &Receiver::OnSkinChanged);
    if (connected) {
        QObject::connect(settings, &WidgetSettings::SkinChanged, receiver,
                         &Receiver::OnSkinChanged);
    }
    return connected;
}

void Choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    emit box->textActivated(box->itemText(index));
}

// The text of a key in the built translation of a language alone.
QString TextIn(const QString& language, const char* context, const char* key)
{
    QTranslator translator;
    if (!translator.load(QStringLiteral("emulator_") + language,
                         TestSupport::BuiltTranslations())) {
        return QString();
    }
    return translator.translate(context, key);
}
}  // namespace

class TestEmulatorUiController : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(device_.IsValid());
        // As start-up does before the window is built.
        QVERIFY(TestSupport::UseProgramLook());
        QVERIFY(TestSupport::ProgramUi());
    }

    void readDeviceGeometry_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("display");
        QTest::addColumn<double>("diagonal");
        QTest::addColumn<QString>("type");
        const QByteArray size = "hw.lcd.width=720\nhw.lcd.height=1280\n";
        QTest::newRow("portrait") << size + "hw.layout=portrait\ndiagonalSize=5.5\ndeviceType=tv"
                                  << 0 << QSize(720, 1280) << 5.5 << "tv";
        QTest::newRow("reverse_landscape")
            << size + "hw.layout=reverse_landscape" << 1 << QSize(1280, 720) << 6.5 << "phone";
        QTest::newRow("reverse_portrait")
            << size + "hw.layout=reverse_portrait" << 2 << QSize(720, 1280) << 6.5 << "phone";
        QTest::newRow("landscape") << size + "hw.layout=landscape\ndeviceType=car" << 3
                                   << QSize(1280, 720) << 6.5 << "car";
        // Out of range or not listed: the config defaults.
        QTest::newRow("invalid values")
            << QByteArray(
                   "hw.layout=sideways\nhw.lcd.width=100\nhw.lcd.height=9000\n"
                   "diagonalSize=30\ndeviceType=fridge")
            << 0 << QSize(1080, 2340) << 6.5 << "phone";
        QTest::newRow("layout of another case")
            << size + "hw.layout=Landscape" << 0 << QSize(720, 1280) << 6.5 << "phone";
    }
    void readDeviceGeometry()
    {
        QFETCH(QByteArray, config);
        QFETCH(int, orientation);
        QFETCH(QSize, display);
        QFETCH(double, diagonal);
        QFETCH(QString, type);
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(config);
        file.close();
        FoundationConfig foundation(path);
        QVERIFY(foundation.Load());
        const auto geometry = EmulatorUiController::ReadDeviceGeometry(&foundation);
        QCOMPARE(geometry.orientation, orientation);
        QCOMPARE(QSize(geometry.width, geometry.height), display);
        QCOMPARE(geometry.diagonalSize, diagonal);
        QCOMPARE(geometry.deviceType, type);
    }

    // Without a config every value is the one a config without keys gives.
    void readDeviceGeometryWithoutConfig()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("config.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        FoundationConfig empty(path);
        QVERIFY(empty.Load());
        const auto none = EmulatorUiController::ReadDeviceGeometry(nullptr);
        const auto blank = EmulatorUiController::ReadDeviceGeometry(&empty);
        QCOMPARE(none.orientation, 0);
        QCOMPARE(QSize(none.width, none.height), QSize(1080, 2340));
        QCOMPARE(none.diagonalSize, 6.5);
        QCOMPARE(none.deviceType, QString("phone"));
        QCOMPARE(none.orientation, blank.orientation);
        QCOMPARE(QSize(none.width, none.height), QSize(blank.width, blank.height));
        QCOMPARE(none.diagonalSize, blank.diagonalSize);
        QCOMPARE(none.deviceType, blank.deviceType);
    }

    void whatItBuilds()
    {
        EmulatorUiController* ui = TestSupport::ProgramUi();
        QCOMPARE(ui->GetCapabilities()->parent(), ui);
        QCOMPARE(ui->GetDiagonalSize(), 6.5);
        for (QObject* module : TestSupport::FeatureModules(ui)) {
            QVERIFY(module);
            QCOMPARE(module->parent(), nullptr);
        }
        PlayerSkinnedWindow* window = ui->GetSkinnedWindow();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Emulator - ") + device_.Name());
        QCOMPARE(ui->GetWindowEvent()->parent(), ui->GetSkinView());
        QCOMPARE(window->GetOrientation(), 0);
        QCOMPARE(window->GetImageWidth(), Skin::GetInstance()->GetImageWidth());
        QVERIFY(Skin::GetInstance()->IsPhone());
        const QMap<QString, Panel*> panels = TestSupport::PanelsByName(ui);
        for (auto it = panels.begin(); it != panels.end(); ++it) {
            Panel* panel = it.value();
            QVERIFY2(panel, qPrintable(it.key()));
            QCOMPARE(panel->parentWidget(), window);
            QVERIFY(!panel->isVisible());
        }
        QCOMPARE(ui->property("batteryPanel").value<Panel*>(), ui->GetBatteryPanel());
        QCOMPARE(ui->property("gpsPanel").value<Panel*>(), ui->GetGpsPanel());
        QCOMPARE(static_cast<Panel*>(ui->GetBatteryWidget()), ui->GetBatteryPanel());
        QCOMPARE(static_cast<Panel*>(ui->GetGpsWidget()), ui->GetGpsPanel());
    }

    void themeSwitchReachesThemedPanels()
    {
        EmulatorUiController* ui = TestSupport::ProgramUi();
        WidgetSettings* settings = ui->GetSettingsPanel();
        // Each panel type has its own slot: the check is made once per type.
        const auto hears = [settings](auto* panel) {
            return HearsSkinChanged(settings, panel) ? QByteArray()
                                                     : QByteArray(panel->metaObject()->className());
        };
        for (const QByteArray& deaf :
             {hears(ui->GetGpsWidget()), hears(ui->GetBatteryWidget()),
              hears(ui->GetRemoteControlPanel()), hears(ui->GetAboutPanel()),
              hears(ui->GetPushButtonPanel())}) {
            QVERIFY2(deaf.isEmpty(), deaf.constData());
        }
    }

    void toolBarHostMadeOnce()
    {
        EmulatorUiController* ui = TestSupport::ProgramUi();
        WidgetSettings* settings = ui->GetSettingsPanel();
        const int before = Receivers::Of(settings, SIGNAL(SkinChanged()));
        ToolBarWidget* host = ui->GetToolBarWidget();
        QVERIFY(host);
        QCOMPARE(ui->GetWindowManagementWidget(), host->GetWindowManagementWidget());
        QVERIFY(HearsSkinChanged(settings, host->GetWindowManagementWidget()));
        QVERIFY(HearsSkinChanged(settings, host->GetToolBar()));
        const int after = Receivers::Of(settings, SIGNAL(SkinChanged()));
        QVERIFY(after >= before + 2);
        QCOMPARE(ui->GetToolBarWidget(), host);
        QCOMPARE(Receivers::Of(settings, SIGNAL(SkinChanged())), after);
        // The main window would lay it out; here it goes with the window.
        host->setParent(ui->GetSkinnedWindow());
    }

    // The tool bar opens the panels of the controller that built it.
    void toolBarOpensItsControllersPanels()
    {
        EmulatorUiController* ui = TestSupport::ProgramUi();
        ToolBarController* toolBar = ui->GetToolBarWidget()->GetToolBarController();
        const QList<QPair<const char*, Panel*>> panels{
            {"battery", ui->GetBatteryPanel()},      {"gps", ui->GetGpsPanel()},
            {"network", ui->GetNetworkPanel()},      {"virtualsensor", ui->GetVirtualSensorPanel()},
            {"bug-report", ui->GetBugReportPanel()}, {"settings", ui->GetSettingsPanel()},
            {"about", ui->GetAboutPanel()}};
        for (const auto& [name, panel] : panels) {
            auto* action = qobject_cast<PanelAction*>(toolBar->GetDeviceAction(name));
            QVERIFY2(action, name);
            QVERIFY2(action->GetPanel() == panel, name);
        }
    }

    void flagsFollowTheGuestStart()
    {
        const QStringList names = {
            "action-rotate-left", "action-rotate-right", "action-battery",
            "action-gps",         "action-network",      "action-remotecontrol",
            "action-sound-up",    "action-sound-down",   "action-power",
            "action-back",        "action-home",         "action-overview",
            "action-bug-report",  "action-screenshot",   "action-virtualsensor",
            "action-record",      "action-pushbutton",   "action-zoom"};
        VirtualDeviceCapabilities* caps = TestSupport::ProgramUi()->GetCapabilities();
        QVERIFY(caps);
        for (const QString& name : names) {
            QVERIFY2(!caps->IsCapable(name), qPrintable(name));
        }
        emit SignalStation::GetInstance()->OsStartIsOk();
        emit SignalStation::GetInstance()->OsStartIsOk();
        for (const QString& name : names) {
            QVERIFY2(caps->IsCapable(name), qPrintable(name));
        }
        QVERIFY(!caps->IsCapable("action-snapshot"));
        QVERIFY(!caps->IsSnapshotCapable());
    }

    // The input module, below the window, is handed the capability object
    // and the skin view's flash; the tool bar hears its long power press.
    void inputModuleGetsTheWindowsParts()
    {
        EmulatorUiController* ui = TestSupport::ProgramUi();
        InputModule* input = InputModule::GetInstance();
        QCOMPARE(input->GetCapabilities(), ui->GetCapabilities());
        QCOMPARE(input->GetScreenshotFlash(), static_cast<ScreenshotFlash*>(ui->GetSkinView()));
        QVERIFY(ui->GetToolBarWidget());
        g_powerToggled = true;
        emit input->PowerLongPressed();
        QVERIFY(!g_powerToggled);
    }

    // The language goes first, then the theme is applied again (the style
    // sheet's fonts follow the language), then both signals in order.
    void languageChoiceSwitchesStoresAndAnnounces_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Chinese") << 1 << "cn";
        QTest::newRow("English, already in effect") << 0 << "en";
    }
    void languageChoiceSwitchesStoresAndAnnounces()
    {
        QFETCH(int, index);
        QFETCH(QString, stored);
        WidgetSettings* panel = TestSupport::ProgramUi()->GetSettingsPanel();
        Choose(panel->findChild<QComboBox*>(QStringLiteral("SkinComboBox")), 1);
        QStringList order;
        QObject context;
        connect(panel, &WidgetSettings::SkinChanged, &context, [&] {
            const QSettings file(device_.Folder() + QStringLiteral("/marlek-settings.cfg"),
                                 QSettings::IniFormat);
            order << QStringLiteral("skin ") + file.value("Settting/language.name").toString();
        });
        connect(panel, &WidgetSettings::LanguageChanged, &context,
                [&] { order << QStringLiteral("language"); });
        const int before = qApp->findChildren<QTranslator*>().size();

        Choose(panel->findChild<QComboBox*>(QStringLiteral("LanguageComboBox")), index);
        QCOMPARE(order,
                 QStringList({QStringLiteral("skin ") + stored, QStringLiteral("language")}));
        QCOMPARE(qApp->findChildren<QTranslator*>().size(), before + 1);
        QCOMPARE(ThemeController::GetInstance()->GetThemeIndex(), 1);
        QCOMPARE(QCoreApplication::translate("WidgetSettings", "General"),
                 TextIn(stored, "WidgetSettings", "General"));
    }

    void saveOrientationAfterTwoRightTurns()
    {
        EmulatorUiController* ui = TestSupport::ProgramUi();
        PlayerSkinnedWindow* window = ui->GetSkinnedWindow();
        QCOMPARE(device_.StoredLayout(), QStringLiteral("portrait"));
        window->Rotate(1, 90.0);
        ui->SaveOrientation();
        QCOMPARE(device_.StoredLayout(), QStringLiteral("reverse_landscape"));
        window->Rotate(2, 90.0);
        ui->SaveOrientation();
        QCOMPARE(device_.StoredLayout(), QStringLiteral("reverse_portrait"));
        window->Rotate(3, 90.0);
        ui->SaveOrientation();
        QCOMPARE(device_.StoredLayout(), QStringLiteral("landscape"));
    }

    // A second root would build a window beside the first that no switch of
    // the first reaches: the program ends at once, saying why. Run in a child
    // of this test program, which builds its own first.
    void secondRootEndsTheProgram()
    {
        if (qEnvironmentVariableIsSet(kSecondRootVariable)) {
            EmulatorUiController second(TestSupport::BuiltTranslations());
            return;
        }
        // The child ends without removing its folders: they go with this one.
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kSecondRootVariable, "1");
        env.insert("TMPDIR", temp.path());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"secondRootEndsTheProgram"});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray errors = child.readAllStandardError() + child.readAllStandardOutput();
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY2(errors.contains("A second UI composition root in one process"),
                 errors.constData());
    }

    void cleanupTestCase()
    {
        // What the main window does at the end: the tree goes, the getters say so.
        EmulatorUiController* ui = TestSupport::ProgramUi();
        // Without the main window's layout the skin view is not in the tree yet.
        delete ui->GetSkinView();
        delete ui->GetSkinnedWindow();
        QCOMPARE(ui->GetSkinnedWindow(), nullptr);
        QCOMPARE(ui->GetSkinView(), nullptr);
        QCOMPARE(ui->GetWindowEvent(), nullptr);
        QCOMPARE(ui->GetBatteryPanel(), nullptr);
        QCOMPARE(ui->GetWindowManagementWidget(), nullptr);
        QCOMPARE(InputModule::GetInstance()->GetScreenshotFlash(), nullptr);
        ui->SaveOrientation();
        QCOMPARE(device_.StoredLayout(), QStringLiteral("landscape"));
    }

private:
    TestSupport::DeviceFolder device_;
};

QTEST_MAIN(TestEmulatorUiController)
#include "tst_emulatoruicontroller.moc"
