/*
 * Opens a notice and returns without waiting for the user's answer.
 */
#include "uikit/InfoHandler.h"

#include <QMessageBox>

#include "uikit/MsgBox.h"

InfoHandler* InfoHandler::GetInstance()
{
    static InfoHandler instance;
    return &instance;
}

int InfoHandler::Handle(QString code, QString extra)
{
    const ErrorInfo info = FindErrorInfo(code);
    if (info.code.isEmpty() || !RunsOnGuiThread(code, extra)) {
        return 0;
    }
    // Lives on the heap because it outlasts this call; WA_DeleteOnClose frees it when the user
    // closes it.
    auto* box = new MsgBox(QMessageBox::Ok, nullptr);
    box->SetTitle(QObject::tr("Info"));
    box->SetTexts(TranslateTexts("InfoHandler", info, QString()));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    return 1;
}
