// The user-interface language: installs the translator of the stored language
// at start-up, and switches the language at run time (a new translator on top
// of the earlier ones, the choice stored, the windows of the device type
// retranslated). Free functions; GUI thread.
#pragma once

#include <QString>

#include "window/PanelSet.h"

class QObject;
class ToolBarController;
class WindowManagementWidget;

// What a language switch may re-text, as the UI composition root holds it at
// the switch: the tool bar's actions, the window buttons and the panels. A
// null piece is skipped.
struct TranslatedPieces {
    ToolBarController* toolBar = nullptr;
    WindowManagementWidget* windowButtons = nullptr;
    PanelSet panels;
};

// The language is the stored "cn", or else "en"; the file
// "<baseName>_<language>" comes from folder (the program's is
// TranslationsDir()). A missing file only logs.
void InstallAppTranslator(QObject* parent, const QString& folder, const QString& baseName);
// The same for the given language. The translator is owned by parent and
// stays installed; true when its file loaded.
bool InstallAppTranslatorFor(QObject* parent, const QString& folder, const QString& baseName,
                             const QString& language);

// languageIndex 1 is "cn", any other "en", read from folder; then the pieces
// of the skin's device type re-read their texts. The language is stored even
// when its file does not load.
void SwitchLanguage(const QString& folder, int languageIndex, const TranslatedPieces& pieces);

// Re-read the texts of the pieces the device type has.
void RetranslatePhoneWindows(const TranslatedPieces& pieces);
void RetranslateTvWindows(const TranslatedPieces& pieces);
void RetranslateCarWindows(const TranslatedPieces& pieces);
void RetranslateWearableWindows(const TranslatedPieces& pieces);

// The short forms, for code that has no pieces at hand: the program's
// translations folder and the pieces of its composition root
// (EmulatorUiController::GetInstance()). The window hands its switch its own
// pieces, so nothing calls them.
void SwitchLanguage(int languageIndex);
void RetranslatePhoneWindows();
void RetranslateTvWindows();
void RetranslateCarWindows();
void RetranslateWearableWindows();

// "cn" when the host's locale is Chinese, else "en".
QString SystemDefaultLanguage();

// The program's translation files: the application folder's "translations".
QString TranslationsDir();
