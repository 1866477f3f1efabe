/* The Palette Manager on the private X server at depth 8 (PseudoColor, the
 * application's own colormap), over the real Window Manager, QuickDraw and
 * colour tables. Every call goes through its trap word as a program reaches
 * it, through the trap table or _PaletteDispatch. What the screen shows is
 * read by a second client: the window's pixels with XGetImage, the cells of
 * its colormap with XQueryColor. The suite holds the display's lock: the
 * colormap is shared with nothing else while it runs. */
#include "tests/gui/mac_side.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/palette_x_side.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_x_side.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/quickdraw.h"
#include "toolbox/ui/palette.h"
#include "toolbox/ui/window.h"

#include <mac/Memory.h>
#include <mac/Palettes.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* The calls as a program makes them: through their trap words. */
namespace pm {
// Drives the Palette Manager through its trap words and checks the outcome in three places: the
// palette's entries, the device's colour table, and the pixels and colormap cells a second X
// client reads. The pm wrappers fix each call's argument types, and Palette8 brings up both sides
// at depth 8 and keeps a copy of the device colours to compare with. Attaching a palette takes no
// cell yet: NSetPalette has to be followed by an activation while the window is in front. Drawing
// calls such as PmForeColor then act on the current port. TearDown disposes of the windows and
// restores the device colours, so that no test inherits another's cells.
inline PaletteHandle NewPalette(SInt16 n, CTabHandle t, SInt16 usage, SInt16 tolerance)
{
    // The template arguments are the trap word, the result type and then the parameter types in
    // call order. Spelling them out keeps each argument at the width the trap expects.
    return lg_trap_entry<0xAA91, PaletteHandle, SInt16, CTabHandle, SInt16, SInt16>(n, t, usage, tolerance);
}
inline void DisposePalette(PaletteHandle p) { lg_trap_entry<0xAA93, void, PaletteHandle>(p); }
inline void ActivatePalette(WindowPtr w) { lg_trap_entry<0xAA94, void, WindowPtr>(w); }
inline void NSetPalette(WindowPtr w, PaletteHandle p, SInt16 updates)
{
    // The update choice travels as an SInt16, which is why callers cast the pm...Updates
    // constants. The old Boolean form, 0 or 1, goes through this same parameter.
    lg_trap_entry<0xAA95, void, WindowPtr, PaletteHandle, SInt16>(w, p, updates);
}
inline PaletteHandle GetPalette(WindowPtr w) { return lg_trap_entry<0xAA96, PaletteHandle, WindowPtr>(w); }
inline void PmForeColor(SInt16 e) { lg_trap_entry<0xAA97, void, SInt16>(e); }
inline void PmBackColor(SInt16 e) { lg_trap_entry<0xAA98, void, SInt16>(e); }
inline void AnimateEntry(WindowPtr w, SInt16 e, const RGBColor *c)
{
    lg_trap_entry<0xAA99, void, WindowPtr, SInt16, const RGBColor *>(w, e, c);
}
inline void AnimatePalette(WindowPtr w, CTabHandle t, SInt16 from, SInt16 e, SInt16 n)
{
    // from is the first colour to use in the table, e the first palette entry to change, n how
    // many. The two indexes are independent, so a table can hold several frames for the same
    // entries.
    lg_trap_entry<0xAA9A, void, WindowPtr, CTabHandle, SInt16, SInt16, SInt16>(w, t, from, e, n);
}
inline void GetEntryColor(PaletteHandle p, SInt16 e, RGBColor *c)
{
    lg_trap_entry<0xAA9B, void, PaletteHandle, SInt16, RGBColor *>(p, e, c);
}
inline void SetEntryColor(PaletteHandle p, SInt16 e, const RGBColor *c)
{
    lg_trap_entry<0xAA9C, void, PaletteHandle, SInt16, const RGBColor *>(p, e, c);
}
inline void GetEntryUsage(PaletteHandle p, SInt16 e, SInt16 *u, SInt16 *t)
{
    lg_trap_entry<0xAA9D, void, PaletteHandle, SInt16, SInt16 *, SInt16 *>(p, e, u, t);
}
inline void SetEntryUsage(PaletteHandle p, SInt16 e, SInt16 u, SInt16 t)
{
    lg_trap_entry<0xAA9E, void, PaletteHandle, SInt16, SInt16, SInt16>(p, e, u, t);
}
inline void CTab2Palette(CTabHandle t, PaletteHandle p, SInt16 u, SInt16 tol)
{
    lg_trap_entry<0xAA9F, void, CTabHandle, PaletteHandle, SInt16, SInt16>(t, p, u, tol);
}
inline void Palette2CTab(PaletteHandle p, CTabHandle t) { lg_trap_entry<0xAAA0, void, PaletteHandle, CTabHandle>(p, t); }
inline void CopyPalette(PaletteHandle s, PaletteHandle d, SInt16 se, SInt16 de, SInt16 n)
{
    // Both palettes come before both start entries, source first each time, then the count.
    lg_trap_entry<0xAAA1, void, PaletteHandle, PaletteHandle, SInt16, SInt16, SInt16>(s, d, se, de, n);
}
/* _PaletteDispatch. */
inline SInt32 Entry2Index(SInt16 e) { return lg_trap_selector_entry<0xAAA2, 0x0000, SInt32, SInt16>(e); }
// Calls of this form share one trap word, and the second number picks the routine. A wrong
// selector would still compile and reach another routine with these arguments.
inline void RestoreDeviceClut(GDHandle gd) { lg_trap_selector_entry<0xAAA2, 0x0002, void, GDHandle>(gd); }
inline void ResizePalette(PaletteHandle p, SInt16 n)
{
    lg_trap_selector_entry<0xAAA2, 0x0003, void, PaletteHandle, SInt16>(p, n);
}
inline SInt16 PMgrVersion() { return lg_trap_selector_entry<0xAAA2, 0x0015, SInt16>(); }
inline void SaveFore(ColorInfo *c) { lg_trap_selector_entry<0xAAA2, 0x040D, void, ColorInfo *>(c); }
inline void RestoreFore(const ColorInfo *c) { lg_trap_selector_entry<0xAAA2, 0x040F, void, const ColorInfo *>(c); }
inline void RestoreBack(const ColorInfo *c) { lg_trap_selector_entry<0xAAA2, 0x0410, void, const ColorInfo *>(c); }
inline SInt16 GetPaletteUpdates(PaletteHandle p)
{
    return lg_trap_selector_entry<0xAAA2, 0x0417, SInt16, PaletteHandle>(p);
}
inline void SetPaletteUpdates(PaletteHandle p, SInt16 u)
{
    lg_trap_selector_entry<0xAAA2, 0x0616, void, PaletteHandle, SInt16>(p, u);
}
inline void SetDepth(GDHandle gd, SInt16 d, SInt16 w, SInt16 f)
{
    lg_trap_selector_entry<0xAAA2, 0x0A13, void, GDHandle, SInt16, SInt16, SInt16>(gd, d, w, f);
}
inline SInt16 HasDepth(GDHandle gd, SInt16 d, SInt16 w, SInt16 f)
{
    return lg_trap_selector_entry<0xAAA2, 0x0A14, SInt16, GDHandle, SInt16, SInt16, SInt16>(gd, d, w, f);
}
inline Boolean GetGray(GDHandle gd, const RGBColor *b, RGBColor *f)
{
    return lg_trap_selector_entry<0xAAA2, 0x0C19, Boolean, GDHandle, const RGBColor *, RGBColor *>(gd, b, f);
}
// The same question as GetGray under a second selector. Both are called below, this one with a nil
// device.
inline Boolean GetGrayTrap(GDHandle gd, const RGBColor *b, RGBColor *f)
{
    return lg_trap_selector_entry<0xAAA2, 0x1219, Boolean, GDHandle, const RGBColor *, RGBColor *>(gd, b, f);
}
} // namespace pm

