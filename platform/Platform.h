// Names and facilities that differ between operating systems. Only this folder
// includes an operating-system header or tests Q_OS_*.
#pragma once

#include <QString>

namespace Platform {
// The engine's executable, relative to the application folder.
QString EngineRelativePath();
// The device-connector tool's file name inside an SDK's "toolchains" folder.
QString ConnectorToolName();
// The separator between entries of PATH.
QChar PathListSeparator();

// Before the application object exists: true when a window can be shown. A
// process that never opens one (windowless) is given a platform that needs no
// display when there is none. On xcb, Qt's OpenGL integration is left out
// unless the user has chosen one.
bool PrepareGuiPlatform(bool windowless);
}  // namespace Platform
