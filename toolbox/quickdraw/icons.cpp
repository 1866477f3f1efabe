/* Icon Utilities: icon suites and caches, the icon that fits a rectangle
 * and the current port's depth, plotting through CopyMask and CopyBits,
 * hit testing through the mask's region, the Finder labels, and the
 * 'ICON' and 'cicn' calls of Colour QuickDraw. Every icon's data is
 * checked against the size its kind needs before a byte of it is read. */
#include "toolbox/quickdraw/icons.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/colour_internal.h"
#include "toolbox/quickdraw/copybits.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/quickdraw/qd_hooks.h"

#include <mac/Memory.h>
#include <mac/Resources.h>

#include <cstring>

namespace {

// Reduces an icon request to a slot number from 0 to 8 that encodes size and depth, then fetches
// that slot's handle from a resource, a suite or a cache's procedure. The handle goes to plot for
// drawing or to mask_region for a region, and the hit tests build such a region, ask it one
// question and dispose of it. Suites and caches live in relocatable blocks, so functions look
// their pointers up again after calls that may move memory. The choice of slot depends on thePort
// at the time of the call, so the same rectangle can select another icon once the port changes.
// The 'ICON' and 'cicn' calls at the end bypass the slots and scale to the rectangle given.
constexpr ResType fcc(const char (&s)[5])
{
    return static_cast<ResType>(static_cast<UInt8>(s[0])) << 24 | static_cast<ResType>(static_cast<UInt8>(s[1])) << 16 |
           static_cast<ResType>(static_cast<UInt8>(s[2])) << 8 | static_cast<UInt8>(s[3]);
}

constexpr OSErr kNoSuitableIcon = -1000;
constexpr int kSlots = 9;

struct IconType {
    IconSelectorValue selector;
    ResType type;
};
// The order is relied on by arithmetic elsewhere: three sizes (large, small, mini), each with
// depths 1, 4 and 8, so slot / 3 is the size and slot % 3 the depth. Moving a row would break
// shape_of, choose and mask_slot.
constexpr IconType icon_map[kSlots] = {
    {0x1, fcc("ICN#")},     {0x2, fcc("icl4")},     {0x4, fcc("icl8")},     {0x100, fcc("ics#")},   {0x200, fcc("ics4")},
    {0x400, fcc("ics8")},   {0x10000, fcc("icm#")}, {0x20000, fcc("icm4")}, {0x40000, fcc("icm8")},
};

/* A suite: cache flag, label, the nine icon handles in slot order; a cache
 * adds its data and procedure. */
struct Suite {
    UInt8 reserved;
    UInt8 cache;
    UInt8 label;
    UInt8 pad;
    // A nil entry is an empty slot. The handles are stored as given, not copied.
    Handle icons[kSlots];
};
struct Cache {
    // Must stay the first member: a cache's handle is also read as a plain Suite by suite_of, and
    // only the cache flag tells the two apart.
    Suite suite;
    void *data;
    IconGetterUPP proc;
};

struct Label {
    RGBColor rgb;
    const char *name;
};
// Indexed by label number less one, so label 5 is entry 4, "Alias".
constexpr Label label_data[7] = {
    {{0x5600, 0x2C9D, 0x0524}, "Project2"},   {{0x0000, 0x64AF, 0x11B0}, "Project1"},
    {{0x0000, 0x0000, 0xD400}, "Document"},   {{0x022D, 0xAB54, 0xEAFF}, "Folder"},
    {{0xF2D7, 0x0856, 0x84EC}, "Alias"},      {{0xDD6B, 0x08C2, 0x06A2}, "Application"},
    {{0xFFFF, 0x648A, 0x028C}, "Essential"},
};

int slot_of(ResType type)
{
    for (int i = 0; i < kSlots; ++i)
        if (icon_map[i].type == type)
            return i;
    return -1;
}

// Nil for a nil, emptied or too short handle. The pointer goes into a relocatable block, so it
// must not be kept across a call that can allocate, load a resource or run a caller's procedure.
Suite *suite_of(Handle h)
{
    if (!h || !*h || GetHandleSize(h) < static_cast<Size>(sizeof(Suite)))
        return nullptr;
    return reinterpret_cast<Suite *>(*h);
}

Cache *cache_of(Handle h)
{
    Suite *s = suite_of(h);
    // The flag alone is not enough: the size is checked too, because the data and procedure fields
    // lie past the end of a plain suite.
    if (!s || !s->cache || GetHandleSize(h) < static_cast<Size>(sizeof(Cache)))
        return nullptr;
    return reinterpret_cast<Cache *>(*h);
}

/* The size and depth of one slot's icon. */
struct Shape {
    SInt16 width, height, depth;
};
// Slot 7, for example, has 7 % 3 = 1 and is past the first six, so it is 16 wide, 12 high and 4
// bits deep.
Shape shape_of(int slot)
{
    const SInt16 depths[3] = {1, 4, 8};
    const SInt16 depth = depths[slot % 3];
    if (slot < 3)
        return {32, 32, depth};
    if (slot < 6)
        return {16, 16, depth};
    return {16, 12, depth};
}

SInt32 row_bytes(const Shape &s)
{
    // One-bit rows are packed to whole bytes (16 pixels take 2), while deeper rows are rounded up
    // to 4 bytes: 16 pixels at 4 bits give (64 + 31) / 32 = 2 long words, 8 bytes.
    return s.depth == 1 ? s.width / 8 : ((s.width * s.depth + 31) / 32) * 4;
}

/* Bytes the data of a slot must hold: a '#' icon carries its mask after
 * its image. */
Size bytes_needed(int slot)
{
    const Shape s = shape_of(slot);
    const Size image = static_cast<Size>(row_bytes(s)) * s.height;
    // Slot 0 needs 4 * 32 = 128 bytes of image and as many of mask, 256 in all; slot 7 has no mask
    // of its own and needs 8 * 12 = 96.
    return s.depth == 1 ? 2 * image : image;
}

bool holds(Handle h, Size n)
{
    return h && *h && GetHandleSize(h) >= n;
}

/* The slot of the icon that fits the rectangle on the current port. */
int choose(const Rect &r)
{
    // Stays 1 without a port, or with a port that is not a colour one, which leads to a '#' icon.
    SInt16 depth = 1;
    if (thePort && lg_qd_is_colour_port(thePort)) {
        PixMapHandle pm = reinterpret_cast<CGrafPtr>(thePort)->portPixMap;
        if (pm && *pm)
            depth = (**pm).pixelSize;
    }
    // The deepest icon not deeper than the port: 16 and 32 bits use the 8-bit icon, 2 bits the
    // one-bit icon.
    const int kind = depth >= 8 ? 2 : depth >= 4 ? 1 : 0;
    const int w = r.right - r.left, h = r.bottom - r.top;
    /* Rectangles smaller than a mini icon take the mini icon too: icons
     * are drawn at their own size. */
    const int size = w >= 32 && h >= 32 ? 0 : w >= 16 && h >= 16 ? 1 : 2;
    // Both sides must reach a size for it to be taken. A rectangle 24 wide and 40 high on an 8-bit
    // port gives size 1 and kind 2, slot 5; one 40 wide and 14 high falls to the mini size.
    return size * 3 + kind;
}

int mask_slot(int slot)
{
    // Rounds down to the '#' icon of the same size, the one that carries the mask: slots 3, 4 and
    // 5 all give 3.
    return slot - slot % 3;
}

// Keeps a handle locked for a scope and then puts back the state it had, so a handle the caller
// had already locked stays locked. A nil handle is accepted and ignored. Copying is barred because
// two objects would each restore the state.
class Locked {
public:
    explicit Locked(Handle h) : h_(h)
    {
        if (h_) {
            state_ = HGetState(h_);
            HLock(h_);
        }
    }
    ~Locked()
    {
        if (h_)
            HSetState(h_, state_);
    }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;

private:
    Handle h_;
    SInt8 state_ = 0;
};

/* Draws the icon of a slot from its data (checked), masked by mask data
 * when there is one. */
OSErr plot(const Rect &r, int slot, Handle icon, Handle mask)
{
    if (!thePort)
        return noErr;
    /* A '#' icon carries its mask: both halves must be there. */
    if (!holds(icon, bytes_needed(slot)))
        return kNoSuitableIcon;
    const int mslot = mask_slot(slot);
    // A mask that is too short is dropped rather than refused: the icon is then drawn as a full
    // opaque rectangle.
    if (mask && !holds(mask, bytes_needed(mslot)))
        mask = nullptr;
    const Shape s = shape_of(slot);
    const Rect bounds{0, 0, s.height, s.width};
    const Rect dst{r.top, r.left, static_cast<SInt16>(r.top + s.height), static_cast<SInt16>(r.left + s.width)};
    // The locks must come before *icon and *mask are read, since the raw addresses go into the
    // maps below and GetCTable or the drawing calls may move memory. A '#' icon passed as its own
    // mask is locked once.
    Locked lock_icon(icon), lock_mask(mask != icon ? mask : nullptr);
    const BitMap *port_bits = lg_qd_port_bits(thePort);
    BitMap bm{};
    PixMap pm{};
    CTabHandle table = nullptr;
    const BitMap *image = &bm;
    if (s.depth == 1) {
        bm = {*icon, static_cast<SInt16>(row_bytes(s)), bounds};
    } else {
        // The standard colour table for the depth, held only for this call and disposed of after
        // drawing.
        table = GetCTable(s.depth);
        pm.baseAddr = *icon;
        // The high bit of rowBytes marks the record as a PixMap; without it CopyBits and CopyMask
        // would read it as a one-bit BitMap after the cast.
        pm.rowBytes = static_cast<SInt16>(row_bytes(s) | 0x8000);
        pm.bounds = bounds;
        // Fixed-point 72.0 pixels per inch: 0x48 is 72 in the upper 16 bits.
        pm.hRes = pm.vRes = 0x480000;
        pm.pixelSize = s.depth;
        pm.cmpCount = 1;
        pm.cmpSize = s.depth;
        pm.pmTable = table;
        image = reinterpret_cast<const BitMap *>(&pm);
    }
    if (mask) {
        const Shape ms = shape_of(mslot);
        const SInt32 rb = row_bytes(ms);
        // Skips the image half to reach the mask. For a 32 by 32 icon that is 4 * 32 = 128 bytes
        // in. The icon's bounds serve for the mask as well, because the two slots share a size.
        const BitMap mb{*mask + rb * ms.height, static_cast<SInt16>(rb), bounds};
        CopyMask(image, &mb, port_bits, &bounds, &bounds, &dst);
    } else {
        CopyBits(image, port_bits, &bounds, &dst, srcCopy, nullptr);
    }
    if (table)
        DisposeCTable(table);
    return noErr;
}

/* An icon of a suite's slot, a cache's procedure filling an empty one. */
Handle slot_icon(Handle suite, int slot)
{
    Suite *s = suite_of(suite);
    if (!s)
        return nullptr;
    if (!s->icons[slot] && s->cache)
        if (Cache *c = cache_of(suite); c && c->proc) {
            Handle got = c->proc(icon_map[slot].type, c->data);
            // The procedure may have moved the suite or disposed of it, so the old pointer is not
            // used again. A nil answer leaves the slot empty, and the procedure is asked again
            // next time.
            if ((s = suite_of(suite)))
                s->icons[slot] = got;
        }
    return s ? s->icons[slot] : nullptr;
}

/* The mask of the chosen icon as a region at the rectangle's top-left. */
OSErr mask_region(RgnHandle rgn, const Rect &r, Handle mask, int slot)
{
    const int mslot = mask_slot(slot);
    if (!rgn || !holds(mask, bytes_needed(mslot)))
        return kNoSuitableIcon;
    const Shape s = shape_of(mslot);
    const SInt32 rb = row_bytes(s);
    Locked lock(mask);
    // The mask is described from (0, 0), so the region has to be shifted to the rectangle
    // afterwards; only the rectangle's top-left matters here, not its size.
    const BitMap mb{*mask + rb * s.height, static_cast<SInt16>(rb), Rect{0, 0, s.height, s.width}};
    const OSErr err = BitMapToRegion(rgn, &mb);
    if (err != noErr)
        return err;
    OffsetRgn(rgn, r.left, r.top);
    return noErr;
}

Handle resource_mask(SInt16 id, int slot)
{
    return GetResource(icon_map[mask_slot(slot)].type, id);
}

} // namespace

