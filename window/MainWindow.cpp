#include "window/MainWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "app/FoundationConfig.h"

namespace {
constexpr int kSizeDivisor = 3;
constexpr int kBezel = 18;

// The device frame around the guest screen.
class DeviceFrame : public QWidget {
public:
    DeviceFrame()
    {
        setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
        setAttribute(Qt::WA_TranslucentBackground);
        setObjectName(QStringLiteral("PlayerSkinnedWindow"));
        setWindowTitle(g_ovmName);
        const FoundationConfig* config = ConfigManager::GetInstance()->GetFoundationConfig();
        const int width = config ? config->GetLcdWidth() : 1080;
        const int height = config ? config->GetLcdHeight() : 2340;
        resize(width / kSizeDivisor + 2 * kBezel, height / kSizeDivisor + 2 * kBezel);
    }

protected:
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
};
}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent), skinnedWindow_(new DeviceFrame) {}

MainWindow::~MainWindow()
{
    if (FoundationConfig* config = ConfigManager::GetInstance()->GetFoundationConfig()) {
        config->SetLayout(FoundationConfig::OrientationNames().at(0));
    }
    delete skinnedWindow_;
}

void MainWindow::Init()
{
    skinnedWindow_->show();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = skinnedWindow_->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        skinnedWindow_->move(frame.topLeft());
    }
}
