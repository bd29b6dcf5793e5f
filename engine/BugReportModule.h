// Fetches the current guest screen for the bug-report panel and hands it back
// as a signal. Called on the GUI thread; the fetch runs on the module's own
// ordered queue and ScreenshotUpdated is emitted from that queue's thread, so
// receivers on the GUI thread get it queued, in the order of the requests.
// Owned by the UI controller.
#pragma once

#include <QImage>
#include <QObject>

#include "engine/SerialTaskQueue.h"

class EmulatorClient;
class VirtualDeviceCapabilities;

class BugReportModule : public QObject {
    Q_OBJECT

public:
    // Engine calls go through client, which outlives the module; the UI controller hands the
    // process-wide one.
    BugReportModule(EmulatorClient* client, VirtualDeviceCapabilities* capabilities,
                    QObject* parent = nullptr);
    ~BugReportModule() override;

    // Silently nothing while the bug-report capability is off.
    void UpdateScreenshot() const;

    // Finishes the fetches already asked for, refuses new ones, joins the
    // queue's thread. Called at exit before the application object goes.
    void Stop();

signals:
    // Once per successful fetch; never with a null image. Emitted on the
    // queue's thread; a GUI receiver's automatic connection queues.
    void ScreenshotUpdated(QImage screenshot);

private:
    EmulatorClient* const client;
    VirtualDeviceCapabilities* const capabilities;
    mutable SerialTaskQueue queue;
};
