/* Native alert boxes: an alert of the Dialog Manager shown as a Motif
 * message box with the alert's buttons, modal for the whole application
 * while it shows. Alerts may nest (a filter run while one waits can put up
 * another), so each box keeps its own answer on a stack and the calls work
 * on the newest. */
#include "toolbox/gui/gui.h"
#include "toolbox/gui/xapp.h"

#include <Xm/MessageB.h>
#include <Xm/PushB.h>
#include <Xm/Protocols.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct NativeAlert {
    Widget box = nullptr;
    Widget shell = nullptr;
    std::intptr_t result = 0; /* 0 while open, else the 1-based button */
    int close_button = 0;
    int buttons = 0;
};

std::vector<NativeAlert *> &alerts()
{
    static std::vector<NativeAlert *> stack;
    return stack;
}

void button_chosen(Widget, XtPointer client, XtPointer)
{
    auto packed = reinterpret_cast<std::intptr_t>(client);
    const auto index = static_cast<std::size_t>(packed >> 8);
    const int button = static_cast<int>(packed & 0xFF);
    if (index < alerts().size() && alerts()[index]->result == 0)
        alerts()[index]->result = button;
}

void closed_by_wm(Widget, XtPointer client, XtPointer)
{
    const auto index = static_cast<std::size_t>(reinterpret_cast<std::intptr_t>(client));
    if (index < alerts().size() && alerts()[index]->result == 0)
        alerts()[index]->result = alerts()[index]->close_button;
}

unsigned char dialog_type(int kind)
{
    switch (kind) {
    case 2: return XmDIALOG_INFORMATION;
    case 3: return XmDIALOG_WARNING;
    case 4: return XmDIALOG_ERROR;
    default: return XmDIALOG_MESSAGE;
    }
}

/* The room a box keeps between itself and the edges of the screen. */
constexpr int kScreenMargin = 20;

Dimension text_width(XmRenderTable table, const std::string &line)
{
    XmString xm = XmStringCreateLocalized(const_cast<char *>(line.c_str()));
    const Dimension w = XmStringWidth(table, xm);
    XmStringFree(xm);
    return w;
}

/* The message broken into lines no wider than the width given, at the
 * blanks where it can, inside a word where one word alone is wider. The
 * message's own line breaks stay. */
std::string wrapped(XmRenderTable table, const std::string &text, int width)
{
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\n', start);
        const std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string line;
        std::size_t at = 0;
        while (at < paragraph.size()) {
            /* The next word with the blanks before it. */
            std::size_t word_end = paragraph.find_first_not_of(' ', at);
            word_end = word_end == std::string::npos ? paragraph.size() : paragraph.find(' ', word_end);
            if (word_end == std::string::npos)
                word_end = paragraph.size();
            const std::string word = paragraph.substr(at, word_end - at);
            if (text_width(table, line + word) <= width) {
                line += word;
                at = word_end;
                continue;
            }
            if (!line.empty()) {
                out += line + '\n';
                line.clear();
                at = paragraph.find_first_not_of(' ', at);
                if (at == std::string::npos)
                    at = paragraph.size();
                continue;
            }
            /* One word wider than the box: as many of its characters as
             * fit, one at least. */
            std::size_t n = 1;
            while (at + n < word_end && text_width(table, paragraph.substr(at, n + 1)) <= width)
                ++n;
            out += paragraph.substr(at, n) + '\n';
            at += n;
        }
        out += line;
        if (end == std::string::npos)
            return out;
        out += '\n';
        start = end + 1;
    }
}

/* The box laid out again with its message wrapped, when the box as it
 * stands is wider than the screen less its margins: its other parts (the
 * symbol, the margins) keep their width, the message takes the rest. */
void fit_to_screen(Widget box, const std::string &text, int screen_width)
{
    Widget label = XmMessageBoxGetChild(box, XmDIALOG_MESSAGE_LABEL);
    Dimension box_width = 0, label_width = 0;
    XtVaGetValues(box, XmNwidth, &box_width, nullptr);
    XtVaGetValues(label, XmNwidth, &label_width, nullptr);
    const int room = screen_width - 2 * kScreenMargin;
    if (!label || box_width <= room)
        return;
    XmRenderTable table = nullptr;
    XtVaGetValues(label, XmNrenderTable, &table, nullptr);
    if (!table)
        return;
    const int width = std::max(room - (box_width - label_width), 40);
    const std::string lines = wrapped(table, text, width);
    XmString xm = XmStringCreateLtoR(const_cast<char *>(lines.c_str()), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    XtVaSetValues(box, XmNmessageString, xm, nullptr);
    XmStringFree(xm);
}

/* The windows' controls follow the GUI modal window again. */
void restore_sensitivity()
{
    GuiGlobals &g = gui_globals;
    for (gui_window *w = g.window_list; w; w = gui_window_next(w))
        gui_control_window_controls_sensitive(w, !g.modal_window || w == g.modal_window);
}

} // namespace

