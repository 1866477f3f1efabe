/* What the program draws in an ordinary run says nothing on its console:
 * the fixture formalism's inhibitor end (a circle longer than it is wide)
 * is drawn whole in the palette and on an arc; bordered labels beside a
 * node and along an arc are drawn with their lines; and the sub-page of a
 * new box opens with the grid of the page its box stands on. Each is
 * looked at in the pixels the server shows, and the console's text is
 * read as a user reads it. */
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* The palette's tools in the order the formalism attaches them. */
constexpr int kTextTool = 1, kBoxTool = 4;

bool dark(std::uint32_t p)
{
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return r + g + b < 3 * 96;
}

/* A place, a transition with its guard (bordered above, beside its node),
 * an inhibitor arc from the place to the transition, and a second
 * transition reached by an arc with its weight (bordered below). */
const std::vector<std::string> kMarked = {
    "CN(7:Place12,1)",        "PO(1,60,60)",        "CN(7:Trans13,2)",  "CT(5:guard,2,2:t1)",
    "PO(2,300,65)",           "CN(7:Trans13,3)",    "PO(3,300,205)",    "CA(7:Inhibit,4,1,2)",
    "CA(3:Arc,5,1,3)",        "CT(6:weight,5,1:2)",
};

class QuietDrawingJourney : public ProgramJourney {
protected:
    int dark_in(int x, int y, int w, int h)
    {
        int n = 0;
        for (std::uint32_t p : s_.pixels(x, y, w, h))
            n += dark(p);
        return n;
    }
    /* The console's lines that begin "###", read as a user copies them. */
    std::vector<std::string> errors()
    {
        std::vector<std::string> lines, out;
        EXPECT_TRUE(s_.console_lines(&lines)) << s_.why();
        for (const std::string &line : lines)
            if (line.rfind("###", 0) == 0)
                out.push_back(line);
        return out;
    }
};

TEST_F(QuietDrawingJourney, InhibitorEndsAndBorderedLabelsDrawWithoutAWord)
{
    const std::string folder = s_.home() + "/models";
    ::mkdir(folder.c_str(), 0755);
    const std::string model = folder + "/marked";
    ASSERT_TRUE(write_model(kMarked, model));
    ASSERT_TRUE(make_graphic(model, 1));
    /* Where the model puts the guard and the inhibitor arc. */
    const std::vector<std::string> described = read_model(model);
    ASSERT_NE(object_line(described, 2).find("guard=\"t1\"@305,70/"), std::string::npos) << joined_lines(described);
    ASSERT_NE(object_line(described, 4).find(" rect 94,69,306,81 from 1:0 to 2:0"), std::string::npos)
        << joined_lines(described);

    ASSERT_NO_FATAL_FAILURE(start({"-open", model}));
    TopWindow w, palette;
    ASSERT_TRUE(s_.wait_window("marked.root.1", &w)) << s_.why();
    ASSERT_TRUE(s_.wait_window("Petri nets", &palette)) << s_.why();
    EXPECT_TRUE(until([&] { return dark_in(w.x + 60, w.y + 60, 40, 30) > 60; })) << "the place drawn";

    /* The inhibitor end: a disc 10 across (with the arrowhead the type
     * draws over it) where the arc meets the transition's border, on the
     * window and on its tool in the palette (the eighth icon). A bare line
     * through the same box darkens fewer than 30 of its pixels. */
    EXPECT_TRUE(until([&] { return dark_in(w.x + 290, w.y + 70, 12, 10) >= 50; })) << "the inhibitor end's disc";
    const int icon = palette_tool_h(7);
    EXPECT_TRUE(until([&] { return dark_in(palette.x + icon - 6, palette.y + 4, 14, 14) >= 50; }))
        << "the inhibitor tool's disc";
    /* The guard, beside its transition rather than in one of its cells,
     * has its border above it: a line along the top of its own rectangle. */
    EXPECT_TRUE(until([&] { return dark_in(w.x + 306, w.y + 70, 12, 1) == 12; })) << "the guard's top border";
    /* Above it, inside the transition's circle (whose ring crosses that
     * row further right), nothing. */
    EXPECT_EQ(dark_in(w.x + 306, w.y + 69, 8, 1), 0) << "the guard's border stays inside its rectangle";
    e2e_shot(s_, "quiet-drawing");

    const std::vector<std::string> said = errors();
    for (const std::string &false_error : {std::string("### Dessine BoutInhib:l!=h is not treated"),
                                           std::string("### TtDessine:unknown InObject"),
                                           std::string("### NoCalculTailleDesTextes incorrect object")})
        EXPECT_EQ(std::count(said.begin(), said.end(), false_error), 0) << false_error;
    EXPECT_EQ(said, std::vector<std::string>{}) << "the console's error lines";
    quit_with_status_zero();
}

