// The system's message box: a frameless dialog whose content holds rows of
// message text above one row of buttons with the standard message-box roles.
// Run with exec (modal: 1 accepted, 0 rejected) or show. GUI thread.
#pragma once

#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include "uikit/Panel.h"

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

class MsgBox : public Panel {
    Q_OBJECT

public:
    explicit MsgBox(QWidget* parent = nullptr);
    // At most one standard button: the first of Help, Ok, Close, Cancel set in buttons.
    MsgBox(int buttons, QWidget* parent);

    // Help, Ok, Close or Cancel with its text and role; null for any other value.
    QPushButton* AddStandardButton(int button);
    QPushButton* AddButton(const QString& text, QMessageBox::ButtonRole role);
    QPushButton* AddButton(QPushButton* button, QMessageBox::ButtonRole role);

    // One of SetText, SetTexts or SetWarningText fills the box, once; empty
    // texts add no row. Buttons may be added before or after.
    void SetText(const QString& text);
    void SetTexts(const QStringList& texts);
    void SetWarningText(const QString& text);
    // Applies to the label of SetWarningText; does nothing before it.
    void SetTextFormat(Qt::TextFormat format);

    // The button that closed the box, or null.
    QAbstractButton* GetClickedButton() const { return clickedButton; }

private slots:
    void ButtonClicked();

private:
    void Build();
    void AddMessageRow(const QString& text);
    void CloseContent();

    QLabel* messageLabel = nullptr;
    QHBoxLayout* buttonRow = nullptr;
    QVBoxLayout* mainLayout = nullptr;
    QList<QPushButton*> buttons;
    QAbstractButton* clickedButton = nullptr;
    QMap<QAbstractButton*, int> roles;
};
