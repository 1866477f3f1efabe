/* The List Manager: two-dimensional lists of variable-length cells in a
 * window, drawn by a list definition procedure, scrolled by scroll-bar
 * controls, with the Toolbox's rules for selecting cells with the mouse.
 *
 * Cells are numbered row by row from the list's own top-left cell, so that
 * bounds that do not start at (0, 0) index inside the cell array. A scroll
 * bar's values are cells times a unit: the cell's size, or less when that
 * would pass what a control's 16-bit value can hold. */
#include "toolbox/ui/list.h"

#include "toolbox/core/base.h"
#include "toolbox/core/config.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"

#include <mac/Controls.h>
#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/Script.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace {

constexpr ResType kLDEF = 0x4C444546; /* 'LDEF' */
constexpr SInt32 kMaxCells = 32767;
constexpr SInt32 kMaxData = 32767;
constexpr UInt16 kSelected = 0x8000;
constexpr UInt16 kOffsetMask = 0x7FFF;
constexpr EventModifiers kShift = 0x0200, kCommand = 0x0100;

bool initialised = false;
ControlActionUPP scroll_action = nullptr;

/* The click-tracking state (one click at a time). */
struct Tracking {
    Rect anchor{};   /* inclusive cell rectangles */
    Rect previous{};
    bool had_selection = false;
    bool sense = false;
    Cell last{-1, -1};
};
Tracking track;

Size header_size()
{
    return static_cast<Size>(offsetof(ListRec, cellArray));
}

SInt32 rows_of(const ListRec &r)
{
    return r.dataBounds.bottom - r.dataBounds.top;
}

SInt32 cols_of(const ListRec &r)
{
    return r.dataBounds.right - r.dataBounds.left;
}

bool inside(const ListRec &r, Cell c)
{
    return c.v >= r.dataBounds.top && c.v < r.dataBounds.bottom && c.h >= r.dataBounds.left &&
           c.h < r.dataBounds.right;
}

SInt32 index_of(const ListRec &r, Cell c)
{
    return (c.v - r.dataBounds.top) * cols_of(r) + (c.h - r.dataBounds.left);
}

Cell cell_at(const ListRec &r, SInt32 i)
{
    const SInt32 cols = cols_of(r);
    return Cell{static_cast<SInt16>(r.dataBounds.top + i / cols), static_cast<SInt16>(r.dataBounds.left + i % cols)};
}

SInt32 offset_of(const ListRec &r, SInt32 i)
{
    return static_cast<UInt16>(r.cellArray[i]) & kOffsetMask;
}

SInt32 length_of(const ListRec &r, SInt32 i)
{
    return offset_of(r, i + 1) - offset_of(r, i);
}

bool selected_at(const ListRec &r, SInt32 i)
{
    return (static_cast<UInt16>(r.cellArray[i]) & kSelected) != 0;
}

void set_entry(ListRec &r, SInt32 i, SInt32 offset, bool selected)
{
    r.cellArray[i] = static_cast<SInt16>((offset & kOffsetMask) | (selected ? kSelected : 0));
}

/* How many cells of size c a view of size view shows: a cell at least half
 * in view counts. Nothing for an empty view or cell. */
SInt16 count_in_view(SInt32 view, SInt32 c)
{
    c = std::min(c, view);
    if (c <= 0)
        return 0;
    return static_cast<SInt16>((view + c / 2) / c);
}

SInt16 visible_rows(const ListRec &r)
{
    return count_in_view(r.rView.bottom - r.rView.top, r.cellSize.v);
}

SInt16 visible_cols(const ListRec &r)
{
    return count_in_view(r.rView.right - r.rView.left, r.cellSize.h);
}

/* The largest first row (or column) in cells, counted from the bounds. */
SInt32 max_cells(const ListRec &r, bool vertical)
{
    return vertical ? std::max<SInt32>(0, rows_of(r) - visible_rows(r))
                    : std::max<SInt32>(0, cols_of(r) - visible_cols(r));
}

/* The bar's value of one cell: the cell's size, scaled down so that the
 * bar's maximum stays within 16 bits. */
SInt32 unit_of(const ListRec &r, bool vertical)
{
    const SInt32 size = std::max<SInt32>(1, vertical ? r.cellSize.v : r.cellSize.h);
    const SInt32 cells = max_cells(r, vertical);
    if (cells > 0 && cells * size > 32767)
        return std::max<SInt32>(1, 32767 / cells);
    return size;
}

bool always_shown()
{
    char *text = nullptr;
    lg_base_get_values(kLgCatDisplay, kLgDisplayListScrollbarAlwaysShown, &text, 0);
    return text && (text[0] == 't' || text[0] == 'T');
}

bool drawing(ListHandle l)
{
    return ((**l).lReserved & 1) != 0;
}

/* visible from the bars. */
void compute_visible(ListHandle l)
{
    ListRec &r = **l;
    SInt16 top = 0, left = 0;
    if (r.vScroll)
        top = static_cast<SInt16>(GetControlValue(r.vScroll) / unit_of(**l, true));
    if (r.hScroll)
        left = static_cast<SInt16>(GetControlValue(r.hScroll) / unit_of(**l, false));
    ListRec &q = **l;
    q.visible.top = static_cast<SInt16>(q.dataBounds.top + top);
    q.visible.left = static_cast<SInt16>(q.dataBounds.left + left);
    q.visible.bottom = static_cast<SInt16>(q.visible.top + visible_rows(q));
    q.visible.right = static_cast<SInt16>(q.visible.left + visible_cols(q));
}

/* Sets each bar's maximum and value from the cells at the top-left (first
 * row and column, counted from the bounds), then visible from the bars. */
void set_bars(ListHandle l, SInt32 top, SInt32 left)
{
    if (ControlHandle v = (**l).vScroll) {
        const SInt32 u = unit_of(**l, true), m = max_cells(**l, true);
        SetControlMaximum(v, static_cast<SInt16>(m * u));
        SetControlValue(v, static_cast<SInt16>(std::clamp<SInt32>(top, 0, m) * u));
    }
    if (ControlHandle h = (**l).hScroll) {
        const SInt32 u = unit_of(**l, false), m = max_cells(**l, false);
        SetControlMaximum(h, static_cast<SInt16>(m * u));
        SetControlValue(h, static_cast<SInt16>(std::clamp<SInt32>(left, 0, m) * u));
    }
    compute_visible(l);
}

