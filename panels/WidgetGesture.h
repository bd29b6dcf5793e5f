// Placeholder: the panel is being built.
#pragma once

#include "panels/PanelWidget.h"



class WidgetGesture : public PanelWidget {
    Q_OBJECT

public:
    WidgetGesture(QWidget* parent);
    void RetranslateUi() {}

};
