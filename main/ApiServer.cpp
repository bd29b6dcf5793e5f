/*
 * Serves the device's command channel: the single-instance server passes each message to
 * HandleRequest, which picks the action by its type and returns the reply map. Stopping is static
 * and needs no channel, so the start-up code can use it for stop signals as well.
 */
#include "main/ApiServer.h"

#include "app/Common.h"
#include "app/DevicePaths.h"
#include "app/RunEnd.h"
#include "app/SingleInstanceServer.h"
#include "engine/GuestLogDump.h"
#include "engine/QemuManager.h"
#include "uikit/WidgetUtils.h"

ApiServer::ApiServer(const LaunchOptions& options, EmulatorClient* client, QObject* parent)
    : QObject(parent), client(client), server(new SingleInstanceServer(options.ovmName, this))
{}

ApiServer::~ApiServer()
{
    // Deleted here although it is a child: its handler captures this, and QObject would delete it
    // only after this class's part is gone.
    delete server;
}

void ApiServer::Start()
{
    // Set before listening, so that the first request already finds its handler.
    server->SetHandler([this](const QVariantMap& message) { return HandleRequest(message); });
    server->Listen();
}

bool ApiServer::IsListening() const
{
    return server->IsListening();
}

void ApiServer::StopEmulator()
{
    CloseModalBoxes();
    QemuManager* engine = QemuManager::GetInstance();
    if (engine->IsRunning()) {
        engine->Stop();
    } else {
        RunEnd::Quit();
    }
}

QString ApiServer::CollectLogs()
{
    // The archive holds whatever log files exist when the guest log cannot be had.
    DumpSystemLog(client);
    return GetDeviceDir();
}

QVariant ApiServer::HandleRequest(const QVariantMap& message)
{
    // Starts as a success; only an unknown type overturns it.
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
