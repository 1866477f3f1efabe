/* The editor on a model: a model file written by the test through the
 * model files, opened by the real program (from its command line and
 * through the Open dialog), looked at through the X server, saved, and
 * read back by the test. */
#include "tests/common/test_support.h"
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* A small net: two places and a transition, arcs (one with two bend
 * points), labels, and a box whose sub-page holds a node of its own. */
const std::vector<std::string> kNet = {
    "CN(7:Place12,1)",
    "CT(4:name,1,3:one)",
    "PO(1,100,60)",
    "CN(7:Trans13,2)",
    "CT(5:guard,2,2:t1)",
    "PO(2,260,60)",
    "CN(7:Place12,6)",
    "PO(6,260,200)",
    "CA(3:Arc,5,1,2)",
    "CT(6:weight,5,1:2)",
    "PI(-1,5,150,100,-1)",
    "PI(-1,5,210,100,4)",
    "CA(3:Arc,7,2,6)",
    "CB(3:Box,3,-2)",
    "CT(5:title,3,3:sub)",
    "PO(-1,3,60,180,140,240)",
    "CD(3)",
    "CN(7:Place12,12)",
    "CT(4:name,12,5:inner)",
    "PO(12,40,40)",
    "CD(0)",
};

class ModelJourney : public ModelFiles {
protected:
    void SetUp() override
    {
        ModelFiles::SetUp();
        if (HasFatalFailure())
            return;
        if (!s_.up())
            LORVO_SKIP_OR_FAIL(s_.why());
        /* False errors this journey still prints, being mended. */
        s_.allow_console_line(kKnownBoutInhib);
        s_.allow_console_line(kKnownTtDessine);
        folder_ = s_.home() + "/models";
        ::mkdir(folder_.c_str(), 0755);
        model_ = folder_ + "/net";
        ASSERT_TRUE(write_model(kNet, model_));
        ASSERT_TRUE(hide_palette(model_));
    }

    /* Starts the program and waits for its console. */
    void start(const std::vector<std::string> &args = {})
    {
        ASSERT_TRUE(s_.start(args));
        ASSERT_TRUE(s_.wait_widget("historic", &console_, 60000)) << s_.why();
    }

    void shot(const std::string &name)
    {
        s_.screenshot(e2e_shots_dir() + "/" + name + ".png");
    }

    /* Command-Q to the console: the program ends with status 0 and has
     * written nothing to its standard output or error. */
    void quit()
    {
        s_.key(console_, "super+q");
        EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
        EXPECT_EQ(s_.out(), "");
        EXPECT_EQ(s_.err(), "");
    }

    /* A node of the fixture's place type (a 40 by 30 frame) at (x, y) of
     * the window's content, which starts at the window's corner (the
     * formalism is textual: its window has no icon strip): its corners
     * are black and its inside white. */
    bool node_drawn_at(const TopWindow &w, int x, int y)
    {
        const std::uint32_t black = 0, white = 0xFFFFFF;
        return until([&] {
            return s_.pixel(w.x + x, w.y + y) == black && s_.pixel(w.x + x + 39, w.y + y + 29) == black &&
                   s_.pixel(w.x + x + 20, w.y + y) == black && s_.pixel(w.x + x + 20, w.y + y + 15) == white;
        });
    }

    E2eSession s_;
    TopWindow console_;
    std::string folder_;
    std::string model_;
};

TEST_F(ModelJourney, OpenedFromTheCommandLineShowsItsObjectsWhereTheModelPutsThem)
{
    const std::string before = read_file(model_);
    /* The file as the model files read it puts the objects the probes
     * look for. */
    const std::vector<std::string> model = read_model(model_);
    EXPECT_NE(object_line(model, 1).find(" at 100,60 "), std::string::npos) << object_line(model, 1);
    EXPECT_NE(object_line(model, 6).find(" at 260,200 "), std::string::npos) << object_line(model, 6);
    start({"-open", model_});
    TopWindow w;
    ASSERT_TRUE(s_.wait_window("net.root.1", &w)) << s_.why();
    EXPECT_TRUE(s_.wait_window("net.historic")) << "the console is named after the document";
    /* The window's line: content 500 by 300 at scale 100, the port 19
     * wider and higher for the bars and the strip. */
    EXPECT_EQ(w.w, 519);
    EXPECT_EQ(w.h, 319);
    /* The nodes are where the model puts them, and stay there once the
     * window is the active one and redraws itself: a click in an empty
     * place of it, then Command-R. */
    EXPECT_TRUE(node_drawn_at(w, 100, 60)) << "the first place";
    EXPECT_TRUE(node_drawn_at(w, 260, 200)) << "the second place";
    s_.click(w.x + 420, w.y + 260);
    s_.key(w, "super+r");
    EXPECT_TRUE(node_drawn_at(w, 100, 60)) << "the first place, the window active";
    EXPECT_TRUE(node_drawn_at(w, 260, 200)) << "the second place, the window active";
    EXPECT_EQ(s_.pixel(w.x + 420, w.y + 260), 0xFFFFFFu) << "nothing where the model puts nothing";
    shot("open-command-line");
    quit();
    EXPECT_EQ(read_file(model_), before) << "a model opened and left unchanged is not written";
}