/* The bars' maxima after a change of rows, columns or sizes, keeping the
 * first visible cell where it can. */
void reset_bars(ListHandle l)
{
    const ListRec &r = **l;
    set_bars(l, r.visible.top - r.dataBounds.top, r.visible.left - r.dataBounds.left);
}

/* Shows or hides each bar by the visibility rule, then draws it. */
void adjust_bars(ListHandle l)
{
    const bool always = always_shown();
    for (ControlHandle c : {(**l).vScroll, (**l).hScroll}) {
        if (!c)
            continue;
        if (always || GetControlMinimum(c) != GetControlMaximum(c))
            ShowControl(c);
        else
            HideControl(c);
        Draw1Control(c);
    }
}

Rect cell_rect(const ListRec &r, Cell c)
{
    Rect out;
    out.left = static_cast<SInt16>(r.rView.left + (c.h - r.visible.left) * r.cellSize.h);
    out.top = static_cast<SInt16>(r.rView.top + (c.v - r.visible.top) * r.cellSize.v);
    out.right = static_cast<SInt16>(out.left + r.cellSize.h);
    out.bottom = static_cast<SInt16>(out.top + r.cellSize.v);
    return out;
}

bool cell_visible(const ListRec &r, Cell c)
{
    return c.v >= r.visible.top && c.v < r.visible.bottom && c.h >= r.visible.left && c.h < r.visible.right;
}

/* Sends a message to the list's LDEF (initialise and close: any cell). */
void call_ldef(ListHandle l, SInt16 message, Cell cell)
{
    Handle def = (**l).listDefProc;
    if (!def || !*def)
        return;
    SInt16 offset = 0, len = 0;
    bool sel = false;
    Rect r{};
    if (message == lDrawMsg || message == lHiliteMsg) {
        if (!drawing(l) || !inside(**l, cell))
            return;
        if (message == lHiliteMsg && !(**l).lActive)
            return;
        const SInt32 i = index_of(**l, cell);
        offset = static_cast<SInt16>(offset_of(**l, i));
        len = static_cast<SInt16>(length_of(**l, i));
        sel = (**l).lActive && selected_at(**l, i);
        r = cell_rect(**l, cell);
    }
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort((**l).port);
    RgnHandle clip = nullptr;
    if (message == lDrawMsg || message == lHiliteMsg) {
        clip = NewRgn();
        GetClip(clip);
        Rect area;
        Rect view = (**l).rView;
        SectRect(&r, &view, &area);
        RgnHandle cellRgn = NewRgn();
        RectRgn(cellRgn, &area);
        RgnHandle now = NewRgn();
        SectRgn(clip, cellRgn, now);
        SetClip(now);
        DisposeRgn(now);
        DisposeRgn(cellRgn);
    }
    const SInt8 state = HGetState(def);
    LoadResource(def);
    HLock(def);
    const ListDefProcPtr proc = reinterpret_cast<ListDefProcPtr>(lg_darudivo_code_address(def));
    Cell copy = cell;
    if (proc)
        proc(message, sel, &r, &copy, offset, len, l);
    HSetState(def, state);
    if (clip) {
        SetClip(clip);
        DisposeRgn(clip);
    }
    SetPort(saved);
}

void draw_cell(ListHandle l, Cell c)
{
    call_ldef(l, lDrawMsg, c);
}

void draw_if_visible(ListHandle l, Cell c)
{
    if (cell_visible(**l, c))
        draw_cell(l, c);
}

/* Draws the visible cells from (row, col) to the view's bottom-right. */
void draw_visible_from(ListHandle l, SInt16 row, SInt16 col)
{
    const Rect vis = (**l).visible;
    for (SInt16 v = std::max(row, vis.top); v < vis.bottom; ++v)
        for (SInt16 h = std::max(col, vis.left); h < vis.right; ++h)
            if (inside(**l, Cell{v, h}))
                draw_cell(l, Cell{v, h});
}

/* Erases the view from the cell's corner to its bottom-right, then draws
 * the cells there. */
void redraw_from(ListHandle l, SInt16 row, SInt16 col)
{
    if (!drawing(l))
        return;
    const ListRec &r = **l;
    Rect area = r.rView;
    const Rect corner = cell_rect(r, Cell{std::max(row, r.visible.top), std::max(col, r.visible.left)});
    area.top = std::max(area.top, corner.top);
    area.left = std::max(area.left, corner.left);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(r.port);
    if (area.top < area.bottom && area.left < area.right)
        EraseRect(&area);
    SetPort(saved);
    draw_visible_from(l, row, col);
}

/* Sets a cell's state by a mode (0 clear, 1 select, -1 toggle); whether it
 * changed. */
bool set_by_mode(ListHandle l, SInt32 i, int mode)
{
    ListRec &r = **l;
    const bool was = selected_at(r, i);
    bool now = was;
    if ((r.selFlags & lNoNilHilite) && length_of(r, i) == 0)
        now = false;
    else if (mode == 0)
        now = false;
    else if (mode == 1)
        now = true;
    else if (mode == -1)
        now = !was;
    set_entry(r, i, offset_of(r, i), now);
    return now != was;
}

/* Clears every selected cell but keep (nil: none), highlighting each. */
void clear_selection(ListHandle l, const Cell *keep)
{
    Cell c{(**l).dataBounds.top, (**l).dataBounds.left};
    while (LGetSelect(true, &c, l)) {
        if (!(keep && keep->v == c.v && keep->h == c.h)) {
            set_entry(**l, index_of(**l, c), offset_of(**l, index_of(**l, c)), false);
            call_ldef(l, lHiliteMsg, c);
        }
        if (!LNextCell(true, true, &c, l))
            break;
    }
}

