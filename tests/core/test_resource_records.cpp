/* Layout descriptors and the record converters: packed Mac records against
 * native ones, and the nine resource types decoded into native records. */
#include "tests/core/test_resource_support.h"

#include "toolbox/core/align.h"

#include <mac/Controls.h>
#include <mac/Dialogs.h>
#include <mac/Icons.h>
#include <mac/Menus.h>
#include <mac/Palettes.h>
#include <mac/Windows.h>

#include <cstring>

namespace lorvo_test {
namespace {

// Packed, the long starts at offset 2, after one pad byte, so the record takes 6 bytes. Where a
// 32-bit integer needs 4-byte alignment, the native compiler puts it at offset 4 and the struct
// takes 8. The two sizes must differ for the round trip below to prove that bytes really move.
struct CharLong {
    char c;
    SInt32 l;
};

// Must list the members of CharLong in declaration order, because the tests read the unpacked
// bytes through that struct.
const lg_align_word kCharLong[] = {kLgAlignChar, kLgAlignLong, kLgAlignEnd};

TEST(ResAlign, ACharAndALongAreSixBytesPackedAndEightNative)
{
    EXPECT_EQ(lg_align_sizeof(kCharLong), 6);
    EXPECT_EQ(lg_align_native_sizeof(kCharLong), static_cast<SInt32>(sizeof(CharLong)));
    EXPECT_EQ(lg_align_sizeof(lg_align_STRUCT_ZONE), 54);
    // A pointer stays 4 bytes in the packed form whatever the host, while its native size follows
    // the build, for example 8 on a 64-bit one.
    const lg_align_word pointer[] = {kLgAlignPointer, kLgAlignEnd};
    EXPECT_EQ(lg_align_sizeof(pointer), 4);
    EXPECT_EQ(lg_align_native_sizeof(pointer), static_cast<SInt32>(sizeof(void *)));
    // Three array markers in a row give a size of 0, not the 8 bytes that 2 x 2 x 2 chars would
    // take.
    const lg_align_word three_dims[] = {kLgAlignArray, kLgAlignArray, kLgAlignArray, kLgAlignChar, 2, 2, 2, 0};
    EXPECT_EQ(lg_align_sizeof(three_dims), 0);
}

class ResAlignHandles : public MemoryTest {};

TEST_F(ResAlignHandles, RecordsRoundTripThroughUnpackAndPack)
{
    // Big-endian input: the char, its pad byte, then the long 0x12345678. The pad is zero because
    // the final comparison covers all eight bytes, so packing has to give a zero back there.
    const UInt8 mac[] = {'x', 0, 0x12, 0x34, 0x56, 0x78, 0xEE, 0xFF}; /* two bytes beyond the record */
    Handle h = NewHandle(sizeof mac);
    std::memcpy(*h, mac, sizeof mac);
    ASSERT_EQ(lg_align_unpack(h, kCharLong), noErr);
    // The 6 packed bytes become 8 and the two extra bytes are carried along behind them, making
    // 10.
    ASSERT_EQ(GetHandleSize(h), static_cast<Size>(sizeof(CharLong) + 2));
    const auto *rec = reinterpret_cast<const CharLong *>(*h);
    EXPECT_EQ(rec->c, 'x');
    EXPECT_EQ(rec->l, 0x12345678);
    EXPECT_EQ(static_cast<UInt8>((*h)[sizeof(CharLong)]), 0xEE);
    /* A second unpack converts nothing. */
    ASSERT_EQ(lg_align_unpack(h, kCharLong), noErr);
    // Dereferences the handle afresh instead of reusing rec, since a call that may resize the
    // block can also move it. A second conversion would have swapped the long again.
    EXPECT_EQ(reinterpret_cast<const CharLong *>(*h)->l, 0x12345678);
    UInt8 copy[8] = {};
    // Yields the packed form in a separate buffer, 6 record bytes plus the 2 trailing ones, and
    // leaves the handle native: the pack below still has a conversion to do.
    EXPECT_EQ(lg_align_mac_bytes(h, copy, sizeof copy), 8);
    EXPECT_EQ(std::memcmp(copy, mac, sizeof mac), 0);
    ASSERT_EQ(lg_align_pack(h, kCharLong), noErr);
    ASSERT_EQ(GetHandleSize(h), static_cast<Size>(sizeof mac));
    EXPECT_EQ(std::memcmp(*h, mac, sizeof mac), 0);
    DisposeHandle(h);
}

/* ---- Record conversion ---------------------------------------------------- */

void put16(std::vector<UInt8> &b, int v)
{
    b.push_back(static_cast<UInt8>(v >> 8));
    b.push_back(static_cast<UInt8>(v));
}

// High half first, to match put16. The unsigned parameter keeps the shift free of sign extension
// for values such as 0xFFFFFFFB.
void put32(std::vector<UInt8> &b, std::uint32_t v)
{
    put16(b, static_cast<int>(v >> 16));
    put16(b, static_cast<int>(v & 0xFFFF));
}

// Edges go in as top, left, bottom, right, not as an origin and a size.
void rect(std::vector<UInt8> &b, int t, int l, int bo, int r)
{
    put16(b, t);
    put16(b, l);
    put16(b, bo);
    put16(b, r);
}

void append(std::vector<UInt8> &b, const std::vector<UInt8> &more)
{
    b.insert(b.end(), more.begin(), more.end());
}

/* A packed pixel map with its colour table at ctab. */
void pixmap(std::vector<UInt8> &b, int row_bytes, int height, std::uint32_t ctab)
{
    put32(b, 0);
    // The high bit of the row bytes marks a pixel map as opposed to a plain bitmap; the real row
    // length is in the bits below it.
    put16(b, row_bytes | 0x8000);
    rect(b, 0, 0, height, 8);
    put16(b, 0);
    put16(b, 0);
    put32(b, 0);
    put32(b, 0x480000);
    put32(b, 0x480000);
    put16(b, 0);
    put16(b, 8);
    put16(b, 1);
    put16(b, 8);
    put32(b, 0);
    // Offset of the colour table from the start of the whole resource, not from this map. The map
    // always takes 50 bytes, and callers add that number when they work out what follows it.
    put32(b, ctab);
    put32(b, 0);
}

// size is the index of the last entry, not a count: size 1 writes entries 0 and 1, and the table
// takes 8 + 8 * (size + 1) bytes, here 24. Red differs per entry (0x1111, 0x2222), so a reader
// that is off by one entry shows up.
void ctab(std::vector<UInt8> &b, int size)
{
    put32(b, 77);
    put16(b, 0x8000);
    put16(b, size);
    for (int i = 0; i <= size; ++i) {
        put16(b, i);
        put16(b, 0x1111 * (i + 1));
        put16(b, 0x2222);
        put16(b, 0x3333);
    }
}

std::vector<UInt8> a_clut()
{
    std::vector<UInt8> b;
    ctab(b, 1);
    return b;
}

// The fixed part is 14 bytes, up to and including the enable flags; the title and items follow it
// directly. The menu test subtracts that 14 from the length.
std::vector<UInt8> a_menu()
{
    std::vector<UInt8> b;
    put16(b, 130);
    put16(b, 5);
    put16(b, 6);
    put16(b, 63);
    put16(b, 0x1234); /* low half of the procedure: skipped */
    put32(b, 0xFFFFFFFB);
    append(b, pstr("File"));
    append(b, pstr("Open"));
    // Four attribute bytes for the item "Open", then the zero that ends the item list.
    b.insert(b.end(), {0, 0, 0, 0, 0});
    return b;
}

// A 16-byte header, the count and seven zero words, then 16 bytes per entry: three colour words,
// usage, tolerance and three zero words. Unlike a colour table, it stores the true number of
// entries.
std::vector<UInt8> a_pltt(int count)
{
    std::vector<UInt8> b;
    put16(b, count);
    for (int i = 0; i < 7; ++i)
        put16(b, 0);
    for (int i = 0; i < count; ++i) {
        put16(b, 0x1000 * (i + 1));
        put16(b, 0);
        put16(b, 0);
        put16(b, 2);
        put16(b, 0x100);
        for (int k = 0; k < 3; ++k)
            put16(b, 0);
    }
    return b;
}

// The parts carry no offsets and are found only by adding up sizes: 82 bytes of head, mask,
// bitmap, colour table, pixel data. Mask and bitmap are 4 row bytes x 32 rows = 128 each. A wrong
// size for one part shifts all those behind it.
std::vector<UInt8> a_cicn()
{
    std::vector<UInt8> b;
    pixmap(b, 8, 32, 0);
    put32(b, 0);
    put16(b, 4);
    rect(b, 0, 0, 32, 32);
    put32(b, 0);
    put16(b, 4);
    rect(b, 0, 0, 32, 32);
    put32(b, 0);
    b.insert(b.end(), 128, 0xF0); /* mask */
    b.insert(b.end(), 128, 0x0F); /* bitmap */
    ctab(b, 0);
    b.insert(b.end(), 8 * 32, 0x42); /* pixel data */
    return b;
}

/* A 'crsr' or 'ppat' head, its pixel map at map_at, pixel data, table. */
std::vector<UInt8> a_crsr(bool bad_data_offset)
{
    // Offsets count from the start of the resource. The head is 96 bytes, the map takes 50, so the
    // pixel data starts at 146; its 2 x 16 = 32 bytes put the colour table at 178.
    std::vector<UInt8> b;
    put16(b, 0x8001);
    put32(b, 96);
    // The whole resource is 202 bytes long, so 0x10000 points far beyond its end.
    put32(b, bad_data_offset ? 0x10000 : 96 + 50);
    put32(b, 0);
    put16(b, 0);
    put32(b, 0);
    b.insert(b.end(), 32, 0xAA);
    b.insert(b.end(), 32, 0x55);
    put16(b, 3);
    put16(b, 4);
    put32(b, 0);
    put32(b, 9);
    pixmap(b, 2, 16, 96 + 50 + 32);
    b.insert(b.end(), 32, 0x77);
    ctab(b, 1);
    return b;
}

class ResRecords : public ResourceTest {
protected:
    // Builds each resource byte by byte in packed big-endian form, so the expected values in the
    // tests do not depend on the converters.
    std::vector<lg::ResFileItem> system_items() override
    {
        std::vector<UInt8> dlog;
        rect(dlog, 40, 40, 140, 340);
        put16(dlog, 1);
        // Two flags, each a byte followed by a filler byte: visible is 1, the go-away flag is 0.
        dlog.insert(dlog.end(), {1, 0, 0, 0});
        put32(dlog, 0xFFFFFFFE);
        put16(dlog, 500);
        append(dlog, pstr("Find"));
        std::vector<UInt8> wind;
        rect(wind, 50, 60, 250, 460);
        put16(wind, 8);
        // The same flag and filler pair written as one word: the high byte holds the 1.
        put16(wind, 0x0100);
        put16(wind, 0);
        put32(wind, 42);
        append(wind, pstr("Sheet"));
        std::vector<UInt8> cntl;
        rect(cntl, 1, 2, 3, 4);
        put16(cntl, 5);
        put16(cntl, 0x0100);
        // Maximum comes before minimum in the resource.
        put16(cntl, 10);
        put16(cntl, 0);
        put16(cntl, 16);
        put32(cntl, 7);
        append(cntl, pstr("Scroll"));
        // The fixed part is 18 bytes, so 20 bytes keep the title's length byte, which says 5, and
        // just one of its letters.
        std::vector<UInt8> truncated_wind(wind.begin(), wind.begin() + 20);
        std::vector<UInt8> ppat;
        put16(ppat, 1);
        // Same leading fields as the cursor, but the head is only 28 bytes: the map is at 28, the
        // 8 bytes of pixel data at 78 and the table at 86.
        put32(ppat, 28);
        put32(ppat, 28 + 50);
        put32(ppat, 0);
        put16(ppat, 0);
        put32(ppat, 0);
        ppat.insert(ppat.end(), 8, 0x81);
        pixmap(ppat, 1, 8, 28 + 50 + 8);
        ppat.insert(ppat.end(), 8, 0x99);
        ctab(ppat, 1);
        return {item("DLOG", 128, dlog),       item("WIND", 128, wind),     item("WIND", 129, truncated_wind),
                item("CNTL", 128, cntl),       item("MENU", 130, a_menu()), item("clut", 128, a_clut()),
                item("pltt", 128, a_pltt(2)),  item("cicn", 128, a_cicn()), item("crsr", 128, a_crsr(false)),
                item("crsr", 129, a_crsr(true)), item("ppat", 128, ppat)};
    }
};

TEST_F(ResRecords, TemplatesAreDecodedFieldByField)
{
    DialogTemplate d{};
    ASSERT_TRUE(lg_resource_struct("DLOG", 128, &d));
    EXPECT_EQ(d.boundsRect.bottom, 140);
    EXPECT_EQ(d.boundsRect.right, 340);
    EXPECT_EQ(d.procID, 1);
    EXPECT_EQ(d.visible, 1);
    EXPECT_EQ(d.goAwayFlag, 0);
    EXPECT_EQ(d.refCon, -2);
    EXPECT_EQ(d.itemsID, 500);
    // Titles are Pascal strings: byte 0 holds the length and the text starts at byte 1, with no
    // terminator to rely on.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(d.title + 1), d.title[0]), "Find");
    WindowTemplate w{};
    ASSERT_TRUE(lg_resource_struct("WIND", 128, &w));
    EXPECT_EQ(w.boundsRect.left, 60);
    EXPECT_EQ(w.procID, 8);
    EXPECT_EQ(w.visible, 1);
    EXPECT_EQ(w.goAwayFlag, 0);
    EXPECT_EQ(w.refCon, 42);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(w.title + 1), w.title[0]), "Sheet");
    EXPECT_FALSE(lg_resource_struct("WIND", 129, &w)); /* cut inside its title */
    ControlTemplate c{};
    ASSERT_TRUE(lg_resource_struct("CNTL", 128, &c));
    EXPECT_EQ(c.controlValue, 5);
    EXPECT_EQ(c.controlVisible, 1);
    EXPECT_EQ(c.controlMaximum, 10);
    EXPECT_EQ(c.controlDefProcID, 16);
    EXPECT_EQ(c.controlReference, 7);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(c.controlTitle + 1), c.controlTitle[0]), "Scroll");
}

