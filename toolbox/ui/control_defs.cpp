/* The native control definition procedures: CDEF 0 (buttons, check boxes,
 * radio buttons, mirrored by GUI widgets, and the drawn three-state check
 * box), CDEF 1 (scroll bars, GUI widgets) and CDEF 63 (the pop-up menu,
 * drawn), with the widget sync they share and their registration. */
#include "toolbox/ui/control.h"
#include "toolbox/ui/control_private.h"
#include "toolbox/ui/window.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/gui/gui.h"

#include <mac/Gestalt.h>
#include <mac/Memory.h>
#include <mac/Menus.h>
#include <mac/Quickdraw.h>
#include <mac/Script.h>
#include <mac/Windows.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr ResType kCDEF = 0x43444546; /* 'CDEF' */
constexpr OSType kPopSelector = 0x706F7021; /* 'pop!' */

WindowPeek peek(GrafPtr w)
{
    return reinterpret_cast<WindowPeek>(w);
}

// A colour port has the two top bits of this word set, and its bounds then come from the pixel map
// instead of portBits. The result is in Point order, vertical first: the bounds' top, then left.
Point port_offset(GrafPtr port)
{
    if ((port->portBits.rowBytes & 0xC000) == 0xC000) {
        const CGrafPtr cport = reinterpret_cast<CGrafPtr>(port);
        if (cport->portPixMap && *cport->portPixMap)
            return Point{(**cport->portPixMap).bounds.top, (**cport->portPixMap).bounds.left};
    }
    return Point{port->portBits.bounds.top, port->portBits.bounds.left};
}

/* The control's rectangle in device coordinates: {x, y, width, height}. */
void device_rect(ControlHandle c, SInt16 out[4])
{
    const Rect r = (**c).contrlRect;
    // The fields here run x, y, width, height, while Rect runs top, left, bottom, right.
    // sync_widget relies on this order when it passes d[0] as the position and d[2] as the size.
    lg_qd_device_rect d{r.left, r.top, static_cast<SInt16>(r.right - r.left), static_cast<SInt16>(r.bottom - r.top)};
    const GrafPtr w = (**c).contrlOwner;
    lg_window_local_to_device(w, port_offset(w), &d);
    out[0] = d.x;
    out[1] = d.y;
    out[2] = d.width;
    out[3] = d.height;
}

// A Pascal string holds at most 255 bytes, so the text and its terminator fit out exactly: for
// length 255 the zero lands in out[255].
void c_string(ConstStr255Param p, char out[256])
{
    std::memcpy(out, p + 1, p[0]);
    out[p[0]] = 0;
}

bool rect_empty(const Rect &r)
{
    return r.bottom <= r.top || r.right <= r.left;
}

/* The rectangle CDEF 0 and 1 hit-test with: the widget's when known. */
Rect hit_rect(ControlHandle c)
{
    AuxCtlHandle a = lg_control_get(c);
    // create_widget empties widgetRect and sync_widget fills it in once the widget has been
    // placed. Until then the record's own rectangle answers.
    if (a && (**a).widget && !rect_empty((**a).widgetRect))
        return (**a).widgetRect;
    return (**c).contrlRect;
}

void free_widget(AuxCtlHandle a)
{
    if (!a || !(**a).widget)
        return;
    // The record is cleared before the widget is freed, so code that looks at it during
    // gui_control_free already finds no widget. widgetKind stays, because sync_widget passes it to
    // create_widget to build a replacement.
    gui_control *w = (**a).widget;
    (**a).widget = nullptr;
    (**a).widgetWindow = nullptr;
    SetRect(&(**a).widgetRect, 0, 0, 0, 0);
    gui_control_free(w);
}

