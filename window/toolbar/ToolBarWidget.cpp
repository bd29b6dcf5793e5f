#include "window/toolbar/ToolBarWidget.h"

#include <QVBoxLayout>

#include "window/toolbar/ToolBar.h"
#include "window/toolbar/ToolBarController.h"
#include "window/toolbar/WindowManagementWidget.h"

ToolBarWidget::ToolBarWidget(double diagonal, QWidget* parent)
    : QWidget(parent), diagonalSize(diagonal)
{
    toolBar = new PlayerApi::ToolBar;
    controller = new ToolBarController(toolBar, nullptr);
    windowManagement = new WindowManagementWidget;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(windowManagement);
    layout->addWidget(toolBar);
    setFixedWidth(48);
}

ToolBarWidget::~ToolBarWidget()
{
    delete toolBar;
    delete controller;
    delete windowManagement;
}