TEST_F(ResRecords, AnUnknownTypeIsRefusedWithoutAskingForTheResource)
{
    Handle out = nullptr;
    // A marker value: if it is still there after the call, the refusal came without a resource
    // lookup that set ResErr.
    ResErr = 12345;
    EXPECT_FALSE(lg_resource_struct("ICON", 128, &out));
    EXPECT_EQ(ResErr, 12345);
    // Here the type is known but no such ID exists, and the output handle stays null.
    EXPECT_FALSE(lg_resource_struct("MENU", 999, &out));
    EXPECT_EQ(out, nullptr);
}

TEST_F(ResRecords, AMenuKeepsItsTitleAndItemsAfterTheFixedPart)
{
    Handle h = nullptr;
    ASSERT_TRUE(lg_resource_struct("MENU", 130, &h));
    ASSERT_NE(h, nullptr);
    const auto *m = reinterpret_cast<const MenuInfo *>(*h);
    EXPECT_EQ(m->menuID, 130);
    // The resource says 5, but the width is not taken over from it.
    EXPECT_EQ(m->menuWidth, 0);
    // Only the word 63 is used, as the high half of the procedure value; the 0x1234 after it
    // leaves no trace.
    EXPECT_EQ(reinterpret_cast<std::intptr_t>(m->menuProc), 63 * 65536);
    EXPECT_EQ(m->enableFlags, static_cast<SInt32>(0xFFFFFFFB));
    // Title (5 bytes), item name (5) and the 5 closing bytes: 15 bytes placed where menuData
    // begins.
    EXPECT_EQ(GetHandleSize(h), static_cast<Size>(offsetof(MenuInfo, menuData) + a_menu().size() - 14));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(m->menuData + 1), 4), "File");
    DisposeHandle(h);
}

