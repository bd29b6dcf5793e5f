// Turns the toolbar's device keys into engine calls: rotation with the
// physical model, the volume keys (the host's master volume on TV skins),
// power with a screen watch that keeps the guest's screen in step with the
// window, back, home, overview, the zoom signals and screenshots saved to the
// chosen folder. Process-wide; GUI thread. The screen watch, the rotation
// tasks (one after another, in the order made) and the screenshot saving run
// on threads of their own.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <memory>
#include <vector>

#include "engine/SerialTaskQueue.h"
#include "platform/HostVolume.h"

class EmulatorClient;
class LambdaRepeatWorker;
class QThread;
class QTimer;
class ScreenshotFlash;
class VirtualDeviceCapabilities;
class VolumeSettingThread;

class InputModule : public QObject {
    Q_OBJECT

public:
    static constexpr int kPowerLongPressMs = 3000;
    static constexpr int kScreenWatchIntervalMs = 6000;
    static constexpr int kScreenWatchLimitMs = 4000;
    static constexpr char kScreenStateCommand[] = "dumpsys window policy |grep interactiveState";
    static constexpr char kScreenshotFile[] = "%1/Screenshot_%2.png";
    // KeyboardEvent.KeyCodeType and KeyboardEvent.KeyEventType.
    static constexpr int kEvdev = 1;
    static constexpr int kKeyDown = 0;
    static constexpr int kKeyUp = 1;
    static constexpr int kKeyPress = 2;
    // PhysicalModelValue.State OK and PhysicalModelValue.PhysicalType ROTATION.
    static constexpr int kModelStatusOk = 0;
    static constexpr int kModelTargetRotation = 1;

    static InputModule* GetInstance();

    // Engine calls go through client, which outlives the module; the
    // process-wide instance gets the process-wide client, and starts without
    // a capability object or a flash target: the UI controller hands them
    // over once it has built them. capabilities: null refuses every gated
    // call; flash: null shows no flash. volume: null opens the host's own
    // when a TV key first needs it.
    InputModule(EmulatorClient* client, VirtualDeviceCapabilities* capabilities,
                ScreenshotFlash* flash, std::unique_ptr<HostVolume> volume = nullptr,
                QObject* parent = nullptr);
    ~InputModule() override;

    // The capability object that gates the keys and rotation.
    VirtualDeviceCapabilities* GetCapabilities() const { return capabilities; }
    void SetCapabilities(VirtualDeviceCapabilities* value);
    // What shows the white flash of a screenshot: the window's skin view.
    ScreenshotFlash* GetScreenshotFlash() const { return flash; }
    void SetScreenshotFlash(ScreenshotFlash* value);
    // The zoom key's mode, pushed by the key action whenever it flips: while
    // it is on, power presses are refused (their releases are not).
    void SetZoomMode(bool on);

    // Rotation. The orientation is the window's index, a quarter turn a step:
    // 0 portrait, 1 and 3 landscape, 2 reverse portrait.
    int GetOrientation() const { return orientation; }
    void SetOrientation(int value);
    // Gated by the rotate capability: the stored size swapped, the window
    // record, then EmulatorRotateLeft/Right and setPhysicalModel in one task.
    void RotateLeft();
    void RotateRight();
    // The physical model of the current orientation; no gate, no record.
    void InitPhysicalModel();
    void RotateReset();
    void RotateRefresh();
    // The rotation last sent as the physical model (degrees about x, y, z).
    std::vector<int> GetPhysicalRotation() const { return rotation; }

    // Device keys, each refused silently without its capability.
    void AudioVolumeUpPressed();
    void AudioVolumeUpReleased();
    void AudioVolumeDownPressed();
    void AudioVolumeDownReleased();
    void ScreenshotPressed();
    void ScreenshotReleased();
    void PowerPressed();
    void PowerReleased();
    void GoBack();
    void GoHome();
    void AppSwitch();
    void GoBackReleased();
    void GoHomeReleased();
    void AppSwitchReleased();
    // One sendKey call on the calling thread (up to the client's deadline).
    void SendKey(int codeType, int eventType, const QString& key) const;

    void EmitEnterZoom();
    void EmitExitZoom();

    // The stored folder when it is writable, else the desktop; empty when
    // the chosen folder does not exist.
    QString GetScreenshotSaveLocation() const;
    static bool IsScreenshotDirWritable(const QString& dir);
    // Stores an existing folder; false (nothing stored) for any other.
    bool SetScreenshotSaveLocation(const QString& dir);

    // Whether the window believes the guest screen is on. Any thread.
    bool IsScreenOn() const { return screenOn; }
    bool IsScreenshotInProgress() const { return screenshotInProgress; }

    // One run of the screen watch: when the guest's answer shows a screen
    // state other than the window's, one Power press brings it in line.
    // Any thread (the watch runs it on its own).
    void CheckScreenState() const;

    // Lets the rotation calls already made reach the engine, ends the screen
    // watch, the volume stepper and a screenshot being saved, and waits for
    // them all; nothing new starts afterwards. Called before the
    // engine and connector clients go at exit; the destructor calls it too.
    void Stop();

signals:
    // The key actions' zoom mode went on or off; both emitted on the GUI thread.
    void EnterZoom();
    void ExitZoom();
    // The power key has been held kPowerLongPressMs, and again each further
    // kPowerLongPressMs it stays down: the key actions' power toggle starts
    // over. GUI thread.
    void PowerLongPressed();

private slots:
    void HandleTimeOut();
    void HandleScreenshotStatus();

private:
    using Capability = bool (VirtualDeviceCapabilities::*)() const;

    void Rotate(bool right);
    // The current rotation as the physical model, on the rotation queue.
    void PostPhysicalModel();
    // One key event, sent only when the capability object allows it.
    void SendKeyIf(Capability capable, int eventType, const char* key) const;
    // A volume key: on TV skins the host's volume stepper, else a key event.
    void VolumeKey(bool up, bool pressed);
    void StartScreenWatchThread();
    static void SaveScreenshot(EmulatorClient* engine, const QString& folder);

    EmulatorClient* const client;
    VirtualDeviceCapabilities* capabilities;
    ScreenshotFlash* flash;
    bool zoomMode = false;

    int orientation = 0;
    std::vector<int> rotation{0, 0, 0};  // written on the GUI thread only
    QTimer* powerTimer = nullptr;        // child of this
    std::unique_ptr<VolumeSettingThread> volumeStepper;
    std::unique_ptr<LambdaRepeatWorker> screenWatch;
    // The rotation and physical-model calls, in the order they were made.
    SerialTaskQueue rotationQueue;

    std::atomic_bool screenOn{true};  // read by the screen watch's thread
    int screenWatchStartCount = 1;
    bool longPress = false;
    bool screenshotInProgress = false;
    QPointer<QThread> screenshotThread;
    bool stopped = false;
};
