#include "window/SkinView.h"

#include <QDialog>
#include <QPalette>
#include <QPropertyAnimation>

#include "app/SignalStation.h"

SkinView::SkinView(QWidget* parent) : QWidget(parent)
{
    connect(SignalStation::GetInstance(), &SignalStation::OsStartIsOk, this,
            &SkinView::OnOsStartIsOk);
}

void SkinView::OnOsStartIsOk()
{
    osStarted = true;
}

void SkinView::ShowScreenshotFlash()
{
    // A window of its own above the view; the view's child, so it never
    // outlives it.
    auto* flash = new QDialog(this, Qt::FramelessWindowHint | Qt::Tool);
    flash->setObjectName(QString::fromLatin1(kFlashObjectName));
    flash->setAttribute(Qt::WA_DeleteOnClose);
    flash->setAttribute(Qt::WA_ShowWithoutActivating);
    flash->setAutoFillBackground(true);
    QPalette palette = flash->palette();
    palette.setColor(QPalette::Window, Qt::white);
    flash->setPalette(palette);
    flash->setGeometry(QRect(mapToGlobal(QPoint(0, 0)), size()));
    flash->setWindowOpacity(kFlashStartOpacity);

    auto* fade = new QPropertyAnimation(flash, "windowOpacity", flash);
    fade->setDuration(kFlashMs);
    fade->setStartValue(kFlashStartOpacity);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, flash, &QDialog::close);
    flash->show();
    fade->start();
}
