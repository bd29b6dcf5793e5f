/*
 * Works out the window's first geometry, then keeps the window, the screen widget and the mask in
 * step through resizes, turns and DPI changes. SetSkinInfo comes first, then AddToolBarWidth,
 * which runs InitGeometry with the toolbar counted. A press sets either dragOffset or
 * resizeAnchor; the event filter then moves the window or lets TrackResize size the hidden
 * pendingFrame, and the release applies that size through ResizeSkinFrame. A resize event rebuilds
 * the mask and checks the DPI factor, so a resize made here can re-enter AdjustToScreen.
 */
#include "window/PlayerSkinnedWindow.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QThreadPool>
#include <QTransform>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <utility>

#include "engine/EmulatorClient.h"
#include "engine/InputModule.h"
#include "engine/QemuManager.h"
#include "engine/SnapshotTimer.h"
#include "uikit/LoadingWidget.h"
#include "uikit/Skin.h"
#include "window/EmulatorWindowEvent.h"
#include "window/SkinView.h"

namespace {
const PlayerSkinnedWindow::Margins kPhoneMargins{7, 10, 8, 6};
const PlayerSkinnedWindow::Margins kTvMargins{10, 10, 55, 25};
const PlayerSkinnedWindow::Margins kCarMargins{10, 10, 20, 20};

bool IsLandscape(int orientation)
{
    return orientation == 1 || orientation == 3;
}

// Both components rounded to the nearest integer.
QSize Scaled(const QSize& size, int numerator, int denominator)
{
    // Multiplying first keeps the fraction until the last step: 401 scaled from 100 to 150 gives
    // 60150, then 601.5, rounded to 602. The denominator must not be zero.
    const QSize up(qRound(size.width() * static_cast<double>(numerator)),
                   qRound(size.height() * static_cast<double>(numerator)));
    return QSize(qRound(up.width() / static_cast<double>(denominator)),
                 qRound(up.height() / static_cast<double>(denominator)));
}
}  // namespace

int PlayerSkinnedWindow::DpiFactor(const QScreen* screen)
{
    if (!screen) {
        return 100;
    }
    return static_cast<int>(screen->logicalDotsPerInch() / kDpiPerPercent);
}

// The margins are added last and are not scaled: a 1000x2000 picture at 6.5 inches and f = 2 gives
// 500x1000, and with upright margins 7, 10, 8 and 6 it becomes 517x1014. A smaller diagonal gets
// an extra factor of 1.1 and a larger one is divided by it, so 5.2 inches gives 5.2 * 1.1 / 6.5 =
// 0.88 of the reference size.
QSize PlayerSkinnedWindow::PhoneFrameSize(const QSize& image, double d, double f, int orient,
                                          const Margins& m)
{
    int w = 0;
    int h = 0;
    if (std::fabs(d - kReferenceDiagonal) < kDiagonalTolerance) {
        w = static_cast<int>(image.width() / f);
        h = static_cast<int>(image.height() / f);
    } else if (d < kReferenceDiagonal + kDiagonalTolerance) {
        w = static_cast<int>(image.width() * d * 1.1 / kReferenceDiagonal / f);
        h = static_cast<int>(image.height() * d * 1.1 / kReferenceDiagonal / f);
    } else {
        w = static_cast<int>(image.width() * d / 1.1 / kReferenceDiagonal / f);
        h = static_cast<int>(image.height() * d / 1.1 / kReferenceDiagonal / f);
    }
    if (IsLandscape(orient)) {
        w += m.top + m.bottom;
        h += m.left + m.right;
    } else {
        w += m.left + m.right;
        h += m.top + m.bottom;
    }
    return QSize(w, h);
}

