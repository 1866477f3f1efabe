/* QuickDraw's ports and graphics state: the globals, the start-up of the
 * main screen, opening and closing ports, the pen and text settings, local
 * and global coordinates, origin and scrolling, polygons being recorded and
 * the cursor words. */
#include "toolbox/quickdraw/pictures.h"
#include "toolbox/quickdraw/ports.h"

#include "toolbox/core/base.h"
#include "toolbox/core/config.h"
#include "toolbox/core/host.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/startup.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/colour_internal.h"
#include "toolbox/quickdraw/qd_geometry.h"
#include "toolbox/quickdraw/qd_hooks.h"
#include "toolbox/quickdraw/quickdraw.h"

#include <mac/Gestalt.h>
#include <mac/Memory.h>
#include <mac/Resources.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

GrafPtr thePort = nullptr;
BitMap screenBits = {};
Pattern white = {}, black = {}, gray = {}, ltGray = {}, dkGray = {};
Cursor arrow = {};
UInt8 QDExist = 0;
SInt16 ScreenRow = 0;
namespace {
// Stays 0 unless the screen is 24 bits deep at start-up or lg_darudivo_gworld_byte_order sets it.
SInt16 gworld_byte_order = 0;
} // namespace
lg_qd_device_rect lg_window_device = {};
// Two ratios, horizontal and vertical, each as numerator and denominator, then the device offset.
// It is the identity until lg_qd_init_screen sets it; at magnification 2 each ratio is 144/72.
lg_qd_xform lg_xform_mac_to_dev = {1, 1, 1, 1, 0, 0};

namespace {

constexpr OSType kQdSelector = 0x71642020;   /* 'qd  ' */
constexpr OSType kQdrwSelector = 0x71647277; /* 'qdrw' */
constexpr OSType kCursType = 0x43555253;     /* 'CURS' */

/* PortList: a 16-bit count, then from the alignment of a pointer that many
 * port pointers, newest first. */
Handle PortList = nullptr;
// With 8-byte pointers the first port is at byte 8 and the bytes after the count are unused.
constexpr std::size_t kPortListAt = alignof(GrafPtr);

SInt16 port_count()
{
    SInt16 count = 0;
    if (PortList && *PortList)
        std::memcpy(&count, *PortList, sizeof count);
    return count;
}

void set_port_count(SInt16 count)
{
    std::memcpy(*PortList, &count, sizeof count);
}

// Does not check i: it must be from 0 to the count less one, with the list present.
GrafPtr port_at(SInt16 i)
{
    GrafPtr p = nullptr;
    std::memcpy(&p, *PortList + kPortListAt + static_cast<std::size_t>(i) * sizeof(GrafPtr), sizeof p);
    return p;
}

/* Removes the port from the list; false when it is not there. */
bool port_list_remove(GrafPtr port)
{
    const SInt16 count = port_count();
    for (SInt16 i = 0; i < count; ++i) {
        if (port_at(i) != port)
            continue;
        char *at = *PortList + kPortListAt + static_cast<std::size_t>(i) * sizeof(GrafPtr);
        // Closes the gap before the block shrinks, since shrinking first would cut off the last
        // pointer. With five ports, removing number 1 moves three pointers down.
        std::memmove(at, at + sizeof(GrafPtr), static_cast<std::size_t>(count - i - 1) * sizeof(GrafPtr));
        set_port_count(static_cast<SInt16>(count - 1));
        SetHandleSize(PortList, static_cast<Size>(kPortListAt + static_cast<std::size_t>(count - 1) * sizeof(GrafPtr)));
        return true;
    }
    return false;
}

OSErr qd_gestalt(OSType selector, std::intptr_t *response)
{
    if (selector == kQdSelector) {
        *response = 560;
        return noErr;
    }
    if (selector == kQdrwSelector) {
        *response = 7;
        return noErr;
    }
    return -5550;
}

// Serves as test and cast in one, so callers can write the colour case inside the condition.
CGrafPtr colour(GrafPtr port)
{
    return lg_qd_is_colour_port(port) ? reinterpret_cast<CGrafPtr>(port) : nullptr;
}

/* The port's pixel pattern in *slot as a type-0 pattern: a nil handle or a
 * pattern of another type is replaced by a new one (the old one stays
 * with whoever made it). */
PixPatHandle own_pixpat(PixPatHandle *slot)
{
    if (!*slot || (***slot).patType != 0) {
        PixPatHandle pp = NewPixPat();
        if (!pp)
            lg_error("lg_qd_newpixpat: memory error %d", static_cast<int>(MemErr));
        (**pp).patType = 0;
        *slot = pp;
    }
    return *slot;
}

// A classic port stores the pattern itself; a colour port stores it in a type-0 pixel pattern that
// own_pixpat provides, so a shared coloured pattern is not overwritten. The two addresses may be
// nil without a port, which is why thePort is tested before they are used.
void set_pattern(PixPatHandle *slot, Pattern *classic, const Pattern *pat, bool data)
{
    if (!thePort || !pat)
        return;
    if (!colour(thePort)) {
        *classic = *pat;
        return;
    }
    PixPatHandle pp = own_pixpat(slot);
    (**pp).pat1Data = *pat;
    // Asked for by the pen alone, whose patData is to hold the same eight bytes as pat1Data. A nil
    // patData is left nil.
    if (data) {
        Handle h = (**pp).patData;
        if (h) {
            /* The pen is set for every shape a window draws: its data
             * keeps its size from one pattern to the next. */
            if (GetHandleSize(h) != static_cast<Size>(sizeof(Pattern))) {
                SetHandleSize(h, sizeof(Pattern));
                if (MemErr)
                    lg_error("lg_qd_newpixpat: memory error %d", static_cast<int>(MemErr));
            }
            std::memcpy(*h, pat, sizeof(Pattern));
        }
    }
}

// One region is made on first use and kept for every lg_qd_cliprect call. It never becomes a
// port's clipRgn, because lg_qd_setclip copies it. If making it fails, the next call tries again.
const RgnHandle &clip_rect_rgn()
{
    static RgnHandle rgn = nullptr;
    if (!rgn)
        rgn = NewRgn();
    return rgn;
}

/* A setting of the current port; nothing without one. */
template <typename T, typename V>
void set_port(T GrafPort::*field, V value)
{
    if (thePort)
        thePort->*field = static_cast<T>(value);
}

Rect rgn_bbox(RgnHandle rgn)
{
    // A region starts with a 16-bit size, so its bounding box is at byte 2. A nil region gives an
    // empty rectangle.
    Rect r{0, 0, 0, 0};
    if (rgn && *rgn)
        std::memcpy(&r, reinterpret_cast<char *>(*rgn) + 2, sizeof r);
    return r;
}

} // namespace

