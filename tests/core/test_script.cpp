/* The Script Manager, the International Utilities and the text utilities,
 * through their entry points, over the U.S. international resources of a
 * System file in memory, read by the real Resource Manager. */
#include "tests/common/test_support.h"
#include "tests/core/x_side.h"
#include "tests/core/intl_resources.h"
#include "tests/traps/trap_test_support.h"

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/script.h"
#include "toolbox/gui/gui.h"
#include "toolbox/traps/dispatchers.h"

#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Packages.h>
#include <mac/Resources.h>
#include <mac/Script.h>
#include <mac/TextUtils.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using lorvo_test::as_proc;
using lorvo_test::Bytes;
using lorvo_test::system_resources;
using lorvo_test::four_char;

// Seconds from the Mac epoch, 1904-01-01, to the Unix epoch, 1970-01-01: 66 years of 365 days plus
// 17 leap days make 24,107 days, times 86,400. Adding it to a Unix time gives a Mac time,
// subtracting it goes back.
constexpr UInt32 kMacToUnix = 2082844800u;

// Copies by the length byte at s[0] rather than up to a terminator, so an empty Pascal string
// gives "" and embedded zero bytes survive.
std::string pstr(const unsigned char *s)
{
    return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

// The text must be at most 255 bytes: the length byte holds no more, and the copy into the
// 256-byte Str255 is not checked. No terminator is written.
void set_pstr(Str255 s, const std::string &text)
{
    s[0] = static_cast<unsigned char>(text.size());
    std::memcpy(s + 1, text.data(), text.size());
}

// Takes the whole block by its handle size, so comparing the result checks the size of the block
// as well as its bytes.
std::string handle_text(Handle h)
{
    return std::string(*h, static_cast<std::size_t>(GetHandleSize(h)));
}

// The block is exactly as long as the text, with no length byte or terminator. The caller owns the
// handle and disposes of it.
Handle handle_of(const std::string &text)
{
    Handle h = NewHandle(static_cast<Size>(text.size()));
    std::memcpy(*h, text.data(), text.size());
    return h;
}

/* ---- QuickDraw's text measures, faked: every character 6 pixels wide -- */

constexpr int kCharWidth = 6;

// Stands in for TextWidth. The result depends on the count alone, so a width in a test divides
// straight into characters: 11 characters are 66 pixels.
SInt16 fake_text_width(const void *, SInt16 first, SInt16 count)
{
    (void)first;
    return static_cast<SInt16>(count * kCharWidth);
}

/* PixelToChar: the offset of the last character boundary within the width,
 * always on a leading edge; every other _ScriptUtil routine goes to the
 * real dispatcher. */
std::intptr_t fake_script_util(SelectorParamBlock *block, UInt32 selector)
{
    // Only the low word names the routine; the high word carries other data and must stay out of
    // the comparison.
    if ((block->selector & 0xFFFF) != 0x2E)
        return lg_dispatch_a8b5(block, selector);
    using Args = lg::selector_layout<Ptr, SInt32, Fixed, Fixed, Boolean *, Fixed *, JustStyleCode, Point, Point>;
    (void)sizeof(Args);
    // The index picks an argument by its place in the type list, which has to match PixelToChar's
    // parameters in order: 1 is the text length, 3 the width in pixels, 4 and 5 the two results.
    const SInt32 len = lg::selector_arg<1, Ptr, SInt32, Fixed, Fixed, Boolean *, Fixed *, JustStyleCode, Point, Point>(block);
    const Fixed width = lg::selector_arg<3, Ptr, SInt32, Fixed, Fixed, Boolean *, Fixed *, JustStyleCode, Point, Point>(block);
    Boolean *leading = lg::selector_arg<4, Ptr, SInt32, Fixed, Fixed, Boolean *, Fixed *, JustStyleCode, Point, Point>(block);
    Fixed *remaining = lg::selector_arg<5, Ptr, SInt32, Fixed, Fixed, Boolean *, Fixed *, JustStyleCode, Point, Point>(block);
    // Fixed is 16.16, so the shift drops the fraction. A width of 40 pixels gives 40 / 6 = 6
    // characters and leaves 4 pixels over.
    const SInt32 pixels = width >> 16;
    // A negative width gives offset 0, and the remaining width then comes out negative. The cast
    // to unsigned before the shift back to Fixed keeps that case clear of shifting a negative
    // number.
    SInt32 offset = pixels < 0 ? 0 : pixels / kCharWidth;
    if (offset > len)
        offset = len;
    *leading = 1;
    *remaining = static_cast<Fixed>(static_cast<UInt32>(pixels - offset * kCharWidth) << 16);
    // The offset is held to the text length, so text that fits returns its full length, with the
    // unused pixels in *remaining.
    return offset;
}

// The fixture puts U.S. resources behind the Resource Manager, swaps the two text measuring traps
// for the fakes above, and then initialises the Script Manager. Tests change resources through
// edit() or system_resources() and run lg_script_init() again when the variables must follow.
class ScriptTest : public lorvo_test::TrapTablesTest {
protected:
    /* Death tests run without the display: a fatal error with it open
     * waits for the user to acknowledge its message box. */
    virtual bool on_x() const
    {
        // Virtual so that a derived fixture can turn the display off; SetUp() asks before it
        // starts the X application.
        return true;
    }
    void SetUp() override
    {
        // The base fixture goes first, since the steps below build on its trap tables; TearDown()
        // undoes things in the opposite order.
        TrapTablesTest::SetUp();
        lg_base_native_time(nullptr, nullptr);
        /* The system font and the menu bar's height come from the X
         * application. */
        if (on_x()) {
            ASSERT_TRUE(lorvo_test::start_x_application("core_tests")) << "the X application on the private display";
        }
        // Uninstalling first drops what an earlier test may have left, so that the U.S. set is
        // what gets installed.
        system_resources().uninstall();
        system_resources().add_us_system();
        // A fatal failure inside install() would by itself return only from install(). The wrapper
        // makes SetUp() stop too, rather than go on without resources.
        ASSERT_NO_FATAL_FAILURE(system_resources().install());
        // The fakes are patched in by trap number, so code that measures text through the trap
        // table reaches them without knowing about the tests.
        NSetTrapAddress(as_proc(&fake_text_width), 0xA886, kToolboxTrapType);
        NSetTrapAddress(as_proc(&fake_script_util), 0xA8B5, kToolboxTrapType);
        // TESysJust is a global that some tests set to -1, so it goes back to left to right here.
        // The Script Manager is initialised last because it reads the resources installed above.
        TESysJust = 0;
        lg_script_init();
    }
    void TearDown() override
    {
        // The resources are removed while the base fixture's set-up still stands.
        system_resources().uninstall();
        TrapTablesTest::TearDown();
    }
    /* Replaces one U.S. resource by an edited copy and starts afresh. */
    void edit(OSType type, void (*change)(Bytes &))
    {
        // Works on a copy of the current entry, so a second edit of the same type starts from the
        // result of the first. at() throws if the resource is absent. The change is a plain
        // function pointer, so the lambdas passed in cannot capture anything.
        Bytes b = system_resources().entries.at({type, 0}).bytes;
        change(b);
        system_resources().add(type, 0, b);
        lg_script_init();
    }
};

// Tests that expect the process to end belong here: with the display off, the fatal error exits at
// once and the child process of the death test does not hang.
class ScriptDeathTest : public ScriptTest {
protected:
    bool on_x() const override
    {
        return false;
    }
};

/* ---- Variables and scripts ------------------------------------------------- */

TEST_F(ScriptTest, GlobalVariablesComeFromItlcAndTheSystem)
{
    EXPECT_EQ(GetScriptManagerVariable(0), 1792);
    EXPECT_EQ(GetScriptManagerVariable(4), 1) << "one 'itlb'";
    EXPECT_EQ(GetScriptManagerVariable(18), 0) << "system script Roman";
    EXPECT_EQ(GetScriptManagerVariable(34), 409);
    EXPECT_EQ(GetScriptManagerVariable(41), 0);
    EXPECT_EQ(GetScriptManagerVariable(-2), 0);
    EXPECT_EQ(MBarHeight, gui_app_get(kGaMenuBarHeight)) << "the GUI layer's menu bar";
    EXPECT_EQ(TESysJust, 0);

    // Variable 2 counts changes. A successful set raises it by one, while the refused set of
    // variable 42 returns -1 and leaves the count alone.
    const std::intptr_t before = GetScriptManagerVariable(2);
    EXPECT_EQ(SetScriptManagerVariable(8, 255), noErr);
    EXPECT_EQ(GetScriptManagerVariable(8), 255);
    EXPECT_EQ(GetScriptManagerVariable(2), before + 1);
    EXPECT_EQ(SetScriptManagerVariable(42, 1), -1);
    EXPECT_EQ(GetScriptManagerVariable(2), before + 1);
}

TEST_F(ScriptTest, ItlcFieldsReachTheirVariables)
{
    // The bytes land in variables of different widths. Byte 7 becomes the top byte of variable 30,
    // so 0x21 reads back as 0x21000000; bytes 12 and 13 are a big-endian word, giving 3; the high
    // bit of byte 14 turns the system direction to -1.
    edit(four_char("itlc"), [](Bytes &b) {
        b[4] = 1;                       /* font force */
        b[7] = 0x21;                    /* flags */
        b[12] = 0x00, b[13] = 0x03;     /* region 3 */
        b[14] = 0x80;                   /* right to left */
    });
    EXPECT_EQ(GetScriptManagerVariable(8), 1);
    EXPECT_EQ(GetScriptManagerVariable(30), 0x21000000);
    EXPECT_EQ(GetScriptManagerVariable(40), 3);
    EXPECT_EQ(TESysJust, -1);
    EXPECT_EQ(GetSysDirection(), -1);
}

TEST_F(ScriptTest, KeyboardLayoutVariableHoldsAFullAddress)
{
    /* The keyboard driver's layout, handed over as the Script Manager does:
     * its data's address is what variable 38 holds. */
    const Bytes us = lorvo_test::us_kchr();
    // The layout is not disposed of at the end of the test, because the driver's cache and
    // variable 38 point into its data.
    Handle layout = NewHandle(static_cast<Size>(us.size()));
    ASSERT_NE(layout, nullptr);
    std::memcpy(*layout, us.data(), us.size());
    lg_adb_set_kchr(reinterpret_cast<void **>(layout));
    ASSERT_EQ(lg_adb_get_kchrcache(), static_cast<void *>(*layout));
    // Initialising again makes the Script Manager pick up the layout the driver now holds.
    lg_script_init();
    EXPECT_EQ(GetScriptManagerVariable(38), reinterpret_cast<std::intptr_t>(*layout));
    // Here `this` serves merely as a real address of the host. Where pointers have 64 bits, a
    // variable cut to 32 bits would not give it back.
    ASSERT_EQ(SetScriptManagerVariable(38, reinterpret_cast<std::intptr_t>(this)), noErr);
    EXPECT_EQ(GetScriptManagerVariable(38), reinterpret_cast<std::intptr_t>(this));
}

TEST_F(ScriptTest, ScriptVariablesComeFromItlbAndTheGuiFont)
{
    EXPECT_EQ(GetScriptVariable(smSystemScript, 0), 17);
    EXPECT_EQ(GetScriptVariable(smRoman, 4), 1);
    /* The system font is the one the GUI layer names, as the Font Manager
     * numbers it, at the GUI layer's size. */
    const char *gui_font = reinterpret_cast<const char *>(gui_app_get(kGaSysFontName));
    ASSERT_NE(gui_font, nullptr);
    ASSERT_GT(std::strlen(gui_font), 0u);
    // Turns the GUI layer's C string into a Pascal string, which is what the font number trap
    // takes. The name has to fit in 255 bytes.
    Str255 name{};
    name[0] = static_cast<unsigned char>(std::strlen(gui_font));
    std::memcpy(name + 1, gui_font, name[0]);
    SInt16 fnum = -1;
    // Asks for the number through the trap itself, so the expected value comes from the same Font
    // Manager the Script Manager uses and no font number is written into the test.
    lg_trap_entry<0xA900, void, ConstStr255Param, SInt16 *>(name, &fnum);
    const auto size = static_cast<UInt16>(gui_app_get(kGaSysFontSize));
    EXPECT_GT(size, 0);
    EXPECT_EQ(GetScriptVariable(smRoman, 12), fnum) << gui_font << " from the GUI, through GetFNum";
    EXPECT_EQ(GetScriptVariable(smRoman, 14), 3) << "application font of the 'itlb'";
    // Font and size share one long, the font in the high word and the size in the low word: font 4
    // at 9 points is 0x00040009.
    EXPECT_EQ(GetScriptVariable(smRoman, 78), (4 << 16) | 9);
    // Both halves are unsigned 16-bit values, so neither can spread a sign bit into the other when
    // they are joined.
    EXPECT_EQ(GetScriptVariable(smRoman, 84), (static_cast<UInt16>(fnum) << 16) | size);
    EXPECT_EQ(GetScriptVariable(smRoman, 90), 0x7F);
    EXPECT_EQ(pstr(reinterpret_cast<const unsigned char *>(GetScriptVariable(smRoman, 42))), "System");
    EXPECT_EQ(pstr(reinterpret_cast<const unsigned char *>(GetScript(smRoman, 44))), "Roman");
    // An unknown script and an unknown selector both read as 0, so 0 alone does not tell a missing
    // variable from a zero one. Setting the unknown selector 94 does report it, with -1.
    EXPECT_EQ(GetScriptVariable(5, 0), 0) << "no such script";
    EXPECT_EQ(GetScriptVariable(smRoman, 94), 0);
    EXPECT_EQ(lg_script_setscript(smRoman, 22, 7), noErr);
    EXPECT_EQ(GetScriptVariable(smRoman, 22), 7);
    // Each script has its own change count under selector 2; the one successful set of selector 22
    // brought it to 1.
    EXPECT_EQ(GetScriptVariable(smRoman, 2), 1);
    EXPECT_EQ(lg_script_setscript(smRoman, 94, 7), -1);
}

TEST_F(ScriptTest, FontsMapToScriptsByBlocksOf512)
{
    // Scripts 1 and 2 exist as soon as they have an 'itlb', so copies of the Roman one are enough;
    // with Roman that makes the three that variable 4 reports.
    system_resources().add(four_char("itlb"), 1, lorvo_test::us_itlb(), "Japanese");
    system_resources().add(four_char("itlb"), 2, lorvo_test::us_itlb(), "Chinese");
    lg_script_init();
    EXPECT_EQ(GetScriptManagerVariable(4), 3);
    // From 16384 upward a font's script is (font - 16384) / 512 + 1. So 16384 to 16895 belong to
    // script 1 and 16896 begins script 2, while a low number such as 3 is Roman.
    EXPECT_EQ(FontToScript(16384), 1);
    EXPECT_EQ(FontToScript(16384 + 511), 1);
    EXPECT_EQ(FontToScript(16384 + 512), 2);
    EXPECT_EQ(FontToScript(3), 0);
    EXPECT_EQ(FontScript(), 0) << "no port";
    EXPECT_EQ(IntlScript(), 0);

    system_resources().remove(four_char("itlb"), 1);
    system_resources().remove(four_char("itlb"), 2);
    lg_script_init();
    // The number still computes to script 1, but a script that is not installed falls back to the
    // system script. Variable 14 records this fallback; variable 12 stays 0.
    EXPECT_EQ(FontToScript(16384), 0) << "script 1 not installed";
    EXPECT_EQ(GetScriptManagerVariable(14), 1);
    EXPECT_EQ(GetScriptManagerVariable(12), 0);
}

TEST_F(ScriptTest, KeyScriptInstallsTheScriptsLayout)
{
    const std::intptr_t changes = GetScriptManagerVariable(2);
    void *const before = lg_adb_get_kchrcache();
    // The codes -1 and -5 leave both the driver's layout and the change count as they were.
    KeyScript(-1);
    KeyScript(-5);
    EXPECT_EQ(lg_adb_get_kchrcache(), before);
    EXPECT_EQ(GetScriptManagerVariable(2), changes);

    // The 9 is a marker for the current key script. KeyScript(-2) selects the system script, 0,
    // and moves the old value to variable 20, where the 9 turns up.
    SetScriptManagerVariable(22, 9);
    KeyScript(-2);
    EXPECT_EQ(GetScriptManagerVariable(22), 0);
    EXPECT_EQ(GetScriptManagerVariable(20), 9);
    /* Three changes: variable 22, the key script, and the driver storing
     * its new layout in variable 38. */
    EXPECT_EQ(GetScriptManagerVariable(2), changes + 3);
    /* The driver now translates with the System's U.S. layout, detached
     * from its resource, and variable 38 points at it. */
    void *const installed = lg_adb_get_kchrcache();
    ASSERT_NE(installed, nullptr);
    ASSERT_NE(installed, before);
    EXPECT_EQ(GetScriptManagerVariable(38), reinterpret_cast<std::intptr_t>(installed));
    // The driver gives out the address of the layout's data, not a handle. RecoverHandle finds the
    // handle for that address, so that the size can be checked along with the bytes.
    Handle kchr = RecoverHandle(static_cast<Ptr>(installed));
    ASSERT_NE(kchr, nullptr);
    const Bytes us_kchr = lorvo_test::us_kchr();
    EXPECT_EQ(handle_text(kchr), std::string(us_kchr.begin(), us_kchr.end()));
    // Asking for a script that is not installed must leave the working layout in place, or the
    // keyboard would have none to translate with.
    KeyScript(7);
    EXPECT_EQ(lg_adb_get_kchrcache(), installed) << "no script 7";
}

/* ---- International resources ------------------------------------------------ */

TEST_F(ScriptTest, GetIntlResourceLoadsItl0And1AndCachesItl2And4)
{
    Handle itl0 = GetIntlResource(0);
    ASSERT_NE(itl0, nullptr);
    const Bytes us0 = lorvo_test::us_itl0();
    EXPECT_EQ(handle_text(itl0), std::string(us0.begin(), us0.end()));
    EXPECT_NE(GetIntlResource(1), nullptr);
    EXPECT_EQ(GetIntlResource(3), nullptr);
    EXPECT_EQ(GetIntlResource(5), nullptr);

    // The parameter is a reference to an array of five chars, so only a four-letter type with its
    // terminator compiles. It counts how often the Resource Manager was asked for that type.
    auto asked = [](const char (&type)[5]) {
        int n = 0;
        for (const auto &a : system_resources().asked)
            n += a.first == four_char(type);
        return n;
    };
    Handle itl2 = GetIntlResource(2);
    ASSERT_NE(itl2, nullptr);
    // The second call returns the cached handle without another request, so the count stays at 1
    // until ClearIntlResourceCache() forces a new lookup and makes it 2.
    EXPECT_EQ(GetIntlResource(2), itl2);
    EXPECT_EQ(asked("itl2"), 1);
    GetIntlResource(0);
    EXPECT_EQ(asked("itl0"), 2) << "loaded anew each time";
    ClearIntlResourceCache();
    EXPECT_EQ(GetIntlResource(2), itl2);
    EXPECT_EQ(asked("itl2"), 2);
    // After SetIntlResource with a null handle the next call still gives the same 'itl2'.
    SetIntlResource(0, 2, nullptr);
    EXPECT_EQ(GetIntlResource(2), itl2);
}

TEST_F(ScriptTest, GetIntlResourceTableGivesTheTablesWithinTheirResources)
{
    // Each row says where the resource's header keeps the table's offset and length. In 'itl2' the
    // offset is a 16-bit word and in 'itl4' a 32-bit long; the lengths are 16-bit in both.
    struct Case {
        SInt16 table;
        OSType type;
        std::size_t offset_at;
        bool long_offset;
        std::size_t length_at;
    } const cases[] = {
        {smWordSelectTable, four_char("itl2"), 22, false, 54}, {smWordWrapTable, four_char("itl2"), 24, false, 56},
        {smNumberPartsTable, four_char("itl4"), 36, true, 60}, {smUnTokenTable, four_char("itl4"), 32, true, 58},
        {smWhiteSpaceList, four_char("itl4"), 40, true, 62},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        Handle h = nullptr;
        SInt32 offset = -1;
        SInt32 length = -1;
        GetIntlResourceTable(smSystemScript, c.table, &h, &offset, &length);
        ASSERT_NE(h, nullptr);
        const Bytes &b = system_resources().entries.at({c.type, 0}).bytes;
        EXPECT_EQ(handle_text(h), std::string(b.begin(), b.end()));
        // The expected numbers are read big-endian from the raw bytes, so the test follows the
        // resource if its tables move.
        const SInt32 want = c.long_offset ? static_cast<SInt32>(lg::be32(b.data() + c.offset_at))
                                          : lg::be16(b.data() + c.offset_at);
        EXPECT_EQ(offset, want);
        EXPECT_EQ(length, lg::be16(b.data() + c.length_at));
        EXPECT_GT(length, 0);
        // The last byte of the table has to lie inside the resource, or a caller walking it would
        // run off the block.
        EXPECT_LE(static_cast<std::size_t>(offset + length), b.size());
    }
    // The results start out nonzero to show that an unknown table number, 7, clears all three; a
    // caller can then test the handle alone.
    Handle h = reinterpret_cast<Handle>(1);
    SInt32 offset = 1, length = 1;
    GetIntlResourceTable(smRoman, 7, &h, &offset, &length);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(length, 0);
}

/* ---- Character types and case ------------------------------------------------- */

TEST_F(ScriptTest, CharacterTypesFollowTheClassTable)
{
    // The low bits give the type and 0x4000 marks a capital: 'a' is 1 and 'A' 0x4001. Both
    // accented é (0x8E) and the nonbreaking space (0xCA) answer 7.
    const struct {
        unsigned char c;
        SInt16 type;
    } cases[] = {
        {'a', 1}, {'A', 0x4001}, {'5', 0x100}, {' ', 0x300}, {'.', 0}, {'$', 0x200}, {0x8E, 7}, {0xCA, 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.c));
        // The tested character stands at offset 1 behind an 'x', so a call that ignored the offset
        // would give the type of 'x' for every row.
        char text[2] = {'x', static_cast<char>(c.c)};
        EXPECT_EQ(CharacterType(text, 1, smRoman), c.type);
        EXPECT_EQ(CharType(text, 1), c.type) << "CharType reaches the same handler with the system script";
        EXPECT_EQ(CharByte(text, 1), 0);
        EXPECT_EQ(CharacterByteType(text, 1, smRoman), 0);
    }
    char a[] = "a";
    EXPECT_EQ(CharacterType(a, 0, 3), 0) << "not a Roman script";
    EXPECT_EQ(CharacterType(nullptr, 0, smRoman), 0);
    EXPECT_EQ(CharacterType(a, -1, smRoman), 0) << "a negative offset reads nothing";
    /* The type table's form, with the capital bit for accented capitals. */
    const unsigned char e_acute_cap = 0x83;
    EXPECT_EQ(lg_script_chartype(&e_acute_cap, 0), 0x4007);
}

