#include "panels/WidgetAbout.h"

WidgetAbout::WidgetAbout(QWidget* parent)
    : PanelWidget(false, parent)
{
}
