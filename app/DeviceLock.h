// One front end per device: locks taken before the start-up touches any file
// of the device and held until the process ends. The kernel drops them with
// the process however that ends, so a killed front end leaves nothing stale.
// GUI thread, during start-up.
#pragma once

#include <QString>

namespace DeviceLock {

constexpr char kLockFileName[] = "emulator.lock";
// The guard of a device in this user's own folder, followed by the MD5 of the
// device folder's canonical path.
constexpr char kGuardPrefix[] = "device-";
constexpr char kGuardSuffix[] = ".lock";

enum class Result {
    Taken,     // this process is the device's front end
    Running,   // another front end holds the device
    NoFolder,  // there is no device folder to guard
    Failed,    // neither lock can be had: the device cannot be guarded
};

QString LockFilePath(const QString& deviceDir);
// The guard of deviceDir in guardFolder: the same for every path that leads to
// the same folder. Empty when either is empty or the device folder is missing.
QString GuardFilePath(const QString& deviceDir, const QString& guardFolder);

// Takes both locks of the device for the rest of the process, a lock this
// process took before being given up first: "emulator.lock" in the device
// folder (this user's own file, else any plain file there that can be read:
// one left by another user, a start under sudo for example) and the guard in
// guardFolder, this user's own folder, which needs nothing of the device
// folder. Running when another process holds either; Taken when at least one
// is held; on Failed, error says why neither could be had.
Result Take(const QString& deviceDir, const QString& guardFolder, QString* error);

}  // namespace DeviceLock
