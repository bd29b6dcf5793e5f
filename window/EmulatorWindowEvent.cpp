#include "window/EmulatorWindowEvent.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include "app/ConfigManager.h"
#include "app/FoundationConfig.h"
#include "app/SignalStation.h"
#include "app/UiConfig.h"
#include "engine/BootSnapshotFlag.h"
#include "engine/EmulatorClient.h"
#include "engine/CameraModule.h"
#include "engine/InputModule.h"
#include "engine/KupClient.h"
#include "engine/NoSleepThread.h"
#include "engine/SubWindMemory.h"
#include "uikit/DragProcessDlg.h"
#include "uikit/ErrorCode.h"
#include "uikit/ErrorHandler.h"
#include "uikit/Skin.h"

namespace {
constexpr int kOrientations = 4;
constexpr int kQuarterTurn = 90;
}  // namespace

EmulatorWindowEvent::EmulatorWindowEvent(QWidget* parent) : QWidget(parent)
{
    // The engine draws into this widget's own native window.
    setAttribute(Qt::WA_NativeWindow);
    setAcceptDrops(true);
    if (const FoundationConfig* config = ConfigManager::GetInstance()->GetFoundationConfig()) {
        orientation = std::max(0, FoundationConfig::OrientationNames().indexOf(config->GetLayout()));
    }
}

EmulatorWindowEvent::~EmulatorWindowEvent()
{
    StopWatcher();
}

void EmulatorWindowEvent::Setup()
{
    if (setUp) {
        return;
    }
    setUp = true;
    // Before the connector client's own slot, so the refresh goes out first.
    connect(SignalStation::GetInstance(), &SignalStation::OnGrpcInit, this,
            &EmulatorWindowEvent::OnGrpcInit);
    KupClient* kup = KupClient::GetInstance();
    connect(kup, &KupClient::OpenProcessDlg, this, &EmulatorWindowEvent::OnOpenProcessDlg);
    connect(kup, &KupClient::DragProcessDlgClose, this, &EmulatorWindowEvent::OnDragProcessDlgClose);
    processDialog = std::make_unique<DragProcessDlg>(nullptr);
}

void EmulatorWindowEvent::SetOrientation(int value)
{
    orientation = ((value % kOrientations) + kOrientations) % kOrientations;
}

void EmulatorWindowEvent::WriteWindowInfo()
{
    // The engine takes the handle as 32 bits.
    const auto handle = static_cast<qint32>(static_cast<quint32>(winId()));
    const bool wearable = Skin::GetInstance()->IsWearable();
    const int inset = wearable ? 0 : kSizeInset;
    SubWindInfo info;
    info.windowId = BootSnapshotFlag::GetInstance()->Get() ? 0 : handle;
    info.x = wearable ? 0 : kRecordX;
    info.y = wearable ? 0 : kRecordY;
    info.width = width() - inset;
    info.height = height() - inset;
    info.width2 = info.width;
    info.height2 = info.height;
    info.scale = 1.0f;
    info.rotation = static_cast<float>(orientation * kQuarterTurn);
    info.flag = true;
    if (UiConfig* ui = ConfigManager::GetInstance()->GetUiConfig()) {
        ui->SetWindowId(handle);
        ui->SetScreenWidth(info.width);
        ui->SetScreenHeight(info.height);
    }
    SubWindMemory::GetInstance()->WriteRecord(info);
}

void EmulatorWindowEvent::StopWatcher()
{
    if (watcher) {
        watcher->Stop();
        delete watcher;
        watcher = nullptr;
    }
}

void EmulatorWindowEvent::OnGrpcInit(bool result)
{
    if (!result) {
        ErrorHandler::GetInstance()->Handle(QString::fromLatin1(EMULATOR_INIT_ERR), QString());
        return;
    }
    if (watcher) {
        return;  // one watcher per run
    }
    QtConcurrent::run(QThreadPool::globalInstance(),
                      [] { EmulatorClient::GetInstance()->EmulatorRefreshSubWind(); });
    InputModule* input = InputModule::GetInstance();
    input->SetOrientation(orientation);
    input->InitPhysicalModel();
    CameraModule* camera = CameraModule::GetInstance();
    if (camera->IsVirtualScene()) {
        camera->StreamCameraActiveEvent();
    }
    watcher = new NoSleepThread(nullptr);
    watcher->Start();
}

void EmulatorWindowEvent::OnOpenProcessDlg(QString title)
{
    if (!processDialog) {
        return;
    }
    processDialog->SetProcessType(title);
    processDialog->show();
}

void EmulatorWindowEvent::OnDragProcessDlgClose()
{
    if (processDialog) {
        processDialog->close();
    }
}

void EmulatorWindowEvent::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void EmulatorWindowEvent::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void EmulatorWindowEvent::dropEvent(QDropEvent* event)
{
    KupClient::GetInstance()->AppFileProcess(event->mimeData()->urls());
    event->acceptProposedAction();
}