OSErr lg_icons_newiconsuite(Handle *theSuite)
{
    if (!theSuite)
        return paramErr;
    // The cleared block is already a valid empty suite: not a cache, label 0 and nine empty slots.
    // On failure the caller's variable is set to nil.
    Handle h = NewHandleClear(static_cast<Size>(sizeof(Suite)));
    *theSuite = h;
    return h ? static_cast<OSErr>(noErr) : static_cast<OSErr>(memFullErr);
}

OSErr lg_icons_geticonsuite(Handle *theSuite, SInt16 theID, IconSelectorValue selector)
{
    if (!theSuite)
        return paramErr;
    const OSErr err = lg_icons_newiconsuite(theSuite);
    if (err != noErr)
        return err;
    // Each selector bit picks one slot: 0x1 | 0x4 loads slots 0 and 2 and leaves the others empty.
    // The suite is looked up again after GetResource, which may move it.
    for (int i = 0; i < kSlots; ++i)
        if (selector & icon_map[i].selector) {
            Handle icon = GetResource(icon_map[i].type, theID);
            if (Suite *s = suite_of(*theSuite))
                s->icons[i] = icon;
        }
    // A kind the resource files lack is not an error: its slot stays nil, and the call succeeds
    // even when no icon was found.
    ResErr = noErr;
    return noErr;
}

