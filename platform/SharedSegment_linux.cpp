/*
 * Opens a named POSIX shared memory block, maps it through the PosixShm helpers and offers an
 * advisory lock on its descriptor. Create and Attach drop the earlier mapping first, then pass the
 * new descriptor and the shared view to MapWhole; Lock, Unlock and Detach work on that view. A
 * failed Create, Attach or Lock returns false with the reason in error.
 */
#include "platform/SharedSegment.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

SharedSegment::SharedSegment(const QString& name) : name(name) {}

SharedSegment::~SharedSegment()
{
    Detach();
}

bool SharedSegment::Create(int size)
{
    Detach();
    // Reset before the first shm_open, so a failed call does not keep the answer of an earlier
    // one.
    madeName = false;
    const QByteArray shmName = PosixShm::Name(name);
    int fd = shm_open(shmName.constData(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0 && errno == ENOENT) {
        // Exclusive, so a block someone makes meanwhile is opened and checked
        // below, never taken for our own.
        fd = shm_open(shmName.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                      PosixShm::kCreateMode);
        madeName = fd >= 0;
        if (fd < 0 && errno == EEXIST) {
            fd = shm_open(shmName.constData(), O_RDWR | O_CLOEXEC, 0);
        }
    }
    if (fd < 0) {
        error = PosixShm::Reason("shm_open");
        return false;
    }
    // Another user's block is neither grown nor written.
    qint64 current = 0;
    if (!PosixShm::Inspect(fd, PosixShm::Owner::ThisUser, &current, &error)) {
        close(fd);
        return false;
    }
    // Grown only, never shrunk: a block of 8192 bytes asked for with 4096 keeps its size, because
    // cutting it would make another process's mapped pages fault.
    if (current < size && ftruncate(fd, size) != 0) {
        error = PosixShm::Reason("ftruncate");
        close(fd);
        return false;
    }
    return PosixShm::MapWhole(fd, true, PosixShm::Owner::ThisUser, &view, &error);
}

bool SharedSegment::Attach(bool readOnly)
{
    Detach();
    const int fd =
        shm_open(PosixShm::Name(name).constData(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC, 0);
    if (fd < 0) {
        error = PosixShm::Reason("shm_open");
        return false;
    }
    return PosixShm::MapWhole(fd, !readOnly, PosixShm::Owner::Anyone, &view, &error);
}

void SharedSegment::Detach()
{
    // The message goes to a local, so error keeps its text.
    QString ignored;
    PosixShm::Release(&view, &ignored);
}

bool SharedSegment::Lock()
{
    if (view.fd < 0) {
        error = QStringLiteral("not attached");
        return false;
    }
    // Only a wait interrupted by a signal is tried again.
    while (flock(view.fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            error = PosixShm::Reason("flock");
            return false;
        }
    }
    return true;
}

void SharedSegment::Unlock()
{
    if (view.fd >= 0) {
        flock(view.fd, LOCK_UN);
    }
}

bool SharedSegment::Remove(const QString& name)
{
    return PosixShm::Remove(name);
}
