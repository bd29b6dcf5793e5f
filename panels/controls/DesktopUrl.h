// Hands an address or a folder to the desktop (browser, file manager) through
// an opener its user is given, so that tests see what would open instead of
// launching anything. GUI thread.
#pragma once

#include <QUrl>

#include <functional>

namespace DesktopUrl {

using Opener = std::function<bool(const QUrl& url)>;

// The desktop's own opener: QDesktopServices::openUrl.
bool OpenOnDesktop(const QUrl& url);

// A web address from a translated text, parsed tolerantly.
QUrl FromText(const QString& text);

// Shows the folder that holds the file in the file manager, through the opener.
bool RevealFile(const Opener& open, const QString& filePath);

}  // namespace DesktopUrl