TEST_F(ScriptTest, CaseDeltasMatchTheBuiltInTables)
{
    // Running all 256 byte values through one call covers the whole table, including the bytes
    // that must come out unchanged.
    unsigned char all[256];
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<unsigned char>(i);
    const struct {
        OSErr (*call)(Ptr, SInt16);
        const char *name;
    } calls[] = {{UpperText, "upper"}, {StripText, "strip"}, {StripUpperText, "upper and strip"}};
    for (const auto &c : calls) {
        SCOPED_TRACE(c.name);
        unsigned char text[256];
        std::memcpy(text, all, 256);
        ASSERT_EQ(c.call(reinterpret_cast<Ptr>(text), 256), noErr);
        for (int i = 0; i < 256; ++i) {
            unsigned char want = static_cast<unsigned char>(i);
            if (c.call == UpperText)
                want = lg_script_upper_table[want];
            else if (c.call == StripText)
                want = lg_script_strip_table[want];
            else
                want = lg_script_upper_table[lg_script_strip_table[want]];
            EXPECT_EQ(text[i], want) << "byte " << i;
        }
    }
    /* Lower case undoes upper case for every letter that has a capital. */
    for (int i = 0; i < 256; ++i) {
        const unsigned char up = lg_script_upper_table[i];
        // Skips characters that are their own capital, since there is nothing to undo, and those
        // whose table entry is not itself in upper case.
        if (up == i || lg_script_upper_table[up] != up)
            continue;
        unsigned char text[1] = {up};
        ASSERT_EQ(LowerText(reinterpret_cast<Ptr>(text), 1), noErr);
        EXPECT_EQ(text[0], i) << "capital " << static_cast<int>(up);
        /* The trap's own name reaches the same conversion. */
        text[0] = up;
        ASSERT_EQ(LowerTextTrap(reinterpret_cast<Ptr>(text), 1), noErr);
        EXPECT_EQ(text[0], i) << "capital " << static_cast<int>(up);
    }
}

