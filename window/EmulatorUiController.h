// The composition root of the device window: builds, once, the capability
// flags and the pieces of the window, and switches the flags on when the guest
// has started. Process-wide; GUI thread.
#pragma once

#include <QObject>

class BatteryModule;
class BugReportModule;
class GpsModule;
class NetworkModule;
class EmulatorWindowEvent;
class QWidget;
class RemoteControlModule;
class VirtualDeviceCapabilities;
class VirtualSensorModule;

class EmulatorUiController : public QObject {
    Q_OBJECT

public:
    // Created, and built, on the first call.
    static EmulatorUiController* GetInstance();

    // Null until the build step has run.
    VirtualDeviceCapabilities* GetCapabilities() const { return capabilities_; }
    // The feature modules the build step creates with the capability object.
    BatteryModule* GetBatteryModule() const { return batteryModule_; }
    GpsModule* GetGpsModule() const { return gpsModule_; }
    BugReportModule* GetBugReportModule() const { return bugReportModule_; }
    NetworkModule* GetNetworkModule() const { return networkModule_; }
    VirtualSensorModule* GetVirtualSensorModule() const { return virtualSensorModule_; }
    RemoteControlModule* GetRemoteControlModule() const { return remoteControlModule_; }
    QWidget* GetSkinView() const { return skinView_; }
    // The guest-screen widget, inside the skin view.
    EmulatorWindowEvent* GetScreen() const { return screen_; }

public slots:
    // The guest has started: every capability but the snapshot one goes on.
    void SetOsStatus();

private:
    EmulatorUiController();
    void Build();

    VirtualDeviceCapabilities* capabilities_ = nullptr;  // child of this
    // Children of this, living until the process ends.
    BatteryModule* batteryModule_ = nullptr;
    GpsModule* gpsModule_ = nullptr;
    BugReportModule* bugReportModule_ = nullptr;
    NetworkModule* networkModule_ = nullptr;
    VirtualSensorModule* virtualSensorModule_ = nullptr;
    RemoteControlModule* remoteControlModule_ = nullptr;
    EmulatorWindowEvent* screen_ = nullptr;
    QWidget* skinView_ = nullptr;
};
