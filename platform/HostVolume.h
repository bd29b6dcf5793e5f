// The master volume of the host's default audio output, as a level from 0.0
// (silent) to 1.0 (full). The volume stepper is its one user and calls it from
// its own thread; tests replace it with a fake.
#pragma once

#include <memory>

class HostVolume {
public:
    virtual ~HostVolume() = default;

    // False when there is no output or the level cannot be read.
    virtual bool GetMasterLevel(float& level) = 0;
    // False when there is no output or the level cannot be set.
    virtual bool SetMasterLevel(float level) = 0;
};

// The host's own mixer (on Linux: ALSA's "Master" control of the default
// card), opened for each reading and setting. Without one, as on a host with
// no audio device, both fail, and the first failure of the run logs one
// warning that the host has no mixer.
std::unique_ptr<HostVolume> CreateHostVolume();
