// Placeholder: the panel is being built.
#pragma once

#include "panels/PanelWidget.h"

class RemoteControlModule;

class WidgetRemoteControl : public PanelWidget {
    Q_OBJECT

public:
    WidgetRemoteControl(RemoteControlModule* module, QWidget* parent);
    void RetranslateUi() {}

public slots:
    void OnSkinChanged() {}
};
