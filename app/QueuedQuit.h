// Ends the application's event loop from any thread: the quit is queued to the
// GUI thread, which runs it once it has handled what came before. Nothing
// when there is no application object (any more).
#pragma once

#include <QCoreApplication>
#include <QMetaObject>

inline void QueueApplicationQuit()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    }
}
