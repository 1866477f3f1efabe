/* The X application inside the GUI layer: its one state record, the X event
 * loop's internals, and the calls the GUI code makes of the windows,
 * cursors, controls, scrap and menus that live beside it. Only toolbox/gui
 * includes this header (it includes Xlib, Xt and Motif); the rest of the
 * emulation reaches the application through gui.h. */
#ifndef LORVO_GUI_XAPP_H
#define LORVO_GUI_XAPP_H

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>
#include <Xm/Xm.h>

#include <cstdint>

#include "toolbox/gui/gui.h"

struct gui_window; /* a Mac window's shell and canvas: the GUI windows' own */
struct gui_cursor; /* a Mac cursor made into an X cursor */
struct gui_menu;   /* a Mac menu made into a Motif pull-down pane */

/* The menu shell: the shell, its Motif menu bar, the application icon's
 * label (when one was set) and the form that holds the two. */
struct GuiMenuShell {
    Widget shell;
    Widget menu_bar;
    Widget icon;
    Widget form;
};

/* Flags of gui_globals.flags. */
enum : std::uint32_t {
    kGuiFlagPointerPolling = 1u << 22,
    kGuiFlagKeyboardMapBuilt = 1u << 23,
    kGuiFlagTrackingSuspended = 1u << 24,
    kGuiFlagMapBarOnBeep = 1u << 25,
    kGuiFlagDispatchAllowed = 1u << 26,
    kGuiFlagMenuBarPressPending = 1u << 27,
    kGuiFlagMotifWm = 1u << 28,
    kGuiFlagMenuBarFloats = 1u << 29,
    kGuiFlagFocusLock = 1u << 30,
    kGuiFlagOwnsScrap = 1u << 31,
};

/* Menu-bar placement bits. */
enum : std::int16_t { kGuiPlaceFloating = 1, kGuiPlaceDocument = 2, kGuiPlaceNotFloating = 4 };

/* Server vendors. */
enum : unsigned { kGuiVendorSgi = 0, kGuiVendorSun, kGuiVendorMit, kGuiVendorHp, kGuiVendorOther };

/* Device kinds of the colormap selection. */
enum : unsigned { kGuiCmapLookup = 0, kGuiCmapFixed = 1, kGuiCmapDirect = 2 };

/* The application's resources, as read at start-up. */
struct GuiAppResources {
    char *font_list;
    std::int16_t placement;
    std::int16_t help_alignment; /* 1 left, 2 right */
    char *use_depth;
    bool iconify_documents;
    bool backing_store;
    bool qa_partner;
    bool maximize_documents;
    bool enable_extra_keys;
    bool disable_window_restacking;
    bool only_active_menubar_sensitive;
    bool window_activation_follows_focus;
    bool activate_floaters;
    bool maintain_vis_rgn;
    bool report_in_menubar_window;
    bool use_native_color_chooser;
};

/* The GUI layer's one state record; only gui_* code touches it. */
struct GuiGlobals {
    int argc;
    char **argv;
    Display *display;
    XtAppContext app;
    Colormap colormap;
    unsigned depth;
    unsigned device_kind;  /* kGuiCmap*: 0 lookup table, 1 fixed, 2 direct */
    unsigned visual_class; /* X visual class of the chosen visual */
    Visual *visual;
    Window root;
    Widget app_shell;
    GuiMenuShell *menu_shell;
    Widget proto_form, proto_canvas, proto_scrollbar, proto_toggle, proto_push, proto_menu_button;
    unsigned menubar_mode; /* 4: a press in the menu bar is ignored once */
    gui_window *modal_window;
    Widget message_shell; /* the message box up, kept above every window */
    gui_cursor *current_cursor;
    std::uint32_t pointer_time;
    std::int16_t root_x, root_y;
    std::uint32_t modifier_mask;
    Widget focus_widget;
    gui_window *window_list; /* newest first; the GUI windows fill it */
    void *pointer_window;    /* the menu shell record or a gui_window under the pointer */
    std::uintptr_t menubar_word;
    unsigned server_vendor;
    GuiAppResources res;
    std::uint32_t activate_delay;
    std::uint32_t selection_timeout;
    unsigned min_keycode, max_keycode;
    std::uintptr_t caps_lock_key;
    std::uint8_t key_vector[32];
    std::uint8_t last_x_error;
    std::uint32_t flags;
    char *geometry;        /* the application shell's geometry, until get 6 parses it */
    char *selection_text;  /* PRIMARY text offered (set 34) */
    Pixmap icon_bitmap, icon_mask;
    bool quit_requested_by_wm;
    int quit_request; /* 2 quit, 1 map the floating bar, counted down by get 21 */
    bool ignore_next_menubar_press;
    bool splash_destroyed;
    /* Drag and drop is off: no window takes drops (window attribute 28
     * does nothing). */
    bool drops_disabled;
};

