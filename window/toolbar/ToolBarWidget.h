// Placeholder: the toolbar host is being built.
#pragma once

#include <QWidget>

class ToolBarController;
class WindowManagementWidget;
namespace PlayerApi {
class ToolBar;
}

class ToolBarWidget : public QWidget {
    Q_OBJECT

public:
    ToolBarWidget(double diagonalSize, QWidget* parent = nullptr);
    ~ToolBarWidget() override;

    PlayerApi::ToolBar* GetToolBar() const { return toolBar; }
    ToolBarController* GetToolBarController() const { return controller; }
    WindowManagementWidget* GetWindowManagementWidget() const { return windowManagement; }

private:
    PlayerApi::ToolBar* toolBar = nullptr;
    ToolBarController* controller = nullptr;
    WindowManagementWidget* windowManagement = nullptr;
    double diagonalSize = 0.0;
};
