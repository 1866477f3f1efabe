/*
 * Checks the counted-string routines and the procedure-pointer registry against literal expected
 * results. The string tests put a count byte and its text into a PStr, pass the raw pointer to a
 * library call, and read the result back through the count byte, so a wrong count shows as wrong
 * text. The interning tests depend on results staying valid across calls, since they compare
 * pointers from earlier lookups with later ones. The registry tests turn a procedure into an
 * index, write that index into stub bytes by hand or through the library, and expect the resolver
 * to lead back to the procedure.
 */
#include "toolbox/core/base.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

/* A Pascal string in a heap buffer of exactly 256 bytes, so that the
 * sanitizer catches a write past the end. */
struct PStr {
    // The filler is non-zero, so a conversion that forgets its terminating zero reads on into 0xAA
    // bytes instead of ending by luck.
    std::vector<unsigned char> bytes = std::vector<unsigned char>(256, 0xAA);

    PStr() { bytes[0] = 0; }
    // The text may have at most 255 characters. With 256 the count byte would wrap to 0 and the
    // copy would need 257 bytes.
    explicit PStr(const std::string &text)
    {
        bytes[0] = static_cast<unsigned char>(text.size());
        std::memcpy(bytes.data() + 1, text.data(), text.size());
    }
    unsigned char *p() { return bytes.data(); }
    std::string text() const { return std::string(reinterpret_cast<const char *>(bytes.data() + 1), bytes[0]); }
};

// Does for a bare pointer from the library what PStr::text does for a local buffer. The pointer
// must not be null, because the count is read at once.
std::string text_of(const unsigned char *p)
{
    return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

} // namespace

TEST(PascalStrings, P2CStrConvertsInPlace)
{
    // The text has to move down over the count byte. At length 255 the terminator lands on the
    // last byte of the buffer, which leaves no room for an error of one.
    for (std::size_t len : {std::size_t{0}, std::size_t{3}, std::size_t{255}}) {
        std::string text(len, 'q');
        if (len)
            text[0] = 'A';
        PStr s(text);
        char *c = lg_base_p2cstr(s.p());
        EXPECT_EQ(c, reinterpret_cast<char *>(s.p()));
        EXPECT_EQ(std::string(c), text);
    }
    EXPECT_EQ(lg_base_p2cstr(nullptr), nullptr);
}

TEST(PascalStrings, CatAppendsAndClampsAt255)
{
    struct Case {
        std::string d, s, expected;
    };
    // The count can't exceed 255, so 200 + 100 keeps only the first 55 of the appended characters,
    // and a destination that already holds 255 stays as it was.
    const Case cases[] = {
        {"ab", "cd", "abcd"},
        {"", "xyz", "xyz"},
        {"xyz", "", "xyz"},
        {std::string(200, 'a'), std::string(55, 'b'), std::string(200, 'a') + std::string(55, 'b')},
        {std::string(200, 'a'), std::string(100, 'b'), std::string(200, 'a') + std::string(55, 'b')},
        {std::string(255, 'a'), "b", std::string(255, 'a')},
    };
    for (const Case &c : cases) {
        PStr d(c.d), s(c.s);
        EXPECT_EQ(lg_base_plstrcat(d.p(), s.p()), d.p());
        EXPECT_EQ(d.text(), c.expected) << c.d.size() << "+" << c.s.size();
    }
}

TEST(PascalStrings, ChrFindsFirstCountedCharacter)
{
    PStr s("banana");
    // The result points into the buffer, where the count takes byte 0. The first 'n' of "banana"
    // is character index 2 and therefore byte 3.
    EXPECT_EQ(lg_base_plstrchr(s.p(), 'n'), s.p() + 3);
    EXPECT_EQ(lg_base_plstrchr(s.p(), 'b'), s.p() + 1);
    EXPECT_EQ(lg_base_plstrchr(s.p(), 'z'), nullptr);
    /* Bytes after the counted text are not part of the string. */
    PStr cut("banana");
    cut.bytes[0] = 2;
    EXPECT_EQ(lg_base_plstrchr(cut.p(), 'n'), nullptr);
    PStr empty;
    empty.bytes[1] = 'x';
    EXPECT_EQ(lg_base_plstrchr(empty.p(), 'x'), nullptr);
}

