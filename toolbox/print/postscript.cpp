/* The PostScript generator. Every byte goes through a 512-byte buffer to
 * the job's file; a write error is kept in PrintErr and silences the rest.
 * The text of every operation is a template of 'POST' -8158 expanded with
 * pointer-sized argument words; the shadow state remembers what the
 * printer already has, so that only changes go out. */
#include "toolbox/print/postscript.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/print/print.h"
#include "toolbox/quickdraw/fonts.h"
#include "toolbox/quickdraw/ports.h"

#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/Fonts.h>
#include <mac/Memory.h>
#include <mac/Resources.h>

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Turns QuickDraw's drawing calls into a PostScript document. lg_ps_document_header opens the file
// and sends header, prolog and setup; lg_ps_page_start and lg_ps_page_end enclose a page, and
// lg_ps_document_footer writes out the buffer and closes the file. In between, the shape, text and
// bits calls compare thePort with the shared state g, send what differs through item and expand,
// and reach the file by way of put and flush. lg_ps_comment switches modes in g that change how
// later calls are sent. Shapes go out only while a page is active, the pen is visible and PrintErr
// is clear.
constexpr ResType kPostType = 0x504F5354; /* 'POST' */
constexpr ResType kPatListType = 0x50415423; /* 'PAT#' */
constexpr SInt16 kPatListID = -8191;
constexpr std::size_t kBufferBytes = 512;
constexpr SInt16 kUnixText = 0;

// These are positions in the string list kLgPostTemplates, counted from 1, so the enum and the
// resource must change together. kListEnd is the entry that lg_ps_document_header checks before it
// writes anything.
enum Item : SInt16 {
    kPageBegin = 1, kPageFrame = 2, kOrigin = 3, kPageEnd = 4, kHeader = 5, kSetup = 7, kPageSetup = 8,
    kJobName = 9, kSetupEnd = 11, kTrailer = 12, kEof = 13, kPenLoc = 14, kPenSize = 15, kClip = 16,
    kGrey = 17, kGreyEndsFill = 18, kPattern = 19, kColour = 21, kPatternColour = 22, kLineTo = 23,
    kTextScale = 24, kTextCentre = 25, kTextRotation = 26, kRotatedTextBegin = 27, kRotationEnd = 28,
    kTextScaleResume = 29, kTextUndo = 30, kTextMode = 31, kTextFace = 32, kTextSize = 33, kFontBegin = 34,
    kFontEnd = 36, kPrinterFontBegin = 37, kGlyph = 38, kPrinterFont = 39, kFontSelect = 40, kUnderline = 41,
    kShow = 42, kScaledShow = 43, kSpacedShow = 44, kRectValues = 45, kRect = 46, kRRect = 47, kOval = 48,
    kArc = 49, kPolyBegin = 50, kPolyPoint = 51, kPolyEnd = 52, kBits = 53, kColourBits = 54, kDash = 55,
    kDashOff = 56, kLineWidth = 57, kPsBegin = 58, kPsEnd = 59, kRotationBegin = 60, kPolyFirst = 61,
    kPolyFill = 62, kPolyStroke = 63, kPolyRegionFill = 64, kFeatureEnd = 65, kFeatureBits = 66,
    kFeatureSmoothing = 67, kFeatureManualFeed = 68, kFeaturePageSize = 69, kFeaturePageRegion = 70,
    kListEnd = 71,
};

// The values also go out as template arguments, so they are part of what the prolog receives and
// cannot be renumbered here alone.
enum Verb : SInt16 { kFrame = 0, kPaint = 1, kErase = 2, kInvert = 3, kFill = 4 };

/* Shadow of what the printer has, and the document's own state. */
struct Generator {
    bool open = false;
    // Zero means that no file is open; flush then drops its bytes.
    SInt16 ref = 0;
    std::array<UInt8, kBufferBytes> buffer{};
    std::size_t used = 0;
    bool pass_through = false;
    // While this is set, put appends to the string and neither the buffer nor PrintErr matters.
    std::string *capture = nullptr;

    THPrint hPrint = nullptr;
    bool colour = false;
    bool substitute = false;
    double scale = 1.0;

    Point origin{};
    Point pen_size{};
    Point pen_loc{};
    Rect clip{};
    Pattern last_pattern{};
    RGBColor last_colour{};
    // Set while a pattern, not a grey or a colour, is the printer's current fill; fill_pattern
    // says which one.
    bool fill_active = false;
    Pattern fill_pattern{};
    // The last ratio sent with kTextScale. It is kept when scaling is switched off, so that the
    // same ratio can be resumed without sending its numbers again.
    Point numer{1, 1}, denom{1, 1};
    bool text_scaling = false, rotation = false, rotated_text = false;
    // state_forced makes the next sync_state send origin, pen and clip whether they changed or
    // not. text_is_ps means that the characters of text calls are PostScript source.
    bool state_forced = false, page_active = false, text_is_ps = false, ps_block = false, line_layout = true;
    // in_poly holds between picture comments 160 and 161, poly_first until the first point has
    // gone out, and poly_ignore makes lines send no points.
    bool in_poly = false, poly_first = false, poly_ignore = false, poly_close = false;
    UInt8 smooth = 0;
    // Values of -1 match no real size, face or mode, so the first text sends all three.
    double last_size = -1;
    SInt16 last_face = -1;
    SInt16 last_mode = -1;
    SInt16 text_flip = 0, text_angle = 0;
    // Names of the fonts already defined in this document; last_font is the one selected now.
    std::vector<std::string> fonts;
    std::string last_font;
};

// There is a single generator, hence one open document at a time.
Generator g;

/* ---- Output --------------------------------------------------------------- */

void flush()
{
    if (g.used == 0)
        return;
    if (PrintErr == noErr && g.ref != 0) {
        SInt32 n = static_cast<SInt32>(g.used);
        const OSErr err = FSWrite(g.ref, &n, g.buffer.data());
        if (err != noErr)
            PrintErr = err;
    }
    // The buffer is emptied even when the write failed or was skipped, so put can go on storing
    // without running past its end.
    g.used = 0;
}

void put(UInt8 c)
{
    // Capture comes before the test of PrintErr, so the string functions work after a failed job
    // too.
    if (g.capture) {
        g.capture->push_back(static_cast<char>(c));
        return;
    }
    if (PrintErr != noErr)
        return;
    // A full buffer is written when the next byte arrives, so up to 512 bytes can be waiting;
    // lg_ps_document_footer flushes the rest.
    if (g.used == kBufferBytes)
        flush();
    g.buffer[g.used++] = c;
}

void put(const char *s)
{
    while (*s)
        put(static_cast<UInt8>(*s++));
}

/* Text: escaped or not. With escaping, the string delimiters and the
 * backslash are quoted; printable ASCII and tab go as they are, line ends
 * become LF, NUL is dropped and every other byte is an octal escape. Safe
 * mode (for text the user chose, inside comments and strings) also writes
 * line ends and tabs as octal, so that nothing of it can end a comment
 * line or start PostScript of its own. */
