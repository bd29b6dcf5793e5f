// The magnifier shown over the guest screen while zoom mode is on: reads the
// engine's frame buffer (the shared block "MKTolmarEmulator-" plus the device
// name, RGBA8888 rows of display width x 4 bytes from byte 0), repaints it
// continuously, zooms with the wheel (1.0 to 5.0) and pans with a left-button
// drag. GUI thread only; the engine writes the block at any time, so a frame
// may be torn.
#pragma once

#include <QCursor>
#include <QGraphicsView>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>

class FrameMapping;

class SubWindowForZoom : public QGraphicsView {
    Q_OBJECT

public:
    static constexpr char kMappingPrefix[] = "MKTolmarEmulator-";
    // The size of the block when this side creates it.
    static constexpr qint64 kMappingBytes = 26995200;
    static constexpr int kBytesPerPixel = 4;
    static constexpr int kPaintDelayMs = 20;
    // The window is this much larger than the skin view in each direction.
    static constexpr int kSizeMargin = 25;
    static constexpr float kMinFactor = 1.0f;
    static constexpr float kMaxFactor = 5.0f;
    static constexpr double kFactorStep = 0.2;
    static constexpr char kCursorImage[] = "zoom";
    static constexpr char kCursorState[] = "default";

    enum Mode { Idle = 0, ZoomIn = 1, ZoomOut = 2, Pan = 3 };

    // displaySize: the guest display in device pixels as the window shows it.
    // parent: the skinned window. skinView: what the window's size follows;
    // without one the window shows nothing.
    SubWindowForZoom(const QSize& displaySize, QWidget* parent, QWidget* skinView);
    // The frame buffer stays mapped for the process (see ReleaseFrameBuffer).
    ~SubWindowForZoom() override;

    // "MKTolmarEmulator-" and the device name.
    static QString MappingName();
    // Unmaps the process's frame buffer and removes its name when this
    // process made it, as the end of the process does; the next window opens
    // it anew.
    static void ReleaseFrameBuffer();

    // The frame buffer is mapped and large enough for the display.
    bool HasFrameBuffer() const { return frameData != nullptr; }
    float Factor() const { return factor; }
    // The wheel or drag request the next paint will consume (Mode).
    int PendingMode() const { return mode; }
    QPoint PanOffset() const { return panOffset; }
    QRect ViewRect() const { return viewRect; }
    // The last frame, scaled to the window size times the factor.
    QImage LastImage() const { return image; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void InitShareMemory();

private:
    void MapFrameBuffer();
    void SetZoomCursor();
    void DrawZoomed(int pixmapWidth, int pixmapHeight);
    // One frame of the display: width x height x 4.
    qint64 FrameBytes() const;
    // The block still holds a whole frame (the engine may have resized it).
    bool FrameStillFits();

    FrameMapping* mapping = nullptr;   // the process's block; not owned
    uchar* viewBase = nullptr;         // the mapped block; null until mapped
    const uchar* frameData = nullptr;  // the pixels the image is built on; null: draw nothing
    int mode = Idle;                   // consumed by the next paint
    float factor = kMinFactor;
    QPoint dragDelta;  // drag movement not yet added to the pan
    QPoint panOffset;
    QImage image;
    QPixmap pixmap;
    QSize displaySize;
    int windowWidth = 0;
    int windowHeight = 0;
    QRect viewRect;
    int paintDelay = kPaintDelayMs;
    // A drag belongs to one window: a new window never inherits a stale one.
    bool dragging = false;
    QPoint lastDragPos;
    bool shrinkLogged = false;
    QString cursorPath;  // the image the zoom cursor was made from
    QCursor zoomCursor;
};
