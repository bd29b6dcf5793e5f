// The guest-screen widget against the stand-in engine and connector: its
// window record (handle withheld during a quick boot, the wearable's full
// size, the turn after a rotation), mouse positions mapped to device pixels
// for every orientation, keys, the virtual-scene mouse-look, drops with their
// progress dialog, the zoom window on the input module's signals and what the
// connection sends; and the skin view's start flag and screenshot flash.
#include <QDialog>
#include <QMimeData>
#include <QSignalSpy>
#include <QToolTip>
#include <QTest>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "app/SignalStation.h"
#include "app/UiConfig.h"
#include "engine/BootSnapshotFlag.h"
#include "engine/CameraModule.h"
#include "engine/EmulatorClient.h"
#include "engine/InputModule.h"
#include "engine/KupClient.h"
#include "engine/SubWindMemory.h"
#include "tests/support/FeatureDevice.h"
#include "tests/support/Host.h"
#include "tests/support/ModalBoxCloser.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/WindowRecord.h"
#include "uikit/DragProcessDlg.h"
#include "uikit/ErrorCode.h"
#include "uikit/Skin.h"
#include "window/EmulatorWindowEvent.h"
#include "window/SkinView.h"
#include "window/ZoomWindow.h"

using TestSupport::Decode;
using Device = TestSupport::FeatureDevice;
using TestSupport::ReadSegment;

namespace {
// SetUp hands this to each screen along with the display size. No expected value in the tests is
// worked out from it.
constexpr double kDiagonal = 6.5;
}

// Closes every application-modal box as it shows, but leaves the progress
// dialog (modal to its window) to the widget.
class ErrorBoxCloser {
public:
    // Polls from a timer because a modal box usually runs its own event loop and blocks the code
    // that opened it. The timer still fires inside that loop, so the box can be closed and the
    // test goes on. The lambda needs no context object: the timer is a member and goes with this
    // object.
    ErrorBoxCloser()
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // A box may still be the active modal widget at the next tick, after it was told to
            // close. The look-up in closing_ keeps it from being closed and counted twice: a box
            // that lingers for three ticks still counts as one.
            if (!modal || qobject_cast<DragProcessDlg*>(modal) || closing_.contains(modal)) {
                return;
            }
            // Noted before close(), while the pointer is sure to be alive, since closing may lead
            // to the box being deleted.
            closing_ << modal;
            modal->close();
        });
        timer_.start();
    }
    // The number of different boxes met so far. Entries are not removed, so a box that has since
    // been destroyed still counts.
    int Count() const { return closing_.size(); }

private:
    QTimer timer_;
    // QPointer rather than a bare pointer: an entry turns null when its box is destroyed, so a
    // later box that happens to get the same address is not taken for one already closed.
    QList<QPointer<QWidget>> closing_;
};

class TestEmulatorWindowEvent : public QObject {
    Q_OBJECT

private:
    // A screen as the composition root sets it up: display size as seen in
    // the orientation.
    static void SetUp(EmulatorWindowEvent& screen, int orientation, const QSize& size)
    {
        // Orientations 1 and 3 lie on their side, so the display is given as 2340 x 1080 there and
        // as 1080 x 2340 for 0 and 2.
        const bool sideways = orientation % 2 == 1;
        screen.SetDeviceInfo(sideways ? 2340 : 1080, sideways ? 1080 : 2340, orientation,
                             kDiagonal);
        screen.Setup();
        // Resized last, so that the size the test asked for is the one in force. The mouse scales
        // and the published area follow from it.
        screen.resize(size);
    }

    // False when the window is not exposed in time, so callers wrap it in QVERIFY.
    static bool Show(QWidget& widget)
    {
        widget.show();
        return QTest::qWaitForWindowExposed(&widget);
    }

    // Sends the enter and then the drop, as Qt does for a real drag, and both are handled before
    // this returns. The mime data lives on the stack, which is enough because sendEvent is
    // synchronous. A failed QVERIFY in here leaves only this helper; the calling test runs on.
    static void Drop(EmulatorWindowEvent& target, const QList<QUrl>& urls)
    {
        target.show();
        QMimeData data;
        data.setUrls(urls);
        // Drops land on the viewport, which covers the widget.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target.viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target.viewport(), &drop);
    }

    // Builds the event by hand so that a move can carry held buttons without the real cursor being
    // moved. For a move, button is NoButton and the pressed ones go in held.
    static void Mouse(EmulatorWindowEvent& screen, QEvent::Type type, const QPoint& at,
                      Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, screen.viewport()->mapToGlobal(at), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(screen.viewport(), &event);
    }

