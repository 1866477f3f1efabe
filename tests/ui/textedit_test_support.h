/* Shared by the TextEdit suites that run on a port of QuickDraw's own: the
 * port, the X server's fonts that measure and draw its text, TextEdit
 * started, records made and disposed, and readers of a record's lines and of
 * the rectangles the drawing back end was asked to invert or erase. */
#ifndef LORVO_TESTS_UI_TEXTEDIT_TEST_SUPPORT_H
#define LORVO_TESTS_UI_TEXTEDIT_TEST_SUPPORT_H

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
    /* The shapes the back end was asked to draw since the last call, one
     * line each with the verb ("invert rect top,left,bottom,right"), and
     * forgets them. */
    static std::vector<std::string> drawn();

    /* From here on the port draws on the screen, in a window whose
     * drawable is an X pixmap of that size, black; its X id. */
    std::uintptr_t draw_in_window(int width, int height);

    /* The width of a character and the line height of the port's font. */
    SInt16 char_w_ = 0;
    SInt16 line_h_ = 0;
    SInt16 ascent_ = 0;

private:
    SInt16 fonts_ = 0;
    lg_shape_drawable *window_ = nullptr;
    Ptr saved_screen_ = nullptr;
    std::vector<TEHandle> made_;
};

} // namespace lorvo_test

#endif
