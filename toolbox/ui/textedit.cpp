/* TextEdit: edit records, line breaking, drawing, hit testing, the
 * selection and its highlight, the caret, clicks and keys, scrolling, the
 * TextEdit scrap and the X primary selection. The styled calls are in
 * textedit_styles.cpp; both walk the style runs through textedit_internal.h. */
#include "toolbox/ui/textedit_internal.h"
#include "toolbox/ui/text.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/script.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/gui.h"
#include "toolbox/quickdraw/ports.h"

#include <mac/Events.h>
#include <mac/Gestalt.h>
#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/Scrap.h>
#include <mac/TextEdit.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace lg_te {
namespace {

// Passed as both numerator and denominator to the QuickDraw measuring calls, so that text is
// measured unscaled.
constexpr Point kUnit{1, 1};
constexpr ResType kTextType = 0x54455854; /* 'TEXT' */
constexpr ResType kStylType = 0x7374796C; /* 'styl' */
constexpr OSType kTEGestalt = 0x74652020; /* 'te  ' */
/* The anchor a TESetSelect leaves: no click anchors the selection. */
constexpr SInt16 kNoAnchor = -225;
// Marks a highlight word that holds no pair. Text offsets run from 0 to 32,767, so pack never
// yields this value for a real pair.
constexpr std::intptr_t kNoPair = -1;

/* The first and last line the last line calculation changed (-1: none). */
SInt32 g_first_changed = -1;
SInt32 g_last_changed = -1;
/* The tops of a styled record's lines, summed once: sums[i] is the height
 * of lines [0, i), good while the table's entries below i stay as they
 * are. Every writer of the table drops the sums from the first entry it
 * writes (line_heights_written): asking the top of the last line used to
 * sum every line above it, so that a text fed line by line, a console,
 * cost more per line the more it held. */
struct LineTops {
    // The table the sums were taken from. line_sums starts over when the record's style handle
    // names another one.
    LHHandle table = nullptr;
    std::vector<SInt32> sums{0};
};
// Keyed by the record's handle, so lg_text_tedispose has to erase the entry: a later record given
// the same handle value would otherwise find sums of another text.
std::unordered_map<TEHandle, LineTops> g_line_tops;
/* The record that owns the primary selection. */
TEHandle g_primary_owner = nullptr;
/* The tick and record of the last double click, for triple clicks. */
UInt32 g_double_tick = 0;
TEHandle g_double_record = nullptr;

/* ---- Field access -------------------------------------------------------------- */

SInt16 *starts_of(TEHandle te)
{
    // This points into the record's own block. Growing the record in ensure_lines may move it, so
    // fetch the pointer again afterwards.
    return (*te)->lineStarts;
}

// Null when the record has no hooks block or the block is empty; callers test for that. The
// pointer is good until the block moves.
TEHookRec *hooks_of(TEHandle te)
{
    Handle h = (*te)->hooks;
    return h && *h ? reinterpret_cast<TEHookRec *>(*h) : nullptr;
}

// Points into the text block, which may move whenever a hook or a QuickDraw call allocates. That
// is why the loops below ask for it again at each run instead of keeping it.
const UInt8 *text_of(TEHandle te)
{
    Handle h = (*te)->hText;
    return h && *h ? reinterpret_cast<const UInt8 *>(*h) : nullptr;
}

// A record of n lines stores n + 1 starts, the last one being the text's length. Ten lines thus
// need 11 starts, 22 bytes beyond the offset of lineStarts.
Size record_size(SInt32 lines)
{
    return static_cast<Size>(offsetof(TERec, lineStarts) + sizeof(SInt16) * static_cast<std::size_t>(lines + 1));
}

/* Grows the record to hold lines + 1 line starts, in steps of at least 127
 * bytes with the new bytes zeroed. */
bool ensure_lines(TEHandle te, SInt32 lines)
{
    const Size want = record_size(lines);
    const Size held = GetHandleSize(reinterpret_cast<Handle>(te));
    if (held >= want)
        return true;
    // With 200 bytes held and 202 wanted the block grows to 327, so that text typed line by line
    // does not resize the record at each new line.
    const Size grown = std::max<Size>(want, held + 127);
    SetHandleSize(reinterpret_cast<Handle>(te), grown);
    // On failure the record keeps its old lines and recalc notes that a whole calculation is owed.
    if (MemError() != noErr || GetHandleSize(reinterpret_cast<Handle>(te)) < grown)
        return false;
    std::memset(reinterpret_cast<char *>(*te) + held, 0, static_cast<std::size_t>(grown - held));
    return true;
}

/* ---- Default hooks ------------------------------------------------------------- */

Boolean default_eol(UInt8 c, TEPtr)
{
    return c == 13;
}

void default_draw(SInt16 offset, SInt16 length, Ptr text, TEPtr)
{
    DrawText(text, offset, length);
}

SInt16 default_width(Ptr text, SInt16 offset, SInt16 length)
{
    return TextWidth(text, offset, length);
}

// Answers the character offset the pixel falls on, or -1 when it lies past these characters. In
// that case *remaining holds the width left over, with which offset_at goes on to the next run.
SInt16 default_hit_test(SInt16 length, Fixed pixel, Fixed slop, Ptr text, TEPtr, Boolean *leading,
                        Fixed *remaining)
{
    Fixed left = -1;
    const SInt16 offset = lg_qd_pixeltochar(text, length, slop, pixel, leading, &left, 0, kUnit, kUnit);
    if (remaining)
        *remaining = left;
    return left >= 0 ? -1 : offset;
}

SInt16 default_nwidth(Ptr text, SInt16 offset, SInt16 length, Fixed slop)
{
    // Asking for the pixel position of the character offset equal to the length gives the width of
    // the whole stretch.
    return lg_qd_chartopixel(text + offset, length, slop, length, 1, 0, kUnit, kUnit);
}

Boolean default_word_break(Ptr text, SInt16 position)
{
    // Bytes below 33, the space and the control characters, break words. The cast matters: as a
    // signed char an accented letter from 128 up would be negative and count as a break.
    return text && static_cast<UInt8>(text[position]) < 33;
}

// Looks up the routine in one hook word. A record without hooks, an empty word, or an address for
// which the check answers null falls back to the built-in routine, so callers get something they
// can call.
template <typename P>
P hook(TEHandle te, int word, P fallback)
{
    const TEHookRec *h = hooks_of(te);
    if (!h || !h->words[word])
        return fallback;
    ProcPtr p = lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(h->words[word]));
    return p ? reinterpret_cast<P>(p) : fallback;
}

bool is_eol(TEHandle te, UInt8 c)
{
    auto proc = hook<TEEOLHookProcPtr>(te, 0, &default_eol);
    return proc(c, *te) != 0;
}

// Measures through hook word 7. An empty or negative stretch is 0 without the hook being called.
SInt16 text_width(TEHandle te, SInt32 offset, SInt32 length)
{
    if (length <= 0)
        return 0;
    auto proc = hook<TEWidthHookProcPtr>(te, 7, &default_width);
    return proc(reinterpret_cast<Ptr>(const_cast<UInt8 *>(text_of(te))), static_cast<SInt16>(offset),
                static_cast<SInt16>(length));
}

/* ---- Lines ------------------------------------------------------------------------ */

bool last_is_eol(TEHandle te)
{
    // A text that ends in a return has one more, empty line after it, numbered nLines. line_of,
    // text_height and the caret code depend on this test for it.
    const SInt32 len = (*te)->teLength;
    const UInt8 *t = text_of(te);
    return len > 0 && t && is_eol(te, t[len - 1]);
}

// Null for a plain record, for one without a table and for an empty block. The pointer goes stale
// when the table is resized or moved.
LHElement *line_heights(TEHandle te)
{
    TEStyleHandle sh = styles_of(te);
    if (!sh || !(*sh)->lhTab || !*(*sh)->lhTab)
        return nullptr;
    return *(*sh)->lhTab;
}

// The number of entries is taken from the block's size and not from nLines, so indexes checked
// against it stay inside the table even when the two differ.
SInt32 lh_capacity(TEHandle te)
{
    TEStyleHandle sh = styles_of(te);
    if (!sh || !(*sh)->lhTab)
        return 0;
    return static_cast<SInt32>(GetHandleSize(reinterpret_cast<Handle>((*sh)->lhTab)) / sizeof(LHElement));
}

SInt16 line_ascent(TEHandle te, SInt32 line)
{
    // A value of 0 or more serves for the whole record. A styled record holds -1 here, and the
    // ascent then comes from the line's own entry.
    if ((*te)->fontAscent >= 0)
        return (*te)->fontAscent;
    const LHElement *lh = line_heights(te);
    if (!lh || line < 0 || line >= lh_capacity(te))
        return 0;
    return lh[line].lhAscent;
}

/* The per-line horizontal offset of centred and right-aligned text. */
SInt16 just_offset(TEHandle te, SInt32 line)
{
    const TEHookRec *h = hooks_of(te);
    if (!h || !h->words[11])
        return 0;
    // Hook word 11 holds a handle of 16-bit offsets that recalc makes for justified records. A
    // line beyond its end, such as the empty one after a final return, gets 0.
    Handle offsets = reinterpret_cast<Handle>(h->words[11]);
    if (!*offsets || line < 0 || static_cast<Size>((line + 1) * sizeof(SInt16)) > GetHandleSize(offsets))
        return 0;
    return reinterpret_cast<const SInt16 *>(*offsets)[line];
}

SInt32 line_end(TEHandle te, SInt32 line)
{
    const SInt32 n = (*te)->nLines;
    // Lines from nLines on are empty and lie at the text's end, so both their start and their end
    // are teLength.
    if (line >= n)
        return (*te)->teLength;
    return starts_of(te)[line + 1];
}

SInt32 line_start(TEHandle te, SInt32 line)
{
    const SInt32 n = (*te)->nLines;
    if (line >= n)
        return (*te)->teLength;
    return starts_of(te)[line];
}

/* The total height of the text, with the empty line after a final return. */
SInt32 text_height(TEHandle te)
{
    const SInt32 n = (*te)->nLines;
    // The top of line n is the bottom of the last real line. Three lines of 12 pixels ending in a
    // return give 36, and the empty line after them makes it 48.
    SInt32 h = line_top(te, n) - (*te)->destRect.top;
    if (last_is_eol(te) || n == 0)
        h += line_height(te, n);
    return h;
}

/* The horizontal position of an offset: the line's left, its justification
 * offset and the widths of the runs from the line start. */
SInt16 offset_h(TEHandle te, SInt32 offset)
{
    const SInt32 line = line_of(te, offset);
    const SInt32 start = line_start(te, line);
    // Text starts one pixel inside the destination rectangle, which leaves room for the caret in
    // front of the first character. draw_line and offset_at use the same inset; change them
    // together.
    SInt32 h = (*te)->destRect.left + 1 + just_offset(te, line);
    const UInt8 *t = text_of(te);
    if (offset > start && t) {
        auto proc = hook<TENWidthHookProcPtr>(te, 6, &default_nwidth);
        SInt32 at = start;
        for (SInt32 r = run_index(te, start); at < offset && r < run_count(te); ++r) {
            const Run run = run_at(te, r);
            const SInt32 end = std::min(run.end, offset);
            if (end > at) {
                // The style goes into the port before the run is measured, because the width
                // routines measure with the port's current font. The caller has to hold a
                // PortScope so that the font is put back.
                use_style(te, run.style);
                // The text pointer is taken anew for each run, since the hook may move memory.
                h += proc(reinterpret_cast<Ptr>(const_cast<UInt8 *>(text_of(te))), static_cast<SInt16>(at),
                          static_cast<SInt16>(end - at), 0);
            }
            at = std::max(at, end);
        }
    }
    return static_cast<SInt16>(std::clamp<SInt32>(h, -32768, 32767));
}

/* ---- Highlight ----------------------------------------------------------------------- */

