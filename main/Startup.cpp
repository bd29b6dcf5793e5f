#include "main/Startup.h"

#include <QApplication>
#include <QDebug>

#include <functional>
#include <memory>

#include "app/ConfigManager.h"
#include "app/FoundationConfig.h"
#include "app/LaunchOptions.h"
#include "app/LogUtil.h"
#include "app/RunEnd.h"
#include "app/StopOrder.h"
#include "app/SubCommands.h"
#include "engine/CheckRuntimeEnv.h"
#include "engine/EmulatorClient.h"
#include "engine/KupClient.h"
#include "engine/PortReservation.h"
#include "engine/QemuManager.h"
#include "engine/StartupChecks.h"
#include "main/ApiServer.h"
#include "main/StartRefusals.h"
#include "platform/AcceleratorHost.h"
#include "platform/StopSignals.h"
#include "platform/VideoControllers.h"
#include "uikit/Skin.h"
#include "uikit/ThemeController.h"
#include "uikit/ThemeResources.h"
#include "uikit/WidgetUtils.h"
#include "window/AppTranslator.h"
#include "window/EmulatorUiController.h"
#include "window/MainWindow.h"

namespace {
constexpr char kTranslationBaseName[] = "emulator";

QStringList ArgumentList(int argc, char** argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i) {
        list << QString::fromUtf8(argv[i]);
    }
    return list;
}

// Background watch of the device home's free space.
void StartDiskWatcher()
{
    CheckRuntimeEnv::GetInstance()->InitDiskCheckThread();
}

// The engine's gRPC port, held until the engine starts; -1 when none is free,
// which the user has been told.
int ReservePort()
{
    const int first = GetFirstGrpcPort();
    const QString range = QStringLiteral("%1-%2").arg(first).arg(first + kPortSearchCount - 1);
    if (InitSocket() != 0) {
        ReportNoPort(range, false);
        return -1;
    }
    const int port = FindFreePort(first);
    if (port < 0) {
        ReportNoPort(range, true);
        return -1;
    }
    SetGrpcPort(port);
    return port;
}

// The local command server of this device, through which a second process
// stops it or collects its logs. The caller keeps it until after the window.
std::unique_ptr<ApiServer> StartInstanceServer(const LaunchOptions& options)
{
    auto server = std::make_unique<ApiServer>(options, EmulatorClient::GetInstance());
    server->Start();
    return server;
}

// The engine manager and the connector client exist before the window,
// whose feature modules call them: created first, they are stopped last.
void CreateEngineServices()
{
    KupClient::GetInstance();
    QemuManager::GetInstance();
}

// Launches the engine and starts watching it. The connector client looks for
// the device once the engine answers.
void StartEngine(const LaunchOptions& options, int port)
{
    QemuManager::GetInstance()->Start(QString(options.ovmName), port, QString(options.debug));
}

// Whatever owns a thread or a process registered its stop as it was created;
// they are stopped newest first while the application object still exists.
struct ServicesGuard {
    ~ServicesGuard() { StopOrder::GetInstance()->StopAll(); }
};
}  // namespace

void SetupApplication(QApplication& app)
{
    ThemeController::Init(0);
    RegisterThemeFonts();
    InstallAppTranslator(&app, TranslationsDir(), QString::fromLatin1(kTranslationBaseName));
    QApplication::setWindowIcon(
        CreateMultiSizeIcon(QStringLiteral(":/icon/themes/light/logo/icon.png")));
}

int RunEmulator(QApplication& app, int argc, char** argv)
{
    InstallMessageHandler();
    const QStringList arguments = ArgumentList(argc, argv);
    // A sub-command's own result is the exit code (0 done, 1 bad arguments,
    // 2 failed), so that scripts can tell.
    const int command = DispatchCommand(arguments);
    if (command != kNoCommand) {
        return command;
    }

    ServicesGuard services;
    // Ctrl+C in a terminal or a service manager's stop: before the engine
    // runs, it closes a box that holds the start up and ends the start at its
    // next step; from then on it ends the emulator the way "emulator stop"
    // does, with the engine's snapshot. Watching before any line goes out:
    // whoever reads one may send the signal.
    std::function<void()> onStop = [] {
        RunEnd::Quit();
        CloseModalBoxes();
    };
    Platform::StopSignalWatcher stopSignals([&onStop] { onStop(); });
    LaunchOptions options = ParseLaunchOptions(argc, argv);

    // One front end per device, claimed before anything of the device is
    // touched: the log's rotation, the settings, the channel, the window
    // record, the engine and its log.
    if (options.valid && !ClaimDevice(app, options.ovmName)) {
        return kStartRefusedExitCode;
    }

    LogUtil::GetInstance()->InitLogRotateThread();

    if (!ConfigManager::GetInstance()->Load()) {
        ReportUnreadableConfig(ConfigManager::GetInstance()->GetUnreadableFile());
        return kStartRefusedExitCode;
    }
    // The device type is known from here on: the skin decodes while the
    // look is set up and the host is checked.
    Skin::GetInstance()->StartDecoding(
        ConfigManager::GetInstance()->GetFoundationConfig()->GetDeviceType());

    SetupApplication(app);

    const std::unique_ptr<AcceleratorHost> accelerator = CreateHostAccelerator();
    const std::unique_ptr<VideoControllerLister> videoControllers =
        CreateHostVideoControllerLister();
    QString failedCheck;
    const int checks = RunStartupChecks(options, *accelerator, *videoControllers, &failedCheck);
    if (checks != 0) {
        return ReportFailedCheck(checks, failedCheck);
    }
    if (RunEnd::Asked()) {
        return RunEnd::ExitCode();
    }
    StartDiskWatcher();

    const int port = ReservePort();
    if (port < 0) {
        return kStartRefusedExitCode;
    }

    if (RunEnd::Asked()) {
        return RunEnd::ExitCode();
    }

    const std::unique_ptr<ApiServer> apiServer = StartInstanceServer(options);
    onStop = &ApiServer::StopEmulator;

    CreateEngineServices();
    // The first call builds the whole window.
    auto mainWindow = std::make_unique<MainWindow>(EmulatorUiController::GetInstance(), nullptr);
    mainWindow->Init();
    // A stop that closed a box of the window's start ends the start here.
    if (RunEnd::Asked()) {
        return RunEnd::ExitCode();
    }

    StartEngine(options, port);

    // A stop that closed the box of an engine that could not start came
    // before the loop: the run ends without entering it.
    const int result = RunEnd::Exec(app);
    mainWindow.reset();
    return result;
}
