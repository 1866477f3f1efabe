/* Pictures: the bytes a recording writes, playback of recorded and
 * hand-built pictures through a port's bottlenecks, scaling, comments, and
 * pictures that are cut short or lie about their lengths. */
#include "tests/quickdraw/picture_test_support.h"

#include "tests/core/resource_volume.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/pictures.h"

#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/Resources.h>
#include <mac/Quickdraw.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

using Calls = std::vector<std::string>;

// The bytes are promoted to int before the shift, so 0x02, 0xFF gives 0x02FF on a host of either
// byte order. Two bytes must be readable at p.
UInt16 be16(const UInt8 *p)
{
    return static_cast<UInt16>(p[0] << 8 | p[1]);
}

/* A small reader of version-2 pictures for the checks: the opcodes with
 * the length of their data, from the version opcode to the end. */
struct Op {
    UInt16 op;
    // Counts the data alone, without the opcode word before it or the pad byte that may follow it.
    std::size_t size;
    bool operator==(const Op &) const = default;
};

// Walks the stream by working out each opcode's length, because version 2 has no index and a wrong
// length would make the next data word look like an opcode. It expects a whole recording: length
// fields are taken from the data as they stand. The even-offset check holds because the native
// header is 10 bytes and each step adds a two-byte opcode and padded data.
std::vector<Op> opcodes(PicHandle pic)
{
    const auto *b = reinterpret_cast<const UInt8 *>(*pic);
    const std::size_t n = static_cast<std::size_t>(GetHandleSize(reinterpret_cast<Handle>(pic)));
    std::vector<Op> ops;
    std::size_t at = sizeof(Picture);
    while (at + 2 <= n) {
        EXPECT_EQ(at % 2, 0u) << "opcodes start on even offsets";
        const UInt16 op = be16(b + at);
        at += 2;
        std::size_t size = 0;
        switch (op) {
        case 0x0011: size = 2; break;
        case 0x0C00: size = 24; break;
        // Regions and polygons begin with a size word that counts itself, so it is the whole
        // length. A rectangular region is 10, its size word and its box; a polygon of three points
        // is 2 + 8 + 3 * 4 = 22.
        case 0x0001: case 0x0070: case 0x0071: case 0x0080: case 0x0081: size = be16(b + at); break;
        case 0x0002: case 0x0009: case 0x000A: size = 8; break;
        case 0x0007: case 0x000B: case 0x000E: case 0x000F: size = 4; break;
        case 0x0008: case 0x00A0: size = 2; break;
        case 0x001A: case 0x001B: size = 6; break;
        case 0x0020: case 0x0030: case 0x0031: case 0x0034: case 0x0040: case 0x0041: case 0x0050: case 0x0051:
            size = 8; break;
        case 0x0060: case 0x0061: size = 12; break;
        // A comment with data has a kind word, then a length word that counts only the bytes after
        // it. Five bytes of data therefore give 4 + 5 = 9.
        case 0x00A1: size = 4 + be16(b + at + 2); break;
        // The length of a bits record follows from its own fields: the row bytes, then the bounds,
        // whose bottom less top is the number of rows. The rows are stored unpacked here.
        case 0x0090: {
            const UInt16 rowBytes = be16(b + at);
            const std::size_t rows = static_cast<std::size_t>(be16(b + at + 6) - be16(b + at + 2));
            size = 2 + 8;
            // The high bit of the row bytes marks a pixel map, which adds 36 bytes of fields and a
            // colour table of an 8-byte head and 8 bytes a colour. The table stores its count less
            // one, hence the + 1. For two colours and two rows of 4 bytes: 10 + 36 + 8 + 16, then
            // 18 for both rectangles and the mode, then 8, which is 96.
            if (rowBytes & 0x8000)
                size += 36 + 8 + (static_cast<std::size_t>(static_cast<SInt16>(be16(b + at + size + 36 + 6))) + 1) * 8;
            size += 8 + 8 + 2 + rows * (rowBytes & 0x3FFF);
            break;
        }
        case 0x00FF: size = 0; break;
        // The length of an unknown opcode cannot be told, so the walk cannot go on; the opcodes
        // found so far are returned to make the failed comparison readable.
        default: ADD_FAILURE() << "unexpected opcode " << op; return ops;
        }
        ops.push_back({op, size});
        // Odd data is followed by one pad byte that its length does not count: 9 bytes move the
        // position by 10.
        at += size + (size & 1);
        if (op == 0x00FF) {
            EXPECT_EQ(at, n) << "the end opcode ends the picture";
            break;
        }
    }
    return ops;
}

/* A picture's bytes: the native header with the frame, then the opcodes
 * as given. */
std::vector<UInt8> picture_bytes(const Rect &frame, const std::vector<UInt8> &ops)
{
    std::vector<UInt8> b(sizeof(Picture));
    // The size field stays 0, and the tests that play such pictures without an error show that
    // playback does not need it. The header is in the host's byte order, while the opcodes after
    // it are big-endian.
    const Picture header{0, frame};
    std::memcpy(b.data(), &header, sizeof header);
    b.insert(b.end(), ops.begin(), ops.end());
    return b;
}

// The bytes are copied into a new handle that the caller must release, with KillPicture or
// DisposeHandle. An empty vector is allowed, as the shortest cut picture needs: the copy is
// skipped because its data pointer may be null.
PicHandle as_picture(const std::vector<UInt8> &bytes)
{
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return reinterpret_cast<PicHandle>(h);
}

