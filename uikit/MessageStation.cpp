/*
 * Picks the handler for a message by its level and drops the handler's result.
 */
#include "uikit/MessageStation.h"

#include <QCoreApplication>
#include <QThread>

#include "uikit/ErrorCode.h"
#include "uikit/ErrorHandler.h"
#include "uikit/InfoHandler.h"
#include "uikit/WarnHandler.h"

MessageStation* MessageStation::GetInstance()
{
    static MessageStation instance;
    return &instance;
}

MessageStation::MessageStation()
{
    // Queued messages must be delivered where the boxes can be built.
    QCoreApplication* app = QCoreApplication::instance();
    // An object can be moved only from the thread it lives in, which holds here because the
    // constructor runs on the creating thread.
    if (app && thread() != app->thread()) {
        moveToThread(app->thread());
    }
}

// A direct call runs on the caller's thread; a signal with automatic connection is what brings it
// to this object's thread.
void MessageStation::DisplayMessage(QString type, QString message, QString extraInfo)
{
    if (type == QLatin1String(ERROR)) {
        ErrorHandler::GetInstance()->Handle(message, extraInfo);
    } else if (type == QLatin1String(WARN)) {
        WarnHandler::GetInstance()->Handle(message, extraInfo);
    } else if (type == QLatin1String(INFO)) {
        InfoHandler::GetInstance()->Handle(message, extraInfo);
    }
}
