#include "panels/controls/DesktopUrl.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace DesktopUrl {
namespace {
Opener& Current()
{
    static Opener opener;
    return opener;
}
}  // namespace

bool Open(const QUrl& url)
{
    const Opener& opener = Current();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

Opener SetOpener(Opener opener)
{
    Opener previous = std::move(Current());
    Current() = std::move(opener);
    return previous;
}

QUrl FromText(const QString& text)
{
    return QUrl(text, QUrl::TolerantMode);
}

bool RevealFile(const QString& filePath)
{
    // The folder goes to the desktop as a local-file URL, never through a
    // shell, so no character of the path can change what runs.
    return Open(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath()));
}

}  // namespace DesktopUrl
