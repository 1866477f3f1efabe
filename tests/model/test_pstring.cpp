/* Pascal strings and counted texts: bounds at 255, the beep of a refused
 * concatenation, comparison and the hexadecimal form. */
#include "tests/model/model_test_support.h"

#include "editor/model/pstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using lorvo_test::ModelTest;

/* A Str255 filled from a std::string, the unused bytes set to a canary. */
struct P {
    // The text must hold at most 255 characters: the length byte can count no further, and the
    // copy has only 255 bytes after it.
    explicit P(const std::string &s = "")
    {
        // The canary goes in before the text, so a byte beyond the string that no longer reads
        // 0xA5 was written by the function under test.
        std::memset(bytes, 0xA5, sizeof bytes);
        bytes[0] = static_cast<unsigned char>(s.size());
        std::memcpy(bytes + 1, s.data(), s.size());
    }
    // Reads by the length byte, so a zero inside the text is kept and the canary stays out.
    std::string str() const { return std::string(reinterpret_cast<const char *>(bytes + 1), bytes[0]); }
    Str255 bytes;
};

class PStringTest : public ModelTest {};

TEST_F(PStringTest, ConcatenationsAppendBelow256AndOtherwiseBeepAndChangeNothing)
{
    struct Case {
        std::size_t dst, src;
        bool fits;
    };
    // The limit bears on the sum: 127 + 128 = 255 still fits, 128 + 128 = 256 does not. An empty
    // source is accepted even by a full string.
    const Case cases[] = {
        {128, 128, false}, {127, 128, true}, {0, 255, true}, {255, 0, true}, {255, 1, false}, {1, 255, false}, {0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.dst) + " + " + std::to_string(c.src));
        const std::string a(c.dst, 'a'), b(c.src, 'b');
        P pascal(a), cstring(a);
        P src(b);
        // Cleared for each case, as the count below is for this pair of calls alone.
        lorvo_test::forget_beeps();
        StrPCat(pascal.bytes, src.bytes);
        StrPCCat(cstring.bytes, b.c_str());
        EXPECT_EQ(pascal.str(), c.fits ? a + b : a);
        EXPECT_EQ(cstring.str(), c.fits ? a + b : a);
        EXPECT_EQ(take_console(), "") << "a beep, no message";
        // Two, since StrPCat and StrPCCat each beep once when they refuse.
        EXPECT_EQ(lorvo_test::sys_beeps(), c.fits ? 0 : 2);
        if (!c.fits) {
            EXPECT_EQ(lorvo_test::last_beep_duration(), 2);
        }
        /* Nothing is written past the string. */
        std::size_t end = (c.fits ? c.dst + c.src : c.dst) + 1;
        // A string of 255 fills the array: end is then 256 and there is no canary left to read.
        // For 1 + 255, refused, end is 2, the first byte a partial append would have changed.
        if (end < sizeof pascal.bytes) {
            EXPECT_EQ(pascal.bytes[end], 0xA5);
        }
    }
}

TEST_F(PStringTest, AVeryLongCStringIsRefusedWhole)
{
    // Cut to one byte, 400 would read as 144, and 2 + 144 would seem to fit; the refusal has to
    // rest on the whole length.
    const std::string longText(400, 'x');
    P p("ab");
    StrPCCat(p.bytes, longText.c_str());
    EXPECT_EQ(p.str(), "ab");
    EXPECT_EQ(lorvo_test::sys_beeps(), 1);
}

TEST_F(PStringTest, CopiesFromCStringsAndCountedTextsStopAt255)
{
    struct Case {
        const char *name;
        std::size_t length;
        std::size_t expected;
    };
    // Unlike the concatenations, a copy that is too long is cut, not refused: 256 characters give
    // the first 255, where a wrapped length byte would give 0.
    const Case cases[] = {
        {"empty", 0, 0}, {"short", 10, 10}, {"full", 255, 255}, {"one more", 256, 255}, {"300 characters", 300, 255},
        {"400 characters", 400, 255},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string text;
        for (std::size_t i = 0; i < c.length; i++)
            text.push_back(static_cast<char>('A' + i % 26));
        P viaC, viaText;
        StrPCCpy(viaC.bytes, text.c_str());
        TextPCpy(viaText.bytes, static_cast<SInt16>(c.length), text.data());
        EXPECT_EQ(viaC.str(), text.substr(0, c.expected));
        EXPECT_EQ(viaText.str(), text.substr(0, c.expected));
    }
    // A negative count gives an empty string; the old text does not stay.
    P negative("keep");
    TextPCpy(negative.bytes, -1, "abc");
    EXPECT_EQ(negative.str(), "");
}