PlayerSkinnedWindow::InitialGeometry PlayerSkinnedWindow::ComputeInitialGeometry(
    const QString& type, const QSize& image, double divisor, double diagonal, int orient,
    const QRect& screenRect, const QSize& display, int toolBar)
{
    InitialGeometry g;
    int w = static_cast<int>(image.width() / divisor);
    int h = static_cast<int>(image.height() / divisor);
    // The toolbar stands beside the frame: both must fit.
    const int roomWidth = screenRect.width() - toolBar;
    if (type == QLatin1String(Skin::kWearable)) {
        // Smaller by the same step until it fits, the display still centred.
        double f = divisor;
        for (int pass = 0; pass < kMaxFitPasses && (roomWidth < w || screenRect.height() < h);
             ++pass) {
            // Each pass starts again from the picture, so cut fractions do not add up. A 600x800
            // picture with divisor 1 and 1000x700 of room becomes 545x727, then 495x661 at f =
            // 1.21, which fits; a 400x400 display then lands at (82, 165) as 330x330.
            f *= kFitStep;
            w = static_cast<int>(image.width() / f);
            h = static_cast<int>(image.height() / f);
        }
        g.known = true;
        g.window = QSize(w, h);
        const double dw = display.width() / f;
        const double dh = display.height() / f;
        g.screen = QRect(static_cast<int>((w - dw) / 2), static_cast<int>((h - dh) / 2),
                         static_cast<int>(dw), static_cast<int>(dh));
        return g;
    }
    if (type == QLatin1String(Skin::kTv) || type == QLatin1String(Skin::kCar)) {
        Margins m = type == QLatin1String(Skin::kTv) ? kTvMargins : kCarMargins;
        double f = divisor;
        // The current size is divided again by the grown factor.
        for (int pass = 0; pass < kMaxFitPasses && (roomWidth < w || screenRect.height() < h);
             ++pass) {
            // The steps get larger with each pass: with divisor 1 a width of 1000 becomes 909,
            // then 909 / 1.21 = 751.
            f *= kFitStep;
            w = static_cast<int>(w / f);
            h = static_cast<int>(h / f);
            m.left = static_cast<int>(m.left / kFitStep);
            m.right = m.left;
            m.top = static_cast<int>(m.top / kFitStep);
            m.bottom = static_cast<int>(m.bottom / kFitStep);
        }
        g.known = true;
        g.window = QSize(w, h);
        g.margins = m;
        g.screen = QRect(m.left, m.top, w - m.left - m.right, h - m.top - m.bottom);
        return g;
    }
    if (type == QLatin1String(Skin::kPhone)) {
        const Margins m = kPhoneMargins;
        double f = divisor;
        for (int pass = 0; pass < kMaxFitPasses && (roomWidth - kPhoneScreenSlack < w ||
                                                    screenRect.height() - kPhoneScreenSlack < h);
             ++pass) {
            // Here f grows after the frame is measured, so the first pass uses the divisor as
            // given.
            const QSize frame = PhoneFrameSize(image, diagonal, f, orient, m);
            w = frame.width();
            h = frame.height();
            f *= kFitStep;
        }
        g.known = true;
        g.window = QSize(w, h);
        g.margins = m;
        // Takes off what PhoneFrameSize added: a landscape window of 1014x517 with margins 7, 10,
        // 8 and 6 leaves a 1000x500 screen at (8, 7).
        if (IsLandscape(orient)) {
            g.screen = QRect(m.top, m.left, w - m.top - m.bottom, h - m.left - m.right);
        } else {
            g.screen = QRect(m.left, m.top, w - m.left - m.right, h - m.top - m.bottom);
        }
        return g;
    }
    return g;
}

PlayerSkinnedWindow::PlayerSkinnedWindow(EmulatorClient* client, SkinView* view, QWidget* parent)
    : QWidget(parent), client(client), skinView(view)
{
    Init();
}

PlayerSkinnedWindow::~PlayerSkinnedWindow()
{
    // No event reaches the filter once the window is going.
    qApp->removeEventFilter(this);
    // A deleted child leaves its parent's list, so the base destructor does not delete it a second
    // time.
    delete loadingWidget;
    loadingWidget = nullptr;
}

