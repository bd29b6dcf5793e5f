// One front end per device: locks taken before the start-up touches any file
// of the device and held until the process ends. The kernel drops them with
// the process however that ends, so a killed front end leaves nothing stale.
// GUI thread, during start-up.
#pragma once

#include <QString>

#include "platform/FileLock.h"

namespace DeviceLock {

constexpr char kLockFileName[] = "emulator.lock";

enum class Result {
    Taken,      // this process is the device's front end
    Running,    // another front end of this user holds the device
    OtherUser,  // a process of another user holds it
    NoFolder,   // there is no device folder to guard
    Failed,     // neither lock can be had: the device cannot be guarded
};

// What Take found.
struct Claim {
    Result result = Result::Failed;
    QString error;            // on Failed, why neither lock could be had
    QString heldPath;         // on Running and OtherUser, the file or folder found held
    FileLock::Holder holder;  // on Running and OtherUser, its holder when found
};

QString LockFilePath(const QString& deviceDir);

// Takes both locks of the device for the rest of the process, a lock this
// process took before being given up first: "emulator.lock" in the device
// folder (this user's own file, else any plain file there that can be read:
// one left by another user, a start under sudo for example), then the device
// folder itself, which every start meets whatever its environment and user.
// Running or OtherUser when another process holds either, after the file
// without a look at the folder; Taken when at least one is held.
Claim Take(const QString& deviceDir);

// The process that holds either lock of the device, "emulator.lock" first,
// and in *heldPath what it holds; found without taking or opening either, so
// a start meanwhile is never refused for it. pid 0 when nobody holds them.
FileLock::Holder FindHolder(const QString& deviceDir, QString* heldPath);

}  // namespace DeviceLock
