/* The modal message box, and the conversion of Mac labels and bitmaps to
 * their X forms. Apart from the attributes so that the fatal-error path
 * needs nothing more of the GUI layer than this and its state record. */
#include "toolbox/gui/xapp.h"

#include "toolbox/gui/xmac.h"

#include <Xm/MessageB.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

/* ---- Label text ----------------------------------------------------------- */

/* Strings of the table below, selected by -index. */
constexpr const char *kExpansions[] = {
    nullptr,     "BackSpace", "Tab",  "Return", "Cmd-",   "Esc",  "\xA7", "\xA4",   "\xDF",      "(TM)",
    "\xAC=",     "oo",        "<=",   ">=",     "S",      "P",    "p",    "|",      "O",         "\\/\xAF",
    "f",         "~",         "^",    "...",    "OE",     "oe",   "-",    "--",     "``",        "''",
    "`",         "'",         "o",    "/",      "<",      ">",    "fi",   "fl",     ",",         ",,",
    "%o",        "d",
};
enum : int {
    kXBackSpace = -1, kXTab = -2, kXReturn = -3, kXCmd = -4, kXEsc = -5, kXSection = -6, kXCurrency = -7,
    kXSharpS = -8, kXTM = -9, kXNotEqual = -10, kXInfinity = -11, kXLessEq = -12, kXGreaterEq = -13,
    kXSigma = -14, kXPi = -15, kXSmallPi = -16, kXIntegral = -17, kXOmega = -18, kXRoot = -19, kXFlorin = -20,
    kXApprox = -21, kXDelta = -22, kXEllipsis = -23, kXOE = -24, kXoe = -25, kXEnDash = -26, kXEmDash = -27,
    kXLeftDQ = -28, kXRightDQ = -29, kXLeftSQ = -30, kXRightSQ = -31, kXLozenge = -32, kXFraction = -33,
    kXLeftGuil = -34, kXRightGuil = -35, kXfi = -36, kXfl = -37, kXBaseQ = -38, kXBaseDQ = -39,
    kXPerMille = -40, kXPartial = -41,
};

/* Mac OS Roman to ISO 8859-1: a character (0: nothing) or -n for the n-th
 * expansion. */
constexpr std::array<short, 256> make_remap_table()
{
    std::array<short, 256> t{};
    for (int c = 32; c < 127; ++c)
        t[c] = static_cast<short>(c);
    t[10] = 10;
    t[8] = kXBackSpace;
    t[9] = kXTab;
    t[13] = kXReturn;
    t[17] = kXCmd;
    t[27] = kXEsc;
    constexpr short high[128] = {
        /* 80 */ 0xC4, 0xC5, 0xC7, 0xC9, 0xD1, 0xD6, 0xDC, 0xE1, 0xE0, 0xE2, 0xE4, 0xE3, 0xE5, 0xE7, 0xE9, 0xE8,
        /* 90 */ 0xEA, 0xEB, 0xED, 0xEC, 0xEE, 0xEF, 0xF1, 0xF3, 0xF2, 0xF4, 0xF6, 0xF5, 0xFA, 0xF9, 0xFB, 0xFC,
        /* A0 */ kXSection, 0xB0, 0xA2, 0xA3, 0xA7, kXCurrency, 0xB6, kXSharpS, 0xAE, 0xA9, kXTM, 0xB4, 0xA8,
        kXNotEqual, 0xC6, 0xD8,
        /* B0 */ kXInfinity, 0xB1, kXLessEq, kXGreaterEq, 0xA5, 0xB5, kXPartial, kXSigma, kXPi, kXSmallPi,
        kXIntegral, 0xAA, 0xBA, kXOmega, 0xE6, 0xF8,
        /* C0 */ 0xBF, 0xA1, 0xAC, kXRoot, kXFlorin, kXApprox, kXDelta, 0xAB, 0xBB, kXEllipsis, 0xA0, 0xC0, 0xC3,
        0xD5, kXOE, kXoe,
        /* D0 */ kXEnDash, kXEmDash, kXLeftDQ, kXRightDQ, kXLeftSQ, kXRightSQ, 0xF7, kXLozenge, 0xFF, 0,
        kXFraction, 0xA4, kXLeftGuil, kXRightGuil, kXfi, kXfl,
        /* E0 */ 0, 0xB7, kXBaseQ, kXBaseDQ, kXPerMille, 0xC2, 0xCA, 0xC1, 0xCB, 0xC8, 0xCD, 0xCE, 0xCF, 0xCC,
        0xD3, 0xD4,
        /* F0: most have fixed replacements, tested first; 255 has none */
        0, 0xD2, 0, 0xDB, 0xD9, 0, 0, 0, 0, 0, 0, 0, 0, 0, kXBaseQ, 0,
    };
    for (int c = 0; c < 128; ++c)
        t[128 + c] = high[c];
    return t;
}
constexpr std::array<short, 256> kRemap = make_remap_table();

