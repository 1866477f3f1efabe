/* The Sound Manager: 'snd ' resources of formats 1 and 2 reach the real
 * sound output, whose device bytes are the mu-law conversion of their
 * samples at their rate; damaged ones play nothing; every other call answers
 * its fixed result. */
#include "tests/core/sound_test_support.h"
#include "tests/traps/trap_test_support.h"

#include "toolbox/core/sound.h"

#include <mac/Memory.h>
#include <mac/Sound.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using lorvo_test::Bytes;
using lorvo_test::device_bytes;
using lorvo_test::SndBuilder;

/* The older calls through their own slots, the rest through
 * _SoundDispatch, as a program reaches them. */
constexpr auto SndDisposeChannel = &lg_trap_entry<0xA801, OSErr, SndChannelPtr, Boolean>;
// The first template argument is the trap word, followed by the result type and the parameter
// types of the call.
constexpr auto SndDoCommand = &lg_trap_entry<0xA803, OSErr, SndChannelPtr, const SndCommand *, Boolean>;
constexpr auto SndDoImmediate = &lg_trap_entry<0xA804, OSErr, SndChannelPtr, const SndCommand *>;
constexpr auto SndPlay = &lg_trap_entry<0xA805, OSErr, SndChannelPtr, SndListHandle, Boolean>;
constexpr auto SndControl = &lg_trap_entry<0xA806, OSErr, SInt16, SndCommand *>;
constexpr auto SndNewChannel = &lg_trap_entry<0xA807, OSErr, SndChannelPtr *, SInt16, SInt32, SndCallBackUPP>;

// These calls share the trap 0xA800 and are told apart by Selector alone. The result and argument
// types are spelled out at each use, so a literal such as 1 is passed with the width the call
// expects.
template <UInt32 Selector, typename R, typename... A>
constexpr auto sound_call = &lg_trap_selector_entry<0xA800, Selector, R, A...>;

class SoundTest : public lorvo_test::SoundOutputTest {
protected:
    // Copies the bytes into a new handle that the fixture owns until TearDown; callers must not
    // dispose of it. EXPECT is used with an explicit return because ASSERT needs a function that
    // returns void.
    SndListHandle handle_of(const Bytes &bytes)
    {
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        EXPECT_NE(h, nullptr);
        if (!h)
            return nullptr;
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<std::uint8_t *>(*h));
        handles_.push_back(h);
        return reinterpret_cast<SndListHandle>(h);
    }
    void TearDown() override
    {
        for (Handle h : handles_)
            DisposeHandle(h);
        // This override hides the base version, so the base clean-up has to be called by name.
        SoundOutputTest::TearDown();
    }
    std::vector<Handle> handles_;
};

// Steps by 7 and wraps at 256, so ramp(100, 0) goes from 252 at index 36 to 3 at index 37. As 7
// and 256 share no factor, a value repeats only after 256 samples, which makes lost or shifted
// samples visible.
Bytes ramp(std::size_t count, std::uint8_t first)
{
    Bytes samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::uint8_t>(first + i * 7);
    return samples;
}

TEST_F(SoundTest, AFormat1ResourceWithOneBufferCommandPlaysItsSamplesAtItsRate)
{
    const Bytes samples = ramp(3000, 0x20);
    SndBuilder b(1);
    // The returned offset is where the header has to be written for the buffer command to find it.
    const std::size_t header = b.format1_with(1, {{0x8000 | bufferCmd, 0}});
    b.sound_header(header, samples, 0x56EE8BA3);
    EXPECT_EQ(SndPlay(nullptr, handle_of(b.bytes), false), noErr);
    const Bytes out = played();
    // Samples go out in blocks of 1,024, and a short last block counts as a full one: 3,000
    // samples make 3 blocks, and 1,024 * 8,000 / 22,254.5 is 368 after dropping the fraction.
    EXPECT_EQ(out.size(), 3u * 368u) << "22,254.5 Hz gives 368 bytes per block at 8,000 Hz";
    // The rate is 16.16 fixed point, so dividing by 65,536 gives it in Hz.
    EXPECT_EQ(out, device_bytes(samples, 0x56EE8BA3 / 65536.0));
}

TEST_F(SoundTest, AFormat2ResourcePlaysItsSoundCommandsInOrder)
{
    const Bytes first = ramp(700, 1), second = ramp(1500, 9);
    SndBuilder b(2);
    // Command 42 stands between the two sound commands and must be passed over without ending the
    // list.
    const std::size_t at = b.format2_with({{dataOffsetFlag | soundCmd, 0}, {42, 0}, {dataOffsetFlag | bufferCmd, 0}});
    const std::size_t h1 = b.sound_header_appended(first, 0x2B110000);
    const std::size_t h2 = b.sound_header_appended(second, 0x1F400000);
    // The headers are appended after the command list, so their offsets are known only now and are
    // patched into commands 0 and 2.
    b.set_param2(at, 0, h1);
    b.set_param2(at, 2, h2);
    EXPECT_EQ(SndPlay(nullptr, handle_of(b.bytes), true), noErr);
    Bytes expected = device_bytes(first, 11025.0);
    const Bytes then = device_bytes(second, 8000.0);
    expected.insert(expected.end(), then.begin(), then.end());
    EXPECT_EQ(played(), expected);
    // 700 samples fill one block, 1,024 * 8,000 / 11,025 = 743 bytes; 1,500 samples at 8,000 Hz
    // need two blocks of 1,024 bytes each.
    EXPECT_EQ(expected.size(), 743u + 2 * 1024u);
}

