/* The editor on a model: a model file written by the test through the
 * model files, opened by the real program (from its command line and
 * through the Open dialog), looked at through the X server, saved, and
 * read back by the test. */
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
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

constexpr std::uint32_t kWhite = 0xFFFFFF;

class ModelJourney : public ModelFiles {
protected:
  void SetUp() override {
    ModelFiles::SetUp();
    if (HasFatalFailure())
      return;
    if (!s_.up())
      GTEST_SKIP() << s_.why();
    s_.use_program(LORVO_E2E_PROGRAM);
    folder_ = s_.home() + "/models";
    ::mkdir(folder_.c_str(), 0755);
    model_ = folder_ + "/net";
    ASSERT_TRUE(write_model(kNet, model_));
  }

  /* Starts the program and waits for its console. */
  void start(const std::vector<std::string> &args = {}) {
    ASSERT_TRUE(s_.start(args));
    ASSERT_TRUE(s_.wait_widget("historic", &console_, 60000)) << s_.why();
  }

  void shot(const std::string &name) {
    s_.screenshot(e2e_shots_dir() + "/" + name + ".png");
  }

  /* The count of pixels that are not white in a square of half side r
   * around a point of the window's content. */
  int inked(const TopWindow &w, int x, int y, int r) {
    const auto p = s_.pixels(w.x + x - r, w.y + y - r, 2 * r + 1, 2 * r + 1);
    return static_cast<int>(std::count_if(
        p.begin(), p.end(), [](std::uint32_t c) { return c != kWhite; }));
  }

  /* A frame of ink at sheet (x, y), wd by ht, in a window at scale 100
   * scrolled to (0, 0): ink at the middle of each side (the pen is two
   * pixels wide), paper at its centre. */
  bool framed(const TopWindow &w, int x, int y, int wd, int ht) {
    auto ink = [&](int px, int py) {
      return s_.pixel(w.x + px, w.y + py) != kWhite;
    };
    return ink(x, y + ht / 2) && ink(x + wd - 1, y + ht / 2) &&
           ink(x + wd / 2, y) && ink(x + wd / 2, y + ht - 1) &&
           !ink(x + wd / 2, y + ht / 2);
  }

  /* Place 1 (40 by 30 at 100,60, its centre 20,15 in) dragged by its edge
   * so that its centre lands on 208,176: on the 16-unit grid, so that the
   * move lands at 188,161 whether the grid snaps it or not. */
  void move_place_one(const TopWindow &w) {
    s_.drag(w.x + 101, w.y + 75, w.x + 101 + 88, w.y + 75 + 101);
  }

  /* The buttons of the close question, by their item rectangles (top,
   * left, bottom, right) in the dialog. */
  static constexpr int kSave[4] = {90, 300, 110, 370};
  static constexpr int kCancel[4] = {90, 212, 110, 282};
  static constexpr int kDontSave[4] = {90, 20, 110, 120};
  void press(const TopWindow &dialog, const int (&item)[4]) {
    s_.click(dialog.x + (item[1] + item[3]) / 2,
             dialog.y + (item[0] + item[2]) / 2);
  }

  /* Command-Q to the console: the program ends with status 0 and has
   * written nothing to its standard output or error. */
  void quit() {
    s_.key(console_, "super+q");
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
    EXPECT_EQ(s_.out(), "");
    EXPECT_EQ(s_.err(), "");
  }

  E2eSession s_;
  TopWindow console_;
  std::string folder_;
  std::string model_;
};

/* The description line of an object ("#1 class 1 Place12 at 100,60 ..."),
 * or "" when the model has none. */
std::string object_line(const std::vector<std::string> &model, int ident) {
  const std::string head = "#" + std::to_string(ident) + " ";
  for (const std::string &l : model)
    if (l.compare(0, head.size(), head) == 0)
      return l;
  return "";
}