OSErr lg_icons_addicontosuite(Handle theIconData, Handle theSuite, ResType theType)
{
    Suite *s = suite_of(theSuite);
    const int slot = slot_of(theType);
    if (!s || !theType || slot < 0)
        return paramErr;
    // The handle previously in the slot is neither released nor returned, so a caller replacing an
    // icon must deal with the old one first. Nil empties the slot.
    s->icons[slot] = theIconData;
    return noErr;
}

// Reads the slot as it is: a cache's procedure is not called, and an empty slot yields nil with
// noErr.
OSErr lg_icons_geticonfromsuite(Handle *theIconData, Handle theSuite, ResType theType)
{
    Suite *s = suite_of(theSuite);
    const int slot = slot_of(theType);
    if (!theIconData || !s || !theType || slot < 0)
        return paramErr;
    *theIconData = s->icons[slot];
    return noErr;
}

OSErr lg_icons_foreachicondo(Handle theSuite, IconSelectorValue selector, IconActionUPP action, void *yourDataPtr)
{
    if (!suite_of(theSuite) || !action)
        return paramErr;
    for (int i = 0; i < kSlots && selector; ++i) {
        if (!(selector & icon_map[i].selector))
            continue;
        // An empty slot of a cache is filled first. Where no icon results, the action is still
        // called, with a nil handle.
        Handle icon = slot_icon(theSuite, i);
        // The action receives the address of a local copy and may replace the handle. The value is
        // written back before the answer is examined, so a change made by an action that then
        // stops the loop is kept.
        const OSErr answer = action(icon_map[i].type, &icon, yourDataPtr);
        if (Suite *s = suite_of(theSuite))
            s->icons[i] = icon;
        if (answer != noErr)
            return answer;
    }
    return noErr;
}