void create_widget(ControlHandle c, AuxCtlHandle a, SInt16 kind)
{
    const GrafPtr owner = (**c).contrlOwner;
    int gui_kind = kind;
    if (kind == 16) {
        SInt16 d[4];
        device_rect(c, d);
        // A scroll bar's direction is settled here from its device size: 200 by 16 gives kind 3,
        // 16 by 200 gives kind 4, and a square one also gives 4. widgetKind keeps 16 either way,
        // which is what shown_value tests.
        gui_kind = d[2] > d[3] ? 3 : 4;
    }
    char title[256];
    c_string((**c).contrlTitle, title);
    gui_control *w = gui_control_create(lg_window_gui_window(owner), gui_kind, title);
    (**a).widget = w;
    (**a).widgetWindow = owner;
    (**a).widgetKind = kind;
    SetRect(&(**a).widgetRect, 0, 0, 0, 0);
    gui_control_set(w, kGcEnabled, 1);
    // The widget starts unmanaged; sync_widget manages it after title, place, range and value have
    // been pushed.
    gui_control_set(w, kGcManaged, 0);
    // The widget carries the auxiliary record's handle, not the control's, as its way back to the
    // Control Manager's data.
    gui_control_set(w, kGcMacControl, reinterpret_cast<std::intptr_t>(a));
    gui_control_set(w, kGcTitle, reinterpret_cast<std::intptr_t>(""));
}

/* The value the widget shows. A scroll bar's record may hold a value past
 * its range (NewControl keeps the value as given): the widget, which would
 * widen its range to take it, gets the nearest end instead, so that its
 * range stays the record's and later values stand where they belong. */
SInt16 shown_value(ControlHandle c, AuxCtlHandle a)
{
    const SInt16 value = (**c).contrlValue;
    if ((**a).widgetKind != 16)
        return value;
    // With range 0 to 10, a value of 25 is shown as 10 and -4 as 0. Should the maximum lie below
    // the minimum, the minimum wins. The record's value itself is left alone.
    return std::max((**c).contrlMin, std::min(value, (**c).contrlMax));
}

/* Keeps the widget in step with the record (only while the owner window is
 * visible). */
void sync_widget(ControlHandle c)
{
    const GrafPtr owner = (**c).contrlOwner;
    AuxCtlHandle a = lg_control_get(c);
    if (!a || !owner || !peek(owner)->visible)
        return;
    bool created = false;
    // A widget lives in one GUI window, so a control whose owner has changed needs a new one. The
    // pushed fields still describe the old widget; created therefore overrides every comparison
    // below.
    if (!(**a).widget || (**a).widgetWindow != owner) {
        free_widget(a);
        create_widget(c, a, (**a).widgetKind);
        created = true;
    }
    gui_control *w = (**a).widget;
    bool moved = false;
    /* The title first: a new label makes the widget take the size the
     * label needs, and the control's rectangle is pushed after it. */
    bool retitled = false;
    // The comparison covers the length byte and the text, so titles of different length already
    // differ at the first byte.
    if (created || std::memcmp((**a).pushedTitle, (**c).contrlTitle, (**c).contrlTitle[0] + 1u) != 0) {
        char title[256];
        c_string((**c).contrlTitle, title);
        gui_control_set(w, kGcTitle, reinterpret_cast<std::intptr_t>(title));
        std::memcpy((**a).pushedTitle, (**c).contrlTitle, (**c).contrlTitle[0] + 1u);
        moved = true;
        retitled = true;
    }
    SInt16 d[4];
    device_rect(c, d);
    // retitled forces the push even when the rectangle is unchanged, since the new label may have
    // resized the widget behind the record's back.
    if (created || retitled || std::memcmp(d, (**a).pushedRect, sizeof d) != 0) {
        gui_control_set(w, kGcSize, reinterpret_cast<std::intptr_t>(&d[2]));
        gui_control_set(w, kGcPosition, reinterpret_cast<std::intptr_t>(&d[0]));
        std::memcpy((**a).pushedRect, d, sizeof d);
        moved = true;
    }
    const UInt8 hilite = (**c).contrlHilite;
    if (created || hilite != (**a).pushedHilite) {
        const bool active = hilite <= 254;
        // Only the step between 254 and 255 changes the enabled state. Going from 0 to a pressed
        // part code such as 10 updates pushedHilite and leaves the widget's enabled state alone.
        if (created || active != ((**a).pushedHilite <= 254))
            gui_control_set(w, kGcEnabled, active ? 1 : 0);
        (**a).pushedHilite = hilite;
    }
    if (created || (**a).defaultRing != (**a).pushedDefaultRing) {
        gui_control_set(w, kGcDefault, (**a).defaultRing);
        (**a).pushedDefaultRing = (**a).defaultRing;
    }
    // The range goes before the value. When a scroll bar goes from 0..10 with value 5 to 0..100
    // with value 50, pushing 50 first would meet the old maximum of 10.
    if (created || (**c).contrlMax != (**a).pushedMax) {
        gui_control_set(w, kGcMaximum, (**c).contrlMax);
        (**a).pushedMax = (**c).contrlMax;
    }
    if (created || (**c).contrlMin != (**a).pushedMin) {
        gui_control_set(w, kGcMinimum, (**c).contrlMin);
        (**a).pushedMin = (**c).contrlMin;
    }
    if (const SInt16 value = shown_value(c, a); created || value != (**a).pushedValue) {
        gui_control_set(w, kGcValue, value);
        (**a).pushedValue = value;
    }
    gui_control_set(w, kGcManaged, 1);
    // The widget may settle on another size or place than it was asked for, so both are read back
    // for hit testing. An answer that is missing is replaced by the requested numbers in d.
    if (moved) {
        const SInt16 *pos = reinterpret_cast<const SInt16 *>(gui_control_get(w, kGcPosition));
        /* Both answers share one buffer: the position is read first. */
        const SInt16 x = pos ? pos[0] : d[0], y = pos ? pos[1] : d[1];
        const SInt16 *size = reinterpret_cast<const SInt16 *>(gui_control_get(w, kGcSize));
        // Rect wants top, left, bottom, right: position (100, 50) with size 80 by 20 becomes {50,
        // 100, 70, 180}, which is then turned into the owner's local coordinates.
        Rect r{y, x, static_cast<SInt16>(y + (size ? size[1] : d[3])), static_cast<SInt16>(x + (size ? size[0] : d[2]))};
        lg_window_device_to_local(owner, port_offset(owner), &r);
        (**a).widgetRect = r;
    }
}

