/* The Script Manager: its variables, the script records made from the
 * System file's 'itlb' resources, the cache of international resources,
 * fonts to scripts, character types, case conversion through the 'itl2'
 * deltas, transliteration and word finding. */
#include "toolbox/core/script.h"

#include <mac/Fonts.h>
#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/core/host.h"
#include "toolbox/core/lowmem.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// Packs four characters into a resource type, first character highest, so "itlb" gives 0x69746C62.
// The casts through unsigned char keep characters above 0x7F from sign-extending over the other
// bytes.
constexpr OSType four_cc(const char (&s)[5])
{
    return (static_cast<OSType>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<OSType>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<OSType>(static_cast<unsigned char>(s[2])) << 8) |
           static_cast<OSType>(static_cast<unsigned char>(s[3]));
}

/* Global variables (selector / 2). */
enum : int {
    // Selectors are even numbers and each variable sits in slot selector / 2. kSmLastGlobal bounds
    // the selector checks and sizes the array (21 slots), so a higher selector needs it raised.
    kSmVersion = 0,
    kSmMunged = 2,
    kSmEnabled = 4,
    kSmFontForce = 8,
    kSmIntlForce = 10,
    kSmForced = 12,
    kSmDefault = 14,
    kSmSysScript = 18,
    kSmLastScript = 20,
    kSmKeyScript = 22,
    kSmSysRef = 24,
    kSmGenFlags = 30,
    kSmCharPortion = 34,
    kSmKCHRCache = 38,
    kSmRegionCode = 40,
    kSmLastGlobal = 40,
};

/* Script variables. */
enum : int {
    kScrVersion = 0,
    kScrMunged = 2,
    kScrEnabled = 4,
    kScrSysFont = 12,
    kScrAppFont = 14,
    kScrNumber = 16,
    kScrDate = 18,
    kScrSort = 20,
    kScrFlags = 22,
    kScrToken = 24,
    kScrFile = 42,
    kScrName = 44,
    kScrSysFontPair = 84,
    kScrLastVariable = 92,
};

// Smallest resource sizes that are read. An 'itlb' needs 50 bytes because the last fields taken
// from it are the bytes at 48 and 49.
constexpr std::size_t kItlcSize = 16;
constexpr std::size_t kItlbSize = 50;

// One installed script. vars is indexed by selector / 2 and holds the addresses of this record's
// own file and name strings, so a record must not be moved or copied once it is initialised.
struct ScriptRecord {
    SInt16 number = 0;
    Handle itlb = nullptr;
    std::array<std::intptr_t, kScrLastVariable / 2 + 1> vars{};
    Str255 file{};
    Str255 name{};
};

// Cached handles of one script; script -1 marks a free entry. A null handle means not fetched yet,
// or not found at the last try.
struct CacheEntry {
    SInt16 script = -1;
    Handle itl2 = nullptr;
    Handle itl4 = nullptr;
};

struct ScriptState {
    std::array<std::intptr_t, kSmLastGlobal / 2 + 1> globals{};
    std::vector<ScriptRecord> scripts;
    std::vector<CacheEntry> cache;
};

// The single instance behind the whole manager, built on first use. Pointers and references taken
// into it hold until lg_script_init rebuilds the vectors.
ScriptState &state()
{
    static ScriptState s;
    return s;
}

/* Resource Manager calls, through their slots. */
constexpr auto rm_get_resource = &lg_trap_entry<0xA9A0, Handle, ResType, SInt16>;
constexpr auto rm_count_resources = &lg_trap_entry<0xA99C, SInt16, ResType>;
constexpr auto rm_get_ind_resource = &lg_trap_entry<0xA99D, Handle, ResType, SInt16>;
constexpr auto rm_get_res_info = &lg_trap_entry<0xA9A8, void, Handle, SInt16 *, ResType *, StringPtr>;
constexpr auto rm_load_resource = &lg_trap_entry<0xA9A2, void, Handle>;
constexpr auto qd_get_port = &lg_trap_entry<0xA874, void, GrafPtr *>;
constexpr auto fm_get_fnum = &lg_trap_entry<0xA900, void, ConstStr255Param, SInt16 *>;

ScriptRecord *find_script(SInt16 number)
{
    for (ScriptRecord &r : state().scripts)
        if (r.number == number)
            return &r;
    return nullptr;
}

// Answers a reference, so callers assign through it. The selector is not range-checked here; the
// public accessors do that before they call.
std::intptr_t &global(int selector)
{
    return state().globals[static_cast<std::size_t>(selector / 2)];
}

SInt16 system_script()
{
    return static_cast<SInt16>(global(kSmSysScript));
}

// Turns the two symbolic script codes into a number before the lookup. smCurrentScript goes
// through the font of the current port, which can also change the forced and default globals. Null
// means that no record has that number.
ScriptRecord *resolve_script(SInt16 script)
{
    if (script == smSystemScript)
        script = system_script();
    else if (script == smCurrentScript)
        script = lg_script_fontscript();
    return find_script(script);
}