TEST_F(SoundTest, ARateOf44100IsReadUnsigned)
{
    const Bytes samples = ramp(300, 3);
    SndBuilder b(1);
    // This buffer command carries no 0x8000 flag, unlike the one in the first test, and plays all
    // the same.
    const std::size_t header = b.format1_with(0, {{bufferCmd, 0}});
    // 0xAC44 is 44,100, but the top bit is set: read as a signed value the rate would be -21,436
    // Hz.
    b.sound_header(header, samples, 0xAC440000);
    EXPECT_EQ(SndPlay(nullptr, handle_of(b.bytes), false), noErr);
    EXPECT_EQ(played(), device_bytes(samples, 44100.0));
    // One block at this rate is 1,024 * 8,000 / 44,100 = 185.8, cut to 185 bytes.
    EXPECT_EQ(played().size(), 185u);
}

TEST_F(SoundTest, NoCommandOrAnotherFormatPlaysNothing)
{
    SndBuilder none(1);
    none.format1_with(1, {});
    EXPECT_EQ(SndPlay(nullptr, handle_of(none.bytes), false), noErr);
    SndBuilder other(3);
    // The block is long enough to read, so the format number alone decides. An unknown format
    // answers noErr and not badFormat.
    other.bytes.resize(64);
    EXPECT_EQ(SndPlay(nullptr, handle_of(other.bytes), false), noErr);
    SndBuilder ignored(1);
    const std::size_t header = ignored.format1_with(1, {{42, 0}, {soundCmd, 0}});
    // A complete header is present, so the silence comes from the commands and not from missing
    // data.
    ignored.sound_header(header, ramp(10, 0), 0x2B110000);
    EXPECT_EQ(SndPlay(nullptr, handle_of(ignored.bytes), false), noErr) << "format 1 ignores sound commands";
    EXPECT_TRUE(played().empty());
}

