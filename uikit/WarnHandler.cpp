/*
 * One instance, built on first use, hands both texts to ExecModalBox.
 */
#include "uikit/WarnHandler.h"

WarnHandler* WarnHandler::GetInstance()
{
    static WarnHandler instance;
    return &instance;
}

int WarnHandler::Handle(QString code, QString extra)
{
    return ExecModalBox("WarnHandler", QObject::tr("Warning"), code, extra);
}