/* Rebuilds the cells for a new shape: source(i) names the old index that
 * new cell i takes its data and selection from, or -1 for a new empty
 * cell. False (nothing changed) when memory runs out. */
template <typename Source>
bool relayout(ListHandle l, SInt16 newBottom, SInt16 newRight, Source source)
{
    const ListRec &r = **l;
    const SInt32 rows = newBottom - r.dataBounds.top, cols = newRight - r.dataBounds.left;
    const SInt32 count = rows * cols;
    std::vector<SInt16> entries(static_cast<std::size_t>(count) + 1);
    std::vector<unsigned char> data;
    {
        HLock(r.cells);
        const unsigned char *old = reinterpret_cast<const unsigned char *>(*(**l).cells);
        const ListRec &q = **l;
        for (SInt32 i = 0; i < count; ++i) {
            const SInt32 from = source(i);
            const SInt32 at = static_cast<SInt32>(data.size());
            bool sel = false;
            if (from >= 0) {
                sel = selected_at(q, from);
                const SInt32 off = offset_of(q, from), len = length_of(q, from);
                data.insert(data.end(), old + off, old + off + len);
            }
            entries[static_cast<std::size_t>(i)] =
                static_cast<SInt16>((at & kOffsetMask) | (sel ? kSelected : 0));
        }
        HUnlock((**l).cells);
    }
    entries[static_cast<std::size_t>(count)] = static_cast<SInt16>(data.size());
    const Size need = header_size() + static_cast<Size>(sizeof(SInt16)) * (count + 1);
    if (need > GetHandleSize(reinterpret_cast<Handle>(l))) {
        SetHandleSize(reinterpret_cast<Handle>(l), need);
        if (MemError() != noErr)
            return false;
    }
    SetHandleSize((**l).cells, static_cast<Size>(data.size()));
    if (MemError() != noErr)
        return false;
    if (!data.empty())
        std::memcpy(*(**l).cells, data.data(), data.size());
    ListRec &w = **l;
    std::memcpy(w.cellArray, entries.data(), entries.size() * sizeof(SInt16));
    w.maxIndex = static_cast<SInt16>(count);
    w.dataBounds.bottom = newBottom;
    w.dataBounds.right = newRight;
    if (need < GetHandleSize(reinterpret_cast<Handle>(l)))
        SetHandleSize(reinterpret_cast<Handle>(l), need);
    return true;
}

/* Replaces the bytes of cell i by len bytes of data (nil: keeps the old
 * bytes and appends); refused past the list's data limit. */
void replace_data(ListHandle l, SInt32 i, const void *data, SInt32 len, bool append)
{
    const SInt32 off = offset_of(**l, i), old = length_of(**l, i);
    const SInt32 total = static_cast<SInt32>(GetHandleSize((**l).cells));
    const SInt32 keep = append ? old : 0;
    const SInt32 now = keep + len;
    const SInt32 delta = now - old;
    if (total + delta > kMaxData)
        return; /* refused: the list has no room for it */
    Handle cells = (**l).cells;
    if (delta > 0) {
        SetHandleSize(cells, total + delta);
        if (MemError() != noErr)
            return;
    }
    unsigned char *bytes = reinterpret_cast<unsigned char *>(*cells);
    std::memmove(bytes + off + now, bytes + off + old, static_cast<std::size_t>(total - off - old));
    if (len > 0)
        std::memcpy(bytes + off + keep, data, static_cast<std::size_t>(len));
    if (delta < 0)
        SetHandleSize(cells, total + delta);
    ListRec &r = **l;
    for (SInt32 k = i + 1; k <= r.maxIndex; ++k)
        set_entry(r, k, offset_of(r, k) + delta, k < r.maxIndex && selected_at(r, k));
}

/* The cell under a local point of the view (it may lie beyond the bounds);
 * false when the cell size is empty. */
bool cell_under(const ListRec &r, Point pt, Cell *c)
{
    if (r.cellSize.v <= 0 || r.cellSize.h <= 0)
        return false;
    c->v = static_cast<SInt16>(r.visible.top + (pt.v - r.rView.top) / r.cellSize.v);
    c->h = static_cast<SInt16>(r.visible.left + (pt.h - r.rView.left) / r.cellSize.h);
    return true;
}

/* The bounding rectangle of the selection, inclusive; false when none. */
bool selection_bounds(ListHandle l, Rect *out)
{
    bool any = false;
    Cell c{(**l).dataBounds.top, (**l).dataBounds.left};
    while (LGetSelect(true, &c, l)) {
        if (!any) {
            *out = Rect{c.v, c.h, c.v, c.h};
            any = true;
        } else {
            out->top = std::min(out->top, c.v);
            out->left = std::min(out->left, c.h);
            out->bottom = std::max(out->bottom, c.v);
            out->right = std::max(out->right, c.h);
        }
        if (!LNextCell(true, true, &c, l))
            break;
    }
    return any;
}

bool in_inclusive(const Rect &r, Cell c)
{
    return c.v >= r.top && c.v <= r.bottom && c.h >= r.left && c.h <= r.right;
}