TEST_F(PStringTest, CopiesCompareAndLengths)
{
    P src("Lorvo"), dst("longer text here");
    StrPCpy(dst.bytes, src.bytes);
    EXPECT_EQ(dst.str(), "Lorvo");
    EXPECT_EQ(dst.bytes[6], 'r'); /* length + 1 bytes copied, no more: "longe" was overwritten */
    EXPECT_EQ(StrPLen(dst.bytes), 5);
    EmptyPStr(dst.bytes);
    EXPECT_EQ(StrPLen(dst.bytes), 0);

    struct Case {
        std::string a, b;
        SInt16 equal;
    };
    // The result is 1 for equal and 0 otherwise, not an order as with strcmp. The last pair
    // differs only after a zero byte, so a comparison that stopped there would find it equal.
    const Case cases[] = {
        {"", "", 1}, {"node", "node", 1}, {"node", "NODE", 0}, {"node", "nodes", 0}, {"nodes", "node", 0},
        {std::string("a\0b", 3), std::string("a\0c", 3), 0},
    };
    for (const Case &c : cases) {
        P a(c.a), b(c.b);
        EXPECT_EQ(StrPCmp(a.bytes, b.bytes), c.equal) << c.a << " / " << c.b;
    }

    // Six bytes for a copy of four: '5' and '6' must survive, which also shows that no terminator
    // is added. The zero in the source does not end the copy.
    char bytes[6] = {'1', '2', '3', '4', '5', '6'};
    const char source[] = "a\0\rb";
    TextTCpy(bytes, 4, source);
    EXPECT_EQ(std::string(bytes, 6), std::string("a\0\rb56", 6));
    // Here a negative count leaves the destination as it was, whereas TextPCpy empties it.
    TextTCpy(bytes, -3, "zzz");
    EXPECT_EQ(std::string(bytes, 6), std::string("a\0\rb56", 6));
}

TEST_F(PStringTest, CBinHexaWritesEightUpperCaseDigits)
{
    struct Case {
        UInt32 value;
        const char *text;
    };
    // 43981 is 0xABCD, padded with zeros to eight digits; 0x12345678 shows that the highest digit
    // comes first, whatever the byte order in memory.
    const Case cases[] = {
        {43981, "0000ABCD"}, {0, "00000000"}, {0xFFFFFFFFu, "FFFFFFFF"}, {0x12345678u, "12345678"}, {0xA0000001u, "A0000001"},
    };
    for (const Case &c : cases) {
        // Eight digits, the terminator at index 8, and one canary at index 9.
        char buf[10];
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(CBinHexa(&c.value, buf), buf);
        EXPECT_STREQ(buf, c.text);
        EXPECT_EQ(buf[9], '#');
    }
}

TEST_F(PStringTest, NullArgumentsAreReportedAndNothingIsWritten)
{
    P p("abc");
    char buf[9] = "unused";
    struct Case {
        const char *name;
        std::function<void()> call;
        const char *message;
    };
    // Each message names the argument that is null. The functions with a result still return one:
    // 0 for a length or a comparison, an empty string for a null value, and null only when
    // CBinHexa has no buffer.
    const Case cases[] = {
        {"EmptyPStr", [] { EmptyPStr(nullptr); }, "EmptyPStr:pStr==NULL"},
        {"StrPLen", [] { EXPECT_EQ(StrPLen(nullptr), 0); }, "StrPLen:pStr==NULL"},
        {"StrPCpy dst", [&] { StrPCpy(nullptr, p.bytes); }, "StrPCpy:pDst==NULL"},
        {"StrPCpy src", [&] { StrPCpy(p.bytes, nullptr); }, "StrPCpy:pSrc==NULL"},
        {"StrPCCpy src", [&] { StrPCCpy(p.bytes, nullptr); }, "StrPCCpy:pSrc==NULL"},
        {"StrPCat src", [&] { StrPCat(p.bytes, nullptr); }, "StrPCat:pSrc==NULL"},
        {"StrPCCat dst", [] { StrPCCat(nullptr, "x"); }, "StrPCCat:pDst==NULL"},
        {"StrPCmp", [&] { EXPECT_EQ(StrPCmp(p.bytes, nullptr), 0); }, "StrPCmp:pStr2==NULL"},
        {"TextTCpy", [] { TextTCpy(nullptr, 3, "abc"); }, "TextTCpy:pDst==NULL"},
        {"TextPCpy", [&] { TextPCpy(p.bytes, 3, nullptr); }, "TextPCpy:pSrc==NULL"},
        {"CBinHexa value", [&] { EXPECT_STREQ(CBinHexa(nullptr, buf), ""); }, "CBinHexa:pValue==NULL"},
        {"CBinHexa buffer", [] { UInt32 v = 1; EXPECT_EQ(CBinHexa(&v, nullptr), nullptr); }, "CBinHexa:pBuffer==NULL"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        // The whole list is compared, so a call that reports twice fails too.
        EXPECT_EQ(take_messages(), std::vector<std::string>{std::string("### ") + c.message});
    }
    // p was the destination of StrPCpy, StrPCCpy, StrPCat and TextPCpy with a null source: none of
    // them may empty it first.
    EXPECT_EQ(p.str(), "abc");
}

} // namespace
