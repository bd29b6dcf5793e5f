// The wearable crown's panel: one power-button dial with its caption. The
// dial sends presses and releases itself; this panel turns each change of the
// dial's value into a signed rotary step for the guest. GUI thread.
#pragma once

#include "panels/PanelWidget.h"

class PowerButtonDial;
class QLabel;

class WidgetPushButton : public PanelWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumHeaderWidth = 335;
    static constexpr int kDialSize = 140;
    static constexpr int kDialMaximum = 359;
    static constexpr char kPowerCaption[] = "Power";

    explicit WidgetPushButton(QWidget* parent);

    void RetranslateUi();

public slots:
    void OnPowerButtonChanged();
    void ActivateButtonClicked(bool checked);
    void OnSkinChanged();

private:
    void InitUi();
    // The dial turned from one value to another, as the signed step that
    // crosses the 359/0 seam the short way (-179 to 180).
    static int WrapDelta(int from, int to);

    PowerButtonDial* dial = nullptr;
    QLabel* powerLabel = nullptr;
    int lastDialValue = 0;
};
