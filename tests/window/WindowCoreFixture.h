// Shared by the window-core tests: a device folder of their own loaded into
// the process-wide configuration (with a device name and window-record key
// of its own, since shared-memory names are machine-wide), the record the
// engine would read, and the skinned window assembled by hand from a screen
// widget and a skin view of the given device type, with a toolbar stand-in.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <memory>

#include "app/FoundationConfig.h"
#include "app/UiConfig.h"
#include "engine/SubWindMemory.h"
#include "tests/engine/DeviceFeatureFixture.h"
#include "tests/support/DeviceFolder.h"
#include "uikit/Skin.h"
#include "uikit/ThemeController.h"
#include "window/EmulatorWindowEvent.h"
#include "window/PlayerSkinnedWindow.h"
#include "window/SkinView.h"

namespace WindowCore {

constexpr int kToolBarWidth = 98;

class Device {
public:
    explicit Device(const QByteArray& config = "deviceType=phone\nhw.lcd.width=1080\n"
                                               "hw.lcd.height=2340\nhw.layout=portrait\n")
        : folder_(UniqueName(), config, "[Settting]\nlanguage.name=en\ntheme.name=light\n")
    {
        // As start-up does before the window is built.
        ThemeController::Init(0);
    }

    bool IsValid() const { return folder_.IsValid(); }
    QString Name() const { return folder_.Name(); }
    QString Folder() const { return folder_.Folder(); }
    QString Key() const { return QLatin1String(SubWindMemory::kKeyPrefix) + Name(); }
    UiConfig* Ui() const { return folder_.Ui(); }

    bool Write(const QString& relative, const QByteArray& content) const
    {
        return folder_.Write(relative, content);
    }

    // "hw.layout" as a fresh reader of config.ini finds it.
    QString StoredLayout() const
    {
        FoundationConfig config(Folder() + QStringLiteral("/config.ini"));
        config.Load();
        return config.GetLayout();
    }

private:
    static QString UniqueName()
    {
        static std::atomic_int serial{0};
        return QStringLiteral("WinCore%1_%2").arg(QCoreApplication::applicationPid()).arg(serial++);
    }

    TestSupport::DeviceFolder folder_;
};

// The record in the segment of key, as the engine decodes it; all zero when
// there is none.
inline SubWindInfo ReadRecord(const QString& key)
{
    const QByteArray bytes = FeatureTest::ReadSegment(key);
    return bytes.size() == SubWindMemory::kRecordBytes ? FeatureTest::Decode(bytes) : SubWindInfo();
}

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
// view inside the skinned window, laid out beside a toolbar of kToolBarWidth
// (or alone).
class Parts {
public:
    explicit Parts(const QString& type, int orientation = 0, QSize display = QSize(1080, 2340),
                   double diagonal = 6.5, bool withToolBar = true)
    {
        if (orientation == 1 || orientation == 3) {
            display.transpose();
        }
        Skin* skin = Skin::GetInstance();
        skin->Load(type, display.width(), display.height(), orientation);
        screen = new EmulatorWindowEvent;
        screen->SetDeviceInfo(skin->GetDisplayWidth(), skin->GetDisplayHeight(), orientation,
                              diagonal);
        screen->Setup();
        view = new SkinView(screen);
        view->SetDeviceInfo(skin->GetDisplayWidth(), skin->GetDisplayHeight(), orientation,
                            diagonal);
        view->Init();
        window = std::make_unique<TestWindow>(view);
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

}  // namespace WindowCore
