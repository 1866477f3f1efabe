/* Start-up of the X application: the display, the Motif application and its
 * shells, the application's resources, the signal and X error handlers, and
 * the small calls on the application as a whole (display name, bell,
 * timers, focus). */
#include "toolbox/gui/gui_hooks.h"
#include "toolbox/gui/xapp.h"

#include "toolbox/gui/xmac.h"

#include <X11/Shell.h>
#include <X11/XKBlib.h>
#include <X11/StringDefs.h>
#include <Xm/CascadeB.h>
#include <Xm/Display.h>
#include <Xm/DrawingA.h>
#include <Xm/Form.h>
#include <Xm/Protocols.h>
#include <Xm/PushB.h>
#include <Xm/RowColumn.h>
#include <Xm/ScrollBar.h>
#include <Xm/ToggleB.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {

/* ---- Signals ------------------------------------------------------------- */

/* The four signals that end the program. Their handler only notes the
 * signal in a pipe that the X loop watches, so that the program leaves
 * from the loop, outside any half-finished call, with status 1. */
constexpr int kEndSignals[] = {SIGINT, SIGHUP, SIGTERM, SIGQUIT};
// Read end first, write end second. A first entry of -1 means there is no pipe. The signal handler
// then ends the process itself, and nothing is registered with Xt.
int signal_pipe[2] = {-1, -1};

// Gives the four signals their default action back, so that one arriving while the exit handlers
// run ends the process at once instead of being noted in a pipe that the loop no longer reads.
void reset_end_signals()
{
    for (int sig : kEndSignals)
        std::signal(sig, SIG_DFL);
}

// Runs in signal context, so it keeps to calls allowed there: signal, write and _exit. The first
// signal asks for an orderly exit through the pipe. The default actions are restored before that,
// so a second signal, of the same kind or another of the four, ends a program whose loop is stuck.
extern "C" void end_signal_handler(int sig)
{
    // write may change errno, and the interrupted code may be just about to read it after a call
    // of its own.
    const int saved = errno;
    for (int s : kEndSignals)
        std::signal(s, SIG_DFL);
    const unsigned char byte = static_cast<unsigned char>(sig);
    // Without a pipe, or when the write fails, the loop would not hear of the signal, so the
    // process ends here. It must be _exit: the exit handlers are not allowed in signal context.
    if (signal_pipe[1] < 0 || write(signal_pipe[1], &byte, 1) != 1)
        _exit(1);
    errno = saved;
}

// Called by Xt when the read end has data, and directly by gui_app_end_if_signalled. The value of
// the byte is not used; its arrival alone means that the program is to end.
void signal_input(XtPointer, int *fd, XtInputId *)
{
    unsigned char byte = 0;
    if (read(*fd, &byte, 1) != 1)
        return;
    /* exit, not _exit: the exit handlers (volumes flushed) run. */
    std::exit(1);
}

} // namespace

// For code that runs for long without returning to the X loop: a signal noted meanwhile takes
// effect here. It returns when the pipe is empty, and does not return when a signal is waiting,
// since signal_input then calls exit.
void gui_app_end_if_signalled()
{
    if (signal_pipe[0] < 0)
        return;
    int fd = signal_pipe[0];
    signal_input(nullptr, &fd, nullptr);
}