void put_text(const UInt8 *bytes, SInt32 count, bool escape, bool safe = false)
{
    if (!bytes || count <= 0)
        return;
    // Pass-through writes the bytes unchanged and straight to the file. The buffer goes first,
    // otherwise earlier output would land behind them.
    if (g.pass_through && !g.capture) {
        if (PrintErr == noErr && g.ref != 0) {
            flush();
            SInt32 n = count;
            const OSErr err = FSWrite(g.ref, &n, bytes);
            if (err != noErr)
                PrintErr = err;
        }
        return;
    }
    for (SInt32 i = 0; i < count; ++i) {
        const UInt8 c = bytes[i];
        // Only the backslash is added here; the character itself follows through the printable
        // case below.
        if (escape && (c == '(' || c == ')' || c == '\\'))
            put('\\');
        if (c == 0)
            continue;
        if ((c >= 0x20 && c <= 0x7E) || (c == '\t' && !safe)) {
            put(c);
        } else if ((c == 0x0D || c == 0x0A) && !safe) {
            put(0x0A);
        } else {
            // A backslash, three digits and the final zero fill the five bytes: 0xE9 becomes \351,
            // and in safe mode a carriage return becomes \015.
            char oct[5];
            std::snprintf(oct, sizeof oct, "\\%03o", c);
            put(oct);
        }
    }
}

const char kHex[] = "0123456789ABCDEF";

void put_hex(const UInt8 *bytes, SInt32 count, bool rgb)
{
    for (SInt32 i = 0; bytes && i < count; ++i) {
        // With rgb the first byte of every four is left out, so a 32-bit pixel gives six hex
        // digits for red, green and blue.
        if (!rgb || i % 4 != 0) {
            put(static_cast<UInt8>(kHex[bytes[i] >> 4]));
            put(static_cast<UInt8>(kHex[bytes[i] & 0x0F]));
        }
        // Lines break after 30 source bytes, counting the ones left out, and lg_ps_bits works out
        // its number of lines on the same basis.
        if (i % 30 == 29)
            put(0x0A);
    }
}

/* ---- Templates ------------------------------------------------------------ */

/* The index-th Pascal string of a string-list resource (from 1), nil when
 * the resource or the item is missing or the list runs past the data. */
const UInt8 *list_item(Handle h, SInt16 index)
{
    // The result points into the resource's block and holds only until that block moves or is
    // released; expand_item therefore locks the handle and copies the item.
    if (!h || !*h || index < 1)
        return nullptr;
    const Size size = GetHandleSize(h);
    if (size < 2)
        return nullptr;
    const auto *p = reinterpret_cast<const UInt8 *>(*h);
    const SInt32 count = (p[0] << 8) | p[1];
    if (index > count)
        return nullptr;
    Size at = 2;
    for (SInt16 i = 1; i < index; ++i) {
        if (at >= size)
            return nullptr;
        // A step is the length byte and the text. Both the start and the end of an item are tested
        // against the size, so a damaged length gives nil and no read beyond the data.
        at += 1 + p[at];
    }
    if (at >= size || at + 1 + p[at] > size)
        return nullptr;
    return p + at;
}

Handle post_resource(SInt16 id)
{
    return GetResource(kPostType, id);
}

// Passed by value: a nested template reads on from the caller's position without moving it. After
// the last word next gives 0, so a template that asks for too much prints zeros or leaves pointers
// out.
struct Args {
    const std::intptr_t *words;
    int count;
    int at = 0;
    std::intptr_t next() { return at < count ? words[at++] : 0; }
};

// Declared ahead because expand and expand_item call each other when a template contains another
// one.
void expand(const UInt8 *tmpl, Args args);

void expand_item(SInt16 id, SInt16 index, Args args)
{
    Handle h = post_resource(id);
    if (!h)
        return;
    HLock(h);
    const UInt8 *item = list_item(h, index);
    if (item) {
        /* A copy: expansion may load resources that move nothing here, but
         * the item must outlive any purge of its resource. */
        Str255 copy;
        std::memcpy(copy, item, static_cast<std::size_t>(item[0]) + 1);
        expand(copy, args);
    }
    HUnlock(h);
}

/* The Pascal string at the start of a resource: nothing when the resource
 * is missing or empty. */
void put_resource_string(ResType type, SInt16 id, bool escape)
{
    Handle h = GetResource(type, id);
    if (!h || !*h || GetHandleSize(h) < 1)
        return;
    const auto *p = reinterpret_cast<const UInt8 *>(*h);
    // The string is cut to the bytes that are really there when its length byte claims more.
    const Size n = std::min<Size>(p[0], GetHandleSize(h) - 1);
    put_text(p + 1, static_cast<SInt32>(n), escape, escape);
}

// Copies a template and replaces each code, a caret and a letter, by arguments, by another
// template or by a resource's string. The arguments are consumed from left to right, so their
// order in an item call has to follow the codes.
void expand(const UInt8 *tmpl, Args args)
{
    const int n = tmpl[0];
    const UInt8 *s = tmpl + 1;
    for (int i = 0; i < n; ++i) {
        const UInt8 c = s[i];
        if (c == 0x0D || c == 0x0A) {
            put(0x0A);
            continue;
        }
        // A caret that is the last byte has no code behind it and goes out as it is.
        if (c != '^' || i + 1 >= n) {
            put(c);
            continue;
        }
        const UInt8 e = s[++i];
        char num[64];
        switch (e) {
        case 'i':
            std::snprintf(num, sizeof num, "%d", static_cast<int>(args.next()));
            put(num);
            break;
        case 'd': {
            const auto *d = reinterpret_cast<const double *>(args.next());
            // A double takes two words, a pointer to it and one that is skipped, which is why the
            // callers write dbl(x), 0.
            args.next();
            std::snprintf(num, sizeof num, "%g", d ? *d : 0.0);
            put(num);
            break;
        }
        case 'f':
            put(args.next() != 0 ? 'T' : 'F');
            break;
        case 'p': {
            const auto *p = reinterpret_cast<const UInt8 *>(args.next());
            if (p)
                put_text(p + 1, p[0], false);
            break;
        }
        case 'b': {
            // The count is read in a statement of its own, since C++ does not fix the order in
            // which the arguments of a call are evaluated.
            const auto count = static_cast<SInt32>(args.next());
            put_text(reinterpret_cast<const UInt8 *>(args.next()), count, true);
            break;
        }
        case 'h':
        case 'H': {
            const auto count = static_cast<SInt32>(args.next());
            put_hex(reinterpret_cast<const UInt8 *>(args.next()), count, e == 'H');
            break;
        }
        case 'r': {
            // Template ID and item index come from the arguments here; the nested template gets
            // the words after them.
            const auto id = static_cast<SInt16>(args.next());
            const auto index = static_cast<SInt16>(args.next());
            expand_item(id, index, args);
            break;
        }
        case 'T':
        case 'R': {
            // The code is followed by eight bytes in the template itself: type (4), ID (2) and
            // index (2), high byte first. A template that ends before them stops the expansion.
            if (i + 8 >= n)
                return;
            const ResType type = (static_cast<ResType>(s[i + 1]) << 24) | (static_cast<ResType>(s[i + 2]) << 16) |
                                 (static_cast<ResType>(s[i + 3]) << 8) | s[i + 4];
            const auto id = static_cast<SInt16>((s[i + 5] << 8) | s[i + 6]);
            const auto index = static_cast<SInt16>((s[i + 7] << 8) | s[i + 8]);
            i += 8;
            // T expands an item of a 'POST' list and sends nothing for another type; R sends the
            // string at the start of a resource and makes no use of the index.
            if (e == 'T') {
                if (type == kPostType)
                    expand_item(id, index, args);
            } else {
                put_resource_string(type, id, true);
            }
            break;
        }
        case 'P':
            if (i + 2 >= n)
                return;
            // Two bytes after the code are skipped. The program's name is cut to 31 characters and
            // written in safe mode.
            i += 2;
            put_text(CurApName + 1, std::min<int>(CurApName[0], 31), true, true);
            break;
        case '(':
            put('(');
            break;
        case ')':
            put(')');
            break;
        case 's':
            args.next();
            break;
        case 'w':
            break;
        case 'e':
            // The Control-D byte is first defined as a name that does nothing, so an interpreter
            // that reads it as a token is not stopped by it.
            put("/\004{}def\n\004\n");
            break;
        // An unknown code is sent unchanged, caret included.
        default:
            put('^');
            put(e);
            break;
        }
    }
}