/* A box made with its tool and opened at once: its page was never saved,
 * so it has read no grid of its own. It takes the grid of the page its
 * box stands on (16 in the formalism's window line): a place made there
 * off the grid is centred on that grid, and opening it says nothing. */
TEST_F(QuietDrawingJourney, ANewBoxsSubPageTakesTheGridOfThePageItStandsOn)
{
    ASSERT_TRUE(copy_graphic_formalism(volume_.path("prefs/petri"), program_folder() + "/petri"));
    ASSERT_NO_FATAL_FAILURE(start());
    TopWindow palette, w;
    ASSERT_TRUE(new_model_of_typed_formalism(s_, console_, "pet", "Petri nets", &palette, &w)) << s_.why();
    s_.click(w.x + 460, w.y + 280);
    /* The box, 60 by 40, centred on (160, 128). */
    ASSERT_TRUE(choose_tool(s_, palette, kBoxTool)) << "the box tool";
    s_.click(w.x + 160, w.y + 128);
    ASSERT_TRUE(until([&] { return dark_in(w.x + 130, w.y + 108, 60, 1) >= 55; })) << "the box's top side";

    /* Opened with a double click of the selector: its sub-page shows in a
     * window of its own, moved clear of the others. */
    ASSERT_TRUE(choose_tool(s_, palette, 0)) << "the selector";
    std::set<unsigned long> before;
    for (const TopWindow &t : s_.windows())
        if (t.viewable)
            before.insert(t.id);
    double_click(s_, w.x + 142, w.y + 140);
    TopWindow sub;
    ASSERT_TRUE(until(
        [&] {
            for (const TopWindow &t : s_.windows())
                if (t.viewable && !before.count(t.id) && t.name.find(".#") != std::string::npos) {
                    sub = t;
                    return true;
                }
            return false;
        },
        20000))
        << "no window for the sub-page; windows " << s_.names();
    move_window(s_, sub, 20, 600);
    const unsigned long id = sub.id;
    ASSERT_TRUE(until([&] { return s_.find(sub.name, &sub) && sub.id == id && sub.y > w.y + w.h; }))
        << "the sub-page's window moved; windows " << s_.names();

    /* A place clicked 7 units right of and below a multiple of 16: its
     * centre comes to (320, 160), its 40 by 30 frame from (300, 145). With
     * a grid of 5 it would stand at (305, 150). */
    s_.click(sub.x + 400, sub.y + 250);
    ASSERT_TRUE(choose_tool(s_, palette, kPalettePlaceTool)) << "the place tool";
    s_.click(sub.x + 327, sub.y + 167);
    EXPECT_TRUE(until([&] {
        return dark_in(sub.x + 300, sub.y + 145, 40, 1) >= 38 && dark_in(sub.x + 300, sub.y + 174, 40, 1) >= 38 &&
               dark_in(sub.x + 300, sub.y + 145, 1, 30) >= 28 && dark_in(sub.x + 339, sub.y + 145, 1, 30) >= 28;
    })) << "the place's frame on the page's grid";
    e2e_shot(s_, "quiet-drawing-sub-page");

    const std::vector<std::string> said = errors();
    EXPECT_EQ(std::count(said.begin(), said.end(), std::string("### Fi CreerRacine and null grid")), 0);
    EXPECT_EQ(said, std::vector<std::string>{}) << "the console's error lines";
    quit_without_saving_with_status_zero();
}

/* A box's sub-page opened, a place made on it, and labels typed on the
 * page the box stands on leave each window as a redraw of it leaves it: File > Redraw (Command-R)
 * changes no pixel of the window in front, the grow box between its bars
 * included. */