extern GuiGlobals gui_globals;

/* The X loop's own state. */
struct GuiLoopState {
    bool in_progress = false;  /* dispatching: a Toolbox call made from it does not dispatch again */
    int enabled = 1;           /* gui_event_stop_dispatching */
    bool blocked = false;      /* inside gui_block */
    XtIntervalId timeout = 0;  /* gui_block's timeout, until it fires */
    int flush_countdown = 100;
    bool expose_wait = false;
    Window awaited = None;
    std::uintptr_t last_key = 0; /* the last pressed key, 0 none */
    bool native_button_held = false;
    /* The window in which the button was pressed and is still held, nil
     * when none: a window that goes meanwhile takes the X grab of the
     * press with it, and the release may come to no window of ours. */
    gui_window *press_window = nullptr;
    bool press_told = false; /* the program was told of that press */
    /* A press on a title (or the key that takes the bar) held back from
     * Motif until the program has adjusted its menus for it: the pane
     * Motif then posts shows the adjusted states. */
    bool menu_event_held = false;
    XEvent menu_event{};
    std::uint32_t menu_event_since = 0; /* the Event Manager's ticks */
    /* The menu whose title the held press is on (0 for a key): only
     * compared with the bar's menus, never followed, since the program may
     * have disposed of it meanwhile. */
    std::intptr_t menu_event_menu = 0;
    /* A held press sent to the menu's new title when the bar was built
     * again under it: the pointer events that X still reports on the old
     * title, up to the release, go to the new one. */
    Window moved_from = None;
    Window moved_to = None;
};
extern GuiLoopState gui_loop;

/* Whether an event for the menu bar is held back now; one held longer than
 * the program may take to adjust is handed to Motif first. */
bool gui_menu_event_held();

inline bool gui_menu_shell_realized()
{
    return gui_globals.menu_shell && XtIsRealized(gui_globals.menu_shell->shell);
}

/* The window whose own menu bar is the target (attribute 29), or nil for
 * the application's menu bar (0 or all ones, and a window that cannot
 * carry a bar). */
gui_window *gui_menubar_target();

/* ---- Start-up (app.cpp) -------------------------------------------------- */

/* The widget of the X focus window when it is one of the program's (and
 * not a native one), else nil, into gui_globals.focus_widget. */
void gui_app_check_wm_focus();
/* The application shell. */
Widget lg_darudivo_get_main_widget();
/* Attribute 21: quit and scrap polling. */
std::intptr_t gui_app_poll_quit();
/* Whether the window manager gives focus the way the program expects
 * (cached). */
int gui_app_wm_focus_ok();
/* Installs the colormap once the first window shows. */
void gui_destroy_splash();
/* Menu-bar sensitivity (set 3). */
void gui_bar_set_sensitive(int on);
/* Parses a menubarPlacement value into placement bits. */
std::int16_t gui_app_parse_placement(const char *text);
/* True for "T", "t", "1" prefixes, false for "F", "f", "0"; else keeps
 * fallback. */
bool gui_app_parse_boolean(const char *text, bool fallback);

/* ---- The X event loop (xloop.cpp) ------------------------------------------ */

/* Whether the loop may dispatch now: allowed, enabled, not already in
 * progress, with a display. */
bool gui_event_dispatch_possible();
/* Translates and dispatches one event with dispatching marked in
 * progress. */
