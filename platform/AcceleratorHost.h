// What the hypervisor-accelerator check asks of the host: whether the
// platform's own hypervisor is usable, the processor vendor, the HAXM and GVM
// driver devices, HAXM's capability reply and the driver installer scripts.
// Tests replace it with a fake. The host's own one is safe on any thread; the
// check uses it on the GUI thread during start-up.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

#include "platform/InstallerScript.h"

class AcceleratorHost {
public:
    // Size of HAXM's capability reply.
    static constexpr int kHaxmCapabilityBytes = 16;

    virtual ~AcceleratorHost() = default;

    // The hypervisor the platform offers itself (on Linux: KVM).
    virtual bool IsHypervisorAvailable() = 0;
    // The 12-character vendor text of the processor; empty when unknown.
    virtual QString CpuVendor() = 0;
    // Opens the driver's device for reading and writing and closes it again;
    // false when it cannot be opened. Device names: "HAX", "gvm".
    virtual bool CanOpenDevice(const QString& name) = 0;
    // HAXM's capability reply, always kHaxmCapabilityBytes long (zero-filled
    // where the driver gave nothing).
    virtual QByteArray HaxmCapability() = 0;
    // Runs the installer script whose path is given without its ending.
    virtual InstallerRun RunInstaller(const QString& scriptBase, const QStringList& arguments) = 0;
    virtual void SleepMs(int ms) = 0;
};

// The host's own facilities; the accelerator device folder is "/dev" unless
// the environment variable OVM_HOST_DEVICE_DIR names another.
std::unique_ptr<AcceleratorHost> CreateHostAccelerator();
