/* The resource compiler and the three images the build carries. */
#include "tests/core/test_resource_support.h"

#include <mac/TextUtils.h>

#include <fstream>
#include <iterator>

namespace lorvo_test {
namespace {

// Path of the compiler under the build directory, so the tests run the tool that this build
// produced.
const std::string kRezc = std::string(LORVO_BINARY_DIR) + "/tools/rezc";

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// vector, not an error, so a missing output shows up only in the caller's parse or size check.
std::vector<UInt8> load(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Joins standard error to standard output, so a caller that expects "" checks that a good compile
// is silent on both, and a caller that expects a message gets it from either.
std::string rezc(const std::string &args, int *status)
{
    return run_command(kRezc + " " + args + " 2>&1", status);
}

// The result points into the caller's vector and is good only while that vector stays alive and
// unchanged. The array parameter takes a literal of exactly four characters plus its zero byte.
const lg::ResFileEntry *find(const std::vector<lg::ResFileEntry> &entries, const char (&type)[5], SInt16 id)
{
    for (const auto &e : entries)
        if (e.type == four_cc(type) && e.id == id)
            return &e;
    return nullptr;
}

TEST(ResRezc, TheSameSourcesGiveTheSameBytes)
{
    TempDir dir;
    write_file(dir.file("a.r"), "/* strings */\nresource 'STR#' (128, \"Messages\", purgeable) {\n"
                                "    \"one\", \"two \\\"quoted\\\"\", \"\\xA5\"\n};\n"
                                "resource 'ICON' (5) { bits \"#..#\", bits \"########.#\", hex \"0A 0b\", word -2,"
                                " long 'abcd', pstring \"x\", text \"yz\", byte 255 };\n");
    int status = -1;
    // Two runs from one source to two output names: the images can match only if neither the
    // output path nor the moment of the run gets into the bytes.
    EXPECT_EQ(rezc("-o " + dir.file("one") + " " + dir.file("a.r"), &status), "");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(rezc("-o " + dir.file("two") + " " + dir.file("a.r"), &status), "");
    ASSERT_EQ(status, 0);
    const std::vector<UInt8> image = load(dir.file("one"));
    EXPECT_EQ(image, load(dir.file("two")));
    std::vector<lg::ResFileEntry> entries;
    ASSERT_EQ(lg::resfile_parse(image.data(), image.size(), entries), noErr);
    ASSERT_EQ(entries.size(), 2u);
    const lg::ResFileEntry *list = find(entries, "STR#", 128);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->name, "Messages");
    EXPECT_EQ(list->attrs, 0x20);
    // A string list is a two-byte count and then Pascal strings. The octal \14 is 12, the length
    // of two "quoted" with its quotes. The size is given, 2 + 4 + 13 + 2 = 21, because the leading
    // zero byte would otherwise end the literal at once.
    EXPECT_EQ(std::string(list->data, list->data + list->data_size),
              std::string("\0\3\3one\14two \"quoted\"\1\xA5", 21));
    const lg::ResFileEntry *icon = find(entries, "ICON", 5);
    ASSERT_NE(icon, nullptr);
    // A bits row is padded with zero bits to a whole byte: "#..#" is 1001 0000, or 0x90, and the
    // ten pixels of "########.#" take two bytes, 0xFF and 0x40. The pstring carries a length byte,
    // the text does not.
    const std::vector<UInt8> want = {0x90, 0xFF, 0x40, 0x0A, 0x0B, 0xFF, 0xFE, 'a', 'b', 'c', 'd', 1, 'x', 'y', 'z', 255};
    EXPECT_EQ(std::vector<UInt8>(icon->data, icon->data + icon->data_size), want);
}

/* Compiles one source and answers the data of resource (type, id). */
std::vector<UInt8> compiled(const std::string &source, const char (&type)[5], SInt16 id)
{
    TempDir dir;
    write_file(dir.file("a.r"), source);
    int status = -1;
    // EXPECT and not ASSERT, here and below: a fatal assertion returns without a value, which this
    // function cannot do.
    EXPECT_EQ(rezc("-o " + dir.file("out") + " " + dir.file("a.r"), &status), "");
    EXPECT_EQ(status, 0);
    const std::vector<UInt8> image = load(dir.file("out"));
    std::vector<lg::ResFileEntry> entries;
    EXPECT_EQ(lg::resfile_parse(image.data(), image.size(), entries), noErr);
    const lg::ResFileEntry *e = find(entries, type, id);
    // The failure is recorded here, and the empty answer keeps the caller running without a null
    // pointer to follow.
    if (!e) {
        ADD_FAILURE() << "no resource " << type << " " << id;
        return {};
    }
    // Copies the bytes out, because the image, the entries and the temporary directory end with
    // this call.
    return std::vector<UInt8>(e->data, e->data + e->data_size);
}

TEST(ResRezc, AMenuIsItsFixedPartTitleItemsAndAZeroByte)
{
    // Items are parted by semicolons with none after the last. The key may be written as a string,
    // "N", or as a character constant, 'O'.
    const std::vector<UInt8> got = compiled("resource 'MENU' (300) {\n"
                                            "    300, 63, 0xFFFFFFFB, \"File\",\n"
                                            "    {\n"
                                            "        \"New\", noIcon, \"N\", noMark, plain;\n"
                                            "        \"Open\", 5, 'O', check, bold + italic;\n"
                                            "        \"Fonts\", noIcon, submenu, 200, underline;\n"
                                            "        \"Last\", 1, 0x1E, \"\\xA5\", outline+shadow+condense+extend\n"
                                            "    }\n"
                                            "};\n",
                                            "MENU", 300);
    // After its text an item has four bytes: icon, key, mark, style. A submenu uses two of them,
    // 0x1B as the key and the submenu's ID, 200, as the mark. Styles are bits that add up: bold 1
    // + italic 2 = 3, and outline 8 + shadow 0x10 + condense 0x20 + extend 0x40 = 0x78.
    const std::vector<UInt8> want = {
        0x01, 0x2C, 0, 0, 0, 0,       /* ID, width, height */
        0, 63, 0, 0,                  /* procedure: its ID in the high half */
        0xFF, 0xFF, 0xFF, 0xFB,       /* enable flags */
        4, 'F', 'i', 'l', 'e',        /* title */
        3, 'N', 'e', 'w', 0, 'N', 0, 0,
        4, 'O', 'p', 'e', 'n', 5, 'O', 0x12, 0x03,
        5, 'F', 'o', 'n', 't', 's', 0, 0x1B, 200, 0x04,
        4, 'L', 'a', 's', 't', 1, 0x1E, 0xA5, 0x78,
        0,                            /* end of the items */
    };
    EXPECT_EQ(got, want);
    /* No items, an empty title, all enabled, a negative ID. */
    EXPECT_EQ(compiled("resource 'MENU' (-2) { -2, 0, allEnabled, \"\", { } };", "MENU", -2),
              (std::vector<UInt8>{0xFF, 0xFE, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}));
}

TEST(ResRezc, ASizeIsItsFlagsThenPreferredAndMinimumSizes)
{
    // The two flags are 0x80 and 0x40, together the word 0x00C0. Sizes may be written in
    // hexadecimal or decimal: 4194304 is 0x00400000.
    EXPECT_EQ(compiled("resource 'SIZE' (-1) { is32BitCompatible + isHighLevelEventAware, 0x00800000, 4194304 };",
                       "SIZE", -1),
              (std::vector<UInt8>{0x00, 0xC0, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00}));
    // A plain number and a flag name can be added: 0x5800 + 0x80 = 0x5880. The size 0x12345678 has
    // four different bytes, so a wrong byte order would show.
    EXPECT_EQ(compiled("resource 'SIZE' (0) { 0x5800 + is32BitCompatible, 0x12345678, 1 };", "SIZE", 0),
              (std::vector<UInt8>{0x58, 0x80, 0x12, 0x34, 0x56, 0x78, 0, 0, 0, 1}));
}

TEST(ResRezc, ACursorIsItsImageMaskAndHotSpot)
{
    std::string image, mask;
    for (int row = 0; row < 16; ++row) {
        // Commas part the rows and a semicolon parts image from mask. The only image row with
        // black pixels is the first, at its two ends, so bit order and byte order are both checked
        // by 0x80 and 0x01.
        image += std::string(row ? ",\n" : "") + (row == 0 ? "\"#..............#\"" : "\"................\"");
        mask += std::string(row ? ",\n" : "") + (row == 15 ? "\"################\"" : "\"........########\"");
    }
    const std::vector<UInt8> got =
        compiled("resource 'CURS' (7) {\n" + image + ";\n" + mask + ";\n 3, 12 };", "CURS", 7);
    // 16 rows of two bytes for the image, as many for the mask, and two words for the hot spot: 32
    // + 32 + 4 = 68. The mask thus starts at byte 32 and its last row is at 62. The size must hold
    // before the fixed indexes below are read.
    ASSERT_EQ(got.size(), 68u);
    EXPECT_EQ(got[0], 0x80);
    EXPECT_EQ(got[1], 0x01);
    EXPECT_EQ(got[2], 0x00);
    EXPECT_EQ(got[32], 0x00);
    EXPECT_EQ(got[33], 0xFF);
    EXPECT_EQ(got[62], 0xFF);
    EXPECT_EQ(got[63], 0xFF);
    EXPECT_EQ((std::vector<UInt8>(got.begin() + 64, got.end())), (std::vector<UInt8>{0, 3, 0, 12}));
}

TEST(ResRezc, SlotsFillsAlignmentAndCharacterConstants)
{
    // The slot of a pstring counts its length byte: 6 holds 3, "May" and two zeros. The fields
    // then end at 1 + 6 + 4 + 3 = 14, so align 4 adds two zeros to reach 16. After the final byte
    // the size is 25, and align 2 adds one. An empty text still fills its slot with zeros.
    EXPECT_EQ(compiled("resource 'itl1' (0) { byte '.', pstring 6 \"May\", text 4 \", \", fill 3, align 4,"
                       " word 'ab', long 'itl4', text 2 \"\", byte 1, align 2 };",
                       "itl1", 0),
              (std::vector<UInt8>{'.', 3, 'M', 'a', 'y', 0, 0, ',', ' ', 0, 0, 0, 0, 0, 0, 0,
                                  'a', 'b', 'i', 't', 'l', '4', 0, 0, 1, 0}));
}

TEST(ResRezc, ASyntaxErrorNamesTheFileAndLine)
{
    TempDir dir;
    struct Case {
        const char *text;
        // What follows the path of the source in the output: the line, counted from 1, and the
        // text of the error.
        const char *message;
    } const cases[] = {
        {"resource 'STR ' (1) {\n  \"fine\"\n};\nresource 'STR ' (2 {\n", ":4: expected ')'"},
        {"\n\nresource 'ICON' (1) { bogus 3 };", ":3: unknown field 'bogus'"},
        {"resource 'STR ' (1) { \"a\" };\nresource 'STR ' (1) { \"b\" };", ":2: resource 'STR ' 1 defined twice"},
        {"resource 'STR' (1) { \"a\" };", ":1: a type is four characters between quotes"},
        {"resource 'vers' (1) { 7, 0, final, 0, 0, \"7.0\", \"unterminated };", ":1: unterminated string"},
        {"resource 'ICON' (40000) { };", ":1: the number 40000 is out of range"},
        {"resource 'MENU' (1) { 1, 0, 0, \"M\", { \"\", noIcon, noKey, noMark, plain } };",
         ":1: a menu item's text cannot be empty"},
        {"resource 'MENU' (1) { 1, 0, 0, \"M\", {\n \"A\", noIcon, noKey, noMark, heavy } };",
         ":2: unknown style 'heavy'"},
        {"resource 'MENU' (1) { 1, 0, 0, \"M\", { \"A\", noIcon, \"AB\", noMark, plain } };",
         ":1: a key equivalent is one character"},
        {"resource 'MENU' (1) { 1, 0, 0, \"M\", { \"A\", noIcon, submenu, 256, plain } };",
         ":1: the number 256 is out of range"},
        {"resource 'MENU' (1) { 1, 0, 0, \"M\", { \"A\", noIcon, noKey, noMark, plain }; };", ":1: expected '}'"},
        {"resource 'SIZE' (0) { isFast, 1, 1 };", ":1: unknown SIZE flag 'isFast'"},
        {"resource 'SIZE' (0) { 0x80, 1 };", ":1: expected ','"},
        {"resource 'itl1' (0) { pstring 4 \"Monday\" };", ":1: the pstring does not fit its slot of 4 bytes"},
        {"resource 'itl0' (0) { byte 'abcde' };", ":1: a character constant is one to four characters between quotes"},
        {"resource 'itl0' (0) { byte '' };", ":1: a character constant is one to four characters between quotes"},
        {"resource 'itl0' (0) { byte 'ab' };", ":1: the constant 24930 is out of range"},
        {"resource 'CURS' (0) { \"###\" };", ":1: a cursor row holds 16 pixels"},
        {"resource 'CURS' (0) { \"#######x########\" };", ":1: a bitmap row holds '#' and '.' only"},
    };
    // Some cases sit just past a limit: "Monday" needs 7 bytes with its length, and 'ab' is 0x6162
    // = 24930, too much for a byte. The cursor row with the x has the full 16 pixels, so that it
    // gets by the length check and reaches the one on characters.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        write_file(dir.file("bad.r"), c.text);
        int status = -1;
        const std::string out = rezc("-o " + dir.file("out") + " " + dir.file("bad.r"), &status);
        EXPECT_NE(status, 0);
        // Compares the whole output, so a second message after the first error would fail the case
        // too.
        EXPECT_EQ(out, dir.file("bad.r") + c.message + "\n");
    }
}

TEST(ResRezc, TheSystemImageHoldsItsVersionAndFolders)
{
    const std::vector<UInt8> image = load(std::string(LORVO_BINARY_DIR) + "/resources/SYSM.rsrc");
    std::vector<lg::ResFileEntry> entries;
    ASSERT_EQ(lg::resfile_parse(image.data(), image.size(), entries), noErr);
    const lg::ResFileEntry *vers = find(entries, "vers", 1);
    ASSERT_NE(vers, nullptr);
    ASSERT_GE(vers->data_size, 2u);
    // The first two bytes of a version resource are the version in binary-coded decimal, so 0x0700
    // stands for 7.0 and any later version passes.
    EXPECT_GE((vers->data[0] << 8) | vers->data[1], 0x0700);
    const lg::ResFileEntry *folders = find(entries, "fld#", 0);
    ASSERT_NE(folders, nullptr);
    /* Walk the entries as FindFolder reads them. */
    std::vector<std::string> seen;
    std::size_t at = 0;
    // An entry is eight fixed bytes, with its type at 0 and the name's length at 6, and then the
    // name, padded to an even size. "Preferences" has 11 characters, so the next entry starts 8 +
    // 11 + 1 = 20 bytes on.
    while (at + 8 <= folders->data_size) {
        const UInt8 *e = folders->data + at;
        const std::size_t length = static_cast<std::size_t>((e[6] << 8) | e[7]);
        // Checked before the name is copied, so a wrong length stops the test and does not read
        // past the resource.
        ASSERT_LE(at + 8 + length, folders->data_size);
        seen.push_back(std::string(reinterpret_cast<const char *>(e), 4) + "=" +
                       std::string(reinterpret_cast<const char *>(e + 8), length));
        at += 8 + length + (length & 1);
    }
    // The loop also stops when fewer than eight bytes remain; this equality catches such a
    // leftover tail.
    EXPECT_EQ(at, folders->data_size);
    EXPECT_EQ(seen, (std::vector<std::string>{"pref=Preferences", "font=Fonts", "temp=Temporary Items"}));
    for (const char *kind : {"APPL", "FONT"}) {
        // Parsing into the same vector ends the use of the pointers found above, so this loop has
        // to come last.
        const std::vector<UInt8> other = load(std::string(LORVO_BINARY_DIR) + "/resources/" + kind + ".rsrc");
        EXPECT_EQ(lg::resfile_parse(other.data(), other.size(), entries), noErr) << kind;
    }
}

/* ---- The in-memory images ------------------------------------------------- */

class ResMemfiles : public MemoryTest {
protected:
    void TearDown() override
    {
        // The table is a local of the test body and is gone by now, so it is dropped before
        // another test can search it.
        lg_resource_memres_init(nullptr);
        MemoryTest::TearDown();
    }
};

TEST_F(ResMemfiles, FilesAreFoundByKindAndIndex)
{
    static const UInt8 a[] = {1}, b[] = {2, 2}, c[] = {3, 3, 3};
    // The entry of kind 0 ends the table. "After" stands behind it as bait: a search that ran on
    // would return it as the second font file.
    const lg_resource_memfile table[] = {
        {"\4Appl", kLgMemfileApplication, a, 1},
        {"\4Font", kLgMemfileFonts, b, 2},
        {"\6System", kLgMemfileSystem, c, 3},
        {"", 0, nullptr, 0},
        {"\5After", kLgMemfileFonts, c, 3},
    };
    lg_resource_memres_init(table);
    Str255 name{};
    const UInt8 *address = nullptr;
    SInt32 length = 0;
    ASSERT_TRUE(lg_resource_memres_get_memfile(kLgMemfileFonts, 1, name, &address, &length));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(name + 1), name[0]), "Font");
    // The same address, not equal bytes: the caller gets the table's own data.
    EXPECT_EQ(address, b);
    EXPECT_EQ(length, 2);
    EXPECT_FALSE(lg_resource_memres_get_memfile(kLgMemfileFonts, 2, name, &address, &length));
    // The index counts from 1 within a kind, so the third entry is System file 1 and index 0 finds
    // nothing. A caller that only asks whether a file exists may pass null for the results.
    EXPECT_TRUE(lg_resource_memres_get_memfile(kLgMemfileSystem, 1, nullptr, nullptr, nullptr));
    EXPECT_FALSE(lg_resource_memres_get_memfile(kLgMemfileSystem, 0, nullptr, nullptr, nullptr));
}

TEST(ResFonts, TheCacheNameTakesTheDisplayWithDashesForColons)
{
    Str63 name{};
    lg_resource_font_cache_name("host:0.0", name);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(name + 1), name[0]), "Cache-host-0.0");
    // A display of 80 characters is cut so that the whole name has 56, within the 63 that a Str63
    // can hold.
    lg_resource_font_cache_name(std::string(80, 'x').c_str(), name);
    EXPECT_EQ(name[0], 56);
}

} // namespace
} // namespace lorvo_test
