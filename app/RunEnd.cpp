#include "app/RunEnd.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>

#include <atomic>

#include "app/LogUtil.h"
#include "app/SubCommands.h"

namespace {
std::atomic_bool g_endAsked{false};
bool g_runFailed = false;  // GUI thread
}  // namespace

namespace RunEnd {

void Fail(const QString& what)
{
    if (g_runFailed) {
        return;
    }
    g_runFailed = true;
    qCritical().noquote() << what;
    PrintFailure(
        QString(),
        QStringLiteral("%1; the device log has the details: %2").arg(what, LogUtil::LogPath()));
}

void Quit()
{
    g_endAsked = true;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
    }
}

bool Asked()
{
    return g_endAsked;
}

int ExitCode()
{
    return g_runFailed ? kCommandFailed : 0;
}

int Exec(QCoreApplication& app)
{
    // A quit that came before the loop was taken by a box's loop, or is
    // dropped with the loop's start: the end stands all the same.
    if (!g_endAsked) {
        const int result = app.exec();
        if (result != 0) {
            return result;
        }
    }
    return ExitCode();
}

}  // namespace RunEnd
