/* Offscreen graphics worlds: a colour port whose pixels live in a
 * relocatable block, with its own pixel map, colour table, inverse table
 * and, unless the caller shares one, its own device. */
#include "toolbox/quickdraw/gworld.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/core/memory.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/colour_internal.h"
#include "toolbox/quickdraw/image.h"
#include "toolbox/quickdraw/ports.h"

#include <mac/Memory.h>

#include <algorithm>
#include <cstring>

namespace {

// Request bits of lg_qd_newgworld: make the pixels purgeable, share the caller's device, take the
// pixels from temporary memory. lg_qd_updategworld refuses them from its own caller and derives
// them from the old world.
constexpr GWorldFlags kPurgeable = 1, kUseDevice = 2, kTempMemory = 4;
/* The 14 bits of rowBytes that hold the count. */
constexpr SInt32 kMaxRowBytes = 0x3FFF;

// The power of two behind a pixel depth, so that a width shifted left by it is a count of bits:
// 100 pixels at depth 8 are 100 << 3 = 800 bits. Depths such as 3 or 24 give -1, which must be
// tested before shifting.
int depth_shift(SInt16 depth)
{
    switch (depth) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    case 16: return 4;
    case 32: return 5;
    default: return -1;
    }
}

// The top two bits mark a colour port and bit 0 a graphics world. lg_qd_newgworld sets bit 0 as
// its last step, so a half-made world does not pass.
bool is_world(const void *port)
{
    return port && (static_cast<UInt16>(static_cast<const CGrafPort *>(port)->portVersion) & 0xC001) == 0xC001;
}

// The answer points into a relocatable block, so it holds only until memory moves. The size test
// rejects a grafVars that was not grown to the world's record.
lg_qd_gworld_vars *vars_of(CGrafPtr world)
{
    if (!world->grafVars || !*world->grafVars ||
        GetHandleSize(world->grafVars) < static_cast<Size>(sizeof(lg_qd_gworld_vars)))
        return nullptr;
    return reinterpret_cast<lg_qd_gworld_vars *>(*world->grafVars);
}

/* The pixel handle of an offscreen pixmap, whether locked or not. */
Handle pixel_handle(PixMapHandle pm)
{
    if (!pm || !*pm)
        return nullptr;
    // Version 2 means unlocked, and baseAddr is the handle itself. Version 1 means locked, and
    // baseAddr is the dereferenced address, from which the handle has to be recovered.
    if ((**pm).pmVersion == 2)
        return reinterpret_cast<Handle>((**pm).baseAddr);
    if ((**pm).pmVersion == 1 && (**pm).baseAddr)
        return RecoverHandle((**pm).baseAddr);
    return nullptr;
}

// Records the error for later inquiry and returns it, so that the global and the function result
// agree.
QDErr fail(QDErr err)
{
    lg_qd_err = err;
    return err;
}

/* A world's pixels: when they have the screen's depth, in image memory the
 * window server reads in place, so that copying them to a window sends them
 * where they lie instead of copying them into the segment first; else, or
 * when there is no room there, an ordinary handle. */
Handle new_pixels(Size size, SInt16 depth)
{
    if (MainDevice && *MainDevice && (**MainDevice).gdPMap && *(**MainDevice).gdPMap &&
        (**(**MainDevice).gdPMap).pixelSize == depth)
        if (Handle h = lg_memory_newhandle_placed(size, lg_darudivo_shm_take_pixels, lg_darudivo_shm_free))
            return h;
    return NewHandle(size);
}

// The copy belongs to the world and is disposed with it, while the caller keeps the original. The
// seed is copied along, so both tables still compare as the same colours.
CTabHandle copy_table(CTabHandle t)
{
    if (!t || !*t)
        return nullptr;
    const Size n = GetHandleSize(reinterpret_cast<Handle>(t));
    // The source is dereferenced only after this allocation, which may move it.
    auto h = reinterpret_cast<CTabHandle>(NewHandle(n));
    if (h)
        std::memcpy(*h, *t, static_cast<std::size_t>(n));
    return h;
}

} // namespace

