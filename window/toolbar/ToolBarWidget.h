// The column right of the device skin: the window buttons, a thin line and
// the toolbar with its controller. Created once by the UI composition root;
// lives inside the skinned window. GUI thread.
#pragma once

#include <QWidget>

#include "window/toolbar/ToolBarSources.h"

class ToolBarController;
class WindowManagementWidget;
namespace PlayerApi {
class ToolBar;
}

class ToolBarWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSideMargin = 24;
    static constexpr int kWideMargin = 50;  // also the width beside the toolbar's own
    static constexpr int kContentTopMargin = 8;
    static constexpr int kButtonsSpacing = 8;
    static constexpr char kContentFrameName[] = "toolbarContentFrame";

    ToolBarWidget(double diagonalSize, const ToolBarSources& sources, QWidget* parent = nullptr);
    // The short form, for code that has no sources at hand: those of the
    // program's composition root (EmulatorUiController::GetInstance()). The
    // composition root hands its host its own sources, so nothing calls it.
    ToolBarWidget(double diagonalSize, QWidget* parent);
    ~ToolBarWidget() override;

    PlayerApi::ToolBar* GetToolBar() const { return toolBar; }
    ToolBarController* GetToolBarController() const { return controller; }
    WindowManagementWidget* GetWindowManagementWidget() const { return windowManagement; }

    // Above and below the column: 7.5 × diagonal + 11.25 for screens between
    // 4.49 and 6.51 inches (both excluded), else 50.
    static int VerticalMargin(double diagonalSize);

private:
    void SetupLayout(const EngineRun& engine);

    PlayerApi::ToolBar* toolBar = nullptr;
    ToolBarController* controller = nullptr;
    WindowManagementWidget* windowManagement = nullptr;
    double diagonalSize = 0.0;
};