namespace {

void install_signal_handlers()
{
    // A second call keeps the pipe it finds, because the X loop may already be watching that
    // descriptor.
    if (signal_pipe[0] < 0) {
        if (pipe(signal_pipe) != 0) {
            signal_pipe[0] = signal_pipe[1] = -1;
        } else {
            // Close-on-exec keeps the pipe out of programs started from this one. Non-blocking
            // matters at both ends: a read of the empty pipe returns at once, which
            // gui_app_end_if_signalled relies on, and the handler cannot hang on a full pipe.
            for (int fd : signal_pipe) {
                fcntl(fd, F_SETFD, FD_CLOEXEC);
                fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            }
        }
    }
    // The empty initializer leaves sa_flags at 0, so without SA_RESTART a blocking system call
    // such as poll comes back with EINTR when one of these signals arrives.
    struct sigaction action {};
    action.sa_handler = end_signal_handler;
    sigemptyset(&action.sa_mask);
    for (int sig : kEndSignals)
        sigaction(sig, &action, nullptr);
}

/* ---- X errors ------------------------------------------------------------ */

int x_error_handler(Display *, XErrorEvent *error)
{
    // Xlib's own handler would print the error and end the program; here the code is noted and
    // work goes on. Errors arrive some time after the request that caused them, so a caller that
    // wants to test a request has to clear this field first and call XSync before reading it.
    gui_globals.last_x_error = error->error_code;
    return 0;
}

/* Set once the server has gone: nothing may talk to it any more, the exit
 * handlers included. */
bool display_lost = false;

// Xlib ends the process if this handler returns, so it exits itself. The order counts: the lost
// display is noted and the signals are reset before exit, because the exit handlers run inside
// that call and may ask gui_app_display_lost.
int x_io_error_handler(Display *)
{
    display_lost = true;
    reset_end_signals();
    std::fputs("\nDARUDIVO: Connection to X server lost, exiting...\n", stderr);
    std::fflush(stderr);
    gui_globals.flags &= ~kGuiFlagDispatchAllowed;
    std::exit(1);
}

void silent_warning(String) {}

/* ---- Fallback resources ---------------------------------------------------- */

/* The lines live as long as the application: Xt keeps the pointers. */
std::vector<std::string> fallback_lines;
// Pointers into the strings of fallback_lines, ended by a null. Changing either vector after the
// list is handed to Xt would leave Xt with dangling pointers.
std::vector<String> fallback_list;

// Has to run before the display is opened, since that is when Xt builds the resource database and
// turns to the fallbacks if it finds no application defaults file.
void set_fallback_resources(XtAppContext app, const char *const *caller)
{
    fallback_lines.clear();
    for (const char *const *line = gui_app_config_fallbacks(); *line; ++line)
        fallback_lines.emplace_back(*line);
    /* The caller's lines come after ours, so that they win. */
    for (const char *const *line = caller; line && *line; ++line)
        fallback_lines.emplace_back(*line);
    // The pointers are collected in a second pass, once all lines are in. A growing vector moves
    // its strings, and a short string keeps its characters inside itself, so pointers taken in the
    // first loops could go stale.
    fallback_list.clear();
    for (std::string &line : fallback_lines)
        fallback_list.push_back(line.data());
    fallback_list.push_back(nullptr);
    XtAppSetFallbackResources(app, fallback_list.data());
}

/* ---- Application resources -------------------------------------------------- */

struct RawResources {
    // Each field is a String because LG_RES declares each entry with that type and size; the
    // conversion to numbers and flags is done below. The text belongs to Xt, so what must last is
    // copied with strdup.
    String font_list, placement, help_alignment, iconify, activate_delay, backing_store, qa_partner, use_depth,
        maximize, extra_keys, disable_restacking, only_active_sensitive, follows_focus, activate_floaters,
        maintain_vis_rgn, report_in_menubar, native_chooser;
};

// Needs the application shell, whose resources it reads, and the vendor code and Motif flag
// already in gui_globals, because gui_app_wm_focus_ok looks at them. It must come before the
// visual is chosen, which depends on use_depth.
void read_app_resources(const char *app_class)
{
    RawResources raw{};
    String cls = const_cast<String>(app_class);
#define LG_RES(name, field, def)                                                                                    \
    {const_cast<String>(name), cls, const_cast<String>(XtRString), sizeof(String),                                  \
     static_cast<Cardinal>(offsetof(RawResources, field)), const_cast<String>(XtRString),                          \
     const_cast<XtPointer>(static_cast<const void *>(def))}
    // The last column is the value used when the database has none. A null there keeps "not set"
    // apart from a set value: iconifyDocuments then takes a default that depends on the placement,
    // and activateDelay leaves the delay as it is.
    XtResource resources[] = {
        LG_RES("fontList", font_list, nullptr),
        LG_RES("menubarPlacement", placement, "floating"),
        LG_RES("helpButtonAlignment", help_alignment, "left"),
        LG_RES("iconifyDocuments", iconify, nullptr),
        LG_RES("activateDelay", activate_delay, nullptr),
        LG_RES("backingStore", backing_store, "True"),
        LG_RES("qaPartner", qa_partner, "False"),
        LG_RES("useDepth", use_depth, "Default"),
        LG_RES("maximizeDocuments", maximize, "True"),
        LG_RES("enableExtraKeys", extra_keys, "False"),
        LG_RES("disableWindowRestacking", disable_restacking, "False"),
        LG_RES("onlyActiveMenubarSensitive", only_active_sensitive, "True"),
        LG_RES("windowActivationFollowsFocus", follows_focus, "True"),
        LG_RES("activateFloaters", activate_floaters, "False"),
        LG_RES("maintainVisRgn", maintain_vis_rgn, "False"),
        LG_RES("reportInMenubarWindow", report_in_menubar, "False"),
        LG_RES("useNativeColorChooser", native_chooser, "True"),
    };
#undef LG_RES
    static_assert(sizeof resources / sizeof resources[0] == 17);
    XtGetApplicationResources(gui_globals.app_shell, &raw, resources, XtNumber(resources), nullptr, 0);

    GuiAppResources &res = gui_globals.res;
    res.font_list = raw.font_list ? strdup(raw.font_list) : nullptr;
    res.placement = gui_app_parse_placement(raw.placement);
    res.help_alignment = 1;
    // The comparison runs over the length of the given value, so any beginning of the word counts:
    // "r" and "RIG" give 2, while "rightmost" stays at 1. An empty value would match with length
    // 0, hence the extra test of its first character.
    if (raw.help_alignment && strncasecmp(raw.help_alignment, "right", std::strlen(raw.help_alignment)) == 0 &&
        raw.help_alignment[0])
        res.help_alignment = 2;
    /* Documents iconify with the program by default only when they carry
     * the menu bars themselves. */
    res.iconify_documents = gui_app_parse_boolean(raw.iconify, res.placement == kGuiPlaceDocument ||
                                                                   res.placement == (kGuiPlaceDocument | kGuiPlaceNotFloating));
    res.backing_store = gui_app_parse_boolean(raw.backing_store, true);
    res.qa_partner = gui_app_parse_boolean(raw.qa_partner, false);
    res.use_depth = strdup(raw.use_depth ? raw.use_depth : "Default");
    res.maximize_documents = gui_app_parse_boolean(raw.maximize, true);
    res.enable_extra_keys = gui_app_parse_boolean(raw.extra_keys, false);
    res.disable_window_restacking = gui_app_parse_boolean(raw.disable_restacking, false);
    res.only_active_menubar_sensitive = gui_app_parse_boolean(raw.only_active_sensitive, true);
    res.window_activation_follows_focus = gui_app_parse_boolean(raw.follows_focus, true);
    res.activate_floaters = gui_app_parse_boolean(raw.activate_floaters, false);
    res.maintain_vis_rgn = gui_app_parse_boolean(raw.maintain_vis_rgn, false);
    res.report_in_menubar_window = gui_app_parse_boolean(raw.report_in_menubar, false);
    res.use_native_color_chooser = gui_app_parse_boolean(raw.native_chooser, true);

    const bool focus_ok = gui_app_wm_focus_ok() != 0;
    if (raw.activate_delay && focus_ok) {
        unsigned long delay = 0;
        // Leading digits are enough: "250ms" gives 250. Text without a number, such as "fast",
        // leaves the delay unchanged.
        if (std::sscanf(raw.activate_delay, "%lu", &delay) == 1)
            gui_globals.activate_delay = static_cast<std::uint32_t>(delay);
    }
    if (!res.window_activation_follows_focus && !focus_ok) {
        lg_warning("windowActivationFollowsFocus is forced on by the window manager's focus policy");
        res.window_activation_follows_focus = true;
    }
    gui_globals.menubar_mode = static_cast<unsigned>(res.placement);
}

/* ---- Shells and callbacks ----------------------------------------------------- */

void app_shell_event_handler(Widget, XtPointer, XEvent *event, Boolean *)
{
    // Serves both the application shell and the menu shell, so entering either one counts as the
    // pointer being over the menu shell.
    GuiGlobals &g = gui_globals;
    switch (event->type) {
    case EnterNotify:
        g.pointer_window = g.menu_shell;
        break;
    case LeaveNotify:
        g.pointer_window = nullptr;
        break;
    case FocusIn:
        if (g.menu_shell && XtIsRealized(g.menu_shell->shell) && g.res.window_activation_follows_focus) {
            XWindowAttributes attrs;
            // Realized only means that the window exists. The map state is asked from the server,
            // so that focus is not passed to a menu shell that is unmapped or has an unmapped
            // ancestor.
            if (XGetWindowAttributes(g.display, XtWindow(g.menu_shell->shell), &attrs) &&
                attrs.map_state == IsViewable)
                lg_gui_hooks.window_new_focus(nullptr);
        }
        break;
    case FocusOut:
        gui_app_check_wm_focus();
        break;
    case UnmapNotify:
        // The windows are iconified along with the shell except in one case: activation follows
        // focus and the placement lacks the floating bit. With "document" alone and the default
        // focus setting they stay; with "floating" they go.
        if (g.window_list &&
            !(g.res.window_activation_follows_focus && !(g.res.placement & kGuiPlaceFloating)))
            gui_iconify_windows(1);
        g.flags &= ~kGuiFlagMapBarOnBeep;
        break;
    case MapNotify:
        if (g.window_list) {
            gui_window_update_floaters();
            if (g.flags & kGuiFlagMenuBarFloats)
                gui_iconify_windows(0);
        }
        break;
    default:
        break;
    }
}

// The window manager's close request on the menu shell. The shell was created with XmDO_NOTHING,
// so it stays up. Without a modal window the request is left in quit_request for
// gui_app_poll_quit; under a modal window there is no quit, and a floating menu bar is raised
// instead.
void app_quit_callback(Widget, XtPointer, XtPointer)
{
    GuiGlobals &g = gui_globals;
    if (!g.modal_window)
        g.quit_request = 2;
    else if ((g.flags & kGuiFlagMenuBarFloats) && g.menu_shell && XtIsRealized(g.menu_shell->shell))
        XMapRaised(g.display, XtWindow(g.menu_shell->shell));
    gui_window_stacking_changed();
}

// The vendor text must match in full, case included; a null or unknown one gives kGuiVendorOther.
// gui_app_wm_focus_ok uses the code to pick its row.
unsigned vendor_code(const char *vendor)
{
    if (!vendor)
        return kGuiVendorOther;
    if (std::strcmp(vendor, "X11/NeWS - Sun Microsystems Inc.") == 0 ||
        std::strcmp(vendor, "Sun Microsystems, Inc.") == 0)
        return kGuiVendorSun;
    if (std::strcmp(vendor, "Silicon Graphics") == 0)
        return kGuiVendorSgi;
    if (std::strcmp(vendor, "MIT X Consortium") == 0)
        return kGuiVendorMit;
    if (std::strcmp(vendor, "Hewlett-Packard Company") == 0)
        return kGuiVendorHp;
    return kGuiVendorOther;
}

void build_menu_shell()
{
    GuiGlobals &g = gui_globals;
    auto *record = static_cast<GuiMenuShell *>(std::calloc(1, sizeof(GuiMenuShell)));
    if (!record)
        lg_error("%s", "Unable to create the menu shell. Exiting...");
    g.menu_shell = record;
    // Visual, depth and colormap go together: X refuses a window whose visual differs from its
    // parent's unless it is given a matching colormap. The shell is not realized here, which is
    // why its users test XtIsRealized before taking its window.
    record->shell = XtVaCreatePopupShell("menuShell", topLevelShellWidgetClass, g.app_shell, XmNvisual, g.visual,
                                         XmNdepth, g.depth, XmNcolormap, g.colormap, XmNdeleteResponse,
                                         XmDO_NOTHING, XmNallowShellResize, True, nullptr);
    /* The menu bar's shell takes the keyboard too: its key releases and
     * key map are selected as a window's shell selects them. */
    XtAddEventHandler(record->shell,
                      StructureNotifyMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask | KeyPressMask |
                          KeyReleaseMask | KeymapStateMask,
                      False, app_shell_event_handler, nullptr);
    const Atom delete_window = XmInternAtom(g.display, const_cast<char *>("WM_DELETE_WINDOW"), False);
    const Atom take_focus = XmInternAtom(g.display, const_cast<char *>("WM_TAKE_FOCUS"), False);
    XmAddWMProtocolCallback(record->shell, delete_window, app_quit_callback, nullptr);
    XmAddWMProtocolCallback(record->shell, take_focus, gui_window_focus_callback, nullptr);
    record->form = XmCreateForm(record->shell, const_cast<char *>("menuManager"), nullptr, 0);
    Arg args[4];
    int n = 0;
    XtSetArg(args[n], XmNtopAttachment, XmATTACH_FORM), n++;
    XtSetArg(args[n], XmNleftAttachment, XmATTACH_FORM), n++;
    XtSetArg(args[n], XmNrightAttachment, XmATTACH_FORM), n++;
    XtSetArg(args[n], XmNbottomAttachment, XmATTACH_FORM), n++;
    record->menu_bar = XmCreateMenuBar(record->form, const_cast<char *>("menuBar"), args, n);
    // The bar is managed before the form, so that the form already counts it when it lays itself
    // out.
    XtManageChild(record->menu_bar);
    XtManageChild(record->form);
    gui_scrap_awake();
}

// Makes one widget of each kind without managing any. Creating them makes Motif look up and
// allocate their colours, which has to happen before gui_convert_to_private takes the rest of the
// colormap.
void build_prototypes()
{
    GuiGlobals &g = gui_globals;
    g.proto_form = XtVaCreateWidget("windowManager", xmFormWidgetClass, g.app_shell, nullptr);
    g.proto_canvas = XtVaCreateWidget("windowCanvas", xmDrawingAreaWidgetClass, g.proto_form, nullptr);
    g.proto_scrollbar = XtVaCreateWidget("scrollbar", xmScrollBarWidgetClass, g.proto_canvas, nullptr);
    g.proto_toggle = XtVaCreateWidget("toggleButton", xmToggleButtonWidgetClass, g.proto_canvas, nullptr);
    g.proto_push = XtVaCreateWidget("pushButton", xmPushButtonWidgetClass, g.proto_canvas, nullptr);
    Screen *screen = DefaultScreenOfDisplay(g.display);
    if (g.visual_class == PseudoColor && MaxCmapsOfScreen(screen) > 1)
        g.proto_menu_button =
            XtVaCreateWidget("menuButton", xmCascadeButtonWidgetClass, g.proto_canvas, nullptr);
    /* The prototypes have taken their colours; what is left of the
     * colormap becomes the program's own. */
    gui_convert_to_private(g.colormap);
    // Destroying the form takes its descendants with it. The pointers are cleared at once so that
    // none of them refers to a destroyed widget.
    XtDestroyWidget(g.proto_form);
    g.proto_form = g.proto_canvas = g.proto_scrollbar = g.proto_toggle = g.proto_push = g.proto_menu_button =
        nullptr;
}

/* ---- Timers -------------------------------------------------------------------- */

struct TimerEntry {
    GuiTimerProc proc;
    void *data;
};
// The pending timers by Xt id. An entry is there from the call that adds the timer until it fires
// or is removed, so a missing entry means that the id is no longer valid for Xt.
std::map<std::uintptr_t, TimerEntry> timers;

// Xt timeouts fire once. The entry is copied and erased before the procedure is called, because
// the procedure may add or remove timers itself; if it removes its own id, that finds nothing and
// does no harm.
void timer_fired(XtPointer, XtIntervalId *id)
{
    auto it = timers.find(*id);
    if (it == timers.end())
        return;
    const TimerEntry entry = it->second;
    timers.erase(it);
    entry.proc(entry.data, *id);
}

// The remembered answer of gui_app_wm_focus_ok: -1 until it has been worked out, then 0 or 1.
int focus_test_result = -1;

} // namespace

