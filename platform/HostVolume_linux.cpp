#include "platform/HostVolume.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <mutex>

namespace {
constexpr char kMixerCard[] = "default";
constexpr char kMasterControl[] = "Master";

// ALSA prints its own failures on standard error; a host without sound is
// not worth a line.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The mixer of the default card with its "Master" playback control, open for
// one reading or setting, as the host's own volume panel would do it.
class MasterMixer {
public:
    MasterMixer()
    {
        if (snd_mixer_open(&mixer, 0) < 0) {
            mixer = nullptr;
            return;
        }
        if (snd_mixer_attach(mixer, kMixerCard) < 0 ||
            snd_mixer_selem_register(mixer, nullptr, nullptr) < 0 || snd_mixer_load(mixer) < 0) {
            return;
        }
        snd_mixer_selem_id_t* id = nullptr;
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_index(id, 0);
        snd_mixer_selem_id_set_name(id, kMasterControl);
        snd_mixer_elem_t* found = snd_mixer_find_selem(mixer, id);
        if (!found || !snd_mixer_selem_has_playback_volume(found)) {
            return;
        }
        if (snd_mixer_selem_get_playback_volume_range(found, &min, &max) < 0 || max <= min) {
            return;
        }
        element = found;
    }
    ~MasterMixer()
    {
        if (mixer) {
            snd_mixer_close(mixer);
        }
    }
    MasterMixer(const MasterMixer&) = delete;
    MasterMixer& operator=(const MasterMixer&) = delete;

    bool Get(float& level) const
    {
        long value = 0;
        if (!element ||
            snd_mixer_selem_get_playback_volume(element, SND_MIXER_SCHN_FRONT_LEFT, &value) < 0) {
            return false;
        }
        level = static_cast<float>(value - min) / static_cast<float>(max - min);
        return true;
    }

    bool Set(float level) const
    {
        if (!element) {
            return false;
        }
        const long value = min + std::lround(static_cast<double>(level) * (max - min));
        return snd_mixer_selem_set_playback_volume_all(element, value) >= 0;
    }

private:
    snd_mixer_t* mixer = nullptr;
    snd_mixer_elem_t* element = nullptr;
    long min = 0;
    long max = 0;
};

// Opens the mixer for every reading and setting; without one (no audio
// device) reading and setting both fail, quietly.
class AlsaHostVolume final : public HostVolume {
public:
    bool GetMasterLevel(float& level) override { return MasterMixer().Get(level); }
    bool SetMasterLevel(float level) override { return MasterMixer().Set(level); }
};
}  // namespace

std::unique_ptr<HostVolume> CreateHostVolume()
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { snd_lib_error_set_handler(&QuietAlsa); });
    return std::make_unique<AlsaHostVolume>();
}