/* One step of click tracking; true when the point was outside the view. */
bool tracking_step(ListHandle l, bool first, EventModifiers modifiers)
{
    const SInt8 flags = (**l).selFlags;
    const bool shift = (modifiers & kShift) != 0, command = (modifiers & kCommand) != 0;
    const bool onlyOne = (flags & lOnlyOne) != 0, extendDrag = (flags & lExtendDrag) != 0;
    const bool useSense = (flags & lUseSense) != 0;
    Point pt = (**l).clikLoc;
    const Rect view = (**l).rView;
    if (first) {
        if (shift && !extendDrag) {
            track.had_selection = selection_bounds(l, &track.anchor);
            track.previous = track.anchor;
        }
        Cell at{};
        const bool over = cell_under(**l, pt, &at);
        if (!(flags & lNoDisjoint)) {
            if (!shift && !command && over && PtInRect(pt, &view) && !inside(**l, at))
                clear_selection(l, nullptr);
        } else {
            if (over && PtInRect(pt, &view))
                clear_selection(l, &at);
            else
                clear_selection(l, nullptr);
        }
    }
    bool outside = false;
    if (!PtInRect(pt, &view)) {
        pt.h = std::clamp<SInt16>(pt.h, view.left, static_cast<SInt16>(std::max<int>(view.left, view.right - 1)));
        pt.v = std::clamp<SInt16>(pt.v, view.top, static_cast<SInt16>(std::max<int>(view.top, view.bottom - 1)));
        (**l).clikLoc = pt;
        outside = true;
    }
    Cell c{};
    if (!cell_under(**l, pt, &c) || (c.v == track.last.v && c.h == track.last.h) || !inside(**l, c))
        return outside;
    track.last = c;
    const SInt32 i = index_of(**l, c);
    if (!onlyOne && (shift || command || extendDrag)) {
        /* Only the click itself: dragging on adds the cells passed. */
        if (first && extendDrag && !selected_at(**l, i) && !shift && !command)
            clear_selection(l, nullptr);
    } else {
        clear_selection(l, &c);
        if (!(useSense && shift) && selected_at(**l, i))
            return outside;
    }
    if (first)
        track.sense = selected_at(**l, i) != (useSense && shift);
    if (shift && !onlyOne && !extendDrag) {
        if (first && (!track.had_selection || (flags & lNoExtend))) {
            track.anchor = track.previous = Rect{c.v, c.h, c.v, c.h};
        } else {
            Rect &a = track.anchor;
            if (c.h < a.left || c.v < a.top) {
                a.top = c.v;
                a.left = c.h;
            } else {
                a.bottom = c.v;
                a.right = c.h;
            }
            if (a.top > a.bottom)
                std::swap(a.top, a.bottom);
            if (a.left > a.right)
                std::swap(a.left, a.right);
        }
        const int mode = useSense ? (track.sense ? 1 : 0) : 1;
        if ((flags & lNoRect) && !first) {
            if (set_by_mode(l, i, mode))
                call_ldef(l, lHiliteMsg, c);
        } else {
            const Rect a = track.anchor, p = track.previous;
            for (SInt16 v = std::min(a.top, p.top); v <= std::max(a.bottom, p.bottom); ++v)
                for (SInt16 h = std::min(a.left, p.left); h <= std::max(a.right, p.right); ++h) {
                    const Cell k{v, h};
                    if (!inside(**l, k))
                        continue;
                    int m;
                    if (in_inclusive(a, k))
                        m = mode;
                    else if (in_inclusive(p, k))
                        m = mode ? 0 : 1;
                    else
                        continue;
                    if (set_by_mode(l, index_of(**l, k), m))
                        call_ldef(l, lHiliteMsg, k);
                }
        }
        track.previous = track.anchor;
        return outside;
    }
    int mode = -1;
    if (extendDrag)
        mode = 1;
    if (useSense && shift)
        mode = track.sense ? 1 : 0;
    if (set_by_mode(l, i, mode))
        call_ldef(l, lHiliteMsg, c);
    return outside;
}

void first_use()
{
    if (initialised)
        return;
    initialised = true;
    scroll_action = &lg_package_listscrollactionproc;
    lg_darudivo_code_resource(kLDEF, 0, lg_darudivo_passtr("text list"), reinterpret_cast<ProcPtr>(&lg_package_ldef0));
}

} // namespace

/* ---- Creation and removal ---------------------------------------------------- */

ListHandle lg_package_lnew(const Rect *rView, const Rect *dataBounds, Point cSize, SInt16 theProc, WindowPtr theWindow,
                           Boolean drawIt, Boolean, Boolean scrollHoriz, Boolean scrollVert)
{
    if (!rView || !dataBounds)
        return nullptr;
    first_use();
    Rect bounds = *dataBounds;
    if (bounds.bottom < bounds.top)
        bounds.bottom = bounds.top;
    if (bounds.right < bounds.left)
        bounds.right = bounds.left;
    const SInt32 rows = bounds.bottom - bounds.top, cols = bounds.right - bounds.left;
    const SInt32 cells = rows * cols;
    if (cells > kMaxCells)
        return nullptr;
    const SInt16 viewWidth = static_cast<SInt16>(rView->right - rView->left);
    if (cSize.v == 0)
        cSize.v = 16;
    if (cSize.h == 0)
        cSize.h = cols > 0 ? static_cast<SInt16>(viewWidth / cols) : viewWidth;
    ListHandle l = reinterpret_cast<ListHandle>(
        NewHandleClear(header_size() + static_cast<Size>(sizeof(SInt16)) * (cells + 1)));
    if (!l)
        return nullptr;
    {
        ListRec &r = **l;
        r.rView = *rView;
        r.port = theWindow;
        r.indent = Point{0, 0};
        r.cellSize = cSize;
        r.dataBounds = bounds;
        r.lReserved = drawIt ? 1 : 0;
        r.selFlags = 0;
        r.lActive = 1;
        r.clikTime = 0;
        r.lClikLoop = nullptr;
        r.lastClick = Cell{-1, -1};
        r.listFlags = 0;
    }
    if (scrollVert) {
        Rect b{rView->top, rView->right, rView->bottom, static_cast<SInt16>(rView->right + 16)};
        ControlHandle v = NewControl(theWindow, &b, lg_darudivo_passtr(""), drawIt, 0, 0, 0, scrollBarProc,
                                     reinterpret_cast<SRefCon>(l));
        (**l).vScroll = v;
        (**l).listFlags |= 2;
    }
    if (scrollHoriz) {
        Rect b{rView->bottom, rView->left, static_cast<SInt16>(rView->bottom + 16), rView->right};
        ControlHandle h = NewControl(theWindow, &b, lg_darudivo_passtr(""), drawIt, 0, 0, 0, scrollBarProc,
                                     reinterpret_cast<SRefCon>(l));
        (**l).hScroll = h;
        (**l).listFlags |= 1;
    }
    Handle data = NewHandle(0);
    if (!data) {
        lg_package_ldispose(l);
        return nullptr;
    }
    (**l).cells = data;
    (**l).maxIndex = static_cast<SInt16>(cells);
    (**l).listDefProc = lg_resource_get_code_resource(kLDEF, theProc);
    set_bars(l, 0, 0);
    call_ldef(l, lInitMsg, Cell{0, 0});
    adjust_bars(l);
    return l;
}

