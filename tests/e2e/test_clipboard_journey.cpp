/* The clipboard through the real program, between two models and with
 * another X client: a selection made with the selector's rubber band,
 * copied with Command-C and pasted with Command-V into the other model,
 * which Command-S saves; the same selection copied as text (Option-
 * Command-C) and read from the X CLIPBOARD by xclip; text that xclip puts
 * on the CLIPBOARD pasted into a label being edited with the text tool.
 * What the program saved is read back through the model files. */
#include "tests/common/test_support.h"
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {
namespace {

/* The path of a file named "Clipboard" in a folder below the home folder
 * (not in the home folder itself); empty when there is none. */
std::string scrap_file_under(const std::string &folder, int depth = 0)
{
    std::string found;
    DIR *d = ::opendir(folder.c_str());
    if (!d)
        return found;
    while (const dirent *e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || !found.empty())
            continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode) && depth < 4)
            found = scrap_file_under(path, depth + 1);
        else if (S_ISREG(st.st_mode) && name == "Clipboard" && depth > 0)
            found = path;
    }
    ::closedir(d);
    return found;
}

/* A place and a transition joined by an arc, each with a label, and a
 * place below them that the selection leaves out. */
const std::vector<std::string> kSource = {
    "CN(7:Place12,1)", "CT(4:name,1,3:one)", "PO(1,100,60)",    "CN(7:Trans13,2)",   "CT(5:guard,2,2:t1)",
    "PO(2,260,60)",    "CA(3:Arc,5,1,2)",    "CT(6:weight,5,1:2)", "CN(7:Place12,6)", "PO(6,260,220)",
};
/* A lone place with a label, in the model the copy is pasted into. */
const std::vector<std::string> kTarget = {"CN(7:Place12,1)", "CT(4:name,1,4:lone)", "PO(1,100,200)"};

/* The fixture's formalism is textual; the journey wants graph windows and
 * the tool palette, so the bit is taken out of the formalism the model
 * carries; and the window is put below the palette, at the left for the
 * source and at the right for the target (the target's at the screen's
 * top, right of the menu bar: the line keeps its length). */
bool graphic_beside(const std::string &path, bool right)
{
    return replace_in_side(path, "DO(5:petri,10:Petri nets,6)", "DO(5:petri,10:Petri nets,4)", 1) &&
           replace_in_side(path, "WI(-1,100,40,10,300,500,0,0,5,5)",
                           right ? "WI(-1,100,9,540,300,500,0,0,5,5)" : "WI(-1,100,99,10,300,500,0,0,5,5)");
}

/* The identifier of the object of the main page whose line holds every
 * text, 0 when none. */
int ident_of(const std::vector<std::string> &model, const std::vector<std::string> &holding)
{
    for (const std::string &l : model) {
        if (l.size() < 2 || l[0] != '#')
            continue;
        bool all = true;
        for (const std::string &h : holding)
            all = all && l.find(h) != std::string::npos;
        if (all)
            return std::atoi(l.c_str() + 1);
    }
    return 0;
}

/* Where a node's line puts its frame: " at 115,70 " gives (115, 70). */
std::pair<int, int> node_at(const std::string &line)
{
    const std::size_t at = line.find(" at ");
    if (at == std::string::npos)
        return {-1, -1};
    const char *p = line.c_str() + at + 4;
    const char *comma = std::strchr(p, ',');
    return {std::atoi(p), comma ? std::atoi(comma + 1) : -1};
}

/* The place type's frame. */
constexpr int kPlaceW = 40, kPlaceH = 30;

/* The palette's tools used here: the selector and the text tool. */
enum Tool { kSelector = 0, kText = 1 };

class ClipboardJourney : public ModelFiles {
protected:
    void SetUp() override
    {
        ModelFiles::SetUp();
        if (HasFatalFailure())
            return;
        /* No window manager: the pointer positions the tools read come
         * from where the program placed its windows. */
        if (!s_.up(false))
            LORVO_SKIP_OR_FAIL(s_.why());
        /* False errors this journey still prints, being mended. */
        s_.allow_console_line(kKnownBoutInhib);
        s_.allow_console_line(kKnownTtDessine);
        const std::string folder = s_.home() + "/models";
        ::mkdir(folder.c_str(), 0755);
        source_ = folder + "/source";
        target_ = folder + "/target";
        ASSERT_TRUE(write_model(kSource, source_));
        source_model_ = read_model(source_);
        ASSERT_TRUE(graphic_beside(source_, false));
        ASSERT_TRUE(write_model(kTarget, target_));
        ASSERT_TRUE(graphic_beside(target_, true));
    }

