/* The console as its user meets it: many messages scroll it, and it stays
 * readable; a model file full of refused lines fills it, and the program
 * still ends when it is asked to. */
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

constexpr int kDebugMenu = 4;
constexpr int kSelectionTrace = 12;

bool dark(std::uint32_t p)
{
    return ((p >> 16) & 0xFF) < 0x50 && ((p >> 8) & 0xFF) < 0x50 && (p & 0xFF) < 0x50;
}

/* The colour most pixels have. */
std::uint32_t commonest(const std::vector<std::uint32_t> &pixels)
{
    std::map<std::uint32_t, std::size_t> counts;
    for (std::uint32_t p : pixels)
        ++counts[p];
    std::uint32_t best = 0;
    std::size_t most = 0;
    for (const auto &[p, n] : counts)
        if (n > most) {
            best = p;
            most = n;
        }
    return best;
}

std::string hex(std::uint32_t p)
{
    char b[16];
    std::snprintf(b, sizeof b, "%06x", static_cast<unsigned>(p));
    return b;
}

class ConsoleJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!s_.up())
            LORVO_SKIP_OR_FAIL(s_.why());
    }

    /* The console's text, inside its frame and left of and above its
     * scroll bars. */
    void text_area(int *x, int *y, int *w, int *h) const
    {
        *x = console_.x + 4;
        *y = console_.y + 4;
        *w = console_.w - 4 - 20;
        *h = console_.h - 4 - 20;
    }

    E2eSession s_;
    TopWindow console_;
};

/* Every Selection Trace writes eight black lines: twenty-six of them write
 * 208 lines, which scroll the console by more than its height again and
 * again. Its paper stays the port's background, and its last lines, black
 * ones, are read as dark text on that paper. */
TEST_F(ConsoleJourney, ItsBackgroundAndItsBlackLinesStayOnceItHasScrolled)
{
    ASSERT_TRUE(s_.start());
    ASSERT_TRUE(s_.wait_widget("historic", &console_, 60000)) << s_.why();
    int x, y, w, h;
    text_area(&x, &y, &w, &h);
    ASSERT_GT(w, 100);
    ASSERT_GT(h, 100);
    /* At start the console holds a few lines: its lower half is bare
     * paper, the background of its port as the program shows it. */
    std::uint32_t paper = 0;
    ASSERT_TRUE(until([&] {
        const std::vector<std::uint32_t> lower = s_.pixels(x, y + h / 2, w, h / 2);
        paper = commonest(lower);
        std::size_t n = 0;
        for (std::uint32_t p : lower)
            n += p == paper;
        return n == lower.size() && !dark(paper);
    }, 20000)) << "the console's lower half was not bare light paper at start (commonest " << hex(paper) << ")";

    for (int i = 0; i < 26; ++i)
        ASSERT_TRUE(s_.choose_menu(kDebugMenu, kSelectionTrace)) << "Selection Trace " << i + 1 << ": " << s_.why();

    /* The last trace's lines are at the bottom of the view once the
     * program has drawn them: dark pixels in the bottom three lines. */
    const int band_h = 45;
    auto band = [&] { return s_.pixels(x, y + h - band_h, w, band_h); };
    std::vector<std::uint32_t> last;
    const bool drawn = until([&] {
        last = band();
        std::size_t ink = 0;
        for (std::uint32_t p : last)
            ink += dark(p);
        return ink > 40;
    }, 20000);
    e2e_shot(s_, "console-scrolled");
    ASSERT_TRUE(drawn) << "no dark text in the console's bottom lines after the traces";

    /* The paper: the view's commonest colour is still the port's
     * background, and most of the view is paper. */
    const std::vector<std::uint32_t> view = s_.pixels(x, y, w, h);
    EXPECT_EQ(hex(commonest(view)), hex(paper)) << "the console's background after the scroll";
    std::size_t on_paper = 0;
    for (std::uint32_t p : view)
        on_paper += p == paper;
    EXPECT_GT(on_paper * 10, view.size() * 6) << on_paper << " of " << view.size() << " pixels are paper";

    /* The last black lines are readable: every row with dark pixels has
     * paper beside them, and the band is mostly paper. */
    std::size_t ink_rows = 0, band_paper = 0;
    for (int r = 0; r < band_h; ++r) {
        std::size_t ink = 0, bare = 0;
        for (int c = 0; c < w; ++c) {
            const std::uint32_t p = last[static_cast<std::size_t>(r * w + c)];
            ink += dark(p);
            bare += p == paper;
        }
        band_paper += bare;
        if (ink > 0) {
            ++ink_rows;
            EXPECT_GT(bare, ink) << "row " << r << " of the bottom lines: dark text without paper around it";
        }
    }
    EXPECT_GT(ink_rows, 4u) << "the bottom lines hold too few rows of text";
    EXPECT_GT(band_paper * 10, last.size() * 6) << "the bottom lines are not on paper";

    s_.key(console_, "super+q");
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
}

