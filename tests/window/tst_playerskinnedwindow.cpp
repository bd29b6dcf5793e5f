// The skinned window: the first frame per device type and screen, widened by
// the toolbar, quarter turns, moving by the frame (not in zoom status), the
// corner resize with the record it publishes and what it asks of the engine
// (and the drags that change nothing), the cursor feedback, the DPI-factor
// change, the saving overlay, maximise and restore, closing with the engine
// stopped, and an event filter that consumes nothing.
#include <QScreen>
#include <QMouseEvent>
#include <QTest>
#include <QThreadPool>

#include "app/SignalStation.h"
#include "engine/EmulatorClient.h"
#include "engine/SnapshotTimer.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/InProcessEngine.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/SkinnedWindowParts.h"
#include "tests/support/WindowRecord.h"
#include "uikit/LoadingWidget.h"
#include "uikit/WidgetUtils.h"

using Geometry = PlayerSkinnedWindow::InitialGeometry;
using Margins = PlayerSkinnedWindow::Margins;
using TestSupport::kToolBarWidth;
using TestSupport::Parts;
using TestSupport::ReadRecord;

Q_DECLARE_METATYPE(Margins)

namespace {
// A mouse event as the platform delivers it: through the application, so
// its event filters see it first.
void Send(QWidget* target, QEvent::Type type, const QPoint& global,
          Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, target->mapFromGlobal(global), global,
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Counts the mouse moves it receives and accepts them.
class MoveCounter : public QWidget {
public:
    int moves = 0;

protected:
    void mouseMoveEvent(QMouseEvent* event) override
    {
        ++moves;
        event->accept();
    }
};
}  // namespace

class TestPlayerSkinnedWindow : public QObject {
    Q_OBJECT

private:
    // A point of the window on the skin frame: left of the guest screen.
    static QPoint OnFrame(const Parts& parts)
    {
        return parts.window->mapToGlobal(QPoint(2, parts.screen->geometry().center().y()));
    }
    // Inside the resize corner, just below the top of its vertical leg: the
    // triangle is scaled by the width alone and may reach below the view.
    static QPoint InCorner(const Parts& parts)
    {
        const SkinView& view = *parts.view;
        const double scale = static_cast<double>(view.width()) / view.GetSkinRect().width();
        const QPoint top = QTransform::fromScale(scale, scale).map(view.GetResizeArea()).point(1);
        return view.mapToGlobal(top + QPoint(-2, 14));
    }

    // The engine that the windows' calls reach, recorded.
    EmulatorClient* Client() { return &engine_.Client(); }
    QStringList EngineCalls()
    {
        QStringList calls;
        for (const QJsonObject& call : engine_.Record().Events("call")) {
            calls << call.value("method").toString();
        }
        return calls;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(device_.IsValid());
        QVERIFY(engine_.IsStarted());
        QVERIFY(TestSupport::WaitAnswered(engine_.Client()));
        // As start-up does before the window is built.
        QVERIFY(TestSupport::UseProgramLook());
        SubWindMemory::GetInstance()->SetKey(device_.Key());
    }
    // A resize asks the engine on the pool: done before the next test
    // reads the engine's calls.
    void cleanup()
    {
        QVERIFY(QThreadPool::globalInstance()->waitForDone(TestSupport::kComesWithinMs));
    }

    void initialGeometry_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<double>("divisor");
        QTest::addColumn<double>("diagonal");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("display");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("guest");
        QTest::addColumn<Margins>("margins");
        QTest::addColumn<int>("toolBar");

