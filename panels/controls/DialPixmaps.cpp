/*
 * Loads, fits and turns the images of a dial. LoadDialPixmap gives the source images, Fit keeps
 * scaled copies of them, and Draw paints the background copy with whichever arrow it is given, so
 * a caller can pass one turned by RotateDialPixmap.
 */
#include "panels/controls/DialPixmaps.h"

#include <QPainter>
#include <QString>
#include <QTransform>

#include "uikit/WidgetUtils.h"

QPixmap LoadDialPixmap(const QString& path, int side, int alpha)
{
    QPixmap pixmap(path);
    if (pixmap.isNull()) {
        return pixmap;
    }
    pixmap = pixmap.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    SetPixmapOpacity(pixmap, alpha);
    return pixmap;
}

QPixmap RotateDialPixmap(const QPixmap& pixmap, qreal angle)
{
    const double halfWidth = pixmap.width() / 2.0;
    const double halfHeight = pixmap.height() / 2.0;
    QTransform transform;
    transform.translate(halfWidth, halfHeight);
    transform.rotate(angle, Qt::ZAxis);
    transform.translate(-halfWidth, -halfHeight);
    const QPixmap rotated = pixmap.transformed(transform, Qt::SmoothTransformation);
    // The transformed image is the whole bounding box, which grows with the turn: a 56 x 56 image
    // at 45 degrees comes out about 79 wide, so some 11 pixels are cut from each side to keep the
    // centre in place.
    return rotated.copy((rotated.width() - pixmap.width()) / 2,
                        (rotated.height() - pixmap.height()) / 2, pixmap.width(), pixmap.height());
}

void FittedDialPixmaps::Fit(const QPixmap& background, const QPixmap& arrow, int w, int h)
{
    if (h == lastHeight && w == lastWidth && !dirty) {
        return;
    }
    // The background alone decides.
    if (w < h) {
        if (background.width() >= w) {
            scaledBackground = background.scaledToWidth(w, Qt::SmoothTransformation);
            scaledArrow = arrow.scaledToWidth(w, Qt::SmoothTransformation);
        }
    } else if (background.height() >= h) {
        scaledBackground = background.scaledToHeight(h, Qt::SmoothTransformation);
        scaledArrow = arrow.scaledToHeight(h, Qt::SmoothTransformation);
    }
    // The size is recorded even when the background was too small to scale, so later paints at
    // that size return early.
    lastHeight = h;
    lastWidth = w;
    dirty = false;
}

void FittedDialPixmaps::Draw(QPainter& painter, int w, int h, const QPixmap& arrow) const
{
    const QPoint origin((w - scaledBackground.width()) / 2, (h - scaledBackground.height()) / 2);
    painter.drawPixmap(origin, scaledBackground);
    painter.drawPixmap(origin, arrow);
}
