/*
 * Offers the network type and signal strength as two combo boxes and turns a user's choice into a
 * stored and sent pair of indices. A choice in either box goes through OnChoiceActivated to
 * PublishNetwork, which handles both values together. When the guest reports its start,
 * OnOsStarted moves the boxes to the stored indices without sending. The tables fix what each
 * index means, so their order is part of the stored and sent data.
 */
#include "panels/WidgetNetwork.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/SignalStation.h"
#include "app/UiConfig.h"
#include "engine/EmulatorClientRecords.h"
#include "engine/NetworkModule.h"
#include "uikit/WidgetUtils.h"

namespace {
// In the order of the engine's codes: an entry's index is the code sent.
struct Entry {
    // Translation key, looked up when the box is filled.
    const char* key;
    // Untranslated name, kept as the item's data; the code sent comes from the index, not from
    // this.
    const char* data;
};
// The macro only marks the keys for the translation tools; Fill translates them, and the context
// given here must match the class whose tr it uses. LTE is at index 6, so choosing it stores and
// sends 6. An entry inserted before it would change that code and the meaning of stored choices.
constexpr Entry kTypes[] = {
    {QT_TRANSLATE_NOOP("WidgetNetwork", "widget.network.type.gsm"), "GSM"},
    {QT_TRANSLATE_NOOP("WidgetNetwork", "widget.network.type.hscsd"), "HSCSD"},
    {QT_TRANSLATE_NOOP("WidgetNetwork", "widget.network.type.gprs"), "GPRS"},
    {QT_TRANSLATE_NOOP("WidgetNetwork", "widget.network.type.edge"), "EDGE"},
    {QT_TRANSLATE_NOOP("WidgetNetwork", "widget.network.type.umts"), "UMTS"},
    {QT_TRANSLATE_NOOP("WidgetNetwork", "widget.network.type.hsdpa"), "HSDPA"},
    {QT_TRANSLATE_NOOP("WidgetNetwork", "widget.network.type.lte"), "LTE"},
    {QT_TRANSLATE_NOOP("WidgetNetwork", "widget.network.type.full"), "FULL"},
};
// NONE is 0 and GREAT is 4; the same rule of order holds.
constexpr Entry kStrengths[] = {
    {QT_TRANSLATE_NOOP("WidgetNetwork", "widget.network.status.none"), "NONE"},
    {QT_TRANSLATE_NOOP("WidgetNetwork", "widget.network.status.poor"), "POOR"},
    {QT_TRANSLATE_NOOP("WidgetNetwork", "widget.network.status.moderate"), "MODERATE"},
    {QT_TRANSLATE_NOOP("WidgetNetwork", "widget.network.status.good"), "GOOD"},
    {QT_TRANSLATE_NOOP("WidgetNetwork", "widget.network.status.great"), "GREAT"},
};

// The array's length is deduced from the argument, so a table can grow without a separate count.
template <size_t N>
void Fill(QComboBox* box, const Entry (&entries)[N])
{
    for (const Entry& entry : entries) {
        box->addItem(WidgetNetwork::tr(entry.key), QString::fromLatin1(entry.data));
    }
    box->setView(new QListView(box));
    RemoveComboBoxPopupShadow(box);
}
}  // namespace

WidgetNetwork::WidgetNetwork(NetworkModule* module, QWidget* parent)
    : PanelWidget(true, parent),
      typeComboBox(new QComboBox),
      strengthComboBox(new QComboBox),
      networkModule(module)
{
    SetActivationText(tr("network.widget.activation.title"));
    setObjectName(QStringLiteral("NetworkWidget"));

    typeLabel = new QLabel(tr("widget.network.type"));
    strengthLabel = new QLabel(tr("widget.network.status"));
    typeComboBox->setObjectName(QStringLiteral("networkModeComboBox"));
    strengthComboBox->setObjectName(QStringLiteral("networkStrengthComboBox"));
    Fill(typeComboBox, kTypes);
    Fill(strengthComboBox, kStrengths);

    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    headerWidget->setFixedWidth(kPanelWidth);
    layout->addWidget(headerWidget, 0, Qt::AlignHCenter);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    // With side margins of 24 the combo boxes get 305 - 48 = 257 pixels.
    content->setFixedWidth(kPanelWidth);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(24, 14, 24, 24);
    contentLayout->setSpacing(8);
    contentLayout->addWidget(typeLabel, 0, Qt::AlignLeft);
    contentLayout->addWidget(typeComboBox);
    contentLayout->addSpacing(8);
    contentLayout->addWidget(strengthLabel, 0, Qt::AlignLeft);
    contentLayout->addWidget(strengthComboBox);
    layout->addWidget(content, 1, Qt::AlignHCenter);
    SetContentLayout(layout);

    // setChecked does not emit clicked, so OnActivationClicked does not run for it and the active
    // state is set by hand.
    activateButton->setChecked(true);
    SetFeatureActive(true);

    // activated is emitted for a user's choice, even of the current entry, but not for
    // setCurrentIndex. With currentIndexChanged instead, restoring the stored choice in
    // OnOsStarted would send it, and would store a half-restored pair after the first box moved.
    connect(typeComboBox, QOverload<int>::of(&QComboBox::activated), this,
            &WidgetNetwork::OnChoiceActivated);
    connect(strengthComboBox, QOverload<int>::of(&QComboBox::activated), this,
            &WidgetNetwork::OnChoiceActivated);
    connect(activateButton, &QPushButton::clicked, this, &WidgetNetwork::OnActivationClicked);
    connect(SignalStation::GetInstance(), &SignalStation::OsStartIsOk, this,
            &WidgetNetwork::OnOsStarted);
}

void WidgetNetwork::OnChoiceActivated()
{
    // Both boxes are read whichever one changed: with GOOD (3) showing, a change from LTE to EDGE
    // sends type 3 and strength 3.
    PublishNetwork(typeComboBox->currentIndex(), strengthComboBox->currentIndex());
}

void WidgetNetwork::PublishNetwork(int typeIndex, int strengthIndex)
{
    // Storing and sending are independent: without a UI config the state is still sent, and
    // without a module it is still stored.
    if (UiConfig* ui = PanelUiConfig()) {
        ui->SetNetworkType(typeIndex);
        ui->SetNetworkStrength(strengthIndex);
    }
    NetworkStateClient state;
    state.type = typeIndex;
    state.strength = strengthIndex;
    if (networkModule) {
        networkModule->PublishNetworkState(state);
    }
}

void WidgetNetwork::OnOsStarted()
{
    // Without a UI config the boxes keep what they show.
    const UiConfig* ui = PanelUiConfig();
    if (!ui) {
        return;
    }
    typeComboBox->setCurrentIndex(ui->GetNetworkType());
    strengthComboBox->setCurrentIndex(ui->GetNetworkStrength());
}

// Switching off only locks the boxes; the guest keeps the last state sent, and the stored choice
// remains.
void WidgetNetwork::OnActivationClicked()
{
    const bool on = activateButton->isChecked();
    typeComboBox->setEnabled(on);
    strengthComboBox->setEnabled(on);
    SetFeatureActive(on);
}

void WidgetNetwork::RetranslateUi()
{
    SetActivationText(tr("network.widget.activation.title"));
    typeLabel->setText(tr("widget.network.type"));
    strengthLabel->setText(tr("widget.network.status"));
}

void WidgetNetwork::showEvent(QShowEvent* event)
{
    PanelWidget::showEvent(event);
}
