// Sends the keys of a TV remote from the remote-control panel. Checked on the
// calling (GUI) thread; the key events run on the module's own ordered queue,
// so a key's release never overtakes its press. Owned by the UI controller.
#pragma once

#include <QObject>

#include <string>

#include "engine/SerialTaskQueue.h"

class EmulatorClient;
class VirtualDeviceCapabilities;

class RemoteControlModule : public QObject {
    Q_OBJECT

public:
    // Engine calls go through client, which outlives the module; the UI controller hands the
    // process-wide one.
    RemoteControlModule(EmulatorClient* client, VirtualDeviceCapabilities* capabilities,
                        QObject* parent = nullptr);
    ~RemoteControlModule() override;

    // A keydown (pressed) or keyup of the named key. Always false; callers
    // ignore it.
    bool PublishButtonEvent(std::string key, bool pressed) const;

    // Sends what is already queued, refuses new requests, joins the queue's
    // thread. Called at exit before the application object goes.
    void Stop();

private:
    EmulatorClient* const client;
    VirtualDeviceCapabilities* const capabilities;
    mutable SerialTaskQueue queue;
};