TEST(PascalStrings, CmpComparesPrefixThenLength)
{
    struct Case {
        std::string a, b;
        int expected;
    };
    // The first differing characters decide by their difference, and only when one text is a
    // prefix of the other does the length give -1 or 1. So "b" against "abc" is 'b' - 'a' = 1
    // although it is shorter, and 0xFF against 0x01 is 254, where signed characters would give -2.
    const Case cases[] = {
        {"ab", "abc", -1},
        {"abd", "abc", 1},
        {"abc", "ab", 1},
        {"abc", "abc", 0},
        {"", "", 0},
        {"", "a", -1},
        {"b", "abc", 1},
        {"abc", "abz", 'c' - 'z'},
        {"a\xFF", "a\x01", 0xFE}, /* unsigned characters */
        {"a\x01", "a\xFF", -0xFE},
    };
    for (const Case &c : cases) {
        PStr a(c.a), b(c.b);
        EXPECT_EQ(lg_base_plstrcmp(a.p(), b.p()), c.expected) << c.a << " / " << c.b;
    }
}

TEST(PascalStrings, CmpWithNilOperandIsFatal)
{
    PStr a("abc");
    // The call runs in a child process, so its exit does not end the suite. Both operand positions
    // are tried, since either may be the null one.
    EXPECT_EXIT(lg_base_plstrcmp(a.p(), nullptr), ::testing::ExitedWithCode(1), "^Fatal Error: strpcmp:  NULL pointer!\n$");
    EXPECT_EXIT(lg_base_plstrcmp(nullptr, a.p()), ::testing::ExitedWithCode(1), "^Fatal Error: strpcmp:  NULL pointer!\n$");
}

TEST(PascalStrings, NCmpComparesAtMostNCharactersIgnoringLengths)
{
    struct Case {
        std::string a, b;
        int n;
        int expected;
    };
    // The comparison stops at n or at the end of the shorter text, and what was equal so far
    // answers 0: "ab" and "abc" match even with n = 10. An n of 0 or less compares nothing. The
    // last row gives 128 - 127 = 1 only with unsigned characters.
    const Case cases[] = {
        {"abcdef", "abcxyz", 3, 0},
        {"abcdef", "abcxyz", 4, 'd' - 'x'},
        {"ab", "abc", 10, 0},
        {"abc", "ab", 3, 0},
        {"abc", "xbc", 0, 0},
        {"abc", "xbc", -5, 0},
        {"\x80", "\x7F", 1, 1},
    };
    for (const Case &c : cases) {
        PStr a(c.a), b(c.b);
        EXPECT_EQ(lg_base_plstrncmp(a.p(), b.p(), c.n), c.expected) << c.a << " / " << c.b << " n=" << c.n;
    }
}

TEST(PascalStrings, CpyAndNCpy)
{
    PStr s("Macintosh"), d("old text here");
    EXPECT_EQ(lg_base_plstrcpy(d.p(), s.p()), d.p());
    EXPECT_EQ(d.text(), "Macintosh");

    struct Case {
        int n;
        std::string expected;
    };
    const Case cases[] = {{4, "Maci"}, {9, "Macintosh"}, {100, "Macintosh"}, {0, ""}, {-1, ""}};
    for (const Case &c : cases) {
        // The destination starts with other text, so an empty result for n of 0 or -1 proves that
        // the count byte was rewritten.
        PStr out("previous");
        EXPECT_EQ(lg_base_plstrncpy(out.p(), s.p(), c.n), out.p());
        EXPECT_EQ(out.text(), c.expected) << c.n;
    }
    // The largest count has to come back as 255, not as the -1 a signed byte would give.
    PStr full(std::string(255, 'z'));
    EXPECT_EQ(lg_base_plstrlen(full.p()), 255);
    EXPECT_EQ(lg_base_plstrlen(s.p()), 9);
}

