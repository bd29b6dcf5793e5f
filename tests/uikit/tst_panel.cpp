// The frameless dialog base: its frame, the feature flag, the visibility
// signal, dragging by the title bar, the title buttons' keys and the title cut
// to the content's width, and the shadow's margin only where the desktop
// blends windows.
#include <QTest>

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "platform/WindowTranslucency.h"
#include "tests/support/DeviceFolder.h"
#include "tests/support/ProgramLook.h"
#include "tests/support/TestSupport.h"
#include "uikit/Panel.h"

namespace {

// A mouse event with the cursor at a global point, given in the target's
// coordinates of the moment, as the window system delivers it.
void SendMouse(QWidget* target, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    // The local position is computed anew for each event because the panel moves under the cursor
    // during a drag. Move events carry NoButton as their button and the held ones in buttons, as
    // Qt expects. sendEvent delivers at once, so the caller can check the position on the next
    // line.
    QMouseEvent event(type, target->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// A panel with content of a known width.
class WidePanel : public Panel {
public:
    // windowsBlend defaults to what the platform reports, and a test can pass either value to try
    // both kinds of desktop on one machine.
    explicit WidePanel(int contentWidth, bool windowsBlend = Platform::TranslucentWindowsBlend())
        : Panel(nullptr, windowsBlend)
    {
        auto* layout = new QVBoxLayout;
        content = new QLabel(QStringLiteral("content"));
        // A fixed width and zero margins make the content area exactly contentWidth wide, so a
        // test can compare it with the number it passed in.
        content->setFixedSize(contentWidth, 40);
        layout->addWidget(content);
        layout->setContentsMargins(0, 0, 0, 0);
        SetContentLayout(layout);
    }
    QLabel* content = nullptr;
};

// The panel's visible body, in screen coordinates.
QRect Body(const Panel& panel)
{
    // Leaves out the room for the shadow, which belongs to the window but not to what the user
    // sees as the panel. Position tests must use this and not the window's own geometry.
    const auto* body = panel.findChild<QFrame*>(QStringLiteral("frameBackground"));
    return QRect(body->mapToGlobal(QPoint(0, 0)), body->size());
}

// A panel of a known content size over a device window.
std::unique_ptr<Panel> PanelOver(QWidget* device, const QSize& content)
{
    // The device window must outlive the returned panel. The tests declare the window first, so
    // the panel is destroyed before it.
    auto panel = std::make_unique<Panel>(device);
    auto* layout = new QVBoxLayout;
    auto* label = new QLabel(QStringLiteral("content"));
    label->setFixedSize(content);
    layout->addWidget(label);
    layout->setContentsMargins(0, 0, 0, 0);
    panel->SetContentLayout(layout);
    return panel;
}

}  // namespace

class TestPanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void newPanelShowsTheDeviceAndOnlyTheCloseButton();
    void featureFlagSignalsOnlyChanges();
    void visibilitySignalOnEveryCall();
    void closeButtonHidesAndRejects();
    void titleBarDrags_data();
    void titleBarDrags();
    void returnOnTitleButtonIsSwallowed_data();
    void returnOnTitleButtonIsSwallowed();
    void longTitleIsCutToTheContent();
    void contentLayoutAndFrameWidgets();
    void shadowMarginOnlyWithACompositor_data();
    void shadowMarginOnlyWithACompositor();
    void panelsShareOneLogo();
    void opensBesideItsDeviceWindow_data();
    void opensBesideItsDeviceWindow();
    void draggedPanelReopensWhereItWasPut();

private:
    std::unique_ptr<TestSupport::DeviceFolder> device;
};

// A failure here makes Qt Test skip the other tests, which need the resources and the look set up
// at this point.
void TestPanel::initTestCase()
{
    device = std::make_unique<TestSupport::DeviceFolder>();
    QVERIFY(device->IsValid());
    QVERIFY(TestSupport::UseProgramLook());
}

void TestPanel::newPanelShowsTheDeviceAndOnlyTheCloseButton()
{
    Panel panel(nullptr);
    // isVisible() is false for any child of a hidden window, so without this the close button
    // would fail its check and the two hidden buttons would pass theirs for the wrong reason.
    panel.show();
    QCOMPARE(panel.findChild<QLabel*>(QStringLiteral("LabelTitle"))->text(), g_ovmName);
    QVERIFY(!panel.findChild<QToolButton*>(QStringLiteral("buttonMinimize"))->isVisible());
    QVERIFY(!panel.findChild<QToolButton*>(QStringLiteral("buttonMaximize"))->isVisible());
    QVERIFY(panel.findChild<QToolButton*>(QStringLiteral("buttonClose"))->isVisible());
    QVERIFY(!panel.isActive());
    // The same flag read by name through the property system, which must agree with the getter
    // above.
    QVERIFY(!panel.property("isActive").toBool());
    QVERIFY(panel.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(panel.testAttribute(Qt::WA_TranslucentBackground));
    auto* logo = panel.findChild<QLabel*>(QStringLiteral("FrameIcon"));
    QCOMPARE(logo->size(), QSize(22, 22));
    QVERIFY(!logo->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(panel.findChild<QFrame*>(QStringLiteral("frameTitle"))->height(), 40);
}

// Four calls give two signals: the repeated true and the repeated false are silent. Each signal
// carries the new value.
void TestPanel::featureFlagSignalsOnlyChanges()
{
    Panel panel(nullptr);
    QSignalSpy spy(&panel, &Panel::FeatureActiveChanged);
    panel.SetFeatureActive(true);
    panel.SetFeatureActive(true);
    panel.SetFeatureActive(false);
    panel.SetFeatureActive(false);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    QVERIFY(!panel.isActive());
}

// Unlike the feature flag, this signal is not held back when nothing changes: the second hide() on
// a hidden panel still sends false, which makes three signals for three calls. A receiver has to
// cope with repeats.
void TestPanel::visibilitySignalOnEveryCall()
{
    Panel panel(nullptr);
    QSignalSpy spy(&panel, &Panel::VisibleChanged);
    panel.show();
    panel.hide();
    panel.hide();
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    QCOMPARE(spy.at(2).at(0).toBool(), false);
}

void TestPanel::closeButtonHidesAndRejects()
{
    Panel panel(nullptr);
    panel.show();
    // The spies are created after show(), so its signal is not counted and the single false comes
    // from the click.
    QSignalSpy visible(&panel, &Panel::VisibleChanged);
    QSignalSpy rejected(&panel, &QDialog::rejected);
    panel.findChild<QToolButton*>(QStringLiteral("buttonClose"))->click();
    QVERIFY(!panel.isVisible());
    QCOMPARE(visible.count(), 1);
    QCOMPARE(visible.at(0).at(0).toBool(), false);
    QCOMPARE(rejected.count(), 1);
}

// press is a point in the title bar and moved is how far the panel must have travelled after the
// two moves. A default QPoint means that it stays put.
void TestPanel::titleBarDrags_data()
{
    QTest::addColumn<int>("buttonValue");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("moved");
    QTest::newRow("left button drags") << int(Qt::LeftButton) << QPoint(60, 20) << QPoint(40, 25);
    QTest::newRow("right button does not") << int(Qt::RightButton) << QPoint(60, 20) << QPoint();
    QTest::newRow("corner pixel starts no drag") << int(Qt::LeftButton) << QPoint(0, 0) << QPoint();
}

void TestPanel::titleBarDrags()
{
    QFETCH(int, buttonValue);
    const auto button = static_cast<Qt::MouseButton>(buttonValue);
    QFETCH(QPoint, press);
    QFETCH(QPoint, moved);

    Panel panel(nullptr);
    // Placed before it is shown and away from the screen's corner, so the drag has room. The start
    // is read back from pos() and not assumed to be this point.
    panel.move(200, 150);
    panel.show();
    auto* title = panel.findChild<QFrame*>(QStringLiteral("frameTitle"));
    const QPoint start = panel.pos();
    const QPoint cursor = title->mapToGlobal(press);
    SendMouse(title, QEvent::MouseButtonPress, cursor, button, button);
    // The two moves give offsets of (15, 5) and (40, 25) from the same press point. The panel must
    // end at (40, 25), the last offset; adding up both would give (55, 30).
    SendMouse(title, QEvent::MouseMove, cursor + QPoint(15, 5), Qt::NoButton, button);
    SendMouse(title, QEvent::MouseMove, cursor + QPoint(40, 25), Qt::NoButton, button);
    QCOMPARE(panel.pos() - start, moved);

    // After the release further moves do nothing.
    SendMouse(title, QEvent::MouseButtonRelease, cursor + QPoint(40, 25), button, Qt::NoButton);
    const QPoint released = panel.pos();
    SendMouse(title, QEvent::MouseMove, cursor + QPoint(90, 60), Qt::NoButton, Qt::NoButton);
    QCOMPARE(panel.pos(), released);
}

void TestPanel::returnOnTitleButtonIsSwallowed_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
}

void TestPanel::returnOnTitleButtonIsSwallowed()
{
    QFETCH(int, key);
    Panel panel(nullptr);
    panel.show();
    auto* close = panel.findChild<QToolButton*>(QStringLiteral("buttonClose"));
    QSignalSpy clicked(close, &QToolButton::clicked);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // Called directly to see the filter's answer: true means the key is consumed, false that it
    // goes on to the button. Space is let through, so the button can still be used from the
    // keyboard.
    QCOMPARE(panel.eventFilter(close, &press), true);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QCOMPARE(panel.eventFilter(close, &space), false);
    // The same key once more by the normal route, with press and release, since a button sends
    // clicked on release. No click and a visible panel show that the filter is really installed on
    // the button.
    QCoreApplication::sendEvent(close, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(close, &release);
    QCOMPARE(clicked.count(), 0);
    QVERIFY(panel.isVisible());
}

void TestPanel::longTitleIsCutToTheContent()
{
    WidePanel panel(300);
    const QString longTitle =
        QStringLiteral("A device name that is far too long to fit into the title bar");
    // Set before the panel is shown, when the width available to the title is not yet settled, so
    // the cut is waited for below.
    panel.SetTitle(longTitle);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto* label = panel.findChild<QLabel*>(QStringLiteral("LabelTitle"));
    auto* content = panel.findChild<QFrame*>(QStringLiteral("frameMainContent"));
    QVERIFY(QTest::qWaitFor([&] { return label->text() != longTitle; }));
    // 0x2026 is the single ellipsis character, not three dots.
    QVERIFY(label->text().endsWith(QChar(0x2026)));
    QVERIFY(QTest::qWaitFor([&] {
        return panel.findChild<QFrame*>(QStringLiteral("frameTitle"))->width() == content->width();
    }));
    // The long title must not widen the panel: the content keeps its 300 pixels and the title bar
    // matches it.
    QCOMPARE(content->width(), 300);

    // A title that fits is shown whole at once, so a cut made for an earlier title leaves no
    // trace.
    panel.SetTitle(QStringLiteral("Dev1"));
    QCOMPARE(label->text(), QStringLiteral("Dev1"));
}

void TestPanel::contentLayoutAndFrameWidgets()
{
    WidePanel panel(120);
    auto* content = panel.findChild<QFrame*>(QStringLiteral("frameMainContent"));
    QLayout* before = content->layout();
    QVERIFY(before);
    // A null layout is ignored: the panel keeps the layout it has and does not lose its content.
    panel.SetContentLayout(nullptr);
    QCOMPARE(content->layout(), before);

    // Separates the widgets the panel brings along from those a user of the class puts in. A null
    // pointer counts as not belonging to the frame.
    QVERIFY(!panel.IsFrameWidget(panel.content));
    QVERIFY(!panel.IsFrameWidget(nullptr));
    for (const char* name : {"frameBackground", "frameTitle", "frameMainContent", "FrameIcon",
                             "LabelTitle", "buttonMinimize", "buttonMaximize", "buttonClose"}) {
        QObject* widget = panel.findChild<QWidget*>(QString::fromLatin1(name));
        // The name is the failure message, so a failing pass of the loop shows which widget was
        // missing or not recognised.
        QVERIFY2(widget && panel.IsFrameWidget(widget), name);
    }
}

void TestPanel::shadowMarginOnlyWithACompositor_data()
{
    QTest::addColumn<bool>("blends");
    QTest::newRow("compositor") << true;
    QTest::newRow("no compositor") << false;
}

void TestPanel::shadowMarginOnlyWithACompositor()
{
    QFETCH(bool, blends);
    // The flag is passed in by hand, so both rows run the same way whatever the desktop of the
    // machine can do.
    WidePanel panel(120, blends);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto* body = panel.findChild<QFrame*>(QStringLiteral("frameBackground"));
    QCOMPARE(panel.testAttribute(Qt::WA_TranslucentBackground), blends);
    QCOMPARE(body->graphicsEffect() != nullptr, blends);
    // 32 pixels on all four sides for the shadow, or none, in which case the body fills the window
    // right to its edges.
    const int margin = blends ? 32 : 0;
    QCOMPARE(panel.layout()->contentsMargins(), QMargins(margin, margin, margin, margin));

    // Without a compositor nothing round the body is left to see through: a
    // window system that cannot blend would paint it black.
    const QImage picture = panel.grab().toImage();
    // One pixel below full alpha on any of the four edges is enough. The first loop walks the top
    // and bottom rows, the second the left and right columns; the inside is not looked at.
    bool seeThrough = false;
    for (int x = 0; x < picture.width(); ++x) {
        seeThrough = seeThrough || qAlpha(picture.pixel(x, 0)) < 255 ||
                     qAlpha(picture.pixel(x, picture.height() - 1)) < 255;
    }
    for (int y = 0; y < picture.height(); ++y) {
        seeThrough = seeThrough || qAlpha(picture.pixel(0, y)) < 255 ||
                     qAlpha(picture.pixel(picture.width() - 1, y)) < 255;
    }
    // The check works in both directions: with blending the edges must be see-through, without it
    // no edge pixel may be.
    QCOMPARE(seeThrough, blends);
}

// What every panel's title bar shows: the logo's picture smoothly scaled to
// the title bar's 22 pixels, whole, also on a panel built once the earlier ones
// are gone. The window builds ten panels at start, so they share that one
// picture instead of each scaling the large logo again; that saving is not to
// be seen, only its picture is.
void TestPanel::panelsShareOneLogo()
{
    QImage source(QStringLiteral(":/icon/themes/light/logo/icon.png"));
    QVERIFY(!source.isNull());
    QVERIFY(source.height() > 22);
    // Converted first and scaled second; the other order could round the colours differently, and
    // the pictures are compared pixel by pixel.
    const QImage expected = source.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                .scaledToHeight(22, Qt::SmoothTransformation);
    // A failed check inside a lambda leaves only the lambda. The test is marked as failed, but the
    // lines after the call still run.
    const auto checkShown = [&](Panel& panel) {
        QLabel* label = panel.findChild<QLabel*>(QStringLiteral("FrameIcon"));
        QVERIFY(label);
        const QPixmap shown = label->pixmap(Qt::ReturnByValue);
        QCOMPARE(shown.toImage(), expected);
        // A pixmap's size is in device pixels and a label's is not, hence the division. At a ratio
        // of 2, a picture 44 pixels high would belong to a label of 22.
        QCOMPARE(label->size(), shown.size() / shown.devicePixelRatio());
    };
    // Kept outside the block, so the key is still known after both panels in it are destroyed.
    qint64 logoKey = 0;
    {
        Panel first(nullptr);
        Panel second(nullptr);
        const QPixmap logo =
            first.findChild<QLabel*>(QStringLiteral("FrameIcon"))->pixmap(Qt::ReturnByValue);
        const QPixmap other =
            second.findChild<QLabel*>(QStringLiteral("FrameIcon"))->pixmap(Qt::ReturnByValue);
        // Equal cache keys mean the same pixmap data, which is stronger than two pictures that
        // merely look alike.
        QCOMPARE(other.cacheKey(), logo.cacheKey());
        QCOMPARE(logo.toImage(), expected);
        checkShown(first);
        checkShown(second);
        logoKey = logo.cacheKey();
    }
    // Built when no other panel of this test is alive. The same key shows that the shared picture
    // does not depend on a living panel to keep it.
    Panel later(nullptr);
    checkShown(later);
    QCOMPARE(
        later.findChild<QLabel*>(QStringLiteral("FrameIcon"))->pixmap(Qt::ReturnByValue).cacheKey(),
        logoKey);
}

// The tests defined below still run: Qt Test finds them through the slots declared in the class,
// not through their place in the file.
QTEST_MAIN(TestPanel)
// On the side with room, inside the screen's free area; over the device
// window only when neither side has room for the panel.
void TestPanel::opensBesideItsDeviceWindow_data()
{
    // The rows count on a small screen. In "no room beside" 150 pixels are free on the left, too
    // few for a content of 250, and the window ends at 650, so the right side is too narrow only
    // if the free area ends before 900.
    QTest::addColumn<QRect>("device");
    QTest::addColumn<QString>("side");
    QTest::newRow("room on the right") << QRect(40, 60, 200, 300) << "right";
    QTest::newRow("room on the left only") << QRect(520, 60, 200, 300) << "left";
    QTest::newRow("no room beside") << QRect(150, 20, 500, 300) << "over";
    QTest::newRow("low on the screen") << QRect(40, 500, 200, 300) << "right";
}

void TestPanel::opensBesideItsDeviceWindow()
{
    QFETCH(QRect, device);
    QFETCH(QString, side);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    window.setGeometry(device);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const std::unique_ptr<Panel> panel = PanelOver(&window, QSize(250, 150));
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    // Taken from the visible body, since the shadow's margin may overlap the device window without
    // harm.
    const QRect body = Body(*panel);
    const QRect frame = window.frameGeometry();
    // Holds for all rows, also for the window that starts at 500 and is 300 high: the panel may
    // not run off the bottom to stay level with it. The message gives the body's position and
    // size.
    QVERIFY2(area.contains(body), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                 .arg(body.x())
                                                 .arg(body.y())
                                                 .arg(body.width())
                                                 .arg(body.height())));
    if (side == QLatin1String("right")) {
        // QRect::right() is the last column inside the window, so a panel that begins on the very
        // next column passes: beside it, but not overlapping.
        QVERIFY(body.left() > frame.right());
    } else if (side == QLatin1String("left")) {
        QVERIFY(body.right() < frame.left());
    } else {
        QVERIFY(body.intersects(frame));
    }
}

// A dragged panel opens again where the user put it, also after the device
// window has moved; one that was not dragged follows the window.
void TestPanel::draggedPanelReopensWhereItWasPut()
{
    QWidget window;
    window.setGeometry(40, 60, 200, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const std::unique_ptr<Panel> dragged = PanelOver(&window, QSize(250, 150));
    // Same window and same size as the dragged one, so the drag is the only difference between the
    // two.
    const std::unique_ptr<Panel> followed = PanelOver(&window, QSize(250, 150));
    dragged->show();
    followed->show();
    QVERIFY(QTest::qWaitForWindowExposed(dragged.get()));
    auto* title = dragged->findChild<QFrame*>(QStringLiteral("frameTitle"));
    const QPoint cursor = title->mapToGlobal(QPoint(60, 20));
    SendMouse(title, QEvent::MouseButtonPress, cursor, Qt::LeftButton, Qt::LeftButton);
    // The cursor goes 30 to the left and 200 down, clearly away from the place the panel took on
    // opening.
    SendMouse(title, QEvent::MouseMove, cursor + QPoint(-30, 200), Qt::NoButton, Qt::LeftButton);
    SendMouse(title, QEvent::MouseButtonRelease, cursor + QPoint(-30, 200), Qt::LeftButton,
              Qt::NoButton);
    // Read after the release and before hiding, so it is the place where the user let go.
    const QPoint put = dragged->pos();
    dragged->hide();
    followed->hide();

    window.move(520, 60);
    // The window system may carry out the move later. Showing the panels before it has arrived
    // would place the second one by the old position.
    QVERIFY(TestSupport::WaitFor([&] { return window.frameGeometry().left() >= 520; },
                                 TestSupport::kComesWithinMs));
    dragged->show();
    followed->show();
    QVERIFY(QTest::qWaitForWindowExposed(followed.get()));
    // At 520 the device window has its room on the left, so the undragged panel must change sides
    // while the dragged one comes back to the exact point it was left at.
    QCOMPARE(dragged->pos(), put);
    QVERIFY(Body(*followed).right() < window.frameGeometry().left());
}

#include "tst_panel.moc"
