#include "panels/WidgetNetwork.h"

WidgetNetwork::WidgetNetwork(NetworkModule*, QWidget* parent)
    : PanelWidget(true, parent)
{
}