TEST_F(ResRecords, ColourTablesAndPalettesHoldTheirEntries)
{
    Handle h = nullptr;
    ASSERT_TRUE(lg_resource_struct("clut", 128, &h));
    const auto *t = reinterpret_cast<const ColorTable *>(*h);
    EXPECT_EQ(t->ctSeed, 77);
    EXPECT_EQ(t->ctSize, 1);
    // A ctSize of 1 means two entries, hence the factor 2.
    EXPECT_EQ(GetHandleSize(h), static_cast<Size>(offsetof(ColorTable, ctTable) + 2 * sizeof(ColorSpec)));
    EXPECT_EQ(t->ctTable[1].value, 1);
    EXPECT_EQ(t->ctTable[1].rgb.red, 0x2222);
    DisposeHandle(h);
    ASSERT_TRUE(lg_resource_struct("pltt", 128, &h));
    const auto *p = reinterpret_cast<const Palette *>(*h);
    EXPECT_EQ(p->pmEntries, 2);
    EXPECT_EQ(p->pmInfo[1].ciRGB.red, 0x2000);
    EXPECT_EQ(p->pmInfo[1].ciUsage, 2);
    EXPECT_EQ(p->pmInfo[1].ciTolerance, 0x100);
    DisposeHandle(h);
}

