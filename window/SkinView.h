// The device frame around the guest screen: paints the skin picture, holds the
// guest-screen widget and places it again when the desktop's work area
// changes, answers the skinned window's hit test (the resize corner is armed
// only once the guest has started) and shows the white flash of a screenshot.
// GUI thread.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "engine/ScreenshotFlash.h"

class EmulatorWindowEvent;
class QImage;
class QTransform;

class SkinView : public QWidget, public ScreenshotFlash {
    Q_OBJECT

public:
    static constexpr int kFlashMs = 200;
    static constexpr double kFlashStartOpacity = 0.8;
    static constexpr char kFlashObjectName[] = "screenshotFlash";
    static constexpr char kFlashStyle[] = "QFrame { background-color:white; }";

    // ContainsPoint's answers.
    static constexpr int kHitNone = 0;
    static constexpr int kHitFrame = 1;
    static constexpr int kHitResize = 2;

    // The resize corner's horizontal leg, in skin-picture pixels.
    static constexpr int kResizeLeg = 240;
    static constexpr int kWearableResizeLeg = 220;
    static constexpr int kTvResizeLeg = 480;
    // The tv picture's corner sits this far above where the triangle says.
    static constexpr int kTvResizeShift = 48;

    // A phone's screen is this much smaller than the view along its long and
    // short side when the work area changes.
    static constexpr int kPhoneInsetAlong = 17;
    static constexpr int kPhoneInsetAcross = 14;

    // The wearable backdrop test: columns and rows sampled at the picture's
    // left corners, and the grey below which a pixel counts as dark.
    static constexpr int kBackdropColumns = 100;
    static constexpr double kBackdropRows = 250.0;
    static constexpr double kBackdropSlope = 2.5;
    static constexpr int kDarkGrey = 128;

    // Connects to the hub's OsStartIsOk: build it before the other consumers.
    explicit SkinView(EmulatorWindowEvent* screenWidget, QWidget* parent = nullptr);
    ~SkinView() override;

    // Display size in device pixels as seen in the orientation (already
    // swapped for 1 and 3), the orientation index and the diagonal in inches.
    void SetDeviceInfo(int displayWidth, int displayHeight, int orientation, double diagonalSize);
    // Once, after SetDeviceInfo: adopts the screen widget, follows the
    // desktop's size signals and takes the skin picture turned to the orientation.
    void Init();

    bool IsOsStarted() const { return osStarted; }

    // kHitResize in the resize corner (only after the guest has started),
    // kHitFrame on the frame outside the guest screen, kHitNone elsewhere.
    int ContainsPoint(const QPoint& pointInView) const;
    // The skinned window's position, for the wearable backdrop grab.
    void SetWindowPos(const QPoint& pos) { windowPos = pos; }
    QPoint GetWindowPos() const { return windowPos; }

    EmulatorWindowEvent* GetScreenWidget() const { return screenWidget; }

    // Turns the skin picture; the skin rect and the resize corner stay until
    // BuildResizeArea.
    void TransformSkin(const QTransform& transform);
    void BuildResizeArea();
    QRect GetSkinRect() const { return skinRect; }
    QPolygon GetResizeArea() const { return resizeArea; }
    QPixmap GetSkinPixmap() const { return skinPixmap; }

    // A frameless white dialog over the view that fades from 0.8 to nothing
    // in kFlashMs and then deletes itself; returns at once.
    void ShowScreenshotFlash() override;

    // The screen widget's size after a work-area change: phones by the view's
    // size less the insets of the orientation, the other types by the view's
    // width scaled to the display and the display's aspect ratio. An empty
    // size when the skin gives no width to scale by.
    static QSize PhoneScreenSize(const QSize& viewSize, int orientation);
    static QSize ScaledScreenSize(int viewWidth, int displayWidth, int imageWidth,
                                  double displayRatio);
    // The corner triangle of a picture of this size: (W, H), (W, H - H*L/W), (W - L, H).
    static QPolygon ResizeTriangle(int width, int height, int leg);
    // Whether most sampled pixels at the left corners of a picture drawn at
    // scaledSize (of an imageSize skin picture) are dark; pixels outside the
    // backdrop are not sampled.
    static bool IsDarkBackdrop(const QImage& backdrop, const QSize& scaledSize,
                               const QSize& imageSize);

public slots:
    // The desktop's resolution changed: the screen widget publishes its record again.
    void ScreenResolutionChange(int size);
    // The work area changed: the screen widget is sized again and its size published.
    void ScreenWorkAreaChange(int size);

private slots:
    void OnOsStartIsOk();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PhoneScreenAreaChange() const;
    void PublishScreenSize(const QSize& size) const;
    void PaintWearable(const QPixmap& scaled);
    void DrawSkinCleared(const QPixmap& scaled);
    void DrawSkin(const QPixmap& scaled);

    int displayWidth = 0;
    int displayHeight = 0;
    int orientation = 0;
    double diagonalSize = 0.0;
    QRect skinRect;
    QPixmap skinPixmap;
    QPolygon resizeArea;
    EmulatorWindowEvent* screenWidget = nullptr;  // a child after Init
    bool osStarted = false;
    QPoint windowPos;
};