// Fills a record in place, which matters because the addresses of r.file and r.name go into its
// variables. An 'itlb' that is empty or shorter than 50 bytes still gives an enabled record, with
// its resource numbers and fonts left at 0.
void init_script_record(ScriptRecord &r, Handle itlb, SInt16 id, const unsigned char *name)
{
    r = ScriptRecord{};
    r.number = id;
    r.itlb = itlb;
    auto &v = r.vars;
    auto set = [&v](int selector, std::intptr_t value) { v[static_cast<std::size_t>(selector / 2)] = value; };
    set(kScrVersion, 17);
    set(kScrEnabled, 1);
    const lg::ResourceSpan b = lg::resource_bytes(itlb);
    if (b.data && b.size >= kItlbSize) {
        // Words are sign-extended, so that negative resource numbers survive being stored in the
        // wider variable.
        auto word = [&b](std::size_t at) { return static_cast<SInt16>(lg::be16(b.data + at)); };
        set(kScrSysFont, word(36));
        set(kScrAppFont, word(40));
        // The first seven words go to selectors 16 to 28 in order: bytes 0-1 to kScrNumber, bytes
        // 4-5 to kScrSort, bytes 8-9 to kScrToken.
        for (int i = 0; i < 7; ++i)
            set(kScrNumber + 2 * i, word(static_cast<std::size_t>(2 * i)));
        set(30, b.data[14] * 256 + b.data[15]);
        set(32, word(16));
        set(34, word(18));
        // Six longs from byte 24 go to selectors 78 to 88. The fourth, at byte 36, is
        // kScrSysFontPair; its high half is the same word that was stored above as kScrSysFont.
        for (int i = 0; i < 6; ++i)
            set(78 + 2 * i, static_cast<SInt32>(lg::be32(b.data + 24 + 4 * i)));
        set(90, b.data[48]);
        set(92, b.data[49]);
    }
    static const unsigned char kSystem[] = "\x06System";
    // Seven bytes are the length byte and the six letters; the literal's terminator is left out.
    std::memcpy(r.file, kSystem, 7);
    if (name)
        std::memcpy(r.name, name, static_cast<std::size_t>(name[0]) + 1);
    set(kScrFile, reinterpret_cast<std::intptr_t>(r.file));
    set(kScrName, reinterpret_cast<std::intptr_t>(r.name));
}

/* Font to script, for FontScript and FontToScript (intl false) and
 * IntlScript (intl true). */
SInt16 script_of_font(SInt16 font, bool intl)
{
    // Font numbers 0 and 1 stand for the system and application fonts and are replaced by the real
    // numbers before the range test.
    if (font == 0)
        font = SysFontFam;
    else if (font == 1)
        font = ApFontID;
    const bool font_force = global(kSmFontForce) != 0;
    const bool intl_force = global(kSmIntlForce) != 0;
    SInt16 script = 0;
    // From 16384 on, each script owns a block of 512 font numbers: 16384 to 16895 give script 1,
    // and 17000 gives 616 / 512 + 1 = 2. Lower numbers belong to script 0.
    if (font > 16383) {
        script = static_cast<SInt16>((font - 16384) / 512 + 1);
        if (intl && script != system_script())
            global(kSmForced) = 1;
    } else if (intl ? (font_force || intl_force) : font_force) {
        global(kSmForced) = 1;
    }
    if (intl_force)
        script = system_script();
    // A script without a record, or with its enabled variable at 0, falls back to script 0. The
    // globals then report a default and not a forced result.
    const ScriptRecord *r = find_script(script);
    if (!r || r->vars[kScrEnabled / 2] == 0) {
        global(kSmForced) = 0;
        global(kSmDefault) = 1;
        return 0;
    }
    return script;
}

// Answers 0 when there is no port or no hook is installed; script_of_font then reads that 0 as the
// system font.
SInt16 port_font()
{
    GrafPtr port = nullptr;
    qd_get_port(&port);
    return port && lg_script_port_text_font_hook ? lg_script_port_text_font_hook(port) : 0;
}

// Finds the script's entry, or claims the first free one for it. The search for an existing entry
// comes first so that a script never holds two. Null means that all entries belong to other
// scripts.
CacheEntry *cache_entry(SInt16 script)
{
    for (CacheEntry &e : state().cache)
        if (e.script == script)
            return &e;
    for (CacheEntry &e : state().cache)
        if (e.script == -1) {
            e = CacheEntry{script, nullptr, nullptr};
            return &e;
        }
    return nullptr;
}

