// For the window-core tests: the record the engine would read, and the skinned
// window assembled by hand from a screen widget and a skin view of the given
// device type, with a toolbar stand-in.
#pragma once

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>
#include <QWidget>

#include <memory>

#include "engine/EmulatorClient.h"
#include "uikit/Skin.h"
#include "window/EmulatorWindowEvent.h"
#include "window/PlayerSkinnedWindow.h"
#include "window/SkinView.h"

namespace TestSupport {

constexpr int kToolBarWidth = 98;

// A skinned window whose DPI factor a test chooses (0: the screen's own).
class TestWindow : public PlayerSkinnedWindow {
public:
    using PlayerSkinnedWindow::PlayerSkinnedWindow;
    int dpiFactor = 0;

protected:
    int CurrentDpiFactor() const override
    {
        return dpiFactor ? dpiFactor : PlayerSkinnedWindow::CurrentDpiFactor();
    }
};

// What the composition root builds, for one device type: the skin loaded for
// the display as seen in the orientation, the screen widget inside the skin
// view inside the skinned window, both reaching the engine through client,
// laid out beside a toolbar of kToolBarWidth (or alone).
class Parts {
public:
    Parts(EmulatorClient* client, const QString& type, int orientation = 0,
          QSize display = QSize(1080, 2340), double diagonal = 6.5, bool withToolBar = true)
    {
        if (orientation == 1 || orientation == 3) {
            display.transpose();
        }
        Skin* skin = Skin::GetInstance();
        skin->Load(type, display.width(), display.height(), orientation);
        screen = new EmulatorWindowEvent(client);
        screen->SetDeviceInfo(skin->GetDisplayWidth(), skin->GetDisplayHeight(), orientation,
                              diagonal);
        screen->Setup();
        view = new SkinView(screen);
        view->SetDeviceInfo(skin->GetDisplayWidth(), skin->GetDisplayHeight(), orientation,
                            diagonal);
        view->Init();
        window = std::make_unique<TestWindow>(client, view);
        window->SetSkinInfo(skin->GetImageWidth(), skin->GetImageHeight(), orientation, diagonal);
        window->InitGeometry();
        frameSize = window->size();
        auto* layout = new QHBoxLayout;
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(view, 32);
        if (withToolBar) {
            toolBar = new QWidget;
            toolBar->setFixedWidth(kToolBarWidth);
            layout->addWidget(toolBar, 32);
        }
        window->setLayout(layout);
        if (withToolBar) {
            window->AddToolBarWidth(toolBar->width());
        }
    }

    bool Show()
    {
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }

    EmulatorWindowEvent* screen = nullptr;  // child of view
    SkinView* view = nullptr;               // child of window once laid out
    QWidget* toolBar = nullptr;
    std::unique_ptr<TestWindow> window;
    QSize frameSize;  // the window before the toolbar was added
};

}  // namespace TestSupport
