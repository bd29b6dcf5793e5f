// The guest-screen widget: the native window the engine draws the guest screen
// into. It publishes its window record, maps mouse input to the device's
// touch coordinates, forwards keys (and, with an active virtual-scene camera,
// scene keys and an Alt-held mouse-look), hands drops to the connector client
// and shows its progress, opens and closes the zoom window, and answers the
// engine connection (the sub-window refresh, the rotation, the camera stream,
// the guest-status watcher). Held by the skin view. GUI thread.
#pragma once

#include <QCursor>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QScrollArea>
#include <QSize>
#include <QString>

#include <memory>

class DragProcessDlg;
class EmulatorClient;
class NoSleepThread;
class SubWindowForZoom;

class EmulatorWindowEvent : public QScrollArea {
    Q_OBJECT

public:
    // The drawing area sits at (2, 3) and is this much smaller than the widget
    // (wearable skins: at (0, 0), the widget's own size).
    static constexpr int kRecordX = 2;
    static constexpr int kRecordY = 3;
    static constexpr int kSizeInset = 5;
    // The smallest widget is this fraction of the display.
    static constexpr double kMinimumSizeDivisor = 6.0;
    // The zoom window opens this far up and left of the widget.
    static constexpr int kZoomWindowOffset = 10;
    static constexpr char kDragMoveTip[] = "emulator.window.dragmove";
    // The angle of one step of the orientation index; the skin turns by it too.
    static constexpr double kQuarterTurnDegrees = 90.0;

    // client: the engine's, for the mouse, the sub-window refreshes and the
    // guest-status watcher; not owned, it outlives the widget.
    explicit EmulatorWindowEvent(EmulatorClient* client, QWidget* parent = nullptr);
    // Stops the guest-status watcher first; deletes the progress dialog.
    ~EmulatorWindowEvent() override;

    // The display size in device pixels as seen in the orientation (already
    // swapped for 1 and 3), the orientation index and the diagonal in inches.
    // Once, before Setup.
    void SetDeviceInfo(int displayWidth, int displayHeight, int orientation, double diagonalSize);
    // Once, while the window is built: the engine connection, the connector
    // client's progress signals, the zoom signals, the mask; creates the
    // progress dialog.
    void Setup();

    // The window's orientation index; at first the one "hw.layout" stores.
    int Orientation() const { return orientation; }
    // The window turned to orientation (0..3) by angle degrees: the display
    // size swaps and the mask turns with it.
    void SetOrientation(int orientation, double angle);
    // A sixth of the display size.
    void ResetMinimumSize();
    QSize DisplaySize() const { return QSize(displayWidth, displayHeight); }
    double DiagonalSize() const { return diagonalSize; }

    // The first record, before the engine starts.
    void PublishWindow();
    // Stores this widget's handle and size in the UI settings and publishes
    // its record; the handle is withheld (0) while the device boots from its
    // quick-boot snapshot.
    void WriteWindowInfo();
    // Publishes a record for a guest screen of that size; the UI settings
    // store the size and give the handle and the rotation.
    static void PublishScreenSize(const QSize& size);
    // Asks the engine, off the GUI thread, to read the record again; no wait.
    void RefreshSubWindLater() const;

    // The device pixel a widget position addresses, in the display's natural
    // (portrait) orientation.
    QPoint ToDevicePoint(const QPoint& position) const;

    // The watcher created on the connection, null before it.
    NoSleepThread* Watcher() const { return watcher; }
    // Ends the watcher's checks for good; the destructor calls it too. Call it
    // at exit before the engine and connector clients go.
    void StopWatcher();

    DragProcessDlg* ProcessDialog() const { return processDialog.get(); }
    SubWindowForZoom* ZoomWindow() const;
    bool IsMouseLook() const { return mouseLook; }

public slots:
    // "APP" shows the app texts, anything else the file texts; no wait.
    void OnOpenProcessDlg(QString title);
    void OnDragProcessDlgClose();
    // Opens the zoom window unless one is open.
    void CreateZoomWindow();
    void DeleteZoomWindow();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Mouse-look ends when the window loses the keyboard: the Alt release
    // would go elsewhere and leave the cursor hidden and pinned.
    void focusOutEvent(QFocusEvent* event) override;

private slots:
    void OnGrpcInit(bool result);

private:
    void SendMouse(const QPoint& position, int buttons) const;
    void StartMouseLook();
    void StepMouseLook();
    void EndMouseLook();
    QPoint MouseLookCentre() const;

    EmulatorClient* const client;
    QPixmap maskPixmap;  // the skin's mask, turned to the orientation
    int displayWidth = 0;
    int displayHeight = 0;
    int orientation = 0;
    double diagonalSize = 0.0;
    int rotationAngle = 0;  // published as the record's rotation
    QPoint mouseLookCentre;
    QPoint savedCursorPos;
    bool mouseLook = false;
    QCursor savedCursor;
    std::unique_ptr<DragProcessDlg> processDialog;  // no parent: a window of its own
    QPointer<SubWindowForZoom> zoomWindow;          // child of the skinned window
    NoSleepThread* watcher = nullptr;               // owned
    QSize maskSize;                                 // the size the widget's mask was last made for
    bool setUp = false;
};
