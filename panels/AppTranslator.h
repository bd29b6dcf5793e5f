// Installs the user-interface language's translator on the application.
// GUI thread.
#pragma once

#include <QString>

class QCoreApplication;

// The language is the stored "cn" or else "en"; the file "<baseName>_<language>"
// comes from the application folder's "translations". A missing file only logs.
void InstallAppTranslator(QCoreApplication* application, const QString& baseName);
