/* QuickDraw's text and the Font Manager against the private X server's
 * fonts: widths and metrics agree with what Xlib says of the X font that
 * draws each family, MeasureText gives the width table's prefix sums, the
 * hit-testing and justification cases, the family names and numbers, and
 * StdText's pixels where the pen was. */
#include "tests/quickdraw/mirrored_world.h"
#include "tests/quickdraw/port_test_support.h"
#include "tests/quickdraw/x_text_support.h"
#include "tests/traps/trap_test_support.h"

#include "resources/startup_table.h"
#include "toolbox/core/base.h"
#include "toolbox/core/gestalt.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/quickdraw.h"

#include <mac/Fonts.h>
#include <mac/Gestalt.h>
#include <mac/Memory.h>
#include <mac/Resources.h>
#include <mac/Script.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace lorvo_test {
namespace {

constexpr SInt16 kBold = 1, kItalic = 2;

// Converts a C string to a Pascal string in one of four static buffers used in turn. A result
// stays valid through the next three calls, and the fourth overwrites it, so a test may hold a few
// at once but must not keep one for long. Each buffer has room for a length byte and 255
// characters.
ConstStr255Param pstr(const char *s)
{
    static unsigned char buf[4][256];
    static int next = 0;
    unsigned char *b = buf[next++ % 4];
    lg_base_strc2p(s, b);
    return b;
}

// Gives each test an X connection, the font resource file open as fonts_, and known values in the
// font globals. Tests set the port's font with use() and learn which X font stands behind it from
// x_font().
class TextTest : public PortTest {
protected:
    void SetUp() override
    {
        PortTest::SetUp();
        // Static, so the X connection is opened once for the whole run and shared by the tests;
        // after a failed attempt the next SetUp tries again.
        static bool opened = false;
        if (!opened)
            opened = xtext_open(display_name("X11"));
        ASSERT_TRUE(opened);
        // The table ends at the entry whose kind is zero. Only entries of the font kind are
        // opened, and fonts_ receives the reference number that TearDown closes.
        for (const lg_resource_memfile *f = lorvo_startup_table(); f->kind; ++f) {
            if (f->kind == kLgMemfileFonts) {
                ASSERT_EQ(lg_darudivo_open_in_memory_file(f->name, f->address, f->length, true, &fonts_), noErr);
            }
        }
        // Still 0 here if the table held no font entry, which stops the test before it measures
        // with no fonts.
        ASSERT_GT(fonts_, 0);
        // Several expectations rest on these globals: family 0 stands in for an unknown family,
        // size 0 means 12, and applFont answers as family 3, Geneva. The flush comes last so that
        // nothing cached under earlier values or an earlier opening of the file is used.
        SysFontFam = 0;
        SysFontSiz = 12;
        ApFontID = 3;
        lg_font_flushfonts();
    }
    void TearDown() override
    {
        CloseResFile(fonts_);
        PortTest::TearDown();
    }
    /* The X font behind the port's font. */
    std::string x_font()
    {
        // Measuring a character makes the Font Manager fill lg_font_widths for the port's current
        // font. Without it, server_font could still name the font of an earlier measurement.
        StringWidth(pstr(" "));
        return lg_shape_font_name(lg_font_widths.server_font);
    }
    void use(SInt16 font, SInt16 size, SInt16 face)
    {
        TextFont(font);
        TextSize(size);
        TextFace(face);
    }
    SInt16 fonts_ = 0;
};

TEST_F(TextTest, FamiliesByNameAndNumber)
{
    struct Case {
        const char *name;
        SInt16 number;
    };
    const Case cases[] = {{"Chicago", 0}, {"Geneva", 3}, {"Monaco", 4}, {"Times", 20}, {"Helvetica", 21},
                          {"Courier", 22}};
    // Each pair is checked both ways. The way back matters most for Chicago, whose number 0 is
    // also the answer for a name that is not found.
    for (const Case &c : cases) {
        SInt16 n = -1;
        GetFNum(pstr(c.name), &n);
        EXPECT_EQ(n, c.number) << c.name;
        Str255 name;
        GetFontName(c.number, name);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(name + 1), name[0]), c.name);
    }
    SInt16 n = -1;
    // An unknown name and an empty one both give 0, so the number alone does not tell a caller
    // whether the family exists. The -1 set before shows that the 0 was really written.
    GetFNum(pstr("Nonesuch"), &n);
    EXPECT_EQ(n, 0);
    GetFNum(pstr(""), &n);
    EXPECT_EQ(n, 0);
    Str255 name;
    // A length that is not zero beforehand, so the 0 expected below can only come from GetFontName
    // clearing the name for an unknown number.
    name[0] = 5;
    GetFontName(999, name);
    EXPECT_EQ(name[0], 0);
    /* The application font is its family. */
    GetFontName(applFont, name);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(name + 1), name[0]), "Geneva");
}

