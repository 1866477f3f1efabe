/* TextEdit and the other X clients, under the Motif window manager (where
 * the caret selection is PRIMARY): a selection published as PRIMARY,
 * copying to and pasting from the CLIPBOARD, a middle click pasting another
 * client's PRIMARY, the selection taken down when another client takes
 * PRIMARY, clicks, and the style scrap on the desk scrap. The records have
 * an empty view: nothing here depends on what is drawn. */
#include "tests/gui/mac_side.h"
#include "tests/gui/scrap_test_support.h"
#include "tests/ui/textedit_x_side.h"

#include "toolbox/core/bigendian.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/script.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/ports.h"
#include "toolbox/ui/textedit.h"

#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/Scrap.h>
#include <mac/TextEdit.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lorvo_test {
namespace {

// Drives TextEdit records against real xclip processes on an X display, checking both what the
// records hold and what other clients read or offer. The fixture brings up the scrap, a port and
// TextEdit in that order, and make() hands out records that the fixture owns until TearDown. Text
// going out is set and selected, then read back through a client. Text coming in needs an owner
// started first, and a pump before the paste or click. Clicks are simulated from the measured
// character width, with their mouse-up queued beforehand.
constexpr ResType kText = 0x54455854; /* 'TEXT' */
constexpr ResType kStyl = 0x7374796C; /* 'styl' */

std::string scrap_of(ResType type, SInt32 *result = nullptr)
{
    Handle h = NewHandle(0);
    SInt32 offset = 0;
    const SInt32 r = GetScrap(h, type, &offset);
    if (result)
        *result = r;
    // GetScrap answers a byte count or a negative error. An absent type and an empty entry both
    // come back as an empty string, so a caller that must tell them apart passes result.
    std::string out = r > 0 ? std::string(*h, static_cast<std::size_t>(GetHandleSize(h))) : std::string();
    DisposeHandle(h);
    return out;
}

class TextEditX : public ::testing::Test {
protected:
    void SetUp() override
    {
        configure_for_start_up();
        mac_init();
        ASSERT_TRUE(start_scrap_app("X11_MWM"));
        ASSERT_TRUE(motif_window_manager()) << "mwm runs on this display";
        ASSERT_EQ(ZeroScrap(), noErr);
        gui_scrap_ready();
        lg_qd_fill_standard_procs();
        // One bit per pixel: 640 pixels across make 80 bytes a row. The rectangle is top, left,
        // bottom, right.
        screenBits = {nullptr, 80, {0, 0, 480, 640}};
        thePort = nullptr;
        OpenPort(&port_);
        lg_script_init();
        TESysJust = 0;
        TextFont(22);
        TextSize(12);
        // Measured once the font and size are set in the port, because at() turns character
        // indexes into pixels with it. That works only while the characters clicked on are all as
        // wide as 'a'.
        char_w_ = CharWidth('a');
        ASSERT_GT(char_w_, 0);
        TEScrpHandle = nullptr;
        TEInit();
        // Sixty ticks is about a second, which leaves successive clicks in a test time to count as
        // double and triple ones.
        DoubleTime = 60;
        // The high bit set means the mouse button is up.
        MBState = 0x80;
        lg_event_set_mouse_button_number(1);
        mac_flush_events();
    }
    void TearDown() override
    {
        // The records go while port_ is still open, since each was made in it; ClosePort comes
        // after them.
        for (TEHandle te : made_)
            TEDispose(te);
        if (TEScrpHandle) {
            DisposeHandle(TEScrpHandle);
            TEScrpHandle = nullptr;
        }
        set_focus_lock(false);
        lg_event_set_mouse_button_number(0);
        thePort = nullptr;
        ClosePort(&port_);
        pump(50);
    }
    /* A record whose view is empty (it draws nothing) holding text. */
    TEHandle make(const std::string &text, bool styled = false)
    {
        const Rect dest{0, 0, 200, 400}, view{0, 0, 0, 0};
        TEHandle te = styled ? TEStyleNew(&dest, &view) : TENew(&dest, &view);
        // Registered before anything else is done with it, so TearDown disposes of the record even
        // when a test stops at a failed assertion.
        made_.push_back(te);
        TESetText(text.data(), static_cast<SInt32>(text.size()), te);
        return te;
    }
    static std::string text(TEHandle te)
    {
        // The handle belongs to the record, so it is copied from and not disposed of.
        Handle h = TEGetText(te);
        return std::string(*h, static_cast<std::size_t>(GetHandleSize(h)));
    }
    /* A point inside character i of the first line. */
    Point at(int i) const { return Point{5, static_cast<SInt16>(1 + i * char_w_ + char_w_ / 2 - 1)}; }
    /* A click in character i whose mouse-up is already queued where it
     * went down (the port's local coordinates are global ones). */
    void click(TEHandle te, int i, bool extend = false)
    {
        // Queued before TEClick, which tracks the mouse until the button is released. The event's
        // position is overwritten because posting records wherever the real pointer is.
        EvQElPtr up = nullptr;
        ASSERT_EQ(PPostEvent(mouseUp, 0, &up), noErr);
        ASSERT_NE(up, nullptr);
        up->evtQWhere = at(i);
        TEClick(at(i), extend ? 1 : 0, te);
    }
    /* The key-down events posted, as their characters. */
    static std::string keys_posted()
    {
        std::string out;
        // Events other than key-downs are dropped from the answer. The low byte of the message is
        // the character code.
        for (const MacEvent &e : mac_take_events())
            if (e.what == kMacKeyDown)
                out += static_cast<char>(e.message & 0xFF);
        return out;
    }