    void TearDown() override
    {
        if (xclip_ > 0)
            ::kill(xclip_, SIGTERM);
        ModelFiles::TearDown();
    }

    /* Another X client of the test's display. */
    std::string xclip(const std::string &arguments, int *status = nullptr)
    {
        return run_command("DISPLAY=" + s_.display() + " xclip " + arguments, status);
    }

    /* Text offered on the CLIPBOARD by xclip, which keeps serving it from
     * the background until the session ends. */
    void offer(const std::string &text)
    {
        const std::string file = s_.scratch("offered");
        write_file(file, text);
        const std::string pid = xclip("-i -quiet -selection clipboard < '" + file + "' > /dev/null 2>&1 & echo $!");
        xclip_ = std::atoi(pid.c_str());
        ASSERT_GT(xclip_, 0) << pid;
    }

    /* The tool's icon in the palette: icons 22 pixels apart from 5 in,
     * clicked in its middle (both tools used here are in the first group). */
    void choose(Tool t) { EXPECT_TRUE(choose_tool(s_, palette_, t)) << "tool " << t; }

    static bool dark(std::uint32_t p)
    {
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        return r + g + b < 3 * 96;
    }
    /* A place's frame in the window: the middles of its left and right
     * sides and of its top dark, its middle white. */
    bool frame_at(const TopWindow &w, int h0, int v0)
    {
        const int x = w.x + h0, y = w.y + v0;
        return until([&] {
            return dark(s_.pixel(x, y + kPlaceH / 2)) && dark(s_.pixel(x + kPlaceW - 1, y + kPlaceH / 2)) &&
                   dark(s_.pixel(x + kPlaceW / 2, y)) && s_.pixel(x + kPlaceW / 2, y + kPlaceH / 2) == 0xFFFFFFu;
        });
    }
    /* Nothing but white there (a rectangle the server cannot give is no
     * blank). */
    bool blank_at(const TopWindow &w, int h0, int v0, int width, int height)
    {
        return until([&] {
            const std::vector<std::uint32_t> p = s_.pixels(w.x + h0, w.y + v0, width, height);
            return !p.empty() && std::all_of(p.begin(), p.end(), [](std::uint32_t c) { return c == 0xFFFFFFu; });
        });
    }

    /* Command-S to the window, waited for on the disk. */
    void save(const TopWindow &w, const std::string &path)
    {
        const std::string unsaved = read_file(path);
        s_.key(w, "super+s");
        EXPECT_TRUE(until([&] { return read_file(path) != unsaved; }, 20000)) << "Command-S wrote " << path;
    }

    E2eSession s_;
    TopWindow console_, source_w_, target_w_, palette_;
    std::string source_, target_;
    /* The source as written, before its formalism was made graphic. */
    std::vector<std::string> source_model_;
    pid_t xclip_ = -1;
};

