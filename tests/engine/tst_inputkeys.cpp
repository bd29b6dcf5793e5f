// The input module's keys against the stand-in engine and connector: what
// each key sends and its gate, the TV volume keys stepping the host instead,
// the power key keeping the screen-on flag and the window record in step
// (short press, long press, zoom mode), and the screen watch acting only on a
// real answer of the guest, started once.
#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

#include "engine/InputModule.h"
#include "engine/VirtualDeviceCapabilities.h"
#include "tests/support/CountingVolume.h"
#include "tests/support/FeatureDevice.h"
#include "tests/support/WindowRecord.h"
#include "tools/engine/EngineControl.h"
#include "uikit/Skin.h"

using Device = TestSupport::FeatureDevice;
using TestSupport::CountingVolume;
using TestSupport::Decode;
using TestSupport::ReadSegment;

namespace {
constexpr int kWindowId = 4321;

using Key = void (InputModule::*)();
// Lets a data row name a key as text. QMap::value() gives a null member pointer for an unknown
// name, and calling through that is undefined, so each name in the "method" column has to be
// present here, spelled the same.
const QMap<QString, Key>& Keys()
{
    static const QMap<QString, Key> keys{
        {"GoBack", &InputModule::GoBack},
        {"GoHome", &InputModule::GoHome},
        {"AppSwitch", &InputModule::AppSwitch},
        {"GoBackReleased", &InputModule::GoBackReleased},
        {"GoHomeReleased", &InputModule::GoHomeReleased},
        {"AppSwitchReleased", &InputModule::AppSwitchReleased},
        {"ScreenshotPressed", &InputModule::ScreenshotPressed},
        {"AudioVolumeUpPressed", &InputModule::AudioVolumeUpPressed},
        {"AudioVolumeUpReleased", &InputModule::AudioVolumeUpReleased},
        {"AudioVolumeDownPressed", &InputModule::AudioVolumeDownPressed},
        {"AudioVolumeDownReleased", &InputModule::AudioVolumeDownReleased},
        {"PowerPressed", &InputModule::PowerPressed},
    };
    return keys;
}

using Setter = void (VirtualDeviceCapabilities::*)(bool);
// Serves two uses: looking up one gate by the name in the "capability" column, and looping over
// the values to open all of these gates. Rotation is not among them, so a test that turns the
// screen has to set that capability itself.
const QMap<QString, Setter>& Setters()
{
    static const QMap<QString, Setter> setters{
        {"back", &VirtualDeviceCapabilities::SetBackCapable},
        {"home", &VirtualDeviceCapabilities::SetHomeCapable},
        {"overview", &VirtualDeviceCapabilities::SetOverviewCapable},
        {"screenshot", &VirtualDeviceCapabilities::SetScreenshotCapable},
        {"sound", &VirtualDeviceCapabilities::SetSoundCapable},
        {"power", &VirtualDeviceCapabilities::SetPowerCapable},
    };
    return setters;
}

// Flattens a request to "codeType/eventType/keyCode/key/text" so that whole requests compare as
// strings. A field missing from the JSON reads as 0 or as empty text: a power press without text
// gives "1/0/0/Power/", with the slash still at the end. Key and text go into one arg() call, so a
// percent sequence inside the key is not taken for the next place marker.
QString KeyText(const QJsonObject& request)
{
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(request.value("codeType").toInt())
        .arg(request.value("eventType").toInt())
        .arg(request.value("keyCode").toInt())
        .arg(request.value("key").toString(), request.value("text").toString());
}
}  // namespace

class TestInputKeys : public QObject {
    Q_OBJECT

private:
    // Covers the requests since the record was last cleared. Tests compare the full list, so an
    // extra or a reordered key fails them just as a missing one does.
    QStringList SentKeys() const
    {
        QStringList keys;
        for (const QJsonObject& request : device_.Requests("sendKey")) {
            keys << KeyText(request);
        }
        return keys;
    }

