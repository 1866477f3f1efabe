/* GUI cursors against what the X server shows: the image and hot spot of a
 * Mac cursor as XFixes reads them with the pointer in a window that shows
 * the cursor, and the standard kinds. The pointer is moved, so the suite
 * holds the display's lock. */
#include <gtest/gtest.h>

#include "tests/gui/gui_test_support.h"

#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>
#include <Xm/MenuShell.h>

#include <array>
#include <cstdint>
#include <algorithm>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

class GuiCursorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(start_gui_app("X11")); }

    /* The cursor as the server shows it with the pointer in a window
     * whose cursor is c. */
    static XFixesCursorImage *shown(gui_cursor *c) { return shown(gui_cursor_x_cursor(c)); }
    /* The display is the suite's own: once the test window is viewable,
     * raised and holds the pointer, what the server shows is its cursor. */
    static XFixesCursorImage *shown(Cursor cursor)
    {
        Display *d = gui_globals.display;
        const Window w = XtWindow(focus_widget());
        const Window top = XtWindow(XtParent(focus_widget()));
        XDefineCursor(d, w, cursor);
        for (int waited = 0; !viewable(top); waited += 10) {
            if (waited >= 5000) {
                ADD_FAILURE() << "the test window viewable";
                return nullptr;
            }
            pump(10);
        }
        XRaiseWindow(d, top);
        XWarpPointer(d, None, w, 0, 0, 0, 0, 50, 50);
        XSync(d, False);
        pump(0);
        if (!pointer_in(top)) {
            ADD_FAILURE() << "the pointer in the test window";
            return nullptr;
        }
        return XFixesGetCursorImage(d);
    }
    static bool viewable(Window top)
    {
        XWindowAttributes a{};
        return XGetWindowAttributes(gui_globals.display, top, &a) && a.map_state == IsViewable;
    }
    static bool pointer_in(Window top)
    {
        Display *d = gui_globals.display;
        Window root, child;
        int rx, ry, x, y;
        unsigned mask;
        return XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &x, &y, &mask) && child == top;
    }
};

/* A Mac cursor: rows of 16 bits, most significant bit leftmost. */
std::array<std::uint8_t, 32> rows(const std::array<std::uint16_t, 16> &bits)
{
    std::array<std::uint8_t, 32> out{};
    for (int r = 0; r < 16; ++r) {
        out[2 * r] = static_cast<std::uint8_t>(bits[r] >> 8);
        out[2 * r + 1] = static_cast<std::uint8_t>(bits[r] & 0xFF);
    }
    return out;
}

TEST_F(GuiCursorTest, AMacCursorShowsItsImageMaskAndHotSpot)
{
    std::array<std::uint16_t, 16> image{}, mask{};
    image[0] = 0x8000;  /* the top-left pixel */
    image[5] = 0x0101;  /* pixels 7 and 15 of row 5 */
    mask[0] = 0xC000;   /* pixel 1 of row 0 white, under the mask only */
    mask[15] = 0xFFFF;  /* the last row white */
    const auto image_bytes = rows(image), mask_bytes = rows(mask);
    gui_cursor *c = gui_cursor_create();
    gui_cursor_set(c, kGkImage, reinterpret_cast<std::intptr_t>(image_bytes.data()),
                   reinterpret_cast<std::intptr_t>(mask_bytes.data()));
    EXPECT_EQ(gui_cursor_x_cursor(c), None) << "no hot spot yet: nothing is built";
    const std::int16_t hot[2] = {3, 5};
    gui_cursor_set(c, kGkHotSpot, reinterpret_cast<std::intptr_t>(hot));
    ASSERT_NE(gui_cursor_x_cursor(c), None);
    EXPECT_EQ(reinterpret_cast<const std::int16_t *>(gui_cursor_get(c, kGkHotSpot))[1], 5);
    EXPECT_EQ(gui_cursor_get(c, kGkImage), reinterpret_cast<std::intptr_t>(image_bytes.data()));

    XFixesCursorImage *seen = shown(c);
    ASSERT_NE(seen, nullptr);
    ASSERT_EQ(seen->width, 16);
    ASSERT_EQ(seen->height, 16);
    EXPECT_EQ(seen->xhot, 3);
    EXPECT_EQ(seen->yhot, 5);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool black = (image[y] >> (15 - x)) & 1;
            const bool opaque = black || ((mask[y] >> (15 - x)) & 1);
            const unsigned long want = !opaque ? 0 : black ? 0xFF000000ul : 0xFFFFFFFFul;
            EXPECT_EQ(seen->pixels[y * 16 + x] & 0xFFFFFFFFul, want) << x << "," << y;
        }
    XFree(seen);

    /* A second image is built again, and shown. */
    const Cursor first = gui_cursor_x_cursor(c);
    std::array<std::uint16_t, 16> other{};
    other[1] = 0x4000;
    const auto other_bytes = rows(other);
    gui_cursor_set(c, kGkImage, reinterpret_cast<std::intptr_t>(other_bytes.data()),
                   reinterpret_cast<std::intptr_t>(other_bytes.data()));
    ASSERT_NE(gui_cursor_x_cursor(c), None);
    EXPECT_NE(gui_cursor_x_cursor(c), first);
    seen = shown(c);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->pixels[1 * 16 + 1] & 0xFFFFFFFFul, 0xFF000000ul);
    EXPECT_EQ(seen->pixels[0] & 0xFFFFFFFFul, 0ul);
    XFree(seen);
    gui_cursor_free(c);
}

