#include "panels/gps/WidgetGps.h"

WidgetGps::WidgetGps(GpsModule*, QWidget* parent)
    : PanelWidget(true, parent)
{
}