// Settles depth and geometry first, then makes the pixels, pixel map, colour tables and device,
// and opens the port last to swap the pixel map in. A failure on the way disposes what was made so
// far; *offscreen is written only on success.
QDErr lg_qd_newgworld(GWorldPtr *offscreen, SInt16 depth, const Rect *bounds, CTabHandle cTable, GDHandle aGDevice,
                      GWorldFlags flags)
{
    if (!offscreen || !bounds || bounds->bottom <= bounds->top || bounds->right <= bounds->left)
        return fail(paramErr);
    // Only the range is checked here; a depth inside it that is no power of two fails at
    // depth_shift below.
    if (depth < 0 || depth > 32)
        return fail(cDepthErr);
    if ((flags & kUseDevice) && depth > 0 && !aGDevice)
        return fail(paramErr);

    // The depth as requested, kept because depth is overwritten below: the standard colour table
    // is fetched only when the caller named a depth.
    const SInt16 asked = depth;
    // Cleared so that the memFullErr test after the colour tables are built sees an error of this
    // call, not an earlier one.
    lg_qd_err = 0;
    const SInt32 width = bounds->right - bounds->left, height = bounds->bottom - bounds->top;
    Rect port_rect = *bounds;
    // The device whose colour table is copied when nothing else supplies one.
    GDHandle model = TheGDevice;
    SInt32 offset = 0;
    if (depth > 0) {
        if (flags & kUseDevice) {
            model = aGDevice;
            // A shared device decides the depth, whatever positive depth was passed.
            depth = (**(**aGDevice).gdPMap).pixelSize;
        }
    } else {
        // Depth 0 takes the bounds as global coordinates and uses the deepest screen they touch,
        // or the main one when they touch none. The port itself then starts at (0, 0).
        model = GetMaxDevice(bounds);
        if (!model)
            model = MainDevice;
        if (!model || !*model)
            return fail(paramErr);
        port_rect = {0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
        depth = (**(**model).gdPMap).pixelSize;
        // How far the bounds lie from the device's left edge; it serves only for the alignment
        // below.
        offset = bounds->left - (**model).gdRect.left;
    }
    const int shift = depth_shift(depth);
    if (shift < 0)
        return fail(cDepthErr);
    /* The left edge moves so that a pixel keeps its bit position in a
     * 32-bit word of the device; the row bytes cover the bounds so moved. */
    const SInt32 align = ((offset << shift) & 31) >> shift;
    Rect pix_bounds = port_rect;
    // For example, at depth 8 with an offset of 5, (5 << 3) & 31 is 8 bits, one pixel, so the left
    // edge goes from 0 to -1.
    pix_bounds.left = static_cast<SInt16>(pix_bounds.left - align);
    // Rounds the bits of a row up to whole 32-bit words and gives bytes. A width of 100 with one
    // pixel of alignment at depth 8 is 808 bits, 26 words, 104 bytes.
    const SInt32 row_bytes = (((width + align) << shift) + 31) >> 5 << 2;
    // The two top bits of rowBytes are flags, so a larger count would spill into them. As rows are
    // multiples of 4, the longest accepted is 16380 bytes.
    if (row_bytes > kMaxRowBytes)
        return fail(paramErr);

    Handle block = NewHandleClear(static_cast<Size>(sizeof(CGrafPort)));
    if (!block)
        return fail(MemError() ? MemError() : static_cast<OSErr>(memFullErr));
    // The world is handed out as a plain pointer into this block, so the block stays locked for
    // the world's whole life. Disposal finds the handle again from that pointer.
    HLock(block);
    auto *port = reinterpret_cast<CGrafPort *>(*block);

    Handle pixels = (flags & kTempMemory) ? nullptr : new_pixels(static_cast<Size>(row_bytes) * height, depth);
    if (flags & kTempMemory) {
        OSErr err = noErr;
        pixels = TempNewHandle(static_cast<Size>(row_bytes) * height, &err);
    }
    auto pm = reinterpret_cast<PixMapHandle>(NewHandleClear(static_cast<Size>(sizeof(PixMap))));
    if (!pixels || !pm) {
        // MemError is read before the disposals, since they set it too.
        const OSErr err = MemError() ? MemError() : static_cast<OSErr>(memFullErr);
        if (pixels)
            DisposeHandle(pixels);
        if (pm)
            DisposeHandle(reinterpret_cast<Handle>(pm));
        DisposeHandle(block);
        return fail(err);
    }
    // Moved to the top of the heap while still unlocked, so that locking the pixels later does not
    // split the free space.
    MoveHHi(pixels);
    if (flags & kPurgeable)
        HPurge(pixels);

    PixMap &p = **pm;
    // With version 2 the base address field carries the handle; lg_qd_lockpixels replaces it by
    // the real address.
    p.baseAddr = reinterpret_cast<Ptr>(pixels);
    // The high bit tells QuickDraw that this is a pixel map and not a bitmap.
    p.rowBytes = static_cast<SInt16>(row_bytes | 0x8000);
    p.bounds = pix_bounds;
    p.pmVersion = 2;
    // 72 pixels per inch as a Fixed number: 0x48 is 72 in the upper word.
    p.hRes = p.vRes = 0x480000;
    p.pixelSize = depth;
    CTabHandle table = nullptr;
    ITabHandle itab = nullptr;
    // False when the table is the shared device's, which must outlive the world and is not
    // disposed on failure.
    bool own_table = true;
    if (depth < 16) {
        p.pixelType = 0;
        p.cmpCount = 1;
        p.cmpSize = depth;
        if (flags & kUseDevice) {
            table = (**(**aGDevice).gdPMap).pmTable;
            own_table = false;
        } else if (cTable) {
            table = copy_table(cTable);
        } else if (asked > 0) {
            table = GetCTable(depth);
        }
        // Reached when no table was given for depth 0, and also when copying or fetching one
        // failed.
        if (!table && own_table)
            table = copy_table(lg_qd_device_ctab(model));
        if (!(flags & kUseDevice)) {
            itab = reinterpret_cast<ITabHandle>(NewHandleClear(8));
            // The inverse table is built at 4 bits per colour component, the resolution that
            // gdResPref records for the device below.
            if (itab && table)
                MakeITable(table, itab, 4);
        }
    } else {
        p.pixelType = 16;
        p.cmpCount = 3;
        p.cmpSize = depth == 16 ? 5 : 8;
        // Direct pixels need no colour entries, but the table's seed still identifies the format.
        // lg_qd_updategworld expects the same 15 and 24 when it looks for a change of colours.
        table = reinterpret_cast<CTabHandle>(NewHandleClear(16));
        if (table)
            (**table).ctSeed = depth == 16 ? 15 : 24;
        itab = reinterpret_cast<ITabHandle>(NewHandleClear(8));
        p.pmReserved = lg_darudivo_pixel_byte_order();
    }
    p.pmTable = table;
    if (!table || (!(flags & kUseDevice) && !itab) || lg_qd_err == memFullErr) {
        const OSErr err = memFullErr;
        if (itab)
            DisposeHandle(reinterpret_cast<Handle>(itab));
        if (table && own_table)
            DisposeHandle(reinterpret_cast<Handle>(table));
        DisposeHandle(pixels);
        DisposeHandle(reinterpret_cast<Handle>(pm));
        DisposeHandle(block);
        return fail(err);
    }

    GDHandle device = aGDevice;
    if (!(flags & kUseDevice)) {
        // The world's own device shares the port's pixel map instead of holding a copy, so that
        // map must be disposed only once.
        device = reinterpret_cast<GDHandle>(NewHandleClear(static_cast<Size>(sizeof(GDevice))));
        if (!device) {
            DisposeHandle(reinterpret_cast<Handle>(itab));
            DisposeHandle(reinterpret_cast<Handle>(table));
            DisposeHandle(pixels);
            DisposeHandle(reinterpret_cast<Handle>(pm));
            DisposeHandle(block);
            return fail(memFullErr);
        }
        GDevice &g = **device;
        g.gdType = depth > 8 ? 2 : 0;
        g.gdITable = itab;
        g.gdResPref = depth > 8 ? 0 : 4;
        g.gdFlags = static_cast<UInt16>(0x4000 | (depth > 1 ? 1 : 0));
        g.gdPMap = pm;
        g.gdRect = pix_bounds;
        g.gdMode = -1;
    }

    // OpenCPort sets the port up from the current device and makes it the current port. The
    // world's device is therefore installed just for the call, and both settings are put back
    // before any failure is handled.
    GDHandle saved_device = TheGDevice;
    GrafPtr saved_port = nullptr;
    GetPort(&saved_port);
    TheGDevice = device;
    OpenCPort(port);
    TheGDevice = saved_device;
    SetPort(saved_port);
    // OpenCPort returns no result; missing handles in the port are what shows that it ran out of
    // memory.
    if (!port->portPixMap || !port->grafVars) {
        lg_qd_gworld_dispose(port, device, !(flags & kUseDevice), pm, own_table);
        return fail(memFullErr);
    }
    /* The port draws into the world's own pixel map. */
    DisposeHandle(reinterpret_cast<Handle>(port->portPixMap));
    port->portPixMap = pm;
    port->portRect = port_rect;
    RectRgn(port->visRgn, &port_rect);
    // Grown to hold the world's record behind the ordinary colour port fields. vars_of answers
    // null until this has succeeded.
    SetHandleSize(port->grafVars, static_cast<Size>(sizeof(lg_qd_gworld_vars)));
    if (MemError() != noErr) {
        lg_qd_gworld_dispose(port, device, !(flags & kUseDevice), pm, own_table);
        return fail(memFullErr);
    }
    lg_qd_gworld_vars *v = vars_of(port);
    v->device = device;
    v->ownDevice = (flags & kUseDevice) ? 0 : 1;
    v->tempMemory = (flags & kTempMemory) ? 1 : 0;
    // From here on is_world accepts the port.
    port->portVersion = static_cast<SInt16>(static_cast<UInt16>(port->portVersion) | 1);
    *offscreen = port;
    lg_qd_err = 0;
    return 0;
}

// The parts are passed in rather than read from the port, because lg_qd_newgworld also calls this
// for a port whose pixel map and record are not yet in place.
void lg_qd_gworld_dispose(CGrafPtr port, GDHandle device, bool ownDevice, PixMapHandle pm, bool ownTable)
{
    // The pixels go first, as finding their handle needs the pixel map. pixel_handle copes with
    // locked and unlocked maps alike.
    if (Handle pixels = pixel_handle(pm))
        DisposeHandle(pixels);
    if (pm && *pm && ownTable && (**pm).pmTable)
        DisposeHandle(reinterpret_cast<Handle>((**pm).pmTable));
    if (ownDevice && device) {
        // The current device must not be left pointing at a block about to be disposed.
        if (TheGDevice == device)
            TheGDevice = MainDevice;
        if ((**device).gdITable)
            DisposeHandle(reinterpret_cast<Handle>((**device).gdITable));
        DisposeHandle(reinterpret_cast<Handle>(device));
    }
    /* CloseCPort disposes the port's pixel map: the world's. */
    if (port->portPixMap != pm && pm)
        DisposeHandle(reinterpret_cast<Handle>(pm));
    // Asked before CloseCPort, so that a world disposed while it is the current port leaves no
    // port current instead of a dangling one.
    GrafPtr current = nullptr;
    GetPort(&current);
    CloseCPort(port);
    if (current == reinterpret_cast<GrafPtr>(port))
        SetPort(nullptr);
    DisposeHandle(RecoverHandle(reinterpret_cast<Ptr>(port)));
}

// Null and ordinary ports are ignored, as is_world rejects them.
void lg_qd_disposegworld(GWorldPtr world)
{
    if (!is_world(world))
        return;
    lg_qd_gworld_vars *v = vars_of(world);
    GDHandle device = v ? v->device : nullptr;
    const bool own = v && v->ownDevice;
    PixMapHandle pm = world->portPixMap;
    // An indexed world on a shared device uses that device's colour table, so the table is
    // released only along with a device of its own.
    const bool own_table = own;
    lg_qd_gworld_dispose(world, device, own, pm, own_table);
}

void lg_qd_getgworld(CGrafPtr *port, GDHandle *gdh)
{
    GrafPtr p = nullptr;
    GetPort(&p);
    if (port)
        *port = reinterpret_cast<CGrafPtr>(p);
    // For a world the answer is its own device, even if the current device was changed since.
    // Either result pointer may be null.
    if (gdh)
        *gdh = is_world(p) ? lg_qd_getgworlddevice(reinterpret_cast<CGrafPtr>(p)) : TheGDevice;
}

// When the port is a world, gdh is ignored and may be null; otherwise it becomes the current
// device unchanged.
void lg_qd_setgworld(CGrafPtr port, GDHandle gdh)
{
    TheGDevice = is_world(port) ? lg_qd_getgworlddevice(port) : gdh;
    SetPort(reinterpret_cast<GrafPtr>(port));
}

// Anything that is not a world answers the current device.
GDHandle lg_qd_getgworlddevice(GWorldPtr world)
{
    if (is_world(world))
        if (lg_qd_gworld_vars *v = vars_of(world))
            return v->device;
    return TheGDevice;
}

PixMapHandle lg_qd_getgworldpixmap(GWorldPtr port)
{
    // Only the two colour port bits are tested, so any colour port gives its pixel map and not
    // just a world; an old-style port gives null.
    return port && (static_cast<UInt16>(port->portVersion) & 0xC000) == 0xC000 ? port->portPixMap : nullptr;
}

Boolean lg_qd_lockpixels(PixMapHandle pm)
{
    // A map that is already locked succeeds unchanged. Locks are not counted, so a single unlock
    // undoes several of them.
    if (!pm || !*pm || (**pm).pmVersion != 2)
        return 1;
    auto h = reinterpret_cast<Handle>((**pm).baseAddr);
    // A null master pointer means that the pixels were purged: the caller gets 0 and has no pixels
    // to draw into.
    if (!h || !*h)
        return 0;
    // The handle is locked before its address is stored, since baseAddr is a plain pointer from
    // then on and would go stale if the block moved.
    HLock(h);
    (**pm).baseAddr = *h;
    (**pm).pmVersion = 1;
    /* The caller may write the pixels now: not before the server has read
     * what was sent of them in place. */
    lg_darudivo_shm_await_read(*h);
    return 1;
}

// Turns a version 1 map back into version 2. An address taken while the pixels were locked may go
// stale afterwards.
void lg_qd_unlockpixels(PixMapHandle pm)
{
    if (!pm || !*pm || (**pm).pmVersion != 1)
        return;
    Handle h = RecoverHandle((**pm).baseAddr);
    if (!h)
        return;
    HUnlock(h);
    (**pm).baseAddr = reinterpret_cast<Ptr>(h);
    (**pm).pmVersion = 2;
}

// Works on locked pixels as well; the Memory Manager does not purge a block while it stays locked.
void lg_qd_allowpurgepixels(PixMapHandle pm)
{
    if (Handle h = pixel_handle(pm))
        HPurge(h);
}

void lg_qd_nopurgepixels(PixMapHandle pm)
{
    if (Handle h = pixel_handle(pm))
        HNoPurge(h);
}

GWorldFlags lg_qd_getpixelsstate(PixMapHandle pm)
{
    Handle h = pixel_handle(pm);
    // Keeps the lock bit (0x80) and the purgeable bit (0x40) of the handle. The cast to an
    // unsigned byte stops a set lock bit from spreading as a sign.
    return h ? static_cast<GWorldFlags>(static_cast<UInt8>(HGetState(h)) & 0xC0) : 0;
}

// Takes the bits of lg_qd_getpixelsstate. The lock goes through lg_qd_lockpixels rather than
// HLock, so that baseAddr and pmVersion change with it.
void lg_qd_setpixelsstate(PixMapHandle pm, GWorldFlags state)
{
    if (state & 0x40)
        lg_qd_allowpurgepixels(pm);
    else
        lg_qd_nopurgepixels(pm);
    if (state & 0x80)
        lg_qd_lockpixels(pm);
    else
        lg_qd_unlockpixels(pm);
}

Ptr lg_qd_getpixbaseaddr(PixMapHandle pm)
{
    if (!pm || !*pm)
        return nullptr;
    Ptr base = nullptr;
    switch ((**pm).pmVersion) {
    // For unlocked pixels this is the address of the moment, good until memory moves, and null
    // once they are purged.
    case 2: {
        auto h = reinterpret_cast<Handle>((**pm).baseAddr);
        base = h ? *h : nullptr;
        break;
    }
    case 0:
    case 1:
    case 4: base = (**pm).baseAddr; break;
    default: return nullptr;
    }
    /* The address is asked for to write through it. */
    lg_darudivo_shm_await_read(base);
    return base;
}

Boolean lg_qd_pixmap32bit(PixMapHandle pm)
{
    return pm && *pm && (**pm).pmVersion == 4;
}

SInt32 lg_qd_offscreenversion()
{
    return 0x130;
}

/* ---- UpdateGWorld ---------------------------------------------------------- */

namespace {

// These come in as requests and go out again in the result; the bits of the next group are only
// ever reported.
constexpr GWorldFlags kClipPix = 0x10000000, kStretchPix = 0x20000000, kDitherPix = 0x40000000;
constexpr GWorldFlags kMapPix = 0x10000, kNewDepth = 0x20000, kAlignPix = 0x40000, kNewRowBytes = 0x80000,
                      kReallocPix = 0x100000;

// Success flags leave bit 31 clear, while a negative error sets it, so a caller can tell them
// apart by sign: -50 comes back as 0xFFFFFFCE in 32 bits.
GWorldFlags fail_flags(QDErr err)
{
    lg_qd_err = err;
    return static_cast<GWorldFlags>(static_cast<SInt32>(err));
}

// Bytes per row in whole 32-bit words: at shift 0 a width of 32 gives 4 bytes and a width of 33
// gives 8.
SInt32 row_bytes_of(SInt32 width, SInt32 align, int shift)
{
    return (((width + align) << shift) + 31) >> 5 << 2;
}

/* What the new world takes over from the old one: text and pen state,
 * patterns, colours, the picture and region being recorded, the bottleneck
 * table, the pixel map's pack fields, grafVars and the device's lists. */
void take_over(CGrafPtr from, CGrafPtr to, bool clipFlag)
{
    to->chExtra = from->chExtra;
    to->pnLocHFrac = from->pnLocHFrac;
    /* The clip follows the port rectangle: moved with it under the clip
     * flag, scaled to it otherwise. */
    if (from->clipRgn && to->clipRgn) {
        CopyRgn(from->clipRgn, to->clipRgn);
        // Without the clip flag a plain rectangle, whose region is 10 bytes long, is copied as it
        // is; only a more complex region is scaled. The wide-open clip of a new port thus stays
        // wide open.
        if (clipFlag)
            OffsetRgn(to->clipRgn, static_cast<SInt16>(to->portRect.left - from->portRect.left),
                      static_cast<SInt16>(to->portRect.top - from->portRect.top));
        else if (!EqualRect(&from->portRect, &to->portRect) && (**from->clipRgn).rgnSize > 10)
            MapRgn(to->clipRgn, &from->portRect, &to->portRect);
    }
    // The patterns are copied, not shared by handle, because closing the old port disposes its
    // own.
    if (from->bkPixPat && to->bkPixPat)
        CopyPixPat(from->bkPixPat, to->bkPixPat);
    if (from->pnPixPat && to->pnPixPat)
        CopyPixPat(from->pnPixPat, to->pnPixPat);
    if (from->fillPixPat && to->fillPixPat)
        CopyPixPat(from->fillPixPat, to->fillPixPat);
    to->pnLoc = from->pnLoc;
    to->pnSize = from->pnSize;
    to->pnMode = from->pnMode;
    to->pnVis = from->pnVis;
    to->txFont = from->txFont;
    to->txFace = from->txFace;
    to->txMode = from->txMode;
    to->txSize = from->txSize;
    to->spExtra = from->spExtra;
    to->colrBit = from->colrBit;
    to->patStretch = from->patStretch;
    to->picSave = from->picSave;
    to->rgnSave = from->rgnSave;
    to->polySave = from->polySave;
    to->grafProcs = from->grafProcs;
    // The recordings now belong to the new port; clearing them here keeps the old world from
    // holding them when it is disposed.
    from->picSave = from->rgnSave = from->polySave = nullptr;
    PixMap &np = **to->portPixMap;
    const PixMap &op = **from->portPixMap;
    np.packType = op.packType;
    np.packSize = op.packSize;
    np.hRes = op.hRes;
    np.vRes = op.vRes;
    lg_qd_gworld_vars *ov = vars_of(from), *nv = vars_of(to);
    if (ov && nv) {
        nv->vars = ov->vars;
        GDHandle od = ov->device, nd = nv->device;
        // The search procedures move only to a device that the new world owns. A shared device may
        // serve other ports and keeps its own.
        if (od && nd && od != nd && nv->ownDevice) {
            (**nd).gdSearchProc = (**od).gdSearchProc;
            (**nd).gdCompProc = (**od).gdCompProc;
            (**nd).gdRefCon = (**od).gdRefCon;
            (**od).gdSearchProc = nullptr;
            (**od).gdCompProc = nullptr;
        }
    }
}

} // namespace

// Collects in result what differs from the request. No difference returns 0, and a mere purge gets
// new memory for the same world. Anything else builds a new world, moves state and pixels over,
// disposes the old one and changes *offscreen, so copies of the old pointer become invalid.
GWorldFlags lg_qd_updategworld(GWorldPtr *offscreen, SInt16 depth, const Rect *bounds, CTabHandle cTable,
                               GDHandle aGDevice, GWorldFlags flags)
{
    // Dithering is accepted only together with clipping or stretching, as it needs a copy of the
    // pixels to act on.
    if (flags != 0 && flags != kClipPix && flags != kStretchPix && flags != (kClipPix | kDitherPix) &&
        flags != (kStretchPix | kDitherPix))
        return fail_flags(paramErr);
    if (depth < 0 || depth > 32)
        return fail_flags(cDepthErr);
    if (!offscreen || !is_world(*offscreen) || !bounds || bounds->bottom <= bounds->top ||
        bounds->right <= bounds->left)
        return fail_flags(paramErr);
    CGrafPtr world = *offscreen;
    PixMapHandle pm = world->portPixMap;
    lg_qd_gworld_vars *v = vars_of(world);
    if (!pm || !*pm || !v)
        return fail_flags(paramErr);

    const SInt16 asked = depth;
    if (aGDevice) {
        if (!*aGDevice || !(**aGDevice).gdPMap)
            return fail_flags(paramErr);
        depth = (**(**aGDevice).gdPMap).pixelSize;
        cTable = (**(**aGDevice).gdPMap).pmTable;
    }
    const SInt32 width = bounds->right - bounds->left, height = bounds->bottom - bounds->top;
    Rect new_rect = *bounds;
    SInt32 seed = 0, offset = 0;
    if (depth > 0) {
        // The seed the new colours would have: the given table's low 16 bits, or else the default
        // for the depth, with 15 and 24 as lg_qd_newgworld writes them for direct pixels.
        seed = cTable && *cTable ? ((**cTable).ctSeed & 0xFFFF) : depth == 16 ? 15 : depth == 32 ? 24 : depth;
    } else {
        new_rect = {0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
        GDHandle gd = GetMaxDevice(bounds);
        if (!gd || !*gd || !(**gd).gdPMap)
            return fail_flags(paramErr);
        depth = (**(**gd).gdPMap).pixelSize;
        CTabHandle t = lg_qd_device_ctab(gd);
        seed = t && *t ? ((**t).ctSeed & 0xFFFF) : depth;
        offset = bounds->left - (**gd).gdRect.left;
    }
    const int shift = depth_shift(depth);
    if (shift < 0)
        return fail_flags(cDepthErr);
    const SInt32 align = ((offset << shift) & 31) >> shift;

    /* What changed. */
    const Rect old_rect = world->portRect;
    const SInt32 old_w = old_rect.right - old_rect.left, old_h = old_rect.bottom - old_rect.top;
    const PixMap &p = **pm;
    const int old_shift = depth_shift(p.pixelSize);
    GWorldFlags result = 0;
    SInt16 copy_mode = 0;
    if (old_w != width || old_h != height) {
        // At depth 8, going from 97 to 100 pixels stays at 100 bytes a row, while 101 pixels need
        // 104 and set the flag.
        if ((p.rowBytes & 0x3FFF) != row_bytes_of(width, align, shift) ||
            row_bytes_of(old_w, 0, old_shift < 0 ? 0 : old_shift) != row_bytes_of(width, 0, shift))
            result |= kNewRowBytes;
        // With flags of 0 a new size is still reported as stretching, although no pixels are
        // carried over then.
        result |= (flags & kClipPix) ? kClipPix : kStretchPix;
    }
    if (p.bounds.left != new_rect.left - align || p.bounds.top != new_rect.top)
        result |= kAlignPix;
    if (p.pixelSize != depth) {
        result |= kNewDepth;
        if (flags & kDitherPix) {
            result |= kDitherPix;
            // The ditherCopy transfer mode; the initial 0 is srcCopy.
            copy_mode = 64;
        }
    }
    // -1 can never equal a masked seed, so a map without a table counts as changed.
    const SInt32 old_seed = p.pmTable && *p.pmTable ? ((**p.pmTable).ctSeed & 0xFFFF) : -1;
    if (old_seed != seed)
        result |= kMapPix;

    /* Purging waits for the call; purged pixels come back. */
    Handle pixels = pixel_handle(pm);
    // The state is read before purging is turned off, so that each way out can put it back.
    GWorldFlags state = lg_qd_getpixelsstate(pm);
    lg_qd_nopurgepixels(pm);
    const bool purged = pixels && !*pixels;
    if (purged) {
        result |= kReallocPix;
        state |= 0x40;
    }
    // Flags of 0 mean that the caller gives up the old contents.
    const bool survive = !purged && flags != 0;
    if (result == 0) {
        lg_qd_setpixelsstate(pm, state);
        lg_qd_err = 0;
        return 0;
    }
    if (result == kReallocPix) {
        ReallocateHandle(pixels, static_cast<Size>(p.rowBytes & 0x3FFF) * old_h);
        // Read at once, because the following memory calls set it anew.
        const OSErr err = MemError();
        if (err == noErr)
            MoveHHi(pixels);
        lg_qd_setpixelsstate(pm, state);
        if (err != noErr)
            return fail_flags(err);
        lg_qd_err = 0;
        return result;
    }
    result |= kReallocPix;

    /* Contents that do not survive are freed before the new world is
     * made, so that both never need memory at once. */
    Size old_size = 0;
    if (!survive && pixels && *pixels) {
        old_size = GetHandleSize(pixels);
        // Unlocked while the block still exists: a locked map holds only the address, from which
        // the handle could not be recovered once the block is emptied.
        if (p.pmVersion == 1)
            lg_qd_unlockpixels(pm);
        EmptyHandle(pixels);
    }
    const bool own = v->ownDevice != 0;
    GWorldFlags new_flags = (state & 0x40) ? kPurgeable : 0;
    if (!own)
        new_flags |= kUseDevice;
    if (v->tempMemory)
        new_flags |= kTempMemory;
    GDHandle device = own ? nullptr : (aGDevice ? aGDevice : v->device);
    GrafPtr saved_port = nullptr;
    GetPort(&saved_port);
    GDHandle saved_device = TheGDevice;
    GWorldPtr fresh = nullptr;
    // The depth goes on as requested, so that a 0 makes lg_qd_newgworld choose the screen depth
    // and alignment itself.
    const QDErr err = lg_qd_newgworld(&fresh, asked, bounds, own ? cTable : nullptr, device, new_flags);
    if (err != noErr) {
        // The old world stays in use after a failure. Its emptied pixels get a block of the same
        // size again, but not their former contents.
        if (old_size)
            ReallocateHandle(pixels, old_size);
        lg_qd_setpixelsstate(pm, state);
        TheGDevice = saved_device;
        SetPort(saved_port);
        return fail_flags(err);
    }
    // Also catches a change of depth at the same size: 100 pixels take 16 bytes a row at depth 1
    // and 100 at depth 8.
    if ((p.rowBytes & 0x3FFF) != ((**fresh->portPixMap).rowBytes & 0x3FFF))
        result |= kNewRowBytes;
    take_over(world, fresh, (flags & kClipPix) != 0);

    /* The colours, as the new world's device shows them. */
    const RGBColor fore = world->rgbFgColor, back = world->rgbBkColor;
    // RGBForeColor and RGBBackColor work on the current port and device, so the new world has to
    // be current first.
    lg_qd_setgworld(fresh, nullptr);
    RGBForeColor(&fore);
    RGBBackColor(&back);

    if (survive) {
        // CopyBits is given the pixel maps themselves, so both must hold real addresses instead of
        // handles.
        lg_qd_lockpixels(pm);
        lg_qd_lockpixels(fresh->portPixMap);
        RgnHandle saved_clip = NewRgn();
        if (saved_clip) {
            CopyRgn(fresh->clipRgn, saved_clip);
            // The clip taken over would cut the copy, so it is opened to the whole port and put
            // back afterwards.
            ClipRect(&fresh->portRect);
        }
        Rect from = old_rect, to = fresh->portRect;
        // Clipping copies the common size from the top left corners: 100 by 80 into 60 by 120
        // copies 60 by 80. Otherwise the rectangles stay whole and CopyBits scales between them.
        if (flags & kClipPix) {
            const SInt16 w = static_cast<SInt16>(std::min(from.right - from.left, to.right - to.left));
            const SInt16 h = static_cast<SInt16>(std::min(from.bottom - from.top, to.bottom - to.top));
            from.right = static_cast<SInt16>(from.left + w);
            from.bottom = static_cast<SInt16>(from.top + h);
            to.right = static_cast<SInt16>(to.left + w);
            to.bottom = static_cast<SInt16>(to.top + h);
        }
        CopyBits(reinterpret_cast<const BitMap *>(*pm), reinterpret_cast<const BitMap *>(*fresh->portPixMap), &from,
                 &to, copy_mode, nullptr);
        if (saved_clip) {
            CopyRgn(saved_clip, fresh->clipRgn);
            DisposeRgn(saved_clip);
        }
        lg_qd_unlockpixels(fresh->portPixMap);
    }

    // Read before the old world is disposed, as v points into its record.
    GDHandle old_device = v->device;
    // If the old world or its own device was current, the new one takes its place; restoring the
    // saved values would otherwise bring back disposed blocks.
    if (saved_port == reinterpret_cast<GrafPtr>(world))
        saved_port = reinterpret_cast<GrafPtr>(fresh);
    if (saved_device == old_device && own)
        saved_device = lg_qd_getgworlddevice(fresh);
    TheGDevice = saved_device;
    SetPort(saved_port);
    lg_qd_disposegworld(world);
    // Carries over the lock as well, so a caller that had the pixels locked finds them locked in
    // the new world.
    lg_qd_setpixelsstate(fresh->portPixMap, state);
    TheGDevice = saved_device;
    SetPort(saved_port);
    *offscreen = fresh;
    lg_qd_err = 0;
    return result;
}

/* ---- Screen buffers --------------------------------------------------------- */

namespace {

// Makes only a pixel map and its pixels, without a port or device. The device returned is the
// deepest screen under the rectangle and remains the system's.
QDErr new_screen_buffer(const Rect *globalRect, Boolean purgeable, GDHandle *gdh, PixMapHandle *offscreenPixMap,
                        bool temporary)
{
    if (!globalRect || !gdh || !offscreenPixMap || globalRect->bottom <= globalRect->top ||
        globalRect->right <= globalRect->left)
        return fail(paramErr);
    GDHandle gd = GetMaxDevice(globalRect);
    if (!gd || !*gd || !(**gd).gdPMap || !*(**gd).gdPMap)
        return fail(paramErr);
    const PixMap &screen = **(**gd).gdPMap;
    const SInt16 depth = screen.pixelSize;
    const int shift = depth_shift(depth);
    if (shift < 0)
        return fail(cDepthErr);
    const SInt32 width = globalRect->right - globalRect->left, height = globalRect->bottom - globalRect->top;
    const SInt32 offset = globalRect->left - (**gd).gdRect.left;
    const SInt32 align = ((offset << shift) & 31) >> shift;
    const SInt32 row_bytes = row_bytes_of(width, align, shift);
    if (row_bytes > kMaxRowBytes)
        return fail(paramErr);
    Handle pixels = nullptr;
    if (temporary) {
        OSErr err = noErr;
        pixels = TempNewHandle(static_cast<Size>(row_bytes) * height, &err);
    } else {
        pixels = NewHandle(static_cast<Size>(row_bytes) * height);
    }
    auto pm = pixels ? reinterpret_cast<PixMapHandle>(NewHandleClear(static_cast<Size>(sizeof(PixMap)))) : nullptr;
    if (!pixels || !pm) {
        const OSErr err = MemError() ? MemError() : static_cast<OSErr>(memFullErr);
        if (pixels)
            DisposeHandle(pixels);
        return fail(err);
    }
    MoveHHi(pixels);
    if (purgeable)
        HPurge(pixels);
    PixMap &p = **pm;
    p.baseAddr = reinterpret_cast<Ptr>(pixels);
    p.rowBytes = static_cast<SInt16>(row_bytes | 0x8000);
    // Coordinates start at (0, 0) with the alignment pixels to the left: a rectangle 100 wide, 5
    // pixels from the edge of an 8-bit screen, gets bounds from -1 to 100 and 104 bytes a row.
    p.bounds = {0, static_cast<SInt16>(-align), static_cast<SInt16>(height), static_cast<SInt16>(width)};
    p.pmVersion = 2;
    p.hRes = p.vRes = 0x480000;
    p.pixelSize = depth;
    if (depth < 16) {
        p.pixelType = 0;
        p.cmpCount = 1;
        p.cmpSize = depth;
    } else {
        p.pixelType = 16;
        p.cmpCount = 3;
        p.cmpSize = depth == 16 ? 5 : 8;
        p.pmReserved = lg_darudivo_pixel_byte_order();
    }
    p.pmTable = screen.pmTable;
    *gdh = gd;
    *offscreenPixMap = pm;
    lg_qd_err = 0;
    return 0;
}

} // namespace

QDErr lg_qd_newscreenbuffer(const Rect *globalRect, Boolean purgeable, GDHandle *gdh, PixMapHandle *offscreenPixMap)
{
    return new_screen_buffer(globalRect, purgeable, gdh, offscreenPixMap, false);
}

// Differs from lg_qd_newscreenbuffer only in taking the pixels from temporary memory; the pixel
// map itself still comes from NewHandleClear.
QDErr lg_qd_newtempscreenbuffer(const Rect *globalRect, Boolean purgeable, GDHandle *gdh,
                                PixMapHandle *offscreenPixMap)
{
    return new_screen_buffer(globalRect, purgeable, gdh, offscreenPixMap, true);
}

// Frees the pixels, locked or not, and then the map. The colour table is the screen's own and is
// left alone.
void lg_qd_disposescreenbuffer(PixMapHandle offscreenPixMap)
{
    if (!offscreenPixMap || !*offscreenPixMap)
        return;
    if (Handle pixels = pixel_handle(offscreenPixMap))
        DisposeHandle(pixels);
    DisposeHandle(reinterpret_cast<Handle>(offscreenPixMap));
}
