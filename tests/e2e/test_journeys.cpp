/* The editor as a user meets it: the real program started, looked at and
 * quit. Every test has an X server, a home and a temporary directory of
 * its own. */
#include "tests/common/test_support.h"
#include "tests/e2e/e2e_harness.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

bool exists(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

class Journey : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!s_.up())
            LORVO_SKIP_OR_FAIL(s_.why());
    }

    /* Starts the program and waits for its console; the window is kept. */
    void start(const std::vector<std::string> &args = {})
    {
        ASSERT_TRUE(s_.start(args));
        ASSERT_TRUE(s_.wait_widget("historic", &console_, 60000)) << s_.why();
    }

    /* Command-Q to the console; the program ends with status 0 and has
     * written nothing to its standard output or error. */
    void quit()
    {
        s_.key(console_, "super+q");
        EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
        EXPECT_EQ(s_.out(), "");
        EXPECT_EQ(s_.err(), "");
    }

    void shot(const std::string &name)
    {
        s_.screenshot(e2e_shots_dir() + "/" + name + ".png");
    }

    E2eSession s_;
    TopWindow console_;
};

TEST_F(Journey, StartShowsConsoleAndMenusAndCommandQEndsWithStatusZero)
{
    ASSERT_TRUE(s_.start());
    /* The start-up window (457 by 318, untitled) is on the screen while
     * the modules start (the console is made among the first). It is
     * looked for until seen, not only until the console shows: under load
     * one look at the screen can take the whole moment between the two. */
    std::set<unsigned long> untitled;
    until(
        [&] {
            for (const TopWindow &w : s_.windows())
                if (w.viewable && w.w == 457 && w.h == 318 && w.name != "historic")
                    untitled.insert(w.id);
            return !untitled.empty() || !s_.running();
        },
        60000);
    ASSERT_TRUE(s_.wait_widget("historic", &console_, 60000)) << s_.why();
    EXPECT_FALSE(untitled.empty()) << "no start-up window was seen";
    /* It goes away once start-up is over. */
    EXPECT_TRUE(until([&] {
        for (const TopWindow &w : s_.windows())
            if (untitled.count(w.id) && w.viewable)
                return false;
        return true;
    }, 20000)) << "the start-up window stayed";
    TopWindow bar;
    ASSERT_TRUE(s_.wait_window("Lorvo", &bar)) << s_.why();
    EXPECT_EQ(bar.instance, "lorvo");
    EXPECT_EQ(console_.instance, "historic");
    /* The bar holds the editor's six menus (Apple, File, Edit, View, Debug,
     * Platform); F10 takes the keyboard to it, Right to File, and Down
     * posts File's pane below the bar; Escape takes it away. */
    const std::vector<TopWindow> titles = s_.leaves(bar);
    EXPECT_EQ(titles.size(), 6u);
    /* The bar's window holds its titles whole: none is cut by its bottom
     * or its right edge. */
    for (const TopWindow &t : titles) {
        EXPECT_LE(t.y + t.h, bar.y + bar.h) << "a title cut at the bottom: " << t.y << "+" << t.h << " in "
                                            << bar.y << "+" << bar.h;
        EXPECT_LE(t.x + t.w, bar.x + bar.w) << "a title cut at the right";
    }
    ASSERT_TRUE(s_.popups().empty());
    s_.key(bar, "F10 Right Down");
    std::vector<TopWindow> panes;
    until([&] { return !(panes = s_.popups()).empty(); });
    ASSERT_EQ(panes.size(), 1u) << "File's pane is posted";
    ASSERT_GE(titles.size(), 2u);
    EXPECT_GE(panes[0].y, titles[1].y + titles[1].h - 2) << "below its title";
    EXPECT_NEAR(panes[0].x, titles[1].x, 12) << "under its title";
    shot("start-file-menu");
    s_.key(bar, "Escape Escape");
    EXPECT_TRUE(until([&] { return s_.popups().empty(); })) << [&] {
        std::string d;
        for (const TopWindow &p : s_.popups())
            d += std::to_string(p.id) + " " + std::to_string(p.x) + "," + std::to_string(p.y) + " " +
                 std::to_string(p.w) + "x" + std::to_string(p.h) + "; ";
        return d + " the pane was " + std::to_string(panes[0].id);
    }();
    /* And it keeps them whole once the program has settled. */
    TopWindow later;
    ASSERT_TRUE(s_.find("Lorvo", &later));
    EXPECT_EQ(s_.leaves(later).size(), titles.size()) << "the titles later";
    for (const TopWindow &t : s_.leaves(later))
        EXPECT_LE(t.y + t.h, later.y + later.h) << "a title cut at the bottom later: " << t.y << "+" << t.h
                                                << " in " << later.y << "+" << later.h;
    EXPECT_TRUE(exists(s_.home() + "/.lorvo/Preferences/Lorvo Prefs"));
    quit();
}

} // namespace
} // namespace lorvo_test
