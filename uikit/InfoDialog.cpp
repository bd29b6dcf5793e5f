/*
 * Puts the form into a dialog of fixed size and connects its two buttons.
 */
#include "uikit/InfoDialog.h"

#include "uikit/InfoDialogForm.h"
#include "uikit/WidgetUtils.h"

InfoDialog::InfoDialog(QWidget* parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::InfoDialog>())
{
    ui->setupUi(this);
    // Pairs slots with widgets by object name, as helpButton with on_helpButton_clicked, so
    // setupUi must have named them already.
    QMetaObject::connectSlotsByName(this);
    ui->label->setReadOnly(true);
    ui->label->setFrameShape(QFrame::NoFrame);
    setFixedSize(size());
    // Set after setupUi, which gives the dialog another title.
    setWindowTitle(QStringLiteral("Warning"));
}

InfoDialog::~InfoDialog() = default;

void InfoDialog::SetText(std::string text)
{
    ui->label->setPlainText(QString::fromStdString(text));
}

void InfoDialog::on_helpButton_clicked()
{
    OpenHelpAddress(tr("help.website"));
}

void InfoDialog::on_closeButton_clicked()
{
    close();
}
