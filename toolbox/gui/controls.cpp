/* GUI controls: push buttons, check boxes, radio buttons and scroll bars of
 * the Control Manager shown as Motif widgets in the window's canvas. A user
 * action on a widget becomes a Mac click at a point of the control, so that
 * the toolbox's own tracking sees an ordinary click and asks which part was
 * hit. A scroll bar holds Mac values times 1000. */
#include "toolbox/gui/gui_hooks.h"
#include "toolbox/gui/window_x.h"

#include "toolbox/gui/xmac.h"

#include <Xm/PushB.h>
#include <Xm/ScrollBar.h>
#include <Xm/ToggleB.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <cstdlib>

namespace {

constexpr long kScale = 1000;

/* The part hit last recorded by the scroll synthesizer (0 none), and
 * whether a press it posted is still down. */
int scroll_part = 0;
bool dragging = false;
gui_control *drag_control = nullptr;

XmString empty_label()
{
    static XmString empty = XmStringCreateLocalized(const_cast<char *>(""));
    return empty;
}

/* Floor division: -5000 / 1000 is -5 and -4999 / 1000 is -5 too, so that
 * every Mac value comes back as it was given. */
long floor_div(long a, long b)
{
    long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

long mac_of(long motif)
{
    return floor_div(motif, kScale);
}

bool is_scroll(const gui_control *c)
{
    return c->widget && (c->kind == 3 || c->kind == 4);
}

struct Range {
    int value, minimum, maximum, slider;
};

Range range_of(const gui_control *c)
{
    Range r{};
    XtVaGetValues(c->widget, XmNvalue, &r.value, XmNminimum, &r.minimum, XmNmaximum, &r.maximum, XmNsliderSize,
                  &r.slider, nullptr);
    return r;
}

/* The slider-size rule: the thumb is never shorter than 12 pixels. value,
 * minimum and maximum (without slider) in Motif units. */
void apply(gui_control *c, long value, long minimum, long maximum)
{
    const gui_window *w = c->window;
    const long window_length = w ? (c->kind == 3 ? w->size[0] : w->size[1]) : 0;
    long slider = window_length * kScale;
    long length = (c->kind == 3 ? c->size[0] : c->size[1]) - 48;
    if (length < 0)
        length = 0;
    const long range = maximum - minimum;
    if (range != 0 && length != 0) {
        /* In 64 bits: the product passes 32 bits for long scroll bars over
         * wide ranges. */
        const std::uint64_t shown = static_cast<std::uint64_t>(length) * static_cast<std::uint64_t>(slider) /
                                    static_cast<std::uint64_t>(range < 0 ? -range : range);
        if (shown <= 11)
            slider = 12 * range / length;
    }
    if (slider <= 0)
        slider = 1;
    if (value < minimum)
        value = minimum;
    if (value > maximum)
        value = maximum;
    XtVaSetValues(c->widget, XmNminimum, static_cast<int>(minimum), XmNmaximum, static_cast<int>(maximum + slider),
                  XmNsliderSize, static_cast<int>(slider), XmNvalue, static_cast<int>(value), nullptr);
}

void set_value(gui_control *c, long mac)
{
    if (c->kind == 1 || c->kind == 2) {
        if (c->widget)
            XmToggleButtonSetState(c->widget, mac != 0, False);
        return;
    }
    if (!is_scroll(c))
        return;
    const Range r = range_of(c);
    const long value = mac * kScale;
    long minimum = r.minimum, maximum = r.maximum - r.slider;
    if (value < minimum)
        minimum = value;
    if (value > maximum)
        maximum = value;
    apply(c, value, minimum, maximum);
}

void set_bound(gui_control *c, long mac, bool is_minimum)
{
    if (!is_scroll(c))
        return;
    const Range r = range_of(c);
    long minimum = r.minimum, maximum = r.maximum - r.slider;
    const long bound = mac * kScale;
    if (is_minimum) {
        minimum = bound;
        if (maximum < minimum)
            maximum = minimum;
    } else {
        maximum = bound;
        if (minimum > maximum)
            minimum = maximum;
    }
    long value = r.value;
    if (value < minimum)
        value = minimum;
    if (value > maximum)
        value = maximum;
    apply(c, value, minimum, maximum);
}

/* The point of the bar where the thumb of value v lies. */
void thumb_point(gui_control *c, int *x, int *y)
{
    const Range r = range_of(c);
    const double v = static_cast<double>(r.value + 1) / kScale;
    const long min = mac_of(r.minimum + 1), max = mac_of(r.maximum - r.slider + 1);
    Dimension width = 0, height = 0;
    XtVaGetValues(c->widget, XmNwidth, &width, XmNheight, &height, nullptr);
    const long d = c->kind == 4 ? height : width;
    long along;
    if (v <= static_cast<double>(min))
        along = 0;
    else if (v >= static_cast<double>(max))
        along = d - 1;
    else
        along = std::labs(static_cast<long>(((max - min) / 2.0 + (v - static_cast<double>(min)) * d) /
                                           static_cast<double>(max - min)));
    if (c->kind == 4) {
        *x = width / 2;
        *y = static_cast<int>(along);
    } else {
        *x = static_cast<int>(along);
        *y = height / 2;
    }
}

/* A point of the control in root coordinates, as the pointer would be. */
void to_root(gui_control *c, int x, int y, int *rx, int *ry)
{
    Window child;
    XTranslateCoordinates(gui_globals.display, XtWindow(c->widget), DefaultRootWindow(gui_globals.display), x, y, rx,
                          ry, &child);
}

/* Whether the server has the pointer over the control's widget now: a
 * scroll bar pressed on its thumb, or only passed over, reports no part
 * of its own. */
bool pointer_over(gui_control *c)
{
    if (!c->widget || !XtIsRealized(c->widget))
        return false;
    Window root = 0, child = 0;
    int rx = 0, ry = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(gui_globals.display, XtWindow(c->widget), &root, &child, &rx, &ry, &x, &y, &mask))
        return false;
    Dimension width = 0, height = 0;
    XtVaGetValues(c->widget, XmNwidth, &width, XmNheight, &height, nullptr);
    return x >= 0 && y >= 0 && x < width && y < height;
}

/* The scroll bar's callbacks that report its parts. */
const char *const kScrollReasons[] = {XmNvalueChangedCallback,   XmNincrementCallback,     XmNdecrementCallback,
                                      XmNpageIncrementCallback, XmNpageDecrementCallback, XmNtoTopCallback,
                                      XmNtoBottomCallback,      XmNdragCallback};

void press_at(gui_control *c, int x, int y)
{
    GuiGlobals &g = gui_globals;
    int rx = 0, ry = 0;
    to_root(c, x, y, &rx, &ry);
    gui_event_recalc_state(c->window, nullptr, g.modifier_mask | Button1Mask, rx, ry);
    lg_gui_hooks.window_mouse(c->window, Button1Mask, g.root_x, g.root_y, reinterpret_cast<std::intptr_t>(c));
    gui_loop.press_told = true;
    dragging = true;
    drag_control = c;
}

void scroll_callback(Widget, XtPointer client, XtPointer call)
{
    gui_control *c = static_cast<gui_control *>(client);
    const XmScrollBarCallbackStruct *s = static_cast<XmScrollBarCallbackStruct *>(call);
    if (gui_event_non_caps_lock_key_down())
        return;
    switch (s->reason) {
    case XmCR_INCREMENT: scroll_part = 21; break;
    case XmCR_DECREMENT: scroll_part = 20; break;
    case XmCR_PAGE_INCREMENT: scroll_part = 23; break;
    case XmCR_PAGE_DECREMENT: scroll_part = 22; break;
    case XmCR_DRAG: scroll_part = 129; break;
    default: break;
    }
    int x = 0, y = 0;
    switch (s->reason) {
    case XmCR_VALUE_CHANGED:
    case XmCR_DRAG: {
        thumb_point(c, &x, &y);
        int rx = 0, ry = 0;
        to_root(c, x, y, &rx, &ry);
        gui_event_recalc_state(c->window, nullptr, gui_globals.modifier_mask, rx, ry);
        if (s->reason == XmCR_DRAG && !dragging)
            press_at(c, x, y);
        break;
    }
    case XmCR_INCREMENT:
    case XmCR_DECREMENT:
    case XmCR_PAGE_INCREMENT:
    case XmCR_PAGE_DECREMENT: {
        Dimension width = 0, height = 0;
        XtVaGetValues(c->widget, XmNwidth, &width, XmNheight, &height, nullptr);
        if (!dragging)
            press_at(c, width / 2, height / 2);
        break;
    }
    default:
        break;
    }
}

void release_handler(Widget, XtPointer client, XEvent *, Boolean *)
{
    gui_control *c = static_cast<gui_control *>(client);
    if (gui_event_non_caps_lock_key_down())
        return;
    const Range r = range_of(c);
    if (r.maximum - r.minimum > r.slider) {
        int value = r.value;
        if (value >= r.maximum - r.slider)
            value = r.maximum - r.slider - 1;
        else if (value <= r.minimum)
            value = value + 1;
        XtVaSetValues(c->widget, XmNvalue, value, nullptr);
    }
    if (dragging) {
        Dimension width = 0, height = 0;
        XtVaGetValues(c->widget, XmNwidth, &width, XmNheight, &height, nullptr);
        int rx = 0, ry = 0;
        to_root(c, width / 2, height / 2, &rx, &ry);
        lg_gui_hooks.window_mouse(c->window, 1u << 16, static_cast<std::int16_t>(rx), static_cast<std::int16_t>(ry),
                        reinterpret_cast<std::intptr_t>(c));
        dragging = false;
        drag_control = nullptr;
    }
}

void push_callback(Widget, XtPointer client, XtPointer)
{
    gui_control *c = static_cast<gui_control *>(client);
    Dimension width = 0, height = 0;
    XtVaGetValues(c->widget, XmNwidth, &width, XmNheight, &height, nullptr);
    int rx = 0, ry = 0;
    to_root(c, width / 2, height / 2, &rx, &ry);
    gui_event_recalc_state(c->window, nullptr, gui_globals.modifier_mask, rx, ry);
    lg_gui_hooks.window_mouse(c->window, 1u << 16, gui_globals.root_x, gui_globals.root_y, reinterpret_cast<std::intptr_t>(c));
}

/* A check box or radio button clicked: as on the Mac, the click itself
 * changes nothing (the application sets the value it wants), so Motif's
 * own change is undone before the click goes to the application like a
 * push button's. */
void toggle_callback(Widget widget, XtPointer client, XtPointer call)
{
    const auto *cb = static_cast<const XmToggleButtonCallbackStruct *>(call);
    XmToggleButtonSetState(widget, cb && cb->set ? False : True, False);
    push_callback(widget, client, call);
}

void set_default(gui_control *c, bool on);

bool shows_default(const gui_control *c)
{
    Dimension as_default = 0;
    if (c->kind == 0 && c->widget)
        XtVaGetValues(c->widget, XmNshowAsDefault, &as_default, nullptr);
    return as_default != 0;
}

void place(gui_control *c)
{
    if (!c->widget)
        return;
    /* A default button's widget is larger than the control by its ring,
     * and set up at the control's size only without it: given the bare
     * size with the ring on, the ring ate the label's room and a retitled
     * or moved default button showed no title. The ring is put back
     * around the new place as when it was first shown. */
    const bool ring = shows_default(c);
    if (ring)
        XtVaSetValues(c->widget, XmNshowAsDefault, 0, nullptr);
    XtVaSetValues(c->widget, XmNx, c->position[0], XmNy, c->position[1], XmNwidth, static_cast<Dimension>(c->size[0]),
                  XmNheight, static_cast<Dimension>(c->size[1]), nullptr);
    if (ring)
        set_default(c, true);
}

void set_default(gui_control *c, bool on)
{
    if (c->kind != 0 || !c->widget)
        return;
    Boolean shown = False;
    Dimension t = 0;
    XtVaGetValues(c->widget, XmNshowAsDefault, &t, XmNdefaultButtonShadowThickness, &t, nullptr);
    Dimension as_default = 0;
    XtVaGetValues(c->widget, XmNshowAsDefault, &as_default, nullptr);
    shown = as_default != 0;
    gui_window *w = c->window;
    if (on && !shown) {
        const int T = t ? t : 1;
        int x = c->position[0] - 2 - 2 * T, y = c->position[1] - 2 - 2 * T;
        const int ww = w ? w->size[0] : 0, wh = w ? w->size[1] : 0;
        if (x > 0 && x + c->size[0] + 4 * T + 4 > ww)
            x -= x + c->size[0] + 4 * T + 4 - ww;
        if (y > 0 && y + c->size[1] + 4 * T + 4 > wh)
            y -= y + c->size[1] + 4 * T + 4 - wh;
        if (x < 0)
            x = 0;
        if (y < 0)
            y = 0;
        /* The ring takes its room from the margins. A widget set to the
         * control's size before (a retitled or moved button) is not made
         * larger by Motif, and the ring eats the label: the widget grows
         * by what the margins gained, kept inside its window (a growth its
         * window cannot hold is refused). */
        Dimension w0 = 0, h0 = 0, l0 = 0, r0 = 0, t0 = 0, b0 = 0;
        XtVaGetValues(c->widget, XmNwidth, &w0, XmNheight, &h0, XmNmarginLeft, &l0, XmNmarginRight, &r0, XmNmarginTop,
                      &t0, XmNmarginBottom, &b0, nullptr);
        XtVaSetValues(c->widget, XmNshowAsDefault, 1, XmNx, x, XmNy, y, nullptr);
        Dimension w1 = 0, h1 = 0, l1 = 0, r1 = 0, t1 = 0, b1 = 0;
        XtVaGetValues(c->widget, XmNwidth, &w1, XmNheight, &h1, XmNmarginLeft, &l1, XmNmarginRight, &r1, XmNmarginTop,
                      &t1, XmNmarginBottom, &b1, nullptr);
        const int width = w0 + (l1 - l0) + (r1 - r0), height = h0 + (t1 - t0) + (b1 - b0);
        if (w1 < width || h1 < height) {
            if (x > 0 && ww > 0 && x + width > ww)
                x = std::max(0, ww - width);
            if (y > 0 && wh > 0 && y + height > wh)
                y = std::max(0, wh - height);
            XtVaSetValues(c->widget, XmNx, x, XmNy, y, XmNwidth, static_cast<Dimension>(width), XmNheight,
                          static_cast<Dimension>(height), nullptr);
        }
        if (w) {
            c->default_size[0] = w->size[0];
            c->default_size[1] = w->size[1];
        }
    } else if (!on && shown) {
        XtVaSetValues(c->widget, XmNshowAsDefault, 0, nullptr);
        place(c);
    }
}

char *label_buffer = nullptr;

/* A control disposed from the dispatch of an event of its own widget (a
 * press that the program answers at once) frees its record while Xt only
 * marks the widget, destroying it when the dispatch ends: the rest of the
 * press, and any event dispatched meanwhile, must not reach the record. */
void forget_record(gui_control *c)
{
    switch (c->kind) {
    case 0: XtRemoveCallback(c->widget, XmNactivateCallback, push_callback, c); break;
    case 1:
    case 2: XtRemoveCallback(c->widget, XmNvalueChangedCallback, toggle_callback, c); break;
    default:
        for (const char *reason : kScrollReasons)
            XtRemoveCallback(c->widget, reason, scroll_callback, c);
        XtRemoveEventHandler(c->widget, ButtonReleaseMask, False, release_handler, c);
        break;
    }
}

} // namespace