void PlayerSkinnedWindow::Init()
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setMouseTracking(true);
    // Mouse moves over a child go to that child, so the filter sits on the application to see them
    // as well.
    qApp->installEventFilter(this);
    setMinimumSize(kMinimumSide, kMinimumSide);
    maximisedWidth = kMaximisedWidth;
    normalSize = size();
    pendingFrame = std::make_unique<QWidget>();
    pendingFrame->hide();
    // The sizes fitted at the start count as made for the primary screen; AdjustToScreen scales
    // them by the current screen's factor over this one.
    baseDpiFactor = DpiFactor(QGuiApplication::primaryScreen());
    currentDpiFactor = baseDpiFactor;
    loadingWidget = new LoadingWidget(this);
    InputModule* input = InputModule::GetInstance();
    connect(input, &InputModule::EnterZoom, this, &PlayerSkinnedWindow::EnterZoomStatus);
    connect(input, &InputModule::ExitZoom, this, &PlayerSkinnedWindow::ExitZoomStatus);
    connect(SnapshotTimer::GetInstance(), &SnapshotTimer::StartLoading, this,
            &PlayerSkinnedWindow::ShowLoading);
}

EmulatorWindowEvent* PlayerSkinnedWindow::ScreenWidget() const
{
    return skinView ? skinView->GetScreenWidget() : nullptr;
}

void PlayerSkinnedWindow::SetSkinInfo(int width, int height, int orient, double diagonal)
{
    imageWidth = width;
    imageHeight = height;
    orientation = orient;
    diagonalSize = diagonal;
}

void PlayerSkinnedWindow::InitGeometry()
{
    const Skin* skin = Skin::GetInstance();
    QString type;
    // Tested in this order; the first match wins.
    if (skin->IsWearable()) {
        type = QLatin1String(Skin::kWearable);
    } else if (skin->IsTv()) {
        type = QLatin1String(Skin::kTv);
    } else if (skin->IsPhone()) {
        type = QLatin1String(Skin::kPhone);
    } else if (skin->IsCar()) {
        type = QLatin1String(Skin::kCar);
    }
    const QList<QScreen*> screens = QGuiApplication::screens();
    // What panels and docks leave free, so that the whole window can be reached.
    const QRect screenRect = screens.isEmpty() ? QRect() : screens.first()->availableGeometry();
    const InitialGeometry g = ComputeInitialGeometry(
        type, QSize(imageWidth, imageHeight), skin->GetFrameDivisor(), diagonalSize, orientation,
        screenRect, QSize(skin->GetDisplayWidth(), skin->GetDisplayHeight()), toolBarWidth);
    // An unknown type leaves the size, the margins and the screen widget as they are.
    if (!g.known) {
        return;
    }
    margins = g.margins;
    resize(g.window);
    if (EmulatorWindowEvent* screen = ScreenWidget()) {
        screen->resize(g.screen.size());
        screen->move(g.screen.topLeft());
    }
    if (type == QLatin1String(Skin::kWearable)) {
        // Saved without the toolbar, unlike baseWindowSize; AdjustToScreen adds the toolbar's
        // width after scaling.
        wearableBaseWindowSize = size();
        wearableBaseScreenSize = g.screen.size();
    }
}

void PlayerSkinnedWindow::AddToolBarWidth(int width)
{
    // Stored first, because InitGeometry reads it as the room to keep free.
    toolBarWidth = width;
    // Fitted again with the toolbar beside the frame.
    InitGeometry();
    // InitGeometry leaves the window at the frame's size, so a frame 500 wide with a toolbar of 50
    // ends at 550. That total becomes the base for DPI changes.
    resize(this->width() + toolBarWidth, height());
    baseWindowSize = size();
}

