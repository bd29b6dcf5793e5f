/*
 * Ties one native widget to the engine: it tells the engine where to draw, shapes itself to the
 * skin and turns Qt input into engine calls. SetDeviceInfo comes first, because Setup derives the
 * rotation, the minimum size and the mask from what it stores and then connects the signals that
 * drive the rest. The display size and the orientation are shared state: the mouse mapping and the
 * zoom window read them, so SetOrientation changes them together with the mask and the published
 * angle. Mouse events go to the client and keys to the input module, while the mouseLook flag
 * diverts moves to the camera.
 */
#include "window/EmulatorWindowEvent.h"

#include <QBitmap>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QThreadPool>
#include <QToolTip>
#include <QTransform>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

#include "app/ConfigManager.h"
#include "app/FoundationConfig.h"
#include "app/SignalStation.h"
#include "app/UiConfig.h"
#include "engine/BootSnapshotFlag.h"
#include "engine/CameraModule.h"
#include "engine/EmulatorClient.h"
#include "engine/InputModule.h"
#include "engine/KupClient.h"
#include "engine/NoSleepThread.h"
#include "engine/SubWindMemory.h"
#include "uikit/DragProcessDlg.h"
#include "uikit/ErrorCode.h"
#include "uikit/ErrorHandler.h"
#include "uikit/Skin.h"
#include "window/ZoomWindow.h"

namespace {
// The guest is told only pressed or released, whichever button it was. A drag repeats the pressed
// value until one release ends it.
constexpr int kButtonsPressed = 1;
constexpr int kButtonsReleased = 0;

struct NamedKey {
    int qtKey;
    const char* name;
};
// Keys the guest gets by name rather than by their text.
constexpr NamedKey kNamedKeys[] = {
    {Qt::Key_Backspace, "Backspace"}, {Qt::Key_Return, "Enter"}, {Qt::Key_Enter, "Enter"},
    {Qt::Key_Left, "ArrowLeft"},      {Qt::Key_Up, "ArrowUp"},   {Qt::Key_Right, "ArrowRight"},
    {Qt::Key_Down, "ArrowDown"},
};

// A quarter turn gives a pixmap with width and height exchanged. A null pixmap comes back as it
// is, which paintEvent later reads as "no shape".
QPixmap TurnedPixmap(const QPixmap& pixmap, double degrees, Qt::TransformationMode mode)
{
    if (pixmap.isNull()) {
        return pixmap;
    }
    return pixmap.transformed(QTransform().rotate(degrees, Qt::ZAxis), mode);
}
}  // namespace

EmulatorWindowEvent::EmulatorWindowEvent(EmulatorClient* client, QWidget* parent)
    : QScrollArea(parent), client(client)
{
    // The engine draws into this widget's own native window.
    setAttribute(Qt::WA_NativeWindow);
    // The viewport covers the widget, so its positions are the widget's.
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (const FoundationConfig* config = ConfigManager::GetInstance()->GetFoundationConfig()) {
        // indexOf gives -1 for a layout name that is not in the list, and max turns that into
        // index 0. With no config the member keeps its initial 0.
        orientation =
            std::max(0, FoundationConfig::OrientationNames().indexOf(config->GetLayout()));
    }
}

EmulatorWindowEvent::~EmulatorWindowEvent()
{
    // Mouse-look has changed the cursor position and the camera's input handler, both of which
    // outlast this widget, so they are put back before it goes.
    if (mouseLook) {
        EndMouseLook();
    }
    StopWatcher();
}

// Only stores the values. The angle, the minimum size and the mask are worked out from them in
// Setup, so this call alone does not change those.
void EmulatorWindowEvent::SetDeviceInfo(int width, int height, int orientationIndex,
                                        double diagonal)
{
    displayWidth = width;
    displayHeight = height;
    orientation = orientationIndex;
    diagonalSize = diagonal;
}

