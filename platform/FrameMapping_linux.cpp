/*
 * Opens, or creates and sizes, a named shared memory block and hands its descriptor to PosixShm
 * for mapping. The view then holds descriptor, address and size together, and the later queries
 * work from that descriptor. Each Open drops the previous mapping first, so pointers from Data do
 * not outlive it.
 */
#include "platform/FrameMapping.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

FrameMapping::FrameMapping(const QString& name) : name(name) {}

FrameMapping::~FrameMapping()
{
    Unmap();
}

bool FrameMapping::Open(Access access, qint64 createSize)
{
    Unmap();
    created = false;
    const QByteArray shmName = PosixShm::Name(name);
    const int openFlags = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    int fd = shm_open(shmName.constData(), openFlags, 0);
    if (fd < 0 && errno == ENOENT && createSize > 0) {
        // Exclusive, so a block the engine makes meanwhile is opened, not resized.
        fd = shm_open(shmName.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                      PosixShm::kCreateMode);
        if (fd >= 0) {
            // A new block is zero bytes long and needs its size before it is mapped. If that fails
            // the name is removed, or the next Open would find the empty block and skip creation.
            if (ftruncate(fd, static_cast<off_t>(createSize)) != 0) {
                error = PosixShm::Reason("ftruncate");
                close(fd);
                shm_unlink(shmName.constData());
                return false;
            }
            created = true;
        } else if (errno == EEXIST) {
            // Another process won the race: its block is opened at its own size, createSize goes
            // unused and created stays false.
            fd = shm_open(shmName.constData(), openFlags, 0);
        }
    }
    if (fd < 0) {
        error = PosixShm::Reason("shm_open");
        return false;
    }
    return PosixShm::MapWhole(fd, access == Access::ReadWrite, PosixShm::Owner::ThisUser, &view,
                              &error);
}

bool FrameMapping::Unmap()
{
    return PosixShm::Release(&view, &error);
}

qint64 FrameMapping::CurrentSize() const
{
    struct stat info {};
    if (view.fd < 0 || fstat(view.fd, &info) != 0) {
        return -1;
    }
    return static_cast<qint64>(info.st_size);
}

bool FrameMapping::IsCurrent() const
{
    if (view.fd < 0) {
        return false;
    }
    const int fd = shm_open(PosixShm::Name(name).constData(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // Device and inode identify the block; the descriptor held here keeps its inode from being
    // reused by a successor.
    struct stat named {};
    struct stat held {};
    const bool same = fstat(fd, &named) == 0 && fstat(view.fd, &held) == 0 &&
                      named.st_dev == held.st_dev && named.st_ino == held.st_ino;
    close(fd);
    return same;
}

bool FrameMapping::Remove(const QString& name)
{
    return PosixShm::Remove(name);
}