/* A model file of many refused lines: each is written on the console as it
 * is refused. A SIGTERM while they are read ends the program at once, with
 * the status the end signals give, rather than once the whole file is read. */
class ConsoleOpenJourney : public ProgramJourney {};

TEST_F(ConsoleOpenJourney, ASigtermDuringALongOpenEndsTheProgramPromptly)
{
    const std::string folder = s_.home() + "/models";
    ::mkdir(folder.c_str(), 0755);
    const std::string model = folder + "/long";
    ASSERT_TRUE(write_model({"CN(7:Place12,1)", "PO(1,100,60)"}, model));
    {
        std::ofstream data(model, std::ios::app | std::ios::binary);
        for (int i = 0; i < 150000; ++i)
            data << "CN(7:Nowhere," << i + 2 << ")\r";
        ASSERT_TRUE(data.good());
    }
    start({"-open", model});
    /* The console takes the model's name when its reading starts. */
    ASSERT_TRUE(s_.wait_window("long.historic", nullptr, 60000)) << s_.why();
    /* The reading is under way: the program keeps a processor busy (an
     * idle program waits for its events and uses next to none). */
    const long ticks = sysconf(_SC_CLK_TCK);
    const long before = s_.cpu_ticks();
    ASSERT_GE(before, 0) << "the program was not running";
    ASSERT_TRUE(until([&] { return s_.cpu_ticks() - before >= ticks / 5; }, 5000))
        << "the program was idle: the open had ended before the signal could come during it";
    ASSERT_TRUE(s_.send_signal(SIGTERM)) << "the program was not running to be signalled";
    const int status = s_.wait_exit(5000);
    EXPECT_EQ(status, 1) << (status == -1 ? "the program was still running 5 s after SIGTERM, during the open"
                                          : "the program's exit status after SIGTERM");
}

/* A model file of 4,000 lines the program refuses, opened as a user opens
 * it: each is written on the console as it is refused ("CB:value out of
 * range" and the value, a value of its own for each line), in the order of
 * the file. The console keeps its last 32,000 characters, so what it holds
 * once the open has ended is an unbroken run of those lines up to the last
 * one, each once, between the notices of what it dropped. Its view shows
 * what a whole redraw shows: half of it taken off the screen and brought
 * back, the program draws that half again, the same. */