void EmulatorWindowEvent::Setup()
{
    // A second pass would connect every signal again, and one drop or one connection would then be
    // handled twice.
    if (setUp) {
        return;
    }
    setUp = true;
    rotationAngle = static_cast<int>(std::trunc(orientation * kQuarterTurnDegrees));
    setWindowFlags(Qt::FramelessWindowHint);
    ResetMinimumSize();
    setFocusPolicy(Qt::StrongFocus);
    // Before the connector client's own slot, so the refresh goes out first.
    connect(SignalStation::GetInstance(), &SignalStation::OnGrpcInit, this,
            &EmulatorWindowEvent::OnGrpcInit);
    KupClient* kup = KupClient::GetInstance();
    connect(kup, &KupClient::OpenProcessDlg, this, &EmulatorWindowEvent::OnOpenProcessDlg);
    connect(kup, &KupClient::DragProcessDlgClose, this,
            &EmulatorWindowEvent::OnDragProcessDlgClose);
    // The skin's mask is turned by the full angle here, 270 degrees for index 3. SetOrientation
    // later turns this result further by its own angle.
    maskPixmap = TurnedPixmap(Skin::GetInstance()->GetMask(), orientation * kQuarterTurnDegrees,
                              Qt::FastTransformation);
    // A default QSize is -1 by -1, which no widget has, so the next paint is sure to remake the
    // mask.
    maskSize = QSize();
    setAcceptDrops(true);
    // Drops arrive on the viewport, which covers the widget.
    viewport()->setAcceptDrops(true);
    setStyleSheet(QStringLiteral("background:transparent;"));
    processDialog = std::make_unique<DragProcessDlg>(nullptr);
    processDialog->close();
    InputModule* input = InputModule::GetInstance();
    connect(input, &InputModule::EnterZoom, this, &EmulatorWindowEvent::CreateZoomWindow);
    connect(input, &InputModule::ExitZoom, this, &EmulatorWindowEvent::DeleteZoomWindow);
}

void EmulatorWindowEvent::SetOrientation(int orientationIndex, double angle)
{
    orientation = orientationIndex;
    // The swap is unconditional, so a call stands for a quarter turn either way: 1080 x 2340
    // becomes 2340 x 1080. The minimum size keeps the old shape until ResetMinimumSize is called,
    // and no record is published from here.
    std::swap(displayWidth, displayHeight);
    maskPixmap = TurnedPixmap(maskPixmap, angle, Qt::SmoothTransformation);
    maskSize = QSize();
    // Records published later carry the turned size, so they carry the turn too.
    rotationAngle = static_cast<int>(std::trunc(orientation * kQuarterTurnDegrees));
    update();
}

void EmulatorWindowEvent::ResetMinimumSize()
{
    // A 1080 x 2340 display gives a minimum of 180 x 390.
    setMinimumSize(static_cast<int>(displayWidth / kMinimumSizeDivisor),
                   static_cast<int>(displayHeight / kMinimumSizeDivisor));
}

void EmulatorWindowEvent::PublishWindow()
{
    WriteWindowInfo();
}

void EmulatorWindowEvent::WriteWindowInfo()
{
    // The engine takes the handle as 32 bits.
    const auto handle = static_cast<qint32>(static_cast<quint32>(winId()));
    const bool wearable = Skin::GetInstance()->IsWearable();
    // The inset is shared between opposite edges. A 405 x 805 widget gets a 400 x 800 drawing area
    // at (2, 3), which leaves 2 pixels on the left, 3 on the right, 3 above and 2 below.
    const int inset = wearable ? 0 : kSizeInset;
    SubWindInfo info;
    // Only the record withholds the handle. The UI settings below get the real one, so it can
    // still be published later.
    info.windowId = BootSnapshotFlag::GetInstance()->Get() ? 0 : handle;
    info.x = wearable ? 0 : kRecordX;
    info.y = wearable ? 0 : kRecordY;
    info.width = width() - inset;
    info.height = height() - inset;
    info.width2 = info.width;
    info.height2 = info.height;
    info.scale = 1.0f;
    info.rotation = static_cast<float>(rotationAngle);
    info.flag = true;
    if (UiConfig* ui = ConfigManager::GetInstance()->GetUiConfig()) {
        ui->SetWindowId(handle);
        ui->SetScreenWidth(info.width);
        ui->SetScreenHeight(info.height);
    }
    SubWindMemory::GetInstance()->WriteRecord(info);
}