TEST(PascalStrings, C2PKeepsAtMost255Characters)
{
    struct Case {
        std::size_t len;
        std::size_t kept;
        bool fits;
    };
    // The boundary lies between 255 and 256. Longer input is cut rather than refused, so the fit
    // has to be asked for separately.
    const Case cases[] = {{0, 0, true}, {5, 5, true}, {255, 255, true}, {256, 255, false}, {3000, 255, false}};
    for (const Case &c : cases) {
        std::string text;
        for (std::size_t i = 0; i < c.len; ++i)
            text += static_cast<char>('a' + i % 26);
        PStr d;
        EXPECT_EQ(lg_base_strc2p(text.c_str(), d.p()), d.p());
        EXPECT_EQ(d.text(), text.substr(0, c.kept)) << c.len;
        EXPECT_EQ(lg_base_cstr_fits_pascal(text.c_str()), c.fits) << c.len;
    }
}

TEST(PascalStrings, P2CReplacesNulCharacters)
{
    // The two zeros inside the counted text would end a C string early. They come out as 0x01,
    // which keeps the length at 5.
    const unsigned char s[] = {5, 'a', 0, 'b', 0, 'c'};
    char c[256];
    // Filling with 'Z' makes the length check depend on a terminator that the call itself writes.
    std::memset(c, 'Z', sizeof c);
    EXPECT_EQ(lg_base_strp2c(s, c), c);
    EXPECT_EQ(std::strlen(c), 5u);
    // The literal is split because a hex escape takes in as many hex digits as follow, and both
    // 'b' and 'c' are hex digits.
    EXPECT_STREQ(c, "a\x01" "b\x01" "c");

    PStr full(std::string(255, 'w'));
    EXPECT_EQ(std::string(lg_base_strp2c(full.p(), c)), std::string(255, 'w'));
}

TEST(PascalStrings, DupMakesIndependentCopies)
{
    PStr s("Desktop");
    // The caller owns the copy and releases it with std::free, as with the C string copy below.
    unsigned char *p = lg_base_strpdup(s.p());
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, s.p());
    EXPECT_EQ(text_of(p), "Desktop");
    std::free(p);

    const char *text = "System Folder";
    char *c = lg_base_strcdup(text);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, text);
    EXPECT_STREQ(c, text);
    std::free(c);

    EXPECT_EQ(lg_base_strpdup(nullptr), nullptr);
    EXPECT_EQ(lg_base_strcdup(nullptr), nullptr);
}

TEST(PascalStrings, InternedStringsAreSharedForTheRun)
{
    const unsigned char *a = lg_darudivo_passtr("Untitled");
    // The temporary string has a different address from the literal, so equal results mean that
    // the lookup goes by content.
    const unsigned char *b = lg_darudivo_passtr(std::string("Untitled").c_str());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(text_of(a), "Untitled");

    const unsigned char *other = lg_darudivo_passtr("Untitled 2");
    EXPECT_NE(other, a);
    EXPECT_EQ(text_of(other), "Untitled 2");

    /* "a" and "(&" fall in the same bucket (4 x 40 + 38 = 198 = 97 + 101):
     * both live in one chain and are still told apart. */
    const unsigned char *x = lg_darudivo_passtr("a");
    const unsigned char *y = lg_darudivo_passtr("(&");
    EXPECT_NE(x, y);
    EXPECT_EQ(text_of(x), "a");
    EXPECT_EQ(text_of(y), "(&");
    // Both are looked up again after the chain has two entries, so the search must compare the
    // text and not stop at the bucket.
    EXPECT_EQ(lg_darudivo_passtr("a"), x);
    EXPECT_EQ(lg_darudivo_passtr("(&"), y);

    EXPECT_EQ(text_of(lg_darudivo_passtr("")), "");
}

TEST(PascalStrings, InternedLongTextKeeps255Characters)
{
    std::string text(400, 'k');
    const unsigned char *p = lg_darudivo_passtr(text.c_str());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(text_of(p), std::string(255, 'k'));
    // The stored text has 255 characters while the argument has 400, yet the second lookup must
    // find the same entry instead of adding another.
    EXPECT_EQ(lg_darudivo_passtr(text.c_str()), p);
}

/* ---- Procedure pointers --------------------------------------------- */

namespace {

int calls_a = 0;
int calls_b = 0;
void proc_a()
{
    ++calls_a;
}
void proc_b()
{
    ++calls_b;
}

// Lets a byte buffer pose as a procedure pointer for the resolver. The result is passed on or
// compared, and must not be called.
ProcPtr as_proc(unsigned char *bytes)
{
    return reinterpret_cast<ProcPtr>(bytes);
}

} // namespace

