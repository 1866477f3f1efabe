/* The colours and patterns of the current port, and colour ports. The port
 * calls that OpenCPort and the colour calls make (SetPort, the pen calls
 * and the region constructors) are recorded in their trap slots on their
 * way to QuickDraw's own. */
#include "tests/quickdraw/colour_test_support.h"
#include "toolbox/quickdraw/ports.h"
#include "tests/traps/trap_test_support.h"

#include <mac/Quickdraw.h>

#include <cstring>
#include <string>

namespace lorvo_test {
namespace {

// Shared log of the recorders below, in call order. Several tests compare the whole vector, so one
// extra, missing or reordered call fails them.
std::vector<std::string> calls;

/* QuickDraw's own procedure of a trap, by the signature of the call. */
template <typename F>
F *real(UInt16 trap)
{
    // The mask keeps the low ten bits of the trap word as the table index, so 0xA89B reads entry
    // 0x9B. Reading the base table rather than the patched slot keeps a recorder from calling
    // itself. F has to match the procedure's real signature, since the cast checks nothing.
    return reinterpret_cast<F *>(lg_toolbox_base_traptable[trap & 0x3FF]);
}

void rec_pensize(SInt16 h, SInt16 v)
{
    calls.push_back("PenSize " + std::to_string(h) + "," + std::to_string(v));
    real<void(SInt16, SInt16)>(0xA89B)(h, v);
}
void rec_penmode(SInt16 m)
{
    calls.push_back("PenMode " + std::to_string(m));
    real<void(SInt16)>(0xA89C)(m);
}
void rec_penpat(const Pattern *p)
{
    // Only the first of the pattern's eight bytes is logged, in decimal: a row of 0xFF appears as
    // 255 and 0xAA as 170.
    calls.push_back("PenPat " + std::to_string(p->pat[0]));
    real<void(const Pattern *)>(0xA89D)(p);
}
void rec_backpat(const Pattern *p)
{
    calls.push_back("BackPat " + std::to_string(p->pat[0]));
    real<void(const Pattern *)>(0xA87C)(p);
}
void rec_setport(GrafPtr port)
{
    calls.push_back("SetPort");
    real<void(GrafPtr)>(0xA873)(port);
}
RgnHandle rec_newrgn()
{
    calls.push_back("NewRgn");
    return real<RgnHandle()>(0xA8D8)();
}
void rec_rectrgn(RgnHandle rgn, const Rect *r)
{
    // Bottom is logged before right, so a rectangle 640 wide and 480 high reads "480,640".
    calls.push_back("RectRgn " + std::to_string(r->bottom) + "," + std::to_string(r->right));
    real<void(RgnHandle, const Rect *)>(0xA8DF)(rgn, r);
}
void rec_setrectrgn(RgnHandle rgn, SInt16 l, SInt16 t, SInt16 r, SInt16 b)
{
    calls.push_back("SetRectRgn " + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
                    std::to_string(b));
    real<void(RgnHandle, SInt16, SInt16, SInt16, SInt16)>(0xA8DE)(rgn, l, t, r, b);
}

class PortColours : public ColourTest {
protected:
    void SetUp() override
    {
        ColourTest::SetUp();
        // The log lives outside the fixture and would otherwise carry entries over from the test
        // before.
        calls.clear();
        slot_of(0xA89B) = as_slot(&rec_pensize);
        slot_of(0xA89C) = as_slot(&rec_penmode);
        slot_of(0xA89D) = as_slot(&rec_penpat);
        slot_of(0xA87C) = as_slot(&rec_backpat);
        slot_of(0xA873) = as_slot(&rec_setport);
        slot_of(0xA8D8) = as_slot(&rec_newrgn);
        slot_of(0xA8DF) = as_slot(&rec_rectrgn);
        slot_of(0xA8DE) = as_slot(&rec_setrectrgn);
        make_device(131);
    }
    void TearDown() override
    {
        // A test that never opened colour_ leaves it zeroed, and there is then nothing to free.
        // Otherwise this frees whatever handles the port holds at the end, including a pattern or
        // pixel map a test put there, so a test must not leave a handle in these fields that it
        // has already disposed.
        if (colour_.portPixMap) {
            for (PixPatHandle pp : {colour_.pnPixPat, colour_.fillPixPat, colour_.bkPixPat})
                if (pp)
                    DisposePixPat(pp);
            DisposePixMap(colour_.portPixMap);
            DisposeHandle(colour_.grafVars);
            DisposeRgn(colour_.visRgn);
            DisposeRgn(colour_.clipRgn);
        }
        ColourTest::TearDown();
    }
    template <typename F>
    static lg_trap_proc as_slot(F *f)
    {
        return reinterpret_cast<lg_trap_proc>(f);
    }
    /* Opens colour_ as a colour port and makes it current. */
    void open_colour()
    {
        OpenCPort(&colour_);
        ASSERT_EQ(thePort, reinterpret_cast<GrafPtr>(&colour_));
    }
    // Assigns thePort directly instead of calling SetPort, so that no "SetPort" entry gets into
    // the log of tests that expect an exact list.
    void use_classic() { thePort = &classic_; }

