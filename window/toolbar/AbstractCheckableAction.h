// A device action with an on/off state of its own (IsActive). GUI thread.
#pragma once

#include "window/toolbar/DeviceAction.h"

class AbstractCheckableAction : public DeviceAction {
    Q_OBJECT

public:
    AbstractCheckableAction(const QString& name, QObject* parent);

    virtual bool IsActive() const = 0;
    // "<name>-active" while active, else the name.
    QString ActiveIconName() const;
};