/* Item `index` of the operation templates with its arguments. */
void item(SInt16 index, std::initializer_list<std::intptr_t> words = {})
{
    // The words are copied into a vector that lives until the expansion ends. Doubles and strings
    // travel as addresses, so what they point to must live as long.
    std::vector<std::intptr_t> w(words);
    expand_item(kLgPostTemplates, index, Args{w.data(), static_cast<int>(w.size())});
}

// Gives the address and not the value: d has to outlive the item call, and a second word must
// follow it in the list.
std::intptr_t dbl(const double &d)
{
    return reinterpret_cast<std::intptr_t>(&d);
}

/* ---- State ------------------------------------------------------------------ */

bool colour_port(GrafPtr port)
{
    // portVersion lies where a classic port keeps the rowBytes of its bitmap; the two top bits are
    // set in a colour port only.
    return port && (static_cast<UInt16>(reinterpret_cast<CGrafPtr>(port)->portVersion) & 0xC000) == 0xC000;
}

Rect port_bounds(GrafPtr port)
{
    if (colour_port(port)) {
        PixMapHandle pm = reinterpret_cast<CGrafPtr>(port)->portPixMap;
        if (pm && *pm)
            return (**pm).bounds;
        return Rect{};
    }
    return port->portBits.bounds;
}

bool drawing()
{
    // A negative pnVis means a hidden pen. Picture comments 190 and 196 lower it, which keeps
    // QuickDraw's own drawing out of the output.
    return g.open && PrintErr == noErr && thePort && thePort->pnVis >= 0 && g.page_active;
}

void sync_clip(bool forced)
{
    // While something is rotated, the clip is not sent and its shadow stays as it was, so a later
    // call still sees the difference.
    if (g.rotation || g.rotated_text)
        return;
    Rect clip = thePort->portRect;
    if (thePort->clipRgn && *thePort->clipRgn) {
        // Only the bounding box of the clip region is used, cut to portRect; where the two do not
        // meet, an empty rectangle is sent.
        Rect box = (**thePort->clipRgn).rgnBBox;
        if (!SectRect(&box, &thePort->portRect, &clip))
            clip = Rect{0, 0, 0, 0};
    }
    if (forced || std::memcmp(&clip, &g.clip, sizeof clip) != 0) {
        g.clip = clip;
        item(kClip, {clip.top, clip.left, clip.bottom, clip.right});
    }
}

/* Synchronises origin, pen and clip with the port before drawing. */
void sync_state()
{
    if (!drawing())
        return;
    const Rect b = port_bounds(thePort);
    bool moved = false;
    // The origin is the top left of the port's bounds. When it moves, pen position and clip are
    // sent again even if their numbers are the same, because they are given in coordinates that it
    // shifts.
    if (g.state_forced || b.top != g.origin.v || b.left != g.origin.h) {
        g.origin = Point{b.top, b.left};
        item(kOrigin, {b.top, b.left});
        moved = true;
    }
    if (g.state_forced || thePort->pnSize.v != g.pen_size.v || thePort->pnSize.h != g.pen_size.h) {
        g.pen_size = thePort->pnSize;
        item(kPenSize, {g.pen_size.v, g.pen_size.h});
    }
    if (g.state_forced || moved || thePort->pnLoc.v != g.pen_loc.v || thePort->pnLoc.h != g.pen_loc.h) {
        g.pen_loc = thePort->pnLoc;
        item(kPenLoc, {g.pen_loc.v, g.pen_loc.h});
    }
    sync_clip(g.state_forced || moved);
    // Cleared only here, after each of the parts above has had its turn.
    g.state_forced = false;
}

void end_rotations()
{
    if (g.rotated_text) {
        // kTextUndo takes back text scaling as well as rotation, hence both flags are cleared. The
        // text's rotation goes first, the one opened by comment 200 after it.
        item(kTextUndo);
        g.rotated_text = false;
        g.text_scaling = false;
    }
    if (g.rotation) {
        item(kRotationEnd);
        g.rotation = false;
    }
}

/* The colour of a classic colour value. */
RGBColor classic_rgb(SInt32 c)
{
    // The values are the classic QuickDraw colour constants, from white at 30 to blue at 409.
    // Black, 33, and unknown values take the default.
    switch (c) {
    case 30: return {0xFFFF, 0xFFFF, 0xFFFF};
    case 69: return {0xFC00, 0xF37D, 0x052F};
    case 137: return {0xF2D7, 0x0856, 0x84EC};
    case 205: return {0xDD6B, 0x08C2, 0x06A2};
    case 273: return {0x0241, 0xAB54, 0xEAFF};
    case 341: return {0x0000, 0x8000, 0x11B0};
    case 409: return {0x0000, 0x0000, 0xD400};
    default: return {0, 0, 0};
    }
}

RGBColor port_colour(bool back)
{
    if (colour_port(thePort)) {
        auto *c = reinterpret_cast<CGrafPtr>(thePort);
        return back ? c->rgbBkColor : c->rgbFgColor;
    }
    return classic_rgb(back ? thePort->bkColor : thePort->fgColor);
}

Pattern pixpat_pattern(PixPatHandle pp, const Pattern &fallback)
{
    // pat1Data is the black and white form that a pixel pattern carries along.
    if (pp && *pp)
        return (**pp).pat1Data;
    return fallback;
}

const Pattern kBlackPattern{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};

Pattern verb_pattern(SInt16 verb)
{
    if (colour_port(thePort)) {
        auto *c = reinterpret_cast<CGrafPtr>(thePort);
        // Erasing falls back to an empty pattern, which is white, the other verbs to solid black.
        // Verbs other than erase and fill take the pen's pattern.
        if (verb == kErase)
            return pixpat_pattern(c->bkPixPat, Pattern{});
        if (verb == kFill)
            return pixpat_pattern(c->fillPixPat, kBlackPattern);
        return pixpat_pattern(c->pnPixPat, kBlackPattern);
    }
    if (verb == kErase)
        return thePort->bkPat;
    if (verb == kFill)
        return thePort->fillPat;
    return thePort->pnPat;
}

// Tells whether a pattern is one of those to be printed as a plain grey. Without the 'PAT#'
// resource the answer is no and the pattern itself is used.
bool pattern_listed(const Pattern &p)
{
    Handle h = GetResource(kPatListType, kPatListID);
    if (!h || !*h || GetHandleSize(h) < 2)
        return false;
    const auto *b = reinterpret_cast<const UInt8 *>(*h);
    const SInt32 count = (b[0] << 8) | b[1];
    const Size size = GetHandleSize(h);
    // Entry i ends at byte 2 + (i + 1) * 8, so a count larger than the data stops at the last
    // whole pattern.
    for (SInt32 i = 0; i < count && 2 + (i + 1) * 8 <= size; ++i)
        if (std::memcmp(b + 2 + i * 8, p.pat, 8) == 0)
            return true;
    return false;
}

// The number of black dots, 0 to 64: solid black gives 64 and a chequered pattern 32.
int set_bits(const Pattern &p)
{
    int k = 0;
    for (UInt8 byte : p.pat)
        k += __builtin_popcount(byte);
    return k;
}

bool is_white(const RGBColor &c)
{
    return c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF;
}

bool is_black(const RGBColor &c)
{
    return c.red == 0 && c.green == 0 && c.blue == 0;
}

void send_rgb(SInt16 which, double r, double gr, double b)
{
    item(which, {dbl(r), 0, dbl(gr), 0, dbl(b), 0});
}

