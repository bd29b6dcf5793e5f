#include "window/MainWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "app/FoundationConfig.h"
#include "engine/BootSnapshotFlag.h"
#include "engine/QemuManager.h"
#include "engine/SnapshotTimer.h"
#include "engine/SubWindMemory.h"
#include "uikit/LoadingWidget.h"
#include "window/EmulatorUiController.h"
#include "window/SkinView.h"
#include "window/EmulatorWindowEvent.h"

namespace {
constexpr int kSizeDivisor = 3;
constexpr int kBezel = 18;

// The device frame around the guest screen.
class DeviceFrame : public QWidget {
public:
    DeviceFrame(QWidget* skinView, QWidget* screen, int orientation)
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
        setAttribute(Qt::WA_TranslucentBackground);
        setObjectName(QStringLiteral("PlayerSkinnedWindow"));
        setWindowTitle(g_ovmName);
        const FoundationConfig* config = ConfigManager::GetInstance()->GetFoundationConfig();
        QSize display(config ? config->GetLcdWidth() : 1080, config ? config->GetLcdHeight() : 2340);
        if (orientation % 2 == 1) {
            display.transpose();
        }
        const QSize screenSize = display / kSizeDivisor;
        resize(screenSize + QSize(2 * kBezel, 2 * kBezel));
        skinView->setParent(this);
        skinView->setGeometry(rect());
        screen->setParent(skinView);
        screen->setGeometry(QRect(QPoint(kBezel, kBezel), screenSize));
        connect(SnapshotTimer::GetInstance(), &SnapshotTimer::StartLoading, this,
                [this] { ShowLoading(); });
    }

protected:
    // While the engine runs, closing means stopping it; the process ends once
    // the engine has saved its snapshot.
    void closeEvent(QCloseEvent* event) override
    {
        QemuManager* qemu = QemuManager::GetInstance();
        if (qemu->IsRunning()) {
            event->ignore();
            qemu->Stop();
            return;
        }
        event->accept();
    }

    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        AdjustLoadingPos();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath body;
        body.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 36, 36);
        p.fillPath(body, QColor(0x2b, 0x2d, 0x33));
        QPainterPath screen;
        screen.addRoundedRect(QRectF(rect()).adjusted(kBezel, kBezel, -kBezel, -kBezel), 20, 20);
        p.fillPath(screen, Qt::black);
    }

private:
    void ShowLoading()
    {
        if (!loading_) {
            loading_ = new LoadingWidget(this);
        }
        loading_->show();
        AdjustLoadingPos();
    }

    // Centred over the device, moved only while shown.
    void AdjustLoadingPos()
    {
        if (!loading_ || !loading_->isVisible()) {
            return;
        }
        const int half = LoadingWidget::kSize / 2;
        loading_->move(mapToGlobal(QPoint(0, 0)) + QPoint(width() / 2 - half, height() / 2 - half));
    }

    LoadingWidget* loading_ = nullptr;  // child of this
};
}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent)
{
    EmulatorUiController* ui = EmulatorUiController::GetInstance();
    skinnedWindow_ =
        new DeviceFrame(ui->GetSkinView(), ui->GetScreen(), ui->GetScreen()->Orientation());
}

MainWindow::~MainWindow()
{
    EmulatorWindowEvent* screen = EmulatorUiController::GetInstance()->GetScreen();
    if (FoundationConfig* config = ConfigManager::GetInstance()->GetFoundationConfig()) {
        config->SetLayout(FoundationConfig::OrientationNames().at(screen->Orientation()));
    }
    delete skinnedWindow_;
}

void MainWindow::Init()
{
    SubWindMemory::GetInstance()->SetKey(QLatin1String(SubWindMemory::kKeyPrefix) + g_ovmName);
    skinnedWindow_->show();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = skinnedWindow_->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        skinnedWindow_->move(frame.topLeft());
    }
    BootSnapshotFlag::GetInstance()->Set(HasDefaultBootSnapshot());
    EmulatorUiController::GetInstance()->GetScreen()->WriteWindowInfo();
}