    // Goes straight to the target, so the widget needs neither focus nor to be shown. The
    // modifiers are the state before the event: for a modifier key, QKeyEvent::modifiers() flips
    // that key's own bit.
    static void Key(QWidget& target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                    const QString& text = QString())
    {
        QKeyEvent event(type, key, modifiers, text);
        QApplication::sendEvent(&target, &event);
    }

    // (x, y, buttons) of every sendMouse the engine got.
    QList<QVector<int>> MouseCalls() const
    {
        // toInt() gives 0 for a field a request lacks, so a missing "buttons" reads the same as a
        // release.
        QList<QVector<int>> calls;
        for (const QJsonObject& request : device_.Requests("sendMouse")) {
            calls << QVector<int>{request.value("x").toInt(), request.value("y").toInt(),
                                  request.value("buttons").toInt()};
        }
        return calls;
    }

    // The key names of the evdev keypress requests. Any other request becomes an "unexpected"
    // entry with its JSON, so a stray key-up makes the comparison fail and shows in the message
    // instead of being dropped.
    QStringList KeysSent() const
    {
        QStringList keys;
        for (const QJsonObject& request : device_.Requests("sendKey")) {
            if (request.value("codeType").toInt() == InputModule::kEvdev &&
                request.value("eventType").toInt() == InputModule::kKeyPress) {
                keys << request.value("key").toString();
            } else {
                keys << QStringLiteral("unexpected %1").arg(QString(Compact(request)));
            }
        }
        return keys;
    }

    // Waits for at least count requests since the record was last cleared. More also pass, so a
    // test that needs an exact number compares the size afterwards.
    bool WaitForCalls(const QString& method, int count) const
    {
        return QTest::qWaitFor([&] { return device_.Requests(method).size() >= count; },
                               TestSupport::kComesWithinMs);
    }

    // JSON on a single line, to fit in a failure message.
    static QByteArray Compact(const QJsonObject& object)
    {
        return QJsonDocument(object).toJson(QJsonDocument::Compact);
    }

    // Scripts one camera event and opens the stream again until the module reports the wanted
    // state, giving each attempt 200 ms. When the state already matches, the first attempt
    // succeeds at once. The module is process-wide, so the state stays for later tests until it is
    // set again.
    void SetCameraActive(bool active)
    {
        device_.Service().SetCameraEvents({active});
        CameraModule* camera = CameraModule::GetInstance();
        // The scripted stream ends after its event; the next one opens anew.
        QVERIFY(QTest::qWaitFor(
            [&] {
                camera->StreamCameraActiveEvent();
                return QTest::qWaitFor([&] { return camera->IsActive() == active; }, 200);
            },
            TestSupport::kComesWithinMs));
    }

private slots:
    // Brings the device up in steps: started, booted, process-wide client served, connector
    // connected. A failed check here makes Qt Test skip the test functions, so they may rely on a
    // connected device.
    void initTestCase()
    {
        QVERIFY(device_.IsStarted());
        QVERIFY(device_.WaitBooted());
        // The common starting state, a phone skin and no quick boot. Both objects are
        // process-wide, and windowRecord returns to these values after its rows.
        Skin::GetInstance()->Load(Skin::kPhone, 1080, 2340, 0);
        BootSnapshotFlag::GetInstance()->Set(false);
        // The screens get the device's own client; the process-wide input
        // and camera modules, which take their keys, reach the engine
        // through the process-wide one.
        QVERIFY(device_.ServeProcessWideClient());
        // The connector client finds the device, as on the engine connection.
        QVERIFY(device_.Connect());
        QVERIFY(TestSupport::UseProgramLook());
    }

    // Qt Test runs this before each test function and each data row, so requests from an earlier
    // test are not counted. Tests that show a window first clear the record again.
    void init() { device_.Record().Clear(); }