TEST_F(TextTest, InitFontsAnswersGestalt)
{
    InitFonts();
    std::intptr_t answer = -1;
    EXPECT_EQ(Gestalt(0x666F6E74, &answer), noErr);
    EXPECT_EQ(answer, 0) << "no outline fonts";
    // The Gestalt table is global and outlives the test; emptying the slot with this selector
    // keeps the answer from being found by tests that run later in the same process.
    for (lg_gestalt_slot &s : lg_gestalt_table)
        if (s.selector == 0x666F6E74)
            s = {};
}

TEST_F(TextTest, FamiliesAreKnownBeforeTheFontsAreOpen)
{
    /* The Script Manager asks before InitFonts: without the font file. */
    CloseResFile(fonts_);
    fonts_ = 0;
    SInt16 n = -1;
    GetFNum(pstr("Helvetica"), &n);
    EXPECT_EQ(n, 21);
    Str255 name;
    GetFontName(22, name);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(name + 1), name[0]), "Courier");
    GetFNum(pstr("Nonesuch"), &n);
    EXPECT_EQ(n, 0);
}

TEST_F(TextTest, WidthsAndMetricsAgreeWithTheXFont)
{
    const std::string text = "Lorvo graphs: 42 nodes, 7 arcs.";
    struct Case {
        SInt16 font, size, face;
        const char *x_family;
    };
    // Families 20, 21 and 22 are drawn by the X family of the same name. Geneva (3) and Chicago
    // (0) are expected to come out in helvetica, and Monaco (4) in courier.
    const Case cases[] = {{20, 12, 0, "times"},     {21, 10, 0, "helvetica"}, {22, 14, 0, "courier"},
                          {3, 12, 0, "helvetica"},  {21, 18, kBold, "helvetica"}, {20, 24, kItalic, "times"},
                          {4, 12, 0, "courier"},    {0, 12, 0, "helvetica"}};
    for (const Case &c : cases) {
        use(c.font, c.size, c.face);
        const std::string font = x_font();
        SCOPED_TRACE(font);
        EXPECT_NE(font.find(c.x_family), std::string::npos);
        // Three ways of measuring, by buffer, by Pascal string and by single character, are each
        // held to the width Xlib gives for the same X font, so a table built from another font
        // shows up here.
        EXPECT_EQ(TextWidth(text.data(), 0, static_cast<SInt16>(text.size())), xtext_width(font, text));
        EXPECT_EQ(StringWidth(pstr(text.c_str())), xtext_width(font, text));
        EXPECT_EQ(CharWidth('W'), xtext_width(font, "W"));
        FontInfo info{};
        GetFontInfo(&info);
        int ascent = 0, descent = 0;
        xtext_extents(font, &ascent, &descent);
        EXPECT_EQ(info.ascent, ascent);
        EXPECT_EQ(info.descent, descent);
        EXPECT_GT(info.widMax, 0);
    }
}

TEST_F(TextTest, MeasureTextGivesThePrefixSumsOfTheWidthTable)
{
    use(20, 12, 0);
    const char text[] = "Hi, you!";
    const SInt16 n = 8;
    // MeasureText writes one offset more than there are characters: 8 characters fill locs[0] to
    // locs[8]. The tenth element, locs[9], holds a marker that must survive, which catches a write
    // past the end.
    SInt16 locs[n + 2];
    locs[n + 1] = 0x5555;
    MeasureText(n, text, locs);
    SInt32 sum = 0;
    EXPECT_EQ(locs[0], 0);
    for (int i = 0; i < n; ++i) {
        // The widths are 16.16 fixed point, and the sum stays in that form; only each offset is
        // rounded. Two widths of 6.5 give 0x68000 and 0xD0000, so the offsets are 7 and 13, where
        // rounding each width first would give 14. The cast keeps a character above 0x7F from
        // becoming a negative index.
        sum += lg_font_widths.widths[static_cast<UInt8>(text[i])];
        EXPECT_EQ(locs[i + 1], (sum + 0x8000) >> 16) << i;
    }
    EXPECT_EQ(locs[n + 1], 0x5555);
    EXPECT_EQ(locs[n], TextWidth(text, 0, n));
    // A negative count measures as 0 and reads no text.
    EXPECT_EQ(TextWidth(text, 0, -3), 0);
}

