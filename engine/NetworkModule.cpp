#include "engine/NetworkModule.h"

#include <QDebug>

#include "engine/EmulatorClient.h"
#include "engine/VirtualDeviceCapabilities.h"

NetworkModule::NetworkModule(VirtualDeviceCapabilities* capabilities, QObject* parent)
    : QObject(parent), capabilities(capabilities)
{
}

NetworkModule::~NetworkModule()
{
    Shutdown();
}

void NetworkModule::PublishNetworkState(NetworkStateClient state)
{
    if (!capabilities || !capabilities->IsNetworkCapable()) {
        return;
    }
    queue.Post([state] {
        if (EmulatorClient::GetInstance()->SetNetwork(state) == 0) {
            qInfo("Network data set OK.");
        } else {
            qWarning("Set Network data Failed, please check your grpc connection ...");
        }
    });
}

void NetworkModule::Shutdown()
{
    queue.Shutdown();
}