TEST_F(ClipboardJourney, ASelectionCopiedIsPastedIntoAnotherModel)
{
    ASSERT_TRUE(s_.start({"-open", source_ + "," + target_}));
    ASSERT_TRUE(s_.wait_widget("historic", &console_, 60000)) << s_.why();
    ASSERT_TRUE(s_.wait_window("source.root.1", &source_w_)) << s_.why();
    ASSERT_TRUE(s_.wait_window("target.root.1", &target_w_)) << s_.why();
    ASSERT_TRUE(s_.wait_window("Petri nets", &palette_)) << s_.why();
    /* Start-up has ended once both models are drawn. */
    ASSERT_TRUE(frame_at(source_w_, 100, 60)) << "the source's place";
    ASSERT_TRUE(frame_at(target_w_, 100, 200)) << "the target's place";
    e2e_shot(s_, "clipboard-opened");

    /* The place, the transition and their arc taken by a rubber band
     * from an empty corner; the place below is left out. */
    s_.focus(source_w_);
    s_.click(source_w_.x + 460, source_w_.y + 280);
    choose(kSelector);
    s_.drag(source_w_.x + 60, source_w_.y + 30, source_w_.x + 320, source_w_.y + 130);
    e2e_shot(s_, "clipboard-selected");
    s_.key(source_w_, "super+c");

    /* Pasted into the other model, made the active one by a click in an
     * empty place, and saved there. */
    const std::vector<std::string> before = read_model(target_);
    ASSERT_EQ(ident_of(before, {" Place12 at ", "name=\"lone\""}), 1) << joined_lines(before);
    s_.click(target_w_.x + 460, target_w_.y + 280);
    s_.key(target_w_, "super+v");
    until([] { return false; }, 500);
    e2e_shot(s_, "clipboard-pasted");
    save(target_w_, target_);
    const std::vector<std::string> pasted = read_model(target_);
    const std::string all = joined_lines(pasted);
    const int place = ident_of(pasted, {" Place12 at ", "name=\"one\""});
    const int trans = ident_of(pasted, {" Trans13 at ", "guard=\"t1\""});
    EXPECT_GT(place, 1) << all;
    EXPECT_GT(trans, 1) << all;
    EXPECT_NE(place, trans);
    const int arc = ident_of(pasted, {" from " + std::to_string(place) + ":0 to " + std::to_string(trans) + ":0",
                                      "weight=\"2\""});
    EXPECT_GT(arc, 1) << all;
    EXPECT_EQ(ident_of(pasted, {" Place12 at 260,220 "}), 0) << "the place left out of the selection\n" << all;
    EXPECT_EQ(object_line(pasted, 1), object_line(before, 1)) << "the target's own place";
    /* The pasted place is drawn where the saved model puts it. */
    const std::pair<int, int> at = node_at(object_line(pasted, place));
    EXPECT_TRUE(frame_at(target_w_, at.first, at.second)) << "the pasted place at " << at.first << "," << at.second;

    s_.key(console_, "super+q");
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
    EXPECT_EQ(s_.out(), "");
    EXPECT_EQ(s_.err(), "");
    /* The scrap the copy made was put away as the program quit: in the
     * program's own folder, nothing of it loose in the home folder. */
    for (const char *loose : {"Clipboard", "%Clipboard"})
        EXPECT_NE(::access((s_.home() + "/" + loose).c_str(), F_OK), 0) << loose << " in the home folder";
    EXPECT_NE(scrap_file_under(s_.home()), "") << "the scrap file";
}

/* The selection copied as text (Option-Command-C): another client reads
 * its lines from the CLIPBOARD, line feeds between them; then text that
 * another client offers is pasted into the place's label while the text
 * tool edits it, and saved. */
TEST_F(ClipboardJourney, TextCopiedToAnotherClientAndTextOfAnotherClientPastedIntoALabel)
{
    const std::vector<std::string> &before = source_model_;
    ASSERT_TRUE(s_.start({"-open", source_}));
    ASSERT_TRUE(s_.wait_widget("historic", &console_, 60000)) << s_.why();
    ASSERT_TRUE(s_.wait_window("source.root.1", &source_w_)) << s_.why();
    ASSERT_TRUE(s_.wait_window("Petri nets", &palette_)) << s_.why();
    ASSERT_TRUE(frame_at(source_w_, 100, 60)) << "the source's place";
    s_.focus(source_w_);
    s_.click(source_w_.x + 460, source_w_.y + 280);
    choose(kSelector);
    s_.drag(source_w_.x + 60, source_w_.y + 30, source_w_.x + 320, source_w_.y + 130);
    s_.key(source_w_, "super+alt+c");
    std::string text;
    int status = -1;
    EXPECT_TRUE(until([&] {
        text = xclip("-o -selection clipboard 2>&1", &status);
        return status == 0 && text.find("CN(7:Place12,") != std::string::npos;
    }, 10000)) << status << ": " << text;
    EXPECT_EQ(text.compare(0, 3, "DO("), 0) << text;
    for (const char *line : {"\nCN(7:Trans13,", "\nCA(3:Arc,", ",3:one)\n", ",2:t1)\n", ",1:2)\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_EQ(text.find("\r"), std::string::npos) << text;
    EXPECT_EQ(text.find(",260,220)"), std::string::npos) << "the place left out of the selection\n" << text;

    /* Text another client offers, pasted into a new label of the place
     * while the text tool edits it: its place chosen by a drag from the
     * place. */
    offer("pasted");
    choose(kText);
    s_.drag(source_w_.x + 120, source_w_.y + 75, source_w_.x + 170, source_w_.y + 120);
    s_.key(source_w_, "super+v");
    s_.press("KP_Enter");
    until([] { return false; }, 500);
    e2e_shot(s_, "clipboard-label");
    choose(kSelector);
    save(source_w_, source_);

    s_.key(console_, "super+q");
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
    EXPECT_EQ(s_.out(), "");
    EXPECT_EQ(s_.err(), "");
    const std::vector<std::string> after = read_model(source_);
    EXPECT_NE(object_line(after, 1).find("pasted"), std::string::npos) << joined_lines(after);
    EXPECT_TRUE(same_object(after, before, "", 2)) << "the transition, which the paste leaves alone";
}

} // namespace
} // namespace lorvo_test