OSErr lg_icons_disposeiconsuite(Handle theSuite, Boolean disposeData)
{
    if (!theSuite)
        return noErr;
    if (Suite *s = suite_of(theSuite); s && disposeData) {
        for (Handle icon : s->icons) {
            if (!icon)
                continue;
            SInt16 id = 0;
            ResType type = 0;
            Str255 name;
            GetResInfo(icon, &id, &type, name);
            // -192 is resNotFound: the handle is not a resource, and ReleaseResource is not called
            // on it. Without disposeData no icon handle is touched at all.
            if (ResError() != -192)
                ReleaseResource(icon);
        }
        // Clears what the probing with GetResInfo left, so that it does not reach the caller as a
        // resource error.
        ResErr = noErr;
    }
    DisposeHandle(theSuite);
    return MemError();
}

SInt16 lg_icons_getsuitelabel(Handle theSuite)
{
    Suite *s = suite_of(theSuite);
    // 0 stands both for a handle that is no suite and for a suite never labelled; the setter
    // accepts only 1 to 7.
    return s ? s->label : 0;
}

OSErr lg_icons_setsuitelabel(Handle theSuite, SInt16 theLabel)
{
    Suite *s = suite_of(theSuite);
    if (!s || theLabel < 1 || theLabel > 7)
        return paramErr;
    s->label = static_cast<UInt8>(theLabel);
    return noErr;
}

