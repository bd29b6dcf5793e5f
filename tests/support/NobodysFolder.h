// A folder that another user ("nobody") can reach, for the tests that act as
// that user: a temp folder inside a folder closed to others (0700, as a
// per-user temp folder set at login is) cannot be, so the first of the
// temp folder and the system's shared ones that nobody can pass through is
// taken.
#pragma once

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include <unistd.h>

#include "tests/support/OtherUser.h"

namespace TestSupport {

// A new folder (mode 0711: nobody passes through, lists nothing) that nobody
// can reach; null when there is none. Where the process cannot act as nobody,
// a folder in the temp folder, for the tests skip what needs nobody.
inline std::unique_ptr<QTemporaryDir> FolderNobodyCanReach()
{
    const QStringList bases{QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp"),
                            QStringLiteral("/dev/shm")};
    for (const QString& base : bases) {
        auto folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/emu-test-XXXXXX"));
        if (!folder->isValid() ||
            !QFile::setPermissions(folder->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ExeOwner | QFile::ExeGroup |
                                                       QFile::ExeOther)) {
            continue;
        }
        if (::geteuid() != 0) {
            return folder;
        }
        bool reached = false;
        {
            AsNobody nobody;
            reached = nobody.IsActive() && ::access(QFile::encodeName(folder->path()), X_OK) == 0;
        }
        if (reached) {
            return folder;
        }
    }
    return nullptr;
}

}  // namespace TestSupport