std::intptr_t pack(SInt32 a, SInt32 b)
{
    // pack(3, 7) is 0x00030007, or 196,615: the first offset in the high half and the second in
    // the low one.
    return (static_cast<std::intptr_t>(a & 0xFFFF) << 16) | (b & 0xFFFF);
}

// Each half is read back as a signed 16-bit number, the width of the record's own offsets.
void unpack(std::intptr_t w, SInt32 *a, SInt32 *b)
{
    *a = static_cast<SInt16>((w >> 16) & 0xFFFF);
    *b = static_cast<SInt16>(w & 0xFFFF);
}

// What is highlighted on the screen: up to three ranges, or a caret, which is a first word whose
// two offsets are equal. Hook words 8 to 10 keep it between calls, so that a later change can
// invert just what differs.
struct HiliteState {
    std::intptr_t w[3] = {kNoPair, kNoPair, kNoPair};
    bool operator==(const HiliteState &) const = default;
    bool none() const { return w[0] == kNoPair && w[1] == kNoPair && w[2] == kNoPair; }
    // Looking at the first word is enough, since wanted_state puts a caret there and leaves the
    // other two empty.
    bool caret() const
    {
        if (w[0] == kNoPair)
            return false;
        SInt32 a, b;
        unpack(w[0], &a, &b);
        return a == b;
    }
};

// Works out what ought to show from the record alone: nothing when inactive, the caret when the
// selection is empty and caretState is on, else the ranges. It draws nothing; bring_highlight_to
// compares it with what is drawn.
HiliteState wanted_state(TEHandle te)
{
    HiliteState s;
    TEPtr p = *te;
    if (!p->active)
        return s;
    if (p->selStart == p->selEnd) {
        if (p->caretState)
            s.w[0] = pack(p->selStart, p->selStart);
        return s;
    }
    OffPair pairs[3];
    // Text of mixed direction may need up to three separate stretches for one selection, hence the
    // three pairs.
    lg_qd_hilitetext(reinterpret_cast<Ptr>(const_cast<UInt8 *>(text_of(te))), p->teLength, p->selStart, p->selEnd,
                     pairs);
    // A pair with equal offsets is unused and must not be stored, because it would be taken for a
    // caret. The others are put in ascending order, which draw_state_change and range_rects need.
    for (int i = 0; i < 3; ++i)
        if (pairs[i].offFirst != pairs[i].offSecond)
            s.w[i] = pack(std::min(pairs[i].offFirst, pairs[i].offSecond),
                          std::max(pairs[i].offFirst, pairs[i].offSecond));
    return s;
}

HiliteState drawn_state(TEHandle te)
{
    HiliteState s;
    if (const TEHookRec *h = hooks_of(te))
        for (int i = 0; i < 3; ++i)
            s.w[i] = h->words[8 + i];
    return s;
}

// Records a state without drawing it. It is for callers whose pixels already match, either because
// they were just inverted or because they were erased.
void set_drawn_state(TEHandle te, const HiliteState &s)
{
    if (TEHookRec *h = hooks_of(te))
        for (int i = 0; i < 3; ++i)
            h->words[8 + i] = s.w[i];
}

/* The rectangles (at most three) that highlight the range [a, b), each
 * clipped to viewRect; empty rectangles are left out. */
int range_rects(TEHandle te, SInt32 a, SInt32 b, Rect out[3])
{
    int n = 0;
    if (a >= b)
        return 0;
    const Rect dest = (*te)->destRect;
    const Rect view = (*te)->viewRect;
    // The range is split into the rest of its first line, the full lines between, and the start of
    // its last line. This yields at most three calls of add, the size of the array.
    SInt32 la = line_of(te, a);
    SInt32 lb = line_of(te, b);
    const SInt16 ha = offset_h(te, a);
    SInt16 hb = offset_h(te, b);
    /* A range ending at a line's start ends with the line before it. */
    if (lb > la && b == line_start(te, lb)) {
        --lb;
        // The whole of the line before is then highlighted out to the right edge, instead of a
        // strip of no width on the next line.
        hb = dest.right;
    }
    auto add = [&](SInt32 top, SInt32 left, SInt32 bottom, SInt32 right) {
        Rect r{static_cast<SInt16>(std::clamp<SInt32>(top, -32768, 32767)),
               static_cast<SInt16>(std::clamp<SInt32>(left, -32768, 32767)),
               static_cast<SInt16>(std::clamp<SInt32>(bottom, -32768, 32767)),
               static_cast<SInt16>(std::clamp<SInt32>(right, -32768, 32767))};
        Rect clipped;
        // An intersection that is empty is not counted, so n is the number of rectangles to be
        // drawn and not the number of lines covered.
        if (SectRect(&r, &view, &clipped))
            out[n++] = clipped;
    };
    const SInt32 top_a = line_top(te, la);
    if (la == lb) {
        add(top_a, ha, top_a + line_height(te, la), hb);
        return n;
    }
    add(top_a, ha, top_a + line_height(te, la), dest.right);
    const SInt32 mid_top = top_a + line_height(te, la);
    const SInt32 top_b = line_top(te, lb);
    if (top_b > mid_top)
        add(mid_top, dest.left, top_b, dest.right);
    add(top_b, dest.left, top_b + line_height(te, lb), hb);
    return n;
}

// Inverting the same range twice restores the pixels, so this both draws and removes a highlight.
// The port must be set and clipped already.
void invert_range(TEHandle te, SInt32 a, SInt32 b)
{
    Rect rects[3];
    const int n = range_rects(te, a, b, rects);
    for (int i = 0; i < n; ++i) {
        // Clearing the top bit asks Color QuickDraw to use the highlight colour for the next
        // inversion. QuickDraw sets the bit again after one use, so it is cleared anew for each
        // rectangle.
        HiliteMode = static_cast<UInt8>(HiliteMode & 0x7F);
        InvertRect(&rects[i]);
    }
}

bool white_background_colour_port(GrafPtr port)
{
    // The two top bits of rowBytes mark a colour port. The test has to come before the cast, as a
    // plain port has no rgbBkColor field to read.
    if (!port || (static_cast<UInt16>(port->portBits.rowBytes) & 0xC000) != 0xC000)
        return false;
    const auto *c = reinterpret_cast<const CGrafPort *>(port);
    return c->rgbBkColor.red == 0xFFFF && c->rgbBkColor.green == 0xFFFF && c->rgbBkColor.blue == 0xFFFF;
}

void invert_caret(TEHandle te, SInt32 offset)
{
    const SInt32 line = line_of(te, offset);
    const SInt32 top = line_top(te, line);
    const SInt16 h = offset_h(te, offset);
    // The caret is one pixel wide and lies just left of the character position. At offset 0 it
    // fills the column between destRect.left and the text's one-pixel inset.
    Rect r{static_cast<SInt16>(std::clamp<SInt32>(top, -32768, 32767)), static_cast<SInt16>(h - 1),
           static_cast<SInt16>(std::clamp<SInt32>(top + line_height(te, line), -32768, 32767)), h};
    Rect clipped;
    if (!SectRect(&r, &(*te)->viewRect, &clipped))
        return;
    GrafPtr port = nullptr;
    GetPort(&port);
    if (white_background_colour_port(port)) {
        /* The caret is black on white whatever the highlight colour. */
        const RGBColor saved = HiliteRGB;
        const RGBColor black{0, 0, 0};
        HiliteColor(&black);
        HiliteMode = static_cast<UInt8>(HiliteMode & 0x7F);
        InvertRect(&clipped);
        // The user's highlight colour is put back at once, since it is shared by later
        // highlighting outside this record.
        HiliteColor(&saved);
    } else {
        InvertRect(&clipped);
    }
}

// An unused word draws nothing, a pair of equal offsets is a caret, and another pair is a range.
// As all drawing is by inversion, calling it with a pair that is already drawn takes that pair
// off.
void invert_pair(TEHandle te, std::intptr_t w)
{
    if (w == kNoPair)
        return;
    SInt32 a, b;
    unpack(w, &a, &b);
    if (a == b)
        invert_caret(te, a);
    else
        invert_range(te, a, b);
}

void draw_state_change(TEHandle te, const HiliteState &from, const HiliteState &to)
{
    // Two range selections can be changed in place. When either side is a caret or empty there is
    // nothing to share, and the code below takes off the old state and draws the new one.
    const bool ranges = !from.none() && !to.none() && !from.caret() && !to.caret();
    if (ranges) {
        for (int i = 0; i < 3; ++i) {
            if (from.w[i] == to.w[i])
                continue;
            if (from.w[i] == kNoPair || to.w[i] == kNoPair) {
                invert_pair(te, from.w[i] == kNoPair ? to.w[i] : from.w[i]);
                continue;
            }
            SInt32 a, b, c, d;
            unpack(from.w[i], &a, &b);
            unpack(to.w[i], &c, &d);
            // Ranges that do not overlap have no pixels in common, so the old one is removed and
            // the new one drawn in full.
            if (b <= c || d <= a) {
                invert_range(te, a, b);
                invert_range(te, c, d);
            } else {
                // For overlapping ranges just the two differences are inverted. Going from 3 to 10
                // to 5 to 12 inverts 3 to 5, which goes dark to plain, and 10 to 12, which is new;
                // the middle does not flicker.
                invert_range(te, std::min(a, c), std::max(a, c));
                invert_range(te, std::min(b, d), std::max(b, d));
            }
        }
        return;
    }
    // The old state goes first. Both loops skip unused words through invert_pair.
    for (int i = 0; i < 3; ++i)
        invert_pair(te, from.w[i]);
    for (int i = 0; i < 3; ++i)
        invert_pair(te, to.w[i]);
}

// The one place where the drawn highlight is moved to another state. It draws the difference
// inside viewRect and stores the new state afterwards, so the next call starts from what is on the
// screen.
void bring_highlight_to(TEHandle te, const HiliteState &want)
{
    const HiliteState have = drawn_state(te);
    // Without hooks there is nowhere to remember what was drawn. An inversion could then not be
    // undone later, so nothing is drawn.
    if (have == want || !hooks_of(te))
        return;
    // The scope makes the record's port current before its clip is saved; the other way round the
    // wrong port's clip would be saved and changed.
    PortScope scope(te);
    RgnHandle saved = NewRgn();
    GetClip(saved);
    ClipRect(&(*te)->viewRect);
    /* The drawn offsets may lie past a text that has just shrunk. */
    draw_state_change(te, have, want);
    SetClip(saved);
    DisposeRgn(saved);
    set_drawn_state(te, want);
}

/* ---- Line calculation -------------------------------------------------------------- */

/* What the stored lines owe to the next calculation, kept in the record's
 * hooks: 0 nothing, so an edit may keep the lines it does not touch; the
 * line whose height the null style raised at the last calculation, plus
 * one; or kLinesOwed once the styles changed without the lines following. */
constexpr int kLinesWord = 5;
// Not zero, so recalc does not take the incremental path of a styled record, and not above zero,
// so it is not read as a line number either.
constexpr std::intptr_t kLinesOwed = -1;

std::intptr_t lines_word(TEHandle te)
{
    const TEHookRec *h = hooks_of(te);
    // Without hooks nothing can be remembered, so the answer is the cautious one: the lines are
    // owed.
    return h ? h->words[kLinesWord] : kLinesOwed;
}

void set_lines_word(TEHandle te, std::intptr_t w)
{
    if (TEHookRec *h = hooks_of(te))
        h->words[kLinesWord] = w;
}

/* Whether the stored line heights of lines [from, to) can be kept as they
 * are: every line has its entry and none was fixed by the application
 * (those stay with their index, not with their line). */
bool heights_movable(TEHandle te, SInt32 from, SInt32 to)
{
    const LHElement *lh = line_heights(te);
    if (!lh || to > lh_capacity(te))
        return false;
    for (SInt32 i = from; i < to; ++i)
        if (lh[i].lhHeight & 0x8000)
            return false;
    return true;
}

