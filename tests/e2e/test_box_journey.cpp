/* A new model made from nothing in the real program: File > New from a
 * formalism, a box made with its palette tool, ports put on two of its
 * sides with the port tool, a title typed on the box with the text tool,
 * the box opened onto its sub-page with a double click and a place made
 * inside; saved through the Save dialog, read back through the model
 * files, and opened again in a new run where the box, its ports, its title
 * and its sub-page show where the saved model puts them. */
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {
namespace {

/* The palette's tools in the order the formalism attaches them. */
enum Tool { kSelector = 0, kText = 1, kPlaceTool = 2, kBoxTool = 4, kPortTool = 5 };

/* The fixture formalism's types, as its lines give them: the size of the
 * type's frame and its centre offset. */
struct NodeType {
    int w, h, ch, cv;
};
constexpr NodeType kPlace = {40, 30, 20, 15};
constexpr NodeType kBox = {60, 40, 30, 20};
constexpr NodeType kPort = {8, 8, 4, 4};

/* Where the journey clicks, in the model's coordinates: centres on a
 * multiple of the sheet's grid steps (16), so the grid leaves them there. */
constexpr int kBoxH = 160, kBoxV = 128;
constexpr int kBoxLeft = kBoxH - kBox.ch, kBoxTop = kBoxV - kBox.cv;
constexpr int kBoxRight = kBoxLeft + kBox.w, kBoxBottom = kBoxTop + kBox.h;
constexpr int kInnerH = 320, kInnerV = 160;
/* Where the drag that places the box's title ends. */
constexpr int kTitleH = 260, kTitleV = 200;

/* An object of a model's description: its identifier and page path, its
 * position and the rest of its line. */
struct Described {
    std::string page; /* "" for the main page, "4/" inside box 4 */
    int ident = 0;
    int cls = 0;
    std::string type;
    int h = 0, v = 0;
    std::string rest;
};

std::vector<Described> objects_of(const std::vector<std::string> &model)
{
    static const std::regex line(R"(^((?:\d+/)*)#(\d+) class (\d+) (\S+) at (-?\d+),(-?\d+) ?(.*)$)");
    std::vector<Described> out;
    for (const std::string &l : model) {
        std::smatch m;
        if (!std::regex_match(l, m, line))
            continue;
        out.push_back({m[1], std::stoi(m[2]), std::stoi(m[3]), m[4], std::stoi(m[5]), std::stoi(m[6]), m[7]});
    }
    return out;
}

/* The identifiers after " ports" in a line's rest. */
std::set<int> ports_of(const Described &d)
{
    std::set<int> ids;
    const std::size_t at = d.rest.find(" ports");
    if (at == std::string::npos && d.rest.rfind("ports", 0) != 0)
        return ids;
    const std::size_t from = at == std::string::npos ? 5 : at + 6;
    const std::size_t end = d.rest.find(" on ", from);
    const std::string list = d.rest.substr(from, end == std::string::npos ? std::string::npos : end - from);
    const char *p = list.c_str();
    while (*p) {
        char *next = nullptr;
        const long v = std::strtol(p, &next, 10);
        if (next == p)
            break;
        ids.insert(static_cast<int>(v));
        p = next;
    }
    return ids;
}

class BoxJourney : public ProgramJourney {
protected:
    void SetUp() override
    {
        ProgramJourney::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        /* The fixture's formalism, typed as one, where the open dialog
         * starts, drawn in graph windows with a palette. */
        own_ = program_folder();
        ASSERT_TRUE(copy_graphic_formalism(volume_.path("prefs/petri"), own_ + "/petri"));
    }

    /* The first viewable window whose name ends so, not among those given. */
    bool wait_new_window(const std::string &ending, const std::set<unsigned long> &known, TopWindow *w)
    {
        return until(
            [&] {
                for (const TopWindow &t : s_.windows())
                    if (t.viewable && !known.count(t.id) && t.name.size() >= ending.size() &&
                        t.name.compare(t.name.size() - ending.size(), ending.size(), ending) == 0) {
                        *w = t;
                        return true;
                    }
                return false;
            },
            20000);
    }
    std::set<unsigned long> shown()
    {
        std::set<unsigned long> ids;
        for (const TopWindow &t : s_.windows())
            if (t.viewable)
                ids.insert(t.id);
        return ids;
    }

    /* The sub-page's window opens where the palette floats over it: it is
     * moved below the model's window, clear of the palette, and found
     * again where it went. */
    void move_below_palette(TopWindow *w)
    {
        move_window(s_, *w, 20, 600);
        const unsigned long id = w->id;
        EXPECT_TRUE(until([&] {
            for (const TopWindow &t : s_.windows())
                if (t.id == id && t.y > palette_.y + palette_.h && t.y > w_.y + w_.h) {
                    *w = t;
                    return true;
                }
            return false;
        })) << "the sub-page's window moved clear; windows " << s_.names();
    }

    /* The tool's icon in the palette, clicked in its middle. */
    void choose(Tool t) { EXPECT_TRUE(choose_tool(s_, palette_, t)) << "tool " << t; }

    /* The screen pixel of a model point of a view: the view shows its sheet
     * from its origin at scale 100, from the content's top-left corner. */
    static int X(const TopWindow &w, int h) { return w.x + h; }
    static int Y(const TopWindow &w, int v) { return w.y + v; }
    void click_at(const TopWindow &w, int h, int v) { s_.click(X(w, h), Y(w, v)); }

    static bool dark(std::uint32_t p)
    {
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        return r + g + b < 3 * 96;
    }
    /* Some ink, or none at all, in a rectangle of the view's model (a
     * rectangle the server cannot give is neither). */
    bool ink_at(const TopWindow &w, int h0, int v0, int wd, int ht)
    {
        return until([&] {
            for (std::uint32_t p : s_.pixels(X(w, h0), Y(w, v0), wd, ht))
                if (dark(p))
                    return true;
            return false;
        });
    }
    bool blank_at(const TopWindow &w, int h0, int v0, int wd, int ht)
    {
        return until([&] {
            const std::vector<std::uint32_t> p = s_.pixels(X(w, h0), Y(w, v0), wd, ht);
            return !p.empty() && std::all_of(p.begin(), p.end(), [](std::uint32_t c) { return c == 0xFFFFFFu; });
        });
    }
    /* The pixels of a rectangle of the view's model once two reads in a
     * row agree (empty when they never do). */
    std::vector<std::uint32_t> steady_at(const TopWindow &w, int h0, int v0, int wd, int ht)
    {
        std::vector<std::uint32_t> seen;
        const bool steady = until([&] {
            const std::vector<std::uint32_t> now = s_.pixels(X(w, h0), Y(w, v0), wd, ht);
            const bool same = !now.empty() && now == seen;
            seen = now;
            return same;
        });
        return steady ? seen : std::vector<std::uint32_t>{};
    }
    /* A node's frame at its top-left corner: the middles of its four sides
     * dark, its middle white. */
    bool frame_at(const TopWindow &w, int h0, int v0, const NodeType &t)
    {
        return until([&] {
            return dark(s_.pixel(X(w, h0), Y(w, v0 + t.h / 2))) && dark(s_.pixel(X(w, h0 + t.w - 1), Y(w, v0 + t.h / 2))) &&
                   dark(s_.pixel(X(w, h0 + t.w / 2), Y(w, v0))) &&
                   dark(s_.pixel(X(w, h0 + t.w / 2), Y(w, v0 + t.h - 1))) &&
                   s_.pixel(X(w, h0 + t.w / 2), Y(w, v0 + t.h / 2)) == 0xFFFFFFu;
        });
    }

    TopWindow w_, palette_, sub_;
    std::string own_;
};

TEST_F(BoxJourney, ABoxItsPortsAndItsSubPageMadeWithTheMouseSurviveSaveAndReopen)
{
    /* File > New (Command-N) from the console; the formalism chosen by
     * typing the start of its name. */
    start();
    ASSERT_TRUE(new_model_of_typed_formalism(s_, console_, "pet", "Petri nets", &palette_, &w_))
        << s_.why() << "; windows " << s_.names();
    click_at(w_, 460, 280);

    /* A box with its tool, centred on the click. */
    ASSERT_TRUE(blank_at(w_, kBoxLeft - 10, kBoxTop - 10, kBox.w + 20, kBox.h + 20));
    choose(kBoxTool);
    click_at(w_, kBoxH, kBoxV);
    EXPECT_TRUE(frame_at(w_, kBoxLeft, kBoxTop, kBox)) << "the new box";

    /* A port with its tool, clicked just inside the box near a side: it
     * goes on the nearest side, its centre on it at the click's other
     * coordinate, and stands out of the box by half its size. */
    EXPECT_TRUE(blank_at(w_, kBoxRight + 1, kBoxV - 3, 3, 6));
    choose(kPortTool);
    click_at(w_, kBoxRight - 4, kBoxV);
    EXPECT_TRUE(ink_at(w_, kBoxRight + 1, kBoxV - 3, 3, 6)) << "the port on the right side";
    EXPECT_TRUE(blank_at(w_, kBoxH - 3, kBoxTop - kPort.cv, 6, 3));
    choose(kPortTool);
    click_at(w_, kBoxH, kBoxTop + 4);
    EXPECT_TRUE(ink_at(w_, kBoxH - 3, kBoxTop - kPort.cv, 6, 3)) << "the port on the top side";
    /* The box's title with the text tool: its place chosen by a drag from
     * the box, its text typed, Enter ends the edit. */
    EXPECT_TRUE(blank_at(w_, kTitleH - 20, kTitleV - 16, 60, 32));
    choose(kText);
    s_.drag(X(w_, kBoxH), Y(w_, kBoxV), X(w_, kTitleH), Y(w_, kTitleV));
    s_.type("sub");
    s_.press("KP_Enter");
    EXPECT_TRUE(ink_at(w_, kTitleH - 20, kTitleV - 16, 60, 32)) << "the box's title";
    /* The title as it looks before any save: the model opened again must
     * draw it the same, in the same font. */
    const std::vector<std::uint32_t> title_drawn = steady_at(w_, kTitleH - 20, kTitleV - 16, 60, 32);
    EXPECT_FALSE(title_drawn.empty()) << "the box's title drawn and still";
    e2e_shot(s_, "box-ports");

    /* The box opened with a double click of the selector: its sub-page in
     * a window of its own. A place made there with its tool. */
    choose(kSelector);
    const std::set<unsigned long> before = shown();
    double_click(s_, X(w_, kBoxLeft + 12), Y(w_, kBoxBottom - 8));
    ASSERT_TRUE(wait_new_window("", before, &sub_)) << "no window for the sub-page; windows " << s_.names();
    const std::string first_sub_name = sub_.name;
    move_below_palette(&sub_);
    click_at(sub_, kInnerH + 60, kInnerV + 60);
    choose(kPlaceTool);
    click_at(sub_, kInnerH, kInnerV);
    EXPECT_TRUE(frame_at(sub_, kInnerH - kPlace.ch, kInnerV - kPlace.cv, kPlace)) << "the place of the sub-page";
    e2e_shot(s_, "box-sub-page");

    /* Saved with Command-S: a new model asks where. */
    ASSERT_TRUE(save_new_model(s_, w_, own_, "boxed")) << "the model is saved; " << s_.why();
    const std::string model = own_ + "/boxed";
    quit_with_status_zero();

    /* Read back through the model files: one box where it was made, with
     * its two ports on its sides; its sub-page holds the place and an
     * internal port for each port, each linked to its own. */
    const std::vector<std::string> lines = read_model(model);
    const std::string all = joined_lines(lines);
    const std::vector<Described> objects = objects_of(lines);
    std::vector<Described> boxes, ports, inner_ports, places;
    for (const Described &d : objects) {
        if (d.page.empty() && d.cls == 7)
            boxes.push_back(d);
        else if (d.page.empty() && d.cls == 8)
            ports.push_back(d);
        else if (!d.page.empty() && d.cls == 8)
            inner_ports.push_back(d);
        else if (!d.page.empty() && d.type == "Place12")
            places.push_back(d);
    }
    ASSERT_EQ(boxes.size(), 1u) << all;
    ASSERT_EQ(ports.size(), 2u) << all;
    ASSERT_EQ(inner_ports.size(), 2u) << all;
    ASSERT_EQ(places.size(), 1u) << all;
    EXPECT_EQ(objects.size(), 6u) << all;
    const Described &box = boxes[0];
    EXPECT_EQ(box.type, "Box");
    EXPECT_NE(box.rest.find(" text title=\"sub\"@"), std::string::npos) << all;
    /* The box's title is not the formalism's naming attribute: the box is
     * named by its identifier, and its sub-page after it. */
    EXPECT_EQ(first_sub_name, "untitled.#" + std::to_string(box.ident) + ".1");
    EXPECT_EQ(std::make_pair(box.h, box.v), std::make_pair(kBoxLeft, kBoxTop)) << all;
    const std::string sub_page = std::to_string(box.ident) + "/";
    EXPECT_EQ(inner_ports[0].page, sub_page) << all;
    EXPECT_EQ(places[0].page, sub_page) << all;
    EXPECT_EQ(std::make_pair(places[0].h, places[0].v),
              std::make_pair(kInnerH - kPlace.ch, kInnerV - kPlace.cv))
        << all;
    std::set<std::pair<int, int>> port_places;
    std::set<int> port_ids;
    for (const Described &p : ports) {
        EXPECT_EQ(p.type, "Port");
        EXPECT_NE(p.rest.find(" on " + std::to_string(box.ident)), std::string::npos) << all;
        port_places.insert({p.h, p.v});
        port_ids.insert(p.ident);
    }
    const std::set<std::pair<int, int>> expected_places = {
        {kBoxRight - kPort.ch, kBoxV - kPort.cv}, {kBoxH - kPort.ch, kBoxTop - kPort.cv}};
    EXPECT_EQ(port_places, expected_places) << all;
    EXPECT_EQ(ports_of(box), port_ids) << all;
    std::set<int> linked;
    for (const Described &i : inner_ports) {
        const std::set<int> to = ports_of(i);
        ASSERT_EQ(to.size(), 1u) << all;
        EXPECT_TRUE(port_ids.count(*to.begin())) << all;
        linked.insert(*to.begin());
        for (const Described &p : ports)
            if (p.ident == *to.begin()) {
                EXPECT_EQ(ports_of(p), std::set<int>{i.ident}) << all;
            }
    }
    EXPECT_EQ(linked, port_ids) << "each port has its own internal port\n" << all;

    /* A new run on the saved model: the box and its ports where the saved
     * model puts them; the box opened again shows the sub-page it read,
     * with the place and the internal ports where they were saved. */
    const std::string saved = read_file(model), saved_side = read_file(own_ + "/%boxed");
    start({"-open", model});
    ASSERT_TRUE(s_.wait_window("boxed.root.1", &w_)) << s_.why();
    ASSERT_TRUE(s_.wait_window("Petri nets", &palette_)) << s_.why();
    EXPECT_TRUE(frame_at(w_, kBoxLeft, kBoxTop, kBox)) << "the box";
    EXPECT_TRUE(ink_at(w_, kBoxRight + 1, kBoxV - 3, 3, 6)) << "the port on the right side";
    EXPECT_TRUE(ink_at(w_, kBoxH - 3, kBoxTop - kPort.cv, 6, 3)) << "the port on the top side";
    EXPECT_TRUE(ink_at(w_, kTitleH - 20, kTitleV - 16, 60, 32)) << "the box's title";
    std::vector<std::uint32_t> title_again;
    EXPECT_TRUE(until([&] {
        title_again = s_.pixels(X(w_, kTitleH - 20), Y(w_, kTitleV - 16), 60, 32);
        return title_again == title_drawn;
    })) << "the box's title drawn otherwise than before the save: "
        << [&] {
               std::size_t n = title_again.size() != title_drawn.size();
               for (std::size_t i = 0; i < title_again.size() && i < title_drawn.size(); ++i)
                   n += title_again[i] != title_drawn[i];
               return n;
           }()
        << " of its " << title_drawn.size() << " pixels differ";
    e2e_shot(s_, "box-reopened-title");
    click_at(w_, 460, 280);
    choose(kSelector);
    const std::set<unsigned long> reopened = shown();
    double_click(s_, X(w_, kBoxLeft + 12), Y(w_, kBoxBottom - 8));
    ASSERT_TRUE(wait_new_window("", reopened, &sub_)) << "no window for the sub-page; windows " << s_.names();
    EXPECT_EQ(sub_.name, "boxed.#" + std::to_string(box.ident) + ".1");
    if (sub_.y < w_.y + w_.h)
        move_below_palette(&sub_);
    EXPECT_TRUE(frame_at(sub_, places[0].h, places[0].v, kPlace)) << "the sub-page's place";
    for (const Described &i : inner_ports)
        EXPECT_TRUE(ink_at(sub_, i.h, i.v, kPort.w, kPort.h)) << "the internal port " << i.ident;
    e2e_shot(s_, "box-reopened");
    /* Opening a window changes the model's layout: Quit asks, and Don't
     * Save leaves the file as it was. */
    ASSERT_NO_FATAL_FAILURE(quit_without_saving_with_status_zero());
    EXPECT_EQ(read_file(model), saved);
    EXPECT_EQ(read_file(own_ + "/%boxed"), saved_side);
}

} // namespace
} // namespace lorvo_test
