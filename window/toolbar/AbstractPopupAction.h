// A checkable device action that shows and hides a popup: each trigger
// toggles it. GUI thread.
#pragma once

#include "window/toolbar/AbstractCheckableAction.h"

class AbstractPopupAction : public AbstractCheckableAction {
    Q_OBJECT

public:
    AbstractPopupAction(const QString& name, QObject* parent);

    virtual void SetPopupVisible(bool visible) = 0;
    virtual bool IsPopupVisible() const = 0;
};
