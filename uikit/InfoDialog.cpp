#include "uikit/InfoDialog.h"

#include <QDesktopServices>
#include <QUrl>

#include "uikit/InfoDialogForm.h"

InfoDialog::InfoDialog(QWidget* parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::InfoDialog>())
{
    ui->setupUi(this);
    QMetaObject::connectSlotsByName(this);
    ui->label->setReadOnly(true);
    ui->label->setFrameShape(QFrame::NoFrame);
    setFixedSize(size());
    setWindowTitle(QStringLiteral("Warning"));
}

InfoDialog::~InfoDialog() = default;

void InfoDialog::SetText(std::string text)
{
    ui->label->setPlainText(QString::fromStdString(text));
}

void InfoDialog::on_helpButton_clicked()
{
    QDesktopServices::openUrl(
        QUrl(QString::fromLatin1(tr("help.website").toLatin1()), QUrl::TolerantMode));
}

void InfoDialog::on_closeButton_clicked()
{
    close();
}
