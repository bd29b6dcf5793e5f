// The look the program sets up at start, before any window: the style sheet
// of the stored theme, whose families every widget takes, and the program's
// fonts, where those families stand for the font that the program carries. A
// test that draws or measures text sets it up first, so that what it sees
// does not change with the fonts a machine has. GUI thread.
#pragma once

#include <QFont>
#include <QFontInfo>
#include <QString>

#include "uikit/ThemeController.h"
#include "uikit/ThemeResources.h"

namespace TestSupport {

// As start-up: the sheet, then the fonts. False when a theme family does not
// then come out of the carried font (its file is not beside the test program,
// and the machine's fonts would decide).
inline bool UseProgramLook()
{
    ThemeController::Init(0);
    RegisterThemeFonts();
    const QString carried = QString::fromLatin1(kStandInFamilies[0]);
    for (const char* family : kThemeFontFamilies) {
        if (QFontInfo(QFont(QString::fromLatin1(family))).family() != carried) {
            return false;
        }
    }
    return true;
}

}  // namespace TestSupport