class Pictures : public PictureTest {
protected:
    // Runs the calls between open and close in the current port. Whatever pen or pattern they set
    // stays set in the port afterwards, so a test that checks restoring must first put its own
    // values back. The caller kills the picture.
    PicHandle record(const Rect &frame, void (*draw)())
    {
        PicHandle pic = OpenPicture(&frame);
        EXPECT_NE(pic, nullptr);
        draw();
        ClosePicture();
        return pic;
    }
};

// The order here is the order of the opcodes and of the bottleneck calls the tests expect, so a
// change here means changing those lists too. MoveTo leaves no opcode of its own; the line record
// carries its starting point.
void some_calls()
{
    const Rect r{10, 20, 30, 60};
    PenSize(2, 3);
    PaintRect(&r);
    FrameOval(&r);
    MoveTo(5, 6);
    LineTo(50, 40);
    PaintRoundRect(&r, 8, 6);
    FrameArc(&r, 45, 90);
    Pattern grey = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    FillRect(&r, &grey);
}

TEST_F(Pictures, RecordedBytesFollowTheVersion2Format)
{
    const Rect frame{0, 0, 100, 200};
    EXPECT_EQ(port_.pnVis, 0);
    PicHandle pic = OpenPicture(&frame);
    ASSERT_NE(pic, nullptr);
    // While a picture is open the port points at it through picSave, and the pen level drops from
    // 0 to -1, so the calls reach the recording and not the pixels.
    EXPECT_EQ(port_.picSave, reinterpret_cast<Handle>(pic));
    EXPECT_EQ(port_.pnVis, -1) << "OpenPicture hides the pen";
    some_calls();
    Handle data = NewHandle(5);
    std::memcpy(*data, "hello", 5);
    PicComment(200, 5, data);
    PicComment(130, 0, nullptr);
    DisposeHandle(data);
    ClosePicture();
    EXPECT_EQ(port_.pnVis, 0) << "ClosePicture shows the pen again";
    EXPECT_EQ(port_.picSave, nullptr);

    const auto *b = reinterpret_cast<const UInt8 *>(*pic);
    const Size size = GetHandleSize(reinterpret_cast<Handle>(pic));
    // The header field has 16 bits, so the handle's size is the measure to rely on and picSize is
    // compared only after the same narrowing.
    EXPECT_EQ((**pic).picSize, static_cast<SInt16>(size));
    EXPECT_EQ((**pic).picFrame.bottom, 100);
    EXPECT_EQ((**pic).picFrame.right, 200);
    /* Version 2, header version -1 with the frame as fixed-point numbers. */
    EXPECT_EQ(be16(b + 10), 0x0011);
    EXPECT_EQ(be16(b + 12), 0x02FF);
    EXPECT_EQ(be16(b + 14), 0x0C00);
    EXPECT_EQ(be16(b + 16), 0xFFFF);
    EXPECT_EQ(be16(b + 18), 0xFFFF);
    // The frame's four Fixed numbers start at offset 20 in the order left, top, right, bottom.
    // Right is thus at 20 + 2 * 4 = 28, and its first word is the whole part.
    EXPECT_EQ(be16(b + 28), 200) << "right, as a Fixed";
    EXPECT_EQ(be16(b + 32), 100) << "bottom, as a Fixed";
    // State is written only when a drawing call needs it: the clip and pen size come before the
    // first rectangle, the corner size before the round rectangle, the pattern before the fill.
    // The comment with five bytes takes 9, and the one without data becomes the short form with
    // its kind alone.
    const std::vector<Op> expected = {
        {0x0011, 2},  {0x0C00, 24}, {0x0001, 10}, {0x0007, 4},  {0x0031, 8}, {0x0050, 8},
        {0x0020, 8},  {0x000B, 4},  {0x0041, 8},  {0x0060, 12}, {0x000A, 8}, {0x0034, 8},
        {0x00A1, 9},  {0x00A0, 2},  {0x00FF, 0},
    };
    EXPECT_EQ(opcodes(pic), expected);
    KillPicture(pic);
}

TEST_F(Pictures, PlaybackGoesThroughThePortsBottlenecksAndScales)
{
    const Rect frame{0, 0, 100, 200};
    PicHandle pic = record(frame, some_calls);
    EXPECT_EQ(port_.pnSize.h, 2) << "the port keeps the pen the calls set";
    // A pen unlike the recorded one of 2 by 3, so that the later check can tell a restored pen
    // from one left behind by playback.
    PenSize(1, 1);
    // Installed after the recording, so that the list holds playback's calls alone.
    record_bottlenecks();

    DrawPicture(pic, &frame);
    EXPECT_EQ(QDError(), 0);
    const Calls same = {
        "rect 1 10,20,30,60",
        "oval 0 10,20,30,60",
        "line 5,6 to 50,40 pen 2,3",
        "rrect 1 10,20,30,60 8,6",
        "arc 0 10,20,30,60 45,90",
        "rect 4 10,20,30,60",
    };
    EXPECT_EQ(bottleneck_calls(), same);
    EXPECT_EQ(port_.pnSize.h, 1) << "the port's pen is as it was";
    EXPECT_EQ(port_.fillPat.pat[0], 0xAA) << "the fill pattern reached the port before the fill";

    bottleneck_calls().clear();
    // Twice the frame in both directions, since 200 / 100 and 400 / 200 are 2, and moved by 50
    // down and 100 across. Left 20 becomes 100 + 2 * 20 = 140 and top 10 becomes 50 + 2 * 10 = 70.
    // The pen and the corners double without moving, and the arc's angles stay as they are.
    const Rect twice{50, 100, 250, 500};
    DrawPicture(pic, &twice);
    const Calls scaled = {
        "rect 1 70,140,110,220",
        "oval 0 70,140,110,220",
        "line 110,62 to 200,130 pen 4,6",
        "rrect 1 70,140,110,220 16,12",
        "arc 0 70,140,110,220 45,90",
        "rect 4 70,140,110,220",
    };
    EXPECT_EQ(bottleneck_calls(), scaled);
    KillPicture(pic);
}

