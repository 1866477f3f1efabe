/* The user's editing journeys through the real program: a model of a
 * formalism drawn with a tool palette, edited with the mouse (a node made
 * with a palette tool, an arc dragged between two nodes, a node moved, a
 * node cleared, Undo), saved with Command-S and opened again in a new run;
 * the question asked before a modified model is closed, answered each
 * way. What the user sees is read back from the X server at the places
 * the model puts things; what the program saved, through the model files. */
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {
namespace {

/* Two places and a transition, an arc with a bend point between the first
 * place and the transition, labels on the nodes and on the arc, and a box
 * whose sub-page holds a place. */
const std::vector<std::string> kStart = {
    "CN(7:Place12,1)",      "CT(4:name,1,3:one)",   "PO(1,100,60)",         "CN(7:Trans13,2)",
    "CT(5:guard,2,2:t1)",   "PO(2,260,60)",         "CN(7:Place12,6)",      "PO(6,260,200)",
    "CA(3:Arc,5,1,2)",      "CT(6:weight,5,1:2)",   "PI(-1,5,180,110,-1)",  "CB(3:Box,3,-2)",
    "CT(5:title,3,3:sub)",  "PO(-1,3,60,180,140,240)", "CD(3)",             "CN(7:Place12,12)",
    "CT(4:name,12,5:inner)", "PO(12,40,40)",        "CD(0)",
};

/* The identifier of the object of the main page whose line holds the
 * text, 0 when none. */
int ident_of(const std::vector<std::string> &model, const std::string &holding)
{
    for (const std::string &l : model)
        if (l.size() > 1 && l[0] == '#' && l.find(holding) != std::string::npos)
            return std::atoi(l.c_str() + 1);
    return 0;
}

/* The place of a label named in the description: "title=\"sub\"@57,167"
 * gives (57, 167), horizontal first; (-1, -1) when there is none. */
std::pair<int, int> label_at(const std::vector<std::string> &model, const std::string &label)
{
    for (const std::string &l : model) {
        const std::size_t at = l.find(label + "@");
        if (at != std::string::npos) {
            const char *p = l.c_str() + at + label.size() + 1;
            const int h = std::atoi(p);
            const char *comma = std::strchr(p, ',');
            return {h, comma ? std::atoi(comma + 1) : -1};
        }
    }
    return {-1, -1};
}

/* The fixture formalism's node types, as its lines give them: the size
 * of the type's frame and its centre offset. */
struct NodeType {
    const char *name;
    int w, h, ch, cv;
};
constexpr NodeType kPlace = {"Place12", 40, 30, 20, 15};
constexpr NodeType kTrans = {"Trans13", 20, 20, 10, 10};

/* The palette's tools in the order the formalism attaches them. */
enum Tool { kSelector = 0, kText = 1, kPlaceTool = 2, kTransTool = 3, kBoxTool = 4, kPortTool = 5, kArcTool = 6 };

/* The menus of the bar, left to right, and the items the journeys use. */
enum Title { kAppleMenu = 0, kFileMenu = 1, kEditMenu = 2 };
constexpr int kClear = 6;

class EditJourney : public ProgramJourney {
protected:
    void SetUp() override
    {
        ProgramJourney::SetUp();
        /* False errors this journey still prints, being mended. */
        s_.allow_console_line(kKnownBoutInhib);
        s_.allow_console_line(kKnownTtDessine);
        if (HasFatalFailure() || IsSkipped())
            return;
        folder_ = s_.home() + "/models";
        ::mkdir(folder_.c_str(), 0755);
        model_ = folder_ + "/net";
        side_ = folder_ + "/%net";
        ASSERT_TRUE(write_model(kStart, model_));
        ASSERT_TRUE(make_graphic(model_));
    }

    /* Starts the program on the model and waits for its graph window and
     * the formalism's palette. */
    void open_model()
    {
        start({"-open", model_});
        ASSERT_TRUE(s_.wait_window("net.root.1", &w_)) << s_.why();
        ASSERT_TRUE(s_.wait_window("Petri nets", &palette_)) << s_.why();
    }

    /* The tool's icon in the palette, clicked in its middle. */
    void choose(Tool t) { EXPECT_TRUE(choose_tool(s_, palette_, t)) << "tool " << t; }

    /* The window pixel of a model point: the view shows the sheet from its
     * origin at scale 100, from the content's top-left corner. */
    int X(int h) const { return w_.x + h; }
    int Y(int v) const { return w_.y + v; }
    void click_at(int h, int v) { s_.click(X(h), Y(v)); }
    void drag(int h1, int v1, int h2, int v2) { s_.drag(X(h1), Y(v1), X(h2), Y(v2)); }

    static bool dark(std::uint32_t p)
    {
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        return r + g + b < 3 * 96;
    }
    /* A node's frame: the corners and the middle of its top dark, its
     * middle white. */
    bool frame_at(int h0, int v0, const NodeType &t)
    {
        return until([&] {
            return dark(s_.pixel(X(h0), Y(v0 + t.h / 2))) && dark(s_.pixel(X(h0 + t.w - 1), Y(v0 + t.h / 2))) &&
                   dark(s_.pixel(X(h0 + t.w / 2), Y(v0))) && s_.pixel(X(h0 + t.w / 2), Y(v0 + t.h / 2)) == 0xFFFFFFu;
        });
    }
    /* Nothing but white in the rectangle of the model (read from the
     * server: a rectangle it cannot give is no blank). */
    bool blank_at(int h0, int v0, int w, int h)
    {
        return until([&] {
            const std::vector<std::uint32_t> p = s_.pixels(X(h0), Y(v0), w, h);
            return !p.empty() && std::all_of(p.begin(), p.end(), [](std::uint32_t c) { return c == 0xFFFFFFu; });
        });
    }
    /* Some ink in the rectangle of the model. */
    bool ink_at(int h0, int v0, int w, int h)
    {
        return until([&] {
            for (std::uint32_t p : s_.pixels(X(h0), Y(v0), w, h))
                if (dark(p))
                    return true;
            return false;
        });
    }
    /* The whole content, for a before and after. */
    std::vector<std::uint32_t> content() { return s_.pixels(X(0), Y(0), 500, 300); }

    /* The window manager's frame around a client window: the smallest
     * window of the root that holds the client whole (the client itself
     * when nothing frames it). */
    TopWindow frame_of(const TopWindow &client)
    {
        TopWindow best = client;
        long long best_area = -1;
        const std::string list = run_command("DISPLAY=" + s_.display() + " xwininfo -root -children 2>&1");
        static const std::regex geometry(R"(\s(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+-?\d+\+-?\d+\s*$)");
        std::size_t from = 0;
        while (from < list.size()) {
            std::size_t end = list.find('\n', from);
            if (end == std::string::npos)
                end = list.size();
            const std::string line = list.substr(from, end - from);
            from = end + 1;
            std::smatch m;
            if (!std::regex_search(line, m, geometry))
                continue;
            TopWindow f;
            f.w = std::stoi(m[1]);
            f.h = std::stoi(m[2]);
            f.x = std::stoi(m[3]);
            f.y = std::stoi(m[4]);
            const long long area = static_cast<long long>(f.w) * f.h;
            if (f.x <= client.x && f.y <= client.y && f.x + f.w >= client.x + client.w &&
                f.y + f.h >= client.y + client.h && (best_area < 0 || area < best_area)) {
                best = f;
                best_area = area;
            }
        }
        return best;
    }

    /* The item (1 the first) of the menu chosen with two clicks: on its
     * title, then on the item in the pane. */
    void choose_menu(int title, int item) { EXPECT_TRUE(s_.choose_menu(title, item)) << s_.why(); }

    /* A node of the type made with its tool by a click at the centre the
     * test gives (a multiple of every grid step the sheet may have, so
     * that the grid leaves it there): its frame's top-left corner. */
    std::pair<int, int> make_node(Tool tool, const NodeType &t, int h, int v)
    {
        choose(tool);
        click_at(h, v);
        return {h - t.ch, v - t.cv};
    }

    TopWindow w_, palette_;
    std::string folder_, model_, side_;
};

/* Edited with the mouse, saved with Command-S, opened again in a new run:
 * a place and a transition made with their palette tools, an arc dragged
 * from one to the other and bent, a label typed, a place moved, a place
 * with its arc selected and cleared (Edit > Clear, from the menu bar), Undo; every step seen at the places the model
 * puts things, and the saved model read back. */
TEST_F(EditJourney, NodesAnArcAMoveAndAClearSurviveSaveAndReopen)
{
    const std::vector<std::string> before = read_model(model_);
    ASSERT_NE(object_line(before, "6").find("Place12 at 260,200 "), std::string::npos) << joined_lines(before);
    /* The place of the box's sub-page, which no step opens: the saves
     * carry it over as it was read. */
    const std::string inner = page_object_line(before, "3", 12);
    ASSERT_NE(inner.find(" Place12 at 40,40 "), std::string::npos) << joined_lines(before);
    ASSERT_NE(inner.find(" text name=\"inner\"@"), std::string::npos) << joined_lines(before);
    const std::pair<int, int> sub = label_at(before, "title=\"sub\"");
    ASSERT_GE(sub.first, 0) << joined_lines(before);
    open_model();
    EXPECT_TRUE(frame_at(260, 200, kPlace)) << "the place #6 where the model puts it";
    /* A label is drawn, and drawn again by the window's update once the
     * window is the active one and redraws (Command-R). */
    EXPECT_TRUE(ink_at(sub.first, sub.second, 18, 12)) << "the box's title";
    click_at(460, 280);
    s_.key(w_, "super+r");
    EXPECT_TRUE(frame_at(260, 200, kPlace)) << "the place #6 after the update";
    EXPECT_TRUE(ink_at(sub.first, sub.second, 18, 12)) << "the box's title after the update";
    e2e_shot(s_, "edit-opened");

    /* A place and a transition. */
    const auto place = make_node(kPlaceTool, kPlace, 400, 160);
    EXPECT_TRUE(frame_at(place.first, place.second, kPlace)) << "the new place";
    const auto trans = make_node(kTransTool, kTrans, 400, 240);
    EXPECT_TRUE(ink_at(trans.first, trans.second + kTrans.h / 2 - 1, 3, 3)) << "the new transition's left edge";
    EXPECT_EQ(s_.pixel(X(400), Y(240)), 0xFFFFFFu) << "the new transition's middle";
    /* An arc dragged from the place to the transition: a line between. */
    EXPECT_TRUE(blank_at(398, 190, 5, 20));
    choose(kArcTool);
    drag(400, 160, 400, 240);
    EXPECT_TRUE(ink_at(398, 190, 5, 20)) << "the arc between them";
    /* The arc dragged at its middle with the selector: a bend point where
     * the button is released, the arc through it. */
    choose(kSelector);
    EXPECT_TRUE(blank_at(436, 196, 9, 9));
    drag(400, 200, 440, 200);
    EXPECT_TRUE(ink_at(436, 196, 9, 9)) << "the arc through its bend point";
    EXPECT_TRUE(blank_at(398, 196, 5, 9)) << "no more straight down";
    /* A label on the transition with the text tool: its place chosen by
     * a drag from the transition, its text typed, Enter ends the edit. */
    EXPECT_TRUE(blank_at(424, 236, 40, 28));
    choose(kText);
    drag(400, 240, 440, 260);
    s_.type("g7");
    s_.press("KP_Enter");
    EXPECT_TRUE(ink_at(424, 236, 40, 28)) << "the label's text";
    e2e_shot(s_, "edit-made");
    choose(kSelector);

    /* The place #6 dragged 80 to the left with the selector. */
    drag(280, 215, 200, 215);
    EXPECT_TRUE(frame_at(180, 200, kPlace)) << "the place #6 moved";
    EXPECT_TRUE(blank_at(262, 198, 40, 34)) << "nothing left where it was";

    /* The place #1 selected and cleared with its arc by Edit > Clear,
     * chosen with the mouse in the menu bar. */
    EXPECT_TRUE(frame_at(100, 60, kPlace));
    click_at(120, 75);
    choose_menu(kEditMenu, kClear);
    EXPECT_TRUE(blank_at(98, 58, 44, 34)) << "the place #1 is gone";
    EXPECT_TRUE(blank_at(150, 70, 10, 10)) << "and its arc";
    /* Undo changes nothing. The keyboard goes to the window first, and
     * what the window shows once it has it is the picture to keep. */
    s_.focus(w_);
    until([] { return false; }, 500);
    const std::vector<std::uint32_t> cleared = content();
    s_.press("super+z");
    until([] { return false; }, 500);
    EXPECT_EQ(content(), cleared) << "Undo changed the window";
    e2e_shot(s_, "edit-cleared");

    /* Command-S saves; the program then quits without a question. */
    const std::string unsaved = read_file(model_);
    s_.key(w_, "super+s");
    EXPECT_TRUE(until([&] { return read_file(model_) != unsaved; }, 20000)) << "Command-S wrote the model";
    quit_with_status_zero();

    const std::vector<std::string> after = read_model(model_);
    const std::string all = joined_lines(after);
    const int p = ident_of(after, " Place12 at " + std::to_string(place.first) + "," + std::to_string(place.second) + " ");
    const int t = ident_of(after, " Trans13 at " + std::to_string(trans.first) + "," + std::to_string(trans.second) + " ");
    EXPECT_GT(p, 0) << all;
    EXPECT_GT(t, 0) << all;
    EXPECT_NE(object_line(after, std::to_string(t)).find(" text guard=\"g7\"@"), std::string::npos) << all;
    const int arc = ident_of(after, " from " + std::to_string(p) + ":0 to " + std::to_string(t) + ":0");
    EXPECT_GT(arc, 0) << all;
    EXPECT_NE(object_line(after, std::to_string(arc)).find(" bend "), std::string::npos) << all;
    EXPECT_NE(object_line(after, "6").find("Place12 at 180,200 "), std::string::npos) << all;
    EXPECT_EQ(object_line(after, "1"), "") << all;
    EXPECT_EQ(object_line(after, "5"), "") << "the arc went with its place\n" << all;
    EXPECT_TRUE(same_object(after, before, "", 2)) << "the transition";
    EXPECT_TRUE(same_object(after, before, "", 3)) << "the box";
    EXPECT_EQ(page_object_line(after, "3", 12), inner) << "the box's sub-page\n" << all;
    /* The model has no version label: its long version names the program
     * that saved it, as start-up read its name and version, and the user. */
    const Stored stored = stored_model(model_);
    const auto vers = stored.resources.find({"vers", 1});
    ASSERT_NE(vers, stored.resources.end());
    ASSERT_GT(vers->second.size(), 8u);
    const std::string long_version = vers->second.substr(8, static_cast<unsigned char>(vers->second[7]));
    EXPECT_EQ(long_version.rfind("From Lorvo 11/25/2000 2.4 (", 0), 0u) << long_version;
    EXPECT_EQ(long_version.back(), ')') << long_version;

    /* A new run shows the model where the saved text puts it, and quitting
     * without a change leaves the file as it was. */
    const std::string saved = read_file(model_), saved_side = read_file(side_);
    open_model();
    EXPECT_TRUE(frame_at(place.first, place.second, kPlace)) << "the new place";
    EXPECT_TRUE(frame_at(180, 200, kPlace)) << "the moved place";
    EXPECT_TRUE(ink_at(436, 196, 9, 9)) << "the new arc through its bend point";
    EXPECT_TRUE(blank_at(398, 196, 5, 9));
    EXPECT_TRUE(ink_at(424, 236, 40, 28)) << "the new label";
    EXPECT_TRUE(blank_at(98, 58, 44, 34)) << "no place #1";
    EXPECT_TRUE(ink_at(sub.first, sub.second, 18, 12)) << "the box's title";
    e2e_shot(s_, "edit-reopened");
    quit_with_status_zero();
    EXPECT_EQ(read_file(model_), saved);
    EXPECT_EQ(read_file(side_), saved_side);
}

/* The model opened at launch is the one in front: Command-A selects all of
 * it (not the console's text), and the delete key clears it all. */
TEST_F(EditJourney, CommandKeysActOnTheModelOpenedAtLaunch)
{
    open_model();
    ASSERT_TRUE(frame_at(260, 200, kPlace)) << "the place #6";
    ASSERT_TRUE(frame_at(100, 60, kPlace)) << "the place #1";
    s_.key(w_, "super+a");
    s_.key(w_, "BackSpace");
    EXPECT_TRUE(blank_at(258, 198, 44, 34)) << "the place #6 is gone";
    EXPECT_TRUE(blank_at(98, 58, 44, 34)) << "the place #1 is gone";
    EXPECT_TRUE(blank_at(258, 58, 24, 24)) << "the transition #2 is gone";
    e2e_shot(s_, "edit-select-all");
}

/* A menu of the bar opened and closed again, with the mouse or with
 * Escape, leaves the model in front the active one: Edit > Clear then
 * clears its selection. */
TEST_F(EditJourney, AMenuOpenedAndClosedLeavesTheModelActive)
{
    open_model();
    ASSERT_TRUE(frame_at(100, 60, kPlace)) << "the place #1";
    click_at(120, 75);
    /* File's pane shown and taken away by a second click on its title. */
    const std::vector<TopWindow> file = s_.open_menu(kFileMenu);
    ASSERT_FALSE(file.empty()) << "File's pane";
    e2e_shot(s_, "edit-file-menu");
    const std::vector<TopWindow> t = s_.menu_titles();
    ASSERT_GT(t.size(), static_cast<std::size_t>(kEditMenu));
    s_.click(t[kFileMenu].x + t[kFileMenu].w / 2, t[kFileMenu].y + t[kFileMenu].h / 2);
    ASSERT_TRUE(until([&] { return s_.popups().empty(); })) << "File's pane went away";
    /* Edit's pane shown and taken away by Escape. */
    ASSERT_FALSE(s_.open_menu(kEditMenu).empty()) << "Edit's pane";
    s_.press("Escape");
    ASSERT_TRUE(until([&] { return s_.popups().empty(); })) << "Edit's pane went away";
    EXPECT_TRUE(frame_at(100, 60, kPlace)) << "the place #1 is still there";
    choose_menu(kEditMenu, kClear);
    EXPECT_TRUE(blank_at(98, 58, 44, 34)) << "Edit > Clear cleared the place #1";
    EXPECT_TRUE(frame_at(260, 200, kPlace)) << "and nothing else";
}

/* The tool palette where the model puts it, below the menu bar: its frame
 * (the window manager's) covers none of the bar's titles, which the other
 * journeys click. */
TEST_F(EditJourney, ThePaletteCoversNoTitleOfTheMenuBar)
{
    open_model();
    const TopWindow frame = frame_of(palette_);
    const std::vector<TopWindow> t = s_.menu_titles();
    ASSERT_GT(t.size(), static_cast<std::size_t>(kEditMenu)) << s_.names();
    for (const TopWindow &title : t)
        EXPECT_FALSE(frame.x < title.x + title.w && title.x < frame.x + frame.w && frame.y < title.y + title.h &&
                     title.y < frame.y + frame.h)
            << "the palette's frame " << frame.w << "x" << frame.h << "+" << frame.x << "+" << frame.y
            << " covers the title at " << title.w << "x" << title.h << "+" << title.x << "+" << title.y;
    e2e_shot(s_, "edit-palette-place");
}

/* The question before a modified model is closed (its buttons where the
 * dialog's items put them, from the dialog's corner): File > Close
 * (Command-W) and Cancel keep the window, the edit and the file; the
 * close box and Don't Save close the window and leave the file as it
 * was; Quit and Save write the model, and the program ends with status 0. */
TEST_F(EditJourney, TheCloseQuestionCancelsLeavesOrSaves)
{
    const std::string file = read_file(model_), side = read_file(side_);
    const std::vector<std::string> model = read_model(model_);
    struct Button {
        int h, v;
    };
    const Button save{335, 100}, cancel{247, 100}, dont_save{70, 100};
    TopWindow question;
    auto answer = [&](const Button &b) {
        ASSERT_TRUE(s_.wait_window("Close", &question)) << s_.why();
        s_.click(question.x + b.h, question.y + b.v);
        EXPECT_TRUE(s_.wait_gone("Close"));
    };

    /* A click in an empty place makes the window the active one; a
     * click of a tool then edits. */
    open_model();
    click_at(460, 280);
    const auto place = make_node(kPlaceTool, kPlace, 400, 160);
    ASSERT_TRUE(frame_at(place.first, place.second, kPlace)) << "the new place";
    s_.key(w_, "super+w");
    ASSERT_TRUE(s_.wait_window("Close", &question)) << s_.why();
    e2e_shot(s_, "close-question");
    answer(cancel);
    EXPECT_TRUE(s_.find("net.root.1")) << "Cancel keeps the window";
    EXPECT_TRUE(frame_at(place.first, place.second, kPlace)) << "and the edit";
    EXPECT_EQ(read_file(model_), file);
    EXPECT_EQ(read_file(side_), side);

    s_.close_box(w_);
    answer(dont_save);
    EXPECT_TRUE(s_.wait_gone("net.root.1")) << "Don't Save closes the window";
    EXPECT_TRUE(s_.running());
    EXPECT_EQ(read_file(model_), file) << "and leaves the file as it was";
    EXPECT_EQ(read_file(side_), side);
    quit_with_status_zero();

    open_model();
    click_at(460, 280);
    const auto trans = make_node(kTransTool, kTrans, 400, 240);
    EXPECT_TRUE(ink_at(trans.first, trans.second + kTrans.h / 2 - 1, 3, 3)) << "the new transition";
    s_.key(w_, "super+q");
    answer(save);
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
    EXPECT_EQ(s_.out(), "");
    EXPECT_EQ(s_.err(), "");
    const std::vector<std::string> after = read_model(model_);
    const std::string all = joined_lines(after);
    EXPECT_GT(ident_of(after, " Trans13 at " + std::to_string(trans.first) + "," + std::to_string(trans.second) + " "), 0)
        << "Save wrote the new transition\n" << all;
    EXPECT_EQ(ident_of(after, " Place12 at " + std::to_string(place.first) + "," + std::to_string(place.second) + " "), 0)
        << "the place left with Don't Save is not there\n" << all;
    /* The objects of the model as it was, on the main page and in the
     * box's sub-page, each as it was read before. */
    const std::vector<std::pair<std::string, int>> kept = {{"", 1}, {"", 2}, {"", 3}, {"", 5}, {"", 6}, {"3", 12}};
    for (const auto &[page, ident] : kept) {
        const std::string was = page_object_line(model, page, ident);
        EXPECT_NE(was, "") << page << "/#" << ident << "\n" << joined_lines(model);
        EXPECT_EQ(page_object_line(after, page, ident), was) << all;
    }
}

} // namespace
} // namespace lorvo_test
