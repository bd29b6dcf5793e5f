/*
 * Sets up a themed menu and paints a window shadow along its left edge. The constructor installs
 * the item style, draws the shadow pixmap once and applies palette and font; paintEvent then cuts
 * that pixmap into a top cap, a stretched middle and a bottom cap. ApplyThemePalette can be called
 * again when the theme changes.
 */
#include "window/toolbar/PlayerApiOverflowMenu.h"

#include <QApplication>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

#include "uikit/Theme.h"
#include "uikit/ThemeController.h"
#include "window/toolbar/OverflowMenuStyle.h"

namespace PlayerApi {

namespace {
constexpr int kShadowAlpha = 32;
}

PlayerApiOverflowMenu::PlayerApiOverflowMenu(QWidget* parent) : QMenu(parent)
{
    auto* style = new OverflowMenuStyle(nullptr);
    // QWidget::setStyle takes no ownership, so the menu becomes the style's parent and deletes it.
    style->setParent(this);
    setStyle(style);
    BuildShadow();
    setContentsMargins(0, kTopMargin, 0, 0);
    ApplyThemePalette();
}

PlayerApiOverflowMenu::~PlayerApiOverflowMenu() = default;

void PlayerApiOverflowMenu::BuildShadow()
{
    shadow = QPixmap(kShadowWidth, kShadowHeight);
    // A new pixmap has undefined contents, and the gradient is blended over them.
    shadow.fill(Qt::transparent);
    // Centred on the left edge at row 6 with radius 6, so it fades to the right, upwards and
    // downwards within the 6 by 12 pixmap.
    QRadialGradient gradient(QPointF(0, kShadowWidth), kShadowWidth);
    gradient.setColorAt(0, QColor(0, 0, 0, kShadowAlpha));
    gradient.setColorAt(1, Qt::transparent);
    QPainter painter(&shadow);
    painter.fillRect(shadow.rect(), gradient);
}

void PlayerApiOverflowMenu::ApplyThemePalette()
{
    QPalette colours = palette();
    if (const Theme* theme = ThemeController::GetInstance()->GetCurrentTheme()) {
        colours.setColor(QPalette::All, QPalette::Window, theme->backgroundMenuColor);
        colours.setColor(QPalette::All, QPalette::HighlightedText, theme->foregroundSelectedColor);
        colours.setColor(QPalette::All, QPalette::Text, theme->onBackgroundColor);
        colours.setColor(QPalette::All, QPalette::Highlight, theme->background1Color);
        colours.setColor(QPalette::All, QPalette::Light, theme->background4Color);
        // Must follow the Text colour set for all groups, which would overwrite it.
        colours.setColor(QPalette::Disabled, QPalette::Text, theme->onBackgroundDisabledColor);
    }
    setPalette(colours);
    QFont menuFont{QString::fromLatin1(kFontFamily)};
    menuFont.setPixelSize(kFontPixelSize);
    setFont(menuFont);
}

void PlayerApiOverflowMenu::paintEvent(QPaintEvent* event)
{
    QMenu::paintEvent(event);
    const QWidget* active = QApplication::activeWindow();
    if (!active) {
        return;
    }
    const QRect frame = active->frameGeometry();
    const QRect menu = geometry();
    // Only a menu right of the device window casts the window's shadow on it.
    if (menu.x() < frame.right()) {
        return;
    }
    const int top = std::max(menu.top(), frame.top());
    const int bottom = std::min(menu.bottom(), frame.bottom());
    // The shadow covers just the rows menu and window share: a menu from 100 to 299 beside a
    // window from 150 to 249 gives y0 = 50 and h = 100.
    const int y0 = top - menu.top();
    const int h = bottom - top + 1;
    if (h <= 0) {
        return;
    }
    const int w = kShadowWidth;
    const int end = kShadowHeight - kShadowWidth;
    QPainter painter(this);
    painter.drawPixmap(QRect(0, y0 - w, w, w), shadow, QRect(0, 0, w, w));
    // Row 6, the darkest, is stretched over the shared height. The caps lie outside it, and where
    // the menu itself ends there they are clipped away.
    painter.drawPixmap(QRect(0, y0, w, h), shadow, QRect(0, w, w, 1));
    painter.drawPixmap(QRect(0, y0 + h, w, end), shadow, QRect(0, w, w, end));
}

}  // namespace PlayerApi
