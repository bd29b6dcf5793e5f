/*
 * Draws a crown whose arrow follows arrowValue and turns presses in its centre square into
 * power-key calls on PushButtonModule. Mouse handlers change the arrow through ShowArrow and
 * LoadPixmaps, which reload both pixmaps from the current theme; paintEvent then fits them and
 * rotates the arrow. ReleaseKey is the common way out and clears mousePressed, which gates
 * dragging.
 */
#include "panels/controls/PowerButtonDial.h"

#include <QDebug>
#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>

#include <cstdlib>

#include "engine/PushButtonModule.h"
#include "uikit/Theme.h"
#include "uikit/ThemeController.h"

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
    LoadNormalImages();
    center = QPoint(kCenterX, kCenterY);
    lastMousePos = QPoint(0, 0);
}

void PowerButtonDial::OnSkinChanged()
{
    LoadNormalImages();
    update();
}

void PowerButtonDial::LoadNormalImages()
{
    theme = ThemeController::GetInstance()->GetCurrentTheme();
    backgroundPath = AssetsDir() + QLatin1String(kBackgroundImage);
    ShowArrow(kArrowImage);
}

void PowerButtonDial::SetArrowValue(int value)
{
    arrowValue = value;
    update();
}

bool PowerButtonDial::IsInCenter(const QPoint& point) const
{
    // With the centre at 70, coordinates 22 to 118 are inside, both ends included.
    return std::abs(point.x() - center.x()) <= kCenterReach &&
           std::abs(point.y() - center.y()) <= kCenterReach;
}

void PowerButtonDial::LoadPixmaps()
{
    theme = ThemeController::GetInstance()->GetCurrentTheme();
    int alpha = 255;
    // A disabled dial overrides whatever arrow ShowArrow has just chosen.
    if (!isEnabled()) {
        alpha = kDisabledAlpha;
        arrowPath = AssetsDir() + QLatin1String(kArrowDisabledImage);
    }
    background = LoadDialPixmap(backgroundPath, kImageSize, alpha);
    arrow = LoadDialPixmap(arrowPath, kImageSize, alpha);
    fitted.Invalidate();
}

void PowerButtonDial::ShowArrow(const char* name)
{
    arrowPath = AssetsDir() + QLatin1String(name);
    LoadPixmaps();
}

void PowerButtonDial::ReleaseKey()
{
    ShowArrow(kArrowImage);
    update();
    PushButtonModule::GetInstance()->PowerRelease();
    mousePressed = false;
}

void PowerButtonDial::mousePressEvent(QMouseEvent* event)
{
    mousePressed = true;
    const QPoint position = event->pos();
    if (IsInCenter(position)) {
        // A press on the point last handled keeps the arrow where it is, so a repeated click does
        // not overwrite a value set through SetArrowValue.
        if (position != lastMousePos) {
            arrowValue = value();
        }
        ShowArrow(kArrowPressedImage);
        update();
        PushButtonModule::GetInstance()->PowerPress();
        lastMousePos = position;
    } else {
        ReleaseKey();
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
        ReleaseKey();
        return;
    }
    // Leaving the square cleared the flag, so coming back with the button still held does not turn
    // the dial until a new press.
    if (!mousePressed) {
        return;
    }
    arrowValue = value();
    ShowArrow(kArrowPressedImage);
    // The press and release handlers do not call QDial, so a plain click leaves the value alone
    // and a drag changes it here.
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
            ReleaseKey();
        }
        return;
    }
    lastMousePos = position;
    ReleaseKey();
}

void PowerButtonDial::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const int w = event->rect().width();
    const int h = event->rect().height();
    // The ring is always square (or empty): whether it is large enough is
    // then the same question for both sides of the area.
    fitted.Fit(background, arrow, w, h);
    painter.setRenderHints(renderHints, true);

    QPixmap pointer = fitted.Arrow();
    const int v = arrowValue;
    if (v > 0) {
        // A zero maximum would divide by zero below, so an empty pixmap is passed for the arrow.
        if (maximum() == 0) {
            qCritical() << "Maximum value is zero ";
            fitted.Draw(painter, w, h, QPixmap());
            return;
        }
        // A value of 25 with a maximum of 100 gives 360 * 0.25 = 90 degrees; the casts keep the
        // division from truncating to 0.
        const float angle = fullAngle * (float(std::abs(v)) / float(std::abs(maximum())));
        pointer = RotateDialPixmap(pointer, angle);
    }
    fitted.Draw(painter, w, h, pointer);
}

void PowerButtonDial::changeEvent(QEvent* event)
{
    theme = ThemeController::GetInstance()->GetCurrentTheme();
    QWidget::changeEvent(event);
    // The enabled state has already changed here, so LoadPixmaps chooses the alpha by the new one.
    if (event->type() == QEvent::EnabledChange) {
        LoadPixmaps();
        update();
    }
}
