/*
 * Gives the command server its engine calls; the manager is looked up inside each call, so
 * connecting does not create it.
 */
#include "main/LayerCalls.h"

#include "app/ApiServer.h"
#include "engine/GuestLogDump.h"
#include "engine/QemuManager.h"

void ConnectLayers()
{
    ApiServer::SetEngineCalls({[] { return QemuManager::GetInstance()->IsRunning(); },
                               [] { QemuManager::GetInstance()->Stop(); }, &DumpSystemLog});
}