TEST_F(ResRecords, AColourIconGrowsByItsMaskAndBitmap)
{
    Handle h = nullptr;
    ASSERT_TRUE(lg_resource_struct("cicn", 128, &h));
    // The record ends with 128 bytes of mask and 128 of bitmap, both starting at iconMaskData.
    EXPECT_EQ(GetHandleSize(h), static_cast<Size>(offsetof(CIcon, iconMaskData) + 256));
    const auto *icon = reinterpret_cast<const CIcon *>(*h);
    EXPECT_EQ(icon->iconMask.rowBytes, 4);
    EXPECT_EQ(icon->iconBMap.bounds.bottom, 32);
    EXPECT_EQ(reinterpret_cast<const UInt8 *>(icon->iconMaskData)[0], 0xF0);
    EXPECT_EQ(reinterpret_cast<const UInt8 *>(icon->iconMaskData)[128], 0x0F);
    ASSERT_NE(icon->iconData, nullptr);
    EXPECT_EQ(GetHandleSize(icon->iconData), 8 * 32);
    ASSERT_NE(icon->iconPMap.pmTable, nullptr);
    EXPECT_EQ((*icon->iconPMap.pmTable)->ctSize, 0);
    // The caller owns the table and the pixel data as handles of their own. They go first, because
    // icon points into the block of h and must not be read once that is disposed.
    DisposeHandle(reinterpret_cast<Handle>(icon->iconPMap.pmTable));
    DisposeHandle(icon->iconData);
    DisposeHandle(h);
}

