// Placeholder: the panel is being built.
#pragma once

#include "panels/PanelWidget.h"



class WidgetSettings : public PanelWidget {
    Q_OBJECT

public:
    WidgetSettings(QWidget* parent);
    void RetranslateUi() {}

signals:
    void SkinChanged();
};
