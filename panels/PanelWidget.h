// The base of every extended-control panel: an optional activation header (a
// title and the feature switch above a line), the rule that disables the
// panel's content while its feature is off, and close-to-hide. GUI thread.
#pragma once

#include <QRect>
#include <QSizeF>

#include "uikit/Panel.h"

class QFrame;
class QLabel;
class QPushButton;
class UiConfig;

// The device's stored user-interface settings, which the panels show and keep.
UiConfig* PanelUiConfig();

class PanelWidget : public Panel {
    Q_OBJECT

public:
    PanelWidget(bool hasActivation, QWidget* parent);
    // Deletes the header (and with it the switch) when no layout adopted it.
    ~PanelWidget() override;

    // The header's text; only for panels with a header.
    void SetActivationText(const QString& text);

    // Applies the enabling rule before the panel shows.
    void setVisible(bool visible) override;
    // Stores the flag (signalled only on a change), then applies the rule.
    void SetFeatureActive(bool active) override;

    // With a header: every widget inside follows the feature flag, but the
    // header and the panel's own frame, which stay enabled.
    void UpdateContentEnabled();
    bool IsHeaderWidget(QWidget* widget);

    // Fixed size on the one screen the layout was drawn for, else min and max.
    void AdjustSizeConstraint();
    // Only for panels with a header.
    void HideSeparator();

protected:
    void closeEvent(QCloseEvent* event) override;

    QPushButton* activateButton = nullptr;
    QWidget* headerWidget = nullptr;  // adopted by the panel's content layout
    QSizeF screenPhysicalSize;
    QRect screenGeometry;
    bool hasActivation = false;
    QLabel* activationLabel = nullptr;
    QFrame* separatorLine = nullptr;
};
