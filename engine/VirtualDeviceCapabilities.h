// Which device features may be driven yet: one flag per feature, all off until
// the guest has started, and the toolbar action names that stand for them.
// Created and switched on the GUI thread; feature modules read it there.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class VirtualDeviceCapabilities : public QObject {
    Q_OBJECT

public:
    explicit VirtualDeviceCapabilities(QObject* parent = nullptr);

    bool IsRotateCapable() const { return rotate_; }
    bool IsBatteryCapable() const { return battery_; }
    bool IsGpsCapable() const { return gps_; }
    bool IsNetworkCapable() const { return network_; }
    bool IsRemoteControlCapable() const { return remoteControl_; }
    bool IsSoundCapable() const { return sound_; }
    bool IsPowerCapable() const { return power_; }
    bool IsBackCapable() const { return back_; }
    bool IsHomeCapable() const { return home_; }
    bool IsOverviewCapable() const { return overview_; }
    bool IsBugReportCapable() const { return bugReport_; }
    bool IsScreenshotCapable() const { return screenshot_; }
    bool IsVirtualSensorCapable() const { return virtualSensor_; }
    bool IsRecordCapable() const { return record_; }
    bool IsSnapshotCapable() const { return snapshot_; }
    bool IsPushButtonCapable() const { return pushButton_; }
    bool IsZoomCapable() const { return zoom_; }

    void SetRotateCapable(bool capable) { rotate_ = capable; }
    void SetBatteryCapable(bool capable) { battery_ = capable; }
    void SetGpsCapable(bool capable) { gps_ = capable; }
    void SetNetworkCapable(bool capable) { network_ = capable; }
    void SetRemoteControlCapable(bool capable) { remoteControl_ = capable; }
    void SetSoundCapable(bool capable) { sound_ = capable; }
    void SetPowerCapable(bool capable) { power_ = capable; }
    void SetBackCapable(bool capable) { back_ = capable; }
    void SetHomeCapable(bool capable) { home_ = capable; }
    void SetOverviewCapable(bool capable) { overview_ = capable; }
    void SetBugReportCapable(bool capable) { bugReport_ = capable; }
    void SetScreenshotCapable(bool capable) { screenshot_ = capable; }
    void SetVirtualSensorCapable(bool capable) { virtualSensor_ = capable; }
    void SetRecordCapable(bool capable) { record_ = capable; }
    void SetSnapshotCapable(bool capable) { snapshot_ = capable; }
    void SetPushButtonCapable(bool capable) { pushButton_ = capable; }
    void SetZoomCapable(bool capable) { zoom_ = capable; }

    // False for a name that stands for no flag.
    bool IsCapable(const QString& actionName) const;

private:
    bool rotate_ = false;
    bool battery_ = false;
    bool gps_ = false;
    bool network_ = false;
    bool remoteControl_ = false;
    bool sound_ = false;
    bool power_ = false;
    bool back_ = false;
    bool home_ = false;
    bool overview_ = false;
    bool bugReport_ = false;
    bool screenshot_ = false;
    bool virtualSensor_ = false;
    bool record_ = false;
    bool snapshot_ = false;
    bool pushButton_ = false;
    bool zoom_ = false;
};