/* Pushes only the maximum, minimum and value that changed. */
void sync_values(ControlHandle c)
{
    const GrafPtr owner = (**c).contrlOwner;
    AuxCtlHandle a = lg_control_get(c);
    // Unlike sync_widget, this does not create a widget, and it leaves title, rectangle and
    // highlighting alone. The order of maximum, minimum, value matters here for the same reason as
    // there.
    if (!a || !(**a).widget || !owner || !peek(owner)->visible)
        return;
    gui_control *w = (**a).widget;
    if ((**c).contrlMax != (**a).pushedMax) {
        gui_control_set(w, kGcMaximum, (**c).contrlMax);
        (**a).pushedMax = (**c).contrlMax;
    }
    if ((**c).contrlMin != (**a).pushedMin) {
        gui_control_set(w, kGcMinimum, (**c).contrlMin);
        (**a).pushedMin = (**c).contrlMin;
    }
    if (const SInt16 value = shown_value(c, a); value != (**a).pushedValue) {
        gui_control_set(w, kGcValue, value);
        (**a).pushedValue = value;
    }
}

/* A region message: the rectangle's region. */
std::intptr_t rect_region(SInt16 message, std::intptr_t param, const Rect &r)
{
    // For calcCRgns the top bit of param is a flag and not part of the region handle, so it has to
    // go before the cast. The other region messages pass the handle unchanged.
    if (message == calcCRgns)
        param &= ~kLgTopBit;
    if (RgnHandle rgn = reinterpret_cast<RgnHandle>(param))
        RectRgn(rgn, &r);
    return 0;
}

bool in_rect(std::intptr_t param, const Rect &r)
{
    // param is a packed point in local coordinates. PtInRect counts the top and left edges as
    // inside, the bottom and right edges as outside.
    const Point pt = lg_control_unpack_point(param);
    return PtInRect(pt, &r);
}

/* ---- The drawn three-state check box --------------------------------------- */

bool three_state(SInt16 variant, ControlHandle c)
{
    // The range is part of the test, so a check box changes between widget and drawn form when its
    // minimum or maximum changes. The mask drops variant bit 8, so variant 9 qualifies like
    // variant 1.
    return (variant & 7) == 1 && (**c).contrlMin == -1 && (**c).contrlMax == 1;
}

