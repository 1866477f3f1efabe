/*
 * Sets up a port whose TextEdit drawing can be read back as text, and gives the suites helpers to
 * make records and inspect them. SetUp puts two noting procedures into the port's bottlenecks,
 * opens the fonts and starts TextEdit. Each rectangle or region drawn afterwards is written to one
 * list shared by the process and then painted by the standard procedure; drawn() hands that list
 * over and empties it. Records made through make() are kept in a list, which lets TearDown dispose
 * of them while the port, its bottlenecks and the fonts are still in place.
 */
#include "tests/ui/textedit_test_support.h"

#include "tests/quickdraw/x_text_support.h"
#include "tests/traps/trap_test_support.h"

#include "resources/startup_table.h"
#include "toolbox/core/base.h"
#include "toolbox/core/gestalt.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/core/script.h"
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/quickdraw.h"

#include <mac/Fonts.h>
#include <mac/Memory.h>
#include <mac/QDOffscreen.h>
#include <mac/Resources.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lorvo_test {

void TextEditTest::SetUp()
{
    PortTest::SetUp();
    /* The port's pixels are memory without an X mirror: the drawing state
     * hands every shape to the software rasteriser, which paints them. The
     * port's bottlenecks note each shape on its way to the standard ones. */
    SetStdProcs(&procs_);
    /* Procedures as Mac code stores them: 6-byte jump stubs. */
    lg_base_make_proc_stub(stubs_[0], reinterpret_cast<ProcPtr>(&noted_rect));
    // The procedures are static members because a bottleneck is called without an object; this is
    // also why the noted shapes live in a static list and not in the fixture.
    lg_base_make_proc_stub(stubs_[1], reinterpret_cast<ProcPtr>(&noted_rgn));
    procs_.rectProc = reinterpret_cast<ProcPtr>(stubs_[0]);
    procs_.rgnProc = reinterpret_cast<ProcPtr>(stubs_[1]);
    port_.grafProcs = &procs_;
    noted().clear();
    // The X fonts are opened once for the process, while the Mac font file below is opened for
    // every test and closed again in TearDown.
    static bool opened = false;
    if (!opened)
        opened = xtext_open(display_name("X11"));
    ASSERT_TRUE(opened);
    for (const lg_resource_memfile *f = lorvo_startup_table(); f->kind; ++f)
        if (f->kind == kLgMemfileFonts) {
            ASSERT_EQ(lg_darudivo_open_in_memory_file(f->name, f->address, f->length, true, &fonts_), noErr);
        }
    ASSERT_GT(fonts_, 0);
    SysFontFam = 0;
    SysFontSiz = 12;
    ApFontID = 3;
    lg_font_flushfonts();
    /* Word breaks come from the System file's international resources. */
    lg_script_init();
    TESysJust = 0;
    /* Courier: every character as wide as the next. */
    TextFont(22);
    TextSize(12);
    TextFace(0);
    char_w_ = CharWidth('a');
    FontInfo info{};
    GetFontInfo(&info);
    // The distance from one line to the next: with ascent 9, descent 3 and leading 0 a line is 12
    // pixels high.
    line_h_ = static_cast<SInt16>(info.ascent + info.descent + info.leading);
    ascent_ = info.ascent;
    ASSERT_GT(char_w_, 0);
    // Tests compute positions as a count of characters times char_w_, which holds only if a wide
    // and a narrow letter measure the same.
    ASSERT_EQ(CharWidth('W'), char_w_) << "a fixed-width font";
    TEScrpHandle = nullptr;
    CaretTime = 0;
    DoubleTime = 20;
    TEInit();
    // Throws away whatever start-up drew, so a test's first drawn() holds only its own shapes.
    drawn();
}

void TextEditTest::TearDown()
{
    // Records go first, while the port and fonts they were made with still exist.
    for (TEHandle te : made_)
        TEDispose(te);
    made_.clear();
    mirrored_.dispose();
    port_.grafProcs = nullptr;
    // The scrap handle is global to the process; disposed and cleared here, it cannot carry one
    // test's text into the next.
    if (TEScrpHandle) {
        DisposeHandle(TEScrpHandle);
        TEScrpHandle = nullptr;
    }
    // Every slot with this selector is emptied, so that the next test does not find the entry left
    // by this one.
    for (lg_gestalt_slot &s : lg_gestalt_table)
        if (s.selector == 0x74652020)
            s = {};
    CloseResFile(fonts_);
    PortTest::TearDown();
}

