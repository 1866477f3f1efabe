/* What the Sound Manager's tests build and check: 'snd ' resources laid out
 * byte by byte, and the bytes that reached the sound device, which is ALSA's
 * file plugin over the null device under the test's own HOME. */
#ifndef LORVO_TESTS_CORE_SOUND_TEST_SUPPORT_H
#define LORVO_TESTS_CORE_SOUND_TEST_SUPPORT_H

#include "tests/common/test_support.h"
#include "tests/traps/trap_test_support.h"

#include <gtest/gtest.h>

#include <alsa/asoundlib.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {

using Bytes = std::vector<std::uint8_t>;

/* A 'snd ' resource in its big-endian layout. */
struct SndBuilder {
    explicit SndBuilder(std::uint16_t format) { put16(0, format); }

    void put16(std::size_t at, std::uint16_t v)
    {
        grow(at + 2);
        bytes[at] = static_cast<std::uint8_t>(v >> 8);
        bytes[at + 1] = static_cast<std::uint8_t>(v);
    }
    void put32(std::size_t at, std::uint32_t v)
    {
        put16(at, static_cast<std::uint16_t>(v >> 16));
        put16(at + 2, static_cast<std::uint16_t>(v));
    }
    void grow(std::size_t size)
    {
        if (bytes.size() < size)
            bytes.resize(size);
    }

    /* Format 1: that many data formats (sampled synthesizer), then the
     * commands; answers where the first sound header goes, which every
     * command's param2 names. */
    std::size_t format1_with(std::uint16_t formats, std::initializer_list<std::pair<std::uint16_t, std::int16_t>> cmds)
    {
        put16(2, formats);
        std::size_t at = 4;
        for (std::uint16_t i = 0; i < formats; ++i, at += 6) {
            put16(at, 5);
            put32(at + 2, 0x80);
        }
        commands_at = at + 2;
        put16(at, static_cast<std::uint16_t>(cmds.size()));
        header_at = commands_at + 8 * cmds.size();
        at = commands_at;
        for (auto [cmd, param1] : cmds) {
            put16(at, cmd);
            put16(at + 2, static_cast<std::uint16_t>(param1));
            put32(at + 4, static_cast<std::uint32_t>(header_at));
            at += 8;
        }
        return header_at;
    }
    /* Format 2: a reference count, then the commands; answers where they
     * begin. */
    std::size_t format2_with(std::initializer_list<std::pair<std::uint16_t, std::int16_t>> cmds)
    {
        put16(2, 0);
        put16(4, static_cast<std::uint16_t>(cmds.size()));
        commands_at = 6;
        std::size_t at = commands_at;
        for (auto [cmd, param1] : cmds) {
            put16(at, cmd);
            put16(at + 2, static_cast<std::uint16_t>(param1));
            put32(at + 4, 0);
            at += 8;
        }
        header_at = at;
        return commands_at;
    }
    void set_param2(std::size_t commands, std::size_t index, std::uint32_t value)
    {
        put32(commands + 8 * index + 4, value);
    }
    /* A standard sampled-sound header at `at`, its samples after it. */
    void sound_header(std::size_t at, const Bytes &samples, std::uint32_t rate)
    {
        put32(at, 0);
        put32(at + 4, static_cast<std::uint32_t>(samples.size()));
        put32(at + 8, rate);
        put32(at + 12, 0);
        put32(at + 16, 0);
        put16(at + 20, 60); /* encode 0, base frequency 60 */
        grow(at + 22 + samples.size());
        std::copy(samples.begin(), samples.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 22));
    }
    std::size_t sound_header_appended(const Bytes &samples, std::uint32_t rate)
    {
        const std::size_t at = bytes.size();
        sound_header(at, samples, rate);
        return at;
    }

    Bytes bytes;
    std::size_t commands_at = 0;
    std::size_t header_at = 0;
};

/* G.711 mu-law of a 16-bit level: the exponent is the position of the
 * highest bit of the biased magnitude's bits 7 to 14. */
inline std::uint8_t mu_law(int level)
{
    const int sign = level < 0 ? 1 : 0;
    int magnitude = level < 0 ? -level : level;
    magnitude = (magnitude > 32635 ? 32635 : magnitude) + 132;
    const int segment = (magnitude >> 7) & 0xFF;
    int exponent = 0;
    while (exponent < 7 && (segment >> (exponent + 1)) != 0)
        ++exponent;
    const int mantissa = (magnitude >> (exponent + 3)) & 0x0F;
    return static_cast<std::uint8_t>(~(sign << 7 | exponent << 4 | mantissa));
}

/* What a device of 8,000 samples per second, one channel, receives for the
 * samples at that rate: per 1,024 input samples (the last block filled with
 * the zero level), out bytes, byte k taking input sample
 * (k + 1) * 1024 / out - 1 of its block. Rates of 8,000 and above only. */
inline Bytes device_bytes(const Bytes &samples, double rate)
{
    const std::size_t out = static_cast<std::size_t>(8000.0 * 1024.0 / rate);
    Bytes bytes;
    for (std::size_t block = 0; block * 1024 < samples.size(); ++block) {
        for (std::size_t k = 0; k < out; ++k) {
            const std::size_t i = block * 1024 + (k + 1) * 1024 / out - 1;
            const int u = i < samples.size() ? samples[i] : 0x80;
            bytes.push_back(mu_law((u - 128) * 256));
        }
    }
    return bytes;
}

class SoundOutputTest : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        saved_home_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("HOME", home_.path().c_str(), 1);
        unsetenv("ALSA_CONFIG_PATH");
        unsetenv("ALSA_CARD");
        /* Every sound opens the device anew: the pipe appends, so that the
         * file holds every sound played, in order. */
        write_file(home_.file(".asoundrc"), "pcm.!default {\n"
                                            "    type file\n"
                                            "    slave { pcm \"null\" }\n"
                                            "    file \"| cat >> " + played_path() + "\"\n"
                                            "    format \"raw\"\n"
                                            "}\n");
        snd_config_update_free_global();
    }
    void TearDown() override
    {
        setenv("HOME", saved_home_.c_str(), 1);
        snd_config_update_free_global();
        TrapTablesTest::TearDown();
    }
    std::string played_path() const { return home_.file("played.raw"); }
    Bytes played() const
    {
        const std::string s = read_file(played_path());
        return Bytes(s.begin(), s.end());
    }

    TempDir home_;
    std::string saved_home_;
};

} // namespace lorvo_test

#endif
