/* A box deleted with the delete key while its page, and a page opened from
 * a box of that page, stand open: in the real program, the box selected
 * with a click in the model's window and the key typed there. The pages'
 * windows go with the box, the model stays in front and usable (a place
 * made with the palette's tool, Command-S), the saved model holds neither
 * the box nor its pages; once the model is closed, a new model of the
 * same formalism is made and used, and the program quits with status 0
 * and nothing on its standard error: the address checker of the test
 * build reports a use of freed memory there and ends the program
 * otherwise. */
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* A place on the main page and a box whose page holds a box whose page
 * holds a place: each page is opened as the lines make it, so the model
 * carries a window line for each. */
const std::vector<std::string> kNested = {
    "CN(7:Place12,1)", "PO(1,100,60)",       "CB(3:Box,3,-2)",  "PO(-1,3,60,180,140,240)",
    "CD(3)",           "CB(3:Box,12,-5)",    "PO(-1,12,60,180,140,240)", "CD(12)",
    "CN(7:Place12,20)", "PO(20,40,40)",      "CD(0)",           "CD(0)",
};

/* The fixture formalism's place: the size of its frame, its centre
 * offset. */
constexpr int kPlaceW = 40, kPlaceH = 30, kPlaceCh = 20, kPlaceCv = 15;
/* The palette's place tool. */
constexpr int kPlaceTool = 2;

class DeleteKeyJourney : public ProgramJourney {
protected:
    void SetUp() override
    {
        ProgramJourney::SetUp();
        /* False errors this journey still prints, being mended. */
        s_.allow_console_line(kKnownBoutInhib);
        if (HasFatalFailure() || IsSkipped())
            return;
        const std::string folder = s_.home() + "/models";
        ::mkdir(folder.c_str(), 0755);
        model_ = folder + "/nest";
        ASSERT_TRUE(write_model(kNested, model_));
        ASSERT_TRUE(make_graphic(model_, 3));
        /* The formalism, for File > New, where the program looks first. */
        ASSERT_TRUE(copy_graphic_formalism(volume_.path("prefs/petri"), program_folder() + "/petri"));
    }

    /* Some ink in a rectangle of a window, or none at all, in the window's
     * coordinates, within the wait of until() (a rectangle the server
     * cannot give is neither). */
    bool ink_in(const TopWindow &w, int h, int v, int wd, int ht) { return inked(w, h, v, wd, ht, true); }
    bool blank_in(const TopWindow &w, int h, int v, int wd, int ht) { return inked(w, h, v, wd, ht, false); }
    bool inked(const TopWindow &w, int h, int v, int wd, int ht, bool ink)
    {
        return until([&] {
            const std::vector<std::uint32_t> p = s_.pixels(w.x + h, w.y + v, wd, ht);
            return !p.empty() && std::any_of(p.begin(), p.end(), [](std::uint32_t c) { return c != 0xFFFFFFu; }) == ink;
        });
    }

    /* The window of that name moved below the model's window, at that
     * distance from the screen's left, and found again where it went. */
    bool moved_below(const TopWindow &model, const std::string &name, int x, TopWindow *w)
    {
        move_window(s_, *w, x, model.y + model.h + 40);
        const bool moved = until([&] { return s_.find(name, w) && w->y > model.y + model.h; });
        EXPECT_TRUE(moved) << name << " moved; windows " << s_.names();
        return moved;
    }

    std::string model_;
};

