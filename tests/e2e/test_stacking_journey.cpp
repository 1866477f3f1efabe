/* Where the program's windows stand under the Motif window manager, as a
 * user sees them: the menu bar is never covered by a window the program
 * opens, even once the window manager raises that window, and a dialog
 * the platform puts up stands above the palette. */
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"
#include "tests/e2e/e2e_platform.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* The palette's tools in the order the formalism attaches them. */
enum Tool { kSelector = 0, kBoxTool = 4 };

bool overlap(const TopWindow &a, const TopWindow &b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

/* The windows that stand over the given one and overlap its frame, frames
 * compared, as names for a message; "" when none does. */
std::string covering(E2eSession &s, const TopWindow &under)
{
    const TopWindow below = s.frame(under);
    std::string names;
    bool above = false;
    for (const TopWindow &t : s.windows()) {
        if (t.id == under.id) {
            above = true;
            continue;
        }
        const TopWindow f = s.frame(t);
        if (above && t.viewable && f.id != below.id && overlap(f, below))
            names += (names.empty() ? "" : ", ") + t.name;
    }
    return names;
}

/* Whether the first window stands over the second. */
bool stands_over(E2eSession &s, const TopWindow &top, const TopWindow &bottom)
{
    int at_top = -1, at_bottom = -1, i = 0;
    for (const TopWindow &t : s.windows()) {
        if (t.id == top.id)
            at_top = i;
        if (t.id == bottom.id)
            at_bottom = i;
        ++i;
    }
    return at_top >= 0 && at_bottom >= 0 && at_top > at_bottom;
}

class StackingJourney : public NewModelJourney {
protected:
    /* The window's frame stands wholly below the menu bar's, or beside it. */
    ::testing::AssertionResult clear_of_bar(const TopWindow &w)
    {
        const TopWindow bar = s_.frame(bar_), f = s_.frame(w);
        const bool beside = f.x >= bar.x + bar.w || f.x + f.w <= bar.x;
        if (beside || f.y >= bar.y + bar.h)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << w.name << "'s frame starts at " << f.y << ", over the menu bar, whose "
                                             << "frame ends at " << bar.y + bar.h;
    }

    TopWindow bar_, w_, palette_, sub_;
};

/* A new model and its palette, then a box's sub-page opened with a double
 * click: each window opens below the menu bar, and the sub-page, raised by
 * the window manager at a click, leaves the bar in sight. */
TEST_F(StackingJourney, NewWindowsOpenBelowTheMenuBarSoThatARaiseLeavesItUncovered)
{
    /* False errors this journey still prints, being mended. */
    s_.allow_console_line(kKnownBoutInhib);
    s_.allow_console_line(kKnownCreerRacine);
    start();
    ASSERT_TRUE(s_.wait_window("Lorvo", &bar_)) << s_.why();
    ASSERT_TRUE(new_model_of_typed_formalism(s_, console_, "pet", "Petri nets", &palette_, &w_))
        << s_.why() << "; windows " << s_.names();
    EXPECT_TRUE(clear_of_bar(w_));
    EXPECT_TRUE(clear_of_bar(palette_));
    EXPECT_TRUE(clear_of_bar(console_));

    /* A box made with its tool, opened with the selector. */
    s_.click(w_.x + 460, w_.y + 280);
    ASSERT_TRUE(choose_tool(s_, palette_, kBoxTool)) << "the box tool";
    s_.click(w_.x + 160, w_.y + 128);
    ASSERT_TRUE(choose_tool(s_, palette_, kSelector)) << "the selector";
    double_click(s_, w_.x + 142, w_.y + 140);
    ASSERT_TRUE(until(
        [&] {
            for (const TopWindow &t : s_.windows())
                if (t.viewable && t.name.rfind("untitled.#", 0) == 0) {
                    sub_ = t;
                    return true;
                }
            return false;
        },
        20000))
        << "no window for the box's sub-page; windows " << s_.names();
    EXPECT_TRUE(clear_of_bar(sub_));

    /* A click in the sub-page: the window manager raises it. */
    s_.click(sub_.x + sub_.w / 2, sub_.y + sub_.h / 2);
    EXPECT_TRUE(until([&] { return stands_over(s_, sub_, bar_); })) << "the sub-page was not raised";
    e2e_shot(s_, "stacking-sub-page-raised");
    EXPECT_EQ(covering(s_, bar_), "") << "windows over the menu bar";
    quit_without_saving_with_status_zero();
}

/* A model with its palette, logged in to a platform, which puts up its
 * one-line dialog where the palette stands: the dialog comes above the
 * palette, where the user sees the question the platform waits on. */
class StackingPlatformJourney : public ModelFiles {
protected:
    void SetUp() override
    {
        ModelFiles::SetUp();
        if (HasFatalFailure())
            return;
        std::string why;
        if (up_in_private_network(s_, &why) != PrivateNetwork::kEntered)
            LORVO_SKIP_OR_FAIL(why);
        /* False errors this journey still prints, being mended. */
        s_.allow_console_line(kKnownBoutInhib);
        ASSERT_TRUE(platform_.listen()) << "127.0.0.1:7001 in the private namespace";
        const std::string folder = s_.home() + "/models";
        ::mkdir(folder.c_str(), 0755);
        model_ = folder + "/net";
        ASSERT_TRUE(write_model({"CN(7:Place12,1)", "PO(1,100,60)"}, model_));
        ASSERT_TRUE(make_graphic(model_, 1));
    }

    ScriptedPlatform platform_;
    E2eSession s_;
    std::string model_;
};

TEST_F(StackingPlatformJourney, ThePlatformsDialogOpensAboveThePalette)
{
    platform_.accept_login();
    platform_.start();
    ASSERT_TRUE(s_.start({"-open", model_}));
    TopWindow console, bar, graph, palette;
    ASSERT_TRUE(s_.wait_widget("historic", &console, 60000)) << s_.why();
    ASSERT_TRUE(s_.wait_window("net.root.1", &graph, 30000)) << s_.names();
    ASSERT_TRUE(s_.wait_window("Petri nets", &palette)) << s_.names();
    ASSERT_TRUE(s_.wait_window("Lorvo", &bar)) << s_.why();
    ASSERT_TRUE(log_in(s_, bar, "secret")) << s_.why();
    ASSERT_TRUE(platform_.wait_heard("OC(")) << platform_.heard().size();

    platform_.send({"CE(1,3,0,9:Check for,4:help,5:Name:,1,2,3:abc)", "AD(1)"});
    TopWindow dialog;
    ASSERT_TRUE(s_.wait_window("Check for", &dialog)) << s_.names();
    ASSERT_TRUE(overlap(s_.frame(dialog), s_.frame(palette))) << "the dialog opens clear of the palette";
    EXPECT_TRUE(until([&] { return stands_over(s_, dialog, palette); }))
        << "the platform's dialog stands under the palette";
    e2e_shot(s_, "stacking-platform-dialog");
    EXPECT_EQ(covering(s_, dialog), "") << "windows over the platform's dialog";
    /* It has the keyboard, as it had under the palette: what the user
     * types goes to its field, and Return answers it. */
    const std::size_t before = platform_.heard().size();
    s_.type("xyz");
    s_.press("Return");
    EXPECT_TRUE(platform_.wait_heard("FP(", before, 10000)) << ::testing::PrintToString(platform_.heard());
    const std::vector<std::string> heard = platform_.heard();
    EXPECT_EQ(std::vector<std::string>(heard.begin() + static_cast<std::ptrdiff_t>(before), heard.end()),
              (std::vector<std::string>{"DP()", "RD(1,1,1,3:xyz)", "FP()"}));
    EXPECT_TRUE(s_.wait_gone("Check for"));

    s_.key(console, "super+q");
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
    platform_.stop();
    EXPECT_EQ(s_.out(), "");
    EXPECT_EQ(s_.err(), "");
}

/* A model printed: while the job dialog asks, no window of the program
 * shows but its own (the window that names the job is not one the user
 * sees), and none stands over the menu bar. */
class StackingPrintJourney : public ProgramJourney {};

TEST_F(StackingPrintJourney, PrintingMapsNoStrayWindow)
{
    /* False errors this journey still prints, being mended. */
    s_.allow_console_line(kKnownBoutInhib);
    const std::string folder = s_.home() + "/models";
    ::mkdir(folder.c_str(), 0755);
    const std::string model = folder + "/net";
    ASSERT_TRUE(write_model({"CN(7:Place12,1)", "PO(1,100,60)"}, model));
    ASSERT_TRUE(make_graphic(model, 1));
    const std::string printcap = s_.scratch("printcap");
    write_file(printcap, "");
    ASSERT_TRUE(s_.start({"-printcap", printcap, "-open", model},
                         {{"CUPS_SERVER", s_.scratch("no-cupsd.sock")}, {"PRINTER", "P"}}));
    ASSERT_TRUE(s_.wait_widget("historic", &console_, 60000)) << s_.why();
    TopWindow bar, w;
    ASSERT_TRUE(s_.wait_window("Lorvo", &bar)) << s_.why();
    ASSERT_TRUE(s_.wait_window("net.root.1", &w)) << s_.why();
    s_.click(w.x + 460, w.y + 280);

    /* The job dialog, untitled, 414 by 218. */
    s_.key(w, "super+p");
    TopWindow job;
    ASSERT_TRUE(until(
        [&] {
            for (const TopWindow &t : s_.windows())
                if (t.viewable && t.w == 414 && t.h == 218) {
                    job = t;
                    return true;
                }
            return false;
        },
        20000))
        << "no job dialog; windows " << s_.names();
    e2e_shot(s_, "stacking-print-job");
    std::string strays;
    for (const TopWindow &t : s_.windows())
        if (t.viewable && t.instance != "mwm" && t.id != bar.id && t.id != console_.id && t.id != w.id &&
            t.id != job.id && t.name != "Petri nets")
            strays += t.name + " " + std::to_string(t.w) + "x" + std::to_string(t.h) + "; ";
    EXPECT_EQ(strays, "") << "windows shown while printing";
    EXPECT_EQ(covering(s_, bar), "") << "windows over the menu bar";

    /* Cancel: the dialog goes, and nothing was printed. */
    s_.focus(job);
    s_.press("Escape");
    EXPECT_TRUE(until([&] {
        for (const TopWindow &t : s_.windows())
            if (t.viewable && t.id == job.id)
                return false;
        return true;
    })) << "the job dialog went";
    quit_with_status_zero();
}

} // namespace
} // namespace lorvo_test