/* A pattern and a colour made the printer's current ones, sent when they
 * changed. */
void send_pattern_colour(const Pattern &pat, const RGBColor &col)
{
    const bool same_pattern = std::memcmp(pat.pat, g.last_pattern.pat, 8) == 0;
    // In a black and white document a change of colour alone sends nothing.
    const bool same_colour = !g.colour || std::memcmp(&col, &g.last_colour, sizeof col) == 0;
    if (same_pattern && same_colour)
        return;
    g.last_pattern = pat;
    g.last_colour = col;
    const int k = set_bits(pat);
    const bool listed = pattern_listed(pat);
    // A real colour goes out as RGB and ends here; black and white go on to the patterns and greys
    // below.
    if (g.colour && !is_white(col) && !is_black(col)) {
        if (!listed) {
            /* setrgbcolor takes fractions of full intensity. */
            send_rgb(kColour, col.red / 65535.0, col.green / 65535.0, col.blue / 65535.0);
            return;
        }
        // 4194304 is 65536 times 64, so a component is scaled by the share of dots set: red 0xFFFF
        // with 32 dots gives about 0.5.
        const double r = col.red * static_cast<double>(k) / 4194304.0;
        const double gr = col.green * static_cast<double>(k) / 4194304.0;
        const double b = col.blue * static_cast<double>(k) / 4194304.0;
        if (k > 0 && k < 64 && g.fill_active && std::memcmp(g.fill_pattern.pat, pat.pat, 8) != 0) {
            g.fill_active = false;
            send_rgb(kPatternColour, r, gr, b);
        } else {
            send_rgb(kColour, r, gr, b);
        }
        return;
    }
    if (!listed) {
        /* The pattern itself, set anew even when it is the active fill: a
         * grey level in its place would lose it. */
        item(kPattern, {64 - k, 8, reinterpret_cast<std::intptr_t>(g.last_pattern.pat)});
        // Remembered so that a later grey or colour knows that there is a pattern fill to end.
        g.fill_active = true;
        g.fill_pattern = pat;
        return;
    }
    if (k > 0 && k < 64 && g.fill_active && std::memcmp(g.fill_pattern.pat, pat.pat, 8) != 0) {
        g.fill_active = false;
        item(kGreyEndsFill, {64 - k});
    }
    // Solid black and solid white, with k at 64 or 0, come here without kGreyEndsFill, but the
    // fill counts as ended for them too.
    g.fill_active = false;
    /* A grey pattern in black prints grey in colour documents too; white
     * is white whatever the pattern. */
    const int level = (g.colour && is_white(col)) ? 64 : 64 - k;
    // The level counts the clear dots: 0 for solid black, 32 for a chequered pattern, 64 for
    // white.
    item(kGrey, {level});
}

/* Pattern and colour of a verb, sent when they changed. */
void pattern_and_colour(SInt16 verb)
{
    // The rotations are ended first because sync_clip does nothing while one is active. The colour
    // comes last, when origin, pen and clip are already right.
    end_rotations();
    sync_state();
    if (!drawing())
        return;
    send_pattern_colour(verb_pattern(verb), port_colour(verb == kErase));
}

/* Text is drawn in the port's foreground colour, solid: whatever a shape
 * left current (the white of a label's erased box) is set back. */
void text_colour()
{
    send_pattern_colour(kBlackPattern, port_colour(false));
}

/* The four sides of a shape, inset by half the pen for frames. */
void rect_values(SInt16 verb, const Rect *r)
{
    double t = r->top, l = r->left, b = r->bottom, rt = r->right;
    // QuickDraw draws a frame inside its rectangle, while a PostScript stroke is centred on its
    // path. With a pen of 1, sides at 10 and 20 become 10.5 and 19.5.
    if (verb == kFrame) {
        t += thePort->pnSize.v / 2.0;
        b -= thePort->pnSize.v / 2.0;
        l += thePort->pnSize.h / 2.0;
        rt -= thePort->pnSize.h / 2.0;
    }
    item(kRectValues, {dbl(t), 0, dbl(l), 0, dbl(b), 0, dbl(rt), 0});
}

bool shape_ready(const Rect *r)
{
    return r && drawing();
}

/* ---- Fonts --------------------------------------------------------------- */

/* "Helvetica-BoldOblique" gives "HelveBolObl". */
std::string short_file_name(const std::string &name)
{
    std::vector<std::string> parts;
    for (char c : name) {
        const bool upper = c >= 'A' && c <= 'Z';
        const bool alnum = upper || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alnum)
            continue;
        // A capital opens a new part; a name that starts with a small letter or a digit still gets
        // a first one. Of the first part five characters are kept, of later ones three, so
        // "Times-Roman" gives "TimesRom".
        if (upper || parts.empty())
            parts.emplace_back();
        parts.back().push_back(c);
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += parts[i].substr(0, i == 0 ? 5 : 3);
    return out;
}

/* Sends a PostScript or font file named by a Pascal name: its 'POST'
 * resources from 501 when it opens as a resource file (here, then in the
 * Fonts folder), else its data fork; false when neither exists. */
bool send_file(ConstStr255Param name)
{
    if (!name || name[0] == 0)
        return false;
    // The opening calls change the current resource file, so the caller's is put back before
    // either kind of file is finished with.
    const SInt16 saved = CurResFile();
    SInt16 ref = OpenResFile(name);
    SInt16 vref = 0;
    SInt32 dir = 0;
    const bool fonts = FindFolder(kOnSystemDisk, kFontsFolderType, kDontCreateFolder, &vref, &dir) == noErr;
    if (ref == -1 && fonts)
        ref = HOpenResFile(vref, dir, name, fsRdPerm);
    if (ref != -1) {
        bool data_fork = false;
        // The resources are taken in order of ID up to the first gap, or up to a kind that is not
        // known here.
        for (SInt16 id = 501;; ++id) {
            Handle h = Get1Resource(kPostType, id);
            if (!h || !*h || GetHandleSize(h) < 2)
                break;
            const auto *p = reinterpret_cast<const UInt8 *>(*h);
            const Size size = GetHandleSize(h);
            // The first byte gives the kind: 1 is text, 2 is binary sent as hex, 4 sends the
            // reader to the data fork. The data starts after two bytes.
            const UInt8 kind = p[0];
            if (kind == 1) {
                put_text(p + 2, static_cast<SInt32>(size - 2), false);
            } else if (kind == 2) {
                put_hex(p + 2, static_cast<SInt32>(size - 2), false);
                put(0x0A);
            } else if (kind == 4) {
                data_fork = true;
            } else {
                break;
            }
            ReleaseResource(h);
            if (data_fork)
                break;
        }
        CloseResFile(ref);
        UseResFile(saved);
        // A file that opened as a resource file counts as sent unless a record of kind 4 asked for
        // the data fork.
        if (!data_fork)
            return true;
    }
    UseResFile(saved);
    FSSpec spec;
    OSErr err = FSMakeFSSpec(0, 0, name, &spec);
    // The default folder is tried first and then the Fonts folder, the same order as for the
    // resource fork.
    if (err != noErr && fonts)
        err = FSMakeFSSpec(vref, dir, name, &spec);
    if (err != noErr)
        return false;
    SInt16 fref = 0;
    if (FSpOpenDF(&spec, fsRdPerm, &fref) != noErr)
        return false;
    UInt8 piece[1024];
    for (;;) {
        SInt32 n = sizeof piece;
        // At the end of the file FSRead reports an error together with the last, shorter piece, so
        // the bytes are sent before the error is looked at.
        const OSErr rerr = FSRead(fref, &n, piece);
        if (n > 0)
            put_text(piece, n, false);
        if (rerr != noErr || n <= 0)
            break;
    }
    FSClose(fref);
    return true;
}

