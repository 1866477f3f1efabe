/* The GUI layer's interface to the rest of the emulation. Only toolbox/gui
 * includes X headers; this header includes none. */
#ifndef LORVO_GUI_GUI_H
#define LORVO_GUI_GUI_H

#include "toolbox/core/gui_attributes.h"
#include "toolbox/core/host_plain.h"

#include <cstddef>
#include <cstdint>

/* ---- The X application ------------------------------------------------ */

/* Opens the display and builds the Motif application: signal and X error
 * handlers, fallback resources from the configuration (and the caller's,
 * a nil-terminated list, when given), the shells, the colormap and the
 * keyboard map. Once, at start-up; failures are fatal. Non-zero on success.
 * argv stays the caller's; the X toolkit's options are taken out of the
 * copy the application keeps. */
int gui_app_init(int argc, char **argv, std::uint32_t creator, const char *application_name,
                 const char *const *fallback_resources);
/* The arguments that the X toolkit left of gui_app_init's, the program's
 * name first and a nil after the last: the program's own options and
 * documents. Their count; nil before start-up. */
int gui_app_arguments_left(char ***argv);
/* Frees the GUI windows at shut-down. */
void gui_app_fini();
/* Ends the program as the X loop does on an end signal (SIGINT, SIGHUP,
 * SIGTERM, SIGQUIT: status 1, the exit handlers run) when one has come and
 * the loop has not yet seen it; otherwise returns at once. For long work
 * that does not go back to the loop between its steps. */
void gui_app_end_if_signalled();
/* Non-zero once the connection to the X server is lost. */
int gui_app_display_lost();
/* The application's display (an Xlib Display), nil before start-up. */
struct _XDisplay *gui_get_display();

/* A timer of the X loop: proc (data, id) runs once, ms milliseconds from
 * now, from inside the X event loop; the id is never 0. Removing a timer
 * that has run or been removed does nothing. */
typedef void (*GuiTimerProc)(void *data, std::uintptr_t id);
std::uintptr_t gui_app_add_timer_entry(std::uint32_t ms, GuiTimerProc proc, void *data);
void gui_app_remove_timer_entry(std::uintptr_t id);

/* Sends the X output: forced at once, else once every 100 calls while
 * output waits. */
void gui_flush(int forced);
/* Sets (on non-zero) or clears the focus lock; answers the previous flags. */
std::uint32_t lg_darudivo_focus_lock(int on);
int lg_darudivo_qap_running();
/* The menu-bar placement bits: 1 floating, 2 document, 4 explicitly not
 * floating. */
std::int16_t lg_darudivo_gui_menubar_type();

/* Shows text in a modal message box titled title and returns once it is
 * dismissed; without an open display writes "title: text" on the standard
 * error stream. The fatal-error path relies on it returning. */
void gui_message(const char *title, const char *text);

/* ---- Native alerts -------------------------------------------------------- */

/* One button of a native alert: its title (a Mac Roman C string) and the
 * alert item it stands for. */
struct GuiAlertButton {
    const char *title;
    std::int16_t item;
};
enum : int { kGuiAlertMaxButtons = 20 };
/* Shows an alert as a message box, modal for the application: kind 0
 * plain, 2 note, 3 caution, 4 stop; message a Mac Roman C string; with
 * shortcuts each button's first letter chooses it; the button whose item
 * is default_item is the default one. At most 20 buttons are shown. When
 * the window manager closes the box, the answer is the button of
 * close_item, else the default button. Non-zero when the box shows. */
int gui_alert_create(int kind, const char *message, int shortcuts, int default_item, int count,
                     const GuiAlertButton *buttons, int close_item);
/* The newest alert's answer: 0 while it is open, else its 1-based button. */
std::intptr_t gui_alert_result();
/* Takes the newest alert down. */
void gui_alert_dispose();

/* A Mac Roman C string as an ISO 8859-1 label, in a static buffer that the
 * next call overwrites; nil for nil. Each option is on when non-zero:
 * spaces become "_", colons are dropped, returns become newlines, ellipses
 * and periods are dropped. A label that would not fit is cut at a whole
 * character. */
const char *gui_string_remap(const char *text, int spaces_to_underscores, int drop_colons,
                             int returns_to_newlines, int drop_ellipses);
