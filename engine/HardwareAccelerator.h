// The host accelerator check that runs before every other start-up check: the
// platform's own hypervisor, else by processor vendor the HAXM driver (Intel)
// or the GVM driver (AMD), installing a missing driver with the script shipped
// beside the application. GUI thread, during start-up; it blocks while a
// script runs.
#pragma once

#include <QString>

class AcceleratorHost;

class HardwareAccelerator {
public:
    static constexpr char kHaxmTopVersion[] = "7.6.6";
    static constexpr char kHaxmFloorVersion[] = "7.0.0";
    static constexpr int kMaxVersionLength = 10;
    static constexpr int kGvmRechecks = 6;
    static constexpr int kGvmRecheckMs = 1000;

    // Detection messages.
    static constexpr char kHaxmNotInstalled[] = "Haxm is not installed";
    static constexpr char kVtDisabled[] = "VT feature disabled in BIOS/UEFI";
    static constexpr char kNxDisabled[] = "NX feature disabled in BIOS/UEFI";
    static constexpr char kGvmInstallFailed[] = "GVM installed failed";
    static constexpr char kGvmNotInstalled[] = "GVM is not installed";

    enum CpuVendor { kIntel = 0, kAmd = 1, kOtherVendor = 2 };

    explicit HardwareAccelerator(AcceleratorHost& host);

    // True when an accelerator is usable; otherwise shows the error box of the
    // detection message, gives the message in *failure (when given) and
    // returns false.
    bool CheckHardwareAccelerator(QString* failure = nullptr);
    // Empty when an accelerator is usable, else the detection message.
    QString DetectAccelerator();

    bool IsWhpxAvailable();
    int GetCpuVendor();
    QString CheckHaxm();
    bool CheckHaxmVersion();
    bool InstallHaxm();
    QString CheckGvm();
    bool InstallGvm();

private:
    AcceleratorHost& host;
};