/* ---- Parsing of resource values ----------------------------------------------------- */

bool gui_app_parse_boolean(const char *text, bool fallback)
{
    // Only the first character decides: "True", "t" and "1" are true, "False", "f" and "0" false.
    // Anything else, such as "yes", "on" or an empty text, gives the fallback, as a null does.
    if (!text)
        return fallback;
    switch (text[0]) {
    case 'T':
    case 't':
    case '1':
        return true;
    case 'F':
    case 'f':
    case '0':
        return false;
    default:
        return fallback;
    }
}

// Reads words parted by blanks, tabs or commas, each with an optional sign, in any case.
// "Document, -floating" sets the document bit with the first word, then clears the floating bit
// and sets kGuiPlaceNotFloating with the second. Unknown words are skipped but count towards the
// limit of six.
std::int16_t gui_app_parse_placement(const char *text)
{
    std::int16_t bits = 0;
    if (text) {
        char word[32];
        int words = 0;
        const char *p = text;
        while (*p && words < 6) {
            while (*p == ' ' || *p == '\t' || *p == ',')
                ++p;
            if (!*p)
                break;
            std::size_t len = 0;
            while (p[len] && p[len] != ' ' && p[len] != '\t' && p[len] != ',')
                ++len;
            // A word longer than 31 characters is cut to fit the buffer. The scan still moves on
            // by the full length, so the tail is not taken for another word.
            const std::size_t copy = len < sizeof word - 1 ? len : sizeof word - 1;
            for (std::size_t i = 0; i < copy; ++i)
                word[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(p[i])));
            word[copy] = '\0';
            p += len;
            ++words;
            bool on = true;
            const char *name = word;
            if (*name == '+' || *name == '-') {
                on = *name == '+';
                ++name;
            }
            if (std::strcmp(name, "floating") == 0) {
                if (on)
                    bits |= kGuiPlaceFloating;
                else
                    bits = static_cast<std::int16_t>((bits & ~kGuiPlaceFloating) | kGuiPlaceNotFloating);
            } else if (std::strcmp(name, "document") == 0) {
                if (on)
                    bits |= kGuiPlaceDocument;
                else
                    bits &= ~kGuiPlaceDocument;
            }
        }
    }
    // A null or empty text, unknown words, or "document -document" leave no bit set, and the menu
    // bar then floats.
    return bits == 0 ? static_cast<std::int16_t>(kGuiPlaceFloating) : bits;
}

