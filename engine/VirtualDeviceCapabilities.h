// Which device features may be driven yet: one flag per feature, all off until
// the guest has started, and the toolbar action names that stand for them.
// Created and switched on the GUI thread; feature modules read it there.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// A new feature needs a field, a getter and a setter here and, if a toolbar action stands for it,
// an entry in the table inside IsCapable. The compiler does not notice a missing entry: the action
// would just be reported as not capable. No signal is declared, so whoever shows a flag has to ask
// again after a change.
class VirtualDeviceCapabilities : public QObject {
    Q_OBJECT

public:
    explicit VirtualDeviceCapabilities(QObject* parent = nullptr);

    // The getters read the same fields that IsCapable reaches by action name, so the two ways of
    // asking cannot disagree. None of them takes a lock.
    bool IsRotateCapable() const { return rotate; }
    bool IsBatteryCapable() const { return battery; }
    bool IsGpsCapable() const { return gps; }
    bool IsNetworkCapable() const { return network; }
    bool IsRemoteControlCapable() const { return remoteControl; }
    bool IsSoundCapable() const { return sound; }
    bool IsPowerCapable() const { return power; }
    bool IsBackCapable() const { return back; }
    bool IsHomeCapable() const { return home; }
    bool IsOverviewCapable() const { return overview; }
    bool IsBugReportCapable() const { return bugReport; }
    bool IsScreenshotCapable() const { return screenshot; }
    bool IsVirtualSensorCapable() const { return virtualSensor; }
    bool IsRecordCapable() const { return record; }
    bool IsSnapshotCapable() const { return snapshot; }
    bool IsPushButtonCapable() const { return pushButton; }
    bool IsZoomCapable() const { return zoom; }

    // Each setter writes its own flag and touches no other: switching power off, say, leaves back
    // and home as they were.
    void SetRotateCapable(bool capable) { rotate = capable; }
    void SetBatteryCapable(bool capable) { battery = capable; }
    void SetGpsCapable(bool capable) { gps = capable; }
    void SetNetworkCapable(bool capable) { network = capable; }
    void SetRemoteControlCapable(bool capable) { remoteControl = capable; }
    void SetSoundCapable(bool capable) { sound = capable; }
    void SetPowerCapable(bool capable) { power = capable; }
    void SetBackCapable(bool capable) { back = capable; }
    void SetHomeCapable(bool capable) { home = capable; }
    void SetOverviewCapable(bool capable) { overview = capable; }
    void SetBugReportCapable(bool capable) { bugReport = capable; }
    void SetScreenshotCapable(bool capable) { screenshot = capable; }
    void SetVirtualSensorCapable(bool capable) { virtualSensor = capable; }
    void SetRecordCapable(bool capable) { record = capable; }
    void SetSnapshotCapable(bool capable) { snapshot = capable; }
    void SetPushButtonCapable(bool capable) { pushButton = capable; }
    void SetZoomCapable(bool capable) { zoom = capable; }

    // False for a name that stands for no flag.
    bool IsCapable(const QString& actionName) const;

private:
    // The constructor sets none of these, so the initialisers alone make the features start as
    // off. IsCapable points to them as bool members, so a field of another type would not fit its
    // table.
    bool rotate = false;
    bool battery = false;
    bool gps = false;
    bool network = false;
    bool remoteControl = false;
    bool sound = false;
    bool power = false;
    bool back = false;
    bool home = false;
    bool overview = false;
    bool bugReport = false;
    bool screenshot = false;
    bool virtualSensor = false;
    bool record = false;
    bool snapshot = false;
    bool pushButton = false;
    bool zoom = false;
};
