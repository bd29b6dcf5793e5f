/*
 * Draws the overflow menu's items itself and leaves other elements to the base style. Qt first
 * asks for metrics and item sizes, then calls the draw methods, where menu items are passed on to
 * DrawMenuItem. Separator lines and item backgrounds take their colours from the current theme,
 * with the item's palette as fallback, while text colours come from the palette alone.
 */
#include "window/toolbar/OverflowMenuStyle.h"

#include <QPainter>
#include <QStyleOption>

#include "uikit/Theme.h"
#include "uikit/ThemeController.h"

namespace PlayerApi {

namespace {
// Takes a pointer to a member so that the caller names the colour while the null check on the
// theme stays in one place.
QColor ThemeColor(QColor Theme::*member, const QColor& fallback)
{
    const Theme* theme = ThemeController::GetInstance()->GetCurrentTheme();
    return theme ? theme->*member : fallback;
}
}  // namespace

OverflowMenuStyle::OverflowMenuStyle(QStyle* base) : QProxyStyle(base) {}

OverflowMenuStyle::~OverflowMenuStyle() = default;

QSize OverflowMenuStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                          const QSize& size, const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    // The extra 6 pixels go to every contents type this style is asked about, so a 26-pixel item
    // becomes 32 high.
    result.setHeight(result.height() + kExtraItemHeight);
    return result;
}

int OverflowMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                   const QWidget* widget) const
{
    switch (metric) {
    case PM_SmallIconSize:
        return kIconSize;
    case PM_MenuPanelWidth:
    case PM_MenuHMargin:
        // No frame width and no side margin, so item backgrounds reach the panel's left and right
        // edges.
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void OverflowMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                      QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case PE_FrameMenu:
        // Drawing nothing here matches the zero panel width reported by pixelMetric.
        return;
    case PE_PanelMenu:
        painter->fillRect(option->rect, option->palette.window());
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void OverflowMenuStyle::drawControl(ControlElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const
{
    if (element == CE_MenuEmptyArea) {
        return;
    }
    if (element == CE_MenuItem) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            // DrawMenuItem changes the pen and font and restores neither, so the painter is saved
            // around it to keep one item's settings out of the next.
            painter->save();
            DrawMenuItem(item, painter, widget);
            painter->restore();
        }
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void OverflowMenuStyle::DrawMenuItem(const QStyleOptionMenuItem* item, QPainter* painter,
                                     const QWidget* widget) const
{
    const QRect rect = item->rect;
    const bool enabled = item->state & State_Enabled;
    const bool selected = item->state & State_Selected;
    const bool checked = item->checked;

    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        // Stays 0 for a separator without text, whose line then spans the whole item.
        int textWidth = 0;
        if (!item->text.isEmpty()) {
            painter->setFont(item->font);
            proxy()->drawItemText(painter, rect, Qt::AlignLeft | Qt::AlignVCenter, item->palette,
                                  enabled, item->text, QPalette::Text);
            textWidth = item->fontMetrics.horizontalAdvance(item->text);
        }
        painter->setPen(ThemeColor(&Theme::separatorColor, item->palette.color(QPalette::Mid)));
        const int y = rect.center().y();
        if (item->direction == Qt::RightToLeft) {
            painter->drawLine(rect.left(), y, rect.right() - textWidth, y);
        } else {
            // The line begins where the text ends: with the left edge at 0, a width of 200 and 50
            // pixels of text, it runs from 50 to 199.
            painter->drawLine(rect.left() + textWidth, y, rect.right(), y);
        }
        return;
    }

    // The two fills cover the same rectangle, so their order counts: an item both checked and
    // selected gets the selection colour on top.
    if (checked) {
        painter->fillRect(
            rect, ThemeColor(&Theme::background1Color, item->palette.color(QPalette::Highlight)));
    }
    if (selected && enabled) {
        painter->fillRect(
            rect, ThemeColor(&Theme::background4Color, item->palette.color(QPalette::Light)));
    }

    if (!item->icon.isNull()) {
        // The cell is as wide as the menu's widest icon column, and visualRect mirrors it for
        // right-to-left layouts.
        const QRect cell =
            visualRect(item->direction, rect,
                       QRect(rect.x() + kIconLeft, rect.y(), item->maxIconWidth, rect.height()));
        const QIcon::Mode mode =
            !enabled ? QIcon::Disabled : (selected ? QIcon::Active : QIcon::Normal);
        const int side = proxy()->pixelMetric(PM_SmallIconSize, item, widget);
        const QPixmap pixmap =
            item->icon.pixmap(QSize(side, side), mode, checked ? QIcon::On : QIcon::Off);
        // The pixmap can hold more device pixels than its logical size, or be smaller than
        // requested. Dividing by the ratio gives the logical size, 64 pixels at ratio 2 being 32,
        // and centring takes up any difference from the cell.
        QRect target(QPoint(0, 0), pixmap.size() / pixmap.devicePixelRatio());
        target.moveCenter(cell.center());
        painter->drawPixmap(target.topLeft(), pixmap);
    }

    QColor pen = (selected && enabled) || checked ? item->palette.color(QPalette::HighlightedText)
                                                  : item->palette.color(QPalette::Text);
    // Tested last so that a disabled item gets the disabled colour even when it is checked.
    if (!enabled) {
        pen = item->palette.color(QPalette::Disabled, QPalette::Text);
    }
    painter->setPen(pen);
    // Text starts after the icon column even in items without an icon, which keeps the titles
    // aligned. With a width of 200, an icon column of 40 and a tab width of 50, it starts at 48
    // and is 200 - 48 - 50 - 19 = 83 wide.
    const int xm = item->maxIconWidth + kIconLeft;
    const QRect textRect(rect.x() + xm, rect.y(),
                         rect.width() - xm - item->tabWidth - kTextRightMargin, rect.height());
    QString text = item->text;
    if (text.isEmpty()) {
        return;
    }
    int flags = Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
    if (!proxy()->styleHint(SH_UnderlineShortcut, item, widget)) {
        // The ampersand is still taken out of the text; only the underline is left off.
        flags |= Qt::TextHideMnemonic;
    }
    flags |= Qt::AlignLeft;
    painter->setFont(item->font);
    // Qt passes title and shortcut as one string split by a tab: in "Copy\tCtrl+C" the tab is at
    // 4, so the shortcut is read from 5 and the title cut to 4 characters.
    const int tab = text.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        // The shortcut, in the column that starts where the title ends.
        const QRect shortcutRect(textRect.topRight(), QPoint(rect.right(), textRect.bottom()));
        painter->drawText(visualRect(item->direction, rect, shortcutRect), flags,
                          text.mid(tab + 1));
        text = text.left(tab);
    }
    painter->drawText(visualRect(item->direction, rect, textRect), flags, text);
}

}  // namespace PlayerApi
