/*
 * Plays the part of a user at the program's dialogs, with two threads working together through
 * g_shown. On the program's thread a patched WaitNextEvent records each dialog that newly comes to
 * the front, with the root coordinates of its items. The typist's thread waits until enough
 * dialogs are recorded, then turns its steps into shell commands aimed at those coordinates. watch
 * has to come first, since it installs the patch and sets the display; act then empties the
 * record, so a Wait step counts dialogs from the start of its own act.
 */
#include "tests/print/dialog_typist.h"

#include "tests/common/x_user_wait.h"
#include "tests/ui/dialogs_x_side.h"
#include "tests/ui/ui_x_side.h"

#include "toolbox/traps/trap_frame.h"
#include "toolbox/ui/window.h"

#include <mac/Controls.h>
#include <mac/Lists.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace lorvo_test {
namespace {

std::mutex g_mutex;
std::condition_variable g_changed;
std::vector<Shown> g_shown;
// The dialog recorded last, which keeps one dialog from being recorded on every pass of its modal
// loop. The typist's thread does not touch it, so it is kept outside g_mutex.
DialogPtr g_last = nullptr;

std::string text_of(ConstStr255Param s)
{
    return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

std::string item_text(DialogPtr d, SInt16 item)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, item, &type, &h, &r);
    if (!h)
        return {};
    // The disable bit shares the type with the kind, so it is masked off first: a disabled static
    // text of type 136 (128 + 8) still counts as statText, 8.
    const SInt16 kind = static_cast<SInt16>(type & ~itemDisable);
    if (kind >= ctrlItem && kind <= ctrlItem + resCtrl) {
        Str255 t{};
        GetControlTitle(reinterpret_cast<ControlHandle>(h), t);
        return text_of(t);
    }
    // A text item's handle holds bare characters without a length byte, so the size of the handle
    // is the length of the text.
    if (kind == statText || kind == editText)
        return std::string(*h, static_cast<std::size_t>(GetHandleSize(h)));
    return {};
}

/* Keeps what a dialog shows once it is in front and drawn. */
void look_at(DialogPtr d)
{
    Shown s;
    s.dialog = d;
    gui_window *gw = lg_window_gui_window(d);
    x_root_point(gw, 0, 0, &s.left, &s.top);
    s.width = d->portRect.right - d->portRect.left;
    s.height = d->portRect.bottom - d->portRect.top;
    const SInt16 count = CountDITL(d);
    // Items are numbered from 1 and the vectors from 0, so item n ends up at index n - 1.
    for (SInt16 i = 1; i <= count; ++i) {
        SInt16 type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(d, i, &type, &h, &r);
        int x = 0, y = 0;
        x_root_point(gw, (r.left + r.right) / 2, (r.top + r.bottom) / 2, &x, &y);
        s.centres.emplace_back(x, y);
        s.texts.push_back(item_text(d, i));
    }
    // The reference constant is read as a list only for the dialog recognised by its four items
    // and the text of the last one; in other dialogs it may hold anything.
    if (count == 4 && s.texts[3] == "Choose a printer:") {
        auto list = reinterpret_cast<ListHandle>(GetWRefCon(d));
        for (SInt16 row = 0; list && row < (**list).dataBounds.bottom; ++row) {
            char cell[256];
            // The length goes in as the room in the buffer and comes back as the cell's length, so
            // it is set anew for each row.
            SInt16 len = sizeof cell;
            LGetCell(cell, &len, Cell{row, 0}, list);
            s.cells.emplace_back(cell, static_cast<std::size_t>(len));
        }
    }
    // The lock is taken once the record is complete, so the typist cannot wake to a half-filled
    // one.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_shown.push_back(std::move(s));
    g_changed.notify_all();
}

/* Whether the window is shown on the server, every exposure it was sent
 * taken, and its update drawn: what the typist's input needs. */
bool drawn(WindowPtr w)
{
    RgnHandle update = reinterpret_cast<WindowPeek>(w)->updateRgn;
    return (!update || EmptyRgn(update)) && x_window_drawn(lg_window_gui_window(w));
}

/* WaitNextEvent as it is, with a look at each dialog that comes to the
 * front once it is drawn: every modal loop, alerts' too, waits through it
 * (the passes before, with its update, are how it gets drawn). */
