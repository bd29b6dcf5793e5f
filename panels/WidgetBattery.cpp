/*
 * Shows the battery level and charger state, lets the user change them, stores them in the
 * settings and sends them to the battery module. The slider is the hub for levels: dragging it or
 * finishing an edit sets its value, and the value change stores, shows and publishes the level.
 * The constructor only reads the settings; StartWithSettings fills the controls when OsStartIsOk
 * arrives. `charging` holds the user's choice and `status` the state that is sent, and the two can
 * differ, as they do while the feature is off.
 */
#include "panels/WidgetBattery.h"

#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegExp>
#include <QRegExpValidator>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include "app/SignalStation.h"
#include "app/UiConfig.h"
#include "uikit/Theme.h"
#include "uikit/ThemeController.h"
#include "uikit/TipsWidget.h"
#include "uikit/WidgetUtils.h"

namespace {
constexpr int kMinLevel = 0;
constexpr int kMaxLevel = 100;
// Used when there are no stored settings; the charger then counts as disconnected.
constexpr int kDefaultLevel = 100;
// Object names that UpdateStateText gives the state label, one for each state.
constexpr char kLabelCharging[] = "LabelCharging";
constexpr char kLabelDisCharging[] = "LabelDisCharging";

QString AssetPath(const char* name)
{
    const QString folder = ThemeController::GetInstance()->GetAssetsDir();
    return folder + QLatin1Char('/') + QLatin1String(name);
}

// A discharging battery is never shown or sent as empty.
int NonEmptyUnlessCharging(int value, bool isCharging)
{
    // So 0 while discharging becomes 1, 0 while charging stays 0, and 35 stays 35 in both states.
    return (value == 0 && !isCharging) ? 1 : value;
}
}  // namespace

int WidgetBattery::GetLevelFromSettings()
{
    const UiConfig* ui = PanelUiConfig();
    return ui ? ui->GetChargeLevel() : kDefaultLevel;
}

bool WidgetBattery::GetChargingFromSettings()
{
    const UiConfig* ui = PanelUiConfig();
    return ui && ui->IsCharging();
}

