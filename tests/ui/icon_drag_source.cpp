/* A desktop that drags icons as Motif programs do: a small window of its
 * own at the given place; a press of the first button in it starts a Motif
 * drag that exports "_SGI_ICON" with the given icon data (copy only). It
 * prints "ready <window>" once its window shows and, when the drag is
 * over, "finish success" or "finish failure", then ends.
 *
 * A mode after the data makes it a desktop that fails its drop's target:
 * "silent" ends as soon as it hears how the drop ended, before answering
 * that request; "hang" prints "converting" when asked for the icons and
 * then answers nothing until it is killed.
 *
 *   icon_drag_source display x y data [silent|hang] */
#include <X11/Intrinsic.h>
#include <X11/Shell.h>
#include <Xm/DragDrop.h>
#include <Xm/DrawingA.h>
#include <Xm/Display.h>
#include <Xm/Xm.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string icon_data;
std::string mode;
Atom sgi_icon = None;
XtAppContext app;

Boolean convert(Widget, Atom *, Atom *target, Atom *type, XtPointer *value, unsigned long *length, int *format)
{
    if (*target != sgi_icon)
        return False;
    if (mode == "hang") {
        std::printf("converting\n");
        std::fflush(stdout);
        for (;;)
            pause();
    }
    char *copy = XtMalloc(static_cast<Cardinal>(icon_data.size()) + 1);
    std::memcpy(copy, icon_data.data(), icon_data.size());
    *type = sgi_icon;
    *value = copy;
    *length = icon_data.size();
    *format = 8;
    return True;
}

void drop_finished(Widget, XtPointer, XtPointer call)
{
    auto *cb = static_cast<XmDropFinishCallbackStruct *>(call);
    std::printf("finish %s\n", cb->completionStatus == XmDROP_SUCCESS ? "success" : "failure");
    std::fflush(stdout);
    if (mode == "silent")
        std::_Exit(0);
}

void drag_drop_finished(Widget, XtPointer, XtPointer)
{
    std::exit(0);
}

void pressed(Widget area, XtPointer, XEvent *event, Boolean *)
{
    if (event->type != ButtonPress || event->xbutton.button != 1)
        return;
    static Atom targets[1];
    targets[0] = sgi_icon;
    static XtCallbackRec dropped[] = {{drop_finished, nullptr}, {nullptr, nullptr}};
    static XtCallbackRec over[] = {{drag_drop_finished, nullptr}, {nullptr, nullptr}};
    Arg args[6];
    XtSetArg(args[0], XmNexportTargets, targets);
    XtSetArg(args[1], XmNnumExportTargets, 1);
    XtSetArg(args[2], XmNdragOperations, XmDROP_COPY);
    XtSetArg(args[3], XmNconvertProc, convert);
    XtSetArg(args[4], XmNdropFinishCallback, dropped);
    XtSetArg(args[5], XmNdragDropFinishCallback, over);
    if (!XmDragStart(area, event, args, 6)) {
        std::printf("finish failure\n");
        std::fflush(stdout);
        std::exit(1);
    }
}

void mapped(Widget shell, XtPointer, XEvent *event, Boolean *)
{
    if (event->type != MapNotify)
        return;
    std::printf("ready %lu\n", static_cast<unsigned long>(XtWindow(shell)));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: icon_drag_source display x y data [silent|hang]\n");
        return 2;
    }
    icon_data = argv[4];
    mode = argc == 6 ? argv[5] : "";
    XtToolkitInitialize();
    app = XtCreateApplicationContext();
    int xt_argc = 1;
    char *xt_argv[] = {argv[0], nullptr};
    Display *d = XtOpenDisplay(app, argv[1], "iconSource", "IconSource", nullptr, 0, &xt_argc, xt_argv);
    if (!d) {
        std::fprintf(stderr, "icon_drag_source: cannot open %s\n", argv[1]);
        return 2;
    }
    sgi_icon = XInternAtom(d, "_SGI_ICON", False);
    /* The dynamic protocol: with the preregistered one, the moves of the
     * pointer that the test makes never arrive while the drag lasts. */
    XtVaSetValues(XmGetXmDisplay(d), XmNdragInitiatorProtocolStyle, XmDRAG_DYNAMIC, nullptr);
    Widget shell = XtVaAppCreateShell("iconSource", "IconSource", topLevelShellWidgetClass, d, XmNx,
                                      std::atoi(argv[2]), XmNy, std::atoi(argv[3]), XmNwidth, 60, XmNheight, 60,
                                      XmNoverrideRedirect, True, nullptr);
    Widget area = XtVaCreateManagedWidget("icons", xmDrawingAreaWidgetClass, shell, XmNwidth, 60, XmNheight, 60,
                                          nullptr);
    XtAddEventHandler(area, ButtonPressMask, False, pressed, nullptr);
    XtAddEventHandler(shell, StructureNotifyMask, False, mapped, nullptr);
    XtRealizeWidget(shell);
    XtAppMainLoop(app);
    return 0;
}
