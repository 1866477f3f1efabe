/* A text file dragged from a file manager onto the console: another client
 * of the program's display (the small XDND source of the user-interface
 * suites) drags the file's URI onto the console window and drops it; the
 * program takes it and the file's text shows in the console. */
#include "tests/e2e/e2e_harness.h"
#include "tests/ui/xdnd_source.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

bool dark(std::uint32_t p)
{
    return ((p >> 16) & 0xFF) < 0x50 && ((p >> 8) & 0xFF) < 0x50 && (p & 0xFF) < 0x50;
}

/* The program runs on its own: the source's waits only let time pass. */
void let_time_pass(int ms)
{
    usleep(static_cast<useconds_t>(ms) * 1000);
}

class DropJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!s_.up())
            LORVO_SKIP_OR_FAIL(s_.why());
    }
    E2eSession s_;
    TopWindow console_;
};

TEST_F(DropJourney, ATextFileDroppedOnTheConsoleShowsThere)
{
    /* One long line of text (no line ends to ask about). */
    const std::string path = s_.home() + "/dropped note.txt";
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "WWWW MMMM dropped from the desktop ";
    std::ofstream(path) << text;

    ASSERT_TRUE(s_.start());
    ASSERT_TRUE(s_.wait_widget("historic", &console_, 60000)) << s_.why();
    const int x = console_.x + 4, y = console_.y + 4, w = console_.w - 24, h = console_.h - 24;
    auto ink = [&] {
        std::size_t n = 0;
        for (std::uint32_t p : s_.pixels(x, y, w, h))
            n += dark(p);
        return n;
    };
    /* The console's start-up lines are drawn and stay. */
    std::size_t before = 0;
    ASSERT_TRUE(until([&] {
        const std::size_t now = ink();
        const bool steady = now > 0 && now == before;
        before = now;
        return steady;
    }, 20000)) << "waited for the console's first lines";

    XdndSource source;
    ASSERT_TRUE(source.open_display(s_.display(), let_time_pass));
    const int cx = console_.x + console_.w / 2, cy = console_.y + console_.h / 2;
    const std::uintptr_t target = source.aware_at(cx, cy);
    ASSERT_EQ(target, console_.id) << "the console's top-level takes drops";
    source.offer({"text/uri-list", "text/plain"}, "file://" + s_.home() + "/dropped%20note.txt\r\n");
    source.enter(target);
    EXPECT_EQ(source.position(target, cx, cy).answer, 1) << "the console accepts the file as it moves";
    EXPECT_EQ(source.drop(target).answer, 1) << "XdndFinished accepts the drop";

    std::size_t after = 0;
    const bool shown = until([&] {
        after = ink();
        return after > before + 500;
    }, 10000);
    e2e_shot(s_, "console-dropped");
    EXPECT_TRUE(shown) << "the dropped text did not show in the console (" << before << " dark pixels before, "
                       << after << " after)";

    s_.key(console_, "super+q");
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
}

} // namespace
} // namespace lorvo_test