/* The cached 'itl2' or 'itl4' of a script record. */
Handle cached_resource(const ScriptRecord &r, bool itl4)
{
    CacheEntry *e = cache_entry(r.number);
    if (!e)
        return nullptr;
    // A reference into the cache, so the assignment below stores the handle for later calls. A
    // failed fetch leaves it null and is tried again next time.
    Handle &slot = itl4 ? e->itl4 : e->itl2;
    if (!slot) {
        // The resource number is read only when the slot is empty. A change to kScrSort or
        // kScrToken therefore has no effect on a cached script until
        // lg_script_clearintlresourcecache runs.
        const auto id = static_cast<SInt16>(r.vars[(itl4 ? kScrToken : kScrSort) / 2]);
        slot = rm_get_resource(itl4 ? four_cc("itl4") : four_cc("itl2"), id);
    }
    // Done for cached handles too, since a purgeable resource can have lost its data since the
    // last call.
    if (slot)
        rm_load_resource(slot);
    return slot;
}

// The table follows the IntlScript of the current port's font, so the same text can be classed or
// converted differently after a font change.
Handle current_itl2()
{
    return lg_script_getintlresource(2);
}

/* Delta tables by conversion word. */
int delta_word(UInt16 trap)
{
    switch (trap & 0x0600) {
    case 0x0200:
        return lg::kItl2StripDeltas;
    case 0x0400:
        return lg::kItl2UpperDeltas;
    case 0x0600:
        return lg::kItl2UpperStripDeltas;
    default:
        return lg::kItl2LowerDeltas;
    }
}

} // namespace

/* ---- Shared helpers -------------------------------------------------- */

namespace lg {

// Gives an empty span for a nil handle, an emptied one or a size of 0, so callers need test only
// data or size. The span keeps the address read now and does not follow the block if it is resized
// later.
ResourceSpan resource_bytes(Handle h)
{
    if (!h || !*h)
        return {};
    const Size size = GetHandleSize(h);
    if (size <= 0)
        return {};
    return {reinterpret_cast<const unsigned char *>(*h), static_cast<std::size_t>(size)};
}

// Word number word of the header holds the table's offset from the start of the resource: word 3
// is bytes 6 and 7. The span runs to the end of the resource, not of the table, so its size is
// only an upper bound. With 600 bytes, an offset of 400 and a need of 256, just 200 remain and the
// result is empty.
ResourceSpan itl2_table(Handle itl2, int word, std::size_t need)
{
    const ResourceSpan all = resource_bytes(itl2);
    const std::size_t at = static_cast<std::size_t>(word) * 2;
    if (!all.data || all.size < at + 2)
        return {};
    const std::size_t offset = be16(all.data + at);
    // Offset 0 means that the table is absent. The range is tested before the subtraction, which
    // would otherwise wrap around.
    if (offset == 0 || offset > all.size || all.size - offset < need)
        return {};
    return {all.data + offset, all.size - offset};
}

} // namespace lg

/* ---- Start-up -------------------------------------------------------- */

void lg_script_init()
{
    // Rebuilds everything from the resources. The order counts: the globals are cleared before
    // they are filled, the system script number comes from 'itlc', and the records must exist
    // before the last step can find that script.
    ScriptState &s = state();
    s.globals.fill(0);
    s.scripts.clear();
    s.cache.clear();

    global(kSmVersion) = 1792;
    const Handle itlc = rm_get_resource(four_cc("itlc"), 0);
    const lg::ResourceSpan c = lg::resource_bytes(itlc);
    const bool have_itlc = c.data && c.size >= kItlcSize;
    if (have_itlc) {
        global(kSmFontForce) = c.data[4];
        global(kSmIntlForce) = c.data[5];
        global(kSmSysScript) = static_cast<SInt16>(lg::be16(c.data));
        // Byte 7 becomes the top byte of a 32-bit value; shifting as UInt32 keeps 0x80 and above
        // from overflowing a signed type.
        global(kSmGenFlags) = static_cast<std::intptr_t>(static_cast<UInt32>(c.data[7]) << 24);
        global(kSmRegionCode) = static_cast<SInt16>(lg::be16(c.data + 12));
    }
    global(kSmSysRef) = BootDrive;
    global(kSmCharPortion) = 409;
    global(kSmKCHRCache) = reinterpret_cast<std::intptr_t>(lg_host().kchr_cache());
    TESysJust = (have_itlc && (c.data[14] & 0x80)) ? -1 : 0;
    MBarHeight = static_cast<SInt16>(lg_host().app_get(kGaMenuBarHeight, 0, 0));

    const SInt16 count = std::max<SInt16>(rm_count_resources(four_cc("itlb")), 0);
    // Reserving room for every record keeps emplace_back from reallocating. A move would leave the
    // stored file and name addresses pointing into freed memory.
    s.scripts.reserve(static_cast<std::size_t>(count));
    for (SInt16 i = 1; i <= count; ++i) {
        Handle itlb = rm_get_ind_resource(four_cc("itlb"), i);
        if (!itlb)
            continue;
        SInt16 id = 0;
        ResType type = 0;
        Str255 name{};
        rm_get_res_info(itlb, &id, &type, name);
        s.scripts.emplace_back();
        init_script_record(s.scripts.back(), itlb, id, name);
    }
    // Counts the records really made, which can be fewer than count because nil resources are
    // skipped.
    global(kSmEnabled) = static_cast<std::intptr_t>(s.scripts.size());
    // One free entry per record, so each script number in the table can claim its own.
    s.cache.assign(s.scripts.size(), CacheEntry{});

    // For the system script the host's font replaces the one from 'itlb'. The name is cut to 255
    // bytes to fit a Pascal string, and a null name is looked up as an empty one.
    if (ScriptRecord *sys = find_script(system_script())) {
        const char *font_name = reinterpret_cast<const char *>(lg_host().app_get(kGaSysFontName, 0, 0));
        Str255 pname{};
        const std::size_t n = font_name ? std::min<std::size_t>(std::strlen(font_name), 255) : 0;
        pname[0] = static_cast<unsigned char>(n);
        if (n)
            std::memcpy(pname + 1, font_name, n);
        SInt16 fnum = 0;
        fm_get_fnum(pname, &fnum);
        const auto size = static_cast<UInt16>(lg_host().app_get(kGaSysFontSize, 0, 0));
        sys->vars[kScrSysFont / 2] = fnum;
        // Font number in the high word, size in the low word: font 3 at size 12 gives 0x0003000C.
        sys->vars[kScrSysFontPair / 2] =
            static_cast<SInt32>((static_cast<UInt32>(static_cast<UInt16>(fnum)) << 16) | size);
    }
}

