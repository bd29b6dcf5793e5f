// Hands an address or a folder to the desktop (browser, file manager) through
// one replaceable opener, so that tests see what would open instead of
// launching anything. GUI thread.
#pragma once

#include <QUrl>

#include <functional>

namespace DesktopUrl {

using Opener = std::function<bool(const QUrl& url)>;

// Through the installed opener; QDesktopServices::openUrl by default.
bool Open(const QUrl& url);

// Installs an opener (an empty one restores the default) and returns the
// previous one.
Opener SetOpener(Opener opener);

// A web address from a translated text, parsed tolerantly.
QUrl FromText(const QString& text);

// Shows the folder that holds the file in the file manager.
bool RevealFile(const QString& filePath);

}  // namespace DesktopUrl