void draw_three_state(ControlHandle c, std::intptr_t param)
{
    if (!(**c).contrlVis)
        return;
    PenState pen;
    GetPenState(&pen);
    const Rect r = (**c).contrlRect;
    Rect box = r;
    // The box is a square as high as the control, at its left edge: a control 100 wide and 16 high
    // gets a 16 by 16 box.
    box.right = static_cast<SInt16>(box.left + (r.bottom - r.top));
    // For these two values of param only the box is erased and redrawn, and the title on screen
    // stays. Any other value redraws the whole control.
    if (param == 129 || param == inCheckBox) {
        EraseRect(&box);
    } else {
        Rect whole = r;
        EraseRect(&whole);
    }
    PenNormal();
    Rect inner = box;
    InsetRect(&inner, 1, 1);
    if ((**c).contrlHilite == inCheckBox)
        PenSize(3, 3);
    FrameRect(&inner);
    PenSize(1, 1);
    if ((**c).contrlValue != 0) {
        Rect x = inner;
        InsetRect(&x, 1, 1);
        MoveTo(x.left, x.top);
        // right and bottom lie just outside the rectangle, so the last pixel inside is at right -
        // 1, bottom - 1.
        LineTo(static_cast<SInt16>(x.right - 1), static_cast<SInt16>(x.bottom - 1));
        MoveTo(static_cast<SInt16>(x.right - 1), x.top);
        LineTo(x.left, static_cast<SInt16>(x.bottom - 1));
    }
    if (param != 129 && param != inCheckBox) {
        MoveTo(static_cast<SInt16>(box.right + 5), static_cast<SInt16>(inner.bottom - 1));
        DrawString((**c).contrlTitle);
    }
    // An inactive control is dimmed by clearing every other pixel. This covers the whole rectangle
    // even after a box-only redraw; clearing the title's already cleared pixels again changes
    // nothing.
    if ((**c).contrlHilite == 255) {
        static const Pattern gray = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
        PenPat(&gray);
        PenMode(patBic);
        Rect whole = r;
        PaintRect(&whole);
    }
    SetPenState(&pen);
}

// Nothing is allocated for the drawn form, so initCntl and dispCntl need no work here. Hits are
// tested against contrlRect because there is no widget rectangle to use.
std::intptr_t three_state_message(ControlHandle c, SInt16 message, std::intptr_t param)
{
    switch (message) {
    case drawCntl: draw_three_state(c, param); return 0;
    case testCntl: return (**c).contrlHilite < 255 && in_rect(param, (**c).contrlRect) ? inCheckBox : 0;
    case calcCRgns:
    case calcCntlRgn:
    case calcThumbRgn: return rect_region(message, param, (**c).contrlRect);
    default: return 0;
    }
}

/* ---- CDEF 63 --------------------------------------------------------------- */

struct PopupData {
    MenuHandle menu;
    SInt16 menuID;
    // What PopUpMenuSelect last returned, including zeros for no choice and picks from a submenu,
    // neither of which change the control's value.
    SInt16 lastMenu;
    SInt16 lastItem;
    Rect box;
    Rect control;
    UInt8 fixedWidth;
    UInt8 useWFont;
    // Set once the control has been drawn, telling popup_draw that box holds an area to erase
    // first.
    UInt8 drawn;
    UInt8 titleStyle;
    SInt16 titleWidth;
    // 1 centres the title in titleWidth, -1 puts it at the right, and other values put it at the
    // left.
    SInt8 titleJust;
    // Whether the menu was already in the menu list at initCntl. Such a menu belongs to someone
    // else and dispCntl leaves it alone.
    UInt8 fromList;
    // TESysJust as it was at creation; -1 mirrors the layout, with the title at the right and the
    // menu field at the left.
    SInt16 sysJust;
    FontInfo metrics;
    SInt16 itemCount;
};

// The result points into a relocatable block that is not locked. It goes stale as soon as a call
// moves memory, which is why callers fetch it again after Toolbox calls.
PopupData *popup(ControlHandle c)
{
    Handle h = (**c).contrlData;
    return h && *h ? reinterpret_cast<PopupData *>(*h) : nullptr;
}

