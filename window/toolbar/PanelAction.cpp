/*
 * Ties a toolbar action to a panel that it does not own. Panel signals drive ChangeIcon, so the
 * icon and the check mark follow the panel's real state however it was opened or closed. With a
 * null or already destroyed panel, the action reports itself closed and inactive.
 */
#include "window/toolbar/PanelAction.h"

#include "uikit/Panel.h"

PanelAction::PanelAction(const QString& name, Panel* panel, QObject* parent)
    : AbstractPopupAction(name, parent), panel(panel)
{
    if (panel) {
        // A pointer to the virtual slot dispatches to this class's override.
        connect(panel, &Panel::VisibleChanged, this, &DeviceAction::ChangeIcon);
        connect(panel, &Panel::FeatureActiveChanged, this, &DeviceAction::ChangeIcon);
    }
    if (QAction* action = GetAction()) {
        action->setCheckable(true);
    }
}

Panel* PanelAction::GetPanel() const
{
    return panel;
}

void PanelAction::SetPopupVisible(bool visible)
{
    if (!panel) {
        return;
    }
    if (visible) {
        panel->setVisible(true);
        panel->Reset();
        panel->raise();
    } else {
        panel->setVisible(false);
    }
}

bool PanelAction::IsPopupVisible() const
{
    return panel && panel->isVisible();
}

bool PanelAction::IsActive() const
{
    return panel && panel->isActive();
}

void PanelAction::ChangeIcon()
{
    QAction* action = GetAction();
    if (!action) {
        return;
    }
    const bool visible = IsPopupVisible();
    UpdateIcon(IsActive(), visible);
    // Setting the check mark does not emit triggered, so this cannot open or close the panel
    // again.
    action->setChecked(visible);
}