void EmulatorWindowEvent::PublishScreenSize(const QSize& size)
{
    SubWindInfo info;
    info.width = size.width();
    info.height = size.height();
    info.width2 = size.width();
    info.height2 = size.height();
    SubWindMemory* memory = SubWindMemory::GetInstance();
    // This function is static and has no widget to ask, so the handle and the rotation have to be
    // filled in before the record is written.
    memory->FillRecordFromConfig(info);
    memory->WriteRecord(info);
}

void EmulatorWindowEvent::RefreshSubWindLater() const
{
    // The task captures the client pointer and not this widget, so it may still run after the
    // widget is gone; it needs only the client to be alive.
    QtConcurrent::run(QThreadPool::globalInstance(),
                      [engine = client] { engine->EmulatorRefreshSubWind(); });
}

void EmulatorWindowEvent::StopWatcher()
{
    if (watcher) {
        // The thread is stopped before it is deleted. Clearing the pointer makes a second call,
        // such as the destructor's after one at exit, do nothing.
        watcher->Stop();
        delete watcher;
        watcher = nullptr;
    }
}

void EmulatorWindowEvent::OnGrpcInit(bool result)
{
    // A failed connection is only reported: nothing is sent to the engine and no watcher is made.
    if (!result) {
        ErrorHandler::GetInstance()->Handle(QString::fromLatin1(EMULATOR_INIT_ERR), QString());
        return;
    }
    RefreshSubWindLater();
    InputModule* input = InputModule::GetInstance();
    input->SetOrientation(orientation);
    input->InitPhysicalModel();
    CameraModule* camera = CameraModule::GetInstance();
    if (camera->IsVirtualScene()) {
        camera->StreamCameraActiveEvent();  // one stream at a time; the module keeps it
    }
    // A second watcher would check and announce everything twice.
    if (!watcher) {
        watcher = new NoSleepThread(client, nullptr);
        watcher->Start();
    }
}

// --- mouse ----------------------------------------------------------------------

QPoint EmulatorWindowEvent::ToDevicePoint(const QPoint& position) const
{
    const int x = position.x();
    const int y = position.y();
    const int w = width();
    const int h = height();
    // These scales belong to the widget's own axes: display pixels per widget pixel across and
    // down. A side of zero length keeps the scale 1, which avoids dividing by zero.
    double sx = 1.0;
    double sy = 1.0;
    if (geometry().width() == 0) {
        qCritical() << "Geometric width is zero";
    } else {
        sx = static_cast<double>(displayWidth) / geometry().width();
    }
    if (geometry().height() == 0) {
        qCritical() << "Geometric height is zero";
    } else {
        sy = static_cast<double>(displayHeight) / geometry().height();
    }
    int px = x;
    int py = y;
    // Undoes the window's turn, since the result is in portrait coordinates. Take index 1, a 2340
    // x 1080 display and a 1170 x 270 widget, so sx is 2 and sy is 4. The position (100, 50) gives
    // px = 50 and py = 1170 - 100 = 1070, and after the swap the device point is (200, 2140).
    switch (orientation) {
    case 1:
        px = y;
        py = w - x;
        // px now comes from the vertical position and py from the horizontal one, so each scale
        // has to follow its axis.
        std::swap(sx, sy);
        break;
    case 2:
        px = w - x;
        py = h - y;
        break;
    case 3:
        px = h - y;
        py = x;
        std::swap(sx, sy);
        break;
    default:
        break;
    }
    return QPoint(static_cast<int>(std::trunc(px * sx)), static_cast<int>(std::trunc(py * sy)));
}

void EmulatorWindowEvent::SendMouse(const QPoint& position, int buttons) const
{
    const QPoint device = ToDevicePoint(position);
    client->SendMouse(device.x(), device.y(), buttons);
}

void EmulatorWindowEvent::mousePressEvent(QMouseEvent* event)
{
    SendMouse(event->pos(), kButtonsPressed);
}