TEST_F(TextTest, PixelToCharAndCharToPixel)
{
    use(22, 12, 0); /* Courier: every character is as wide */
    const SInt16 w = CharWidth('a');
    ASSERT_GT(w, 2);
    char text[] = "abcdef";
    struct Case {
        Fixed pixels;
        SInt16 offset;
        Boolean leading;
        Fixed remaining;
    };
    // With six characters of width w, 2w falls on the left edge of 'c': offset 2, leading. A
    // quarter into 'c' is still its leading half, while three quarters in is the trailing half,
    // reported as offset 3 and not leading. A hit inside the text leaves -1 as the remainder. At
    // 10w the run of 6w is passed, so the offset is 6 and 4w remains; just left of the text the
    // offset is 0 and not leading.
    const Case cases[] = {
        {-1, 0, 0, -1},
        {(2 * w) << 16, 2, 1, -1},
        {((2 * w) << 16) + (w << 16) / 4, 2, 1, -1},
        {((2 * w) << 16) + (w << 16) * 3 / 4, 3, 0, -1},
        {(10 * w) << 16, 6, 1, (4 * w) << 16},
    };
    for (const Case &c : cases) {
        // Neither 9 nor 12345 is expected by a case, so an output that PixelToChar left unwritten
        // fails.
        Boolean leading = 9;
        Fixed remaining = 12345;
        const SInt16 offset = PixelToChar(text, 6, 0, c.pixels, &leading, &remaining, 0, {1, 1}, {1, 1});
        EXPECT_EQ(offset, c.offset) << c.pixels;
        EXPECT_EQ(leading, c.leading) << c.pixels;
        EXPECT_EQ(remaining, c.remaining) << c.pixels;
    }
    // TESysJust is a global that changes the answer for direction 1. Offset 3 is the left edge of
    // 'd' at 3w or its right edge at 4w: direction 0 takes the left, direction -1 the right, and
    // direction 1 the left when TESysJust is 0 but the right when it is -1.
    TESysJust = 0;
    EXPECT_EQ(CharToPixel(text, 6, 0, 3, 0, 0, {1, 1}, {1, 1}), 3 * w);
    EXPECT_EQ(CharToPixel(text, 6, 0, 3, -1, 0, {1, 1}, {1, 1}), 4 * w);
    EXPECT_EQ(CharToPixel(text, 6, 0, 3, 1, 0, {1, 1}, {1, 1}), 3 * w);
    TESysJust = -1;
    EXPECT_EQ(CharToPixel(text, 6, 0, 3, 1, 0, {1, 1}, {1, 1}), 4 * w);
    TESysJust = 0;
    // An offset past the end is held to the text's length: 9 in a text of 6 gives 6w.
    EXPECT_EQ(CharToPixel(text, 6, 0, 9, 0, 0, {1, 1}, {1, 1}), 6 * w);
    // The trailing spaces and the return are not counted, so 2 of the 5 bytes remain.
    EXPECT_EQ(VisibleLength(const_cast<char *>("ab  \r"), 5), 2);
}

// Adds a colour port beside the classic port_, because only a colour port has a chExtra field to
// take a share of the slop. The results are read from the port's spExtra and chExtra after
// measure().
class JustifiedText : public TextTest {
protected:
    void SetUp() override
    {
        TextTest::SetUp();
        colour_ = CGrafPort{};
        // The two top bits of portVersion mark a colour port. They are what lets QuickDraw treat
        // the pointer as a CGrafPort after the cast to GrafPtr.
        colour_.portVersion = static_cast<SInt16>(0xC000);
        colour_.txSize = 12;
        // The variable is the characters' share of the slop in units of 1/4096: 409 * 16 / 65536
        // is about 0.0998, roughly a tenth. It is read back so that the expected values follow
        // what the Script Manager really holds.
        SetScriptManagerVariable(34, 409);
        portion_ = static_cast<double>(GetScriptManagerVariable(34) * 16) / 65536.0;
    }
    void measure(GrafPtr port, const char *text, Fixed slop, JustStyleCode position)
    {
        SetPort(port);
        // The offsets are thrown away, since the tests look only at what the call leaves in the
        // port. Text must stay under 64 characters, as there is one offset more than there are
        // characters.
        SInt16 locs[64];
        MeasureJustified(const_cast<char *>(text), static_cast<SInt32>(std::strlen(text)), slop,
                         reinterpret_cast<Ptr>(locs), position, {1, 1}, {1, 1});
    }
    /* The port's character extra as CharExtra stores it. */
    static SInt16 stored(Fixed extra, SInt16 size) { return static_cast<SInt16>((extra / size) >> 4); }
    CGrafPort colour_{};
    double portion_ = 0;
};

