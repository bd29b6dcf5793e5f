// Placeholder: the panel is being built.
#pragma once

#include "panels/PanelWidget.h"

class VirtualSensorModule;

class WidgetVirtualSensor : public PanelWidget {
    Q_OBJECT

public:
    WidgetVirtualSensor(VirtualSensorModule* module, QWidget* parent);
    void RetranslateUi() {}

};