gui_control *gui_control_create(gui_window *window, int kind, const char *title)
{
    GuiGlobals &g = gui_globals;
    gui_control *c = static_cast<gui_control *>(std::calloc(1, sizeof(gui_control)));
    if (!c)
        lg_error("%s: out of memory", "gui_control_create");
    c->kind = kind;
    c->window = window;
    c->enabled = 1;
    if (!window)
        return c;
    window->state |= kGuiWinHasControls;
    GuiControlNode *node = static_cast<GuiControlNode *>(std::calloc(1, sizeof(GuiControlNode)));
    if (!node)
        lg_error("%s: out of memory", "gui_control_create");
    node->control = c;
    node->next = window->controls;
    window->controls = node;
    if (window->controls->next)
        c->next = window->controls->next->control;
    if (kind < 0 || kind > 4 || !window->canvas || !g.display)
        return c;
    static const char *const kNames[] = {"pushButton", "checkButton", "toggleButton", "scrollbar", "scrollbar"};
    /* The widget's name is the title made a resource name (no blanks or
     * colons); the label shows the title itself. */
    const char *remapped = title && *title ? gui_string_remap(title, 1, 1, 0, 1) : nullptr;
    const std::string name = remapped && *remapped ? remapped : kNames[kind];
    const char *shown = title && *title ? gui_string_remap(title, 0, 0, 0, 0) : nullptr;
    const std::string label_text = shown ? shown : "";
    Arg args[4];
    int n = 0;
    switch (kind) {
    case 0:
        if (!title || !*title)
            XtSetArg(args[n], XmNlabelString, empty_label()), n++;
        c->widget = XmCreatePushButton(window->canvas, const_cast<char *>(name.c_str()), args, n);
        XtAddCallback(c->widget, XmNactivateCallback, gui_window_focus_callback, nullptr);
        XtAddCallback(c->widget, XmNactivateCallback, push_callback, c);
        break;
    case 1:
    case 2:
        XtSetArg(args[n], XmNindicatorType, kind == 2 ? XmONE_OF_MANY : XmN_OF_MANY), n++;
        c->widget = XmCreateToggleButton(window->canvas, const_cast<char *>(name.c_str()), args, n);
        XtAddCallback(c->widget, XmNvalueChangedCallback, gui_window_focus_callback, nullptr);
        XtAddCallback(c->widget, XmNvalueChangedCallback, toggle_callback, c);
        break;
    default: {
        XtSetArg(args[n], XmNorientation, kind == 3 ? XmHORIZONTAL : XmVERTICAL), n++;
        XtSetArg(args[n], XmNmaximum, 1000), n++;
        XtSetArg(args[n], XmNsliderSize, 1000), n++;
        c->widget = XmCreateScrollBar(window->canvas, const_cast<char *>(name.c_str()), args, n);
        for (const char *reason : kScrollReasons) {
            XtAddCallback(c->widget, reason, gui_window_focus_callback, nullptr);
            XtAddCallback(c->widget, reason, scroll_callback, c);
        }
        XtAddEventHandler(c->widget, ButtonReleaseMask, False, release_handler, c);
        break;
    }
    }
    /* The label of a titled button is its text, not its name. */
    if (kind <= 2 && !label_text.empty()) {
        XmString label = XmStringCreateLocalized(const_cast<char *>(label_text.c_str()));
        XtVaSetValues(c->widget, XmNlabelString, label, nullptr);
        XmStringFree(label);
    }
    if (window->state & kGuiWinBackground)
        gui_control_match_window_colors(c->widget, window->canvas);
    return c;
}

