// The skin view: the resize corner's triangle per device type, the hit test
// (corner armed only after the guest has started and tested before the guest
// screen, the tv's 48-pixel shift, frame, screen, outside), a picture without
// width, the screen widget placed and published after a work-area change, the
// wearable backdrop's dark test and the screenshot flashes.
#include <QPainter>
#include <QDialog>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTest>
#include <QThreadPool>

#include "app/SignalStation.h"
#include "engine/EmulatorClient.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/Host.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/SkinnedWindowParts.h"
#include "tests/support/WindowRecord.h"

using TestSupport::Parts;
using TestSupport::ReadRecord;

class TestSkinView : public QObject {
    Q_OBJECT

private:
    // A view of the type at half the picture's size; its screen widget sits
    // in the middle, well clear of the corner.
    struct HalfView {
        HalfView(const QString& type, EmulatorClient* client)
        {
            Skin::GetInstance()->Load(type, 1080, 2340, 0);
            screen = new EmulatorWindowEvent(client);
            view = std::make_unique<SkinView>(screen);
            view->SetDeviceInfo(1080, 2340, 0, 6.5);
            view->Init();
            view->resize(view->GetSkinRect().size() / 2);
            screen->setGeometry(view->width() / 4, view->height() / 4, view->width() / 2,
                                view->height() / 2);
        }
        EmulatorWindowEvent* screen = nullptr;  // child of view
        std::unique_ptr<SkinView> view;
    };

private slots:
    void initTestCase()
    {
        QVERIFY(device_.IsValid());
        // As start-up does before the window is built.
        QVERIFY(TestSupport::UseProgramLook());
        SubWindMemory::GetInstance()->SetKey(device_.Key());
    }
    // The screens ask the engine on the pool, with a client of the test's:
    // done before the next test, and before the client goes.
    void cleanup()
    {
        QVERIFY(QThreadPool::globalInstance()->waitForDone(TestSupport::kComesWithinMs));
    }

    void resizeTriangle()
    {
        // A horizontal leg of L and a vertical one proportional to the picture.
        QCOMPARE(SkinView::ResizeTriangle(1000, 2000, 240),
                 QPolygon({QPoint(1000, 2000), QPoint(1000, 1520), QPoint(760, 2000)}));
        // Integer arithmetic: 2327 * 480 / 3874 = 288.3.
        QCOMPARE(SkinView::ResizeTriangle(3874, 2327, 480),
                 QPolygon({QPoint(3874, 2327), QPoint(3874, 2039), QPoint(3394, 2327)}));
    }

