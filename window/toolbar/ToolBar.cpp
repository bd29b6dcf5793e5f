/*
 * Lays out the tool buttons under the overflow button and runs the overflow menu and the hover
 * tips. The Add methods record buttons, lines and null spacers in order in items; showing or
 * resizing the strip calls Relayout, which decides what fits, shares out spare height and places
 * the rest. An event filter on the buttons and the menu shows and hides tips and keeps menuOpen in
 * step with how the menu was closed.
 */
#include "window/toolbar/ToolBar.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

#include "uikit/TipsWidget.h"
#include "window/toolbar/PlayerApiOverflowMenu.h"

namespace PlayerApi {

namespace {
// The buttons that fitting hid come back this far below the laid-out strip,
// where they stay live for their shortcuts.
constexpr int kShortcutButtonGap = 40;

// The comparison is exact, and action buttons carry a prefix, so an action named "overflow"
// becomes "button-overflow" and is not mistaken for the overflow button.
bool IsOverflowName(const QString& name)
{
    return name == QLatin1String(ToolBar::kOverflowName) ||
           name == QLatin1String(ToolBar::kOverflowMenuName);
}
}  // namespace

ToolBar::ToolBar(QWidget* parent) : QFrame(parent)
{
    Init();
}

ToolBar::~ToolBar()
{
    // The menu goes before the strip's own children: it must not report its
    // end to a strip that is half gone.
    overflowMenu->removeEventFilter(this);
}

void ToolBar::Init()
{
    overflowButton = NewToolButton();
    // Menu and tips have both a Qt parent and a unique_ptr. Members are destroyed before the base
    // class deletes its children, and a deleted child leaves its parent, so neither is deleted
    // twice.
    overflowMenu = std::make_unique<PlayerApiOverflowMenu>(this);
    tips = std::make_unique<TipsWidget>(this);
    setMouseTracking(true);

    overflowButton->setObjectName(QLatin1String(kOverflowName));
    overflowButton->setCheckable(true);
    // Filters are installed only after the button, menu and tips exist, because eventFilter uses
    // the button and the tips without a null check.
    overflowButton->installEventFilter(this);
    overflowButton->setFixedSize(kButtonWidth, kButtonHeight);
    overflowButton->move(0, 0);

    overflowMenu->setObjectName(QLatin1String(kOverflowMenuName));
    overflowMenu->installEventFilter(this);

    // The controller sets the final width.
    setFixedWidth(kInitialWidth);
    connect(overflowButton, &QToolButton::clicked, this, &ToolBar::ToggleOverflowMenu);
}

QToolButton* ToolBar::NewToolButton()
{
    auto* button = new QToolButton(this);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setIconSize(currentIconSize);
    return button;
}

void ToolBar::AddAction(QAction* action)
{
    if (!action) {
        return;
    }
    action->setShortcutVisibleInContextMenu(true);
    if (action->priority() != QAction::NormalPriority) {
        overflowMenu->addAction(action);
    }
    if (action->priority() == QAction::LowPriority) {
        return;
    }
    QToolButton* button = NewToolButton();
    // The button takes its icon and tooltip from the action, and the action's shortcut becomes
    // active through the button.
    button->setDefaultAction(action);
    button->setObjectName(QLatin1String(kButtonPrefix) + action->objectName());
    button->installEventFilter(this);
    items.append(button);
    // Decided once: a shortcut given to the action later does not put its button in this list.
    if (!action->shortcut().isEmpty()) {
        shortcutButtons.append(button);
    }
    // The pointer serves only as a key once the action is being destroyed; the button itself stays
    // in items.
    buttons.insert(action, button);
    // The controller may delete its actions before the strip goes.
    connect(action, &QObject::destroyed, this, [this, action] { buttons.remove(action); });
}

QFrame* ToolBar::NewSeparatorLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::Box);
    line->setObjectName(QLatin1String(kSeparatorName));
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

void ToolBar::AddSeparator()
{
    overflowMenu->addSeparator();
    items.append(NewSeparatorLine(this));
}

void ToolBar::AddMenuSeparator()
{
    overflowMenu->addSeparator();
    // Null marks a spacer, so each loop over items has to test for it.
    items.append(nullptr);
}