TEST_F(ResRecords, ColourCursorsAndPatternsGetTheirPixelMapsAndData)
{
    Handle h = nullptr;
    ASSERT_TRUE(lg_resource_struct("crsr", 128, &h));
    const auto *c = reinterpret_cast<const CCrsr *>(*h);
    // The cast avoids comparing a sign-extended negative number, as the top bit of the type is
    // set.
    EXPECT_EQ(static_cast<UInt16>(c->crsrType), 0x8001);
    EXPECT_EQ(c->crsrHotSpot.v, 3);
    EXPECT_EQ(c->crsrHotSpot.h, 4);
    EXPECT_EQ(c->crsrID, 9);
    EXPECT_EQ(static_cast<UInt16>(c->crsr1Data[0]), 0xAAAA);
    ASSERT_NE(c->crsrMap, nullptr);
    EXPECT_EQ((*c->crsrMap)->pixelSize, 8);
    ASSERT_NE(c->crsrData, nullptr);
    EXPECT_EQ(GetHandleSize(c->crsrData), 32);
    EXPECT_EQ(static_cast<UInt8>((*c->crsrData)[0]), 0x77);
    ASSERT_NE((*c->crsrMap)->pmTable, nullptr);
    EXPECT_EQ((*(*c->crsrMap)->pmTable)->ctSize, 1);
    // Innermost first: the table handle is stored in the map, and the map handle in the cursor
    // record.
    DisposeHandle(reinterpret_cast<Handle>((*c->crsrMap)->pmTable));
    DisposeHandle(reinterpret_cast<Handle>(c->crsrMap));
    DisposeHandle(c->crsrData);
    DisposeHandle(h);
    /* Pixel data said to lie past the resource: refused. */
    h = reinterpret_cast<Handle>(1);
    // The handle was preset to a non-null dummy, so a null afterwards proves that a refused call
    // clears its output.
    EXPECT_FALSE(lg_resource_struct("crsr", 129, &h));
    EXPECT_EQ(h, nullptr);

    ASSERT_TRUE(lg_resource_struct("ppat", 128, &h));
    const auto *p = reinterpret_cast<const PixPat *>(*h);
    EXPECT_EQ(p->patType, 1);
    EXPECT_EQ(p->pat1Data.pat[0], 0x81);
    ASSERT_NE(p->patData, nullptr);
    // One row byte x 8 rows.
    EXPECT_EQ(GetHandleSize(p->patData), 8);
    DisposeHandle(reinterpret_cast<Handle>((*p->patMap)->pmTable));
    DisposeHandle(reinterpret_cast<Handle>(p->patMap));
    DisposeHandle(p->patData);
    DisposeHandle(h);
}

} // namespace
} // namespace lorvo_test
