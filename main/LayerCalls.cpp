#include "main/LayerCalls.h"

#include "app/ApiServer.h"
#include "engine/GuestLogDump.h"
#include "engine/InputModule.h"
#include "engine/QemuManager.h"
#include "window/EmulatorUiController.h"
#include "window/SkinView.h"
#include "window/toolbar/KeyAction.h"

void ConnectLayers()
{
    ApiServer::SetEngineCalls({[] { return QemuManager::GetInstance()->IsRunning(); },
                               [] { QemuManager::GetInstance()->Stop(); }, &DumpSystemLog});
    // The window is built on first use, as it was when the module asked for it.
    InputModule::SetWindowCalls(
        {[] { return EmulatorUiController::GetInstance()->GetCapabilities(); },
         []() -> ScreenshotFlash* { return EmulatorUiController::GetInstance()->GetSkinView(); },
         &KeyAction::IsZoomMode, &KeyAction::ResetPowerState});
}
