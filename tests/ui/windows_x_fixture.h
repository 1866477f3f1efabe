/* The one fixture of the Window Manager suites: the real X application
 * under mwm with QuickDraw and the Window Manager started, the windows a
 * test makes, the mouse-downs the GUI tags, the window list and the
 * activate events. */
#ifndef LORVO_TESTS_UI_WINDOWS_X_FIXTURE_H
#define LORVO_TESTS_UI_WINDOWS_X_FIXTURE_H

#include <gtest/gtest.h>

#include "tests/gui/mac_side.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/dialogs_x_side.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_x_side.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/gui.h"
#include "toolbox/ui/window.h"

#include <mac/Events.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {

inline WindowPeek peek(WindowPtr w)
{
    return reinterpret_cast<WindowPeek>(w);
}

/* The X window of the window's canvas. */
inline std::uintptr_t canvas_of(WindowPtr w)
{
    return static_cast<std::uintptr_t>(gui_window_get(lg_window_gui_window(w), kGwDrawable));
}

class WindowsX : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        ASSERT_TRUE(ui_start_x("X11_MWM", start_arguments()));
        mac_init();
        start_windows();
        mac_flush_events();
    }
    void TearDown() override
    {
        for (WindowPtr w : made_)
            DisposeWindow(w);
        made_.clear();
        x_handle_sent();
        TrapTablesTest::TearDown();
    }
    /* Further arguments of the application's command line. */
    virtual std::vector<std::string> start_arguments() const
    {
        return {};
    }
    /* A window in front of all, disposed at the end of the test; colour
     * windows are made as NewCWindow makes them. */
    WindowPtr make(SInt16 procID, const Rect &r, const char *title = "Window", bool visible = true,
                   bool goAway = true, bool colour = false)
    {
        unsigned char t[256];
        t[0] = static_cast<unsigned char>(std::strlen(title));
        std::memcpy(t + 1, title, t[0]);
        WindowPtr front = reinterpret_cast<WindowPtr>(-1);
        WindowPtr w = colour ? NewCWindow(nullptr, &r, t, visible, procID, front, goAway, 0)
                             : NewWindow(nullptr, &r, t, visible, procID, front, goAway, 0);
        made_.push_back(w);
        /* An empty window has no shell on the screen to wait for. */
        if (visible && !EmptyRect(&r))
            EXPECT_TRUE(waited("the new window's shell viewable and its exposures taken", [w] { return drawn(w); }));
        else
            x_handle_sent();
        return w;
    }
    void close(WindowPtr w)
    {
        made_.erase(std::find(made_.begin(), made_.end(), w));
        DisposeWindow(w);
        x_handle_sent();
    }
    /* Handles what the server sends until done() holds, ten seconds at
     * most; a failure names what was awaited. */
    static ::testing::AssertionResult waited(const char *what, const std::function<bool()> &done, int ms = 10000)
    {
        if (x_until(done, ms))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "waited " << ms << " ms for " << what;
    }
    /* Whether the window's shell is viewable and every exposure of its
     * canvas taken: what it must be before it is clicked or read. */
    static bool drawn(WindowPtr w)
    {
        return x_window_drawn(lg_window_gui_window(w));
    }
    /* Presses or lets go the mouse button, and waits until the program has
     * the press or the release in its event queue. */
    static ::testing::AssertionResult button(bool down)
    {
        x_button(1, down);
        EventRecord e{};
        return waited(down ? "the press in the program's event queue" : "the release in the program's event queue",
                      [&] { return EventAvail(down ? mDownMask : mUpMask, &e) != 0; });
    }
    /* The next mouse-down of the queue, with the part and window the GUI
     * tagged it with; false when none comes within about 200 ms. */
    static bool next_tagged(WindowPtr *w, UInt16 *part, EventRecord *event = nullptr)
    {
        EventRecord r{};
        for (int i = 0; i < 10; ++i) {
            if (GetNextEvent(mDownMask, &r)) {
                Point where;
                std::uintptr_t extra;
                lg_event_current_window(w, part, &where, &extra);
                if (event)
                    *event = r;
                return true;
            }
            x_pump(20);
        }
        return false;
    }
    /* The next mouse-down already in the queue, with its tag; false when
     * there is none. */
    static bool next_queued(WindowPtr *w, UInt16 *part)
    {
        EventRecord r{};
        if (!GetNextEvent(mDownMask, &r))
            return false;
        Point where;
        std::uintptr_t extra;
        lg_event_current_window(w, part, &where, &extra);
        return true;
    }
    /* Takes the queue's mouse-downs up to one in the part of the window;
     * whether it came. */
    static bool click_queued(WindowPtr w, UInt16 part)
    {
        WindowPtr tagged = nullptr;
        UInt16 tagged_part = 0;
        while (next_queued(&tagged, &tagged_part))
            if (tagged_part == part && tagged == w)
                return true;
        return false;
    }
    /* The tagged mouse-downs of the queue, at most 20 (a window that
     * reports resizes is asked for its grow limits by a synthesized grow
     * click on every update check until the application calls GrowWindow). */
    static std::vector<std::pair<WindowPtr, UInt16>> tagged_downs()
    {
        std::vector<std::pair<WindowPtr, UInt16>> downs;
        WindowPtr w = nullptr;
        UInt16 part = 0;
        while (downs.size() < 20 && next_tagged(&w, &part))
            downs.emplace_back(w, part);
        return downs;
    }
    /* The window list, front first. */
    static std::vector<WindowPtr> window_list()
    {
        std::vector<WindowPtr> out;
        for (WindowPeek p = peek(WindowList); p; p = p->nextWindow)
            out.push_back(reinterpret_cast<WindowPtr>(p));
        return out;
    }
    /* The canvases of the window list, front first. */
    static std::vector<std::uintptr_t> list_canvases()
    {
        std::vector<std::uintptr_t> out;
        for (WindowPtr w : window_list())
            out.push_back(canvas_of(w));
        return out;
    }
    /* The activate and deactivate events of the queue: window, active. */
    static std::vector<std::pair<std::uintptr_t, int>> activations()
    {
        std::vector<std::pair<std::uintptr_t, int>> out;
        EventRecord e{};
        while (GetNextEvent(activMask, &e))
            out.emplace_back(e.message, e.modifiers & activeFlag);
        return out;
    }
    static std::pair<std::uintptr_t, int> deactivated(WindowPtr w)
    {
        return {reinterpret_cast<std::uintptr_t>(w), 0};
    }
    static std::pair<std::uintptr_t, int> activated(WindowPtr w)
    {
        return {reinterpret_cast<std::uintptr_t>(w), activeFlag};
    }
    std::vector<WindowPtr> made_;
};

} // namespace lorvo_test

#endif