enum : std::size_t { kGuiRemapBufferSize = 1024 };
/* The byte with its bit order reversed. */
std::uint8_t gui_icon_mirror(std::uint8_t byte);

/* Writes count colours (red, green, blue floats from 0 to 1) into the
 * pixels of the application colormap; more than 256 at once are refused
 * (answer -1), else 0. */
int gui_pixel_set(int count, const std::uint32_t *pixels, const float (*colours)[3]);
/* Probes the application colormap: one element per pixel (2 to the depth,
 * at most 4096): flag 2 free, 0 writable, 1 held by another client. */
void gui_cmap_query(std::int32_t *flags, float *reds, float *greens, float *blues);

/* Rings the display's bell at volume 100. */
void gui_beep();
/* Waits in the X event loop for at most ticks sixtieths of a second, or
 * until an X event arrives; 0 returns at once. */
void gui_block(std::uint32_t ticks);

/* Wakes a gui_block wait in progress; nothing while none is. */
void gui_unblock();
/* Stores whether the X event loop may dispatch X input (0 stops it) and
 * answers the previous value. */
int gui_event_stop_dispatching(int enabled);
/* Handles the X input waiting now, when dispatching is allowed. */
void gui_dispatch();
/* Lets the next press on the menu bar of the menu-bar type that needs it
 * pass unseen. */
void gui_ignore_menubar_mousedown();
/* Hands Motif the press on a menu-bar title (or the key that takes the
 * bar) held back while the program adjusted its menus, so that it posts
 * the pane as adjusted; nothing when none is held. */
void gui_menu_event_release();
/* Hands the scrap to the X selection when the program goes to the
 * background. */
void gui_scrap_ready();
/* Takes the CLIPBOARD for the scrap (when the application does not own it
 * already); another client waits until gui_scrap_ready. */
void gui_scrap_own();
/* Reads another client's CLIPBOARD into the scrap, when another client
 * owns it; non-zero when something was stored. */
int gui_scrap_import();
/* The attribute numbers of the calls below (kGa*, kGw*, kGm*, kGc*, kGk*)
 * are in toolbox/core/gui_attributes.h, where the managers below this
 * layer name them too. */

/* The application-wide attributes of the GUI layer, by number; a and b are
 * the arguments the attribute takes. */
void gui_app_set(unsigned number, std::intptr_t a = 0, std::intptr_t b = 0);
std::intptr_t gui_app_get(unsigned number, std::intptr_t a = 0, std::intptr_t b = 0);

/* ---- GUI menus ----------------------------------------------------------- */

/* A Mac menu made into a Motif pull-down pane: created for each menu of the
 * Menu Manager, filled with items when the user opens it. */
struct gui_menu;

/* One item appended by gui_menu_set attribute 2. label, accelerator: Mac
 * Roman C strings (a label beginning with "-" is a separator; a nil or empty
 * accelerator shows none); icon: nil or a one-bit image of icon_size rows of
 * icon_row_bytes bytes, most significant bit left; submenu: the item's
 * cascade or nil; choice: menu id << 16 | item, reported when it is
 * chosen. */
struct GuiMenuItem {
    const char *label;
    int enabled;
    const char *accelerator;
    std::uint8_t mark;
    std::uint8_t style;
    const std::uint8_t *icon;
    int icon_size;
    int icon_row_bytes;
    gui_menu *submenu;
    std::int32_t choice;
};

/* A GUI menu for a Mac menu handle, titled title (a Mac Roman C string);
 * nil when memory fails. */
gui_menu *gui_menu_create(void *menu_handle, const char *title);
/* Frees the menu's panes and record; nil is ignored. */
void gui_menu_free(gui_menu *menu);
/* The Mac menu handle stored in the menu. */
void *gui_menu_handle(gui_menu *menu);
/* 3: the height of an item of kind a (0 text, 2 separator, 16 small icon,
 * 32 large icon), or with kind 1 the extra height of a pane; 5: the
 * current title (a Mac Roman C string) or nil; 6: non-zero while the
 * menu's pane is shown. */
