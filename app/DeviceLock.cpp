#include "app/DeviceLock.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include "platform/FileLock.h"

namespace {
// Never destroyed: what runs at exit (the window record's removal, the
// engine's end, the last log lines) still belongs to this run, so the locks
// go only with the process.
struct HeldLocks {
    FileLock device;  // "emulator.lock"
    FileLock guard;   // in this user's own folder
};

HeldLocks& Held()
{
    static HeldLocks* const locks = new HeldLocks;
    return *locks;
}

// Locks path, as this user's own lock file or, when it cannot be one, as the
// readable file that stands there; *error says why neither worked.
FileLock::Result LockDeviceFile(FileLock& lock, const QString& path, QString* error)
{
    const FileLock::Result own = lock.TryLock(path, FileLock::Open::OwnLockFile);
    if (own != FileLock::Result::Failed) {
        return own;
    }
    *error = lock.ErrorString();
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
        return own;
    }
    const FileLock::Result readable = lock.TryLock(path, FileLock::Open::ReadableFile);
    if (readable == FileLock::Result::Failed) {
        *error += QStringLiteral(", and as a file to read: ") + lock.ErrorString();
    }
    return readable;
}
}  // namespace

namespace DeviceLock {

QString LockFilePath(const QString& deviceDir)
{
    return deviceDir + QLatin1Char('/') + QLatin1String(kLockFileName);
}

QString GuardFilePath(const QString& deviceDir, const QString& guardFolder)
{
    const QString canonical = QFileInfo(deviceDir).canonicalFilePath();
    if (canonical.isEmpty() || guardFolder.isEmpty()) {
        return QString();
    }
    const QByteArray digest =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Md5).toHex();
    return guardFolder + QLatin1Char('/') + QLatin1String(kGuardPrefix) +
           QString::fromLatin1(digest) + QLatin1String(kGuardSuffix);
}

Result Take(const QString& deviceDir, const QString& guardFolder, QString* error)
{
    FileLock& lock = Held().device;
    FileLock& guard = Held().guard;
    lock.Unlock();
    guard.Unlock();
    if (!QFileInfo(deviceDir).isDir()) {
        return Result::NoFolder;
    }
    const QString lockPath = LockFilePath(deviceDir);
    QString lockError;
    const FileLock::Result device = LockDeviceFile(lock, lockPath, &lockError);
    // Held elsewhere: the guard is left alone. A start a moment ahead of this
    // one, holding the file already, takes the guard next, and finding it
    // held for that moment would refuse itself too: no start would run.
    if (device == FileLock::Result::HeldElsewhere) {
        lock.Unlock();
        return Result::Running;
    }
    const QString guardPath = GuardFilePath(deviceDir, guardFolder);
    FileLock::Result guarded = FileLock::Result::Failed;
    if (!guardPath.isEmpty()) {
        guarded = guard.TryLock(guardPath, FileLock::Open::OwnLockFile);
    }
    if (guarded == FileLock::Result::HeldElsewhere) {
        lock.Unlock();
        guard.Unlock();
        return Result::Running;
    }
    if (device == FileLock::Result::Locked || guarded == FileLock::Result::Locked) {
        return Result::Taken;
    }
    if (error) {
        *error =
            QStringLiteral("%1: %2; %3")
                .arg(lockPath, lockError,
                     guardPath.isEmpty() ? QStringLiteral("no folder of this user for its guard")
                                         : guardPath + QStringLiteral(": ") + guard.ErrorString());
    }
    return Result::Failed;
}

}  // namespace DeviceLock