OSErr lg_icons_makeiconcache(Handle *theCache, IconGetterUPP proc, void *yourDataPtr)
{
    if (!theCache)
        return paramErr;
    Handle h = NewHandleClear(static_cast<Size>(sizeof(Cache)));
    *theCache = h;
    if (!h)
        return MemError() ? MemError() : static_cast<OSErr>(memFullErr);
    auto *c = reinterpret_cast<Cache *>(*h);
    // Without this flag cache_of would reject the block and slot_icon would never call the
    // procedure. A nil procedure is allowed, and empty slots then simply stay empty.
    c->suite.cache = 1;
    c->proc = proc;
    c->data = yourDataPtr;
    return noErr;
}

OSErr lg_icons_geticoncachedata(Handle theCache, void **theData)
{
    Cache *c = cache_of(theCache);
    if (!c || !theData)
        return paramErr;
    *theData = c->data;
    return noErr;
}

OSErr lg_icons_seticoncachedata(Handle theCache, void *theData)
{
    Cache *c = cache_of(theCache);
    if (!c)
        return paramErr;
    c->data = theData;
    return noErr;
}

OSErr lg_icons_geticoncacheproc(Handle theCache, IconGetterUPP *theProc)
{
    Cache *c = cache_of(theCache);
    if (!c || !theProc)
        return paramErr;
    *theProc = c->proc;
    return noErr;
}

OSErr lg_icons_seticoncacheproc(Handle theCache, IconGetterUPP theProc)
{
    Cache *c = cache_of(theCache);
    if (!c)
        return paramErr;
    // Icons already in the slots remain; the new procedure is used only for slots that are still
    // empty.
    c->proc = theProc;
    return noErr;
}

// Fills the slots ahead of time, so that plotting into the same rectangle at the same port depth
// finds them without calling the procedure.
OSErr lg_icons_loadiconcache(const Rect *theRect, IconAlignmentType, IconTransformType, Handle theSuite)
{
    if (!theRect || !cache_of(theSuite))
        return paramErr;
    const int slot = choose(*theRect);
    if (!slot_icon(theSuite, slot))
        return kNoSuitableIcon;
    // A mask that cannot be had does not fail the call, in keeping with plot, which draws without
    // one.
    if (slot % 3 != 0)
        slot_icon(theSuite, mask_slot(slot));
    return noErr;
}