void lg_qd_port_list_reset()
{
    lg_qd_port_list_dispose();
    // The cleared block is just the header, so the count starts at 0.
    PortList = NewHandleClear(kPortListAt);
}

// Frees the list but closes none of the ports in it.
void lg_qd_port_list_dispose()
{
    if (PortList)
        DisposeHandle(PortList);
    PortList = nullptr;
}

Handle lg_qd_port_list()
{
    return PortList;
}

void lg_qd_port_list_insert(GrafPtr port)
{
    // Before lg_qd_init_screen has made the list, ports are opened without being entered.
    if (!PortList)
        return;
    const SInt16 count = port_count();
    // Grown before anything moves, so a failure leaves the old list and count intact. Duplicates
    // are not looked for; removal takes the newest match.
    SetHandleSize(PortList, static_cast<Size>(kPortListAt + static_cast<std::size_t>(count + 1) * sizeof(GrafPtr)));
    if (MemErr)
        return;
    char *at = *PortList + kPortListAt;
    std::memmove(at + sizeof(GrafPtr), at, static_cast<std::size_t>(count) * sizeof(GrafPtr));
    std::memcpy(at, &port, sizeof port);
    set_port_count(static_cast<SInt16>(count + 1));
}

// Needs a port that is not nil. A colour port has its map handle where a classic port has its
// BitMap, so portBits must not be read for one. Without a map the answer is an empty rectangle and
// a nil base.
void lg_qd_port_pixels(GrafPtr port, Rect *bounds, Ptr *base)
{
    if (CGrafPtr c = colour(port)) {
        const bool map = c->portPixMap && *c->portPixMap;
        *bounds = map ? (**c->portPixMap).bounds : Rect{0, 0, 0, 0};
        *base = map ? (**c->portPixMap).baseAddr : nullptr;
        return;
    }
    *bounds = port->portBits.bounds;
    *base = port->portBits.baseAddr;
}

Rect lg_qd_port_bounds(GrafPtr port)
{
    Rect bounds;
    Ptr base;
    lg_qd_port_pixels(port, &bounds, &base);
    return bounds;
}

Ptr lg_qd_port_base(GrafPtr port)
{
    Rect bounds;
    Ptr base;
    lg_qd_port_pixels(port, &bounds, &base);
    return base;
}

/* ---- Start-up ---------------------------------------------------------------- */