TEST_F(ScriptTest, EachCaseCallDoesWhatItsNameSays)
{
    /* "Été ABC déjà" in Mac Roman. */
    const std::string text = "\x83t\x8E ABC d\x8Ej\x88";
    const struct {
        void (*call)(Ptr, SInt16, ScriptCode);
        const char *name;
        std::string want;
    } cases[] = {
        {LowercaseText, "LowercaseText", "\x8Et\x8E abc d\x8Ej\x88"},
        {UppercaseText, "UppercaseText", "\x83T\x83 ABC D\x83J\xCB"},
        {StripDiacritics, "StripDiacritics", "Ete ABC deja"},
        {UppercaseStripDiacritics, "UppercaseStripDiacritics", "ETE ABC DEJA"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string t = text;
        c.call(t.data(), static_cast<SInt16>(t.size()), smSystemScript);
        EXPECT_EQ(t, c.want);
        // These calls go through another trap inside the dispatcher, so the global trap word has
        // to be restored before they return.
        EXPECT_EQ(lg_current_trap, 0xA8B5) << "the caller's trap word is given back";
    }
    std::string abc = "abc";
    LowercaseText(abc.data(), 3, smRoman);
    EXPECT_EQ(abc, "abc");
    UppercaseText(abc.data(), 3, smRoman);
    EXPECT_EQ(abc, "ABC");
}

TEST_F(ScriptTest, CaseConversionWithoutItl2OrText)
{
    std::string t = "Abc";
    // Zero and negative lengths succeed without touching the text, while 32767, the largest
    // SInt16, has to be converted to its last byte.
    EXPECT_EQ(LowerText(t.data(), 0), noErr);
    EXPECT_EQ(LowerText(t.data(), -5), noErr);
    EXPECT_EQ(t, "Abc");
    std::string big(32767, 'q');
    EXPECT_EQ(UpperText(big.data(), 32767), noErr);
    EXPECT_EQ(big, std::string(32767, 'Q'));

    system_resources().remove(four_char("itl2"), 0);
    // The handle found by the earlier calls is still cached; without clearing it, the removal
    // would go unnoticed.
    ClearIntlResourceCache();
    EXPECT_EQ(UpperText(t.data(), 3), resNotFound);
    // This form returns no error code, so the unchanged text is the only sign that the conversion
    // did not take place.
    LowercaseText(t.data(), 3, smRoman);
    EXPECT_EQ(t, "Abc");

    /* An 'itl2' whose class table would lie past its end is no table. */
    Bytes cut = lorvo_test::us_itl2();
    // The word at offset 14 says where the class table begins. The cut leaves just 100 bytes from
    // there, so the header looks right but the table is incomplete, and the call has to refuse it
    // before indexing.
    cut.resize(lg::be16(cut.data() + 14) + 100);
    system_resources().add(four_char("itl2"), 0, cut);
    ClearIntlResourceCache();
    EXPECT_EQ(UpperText(t.data(), 3), resNotFound);
}

TEST_F(ScriptTest, TransliterateCopiesAndConverts)
{
    Handle src = handle_of("MiXed \x83t\x8E");
    // An empty destination is enough: the call sizes it to the result. The source stays as it was,
    // so the same handle serves the calls below.
    Handle dst = NewHandle(0);
    EXPECT_EQ(Transliterate(src, dst, smTransLower, 0), noErr);
    EXPECT_EQ(handle_text(dst), "mixed \x8Et\x8E");
    EXPECT_EQ(handle_text(src), "MiXed \x83t\x8E");
    EXPECT_EQ(Transliterate(src, dst, smTransUpper, 0), noErr);
    EXPECT_EQ(handle_text(dst), "MIXED \x83T\x83");
    EXPECT_EQ(Transliterate(src, dst, 0, 0), noErr);
    EXPECT_EQ(handle_text(dst), "MiXed \x83t\x8E");
    EXPECT_EQ(TransliterateText(src, dst, smTransLower, 0, smRoman), noErr);
    EXPECT_EQ(handle_text(dst), "mixed \x8Et\x8E");
    // Targets the code does not convert to are refused with -1, apart from paramErr, which answers
    // a null source.
    EXPECT_EQ(Transliterate(src, dst, 0x2000, 0), -1);
    EXPECT_EQ(Transliterate(src, dst, 0x4005, 0), -1);
    EXPECT_EQ(Transliterate(nullptr, dst, smTransLower, 0), paramErr);
    DisposeHandle(src);
    DisposeHandle(dst);
}

/* ---- Words ---------------------------------------------------------------------- */

TEST_F(ScriptTest, FindWordSelectsWordsAndRunsOfBlanks)
{
    // The runs are hello 0-5, a blank 5-6, world 6-11, two blanks 11-13, foo 13-16, the period
    // 16-17 and bar 17-20.
    std::string text = "hello world  foo.bar";
    const struct {
        // With leading set, the offset means the character after it, otherwise the one before. So
        // offset 5 selects the blank, 5-6, in the first case and hello, 0-5, in the second.
        // Offsets at or past the end, such as 20 and 99, select the last word.
        SInt16 offset;
        Boolean leading;
        BreakTablePtr table;
        SInt16 first, second;
    } cases[] = {
        {2, 1, nullptr, 0, 5},   {5, 1, nullptr, 5, 6},   {5, 0, nullptr, 0, 5},     {12, 1, nullptr, 11, 13},
        {0, 0, nullptr, 0, 5},   {16, 1, nullptr, 16, 17}, {20, 1, nullptr, 17, 20}, {99, 1, nullptr, 17, 20},
        {14, 1, reinterpret_cast<BreakTablePtr>(-1), 13, 20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offset);
        OffsetTable offsets;
        // The filler shows that the entries after the first are really set to zero and were not
        // zero by luck.
        std::memset(offsets, 0x55, sizeof offsets);
        FindWord(text.data(), static_cast<SInt16>(text.size()), c.offset, c.leading, c.table, offsets);
        EXPECT_EQ(offsets[0].offFirst, c.first);
        EXPECT_EQ(offsets[0].offSecond, c.second);
        EXPECT_EQ(offsets[1].offFirst, 0);
        EXPECT_EQ(offsets[1].offSecond, 0);
    }
    OffsetTable offsets;
    // With no text, or a negative length, both ends come out as 0.
    FindWordBreaks(text.data(), 0, 0, 1, nullptr, offsets, smRoman);
    EXPECT_EQ(offsets[0].offFirst, 0);
    EXPECT_EQ(offsets[0].offSecond, 0);
    FindWord(text.data(), -4, 0, 1, nullptr, offsets);
    EXPECT_EQ(offsets[0].offSecond, 0);
}

/* A state-machine table: class 0 letters, 1 blanks (and the return); the
 * backward walk marks letters and stops at a blank; the forward walk
 * marks the first byte of the next run. */
Bytes state_table()
{
    // A 16-byte header precedes the 256-byte class table. The header's words hold offsets from the
    // start of the table: 16 for the classes, 272 for the backward part and 278 for the forward
    // part.
    Bytes t(16 + 256, 0);
    // Bit 7 of the first byte tells FindWord that this is a state-machine table.
    t[0] = 0x80;
    lg::put_be16(t.data() + 4, 16);
    for (int c = 0; c < 256; ++c)
        t[16 + static_cast<std::size_t>(c)] = (c == ' ' || c == '\r') ? 1 : 0;
    // An entry holds the mark in bit 7 and the next state, doubled, below it, so the low bits
    // index the array of 16-bit row offsets directly. entry(true, 1) is 0x82; next state 0 ends
    // the walk.
    auto entry = [](bool mark, int next) { return static_cast<std::uint8_t>((mark ? 0x80 : 0) | (next << 1)); };
    /* Backward: rows for states 0 and 1. */
    const std::size_t back = t.size();
    lg::put_be16(t.data() + 8, static_cast<std::uint16_t>(back));
    // Two row offsets of 2 bytes come first, then one row of two entries. State 0 is the stop and
    // needs no row, so its offset stays 0; state 1 has its row at offset 4.
    t.resize(back + 4 + 2);
    lg::put_be16(t.data() + back + 2, 4);
    t[back + 4] = entry(true, 1);  /* letter: part of the word */
    t[back + 5] = entry(false, 0); /* blank: stop */
    /* Forward: state 1 first byte, 2 in letters, 3 in blanks. */
    const std::size_t fwd = t.size();
    lg::put_be16(t.data() + 10, static_cast<std::uint16_t>(fwd));
    t.resize(fwd + 8 + 6);
    // Offsets for states 0 to 3 take 8 bytes, and the two-byte rows follow: state 1 at 8, state 2
    // at 10 and state 3 at 12.
    for (int s = 1; s <= 3; ++s)
        lg::put_be16(t.data() + fwd + 2 * s, static_cast<std::uint16_t>(8 + 2 * (s - 1)));
    // The first byte only chooses between the letter and blank states. Each then loops on its own
    // class, and the first byte of the other class is marked and ends the walk.
    t[fwd + 8] = entry(false, 2), t[fwd + 9] = entry(false, 3);
    t[fwd + 10] = entry(false, 2), t[fwd + 11] = entry(true, 0);
    t[fwd + 12] = entry(true, 0), t[fwd + 13] = entry(false, 3);
    lg::put_be16(t.data() + 12, 0);
    return t;
}

TEST_F(ScriptTest, NFindWordWalksTheStateTables)
{
    // The table has to outlive the calls below, because `breaks` points into its bytes.
    Bytes table = state_table();
    auto *breaks = reinterpret_cast<NBreakTablePtr>(table.data());
    // The runs are ab 0-2, blanks 2-4 and cde 4-7. Offset 2 gives 2-4 when leading and 0-2 when
    // not. At either end of the text with no character on the chosen side, the range is empty: 0-0
    // and 7-7.
    std::string text = "ab  cde";
    const struct {
        SInt16 offset;
        Boolean leading;
        SInt16 first, second;
    } cases[] = {
        {1, 1, 0, 2}, {4, 1, 4, 7}, {6, 1, 4, 7}, {2, 1, 2, 4}, {0, 0, 0, 0}, {7, 1, 7, 7}, {2, 0, 0, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.offset);
        OffsetTable offsets;
        NFindWord(text.data(), static_cast<SInt16>(text.size()), c.offset, c.leading, breaks, offsets);
        EXPECT_EQ(offsets[0].offFirst, c.first);
        EXPECT_EQ(offsets[0].offSecond, c.second);
        /* FindWord hands a table with bit 7 in its first byte to the same walk. */
        OffsetTable via_find;
        FindWord(text.data(), static_cast<SInt16>(text.size()), c.offset, c.leading,
                 reinterpret_cast<BreakTablePtr>(table.data()), via_find);
        EXPECT_EQ(via_find[0].offFirst, c.first);
        EXPECT_EQ(via_find[0].offSecond, c.second);
    }
}

TEST_F(ScriptTest, ParseTableAndScriptRuns)
{
    char table[256];
    // Filling with 7 beforehand proves that the call writes zeros to all 256 entries, zero being
    // the mark of a one-byte character.
    std::memset(table, 7, sizeof table);
    EXPECT_TRUE(ParseTable(table));
    EXPECT_EQ(std::string(table, 256), std::string(256, '\0'));
    std::memset(table, 7, sizeof table);
    EXPECT_TRUE(FillParseTable(table, smRoman));
    EXPECT_EQ(table[100], 0);
    char text[] = "text";
    SInt32 used = -1;
    // Roman is the only script installed, so the whole text is one run and `used` takes in all 4
    // bytes.
    const ScriptRunStatus run = FindScriptRun(text, 4, &used);
    EXPECT_EQ(run.script, 0);
    EXPECT_EQ(run.runVariant, 0);
    EXPECT_EQ(used, 4);
}

/* ---- Dates and times --------------------------------------------------------------- */

std::string date_of(UInt32 mac, const char *format)
{
    // The difference is taken in 64-bit signed numbers, because Mac times before 1970 become
    // negative: 0 gives @-2082844800. The fixed locale and zone keep the host's settings out of
    // the expected text.
    const std::string cmd = "LC_ALL=C TZ=UTC date -d @" +
                            std::to_string(static_cast<long long>(mac) - static_cast<long long>(kMacToUnix)) +
                            " '+" + format + "'";
    std::string out = lorvo_test::run_command(cmd);
    // Removes just the newline that ends the output; leading blanks from formats such as %l belong
    // to the expected text.
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

/* Times in the suites' zone (UTC): 1970-01-01 00:00:00, 2024-05-14
 * 12:34:56, 2024-05-07 09:05:07, 2000-02-29 23:59:59, 1904-01-01 00:00:00,
 * 2040-02-06 06:28:15 (the last second) and 1999-12-31 12:00:00. */
const UInt32 kTimes[] = {kMacToUnix,          kMacToUnix + 1715690096u, kMacToUnix + 1715072707u,
                         kMacToUnix + 951868799u, 0u,                  0xFFFFFFFFu,
                         kMacToUnix + 946641600u};

TEST_F(ScriptTest, DateStringsMatchDateInTheUsFormats)
{
    for (UInt32 t : kTimes) {
        SCOPED_TRACE(t);
        Str255 s;
        IUDateString(t, shortDate, s);
        // The hyphen in %-m and %-d turns off padding, so May 7 is 5/7/24. The long form uses %e,
        // which pads the day with a blank to two places.
        EXPECT_EQ(pstr(s), date_of(t, "%-m/%-d/%y"));
        IUDateString(t, longDate, s);
        EXPECT_EQ(pstr(s), date_of(t, "%A, %B %e, %Y"));
        IUDateString(t, abbrevDate, s);
        EXPECT_EQ(pstr(s), date_of(t, "%a, %b %e, %Y"));
        IUDatePString(t, longDate, s, GetIntlResource(1));
        EXPECT_EQ(pstr(s), date_of(t, "%A, %B %e, %Y"));
        // A 5 in the high half puts the LongDateTime far outside the 32-bit range, yet the string
        // has to match that of the low half.
        LongDateTime longTime = static_cast<LongDateTime>(t) | (static_cast<LongDateTime>(5) << 32);
        IULDateString(&longTime, shortDate, s, nullptr);
        EXPECT_EQ(pstr(s), date_of(t, "%-m/%-d/%y")) << "the low 32 bits";
    }
    Str255 s;
    // 3 is none of the three date forms, and the call then leaves the caller's string untouched.
    set_pstr(s, "unchanged");
    IUDateString(kTimes[1], 3, s);
    EXPECT_EQ(pstr(s), "unchanged");
}

TEST_F(ScriptTest, TimeStringsMatchDateInTheTwelveHourCycle)
{
    for (UInt32 t : kTimes) {
        SCOPED_TRACE(t);
        Str255 s;
        IUTimeString(t, 1, s);
        // %l pads the hour with a blank, as the U.S. 'itl0' does: one o'clock is " 1:00 PM".
        EXPECT_EQ(pstr(s), date_of(t, "%l:%M:%S %p"));
        IUTimeString(t, 0, s);
        EXPECT_EQ(pstr(s), date_of(t, "%l:%M %p"));
        IUTimePString(t, 1, s, GetIntlResource(0));
        EXPECT_EQ(pstr(s), date_of(t, "%l:%M:%S %p"));
    }
    /* Half past noon is after noon; midnight is 12 in the morning. */
    Str255 s;
    IUTimeString(kMacToUnix + 12 * 3600 + 30 * 60, 0, s);
    EXPECT_EQ(pstr(s), "12:30 PM");
    IUTimeString(kMacToUnix, 0, s);
    EXPECT_EQ(pstr(s), "12:00 AM");
    IUTimeString(kMacToUnix + 11 * 3600 + 59 * 60, 0, s);
    EXPECT_EQ(pstr(s), "11:59 AM");
    IUTimeString(kMacToUnix + 13 * 3600, 0, s);
    EXPECT_EQ(pstr(s), " 1:00 PM");
}

TEST_F(ScriptTest, OtherFormatsFollowTheirFields)
{
    edit(four_char("itl0"), [](Bytes &b) {
        b[7] = 1;      /* day, month, year */
        b[8] = 0xE0;   /* century and leading zeros */
        b[9] = '.';
        b[10] = 0;     /* 24-hour cycle */
        b[11] = 0xE0;
        // The expected times end in " Uhr", the first four of the bytes copied, in the morning and
        // in the evening alike.
        std::memcpy(b.data() + 21, " Uhrzeit", 7);
    });
    Str255 s;
    for (UInt32 t : kTimes) {
        SCOPED_TRACE(t);
        IUDateString(t, shortDate, s);
        EXPECT_EQ(pstr(s), date_of(t, "%d.%m.%Y"));
        IUTimeString(t, 1, s);
        EXPECT_EQ(pstr(s), date_of(t, "%H:%M:%S Uhr"));
    }
    edit(four_char("itl1"), [](Bytes &b) {
        b[304] = 0x8;   /* no year */
        b[305] = 0x1B;  /* groups 3, 2, 1, 0: year, month, weekday, day */
        b[306] = 1;     /* day with leading zero */
        // Clears the five 4-byte strings around the elements before setting new ones, so nothing
        // of the U.S. punctuation remains. The one at 308 comes first, those at 312, 316 and 320
        // stand between elements, and that at 324 ends the date.
        std::memset(b.data() + 308, 0, 20);
        std::memcpy(b.data() + 308, "<", 1);
        std::memcpy(b.data() + 312, "|", 1);
        std::memcpy(b.data() + 316, "|", 1);
        std::memcpy(b.data() + 320, "|", 1);
        std::memcpy(b.data() + 324, ">", 1);
    });
    IUDateString(kTimes[2], abbrevDate, s);
    // A suppressed element drops out but the string after it stays. The year would come first, so
    // "<" is followed at once by "|".
    EXPECT_EQ(pstr(s), "<|May|Tue|07>");
    // This edit works on the result of the last one: the strings and the leading zero of the day
    // are still in force, and only the suppression and order bytes change.
    edit(four_char("itl1"), [](Bytes &b) { b[304] = 255; b[305] = 0; });
    IUDateString(kTimes[2], longDate, s);
    EXPECT_EQ(pstr(s), "<|07|May|2024>") << "weekday suppressed, order weekday day month year";
}

TEST_F(ScriptTest, MissingOrShortResourcesGiveEmptyStrings)
{
    Str255 s;
    // Ten zero bytes are shorter than either resource, so the calls must look at the handle's size
    // before reading fields. They then store an empty string over the "x".
    Handle tiny = NewHandleClear(10);
    set_pstr(s, "x");
    IUDatePString(kTimes[1], shortDate, s, tiny);
    EXPECT_EQ(pstr(s), "");
    set_pstr(s, "x");
    IUTimePString(kTimes[1], 1, s, tiny);
    EXPECT_EQ(pstr(s), "");
    set_pstr(s, "x");
    IUDatePString(kTimes[1], longDate, s, GetIntlResource(0)) /* an itl0 is too short for itl1 */;
    EXPECT_EQ(pstr(s), "");
    DisposeHandle(tiny);
    /* Names longer than their slots are cut at 15 characters. */
    edit(four_char("itl1"), [](Bytes &b) { b[112 + 16 * 4] = 200; });
    IUDateString(kTimes[1], longDate, s);
    EXPECT_EQ(pstr(s).substr(0, 10), "Tuesday, M");
    EXPECT_LE(s[0], 255);
}

TEST_F(ScriptTest, StringToDateReadsThreeRunsOfDigits)
{
    // Month comes before day, but a first number over 12 swaps them: 14/5/95 is May 14, while
    // 13/14/95 fits neither way. Years below 100 count from 1900, so 3 is 1903 and 924 stays 924.
    // An empty first run counts as 0.
    const struct {
        const char *text;
        StringToDateStatus status;
        SInt32 used;
        int month, day, year;
    } cases[] = {
        {"5/14/95", noErr, 7, 5, 14, 1995},      {"14/5/95", noErr, 7, 5, 14, 1995},
        {"13/14/95", dateTimeInvalid, 8, 0, 0, 0}, {"5/14/2024", noErr, 9, 5, 14, 2024},
        {"5/14/924", noErr, 8, 5, 14, 924},      {"1/2/3", noErr, 5, 1, 2, 1903},
        {"12-31-1903 and more", noErr, 10, 12, 31, 1903}, {"13/5/2041", noErr, 9, 5, 13, 2041},
        {"5/14", dateTimeNotFound, 0, 0, 0, 0},  {"", dateTimeNotFound, 0, 0, 0, 0},
        {"/5/6", noErr, 4, 0, 5, 1906},          {"5/14/12345", dateTimeInvalid, 10, 0, 0, 0},
        {"99999999999/1/1", dateTimeInvalid, 15, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        // Starting from zeros makes the expected 0, 0, 0 of the failing rows mean that the record
        // was not written.
        LongDateRec date{};
        SInt32 used = -1;
        EXPECT_EQ(StringToDate(text.data(), static_cast<SInt32>(text.size()), nullptr, &used, &date), c.status);
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(date.ld.month, c.month);
        EXPECT_EQ(date.ld.day, c.day);
        EXPECT_EQ(date.ld.year, c.year);
        EXPECT_EQ(date.ld.hour, 0) << "only year, month and day are written";
    }
    SInt32 used = -1;
    // A negative length counts as empty text, so neither the null text nor the null record is
    // touched.
    EXPECT_EQ(StringToDate(nullptr, -3, nullptr, &used, nullptr), dateTimeNotFound);
    DateCacheRecord cache;
    EXPECT_EQ(InitDateCache(&cache), noErr);
}

/* ---- Comparison -------------------------------------------------------------------- */

TEST_F(ScriptTest, ComparisonsWeighCaseButNotIdentity)
{
    // `mag` orders the strings and `id` says whether they differ, 0 being the same. Small letters
    // come after capitals, and é after e, in `mag`, while `id` treats both pairs as the same.
    const struct {
        const char *a;
        const char *b;
        SInt16 mag, id;
    } cases[] = {
        {"abc", "abc", 0, 0}, {"abc", "ABC", 1, 0},  {"ABC", "abc", -1, 0}, {"abc", "abd", -1, 1},
        {"abc", "ab", 1, 1},  {"\x8E", "e", 1, 0}, {"", "", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        const auto la = static_cast<SInt16>(std::strlen(c.a));
        const auto lb = static_cast<SInt16>(std::strlen(c.b));
        EXPECT_EQ(IUMagString(c.a, c.b, la, lb), c.mag);
        EXPECT_EQ(IUMagPString(c.a, c.b, la, lb, nullptr), c.mag);
        EXPECT_EQ(IUMagIDString(c.a, c.b, la, lb), c.id);
        EXPECT_EQ(IUMagIDPString(c.a, c.b, la, lb, nullptr), c.id);
    }
    EXPECT_EQ(IUMagString("abc", "abc", -1, -7), 0) << "negative lengths read nothing";
}

/* ---- Tokens ---------------------------------------------------------------------------- */

TEST_F(ScriptTest, IntlTokenizeSplitsIntoTokensAndStrings)
{
    // The tokens point into this string, so it must not be changed or reallocated while they are
    // in use.
    std::string source = "abc 12.5 x2";
    TokenRec tokens[8] = {};
    char strings[64];
    TokenBlock tb{};
    tb.source = source.data();
    tb.sourceLength = static_cast<SInt32>(source.size());
    tb.tokenList = reinterpret_cast<Ptr>(tokens);
    tb.tokenLength = 8;
    tb.stringList = strings;
    tb.stringLength = sizeof strings;
    tb.doString = 1;
    // The period is made the decimal sign, which is why 12.5 is one real number, not two numbers
    // and a period.
    tb.decimalCode = tokenPeriod;
    tb.itlResource = GetIntlResource(4);
    ASSERT_EQ(IntlTokenize(&tb), tokenOK);
    const struct {
        SInt16 code;
        int at;
        SInt32 length;
    } want[] = {{tokenAlpha, 0, 3}, {tokenWhite, 3, 1}, {tokenRealNum, 4, 4}, {tokenWhite, 8, 1},
                {tokenAlpha, 9, 1}, {tokenNumeric, 10, 1}, {tokenNil, 11, 0}};
    // Six tokens from the text and a closing tokenNil, of length 0 at offset 11, the end of the
    // source.
    ASSERT_EQ(tb.tokenCount, 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tokens[i].theToken, want[i].code);
        EXPECT_EQ(tokens[i].position, source.data() + want[i].at);
        EXPECT_EQ(tokens[i].length, want[i].length);
        if (i < 6) {
            ASSERT_NE(tokens[i].stringPosition, nullptr);
            EXPECT_EQ(pstr(tokens[i].stringPosition), source.substr(static_cast<std::size_t>(want[i].at),
                                                                    static_cast<std::size_t>(want[i].length)));
        }
    }
    // Each string takes a length byte and its text, padded to an even size: abc takes 4 bytes,
    // 12.5 takes 5 and one of padding. The closing token adds nothing, so the total is 18.
    EXPECT_EQ(tb.stringCount, 4 + 2 + 6 + 2 + 2 + 2);

    /* With alphanumerics joined, x2 is one token. */
    tb.doAlphanumeric = 1;
    ASSERT_EQ(IntlTokenize(&tb), tokenOK);
    // The block is used again without resetting its counts, and the result is 6 rather than 13, so
    // a call counts afresh.
    EXPECT_EQ(tb.tokenCount, 6);
    EXPECT_EQ(tokens[4].length, 2);

    // Six tokens do not fit in 3 entries. Below, 5 bytes hold the 4 for abc but not the 2 for the
    // blank. The list is made long enough again first, so that the string space is the limit that
    // is met.
    tb.tokenLength = 3;
    EXPECT_EQ(IntlTokenize(&tb), tokenOverflow);
    tb.tokenLength = 8;
    tb.stringLength = 5;
    EXPECT_EQ(IntlTokenize(&tb), stringOverflow);
    tb.source = nullptr;
    EXPECT_EQ(IntlTokenize(&tb), crash);
    tb.source = source.data();
    tb.itlResource = nullptr;
    EXPECT_EQ(IntlTokenize(&tb), crash);
}

/* ---- Munger and ReplaceText --------------------------------------------------------------- */

TEST_F(ScriptTest, MungerSearchesAndReplaces)
{
    // On success the result is the offset just past the replacement, or the place found when the
    // replacement is null. "grow" finds 5 at offset 5 and puts in 4 bytes, giving 9. A null target
    // spans tlen bytes at the offset, or the rest of the block when tlen is -1.
    const struct {
        const char *what;
        SInt32 offset;
        const char *target;
        SInt32 tlen;
        const char *repl;
        SInt32 rlen;
        SInt32 result;
        const char *after;
    } cases[] = {
        {"replace to the end", 2, nullptr, -1, "xyz", 3, 5, "01xyz"},
        {"find", 0, "45", 2, nullptr, 0, 4, "0123456789"},
        {"find from the offset", 5, "4", 1, nullptr, 0, -1, "0123456789"},
        {"replace what is found", 1, "34", 2, "ab", 2, 5, "012ab56789"},
        {"grow", 0, "5", 1, "five", 4, 9, "01234five6789"},
        {"delete", 0, "23", 2, "", 0, 2, "01456789"},
        {"insert", 3, nullptr, 0, "++", 2, 5, "012++3456789"},
        {"append", 10, nullptr, 0, "!", 1, 11, "0123456789!"},
        {"target at the end", 10, "9", 1, nullptr, 0, -1, "0123456789"},
        {"offset beyond", 11, nullptr, 0, "!", 1, -1, "0123456789"},
        {"negative offset", -1, nullptr, 0, "!", 1, -1, "0123456789"},
        {"span at the offset", 8, nullptr, 9, nullptr, 0, 8, "0123456789"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Handle h = handle_of("0123456789");
        EXPECT_EQ(Munger(h, c.offset, c.target, c.tlen, c.repl, c.rlen), c.result);
        EXPECT_EQ(handle_text(h), c.after);
        DisposeHandle(h);
    }
    /* The replacement may come from the handle itself. */
    Handle h = handle_of("abcdef");
    // Growing the block can move it, which would leave the replacement pointer behind. The bytes
    // def have to come through as they were before the change.
    EXPECT_EQ(Munger(h, 0, "a", 1, *h + 3, 3), 3);
    EXPECT_EQ(handle_text(h), "defbcdef");
    DisposeHandle(h);
    EXPECT_EQ(Munger(nullptr, 0, nullptr, 0, "x", 1), -1);
}

TEST_F(ScriptTest, ReplaceTextReplacesEveryOccurrenceOnce)
{
    Handle base = handle_of("abab");
    Handle subst = handle_of("abab");
    Str255 key;
    set_pstr(key, "ab");
    // The search goes on after the text just put in. The replacement contains the key, so a search
    // starting within it would not end.
    EXPECT_EQ(ReplaceText(base, subst, key), 2);
    EXPECT_EQ(handle_text(base), "abababab");
    set_pstr(key, "");
    EXPECT_EQ(ReplaceText(base, subst, key), 0);
    set_pstr(key, "zz");
    EXPECT_EQ(ReplaceText(base, subst, key), 0);
    SetHandleSize(subst, 0);
    set_pstr(key, "ba");
    // From abababab, removing ba at offset 1 leaves ababab, with another ba at the same offset.
    // Continuing from there gives abab and then ab: three removals.
    EXPECT_EQ(ReplaceText(base, subst, key), 3) << "each removal brings the next one together";
    EXPECT_EQ(handle_text(base), "ab");
    EXPECT_EQ(ReplaceText(nullptr, subst, key), nilHandleErr);
    DisposeHandle(base);
    DisposeHandle(subst);
}

/* ---- Strings --------------------------------------------------------------------------------- */

TEST_F(ScriptTest, StringCalls)
{
    Str255 s;
    set_pstr(s, "Model");
    StringHandle h = NewString(s);
    ASSERT_NE(h, nullptr);
    // Length byte and text make 5 + 1 = 6. SetString has to resize the block for the longer name,
    // 13 + 1 = 14.
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(h)), 6);
    EXPECT_EQ(pstr(*h), "Model");
    set_pstr(s, "A longer name");
    SetString(h, s);
    EXPECT_EQ(pstr(*h), "A longer name");
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(h)), 14);
    DisposeHandle(reinterpret_cast<Handle>(h));

    system_resources().add(four_char("STR "), 128, Bytes{3, 'o', 'n', 'e'});
    StringHandle got = GetString(128);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(pstr(*got), "one");
    // An old error is set on purpose, so the 0 after the failed GetString shows that the call
    // itself resets ResErr.
    ResErr = -192;
    EXPECT_EQ(GetString(129), nullptr);
    EXPECT_EQ(ResErr, 0) << "the error is cleared";
}