void gui_event_handle_one(XEvent *event);
/* The translator: returns whether Xt should still dispatch the event. */
int gui_event_translate(XEvent *event);
/* The pointer-state update of a translated event. */
void gui_event_recalc_state(gui_window *target, Widget native, unsigned mask, int x, int y);
void gui_get_pointer();
/* Whether Xlib holds no output for the server. */
bool gui_output_empty(Display *display);
/* Has notice called with the serial and the window changed of each
 * configure, map, unmap, reparent, circulate and destroy notice Xlib reads
 * from the display's connection, as it reads it. */
void gui_watch_stacking_notices(Display *display, void (*notice)(unsigned long serial, Window window));
/* 1 when any key but caps lock is believed down. */
int gui_event_non_caps_lock_key_down();
void gui_event_wait_for_window_expose(Widget widget);
/* Takes the window notices at the head of Xlib's queue (mapping,
 * configuration, property changes; none of a window whose expose is
 * awaited) into the loop's own queue, in order, so that the searches of
 * Xlib's queue that showing and restacking windows make do not scan them
 * again and again while windows open one after the other with nothing
 * dispatched. */
void gui_event_park();
/* Gives the parked notices back to the head of Xlib's queue, in order,
 * ahead of everything that came after them: whatever takes events from
 * the queue (dispatch, the wait, a modal loop) calls it first. */
void gui_event_unpark();
/* Gives the window's parked structure notices back to Xlib's queue, each
 * in its place among the events that stand there; the others stay parked. */
void gui_event_unpark_for(Window window);
/* How many polls an expose wait makes at most before giving up. */
enum : int { kGuiExposeWaitPolls = 2000 };
void lg_darudivo_dispatch_event(XEvent *event);
typedef Boolean (*GuiEventFilter)(XEvent *event);
int lg_darudivo_register_event_filter(int type, GuiEventFilter filter);
int lg_darudivo_remove_event_filter(int type, GuiEventFilter filter);
int lg_darudivo_add_mac_events_for_native_child(Widget widget);
int lg_darudivo_remove_mac_events_for_native_child(Widget widget);

/* ---- Colormaps and pixels (colormap.cpp) --------------------------------------- */

/* Chooses depth, visual, device kind and colormap into gui_globals and
 * returns the visual (nil: none usable). */
Visual *gui_color_get_colormap(const char *use_depth);
void gui_convert_to_private(Colormap colormap);
/* Probes the application colormap: one element per pixel (2 to the depth,
 * at most 4096): flag 2 free, 0 writable, 1 read-only. */
void gui_cmap_query(std::int32_t *flags, float *reds, float *greens, float *blues);
enum : int { kGuiCmapMaxPixels = 4096 };

/* ---- Menu bars (menubar.cpp) ------------------------------------------------ */

/* The bar that receives the panes now: the target window's own (made when
 * create asks and it has none yet), else the application's. */
Widget gui_menubar_widget(bool create);
/* Attribute 29: stores the target word and moves the titles to the bar it
 * names; a word that names no window is refused (with a warning) for the
 * application's bar. */
void gui_menubar_set_target(std::uintptr_t word);
/* Appends the menu's title (unmanaged) to a bar, taking it out of the bar
 * that showed it; its pane is made in that bar. Its cascade button. */
Widget gui_bar_add_title(Widget bar, gui_menu *menu);
/* Takes every title out of a bar and empties their menus. */
void gui_bar_clear_titles(Widget bar);
/* A window's own menu bar, made once (it stands in the window once it
 * holds titles or attribute 17 shows it); nil for a window without a
 * shell. */
Widget gui_window_bar_create(gui_window *window);
/* Shows the titles of every window's own bar and lays each content below
 * its bar. */
void gui_window_bar_show();
void gui_window_bar_append(gui_window *window, gui_menu *menu);
void gui_window_bar_clear(gui_window *window);
/* Attribute 17: the window's own bar shown (made when it has none) or
 * hidden; the content keeps its size below it. */
void gui_window_bar_set_shown(gui_window *window, bool on);
/* The window's shell is (to be) that wide: the bar takes the height its
 * rows of titles need there, and the canvas the place below it. */