TEST_F(QuietDrawingJourney, ASubPageAndLabelsEditedBesideItLeaveNoMarkThatARedrawTakesAway)
{
    ASSERT_TRUE(copy_graphic_formalism(volume_.path("prefs/petri"), program_folder() + "/petri"));
    ASSERT_NO_FATAL_FAILURE(start());
    TopWindow palette, w;
    ASSERT_TRUE(new_model_of_typed_formalism(s_, console_, "pet", "Petri nets", &palette, &w)) << s_.why();
    s_.click(w.x + 460, w.y + 280);
    ASSERT_TRUE(choose_tool(s_, palette, kBoxTool)) << "the box tool";
    s_.click(w.x + 160, w.y + 128);
    ASSERT_TRUE(until([&] { return dark_in(w.x + 130, w.y + 108, 60, 1) >= 55; })) << "the box's top side";
    /* The box's title, typed with the text tool. */
    ASSERT_TRUE(choose_tool(s_, palette, kTextTool)) << "the text tool";
    s_.drag(w.x + 160, w.y + 128, w.x + 260, w.y + 200);
    s_.type("sub");
    s_.press("KP_Enter");
    ASSERT_TRUE(until([&] { return dark_in(w.x + 230, w.y + 170, 70, 40) > 10; })) << "the box's title";

    ASSERT_TRUE(choose_tool(s_, palette, 0)) << "the selector";
    std::set<unsigned long> before;
    for (const TopWindow &t : s_.windows())
        if (t.viewable)
            before.insert(t.id);
    double_click(s_, w.x + 142, w.y + 140);
    TopWindow sub;
    ASSERT_TRUE(until(
        [&] {
            for (const TopWindow &t : s_.windows())
                if (t.viewable && !before.count(t.id) && t.name.find(".#") != std::string::npos) {
                    sub = t;
                    return true;
                }
            return false;
        },
        20000))
        << "no window for the sub-page; windows " << s_.names();
    e2e_shot(s_, "marks-sub-page-opened");
    move_window(s_, sub, 20, 600);
    const unsigned long id = sub.id;
    ASSERT_TRUE(until([&] { return s_.find(sub.name, &sub) && sub.id == id && sub.y > w.y + w.h; }))
        << "the sub-page's window moved; windows " << s_.names();
    e2e_shot(s_, "marks-sub-page-moved");

    /* A place on the sub-page. */
    s_.click(sub.x + 400, sub.y + 250);
    ASSERT_TRUE(choose_tool(s_, palette, kPalettePlaceTool)) << "the place tool";
    s_.click(sub.x + 320, sub.y + 160);
    ASSERT_TRUE(until([&] { return dark_in(sub.x + 300, sub.y + 145, 40, 1) >= 38; })) << "the place";
    e2e_shot(s_, "marks-sub-page-labelled");

    /* Each window in front in turn, as it stands, then redrawn. */
    auto redraw_changes = [&](const TopWindow &v, const std::string &shot) {
        std::vector<std::uint32_t> shown;
        EXPECT_TRUE(until([&] {
            const std::vector<std::uint32_t> a = s_.pixels(v.x, v.y, v.w, v.h);
            const bool steady = !a.empty() && a == shown;
            shown = a;
            return steady;
        })) << "the window steady";
        e2e_shot(s_, shot + "-before");
        s_.key(v, "super+r");
        std::vector<std::uint32_t> redrawn;
        until([&] {
            redrawn = s_.pixels(v.x, v.y, v.w, v.h);
            return redrawn == shown;
        }, 3000);
        e2e_shot(s_, shot + "-after");
        /* The whole window, the grow box between the bars with it. */
        int n = 0;
        for (std::size_t i = 0; i < shown.size() && i < redrawn.size(); ++i)
            n += shown[i] != redrawn[i];
        return n + static_cast<int>(shown.size() != redrawn.size());
    };
    EXPECT_EQ(redraw_changes(sub, "marks-sub-page"), 0) << "pixels of the sub-page's window changed by Redraw";
    s_.click(w.x + 460, w.y + 40);
    /* The box's title edited: clicked with the text tool, retyped. */
    ASSERT_TRUE(choose_tool(s_, palette, kTextTool)) << "the text tool";
    s_.click(w.x + 264, w.y + 184);
    s_.type("top");
    s_.press("KP_Enter");
    ASSERT_TRUE(until([&] { return dark_in(w.x + 230, w.y + 170, 70, 40) > 10; })) << "the box's title retyped";
    EXPECT_EQ(redraw_changes(w, "marks-main-page"), 0) << "pixels of the main page's window changed by Redraw";
    quit_without_saving_with_status_zero();
}

} // namespace
} // namespace lorvo_test
