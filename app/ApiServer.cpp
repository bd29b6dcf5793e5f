/*
 * Answers requests that arrive as maps over the local command channel: the type number picks an
 * action, and a reply map with the outcome is returned to SingleInstanceServer. The engine is
 * reached through functions held in one value for the whole file, so SetEngineCalls has to run
 * before a request can stop it.
 */
#include "app/ApiServer.h"

#include <QCoreApplication>

#include "app/Common.h"
#include "app/DevicePaths.h"
#include "app/SingleInstanceServer.h"

namespace {
ApiServer::EngineCalls g_engine;
}  // namespace

ApiServer::ApiServer(const LaunchOptions& options, QObject* parent)
    : QObject(parent), server(new SingleInstanceServer(options.ovmName, this))
{}

ApiServer::~ApiServer()
{
    // The server is also a child of this object; deleting it here takes it off the child list, so
    // QObject does not delete it again.
    delete server;
}

void ApiServer::Start()
{
    server->SetHandler(&ApiServer::HandleRequest);
    server->Listen();
}

bool ApiServer::IsListening() const
{
    return server->IsListening();
}

void ApiServer::SetEngineCalls(EngineCalls calls)
{
    g_engine = std::move(calls);
}

void ApiServer::StopEmulator()
{
    // stop is called without a test, so it must be set whenever isRunning is.
    if (g_engine.isRunning && g_engine.isRunning()) {
        g_engine.stop();
    } else {
        QCoreApplication::quit();
    }
}

QString ApiServer::CollectLogs()
{
    // The archive holds whatever log files exist when the guest log cannot be had.
    if (g_engine.dumpSystemLog) {
        g_engine.dumpSystemLog();
    }
    return GetDeviceDir();
}

QVariant ApiServer::HandleRequest(const QVariantMap& message)
{
    QVariantMap reply{{QLatin1String(KEY_RESULT), true}};
    // A missing or non-numeric type counts as 0.
    const int type = message.value(QLatin1String(KEY_TYPE)).toInt();
    switch (type) {
    case kRequestStop:
        StopEmulator();
        break;
    case kRequestCollectLogs:
        reply.insert(QLatin1String(KEY_DATA), CollectLogs());
        break;
    default:
        reply.insert(QLatin1String(KEY_RESULT), false);
        break;
    }
    return reply;
}
