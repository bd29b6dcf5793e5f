// The zoom window over a frame buffer that the test (or the stand-in engine)
// fills: the block made when absent, the frame shown and followed without any
// input, the wheel's factor steps with the centre kept, the left-button pan
// and its cursors, the small-cover case, and blocks it must not read.
#include <QFileInfo>
#include <QMouseEvent>
#include <QTest>

#include <cstring>
#include <memory>

#include "app/DevicePaths.h"
#include "platform/FrameMapping.h"
#include "tests/support/InProcessEngine.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModuleEngine.h"
#include "window/ZoomWindow.h"

using TestSupport::InProcessEngine;
using TestSupport::LogCapture;

namespace {
// The skin view's size: the window is 25 larger each way, 200 x 400.
const QSize kSkinView(175, 375);
const QSize kWindow(200, 400);
const QSize kDisplay(100, 200);
constexpr int kBlue = 77;

// The red channel rises from 0 at the left column to 255 at the right one, so
// a column of what is shown tells which part of the frame it is.
QByteArray Gradient(const QSize& size, int blue)
{
    QByteArray pixels(size.width() * size.height() * 4, '\0');
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            char* pixel = pixels.data() + (y * size.width() + x) * 4;
            pixel[0] = static_cast<char>(x * 255 / (size.width() - 1));
            pixel[1] = 0;
            pixel[2] = static_cast<char>(blue);
            pixel[3] = static_cast<char>(255);
        }
    }
    return pixels;
}

// The red a column of the scaled frame should show, for a frame pw wide.
int RedAt(double column, int pw)
{
    return qRound(column * kDisplay.width() / pw * 255.0 / (kDisplay.width() - 1));
}

bool IsFrame(const QColor& colour)
{
    return colour.green() == 0 && colour.blue() == kBlue && colour.alpha() == 255;
}
}  // namespace

class TestZoomWindow : public QObject {
    Q_OBJECT

private:
    // What the engine does: the block opened by name (made here with size
    // when absent) and the pixels copied from byte 0.
    static bool Fill(const QByteArray& pixels, qint64 size = 0)
    {
        FrameMapping mapping(SubWindowForZoom::MappingName());
        if (!mapping.Open(FrameMapping::Access::ReadWrite, size > 0 ? size : pixels.size()) ||
            mapping.Size() < pixels.size()) {
            return false;
        }
        std::memcpy(mapping.Data(), pixels.constData(), static_cast<size_t>(pixels.size()));
        return true;
    }

    std::unique_ptr<SubWindowForZoom> Open(const QSize& display = kDisplay)
    {
        auto zoom = std::make_unique<SubWindowForZoom>(display, &stage_, skinView_);
        return zoom;
    }

    static bool WaitPainted(SubWindowForZoom& zoom)
    {
        return QTest::qWaitFor([&] { return zoom.PendingMode() == SubWindowForZoom::Idle; },
                               TestSupport::kComesWithinMs);
    }

