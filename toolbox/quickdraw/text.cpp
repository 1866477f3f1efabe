/* QuickDraw's text: the drawing and measuring calls, which go through the
 * port's text and text-measure bottlenecks; the standard measuring
 * bottleneck over the Font Manager's width table; justification, which
 * spreads a slop over the spaces and the other characters of a run; the
 * caret and hit-testing calls; and the standard text bottleneck, which
 * draws with the X server's fonts. */
#include "toolbox/quickdraw/ports.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/quickdraw/colour.h"
#include "toolbox/quickdraw/colour_internal.h"
#include "toolbox/quickdraw/copybits.h"
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/quickdraw.h"

#include <mac/Script.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using TextProc = void (*)(SInt16, const void *, Point, Point);
using TxMeasProc = SInt16 (*)(SInt16, const void *, Point *, Point *, FontInfo *);

// Factors of 1/1 ask for no scaling; the calls that take no numer and denom of their own pass this
// pair.
constexpr Point kUnit{1, 1};
// The slots index the QDProcs record read as a plain array of procedure pointers: textProc is
// entry 0 and txMeasProc entry 10.
constexpr int kTextSlot = 0;
constexpr int kTxMeasSlot = 10;

// A port with grafProcs set replaces the standard table as a whole, and a nil thePort falls back
// to the standard one. P has to match the signature behind the slot, because the cast checks
// nothing.
template <typename P>
P text_bottleneck(int slot)
{
    const ProcPtr *table = reinterpret_cast<const ProcPtr *>(&lg_qd_standard_procs);
    if (thePort && thePort->grafProcs)
        table = reinterpret_cast<const ProcPtr *>(thePort->grafProcs);
    return reinterpret_cast<P>(lg_base_check_mac_proc_ptr(table[slot]));
}

void call_stdtext(SInt16 count, const void *text, Point numer, Point denom)
{
    if (TextProc proc = text_bottleneck<TextProc>(kTextSlot))
        proc(count, text, numer, denom);
}

// numer and denom are copies here, so whatever the bottleneck writes back through the two pointers
// is dropped and the caller gets the bare width.
SInt16 call_stdtxmeas(SInt16 count, const void *text, Point numer, Point denom)
{
    TxMeasProc proc = text_bottleneck<TxMeasProc>(kTxMeasSlot);
    return proc ? proc(count, text, &numer, &denom, nullptr) : 0;
}

// The 16.16 product is formed in 64 bits so that it cannot overflow before the shift, and half a
// unit is added for rounding: 0x18000 (1.5) times 0x8000 (0.5) gives 0xC000 (0.75).
Fixed fix_mul(Fixed a, Fixed b)
{
    return static_cast<Fixed>((static_cast<std::int64_t>(a) * b + 0x8000) >> 16);
}

SInt16 round_fixed(std::int64_t v)
{
    return static_cast<SInt16>((v + 0x8000) >> 16);
}

/* Swaps in the current port's font with the scaling factors given. */
void swap_port_font(Point numer, Point denom)
{
    // thePort is used unchecked, so callers test it first. They read lg_font_widths and FOutRec
    // after this call, since both describe the font swapped in last.
    FMInput in{};
    in.family = thePort->txFont;
    in.size = thePort->txSize;
    in.face = thePort->txFace;
    in.needBits = 0;
    in.device = thePort->device;
    in.numer = numer;
    in.denom = denom;
    FMSwapFont(&in);
}

/* Columns left to right of a one-bit image copied to the port with their
 * top-left corner at (x, top), in the text mode (bold: twice, a pixel
 * apart). The text was recorded in an open picture already: the copy is
 * not. */