void gui_window_bar_measure(gui_window *window, int width);
/* The window is shown: its bar takes the current cursor. */
void gui_window_bar_shown(gui_window *window);
void gui_window_bar_set_sensitive(bool on);
/* The window goes: when it is the target, its titles go back to the
 * application's bar and the target to that bar. */
void gui_window_bar_forget(gui_window *window);

/* ---- Calls of the GUI windows, cursors, controls and scrap ------------------ */

/* WM_TAKE_FOCUS on a shell. */
void gui_window_focus_callback(Widget widget, XtPointer client, XtPointer call);
/* Keeps floating windows above the others. */
void gui_window_update_floaters();
/* The display opened: the floaters' view of the stacking starts unknown,
 * and follows its notices from now on. */
void gui_window_watch_stacking();
/* Our own request changed, or may have changed, the stacking of our
 * windows: the floaters' view of it is stale. */
void gui_window_stacking_changed();
/* The shell of the innermost native alert box up, nil when none is. */
Widget gui_alert_top_shell();
/* Iconifies (1) or de-iconifies (0) every GUI window. */
void gui_iconify_windows(int iconify);
void gui_control_window_controls_sensitive(gui_window *window, int sensitive);
/* Frees a GUI window's widgets and record (it is off the list already). */
void gui_window_dispose(gui_window *window);
/* The window list, walked from gui_globals.window_list. */
gui_window *gui_window_next(gui_window *window);
enum class GuiWindowPart { Shell, Canvas, Frame, Drawable, MenuBar };
/* An X window of a GUI window (None when it has none). */
Window gui_window_x_window(gui_window *window, GuiWindowPart part);
/* The shell widget of a GUI window (nil when it has none). */
Widget gui_window_shell(gui_window *window);
/* The widgets lg_darudivo_set_next_window_parent and _popup_parent left
 * for the next creation, taken (nil when none). */
Widget gui_window_take_next_parent();
Widget gui_window_take_next_popup_canvas();
/* Builds the window into a widget of the application's own, which becomes
 * its canvas, and undoes that when the window goes (the widget stays). */
void gui_window_embed(gui_window *window, Widget canvas, XtEventHandler exposures);
void gui_window_unembed(gui_window *window, XtEventHandler exposures);
/* Marks or clears a window as the modal one (its state bit 20, its shell's
 * input mode). */
void gui_window_mark_modal(gui_window *window, bool modal);
/* The vertical offset of a shown window's frame above its canvas (0 while
 * unknown or hidden). */
int gui_window_frame_offset(gui_window *window);
/* Whether the widget's X window is mapped and viewable. */
bool gui_window_isviewable(Widget widget);
/* Gives the control widget the colours of the window's canvas. */
void gui_control_match_window_colors(Widget widget, Widget canvas);
/* The X cursor of a cursor record (None when it has none). */
Cursor gui_cursor_x_cursor(gui_cursor *cursor);
/* Wakes the scrap: takes or gives up the selections as the focus says. */
void gui_scrap_awake();
/* The text of a selection target, fetched at once (synchronous) or
 * started; a copy that the scrap keeps, or nil. */
char *gui_scrap_synchronous_get(Atom target, Time time, int synchronous);

/* ---- The GUI menus' own calls (menu.cpp) ------------------------------------- */

/* Creates a menu's Motif pull-down pane in the bar that receives the
 * panes now (once per bar; its widget). */
Widget gui_menu_create_pane(gui_menu *menu);
/* The menu's pane made in the bar given: a pane made in another bar is
 * made again there, with the menu's items. */
Widget gui_menu_pane_in(gui_menu *menu, Widget bar);
/* A menu's pane record slot (its tenth word). */
void **gui_menu_pane_slot(gui_menu *menu);
/* A menu's title as a Mac C string. */
const char *gui_menu_title(gui_menu *menu);
/* Clears the flag that marks a menu as not yet in a bar. */
void gui_menu_clear_flag(gui_menu *menu);
/* The cascading callback of a menu-bar title (client: the gui_menu): the
 * Menu Manager learns that the pane opens and fills it. */
void gui_menu_cascade_callback(Widget widget, XtPointer client, XtPointer call);

#endif
