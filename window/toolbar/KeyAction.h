// A toolbar action that behaves like a device key: a press and a release,
// each calling the input module by the action's name (volume, power,
// screenshot, rotation, back, home, overview, help, zoom). Also owns the
// process-wide state of these keys. GUI thread.
#pragma once

#include "window/toolbar/DeviceAction.h"
#include "window/toolbar/ToolBarSources.h"

class InputModule;
namespace PlayerApi {
class ToolBar;
}

extern bool g_zoomMode;       // the "zoom" key action has turned zoom mode on
extern bool g_powerToggled;   // the "power" key action's toggle
extern int g_keyOrientation;  // the window's orientation index after the last rotation

class KeyAction : public DeviceAction {
public:
    // On a tv the volume keys step the host volume while held; a trigger
    // holds them this long.
    static constexpr int kTvVolumeReleaseDelayMs = 100;
    static constexpr double kRotateLeftAngle = -90.0;
    static constexpr double kRotateRightAngle = 90.0;

    // targets: what the keys drive (the toolbar's sources hand the
    // process-wide ones).
    KeyAction(const QString& name, KeyTargets targets, QObject* parent);

    // Wires the tool button's press and release (volume and power) and the
    // QAction's trigger; once, after the whole toolbar exists.
    void Connect(PlayerApi::ToolBar* toolBar);

    void KeyPress();
    void KeyRelease();
    // The release of the keys that do not rotate.
    void ReleaseKey();
    // The zoom rule; also run after every release in portrait with the screen on.
    void ToggleZoom();
    // A trigger: a press followed by its release.
    void OnTriggered();

    bool IsPressed() const { return pressed; }

    static bool IsZoomMode();
    // The power key was held long enough: its toggle starts over.
    static void ResetPowerState();

private:
    InputModule* Input() const;
    void RotateWindow(int orientation, double angle);

    const KeyTargets targets;
    bool pressed = false;
};