void EmulatorWindowEvent::mouseReleaseEvent(QMouseEvent* event)
{
    SendMouse(event->pos(), kButtonsReleased);
}

void EmulatorWindowEvent::mouseMoveEvent(QMouseEvent* event)
{
    // During mouse-look the moves steer the camera and do not reach the guest as touches.
    if (mouseLook) {
        StepMouseLook();
        return;
    }
    // Mouse tracking is off outside mouse-look, so Qt delivers a move only while a button is held;
    // that is why it counts as pressed.
    SendMouse(event->pos(), kButtonsPressed);
}

// --- keys -----------------------------------------------------------------------

void EmulatorWindowEvent::keyPressEvent(QKeyEvent* event)
{
    CameraModule* camera = CameraModule::GetInstance();
    const int key = event->key();
    // The scene gets the key in addition to the guest: the same press carries on through the code
    // below.
    if (camera->IsActive()) {
        camera->HandleVirtualSceneKeyPress(key);
    }
    InputModule* input = InputModule::GetInstance();
    // The names are tried before the text because keys such as Return and Backspace also carry a
    // control character as text, which would otherwise be sent instead.
    for (const NamedKey& named : kNamedKeys) {
        if (named.qtKey == key) {
            input->SendKey(InputModule::kEvdev, InputModule::kKeyPress,
                           QString::fromLatin1(named.name));
            return;
        }
    }
    // Alt must be the only modifier, so Ctrl+Alt does not start mouse-look. The mouseLook test
    // keeps a repeated Alt press from saving the hidden cursor as the one to restore.
    if (key == Qt::Key_Alt && !mouseLook && camera->IsActive() &&
        event->modifiers() == Qt::AltModifier) {
        StartMouseLook();
        return;
    }
    // Keys with neither a name nor a text, such as Shift alone, are not sent.
    if (!event->text().isEmpty()) {
        input->SendKey(InputModule::kEvdev, InputModule::kKeyPress, event->text());
    }
}

void EmulatorWindowEvent::keyReleaseEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Also when the camera went inactive meanwhile: mouse-look must not outlive Alt.
    if (key == Qt::Key_Alt && mouseLook) {
        EndMouseLook();
        return;
    }
    CameraModule* camera = CameraModule::GetInstance();
    // Releases matter to the camera only; the guest is sent key presses and no releases from this
    // widget.
    if (!camera->IsActive() || key == Qt::Key_Alt) {
        return;
    }
    camera->HandleVirtualSceneKeyRelease(key);
}

void EmulatorWindowEvent::focusOutEvent(QFocusEvent* event)
{
    if (mouseLook) {
        EndMouseLook();
    }
    QScrollArea::focusOutEvent(event);
}

// --- mouse-look -----------------------------------------------------------------

QPoint EmulatorWindowEvent::MouseLookCentre() const
{
    // In screen coordinates, as QCursor uses them: a window at (200, 100) and a 400 x 800 widget
    // give (400, 500). It serves as the fixed point that movement is measured from.
    return window()->pos() + QPoint(width() / 2, height() / 2);
}

void EmulatorWindowEvent::StartMouseLook()
{
    // The position and the cursor shape are both saved before they are changed below, or
    // EndMouseLook would restore the pinned and hidden state.
    savedCursorPos = QCursor::pos();
    CameraModule::GetInstance()->EnableWASDInputHandler();
    savedCursor = cursor();
    setCursor(Qt::BlankCursor);
    setMouseTracking(true);
    mouseLookCentre = MouseLookCentre();
    QCursor::setPos(mouseLookCentre);
    mouseLook = true;
}

void EmulatorWindowEvent::StepMouseLook()
{
    // Measured from where the cursor was last put, so it must be taken before the centre is
    // renewed. With the centre at (400, 500) and the cursor at (407, 498), the camera gets (7,
    // -2).
    const QPoint delta = QCursor::pos() - mouseLookCentre;
    // Putting the cursor back makes a move of its own; it carries nothing.
    if (delta.isNull()) {
        return;
    }
    mouseLookCentre = MouseLookCentre();
    // Putting the cursor back after each step keeps it from reaching a screen edge, where further
    // movement would no longer show. The centre is worked out anew in case the window has moved.
    QCursor::setPos(mouseLookCentre);
    CameraModule::GetInstance()->MouseMove(delta.x(), delta.y());
}