void lg_qd_init_screen()
{
    lg_qd_fill_standard_procs();
    lg_qd_pictures_init();
    if (!lg_qd_drawable_table)
        lg_qd_drawable_table = lg_ht_new("i", "i", 64);
    ScrHRes = ScrVRes = 72;
    char *mag_text = nullptr;
    lg_base_get_values(kLgCatDisplay, kLgDisplayMagnification, &mag_text, 0);
    double magnification = mag_text ? std::atof(mag_text) : 1.0;
    // Written as a negation so that a NaN is caught too, along with zero, negative numbers and
    // text that atof reads as 0.
    if (!(magnification > 0))
        magnification = 1.0;
    if (const auto *geometry = reinterpret_cast<const SInt16 *>(gui_app_get(kGaInitialGeometry)))
        lg_window_device = {geometry[0], geometry[1], geometry[2], geometry[3]};
    // The Mac screen is the device area divided by the magnification: 1600 device pixels at 2 make
    // 800 Mac pixels.
    RowBits = static_cast<SInt16>(lg_window_device.width / magnification);
    ColLines = static_cast<SInt16>(lg_window_device.height / magnification);
    lg_xform_mac_to_dev = {static_cast<SInt32>(ScrHRes * magnification), ScrHRes,
                           static_cast<SInt32>(ScrVRes * magnification), ScrVRes, lg_window_device.x,
                           lg_window_device.y};
    TableSeed = 1024;

    const auto depth = static_cast<int>(gui_app_get(kGaDepth));
    // Mode 128 also serves depth 1 and any depth without a case below.
    SInt16 mode = 128;
    switch (depth) {
    case 2: mode = 129; break;
    case 4: mode = 130; break;
    case 8: mode = 131; break;
    case 16: mode = 132; break;
    case 24:
        mode = 133;
        lg_qd_set_screen_pixel_byte_order(lg_shape_preferred_pixel_byte_order());
        gworld_byte_order = lg_darudivo_pixel_byte_order();
        break;
    default: break;
    }
    GDHandle gd = NewGDevice(0, mode);
    if (!gd)
        lg_error("Unable to create main graphics device.  err = %d", static_cast<int>(lg_qd_err));
    SetDeviceAttribute(gd, 11, 1);
    // The device has to be current before the colour table further down is filled, since
    // Color2Index answers for the current device.
    MainDevice = TheGDevice = DeviceList = gd;
    HiliteMode = 255;
    HiliteRGB = {0x9999, 0xCCCC, 0xFFFF};
    // Types 0 and 1 are the indexed devices; direct ones have no table to bring into line.
    if ((**gd).gdType == 0 || (**gd).gdType == 1)
        lg_qd_synchronize_color_table(gd);
    PixMapHandle pm = (**gd).gdPMap;
    ScreenRow = static_cast<SInt16>((**pm).rowBytes & 0x7FFF);
    ScrnBase = (**pm).baseAddr;
    CrsrState = 0;
    CrsrObscure = 0;

    CursHandle watch = reinterpret_cast<CursHandle>(GetResource(kCursType, 4));
    if (!watch)
        lg_error("InitGraf: could not initialize cursor");
    // Copies the image into TheCrsr, so the resource can be freed right after.
    lg_qd_setcursor(*watch);
    /* Released as ReleaseResource would, without asking the Menu Manager
     * about a cursor: the map forgets the handle, then it is freed. */
    DetachResource(reinterpret_cast<Handle>(watch));
    DisposeHandle(reinterpret_cast<Handle>(watch));
    CrsrNew = 1;

    CTabHandle colours = GetCTable(127);
    if (!colours)
        lg_error("InitGraf: could not find CLUT %d", 127);
    // Each entry's value becomes the main device's pixel for that colour. The second condition
    // stops early for a table with fewer than eight entries.
    for (int i = 0; i < 8 && i <= (**colours).ctSize; ++i) {
        const RGBColor rgb = (**colours).ctTable[i].rgb;
        (**colours).ctTable[i].value = static_cast<SInt16>(Color2Index(&rgb));
    }
    // The table is kept from here on and must not be disposed of; classic_table finds it here
    // instead of loading another.
    QDColors = reinterpret_cast<Handle>(colours);

    NewGestalt(kQdSelector, &qd_gestalt);
    NewGestalt(kQdrwSelector, &qd_gestalt);
    lg_qd_port_list_reset();
}

void lg_qd_initgraf(void *globalPtr)
{
    // Only a nil globalPtr brings up the screen. A call with a pointer resets the globals below
    // from the screen already there, and so relies on an earlier nil call.
    if (!globalPtr)
        lg_qd_init_screen();
    screenBits.baseAddr = ScrnBase;
    screenBits.rowBytes = ScreenRow;
    screenBits.bounds = MainDevice && (**MainDevice).gdPMap ? (**(**MainDevice).gdPMap).bounds : Rect{0, 0, 0, 0};
    thePort = nullptr;
    randSeed = 1000;
    // Even and odd rows alternate, so gray is the checkerboard of 0xAA and 0x55, while dkGray sets
    // six bits in each row and ltGray two.
    for (int i = 0; i < 8; ++i) {
        dkGray.pat[i] = (i % 2) ? 0x77 : 0xDD;
        ltGray.pat[i] = (i % 2) ? 0x22 : 0x88;
        gray.pat[i] = (i % 2) ? 0x55 : 0xAA;
        black.pat[i] = 0xFF;
        white.pat[i] = 0x00;
    }
    Handle arrow_h = GetResource(kCursType, 0);
    // The size is tested because the copy below reads a whole Cursor. lg_qd_initcursor later uses
    // that copy.
    if (!arrow_h || GetHandleSize(arrow_h) < static_cast<Size>(sizeof(Cursor)))
        lg_error("InitGraf: Could not get arrow cursor 0");
    std::memcpy(&arrow, *arrow_h, sizeof arrow);
    QDExist = 1;
}

