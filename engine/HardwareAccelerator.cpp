/*
 * Finds out whether the host has a usable accelerator and reports it as text, where an empty
 * string means success. CheckHardwareAccelerator turns a message into an error box, while
 * DetectAccelerator tries the hypervisor first and then branches on the processor vendor. Devices,
 * processor and scripts are reached through host, and no result is kept between calls. The checks
 * are not read-only: a missing or older driver makes them run an installer.
 */
#include "engine/HardwareAccelerator.h"

#include <QDebug>
#include <QRegularExpression>
#include <QStringList>

#include "app/DevicePaths.h"
#include "platform/AcceleratorHost.h"
#include "uikit/ErrorCode.h"
#include "uikit/ErrorHandler.h"

namespace {
constexpr char kIntelVendor[] = "GenuineIntel";
constexpr char kAmdVendor[] = "AuthenticAMD";
constexpr char kHaxmDevice[] = "HAX";
constexpr char kGvmDevice[] = "gvm";
constexpr char kHaxmScript[] = "/tools/haxm/silent_install";
constexpr char kGvmScript[] = "/tools/gvm/silent_install";
// Given to the HAXM script to ask for its version; without it the same script installs.
constexpr char kVersionOption[] = "-v";
// HAXM's capability reply: status word (bit 0: the driver works), then the
// failure-info word (bit 0: VT off, bit 1: NX off), both little-endian.
constexpr quint16 kHaxmWorking = 0x1;
constexpr quint16 kHaxmVtDisabled = 0x1;
constexpr quint16 kHaxmNxDisabled = 0x2;

quint16 Word(const QByteArray& bytes, int at)
{
    // A reply too short for the word reads as 0, so no bit counts as set.
    if (bytes.size() < at + 2) {
        return 0;
    }
    // The casts to quint8 stop a byte of 0x80 or more from being sign-extended into the high half.
    // Bytes 02 01 give 0x0102.
    return static_cast<quint16>(static_cast<quint8>(bytes.at(at)) |
                                (static_cast<quint8>(bytes.at(at + 1)) << 8));
}

bool IsDecimal(const QString& text, int* value)
{
    // The pattern turns away signs, blanks and empty parts, some of which toInt would accept;
    // toInt then still fails on a number too large for int.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(text).hasMatch()) {
        return false;
    }
    bool ok = false;
    *value = text.toInt(&ok, 10);
    return ok;
}
}  // namespace

HardwareAccelerator::HardwareAccelerator(AcceleratorHost& host) : host(host) {}

bool HardwareAccelerator::CheckHardwareAccelerator(QString* failure)
{
    const QString message = DetectAccelerator();
    if (message.isEmpty()) {
        return true;
    }
    if (failure) {
        *failure = message;
    }
    // DetectAccelerator returns one of the four messages matched here; kGvmNotInstalled does not
    // get this far, as a failed GVM install replaces it.
    const char* code = nullptr;
    if (message.startsWith(QLatin1String(kHaxmNotInstalled))) {
        code = HAXM_INSTALL_ERR;
    } else if (message.startsWith(QLatin1String(kVtDisabled)) ||
               message.startsWith(QLatin1String(kNxDisabled))) {
        code = VT_NX_NOT_ENABLE;
    } else if (message.startsWith(QLatin1String(kGvmInstallFailed))) {
        code = GVM_INSTALL_ERR;
    }
    if (code) {
        ErrorHandler::GetInstance()->Handle(QString::fromLatin1(code), QString());
    }
    return false;
}

QString HardwareAccelerator::DetectAccelerator()
{
    if (IsWhpxAvailable()) {
        return QString();
    }
    switch (GetCpuVendor()) {
    case kIntel:
        return CheckHaxm();
    case kAmd:
        // The installer runs only when the device cannot be opened.
        if (!CheckGvm().isEmpty() && !InstallGvm()) {
            return QString::fromLatin1(kGvmInstallFailed);
        }
        return QString();
    default:
        // For another vendor no driver is looked for and the check passes.
        return QString();
    }
}

bool HardwareAccelerator::IsWhpxAvailable()
{
    if (host.IsHypervisorAvailable()) {
        qInfo() << "whpx available.";
        return true;
    }
    qInfo() << "whpx unavailable.";
    return false;
}

int HardwareAccelerator::GetCpuVendor()
{
    const QString vendor = host.CpuVendor();
    if (vendor == QLatin1String(kIntelVendor)) {
        return kIntel;
    }
    if (vendor == QLatin1String(kAmdVendor)) {
        return kAmd;
    }
    return kOtherVendor;
}