    void resizeLegByType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("leg");
        QTest::newRow("phone") << "phone" << 240;
        QTest::newRow("tv") << "tv" << 480;
        QTest::newRow("wearable") << "wearable" << 220;
        QTest::newRow("car") << "car" << 240;
    }
    void resizeLegByType()
    {
        QFETCH(QString, type);
        QFETCH(int, leg);
        HalfView half(type, &noEngine_);
        const QRect rect = half.view->GetSkinRect();
        QVERIFY(!rect.isEmpty());
        QCOMPARE(half.view->GetResizeArea(),
                 SkinView::ResizeTriangle(rect.width(), rect.height(), leg));
    }

    void pictureWithoutWidth()
    {
        TestSupport::LogCapture log;
        Skin::GetInstance()->Load(QStringLiteral("robot"), 1080, 2340, 0);
        auto* screen = new EmulatorWindowEvent(&noEngine_);
        SkinView view(screen);
        view.SetDeviceInfo(1080, 2340, 0, 6.5);
        view.Init();
        QCOMPARE(log.Count("resize area is zero."), 1);
        QVERIFY(view.GetResizeArea().isEmpty());
        view.resize(200, 400);
        screen->setGeometry(10, 10, 50, 50);
        emit SignalStation::GetInstance()->OsStartIsOk();
        QCOMPARE(view.ContainsPoint(QPoint(199, 399)), SkinView::kHitFrame);
        // A work-area change has nothing to scale by and leaves the screen alone.
        view.ScreenWorkAreaChange(0);
        QCOMPARE(screen->geometry(), QRect(10, 10, 50, 50));
    }

    // Runs first among the hit tests: the guest has not started yet.
    void hitTest_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("phone") << "phone";
        QTest::newRow("tv") << "tv";
    }
    void hitTest()
    {
        QFETCH(QString, type);
        HalfView half(type, &noEngine_);
        SkinView& view = *half.view;
        const double scale = static_cast<double>(view.width()) / view.GetSkinRect().width();
        const QPolygon corner = QTransform::fromScale(scale, scale).map(view.GetResizeArea());
        const bool tv = type == QLatin1String("tv");
        // Just inside the right angle, and just inside the top of the vertical leg.
        const QPoint rightAngle = corner.point(0) - QPoint(3, 3);
        const QPoint nearTop = corner.point(1) + QPoint(-2, 14);
        const QPoint shift(0, SkinView::kTvResizeShift);

        QVERIFY(!view.IsOsStarted());
        QCOMPARE(view.ContainsPoint(rightAngle), SkinView::kHitFrame);
        QCOMPARE(view.ContainsPoint(half.screen->geometry().center()), SkinView::kHitNone);
        QCOMPARE(view.ContainsPoint(QPoint(2, 2)), SkinView::kHitFrame);
        QCOMPARE(view.ContainsPoint(QPoint(view.width() + 5, 2)), SkinView::kHitNone);

        emit SignalStation::GetInstance()->OsStartIsOk();
        QVERIFY(view.IsOsStarted());
        QCOMPARE(view.ContainsPoint(rightAngle), SkinView::kHitResize);
        // The tv's triangle is tested with the point moved 48 pixels up: below
        // the picture counts, the top of the leg does not.
        QCOMPARE(view.ContainsPoint(rightAngle + shift),
                 tv ? SkinView::kHitResize : SkinView::kHitNone);
        QCOMPARE(view.ContainsPoint(nearTop), tv ? SkinView::kHitFrame : SkinView::kHitResize);
        QCOMPARE(view.ContainsPoint(nearTop + shift), SkinView::kHitResize);
        // The corner wins over the guest screen lying on it.
        half.screen->setGeometry(view.rect());
        QCOMPARE(view.ContainsPoint(rightAngle), SkinView::kHitResize);
        QCOMPARE(view.ContainsPoint(QPoint(2, 2)), SkinView::kHitNone);
    }

    void screenSizes()
    {
        QCOMPARE(SkinView::PhoneScreenSize(QSize(300, 600), 0), QSize(283, 586));
        QCOMPARE(SkinView::PhoneScreenSize(QSize(300, 600), 2), QSize(283, 586));
        QCOMPARE(SkinView::PhoneScreenSize(QSize(600, 300), 1), QSize(586, 283));
        QCOMPARE(SkinView::PhoneScreenSize(QSize(600, 300), 3), QSize(586, 283));
        // 1920 / 3840 = 0.5; 1000 x 0.5 x 0.5625 = 281.25.
        QCOMPARE(SkinView::ScaledScreenSize(1000, 1920, 3840, 1080.0 / 1920), QSize(500, 281));
        QVERIFY(SkinView::ScaledScreenSize(1000, 1920, 0, 0.5625).isEmpty());
    }

    void workAreaChange_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("display");
        QTest::newRow("phone portrait") << "phone" << 0 << QSize(1080, 2340);
        QTest::newRow("phone landscape") << "phone" << 3 << QSize(1080, 2340);
        QTest::newRow("tv") << "tv" << 0 << QSize(1920, 1080);
        QTest::newRow("wearable") << "wearable" << 0 << QSize(466, 466);
    }
    void workAreaChange()
    {
        QFETCH(QString, type);
        QFETCH(int, orientation);
        QFETCH(QSize, display);
        Parts parts(&noEngine_, type, orientation, display);
        QVERIFY(parts.Show());
        // Room enough that no size falls below the screen widget's minimum.
        parts.window->resize(1200 + TestSupport::kToolBarWidth, 900);
        QTRY_COMPARE(parts.view->width(), 1200);
        SkinView& view = *parts.view;
        const Skin* skin = Skin::GetInstance();
        const QPoint before = parts.screen->pos();
        device_.Ui()->SetWindowId(4321);

        view.ScreenWorkAreaChange(0);

        QSize expected;
        QPoint at = before;
        if (type == QLatin1String("phone")) {
            expected = SkinView::PhoneScreenSize(view.size(), orientation);
        } else {
            expected = SkinView::ScaledScreenSize(view.width(), skin->GetDisplayWidth(),
                                                  skin->GetImageWidth(), skin->GetDisplayRatio());
            at = QPoint((view.width() - expected.width()) / 2,
                        (view.height() - expected.height()) / 2);
        }
        QCOMPARE(parts.screen->size(), expected);
        QCOMPARE(parts.screen->pos(), at);
        const SubWindInfo record = ReadRecord(device_.Key());
        QCOMPARE(record.windowId, 4321);
        QCOMPARE(record.x, 0);
        QCOMPARE(record.y, 0);
        QCOMPARE(QSize(record.width, record.height), expected);
        QCOMPARE(QSize(record.width2, record.height2), expected);
        QCOMPARE(QSize(device_.Ui()->GetScreenWidth(), device_.Ui()->GetScreenHeight()), expected);
    }

    void darkBackdrop_data()
    {
        QTest::addColumn<QImage>("backdrop");
        QTest::addColumn<bool>("dark");
        QImage black(544, 646, QImage::Format_RGB32);
        black.fill(Qt::black);
        QImage white(544, 646, QImage::Format_RGB32);
        white.fill(Qt::white);
        // Dark only below the corners' rows: the sampled pixels are white.
        QImage middle = white;
        QPainter(&middle).fillRect(0, 260, 544, 120, Qt::black);
        // Just dark enough: grey 127 against the threshold 128.
        QImage grey(544, 646, QImage::Format_RGB32);
        grey.fill(QColor(127, 127, 128));
        QTest::newRow("black desktop") << black << true;
        QTest::newRow("white desktop") << white << false;
        QTest::newRow("dark only between the corners") << middle << false;
        QTest::newRow("grey 127") << grey << true;
        QTest::newRow("nothing grabbed") << QImage() << false;
    }
    void darkBackdrop()
    {
        QFETCH(QImage, backdrop);
        QFETCH(bool, dark);
        QCOMPARE(SkinView::IsDarkBackdrop(backdrop, QSize(544, 646), QSize(544, 646)), dark);
    }

    void screenshotFlashes()
    {
        QWidget window;
        window.resize(500, 900);
        auto* view = new SkinView(nullptr, &window);
        view->setGeometry(0, 0, 300, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        view->ShowScreenshotFlash();
        QTest::qWait(SkinView::kFlashMs / 2);  // the second flash comes half way through the first
        view->ShowScreenshotFlash();
        const auto flashes =
            view->findChildren<QDialog*>(QLatin1String(SkinView::kFlashObjectName));
        QCOMPARE(flashes.size(), 2);
        QPointer<QDialog> first = flashes.at(0);
        QPointer<QDialog> second = flashes.at(1);
        for (QDialog* flash : flashes) {
            QVERIFY(flash->isVisible());
            QVERIFY(flash->windowFlags() & Qt::FramelessWindowHint);
            QVERIFY(flash->testAttribute(Qt::WA_TranslucentBackground));
            QCOMPARE(flash->geometry(), QRect(view->mapToGlobal(QPoint(0, 0)), view->size()));
            auto* frame = flash->findChild<QFrame*>();
            QVERIFY(frame);
            QCOMPARE(frame->styleSheet(), QString::fromLatin1(SkinView::kFlashStyle));
            QVERIFY(qobject_cast<QGraphicsOpacityEffect*>(frame->graphicsEffect()));
        }
        // Each goes after its own 200 ms: the first while the second still shows.
        QVERIFY(QTest::qWaitFor([&] { return first.isNull(); }, 3000));
        QVERIFY(QTest::qWaitFor([&] { return second.isNull(); }, 3000));
    }

private:
    TestSupport::DeviceFolder device_;
    // No engine answers it: the screens' refreshes go nowhere.
    EmulatorClient noEngine_;
};

QTEST_MAIN(TestSkinView)
#include "tst_skinview.moc"
