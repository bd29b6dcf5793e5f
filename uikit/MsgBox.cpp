/*
 * Builds a message box from rows of text above a row of buttons. Build runs first in both
 * constructors because it makes the layouts that the other methods fill. The first text call also
 * places the button row, through CloseContent, so rows that belong together go into one SetTexts
 * call. A click ends in ButtonClicked, which turns the button's role into the dialog's result.
 */
#include "uikit/MsgBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "uikit/WidgetUtils.h"

namespace {
constexpr int kContentMargin = 32;
constexpr int kContentSpacing = 13;
constexpr int kRowWidth = 460;
constexpr int kButtonGap = 25;
constexpr char kButtonName[] = "MessageBoxButton";
constexpr char kRowName[] = "LabelWarningMsg";

// The order is a priority: the constructor takes the first entry whose flag is set.
constexpr QMessageBox::StandardButton kStandardOrder[] = {QMessageBox::Help, QMessageBox::Ok,
                                                          QMessageBox::Close, QMessageBox::Cancel};
}  // namespace

MsgBox::MsgBox(QWidget* parent) : Panel(parent)
{
    Build();
}

MsgBox::MsgBox(int buttonFlags, QWidget* parent) : Panel(parent)
{
    Build();
    // At most one standard button is added: Ok together with Cancel gives OK alone.
    for (QMessageBox::StandardButton standard : kStandardOrder) {
        if (buttonFlags & standard) {
            AddStandardButton(standard);
            break;
        }
    }
}

void MsgBox::Build()
{
    mainLayout = new QVBoxLayout;
    mainLayout->setContentsMargins(kContentMargin, kContentMargin, kContentMargin, kContentMargin);
    mainLayout->setSpacing(kContentSpacing);
    SetContentLayout(mainLayout);

    buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(0);

    // The box always takes exactly its size hint.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

QPushButton* MsgBox::AddStandardButton(int button)
{
    switch (button) {
    case QMessageBox::Help:
        return AddButton(tr("Help"), QMessageBox::HelpRole);
    case QMessageBox::Ok:
        return AddButton(tr("OK"), QMessageBox::AcceptRole);
    case QMessageBox::Close:
        return AddButton(tr("Close"), QMessageBox::RejectRole);
    case QMessageBox::Cancel:
        return AddButton(tr("Cancel"), QMessageBox::RejectRole);
    default:
        return nullptr;
    }
}

QPushButton* MsgBox::AddButton(const QString& text, QMessageBox::ButtonRole role)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(kButtonName));
    return AddButton(button, role);
}

QPushButton* MsgBox::AddButton(QPushButton* button, QMessageBox::ButtonRole role)
{
    // Adding a button twice would connect its click twice, so a known one is returned as it is,
    // and null likewise.
    if (!button || buttons.contains(button)) {
        return button;
    }
    button->setFocusPolicy(Qt::NoFocus);
    // Only the box chooses its default button; a dialog would make any
    // auto-default button the default when it is shown.
    button->setAutoDefault(false);
    // Tested before the new button is appended, so a lone button gets neither stretch nor focus.
    // Each later one is preceded by a stretch, which spreads the buttons over the row.
    if (!buttons.isEmpty()) {
        // With two or more buttons the first one answers the Return key.
        buttonRow->addStretch(1);
        QPushButton* first = buttons.first();
        // Undoes the NoFocus it was given when added; otherwise it would stay out of the Tab
        // order.
        first->setFocusPolicy(Qt::StrongFocus);
        first->setDefault(true);
        first->setFocus();
    }
    buttonRow->addWidget(button, 0, Qt::AlignCenter);
    buttons.append(button);
    roles.insert(button, role);
    connect(button, &QPushButton::clicked, this, &MsgBox::ButtonClicked);
    return button;
}

void MsgBox::AddMessageRow(const QString& text)
{
    // An error row often fills just one of its three texts; the empty ones must not leave gaps.
    if (text.isEmpty()) {
        return;
    }
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(kRowName));
    // With the width fixed and word wrap on, a longer text makes the box taller, not wider.
    label->setFixedWidth(kRowWidth);
    label->setAlignment(Qt::AlignLeft);
    label->setOpenExternalLinks(true);
    label->setWordWrap(true);
    label->setText(text);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(label, 0, Qt::AlignLeft);
    row->addStretch(0);
    mainLayout->addLayout(row);
}

void MsgBox::CloseContent()
{
    // A second fill must not place the button row twice.
    if (buttonRow->parent()) {
        return;
    }
    mainLayout->addSpacing(kButtonGap);
    mainLayout->addLayout(buttonRow);
}

void MsgBox::SetText(const QString& text)
{
    AddMessageRow(text);
    CloseContent();
}

void MsgBox::SetTexts(const QStringList& texts)
{
    for (const QString& text : texts) {
        AddMessageRow(text);
    }
    CloseContent();
}

void MsgBox::SetWarningText(const QString& text)
{
    // The label is made once and reused, so a later call replaces the text where it stands instead
    // of adding a row.
    if (!messageLabel) {
        messageLabel = new QLabel(this);
        messageLabel->setObjectName(QString::fromLatin1(kRowName));
        messageLabel->setAlignment(Qt::AlignLeft);
        messageLabel->setMinimumWidth(kRowWidth);
        mainLayout->addWidget(messageLabel, 1, Qt::AlignLeft);
    }
    messageLabel->setText(text);
    messageLabel->adjustSize();
    CloseContent();
}

void MsgBox::SetTextFormat(Qt::TextFormat format)
{
    // Has no effect before SetWarningText has made the label, and does not touch rows from SetText
    // or SetTexts.
    if (messageLabel) {
        messageLabel->setTextFormat(format);
    }
}

void MsgBox::ButtonClicked()
{
    // sender() is null unless a signal led here, so a direct call does nothing.
    auto* button = qobject_cast<QAbstractButton*>(sender());
    if (!button) {
        return;
    }
    // Recorded before accept or reject, which end exec and let the caller go on.
    clickedButton = button;
    switch (roles.value(button, QMessageBox::InvalidRole)) {
    case QMessageBox::AcceptRole:
        accept();
        break;
    case QMessageBox::RejectRole:
        reject();
        break;
    case QMessageBox::HelpRole:
        // Help closes the box with the same result as OK; clickedButton is what tells them apart.
        OpenHelpAddress(tr("help.website"));
        accept();
        break;
    default:
        // A button with any other role closes the box as a refusal.
        reject();
        break;
    }
}
