/* Colour matching: inverse tables against a brute-force nearest search,
 * Color2Index against a model of its algorithm, direct pixels, seeds and
 * the lookup cache. */
#include "tests/quickdraw/colour_test_support.h"

#include <mac/Quickdraw.h>
#include <mac/QDOffscreen.h>

#include "tests/traps/trap_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace lorvo_test {
namespace {

using ColourMatch = ColourTest;

/* The entry nearest (squared Euclidean, high bytes) to each cell's centre,
 * the lowest index on ties. */
std::vector<UInt8> brute_force_itab(const ColorTable &t, int res)
{
    // x is the width of a cell in high-byte units and n the number of cells along an axis.
    // Resolution 4 gives 16 cells of width 16 and 4096 bytes in all.
    const int x = 1 << (8 - res);
    const int n = 1 << res;
    std::vector<UInt8> out(static_cast<std::size_t>(1) << (3 * res), 0);
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b) {
                // At resolution 4 the cell with r = 3 covers the high bytes 48 to 63 and has its
                // centre at 56.
                const int cr = r * x + x / 2, cg = g * x + x / 2, cb = b * x + x / 2;
                long best = -1;
                int at = 0;
                // ctSize is the last index, so an empty table with -1 skips the loop and leaves
                // the cell at 0.
                for (int i = 0; i <= t.ctSize; ++i) {
                    const int dr = cr - (t.ctTable[i].rgb.red >> 8), dg = cg - (t.ctTable[i].rgb.green >> 8),
                              db = cb - (t.ctTable[i].rgb.blue >> 8);
                    const long d = static_cast<long>(dr) * dr + static_cast<long>(dg) * dg + static_cast<long>(db) * db;
                    // The strict comparison keeps the earlier entry on a tie, and a negative best
                    // means that nothing has been measured yet.
                    if (best < 0 || d < best) {
                        best = d;
                        at = i;
                    }
                }
                // Red takes the highest bits of the index: at resolution 4 the cell 1, 2, 3 lies
                // at 0x123.
                out[(static_cast<std::size_t>(r) << (2 * res)) | (static_cast<std::size_t>(g) << res) |
                    static_cast<std::size_t>(b)] = static_cast<UInt8>(at);
            }
    return out;
}

// Copies the cells out so that they can be compared as a whole. res must be the one the table was
// built with, as it alone decides how many bytes are read.
std::vector<UInt8> itab_bytes(ITabHandle h, int res)
{
    return std::vector<UInt8>((**h).iTTable, (**h).iTTable + (std::size_t{1} << (3 * res)));
}

/* Tables to match against: the System's 8-bit and 4-bit tables, random
 * colours with repeats, and a crowd of colours in one corner. */
std::vector<CTabHandle> sample_tables(std::mt19937 &rng)
{
    // The caller disposes of the tables. The generator comes from the caller too, so the colours
    // depend on what was drawn from it before.
    std::vector<CTabHandle> tables = {GetCTable(8), GetCTable(4), GetCTable(36)};
    std::uniform_int_distribution<int> d(0, 65535);
    std::vector<RGBColor> random;
    for (int i = 0; i < 60; ++i)
        random.push_back({static_cast<UInt16>(d(rng)), static_cast<UInt16>(d(rng)), static_cast<UInt16>(d(rng))});
    // The copies become entries 60 and 61. Their colours tie with entries 3 and 10, which must win
    // as the lower indices.
    random.push_back(random[3]);
    random.push_back(random[10]);
    tables.push_back(ColourTest::make_table(random));
    std::vector<RGBColor> corner;
    // High bytes stay at 0x2F or below. At resolution 3 a cell is 32 wide, so the 200 colours
    // crowd into at most eight cells and many entries are hidden behind others.
    std::uniform_int_distribution<int> small(0, 0x2FFF);
    for (int i = 0; i < 200; ++i)
        corner.push_back({static_cast<UInt16>(small(rng)), static_cast<UInt16>(small(rng)), static_cast<UInt16>(small(rng))});
    tables.push_back(ColourTest::make_table(corner));
    return tables;
}