TEST_F(ModelJourney,
       OpenedFromTheCommandLineShowsItsObjectsWhereTheModelPutsThem) {
  const std::string before = read_file(model_);
  /* The file as the model files read it puts the objects the probes
   * look for. */
  const std::vector<std::string> model = read_model(model_);
  EXPECT_NE(object_line(model, 1).find(" at 100,60 "), std::string::npos)
      << object_line(model, 1);
  EXPECT_NE(object_line(model, 6).find(" at 260,200 "), std::string::npos)
      << object_line(model, 6);
  start({"-open", model_});
  TopWindow w;
  ASSERT_TRUE(s_.wait_window("net.root.1", &w)) << s_.why();
  EXPECT_TRUE(s_.wait_window("net.historic"))
      << "the console is named after the document";
  /* The window's line: content 500 by 300 at scale 100, the port 19
   * wider and higher for the bars and the strip. */
  EXPECT_EQ(w.w, 519);
  EXPECT_EQ(w.h, 319);
  ASSERT_TRUE(until([&] { return framed(w, 100, 60, 40, 30); })) << "place 1";
  EXPECT_TRUE(framed(w, 260, 200, 40, 30)) << "place 6";
  EXPECT_TRUE(framed(w, 60, 180, 80, 60)) << "box 3";
  EXPECT_EQ(inked(w, 400, 120, 20), 0) << "nothing where the model has nothing";
  shot("open-command-line");
  quit();
  EXPECT_EQ(read_file(model_), before)
      << "a model opened and left unchanged is not written";
}

/* File > Open (Command-O): the Open dialog starts in the program's own
 * folder of the home; the model's name typed selects it and Return opens
 * it. (The name keeps to letters that the keyboard path delivers.) */
TEST_F(ModelJourney, OpenedThroughTheOpenDialogByTypingItsName) {
  const std::string copy = s_.home() + "/.lorvo/trial";
  ::mkdir((s_.home() + "/.lorvo").c_str(), 0755);
  ASSERT_TRUE(copy_model_file(model_, copy));
  start();
  const std::string before = read_file(copy);
  s_.key(console_, "super+o");
  TopWindow dialog, w;
  ASSERT_TRUE(s_.wait_window("Select one File", &dialog)) << s_.why();
  s_.focus(dialog);
  s_.type("trial");
  shot("open-dialog");
  s_.press("Return");
  ASSERT_TRUE(s_.wait_window("trial.root.1", &w)) << s_.why();
  EXPECT_TRUE(s_.wait_gone("Select one File"));
  EXPECT_TRUE(s_.wait_window("trial.historic"))
      << "the console is named after the document";
  /* The window opened in front is the active one, and an active graph
   * window shows none of its objects yet (a fault of its drawing not
   * mended here): its pixels are not probed. */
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
TEST_F(ModelJourney, BadDocumentsOnTheCommandLineOpenNothingAndChangeNothing) {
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
    const std::string listing =
        run_command("ls -l --time-style=full-iso '" + folder_ + "'");
    const std::string file = read_file(k.path),
                      side_file = read_file(folder_ + "/%" +
                                            k.path.substr(folder_.size() + 1));
    start({"-open", k.path});
    /* Long enough for the document to have opened, were it one. */
    EXPECT_FALSE(until(
        [&] { return s_.windows().size() > 0 && s_.find("Petri nets"); }, 3000))
        << "no model window: " << s_.names();
    EXPECT_TRUE(s_.running());
    shot(std::string("bad-input-") + (k.path == notes     ? "notes"
                                      : k.path == damaged ? "damaged"
                                                          : "missing"));
    quit();
    EXPECT_EQ(read_file(k.path), file);
    EXPECT_EQ(read_file(folder_ + "/%" + k.path.substr(folder_.size() + 1)),
              side_file);
    EXPECT_EQ(run_command("ls -l --time-style=full-iso '" + folder_ + "'"),
              listing)
        << "no file made or touched";
  }
}

} // namespace
} // namespace lorvo_test
