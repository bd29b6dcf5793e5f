// The battery panel. GetChargingFromSettings is read by the guest-status
// watcher, which replays the charging state after a quick boot.
#pragma once

#include "panels/PanelWidget.h"

class BatteryModule;

class WidgetBattery : public PanelWidget {
    Q_OBJECT

public:
    static constexpr char kCharging[] = "Charging";

    WidgetBattery(BatteryModule* module, QWidget* parent);
    void RetranslateUi() {}

    // True when the UI setting "/Battery/charge.state" is "Charging"; no
    // side effect. Safe on any thread.
    static bool GetChargingFromSettings();

public slots:
    void OnSkinChanged() {}
};