/* Breaks the text into lines. After an edit, settle is the offset where
 * the edit ends and the line starts stored past the edit have been moved
 * with the text: the calculation then starts at first_line and, once a
 * line past the edit starts where a stored line starts, keeps the stored
 * lines (and a styled record's line heights) from there on, so that an
 * edit measures only the lines it touches whatever the length of the text.
 * Justified records are always calculated whole, and so are styled ones
 * whose stored heights cannot simply move with their lines. */
void recalc(TEHandle te, SInt32 first_line = 0, SInt32 settle = -1)
{
    // The trap handlers call this without a check of their own, so a null or emptied record is
    // turned away here.
    if (!te || !*te)
        return;
    Handle ht = (*te)->hText;
    // The length is taken from the text block and not from teLength, so an application that
    // changed the block itself gets right lines from TECalText. A block longer than the limit is
    // read up to the limit.
    const Size size = ht ? GetHandleSize(ht) : 0;
    const SInt32 len = static_cast<SInt32>(std::clamp<Size>(size, 0, kLgTextMaxLength));
    {
        TEPtr p = *te;
        p->teLength = static_cast<SInt16>(len);
        // The block may have shrunk since the selection was set. It is brought into range and in
        // order before the code below uses it to find the caret's line.
        SInt32 a = std::clamp<SInt32>(p->selStart, 0, len);
        SInt32 b = std::clamp<SInt32>(p->selEnd, 0, len);
        p->selStart = static_cast<SInt16>(std::min(a, b));
        p->selEnd = static_cast<SInt16>(std::max(a, b));
    }
    /* The line the null style raised at the last calculation, when it lies
     * above the edit, is measured again alone first: the caret has left it,
     * and the rest of the text need not be measured for it. Without this, a
     * console whose oldest lines were cut (the caret then at the text's
     * start) measured all its lines again at the next line it took. */
    if (const std::intptr_t owed = settle >= 0 && styles_of(te) ? lines_word(te) : 0; owed > 0) {
        const SInt32 line = static_cast<SInt32>(owed) - 1;
        // The note is followed just when the line lies above the edit and the stored starts end at
        // the present length, which shows that they were moved along with the text.
        if (line < first_line && line < (*te)->nLines && starts_of(te)[(*te)->nLines] == len) {
            // Cleared before the inner call: a word above zero would make that call come back
            // here, and an incremental calculation needs it to be 0.
            set_lines_word(te, 0);
            // Settling at the line's own start lets the inner call stop as soon as the line it
            // measured ends where a stored one begins.
            recalc(te, line, starts_of(te)[line]);
        }
    }
    // redraw_changed reads these two after the calculation, so a new calculation starts from no
    // change at all.
    g_first_changed = g_last_changed = -1;
    PortScope scope(te);
    const Rect dest = (*te)->destRect;
    // One pixel is taken off for the inset at which text is drawn. A destination 200 pixels wide
    // wraps at 199.
    const SInt32 dest_width = dest.right - dest.left - 1;
    // A negative crOnly breaks lines at returns alone, as does a rectangle too narrow to hold
    // text. The width is then the largest whole number a Fixed can hold.
    const bool unlimited = (*te)->crOnly < 0 || dest_width < 0;
    const Fixed wrap = unlimited ? static_cast<Fixed>(0x7FFF0000) : static_cast<Fixed>(dest_width) << 16;
    const bool styled = styles_of(te) != nullptr;
    const SInt16 just = (*te)->just;
    const bool justified = just == teCenter || just == teFlushRight || (just == teFlushDefault && TESysJust == -1);

    const SInt32 old_n = (*te)->nLines;
    // The stored lines can be reused when the caller gave a settling point, there is no
    // justification, and the last stored start equals the length. The empty range given to
    // heights_movable tests just that the table exists and has its old_n + 1 entries.
    const bool incremental = settle >= 0 && !justified && starts_of(te)[old_n] == len &&
                             (!styled || (lines_word(te) == 0 && heights_movable(te, old_n + 1, old_n + 1)));
    /* The lines before base are kept as they are stored: the vectors hold
     * the starts (and heights) from line base on. */
    const SInt32 base = incremental ? std::clamp<SInt32>(first_line, 0, old_n) : 0;
    std::vector<SInt16> starts{0};
    std::vector<SInt16> offsets;
    std::vector<LHElement> heights;
    SInt32 off = 0;
    SInt32 old_index = base;
    if (incremental) {
        starts.assign(1, starts_of(te)[base]);
        off = starts.back();
    }
    // One pass finds the end of one line by walking the style runs from off. A line takes at least
    // one byte, which is what makes the loop end.
    while (off < len) {
        const SInt32 line_begin = off;
        // The room left on this line. The line breaker reduces it run by run, so it has to live
        // outside the run loop.
        Fixed left = wrap;
        SInt32 end = -1;
        bool first_run = true;
        SInt16 max_h = 0, max_a = 0;
        for (SInt32 r = run_index(te, off); end < 0 && r < run_count(te); ++r) {
            const Run run = run_at(te, r);
            const SInt32 rs = std::max(run.start, off);
            SInt32 re = std::min(run.end, len);
            // A run with nothing in the line's reach is skipped, except the last one, which must
            // get as far as the end-of-text test below.
            if (re <= rs && run.end < len)
                continue;
            SInt32 eol = -1;
            const UInt8 *t = text_of(te);
            for (SInt32 c = rs; c < re; ++c)
                if (is_eol(te, t[c])) {
                    eol = c;
                    re = c;
                    break;
                }
            use_style(te, run.style);
            // Heights are collected before the test for an empty stretch, so a line made of a
            // return alone still gets the height of its style.
            if (styled && run.style >= 0) {
                const STElement *e = style_entry(styles_of(te), run.style);
                if (e) {
                    max_h = std::max(max_h, e->stHeight);
                    max_a = std::max(max_a, e->stAscent);
                }
            }
            if (re > rs) {
                // The Script Manager takes a nonzero value here as the mark of a line's first run,
                // where a word too long for the line may be broken inside. In later runs a 0 lets
                // it break in front of the run instead.
                SInt32 o = first_run ? -1 : 0;
                const StyledLineBreakCode code = lg_script_styledlinebreak(
                    reinterpret_cast<Ptr>(const_cast<UInt8 *>(text_of(te))), len, rs, re, 0, &left, &o);
                first_run = false;
                // Overflow means the run fitted whole and the line goes on into the next one. Any
                // other code comes with the break offset in o.
                if (code != smBreakOverflow) {
                    // At least one byte is taken even when the width holds none, for otherwise the
                    // same line would be tried again without end.
                    end = std::clamp<SInt32>(o, line_begin + 1, len);
                    break;
                }
            }
            if (eol >= 0) {
                // The return belongs to the line it ends. For the five bytes a, b, return, c, d
                // the starts become 0, 3 and 5.
                end = eol + 1;
                break;
            }
            if (re >= len)
                end = len;
        }
        // Catches a walk that ran out of runs without finding an end: the line then takes the rest
        // of the text, and one byte at the least.
        if (end <= line_begin)
            end = std::max(line_begin + 1, std::min(len, end < 0 ? len : end));
        starts.push_back(static_cast<SInt16>(end));
        // The offset is the room left over on the line. It comes from the breaker's remaining
        // width when that is usable; otherwise the visible part is measured run by run, with
        // trailing blanks left out so that they do not shift the text.
        if (justified) {
            SInt32 extra;
            if (left >= 0 && !unlimited) {
                extra = left >> 16;
            } else {
                const UInt8 *t = text_of(te);
                const SInt32 visible =
                    lg_qd_visiblelength(reinterpret_cast<Ptr>(const_cast<UInt8 *>(t + line_begin)), end - line_begin);
                SInt32 w = 0;
                for (SInt32 r = run_index(te, line_begin); r < run_count(te); ++r) {
                    const Run run = run_at(te, r);
                    const SInt32 a = std::max(run.start, line_begin);
                    const SInt32 b = std::min(run.end, line_begin + visible);
                    if (a >= line_begin + visible)
                        break;
                    if (b > a) {
                        use_style(te, run.style);
                        w += text_width(te, a, b - a);
                    }
                }
                extra = dest_width - w;
            }
            // For centred text half of the room goes in front. A line of 99 pixels in 199 leaves
            // 100 and is moved right by 50.
            if (just == teCenter)
                extra /= 2;
            offsets.push_back(static_cast<SInt16>(std::clamp<SInt32>(extra, -32768, 32767)));
        }
        if (styled)
            heights.push_back({max_h, max_a});
        off = end;
        // Up to the settling point the stored starts may describe text that the edit changed, so a
        // match there would prove nothing.
        if (incremental && end > settle) {
            const SInt16 *stored = starts_of(te);
            // The index just moves forward, so the search through the stored starts costs one pass
            // over them for the whole calculation.
            while (old_index <= old_n && stored[old_index] < end)
                ++old_index;
            if (old_index <= old_n && stored[old_index] == end) {
                /* From here on the lines are the stored ones. */
                if (styled) {
                    // A height fixed by the application belongs to a line number. If one lies
                    // among the lines to be kept they cannot shift, and all is calculated again;
                    // that call gives no settling point and so cannot come back here.
                    if (!heights_movable(te, old_index, old_n)) {
                        recalc(te);
                        return;
                    }
                    const LHElement *lh = line_heights(te);
                    heights.insert(heights.end(), lh + old_index, lh + old_n);
                }
                // The start that matched is in the vector already, so copying begins with the one
                // after it and runs to the closing entry.
                starts.insert(starts.end(), stored + old_index + 1, stored + old_n + 1);
                break;
            }
        }
    }
    // The vector holds one more entry than it has lines, the closing one, hence the 1 taken off.
    const SInt32 n = base + static_cast<SInt32>(starts.size()) - 1;
    SInt32 raised = -1;

    /* The empty line after a final return, or of an empty text: the null
     * style's measures when it has one, else those of the last run. */
    if (styled) {
        // This adds one entry beyond the real lines, so a styled record's table holds n + 1
        // heights.
        SInt16 h = 0, a = 0;
        const SInt32 sel = (*te)->selStart;
        const bool caret_here = (*te)->selStart == (*te)->selEnd;
        if (!(caret_here && sel == len && null_style_measure(te, &h, &a))) {
            const Run run = run_at(te, run_index(te, len > 0 ? len - 1 : 0));
            use_style(te, run.style);
            if (const STElement *e = style_entry(styles_of(te), run.style)) {
                h = e->stHeight;
                a = e->stAscent;
            }
        }
        heights.push_back({h, a});
        /* The null style makes the caret's line as high as what will be typed. */
        if (caret_here && sel < len && null_style_measure(te, &h, &a)) {
            // The height to raise is not in the vector then. The whole calculation has its base at
            // 0, where this test cannot hold, so it does not recurse again.
            if (sel < starts.front()) {
                /* The caret's line is among the kept ones. */
                recalc(te);
                return;
            }
            // The caret's line is the last one whose start is not past the caret; the empty body
            // just counts up to it.
            SInt32 line = base;
            for (; line < n && starts[static_cast<std::size_t>(line - base + 1)] <= sel; ++line) {
            }
            LHElement &e = heights[static_cast<std::size_t>(line - base)];
            e.lhHeight = std::max(e.lhHeight, h);
            e.lhAscent = std::max(e.lhAscent, a);
            raised = line;
        }
    }

    // Without room for the new starts the stored lines stay as they were, and the mark makes the
    // next calculation of a styled record a whole one.
    if (!ensure_lines(te, n)) {
        set_lines_word(te, kLinesOwed);
        return;
    }
    if (styled)
        set_lines_word(te, raised + 1);
    // Taken after ensure_lines, which may have moved the record.
    SInt16 *stored = starts_of(te);
    for (SInt32 i = base; i <= n; ++i) {
        // Starts are compared before they are written, so the first and last changed line come out
        // exact and redraw_changed need not repaint the lines that stayed. Entries past the old
        // count are new and count as changed.
        if (i > old_n || stored[i] != starts[static_cast<std::size_t>(i - base)]) {
            stored[i] = starts[static_cast<std::size_t>(i - base)];
            if (g_first_changed < 0)
                g_first_changed = i;
            g_last_changed = i;
        }
    }
    // When the text has fewer lines than before, the lines that went must be painted over, so the
    // changed span is stretched to the old count.
    if (n < old_n) {
        if (g_first_changed < 0 || g_first_changed > n)
            g_first_changed = n;
        g_last_changed = std::max(g_last_changed, old_n);
    }
    (*te)->nLines = static_cast<SInt16>(n);
    // The closing start equals the length. The next incremental calculation checks for this before
    // it reuses the lines.
    stored[n] = static_cast<SInt16>(len);

    /* Line heights: entries the application fixed (bit 15) are kept. */
    if (TEStyleHandle sh = styles_of(te)) {
        LHHandle lh = (*sh)->lhTab;
        // Read before the resize: entries past the old size hold no height yet, so their bit 15
        // means nothing and they are written without a look at it.
        const SInt32 old_cap = lh_capacity(te);
        const SInt32 want = base + static_cast<SInt32>(heights.size());
        // The sums from base on are dropped here, as the entries they were added up from are about
        // to change. Those above base stay good.
        line_heights_written(te, base);
        if (lh) {
            SetHandleSize(reinterpret_cast<Handle>(lh), static_cast<Size>(want * sizeof(LHElement)));
            if (MemError() == noErr) {
                LHElement *e = *lh;
                for (SInt32 i = base; i < want; ++i) {
                    if (i < old_cap && (e[i].lhHeight & 0x8000))
                        continue;
                    e[i] = heights[static_cast<std::size_t>(i - base)];
                }
            }
        }
    }

    /* Justification offsets; a left-justified record drops them. */
    if (TEHookRec *h = hooks_of(te)) {
        Handle old = reinterpret_cast<Handle>(h->words[11]);
        // Word 11 has to be cleared along with the handle, since just_offset would otherwise
        // follow it into a disposed block.
        if (!justified) {
            if (old)
                DisposeHandle(old);
            hooks_of(te)->words[11] = 0;
        } else {
            // An empty text has no offsets, but the block still gets room for one.
            const Size bytes = static_cast<Size>(std::max<std::size_t>(offsets.size(), 1) * sizeof(SInt16));
            if (!old) {
                old = NewHandleClear(bytes);
            } else {
                SetHandleSize(old, bytes);
                if (MemError() != noErr) {
                    DisposeHandle(old);
                    // With no block just_offset answers 0, so the lines are drawn from the left
                    // rather than from stale offsets.
                    old = nullptr;
                }
            }
            if (old && !offsets.empty())
                std::memcpy(*old, offsets.data(), offsets.size() * sizeof(SInt16));
            hooks_of(te)->words[11] = reinterpret_cast<std::intptr_t>(old);
        }
    }
}

