// Placeholder: the panel is being built.
#pragma once

#include "panels/PanelWidget.h"

class NetworkModule;

class WidgetNetwork : public PanelWidget {
    Q_OBJECT

public:
    WidgetNetwork(NetworkModule* module, QWidget* parent);
    void RetranslateUi() {}

};
