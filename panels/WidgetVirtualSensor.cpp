#include "panels/WidgetVirtualSensor.h"

WidgetVirtualSensor::WidgetVirtualSensor(VirtualSensorModule*, QWidget* parent)
    : PanelWidget(true, parent)
{
}
