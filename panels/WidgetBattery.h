// The battery panel. This part reads the stored charging state, which the
// guest-status watcher replays after a quick boot. Safe on any thread.
#pragma once

class WidgetBattery {
public:
    static constexpr char kCharging[] = "Charging";

    // True when the UI setting "/Battery/charge.state" is "Charging"; no
    // side effect.
    static bool GetChargingFromSettings();
};