void PlayerSkinnedWindow::UpdateMask()
{
    // Made anew on every call: under X the tool bar takes its height after the
    // window has taken its size, so the same size can have another shape.
    clearMask();
    QPixmap content(size());
    // A new pixmap holds undefined pixels; starting from full transparency, whatever the children
    // leave undrawn drops out of the window's shape.
    content.fill(QColor(0, 0, 0, 0));
    render(&content, QPoint(), QRegion(), QWidget::DrawChildren);
    setMask(content.mask());
    AdjustToScreen();
}

int PlayerSkinnedWindow::CurrentDpiFactor() const
{
    return DpiFactor(screen());
}

void PlayerSkinnedWindow::AdjustToScreen()
{
    const int factor = CurrentDpiFactor();
    if (factor == currentDpiFactor) {
        return;
    }
    // Once per change: every resize comes here, and a corner resize on this
    // screen must stick.
    currentDpiFactor = factor;
    // The stored factor also ends a loop: ApplyScreenSize resizes the window, and the resize event
    // leads back here through UpdateMask. Scaling starts from the base sizes, not the current
    // ones, so moving back and forth between screens piles up no rounding errors.
    QSize windowSize;
    QSize screenSize;
    if (Skin::GetInstance()->IsWearable()) {
        windowSize = Scaled(wearableBaseWindowSize, factor, baseDpiFactor) + QSize(toolBarWidth, 0);
        screenSize = Scaled(wearableBaseScreenSize, factor, baseDpiFactor);
    } else {
        windowSize = Scaled(baseWindowSize, factor, baseDpiFactor);
        // Only the frame part scales and the toolbar keeps its width: a base of 550 with a toolbar
        // of 50, going from 100 to 150, gives 50 + 500 * 150 / 100 = 800. The margins stay
        // unscaled as well.
        windowSize.setWidth(toolBarWidth +
                            (baseWindowSize.width() - toolBarWidth) * factor / baseDpiFactor);
        screenSize = QSize(windowSize.width() - margins.left - margins.right - toolBarWidth,
                           windowSize.height() - margins.top - margins.bottom);
    }
    ApplyScreenSize(windowSize, screenSize);
}

void PlayerSkinnedWindow::ApplyScreenSize(const QSize& windowSize, const QSize& screenSize)
{
    EmulatorWindowEvent* screen = ScreenWidget();
    if (!screen || screen->height() == screenSize.height()) {
        return;
    }
    EmulatorWindowEvent::PublishScreenSize(screenSize);
    // The new size must be in place before the window shows at it.
    client->EmulatorRefreshSubWind();
    resize(windowSize);
    // Centred in the part beside the toolbar, using the window size just set: 800 wide with a
    // toolbar of 50 and a screen of 733 gives x = 8.
    screen->move((width() - toolBarWidth - screenSize.width()) / 2,
                 (height() - screenSize.height()) / 2);
    screen->resize(screenSize);
}

bool PlayerSkinnedWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        if (!zoomStatus && skinView) {
            const QPoint globalPos = static_cast<QMouseEvent*>(event)->globalPos();
            skinView->SetWindowPos(pos());
            if (dragOffset) {
                // The grabbed point stays under the pointer: pressed at (530, 320) with the window
                // at (500, 300), the offset is (30, 20), so a pointer at (600, 400) puts the
                // window at (570, 380). If the filter sees one move for several objects, the
                // result is the same.
                move(globalPos - *dragOffset);
            } else if (!resizeAnchor) {
                switch (skinView->ContainsPoint(skinView->mapFromGlobal(globalPos))) {
                case SkinView::kHitResize:
                    setCursor(Qt::SizeFDiagCursor);
                    break;
                case SkinView::kHitFrame:
                    setCursor(Qt::OpenHandCursor);
                    break;
                default:
                    unsetCursor();
                    break;
                }
            } else {
                TrackResize(globalPos);
            }
        }
        break;
    case QEvent::Leave:
        unsetCursor();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Only works out the proposed size; the window is untouched until the button is released. The
