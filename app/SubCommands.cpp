#include "app/SubCommands.h"

int DispatchCommand(const QStringList& arguments)
{
    Q_UNUSED(arguments);
    return kNoCommand;
}
