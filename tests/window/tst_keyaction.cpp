// The toolbar's key actions against the stand-in engine: what a press, a
// release and a trigger send for each key, the press/release pairing (also
// through a held tool button), rotation turning the window before the device,
// the zoom rule with its signals, the power key in zoom mode, the delayed
// release of a tv volume trigger and the help address.
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QToolButton>

#include "engine/InputModule.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "engine/VolumeSettingThread.h"
#include "tests/support/CountingVolume.h"
#include "tests/support/FeatureDevice.h"
#include "tests/support/UrlRecorder.h"
#include "uikit/Skin.h"
#include "window/toolbar/KeyAction.h"
#include "window/toolbar/ToolBar.h"

using Device = TestSupport::FeatureDevice;
using TestSupport::CountingVolume;

namespace {
constexpr int kWindowId = 4321;

// "<event type>/<key>" of a sendKey request: 0 down, 1 up, 2 press.
QString KeyText(const QJsonObject& request)
{
    return QStringLiteral("%1/%2")
        .arg(request.value("eventType").toInt())
        .arg(request.value("key").toString());
}
}  // namespace

class TestKeyAction : public QObject {
    Q_OBJECT

private:
    QStringList SentKeys() const
    {
        QStringList keys;
        for (const QJsonObject& request : device_.Requests("sendKey")) {
            keys << KeyText(request);
        }
        return keys;
    }

    // The test's input module and a window that records its turns.
    KeyTargets Targets()
    {
        return {
            input_.get(),
            [this](int orientation, double angle) { rotations_ << qMakePair(orientation, angle); },
            TestSupport::RecordUrls(opened_)};
    }

    void ResetInput(bool tv = false)
    {
        input_.reset();
        Skin::GetInstance()->Load(tv ? Skin::kTv : Skin::kPhone, 1080, 2340, 0);
        input_ = std::make_unique<InputModule>(device_.Client(), &capabilities_, nullptr,
                                               std::make_unique<CountingVolume>(&volumeSets_));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(device_.IsStarted());
        QVERIFY(device_.WaitBooted());
        capabilities_.SetRotateCapable(true);
        capabilities_.SetSoundCapable(true);
        capabilities_.SetPowerCapable(true);
        capabilities_.SetBackCapable(true);
        capabilities_.SetHomeCapable(true);
        capabilities_.SetOverviewCapable(true);
        capabilities_.SetScreenshotCapable(true);
    }
    void cleanupTestCase() { input_.reset(); }
    void init()
    {
        UiConfig* ui = device_.Ui();
        QVERIFY(ui->SetScreenWidth(1080));
        QVERIFY(ui->SetScreenHeight(2340));
        QVERIFY(ui->SetRotation(0));
        QVERIFY(ui->SetWindowId(kWindowId));
        ResetInput();
        g_zoomMode = false;
        g_powerToggled = false;
        g_keyOrientation = 0;
        rotations_.clear();
        opened_.clear();
        volumeSets_ = 0;
        device_.Record().Clear();
    }

