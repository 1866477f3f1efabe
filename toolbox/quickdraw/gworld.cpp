/* Offscreen graphics worlds: a colour port whose pixels live in a
 * relocatable block, with its own pixel map, colour table, inverse table
 * and, unless the caller shares one, its own device. */
#include "toolbox/quickdraw/gworld.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/colour_internal.h"
#include "toolbox/quickdraw/ports.h"

#include <mac/Memory.h>

#include <cstring>

namespace {

constexpr SInt16 kParamErr = -50;
constexpr SInt16 kDepthErr = -157;
constexpr GWorldFlags kPurgeable = 1, kUseDevice = 2, kTempMemory = 4;
/* The 14 bits of rowBytes that hold the count. */
constexpr SInt32 kMaxRowBytes = 0x3FFF;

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

bool is_world(const void *port)
{
    return port && (static_cast<UInt16>(static_cast<const CGrafPort *>(port)->portVersion) & 0xC001) == 0xC001;
}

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
    if ((**pm).pmVersion == 2)
        return reinterpret_cast<Handle>((**pm).baseAddr);
    if ((**pm).pmVersion == 1 && (**pm).baseAddr)
        return RecoverHandle((**pm).baseAddr);
    return nullptr;
}

QDErr fail(QDErr err)
{
    lg_qd_err = err;
    return err;
}

CTabHandle copy_table(CTabHandle t)
{
    if (!t || !*t)
        return nullptr;
    const Size n = GetHandleSize(reinterpret_cast<Handle>(t));
    auto h = reinterpret_cast<CTabHandle>(NewHandle(n));
    if (h)
        std::memcpy(*h, *t, static_cast<std::size_t>(n));
    return h;
}

} // namespace

