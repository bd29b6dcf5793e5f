/*
 * Draws a dial from a theme background and an arrow that turns with the value. LoadPixmaps picks
 * the images for the enabled state and marks the fitted copies stale; the next paintEvent refits
 * them, turns a copy of the arrow by ArrowAngle and draws both, so a value change needs no reload.
 */
#include "panels/controls/Compass.h"

#include <QDebug>
#include <QEvent>
#include <QPaintEvent>

#include <cmath>

#include "uikit/Theme.h"
#include "uikit/ThemeController.h"

namespace {
constexpr float kFullTurn = 360;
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

// The picture also goes straight into the fitted copies, because Fit returns early while the area
// keeps its size. It lasts until LoadPixmaps next reads the theme's background.
void Compass::SetBackgroundPixmap(const QPixmap& pixmap)
{
    background = pixmap;
    fitted.SetBackground(pixmap);
}

QPixmap Compass::BackgroundPixmap() const
{
    return background;
}

void Compass::LoadPixmaps()
{
    const QString assets = ThemeController::GetInstance()->GetAssetsDir();
    const bool enabled = isEnabled();
    const int opacity = enabled ? kEnabledOpacity : kDisabledOpacity;
    const QLatin1String arrowName(enabled ? kArrowImage : kDisabledArrowImage);
    background = LoadDialPixmap(assets + QLatin1String(kBackgroundImage), kImageSize, opacity);
    arrow = LoadDialPixmap(assets + arrowName, kImageSize, opacity);
    fitted.Invalidate();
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

// Each side of zero is scaled by its own end of the range. With maxAngle 180 and a range of -100
// to 50, value 25 gives 90, and value -25 gives 360 - 45 = 315, an eighth of a turn anticlockwise.
float Compass::ArrowAngle() const
{
    const int v = value();
    if (v > 0) {
        if (maximum() == 0) {
            qCritical() << "Maximum value is zero";
            return 0;
        }
        return maxAngle *
               (static_cast<float>(std::abs(v)) / static_cast<float>(std::abs(maximum())));
    }
    if (v < 0) {
        if (minimum() == 0) {
            qCritical() << "Minimum value is zero";
            return 0;
        }
        return kFullTurn - maxAngle * (static_cast<float>(std::abs(v)) /
                                       static_cast<float>(std::abs(minimum())));
    }
    return 0;
}

void Compass::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const int w = event->rect().width();
    const int h = event->rect().height();
    fitted.Fit(background, arrow, w, h);
    painter.setRenderHints(renderHints, true);

    // Turning a copy leaves the fitted arrow upright, so successive paints do not add up their
    // angles.
    QPixmap pointer = fitted.Arrow();
    const float angle = ArrowAngle();
    if (value() != 0 && !pointer.isNull()) {
        pointer = RotatePixmap(pointer, angle, true);
    }
    fitted.Draw(painter, w, h, pointer);
}

QPixmap Compass::RotatePixmap(const QPixmap& pixmap, float angle, bool clockwise)
{
    return RotateDialPixmap(pixmap, clockwise ? angle : kFullTurn - angle);
}