TEST_F(DeleteKeyJourney, ABoxDeletedWithTheKeyTakesItsOpenPagesAndLeavesTheModelUsable)
{
    const std::vector<std::string> before = read_model(model_);
    ASSERT_TRUE(std::any_of(before.begin(), before.end(),
                            [](const std::string &l) { return l.rfind("3/12/#20 ", 0) == 0; }))
        << "the place two pages down\n"
        << joined_lines(before);
    const std::string box = object_line(before, 3);
    ASSERT_NE(box, "") << joined_lines(before);

    start({"-open", model_});
    TopWindow w, palette;
    ASSERT_TRUE(s_.wait_window("nest.root.1", &w)) << s_.why();
    ASSERT_TRUE(s_.wait_window("Petri nets", &palette)) << s_.why();
    /* The box's page and the page of its box, opened with double clicks
     * of the selector on each box; each page's window is moved below the
     * model's, which it opens over. */
    ASSERT_TRUE(ink_in(w, 55, 175, 90, 70)) << "the box";
    TopWindow page, deeper;
    double_click(s_, w.x + 70, w.y + 230);
    ASSERT_TRUE(s_.wait_window("nest.#3.1", &page)) << "the box's page; windows " << s_.names();
    ASSERT_TRUE(moved_below(w, "nest.#3.1", 20, &page));
    double_click(s_, page.x + 70, page.y + 230);
    ASSERT_TRUE(s_.wait_window("nest.#12.1", &deeper)) << "the page below it; windows " << s_.names();
    ASSERT_TRUE(moved_below(w, "nest.#12.1", 160, &deeper));
    EXPECT_TRUE(ink_in(w, 100, 60, kPlaceW, kPlaceH)) << "the model's window drawn again where the pages stood";
    e2e_shot(s_, "delete-key-pages-open");

    /* The model's window made active with a click beside the box, the box
     * selected with a click, the delete key typed there. */
    s_.click(w.x + 400, w.y + 100);
    s_.click(w.x + 70, w.y + 230);
    s_.key(w, "BackSpace");
    EXPECT_TRUE(s_.wait_gone("nest.#12.1")) << "the deeper page; windows " << s_.names();
    EXPECT_TRUE(s_.wait_gone("nest.#3.1")) << "the box's page; windows " << s_.names();
    EXPECT_TRUE(blank_in(w, 55, 175, 90, 70)) << "the box is gone";
    EXPECT_TRUE(ink_in(w, 100, 60, kPlaceW, kPlaceH)) << "the place #1 stays";
    e2e_shot(s_, "delete-key-box-gone");

    /* The model is still the user's: a place made with the palette's tool
     * where the box was, then Command-S. */
    EXPECT_TRUE(choose_tool(s_, palette, kPlaceTool)) << "the place tool";
    s_.click(w.x + 100, w.y + 210);
    EXPECT_TRUE(ink_in(w, 100 - kPlaceCh, 210 - kPlaceCv, kPlaceW, kPlaceH)) << "the new place";
    const std::string unsaved = read_file(model_);
    s_.key(w, "super+s");
    EXPECT_TRUE(until([&] { return read_file(model_) != unsaved; }, 20000)) << "Command-S wrote the model";

    /* The model closed with Command-W; a new model of the same formalism
     * made with File > New activates its palette and takes a place: a page
     * left behind by the box would be activated with the closed model's
     * freed formalism. */
    s_.key(w, "super+w");
    EXPECT_TRUE(s_.wait_gone("nest.root.1")) << "windows " << s_.names();
    TopWindow fresh;
    ASSERT_TRUE(new_model_of_typed_formalism(s_, console_, "pet", "Petri nets", &palette, &fresh))
        << s_.why() << "; windows " << s_.names();
    s_.click(fresh.x + 400, fresh.y + 100);
    EXPECT_TRUE(choose_tool(s_, palette, kPlaceTool)) << "the place tool";
    s_.click(fresh.x + 100, fresh.y + 210);
    EXPECT_TRUE(ink_in(fresh, 100 - kPlaceCh, 210 - kPlaceCv, kPlaceW, kPlaceH)) << "a place in the new model";
    e2e_shot(s_, "delete-key-new-model");
    /* Quit asks about the new model: Don't Save. */
    ASSERT_NO_FATAL_FAILURE(quit_without_saving_with_status_zero());

    const std::vector<std::string> after = read_model(model_);
    const std::string all = joined_lines(after);
    EXPECT_EQ(object_line(after, 3), "") << all;
    for (const std::string &l : after)
        EXPECT_NE(l.rfind("3/", 0), 0u) << "a line of the deleted box's pages: " << l;
    EXPECT_NE(object_line(after, 1), "") << all;
    int places = 0;
    for (const std::string &l : after)
        if (l.rfind("#", 0) == 0 && l.find(" Place12 at ") != std::string::npos)
            ++places;
    EXPECT_EQ(places, 2) << "the place #1 and the new one\n" << all;
}

} // namespace
} // namespace lorvo_test