QDErr lg_qd_newgworld(GWorldPtr *offscreen, SInt16 depth, const Rect *bounds, CTabHandle cTable, GDHandle aGDevice,
                      GWorldFlags flags)
{
    if (!offscreen || !bounds || bounds->bottom <= bounds->top || bounds->right <= bounds->left)
        return fail(kParamErr);
    if (depth < 0 || depth > 32)
        return fail(kDepthErr);
    if ((flags & kUseDevice) && depth > 0 && !aGDevice)
        return fail(kParamErr);

    const SInt16 asked = depth;
    lg_qd_err = 0;
    const SInt32 width = bounds->right - bounds->left, height = bounds->bottom - bounds->top;
    Rect port_rect = *bounds;
    GDHandle model = TheGDevice;
    SInt32 offset = 0;
    if (depth > 0) {
        if (flags & kUseDevice) {
            model = aGDevice;
            depth = (**(**aGDevice).gdPMap).pixelSize;
        }
    } else {
        model = GetMaxDevice(bounds);
        if (!model)
            model = MainDevice;
        if (!model || !*model)
            return fail(kParamErr);
        port_rect = {0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
        depth = (**(**model).gdPMap).pixelSize;
        offset = bounds->left - (**model).gdRect.left;
    }
    const int shift = depth_shift(depth);
    if (shift < 0)
        return fail(kDepthErr);
    /* The left edge moves so that a pixel keeps its bit position in a
     * 32-bit word of the device; the row bytes cover the bounds so moved. */
    const SInt32 align = ((offset << shift) & 31) >> shift;
    Rect pix_bounds = port_rect;
    pix_bounds.left = static_cast<SInt16>(pix_bounds.left - align);
    const SInt32 row_bytes = (((width + align) << shift) + 31) >> 5 << 2;
    if (row_bytes > kMaxRowBytes)
        return fail(kParamErr);

    Handle block = NewHandleClear(static_cast<Size>(sizeof(CGrafPort)));
    if (!block)
        return fail(MemError() ? MemError() : static_cast<OSErr>(memFullErr));
    HLock(block);
    auto *port = reinterpret_cast<CGrafPort *>(*block);

    Handle pixels = (flags & kTempMemory) ? nullptr : NewHandle(static_cast<Size>(row_bytes) * height);
    if (flags & kTempMemory) {
        OSErr err = noErr;
        pixels = TempNewHandle(static_cast<Size>(row_bytes) * height, &err);
    }
    auto pm = reinterpret_cast<PixMapHandle>(NewHandleClear(static_cast<Size>(sizeof(PixMap))));
    if (!pixels || !pm) {
        const OSErr err = MemError() ? MemError() : static_cast<OSErr>(memFullErr);
        if (pixels)
            DisposeHandle(pixels);
        if (pm)
            DisposeHandle(reinterpret_cast<Handle>(pm));
        DisposeHandle(block);
        return fail(err);
    }
    MoveHHi(pixels);
    if (flags & kPurgeable)
        HPurge(pixels);

    PixMap &p = **pm;
    p.baseAddr = reinterpret_cast<Ptr>(pixels);
    p.rowBytes = static_cast<SInt16>(row_bytes | 0x8000);
    p.bounds = pix_bounds;
    p.pmVersion = 2;
    p.hRes = p.vRes = 0x480000;
    p.pixelSize = depth;
    CTabHandle table = nullptr;
    ITabHandle itab = nullptr;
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
        if (!table && own_table)
            table = copy_table(lg_qd_device_ctab(model));
        if (!(flags & kUseDevice)) {
            itab = reinterpret_cast<ITabHandle>(NewHandleClear(8));
            if (itab && table)
                MakeITable(table, itab, 4);
        }
    } else {
        p.pixelType = 16;
        p.cmpCount = 3;
        p.cmpSize = depth == 16 ? 5 : 8;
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

    GDHandle saved_device = TheGDevice;
    GrafPtr saved_port = nullptr;
    GetPort(&saved_port);
    TheGDevice = device;
    OpenCPort(port);
    TheGDevice = saved_device;
    SetPort(saved_port);
    if (!port->portPixMap || !port->grafVars) {
        lg_qd_gworld_dispose(port, device, !(flags & kUseDevice), pm, own_table);
        return fail(memFullErr);
    }
    /* The port draws into the world's own pixel map. */
    DisposeHandle(reinterpret_cast<Handle>(port->portPixMap));
    port->portPixMap = pm;
    port->portRect = port_rect;
    RectRgn(port->visRgn, &port_rect);
    SetHandleSize(port->grafVars, static_cast<Size>(sizeof(lg_qd_gworld_vars)));
    if (MemError() != noErr) {
        lg_qd_gworld_dispose(port, device, !(flags & kUseDevice), pm, own_table);
        return fail(memFullErr);
    }
    lg_qd_gworld_vars *v = vars_of(port);
    v->device = device;
    v->ownDevice = (flags & kUseDevice) ? 0 : 1;
    v->tempMemory = (flags & kTempMemory) ? 1 : 0;
    port->portVersion = static_cast<SInt16>(static_cast<UInt16>(port->portVersion) | 1);
    *offscreen = port;
    lg_qd_err = 0;
    return 0;
}

void lg_qd_gworld_dispose(CGrafPtr port, GDHandle device, bool ownDevice, PixMapHandle pm, bool ownTable)
{
    if (Handle pixels = pixel_handle(pm))
        DisposeHandle(pixels);
    if (pm && *pm && ownTable && (**pm).pmTable)
        DisposeHandle(reinterpret_cast<Handle>((**pm).pmTable));
    if (ownDevice && device) {
        if (TheGDevice == device)
            TheGDevice = MainDevice;
        if ((**device).gdITable)
            DisposeHandle(reinterpret_cast<Handle>((**device).gdITable));
        DisposeHandle(reinterpret_cast<Handle>(device));
    }
    /* CloseCPort disposes the port's pixel map: the world's. */
    if (port->portPixMap != pm && pm)
        DisposeHandle(reinterpret_cast<Handle>(pm));
    GrafPtr current = nullptr;
    GetPort(&current);
    CloseCPort(port);
    if (current == reinterpret_cast<GrafPtr>(port))
        SetPort(nullptr);
    DisposeHandle(RecoverHandle(reinterpret_cast<Ptr>(port)));
}

void lg_qd_disposegworld(GWorldPtr world)
{
    if (!is_world(world))
        return;
    lg_qd_gworld_vars *v = vars_of(world);
    GDHandle device = v ? v->device : nullptr;
    const bool own = v && v->ownDevice;
    PixMapHandle pm = world->portPixMap;
    const bool own_table = own;
    lg_qd_gworld_dispose(world, device, own, pm, own_table);
}

void lg_qd_getgworld(CGrafPtr *port, GDHandle *gdh)
{
    GrafPtr p = nullptr;
    GetPort(&p);
    if (port)
        *port = reinterpret_cast<CGrafPtr>(p);
    if (gdh)
        *gdh = is_world(p) ? lg_qd_getgworlddevice(reinterpret_cast<CGrafPtr>(p)) : TheGDevice;
}

void lg_qd_setgworld(CGrafPtr port, GDHandle gdh)
{
    TheGDevice = is_world(port) ? lg_qd_getgworlddevice(port) : gdh;
    SetPort(reinterpret_cast<GrafPtr>(port));
}

GDHandle lg_qd_getgworlddevice(GWorldPtr world)
{
    if (is_world(world))
        if (lg_qd_gworld_vars *v = vars_of(world))
            return v->device;
    return TheGDevice;
}

PixMapHandle lg_qd_getgworldpixmap(GWorldPtr port)
{
    return port && (static_cast<UInt16>(port->portVersion) & 0xC000) == 0xC000 ? port->portPixMap : nullptr;
}

Boolean lg_qd_lockpixels(PixMapHandle pm)
{
    if (!pm || !*pm || (**pm).pmVersion != 2)
        return 1;
    auto h = reinterpret_cast<Handle>((**pm).baseAddr);
    if (!h || !*h)
        return 0;
    HLock(h);
    (**pm).baseAddr = *h;
    (**pm).pmVersion = 1;
    return 1;
}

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
    return h ? static_cast<GWorldFlags>(static_cast<UInt8>(HGetState(h)) & 0xC0) : 0;
}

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
    switch ((**pm).pmVersion) {
    case 2: {
        auto h = reinterpret_cast<Handle>((**pm).baseAddr);
        return h ? *h : nullptr;
    }
    case 0:
    case 1:
    case 4: return (**pm).baseAddr;
    default: return nullptr;
    }
}

Boolean lg_qd_pixmap32bit(PixMapHandle pm)
{
    return pm && *pm && (**pm).pmVersion == 4;
}

SInt32 lg_qd_offscreenversion()
{
    return 0x130;
}
