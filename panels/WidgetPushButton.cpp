#include "panels/WidgetPushButton.h"

WidgetPushButton::WidgetPushButton(QWidget* parent)
    : PanelWidget(true, parent)
{
}
