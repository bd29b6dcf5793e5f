#include "app/DeviceLock.h"

#include <QFileInfo>

#include "platform/FileLock.h"

namespace {
// Never destroyed: what runs at exit (the window record's removal, the
// engine's end, the last log lines) still belongs to this run, so the lock
// goes only with the process.
FileLock& HeldDeviceLock()
{
    static FileLock* const lock = new FileLock;
    return *lock;
}
}  // namespace

namespace DeviceLock {

QString LockFilePath(const QString& deviceDir)
{
    return deviceDir + QLatin1Char('/') + QLatin1String(kLockFileName);
}

Result Take(const QString& deviceDir, QString* error)
{
    FileLock& lock = HeldDeviceLock();
    lock.Unlock();
    if (!QFileInfo(deviceDir).isDir()) {
        return Result::NoFolder;
    }
    switch (lock.TryLock(LockFilePath(deviceDir), FileLock::Open::OwnLockFile)) {
    case FileLock::Result::Locked:
        return Result::Taken;
    case FileLock::Result::HeldElsewhere:
        return Result::Running;
    case FileLock::Result::Failed:
        break;
    }
    if (error) {
        *error = lock.ErrorString();
    }
    return Result::Failed;
}

}  // namespace DeviceLock
