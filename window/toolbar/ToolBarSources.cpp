#include "window/toolbar/ToolBarSources.h"

#include "engine/InputModule.h"
#include "engine/QemuManager.h"
#include "panels/WidgetAbout.h"
#include "panels/WidgetBattery.h"
#include "panels/WidgetBugReport.h"
#include "panels/WidgetNetwork.h"
#include "panels/WidgetPushButton.h"
#include "panels/WidgetRemoteControl.h"
#include "panels/WidgetSettings.h"
#include "panels/WidgetVirtualSensor.h"
#include "panels/gps/WidgetGps.h"
#include "window/EmulatorUiController.h"
#include "window/PlayerSkinnedWindow.h"

ToolBarSources ToolBarSources::FromUiController()
{
    const EmulatorUiController* ui = EmulatorUiController::GetInstance();
    ToolBarSources sources;
    sources.capabilities = ui->GetCapabilities();
    sources.diagonalSize = ui->GetDiagonalSize();
    sources.battery = ui->GetBatteryPanel();
    sources.gps = ui->GetGpsPanel();
    sources.network = ui->GetNetworkPanel();
    sources.virtualSensor = ui->GetVirtualSensorPanel();
    sources.settings = ui->GetSettingsPanel();
    sources.bugReport = ui->GetBugReportPanel();
    sources.about = ui->GetAboutPanel();
    sources.remoteControl = ui->GetRemoteControlPanel();
    sources.pushButton = ui->GetPushButtonPanel();
    sources.keys.input = [] { return InputModule::GetInstance(); };
    sources.keys.rotateWindow = [](int orientation, double angle) {
        if (PlayerSkinnedWindow* window = EmulatorUiController::GetInstance()->GetSkinnedWindow()) {
            window->Rotate(orientation, angle);
        }
    };
    sources.keys.openUrl = DesktopUrl::OpenOnDesktop;
    sources.engine.isRunning = [] { return QemuManager::GetInstance()->IsRunning(); };
    sources.engine.stop = [] { QemuManager::GetInstance()->Stop(); };
    return sources;
}
