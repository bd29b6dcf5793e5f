#include <QApplication>

#include <cstdio>
#include <cstring>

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
    QApplication app(argc, argv);
    return RunEmulator(app, argc, argv);
}
