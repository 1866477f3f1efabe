/* Record conversion: the resource types whose native records differ from
 * their packed form in more than alignment (they hold handles to pixel
 * data, colour tables or the rest of the resource) are decoded by hand,
 * field by field, over an XDR memory stream with the primitive filters of
 * xdr_mac.h. Every offset a resource holds is checked against its size
 * before a stream is opened at it, and every stream is bounded by the
 * resource's bytes: a damaged resource fails, it is never read past. */
#include "toolbox/core/resources.h"

#include <mac/Controls.h>
#include <mac/Dialogs.h>
#include <mac/Icons.h>
#include <mac/Memory.h>
#include <mac/Menus.h>
#include <mac/Palettes.h>
#include <mac/Windows.h>

#include "toolbox/core/lowmem.h"
#include "toolbox/core/xdr_mac.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

/* The resource's bytes, as the converters see them. */
struct Source {
    const UInt8 *data;
    std::size_t size;
};

/* A decoding stream over the resource from offset on; false when offset
 * lies outside it. */
bool open_at(XDR &x, const Source &src, std::size_t offset)
{
    if (offset > src.size)
        return false;
    xdrmem_create(&x, reinterpret_cast<char *>(const_cast<UInt8 *>(src.data)) + offset,
                  static_cast<u_int>(src.size - offset), XDR_DECODE);
    return true;
}

/* Handles made while converting, disposed of together when a later step
 * fails. */
struct Owned {
    std::vector<Handle> handles;
    Handle make(std::size_t size)
    {
        Handle h = NewHandleClear(static_cast<Size>(size));
        if (h)
            handles.push_back(h);
        return h;
    }
    void release() { handles.clear(); }
    ~Owned()
    {
        for (Handle h : handles)
            DisposeHandle(h);
    }
};

/* A Pascal string as the resource stores it: the length byte and that many
 * characters (a template's title is not padded to 256 bytes). */
bool read_title(XDR *x, unsigned char *title)
{
    unsigned char length = 0;
    if (!xdr_mac_unsigned_char(x, &length))
        return false;
    title[0] = length;
    return xdr_mac_bytes(x, title + 1, length);
}

/* ---- The templates ------------------------------------------------------- */

bool convert_dlog(const Source &src, void *out)
{
    auto *t = static_cast<DialogTemplate *>(out);
    DialogTemplate d{};
    XDR x;
    open_at(x, src, 0);
    SInt16 items = 0;
    const bool ok = xdr_mac_Rect(&x, &d.boundsRect) && xdr_mac_short(&x, &d.procID) &&
                    xdr_mac_unsigned_char(&x, &d.visible) && xdr_mac_unsigned_char(&x, &d.filler1) &&
                    xdr_mac_unsigned_char(&x, &d.goAwayFlag) && xdr_mac_unsigned_char(&x, &d.filler2);
    SInt32 refCon = 0;
    if (!ok || !xdr_mac_long(&x, &refCon) || !xdr_mac_short(&x, &items) || !read_title(&x, d.title))
        return false;
    d.refCon = refCon;
    d.itemsID = items;
    *t = d;
    return true;
}

bool convert_wind(const Source &src, void *out)
{
    WindowTemplate w{};
    XDR x;
    open_at(x, src, 0);
    SInt16 visible = 0;
    SInt16 goAway = 0;
    SInt32 refCon = 0;
    if (!xdr_mac_Rect(&x, &w.boundsRect) || !xdr_mac_short(&x, &w.procID) || !xdr_mac_short(&x, &visible) ||
        !xdr_mac_short(&x, &goAway) || !xdr_mac_long(&x, &refCon) || !read_title(&x, w.title))
        return false;
    w.visible = static_cast<Boolean>(visible != 0);
    w.goAwayFlag = static_cast<Boolean>(goAway != 0);
    w.refCon = refCon;
    *static_cast<WindowTemplate *>(out) = w;
    return true;
}

bool convert_cntl(const Source &src, void *out)
{
    ControlTemplate c{};
    XDR x;
    open_at(x, src, 0);
    SInt16 visible = 0;
    SInt32 refCon = 0;
    if (!xdr_mac_Rect(&x, &c.controlRect) || !xdr_mac_short(&x, &c.controlValue) || !xdr_mac_short(&x, &visible) ||
        !xdr_mac_short(&x, &c.controlMaximum) || !xdr_mac_short(&x, &c.controlMinimum) ||
        !xdr_mac_short(&x, &c.controlDefProcID) || !xdr_mac_long(&x, &refCon) || !read_title(&x, c.controlTitle))
        return false;
    c.controlVisible = static_cast<Boolean>(visible != 0);
    c.controlReference = refCon;
    *static_cast<ControlTemplate *>(out) = c;
    return true;
}

