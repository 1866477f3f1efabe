/* QuickDraw and TextEdit glue without a trap word of its own: it reads and
 * writes low-memory globals and edit records directly, or combines other
 * entry points. */
#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/Scrap.h>
#include <mac/TextEdit.h>

#include "toolbox/core/bigendian.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/traps/trap_frame.h"

namespace {

/* The Resource Manager call this glue makes, through the trap table as its
 * entry point does (so a patched slot is honoured). */
constexpr auto ResourceGet = &lg_trap_entry<0xA9A0, Handle, ResType, SInt16>;

constexpr ResType kPatternListType = FOUR_CHAR_CODE(0x50415423); /* 'PAT#' */
constexpr ResType kTextType = FOUR_CHAR_CODE(0x54455854);        /* 'TEXT' */

/* A 'PAT#' resource: a 16-bit count, then count patterns of 8 bytes. Its data
 * stay in the packed big-endian form of the resource file. */
constexpr Size kPatternListHeader = 2;
constexpr Size kPatternBytes = sizeof(Pattern);
static_assert(kPatternBytes == 8);

/* TextEdit holds at most 32,767 characters: its lengths are 16-bit. */
constexpr SInt32 kTEMaxLength = 32767;

} // namespace

void ScreenRes(SInt16 *scrnHRes, SInt16 *scrnVRes)
{
    if (scrnHRes)
        *scrnHRes = ScrHRes;
    if (scrnVRes)
        *scrnVRes = ScrVRes;
}

void GetIndPattern(Pattern *thePattern, SInt16 patternListID, SInt16 index)
{
    Handle list = ResourceGet(kPatternListType, patternListID);
    if (!list) {
        ResErr = noErr;
        return;
    }
    if (!*list || !thePattern)
        return;
    /* The count alone is not trusted: the list must really hold as many
     * patterns as it claims before one of them is copied out. */
    const Size held = GetHandleSize(list);
    if (held < kPatternListHeader)
        return;
    const SInt16 count = static_cast<SInt16>(lg::be16(*list));
    if (index < 1 || index > count)
        return;
    if (held < kPatternListHeader + static_cast<Size>(count) * kPatternBytes)
        return;
    BlockMove(*list + kPatternListHeader + (index - 1) * kPatternBytes, thePattern, kPatternBytes);
}

Handle TEScrapHandle()
{
    return TEScrpHandle;
}

SInt32 TEGetScrapLength()
{
    return TEScrpLength;
}

void TESetScrapLength(SInt32 length)
{
    TEScrpLength = static_cast<SInt16>(length);
}

void TESetWordBreak(WordBreakUPP wBrkProc, TEHandle hTE)
{
    if (hTE && *hTE)
        (*hTE)->wordBreak = wBrkProc;
}

void TESetClickLoop(TEClickLoopUPP clikProc, TEHandle hTE)
{
    if (hTE && *hTE)
        (*hTE)->clikLoop = clikProc;
}

OSErr TEFromScrap()
{
    Handle scrap = TEScrpHandle;
    if (!scrap) {
        TEScrpLength = 0;
        return nilHandleErr;
    }
    SInt32 offset = 0;
    const SInt32 found = GetScrap(scrap, kTextType, &offset);
    OSErr result = noErr;
    /* Without 'TEXT' the private scrap is emptied. So is a text too long for
     * TextEdit: taking its first 32,767 characters, or its length modulo
     * 65,536, would paste part of the text as if it were all of it. */
    if (found < 0 || found > kTEMaxLength) {
        SetHandleSize(scrap, 0);
        result = found < 0 ? static_cast<OSErr>(found) : static_cast<OSErr>(memFullErr);
    }
    const Size held = GetHandleSize(scrap);
    TEScrpLength = held <= kTEMaxLength ? static_cast<SInt16>(held) : 0;
    return result;
}

OSErr TEToScrap()
{
    ZeroScrap();
    Handle scrap = TEScrpHandle;
    /* Never hand the Scrap Manager more bytes than the private scrap holds,
     * whatever TEScrpLength was set to. */
    const Size held = (scrap && *scrap) ? GetHandleSize(scrap) : 0;
    SInt32 length = TEScrpLength;
    if (length < 0)
        length = 0;
    if (length > held)
        length = held;
    const void *data = (scrap && *scrap) ? static_cast<const void *>(*scrap) : nullptr;
    return static_cast<OSErr>(PutScrap(length, kTextType, data));
}
