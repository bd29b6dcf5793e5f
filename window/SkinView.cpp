/*
 * Draws the frame picture stretched to the widget's size and sorts a point into resize corner,
 * frame or neither. SetDeviceInfo must run before Init, which turns the picture by the stored
 * orientation. skinPixmap, skinRect and resizeArea belong together: after TransformSkin changes
 * the picture, BuildResizeArea has to bring the other two up to date. A work-area change sizes the
 * screen widget anew from the view and publishes the result.
 */
#include "window/SkinView.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QDialog>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTransform>
#include <QVBoxLayout>

#include "app/SignalStation.h"
#include "uikit/Skin.h"
#include "window/EmulatorWindowEvent.h"

namespace {
constexpr char kTransparentStyle[] = "background:transparent;";
}  // namespace

SkinView::SkinView(EmulatorWindowEvent* screen, QWidget* parent)
    : QWidget(parent), screenWidget(screen)
{
    connect(SignalStation::GetInstance(), &SignalStation::OsStartIsOk, this,
            &SkinView::OnOsStartIsOk);
}

SkinView::~SkinView() = default;

void SkinView::SetDeviceInfo(int width, int height, int orient, double diagonal)
{
    displayWidth = width;
    displayHeight = height;
    orientation = orient;
    diagonalSize = diagonal;
}

void SkinView::Init()
{
    if (screenWidget) {
        screenWidget->setParent(this);
    }
    setStyleSheet(QString::fromLatin1(kTransparentStyle));
    QDesktopWidget* desktop = QApplication::desktop();
    // By signature on purpose: the two desktop hooks stay reachable by name.
    connect(desktop, SIGNAL(resized(int)), this, SLOT(ScreenResolutionChange(int)));
    connect(desktop, SIGNAL(workAreaResized(int)), this, SLOT(ScreenWorkAreaChange(int)));

    const QPixmap frame = Skin::GetInstance()->GetFrame();
    // The stored orientation is applied once, here; later turns go through TransformSkin and start
    // from this picture.
    skinPixmap = frame.transformed(
        QTransform().rotate(orientation * EmulatorWindowEvent::kQuarterTurnDegrees),
        Qt::FastTransformation);
    skinRect = skinPixmap.rect();
    BuildResizeArea();
}

void SkinView::OnOsStartIsOk()
{
    // Until this is set, ContainsPoint does not report the resize corner.
    osStarted = true;
}

QPolygon SkinView::ResizeTriangle(int width, int height, int leg)
{
    // Makes the slanted side parallel to a diagonal of the picture: 400x800 with a leg of 40 gives
    // 800 * 40 / 400 = 80, so the corners are (400, 800), (400, 720) and (360, 800). The width
    // must not be zero.
    const int across = (height * leg) / width;
    return QPolygon(
        {QPoint(width, height), QPoint(width, height - across), QPoint(width - leg, height)});
}

void SkinView::BuildResizeArea()
{
    skinRect = skinPixmap.rect();
    const Skin* skin = Skin::GetInstance();
    int leg = kResizeLeg;
    if (skin->IsWearable()) {
        leg = kWearableResizeLeg;
    } else if (skin->IsTv()) {
        leg = kTvResizeLeg;
    }
    // Guards the division in ResizeTriangle; the earlier area stays in place.
    if (skinRect.width() == 0) {
        qCritical() << "resize area is zero.";
        return;
    }
    resizeArea = ResizeTriangle(skinRect.width(), skinRect.height(), leg);
}

void SkinView::TransformSkin(const QTransform& transform)
{
    skinPixmap = skinPixmap.transformed(transform, Qt::FastTransformation);
}

