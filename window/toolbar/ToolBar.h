// The vertical strip of tool buttons at the right of the device window. Each
// action becomes a tool button, an entry of the overflow menu or both, by its
// priority; buttons that do not fit are hidden but keep their shortcuts. Shows
// its own hover tips instead of native tooltips. GUI thread.
#pragma once

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <memory>

class QAction;
class QToolButton;
class TipsWidget;

namespace PlayerApi {

class PlayerApiOverflowMenu;

class ToolBar : public QFrame {
    Q_OBJECT
    Q_PROPERTY(QSize iconSize READ iconSize WRITE setIconSize)

public:
    static constexpr int kButtonWidth = 48;
    static constexpr int kButtonHeight = 40;
    static constexpr int kInitialWidth = 32;
    static constexpr int kTipOffsetX = 10;
    static constexpr char kOverflowName[] = "overflow";
    static constexpr char kOverflowMenuName[] = "overflowMenu";
    static constexpr char kSeparatorName[] = "separator";
    static constexpr char kButtonPrefix[] = "button-";

    explicit ToolBar(QWidget* parent = nullptr);
    ~ToolBar() override;

    // Low priority: a menu entry only; Normal: a button only; High: both.
    void AddAction(QAction* action);
    // A menu separator and a line in the strip.
    void AddSeparator();
    // A menu separator and a spacer that takes the strip's spare height.
    void AddMenuSeparator();
    // The one-pixel line between groups, here and in the column above the strip.
    static QFrame* NewSeparatorLine(QWidget* parent);
    // Null for an action without a tool button.
    QToolButton* GetButton(QAction* action) const;

    QSize iconSize() const { return currentIconSize; }
    void setIconSize(const QSize& size);

    QToolButton* GetOverflowButton() const { return overflowButton; }
    PlayerApiOverflowMenu* GetOverflowMenu() const { return overflowMenu.get(); }
    TipsWidget* GetTips() const { return tips.get(); }
    bool IsMenuOpen() const { return menuOpen; }
    // Buttons, separator lines and null spacers, in the order added.
    const QList<QWidget*>& GetItems() const { return items; }

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void OnSkinChanged();
    // Refreshes a tip on screen when it belongs to that action.
    void OnUpdateTips(QString name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Init();
    QToolButton* NewToolButton();
    void Relayout();
    bool IsPinned(QWidget* item) const;
    int FitItems(int avail);
    void ShowShortcutButtons(int y);
    void ToggleOverflowMenu();
    void ShowTip(QToolButton* button);
    void PlaceTip(const QPoint& position);

    QToolButton* overflowButton = nullptr;  // Qt child
    std::unique_ptr<PlayerApiOverflowMenu> overflowMenu;
    QList<QWidget*> items;  // buttons, separator lines, null spacers
    QList<QToolButton*> shortcutButtons;
    QHash<QAction*, QToolButton*> buttons;
    QSize currentIconSize;
    bool menuOpen = false;
    std::unique_ptr<TipsWidget> tips;
    QPoint tipPos;
    QString tipActionName;
    QPointer<QToolButton> tipButton;  // the button whose tip was shown last
};

}  // namespace PlayerApi
