#include "panels/controls/DesktopUrl.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace DesktopUrl {
bool OpenOnDesktop(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

QUrl FromText(const QString& text)
{
    return QUrl(text, QUrl::TolerantMode);
}

bool RevealFile(const Opener& open, const QString& filePath)
{
    // The folder goes to the desktop as a local-file URL, never through a
    // shell, so no character of the path can change what runs.
    return open(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath()));
}

}  // namespace DesktopUrl
