#include "window/toolbar/AbstractPopupAction.h"

AbstractPopupAction::AbstractPopupAction(const QString& name, QObject* parent)
    : AbstractCheckableAction(name, parent)
{
    // Qt has already flipped the checked state; the popup's real visibility
    // decides, and ChangeIcon puts the checked state back in line.
    if (QAction* action = GetAction()) {
        connect(action, &QAction::triggered, this,
                [this](bool) { SetPopupVisible(!IsPopupVisible()); });
    }
}
