// The tool strip: where an action lands by its priority, the layout with its
// spare height shared among spacers, the fitting that hides what does not
// fit while keeping hidden shortcut buttons live, the hover tips in place of
// native tooltips, double clicks, the overflow menu's toggle and side, and
// the menu's item drawing.
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QLabel>
#include <QScreen>
#include <QStyleOptionMenuItem>
#include <QToolButton>

#include "tests/support/DeviceFolder.h"
#include "tests/support/ProgramLook.h"
#include "uikit/Theme.h"
#include "uikit/ThemeController.h"
#include "uikit/TipsWidget.h"
#include "window/toolbar/OverflowMenuStyle.h"
#include "window/toolbar/PlayerApiOverflowMenu.h"
#include "window/toolbar/ToolBar.h"

using PlayerApi::ToolBar;

namespace {
constexpr int kButton = ToolBar::kButtonHeight;

// Actions of the strip's tests, each named "action-<name>".
class Actions {
public:
    QAction* Add(ToolBar& toolBar, const QString& name, QAction::Priority priority,
                 const QKeySequence& shortcut = QKeySequence())
    {
        auto* action = new QAction(name, &owner_);
        action->setObjectName("action-" + name);
        action->setPriority(priority);
        action->setShortcut(shortcut);
        toolBar.AddAction(action);
        return action;
    }

private:
    QObject owner_;
};

QToolButton* Button(ToolBar& toolBar, const QString& name)
{
    return toolBar.findChild<QToolButton*>("button-action-" + name);
}

bool Send(QObject* target, QEvent::Type type)
{
    QEvent event(type);
    return QCoreApplication::sendEvent(target, &event);
}

QString TipText(ToolBar& toolBar)
{
    return toolBar.GetTips()->findChild<QLabel*>()->text();
}

// Runs check while the menu's own loop runs, then closes the menu.
void WhileMenuOpen(ToolBar& toolBar, const std::function<void()>& check)
{
    QTimer::singleShot(0, &toolBar, [&toolBar, check] {
        QTRY_VERIFY(toolBar.GetOverflowMenu()->isVisible());
        check();
        toolBar.GetOverflowMenu()->close();
    });
}
}  // namespace

