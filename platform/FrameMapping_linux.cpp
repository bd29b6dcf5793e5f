#include "platform/FrameMapping.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr mode_t kMode = 0600;

QByteArray PosixName(const QString& name)
{
    return QByteArray("/") + name.toUtf8();
}

QString Reason(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}
}  // namespace

FrameMapping::FrameMapping(const QString& name) : name_(name) {}

FrameMapping::~FrameMapping()
{
    Unmap();
}

bool FrameMapping::Open(Access access, qint64 createSize)
{
    Unmap();
    created_ = false;
    const QByteArray name = PosixName(name_);
    const int openFlags = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    int fd = shm_open(name.constData(), openFlags, 0);
    if (fd < 0 && errno == ENOENT && createSize > 0) {
        // Exclusive, so a block the engine makes meanwhile is opened, not resized.
        fd = shm_open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kMode);
        if (fd >= 0) {
            if (ftruncate(fd, static_cast<off_t>(createSize)) != 0) {
                error_ = Reason("ftruncate");
                close(fd);
                shm_unlink(name.constData());
                return false;
            }
            created_ = true;
        } else if (errno == EEXIST) {
            fd = shm_open(name.constData(), openFlags, 0);
        }
    }
    if (fd < 0) {
        error_ = Reason("shm_open");
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        error_ = Reason("fstat");
        close(fd);
        return false;
    }
    // Anyone may put a name into the shared folder; only our own is trusted.
    if (info.st_uid != geteuid()) {
        error_ = QStringLiteral("owned by another user (uid %1)").arg(info.st_uid);
        close(fd);
        return false;
    }
    if (info.st_size <= 0) {
        error_ = QStringLiteral("empty");
        close(fd);
        return false;
    }
    const auto length = static_cast<size_t>(info.st_size);
    const int protection = access == Access::ReadWrite ? PROT_READ | PROT_WRITE : PROT_READ;
    void* data = mmap(nullptr, length, protection, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        error_ = Reason("mmap");
        close(fd);
        return false;
    }
    fd_ = fd;
    data_ = static_cast<uchar*>(data);
    size_ = static_cast<qint64>(info.st_size);
    error_.clear();
    return true;
}

bool FrameMapping::Unmap()
{
    bool unmapped = true;
    if (data_) {
        unmapped = munmap(data_, static_cast<size_t>(size_)) == 0;
        if (!unmapped) {
            error_ = Reason("munmap");
        }
        data_ = nullptr;
        size_ = 0;
    }
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    return unmapped;
}

qint64 FrameMapping::CurrentSize() const
{
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0) {
        return -1;
    }
    return static_cast<qint64>(info.st_size);
}

bool FrameMapping::Remove(const QString& name)
{
    return shm_unlink(PosixName(name).constData()) == 0;
}