void copy_ink(const BitMap &bits, SInt16 left, SInt16 right, SInt16 x, SInt16 top)
{
    const SInt16 height = static_cast<SInt16>(bits.bounds.bottom - bits.bounds.top);
    const Rect src = {0, left, height, right};
    // The destination has the source's size, so the copy does not stretch: columns 12 to 18 placed
    // at x 100 fill 100 to 106.
    Rect dst = {top, x, static_cast<SInt16>(top + height), static_cast<SInt16>(x + right - left)};
    // The eight source modes from srcCopy to notSrcBic pass through; a text mode outside that
    // range is drawn as srcOr.
    const SInt16 mode = thePort->txMode >= srcCopy && thePort->txMode <= notSrcBic ? thePort->txMode : SInt16{srcOr};
    // The open picture is taken off the port for the copies and put back after the loop; a return
    // added in between would lose it.
    Handle picture = thePort->picSave;
    thePort->picSave = nullptr;
    const int fois = (thePort->txFace & 0x01) ? 2 : 1;
    for (int n = 0; n < fois; ++n) {
        // The second pass of bold text uses srcOr because a copy in srcCopy mode would paint its
        // white pixels over the ink of the first pass.
        lg_qd_copybits(&bits, &thePort->portBits, &src, &dst, n ? SInt16{srcOr} : mode, nullptr);
        ++dst.left;
        ++dst.right;
    }
    thePort->picSave = picture;
}

/* One character of a bitmap font: its strike's columns at the pen's height. */
void draw_glyph(const lg_font_strike &s, UInt8 c, SInt16 h)
{
    // advance is fetched but not used here; the caller spaces the characters from the width table.
    // A character with no columns in the strike draws nothing.
    SInt16 left = 0, right = 0, offset = 0, advance = 0;
    if (!lg_font_strike_glyph(s, c, &left, &right, &offset, &advance) || right <= left)
        return;
    BitMap bits{};
    // The bit map borrows the strike's image without copying it. The const is cast away only
    // because baseAddr is not const; the image serves as the source of the copy.
    bits.baseAddr = reinterpret_cast<Ptr>(const_cast<UInt8 *>(s.image));
    bits.rowBytes = s.rowBytes;
    bits.bounds = {0, 0, s.height, static_cast<SInt16>(s.rowBytes * 8)};
    // The pen sits on the baseline, so the image's top row lies ascent rows above it: pen v 40
    // with ascent 12 gives top 28.
    copy_ink(bits, left, right, static_cast<SInt16>(h + offset), static_cast<SInt16>(thePort->pnLoc.v - s.ascent));
}

/* Characters of a server font in a port that has no X drawable (an
 * offscreen world, a bit map in memory): drawn by the server into an image
 * of their own, which is copied in as a glyph is. */
void draw_server_text(std::uintptr_t font, const UInt8 *text, SInt16 count, SInt16 h)
{
    lg_shape_text_image image;
    // Rect coordinates are 16 bits wide, so an image larger than 32767 in either direction is
    // dropped.
    if (!lg_shape_text_raster(font, text, count, &image) || image.width > 32767 || image.height > 32767)
        return;
    BitMap bits{};
    bits.baseAddr = reinterpret_cast<Ptr>(image.bits.data());
    bits.rowBytes = static_cast<SInt16>(image.row_bytes);
    bits.bounds = {0, 0, static_cast<SInt16>(image.height), static_cast<SInt16>(image.row_bytes * 8)};
    copy_ink(bits, 0, static_cast<SInt16>(image.width), static_cast<SInt16>(h + image.left),
             static_cast<SInt16>(thePort->pnLoc.v - image.ascent));
}

/* Whether nothing drawn in the port can show: its clip or its visible
 * region is empty. Text then only moves the pen; a console taking lines
 * behind an empty clip would otherwise have every line rasterised by the
 * server and read back, to be copied nowhere. */
bool nothing_shows(GrafPtr port)
{
    // A nil region does not count as empty. Reading the box needs no conversion, since rgnBBox has
    // the same place in every form of a region handle. Two non-empty regions that do not overlap
    // still give false.
    for (RgnHandle r : {port->clipRgn, port->visRgn}) {
        if (!r || !*r)
            continue;
        const Rect &box = (**r).rgnBBox;
        if (box.bottom <= box.top || box.right <= box.left)
            return true;
    }
    return false;
}

/* The advance of one character from the width table, scaled. */
Fixed scaled_width(UInt8 c)
{
    return fix_mul(lg_font_widths.widths[c], lg_font_widths.FScaleHFact);
}

