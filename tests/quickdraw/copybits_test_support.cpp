/* The stand-in of the port-to-X bridge for the CopyBits suites, and what
 * their fixture shares. */
#include "tests/quickdraw/copybits_test_support.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/quickdraw.h"

#include <cstring>

/* ---- The port-to-X bridge, standing in ------------------------------------ */

namespace lorvo_test {

lg_shape_drawable *window_drawable = nullptr;
lg_shape_ink bridge_ink{};
RgnHandle bridge_clip = nullptr;

namespace {

UInt32 pixel_of(const RGBColor &c)
{
    return static_cast<UInt32>(lg_qd_color2index(&c));
}

} // namespace
} // namespace lorvo_test

using lorvo_test::bridge_clip;
using lorvo_test::bridge_ink;

/* The ink of the current port: the window's drawable for pixels on the
 * screen, the mirror registered for any other base address; the port's
 * colours as pixels of the current device, its patterns, its clip
 * (clipRgn and visRgn) and a transform that puts the port's bounds at the
 * drawable's origin. */
lg_shape_ink *lg_qd_state_from_port(GrafVerb verb)
{
    GrafPtr port = thePort;
    if (!port)
        return nullptr;
    if (bridge_ink.clipShape)
        lg_shape_free(bridge_ink.clipShape);
    bridge_ink = lg_shape_ink{};
    const Ptr base = lg_qd_port_base(port);
    const Rect bounds = lg_qd_port_bounds(port);
    bridge_ink.port = port;
    bridge_ink.verb = verb;
    bridge_ink.mode = port->pnMode;
    bridge_ink.drawable =
        base == ScrnBase ? lorvo_test::window_drawable : lg_qd_drawable_for_base(base);
    RGBColor fore = RGBBlack, back = RGBWhite;
    if ((static_cast<UInt16>(reinterpret_cast<CGrafPtr>(port)->portVersion) & 0xC000) == 0xC000) {
        fore = reinterpret_cast<CGrafPtr>(port)->rgbFgColor;
        back = reinterpret_cast<CGrafPtr>(port)->rgbBkColor;
    } else {
        std::memcpy(bridge_ink.penPat, &port->pnPat, 8);
        std::memcpy(bridge_ink.fillPat, &port->fillPat, 8);
        std::memcpy(bridge_ink.backPat, &port->bkPat, 8);
        fore = lg_qd_classic_rgb(port->fgColor);
        back = lg_qd_classic_rgb(port->bkColor);
    }
    if ((static_cast<UInt16>(reinterpret_cast<CGrafPtr>(port)->portVersion) & 0xC000) == 0xC000) {
        /* The one-bit form of each pixel pattern; solid without one. */
        auto *cp = reinterpret_cast<CGrafPtr>(port);
        auto one_bit = [](PixPatHandle pp, UInt8 *out, UInt8 solid) {
            if (pp && *pp)
                std::memcpy(out, &(**pp).pat1Data, 8);
            else
                std::memset(out, solid, 8);
        };
        one_bit(cp->pnPixPat, bridge_ink.penPat, 0xFF);
        one_bit(cp->fillPixPat, bridge_ink.fillPat, 0xFF);
        one_bit(cp->bkPixPat, bridge_ink.backPat, 0x00);
    }
    bridge_ink.fore = lorvo_test::pixel_of(fore);
    bridge_ink.back = lorvo_test::pixel_of(back);
    bridge_ink.penSize = port->pnSize;
    bridge_ink.hNum = bridge_ink.hDen = bridge_ink.vNum = bridge_ink.vDen = 1;
    bridge_ink.hOff = -bounds.left;
    bridge_ink.vOff = -bounds.top;
    if (!bridge_clip)
        bridge_clip = NewRgn();
    CopyRgn(port->clipRgn, bridge_clip);
    SectRgn(bridge_clip, port->visRgn, bridge_clip);
    if (EmptyRgn(bridge_clip))
        return nullptr;
    bridge_ink.clipRgn = bridge_clip;
    bridge_ink.clipShape = lg_qd_rgn_shape(bridge_clip, 1);
    bridge_ink.clipBox = (**bridge_clip).rgnBBox;
    return &bridge_ink;
}