TEST_F(GuiCursorTest, KindMinusOneShowsNoPixel)
{
    gui_cursor *c = gui_cursor_create();
    gui_cursor_set(c, kGkKind, -1);
    EXPECT_EQ(gui_cursor_get(c, kGkKind), -1);
    XFixesCursorImage *seen = shown(c);
    ASSERT_NE(seen, nullptr);
    for (int i = 0; i < seen->width * seen->height; ++i)
        EXPECT_EQ(seen->pixels[i] & 0xFF000000ul, 0ul) << i;
    XFree(seen);
    gui_cursor_free(c);
}

TEST_F(GuiCursorTest, StandardKindsAreTheMenuCursorAndFourFontCursors)
{
    Display *d = gui_globals.display;
    gui_cursor *menu = gui_cursor_create();
    gui_cursor_set(menu, kGkKind, 0);
    EXPECT_EQ(gui_cursor_x_cursor(menu), XmGetMenuCursor(d));
    /* The font cursors by the shapes of their font, compared through what
     * the server shows. */
    const unsigned shapes[] = {XC_xterm, XC_crosshair, XC_plus, XC_watch};
    std::vector<Cursor> seen_ids;
    for (int kind = 1; kind <= 4; ++kind) {
        gui_cursor *c = gui_cursor_create();
        gui_cursor_set(c, kGkKind, kind);
        ASSERT_NE(gui_cursor_x_cursor(c), None) << kind;
        const Cursor font = XCreateFontCursor(d, shapes[kind - 1]);
        XFixesCursorImage *ours = shown(c);
        XFixesCursorImage *theirs = shown(font);
        ASSERT_TRUE(ours && theirs);
        const bool same = ours->width == theirs->width && ours->height == theirs->height &&
                          ours->xhot == theirs->xhot && ours->yhot == theirs->yhot &&
                          std::equal(ours->pixels, ours->pixels + ours->width * ours->height, theirs->pixels);
        const std::string last = std::to_string(ours->width) + "x" + std::to_string(ours->height) + " hot " +
                                 std::to_string(ours->xhot) + "," + std::to_string(ours->yhot) + " against " +
                                 std::to_string(theirs->width) + "x" + std::to_string(theirs->height) + " hot " +
                                 std::to_string(theirs->xhot) + "," + std::to_string(theirs->yhot);
        XFree(ours);
        XFree(theirs);
        EXPECT_TRUE(same) << "kind " << kind << ": " << last;
        XFreeCursor(d, font);
        gui_cursor_free(c);
    }
    gui_cursor_set(menu, kGkKind, 7);
    EXPECT_EQ(gui_cursor_get(menu, kGkKind), 7) << "another kind changes only the stored kind";
    EXPECT_EQ(gui_cursor_x_cursor(menu), XmGetMenuCursor(d));
    gui_cursor_free(menu);
    gui_cursor_free(nullptr);
    EXPECT_EQ(gui_cursor_get(nullptr, kGkKind), 0);
}

} // namespace
} // namespace lorvo_test