TEST_F(ScriptTest, DirectionAndDefaultFontSize)
{
    SetSysDirection(-1);
    EXPECT_EQ(TESysJust, -1);
    EXPECT_EQ(GetSysDirection(), -1);
    SetSysDirection(0);
    EXPECT_EQ(GetSysDirection(), 0);
    SysFontSiz = 0;
    // A size of 0 means none has been set, and the default is 12 points.
    EXPECT_EQ(GetDefFontSize(), 12);
    SysFontSiz = 9;
    EXPECT_EQ(GetDefFontSize(), 9);
    // Puts back the global so later tests do not see this test's size.
    SysFontSiz = 0;
}

/* ---- Truncation and line breaks ------------------------------------------------------------------ */

TEST_F(ScriptTest, TruncTextAtTheEndAndInTheMiddle)
{
    // The ellipsis, 0xC9, takes 6 pixels itself. At 40 pixels the other 34 hold 5 characters:
    // Hello at the end, or He and rld around the middle. At 66 the text fits exactly, and at 5 not
    // even the ellipsis does.
    const struct {
        const char *text;
        SInt16 width;
        TruncCode where;
        SInt16 result;
        const char *after;
    } cases[] = {
        {"Hello world", 66, smTruncEnd, smNotTruncated, "Hello world"},
        {"Hello world", 40, smTruncEnd, smTruncated, "Hello\xC9"},
        {"Hello world", 40, smTruncMiddle, smTruncated, "He\xC9rld"},
        {"Hello world", 5, smTruncEnd, smTruncErr, ""},
        {"Hello world", 40, 3, smTruncErr, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.after);
        std::string text = c.text;
        // The length goes in as the size of the text and comes back as that of the truncated text;
        // the std::string keeps its size, hence the substr below.
        SInt16 len = static_cast<SInt16>(text.size());
        EXPECT_EQ(TruncText(c.width, text.data(), &len, c.where), c.result);
        EXPECT_EQ(text.substr(0, static_cast<std::size_t>(len)), c.after);
        Str255 s;
        set_pstr(s, c.text);
        EXPECT_EQ(TruncString(c.width, s, c.where), c.result);
        EXPECT_EQ(pstr(s), c.after);
    }
    /* Every length of a full Pascal string stays within it. */
    Str255 full;
    set_pstr(full, std::string(255, 'w'));
    EXPECT_EQ(TruncString(100, full, smTruncMiddle), smTruncated);
    EXPECT_LE(full[0], 255);
    // (100 - 6) / 6 = 15 characters are kept, and the ellipsis makes 16.
    EXPECT_EQ(full[0], 16);

    std::string text = "abc";
    // A negative length is an error and is set to 0, so the caller is not left with an unusable
    // count.
    SInt16 len = -4;
    EXPECT_EQ(TruncText(10, text.data(), &len, smTruncEnd), smTruncErr);
    EXPECT_EQ(len, 0);

    // The ellipsis is looked up through 'itl4', so without it, and with the cache cleared, the
    // text cannot be truncated and stays whole.
    system_resources().remove(four_char("itl4"), 0);
    ClearIntlResourceCache();
    len = 3;
    EXPECT_EQ(TruncText(10, text.data(), &len, smTruncEnd), resNotFound);
    EXPECT_EQ(text, "abc");
}