/* ---- Drawing -------------------------------------------------------------------------- */

void draw_line(TEHandle te, SInt32 line, SInt32 top)
{
    const SInt32 s = line_start(te, line);
    SInt32 e = line_end(te, line);
    const bool styled = styles_of(te) != nullptr;
    const UInt8 *t = text_of(te);
    if (!t || e <= s)
        return;
    // A plain record leaves out the trailing blanks. A styled one keeps them and drops just the
    // return, so that no glyph is drawn for it.
    if (!styled) {
        e = s + lg_qd_visiblelength(reinterpret_cast<Ptr>(const_cast<UInt8 *>(t + s)), e - s);
    } else if (is_eol(te, t[e - 1])) {
        --e;
    }
    // The pen is set once, on the baseline. The runs follow one another because drawing text moves
    // the pen on to its end.
    MoveTo(static_cast<SInt16>((*te)->destRect.left + 1 + just_offset(te, line)),
           static_cast<SInt16>(std::clamp<SInt32>(top + line_ascent(te, line), -32768, 32767)));
    auto proc = hook<TEDrawHookProcPtr>(te, 1, &default_draw);
    for (SInt32 r = run_index(te, s); r < run_count(te); ++r) {
        const Run run = run_at(te, r);
        const SInt32 a = std::max(run.start, s);
        const SInt32 b = std::min(run.end, e);
        if (a >= e)
            break;
        if (b > a) {
            use_style(te, run.style);
            // The hook gets the start of the whole text and an offset into it, not a pointer to
            // the run. Both pointers are read fresh for each run, as the hook before may have
            // moved the blocks.
            proc(static_cast<SInt16>(a), static_cast<SInt16>(b - a),
                 reinterpret_cast<Ptr>(const_cast<UInt8 *>(text_of(te))), *te);
        }
    }
}

void draw_within(const Rect &work, TEHandle te);

void update(const Rect *r, TEHandle te)
{
    Rect work;
    if (!r || !SectRect(r, &(*te)->viewRect, &work))
        return;
    PortScope scope(te);
    /* Within the port's own clip: a caller that clips the port (a text
     * going in undrawn, behind an empty clip) is not drawn over. */
    GrafPtr port = nullptr;
    GetPort(&port);
    RgnHandle clip = port ? port->clipRgn : nullptr;
    // A region of the minimum size has no data past its box, so the box describes it completely.
    if (clip && *clip && (**clip).rgnSize == sizeof(Region)) {
        /* A rectangular clip (the usual one) is narrowed and given back by
         * its box, with no region made: a console's report that memory ran
         * out is drawn through here. */
        const Rect box = (**clip).rgnBBox;
        Rect inside;
        // Where the two do not meet QuickDraw leaves an empty rectangle, and the drawing below
        // then changes no pixels.
        SectRect(&work, &box, &inside);
        ClipRect(&inside);
        draw_within(work, te);
        ClipRect(&box);
        return;
    }
    RgnHandle saved = NewRgn();
    GetClip(saved);
    RgnHandle inside = NewRgn();
    RectRgn(inside, &work);
    // The clip may have any shape here, so the intersection is made with regions, and the saved
    // copy is what the port gets back.
    SectRgn(inside, saved, inside);
    SetClip(inside);
    DisposeRgn(inside);
    draw_within(work, te);
    SetClip(saved);
    DisposeRgn(saved);
}

/* The text of the work area drawn, its highlight with it, within the clip
 * the caller set. */
void draw_within(const Rect &work, TEHandle te)
{
    /* The highlight goes with what is erased; it is drawn again below. */
    EraseRect(&work);
    set_drawn_state(te, HiliteState{});
    const SInt32 n = (*te)->nLines;
    /* From the first line the rectangle reaches, its top summed once;
     * the tops below are summed on the way down. */
    SInt32 top = 0;
    // The lines above the rectangle are skipped by lookup and not by walking them, which keeps a
    // small update near the end of a long text cheap.
    const SInt32 first = first_line_below(te, work.top, n, &top);
    const SInt16 fixed = (*te)->lineHeight;
    /* Drawing does not change the table's size; its block is read again
     * at each line, since drawing may move it. */
    const SInt32 known = fixed >= 0 ? 0 : lh_capacity(te);
    for (SInt32 line = first; line < n; ++line) {
        if (top >= work.bottom)
            break;
        const LHElement *lh = line < known ? line_heights(te) : nullptr;
        const SInt32 height = fixed >= 0 ? fixed : (lh ? lh[line].lhHeight & 0x7FFF : 0);
        // A line without height that lies on the upper edge is passed over; it has nothing to
        // show.
        if (top + height > work.top)
            draw_line(te, line, top);
        top += height;
    }
    bring_highlight_to(te, wanted_state(te));
}

/* ---- Primary selection ---------------------------------------------------------------- */

void publish_primary(TEHandle te)
{
    const TEPtr p = *te;
    // An empty selection leaves the primary selection and its owner as they are, so placing a
    // caret does not take away what was offered before.
    if (p->selEnd <= p->selStart || !text_of(te))
        return;
    // Offers the selected bytes by address and length. The record is then remembered, so that
    // lg_text_take_down_primary_selection knows whose highlight to remove.
    gui_app_set(kGaPrimary, reinterpret_cast<std::intptr_t>(text_of(te) + p->selStart), p->selEnd - p->selStart);
    g_primary_owner = te;
}

/* ---- Offsets -------------------------------------------------------------------------- */

SInt16 offset_at(Point pt, TEHandle te)
{
    const TEPtr p = *te;
    // A point above the text belongs to offset 0, whatever its horizontal position.
    if (pt.v < p->destRect.top)
        return 0;
    const SInt32 n = p->nLines;
    SInt32 line;
    if (p->lineHeight >= 0) {
        line = p->lineHeight > 0 ? (pt.v - p->destRect.top) / p->lineHeight : 0;
    } else {
        SInt32 top = 0;
        line = first_line_below(te, pt.v, n, &top);
        // The lookup may stop at the last line it knows although the point is lower still. Such a
        // point is below the text.
        if (line < n && pt.v >= top + line_height(te, line))
            line = n;
    }
    if (line >= n)
        return p->teLength;
    const SInt32 s = line_start(te, line);
    SInt32 e = line_end(te, line);
    const UInt8 *t = text_of(te);
    /* A click right of a line ended by a return stays on that line. */
    if (e > s && t && is_eol(te, t[e - 1]))
        --e;
    PortScope scope(te);
    // The distance from where the line's text starts, with the same inset and justification offset
    // that draw_line uses.
    const SInt32 pixel = pt.h - ((*te)->destRect.left + 1 + just_offset(te, line));
    if (pixel >= 32767)
        return static_cast<SInt16>(s);
    auto proc = hook<TEHitTestHookProcPtr>(te, 3, &default_hit_test);
    Fixed left = static_cast<Fixed>(pixel) << 16;
    SInt32 at = s;
    // Each run is offered what is left of the distance. It answers an offset, or takes off its own
    // width and passes on the rest, and so runs in different fonts are handled one by one.
    for (SInt32 r = run_index(te, s); at < e && r < run_count(te); ++r) {
        const Run run = run_at(te, r);
        const SInt32 b = std::min(run.end, e);
        if (b <= at)
            continue;
        use_style(te, run.style);
        Boolean leading = 1;
        Fixed remaining = -1;
        // The text pointer already points at the current position, so the answer counts from there
        // and is added to it below.
        const SInt16 o = proc(static_cast<SInt16>(b - at), left, 0,
                              reinterpret_cast<Ptr>(const_cast<UInt8 *>(text_of(te) + at)), *te, &leading,
                              &remaining);
        (*te)->clikStuff = leading;
        if (o >= 0)
            return static_cast<SInt16>(at + std::min<SInt32>(o, b - at));
        left = remaining;
        at = b;
    }
    // The distance outlasted the runs: the point is right of the line and gives its end, in front
    // of the return.
    return static_cast<SInt16>(e);
}

Point point_of(SInt16 offset, TEHandle te)
{
    const SInt32 o = std::clamp<SInt32>(offset, 0, (*te)->teLength);
    PortScope scope(te);
    const SInt32 line = line_of(te, o);
    // The point lies at the bottom of the line, not on the baseline. The arrow-down key relies on
    // it, since that is the first row of the next line.
    const SInt32 bottom = line_top(te, line) + line_height(te, line);
    Point pt;
    pt.v = static_cast<SInt16>(std::clamp<SInt32>(bottom, -32768, 32767));
    pt.h = offset_h(te, o);
    return pt;
}

/* ---- Scrolling ------------------------------------------------------------------------ */

void scroll(SInt16 dh, SInt16 dv, TEHandle te)
{
    if (dh == 0 && dv == 0)
        return;
    /* The highlight comes off where it stands before the text moves, so
     * that the pixels moved carry none and only the band the scroll
     * uncovered needs drawing: a console appending a line draws that line,
     * not every line it shows. The update puts the highlight back whole. */
    bring_highlight_to(te, HiliteState{});
    // The text has no position of its own: moving destRect is the scroll, and ScrollRect just
    // brings the pixels after it.
    OffsetRect(&(*te)->destRect, dh, dv);
    PortScope scope(te);
    RgnHandle saved = NewRgn();
    GetClip(saved);
    RgnHandle exposed = NewRgn();
    ScrollRect(&(*te)->viewRect, dh, dv, exposed);
    // Just the box of the uncovered region is drawn. A scroll in both directions uncovers an L
    // shape, whose box may be the whole view.
    const Rect band = (*exposed)->rgnBBox;
    DisposeRgn(exposed);
    update(&band, te);
    /* A scroll that uncovered nothing visible drew nothing above. */
    bring_highlight_to(te, wanted_state(te));
    SetClip(saved);
    DisposeRgn(saved);
}

