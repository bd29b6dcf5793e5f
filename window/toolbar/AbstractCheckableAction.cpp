/*
 * Picks the icon name from what IsActive() answers at each call, so no copy of the state is kept.
 */
#include "window/toolbar/AbstractCheckableAction.h"

namespace {
constexpr char kActiveIcon[] = "%1-active";
}

AbstractCheckableAction::AbstractCheckableAction(const QString& name, QObject* parent)
    : DeviceAction(name, parent)
{}

QString AbstractCheckableAction::ActiveIconName() const
{
    return IsActive() ? QString::fromLatin1(kActiveIcon).arg(GetName()) : GetName();
}