    // The braces zero both ports. TearDown relies on the null portPixMap, and the SetPortPix test
    // on the null base address.
    CGrafPort colour_{};
    GrafPort classic_{};
};

TEST_F(PortColours, OpenCPortSetsUpTheColourPort)
{
    open_colour();
    const CGrafPort &p = colour_;
    // The field is a signed 16-bit integer, in which 0xC000 is negative; without the cast the
    // comparison with the positive constant would fail.
    EXPECT_EQ(static_cast<UInt16>(p.portVersion), 0xC000);
    ASSERT_NE(p.portPixMap, nullptr);
    EXPECT_EQ((**p.portPixMap).pixelSize, 8);
    EXPECT_EQ(p.portRect.right, 640);
    EXPECT_EQ(p.portRect.bottom, 480);
    EXPECT_EQ(p.rgbFgColor.red, 0);
    EXPECT_EQ(p.fgColor, 255);
    EXPECT_EQ(p.rgbBkColor.red, 0xFFFF);
    EXPECT_EQ(p.bkColor, 0);
    EXPECT_EQ(p.pnMode, patCopy);
    EXPECT_EQ(p.pnSize.h, 1);
    EXPECT_EQ(p.txMode, srcOr);
    // A 16-bit fraction, so 0x8000 is half a pixel.
    EXPECT_EQ(static_cast<UInt16>(p.pnLocHFrac), 0x8000);
    ASSERT_NE(p.pnPixPat, nullptr);
    EXPECT_EQ((**p.pnPixPat).patType, 0);
    EXPECT_EQ((**p.pnPixPat).pat1Data.pat[0], 0xFF);
    EXPECT_EQ((**p.bkPixPat).pat1Data.pat[0], 0x00);
    // The pen and fill patterns need a handle each, because TearDown disposes of them separately.
    EXPECT_NE(p.pnPixPat, p.fillPixPat);
    const auto *vars = reinterpret_cast<const GrafVars *>(*p.grafVars);
    EXPECT_EQ(vars->rgbHiliteColor.red, HiliteRGB.red);
    // The first region gets the device's rectangle and the second the widest one, and the port
    // becomes current only after both are built. No pen call appears, so the pen fields checked
    // above are set without those traps.
    EXPECT_EQ(calls, (std::vector<std::string>{"NewRgn", "RectRgn 480,640", "NewRgn",
                                               "SetRectRgn -32767,-32767,32767,32767", "SetPort"}));
    EXPECT_EQ(port_list_ports(), std::vector<GrafPtr>{reinterpret_cast<GrafPtr>(&colour_)});
}

TEST_F(PortColours, InitCPortKeepsPixelPatternsAlreadyThere)
{
    open_colour();
    PixPatHandle mine = NewPixPat();
    // A handle the port did not make itself shows whether the second initialisation keeps the
    // field or fills it anew. TearDown frees it through the port.
    colour_.pnPixPat = mine;
    PixPatHandle old_fill = colour_.fillPixPat;
    InitCPort(&colour_);
    EXPECT_EQ(colour_.pnPixPat, mine);
    EXPECT_EQ(colour_.fillPixPat, old_fill);
}

TEST_F(PortColours, RGBColoursOnAColourPortKeepTheRGBAndTheIndex)
{
    open_colour();
    const RGBColor red = {0xFFFF, 0, 0}, blue = {0, 0, 0xFFFF};
    RGBForeColor(&red);
    RGBBackColor(&blue);
    EXPECT_EQ(colour_.rgbFgColor.red, 0xFFFF);
    // The indices follow the standard 8-bit colour cube, which counts down from white in six steps
    // a channel: red is 0*36 + 5*6 + 5 = 35, and blue below is 5*36 + 5*6 + 0 = 210.
    EXPECT_EQ(colour_.fgColor, 35);
    EXPECT_EQ(colour_.rgbBkColor.blue, 0xFFFF);
    EXPECT_EQ(colour_.bkColor, 210);
    RGBColor got{};
    GetForeColor(&got);
    EXPECT_EQ(got.red, 0xFFFF);
    GetBackColor(&got);
    EXPECT_EQ(got.blue, 0xFFFF);
    ForeColor(blueColor);
    GetForeColor(&got);
    // ForeColor stores QuickDraw's own blue, which is darker than the full 0xFFFF set through
    // RGBBackColor above, and the index is then looked up from that stored RGB.
    EXPECT_EQ(got.blue, 0xD400);
    EXPECT_EQ(colour_.fgColor, Color2Index(&got));
}

TEST_F(PortColours, ClassicPortsKeepTheEightColours)
{
    use_classic();
    struct Case {
        RGBColor rgb;
        SInt32 classic;
    };
    // Each channel counts as on or off, and the eight combinations give the eight colours. The
    // last case pins the threshold: 0x9000 and 0x8000 are on and 0x7000 is off, which leaves red
    // and blue, so magenta.
    const Case cases[] = {{{0xFFFF, 0xFFFF, 0xFFFF}, whiteColor}, {{0, 0, 0}, blackColor},
                          {{0xFFFF, 0, 0}, redColor},             {{0, 0xFFFF, 0}, greenColor},
                          {{0, 0, 0xFFFF}, blueColor},            {{0, 0xFFFF, 0xFFFF}, cyanColor},
                          {{0xFFFF, 0, 0xFFFF}, magentaColor},    {{0xFFFF, 0xFFFF, 0}, yellowColor},
                          {{0x9000, 0x7000, 0x8000}, magentaColor}};
    for (const Case &c : cases) {
        RGBForeColor(&c.rgb);
        EXPECT_EQ(classic_.fgColor, c.classic);
    }
    ForeColor(cyanColor);
    EXPECT_EQ(classic_.fgColor, cyanColor);
    BackColor(whiteColor);
    RGBColor got{};
    GetForeColor(&got);
    // A classic port holds only the colour constant, so reading it back gives QuickDraw's fixed
    // RGB for cyan, not the 0, 0xFFFF, 0xFFFF that also maps to it.
    EXPECT_EQ(got.red, 0x0241);
    EXPECT_EQ(got.blue, 0xEAFF);
    GetBackColor(&got);
    EXPECT_EQ(got.green, 0xFFFF);
    /* OpColor and HiliteColor have nowhere to go. */
    OpColor(&got);
    HiliteColor(&got);
}

TEST_F(PortColours, NoPortNoChange)
{
    const RGBColor red = {0xFFFF, 0, 0};
    RGBForeColor(&red);
    ForeColor(redColor);
    PenNormal();
    // PenNormal makes three logged calls when a port is current; here it must stop before the
    // first.
    EXPECT_TRUE(calls.empty());
}

TEST_F(PortColours, OperationAndHighlightColoursLiveInTheGrafVars)
{
    open_colour();
    const RGBColor op = {1, 2, 3}, hi = {4, 5, 6};
    OpColor(&op);
    HiliteColor(&hi);
    const auto *vars = reinterpret_cast<const GrafVars *>(*colour_.grafVars);
    EXPECT_EQ(vars->rgbOpColor.blue, 3);
    EXPECT_EQ(vars->rgbHiliteColor.red, 4);
    float f[3];
    lg_qd_get_hilite_color(f);
    // Element 1 is green, scaled so that 0xFFFF becomes 1.0.
    EXPECT_FLOAT_EQ(f[1], 5 / 65535.0f);
}

TEST_F(PortColours, PixelPatternsReplacePatternsTheColourPortMade)
{
    open_colour();
    PixPatHandle made = colour_.pnPixPat;
    PixPatHandle mine = NewPixPat();
    PenPixPat(mine);
    EXPECT_EQ(colour_.pnPixPat, mine);
    EXPECT_NE(made, mine);
    /* The user's pattern stays when it is replaced in turn. */
    PixPatHandle other = NewPixPat();
    PenPixPat(other);
    // Type 1 is what NewPixPat gives, against type 0 for the patterns OpenCPort makes. Reading it
    // after the replacement shows that the handle is still alive, so the test disposes of it
    // itself.
    EXPECT_EQ((**mine).patType, 1);
    DisposePixPat(mine);
    BackPixPat(other);
    EXPECT_EQ(colour_.bkPixPat, other);
}

TEST_F(PortColours, OnAClassicPortPixelPatternsGiveTheirOneBitPattern)
{
    use_classic();
    PixPatHandle pp = NewPixPat();
    PenPixPat(pp);
    BackPixPat(pp);
    lg_qd_fillpixpat(pp);
    // The pen and background patterns go through the PenPat and BackPat traps, while the fill
    // pattern is written straight into the port and leaves no entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"PenPat 170", "BackPat 170"}));
    EXPECT_EQ(classic_.fillPat.pat[0], 0xAA);
    DisposePixPat(pp);
}

TEST_F(PortColours, PenNormalResetsSizeModeAndPattern)
{
    use_classic();
    PenNormal();
    // Mode 8 is patCopy and 255 is the first row of solid black.
    EXPECT_EQ(calls, (std::vector<std::string>{"PenSize 1,1", "PenMode 8", "PenPat 255"}));
}

TEST_F(PortColours, CharExtraDividesByTheFontSize)
{
    open_colour();
    thePort = reinterpret_cast<GrafPtr>(&colour_);
    colour_.txSize = 24;
    CharExtra(0x00030000);
    // The argument is 16.16 fixed point and chExtra has 12 fraction bits, hence the shift by 4.
    // Here 3.0 / 24 is 0x2000, shifted to 0x200, which is 0.125.
    EXPECT_EQ(colour_.chExtra, (0x00030000 / 24) >> 4);
    CharExtra(0);
    EXPECT_EQ(colour_.chExtra, 0);
    /* Size 0 is the system size. */
    colour_.txSize = 0;
    CharExtra(0x00030000);
    // With 12 as the divisor, 3.0 gives 0x4000, shifted to 0x400, which is 0.25.
    EXPECT_EQ(colour_.chExtra, (0x00030000 / 12) >> 4);
    thePort = nullptr;
}

TEST_F(PortColours, SetPortPixActsOnColourPortsOnly)
{
    open_colour();
    PixMapHandle pm = colour_.portPixMap;
    PixMapHandle other = NewPixMap();
    SetPortPix(other);
    EXPECT_EQ(colour_.portPixMap, other);
    // The port's own map has to go back before the other is disposed of, or the port would hold a
    // dead handle and TearDown would free the wrong map.
    SetPortPix(pm);
    DisposePixMap(other);
    use_classic();
    SetPortPix(other);
    // A colour port keeps portPixMap where a classic port has portBits.baseAddr, so a handle
    // stored by mistake would show up here.
    EXPECT_EQ(classic_.portBits.baseAddr, nullptr);
}

} // namespace
} // namespace lorvo_test