void lg_package_ldispose(ListHandle l)
{
    if (!l)
        return;
    call_ldef(l, lCloseMsg, Cell{0, 0});
    if ((**l).cells)
        DisposeHandle((**l).cells);
    if (ControlHandle v = (**l).vScroll)
        DisposeControl(v);
    if (ControlHandle h = (**l).hScroll)
        DisposeControl(h);
    DisposeHandle(reinterpret_cast<Handle>(l));
}

/* ---- Drawing --------------------------------------------------------------------- */

void lg_package_lsetdrawingmode(Boolean drawIt, ListHandle l)
{
    if (!l)
        return;
    if (drawIt) {
        (**l).lReserved |= 1;
        adjust_bars(l);
    } else {
        (**l).lReserved &= ~1;
        for (ControlHandle c : {(**l).vScroll, (**l).hScroll})
            if (c)
                HideControl(c);
    }
}

void lg_package_ldraw(Cell cell, ListHandle l)
{
    if (l)
        draw_cell(l, cell);
}

void lg_package_lupdate(RgnHandle theRgn, ListHandle l)
{
    if (!l || !theRgn)
        return;
    for (ControlHandle c : {(**l).vScroll, (**l).hScroll}) {
        if (!c)
            continue;
        Rect r = (**c).contrlRect;
        if (RectInRgn(&r, theRgn))
            Draw1Control(c);
    }
    if (!drawing(l))
        return;
    Rect box = (**theRgn).rgnBBox, view = (**l).rView, area;
    if (!SectRect(&box, &view, &area))
        return;
    const Rect vis = (**l).visible;
    for (SInt16 v = vis.top; v < vis.bottom; ++v)
        for (SInt16 h = vis.left; h < vis.right; ++h) {
            Rect cr = cell_rect(**l, Cell{v, h}), meet;
            if (inside(**l, Cell{v, h}) && SectRect(&cr, &area, &meet))
                draw_cell(l, Cell{v, h});
        }
}

void lg_package_lactivate(Boolean act, ListHandle l)
{
    if (!l)
        return;
    (**l).lActive = act ? 1 : 0;
    const bool always = always_shown();
    for (ControlHandle c : {(**l).vScroll, (**l).hScroll}) {
        if (!c)
            continue;
        if (act || always)
            ShowControl(c);
        else
            HideControl(c);
    }
    if (!drawing(l))
        return;
    const Rect vis = (**l).visible;
    for (SInt16 v = vis.top; v < vis.bottom; ++v)
        for (SInt16 h = vis.left; h < vis.right; ++h)
            if (inside(**l, Cell{v, h}) && selected_at(**l, index_of(**l, Cell{v, h})))
                draw_cell(l, Cell{v, h});
}

void lg_package_lcellsize(Point cSize, ListHandle l)
{
    if (!l)
        return;
    const SInt32 top = (**l).visible.top - (**l).dataBounds.top, left = (**l).visible.left - (**l).dataBounds.left;
    (**l).cellSize = cSize;
    set_bars(l, top, left);
    redraw_from(l, (**l).visible.top, (**l).visible.left);
}

/* ---- Rows and columns ------------------------------------------------------------ */

SInt16 lg_package_laddrow(SInt16 count, SInt16 rowNum, ListHandle l)
{
    if (!l)
        return 0;
    if (count < 1)
        return -1;
    const ListRec &r = **l;
    if (rowNum < r.dataBounds.top || rowNum > r.dataBounds.bottom)
        rowNum = r.dataBounds.bottom;
    const SInt32 cols = cols_of(r);
    if (static_cast<SInt32>(r.maxIndex) + count * cols > kMaxCells ||
        static_cast<SInt32>(r.dataBounds.bottom) + count > 32767)
        return 0;
    const SInt32 first = (rowNum - r.dataBounds.top) * cols, added = count * cols;
    if (rowNum == r.dataBounds.bottom) {
        /* Appended: empty cells after the last, no data moves. */
        const SInt32 total = static_cast<SInt32>(GetHandleSize(r.cells));
        const SInt32 count_now = r.maxIndex + added;
        SetHandleSize(reinterpret_cast<Handle>(l), header_size() + static_cast<Size>(sizeof(SInt16)) * (count_now + 1));
        if (MemError() != noErr)
            return 0;
        ListRec &w = **l;
        for (SInt32 i = w.maxIndex; i <= count_now; ++i)
            set_entry(w, i, total, false);
        w.maxIndex = static_cast<SInt16>(count_now);
        w.dataBounds.bottom = static_cast<SInt16>(w.dataBounds.bottom + count);
    } else if (!relayout(l, static_cast<SInt16>(r.dataBounds.bottom + count), r.dataBounds.right,
                  [&](SInt32 i) { return i < first ? i : (i < first + added ? -1 : i - added); }))
        return 0;
    reset_bars(l);
    if (drawing(l)) {
        adjust_bars(l);
        if (rowNum < (**l).visible.bottom)
            redraw_from(l, rowNum, (**l).visible.left);
    }
    return rowNum;
}

SInt16 lg_package_laddcolumn(SInt16 count, SInt16 colNum, ListHandle l)
{
    if (!l)
        return 0;
    if (count < 1)
        return -1;
    const ListRec &r = **l;
    if (colNum < r.dataBounds.left || colNum > r.dataBounds.right)
        colNum = r.dataBounds.right;
    const SInt32 rows = rows_of(r), oldCols = cols_of(r), newCols = oldCols + count;
    if (static_cast<SInt32>(r.maxIndex) + count * rows > kMaxCells ||
        static_cast<SInt32>(r.dataBounds.right) + count > 32767)
        return 0;
    const SInt32 at = colNum - r.dataBounds.left;
    if (!relayout(l, r.dataBounds.bottom, static_cast<SInt16>(r.dataBounds.right + count), [&](SInt32 i) {
            const SInt32 row = i / newCols, col = i % newCols;
            if (col < at)
                return row * oldCols + col;
            if (col < at + count)
                return static_cast<SInt32>(-1);
            return row * oldCols + col - count;
        }))
        return 0;
    reset_bars(l);
    if (drawing(l)) {
        adjust_bars(l);
        if (colNum < (**l).visible.right)
            redraw_from(l, (**l).visible.top, colNum);
    }
    return colNum;
}