QString HardwareAccelerator::CheckHaxm()
{
    if (!host.CanOpenDevice(QLatin1String(kHaxmDevice))) {
        // After a fresh install neither the version nor the capability is asked for.
        return InstallHaxm() ? QString() : QString::fromLatin1(kHaxmNotInstalled);
    }
    if (!CheckHaxmVersion()) {
        // Also reached when the version cannot be read or is below the floor; no install is tried
        // for those.
        return QString::fromLatin1(kHaxmNotInstalled);
    }
    QString message;
    const QByteArray reply = host.HaxmCapability();
    if (!(Word(reply, 0) & kHaxmWorking)) {
        const quint16 info = Word(reply, 2);
        // VT is looked at first, so an info word of 3, with both off, reports VT.
        if (info & kHaxmVtDisabled) {
            message = QString::fromLatin1(kVtDisabled);
        } else if (info & kHaxmNxDisabled) {
            message = QString::fromLatin1(kNxDisabled);
        }
    }
    if (message.isEmpty()) {
        qInfo() << "Use haxm as hardware accelerator.";
    }
    return message;
}

bool HardwareAccelerator::InstallHaxm()
{
    const InstallerRun run = host.RunInstaller(GetAppDir() + QLatin1String(kHaxmScript), {});
    if (!run.err.isEmpty()) {
        qCritical().noquote() << "[Error] install haxm :" << QString::fromLocal8Bit(run.err);
    }
    // A script that had to be ended did not install anything we can count on.
    return run.started && run.finished && run.exitCode == 0;
}

bool HardwareAccelerator::CheckHaxmVersion()
{
    const InstallerRun run = host.RunInstaller(GetAppDir() + QLatin1String(kHaxmScript),
                                               {QString::fromLatin1(kVersionOption)});
    // Any error output makes the answer unusable, whatever the script printed besides.
    if (!run.err.isEmpty()) {
        qCritical().noquote() << "[Error] qeury haxm version:" << QString::fromLocal8Bit(run.err);
        return false;
    }
    const QString text = QString::fromLocal8Bit(run.out).trimmed();
    if (!run.started || !run.finished || text.isEmpty() || text.size() > kMaxVersionLength) {
        qDebug() << "[Debug] query haxm version error.";
        return false;
    }
    const QString top = QString::fromLatin1(kHaxmTopVersion);
    if (text == top) {
        return true;
    }
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const QStringList topParts = top.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const QStringList floorParts =
        QString::fromLatin1(kHaxmFloorVersion).split(QLatin1Char('.'), Qt::KeepEmptyParts);
    // Makes the indexing of floorParts and topParts below valid, since all three then have three
    // parts.
    if (parts.size() != floorParts.size()) {
        return false;
    }
    for (int i = 0; i < parts.size(); ++i) {
        int value = 0;
        // A part below the floor ends the check: 6.9.9 fails at its first part, as 6 is less than
        // 7.
        if (!IsDecimal(parts.at(i), &value) || value < floorParts.at(i).toInt()) {
            return false;
        }
        // 8.0.0 is accepted here at its first part, without an install.
        if (value > topParts.at(i).toInt()) {
            return true;
        }
    }
    // No part went above the top version, as with 7.5.1, so the shipped driver is installed and
    // its result decides.
    return InstallHaxm();
}

QString HardwareAccelerator::CheckGvm()
{
    if (!host.CanOpenDevice(QLatin1String(kGvmDevice))) {
        return QString::fromLatin1(kGvmNotInstalled);
    }
    qInfo() << "Use GVM as hardware accelerator.";
    return QString();
}

bool HardwareAccelerator::InstallGvm()
{
    const InstallerRun run = host.RunInstaller(GetAppDir() + QLatin1String(kGvmScript), {});
    if (!run.err.isEmpty()) {
        qCritical().noquote() << "[Error] install gvm :" << QString::fromLocal8Bit(run.err);
    }
    // A script that was started but did not finish counts as failed without looking at the device.
    if (run.started && !run.finished) {
        return false;
    }
    // The exit code is not consulted: being able to open the device is the proof. It may appear
    // late, so it is tried 6 times with a second's sleep after each miss, about 6 seconds at most.
    for (int i = 0; i < kGvmRechecks; ++i) {
        if (CheckGvm().isEmpty()) {
            return true;
        }
        host.SleepMs(kGvmRecheckMs);
    }
    return false;
}