    // Turns the module's screen-on flag off with one short press.
    void ScreenOff(InputModule& input)
    {
        // The release follows at once, before the long-press timer can fire, so it counts as a
        // short press. The module has to start with its screen flag on and its power gate open.
        input.PowerPressed();
        input.PowerReleased();
        // A failing QVERIFY returns from this helper only; the calling test records the failure
        // but runs on.
        QVERIFY(!input.IsScreenOn());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(device_.IsStarted());
        QVERIFY(device_.WaitBooted());
        QVERIFY(device_.Connect());
        // The skin decides where the volume keys go: with the phone skin they are sent to the
        // guest, with the TV skin they step the host.
        Skin::GetInstance()->Load(Skin::kPhone, 1080, 2340, 0);
        for (const Setter setter : Setters()) {
            (capabilities_.*setter)(true);
        }
    }
    // Qt Test runs this before every test function and again before every data row.
    void init()
    {
        UiConfig* ui = device_.Ui();
        QVERIFY(ui->SetScreenWidth(1080));
        QVERIFY(ui->SetScreenHeight(2340));
        QVERIFY(ui->SetRotation(90));
        QVERIFY(ui->SetWindowId(kWindowId));
        QVERIFY(device_.SetRules({}));
        // The guest's screen as the window believes it at first: on.
        QVERIFY(device_.Guest().SetValue(Standin::GuestState::kScreenOn, true));
        // Cleared last, so that nothing the set-up itself caused is counted as a key of the test.
        device_.Record().Clear();
    }

