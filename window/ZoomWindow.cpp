#include "window/ZoomWindow.h"

#include <QDebug>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>
#include <memory>

#include "app/DevicePaths.h"
#include "platform/FrameMapping.h"
#include "uikit/Theme.h"
#include "uikit/ThemeController.h"

namespace {
constexpr char kFallbackAssetsDir[] = ":/light";

// The frame buffer outlives the zoom windows: an engine maps the block once
// and goes on writing there, so a block made anew for a later window would
// stay empty. One per process, opened (or made) by the first window and kept
// while it is the engine's current one and holds a frame; a later window
// opens it again when it is not (the engine made it anew, or it was too
// small). Its name goes when the process ends, if this process made it.
class FrameBlock {
public:
    static FrameBlock& Instance()
    {
        static FrameBlock block;
        return block;
    }

    ~FrameBlock() { Release(); }

    // The block of name mapped, or null with *error saying why. frameBytes:
    // what one frame needs; a block held that is smaller, or that the name no
    // longer stands for, is opened again.
    FrameMapping* Get(const QString& name, qint64 frameBytes, QString* error)
    {
        const bool sameName = mapping && mapping->Name() == name;
        const bool current = sameName && mapping->IsCurrent();
        if (current && mapping->Size() >= frameBytes) {
            return mapping.get();
        }
        // Still our own block under the name: it stays ours when opened again.
        const bool ownBlock = current && madeHere;
        if (sameName) {
            Unmap();
        } else {
            Release();
        }
        auto opened = std::make_unique<FrameMapping>(name);
        // The engine opens it by the same name later when this side made it.
        if (!opened->Open(FrameMapping::Access::Read, SubWindowForZoom::kMappingBytes)) {
            *error = opened->ErrorString();
            return nullptr;
        }
        madeHere = opened->Created() || ownBlock;
        mapping = std::move(opened);
        return mapping.get();
    }

    void Release()
    {
        if (!mapping) {
            return;
        }
        // A block the engine made, or made anew, is the engine's to remove;
        // an engine that has it mapped keeps its view either way.
        if (madeHere && mapping->IsCurrent()) {
            FrameMapping::Remove(mapping->Name());
        }
        Unmap();
    }

private:
    void Unmap()
    {
        if (!mapping->Unmap()) {
            qCritical() << "can not unmap view of file" << mapping->Name()
                        << mapping->ErrorString();
        }
        mapping.reset();
        madeHere = false;
    }

    std::unique_ptr<FrameMapping> mapping;
    bool madeHere = false;  // this process made the block held
};
}  // namespace

SubWindowForZoom::SubWindowForZoom(const QSize& size, QWidget* parent, QWidget* skinView)
    : QGraphicsView(static_cast<QWidget*>(nullptr))
{
    // A frameless tool window over the skinned window.
    setParent(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    // The viewport is the whole window: the view rect is what is seen.
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!skinView) {
        qWarning() << "zoom window: no skin view, nothing to show";
        return;
    }
    displaySize = size;
    windowWidth = skinView->width() + kSizeMargin;
    windowHeight = skinView->height() + kSizeMargin;
    viewRect = QRect(0, 0, windowWidth, windowHeight);
    InitShareMemory();
}

SubWindowForZoom::~SubWindowForZoom()
{
    // The block stays mapped for the next window.
    frameData = nullptr;
    viewBase = nullptr;
    viewport()->removeEventFilter(this);
}

QString SubWindowForZoom::MappingName()
{
    return QLatin1String(kMappingPrefix) + g_ovmName;
}

void SubWindowForZoom::ReleaseFrameBuffer()
{
    FrameBlock::Instance().Release();
}

void SubWindowForZoom::InitShareMemory()
{
    MapFrameBuffer();
    viewport()->installEventFilter(this);
    resize(windowWidth, windowHeight);
    show();
    SetZoomCursor();
}

void SubWindowForZoom::MapFrameBuffer()
{
    QString error;
    const qint64 needed = FrameBytes();
    mapping = FrameBlock::Instance().Get(MappingName(), needed, &error);
    if (!mapping) {
        qWarning() << "zoom window: can not map the frame buffer" << MappingName() << ":" << error;
        return;
    }
    viewBase = mapping->Data();
    // The image must never read past the mapped view.
    if (displaySize.isEmpty() || needed > mapping->Size()) {
        qWarning() << "zoom window: the frame buffer" << mapping->Name() << "holds"
                   << mapping->Size() << "bytes, a" << displaySize.width() << "x"
                   << displaySize.height() << "display needs" << needed << "; nothing is shown";
        return;
    }
    frameData = viewBase;
}

qint64 SubWindowForZoom::FrameBytes() const
{
    return static_cast<qint64>(displaySize.width()) * displaySize.height() * kBytesPerPixel;
}

bool SubWindowForZoom::FrameStillFits()
{
    // A block cut shorter by its other user would fault on the first read.
    const qint64 needed = FrameBytes();
    const bool fits = mapping && mapping->CurrentSize() >= needed;
    if (!fits && !shrinkLogged) {
        qWarning() << "zoom window: the frame buffer" << MappingName() << "shrank below" << needed
                   << "bytes; nothing is shown";
    }
    shrinkLogged = !fits;
    return fits;
}

