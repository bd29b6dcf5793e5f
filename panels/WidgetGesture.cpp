#include "panels/WidgetGesture.h"

WidgetGesture::WidgetGesture(QWidget* parent)
    : PanelWidget(true, parent)
{
}
