// Placeholder: the panel is being built.
#pragma once

#include "panels/PanelWidget.h"

class GpsModule;

class WidgetGps : public PanelWidget {
    Q_OBJECT

public:
    WidgetGps(GpsModule* module, QWidget* parent);
    void RetranslateUi() {}
    void Init() {}

public slots:
    void OnSkinChanged() {}
};