/* ---- Start-up ------------------------------------------------------------------------ */

namespace {

/* Pointers into gui_globals.argv: what Xt did not take. */
std::vector<char *> arguments_left;

} // namespace

// The count leaves out the closing null of the array. Before gui_app_init has run it is 0 and the
// array is null. The caller must not free anything: the array belongs to arguments_left, the
// strings to gui_globals.argv.
int gui_app_arguments_left(char ***argv)
{
    if (argv)
        *argv = arguments_left.empty() ? nullptr : arguments_left.data();
    return arguments_left.empty() ? 0 : static_cast<int>(arguments_left.size() - 1);
}

// The order of the steps matters. Signal and error handlers come before the display, the fallbacks
// before XtOpenDisplay, the resources before the visual, and the visual and colormap before any
// window is realized. Event dispatch is allowed last, when shells and keyboard map are ready.
int gui_app_init(int argc, char **argv, std::uint32_t creator, const char *application_name,
                 const char *const *fallback_resources)
{
    GuiGlobals &g = gui_globals;
    install_signal_handlers();

    g.argc = argc < 0 ? 0 : argc;
    // One entry more than the count, zeroed by calloc, so that the copied list ends with a null
    // like the argv of main.
    g.argv = static_cast<char **>(std::calloc(static_cast<std::size_t>(g.argc) + 1, sizeof(char *)));
    for (int i = 0; i < g.argc; ++i)
        g.argv[i] = strdup(argv[i] ? argv[i] : "");
    XSetErrorHandler(x_error_handler);
    XSetIOErrorHandler(x_io_error_handler);

    XtToolkitInitialize();
    g.app = XtCreateApplicationContext();
    XtAppSetWarningHandler(g.app, silent_warning);
    if (signal_pipe[0] >= 0)
        XtAppAddInput(g.app, signal_pipe[0], reinterpret_cast<XtPointer>(XtInputReadMask), signal_input, nullptr);
    set_fallback_resources(g.app, fallback_resources);

    char app_class[5];
    // The creator's bytes become the class name, highest first: 0x41424344 gives "ABCD", with
    // shifts of 24, 16, 8 and 0.
    for (int i = 0; i < 4; ++i)
        app_class[i] = static_cast<char>(creator >> (24 - 8 * i));
    app_class[4] = '\0';
    const char *name = application_name && *application_name ? application_name : "lorvo";
    /* Xt takes its own options (-display, -xrm, -geometry ...) out of the
     * argument list it is given: a second copy of the pointers, so that
     * the strings stay owned by gui_globals.argv. */
    int xt_argc = g.argc;
    std::vector<char *> xt_argv(g.argv, g.argv + g.argc + 1);
    g.display = XtOpenDisplay(g.app, nullptr, name, app_class, nullptr, 0, &xt_argc, xt_argv.data());
    // XtOpenDisplay has lowered xt_argc to what it did not take: "prog -display :1 file" leaves 2,
    // for "prog" and "file".
    arguments_left.assign(xt_argv.begin(), xt_argv.begin() + xt_argc);
    arguments_left.push_back(nullptr);
    if (!g.display)
        lg_error("%s", "Unable to open display. Exiting...");
    gui_window_watch_stacking();

    gui_tablet_open();
    g.root = DefaultRootWindow(g.display);
    g.server_vendor = vendor_code(ServerVendor(g.display));

    g.app_shell = XtVaAppCreateShell(name, app_class, applicationShellWidgetClass, g.display, XmNmappedWhenManaged,
                                     False, nullptr);
    if (!g.app_shell)
        lg_error("%s", "Unable to create application shell. Exiting...");
    // Read and copied now, because the shell's geometry is overwritten further down with a place
    // of its own off the screen.
    String geometry = nullptr;
    XtVaGetValues(g.app_shell, XmNgeometry, &geometry, nullptr);
    g.geometry = geometry ? strdup(geometry) : nullptr;
    // Must be known before the application resources are read, as the focus test made there
    // compares this flag.
    if (XmIsMotifWMRunning(g.app_shell))
        g.flags |= kGuiFlagMotifWm;
    /* Motif's own switch for taking drops: the resource
     * "dragReceiverProtocolStyle" at DRAG_NONE (in the user's resources,
     * or given at start-up with -xrm) turns drag and drop off for every
     * window. */
    unsigned char receiver_style = XmDRAG_DYNAMIC;
    if (Widget xm_display = XmGetXmDisplay(g.display))
        XtVaGetValues(xm_display, XmNdragReceiverProtocolStyle, &receiver_style, nullptr);
    g.drops_disabled = receiver_style == XmDRAG_NONE;

    read_app_resources(app_class);
    g.visual = gui_color_get_colormap(g.res.use_depth);
    switch (g.depth) {
    case 1: case 2: case 4: case 8: case 12: case 15: case 16: case 24: case 32:
        break;
    default:
        lg_error("gui_color_get_colormap returned an invalid depth of %d", static_cast<int>(g.depth));
    }

    // Set before realization, since the window is created with these values. The shell gets a
    // window but is not shown: mapping was turned off at creation, and its small geometry lies far
    // out as well.
    XtVaSetValues(g.app_shell, XmNvisual, g.visual, XmNdepth, g.depth, XmNcolormap, g.colormap, XmNgeometry,
                  "10x10+3000+3000", nullptr);
    XtAddEventHandler(g.app_shell, StructureNotifyMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask,
                      False, app_shell_event_handler, nullptr);
    XtRealizeWidget(g.app_shell);

    if (gui_app_config_focus_lock())
        g.flags |= kGuiFlagFocusLock;

    // The menu shell is built first, so that its widgets also have their colours before
    // build_prototypes makes the rest of the colormap private.
    build_menu_shell();
    build_prototypes();

    int lowest = 0, highest = 0;
    XDisplayKeycodes(g.display, &lowest, &highest);
    g.min_keycode = static_cast<unsigned>(lowest);
    g.max_keycode = static_cast<unsigned>(highest);
    /* Without it the server sends a release before every repeated press,
     * and the press may come in a later packet than its release. */
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(g.display, True, &detectable);
    gui_kmap_set_display(g.display, g.res.enable_extra_keys);
    std::uint8_t *map = nullptr, *kchr = nullptr;
    std::size_t map_size = 0, kchr_size = 0;
    gui_default_kmap(&map, &map_size, &kchr, &kchr_size);
    g.caps_lock_key = gui_kmap_caps_lock_key();
    g.flags |= kGuiFlagKeyboardMapBuilt | kGuiFlagDispatchAllowed | kGuiFlagMenuBarPressPending;
    return 1;
}

