/*
 * Draws a push button as its image alone, at the size of the image given to the constructor.
 */
#include "panels/RemoteControlBtn.h"

#include "uikit/WidgetUtils.h"

RemoteControlBtn::RemoteControlBtn(const QString& imagePath, QWidget* parent)
    : QPushButton(parent), pixmap(imagePath)
{
    setFixedHeight(pixmap.height());
    setFixedWidth(pixmap.width());
}

void RemoteControlBtn::SetPixmap(const QString& path)
{
    QPixmap image(path);
    // The fade goes into the stored image, so a later change of the enabled state shows only after
    // another call.
    SetPixmapOpacity(image, isEnabled() ? 255 : kDisabledAlpha);
    pixmap = image;
    update();
}

void RemoteControlBtn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(renderHints, true);
    painter.drawPixmap(0, 0, pixmap);
}
