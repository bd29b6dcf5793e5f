// The user-interface language: installs the translator of the stored language
// at start-up, and switches the language at run time (a new translator on top
// of the earlier ones, the choice stored, the windows of the device type
// retranslated). Free functions; GUI thread.
#pragma once

#include <QString>

class QObject;

// The language is the stored "cn", or else "en"; the file
// "<baseName>_<language>" comes from folder (the program's is
// TranslationsDir()). A missing file only logs.
void InstallAppTranslator(QObject* parent, const QString& folder, const QString& baseName);
// The same for the given language. The translator is owned by parent and
// stays installed; true when its file loaded.
bool InstallAppTranslatorFor(QObject* parent, const QString& folder, const QString& baseName,
                             const QString& language);

// languageIndex 1 is "cn", any other "en", read from folder. The language is
// stored even when its file does not load.
void SwitchLanguage(const QString& folder, int languageIndex);

// Re-read the texts of the pieces the device type has.
void RetranslatePhoneWindows();
void RetranslateTvWindows();
void RetranslateCarWindows();
void RetranslateWearableWindows();

// "cn" when the host's locale is Chinese, else "en".
QString SystemDefaultLanguage();

// The program's translation files: the application folder's "translations".
QString TranslationsDir();