void popup_layout(ControlHandle c)
{
    PopupData *d = popup(c);
    if (!d || !d->menu)
        return;
    const SInt16 count = CountMItems(d->menu);
    d = popup(c);
    // Items were added or removed since the last layout, so the range becomes 1..count. With value
    // 5 and a menu cut to 3 items the value becomes 3. The lower bound is applied last, so an
    // empty menu leaves the value at 1.
    if (count != d->itemCount) {
        d->itemCount = count;
        (**c).contrlMin = 1;
        (**c).contrlMax = count;
        if ((**c).contrlValue > count)
            (**c).contrlValue = count;
        if ((**c).contrlValue < 1)
            (**c).contrlValue = 1;
    }
    FontInfo fi;
    // This measures the current port's font, so popup_draw must select the text font before it
    // lays out.
    GetFontInfo(&fi);
    d = popup(c);
    d->metrics = fi;
    const Rect r = (**c).contrlRect;
    const SInt16 h = static_cast<SInt16>(fi.ascent + fi.descent + fi.leading + 3);
    Rect box = r;
    // The box is one text line high and centred: a line of 19 in a control of 30 starts (30 - 19)
    // / 2 = 5 below the top. If the line is taller than the control, SectRect trims the box back
    // to it.
    box.top = static_cast<SInt16>(r.top + ((r.bottom - r.top) - h) / 2);
    box.bottom = static_cast<SInt16>(box.top + h);
    SectRect(&box, &r, &box);
    if (!d->fixedWidth) {
        CharParameter mark = 0;
        MenuHandle menu = d->menu;
        // The first item is given a check mark while the menu is measured, so that the width
        // leaves room for one. Its own mark is put back afterwards.
        GetItemMark(menu, 1, &mark);
        SetItemMark(menu, 1, checkMark);
        CalcMenuSize(menu);
        const SInt16 width = static_cast<SInt16>(popup(c)->titleWidth + (**menu).menuWidth);
        SetItemMark(menu, 1, mark);
        d = popup(c);
        // The box shrinks from the side away from the title and does not grow past the control.
        // For a box from 10 to 200 and a width of 120, it runs 10 to 130, or 80 to 200 when
        // mirrored.
        if (d->sysJust != -1)
            box.right = static_cast<SInt16>(std::min<int>(box.right, box.left + width));
        else
            box.left = static_cast<SInt16>(std::max<int>(box.left, box.right - width));
    }
    d->box = box;
    d->control = r;
}

void popup_draw(ControlHandle c)
{
    PopupData *d = popup(c);
    const GrafPtr port = (**c).contrlOwner;
    if (!d || !d->menu || !(**c).contrlVis || !peek(port)->visible)
        return;
    // Font, size, face, mode and clip belong to the window's port. They are saved here and
    // restored at the end, so a new early return after this point must restore them too.
    const SInt16 font = port->txFont, size = port->txSize, mode = port->txMode;
    const UInt8 face = port->txFace;
    if (!d->useWFont) {
        TextFont(0);
        TextSize(0);
        TextFace(0);
    }
    TextMode((**c).contrlHilite == 255 ? 49 /* grayishTextOr */ : srcOr);
    RgnHandle clip = NewRgn();
    GetClip(clip);
    d = popup(c);
    // The old box is erased before the layout overwrites it; a shorter menu could otherwise leave
    // the edge of a wider box on screen.
    if (d->drawn) {
        Rect old = d->box;
        EraseRect(&old);
    }
    popup_layout(c);
    d = popup(c);
    d->drawn = 1;
    const Rect box = d->box;
    ClipRect(&box);
    EraseRect(&box);
    const SInt16 a = d->metrics.ascent, m = d->metrics.widMax, tw = d->titleWidth;
    const bool ltr = d->sysJust != -1;
    Rect field = box, bar = box, text = box;
    Rect titleArea = box;
    // With a box from 0 to 200, a title width of 60 and a widest character of 12, the title takes
    // 0 to 60, the field 61 to 200, the bar 182 to 194 and the item text 61 to 182. The other
    // branch mirrors this.
    if (ltr) {
        field.left = static_cast<SInt16>(box.left + tw + 1);
        bar.right = static_cast<SInt16>(box.right - m / 2);
        bar.left = static_cast<SInt16>(bar.right - m);
        titleArea.right = static_cast<SInt16>(box.left + tw);
    } else {
        field.right = static_cast<SInt16>(box.right - tw - 1);
        bar.left = static_cast<SInt16>(box.left + m / 2);
        bar.right = static_cast<SInt16>(bar.left + m);
        titleArea.left = static_cast<SInt16>(box.right - tw);
    }
    bar.top = static_cast<SInt16>(box.top + (a + 1) / 2);
    bar.bottom = static_cast<SInt16>(box.top + a);
    text = field;
    if (ltr)
        text.right = bar.left;
    else
        text.left = bar.right;
    text.top = static_cast<SInt16>(box.top + 1);
    text.bottom = static_cast<SInt16>(box.bottom - 1);
    /* The title, truncated to its width and aligned in it. */
    if (tw > 0 && (**c).contrlTitle[0]) {
        // Truncation edits the text in place, so it works on a copy and the control keeps its full
        // title.
        Str255 title;
        std::memcpy(title, (**c).contrlTitle, (**c).contrlTitle[0] + 1u);
        TextFace(d->titleStyle);
        SInt16 len = title[0];
        TruncText(tw, reinterpret_cast<Ptr>(title + 1), &len, smTruncEnd);
        title[0] = static_cast<unsigned char>(len);
        const SInt16 width = StringWidth(title);
        d = popup(c);
        SInt16 x = titleArea.left;
        if (d->titleJust == 1)
            x = static_cast<SInt16>(x + (tw - width) / 2);
        else if (d->titleJust == -1)
            x = static_cast<SInt16>(x + (tw - width));
        MoveTo(x, static_cast<SInt16>(box.top + a + 1));
        DrawString(title);
    }
    // Each of the two rectangles gets a frame two pixels thick, drawn as one frame inside the
    // other.
    for (Rect f : {field, bar}) {
        lg_darudivo_frame_gui_color(&f, false);
        InsetRect(&f, 1, 1);
        lg_darudivo_frame_gui_color(&f, false);
    }
    d = popup(c);
    Str255 item;
    item[0] = 0;
    GetMenuItemText(d->menu, (**c).contrlValue, item);
    // The title may have been drawn in titleStyle, so the face is set again for the item: the
    // window's own when its font is used, plain otherwise.
    TextFace(d->useWFont ? face : 0);
    SInt16 len = item[0];
    // Three pixels are kept free at the left of the item. If the title leaves no room for text,
    // the item is not drawn.
    const SInt16 room = static_cast<SInt16>(text.right - text.left - 3);
    if (room > 0) {
        TruncText(room, reinterpret_cast<Ptr>(item + 1), &len, smTruncEnd);
        item[0] = static_cast<unsigned char>(len);
        MoveTo(static_cast<SInt16>(text.left + 3), static_cast<SInt16>(box.top + a + 1));
        DrawString(item);
    }
    TextFont(font);
    TextSize(size);
    TextFace(face);
    TextMode(mode);
    SetClip(clip);
    DisposeRgn(clip);
}

