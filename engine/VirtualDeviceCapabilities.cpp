/*
 * Answers whether the feature behind a toolbar action name is switched on: the name is looked up
 * for a pointer to one of the object's flags, and the flag is then read through it. The table
 * holds no flag values, so a change made through a setter shows at the very next question.
 */
#include "engine/VirtualDeviceCapabilities.h"

#include <QHash>

VirtualDeviceCapabilities::VirtualDeviceCapabilities(QObject* parent) : QObject(parent) {}

bool VirtualDeviceCapabilities::IsCapable(const QString& actionName) const
{
    using Flag = bool VirtualDeviceCapabilities::*;
    // Built on the first call and kept for later ones. Two names may share a flag: both rotate
    // actions read rotate, so they can only go on or off together.
    static const QHash<QString, Flag> kFlagOfAction = {
        {QStringLiteral("action-rotate-left"), &VirtualDeviceCapabilities::rotate},
        {QStringLiteral("action-rotate-right"), &VirtualDeviceCapabilities::rotate},
        {QStringLiteral("action-battery"), &VirtualDeviceCapabilities::battery},
        {QStringLiteral("action-gps"), &VirtualDeviceCapabilities::gps},
        {QStringLiteral("action-network"), &VirtualDeviceCapabilities::network},
        {QStringLiteral("action-remotecontrol"), &VirtualDeviceCapabilities::remoteControl},
        {QStringLiteral("action-sound-up"), &VirtualDeviceCapabilities::sound},
        {QStringLiteral("action-sound-down"), &VirtualDeviceCapabilities::sound},
        {QStringLiteral("action-power"), &VirtualDeviceCapabilities::power},
        {QStringLiteral("action-back"), &VirtualDeviceCapabilities::back},
        {QStringLiteral("action-home"), &VirtualDeviceCapabilities::home},
        {QStringLiteral("action-overview"), &VirtualDeviceCapabilities::overview},
        {QStringLiteral("action-bug-report"), &VirtualDeviceCapabilities::bugReport},
        {QStringLiteral("action-screenshot"), &VirtualDeviceCapabilities::screenshot},
        {QStringLiteral("action-virtualsensor"), &VirtualDeviceCapabilities::virtualSensor},
        {QStringLiteral("action-record"), &VirtualDeviceCapabilities::record},
        {QStringLiteral("action-snapshot"), &VirtualDeviceCapabilities::snapshot},
        {QStringLiteral("action-pushbutton"), &VirtualDeviceCapabilities::pushButton},
        {QStringLiteral("action-zoom"), &VirtualDeviceCapabilities::zoom},
    };
    // The explicit null marks an unknown name.
    const Flag flag = kFlagOfAction.value(actionName, nullptr);
    // The null test has to come first, because reading through a null member pointer is undefined;
    // an unlisted name thus ends as false.
    return flag && this->*flag;
}
