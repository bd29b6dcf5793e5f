#include "engine/NetworkModule.h"

#include <QDebug>

#include "app/StopOrder.h"
#include "engine/EmulatorClient.h"
#include "engine/VirtualDeviceCapabilities.h"

NetworkModule::NetworkModule(VirtualDeviceCapabilities* capabilities, QObject* parent)
    : QObject(parent), capabilities(capabilities)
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
    queue.Post([state] {
        if (EmulatorClient::GetInstance()->SetNetwork(state) == 0) {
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