/* Spreads the slop over the run: the spaces take what the character
 * portion leaves, the other characters the portion. A run without spaces
 * gives the spaces nothing; a run whose reduced character count is 0 or
 * less (one character alone on its line, or only spaces) gives the other
 * characters nothing rather than dividing by it. */
void distribute_slop(const UInt8 *text, SInt32 count, Fixed slop, JustStyleCode position)
{
    // A slop of zero still writes both extras, so that values left by an earlier justified run do
    // not spread this one.
    if (slop == 0) {
        lg_qd_charextra(0);
        lg_qd_spaceextra(0);
        return;
    }
    SInt32 spaces = 0;
    for (SInt32 i = 0; text && i < count; ++i)
        if (text[i] == 0x20)
            ++spaces;
    double others = static_cast<double>(count - spaces);
    // A run alone on its line (0) has one gap fewer than characters, and a run at either end of
    // the line (1 or 2) gives up half a gap; a middle run keeps its full count. Ten characters
    // with two spaces at position 0 leave 8 - 1 = 7.
    if (position == 0)
        others -= 1.0;
    else if (position == 1 || position == 2)
        others -= 0.5;
    double portion = 0.0;
    // The script variable is a fraction with 12 fractional bits, so 410 * 16 / 65536 is about 0.1.
    // Outside a colour port there is no chExtra field to hold a character extra, so the portion
    // stays 0 and the spaces take the whole slop.
    if (lg_qd_is_colour_port(thePort))
        portion = static_cast<double>(GetScriptManagerVariable(34) * 16) / 65536.0;
    const double s = static_cast<double>(slop);
    // With a slop of 10.0 pixels (655360), a portion of 0.1, three spaces and seven others, each
    // space gets 655360 * 0.9 / 3 = 196608, or 3.0 pixels, and each other character 65536 / 7 =
    // 9362, about 0.14 pixel.
    const Fixed space_extra = spaces > 0 ? static_cast<Fixed>(s * (1.0 - portion) / spaces) : 0;
    const Fixed char_extra = others > 0 ? static_cast<Fixed>(s * portion / others) : 0;
    lg_qd_charextra(char_extra);
    lg_qd_spaceextra(space_extra);
}

/* The extra pixels (Fixed) that the port adds after each character. */
Fixed char_extra_of_port()
{
    // The test has to come before the cast, because an old-style port has no chExtra field.
    if (!lg_qd_is_colour_port(thePort))
        return 0;
    const SInt16 ch = reinterpret_cast<CGrafPtr>(thePort)->chExtra;
    // chExtra is a fraction of the font size with 12 fractional bits; the shift by 4 makes it
    // 16.16. A chExtra of 0x0100 (1/16) at size 12 gives 0x1000 * 12 = 0xC000, or 0.75 pixel.
    return static_cast<Fixed>((static_cast<SInt32>(ch) << 4) * lg_qd_current_font_size());
}

} // namespace

// A txSize of 0 asks for the system size, taken from low memory, or from the built-in constant
// when low memory holds no positive size. Without a port the size is 0.
SInt16 lg_qd_current_font_size()
{
    if (!thePort)
        return 0;
    if (thePort->txSize > 0)
        return thePort->txSize;
    return SysFontSiz > 0 ? SysFontSiz : SInt16{kLgFontSystemSize};
}

/* ---- Drawing ---------------------------------------------------------------------- */

void lg_qd_drawchar(CharParameter ch)
{
    if (!thePort)
        return;
    // The low byte of the parameter is the character. The bottleneck gets the address of this
    // local, which is valid only until the call returns.
    const UInt8 c = static_cast<UInt8>(ch);
    call_stdtext(1, &c, kUnit, kUnit);
}

void lg_qd_drawstring(ConstStr255Param s)
{
    if (!thePort || !s || s[0] == 0)
        return;
    call_stdtext(s[0], s + 1, kUnit, kUnit);
}

// firstByte is an offset into the buffer and byteCount counts from there: offset 2 and count 3 in
// "abcdef" draw "cde".
void lg_qd_drawtext(const void *buffer, SInt16 firstByte, SInt16 byteCount)
{
    if (!thePort || !buffer || byteCount <= 0)
        return;
    call_stdtext(byteCount, static_cast<const UInt8 *>(buffer) + firstByte, kUnit, kUnit);
}

