// The visible device window: frameless, cut to the skin's shape, sized for the
// device type and the screen, following the monitor's DPI factor, dragged by
// the frame and resized from the skin's corner (publishing the screen size to
// the engine), turned by quarter turns, covered by the "saving" overlay while
// the engine saves its snapshot, and stopping the engine instead of closing
// while it runs. Watches every event of the application and consumes none.
// GUI thread.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class EmulatorClient;
class EmulatorWindowEvent;
class LoadingWidget;
class QScreen;
class SkinView;

class PlayerSkinnedWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMinimumSide = 100;
    static constexpr int kMaximisedWidth = 521;
    static constexpr int kMaximisedExtraWidth = 48;
    static constexpr int kMaximisedHeight = 1080;
    // A phone frame must leave this much of the screen free.
    static constexpr int kPhoneScreenSlack = 100;
    // Each fitting pass shrinks the frame by this factor.
    static constexpr double kFitStep = 1.1;
    // The fitting stops here even on a screen too small for any frame.
    static constexpr int kMaxFitPasses = 100;
    static constexpr double kReferenceDiagonal = 6.5;
    static constexpr double kDiagonalTolerance = 0.000001;
    // Logical dots per inch / this, truncated: the DPI factor in percent.
    static constexpr double kDpiPerPercent = 0.96;

    struct Margins {
        int left = 0;
        int right = 0;
        int top = 0;
        int bottom = 0;
        bool operator==(const Margins& o) const
        {
            return left == o.left && right == o.right && top == o.top && bottom == o.bottom;
        }
    };

    // The first frame of a device type on a screen's free area, leaving room
    // for a toolbar of the given width beside it: the window size (without
    // the toolbar), the screen widget's rectangle inside it and the margins
    // between them.
    struct InitialGeometry {
        bool known = false;  // false: a type without a skin, nothing changes
        QSize window;
        QRect screen;
        Margins margins;
    };
    static InitialGeometry ComputeInitialGeometry(const QString& deviceType, const QSize& image,
                                                  double frameDivisor, double diagonalSize,
                                                  int orientation, const QRect& screenRect,
                                                  const QSize& display, int toolBarWidth = 0);
    // A phone frame with the margins at running factor f.
    static QSize PhoneFrameSize(const QSize& image, double diagonalSize, double factor,
                                int orientation, const Margins& margins);
    // 100 at 96 dpi, 150 at 144 dpi; 100 without a screen.
    static int DpiFactor(const QScreen* screen);

    // client: the engine's, asked to read the window record again and to
    // repaint after a resize; not owned, it outlives the window.
    PlayerSkinnedWindow(EmulatorClient* client, SkinView* skinView, QWidget* parent = nullptr);
    ~PlayerSkinnedWindow() override;

    // Frame picture size in the current orientation, orientation index and
    // diagonal in inches; once, before InitGeometry.
    void SetSkinInfo(int imageWidth, int imageHeight, int orientation, double diagonalSize);
    void InitGeometry();
    // Widens the window by the toolbar beside the skin, the frame fitted
    // again to leave it room; once, when laid out.
    void AddToolBarWidth(int width);
    // The window's shape from what its children draw.
    void UpdateMask();
    void CenterOnScreen();
    // A quarter turn to the new orientation (angle -90 or 90); an orientation
    // outside 0..3 turns only the skin picture.
    void Rotate(int orientation, double angle);

    int GetImageWidth() const { return imageWidth; }
    int GetImageHeight() const { return imageHeight; }
    int GetOrientation() const { return orientation; }
    bool GetZoomStatus() const { return zoomStatus; }
    int GetToolBarWidth() const { return toolBarWidth; }
    Margins GetMargins() const { return margins; }
    QSize GetBaseWindowSize() const { return baseWindowSize; }
    int GetHitState() const { return hitState; }
    LoadingWidget* GetLoadingWidget() const { return loadingWidget; }

public slots:
    void ShowMaximized();
    void ShowNormal();
    void ShowLoading();
    void AdjustLoadingPos();
    void EnterZoomStatus() { zoomStatus = true; }
    void ExitZoomStatus() { zoomStatus = false; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // The DPI factor of the screen the window is on now.
    virtual int CurrentDpiFactor() const;

private:
    void Init();
    EmulatorWindowEvent* ScreenWidget() const;
    void AdjustToScreen();
    void ApplyScreenSize(const QSize& windowSize, const QSize& screenSize);
    void TrackResize(const QPoint& globalPos);
    void ResizeSkinFrame(const QSize& frame);

    EmulatorClient* const client;
    int imageWidth = 0;
    int imageHeight = 0;
    int orientation = 0;
    double diagonalSize = 0.0;
    std::optional<QPoint> resizeAnchor;  // set while a corner resize runs
    std::optional<QPoint> dragOffset;    // set while the window is moved
    QSize screenSizeAtPress;
    SkinView* skinView = nullptr;
    int toolBarWidth = 0;
    int maximisedWidth = kMinimumSide;
    QSize normalSize;
    QPoint normalPos;
    std::unique_ptr<QWidget> pendingFrame;  // hidden; its size is the proposed frame
    int hitState = 0;
    QSize newScreenSize;
    Margins margins;
    int currentDpiFactor = 100;
    int baseDpiFactor = 100;
    QSize baseWindowSize;
    QSize wearableBaseWindowSize;
    QSize wearableBaseScreenSize;
    bool zoomStatus = false;
    LoadingWidget* loadingWidget = nullptr;  // child of this
};
