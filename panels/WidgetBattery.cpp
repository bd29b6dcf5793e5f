#include "panels/WidgetBattery.h"

#include "app/ConfigManager.h"
#include "app/UiConfig.h"

bool WidgetBattery::GetChargingFromSettings()
{
    const UiConfig* ui = ConfigManager::GetInstance()->GetUiConfig();
    return ui && ui->GetChargeState() == QLatin1String(kCharging);
}

WidgetBattery::WidgetBattery(BatteryModule*, QWidget* parent)
    : PanelWidget(true, parent)
{
}