TEST(ProcPtrRegistry, SameProcedureSameIndex)
{
    UInt32 a1 = lg_base_register_proc(proc_a);
    UInt32 b = lg_base_register_proc(proc_b);
    UInt32 a2 = lg_base_register_proc(proc_a);
    EXPECT_EQ(a1, a2);
    EXPECT_NE(a1, b);
    EXPECT_GE(a1, kLgProcIndexBase);
    EXPECT_GE(b, kLgProcIndexBase);
}

TEST(ProcPtrRegistry, StubIsJumpAndBigEndianIndex)
{
    // Two opcode bytes come first, then the index with its highest byte first: an index of 0x1234
    // would end the stub with 00 00 12 34.
    unsigned char stub[6];
    lg_base_make_proc_stub(stub, proc_b);
    UInt32 index = lg_base_register_proc(proc_b);
    const unsigned char expected[6] = {0x4E,
                                       0xF9,
                                       static_cast<unsigned char>(index >> 24),
                                       static_cast<unsigned char>(index >> 16),
                                       static_cast<unsigned char>(index >> 8),
                                       static_cast<unsigned char>(index)};
    EXPECT_EQ(std::memcmp(stub, expected, 6), 0);
}

TEST(ProcPtrResolve, RegisteredStubResolvesToTheProcedure)
{
    auto *stub = new unsigned char[6]; /* exactly a stub: nothing past it is read */
    lg_base_make_proc_stub(stub, proc_a);
    ProcPtr p = lg_base_check_mac_proc_ptr(as_proc(stub));
    EXPECT_EQ(p, &proc_a);
    // The counter lasts for the whole process, so the test measures the increase and not the
    // total.
    int before = calls_a;
    p();
    EXPECT_EQ(calls_a, before + 1);
    delete[] stub;
}

TEST(ProcPtrResolve, GlueFormTakesTheWordAfter)
{
    /* A first target of 0xFFE or less means the real target is the 32-bit
     * value at offset 4. */
    UInt32 index = lg_base_register_proc(proc_b);
    // The glue below carries only the low two bytes of the index, so a larger one would be cut and
    // resolve to something else.
    ASSERT_LT(index, 0x10000u);
    // The two 32-bit values overlap: bytes 2 to 5 give the first target, 0, and bytes 4 to 7 give
    // the real one. Bytes 4 and 5 belong to both and must be 0 here.
    unsigned char glue[8] = {0x4E, 0xF9, 0x00, 0x00, 0x00, 0x00, static_cast<unsigned char>(index >> 8),
                             static_cast<unsigned char>(index)};
    EXPECT_EQ(lg_base_check_mac_proc_ptr(as_proc(glue)), &proc_b);
}

TEST(ProcPtrResolve, AnythingElseIsAnsweredUnchanged)
{
    // The fourth row has a first target of 0x0FFE, the highest that counts as glue, and its bytes
    // 4 to 7 read 0x0FFE000F. One more, 0x0FFF in the third row, no longer counts as glue, so its
    // six bytes are enough.
    std::vector<std::vector<unsigned char>> cases = {
        {0x4E, 0x75, 0x00, 0x00, 0x10, 0x00},             /* not a jump */
        {0x4E, 0xF9, 0x7F, 0xFF, 0xFF, 0xFF},             /* jump to an index never registered */
        {0x4E, 0xF9, 0x00, 0x00, 0x0F, 0xFF},             /* 0xFFF: not glue, not an index */
        {0x4E, 0xF9, 0x00, 0x00, 0x0F, 0xFE, 0x00, 0x0F}, /* glue whose real target is no index */
        {0x4E, 0xF9, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF}, /* glue to an index never registered */
    };
    for (auto &bytes : cases)
        EXPECT_EQ(lg_base_check_mac_proc_ptr(as_proc(bytes.data())), as_proc(bytes.data()));
    EXPECT_EQ(lg_base_check_mac_proc_ptr(nullptr), nullptr);
    /* A native procedure handed in directly is left alone. */
    lg_base_register_proc(proc_a);
    EXPECT_EQ(lg_base_check_mac_proc_ptr(proc_a), &proc_a);
}
