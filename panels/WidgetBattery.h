// The battery panel: the guest's charge level (edit and slider) and whether a
// charger is connected. Every change is stored and sent through the battery
// module; the stored state is replayed when the guest has started, and the
// guest-status watcher's charging pulses are shown and sent too. GUI thread,
// except GetChargingFromSettings and GetLevelFromSettings, which any thread
// may call (the guest-status watcher reads the stored state on its own thread).
#pragma once

#include <memory>

#include "engine/BatteryModule.h"
#include "panels/PanelWidget.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class TipsWidget;

class WidgetBattery : public PanelWidget {
    Q_OBJECT

public:
    static constexpr char kCharging[] = "Charging";
    static constexpr char kDischarging[] = "Discharging";
    // Charging accepts 0 to 100; a discharging battery is never empty.
    static constexpr char kChargingLevelPattern[] = "^(\\d|100|[1-9]\\d)$";
    static constexpr char kDischargingLevelPattern[] = "^([1-9]|100|[1-9]\\d)$";
    static constexpr char kChargingIcon[] = "charging_on";
    static constexpr char kDischargingIcon[] = "charging_off";
    static constexpr int kIconSize = 32;
    static constexpr int kInactiveIconAlpha = 127;
    static constexpr int kMinimumHeaderWidth = 305;
    static constexpr int kTipShift = 30;

    WidgetBattery(BatteryModule* module, QWidget* parent);
    // The tip goes, and the edit stops reaching the panel, before the base does.
    ~WidgetBattery() override;

    // Re-reads every translated text.
    void RetranslateUi();

    // The stored level, 0 to 100 (default 100).
    static int GetLevelFromSettings();
    // True when the UI setting "/Battery/charge.state" is "Charging"; no
    // side effect.
    static bool GetChargingFromSettings();

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // The guest has started: shows the stored level and state and sends them.
    void StartWithSettings();
    // The theme changed: the state picture and text follow it.
    void OnSkinChanged();
    // Shows and sends a charger state without storing it or changing the
    // user's choice.
    void PublishChargingState(bool isCharging);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnActivationClicked(bool checked);
    void OnChargingClicked();
    void OnSliderValueChanged(int value);
    void OnSliderMoved(int value);
    void OnLevelEditingFinished();

    void UpdateStateIcon(bool isCharging);
    void UpdateStateText(bool isCharging);
    void PublishLevelIfChanged(int newLevel);
    void ShowLevelTip(const QString& levelText);
    void SetValidatorFor(bool isCharging);
    void Publish(Status publishedStatus, int publishedLevel);

    QLineEdit* levelEdit = nullptr;
    QSlider* levelSlider = nullptr;
    QLabel* stateIcon = nullptr;
    QPushButton* chargingButton = nullptr;
    QLabel* stateText = nullptr;
    BatteryModule* batteryModule = nullptr;  // not owned
    int lastPublishedLevel = -1;
    Status status = Status::Discharging;
    int level = 0;
    bool charging = false;
    std::unique_ptr<TipsWidget> levelTip;
    int tipLeftX = 0;
    int tipRightX = 0;
};