void select_font(const lg_font_ps &ps)
{
    const std::string name = ps.name;
    if (name == g.last_font)
        return;
    Str255 pname;
    lg_base_strc2p(name.c_str(), pname);
    bool known = false;
    for (const std::string &f : g.fonts)
        known = known || f == name;
    // A font is defined once in a document: its file if one is found, the glyphs that are encoded
    // anew, then the definition under its own name. Later uses only select it.
    if (!known) {
        item(kFontBegin, {reinterpret_cast<std::intptr_t>(pname)});
        Str255 file;
        lg_base_strc2p(short_file_name(name).c_str(), file);
        // Whether the file was found also decides the base font below, so the result is kept.
        const bool sent = send_file(file);
        item(kFontEnd);
        item(kPrinterFontBegin);
        for (SInt16 i = 0; ps.reencoding && i < ps.reencoding_count; ++i) {
            Str255 glyph;
            lg_base_strc2p(ps.reencoding[i].glyph, glyph);
            item(kGlyph, {ps.reencoding[i].code, reinterpret_cast<std::intptr_t>(glyph)});
        }
        /* A screen font that the printer lacks and whose file is nowhere
         * prints with Helvetica under its own name. */
        Str255 base;
        if (ps.outline || sent)
            std::memcpy(base, pname, sizeof pname);
        else
            lg_base_strc2p("Helvetica", base);
        // The font is made from base but registered as pname, so the selection below works with
        // the same name in both cases.
        item(kPrinterFont, {(ps.reencoding || (ps.flags & 0x0002)) ? 1 : 0, reinterpret_cast<std::intptr_t>(base),
                            reinterpret_cast<std::intptr_t>(pname), 0});
        g.fonts.push_back(name);
    }
    item(kFontSelect, {reinterpret_cast<std::intptr_t>(pname)});
    g.last_font = name;
}

} // namespace

/* ---- Test doors ------------------------------------------------------------ */

namespace {

/* What an output step writes, into a string instead of the file. */
template <typename F>
std::string captured(F &&step)
{
    std::string out;
    g.capture = &out;
    step();
    // Ended before the string is returned; otherwise put would go on writing through a pointer to
    // a local that is gone.
    g.capture = nullptr;
    return out;
}

} // namespace

std::string lg_ps_expand_to_string(ConstStr255Param tmpl, const std::intptr_t *args, int count)
{
    return captured([&] { expand(tmpl, Args{args, count}); });
}

std::string lg_ps_text_to_string(const UInt8 *bytes, SInt32 count, bool escape)
{
    return captured([&] { put_text(bytes, count, escape); });
}

std::string lg_ps_hex_to_string(const UInt8 *bytes, SInt32 count, bool rgb)
{
    return captured([&] { put_hex(bytes, count, rgb); });
}

void lg_darudivo_print_pass_through(Boolean on)
{
    // Set on its own, outside a document too; lg_ps_document_header carries it over when it resets
    // the rest of g.
    g.pass_through = on != 0;
}

bool lg_ps_document_open()
{
    return g.open;
}

/* ---- Document -------------------------------------------------------------- */

void lg_ps_document_header(const FSSpec *spec, THPrint hPrint)
{
    if (!spec || !hPrint || !*hPrint) {
        PrintErr = paramErr;
        return;
    }
    SInt16 ref = 0;
    OSErr err = FSpOpenDF(spec, fsWrPerm, &ref);
    if (err != noErr) {
        PrintErr = err;
        return;
    }
    const bool pass_through = g.pass_through;
    // A fresh state, so that fonts, colours and modes of the last document are not taken for
    // things this printer already has.
    g = Generator{};
    g.pass_through = pass_through;
    g.ref = ref;
    g.hPrint = hPrint;
    /* A template list that does not end where it must would write
     * PostScript that no printer accepts. */
    Handle templates = post_resource(kLgPostTemplates);
    const UInt8 *last = list_item(templates, kListEnd);
    if (!last || last[0] != 3 || std::memcmp(last + 1, "end", 3) != 0) {
        // The file is closed and open stays false, so the page and footer calls that follow do
        // nothing.
        FSClose(ref);
        g.ref = 0;
        PrintErr = paramErr;
        return;
    }
    g.open = true;
    // An error left by an earlier job would make put drop every byte, so it is cleared before the
    // first item.
    PrintErr = noErr;

    // A copy of the record and not a reference, so it stays good if the handle's block moves while
    // resources are loaded.
    const TPrint r = **hPrint;
    char date[64];
    const std::time_t now = std::time(nullptr);
    char *text = std::ctime(&now);
    std::snprintf(date, sizeof date, "%s", text ? text : "");
    const std::size_t len = std::strlen(date);
    // ctime ends its text with a line feed, which does not belong inside the template that takes
    // the date.
    if (len > 0 && date[len - 1] == '\n')
        date[len - 1] = '\0';
    Str255 pdate;
    lg_base_strc2p(date, pdate);
    const bool portrait = (r.prStl.wDev & 0x0002) != 0;
    // The page's sides are sent measured from the paper's corner: with rPaper.left at -18 and
    // rPage.left at 0 the left side is 18.
    item(kHeader, {reinterpret_cast<std::intptr_t>(pdate), kLgPostFeatures, portrait ? 7 : 8,
                   r.prInfo.rPage.left - r.rPaper.left, r.prInfo.rPage.top - r.rPaper.top,
                   r.prInfo.rPage.right - r.rPaper.left, r.prInfo.rPage.bottom - r.rPaper.top});
    auto *ext = static_cast<lg_print_extension *>(r.printX.printExtension);
    if (ext && ext->header) {
        put_text(reinterpret_cast<const UInt8 *>(ext->header), static_cast<SInt32>(std::strlen(ext->header)), false);
        put(0x0A);
    }
    // The prolog is made of the resources with consecutive IDs from kLgPostPrologFirst; the first
    // one that is missing ends it.
    for (SInt16 id = kLgPostPrologFirst;; ++id) {
        Handle h = post_resource(id);
        if (!h || !*h)
            break;
        const Size size = GetHandleSize(h);
        const auto *p = reinterpret_cast<const UInt8 *>(*h);
        const SInt32 count = size >= 2 ? (p[0] << 8) | p[1] : 0;
        // Each string of a list takes at least its length byte, so a count above the size cannot
        // belong to a list. Such a resource is taken as binary and sent as hex.
        if (size >= 2 && count <= size) {
            for (SInt16 i = 1; i <= count; ++i) {
                const UInt8 *s = list_item(h, i);
                if (!s)
                    break;
                put_text(s + 1, s[0], false);
                put(0x0A);
            }
        } else {
            put_hex(p, static_cast<SInt32>(size), false);
            put(0x0A);
        }
    }
    g.substitute = (r.prStl.wDev & 0x0001) != 0;
    item(kSetup);
    item(kFeatureBits, {kLgPostFeatures, 1});
    item(kFeatureEnd);
    item(kFeatureSmoothing, {kLgPostFeatures, (r.prStl.wDev & 0x0004) ? 3 : 4});
    item(kFeatureEnd);
    // With an extension record the application's own feature strings, less any nil ones, take the
    // place of the manual feed choice.
    if (ext) {
        for (SInt16 i = 0; ext->features && i < ext->featureCount; ++i) {
            if (!ext->features[i])
                continue;
            put_text(reinterpret_cast<const UInt8 *>(ext->features[i]),
                     static_cast<SInt32>(std::strlen(ext->features[i])), false);
            put(0x0A);
        }
    } else {
        item(kFeatureManualFeed, {kLgPostFeatures, r.prStl.feed == 2 ? 6 : 5});
        item(kFeatureEnd);
    }
    // bXInfoX counts papers from 0 and the list of papers from 1.
    const SInt16 paper = static_cast<SInt16>(r.prXInfo.bXInfoX + 1);
    item(r.prStl.feed == 2 ? kFeaturePageSize : kFeaturePageRegion, {kLgPostPapers, paper});
    // This flag marks a size from the application's table. When the table gives no PostScript for
    // it, nothing is added to the choice above.
    if (r.printX.setupFlags & 0x0200) {
        const std::string ps = lg_print_page_size_postscript(r.printX.pageSizeIndex, r.prStl.feed == 2);
        if (!ps.empty()) {
            put_text(reinterpret_cast<const UInt8 *>(ps.data()), static_cast<SInt32>(ps.size()), false);
            put(0x0A);
        }
    }
    item(kFeatureEnd);
    const UInt16 w = r.prStl.wDev;
    const UInt16 f = r.printX.setupFlags;
    // The flags go out as masked bits, so 0x0040 arrives as 64; the code ^f of expand turns any
    // non-zero word into T.
    item(kPageSetup,
         {1, w & 0x0004, w & 0x0002, r.prInfo.rPage.top, r.prInfo.rPage.left, r.prInfo.rPage.bottom,
          r.prInfo.rPage.right, r.rPaper.top, r.rPaper.left, r.rPaper.bottom, r.rPaper.right, r.prXInfo.iBandH,
          r.prInfo.iVRes, r.prInfo.iHRes, paper, f & 0x0001, f & 0x0002, f & 0x0004, f & 0x0010, f & 0x0040, 1,
          w & 0x0040, f & 0x0080});
    g.scale = r.prInfo.iHRes / 72.0;
    item(kJobName);
    item(kSetupEnd);
    g.colour = (r.printX.jobFlags & 0x0008) != 0;
}

