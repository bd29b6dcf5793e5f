// The overflow menu's look: flat panel, themed separators, 32-pixel icons and
// the shortcut text in a column of its own. Owned by the menu. GUI thread.
#pragma once

#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace PlayerApi {

class OverflowMenuStyle : public QProxyStyle {
    Q_OBJECT

public:
    static constexpr int kIconSize = 32;
    static constexpr int kExtraItemHeight = 6;
    static constexpr int kIconLeft = 8;
    static constexpr int kTextRightMargin = 19;

    // Null: over the application style.
    explicit OverflowMenuStyle(QStyle* base = nullptr);
    ~OverflowMenuStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;

private:
    void DrawMenuItem(const QStyleOptionMenuItem* item, QPainter* painter,
                      const QWidget* widget) const;
};

}  // namespace PlayerApi
