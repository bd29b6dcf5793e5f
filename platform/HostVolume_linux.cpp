#include "platform/HostVolume.h"

#include <QDebug>
#include <QString>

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
        int result = snd_mixer_open(&mixer, 0);
        if (result < 0) {
            mixer = nullptr;
            failure = snd_strerror(result);
            return;
        }
        if ((result = snd_mixer_attach(mixer, kMixerCard)) < 0 ||
            (result = snd_mixer_selem_register(mixer, nullptr, nullptr)) < 0 ||
            (result = snd_mixer_load(mixer)) < 0) {
            failure = snd_strerror(result);
            return;
        }
        snd_mixer_selem_id_t* id = nullptr;
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_index(id, 0);
        snd_mixer_selem_id_set_name(id, kMasterControl);
        snd_mixer_elem_t* found = snd_mixer_find_selem(mixer, id);
        if (!found || !snd_mixer_selem_has_playback_volume(found)) {
            failure = "no playback volume control";
            return;
        }
        if (snd_mixer_selem_get_playback_volume_range(found, &min, &max) < 0 || max <= min) {
            failure = "no volume range";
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

    // Why there is no control to read or set; null when there is one.
    const char* Failure() const { return element ? nullptr : failure; }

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
    const char* failure = "not opened";
    long min = 0;
    long max = 0;
};

// A host without a mixer is said once per run: the volume keys then change
// nothing, and a line for every step would only fill the log.
void SayWhenNoMixer(const MasterMixer& mixer)
{
    const char* failure = mixer.Failure();
    if (!failure) {
        return;
    }
    static std::once_flag said;
    std::call_once(said, [failure] {
        qWarning().noquote() << QStringLiteral(
                                    "host volume: the host has no mixer (card \"%1\", control "
                                    "\"%2\": %3); the volume keys change nothing")
                                    .arg(QLatin1String(kMixerCard), QLatin1String(kMasterControl),
                                         QString::fromLocal8Bit(failure));
    });
}

// Opens the mixer for every reading and setting; without one (no audio
// device) reading and setting both fail.
class AlsaHostVolume final : public HostVolume {
public:
    bool GetMasterLevel(float& level) override
    {
        const MasterMixer mixer;
        SayWhenNoMixer(mixer);
        return mixer.Get(level);
    }
    bool SetMasterLevel(float level) override
    {
        const MasterMixer mixer;
        SayWhenNoMixer(mixer);
        return mixer.Set(level);
    }
};
}  // namespace

std::unique_ptr<HostVolume> CreateHostVolume()
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { snd_lib_error_set_handler(&QuietAlsa); });
    return std::make_unique<AlsaHostVolume>();
}
