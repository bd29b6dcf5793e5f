#include "main/StartRefusals.h"

#include <QApplication>
#include <QDebug>
#include <QString>
#include <QWidget>

#include "app/ConfigManager.h"
#include "app/DeviceLock.h"
#include "app/DevicePaths.h"
#include "app/SubCommands.h"
#include "app/UiConfig.h"
#include "platform/StopSignals.h"
#include "uikit/ErrorCode.h"
#include "uikit/ErrorHandler.h"
#include "uikit/ThemeController.h"
#include "uikit/ThemeResources.h"
#include "window/AppTranslator.h"

namespace {
constexpr char kBoxTranslations[] = "emulator";
constexpr char kChinese[] = "cn";
constexpr char kEnglish[] = "en";

// The running front end owns the device's settings: they are read here for
// the language, never loaded into the holder, whose set-up seeds and stores
// values. The theme is the default one for the same reason.
void SetupBoxLook(QApplication& app)
{
    ThemeController::Init(0);
    RegisterThemeFonts();
    UiConfig settings(
        QStringLiteral("%1/%2").arg(GetDeviceDir(), QLatin1String(ConfigManager::kUiConfigFile)),
        false);
    const bool chinese = settings.Load() && settings.GetLanguageName() == QLatin1String(kChinese);
    InstallAppTranslatorFor(&app, TranslationsDir(), QLatin1String(kBoxTranslations),
                            QLatin1String(chinese ? kChinese : kEnglish));
}
}  // namespace

bool ClaimDevice(QApplication& app, const QString& deviceName)
{
    const QString deviceDir = GetDeviceDir();
    QString error;
    switch (DeviceLock::Take(deviceDir, &error)) {
    case DeviceLock::Result::Taken:
    case DeviceLock::Result::NoFolder:  // the start-up checks say so
        return true;
    case DeviceLock::Result::Failed:
        qWarning().noquote() << "Cannot lock the device:" << DeviceLock::LockFilePath(deviceDir)
                             << error;
        return true;
    case DeviceLock::Result::Running:
        break;
    }
    qCritical().noquote() << "The device" << deviceName << "is already running";
    // Watching before the line goes out: whoever reads it may send the signal.
    Platform::StopSignalWatcher stopSignals([] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            box->close();
        }
    });
    PrintFailure(QString(), QStringLiteral("the device \"%1\" is already running").arg(deviceName));
    SetupBoxLook(app);
    ErrorHandler::GetInstance()->Handle(QLatin1String(EMULATOR_ALREADY_RUNNING), deviceName);
    return false;
}

void ReportUnreadableConfig(const QString& path)
{
    qCritical().noquote() << "can not read config" << path;
    PrintFailure(QString(), QStringLiteral("cannot read the configuration file %1").arg(path));
}