void lg_package_ldelrow(SInt16 count, SInt16 rowNum, ListHandle l)
{
    if (!l || count < 0)
        return;
    const ListRec &r = **l;
    const SInt16 top = r.dataBounds.top, bottom = r.dataBounds.bottom;
    if (count == 0 || (rowNum == top && count >= bottom - top)) {
        rowNum = top;
        count = static_cast<SInt16>(bottom - top);
    }
    if (rowNum < top || rowNum >= bottom)
        return;
    /* Past the end: only the rows that exist. */
    count = static_cast<SInt16>(std::min<SInt32>(count, bottom - rowNum));
    const SInt32 cols = cols_of(r), first = (rowNum - top) * cols, gone = count * cols;
    if (!relayout(l, static_cast<SInt16>(bottom - count), r.dataBounds.right,
                  [&](SInt32 i) { return i < first ? i : i + gone; }))
        return;
    if ((**l).dataBounds.bottom == top) {
        if (ControlHandle v = (**l).vScroll) {
            SetControlValue(v, 0);
            SetControlMaximum(v, 0);
        }
    }
    reset_bars(l);
    if (drawing(l)) {
        adjust_bars(l);
        redraw_from(l, (**l).visible.top, (**l).visible.left);
    }
}

void lg_package_ldelcolumn(SInt16 count, SInt16 colNum, ListHandle l)
{
    if (!l || count < 0)
        return;
    const ListRec &r = **l;
    const SInt16 left = r.dataBounds.left, right = r.dataBounds.right;
    if (count == 0 || (colNum == left && count >= right - left)) {
        colNum = left;
        count = static_cast<SInt16>(right - left);
    }
    if (colNum < left || colNum >= right)
        return;
    count = static_cast<SInt16>(std::min<SInt32>(count, right - colNum));
    const SInt32 oldCols = right - left, newCols = oldCols - count, at = colNum - left;
    if (!relayout(l, r.dataBounds.bottom, static_cast<SInt16>(right - count), [&](SInt32 i) {
            const SInt32 row = i / newCols, col = i % newCols;
            return row * oldCols + (col < at ? col : col + count);
        }))
        return;
    if ((**l).dataBounds.right == left) {
        if (ControlHandle h = (**l).hScroll) {
            SetControlValue(h, 0);
            SetControlMaximum(h, 0);
        }
    }
    reset_bars(l);
    if (drawing(l)) {
        adjust_bars(l);
        redraw_from(l, (**l).visible.top, (**l).visible.left);
    }
}

/* ---- Cells ---------------------------------------------------------------------- */

void lg_package_lsetcell(const void *dataPtr, SInt16 dataLen, Cell cell, ListHandle l)
{
    if (!l || !inside(**l, cell) || dataLen < 0)
        return;
    if (dataLen == 0) {
        lg_package_lclrcell(cell, l);
        return;
    }
    if (!dataPtr)
        return;
    replace_data(l, index_of(**l, cell), dataPtr, dataLen, false);
    draw_if_visible(l, cell);
}

void lg_package_laddtocell(const void *dataPtr, SInt16 dataLen, Cell cell, ListHandle l)
{
    if (!l || !inside(**l, cell) || dataLen < 1 || !dataPtr)
        return;
    replace_data(l, index_of(**l, cell), dataPtr, dataLen, true);
    draw_if_visible(l, cell);
}

void lg_package_lclrcell(Cell cell, ListHandle l)
{
    if (!l || !inside(**l, cell))
        return;
    replace_data(l, index_of(**l, cell), nullptr, 0, false);
    draw_if_visible(l, cell);
}

void lg_package_lgetcelldatalocation(SInt16 *offset, SInt16 *len, Cell cell, ListHandle l)
{
    SInt16 o = -1, n = -1;
    if (l && inside(**l, cell)) {
        const SInt32 i = index_of(**l, cell);
        o = static_cast<SInt16>(offset_of(**l, i));
        n = static_cast<SInt16>(length_of(**l, i));
    }
    if (offset)
        *offset = o;
    if (len)
        *len = n;
}

void lg_package_lgetcell(void *dataPtr, SInt16 *dataLen, Cell cell, ListHandle l)
{
    if (!l || !dataLen || !inside(**l, cell))
        return;
    const SInt32 i = index_of(**l, cell);
    const SInt32 n = std::clamp<SInt32>(length_of(**l, i), 0, std::max<SInt16>(*dataLen, 0));
    if (n > 0 && dataPtr)
        std::memcpy(dataPtr, reinterpret_cast<const char *>(*(**l).cells) + offset_of(**l, i),
                    static_cast<std::size_t>(n));
    *dataLen = static_cast<SInt16>(n);
}

Boolean lg_package_lsearch(const void *dataPtr, SInt16 dataLen, ListSearchUPP searchProc, Cell *cell, ListHandle l)
{
    if (!l || !cell)
        return false;
    const ListRec &r = **l;
    if (r.maxIndex == 0)
        return false;
    Cell c = *cell;
    if (!inside(r, c)) {
        if (c.v < r.dataBounds.top)
            c = Cell{r.dataBounds.top, r.dataBounds.left};
        else if (c.v >= r.dataBounds.bottom)
            return false;
        else if (c.h < r.dataBounds.left)
            c.h = r.dataBounds.left;
        else
            c = Cell{static_cast<SInt16>(c.v + 1), r.dataBounds.left};
        if (!inside(r, c))
            return false;
    }
    const ListSearchUPP proc =
        reinterpret_cast<ListSearchUPP>(lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(searchProc)));
    Handle cells = (**l).cells;
    const SInt8 state = HGetState(cells);
    HLock(cells);
    bool found = false;
    for (SInt32 i = index_of(**l, c); i < (**l).maxIndex && !found; ++i) {
        Ptr at = *cells + offset_of(**l, i);
        const SInt16 len = static_cast<SInt16>(length_of(**l, i));
        const SInt16 answer = proc ? proc(const_cast<Ptr>(static_cast<const char *>(dataPtr)), at, dataLen, len)
                                   : IUMagIDString(dataPtr, at, dataLen, len);
        if (answer == 0) {
            *cell = cell_at(**l, i);
            found = true;
        }
    }
    HSetState(cells, state);
    return found;
}