/* ---- 'MENU' ------------------------------------------------------------------ */

/* The fixed part of a 'MENU': ID, width, height, procedure, enable flags. */
constexpr std::size_t kMacMenuFixed = 14;

bool convert_menu(const Source &src, void *out)
{
    XDR x;
    open_at(x, src, 0);
    SInt16 id = 0;
    SInt16 proc_id = 0;
    SInt32 flags = 0;
    if (!xdr_mac_short(&x, &id) || !xdr_mac_skip(&x, 4) || !xdr_mac_short(&x, &proc_id) || !xdr_mac_skip(&x, 2) ||
        !xdr_mac_long(&x, &flags))
        return false;
    /* The title and the items follow the fixed part as they are. */
    const std::size_t rest = src.size - kMacMenuFixed;
    const std::size_t fixed = offsetof(MenuInfo, menuData);
    Owned owned;
    Handle h = owned.make(fixed + rest);
    if (!h)
        return false;
    auto *m = reinterpret_cast<MenuInfo *>(*h);
    m->menuID = id;
    m->menuProc = reinterpret_cast<Handle>(static_cast<std::intptr_t>(proc_id) * 65536);
    m->enableFlags = flags;
    if (!xdr_mac_bytes(&x, reinterpret_cast<UInt8 *>(*h) + fixed, static_cast<u_int>(rest)))
        return false;
    owned.release();
    *static_cast<Handle *>(out) = h;
    return true;
}

/* ---- Colour tables, pixel maps and pixel data -------------------------------- */

/* A colour table read from the stream's position: seed, flags, size, then
 * size + 1 entries. The entry count is bounded by the bytes left. */
Handle read_ctab(XDR *x, Owned &owned)
{
    SInt32 seed = 0;
    SInt16 flags = 0;
    SInt16 size = 0;
    if (!xdr_mac_long(x, &seed) || !xdr_mac_short(x, &flags) || !xdr_mac_short(x, &size))
        return nullptr;
    if (size < -1)
        return nullptr;
    const std::size_t count = static_cast<std::size_t>(size) + 1;
    if (count * 8 > xdr_mac_left(x))
        return nullptr;
    Handle h = owned.make(offsetof(ColorTable, ctTable) + std::max<std::size_t>(count, 1) * sizeof(ColorSpec));
    if (!h)
        return nullptr;
    auto *t = reinterpret_cast<ColorTable *>(*h);
    t->ctSeed = seed;
    t->ctFlags = flags;
    t->ctSize = size;
    for (std::size_t i = 0; i < count; ++i)
        if (!xdr_mac_ColorSpec(x, &t->ctTable[i]))
            return nullptr;
    return h;
}

/* A pixel map read from the stream's position; *ctab_offset receives the
 * offset of its colour table within the resource. */
bool read_pixmap(XDR *x, PixMap &pm, std::uint32_t *ctab_offset)
{
    UInt32 table = 0;
    const bool ok = xdr_mac_skip(x, 4) && xdr_mac_short(x, &pm.rowBytes) && xdr_mac_Rect(x, &pm.bounds) &&
                    xdr_mac_short(x, &pm.pmVersion) && xdr_mac_short(x, &pm.packType) &&
                    xdr_mac_long(x, &pm.packSize) && xdr_mac_Fixed(x, &pm.hRes) && xdr_mac_Fixed(x, &pm.vRes) &&
                    xdr_mac_short(x, &pm.pixelType) && xdr_mac_short(x, &pm.pixelSize) &&
                    xdr_mac_short(x, &pm.cmpCount) && xdr_mac_short(x, &pm.cmpSize) &&
                    xdr_mac_long(x, &pm.planeBytes) && xdr_mac_unsigned_long(x, &table) &&
                    xdr_mac_long(x, &pm.pmReserved);
    pm.baseAddr = nullptr;
    pm.pmTable = nullptr;
    *ctab_offset = table;
    return ok;
}

/* The pixel map at map_offset with its pixel data (from data_offset up to
 * the colour table) and its colour table, as a 'crsr' or a 'ppat' keeps
 * them. */
