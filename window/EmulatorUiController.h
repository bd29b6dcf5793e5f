// The composition root of the device window: builds, once, the capability
// flags and the pieces of the window, and switches the flags on when the guest
// has started. Process-wide; GUI thread.
#pragma once

#include <QObject>

class QWidget;
class VirtualDeviceCapabilities;

class EmulatorUiController : public QObject {
    Q_OBJECT

public:
    // Created, and built, on the first call.
    static EmulatorUiController* GetInstance();

    // Null until the build step has run.
    VirtualDeviceCapabilities* GetCapabilities() const { return capabilities_; }
    QWidget* GetSkinView() const { return skinView_; }

public slots:
    // The guest has started: every capability but the snapshot one goes on.
    void SetOsStatus();

private:
    EmulatorUiController();
    void Build();

    VirtualDeviceCapabilities* capabilities_ = nullptr;  // child of this
    QWidget* skinView_ = nullptr;
};