TEST_F(ColourMatch, InverseTablesEqualTheNearestEntryOfEveryCell)
{
    make_device(131);
    for (CTabHandle t : sample_tables(rng_)) {
        ASSERT_NE(t, nullptr);
        for (SInt16 res = 3; res <= 5; ++res) {
            SCOPED_TRACE(testing::Message() << "size " << (**t).ctSize + 1 << " res " << res);
            // The handle starts with no bytes, so MakeITable has to size it itself.
            auto itab = reinterpret_cast<ITabHandle>(NewHandle(0));
            MakeITable(t, itab, res);
            EXPECT_EQ(QDError(), noErr);
            // Asserted rather than expected, because the following lines read the header and the
            // cells up to this size.
            ASSERT_EQ(GetHandleSize(reinterpret_cast<Handle>(itab)), static_cast<Size>(lg_qd_itab_bytes(res)));
            EXPECT_EQ((**itab).iTabRes, res);
            // The inverse table carries the seed of its colour table; a difference between the two
            // later tells Color2Index to rebuild.
            EXPECT_EQ((**itab).iTabSeed, (**t).ctSeed);
            EXPECT_EQ(itab_bytes(itab, res), brute_force_itab(**t, res));
            /* An entry is marked shared exactly when another entry's own
             * cell names it. */
            const ColorTable &c = **t;
            std::vector<bool> shared(static_cast<std::size_t>(c.ctSize) + 1, false);
            for (int i = 0; i <= c.ctSize; ++i) {
                // Looks up the cell that entry i's own colour falls into. If it names k instead, i
                // cannot be found through the inverse table and k has to carry the mark.
                const UInt8 k = (**itab).iTTable[lg_qd_itable_index(c.ctTable[i].rgb, res)];
                if (k != i)
                    shared[k] = true;
            }
            // Checked in both directions. The same table goes through three resolutions, so a mark
            // left from the previous one would fail here as well.
            for (int i = 0; i <= c.ctSize; ++i)
                EXPECT_EQ((static_cast<UInt16>(c.ctTable[i].value) & 0x2000) != 0, shared[static_cast<std::size_t>(i)])
                    << i;
            DisposeHandle(reinterpret_cast<Handle>(itab));
        }
        DisposeCTable(t);
    }
}

TEST_F(ColourMatch, TwoIdenticalColoursLeaveEveryCellToTheFirst)
{
    make_device(131);
    CTabHandle t = make_table({{0x8000, 0x8000, 0x8000}, {0x8000, 0x8000, 0x8000}});
    auto itab = reinterpret_cast<ITabHandle>(NewHandle(0));
    MakeITable(t, itab, 4);
    const std::vector<UInt8> bytes = itab_bytes(itab, 4);
    // The two entries are equally far from each centre, so the lower index has to win throughout.
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](UInt8 b) { return b == 0; }));
    DisposeHandle(reinterpret_cast<Handle>(itab));
    DisposeCTable(t);
}

TEST_F(ColourMatch, ResolutionsOutsideThreeToFiveChangeNothing)
{
    make_device(131);
    CTabHandle t = GetCTable(4);
    auto itab = reinterpret_cast<ITabHandle>(NewHandleClear(sizeof(ITab)));
    (**itab).iTabSeed = 99;
    // A value that a successful call would replace with noErr. It shows that a refused resolution
    // does not touch the error at all, just as 99 shows it for the seed.
    lg_qd_err = -1;
    for (SInt16 res : {6, 2, -1, 9}) {
        MakeITable(t, itab, res);
        EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(itab)), static_cast<Size>(sizeof(ITab)));
        EXPECT_EQ((**itab).iTabSeed, 99);
        EXPECT_EQ(QDError(), -1);
    }
    DisposeHandle(reinterpret_cast<Handle>(itab));
    DisposeCTable(t);
}

