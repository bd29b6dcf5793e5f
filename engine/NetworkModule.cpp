/*
 * Drops a network state while the capability is off; otherwise a queued task makes the engine call
 * and logs success when it returns 0.
 */
#include "engine/NetworkModule.h"

#include <QDebug>

#include "app/StopOrder.h"
#include "engine/EmulatorClient.h"
#include "engine/VirtualDeviceCapabilities.h"

NetworkModule::NetworkModule(EmulatorClient* client, VirtualDeviceCapabilities* capabilities,
                             QObject* parent)
    : QObject(parent), client(client), capabilities(capabilities)
{
    StopOrder::Add(this, QStringLiteral("network module"));
}

NetworkModule::~NetworkModule()
{
    StopOrder::Forget(this);
    Stop();
}

void NetworkModule::PublishNetworkState(NetworkStateClient state)
{
    if (!capabilities || !capabilities->IsNetworkCapable()) {
        return;
    }
    // The task holds the client pointer and its own copy of the state, not the module, so it reads
    // no member from the queue's thread.
    queue.Post([engine = client, state] {
        if (engine->SetNetwork(state) == 0) {
            qInfo("Network data set OK.");
        } else {
            qWarning("Set Network data Failed, please check your grpc connection ...");
        }
    });
}

void NetworkModule::Stop()
{
    queue.Stop();
}