TEST_F(Pictures, APictureDrawnSmallerKeepsItsLinesAndCorners)
{
    const Rect frame{0, 0, 100, 200};
    PicHandle pic = OpenPicture(&frame);
    MoveTo(10, 10);
    LineTo(190, 90);
    PenSize(3, 2);
    LineTo(10, 90);
    const Rect r{20, 40, 60, 120};
    FrameRoundRect(&r, 8, 2);
    ClosePicture();
    record_bottlenecks();
    // The scale is 33 / 100 = 66 / 200 = 0.33. Positions lose their fraction: 190 gives 62.7 and
    // lands on 62. Sizes round instead: the corner width 8 gives 2.64 and becomes 3. A pen of 1
    // gives 0.33, which would vanish, and is held at 1.
    const Rect third{0, 0, 33, 66};
    DrawPicture(pic, &third);
    EXPECT_EQ(QDError(), 0);
    EXPECT_EQ(bottleneck_calls(), (Calls{"line 3,3 to 62,29 pen 1,1", "line 62,29 to 3,29 pen 1,1",
                                         "rrect 0 6,13,19,39 3,1"}))
        << "sizes scale as ScalePt scales them, to no less than one";
    KillPicture(pic);
}

TEST_F(Pictures, PolygonsRegionsAndClipChangesAreRecordedAndPlayed)
{
    const Rect frame{0, 0, 100, 100};
    PicHandle pic = OpenPicture(&frame);
    // The lines drawn while the polygon is open go into the polygon and leave no line opcode in
    // the picture, which is why seven opcodes are expected: version, header, clip, polygon, clip,
    // region and end.
    PolyHandle poly = OpenPoly();
    MoveTo(10, 10);
    LineTo(40, 10);
    LineTo(25, 30);
    ClosePoly();
    FramePoly(poly);
    const Rect clip{0, 0, 50, 50};
    ClipRect(&clip);
    RgnHandle rgn = NewRgn();
    const Rect box{5, 6, 15, 16};
    RectRgn(rgn, &box);
    PaintRgn(rgn);
    ClosePicture();
    KillPoly(poly);
    DisposeRgn(rgn);
    const std::vector<Op> ops = opcodes(pic);
    ASSERT_EQ(ops.size(), 7u);
    EXPECT_EQ(ops[2], (Op{0x0001, 10}));
    EXPECT_EQ(ops[3], (Op{0x0070, 22})) << "three points";
    EXPECT_EQ(ops[4], (Op{0x0001, 10})) << "the new clip comes before the next drawing";
    EXPECT_EQ(ops[5], (Op{0x0081, 10}));

    // The port still has the small clip set during recording. It is opened wide first so that the
    // check after playback can tell the port's own clip from the picture's last one.
    const Rect wide{-32767, -32767, 32767, 32767};
    ClipRect(&wide);
    record_bottlenecks();
    // Recording makes region calls as well; clearing them leaves the SectRgn count to playback,
    // where each of the two clip records needs one.
    region_calls().clear();
    DrawPicture(pic, &frame);
    EXPECT_EQ(bottleneck_calls(), (Calls{"poly 0 10,10 40,10 25,30", "rgn 1 5,6,15,16"}));
    EXPECT_EQ(rgn_box(port_.clipRgn).right, 32767) << "the port's clip comes back after playback";
    EXPECT_GE(std::count(region_calls().begin(), region_calls().end(), "SectRgn"), 2)
        << "the picture's clip is met with the port's";
    KillPicture(pic);
}

TEST_F(Pictures, ARegionThatIsNotARectangleIsRecordedAsScanLines)
{
    const Rect frame{0, 0, 100, 100};
    RgnHandle rgn = NewRgn(), other = NewRgn();
    // Boxes that meet only at the corner (10, 46), so their union cannot be written as a size and
    // a box alone.
    const Rect a{42, 2, 46, 10}, b{46, 10, 49, 16};
    RectRgn(rgn, &a);
    RectRgn(other, &b);
    UnionRgn(rgn, other, rgn);
    PicHandle pic = OpenPicture(&frame);
    ASSERT_NE(pic, nullptr);
    PaintRgn(rgn);
    ClosePicture();
    DisposeRgn(rgn);
    DisposeRgn(other);

    /* The size, the box, then each scan line's y and inversion points up
     * to 0x7FFF, and a last 0x7FFF: no trace of how memory held it. */
    const std::vector<UInt16> words = {36, 42, 2, 49, 16, 42, 2, 10, 0x7FFF, 46, 2, 16, 0x7FFF,
                                       49, 10, 16, 0x7FFF, 0x7FFF};
    // The size is 18 words * 2 = 36 bytes. A scan line lists only where the row changes from the
    // one above: at y 46 the span 2-10 gives way to 10-16, the shared 10 cancels out, and 2 and 16
    // remain. At y 49 the points 10 and 16 close the last span.
    std::vector<UInt8> expected = {0x00, 0x81};
    for (const UInt16 w : words) {
        expected.push_back(static_cast<UInt8>(w >> 8));
        expected.push_back(static_cast<UInt8>(w));
    }
    const auto *p = reinterpret_cast<const UInt8 *>(*pic);
    const std::vector<UInt8> bytes(p, p + GetHandleSize(reinterpret_cast<Handle>(pic)));
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), expected.begin(), expected.end()), bytes.end());

    record_bottlenecks();
    const Rect twice{0, 0, 200, 200};
    DrawPicture(pic, &twice);
    EXPECT_EQ(QDError(), 0);
    EXPECT_EQ(bottleneck_calls(), (Calls{"rgn 1 84,4,98,32"}));
    KillPicture(pic);
}

