/*
 * Runs a screenshot fetch as a queued task: the engine's reply is decoded from PNG bytes into a
 * QImage, which leaves as a signal. A failed call or undecodable bytes end the task with a log
 * line and no signal, so a receiver cannot count on an answer.
 */
#include "engine/BugReportModule.h"

#include <QDebug>

#include "app/StopOrder.h"
#include "engine/EmulatorClient.h"
#include "engine/VirtualDeviceCapabilities.h"

BugReportModule::BugReportModule(EmulatorClient* client, VirtualDeviceCapabilities* capabilities,
                                 QObject* parent)
    : QObject(parent), client(client), capabilities(capabilities)
{
    StopOrder::Add(this, QStringLiteral("bug report module"));
}

BugReportModule::~BugReportModule()
{
    StopOrder::Forget(this);
    // The tasks emit on this object: none may outlive it.
    Stop();
}

void BugReportModule::UpdateScreenshot() const
{
    if (!capabilities || !capabilities->IsBugReportCapable()) {
        return;
    }
    // Emitting needs a non-const object, while this method and its queue are usable through a
    // const one.
    BugReportModule* self = const_cast<BugReportModule*>(this);
    queue.Post([self, engine = client] {
        const ImageFormatClient format;
        ImageClient image;
        if (engine->GetScreenShot(format, image) < 0) {
            qCritical("grpc GetScreenShot error");
            return;
        }
        // The cast only changes the pointer's type; bytes that do not decode give a null image,
        // caught below.
        const QImage screenshot =
            QImage::fromData(reinterpret_cast<const uchar*>(image.image.data()),
                             static_cast<int>(image.image.size()), "png");
        if (screenshot.isNull()) {
            qInfo("grpc GetScreenShot image is Null");
            return;
        }
        emit self->ScreenshotUpdated(screenshot);
    });
}

void BugReportModule::Stop()
{
    queue.Stop();
}
