// The ten extended-control panels of the device window, each under its own
// type: filled once by the UI composition root as it builds them, then read by
// whatever works with them (the tool bar opens them, a language switch
// re-texts them). A panel goes with the skinned window, its parent, and then
// reads as null. GUI thread.
#pragma once

#include <QPointer>

class WidgetAbout;
class WidgetBattery;
class WidgetBugReport;
class WidgetGesture;
class WidgetGps;
class WidgetNetwork;
class WidgetPushButton;
class WidgetRemoteControl;
class WidgetSettings;
class WidgetVirtualSensor;

struct PanelSet {
    QPointer<WidgetAbout> about;
    QPointer<WidgetBattery> battery;
    QPointer<WidgetGps> gps;
    QPointer<WidgetBugReport> bugReport;
    QPointer<WidgetNetwork> network;
    QPointer<WidgetVirtualSensor> virtualSensor;
    QPointer<WidgetRemoteControl> remoteControl;
    QPointer<WidgetSettings> settings;
    QPointer<WidgetPushButton> pushButton;
    QPointer<WidgetGesture> gesture;
};
