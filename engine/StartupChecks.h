// The host and device checks that run before the port is reserved and the
// window is built: the launch options, the accelerator, then a fixed table of
// checks on the device folder, the SDK, the system image, the video
// controllers and the connector key. The first failure is shown as a modal
// error box. GUI thread, during start-up; it blocks while host tools run.
#pragma once

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

#include "app/LaunchOptions.h"

class VideoControllerLister;

struct StartupCheck {
    std::function<bool()> check;
    QString message;    // logged when the check fails
    QString errorCode;  // shown
    int type;           // returned; 3 and 9 also select extra handling
};

// Results of RunStartupChecks besides the table's types.
constexpr int kStartupChecksPassed = 0;
constexpr int kStartupAcceleratorFailed = 1;
constexpr int kStartupOptionsInvalid = 2;
constexpr int kStartupDeviceMissingType = 3;
constexpr int kStartupSdkChangedType = 9;

constexpr char kSystemImageFile[] = "kernel-ranchu";
constexpr char kHardwareQemuIni[] = "hardware-qemu.ini";
constexpr char kSdkRootKey[] = "orvaneos.sdk.root";

// 0 when everything passes; 2 for invalid options, 1 for the accelerator, or
// the failing entry's type.
int RunStartupChecks(LaunchOptions options);

// The table, in the order it runs.
const QVector<StartupCheck>& GetStartupChecks();

bool HasDeviceName();
bool DeviceExists();
bool HasSdkRoot();
bool HasSystemImage();
bool IsSdkRootUnchanged();
bool IsVideoControllerCompatible();
bool HasKupKey();

// The video-controller rule on a listing of "Name=" and "Status=" lines.
bool IsVideoListingCompatible(const QString& listing);

// The lister the video check uses: the host's unless a test set another.
void SetVideoControllerLister(std::unique_ptr<VideoControllerLister> lister);
