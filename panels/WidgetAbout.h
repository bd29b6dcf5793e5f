// Placeholder: the panel is being built.
#pragma once

#include "panels/PanelWidget.h"



class WidgetAbout : public PanelWidget {
    Q_OBJECT

public:
    WidgetAbout(QWidget* parent);
    void RetranslateUi() {}

public slots:
    void OnSkinChanged() {}
};