    void triggerSendsTheKey_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("back") << "back" << QStringList{"2/GoBack"};
        QTest::newRow("home") << "home" << QStringList{"2/GoHome"};
        QTest::newRow("overview") << "overview" << QStringList{"2/AppSwitch"};
        QTest::newRow("volume up")
            << "sound-up" << QStringList{"0/AudioVolumeUp", "1/AudioVolumeUp"};
        QTest::newRow("volume down")
            << "sound-down" << QStringList{"0/AudioVolumeDown", "1/AudioVolumeDown"};
        QTest::newRow("power") << "power" << QStringList{"0/Power", "1/Power"};
        // Neither is a device key.
        QTest::newRow("zoom") << "zoom" << QStringList{};
        QTest::newRow("help") << "help" << QStringList{};
    }
    // A shortcut or menu entry: press and release at once, on the GUI thread.
    void triggerSendsTheKey()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, sent);
        KeyAction action(name, Targets(), nullptr);
        action.Connect(nullptr);
        action.GetAction()->trigger();
        QVERIFY(!action.IsPressed());
        QCOMPARE(SentKeys(), sent);
    }

    // Presses and releases pair up: a second press or a release without a
    // press sends nothing.
    void pressAndReleasePair()
    {
        KeyAction action("sound-up", Targets(), nullptr);
        action.KeyRelease();
        QCOMPARE(SentKeys(), QStringList{});
        action.KeyPress();
        action.KeyPress();
        QVERIFY(action.IsPressed());
        QCOMPARE(SentKeys(), QStringList{"0/AudioVolumeUp"});
        // A trigger while held is the tool button's own click: ignored.
        action.OnTriggered();
        QCOMPARE(SentKeys(), QStringList{"0/AudioVolumeUp"});
        action.KeyRelease();
        action.KeyRelease();
        QVERIFY(!action.IsPressed());
        QCOMPARE(SentKeys(), (QStringList{"0/AudioVolumeUp", "1/AudioVolumeUp"}));
    }

    // Through its tool button: holding the button holds the key, and a click
    // gives one press and one release although it also triggers the action.
    void toolButtonHoldsTheKey()
    {
        PlayerApi::ToolBar toolBar;
        KeyAction action("power", Targets(), nullptr);
        action.SetPriority(QAction::HighPriority);
        toolBar.AddAction(action.GetAction());
        action.Connect(&toolBar);
        QToolButton* button = toolBar.GetButton(action.GetAction());
        QVERIFY(button);
        toolBar.show();

        QTest::mousePress(button, Qt::LeftButton);
        QVERIFY(action.IsPressed());
        QCOMPARE(SentKeys(), QStringList{"0/Power"});
        QTest::mouseRelease(button, Qt::LeftButton);
        QVERIFY(!action.IsPressed());
        QCOMPARE(SentKeys(), (QStringList{"0/Power", "1/Power"}));
        QVERIFY(g_powerToggled);

        device_.Record().Clear();
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(SentKeys(), (QStringList{"0/Power", "1/Power"}));
        QVERIFY(!g_powerToggled);
    }

    void rotation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<double>("angle");
        QTest::newRow("left from portrait") << "rotate-left" << 0 << 3 << -90.0;
        QTest::newRow("right from landscape") << "rotate-right" << 3 << 0 << 90.0;
        QTest::newRow("right from portrait") << "rotate-right" << 0 << 1 << 90.0;
        QTest::newRow("left from reverse landscape") << "rotate-left" << 1 << 0 << -90.0;
        // The window never gets an index outside 0 to 3.
        QTest::newRow("right from a far negative index") << "rotate-right" << -6 << 3 << 90.0;
    }
    // The window turns first, to the orientation the device then takes, and
    // the device's rotation reaches the engine.
    void rotation()
    {
        QFETCH(QString, name);
        QFETCH(int, from);
        QFETCH(int, orientation);
        QFETCH(double, angle);
        input_->SetOrientation(from);
        KeyAction action(name, Targets(), nullptr);
        action.OnTriggered();
        QCOMPARE(g_keyOrientation, orientation);
        QCOMPARE(rotations_.size(), 1);
        QCOMPARE(rotations_.first().first, orientation);
        QCOMPARE(rotations_.first().second, angle);
        QCOMPARE(input_->GetOrientation(), orientation);
        const QStringList rotations{"EmulatorRotateLeft", "EmulatorRotateRight"};
        const QString call = rotations.at(name == "rotate-left" ? 0 : 1);
        QVERIFY2(QTest::qWaitFor([&] { return device_.CallsOf(rotations) == QStringList{call}; },
                                 TestSupport::kComesWithinMs),
                 qPrintable(device_.CallsOf(rotations).join(',')));
    }

    // Zoom mode locks the rotation keys and the power key.
    void zoomModeLocksRotationAndPower()
    {
        g_zoomMode = true;
        for (const char* name : {"rotate-left", "rotate-right"}) {
            KeyAction action(name, Targets(), nullptr);
            action.OnTriggered();
        }
        QCOMPARE(g_keyOrientation, 0);
        QCOMPARE(input_->GetOrientation(), 0);
        QVERIFY(rotations_.isEmpty());

        KeyAction power("power", Targets(), nullptr);
        power.KeyPress();
        QVERIFY(power.IsPressed());
        QVERIFY(!g_powerToggled);
        power.KeyRelease();
        QVERIFY(!power.IsPressed());
        QTest::qWait(50);  // room for a key or a turn, which must not come
        QCOMPARE(device_.CallsOf({"sendKey", "EmulatorRotateLeft", "EmulatorRotateRight"}),
                 QStringList{});
        QVERIFY(g_zoomMode);
    }

    void zoomRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("keyOrientation");
        QTest::addColumn<bool>("powerToggled");
        QTest::addColumn<bool>("zoomBefore");
        QTest::addColumn<bool>("zoomAfter");
        QTest::addColumn<int>("enter");
        QTest::addColumn<int>("exit");
        QTest::newRow("zoom on") << "zoom" << 0 << false << false << true << 1 << 0;
        QTest::newRow("zoom off") << "zoom" << 0 << false << true << false << 0 << 1;
        QTest::newRow("reverse landscape") << "zoom" << 1 << false << false << false << 0 << 0;
        QTest::newRow("reverse portrait") << "zoom" << 2 << false << false << false << 0 << 0;
        QTest::newRow("landscape") << "zoom" << 3 << false << false << false << 0 << 0;
        QTest::newRow("screen off") << "zoom" << 0 << true << false << false << 0 << 0;
        // Every other release in portrait with the screen on repeats the state.
        QTest::newRow("back, zoom on") << "back" << 0 << false << true << true << 1 << 0;
        QTest::newRow("back, zoom off") << "back" << 0 << false << false << false << 0 << 1;
    }
    void zoomRule()
    {
        QFETCH(QString, name);
        QFETCH(int, keyOrientation);
        QFETCH(bool, powerToggled);
        QFETCH(bool, zoomBefore);
        QFETCH(bool, zoomAfter);
        QFETCH(int, enter);
        QFETCH(int, exit);
        g_keyOrientation = keyOrientation;
        g_powerToggled = powerToggled;
        g_zoomMode = zoomBefore;
        QSignalSpy entered(input_.get(), &InputModule::EnterZoom);
        QSignalSpy exited(input_.get(), &InputModule::ExitZoom);
        KeyAction action(name, Targets(), nullptr);
        action.OnTriggered();
        QCOMPARE(g_zoomMode, zoomAfter);
        QCOMPARE(KeyAction::IsZoomMode(), zoomAfter);
        QCOMPARE(entered.count(), enter);
        QCOMPARE(exited.count(), exit);
    }

    // Two releases of zoom in portrait with the screen on: in, then out.
    void zoomTwice()
    {
        QSignalSpy entered(input_.get(), &InputModule::EnterZoom);
        QSignalSpy exited(input_.get(), &InputModule::ExitZoom);
        KeyAction zoom("zoom", Targets(), nullptr);
        zoom.OnTriggered();
        QCOMPARE(entered.count(), 1);
        QCOMPARE(exited.count(), 0);
        zoom.OnTriggered();
        QCOMPARE(entered.count(), 1);
        QCOMPARE(exited.count(), 1);
        QVERIFY(!g_zoomMode);
    }

    // The zoom key tells the input module when zoom mode flips: a power press
    // that reaches the module straight is refused while it is on.
    void zoomModeReachesTheInputModule()
    {
        KeyAction zoom("zoom", Targets(), nullptr);
        zoom.OnTriggered();
        QVERIFY(g_zoomMode);
        input_->PowerPressed();
        QVERIFY(!input_->findChild<QTimer*>("powerTimer")->isActive());
        QCOMPARE(SentKeys(), QStringList{});
        zoom.OnTriggered();
        QVERIFY(!g_zoomMode);
        input_->PowerPressed();
        QVERIFY(input_->findChild<QTimer*>("powerTimer")->isActive());
        input_->PowerReleased();
        QCOMPARE(SentKeys(), (QStringList{"0/Power", "1/Power"}));
    }

    // The key orientation is not read from the device: a device that starts
    // in landscape can still switch zoom on before any rotation.
    void keyOrientationStartsAtZero()
    {
        input_->SetOrientation(3);
        KeyAction zoom("zoom", Targets(), nullptr);
        zoom.OnTriggered();
        QVERIFY(g_zoomMode);
    }

    // Power flips the screen flag on every accepted press; a long press
    // leaves it clear.
    void powerToggle()
    {
        KeyAction power("power", Targets(), nullptr);
        power.OnTriggered();
        QVERIFY(g_powerToggled);
        power.OnTriggered();
        QVERIFY(!g_powerToggled);
        power.KeyPress();
        QVERIFY(g_powerToggled);
        KeyAction::ResetPowerState();
        power.KeyRelease();
        QVERIFY(!g_powerToggled);
    }

    // On a tv the volume shortcut holds the key for a moment, so that the
    // host volume steps; elsewhere the release comes at once.
    void tvVolumeTriggerReleasesLater()
    {
        ResetInput(true);
        KeyAction up("sound-up", Targets(), nullptr);
        up.OnTriggered();
        QVERIFY(up.IsPressed());
        QVERIFY(QTest::qWaitFor([&] { return !up.IsPressed(); }, TestSupport::kComesWithinMs));
        QCOMPARE(SentKeys(), QStringList{});
        QVERIFY(QTest::qWaitFor([&] { return volumeSets_ > 0; }, TestSupport::kComesWithinMs));
        // The stepper has stopped: the count settles.
        QTest::qWait(3 * VolumeSettingThread::kStepIntervalMs);
        const int settled = volumeSets_;
        // Room for more steps, which must not come.
        QTest::qWait(3 * VolumeSettingThread::kStepIntervalMs);
        QCOMPARE(volumeSets_.load(), settled);
    }

    void helpOpensTheDocumentation()
    {
        KeyAction help("help", Targets(), nullptr);
        help.OnTriggered();
        QCOMPARE(opened_.size(), 1);
        // Without a translation the key itself comes back.
        QCOMPARE(opened_.first(), QUrl(DeviceAction::kHelpWebsiteKey, QUrl::TolerantMode));
        QCOMPARE(SentKeys(), QStringList{});
    }

private:
    Device device_;
    VirtualDeviceCapabilities capabilities_;
    std::atomic_int volumeSets_{0};
    std::unique_ptr<InputModule> input_;
    QList<QPair<int, double>> rotations_;
    QList<QUrl> opened_;
};

QTEST_MAIN(TestKeyAction)
#include "tst_keyaction.moc"
