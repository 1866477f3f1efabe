/* The console as its user meets it: many messages scroll it, and it stays
 * readable; a model file full of refused lines fills it, and the program
 * still ends when it is asked to. */
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

} // namespace
} // namespace lorvo_test