bool read_pixmap_and_data(const Source &src, std::uint32_t map_offset, std::uint32_t data_offset, Owned &owned,
                          PixMapHandle *map_out, Handle *data_out)
{
    XDR x;
    if (!open_at(x, src, map_offset))
        return false;
    PixMap pm{};
    std::uint32_t ctab = 0;
    if (!read_pixmap(&x, pm, &ctab))
        return false;
    if (data_offset > ctab || ctab > src.size)
        return false;
    Handle data = owned.make(ctab - data_offset);
    if (!data)
        return false;
    std::memcpy(*data, src.data + data_offset, ctab - data_offset);
    XDR t;
    open_at(t, src, ctab);
    Handle table = read_ctab(&t, owned);
    if (!table)
        return false;
    pm.pmTable = reinterpret_cast<CTabHandle>(table);
    Handle map = owned.make(sizeof(PixMap));
    if (!map)
        return false;
    *reinterpret_cast<PixMap *>(*map) = pm;
    *map_out = reinterpret_cast<PixMapHandle>(map);
    *data_out = data;
    return true;
}

/* ---- 'crsr', 'ppat', 'cicn' ------------------------------------------------------ */

bool convert_crsr(const Source &src, void *out)
{
    XDR x;
    open_at(x, src, 0);
    Owned owned;
    Handle h = owned.make(sizeof(CCrsr));
    if (!h)
        return false;
    CCrsr c{};
    UInt32 map_offset = 0;
    UInt32 data_offset = 0;
    if (!xdr_mac_short(&x, &c.crsrType) || !xdr_mac_unsigned_long(&x, &map_offset) ||
        !xdr_mac_unsigned_long(&x, &data_offset) || !xdr_mac_skip(&x, 4 + 2 + 4) ||
        !xdr_mac_Bits16(&x, &c.crsr1Data) || !xdr_mac_Bits16(&x, &c.crsrMask) ||
        !xdr_mac_Point(&x, &c.crsrHotSpot) || !xdr_mac_long(&x, &c.crsrXTable) || !xdr_mac_long(&x, &c.crsrID))
        return false;
    if (!read_pixmap_and_data(src, map_offset, data_offset, owned, &c.crsrMap, &c.crsrData))
        return false;
    *reinterpret_cast<CCrsr *>(*h) = c;
    owned.release();
    *static_cast<Handle *>(out) = h;
    return true;
}

bool convert_ppat(const Source &src, void *out)
{
    XDR x;
    open_at(x, src, 0);
    Owned owned;
    Handle h = owned.make(sizeof(PixPat));
    if (!h)
        return false;
    PixPat p{};
    UInt32 map_offset = 0;
    UInt32 data_offset = 0;
    if (!xdr_mac_short(&x, &p.patType) || !xdr_mac_unsigned_long(&x, &map_offset) ||
        !xdr_mac_unsigned_long(&x, &data_offset) || !xdr_mac_skip(&x, 4 + 2 + 4) ||
        !xdr_mac_bytes(&x, p.pat1Data.pat, 8))
        return false;
    if (!read_pixmap_and_data(src, map_offset, data_offset, owned, &p.patMap, &p.patData))
        return false;
    *reinterpret_cast<PixPat *>(*h) = p;
    owned.release();
    *static_cast<Handle *>(out) = h;
    return true;
}

/* The bytes of a one-bit image: height x row bytes, 0 for an empty or
 * inverted bounds. */
std::size_t bitmap_bytes(const BitMap &b)
{
    const int height = b.bounds.bottom - b.bounds.top;
    if (height <= 0 || b.rowBytes <= 0)
        return 0;
    return static_cast<std::size_t>(height) * static_cast<std::size_t>(b.rowBytes);
}

