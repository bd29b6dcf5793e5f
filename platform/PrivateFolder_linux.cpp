/*
 * Optionally makes the folder, then judges whatever stands at the path by one lstat: its type,
 * then its owner, then its mode. The first test that fails gives the reason, and an empty string
 * means all passed.
 */
#include "platform/PrivateFolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kOthersBits = 0077;

QString ErrorText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
}  // namespace

namespace Platform {
QString CheckPrivateFolder(const QString& path, MissingFolder missing)
{
    const QByteArray native = QFile::encodeName(path);
    if (missing == MissingFolder::Make) {
        // EEXIST goes on to the checks, since a file or link at the path gives it too. A folder
        // that was already there keeps its mode. A missing parent fails here, as mkdir makes one
        // level only.
        if (::mkdir(native.constData(), kPrivateFolderMode) == 0) {
            // The umask may have taken the owner's own bits away.
            ::chmod(native.constData(), kPrivateFolderMode);
        } else if (errno != EEXIST) {
            return QStringLiteral("cannot make the folder %1: %2").arg(path, ErrorText());
        }
    }
    // Not followed: a link is where its maker chose, not this user.
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0) {
        return QStringLiteral("the folder %1: %2").arg(path, ErrorText());
    }
    if (!S_ISDIR(info.st_mode)) {
        return QStringLiteral("%1 is not a folder").arg(path);
    }
    if (info.st_uid != ::geteuid()) {
        return QStringLiteral("the folder %1 belongs to user %2, not to this user (%3)")
            .arg(path)
            .arg(info.st_uid)
            .arg(::geteuid());
    }
    // Mode 0755 leaves 0055 and is refused; 0700 leaves 0.
    if ((info.st_mode & kOthersBits) != 0) {
        return QStringLiteral("the folder %1 is open to other users (mode %2)")
            .arg(path)
            .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    }
    return QString();
}

QString LoginRuntimeFolder()
{
    // Uses the effective uid, the one the owner check compares: uid 1000 gives "/run/user/1000".
    return QStringLiteral("/run/user/%1").arg(::geteuid());
}
}  // namespace Platform
