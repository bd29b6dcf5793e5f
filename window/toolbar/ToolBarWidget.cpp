#include "window/toolbar/ToolBarWidget.h"

#include <QFrame>
#include <QVBoxLayout>

#include "window/EmulatorUiController.h"
#include "window/toolbar/ToolBar.h"
#include "window/toolbar/ToolBarController.h"
#include "window/toolbar/WindowManagementWidget.h"

namespace {
constexpr double kSmallestScaled = 4.49;
constexpr double kLargestScaled = 6.51;
constexpr double kMarginPerInch = 7.5;
constexpr double kMarginBase = 11.25;
}  // namespace

ToolBarWidget::ToolBarWidget(double diagonal, const ToolBarSources& sources, QWidget* parent)
    : QWidget(parent), diagonalSize(diagonal)
{
    toolBar = new PlayerApi::ToolBar;
    controller = new ToolBarController(toolBar, sources, nullptr);
    SetupLayout(sources.engine);
}

ToolBarWidget::ToolBarWidget(double diagonal, QWidget* parent)
    : ToolBarWidget(diagonal, EmulatorUiController::GetInstance()->GetToolBarSources(), parent)
{}

ToolBarWidget::~ToolBarWidget()
{
    delete toolBar;
    delete controller;
    delete windowManagement;
}

int ToolBarWidget::VerticalMargin(double diagonal)
{
    if (diagonal > kSmallestScaled && diagonal < kLargestScaled) {
        return static_cast<int>(kMarginPerInch * diagonal + kMarginBase);
    }
    return kWideMargin;
}

void ToolBarWidget::SetupLayout(const EngineRun& engine)
{
    const int margin = VerticalMargin(diagonalSize);
    setFixedWidth(toolBar->width() + kWideMargin);

    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(kSideMargin, margin, kSideMargin, margin);

    auto* content = new QFrame;
    content->setObjectName(QLatin1String(kContentFrameName));
    auto* inner = new QVBoxLayout(content);
    inner->setSpacing(0);
    inner->setContentsMargins(0, kContentTopMargin, 0, 0);

    windowManagement = new WindowManagementWidget(engine);

    inner->addWidget(windowManagement);
    inner->addSpacing(kButtonsSpacing);
    inner->addWidget(PlayerApi::ToolBar::NewSeparatorLine(nullptr));
    inner->addWidget(toolBar);
    outer->addWidget(content);

    connect(controller, &ToolBarController::UpdateTips, toolBar, &PlayerApi::ToolBar::OnUpdateTips);
}