class TestToolBar : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(device_.IsValid());
        QVERIFY(TestSupport::UseProgramLook());
    }
    void init()
    {
        // Away from any pointer position a test may leave behind.
        QCursor::setPos(0, 0);
    }

    void placementByPriority_data()
    {
        QTest::addColumn<int>("priority");
        QTest::addColumn<bool>("button");
        QTest::addColumn<bool>("menu");
        QTest::newRow("low") << int(QAction::LowPriority) << false << true;
        QTest::newRow("normal") << int(QAction::NormalPriority) << true << false;
        QTest::newRow("high") << int(QAction::HighPriority) << true << true;
    }
    void placementByPriority()
    {
        QFETCH(int, priority);
        QFETCH(bool, button);
        QFETCH(bool, menu);
        ToolBar toolBar;
        Actions actions;
        QAction* action =
            actions.Add(toolBar, "gps", QAction::Priority(priority), QKeySequence(0x4000052));
        QCOMPARE(toolBar.GetButton(action) != nullptr, button);
        QCOMPARE(Button(toolBar, "gps") != nullptr, button);
        QCOMPARE(toolBar.GetOverflowMenu()->actions().contains(action), menu);
        QVERIFY(action->isShortcutVisibleInContextMenu());
        if (button) {
            QCOMPARE(toolBar.GetButton(action)->defaultAction(), action);
        }
    }

    void fixedParts()
    {
        ToolBar toolBar;
        QCOMPARE(toolBar.width(), ToolBar::kInitialWidth);
        QToolButton* overflow = toolBar.GetOverflowButton();
        QCOMPARE(overflow->objectName(), QString("overflow"));
        QVERIFY(overflow->isCheckable());
        QCOMPARE(overflow->size(), QSize(48, 40));
        QCOMPARE(overflow->pos(), QPoint(0, 0));
        QCOMPARE(toolBar.GetOverflowMenu()->objectName(), QString("overflowMenu"));
        Actions actions;
        actions.Add(toolBar, "power", QAction::HighPriority);
        toolBar.AddSeparator();
        auto* line = qobject_cast<QFrame*>(toolBar.GetItems().last());
        QVERIFY(line);
        QCOMPARE(line->objectName(), QString("separator"));
        QCOMPARE(line->height(), 1);
        toolBar.AddMenuSeparator();
        QCOMPARE(toolBar.GetItems().last(), nullptr);
        QCOMPARE(toolBar.GetOverflowMenu()->actions().size(), 3);
        toolBar.setIconSize(QSize(24, 24));
        QCOMPARE(Button(toolBar, "power")->iconSize(), QSize(24, 24));
        QCOMPARE(overflow->iconSize(), QSize(24, 24));
    }

    void layout_data()
    {
        QTest::addColumn<int>("avail");        // below the overflow button
        QTest::addColumn<QString>("plan");     // b button, s separator, _ spacer
        QTest::addColumn<QList<int>>("tops");  // per item, from the overflow button's
                                               // bottom; -1 hidden, spacers skipped
        QTest::newRow("no spacer") << 360 << "bsb" << QList<int>{0, 40, 41};
        QTest::newRow("one spacer takes the rest") << 360 << "bb_b" << QList<int>{0, 40, 320};
        QTest::newRow("two spacers share it") << 360 << "b_b_b" << QList<int>{0, 160, 320};
        QTest::newRow("odd spare height, integer shares")
            << 361 << "b_b_b" << QList<int>{0, 160, 320};
        // The fourth item would reach the available height.
        QTest::newRow("too short, top down") << 90 << "bbsb" << QList<int>{0, 40, 80, -1};
        // A later, smaller item still fits after a larger one was hidden.
        QTest::newRow("smaller later item stays") << 90 << "bbbs" << QList<int>{0, 40, -1, 80};
        // What fits exactly stays; one pixel over hides the last.
        QTest::newRow("exactly full") << 120 << "bbb" << QList<int>{0, 40, 80};
        QTest::newRow("one pixel short") << 119 << "bbb" << QList<int>{0, 40, -1};
    }
    void layout()
    {
        QFETCH(int, avail);
        QFETCH(QString, plan);
        QFETCH(QList<int>, tops);
        ToolBar toolBar;
        Actions actions;
        int n = 0;
        for (const QChar c : plan) {
            if (c == 'b') {
                actions.Add(toolBar, QString("a%1").arg(n++), QAction::HighPriority);
            } else if (c == 's') {
                toolBar.AddSeparator();
            } else {
                toolBar.AddMenuSeparator();
            }
        }
        // The style sheet may size the overflow button; the strip starts below it.
        toolBar.ensurePolished();
        const int top = toolBar.GetOverflowButton()->height();
        toolBar.setFixedSize(48, top + avail);
        toolBar.show();
        QCOMPARE(toolBar.GetOverflowButton()->height(), top);
        QList<int> seen;
        for (QWidget* item : toolBar.GetItems()) {
            if (item) {
                seen << (item->isHidden() ? -1 : item->y() - top);
                QCOMPARE(item->width(), 48);
                QCOMPARE(item->height(), qobject_cast<QToolButton*>(item) ? kButton : 1);
            }
        }
        QCOMPARE(seen, tops);
    }

    // A button that the fitting hides comes back 40 pixels below the last
    // placed item, and its shortcut still triggers the action.
    void hiddenShortcutButtonStaysLive()
    {
        QWidget window;
        auto* toolBar = new ToolBar(&window);
        Actions actions;
        actions.Add(*toolBar, "a", QAction::HighPriority);
        actions.Add(*toolBar, "b", QAction::HighPriority);
        QAction* rotate =
            actions.Add(*toolBar, "rotate", QAction::HighPriority, QKeySequence(0x4000052));
        QAction* plain = actions.Add(*toolBar, "plain", QAction::HighPriority);
        window.ensurePolished();
        const int top = toolBar->GetOverflowButton()->height();
        toolBar->setFixedSize(48, top + 90);
        window.resize(100, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QToolButton* button = toolBar->GetButton(rotate);
        QVERIFY(!button->isHidden());
        QCOMPARE(button->y(), top + 2 * kButton + 40);
        QVERIFY(toolBar->GetButton(plain)->isHidden());

        QSignalSpy triggered(rotate, &QAction::triggered);
        QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(triggered.count(), 1);

        // Tall enough again: everything in place, nothing below.
        toolBar->setFixedSize(48, 400);
        QVERIFY(!toolBar->GetButton(plain)->isHidden());
        QCOMPARE(button->y(), top + 2 * kButton);
    }

    // The strip's own bubble: right of the button's left edge by 10, its
    // bottom at the button's top, with the action's tooltip; none for the
    // overflow button, never a native tooltip, gone on a press or leave.
    void hoverTips()
    {
        ToolBar toolBar;
        Actions actions;
        QAction* gps = actions.Add(toolBar, "gps", QAction::HighPriority);
        gps->setToolTip("Location (Ctrl+G)");
        toolBar.setFixedSize(48, 300);
        toolBar.move(200, 200);
        toolBar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toolBar));
        QToolButton* button = Button(toolBar, "gps");
        TipsWidget* tip = toolBar.GetTips();

        Send(toolBar.GetOverflowButton(), QEvent::Enter);
        QVERIFY(!tip->isVisible());

        Send(button, QEvent::Enter);
        QVERIFY(tip->isVisible());
        QCOMPARE(TipText(toolBar), QString("Location (Ctrl+G)"));
        const QPoint corner = button->mapToGlobal(QPoint(0, 0));
        QCOMPARE(tip->pos(), QPoint(corner.x() + 10, corner.y() - tip->GetTipSize().height()));

        QVERIFY(Send(button, QEvent::ToolTip));  // consumed
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(button, &press);
        QVERIFY(!tip->isVisible());
        Send(button, QEvent::Enter);
        QVERIFY(tip->isVisible());
        Send(button, QEvent::Leave);
        QVERIFY(!tip->isVisible());
    }

    // A tip on screen follows its action's new tooltip; other names and a
    // hidden tip change nothing.
    void tipFollowsTheAction()
    {
        ToolBar toolBar;
        Actions actions;
        QAction* gps = actions.Add(toolBar, "gps", QAction::HighPriority);
        QAction* power = actions.Add(toolBar, "power", QAction::HighPriority);
        gps->setToolTip("old");
        toolBar.setFixedSize(48, 300);
        toolBar.show();
        Send(Button(toolBar, "gps"), QEvent::Enter);
        gps->setToolTip("new");
        power->setToolTip("other");
        toolBar.OnUpdateTips("action-power");
        QCOMPARE(TipText(toolBar), QString("old"));
        toolBar.OnUpdateTips("action-gps");
        QCOMPARE(TipText(toolBar), QString("new"));
        toolBar.GetTips()->hide();
        gps->setToolTip("newer");
        toolBar.OnUpdateTips("action-gps");
        QCOMPARE(TipText(toolBar), QString("new"));
    }

    // A double click on a tool button is swallowed; on the overflow button it
    // opens the menu, which closes it again from its own loop.
    void doubleClicks()
    {
        ToolBar toolBar;
        Actions actions;
        QAction* gps = actions.Add(toolBar, "gps", QAction::HighPriority);
        toolBar.setFixedSize(48, 300);
        toolBar.move(200, 200);
        toolBar.show();
        QSignalSpy triggered(gps, &QAction::triggered);
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QVERIFY(QCoreApplication::sendEvent(Button(toolBar, "gps"), &twice));
        QCOMPARE(triggered.count(), 0);
        QVERIFY(!toolBar.IsMenuOpen());

        bool sawOpen = false;
        WhileMenuOpen(toolBar, [&] {
            sawOpen = toolBar.IsMenuOpen() && toolBar.GetOverflowButton()->isChecked();
        });
        QVERIFY(QCoreApplication::sendEvent(toolBar.GetOverflowButton(), &twice));
        QVERIFY(sawOpen);
        // Closed with the pointer elsewhere: the button is unchecked again.
        QVERIFY(!toolBar.IsMenuOpen());
        QVERIFY(!toolBar.GetOverflowButton()->isChecked());
    }

    void menuSide_data()
    {
        QTest::addColumn<bool>("nearRightEdge");
        QTest::newRow("room on the right") << false;
        QTest::newRow("near the right edge") << true;
    }
    // The menu opens right of the strip, or left of it when the screen ends.
    void menuSide()
    {
        QFETCH(bool, nearRightEdge);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        ToolBar toolBar;
        Actions actions;
        actions.Add(toolBar, "settings", QAction::LowPriority);
        toolBar.setFixedSize(48, 200);
        toolBar.move(nearRightEdge ? screen.right() - 60 : screen.left() + 100, screen.top() + 50);
        toolBar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toolBar));
        QRect menu;
        WhileMenuOpen(toolBar, [&] { menu = toolBar.GetOverflowMenu()->geometry(); });
        toolBar.GetOverflowButton()->click();
        const QPoint strip = toolBar.mapToGlobal(QPoint(0, 0));
        QVERIFY(menu.isValid());
        QCOMPARE(menu.top(), strip.y());
        if (nearRightEdge) {
            QCOMPARE(menu.right(), strip.x() - 1);
        } else {
            QCOMPARE(menu.left(), strip.x() + toolBar.width());
        }
    }

    void menuClosedWithThePointerOnTheButton_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("entry chosen with Return") << "return";
        QTest::newRow("click on the button") << "click";
    }
    // With the pointer resting on the overflow button, however the menu ends,
    // the button is unchecked and its next click opens the menu again.
    void menuClosedWithThePointerOnTheButton()
    {
        QFETCH(QString, how);
        ToolBar toolBar;
        Actions actions;
        QAction* settings = actions.Add(toolBar, "settings", QAction::LowPriority);
        QSignalSpy triggered(settings, &QAction::triggered);
        toolBar.setFixedSize(48, 200);
        toolBar.move(200, 200);
        toolBar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&toolBar));
        QToolButton* overflow = toolBar.GetOverflowButton();
        const QPoint onButton = overflow->rect().center();
        QCursor::setPos(overflow->mapToGlobal(onButton));

        QTimer::singleShot(0, &toolBar, [&] {
            PlayerApi::PlayerApiOverflowMenu* menu = toolBar.GetOverflowMenu();
            QTRY_VERIFY(menu->isVisible());
            if (how == QLatin1String("click")) {
                QTest::mouseClick(overflow, Qt::LeftButton, Qt::NoModifier, onButton);
            } else if (how == QLatin1String("return")) {
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
            // Never left open behind a failed step.
            menu->close();
        });
        QTest::mouseClick(overflow, Qt::LeftButton, Qt::NoModifier, onButton);
        QTRY_VERIFY(!toolBar.GetOverflowMenu()->isVisible());
        QCOMPARE(triggered.count(), how == QLatin1String("return") ? 1 : 0);
        QVERIFY(!toolBar.IsMenuOpen());
        QVERIFY(!overflow->isChecked());

        bool opened = false;
        WhileMenuOpen(toolBar, [&] { opened = toolBar.IsMenuOpen() && overflow->isChecked(); });
        QTest::mouseClick(overflow, Qt::LeftButton, Qt::NoModifier, onButton);
        QVERIFY(opened);
    }

    // The menu's style: items 6 pixels taller, 32-pixel icons, no frame; a
    // shortcut is drawn in its own column right of the title.
    void menuItemDrawing()
    {
        PlayerApi::OverflowMenuStyle style;
        QCOMPARE(style.pixelMetric(QStyle::PM_SmallIconSize), 32);
        QCOMPARE(style.pixelMetric(QStyle::PM_MenuPanelWidth), 0);
        QCOMPARE(style.pixelMetric(QStyle::PM_MenuHMargin), 0);
        QStyleOptionMenuItem option;
        option.menuItemType = QStyleOptionMenuItem::Normal;
        option.state = QStyle::State_Enabled;
        option.rect = QRect(0, 0, 300, 40);
        option.palette.setColor(QPalette::Text, Qt::black);
        option.maxIconWidth = 32;
        option.tabWidth = 60;
        // The font the menu draws its items in.
        PlayerApi::PlayerApiOverflowMenu menu(nullptr);
        menu.ensurePolished();
        option.font = menu.font();
        const QSize base = style.QProxyStyle::sizeFromContents(QStyle::CT_MenuItem, &option,
                                                               QSize(100, 20), nullptr);
        QCOMPARE(style.sizeFromContents(QStyle::CT_MenuItem, &option, QSize(100, 20), nullptr),
                 base + QSize(0, 6));

        const auto inkColumns = [&](const QString& text) {
            QImage image(300, 40, QImage::Format_ARGB32);
            image.fill(Qt::white);
            option.text = text;
            QPainter painter(&image);
            style.drawControl(QStyle::CE_MenuItem, &option, &painter);
            painter.end();
            int first = -1;
            int last = -1;
            for (int x = 0; x < image.width(); ++x) {
                for (int y = 0; y < image.height(); ++y) {
                    if (image.pixel(x, y) != QColor(Qt::white).rgb()) {
                        first = first < 0 ? x : first;
                        last = x;
                        break;
                    }
                }
            }
            return qMakePair(first, last);
        };
        const auto title = inkColumns("Rotate");
        const auto withShortcut = inkColumns("Rotate\tCtrl+R");
        // The title starts after the icon column: 32 + 8.
        QVERIFY2(title.first >= 40, qPrintable(QString::number(title.first)));
        QCOMPARE(withShortcut.first, title.first);
        // The shortcut starts where the title rect ends: 300 - 40 - 60 - 19 + 40.
        QVERIFY2(withShortcut.second > 221, qPrintable(QString::number(withShortcut.second)));
        QVERIFY(title.second < 221);
    }

    // The shadow is a soft 6 x 12 blob, darkest at its left middle.
    void menuShadow()
    {
        PlayerApi::PlayerApiOverflowMenu menu(nullptr);
        const QImage shadow = menu.GetShadow().toImage();
        QCOMPARE(shadow.size(), QSize(6, 12));
        QVERIFY(qAlpha(shadow.pixel(0, 6)) > qAlpha(shadow.pixel(5, 6)));
        QVERIFY(qAlpha(shadow.pixel(0, 6)) <= 32);
        QCOMPARE(qAlpha(shadow.pixel(5, 0)), 0);
        QCOMPARE(menu.font().pixelSize(), 14);
        QCOMPARE(menu.palette().color(QPalette::Window),
                 ThemeController::GetInstance()->GetCurrentTheme()->backgroundMenuColor);
    }

private:
    TestSupport::DeviceFolder device_;
};

QTEST_MAIN(TestToolBar)
#include "tst_toolbar.moc"