TEST_F(JustifiedText, OnAClassicPortTheSpacesTakeTheSlop)
{
    // Four spaces share 8 pixels, 2 each. The next run has no space to divide by and must set the
    // extra back to 0, not leave the 2 pixels of this one.
    measure(&port_, "ab cd ef gh ij", 8 << 16, 0);
    EXPECT_EQ(port_.spExtra, 2 << 16);
    measure(&port_, "abcdefgh", 8 << 16, 0);
    EXPECT_EQ(port_.spExtra, 0) << "a run without spaces: the space extra is 0";
    measure(&port_, "ab cd", 0, 0);
    EXPECT_EQ(port_.spExtra, 0);
}

TEST_F(JustifiedText, ARunOfOneStyleSpreadsTheCharacterShareOverOneFewer)
{
    ASSERT_GT(portion_, 0.0);
    const Fixed slop = 20 << 16;
    /* 4 spaces and 10 other characters. */
    measure(reinterpret_cast<GrafPtr>(&colour_), "ab cd ef gh ij", slop, 0);
    // With 409 in the variable, the share is 130880 of the 1310720 slop; over 10 - 1 = 9
    // characters that is 14542, which stored() turns into 14542 / 12 = 1211, then 1211 >> 4 = 75.
    // The four spaces get the remaining 1179840, 294960 each. In the case below, dividing by 9.5
    // gives 13776 and a stored value of 71.
    const Fixed char_extra = static_cast<Fixed>(slop * portion_ / 9);
    EXPECT_EQ(colour_.chExtra, stored(char_extra, 12));
    EXPECT_EQ(colour_.spExtra, static_cast<Fixed>(slop * (1.0 - portion_) / 4));
    /* A left or right style run: one half fewer. */
    measure(reinterpret_cast<GrafPtr>(&colour_), "ab cd ef gh ij", slop, 1);
    EXPECT_EQ(colour_.chExtra, stored(static_cast<Fixed>(slop * portion_ / 9.5), 12));
}

TEST_F(JustifiedText, NoCharacterShareWhenTheReducedCountIsNotPositive)
{
    const Fixed slop = 6 << 16;
    /* One character alone at position 0: 1 - 1 = 0 characters to share. */
    measure(reinterpret_cast<GrafPtr>(&colour_), "A", slop, 0);
    EXPECT_EQ(colour_.chExtra, 0);
    EXPECT_EQ(colour_.spExtra, 0);
    /* Only spaces: -1 characters. */
    measure(reinterpret_cast<GrafPtr>(&colour_), "   ", slop, 0);
    EXPECT_EQ(colour_.chExtra, 0);
    // The spaces receive only their own portion even though no character takes the other: of
    // 393216, 353952 is divided by 3, giving 117984 each, and the characters' share goes unused.
    EXPECT_EQ(colour_.spExtra, static_cast<Fixed>(slop * (1.0 - portion_) / 3));
}

TEST_F(TextTest, ShadowAndExtendWidenTheFontInfo)
{
    use(21, 12, 0);
    FontInfo plain{};
    GetFontInfo(&plain);
    use(21, 12, 0x10 | 0x40); /* shadow, extend */
    FontInfo styled{};
    GetFontInfo(&styled);
    EXPECT_EQ(styled.ascent, plain.ascent + 1);
    EXPECT_EQ(styled.descent, plain.descent + 1);
    /* Each of the two styles widens every character by one pixel. */
    EXPECT_EQ(styled.widMax, plain.widMax + 2);
    use(21, 12, 0x10 | 0x40);
    // CharWidth answers for the style the port has now, so the wide value must be taken before
    // use() goes back to plain.
    const SInt16 wide = CharWidth('i');
    use(21, 12, 0);
    EXPECT_EQ(wide, CharWidth('i') + 2);
}

TEST_F(TextTest, AnUnknownFamilyDrawsWithTheSystemFont)
{
    use(999, 12, 0);
    const std::string unknown = x_font();
    // The width table records the family really used, 0, and not the 999 that was asked for.
    EXPECT_EQ(lg_font_widths.family, 0);
    use(0, 12, 0);
    EXPECT_EQ(x_font(), unknown);
}

TEST_F(TextTest, RealFontAnswersForTheServersOwnSizes)
{
    EXPECT_TRUE(RealFont(21, 12));
    EXPECT_TRUE(RealFont(20, 14));
    // An unknown family is never real, although text set in it is still drawn with the system
    // font.
    EXPECT_FALSE(RealFont(999, 12));
}

