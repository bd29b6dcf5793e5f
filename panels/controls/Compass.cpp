#include "panels/controls/Compass.h"

#include <QDebug>
#include <QEvent>
#include <QPaintEvent>
#include <QTransform>

#include <cmath>

#include "uikit/Theme.h"
#include "uikit/ThemeController.h"
#include "uikit/WidgetUtils.h"

namespace {
constexpr float kFullTurn = 360;

QPixmap LoadScaled(const QString& path)
{
    QPixmap pixmap(path);
    if (pixmap.isNull()) {
        return pixmap;
    }
    return pixmap.scaled(Compass::kImageSize, Compass::kImageSize, Qt::IgnoreAspectRatio,
                         Qt::FastTransformation);
}
}  // namespace

Compass::Compass(QWidget* parent)
    : QDial(parent), renderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform)
{
    LoadPixmaps();
}

Compass::~Compass() = default;

void Compass::OnSkinChanged()
{
    LoadPixmaps();
}

void Compass::SetBackgroundPixmap(const QPixmap& pixmap)
{
    background = pixmap;
    scaledBackground = pixmap;
}

QPixmap Compass::BackgroundPixmap() const
{
    return background;
}

void Compass::LoadPixmaps()
{
    const Theme* theme = ThemeController::GetInstance()->GetCurrentTheme();
    const QString assets = theme ? theme->assetsDir : QString();
    background = QPixmap();
    arrow = QPixmap();

    QPixmap newBackground = LoadScaled(assets + QLatin1String(kBackgroundImage));
    const bool enabled = isEnabled();
    const int opacity = enabled ? kEnabledOpacity : kDisabledOpacity;
    const QLatin1String arrowName(enabled ? kArrowImage : kDisabledArrowImage);

    if (!newBackground.isNull()) {
        SetPixmapOpacity(newBackground, opacity);
    }
    background = newBackground;

    QPixmap newArrow = LoadScaled(assets + arrowName);
    if (!newArrow.isNull()) {
        SetPixmapOpacity(newArrow, opacity);
    }
    arrow = newArrow;
    pixmapsDirty = true;
}

void Compass::changeEvent(QEvent* event)
{
    // The plain widget handler: the slider's would only restyle the dial,
    // which is never drawn.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        LoadPixmaps();
    }
}

float Compass::ArrowAngle() const
{
    const int v = value();
    if (v > 0) {
        if (maximum() == 0) {
            qCritical() << "Maximum value is zero";
            return 0;
        }
        return maxAngle * (static_cast<float>(std::abs(v)) / static_cast<float>(std::abs(maximum())));
    }
    if (v < 0) {
        if (minimum() == 0) {
            qCritical() << "Minimum value is zero";
            return 0;
        }
        return kFullTurn -
               maxAngle * (static_cast<float>(std::abs(v)) / static_cast<float>(std::abs(minimum())));
    }
    return 0;
}

void Compass::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const int w = event->rect().width();
    const int h = event->rect().height();

    if (h != lastHeight || w != lastWidth || pixmapsDirty) {
        // Only ever shrunk: the decision looks at the background alone.
        if (w < h) {
            if (background.width() >= w) {
                scaledBackground = background.scaledToWidth(w, Qt::SmoothTransformation);
                scaledArrow = arrow.scaledToWidth(w, Qt::SmoothTransformation);
            }
        } else if (background.height() >= h) {
            scaledBackground = background.scaledToHeight(h, Qt::SmoothTransformation);
            scaledArrow = arrow.scaledToHeight(h, Qt::SmoothTransformation);
        }
        lastHeight = h;
        lastWidth = w;
        pixmapsDirty = false;
    }

    const QPoint origin((w - scaledBackground.width()) / 2, (h - scaledBackground.height()) / 2);
    painter.setRenderHints(renderHints, true);
    painter.drawPixmap(origin, scaledBackground);

    QPixmap pointer = scaledArrow;
    const float angle = ArrowAngle();
    if (value() != 0 && !pointer.isNull()) {
        pointer = RotatePixmap(pointer, angle, true);
    }
    painter.drawPixmap(origin, pointer);
}

QPixmap Compass::RotatePixmap(const QPixmap& pixmap, float angle, bool clockwise)
{
    const float turn = clockwise ? angle : kFullTurn - angle;
    const double halfWidth = pixmap.width() / 2.0;
    const double halfHeight = pixmap.height() / 2.0;
    QTransform transform;
    transform.translate(halfWidth, halfHeight);
    transform.rotate(turn, Qt::ZAxis);
    transform.translate(-halfWidth, -halfHeight);
    const QPixmap rotated = pixmap.transformed(transform, Qt::SmoothTransformation);
    return rotated.copy((rotated.width() - pixmap.width()) / 2,
                        (rotated.height() - pixmap.height()) / 2, pixmap.width(), pixmap.height());
}
