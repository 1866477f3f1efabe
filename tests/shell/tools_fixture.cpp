/* The mouse tools' fixture: presses and drags typed by xdotool. */
#include "tests/shell/tools_fixture.h"

#include "tests/shell/server_click.h"

#include "editor/shell/graphwin.h"

#include <mac/OSUtils.h>

namespace lorvo_test {

// Drives the mouse tools for the suites, either by handing a press straight to ClMouseDown or by
// clicking through the X server and the shell's dispatch. A ToolChoice is made before the shell
// handles the press and must outlive that handling, since its destructor undoes the palette
// changes. Refusals gather in one program-wide list, which the fixture's SetUp empties.
// GetMouseWatch swaps the GetMouse trap and keeps its state in a single global.
std::vector<SInt16> &tools_refusals()
{
    static std::vector<SInt16> r;
    return r;
}

void refuser(SInt16 raison)
{
    tools_refusals().push_back(raison);
}

namespace {
// One watch may live at a time: a second would save getmouse_guettee as the real address, and the
// wrapper would then call itself without end.
struct Guet {
    UniversalProcPtr real = nullptr;
    std::function<void(int)> watcher;
    int calls = 0;
};
Guet g_guet;

void getmouse_guettee(Point *p)
{
    reinterpret_cast<void (*)(Point *)>(g_guet.real)(p);
    if (g_guet.watcher)
        g_guet.watcher(++g_guet.calls);
}
} // namespace

GetMouseWatch::GetMouseWatch(std::function<void(int)> watcher)
{
    // The low ten bits of the trap word pick the slot, 0xA972 giving 0x172. The address must be
    // read before the slot is overwritten.
    g_guet.real = NGetTrapAddress(0xA972 & 0x3FF, kToolboxTrapType);
    g_guet.watcher = std::move(watcher);
    g_guet.calls = 0;
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&getmouse_guettee), 0xA972 & 0x3FF, kToolboxTrapType);
}

GetMouseWatch::~GetMouseWatch()
{
    // The slot goes back before g_guet is cleared, because the wrapper calls through its real
    // pointer.
    NSetTrapAddress(g_guet.real, 0xA972 & 0x3FF, kToolboxTrapType);
    g_guet = Guet{};
}

void MouseTools::glisser(TypeObjet *outil, Point p, const std::vector<Point> &chemin, Touches touches)
{
    WindowPtr w = FnGetWindow(vue_);
    gui_window *g = lg_window_gui_window(w);
    int rx = 0, ry = 0;
    x_root_point(g, p.h, p.v, &rx, &ry);
    ASSERT_TRUE(x_pointer_to(rx, ry));
    x_button(1, true);
    /* The press taken off the queue before the tool tracks, which would
     * read it as a second one. */
    EventRecord pressed{};
    ASSERT_TRUE(x_until([&] { return EventAvail(mDownMask, &pressed) != 0; }))
        << "waited for the press in the program's event queue";
    // EventAvail only looks at the press and leaves it queued, so it has to be flushed here.
    FlushEvents(everyEvent, 0);
    // The subshell runs in the background because ClMouseDown below is busy while the tool tracks.
    // With two points, the moves come about 0.25 and 0.5 seconds in and the release at about 0.8.
    std::string script = "(";
    for (Point q : chemin) {
        x_root_point(g, q.h, q.v, &rx, &ry);
        script += "sleep 0.25; DISPLAY=" + x_display() + " xdotool mousemove " + std::to_string(rx) + " " +
                  std::to_string(ry) + "; ";
    }
    script += "sleep 0.3; DISPLAY=" + x_display() + " xdotool mouseup 1) >/dev/null 2>&1 &";
    x_run(script);
    const ToolChoice choix(FeGetFormalism(feuille_), outil);
    SetPort(w);
    ClMouseDown(vue_, p, touches.commande, touches.option, touches.majuscule, false, 1);
    /* The button is up before the next press. */
    EXPECT_TRUE(x_until([] { return !StillDown(); })) << "waited for the release the drag ends with";
    FlushEvents(everyEvent, 0);
}

Point MouseTools::cliquer_au_serveur(TypeObjet *outil, Point p)
{
    WindowPtr w = FnGetWindow(vue_);
    SelectWindow(w);
    EXPECT_TRUE(x_until([w] { return x_window_drawn(lg_window_gui_window(w)); }))
        << "waited for the window viewable with its exposures taken";
    const ToolChoice choix(FeGetFormalism(feuille_), outil);
    FlushEvents(everyEvent, 0);
    Point local = {-1, -1};
    return click_dispatched(w, p, &local) ? local : Point{-1, -1};
}

void MouseTools::cliquer(TypeObjet *outil, Point p, Touches touches, SInt16 clics)
{
    const ToolChoice choix(FeGetFormalism(feuille_), outil);
    SetPort(FnGetWindow(vue_));
    ClMouseDown(vue_, p, touches.commande, touches.option, touches.majuscule, false, clics);
}

Objet MouseTools::noeud_en(TypeObjet *t, Point centre)
{
    Objet o = NoCreerObjet(t, ObGetNextIdent(feuille_, t), centre);
    EXPECT_NE(o, nullptr);
    Point c;
    ObGetCentre(&c, o);
    // The position is the wanted centre less the centre's offset within the object: {100, 200}
    // with an offset of {20, 30} gives {80, 170}.
    NoSetPos(o, Point{SInt16(centre.v - c.v), SInt16(centre.h - c.h)});
    FnPasseObjet(vue_, o, 1);
    return o;
}

bool MouseTools::photo(const std::string &nom)
{
    WindowPtr w = FnGetWindow(vue_);
    SetPort(w);
    Rect r;
    FnGetRectReel(&r, vue_);
    WiDrawPartOfGraph(w, 0, &r);
    /* Text reaches the server with the next flush. */
    x_pump(50);
    return x_screenshot(lg_window_gui_window(FnGetWindow(vue_)), testing::TempDir() + nom);
}

std::string MouseTools::rect(Objet o)
{
    Rect r;
    ObGetRect(&r, o);
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right);
}

} // namespace lorvo_test