OSErr lg_icons_ploticonid(const Rect *theRect, IconAlignmentType, IconTransformType, SInt16 theResID)
{
    if (!theRect)
        return paramErr;
    const int slot = choose(*theRect);
    // Only the chosen kind is looked for: when a resource file has the 4-bit icon but not the
    // 8-bit one, an 8-bit port gets the error and no shallower icon is tried.
    Handle icon = GetResource(icon_map[slot].type, theResID);
    if (!icon)
        return ResError() != noErr ? ResError() : static_cast<OSErr>(resNotFound);
    // A '#' icon is its own mask, with the image in the first half of its data and the mask in the
    // second.
    Handle mask = slot % 3 == 0 ? icon : resource_mask(theResID, slot);
    return plot(*theRect, slot, icon, mask);
}

OSErr lg_icons_ploticonsuite(const Rect *theRect, IconAlignmentType, IconTransformType, Handle theSuite)
{
    if (!theRect || !suite_of(theSuite))
        return paramErr;
    const int slot = choose(*theRect);
    Handle icon = slot_icon(theSuite, slot);
    if (!icon)
        return kNoSuitableIcon;
    Handle mask = slot % 3 == 0 ? icon : slot_icon(theSuite, mask_slot(slot));
    return plot(*theRect, slot, icon, mask);
}

OSErr lg_icons_plotsicnhandle(const Rect *theRect, IconAlignmentType, IconTransformType, Handle theSICN)
{
    if (!theRect)
        return paramErr;
    /* A mini icon's 24 bytes, drawn with CopyBits, so that a deeper port
     * shows its 1-bits in the port's foreground colour. */
    if (!holds(theSICN, 24))
        return kNoSuitableIcon;
    // Tested after the data, so short data is reported even without a port; plot tests in the
    // other order.
    if (!thePort)
        return noErr;
    Locked lock(theSICN);
    const Rect bounds{0, 0, 12, 16};
    const Rect dst{theRect->top, theRect->left, static_cast<SInt16>(theRect->top + 12),
                   static_cast<SInt16>(theRect->left + 16)};
    // 12 rows of 2 bytes. Only the first 24 bytes of the handle are used, whatever its length, and
    // no mask applies.
    const BitMap bm{*theSICN, 2, bounds};
    CopyBits(&bm, lg_qd_port_bits(thePort), &bounds, &dst, srcCopy, nullptr);
    return noErr;
}

OSErr lg_icons_iconidtorgn(RgnHandle theRgn, const Rect *iconRect, IconAlignmentType, SInt16 iconID)
{
    if (!iconRect)
        return paramErr;
    const int slot = choose(*iconRect);
    // The port's depth has no effect on the result: mask_slot removes it from the slot, leaving
    // just the size.
    return mask_region(theRgn, *iconRect, resource_mask(iconID, slot), slot);
}

OSErr lg_icons_iconsuitetorgn(RgnHandle theRgn, const Rect *iconRect, IconAlignmentType, Handle theSuite)
{
    if (!iconRect || !suite_of(theSuite))
        return paramErr;
    const int slot = choose(*iconRect);
    return mask_region(theRgn, *iconRect, slot_icon(theSuite, mask_slot(slot)), slot);
}

namespace {

// A nil suite means the resource ID is used instead, so callers working with suites must refuse
// nil first. The region returned belongs to the caller; nil covers failures of any kind, including
// a nil rectangle.
RgnHandle region_of(const Rect *iconRect, IconAlignmentType align, SInt16 iconID, Handle suite)
{
    RgnHandle rgn = NewRgn();
    if (!rgn)
        return nullptr;
    const OSErr err = suite ? lg_icons_iconsuitetorgn(rgn, iconRect, align, suite)
                            : lg_icons_iconidtorgn(rgn, iconRect, align, iconID);
    if (err != noErr) {
        DisposeRgn(rgn);
        return nullptr;
    }
    return rgn;
}

Boolean point_in(Point pt, RgnHandle rgn)
{
    return rgn ? PtInRgn(pt, rgn) : 0;
}

Boolean rect_in(const Rect *r, RgnHandle rgn)
{
    return rgn && r ? RectInRgn(r, rgn) : 0;
}

// Takes over the region and disposes of it after the test, so the four hit tests cannot leak one.
// A nil region counts as a miss.
template <typename F>
Boolean with_region(RgnHandle rgn, F test)
{
    if (!rgn)
        return 0;
    const Boolean hit = test(rgn);
    DisposeRgn(rgn);
    return hit;
}

} // namespace

