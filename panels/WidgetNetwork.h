// The network panel: the guest's mobile network type and signal strength,
// each a combo box whose index is the engine's code. A choice is stored and
// sent through the network module; the stored choice is shown again once the
// guest has started. GUI thread.
#pragma once

#include "panels/PanelWidget.h"

class NetworkModule;
class QComboBox;
class QLabel;

class WidgetNetwork : public PanelWidget {
    Q_OBJECT

public:
    static constexpr int kPanelWidth = 305;

    WidgetNetwork(NetworkModule* module, QWidget* parent);

    // Header and labels; the combo entries keep the language they were made in.
    void RetranslateUi();
    // Stores both indices, then sends them.
    void PublishNetwork(int typeIndex, int strengthIndex);

public slots:
    // Shows the stored choice; sends nothing.
    void OnOsStarted();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnActivationClicked();
    void OnChoiceActivated();

    QComboBox* typeComboBox = nullptr;
    QComboBox* strengthComboBox = nullptr;
    QLabel* typeLabel = nullptr;
    QLabel* strengthLabel = nullptr;
    NetworkModule* networkModule = nullptr;  // not owned
};
