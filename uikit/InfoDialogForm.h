// The form of InfoDialog: a read-only text over a help and a close button, at
// fixed places in a 438 x 129 dialog. Texts come from the context "InfoDialog".
// GUI thread.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

namespace Ui {

class InfoDialog {
public:
    QPlainTextEdit* label = nullptr;
    QPushButton* helpButton = nullptr;
    QPushButton* closeButton = nullptr;

    void setupUi(QDialog* dialog)
    {
        if (dialog->objectName().isEmpty()) {
            dialog->setObjectName(QStringLiteral("InfoDialog"));
        }
        dialog->resize(438, 129);
        label = new QPlainTextEdit(dialog);
        label->setObjectName(QStringLiteral("label"));
        label->setGeometry(QRect(0, 0, 441, 91));
        helpButton = new QPushButton(dialog);
        helpButton->setObjectName(QStringLiteral("helpButton"));
        helpButton->setGeometry(QRect(50, 90, 101, 31));
        closeButton = new QPushButton(dialog);
        closeButton->setObjectName(QStringLiteral("closeButton"));
        closeButton->setGeometry(QRect(280, 90, 101, 31));
        retranslateUi(dialog);
    }

    void retranslateUi(QDialog* dialog)
    {
        dialog->setWindowTitle(QCoreApplication::translate("InfoDialog", "Dialog"));
        helpButton->setText(QCoreApplication::translate("InfoDialog", "Help"));
        closeButton->setText(QCoreApplication::translate("InfoDialog", "Close"));
    }
};

}  // namespace Ui