// horizontal distance from the press decides and the height follows from the picture's ratio. A
// size not above the screen's minimum leaves pendingFrame as it was, and ResizeSkinFrame repeats
// that test before applying anything.
void PlayerSkinnedWindow::TrackResize(const QPoint& globalPos)
{
    EmulatorWindowEvent* screen = ScreenWidget();
    if (!screen || imageWidth == 0 || imageHeight == 0) {
        return;
    }
    const QPoint delta = globalPos - *resizeAnchor;
    const double ratio = static_cast<double>(imageWidth) / imageHeight;
    const Skin* skin = Skin::GetInstance();
    if (skin->IsWearable()) {
        // width() does not change during the drag, so the whole distance is added once. For a
        // 600x800 picture and a 400x400 display, a frame 300 wide is 400 high and holds a 200x200
        // screen.
        const int frameWidth = width() - toolBarWidth + delta.x();
        const QSize frame(frameWidth, static_cast<int>(frameWidth / ratio));
        newScreenSize =
            QSize(static_cast<int>(frame.width() * static_cast<double>(skin->GetDisplayWidth()) /
                                   skin->GetImageWidth()),
                  static_cast<int>(frame.height() * static_cast<double>(skin->GetDisplayHeight()) /
                                   skin->GetImageHeight()));
        if (screen->minimumWidth() < newScreenSize.width()) {
            pendingFrame->resize(frame);
        }
        return;
    }
    QSize s = screenSizeAtPress;
    // Starts from the screen rather than the frame: 300 at the press plus 60 with a ratio of 0.5
    // gives 360x720, and margins 7, 10, 8 and 6 make the frame 377x734.
    s.setWidth(s.width() + delta.x());
    s.setHeight(static_cast<int>(s.width() / ratio));
    newScreenSize = s;
    if (screen->minimumWidth() < s.width()) {
        pendingFrame->resize(s.width() + margins.left + margins.right,
                             s.height() + margins.top + margins.bottom);
    }
}

void PlayerSkinnedWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !skinView) {
        return;
    }
    hitState = skinView->ContainsPoint(skinView->mapFrom(this, event->pos()));
    if (hitState == SkinView::kHitFrame) {
        setCursor(Qt::ClosedHandCursor);
        dragOffset = event->globalPos() - frameGeometry().topLeft();
        event->accept();
    } else if (hitState == SkinView::kHitResize) {
        resizeAnchor = event->globalPos();
        if (EmulatorWindowEvent* screen = ScreenWidget()) {
            screenSizeAtPress = screen->size();
        }
        event->accept();
    }
}

void PlayerSkinnedWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    dragOffset.reset();
    // A press and release on the same spot changes nothing; without this test the size left in
    // pendingFrame by an earlier drag could be applied.
    if (hitState == SkinView::kHitResize && resizeAnchor && event->globalPos() != *resizeAnchor) {
        ResizeSkinFrame(pendingFrame->size());
        baseWindowSize = size();
        // Runs on a pool thread, so the GUI does not wait for the engine. The lambda copies the
        // client pointer and not this, so the task does not depend on the window.
        QtConcurrent::run(QThreadPool::globalInstance(), [engine = client] { engine->Repaint(); });
    }
    resizeAnchor.reset();
    unsetCursor();
}

void PlayerSkinnedWindow::ResizeSkinFrame(const QSize& frame)
{
    EmulatorWindowEvent* screen = ScreenWidget();
    if (zoomStatus || !screen) {
        return;
    }
    if (screen->minimumWidth() >= newScreenSize.width()) {
        return;
    }
    EmulatorWindowEvent::PublishScreenSize(newScreenSize);
    screen->RefreshSubWindLater();
    resize(frame.width() + toolBarWidth, frame.height());
    screen->move((width() - toolBarWidth - newScreenSize.width()) / 2,
                 (height() - newScreenSize.height()) / 2);
    screen->resize(newScreenSize);
}

