/*
 * Gives each test an open one-bit port over memory of its own and reads the drawing back pixel by
 * pixel. SetUp puts recorders in the trap slots; calls made through them go on to the real
 * handler, with a line left in region_calls() for all but EmptyRgn. The ink methods read bits_,
 * the same bytes the port draws in, so they need the port's base address to stay on that vector.
 */
#include "tests/quickdraw/port_test_support.h"

#include "toolbox/quickdraw/copybits.h"
#include "toolbox/quickdraw/regions.h"

#include "tests/traps/trap_test_support.h"

#include "toolbox/core/lowmem.h"

#include <mac/Memory.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace lorvo_test {

std::vector<std::string> &region_calls()
{
    static std::vector<std::string> calls;
    return calls;
}

Rect rgn_box(RgnHandle rgn)
{
    Rect r{};
    // A region begins with a 2-byte size, and its box follows. Copying it out keeps the result
    // good if the block behind the handle moves.
    std::memcpy(&r, reinterpret_cast<char *>(*rgn) + 2, sizeof r);
    return r;
}

namespace {

template <typename F>
lg_trap_proc as_slot(F *f)
{
    return reinterpret_cast<lg_trap_proc>(f);
}

std::string text(const char *call, const Rect &r)
{
    // Each 16-bit number takes at most 6 characters, so the four with their separators need 28
    // beside the short call name.
    char b[80];
    std::snprintf(b, sizeof b, "%s %d,%d,%d,%d", call, r.top, r.left, r.bottom, r.right);
    return b;
}

/* The region calls the ports make, and their CopyBits and _QDExtensions
 * calls, recorded on their way to the real handlers. */
RgnHandle rec_newrgn()
{
    region_calls().push_back("NewRgn");
    return lg_qd_newrgn();
}
void rec_disposergn(RgnHandle rgn)
{
    region_calls().push_back("DisposeRgn");
    lg_qd_disposergn(rgn);
}
void rec_rectrgn(RgnHandle rgn, const Rect *r)
{
    region_calls().push_back(text("RectRgn", *r));
    lg_qd_rectrgn(rgn, r);
}
void rec_copyrgn(RgnHandle src, RgnHandle dst)
{
    // The box comes from src, as dst does not hold the shape until the call below.
    region_calls().push_back(text("CopyRgn", rgn_box(src)));
    lg_qd_copyrgn(src, dst);
}
void rec_offsetrgn(RgnHandle rgn, SInt16 dh, SInt16 dv)
{
    region_calls().push_back("OffsetRgn " + std::to_string(dh) + "," + std::to_string(dv));
    lg_qd_offsetrgn(rgn, dh, dv);
}
void rec_setemptyrgn(RgnHandle rgn)
{
    region_calls().push_back("SetEmptyRgn");
    lg_qd_setemptyrgn(rgn);
}
Boolean rec_emptyrgn(RgnHandle rgn)
{
    return lg_qd_emptyrgn(rgn);
}
void rec_unionrgn(RgnHandle a, RgnHandle b, RgnHandle dst)
{
    // Noted before the union, since dst may be b itself and would then show the result.
    region_calls().push_back(text("UnionRgn", rgn_box(b)));
    lg_qd_unionrgn(a, b, dst);
}
void rec_copybits(const BitMap *from, const BitMap *to, const Rect *src, const Rect *dst, SInt16 mode,
                   RgnHandle mask)
{
    // Reads, for instance, "CopyBits 0,0,8,8 to 10,10,18,18 mode 0", with the mask's box at the
    // end when there is one.
    region_calls().push_back(text("CopyBits", *src) + text(" to", *dst) + " mode " + std::to_string(mode) +
                             (mask ? text(" mask", rgn_box(mask)) : std::string()));
    lg_qd_copybits(from, to, src, dst, mode, mask);
}

/* _QDExtensions: QDDone (selector 0x13) is named, any other by its number;
 * each goes on to QuickDraw's own dispatcher. */
std::intptr_t rec_qdextensions(SelectorParamBlock *pb, UInt32 selector)
{
    // Only the low word is compared, so 0x00040013 is QDDone too; any other selector is printed
    // whole, in decimal.
    region_calls().push_back((selector & 0xFFFF) == 0x13 ? "QDDone" : "QDExtensions " + std::to_string(selector));
    // Taken from the base table, because the slot of 0xAB1D holds this recorder. The index is the
    // trap word's low ten bits: 0xAB1D & 0x3FF = 0x31D.
    return reinterpret_cast<std::intptr_t (*)(SelectorParamBlock *, UInt32)>(lg_toolbox_base_traptable[0x31D])(
        pb, selector);
}

} // namespace