void lg_qd_drawjustified(Ptr text, SInt32 count, Fixed slop, JustStyleCode styleRunPosition, Point numer,
                         Point denom)
{
    if (!thePort || !text || count <= 0)
        return;
    // The extras must be in the port before the bottleneck runs, since lg_qd_stdtext reads them
    // from there. The bottleneck's count is 16 bits wide, so a longer text is cut at 32767
    // characters.
    distribute_slop(reinterpret_cast<const UInt8 *>(text), count, slop, styleRunPosition);
    call_stdtext(static_cast<SInt16>(std::min<SInt32>(count, 32767)), text, numer, denom);
}

// Adds up the advance of the run first, then draws by one of three routes: the strike of a bitmap
// font, a server font through an image, or a server font straight to the drawable. The pen moves
// by the same sum whichever route was taken, even when nothing was drawn.
void lg_qd_stdtext(SInt16 count, const void *text, Point numer, Point denom)
{
    if (!thePort || !text || count <= 0)
        return;
    // A pen hidden once (-1) still records, while the drawing routes below need 0 or more, so text
    // can enter a picture without showing on the port.
    if (thePort->pnVis >= -1 && thePort->picSave)
        lg_qd_pic_record(thePort->picSave, 0x28, text, static_cast<std::size_t>(count));
    const auto *bytes = static_cast<const UInt8 *>(text);
    // The swap comes before any width or strike is read, because both come from lg_font_widths.
    swap_port_font(numer, denom);
    const Fixed space_extra = thePort->spExtra;
    const Fixed char_extra = char_extra_of_port();
    /* The left end of each character, from the pen. */
    std::int64_t at = 0;
    std::int64_t *lefts = nullptr;
    std::int64_t buffer[256];
    const bool spaced = space_extra != 0 || char_extra != 0;
    // Positions are kept for a run of at most 256 characters that has an extra. Otherwise lefts
    // stays nil and the server-font routes send the run in one call.
    if (spaced && count <= 256)
        lefts = buffer;
    for (SInt16 i = 0; i < count; ++i) {
        if (lefts)
            lefts[i] = at;
        // Positions stay in fixed point and are rounded only when used, so rounding errors do not
        // add up: widths of 6.5 put three characters at 0, 7 and 13.
        at += scaled_width(bytes[i]) + char_extra + (bytes[i] == 0x20 ? space_extra : 0);
    }
    std::uintptr_t drawable = 0;
    SInt32 dx = 0, dy = 0;
    std::uint32_t fg = 0, bg = 0;
    lg_font_strike strike{};
    if (nothing_shows(thePort)) {
        /* the pen moves below */
    } else if (thePort->pnVis >= 0 && lg_font_widths.strike && lg_font_strike_of(lg_font_widths.strike, &strike)) {
        // This route sums the positions again instead of using lefts, which is nil for runs
        // without extras and for long ones.
        std::int64_t left = 0;
        for (SInt16 i = 0; i < count; ++i) {
            draw_glyph(strike, bytes[i], static_cast<SInt16>(thePort->pnLoc.h + round_fixed(left)));
            left += scaled_width(bytes[i]) + char_extra + (bytes[i] == 0x20 ? space_extra : 0);
        }
    } else if (thePort->pnVis >= 0 && lg_font_widths.server_font &&
               !lg_qd_text_target(thePort, &drawable, &dx, &dy, &fg, &bg)) {
        // Without kept positions the server spaces the run itself; with them each character goes
        // out alone at its own rounded left end.
        if (!spaced || !lefts) {
            draw_server_text(lg_font_widths.server_font, bytes, count, thePort->pnLoc.h);
        } else {
            for (SInt16 i = 0; i < count; ++i)
                draw_server_text(lg_font_widths.server_font, bytes + i, 1,
                                 static_cast<SInt16>(thePort->pnLoc.h + round_fixed(lefts[i])));
        }
    } else if (thePort->pnVis >= 0 && lg_font_widths.server_font) {
        // This branch is reached only after the test above has called lg_qd_text_target and got
        // true; the drawable, the offsets and the colours come from that call.
        const int x = static_cast<int>(dx + thePort->pnLoc.h);
        const int y = static_cast<int>(dy + thePort->pnLoc.v);
        if (!spaced || !lefts) {
            lg_shape_text_draw(lg_font_widths.server_font, drawable, x, y, bytes, count, fg, bg, thePort->txMode);
        } else {
            for (SInt16 i = 0; i < count; ++i)
                lg_shape_text_draw(lg_font_widths.server_font, drawable, x + round_fixed(lefts[i]), y, bytes + i, 1,
                                   fg, bg, thePort->txMode);
        }
    }
    thePort->pnLoc.h = static_cast<SInt16>(thePort->pnLoc.h + round_fixed(at));
    // The high bit of HiliteMode is clear only for the one drawing call that is to highlight, so
    // drawing sets it again.
    HiliteMode = static_cast<UInt8>(HiliteMode | 0x80);
}

