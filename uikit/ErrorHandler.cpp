/*
 * Blocks in a modal box until the user answers, through ExecModalBox.
 */
#include "uikit/ErrorHandler.h"

ErrorHandler* ErrorHandler::GetInstance()
{
    static ErrorHandler instance;
    return &instance;
}

int ErrorHandler::Handle(QString code, QString extra)
{
    return ExecModalBox("ErrorHandler", QObject::tr("Error"), code, extra);
}