bool convert_cicn(const Source &src, void *out)
{
    XDR x;
    open_at(x, src, 0);
    Owned owned;
    PixMap pm{};
    std::uint32_t ctab_unused = 0;
    BitMap mask{};
    BitMap bits{};
    if (!read_pixmap(&x, pm, &ctab_unused) || !xdr_mac_BitMap(&x, &mask) || !xdr_mac_BitMap(&x, &bits) ||
        !xdr_mac_skip(&x, 4))
        return false;
    const std::size_t mask_bytes = bitmap_bytes(mask);
    const std::size_t bits_bytes = bitmap_bytes(bits);
    if (mask_bytes + bits_bytes > xdr_mac_left(&x))
        return false;
    const std::size_t fixed = offsetof(CIcon, iconMaskData);
    Handle h = owned.make(fixed + mask_bytes + bits_bytes);
    if (!h)
        return false;
    if (!xdr_mac_bytes(&x, reinterpret_cast<UInt8 *>(*h) + fixed, static_cast<u_int>(mask_bytes + bits_bytes)))
        return false;
    Handle table = read_ctab(&x, owned);
    if (!table)
        return false;
    pm.pmTable = reinterpret_cast<CTabHandle>(table);
    /* The pixel data close the resource; they must all be there. */
    const int height = pm.bounds.bottom - pm.bounds.top;
    const std::size_t row = static_cast<UInt16>(pm.rowBytes) & 0x3FFF;
    const std::size_t pixels = height > 0 ? row * static_cast<std::size_t>(height) : 0;
    if (pixels > xdr_mac_left(&x))
        return false;
    Handle data = owned.make(pixels);
    if (!data || !xdr_mac_bytes(&x, *data, static_cast<u_int>(pixels)))
        return false;
    Handle map = owned.make(sizeof(PixMap));
    if (!map)
        return false;
    *reinterpret_cast<PixMap *>(*map) = pm;
    auto *icon = reinterpret_cast<CIcon *>(*h);
    icon->iconPMap = pm;
    icon->iconMask = mask;
    icon->iconBMap = bits;
    icon->iconData = data;
    /* The icon holds its pixel map by value; the handle made for it is not
     * needed beyond this point. */
    DisposeHandle(map);
    owned.handles.erase(std::find(owned.handles.begin(), owned.handles.end(), map));
    owned.release();
    *static_cast<Handle *>(out) = h;
    return true;
}

/* ---- 'pltt', 'clut' ---------------------------------------------------------------- */

bool convert_pltt(const Source &src, void *out)
{
    XDR x;
    open_at(x, src, 0);
    SInt16 count = 0;
    SInt16 priv[7] = {};
    if (!xdr_mac_short(&x, &count) ||
        !xdr_vector(&x, reinterpret_cast<char *>(priv), 7, sizeof(SInt16), xdr_mac_proc(xdr_mac_short)))
        return false;
    if (count < 0 || static_cast<std::size_t>(count) * 16 > xdr_mac_left(&x))
        return false;
    Owned owned;
    const std::size_t entries = std::max<std::size_t>(static_cast<std::size_t>(count), 1);
    Handle h = owned.make(offsetof(Palette, pmInfo) + entries * sizeof(ColorInfo));
    if (!h)
        return false;
    auto *p = reinterpret_cast<Palette *>(*h);
    p->pmEntries = count;
    std::memcpy(p->pmDataFields, priv, sizeof priv);
    /* Exactly count entries: the resource holds no more. */
    for (SInt16 i = 0; i < count; ++i)
        if (!xdr_mac_ColorInfo(&x, &p->pmInfo[i]))
            return false;
    owned.release();
    *static_cast<Handle *>(out) = h;
    return true;
}

bool convert_clut(const Source &src, void *out)
{
    XDR x;
    open_at(x, src, 0);
    Owned owned;
    Handle h = read_ctab(&x, owned);
    if (!h)
        return false;
    owned.release();
    *static_cast<Handle *>(out) = h;
    return true;
}

struct Converter {
    char type[8];
    bool (*convert)(const Source &, void *);
};

constexpr Converter xdr_table[] = {
    {"MENU", convert_menu}, {"DLOG", convert_dlog}, {"WIND", convert_wind},
    {"CNTL", convert_cntl}, {"crsr", convert_crsr}, {"ppat", convert_ppat},
    {"cicn", convert_cicn}, {"pltt", convert_pltt}, {"clut", convert_clut},
    {"", nullptr},
};

} // namespace

Boolean lg_resource_struct(const char *type, SInt16 theID, void *out)
{
    if (!type || !out)
        return false;
    const Converter *c = xdr_table;
    while (c->convert && std::strncmp(c->type, type, 4) != 0)
        ++c;
    if (!c->convert)
        return false;
    const ResType rtype = (static_cast<ResType>(static_cast<UInt8>(type[0])) << 24) |
                          (static_cast<ResType>(static_cast<UInt8>(type[1])) << 16) |
                          (static_cast<ResType>(static_cast<UInt8>(type[2])) << 8) | static_cast<UInt8>(type[3]);
    const bool handle_out = c->convert != convert_dlog && c->convert != convert_wind && c->convert != convert_cntl;
    if (handle_out)
        *static_cast<Handle *>(out) = nullptr;
    Handle res = lg_resource_getresource(rtype, theID);
    if (!res || ResErr != noErr || !*res)
        return false;
    const SignedByte state = HGetState(res);
    HLock(res);
    const Source src{reinterpret_cast<const UInt8 *>(*res), static_cast<std::size_t>(GetHandleSize(res))};
    const bool ok = c->convert(src, out);
    HSetState(res, state);
    if (!ok && handle_out)
        *static_cast<Handle *>(out) = nullptr;
    return ok;
}