TEST_F(ColourMatch, AnEmptyTableGivesZeroCellsAndOneEntryGivesItsOwn)
{
    make_device(131);
    CTabHandle empty = make_table({});
    ASSERT_EQ((**empty).ctSize, -1);
    CTabHandle one = make_table({{0x1234, 0xF000, 0x0F00}});
    // Both tables give zeros, but for different reasons: the empty one has no entry to name, and
    // the other has its single entry at index 0.
    for (CTabHandle t : {empty, one}) {
        auto itab = reinterpret_cast<ITabHandle>(NewHandle(0));
        MakeITable(t, itab, 3);
        EXPECT_EQ(QDError(), noErr);
        const std::vector<UInt8> bytes = itab_bytes(itab, 3);
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](UInt8 b) { return b == 0; }));
        DisposeHandle(reinterpret_cast<Handle>(itab));
        DisposeCTable(t);
    }
}

// Stands in for the trap: the handle keeps its size and the failure shows in MemErr alone, as the
// procedure returns nothing.
void failing_sethandlesize(Handle, Size)
{
    MemErr = memFullErr;
}

// Reports the failure both ways, by the null result and through MemErr.
Ptr failing_newptr(Size)
{
    MemErr = memFullErr;
    return nullptr;
}

TEST_F(ColourMatch, AFailedAllocationLeavesMemFull)
{
    make_device(131);
    CTabHandle t = GetCTable(4);
    auto itab = reinterpret_cast<ITabHandle>(NewHandleClear(sizeof(ITab)));
    // The trap's procedure is replaced for the one call and put back right after it, so the later
    // allocations and disposals run normally.
    lg_trap_proc saved = slot_of(0xA024);
    slot_of(0xA024) = reinterpret_cast<lg_trap_proc>(&failing_sethandlesize);
    MakeITable(t, itab, 4);
    slot_of(0xA024) = saved;
    EXPECT_EQ(QDError(), memFullErr);
    // The resize failed before the header was written: the resolution is still the 0 of the
    // cleared handle.
    EXPECT_EQ((**itab).iTabRes, 0);

    saved = slot_of(0xA11E);
    // The second round lets the resize succeed and fails the pointer allocation instead, to reach
    // the other error path.
    slot_of(0xA11E) = reinterpret_cast<lg_trap_proc>(&failing_newptr);
    MakeITable(t, itab, 4);
    slot_of(0xA11E) = saved;
    EXPECT_EQ(QDError(), memFullErr);
    DisposeHandle(reinterpret_cast<Handle>(itab));
    DisposeCTable(t);
}

/* Color2Index as its algorithm says, from the device's inverse table. */
SInt32 model_color2index(GDHandle gd, const RGBColor &rgb)
{
    // The inverse table is taken as it stands, so the device must have built it for the current
    // colour table before the model is asked.
    const ColorTable &t = **(**(**gd).gdPMap).pmTable;
    const ITab &it = **(**gd).gdITable;
    SInt32 chosen = it.iTTable[lg_qd_itable_index(rgb, it.iTabRes)];
    // The distance is the largest difference of the three components at full 16 bits, unlike the
    // squared distance of high bytes that fills the inverse table.
    auto dist = [&](int i) {
        const RGBColor &c = t.ctTable[i].rgb;
        return std::max({std::abs(c.red - rgb.red), std::abs(c.green - rgb.green), std::abs(c.blue - rgb.blue)});
    };
    // The table's own candidate is final unless it is marked shared, when a hidden entry may be
    // closer, or the colour table has just two entries.
    if ((static_cast<UInt16>(t.ctTable[chosen].value) & 0x2000) || t.ctSize == 1) {
        int best = dist(chosen);
        // Stops at an exact match. An entry that is equally far does not replace the candidate.
        for (int i = 0; i <= t.ctSize && best; ++i)
            if (dist(i) < best) {
                best = dist(i);
                chosen = i;
            }
    }
    const bool white_first = t.ctTable[0].rgb.red == 0xFFFF && t.ctTable[0].rgb.green == 0xFFFF &&
                             t.ctTable[0].rgb.blue == 0xFFFF;
    // Black and white are expected at the two ends. With white first, white is 0 and black is
    // ctSize; otherwise they change places.
    const SInt32 white = white_first ? 0 : t.ctSize, black = white_first ? t.ctSize : 0;
    const RGBColor &e = t.ctTable[chosen].rgb;
    auto reserved = [&](int i) { return (static_cast<UInt16>(t.ctTable[i].value) & 0x4000) != 0; };
    // Whatever black entry was found, the answer is the black end. In a 256-entry table with white
    // first, black at entry 5 answers 255, unless entry 255 carries the 0x4000 mark.
    if (e.red == 0 && e.green == 0 && e.blue == 0 && !reserved(black))
        return black;
    if (e.red == 0xFFFF && e.green == 0xFFFF && e.blue == 0xFFFF && !reserved(white))
        return white;
    return chosen;
}

