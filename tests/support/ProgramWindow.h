// The device window of a test program, built by a UI composition root of the
// test's own that reads the built translations, wherever the test program
// lies. For the tests of the whole window; GUI thread.
#pragma once

#include <QCoreApplication>
#include <QString>

#include "tests/support/ProgramLook.h"
#include "tests/support/TestSupport.h"
#include "window/AppTranslator.h"
#include "window/EmulatorUiController.h"

namespace TestSupport {

// The build's "emulator_<language>.qm" files.
inline QString BuiltTranslations()
{
    return AppDir() + QStringLiteral("/translations");
}

// Built on the first call for the device loaded then, and kept to the end of
// the program as start-up keeps its own: its modules are never deleted.
inline EmulatorUiController* ProgramUi()
{
    static EmulatorUiController ui(BuiltTranslations());
    return &ui;
}

// As the program starts: the English texts, the theme's style sheet and
// fonts, then the window. Null when the English file does not load or the
// fonts are not the program's.
inline EmulatorUiController* StartProgramWindow()
{
    if (!InstallAppTranslatorFor(QCoreApplication::instance(), BuiltTranslations(),
                                 QStringLiteral("emulator"), QStringLiteral("en")) ||
        !UseProgramLook()) {
        return nullptr;
    }
    return ProgramUi();
}

}  // namespace TestSupport