/* ---- Ports ------------------------------------------------------------------- */

void lg_qd_initport(GrafPtr port)
{
    if (!port)
        return;
    port->device = 0;
    // Takes screenBits as it stands, so lg_qd_initgraf must have run. visRgn and clipRgn are not
    // set here; lg_qd_openport makes them.
    port->portBits = screenBits;
    port->portRect = screenBits.bounds;
    port->bkPat = white;
    port->fillPat = black;
    port->pnLoc = {0, 0};
    port->pnSize = {1, 1};
    port->pnMode = 8;
    port->pnPat = black;
    port->pnVis = 0;
    port->txFont = 0;
    port->txFace = 0;
    port->txMode = 1;
    port->txSize = 0;
    port->spExtra = 0;
    // The classic codes for black and white, as in lg_qd_scrollrect.
    port->fgColor = 33;
    port->bkColor = 30;
    port->colrBit = 0;
    port->patStretch = 0;
    port->picSave = nullptr;
    port->rgnSave = nullptr;
    port->polySave = nullptr;
    port->grafProcs = nullptr;
}

void lg_qd_openport(GrafPtr port)
{
    if (!port)
        return;
    lg_qd_initport(port);
    port->visRgn = NewRgn();
    // Uses the portRect that lg_qd_initport has just set, so the order matters.
    RectRgn(port->visRgn, &port->portRect);
    port->clipRgn = NewRgn();
    const Rect wide{-32767, -32767, 32767, 32767};
    RectRgn(port->clipRgn, &wide);
    lg_qd_port_list_insert(port);
    lg_qd_setport(port);
}

void lg_qd_closeport(GrafPtr port)
{
    if (!port)
        return;
    if (colour(port)) {
        lg_qd_closecporttrap(port);
        return;
    }
    // The list decides whether a port is open: a second close finds nothing to remove and does not
    // free the regions again.
    if (!port_list_remove(port))
        return;
    if (port->visRgn)
        DisposeRgn(port->visRgn);
    if (port->clipRgn)
        DisposeRgn(port->clipRgn);
    port->visRgn = port->clipRgn = nullptr;
}

void lg_qd_closecporttrap(GrafPtr port)
{
    CGrafPtr c = colour(port);
    if (!c || !port_list_remove(port))
        return;
    if (c->visRgn)
        DisposeRgn(c->visRgn);
    if (c->clipRgn)
        DisposeRgn(c->clipRgn);
    c->visRgn = c->clipRgn = nullptr;
    for (PixPatHandle *slot : {&c->pnPixPat, &c->bkPixPat, &c->fillPixPat}) {
        // Type 0 patterns are the port's own; others are just forgotten, as their maker still
        // holds them.
        if (*slot && (***slot).patType == 0)
            DisposePixPat(*slot);
        *slot = nullptr;
    }
    // Frees the record alone, because the pixels and colour table in it are those of the device it
    // was copied from.
    if (c->portPixMap)
        DisposeHandle(reinterpret_cast<Handle>(c->portPixMap));
    c->portPixMap = nullptr;
}

void lg_qd_setport(GrafPtr port)
{
    thePort = port;
}

void lg_qd_getport(GrafPtr *port)
{
    if (port)
        *port = thePort;
}

void lg_qd_setportbits(const BitMap *bm)
{
    // A colour port is left out because portBits would overwrite its pixel map handle and version.
    if (thePort && bm && !colour(thePort))
        thePort->portBits = *bm;
}

void lg_qd_grafdevice(SInt16 device)
{
    set_port(&GrafPort::device, device);
}

void lg_qd_colorbit(SInt16 bit)
{
    set_port(&GrafPort::colrBit, bit);
}

void lg_qd_setclientid(SInt16 id)
{
    if (TheGDevice && *TheGDevice)
        (**TheGDevice).gdID = id;
}

/* ---- Pen, patterns, text settings --------------------------------------------- */

void lg_qd_pensize(SInt16 width, SInt16 height)
{
    // A Point holds v before h, so height comes first.
    if (thePort)
        thePort->pnSize = {height, width};
}

void lg_qd_penmode(SInt16 mode)
{
    set_port(&GrafPort::pnMode, mode);
}

void lg_qd_penpat(const Pattern *pat)
{
    // pnPixPat is addressed even when the port is a classic one, but set_pattern does not read
    // through that address there.
    set_pattern(thePort ? &reinterpret_cast<CGrafPtr>(thePort)->pnPixPat : nullptr,
                thePort ? &thePort->pnPat : nullptr, pat, true);
}

void lg_qd_backpat(const Pattern *pat)
{
    set_pattern(thePort ? &reinterpret_cast<CGrafPtr>(thePort)->bkPixPat : nullptr,
                thePort ? &thePort->bkPat : nullptr, pat, false);
}