void gui_control_free(gui_control *c)
{
    if (!c)
        return;
    if (drag_control == c) {
        drag_control = nullptr;
        dragging = false;
    }
    if (c->widget) {
        forget_record(c);
        XtDestroyWidget(c->widget);
    }
    if (gui_window *w = c->window) {
        for (GuiControlNode **p = &w->controls; *p; p = &(*p)->next)
            if ((*p)->control == c) {
                GuiControlNode *gone = *p;
                *p = gone->next;
                std::free(gone);
                break;
            }
        for (GuiControlNode *n = w->controls; n; n = n->next)
            if (n->control->next == c)
                n->control->next = c->next;
    }
    std::free(c);
}

void gui_control_set(gui_control *c, unsigned attribute, std::intptr_t value)
{
    if (!c)
        return;
    switch (attribute) {
    case 0:
        if (!c->widget)
            break;
        if (value) {
            if (c->kind == 0 && c->window && c->default_size[0] &&
                (c->default_size[0] != c->window->size[0] || c->default_size[1] != c->window->size[1])) {
                set_default(c, false);
                set_default(c, true);
            }
            XtManageChild(c->widget);
        } else {
            XtUnmanageChild(c->widget);
        }
        break;
    case 1:
        c->enabled = static_cast<std::uint8_t>(value);
        if (c->widget)
            XtSetSensitive(c->widget, (value & 0xFF) != 0);
        break;
    case 2: set_value(c, static_cast<long>(value)); break;
    case 3: c->mac_control = static_cast<std::uintptr_t>(value); break;
    case 5: {
        const std::int16_t *p = reinterpret_cast<const std::int16_t *>(value);
        if (!p)
            break;
        c->position[0] = p[0];
        c->position[1] = p[1];
        place(c);
        break;
    }
    case 6: {
        const std::int16_t *p = reinterpret_cast<const std::int16_t *>(value);
        if (!p)
            break;
        c->size[0] = p[0] > 0 ? p[0] : 1;
        c->size[1] = p[1] > 0 ? p[1] : 1;
        place(c);
        break;
    }
    case 7:
        if (c->widget && c->kind <= 2) {
            const char *text = gui_string_remap(reinterpret_cast<const char *>(value), 0, 0, 0, 0);
            XmString label = XmStringCreateLocalized(const_cast<char *>(text ? text : ""));
            XtVaSetValues(c->widget, XmNlabelString, label, nullptr);
            XmStringFree(label);
        }
        break;
    case 10: set_default(c, value != 0); break;
    case 11: set_bound(c, static_cast<long>(value), true); break;
    case 12: set_bound(c, static_cast<long>(value), false); break;
    default: break;
    }
    if (attribute >= 10 && attribute <= 12 && c->widget)
        XmUpdateDisplay(c->widget);
}

