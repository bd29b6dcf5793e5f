#include "window/toolbar/WindowManagementWidget.h"

#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>

#include "app/DevicePaths.h"
#include "app/RunEnd.h"
#include "uikit/TipsWidget.h"
#include "window/toolbar/DeviceAction.h"

namespace {
constexpr int kButtonSpacing = 12;
constexpr int kSideMargin = 6;
}  // namespace

WindowManagementWidget::WindowManagementWidget(EngineRun engine, QWidget* parent)
    : QWidget(parent), engine(std::move(engine)), tips(std::make_unique<TipsWidget>(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(kButtonSpacing);
    layout->setContentsMargins(kSideMargin, 0, kSideMargin, 0);

    const auto addButton = [this, layout](const char* name) {
        auto* button = new QToolButton(this);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        button->setObjectName(QLatin1String(name));
        button->installEventFilter(this);
        layout->addWidget(button);
        return button;
    };
    minimizeButton = addButton(kMinimizeName);
    exitButton = addButton(kExitName);
    connect(minimizeButton, &QToolButton::clicked, this, &WindowManagementWidget::OnMinimize);
    connect(exitButton, &QToolButton::clicked, this, &WindowManagementWidget::OnExit);
    OnSkinChanged();
    RetranslateUi();
}

WindowManagementWidget::~WindowManagementWidget() = default;

void WindowManagementWidget::OnSkinChanged()
{
    minimizeButton->setIcon(DeviceAction::ThemedIcon(QLatin1String(kMinimizeIcon)));
    exitButton->setIcon(DeviceAction::ThemedIcon(QLatin1String(kCloseIcon)));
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
    if (engine.isRunning()) {
        engine.stop();
    } else {
        RunEnd::Quit();
    }
}

void WindowManagementWidget::ShowTip(QObject* watched)
{
    QToolButton* button = watched == minimizeButton ? minimizeButton
                          : watched == exitButton   ? exitButton
                                                    : nullptr;
    if (!button) {
        return;
    }
    const QPoint corner = button->mapToGlobal(QPoint(0, 0));
    tips->SetText(button->toolTip());
    tips->show();
    tips->move(corner.x() - kTipOffsetX, corner.y() - tips->GetTipSize().height());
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
