// The process-wide state of the toolbar's key actions: zoom mode, the power
// key's toggle and the orientation the rotate actions last set. GUI thread.
#pragma once

extern bool g_zoomMode;      // the "zoom" key action has turned zoom mode on
extern bool g_powerToggled;  // the "power" key action's toggle
extern int g_keyOrientation; // the window's orientation index after the last rotation

class KeyAction {
public:
    static bool IsZoomMode();
    // The power key was held long enough: its toggle starts over.
    static void ResetPowerState();
};