TEST_F(TextTest, PrintingInformation)
{
    lg_font_ps ps{};
    ASSERT_TRUE(lg_font_psinfo(20, kBold, &ps));
    EXPECT_STREQ(ps.name, "Times-Bold");
    EXPECT_EQ(ps.family_class, 2);
    EXPECT_TRUE(ps.outline);
    EXPECT_EQ(ps.face, kBold);
    EXPECT_EQ(ps.flags & 0x0002, 0x0002);
    ASSERT_TRUE(lg_font_psinfo(21, kItalic | kBold, &ps));
    EXPECT_STREQ(ps.name, "Helvetica-BoldOblique");
    EXPECT_EQ(ps.family_class, 3);
    ASSERT_TRUE(lg_font_psinfo(4, 0, &ps));
    EXPECT_STREQ(ps.name, "Monaco");
    EXPECT_EQ(ps.family_class, 4);
    EXPECT_FALSE(ps.outline);
    ASSERT_TRUE(lg_font_psinfo(2, 0, &ps));
    EXPECT_STREQ(ps.name, "NewYork");
    EXPECT_EQ(ps.family_class, 2);
    // The reencoding is searched for its code, so the test does not depend on the order of the
    // entries.
    bool adieresis = false;
    for (int i = 0; i < ps.reencoding_count; ++i)
        if (ps.reencoding[i].code == 0x80 && std::strcmp(ps.reencoding[i].glyph, "Adieresis") == 0)
            adieresis = true;
    EXPECT_TRUE(adieresis);
    EXPECT_FALSE(lg_font_psinfo(999, 0, &ps));
    // ps still held "NewYork" from the call before, so the empty name shows that a failed lookup
    // clears it.
    EXPECT_EQ(ps.name[0], '\0');
    EXPECT_NE(lg_font_server_id(21, 12, 0), 0u);
}

TEST_F(TextTest, TheFontCacheMarksTheFamiliesXDraws)
{
    Str255 name;
    lg_base_strc2p("Marks", name);
    CreateResFile(name);
    const SInt16 ref = OpenResFile(name);
    ASSERT_GT(ref, 0);
    UseResFile(fonts_);
    Handle fond = Get1Resource(0x464F4E44, 21);
    ASSERT_NE(fond, nullptr);
    // Replaces the handle with one to a copy. The original belongs to the font file, and
    // AddResource refuses a handle that is already a resource.
    HandToHand(&fond);
    // Makes the new file current, because AddResource writes to the current file and Get1Resource
    // below looks only there.
    UseResFile(ref);
    AddResource(fond, 0x464F4E44, 21, pstr("Helvetica"));
    ASSERT_EQ(ResError(), noErr);
    lg_shape_font_init();
    // A mark's ID is the family times 128 plus the size: 21 * 128 + 12 = 2700. Its data is a
    // Pascal string with the name of the X font.
    Handle mark = Get1Resource(0x78666E74, 21 * 128 + 12);
    ASSERT_NE(mark, nullptr);
    const std::string xname(reinterpret_cast<char *>(*mark) + 1, static_cast<std::size_t>(**mark));
    EXPECT_NE(xname.find("helvetica"), std::string::npos) << xname;
    CloseResFile(ref);

    Str255 family;
    lg_shape_sys_pref_font_family(family, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(family + 1), family[0]), reinterpret_cast<const char *>(gui_app_get(kGaSysFontName)));
}

/* ---- StdText ------------------------------------------------------------------ */

class DrawnText : public TextTest {
protected:
    // The offscreen world is made only after the fonts and globals are ready. Each test then
    // starts from a white pixmap, so black pixels counted later come from its own drawing, and
    // from family 21 at 18 points.
    void SetUp() override
    {
        TextTest::SetUp();
        /* The port draws into a 32-bit offscreen world whose pixels an X
         * pixmap mirrors (the X server's black and white at depth 24);
         * drawing into real windows is the window suite's. */
        make_device(133);
        /* QuickDraw's own offscreen calls, not the port suites' recorder. */
        slot_of(0xAB1D) = lg_toolbox_base_traptable[0x31D];
        ASSERT_TRUE(world_.make(kWidth, kHeight, 32)) << world_.error();
        pixmap_ = world_.xid();
        xtext_fill(pixmap_, kWidth, kHeight, false);
        use(21, 18, 0);
    }
    void TearDown() override
    {
        world_.dispose();
        TextTest::TearDown();
    }
    static constexpr int kWidth = 320, kHeight = 60;
    MirroredWorld world_;
    std::uintptr_t pixmap_ = 0;
};