/* ---- Variables ------------------------------------------------------- */

std::intptr_t lg_script_getscriptmanagervariable(SInt16 selector)
{
    // The bounds keep the slot index inside the array. An odd selector reads the variable just
    // below it, so 39 gives the value of 38.
    if (selector < 0 || selector > kSmLastGlobal)
        return 0;
    return global(selector & ~1);
}

OSErr lg_script_setscriptmanagervariable(SInt16 selector, std::intptr_t value)
{
    if (selector < 0 || selector > kSmLastGlobal)
        return -1;
    global(selector & ~1) = value;
    // Counts the change after the value is stored, so writing 5 to kSmMunged itself leaves 6.
    global(kSmMunged) += 1;
    return noErr;
}

std::intptr_t lg_script_getscriptvariable(SInt16 script, SInt16 selector)
{
    const ScriptRecord *r = resolve_script(script);
    // An unknown script and a bad selector both answer 0, which a caller cannot tell from a
    // variable whose value is 0.
    if (!r || selector < 0 || selector > kScrLastVariable)
        return 0;
    return r->vars[static_cast<std::size_t>(selector / 2)];
}

OSErr lg_script_setscript(SInt16 script, SInt16 selector, std::intptr_t value)
{
    ScriptRecord *r = resolve_script(script);
    if (!r || selector < 0 || selector > kScrLastVariable)
        return -1;
    r->vars[static_cast<std::size_t>(selector / 2)] = value;
    // The change count is kept per script here; the global kSmMunged stays as it is.
    r->vars[kScrMunged / 2] += 1;
    return noErr;
}

// Stores like lg_script_setscript but leaves the script's change count alone, and reports success
// as a boolean.
bool lg::set_script_variable_quietly(SInt16 script, SInt16 selector, std::intptr_t value)
{
    ScriptRecord *r = resolve_script(script);
    if (!r || selector < 0 || selector > kScrLastVariable)
        return false;
    r->vars[static_cast<std::size_t>(selector / 2)] = value;
    return true;
}

/* ---- Fonts and scripts ------------------------------------------------ */

SInt16 lg_script_fonttoscript(SInt16 fontNumber)
{
    return script_of_font(fontNumber, false);
}

SInt16 lg_script_fontscript()
{
    return script_of_font(port_font(), false);
}

SInt16 lg_script_intlscript()
{
    return script_of_font(port_font(), true);
}

void lg_script_keyscript(SInt16 code)
{
    // The codes -1 and -3 to -12 are accepted and change nothing; -2 selects the system script,
    // and other values are taken as script numbers. A script without a record also leaves all
    // state untouched.
    if (code == -1 || (code <= -3 && code >= -12))
        return;
    const SInt16 script = code == -2 ? system_script() : code;
    const ScriptRecord *r = find_script(script);
    if (!r)
        return;
    // The old keyboard script must be saved before the next line overwrites it.
    global(kSmLastScript) = global(kSmKeyScript);
    global(kSmKeyScript) = script;
    global(kSmMunged) += 1;
    const lg::ResourceSpan b = lg::resource_bytes(r->itlb);
    if (!b.data || b.size < 18)
        return;
    // The keyboard layout number comes straight from bytes 16 and 17 of the 'itlb', not from the
    // script variable 32 that was copied from them. If the layout is missing, the script switch
    // above still stands.
    Handle kchr = rm_get_resource(four_cc("KCHR"), static_cast<SInt16>(lg::be16(b.data + 16)));
    if (kchr)
        lg_host().set_kchr(reinterpret_cast<void **>(kchr));
}

