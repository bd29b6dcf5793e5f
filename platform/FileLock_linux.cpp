#include "platform/FileLock.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/ProcessInfo.h"

namespace {
constexpr mode_t kLockFileMode = 0600;
// The kernel's table of the locks held, one a line: "1: FLOCK  ADVISORY  WRITE
// <pid> <major>:<minor>:<inode> 0 EOF", the device numbers in hexadecimal; a
// process waiting for a lock has a line of its own after it, marked "->".
constexpr char kLocksTable[] = "/proc/locks";
constexpr char kFlockType[] = "FLOCK";
constexpr int kLocksFields = 8;
constexpr int kLocksPidField = 4;
constexpr int kLocksFileField = 5;
constexpr size_t kMinNameBuffer = 1024;
constexpr size_t kMaxNameBuffer = 1 << 20;

QString ErrnoText(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

QString ProcPath(qint64 pid, const char* entry)
{
    return QStringLiteral("/proc/%1%2").arg(pid).arg(QLatin1String(entry));
}

QString UserName(uid_t uid)
{
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? size_t(suggested) : kMinNameBuffer);
    for (;;) {
        passwd entry{};
        passwd* found = nullptr;
        const int failed = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
        if (failed == ERANGE && buffer.size() < kMaxNameBuffer) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        return failed == 0 && found ? QString::fromLocal8Bit(found->pw_name) : QString();
    }
}
}  // namespace

FileLock::~FileLock()
{
    Unlock();
}

FileLock::Result FileLock::TryLock(const QString& path, Open open)
{
    Unlock();
    foundHeld = false;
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
        if (busy) {
            foundHeld = true;
            heldDevice = info.st_dev;
            heldInode = info.st_ino;
        }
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

FileLock::Holder FileLock::FindHolder() const
{
    return foundHeld ? FlockHolder(heldDevice, heldInode) : Holder();
}

FileLock::Holder FileLock::FindHolderOf(const QString& path)
{
    // Only what TryLock opens carries a lock: a link is not followed.
    struct stat entry {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0) {
        return Holder();
    }
    return FlockHolder(entry.st_dev, entry.st_ino);
}

FileLock::Holder FileLock::FlockHolder(quint64 device, quint64 inode)
{
    Holder holder;
    QFile table(QString::fromLatin1(kLocksTable));
    if (!table.open(QIODevice::ReadOnly)) {
        return holder;
    }
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Only flock's own locks stop a flock (a record lock on the same file
        // does not), and a waiter holds nothing.
        if (fields.size() < kLocksFields || fields.at(1) != kFlockType) {
            continue;
        }
        const QList<QByteArray> id = fields.at(kLocksFileField).split(':');
        bool majorOk = false;
        bool minorOk = false;
        bool inodeOk = false;
        if (id.size() != 3 || id.at(0).toUInt(&majorOk, 16) != major(device) ||
            id.at(1).toUInt(&minorOk, 16) != minor(device) ||
            id.at(2).toULongLong(&inodeOk) != inode || !majorOk || !minorOk || !inodeOk) {
            continue;
        }
        const qint64 pid = fields.at(kLocksPidField).toLongLong();
        if (pid <= 0) {
            continue;
        }
        uint uid = 0;
        bool known = Platform::EffectiveUidOf(pid, &uid);
        if (!known) {
            // Under hidepid=1 the folder shows and its files do not.
            struct stat process {};
            known = ::stat(QFile::encodeName(ProcPath(pid, "")).constData(), &process) == 0;
            uid = process.st_uid;
        }
        if (known) {
            holder.pid = pid;
            holder.uidKnown = true;
            holder.uid = uid;
            holder.userName = UserName(uid);
            holder.otherUser = uid != ::geteuid();
        } else if (::kill(pid_t(pid), 0) != 0 && errno == EPERM) {
            // Hidden by hidepid=2, there all the same: another user's.
            holder.pid = pid;
            holder.otherUser = true;
        }
        return holder;
    }
    return holder;
}
