/*
 * Turns the movement of a round dial into signed steps for the push-button module. Each value
 * change goes to OnPowerButtonChanged, which sends the shortest turn from lastDialValue and then
 * moves that reference and the arrow to the new value. The reference must follow every change, or
 * the next step would count movement already sent.
 */
#include "panels/WidgetPushButton.h"

#include <QLabel>
#include <QPushButton>
#include <QVariant>
#include <QVBoxLayout>

#include "engine/PushButtonModule.h"
#include "panels/controls/PowerButtonDial.h"

WidgetPushButton::WidgetPushButton(QWidget* parent) : PanelWidget(true, parent)
{
    setObjectName(QStringLiteral("PushButtonWidget"));
    SetActivationText(tr("pushbutton.widget.activation.title"));
    headerWidget->setMinimumWidth(kMinimumHeaderWidth);
    // Creates the dial, so it has to run before the connection below.
    InitUi();
    SetFeatureActive(true);
    activateButton->setChecked(true);

    connect(activateButton, &QPushButton::clicked, this, &WidgetPushButton::ActivateButtonClicked);
    connect(dial, &QDial::valueChanged, this, &WidgetPushButton::OnPowerButtonChanged);
}

void WidgetPushButton::InitUi()
{
    auto* contentLayout = new QVBoxLayout;
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(headerWidget);

    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);

    dial = new PowerButtonDial;
    dial->setObjectName(QStringLiteral("powerButtonDial"));
    dial->setFixedSize(kDialSize, kDialSize);
    dial->setRange(0, kDialMaximum);
    // The dial may run past its end to its start; WrapDelta evens out the jump in value.
    dial->setWrapping(true);

    auto* dialSection = new QVBoxLayout;
    dialSection->setContentsMargins(98, 32, 98, 0);
    dialSection->addWidget(dial);

    // A fixed caption: the key's name on the device, not a sentence.
    powerLabel = new QLabel(QString::fromLatin1(kPowerCaption));
    powerLabel->setObjectName(QStringLiteral("powerLabel"));
    powerLabel->setFixedSize(49, 19);
    powerLabel->setProperty("category", QStringLiteral("PowerLabel"));
    auto* captionRow = new QVBoxLayout;
    captionRow->setContentsMargins(46, 0, 46, 0);
    captionRow->addWidget(powerLabel);
    dialSection->addLayout(captionRow);

    inner->addLayout(dialSection);
    contentLayout->addLayout(inner);
    SetContentLayout(contentLayout);
}

// Gives the shorter way round, from -179 to 180, for two values within one turn. From 350 to 10
// the difference -340 becomes 20; from 10 to 350 it is -20. A half turn counts as 180 in both
// directions.
int WidgetPushButton::WrapDelta(int from, int to)
{
    int delta = to - from;
    if (delta > 180) {
        delta -= 360;
    } else if (delta <= -180) {
        delta += 360;
    }
    return delta;
}

void WidgetPushButton::OnPowerButtonChanged()
{
    // Must be computed before lastDialValue is overwritten below.
    const int delta = WrapDelta(lastDialValue, dial->value());
    PushButtonModule::GetInstance()->OnPowerButtonChanged(delta);
    lastDialValue = dial->value();
    dial->SetArrowValue(lastDialValue);
}

// The dial's position and its reference stay, so switching sends no step.
void WidgetPushButton::ActivateButtonClicked(bool checked)
{
    SetFeatureActive(checked);
}

void WidgetPushButton::OnSkinChanged()
{
    dial->OnSkinChanged();
}

void WidgetPushButton::RetranslateUi()
{
    SetActivationText(tr("pushbutton.widget.activation.title"));
}
