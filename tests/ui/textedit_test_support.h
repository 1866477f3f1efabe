/* Shared by the TextEdit suites that run on a port of QuickDraw's own: the
 * port, the X server's fonts that measure and draw its text, TextEdit
 * started, records made and disposed, and readers of a record's lines and of
 * the rectangles and regions drawn through the port's bottlenecks. */
#ifndef LORVO_TESTS_UI_TEXTEDIT_TEST_SUPPORT_H
#define LORVO_TESTS_UI_TEXTEDIT_TEST_SUPPORT_H

#include "tests/quickdraw/mirrored_world.h"
#include "tests/quickdraw/port_test_support.h"

#include <mac/TextEdit.h>

#include <cstdint>

#include <string>
#include <vector>

namespace lorvo_test {

class TextEditTest : public PortTest {
public:
    static std::string rect_text(int top, int left, int bottom, int right);

protected:
    void SetUp() override;
    void TearDown() override;

    /* A record on dest and view (the same rectangle when view is nil), in
     * the port's current text style; disposed at the end of the test. */
    TEHandle make(const Rect &dest, const Rect *view = nullptr, bool styled = false);
    TEHandle make_with(const std::string &text, const Rect &dest, bool styled = false);
    void dispose(TEHandle te);
    /* The record's line starts, nLines + 1 of them. */
    static std::vector<int> starts(TEHandle te);
    static std::string text(TEHandle te);
    /* The rectangles and regions drawn through the port's bottlenecks
     * since the last call, one line each with the verb ("invert rect
     * top,left,bottom,right", "erase region top,left,bottom,right"), and
     * forgets them. The standard bottlenecks drew each into the port. */
    static std::vector<std::string> drawn();

    /* From here on the current port is a 32-bit offscreen world of that
     * size in the port's text style, its pixels mirrored by an X pixmap,
     * black; the pixmap's X id. */
    std::uintptr_t draw_in_x_pixmap(int width, int height);

    /* How many pixels of each row of (x, y, w, h) of the world of
     * draw_in_x_pixmap are black: read from its mirror while it has one,
     * else from its memory (a software write, such as a scroll's copy,
     * takes the pixels back into memory). */
    std::vector<int> black_per_row(int x, int y, int w, int h) const;

    /* The width of a character and the line height of the port's font. */
    SInt16 char_w_ = 0;
    SInt16 line_h_ = 0;
    SInt16 ascent_ = 0;

private:
    static std::vector<std::string> &noted();
    static void noted_rect(GrafVerb verb, const Rect *r);
    static void noted_rgn(GrafVerb verb, RgnHandle rgn);
    static std::string verb_text(GrafVerb verb);

    SInt16 fonts_ = 0;
    QDProcs procs_{};
    unsigned char stubs_[2][6]{};
    MirroredWorld mirrored_;
    std::vector<TEHandle> made_;
};

} // namespace lorvo_test

#endif
