#include "app/DeviceLock.h"

#include <QFileInfo>

namespace {
// Never destroyed: what runs at exit (the window record's removal, the
// engine's end, the last log lines) still belongs to this run, so the locks
// go only with the process.
struct HeldLocks {
    FileLock file;    // "emulator.lock"
    FileLock folder;  // the device folder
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

// A device folder reached through a link is locked where it is.
QString LockedFolderPath(const QString& deviceDir)
{
    const QString canonical = QFileInfo(deviceDir).canonicalFilePath();
    return canonical.isEmpty() ? deviceDir : canonical;
}

DeviceLock::Claim HeldBy(const FileLock& lock, const QString& path)
{
    DeviceLock::Claim claim;
    claim.heldPath = path;
    claim.holder = lock.FindHolder();
    claim.result =
        claim.holder.otherUser ? DeviceLock::Result::OtherUser : DeviceLock::Result::Running;
    return claim;
}
}  // namespace

namespace DeviceLock {

QString LockFilePath(const QString& deviceDir)
{
    return deviceDir + QLatin1Char('/') + QLatin1String(kLockFileName);
}

Claim Take(const QString& deviceDir)
{
    FileLock& file = Held().file;
    FileLock& folder = Held().folder;
    file.Unlock();
    folder.Unlock();
    Claim claim;
    if (!QFileInfo(deviceDir).isDir()) {
        claim.result = Result::NoFolder;
        return claim;
    }
    const QString lockPath = LockFilePath(deviceDir);
    QString fileError;
    const FileLock::Result device = LockDeviceFile(file, lockPath, &fileError);
    // Held elsewhere: the folder is left alone. A start a moment ahead of
    // this one, holding the file already, takes the folder next, and finding
    // it held for that moment would refuse itself too: no start would run.
    if (device == FileLock::Result::HeldElsewhere) {
        return HeldBy(file, lockPath);
    }
    const QString folderPath = LockedFolderPath(deviceDir);
    const FileLock::Result guarded = folder.TryLock(folderPath, FileLock::Open::Folder);
    if (guarded == FileLock::Result::HeldElsewhere) {
        file.Unlock();
        return HeldBy(folder, folderPath);
    }
    if (device == FileLock::Result::Locked || guarded == FileLock::Result::Locked) {
        claim.result = Result::Taken;
        return claim;
    }
    claim.error =
        QStringLiteral("%1: %2; %3: %4").arg(lockPath, fileError, folderPath, folder.ErrorString());
    return claim;
}

FileLock::Holder FindHolder(const QString& deviceDir, QString* heldPath)
{
    for (const QString& path : {LockFilePath(deviceDir), LockedFolderPath(deviceDir)}) {
        const FileLock::Holder holder = FileLock::FindHolderOf(path);
        if (holder.pid > 0) {
            *heldPath = path;
            return holder;
        }
    }
    return FileLock::Holder();
}

}  // namespace DeviceLock