void SubWindowForZoom::SetZoomCursor()
{
    QString dir = ThemeController::GetInstance()->GetAssetsDir();
    if (dir.isEmpty()) {
        dir = QLatin1String(kFallbackAssetsDir);
    }
    const QString path = QStringLiteral("%1/%2-%3")
                             .arg(dir, QLatin1String(kCursorImage), QLatin1String(kCursorState));
    if (path != cursorPath) {
        cursorPath = path;
        const QPixmap image(path);
        // Hot spot (-1, -1): the middle of the magnifier.
        zoomCursor = image.isNull() ? QCursor(Qt::CrossCursor) : QCursor(image, -1, -1);
    }
    setCursor(zoomCursor);
}

void SubWindowForZoom::wheelEvent(QWheelEvent* event)
{
    mode = event->angleDelta().y() <= 0 ? ZoomOut : ZoomIn;
    viewport()->update();
    event->accept();
}

bool SubWindowForZoom::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && viewRect.contains(mouse->pos())) {
            dragging = true;
            lastDragPos = mouse->pos();
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && dragging) {
            dragging = false;
        }
        break;
    case QEvent::MouseMove:
        if (dragging) {
            const QPoint position = static_cast<QMouseEvent*>(event)->pos();
            // Summed until a paint takes it: moves between two paints all count.
            dragDelta += position - lastDragPos;
            lastDragPos = position;
            mode = Pan;
            viewport()->update();
            setCursor(Qt::OpenHandCursor);
        }
        break;
    case QEvent::Leave:
        SetZoomCursor();
        break;
    default:
        break;
    }
    if (!dragging) {
        SetZoomCursor();
    }
    // Every viewport event, its paint included, asks for the next paint: the
    // window keeps showing the current frame.
    viewport()->update();
    return QGraphicsView::eventFilter(watched, event);
}

void SubWindowForZoom::paintEvent(QPaintEvent*)
{
    // Sets the refresh pace of the continuous repaint.
    QThread::msleep(static_cast<unsigned long>(paintDelay));
    if (mode == ZoomOut) {
        factor = static_cast<float>(static_cast<double>(factor) - kFactorStep * factor);
        factor = std::max(factor, kMinFactor);
    } else if (mode == ZoomIn) {
        factor = static_cast<float>(static_cast<double>(factor) + kFactorStep * factor);
        factor = std::min(factor, kMaxFactor);
    }
    const int pw = static_cast<int>(static_cast<float>(windowWidth) * factor);
    const int ph = static_cast<int>(static_cast<float>(windowHeight) * factor);
    if (mode != Pan) {
        if (frameData && FrameStillFits()) {
            // Over the shared pixels, not a copy of them.
            const QImage frame(frameData, displaySize.width(), displaySize.height(),
                               displaySize.width() * kBytesPerPixel, QImage::Format_RGBA8888);
            image = frame.scaled(pw, ph, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            pixmap = QPixmap::fromImage(image, Qt::AutoColor);
        } else {
            image = QImage();
            pixmap = QPixmap();
        }
        mode = Idle;
    } else {
        // A pan moves the last frame; the next paint brings a fresh one.
        panOffset += dragDelta;
        dragDelta = QPoint();
        mode = Idle;
    }
    DrawZoomed(pw, ph);
}

void SubWindowForZoom::DrawZoomed(int pw, int ph)
{
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    QPainter painter(viewport());
    const QRect& v = viewRect;
    int dx = v.width() / 2 + panOffset.x() - pw / 2;
    int sx = -dx;
    dx = std::max(dx, 0);
    sx = std::max(sx, 0);
    int dy = v.height() / 2 + panOffset.y() - ph / 2;
    int sy = -dy;
    dy = std::max(dy, 0);
    sy = std::max(sy, 0);
    int ww = pw - sx > v.width() ? v.width() : pw - sx;
    if (ww > v.width() - dx) {
        ww = v.width() - dx;
    }
    int hh = ph - sy > v.height() ? v.height() : ph - sy;
    if (hh > v.height() - dy) {
        hh = v.height() - dy;
    }
    const int x = v.x() + dx;
    const int y = v.y() + dy;
    const bool small = ww < windowWidth / 2 || hh < windowHeight / 2;
    if ((x > 0 || y > 0) && !small) {
        painter.drawTiledPixmap(QRect(0, 0, ww + x, hh + y), pixmap, QPoint(sx, sy));
    } else if (!small) {
        painter.drawTiledPixmap(QRect(x, y, ww, hh), pixmap, QPoint(sx, sy));
    } else {
        ww = std::max(ww, windowWidth / 2);
        hh = std::max(hh, windowHeight / 2);
        painter.drawTiledPixmap(QRect(x, y, ww, hh), pixmap, QPoint(pw - x - ww, ph - y - hh));
    }
}