// At creation the control's fields carry set-up data: the minimum is the menu ID, the maximum the
// title width, the value the title's style and alignment, and with variant bit 4 the reference
// constant a resource type. All of it must be read before the fields get their ordinary meaning
// below.
void popup_init(SInt16 variant, ControlHandle c)
{
    const SInt16 id = (**c).contrlMin;
    bool fromList = true;
    MenuHandle menu = GetMenuHandle(id);
    if (!menu) {
        fromList = false;
        menu = GetMenu(id);
    }
    if (!menu)
        return;
    if (variant & 4)
        AppendResMenu(menu, static_cast<ResType>((**c).contrlRfCon));
    Handle h = NewHandleClear(sizeof(PopupData));
    if (!h)
        return;
    (**c).contrlData = h;
    PopupData *d = popup(c);
    const SInt16 initial = (**c).contrlValue;
    d->menu = menu;
    d->menuID = id;
    d->fixedWidth = (variant & 1) ? 1 : 0;
    d->useWFont = (variant & 8) ? 1 : 0;
    // The high byte is the style and the low byte the signed alignment: 0x0101 gives style 1,
    // centred, and 0x00FF gives style 0, aligned right.
    d->titleStyle = static_cast<UInt8>(static_cast<UInt16>(initial) >> 8);
    d->titleWidth = (**c).contrlMax;
    d->titleJust = static_cast<SInt8>(initial & 0xFF);
    d->fromList = fromList ? 1 : 0;
    d->sysJust = TESysJust;
    // No menu has -1 items, so the first layout is sure to set the range from the real count.
    d->itemCount = -1;
    (**c).contrlMin = 1;
    (**c).contrlMax = CountMItems(menu);
    (**c).contrlValue = 1;
    (**c).contrlAction = reinterpret_cast<ControlActionUPP>(-1);
    popup_layout(c);
}

