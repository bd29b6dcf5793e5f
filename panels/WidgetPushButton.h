// Placeholder: the panel is being built.
#pragma once

#include "panels/PanelWidget.h"



class WidgetPushButton : public PanelWidget {
    Q_OBJECT

public:
    WidgetPushButton(QWidget* parent);
    void RetranslateUi() {}

public slots:
    void OnSkinChanged() {}
};