TEST_F(ColourMatch, Color2IndexFollowsItsAlgorithmForRandomColours)
{
    struct Case {
        const char *name;
        // A function rather than a finished table, so that the table is made after the device of
        // its case.
        std::function<CTabHandle()> table;
        SInt16 res;
    };
    std::mt19937 rng(7);
    const Case cases[] = {
        {"System 8-bit", [] { return GetCTable(8); }, 4},
        {"System 4-bit", [] { return GetCTable(4); }, 4},
        {"crowded, black not first and reserved",
         [&rng] {
             // Entry 0 is a reserved black, white comes at 121 and a second black at 122. As entry
             // 0 is not white, the model takes 0 as the black end, which is reserved and so not
             // substituted, and 122 as the white end.
             std::vector<RGBColor> c = {{0, 0, 0}};
             std::uniform_int_distribution<int> d(0, 65535);
             for (int i = 0; i < 120; ++i)
                 c.push_back({static_cast<UInt16>(d(rng)), static_cast<UInt16>(d(rng)), static_cast<UInt16>(d(rng))});
             c.push_back({0xFFFF, 0xFFFF, 0xFFFF});
             c.push_back({0, 0, 0});
             CTabHandle h = make_table(c);
             (**h).ctTable[0].value = 0x4000;
             return h;
         },
         3},
        {"two entries", [] { return make_table({{0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0}}); }, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GDHandle gd = make_device(131);
        CTabHandle t = c.table();
        CTabHandle old = (**(**gd).gdPMap).pmTable;
        (**(**gd).gdPMap).pmTable = t;
        // Disposed of after the device points to the new table, which from then on belongs to the
        // device.
        DisposeCTable(old);
        (**gd).gdResPref = c.res;
        RGBColor first = random_colour();
        Color2Index(&first); /* builds the inverse table */
        // With another seed the model would read an inverse table made for different colours, and
        // the comparison would mean nothing.
        ASSERT_EQ((**(**gd).gdITable).iTabSeed, (**t).ctSeed);
        int mismatches = 0;
        for (int i = 0; i < 100000; ++i) {
            /* Repeats now and then, so that the cache answers some. */
            const RGBColor rgb = (i % 7 == 3) ? first : random_colour();
            // The colour of i = 0 is asked again at i = 3, that of i = 7 at i = 10, and so on.
            if (i % 7 == 0)
                first = rgb;
            // The first four mismatches are printed in full and the rest are counted.
            if (Color2Index(&rgb) != model_color2index(gd, rgb) && ++mismatches < 5)
                ADD_FAILURE() << rgb.red << " " << rgb.green << " " << rgb.blue;
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(ColourMatch, TheClosestOfTwoColoursInOneCellWins)
{
    GDHandle gd = make_device(131);
    // At resolution 4 the high bytes 0x80 and 0x84 fall into the same cell, with its centre at
    // 0x88. Entry 2 is nearer to it and is named there, so it is marked shared and entry 1 can be
    // reached by the search alone.
    CTabHandle t = make_table({{0xFFFF, 0xFFFF, 0xFFFF}, {0x8000, 0x8000, 0x8000}, {0x8400, 0x8000, 0x8000},
                               {0, 0, 0}});
    (**(**gd).gdPMap).pmTable = t;
    RGBColor a = {0x8000, 0x8000, 0x8000}, b = {0x8400, 0x8000, 0x8000}, between = {0x8200, 0x8000, 0x8000};
    EXPECT_EQ(Color2Index(&a), 1);
    EXPECT_EQ(Color2Index(&b), 2);
    /* Equally far by the largest difference: the inverse table's own
     * candidate stays. */
    const UInt8 candidate = (**(**gd).gdITable).iTTable[lg_qd_itable_index(between, 4)];
    EXPECT_EQ(Color2Index(&between), candidate);
}

TEST_F(ColourMatch, AnEntryChangedUnderTheCacheIsLookedUpAfresh)
{
    GDHandle gd = make_device(131);
    CTabHandle t = make_table({{0xFFFF, 0xFFFF, 0xFFFF}, {0xFFFF, 0, 0}, {0, 0xFFFF, 0}, {0, 0, 0}});
    (**(**gd).gdPMap).pmTable = t;
    const RGBColor red = {0xFFFF, 0, 0};
    EXPECT_EQ(Color2Index(&red), 1);
    // The second call can be answered from the cache, which is the state the change below has to
    // upset.
    EXPECT_EQ(Color2Index(&red), 1);
    /* The entry turns black without a new seed: the cached answer is stale
     * and the black index answers now. */
    (**t).ctTable[1].rgb = {0, 0, 0};
    // The inverse table still names entry 1, which is now black. White is at 0, so black answers
    // with the last index, 3.
    EXPECT_EQ(Color2Index(&red), 3);
    /* A new seed rebuilds the inverse table. */
    (**t).ctTable[1].rgb = {0xFFFF, 0, 0};
    // The new seed no longer matches the one in the inverse table, and that is what makes the next
    // lookup rebuild it.
    CTabChanged(t);
    EXPECT_EQ(Color2Index(&red), 1);
}

TEST_F(ColourMatch, WithoutAnInverseTableWhiteIsZeroAndEverythingElseOne)
{
    GDHandle gd = make_device(131);
    // The field is cleared right after the disposal, so that the device does not keep a handle to
    // freed memory.
    DisposeHandle(reinterpret_cast<Handle>((**gd).gdITable));
    (**gd).gdITable = nullptr;
    const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF}, grey = {0x8000, 0x8000, 0x8000};
    EXPECT_EQ(Color2Index(&white), 0);
    EXPECT_EQ(Color2Index(&grey), 1);
}

TEST_F(ColourMatch, AnInverseTableOfNoResolutionIsNeverRead)
{
    /* An indexed device whose preferred resolution is none: its 8-byte
     * inverse table is never built, and never read past its end. */
    GDHandle gd = make_device(131);
    (**gd).gdResPref = 0;
    const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF}, red = {0xFFFF, 0, 0};
    EXPECT_EQ(Color2Index(&white), 0);
    EXPECT_EQ(Color2Index(&red), 1);
    EXPECT_FALSE(RealColor(&red));
    // The handle still has the size of a bare ITab, so none of the three lookups built a table in
    // it.
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>((**gd).gdITable)), static_cast<Size>(sizeof(ITab)));
}