/* ---- International resources ----------------------------------------- */

Handle lg_script_getintlresource(SInt16 theID)
{
    const ScriptRecord *r = find_script(lg_script_intlscript());
    if (!r)
        return nullptr;
    Handle h = nullptr;
    switch (theID) {
    case 0:
    case 1:
        h = rm_get_resource(theID == 0 ? four_cc("itl0") : four_cc("itl1"),
                            static_cast<SInt16>(r->vars[(theID == 0 ? kScrNumber : kScrDate) / 2]));
        if (h)
            rm_load_resource(h);
        return h;
    case 2:
    case 4:
        return cached_resource(*r, theID == 4);
    default:
        return nullptr;
    }
}

void lg_script_setintlresource(SInt16, SInt16, Handle) {}

// Frees the entries but releases no handles. The next request fetches again, using the resource
// numbers then in the script's variables.
void lg_script_clearintlresourcecache()
{
    for (CacheEntry &e : state().cache)
        e = CacheEntry{};
}

void lg_script_getintlresourcetable(ScriptCode script, SInt16 tableCode, Handle *itlHandle, SInt32 *offset,
                                    SInt32 *length)
{
    Handle h = nullptr;
    SInt32 off = 0;
    SInt32 len = 0;
    const ScriptRecord *r = resolve_script(script);
    if (r && tableCode >= smWordSelectTable && tableCode <= smWhiteSpaceList) {
        const bool itl4 = tableCode >= smNumberPartsTable;
        h = cached_resource(*r, itl4);
        const lg::ResourceSpan b = lg::resource_bytes(h);
        // 58 bytes cover the last length word read: the word-select table has its offset at byte
        // 22 and its length at byte 54, the other table at 24 and 56.
        if (!itl4 && b.size >= 58) {
            const std::size_t w = tableCode == smWordSelectTable ? 11 : 12;
            off = lg::be16(b.data + 2 * w);
            len = lg::be16(b.data + 2 * (w + 16));
        } else if (itl4 && b.size >= 64) {
            // Positions in the 'itl4' header, by table code from smNumberPartsTable: kLong counts
            // longs, kLen counts words. That first table has its offset at byte 36 and its length
            // at byte 60; the highest length ends at byte 64, hence the size test.
            static constexpr std::size_t kLong[] = {9, 8, 10};
            static constexpr std::size_t kLen[] = {30, 29, 31};
            const auto i = static_cast<std::size_t>(tableCode - smNumberPartsTable);
            off = static_cast<SInt32>(lg::be32(b.data + 4 * kLong[i]));
            len = lg::be16(b.data + 2 * kLen[i]);
        } else {
            // A resource too short for the header is answered as nil with zero offset and length,
            // not as a handle without a table.
            h = nullptr;
        }
    }
    if (itlHandle)
        *itlHandle = h;
    if (offset)
        *offset = off;
    if (length)
        *length = len;
}

/* ---- Character types ----------------------------------------------------- */

SInt16 lg_script_chartype(const unsigned char *text, SInt32 offset)
{
    if (!text || offset < 0)
        return 0;
    Handle itl2 = current_itl2();
    const lg::ResourceSpan classes = lg::itl2_table(itl2, lg::kItl2ClassTable, 256);
    const lg::ResourceSpan types = lg::itl2_table(itl2, lg::kItl2TypeTable, 1);
    if (!classes.data || !types.data)
        return 0;
    const unsigned char cls = classes.data[text[offset]];
    if (cls >= types.size)
        return 0;
    const unsigned t = types.data[cls];
    // Spreads the type byte: bits 0 to 3 stay, bits 4 to 6 move up to 8 to 10, and bit 7 becomes
    // bit 14. For 0x92 this gives 0x100 + 2 + 0x4000 = 0x4102.
    return static_cast<SInt16>((t & 0x70) * 16 + (t & 0x0F) + (t & 0x80) * 128);
}

SInt16 lg_script_charactertype(Ptr textBuf, SInt16 textOffset, ScriptCode script)
{
    if (!textBuf || textOffset < 0 || (script != 0 && script != smSystemScript && script != smCurrentScript))
        return 0;
    const lg::ResourceSpan classes = lg::itl2_table(current_itl2(), lg::kItl2ClassTable, 256);
    if (!classes.data)
        return 0;
    const unsigned char byte = static_cast<unsigned char>(textBuf[textOffset]);
    const unsigned char cls = classes.data[byte];
    // Tested before the switch, so a byte from 128 up answers 7 whatever its class, except class
    // 0, which gives 512 as it does for low bytes.
    if (byte >= 128 && cls != 0)
        return 7;
    switch (cls) {
    case 3:
        return 1;
    case 6:
        return 1 + 0x4000;
    case 2:
        return 256;
    case 0:
        return 512;
    case 5:
        return 768;
    default:
        return 0;
    }
}