    void windowRecord_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<bool>("quickBoot");
        QTest::addColumn<int>("orientation");
        // The widget is 400 x 800 in all rows. With the phone skin the area starts at (2, 3) and
        // is 5 smaller each way, 400 - 5 = 395 and 800 - 5 = 795. The wearable gets the full 400 x
        // 800 from (0, 0).
        QTest::addColumn<QRect>("area");  // x, y, width, height published
        QTest::newRow("phone") << QString(Skin::kPhone) << false << 0 << QRect(2, 3, 395, 795);
        // Only the handle is withheld in a quick boot; area and rotation are published as usual.
        // The area follows the widget's own size, so it is not swapped for landscape.
        QTest::newRow("phone, quick boot, landscape")
            << QString(Skin::kPhone) << true << 3 << QRect(2, 3, 395, 795);
        QTest::newRow("wearable") << QString(Skin::kWearable) << false << 1
                                  << QRect(0, 0, 400, 800);
    }
    void windowRecord()
    {
        QFETCH(QString, skin);
        QFETCH(bool, quickBoot);
        QFETCH(int, orientation);
        QFETCH(QRect, area);
        // Skin and boot flag are set before the screen exists, and by each row for itself, so the
        // rows do not depend on each other.
        Skin::GetInstance()->Load(skin, 1080, 2340, 0);
        BootSnapshotFlag::GetInstance()->Set(quickBoot);
        EmulatorWindowEvent screen(device_.Client());
        SetUp(screen, orientation, QSize(400, 800));
        screen.PublishWindow();
        // Narrowed to 32 bits to compare with the record's field. It must not be 0, or a published
        // handle could not be told from the 0 that stands for a withheld one.
        const auto handle = static_cast<qint32>(static_cast<quint32>(screen.winId()));
        QVERIFY(handle > 0);

        // Read back without a wait: PublishWindow has written the segment by the time it returns.
        const SubWindInfo record = Decode(ReadSegment(device_.Key()));
        QCOMPARE(record.windowId, quickBoot ? 0 : handle);
        QCOMPARE(QRect(record.x, record.y, record.width, record.height), area);
        QCOMPARE(record.width2, area.width());
        QCOMPARE(record.height2, area.height());
        QCOMPARE(record.scale, 1.0f);
        // Degrees in quarter turns: orientation 1 gives 90 and 3 gives 270.
        QCOMPARE(record.rotation, float(orientation * 90));
        QVERIFY(record.flag);
        // The real handle is stored for the watcher, whatever was published.
        UiConfig* ui = device_.Ui();
        QCOMPARE(ui->GetWindowId(), handle);
        QCOMPARE(ui->GetScreenWidth(), area.width());
        QCOMPARE(ui->GetScreenHeight(), area.height());
        // Put back for the tests that follow. recordAfterARotation, for one, expects the phone's
        // inset of 5, which the wearable skin does not have.
        Skin::GetInstance()->Load(Skin::kPhone, 1080, 2340, 0);
        BootSnapshotFlag::GetInstance()->Set(false);
    }

    // After a turn the display size swaps, the minimum follows it and a
    // later record (a desktop resolution change) carries the turned window's
    // rotation with its turned size.
    void recordAfterARotation()
    {
        EmulatorWindowEvent screen(device_.Client());
        SetUp(screen, 0, QSize(400, 800));
        // One sixth of the display: 1080 / 6 = 180 and 2340 / 6 = 390. After the turn the same
        // sixth gives 390 x 180.
        QCOMPARE(screen.minimumSize(), QSize(180, 390));
        // A turn from 0 to 3 is a quarter turn back. The record below still says 270, which is 3 x
        // 90, so the rotation comes from the orientation and not from the angle passed here.
        screen.SetOrientation(3, -90.0);
        screen.ResetMinimumSize();
        QCOMPARE(screen.Orientation(), 3);
        QCOMPARE(screen.DisplaySize(), QSize(2340, 1080));
        QCOMPARE(screen.minimumSize(), QSize(390, 180));
        // The inset applies to the turned size too: 800 - 5 = 795 and 400 - 5 = 395.
        screen.resize(800, 400);
        screen.WriteWindowInfo();
        const SubWindInfo record = Decode(ReadSegment(device_.Key()));
        QCOMPARE(QSize(record.width, record.height), QSize(795, 395));
        QCOMPARE(record.rotation, 270.0f);
    }

    // Scales differ per axis so that an axis mix-up shows.
    void mouseMapping_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("device");
        // Upright, each axis is scaled by itself: 1080 / 540 = 2 and 2340 / 585 = 4, so (100, 50)
        // becomes (200, 200).
        QTest::newRow("portrait, scales 2 and 4")
            << 0 << QSize(540, 585) << QPoint(100, 50) << QPoint(200, 200);
        // The scales are 2.7 and 2.925: 3 x 2.7 = 8.1 gives 8, and 7 x 2.925 = 20.475 gives 20.
        QTest::newRow("portrait, fractions cut")
            << 0 << QSize(400, 800) << QPoint(3, 7) << QPoint(8, 20);
        // On its side the axes swap and one is mirrored. With a scale of 6, device x is 50 x 6 =
        // 300 and device y is 2340 - 100 x 6 = 1740.
        QTest::newRow("reverse landscape, uniform")
            << 1 << QSize(390, 180) << QPoint(100, 50) << QPoint(300, 1740);
        // The widget's width belongs to the display's long side: 2340 / 468 = 5 and 1080 / 180 =
        // 6. So x is 50 x 6 = 300 and y is 2340 - 100 x 5 = 1840.
        QTest::newRow("reverse landscape, scales 5 and 6")
            << 1 << QSize(468, 180) << QPoint(100, 50) << QPoint(300, 1840);
        // Both axes are mirrored: 1080 - 100 x 2 = 880 and 2340 - 50 x 4 = 2140.
        QTest::newRow("reverse portrait")
            << 2 << QSize(540, 585) << QPoint(100, 50) << QPoint(880, 2140);
        // The other mirror of the sideways case: x is 1080 - 50 x 6 = 780 and y is 100 x 5 = 500.
        QTest::newRow("landscape, scales 5 and 6")
            << 3 << QSize(468, 180) << QPoint(100, 50) << QPoint(780, 500);
    }
    void mouseMapping()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, widget);
        QFETCH(QPoint, press);
        QFETCH(QPoint, device);
        EmulatorWindowEvent screen(device_.Client());
        SetUp(screen, orientation, widget);
        QVERIFY(Show(screen));
        // The expected points take the viewport to fill the widget. A frame, or a size changed by
        // the window system, would shift them, so this is checked first.
        QCOMPARE(screen.viewport()->geometry(), QRect(QPoint(0, 0), widget));
        device_.Record().Clear();
        QTest::mousePress(screen.viewport(), Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseRelease(screen.viewport(), Qt::LeftButton, Qt::NoModifier, press);
        // Sent at once, on this thread: already recorded.
        QCOMPARE(MouseCalls(),
                 (QList<QVector<int>>{{device.x(), device.y(), 1}, {device.x(), device.y(), 0}}));
    }

    // The mouse goes through the client the screen was given, also when the
    // process-wide one would reach the engine.
    void mouseGoesThroughTheScreensClient()
    {
        // This client has no connection, while the process-wide one has been served since
        // initTestCase. If the screen fell back on the latter, the press and the release would
        // show up in the record.
        EmulatorClient unconnected;
        EmulatorWindowEvent screen(&unconnected);
        SetUp(screen, 0, QSize(400, 800));
        QVERIFY(Show(screen));
        device_.Record().Clear();
        QTest::mousePress(screen.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseRelease(screen.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(MouseCalls(), QList<QVector<int>>());
    }

    // A drag with the button held: the press, each move held, then the release.
    void dragSendsHeldMovesThenTheRelease()
    {
        EmulatorWindowEvent screen(device_.Client());
        SetUp(screen, 0, QSize(540, 585));  // scales 2 and 4
        QVERIFY(Show(screen));
        device_.Record().Clear();
        // The right button, yet the requests carry 1 just as for the left one: the engine is told
        // only whether a button is held.
        QTest::mousePress(screen.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
        Mouse(screen, QEvent::MouseMove, QPoint(20, 15), Qt::NoButton, Qt::RightButton);
        Mouse(screen, QEvent::MouseMove, QPoint(30, 20), Qt::NoButton, Qt::RightButton);
        QTest::mouseRelease(screen.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(30, 20));
        QCOMPARE(MouseCalls(),
                 (QList<QVector<int>>{{20, 40, 1}, {40, 60, 1}, {60, 80, 1}, {60, 80, 0}}));
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("sent");
        // Return, keypad Enter and Backspace come with control characters as text, but the guest
        // gets a key name. Keys without such a name send their text, so "a" and "A" differ
        // although both are Qt::Key_A.
        QTest::newRow("return") << int(Qt::Key_Return) << 0 << "\r" << QStringList{"Enter"};
        QTest::newRow("keypad enter")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << QStringList{"Enter"};
        QTest::newRow("backspace")
            << int(Qt::Key_Backspace) << 0 << "\b" << QStringList{"Backspace"};
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << "" << QStringList{"ArrowLeft"};
        QTest::newRow("up") << int(Qt::Key_Up) << 0 << "" << QStringList{"ArrowUp"};
        QTest::newRow("right") << int(Qt::Key_Right) << 0 << "" << QStringList{"ArrowRight"};
        QTest::newRow("down") << int(Qt::Key_Down) << 0 << "" << QStringList{"ArrowDown"};
        QTest::newRow("letter") << int(Qt::Key_A) << 0 << "a" << QStringList{"a"};
        QTest::newRow("shifted letter")
            << int(Qt::Key_A) << int(Qt::ShiftModifier) << "A" << QStringList{"A"};
        QTest::newRow("accented") << int(Qt::Key_Eacute) << 0 << QString::fromUtf8("é")
                                  << QStringList{QString::fromUtf8("é")};
        QTest::newRow("shift alone")
            << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "" << QStringList{};
        // Without an active camera Alt is a key with no text.
        QTest::newRow("alt alone") << int(Qt::Key_Alt) << 0 << "" << QStringList{};
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(QStringList, sent);
        // With an active camera the Alt row would start mouse-look. Qt Test runs the functions in
        // the order they are declared, and those that turn the camera on come later.
        QVERIFY(!CameraModule::GetInstance()->IsActive());
        EmulatorWindowEvent screen(device_.Client());
        SetUp(screen, 0, QSize(400, 800));
        device_.Record().Clear();
        const auto mods = Qt::KeyboardModifiers(modifiers);
        Key(screen, QEvent::KeyPress, key, mods, text);
        Key(screen, QEvent::KeyRelease, key, mods, text);
        QCOMPARE(KeysSent(), sent);  // one keypress each; releases are dropped
        QVERIFY(!screen.IsMouseLook());
    }

    // With the virtual-scene camera active, Alt alone holds the cursor in the
    // window and turns its moves into scene moves; scene keys go to the scene
    // (and, as text, to the guest); Alt's release gives the cursor back.
    void mouseLook()
    {
        SetCameraActive(true);
        EmulatorWindowEvent screen(device_.Client());
        SetUp(screen, 0, QSize(400, 800));
        screen.move(100, 50);
        QVERIFY(Show(screen));
        // Away from the window's centre, so that both the jump there and the return can be seen.
        const QPoint start(30, 30);
        QCursor::setPos(start);
        QTRY_COMPARE(QCursor::pos(), start);
        device_.Record().Clear();

        // The press carries the state before it; the event adds Alt itself.
        Key(screen, QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
        QVERIFY(screen.IsMouseLook());
        QCOMPARE(screen.cursor().shape(), Qt::BlankCursor);
        QVERIFY(screen.hasMouseTracking());
        // Half of the 400 x 800 window. The screen has no parent, so window() is the screen
        // itself.
        const QPoint centre = screen.window()->pos() + QPoint(200, 400);
        QCOMPARE(QCursor::pos(), centre);
        // Scene calls go out through the camera's queue, not on this thread, so they are waited
        // for.
        QVERIFY(WaitForCalls("enableWASDInputHandler", 1));

        // The cursor really moves, and the event tells the same place in widget coordinates: (200
        // + 7, 400 - 4). The scene gets the distance from the centre, and the cursor is set back
        // there so that the next move is measured from the same point.
        QCursor::setPos(centre + QPoint(7, -4));
        Mouse(screen, QEvent::MouseMove, QPoint(207, 396), Qt::NoButton, Qt::NoButton);
        QTRY_COMPARE(QCursor::pos(), centre);
        QVERIFY(WaitForCalls("mouseMove", 1));
        QCOMPARE(device_.Requests("mouseMove").first(), (QJsonObject{{"x", 7}, {"y", -4}}));

        Key(screen, QEvent::KeyPress, Qt::Key_W, Qt::AltModifier, "w");
        Key(screen, QEvent::KeyRelease, Qt::Key_W, Qt::AltModifier, "w");
        // The key-up is sent after the key-down, so once it has arrived both can be compared.
        QVERIFY(WaitForCalls("keyUp", 1));
        QCOMPARE(device_.Requests("keyDown"), (QList<QJsonObject>{QJsonObject{{"key", 0}}}));
        QCOMPARE(device_.Requests("keyUp"), (QList<QJsonObject>{QJsonObject{{"key", 0}}}));
        QCOMPARE(KeysSent(), QStringList{"w"});

        // Alt counts as held before its release, so it is passed here, and QKeyEvent then reports
        // no modifier.
        Key(screen, QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
        QVERIFY(!screen.IsMouseLook());
        QVERIFY(!screen.hasMouseTracking());
        QCOMPARE(screen.cursor().shape(), Qt::ArrowCursor);
        QTRY_COMPARE(QCursor::pos(), start);
        QVERIFY(WaitForCalls("disableWASDInputHandler", 1));
        // Only the one real move reached the scene.
        QCOMPARE(device_.Requests("mouseMove").size(), 1);
    }

    void altWithOtherModifiersIsNoMouseLook()
    {
        SetCameraActive(true);
        EmulatorWindowEvent screen(device_.Client());
        SetUp(screen, 0, QSize(400, 800));
        QVERIFY(Show(screen));
        const QPoint start(30, 30);
        QCursor::setPos(start);
        QTRY_COMPARE(QCursor::pos(), start);
        device_.Record().Clear();
        // Control is already down, so the event reports Control and Alt together, which must not
        // start mouse-look. The release below is sent with both as well, to show that it does not
        // move the cursor either.
        Key(screen, QEvent::KeyPress, Qt::Key_Alt, Qt::ControlModifier);
        QVERIFY(!screen.IsMouseLook());
        Key(screen, QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier | Qt::ControlModifier);
        QCOMPARE(QCursor::pos(), start);
        QTest::qWait(100);  // the camera's queue would have sent by now
        QCOMPARE(device_.Requests("enableWASDInputHandler").size(), 0);
        QCOMPARE(device_.Requests("disableWASDInputHandler").size(), 0);
    }

    // Mouse-look never outlives Alt: not when the camera went inactive
    // before the release, nor when the window lost the keyboard.
    void mouseLookEnds_data()
    {
        QTest::addColumn<bool>("byFocus");
        QTest::newRow("alt released after the camera closed") << false;
        QTest::newRow("focus lost") << true;
    }
    void mouseLookEnds()
    {
        QFETCH(bool, byFocus);
        SetCameraActive(true);
        QWidget other;
        EmulatorWindowEvent screen(device_.Client());
        SetUp(screen, 0, QSize(400, 800));
        QVERIFY(Show(screen));
        // Only a window that has the keyboard can lose it, so the screen is made active and
        // focused before Alt is pressed.
        screen.activateWindow();
        screen.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        const QPoint start(30, 30);
        QCursor::setPos(start);
        QTRY_COMPARE(QCursor::pos(), start);
        Key(screen, QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
        QVERIFY(screen.IsMouseLook());
        if (byFocus) {
            QVERIFY(Show(other));
            other.activateWindow();
            QTRY_VERIFY(!screen.hasFocus());
        } else {
            // The camera goes first and the release follows, so the release has to end mouse-look
            // although the camera is no longer active.
            SetCameraActive(false);
            Key(screen, QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
        }
        QVERIFY(!screen.IsMouseLook());
        QCOMPARE(screen.cursor().shape(), Qt::ArrowCursor);
        QTRY_COMPARE(QCursor::pos(), start);
        // Needed after the focus row, where the camera is still on; the other row has turned it
        // off already.
        SetCameraActive(false);
    }

    void dragEnter_data()
    {
        QTest::addColumn<bool>("urls");
        QTest::newRow("files") << true;
        QTest::newRow("text only") << false;
    }
    void dragEnter()
    {
        QFETCH(bool, urls);
        EmulatorWindowEvent screen(device_.Client());
        SetUp(screen, 0, QSize(400, 800));
        QVERIFY(Show(screen));
        QMimeData data;
        if (urls) {
            data.setUrls({QUrl::fromLocalFile(host().Root() + "/notes.txt")});
        } else {
            data.setText("notes");
        }
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(screen.viewport(), &enter);
        QCOMPARE(enter.isAccepted(), urls);
        // A refused drag gets no move or leave events from Qt, so the text row ends here.
        if (!urls) {
            return;
        }
        QDragMoveEvent move(QPoint(40, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(screen.viewport(), &move);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString(EmulatorWindowEvent::kDragMoveTip));
        QDragLeaveEvent leave;
        QApplication::sendEvent(screen.viewport(), &leave);
        // A tool tip goes a moment after it is told to hide, hence the retry.
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    // A dropped file travels to the connector client, whose signals open the
    // progress dialog and close it once the push has ended; a failed push is
    // reported.
    void dropOpensAndClosesTheProgressDialog_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("pushed") << false;
        QTest::newRow("push fails") << true;
    }
    void dropOpensAndClosesTheProgressDialog()
    {
        QFETCH(bool, fails);
        QJsonArray rules;
        if (fails) {
            rules << QJsonObject{{"command", "send"}, {"action", "fail"}};
        }
        QVERIFY(device_.SetRules(rules));
        ErrorBoxCloser boxes;
        EmulatorWindowEvent screen(device_.Client());
        SetUp(screen, 0, QSize(400, 800));
        QVERIFY(screen.ProcessDialog());
        QVERIFY(screen.acceptDrops());
        const QString file = host().Root() + "/notes.txt";
        QVERIFY(TestSupport::Host::Write(file, "text"));
        // The host keeps the calls of earlier tests and rows too. Only those after this point
        // belong to the drop.
        const int before = host().EndedCalls().size();
        Drop(screen, {QUrl::fromLocalFile(file)});
        DragProcessDlg* dialog = screen.ProcessDialog();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        // A second dialog set to the same type supplies the expected title, so the text is not
        // repeated here.
        DragProcessDlg files;
        files.SetProcessType("FILE");
        QCOMPARE(dialog->windowTitle(), files.windowTitle());
        QVERIFY(QTest::qWaitFor([&] { return !dialog->isVisible(); }, TestSupport::kComesWithinMs));
        // Closed once the push has ended, not before.
        QList<QStringList> pushes;
        // Other connector commands may end in the same time, so only "file" calls are kept.
        // value(2) gives an empty string for a shorter call instead of reading past its end.
        for (const QStringList& call : host().EndedCalls().mid(before)) {
            if (call.value(2) == QLatin1String("file")) {
                pushes << call;
            }
        }
        // Read as soon as the dialog has closed: had it closed before the push ended, the list
        // would still be empty.
        QCOMPARE(pushes, (QList<QStringList>{{"-t", TestSupport::FeatureDevice::kTarget, "file",
                                              "send", file, "/sdcard/Download/notes.txt"}}));
        if (fails) {
            // The error box may come after the dialog has closed, so it is waited for.
            QVERIFY(
                QTest::qWaitFor([&] { return boxes.Count() > 0; }, TestSupport::kComesWithinMs));
        } else {
            QTest::qWait(100);  // room for a box, which must not come
            QCOMPARE(boxes.Count(), 0);
        }
        // The rules belong to the shared device; left in place, the failing one would reach later
        // pushes.
        QVERIFY(device_.SetRules({}));
    }

    // A package and a text file dropped together are refused as a whole: one error and no dialog.
    // The error is counted without a wait, so it has to come during the drop itself.
    void dropIsCheckedByTheConnectorClient()
    {
        TestSupport::ModalBoxCloser boxes;
        EmulatorWindowEvent screen(device_.Client());
        SetUp(screen, 0, QSize(400, 800));
        QSignalSpy errors(KupClient::GetInstance(), &KupClient::KupProcessError);
        QVERIFY(TestSupport::Host::Write(host().Root() + "/a.apk", "apk"));
        QVERIFY(TestSupport::Host::Write(host().Root() + "/b.txt", "txt"));
        Drop(screen, {QUrl::fromLocalFile(host().Root() + "/a.apk"),
                      QUrl::fromLocalFile(host().Root() + "/b.txt")});
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().value(1).toString(), QString(SELECT_FILES_ERR));
        QVERIFY(!screen.ProcessDialog()->isVisible());
    }

    void progressDialogTexts()
    {
        EmulatorWindowEvent screen(device_.Client());
        screen.Setup();
        DragProcessDlg apps;
        apps.SetProcessType(DragProcessDlg::kAppType);
        // Sent by hand in place of a real push, to test the widget's reaction alone.
        emit KupClient::GetInstance()->OpenProcessDlg(DragProcessDlg::kAppType);
        QVERIFY(screen.ProcessDialog()->isVisible());
        QCOMPARE(screen.ProcessDialog()->windowTitle(), apps.windowTitle());
        // From a worker thread, as the client's closer sends it.
        QThread* closer =
            QThread::create([] { emit KupClient::GetInstance()->DragProcessDlgClose(); });
        closer->start();
        // QThread::wait runs no event loop, so a close queued to this thread can be delivered only
        // in the qWaitFor below. The thread object is deleted only once it has finished.
        QVERIFY(closer->wait(TestSupport::kComesWithinMs));
        delete closer;
        QVERIFY(QTest::qWaitFor([&] { return !screen.ProcessDialog()->isVisible(); },
                                TestSupport::kComesWithinMs));
    }

    // Zoom mode's signal repeats on every key release: one window all the
    // same, over the skinned window, up and left of the screen.
    void zoomWindowFollowsZoomMode()
    {
        QWidget skinned;
        skinned.resize(600, 1000);
        // The nesting of the real window: screen in skin view in skinned window. The parents own
        // the two objects made with new, so they go with skinned.
        auto* skinView = new QWidget(&skinned);
        skinView->setGeometry(0, 0, 450, 900);
        auto* screen = new EmulatorWindowEvent(device_.Client(), skinView);
        SetUp(*screen, 0, QSize(360, 780));
        screen->move(40, 60);
        QVERIFY(Show(skinned));
        InputModule* input = InputModule::GetInstance();
        input->EmitEnterZoom();
        input->EmitEnterZoom();
        QCOMPARE(skinned.findChildren<SubWindowForZoom*>().size(), 1);
        SubWindowForZoom* zoom = screen->ZoomWindow();
        QVERIFY(zoom);
        QCOMPARE(zoom->parentWidget(), &skinned);
        QVERIFY(zoom->isVisible());
        QCOMPARE(zoom->pos(), screen->mapToGlobal(QPoint(0, 0)) - QPoint(10, 10));
        // The size follows the skin view and not the screen: 450 + 25 = 475 and 900 + 25 = 925.
        QCOMPARE(zoom->size(), QSize(475, 925));
        QVERIFY(zoom->HasFrameBuffer());  // the display's 1080 x 2340 fit the block made

        input->EmitExitZoom();
        QVERIFY(!screen->ZoomWindow());
        QCOMPARE(skinned.findChildren<SubWindowForZoom*>().size(), 0);
        QVERIFY(screen->isVisible());
        // Leaving zoom mode again, with no window left, must do no harm.
        input->EmitExitZoom();
        // The frame buffer is shared by the class and not freed with the window, so it is released
        // by hand once the window is gone.
        SubWindowForZoom::ReleaseFrameBuffer();
    }

    // The connection hands the widget's own orientation to the physical model.
    void connectionSendsTheOrientation()
    {
        EmulatorWindowEvent screen(device_.Client());
        SetUp(screen, 3, QSize(780, 360));
        // Called by name through the meta-object, so the slot has to stay invokable with one bool.
        // A rename would show only at run time, as a false result.
        QVERIFY(QMetaObject::invokeMethod(&screen, "OnGrpcInit", Q_ARG(bool, true)));
        QVERIFY(WaitForCalls("setPhysicalModel", 1));
        QVERIFY(WaitForCalls("EmulatorRefreshSubWind", 1));
        // Orientation 3 is 270 degrees in the window record, but the physical model gets 90 as its
        // third value: the same turn counted the other way round.
        QCOMPARE(
            device_.Requests("setPhysicalModel").first().value("value").toObject().value("data"),
            QJsonValue(QJsonArray{0, 0, 90}));
        QVERIFY(screen.Watcher());
    }

    // A new view starts with the flag unset and takes it from the signal, directly during the
    // emit, so no wait is needed.
    void skinViewStartFlag()
    {
        EmulatorWindowEvent screen(device_.Client());
        SkinView view(&screen);
        QVERIFY(!view.IsOsStarted());
        emit SignalStation::GetInstance()->OsStartIsOk();
        QVERIFY(view.IsOsStarted());
    }

    void screenshotFlash()
    {
        EmulatorWindowEvent screen(device_.Client());
        QWidget window;
        window.resize(500, 900);
        auto* view = new SkinView(&screen, &window);
        view->setGeometry(40, 60, 300, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        view->ShowScreenshotFlash();
        const QList<QDialog*> flashes =
            view->findChildren<QDialog*>(QLatin1String(SkinView::kFlashObjectName));
        QCOMPARE(flashes.size(), 1);
        QDialog* flash = flashes.first();
        QVERIFY(flash->isVisible());
        QVERIFY(flash->windowFlags() & Qt::FramelessWindowHint);
        // The flash is a window of its own, so its geometry is in screen coordinates. The view's
        // corner has to be mapped before the two can be compared.
        QCOMPARE(flash->geometry(), QRect(view->mapToGlobal(QPoint(0, 0)), view->size()));
        QCOMPARE(flash->findChild<QFrame*>()->styleSheet(),
                 QString::fromLatin1(SkinView::kFlashStyle));
        // Turns null only when the dialog is destroyed, so this shows that the flash is deleted
        // and not merely hidden.
        QPointer<QDialog> gone = flash;
        QVERIFY(QTest::qWaitFor([&] { return gone.isNull(); }, 3000));
    }

private:
    TestSupport::Host& host() { return device_.Host(); }

    // One device for the whole run. It is made with the test object, before initTestCase, and its
    // record and rules carry over between tests unless they are reset.
    Device device_;
};

// Creates the application object before the test object, so device_ is built with an application
// in place.
QTEST_MAIN(TestEmulatorWindowEvent)
#include "tst_emulatorwindowevent.moc"
