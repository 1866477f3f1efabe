/* Colour QuickDraw's records: colour tables, pixel maps, pixel patterns,
 * colour cursors, graphics devices and the device list. Every record is a
 * relocatable block in the native layout; resource data arrive converted. */
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/colour_internal.h"
#include "toolbox/quickdraw/ink.h"
#include "toolbox/quickdraw/quickdraw.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/gui/gui.h"

#include <mac/Memory.h>
#include <mac/Resources.h>

#include <cstring>

// Builds, copies and frees the handle-based records of Colour QuickDraw and keeps the device's
// procedure lists. The constructors claim all their blocks before linking them and release them
// again if one is missing. Disposing of a pixel map or pattern first clears the references colour
// ports hold to it, then frees its parts, and the record itself last. lg_qd_initgdevice takes the
// screen's shape from RowBits, ColLines and the stored byte order, so these have to be set before
// it runs. New pixel maps and the procedure lists depend on whichever device TheGDevice names at
// the time.
SInt16 RowBits = 0;
SInt16 ColLines = 0;

namespace {

// lg_qd_initgdevice copies this into pmReserved of the device's map, where the direct pixel
// conversions read it as their order.
SInt16 screen_pixel_byte_order = 0;

constexpr UInt8 kGrey[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

/* The memory error of the last failed call, or -108 when none is noted. */
SInt16 memory_error()
{
    // The fallback keeps a failed allocation from being noted as 0, which would read as success.
    const OSErr err = MemError();
    return err ? err : SInt16{memFullErr};
}

void dispose(Handle h)
{
    if (h)
        DisposeHandle(h);
}

/* A colour table of one zeroed entry (ctSize 0). */
CTabHandle new_small_ctab(SInt32 seed, UInt16 flags)
{
    // ctSize is the last index and not the count, so one entry means 0. The cleared block makes
    // that entry black with no flags set.
    auto h = reinterpret_cast<CTabHandle>(NewHandleClear(lg_qd_ctab_bytes(1)));
    if (!h)
        return nullptr;
    (**h).ctSeed = seed;
    (**h).ctFlags = static_cast<SInt16>(flags);
    (**h).ctSize = 0;
    return h;
}

/* Both lists are chains of {next, procedure} blocks headed in the device;
 * the two element kinds share their layout. */
static_assert(sizeof(SProcRec) == sizeof(CProcRec) && offsetof(SProcRec, srchProc) == offsetof(CProcRec, compProc));

// lg_qd_color2index and lg_qd_invertcolor read these same blocks as SProcRec and CProcRec, so the
// link has to stay first and the procedure second.
struct ProcElement {
    Handle next;
    void *proc;
};

/* Frees every element of a list and empties it. */
void empty_list(Handle *head)
{
    for (Handle e = *head; e;) {
        // The link must be read before its block is freed.
        Handle next = reinterpret_cast<ProcElement *>(*e)->next;
        DisposeHandle(e);
        e = next;
    }
    *head = nullptr;
}

} // namespace

SInt16 lg_darudivo_pixel_byte_order()
{
    return screen_pixel_byte_order;
}

void lg_qd_set_screen_pixel_byte_order(SInt16 order)
{
    screen_pixel_byte_order = order;
}

/* ---- Colour tables -------------------------------------------------------- */

CTabHandle lg_qd_getctable(SInt16 id)
{
    if (id <= 112 && (id & 0xE0) == 32) {
        // The low four bits of the id are the pixel size: 36 gives 16 entries and 40 gives 256.
        const SInt32 n = SInt32{1} << (id & 15);
        auto h = reinterpret_cast<CTabHandle>(NewHandle(static_cast<Size>(lg_qd_ctab_bytes(static_cast<std::size_t>(n)))));
        if (!h)
            return nullptr;
        ColorTable &t = **h;
        t.ctSeed = id;
        t.ctFlags = 0;
        t.ctSize = static_cast<SInt16>(n - 1);
        /* The step divides by the entry count, not by the gaps between
         * entries, so the ramp stops short of black before its last entry. */
        const SInt32 step = 65535 / n;
        // The ramp runs from white down to black. For id 34 there are 4 entries and the step is
        // 16383, which gives 65535, 49152, 32769 and then 0 by the special case.
        for (SInt32 i = 0; i < n; ++i) {
            const auto v = static_cast<UInt16>(i == n - 1 ? 0 : 65535 - i * step);
            t.ctTable[i] = {static_cast<SInt16>(i), {v, v, v}};
        }
        return h;
    }
    if (id < 128 && (id & 0xE0) == 64) {
        lg_warning("GetCTable: colour table %d is read as %d", id, id & ~64);
        // Id 72 becomes 8. The seed set below is the reduced id, so both numbers yield tables with
        // the same seed.
        id = static_cast<SInt16>(id & ~64);
    }
    Handle h = nullptr;
    if (!lg_resource_struct("clut", id, &h) || !h)
        return nullptr;
    auto t = reinterpret_cast<CTabHandle>(h);
    (**t).ctSeed = id;
    return t;
}

void lg_qd_disposectable(CTabHandle h)
{
    // The cache knows the table by its address, so it is flushed before that address can be used
    // again.
    lg_qd_colour_cache_flush();
    dispose(reinterpret_cast<Handle>(h));
}

/* ---- Pixel maps ----------------------------------------------------------- */

PixMapHandle lg_qd_newpixmap()
{
    auto pm = reinterpret_cast<PixMapHandle>(NewHandleClear(sizeof(PixMap)));
    if (!pm) {
        lg_qd_err = memory_error();
        return nullptr;
    }
    CTabHandle table = new_small_ctab(0, 0);
    if (!table) {
        lg_qd_err = memory_error();
        DisposeHandle(reinterpret_cast<Handle>(pm));
        return nullptr;
    }
    // The new map takes over the current device's geometry and depth but must put its own table
    // back afterwards. With the device's table left in it, disposing of this map would free a
    // table the device still uses. Without a device map the fields stay zero.
    if (GDHandle gd = TheGDevice; gd && (**gd).gdPMap)
        **pm = **(**gd).gdPMap;
    (**pm).pmTable = table;
    return pm;
}

void lg_qd_disposepixmap(PixMapHandle h)
{
    if (!h)
        return;
    lg_qd_colour_cache_flush();
    // A port that draws with this map gets nil in its place, so that none keeps a handle to a
    // freed block.
    lg_qd_for_each_colour_port([h](CGrafPtr port) {
        if (port->portPixMap == h)
            port->portPixMap = nullptr;
    });
    // The map owns its colour table. A caller that has put a shared table into pmTable must take
    // it out before disposing of the map.
    dispose(reinterpret_cast<Handle>((**h).pmTable));
    DisposeHandle(reinterpret_cast<Handle>(h));
}

namespace {

/* Gives dst the bytes of src (a handle copy into an existing handle):
 * false with the Memory Manager's error when dst cannot take them. */
bool copy_contents(Handle src, Handle dst)
{
    // A missing block on either side counts as success with nothing copied.
    if (!src || !dst)
        return true;
    const Size size = GetHandleSize(src);
    SetHandleSize(dst, size);
    if (MemError())
        return false;
    // Both handles are followed only after the resize, since that may have moved the blocks.
    std::memmove(*dst, *src, static_cast<std::size_t>(size));
    return true;
}

} // namespace

void lg_qd_copypixmap(PixMapHandle src, PixMapHandle dst)
{
    if (!src || !dst)
        return;
    // Copying the record overwrites pmTable, so dst's own handle is saved and put back. Only the
    // contents of the table are copied, and each map goes on owning a separate one.
    CTabHandle own = (**dst).pmTable;
    CTabHandle theirs = (**src).pmTable;
    **dst = **src;
    (**dst).pmTable = own;
    if (!own || !theirs)
        return;
    const Size size = GetHandleSize(reinterpret_cast<Handle>(theirs));
    if (size < 0)
        lg_error("lg_qd_copypixmap: memory error %d", static_cast<int>(size));
    SetHandleSize(reinterpret_cast<Handle>(own), size);
    // On failure dst keeps its former colours, although its other fields already come from src.
    if (const OSErr err = MemError()) {
        lg_warning("lg_qd_copypixmap: the colour table could not be copied (%d)", err);
        return;
    }
    std::memmove(*own, *theirs, static_cast<std::size_t>(size));
    // The copied bytes include the source's seed. A new one makes lookups treat the rewritten
    // table as changed.
    lg_qd_ctabchanged(own);
}

/* ---- Pixel patterns -------------------------------------------------------- */

void lg_qd_pixpat_drop_x_form(PixPatHandle h)
{
    Handle xdata = h && *h ? (**h).patXData : nullptr;
    // Only a block of exactly pointer size holds an X form. A new pattern's block has size 0, so
    // there is nothing to drop.
    if (!xdata || !*xdata || GetHandleSize(xdata) != static_cast<Size>(sizeof(std::uintptr_t)))
        return;
    std::uintptr_t pixmap = 0;
    std::memcpy(&pixmap, *xdata, sizeof pixmap);
    if (pixmap)
        lg_shape_pixpat_free(pixmap);
    // Clearing the stored value means a second call finds 0 and does not free the form twice.
    std::memset(*xdata, 0, sizeof pixmap);
}

PixPatHandle lg_qd_newpixpat()
{
    auto pp = reinterpret_cast<PixPatHandle>(NewHandleClear(sizeof(PixPat)));
    // Each block is requested only if the one before it was obtained, so testing the last handle
    // covers them all. On failure those after the break in the chain are nil and are skipped.
    PixMapHandle map = pp ? lg_qd_newpixmap() : nullptr;
    Handle data = map ? NewHandle(8) : nullptr;
    Handle xdata = data ? NewHandle(0) : nullptr;
    Handle xmap = xdata ? NewHandle(0) : nullptr;
    if (!xmap) {
        lg_warning("NewPixPat: out of memory");
        dispose(xdata);
        dispose(data);
        if (map)
            lg_qd_disposepixmap(map);
        dispose(reinterpret_cast<Handle>(pp));
        return nullptr;
    }
    std::memcpy(*data, kGrey, 8);
    PixPat &p = **pp;
    p.patType = 1;
    p.patMap = map;
    p.patData = data;
    p.patXData = xdata;
    p.patXValid = 0;
    p.patXMap = xmap;
    std::memcpy(p.pat1Data.pat, kGrey, 8);
    return pp;
}

void lg_qd_disposepixpat(PixPatHandle h)
{
    if (!h)
        return;
    // A port can name the same pattern in three places, and each is cleared on its own.
    lg_qd_for_each_colour_port([h](CGrafPtr port) {
        if (port->bkPixPat == h)
            port->bkPixPat = nullptr;
        if (port->pnPixPat == h)
            port->pnPixPat = nullptr;
        if (port->fillPixPat == h)
            port->fillPixPat = nullptr;
    });
    // Has to precede the disposal of patXData, because that block holds the only reference to the
    // X form read here.
    lg_qd_pixpat_drop_x_form(h);
    dispose((**h).patXMap);
    dispose((**h).patData);
    dispose((**h).patXData);
    if ((**h).patMap)
        lg_qd_disposepixmap((**h).patMap);
    DisposeHandle(reinterpret_cast<Handle>(h));
}

void lg_qd_copypixpat(PixPatHandle src, PixPatHandle dst)
{
    if (!src || !dst)
        return;
    (**dst).patType = (**src).patType;
    if ((**src).patMap && (**dst).patMap)
        lg_qd_copypixmap((**src).patMap, (**dst).patMap);
    /* The X form belongs to its pattern alone: the copy drops its own and
     * makes one from its pixels when it is first drawn with. */
    lg_qd_pixpat_drop_x_form(dst);
    Handle from = (**src).patData, to = (**dst).patData;
    if (from && GetHandleSize(from) < 0)
        lg_error("lg_qd_copypixpat: memory error %d", static_cast<int>(GetHandleSize(from)));
    // If the resize fails, the call ends before patXValid and pat1Data are touched, while the type
    // and pixel map have already been copied.
    if (!copy_contents(from, to)) {
        lg_warning("lg_qd_copypixpat: a pattern handle could not be resized (%d)", MemError());
        return;
    }
    (**dst).patXValid = -1;
    (**dst).pat1Data = (**src).pat1Data;
}

PixPatHandle lg_qd_getpixpat(SInt16 id)
{
    Handle h = nullptr;
    if (!lg_resource_struct("ppat", id, &h))
        return nullptr;
    return reinterpret_cast<PixPatHandle>(h);
}

/* ---- Cursors, patterns and pictures ---------------------------------------- */

CCrsrHandle lg_qd_getccursor(SInt16 id)
{
    Handle h = nullptr;
    if (!lg_resource_struct("crsr", id, &h))
        return nullptr;
    return reinterpret_cast<CCrsrHandle>(h);
}

void lg_qd_setccursor(CCrsrHandle h)
{
    if (!h)
        return;
    // Just the one-bit image, the mask and the hot spot are used, so the cursor is shown in black
    // and white.
    Cursor c{};
    std::memcpy(c.data, (**h).crsr1Data, sizeof c.data);
    std::memcpy(c.mask, (**h).crsrMask, sizeof c.mask);
    c.hotSpot = (**h).crsrHotSpot;
    SetCursor(&c);
}

void lg_qd_disposeccursor(CCrsrHandle h)
{
    if (!h)
        return;
    if ((**h).crsrType >= 0)
        dispose((**h).crsrXHandle);
    dispose((**h).crsrData);
    dispose((**h).crsrXData);
    if ((**h).crsrMap)
        lg_qd_disposepixmap((**h).crsrMap);
    DisposeHandle(reinterpret_cast<Handle>(h));
}

PatHandle lg_qd_getpattern(SInt16 id)
{
    Handle h = GetResource(0x50415420 /* 'PAT ' */, id);
    // A missing pattern is reported by the nil handle alone, as ResErr is cleared.
    // lg_qd_getpicture does the same, while lg_qd_getcursor leaves ResErr as GetResource set it.
    if (!h)
        ResErr = noErr;
    return reinterpret_cast<PatHandle>(h);
}

CursHandle lg_qd_getcursor(SInt16 id)
{
    return reinterpret_cast<CursHandle>(GetResource(0x43555253 /* 'CURS' */, id));
}

PicHandle lg_qd_getpicture(SInt16 id)
{
    Handle h = GetResource(0x50494354 /* 'PICT' */, id);
    if (!h)
        ResErr = noErr;
    return reinterpret_cast<PicHandle>(h);
}

/* ---- Graphics devices -------------------------------------------------------- */

GDHandle lg_qd_newgdevice(SInt16 refNum, SInt32 mode)
{
    auto gd = reinterpret_cast<GDHandle>(NewHandleClear(sizeof(GDevice)));
    auto itab = gd ? reinterpret_cast<ITabHandle>(NewHandleClear(sizeof(ITab))) : nullptr;
    auto pm = itab ? reinterpret_cast<PixMapHandle>(NewHandleClear(sizeof(PixMap))) : nullptr;
    CTabHandle table = nullptr;
    if (pm && mode == -1)
        table = new_small_ctab(0, kLgEntryProtected);
    // A missing table is an error only for mode -1; in the other modes lg_qd_initgdevice supplies
    // it later. As the requests are chained, a nil pm covers failures of the first two blocks too.
    if (!pm || (mode == -1 && !table)) {
        lg_qd_err = memory_error();
        dispose(reinterpret_cast<Handle>(pm));
        dispose(reinterpret_cast<Handle>(itab));
        dispose(reinterpret_cast<Handle>(gd));
        return nullptr;
    }
    (**gd).gdITable = itab;
    (**gd).gdPMap = pm;
    (**gd).gdRefNum = refNum;
    // Mode -1 gives a device with a one-entry table and a fresh seed, whose pixel map is otherwise
    // left zeroed.
    if (mode == -1) {
        (**table).ctSeed = lg_qd_getctseed();
        (**pm).pmTable = table;
        (**gd).gdMode = -1;
    } else {
        // The pixel map must already be linked, because lg_qd_initgdevice fills it in through
        // gdPMap.
        lg_qd_initgdevice(refNum, mode, gd);
    }
    return gd;
}

void lg_qd_initgdevice(SInt16 refNum, SInt32 mode, GDHandle gdh)
{
    if (!gdh)
        return;
    const bool colour = gui_app_get(kGaColourDevice) != 0;
    // This reference is good only until something allocates memory. The code below therefore goes
    // through gdh again, since making the colour table can move the device's block.
    GDevice &d0 = **gdh;
    d0.gdRefNum = refNum;
    d0.gdID = 0;
    // Bit 0 tells a colour device from a grey one. Bit 15 is among those set, and
    // lg_qd_getmaxdevice passes over devices without it.
    d0.gdFlags = static_cast<UInt16>(0xE000 | (colour ? 1 : 0));
    const std::intptr_t kind = gui_app_get(kGaDeviceKind);
    SInt16 type = kind == 0 ? 0 : kind == 2 ? 2 : 1;
    SInt16 size = 1;
    switch (mode) {
    // One-bit mode overrides the device kind, so it uses a colour table even on a direct screen.
    case 128: size = 1; type = 1; break;
    case 129: size = 2; break;
    case 130: size = 4; break;
    case 131: size = 8; break;
    case 132: size = 16; break;
    case 133: size = 32; break;
    default: size = 1; break;
    }
    (**gdh).gdType = type;

    CTabHandle table = nullptr;
    SInt16 pixelType = 0, cmpCount = 1, cmpSize = size;
    if (type != 2) {
        (**gdh).gdResPref = 4;
        // At 8 bits a colour device reads colour table 8, while a grey one asks for id 40 and gets
        // the computed ramp.
        table = lg_qd_getctable(static_cast<SInt16>(colour ? size : size + 32));
        if (table) {
            (**table).ctFlags = static_cast<SInt16>((**table).ctFlags | kLgEntryProtected);
            // lg_qd_makeitable and the lookups read flags from value, so the index numbers that
            // the grey ramp stores there have to go.
            for (SInt16 i = 0; i <= (**table).ctSize; ++i)
                (**table).ctTable[i].value = 0;
        }
    } else {
        (**gdh).gdResPref = 0;
        pixelType = 16;
        cmpCount = 3;
        // Three components of 5 bits fill 15 of the 16 bits; the other direct depth has 8 bits for
        // each.
        cmpSize = size == 16 ? 5 : 8;
        table = new_small_ctab(size == 16 ? 15 : 24, 0);
        if (table && size == 16) {
            std::uint32_t r = 0, g = 0, b = 0;
            gui_visual_masks(&r, &g, &b);
            /* Only a 16-bit visual's masks describe 16-bit pixels: a deeper
             * visual's would put the components outside the pixel. */
            if (r && g && b && ((r | g | b) >> 16) == 0)
                lg_qd_direct16_masks = {r, g, b};
        }
    }
    if (!table)
        lg_error("InitGDevice: can't find color table");

    // HandToHand replaces copy with the handle of the duplicate, so table still names the first
    // block and can be freed whether or not the duplication worked.
    Handle copy = reinterpret_cast<Handle>(table);
    ReserveMem(GetHandleSize(copy));
    const OSErr err = HandToHand(&copy);
    DisposeHandle(reinterpret_cast<Handle>(table));
    if (err != noErr) {
        lg_warning("InitGDevice: the colour table could not be copied (%d)", err);
        return;
    }
    HLock(copy);

    PixMapHandle pm = (**gdh).gdPMap;
    if (pm) {
        PixMap &p = **pm;
        // Rect runs top, left, bottom, right, so the number of lines comes before the width.
        p.bounds = {0, 0, ColLines, RowBits};
        p.pmVersion = 4;
        p.packType = 0;
        p.packSize = 0;
        // A fixed-point number has its whole part in the upper 16 bits: 72 dots per inch become
        // 0x00480000.
        p.hRes = static_cast<Fixed>(static_cast<UInt32>(ScrHRes) << 16);
        p.vRes = static_cast<Fixed>(static_cast<UInt32>(ScrVRes) << 16);
        p.pixelType = pixelType;
        p.pixelSize = size;
        p.cmpCount = cmpCount;
        p.cmpSize = cmpSize;
        p.planeBytes = 0;
        p.pmTable = reinterpret_cast<CTabHandle>(copy);
        p.pmReserved = lg_darudivo_pixel_byte_order();
        // Rows are rounded up to a multiple of four bytes, and the top bit marks the record as a
        // pixel map. A width of 101 at 8 bits is 808 bits, hence 26 longs or 104 bytes, stored as
        // 0x8068.
        p.rowBytes = static_cast<SInt16>(((RowBits * size + 31) >> 5) * 4 | 0x8000);
        p.baseAddr = lg_qd_screen_base();
        (**gdh).gdRect = p.bounds;
    } else {
        // Without a pixel map there is no owner for the copy.
        DisposeHandle(copy);
    }
    GDevice &d = **gdh;
    d.gdRefCon = 0;
    d.gdMode = mode;
    d.gdCCBytes = 0;
    d.gdCCDepth = 0;
    d.gdReserved = 0;
}

void lg_qd_disposegdevice(GDHandle h)
{
    if (!h)
        return;
    lg_qd_colour_cache_flush();
    dispose(reinterpret_cast<Handle>((**h).gdITable));
    if ((**h).gdPMap)
        lg_qd_disposepixmap((**h).gdPMap);
    // The elements belong to the device and go with it; the procedures they point to are not
    // touched.
    empty_list(reinterpret_cast<Handle *>(&(**h).gdSearchProc));
    empty_list(reinterpret_cast<Handle *>(&(**h).gdCompProc));
    DisposeHandle(reinterpret_cast<Handle>(h));
}

GDHandle lg_qd_getdevicelist()
{
    return DeviceList;
}

GDHandle lg_qd_getmaindevice()
{
    return MainDevice;
}

GDHandle lg_qd_getgdevice()
{
    return TheGDevice;
}

void lg_qd_setgdevice(GDHandle h)
{
    // The colour cache needs no flush here, since lg_qd_color2index compares the device it was
    // filled for.
    TheGDevice = h;
}

GDHandle lg_qd_getnextdevice(GDHandle h)
{
    return h ? (**h).gdNextGD : nullptr;
}

GDHandle lg_qd_getmaxdevice(const Rect *rect)
{
    if (!rect)
        return nullptr;
    GDHandle best = nullptr;
    SInt16 depth = 0;
    for (GDHandle d = DeviceList; d; d = (**d).gdNextGD) {
        if (!((**d).gdFlags & 0x8000) || !(**d).gdPMap)
            continue;
        const Rect &g = (**d).gdRect;
        // The overlap must have an area: a rectangle that ends at 640 does not meet a device that
        // begins there.
        const bool meets = std::max(g.left, rect->left) < std::min(g.right, rect->right) &&
                           std::max(g.top, rect->top) < std::min(g.bottom, rect->bottom);
        // Only a greater depth replaces the current choice, so among equal ones the first in the
        // list wins.
        if (meets && (!best || (**(**d).gdPMap).pixelSize > depth)) {
            best = d;
            depth = (**(**d).gdPMap).pixelSize;
        }
    }
    return best;
}

void lg_qd_setdeviceattribute(GDHandle gdh, SInt16 bit, Boolean value)
{
    // The flags have 16 bits, so any other bit number is ignored here and reads as false in
    // lg_qd_testdeviceattribute.
    if (!gdh || bit < 0 || bit > 15)
        return;
    const auto mask = static_cast<UInt16>(1u << bit);
    (**gdh).gdFlags = static_cast<UInt16>(value ? (**gdh).gdFlags | mask : (**gdh).gdFlags & ~mask);
}

Boolean lg_qd_testdeviceattribute(GDHandle gdh, SInt16 bit)
{
    if (!gdh || bit < 0 || bit > 15)
        return false;
    return ((**gdh).gdFlags >> bit) & 1;
}

void lg_qd_deviceloop(RgnHandle, DeviceLoopDrawingUPP proc, SRefCon userData, DeviceLoopFlags)
{
    GDHandle gd = TheGDevice;
    if (!proc || !gd)
        return;
    // The procedure is called once, for TheGDevice, and a device without a pixel map is reported
    // with depth 0.
    const SInt16 depth = (**gd).gdPMap ? (**(**gd).gdPMap).pixelSize : 0;
    proc(depth, static_cast<SInt16>((**gd).gdFlags), gd, userData);
}

/* ---- Search and complement procedures ------------------------------------- */

namespace {

Handle *list_head(bool search)
{
    GDHandle gd = TheGDevice;
    if (!gd)
        return nullptr;
    // The result points into the device's relocatable block, so it must be fetched again after
    // anything that allocates.
    return search ? reinterpret_cast<Handle *>(&(**gd).gdSearchProc) : reinterpret_cast<Handle *>(&(**gd).gdCompProc);
}

void push_proc(bool search, void *proc, const char *name)
{
    Handle *head = list_head(search);
    if (!head)
        return;
    Handle e = NewHandle(sizeof(ProcElement));
    head = list_head(search); /* the device may have moved */
    if (!e) {
        lg_warning("%s: out of memory, the list is emptied", name);
        // Running out of memory costs the device all its procedures of this kind, not just the new
        // one.
        empty_list(head);
        return;
    }
    auto *el = reinterpret_cast<ProcElement *>(*e);
    // New elements go in front, so the procedure added last is asked first.
    el->next = *head;
    el->proc = proc;
    *head = e;
}

void unlink_proc(bool search, void *proc)
{
    Handle *head = list_head(search);
    if (!head)
        return;
    // link is the place that holds the handle of e, either the list head or the previous element's
    // next field, so the first element needs no case of its own.
    Handle *link = head;
    for (Handle e = *head; e; e = reinterpret_cast<ProcElement *>(*e)->next) {
        if (reinterpret_cast<ProcElement *>(*e)->proc == proc) {
            *link = reinterpret_cast<ProcElement *>(*e)->next;
            DisposeHandle(e);
            if (const OSErr err = MemError()) {
                if (search)
                    lg_error("lg_qd_delsearch: memory error %d", err);
                lg_error("lg_qd_delcomp: memory error %d", err);
            }
            // Only the first match goes. A procedure added twice has to be removed twice.
            return;
        }
        link = &reinterpret_cast<ProcElement *>(*e)->next;
    }
}

} // namespace

// Acts on the device that is current at the time of the call and does nothing without one. The
// matching lg_qd_delsearch must run with the same device current, or it searches another list.
void lg_qd_addsearch(ColorSearchUPP proc)
{
    push_proc(true, reinterpret_cast<void *>(proc), "AddSearch");
}

void lg_qd_addcomp(ColorComplementUPP proc)
{
    push_proc(false, reinterpret_cast<void *>(proc), "AddComp");
}

void lg_qd_delsearch(ColorSearchUPP proc)
{
    unlink_proc(true, reinterpret_cast<void *>(proc));
}

void lg_qd_delcomp(ColorComplementUPP proc)
{
    unlink_proc(false, reinterpret_cast<void *>(proc));
}
