#include "platform/SharedSegment.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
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
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}
}  // namespace

SharedSegment::SharedSegment(const QString& name) : name_(name) {}

SharedSegment::~SharedSegment()
{
    Detach();
}

bool SharedSegment::Create(int size)
{
    Detach();
    const int fd = shm_open(PosixName(name_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, kMode);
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
    if (info.st_size < size && ftruncate(fd, size) != 0) {
        error_ = Reason("ftruncate");
        close(fd);
        return false;
    }
    return Map(fd, false);
}

bool SharedSegment::Attach(bool readOnly)
{
    Detach();
    const int fd = shm_open(PosixName(name_).constData(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC, 0);
    if (fd < 0) {
        error_ = Reason("shm_open");
        return false;
    }
    return Map(fd, readOnly);
}

bool SharedSegment::Map(int fd, bool readOnly)
{
    struct stat info {};
    if (fstat(fd, &info) != 0 || info.st_size <= 0) {
        error_ = info.st_size <= 0 ? QStringLiteral("empty segment") : Reason("fstat");
        close(fd);
        return false;
    }
    const size_t length = static_cast<size_t>(info.st_size);
    void* data = mmap(nullptr, length, readOnly ? PROT_READ : PROT_READ | PROT_WRITE, MAP_SHARED,
                      fd, 0);
    if (data == MAP_FAILED) {
        error_ = Reason("mmap");
        close(fd);
        return false;
    }
    fd_ = fd;
    data_ = data;
    size_ = static_cast<int>(info.st_size);
    error_.clear();
    return true;
}

void SharedSegment::Detach()
{
    if (data_) {
        munmap(data_, static_cast<size_t>(size_));
        data_ = nullptr;
        size_ = 0;
    }
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
}

bool SharedSegment::Lock()
{
    if (fd_ < 0) {
        error_ = QStringLiteral("not attached");
        return false;
    }
    while (flock(fd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            error_ = Reason("flock");
            return false;
        }
    }
    return true;
}

void SharedSegment::Unlock()
{
    if (fd_ >= 0) {
        flock(fd_, LOCK_UN);
    }
}

bool SharedSegment::Remove(const QString& name)
{
    return shm_unlink(PosixName(name).constData()) == 0;
}