        const QSize tall(1000, 2000);
        const QSize wide(2000, 1000);
        const QSize display(1080, 2340);
        const Margins phone{7, 10, 8, 6};
        // Fits at the divisor: the plain quotient, no diagonal and no margins.
        QTest::newRow("phone fits")
            << "phone" << tall << 2.8 << 7.0 << 0 << QSize(1920, 2080) << display << QSize(357, 714)
            << QRect(7, 8, 340, 700) << phone << 0;
        // Two passes: the first at the divisor itself, the second at 3.08.
        QTest::newRow("phone 6.5 fitted")
            << "phone" << tall << 2.8 << 6.5 << 0 << QSize(1920, 800) << display << QSize(341, 663)
            << QRect(7, 8, 324, 649) << phone << 0;
        QTest::newRow("phone 6.0 fitted")
            << "phone" << tall << 2.8 << 6.0 << 0 << QSize(1920, 800) << display << QSize(346, 673)
            << QRect(7, 8, 329, 659) << phone << 0;
        QTest::newRow("phone 7.0 fitted")
            << "phone" << tall << 2.8 << 7.0 << 0 << QSize(1920, 800) << display << QSize(334, 649)
            << QRect(7, 8, 317, 635) << phone << 0;
        QTest::newRow("phone landscape fitted")
            << "phone" << wide << 2.8 << 6.5 << 3 << QSize(800, 1920) << display.transposed()
            << QSize(663, 341) << QRect(8, 7, 649, 324) << phone << 0;
        // One pass: trunc(trunc(3000 / 1.5) / 1.65); the margins shrink by 1.1.
        QTest::newRow("tv fitted") << "tv" << QSize(3000, 1800) << 1.5 << 6.5 << 0
                                   << QSize(1920, 1080) << QSize(1920, 1080) << QSize(1212, 727)
                                   << QRect(9, 49, 1194, 656) << Margins{9, 9, 49, 22} << 0;
        // The frame alone fits 1600 wide (1564), not with the toolbar beside
        // it: one pass more, compounding.
        QTest::newRow("tv fitted beside the toolbar")
            << "tv" << QSize(3874, 2327) << 1.5 << 6.5 << 0 << QSize(1600, 1200)
            << QSize(1920, 1080) << QSize(861, 517) << QRect(8, 44, 845, 453)
            << Margins{8, 8, 44, 20} << kToolBarWidth;
        QTest::newRow("car fits") << "car" << QSize(937, 562) << 1.0 << 6.5 << 0
                                  << QSize(1920, 1080) << QSize(1920, 1080) << QSize(937, 562)
                                  << QRect(10, 20, 917, 522) << Margins{10, 10, 20, 20} << 0;
        // The display centred on the frame.
        QTest::newRow("wearable") << "wearable" << QSize(544, 646) << 1.0 << 1.4 << 0
                                  << QSize(1920, 1080) << QSize(466, 466) << QSize(544, 646)
                                  << QRect(39, 90, 466, 466) << Margins{} << 0;
        // Too tall: the picture and the display shrink by 1.1 together.
        QTest::newRow("wearable fitted")
            << "wearable" << QSize(544, 646) << 1.0 << 1.4 << 0 << QSize(600, 600)
            << QSize(466, 466) << QSize(494, 587) << QRect(35, 81, 423, 423) << Margins{} << 0;
    }
    void initialGeometry()
    {
        QFETCH(QString, type);
        QFETCH(QSize, image);
        QFETCH(double, divisor);
        QFETCH(double, diagonal);
        QFETCH(int, orientation);
        QFETCH(QSize, screen);
        QFETCH(QSize, display);
        QFETCH(QSize, window);
        QFETCH(QRect, guest);
        QFETCH(Margins, margins);
        QFETCH(int, toolBar);
        const Geometry g = PlayerSkinnedWindow::ComputeInitialGeometry(
            type, image, divisor, diagonal, orientation, QRect(QPoint(0, 0), screen), display,
            toolBar);
        QVERIFY(g.known);
        QCOMPARE(g.window, window);
        QCOMPARE(g.screen, guest);
        QVERIFY(g.margins == margins);
    }

    void initialGeometryEdges()
    {
        // A type without a skin changes nothing.
        QVERIFY(!PlayerSkinnedWindow::ComputeInitialGeometry("robot", QSize(1000, 2000), 2.8, 6.5,
                                                             0, QRect(0, 0, 1920, 1080),
                                                             QSize(1080, 2340))
                     .known);
        // No screen a frame could fit: the fitting gives up instead of spinning.
        const Geometry g = PlayerSkinnedWindow::ComputeInitialGeometry(
            "phone", QSize(1000, 2000), 2.8, 6.5, 0, QRect(), QSize(1080, 2340));
        QVERIFY(g.known);
        QCOMPARE(g.window, QSize(17, 14));
    }

