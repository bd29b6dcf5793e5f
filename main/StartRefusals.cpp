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
#include "engine/StartupChecks.h"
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

// A refusal's line, in the device log and on standard error.
void TellRefusal(const QString& what)
{
    qCritical().noquote() << what;
    PrintFailure(QString(), what);
}

// "user nobody (uid 65534, process 4242)", with what is known of the holder.
QString HolderText(const FileLock::Holder& holder)
{
    if (!holder.uidKnown) {
        return QStringLiteral("a process of another user (process %1)").arg(holder.pid);
    }
    const QString user = holder.userName.isEmpty() ? QString::number(holder.uid) : holder.userName;
    return QStringLiteral("user %1 (uid %2, process %3)")
        .arg(user, QString::number(holder.uid), QString::number(holder.pid));
}
}  // namespace

bool ClaimDevice(QApplication& app, const QString& deviceName)
{
    const QString deviceDir = GetDeviceDir();
    const DeviceLock::Claim claim = DeviceLock::Take(deviceDir);
    switch (claim.result) {
    case DeviceLock::Result::Taken:
    case DeviceLock::Result::NoFolder:  // the start-up checks say so
        return true;
    case DeviceLock::Result::Failed: {
        // Unguarded, a second start would take the running device's files over.
        const QString what = QStringLiteral(
                                 "the device \"%1\" cannot be locked against a second start: %2; "
                                 "remove %3 or make it a plain file of this user, then start again")
                                 .arg(deviceName, claim.error, DeviceLock::LockFilePath(deviceDir));
        TellRefusal(what);
        return false;
    }
    case DeviceLock::Result::OtherUser: {
        // No box: its "use its window" is not for this user, whose desktop
        // that window is not on.
        const QString what =
            QStringLiteral(
                "the device \"%1\" is in use by another user: %2 is locked by %3; stop the "
                "emulator there as that user (\"emulator stop %1\"), then start again")
                .arg(deviceName, claim.heldPath, HolderText(claim.holder));
        TellRefusal(what);
        return false;
    }
    case DeviceLock::Result::Running:
        break;
    }
    qCritical().noquote() << "The device" << deviceName << "is already running";
    PrintFailure(QString(), QStringLiteral("the device \"%1\" is already running").arg(deviceName));
    SetupBoxLook(app);
    ErrorHandler::GetInstance()->Handle(QLatin1String(EMULATOR_ALREADY_RUNNING), deviceName);
    return false;
}

int ReportFailedCheck(int check, const QString& what)
{
    if (check == kStartupOptionsInvalid) {
        PrintFailure(QString(), QStringLiteral("%1; usage: emulator -ovm <device name> "
                                               "[-path <device home>] [-debug <value>]")
                                    .arg(what));
        return kCommandCheckFailed;
    }
    PrintFailure(QString(), QStringLiteral("the device cannot start: %1").arg(what));
    return kStartRefusedExitCode;
}

void ReportNoPort(const QString& range, bool searched)
{
    const QString what = searched ? QStringLiteral("no free port for the engine in %1").arg(range)
                                  : QStringLiteral(
                                        "no port can be reserved for the engine (%1): "
                                        "the socket cannot be made")
                                        .arg(range);
    TellRefusal(what);
    ErrorHandler::GetInstance()->Handle(QLatin1String(NO_FREE_PORT), range);
}

void ReportUnreadableConfig(const QString& path)
{
    qCritical().noquote() << "can not read config" << path;
    PrintFailure(QString(), QStringLiteral("cannot read the configuration file %1").arg(path));
}
