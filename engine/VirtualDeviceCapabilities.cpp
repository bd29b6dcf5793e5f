#include "engine/VirtualDeviceCapabilities.h"

namespace {
const QStringList kRotateActions = {QStringLiteral("action-rotate-left"),
                                    QStringLiteral("action-rotate-right")};
const QStringList kBatteryActions = {QStringLiteral("action-battery")};
const QStringList kGpsActions = {QStringLiteral("action-gps")};
const QStringList kNetworkActions = {QStringLiteral("action-network")};
const QStringList kRemoteControlActions = {QStringLiteral("action-remotecontrol")};
const QStringList kSoundActions = {QStringLiteral("action-sound-up"),
                                   QStringLiteral("action-sound-down")};
const QStringList kPowerActions = {QStringLiteral("action-power")};
const QStringList kBackActions = {QStringLiteral("action-back")};
const QStringList kHomeActions = {QStringLiteral("action-home")};
const QStringList kOverviewActions = {QStringLiteral("action-overview")};
const QStringList kBugReportActions = {QStringLiteral("action-bug-report")};
const QStringList kScreenshotActions = {QStringLiteral("action-screenshot")};
const QStringList kVirtualSensorActions = {QStringLiteral("action-virtualsensor")};
const QStringList kRecordActions = {QStringLiteral("action-record")};
const QStringList kSnapshotActions = {QStringLiteral("action-snapshot")};
const QStringList kPushButtonActions = {QStringLiteral("action-pushbutton")};
const QStringList kZoomActions = {QStringLiteral("action-zoom")};
}  // namespace

VirtualDeviceCapabilities::VirtualDeviceCapabilities(QObject* parent) : QObject(parent)
{
    for (const QStringList* names :
         {&kRotateActions, &kBatteryActions, &kGpsActions, &kNetworkActions,
          &kRemoteControlActions, &kSoundActions, &kPowerActions, &kBackActions, &kHomeActions,
          &kOverviewActions, &kBugReportActions, &kScreenshotActions, &kVirtualSensorActions,
          &kRecordActions, &kSnapshotActions, &kPushButtonActions, &kZoomActions}) {
        for (const QString& name : *names) {
            actions_.insert(name, false);
        }
    }
}

void VirtualDeviceCapabilities::Set(bool& flag, bool capable, const QStringList& actionNames)
{
    if (flag == capable) {
        return;
    }
    flag = capable;
    for (const QString& name : actionNames) {
        actions_[name] = capable;
    }
}

void VirtualDeviceCapabilities::SetRotateCapable(bool capable)
{
    Set(rotate_, capable, kRotateActions);
}

void VirtualDeviceCapabilities::SetBatteryCapable(bool capable)
{
    Set(battery_, capable, kBatteryActions);
}

void VirtualDeviceCapabilities::SetGpsCapable(bool capable)
{
    Set(gps_, capable, kGpsActions);
}

void VirtualDeviceCapabilities::SetNetworkCapable(bool capable)
{
    Set(network_, capable, kNetworkActions);
}

void VirtualDeviceCapabilities::SetRemoteControlCapable(bool capable)
{
    Set(remoteControl_, capable, kRemoteControlActions);
}

void VirtualDeviceCapabilities::SetSoundCapable(bool capable)
{
    Set(sound_, capable, kSoundActions);
}

void VirtualDeviceCapabilities::SetPowerCapable(bool capable)
{
    Set(power_, capable, kPowerActions);
}

void VirtualDeviceCapabilities::SetBackCapable(bool capable)
{
    Set(back_, capable, kBackActions);
}

void VirtualDeviceCapabilities::SetHomeCapable(bool capable)
{
    Set(home_, capable, kHomeActions);
}

void VirtualDeviceCapabilities::SetOverviewCapable(bool capable)
{
    Set(overview_, capable, kOverviewActions);
}

void VirtualDeviceCapabilities::SetBugReportCapable(bool capable)
{
    Set(bugReport_, capable, kBugReportActions);
}

void VirtualDeviceCapabilities::SetScreenshotCapable(bool capable)
{
    Set(screenshot_, capable, kScreenshotActions);
}

void VirtualDeviceCapabilities::SetVirtualSensorCapable(bool capable)
{
    Set(virtualSensor_, capable, kVirtualSensorActions);
}

void VirtualDeviceCapabilities::SetRecordCapable(bool capable)
{
    Set(record_, capable, kRecordActions);
}

void VirtualDeviceCapabilities::SetSnapshotCapable(bool capable)
{
    Set(snapshot_, capable, kSnapshotActions);
}

void VirtualDeviceCapabilities::SetPushButtonCapable(bool capable)
{
    Set(pushButton_, capable, kPushButtonActions);
}

void VirtualDeviceCapabilities::SetZoomCapable(bool capable)
{
    Set(zoom_, capable, kZoomActions);
}

bool VirtualDeviceCapabilities::IsCapable(const QString& actionName) const
{
    return actions_.value(actionName, false);
}