void PortTest::SetUp()
{
    ColourTest::SetUp();
    region_calls().clear();
    /* QuickDraw's own port calls. */
    slot_of(0xA874) = lg_toolbox_base_traptable[0x074];
    slot_of(0xA8D8) = as_slot(&rec_newrgn);
    slot_of(0xA8D9) = as_slot(&rec_disposergn);
    slot_of(0xA8DF) = as_slot(&rec_rectrgn);
    slot_of(0xA8DC) = as_slot(&rec_copyrgn);
    slot_of(0xA8E0) = as_slot(&rec_offsetrgn);
    slot_of(0xA8DD) = as_slot(&rec_setemptyrgn);
    slot_of(0xA8E2) = as_slot(&rec_emptyrgn);
    slot_of(0xA8E5) = as_slot(&rec_unionrgn);
    slot_of(0xA8EC) = as_slot(&rec_copybits);
    slot_of(0xAB1D) = as_slot(&rec_qdextensions);
    lg_qd_fill_standard_procs();
    HiliteMode = 0;
    // OpenPort copies screenBits into the port, which is where its 80-byte rows (640 / 8) and
    // bounds come from, so this and the patterns must be set before it.
    screenBits = {nullptr, 80, {0, 0, 480, 640}};
    white = {};
    for (UInt8 &b : black.pat)
        b = 0xFF;
    thePort = nullptr;
    OpenPort(&port_);
    bits_.assign(80u * 480u, 0);
    // The port keeps this raw address, so bits_ must not be resized while the port is in use.
    port_.portBits.baseAddr = reinterpret_cast<Ptr>(bits_.data());
    // Drops the calls OpenPort itself made, so a test's list starts empty.
    region_calls().clear();
}

bool PortTest::ink(int h, int v) const
{
    if (h < 0 || v < 0 || h >= 640 || v >= 480)
        return false;
    // The leftmost pixel is the high bit of its byte: (10, 2) is byte 2 * 80 + 1 = 161, bit 7 - 2
    // = 5.
    return (bits_[static_cast<std::size_t>(v * 80 + h / 8)] >> (7 - h % 8)) & 1;
}

int PortTest::ink_count(const Rect &area) const
{
    int n = 0;
    for (int v = area.top; v < area.bottom; ++v)
        for (int h = area.left; h < area.right; ++h)
            n += ink(h, v) ? 1 : 0;
    return n;
}

int PortTest::ink_count() const
{
    return ink_count(Rect{0, 0, 480, 640});
}

Rect PortTest::ink_box() const
{
    Rect box{0, 0, 0, 0};
    bool any = false;
    for (int v = 0; v < 480; ++v)
        for (int h = 0; h < 640; ++h) {
            if (!ink(h, v))
                continue;
            // The first black pixel starts the box; growing it from 0,0,0,0 would hold top and
            // left at 0. A lone pixel at h 5, v 3 gives 3,5,4,6.
            if (!any)
                box = Rect{static_cast<SInt16>(v), static_cast<SInt16>(h), static_cast<SInt16>(v + 1),
                           static_cast<SInt16>(h + 1)};
            box.top = std::min<SInt16>(box.top, static_cast<SInt16>(v));
            box.left = std::min<SInt16>(box.left, static_cast<SInt16>(h));
            box.bottom = std::max<SInt16>(box.bottom, static_cast<SInt16>(v + 1));
            box.right = std::max<SInt16>(box.right, static_cast<SInt16>(h + 1));
            any = true;
        }
    return box;
}

void PortTest::clear_ink()
{
    // Fills in place, so the address the port holds stays valid.
    std::fill(bits_.begin(), bits_.end(), 0);
}

void PortTest::TearDown()
{
    // Cleared so that the global does not go on pointing at a port that ends with this fixture.
    thePort = nullptr;
    ClosePort(&port_);
    ColourTest::TearDown();
}

} // namespace lorvo_test