void gui_app_fini()
{
    while (gui_window *w = gui_globals.window_list) {
        // The head moves on before the window is disposed of, so the next link is not read from a
        // window that is already gone.
        gui_globals.window_list = gui_window_next(w);
        gui_window_dispose(w);
    }
}

// Lets the exit handlers find out that they must leave the X server alone; it turns 1 in
// x_io_error_handler, just before exit.
int gui_app_display_lost()
{
    return display_lost;
}

Display *gui_get_display()
{
    return gui_globals.display;
}

Widget lg_darudivo_get_main_widget()
{
    return gui_globals.app_shell;
}

std::int16_t lg_darudivo_gui_menubar_type()
{
    return gui_globals.res.placement;
}

const char *gui_display_name()
{
    return lg_host_display_name_of(gui_globals.display ? DisplayString(gui_globals.display) : nullptr);
}

// Does its work once; later calls return at once, and a call before the display is open does not
// use up that one time.
void gui_destroy_splash()
{
    GuiGlobals &g = gui_globals;
    if (g.splash_destroyed || !g.display)
        return;
    g.splash_destroyed = true;
    XInstallColormap(g.display, g.colormap);
    Screen *screen = DefaultScreenOfDisplay(g.display);
    // Where the screen can hold several colormaps, the default one is installed after the
    // program's own, so that other programs' windows can keep their colours too.
    if (MaxCmapsOfScreen(screen) > 1 && DefaultVisualOfScreen(screen)->c_class == PseudoColor)
        XInstallColormap(g.display, DefaultColormapOfScreen(screen));
}