void PlayerSkinnedWindow::Rotate(int orient, double angle)
{
    if (skinView) {
        skinView->TransformSkin(QTransform().rotate(angle));
    }
    if (orient < 0 || orient > 3) {
        return;
    }
    orientation = orient;
    std::swap(imageWidth, imageHeight);

    QSize windowSize = size().transposed();
    // The transpose moves the toolbar's width into the height, and this puts it back: 550x1014
    // with a toolbar of 50 turns to 1014x550, then 1064x500.
    windowSize = QSize(windowSize.width() + toolBarWidth, windowSize.height() - toolBarWidth);
    EmulatorWindowEvent* screen = ScreenWidget();
    const QSize screenSize = screen ? screen->size().transposed() : QSize();
    QPoint screenPos;
    // The margins turn with the device: at 1 its bottom edge is on the left and its left edge on
    // top, so margins 7, 10, 8 and 6 put the screen at (6, 7).
    switch (orientation) {
    case 0:
        screenPos = QPoint(margins.left, margins.top);
        break;
    case 1:
        screenPos = QPoint(margins.bottom, margins.left);
        break;
    case 2:
        screenPos = QPoint(margins.right, margins.bottom);
        break;
    default:
        screenPos = QPoint(margins.top, margins.right);
        break;
    }
    resize(windowSize);
    if (screen) {
        screen->SetOrientation(orientation, angle);
        // Comes before the resize, which Qt holds to the minimum size in force.
        screen->ResetMinimumSize();
        screen->move(screenPos);
        screen->resize(screenSize);
    }
    if (skinView) {
        skinView->BuildResizeArea();
    }
    baseWindowSize = windowSize;
}

void PlayerSkinnedWindow::CenterOnScreen()
{
    // Recorded before the move so that ShowNormal can return there; ShowMaximized relies on this
    // call to save its position.
    normalPos = pos();
    const QScreen* current = screen();
    if (!current) {
        return;
    }
    const QPoint centre = current->availableGeometry().center();
    move(centre.x() - width() / 2, centre.y() - height() / 2);
}

void PlayerSkinnedWindow::ShowMaximized()
{
    // Taken before the resize, or ShowNormal would restore the enlarged size.
    normalSize = size();
    resize(maximisedWidth + kMaximisedExtraWidth, kMaximisedHeight);
    CenterOnScreen();
}

void PlayerSkinnedWindow::ShowNormal()
{
    resize(normalSize);
    move(normalPos);
}

void PlayerSkinnedWindow::ShowLoading()
{
    // Opened first, since AdjustLoadingPos does nothing for a hidden widget.
    loadingWidget->open();
    AdjustLoadingPos();
}

void PlayerSkinnedWindow::AdjustLoadingPos()
{
    if (!loadingWidget || !loadingWidget->isVisible()) {
        return;
    }
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    const int half = LoadingWidget::kSize / 2;
    // The skin view's size leaves out the toolbar, so the overlay is centred on the device.
    const int viewWidth = skinView ? skinView->width() : width();
    const int viewHeight = skinView ? skinView->height() : height();
    loadingWidget->move(origin.x() + viewWidth / 2 - half, origin.y() + viewHeight / 2 - half);
}

void PlayerSkinnedWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    UpdateMask();
}

void PlayerSkinnedWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window may appear on a screen whose factor differs from the primary screen's.
    AdjustToScreen();
}

void PlayerSkinnedWindow::closeEvent(QCloseEvent* event)
{
    // While the engine runs, closing means stopping it; the process ends once
    // the engine has saved its snapshot.
    QemuManager* qemu = QemuManager::GetInstance();
    if (qemu->IsRunning()) {
        event->ignore();
        qemu->Stop();
        return;
    }
    event->accept();
}