TEST_F(SoundTest, ADamagedResourceAnswersBadFormatAndPlaysNothing)
{
    struct Case {
        const char *what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // Gives each case a fresh resource with two buffer commands on one header. The header cases
    // damage only command 1, so command 0 could still play; the resource must therefore be checked
    // as a whole before any sound goes out.
    auto good = [] {
        SndBuilder b(1);
        const std::size_t header = b.format1_with(1, {{bufferCmd, 0}, {bufferCmd, 0}});
        b.sound_header(header, ramp(100, 0), 0x2B110000);
        return b;
    };
    {
        SndBuilder b = good();
        // Leaves 21 bytes from the header's start to the end of the resource, one less than the 22
        // bytes that precede the samples.
        b.set_param2(b.commands_at, 1, static_cast<std::uint32_t>(b.bytes.size()) - 21);
        cases.push_back({"a header of 21 bytes", b.bytes});
    }
    {
        SndBuilder b = good();
        // As a signed number this is -16, which a check against the upper end alone would let
        // through.
        b.set_param2(b.commands_at, 1, 0xFFFFFFF0u);
        cases.push_back({"a header far past the end (a negative offset)", b.bytes});
    }
    {
        SndBuilder b = good();
        b.bytes.pop_back();
        cases.push_back({"one sample short", b.bytes});
    }
    {
        SndBuilder b = good();
        // The sample count lies 4 bytes into the header. Adding the 22 header bytes to this value
        // in 32 bits wraps round to 21, so a check on the sum would find it small enough.
        b.put32(b.header_at + 4, 0xFFFFFFFFu);
        cases.push_back({"a sample count past the end", b.bytes});
    }
    {
        SndBuilder b = good();
        // The command count is the word just before the first command. At 8 bytes a command,
        // 32,767 of them would need 262,136 bytes.
        b.put16(b.commands_at - 2, 0x7FFF);
        cases.push_back({"a command count past the end", b.bytes});
    }
    {
        SndBuilder b = good();
        // In format 1 the word at offset 2 counts the data formats that come before the command
        // count, so a bad value moves everything after it.
        b.put16(2, 0xFFFF);
        cases.push_back({"a data-format count past the end", b.bytes});
    }
    // These three end in the middle of a 16-bit word, after 1, 3 and 5 bytes, so finding the first
    // byte of a word is not enough to read it.
    cases.push_back({"a format word cut short", Bytes{0x00}});
    cases.push_back({"format 1 without its counts", Bytes{0x00, 0x01, 0x00}});
    cases.push_back({"format 2 without its counts", Bytes{0x00, 0x02, 0x00, 0x00, 0x00}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SndPlay(nullptr, handle_of(c.bytes), false), badFormat);
    }
    EXPECT_EQ(SndPlay(nullptr, nullptr, false), badFormat);
    EXPECT_TRUE(played().empty()) << "not even the sound of the first, good command";

    // Shows that the undamaged resource does play, so each failure above comes from its damage.
    SndBuilder b = good();
    EXPECT_EQ(SndPlay(nullptr, handle_of(b.bytes), false), noErr) << "the same resource undamaged";
    Bytes twice = device_bytes(ramp(100, 0), 11025.0);
    twice.insert(twice.end(), twice.begin(), twice.end());
    EXPECT_EQ(played(), twice) << "both commands name the one header";
}

TEST_F(SoundTest, TheOtherCallsAnswerTheirFixedResults)
{
    // A recognisable non-nil value, so the check after SndNewChannel can tell that the variable
    // was left alone although the call answers noErr.
    SndChannelPtr channel = reinterpret_cast<SndChannelPtr>(lorvo_test::kHighAddress);
    SndCommand command{1, 2, 3};
    EXPECT_EQ(SndNewChannel(&channel, 5, 0, nullptr), noErr);
    EXPECT_EQ(channel, reinterpret_cast<SndChannelPtr>(lorvo_test::kHighAddress)) << "no channel is made";
    EXPECT_EQ(SndDoCommand(channel, &command, false), noHardwareErr);
    EXPECT_EQ(SndDoImmediate(channel, &command), noHardwareErr);
    EXPECT_EQ(SndControl(0, &command), noHardwareErr);
    EXPECT_EQ(SndDisposeChannel(channel, true), noHardwareErr);

    // The extra parentheses keep the commas between the template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((sound_call<0x00000010, UInt32>()), 0u) << "MACEVersion";
    EXPECT_EQ((sound_call<0x000C0008, UInt32>()), 0u) << "SndSoundManagerVersion";
    EXPECT_EQ((sound_call<0x011C0008, OSErr, SInt16>(1)), noHardwareErr);
    EXPECT_EQ((sound_call<0x02040008, OSErr, SndChannelPtr>(channel)), noHardwareErr);
    EXPECT_EQ((sound_call<0x03080008, OSErr, SndChannelPtr, Boolean>(channel, true)), noHardwareErr);
    EXPECT_EQ((sound_call<0x03140008, OSErr, SInt16, SMStatusPtr>(0, nullptr)), noHardwareErr);
    EXPECT_EQ((sound_call<0x04200008, OSErr, SndChannelPtr, SndDoubleBufferHeaderPtr>(channel, nullptr)),
              noHardwareErr);
    EXPECT_EQ((sound_call<0x05100008, OSErr, SndChannelPtr, SInt16, SCStatusPtr>(channel, 0, nullptr)),
              noHardwareErr);
    EXPECT_EQ((sound_call<0x0D000008, OSErr, SndChannelPtr, SInt16, SInt16, SInt32, void *, AudioSelectionPtr,
                          FilePlayCompletionUPP, Boolean>(channel, 0, 0, 0, nullptr, nullptr, nullptr, false)),
              noHardwareErr);

    SInt16 state = 77;
    sound_call<0x02180008, void, SInt16 *>(&state);
    EXPECT_EQ(state, 77) << "SndGetSysBeepState does nothing";
    // The input has no zero byte and the output starts as zeros, so even a plain copy would show.
    // The four calls share the buffers, and one check after the last covers them all.
    std::uint8_t in[8] = {1, 2, 3, 4, 5, 6, 7, 8}, out[8] = {};
    sound_call<0x00040010, void, const void *, void *, UInt32, StateBlockPtr, StateBlockPtr, UInt32, UInt32>(
        in, out, 8, nullptr, nullptr, 1, 1);
    sound_call<0x00080010, void, const void *, void *, UInt32, StateBlockPtr, StateBlockPtr, UInt32, UInt32>(
        in, out, 8, nullptr, nullptr, 1, 1);
    sound_call<0x000C0010, void, const void *, void *, UInt32, StateBlockPtr, StateBlockPtr, UInt32, UInt32>(
        in, out, 8, nullptr, nullptr, 1, 1);
    sound_call<0x00100010, void, const void *, void *, UInt32, StateBlockPtr, StateBlockPtr, UInt32, UInt32>(
        in, out, 8, nullptr, nullptr, 1, 1);
    EXPECT_EQ(Bytes(out, out + 8), Bytes(8, 0)) << "the MACE calls write nothing";
    EXPECT_TRUE(played().empty());
}

} // namespace