TEST_F(Pictures, TextIsRecordedWithItsStyleAndPlayedAtItsPlace)
{
    const Rect frame{0, 0, 100, 100};
    PicHandle pic = OpenPicture(&frame);
    TextFace(1);
    TextSize(12);
    MoveTo(10, 30);
    const UInt8 ab[] = {2, 'A', 'B'};
    DrawString(ab);
    ClosePicture();
    EXPECT_EQ(port_.pnVis, 0);
    const auto *b = reinterpret_cast<const UInt8 *>(*pic);
    const std::vector<UInt8> bytes(b, b + GetHandleSize(reinterpret_cast<Handle>(pic)));
    // The face is a single byte and so has a zero after it to keep the next opcode even. The
    // text's position has the vertical first, 30 then 10, and its seven bytes of data also take a
    // pad.
    const UInt8 text[] = {0x00, 0x04, 0x01, 0x00, 0x00, 0x0D, 0x00, 0x0C,
                          0x00, 0x28, 0x00, 0x1E, 0x00, 0x0A, 0x02, 'A', 'B', 0x00};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(text), std::end(text)), bytes.end())
        << "face and size, then the text at the pen, padded";

    TextFace(0);
    TextSize(0);
    record_bottlenecks();
    const Rect twice{0, 0, 200, 200};
    DrawPicture(pic, &twice);
    // The text's place is doubled, but its recorded size is not: the text procedure receives the
    // ratio 200/100 and applies it itself.
    EXPECT_EQ(bottleneck_calls(), (Calls{"text AB at 20,60 scale 200/100"}));
    EXPECT_EQ(port_.txFace, 0) << "the port's style is as it was";
    KillPicture(pic);
}

/* What StdBits hands the recorder: the source, the rectangles, the mode
 * and the mask, one after the other. */
void record_bits(const void *bits, const Rect &src, const Rect &dst, SInt16 mode, RgnHandle mask)
{
    // Packed without gaps, so the offsets 8, 16, 24 and 26 assume 8-byte pointers and 8-byte
    // rectangles. The mask then lies off its natural alignment, which is why values go in by
    // memcpy. A picture must be open in the current port, as picSave is passed on directly.
    std::vector<UInt8> args(sizeof bits + 2 * sizeof(Rect) + 2 + sizeof mask);
    std::memcpy(args.data(), &bits, sizeof bits);
    std::memcpy(args.data() + 8, &src, sizeof src);
    std::memcpy(args.data() + 16, &dst, sizeof dst);
    std::memcpy(args.data() + 24, &mode, sizeof mode);
    std::memcpy(args.data() + 26, &mask, sizeof mask);
    lg_qd_pic_record(thePort->picSave, 0x90, args.data(), args.size());
}

