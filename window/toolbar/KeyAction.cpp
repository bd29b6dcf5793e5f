#include "window/toolbar/KeyAction.h"

bool g_zoomMode = false;
bool g_powerToggled = false;
int g_keyOrientation = 0;

bool KeyAction::IsZoomMode()
{
    return g_zoomMode;
}

void KeyAction::ResetPowerState()
{
    g_powerToggled = false;
}