std::intptr_t gui_menu_get(gui_menu *menu, unsigned attribute, std::intptr_t a = 0);
/* 0: show the pane at the screen point (a, b) = (h, v); 1: remove every
 * item; 2: append the item at a (a GuiMenuItem *); 4: highlight the title
 * (a non-zero) or not; 5: the title (a Mac Roman C string at a); 6: the
 * title sensitive (a non-zero) or not. */
void gui_menu_set(gui_menu *menu, unsigned attribute, std::intptr_t a = 0, std::intptr_t b = 0);

/* ---- GUI cursors ------------------------------------------------------ */

/* A Mac cursor or a standard cursor kind made into an X cursor. */
struct gui_cursor;
/* A record without image, hot spot (-1, -1), kind 0, no X cursor. */
gui_cursor *gui_cursor_create();
/* 0: the hot spot, two int16 (x, y) at value; 1: the image (value) and
 * mask (second), 32 bytes each in Mac bitmap order, kept by address; 3: a
 * standard kind (-1 invisible, 0 the menu cursor, 1 I-beam, 2 cross, 3 plus,
 * 4 watch). The X cursor is built once the image and hot spot are known. */
void gui_cursor_set(gui_cursor *cursor, int attribute, std::intptr_t value, std::intptr_t second = 0);
/* 0: the address of the hot spot; 1: the image; 3: the kind; else 0. */
std::intptr_t gui_cursor_get(gui_cursor *cursor, int attribute);
/* Frees the record and the X cursor made for it; nil is ignored. */
void gui_cursor_free(gui_cursor *cursor);

/* ---- GUI windows and controls ------------------------------------------ */

/* A Mac window's twin: a Motif shell with a form and a drawing canvas. */
struct gui_window;
/* A standard control's twin: a Motif widget in the window's canvas. */
struct gui_control;
/* A new window record. name is a Mac Roman C string (nil or empty:
 * "windowShell"); a non-zero low byte of transient or dialog makes a
 * transient shell; a non-zero low byte of icon gives the shell the
 * application's icon. */
gui_window *gui_window_create(const char *name, int transient, int dialog, int icon);
void gui_window_free(gui_window *window);
/* The parent widget (an Xt Widget) of the next window's shell instead of
 * the application shell; one creation takes it. */
void lg_darudivo_set_next_window_parent(void *widget);
/* A widget of the application's own (an Xt Widget, realized) that the next
 * window is built into: it becomes that window's canvas and no shell is
 * made; one creation takes it. The window draws into the widget's X window
 * and hears its exposures; the widget outlives the window. */
void lg_darudivo_set_next_popup_parent(void *widget);
/* The attributes of a window by number; points are two int16 (h, v or
 * width, height) at the address given; a nil record does nothing and reads
 * 0; point and colour results are in a buffer the next call overwrites. */
void gui_window_set(gui_window *window, unsigned attribute, std::intptr_t value, std::intptr_t extra = 0);
std::intptr_t gui_window_get(gui_window *window, unsigned attribute);
/* The X window that QuickDraw draws into, 0 for nil. */
std::uintptr_t gui_drawable_from_window(gui_window *window);

/* A new control of the window: kind 0 push button, 1 check box, 2 radio
 * button, 3 horizontal and 4 vertical scroll bar (above 4: a record
 * without widget); title a Mac Roman C string or nil. */
gui_control *gui_control_create(gui_window *window, int kind, const char *title);
void gui_control_free(gui_control *control);
/* The attributes of a control by number; values of scroll bars are Mac
 * values (the widget holds them times 1000). */
void gui_control_set(gui_control *control, unsigned attribute, std::intptr_t value);
std::intptr_t gui_control_get(gui_control *control, unsigned attribute);
/* The red, green and blue masks of the application's visual: what a
 * direct pixel of the screen holds where. A visual without masks (colour
 * lookup tables) gives three zeros. */
void gui_visual_masks(std::uint32_t *red, std::uint32_t *green, std::uint32_t *blue);

/* The name of the X display in use. */
const char *gui_display_name();

/* The keyboard driver's layout: the 'KCHR' handle it translates keys with,
 * and the address of the layout it uses now. */
void lg_adb_set_kchr(void **kchr);
void *lg_adb_get_kchrcache();

#endif
