// What the toolbar controller takes from the rest of the window: the
// capability flags, the screen diagonal, the panels its actions open, what
// its keys drive and the engine its exit button stops. Filled by the UI
// composition root from what it has built; read on the GUI thread.
#pragma once

#include <functional>

#include "panels/controls/DesktopUrl.h"
#include "window/PanelSet.h"

class InputModule;
class VirtualDeviceCapabilities;

// What the key actions drive: the input module, what turns the window and
// what opens the documentation.
struct KeyTargets {
    InputModule* input = nullptr;
    std::function<void(int orientation, double angle)> rotateWindow;
    DesktopUrl::Opener openUrl;  // the help key's documentation
};

// The engine the window's exit button stops, or quits without.
struct EngineRun {
    std::function<bool()> isRunning;
    std::function<void()> stop;
};

struct ToolBarSources {
    VirtualDeviceCapabilities* capabilities = nullptr;
    double diagonalSize = 0.0;  // inches
    // The settings panel's theme switch also re-icons the actions.
    PanelSet panels;
    KeyTargets keys;
    EngineRun engine;
};