SInt16 lg_script_characterbytetype(Ptr, SInt16, ScriptCode)
{
    // No byte is ever reported as half of a two-byte character.
    return 0;
}

/* ---- Case conversion -------------------------------------------------------- */

OSErr lg_script_lowertexttrap(Ptr textPtr, SInt16 len)
{
    const int deltas_word = delta_word(lg_current_trap);
    Handle itl2 = current_itl2();
    const lg::ResourceSpan classes = lg::itl2_table(itl2, lg::kItl2ClassTable, 256);
    const lg::ResourceSpan deltas = lg::itl2_table(itl2, deltas_word, 1);
    if (!classes.data || !deltas.data)
        return resNotFound;
    if (!textPtr || len < 1)
        return noErr;
    auto *text = reinterpret_cast<unsigned char *>(textPtr);
    for (SInt16 i = 0; i < len; ++i) {
        const unsigned char cls = classes.data[text[i]];
        // A class beyond the end of the delta table leaves its byte unchanged.
        const unsigned char delta = cls < deltas.size ? deltas.data[cls] : 0;
        // The sum wraps at 256, which is how a delta lowers a value: 0x61 + 0xE0 = 0x141 is stored
        // as 0x41.
        text[i] = static_cast<unsigned char>(text[i] + delta);
    }
    return noErr;
}

void lg_script_uppercasestripdiacritics(Ptr textPtr, SInt16 len, ScriptCode, UInt16 conversion)
{
    const UInt16 caller = lg_current_trap;
    // Passes the conversion to lg_script_lowertexttrap through the global, then puts the caller's
    // trap word back so that the call leaves no trace there.
    lg_current_trap = conversion;
    lg_script_lowertexttrap(textPtr, len);
    lg_current_trap = caller;
}

OSErr lg_script_transliterate(Handle srcHandle, Handle dstHandle, SInt16 target, SInt32)
{
    const unsigned low = static_cast<UInt16>(target) & 0xFF;
    const unsigned high = (static_cast<UInt16>(target) >> 8) & 0xFF;
    // The low byte of target may be 0, 1, 254 or 255. The high byte picks the work: 0 only copies,
    // 0x40 makes lower case and 0x80 upper case.
    if (low >= 2 && low <= 253)
        return -1;
    if (high != 0 && high != 0x40 && high != 0x80)
        return -1;
    // The destination's own pointer is not tested, since it is sized below before anything is
    // written to it.
    if (!srcHandle || !dstHandle || !*srcHandle)
        return paramErr;
    const Size size = GetHandleSize(srcHandle);
    if (srcHandle != dstHandle) {
        SetHandleSize(dstHandle, size);
        if (MemError() != noErr)
            return MemError();
        // Both handles are dereferenced only after the resize, which can move the destination
        // block.
        std::memmove(*dstHandle, *srcHandle, static_cast<std::size_t>(size));
    }
    if (high == 0)
        return noErr;
    const UInt16 caller = lg_current_trap;
    Size done = 0;
    OSErr err = noErr;
    /* The conversion takes at most 32,767 bytes at a time. */
    while (done < size && err == noErr) {
        // A text of 40,000 bytes goes in two parts, 32,767 and 7,233. A part that fails ends the
        // loop and its error is returned.
        const auto part = static_cast<SInt16>(std::min<Size>(size - done, 32767));
        lg_current_trap = high == 0x40 ? lgLowerTextWord : lgUpperTextWord;
        err = lg_script_lowertexttrap(*dstHandle + done, part);
        done += part;
    }
    lg_current_trap = caller;
    return err;
}

/* ---- Words ------------------------------------------------------------------- */

