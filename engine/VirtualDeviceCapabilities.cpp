#include "engine/VirtualDeviceCapabilities.h"

#include <QHash>

VirtualDeviceCapabilities::VirtualDeviceCapabilities(QObject* parent) : QObject(parent) {}

bool VirtualDeviceCapabilities::IsCapable(const QString& actionName) const
{
    using Flag = bool VirtualDeviceCapabilities::*;
    static const QHash<QString, Flag> kFlagOfAction = {
        {QStringLiteral("action-rotate-left"), &VirtualDeviceCapabilities::rotate_},
        {QStringLiteral("action-rotate-right"), &VirtualDeviceCapabilities::rotate_},
        {QStringLiteral("action-battery"), &VirtualDeviceCapabilities::battery_},
        {QStringLiteral("action-gps"), &VirtualDeviceCapabilities::gps_},
        {QStringLiteral("action-network"), &VirtualDeviceCapabilities::network_},
        {QStringLiteral("action-remotecontrol"), &VirtualDeviceCapabilities::remoteControl_},
        {QStringLiteral("action-sound-up"), &VirtualDeviceCapabilities::sound_},
        {QStringLiteral("action-sound-down"), &VirtualDeviceCapabilities::sound_},
        {QStringLiteral("action-power"), &VirtualDeviceCapabilities::power_},
        {QStringLiteral("action-back"), &VirtualDeviceCapabilities::back_},
        {QStringLiteral("action-home"), &VirtualDeviceCapabilities::home_},
        {QStringLiteral("action-overview"), &VirtualDeviceCapabilities::overview_},
        {QStringLiteral("action-bug-report"), &VirtualDeviceCapabilities::bugReport_},
        {QStringLiteral("action-screenshot"), &VirtualDeviceCapabilities::screenshot_},
        {QStringLiteral("action-virtualsensor"), &VirtualDeviceCapabilities::virtualSensor_},
        {QStringLiteral("action-record"), &VirtualDeviceCapabilities::record_},
        {QStringLiteral("action-snapshot"), &VirtualDeviceCapabilities::snapshot_},
        {QStringLiteral("action-pushbutton"), &VirtualDeviceCapabilities::pushButton_},
        {QStringLiteral("action-zoom"), &VirtualDeviceCapabilities::zoom_},
    };
    const Flag flag = kFlagOfAction.value(actionName, nullptr);
    return flag && this->*flag;
}
