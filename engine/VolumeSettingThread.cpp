/*
 * Runs the volume key's stepping as a loop on its own thread, steered through shared flags. A
 * start sets the direction and either leaves a live loop to follow it or launches a new one;
 * steppingMutex makes that choice and the loop's decision to end exclude each other. The host is
 * read once, and later steppings go on from the stored volume.
 */
#include "engine/VolumeSettingThread.h"

#include <algorithm>
#include <cmath>

#include "platform/HostVolume.h"

namespace {
constexpr int kMinPercent = 0;
constexpr int kMaxPercent = 100;
}  // namespace

VolumeSettingThread::VolumeSettingThread(QObject* parent, std::unique_ptr<HostVolume> volume)
    : QThread(parent), host(std::move(volume))
{}

VolumeSettingThread::~VolumeSettingThread()
{
    // Stop only raises a flag, so the wait can last through a step's sleep; a QThread must not be
    // destroyed while it runs.
    Stop();
    wait();
}

void VolumeSettingThread::StartVolumeUp()
{
    Begin(true);
}

void VolumeSettingThread::StartVolumeDown()
{
    Begin(false);
}

void VolumeSettingThread::Stop()
{
    stopRequested = true;
}

void VolumeSettingThread::Begin(bool upwards)
{
    {
        QMutexLocker locker(&steppingMutex);
        up = upwards;
        // Also cancels a stop the loop has not seen yet, so a quick release and press carries on
        // in the same loop.
        stopRequested = false;
        if (stepping) {
            return;  // the running loop picks up the new direction
        }
        stepping = true;
    }
    // A loop that has ended may still be leaving run(): let it go first.
    wait();
    start(QThread::InheritPriority);
}

HostVolume& VolumeSettingThread::Host()
{
    if (!host) {
        host = CreateHostVolume();
    }
    return *host;
}

int VolumeSettingThread::GetMasterVolume()
{
    float level = 0;
    if (!Host().GetMasterLevel(level) || !std::isfinite(level)) {
        return 0;
    }
    // In float, as the host's own scalar: 0.38 reads as 38, 0.379 as 37.
    const float percent = level * 100.0f;
    // Clamped before the cast too, since converting a float beyond the range of int is undefined:
    // a level of 1.7 gives 170, then 101, then 100.
    return std::clamp(static_cast<int>(std::clamp(percent, -1.0f, 101.0f)), kMinPercent,
                      kMaxPercent);
}

bool VolumeSettingThread::SetMasterVolume(int percent)
{
    if (percent < kMinPercent || percent > kMaxPercent) {
        return false;
    }
    return Host().SetMasterLevel(static_cast<float>(percent) / 100.0f);
}

void VolumeSettingThread::run()
{
    if (volume < 0) {
        volume = GetMasterVolume();
    }
    for (;;) {
        int next = 0;
        {
            QMutexLocker locker(&steppingMutex);
            if (stopRequested) {
                stepping = false;
                return;
            }
            next = volume + (up ? 1 : -1);
            // At 100 and going up, next is 101: the volume stays 100 and the loop ends without
            // another host call.
            if (next > kMaxPercent || next < kMinPercent) {
                volume = std::clamp(next, kMinPercent, kMaxPercent);
                stepping = false;
                return;
            }
        }
        volume = next;
        // Outside the lock, so that a key press on the GUI thread waits for neither the host call
        // nor the sleep.
        SetMasterVolume(next);
        msleep(kStepIntervalMs);
    }
}
