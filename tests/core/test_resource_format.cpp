/* The resource-file format: the empty fork, the writer checked by a reader
 * written here from the layout alone, and the checks that refuse damaged
 * maps without reading past them. */
#include "tests/core/resource_fork_reader.h"
#include "tests/core/test_resource_support.h"

#include <cstring>
#include <map>
#include <tuple>

namespace lorvo_test {
namespace {

TEST(ResFormat, AnEmptyForkIsTheExact286Bytes)
{
    const std::vector<UInt8> fork = lg::resfile_empty_fork();
    ASSERT_EQ(fork.size(), 286u);
    std::vector<UInt8> expected(286, 0);
    // Data offset 256, map offset 256, data length 0, map length 30: with no data the map starts
    // where the data would, and the fork ends at 256 + 30 = 286.
    const UInt8 header[16] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 30};
    std::memcpy(expected.data(), header, 16);
    // The map opens with a copy of the header.
    std::memcpy(expected.data() + 256, header, 16);
    // At 24 and 26 the map holds the offsets of its type list, 28, and name list, 30. The type
    // count at 28 is stored less one, so no types is 0xFFFF.
    expected[256 + 24] = 0;
    expected[256 + 25] = 28;
    expected[256 + 26] = 0;
    expected[256 + 27] = 30;
    expected[256 + 28] = 0xFF;
    expected[256 + 29] = 0xFF;
    EXPECT_EQ(fork, expected);
}

TEST(ResFormat, AWrittenForkIsReadBackByAnIndependentReader)
{
    const std::vector<lg::ResFileItem> items = {
        item("STR ", 128, pstr("hello"), "Greeting", 0x20),
        item("ICON", 5, std::vector<UInt8>(128, 0xA5)),
        item("STR ", -3, pstr(""), nullptr, 0x08),
        item("vers", 1, {1, 2, 3}, "v"),
    };
    const std::vector<UInt8> fork = build_fork(items);
    const std::vector<Read> got = independent_read(fork);
    // The reader meets the items by type, in the order the types first appear, so "STR " -3 moves
    // up beside 128. A null name reads back as "". The one-byte string needs its length given,
    // since its only byte is zero.
    const std::vector<Read> want = {
        {"STR ", 128, "Greeting", 0x20, std::string("\5hello")},
        {"STR ", -3, "", 0x08, std::string("\0", 1)},
        {"ICON", 5, "", 0, std::string(128, '\xA5')},
        {"vers", 1, "v", 0, std::string("\1\2\3")},
    };
    EXPECT_EQ(got, want);
    /* The same input always gives the same bytes. */
    EXPECT_EQ(build_fork(items), fork);
}

/* A fork laid out by hand: header, one type with two references (one named),
 * data in the reverse order of the references. */
std::vector<UInt8> hand_made_fork()
{
    // Room for the 16 header bytes, filled in last, and the reserved bytes up to the data at 256.
    std::vector<UInt8> f(256, 0);
    auto put32 = [&](std::vector<UInt8> &b, std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(static_cast<UInt8>(v >> s));
    };
    auto put16 = [&](std::vector<UInt8> &b, std::uint16_t v) {
        b.push_back(static_cast<UInt8>(v >> 8));
        b.push_back(static_cast<UInt8>(v));
    };
    std::vector<UInt8> data;
    // Each block is a four-byte length and its bytes: "BB" at offset 0 takes 6, so "AAA" starts at
    // 6.
    put32(data, 2);
    data.push_back('B');
    data.push_back('B');
    put32(data, 3);
    data.insert(data.end(), {'A', 'A', 'A'});
    std::vector<UInt8> map(16, 0);
    map.insert(map.end(), 8, 0);
    // Offsets from the start of the map: the type list at 28, and the names at 30 + 8 + 24 = 62,
    // after one type record and two references of 12 bytes.
    put16(map, 28);
    put16(map, 30 + 8 + 24);
    put16(map, 0); /* one type */
    map.insert(map.end(), {'D', 'A', 'T', 'A'});
    // Again a count less one, so 1 means two references. Their offset, 10, runs from the type list
    // at 28 and not from the map: 2 bytes of count and 8 of type record put them at 38.
    put16(map, 1);
    put16(map, 10);
    put16(map, 7); /* id 7, named, data at 6 */
    put16(map, 0);
    map.insert(map.end(), {0x20, 0, 0, 6});
    put32(map, 0xDEADBEEF); /* junk in the handle slot must be ignored */
    put16(map, 9); /* id 9, no name, data at 0 */
    // 0xFFFF marks a reference without a name; 0 would mean the first name in the list.
    put16(map, 0xFFFF);
    map.insert(map.end(), {0, 0, 0, 0});
    put32(map, 0);
    map.insert(map.end(), {4, 'n', 'a', 'm', 'e'});
    const std::uint32_t map_off = 256 + static_cast<std::uint32_t>(data.size());
    std::vector<UInt8> header;
    put32(header, 256);
    put32(header, map_off);
    put32(header, static_cast<std::uint32_t>(data.size()));
    put32(header, static_cast<std::uint32_t>(map.size()));
    // The header can be written only now that both sizes are known, and it goes to the fork and to
    // the map's first 16 bytes.
    std::copy(header.begin(), header.end(), f.begin());
    std::copy(header.begin(), header.end(), map.begin());
    f.insert(f.end(), data.begin(), data.end());
    f.insert(f.end(), map.begin(), map.end());
    return f;
}

TEST(ResFormat, AForkMadeOutsideIsParsedAsItsLayoutSays)
{
    const std::vector<UInt8> f = hand_made_fork();
    std::vector<lg::ResFileEntry> entries;
    ASSERT_EQ(lg::resfile_parse(f.data(), f.size(), entries), noErr);
    ASSERT_EQ(entries.size(), 2u);
    // Entries come in the order of the references, not of their data: ID 7 is first although its
    // bytes lie second.
    EXPECT_EQ(entries[0].type, four_cc("DATA"));
    EXPECT_EQ(entries[0].id, 7);
    EXPECT_TRUE(entries[0].has_name);
    EXPECT_EQ(entries[0].name, "name");
    EXPECT_EQ(entries[0].attrs, 0x20);
    ASSERT_TRUE(entries[0].data_valid);
    EXPECT_EQ(std::string(entries[0].data, entries[0].data + entries[0].data_size), "AAA");
    EXPECT_EQ(entries[1].id, 9);
    EXPECT_FALSE(entries[1].has_name);
    EXPECT_EQ(std::string(entries[1].data, entries[1].data + entries[1].data_size), "BB");
}

/* ---- Damaged maps ----------------------------------------------------------- */

struct Damage {
    const char *what;
    // Changes the fork in place and may shorten it.
    std::function<void(std::vector<UInt8> &)> apply;
};

void set16(std::vector<UInt8> &f, std::size_t at, std::uint16_t v)
{
    // at() throws on a position outside the fork, so a miscounted offset fails the test and does
    // not write elsewhere.
    f.at(at) = static_cast<UInt8>(v >> 8);
    f.at(at + 1) = static_cast<UInt8>(v);
}

void set32(std::vector<UInt8> &f, std::size_t at, std::uint32_t v)
{
    set16(f, at, static_cast<std::uint16_t>(v >> 16));
    set16(f, at + 2, static_cast<std::uint16_t>(v));
}

TEST(ResFormat, DamagedMapsAreRefusedWithMapReadErr)
{
    const std::vector<UInt8> good = hand_made_fork();
    // From here, 30 is the type record, with its count at +4 and reference offset at +6, and 38
    // the first reference, with its name offset at +2. The last five bytes of the fork are the
    // name "name" with its length byte, which one case raises from 4 to 200.
    const std::size_t map = u32(good, 4);
    const Damage cases[] = {
        {"data offset not 256", [](auto &f) { set32(f, 0, 512); }},
        {"map does not follow the data", [&](auto &f) { set32(f, 4, static_cast<std::uint32_t>(map + 2)); }},
        {"huge map length", [](auto &f) { set32(f, 12, 0x7FFFFFF0); }},
        {"map length past the fork", [](auto &f) { set32(f, 12, u32(f, 12) + 1); }},
        {"truncated fork", [](auto &f) { f.resize(f.size() - 5); }},
        {"type list offset not 28", [&](auto &f) { set16(f, map + 24, 30); }},
        {"name list offset too small", [&](auto &f) { set16(f, map + 26, 20); }},
        {"name list offset past the map", [&](auto &f) { set16(f, map + 26, 0x4000); }},
        {"201 types", [&](auto &f) { set16(f, map + 28, 200); }},
        {"negative type count", [&](auto &f) { set16(f, map + 28, 0xFFF0); }},
        {"reference list not after the types", [&](auto &f) { set16(f, map + 30 + 6, 12); }},
        {"more references than the lists hold", [&](auto &f) { set16(f, map + 30 + 4, 5); }},
        {"wild name offset", [&](auto &f) { set16(f, map + 38 + 2, 0x7000); }},
        {"name running past the map", [&](auto &f) { f.at(f.size() - 5) = 200; }},
    };
    for (const Damage &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so that one damage is tested at a time.
        std::vector<UInt8> f = good;
        c.apply(f);
        /* A copy exactly as long as the damaged fork: ASan sees any read
         * past it. */
        std::vector<UInt8> exact(f.begin(), f.end());
        exact.shrink_to_fit();
        std::vector<lg::ResFileEntry> entries;
        EXPECT_EQ(lg::resfile_parse(exact.data(), exact.size(), entries), mapReadErr);
        // A refused map must leave no half-read entries behind.
        EXPECT_TRUE(entries.empty());
    }
}

TEST(ResFormat, TwoHundredTypesOpenAndTenThousandReferencesDoNot)
{
    std::vector<lg::ResFileItem> items;
    for (int t = 0; t < 200; ++t) {
        lg::ResFileItem it;
        // Adding 0 to 199 changes only the last byte, which gives 200 different types.
        it.type = 0x41414100u + static_cast<ResType>(t);
        it.id = 1;
        items.push_back(it);
    }
    std::vector<UInt8> fork = build_fork(items);
    std::vector<lg::ResFileEntry> entries;
    EXPECT_EQ(lg::resfile_parse(fork.data(), fork.size(), entries), noErr);
    EXPECT_EQ(entries.size(), 200u);

    /* A 201st type cannot be written, nor a 10,000th reference. */
    lg::ResFileItem extra;
    extra.type = four_cc("ZZZZ");
    items.push_back(extra);
    std::vector<UInt8> out;
    std::string error;
    EXPECT_FALSE(lg::resfile_build(items, out, &error));
    EXPECT_EQ(error, "more than 200 resource types");
    // One type and the IDs 0 to 9999, without duplicates, so that the number of resources is the
    // only limit passed.
    std::vector<lg::ResFileItem> many(10000);
    for (std::size_t i = 0; i < many.size(); ++i) {
        many[i].type = four_cc("MANY");
        many[i].id = static_cast<SInt16>(i);
    }
    EXPECT_FALSE(lg::resfile_build(many, out, &error));
    EXPECT_EQ(error, "more than 9999 resources");

    /* A map that claims 10,000 references of a type is refused: its lists
     * cannot hold them. */
    fork = build_fork({item("MANY", 1, {1})});
    const std::size_t map = u32(fork, 4);
    // Stored less one, 9999 claims 10,000 references where the map has room for one.
    set16(fork, map + 30 + 4, 9999);
    EXPECT_EQ(lg::resfile_parse(fork.data(), fork.size(), entries), mapReadErr);
}

TEST(ResFormat, DataExtentsAreCheckedAgainstTheDataArea)
{
    struct Case {
        std::uint32_t offset, data_length, word;
        OSErr want;
    } const cases[] = {
        {0, 10, 6, noErr},       {0, 10, 7, mapReadErr},         {7, 10, 0, mapReadErr},
        {6, 10, 0, noErr},       {0xFFFFFF, 0x1000000, 0, mapReadErr}, {0, 10, 0xFFFFFFFF, mapReadErr},
    };
    // A block fits when offset + 4 + word is at most the data length: 0 + 4 + 6 = 10 passes, 7 + 4
    // + 0 = 11 does not. With the word 0xFFFFFFFF a 32-bit sum would wrap round to 3 and seem to
    // fit, so that case must be refused as well.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(lg::resfile_check_extent(c.offset, c.data_length, c.word), c.want);
    }
}

} // namespace
} // namespace lorvo_test