// The slot's index into the base table is the low ten bits of the trap word: 0xAB1D gives 0x31D.
// Returns 0 when the world could not be made; callers must check that before reading pixels.
std::uintptr_t TextEditTest::draw_in_x_pixmap(int width, int height)
{
    /* A 32-bit world: its pixels are the X server's black and white at
     * depth 24. */
    make_device(133);
    /* QuickDraw's own offscreen calls, not the port suites' recorder. */
    slot_of(0xAB1D) = lg_toolbox_base_traptable[0x31D];
    if (!mirrored_.make(static_cast<SInt16>(width), static_cast<SInt16>(height), 32))
        return 0;
    xtext_fill(mirrored_.xid(), width, height, true);
    return mirrored_.xid();
}

std::vector<int> TextEditTest::black_per_row(int x, int y, int w, int h) const
{
    std::vector<int> rows;
    // Each row is counted by a call of its own, on a strip one pixel high, with right and bottom
    // edges exclusive.
    if (mirrored_.drawable()) {
        for (int row = y; row < y + h; ++row)
            rows.push_back(xtext_count(mirrored_.xid(), x, row, x + w, row + 1, xtext_black()));
        return rows;
    }
    // The copy holds w pixels per row without padding, so with w = 4 row 2 is elements 8 to 11. A
    // black pixel is the value 0 here.
    const std::vector<std::uint32_t> p = mirrored_.memory_pixels(x, y, w, h);
    for (int row = 0; row < h; ++row)
        rows.push_back(static_cast<int>(std::count(p.begin() + row * w, p.begin() + (row + 1) * w, 0u)));
    return rows;
}

std::vector<std::string> &TextEditTest::noted()
{
    static std::vector<std::string> shapes;
    return shapes;
}

void TextEditTest::noted_rect(GrafVerb verb, const Rect *r)
{
    // Noted before it is drawn, then passed on, so the port's pixels come out as they would
    // without the noting.
    noted().push_back(verb_text(verb) + " " + rect_text(r->top, r->left, r->bottom, r->right));
    StdRect(verb, r);
}

void TextEditTest::noted_rgn(GrafVerb verb, RgnHandle rgn)
{
    const Rect box = rgn_box(rgn);
    // Only the bounding box is written. substr(5) cuts the leading "rect ", turning "rect 1,2,3,4"
    // into "1,2,3,4" after the word "region".
    noted().push_back(verb_text(verb) + " region " + rect_text(box.top, box.left, box.bottom, box.right).substr(5));
    StdRgn(verb, rgn);
}

std::string TextEditTest::verb_text(GrafVerb verb)
{
    static const char *const verbs[] = {"frame", "paint", "erase", "invert", "fill"};
    // The verbs are indexed by their Mac values, frame 0 to fill 4; anything outside that range is
    // written as "?".
    return verb >= 0 && verb < 5 ? verbs[verb] : "?";
}

TEHandle TextEditTest::make(const Rect &dest, const Rect *view, bool styled)
{
    TEHandle te = styled ? TEStyleNew(&dest, view ? view : &dest) : TENew(&dest, view ? view : &dest);
    // A failed creation is not listed, so TearDown never passes nil to TEDispose.
    if (te)
        made_.push_back(te);
    return te;
}

TEHandle TextEditTest::make_with(const std::string &s, const Rect &dest, bool styled)
{
    TEHandle te = make(dest, nullptr, styled);
    if (te)
        TESetText(s.data(), static_cast<SInt32>(s.size()), te);
    return te;
}

void TextEditTest::dispose(TEHandle te)
{
    // Taken off the list first, or TearDown would dispose of the same record again.
    made_.erase(std::remove(made_.begin(), made_.end(), te), made_.end());
    TEDispose(te);
}

std::vector<int> TextEditTest::starts(TEHandle te)
{
    std::vector<int> out;
    const SInt16 *s = (*te)->lineStarts;
    // The bound is inclusive: a record of 3 lines gives 4 numbers, the last being the end of the
    // text.
    for (int i = 0; i <= (*te)->nLines; ++i)
        out.push_back(s[i]);
    return out;
}

std::string TextEditTest::text(TEHandle te)
{
    Handle h = TEGetText(te);
    // The handle still belongs to the record, so its bytes are copied and it is not disposed of
    // here.
    return h && *h ? std::string(*h, static_cast<std::size_t>(GetHandleSize(h))) : std::string();
}

std::vector<std::string> TextEditTest::drawn()
{
    std::vector<std::string> out;
    // The swap leaves the shared list empty and copies no strings.
    out.swap(noted());
    return out;
}

std::string TextEditTest::rect_text(int top, int left, int bottom, int right)
{
    char b[64];
    std::snprintf(b, sizeof b, "rect %d,%d,%d,%d", top, left, bottom, right);
    return b;
}

} // namespace lorvo_test
