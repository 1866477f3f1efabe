/* The reader of the "Fatal Error" box, for the death tests of every suite
 * that reaches the fatal path with the display open. */
#include "tests/gui/message_box_reader.h"

#include "toolbox/gui/gui.h"
#include "toolbox/gui/xapp.h"

#include <Xm/MessageB.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace lorvo_test {

namespace {

std::string xm_text(XmString s)
{
    if (!s)
        return "";
    char *text = static_cast<char *>(XmStringUnparse(s, nullptr, XmCHARSET_TEXT, XmCHARSET_TEXT, nullptr, 0,
                                                     XmOUTPUT_ALL));
    std::string out = text ? text : "";
    XtFree(text);
    return out;
}

bool viewable(Widget w)
{
    XWindowAttributes attrs{};
    return XtIsRealized(w) && XGetWindowAttributes(XtDisplay(w), XtWindow(w), &attrs) &&
           attrs.map_state == IsViewable;
}

/* Polls for the box every 20 ms; a box that is not on the screen within
 * five seconds is reported as not shown. */
int box_polls = 0;
bool box_awaited = false;

void read_box(void *, std::uintptr_t)
{
    if (!box_awaited)
        return;
    Widget box = XtNameToWidget(gui_globals.app_shell, "*messageBox");
    const bool shown = box && XtIsManaged(box) && viewable(box);
    if (!shown && ++box_polls < 250) {
        gui_app_add_timer_entry(20, read_box, nullptr);
        return;
    }
    if (!box) {
        std::fputs("BOX not found\n", stderr);
        std::exit(2);
    }
    XmString message = nullptr, title = nullptr;
    XtVaGetValues(box, XmNmessageString, &message, XmNdialogTitle, &title, nullptr);
    const std::string line =
        shown ? "BOX " + xm_text(title) + "|" + xm_text(message) + "\n" : std::string("BOX not shown\n");
    XmStringFree(message);
    XmStringFree(title);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    XmAnyCallbackStruct cbs{};
    cbs.reason = XmCR_OK;
    XtCallCallbacks(box, XmNokCallback, &cbs);
}

} // namespace

void arm_message_box_reader()
{
    box_polls = 0;
    box_awaited = true;
    gui_app_add_timer_entry(20, read_box, nullptr);
}

void disarm_message_box_reader()
{
    box_awaited = false;
}

} // namespace lorvo_test
