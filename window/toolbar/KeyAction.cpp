/*
 * Turns button holds and action triggers into key presses and releases, sent to the input module
 * held in the targets. A held volume or power button calls KeyPress and KeyRelease directly, while
 * a plain trigger runs both through OnTriggered. The pressed flag pairs the two per action, but
 * zoom mode, the power toggle and the orientation are globals that all key actions share.
 * Rotation, navigation, help and zoom act on release, and a release may end in the zoom rule.
 */
#include "window/toolbar/KeyAction.h"

#include <QAbstractButton>
#include <QToolButton>
#include <QTimer>

#include "engine/InputModule.h"
#include "uikit/Skin.h"
#include "window/toolbar/ToolBar.h"

bool g_zoomMode = false;
bool g_powerToggled = false;
int g_keyOrientation = 0;

namespace {
constexpr int kOrientations = 4;

constexpr char kSoundUp[] = "sound-up";
constexpr char kSoundDown[] = "sound-down";
constexpr char kPower[] = "power";
constexpr char kScreenshot[] = "screenshot";
constexpr char kRotateLeft[] = "rotate-left";
constexpr char kRotateRight[] = "rotate-right";
constexpr char kBack[] = "back";
constexpr char kHome[] = "home";
constexpr char kOverview[] = "overview";
constexpr char kHelp[] = "help";
constexpr char kZoom[] = "zoom";

// The orientation a quarter turn on, also from an index outside 0 to 3.
int TurnedOrientation(int orientation, int quarters)
{
    // The inner remainder keeps its operand's sign, so 4 is added and the sum reduced again: -2
    // and one quarter give -1, then 3. A left turn is passed as 3 quarters, which takes 0 to 3
    // without going negative.
    return (((orientation + quarters) % kOrientations) + kOrientations) % kOrientations;
}
}  // namespace

KeyAction::KeyAction(const QString& name, KeyTargets targets, QObject* parent)
    : DeviceAction(name, parent), targets(std::move(targets))
{}

InputModule* KeyAction::Input() const
{
    return targets.input;
}

void KeyAction::Connect(PlayerApi::ToolBar* toolBar)
{
    QAction* action = GetAction();
    if (!action) {
        return;
    }
    const QString name = GetName();
    if (toolBar && (name == kSoundUp || name == kSoundDown || name == kPower)) {
        if (QAbstractButton* button = toolBar->GetButton(action)) {
            // Holding the button holds the key.
            connect(button, &QAbstractButton::pressed, this, [this] { KeyPress(); });
            connect(button, &QAbstractButton::released, this, [this] { KeyRelease(); });
        }
    }
    connect(action, &QAction::triggered, this, [this] { OnTriggered(); });
}

void KeyAction::KeyPress()
{
    // A second press before the release sends nothing, so the power toggle flips once per hold.
    if (pressed) {
        return;
    }
    const QString name = GetName();
    if (name == kSoundUp) {
        Input()->AudioVolumeUpPressed();
    } else if (name == kSoundDown) {
        Input()->AudioVolumeDownPressed();
    } else if (name == kPower) {
        if (!g_zoomMode) {
            Input()->PowerPressed();
            // The first press makes this true, which keeps the zoom rule from running on its
            // release; the second makes it false again, and its release runs the rule.
            g_powerToggled = !g_powerToggled;
        }
    } else if (name == kScreenshot) {
        Input()->ScreenshotPressed();
    }
    // Set for keys without a press call too, because KeyRelease does nothing unless a press came
    // first.
    pressed = true;
}

void KeyAction::KeyRelease()
{
    if (!pressed) {
        return;
    }
    const QString name = GetName();
    InputModule* input = Input();
    if (name == kRotateLeft && !g_zoomMode) {
        g_keyOrientation = TurnedOrientation(input->GetOrientation(), 3);
        // The window turns first; the input module then turns the device.
        RotateWindow(g_keyOrientation, kRotateLeftAngle);
        input->RotateLeft();
    } else if (name == kRotateRight && !g_zoomMode) {
        g_keyOrientation = TurnedOrientation(input->GetOrientation(), 1);
        RotateWindow(g_keyOrientation, kRotateRightAngle);
        input->RotateRight();
    } else {
        // In zoom mode the rotate keys also land here and match no name, so they turn nothing.
        ReleaseKey();
    }
    // The zoom key flips its mode only through this call, so it has no effect while the window is
    // turned or the power toggle is set.
    if (g_keyOrientation == 0 && !g_powerToggled) {
        ToggleZoom();
    }
    pressed = false;
}

void KeyAction::ReleaseKey()
{
    const QString name = GetName();
    if (name == kScreenshot) {
        Input()->ScreenshotReleased();
    } else if (name == kSoundUp) {
        Input()->AudioVolumeUpReleased();
    } else if (name == kSoundDown) {
        Input()->AudioVolumeDownReleased();
    } else if (name == kPower) {
        if (!g_zoomMode) {
            Input()->PowerReleased();
        }
    } else if (name == kBack) {
        Input()->GoBack();
    } else if (name == kHome) {
        Input()->GoHome();
    } else if (name == kOverview) {
        Input()->AppSwitch();
    } else if (name == kHelp) {
        OpenHelp(targets.openUrl);
    }
}

void KeyAction::ToggleZoom()
{
    if (GetName() == kZoom) {
        g_zoomMode = !g_zoomMode;
        Input()->SetZoomMode(g_zoomMode);
    }
    // KeyRelease has already checked the power toggle, but this method is public and can be called
    // directly.
    if (g_zoomMode && !g_powerToggled) {
        Input()->EmitEnterZoom();
    } else if (!g_zoomMode && !g_powerToggled) {
        Input()->EmitExitZoom();
    }
}

void KeyAction::OnTriggered()
{
    // A click on a held tool button also triggers its action: that press
    // and release are already under way.
    if (pressed) {
        return;
    }
    KeyPress();
    const QString name = GetName();
    if (Skin::GetInstance()->IsTv() && (name == kSoundUp || name == kSoundDown)) {
        // The action stays pressed until the timer fires, so further triggers within the 100 ms
        // are ignored. The timer is bound to this object and dies with it.
        QTimer::singleShot(kTvVolumeReleaseDelayMs, this, [this] { KeyRelease(); });
    } else {
        KeyRelease();
    }
}

bool KeyAction::IsZoomMode()
{
    return g_zoomMode;
}

void KeyAction::ResetPowerState()
{
    g_powerToggled = false;
}

void KeyAction::RotateWindow(int orientation, double angle)
{
    targets.rotateWindow(orientation, angle);
}
