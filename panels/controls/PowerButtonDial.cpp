#include "panels/controls/PowerButtonDial.h"

#include <QDebug>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTransform>

#include <cstdlib>

#include "engine/PushButtonModule.h"
#include "uikit/Theme.h"
#include "uikit/ThemeController.h"
#include "uikit/WidgetUtils.h"

PowerButtonDial::PowerButtonDial(QWidget* parent) : QDial(parent)
{
    InitUi();
}

QString PowerButtonDial::AssetsDir() const
{
    return theme ? theme->assetsDir : QString();
}

void PowerButtonDial::InitUi()
{
    theme = ThemeController::GetInstance()->GetCurrentTheme();
    if (!theme) {
        return;
    }
    backgroundPath = AssetsDir() + QLatin1String(kBackgroundImage);
    arrowPath = AssetsDir() + QLatin1String(kArrowImage);
    LoadPixmaps();
    center = QPoint(kCenterX, kCenterY);
    lastMousePos = QPoint(0, 0);
}

void PowerButtonDial::OnSkinChanged()
{
    theme = ThemeController::GetInstance()->GetCurrentTheme();
    backgroundPath = AssetsDir() + QLatin1String(kBackgroundImage);
    arrowPath = AssetsDir() + QLatin1String(kArrowImage);
    LoadPixmaps();
    update();
}

void PowerButtonDial::SetArrowValue(int value)
{
    arrowValue = value;
    update();
}

bool PowerButtonDial::IsInCenter(const QPoint& point) const
{
    return std::abs(point.x() - center.x()) <= kCenterReach &&
           std::abs(point.y() - center.y()) <= kCenterReach;
}

void PowerButtonDial::LoadPixmaps()
{
    theme = ThemeController::GetInstance()->GetCurrentTheme();
    int alpha = 255;
    if (!isEnabled()) {
        alpha = kDisabledAlpha;
        arrowPath = AssetsDir() + QLatin1String(kArrowDisabledImage);
    }
    QPixmap ring = QPixmap(backgroundPath).scaled(kImageSize, kImageSize, Qt::IgnoreAspectRatio,
                                                  Qt::FastTransformation);
    SetPixmapOpacity(ring, alpha);
    background = ring;
    QPixmap pointer = QPixmap(arrowPath).scaled(kImageSize, kImageSize, Qt::IgnoreAspectRatio,
                                                Qt::FastTransformation);
    SetPixmapOpacity(pointer, alpha);
    arrow = pointer;
    pixmapsDirty = true;
}

void PowerButtonDial::ShowArrow(const char* name)
{
    arrowPath = AssetsDir() + QLatin1String(name);
    LoadPixmaps();
}

void PowerButtonDial::mousePressEvent(QMouseEvent* event)
{
    mousePressed = true;
    const QPoint position = event->pos();
    if (IsInCenter(position)) {
        if (position != lastMousePos) {
            arrowValue = value();
        }
        ShowArrow(kArrowPressedImage);
        update();
        PushButtonModule::GetInstance()->PowerPress();
        lastMousePos = position;
    } else {
        ShowArrow(kArrowImage);
        update();
        PushButtonModule::GetInstance()->PowerRelease();
        mousePressed = false;
    }
    event->accept();
}

void PowerButtonDial::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->pos();
    if (position == lastMousePos) {
        return;
    }
    if (!IsInCenter(position)) {
        ShowArrow(kArrowImage);
        update();
        PushButtonModule::GetInstance()->PowerRelease();
        mousePressed = false;
        return;
    }
    if (!mousePressed) {
        return;
    }
    arrowValue = value();
    ShowArrow(kArrowPressedImage);
    QDial::mouseMoveEvent(event);
    lastMousePos = position;
}

void PowerButtonDial::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint position = event->pos();
    if (!IsInCenter(position)) {
        // Normally a move has already let go of the key on the way out; a
        // release that arrives outside without one must not leave it held.
        if (mousePressed) {
            ShowArrow(kArrowImage);
            update();
            PushButtonModule::GetInstance()->PowerRelease();
            mousePressed = false;
        }
        return;
    }
    lastMousePos = position;
    ShowArrow(kArrowImage);
    update();
    PushButtonModule::GetInstance()->PowerRelease();
    mousePressed = false;
}

QPixmap PowerButtonDial::RotatePixmap(const QPixmap& pixmap, qreal angle)
{
    QTransform transform;
    transform.translate(pixmap.width() / 2.0, pixmap.height() / 2.0);
    transform.rotate(angle, Qt::ZAxis);
    transform.translate(-pixmap.width() / 2.0, -pixmap.height() / 2.0);
    const QPixmap turned = pixmap.transformed(transform, Qt::SmoothTransformation);
    const int x = (turned.width() - pixmap.width()) / 2;
    const int y = (turned.height() - pixmap.height()) / 2;
    return turned.copy(x, y, pixmap.width(), pixmap.height());
}

void PowerButtonDial::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const int w = event->rect().width();
    const int h = event->rect().height();
    if (h != lastHeight || w != lastWidth || pixmapsDirty) {
        // Never enlarged; the ring alone decides.
        if (w < h && background.width() >= w) {
            scaledBackground = background.scaledToWidth(w, Qt::SmoothTransformation);
            scaledArrow = arrow.scaledToWidth(w, Qt::SmoothTransformation);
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
    const int v = arrowValue;
    if (v > 0) {
        if (maximum() == 0) {
            qCritical() << "Maximum value is zero ";
            return;
        }
        const float angle = fullAngle * (float(std::abs(v)) / float(std::abs(maximum())));
        pointer = RotatePixmap(pointer, angle);
    }
    painter.drawPixmap(origin, pointer);
}

void PowerButtonDial::changeEvent(QEvent* event)
{
    theme = ThemeController::GetInstance()->GetCurrentTheme();
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        LoadPixmaps();
        update();
    }
}