    // The device's own skins with the toolbar beside them, on common screens
    // and on the offscreen one (the whole window built and centred there).
    void windowAndToolBarInsideTheScreen_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("display");
        struct Case {
            const char* type;
            int orientation;
            QSize display;
        };
        for (const Case& d :
             {Case{"phone", 0, QSize(1080, 2340)}, Case{"phone", 3, QSize(1080, 2340)},
              Case{"tv", 0, QSize(1920, 1080)}, Case{"car", 0, QSize(1920, 1080)},
              Case{"wearable", 0, QSize(466, 466)}}) {
            QTest::addRow("%s %d", d.type, d.orientation) << d.type << d.orientation << d.display;
        }
    }
    void windowAndToolBarInsideTheScreen()
    {
        QFETCH(QString, type);
        QFETCH(int, orientation);
        QFETCH(QSize, display);
        {
            Skin* skin = Skin::GetInstance();
            skin->Load(type, display.width(), display.height(), orientation);
            const QSize image(skin->GetImageWidth(), skin->GetImageHeight());
            for (const QSize& screen : {QSize(1600, 1200), QSize(1366, 768)}) {
                const QRect free(QPoint(0, 27), screen - QSize(0, 27));
                const Geometry g = PlayerSkinnedWindow::ComputeInitialGeometry(
                    type, image, skin->GetFrameDivisor(), 6.5, orientation, free, display,
                    kToolBarWidth);
                const QSize whole = g.window + QSize(kToolBarWidth, 0);
                QVERIFY2(whole.width() <= free.width() && whole.height() <= free.height(),
                         qPrintable(QString("%1 x %2 on %3 x %4")
                                        .arg(whole.width())
                                        .arg(whole.height())
                                        .arg(free.width())
                                        .arg(free.height())));
                QVERIFY(QRect(QPoint(0, 0), g.window).contains(g.screen));
            }
        }
        Parts parts(Client(), type, orientation, display);
        parts.window->CenterOnScreen();
        QVERIFY(parts.Show());
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(free.contains(parts.window->frameGeometry()),
                 qPrintable(QString("%1 x %2 at %3, %4")
                                .arg(parts.window->width())
                                .arg(parts.window->height())
                                .arg(parts.window->x())
                                .arg(parts.window->y())));
        QVERIFY(free.contains(parts.toolBar->geometry().translated(parts.window->pos())));
    }

    void widerByTheToolBar()
    {
        Parts parts(Client(), "phone");
        QCOMPARE(parts.window->size(), parts.frameSize + QSize(kToolBarWidth, 0));
        QCOMPARE(parts.window->GetBaseWindowSize(), parts.window->size());
        QVERIFY(parts.window->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(parts.Show());
        QCOMPARE(parts.view->width(), parts.frameSize.width());
        QCOMPARE(parts.toolBar->geometry().left(), parts.frameSize.width());
        // Cut to what the children draw: the skin's transparent corner is out.
        parts.window->UpdateMask();
        QVERIFY(parts.window->mask().contains(parts.screen->geometry().center()));
        QVERIFY(!parts.window->mask().contains(QPoint(0, 0)));
    }

    void rotate()
    {
        Parts parts(Client(), "phone");
        const QSize window = parts.window->size();
        const QSize screen = parts.screen->size();
        const int imageWidth = parts.window->GetImageWidth();
        const int imageHeight = parts.window->GetImageHeight();

        parts.window->Rotate(1, 90.0);
        QCOMPARE(parts.window->GetOrientation(), 1);
        QCOMPARE(parts.window->size(),
                 QSize(window.height() + kToolBarWidth, window.width() - kToolBarWidth));
        QCOMPARE(parts.window->GetBaseWindowSize(), parts.window->size());
        QCOMPARE(parts.window->GetImageWidth(), imageHeight);
        QCOMPARE(parts.window->GetImageHeight(), imageWidth);
        // Margins bottom 6, left 7 in the new orientation.
        QCOMPARE(parts.screen->geometry(), QRect(QPoint(6, 7), screen.transposed()));
        QCOMPARE(parts.screen->Orientation(), 1);
        QCOMPARE(parts.screen->minimumSize(), QSize(2340 / 6, 1080 / 6));
        QCOMPARE(parts.view->GetSkinRect().size(), QSize(imageHeight, imageWidth));

        parts.window->Rotate(2, 90.0);
        QCOMPARE(parts.window->size(), window);
        QCOMPARE(parts.screen->geometry(), QRect(QPoint(10, 6), screen));

        // Not an orientation: the picture turns, nothing else.
        const QSize picture = parts.view->GetSkinPixmap().size();
        parts.window->Rotate(4, 90.0);
        QCOMPARE(parts.view->GetSkinPixmap().size(), picture.transposed());
        QCOMPARE(parts.window->GetOrientation(), 2);
        QCOMPARE(parts.window->size(), window);
        QCOMPARE(parts.view->GetSkinRect().size(), picture);
    }

    void moveByTheFrame_data()
    {
        QTest::addColumn<bool>("zoom");
        QTest::newRow("moves") << false;
        QTest::newRow("zoom status") << true;
    }
    void moveByTheFrame()
    {
        QFETCH(bool, zoom);
        Parts parts(Client(), "phone");
        QVERIFY(parts.Show());
        parts.window->move(50, 40);
        QTRY_COMPARE(parts.window->pos(), QPoint(50, 40));
        if (zoom) {
            parts.window->EnterZoomStatus();
        }
        const QPoint press = OnFrame(parts);
        Send(parts.window.get(), QEvent::MouseButtonPress, press);
        QCOMPARE(parts.window->GetHitState(), SkinView::kHitFrame);
        Send(parts.window.get(), QEvent::MouseMove, press + QPoint(30, 20));
        Send(parts.window.get(), QEvent::MouseButtonRelease, press + QPoint(30, 20));
        if (zoom) {
            QTest::qWait(50);  // room for a move, which must not come
            QCOMPARE(parts.window->pos(), QPoint(50, 40));
        } else {
            QTRY_COMPARE(parts.window->pos(), QPoint(80, 60));
            QCOMPARE(parts.view->GetWindowPos(), QPoint(50, 40));
        }
        // Released: a further move no longer drags.
        Send(parts.window.get(), QEvent::MouseMove, press + QPoint(90, 90));
        QTest::qWait(50);  // room for a drag, which must not come
        QCOMPARE(parts.window->pos(), zoom ? QPoint(50, 40) : QPoint(80, 60));
    }

    void cursorFeedback()
    {
        Parts parts(Client(), "phone");
        QVERIFY(parts.Show());
        QWidget* window = parts.window.get();
        Send(window, QEvent::MouseMove, OnFrame(parts));
        QCOMPARE(window->cursor().shape(), Qt::OpenHandCursor);
        // Before the guest has started the corner is frame.
        Send(window, QEvent::MouseMove, InCorner(parts));
        QCOMPARE(window->cursor().shape(), Qt::OpenHandCursor);
        emit SignalStation::GetInstance()->OsStartIsOk();
        Send(window, QEvent::MouseMove, InCorner(parts));
        QCOMPARE(window->cursor().shape(), Qt::SizeFDiagCursor);
        Send(window, QEvent::MouseMove, parts.screen->mapToGlobal(QPoint(20, 20)));
        QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
        Send(window, QEvent::MouseMove, OnFrame(parts));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(parts.toolBar, &leave);
        QCOMPARE(window->cursor().shape(), Qt::ArrowCursor);
    }

    void cornerBeforeStartMoves()
    {
        Parts parts(Client(), "phone");
        QVERIFY(parts.Show());
        const QSize size = parts.window->size();
        const QPoint start = parts.window->pos();
        const QPoint press = InCorner(parts);
        Send(parts.window.get(), QEvent::MouseButtonPress, press);
        QCOMPARE(parts.window->GetHitState(), SkinView::kHitFrame);
        Send(parts.window.get(), QEvent::MouseMove, press + QPoint(40, 40));
        Send(parts.window.get(), QEvent::MouseButtonRelease, press + QPoint(40, 40));
        QTRY_COMPARE(parts.window->pos(), start + QPoint(40, 40));
        QCOMPARE(parts.window->size(), size);
    }

    void cornerResize_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QSize>("display");
        QTest::newRow("phone") << "phone" << QSize(1080, 2340);
        QTest::newRow("wearable") << "wearable" << QSize(466, 466);
    }
    void cornerResize()
    {
        QFETCH(QString, type);
        QFETCH(QSize, display);
        Parts parts(Client(), type, 0, display);
        QVERIFY(parts.Show());
        emit SignalStation::GetInstance()->OsStartIsOk();
        device_.Ui()->SetWindowId(2468);
        const QSize before = parts.screen->size();
        const QSize window = parts.window->size();
        const QPoint press = InCorner(parts);
        engine_.Record().Clear();
        Send(parts.window.get(), QEvent::MouseButtonPress, press);
        QCOMPARE(parts.window->GetHitState(), SkinView::kHitResize);
        Send(parts.window.get(), QEvent::MouseMove, press + QPoint(20, 5));
        Send(parts.window.get(), QEvent::MouseMove, press + QPoint(40, 5));
        Send(parts.window.get(), QEvent::MouseButtonRelease, press + QPoint(40, 5));

        // The width follows the cursor, the height the picture's aspect ratio.
        const double ratio =
            static_cast<double>(parts.window->GetImageWidth()) / parts.window->GetImageHeight();
        const Margins m = parts.window->GetMargins();
        QSize frame;
        QSize screen;
        if (type == QLatin1String("wearable")) {
            // The frame grows; the screen keeps its share of the picture.
            const Skin* skin = Skin::GetInstance();
            const int width = window.width() - kToolBarWidth + 40;
            frame = QSize(width, static_cast<int>(width / ratio));
            screen = QSize(static_cast<int>(frame.width() * 466.0 / skin->GetImageWidth()),
                           static_cast<int>(frame.height() * 466.0 / skin->GetImageHeight()));
        } else {
            screen = QSize(before.width() + 40, static_cast<int>((before.width() + 40) / ratio));
            frame = screen + QSize(m.left + m.right, m.top + m.bottom);
        }
        QCOMPARE(parts.screen->size(), screen);
        QCOMPARE(parts.window->size(), frame + QSize(kToolBarWidth, 0));
        QCOMPARE(parts.window->GetBaseWindowSize(), parts.window->size());
        QCOMPARE(parts.screen->pos(), QPoint((frame.width() - screen.width()) / 2,
                                             (frame.height() - screen.height()) / 2));
        const SubWindInfo record = ReadRecord(device_.Key());
        QCOMPARE(record.windowId, 2468);
        QCOMPARE(QPoint(record.x, record.y), QPoint(0, 0));
        QCOMPARE(QSize(record.width, record.height), screen);
        QCOMPARE(QSize(record.width2, record.height2), screen);
        QCOMPARE(record.scale, 1.0f);
        QVERIFY(record.flag);
        QCOMPARE(QSize(device_.Ui()->GetScreenWidth(), device_.Ui()->GetScreenHeight()), screen);
        // The engine reads the record again and repaints, both asked off the
        // GUI thread in either order.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QStringList calls = EngineCalls();
                return calls.contains("EmulatorRefreshSubWind") && calls.contains("repaint");
            },
            TestSupport::kComesWithinMs));
        QStringList calls = EngineCalls();
        calls.sort();
        QCOMPARE(calls, (QStringList{"EmulatorRefreshSubWind", "repaint"}));
    }

    void cornerDragsThatChangeNothing_data()
    {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<bool>("zoom");
        QTest::newRow("release where pressed") << QPoint(0, 0) << false;
        QTest::newRow("below the minimum width") << QPoint(-400, 0) << false;
        QTest::newRow("zoom status") << QPoint(40, 0) << true;
    }
    void cornerDragsThatChangeNothing()
    {
        QFETCH(QPoint, release);
        QFETCH(bool, zoom);
        Parts parts(Client(), "phone");
        QVERIFY(parts.Show());
        emit SignalStation::GetInstance()->OsStartIsOk();
        // A marker the record's filler would overwrite.
        device_.Ui()->SetScreenWidth(1);
        const QSize window = parts.window->size();
        const QSize screen = parts.screen->size();
        const QPoint press = InCorner(parts);
        Send(parts.window.get(), QEvent::MouseButtonPress, press);
        QCOMPARE(parts.window->GetHitState(), SkinView::kHitResize);
        if (zoom) {
            parts.window->EnterZoomStatus();
        }
        Send(parts.window.get(), QEvent::MouseMove, press + release);
        Send(parts.window.get(), QEvent::MouseButtonRelease, press + release);
        QCOMPARE(parts.window->size(), window);
        QCOMPARE(parts.screen->size(), screen);
        QCOMPARE(device_.Ui()->GetScreenWidth(), 1);
    }

    void dpiFactorChange()
    {
        Parts parts(Client(), "phone");
        const int base = PlayerSkinnedWindow::DpiFactor(QGuiApplication::primaryScreen());
        QVERIFY(parts.Show());
        const QSize window = parts.window->size();
        device_.Ui()->SetScreenWidth(1);
        engine_.Record().Clear();
        // Another monitor of the same factor: nothing.
        parts.window->dpiFactor = base;
        parts.window->UpdateMask();
        QCOMPARE(device_.Ui()->GetScreenWidth(), 1);
        QCOMPARE(parts.window->size(), window);
        QCOMPARE(EngineCalls(), QStringList());

        // Half as dense again: the window grows, the toolbar keeps its width.
        parts.window->dpiFactor = base * 3 / 2;
        parts.window->UpdateMask();
        const QSize grown = window * (3 / 2.0);
        const Margins m = parts.window->GetMargins();
        QCOMPARE(parts.window->width(),
                 kToolBarWidth + (window.width() - kToolBarWidth) * (base * 3 / 2) / base);
        QCOMPARE(parts.window->height(), grown.height());
        const QSize screen(parts.window->width() - m.left - m.right - kToolBarWidth,
                           parts.window->height() - m.top - m.bottom);
        QCOMPARE(parts.screen->size(), screen);
        QCOMPARE(QSize(ReadRecord(device_.Key()).width, ReadRecord(device_.Key()).height), screen);
        QCOMPARE(device_.Ui()->GetScreenWidth(), screen.width());
        // The engine has read the new record before the window shows at it.
        QCOMPARE(EngineCalls(), QStringList{"EmulatorRefreshSubWind"});
        // Published once: the factor is now the current one.
        device_.Ui()->SetScreenWidth(1);
        parts.window->UpdateMask();
        QCOMPARE(device_.Ui()->GetScreenWidth(), 1);
    }

    // A wearable on a monitor of another factor is sized for it once; a
    // corner resize there then sticks, with no record published behind it.
    void wearableDpiFactorAppliedOnce()
    {
        Parts parts(Client(), "wearable", 0, QSize(466, 466));
        const int base = PlayerSkinnedWindow::DpiFactor(QGuiApplication::primaryScreen());
        QVERIFY(parts.Show());
        emit SignalStation::GetInstance()->OsStartIsOk();
        const QSize frame = parts.window->size() - QSize(kToolBarWidth, 0);
        const QSize screen = parts.screen->size();

        parts.window->dpiFactor = base * 3 / 2;
        parts.window->UpdateMask();
        const QSize grown(qRound(screen.width() * 1.5), qRound(screen.height() * 1.5));
        QCOMPARE(parts.screen->size(), grown);
        QCOMPARE(parts.window->size(),
                 QSize(qRound(frame.width() * 1.5), qRound(frame.height() * 1.5)) +
                     QSize(kToolBarWidth, 0));
        QCOMPARE(QSize(ReadRecord(device_.Key()).width, ReadRecord(device_.Key()).height), grown);

        const QPoint press = InCorner(parts);
        Send(parts.window.get(), QEvent::MouseButtonPress, press);
        QCOMPARE(parts.window->GetHitState(), SkinView::kHitResize);
        Send(parts.window.get(), QEvent::MouseMove, press + QPoint(40, 5));
        Send(parts.window.get(), QEvent::MouseButtonRelease, press + QPoint(40, 5));
        const QSize resized = parts.window->size();
        const QSize resizedScreen = parts.screen->size();
        QVERIFY(resizedScreen.width() > grown.width());

        // Later resizes and shows on the same monitor leave it as it is.
        device_.Ui()->SetScreenWidth(1);
        parts.window->UpdateMask();
        QCOMPARE(parts.window->size(), resized);
        QCOMPARE(parts.screen->size(), resizedScreen);
        QCOMPARE(device_.Ui()->GetScreenWidth(), 1);
    }

    void savingOverlay()
    {
        Parts parts(Client(), "phone");
        QVERIFY(parts.Show());
        LoadingWidget* loading = parts.window->GetLoadingWidget();
        QVERIFY(!loading->isVisible());
        emit SnapshotTimer::GetInstance()->StartLoading();
        QVERIFY(loading->isVisible());
        QCOMPARE(loading->windowModality(), Qt::WindowModal);
        const QPoint origin = parts.window->mapToGlobal(QPoint(0, 0));
        QTRY_COMPARE(loading->pos(), origin + QPoint(parts.view->width() / 2 - 100,
                                                     parts.view->height() / 2 - 100));
        // A further stop closes the boxes that are open, and a user may press
        // Escape: the save goes on, and so does its box, as the log says.
        TestSupport::LogCapture log;
        CloseModalBoxes();
        QTest::keyClick(loading, Qt::Key_Escape);
        QVERIFY(loading->isVisible());
        QCOMPARE(log.Count(QtInfoMsg, "the open box LoadingWidget stays open"), 1);
        QVERIFY2(log.Count("closed the open box") == 0 && log.Count("closing") == 0,
                 qPrintable(log.Dump()));
    }

    void maximiseAndRestore()
    {
        Parts parts(Client(), "phone");
        QVERIFY(parts.Show());
        const QSize normal = parts.window->size();
        parts.window->move(30, 20);
        QTRY_COMPARE(parts.window->pos(), QPoint(30, 20));
        parts.window->ShowMaximized();
        QCOMPARE(parts.window->size(), QSize(569, 1080));
        const QRect screen = parts.window->screen()->geometry();
        QTRY_COMPARE(parts.window->pos(),
                     QPoint(screen.center().x() - 569 / 2, screen.center().y() - 1080 / 2));
        parts.window->ShowNormal();
        QCOMPARE(parts.window->size(), normal);
        QTRY_COMPARE(parts.window->pos(), QPoint(30, 20));
    }

    void closesWhileTheEngineIsStopped()
    {
        Parts parts(Client(), "phone");
        QVERIFY(parts.Show());
        QVERIFY(parts.window->close());
        QVERIFY(!parts.window->isVisible());
    }

    void filterConsumesNothing()
    {
        Parts parts(Client(), "phone");
        QVERIFY(parts.Show());
        MoveCounter other;
        other.resize(50, 50);
        other.show();
        Send(&other, QEvent::MouseMove, other.mapToGlobal(QPoint(5, 5)));
        QCOMPARE(other.moves, 1);
    }

private:
    TestSupport::DeviceFolder device_;
    TestSupport::InProcessEngine engine_;
};

QTEST_MAIN(TestPlayerSkinnedWindow)
#include "tst_playerskinnedwindow.moc"
