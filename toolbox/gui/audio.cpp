/* The audio device over ALSA. */
#include "toolbox/gui/audio.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdio>

// Plays mu-law bytes through ALSA's blocking "default" stream. Opening negotiates the format and
// hands back the granted rate and channel count; each write then loops until its frames are
// queued, and closing drains and frees. One mu-law sample is one byte, so the channel count
// doubles as the frame size in bytes.
struct GuiAudio {
    snd_pcm_t *pcm;
    unsigned channels;
};

namespace {

void report(const char *what, int err)
{
    std::fprintf(stderr, "%s: %s\n", what, snd_strerror(err));
}

} // namespace

GuiAudio *gui_audio_open(unsigned *rate, unsigned *channels)
{
    snd_pcm_t *pcm = nullptr;
    int err = snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, 0);
    if (err < 0) {
        report("/dev/audio open", err);
        return nullptr;
    }
    snd_pcm_hw_params_t *hw = nullptr;
    // This memory is on the stack, so no return path has to free it.
    snd_pcm_hw_params_alloca(&hw);
    unsigned granted_rate = 8000, granted_channels = 1;
    const char *step = "/dev/audio AUDIO_SETINFO";
    // The configuration space must be filled first; each setter then narrows it, and the last call
    // installs the result. The first failure skips the rest and leaves its code in err.
    if ((err = snd_pcm_hw_params_any(pcm, hw)) < 0)
        step = "/dev/audio AUDIO_GETINFO";
    else if ((err = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) >= 0 &&
             (err = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_MU_LAW)) >= 0 &&
             (err = snd_pcm_hw_params_set_channels_near(pcm, hw, &granted_channels)) >= 0 &&
             (err = snd_pcm_hw_params_set_rate_near(pcm, hw, &granted_rate, nullptr)) >= 0)
        err = snd_pcm_hw_params(pcm, hw);
    if (err < 0) {
        report(step, err);
        snd_pcm_close(pcm);
        return nullptr;
    }
    // At least 1, because gui_audio_write divides by it.
    auto *audio = new GuiAudio{pcm, std::max(granted_channels, 1u)};
    *rate = granted_rate;
    *channels = granted_channels;
    return audio;
}

bool gui_audio_write(GuiAudio *audio, const unsigned char *bytes, std::size_t count)
{
    /* Whole frames only: a trailing partial frame cannot be played. */
    std::size_t frames = count / audio->channels;
    while (frames > 0) {
        const snd_pcm_sframes_t n = snd_pcm_writei(audio->pcm, bytes, frames);
        if (n == -EAGAIN || n == -EINTR)
            continue;
        if (n < 0) {
            // Recovers from an underrun or a suspend, after which the same frames are sent again;
            // other errors come back unchanged and end the write.
            const int err = snd_pcm_recover(audio->pcm, static_cast<int>(n), 1);
            if (err < 0) {
                report("/dev/audio write", err);
                return false;
            }
            continue;
        }
        bytes += static_cast<std::size_t>(n) * audio->channels;
        frames -= static_cast<std::size_t>(n);
    }
    return true;
}

void gui_audio_close(GuiAudio *audio)
{
    if (!audio)
        return;
    // Closing alone would discard frames still queued.
    snd_pcm_drain(audio->pcm);
    snd_pcm_close(audio->pcm);
    delete audio;
}