TEST_F(DrawnText, AStringIsDrawnWhereThePenWasAndThePenAdvances)
{
    const ConstStr255Param s = pstr("Lorvo WW");
    // The width and font metrics are taken first, because they mark out the box in which ink is
    // expected; s stays valid because pstr is not called again.
    const SInt16 width = StringWidth(s);
    FontInfo info{};
    GetFontInfo(&info);
    MoveTo(40, 35);
    DrawString(s);
    EXPECT_EQ(thePort->pnLoc.h, 40 + width);
    EXPECT_EQ(thePort->pnLoc.v, 35);
    const std::uint32_t ink = xtext_black();
    // The counts take left, top, right and bottom. Ink is wanted inside the box from ascent to
    // descent, and none to its left, above it or to its right, where two pixels are allowed for a
    // glyph that reaches past its width.
    EXPECT_GT(xtext_count(pixmap_, 40, 35 - info.ascent, 40 + width, 35 + info.descent, ink), 30);
    EXPECT_EQ(xtext_count(pixmap_, 0, 0, 40, kHeight, ink), 0);
    EXPECT_EQ(xtext_count(pixmap_, 40 + width + 2, 0, kWidth, kHeight, ink), 0);
    EXPECT_EQ(xtext_count(pixmap_, 0, 0, kWidth, 35 - info.ascent, ink), 0);
    EXPECT_EQ(HiliteMode & 0x80, 0x80);
}

TEST_F(DrawnText, TheOriginOfThePortsDrawableIsHonoured)
{
    /* Local (0, 0) lies at (100, -10) of the pixels. */
    SetOrigin(-100, 10);
    // With this origin, local (0, 40) is pixel (100, 30), so the baseline is at row 30 and the
    // count below reaches 5 rows under it.
    MoveTo(0, 40);
    DrawChar('M');
    const SInt16 w = CharWidth('M');
    EXPECT_GT(xtext_count(pixmap_, 100, 0, 100 + w, 30 + 5, xtext_black()), 5);
    EXPECT_EQ(xtext_count(pixmap_, 0, 0, 100, kHeight, xtext_black()), 0);
}

TEST_F(DrawnText, AHiddenPenAdvancesWithoutDrawing)
{
    HidePen();
    MoveTo(10, 30);
    DrawText("abc", 0, 3);
    EXPECT_EQ(thePort->pnLoc.h, 10 + TextWidth("abc", 0, 3));
    EXPECT_EQ(xtext_count(pixmap_, 0, 0, kWidth, kHeight, xtext_black()), 0);
    ShowPen();
    // A count of zero or less draws nothing and leaves the pen where the first call put it.
    DrawText("abc", 0, 0);
    DrawText("abc", 0, -1);
    EXPECT_EQ(thePort->pnLoc.h, 10 + TextWidth("abc", 0, 3));
}

/* Text behind an empty clip, or in a port whose visible region is empty,
 * only moves the pen: nothing is asked of the X server (a console taking
 * lines behind an empty clip had each line drawn by the server into an
 * image and read back, to be copied nowhere), and no pixel changes. */
TEST_F(DrawnText, TextThatCannotShowOnlyMovesThePen)
{
    RgnHandle kept = NewRgn();
    ASSERT_NE(kept, nullptr);
    const Rect none = {0, 0, 0, 0};
    // Measured before the loop, so that requests made to find the font do not fall between the two
    // readings of the request number.
    const SInt16 width = TextWidth("behind", 0, 6);
    for (const bool clip : {true, false}) {
        SCOPED_TRACE(clip ? "an empty clip" : "an empty visible region");
        RgnHandle r = clip ? thePort->clipRgn : thePort->visRgn;
        // The region belongs to the port and is emptied in place, so its contents are copied out
        // and later copied back through the same handle.
        CopyRgn(r, kept);
        RectRgn(r, &none);
        MoveTo(10, 30);
        const unsigned long before = xtext_next_request();
        DrawText("behind", 0, 6);
        EXPECT_EQ(xtext_next_request(), before) << "requests sent to the X server";
        EXPECT_EQ(thePort->pnLoc.h, 10 + width);
        // Put back before the next pass, so that each pass tests one empty region alone and the
        // drawing after the loop has both.
        CopyRgn(kept, r);
    }
    EXPECT_EQ(xtext_count(pixmap_, 0, 0, kWidth, kHeight, xtext_black()), 0);
    /* The same text with the regions back draws. */
    MoveTo(10, 30);
    DrawText("behind", 0, 6);
    EXPECT_GT(xtext_count(pixmap_, 10, 0, 10 + width, kHeight, xtext_black()), 10);
    DisposeRgn(kept);
}