void lg_qd_fillpat(const Pattern *pat)
{
    set_pattern(thePort ? &reinterpret_cast<CGrafPtr>(thePort)->fillPixPat : nullptr,
                thePort ? &thePort->fillPat : nullptr, pat, false);
}

// A count, not a switch: two hides need two shows before the pen draws again.
void lg_qd_hidepen()
{
    if (thePort)
        --thePort->pnVis;
}

void lg_qd_showpen()
{
    if (thePort)
        ++thePort->pnVis;
}

void lg_qd_getpen(Point *pt)
{
    if (thePort && pt)
        *pt = thePort->pnLoc;
}

void lg_qd_getpenstate(PenState *ps)
{
    if (!thePort || !ps)
        return;
    ps->pnLoc = thePort->pnLoc;
    ps->pnSize = thePort->pnSize;
    ps->pnMode = thePort->pnMode;
    // A PenState has room for a one-bit pattern alone. If the pen has a pattern of another type,
    // own_pixpat puts a new type-0 one in the port, so asking for the state can change the pen.
    if (CGrafPtr c = colour(thePort))
        ps->pnPat = (**own_pixpat(&c->pnPixPat)).pat1Data;
    else
        ps->pnPat = thePort->pnPat;
}

// Goes through the single setters, so both kinds of port are served and a colour port's pen
// fraction returns to one half. The hide count is not part of the state.
void lg_qd_setpenstate(const PenState *ps)
{
    if (!thePort || !ps)
        return;
    lg_qd_moveto(ps->pnLoc.h, ps->pnLoc.v);
    lg_qd_pensize(ps->pnSize.h, ps->pnSize.v);
    lg_qd_penmode(ps->pnMode);
    lg_qd_penpat(&ps->pnPat);
}

void lg_qd_moveto(SInt16 h, SInt16 v)
{
    if (!thePort)
        return;
    thePort->pnLoc = {v, h};
    if (CGrafPtr c = colour(thePort))
        c->pnLocHFrac = static_cast<SInt16>(0x8000);
}

void lg_qd_move(SInt16 dh, SInt16 dv)
{
    if (thePort)
        lg_qd_moveto(static_cast<SInt16>(thePort->pnLoc.h + dh), static_cast<SInt16>(thePort->pnLoc.v + dv));
}

void lg_qd_textfont(SInt16 font)
{
    set_port(&GrafPort::txFont, font);
}

void lg_qd_textface(SInt16 face)
{
    set_port(&GrafPort::txFace, face);
}

void lg_qd_textmode(SInt16 mode)
{
    set_port(&GrafPort::txMode, mode);
}

void lg_qd_textsize(SInt16 size)
{
    set_port(&GrafPort::txSize, size);
}

void lg_qd_spaceextra(Fixed extra)
{
    set_port(&GrafPort::spExtra, extra);
}

SInt16 lg_qd_port_text_font(GrafPtr port)
{
    return port ? port->txFont : 0;
}

/* Wherever ports can be opened, the Script Manager reads their fonts. */
[[maybe_unused]] static const bool port_font_for_script =
    (lg_script_port_text_font_hook = lg_qd_port_text_font, true);

/* ---- Coordinates and clipping ------------------------------------------------ */

namespace {

// The writing side of lg_qd_port_bounds: both must choose the same place for the same kind of
// port.
void set_bounds(GrafPtr port, const Rect &r)
{
    if (CGrafPtr c = colour(port)) {
        if (c->portPixMap && *c->portPixMap)
            (**c->portPixMap).bounds = r;
    } else {
        port->portBits.bounds = r;
    }
}

} // namespace

// Moves portRect, the bounds and visRgn by the same amount, so the port stays over the same
// pixels. With portRect.left 0 and bounds.left -100, an origin of 20 makes them 20 and -80, and
// the left edge is still at global 100. clipRgn is not moved and keeps its local numbers.
void lg_qd_setorigin(SInt16 h, SInt16 v)
{
    if (!thePort)
        return;
    const auto dh = static_cast<SInt16>(h - thePort->portRect.left);
    const auto dv = static_cast<SInt16>(v - thePort->portRect.top);
    if (dh == 0 && dv == 0)
        return;
    lg_qd_offsetrect(&thePort->portRect, dh, dv);
    Rect bounds = lg_qd_port_bounds(thePort);
    lg_qd_offsetrect(&bounds, dh, dv);
    set_bounds(thePort, bounds);
    if (thePort->visRgn)
        OffsetRgn(thePort->visRgn, dh, dv);
}

void lg_qd_globaltolocal(Point *pt)
{
    if (!thePort || !pt)
        return;
    // The bounds' corner is the global origin in local numbers: with bounds.left -100, global 130
    // is local 30. lg_qd_localtoglobal subtracts the same corner.
    const Rect b = lg_qd_port_bounds(thePort);
    pt->v = static_cast<SInt16>(pt->v + b.top);
    pt->h = static_cast<SInt16>(pt->h + b.left);
}