namespace {

/* An old-format break table: a class per byte, then a count and a sorted
 * list of 16-bit codes, all big-endian. */
struct OldBreakTable {
    const unsigned char *classes;
    const unsigned char *codes;
    std::size_t count;
};

// Binary search over the half-open range from lo to hi. Codes compare as signed 16-bit values, so
// the list must ascend in that order; an empty list answers false.
bool has_code(const OldBreakTable &t, int code)
{
    std::size_t lo = 0;
    std::size_t hi = t.count;
    while (lo < hi) {
        const std::size_t mid = (lo + hi) / 2;
        const int v = static_cast<SInt16>(lg::be16(t.codes + 2 * mid));
        if (v == code)
            return true;
        if (v < code)
            lo = mid + 1;
        else
            hi = mid;
    }
    return false;
}

void old_find_word(const unsigned char *text, SInt16 length, SInt16 offset, bool leading, const OldBreakTable &t,
                   OffPair *offsets)
{
    // Positions outside the text have class 0, so the rules below can look one byte past either
    // end.
    auto cls = [&](int i) -> int { return (i < 0 || i >= length) ? 0 : t.classes[text[i]]; };
    // Tells whether the word also takes in the byte before p. Class 1 before p always joins;
    // otherwise the table must hold the code of the three neighbouring classes or of the first
    // two. Classes 2, 3, 4 give 2 * 1024 + 3 * 32 + 4 = 2148 and the pair code 2144.
    auto backward = [&](int p) {
        if (cls(p - 1) == 1)
            return true;
        const int triple = cls(p - 1) * 1024 + cls(p) * 32 + cls(p + 1);
        const int pair = cls(p - 1) * 1024 + cls(p) * 32;
        return has_code(t, triple) || (pair != triple && has_code(t, pair));
    };
    // The mirror image for the byte after p. Its pair code leaves out the class before p, so
    // classes 2, 3, 4 try 2148 and then 3 * 32 + 4 = 100.
    auto forward = [&](int p) {
        if (cls(p + 1) == 1)
            return true;
        const int triple = cls(p - 1) * 1024 + cls(p) * 32 + cls(p + 1);
        const int pair = cls(p) * 32 + cls(p + 1);
        return has_code(t, triple) || (pair != triple && has_code(t, pair));
    };
    // A trailing edge means the byte before the offset: offset 5 starts from byte 4. The clamp
    // needs a length of at least 1, which the caller has checked.
    int p = offset;
    if (!leading && p > 0)
        --p;
    p = std::clamp(p, 0, length - 1);
    int start = p;
    while (start > 0 && backward(start))
        --start;
    int end = p;
    while (end < length - 1 && forward(end))
        ++end;
    /* The second offset is the end of the word: one past its last byte. */
    offsets[0].offFirst = static_cast<SInt16>(start);
    offsets[0].offSecond = static_cast<SInt16>(end + 1);
}

// Writes three pairs, so the caller's array must have room for three.
void clear_offsets(OffPair *offsets, SInt16 first, SInt16 second)
{
    offsets[0] = OffPair{first, second};
    offsets[1] = OffPair{0, 0};
    offsets[2] = OffPair{0, 0};
}

/* A state-machine break table: the header's 16-bit offsets (from the table's
 * start) give the class table and the two state tables; size is the bytes
 * known to be readable (0 when the caller's table has no known size). */
struct StateTable {
    const unsigned char *base;
    std::size_t size = 0;
};

bool readable(const StateTable &t, std::size_t at, std::size_t n)
{
    // Size 0 means unknown and lets every access through. Comparing the remainder with n avoids an
    // overflow in at + n.
    return t.size == 0 || (at <= t.size && t.size - at >= n);
}

void new_find_word(const unsigned char *text, SInt16 length, SInt16 offset, bool leading, const StateTable &t,
                   OffPair *offsets)
{
    int p = offset;
    if (!leading)
        --p;
    // Unlike the old format, a position off the text is not clamped: before the start gives 0, 0,
    // and at or past the end gives length, length.
    if (p < 0) {
        clear_offsets(offsets, 0, 0);
        return;
    }
    if (p >= length) {
        clear_offsets(offsets, length, length);
        return;
    }
    if (!readable(t, 0, 14)) {
        clear_offsets(offsets, 0, 0);
        return;
    }
    const std::size_t class_at = lg::be16(t.base + 4);
    const std::size_t back_at = lg::be16(t.base + 8);
    const std::size_t fwd_at = lg::be16(t.base + 10);
    const int do_backup = static_cast<SInt16>(lg::be16(t.base + 12));
    if (!readable(t, class_at, 256)) {
        clear_offsets(offsets, 0, 0);
        return;
    }
    // Classes are signed bytes; entry answers a negative one with 0, which stops the machine.
    auto cls = [&](unsigned char c) { return static_cast<SInt8>(t.base[class_at + c]); };
    /* The entry of a state table for (state, class); 0 (stop) when it lies
     * outside the table. */
    auto entry = [&](std::size_t table, int st, int c) -> unsigned {
        const std::size_t row_at = table + 2 * static_cast<std::size_t>(st);
        if (c < 0 || !readable(t, row_at, 2))
            return 0;
        // Each state has a 16-bit row offset counted from the start of its state table, and the
        // class picks a byte in that row.
        const std::size_t at = table + lg::be16(t.base + row_at) + static_cast<std::size_t>(c);
        return readable(t, at, 1) ? t.base[at] : 0u;
    };
    int start = p;
    // Runs the backward table from p toward the start and keeps the last marked position as a
    // place to begin. A position below do_backup skips this and begins at 0.
    if (p >= do_backup) {
        int st = 1;
        for (int i = p; st >= 1 && i >= 0; --i) {
            const unsigned e = entry(back_at, st, cls(text[i]));
            // Bit 7 marks a boundary before this byte and bits 1 to 6 give the next state, where 0
            // stops: 0x86 marks and goes on to state 3.
            if (e & 0x80)
                start = i;
            st = static_cast<int>((e & 0x7E) >> 1);
        }
    } else {
        start = 0;
    }
    int end = start;
    // Takes one word after another from start until one ends beyond p. If the table breaks "ab cd"
    // at 2, 3 and 5 and p is 3, the rounds cover 0-2, 2-3 and 3-5, and the answer is 3, 5.
    for (;;) {
        int st = 1;
        int i = start;
        end = start;
        for (; i < length && st >= 1; ++i) {
            const unsigned e = entry(fwd_at, st, cls(text[i]));
            if (e & 0x80)
                end = i;
            st = static_cast<int>((e & 0x7E) >> 1);
        }
        // When the text runs out while the machine is still going, a carriage return stands in for
        // the next byte, to learn whether the word may end there.
        if (i >= length && st >= 1 && (entry(fwd_at, st, cls(13)) & 0x80))
            end = length;
        if (end > p)
            break;
        // Without this exit, a table that marks no boundary would repeat the same round forever.
        if (end <= start) {
            /* No progress: the rest of the text is one word. */
            end = length;
            break;
        }
        start = end;
    }
    clear_offsets(offsets, static_cast<SInt16>(start), static_cast<SInt16>(end));
}

/* The break table a word search uses: the caller's, or for nil and -1 the
 * script's word-select and word-wrap tables, whose size is then known;
 * false when the script has none. */
bool break_table(const void *breaks, const unsigned char **table, std::size_t *size)
{
    *table = static_cast<const unsigned char *>(breaks);
    *size = 0;
    if (!breaks || breaks == reinterpret_cast<const void *>(-1)) {
        const int word = breaks ? lg::kItl2WordWrapTable : lg::kItl2WordSelectTable;
        const lg::ResourceSpan s = lg::itl2_table(current_itl2(), word, 2);
        if (!s.data)
            return false;
        *table = s.data;
        *size = s.size;
    }
    return true;
}

} // namespace

