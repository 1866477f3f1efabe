/* Windows resized by the user through the window manager, on the real
 * program under mwm: a graph window and the console given a new size by
 * the window system (as the frame's handles or the maximise button give
 * it) keep it; their scroll bars move to the new edges and the content is
 * drawn into what the window gained; the console stays where it stood and
 * says nothing of it; and the size is what the model's save records, so
 * that the model opens again at that size in a new run. */
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* The window given a new size by the window system. */
void resize_window(E2eSession &s, const TopWindow &w, int width, int height)
{
    run_command("DISPLAY=" + s.display() + " " + LORVO_XDOTOOL + " windowsize " + std::to_string(w.id) + " " +
                std::to_string(width) + " " + std::to_string(height) + " >/dev/null 2>&1");
}

bool white(std::uint32_t p)
{
    return p == 0xFFFFFF;
}
bool dark(std::uint32_t p)
{
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return r + g + b < 3 * 96;
}

/* The view's line of a saved model: its window's content size. */
struct ViewSize {
    bool found = false;
    int hauteur = 0, largeur = 0;
};

ViewSize view_size(const Stored &s)
{
    std::vector<const std::string *> where{&s.data};
    for (const auto &r : s.resources)
        where.push_back(&r.second);
    for (const std::string *t : where) {
        const std::size_t at = t->find("WI(-1,");
        if (at == std::string::npos)
            continue;
        ViewSize v;
        int n = 0, echelle = 0, top = 0, left = 0;
        v.found = std::sscanf(t->c_str() + at, "WI(%d,%d,%d,%d,%d,%d", &n, &echelle, &top, &left, &v.hauteur,
                              &v.largeur) == 6;
        return v;
    }
    return {};
}

class ResizeJourney : public ProgramJourney {
protected:
    /* Of the pixels of a column (x, from y1 to y2) or a row (y, from x1 to
     * x2) of a window, those neither white nor dark: a scroll bar's track
     * and thumb edges are grey, the content white with dark drawing. */
    int grey_in_column(const TopWindow &w, int x, int y1, int y2)
    {
        int n = 0;
        for (std::uint32_t p : s_.pixels(w.x + x, w.y + y1, 1, y2 - y1))
            n += !white(p) && !dark(p);
        return n;
    }
    int grey_in_row(const TopWindow &w, int y, int x1, int x2)
    {
        int n = 0;
        for (std::uint32_t p : s_.pixels(w.x + x1, w.y + y, x2 - x1, 1))
            n += !white(p) && !dark(p);
        return n;
    }
    /* Both bars along the edges of a window of that size, 8 pixels in
     * from the right and the bottom: grey over most of their run (the
     * vertical one below its arrow, the horizontal one right of the icon
     * strip and the state bar). */
    bool bars_at(const TopWindow &w, int width, int height, int bar_from)
    {
        const int down = height - 60, across = width - bar_from - 40;
        return grey_in_column(w, width - 8, 30, height - 30) >= down * 8 / 10 &&
               grey_in_row(w, height - 8, bar_from + 20, width - 20) >= across * 8 / 10;
    }
};