WidgetBattery::WidgetBattery(BatteryModule* module, QWidget* parent)
    : PanelWidget(true, parent), batteryModule(module)
{
    // Both values are only remembered here. The slider, the edit and the state label get theirs in
    // StartWithSettings.
    level = GetLevelFromSettings();
    charging = GetChargingFromSettings();
    levelTip = std::make_unique<TipsWidget>(this);

    setObjectName(QStringLiteral("BatteryWidget"));
    SetActivationText(tr("battery.widget.activation.title"));
    headerWidget->setMinimumWidth(kMinimumHeaderWidth);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(headerWidget);

    auto* rows = new QVBoxLayout;
    rows->setContentsMargins(24, 16, 24, 22);
    rows->setSpacing(16);
    content->addLayout(rows);

    // Level: the edit with its unit.
    auto* levelGroup = new QVBoxLayout;
    levelGroup->setContentsMargins(0, 0, 0, 0);
    levelGroup->setSpacing(8);
    auto* gaugeLabel = new QLabel(tr("Charging level"));
    gaugeLabel->setObjectName(QStringLiteral("labelGauge"));
    levelGroup->addWidget(gaugeLabel, 0, Qt::AlignLeft);
    auto* levelRow = new QHBoxLayout;
    levelRow->setContentsMargins(0, 0, 0, 0);
    levelRow->setSpacing(8);
    levelEdit = new QLineEdit;
    levelEdit->setObjectName(QStringLiteral("levelLineEdit"));
    levelEdit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    levelRow->addWidget(levelEdit);
    levelRow->addWidget(new QLabel(QStringLiteral("%")));
    levelGroup->addLayout(levelRow);
    rows->addLayout(levelGroup);

    // The slider with its two end marks.
    auto* sliderGroup = new QVBoxLayout;
    sliderGroup->setContentsMargins(0, 0, 0, 0);
    sliderGroup->setSpacing(0);
    levelSlider = new QSlider(Qt::Horizontal);
    levelSlider->setObjectName(QStringLiteral("levelSlider"));
    levelSlider->setRange(kMinLevel, kMaxLevel);
    // Without tracking, a drag reports sliderMoved before the slider's value changes.
    // OnSliderMoved can so correct a 0 first and set the value itself.
    levelSlider->setTracking(false);
    sliderGroup->addWidget(levelSlider);
    auto* marks = new QHBoxLayout;
    marks->setContentsMargins(0, 0, 0, 0);
    marks->setSpacing(0);
    auto* lowMark = new QLabel(QStringLiteral("0"));
    lowMark->setProperty("category", QStringLiteral("smallLabel"));
    auto* highMark = new QLabel(QStringLiteral("100"));
    highMark->setProperty("category", QStringLiteral("smallLabel"));
    marks->addWidget(lowMark);
    marks->addStretch(1);
    marks->addWidget(highMark);
    sliderGroup->addLayout(marks);
    rows->addLayout(sliderGroup);

    auto* separator = new QFrame;
    separator->setObjectName(QStringLiteral("FrameSeperator"));
    InitHLine(separator);
    rows->addWidget(separator);

    // The charger.
    auto* connectionGroup = new QVBoxLayout;
    connectionGroup->setContentsMargins(0, 0, 0, 0);
    connectionGroup->setSpacing(8);
    auto* connectionLabel = new QLabel(tr("Connection status"));
    connectionLabel->setObjectName(QStringLiteral("labelConnectionStatus"));
    connectionGroup->addWidget(connectionLabel, 0, Qt::AlignLeft);
    auto* stateRow = new QHBoxLayout;
    stateRow->setContentsMargins(0, 0, 0, 0);
    stateRow->setSpacing(8);
    stateIcon = new QLabel;
    stateIcon->setObjectName(QStringLiteral("labelStateIcon"));
    stateText = new QLabel;
    chargingButton = new QPushButton;
    chargingButton->setObjectName(QStringLiteral("chargingDischargingButton"));
    chargingButton->setCheckable(true);
    // Without a focus policy a click on this switch leaves the focus in the level edit, so no
    // finished edit is reported; OnChargingClicked reads the typed text for that reason.
    chargingButton->setFocusPolicy(Qt::NoFocus);
    chargingButton->setProperty("category", QStringLiteral("switch"));
    stateRow->addWidget(stateIcon, 0, Qt::AlignLeft);
    stateRow->addWidget(stateText, 0, Qt::AlignLeft);
    stateRow->addStretch(1);
    stateRow->addWidget(chargingButton, 0, Qt::AlignRight);
    connectionGroup->addLayout(stateRow);
    rows->addLayout(connectionGroup);

    SetContentLayout(content);

    // Battery control starts switched on.
    SetFeatureActive(true);
    activateButton->setChecked(true);
    SetValidatorFor(charging);
    levelSlider->installEventFilter(this);

    // The switches are connected by clicked, which setChecked does not emit. PublishChargingState
    // and StartWithSettings can therefore set them without running these slots again.
    connect(activateButton, &QPushButton::clicked, this, &WidgetBattery::OnActivationClicked);
    connect(chargingButton, &QPushButton::clicked, this, &WidgetBattery::OnChargingClicked);
    connect(levelSlider, &QSlider::valueChanged, this, &WidgetBattery::OnSliderValueChanged);
    connect(levelSlider, &QSlider::sliderMoved, this, &WidgetBattery::OnSliderMoved);
    connect(levelEdit, &QLineEdit::editingFinished, this, &WidgetBattery::OnLevelEditingFinished);
    connect(SignalStation::GetInstance(), &SignalStation::OsStartIsOk, this,
            &WidgetBattery::StartWithSettings);
    connect(SignalStation::GetInstance(), &SignalStation::PublishChargingState, this,
            &WidgetBattery::PublishChargingState);
}

WidgetBattery::~WidgetBattery()
{
    // The dialog's own destructor hides it, and the edit losing its focus then
    // would finish an edit on a panel that is already gone.
    disconnect(levelEdit, nullptr, this, nullptr);
    levelTip.reset();
}

// With no module nothing is sent, while the controls and the stored settings go on working.
void WidgetBattery::Publish(Status publishedStatus, int publishedLevel)
{
    if (batteryModule) {
        batteryModule->PublishBatteryState(publishedStatus, publishedLevel);
    }
}

void WidgetBattery::SetValidatorFor(bool isCharging)
{
    const QRegExp pattern(
        QLatin1String(isCharging ? kChargingLevelPattern : kDischargingLevelPattern),
        Qt::CaseSensitive, QRegExp::RegExp);
    // The edit owns its validator; the previous one goes with the next switch.
    const QValidator* previous = levelEdit->validator();
    // The edit gets the new validator before the old one is deleted, so it does not point at a
    // deleted object in between. On the first call there is no old one, and deleting null does
    // nothing.
    levelEdit->setValidator(new QRegExpValidator(pattern, levelEdit));
    delete previous;
}