std::uintptr_t gui_app_add_timer_entry(std::uint32_t ms, GuiTimerProc proc, void *data)
{
    if (!gui_globals.app || !proc)
        return 0;
    // The entry is added after the timeout, which is early enough: Xt calls timer_fired from its
    // event loop, not from within this call. The id returned is the one to hand to
    // gui_app_remove_timer_entry; 0 means that no timer was set.
    const XtIntervalId id = XtAppAddTimeOut(gui_globals.app, ms, timer_fired, nullptr);
    timers[id] = TimerEntry{proc, data};
    return id;
}

void gui_app_remove_timer_entry(std::uintptr_t id)
{
    // An id that has fired or was removed before is not found, so Xt is not asked to remove a
    // timeout it has already released.
    auto it = timers.find(id);
    if (it == timers.end())
        return;
    timers.erase(it);
    XtRemoveTimeOut(static_cast<XtIntervalId>(id));
}

std::uint32_t lg_darudivo_focus_lock(int on)
{
    // The return value is the whole flag word as it was, not just the lock bit, so a caller has to
    // mask it with kGuiFlagFocusLock to learn the earlier state.
    const std::uint32_t previous = gui_globals.flags;
    if (on)
        gui_globals.flags |= kGuiFlagFocusLock;
    else
        gui_globals.flags &= ~kGuiFlagFocusLock;
    return previous;
}

