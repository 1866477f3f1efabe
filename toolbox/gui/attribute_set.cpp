/* The attributes the toolbox managers set: the menu bar, the cursor, the
 * modal window, the title and icon, the pointer, the keyboard LED and the
 * PRIMARY text. Apart from the reads so that a test can link a fake of
 * either alone. */
#include "toolbox/gui/xapp.h"

#include "toolbox/gui/xmac.h"

#include <X11/Xatom.h>
#include <Xm/Form.h>
#include <Xm/LabelG.h>
#include <Xm/RowColumn.h>

#include <cstdlib>
#include <cstring>

namespace {

/* ---- Sets ------------------------------------------------------------------------ */

void show_menu_bar()
{
    GuiGlobals &g = gui_globals;
    GuiMenuShell *ms = g.menu_shell;
    if (!ms)
        return;
    WidgetList children = nullptr;
    Cardinal count = 0;
    XtVaGetValues(ms->menu_bar, XmNchildren, &children, XmNnumChildren, &count, nullptr);
    // Titles wait unmanaged until here and are managed in one call, so the bar lays itself out for
    // all of them together.
    if (count)
        XtManageChildren(children, count);
    gui_window_bar_show();
    // On this vendor's server the bar takes its colours from the form around it, shadows included,
    // so that the two look like one surface.
    if (g.server_vendor == kGuiVendorHp) {
        Pixel bg = 0, fg = 0, top = 0, bottom = 0;
        XtVaGetValues(ms->form, XmNbackground, &bg, XmNforeground, &fg, XmNtopShadowColor, &top,
                      XmNbottomShadowColor, &bottom, nullptr);
        XtVaSetValues(ms->menu_bar, XmNbackground, bg, XmNforeground, fg, XmNtopShadowColor, top,
                      XmNbottomShadowColor, bottom, nullptr);
    }
    // Realizing creates the X windows. The class hint, the decoration property and the mapping
    // below all need them, so this has to come before.
    XtRealizeWidget(ms->shell);
    /* The titles were added after the shell took its size: it grows to
     * the height the bar now wants, and tells the window manager not to
     * make it smaller, or the manager keeps it at its first size and cuts
     * the titles. */
    XtWidgetGeometry wanted{};
    XtQueryGeometry(ms->form, nullptr, &wanted);
    Dimension height = 0;
    XtVaGetValues(ms->shell, XmNheight, &height, nullptr);
    // The shell only ever grows here: at height 24 with 31 wanted, both heights become 31; with 20
    // wanted, nothing changes. The mode bit is tested because a geometry reply's height counts
    // only when its bit is set.
    if ((wanted.request_mode & CWHeight) && wanted.height > height)
        XtVaSetValues(ms->shell, XmNminHeight, wanted.height, XmNheight, wanted.height, nullptr);
    /* The menu shell stands for the program: its class hint is the
     * application's name and class, not the widget's name. */
    String app_name = nullptr, app_class = nullptr;
    XtGetApplicationNameAndClass(g.display, &app_name, &app_class);
    XClassHint hint{app_name, app_class};
    XSetClassHint(g.display, XtWindow(ms->shell), &hint);
    // For window managers other than Motif's, this property names decorations to leave off, here
    // the resize corners. Format 32 data is passed to Xlib as longs, which is what an Atom is.
    if (!(g.flags & kGuiFlagMotifWm)) {
        const Atom del = XInternAtom(g.display, "_OL_DECOR_DEL", False);
        const Atom resize = XInternAtom(g.display, "_OL_DECOR_RESIZE", False);
        XChangeProperty(g.display, XtWindow(ms->shell), del, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(&resize), 1);
    }
    // Undoes the XUnmapWindow of clear_menu_bar, which works on the window directly and leaves the
    // widget managed.
    XMapWindow(g.display, XtWindow(ms->menu_bar));
    // The shell pops up when the placement is floating, or when no window in the list has a frame
    // yet. With a framed document and another placement it is left as it is.
    if (!(g.flags & kGuiFlagMenuBarFloats)) {
        bool document_shown = false;
        for (gui_window *w = g.window_list; w && !document_shown; w = gui_window_next(w))
            document_shown = gui_window_x_window(w, GuiWindowPart::Frame) != None;
        if ((g.res.placement & kGuiPlaceFloating) || !document_shown)
            XtPopup(ms->shell, XtGrabNone);
    }
    gui_window_stacking_changed();
    // The bar needs the cursor defined here: set_cursor passes over a bar that is not realized,
    // and later calls with the same cursor return early.
    if (g.current_cursor) {
        const Cursor c = gui_cursor_x_cursor(g.current_cursor);
        if (c != None)
            XDefineCursor(g.display, XtWindow(ms->menu_bar), c);
    }
    gui_destroy_splash();
}

// Adds a menu either to the bar of the target window, when gui_menubar_target names one, or to the
// shared bar. The pane is created first in both cases, and without a menu shell neither happens.
void append_pane(gui_menu *menu)
{
    GuiGlobals &g = gui_globals;
    if (!menu || !g.menu_shell)
        return;
    gui_menu_clear_flag(menu);
    gui_menu_create_pane(menu);
    if (gui_window *w = gui_menubar_target()) {
        gui_window_bar_append(w, menu);
        return;
    }
    gui_bar_add_title(g.menu_shell->menu_bar, menu);
}

// With a target window only that window's bar is emptied and the shared one keeps its titles, so
// the target chosen by number 29 decides what is cleared.
void clear_menu_bar()
{
    GuiGlobals &g = gui_globals;
    if (gui_window *w = gui_menubar_target()) {
        gui_window_bar_clear(w);
        return;
    }
    GuiMenuShell *ms = g.menu_shell;
    if (!ms)
        return;
    // The bar is hidden while its titles go, and show_menu_bar maps it again. An unrealized widget
    // has no window to unmap.
    if (XtIsRealized(ms->shell) && XtIsRealized(ms->menu_bar))
        XUnmapWindow(g.display, XtWindow(ms->menu_bar));
    gui_bar_clear_titles(ms->menu_bar);
}

// Defines the cursor on the drawable and menu bar of each realized window and on the shared bar.
// current_cursor changes only after the X cursor was obtained, so a cursor that gave None can be
// tried again, whereas a repeat of the current one costs nothing.
void set_cursor(gui_cursor *cursor)
{
    GuiGlobals &g = gui_globals;
    if (!cursor || cursor == g.current_cursor)
        return;
    const Cursor c = gui_cursor_x_cursor(cursor);
    if (c == None)
        return;
    for (gui_window *w = g.window_list; w; w = gui_window_next(w)) {
        Widget shell = gui_window_shell(w);
        if (shell && XtIsRealized(shell)) {
            const Window d = gui_window_x_window(w, GuiWindowPart::Drawable);
            if (d != None)
                XDefineCursor(g.display, d, c);
            const Window bar = gui_window_x_window(w, GuiWindowPart::MenuBar);
            if (bar != None)
                XDefineCursor(g.display, bar, c);
        }
    }
    if (g.menu_shell && XtIsRealized(g.menu_shell->menu_bar))
        XDefineCursor(g.display, XtWindow(g.menu_shell->menu_bar), c);
    gui_flush(1);
    g.current_cursor = cursor;
}

// Makes one window modal by turning off the controls of the others; null ends it. With windows A,
// B and C, passing B leaves only B's controls sensitive, and passing null makes all three
// sensitive.
void set_modal(gui_window *window)
{
    GuiGlobals &g = gui_globals;
    if (window == g.modal_window)
        return;
    g.modal_window = window;
    if (window) {
        gui_window_mark_modal(window, true);
        Widget shell = gui_window_shell(window);
        if (shell) {
            Boolean override = False;
            XtVaGetValues(shell, XmNoverrideRedirect, &override, nullptr);
            // An override-redirect shell is recorded and marked as modal, but the other windows'
            // controls keep the sensitivity they had.
            if (override)
                return;
        }
    }
    for (gui_window *w = g.window_list; w; w = gui_window_next(w))
        gui_control_window_controls_sensitive(w, !window || w == window);
}

void set_title(const char *text)
{
    GuiGlobals &g = gui_globals;
    if (!g.menu_shell || !text)
        return;
    const char *title = gui_string_remap(text, 0, 0, 0, 0);
    XtVaSetValues(g.menu_shell->shell, XmNtitle, title, XmNiconName, title, nullptr);
}

// Takes 32 by 32 one-bit images of 128 bytes each (32 rows of 4 bytes) and shows the icon twice:
// as the shell's icon for the window manager, and as a label at the left of the menu bar.
void set_icon(const std::uint8_t *icon, const std::uint8_t *mask)
{
    GuiGlobals &g = gui_globals;
    if (!g.menu_shell || !icon || !mask)
        return;
    char bits[128], mask_bits[128];
    for (int i = 0; i < 128; ++i) {
        // XCreateBitmapFromData reads the leftmost pixel from a byte's lowest bit, the reverse of
        // the Mac's order, hence the mirroring.
        bits[i] = static_cast<char>(gui_icon_mirror(icon[i]));
        mask_bits[i] = static_cast<char>(gui_icon_mirror(mask[i]));
    }
    // The two bitmaps belong to gui_globals and are replaced on each call, so the previous pair is
    // released first.
    if (g.icon_bitmap)
        XFreePixmap(g.display, g.icon_bitmap);
    if (g.icon_mask)
        XFreePixmap(g.display, g.icon_mask);
    g.icon_bitmap = XCreateBitmapFromData(g.display, g.root, bits, 32, 32);
    g.icon_mask = XCreateBitmapFromData(g.display, g.root, mask_bits, 32, 32);
    XtVaSetValues(g.menu_shell->shell, XmNiconPixmap, g.icon_bitmap, XmNiconMask, g.icon_mask, nullptr);
    Pixel fg = 0, bg = 0;
    XtVaGetValues(g.menu_shell->form, XmNforeground, &fg, XmNbackground, &bg, nullptr);
    // The label cannot use the one-bit bitmap: it needs a pixmap of the display's depth, with set
    // bits in the form's foreground and clear bits in its background.
    const Pixmap shown = XCreatePixmapFromBitmapData(g.display, g.root, bits, 32, 32, fg, bg, g.depth);
    if (g.menu_shell->icon)
        XtDestroyWidget(g.menu_shell->icon);
    g.menu_shell->icon = XtVaCreateManagedWidget(
        "menuIcon", xmLabelGadgetClass, g.menu_shell->form, XmNlabelType, XmPIXMAP, XmNlabelPixmap, shown,
        XmNtopAttachment, XmATTACH_FORM, XmNbottomAttachment, XmATTACH_FORM, XmNleftAttachment, XmATTACH_FORM,
        nullptr);
    // The bar is attached again each time because the label it sits beside is a new widget; the
    // one it was attached to has been destroyed.
    XtVaSetValues(g.menu_shell->menu_bar, XmNleftAttachment, XmATTACH_WIDGET, XmNleftWidget, g.menu_shell->icon,
                  nullptr);
}

// Point holds x, then y, relative to the window's drawable, or to the root when there is no window
// or it has no drawable. Nothing moves unless a widget has the focus, which is checked with the
// window manager first.
void warp_pointer(const std::int16_t *point, gui_window *window)
{
    GuiGlobals &g = gui_globals;
    gui_app_check_wm_focus();
    if (!g.focus_widget || !point)
        return;
    Window dest = g.root;
    if (window) {
        const Window d = gui_window_x_window(window, GuiWindowPart::Drawable);
        if (d != None)
            dest = d;
    }
    XWarpPointer(g.display, None, dest, 0, 0, 0, 0, point[0], point[1]);
    int rx = point[0], ry = point[1];
    // The event state is recalculated from root coordinates: a point (10, 5) in a drawable whose
    // corner is at (100, 80) is passed on as (110, 85).
    if (dest != g.root) {
        Window child = None;
        XTranslateCoordinates(g.display, dest, g.root, point[0], point[1], &rx, &ry, &child);
    }
    gui_event_recalc_state(window, nullptr, g.modifier_mask, rx, ry);
}

void set_led(std::intptr_t value)
{
    GuiGlobals &g = gui_globals;
    if (!g.display)
        return;
    XKeyboardControl control{};
    control.led = 3;
    // The low bit is inverted: 0 lights the LED and 1 puts it out. keyboard_register reads it the
    // same way, clearing bit 0 while LED 3 is lit.
    control.led_mode = (value & 1) ? LedModeOff : LedModeOn;
    XChangeKeyboardControl(g.display, KBLed | KBLedMode, &control);
}

// Replaces the PRIMARY text with a terminated copy, so the caller keeps its own buffer. A null
// text or a length of 0 or less leaves no text at all.
void set_selection_text(const char *text, std::intptr_t length)
{
    GuiGlobals &g = gui_globals;
    // The focus lock is lifted just for gui_scrap_awake. Or-ing the saved bit back restores it
    // only if it was set before.
    const std::uint32_t lock = g.flags & kGuiFlagFocusLock;
    g.flags &= ~kGuiFlagFocusLock;
    gui_scrap_awake();
    g.flags |= lock;
    // selection_text must come from Xt's allocator, since both this function and primary_text
    // release it with XtFree, which accepts null.
    XtFree(g.selection_text);
    g.selection_text = nullptr;
    if (length <= 0 || !text)
        return;
    g.selection_text = XtMalloc(static_cast<Cardinal>(length) + 1);
    std::memcpy(g.selection_text, text, static_cast<std::size_t>(length));
    g.selection_text[length] = '\0';
}

} // namespace

