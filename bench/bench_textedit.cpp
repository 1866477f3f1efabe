/* TextEdit against a plain text buffer, as a ratio measured in the same run,
 * on an Xvfb of the benchmark's own (tests/common/xvfb.sh):
 *   - 400 lines of 80 characters appended one by one with TEInsert to a
 *     record 80 characters wide (every line broken, measured and the
 *     changed lines redrawn), then TEUpdate of a view of 40 lines, against
 *     memcpy of the same lines into a buffer, a scan for their returns and
 *     XDrawString of the 40 lines on the same pixmap.
 * The record is on a port of QuickDraw's own with the X server's Courier,
 * drawing through the real drawing state into a window's X pixmap, as the
 * TextEdit suite links it: the erasing and the text both go to X. */
#include "tests/common/test_support.h"
#include "tests/quickdraw/x_text_support.h"
#include "tests/ui/textedit_test_support.h"

#include "toolbox/quickdraw/fonts.h"

#include "bench_rounds.h"
#include "bench_xvfb.h"

#include <mac/TextEdit.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

/* bench_textedit_x.cpp: the plain Xlib side. */
bool x_text_plain_open(const std::string &display, std::uintptr_t drawable, const std::string &font);
void x_text_plain_draw(const char *const *lines, const int *lengths, int count, int line_height);
void x_text_plain_close();

namespace {

constexpr int kLines = 400, kColumns = 80, kVisible = 40;

/* The TextEdit suite's set-up, used outside a test. */
class Bench : public lorvo_test::TextEditTest {
public:
    void TestBody() override {}
    void up() { SetUp(); }
    void down() { TearDown(); }
    SInt16 char_w() const { return char_w_; }
    SInt16 line_h() const { return line_h_; }
    std::uintptr_t window(int width, int height) { return draw_in_x_pixmap(width, height); }
};

void AppendLinesAgainstMemcpyAndXDrawString(benchmark::State &state)
{
    static lg_bench::XvfbServer server;
    if (!server.ok) {
        state.SkipWithError("no X server");
        return;
    }
    Bench bench;
    bench.up();
    const int width = 1 + kColumns * bench.char_w() + 2, height = kVisible * bench.line_h();
    const std::uintptr_t pixmap = bench.window(width, height);
    if (!pixmap) {
        state.SkipWithError("no window pixmap");
        return;
    }
    StringWidth(reinterpret_cast<ConstStr255Param>("\x01 "));
    const std::string font = lg_shape_font_name(lg_font_widths.server_font);
    if (!x_text_plain_open(lorvo_test::display_name(), pixmap, font)) {
        state.SkipWithError("the X font does not load");
        return;
    }
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) {
        std::string l;
        for (int c = 0; l.size() < kColumns; ++c)
            l += (c % 7 == 6) ? ' ' : static_cast<char>('a' + (i + c) % 26);
        lines.push_back(l + "\r");
    }
    std::vector<const char *> texts;
    std::vector<int> lengths;
    for (int i = 0; i < kVisible; ++i) {
        texts.push_back(lines[static_cast<std::size_t>(i)].data());
        lengths.push_back(kColumns);
    }
    const Rect dest{0, 0, static_cast<SInt16>(height), static_cast<SInt16>(width)};
    std::vector<char> buffer(static_cast<std::size_t>(kLines * (kColumns + 1)));
    std::vector<int> starts;
    lg_bench::Rounds rounds;
    for (auto _ : state)
        for (int round = 0; round < 5; ++round)
            rounds.run(
                [&] {
                    return lg_bench::elapsed_ns([&] {
                        std::size_t at = 0;
                        for (const std::string &l : lines) {
                            std::memcpy(buffer.data() + at, l.data(), l.size());
                            at += l.size();
                        }
                        starts.assign(1, 0);
                        for (std::size_t i = 0; i < at; ++i)
                            if (buffer[i] == '\r')
                                starts.push_back(static_cast<int>(i + 1));
                        x_text_plain_draw(texts.data(), lengths.data(), kVisible, bench.line_h());
                    });
                },
                [&] {
                    return lg_bench::elapsed_ns([&] {
                        TEHandle te = TENew(&dest, &dest);
                        for (const std::string &l : lines) {
                            TESetSelect(32767, 32767, te);
                            TEInsert(l.data(), static_cast<SInt32>(l.size()), te);
                        }
                        TEUpdate(&dest, te);
                        lorvo_test::xtext_pixel(pixmap, 0, 0);
                        if ((*te)->nLines != kLines)
                            state.SkipWithError("the lines did not come out as laid");
                        TEDispose(te);
                    });
                });
    /* About 5 to 9 times the baseline: the goal is twice the most of
     * that, so that TextEdit grown twice as slow fails the row. */
    rounds.report(state, 1, 18.0, "textedit_ratio");
    x_text_plain_close();
    bench.down();
}
BENCHMARK(AppendLinesAgainstMemcpyAndXDrawString)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