TEST_F(ScriptTest, StyledLineBreakBreaksAtWordsAndOverBlanks)
{
    std::string text = "hello world foo";
    // A nonzero offset_in says that the run is the first on its line. At 48 pixels 8 characters
    // fit, which falls within world, so the break goes back to 6. At 24 pixels the 4 that fit are
    // inside the first word, so it is divided at 4.
    const struct {
        const char *what;
        SInt32 start, end;
        Fixed width;
        SInt32 offset_in;
        StyledLineBreakCode code;
        SInt32 offset;
    } cases[] = {
        {"fits", 0, 15, 100 << 16, 1, smBreakOverflow, 15},
        {"breaks before the word", 0, 15, 48 << 16, 1, smBreakWord, 6},
        {"later run", 0, 15, 48 << 16, 0, smBreakWord, 6},
        {"a word longer than the line", 0, 15, 24 << 16, 1, smBreakChar, 4},
        {"end past the text", 12, 40, 100 << 16, 1, smBreakOverflow, 15},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Fixed width = c.width;
        SInt32 offset = c.offset_in;
        EXPECT_EQ(StyledLineBreak(text.data(), static_cast<SInt32>(text.size()), c.start, c.end, 0, &width, &offset),
                  c.code);
        EXPECT_EQ(offset, c.offset);
    }
    EXPECT_EQ(GetScriptVariable(smRoman, 2), 0) << "the flags' change is not counted";

    /* Right to left: the break moves back over the blanks before it. */
    TESysJust = -1;
    // 42 pixels reach offset 7, inside cdefgh, which begins at 5. Left to right breaks there;
    // right to left goes back over the three blanks to 2.
    std::string spaced = "ab   cdefgh";
    Fixed width = 42 << 16;
    SInt32 offset = 0;
    EXPECT_EQ(StyledLineBreak(spaced.data(), 11, 0, 11, 0, &width, &offset), smBreakWord);
    EXPECT_EQ(offset, 2);
    TESysJust = 0;
    // The call stores the remaining width through the pointer, so width and offset are set again
    // before the second run.
    width = 42 << 16;
    offset = 0;
    EXPECT_EQ(StyledLineBreak(spaced.data(), 11, 0, 11, 0, &width, &offset), smBreakWord);
    EXPECT_EQ(offset, 5);
}