Boolean lg_icons_ptiniconid(Point testPt, Rect *iconRect, IconAlignmentType align, SInt16 iconID)
{
    return with_region(region_of(iconRect, align, iconID, nullptr), [&](RgnHandle r) { return point_in(testPt, r); });
}

Boolean lg_icons_rectiniconid(const Rect *testRect, Rect *iconRect, IconAlignmentType align, SInt16 iconID)
{
    return with_region(region_of(iconRect, align, iconID, nullptr), [&](RgnHandle r) { return rect_in(testRect, r); });
}

Boolean lg_icons_ptiniconsuite(Point testPt, Rect *iconRect, IconAlignmentType align, Handle theSuite)
{
    // Without this test region_of would take nil as a request for icon resource 0.
    if (!theSuite)
        return 0;
    return with_region(region_of(iconRect, align, 0, theSuite), [&](RgnHandle r) { return point_in(testPt, r); });
}

Boolean lg_icons_rectiniconsuite(const Rect *testRect, Rect *iconRect, IconAlignmentType align, Handle theSuite)
{
    if (!theSuite)
        return 0;
    return with_region(region_of(iconRect, align, 0, theSuite), [&](RgnHandle r) { return rect_in(testRect, r); });
}

OSErr lg_icons_getlabel(SInt16 labelNumber, RGBColor *labelColor, StringPtr labelString)
{
    if (labelNumber < 1 || labelNumber > 7)
        return paramErr;
    const Label &l = label_data[labelNumber - 1];
    if (labelColor)
        *labelColor = l.rgb;
    if (labelString) {
        // Written as a Pascal string, a length byte and then the characters with no terminator.
        // The longest name, "Application", has 11 characters and so fills 12 bytes of the caller's
        // buffer.
        const std::size_t n = std::strlen(l.name);
        labelString[0] = static_cast<UInt8>(n);
        std::memcpy(labelString + 1, l.name, n);
    }
    return noErr;
}

/* ---- 'ICON' and 'cicn' --------------------------------------------------------- */

Handle lg_icons_geticon(SInt16 iconID)
{
    Handle h = GetResource(fcc("ICON"), iconID);
    if (!h) {
        // A missing icon is reported by the nil result alone.
        ResErr = noErr;
        return nullptr;
    }
    // IDs 0 to 2 can be replaced by built-in images. The size test guards the copy of 128 bytes,
    // which overwrites the loaded resource's memory in place, so other holders of the same handle
    // see the new image too.
    if (iconID >= 0 && iconID <= 2 && holds(h, 128)) {
        Boolean shortcuts = 0;
        if (lg_qd_hooks.using_native_alerts(&shortcuts)) {
            // Maps the resource ID to the built-in icon's number: 0 to 3, 1 to 1 and 2 to 2.
            static constexpr int which[3] = {3, 1, 2};
            if (const auto *bits = reinterpret_cast<const UInt8 *>(gui_app_get(kGaBuiltinIcon, which[iconID])))
                std::memcpy(*h, bits, 128);
        }
    }
    return h;
}

void lg_icons_ploticon(const Rect *theRect, Handle theIcon)
{
    /* An 'ICON' is 32 rows of 4 bytes: anything shorter is not drawn. */
    if (!theRect || !thePort || !holds(theIcon, 128))
        return;
    Locked lock(theIcon);
    const Rect bounds{0, 0, 32, 32};
    const BitMap bm{*theIcon, 4, bounds};
    // The destination is the whole rectangle, so the icon is stretched or shrunk to it, unlike the
    // icons drawn by plot.
    CopyBits(&bm, lg_qd_port_bits(thePort), &bounds, theRect, srcCopy, nullptr);
}

