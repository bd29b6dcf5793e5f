// An opener that records each address instead of handing it to the desktop.
#pragma once

#include <QList>
#include <QUrl>

#include <functional>

namespace TestSupport {

// Appends each address to the list, which must outlive every call, and
// reports it opened.
inline std::function<bool(const QUrl&)> RecordUrls(QList<QUrl>& opened)
{
    return [&opened](const QUrl& url) {
        opened << url;
        return true;
    };
}

}  // namespace TestSupport