int lg_darudivo_qap_running()
{
    return 0;
}

void gui_bar_set_sensitive(int on)
{
    GuiGlobals &g = gui_globals;
    if (!g.menu_shell || !XtIsRealized(g.menu_shell->shell) || !g.res.only_active_menubar_sensitive)
        return;
    XtSetSensitive(g.menu_shell->menu_bar, on ? True : False);
    gui_window_bar_set_sensitive(on != 0);
}

void gui_app_check_wm_focus()
{
    GuiGlobals &g = gui_globals;
    // Cleared first, so that each early return below leaves it null.
    g.focus_widget = nullptr;
    if (!g.display)
        return;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(g.display, &focus, &revert);
    // None and PointerRoot are special values, not windows, and belong to no widget.
    if (focus == None || focus == PointerRoot)
        return;
    // XtWindowToWidget gives null for a window of another program, so a set focus_widget means
    // that the focus is in this one.
    g.focus_widget = XtWindowToWidget(g.display, focus);
}

// Gives 0 when the user's window manager settings match a row of the table, otherwise 1. The
// answer is worked out once and kept, so the vendor code and the Motif flag must be set before the
// first call.
int gui_app_wm_focus_ok()
{
    if (focus_test_result >= 0)
        return focus_test_result;
    GuiGlobals &g = gui_globals;
    struct Row {
        unsigned vendor;
        bool motif_wm;
        const char *application, *name, *cls, *expected;
    };
    static constexpr Row kRows[] = {
        {kGuiVendorSun, false, "OpenWindows", "setInput", "SetInput", "select"},
    };
    focus_test_result = 1;
    const bool motif = (g.flags & kGuiFlagMotifWm) != 0;
    for (const Row &row : kRows) {
        if (row.vendor != g.server_vendor || row.motif_wm != motif)
            continue;
        // A separate context and connection, opened under the window manager's application name,
        // makes Xt load that program's resources. The database of this program's own display is
        // left alone.
        XtAppContext other = XtCreateApplicationContext();
        int argc = 0;
        Display *d = XtOpenDisplay(other, DisplayString(g.display), row.application, row.application, nullptr, 0,
                                   &argc, nullptr);
        if (d) {
            // The row gives "OpenWindows.setInput" and "OpenWindows.SetInput". If the value found
            // is "select", in any case, the answer is 0; a missing value or a display that does
            // not open leaves it at 1.
            std::string name = std::string(row.application) + "." + row.name;
            std::string cls = std::string(row.application) + "." + row.cls;
            char *type = nullptr;
            XrmValue value{};
            if (XrmGetResource(XtDatabase(d), name.c_str(), cls.c_str(), &type, &value) && value.addr &&
                strcasecmp(value.addr, row.expected) == 0)
                focus_test_result = 0;
            XtCloseDisplay(d);
        }
        XtDestroyApplicationContext(other);
        break;
    }
    return focus_test_result;
}