constexpr SInt16 kWinW = 60, kWinH = 40;
// Two colours the device table is expected to lack at the start. A cell that shows one of them
// must therefore have been changed by a palette.
constexpr RGBColor kOdd{0x1357, 0x9BDF, 0x2468};
constexpr RGBColor kOther{0xE0E0, 0x3030, 0x8080};
constexpr RGBColor kRed{0xFFFF, 0, 0};
constexpr RGBColor kGreen{0, 0xFFFF, 0};
constexpr RGBColor kBlue{0, 0, 0xFFFF};

bool same(const RGBColor &a, const RGBColor &b)
{
    // Exact, with no tolerance. It suits colours read back from Mac structures; colours read from
    // the server go through cell_shows.
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

std::string text(const RGBColor &c)
{
    char b[40];
    std::snprintf(b, sizeof b, "%04X %04X %04X", c.red, c.green, c.blue);
    return b;
}

/* A colour table of the colours, its seed a new one. */
CTabHandle table_of(const std::vector<RGBColor> &colours)
{
    // The caller owns the handle. The list must not be empty, since ctSize holds the last index
    // and not the count: three colours give 2.
    auto t = reinterpret_cast<CTabHandle>(NewHandleClear(static_cast<Size>(lg_qd_ctab_bytes(colours.size()))));
    (**t).ctSeed = GetCTSeed();
    (**t).ctSize = static_cast<SInt16>(colours.size() - 1);
    // Each entry's value is its own index.
    for (std::size_t i = 0; i < colours.size(); ++i)
        (**t).ctTable[i] = ColorSpec{static_cast<SInt16>(i), colours[i]};
    return t;
}

class Palette8 : public TrapTablesTest {
protected:
    void SetUp() override
    {
        // The base class goes first, then the X server, and then mac_init and the windows that
        // draw on it. A failed ASSERT leaves SetUp at once, and the test body does not run.
        TrapTablesTest::SetUp();
        ASSERT_TRUE(ui_start_x("X11_DEPTH8"));
        // Opens the second client, which reads the screen independently of the code under test.
        ASSERT_TRUE(px_open("X11_DEPTH8"));
        mac_init();
        start_windows();
        mac_flush_events();
        device_ = GetMainDevice();
        ASSERT_NE(device_, nullptr);
        // The tests take a pixel value to be a cell number, which holds at this depth with a
        // PseudoColor visual.
        ASSERT_EQ((**(**device_).gdPMap).pixelSize, 8);
        // This is the live table, so later changes show through it. before_ is a copy by value and
        // stays as the colours were.
        table_ = (**(**device_).gdPMap).pmTable;
        before_ = copy_of_table();
    }
    void TearDown() override
    {
        // The current port may be one of the windows about to go, so it is let go of first.
        SetPort(nullptr);
        for (WindowPtr w : windows_)
            DisposeWindow(w);
        windows_.clear();
        // Done after the windows are gone, so that no window of the test is left to take cells
        // again.
        pm::RestoreDeviceClut(nullptr);
        x_pump(50);
        TrapTablesTest::TearDown();
    }

    /* A colour window in front, shown, current, painted white. */
    WindowPtr window(SInt16 left, const char *title)
    {
        // A Rect is top, left, bottom, right: a left of 140 gives (100, 140, 140, 200).
        const Rect r{100, left, static_cast<SInt16>(100 + kWinH), static_cast<SInt16>(left + kWinW)};
        unsigned char t[64];
        // Makes a Pascal string, length byte first. The buffer leaves room for a title of at most
        // 63 characters.
        t[0] = static_cast<unsigned char>(std::strlen(title));
        std::memcpy(t + 1, title, t[0]);
        // A behind pointer of -1 puts the window in front of the others, which activation depends
        // on.
        WindowPtr w = NewCWindow(nullptr, &r, t, true, documentProc, reinterpret_cast<WindowPtr>(-1), false, 0);
        // Recorded for TearDown, so tests do not dispose of their windows themselves.
        windows_.push_back(w);
        // Lets the server's events for the new window arrive before anything is drawn or read.
        x_pump(200);
        SetPort(w);
        // An empty update pair clears the update region, so a region found there later comes from
        // what the test did.
        BeginUpdate(w);
        EndUpdate(w);
        return w;
    }
    static std::uintptr_t canvas(WindowPtr w)
    {
        // The X drawable behind the window, in the form the second client's calls take.
        return static_cast<std::uintptr_t>(gui_window_get(lg_window_gui_window(w), kGwDrawable));
    }
    /* Paints the window's (10, 10, 20, 20) with the port's foreground and
     * answers the pixel the server then holds there. */
    static std::uint32_t paint_and_read(WindowPtr w)
    {
        // The foreground belongs to the port, so a test must have set it while this window was
        // current.
        SetPort(w);
        const Rect r{10, 10, 20, 20};
        PaintRect(&r);
        // The middle of the painted square, well away from its edges.
        return px_pixel(canvas(w), 15, 15);
    }
    /* "" when the cell of the window's colormap shows the colour. */
    static std::string cell_shows(WindowPtr w, std::uint32_t pixel, const RGBColor &c)
    {
        // The answer is a text and not a Boolean so that a failed comparison with "" prints the
        // cell, the colour found and the one wanted.
        std::uint16_t got[3];
        px_cell(canvas(w), pixel, got);
        // The server may not hold the exact 16-bit components, so each one may differ by this
        // much.
        const int tol = px_cell_tolerance();
        if (std::abs(got[0] - c.red) > tol || std::abs(got[1] - c.green) > tol || std::abs(got[2] - c.blue) > tol)
            return "cell " + std::to_string(pixel) + " shows " + text(RGBColor{got[0], got[1], got[2]}) +
                   ", not " + text(c);
        return "";
    }
    std::vector<ColorSpec> copy_of_table() const
    {
        // ctSize is the last index, so the end of the range is one past it: a ctSize of 255 copies
        // 256 entries.
        return std::vector<ColorSpec>((**table_).ctTable, (**table_).ctTable + (**table_).ctSize + 1);
    }
    /* The device cells whose colour is no longer what it was at the start. */
    std::vector<SInt16> changed_cells() const
    {
        std::vector<SInt16> out;
        // Compares cell by cell with the copy, which relies on the table keeping its size. The
        // answer is in rising order, so two results can be compared directly.
        for (SInt16 i = 0; i <= (**table_).ctSize; ++i)
            if (!same((**table_).ctTable[i].rgb, before_[static_cast<std::size_t>(i)].rgb))
                out.push_back(i);
        return out;
    }
    bool reserved(SInt32 cell) const
    {
        // The mark sits in the entry's value field, not in its colour. The cast to unsigned keeps
        // a set top bit from spreading when the field is widened.
        return static_cast<UInt16>((**table_).ctTable[cell].value) & kLgEntryReserved;
    }
    SInt32 index_of_device_colour(const RGBColor &c) const
    {
        // Answers the first exact match, reserved or not, and -1 when no cell has the colour.
        for (SInt16 i = 0; i <= (**table_).ctSize; ++i)
            if (same((**table_).ctTable[i].rgb, c))
                return i;
        return -1;
    }

    GDHandle device_ = nullptr;
    CTabHandle table_ = nullptr;
    std::vector<ColorSpec> before_;
    std::vector<WindowPtr> windows_;
};

TEST_F(Palette8, PalettesFromTablesAndTheirEntries)
{
    CTabHandle t = table_of({kRed, kGreen, kBlue});
    /* More entries than the table: the rest are black. */
    PaletteHandle p = pm::NewPalette(5, t, pmTolerant, 0x0500);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ((**p).pmEntries, 5);
    // Starts as neither black nor a table colour, so an answer that was never written would be
    // noticed.
    RGBColor c{1, 1, 1};
    pm::GetEntryColor(p, 1, &c);
    EXPECT_TRUE(same(c, kGreen)) << text(c);
    pm::GetEntryColor(p, 4, &c);
    EXPECT_TRUE(same(c, RGBColor{0, 0, 0})) << text(c);
    SInt16 usage = 0, tolerance = 0;
    pm::GetEntryUsage(p, 2, &usage, &tolerance);
    EXPECT_EQ(usage, pmTolerant);
    EXPECT_EQ(tolerance, 0x0500);
    /* Entries the palette lacks are left alone, and leave the answer. */
    c = kOdd;
    // The palette has entries 0 to 4, so 5 and -1 are the nearest numbers outside it.
    pm::GetEntryColor(p, 5, &c);
    pm::GetEntryColor(p, -1, &c);
    EXPECT_TRUE(same(c, kOdd));
    // Setting an absent entry does not grow the palette either: the count stays 5.
    pm::SetEntryColor(p, 5, &kRed);
    pm::SetEntryUsage(p, -1, pmAnimated, 0);
    EXPECT_EQ((**p).pmEntries, 5);
    /* 0xFFFF keeps a field. */
    pm::SetEntryColor(p, 3, &kOdd);
    // As an SInt16, -1 is 0xFFFF. The usage changes here while the tolerance stays at 0x0500; the
    // call after it does the reverse.
    pm::SetEntryUsage(p, 3, pmExplicit, -1);
    pm::GetEntryUsage(p, 3, &usage, &tolerance);
    EXPECT_EQ(usage, pmExplicit);
    EXPECT_EQ(tolerance, 0x0500);
    pm::SetEntryUsage(p, 3, -1, 0);
    pm::GetEntryUsage(p, 3, &usage, &tolerance);
    EXPECT_EQ(usage, pmExplicit);
    EXPECT_EQ(tolerance, 0);
    pm::GetEntryColor(p, 3, &c);
    EXPECT_TRUE(same(c, kOdd));
    // A negative count gets nil. A nil table, as in the next call, is accepted and gives black
    // entries.
    EXPECT_EQ(pm::NewPalette(-1, t, 0, 0), nullptr);
    PaletteHandle blank = pm::NewPalette(2, nullptr, pmCourteous, 0);
    ASSERT_NE(blank, nullptr);
    pm::GetEntryColor(blank, 1, &c);
    EXPECT_TRUE(same(c, RGBColor{0, 0, 0}));

    /* Palette to table and back. */
    CTabHandle back = table_of({kOdd});
    // Kept because the table is refilled in place, and code that caches by seed would otherwise
    // miss the change.
    const SInt32 seed = (**back).ctSeed;
    pm::Palette2CTab(p, back);
    // The table had one colour and grows to the palette's five, so ctSize goes from 0 to 4.
    ASSERT_EQ((**back).ctSize, 4);
    EXPECT_NE((**back).ctSeed, seed) << "a changed table has a new seed";
    // Entry 3 is the colour set above, not the black it was created with.
    const RGBColor want[5] = {kRed, kGreen, kBlue, kOdd, {0, 0, 0}};
    for (SInt16 i = 0; i < 5; ++i) {
        EXPECT_EQ((**back).ctTable[i].value, i);
        EXPECT_TRUE(same((**back).ctTable[i].rgb, want[i])) << i;
    }
    pm::CTab2Palette(t, blank, pmAnimated, 7);
    // The palette takes the table's count, growing from 2 to 3, and its entries take the usage and
    // tolerance given in the call.
    ASSERT_EQ((**blank).pmEntries, 3);
    pm::GetEntryColor(blank, 2, &c);
    EXPECT_TRUE(same(c, kBlue));
    pm::GetEntryUsage(blank, 2, &usage, &tolerance);
    EXPECT_EQ(usage, pmAnimated);
    EXPECT_EQ(tolerance, 7);

    /* CopyPalette grows the destination, stops at the source's end. */
    pm::CopyPalette(p, blank, 3, 2, 4);
    ASSERT_EQ((**blank).pmEntries, 4) << "two entries of p from 3: blank grows to 2 + 2";
    pm::GetEntryColor(blank, 2, &c);
    EXPECT_TRUE(same(c, kOdd));
    pm::GetEntryUsage(blank, 2, &usage, &tolerance);
    // The usage travels with the colour: entry 3 of p was made explicit above, while this entry
    // had been animated.
    EXPECT_EQ(usage, pmExplicit);
    pm::GetEntryColor(blank, 1, &c);
    EXPECT_TRUE(same(c, kGreen)) << "entries before dstEntry are kept";
    // A source start past the end and a negative destination each leave the palette as it was.
    pm::CopyPalette(p, blank, 9, 0, 2);
    pm::CopyPalette(p, blank, 0, -1, 2);
    EXPECT_EQ((**blank).pmEntries, 4);
    /* Within one palette, overlapping. */
    pm::CopyPalette(p, p, 0, 1, 3);
    // Before the copy p held red, green, blue, odd, black. Moving 0 to 2 up by one must leave blue
    // in entry 3; a plain forward copy would have spread red over all three.
    pm::GetEntryColor(p, 3, &c);
    EXPECT_TRUE(same(c, kBlue)) << text(c);

    /* ResizePalette: new entries black and courteous. */
    pm::ResizePalette(blank, 6);
    // Grows from 4 to 6, so entry 5 is a new one; the next resize drops entries from the end.
    ASSERT_EQ((**blank).pmEntries, 6);
    pm::GetEntryUsage(blank, 5, &usage, &tolerance);
    EXPECT_EQ(usage, pmCourteous);
    pm::ResizePalette(blank, 1);
    EXPECT_EQ((**blank).pmEntries, 1);

    /* Updates: set by NSetPalette (the Boolean form too) and its own call. */
    WindowPtr w = window(140, "Updates");
    pm::NSetPalette(w, p, static_cast<SInt16>(pmFgUpdates));
    EXPECT_EQ(pm::GetPalette(w), p);
    EXPECT_EQ(static_cast<UInt16>(pm::GetPaletteUpdates(p)), pmFgUpdates);
    // 1 is read as the Boolean true and means all updates; 0 below means none.
    pm::NSetPalette(w, p, 1);
    EXPECT_EQ(static_cast<UInt16>(pm::GetPaletteUpdates(p)), pmAllUpdates);
    pm::NSetPalette(w, p, 0);
    EXPECT_EQ(static_cast<UInt16>(pm::GetPaletteUpdates(p)), pmNoUpdates);
    pm::SetPaletteUpdates(p, static_cast<SInt16>(pmBkUpdates));
    EXPECT_EQ(static_cast<UInt16>(pm::GetPaletteUpdates(p)), pmBkUpdates);
    /* Disposing of it takes it from the window. */
    pm::DisposePalette(p);
    EXPECT_EQ(pm::GetPalette(w), nullptr);
    pm::DisposePalette(blank);
    DisposeHandle(reinterpret_cast<Handle>(t));
    DisposeHandle(reinterpret_cast<Handle>(back));
}

TEST_F(Palette8, ToleranceDecidesWhetherActivationTakesACell)
{
    WindowPtr w = window(140, "Tolerant");
    // Cells can be changed after drawing in this visual class, which the checks on the colormap
    // depend on.
    ASSERT_EQ(px_visual_class(canvas(w)), "PseudoColor");
    ASSERT_EQ(index_of_device_colour(kOdd), -1) << "the colour is not on the screen yet";
    /* Entry 0: tolerant, exact; 1: the same colour but courteous; 2: a
     * colour the device lacks, tolerant of anything. */
    PaletteHandle p = pm::NewPalette(3, nullptr, pmTolerant, 0);
    pm::SetEntryColor(p, 0, &kOdd);
    pm::SetEntryColor(p, 1, &kOther);
    pm::SetEntryUsage(p, 1, pmCourteous, 0);
    pm::SetEntryColor(p, 2, &kOther);
    // The largest tolerance that can be set: 0xFFFF would mean "keep the field". Any device colour
    // is near enough, so this entry takes no cell.
    pm::SetEntryUsage(p, 2, pmTolerant, static_cast<SInt16>(0xFFFE));
    pm::NSetPalette(w, p, static_cast<SInt16>(pmNoUpdates));
    EXPECT_TRUE(changed_cells().empty()) << "attaching does not activate";
    pm::ActivatePalette(w);
    const std::vector<SInt16> changed = changed_cells();
    // An ASSERT, since the cell number is read from the list next.
    ASSERT_EQ(changed.size(), 1u) << "only the exact tolerant entry takes a cell";
    const SInt16 cell = changed[0];
    EXPECT_TRUE(same((**table_).ctTable[cell].rgb, kOdd));
    EXPECT_FALSE(reserved(cell)) << "a tolerant entry holds no cell";
    // The table check above covers the Mac side; this one shows that the change reached the
    // server's colormap.
    EXPECT_EQ(cell_shows(w, static_cast<std::uint32_t>(cell), kOdd), "");

    pm::PmForeColor(0);
    EXPECT_EQ(pm::Entry2Index(0), cell);
    EXPECT_EQ(paint_and_read(w), static_cast<std::uint32_t>(cell)) << "drawn in the colour the palette brought";
    /* A courteous entry draws in the nearest colour there is. */
    pm::PmForeColor(1);
    const std::uint32_t near = paint_and_read(w);
    // The same index plain colour matching gives, so the palette added nothing of its own.
    EXPECT_EQ(near, static_cast<std::uint32_t>(Color2Index(&kOther)));
    EXPECT_EQ(index_of_device_colour(kOther), -1) << "nothing took a cell for the courteous colour";
    /* Background too. */
    pm::PmBackColor(0);
    RGBColor back{};
    GetBackColor(&back);
    EXPECT_TRUE(same(back, kOdd));
    /* An entry the palette lacks changes nothing. */
    pm::PmForeColor(0);
    // The entries are 0 to 2. Entry 0 is set first so that the port has a known pixel to keep.
    pm::PmForeColor(3);
    EXPECT_EQ(reinterpret_cast<CGrafPtr>(w)->fgColor, cell);

    /* Activating again takes nothing more, and a window that is not in
     * front does not activate. */
    pm::ActivatePalette(w);
    EXPECT_EQ(changed_cells(), changed);
    // The new window becomes the front one and the current port, which leaves w behind it.
    WindowPtr front = window(220, "Front");
    PaletteHandle q = pm::NewPalette(1, nullptr, pmTolerant, 0);
    pm::SetEntryColor(q, 0, &kOther);
    // q replaces p on w. Its entry is tolerant and exact, so it would take a cell if w were in
    // front; finding none shows that the activation was ignored.
    pm::NSetPalette(w, q, static_cast<SInt16>(pmNoUpdates));
    pm::ActivatePalette(w);
    EXPECT_EQ(index_of_device_colour(kOther), -1);
    (void)front;
    // Detached before the palettes go, so the window keeps no reference to either.
    pm::NSetPalette(w, nullptr, 0);
    pm::DisposePalette(p);
    pm::DisposePalette(q);
}

TEST_F(Palette8, AnimatedEntriesHoldCellsThatChangeOnTheScreenWithoutDrawing)
{
    WindowPtr w = window(140, "Animated");
    PaletteHandle p = pm::NewPalette(3, table_of({kRed, kGreen, kBlue}), pmAnimated, 0);
    // Changed before the activation, so this entry never gets a cell of its own.
    pm::SetEntryUsage(p, 2, pmCourteous, 0);
    pm::NSetPalette(w, p, static_cast<SInt16>(pmNoUpdates));
    pm::ActivatePalette(w);
    // Entry2Index names no window: it answers for the current port, which window() made w.
    const SInt32 cell0 = pm::Entry2Index(0), cell1 = pm::Entry2Index(1);
    ASSERT_NE(cell0, cell1);
    // Unlike a tolerant entry, an animated one keeps its cell marked as reserved after activation.
    EXPECT_TRUE(reserved(cell0));
    EXPECT_TRUE(reserved(cell1));
    EXPECT_TRUE(same((**table_).ctTable[cell0].rgb, kRed));
    /* A reserved cell is no answer to plain drawing in that colour. */
    EXPECT_NE(Color2Index(&kRed), cell0);

    pm::PmForeColor(0);
    // An ASSERT, because the animation checks below read this same pixel again without repainting.
    ASSERT_EQ(paint_and_read(w), static_cast<std::uint32_t>(cell0));
    EXPECT_EQ(cell_shows(w, static_cast<std::uint32_t>(cell0), kRed), "");

    /* Animation: the cell changes, the window's pixels stay. */
    pm::AnimateEntry(w, 0, &kOdd);
    EXPECT_EQ(px_pixel(canvas(w), 15, 15), static_cast<std::uint32_t>(cell0));
    EXPECT_EQ(cell_shows(w, static_cast<std::uint32_t>(cell0), kOdd), "");
    RGBColor c{};
    // The palette's own entry follows the animation too, so a later activation would bring the new
    // colour and not the old red.
    pm::GetEntryColor(p, 0, &c);
    EXPECT_TRUE(same(c, kOdd));
    /* A whole range from a table; the courteous entry is not animated. */
    CTabHandle colours = table_of({kBlue, kOther, kOther, kGreen});
    // Table colours 1, 2 and 3 go to entries 0, 1 and 2: both animated entries become kOther, and
    // the green meant for the courteous entry is dropped.
    pm::AnimatePalette(w, colours, 1, 0, 3);
    EXPECT_EQ(cell_shows(w, static_cast<std::uint32_t>(cell0), kOther), "");
    EXPECT_EQ(cell_shows(w, static_cast<std::uint32_t>(cell1), kOther), "");
    pm::GetEntryColor(p, 2, &c);
    EXPECT_TRUE(same(c, kBlue)) << "a courteous entry is not animated";
    pm::AnimateEntry(w, 2, &kOdd);
    pm::GetEntryColor(p, 2, &c);
    EXPECT_TRUE(same(c, kBlue));
    /* A range past the table's end stops there. */
    pm::AnimatePalette(w, colours, 3, 0, 5);
    // Of the five asked for, the table has just index 3 left. Entry 0 turns green and entry 1
    // keeps the colour of the previous call.
    EXPECT_EQ(cell_shows(w, static_cast<std::uint32_t>(cell0), kGreen), "");
    EXPECT_EQ(cell_shows(w, static_cast<std::uint32_t>(cell1), kOther), "");

    /* SaveFore / RestoreFore keep the entry form and the colour form. */
    ColorInfo saved{};
    pm::PmForeColor(1);
    pm::SaveFore(&saved);
    // In the entry form ciUsage is 1 and ciTolerance holds the entry number, here 1 as well. A
    // ciUsage of 0 marks the colour form, where ciRGB counts.
    EXPECT_EQ(saved.ciUsage, 1);
    EXPECT_EQ(saved.ciTolerance, 1);
    // Moves the foreground away, so that the restore has something to undo.
    RGBForeColor(&kBlue);
    pm::RestoreFore(&saved);
    EXPECT_EQ(reinterpret_cast<CGrafPtr>(w)->fgColor, cell1);
    RGBForeColor(&kBlue);
    pm::SaveFore(&saved);
    EXPECT_EQ(saved.ciUsage, 0);
    EXPECT_TRUE(same(saved.ciRGB, kBlue));
    pm::PmForeColor(0);
    pm::RestoreFore(&saved);
    RGBColor fore{};
    GetForeColor(&fore);
    EXPECT_TRUE(same(fore, kBlue));
    // Built by hand in the entry form, usage 1 and entry 1. The background should then be the
    // entry's cell, not the black given in the colour field.
    ColorInfo entry_one{{0, 0, 0}, 1, 1, {0, 0, 0}};
    pm::RestoreBack(&entry_one);
    EXPECT_EQ(reinterpret_cast<CGrafPtr>(w)->bkColor, cell1);

    /* An entry that stops being animated gives its cell back; disposing
     * of the palette gives back the rest. */
    pm::SetEntryUsage(p, 1, pmCourteous, -1);
    // The usage changed while the palette was attached, and the cell is free without another
    // activation.
    EXPECT_FALSE(reserved(cell1));
    pm::NSetPalette(w, nullptr, 0);
    pm::DisposePalette(p);
    EXPECT_FALSE(reserved(cell0));
    DisposeHandle(reinterpret_cast<Handle>(colours));
}

TEST_F(Palette8, TheFrontWindowsPaletteWinsAndOthersAreToldToRedraw)
{
    WindowPtr a = window(140, "A");
    PaletteHandle pa = pm::NewPalette(1, nullptr, pmTolerant, 0);
    pm::SetEntryColor(pa, 0, &kOdd);
    // A asks for updates when it is behind, which is what should mark it once B's palette takes
    // over.
    pm::NSetPalette(a, pa, static_cast<SInt16>(pmBkUpdates));
    pm::ActivatePalette(a);
    const SInt32 cell = index_of_device_colour(kOdd);
    ASSERT_GE(cell, 0);

    /* B comes to the front: its colour takes the same cell, and A, which
     * asked to redraw from the back, has its content to update. */
    WindowPtr b = window(220, "B");
    PaletteHandle pb = pm::NewPalette(1, nullptr, pmTolerant, 0);
    pm::SetEntryColor(pb, 0, &kOther);
    pm::NSetPalette(b, pb, static_cast<SInt16>(pmNoUpdates));
    // ValidRect works on the current port, so A has to be current. Clearing its update region
    // first means that any update found below was caused by B's activation.
    SetPort(a);
    ValidRect(&a->portRect);
    pm::ActivatePalette(b);
    // B's colour overwrote A's, so A's pixels now show the wrong colour; that is why it needs the
    // redraw.
    EXPECT_EQ(index_of_device_colour(kOther), cell);
    EXPECT_EQ(index_of_device_colour(kOdd), -1);
    EXPECT_EQ(cell_shows(b, static_cast<std::uint32_t>(cell), kOther), "");
    EXPECT_FALSE(EmptyRgn(reinterpret_cast<WindowPeek>(a)->updateRgn)) << "A is told to redraw";
    EXPECT_TRUE(EmptyRgn(reinterpret_cast<WindowPeek>(b)->updateRgn)) << "B asked for no updates";

    /* Selecting A brings A's colour back, as the window's activation. */
    SelectWindow(a);
    // The test does not call ActivatePalette for A. Pumping events gives the selection time to
    // take effect, and the palette comes with it.
    x_pump(100);
    EXPECT_EQ(index_of_device_colour(kOdd), cell);
    EXPECT_EQ(cell_shows(a, static_cast<std::uint32_t>(cell), kOdd), "");

    /* RestoreDeviceClut gives the screen back its colours. */
    pm::RestoreDeviceClut(nullptr);
    EXPECT_TRUE(changed_cells().empty());
    // before_ holds the colour this cell started with; the server has to show it again, not just
    // the table.
    EXPECT_EQ(cell_shows(a, static_cast<std::uint32_t>(cell), before_[static_cast<std::size_t>(cell)].rgb), "");
    pm::NSetPalette(a, nullptr, 0);
    pm::NSetPalette(b, nullptr, 0);
    pm::DisposePalette(pa);
    pm::DisposePalette(pb);
}

TEST_F(Palette8, GreysDepthsAndVersion)
{
    RGBColor fore = {0, 0, 0};
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    // fore is both input and answer: black goes in, and a colour between it and the white
    // background comes out.
    ASSERT_TRUE(pm::GetGray(device_, &white, &fore));
    EXPECT_FALSE(same(fore, white));
    EXPECT_FALSE(same(fore, RGBColor{0, 0, 0}));
    RGBColor shown{};
    // Going to an index and back gives the same colour, so the grey is one the device really has.
    Index2Color(Color2Index(&fore), &shown);
    EXPECT_TRUE(same(shown, fore)) << text(fore);
    /* Two colours with nothing between them. */
    RGBColor same_fore = white;
    // Both ends are white, so there is no grey to find, and the colour passed in must survive.
    EXPECT_FALSE(pm::GetGrayTrap(nullptr, &white, &same_fore));
    EXPECT_TRUE(same(same_fore, white)) << "unchanged";
    fore = {0, 0, 0};
    EXPECT_TRUE(pm::GetGrayTrap(nullptr, &white, &fore));

    const SInt16 mode = static_cast<SInt16>((**device_).gdMode);
    // The last two arguments are a mask and the flags wanted. 1, 1 asks for a colour mode, 1, 0
    // for one that is not, and a mask of 0 leaves the flags out. The answer is the mode, or 0 if
    // there is none.
    EXPECT_EQ(pm::HasDepth(device_, 8, 1, 1), mode);
    EXPECT_EQ(pm::HasDepth(device_, 8, 0, 0), mode);
    EXPECT_EQ(pm::HasDepth(device_, 8, 1, 0), 0) << "the screen is not grey";
    EXPECT_EQ(pm::HasDepth(device_, 32, 0, 0), 0);
    EXPECT_EQ(pm::HasDepth(nullptr, 8, 0, 0), 0);
    // The request is ignored, which matters to the other tests: their pixel checks rely on depth
    // 8.
    pm::SetDepth(device_, 32, 0, 0);
    EXPECT_EQ((**(**device_).gdPMap).pixelSize, 8) << "an X screen keeps its depth";
    EXPECT_EQ(pm::PMgrVersion(), 0x0202);
}

} // namespace
} // namespace lorvo_test