QToolButton* ToolBar::GetButton(QAction* action) const
{
    return buttons.value(action, nullptr);
}

void ToolBar::setIconSize(const QSize& size)
{
    if (size == currentIconSize) {
        return;
    }
    // Buttons added later take this size in NewToolButton.
    currentIconSize = size;
    overflowButton->setIconSize(size);
    for (QToolButton* button : qAsConst(buttons)) {
        button->setIconSize(size);
    }
}

void ToolBar::OnSkinChanged()
{
    overflowMenu->ApplyThemePalette();
}

void ToolBar::OnUpdateTips(QString name)
{
    if (name != tipActionName || !tips->isVisible()) {
        return;
    }
    // A button loses its default action when the action goes.
    if (QAction* action = tipButton ? tipButton->defaultAction() : nullptr) {
        tips->SetText(action->toolTip());
    }
    // New text can change the tip's height, and the tip is placed by its bottom edge, so it has to
    // be moved again.
    PlaceTip(tipPos);
}

void ToolBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // A hidden strip is not laid out here, since showEvent does it before the strip is seen.
    if (isVisible()) {
        Relayout();
    }
}

void ToolBar::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    Relayout();
}

void ToolBar::Relayout()
{
    int sum = 0;
    for (QWidget* item : qAsConst(items)) {
        if (!item) {
            continue;
        }
        const int h = qobject_cast<QToolButton*>(item) ? kButtonHeight : item->height();
        // Sizes are set before anything is measured, because FitItems and the placing loop read
        // item->height().
        item->resize(kButtonWidth, h);
        sum += h;
    }
    const int top = overflowButton->height();
    const int avail = height() - top;
    // With a height of 500, 40 goes to the overflow button and 460 remain; ten buttons and two
    // lines need 402 and fit. An exact fit goes to FitItems as well.
    if (sum < avail) {
        for (QWidget* item : qAsConst(items)) {
            if (item) {
                item->setVisible(true);
            }
        }
    } else {
        sum = FitItems(avail);
    }
    const int spacers = static_cast<int>(items.count(nullptr));
    // In that example two spacers get (460 - 402) / 2 = 29 pixels each. Any remainder of the
    // division stays unused at the bottom.
    const int gap = spacers > 0 ? (avail - sum) / spacers : 0;
    int y = top;
    for (QWidget* item : qAsConst(items)) {
        if (!item) {
            y += gap;
        } else if (!item->isHidden()) {
            item->move(0, y);
            y += item->height();
        }
    }
    // A hidden button had no room, so this position is at or beyond the strip's lower edge, where
    // the strip clips it: a height of 500 with items ending at 482 gives 522.
    ShowShortcutButtons(y + kShortcutButtonGap);
}

// Pinned items are placed first. Unpinned are buttons whose action is gone or whose priority has
// since dropped to low.
bool ToolBar::IsPinned(QWidget* item) const
{
    if (!item) {
        return false;
    }
    if (item->objectName() == QLatin1String(kSeparatorName)) {
        return true;
    }
    const auto* button = qobject_cast<QToolButton*>(item);
    return button && button->defaultAction() &&
           button->defaultAction()->priority() != QAction::LowPriority;
}

int ToolBar::FitItems(int avail)
{
    int used = 0;
    for (QWidget* item : qAsConst(items)) {
        if (!item) {
            continue;
        }
        const bool pinned = IsPinned(item);
        // Starts from a known state, which also undoes what ShowShortcutButtons made visible in
        // the last layout.
        item->setVisible(pinned);
        if (pinned) {
            used += item->height();
        }
    }
    if (avail < used) {
        // Top down; a smaller item further on may still fit.
        used = 0;
        for (QWidget* item : qAsConst(items)) {
            // isHidden reads the item's own flag, whereas isVisible would also depend on the
            // parents being shown.
            if (!item || item->isHidden()) {
                continue;
            }
            const int b = used + item->height();
            // With 100 available, two buttons use 80, a third would need 120 and is hidden, and a
            // separator line after it still fits at 81.
            if (b < avail) {
                used = b;
            } else {
                item->setVisible(false);
            }
        }
    } else {
        for (QWidget* item : qAsConst(items)) {
            if (!item || !item->isHidden()) {
                continue;
            }
            const int b = used + item->height();
            if (b >= avail) {
                // Unlike the loop above, this stops at the first item that does not fit, so no
                // later one is shown ahead of it.
                break;
            }
            item->setVisible(true);
            used = b;
        }
    }
    return used;
}

