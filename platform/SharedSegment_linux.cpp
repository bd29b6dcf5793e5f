#include "platform/SharedSegment.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr mode_t kMode = 0600;
}  // namespace

SharedSegment::SharedSegment(const QString& name) : name_(name) {}

SharedSegment::~SharedSegment()
{
    Detach();
}

bool SharedSegment::Create(int size)
{
    Detach();
    const int fd = shm_open(PosixShm::Name(name_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, kMode);
    if (fd < 0) {
        error_ = PosixShm::Reason("shm_open");
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        error_ = PosixShm::Reason("fstat");
        close(fd);
        return false;
    }
    if (info.st_size < size && ftruncate(fd, size) != 0) {
        error_ = PosixShm::Reason("ftruncate");
        close(fd);
        return false;
    }
    return PosixShm::MapWhole(fd, true, PosixShm::Owner::Anyone, &view_, &error_);
}

bool SharedSegment::Attach(bool readOnly)
{
    Detach();
    const int fd =
        shm_open(PosixShm::Name(name_).constData(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC, 0);
    if (fd < 0) {
        error_ = PosixShm::Reason("shm_open");
        return false;
    }
    return PosixShm::MapWhole(fd, !readOnly, PosixShm::Owner::Anyone, &view_, &error_);
}

void SharedSegment::Detach()
{
    QString ignored;
    PosixShm::Release(&view_, &ignored);
}

bool SharedSegment::Lock()
{
    if (view_.fd < 0) {
        error_ = QStringLiteral("not attached");
        return false;
    }
    while (flock(view_.fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            error_ = PosixShm::Reason("flock");
            return false;
        }
    }
    return true;
}

void SharedSegment::Unlock()
{
    if (view_.fd >= 0) {
        flock(view_.fd, LOCK_UN);
    }
}

bool SharedSegment::Remove(const QString& name)
{
    return PosixShm::Remove(name);
}