void lg_ps_page_start(SInt32 page)
{
    if (!g.open)
        return;
    g.rotation = g.rotated_text = false;
    g.line_layout = true;
    g.text_scaling = false;
    g.ps_block = false;
    g.text_is_ps = false;
    // A page is taken to start with solid black, so a first shape in black sends neither pattern
    // nor colour.
    std::memset(g.last_pattern.pat, 0xFF, 8);
    g.last_colour = RGBColor{0, 0, 0};
    g.fill_active = false;
    g.last_size = -1;
    g.last_face = -1;
    g.last_mode = -1;
    g.in_poly = false;
    item(kPageBegin, {page});
    const TPrint &r = **g.hPrint;
    // At 72 dots per inch in both directions the page needs no frame of its own.
    if (r.prInfo.iVRes != 72 || r.prInfo.iHRes != 72)
        item(kPageFrame, {r.prInfo.rPage.top, r.prInfo.rPage.left, r.prInfo.rPage.bottom, r.prInfo.rPage.right});
    // The first drawing on the page sends origin, pen and clip in full, whatever the last page
    // left in the shadow.
    g.state_forced = true;
    g.page_active = true;
}

void lg_ps_page_end()
{
    if (!g.open)
        return;
    // Open rotations are closed inside the page that began them, before its end goes out.
    end_rotations();
    item(kPageEnd, {0, 1});
    g.page_active = false;
}

void lg_ps_document_footer(SInt32 pages)
{
    if (!g.open)
        return;
    item(kTrailer, {pages});
    item(kEof);
    g.fonts.clear();
    // The last bytes are still in the buffer and have to reach the file before it closes.
    flush();
    OSErr err = FSClose(g.ref);
    /* A close whose last writes fail (a full disk) keeps the file open;
     * the job is lost then, and its file must close so that it can go. */
    if (err != noErr && SetEOF(g.ref, 0) == noErr)
        (void)FSClose(g.ref);
    // The first error of the job is kept; an error from closing is reported only when there was
    // none before.
    if (PrintErr == noErr)
        PrintErr = err;
    g.ref = 0;
    g.open = false;
}

/* ---- Bottlenecks ---------------------------------------------------------- */

void lg_ps_rect(GrafVerb verb, const Rect *r)
{
    if (!shape_ready(r))
        return;
    // The order matters: state and colour first, then the sides, then the shape, which uses the
    // sides just sent. The ovals, round rectangles and arcs follow it too.
    pattern_and_colour(verb);
    rect_values(verb, r);
    item(kRect, {verb});
}

void lg_ps_oval(GrafVerb verb, const Rect *r)
{
    if (!shape_ready(r))
        return;
    pattern_and_colour(verb);
    rect_values(verb, r);
    item(kOval, {verb});
}

void lg_ps_rrect(GrafVerb verb, const Rect *r, SInt16 ovalWidth, SInt16 ovalHeight)
{
    if (!shape_ready(r))
        return;
    pattern_and_colour(verb);
    rect_values(verb, r);
    /* A frame's corners follow its sides: inset by half the pen on each
     * side, the corner ovals lose the whole pen, as the oval does. */
    double w = ovalWidth, h = ovalHeight;
    if (verb == kFrame) {
        w -= thePort->pnSize.h;
        h -= thePort->pnSize.v;
    }
    // A pen wider than the corner would give a negative oval: a corner of 2 with a pen of 4 comes
    // to -2 and is sent as 0, a square corner.
    if (w < 0)
        w = 0;
    if (h < 0)
        h = 0;
    item(kRRect, {dbl(w), 0, dbl(h), 0, verb});
}

void lg_ps_arc(GrafVerb verb, const Rect *r, SInt16 startAngle, SInt16 arcAngle)
{
    if (!shape_ready(r))
        return;
    pattern_and_colour(verb);
    rect_values(verb, r);
    // QuickDraw counts angles clockwise from twelve o'clock, PostScript from three o'clock. With
    // the vertical axis pointing down the top lies at 270, so 0 becomes 270 and 90 becomes 360,
    // that is 0.
    SInt32 start = startAngle + 270;
    SInt32 extent = arcAngle;
    // A negative arc runs backwards, so its end becomes the start: from 0 by -90 gives start 180
    // and extent 90.
    if (extent < 0) {
        start += extent;
        extent = -extent;
    }
    start %= 360;
    // The remainder keeps the sign of a negative start, so a full turn is added. The end is not
    // reduced: start 270 with extent 180 is sent as 270 and 450.
    if (start < 0)
        start += 360;
    item(kArc, {start, start + extent, verb});
}

void lg_ps_line(Point to)
{
    if (!thePort)
        return;
    if (thePort->polySave) {
        /* A polygon being recorded takes the point. */
        StdLine(to);
        return;
    }
    if (drawing()) {
        if (g.in_poly) {
            if (!g.poly_ignore) {
                // Inside a polygon comment the points are only collected; the colour is settled
                // when comment 161 ends the polygon.
                sync_state();
                if (g.poly_first) {
                    item(kPolyFirst);
                    g.poly_first = false;
                }
                item(kPolyPoint, {to.v, to.h});
            }
        } else {
            pattern_and_colour(kFrame);
            item(kLineTo, {to.v, to.h});
        }
    }
    // The port's pen moves even when nothing was sent, as it would on the screen.
    thePort->pnLoc = to;
    g.pen_loc = to;
}

