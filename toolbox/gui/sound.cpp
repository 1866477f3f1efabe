/* Sound output: 8-bit samples resampled to the device's rate and channels in
 * blocks of 1,024 and encoded as G.711 mu-law. */
#include "toolbox/gui/sound.h"

#include "toolbox/gui/audio.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::size_t kBlock = 1024;
/* The sample value that pads the last block: the zero level, which encodes
 * as mu-law silence (0 would be the loudest negative level, a click). */
constexpr UInt8 kZeroLevel = 0x80;

/* The segment (exponent) of each biased magnitude's bits 7-14: the
 * position of their highest set bit. */
constexpr std::array<UInt8, 256> make_segments()
{
    std::array<UInt8, 256> t{};
    for (int i = 2; i < 256; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<UInt8>(t[static_cast<std::size_t>(i / 2)] + 1);
    return t;
}

UInt8 mu_law(int sample)
{
    static constexpr std::array<UInt8, 256> segments = make_segments();
    const int sign = (sample >> 8) & 0x80;
    if (sign)
        sample = -sample;
    if (sample > 32635)
        sample = 32635;
    sample += 132;
    const int exponent = segments[static_cast<std::size_t>((sample >> 7) & 0xFF)];
    const int mantissa = (sample >> (exponent + 3)) & 0x0F;
    return static_cast<UInt8>(~(sign | exponent << 4 | mantissa));
}

} // namespace

void gui_play_sound(const UInt8 *samples, std::size_t count, double rate)
{
    if (!(rate > 0) || !std::isfinite(rate)) {
        std::fprintf(stderr, "%s: %s\n", "/dev/audio", "the sample rate is not a positive number");
        return;
    }
    if (!samples || count == 0)
        return;
    unsigned device_rate = 0, channels = 0;
    GuiAudio *audio = gui_audio_open(&device_rate, &channels);
    if (!audio)
        return;
    const std::size_t blocks = (count + kBlock - 1) / kBlock;
    const double per_block = static_cast<double>(device_rate) * channels * kBlock / rate;
    const std::size_t out = per_block < 1 ? 0 : static_cast<std::size_t>(per_block);
    UInt8 *buffer = out ? static_cast<UInt8 *>(std::malloc(blocks * out)) : nullptr;
    if (!buffer) {
        gui_audio_close(audio);
        return;
    }
    static float block[kBlock];
    for (std::size_t b = 0; b < blocks; ++b) {
        const std::size_t first = b * kBlock;
        for (std::size_t i = 0; i < kBlock; ++i)
            block[i] = first + i < count ? samples[first + i] : kZeroLevel;
        UInt8 *dest = buffer + b * out;
        for (std::size_t k = 0; k < out; ++k) {
            /* The nearest lower sample, counted from 1; an output faster
             * than the input repeats the first sample rather than reading
             * before it. */
            const std::size_t position = (k + 1) * kBlock / out;
            const int u = static_cast<int>(block[position > 0 ? position - 1 : 0]);
            dest[k] = mu_law((u - 128) * 256);
        }
    }
    gui_audio_write(audio, buffer, blocks * out);
    gui_audio_close(audio);
    std::free(buffer);
}