std::intptr_t popup_track(ControlHandle c)
{
    PopupData *d = popup(c);
    if (!d || !d->menu)
        return 1;
    MenuHandle menu = d->menu;
    // The menu opens one pixel inside the box, past the title when that stands at the left.
    // PopUpMenuSelect takes global coordinates, hence the conversion.
    Point at{static_cast<SInt16>(d->box.top + 1), static_cast<SInt16>(d->box.left + 1)};
    if (d->sysJust != -1)
        at.h = static_cast<SInt16>(at.h + d->titleWidth);
    LocalToGlobal(&at);
    const SInt16 items = CountMItems(menu);
    // The check mark follows the control's value. Marks that the program itself set on other items
    // of this menu are removed.
    for (SInt16 i = 1; i <= items; ++i)
        SetItemMark(menu, i, i == (**c).contrlValue ? checkMark : noMark);
    const SInt32 choice = PopUpMenuSelect(menu, at.v, at.h, (**c).contrlValue);
    // The high word is the menu ID and the low word the item: 0x00800003 means item 3 of menu 128.
    const SInt16 chosenMenu = static_cast<SInt16>(choice >> 16), item = static_cast<SInt16>(choice & 0xFFFF);
    d = popup(c);
    d->lastMenu = chosenMenu;
    d->lastItem = item;
    // A pick from a submenu has another menu ID, so it is kept in lastMenu and lastItem and the
    // value stays. Picking the current item again causes no redraw.
    if (chosenMenu == d->menuID && item > 0 && item != (**c).contrlValue) {
        (**c).contrlValue = item;
        popup_draw(c);
    }
    return 1;
}

OSErr pop_gestalt(OSType selector, std::intptr_t *response)
{
    if (selector != kPopSelector)
        return -5550;
    if (response)
        *response = 1;
    return noErr;
}

} // namespace

/* ---- CDEF 0 ------------------------------------------------------------------- */

std::intptr_t lg_control_cdef0(SInt16 variant, ControlHandle c, SInt16 message, std::intptr_t param)
{
    if (message >= 12)
        lg_error("cdef 0: %d, undefined message", message);
    const SInt16 v = static_cast<SInt16>(variant & 7);
    AuxCtlHandle a = lg_control_get(c);
    // Tested on every message, because the range can change after creation. A widget left from an
    // ordinary range is taken down before the control is drawn by hand.
    if (three_state(v, c)) {
        if (a && (**a).widget) {
            gui_control_set((**a).widget, kGcManaged, 0);
            free_widget(a);
        }
        // No widget is made here, but its kind is remembered so that sync_widget can build the
        // right one if the range later stops being three-state.
        if (message == initCntl && a)
            (**a).widgetKind = v;
        return three_state_message(c, message, param);
    }
    switch (message) {
    case drawCntl:
        if ((**c).contrlVis)
            sync_widget(c);
        return 0;
    case testCntl:
        if ((**c).contrlHilite >= 255 || !in_rect(param, hit_rect(c)))
            return 0;
        if (v == 0)
            return inButton;
        if (v == 1 || v == 2)
            return inCheckBox;
        lg_error("cdef 0: testCntl: unknown variant");
    case calcCRgns:
    case calcCntlRgn:
    case calcThumbRgn: return rect_region(message, param, hit_rect(c));
    case initCntl:
        if (a)
            create_widget(c, a, v);
        return 0;
    case dispCntl: free_widget(a); return 0;
    default: return 0;
    }
}

/* ---- CDEF 1 ------------------------------------------------------------------- */