TEST_F(ConsoleOpenJourney, FourThousandRefusedLinesReachTheConsoleInOrderAndItsViewIsDrawn)
{
    constexpr int kRefused = 4000, kFirst = 100000;
    const std::string folder = s_.home() + "/models";
    ::mkdir(folder.c_str(), 0755);
    const std::string model = folder + "/refused";
    ASSERT_TRUE(write_model({"CN(7:Place12,1)", "PO(1,100,60)"}, model));
    {
        std::ofstream data(model, std::ios::app | std::ios::binary);
        for (int i = 0; i < kRefused; ++i) {
            data << "CB(3:Box,2," << kFirst + i << ")\r";
            /* The reading quotes each line it refused. */
            s_.allow_console_line("### CB(3:Box,2," + std::to_string(kFirst + i) + ")");
        }
        ASSERT_TRUE(data.good());
    }
    start({"-open", model});
    ASSERT_TRUE(s_.wait_window("refused.root.1", nullptr, 120000)) << s_.why();
    ASSERT_TRUE(s_.wait_widget("historic", &console_, 20000)) << s_.why();
    auto view_of = [&](const TopWindow &c, int *x, int *y, int *w, int *h) {
        *x = c.x + 4;
        *y = c.y + 4;
        *w = c.w - 4 - 20;
        *h = c.h - 4 - 20;
    };
    int x, y, w, h;
    view_of(console_, &x, &y, &w, &h);
    ASSERT_GT(w, 100);
    ASSERT_GT(h, 100);
    /* The open has ended and the console is drawn once the program waits
     * for its events: no processor time and the same pixels for longer
     * than the console waits before it draws the lines it took (half a
     * second), which it may do with nothing else to do meanwhile. */
    std::vector<std::uint32_t> drawn;
    long ticks = -1;
    auto changed_at = std::chrono::steady_clock::now();
    ASSERT_TRUE(until([&] {
        const long t = s_.cpu_ticks();
        std::vector<std::uint32_t> now = s_.pixels(x, y, w, h);
        const auto at = std::chrono::steady_clock::now();
        if (t < 0 || t != ticks || now != drawn)
            changed_at = at;
        ticks = t;
        drawn.swap(now);
        return at - changed_at >= std::chrono::milliseconds(1500);
    }, 60000)) << "the program did not go quiet with its console drawn";
    e2e_shot(s_, "console-refused-lines");
    const std::uint32_t paper = commonest(drawn);
    std::size_t ink_rows = 0;
    for (int r = h - 45; r < h; ++r) {
        for (int c = 0; c < w; ++c)
            if (drawn[static_cast<std::size_t>(r * w + c)] != paper) {
                ++ink_rows;
                break;
            }
    }
    EXPECT_GT(ink_rows, 6u) << "the last lines are not drawn at the bottom of the view";

    /* Half the console off the screen and back: the program draws that
     * half again, and it shows what was there. */
    const TopWindow frame = s_.frame(console_);
    move_window(s_, console_, -console_.w / 2, frame.y);
    ASSERT_TRUE(until([&] {
        TopWindow c;
        return s_.find(console_.name, &c) && c.x < 0;
    }, 10000)) << "the console did not move half off the screen";
    move_window(s_, console_, frame.x, frame.y);
    TopWindow back;
    ASSERT_TRUE(until([&] { return s_.find(console_.name, &back) && back.x >= 0 && back.w == console_.w; }, 10000))
        << "the console did not come back on the screen";
    int bx, by, bw, bh;
    view_of(back, &bx, &by, &bw, &bh);
    std::vector<std::uint32_t> again;
    const bool same = until([&] {
        again = s_.pixels(bx, by, bw, bh);
        return again == drawn;
    }, 20000);
    e2e_shot(s_, "console-refused-lines-redrawn");
    if (!same) {
        std::size_t differ = 0;
        for (std::size_t i = 0; i < again.size(); ++i)
            differ += again[i] != drawn[i];
        ADD_FAILURE() << differ << " pixels of the console's view differ once the program has drawn it again";
    }

    /* The lines, in order, each once, up to the last, and the reading's
     * last word on the file. */
    std::vector<std::string> lines;
    ASSERT_TRUE(s_.console_lines(&lines)) << s_.why();
    const std::string said = "CB:value out of range ";
    std::vector<long> values;
    std::vector<std::string> others;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &l = lines[i];
        if (l.rfind(said, 0) == 0 && l.size() > said.size() &&
            l.find_first_not_of("0123456789", said.size()) == std::string::npos) {
            values.push_back(std::stol(l.substr(said.size())));
        } else if (i > 0 && !l.empty() && l != "(autoflush occurred)" &&
                   !(values.size() > 0 && l == "### CB(3:Box,2," + std::to_string(values.back()) + ")") &&
                   !(values.size() > 0 && values.back() == kFirst + kRefused - 1 &&
                     l == "Fl OpenFile:DaReceptionMessage = -50")) {
            /* The first line may be what the cap left of a line. */
            others.push_back(l);
        }
    }
    EXPECT_TRUE(others.empty()) << others.size() << " other lines, the first: " << others.front();
    ASSERT_FALSE(values.empty()) << "no refused line on the console";
    EXPECT_EQ(values.back(), kFirst + kRefused - 1) << "the last refused line";
    EXPECT_GT(values.size(), 500u) << "the console holds too few of the lines";
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] != values[i - 1] + 1) {
            ADD_FAILURE() << "after " << values[i - 1] << " comes " << values[i];
            break;
        }
    quit_with_status_zero();
}

} // namespace
} // namespace lorvo_test
