/*
 * RunStartupChecks passes three gates in turn, the options, the accelerator and the table, and
 * returns at the first failure, so a later check can rely on what an earlier one established. Each
 * table entry joins a predicate to its log text, error code and result, and the loop treats them
 * alike except for two types with extra handling. Most predicates read shared state such as the
 * device name, the SDK folder and the configuration; the lister is bound in by a lambda.
 */
#include "engine/StartupChecks.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "app/ConfigManager.h"
#include "app/DevicePaths.h"
#include "app/FoundationConfig.h"
#include "engine/HardwareAccelerator.h"
#include "engine/KupClient.h"
#include "platform/VideoControllers.h"
#include "uikit/ErrorCode.h"
#include "uikit/ErrorHandler.h"

namespace {
constexpr char kRadeon520[] = "Radeon 520";
constexpr char kStatusOk[] = "Status=OK";
constexpr int kMinListingPieces = 5;
}  // namespace

QVector<StartupCheck> GetStartupChecks(VideoControllerLister& videoControllers)
{
    // The order matters: the device name is checked before the entries that build paths from it.
    // The lambda holds the lister by reference, so the table must not outlive it.
    return {
        {HasDeviceName, QStringLiteral("Command Error!"), QString::fromLatin1(COMMAND_ERR), 2},
        {DeviceExists, QStringLiteral("No Local Emulator Found"),
         QString::fromLatin1(DEVICE_NOT_EXIST), 3},
        {HasSdkRoot, QStringLiteral("Invalid Sdk Root Path!"), QString::fromLatin1(SDK_MISSING), 4},
        {HasSystemImage, QStringLiteral("Invalid System-image Path!"),
         QString::fromLatin1(INVALID_IMAGE), 7},
        {IsSdkRootUnchanged, QStringLiteral("Sdk dir change error!"),
         QString::fromLatin1(SDK_PATH_CHANGED), 9},
        {[&videoControllers] { return IsVideoControllerCompatible(videoControllers); },
         QStringLiteral("more than one video controller may not be compatible!"),
         QString::fromLatin1(VIDEO_CONTROLLER_ERR), 10},
        {HasKupKey, QStringLiteral("No kup key exists!"), QString::fromLatin1(ADBKEY_MISSING_ERROR),
         11},
    };
}

int RunStartupChecks(LaunchOptions options, AcceleratorHost& accelerator,
                     VideoControllerLister& videoControllers, QString* failure)
{
    const auto failed = [failure](const QString& what, const QString& code) {
        if (failure) {
            *failure = code.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(what, code);
        }
    };
    if (!options.valid) {
        ErrorHandler::GetInstance()->Handle(QString::fromLatin1(COMMAND_ERR), QString());
        failed(QStringLiteral("the command line cannot be read"), QString());
        // The same number, 2, and the same error code as the table's device-name entry, so the
        // result alone does not tell the two apart.
        return kStartupOptionsInvalid;
    }
    QString acceleratorFailure;
    if (!HardwareAccelerator(accelerator).CheckHardwareAccelerator(&acceleratorFailure)) {
        failed(QStringLiteral("no hardware accelerator: %1").arg(acceleratorFailure), QString());
        return kStartupAcceleratorFailed;
    }
    for (const StartupCheck& entry : GetStartupChecks(videoControllers)) {
        if (entry.check()) {
            continue;
        }
        qWarning().noquote() << entry.message;
        QString extra;
        if (entry.type == kStartupDeviceMissingType) {
            // The device-name entry comes earlier in the table, so the name is known here to be
            // non-empty and to have passed IsSafeDeviceName.
            CleanDeviceDir();
        } else if (entry.type == kStartupSdkChangedType) {
            // The error handler gets the present SDK folder along with the code.
            extra = GetSdkDir();
        }
        ErrorHandler::GetInstance()->Handle(entry.errorCode, extra);
        failed(entry.message, entry.errorCode);
        return entry.type;
    }
    return kStartupChecksPassed;
}

bool HasDeviceName()
{
    // An escaping name is no device name: nothing may be looked at or cleaned
    // outside the device home under it.
    return !g_ovmName.isEmpty() && IsSafeDeviceName(g_ovmName);
}

bool DeviceExists()
{
    return DeviceFilesExist();
}

bool HasSdkRoot()
{
    return !GetSdkDir().isEmpty();
}

bool HasSystemImage()
{
    const FoundationConfig* config = ConfigManager::GetInstance()->GetFoundationConfig();
    if (!config) {
        return false;
    }
    // cleanPath drops a trailing slash and doubled ones: an image folder of "images/a/" gives the
    // SDK folder followed by "/images/a/kernel-ranchu".
    const QString image = GetSdkDir() + QLatin1Char('/') +
                          QDir::cleanPath(config->GetImageSysDir()) + QLatin1Char('/') +
                          QLatin1String(kSystemImageFile);
    return QFileInfo(image).isFile();
}

bool IsSdkRootUnchanged()
{
    const QString file = GetOvmHome() + QLatin1Char('/') + g_ovmName + QLatin1Char('/') +
                         QLatin1String(kHardwareQemuIni);
    // Without this file there is no recorded SDK folder to compare with, which counts as
    // unchanged.
    if (!QFileInfo(file).isFile()) {
        return true;
    }
    const QString sdk = GetSdkDir();
    QString fromIni =
        QSettings(file, QSettings::IniFormat).value(QLatin1String(kSdkRootKey)).toString();
    if (!fromIni.isEmpty()) {
        fromIni = QDir::fromNativeSeparators(fromIni);
    }
    // QSettings takes a backslash in an INI value as an escape, so a Windows path can come out
    // altered. The value is therefore also fetched by its "key = " prefix, and a match of either
    // reading is enough.
    const QString raw = ReadValueFromFile(file, QLatin1String(kSdkRootKey) + QLatin1String(" = "));
    return IsSameDir(fromIni, sdk) || IsSameDir(raw, sdk);
}

bool IsVideoListingCompatible(const QString& listing)
{
    const QStringList pieces = listing.split(QStringLiteral("\r\n"), Qt::KeepEmptyParts);
    // Empty pieces count too: "\r\nName=Radeon 520\r\nStatus=OK\r\n" splits into four pieces,
    // fewer than five, and is accepted without a look at the names.
    if (pieces.size() < kMinListingPieces) {
        return true;
    }
    // The status must be in the piece right after the name. In a long enough listing, "Name=Radeon
    // 520" followed directly by "Status=OK" is refused, while an empty piece between them lets it
    // pass. The bound leaves out the last piece, which has no successor.
    for (int i = 0; i + 1 < pieces.size(); ++i) {
        if (pieces.at(i).contains(QLatin1String(kRadeon520)) &&
            pieces.at(i + 1).contains(QLatin1String(kStatusOk))) {
            return false;
        }
    }
    return true;
}

bool IsVideoControllerCompatible(VideoControllerLister& lister)
{
    return IsVideoListingCompatible(lister.List());
}

bool HasKupKey()
{
    // With a key already present, no host tool is started.
    if (HasAdbKey()) {
        return true;
    }
    KupClient* client = KupClient::GetInstance();
    // On the GUI thread before the window exists: a hung tool must not hang
    // start-up, so every listing here has the single check's limit.
    client->RestartAndFindDevice(KupClient::kCheckLimitMs);
    // Looked for again, since the key may have appeared during the restart. If it has not, the
    // tool is stopped before the check fails.
    if (HasAdbKey()) {
        return true;
    }
    client->KillKup();
    return false;
}
