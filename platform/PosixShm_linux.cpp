/*
 * Checks an open shared-memory descriptor, maps its block whole and later undoes both. MapWhole
 * runs Inspect first, so owner and size are settled before the mmap, and the View it fills is what
 * Release takes back. Reason reads errno, so it has to run straight after the failing call, before
 * a close can change the value.
 */
#include "platform/PosixShm.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PosixShm {

QByteArray Name(const QString& name)
{
    return QByteArray("/") + name.toUtf8();
}

QString Reason(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

bool Inspect(int fd, Owner owner, qint64* size, QString* error)
{
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        *error = Reason("fstat");
        return false;
    }
    // Anyone may put a name into the shared folder; only our own is trusted.
    if (owner == Owner::ThisUser && info.st_uid != geteuid()) {
        *error = QStringLiteral("owned by another user (uid %1)").arg(info.st_uid);
        return false;
    }
    *size = static_cast<qint64>(info.st_size);
    return true;
}

bool MapWhole(int fd, bool writable, Owner owner, View* view, QString* error)
{
    qint64 size = 0;
    if (!Inspect(fd, owner, &size, error)) {
        close(fd);
        return false;
    }
    // A block just made by shm_open has size 0 until it is given one, and mmap refuses a zero
    // length.
    if (size <= 0) {
        *error = QStringLiteral("empty");
        close(fd);
        return false;
    }
    const auto length = static_cast<size_t>(size);
    void* data =
        mmap(nullptr, length, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
    if (data == MAP_FAILED) {
        *error = Reason("mmap");
        close(fd);
        return false;
    }
    // Written only on success and without releasing what *view held, so pass an empty or released
    // view, or the old mapping and descriptor leak.
    view->fd = fd;
    view->data = data;
    view->size = size;
    error->clear();
    return true;
}

bool Release(View* view, QString* error)
{
    bool unmapped = true;
    // Memory and descriptor are tested apart, so a cleared view passes through and returns true.
    // On success *error keeps its old text.
    if (view->data) {
        unmapped = munmap(view->data, static_cast<size_t>(view->size)) == 0;
        if (!unmapped) {
            *error = Reason("munmap");
        }
    }
    if (view->fd >= 0) {
        close(view->fd);
    }
    *view = View();
    return unmapped;
}

bool Remove(const QString& name)
{
    return shm_unlink(Name(name).constData()) == 0;
}

}  // namespace PosixShm