void lg_qd_localtoglobal(Point *pt)
{
    if (!thePort || !pt)
        return;
    const Rect b = lg_qd_port_bounds(thePort);
    pt->v = static_cast<SInt16>(pt->v - b.top);
    pt->h = static_cast<SInt16>(pt->h - b.left);
}

// Places the port's top left corner at a global position by changing the bounds; portRect and the
// regions keep their local numbers. With portRect.left 0, moving to 100 sets bounds.left to -100.
void lg_qd_moveportto(SInt16 left, SInt16 top)
{
    if (!thePort)
        return;
    Rect b = lg_qd_port_bounds(thePort);
    const auto new_top = static_cast<SInt16>(thePort->portRect.top - top);
    const auto new_left = static_cast<SInt16>(thePort->portRect.left - left);
    // Bottom and right are worked out from the old top and left, so they must come before those
    // are replaced. The bounds keep their size.
    b.bottom = static_cast<SInt16>(b.bottom + (new_top - b.top));
    b.right = static_cast<SInt16>(b.right + (new_left - b.left));
    b.top = new_top;
    b.left = new_left;
    set_bounds(thePort, b);
}

// Changes portRect alone; the regions and the pixel memory stay the same.
void lg_qd_portsize(SInt16 width, SInt16 height)
{
    if (!thePort)
        return;
    thePort->portRect.right = static_cast<SInt16>(thePort->portRect.left + width);
    thePort->portRect.bottom = static_cast<SInt16>(thePort->portRect.top + height);
}

void lg_qd_cliprect(const Rect *r)
{
    if (!thePort || !r)
        return;
    RgnHandle rgn = clip_rect_rgn();
    if (!rgn)
        return;
    RectRgn(rgn, r);
    lg_qd_setclip(rgn);
}

void lg_qd_setclip(RgnHandle rgn)
{
    if (!thePort || !rgn)
        return;
    // An equal region is not copied again. Otherwise the contents are copied into the port's own
    // region, and rgn stays with the caller.
    if (!lg_qd_equalrgn_quick(rgn, thePort->clipRgn))
        CopyRgn(rgn, thePort->clipRgn);
}

void lg_qd_getclip(RgnHandle rgn)
{
    if (!rgn)
        return;
    // Without a port the caller still gets a defined answer, an empty region.
    if (!thePort) {
        SetEmptyRgn(rgn);
        return;
    }
    CopyRgn(thePort->clipRgn, rgn);
}

void lg_qd_scrollrect(const Rect *r, SInt16 dh, SInt16 dv, RgnHandle updateRgn)
{
    if (!thePort || !r)
        return;
    Rect s = *r;
    const Rect vis = rgn_bbox(thePort->visRgn);
    const Rect clip = rgn_bbox(thePort->clipRgn);
    // Clips against the bounding boxes of the two regions, not their exact shapes, and then
    // against portRect.
    if (!lg_qd_sectrect(&s, &vis, &s) || !lg_qd_sectrect(&s, &clip, &s) ||
        !lg_qd_sectrect(&s, &thePort->portRect, &s))
        return;
    Rect t = s;
    lg_qd_offsetrect(&t, dh, dv);
    Rect both;
    // The mask keeps the copy from landing outside the scrolled area. For columns 0 to 100 and dh
    // 30, the target is 30 to 130 and the mask 30 to 100. A shift by the full width or more leaves
    // nothing to copy.
    if (lg_qd_sectrect(&s, &t, &both)) {
        RgnHandle mask = NewRgn();
        if (mask)
            RectRgn(mask, &both);
        /* The copy runs in black on white so that it moves the pixels
         * unchanged. A colour port's colours are given back as colours: its
         * colour fields hold pixel values, which read as classic colours
         * would turn the background black and every later erase with it. */
        RGBColor fg_rgb{}, bk_rgb{};
        // Must be read before the two calls that set black and white.
        lg_qd_getforecolor(&fg_rgb);
        lg_qd_getbackcolor(&bk_rgb);
        const SInt32 fg = thePort->fgColor, bk = thePort->bkColor;
        const bool colour_port = lg_qd_is_colour_port(thePort);
        lg_qd_forecolor(33);
        lg_qd_backcolor(30);
        const BitMap *bits = &thePort->portBits;
        CopyBits(bits, bits, &s, &t, 0, mask);
        if (colour_port) {
            lg_qd_rgbforecolor(&fg_rgb);
            lg_qd_rgbbackcolor(&bk_rgb);
        } else {
            lg_qd_forecolor(fg);
            lg_qd_backcolor(bk);
        }
        if (mask)
            DisposeRgn(mask);
    }
    if (updateRgn)
        SetEmptyRgn(updateRgn);
    // The uncovered strip is on the side the pixels left: columns 70 to 100 for dh -30 and 0 to 30
    // for dh 30. With dh 0 it is empty and is skipped, and the intersection with s trims a shift
    // larger than the area.
    Rect strip = s;
    if (dh < 1)
        strip.left = static_cast<SInt16>(s.right + dh);
    else
        strip.right = static_cast<SInt16>(s.left + dh);
    Rect part;
    if (lg_qd_sectrect(&strip, &s, &part)) {
        // Erases with the port's own background, so it has to come after the colours are given
        // back.
        lg_qd_eraserect(&part);
        if (updateRgn)
            RectRgn(updateRgn, &part);
    }
    // In a diagonal scroll this strip shares a corner with the first. Erasing it twice does no
    // harm, and the union counts it once.
    strip = s;
    if (dv < 1)
        strip.top = static_cast<SInt16>(s.bottom + dv);
    else
        strip.bottom = static_cast<SInt16>(s.top + dv);
    if (lg_qd_sectrect(&strip, &s, &part)) {
        lg_qd_eraserect(&part);
        if (updateRgn) {
            RgnHandle more = NewRgn();
            if (more) {
                RectRgn(more, &part);
                UnionRgn(updateRgn, more, updateRgn);
                DisposeRgn(more);
            }
        }
    }
}

