/* Mac labels to X labels and Mac bitmap bytes to X bitmap bytes, without a
 * display. */
#include "toolbox/gui/gui.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The four ints are handed to gui_string_remap in this order, as its second to fifth arguments. A
// nonzero value turns on the special treatment of that character, and 0 leaves it to the ordinary
// table.
struct RemapCase {
    std::string in;
    int spaces, colons, returns, ellipses;
    std::string out;
};

TEST(XRemap, MacRomanBecomesLatin1WithTheFixedAndExpandedCharacters)
{
    // With the flags on, "Save As:" turns its space into an underscore and loses its colon. The
    // literal after \xAF is split because a hex escape takes in every hex digit that follows, and
    // the f would join it.
    const RemapCase cases[] = {
        {"Open\xC9", 0, 0, 0, 0, "Open..."},
        {"Open\xC9", 0, 0, 0, 1, "Open"},
        {"a.b", 0, 0, 0, 1, "ab"},
        {"Save As:", 1, 1, 0, 0, "Save_As"},
        {"one\rtwo", 0, 0, 0, 0, "oneReturntwo"},
        {"one\rtwo", 0, 0, 1, 0, "one\ntwo"},
        {"\x11Q", 0, 0, 0, 0, "Cmd-Q"},
        {"\x12", 0, 0, 0, 0, "\xBB\xBB"},
        {"\x13", 0, 0, 0, 0, "\xD7"},
        {"\x14", 0, 0, 0, 0, "Q"},
        {"\xF0\xF2\xF5\xF6\xF7\xF8\xF9", 0, 0, 0, 0, "space(keypad)Enter(keypad)deletebackspaceTab(keypad)Enter"},
        {"\xFA\xFB\xFC\xFD", 0, 0, 0, 0, "Down arrowLeft arrowRight arrowUp arrow"},
        {"\x08\x09\x1B", 0, 0, 0, 0, "BackSpaceTabEsc"},
        {"\x01\x02\x7F", 0, 0, 0, 0, ""},
        {"\x80\x8E\x9F\xA7\xAE\xBF", 0, 0, 0, 0, "\xC4\xE9\xFC\xDF\xC6\xF8"},
        {"\xA0\xA5\xAA\xAD\xB0\xB2\xB3", 0, 0, 0, 0, "\xA7\xA4(TM)\xAC=oo<=>="},
        {"\xB7\xB8\xB9\xBA\xBD\xC3\xC4\xC5\xC6", 0, 0, 0, 0, "SPp|O\\/\xAF" "f~^"},
        {"\xCE\xCF\xD0\xD1\xD2\xD3\xD4\xD5\xD7", 0, 0, 0, 0, "OEoe---``''`'o"},
        {"\xD9\xDA\xDC\xDD\xDE\xDF\xE0\xE2\xE3\xE4", 0, 0, 0, 0, "/<>fifl,,,%o"},
        {"\xFF", 0, 0, 0, 0, ""},
        {"", 0, 0, 0, 0, ""},
    };
    for (const RemapCase &c : cases)
        EXPECT_EQ(std::string(gui_string_remap(c.in.c_str(), c.spaces, c.colons, c.returns, c.ellipses)), c.out)
            << "input " << c.in;
    // Null comes back as null, so the pointer itself is compared; a std::string must not be built
    // from it.
    EXPECT_EQ(gui_string_remap(nullptr, 0, 0, 0, 0), nullptr);
}

TEST(XRemap, ALongLabelIsCutAtAWholePieceInsideTheBuffer)
{
    /* 255 bytes of 0xF2 would make 3,315 characters: the label stops at
     * the last whole "(keypad)Enter" that fits with its NUL. */
    const std::string in(255, '\xF2');
    const std::string out = gui_string_remap(in.c_str(), 0, 0, 0, 0);
    // The integer division drops the remainder: a limit of 30 characters would give 30 / 13 * 13 =
    // 26.
    EXPECT_EQ(out.size(), (kGuiRemapBufferSize - 1) / 13 * 13);
    EXPECT_EQ(out.substr(0, 13), "(keypad)Enter");
    EXPECT_EQ(out.substr(out.size() - 13), "(keypad)Enter");
    /* Plain text fills it to the last byte before the NUL. */
    const std::string plain(2000, 'x');
    // This holds only while the buffer is no larger than 2,001 bytes, the input's length and its
    // NUL.
    EXPECT_EQ(std::string(gui_string_remap(plain.c_str(), 0, 0, 0, 0)).size(), kGuiRemapBufferSize - 1);
}

TEST(XRemap, IconMirrorReversesTheBitOrder)
{
    // For example 0x12 is 00010010, which reads backwards as 01001000, or 0x48.
    const std::pair<int, int> cases[] = {{0x00, 0x00}, {0x01, 0x80}, {0x80, 0x01}, {0xF0, 0x0F},
                                         {0xA5, 0xA5}, {0x12, 0x48}, {0xFF, 0xFF}, {0x03, 0xC0}};
    for (auto [in, out] : cases)
        EXPECT_EQ(gui_icon_mirror(static_cast<std::uint8_t>(in)), out) << in;
    // The counter is an int because an 8-bit one would wrap before reaching 256 and the loop would
    // not end.
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(gui_icon_mirror(gui_icon_mirror(static_cast<std::uint8_t>(b))), b);
}

} // namespace
