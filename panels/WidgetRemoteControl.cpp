#include "panels/WidgetRemoteControl.h"

WidgetRemoteControl::WidgetRemoteControl(RemoteControlModule*, QWidget* parent)
    : PanelWidget(true, parent)
{
}