// The number decides how a and b are read, as integers or as pointers to different types, so a
// wrong pairing is not caught by the compiler. Unknown numbers are ignored, and so is every call
// made before the display is open.
void gui_app_set(unsigned number, std::intptr_t a, std::intptr_t b)
{
    GuiGlobals &g = gui_globals;
    if (!g.display)
        return;
    switch (number) {
    case 0:
        // Mode 4 turns numbers 0, 1 and 2 into no-ops, so the menu bar is neither shown, extended
        // nor cleared through here.
        if (g.menubar_mode != 4)
            show_menu_bar();
        break;
    case 1:
        if (g.menubar_mode != 4)
            append_pane(reinterpret_cast<gui_menu *>(a));
        break;
    case 2:
        if (g.menubar_mode != 4)
            clear_menu_bar();
        break;
    case 3:
        gui_bar_set_sensitive(a > 0);
        break;
    case 8:
        set_cursor(reinterpret_cast<gui_cursor *>(a));
        break;
    case 10:
        set_modal(reinterpret_cast<gui_window *>(a));
        break;
    case 15:
        set_title(reinterpret_cast<const char *>(a));
        break;
    case 16:
        set_icon(reinterpret_cast<const std::uint8_t *>(a), reinterpret_cast<const std::uint8_t *>(b));
        break;
    case 17:
        warp_pointer(reinterpret_cast<const std::int16_t *>(a), reinterpret_cast<gui_window *>(b));
        break;
    case 28:
        set_led(a);
        break;
    case 29:
        gui_menubar_set_target(static_cast<std::uintptr_t>(a));
        break;
    case 34:
        set_selection_text(reinterpret_cast<const char *>(a), b);
        break;
    default:
        break;
    }
}
