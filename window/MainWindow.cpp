/*
 * Places the skin view and the toolbar in one layout that the skinned window takes over, so
 * deleting that window in the destructor deletes both with it.
 */
#include "window/MainWindow.h"

#include <QHBoxLayout>

#include "app/DevicePaths.h"
#include "engine/BootSnapshotFlag.h"
#include "engine/SubWindMemory.h"
#include "window/EmulatorUiController.h"
#include "window/EmulatorWindowEvent.h"
#include "window/PlayerSkinnedWindow.h"
#include "window/SkinView.h"
#include "window/toolbar/ToolBarWidget.h"

MainWindow::MainWindow(EmulatorUiController* ui, QWidget* parent) : QWidget(parent), ui(ui)
{
    SetupLayout();
}

MainWindow::~MainWindow()
{
    // Comes before the delete, while the skinned window still exists.
    ui->SaveOrientation();
    delete skinnedWindow;
    skinnedWindow = nullptr;
}

void MainWindow::SetupLayout()
{
    skinnedWindow = ui->GetSkinnedWindow();
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ui->GetSkinView(), kLayoutStretch);
    ToolBarWidget* toolBar = ui->GetToolBarWidget();
    layout->addWidget(toolBar, kLayoutStretch);
    skinnedWindow->setLayout(layout);
    // The toolbar's width is passed on only after the layout is set; the call fits the frame again
    // and then widens the window by that width.
    skinnedWindow->AddToolBarWidth(toolBar->width());
}

void MainWindow::Init()
{
    SubWindMemory::GetInstance()->SetKey(QLatin1String(SubWindMemory::kKeyPrefix) + g_ovmName);
    skinnedWindow->show();
    skinnedWindow->UpdateMask();
    skinnedWindow->CenterOnScreen();
    // Before the record: a quick boot publishes no window handle.
    BootSnapshotFlag::GetInstance()->Set(HasDefaultBootSnapshot());
    ui->GetWindowEvent()->PublishWindow();
}