CIconHandle lg_icons_getcicon(SInt16 iconID)
{
    Handle h = nullptr;
    if (!lg_resource_struct("cicn", iconID, &h))
        return nullptr;
    return reinterpret_cast<CIconHandle>(h);
}

void lg_icons_plotcicon(const Rect *theRect, CIconHandle theIcon)
{
    if (!theRect || !theIcon || !*theIcon || !thePort)
        return;
    // Both blocks stay locked to the end because raw addresses into them are stored in the maps
    // below. The record is locked before iconData is read from it.
    Locked lock_icon(reinterpret_cast<Handle>(theIcon));
    Locked lock_data((**theIcon).iconData);
    CIcon &icon = **theIcon;
    const Rect bounds = icon.iconPMap.bounds;
    // The mask to 14 bits strips the flag bits from rowBytes. A mask of 4 bytes a row over 32 rows
    // takes 128 bytes.
    const SInt32 mask_bytes = static_cast<SInt32>(icon.iconMask.rowBytes & 0x3FFF) * (bounds.bottom - bounds.top);
    const SInt32 pixel_bytes = static_cast<SInt32>(icon.iconPMap.rowBytes & 0x3FFF) * (bounds.bottom - bounds.top);
    const SInt32 bmap_bytes = static_cast<SInt32>(icon.iconBMap.rowBytes & 0x3FFF) *
                              (icon.iconBMap.bounds.bottom - icon.iconBMap.bounds.top);
    // Negative sizes, which inverted bounds can produce, are refused because they would make the
    // required size too small. The record itself must hold the mask and the one-bit image after
    // its fixed part.
    if (!icon.iconData || !holds(icon.iconData, pixel_bytes) || mask_bytes < 0 || bmap_bytes < 0 ||
        !holds(reinterpret_cast<Handle>(theIcon),
               static_cast<Size>(offsetof(CIcon, iconMaskData)) + mask_bytes + bmap_bytes))
        return;
    auto *after = reinterpret_cast<UInt8 *>(icon.iconMaskData);
    // Set anew at each plot, as the blocks may have moved since the last one. The mask data comes
    // first in the record and the one-bit image follows directly, while the colour pixels are in
    // their own handle.
    icon.iconPMap.baseAddr = *icon.iconData;
    icon.iconMask.baseAddr = reinterpret_cast<Ptr>(after);
    icon.iconBMap.baseAddr = reinterpret_cast<Ptr>(after + mask_bytes);
    const BitMap *image = reinterpret_cast<const BitMap *>(&icon.iconPMap);
    /* On a main device of fewer than 3 bits per pixel the one-bit image
     * shows better than the colours. */
    GDHandle gd = MainDevice;
    // An icon without a one-bit image has a rowBytes of 0 there and keeps its colour pixels on
    // such a device.
    if (gd && *gd && (**gd).gdPMap && (**(**gd).gdPMap).pixelSize < 3 && icon.iconBMap.rowBytes)
        image = &icon.iconBMap;
    const BitMap *port_bits = lg_qd_port_bits(thePort);
    // A rowBytes of 0 means the icon has no mask, and its whole rectangle is copied.
    if (icon.iconMask.rowBytes)
        CopyMask(image, &icon.iconMask, port_bits, &bounds, &icon.iconMask.bounds, theRect);
    else
        CopyBits(image, port_bits, &bounds, theRect, srcCopy, nullptr);
}

void lg_icons_disposecicon(CIconHandle theIcon)
{
    if (!theIcon || !*theIcon)
        return;
    // The pixel data and colour table are reached through the record, so they must go before it
    // does.
    if ((**theIcon).iconData)
        DisposeHandle((**theIcon).iconData);
    if ((**theIcon).iconPMap.pmTable)
        DisposeHandle(reinterpret_cast<Handle>((**theIcon).iconPMap.pmTable));
    DisposeHandle(reinterpret_cast<Handle>(theIcon));
}