/* ---- Calls that stop ------------------------------------------------------------------------------ */

TEST_F(ScriptDeathTest, CallsWithoutACaseStopNamingTheirDispatcher)
{
    // EXPECT_EXIT runs the call in a child process and checks its exit code and its error output,
    // so one test can go through several calls that end the program. The parentheses are escaped
    // because the text is a regular expression.
    LongDateTime t = 0;
    LongDateRec d{};
    Str255 s;
    EXPECT_EXIT(IULTimeString(&t, 1, s, nullptr), ::testing::ExitedWithCode(1),
                "unimplemented trap 0xa9ed \\(_Pack6\\)");
    EXPECT_EXIT(IUTextOrder("a", "b", 1, 1, 0, 0, 0, 0), ::testing::ExitedWithCode(1),
                "unimplemented trap 0xa9ed \\(_Pack6\\)");
    EXPECT_EXIT(ScriptOrder(0, 0), ::testing::ExitedWithCode(1), "unimplemented trap 0xa9ed \\(_Pack6\\)");
    // This passes through fake_script_util as well: its selector is not that of PixelToChar, so
    // the real dispatcher gets it and stops with its own trap's name.
    EXPECT_EXIT(LongDateToSeconds(&d, &t), ::testing::ExitedWithCode(1),
                "unimplemented trap 0xa8b5 \\(_ScriptUtil\\)");
    EXPECT_EXIT(GetFormatOrder(nullptr, 0, 0, 0, nullptr, nullptr), ::testing::ExitedWithCode(1),
                "unimplemented trap 0xa8b5 \\(_ScriptUtil\\)");
}

} // namespace