/* ---- Selection ------------------------------------------------------------------ */

Boolean lg_package_lgetselect(Boolean next, Cell *cell, ListHandle l)
{
    if (!l || !cell)
        return false;
    const ListRec &r = **l;
    if (!next)
        return inside(r, *cell) && selected_at(r, index_of(r, *cell));
    if (r.maxIndex == 0)
        return false;
    Cell c = *cell;
    SInt32 start;
    if (c.v < r.dataBounds.top)
        start = 0;
    else if (c.v >= r.dataBounds.bottom)
        return false;
    else if (c.h < r.dataBounds.left)
        start = index_of(r, Cell{c.v, r.dataBounds.left});
    else if (c.h >= r.dataBounds.right)
        start = index_of(r, Cell{c.v, r.dataBounds.left}) + cols_of(r);
    else
        start = index_of(r, c);
    for (SInt32 i = start; i < r.maxIndex; ++i)
        if (selected_at(r, i)) {
            *cell = cell_at(r, i);
            return true;
        }
    return false;
}

void lg_package_lsetselect(Boolean setIt, Cell cell, ListHandle l)
{
    if (!l || !inside(**l, cell))
        return;
    const SInt32 i = index_of(**l, cell);
    set_entry(**l, i, offset_of(**l, i), setIt != 0);
    draw_if_visible(l, cell);
}

Cell lg_package_llastclick(ListHandle l)
{
    return l ? (**l).lastClick : Cell{-1, -1};
}

Boolean lg_package_lnextcell(Boolean hNext, Boolean vNext, Cell *cell, ListHandle l)
{
    if (!l || !cell)
        return false;
    const ListRec &r = **l;
    Cell c = *cell;
    if (hNext && vNext) {
        if (c.h + 1 < r.dataBounds.right) {
            c.h = static_cast<SInt16>(c.h + 1);
        } else {
            c.h = r.dataBounds.left;
            c.v = static_cast<SInt16>(c.v + 1);
        }
    } else if (hNext) {
        c.h = static_cast<SInt16>(c.h + 1);
    } else {
        c.v = static_cast<SInt16>(c.v + 1);
    }
    if (!inside(r, c))
        return false;
    *cell = c;
    return true;
}

void lg_package_lrect(Rect *cellRect, Cell cell, ListHandle l)
{
    if (!cellRect)
        return;
    if (!l || !inside(**l, cell)) {
        *cellRect = Rect{0, 0, 0, 0};
        return;
    }
    *cellRect = cell_rect(**l, cell);
}

/* ---- Scrolling -------------------------------------------------------------------- */

void lg_package_lscroll(SInt16 dCols, SInt16 dRows, ListHandle l)
{
    if (!l)
        return;
    const ListRec &r = **l;
    const SInt16 shownRows = visible_rows(r), shownCols = visible_cols(r);
    SInt32 rowChange = 0, colChange = 0;
    if (rows_of(r) > shownRows && !(dRows > 0 && r.visible.bottom >= r.dataBounds.bottom)) {
        SInt32 top = std::max<SInt32>(r.visible.top + dRows, r.dataBounds.top);
        if (top + shownRows > r.dataBounds.bottom)
            top = r.dataBounds.bottom - shownRows;
        rowChange = top - r.visible.top;
    }
    if (cols_of(r) > shownCols && !(dCols > 0 && r.visible.right >= r.dataBounds.right)) {
        SInt32 left = std::max<SInt32>(r.visible.left + dCols, r.dataBounds.left);
        if (left + shownCols > r.dataBounds.right)
            left = r.dataBounds.right - shownCols;
        colChange = left - r.visible.left;
    }
    if (!rowChange && !colChange)
        return;
    RgnHandle exposed = NewRgn();
    if (drawing(l)) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPort((**l).port);
        Rect view = (**l).rView;
        ScrollRect(&view, static_cast<SInt16>(-colChange * (**l).cellSize.h),
                   static_cast<SInt16>(-rowChange * (**l).cellSize.v), exposed);
        SetPort(saved);
    }
    set_bars(l, (**l).visible.top - (**l).dataBounds.top + rowChange,
             (**l).visible.left - (**l).dataBounds.left + colChange);
    if (drawing(l)) {
        const Rect box = (**exposed).rgnBBox;
        const Rect vis = (**l).visible;
        for (SInt16 v = vis.top; v < vis.bottom; ++v)
            for (SInt16 h = vis.left; h < vis.right; ++h) {
                Rect cr = cell_rect(**l, Cell{v, h}), meet;
                if (inside(**l, Cell{v, h}) && SectRect(&cr, &box, &meet))
                    draw_cell(l, Cell{v, h});
            }
    }
    DisposeRgn(exposed);
}

void lg_package_lautoscroll(ListHandle l)
{
    if (!l)
        return;
    Cell c{(**l).dataBounds.top, (**l).dataBounds.left};
    if (!LGetSelect(true, &c, l) || cell_visible(**l, c))
        return;
    lg_package_lscroll(static_cast<SInt16>(c.h - (**l).visible.left), static_cast<SInt16>(c.v - (**l).visible.top), l);
}

