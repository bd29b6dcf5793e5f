#include "uikit/WarnHandler.h"

WarnHandler* WarnHandler::GetInstance()
{
    static WarnHandler instance;
    return &instance;
}

int WarnHandler::Handle(QString code, QString extra)
{
    const ErrorInfo info = FindErrorInfo(code);
    if (info.code.isEmpty() || !RunsOnGuiThread(code, extra)) {
        return 0;
    }
    const QStringList texts = TranslateTexts("WarnHandler", info, extra, true);
    return ExecModalBox(QObject::tr("Warning"), texts);
}