TEST_F(DrawnText, SourceCopyFillsTheBackground)
{
    // Starts from black, so white pixels can only come from the text's background: srcCopy paints
    // it, while srcOr adds ink and leaves the rest. The second string starts at 100, and its count
    // begins there to leave out the first.
    xtext_fill(pixmap_, kWidth, kHeight, true);
    TextMode(srcCopy);
    MoveTo(10, 30);
    DrawString(pstr("ii"));
    EXPECT_GT(xtext_count(pixmap_, 10, 10, 10 + StringWidth(pstr("ii")), 32, xtext_white()), 10);
    TextMode(srcOr);
    MoveTo(100, 30);
    DrawString(pstr("ii"));
    EXPECT_EQ(xtext_count(pixmap_, 100, 0, kWidth, kHeight, xtext_white()), 0);
}

TEST_F(DrawnText, EveryLetterOfSmallTextHasInkInItsCell)
{
    /* Thin stems are the first that a font badly drawn at a small size
     * loses: each letter is looked for in the cell that QuickDraw's own
     * widths give it. */
    const char text[] = "hello il !|;:ijft";
    const SInt16 n = static_cast<SInt16>(std::strlen(text));
    const SInt16 families[] = {3, 21, 4, 22, 20, 2, 0};
    const SInt16 sizes[] = {9, 10, 12, 13};
    const std::uint32_t ink = xtext_black();
    constexpr int kLeft = 10, kBase = 35;
    for (SInt16 family : families)
        for (SInt16 size : sizes) {
            use(family, size, 0);
            SCOPED_TRACE(std::to_string(family) + " at " + std::to_string(size) + ": " + x_font());
            // Every combination draws at the same place, so ink left from the one before would
            // hide a missing letter.
            xtext_fill(pixmap_, kWidth, kHeight, false);
            FontInfo info{};
            GetFontInfo(&info);
            MoveTo(kLeft, kBase);
            DrawText(text, 0, n);
            for (SInt16 i = 0; i < n; ++i) {
                if (text[i] == ' ')
                    continue;
                // A letter's cell begins at the width of the text before it and is as wide as
                // CharWidth says; the spaces are skipped because they have no ink.
                const int x = kLeft + TextWidth(text, 0, i);
                EXPECT_GT(xtext_count(pixmap_, x, kBase - info.ascent, x + CharWidth(text[i]), kBase + info.descent, ink),
                          0)
                    << "'" << text[i] << "' at " << x;
            }
        }
}

TEST_F(TextTest, SmallSizesAreDrawnByBitmapFontsOfTheirSizeOrNearIt)
{
    /* The pixel size and average width of the X font chosen: a bitmap
     * font has both; a font the server scales has width 0. */
    const auto fields = [](const std::string &name, int *pixels, int *average) {
        int field = 0;
        std::size_t at = 0;
        *pixels = *average = -1;
        while ((at = name.find('-', at)) != std::string::npos) {
            ++at;
            ++field;
            if (field == 7)
                *pixels = std::atoi(name.c_str() + at);
            if (field == 12)
                *average = std::atoi(name.c_str() + at);
        }
    };
    struct Case {
        SInt16 family, size, face;
        int pixels;
    };
    /* Of two sizes as near, the larger. */
    const Case cases[] = {{21, 9, 0, 10},  {3, 9, 0, 10},       {21, 12, 0, 12}, {21, 13, 0, 14},
                          {4, 9, 0, 10},   {22, 10, 0, 10},     {20, 9, 0, 10},  {20, 13, kItalic, 14},
                          {0, 9, 0, 10},   {21, 23, kBold, 24}, {2, 16, 0, 17},  {21, 7, 0, 8}};
    // Size 13 in family 21 is as near to 12 as to 14 and takes 14; size 23 is one pixel from 24
    // and takes it. RealFont is true only where the bitmap has exactly the size asked for, so it
    // is true for 12 and false for 13.
    for (const Case &c : cases) {
        use(c.family, c.size, c.face);
        const std::string font = x_font();
        SCOPED_TRACE(std::to_string(c.family) + " at " + std::to_string(c.size) + ": " + font);
        int pixels = 0, average = 0;
        fields(font, &pixels, &average);
        EXPECT_EQ(pixels, c.pixels);
        EXPECT_GT(average, 0) << "a font the server scales";
        EXPECT_EQ(RealFont(c.family, c.size), pixels == c.size);
    }
    /* Two pixels and more from every bitmap size, the outline font is
     * asked at the size. */
    for (SInt16 size : {22, 30, 60}) {
        use(21, size, 0);
        SCOPED_TRACE(x_font());
        int pixels = 0, average = 0;
        fields(x_font(), &pixels, &average);
        EXPECT_EQ(pixels, size);
        EXPECT_NE(x_font().find("-0-0-"), std::string::npos);
    }
}