/* ---- Measuring ---------------------------------------------------------------------- */

SInt16 lg_qd_charwidth(CharParameter ch)
{
    if (!thePort)
        return 0;
    const UInt8 c = static_cast<UInt8>(ch);
    return call_stdtxmeas(1, &c, kUnit, kUnit);
}

// The length byte limits the text to 255 characters. The width comes from the port's bottleneck,
// so a port with its own measuring procedure decides it.
SInt16 lg_qd_stringwidth(ConstStr255Param s)
{
    if (!thePort || !s || s[0] == 0)
        return 0;
    return call_stdtxmeas(s[0], s + 1, kUnit, kUnit);
}

SInt16 lg_qd_textwidth(const void *buffer, SInt16 firstByte, SInt16 byteCount)
{
    if (!thePort || !buffer || byteCount <= 0)
        return 0;
    return call_stdtxmeas(byteCount, static_cast<const UInt8 *>(buffer) + firstByte, kUnit, kUnit);
}

// numer and denom work both ways: they bring in the scaling wanted and take back what the chosen
// font leaves for the caller to apply. Both must be non-nil; info may be nil.
SInt16 lg_qd_stdtxmeas(SInt16 count, const void *text, Point *numer, Point *denom, FontInfo *info)
{
    if (!thePort || !numer || !denom)
        return 0;
    swap_port_font(*numer, *denom);
    if (info) {
        info->ascent = round_fixed(lg_font_widths.ascent);
        info->descent = round_fixed(lg_font_widths.descent);
        info->widMax = round_fixed(lg_font_widths.widMax);
        info->leading = round_fixed(lg_font_widths.leading);
    }
    *numer = FOutRec.numer;
    *denom = FOutRec.denom;
    // The test follows the writes to info and the factors on purpose: lg_qd_getfontinfo passes no
    // text and needs just those.
    if (!text || count <= 0)
        return 0;
    const auto *bytes = static_cast<const UInt8 *>(text);
    std::int64_t sum = 0;
    for (SInt16 i = 0; i < count; ++i)
        sum += lg_font_widths.widths[bytes[i]];
    // The sum is scaled once, in 64 bits, and rounded at the end: five characters of 6.5 at a
    // scale of 1.0 make 32.5, which gives 33.
    return round_fixed((sum * lg_font_widths.FScaleHFact) >> 16);
}

void lg_qd_getfontinfo(FontInfo *info)
{
    if (!thePort || !info)
        return;
    // The pair goes in as 1/1 and comes back as the scaling still to be applied, which the last
    // four steps use.
    Point numer = kUnit, denom = kUnit;
    lg_qd_stdtxmeas(0, nullptr, &numer, &denom, info);
    // A shadowed style adds one row above and shadowPixels rows below: with 2, ascent grows by 1
    // and descent by 2. These additions come before the scaling so that they are scaled too.
    if (FOutRec.shadowPixels != 0)
        info->ascent = static_cast<SInt16>(info->ascent + 1);
    info->descent = static_cast<SInt16>(info->descent + FOutRec.shadowPixels);
    info->widMax = static_cast<SInt16>(info->widMax + FOutRec.extra);
    // Rounds to nearest by adding half the denominator: 9 at 3/2 is (27 + 1) / 2 = 14. A zero
    // denominator leaves the value as it is.
    auto scale = [](SInt16 x, SInt16 n, SInt16 d) -> SInt16 {
        if (d == 0)
            return x;
        return static_cast<SInt16>((static_cast<SInt32>(x) * n + d / 2) / d);
    };
    info->ascent = scale(info->ascent, numer.v, denom.v);
    info->descent = scale(info->descent, numer.v, denom.v);
    info->leading = scale(info->leading, numer.v, denom.v);
    info->widMax = scale(info->widMax, numer.h, denom.h);
}