    void keys_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("capability");
        QTest::addColumn<QString>("sent");
        // The middle number is the event type: 2 for the calls that send a whole key stroke in one
        // request, 0 for a press and 1 for a release.
        QTest::newRow("back") << "GoBack"
                              << "back"
                              << "1/2/0/GoBack/";
        QTest::newRow("home") << "GoHome"
                              << "home"
                              << "1/2/0/GoHome/";
        QTest::newRow("overview") << "AppSwitch"
                                  << "overview"
                                  << "1/2/0/AppSwitch/";
        QTest::newRow("back released") << "GoBackReleased"
                                       << "back"
                                       << "1/1/0/GoBack/";
        QTest::newRow("home released") << "GoHomeReleased"
                                       << "home"
                                       << "1/1/0/GoHome/";
        QTest::newRow("overview released") << "AppSwitchReleased"
                                           << "overview"
                                           << "1/1/0/AppSwitch/";
        QTest::newRow("screenshot pressed") << "ScreenshotPressed"
                                            << "screenshot"
                                            << "1/0/0/Screenshot/";
        QTest::newRow("volume up pressed") << "AudioVolumeUpPressed"
                                           << "sound"
                                           << "1/0/0/AudioVolumeUp/";
        QTest::newRow("volume up released") << "AudioVolumeUpReleased"
                                            << "sound"
                                            << "1/1/0/AudioVolumeUp/";
        QTest::newRow("volume down pressed") << "AudioVolumeDownPressed"
                                             << "sound"
                                             << "1/0/0/AudioVolumeDown/";
        QTest::newRow("volume down released") << "AudioVolumeDownReleased"
                                              << "sound"
                                              << "1/1/0/AudioVolumeDown/";
    }
    // Sent at once, on the calling thread; nothing at all without the gate.
    void keys()
    {
        QFETCH(QString, method);
        QFETCH(QString, capability);
        QFETCH(QString, sent);
        {
            // First half: this one gate open and the others left at their defaults, which shows
            // that it is enough for the key.
            VirtualDeviceCapabilities only;
            (only.*Setters().value(capability))(true);
            InputModule input(device_.Client(), &only, nullptr);
            (input.*Keys().value(method))();
            QCOMPARE(SentKeys(), QStringList{sent});
        }
        // Without this the key sent by the first half would still be in the list that the second
        // half expects to be empty.
        device_.Record().Clear();
        {
            // Second half: every gate of the table open except the one under test, which shows
            // that no other gate lets the key through.
            VirtualDeviceCapabilities all;
            for (const Setter setter : Setters()) {
                (all.*setter)(true);
            }
            (all.*Setters().value(capability))(false);
            InputModule input(device_.Client(), &all, nullptr);
            (input.*Keys().value(method))();
            QCOMPARE(SentKeys(), QStringList{});
        }
    }

    void tvVolumeKeysStepTheHost()
    {
        Skin::GetInstance()->Load(Skin::kTv, 1920, 1080, 0);
        // Declared outside the block because the volume object owned by the module counts through
        // this pointer; the counter has to outlive the module.
        std::atomic_int sets{0};
        {
            InputModule input(device_.Client(), &capabilities_, nullptr,
                              std::make_unique<CountingVolume>(&sets));
            input.AudioVolumeUpPressed();
            // One press has to give at least two steps, so this proves that a held key repeats. A
            // single step per press would time out here.
            QVERIFY(QTest::qWaitFor([&] { return sets >= 2; }, TestSupport::kComesWithinMs));
            input.AudioVolumeUpReleased();
            input.AudioVolumeDownPressed();
            // Read after the press, so a step made by the press itself is already included and the
            // wait needs a further one.
            const int before = sets;
            QVERIFY(QTest::qWaitFor([&] { return sets > before; }, TestSupport::kComesWithinMs));
            input.AudioVolumeDownReleased();
        }
        // The skin is a process-wide singleton. It is put back before the last comparison, so a
        // failure there does not leave the TV skin to the tests that follow.
        Skin::GetInstance()->Load(Skin::kPhone, 1080, 2340, 0);
        QCOMPARE(SentKeys(), QStringList{});
    }

    // A short press turns the screen over: the record withholds the window
    // while it is off and gives it back with the next press.
    void shortPressesToggleTheScreen()
    {
        InputModule input(device_.Client(), &capabilities_, nullptr);
        QVERIFY(input.IsScreenOn());
        input.PowerPressed();
        // The timer is found by its object name. Renaming it in the module makes findChild()
        // return null, and this line would then dereference it.
        QVERIFY(input.findChild<QTimer*>("powerTimer")->isActive());
        input.PowerReleased();
        QVERIFY(!input.IsScreenOn());
        QVERIFY(!input.findChild<QTimer*>("powerTimer")->isActive());
        SubWindInfo record = Decode(ReadSegment(device_.Key()));
        // Only the window id is zeroed. The size and the rotation still come from the stored
        // settings, 1080 by 2340 at 90 degrees.
        QCOMPARE(record.windowId, 0);
        QCOMPARE(record.x, 2);
        QCOMPARE(record.y, 3);
        QCOMPARE(record.width, 1080);
        QCOMPARE(record.height2, 2340);
        QCOMPARE(record.rotation, 90.0f);
        QCOMPARE(SentKeys(), (QStringList{"1/0/0/Power/", "1/1/0/Power/"}));
        QVERIFY(!device_.Guest().ScreenOn());

        input.PowerPressed();
        input.PowerReleased();
        QVERIFY(input.IsScreenOn());
        QCOMPARE(Decode(ReadSegment(device_.Key())).windowId, kWindowId);
        QVERIFY(device_.Guest().ScreenOn());
        // Nothing stored by the power key.
        QCOMPARE(device_.Ui()->GetRotation(), 90);
    }

    void rotationWhileTheScreenIsOffPublishesNoWindow()
    {
        // Own capabilities, because the shared ones never get the rotate gate and the turn would
        // be refused.
        VirtualDeviceCapabilities caps;
        caps.SetPowerCapable(true);
        caps.SetRotateCapable(true);
        InputModule input(device_.Client(), &caps, nullptr);
        ScreenOff(input);
        input.RotateRight();
        const SubWindInfo record = Decode(ReadSegment(device_.Key()));
        QCOMPARE(record.windowId, 0);
        // The turn swapped the stored 1080 by 2340, so the record was rewritten while the screen
        // was off, yet still with window id 0.
        QCOMPARE(record.width, 2340);
        QVERIFY(device_.Ui()->SetRotation(90));
    }

    // Held 3000 ms: the key actions' toggle is told to start over and the
    // screen stays on.
    void longPressKeepsTheScreenOn()
    {
        InputModule input(device_.Client(), &capabilities_, nullptr);
        // The spy has to be connected before the press, or it could miss the signal.
        QSignalSpy longPresses(&input, &InputModule::PowerLongPressed);
        input.PowerPressed();
        QVERIFY(
            QTest::qWaitFor([&] { return !longPresses.isEmpty(); }, TestSupport::kComesWithinMs));
        // The engine times the hold from the keydown's arrival, which a loaded
        // machine may delay: released once the engine's clock has held it long
        // enough. The press turned the screen over on its way in.
        const QList<QJsonObject> turns = device_.Events("screen");
        // Guards the last() call below, which must not be made on an empty list.
        QVERIFY(!turns.isEmpty());
        // Milliseconds since the epoch do not fit an int, and toInt() would give 0 for them, hence
        // the way through QVariant.
        const qint64 downAt = turns.last().value("time").toVariant().toLongLong();
        // If the keydown arrived 200 ms after the press was made, the engine's hold is 200 ms
        // shorter than the module's, and this wait makes up the difference.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return QDateTime::currentMSecsSinceEpoch() - downAt >= EngineControl::kLongPressMs;
            },
            TestSupport::kComesWithinMs));
        input.PowerReleased();
        // The flag turns on the release, not on the press; a release that ends a long press leaves
        // it alone.
        QVERIFY(input.IsScreenOn());
        QCOMPARE(Decode(ReadSegment(device_.Key())).windowId, kWindowId);
        // The stand-in keeps the screen on after a keyup held that long.
        QVERIFY(device_.Guest().ScreenOn());

        // The long-press state ends with the release: the next short press toggles.
        input.PowerPressed();
        input.PowerReleased();
        QVERIFY(!input.IsScreenOn());
        // One more short press turns the screen on again, since the device is shared with the
        // other tests.
        input.PowerPressed();
        input.PowerReleased();
    }

    void zoomModeRefusesThePressOnly()
    {
        InputModule input(device_.Client(), &capabilities_, nullptr);
        input.SetZoomMode(true);
        input.PowerPressed();
        QVERIFY(!input.findChild<QTimer*>("powerTimer")->isActive());
        QCOMPARE(SentKeys(), QStringList{});
        // Zoom mode does not hold back the release. With no long press behind it, it counts as a
        // short one: the flag turns off and a lone key-up is sent.
        input.PowerReleased();
        QVERIFY(!input.IsScreenOn());
        QCOMPARE(SentKeys(), QStringList{"1/1/0/Power/"});
        input.SetZoomMode(false);
        input.PowerPressed();
        input.PowerReleased();
        QVERIFY(input.IsScreenOn());
    }

    // Unlike zoom mode, a missing capability refuses both halves, so neither the flag nor the
    // engine sees anything.
    void powerRefusedWithoutTheCapability()
    {
        VirtualDeviceCapabilities off;
        InputModule input(device_.Client(), &off, nullptr);
        input.PowerPressed();
        input.PowerReleased();
        QVERIFY(input.IsScreenOn());
        QCOMPARE(SentKeys(), QStringList{});
    }

    // "screenOn" is the window's idea, "out" and "exitCode" are the guest's answer. For "asleep
    // while on" the answer reads as off with exit code 0, which differs from on, so a press is
    // expected.
    void screenWatch_data()
    {
        QTest::addColumn<bool>("screenOn");
        QTest::addColumn<QString>("out");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("presses");
        const QString sleep = "    interactiveState=INTERACTIVE_STATE_SLEEP\n";
        const QString awake = "    interactiveState=INTERACTIVE_STATE_AWAKE\n";
        const QString waking = "    interactiveState=INTERACTIVE_STATE_WAKING\n";
        QTest::newRow("asleep while on") << true << sleep << 0 << true;
        QTest::newRow("awake while on") << true << awake << 0 << false;
        QTest::newRow("awake while off") << false << awake << 0 << true;
        // WAKING counts as on, just like AWAKE; with the window's idea being off, it leads to a
        // press.
        QTest::newRow("waking while off") << false << waking << 0 << true;
        QTest::newRow("asleep while off") << false << sleep << 0 << false;
        // The same text as in the first row, which does press. Only the exit code differs, so a
        // failed command is ignored whatever it printed.
        QTest::newRow("failed command, asleep text") << true << sleep << 1 << false;
        QTest::newRow("failed command, no text") << true << QString() << 255 << false;
        // Exit code 0 alone is not enough: text without a known state must not be read as "off",
        // or the watch would press Power on a guest that is awake.
        QTest::newRow("an answer without the state") << true << "Can't find service: window\n"
                                                     << 0 << false;
        QTest::newRow("a state of another kind") << true << "interactiveState=\n" << 0 << false;
    }
    // One run of the watch: a Power press only when a real answer differs
    // from the window's idea.
    void screenWatch()
    {
        QFETCH(bool, screenOn);
        QFETCH(QString, out);
        QFETCH(int, exitCode);
        QFETCH(bool, presses);
        InputModule input(device_.Client(), &capabilities_, nullptr);
        if (!screenOn) {
            ScreenOff(input);
        }
        QVERIFY(device_.SetRules(
            {Device::Answer(InputModule::kScreenStateCommand, out, -1, exitCode)}));
        // ScreenOff() sent two Power keys of its own, which would otherwise be counted as the
        // watch's.
        device_.Record().Clear();
        // Called directly, so the row does not have to wait for the watch's interval.
        input.CheckScreenState();
        const QStringList press{"1/0/0/Power/", "1/1/0/Power/"};
        QCOMPARE(SentKeys(), presses ? press : QStringList());
        // The watch presses the key to bring the guest to the window's idea; it leaves the
        // module's own flag as it was, even when it presses.
        QCOMPARE(input.IsScreenOn(), screenOn);
        QVERIFY(device_.SetRules({}));
        if (!screenOn) {
            input.PowerPressed();
            input.PowerReleased();
        }
    }

    // Only the first accepted press starts the watch; its first run comes
    // one interval later.
    void watchStartsOnceOnTheFirstPress()
    {
        const QString command = InputModule::kScreenStateCommand;
        InputModule input(device_.Client(), &capabilities_, nullptr);
        input.SetZoomMode(true);
        input.PowerPressed();  // refused: starts nothing
        input.SetZoomMode(false);
        // The shell commands are counted as a difference, so runs recorded before this point do
        // not matter.
        const int before = device_.ShellCommands().count(command);
        // Two accepted presses: if each started a watch, the command would run twice. They turn
        // the screen off and on again, so the flag ends on.
        for (int i = 0; i < 2; ++i) {
            input.PowerPressed();
            input.PowerReleased();
        }
        QVERIFY(QTest::qWaitFor([&] { return device_.ShellCommands().count(command) > before; },
                                TestSupport::kComesWithinMs));
        QTest::qWait(1000);  // room for a second run, which must not come
        QCOMPARE(device_.ShellCommands().count(command), before + 1);
        // Guest and window agree (on): the run pressed nothing.
        QCOMPARE(SentKeys().count("1/0/0/Power/"), 2);
    }

private:
    // Started once and used by all tests; what a test leaves in it reaches the next one unless
    // init() resets it.
    Device device_;
    // Holds every gate of Setters() open from initTestCase() on. Tests that need a closed gate
    // build their own object instead of changing this one.
    VirtualDeviceCapabilities capabilities_;
};

QTEST_MAIN(TestInputKeys)
#include "tst_inputkeys.moc"
