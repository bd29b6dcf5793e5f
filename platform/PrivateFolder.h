// A folder that only this user may enter, for what other users must neither
// reach nor plant (local sockets and their locks). Any thread.
#pragma once

#include <QString>

namespace Platform {
enum class MissingFolder { Refuse, Make };

// Empty when path is a folder (not a link) that this user owns and nobody
// else may read, write or enter; otherwise the reason it is not. With Make, a
// missing folder is made with mode 0700 first.
QString CheckPrivateFolder(const QString& path, MissingFolder missing);

// The runtime folder that a login session makes for this user, whether or
// not it exists ("/run/user/<uid>" here); empty on hosts without one.
QString LoginRuntimeFolder();
}  // namespace Platform
