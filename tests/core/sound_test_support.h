/* What the Sound Manager's tests build and check: 'snd ' resources laid out
 * byte by byte, and the sounds that reached the output. */
#ifndef LORVO_TESTS_CORE_SOUND_TEST_SUPPORT_H
#define LORVO_TESTS_CORE_SOUND_TEST_SUPPORT_H

#include "tests/core/fake_sound.h"
#include "tests/traps/trap_test_support.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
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

class SoundOutputTest : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        fake_played_sounds().clear();
    }
    const std::vector<PlayedSound> &played() { return fake_played_sounds(); }
    void expect_played(std::size_t i, const Bytes &samples, double rate)
    {
        ASSERT_LT(i, played().size());
        EXPECT_EQ(played()[i].samples, samples);
        EXPECT_DOUBLE_EQ(played()[i].rate, rate);
    }
};

} // namespace lorvo_test

#endif