void ToolBar::ShowShortcutButtons(int y)
{
    for (QToolButton* button : qAsConst(shortcutButtons)) {
        // Qt ignores a shortcut whose widget is hidden, so these buttons are shown again, stacked
        // out of sight.
        if (button->isHidden()) {
            button->move(0, y);
            button->setVisible(true);
            y += button->height();
        }
    }
}

void ToolBar::ToggleOverflowMenu()
{
    // Reached with the menu already hidden when the press on this button closed it: the filter
    // leaves menuOpen set, and the click ends here instead of opening the menu again.
    if (menuOpen) {
        overflowButton->setChecked(false);
        menuOpen = false;
        overflowMenu->hide();
        return;
    }
    overflowButton->setChecked(true);
    // Set before exec, which runs its own event loop and returns only when the menu has closed.
    menuOpen = true;
    const QWidget* topLevel = window();
    QScreen* screen = topLevel && topLevel->windowHandle() ? topLevel->windowHandle()->screen()
                                                           : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // Shown once to learn the width it takes.
    overflowMenu->show();
    const int w = overflowMenu->width();
    QPoint p = mapToGlobal(QPoint(width(), 0));
    // Opens to the left when the right side lacks room: a strip ending at 1800 and a menu 150 wide
    // reach 1949, past a screen edge at 1919. An invalid screen rectangle keeps it on the right.
    if (available.isValid() && available.right() < p.x() + w - 1) {
        p = mapToGlobal(QPoint(-w, 0));
    }
    overflowMenu->exec(p);
}

void ToolBar::ShowTip(QToolButton* button)
{
    QAction* action = button ? button->defaultAction() : nullptr;
    if (!action) {
        return;
    }
    tipPos = button->mapToGlobal(QPoint(0, 0));
    tips->SetText(action->toolTip());
    tips->show();
    tipButton = button;
    tipActionName = action->objectName();
    PlaceTip(tipPos);
}

void ToolBar::PlaceTip(const QPoint& position)
{
    // The tip's lower edge meets the button's top: a button at y 300 and a tip 30 high give y 270.
    tips->move(position.x() + kTipOffsetX, position.y() - tips->GetTipSize().height());
    tips->repaint();
}

bool ToolBar::eventFilter(QObject* watched, QEvent* event)
{
    const QString name = watched->objectName();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        tips->hide();
        return false;
    case QEvent::MouseButtonDblClick:
        if (IsOverflowName(name)) {
            ToggleOverflowMenu();
        }
        // The second press of a double click arrives as this event. It is swallowed, so the button
        // sees no further press, and the overflow toggle is called directly instead.
        return true;
    case QEvent::Enter:
        if (!IsOverflowName(name)) {
            ShowTip(qobject_cast<QToolButton*>(watched));
        }
        return false;
    case QEvent::Leave:
        if (!IsOverflowName(name)) {
            tips->hide();
        }
        return false;
    case QEvent::Hide: {
        // A press on the overflow button closes the menu before the button's
        // click arrives, and that click must find the menu still open to
        // toggle it shut. Ended any other way (Escape, an entry chosen, a
        // press elsewhere), the menu is over here, pointer on the button or not.
        const QRect overflowRect(overflowButton->mapToGlobal(QPoint(0, 0)), overflowButton->size());
        const bool pressOnButton = overflowRect.contains(QCursor::pos()) &&
                                   (QGuiApplication::mouseButtons() & Qt::LeftButton);
        if (!pressOnButton) {
            QEvent leave(QEvent::Leave);
            // The sent event passes through this filter too, which takes no action for the
            // overflow button and lets it through.
            QApplication::sendEvent(overflowButton, &leave);
            overflowButton->setChecked(false);
            menuOpen = false;
        }
        return false;
    }
    case QEvent::ToolTip:
        // Our own bubble stands in for the native tooltip.
        return true;
    default:
        return QFrame::eventFilter(watched, event);
    }
}

}  // namespace PlayerApi
