/* Drops from the desktop on GUI windows: the window's canvas as a drop
 * site of the desktop's icon drags (Motif drag and drop, target
 * "_SGI_ICON") and the window's top-level shell as an XDND target of file
 * lists ("text/uri-list"); a window built into a widget of the
 * application's own takes them through the shell that holds the widget.
 * Either drop reaches the Window Manager's lg_window_dragndrop_handler
 * with the dropped files' paths. While drag and drop is off
 * (gui_globals.drops_disabled) no window takes drops. Only toolbox/gui
 * includes it. */
#ifndef LORVO_GUI_DROP_H
#define LORVO_GUI_DROP_H

#include <cstddef>
#include <string>
#include <vector>

struct gui_window;

/* A new window's shell answers XDND messages from its creation: a source
 * that offers it a drop while it takes none learns so from its status. */
void gui_drop_watch(gui_window *window);
/* Window attribute 28: drops taken (on) or refused (off); nothing while
 * drag and drop is off. */
void gui_drop_site(gui_window *window, bool on);
/* The window goes: a drag over it ends without a word to the Mac side. */
void gui_drop_forget(gui_window *window);
/* Destroys the window's shell (and clears the record's): at once, unless
 * a transfer of a drop on the window may still have a selection request
 * in the shell's name; then the shell leaves the screen now and is
 * destroyed once no answer to one can come. The shell must report to no
 * one by then. */
void gui_drop_destroy_shell(gui_window *window);

/* The paths of a "text/uri-list": one URI a line, "#" lines comments;
 * file URIs of this machine (no host, "localhost" or its own name) give
 * their decoded absolute paths. Malformed and other URIs are skipped and
 * counted in *skipped. False, with no path, when the list is too large to
 * take: more than kGuiDropMaxBytes or kGuiDropMaxPaths entries. */
constexpr std::size_t kGuiDropMaxBytes = 128 * 1024;
constexpr std::size_t kGuiDropMaxPaths = 1000;
bool gui_drop_uri_list_paths(const char *data, std::size_t length, std::vector<std::string> *paths, int *skipped);
/* The paths of the desktop's icon data: entries separated by NUL bytes or
 * newlines, each "Category:<category> Name:<path> Type:<type>" (the path
 * runs to " Type:" or the entry's end) or a bare absolute path. The same
 * limits. */
bool gui_drop_icon_paths(const char *data, std::size_t length, std::vector<std::string> *paths, int *skipped);

#endif
