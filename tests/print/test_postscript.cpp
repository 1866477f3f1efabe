/* The PostScript generator and the print driver's job path, through the
 * Print Manager's calls and QuickDraw's drawing into the printing port:
 * the templates and their escapes, what each shape writes, the document's
 * structure, and the pages as Ghostscript renders them (pixels probed in
 * a PPM rendering at 72 dpi). */
#include "tests/print/postscript_support.h"

#include "toolbox/print/postscript.h"
#include "toolbox/quickdraw/ports.h"

#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/Printing.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>

#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

constexpr ResType kPost = 0x504F5354;

// The template goes in as a Pascal string, so its length byte limits it to 255 bytes, and the
// explicit size lets a template hold zero bytes. Each argument fills one pointer-wide slot: a
// number is stored as it is, anything larger as an address that has to stay valid during the call.
std::string expand(const std::string &tmpl, std::vector<std::intptr_t> args)
{
    Str255 t;
    t[0] = static_cast<UInt8>(tmpl.size());
    std::memcpy(t + 1, tmpl.data(), tmpl.size());
    return lg_ps_expand_to_string(t, args.data(), static_cast<int>(args.size()));
}

TEST_F(PostScriptTest, TextIsEscapedAndHexBreaksAfterThirtyBytes)
{
    // The lengths are passed explicitly, so the zero byte in "a\0b" reaches the writer, which
    // drops it. A byte above ASCII becomes an octal escape: 0xA5 is 165, or 2 * 64 + 4 * 8 + 5,
    // hence \245. A carriage return becomes a newline, while tabs and newlines pass unchanged.
    const struct {
        std::string in;
        bool escape;
        std::string out;
    } cases[] = {
        {"(a)", true, "\\(a\\)"},
        {"(a)", false, "(a)"},
        {"\xA5", true, "\\245"},
        {std::string("a\0b", 3), true, "ab"},
        {"a\rb\nc\td", true, "a\nb\nc\td"},
        {"back\\slash", true, "back\\\\slash"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lg_ps_text_to_string(reinterpret_cast<const UInt8 *>(c.in.data()),
                                       static_cast<SInt32>(c.in.size()), c.escape),
                  c.out)
            << c.in;
    // One byte more than a line holds. The first thirty give sixty digits and a break, and the
    // last, 0x0C, shows that a leading zero is kept.
    std::vector<UInt8> bytes(31, 0xAB);
    bytes[30] = 0x0C;
    std::string line;
    for (int i = 0; i < 30; ++i)
        line += "AB";
    EXPECT_EQ(lg_ps_hex_to_string(bytes.data(), 31, false), line + "\n0C");
    /* Colour pixels give their red, green and blue bytes. */
    const UInt8 pixels[8] = {0x00, 0x11, 0x22, 0x33, 0xFF, 0x44, 0x55, 0x66};
    // The eight bytes are two pixels of four bytes each. The first byte of each pixel, 0x00 and
    // 0xFF here, is left out, so six bytes are written.
    EXPECT_EQ(lg_ps_hex_to_string(pixels, 8, true), "112233445566");
}

TEST_F(PostScriptTest, TemplateEscapesTakeTheirArguments)
{
    const double d = 10.5;
    const unsigned char name[] = "\x05Times";
    const char text[] = "(x)";
    const UInt8 hex[2] = {0x0F, 0xF0};
    EXPECT_EQ(expand("^i ^i Lgm\r", {-3, 7}), "-3 7 Lgm\n");
    // A double does not travel in the argument list itself: the escape takes its address.
    EXPECT_EQ(expand("^d Lfz", {reinterpret_cast<std::intptr_t>(&d), 0}), "10.5 Lfz");
    EXPECT_EQ(expand("^f ^f", {0, 5}), "F T");
    EXPECT_EQ(expand("/^p", {reinterpret_cast<std::intptr_t>(name)}), "/Times");
    // ^b uses two arguments, the length and then the address, and escapes what it writes. The
    // parentheses of the template itself stay bare, since they delimit the PostScript string.
    EXPECT_EQ(expand("(^b)show", {3, reinterpret_cast<std::intptr_t>(text)}), "(\\(x\\))show");
    EXPECT_EQ(expand("<^h>", {2, reinterpret_cast<std::intptr_t>(hex)}), "<0FF0>");
    // ^( and ^) stand for the parentheses themselves, ^s and ^w leave no text here, and ^q comes
    // out unchanged, caret included.
    EXPECT_EQ(expand("^(^)^s^w^q", {99}), "()^q");
    // ^r also takes two arguments, the list and the item in it. The item's own line break is kept
    // in the output.
    EXPECT_EQ(expand("Page ^r!", {kLgPostPapers, 3}), "Page A4\nLA4!");
    EXPECT_EQ(expand("^e", {}), std::string("/\x04{}def\n\x04\n"));
    /* A resource string that is missing writes nothing. */
    EXPECT_EQ(expand(std::string("[^RPREC\x00\x67\xFF\xFF]", 12), {}), "[]");
    /* An escape cut short by the end of the template stops there. */
    EXPECT_EQ(expand(std::string("a^RST", 5), {}), "a");
}

TEST_F(PostScriptTest, TheTemplateListEndsWithEndAndHoldsSeventyOneItems)
{
    Handle h = GetResource(kPost, kLgPostTemplates);
    ASSERT_NE(h, nullptr);
    const auto *p = reinterpret_cast<const UInt8 *>(*h);
    // The count is put together from two bytes, high byte first, so the check does not depend on
    // the byte order of the machine that runs it.
    EXPECT_EQ((p[0] << 8) | p[1], 71);
    // Eight consecutive ids have to exist and the ninth must not, so a prolog part added or lost
    // at the end of the run shows up here.
    for (SInt16 id = kLgPostPrologFirst; id < kLgPostPrologFirst + 8; ++id)
        EXPECT_NE(GetResource(kPost, id), nullptr) << id;
    EXPECT_EQ(GetResource(kPost, kLgPostPrologFirst + 8), nullptr);
}

TEST_F(PostScriptTest, AFramedRectangleIsInsetByHalfThePen)
{
    const std::string ps = print_document(1, [](SInt32) {
        PenSize(2, 2);
        const Rect r{10, 20, 30, 40};
        FrameRect(&r);
    });
    // Rectangles are written top, left, bottom, right. Half of a 2 by 2 pen is 1, so 10 20 30 40
    // becomes 11 21 29 39. The operand before Lrc is 0 for a frame and 1 for a painted shape.
    EXPECT_NE(ps.find("11 21 29 39 0 Lrc\n"), std::string::npos) << ps;
    EXPECT_NE(ps.find("2 2 Lpen\n"), std::string::npos);
}

TEST_F(PostScriptTest, ArcAnglesTurnFromTwelveOClock)
{
    const std::string ps = print_document(1, [](SInt32) {
        const Rect r{0, 0, 100, 100};
        FrameArc(&r, 0, -90);
        PaintArc(&r, 90, 45);
    });
    // QuickDraw counts degrees clockwise from the top, and the written angles are 90 less. The
    // frame's arc runs from 0 back to -90, which gives 270 and 180, written with the smaller
    // first; the painted one from 90 to 135 gives 0 and 45.
    EXPECT_NE(ps.find(" 180 270 0 Lar\n"), std::string::npos) << ps;
    EXPECT_NE(ps.find(" 0 45 1 Lar\n"), std::string::npos) << ps;
}

TEST_F(PostScriptTest, ThePatternGoesOutOnlyWhenItChanges)
{
    const std::string ps = print_document(1, [](SInt32) {
        Pattern grey{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
        PenPat(&grey);
        const Rect a{0, 0, 10, 10}, b{20, 20, 30, 30};
        PaintRect(&a);
        PaintRect(&b);
        // Two bits are set in each 0x81 row, four of the 64 in all, which leaves 60 clear: the
        // number written before the bytes. The grey above has half its bits clear, hence its 32.
        Pattern odd{{0x81, 0, 0, 0, 0, 0, 0, 0x81}};
        PenPat(&odd);
        PaintRect(&a);
    });
    // Both rectangles are painted with the same grey, yet its operator may appear just once. The
    // driver has to remember the pattern that is current on the page.
    EXPECT_EQ(count_of(ps, "\n32 Lgr\n"), 1u) << ps;
    /* A pattern that the procedure set does not know goes out whole. */
    EXPECT_NE(ps.find("60<8100000000000081>Lpat\n"), std::string::npos) << ps;
}

TEST_F(PostScriptTest, ShapesLinesAndPolygonsWriteTheirOperators)
{
    const std::string ps = print_document(1, [](SInt32) {
        const Rect r{10, 10, 50, 90};
        PaintOval(&r);
        // The pen is one point wide here, so the frame moves in by half a point on each side, from
        // 10 10 50 90 to 10.5 10.5 49.5 89.5. The corner oval shrinks by the whole pen, from 20 by
        // 10 to 19 by 9.
        FrameRoundRect(&r, 20, 10);
        MoveTo(5, 6);
        LineTo(50, 60);
        // Until ClosePoly the lines are collected into the polygon and not drawn, so its points
        // must first reach the output through FillPoly. The polygon belongs to the caller, which
        // disposes of it after the fill.
        PolyHandle poly = OpenPoly();
        MoveTo(0, 0);
        LineTo(40, 0);
        LineTo(20, 30);
        ClosePoly();
        FillPoly(poly, &qd_grey());
        KillPoly(poly);
    });
    EXPECT_NE(ps.find("10 10 50 90 1 Lov\n"), std::string::npos) << ps;
    /* The frame's corners lose the pen as its sides do. */
    EXPECT_NE(ps.find("10.5 10.5 49.5 89.5 19 9 0 Lrr\n"), std::string::npos) << ps;
    // Points are written with the vertical coordinate first, the reverse of the order in the
    // calls: MoveTo(5, 6) gives 6 5, and LineTo(50, 60) gives 60 50.
    EXPECT_NE(ps.find("6 5 Lgm\n"), std::string::npos) << ps;
    EXPECT_NE(ps.find("60 50 Llin\n"), std::string::npos) << ps;
    // The search covers the whole run, because the order counts: the fill pattern, the start of
    // the polygon, its points and then its end.
    EXPECT_NE(ps.find("32 Lgr\nLpr\n0 0 Lpl\n0 40 Lpl\n30 20 Lpl\n4 Lep\n"), std::string::npos) << ps;
}

TEST_F(PostScriptTest, TheDocumentHasItsCommentsPagesAndTrailer)
{
    const std::string ps = print_document(1, [](SInt32) {});
    // A reverse search limited to position 0 succeeds only if the file begins with this text, so
    // nothing may come before the header.
    EXPECT_EQ(ps.rfind("%!PS-Adobe-3.0\n%%Title: Untitled\n%%Creator: ", 0), 0u) << ps.substr(0, 200);
    // The leading newline ties each text to the start of a line, and the entries of several lines
    // also fix the order inside them. The page's box is 582 - 30 = 552 points wide and 759 - 31 =
    // 728 high.
    for (const char *line : {"\n%%Orientation: Portrait\n", "\n%%PageBoundingBox: 30 31 582 759\n",
                             "\n%%For: Darudivo User\n", "\n%%EndProlog\n%%BeginSetup\nLG begin\n",
                             "\n%%BeginFeature: *PageSize Letter\nLGLetter\n%%EndFeature\n",
                             "\n(Darudivo User; document: Untitled)Ljn\n", "\n%%Page: ? 1\nLop\n",
                             "\nF T Lcp\n", "\n%%Trailer\nLcd\nend\n%%Pages: 1 0\n%%EOF\n"})
        EXPECT_NE(ps.find(line), std::string::npos) << line;
    const RenderedPage page = render(ps).at(0);
    EXPECT_EQ(page.width, 612);
    EXPECT_EQ(page.height, 792);
}

TEST_F(PostScriptTest, ShapesLandWhereQuickDrawPutsThem)
{
    const std::string ps = print_document(1, [](SInt32) { draw_test_page(); });
    const std::vector<RenderedPage> pages = render(ps, "portrait");
    ASSERT_EQ(pages.size(), 1u);
    const RenderedPage &p = pages[0];
    /* The page's (0, 0) lies 30 points right of and 31 below the paper's
     * corner. */
    EXPECT_TRUE(p.dark(30 + 150, 31 + 150));
    // These two probes lie left of and below the filled area, so a fill that spread over the whole
    // page would fail here.
    EXPECT_FALSE(p.dark(30 + 90, 31 + 150));
    EXPECT_FALSE(p.dark(30 + 150, 31 + 250));
    EXPECT_TRUE(p.dark(30 + 105, 31 + 301)); /* the frame's top side */
    EXPECT_FALSE(p.dark(30 + 150, 31 + 350)); /* inside the frame */
    EXPECT_TRUE(p.dark(30 + 300, 31 + 111)); /* the line */
}

TEST_F(PostScriptTest, LandscapeFlippedAndInvertedPages)
{
    // The point is traced by hand for each set-up. Landscape swaps the margins, giving (181, 180).
    // The horizontal flip mirrors x in the 612 wide paper, 611 - 180 = 431, and the vertical flip
    // mirrors y in its 792 height, 791 - 181 = 610. Inversion leaves the point in place and
    // exchanges dark and light.
    const struct {
        UInt16 setup;
        bool portrait;
        int x, y; /* where QuickDraw's (150, 150) lands */
        bool dark_inside, dark_outside;
        int width, height;
    } cases[] = {
        {0, false, 31 + 150, 30 + 150, true, false, 792, 612},
        {0x0002, true, 612 - 1 - (30 + 150), 31 + 150, true, false, 612, 792},
        {0x0004, true, 30 + 150, 792 - 1 - (31 + 150), true, false, 612, 792},
        {0x0001, true, 30 + 150, 31 + 150, false, true, 612, 792},
    };
    for (const auto &c : cases) {
        THPrint h = file_record(0);
        (*h)->printX.setupFlags = c.setup;
        // Orientation is kept apart from the set-up flags: a clear 0x0002 bit in wDev means
        // landscape. Both are changed before PrValidate, so that the job prints from a record
        // validated with them.
        if (!c.portrait)
            (*h)->prStl.wDev = static_cast<UInt16>((*h)->prStl.wDev & ~0x0002);
        PrValidate(h);
        const std::string ps = print_document(h, 1, [](SInt32) { draw_test_page(); });
        const std::vector<RenderedPage> pages = render(ps, "case" + std::to_string(c.setup));
        ASSERT_EQ(pages.size(), 1u);
        const RenderedPage &p = pages[0];
        EXPECT_EQ(p.width, c.width) << c.setup;
        EXPECT_EQ(p.height, c.height) << c.setup;
        EXPECT_EQ(p.dark(c.x, c.y), c.dark_inside) << c.setup;
        if (c.portrait) {
            // The second probe lies 60 points further out on the side that the flip puts it: an x
            // of 180 gives 120, and the mirrored 431 gives 491. The landscape case checks the
            // orientation comment instead.
            EXPECT_EQ(p.dark(c.x > 300 ? c.x + 60 : c.x - 60, c.y), c.dark_outside) << c.setup;
        } else {
            EXPECT_NE(ps.find("%%Orientation: Landscape\n"), std::string::npos);
        }
        DisposeHandle(reinterpret_cast<Handle>(h));
    }
}

TEST_F(PostScriptTest, ARgbFillRendersItsColour)
{
    THPrint h = file_record(0x0008);
    const std::string ps = print_document(h, 1, [](SInt32) {
        const RGBColor red{0xFFFF, 0, 0};
        RGBForeColor(&red);
        const Rect r{100, 100, 200, 200};
        PaintRect(&r);
    });
    // The search starts after the red component, so the way full red is written stays open. It
    // also requires the colour to come directly before the rectangle that uses it.
    EXPECT_NE(ps.find(" 0 0 setrgbcolor\n100 100 200 200 1 Lrc\n"), std::string::npos) << ps;
    const RenderedPage p = render(ps, "rgb").at(0);
    // The probe is the middle of the square, moved by the page's margins. The limits are loose, so
    // that a small difference in the rendered colour does not fail the test.
    const auto px = p.at(30 + 150, 31 + 150);
    EXPECT_GT(px[0], 200);
    EXPECT_LT(px[1], 50);
    EXPECT_LT(px[2], 50);
    DisposeHandle(reinterpret_cast<Handle>(h));
}

/* A label as the editor draws one: its box erased, then its text. The text
 * is shown in the port's foreground colour, not in the white the erase
 * left current, and the page shows it. */
TEST_F(PostScriptTest, TextAfterAnErasedBoxIsShownInTheForegroundColour)
{
    const std::string ps = print_document(1, [](SInt32) {
        TextFont(20); /* Times */
        TextSize(24);
        const Rect box{80, 100, 110, 240};
        EraseRect(&box);
        MoveTo(100, 100);
        const unsigned char s[] = "\x05label";
        DrawString(s);
    });
    // 64 Lgr is the white that the erase sets. The 0 Lgr that makes the text black has to lie
    // between it and the show operator; anywhere else it would not prove that the text is visible.
    const std::size_t erase = ps.find("\n64 Lgr\n"), show = ps.find("(label)show\n");
    ASSERT_NE(erase, std::string::npos) << ps;
    ASSERT_NE(show, std::string::npos) << ps;
    EXPECT_NE(ps.substr(erase, show - erase).find("\n0 Lgr\n"), std::string::npos) << ps;
    const RenderedPage p = render(ps, "label").at(0);
    // Dark pixels are counted over an area because the exact shape of the letters is not fixed.
    // The text starts at (100, 100), which is (130, 131) on the paper, so the rows from 111 to 132
    // cover the letters above the baseline.
    int dark = 0;
    for (int x = 130; x < 230; ++x)
        for (int y = 31 + 80; y < 31 + 102; ++y)
            dark += p.dark(x, y) ? 1 : 0;
    EXPECT_GT(dark, 100);
}

TEST_F(PostScriptTest, TextGoesOutWithItsFontAndRenders)
{
    const std::string ps = print_document(1, [](SInt32) {
        TextFont(20); /* Times */
        TextSize(24);
        MoveTo(100, 100);
        // The length byte counts eleven characters: the ten of "Hello (a) " with its last space,
        // and the byte 0xA5.
        const unsigned char s[] = "\x0BHello (a) \xA5";
        DrawString(s);
    });
    EXPECT_NE(ps.find("(Hello \\(a\\) \\245)show\n"), std::string::npos) << ps;
    EXPECT_NE(ps.find("/|_____Times-Roman Lfnt\n"), std::string::npos) << ps;
    const RenderedPage p = render(ps, "text").at(0);
    int dark = 0;
    for (int x = 130; x < 230; ++x)
        for (int y = 31 + 80; y < 31 + 102; ++y)
            dark += p.dark(x, y) ? 1 : 0;
    EXPECT_GT(dark, 100);
}

TEST_F(PostScriptTest, OnlyThePagesOfTheRangeAreWritten)
{
    THPrint h = file_record(0);
    (*h)->prJob.iFstPage = 2;
    (*h)->prJob.iLstPage = 3;
    const std::string ps = print_document(h, 5, [](SInt32 page) {
        // The bottom edge is ten times the page number, so the coordinates tell which page was
        // written: 20 belongs to page 2 and 40 to page 4.
        const Rect r{0, 0, static_cast<SInt16>(10 * page), 10};
        PaintRect(&r);
    });
    EXPECT_EQ(count_of(ps, "%%Page: "), 2u);
    EXPECT_NE(ps.find("%%Page: ? 2\n"), std::string::npos);
    EXPECT_NE(ps.find("%%Page: ? 3\n"), std::string::npos);
    // The trailer counts the five pages the program went through, not the two that were written.
    EXPECT_NE(ps.find("%%Pages: 5 0\n"), std::string::npos);
    EXPECT_NE(ps.find("0 0 20 10 1 Lrc"), std::string::npos);
    EXPECT_EQ(ps.find("0 0 10 10 1 Lrc"), std::string::npos);
    EXPECT_EQ(ps.find("0 0 40 10 1 Lrc"), std::string::npos);
    EXPECT_EQ(bounding_boxes(ps), 2u);
    DisposeHandle(reinterpret_cast<Handle>(h));
}

TEST_F(PostScriptTest, ATitleWithParenthesesAndALineBreakStaysInsideItsString)
{
    // Left as it is, the parenthesis would end the PostScript string early, and after the line
    // break showpage would run as an operator. In the header the break would also cut the title
    // comment in two.
    set_job_title("Plan) stop\nshowpage (x");
    const std::string ps = print_document(1, [](SInt32) {});
    EXPECT_NE(ps.find("%%Title: Plan\\) stop\\012showpage \\(x\n"), std::string::npos) << ps.substr(0, 300);
    EXPECT_NE(ps.find("(Darudivo User; document: Plan\\) stop\\012showpage \\(x)Ljn\n"), std::string::npos);
    /* Ghostscript reads it to the end: one page, no error. */
    EXPECT_EQ(render(ps).size(), 1u);
}

TEST_F(PostScriptTest, AnIncompleteTemplateListWritesNothing)
{
    Handle h = GetResource(kPost, kLgPostTemplates);
    ASSERT_NE(h, nullptr);
    /* The list claims seventy items: the seventy-first is not "end". */
    (*h)[1] = 70;
    THPrint rec = file_record(0);
    PrOpen();
    TPPrPort port = PrOpenDoc(rec, nullptr, nullptr);
    // The error is read before the document is closed, so that it tells how PrOpenDoc ended. The
    // count is then put back, because the changed resource stays in memory for whatever uses it
    // next.
    const SInt16 err = PrError();
    PrCloseDoc(port);
    PrClose();
    (*h)[1] = 71;
    EXPECT_EQ(err, -50);
    EXPECT_EQ(read_file(output_path()), "");
    DisposeHandle(reinterpret_cast<Handle>(rec));
}

TEST_F(PostScriptTest, CommentsWithShortDataSendNothingAndNeverReadPastThem)
{
    const std::string ps = print_document(1, [](SInt32) {
        // The comment claims ten bytes but its handle holds two, too few for a dash, so nothing
        // may be sent. The second dash has as many bytes as it claims and is the one Ldh counted
        // below.
        Handle dash = NewHandle(2);
        (*dash)[0] = 0;
        (*dash)[1] = 0;
        PicComment(180, 10, dash);
        DisposeHandle(dash);
        Handle dash2 = NewHandle(5);
        const UInt8 d[5] = {0, 0, 2, 4, 2};
        std::memcpy(*dash2, d, 5);
        PicComment(180, 5, dash2);
        DisposeHandle(dash2);
        // Here 400 bytes are claimed and six exist. The writer has to stop at the handle's real
        // size, and those six still go out.
        Handle post = NewHandle(6);
        std::memcpy(*post, "0 Lgr\n", 6);
        PicComment(192, 400, post);
        DisposeHandle(post);
        Handle width = NewHandle(4);
        reinterpret_cast<SInt16 *>(*width)[0] = 1;
        reinterpret_cast<SInt16 *>(*width)[1] = 4;
        PicComment(182, 4, width);
        DisposeHandle(width);
        PicComment(161, 0, nullptr); /* a polygon end without its beginning */
        PicComment(160, 0, nullptr);
        PicComment(161, 0, nullptr); /* and one with no segment */
    });
    EXPECT_EQ(count_of(ps, "Ldh\n"), 1u) << ps;
    EXPECT_NE(ps.find("0 0 2 4 2 2 Ldh\n"), std::string::npos) << ps;
    EXPECT_NE(ps.find("\n0 Lgr\n"), std::string::npos);
    EXPECT_NE(ps.find("1 4 Llw\n"), std::string::npos);
    EXPECT_EQ(render(ps).size(), 1u);
}

TEST_F(PostScriptTest, BitsPrintAsAnImage)
{
    const std::string ps = print_document(1, [](SInt32) {
        static UInt8 rows[16 * 2];
        for (int y = 0; y < 16; ++y) {
            rows[y * 2] = y < 8 ? 0xFF : 0x00;
            rows[y * 2 + 1] = y < 8 ? 0xFF : 0x00;
        }
        BitMap bm{reinterpret_cast<Ptr>(rows), 2, Rect{0, 0, 16, 16}};
        const Rect src{0, 0, 16, 16};
        // The destination is four times the source, 64 points for 16 pixels, so the edge between
        // the black and the white rows falls at 100 + 8 * 4 = 132. The probes at 110 and 150 lie
        // on either side of it.
        const Rect dst{100, 100, 164, 164};
        /* What CopyBits hands the port's bits bottleneck. */
        GrafPtr port = nullptr;
        GetPort(&port);
        using BitsProc = void (*)(const BitMap *, const Rect *, const Rect *, SInt16, RgnHandle);
        reinterpret_cast<BitsProc>(port->grafProcs->bitsProc)(&bm, &src, &dst, 0, nullptr);
    });
    // The image has 32 bytes, which the hex writer breaks after thirty into two lines. With the
    // Lbit line that fits the three lines announced.
    EXPECT_NE(ps.find("16 16  100 100 164 164  2\n%%BeginData: 3 hex Lines\nLbit\n"), std::string::npos) << ps;
    const RenderedPage p = render(ps, "bits").at(0);
    EXPECT_TRUE(p.dark(30 + 130, 31 + 110));
    EXPECT_FALSE(p.dark(30 + 130, 31 + 150));
}

TEST_F(PostScriptTest, APassThroughWritesItsTextUnchanged)
{
    // The switch is global and outlives the job, so it is turned off again before the check. A
    // failed expectation then cannot leave it on for the next test.
    lg_darudivo_print_pass_through(true);
    const std::string ps = print_document(1, [](SInt32) {
        const unsigned char s[] = "\x05(a)\xA5\r";
        Handle h = NewHandle(5);
        std::memcpy(*h, s + 1, 5);
        PicComment(190, 0, nullptr);
        PicComment(194, 0, nullptr);
        // The address skips the length byte. Between the comments 190 and 191 the text goes out
        // raw: the parentheses, the 0xA5 and the carriage return are not escaped, as they would be
        // in ordinary text.
        DrawText(s + 1, 0, 5);
        PicComment(191, 0, nullptr);
        DisposeHandle(h);
    });
    lg_darudivo_print_pass_through(false);
    EXPECT_NE(ps.find("(a)\xA5\r"), std::string::npos) << ps.substr(ps.size() > 300 ? ps.size() - 300 : 0);
}

/* Pictures played into the printing port, which takes their comments. */
class PicturePrinting : public PostScriptTest {};

TEST_F(PicturePrinting, APicturePlayedIntoThePrintingPortWritesItsShapesAndComments)
{
    lg_darudivo_print_pass_through(true);
    const unsigned char text[] = "(a)\xA5\r";
    // One set of calls serves both the direct print and the recording, so a difference between the
    // two results can only come from the picture.
    auto calls = [&] {
        const Rect r{10, 10, 50, 90};
        PaintOval(&r);
        PicComment(190, 0, nullptr);
        PicComment(194, 0, nullptr);
        DrawText(text, 0, 5);
        PicComment(191, 0, nullptr);
    };
    const std::string direct = print_document(1, [&](SInt32) { calls(); });
    /* Recorded in a port of its own, whose pen the picture hides, through
     * the standard bottlenecks as QuickDraw's start makes them. */
    lg_qd_fill_standard_procs();
    GrafPort recorder{};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // OpenPort makes the recorder the current port, so the drawing is recorded there. The picture
    // is closed before its port, and the saved port comes back before the next job.
    OpenPort(&recorder);
    const Rect frame{0, 0, 100, 100};
    PicHandle pic = OpenPicture(&frame);
    ASSERT_NE(pic, nullptr);
    calls();
    ClosePicture();
    ClosePort(&recorder);
    SetPort(saved);
    const std::string played = print_document(1, [&](SInt32) {
        // The picture is played into the same frame it was recorded with, so nothing is scaled and
        // the oval keeps the coordinates 10 10 50 90.
        DrawPicture(pic, &frame);
        EXPECT_EQ(QDError(), noErr);
    });
    KillPicture(pic);
    lg_darudivo_print_pass_through(false);
    for (const char *piece : {"10 10 50 90 1 Lov\n", "(a)\xA5\r"}) {
        EXPECT_NE(direct.find(piece), std::string::npos) << piece;
        EXPECT_NE(played.find(piece), std::string::npos) << piece;
        EXPECT_EQ(played.find(piece), played.rfind(piece)) << "written once: " << piece;
    }
}

} // namespace
} // namespace lorvo_test