void lg_script_findword(Ptr textPtr, SInt16 textLength, SInt16 offset, Boolean leadingEdge, BreakTablePtr breaks,
                        OffPair *offsets)
{
    if (!offsets)
        return;
    // Cleared first, so every early return below leaves three zero pairs.
    clear_offsets(offsets, 0, 0);
    if (!textPtr || textLength <= 0)
        return;
    const auto *text = reinterpret_cast<const unsigned char *>(textPtr);
    const unsigned char *table = nullptr;
    std::size_t size = 0;
    if (!break_table(breaks, &table, &size))
        return;
    // The top bit of the table's first byte tells the two formats apart: set for a state machine,
    // clear for a list of class codes.
    if (table[0] & 0x80) {
        new_find_word(text, textLength, offset, leadingEdge != 0, StateTable{table, size}, offsets);
        return;
    }
    // 256 class bytes and the 16-bit count make 258. Of a known 270 bytes, (270 - 258) / 2 = 6
    // codes fit, so a count of 7 is refused.
    if (size != 0 && size < 258)
        return;
    const std::size_t count = lg::be16(table + 256);
    if (size != 0 && (size - 258) / 2 < count)
        return;
    old_find_word(text, textLength, offset, leadingEdge != 0, OldBreakTable{table, table + 258, count}, offsets);
}

void lg_script_nfindword(Ptr textPtr, SInt16 textLength, SInt16 offset, Boolean leadingEdge, NBreakTablePtr breaks,
                         OffPair *offsets)
{
    if (!offsets)
        return;
    clear_offsets(offsets, 0, 0);
    if (!textPtr || textLength <= 0)
        return;
    const unsigned char *table = nullptr;
    std::size_t size = 0;
    if (!break_table(breaks, &table, &size))
        return;
    // The table is always read as a state machine here, without the format test of
    // lg_script_findword.
    new_find_word(reinterpret_cast<const unsigned char *>(textPtr), textLength, offset, leadingEdge != 0,
                  StateTable{table, size}, offsets);
}

Boolean lg_script_parsetable(char *table)
{
    if (!table)
        return 0;
    // One byte for each character value, all 0, so the caller must supply 256 bytes.
    std::memset(table, 0, 256);
    return 1;
}

ScriptRunStatus lg_script_findscriptrun(Ptr, SInt32 textLen, SInt32 *lenUsed)
{
    // The whole text counts as one run of script 0; a negative length is reported as 0.
    if (lenUsed)
        *lenUsed = std::max<SInt32>(textLen, 0);
    return ScriptRunStatus{0, 0};
}