// Limits a scroll so that it does not move an edge of the text further into the view than needed,
// then hands it to scroll. Positive amounts move the text right and down.
void pin_scroll(SInt16 dh, SInt16 dv, TEHandle te)
{
    const Rect view = (*te)->viewRect;
    const Rect dest = (*te)->destRect;
    SInt32 h = dh, v = dv;
    if (h > 0)
        h = std::min<SInt32>(h, std::max(0, view.left - dest.left));
    else if (h < 0)
        h = std::max<SInt32>(h, std::min(0, view.right - dest.right));
    if (v > 0) {
        v = std::min<SInt32>(v, std::max(0, view.top - dest.top));
    } else if (v < 0) {
        const SInt32 bottom = dest.top + text_height(te);
        // With a view of 0 to 100 and 130 pixels of text from top 0, a request for -50 becomes
        // -30, where the last line meets the bottom. Text shorter than the view gives 0.
        v = std::max<SInt32>(v, std::min<SInt32>(0, view.bottom - bottom));
    }
    scroll(static_cast<SInt16>(h), static_cast<SInt16>(v), te);
}

bool auto_scroll(TEHandle te)
{
    const TEHookRec *h = hooks_of(te);
    const Rect v = (*te)->viewRect;
    // Bit 0 of word 4 is the automatic scrolling flag, set by lg_text_teautoview or as feature 0.
    // An empty view cannot show anything, so it does not scroll.
    return h && (h->words[4] & 1) && v.right > v.left && v.bottom > v.top;
}

void sel_view(TEHandle te)
{
    if (!auto_scroll(te))
        return;
    const TEPtr p = *te;
    // The end of the selection that is away from the click is the one to bring into view. After a
    // TESetSelect the anchor is negative, which picks the selection's end.
    const SInt16 moving = p->clickLoc < p->selEnd ? p->selEnd : p->selStart;
    const Point pt = point_of(moving, te);
    const Rect view = (*te)->viewRect;
    SInt32 dh = 0, dv = 0;
    // The point is the line's bottom. In a view of 0 to 100 a line whose bottom is at 112 gives
    // -12 and comes to rest on the lower edge; pin_scroll then limits the amount.
    if (pt.v <= view.top || pt.v > view.bottom)
        dv = view.bottom - pt.v;
    if (pt.h < view.left || pt.h > view.right)
        dh = view.right - pt.h;
    pin_scroll(static_cast<SInt16>(std::clamp<SInt32>(dh, -32768, 32767)),
               static_cast<SInt16>(std::clamp<SInt32>(dv, -32768, 32767)), te);
}

/* ---- Record ------------------------------------------------------------------------------ */

TEHandle new_record(const Rect *dest, const Rect *view)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    // The font, the line height and the drawing port come from the current port, so there can be
    // no record without one.
    if (!port || !dest || !view)
        return nullptr;
    // The 127 spare bytes hold 63 more line starts, so a short text does not have to grow the
    // record.
    TEHandle te = reinterpret_cast<TEHandle>(NewHandleClear(record_size(0) + 127));
    if (!te)
        return nullptr;
    Handle text = NewHandle(0);
    Handle hooks = NewHandleClear(sizeof(TEHookRec));
    // One of the two may have been made, so each is disposed of by itself before the record goes.
    if (!text || !hooks) {
        if (text)
            DisposeHandle(text);
        if (hooks)
            DisposeHandle(hooks);
        DisposeHandle(reinterpret_cast<Handle>(te));
        return nullptr;
    }
    FontInfo info{};
    GetFontInfo(&info);
    // The pointer is taken after the other blocks were allocated, since an allocation may move the
    // record.
    TEPtr p = *te;
    p->destRect = *dest;
    p->viewRect = *view;
    p->lineHeight = static_cast<SInt16>(info.ascent + info.descent + info.leading);
    p->fontAscent = info.ascent;
    p->active = 0;
    p->wordBreak = &default_word_break;
    p->clikLoop = &TEClickLoop;
    p->clickLoc = kNoAnchor;
    p->caretState = 0;
    p->just = teFlushDefault;
    p->hText = text;
    p->hooks = hooks;
    p->crOnly = 1;
    p->txFont = port->txFont;
    p->txFace = port->txFace;
    p->txMode = port->txMode;
    p->txSize = port->txSize;
    p->inPort = port;
    p->nLines = 0;
    p->lineStarts[0] = 0;
    // Words 0 to 3, 6 and 7 are routines. Word 4 holds the feature flags, word 5 the note on owed
    // lines, 8 to 10 the drawn highlight and 11 the justification offsets; those left at zero
    // start out empty.
    TEHookRec *h = reinterpret_cast<TEHookRec *>(*hooks);
    h->words[0] = reinterpret_cast<std::intptr_t>(&default_eol);
    h->words[1] = reinterpret_cast<std::intptr_t>(&default_draw);
    h->words[2] = reinterpret_cast<std::intptr_t>(&default_width);
    h->words[3] = reinterpret_cast<std::intptr_t>(&default_hit_test);
    h->words[6] = reinterpret_cast<std::intptr_t>(&default_nwidth);
    h->words[7] = reinterpret_cast<std::intptr_t>(&default_width);
    // The cleared block would read as pairs of offset 0 and 0, a caret already drawn at the start,
    // and the first real caret would then be wrong.
    h->words[8] = h->words[9] = h->words[10] = kNoPair;
    return te;
}

OSErr te_gestalt(OSType selector, std::intptr_t *response)
{
    if (selector != kTEGestalt)
        return -5550;
    *response = 4;
    return noErr;
}

/* Waits for the button to be released, taking its mouse-up event (one that
 * is queued already too). */
void wait_mouse_up()
{
    for (;;) {
        EventRecord ev{};
        // The high bit of MBState is set while the button is up.
        const bool up = MBState & 0x80;
        // With the button already up this polls the queue once without sleeping, to take an event
        // that is waiting; otherwise it sleeps one tick at a time.
        if (WaitNextEvent(mUpMask, &ev, up ? 0 : 1, nullptr) && ev.what == mouseUp)
            return;
        if (up)
            return;
    }
}

/* Whether p points into the block of h. */
bool inside(Handle h, const void *p)
{
    // insert_text and lg_text_tesettext ask this before resizing the text block: a source inside
    // it would be left pointing at the old place, so they copy it first.
    if (!h || !*h || !p)
        return false;
    const auto *b = reinterpret_cast<const char *>(*h);
    const auto *q = static_cast<const char *>(p);
    return q >= b && q < b + GetHandleSize(h);
}

bool valid(TEHandle te)
{
    return te && *te;
}

} // namespace

/* ---- Shared helpers -------------------------------------------------------------------- */

void set_fore_colour(const RGBColor &c)
{
    /* Only a change reaches the port: most records never leave black. */
    RGBColor now{};
    GetForeColor(&now);
    if (now.red != c.red || now.green != c.green || now.blue != c.blue)
        RGBForeColor(&c);
}

// Makes the record's port current and remembers its text settings, because use_style changes them
// for each run. Code that measures or draws runs under one of these.
PortScope::PortScope(TEHandle te)
{
    GetPort(&saved_);
    port_ = (*te)->inPort;
    // A record without a port leaves everything alone; the destructor then just sets the earlier
    // port again.
    if (!port_)
        return;
    SetPort(port_);
    font_ = port_->txFont;
    face_ = port_->txFace;
    mode_ = port_->txMode;
    size_ = port_->txSize;
    GetForeColor(&fg_);
}

PortScope::~PortScope()
{
    if (port_) {
        // The port is selected again before its settings go back, as a hook may have left another
        // one current.
        SetPort(port_);
        TextFont(font_);
        TextFace(face_);
        TextMode(mode_);
        TextSize(size_);
        set_fore_colour(fg_);
    }
    SetPort(saved_);
}

// Takes the highlight off the screen but leaves the selection. Done before an edit, while the
// drawn offsets still fit the lines they were drawn on.
void hilite_hide(TEHandle te)
{
    bring_highlight_to(te, HiliteState{});
}

void hilite_update(TEHandle te)
{
    bring_highlight_to(te, wanted_state(te));
}

// For callers that change styles without calculating the lines. The next recalc of a styled record
// then measures the whole text.
void mark_lines_owed(TEHandle te)
{
    set_lines_word(te, kLinesOwed);
}

