// Names and facilities that differ between operating systems. Only this folder
// includes an operating-system header or tests Q_OS_*.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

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
// After PrepareGuiPlatform: Qt's start-up asks for a runtime folder and,
// without XDG_RUNTIME_DIR, warns on standard error and makes one of its own;
// when the variable is not set, the folder that folder() gives (this user's
// own) is named in it, for this process alone; nothing when that is empty.
void ProvideRuntimeFolder(const std::function<QString()>& folder);
// The environment variables that PrepareGuiPlatform set for this process
// alone: a program it starts (the engine, which does draw with the GPU) gets
// them only when the user set them.
QStringList VariablesSetForItself();
}  // namespace Platform