Boolean watching_waitnextevent(EventMask mask, EventRecord *event, UInt32 sleep, RgnHandle mouse)
{
    WindowPtr front = FrontWindow();
    // g_last changes only after drawn has answered true, so a dialog still waiting for its update
    // is tried again on the next pass.
    if (front && front != g_last && reinterpret_cast<WindowPeek>(front)->windowKind == dialogKind && drawn(front)) {
        g_last = front;
        look_at(front);
    }
    using Real = Boolean (*)(EventMask, EventRecord *, UInt32, RgnHandle);
    // The call goes to the base table's entry, since the patched slot would lead straight back
    // here. The mask turns the trap word 0xA860 into the index 0x060.
    return reinterpret_cast<Real>(lg_toolbox_base_traptable[0xA860 & 0x3FF])(mask, event, sleep, mouse);
}

void forget_shown()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_shown.clear();
    }
    g_last = nullptr;
}

} // namespace

Step wait_for(int dialogs)
{
    return {Step::Wait, dialogs, {}};
}
Step click(int item)
{
    return {Step::Click, item, {}};
}
Step keys(const std::string &k)
{
    return {Step::Keys, 0, k};
}
Step type(const std::string &t)
{
    return {Step::Type, 0, t};
}
Step ok_alert()
{
    // The item -1 marks an alert: act clicks item 2 for it and adds a Return.
    return {Step::Click, -1, {}};
}
Step shot(const std::string &png)
{
    return {Step::Shot, 0, png};
}

std::string picture(const char *name)
{
    const char *dir = std::getenv("LORVO_SCREENSHOT_DIR");
    return (dir ? std::string(dir) + "/" : ::testing::TempDir()) + name;
}

void DialogTypist::watch(const std::string &display)
{
    display_ = display;
    forget_shown();
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&watching_waitnextevent), 0xA860 & 0x3FF, kToolboxTrapType);
}

void DialogTypist::act(std::vector<Step> steps)
{
    // The earlier typist is joined before the record is emptied, as it may still be waiting on it,
    // and because assigning to a thread that is still joinable ends the program.
    done();
    forget_shown();
    const std::string x = "DISPLAY='" + display_ + "' ";
    typist_ = std::thread([steps = std::move(steps), x] {
        // Holds the dialog of the latest Wait for the steps after it, so a Wait of at least 1 has
        // to come before the first Click or Shot.
        Shown now;
        for (const Step &s : steps) {
            std::string command;
            switch (s.kind) {
            case Step::Wait: {
                std::unique_lock<std::mutex> lock(g_mutex);
                // The condition is tested before sleeping, so a dialog recorded before this step
                // began counts at once.
                if (!g_changed.wait_for(lock, std::chrono::seconds(30),
                                        [&] { return g_shown.size() >= static_cast<std::size_t>(s.n); }))
                    x_user_give_up("dialog " + std::to_string(s.n) + " shown and drawn within 30 s");
                now = g_shown[static_cast<std::size_t>(s.n - 1)];
                lock.unlock();
                break;
            }
            case Step::Click: {
                const auto [cx, cy] = now.centres.at(static_cast<std::size_t>((s.n < 0 ? 2 : s.n) - 1));
                command = x + LORVO_XDOTOOL " mousemove " + std::to_string(cx) + " " + std::to_string(cy) +
                          " sleep 0.2 click 1 sleep 0.3";
                if (s.n < 0)
                    command += " key Return sleep 0.2";
                break;
            }
            case Step::Keys:
                // The keys stand unquoted so that one step can name several, separated by spaces.
                command = x + LORVO_XDOTOOL " key --delay 60 " + s.text + " sleep 0.2";
                break;
            case Step::Type:
                command = x + LORVO_XDOTOOL " type --delay 8 '" + s.text + "'; sleep 0.2";
                break;
            case Step::Shot:
                // Leaves 10 pixels at the left, right and bottom and 30 above for the title bar: a
                // dialog of 400 by 300 at (100, 80) is cropped as 420x340+90+50. An offset that
                // would fall off the screen becomes 0.
                command = x + "xwd -root -silent | convert xwd:- -crop " + std::to_string(now.width + 20) + "x" +
                          std::to_string(now.height + 40) + "+" + std::to_string(std::max(0, now.left - 10)) + "+" +
                          std::to_string(std::max(0, now.top - 30)) + " '" + s.text + "'";
                break;
            }
            if (!command.empty()) {
                const std::string out = x_run(command + " 2>&1");
                if (!out.empty())
                    std::fprintf(stderr, "%s\n", out.c_str());
            }
        }
    });
}

void DialogTypist::done()
{
    // The test allows a call before the first act, and another from the destructor after an
    // explicit done.
    if (typist_.joinable())
        typist_.join();
}

std::vector<Shown> DialogTypist::shown()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_shown;
}

} // namespace lorvo_test