std::intptr_t gui_control_get(gui_control *c, unsigned attribute)
{
    if (!c)
        return 0;
    static std::int16_t point[2];
    switch (attribute) {
    case 0: return c->widget && XtIsManaged(c->widget) ? 1 : 0;
    case 1: return c->enabled;
    case 2:
        if ((c->kind == 1 || c->kind == 2) && c->widget)
            return XmToggleButtonGetState(c->widget) ? 1 : 0;
        if (is_scroll(c))
            return mac_of(range_of(c).value);
        return 0;
    case 3: return static_cast<std::intptr_t>(c->mac_control);
    case 4: return c->kind;
    case 5:
        point[0] = c->position[0];
        point[1] = c->position[1];
        return reinterpret_cast<std::intptr_t>(point);
    case 6:
        point[0] = c->size[0];
        point[1] = c->size[1];
        return reinterpret_cast<std::intptr_t>(point);
    case 7: {
        if (!c->widget || c->kind > 2)
            return 0;
        XmString label = nullptr;
        XtVaGetValues(c->widget, XmNlabelString, &label, nullptr);
        XtFree(label_buffer);
        label_buffer = nullptr;
        if (label) {
            XmStringGetLtoR(label, const_cast<char *>(XmFONTLIST_DEFAULT_TAG), &label_buffer);
            XmStringFree(label);
        }
        return reinterpret_cast<std::intptr_t>(label_buffer);
    }
    case 9:
        if (c->kind == 0)
            return 10;
        if (c->kind == 1 || c->kind == 2)
            return 11;
        if (is_scroll(c)) {
            if (scroll_part)
                return scroll_part;
            if (pointer_over(c))
                return 129;
        }
        return 0;
    case 11: return is_scroll(c) ? mac_of(range_of(c).minimum) : 0;
    case 12: {
        if (!is_scroll(c))
            return 0;
        const Range r = range_of(c);
        return mac_of(r.maximum - r.slider);
    }
    default: return 0;
    }
}

void gui_control_window_controls_sensitive(gui_window *window, int on)
{
    if (!window)
        return;
    for (GuiControlNode *n = window->controls; n; n = n->next)
        if (n->control->widget)
            XtSetSensitive(n->control->widget, on && n->control->enabled);
}

void gui_control_match_window_colors(Widget widget, Widget canvas)
{
    if (!widget || !canvas)
        return;
    Pixel background = 0, top = 0, bottom = 0, highlight = 0;
    XtVaGetValues(canvas, XmNbackground, &background, XmNtopShadowColor, &top, XmNbottomShadowColor, &bottom,
                  XmNhighlightColor, &highlight, nullptr);
    XtVaSetValues(widget, XmNbackground, background, XmNtopShadowColor, top, XmNbottomShadowColor, bottom,
                  XmNhighlightColor, highlight, XmNforeground, BlackPixel(gui_globals.display,
                                                                          DefaultScreen(gui_globals.display)),
                  nullptr);
}