TEST_F(Pictures, BitsAreRecordedAndHandedToTheBitsProcedure)
{
    const Rect frame{0, 0, 20, 20};
    PicHandle pic = OpenPicture(&frame);
    UInt8 rows[3][2] = {{0x81, 0x00}, {0x42, 0x00}, {0x24, 0x00}};
    BitMap bm{reinterpret_cast<Ptr>(rows), 2, Rect{0, 0, 3, 16}};
    // Of the three rows only rows 1 and 2 are asked for, so playback must hand over 42 00 and 24
    // 00 and not the 81 of row 0. The source rectangle still starts at row 1.
    record_bits(&bm, Rect{1, 0, 3, 8}, Rect{5, 5, 7, 13}, srcCopy, nullptr);

    UInt8 pixels[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    // ColorTable has room for one colour, and the extra ColorSpec makes two, matching a ctSize of
    // 1. The cleared memory leaves the first one black.
    CTabHandle table = reinterpret_cast<CTabHandle>(NewHandleClear(sizeof(ColorTable) + sizeof(ColorSpec)));
    (**table).ctSize = 1;
    (**table).ctTable[1] = ColorSpec{1, RGBColor{0xFFFF, 0, 0}};
    PixMap pm{};
    pm.baseAddr = reinterpret_cast<Ptr>(pixels);
    // The high bit tells the recorder that this is a pixel map and not a bitmap; the low bits are
    // the 4 bytes of a row.
    pm.rowBytes = static_cast<SInt16>(0x8000 | 4);
    pm.bounds = Rect{0, 0, 2, 4};
    pm.pixelSize = 8;
    pm.cmpCount = 1;
    pm.cmpSize = 8;
    pm.hRes = pm.vRes = 72 << 16;
    pm.pmTable = table;
    record_bits(&pm, Rect{0, 0, 2, 4}, Rect{0, 0, 4, 8}, srcOr, nullptr);
    ClosePicture();
    // The table goes before playback, so the colours can only come from the picture.
    DisposeHandle(reinterpret_cast<Handle>(table));

    const std::vector<Op> ops = opcodes(pic);
    ASSERT_EQ(ops.size(), 6u);
    EXPECT_EQ(ops[3].op, 0x0090);
    EXPECT_EQ(ops[3].size, 2u + 8 + 8 + 8 + 2 + 2 * 2) << "a bitmap of the two rows asked for";
    EXPECT_EQ(ops[4].op, 0x0090);
    EXPECT_EQ(ops[4].size, 2u + 8 + 36 + 8 + 2 * 8 + 8 + 8 + 2 + 2 * 4) << "a pixel map with two colours";

    record_bottlenecks();
    // Only the destination scales: 5,5,7,13 becomes 10,10,14,26, while the source rectangle stays
    // in the image's own coordinates.
    const Rect twice{0, 0, 40, 40};
    DrawPicture(pic, &twice);
    EXPECT_EQ(QDError(), 0);
    EXPECT_EQ(bottleneck_calls(),
              (Calls{"bits bitmap 1 rows 2 of 2 from 1,0,3,8 to 10,10,14,26 mode 0 42 00 24 00",
                     "bits pixmap depth 8 rows 2 of 4 from 0,0,2,4 to 0,0,8,16 mode 1 01 02 03 04 05 06 07 08"}));
    KillPicture(pic);
}

TEST_F(Pictures, PackedBitsAreUnpackedRowByRow)
{
    record_bottlenecks();
    // Each row starts with the length of its packed bytes, 5 and then 2. In a run, a flag byte
    // above 0x80 repeats the next byte 257 less the flag times: 0xFB gives 6 and 0xF9 gives 8. A
    // flag below 0x80 copies one more byte than its value, so 0x01 takes 12 34. Both rows come to
    // the 8 bytes announced.
    const std::vector<UInt8> b = picture_bytes(Rect{0, 0, 10, 80}, {
        0x11, 0x01,
        0x98, 0x00, 0x08, 0, 0, 0, 0, 0, 2, 0, 64,      /* packed bits: 8 bytes a row, 2 rows */
        0, 0, 0, 0, 0, 2, 0, 64, 0, 0, 0, 0, 0, 2, 0, 64, 0, 0,
        0x05, 0xFB, 0xAA, 0x01, 0x12, 0x34,             /* 6 x AA, then 12 34 */
        0x02, 0xF9, 0x0F,                               /* 8 x 0F */
        0xFF,
    });
    PicHandle pic = as_picture(b);
    const Rect frame{0, 0, 10, 80};
    DrawPicture(pic, &frame);
    EXPECT_EQ(QDError(), 0);
    EXPECT_EQ(bottleneck_calls(), (Calls{"bits bitmap 1 rows 2 of 8 from 0,0,2,64 to 0,0,2,64 mode 0"
                                         " AA AA AA AA AA AA 12 34 0F 0F 0F 0F 0F 0F 0F 0F"}));
    KillPicture(pic);
}

/* A bits record of no rows has no pixels: the bits procedure still gets
 * it, with nothing to read, and nothing is copied from the picture. */
class BadPictures : public Pictures {};

TEST_F(BadPictures, BitsOfNoRowsReachTheBitsProcedureWithoutPixels)
{
    record_bottlenecks();
    // Top and bottom are equal, so there are no rows and the end opcode comes straight after the
    // mode. A player that read even one row would swallow it and report an error.
    const std::vector<UInt8> b = picture_bytes(Rect{0, 0, 10, 80}, {
        0x11, 0x01,
        0x90, 0x00, 0x08, 0, 0, 0, 0, 0, 0, 0, 64,      /* bits: 8 bytes a row, no rows */
        0, 0, 0, 0, 0, 0, 0, 64, 0, 0, 0, 0, 0, 0, 0, 64, 0, 0,
        0xFF,
    });
    PicHandle pic = as_picture(b);
    const Rect frame{0, 0, 10, 80};
    DrawPicture(pic, &frame);
    EXPECT_EQ(QDError(), 0);
    EXPECT_EQ(bottleneck_calls(), (Calls{"bits bitmap 1 rows 0 of 8 from 0,0,0,64 to 0,0,0,64 mode 0"}));
    KillPicture(pic);
}

TEST_F(Pictures, CommentsReachThePortsCommentProcedure)
{
    const Rect frame{0, 0, 10, 10};
    PicHandle pic = OpenPicture(&frame);
    PicComment(130, 0, nullptr);
    Handle data = NewHandle(3);
    std::memcpy(*data, "abc", 3);
    PicComment(182, 3, data);
    // Released while the picture is still open, so the expected "abc" must have been copied into
    // the picture by the call.
    DisposeHandle(data);
    PicComment(131, 0, nullptr);
    ClosePicture();
    record_bottlenecks();
    DrawPicture(pic, &frame);
    EXPECT_EQ(bottleneck_calls(), (Calls{"comment 130 0", "comment 182 3 abc", "comment 131 0"}));
    KillPicture(pic);
}

/* A version-1 picture as another program writes it: one-byte opcodes,
 * no alignment. */
std::vector<UInt8> version1()
{
    // The short line stores its end as signed byte offsets, so 3 and 0xFE from (6, 5) lead to (9,
    // 3). The last shape, 0x38, has no rectangle of its own and uses the one painted earlier.
    std::vector<UInt8> b = picture_bytes(Rect{0, 0, 40, 80}, {
        0x11, 0x01,                                     /* version 1 */
        0x07, 0x00, 0x02, 0x00, 0x02,                   /* pen size 2 by 2 */
        0x31, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, /* paint rect */
        0x04, 0x01,                                     /* text face: one byte, unaligned */
        0x22, 0x00, 0x05, 0x00, 0x06, 0x03, 0xFE,       /* short line from 6,5 by 3,-2 */
        0x28, 0x00, 0x14, 0x00, 0x0A, 0x02, 'h', 'i',   /* long text at 10,20 */
        0xA1, 0x00, 0x96, 0x00, 0x01, 0x07,             /* long comment 150, one byte */
        0x38,                                           /* frame the same rect */
        0xFF,
    });
    const SInt16 size = static_cast<SInt16>(b.size());
    // Fills the size field at the front of the header, in the host's byte order like the rest of
    // it.
    std::memcpy(b.data(), &size, sizeof size);
    return b;
}


TEST_F(Pictures, AVersion1PictureBuiltByHandPlays)
{
    record_bottlenecks();
    PicHandle pic = as_picture(version1());
    const Rect frame{0, 0, 40, 80};
    DrawPicture(pic, &frame);
    EXPECT_EQ(QDError(), 0);
    EXPECT_EQ(bottleneck_calls(), (Calls{"rect 1 1,2,3,4", "line 6,5 to 9,3 pen 2,2", "text hi at 10,20 scale 80/80",
                                         "comment 150 1 \x07", "rect 0 1,2,3,4"}));
    EXPECT_EQ(port_.txFace, 0) << "the port's text face is as it was";
    KillPicture(pic);
}

TEST_F(Pictures, OpcodesThatAreNotDrawnAreSkippedByTheirLength)
{
    record_bottlenecks();
    // One wrong length would make the player read data as opcodes, so the rectangle arriving at
    // the end shows that each record before it was passed over exactly. The reserved 0x0200 has no
    // length field: its high byte, doubled, gives 4. Rows narrower than 8 bytes are stored plain
    // even under the packed opcode.
    const std::vector<UInt8> b = picture_bytes(Rect{0, 0, 10, 10}, {
        0x00, 0x11, 0x02, 0xFF, 0x0C, 0x00, 0xFF, 0xFE, 0, 0, 0, 0x48, 0, 0, 0, 0x48, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0x0A, 0, 0, 0, 0,           /* header, extended version 2, 72 dpi, frame 0,0,0,10: ignored */
        0x00, 0xA2, 0x00, 0x03, 1, 2, 3, 0,              /* reserved, word length 3, padded */
        0x00, 0xD0, 0x00, 0x00, 0x00, 0x02, 9, 9,        /* reserved, long length */
        0x02, 0x00, 0, 0, 0, 0,                          /* reserved 0x0200: 2 * 2 bytes */
        0x81, 0x00, 0x00, 0x00, 0x00, 0x02, 7, 7,        /* reserved, long length */
        0x00, 0x98, 0x00, 0x02, 0, 0, 0, 0, 0, 2, 0, 16, /* packed bits, 2 bytes a row: rows unpacked */
        0, 0, 0, 0, 0, 2, 0, 16, 0, 0, 0, 0, 0, 2, 0, 16, 0, 0, 0xAA, 0xAA, 0x55, 0x55,
        0x00, 0x30, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x02,
        0x00, 0xFF,
    });
    PicHandle pic = as_picture(b);
    const Rect frame{0, 0, 10, 10};
    DrawPicture(pic, &frame);
    EXPECT_EQ(QDError(), 0);
    EXPECT_EQ(bottleneck_calls(), (Calls{"bits bitmap 1 rows 2 of 2 from 0,0,2,16 to 0,0,2,16 mode 0 AA AA 55 55",
                                         "rect 0 1,1,2,2"}));
    KillPicture(pic);
}

TEST_F(Pictures, BadPicturesStopWithQDErrorAfterWhatCouldBeRead)
{
    record_bottlenecks();
    const Rect frame{0, 0, 40, 80};
    const std::vector<UInt8> good = version1();
    /* Cut anywhere: what is drawn is a beginning of the whole. */
    DrawPicture(as_picture(good), &frame);
    // A copy, because the list is cleared for each cut.
    const Calls whole = bottleneck_calls();
    // Starts at no bytes at all, so cuts inside the header are covered too. The longest cut lacks
    // the end opcode and the frame opcode before it.
    for (std::size_t n = 0; n < good.size() - 1; ++n) {
        bottleneck_calls().clear();
        std::vector<UInt8> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        PicHandle pic = as_picture(cut);
        DrawPicture(pic, &frame);
        EXPECT_EQ(QDError(), -50) << n;
        // Must stop the test when it fails: std::equal below reads as many entries from the whole
        // list as playback made, and would run past its end.
        ASSERT_LE(bottleneck_calls().size(), whole.size()) << n;
        EXPECT_TRUE(std::equal(bottleneck_calls().begin(), bottleneck_calls().end(), whole.begin())) << n;
        KillPicture(pic);
    }

    struct Case {
        const char *what;
        std::vector<UInt8> tail;
    };
    // Each tail follows a good header. The sizes are wrong in different ways: 0x7FFF is far more
    // than is left, 0xFFFF reads as -1, and a region of 4 is less than its own 10-byte head. The
    // last asks for 0x7F00 rows of 2 bytes, 65024 bytes, with none present.
    const Case cases[] = {
        {"a comment longer than the picture", {0x11, 0x01, 0xA1, 0x00, 0x96, 0x7F, 0xFF, 1, 2, 0xFF}},
        {"a negative comment size", {0x11, 0x01, 0xA1, 0x00, 0x96, 0xFF, 0xFF, 0xFF}},
        {"a region shorter than its header", {0x11, 0x01, 0x81, 0x00, 0x04, 0, 0, 0xFF}},
        {"an opcode version 1 does not have", {0x11, 0x01, 0x31, 0, 1, 0, 2, 0, 3, 0, 4, 0xC0, 0xFF}},
        {"no version opcode", {0x31, 0, 1, 0, 2, 0, 3, 0, 4, 0xFF}},
        {"bits with more rows than bytes", {0x00, 0x11, 0x02, 0xFF, 0x00, 0x90, 0x00, 0x02, 0, 0, 0, 0, 0x7F, 0,
                                            0, 16}},
    };
    for (const Case &c : cases) {
        bottleneck_calls().clear();
        std::vector<UInt8> b(good.begin(), good.begin() + sizeof(Picture));
        b.insert(b.end(), c.tail.begin(), c.tail.end());
        PicHandle pic = as_picture(b);
        DrawPicture(pic, &frame);
        EXPECT_EQ(QDError(), -50) << c.what;
        // One call is allowed because a good rectangle may stand before the bad part, as it does
        // before the opcode 0xC0.
        EXPECT_LE(bottleneck_calls().size(), 1u) << c.what;
        KillPicture(pic);
    }
}

TEST_F(Pictures, AFrameOfZeroSizeDrawsNothing)
{
    record_bottlenecks();
    std::vector<UInt8> b = version1();
    // Top and bottom are both 10, so there is no height to scale from; the ratio to the
    // destination would divide by zero. The opcodes behind it are good, so the error comes from
    // the frame alone.
    Picture header{0, Rect{10, 10, 10, 50}};
    std::memcpy(b.data(), &header, sizeof header);
    PicHandle pic = as_picture(b);
    const Rect frame{0, 0, 40, 80};
    DrawPicture(pic, &frame);
    EXPECT_EQ(QDError(), -50);
    EXPECT_TRUE(bottleneck_calls().empty());
    KillPicture(pic);
}

TEST_F(Pictures, ANestedOpenIsRefused)
{
    const Rect frame{0, 0, 10, 10};
    PicHandle pic = OpenPicture(&frame);
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(OpenPicture(&frame), nullptr);
    EXPECT_EQ(QDError(), -50);
    EXPECT_EQ(port_.picSave, reinterpret_cast<Handle>(pic)) << "the first picture goes on recording";
    EXPECT_EQ(port_.pnVis, -1) << "the refused open hides nothing more";
    const Rect r{1, 1, 5, 5};
    PaintRect(&r);
    ClosePicture();
    EXPECT_EQ(port_.pnVis, 0);
    // Version, header, clip, rectangle and end. The refused open added nothing to the stream, and
    // a pen that is still normal needs no record.
    EXPECT_EQ(opcodes(pic).size(), 5u);
    KillPicture(pic);
}

TEST_F(Pictures, OpenCPictureRecordsTheResolutionAndPlaysAtIt)
{
    OpenCPicParams params{};
    params.srcRect = Rect{0, 0, 200, 400};
    // A Fixed 144, twice the 72 dots per inch of the screen, so the 200 by 400 source gives a
    // frame of 100 by 200.
    params.hRes = params.vRes = 144 << 16;
    params.version = -2;
    PicHandle pic = OpenCPicture(&params);
    ASSERT_NE(pic, nullptr);
    const Rect r{20, 40, 60, 80};
    FrameRect(&r);
    ClosePicture();
    EXPECT_EQ((**pic).picFrame.bottom, 100) << "the frame is at 72 dots per inch";
    EXPECT_EQ((**pic).picFrame.right, 200);
    const auto *b = reinterpret_cast<const UInt8 *>(*pic);
    EXPECT_EQ(be16(b + 16), 0xFFFE);
    // In this form of the header the resolution stands where the version -1 header has the frame's
    // left edge.
    EXPECT_EQ(be16(b + 20), 144);
    record_bottlenecks();
    // The picture's own frame size still halves the shapes, because they were recorded in the
    // 144-dot coordinates: 20,40,60,80 plays as 10,20,30,40.
    const Rect dst{0, 0, 100, 200};
    DrawPicture(pic, &dst);
    EXPECT_EQ(bottleneck_calls(), (Calls{"rect 0 10,20,30,40"}));
    KillPicture(pic);
}

// Static because the port's procedure is a plain function with no argument to carry a buffer. The
// bytes outlive a test, so a user must clear them first.
std::vector<UInt8> &spooled()
{
    static std::vector<UInt8> bytes;
    return bytes;
}

void spool(const void *data, SInt16 count)
{
    const auto *b = static_cast<const UInt8 *>(data);
    spooled().insert(spooled().end(), b, b + count);
}

const UInt8 kPaintRect[] = {0x00, 0x31, 0, 0, 0, 0, 0, 10, 0, 10};

TEST_F(Pictures, APortsPutPicProcedureReceivesTheBytes)
{
    // Fills in the standard procedures first, so that only the put procedure differs and painting
    // still reaches the recorder. It has to be in place before OpenPicture, or the version opcode
    // would miss the spool.
    SetStdProcs(&procs_);
    procs_.putPicProc = reinterpret_cast<ProcPtr>(&spool);
    port_.grafProcs = &procs_;
    spooled().clear();
    const Rect frame{0, 0, 10, 10};
    PicHandle pic = OpenPicture(&frame);
    PaintRect(&frame);
    ClosePicture();
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(pic)), static_cast<Size>(sizeof(Picture)))
        << "the bytes went to the port's procedure";
    ASSERT_GE(spooled().size(), 4u);
    EXPECT_EQ(be16(&spooled()[0]), 0x0011);
    EXPECT_NE(std::search(spooled().begin(), spooled().end(), std::begin(kPaintRect), std::end(kPaintRect)),
              spooled().end())
        << "the painted rectangle was spooled";
    EXPECT_EQ(be16(&spooled()[spooled().size() - 2]), 0x00FF);
    KillPicture(pic);

    /* StdGetPic outside playback answers zeros. */
    UInt8 buffer[4] = {1, 2, 3, 4};
    StdGetPic(buffer, 4);
    EXPECT_EQ(buffer[0] | buffer[1] | buffer[2] | buffer[3], 0);
}

