#include "uikit/ErrorHandler.h"

ErrorHandler* ErrorHandler::GetInstance()
{
    static ErrorHandler instance;
    return &instance;
}

int ErrorHandler::Handle(QString code, QString extra)
{
    const ErrorInfo info = FindErrorInfo(code);
    if (info.code.isEmpty() || !RunsOnGuiThread(code, extra)) {
        return 0;
    }
    const QStringList texts = TranslateTexts("ErrorHandler", info, extra, true);
    return ExecModalBox(QObject::tr("Error"), texts);
}