TEST_F(ColourMatch, OnlyTheFirst256EntriesOfALongRampAreNamed)
{
    make_device(131);
    CTabHandle ramp = GetCTable(41); /* 512 greys */
    ASSERT_NE(ramp, nullptr);
    auto itab = reinterpret_cast<ITabHandle>(NewHandle(0));
    // A cell is one byte and can name the indices 0 to 255.
    MakeITable(ramp, itab, 4);
    EXPECT_EQ(QDError(), noErr);
    /* Black, the last entry, is beyond what a cell can name: the darkest
     * cell takes the darkest of the first 256 (254 and 255 share their
     * high byte, the first wins), the brightest the grey at its centre. */
    EXPECT_EQ((**itab).iTTable[0], 254);
    // The last cell is 15, 15, 15, with its centre at the high byte 248.
    EXPECT_EQ((**itab).iTTable[(std::size_t{1} << 12) - 1], 15);
    DisposeHandle(reinterpret_cast<Handle>(itab));
    DisposeCTable(ramp);
}

TEST_F(ColourMatch, Index2ColorReadsTheTableAndEntryZeroOutOfRange)
{
    make_device(130);
    RGBColor c{};
    Index2Color(6, &c);
    EXPECT_EQ(c.blue, 0xD400);
    // The device has 16 entries, so 16 is the first index past the end. It and the negative index
    // both answer entry 0, which is white.
    Index2Color(16, &c);
    EXPECT_EQ(c.red, 0xFFFF);
    Index2Color(-3, &c);
    EXPECT_EQ(c.green, 0xFFFF);
}

