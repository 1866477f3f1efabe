/* The colours and pixel patterns of the current port: RGB colours on colour
 * ports, the eight classic colours on the others; the start-up of colour
 * ports. */
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/colour_internal.h"
#include "toolbox/quickdraw/qd_hooks.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"

#include <mac/Memory.h>

#include <cstring>

namespace {

// A set bit is black. These constants hold from the start, while the globals black and white are
// blank until lg_qd_initgraf fills them.
constexpr Pattern kBlack = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr Pattern kWhite = {{0, 0, 0, 0, 0, 0, 0, 0}};

// Nil when no port is set, which the setters below test before they write.
GrafPtr current_port()
{
    GrafPtr port = nullptr;
    GetPort(&port);
    return port;
}

/* The classic colours in the order of the 'clut' 127 entries. */
constexpr SInt32 kClassic[8] = {blackColor, yellowColor, magentaColor, redColor,
                                cyanColor,  greenColor,  blueColor,    whiteColor};

/* QuickDraw's table of the eight classic colours, loaded on first need. */
CTabHandle classic_table()
{
    // lg_qd_init_screen normally fills QDColors already. If loading fails here it stays nil,
    // table_entry answers black, and the next call tries again.
    if (!QDColors)
        QDColors = reinterpret_cast<Handle>(lg_qd_getctable(127));
    return reinterpret_cast<CTabHandle>(QDColors);
}

// Takes a position in the table, not a pixel value, and tests just the upper end, so i must not be
// negative. A table with ctSize -1 is empty and gives black even for position 0.
RGBColor table_entry(CTabHandle t, int i)
{
    if (!t || !*t || i > (**t).ctSize)
        return RGBBlack;
    return (**t).ctTable[i].rgb;
}

bool same(const RGBColor &a, const RGBColor &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

} // namespace

/* ---- Classic colours ------------------------------------------------------- */

RGBColor lg_qd_classic_rgb(SInt32 colour)
{
    // The position in kClassic is also the table position: yellowColor stands second and so takes
    // entry 1.
    for (int i = 0; i < 8; ++i)
        if (kClassic[i] == colour)
            return table_entry(classic_table(), i);
    // Codes 8 to 11 name parts of the port's window colour table, so their colour depends on the
    // current port. Code 8 takes entry 5 and code 9 entry 0; lg_qd_rgb_classic maps the same pairs
    // back.
    if (colour >= 8 && colour <= 11) {
        static constexpr int entry[4] = {5, 0, 6, 7}; /* 8, 9, 10, 11 */
        CTabHandle window = lg_qd_hooks.port_ctab(current_port());
        if (window)
            return table_entry(window, entry[colour - 8]);
        lg_warning("QuickDraw: colour %d needs a window colour table", static_cast<int>(colour));
        return table_entry(classic_table(), 0);
    }
    // Entry 0 belongs to blackColor, so an unknown code draws black.
    lg_warning("QuickDraw: %d is no classic colour", static_cast<int>(colour));
    return table_entry(classic_table(), 0);
}

// The window table is asked first, so a colour found in it keeps its link to the window instead of
// being rounded to one of the eight. Codes 9 and 8 also need ctFlags to be all ones, and 9 wins
// where entries 0 and 5 are the same colour.
SInt32 lg_qd_rgb_classic(const RGBColor &rgb)
{
    if (CTabHandle window = lg_qd_hooks.port_ctab(current_port())) {
        if (static_cast<UInt16>((**window).ctFlags) == 0xFFFF) {
            if (same(rgb, table_entry(window, 0)))
                return 9;
            if (same(rgb, table_entry(window, 5)))
                return 8;
        }
        if (same(rgb, table_entry(window, 6)))
            return 10;
        if (same(rgb, table_entry(window, 7)))
            return 11;
    }
    // A component counts as present from 0x8000 up, and each absent one sets a bit. Red 0xFFFF,
    // green 0x8000 and blue 0 give code 1, yellowColor; three components of 0x7FFF give 7,
    // blackColor.
    const int code = (rgb.red & 0x8000 ? 0 : 4) | (rgb.green & 0x8000 ? 0 : 2) | (rgb.blue & 0x8000 ? 0 : 1);
    static constexpr SInt32 by_code[8] = {whiteColor, yellowColor, magentaColor, redColor,
                                          cyanColor,  greenColor,  blueColor,    blackColor};
    return by_code[code];
}

/* ---- Foreground, background, operation and highlight colours -------------- */

namespace {

/* The last colour looked up on a 32-bit device without search
 * procedures, and its pixel: there the pixel depends on nothing but the
 * colour and the device's byte order, so the same colour in the same order
 * on any such device is the same pixel. One for the foreground, one for
 * the background. */
struct DirectLookup {
    SInt32 order = 0;
    RGBColor rgb{};
    SInt32 pixel = 0;
    // An empty entry holds order 0, black and pixel 0, which without this flag would pass for a
    // real lookup of black.
    bool valid = false;
};
// The entries are shared by all ports, so a match here is not enough to skip a change: set_rgb
// also compares the port's own colour and pixel.
DirectLookup direct_lookups[2];

/* The current device's pixel map when its pixels are 32-bit direct ones
 * that no search procedure answers for; nil otherwise. */
PixMapHandle plain_direct_pixmap(GDHandle gd)
{
    // A search procedure may answer the same colour differently from call to call, so its pixels
    // must not be remembered.
    if (!gd || !*gd || (**gd).gdSearchProc)
        return nullptr;
    PixMapHandle pm = (**gd).gdPMap;
    return pm && *pm && (**pm).pixelSize == 32 ? pm : nullptr;
}

// A colour port keeps both the exact colour and its pixel for the current device, and the two must
// change together. A classic port has room for a colour code alone, so the colour is rounded to
// one by lg_qd_rgb_classic.
void set_rgb(const RGBColor &rgb, bool fore)
{
    GrafPtr port = current_port();
    if (!port)
        return;
    if (lg_qd_is_colour_port(port)) {
        auto *c = reinterpret_cast<CGrafPtr>(port);
        RGBColor &port_rgb = fore ? c->rgbFgColor : c->rgbBkColor;
        SInt32 &port_pixel = fore ? c->fgColor : c->bkColor;
        DirectLookup &last = direct_lookups[fore ? 0 : 1];
        PixMapHandle pm = plain_direct_pixmap(TheGDevice);
        /* The port already holds the colour and the pixel a lookup would
         * find again: nothing to change. */
        if (pm && last.valid && last.order == (**pm).pmReserved && same(last.rgb, rgb) && same(port_rgb, rgb) &&
            port_pixel == last.pixel)
            return;
        const SInt32 index = lg_qd_color2index(&rgb);
        port_rgb = rgb;
        port_pixel = index;
        // pmReserved holds the byte order of the map's pixels. On any other kind of device the
        // entry is emptied, and the next call looks its colour up again.
        last = pm ? DirectLookup{(**pm).pmReserved, rgb, index, true} : DirectLookup{};
    } else {
        (fore ? port->fgColor : port->bkColor) = lg_qd_rgb_classic(rgb);
    }
}

// On a colour port fgColor and bkColor hold pixels, so a classic code must be turned into a colour
// first. On a classic port the code is stored unchecked.
void set_classic(SInt32 colour, bool fore)
{
    GrafPtr port = current_port();
    if (!port)
        return;
    if (lg_qd_is_colour_port(port))
        set_rgb(lg_qd_classic_rgb(colour), fore);
    else
        (fore ? port->fgColor : port->bkColor) = colour;
}

// Without a port *rgb is not written, so callers should give it a value beforehand. A classic port
// returns the table colour of its code: an orange set there may come back as yellow.
void get_rgb(RGBColor *rgb, bool fore)
{
    GrafPtr port = current_port();
    if (!port || !rgb)
        return;
    if (lg_qd_is_colour_port(port)) {
        auto *c = reinterpret_cast<CGrafPtr>(port);
        *rgb = fore ? c->rgbFgColor : c->rgbBkColor;
    } else {
        *rgb = lg_qd_classic_rgb(fore ? port->fgColor : port->bkColor);
    }
}

// The pointer leads into a handle's block and is good only until that block moves, so use it at
// once and do not keep it. A block shorter than GrafVars counts as none.
GrafVars *graf_vars(GrafPtr port)
{
    if (!lg_qd_is_colour_port(port))
        return nullptr;
    Handle vars = reinterpret_cast<CGrafPtr>(port)->grafVars;
    if (!vars || !*vars || GetHandleSize(vars) < static_cast<Size>(sizeof(GrafVars)))
        return nullptr;
    return reinterpret_cast<GrafVars *>(*vars);
}

} // namespace

void lg_qd_rgbforecolor(const RGBColor *rgb)
{
    if (rgb)
        set_rgb(*rgb, true);
}

void lg_qd_rgbbackcolor(const RGBColor *rgb)
{
    if (rgb)
        set_rgb(*rgb, false);
}

void lg_qd_forecolor(SInt32 colour)
{
    set_classic(colour, true);
}

void lg_qd_backcolor(SInt32 colour)
{
    set_classic(colour, false);
}

void lg_qd_getforecolor(RGBColor *rgb)
{
    get_rgb(rgb, true);
}

void lg_qd_getbackcolor(RGBColor *rgb)
{
    get_rgb(rgb, false);
}

// Has no effect on a classic port, which has no GrafVars to hold the colour.
void lg_qd_opcolor(const RGBColor *rgb)
{
    if (GrafVars *v = graf_vars(current_port()); v && rgb)
        v->rgbOpColor = *rgb;
}

void lg_qd_hilitecolor(const RGBColor *rgb)
{
    if (GrafVars *v = graf_vars(current_port()); v && rgb)
        v->rgbHiliteColor = *rgb;
}

// A port without its own highlight colour uses the global HiliteRGB.
void lg_qd_get_hilite_color(float out[3])
{
    GrafVars *v = graf_vars(current_port());
    lg_qd_mac_to_ps_rgb(v ? &v->rgbHiliteColor : &HiliteRGB, out);
}

/* ---- Pixel patterns of the port ------------------------------------------------ */

namespace {

enum class PatKind { pen, fill, back };

void set_pixpat(PixPatHandle pp, PatKind kind)
{
    GrafPtr port = current_port();
    if (!port || !pp)
        return;
    if (!lg_qd_is_colour_port(port)) {
        // Copied out of the handle first, so that PenPat and BackPat get an address that does not
        // depend on the block staying where it is.
        const Pattern pat = (**pp).pat1Data;
        switch (kind) {
        case PatKind::pen: PenPat(&pat); break;
        case PatKind::back: BackPat(&pat); break;
        case PatKind::fill: port->fillPat = pat; break;
        }
        return;
    }
    auto *c = reinterpret_cast<CGrafPtr>(port);
    PixPatHandle &slot = kind == PatKind::pen ? c->pnPixPat : kind == PatKind::fill ? c->fillPixPat : c->bkPixPat;
    PixPatHandle old = slot;
    // Type 0 patterns are the ones the port code makes for itself from one-bit patterns, so the
    // port frees them. Other types belong to the caller. Setting the same handle again must not
    // free it, hence the comparison with pp.
    if (old && old != pp && *old && (**old).patType == 0)
        lg_qd_disposepixpat(old);
    auto *again = reinterpret_cast<CGrafPtr>(port);
    (kind == PatKind::pen ? again->pnPixPat : kind == PatKind::fill ? again->fillPixPat : again->bkPixPat) = pp;
}

} // namespace

void lg_qd_penpixpat(PixPatHandle pp)
{
    set_pixpat(pp, PatKind::pen);
}

void lg_qd_fillpixpat(PixPatHandle pp)
{
    set_pixpat(pp, PatKind::fill);
}

void lg_qd_backpixpat(PixPatHandle pp)
{
    set_pixpat(pp, PatKind::back);
}

/* ---- Text, pen and pixel map of the port ------------------------------------ */

void lg_qd_charextra(Fixed extra)
{
    GrafPtr port = current_port();
    if (!lg_qd_is_colour_port(port))
        return;
    auto *c = reinterpret_cast<CGrafPtr>(port);
    // Zero needs no scaling, so it is stored before the font size is even asked for.
    if (extra == 0) {
        c->chExtra = 0;
        return;
    }
    const SInt16 size = lg_qd_current_font_size();
    if (size == 0)
        lg_error("CharExtra: zero font size");
    // Kept as a share of the font size with 12 fraction bits, where extra has 16. One extra pixel
    // (65536) at size 12 gives 5461, then 341, which is 341/4096 or about 1/12.
    c->chExtra = static_cast<SInt16>((extra / size) >> 4);
}

// The pen's position and its hide count stay as they are.
void lg_qd_pennormal()
{
    if (!current_port())
        return;
    PenSize(1, 1);
    PenMode(patCopy);
    PenPat(&kBlack);
}

// The previous map is not disposed of. Closing the port frees whichever map is in place then, so a
// caller that swaps in its own should put the port's map back before closing.
void lg_qd_setportpix(PixMapHandle pm)
{
    GrafPtr port = current_port();
    if (lg_qd_is_colour_port(port))
        reinterpret_cast<CGrafPtr>(port)->portPixMap = pm;
}

/* ---- Colour ports ----------------------------------------------------------------- */

namespace {

/* The port's pattern when it is a pixel pattern handle, else a new pattern
 * of type 0 made from the one-bit pattern. */
PixPatHandle kept_or_new(PixPatHandle current, const Pattern &pat)
{
    // A kept pattern also keeps its contents; pat is used for a new one alone. The size test tells
    // a full PixPat from some other handle.
    if (current && GetHandleSize(reinterpret_cast<Handle>(current)) == static_cast<Size>(sizeof(PixPat)))
        return current;
    PixPatHandle pp = lg_qd_newpixpat();
    if (pp) {
        (**pp).patType = 0;
        (**pp).pat1Data = pat;
    }
    return pp;
}

} // namespace

// Needs a portPixMap handle already in place and leaves visRgn and clipRgn alone; lg_qd_opencport
// takes care of both.
void lg_qd_initcport(CGrafPtr port)
{
    if (!port || !port->portPixMap || !*port->portPixMap)
        return;
    // Copies the record, not what it points to: the port then shares the device's pixels and
    // colour table. portRect below is taken from these bounds, so this must come first.
    if (GDHandle gd = TheGDevice; gd && (**gd).gdPMap)
        **port->portPixMap = **(**gd).gdPMap;
    // The two top bits mark a colour port. A classic port has the rowBytes of its BitMap in this
    // place.
    port->portVersion = static_cast<SInt16>(0xC000);
    if (port->grafVars && *port->grafVars) {
        std::memset(*port->grafVars, 0, static_cast<std::size_t>(GetHandleSize(port->grafVars)));
        if (GetHandleSize(port->grafVars) >= static_cast<Size>(sizeof(GrafVars)))
            reinterpret_cast<GrafVars *>(*port->grafVars)->rgbHiliteColor = HiliteRGB;
    }
    port->chExtra = 0;
    // Half a pixel, the same fraction lg_qd_moveto gives.
    port->pnLocHFrac = static_cast<SInt16>(0x8000);
    port->portRect = (**port->portPixMap).bounds;
    port->rgbFgColor = RGBBlack;
    // fgColor takes the pixel that stands for the colour, so the device in use should be set
    // before the port is initialised.
    port->fgColor = lg_qd_color2index(&RGBBlack);
    port->rgbBkColor = RGBWhite;
    port->bkColor = lg_qd_color2index(&RGBWhite);
    port->pnLoc = {0, 0};
    port->pnSize = {1, 1};
    port->pnMode = patCopy;
    port->pnPixPat = kept_or_new(port->pnPixPat, kBlack);
    port->fillPixPat = kept_or_new(port->fillPixPat, kBlack);
    port->bkPixPat = kept_or_new(port->bkPixPat, kWhite);
    port->pnVis = 0;
    port->txFont = 0;
    port->txFace = 0;
    port->txMode = srcOr;
    port->txSize = 0;
    port->spExtra = 0;
    port->colrBit = 0;
    port->patStretch = 0;
    port->picSave = nullptr;
    port->rgnSave = nullptr;
    port->polySave = nullptr;
    port->grafProcs = nullptr;
}

void lg_qd_opencport(CGrafPtr port)
{
    if (!port)
        return;
    auto pm = reinterpret_cast<PixMapHandle>(NewHandleClear(sizeof(PixMap)));
    // Tried only once pm exists, so one test below covers both failures. The port is not written
    // until both are there, and a failed call leaves it as it was.
    Handle vars = pm ? NewHandleClear(sizeof(GrafVars)) : nullptr;
    if (!vars) {
        lg_warning("OpenCPort: out of memory");
        if (pm)
            DisposeHandle(reinterpret_cast<Handle>(pm));
        return;
    }
    port->portPixMap = pm;
    port->grafVars = vars;
    // The caller's record may hold anything, and kept_or_new would otherwise ask for the size of a
    // stray handle.
    port->pnPixPat = nullptr;
    port->fillPixPat = nullptr;
    port->bkPixPat = nullptr;
    lg_qd_initcport(port);
    // Must follow lg_qd_initcport, which sets the portRect this region is made from.
    port->visRgn = NewRgn();
    RectRgn(port->visRgn, &port->portRect);
    port->clipRgn = NewRgn();
    SetRectRgn(port->clipRgn, -32767, -32767, 32767, 32767);
    // Closing works only for listed ports, so the port has to be entered here.
    lg_qd_port_list_insert(reinterpret_cast<GrafPtr>(port));
    SetPort(reinterpret_cast<GrafPtr>(port));
}