    GrafPort port_{};
    SInt16 char_w_ = 0;
    std::vector<TEHandle> made_;
};

TEST_F(TextEditX, ASelectionIsPublishedAsPrimary)
{
    TEHandle te = make("hello world");
    TESetSelect(6, 11, te);
    EXPECT_TRUE(app_owns("PRIMARY"));
    EXPECT_EQ(run_client({"xclip", "-o", "-selection", "primary"}), "world");
    /* Mac Roman goes out in the X encoding, as on the CLIPBOARD. */
    TESetText("caf\x8E!", 5, te);
    TESetSelect(0, 4, te);
    // Only the first four characters are selected, so the '!' stays behind; 0x8E in Mac Roman
    // becomes 0xE9 in Latin-1.
    EXPECT_EQ(run_client({"xclip", "-o", "-selection", "primary"}), "caf\xE9");
}

TEST_F(TextEditX, CopyPutsTheTextOnTheClipboardWithLineFeeds)
{
    TEHandle te = make("one\rtwo\rthree");
    TESetSelect(0, 7, te);
    TECopy(te);
    EXPECT_EQ(TEScrpLength, 7);
    // Both the private TextEdit scrap and the desk scrap keep the carriage return; it turns into a
    // line feed only for X clients.
    EXPECT_EQ(std::string(*TEScrpHandle, 7), "one\rtwo");
    EXPECT_EQ(scrap_of(kText), "one\rtwo");
    EXPECT_TRUE(app_owns("CLIPBOARD"));
    EXPECT_EQ(run_client({"xclip", "-o", "-selection", "clipboard"}), "one\ntwo");
    // The selection is still 0 to 7 after the copy, so the cut leaves the last 6 of the 13
    // characters.
    TECut(te);
    EXPECT_EQ(text(te), "\rthree");
    EXPECT_EQ(run_client({"xclip", "-o", "-selection", "clipboard"}), "one\ntwo");
    /* An empty selection empties the scrap. */
    TESetSelect(2, 2, te);
    TECopy(te);
    EXPECT_EQ(TEScrpLength, 0);
    SInt32 r = 0;
    scrap_of(kText, &r);
    // The error shows that the TEXT entry is gone, not merely empty.
    EXPECT_EQ(r, noTypeErr);
}

TEST_F(TextEditX, PasteTakesAnotherClientsClipboard)
{
    TEHandle te = make("[]");
    const int pid = start_owner({"xclip", "-quiet", "-i", "-selection", "clipboard"}, "x\ny \xC3\xA9", "CLIPBOARD");
    pump(50);
    TESetSelect(1, 1, te);
    TEPaste(te);
    // Six UTF-8 bytes arrive as five Mac Roman ones, the two-byte letter becoming 0x8E. The caret
    // therefore ends at 1 + 5 = 6.
    EXPECT_EQ(text(te), "[x\ry \x8E]");
    EXPECT_EQ((*te)->selStart, 6);
    stop_client(pid);
}

TEST_F(TextEditX, APasteThatWouldPassTheLimitPastesNothing)
{
    TEHandle te = make("keep me");
    const std::string big(32762, 'b');
    const int pid = start_owner({"xclip", "-quiet", "-i", "-selection", "clipboard"}, big, "CLIPBOARD");
    pump(50);
    TESetSelect(2, 2, te);
    TEPaste(te);
    // 7 + 32,762 is 32,769, above the 32,767 a record can hold. Selecting all 7 characters first
    // takes them out of the sum, and 32,762 fits.
    EXPECT_EQ(text(te), "keep me") << "7 + 32,762 bytes would not fit";
    TESetSelect(0, 7, te);
    TEPaste(te);
    EXPECT_EQ((*te)->teLength, 32762) << "over a selection it fits";
    stop_client(pid);
}

TEST_F(TextEditX, AMiddleClickPastesTheOtherClientsPrimary)
{
    const int pid = start_owner({"xclip", "-quiet", "-i", "-selection", "primary"}, "abc", "PRIMARY");
    pump(50);
    TEHandle te = make("0123");
    lg_event_set_mouse_button_number(2);
    TEClick(at(2), 0, te);
    EXPECT_EQ(text(te), "01ab23") << "all characters but the last are inserted";
    // The last character is posted as a key-down event. Nothing here passes that event on to the
    // record, which is why the text lacks the "c".
    EXPECT_EQ(keys_posted(), "c") << "the last one is typed";
    stop_client(pid);

    const int one = start_owner({"xclip", "-quiet", "-i", "-selection", "primary"}, "\xC3\xA9", "PRIMARY");
    pump(50);
    lg_event_set_mouse_button_number(2);
    TEClick(at(0), 0, te);
    EXPECT_EQ(text(te), "01ab23") << "a single character is only typed";
    EXPECT_EQ(keys_posted(), "\x8E") << "in Mac Roman";
    EXPECT_EQ((*te)->selStart, 0);
    stop_client(one);
}

TEST_F(TextEditX, AMiddleClickThatWouldPassTheLimitPastesNothing)
{
    const int pid = start_owner({"xclip", "-quiet", "-i", "-selection", "primary"}, "abc", "PRIMARY");
    pump(50);
    TEHandle te = make(std::string(32766, 'm'));
    lg_event_set_mouse_button_number(2);
    TEClick(at(1), 0, te);
    // 32,766 + 3 passes 32,767, so the whole paste is refused: neither the inserted part nor the
    // typed last character appears.
    EXPECT_EQ((*te)->teLength, 32766);
    EXPECT_EQ(keys_posted(), "");
    stop_client(pid);
}

TEST_F(TextEditX, LosingPrimaryTakesTheSelectionDown)
{
    set_focus_lock(true);
    TEHandle te = make("abcdefgh");
    TEActivate(te);
    TESetSelect(2, 5, te);
    EXPECT_EQ(run_client({"xclip", "-o", "-selection", "primary"}), "cde");
    const int pid = start_owner({"xclip", "-quiet", "-i", "-selection", "primary"}, "theirs", "PRIMARY");
    // The loss of a selection reaches the application as an X event, so the range collapses to its
    // start only once events have been pumped.
    pump(100);
    EXPECT_EQ((*te)->selStart, 2);
    EXPECT_EQ((*te)->selEnd, 2);
    stop_client(pid);
}

TEST_F(TextEditX, DoubleAndTripleClicksSelectAWordThenEverything)
{
    TEHandle te = make("alpha beta gamma");
    click(te, 7);
    EXPECT_EQ((*te)->selStart, 7);
    EXPECT_EQ((*te)->selEnd, 7);
    click(te, 7);
    // Offset 7 is the "e" of "beta", which covers 6 to 10.
    EXPECT_EQ((*te)->selStart, 6) << "a double click selects the word";
    EXPECT_EQ((*te)->selEnd, 10);
    EXPECT_EQ(run_client({"xclip", "-o", "-selection", "primary"}), "beta");
    click(te, 7);
    EXPECT_EQ((*te)->selStart, 0) << "a triple click selects everything";
    EXPECT_EQ((*te)->selEnd, 16);
    // Zeroing the click time keeps the fourth click from continuing the series.
    EXPECT_EQ((*te)->clickTime, 0u);
    click(te, 3);
    EXPECT_EQ((*te)->selStart, 3) << "the next click is a single one";
    EXPECT_EQ((*te)->selEnd, 3);
    /* Shift extends from the far end of the old selection. */
    (*te)->clickTime = 0;
    click(te, 12, true);
    EXPECT_EQ((*te)->selStart, 3);
    EXPECT_EQ((*te)->selEnd, 12);
    EXPECT_EQ((*te)->clickLoc, 3);
}

Boolean stop_at_once(TEPtr)
{
    return 0;
}

TEST_F(TextEditX, AClickLoopThatAnswersFalseEndsTheClick)
{
    TEHandle te = make("alpha beta");
    TESetClickLoop(&stop_at_once, te);
    const UInt32 before = TickCount();
    // Called directly and not through click(), so no mouse-up is queued and the loop's answer is
    // what ends the tracking.
    TEClick(at(4), 0, te);
    EXPECT_EQ((*te)->selStart, 4);
    EXPECT_LT(TickCount() - before, 6u) << "no wait for the button";
}

/* The exchanged layout of a style scrap entry. */
std::string entry(SInt32 start, SInt16 height, SInt16 ascent, SInt16 font, UInt8 face, SInt16 size)
{
    // Twenty bytes: start 4, height, ascent and font 2 each, face 1, a filler byte, size 2 and
    // colour 6. The filler and the colour keep the zeros set here, which makes the colour black.
    std::string e(20, '\0');
    auto *b = reinterpret_cast<unsigned char *>(e.data());
    lg::put_be32(b, static_cast<std::uint32_t>(start));
    lg::put_be16(b + 4, static_cast<std::uint16_t>(height));
    lg::put_be16(b + 6, static_cast<std::uint16_t>(ascent));
    lg::put_be16(b + 8, static_cast<std::uint16_t>(font));
    b[10] = face;
    lg::put_be16(b + 12, static_cast<std::uint16_t>(size));
    return e;
}

TEST_F(TextEditX, StylesTravelThroughTheDeskScrap)
{
    TEHandle te = make("abcd", true);
    TESetSelect(1, 3, te);
    TextStyle bold{};
    bold.tsFace = 1;
    TESetStyle(doFace, &bold, 0, te);
    TextStyle s{};
    SInt16 h = 0, a = 0, hb = 0, ab = 0;
    TEGetStyle(0, &s, &h, &a, te);
    TEGetStyle(1, &s, &hb, &ab, te);
    TESetSelect(0, 4, te);
    TECopy(te);
    // The explicit length 4 is needed because the literal holds zero bytes. The count 3 fills the
    // first two, and the entries start at byte 4, making 64 bytes in all.
    const std::string expected = std::string("\0\x03\0\0", 4) + entry(0, h, a, 22, 0, 12) + entry(1, hb, ab, 22, 1, 12) +
                                 entry(3, h, a, 22, 0, 12);
    EXPECT_EQ(scrap_of(kStyl), expected) << "big-endian, in the exchanged layout";

    TEHandle other = make("[]", true);
    TESetSelect(1, 1, other);
    TEStylePaste(other);
    EXPECT_EQ(text(other), "[abcd]");
    TEStyleHandle sh = TEGetStyleHandle(other);
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i <= (*sh)->nRuns; ++i)
        runs.emplace_back((*sh)->runs[i].startChar, (*sh)->runs[i].styleIndex);
    // The pasted text begins at 1, so the bold "bc" lands on 2 to 4. The plain characters on
    // either side join the brackets' runs, and the end marker sits one past the length of 6.
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{0, 0}, {2, 1}, {4, 0}, {7, -1}}));
    TEGetStyle(3, &s, &h, &a, other);
    EXPECT_EQ(s.tsFace, 1);
}