// charLocs must have room for count + 1 words, because the position after the last character is
// stored as well. Two characters of 6.5 give 0, 7 and 13; a nil text gives zeros.
void lg_qd_measurejustified(Ptr text, SInt32 count, Fixed slop, Ptr charLocs, JustStyleCode styleRunPosition,
                            Point numer, Point denom)
{
    if (!thePort || !charLocs || count < 0)
        return;
    const auto *bytes = reinterpret_cast<const UInt8 *>(text);
    distribute_slop(bytes, count, slop, styleRunPosition);
    swap_port_font(numer, denom);
    std::int64_t sum = 0;
    for (SInt32 i = 0; i <= count; ++i) {
        const SInt16 loc = round_fixed(sum);
        // charLocs is a byte pointer that may not be aligned for a word, hence the byte copy.
        std::memcpy(charLocs + static_cast<std::size_t>(i) * sizeof(SInt16), &loc, sizeof loc);
        if (i < count && bytes)
            sum += scaled_width(bytes[i]);
    }
}

void lg_qd_measuretext(SInt16 count, const void *text, void *locs)
{
    lg_qd_measurejustified(static_cast<Ptr>(const_cast<void *>(text)), count, 0, static_cast<Ptr>(locs), 0, kUnit,
                           kUnit);
}

// With three characters 6 pixels wide, 8.0 lies in the left half of the second and gives offset 1,
// leading; 10.0 lies in its right half and gives offset 2, not leading; 20.0 runs past the end and
// gives offset 3 with 2.0 remaining. A remaining width of -1 means that the search ended inside
// the run.
SInt16 lg_qd_pixeltochar(Ptr text, SInt32 length, Fixed slop, Fixed pixelWidth, Boolean *leadingEdge,
                         Fixed *widthRemaining, JustStyleCode styleRunPosition, Point numer, Point denom)
{
    Boolean leading = 1;
    Fixed remaining = -1;
    SInt16 offset = 0;
    if (thePort) {
        const auto *bytes = reinterpret_cast<const UInt8 *>(text);
        distribute_slop(bytes, length, slop, styleRunPosition);
        swap_port_font(numer, denom);
        // A point left of the run gives offset 0 with leadingEdge clear and -1 remaining.
        if (pixelWidth < 0) {
            leading = 0;
        } else {
            Fixed left = pixelWidth;
            // These values stand when the loop passes the whole run: the offset is its end, and
            // remaining is the width to carry into the next run.
            offset = static_cast<SInt16>(std::clamp<SInt32>(length, 0, 32767));
            remaining = left;
            for (SInt32 i = 0; bytes && i < length; ++i) {
                const Fixed w = scaled_width(bytes[i]);
                // A point exactly on a character's right edge belongs to the next character.
                if (w <= left) {
                    left -= w;
                    remaining = left;
                    continue;
                }
                offset = static_cast<SInt16>(i);
                // The exact middle still counts as the leading half.
                if (left > w / 2) {
                    offset = static_cast<SInt16>(i + 1);
                    leading = 0;
                }
                remaining = -1;
                break;
            }
        }
    }
    if (leadingEdge)
        *leadingEdge = leading;
    if (widthRemaining)
        *widthRemaining = remaining;
    return offset;
}