// The corner is tested first, so it wins where it overlaps the frame or the screen. A point on the
// screen counts as no hit, so a press there starts neither a move nor a resize.
int SkinView::ContainsPoint(const QPoint& point) const
{
    // Without a picture there is no corner to scale.
    if (osStarted && skinRect.width() > 0 && !resizeArea.isEmpty()) {
        // resizeArea is in picture pixels and the point in view pixels: a view 200 wide over a
        // picture 400 wide scales the triangle by 0.5.
        const double scale = static_cast<double>(width()) / skinRect.width();
        const QPolygon corner = QTransform::fromScale(scale, scale).map(resizeArea);
        QPoint shifted = point;
        if (Skin::GetInstance()->IsTv()) {
            shifted.ry() -= kTvResizeShift;
        }
        if (corner.containsPoint(shifted, Qt::OddEvenFill)) {
            return kHitResize;
        }
    }
    if (screenWidget && screenWidget->geometry().contains(point)) {
        return kHitNone;
    }
    return rect().contains(point) ? kHitFrame : kHitNone;
}

QSize SkinView::PhoneScreenSize(const QSize& view, int orient)
{
    // The two insets change sides with each quarter turn; any other orientation gives the view's
    // own size.
    switch (orient) {
    case 0:
    case 2:
        return QSize(view.width() - kPhoneInsetAlong, view.height() - kPhoneInsetAcross);
    case 1:
    case 3:
        return QSize(view.width() - kPhoneInsetAcross, view.height() - kPhoneInsetAlong);
    default:
        return view;
    }
}

QSize SkinView::ScaledScreenSize(int viewWidth, int display, int image, double displayRatio)
{
    // The default QSize is invalid and counts as empty, which makes ScreenWorkAreaChange leave the
    // screen alone.
    if (image == 0 || display == 0) {
        return QSize();
    }
    // The screen takes the share of the view that the display takes of the picture: view 400,
    // display 300, picture 600 and ratio 1.25 give 200x250.
    const double scale = static_cast<double>(display) / image;
    const int w = static_cast<int>(viewWidth * scale);
    const int h = static_cast<int>(viewWidth * scale * displayRatio);
    return QSize(w, h);
}

void SkinView::ScreenResolutionChange(int)
{
    if (screenWidget) {
        screenWidget->WriteWindowInfo();
    }
}

void SkinView::ScreenWorkAreaChange(int)
{
    if (!screenWidget) {
        return;
    }
    const Skin* skin = Skin::GetInstance();
    if (skin->IsPhone()) {
        PhoneScreenAreaChange();
        return;
    }
    const QSize size = ScaledScreenSize(width(), skin->GetDisplayWidth(), skin->GetImageWidth(),
                                        skin->GetDisplayRatio());
    if (size.isEmpty()) {
        qWarning() << "skin has no size: the screen keeps its place after the work-area change";
        return;
    }
    screenWidget->resize(size);
    PublishScreenSize(size);
    screenWidget->move((width() - size.width()) / 2, (height() - size.height()) / 2);
}

void SkinView::PhoneScreenAreaChange() const
{
    // Relies on ScreenWorkAreaChange having checked screenWidget.
    const QSize size = PhoneScreenSize(this->size(), orientation);
    screenWidget->resize(size);
    PublishScreenSize(size);
}

void SkinView::PublishScreenSize(const QSize& size) const
{
    EmulatorWindowEvent::PublishScreenSize(size);
    screenWidget->RefreshSubWindLater();
}

void SkinView::paintEvent(QPaintEvent*)
{
    // Scaled from the kept picture on each paint, so repeated resizes do not blur it step by step.
    const QPixmap scaled =
        skinPixmap.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (Skin::GetInstance()->IsWearable()) {
        PaintWearable(scaled);
    } else {
        DrawSkinCleared(scaled);
    }
}

void SkinView::DrawSkinCleared(const QPixmap& scaled)
{
    QPainter painter(this);
    // Source mode writes the transparent colour over the old pixels; with SourceOver a fill of
    // alpha 0 would change nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), QColor(0, 0, 0, 0));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawPixmap(rect(), scaled, scaled.rect());
}

