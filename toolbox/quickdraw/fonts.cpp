/* The Font Manager: families by number and name, the font swap and its
 * width table, font metrics, the preferences of outline fonts (this system
 * has none: its fonts are the X server's bitmap fonts), and what printing
 * asks of a family. */
#include "toolbox/quickdraw/fonts.h"

#include "toolbox/core/base.h"
#include "toolbox/core/host.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/quickdraw.h"

#include <mac/Gestalt.h>
#include <mac/Memory.h>
#include <mac/Resources.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

// Answers Font Manager calls with fonts opened on the X server, looking families up in 'FOND'
// resources first and in a short built-in list after that. A swap request is resolved to a real
// family, size and face, the X font is found or opened, and the results land in two shared
// records, lg_font_widths and FOutRec. Those are rebuilt when the family, size or face changes or
// after a flush. A bitmap font with a usable strike then replaces the X metrics with its own.
// Metrics calls run through the same swap, while printing works from the family's name and class.
lg_font_width_table lg_font_widths = {};
FMInput CurFMInput = {};
FMOutput FOutRec = {};

namespace {

constexpr ResType kFondType = 0x464F4E44; /* 'FOND' */
constexpr OSType kFontSelector = 0x666F6E74; /* 'font' */

/* The families of the System's font file, for the calls made before the
 * font cache exists (the Script Manager asks GetFNum at its start-up) and
 * for a cache that lost a family. Their classes are those of the 'FOND'
 * resources. */
struct Family {
    SInt16 number;
    const char *name;
    // Used by lg_font_psinfo when fond_class finds no class word in a resource.
    SInt16 family_class;
};
constexpr Family kFamilies[] = {
    {0, "Chicago", 3}, {2, "New York", 2}, {3, "Geneva", 3}, {4, "Monaco", 4},
    {20, "Times", 2},  {21, "Helvetica", 3}, {22, "Courier", 4},
};

const Family *builtin(SInt16 number)
{
    for (const Family &f : kFamilies)
        if (f.number == number)
            return &f;
    return nullptr;
}

bool equal_names(ConstStr255Param a, const char *b)
{
    const std::size_t n = std::strlen(b);
    // The first byte of a Pascal string is its length. Comparing lengths first keeps the loop
    // inside both strings and rejects a name that is merely the beginning of another.
    if (a[0] != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(a[1 + i]) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

/* The 'FOND' of a family without loading it, or nil; ResErr is left as
 * it was. */
Handle fond_of(SInt16 family)
{
    const SInt16 saved_err = ResErr;
    const UInt8 load = ResLoad;
    // With loading off, GetResource returns an empty handle for a resource that is not yet in
    // memory. That is enough to prove it exists or to ask its name; whoever needs the contents
    // must call LoadResource. The caller's setting comes back straight after the lookup.
    SetResLoad(0);
    Handle h = GetResource(kFondType, family);
    SetResLoad(load);
    ResErr = saved_err;
    return h;
}

// Succeeds only for a 'FOND' that has a name; otherwise the caller's buffer is left as it was. The
// buffer must have room for a full Str255, since the length byte and all the characters are
// copied.
bool fond_name(SInt16 family, StringPtr name)
{
    Handle h = fond_of(family);
    if (!h)
        return false;
    SInt16 id = 0;
    ResType type = 0;
    Str255 n{};
    const SInt16 saved_err = ResErr;
    GetResInfo(h, &id, &type, n);
    ResErr = saved_err;
    if (n[0] == 0)
        return false;
    std::memcpy(name, n, static_cast<std::size_t>(n[0]) + 1);
    return true;
}

/* The class word of the family's style table, -1 when the 'FOND' does not
 * say. The style table's offset is the long at byte 28. */
SInt16 fond_class(SInt16 family)
{
    Handle h = fond_of(family);
    if (!h)
        return -1;
    const SInt16 saved_err = ResErr;
    // fond_of may have returned an empty handle, so the contents are brought in here, and the
    // handle is tested again because loading can fail.
    LoadResource(h);
    ResErr = saved_err;
    if (!*h)
        return -1;
    const Size size = GetHandleSize(h);
    const auto *b = reinterpret_cast<const UInt8 *>(*h);
    if (size < 32)
        return -1;
    // The offset is assembled byte by byte because the resource is big-endian, whatever the host
    // is. Bytes 00 00 01 2C give 300, and the class word is then read from bytes 300 and 301.
    const UInt32 at = static_cast<UInt32>(b[28]) << 24 | static_cast<UInt32>(b[29]) << 16 |
                      static_cast<UInt32>(b[30]) << 8 | b[31];
    if (at == 0 || at + 2 > static_cast<UInt32>(size))
        return -1;
    return static_cast<SInt16>(b[at] << 8 | b[at + 1]);
}

/* The font ID of the family's association entry nearest in size, 0 when
 * its 'FOND' has none. */
SInt16 font_id_of(SInt16 family, SInt16 size)
{
    Handle h = fond_of(family);
    if (!h)
        return 0;
    const SInt16 saved_err = ResErr;
    LoadResource(h);
    ResErr = saved_err;
    // The association table's count word occupies bytes 52 and 53, so anything shorter than 54
    // bytes has no count to read.
    if (!*h || GetHandleSize(h) < 54)
        return 0;
    const auto *b = reinterpret_cast<const UInt8 *>(*h);
    const Size bytes = GetHandleSize(h);
    // The stored count is one less than the number of entries: a word of 2 means three. The loop
    // also stops where the next 6-byte entry would pass the end of the resource, so too large a
    // count does no harm.
    const int entries = ((b[52] << 8) | b[53]) + 1;
    SInt16 best = 0;
    int best_distance = 1 << 30;
    for (int e = 0; e < entries && 54 + (e + 1) * 6 <= bytes; ++e) {
        const UInt8 *a = b + 54 + e * 6;
        const int distance = std::abs((a[0] << 8 | a[1]) - size);
        // The strict comparison lets the earlier entry win a tie: for size 11 with entries of 10
        // and 12, the 10 is chosen. The style word in bytes 2 and 3 of an entry plays no part.
        if (distance < best_distance) {
            best_distance = distance;
            best = static_cast<SInt16>(a[4] << 8 | a[5]);
        }
    }
    return best;
}

OSErr font_gestalt(OSType, std::intptr_t *response)
{
    /* No outline fonts: every attribute bit is clear. */
    *response = 0;
    return noErr;
}

// Orders requests by family, then size, then face, as the map needs. lg_font_server_id normalizes
// all three before building a key, so requests that end at the same X font share one entry.
struct SwapKey {
    SInt16 family, size;
    UInt8 face;
    bool operator<(const SwapKey &o) const
    {
        return std::tie(family, size, face) < std::tie(o.family, o.size, o.face);
    }
};

/* The X fonts opened so far, by the request that chose them. */
std::map<SwapKey, std::uintptr_t> &server_fonts()
{
    static std::map<SwapKey, std::uintptr_t> fonts;
    return fonts;
}

// This preference and the next are stored and handed back by their get and set calls; no font
// choice or metric here depends on them.
bool outline_preferred = false;
bool preserve_glyph = false;

// Puts a whole number in the upper half of a 16.16 value: 12 becomes 0x000C0000. Multiplying
// instead of shifting also handles negative numbers plainly. The argument must fit in 16 signed
// bits.
Fixed to_fixed(int v)
{
    return static_cast<Fixed>(static_cast<SInt32>(v) * 65536);
}

// The byte fields of FOutRec saturate instead of wrapping, so a width of 300 is reported as 255.
// The width table keeps the full value.
UInt8 byte_of(int v)
{
    return static_cast<UInt8>(std::clamp(v, 0, 255));
}

} // namespace

// Replaces the system and application font numbers by the families they stand for, then checks
// that the family is known. A number with neither a named 'FOND' nor a built-in entry becomes the
// system font, so the swap has a family to work with. The name fetched here serves only as that
// proof.
SInt16 lg_font_real_family(SInt16 family)
{
    if (family == systemFont)
        family = SysFontFam;
    else if (family == applFont)
        family = ApFontID;
    Str255 name;
    if (fond_name(family, name) || builtin(family))
        return family;
    return SysFontFam;
}

void lg_font_getfontname(SInt16 familyID, StringPtr name)
{
    if (!name)
        return;
    // Emptied first, so that an unknown family yields an empty name. lg_font_realfont and
    // lg_font_psinfo rely on this to recognize one.
    name[0] = 0;
    if (familyID == applFont)
        familyID = ApFontID;
    if (fond_name(familyID, name))
        return;
    if (const Family *f = builtin(familyID))
        lg_base_strc2p(f->name, name);
}

void lg_font_getfnum(ConstStr255Param name, SInt16 *familyID)
{
    if (!familyID)
        return;
    *familyID = 0;
    if (!name || name[0] == 0)
        return;
    // Looking for a name is no error to the caller, so ResErr is restored whether or not a
    // resource is found. Loading is off because the ID is all that is wanted.
    const SInt16 saved_err = ResErr;
    const UInt8 load = ResLoad;
    SetResLoad(0);
    Handle h = GetNamedResource(kFondType, name);
    SetResLoad(load);
    if (h) {
        SInt16 id = 0;
        ResType type = 0;
        Str255 n;
        GetResInfo(h, &id, &type, n);
        ResErr = saved_err;
        *familyID = id;
        return;
    }
    ResErr = saved_err;
    // Reached when no resource has the name. If the list does not have it either, the 0 stored at
    // the start stands, the same number that "Chicago" gives.
    for (const Family &f : kFamilies)
        if (equal_names(name, f.name)) {
            *familyID = f.number;
            return;
        }
}

void lg_font_initfonts()
{
    // The default size is set only when family and size are both still zero, so values already
    // chosen by someone else are kept.
    if (SysFontFam == 0 && SysFontSiz == 0)
        SysFontSiz = kLgFontSystemSize;
    if (ApFontID == 0)
        ApFontID = kFontIDGeneva;
    NewGestalt(kFontSelector, &font_gestalt);
    /* The cache holds the drawing back end's font tables and names the
     * family it chose for the system font. */
    lg_host_table back_end{};
    back_end.version = kLgHostTableVersion;
    back_end.shape_font_init = lg_shape_font_init;
    back_end.shape_sys_pref_font_family = lg_shape_sys_pref_font_family;
    // The two hooks are installed before the cache is built, since the cache holds what they
    // supply.
    lg_host_install(back_end);
    lg_resource_build_font_cache(0);
}

std::uintptr_t lg_font_server_id(SInt16 family, SInt16 size, UInt8 face)
{
    // Family, size and face are normalized before the lookup. A face of 0x09, bold with outline,
    // becomes 0x01 and shares its X font with plain bold.
    family = lg_font_real_family(family);
    if (size <= 0)
        size = kLgFontSystemSize;
    face &= 0x03; /* bold and italic choose the X font; the rest is drawn */
    const SwapKey key{family, size, face};
    auto it = server_fonts().find(key);
    if (it != server_fonts().end())
        return it->second;
    Str255 name;
    lg_font_getfontname(family, name);
    const std::uintptr_t font = lg_shape_font_open(name, size, face);
    // A font that could not be opened is not remembered: the caller gets 0, and the next request
    // tries again.
    if (font)
        server_fonts()[key] = font;
    return font;
}

FMOutPtr lg_font_fmswapfont(const FMInput *inRec)
{
    if (!inRec)
        return &FOutRec;
    CurFMInput = *inRec;
    const SInt16 family = lg_font_real_family(inRec->family);
    // The size comes from the request, else from SysFontSiz, else from the built-in default,
    // taking the first one that is positive.
    const SInt16 size = inRec->size > 0 ? inRec->size : (SysFontSiz > 0 ? SysFontSiz : SInt16{kLgFontSystemSize});
    const UInt8 face = inRec->face;
    lg_font_width_table &w = lg_font_widths;
    // A zero server_font forces a rebuild: on the first call, after lg_font_flushfonts, and after
    // an X font failed to open. The comparison uses the resolved family and size, so a request for
    // the application font matches one for the family it stands for.
    if (w.server_font == 0 || w.family != family || w.size != size || w.face != face) {
        const std::uintptr_t font = lg_font_server_id(family, size, face);
        // Zeroed so that a font that did not open gives zero widths and metrics instead of stale
        // ones.
        lg_shape_font_metrics m{};
        if (font)
            lg_shape_font_get_metrics(font, &m);
        /* Styles that X does not draw widen every character. */
        int extra = 0;
        if (face & 0x08)
            extra += 1; /* outline */
        if (face & 0x10)
            extra += 1; /* shadow */
        if (face & 0x20)
            extra -= 1; /* condense */
        if (face & 0x40)
            extra += 1; /* extend */
        w = {};
        // Characters of zero width stay at zero, and condensing cannot make a width negative. With
        // outline and extend together, face 0x48, extra is 2 and a width of 7 becomes 9.
        for (int c = 0; c < 256; ++c)
            w.widths[c] = to_fixed(m.widths[c] > 0 ? std::max(0, m.widths[c] + extra) : 0);
        w.ascent = to_fixed(m.ascent);
        w.descent = to_fixed(m.descent);
        w.widMax = to_fixed(m.widMax);
        w.leading = to_fixed(m.leading);
        w.FScaleHFact = 0x10000;
        // These fields are the key tested at the top of the next call. They hold resolved values,
        // while CurFMInput keeps the request as it came.
        w.family = family;
        w.size = size;
        w.face = face;
        w.server_font = font;
        FOutRec = {};
        FOutRec.ascent = byte_of(m.ascent);
        FOutRec.descent = byte_of(m.descent);
        FOutRec.widMax = byte_of(m.widMax);
        FOutRec.leading = static_cast<SInt8>(std::clamp<int>(m.leading, -128, 127));
        FOutRec.shadowPixels = (face & 0x10) ? 1 : 0;
        FOutRec.extra = static_cast<SInt8>(extra);
        FOutRec.ulOffset = 1;
        FOutRec.ulThick = 1;
        FOutRec.curStyle = static_cast<SInt8>(face);
        /* The bitmap font, or the empty one that marks a font X draws. */
        w.strike = nullptr;
        if (const SInt16 id = font_id_of(family, size))
            FOutRec.fontHandle = lg_resource_get_font(family, id);
        lg_font_strike s{};
        // Runs after the X metrics are in place and overrides them, so a missing or unusable
        // strike leaves the X values standing.
        if (FOutRec.fontHandle && lg_font_strike_of(FOutRec.fontHandle, &s)) {
            /* A family of bitmaps of its own (the editor's pictograms): its
             * strike gives the advances and metrics; bold is drawn twice,
             * a pixel apart. */
            w.strike = FOutRec.fontHandle;
            const int gras = (face & 0x01) ? 1 : 0;
            for (int c = 0; c < 256; ++c) {
                SInt16 l = 0, r = 0, o = 0, a = 0;
                // Characters without a glyph, for which the strike has no missing-character symbol
                // either, get width 0. Bold adds one pixel, so an advance of 8 becomes 9; the
                // other styles' widening from above is not applied to a strike.
                w.widths[c] = lg_font_strike_glyph(s, static_cast<UInt8>(c), &l, &r, &o, &a) ? to_fixed(a + gras) : 0;
            }
            w.ascent = to_fixed(s.ascent);
            w.descent = to_fixed(s.descent);
            w.widMax = to_fixed(s.widMax + gras);
            w.leading = to_fixed(s.leading);
            FOutRec.ascent = byte_of(s.ascent);
            FOutRec.descent = byte_of(s.descent);
            FOutRec.widMax = byte_of(s.widMax + gras);
            FOutRec.leading = static_cast<SInt8>(std::clamp<int>(s.leading, -128, 127));
            FOutRec.extra = static_cast<SInt8>(gras);
        }
    }
    // From here on the fields are set on every call, cached or not, because two requests for the
    // same font may carry different scale factors.
    FOutRec.errNum = 0;
    /* The X font is used at its own size, unscaled: the caller's factors
     * come back as they were. */
    FOutRec.numer = inRec->numer;
    FOutRec.denom = inRec->denom;
    // WidthPtr and the returned pointer lead to shared records that the next swap may overwrite. A
    // caller that needs the values longer has to copy them.
    WidthPtr = reinterpret_cast<Ptr>(&lg_font_widths);
    return &FOutRec;
}

namespace {
// Reads a signed big-endian word, so FF FF gives -1. Offset and width entries are cast back to
// unsigned where 0xFFFF has to be recognized.
SInt16 be_word(const UInt8 *p)
{
    return static_cast<SInt16>(p[0] << 8 | p[1]);
}
} // namespace

// Checks a bitmap font record and describes it without copying the bitmap. The output is
// meaningful only when the result is true, since the last check comes after the fields are filled.
bool lg_font_strike_of(Handle font, lg_font_strike *out)
{
    /* The record's fixed part: 13 words before the strike. */
    constexpr Size kHeader = 26;
    if (!font || !*font || !out)
        return false;
    const Size size = GetHandleSize(font);
    if (size <= kHeader)
        return false;
    const auto *b = reinterpret_cast<const UInt8 *>(*font);
    const SInt16 type = be_word(b);
    const SInt16 first = be_word(b + 2), last = be_word(b + 4);
    const SInt16 height = be_word(b + 14), owTLoc = be_word(b + 16), rowWords = be_word(b + 24);
    if (type == 0 || first < 0 || last < first || last > 255 || height <= 0 || rowWords <= 0 || owTLoc <= 0)
        return false;
    // One entry for each character, one for the missing-character symbol and one closing location
    // that ends the last image. Characters 32 to 126 need 97 entries.
    const Size entries = last - first + 3;
    const Size strike = Size{rowWords} * 2 * height;
    const Size locAt = kHeader + strike;
    // owTLoc counts words from its own position at byte 16 of the record, so a value of 100 puts
    // the table at byte 216. Both tables must lie wholly inside the handle before pointers to them
    // are handed out.
    const Size owAt = 16 + Size{owTLoc} * 2;
    if (locAt + entries * 2 > size || owAt + entries * 2 > size)
        return false;
    out->first = first;
    out->last = last;
    out->widMax = be_word(b + 6);
    out->kernMax = be_word(b + 8);
    out->height = height;
    out->ascent = be_word(b + 18);
    out->descent = be_word(b + 20);
    out->leading = be_word(b + 22);
    out->rowBytes = static_cast<SInt16>(rowWords * 2);
    // These three pointers lead into the handle's own block, so they hold only until the block is
    // moved, resized or released.
    out->image = b + kHeader;
    out->loc = b + locAt;
    out->ow = b + owAt;
    /* Every location must fall within the strike's width. */
    for (Size i = 0; i < entries; ++i) {
        // A location is a pixel column in the strike. With rowWords 10 a row is 160 pixels wide,
        // and a location of 160 is still allowed because it marks the end of the last image.
        const SInt16 at = be_word(out->loc + 2 * i);
        if (at < 0 || at > rowWords * 16)
            return false;
    }
    return true;
}

bool lg_font_strike_glyph(const lg_font_strike &s, UInt8 c, SInt16 *left, SInt16 *right, SInt16 *offset,
                          SInt16 *advance)
{
    // The missing-character symbol follows the last character: for 32 to 126 its index is 95.
    // Codes outside the range use it, as do codes inside it whose entry is 0xFFFF. If the symbol's
    // own entry is 0xFFFF too, the result is false and the outputs are untouched.
    const int missing = s.last - s.first + 1;
    int i = c >= s.first && c <= s.last ? c - s.first : missing;
    if (static_cast<UInt16>(be_word(s.ow + 2 * i)) == 0xFFFF)
        i = missing;
    // The high byte is the offset, counted from kernMax, and the low byte is the advance. An entry
    // of 0x0208 with kernMax -1 gives offset 1 and advance 8. The image runs to the next location,
    // and is taken as empty should that one lie to the left.
    const UInt16 ow = static_cast<UInt16>(be_word(s.ow + 2 * i));
    if (ow == 0xFFFF)
        return false;
    *left = be_word(s.loc + 2 * i);
    *right = std::max(*left, be_word(s.loc + 2 * (i + 1)));
    *offset = static_cast<SInt16>((ow >> 8) + s.kernMax);
    *advance = static_cast<SInt16>(ow & 0xFF);
    return true;
}

Boolean lg_font_realfont(SInt16 fontNum, SInt16 size)
{
    // An unknown family is turned away here by its empty name; lg_font_server_id would quietly put
    // the system font in its place. The two special numbers stand for other families and skip the
    // test.
    if (fontNum != systemFont && fontNum != applFont) {
        Str255 name;
        lg_font_getfontname(fontNum, name);
        if (name[0] == 0)
            return 0;
    }
    if (size <= 0)
        return 1;
    const std::uintptr_t font = lg_font_server_id(fontNum, size, 0);
    if (!font)
        return 0;
    lg_shape_font_metrics m{};
    lg_shape_font_get_metrics(font, &m);
    // The X font that was opened may have a different size from the one asked for, and only an
    // exact match counts as real.
    return m.size == size ? 1 : 0;
}

void lg_font_setfontlock(Boolean)
{
    /* The fonts are X server fonts, held for the life of the display:
     * there is nothing to lock or purge. */
}

void lg_font_setfractenable(Boolean fractEnable)
{
    // Any nonzero argument is stored as 0xFF, so the low-memory flag has just two values.
    // lg_font_setfscaledisable does the same.
    FractEnable = fractEnable ? 0xFF : 0;
}

void lg_font_setfscaledisable(Boolean fscaleDisable)
{
    FScaleDisable = fscaleDisable ? 0xFF : 0;
}

void lg_font_fontmetrics(FMetricRecPtr theMetrics)
{
    if (!theMetrics)
        return;
    // One handle serves every call: it is made on first use, tried again later if memory was
    // short, and refilled each time. The caller must not dispose of it, and must copy the table if
    // it is to outlast the next call.
    static Handle table = nullptr;
    FMInput in{};
    // Without a port the request stays zero, which the swap resolves to the system font at its
    // default size.
    if (thePort) {
        in.family = thePort->txFont;
        in.size = thePort->txSize;
        in.face = thePort->txFace;
        in.device = thePort->device;
    }
    in.numer = {1, 1};
    in.denom = {1, 1};
    lg_font_fmswapfont(&in);
    // Read from the width table instead of FOutRec, whose byte fields would cut large metrics at
    // 255.
    theMetrics->ascent = lg_font_widths.ascent;
    theMetrics->descent = lg_font_widths.descent;
    theMetrics->leading = lg_font_widths.leading;
    theMetrics->widMax = lg_font_widths.widMax;
    if (!table)
        table = NewHandle(sizeof lg_font_widths);
    if (table && *table)
        std::memcpy(*table, &lg_font_widths, sizeof lg_font_widths);
    theMetrics->wTabHandle = table;
}

Boolean lg_font_isoutline(Point, Point)
{
    return 0;
}

void lg_font_setoutlinepreferred(Boolean outlinePreferred)
{
    outline_preferred = outlinePreferred != 0;
}

Boolean lg_font_getoutlinepreferred()
{
    return outline_preferred ? 1 : 0;
}

OSErr lg_font_outlinemetrics(SInt16, const void *, Point, Point, SInt16 *, SInt16 *, Fixed *, Fixed *, Rect *)
{
    /* fontNotOutlineErr: no font of this system has outlines. */
    return -32615;
}

void lg_font_setpreserveglyph(Boolean preserveGlyph)
{
    preserve_glyph = preserveGlyph != 0;
}

Boolean lg_font_getpreserveglyph()
{
    return preserve_glyph ? 1 : 0;
}

OSErr lg_font_flushfonts()
{
    /* The width table is rebuilt at the next swap; the X fonts stay open. */
    lg_font_widths.server_font = 0;
    return noErr;
}

/* ---- Printing ------------------------------------------------------------------ */

namespace {

/* Mac Roman glyphs that the standard PostScript encoding places elsewhere
 * or lacks. */
constexpr lg_font_reencoding kMacRoman[] = {
    {0x27, "quotesingle"}, {0x60, "grave"},
    {0x80, "Adieresis"}, {0x81, "Aring"}, {0x82, "Ccedilla"}, {0x83, "Eacute"}, {0x84, "Ntilde"},
    {0x85, "Odieresis"}, {0x86, "Udieresis"}, {0x87, "aacute"}, {0x88, "agrave"}, {0x89, "acircumflex"},
    {0x8A, "adieresis"}, {0x8B, "atilde"}, {0x8C, "aring"}, {0x8D, "ccedilla"}, {0x8E, "eacute"},
    {0x8F, "egrave"}, {0x90, "ecircumflex"}, {0x91, "edieresis"}, {0x92, "iacute"}, {0x93, "igrave"},
    {0x94, "icircumflex"}, {0x95, "idieresis"}, {0x96, "ntilde"}, {0x97, "oacute"}, {0x98, "ograve"},
    {0x99, "ocircumflex"}, {0x9A, "odieresis"}, {0x9B, "otilde"}, {0x9C, "uacute"}, {0x9D, "ugrave"},
    {0x9E, "ucircumflex"}, {0x9F, "udieresis"}, {0xA0, "dagger"}, {0xA1, "degree"}, {0xA2, "cent"},
    {0xA3, "sterling"}, {0xA4, "section"}, {0xA5, "bullet"}, {0xA6, "paragraph"}, {0xA7, "germandbls"},
    {0xA8, "registered"}, {0xA9, "copyright"}, {0xAA, "trademark"}, {0xAB, "acute"}, {0xAC, "dieresis"},
    {0xAD, "notequal"}, {0xAE, "AE"}, {0xAF, "Oslash"}, {0xB0, "infinity"}, {0xB1, "plusminus"},
    {0xB2, "lessequal"}, {0xB3, "greaterequal"}, {0xB4, "yen"}, {0xB5, "mu"}, {0xB6, "partialdiff"},
    {0xB7, "summation"}, {0xB8, "product"}, {0xB9, "pi"}, {0xBA, "integral"}, {0xBB, "ordfeminine"},
    {0xBC, "ordmasculine"}, {0xBD, "Omega"}, {0xBE, "ae"}, {0xBF, "oslash"}, {0xC0, "questiondown"},
    {0xC1, "exclamdown"}, {0xC2, "logicalnot"}, {0xC3, "radical"}, {0xC4, "florin"}, {0xC5, "approxequal"},
    {0xC6, "Delta"}, {0xC7, "guillemotleft"}, {0xC8, "guillemotright"}, {0xC9, "ellipsis"}, {0xCA, "space"},
    {0xCB, "Agrave"}, {0xCC, "Atilde"}, {0xCD, "Otilde"}, {0xCE, "OE"}, {0xCF, "oe"}, {0xD0, "endash"},
    {0xD1, "emdash"}, {0xD2, "quotedblleft"}, {0xD3, "quotedblright"}, {0xD4, "quoteleft"},
    {0xD5, "quoteright"}, {0xD6, "divide"}, {0xD7, "lozenge"}, {0xD8, "ydieresis"}, {0xD9, "Ydieresis"},
    {0xDA, "fraction"}, {0xDB, "currency"}, {0xDC, "guilsinglleft"}, {0xDD, "guilsinglright"}, {0xDE, "fi"},
    {0xDF, "fl"}, {0xE0, "daggerdbl"}, {0xE1, "periodcentered"}, {0xE2, "quotesinglbase"},
    {0xE3, "quotedblbase"}, {0xE4, "perthousand"}, {0xE5, "Acircumflex"}, {0xE6, "Ecircumflex"},
    {0xE7, "Aacute"}, {0xE8, "Edieresis"}, {0xE9, "Egrave"}, {0xEA, "Iacute"}, {0xEB, "Icircumflex"},
    {0xEC, "Idieresis"}, {0xED, "Igrave"}, {0xEE, "Oacute"}, {0xEF, "Ocircumflex"}, {0xF0, "apple"},
    {0xF1, "Ograve"}, {0xF2, "Uacute"}, {0xF3, "Ucircumflex"}, {0xF4, "Ugrave"}, {0xF5, "dotlessi"},
    {0xF6, "circumflex"}, {0xF7, "tilde"}, {0xF8, "macron"}, {0xF9, "breve"}, {0xFA, "dotaccent"},
    {0xFB, "ring"}, {0xFC, "cedilla"}, {0xFD, "hungarumlaut"}, {0xFE, "ogonek"}, {0xFF, "caron"},
};

/* The printer's own fonts: their names by face (plain, bold, italic, bold
 * italic). */
struct PrinterFont {
    // Compared exactly, including case, with the name that lg_font_getfontname returns.
    const char *family;
    // Indexed by the low two bits of the face, bold being 1 and italic 2.
    const char *names[4];
};
constexpr PrinterFont kPrinterFonts[] = {
    {"Times", {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"}},
    {"Helvetica", {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"}},
    {"Courier", {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"}},
};

} // namespace

Boolean lg_font_psinfo(SInt16 family, UInt8 face, lg_font_ps *out)
{
    if (!out)
        return 0;
    *out = {};
    // Both special numbers are resolved here because fond_class and builtin take a real family
    // number, and lg_font_getfontname itself translates only the application font.
    if (family == applFont)
        family = ApFontID;
    else if (family == systemFont)
        family = SysFontFam;
    Str255 name;
    lg_font_getfontname(family, name);
    if (name[0] == 0)
        return 0;
    // Room for the 255 characters a Pascal string can hold and the closing zero.
    char c_name[256];
    lg_base_strp2c(name, c_name);
    SInt16 family_class = fond_class(family);
    // The resource's class has precedence, then the built-in list's, and a family known to neither
    // gets class 0.
    if (family_class < 0) {
        const Family *f = builtin(family);
        family_class = f ? f->family_class : 0;
    }
    out->family_class = family_class;
    out->flags = 0x0002;
    // The caller receives a pointer to the constant table, not a copy, together with its length.
    out->reencoding = kMacRoman;
    out->reencoding_count = static_cast<SInt16>(std::size(kMacRoman));
    for (const PrinterFont &p : kPrinterFonts) {
        if (std::strcmp(p.family, c_name) != 0)
            continue;
        out->face = static_cast<UInt8>(face & 0x03);
        out->outline = 1;
        // Bold and italic are part of the chosen name: Times with face 3 gives "Times-BoldItalic".
        // Other style bits are left out of out->face.
        std::snprintf(out->name, sizeof out->name, "%s", p.names[face & 0x03]);
        return 1;
    }
    /* A screen font: its name without spaces, its styles drawn by the
     * printer. */
    std::size_t n = 0;
    // "New York" becomes "NewYork". The bound keeps one byte free for the closing zero, so a name
    // too long for the field is cut short.
    for (const char *s = c_name; *s && n + 1 < sizeof out->name; ++s)
        if (*s != ' ')
            out->name[n++] = *s;
    out->name[n] = '\0';
    out->face = 0;
    out->outline = 0;
    return 1;
}
