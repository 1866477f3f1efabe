/* A bitmap font of its own (the editor's pictograms, 'NFNT' 249 * 128 + 12
 * of the program's font file): the record read as its tables lay it out,
 * each character's glyph and advance taken from those tables (read here
 * from the resource's bytes), and records whose tables do not fit their
 * block refused. The palette's suite draws and measures it in the editor's
 * windows. */
#include "tests/quickdraw/port_test_support.h"
#include "tests/quickdraw/x_text_support.h"

#include "resources/startup_table.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/quickdraw/fonts.h"

#include <mac/Fonts.h>
#include <mac/Memory.h>
#include <mac/Resources.h>

#include <cstring>
#include <vector>

namespace lorvo_test {
namespace {

constexpr SInt16 kPictos = 249;
constexpr SInt16 kPictos12 = kPictos * 128 + 12;
constexpr ResType kNFNT = 0x4E464E54;

SInt16 mot(const UInt8 *p)
{
    return static_cast<SInt16>(p[0] << 8 | p[1]);
}

class BitmapFont : public PortTest {
protected:
    void SetUp() override
    {
        PortTest::SetUp();
        static bool opened = false;
        if (!opened)
            opened = xtext_open(display_name("X11"));
        ASSERT_TRUE(opened);
        for (const lg_resource_memfile *f = lorvo_startup_table(); f->kind; ++f) {
            if (f->kind == kLgMemfileFonts) {
                ASSERT_EQ(lg_darudivo_open_in_memory_file(f->name, f->address, f->length, true, &fonts_), noErr);
            }
        }
        ASSERT_GT(fonts_, 0);
        lg_font_flushfonts();
        police_ = Get1Resource(kNFNT, kPictos12);
        ASSERT_NE(police_, nullptr);
        ASSERT_GT(GetHandleSize(police_), 26);
    }
    void TearDown() override
    {
        CloseResFile(fonts_);
        PortTest::TearDown();
    }
    /* The advance the record's offset-width table gives a character, the
     * missing-character's for one the font lacks. */
    SInt16 avance(UInt8 c) const
    {
        const auto *b = reinterpret_cast<const UInt8 *>(*police_);
        const SInt16 first = mot(b + 2), last = mot(b + 4), owTLoc = mot(b + 16);
        const UInt8 *ow = b + 16 + 2 * owTLoc;
        int i = c >= first && c <= last ? c - first : last - first + 1;
        if (static_cast<UInt16>(mot(ow + 2 * i)) == 0xFFFF)
            i = last - first + 1;
        return static_cast<SInt16>(mot(ow + 2 * i) & 0xFF);
    }
    SInt16 fonts_ = 0;
    Handle police_ = nullptr;
};

TEST_F(BitmapFont, TheRecordIsReadAsItsTablesLayItOut)
{
    lg_font_strike s{};
    ASSERT_TRUE(lg_font_strike_of(police_, &s));
    const auto *b = reinterpret_cast<const UInt8 *>(*police_);
    EXPECT_EQ(s.first, mot(b + 2));
    EXPECT_EQ(s.last, mot(b + 4));
    EXPECT_EQ(s.height, mot(b + 14));
    EXPECT_EQ(s.ascent, mot(b + 18));
    EXPECT_EQ(s.rowBytes, 2 * mot(b + 24));
    EXPECT_EQ(s.image, b + 26);
    EXPECT_EQ(s.ow, b + 16 + 2 * mot(b + 16));
    /* Each character's columns come from the location table; the
     * characters the font lacks show the missing-character glyph. */
    const UInt8 *loc = b + 26 + s.rowBytes * s.height;
    const int manquant = s.last - s.first + 1;
    for (int c = 0; c < 256; ++c) {
        SInt16 gauche = 0, droite = 0, decalage = 0, av = 0;
        ASSERT_TRUE(lg_font_strike_glyph(s, static_cast<UInt8>(c), &gauche, &droite, &decalage, &av)) << c;
        const UInt8 *ow = s.ow;
        int i = c >= s.first && c <= s.last ? c - s.first : manquant;
        if (static_cast<UInt16>(mot(ow + 2 * i)) == 0xFFFF)
            i = manquant;
        EXPECT_EQ(gauche, mot(loc + 2 * i)) << c;
        EXPECT_EQ(droite, mot(loc + 2 * (i + 1))) << c;
        EXPECT_EQ(av, avance(static_cast<UInt8>(c))) << c;
    }
}

TEST_F(BitmapFont, RecordsWhoseTablesDoNotFitAreRefused)
{
    const Size taille = GetHandleSize(police_);
    struct Cas {
        const char *quoi;
        Size taille;
        int mot;       /* the word changed, -1 none */
        SInt16 valeur;
    };
    const Cas cas[] = {
        {"cut before its offset-width table ends", taille - 2, -1, 0},
        {"cut inside its strike", 40, -1, 0},
        {"only the header", 26, -1, 0},
        {"a last character below the first", taille, 2, 10},
        {"no rows", taille, 7, 0},
        {"an offset-width table past the end", taille, 8, 30000},
        {"a strike far wider than its block", taille, 12, 2000},
        {"no font type", taille, 0, 0},
    };
    for (const Cas &c : cas) {
        Handle copie = NewHandle(taille);
        ASSERT_NE(copie, nullptr);
        std::memcpy(*copie, *police_, static_cast<std::size_t>(taille));
        if (c.mot >= 0) {
            auto *b = reinterpret_cast<UInt8 *>(*copie);
            b[2 * c.mot] = static_cast<UInt8>(static_cast<UInt16>(c.valeur) >> 8);
            b[2 * c.mot + 1] = static_cast<UInt8>(c.valeur);
        }
        SetHandleSize(copie, c.taille);
        lg_font_strike s{};
        EXPECT_FALSE(lg_font_strike_of(copie, &s)) << c.quoi;
        DisposeHandle(copie);
    }
    /* A location past the strike's width. */
    Handle copie = NewHandle(taille);
    std::memcpy(*copie, *police_, static_cast<std::size_t>(taille));
    lg_font_strike s{};
    ASSERT_TRUE(lg_font_strike_of(copie, &s));
    auto *loc = const_cast<UInt8 *>(reinterpret_cast<const UInt8 *>(*copie)) + 26 + s.rowBytes * s.height;
    loc[0] = 0x7F;
    EXPECT_FALSE(lg_font_strike_of(copie, &s));
    DisposeHandle(copie);
    EXPECT_FALSE(lg_font_strike_of(nullptr, &s));
}

} // namespace
} // namespace lorvo_test
