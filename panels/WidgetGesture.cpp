/*
 * Shows two gesture choices that can also both be off, which radio buttons do not offer by
 * themselves. The toolkit handles the switch from one choice to the other; raiseSelected and
 * dropSelected remember the state before a click, so the click handlers can tell a first click
 * from a repeated one. The flags and the buttons must change together, and at most one flag is
 * true.
 */
#include "panels/WidgetGesture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVariant>
#include <QVBoxLayout>

namespace {
constexpr int kPictureWidth = 200;
constexpr int kPictureHeight = 133;
constexpr qreal kDetailLetterSpacing = 0.25;

QLabel* NewPicture(const char* category)
{
    auto* label = new QLabel;
    // A style sheet can select on this dynamic property. It is set before the label is first
    // styled, since a later change would need the style applied again.
    label->setProperty("category", QLatin1String(category));
    label->setMinimumSize(kPictureWidth, kPictureHeight);
    return label;
}

QLabel* NewDetail(const QString& text, const char* category)
{
    auto* label = new QLabel(text);
    label->setProperty("category", QLatin1String(category));
    // Word wrap needs a bounded width; this one equals the pictures' minimum width, so text and
    // picture form a column.
    label->setFixedWidth(kPictureWidth);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop);
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, kDetailLetterSpacing);
    label->setFont(font);
    return label;
}
}  // namespace

WidgetGesture::WidgetGesture(QWidget* parent) : PanelWidget(true, parent)
{
    setObjectName(QStringLiteral("GestureWidget"));
    SetActivationText(tr("gesture.widget.activation.title"));
    InitUi();
    SetFeatureActive(true);
    // setChecked does not emit clicked, so the active state is set separately above.
    activateButton->setChecked(true);

    connect(activateButton, &QPushButton::clicked, this, &WidgetGesture::ActivateButtonClicked);
    connect(raiseButton, &QRadioButton::clicked, this, &WidgetGesture::RaiseButtonClicked);
    connect(dropButton, &QRadioButton::clicked, this, &WidgetGesture::DropButtonClicked);
}

void WidgetGesture::InitUi()
{
    headerWidget->setMinimumWidth(kMinimumHeaderWidth);
    auto* contentLayout = new QVBoxLayout;
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(headerWidget);

    raiseButton = new QRadioButton(tr("Raise status"));
    raiseButton->setObjectName(QStringLiteral("raiseButton"));
    raiseButton->setCheckable(true);
    dropButton = new QRadioButton(tr("Drop status"));
    dropButton->setObjectName(QStringLiteral("dropButton"));
    auto* choiceRow = new QHBoxLayout;
    choiceRow->setContentsMargins(28, 24, 130, 0);
    choiceRow->addWidget(raiseButton);
    choiceRow->addSpacing(128);
    choiceRow->addWidget(dropButton);
    contentLayout->addLayout(choiceRow);

    auto* pictureRow = new QHBoxLayout;
    pictureRow->setContentsMargins(28, 16, 28, 0);
    pictureRow->addWidget(NewPicture("raiseImg"));
    pictureRow->addSpacing(24);
    pictureRow->addWidget(NewPicture("wristImg"));
    contentLayout->addLayout(pictureRow);

    auto* detailRow = new QHBoxLayout;
    // Side margins and gap repeat those of the picture row, to keep each text below its picture.
    detailRow->setContentsMargins(28, 8, 28, 0);
    detailRow->addWidget(NewDetail(tr("raise detail"), "raiseLab"));
    detailRow->addSpacing(24);
    detailRow->addWidget(NewDetail(tr("wrist detail"), "wristLab"));
    contentLayout->addLayout(detailRow);

    SetContentLayout(contentLayout);
}

// The choice flags are left alone, so a selection survives switching the panel off and on.
void WidgetGesture::ActivateButtonClicked(bool checked)
{
    SetFeatureActive(checked);
    if (!checked) {
        raiseButton->setEnabled(false);
        dropButton->setEnabled(false);
    }
}

// The toolkit keeps at most one choice checked; unchecking the checked one
// needs auto-exclusivity off for a moment.
void WidgetGesture::RaiseButtonClicked()
{
    // isChecked is true after a first and a repeated click alike, so the flag decides. First
    // click: the flag is false, the button stays checked and the flag becomes true. Second click:
    // the flag is true, the button is unchecked and the flag becomes false.
    if (raiseButton->isChecked() && raiseSelected) {
        raiseButton->setAutoExclusive(false);
        raiseButton->setChecked(false);
        // Exclusivity must return, or a later click could leave both choices checked.
        raiseButton->setAutoExclusive(true);
    }
    raiseSelected = !raiseSelected;
    dropSelected = false;
}

void WidgetGesture::DropButtonClicked()
{
    if (dropButton->isChecked() && dropSelected) {
        dropButton->setAutoExclusive(false);
        dropButton->setChecked(false);
        dropButton->setAutoExclusive(true);
    }
    // With raise selected, a click on drop makes the toolkit uncheck raise; the flags follow as
    // false and true.
    raiseSelected = false;
    dropSelected = !dropSelected;
}