TEST_F(ColourMatch, DirectPixelsRoundTripInEveryByteOrder)
{
    set_visual(2, 1);
    GDHandle gd = make_device(133);
    struct Case {
        SInt32 order;
        UInt32 packed; /* of red 0x12xx, green 0x34xx, blue 0x56xx */
    };
    // The low bytes AB, CD and EF are dropped. Orders 0 and 1 pack alike, 2 puts red lowest, and 3
    // and 4 leave the lowest byte 0 in place of the highest.
    const Case cases[] = {{0, 0x00123456}, {1, 0x00123456}, {2, 0x00563412}, {3, 0x12345600}, {4, 0x56341200}};
    const RGBColor rgb = {0x12AB, 0x34CD, 0x56EF};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        (**(**gd).gdPMap).pmReserved = c.order;
        EXPECT_EQ(static_cast<UInt32>(Color2Index(&rgb)), c.packed);
        for (int i = 0; i < 1000; ++i) {
            const RGBColor in = random_colour();
            RGBColor out{};
            Index2Color(Color2Index(&in), &out);
            // A byte comes back repeated in both halves of the word: 0x12 * 257 is 0x1212.
            ASSERT_EQ(out.red, (in.red >> 8) * 257);
            ASSERT_EQ(out.green, (in.green >> 8) * 257);
            ASSERT_EQ(out.blue, (in.blue >> 8) * 257);
        }
    }
}

/* The visual's own masks (5, 6 and 5 bits) are the 16-bit device suite's,
 * on a real X server of that depth; a 24-bit visual's masks are not a
 * 16-bit pixel's. */
TEST_F(ColourMatch, SixteenBitPixelsWithoutVisualMasksAreFiveFiveFive)
{
    set_visual(2, 1);
    make_device(132);
    const RGBColor red = {0xFFFF, 0, 0}, blue = {0, 0, 0xFFFF};
    // Five set bits from bit 10 make 0x7C00, which leaves the top bit of the pixel clear.
    EXPECT_EQ(Color2Index(&red), 0x7C00);
    EXPECT_EQ(Color2Index(&blue), 0x001F);
}

// Ignores its input, so the result can be told from an ordinary complement. Returning true makes
// InvertColor take its colour.
Boolean complement_to_red(RGBColor *rgb)
{
    *rgb = {0xFFFF, 0, 0};
    return true;
}