/* ---- Polygons ------------------------------------------------------------------ */

PolyHandle lg_qd_openpoly()
{
    if (!thePort)
        return nullptr;
    // Ten bytes hold the header, a 16-bit size and the 8-byte box; points of 4 bytes follow it.
    auto poly = reinterpret_cast<PolyHandle>(NewHandle(10));
    if (!poly)
        return nullptr;
    (**poly).polySize = 10;
    (**poly).polyBBox = {-32767, -32767, 32767, 32767};
    // A polygon in polySave marks recording as under way. The pen is hidden meanwhile, and
    // lg_qd_closepoly gives that one hide back.
    thePort->polySave = reinterpret_cast<Handle>(poly);
    lg_qd_hidepen();
    return poly;
}

void lg_qd_closepoly()
{
    if (!thePort || !thePort->polySave)
        return;
    auto poly = reinterpret_cast<PolyHandle>(thePort->polySave);
    const std::size_t held = static_cast<std::size_t>(std::max<Size>(0, GetHandleSize(thePort->polySave) - 10)) / 4;
    // The smaller of the recorded size and what the block can hold, so the loop does not read past
    // its end. A polySize of 22 means three points.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(0, ((**poly).polySize - 10) / 4)), held);
    Rect box{0, 0, 0, 0};
    for (std::size_t i = 0; i < n; ++i) {
        Point p;
        std::memcpy(&p, reinterpret_cast<char *>(*poly) + 10 + i * sizeof(Point), sizeof p);
        // The box starts at the first point, since starting from zero would always draw the origin
        // in. A polygon without points gets an empty box.
        if (i == 0) {
            box = {p.v, p.h, p.v, p.h};
            continue;
        }
        box.top = std::min(box.top, p.v);
        box.left = std::min(box.left, p.h);
        box.bottom = std::max(box.bottom, p.v);
        box.right = std::max(box.right, p.h);
    }
    (**poly).polyBBox = box;
    // Ends the recording but does not free the polygon, which belongs to the caller until
    // lg_qd_killpoly.
    thePort->polySave = nullptr;
    lg_qd_showpen();
}

void lg_qd_killpoly(PolyHandle poly)
{
    if (poly)
        DisposeHandle(reinterpret_cast<Handle>(poly));
}

/* ---- Cursor words ------------------------------------------------------------- */

void lg_qd_initcursor()
{
    CrsrState = 0;
    CrsrObscure = 0;
    lg_qd_setcursor(&arrow);
}

// With nil the image stays as it was, but the cursor is still marked as changed.
void lg_qd_setcursor(const Cursor *cursor)
{
    if (cursor)
        std::memcpy(TheCrsr, cursor, sizeof TheCrsr);
    CrsrNew = 1;
    // lg_qd_init_screen also comes through here, hence the test for a finished start-up. The
    // position returned is not used.
    if (lg_base_init_complete) {
        Point where;
        lg_event_getmouse(&where);
    }
}

// Hides nest: CrsrState goes down by one each time and is back at 0 after as many shows.
void lg_qd_hidecursor()
{
    --CrsrState;
    CrsrNew = 1;
}

void lg_qd_showcursor()
{
    // Only the step from -1 to 0 makes the cursor appear, so just that one marks a change. Extra
    // shows are not saved up: the level stays at 0, and the next hide takes effect.
    if (CrsrState < 0) {
        if (CrsrState == -1)
            CrsrNew = 1;
        ++CrsrState;
    } else {
        CrsrState = 0;
    }
}

void lg_qd_obscurecursor()
{
    CrsrObscure = 1;
    CrsrNew = 1;
}

void lg_qd_shieldcursor(const Rect *, Point)
{
    // Hides the cursor wherever it is, without looking at the rectangle, and needs a matching
    // lg_qd_showcursor.
    lg_qd_hidecursor();
}