const char *fixed_replacement(unsigned char c)
{
    switch (c) {
    case 18: return "\xBB\xBB";
    case 19: return "\xD7";
    case 20: return "Q";
    case 240: return "space";
    case 242: return "(keypad)Enter";
    case 245: return "(keypad)";
    case 246: return "delete";
    case 247: return "backspace";
    case 248: return "Tab";
    case 249: return "(keypad)Enter";
    case 250: return "Down arrow";
    case 251: return "Left arrow";
    case 252: return "Right arrow";
    case 253: return "Up arrow";
    default: return nullptr;
    }
}

/* ---- The message box ------------------------------------------------------------------ */

void message_ok(Widget, XtPointer done, XtPointer call)
{
    auto *cb = static_cast<XmAnyCallbackStruct *>(call);
    if (!cb || cb->reason == XmCR_OK)
        *static_cast<bool *>(done) = true;
}

} // namespace

void gui_message(const char *title, const char *text)
{
    GuiGlobals &g = gui_globals;
    if (!title)
        title = "";
    if (!text)
        text = "";
    if (!g.display || !g.app || !g.app_shell || !g.colormap || !g.depth || gui_app_display_lost()) {
        lg_host_message_to_stderr(title, text);
        return;
    }
    XmString message = XmStringCreateLtoR(const_cast<char *>(text), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    XmString dialog_title =
        XmStringCreateLtoR(const_cast<char *>(title), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    Arg args[8];
    int n = 0;
    XtSetArg(args[n], XmNvisual, g.visual), n++;
    XtSetArg(args[n], XmNdepth, g.depth), n++;
    XtSetArg(args[n], XmNcolormap, g.colormap), n++;
    XtSetArg(args[n], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL), n++;
    XtSetArg(args[n], XmNdialogTitle, dialog_title), n++;
    XtSetArg(args[n], XmNmessageString, message), n++;
    XtSetArg(args[n], XmNmappedWhenManaged, False), n++;
    Widget box = XmCreateErrorDialog(g.app_shell, const_cast<char *>("messageBox"), args, n);
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_CANCEL_BUTTON));
    XtUnmanageChild(XmMessageBoxGetChild(box, XmDIALOG_HELP_BUTTON));
    bool done = false;
    XtAddCallback(box, XmNokCallback, message_ok, &done);
    XtManageChild(box);
    Widget shell = XtParent(box);
    Dimension width = 0, height = 0;
    XtVaGetValues(box, XmNwidth, &width, XmNheight, &height, nullptr);
    Screen *screen = DefaultScreenOfDisplay(g.display);
    XtVaSetValues(shell, XmNx, WidthOfScreen(screen) / 2 - width / 2, XmNy, HeightOfScreen(screen) / 2 - height / 2,
                  nullptr);
    /* The box was managed unmapped so that it could be placed first; both
     * it and its shell are mapped now. */
    XtMapWidget(box);
    XtMapWidget(shell);
    /* A floating window raised while the box is up would hide it, and the
     * user would be left with a frozen program and no word why: the
     * floaters' restacking puts the box back on top. */
    const Widget outer = g.message_shell;
    g.message_shell = shell;
    XRaiseWindow(g.display, XtWindow(shell));
    gui_window_stacking_changed();
    while (!done) {
        gui_event_unpark();
        XtAppProcessEvent(g.app, XtIMAll);
    }
    g.message_shell = outer;
    XtDestroyWidget(shell);
    XmStringFree(message);
    XmStringFree(dialog_title);
    XFlush(g.display);
}

const char *gui_string_remap(const char *text, int spaces_to_underscores, int drop_colons, int returns_to_newlines,
                             int drop_ellipses)
{
    static char buffer[kGuiRemapBufferSize];
    if (!text)
        return nullptr;
    std::memset(buffer, 0, sizeof buffer);
    std::size_t used = 0;
    /* A piece that would not fit, with the final NUL, ends the label: a
     * label is never written past the buffer, nor cut inside a piece. */
    auto put = [&](const char *piece, std::size_t len) {
        if (used + len >= sizeof buffer)
            return false;
        std::memcpy(buffer + used, piece, len);
        used += len;
        return true;
    };
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p) {
        const unsigned char c = *p;
        if (const char *fixed = fixed_replacement(c)) {
            if (!put(fixed, std::strlen(fixed)))
                break;
            continue;
        }
        short value = kRemap[c];
        if (returns_to_newlines && c == 13)
            value = 10;
        if (spaces_to_underscores && c == ' ')
            value = '_';
        if (drop_colons && c == ':')
            continue;
        if (drop_ellipses && (c == 201 || c == '.'))
            continue;
        if (value == 0)
            continue;
        if (value > 0) {
            const char ch = static_cast<char>(value);
            if (!put(&ch, 1))
                break;
        } else {
            const char *expansion = kExpansions[-value];
            if (!put(expansion, std::strlen(expansion)))
                break;
        }
    }
    buffer[used] = '\0';
    return buffer;
}

std::uint8_t gui_icon_mirror(std::uint8_t byte)
{
    std::uint8_t out = 0;
    for (int i = 0; i < 8; ++i)
        if (byte & (1u << i))
            out = static_cast<std::uint8_t>(out | (0x80u >> i));
    return out;
}
