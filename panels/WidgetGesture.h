// A wearable's wrist gestures, "raise" or "drop", each with a picture and a
// description. It only keeps the choice on screen: nothing is sent or
// stored. A click on the selected choice clears it. GUI thread.
#pragma once

#include "panels/PanelWidget.h"

class QRadioButton;

class WidgetGesture : public PanelWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumHeaderWidth = 472;

    explicit WidgetGesture(QWidget* parent);

    // Nothing of this panel is translated again after construction.
    void RetranslateUi() {}

    bool IsRaiseSelected() const { return raiseSelected; }
    bool IsDropSelected() const { return dropSelected; }

public slots:
    void ActivateButtonClicked(bool checked);
    void RaiseButtonClicked();
    void DropButtonClicked();

private:
    void InitUi();

    QRadioButton* raiseButton = nullptr;
    QRadioButton* dropButton = nullptr;
    bool raiseSelected = false;
    bool dropSelected = false;
};