/* ---- Miscellany ---------------------------------------------------------------- */

void lg_qd_stuffhex(void *ptr, ConstStr255Param hexString)
{
    if (!ptr || !hexString)
        return;
    auto *out = static_cast<UInt8 *>(ptr);
    // The first byte is the length. Two digits fill a byte, so the target needs room for half the
    // length, rounded up.
    const int n = hexString[0];
    for (int i = 0; i < n; ++i) {
        const int c = hexString[1 + i] & 0x7F;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            digit = c - 55;
        // Capitals come out right from the subtraction above, as 'A' is 65 and gives 10. For other
        // characters this keeps the digit within four bits.
        digit &= 0x0F;
        // The first digit of a pair overwrites the whole byte and the second is added to it. An
        // odd last digit leaves the low half 0: "1A3" gives 0x1A and 0x30.
        if (i % 2 == 0)
            out[i / 2] = static_cast<UInt8>(digit << 4);
        else
            out[i / 2] = static_cast<UInt8>(out[i / 2] | digit);
    }
}

// Answers whether the pixel is anything but pure white, so on a colour screen a pale grey also
// counts as set.
Boolean lg_qd_getpixel(SInt16 h, SInt16 v)
{
    if (!thePort)
        return 0;
    RGBColor rgb{};
    GetCPixel(h, v, &rgb);
    return (rgb.red != RGBWhite.red || rgb.green != RGBWhite.green || rgb.blue != RGBWhite.blue) ? 1 : 0;
}

Ptr lg_qd_getmasktable()
{
    static UInt16 table[48] = {};
    // Entry 16 becomes 0xFFFF and so tells whether the table is filled; entry 0 would not do, as
    // its mask is 0. The three groups are left masks, right masks and single bits: for i = 3 they
    // hold 0xE000, 0x1FFF and 0x1000.
    if (table[16] == 0) {
        for (int i = 0; i < 16; ++i) {
            table[i] = static_cast<UInt16>(0xFFFF0000u >> i);
            table[16 + i] = static_cast<UInt16>(0xFFFFu >> i);
            table[32 + i] = static_cast<UInt16>(0x8000u >> i);
        }
    }
    return reinterpret_cast<Ptr>(table);
}

// Compares sizes and then bytes, without working out shapes. Two nil handles do not count as
// equal. After a false answer lg_qd_setclip simply copies.
Boolean lg_qd_equalrgn_quick(RgnHandle a, RgnHandle b)
{
    if (!a || !b)
        return 0;
    if (a == b)
        return 1;
    if (!*a || !*b)
        return 0;
    const Size size = GetHandleSize(reinterpret_cast<Handle>(a));
    if (size != GetHandleSize(reinterpret_cast<Handle>(b)))
        return 0;
    return std::memcmp(*a, *b, static_cast<std::size_t>(size)) == 0 ? 1 : 0;
}

// Returns the order used before, so a caller can set one for a while and then put the old one
// back.
SInt16 lg_darudivo_gworld_byte_order(SInt16 order)
{
    const SInt16 before = gworld_byte_order;
    gworld_byte_order = order;
    return before;
}

SInt16 lg_qd_gworld_byte_order_get()
{
    return gworld_byte_order;
}

OSErr lg_darudivo_change_byte_order(PixMapHandle pixMap, SInt16 order)
{
    if (!pixMap || !*pixMap || order < 1 || order > 4)
        return paramErr;
    Ptr base = nullptr;
    SInt16 rowBytes = 0, depth = 0, from = 0;
    Rect bounds{};
    if (!lg_qd_valid_pixmap(reinterpret_cast<const BitMap *>(*pixMap), &base, &rowBytes, &bounds, &depth, nullptr,
                            &from) ||
        depth <= 8)
        return paramErr;
    // Converts where the pixels lie, so the local copies of base, rowBytes and bounds are not
    // changed and need not be written back to the map. pmReserved is set afterwards, because the
    // old order is needed to read the pixels.
    lg_qd_convert_byte_order(&base, &rowBytes, &bounds, depth, from, depth, order, false);
    (**pixMap).pmReserved = order;
    return 0;
}

SInt16 lg_darudivo_scale_for_dpi(GrafPtr port, double scale)
{
    if (!port)
        return 0;
    // A port on the screen's own pixels changes the scale of the whole screen, not of that port
    // alone.
    if (lg_qd_port_base(port) == ScrnBase) {
        lg_qd_hooks.set_screen_scale(scale);
        return 1;
    }
    // An off-screen colour port records the scale as a 16.16 fixed number, 1.5 being 98304. A
    // classic one has no field for it, so the answer is 0.
    if (CGrafPtr c = colour(port)) {
        if (c->portPixMap && *c->portPixMap)
            (**c->portPixMap).hRes = static_cast<Fixed>(scale * 65536.0);
        return 1;
    }
    return 0;
}