void WidgetBattery::StartWithSettings()
{
    level = NonEmptyUnlessCharging(level, charging);
    // If this changes the slider's value, OnSliderValueChanged runs at once and stores the level.
    // The edit is still set below, since a slider already at this level emits nothing.
    levelSlider->setValue(level);
    levelEdit->setText(QString::number(level));
    UpdateStateIcon(charging);
    UpdateStateText(charging);
    if (charging) {
        chargingButton->setChecked(true);
        status = Status::Charging;
    } else {
        status = Status::Discharging;
    }
    // Sent directly, past the check in PublishLevelIfChanged, so the state goes out even if the
    // level was sent before.
    Publish(status, level);
}

// Sends and shows a charger state without touching `charging` or the stored charge state. That
// lets OnActivationClicked report a missing charger and later restore the user's choice.
void WidgetBattery::PublishChargingState(bool isCharging)
{
    // Set before the slider moves: its value change can publish by itself and must already carry
    // the new status.
    status = isCharging ? Status::Charging : Status::Discharging;
    // Unplugging at level 0 gives 1: the edit shows 1, and the slider's step from 0 to 1 makes
    // OnSliderValueChanged store it.
    if (level == 0 && !isCharging) {
        level = 1;
        levelEdit->setText(QStringLiteral("1"));
        levelSlider->setValue(1);
    }
    Publish(status, level);
    UpdateStateIcon(isCharging);
    UpdateStateText(isCharging);
    chargingButton->setChecked(isCharging);
}

void WidgetBattery::OnActivationClicked(bool checked)
{
    // First, because UpdateStateIcon reads the flag through isActive to decide whether the icon is
    // faded.
    SetFeatureActive(checked);
    // PublishChargingState also shows the state it sends.
    if (checked) {
        chargingButton->setEnabled(true);
        PublishChargingState(charging);
        Publish(status, level);
    } else {
        // The guest sees no charger while the panel is off; the user's choice
        // stays in `charging` for when it comes back on.
        chargingButton->setEnabled(false);
        // With the charger on at 60 this sends Discharging with 60 and clears the switch.
        // `charging` stays true, so turning the feature on again sends Charging with 60.
        PublishChargingState(false);
    }
}

void WidgetBattery::OnChargingClicked()
{
    if (levelEdit->hasFocus()) {
        // Only a level the edit accepts: an emptied or half-typed edit would
        // otherwise read as 0.
        QString typed = levelEdit->text();
        int position = 0;
        bool parsed = false;
        const int typedLevel = typed.toInt(&parsed, 10);
        // The validator still belongs to the state before the click, the one in which the text was
        // typed. It is replaced only after the text has been read.
        const QValidator* validator = levelEdit->validator();
        if (parsed && typedLevel >= kMinLevel && typedLevel <= kMaxLevel &&
            (!validator || validator->validate(typed, position) == QValidator::Acceptable)) {
            level = typedLevel;
            // With 45 typed and the slider at 80, this stores and shows 45 before the charger
            // state changes below.
            levelSlider->setValue(level);
        }
    }
    // The button has already toggled when clicked arrives, so this is the new state. The
    // validator, the settings and the published state below all follow from it.
    charging = chargingButton->isChecked();
    SetValidatorFor(charging);
    if (UiConfig* ui = PanelUiConfig()) {
        ui->SetChargeState(QLatin1String(charging ? kCharging : kDischarging));
        ui->SetChargeLevel(level);
    }
    PublishChargingState(charging);
}

void WidgetBattery::OnSliderValueChanged(int value)
{
    // Runs for each change of the slider's value, whether it comes from the user or from setValue.
    level = NonEmptyUnlessCharging(value, charging);
    if (UiConfig* ui = PanelUiConfig()) {
        ui->SetChargeLevel(level);
    }
    levelEdit->setText(QString::number(level));
    PublishLevelIfChanged(level);
}

void WidgetBattery::OnSliderMoved(int value)
{
    value = NonEmptyUnlessCharging(value, charging);
    const QString text = QString::number(value);
    levelEdit->setText(text);
    // Dragged to 0 while discharging, the slider is put back to 1 and the edit shows 1. The value
    // change then stores and publishes the level.
    levelSlider->setValue(value);
    ShowLevelTip(text);
}