// Call it only while mouseLook is set, as the callers check: without a matching StartMouseLook the
// saved position is not a real one and the cursor would jump.
void EmulatorWindowEvent::EndMouseLook()
{
    CameraModule::GetInstance()->DisableWASDInputHandler();
    QCursor::setPos(savedCursorPos);
    setMouseTracking(false);
    setCursor(savedCursor);
    mouseLook = false;
}

// --- painting -------------------------------------------------------------------

void EmulatorWindowEvent::paintEvent(QPaintEvent*)
{
    // Nothing is drawn: the engine renders into the native window. Only the
    // shape follows the skin, remade when the size or the mask changed.
    if (size() == maskSize) {
        return;
    }
    // Noted before the mask is set, so that a repaint caused by the new mask returns at the test
    // above.
    maskSize = size();
    // With no skin mask the widget stays a full rectangle, and an empty size leaves nothing to
    // scale to.
    if (maskPixmap.isNull() || size().isEmpty()) {
        clearMask();
        return;
    }
    // The aspect ratio is ignored so that the shape covers the widget exactly. The bitmap is null
    // when the pixmap has no alpha channel, and the widget is then left unshaped.
    const QBitmap alpha =
        maskPixmap.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation).mask();
    if (alpha.isNull()) {
        clearMask();
    } else {
        setMask(alpha);
    }
}

// --- drag and drop --------------------------------------------------------------

void EmulatorWindowEvent::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt sends the later moves and the drop only if the enter was accepted, so this test also
    // guards dropEvent, which reads the URLs without checking.
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void EmulatorWindowEvent::dragMoveEvent(QDragMoveEvent* event)
{
    QToolTip::showText(mapToGlobal(event->pos()), tr(kDragMoveTip));
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void EmulatorWindowEvent::dragLeaveEvent(QDragLeaveEvent*)
{
    QToolTip::hideText();
}

void EmulatorWindowEvent::dropEvent(QDropEvent* event)
{
    // A drop brings no leave event, so the tip has to be hidden here as well.
    QToolTip::hideText();
    KupClient::GetInstance()->AppFileProcess(event->mimeData()->urls());
    event->acceptProposedAction();
}

void EmulatorWindowEvent::OnOpenProcessDlg(QString title)
{
    // The dialog exists only after Setup, and this public slot can be called before that.
    if (!processDialog) {
        return;
    }
    processDialog->SetProcessType(title);
    processDialog->open();
}

void EmulatorWindowEvent::OnDragProcessDlgClose()
{
    if (processDialog) {
        processDialog->close();
    }
}

// --- zoom -----------------------------------------------------------------------

void EmulatorWindowEvent::CreateZoomWindow()
{
    // Zoom mode repeats its signal on every key release.
    if (zoomWindow) {
        return;
    }
    // In the device window this is the skinned window, and the parent the skin view.
    zoomWindow = new SubWindowForZoom(QSize(displayWidth, displayHeight), window(), parentWidget());
    zoomWindow->show();
    // Global coordinates, because the zoom window is placed on the screen: a widget at (300, 200)
    // puts it at (290, 190).
    zoomWindow->move(mapToGlobal(QPoint(0, 0)) - QPoint(kZoomWindowOffset, kZoomWindowOffset));
}

SubWindowForZoom* EmulatorWindowEvent::ZoomWindow() const
{
    return zoomWindow.data();
}

void EmulatorWindowEvent::DeleteZoomWindow()
{
    // Deleted at once and not later, so a CreateZoomWindow that follows finds no window and opens
    // a new one. With none open the delete does nothing, and the widget is still shown.
    delete zoomWindow.data();
    zoomWindow = nullptr;
    show();
}
