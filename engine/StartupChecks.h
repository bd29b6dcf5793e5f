// The host and device checks that run before the port is reserved and the
// window is built: the launch options, the accelerator, then a fixed table of
// checks on the device folder, the SDK, the system image, the video
// controllers and the connector key. The first failure is shown as a modal
// error box. GUI thread, during start-up; it blocks while host tools run.
#pragma once

#include <QString>
#include <QVector>

#include <functional>

#include "app/LaunchOptions.h"

class AcceleratorHost;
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
// the failing entry's type. The accelerator check runs on the given host, the
// video-controller check on the given lister. *failure (when given) says in
// a few words which check failed.
int RunStartupChecks(LaunchOptions options, AcceleratorHost& accelerator,
                     VideoControllerLister& videoControllers, QString* failure = nullptr);

// The table, in the order it runs; its video-controller check asks the lister.
QVector<StartupCheck> GetStartupChecks(VideoControllerLister& videoControllers);

bool HasDeviceName();
bool DeviceExists();
bool HasSdkRoot();
bool HasSystemImage();
bool IsSdkRootUnchanged();
bool IsVideoControllerCompatible(VideoControllerLister& lister);
bool HasKupKey();

// The video-controller rule on a listing of "Name=" and "Status=" lines.
bool IsVideoListingCompatible(const QString& listing);
