#include "platform/FileLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr mode_t kLockFileMode = 0600;

QString ErrnoText(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}
}  // namespace

FileLock::~FileLock()
{
    Unlock();
}

FileLock::Result FileLock::TryLock(const QString& path, Open open)
{
    Unlock();
    const QByteArray native = QFile::encodeName(path);
    // A lock file sits in a folder that others may write to: a link planted
    // under its name is not followed.
    int flags = O_RDWR | O_CLOEXEC;
    if (open == Open::OwnLockFile) {
        flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    } else if (open == Open::ReadableFile) {
        flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    } else if (open == Open::Folder) {
        flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    }
    int opened = -1;
    do {
        opened = ::open(native.constData(), flags, kLockFileMode);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) {
        // A link and a file both fail as "not a directory"; the reason is
        // told apart for the reader only.
        struct stat entry {};
        if (open == Open::Folder && errno == ENOTDIR && ::lstat(native.constData(), &entry) == 0) {
            error = S_ISLNK(entry.st_mode) ? QStringLiteral("a symbolic link")
                                           : QStringLiteral("not a folder");
        } else {
            error = ErrnoText("open");
        }
        return Result::Failed;
    }
    struct stat info {};
    if (fstat(opened, &info) != 0) {
        error = ErrnoText("fstat");
        ::close(opened);
        return Result::Failed;
    }
    if (open == Open::OwnLockFile || open == Open::ReadableFile) {
        if (!S_ISREG(info.st_mode)) {
            error = QStringLiteral("not a plain file");
            ::close(opened);
            return Result::Failed;
        }
        // Whoever owns a lock file this user makes could hold its lock for ever.
        if (open == Open::OwnLockFile && info.st_uid != geteuid()) {
            error = QStringLiteral("not a file of this user (uid %1)").arg(info.st_uid);
            ::close(opened);
            return Result::Failed;
        }
    }
    int locked = -1;
    do {
        locked = ::flock(opened, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const bool busy = errno == EWOULDBLOCK;
        error = busy ? QStringLiteral("already held") : ErrnoText("flock");
        ::close(opened);
        return busy ? Result::HeldElsewhere : Result::Failed;
    }
    fd = opened;
    error.clear();
    return Result::Locked;
}

void FileLock::Unlock()
{
    if (fd >= 0) {
        // Closing the only open of the file releases its lock.
        ::close(fd);
        fd = -1;
    }
}