std::intptr_t lg_control_cdef1(SInt16, ControlHandle c, SInt16 message, std::intptr_t param)
{
    if (message >= 12)
        lg_error("darudivo_control_defproc %d, undefined message", message);
    AuxCtlHandle a = lg_control_get(c);
    switch (message) {
    case drawCntl: {
        if (!(**c).contrlVis)
            return 0;
        if (a && (**a).widget) {
            const std::intptr_t kind = gui_control_get((**a).widget, kGcKind);
            const Rect r = (**c).contrlRect;
            const bool wider = r.right - r.left > r.bottom - r.top;
            // Direction cannot be changed on an existing widget here, so a bar made 16 by 200 and
            // resized to 200 by 16 has its kind 4 widget replaced by one of kind 3.
            if ((kind == 4 && wider) || (kind == 3 && !wider)) {
                free_widget(a);
                create_widget(c, a, 16);
                sync_widget(c);
                return 0;
            }
        }
        // For param 129 pushing the range and value is enough. That needs a widget in the right
        // window; otherwise the full sync builds one.
        if (param == 129 && a && (**a).widget && (**a).widgetWindow == (**c).contrlOwner)
            sync_values(c);
        else
            sync_widget(c);
        return 0;
    }
    case testCntl: {
        if ((**c).contrlHilite >= 255 || !a || !(**a).widget || !in_rect(param, hit_rect(c)))
            return 0;
        /* The point is where the pointer pressed the widget: the GUI
         * knows which of its parts that was. */
        SInt16 part = static_cast<SInt16>(gui_control_get((**a).widget, kGcPartHit));
        // Paging is refused at the ends of the range: at value 0 with minimum 0, a press in the
        // page-up area counts as no part.
        if (part == inPageUp && (**c).contrlValue <= (**c).contrlMin)
            part = 0;
        if (part == inPageDown && (**c).contrlValue >= (**c).contrlMax)
            part = 0;
        return part;
    }
    case calcCRgns:
    case calcCntlRgn: return rect_region(message, param, hit_rect(c));
    case initCntl:
        if (a)
            create_widget(c, a, 16);
        return 0;
    case dispCntl: free_widget(a); return 0;
    case posCntl:
        if (a && (**a).widget)
            (**c).contrlValue = static_cast<SInt16>(gui_control_get((**a).widget, kGcValue));
        return 0;
    case thumbCntl: {
        IndicatorDragConstraint *con = reinterpret_cast<IndicatorDragConstraint *>(param);
        if (!con)
            return 0;
        Rect r = (**c).contrlRect;
        con->limitRect = r;
        InsetRect(&con->limitRect, 26, -26);
        con->slopRect = r;
        InsetRect(&con->slopRect, -135, -135);
        // 1 limits the drag to horizontal movement and 2 to vertical. Without a widget the bar is
        // taken as vertical.
        con->axis = a && (**a).widget && gui_control_get((**a).widget, kGcKind) == 3 ? 1 : 2;
        return 0;
    }
    default: return 0;
    }
}

/* ---- CDEF 63 ------------------------------------------------------------------ */

std::intptr_t lg_control_cdef63(SInt16 variant, ControlHandle c, SInt16 message, std::intptr_t param)
{
    if (message >= 12)
        lg_error("popup cdef : %d, undefined message", message);
    switch (message) {
    case initCntl: popup_init(variant, c); return 0;
    case drawCntl: popup_draw(c); return 0;
    case testCntl: {
        const PopupData *d = popup(c);
        // Clicks count only inside the box of the last layout, which can be narrower than the
        // control's rectangle used for the regions below.
        return d && (**c).contrlHilite < 255 && in_rect(param, d->box) ? 1 : 0;
    }
    case calcCRgns:
    case calcCntlRgn:
    case calcThumbRgn: return rect_region(message, param, (**c).contrlRect);
    case dispCntl:
        if (PopupData *d = popup(c)) {
            // The menu goes before the data block that holds its handle. Clearing contrlData makes
            // popup() return null for later messages.
            if (!d->fromList && d->menu)
                DisposeMenu(d->menu);
            DisposeHandle((**c).contrlData);
            (**c).contrlData = nullptr;
        }
        return 0;
    case autoTrack: return popup_track(c);
    default: return 0;
    }
}

/* ---- Registration -------------------------------------------------------------- */

void lg_control_init()
{
    // The procedures are registered through an untyped pointer, so the compiler does not check
    // them against their callers: all three must keep the same parameters and result. A procID is
    // 16 times the CDEF number plus the variant, so 1009 selects CDEF 63 with variant 1.
    lg_darudivo_code_resource(kCDEF, 0, lg_darudivo_passtr("push button"),
                              reinterpret_cast<ProcPtr>(&lg_control_cdef0));
    lg_darudivo_code_resource(kCDEF, 1, lg_darudivo_passtr("scroll bar"),
                              reinterpret_cast<ProcPtr>(&lg_control_cdef1));
    lg_darudivo_code_resource(kCDEF, 63, lg_darudivo_passtr("popup"), reinterpret_cast<ProcPtr>(&lg_control_cdef63));
    NewGestalt(kPopSelector, &pop_gestalt);
}