    static void Send(SubWindowForZoom& zoom, QEvent::Type type, const QPoint& at,
                     Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, button, held, Qt::NoModifier);
        QApplication::sendEvent(zoom.viewport(), &event);
    }

    static void Wheel(SubWindowForZoom& zoom, int steps)
    {
        const QPoint at(kWindow.width() / 2, kWindow.height() / 2);
        QWheelEvent event(at, zoom.viewport()->mapToGlobal(at), QPoint(), QPoint(0, steps * 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(zoom.viewport(), &event);
    }

private slots:
    void initTestCase()
    {
        stage_.resize(400, 600);
        skinView_ = new QWidget(&stage_);
        skinView_->resize(kSkinView);
        stage_.show();
    }

    void init()
    {
        static int serial = 0;
        // Shared-memory names are machine-wide: one of its own per case.
        g_ovmName =
            QStringLiteral("ZoomTest%1_%2").arg(QCoreApplication::applicationPid()).arg(serial++);
    }

    void cleanup()
    {
        SubWindowForZoom::ReleaseFrameBuffer();
        FrameMapping::Remove(SubWindowForZoom::MappingName());
    }

    void createsTheBlockWhenAbsent()
    {
        auto zoom = Open();
        QVERIFY(zoom->HasFrameBuffer());
        QCOMPARE(zoom->size(), kWindow);
        QCOMPARE(zoom->ViewRect(), QRect(QPoint(0, 0), kWindow));
        QVERIFY(zoom->isVisible());
        QVERIFY(zoom->windowFlags() & Qt::Tool);
        QVERIFY(zoom->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(zoom->parentWidget(), &stage_);

        // The engine finds it by the same name, with the size it is made with.
        FrameMapping engine(SubWindowForZoom::MappingName());
        QVERIFY2(engine.Open(FrameMapping::Access::ReadWrite), qPrintable(engine.ErrorString()));
        QCOMPARE(engine.Size(), SubWindowForZoom::kMappingBytes);
        QVERIFY(!engine.Created());
        const QFileInfo file(QStringLiteral("/dev/shm/") + SubWindowForZoom::MappingName());
        if (file.exists()) {
            const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup |
                                              QFile::ExeGroup | QFile::ReadOther |
                                              QFile::WriteOther | QFile::ExeOther;
            QCOMPARE(file.permissions() & others, QFile::Permissions());
        }

        // What the engine writes there is what the window shows.
        std::memcpy(engine.Data(), Gradient(kDisplay, kBlue).constData(),
                    static_cast<size_t>(kDisplay.width() * kDisplay.height() * 4));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !zoom->LastImage().isNull() && IsFrame(zoom->LastImage().pixelColor(0, 0));
            },
            TestSupport::kComesWithinMs));
    }

    // At factor 1 the whole frame fills the window; a new frame in the block
    // shows without any input, since the window repaints by itself.
    void showsAndFollowsTheFrame()
    {
        QVERIFY(Fill(Gradient(kDisplay, kBlue)));
        auto zoom = Open();
        QVERIFY(zoom->HasFrameBuffer());
        const QImage shown = zoom->viewport()->grab().toImage();
        QCOMPARE(shown.size(), kWindow);
        QCOMPARE(zoom->LastImage().size(), kWindow);
        for (const int x : {0, kWindow.width() / 2, kWindow.width() - 1}) {
            const QColor colour = shown.pixelColor(x, kWindow.height() / 2);
            QVERIFY2(IsFrame(colour), qPrintable(colour.name(QColor::HexArgb)));
            QVERIFY2(qAbs(colour.red() - RedAt(x + 0.5, kWindow.width())) <= 4,
                     qPrintable(QString("x %1: red %2").arg(x).arg(colour.red())));
        }

        QVERIFY(Fill(Gradient(kDisplay, 200)));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !zoom->LastImage().isNull() &&
                       zoom->LastImage().pixelColor(10, 10).blue() == 200;
            },
            TestSupport::kComesWithinMs));
    }

    void wheelSteps_data()
    {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<float>("factor");
        QTest::newRow("one up") << QList<int>{1} << 1.2f;
        QTest::newRow("three up") << QList<int>{1, 1, 1} << 1.728f;
        QTest::newRow("eleven up stop at 5") << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1} << 5.0f;
        QTest::newRow("up then down stops at 1") << QList<int>{1, -1} << 1.0f;
        QTest::newRow("down from the start") << QList<int>{-1, -1} << 1.0f;
        QTest::newRow("down from 5") << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, -1} << 4.0f;
    }
    void wheelSteps()
    {
        QFETCH(QList<int>, steps);
        QFETCH(float, factor);
        QVERIFY(Fill(Gradient(kDisplay, kBlue)));
        auto zoom = Open();
        for (const int step : steps) {
            Wheel(*zoom, step);
            QVERIFY(WaitPainted(*zoom));
        }
        QVERIFY2(qAbs(zoom->Factor() - factor) < 0.0001f,
                 qPrintable(QString::number(zoom->Factor())));
        QVERIFY(QTest::qWaitFor([&] { return !zoom->LastImage().isNull(); },
                                TestSupport::kComesWithinMs));
        QCOMPARE(zoom->LastImage().size(), QSize(int(kWindow.width() * zoom->Factor()),
                                                 int(kWindow.height() * zoom->Factor())));
    }

    // One step up shows the middle of a 1.2 times larger frame.
    void zoomKeepsTheCentre()
    {
        QVERIFY(Fill(Gradient(kDisplay, kBlue)));
        auto zoom = Open();
        Wheel(*zoom, 1);
        QVERIFY(WaitPainted(*zoom));
        const int pw = int(kWindow.width() * 1.2f);
        const int skipped = pw / 2 - kWindow.width() / 2;  // columns left of the window
        const QImage shown = zoom->viewport()->grab().toImage();
        for (const int x : {0, kWindow.width() - 1}) {
            const QColor colour = shown.pixelColor(x, kWindow.height() / 2);
            QVERIFY(IsFrame(colour));
            QVERIFY2(qAbs(colour.red() - RedAt(skipped + x + 0.5, pw)) <= 4,
                     qPrintable(QString("x %1: red %2").arg(x).arg(colour.red())));
        }
    }

    void leftDragPans_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("pan");
        QTest::newRow("inside the view") << QPoint(50, 50) << QPoint(30, 10);
        QTest::newRow("outside the view") << QPoint(kWindow.width() + 5, 50) << QPoint(0, 0);
    }
    void leftDragPans()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, pan);
        QVERIFY(Fill(Gradient(kDisplay, kBlue)));
        auto zoom = Open();
        QCOMPARE(zoom->cursor().shape(), Qt::BitmapCursor);  // the magnifier
        Send(*zoom, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        Send(*zoom, QEvent::MouseMove, press + QPoint(10, 4), Qt::NoButton, Qt::LeftButton);
        Send(*zoom, QEvent::MouseMove, press + QPoint(30, 10), Qt::NoButton, Qt::LeftButton);
        QVERIFY(WaitPainted(*zoom));
        QCOMPARE(zoom->cursor().shape(), pan.isNull() ? Qt::BitmapCursor : Qt::OpenHandCursor);
        Send(*zoom, QEvent::MouseButtonRelease, press + QPoint(30, 10), Qt::LeftButton,
             Qt::NoButton);
        QCOMPARE(zoom->cursor().shape(), Qt::BitmapCursor);
        // Moves after the release pan nothing.
        Send(*zoom, QEvent::MouseMove, press + QPoint(90, 90), Qt::NoButton, Qt::NoButton);
        QVERIFY(WaitPainted(*zoom));
        QCOMPARE(zoom->PanOffset(), pan);
    }

    void leavingRestoresTheMagnifier()
    {
        auto zoom = Open();
        Send(*zoom, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton);
        Send(*zoom, QEvent::MouseMove, QPoint(60, 50), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(zoom->cursor().shape(), Qt::OpenHandCursor);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(zoom->viewport(), &leave);
        QCOMPARE(zoom->cursor().shape(), Qt::BitmapCursor);
    }

    // A drag that leaves under half of the window covered still draws the
    // frame over half of it, from where the frame's own columns fall.
    void panLeavingLessThanHalfCovered()
    {
        QVERIFY(Fill(Gradient(kDisplay, kBlue)));
        auto zoom = Open();
        Send(*zoom, QEvent::MouseButtonPress, QPoint(20, 50), Qt::LeftButton, Qt::LeftButton);
        Send(*zoom, QEvent::MouseMove, QPoint(170, 50), Qt::NoButton, Qt::LeftButton);
        Send(*zoom, QEvent::MouseButtonRelease, QPoint(170, 50), Qt::LeftButton, Qt::NoButton);
        QVERIFY(WaitPainted(*zoom));
        QCOMPARE(zoom->PanOffset(), QPoint(150, 0));
        const QImage shown = zoom->viewport()->grab().toImage();
        QVERIFY(!IsFrame(shown.pixelColor(50, 200)));  // left of the drawn part
        const QColor colour = shown.pixelColor(175, 200);
        QVERIFY2(IsFrame(colour), qPrintable(colour.name(QColor::HexArgb)));
        QVERIFY2(qAbs(colour.red() - RedAt(175.5, kWindow.width())) <= 4,
                 qPrintable(QString::number(colour.red())));
    }

    // Nothing that cannot hold the display is read: the window shows nothing
    // and says why.
    void unusableBlockShowsNothing_data()
    {
        QTest::addColumn<QString>("name");  // empty: the case's own
        QTest::addColumn<qint64>("given");  // a block made beforehand with this size; 0: none
        QTest::addColumn<QSize>("display");
        QTest::addColumn<QString>("logged");
        QTest::newRow("smaller than the display")
            << QString() << qint64(1000) << kDisplay << QString("holds 1000 bytes");
        QTest::newRow("display larger than the block made here")
            << QString() << qint64(0) << QSize(3000, 3000) << QString("holds 26995200 bytes");
        QTest::newRow("name that cannot be opened") << QString("bad/name") << qint64(0) << kDisplay
                                                    << QString("can not map the frame buffer");
    }
    void unusableBlockShowsNothing()
    {
        QFETCH(QString, name);
        QFETCH(qint64, given);
        QFETCH(QSize, display);
        QFETCH(QString, logged);
        if (!name.isEmpty()) {
            g_ovmName = name;
        }
        if (given > 0) {
            QVERIFY(Fill(QByteArray(int(given), '\x7f')));
        }
        LogCapture log;
        auto zoom = Open(display);
        QVERIFY(!zoom->HasFrameBuffer());
        bool said = false;
        for (const auto& line : log.Lines()) {
            said = said || (line.first == QtWarningMsg && line.second.contains(logged));
        }
        QVERIFY2(said, qPrintable(log.Dump()));
        zoom->viewport()->grab();
        Wheel(*zoom, 1);
        QVERIFY(WaitPainted(*zoom));
        QVERIFY(zoom->LastImage().isNull());
    }

    // An engine maps the block once and goes on writing there: a window
    // opened after zoom was ended reads that same block, and the name stays
    // until the process lets the block go.
    void blockOutlivesTheWindow()
    {
        auto zoom = Open();
        QVERIFY(zoom->HasFrameBuffer());
        FrameMapping engine(SubWindowForZoom::MappingName());
        QVERIFY2(engine.Open(FrameMapping::Access::ReadWrite), qPrintable(engine.ErrorString()));
        zoom.reset();
        FrameMapping later(SubWindowForZoom::MappingName());
        QVERIFY2(later.Open(FrameMapping::Access::Read), qPrintable(later.ErrorString()));
        later.Unmap();

        zoom = Open();
        QVERIFY(zoom->HasFrameBuffer());
        std::memcpy(engine.Data(), Gradient(kDisplay, kBlue).constData(),
                    static_cast<size_t>(kDisplay.width() * kDisplay.height() * 4));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !zoom->LastImage().isNull() && IsFrame(zoom->LastImage().pixelColor(0, 0));
            },
            TestSupport::kComesWithinMs));

        zoom.reset();
        SubWindowForZoom::ReleaseFrameBuffer();
        QVERIFY(!later.Open(FrameMapping::Access::Read));
    }

    // A block the engine made anew after a window mapped the earlier one, or
    // one that was too small for the display at first and was made anew the
    // right size: the next window shows what the engine writes there.
    void blockMadeAnewIsShownByTheNextWindow_data()
    {
        QTest::addColumn<qint64>("first");  // the block the first window meets; 0: none
        QTest::newRow("made here, then anew by the engine") << qint64(0);
        QTest::newRow("too small, then made anew") << qint64(1000);
    }
    void blockMadeAnewIsShownByTheNextWindow()
    {
        QFETCH(qint64, first);
        LogCapture log;  // a block too small is said
        if (first > 0) {
            QVERIFY(Fill(QByteArray(int(first), '\x7f')));
        }
        auto zoom = Open();
        QCOMPARE(zoom->HasFrameBuffer(), first == 0);
        zoom.reset();

        QVERIFY(FrameMapping::Remove(SubWindowForZoom::MappingName()));
        QVERIFY(Fill(Gradient(kDisplay, kBlue), SubWindowForZoom::kMappingBytes));
        zoom = Open();
        QVERIFY(zoom->HasFrameBuffer());
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !zoom->LastImage().isNull() && IsFrame(zoom->LastImage().pixelColor(0, 0));
            },
            TestSupport::kComesWithinMs));
    }

    // At the end the name goes only when this process made the block that it
    // stands for: the engine's own block, or the one it made anew, stays.
    void nameRemovedAtTheEndOnlyWhenMadeHere_data()
    {
        QTest::addColumn<bool>("engineFirst");  // the engine made the block before the window
        QTest::addColumn<bool>("engineAnew");   // the engine made it anew while it was held
        QTest::addColumn<bool>("nameStays");
        QTest::newRow("made here") << false << false << false;
        QTest::newRow("made by the engine") << true << false << true;
        QTest::newRow("made here, then anew by the engine") << false << true << true;
    }
    void nameRemovedAtTheEndOnlyWhenMadeHere()
    {
        QFETCH(bool, engineFirst);
        QFETCH(bool, engineAnew);
        QFETCH(bool, nameStays);
        if (engineFirst) {
            QVERIFY(Fill(Gradient(kDisplay, kBlue)));
        }
        auto zoom = Open();
        QVERIFY(zoom->HasFrameBuffer());
        zoom.reset();
        if (engineAnew) {
            QVERIFY(FrameMapping::Remove(SubWindowForZoom::MappingName()));
            QVERIFY(Fill(Gradient(kDisplay, kBlue)));
        }
        SubWindowForZoom::ReleaseFrameBuffer();
        FrameMapping later(SubWindowForZoom::MappingName());
        QCOMPARE(later.Open(FrameMapping::Access::Read), nameStays);
    }

    // The stand-in engine fills the block the window made with its display,
    // also for a window opened after zoom was ended once.
    void showsWhatTheEngineDraws()
    {
        InProcessEngine engine(InProcessEngine::QuickBoot(), kDisplay.width(), kDisplay.height());
        QVERIFY(engine.IsStarted());
        QVERIFY(engine.WaitBooted());
        g_ovmName = engine.Settings().ovmName;
        auto zoom = Open();
        QVERIFY(zoom->HasFrameBuffer());
        const QColor screenOn(0x2e, 0x5c, 0x8a);
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QImage shown = zoom->LastImage();
                return !shown.isNull() &&
                       shown.pixelColor(kWindow.width() / 2, kWindow.height() / 2) == screenOn;
            },
            TestSupport::kComesWithinMs));

        zoom.reset();
        // What the engine writes after the window went is what the next one shows.
        engine.Service().SetScreenOn(false);
        zoom = Open();
        QVERIFY(zoom->HasFrameBuffer());
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QImage shown = zoom->LastImage();
                return !shown.isNull() &&
                       shown.pixelColor(kWindow.width() / 2, kWindow.height() / 2) == Qt::black;
            },
            TestSupport::kComesWithinMs));
    }

private:
    QWidget stage_;  // the skinned window
    QWidget* skinView_ = nullptr;
};

QTEST_MAIN(TestZoomWindow)
#include "tst_zoomwindow.moc"
