/* The Sound Manager. A 'snd ' resource is read field by field, every offset
 * and count checked against the resource's size before a single sound is
 * played: a damaged resource plays nothing and reads nothing outside it. */
#include "toolbox/core/sound.h"

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/core/host.h"
#include "toolbox/core/memory.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

/* A sampled-sound header: sample count at 4, rate at 8, samples from 22. */
constexpr std::size_t kSoundHeaderSize = 22;
// The code reads two fields of a command: the 16-bit command word at 0 and the 32-bit offset at 4.
constexpr std::size_t kCommandSize = 8;
constexpr std::size_t kDataFormatSize = 6;

// The samples are not copied: the pointer leads into the resource's own block and holds only while
// that block stays where it is.
struct SampledSound {
    const UInt8 *samples;
    std::size_t count;
    double rate;
};

/* The rate is an unsigned 16.16 value: 44,100 Hz (0xAC440000) would read
 * as a negative Fixed. */
double rate_of(std::uint32_t fixed)
{
    // The upper 16 bits are whole hertz and the lower 16 the fraction: 0x56EE8BA3 gives about
    // 22,254.545.
    return static_cast<double>(fixed) / 65536.0;
}

// Appends the one sound whose header starts at offset, counted from the start of the resource. On
// false nothing is appended, but sounds of earlier commands stay in out, so the caller must drop
// the list.
bool header_at(const UInt8 *data, std::size_t size, std::uint32_t offset, std::vector<SampledSound> &out)
{
    // The first test keeps the unsigned subtraction in the second from wrapping round to a huge
    // size.
    if (offset > size || size - offset < kSoundHeaderSize)
        return false;
    const UInt8 *header = data + offset;
    const std::uint32_t count = lg::be32(header + 4);
    // The count is compared with what is left after the header, so no sum can overflow. With size
    // 100 and offset 20, at most 58 samples pass.
    if (count > size - offset - kSoundHeaderSize)
        return false;
    out.push_back({header + kSoundHeaderSize, count, rate_of(lg::be32(header + 8))});
    return true;
}

/* The sounds that the resource's commands play, in order; false when the
 * resource is damaged. */
bool sounds_of(const UInt8 *data, std::size_t size, std::vector<SampledSound> &out)
{
    if (size < 2)
        return false;
    const std::uint16_t format = lg::be16(data);
    std::size_t at = 0;
    std::size_t commands = 0;
    if (format == 1) {
        if (size < 4)
            return false;
        // Format 1 has a list of data formats before its commands, which is skipped unread. One
        // entry puts the command count at 10 and the first command at 12.
        at = 4 + kDataFormatSize * lg::be16(data + 2);
        if (at + 2 > size)
            return false;
        commands = lg::be16(data + at);
        at += 2;
    } else if (format == 2) {
        if (size < 6)
            return false;
        // Format 2 has no such list: the count stands at 4 and the commands follow at once. The
        // word at 2 is not looked at.
        commands = lg::be16(data + 4);
        at = 6;
    } else {
        return true; /* another format plays nothing */
    }
    // Dividing the room that is left avoids a product; at never exceeds size here. With size 30
    // and at 12, two commands fit and a count of 3 is refused.
    if (commands > (size - at) / kCommandSize)
        return false;
    for (std::size_t i = 0; i < commands; ++i, at += kCommandSize) {
        const std::uint16_t command = lg::be16(data + at);
        // The mask drops the top bit, so bufferCmd counts with or without it. soundCmd counts only
        // in format 2 and only with dataOffsetFlag set. Other commands are passed over without an
        // error.
        const bool plays = (command & 0x7FFF) == bufferCmd || (format == 2 && command == (dataOffsetFlag | soundCmd));
        if (plays && !header_at(data, size, lg::be32(data + at + 4), out))
            return false;
    }
    return true;
}

} // namespace

OSErr lg_sound_sndplay(SndChannelPtr, SndListHandle sndHandle, Boolean)
{
    const Handle h = reinterpret_cast<Handle>(sndHandle);
    if (!h || !*h)
        return badFormat;
    const Size size = lg_memory_inlinegethandlesize(h);
    // This must come before the cast below, which would turn a negative size into a huge one and
    // defeat every bounds check.
    if (size < 0)
        return badFormat;
    const auto *data = reinterpret_cast<const UInt8 *>(*h);
    std::vector<SampledSound> sounds;
    if (!sounds_of(data, static_cast<std::size_t>(size), sounds))
        return badFormat;
    // Playing starts only after the whole command list has passed, so damage in the last command
    // still silences the first.
    for (const SampledSound &s : sounds)
        lg_host().play_sound(s.samples, s.count, s.rate);
    return noErr;
}

OSErr lg_sound_sndnewchannel(SndChannelPtr *, SInt16, SInt32, SndCallBackUPP)
{
    return noErr;
}

OSErr lg_sound_snddisposechannel(SndChannelPtr, Boolean)
{
    return noHardwareErr;
}

OSErr lg_sound_snddocommand(SndChannelPtr, const SndCommand *, Boolean)
{
    return noHardwareErr;
}

OSErr lg_sound_snddoimmediate(SndChannelPtr, const SndCommand *)
{
    return noHardwareErr;
}

OSErr lg_sound_sndcontrol(SInt16, SndCommand *)
{
    return noHardwareErr;
}

OSErr lg_sound_sndsetsysbeepstate(SInt16)
{
    return noHardwareErr;
}

OSErr lg_sound_sndpausefileplay(SndChannelPtr)
{
    return noHardwareErr;
}

OSErr lg_sound_sndstopfileplay(SndChannelPtr, Boolean)
{
    return noHardwareErr;
}

OSErr lg_sound_sndmanagerstatus(SInt16, SMStatusPtr)
{
    return noHardwareErr;
}

OSErr lg_sound_sndplaydoublebuffer(SndChannelPtr, SndDoubleBufferHeaderPtr)
{
    return noHardwareErr;
}

OSErr lg_sound_sndchannelstatus(SndChannelPtr, SInt16, SCStatusPtr)
{
    return noHardwareErr;
}

OSErr lg_sound_sndstartfileplay(SndChannelPtr, SInt16, SInt16, SInt32, void *, AudioSelectionPtr,
                                FilePlayCompletionUPP, Boolean)
{
    return noHardwareErr;
}

// The caller's variable keeps its old value, so it should be set before the call.
void lg_sound_sndgetsysbeepstate(SInt16 *) {}

// Neither the output buffer nor the state blocks are written, here and in the three calls below.
void lg_sound_comp3to1(const void *, void *, UInt32, StateBlockPtr, StateBlockPtr, UInt32, UInt32) {}

void lg_sound_exp1to3(const void *, void *, UInt32, StateBlockPtr, StateBlockPtr, UInt32, UInt32) {}

void lg_sound_comp6to1(const void *, void *, UInt32, StateBlockPtr, StateBlockPtr, UInt32, UInt32) {}

void lg_sound_exp1to6(const void *, void *, UInt32, StateBlockPtr, StateBlockPtr, UInt32, UInt32) {}

UInt32 lg_sound_maceversion()
{
    return 0;
}

UInt32 lg_sound_sndsoundmanagerversion()
{
    return 0;
}
