// For widget tests: the strongest alpha a picture holds (a disabled
// themed control draws at half alpha), what a widget draws by itself, and a
// mouse event sent straight to a widget.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

namespace TestSupport {

inline int MaxAlpha(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int alpha = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            alpha = qMax(alpha, qAlpha(argb.pixel(x, y)));
        }
    }
    return alpha;
}

inline int MaxAlpha(const QPixmap& pixmap)
{
    return MaxAlpha(pixmap.toImage());
}

// The widget drawn on a transparent picture, without a window background, so
// every pixel keeps the alpha the widget gave it.
inline QImage Drawn(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// A left-button press or release, or a move with the given buttons held.
inline void SendMouse(QWidget* target, QEvent::Type type, const QPoint& pos,
                      Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, target->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

}  // namespace TestSupport
