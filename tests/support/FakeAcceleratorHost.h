// An accelerator host that tests script: which hypervisor, vendor, driver
// devices and installer answers it has, and every question it was asked.
#pragma once

#include <QSet>
#include <QStringList>

#include "platform/AcceleratorHost.h"

namespace TestSupport {

class FakeAcceleratorHost : public AcceleratorHost {
public:
    bool hypervisor = false;
    QString vendor = QStringLiteral("GenuineIntel");
    QSet<QString> devices;  // "HAX", "gvm"
    QByteArray capability = QByteArray("\x01\x00\x00\x00", 4).leftJustified(16, '\0');
    InstallerRun versionRun;  // the "-v" run
    InstallerRun installRun;  // every other run
    // The GVM device appears after this many sleeps (-1: never).
    int gvmAfterSleeps = -1;

    QStringList calls;
    int sleeps = 0;

    static InstallerRun Finished(int exitCode, const QByteArray& out = {},
                                 const QByteArray& err = {})
    {
        InstallerRun run;
        run.started = true;
        run.finished = true;
        run.exitCode = exitCode;
        run.out = out;
        run.err = err;
        return run;
    }

    bool IsHypervisorAvailable() override
    {
        calls << QStringLiteral("hypervisor");
        return hypervisor;
    }
    QString CpuVendor() override
    {
        calls << QStringLiteral("vendor");
        return vendor;
    }
    bool CanOpenDevice(const QString& name) override
    {
        calls << QStringLiteral("open:") + name;
        if (name == QLatin1String("gvm") && gvmAfterSleeps >= 0 && sleeps >= gvmAfterSleeps) {
            return true;
        }
        return devices.contains(name);
    }
    QByteArray HaxmCapability() override
    {
        calls << QStringLiteral("capability");
        return capability;
    }
    InstallerRun RunInstaller(const QString& scriptBase, const QStringList& arguments) override
    {
        const QString script = scriptBase.section(QLatin1Char('/'), -3);
        calls << (QStringLiteral("run:") + script +
                  (arguments.isEmpty() ? QString() : QLatin1Char(' ') + arguments.join(' ')));
        return arguments.contains(QStringLiteral("-v")) ? versionRun : installRun;
    }
    void SleepMs(int ms) override
    {
        calls << QStringLiteral("sleep:%1").arg(ms);
        ++sleeps;
    }
};

}  // namespace TestSupport
