// The toolbar's overflow menu: themed colours and font, items drawn by its own
// proxy style, and a soft shadow where the device window's edge meets it.
// Owned by the toolbar. GUI thread.
#pragma once

#include <QMenu>
#include <QPixmap>

namespace PlayerApi {

class PlayerApiOverflowMenu : public QMenu {
public:
    static constexpr int kShadowWidth = 6;
    static constexpr int kShadowHeight = 12;
    static constexpr int kTopMargin = 6;
    static constexpr char kFontFamily[] = "Marlek Sans";
    static constexpr int kFontPixelSize = 14;

    explicit PlayerApiOverflowMenu(QWidget* parent);
    ~PlayerApiOverflowMenu() override;

    // Colours and font of the current theme.
    void ApplyThemePalette();
    const QPixmap& GetShadow() const { return shadow; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildShadow();

    QPixmap shadow;
};

}  // namespace PlayerApi