TEST_F(ResizeJourney, AGraphWindowAndTheConsoleResizedByTheWindowManagerKeepTheirSizeAndTheModelSavesIt)
{
    const std::string own = program_folder();
    ASSERT_TRUE(copy_graphic_formalism(volume_.path("prefs/petri"), own + "/petri"));
    ASSERT_NO_FATAL_FAILURE(start());
    TopWindow palette, w;
    ASSERT_TRUE(new_model_of_typed_formalism(s_, console_, "pet", "Petri nets", &palette, &w))
        << s_.why() << "; windows " << s_.names();
    /* A place, so that the new model has something to save. */
    ASSERT_TRUE(choose_tool(s_, palette, kPalettePlaceTool)) << "the place tool";
    s_.click(w.x + 100, w.y + 100);
    ASSERT_TRUE(until([&] {
        for (std::uint32_t p : s_.pixels(w.x + 80, w.y + 85, 40, 30))
            if (dark(p))
                return true;
        return false;
    })) << "the place made with the mouse";
    ASSERT_TRUE(save_new_model(s_, w, own, "grown")) << s_.names();
    ASSERT_TRUE(s_.wait_window("grown.root.1", &w)) << s_.why();
    const ViewSize first = view_size(stored_model(own + "/grown"));
    ASSERT_TRUE(first.found) << "no view line saved";
    const int width0 = w.w, height0 = w.h;
    ASSERT_EQ(first.largeur + 19, width0);
    ASSERT_EQ(first.hauteur + 19, height0);
    /* The bars start right of the icon strip and the state bar, at half
     * the window's width. */
    ASSERT_TRUE(until([&] { return bars_at(w, width0, height0, width0 / 2); })) << "the bars of the new window";

    /* The graph window made larger: its bars follow the new edges, and
     * the part of the sheet it gained is drawn (the page grid's line at
     * the default paper's width, which the first size did not show). */
    const int width = 620, height = 480; /* clear of the console */
    resize_window(s_, w, width, height);
    EXPECT_TRUE(until([&] { return bars_at(w, width, height, width / 2); }, 10000))
        << "the scroll bars at the edges of the window made " << width << "x" << height;
    e2e_shot(s_, "resize-journey-graph-window");
    ASSERT_TRUE(s_.find("grown.root.1", &w));
    EXPECT_EQ(w.w, width);
    EXPECT_EQ(w.h, height);
    /* Where the vertical bar stood, the content is drawn: no bar's grey
     * down the old column, where only the sheet's border band crosses. */
    EXPECT_LT(grey_in_column(w, width0 - 8, 40, height0 - 40), (height0 - 80) / 4)
        << "the vertical bar is still drawn where it stood";
    int grid = -1;
    for (int x = width0; x < width - 30 && grid < 0; ++x) {
        int n = 0;
        for (std::uint32_t p : s_.pixels(w.x + x, w.y + 60, 1, 40))
            n += dark(p);
        if (n >= 12)
            grid = x;
    }
    EXPECT_GE(grid, 0) << "no page grid drawn in the part of the window it gained";

    /* The console made smaller: it keeps its size and its place, its bars
     * follow, its text stays. */
    ASSERT_TRUE(s_.wait_widget("historic", &console_)) << s_.why();
    const TopWindow console0 = console_;
    const int cwidth = 480, cheight = 360;
    resize_window(s_, console_, cwidth, cheight);
    EXPECT_TRUE(until([&] {
        TopWindow c;
        return s_.wait_widget("historic", &c, 1000) && c.w == cwidth && c.h == cheight &&
               grey_in_column(c, cwidth - 17, 30, cheight - 30) >= (cheight - 60) * 9 / 10 &&
               grey_in_row(c, cheight - 17, 30, cwidth - 30) >= (cwidth - 60) * 9 / 10;
    }, 10000)) << "the console's bars at the edges of the console made " << cwidth << "x" << cheight;
    e2e_shot(s_, "resize-journey-console");
    ASSERT_TRUE(s_.wait_widget("historic", &console_)) << s_.why();
    EXPECT_EQ(console_.w, cwidth);
    EXPECT_EQ(console_.h, cheight);
    EXPECT_EQ(console_.x, console0.x) << "the console moved";
    EXPECT_EQ(console_.y, console0.y) << "the console moved";
    int text = 0;
    for (std::uint32_t p : s_.pixels(console_.x + 4, console_.y + 2, 200, 12))
        text += dark(p);
    EXPECT_GT(text, 20) << "the console's first line is not drawn";
    /* Nothing said on the console about either resize: read now, its only
     * error lines are those the journey allows (the palette's drawing
     * gives one on any run). */
    std::vector<std::string> lines;
    EXPECT_TRUE(s_.console_lines(&lines)) << s_.why();

    /* A second place, in the part of the sheet the window gained, then
     * saved: the model records the window's new size, and a new run opens
     * it at that size. */
    s_.click(w.x + 300, w.y + 300); /* the window brought to the front */
    ASSERT_TRUE(choose_tool(s_, palette, kPalettePlaceTool)) << "the place tool";
    s_.click(w.x + width0 + 40, w.y + 150);
    EXPECT_TRUE(until([&] {
        int n = 0;
        for (std::uint32_t p : s_.pixels(w.x + width0 + 20, w.y + 140, 80, 40))
            n += dark(p);
        return n >= 40;
    })) << "the place made in the part the window gained";
    e2e_shot(s_, "resize-journey-second-place");
    s_.key(w, "super+s");
    ViewSize saved;
    EXPECT_TRUE(until([&] {
        saved = view_size(stored_model(own + "/grown"));
        return saved.found && saved.largeur != first.largeur;
    }, 20000)) << "Command-S saved no new size";
    EXPECT_EQ(saved.largeur + 19, width);
    EXPECT_EQ(saved.hauteur + 19, height);
    quit_with_status_zero();

    ASSERT_NO_FATAL_FAILURE(start({"-open", own + "/grown"}));
    ASSERT_TRUE(s_.wait_window("grown.root.1", &w)) << s_.why();
    EXPECT_EQ(w.w, width);
    EXPECT_EQ(w.h, height);
    EXPECT_TRUE(until([&] { return bars_at(w, width, height, width / 2); }))
        << "the bars of the window opened at " << width << "x" << height;
    e2e_shot(s_, "resize-journey-reopened");
    quit_with_status_zero();
}

} // namespace
} // namespace lorvo_test
