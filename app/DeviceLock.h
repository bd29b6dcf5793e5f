// One front end per device: a lock on a file in the device folder, taken
// before the start-up touches any file of the device and held until the
// process ends. The kernel drops it with the process however that ends, so a
// killed front end leaves nothing stale. GUI thread, during start-up.
#pragma once

#include <QString>

namespace DeviceLock {

constexpr char kLockFileName[] = "emulator.lock";

enum class Result {
    Taken,     // this process is the device's front end
    Running,   // another front end holds the device
    NoFolder,  // there is no device folder to guard
    Failed,    // the lock file cannot be opened or locked
};

QString LockFilePath(const QString& deviceDir);

// Takes the lock of the device folder for the rest of the process; a lock this
// process took before is given up first. On Failed, error says why.
Result Take(const QString& deviceDir, QString* error);

}  // namespace DeviceLock