int gui_alert_create(int kind, const char *message, int shortcuts, int default_item, int count,
                     const GuiAlertButton *buttons, int close_item)
{
    GuiGlobals &g = gui_globals;
    if (!g.display || !g.app_shell || count < 1 || !buttons)
        return 0;
    if (count > kGuiAlertMaxButtons)
        count = kGuiAlertMaxButtons;
    auto *alert = new NativeAlert;
    const std::size_t index = alerts().size();
    alerts().push_back(alert);
    alert->buttons = count;

    const std::string text = gui_string_remap(message ? message : "", 0, 0, 1, 0);
    XmString xm_message = XmStringCreateLtoR(const_cast<char *>(text.c_str()), const_cast<char *>(XmFONTLIST_DEFAULT_TAG));
    XmString xm_title = XmStringCreateLocalized(const_cast<char *>("Alert"));
    Arg args[12];
    int n = 0;
    XtSetArg(args[n], XmNvisual, g.visual), n++;
    XtSetArg(args[n], XmNdepth, g.depth), n++;
    XtSetArg(args[n], XmNcolormap, g.colormap), n++;
    XtSetArg(args[n], XmNdialogStyle, XmDIALOG_FULL_APPLICATION_MODAL), n++;
    XtSetArg(args[n], XmNdialogTitle, xm_title), n++;
    XtSetArg(args[n], XmNmessageString, xm_message), n++;
    XtSetArg(args[n], XmNautoUnmanage, False), n++;
    XtSetArg(args[n], XmNdeleteResponse, XmDO_NOTHING), n++;
    XtSetArg(args[n], XmNdefaultPosition, False), n++;
    /* Named after its depth: nativeAlert1 is the outermost box. */
    char box_name[32];
    std::snprintf(box_name, sizeof box_name, "nativeAlert%zu", index + 1);
    alert->box = XmCreateMessageDialog(g.app_shell, box_name, args, n);
    XmStringFree(xm_message);
    XmStringFree(xm_title);
    alert->shell = XtParent(alert->box);
    /* The message dialog's own type is set at creation; the kind's comes
     * after it. */
    XtVaSetValues(alert->box, XmNdialogType, dialog_type(kind), nullptr);
    XtUnmanageChild(XmMessageBoxGetChild(alert->box, XmDIALOG_OK_BUTTON));
    XtUnmanageChild(XmMessageBoxGetChild(alert->box, XmDIALOG_CANCEL_BUTTON));
    XtUnmanageChild(XmMessageBoxGetChild(alert->box, XmDIALOG_HELP_BUTTON));

    for (int i = 0; i < count; ++i) {
        const std::string label = gui_string_remap(buttons[i].title ? buttons[i].title : "", 0, 0, 0, 0);
        char name[24];
        std::snprintf(name, sizeof name, "button%d", i + 1);
        XmString xm_label = XmStringCreateLocalized(const_cast<char *>(label.c_str()));
        Widget b = XtVaCreateManagedWidget(name, xmPushButtonWidgetClass, alert->box, XmNlabelString, xm_label,
                                           nullptr);
        XmStringFree(xm_label);
        if (shortcuts && !label.empty())
            XtVaSetValues(b, XmNmnemonic, static_cast<KeySym>(static_cast<unsigned char>(label[0])), nullptr);
        XtAddCallback(b, XmNactivateCallback, button_chosen,
                      reinterpret_cast<XtPointer>(static_cast<std::intptr_t>(index << 8 | static_cast<unsigned>(i + 1))));
        if (buttons[i].item == default_item) {
            XtVaSetValues(b, XmNshowAsDefault, 1, nullptr);
            XtVaSetValues(alert->box, XmNdefaultButton, b, XmNinitialFocus, b, nullptr);
        }
        if (buttons[i].item == close_item)
            alert->close_button = i + 1;
    }
    if (!alert->close_button)
        for (int i = 0; i < count; ++i)
            if (buttons[i].item == default_item)
                alert->close_button = i + 1;
    if (!alert->close_button)
        alert->close_button = 1;

    const Atom delete_window = XmInternAtom(g.display, const_cast<char *>("WM_DELETE_WINDOW"), False);
    XmAddWMProtocolCallback(alert->shell, delete_window, closed_by_wm, reinterpret_cast<XtPointer>(index));

    /* While the box shows, no window's controls take input. */
    for (gui_window *w = g.window_list; w; w = gui_window_next(w))
        gui_control_window_controls_sensitive(w, 0);

    XtVaSetValues(alert->box, XmNmappedWhenManaged, False, nullptr);
    XtManageChild(alert->box);
    /* Realized, the box knows its size and can be centred; no wider than
     * the screen, so that none of it is out of sight. */
    XtRealizeWidget(alert->shell);
    Screen *screen = DefaultScreenOfDisplay(g.display);
    fit_to_screen(alert->box, text, WidthOfScreen(screen));
    Dimension width = 0, height = 0;
    XtVaGetValues(alert->box, XmNwidth, &width, XmNheight, &height, nullptr);
    XtVaSetValues(alert->shell, XmNx, std::max(WidthOfScreen(screen) / 2 - width / 2, 0), XmNy,
                  std::max(HeightOfScreen(screen) / 2 - height / 2, 0), nullptr);
    XtMapWidget(alert->box);
    XtMapWidget(alert->shell);
    gui_window_stacking_changed();
    /* Above the floating windows too (the start-up window, palettes):
     * under one of them the box could not be seen, and the program would
     * wait for an answer the user cannot give. */
    gui_window_update_floaters();
    gui_flush(1);
    return 1;
}

Widget gui_alert_top_shell()
{
    return alerts().empty() ? nullptr : alerts().back()->shell;
}

std::intptr_t gui_alert_result()
{
    if (alerts().empty())
        return 0;
    /* The answer may be waiting in the X queue. */
    gui_dispatch();
    return alerts().back()->result;
}

void gui_alert_dispose()
{
    if (alerts().empty())
        return;
    NativeAlert *alert = alerts().back();
    alerts().pop_back();
    if (alert->shell)
        XtDestroyWidget(alert->shell);
    delete alert;
    restore_sensitivity();
    gui_flush(1);
}
