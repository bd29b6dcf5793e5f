#include "window/toolbar/WindowManagementWidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QPixmap>
#include <QToolButton>

#include "app/DevicePaths.h"
#include "engine/QemuManager.h"
#include "uikit/Theme.h"
#include "uikit/ThemeController.h"
#include "uikit/TipsWidget.h"

namespace {
constexpr int kButtonSpacing = 12;
constexpr int kSideMargin = 6;
constexpr char kIconPath[] = "%1/%2-%3";

struct EngineHooks {
    std::function<bool()> isRunning;
    std::function<void()> stop;
};

EngineHooks& Hooks()
{
    static EngineHooks hooks;
    return hooks;
}

bool IsEngineRunning()
{
    return Hooks().isRunning ? Hooks().isRunning() : QemuManager::GetInstance()->IsRunning();
}

void StopEngine()
{
    if (Hooks().stop) {
        Hooks().stop();
    } else {
        QemuManager::GetInstance()->Stop();
    }
}
}  // namespace

WindowManagementWidget::WindowManagementWidget(QWidget* parent)
    : QWidget(parent), tips(std::make_unique<TipsWidget>(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const QIcon minimizeIcon = LoadIcon(QLatin1String(kMinimizeIcon));
    const QIcon closeIcon = LoadIcon(QLatin1String(kCloseIcon));

    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(kButtonSpacing);
    layout->setContentsMargins(kSideMargin, 0, kSideMargin, 0);

    minimizeButton = new QToolButton(this);
    minimizeButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    minimizeButton->setAutoRaise(true);
    minimizeButton->setObjectName(QLatin1String(kMinimizeName));
    minimizeButton->setToolTip(tr("tooltip.minimize"));
    minimizeButton->setIcon(minimizeIcon);
    connect(minimizeButton, &QToolButton::clicked, this, &WindowManagementWidget::OnMinimize);

    exitButton = new QToolButton(this);
    exitButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    exitButton->setAutoRaise(true);
    exitButton->setObjectName(QLatin1String(kExitName));
    exitButton->setToolTip(tr("tooltip.exit"));
    exitButton->setIcon(closeIcon);

    for (QToolButton* button : {minimizeButton, exitButton}) {
        button->installEventFilter(this);
        buttonNames.insert(button, button->objectName());
    }
    connect(exitButton, &QToolButton::clicked, this, &WindowManagementWidget::OnExit);

    layout->addWidget(minimizeButton);
    layout->addWidget(exitButton);
}

WindowManagementWidget::~WindowManagementWidget() = default;

QIcon WindowManagementWidget::LoadIcon(const QString& name)
{
    const Theme* theme = ThemeController::GetInstance()->GetCurrentTheme();
    const QString folder = theme ? theme->assetsDir : QString();
    QIcon icon;
    const QString normal = QString::fromLatin1(kIconPath).arg(folder, name, QLatin1String("default"));
    const QString hover = QString::fromLatin1(kIconPath).arg(folder, name, QLatin1String("hover"));
    if (QFile::exists(normal)) {
        icon.addPixmap(QPixmap(normal), QIcon::Normal, QIcon::Off);
    }
    if (QFile::exists(hover)) {
        icon.addPixmap(QPixmap(hover), QIcon::Active, QIcon::Off);
    }
    return icon;
}

void WindowManagementWidget::OnSkinChanged()
{
    minimizeButton->setIcon(LoadIcon(QLatin1String(kMinimizeIcon)));
    exitButton->setIcon(LoadIcon(QLatin1String(kCloseIcon)));
}

void WindowManagementWidget::RetranslateUi()
{
    minimizeButton->setToolTip(tr("tooltip.minimize"));
    exitButton->setToolTip(tr("tooltip.exit"));
}

QString WindowManagementWidget::DeviceFilePath()
{
    // Only a plain file name inside the device folder, never a path of its own.
    if (g_ovmName.isEmpty() || !IsSafeDeviceName(g_ovmName)) {
        return QString();
    }
    return GetDeviceDir() + QLatin1Char('/') + g_ovmName + QLatin1String(kDeviceFileSuffix);
}

void WindowManagementWidget::SetEngineHooks(std::function<bool()> isRunning,
                                            std::function<void()> stop)
{
    Hooks() = {std::move(isRunning), std::move(stop)};
}

void WindowManagementWidget::OnMinimize()
{
    if (QWidget* top = window()) {
        top->showMinimized();
    }
}

void WindowManagementWidget::OnExit()
{
    // A missing file is no error, and the exit goes on whatever happens here.
    const QString path = DeviceFilePath();
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.exists() && !file.remove()) {
            qWarning() << "could not remove" << path << file.errorString();
        }
    }
    if (IsEngineRunning()) {
        StopEngine();
    } else {
        QCoreApplication::quit();
    }
}

void WindowManagementWidget::ShowTip(QObject* watched)
{
    QWidget* button = buttonNames.key(watched->objectName(), nullptr);
    if (!button) {
        return;
    }
    tipPos = button->mapToGlobal(QPoint(0, 0));
    tips->SetText(button->toolTip());
    tips->show();
    tips->move(tipPos.x() - kTipOffsetX, tipPos.y() - tips->GetTipSize().height());
    tips->repaint();
}

bool WindowManagementWidget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::Leave:
        tips->hide();
        break;
    case QEvent::Enter:
        ShowTip(watched);
        break;
    case QEvent::ToolTip:
        // The themed bubble stands in for the native tooltip.
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void WindowManagementWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
}
