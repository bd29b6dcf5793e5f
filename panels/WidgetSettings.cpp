#include "panels/WidgetSettings.h"

WidgetSettings::WidgetSettings(QWidget* parent)
    : PanelWidget(true, parent)
{
}
