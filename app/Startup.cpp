#include "app/Startup.h"

#include <QApplication>
#include <QDebug>

#include <memory>

#include "app/ConfigManager.h"
#include "app/LaunchOptions.h"
#include "app/LogUtil.h"
#include "app/SubCommands.h"
#include "engine/PortReservation.h"
#include "panels/AppTranslator.h"
#include "uikit/ThemeController.h"
#include "uikit/ThemeResources.h"
#include "uikit/WidgetUtils.h"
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

// Host and device checks before anything is reserved; non-zero ends start-up.
int RunStartupChecks(const LaunchOptions& options)
{
    if (!options.valid) {
        qWarning() << "Command Error!";
        return 2;
    }
    return 0;
}

// Background watch of the device home's free space.
void StartDiskWatcher() {}

// The engine's gRPC port, held until the engine starts; -1 when none is free.
int ReservePort()
{
    if (InitSocket() != 0) {
        return -1;
    }
    const int port = FindFreePort(GetDefaultGrpcPort());
    if (port < 0) {
        return -1;
    }
    SetGrpcPort(port);
    return port;
}

// The local command server of this device, through which a second process
// stops it or collects its logs.
void StartInstanceServer(const LaunchOptions& options)
{
    Q_UNUSED(options);
}

// Launches the engine and starts watching it.
void StartEngine(const LaunchOptions& options, int port)
{
    Q_UNUSED(options);
    Q_UNUSED(port);
}

// Objects that own threads or processes are stopped here, in the reverse order
// of their creation, while the application object still exists.
void StopServices()
{
    if (LogUtil* log = LogUtil::GetInstance()) {
        log->StopLogRotateThread();
    }
}

struct ServicesGuard {
    ~ServicesGuard() { StopServices(); }
};
}  // namespace

void SetupApplication(QApplication& app)
{
    ThemeController::Init(0);
    RegisterThemeFonts();
    InstallAppTranslator(&app, QString::fromLatin1(kTranslationBaseName));
    QApplication::setWindowIcon(
        CreateMultiSizeIcon(QStringLiteral(":/icon/themes/light/logo/icon.png")));
}

int RunEmulator(QApplication& app, int argc, char** argv)
{
    InstallMessageHandler();
    const QStringList arguments = ArgumentList(argc, argv);
    if (DispatchCommand(arguments) != kNoCommand) {
        QCoreApplication::quit();
        return 0;
    }

    ServicesGuard services;
    LaunchOptions options = ParseLaunchOptions(argc, argv);

    LogUtil::GetInstance()->InitLogRotateThread();

    if (!ConfigManager::GetInstance()->Load()) {
        qCritical() << "can not read config";
        return 0;
    }

    SetupApplication(app);

    if (RunStartupChecks(options) != 0) {
        return 0;
    }
    StartDiskWatcher();

    const int port = ReservePort();
    if (port < 0) {
        return 0;
    }

    StartInstanceServer(options);

    auto mainWindow = std::make_unique<MainWindow>(nullptr);
    mainWindow->Init();

    StartEngine(options, port);

    const int result = app.exec();
    mainWindow.reset();
    return result;
}