TEST_F(Pictures, APictureKilledWhileItRecordsLeavesThePortRecordingNothing)
{
    const Rect frame{0, 0, 10, 10};
    PicHandle pic = OpenPicture(&frame);
    // Killing the open picture also undoes what OpenPicture did to the port. Otherwise picSave
    // would point at released memory and the next drawing call would write there.
    KillPicture(pic);
    EXPECT_EQ(port_.picSave, nullptr);
    EXPECT_EQ(port_.pnVis, 0) << "the pen is shown again";
    /* Drawing records nowhere now (a hidden pen still records into an
     * open picture). */
    HidePen();
    PaintRect(&frame);
    ShowPen();
    ClosePicture();
    // HidePen and ShowPen cancel out, so a level of 0 shows that ClosePicture, with nothing open,
    // did not raise it once more.
    EXPECT_EQ(port_.pnVis, 0);
    PicHandle next = OpenPicture(&frame);
    EXPECT_NE(next, nullptr) << "a new picture may be opened";
    ClosePicture();
    KillPicture(next);
}

TEST_F(Pictures, APictResourceIsBigEndianInTheFileAndNativeInMemory)
{
    lg_qd_pictures_init();
    const Rect frame{1, 2, 300, 400};
    PicHandle pic = OpenPicture(&frame);
    PaintRect(&frame);
    ClosePicture();
    const Size size = GetHandleSize(reinterpret_cast<Handle>(pic));
    // Copied now because AddResource gives the handle to the resource file and CloseResFile
    // releases it; pic must not be used or killed after that.
    std::vector<UInt8> stream(reinterpret_cast<UInt8 *>(*pic) + sizeof(Picture),
                              reinterpret_cast<UInt8 *>(*pic) + size);

    const FSSpec spec = volume_spec("pictures");
    FSpCreateResFile(&spec, 0x4C4F5256, 0x54455854, 0);
    ASSERT_EQ(ResError(), noErr);
    SInt16 file = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(file, 0);
    const UInt8 noName[] = {0};
    AddResource(reinterpret_cast<Handle>(pic), 0x50494354, 128, noName);
    ASSERT_EQ(ResError(), noErr);
    CloseResFile(file);

    /* In the file: the size and frame big-endian, then the same stream. */
    const std::vector<UInt8> fork = volume_read_fork("pictures");
    // Only the 10 header bytes differ between memory and file: 300 is 0x012C and 400 is 0x0190,
    // high byte first. The opcode stream is big-endian in both and must not be swapped.
    std::vector<UInt8> mac = {static_cast<UInt8>(size >> 8), static_cast<UInt8>(size), 0, 1, 0, 2, 0x01, 0x2C, 0x01, 0x90};
    mac.insert(mac.end(), stream.begin(), stream.end());
    EXPECT_NE(std::search(fork.begin(), fork.end(), mac.begin(), mac.end()), fork.end());

    // Opened again so that GetPicture has to load the picture from the file, which turns the
    // header back into the host's order.
    file = FSpOpenResFile(&spec, fsRdPerm);
    ASSERT_GT(file, 0);
    PicHandle back = GetPicture(128);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ((**back).picSize, static_cast<SInt16>(size));
    EXPECT_EQ((**back).picFrame.bottom, 300);
    EXPECT_EQ((**back).picFrame.right, 400);
    record_bottlenecks();
    DrawPicture(back, &frame);
    EXPECT_EQ(bottleneck_calls(), (Calls{"rect 1 1,2,300,400"}));
    CloseResFile(file);
}

TEST_F(Pictures, KillPictureAndDrawPictureAcceptNothing)
{
    KillPicture(nullptr);
    const Rect frame{0, 0, 10, 10};
    DrawPicture(nullptr, &frame);
    // Raises the pen only if a picture is open; otherwise the level would become 1 here and a
    // later HidePen would no longer hide the pen.
    ClosePicture();
    EXPECT_EQ(port_.pnVis, 0) << "ClosePicture without a picture shows nothing";
}

} // namespace
} // namespace lorvo_test