void SkinView::DrawSkin(const QPixmap& scaled)
{
    QPainter painter(this);
    painter.drawPixmap(rect(), scaled, scaled.rect());
}

// Samples two wedges at the left edge, one from the top and one from the bottom, whose height
// changes along x by kBackdropSlope. Their measures are in picture pixels, and sx and sy bring
// them to the size the skin is drawn at.
bool SkinView::IsDarkBackdrop(const QImage& backdrop, const QSize& scaled, const QSize& image)
{
    if (image.width() <= 0 || image.height() <= 0) {
        return false;
    }
    const double sx = static_cast<double>(scaled.width()) / image.width();
    const double sy = static_cast<double>(scaled.height()) / image.height();
    int total = 0;
    int dark = 0;
    const auto test = [&](int x, int y) {
        // A grab smaller than the window (off the desktop's edge) has no pixel there.
        if (!backdrop.valid(x, y)) {
            return;
        }
        const QRgb pixel = backdrop.pixel(x, y);
        const int grey = (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3;
        ++total;
        if (grey < kDarkGrey) {
            ++dark;
        }
    };
    for (int x = 0; x < kBackdropColumns * sx; ++x) {
        for (int y = 0; y < (kBackdropRows - kBackdropSlope * x) * sy; ++y) {
            test(x, y);
        }
    }
    const int bottom = static_cast<int>(image.height() * sy);
    for (int x = 0; x < kBackdropColumns * sx; ++x) {
        // Mirrors the first wedge: it reaches as far up from the bottom as the other reaches down
        // from the top.
        const int top =
            static_cast<int>((image.height() - (kBackdropRows - kBackdropSlope * x)) * sy);
        for (int y = top; y < bottom; ++y) {
            test(x, y);
        }
    }
    // A strict majority: of 5 pixels, 3 must be dark. With no readable pixel the test is 0 > 0, so
    // the backdrop counts as not dark.
    return dark > total / 2;
}

void SkinView::PaintWearable(const QPixmap& scaled)
{
    QImage backdrop;
    // Without a primary screen the image stays null, IsDarkBackdrop finds no valid pixel and the
    // skin is drawn without clearing.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        backdrop = screen
                       ->grabWindow(QApplication::desktop()->winId(), windowPos.x(), windowPos.y(),
                                    scaled.width(), scaled.height())
                       .toImage();
    }
    const Skin* skin = Skin::GetInstance();
    if (IsDarkBackdrop(backdrop, scaled.size(),
                       QSize(skin->GetImageWidth(), skin->GetImageHeight()))) {
        DrawSkinCleared(scaled);
    } else {
        DrawSkin(scaled);
    }
}

void SkinView::ShowScreenshotFlash()
{
    auto* flash = new QDialog(this);
    flash->setObjectName(QString::fromLatin1(kFlashObjectName));
    flash->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    flash->setAttribute(Qt::WA_TranslucentBackground);
    flash->setFixedSize(size());
    // Over the view wherever it sits in its window.
    flash->move(mapToGlobal(QPoint(0, 0)));

    auto* layout = new QVBoxLayout(flash);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame;
    frame->setStyleSheet(QString::fromLatin1(kFlashStyle));
    layout->addWidget(frame);
    flash->show();

    auto* effect = new QGraphicsOpacityEffect(frame);
    effect->setOpacity(kFlashStartOpacity);
    frame->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", frame);
    fade->setDuration(kFlashMs);
    fade->setStartValue(kFlashStartOpacity);
    fade->setEndValue(0.0);
    // The dialog goes once the fade ends. The animation is a child of the frame inside it and is
    // deleted along with it, so KeepWhenStopped leaves nothing behind.
    connect(fade, &QPropertyAnimation::finished, flash, &QObject::deleteLater);
    fade->start(QAbstractAnimation::KeepWhenStopped);
}
