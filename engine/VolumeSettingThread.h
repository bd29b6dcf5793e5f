// Steps the host's master volume by one percent every kStepIntervalMs while a
// TV skin's volume key is held, up or down, until the release or a bound. The
// input module owns the one stepper: it starts and stops it on the GUI thread;
// the stepping and every host volume call run on the stepper's own thread.
#pragma once

#include <QMutex>
#include <QThread>

#include <atomic>
#include <memory>

class HostVolume;

class VolumeSettingThread : public QThread {
    Q_OBJECT

public:
    static constexpr int kStepIntervalMs = 50;

    // Without a volume the host's own one is opened on the first stepping.
    explicit VolumeSettingThread(QObject* parent = nullptr,
                                 std::unique_ptr<HostVolume> volume = nullptr);
    // Ends a stepping that still runs and waits for it.
    ~VolumeSettingThread() override;

    // Start stepping up or down; a stepping that runs takes the new direction.
    void StartVolumeUp();
    void StartVolumeDown();
    // The stepping ends at its next test.
    void Stop();

    // The host's master volume in percent, 0 to 100; 0 on any failure.
    // Stepper thread (or before the first start).
    int GetMasterVolume();
    // False for a value outside 0 to 100 or when the host refuses it.
    // Stepper thread (or before the first start).
    bool SetMasterVolume(int percent);

    // The stepper's own idea of the volume; -1 until it has read the host.
    int Volume() const { return volume; }

protected:
    void run() override;

private:
    void Begin(bool upwards);
    HostVolume& Host();

    std::atomic_bool up{false};
    std::atomic_bool stopRequested{false};
    std::atomic_int volume{-1};
    // Guards stepping, so that a start never lands between the loop's last
    // test and its end and is lost.
    QMutex steppingMutex;
    bool stepping = false;
    std::unique_ptr<HostVolume> host;  // stepper thread only
};
