/*
 * Answers the accelerator check from device nodes, the CPUID instruction and installer scripts.
 * Device questions all go through OpenDevice, which joins the device folder and the name and
 * returns a descriptor that its caller must close. The object keeps no state between calls, so
 * they may come in any order.
 */
#include "platform/AcceleratorHost.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {
constexpr char kDeviceDirEnv[] = "OVM_HOST_DEVICE_DIR";
constexpr char kDefaultDeviceDir[] = "/dev";
constexpr char kKvmDevice[] = "kvm";
constexpr char kHaxmDevice[] = "HAX";
// One RunInstaller call can block its thread for both limits in turn, 30 s to start and 30 s to
// finish.
constexpr int kScriptStartMs = 30000;
constexpr int kScriptFinishMs = 30000;

QString DeviceDir()
{
    // Read anew at each open; a variable that is set but empty counts as unset.
    const QString dir = qEnvironmentVariable(kDeviceDirEnv);
    return dir.isEmpty() ? QString::fromLatin1(kDefaultDeviceDir) : dir;
}

// An existing device only: a missing one must never be created.
int OpenDevice(const QString& name)
{
    const QByteArray path = QFile::encodeName(DeviceDir() + QLatin1Char('/') + name);
    int fd;
    do {
        fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

class LinuxAcceleratorHost final : public AcceleratorHost {
public:
    bool IsHypervisorAvailable() override { return CanOpenDevice(QLatin1String(kKvmDevice)); }

    QString CpuVendor() override
    {
#if defined(__x86_64__) || defined(__i386__)
        unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
            return QString();
        }
        // CPUID leaf 0 spells the vendor in EBX, EDX, ECX order, lowest byte first: EBX 0x756e6547
        // gives 0x47 'G', then "enu". The array has no ending zero, hence the explicit length 12
        // below.
        char vendor[12];
        for (int i = 0; i < 4; ++i) {
            vendor[i] = static_cast<char>((ebx >> (8 * i)) & 0xff);
            vendor[4 + i] = static_cast<char>((edx >> (8 * i)) & 0xff);
            vendor[8 + i] = static_cast<char>((ecx >> (8 * i)) & 0xff);
        }
        return QString::fromLatin1(vendor, 12);
#else
        return QString();
#endif
    }

    bool CanOpenDevice(const QString& name) override
    {
        const int fd = OpenDevice(name);
        if (fd < 0) {
            return false;
        }
        ::close(fd);
        return true;
    }

    QByteArray HaxmCapability() override
    {
        QByteArray reply(kHaxmCapabilityBytes, '\0');
        const int fd = OpenDevice(QLatin1String(kHaxmDevice));
        if (fd < 0) {
            return reply;
        }
        int got = 0;
        // A read may return fewer bytes than asked: after 10 the next asks for 6 at offset 10. End
        // of file or an error stops the loop, and the bytes not reached keep their zeros.
        while (got < kHaxmCapabilityBytes) {
            const ssize_t n = ::read(fd, reply.data() + got, kHaxmCapabilityBytes - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            got += static_cast<int>(n);
        }
        ::close(fd);
        return reply;
    }

    InstallerRun RunInstaller(const QString& scriptBase, const QStringList& arguments) override
    {
        return RunInstallerScript(scriptBase, arguments, kScriptStartMs, kScriptFinishMs);
    }

    void SleepMs(int ms) override
    {
        QThread::msleep(static_cast<unsigned long>(ms));
    }
};
}  // namespace

std::unique_ptr<AcceleratorHost> CreateHostAccelerator()
{
    return std::make_unique<LinuxAcceleratorHost>();
}