TEST_F(ColourMatch, InvertColorComplementsAndSnapsToTheDevice)
{
    make_device(131);
    RGBColor c = {0xFFFF, 0xFFFF, 0xFFFF};
    InvertColor(&c);
    EXPECT_EQ(c.red, 0);
    EXPECT_EQ(c.blue, 0);
    c = {0x1000, 0x2000, 0x3000};
    // The complement by component: 0xFFFF - 0x1000 is 0xEFFF. The next line takes it through the
    // device's table, since InvertColor answers a colour the device has.
    RGBColor want = {0xEFFF, 0xDFFF, 0xCFFF};
    Index2Color(Color2Index(&want), &want);
    InvertColor(&c);
    EXPECT_EQ(c.red, want.red);
    EXPECT_EQ(c.green, want.green);
    EXPECT_EQ(c.blue, want.blue);
    AddComp(&complement_to_red);
    c = {0x1000, 0x2000, 0x3000};
    InvertColor(&c);
    EXPECT_EQ(c.red, 0xFFFF);
    EXPECT_EQ(c.green, 0);
    // Removed again, so that later calls of InvertColor in this process do not go through it.
    DelComp(&complement_to_red);
}

TEST_F(ColourMatch, RealColorIsTrueWhereTheCellHoldsAnEntryOtherThanZero)
{
    make_device(130);
    const RGBColor white = {0xFFFF, 0xFFFF, 0xFFFF}, black = {0, 0, 0}, blue = {0, 0, 0xD400};
    // White is entry 0, and a cell holding 0 counts as no match even though the colour is there
    // exactly.
    EXPECT_FALSE(RealColor(&white));
    EXPECT_TRUE(RealColor(&black));
    EXPECT_TRUE(RealColor(&blue));
}

TEST_F(ColourMatch, GetSubTableMarksTheTargetAndLeavesTheColoursAlone)
{
    make_device(131);
    CTabHandle mine = make_table({{0x1111, 0x2222, 0x3333}});
    (**mine).ctTable[0].value = 7;
    CTabHandle target = make_table({{0x8000, 0x8000, 0x8000}, {0x8100, 0x8000, 0x8000}});
    // The 7 set above is a marker that shows whether the call writes to the values of the first
    // table.
    GetSubTable(mine, 4, target);
    EXPECT_EQ((**mine).ctTable[0].value, 7);
    /* The second colour lies nearer the centre of the cell they share. */
    EXPECT_EQ(static_cast<UInt16>((**target).ctTable[0].value) & 0x2000, 0);
    // At resolution 4 the high bytes 0x80 and 0x81 share the cell with its centre at 0x88. Entry
    // 0's own cell therefore names entry 1, and the mark goes to the entry that is named.
    EXPECT_EQ(static_cast<UInt16>((**target).ctTable[1].value) & 0x2000, 0x2000);
    DisposeCTable(mine);
    DisposeCTable(target);
}

TEST_F(ColourMatch, SeedsCountUpAndChangedTablesTakeOne)
{
    const SInt32 s = GetCTSeed();
    EXPECT_EQ(GetCTSeed(), s + 1);
    CTabHandle t = make_table({{0, 0, 0}});
    CTabChanged(t);
    // The second GetCTSeed took s + 1 and the new table s + 2, which leaves s + 3 for the change.
    EXPECT_EQ((**t).ctSeed, s + 3);
    CTabChanged(nullptr);
    // A null table uses up no seed.
    EXPECT_EQ(TableSeed, s + 3);
    DisposeCTable(t);
}

TEST_F(ColourMatch, AChangedPixelPatternIsExpandedAgain)
{
    GDHandle gd = make_device(131);
    PixPatHandle pp = NewPixPat();
    // A new pattern starts with 0 here, so the -1 after PixPatChanged is the call's own doing. -1
    // marks the expanded pattern as out of date.
    EXPECT_EQ((**pp).patXValid, 0);
    PixPatChanged(pp);
    EXPECT_EQ((**pp).patXValid, -1);
    PixPatChanged(nullptr);
    /* Ports and devices keep nothing derived: their calls change nothing. */
    const GDevice before = **gd;
    GDeviceChanged(gd);
    PortChanged(nullptr);
    EXPECT_EQ(std::memcmp(&before, *gd, sizeof before), 0);
    DisposePixPat(pp);
}

} // namespace
} // namespace lorvo_test