SInt16 lg_qd_chartopixel(Ptr text, SInt32 length, Fixed slop, SInt32 offset, SInt16 direction,
                         JustStyleCode styleRunPosition, Point numer, Point denom)
{
    if (!thePort)
        return 0;
    // Direction 1 asks for the system's line direction, which TESysJust holds. For right to left
    // (-1) one more character is measured: offset 3 of 10 measures 4, and the end of the text is
    // the limit.
    if (direction == 1)
        direction = TESysJust;
    SInt32 n = std::min(length, offset);
    if (direction == -1)
        n = std::min(length, n + 1);
    distribute_slop(reinterpret_cast<const UInt8 *>(text), length, slop, styleRunPosition);
    if (n <= 0 || !text)
        return 0;
    TxMeasProc proc = text_bottleneck<TxMeasProc>(kTxMeasSlot);
    return proc ? proc(static_cast<SInt16>(std::min<SInt32>(n, 32767)), text, &numer, &denom, nullptr) : 0;
}

Fixed lg_qd_portionline(Ptr text, SInt32 length, JustStyleCode, Point numer, Point denom)
{
    /* A run takes a share of the slop in proportion to its width. */
    if (!thePort || !text || length <= 0)
        return 0;
    swap_port_font(numer, denom);
    std::int64_t sum = 0;
    const auto *bytes = reinterpret_cast<const UInt8 *>(text);
    for (SInt32 i = 0; i < length; ++i)
        sum += scaled_width(bytes[i]);
    // Fixed ends just below 32768 pixels; a wider run is held at that value, where a plain cast
    // would turn it negative.
    return static_cast<Fixed>(std::min<std::int64_t>(sum, 0x7FFFFFFF));
}

/* ---- The older forms -------------------------------------------------------------------- */

SInt16 lg_qd_pixel2char(Ptr text, SInt16 length, SInt16 slop, SInt16 pixelWidth, Boolean *leadingEdge)
{
    Fixed remaining = 0;
    // Whole pixels become Fixed by multiplication, which also works for negative values; the full
    // SInt16 range fits.
    return lg_qd_pixeltochar(text, length, static_cast<Fixed>(slop) * 65536, static_cast<Fixed>(pixelWidth) * 65536,
                             leadingEdge, &remaining, 0, kUnit, kUnit);
}

SInt16 lg_qd_char2pixel(Ptr text, SInt16 length, SInt16 slop, SInt16 offset, SInt16 direction)
{
    return lg_qd_chartopixel(text, length, static_cast<Fixed>(slop) * 65536, offset, direction, 0, kUnit, kUnit);
}

// offsets must have room for three pairs, and the unused ones are set to 0, 0. length must not be
// negative, as std::clamp needs ordered bounds. The two offsets keep the order given: 3 and 14 in
// a length of 10 give 3, 10.
void lg_qd_hilitetext(Ptr, SInt16 length, SInt16 firstOffset, SInt16 secondOffset, OffPair *offsets)
{
    /* Left-to-right text: one run between the two offsets. */
    if (!offsets)
        return;
    offsets[0] = {static_cast<SInt16>(std::clamp<SInt16>(firstOffset, 0, length)),
                  static_cast<SInt16>(std::clamp<SInt16>(secondOffset, 0, length))};
    offsets[1] = {0, 0};
    offsets[2] = {0, 0};
}

void lg_qd_drawjust(Ptr text, SInt16 length, SInt16 slop)
{
    // Position 0 treats the text as the only run on its line.
    lg_qd_drawjustified(text, length, static_cast<Fixed>(slop) * 65536, 0, kUnit, kUnit);
}

void lg_qd_measurejust(Ptr text, SInt16 length, SInt16 slop, Ptr charLocs)
{
    lg_qd_measurejustified(text, length, static_cast<Fixed>(slop) * 65536, charLocs, 0, kUnit, kUnit);
}

Fixed lg_qd_portiontext(Ptr text, SInt32 length)
{
    return lg_qd_portionline(text, length, 0, kUnit, kUnit);
}

// Drops spaces, tabs, returns and line feeds from the end only: "ab c" followed by two spaces
// gives 4, and a text of nothing else gives 0.
SInt32 lg_qd_visiblelength(Ptr text, SInt32 length)
{
    if (!text || length <= 0)
        return 0;
    const auto *bytes = reinterpret_cast<const UInt8 *>(text);
    while (length > 0) {
        const UInt8 c = bytes[length - 1];
        if (c != 0x20 && c != 0x09 && c != 0x0D && c != 0x0A)
            break;
        --length;
    }
    return length;
}
