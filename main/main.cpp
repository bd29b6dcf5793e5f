#include <QApplication>

#include <cstdio>
#include <cstring>

#include "app/SingleInstance.h"
#include "main/Startup.h"
#include "platform/Platform.h"

int main(int argc, char** argv)
{
    // The sub-commands only talk to the running instance and need no display.
    const bool windowless =
        argc > 1 && (!std::strcmp(argv[1], "stop") || !std::strcmp(argv[1], "logzip") ||
                     !std::strcmp(argv[1], "exit"));
    if (!Platform::PrepareGuiPlatform(windowless)) {
        std::fprintf(stderr,
                     "emulator: no display to open the device window on (DISPLAY is not set)\n");
        return 1;
    }
    // The folder where this user's instances meet serves Qt as well, which
    // would otherwise warn and make one of its own.
    Platform::ProvideRuntimeFolder([] { return SingleInstance::GetChannelFolder(true, nullptr); });
    QApplication app(argc, argv);
    return RunEmulator(app, argc, argv);
}