TEST_F(TextEditX, AStyleScrapShorterThanItsCountIsIgnored)
{
    const std::vector<std::string> bad = {
        std::string("\0\x05\0\0", 4) + entry(0, 10, 8, 22, 1, 12),   /* five entries announced, one there */
        std::string("\xFF\xFF\0\0", 4) + entry(0, 10, 8, 22, 1, 12), /* a negative count */
        std::string("\0\x01\0", 3),                                  /* no room for the header */
        std::string("\0\x01\0\0", 4) + entry(0, 10, 8, 22, 1, 12).substr(0, 19),
    };
    // Each scrap breaks one size rule. Five entries need 104 bytes where 24 exist, 0xFFFF reads as
    // -1, 3 bytes are less than the 4-byte header, and 23 bytes fall one short of a single entry.
    for (const std::string &styl : bad) {
        TEHandle te = make("xy", true);
        TESetSelect(1, 1, te);
        ASSERT_EQ(ZeroScrap(), noErr);
        ASSERT_EQ(PutScrap(3, kText, "abc"), noErr);
        ASSERT_EQ(PutScrap(static_cast<SInt32>(styl.size()), kStyl, styl.data()), noErr);
        TEStylePaste(te);
        EXPECT_EQ(text(te), "xabcy");
        TEStyleHandle sh = TEGetStyleHandle(te);
        EXPECT_EQ((*sh)->nRuns, 1) << "the text takes the style around it";
        // The entries are bold, so a style taken from the scrap would have added a second one to
        // the table.
        EXPECT_EQ((*sh)->nStyles, 1);
    }
}

} // namespace
} // namespace lorvo_test
