// The launch options "-ovm", "-path" and "-debug", read once on the GUI thread
// after the sub-command dispatch has found no sub-command.
#pragma once

#include <QString>

struct LaunchOptions {
    QString ovmName;
    QString path;
    QString debug;
    bool valid = true;
};

LaunchOptions ParseLaunchOptions(int argc, char** argv);
bool ApplyLaunchOption(LaunchOptions& options, const QString& option, const QString& value);
