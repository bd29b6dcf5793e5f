// The toolbar action of one extended-control panel: opens and hides it, and
// shows by its icon and checked state whether the panel is open and its
// feature on. GUI thread.
#pragma once

#include <QPointer>

#include "window/toolbar/AbstractPopupAction.h"

class Panel;

class PanelAction : public AbstractPopupAction {
    Q_OBJECT

public:
    // The panel is not owned.
    PanelAction(const QString& name, Panel* panel, QObject* parent);

    Panel* GetPanel() const;

    void SetPopupVisible(bool visible) override;
    bool IsPopupVisible() const override;
    // The panel's feature switch.
    bool IsActive() const override;

public slots:
    void ChangeIcon() override;

private:
    QPointer<Panel> panel;
};