SInt32 line_of(TEHandle te, SInt32 offset)
{
    const TEPtr p = *te;
    const SInt32 n = p->nLines;
    if (offset <= 0 || n == 0)
        return 0;
    // The end of the text is on the empty line n after a final return, and on the last real line
    // otherwise.
    if (offset >= p->teLength)
        return last_is_eol(te) ? n : n - 1;
    const SInt16 *s = p->lineStarts;
    SInt32 lo = 0, hi = n - 1;
    while (lo < hi) {
        // The middle is rounded up. Rounded down, two remaining lines would set lo to itself and
        // the loop would not end.
        const SInt32 mid = (lo + hi + 1) / 2;
        if (s[mid] <= offset)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

SInt16 line_height(TEHandle te, SInt32 line)
{
    if ((*te)->lineHeight >= 0)
        return (*te)->lineHeight;
    const LHElement *lh = line_heights(te);
    if (!lh || line < 0 || line >= lh_capacity(te))
        return 0;
    // Bit 15 says that the application fixed the height and is no part of the number.
    return static_cast<SInt16>(lh[line].lhHeight & 0x7FFF);
}

void line_heights_written(TEHandle te, SInt32 from)
{
    const auto it = g_line_tops.find(te);
    if (it == g_line_tops.end())
        return;
    std::vector<SInt32> &sums = it->second.sums;
    sums.resize(static_cast<std::size_t>(std::clamp<SInt32>(from + 1, 1, static_cast<SInt32>(sums.size()))));
}

/* The sums of a styled record's line heights up to line `upto` at least
 * (fewer when the table holds fewer lines: a line past its end has no
 * height); nil without a table. */
const std::vector<SInt32> *line_sums(TEHandle te, SInt32 upto)
{
    TEStyleHandle sh = styles_of(te);
    const LHElement *lh = line_heights(te);
    if (!lh)
        return nullptr;
    LineTops &tops = g_line_tops[te];
    if (tops.table != (*sh)->lhTab) {
        tops.table = (*sh)->lhTab;
        tops.sums.assign(1, 0);
    }
    std::vector<SInt32> &sums = tops.sums;
    // The table may hold fewer entries than lines asked for, so the sums stop at its size.
    const SInt32 known = std::min(upto, lh_capacity(te));
    if (static_cast<SInt32>(sums.size()) > known + 1)
        return &sums;
    // Just the missing sums are added. Text that grows at its end therefore pays for its new lines
    // and not for those above.
    for (SInt32 i = static_cast<SInt32>(sums.size()) - 1; i < known; ++i)
        sums.push_back(sums.back() + (lh[i].lhHeight & 0x7FFF));
    return &sums;
}

SInt32 line_top(TEHandle te, SInt32 line)
{
    const TEPtr p = *te;
    if (p->lineHeight >= 0)
        return p->destRect.top + p->lineHeight * line;
    const SInt32 top = p->destRect.top;
    const std::vector<SInt32> *sums = line_sums(te, line);
    if (!sums || line <= 0)
        return top;
    // A line past the last sum gets the bottom of the lines that are known.
    return top + (*sums)[static_cast<std::size_t>(std::min<SInt32>(line, static_cast<SInt32>(sums->size()) - 1))];
}

/* The first of the first `count` lines whose bottom lies below v, and its
 * top. When none of the lines whose heights are known does, the line after
 * them: the lines past the table's end have no height. */
SInt32 first_line_below(TEHandle te, SInt32 v, SInt32 count, SInt32 *top)
{
    const TEPtr p = *te;
    const SInt32 dest_top = p->destRect.top;
    if (p->lineHeight >= 0) {
        const SInt32 h = p->lineHeight;
        const SInt32 line = h > 0 && v >= dest_top ? std::min(count, (v - dest_top) / h) : 0;
        *top = dest_top + h * line;
        return line;
    }
    *top = dest_top;
    const std::vector<SInt32> *sums = line_sums(te, count);
    if (!sums)
        return 0;
    /* sums[i + 1] is the bottom of line i. */
    const SInt32 held = std::min(count, static_cast<SInt32>(sums->size()) - 1);
    const auto from = sums->begin() + 1;
    const SInt32 line = static_cast<SInt32>(std::upper_bound(from, from + held, v - dest_top) - from);
    *top += (*sums)[static_cast<std::size_t>(line)];
    return line;
}

// Repaints what the last recalc changed, so it has to follow that call before another record is
// calculated: the two line numbers are shared by all records.
void redraw_changed(TEHandle te, SInt32 offset)
{
    const SInt32 n = (*te)->nLines;
    SInt32 from, to;
    if (g_first_changed < 0) {
        // No start moved, as when a letter is typed into a line with room, so the line of the edit
        // is enough.
        from = to = line_of(te, offset);
    } else {
        /* From the line before the first changed one: a word may have moved
         * up to it. A change from line 0 redraws every changed line too. */
        from = std::max<SInt32>(0, std::min(g_first_changed - 1, line_of(te, offset)));
        to = std::max(g_last_changed, line_of(te, offset));
    }
    const Rect view = (*te)->viewRect;
    const Rect dest = (*te)->destRect;
    Rect r;
    r.top = static_cast<SInt16>(std::clamp<SInt32>(line_top(te, from), -32768, 32767));
    // When the change reaches the end of the text the rest of the view is included, which erases
    // lines that are gone and shows the empty line after a final return.
    if (to >= n)
        r.bottom = view.bottom;
    else
        r.bottom = static_cast<SInt16>(std::clamp<SInt32>(line_top(te, to) + line_height(te, to), -32768, 32767));
    r.left = std::min(view.left, dest.left);
    r.right = std::max(view.right, dest.right);
    update(&r, te);
}

// Sets the selection in range and in order without touching the screen. Callers follow with
// hilite_update when it should show.
void set_selection_quietly(TEHandle te, SInt32 start, SInt32 end)
{
    const SInt32 len = (*te)->teLength;
    start = std::clamp<SInt32>(start, 0, len);
    end = std::clamp<SInt32>(end, 0, len);
    (*te)->selStart = static_cast<SInt16>(std::min(start, end));
    (*te)->selEnd = static_cast<SInt16>(std::max(start, end));
}

// Puts text in at the selection's start and leaves the caret behind it. A selected range is not
// replaced, so callers that want that delete it first.
void insert_text(TEHandle te, const void *text, SInt32 length, StScrpHandle scrap)
{
    if (!valid(te) || !text || length <= 0)
        return;
    const SInt32 len = (*te)->teLength;
    /* The lengths are 16-bit: a text that would pass the limit is refused
     * whole rather than wrapped or cut. */
    if (length > kLgTextMaxLength - len)
        return;
    Handle ht = (*te)->hText;
    if (!ht)
        return;
    const bool was_active = (*te)->active != 0;
    // The highlight comes off while the old lines are still in place. The record then counts as
    // inactive, for which wanted_state gives no highlight, until text, lines and styles agree
    // again.
    hilite_hide(te);
    (*te)->active = 0;
    const SInt32 at = std::clamp<SInt32>((*te)->selStart, 0, len);
    /* The text may lie in the record's own text, which growing moves. */
    std::vector<char> own;
    if (inside(ht, text)) {
        own.assign(static_cast<const char *>(text), static_cast<const char *>(text) + length);
        text = own.data();
    }
    SetHandleSize(ht, len + length);
    if (MemError() != noErr || GetHandleSize(ht) < len + length) {
        (*te)->active = was_active ? -1 : 0;
        // The text is unchanged when memory runs out, so the highlight goes back as it was.
        hilite_update(te);
        return;
    }
    char *t = *ht;
    // The tail moves up first to open the gap; the ranges may overlap, hence memmove.
    std::memmove(t + at + length, t + at, static_cast<std::size_t>(len - at));
    std::memmove(t + at, text, static_cast<std::size_t>(length));
    /* The lines after the insertion move up with the text. */
    const SInt32 line = line_of(te, at);
    SInt16 *starts = starts_of(te);
    // Starts after the insertion are raised by its length. recalc looks for its settling point
    // among these moved starts.
    for (SInt32 i = line + 1; i <= (*te)->nLines; ++i)
        starts[i] = static_cast<SInt16>(starts[i] + length);
    // An insertion behind a final return is on line nLines, which the loop does not reach. The
    // closing start still has to equal the new length, or recalc would measure everything.
    if ((*te)->nLines > 0)
        starts[(*te)->nLines] = static_cast<SInt16>(len + length);
    (*te)->teLength = static_cast<SInt16>(len + length);
    /* The runs move with the text and the inserted text takes its style:
     * only lines the calculation below measures again are changed. */
    const std::intptr_t lines = lines_word(te);
    styles_after_insert(te, at, length);
    styles_apply_inserted(te, at, at + length, scrap);
    // Puts back the note read before the two style calls, so that whatever they leave in it does
    // not force a whole calculation for lines that are measured next anyway.
    set_lines_word(te, lines);
    (*te)->selStart = static_cast<SInt16>(at + length);
    (*te)->selEnd = static_cast<SInt16>(at + length);
    // Starts one line early, since a word changed at the start of a line may now fit on the line
    // above.
    recalc(te, line - 1, at + length);
    (*te)->active = was_active ? -1 : 0;
    redraw_changed(te, at);
    hilite_update(te);
}

// Removes the selected range and leaves a caret at its start; an empty selection is left alone.
// The order is that of insert_text: highlight, starts, styles, text, then lines.
void delete_selection(TEHandle te, bool scroll_into_view)
{
    if (!valid(te))
        return;
    TEPtr p = *te;
    const SInt32 len = p->teLength;
    const SInt32 start = std::clamp<SInt32>(p->selStart, 0, len);
    const SInt32 end = std::clamp<SInt32>(p->selEnd, start, len);
    if (end <= start)
        return;
    const bool was_active = p->active != 0;
    hilite_hide(te);
    (*te)->active = 0;
    const SInt32 count = end - start;
    const SInt32 line = line_of(te, start);
    SInt16 *starts = starts_of(te);
    // Starts inside the removed range fall together on its beginning. Deleting 4 to 10 turns a
    // start of 6 into 4 and one of 12 into 6.
    for (SInt32 i = line + 1; i <= (*te)->nLines; ++i)
        starts[i] = static_cast<SInt16>(std::max<SInt32>(start, starts[i] - count));
    const std::intptr_t lines = lines_word(te);
    styles_after_delete(te, start, end);
    set_lines_word(te, lines);
    Handle ht = (*te)->hText;
    char *t = *ht;
    // The tail is moved down before the block shrinks, since shrinking cuts off the end.
    std::memmove(t + start, t + end, static_cast<std::size_t>(len - end));
    SetHandleSize(ht, len - count);
    if (MemError() != noErr) {
        (*te)->active = was_active ? -1 : 0;
        return;
    }
    if ((*te)->nLines > 0)
        starts_of(te)[(*te)->nLines] = static_cast<SInt16>(len - count);
    (*te)->teLength = static_cast<SInt16>(len - count);
    (*te)->selStart = (*te)->selEnd = static_cast<SInt16>(start);
    recalc(te, line - 1, start);
    // The record is still inactive here, so the scroll moves the text without drawing a caret that
    // would be drawn again below.
    if (scroll_into_view)
        sel_view(te);
    (*te)->active = was_active ? -1 : 0;
    redraw_changed(te, start);
    hilite_update(te);
}

} // namespace lg_te

using namespace lg_te;

/* ---- Trap handlers ------------------------------------------------------------------ */

void lg_text_teinit()
{
    // A scrap block left from an earlier call is emptied and kept rather than replaced, so handles
    // to it stay good.
    Handle scrap = TEScrpHandle;
    if (scrap)
        SetHandleSize(scrap, 0);
    else
        TEScrpHandle = NewHandle(0);
    TEScrpLength = 0;
    TEDoText = nullptr;
    TERecal = nullptr;
    // Sets a blink time of 30 ticks, half a second, just when none has been set.
    if (CaretTime == 0)
        CaretTime = 30;
    NewGestalt(kTEGestalt, &te_gestalt);
}

TEHandle lg_text_tenew(const Rect *destRect, const Rect *viewRect)
{
    TEHandle te = new_record(destRect, viewRect);
    if (te)
        recalc(te);
    return te;
}

TEHandle lg_text_testylenew(const Rect *destRect, const Rect *viewRect)
{
    TEHandle te = new_record(destRect, viewRect);
    if (!te)
        return nullptr;
    TEStyleHandle sh = styles_new(te);
    if (!sh) {
        // The record has no style mark yet, so this disposes of it as a plain one and does not
        // take the font fields for a style handle.
        lg_text_tedispose(te);
        return nullptr;
    }
    (*te)->styleHandle = sh;
    (*te)->lineHeight = -1;
    (*te)->fontAscent = -1;
    (*te)->txSize = -1;
    // Has to come after the fields above: the -1 values make it a styled record, for which this
    // call fills the height table.
    recalc(te);
    return te;
}

void lg_text_tedispose(TEHandle hTE)
{
    if (!valid(hTE))
        return;
    // The file-level notes are dropped first, so that no later click or loss of the primary
    // selection reaches a disposed record.
    if (g_primary_owner == hTE)
        g_primary_owner = nullptr;
    if (g_double_record == hTE)
        g_double_record = nullptr;
    g_line_tops.erase(hTE);
    // The justification offsets hang off a hook word, so they go before the block that names them.
    if (TEHookRec *h = hooks_of(hTE))
        if (h->words[11])
            DisposeHandle(reinterpret_cast<Handle>(h->words[11]));
    if ((*hTE)->hooks)
        DisposeHandle((*hTE)->hooks);
    if ((*hTE)->hText)
        DisposeHandle((*hTE)->hText);
    // A txSize of -1 marks a styled record. In a plain one the same place holds font fields and
    // must not be disposed of.
    if ((*hTE)->txSize == -1 && (*hTE)->styleHandle)
        styles_dispose((*hTE)->styleHandle);
    DisposeHandle(reinterpret_cast<Handle>(hTE));
}

void lg_text_tesettext(const void *text, SInt32 length, TEHandle hTE)
{
    if (!valid(hTE) || length < 0 || (!text && length > 0))
        return;
    /* 16-bit lengths: the first 32,767 bytes are kept. */
    const SInt32 n = std::min(length, kLgTextMaxLength);
    Handle ht = (*hTE)->hText;
    std::vector<char> own;
    // The caller may pass part of the record's own text. Resizing could move or cut it, so it is
    // copied out first.
    if (ht && inside(ht, text)) {
        own.assign(static_cast<const char *>(text), static_cast<const char *>(text) + n);
        text = own.data();
    }
    if (!ht) {
        ht = NewHandle(n);
        if (!ht)
            return;
        (*hTE)->hText = ht;
    } else {
        SetHandleSize(ht, n);
        if (MemError() != noErr)
            return;
    }
    if (n > 0)
        std::memmove(*ht, text, static_cast<std::size_t>(n));
    (*hTE)->teLength = static_cast<SInt16>(n);
    // The old highlight is forgotten and not inverted away. Nothing is drawn in this call, and the
    // update that shows the new text erases what was there.
    set_drawn_state(hTE, HiliteState{});
    styles_reset(hTE);
    (*hTE)->selStart = (*hTE)->selEnd = static_cast<SInt16>(n);
    recalc(hTE);
}

CharsHandle lg_text_tegettext(TEHandle hTE)
{
    // This is the record's own block and not a copy, so the caller must not dispose of it.
    return valid(hTE) ? (*hTE)->hText : nullptr;
}

void lg_text_tecaltext(TEHandle hTE)
{
    recalc(hTE);
}

void lg_text_tesetselect(SInt32 selStart, SInt32 selEnd, TEHandle hTE)
{
    if (!valid(hTE))
        return;
    const SInt16 was[2] = {(*hTE)->selStart, (*hTE)->selEnd};
    set_selection_quietly(hTE, selStart, selEnd);
    /* The style set for the next typed text waits as long as the insertion
     * point stays where it was set; a selection that moves drops it. */
    if ((*hTE)->selStart != was[0] || (*hTE)->selEnd != was[1])
        if (TEStyleHandle sh = styles_of(hTE))
            if (NullSTHandle ns = (*sh)->nullStyle)
                if (StScrpHandle scrap = (*ns)->nullScrap) {
                    // The pending style is dropped by cutting the scrap down to its count field
                    // and setting that to zero.
                    SetHandleSize(reinterpret_cast<Handle>(scrap), offsetof(StScrpRec, scrpStyleTab));
                    (*scrap)->scrpNStyles = 0;
                }
    (*hTE)->clickLoc = kNoAnchor;
    (*hTE)->caretState = 1;
    // Highlight first, then the scroll into view, and the primary selection last.
    hilite_update(hTE);
    sel_view(hTE);
    publish_primary(hTE);
}

void lg_text_teactivate(TEHandle hTE)
{
    if (!valid(hTE) || (*hTE)->active)
        return;
    (*hTE)->active = -1;
    (*hTE)->caretState = 1;
    (*hTE)->caretTime = TickCount() + CaretTime;
    hilite_update(hTE);
}

void lg_text_tedeactivate(TEHandle hTE)
{
    if (!valid(hTE) || !(*hTE)->active)
        return;
    (*hTE)->active = 0;
    (*hTE)->caretState = 0;
    hilite_update(hTE);
}

// Called over and over by the application. Once caretTime has passed it flips caretState; a
// selected range does not blink, as wanted_state looks at that flag just for an empty selection.
void lg_text_teidle(TEHandle hTE)
{
    if (!valid(hTE) || !(*hTE)->active)
        return;
    const UInt32 now = TickCount();
    if (now < (*hTE)->caretTime)
        return;
    (*hTE)->caretTime = now + CaretTime;
    (*hTE)->caretState = (*hTE)->caretState ? 0 : 1;
    hilite_update(hTE);
}

void lg_text_teclick(Point pt, Boolean extend, TEHandle hTE)
{
    if (!valid(hTE))
        return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    if ((*hTE)->inPort)
        SetPort((*hTE)->inPort);
    // The click loop is handed the record's address and turns it back into a handle, so the block
    // must not move while the mouse is tracked. Each way out below gives back the saved state.
    const SInt8 saved_state = HGetState(reinterpret_cast<Handle>(hTE));
    HLock(reinterpret_cast<Handle>(hTE));
    (*hTE)->selPoint = pt;
    SInt16 offset = offset_at(pt, hTE);

    if (lg_event_get_mouse_button_number() == 2) {
        /* The other client's primary text goes in at the point. */
        std::uint32_t length = 0;
        const char *primary = reinterpret_cast<const char *>(gui_app_get(kGaPrimary, reinterpret_cast<std::intptr_t>(&length)));
        std::vector<char> copy;
        // The bytes are copied at once, because the selection is set and events are handled before
        // they are used.
        if (primary && length > 0)
            copy.assign(primary, primary + length);
        lg_text_tesetselect(offset, offset, hTE);
        wait_mouse_up();
        const SInt32 n = static_cast<SInt32>(copy.size());
        // The last byte is left out of this count, as it comes in later as a key. The current
        // selection is empty by now, so the whole present length counts.
        if (n > 0 && n - 1 + (*hTE)->teLength - ((*hTE)->selEnd - (*hTE)->selStart) <= kLgTextMaxLength) {
            if (n > 1)
                insert_text(hTE, copy.data(), n - 1, nullptr);
            EvQElPtr element = nullptr;
            // All but the last byte go in directly and the last is posted as a key press. The
            // application thus sees a key event for the paste and can follow it as it does typing.
            PPostEvent(keyDown, static_cast<UInt8>(copy[static_cast<std::size_t>(n - 1)]), &element);
        }
        HSetState(reinterpret_cast<Handle>(hTE), saved_state);
        SetPort(saved);
        return;
    }

    /* Double and triple clicks. */
    const UInt32 now = TickCount();
    const UInt32 dbl = DoubleTime;
    bool word = false;
    SInt32 anchor;
    // A third click soon after a double click in the same record selects the whole text. The
    // unsigned subtraction stays right when the tick count wraps.
    if (g_double_record == hTE && now - g_double_tick < dbl) {
        g_double_record = nullptr;
        set_selection_quietly(hTE, 0, (*hTE)->teLength);
        (*hTE)->caretState = 1;
        (*hTE)->clickLoc = 0;
        hilite_update(hTE);
        (*hTE)->clickTime = 0;
        wait_mouse_up();
        publish_primary(hTE);
        HSetState(reinterpret_cast<Handle>(hTE), saved_state);
        SetPort(saved);
        return;
    }
    // A second click in time selects by words and is noted as a possible start of a triple click.
    if ((*hTE)->clickTime != 0 && now - (*hTE)->clickTime < dbl) {
        word = true;
        g_double_record = hTE;
        g_double_tick = now;
    }
    (*hTE)->clickTime = now;
    if (extend) {
        // With 5 to 9 selected, an extended click at 2 keeps 9 fixed and gives 2 to 9, while one
        // at 7 keeps 5 and gives 5 to 7.
        anchor = offset < (*hTE)->selStart ? (*hTE)->selEnd : (*hTE)->selStart;
    } else {
        anchor = offset;
    }
    (*hTE)->clickLoc = static_cast<SInt16>(anchor);

    int rounds = 0;
    bool done = false;
    for (;;) {
        SInt32 a = std::min<SInt32>(anchor, offset);
        SInt32 b = std::max<SInt32>(anchor, offset);
        // Both ends are widened to their words, so a drag after a double click grows by words. The
        // anchor itself stays as it was, and each round starts from it again.
        if (word && text_of(hTE)) {
            OffPair pairs[3];
            Ptr t = reinterpret_cast<Ptr>(const_cast<UInt8 *>(text_of(hTE)));
            const SInt16 len = (*hTE)->teLength;
            lg_script_findword(t, len, static_cast<SInt16>(a), 1, nullptr, pairs);
            a = std::min<SInt32>(a, pairs[0].offFirst);
            lg_script_findword(t, len, static_cast<SInt16>(b), b == a ? 1 : 0, nullptr, pairs);
            b = std::max<SInt32>(b, pairs[0].offSecond);
        }
        (*hTE)->caretState = 1;
        set_selection_quietly(hTE, a, b);
        hilite_update(hTE);
        // Tested after the selection is set, so the place where the button was released still
        // counts.
        if (done)
            break;
        TEClickLoopUPP loop = (*hTE)->clikLoop;
        if (loop) {
            auto proc = reinterpret_cast<TEClickLoopUPP>(lg_base_check_mac_proc_ptr(reinterpret_cast<ProcPtr>(loop)));
            // A click loop that answers 0 ends the tracking at once.
            if (proc && !proc(*hTE))
                break;
        }
        EventRecord ev{};
        // The first nine rounds wait up to six ticks and the later ones one tick, so a drag is
        // followed more closely once it lasts.
        const Boolean got = WaitNextEvent(mUpMask, &ev, rounds < 9 ? 6 : 1, nullptr);
        ++rounds;
        Point p = ev.where;
        // The event carries screen coordinates. The conversion uses the current port, which was
        // set to the record's above.
        GlobalToLocal(&p);
        (*hTE)->selPoint = p;
        if (ev.when)
            (*hTE)->clickTime = ev.when;
        offset = offset_at(p, hTE);
        // The button state is looked at too, so the loop ends even when the mouse-up event was
        // taken by someone else.
        done = (got && ev.what == mouseUp) || (MBState & 0x80);
    }
    publish_primary(hTE);
    HSetState(reinterpret_cast<Handle>(hTE), saved_state);
    SetPort(saved);
}

void lg_text_tekey(CharParameter key, TEHandle hTE)
{
    if (!valid(hTE))
        return;
    ObscureCursor();
    set_selection_quietly(hTE, (*hTE)->selStart, (*hTE)->selEnd);
    const UInt8 c = static_cast<UInt8>(key);
    const SInt32 s = (*hTE)->selStart, e = (*hTE)->selEnd, len = (*hTE)->teLength;
    auto move_caret = [&](SInt32 to) {
        set_selection_quietly(hTE, to, to);
        (*hTE)->caretState = 1;
        (*hTE)->clickLoc = static_cast<SInt16>(to);
        hilite_update(hTE);
        sel_view(hTE);
    };
    switch (c) {
    // Backspace with just a caret selects the character before it and deletes that; at the start
    // of the text it does nothing.
    case 8:
        if (s == e) {
            if (s < 1)
                return;
            (*hTE)->selStart = static_cast<SInt16>(s - 1);
        }
        delete_selection(hTE, false);
        sel_view(hTE);
        return;
    // The arrow keys start from the selection: left goes one before its start and right one past
    // its end, each held inside the text.
    case 28:
        move_caret(std::max<SInt32>(0, s - 1));
        return;
    case 29:
        move_caret(std::min<SInt32>(len, e + 1));
        return;
    case 30: {
        const SInt32 line = line_of(hTE, s);
        Point pt;
        {
            // Measuring switches fonts in the port, so it is done under a scope, which ends before
            // the caret moves.
            PortScope scope(hTE);
            pt.h = offset_h(hTE, s);
        }
        pt.v = static_cast<SInt16>(std::clamp<SInt32>(line_top(hTE, line) - 1, -32768, 32767));
        move_caret(line == 0 ? 0 : offset_at(pt, hTE));
        return;
    }
    case 31:
        // point_of gives the bottom of the caret's line, which is the first row of the next one,
        // so looking it up again lands one line down.
        move_caret(offset_at(point_of(static_cast<SInt16>(s), hTE), hTE));
        return;
    default:
        break;
    }
    /* Any other character replaces the selection, unless the text would
     * pass the limit. */
    if (len - (e - s) + 1 > kLgTextMaxLength)
        return;
    delete_selection(hTE, false);
    const char ch = static_cast<char>(c);
    insert_text(hTE, &ch, 1, nullptr);
    sel_view(hTE);
}

void lg_text_teupdate(const Rect *rUpdate, TEHandle hTE)
{
    if (valid(hTE))
        update(rUpdate, hTE);
}

void lg_text_tetextbox(const void *text, SInt32 length, const Rect *box, SInt16 just)
{
    // A length of 32,768 or more does not fit the 16-bit fields: 40,000 is 0x9C40, has bit 15 set
    // and draws nothing.
    if ((length & 0x8000) || length < 0 || !box)
        return;
    TEHandle te = lg_text_tenew(box, box);
    if (!te)
        return;
    (*te)->just = just;
    // Comes after the alignment is set, so its calculation already makes the offsets that the
    // update draws with.
    lg_text_tesettext(text, length, te);
    update(box, te);
    lg_text_tedispose(te);
}

void lg_text_tescroll(SInt16 dh, SInt16 dv, TEHandle hTE)
{
    if (valid(hTE))
        scroll(dh, dv, hTE);
}

void lg_text_tepinscroll(SInt16 dh, SInt16 dv, TEHandle hTE)
{
    if (valid(hTE))
        pin_scroll(dh, dv, hTE);
}

void lg_text_teselview(TEHandle hTE)
{
    if (valid(hTE))
        sel_view(hTE);
}

void lg_text_teautoview(Boolean fAuto, TEHandle hTE)
{
    if (!valid(hTE))
        return;
    if (TEHookRec *h = hooks_of(hTE)) {
        if (fAuto)
            h->words[4] |= 1;
        else
            h->words[4] &= ~static_cast<std::intptr_t>(1);
    }
}

SInt16 lg_text_tegetoffset(Point pt, TEHandle hTE)
{
    return valid(hTE) ? offset_at(pt, hTE) : 0;
}

void lg_text_tecopy(TEHandle hTE)
{
    if (!valid(hTE))
        return;
    // Both scraps are replaced even when nothing is selected: the desk scrap is cleared here and
    // the TextEdit scrap cut to 0 below.
    ZeroScrap();
    Handle scrap = TEScrpHandle;
    if (!scrap) {
        scrap = NewHandle(0);
        TEScrpHandle = scrap;
        if (!scrap)
            return;
    }
    const SInt32 s = (*hTE)->selStart, e = (*hTE)->selEnd;
    const SInt32 n = std::max<SInt32>(0, e - s);
    SetHandleSize(scrap, n);
    if (MemError() != noErr) {
        TEScrpLength = 0;
        return;
    }
    if (n > 0)
        std::memmove(*scrap, text_of(hTE) + s, static_cast<std::size_t>(n));
    TEScrpLength = static_cast<SInt16>(n);
    if (n == 0)
        return;
    PutScrap(n, kTextType, *scrap);
    // A styled record adds the selection's styles as a second kind. The 'TEXT' one goes out in
    // either case, so a plain target can still paste.
    if (styles_of(hTE)) {
        StScrpHandle st = lg_text_tegetstylescraphandle(hTE);
        if (st) {
            Handle bytes = style_scrap_to_bytes(st);
            if (bytes) {
                PutScrap(static_cast<SInt32>(GetHandleSize(bytes)), kStylType, *bytes);
                DisposeHandle(bytes);
            }
            DisposeHandle(reinterpret_cast<Handle>(st));
        }
    }
}

void lg_text_tecut(TEHandle hTE)
{
    if (!valid(hTE))
        return;
    // The copy has to come first, as it reads the selection that the next call removes.
    lg_text_tecopy(hTE);
    delete_selection(hTE, true);
}

namespace {

/* The desk scrap's 'TEXT' into the TextEdit scrap (empty without one); false
 * when the record cannot take it. */
bool take_scrap_text(TEHandle te)
{
    Handle scrap = TEScrpHandle;
    if (!scrap) {
        scrap = NewHandle(0);
        TEScrpHandle = scrap;
        if (!scrap)
            return false;
    }
    SInt32 offset = 0;
    const SInt32 found = GetScrap(scrap, kTextType, &offset);
    // No text on the desk scrap leaves an empty TextEdit scrap and still counts as success, so the
    // paste goes on to delete the selection.
    if (found < 0)
        SetHandleSize(scrap, 0);
    const Size held = GetHandleSize(scrap);
    // The selected bytes will go, so they count as room. A text of 32,000 with 500 selected can
    // take 1,267.
    const SInt32 room = kLgTextMaxLength - ((*te)->teLength - ((*te)->selEnd - (*te)->selStart));
    if (held > room) {
        /* Nothing is pasted rather than a part, or a length that wrapped. */
        TEScrpLength = held <= kLgTextMaxLength ? static_cast<SInt16>(held) : 0;
        return false;
    }
    TEScrpLength = static_cast<SInt16>(held);
    return true;
}

} // namespace

void lg_text_tepaste(TEHandle hTE)
{
    if (!valid(hTE) || !take_scrap_text(hTE))
        return;
    // Deleted after the size check, so a paste that is refused leaves the selection in place.
    delete_selection(hTE, false);
    Handle scrap = TEScrpHandle;
    const SInt32 n = static_cast<SInt32>(GetHandleSize(scrap));
    if (n > 0) {
        // Inserting allocates and may move the scrap's block, so the text is copied out of it
        // first.
        std::vector<char> copy(*scrap, *scrap + n);
        insert_text(hTE, copy.data(), n, nullptr);
    }
    sel_view(hTE);
}

void lg_text_tedelete(TEHandle hTE)
{
    delete_selection(hTE, true);
}

void lg_text_teinsert(const void *text, SInt32 length, TEHandle hTE)
{
    insert_text(hTE, text, length, nullptr);
}

void lg_text_tesetalignment(SInt16 just, TEHandle hTE)
{
    if (!valid(hTE) || (*hTE)->just == just)
        return;
    (*hTE)->just = just;
    // Makes the justification offsets or drops them. Nothing is drawn; the new alignment shows at
    // the next update.
    recalc(hTE);
}

void lg_text_testylepaste(TEHandle hTE)
{
    if (!valid(hTE) || !take_scrap_text(hTE))
        return;
    StScrpHandle styles = nullptr;
    Handle raw = NewHandle(0);
    if (raw) {
        SInt32 offset = 0;
        const SInt32 found = GetScrap(raw, kStylType, &offset);
        // Without a 'styl' entry the styles stay null, and the insertion below is then made as in
        // a plain paste.
        if (found >= 1)
            styles = style_scrap_from_bytes(reinterpret_cast<const UInt8 *>(*raw), static_cast<SInt32>(found));
        DisposeHandle(raw);
    }
    delete_selection(hTE, false);
    Handle scrap = TEScrpHandle;
    const SInt32 n = static_cast<SInt32>(GetHandleSize(scrap));
    if (n > 0) {
        std::vector<char> copy(*scrap, *scrap + n);
        insert_text(hTE, copy.data(), n, styles);
    }
    if (styles)
        DisposeHandle(reinterpret_cast<Handle>(styles));
    sel_view(hTE);
}

Point lg_text_tegetpoint(SInt16 offset, TEHandle hTE)
{
    if (!valid(hTE))
        return Point{0, 0};
    return point_of(offset, hTE);
}

SInt32 lg_text_tegetheight(SInt32 endLine, SInt32 startLine, TEHandle hTE)
{
    if (!valid(hTE))
        return 0;
    const SInt32 last = std::max<SInt32>(0, (*hTE)->nLines - 1);
    const SInt32 start = std::clamp<SInt32>(startLine, 0, last);
    const SInt32 end = std::clamp<SInt32>(endLine, start, last);
    return line_top(hTE, end) + line_height(hTE, end) - line_top(hTE, start);
}

void lg_text_tecustomhook(TEIntHook which, UniversalProcPtr *addr, TEHandle hTE)
{
    // Words 4 and 5 hold the flags and the note on owed lines, and those from 8 on hold drawing
    // state, so none of them may be replaced by a routine.
    if (which < 0 || which == 4 || which == 5 || which > 7)
        lg_error("TECustomHook: bad selector %d", which);
    if (!valid(hTE) || !addr)
        return;
    TEHookRec *h = hooks_of(hTE);
    if (!h)
        return;
    // The routines are swapped and the caller gets the earlier one back, to chain to or to restore
    // later. Storing null selects the built-in routine.
    const std::intptr_t old = h->words[which];
    h->words[which] = reinterpret_cast<std::intptr_t>(*addr);
    *addr = reinterpret_cast<UniversalProcPtr>(old);
}

SInt16 lg_text_tefeatureflag(SInt16 feature, SInt16 action, TEHandle hTE)
{
    if (!valid(hTE) || feature < 0 || feature > 30)
        return 0;
    TEHookRec *h = hooks_of(hTE);
    if (!h)
        return 0;
    // Features are single bits of hook word 4. The earlier state is returned, and an action that
    // is neither set nor clear just reads it.
    const std::intptr_t bit = static_cast<std::intptr_t>(1) << feature;
    const SInt16 old = (h->words[4] & bit) ? 1 : 0;
    if (action == teBitSet)
        h->words[4] |= bit;
    else if (action == teBitClear)
        h->words[4] &= ~bit;
    return old;
}

// Builds the region from the same rectangles the highlight is drawn with, clipped to viewRect. An
// empty selection leaves an empty region, and whether the record is active plays no part.
OSErr lg_text_tegethilitergn(RgnHandle region, TEHandle hTE)
{
    if (!region || !valid(hTE))
        return paramErr;
    SetEmptyRgn(region);
    const SInt32 s = (*hTE)->selStart, e = (*hTE)->selEnd;
    if (e <= s)
        return noErr;
    Rect rects[3];
    int n;
    {
        PortScope scope(hTE);
        n = range_rects(hTE, s, e, rects);
    }
    RgnHandle piece = NewRgn();
    for (int i = 0; i < n; ++i) {
        RectRgn(piece, &rects[i]);
        UnionRgn(region, piece, region);
    }
    DisposeRgn(piece);
    return noErr;
}

void lg_darudivo_caret_erased(TEHandle hTE)
{
    // The application has wiped the pixels itself. Inverting the caret away would draw it, so the
    // state is just forgotten.
    if (valid(hTE))
        set_drawn_state(hTE, HiliteState{});
}

void lg_darudivo_line_heights_changed(TEHandle hTE, SInt32 fromLine)
{
    // For an application that writes the height table itself: without this call the stored sums
    // would go on giving the old tops.
    if (valid(hTE))
        line_heights_written(hTE, fromLine);
}

Boolean TEClickLoop(TEPtr pTE)
{
    if (!pTE)
        return 1;
    // The hook is handed the record's address, while the helpers need its handle. lg_text_teclick
    // keeps the block locked for the time of the loop.
    TEHandle te = reinterpret_cast<TEHandle>(RecoverHandle(reinterpret_cast<Ptr>(pTE)));
    if (!te || !auto_scroll(te))
        return 1;
    const Rect view = (*te)->viewRect;
    // The end opposite the anchor follows the mouse, and the height of its line is the vertical
    // step.
    const SInt16 moving = (*te)->clickLoc == (*te)->selEnd ? (*te)->selStart : (*te)->selEnd;
    const SInt16 h = line_height(te, line_of(te, moving));
    Point mouse{};
    GetMouse(&mouse);
    SInt16 dh = 0, dv = 0;
    if (mouse.v < view.top)
        dv = h;
    else if (mouse.v > view.bottom)
        dv = static_cast<SInt16>(-h);
    if (mouse.h < view.left)
        dh = 5;
    else if (mouse.h > view.right)
        dh = -5;
    if (dh || dv)
        pin_scroll(dh, dv, te);
    return 1;
}

void lg_text_take_down_primary_selection()
{
    TEHandle te = g_primary_owner;
    if (!te || !*te)
        return;
    // An inactive record shows no highlight and an empty selection has none, so there is nothing
    // to take down.
    if (!(*te)->active || (*te)->selStart == (*te)->selEnd)
        return;
    /* Collapse to the click's anchor. After a TESetSelect there is none: the
     * caret then stays at the selection's start instead of jumping to the
     * start of the text. */
    const SInt32 to = (*te)->clickLoc >= 0 ? (*te)->clickLoc : (*te)->selStart;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    if ((*te)->inPort)
        SetPort((*te)->inPort);
    set_selection_quietly(te, to, to);
    (*te)->caretState = 1;
    (*te)->clickLoc = kNoAnchor;
    hilite_update(te);
    // Ownership is given up last, so a second call finds no record and does nothing.
    g_primary_owner = nullptr;
    SetPort(saved);
}

/* ---- Procedures kept for their names ---------------------------------------------------- */

void lg_text_tedotext() {}
Boolean lg_text_teeolhook()
{
    return 0;
}
SInt16 lg_text_tewidthhook()
{
    return 0;
}
SInt16 lg_text_tenwidthhook()
{
    return 0;
}
SInt16 lg_text_tetextwidthhook()
{
    return 0;
}
void lg_text_tedrawhook() {}
SInt16 lg_text_tehittesthook()
{
    return 0;
}
Boolean lg_text_tefindword()
{
    return 0;
}
void lg_text_tehighhook() {}
void lg_text_tecarhook() {}
std::intptr_t lg_text_terecal(std::intptr_t value)
{
    return value;
}