/* The quit and scrap polling of attribute 21. */
std::intptr_t gui_app_poll_quit()
{
    // A close request takes two polls with kGuiFlagOwnsScrap set: at 2 the quit is posted and the
    // count falls to 1, at 1 kGuiFlagMapBarOnBeep is set and it falls to 0. While the flag is
    // missing, gui_scrap_awake is called and the count stays, so the request is not lost.
    GuiGlobals &g = gui_globals;
    if (g.quit_request > 0) {
        if (g.flags & kGuiFlagOwnsScrap) {
            if (g.quit_request == 2)
                lg_gui_hooks.menu_post_quit();
            else if (g.quit_request == 1)
                g.flags |= kGuiFlagMapBarOnBeep;
            g.quit_request--;
        } else {
            gui_scrap_awake();
        }
    } else if (g.res.placement & kGuiPlaceFloating) {
        g.flags &= ~kGuiFlagOwnsScrap;
    }
    // Without a realized menu shell the answer is 1 whatever the flags; otherwise it is 1 when the
    // focus lock or the scrap flag is set.
    if (!g.menu_shell || !XtIsRealized(g.menu_shell->shell))
        return 1;
    return (g.flags & (kGuiFlagFocusLock | kGuiFlagOwnsScrap)) ? 1 : 0;
}