void lg_ps_poly(GrafVerb verb, PolyHandle poly)
{
    if (!thePort || !poly || !*poly)
        return;
    const Size size = GetHandleSize(reinterpret_cast<Handle>(poly));
    const SInt32 declared = (**poly).polySize;
    // The smaller of the declared and the real size counts. The size word and the bounding box
    // take 10 bytes and a point 4, so 26 bytes hold 4 points.
    const SInt32 bytes = std::min<SInt32>(declared, static_cast<SInt32>(size));
    const SInt32 points = bytes > 10 ? (bytes - 10) / 4 : 0;
    if (points < 2)
        return;
    // Framing while another polygon is being recorded adds to that one, which is the standard
    // procedure's work, and prints nothing.
    if (verb == kFrame && thePort->polySave) {
        StdPoly(verb, poly);
        return;
    }
    if (!drawing())
        return;
    pattern_and_colour(verb);
    item(kPolyBegin);
    for (SInt32 i = 0; i < points; ++i) {
        // The point is copied and the handle followed anew in every round, since expanding a
        // template may load a resource and move memory.
        const Point p = (**poly).polyPoints[i];
        item(kPolyPoint, {p.v, p.h});
    }
    item(kPolyEnd, {verb});
    // Port and shadow both end at the last point, so a line drawn next starts there without a new
    // pen position.
    thePort->pnLoc = (**poly).polyPoints[points - 1];
    g.pen_loc = thePort->pnLoc;
}

void lg_ps_rgn(GrafVerb verb, RgnHandle)
{
    // Within a polygon comment a filled region stands for filling the polygon collected so far;
    // other region calls send nothing.
    if (drawing() && g.in_poly && verb == kFill)
        item(kPolyRegionFill);
}

void lg_ps_bits(const BitMap *src, const Rect *srcRect, const Rect *dstRect, SInt16, RgnHandle)
{
    if (!src || !srcRect || !dstRect || !drawing() || g.rotation)
        return;
    // The top bit of rowBytes marks a pixel map, and the two top bits are not part of the row's
    // length.
    const bool pixmap = (src->rowBytes & 0x8000) != 0;
    const auto *pm = reinterpret_cast<const PixMap *>(src);
    const SInt16 depth = pixmap ? pm->pixelSize : 1;
    const SInt32 row_bytes = src->rowBytes & 0x3FFF;
    const Rect &b = src->bounds;
    Rect s{};
    if (!SectRect(srcRect, &b, &s) || !src->baseAddr)
        return;
    const SInt32 w = s.right - s.left;
    const SInt32 h = s.bottom - s.top;
    // Colour is kept only for 32-bit pixels in a colour document; other images are reduced to one
    // bit per dot.
    const bool rgb = g.colour && depth == 32;
    std::vector<UInt8> data;
    SInt32 out_row = 0;
    const auto *base = reinterpret_cast<const UInt8 *>(src->baseAddr);
    if (rgb) {
        out_row = w * 4;
        data.resize(static_cast<std::size_t>(out_row) * h);
        for (SInt32 y = 0; y < h; ++y)
            std::memcpy(&data[static_cast<std::size_t>(y) * out_row],
                        base + static_cast<std::size_t>(s.top - b.top + y) * row_bytes + (s.left - b.left) * 4,
                        static_cast<std::size_t>(out_row));
    } else {
        // The rows are packed anew without the source's padding, so 10 dots take 2 bytes.
        out_row = (w + 7) / 8;
        data.assign(static_cast<std::size_t>(out_row) * h, 0);
        for (SInt32 y = 0; y < h; ++y) {
            const UInt8 *row = base + static_cast<std::size_t>(s.top - b.top + y) * row_bytes;
            for (SInt32 x = 0; x < w; ++x) {
                const SInt32 sx = s.left - b.left + x;
                bool on = false;
                if (depth == 1) {
                    // The leftmost dot is the highest bit: dot 10 is bit 5 of byte 1.
                    on = (row[sx >> 3] >> (7 - (sx & 7))) & 1;
                } else if (depth == 32) {
                    const UInt8 *p = row + sx * 4;
                    // Weighted brightness against the middle, with the first byte of the pixel
                    // skipped. Pure red gives 7650, below 12800, and prints black; pure green
                    // gives 15045 and stays white.
                    on = (p[1] * 30 + p[2] * 59 + p[3] * 11) < 128 * 100;
                } else if (depth == 8) {
                    /* Index 0 is white in the standard tables. */
                    on = row[sx] != 0;
                } else {
                    // For 2 and 4 bits per pixel: at depth 4, dot 3 starts at bit 12, so it is the
                    // low half of byte 1. A value other than zero prints.
                    const SInt32 bit = sx * depth;
                    on = ((row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1)) != 0;
                }
                if (on)
                    data[static_cast<std::size_t>(y) * out_row + (x >> 3)] |= static_cast<UInt8>(0x80 >> (x & 7));
            }
        }
    }
    end_rotations();
    sync_state();
    const SInt32 total = out_row * h;
    // The data is broken every 30 bytes, and the count is one more than its lines: 60 bytes make 2
    // lines and give 3.
    const SInt32 lines = (total + 29) / 30 + 1;
    item(rgb ? kColourBits : kBits, {w, h, dstRect->top, dstRect->left, dstRect->bottom, dstRect->right, out_row,
                                     lines, total, reinterpret_cast<std::intptr_t>(data.data())});
}

void lg_ps_text(SInt16 count, const void *text, Point numer, Point denom)
{
    if (!thePort || !text || count <= 0)
        return;
    const auto *bytes = static_cast<const UInt8 *>(text);
    /* The pen advances as the screen's would, drawn or not. */
    const SInt16 width = TextWidth(text, 0, count);
    /* Text that is PostScript goes out inside a PostScript block, where
     * the pen is hidden for QuickDraw's own drawing. */
    if (g.text_is_ps && g.open && g.page_active && PrintErr == noErr) {
        put_text(bytes, count, false);
    } else if (drawing()) {
        // Scaling is off when both ratios are 1, whatever the numbers, so 2 over 2 counts as none.
        const bool unit = numer.v == denom.v && numer.h == denom.h;
        /* The text starts at the pen: origin and pen go out as for shapes. */
        end_rotations();
        sync_state();
        // end_rotations may already have undone the scaling along with a rotation; the flag then
        // stops a second kTextUndo.
        if (unit) {
            if (g.text_scaling) {
                item(kTextUndo);
                g.text_scaling = false;
            }
        } else if (numer.v == g.numer.v && numer.h == g.numer.h && denom.v == g.denom.v && denom.h == g.denom.h) {
            // The same four numbers as last time need no new scale, only its resumption. The
            // numbers are compared and not the ratio, so 4 over 2 after 2 over 1 is sent as new.
            if (!g.text_scaling)
                item(kTextScaleResume);
            g.text_scaling = true;
        } else {
            g.numer = numer;
            g.denom = denom;
            item(kTextScale, {denom.v, denom.h, numer.v, numer.h});
            g.text_scaling = true;
        }
        if (g.text_is_ps) {
            put_text(bytes, count, false);
        } else {
            // end_rotations has closed the last rotated text above, so it is opened again for this
            // one as long as angle or flip is set.
            if ((g.text_angle != 0 || g.text_flip != 0) && !g.rotated_text) {
                item(kRotatedTextBegin);
                g.rotated_text = true;
            }
            if (thePort->txMode != g.last_mode) {
                g.last_mode = thePort->txMode;
                item(kTextMode, {g.last_mode});
            }
            SInt16 family = thePort->txFont;
            lg_font_ps ps{};
            lg_font_psinfo(family, thePort->txFace, &ps);
            // Applies to fonts without an outline whose class is 2, 3 or 4, which pick the three
            // names below in that order.
            if (g.substitute && ps.family_class >= 2 && ps.family_class <= 4 && !ps.outline) {
                // The last literal is split because the C of Courier is a hex digit and would be
                // read as part of the length.
                static const char *const subst[] = {"\x05Times", "\x09Helvetica", "\x07" "Courier"};
                SInt16 number = 0;
                GetFNum(reinterpret_cast<ConstStr255Param>(subst[ps.family_class - 2]), &number);
                // GetFNum gives 0 for a font that is not there, and the original font then stays.
                if (number != 0) {
                    thePort->txFont = number;
                    lg_font_psinfo(number, thePort->txFace, &ps);
                }
            }
            // Styles that the chosen font has by itself are taken out, so they are not applied
            // twice: bold italic text in a bold font leaves italic.
            const SInt16 face = static_cast<SInt16>(thePort->txFace & ~ps.face);
            if (face != g.last_face) {
                g.last_face = face;
                item(kTextFace, {face});
            }
            double size = thePort->txSize > 0 ? thePort->txSize : 12;
            // Fonts without an outline are set at nine tenths while line layout is on and no
            // rotation is open: 12 points become 10.8.
            if (!ps.outline && g.line_layout && !g.rotation)
                size = size * 72.0 / 80.0;
            if (size != g.last_size) {
                g.last_size = size;
                item(kTextSize, {dbl(size), 0});
            }
            if (ps.name[0])
                select_font(ps);
            if (face & 0x04) {
                // The underline grows with the text and is at least 1: at 24 points it is 2, at 9
                // points 1.
                const double thickness = size / 12.0 < 1 ? 1.0 : size / 12.0;
                item(kUnderline, {dbl(thickness), 0});
            }
            // Comes just before the characters, after the font work.
            text_colour();
            const Fixed space = thePort->spExtra;
            // The bits are bold (1), outline (8) and shadow (16), the styles that need more than a
            // plain show.
            const bool bold = (face & 0x19) != 0;
            // Plain text is shown as it is. Extra space goes out in points, the Fixed value
            // divided by 65536. Bold or scaled text without extra space is fitted to the width
            // that QuickDraw measured.
            if (space == 0 && !bold && unit) {
                item(kShow, {count, reinterpret_cast<std::intptr_t>(bytes)});
            } else if (space != 0) {
                const double sp = space / 65536.0;
                const double ch = 0;
                item(kSpacedShow, {bold, count, reinterpret_cast<std::intptr_t>(bytes), dbl(sp), 0, dbl(ch), 0});
            } else {
                const double w = width;
                const double zero = 0;
                item(kScaledShow, {bold, count, reinterpret_cast<std::intptr_t>(bytes), dbl(w), 0, dbl(zero), 0,
                                   dbl(zero), 0});
            }
        }
    }
    // Only the port's pen moves; the shadow keeps the old place, so the next drawing sends the new
    // position.
    thePort->pnLoc.h = static_cast<SInt16>(thePort->pnLoc.h + width);
}