void lg_package_lsize(SInt16 listWidth, SInt16 listHeight, ListHandle l)
{
    if (!l)
        return;
    {
        ListRec &r = **l;
        r.rView.bottom = static_cast<SInt16>(r.rView.top + listHeight);
        r.rView.right = static_cast<SInt16>(r.rView.left + listWidth);
    }
    /* The bars stay against the view, where LNew puts them: a pixel of gap
     * after a resize would show the window behind between view and bar. */
    const Rect view = (**l).rView;
    if (ControlHandle v = (**l).vScroll) {
        MoveControl(v, view.right, (**v).contrlRect.top);
        SizeControl(v, 16, static_cast<SInt16>(view.bottom - view.top));
    }
    if (ControlHandle h = (**l).hScroll) {
        MoveControl(h, (**h).contrlRect.left, view.bottom);
        SizeControl(h, static_cast<SInt16>(view.right - view.left), 16);
    }
    reset_bars(l);
    if (drawing(l)) {
        adjust_bars(l);
        redraw_from(l, (**l).visible.top, (**l).visible.left);
    }
}

void lg_package_listscrollactionproc(ControlHandle c, SInt16 part)
{
    if (!c || part == 0)
        return;
    ListHandle l = reinterpret_cast<ListHandle>(GetControlReference(c));
    if (!l)
        return;
    const bool vertical = c == (**l).vScroll;
    const SInt32 shown = vertical ? visible_rows(**l) : visible_cols(**l);
    SInt32 move = 0;
    switch (part) {
    case inUpButton: move = -1; break;
    case inDownButton: move = 1; break;
    case inPageUp: move = -std::max<SInt32>(1, shown - 1); break;
    case inPageDown: move = std::max<SInt32>(1, shown - 1); break;
    default: return;
    }
    const SInt32 u = unit_of(**l, vertical);
    const SInt32 at = GetControlValue(c) / u;
    const SInt32 lo = GetControlMinimum(c) / u, hi = GetControlMaximum(c) / u;
    move = std::clamp<SInt32>(at + move, lo, hi) - at;
    if (move == 0)
        return;
    if (vertical)
        lg_package_lscroll(0, static_cast<SInt16>(move), l);
    else
        lg_package_lscroll(static_cast<SInt16>(move), 0, l);
}

/* ---- Clicks ----------------------------------------------------------------------- */

Boolean lg_package_lclick(Point pt, EventModifiers modifiers, ListHandle l)
{
    if (!l)
        return false;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort((**l).port);
    ControlHandle bar = nullptr;
    const SInt16 part = FindControl(pt, (**l).port, &bar);
    if (bar && (bar == (**l).vScroll || bar == (**l).hScroll) &&
        GetControlReference(bar) == reinterpret_cast<SRefCon>(l)) {
        if (part == inThumb) {
            if (TrackControl(bar, pt, nullptr)) {
                Rect view = (**l).rView;
                EraseRect(&view);
                compute_visible(l);
                draw_visible_from(l, (**l).visible.top, (**l).visible.left);
            }
        } else if (part) {
            TrackControl(bar, pt, scroll_action);
        }
        SetPort(saved);
        return false;
    }
    track.last = Cell{-1, -1};
    (**l).clikLoc = pt;
    bool isDouble = false;
    Cell at{};
    const Rect view = (**l).rView;
    if (PtInRect(pt, &view) && cell_under(**l, pt, &at)) {
        const Cell last = (**l).lastClick;
        isDouble = at.v == last.v && at.h == last.h && TickCount() - (**l).clikTime <= DoubleTime;
        tracking_step(l, true, modifiers);
        (**l).lastClick = at;
    }
    EventRecord ev{};
    for (;;) {
        WaitNextEvent(mUpMask, &ev, 6, nullptr);
        Point where = ev.where;
        GlobalToLocal(&where);
        (**l).clikLoc = where;
        if (ListClickLoopUPP loop = (**l).lClikLoop) {
            const ListClickLoopUPP proc =
                reinterpret_cast<ListClickLoopUPP>(lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(loop)));
            Point p = (**l).clikLoc;
            const bool go = !proc || proc(&p);
            (**l).clikLoc = p;
            SetPort((**l).port);
            if (!go)
                break;
        }
        if (tracking_step(l, false, modifiers)) {
            const Rect v = (**l).rView;
            SInt16 dCols = 0, dRows = 0;
            if ((**l).listFlags & 1) {
                if (where.h < v.left)
                    dCols = -1;
                else if (where.h >= v.right)
                    dCols = 1;
            }
            if ((**l).listFlags & 2) {
                if (where.v < v.top)
                    dRows = -1;
                else if (where.v >= v.bottom)
                    dRows = 1;
            }
            if (dCols || dRows)
                lg_package_lscroll(dCols, dRows, l);
        }
        if (ev.what == mouseUp)
            break;
    }
    (**l).clikTime = ev.when;
    SetPort(saved);
    return isDouble;
}

/* ---- LDEF 0 ------------------------------------------------------------------------- */

void lg_list_hilite_cell(const Rect *r)
{
    HiliteMode = static_cast<UInt8>(HiliteMode & 0x7F);
    InvertRect(r);
}

void lg_list_finish_cell(const Rect *r, bool dimmed, bool selected)
{
    if (dimmed) {
        PenState pen{};
        GetPenState(&pen);
        Pattern grey;
        for (int i = 0; i < 8; ++i)
            grey.pat[i] = (i & 1) ? 0x55 : 0xAA;
        PenPat(&grey);
        PenMode(patBic);
        PaintRect(r);
        SetPenState(&pen);
    } else if (selected) {
        lg_list_hilite_cell(r);
    }
}

void lg_package_ldef0(SInt16 message, Boolean selected, Rect *cellRect, Cell *, SInt16 dataOffset, SInt16 dataLen,
                      ListHandle l)
{
    switch (message) {
    case lInitMsg: (**l).indent = Point{12, 4}; break;
    case lDrawMsg: {
        EraseRect(cellRect);
        MoveTo(static_cast<SInt16>(cellRect->left + (**l).indent.h), static_cast<SInt16>(cellRect->top + (**l).indent.v));
        if (dataLen > 0) {
            Handle cells = (**l).cells;
            const SInt8 state = HGetState(cells);
            HLock(cells);
            DrawText(*cells, dataOffset, dataLen);
            HSetState(cells, state);
        }
        lg_list_finish_cell(cellRect, false, selected);
        break;
    }
    case lHiliteMsg: lg_list_hilite_cell(cellRect); break;
    default: break;
    }
}
