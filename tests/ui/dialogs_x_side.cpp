/* The X side of the dialog tests. */
#include "tests/ui/dialogs_x_side.h"

#include "tests/gui/gui_test_support.h"

#include <Xm/MessageB.h>
#include <Xm/PushB.h>

#include <cstdio>

namespace lorvo_test {

namespace {

Widget box_of(int depth)
{
    char name[48];
    std::snprintf(name, sizeof name, "*nativeAlert%d", depth);
    return gui_globals.app_shell ? XtNameToWidget(gui_globals.app_shell, name) : nullptr;
}

std::string unparse(XmString s)
{
    if (!s)
        return "";
    char *c = static_cast<char *>(
        XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0, XmOUTPUT_ALL));
    std::string out = c ? c : "";
    XtFree(c);
    return out;
}

} // namespace

std::uintptr_t x_alert_box(int depth)
{
    return reinterpret_cast<std::uintptr_t>(box_of(depth));
}

std::uintptr_t x_alert_button(int depth, int n)
{
    Widget box = box_of(depth);
    if (!box)
        return 0;
    char name[32];
    std::snprintf(name, sizeof name, "button%d", n);
    return reinterpret_cast<std::uintptr_t>(XtNameToWidget(box, name));
}

std::string x_button_label(std::uintptr_t button)
{
    XmString label = nullptr;
    XtVaGetValues(reinterpret_cast<Widget>(button), XmNlabelString, &label, nullptr);
    std::string out = unparse(label);
    XmStringFree(label);
    return out;
}

bool x_alert_is_default(int depth, std::uintptr_t button)
{
    Widget def = nullptr;
    XtVaGetValues(box_of(depth), XmNdefaultButton, &def, nullptr);
    return def == reinterpret_cast<Widget>(button);
}

std::string x_alert_message(int depth)
{
    XmString text = nullptr;
    XtVaGetValues(box_of(depth), XmNmessageString, &text, nullptr);
    /* The lines of the message, joined by newlines. */
    std::string out;
    XmStringContext context = nullptr;
    if (text && XmStringInitContext(&context, text)) {
        char *segment = nullptr;
        XmStringCharSet charset = nullptr;
        XmStringDirection direction{};
        Boolean separator = False;
        while (XmStringGetNextSegment(context, &segment, &charset, &direction, &separator)) {
            out += segment ? segment : "";
            if (separator)
                out += '\n';
            XtFree(segment);
            XtFree(charset);
        }
        XmStringFreeContext(context);
    }
    XmStringFree(text);
    return out;
}

int x_alert_type(int depth)
{
    unsigned char type = 0;
    XtVaGetValues(box_of(depth), XmNdialogType, &type, nullptr);
    return type;
}

void x_alert_close_by_wm(int depth)
{
    Widget shell = XtParent(box_of(depth));
    Display *d = XtDisplay(shell);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = XtWindow(shell);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, XtWindow(shell), False, NoEventMask, &e);
    XFlush(d);
}

bool x_alert_viewable(int depth)
{
    Widget box = box_of(depth);
    return box && XtIsRealized(box) && gui_window_isviewable(XtParent(box));
}

} // namespace lorvo_test
