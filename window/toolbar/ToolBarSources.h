// What the toolbar controller takes from the rest of the window: the
// capability flags, the screen diagonal and the panels its actions open.
// Read on the GUI thread.
#pragma once

class Panel;
class VirtualDeviceCapabilities;

struct ToolBarSources {
    VirtualDeviceCapabilities* capabilities = nullptr;
    double diagonalSize = 0.0;  // inches
    Panel* battery = nullptr;
    Panel* gps = nullptr;
    Panel* network = nullptr;
    Panel* virtualSensor = nullptr;
    Panel* settings = nullptr;
    Panel* bugReport = nullptr;
    Panel* about = nullptr;
    Panel* remoteControl = nullptr;
    Panel* pushButton = nullptr;

    // Those of the UI composition root.
    static ToolBarSources FromUiController();
};