void lg_ps_comment(SInt16 kind, SInt16 size, Handle data)
{
    if (!g.open || PrintErr != noErr || !thePort)
        return;
    const Size have = (data && *data) ? GetHandleSize(data) : 0;
    // The comment's size is not relied on: a negative one counts as 0, and one beyond the handle
    // is cut to it.
    const Size usable = std::min<Size>(size < 0 ? 0 : size, have);
    const auto *d = usable > 0 ? reinterpret_cast<const UInt8 *>(*data) : nullptr;
    auto word = [&](int i) -> SInt16 {
        // Word i needs (i + 1) * 2 bytes, so word 1 is read from 4 bytes up; a shorter record
        // gives 0.
        return (d && (i + 1) * 2 <= usable) ? reinterpret_cast<const SInt16 *>(d)[i] : 0;
    };
    switch (kind) {
    case 150: {
        /* TTxtPicRec: justification, flip, angle (16 bits each). */
        const SInt16 flip = static_cast<SInt16>(d && usable >= 2 ? d[1] : 0);
        const SInt16 angle = word(1);
        if (flip != g.text_flip || angle != g.text_angle) {
            g.text_flip = flip;
            g.text_angle = angle;
            item(kTextRotation, {flip, angle});
        }
        break;
    }
    case 151:
    case 201:
        // Both numbers end rotation: angle and flip are cleared first, so lg_ps_text does not open
        // a rotated text again.
        g.text_angle = 0;
        g.text_flip = 0;
        end_rotations();
        break;
    case 154:
    case 202:
        // Two Fixed numbers, each sent as a signed high half and an unsigned low half: a fraction
        // of one half arrives as 32768 and not as -32768.
        item(kTextCentre, {word(0), static_cast<UInt16>(word(1)), word(2), static_cast<UInt16>(word(3))});
        break;
    case 155:
        g.line_layout = false;
        break;
    case 156:
        g.line_layout = true;
        break;
    case 160:
        g.in_poly = true;
        g.poly_first = true;
        g.poly_ignore = g.poly_close = false;
        g.smooth = 0;
        break;
    case 161:
        // An end without its beginning is ignored. Otherwise the fill goes out first, then the
        // pen's pattern and colour, then the stroke.
        if (!g.in_poly)
            break;
        g.in_poly = false;
        if (!g.page_active || thePort->pnVis < 0)
            break;
        item(kPolyFill);
        pattern_and_colour(kFrame);
        item(kPolyStroke);
        break;
    case 163:
        g.poly_ignore = true;
        break;
    case 164:
        g.smooth = d ? d[0] : 0;
        break;
    case 165:
        g.poly_close = true;
        break;
    case 180: {
        /* Offset, centred, count, then count dash lengths: a short handle
         * sends nothing. */
        if (!d || usable < 3 || !drawing())
            break;
        // The third byte says how many dash lengths follow, so 2 of them need 5 bytes. The numbers
        // are written in front of the template, which gets the count.
        const SInt32 n = d[2];
        if (usable < n + 3)
            break;
        char num[8];
        for (SInt32 i = 0; i < n + 3; ++i) {
            std::snprintf(num, sizeof num, "%d ", static_cast<SInt8>(d[i]));
            put(num);
        }
        item(kDash, {n});
        break;
    }
    case 181:
        if (drawing())
            item(kDashOff);
        break;
    case 182:
        if (!drawing() || usable < 4)
            break;
        sync_state();
        item(kLineWidth, {word(0), word(1)});
        break;
    case 190:
        // The hidden pen makes drawing() false, so shapes send nothing until comment 191 raises it
        // again; the two have to come in pairs.
        thePort->pnVis = static_cast<SInt16>(thePort->pnVis - 1);
        g.ps_block = true;
        item(kPsBegin);
        break;
    case 191:
        thePort->pnVis = static_cast<SInt16>(thePort->pnVis + 1);
        g.text_is_ps = false;
        // Comment 196 hides the pen without opening a block, and a 191 after it then sends no
        // kPsEnd.
        if (g.ps_block)
            item(kPsEnd);
        g.ps_block = false;
        break;
    case 192:
        if (d)
            put_text(d, static_cast<SInt32>(usable), false);
        break;
    case 193: {
        if (!d)
            break;
        Str255 name;
        // The name's length is cut to the bytes behind it, so a short handle gives a shorter name
        // and a single byte gives none.
        const Size n = std::min<Size>(d[0], usable - 1);
        name[0] = static_cast<UInt8>(n < 0 ? 0 : n);
        std::memcpy(name + 1, d + 1, name[0]);
        send_file(name);
        break;
    }
    case 194:
        // Holds until comment 191 or the next page; lg_ps_text then sends characters as source and
        // not as a string to show.
        g.text_is_ps = true;
        break;
    case 196:
        thePort->pnVis = static_cast<SInt16>(thePort->pnVis - 1);
        break;
    case 200:
        item(kRotationBegin, {word(0), word(1)});
        // From here on the clip is held back and bit images are dropped, until comment 201 or the
        // next shape ends the rotation.
        g.rotation = true;
        break;
    default:
        break;
    }
}