/* File > Open (Command-O): the Open dialog starts in the program's own
 * folder of the home; the model's name typed selects it and Return opens
 * it. (The name keeps to letters that the keyboard path delivers.) */
TEST_F(ModelJourney, OpenedThroughTheOpenDialogByTypingItsName)
{
    const std::string copy = s_.home() + "/.lorvo/trial";
    ::mkdir((s_.home() + "/.lorvo").c_str(), 0755);
    ASSERT_TRUE(copy_model_file(model_, copy));
    const std::string before = read_file(copy);
    start();
    s_.key(console_, "super+o");
    TopWindow dialog, w;
    ASSERT_TRUE(s_.wait_window("Select one File", &dialog)) << s_.why();
    s_.focus(dialog);
    s_.type("trial");
    shot("open-dialog");
    s_.press("Return");
    ASSERT_TRUE(s_.wait_window("trial.root.1", &w)) << s_.why();
    EXPECT_TRUE(s_.wait_gone("Select one File"));
    EXPECT_TRUE(s_.wait_window("trial.historic")) << "the console is named after the document";
    /* The window opened in front is the active one: its nodes are where
     * the model puts them. */
    EXPECT_TRUE(node_drawn_at(w, 100, 60)) << "the first place";
    EXPECT_TRUE(node_drawn_at(w, 260, 200)) << "the second place";
    EXPECT_EQ(w.w, 519);
    EXPECT_EQ(w.h, 319);
    shot("open-dialog-opened");
    quit();
    EXPECT_EQ(read_file(copy), before);
}

/* Bad input on the command line: a path that names nothing, a file that
 * is not a model, a model whose side file (its resource fork) is damaged.
 * No window opens for it, the program runs on and quits with status 0,
 * and no file is changed or made. */
TEST_F(ModelJourney, BadDocumentsOnTheCommandLineOpenNothingAndChangeNothing)
{
    const std::string notes = folder_ + "/notes";
    write_file(notes, "not a model\n");
    const std::string damaged = folder_ + "/damaged";
    ASSERT_TRUE(copy_model_file(model_, damaged));
    std::string side = read_file(folder_ + "/%damaged");
    ASSERT_GT(side.size(), 64u);
    /* The side file's entries stay; what they point at is overwritten. */
    for (std::size_t i = 64; i < side.size(); i += 3)
        side[i] = static_cast<char>(0xA5);
    write_file(folder_ + "/%damaged", side);
    const struct {
        const char *what;
        std::string path;
    } cases[] = {
        {"a path that names nothing", folder_ + "/missing"},
        {"a file that is not a model", notes},
        {"a model whose resource fork is damaged", damaged},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        const std::string listing = run_command("ls -l --time-style=full-iso '" + folder_ + "'");
        const std::string file = read_file(k.path), side_file = read_file(folder_ + "/%" + k.path.substr(folder_.size() + 1));
        start({"-open", k.path});
        /* Long enough for the document to have opened, were it one: its
         * page's window and its console's title are named after it, and
         * its formalism's palette may show. */
        const std::string name = k.path.substr(folder_.size() + 1) + ".";
        EXPECT_FALSE(until([&] {
            for (const TopWindow &w : s_.windows())
                if (w.viewable && (w.name.rfind(name, 0) == 0 || w.name == "Petri nets"))
                    return true;
            return false;
        }, 3000)) << "no window of the document: " << s_.names();
        EXPECT_TRUE(s_.running());
        shot(std::string("bad-input-") + (k.path == notes ? "notes" : k.path == damaged ? "damaged" : "missing"));
        quit();
        EXPECT_EQ(read_file(k.path), file);
        EXPECT_EQ(read_file(folder_ + "/%" + k.path.substr(folder_.size() + 1)), side_file);
        EXPECT_EQ(run_command("ls -l --time-style=full-iso '" + folder_ + "'"), listing) << "no file made or touched";
    }
}

} // namespace
} // namespace lorvo_test