TEST_F(DrawnText, SpaceExtraWidensTheDrawnRun)
{
    // Ten pixels in 16.16 fixed point, added to each space drawn. StringWidth and TextWidth are
    // called with it set but are expected to leave it out, which is why the 10 is added by hand
    // below.
    SpaceExtra(10 << 16);
    const SInt16 plain = StringWidth(pstr("a b"));
    MoveTo(10, 30);
    DrawString(pstr("a b"));
    EXPECT_EQ(thePort->pnLoc.h, 10 + plain + 10);
    /* The 'b' sits 10 pixels further right than it would. */
    const SInt16 ab = TextWidth("a ", 0, 2);
    EXPECT_GT(xtext_count(pixmap_, 10 + ab + 10, 0, 10 + ab + 10 + CharWidth('b'), kHeight, xtext_black()), 3);
    // The space must be a clean gap: no ink from just past the 'a' up to the place where the 'b'
    // now starts.
    EXPECT_EQ(xtext_count(pixmap_, 10 + CharWidth('a') + 1, 0, 10 + ab + 10, kHeight, xtext_black()), 0);
}

} // namespace
} // namespace lorvo_test

namespace lorvo_test {
namespace {

TEST_F(TextTest, TheOtherFontManagerCalls)
{
    use(21, 12, 0);
    FMetricRec m{};
    FontMetrics(&m);
    FontInfo info{};
    GetFontInfo(&info);
    // FontMetrics answers in 16.16 fixed point and GetFontInfo in whole pixels, hence the shift.
    // The table's widths are fixed point too and are shifted back for CharWidth.
    EXPECT_EQ(m.ascent, info.ascent << 16);
    EXPECT_EQ(m.descent, info.descent << 16);
    ASSERT_NE(m.wTabHandle, nullptr);
    const auto *table = reinterpret_cast<const lg_font_width_table *>(*m.wTabHandle);
    EXPECT_EQ(table->widths['W'] >> 16, CharWidth('W'));

    SetFScaleDisable(1);
    // The low-memory flags hold 0xFF for true, not the 1 that was passed in.
    EXPECT_EQ(FScaleDisable, 0xFF);
    SetFScaleDisable(0);
    EXPECT_EQ(FScaleDisable, 0);
    SetFractEnable(1);
    EXPECT_EQ(FractEnable, 0xFF);
    SetFractEnable(0);
    SetFontLock(1);

    /* _FontDispatch: no font of the system has outlines. */
    EXPECT_FALSE(IsOutline({1, 1}, {1, 1}));
    SetOutlinePreferred(1);
    EXPECT_TRUE(GetOutlinePreferred());
    SetOutlinePreferred(0);
    EXPECT_FALSE(GetOutlinePreferred());
    SetPreserveGlyph(1);
    EXPECT_TRUE(GetPreserveGlyph());
    SetPreserveGlyph(0);
    SInt16 ymax = 0, ymin = 0;
    // With no outline fonts the call must return this error; the null pointers are for results
    // that are not wanted.
    EXPECT_EQ(OutlineMetrics(1, "a", {1, 1}, {1, 1}, &ymax, &ymin, nullptr, nullptr, nullptr), -32615);
    EXPECT_EQ(FlushFonts(), noErr);
    EXPECT_EQ(CharWidth('W'), table->widths['W'] >> 16) << "the table is rebuilt after a flush";
}

TEST_F(TextTest, TheSwapAnswersTheFamilysFontThroughTheCache)
{
    FMInput in{21, 12, 0, 0, 0, {1, 1}, {1, 1}};
    const FMOutput *out = FMSwapFont(&in);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->errNum, 0);
    EXPECT_EQ(out->numer.h, 1);
    EXPECT_EQ(out->denom.v, 1);
    // WidthPtr points at the shared table itself, so after a swap the widths, the size and the
    // scale factors can be read there. A scale of 1:1 is 0x10000, which is 1.0 in fixed point.
    EXPECT_EQ(WidthPtr, reinterpret_cast<Ptr>(&lg_font_widths));
    EXPECT_EQ(lg_font_widths.size, 12);
    EXPECT_EQ(lg_font_widths.FScaleHFact, 0x10000);
    /* Size 0 is the system size. */
    in.size = 0;
    FMSwapFont(&in);
    EXPECT_EQ(lg_font_widths.size, 12);
}

} // namespace
} // namespace lorvo_test