void WidgetBattery::OnLevelEditingFinished()
{
    bool parsed = false;
    const int typedLevel = levelEdit->text().toInt(&parsed, 10);
    // Text that is no number is no level: nothing is stored for it.
    if (!parsed) {
        return;
    }
    // Stored here as well as through the slider, because setValue emits nothing when the slider
    // already stands at the typed level.
    if (UiConfig* ui = PanelUiConfig()) {
        ui->SetChargeLevel(typedLevel);
    }
    if (typedLevel >= kMinLevel && typedLevel <= kMaxLevel) {
        levelSlider->setValue(typedLevel);
    }
}

// Drops a level equal to the last one sent from here. A changed charger state calls Publish
// directly instead, as it must go out at an unchanged level too.
void WidgetBattery::PublishLevelIfChanged(int newLevel)
{
    if (newLevel == lastPublishedLevel) {
        return;
    }
    Publish(status, newLevel);
    lastPublishedLevel = newLevel;
}

void WidgetBattery::ShowLevelTip(const QString& levelText)
{
    const QPoint sliderTopLeft = levelSlider->mapToGlobal(QPoint(0, 0));
    tipLeftX = sliderTopLeft.x();
    tipRightX = sliderTopLeft.x() + levelSlider->width();
    QPoint point = QCursor::pos();
    // The tip follows the mouse only along the slider. For a slider from 500 to 800 on the screen,
    // a mouse at 850 counts as 800; the shift to the left comes after that.
    point.setX(qBound(tipLeftX, point.x(), tipRightX));
    point.setY(sliderTopLeft.y() - levelTip->height());
    point.setX(point.x() - kTipShift);
    levelTip->SetText(tr("Level: ") + levelText + QStringLiteral("%"));
    levelTip->show();
    levelTip->repaint();
    levelTip->move(point);
}

void WidgetBattery::UpdateStateIcon(bool isCharging)
{
    QPixmap picture(AssetPath(isCharging ? kChargingIcon : kDischargingIcon));
    // A missing picture is not scaled, since Qt warns about scaling a null pixmap.
    if (!picture.isNull()) {
        picture =
            picture.scaled(kIconSize, kIconSize, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    if (!isActive()) {
        // Faded here, so the label is enabled to keep Qt from greying it again.
        SetPixmapOpacity(picture, kInactiveIconAlpha);
        stateIcon->setEnabled(true);
    }
    stateIcon->setPixmap(picture);
}

void WidgetBattery::UpdateStateText(bool isCharging)
{
    const QString text = isCharging ? tr("charging") : tr("discharging");
    // The style sheet colours the two states by object name.
    stateText->style()->unpolish(stateText);
    stateText->setObjectName(QLatin1String(isCharging ? kLabelCharging : kLabelDisCharging));
    stateText->style()->polish(stateText);
    stateText->setText(text);
    stateText->show();
}

void WidgetBattery::OnSkinChanged()
{
    // AssetPath asks for the assets folder on each call, so this loads the icon of the new theme.
    UpdateStateIcon(charging);
    UpdateStateText(charging);
}

void WidgetBattery::RetranslateUi()
{
    SetActivationText(tr("battery.widget.activation.title"));
    if (auto* label = findChild<QLabel*>(QStringLiteral("labelGauge"))) {
        label->setText(tr("Charging level"));
    }
    if (auto* label = findChild<QLabel*>(QStringLiteral("labelConnectionStatus"))) {
        label->setText(tr("Connection status"));
    }
    // Reached by its pointer and not by name like the labels above, because its object name
    // changes with the charger state.
    stateText->setText(charging ? tr("charging") : tr("discharging"));
}

bool WidgetBattery::eventFilter(QObject* watched, QEvent* event)
{
    // The constructor installs this filter on the slider, so letting go of the mouse button ends
    // the tip. The null test matters once the destructor has reset levelTip.
    if (event->type() == QEvent::MouseButtonRelease && levelTip && levelTip->isVisible()) {
        levelTip->hide();
    }
    // The event is passed on, so the slider still gets its own mouse release and ends the drag.
    return PanelWidget::eventFilter(watched, event);
}

void WidgetBattery::showEvent(QShowEvent* event)
{
    PanelWidget::showEvent(event);
}
