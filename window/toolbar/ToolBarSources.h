// What the toolbar controller takes from the rest of the window: the
// capability flags, the screen diagonal, the panels its actions open, what
// its keys drive and the engine its exit button stops. Filled by the UI
// composition root from what it has built; read on the GUI thread.
#pragma once

#include <functional>

#include "panels/controls/DesktopUrl.h"

class InputModule;
class Panel;
class VirtualDeviceCapabilities;
class WidgetSettings;

// What the key actions drive: the input module, asked at each key so that the
// process-wide one is made on first use, what turns the window and what opens
// the documentation.
struct KeyTargets {
    std::function<InputModule*()> input;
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
    Panel* battery = nullptr;
    Panel* gps = nullptr;
    Panel* network = nullptr;
    Panel* virtualSensor = nullptr;
    WidgetSettings* settings = nullptr;  // its theme switch re-icons the actions
    Panel* bugReport = nullptr;
    Panel* about = nullptr;
    Panel* remoteControl = nullptr;
    Panel* pushButton = nullptr;
    KeyTargets keys;
    EngineRun engine;
};
