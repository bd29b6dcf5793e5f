/*
 * Turns a press or release of a named key into a keyboard event and posts it to the queue, on
 * whose thread the engine client sends it. The capability is checked before posting, so a key
 * pressed while the remote control is unavailable is dropped, not kept for later.
 */
#include "engine/RemoteControlModule.h"

#include <QDebug>

#include "app/StopOrder.h"
#include "engine/EmulatorClient.h"
#include "engine/VirtualDeviceCapabilities.h"

namespace {
// KeyboardEvent's code and event types.
constexpr int kEvdev = 1;
constexpr int kKeyDown = 0;
constexpr int kKeyUp = 1;
}  // namespace

RemoteControlModule::RemoteControlModule(EmulatorClient* client,
                                         VirtualDeviceCapabilities* capabilities, QObject* parent)
    : QObject(parent), client(client), capabilities(capabilities)
{
    StopOrder::Add(this, QStringLiteral("remote control module"));
}

RemoteControlModule::~RemoteControlModule()
{
    StopOrder::Forget(this);
    Stop();
}

bool RemoteControlModule::PublishButtonEvent(std::string key, bool pressed) const
{
    if (!capabilities || !capabilities->IsRemoteControlCapable()) {
        qInfo("please wait for connect");
        return false;
    }
    KeyboardEventClient event;
    event.codeType = kEvdev;
    event.eventType = pressed ? kKeyDown : kKeyUp;
    event.keyCode = 0;
    event.key = std::move(key);
    // The task holds its own copy of the event and the client pointer, not the module.
    queue.Post([engine = client, event] { engine->SendKey(event); });
    return false;
}

void RemoteControlModule::Stop()
{
    queue.Stop();
}
