/* Styled TextEdit: the style record (runs, style table, line heights, null
 * style), the _TEDispatch calls that read and change styles, and the style
 * scrap in memory and in its exchanged byte layout. */
#include "toolbox/ui/textedit_internal.h"

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"

#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/TextEdit.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace lg_te {
namespace {

// Offset of the first entry in a native scrap block. A scrap of n entries takes this plus n times
// the entry size, so a block of just this size is a scrap with no entries.
constexpr std::size_t kScrapHeader = offsetof(StScrpRec, scrpStyleTab);
// The exchanged layout opens with a two-byte count and two zero bytes.
constexpr std::size_t kScrapBytesHeader = 4;
// Start 4, height 2, ascent 2, font 2, face 1, mode 1, size 2 and colour 6 bytes make 20.
constexpr std::size_t kScrapBytesEntry = 20;
static_assert(sizeof(ScrpSTElement) == kScrapBytesEntry, "a native entry has the exchanged entry's fields");

// Room for one StyleRun more than asked, because the end marker follows the last run: a record of
// 3 runs holds 4 entries.
Size style_record_size(SInt32 runs)
{
    return static_cast<Size>(offsetof(TEStyleRec, runs) + sizeof(StyleRun) * static_cast<std::size_t>(runs + 1));
}

// The number of table entries that can be read: the smaller of nStyles and the whole entries the
// handle has room for, so a table shorter than its count is not read past its end. A nil table
// counts as 0.
SInt16 style_count(TEStyleHandle sh)
{
    STHandle tab = (*sh)->styleTab;
    if (!tab || !*tab)
        return 0;
    const Size held = GetHandleSize(reinterpret_cast<Handle>(tab)) / static_cast<Size>(sizeof(STElement));
    return static_cast<SInt16>(std::min<Size>(held, (*sh)->nStyles));
}

// Compares only what the caller can choose. The use count, height and ascent are left out, so an
// entry not yet measured still matches a measured one of the same font, face, size and colour.
bool same_style(const STElement &a, const STElement &b)
{
    return a.stFont == b.stFont && a.stFace == b.stFace && a.stSize == b.stSize && a.stColor.red == b.stColor.red &&
           a.stColor.green == b.stColor.green && a.stColor.blue == b.stColor.blue;
}

/* The style record taken apart for an edit, and put back. */
struct Model {
    std::vector<StyleRun> runs; /* without the end marker */
    // Indexed by the styleIndex of the runs. Entries may be unused or have stale counts until
    // compact has run.
    std::vector<STElement> tab;
};

// Copies the runs and table out of their handles, so the edit need not care when those blocks
// move. The model comes back with at least one run, at least one style and only valid style
// indexes; the functions that edit it index the table without checking and rely on this.
Model load(TEStyleHandle sh)
{
    Model m;
    const SInt16 n = (*sh)->nRuns;
    const StyleRun *r = raw_runs(sh);
    if (n > 0)
        m.runs.assign(r, r + n);
    const SInt16 styles = style_count(sh);
    if (styles > 0)
        m.tab.assign(*(*sh)->styleTab, *(*sh)->styleTab + styles);
    // A table with no readable entry gets one default style: font 0, plain, size 12, black. The
    // two -1 values mark its height and ascent as not measured, which use_style fills in later.
    if (m.tab.empty())
        m.tab.push_back(STElement{0, -1, -1, 0, 0, 0, 12, {0, 0, 0}});
    if (m.runs.empty())
        m.runs.push_back({0, 0});
    // An index outside the table falls back to entry 0, which exists because the table was filled
    // just above.
    for (StyleRun &run : m.runs)
        if (run.styleIndex < 0 || run.styleIndex >= static_cast<SInt16>(m.tab.size()))
            run.styleIndex = 0;
    return m;
}

/* Splits the run holding offset so that a run starts there. */
void split_at(Model &m, SInt32 offset)
{
    // The last run has no successor, so it is taken to reach 0x7FFFFFFF. With runs at 0 and 10, a
    // split at 4 gives 0, 4 and 10, the new run sharing the style of the first. A split at the end
    // of the text adds an empty run, which compact removes.
    for (std::size_t i = 0; i < m.runs.size(); ++i) {
        const SInt32 start = m.runs[i].startChar;
        const SInt32 next = i + 1 < m.runs.size() ? m.runs[i + 1].startChar : 0x7FFFFFFF;
        if (start == offset)
            return;
        if (start < offset && offset < next) {
            m.runs.insert(m.runs.begin() + static_cast<std::ptrdiff_t>(i + 1),
                          StyleRun{static_cast<SInt16>(offset), m.runs[i].styleIndex});
            return;
        }
    }
}

// Returns the first equal entry, or appends a copy and returns its index. It may grow m.tab, so a
// reference into the table does not outlive a call that adds. The zero count of a new entry is put
// right by compact.
SInt16 find_style(Model &m, const STElement &want)
{
    for (std::size_t i = 0; i < m.tab.size(); ++i)
        if (same_style(m.tab[i], want))
            return static_cast<SInt16>(i);
    STElement e = want;
    e.stCount = 0;
    m.tab.push_back(e);
    return static_cast<SInt16>(m.tab.size() - 1);
}

/* Compaction: runs of one style join, empty runs go, unused styles go and
 * the indexes above them come down; the counts are the runs using each. */
void compact(Model &m, SInt32 length)
{
    std::vector<StyleRun> out;
    out.reserve(m.runs.size());
    for (std::size_t i = 0; i < m.runs.size(); ++i) {
        StyleRun run = m.runs[i];
        // Starts are held within the text, then the first run is pinned to 0 so that the runs
        // cover it from the beginning.
        run.startChar = static_cast<SInt16>(std::clamp<SInt32>(run.startChar, 0, length));
        if (i == 0)
            run.startChar = 0;
        // Two runs at one start mean the earlier is empty, so the later wins. This has to come
        // before the style comparison: for (0,A), (4,B), (4,A), (9,C) the B run goes first, the
        // second A then meets the first and joins it, and (0,A), (9,C) remain. Compared the other
        // way round, two neighbouring A runs would be left.
        if (!out.empty() && out.back().startChar == run.startChar)
            out.pop_back();
        if (!out.empty() && out.back().styleIndex == run.styleIndex)
            continue;
        out.push_back(run);
    }
    /* A run that starts at the end of a text is empty. */
    while (out.size() > 1 && out.back().startChar >= length)
        out.pop_back();
    // The loop above stops at one run, so an empty text keeps a run and with it a style.
    if (out.empty())
        out.push_back({0, 0});
    out.front().startChar = 0;
    // Counted from the joined runs rather than carried over, so counts left stale by find_style or
    // by an edit do not matter.
    std::vector<SInt16> used(m.tab.size(), 0);
    for (const StyleRun &run : out)
        ++used[static_cast<std::size_t>(run.styleIndex)];
    // Old index to new index. With styles 0, 1 and 2 and no run using 1, entry 0 stays 0 and entry
    // 2 becomes 1. A dropped entry keeps -1, which no run can pick up because a style in use has a
    // count of at least 1.
    std::vector<SInt16> remap(m.tab.size(), -1);
    std::vector<STElement> tab;
    for (std::size_t i = 0; i < m.tab.size(); ++i) {
        if (used[i] < 1)
            continue;
        remap[i] = static_cast<SInt16>(tab.size());
        STElement e = m.tab[i];
        e.stCount = used[i];
        tab.push_back(e);
    }
    for (StyleRun &run : out)
        run.styleIndex = remap[static_cast<std::size_t>(run.styleIndex)];
    m.runs = std::move(out);
    m.tab = std::move(tab);
}

/* Writes the model back; false (and nothing changed) when memory fails. */
bool store(TEHandle te, Model &m, SInt32 length)
{
    TEStyleHandle sh = styles_of(te);
    // Compaction comes first because the sizes of both handles are worked out from what it leaves.
    // The caller's model is changed by it.
    compact(m, length);
    const SInt32 n = static_cast<SInt32>(m.runs.size());
    STHandle tab = (*sh)->styleTab;
    const Size tab_size = static_cast<Size>(m.tab.size() * sizeof(STElement));
    if (!tab) {
        tab = reinterpret_cast<STHandle>(NewHandle(tab_size));
        if (!tab)
            return false;
        (*sh)->styleTab = tab;
    } else {
        SetHandleSize(reinterpret_cast<Handle>(tab), tab_size);
        if (MemError() != noErr)
            return false;
    }
    // The style record itself may move here, so the address of its run array is taken only
    // afterwards.
    SetHandleSize(reinterpret_cast<Handle>(sh), style_record_size(n));
    if (MemError() != noErr)
        return false;
    std::memcpy(*tab, m.tab.data(), m.tab.size() * sizeof(STElement));
    (*sh)->nStyles = static_cast<SInt16>(m.tab.size());
    (*sh)->nRuns = static_cast<SInt16>(n);
    StyleRun *r = raw_runs(sh);
    std::memcpy(r, m.runs.data(), static_cast<std::size_t>(n) * sizeof(StyleRun));
    // The end marker starts one past the text length and has no style: for 10 characters it starts
    // at 11. styles_after_insert and append_in_style compare against this exact value to decide
    // whether their short paths apply.
    r[n] = StyleRun{static_cast<SInt16>(length + 1), -1};
    mark_lines_owed(te);
    return true;
}

/* Applies a set-style mode to a style. Exact application (a style scrap's
 * entries, the null style) sets the face rather than adding to it, so that
 * text takes the face it was copied or typed with. */
void apply_mode(STElement &e, SInt16 mode, const TextStyle &s, bool exact)
{
    // Kept to see at the end whether anything that affects the measures has changed.
    const STElement before = e;
    if (mode & doFont)
        e.stFont = s.tsFont;
    // An empty face means plain and replaces what is there, even without exact. Otherwise doToggle
    // clears the given bits and its absence adds them: a face of 3 with 1 given becomes 2 with
    // doToggle and stays 3 without.
    if (mode & doFace) {
        if (exact || s.tsFace == 0)
            e.stFace = s.tsFace;
        else if (mode & doToggle)
            e.stFace = static_cast<UInt8>(e.stFace & ~s.tsFace);
        else
            e.stFace = static_cast<UInt8>(e.stFace | s.tsFace);
    }
    // addSize takes precedence over doSize and treats tsSize as a signed difference. The sum is
    // held to 1 through 32767, so size 12 with -20 gives 1.
    if (mode & addSize)
        e.stSize = static_cast<SInt16>(std::clamp<SInt32>(e.stSize + s.tsSize, 1, 32767));
    else if (mode & doSize)
        e.stSize = s.tsSize;
    if (mode & doColor)
        e.stColor = s.tsColor;
    // Height and ascent belong to the old font, face and size, so they go back to not measured. A
    // change of colour alone keeps them.
    if (e.stFont != before.stFont || e.stFace != before.stFace || e.stSize != before.stSize) {
        e.stHeight = -1;
        e.stAscent = -1;
    }
}

/* Gives every run of [a, b) its style with the mode applied. */
void apply_range(Model &m, SInt32 a, SInt32 b, SInt16 mode, const TextStyle &s, bool exact)
{
    // An empty or reversed range must leave before the splits, which would otherwise cut runs for
    // nothing.
    if (b <= a)
        return;
    // After both splits each run lies wholly inside or wholly outside the range, so testing its
    // start is enough. One run at 0 with the range [3, 7) becomes runs at 0, 3 and 7, and only the
    // one at 3 is changed.
    split_at(m, a);
    split_at(m, b);
    for (std::size_t i = 0; i < m.runs.size(); ++i) {
        const SInt32 start = m.runs[i].startChar;
        if (start < a || start >= b)
            continue;
        // Works on a copy: other runs may share the entry, and find_style may move the table. An
        // entry that ends up with no run is dropped by compact.
        STElement e = m.tab[static_cast<std::size_t>(m.runs[i].styleIndex)];
        apply_mode(e, mode, s, exact);
        m.runs[i].styleIndex = find_style(m, e);
    }
}

TextStyle style_of(const STElement &e)
{
    TextStyle s{};
    s.tsFont = e.stFont;
    s.tsFace = e.stFace;
    s.tsSize = e.stSize;
    s.tsColor = e.stColor;
    return s;
}

TextStyle scrap_style(const ScrpSTElement &e)
{
    TextStyle s{};
    s.tsFont = e.scrpFont;
    s.tsFace = e.scrpFace;
    s.tsSize = e.scrpSize;
    s.tsColor = e.scrpColor;
    return s;
}

// The entries that can be read, whatever the scrap claims: a block with room for 2 that states 5
// counts as 2, and a negative count as 0. A nil scrap also gives 0, so callers can pass the result
// of null_scrap without a test.
SInt16 scrap_count(StScrpHandle scrap)
{
    if (!scrap || !*scrap)
        return 0;
    const Size held = GetHandleSize(reinterpret_cast<Handle>(scrap));
    if (held < static_cast<Size>(kScrapHeader))
        return 0;
    const Size room = (held - static_cast<Size>(kScrapHeader)) / static_cast<Size>(sizeof(ScrpSTElement));
    return static_cast<SInt16>(std::clamp<Size>((*scrap)->scrpNStyles, 0, room));
}

// Points into the relocatable block, so the result is good only until something may move memory.
// Callers fetch it again or copy the entry out.
const ScrpSTElement *scrap_entries(StScrpHandle scrap)
{
    return reinterpret_cast<const ScrpSTElement *>(reinterpret_cast<const char *>(*scrap) + kScrapHeader);
}

// The null style is the style waiting for the next inserted text, kept as a scrap of at most one
// entry. Nil for an unstyled record or one without a null style.
StScrpHandle null_scrap(TEHandle te)
{
    TEStyleHandle sh = styles_of(te);
    if (!sh || !(*sh)->nullStyle || !*(*sh)->nullStyle)
        return nullptr;
    return (*(*sh)->nullStyle)->nullScrap;
}

// Cuts the scrap back to its header and keeps the handle, so set_null_style can grow it again
// later.
void empty_null_style(TEHandle te)
{
    StScrpHandle scrap = null_scrap(te);
    if (!scrap)
        return;
    SetHandleSize(reinterpret_cast<Handle>(scrap), static_cast<Size>(kScrapHeader));
    (*scrap)->scrpNStyles = 0;
}

// Makes e the waiting style. The mode is stored with it and tells apply_scrap which attributes to
// apply, 0 meaning all of them. False when there is no scrap to hold it or it cannot grow; the old
// contents then stay.
bool set_null_style(TEHandle te, const STElement &e, SInt16 mode)
{
    StScrpHandle scrap = null_scrap(te);
    if (!scrap)
        return false;
    SetHandleSize(reinterpret_cast<Handle>(scrap), static_cast<Size>(kScrapHeader + sizeof(ScrpSTElement)));
    if (MemError() != noErr)
        return false;
    (*scrap)->scrpNStyles = 1;
    ScrpSTElement &s = const_cast<ScrpSTElement &>(scrap_entries(scrap)[0]);
    s.scrpStartChar = 0;
    s.scrpHeight = e.stHeight;
    s.scrpAscent = e.stAscent;
    s.scrpFont = e.stFont;
    s.scrpFace = e.stFace;
    s.scrpMode = static_cast<UInt8>(mode);
    s.scrpSize = e.stSize;
    s.scrpColor = e.stColor;
    return true;
}

// Recalculates the lines before drawing, since a style change can alter widths and heights. The
// view rectangle is copied because a pointer into the record would not survive the block moving
// during the update.
void redraw_view(TEHandle te)
{
    lg_text_tecaltext(te);
    const Rect view = (*te)->viewRect;
    lg_text_teupdate(&view, te);
}

/* Applies the entries of a style scrap over [start, end): entry i from
 * start + its start to start + the next entry's start; the last entry, or
 * the first whose next start would pass end, runs to end. */
void apply_scrap(Model &m, StScrpHandle scrap, SInt32 start, SInt32 end)
{
    // With the range [10, 20) and entries starting at 0, 4 and 15, the first covers [10, 14). The
    // third would start at 25, past the end, so the second runs on over [14, 20) and the loop
    // stops.
    const SInt16 n = scrap_count(scrap);
    for (SInt16 i = 0; i < n; ++i) {
        // Copied out, because apply_range allocates while the entry is still needed.
        const ScrpSTElement e = scrap_entries(scrap)[i];
        const SInt32 a = std::clamp<SInt32>(start + e.scrpStartChar, start, end);
        SInt32 b = end;
        bool last = i + 1 >= n;
        if (!last) {
            const SInt32 next = start + scrap_entries(scrap)[i + 1].scrpStartChar;
            if (next > end)
                last = true;
            else
                b = std::max(a, next);
        }
        /* Mode 0 names every attribute. */
        SInt16 mode = static_cast<SInt16>(e.scrpMode & doAll);
        if (mode == 0)
            mode = doAll;
        // Exact, so bold text pasted into italic text comes out bold rather than bold italic.
        apply_range(m, a, b, mode, scrap_style(e), true);
        if (last)
            break;
    }
}

} // namespace

// The test the styled calls share: a txSize of -1 marks a styled record, and styleHandle is looked
// at only then. Nil for a nil record, an unstyled one or an empty style handle.
TEStyleHandle styles_of(TEHandle te)
{
    if (!te || !*te || (*te)->txSize != -1)
        return nullptr;
    TEStyleHandle sh = (*te)->styleHandle;
    return sh && *sh ? sh : nullptr;
}

StyleRun *raw_runs(TEStyleHandle sh)
{
    return (*sh)->runs;
}

// Nil for an index outside the table. The pointer leads into the table's block, so after anything
// that may move memory it has to be asked for again.
STElement *style_entry(TEStyleHandle sh, SInt16 index)
{
    if (!sh || index < 0 || index >= style_count(sh))
        return nullptr;
    return &(*(*sh)->styleTab)[index];
}

// At least 1 even when the style record holds no runs, to agree with run_at, which then answers
// with one run over the whole text.
SInt32 run_count(TEHandle te)
{
    TEStyleHandle sh = styles_of(te);
    if (!sh)
        return 1;
    return std::max<SInt32>(1, (*sh)->nRuns);
}

Run run_at(TEHandle te, SInt32 index)
{
    const SInt32 len = (*te)->teLength;
    TEStyleHandle sh = styles_of(te);
    if (!sh || (*sh)->nRuns <= 0)
        return Run{0, len, static_cast<SInt16>(sh ? 0 : -1)};
    const StyleRun *r = raw_runs(sh);
    const SInt32 n = (*sh)->nRuns;
    // An index out of range gives the nearest run instead of reading outside the array.
    index = std::clamp<SInt32>(index, 0, n - 1);
    // Both ends are held within the text and end is not let below start, so a caller sees no
    // negative length. With 10 characters and runs at 0 and 6 the answers are [0, 6) and [6, 10);
    // in an empty text the run is [0, 0).
    const SInt32 start = std::clamp<SInt32>(r[index].startChar, 0, len);
    const SInt32 end = index + 1 < n ? std::clamp<SInt32>(r[index + 1].startChar, start, len) : len;
    return Run{start, end, r[index].styleIndex};
}

// Finds the last run that starts at or before offset by halving. The end marker is not searched,
// so an offset at or past the end of the text gives the last run, and one before the first start
// gives run 0.
SInt32 run_index(TEHandle te, SInt32 offset)
{
    TEStyleHandle sh = styles_of(te);
    if (!sh || (*sh)->nRuns <= 0)
        return 0;
    const StyleRun *r = raw_runs(sh);
    SInt32 lo = 0, hi = (*sh)->nRuns - 1;
    while (lo < hi) {
        // Rounds up so that lo = mid makes progress: with lo 0 and hi 1, rounding down would pick
        // 0 again without end. For starts 0, 5, 9 and offset 5 the middle is 1, which is kept,
        // then 2, which is refused, and the result is 1.
        const SInt32 mid = (lo + hi + 1) / 2;
        if (r[mid].startChar <= offset)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

void use_style(TEHandle te, SInt16 style)
{
    TEStyleHandle sh = styles_of(te);
    if (!sh || style < 0) {
        const TEPtr p = *te;
        TextFont(p->txFont);
        TextFace(p->txFace);
        TextMode(p->txMode);
        // In a styled record txSize holds the -1 mark and not a size, so it is not given to the
        // port.
        if (p->txSize >= 0)
            TextSize(p->txSize);
        return;
    }
    STElement *e = style_entry(sh, style);
    if (!e)
        return;
    // The font calls may move the table, so the attributes are copied first and the entry is
    // looked up again before its measures are written.
    const STElement copy = *e;
    TextFont(copy.stFont);
    TextFace(copy.stFace);
    TextSize(copy.stSize);
    TextMode((*te)->txMode);
    set_fore_colour(copy.stColor);
    // GetFontInfo measures the current port's font, so this has to follow the three settings
    // above. The result is kept in the table and the next use of the style skips the measuring.
    if (copy.stHeight < 0 || copy.stAscent < 0) {
        FontInfo info{};
        GetFontInfo(&info);
        if (STElement *again = style_entry(sh, style)) {
            again->stHeight = static_cast<SInt16>(info.ascent + info.descent + info.leading);
            again->stAscent = info.ascent;
        }
    }
}

// An unmeasured null style is measured by setting its font, face and size in the current port,
// which stay set on return. Callers need the record's port current and its text state saved, as
// PortScope does.
bool null_style_measure(TEHandle te, SInt16 *height, SInt16 *ascent)
{
    StScrpHandle scrap = null_scrap(te);
    if (scrap_count(scrap) < 1)
        return false;
    ScrpSTElement e = scrap_entries(scrap)[0];
    if (e.scrpHeight < 0 || e.scrpAscent < 0) {
        TextFont(e.scrpFont);
        TextFace(e.scrpFace);
        TextSize(e.scrpSize);
        FontInfo info{};
        GetFontInfo(&info);
        e.scrpHeight = static_cast<SInt16>(info.ascent + info.descent + info.leading);
        e.scrpAscent = info.ascent;
        // Written back through a fresh pointer, since the scrap may have moved while measuring.
        // Later calls then leave the port alone.
        ScrpSTElement &stored = const_cast<ScrpSTElement &>(scrap_entries(scrap)[0]);
        stored.scrpHeight = e.scrpHeight;
        stored.scrpAscent = e.scrpAscent;
    }
    *height = e.scrpHeight;
    *ascent = e.scrpAscent;
    return true;
}

// Style 0 is built from the record's own txFont, txFace, txSize, lineHeight and fontAscent, so
// this has to run while txSize still holds a size and not the -1 mark. The new handle is only
// returned; attaching it is the caller's part. The run and end marker, at 0 and 1, are those of an
// empty text.
TEStyleHandle styles_new(TEHandle te)
{
    GrafPtr port = (*te)->inPort;
    TEStyleHandle sh = reinterpret_cast<TEStyleHandle>(NewHandleClear(style_record_size(1)));
    STHandle tab = reinterpret_cast<STHandle>(NewHandleClear(sizeof(STElement)));
    LHHandle lh = reinterpret_cast<LHHandle>(NewHandleClear(sizeof(LHElement)));
    NullSTHandle ns = reinterpret_cast<NullSTHandle>(NewHandleClear(sizeof(NullSTRec)));
    StScrpHandle scrap = reinterpret_cast<StScrpHandle>(NewHandleClear(static_cast<Size>(kScrapHeader)));
    // All five blocks or none: those that were made are given back when one is missing.
    if (!sh || !tab || !lh || !ns || !scrap) {
        for (Handle h : {reinterpret_cast<Handle>(sh), reinterpret_cast<Handle>(tab), reinterpret_cast<Handle>(lh),
                         reinterpret_cast<Handle>(ns), reinterpret_cast<Handle>(scrap)})
            if (h)
                DisposeHandle(h);
        return nullptr;
    }
    // The starting colour is the foreground of the record's port, or black without a port. The
    // port that was current is put back at once.
    RGBColor fg{0, 0, 0};
    if (port) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPort(port);
        GetForeColor(&fg);
        SetPort(saved);
    }
    // The record and the table are dereferenced only here, after the allocations and port calls
    // that may move them.
    const TEPtr p = *te;
    STElement &e = (*tab)[0];
    e.stCount = 1;
    e.stHeight = p->lineHeight;
    e.stAscent = p->fontAscent;
    e.stFont = p->txFont;
    e.stFace = p->txFace;
    e.stSize = p->txSize;
    e.stColor = fg;
    (*lh)[0] = LHElement{p->lineHeight, p->fontAscent};
    (*ns)->nullScrap = scrap;
    (*sh)->nRuns = 1;
    (*sh)->nStyles = 1;
    (*sh)->styleTab = tab;
    (*sh)->lhTab = lh;
    (*sh)->nullStyle = ns;
    (*sh)->runs[0] = StyleRun{0, 0};
    (*sh)->runs[1] = StyleRun{1, -1};
    return sh;
}

// Frees from the inside out, because the handles of the inner blocks are read from the outer ones.
// A record that still refers to sh is not told, so its styleHandle must not be used afterwards.
void styles_dispose(TEStyleHandle sh)
{
    if (!sh || !*sh)
        return;
    if ((*sh)->styleTab)
        DisposeHandle(reinterpret_cast<Handle>((*sh)->styleTab));
    if ((*sh)->lhTab)
        DisposeHandle(reinterpret_cast<Handle>((*sh)->lhTab));
    if (NullSTHandle ns = (*sh)->nullStyle) {
        if (*ns && (*ns)->nullScrap)
            DisposeHandle(reinterpret_cast<Handle>((*ns)->nullScrap));
        DisposeHandle(reinterpret_cast<Handle>(ns));
    }
    DisposeHandle(reinterpret_cast<Handle>(sh));
}

namespace {

/* Takes the record's style record apart, lets change edit it and puts it
 * back for a text of length bytes; nothing for an unstyled record. */
template <typename F>
bool edit_runs(TEHandle te, SInt32 length, F change)
{
    // The result tells a styled record from an unstyled one; callers use it to decide whether
    // there is a null style to empty. The length is that of the text after the edit, because
    // compact and the end marker depend on it.
    TEStyleHandle sh = styles_of(te);
    if (!sh)
        return false;
    Model m = load(sh);
    change(m);
    store(te, m, length);
    return true;
}

} // namespace

void styles_reset(TEHandle te)
{
    // One run is left, which load guarantees exists; the styles of the others lose their last use
    // and go in compact. A style waiting for typed text is dropped too.
    if (edit_runs(te, (*te)->teLength, [](Model &m) { m.runs.resize(1); }))
        empty_null_style(te);
}

// Expects teLength to count the inserted bytes already.
void styles_after_insert(TEHandle te, SInt32 offset, SInt32 length)
{
    /* Text added after the start of the last run moves no run: only the
     * end marker follows the text (the runs are compact already). */
    if (TEStyleHandle sh = styles_of(te)) {
        const SInt16 n = (*sh)->nRuns;
        StyleRun *r = raw_runs(sh);
        // The marker must still fit the old length. Inserting 3 bytes into 10 makes teLength 13
        // while the marker reads 11, and it becomes 14. A last run that starts exactly at offset
        // has to move, so it fails the strict comparison and takes the full edit.
        if (n >= 1 && r[n - 1].startChar < offset && r[n].startChar == (*te)->teLength - length + 1) {
            r[n].startChar = static_cast<SInt16>((*te)->teLength + 1);
            return;
        }
    }
    // A run starting at offset moves too, so the new text first belongs to the run before it: with
    // runs at 0 and 5, inserting 3 at 5 moves the second to 8 and [5, 8) takes the first style.
    // The run at 0 stays, since the runs must begin there, and text inserted at 0 takes its style.
    // styles_apply_inserted may then restyle the range.
    edit_runs(te, (*te)->teLength, [&](Model &m) {
        for (StyleRun &run : m.runs)
            if (run.startChar >= offset && run.startChar != 0)
                run.startChar = static_cast<SInt16>(run.startChar + length);
    });
}

/* Text appended after the start of the last run takes the style of one
 * waiting entry (or keeps the last run's) without the style record being
 * taken apart: the run it adds, if any, and its style's count are all that
 * change. False when the case is another, which the whole edit handles. */
bool append_in_style(TEHandle te, SInt32 start, SInt32 end, StScrpHandle entry)
{
    TEStyleHandle sh = styles_of(te);
    // Only text that reaches the end qualifies, with at most one entry to apply. A nil entry
    // counts as none.
    if (!sh || end != (*te)->teLength || start >= end || scrap_count(entry) > 1)
        return false;
    const SInt16 n = (*sh)->nRuns, styles = style_count(sh);
    StyleRun *r = raw_runs(sh);
    // The last run must begin before the new text, the table must hold all the styles it claims,
    // and the end marker must already be at its new place, which is why styles_after_insert has to
    // come first.
    if (n < 1 || styles < 1 || styles != (*sh)->nStyles || r[n - 1].startChar >= start ||
        r[n].startChar != end + 1)
        return false;
    const SInt16 last = r[n - 1].styleIndex;
    if (last < 0 || last >= styles)
        return false;
    // With no style waiting the text simply extends the last run, and the marker is already right.
    if (scrap_count(entry) == 0)
        return true;
    const ScrpSTElement e = scrap_entries(entry)[0];
    if (e.scrpStartChar != 0)
        return false;
    SInt16 mode = static_cast<SInt16>(e.scrpMode & doAll);
    if (mode == 0)
        mode = doAll;
    // The same exact application as in apply_scrap, on a copy, so the short way and the full edit
    // give the text the same style.
    STElement want = (*(*sh)->styleTab)[last];
    apply_mode(want, mode, scrap_style(e), true);
    if (same_style(want, (*(*sh)->styleTab)[last]))
        return true;
    SInt16 index = 0;
    while (index < styles && !same_style((*(*sh)->styleTab)[index], want))
        ++index;
    /* Room first, so that a failure changes nothing. */
    if (index == styles) {
        SetHandleSize(reinterpret_cast<Handle>((*sh)->styleTab), static_cast<Size>((styles + 1) * sizeof(STElement)));
        if (MemError() != noErr)
            return false;
    }
    // One run more. The table and the record may both have moved by now, so they are reached
    // through their handles again below.
    SetHandleSize(reinterpret_cast<Handle>(sh), style_record_size(n + 1));
    if (MemError() != noErr)
        return false;
    if (index == styles) {
        want.stCount = 0;
        (*(*sh)->styleTab)[index] = want;
        (*sh)->nStyles = static_cast<SInt16>(styles + 1);
    }
    // Counts the new run, for an entry found as well as for one just added with a count of 0.
    ++(*(*sh)->styleTab)[index].stCount;
    r = raw_runs(sh);
    // The new run takes the marker's slot and the marker moves one up. One character typed at the
    // end of 10 in a new style gives a run at 10 and the marker at 12.
    r[n] = StyleRun{static_cast<SInt16>(start), index};
    r[n + 1] = StyleRun{static_cast<SInt16>(end + 1), -1};
    (*sh)->nRuns = static_cast<SInt16>(n + 1);
    return true;
}

// Called once styles_after_insert has made room for the text. A scrap with entries comes before
// the waiting null style, and with neither the text keeps the style of the run it fell in. In a
// styled record the null style is used up whichever applied.
void styles_apply_inserted(TEHandle te, SInt32 start, SInt32 end, StScrpHandle scrap)
{
    StScrpHandle waiting = null_scrap(te);
    // The short way does not go through store, so it does not mark the lines as owed; the full
    // edit below does.
    if (append_in_style(te, start, end, scrap_count(scrap) > 0 ? scrap : waiting)) {
        empty_null_style(te);
        return;
    }
    const bool styled = edit_runs(te, (*te)->teLength, [&](Model &m) {
        if (scrap_count(scrap) > 0)
            apply_scrap(m, scrap, start, end);
        else if (scrap_count(waiting) > 0)
            apply_scrap(m, waiting, start, end);
    });
    if (styled)
        empty_null_style(te);
}

// Expects teLength and the text as they were before the deletion, and works out the new length
// itself.
void styles_after_delete(TEHandle te, SInt32 start, SInt32 end)
{
    TEStyleHandle sh = styles_of(te);
    if (!sh)
        return;
    Model m = load(sh);
    const SInt32 count = end - start;
    bool at_boundary = false;
    STElement kept{};
    for (StyleRun &run : m.runs) {
        // When the deletion begins where a run begins, the style of the first deleted character is
        // remembered, since its run may vanish. Typing over a bold word can then stay bold.
        if (run.startChar == start && start < end) {
            at_boundary = true;
            kept = m.tab[static_cast<std::size_t>(run.styleIndex)];
        }
        // Runs that start inside the deleted range or at its end fall back to start, and later
        // ones move down by count. Deleting [4, 8) from runs at 0, 4 and 8 leaves 0, 4 and 4, and
        // compact keeps the later of the two, which belongs to the text that follows.
        if (run.startChar > start && run.startChar <= end)
            run.startChar = static_cast<SInt16>(start);
        else if (run.startChar > end)
            run.startChar = static_cast<SInt16>(run.startChar - count);
    }
    store(te, m, (*te)->teLength - count);
    // Mode 0 makes the kept style apply in full to the next insertion. Otherwise the null style is
    // emptied, so that typing continues in the style of the surrounding run.
    if (at_boundary)
        set_null_style(te, kept, 0);
    else
        empty_null_style(te);
}

Handle style_scrap_to_bytes(StScrpHandle scrap)
{
    const SInt16 n = scrap_count(scrap);
    // A nil or empty scrap gives just the four header bytes with a count of 0, which
    // style_scrap_from_bytes turns down.
    Handle out = NewHandle(static_cast<Size>(kScrapBytesHeader + kScrapBytesEntry * static_cast<std::size_t>(n)));
    if (!out)
        return nullptr;
    // Taken once the block exists; nothing in the loop below allocates, so it stays good to the
    // end.
    auto *b = reinterpret_cast<UInt8 *>(*out);
    lg::put_be16(b, static_cast<std::uint16_t>(n));
    lg::put_be16(b + 2, 0);
    for (SInt16 i = 0; i < n; ++i) {
        const ScrpSTElement &e = scrap_entries(scrap)[i];
        UInt8 *d = b + kScrapBytesHeader + kScrapBytesEntry * static_cast<std::size_t>(i);
        lg::put_be32(d, static_cast<std::uint32_t>(e.scrpStartChar));
        lg::put_be16(d + 4, static_cast<std::uint16_t>(e.scrpHeight));
        lg::put_be16(d + 6, static_cast<std::uint16_t>(e.scrpAscent));
        lg::put_be16(d + 8, static_cast<std::uint16_t>(e.scrpFont));
        d[10] = e.scrpFace;
        d[11] = e.scrpMode;
        lg::put_be16(d + 12, static_cast<std::uint16_t>(e.scrpSize));
        lg::put_be16(d + 14, e.scrpColor.red);
        lg::put_be16(d + 16, e.scrpColor.green);
        lg::put_be16(d + 18, e.scrpColor.blue);
    }
    return out;
}

StScrpHandle style_scrap_from_bytes(const UInt8 *bytes, SInt32 size)
{
    /* The count is checked against the bytes before any entry is read: the
     * data may come from another client. */
    if (!bytes || size < static_cast<SInt32>(kScrapBytesHeader))
        return nullptr;
    // Read as signed, so a count with its top bit set is negative and refused. Two entries need 4
    // + 40 = 44 bytes; bytes beyond what the count needs are ignored.
    const SInt32 n = static_cast<SInt16>(lg::be16(bytes));
    if (n <= 0 || static_cast<std::size_t>(size) < kScrapBytesHeader + kScrapBytesEntry * static_cast<std::size_t>(n))
        return nullptr;
    StScrpHandle scrap = reinterpret_cast<StScrpHandle>(
        NewHandleClear(static_cast<Size>(kScrapHeader + sizeof(ScrpSTElement) * static_cast<std::size_t>(n))));
    if (!scrap)
        return nullptr;
    (*scrap)->scrpNStyles = static_cast<SInt16>(n);
    auto *entries = reinterpret_cast<ScrpSTElement *>(reinterpret_cast<char *>(*scrap) + kScrapHeader);
    for (SInt32 i = 0; i < n; ++i) {
        const UInt8 *d = bytes + kScrapBytesHeader + kScrapBytesEntry * static_cast<std::size_t>(i);
        ScrpSTElement &e = entries[i];
        e.scrpStartChar = static_cast<SInt32>(lg::be32(d));
        e.scrpHeight = static_cast<SInt16>(lg::be16(d + 4));
        e.scrpAscent = static_cast<SInt16>(lg::be16(d + 6));
        e.scrpFont = static_cast<SInt16>(lg::be16(d + 8));
        e.scrpFace = d[10];
        e.scrpMode = d[11];
        e.scrpSize = static_cast<SInt16>(lg::be16(d + 12));
        e.scrpColor = RGBColor{lg::be16(d + 14), lg::be16(d + 16), lg::be16(d + 18)};
    }
    return scrap;
}

} // namespace lg_te

using namespace lg_te;

/* ---- _TEDispatch ----------------------------------------------------------------------- */

Boolean lg_text_tecontinuousstyle(SInt16 *mode, TextStyle *aStyle, TEHandle hTE)
{
    if (!mode || !aStyle || !hTE || !*hTE)
        return 0;
    TEStyleHandle sh = styles_of(hTE);
    // An unstyled record has one style for all its text, so each attribute is continuous and mode
    // stays as it was asked.
    if (!sh) {
        const TEPtr p = *hTE;
        aStyle->tsFont = p->txFont;
        aStyle->tsFace = p->txFace;
        aStyle->tsSize = p->txSize;
        aStyle->tsColor = RGBColor{0, 0, 0};
        return 1;
    }
    const SInt16 asked = *mode;
    SInt16 kept = asked;
    const SInt32 s = (*hTE)->selStart, e = (*hTE)->selEnd;
    // The run at the start of the selection sets the values that the later runs are compared with.
    // With an empty selection the loop does not run and this run's style is the answer.
    SInt32 r = run_index(hTE, s);
    const STElement *first = style_entry(sh, run_at(hTE, r).style);
    if (!first)
        return 0;
    const STElement f = *first;
    UInt8 face = f.stFace;
    for (++r; s < e && r < run_count(hTE); ++r) {
        const Run run = run_at(hTE, r);
        if (run.start >= e)
            break;
        const STElement *x = style_entry(sh, run.style);
        if (!x)
            continue;
        if (x->stFont != f.stFont)
            kept = static_cast<SInt16>(kept & ~doFont);
        if (x->stSize != f.stSize)
            kept = static_cast<SInt16>(kept & ~doSize);
        if (x->stColor.red != f.stColor.red || x->stColor.green != f.stColor.green ||
            x->stColor.blue != f.stColor.blue)
            kept = static_cast<SInt16>(kept & ~doColor);
        // face gathers the bits common to all runs so far. Faces 3 and 1 share bit 1, so doFace
        // stays and 1 is reported. It is dropped when the first run is plain and another is not,
        // or when no common bit is left.
        const UInt8 anded = static_cast<UInt8>(face & x->stFace);
        if ((f.stFace == 0 && x->stFace != 0) || (f.stFace != 0 && anded == 0))
            kept = static_cast<SInt16>(kept & ~doFace);
        face = anded;
    }
    // Attributes that were asked for are filled in even when they vary: font, size and colour then
    // come from the first run. The caller has to read mode to know which ones hold for the whole
    // selection.
    if (asked & doFont)
        aStyle->tsFont = f.stFont;
    if (asked & doFace)
        aStyle->tsFace = face;
    if (asked & doSize)
        aStyle->tsSize = f.stSize;
    if (asked & doColor)
        aStyle->tsColor = f.stColor;
    *mode = kept;
    return kept == asked;
}

void lg_text_tesetstyle(SInt16 mode, const TextStyle *newStyle, Boolean fRedraw, TEHandle hTE)
{
    if (!newStyle || !styles_of(hTE))
        return;
    TextStyle style = *newStyle;
    // doToggle survives only when the whole selection already has all the given face bits;
    // apply_mode then clears them. Otherwise it is removed and the bits are added, so a selection
    // that is partly bold first becomes bold throughout, and a second call takes the bold away.
    if ((mode & doFace) && (mode & doToggle)) {
        SInt16 ask = doFace;
        TextStyle now{};
        const bool continuous = lg_text_tecontinuousstyle(&ask, &now, hTE) != 0;
        if (!(continuous && (now.tsFace & style.tsFace) == style.tsFace && style.tsFace != 0))
            mode = static_cast<SInt16>(mode & ~doToggle);
    }
    TEStyleHandle sh = styles_of(hTE);
    const SInt32 s = (*hTE)->selStart, e = (*hTE)->selEnd;
    if (s < e) {
        Model m = load(sh);
        apply_range(m, s, e, mode, style, false);
        store(hTE, m, (*hTE)->teLength);
        if (fRedraw)
            redraw_view(hTE);
        return;
    }
    /* An empty selection: the style waits for the next typed text. */
    STElement base{};
    StScrpHandle ns = null_scrap(hTE);
    // The waiting style is the one to change when there is one. Without it the base is the style
    // of the character before the caret, or of the first run at offset 0.
    if (scrap_count(ns) > 0) {
        const ScrpSTElement n = scrap_entries(ns)[0];
        base = STElement{0, n.scrpHeight, n.scrpAscent, n.scrpFont, n.scrpFace, 0, n.scrpSize, n.scrpColor};
    } else {
        const Run run = run_at(hTE, run_index(hTE, s > 0 ? s - 1 : 0));
        if (const STElement *x = style_entry(sh, run.style))
            base = *x;
    }
    apply_mode(base, mode, style, false);
    set_null_style(hTE, base, static_cast<SInt16>(mode & doAll));
}

void lg_text_tereplacestyle(SInt16 mode, const TextStyle *oldStyle, const TextStyle *newStyle, Boolean fRedraw,
                            TEHandle hTE)
{
    TEStyleHandle sh = styles_of(hTE);
    if (!sh || !oldStyle || !newStyle)
        return;
    // Edits the table entries in place, so all runs using a matching style change at once, across
    // the whole text and not just the selection. An entry is tested once, before its own change.
    const SInt16 n = style_count(sh);
    // Replacing means setting, so doToggle is taken out, and the face is applied exactly when the
    // mode includes it.
    const SInt16 plain_mode = static_cast<SInt16>(mode & ~doToggle);
    for (SInt16 i = 0; i < n; ++i) {
        STElement *e = style_entry(sh, i);
        // Only the attributes named in mode are compared; the others may differ.
        bool match = true;
        if ((mode & doFont) && e->stFont != oldStyle->tsFont)
            match = false;
        if ((mode & doFace) && e->stFace != oldStyle->tsFace)
            match = false;
        if ((mode & doSize) && e->stSize != oldStyle->tsSize)
            match = false;
        if ((mode & doColor) && (e->stColor.red != oldStyle->tsColor.red ||
                                 e->stColor.green != oldStyle->tsColor.green ||
                                 e->stColor.blue != oldStyle->tsColor.blue))
            match = false;
        if (match)
            apply_mode(*e, plain_mode, *newStyle, mode & doFace ? true : false);
    }
    /* Two entries may have become one style: the runs join. */
    Model m = load(sh);
    // The entry looked for is itself in the table, so find_style adds nothing here and returns the
    // first equal one. Runs of two styles that became equal then share an index, and compact in
    // store joins neighbours and drops the spare entry.
    for (StyleRun &run : m.runs)
        run.styleIndex = find_style(m, m.tab[static_cast<std::size_t>(run.styleIndex)]);
    store(hTE, m, (*hTE)->teLength);
    if (fRedraw)
        redraw_view(hTE);
}

void lg_text_tegetstyle(SInt16 offset, TextStyle *theStyle, SInt16 *lineHeight, SInt16 *fontAscent, TEHandle hTE)
{
    if (!hTE || !*hTE)
        return;
    TEStyleHandle sh = styles_of(hTE);
    const TEPtr p = *hTE;
    if (!sh) {
        if (theStyle) {
            theStyle->tsFont = p->txFont;
            theStyle->tsFace = p->txFace;
            theStyle->tsSize = p->txSize;
            theStyle->tsColor = RGBColor{0, 0, 0};
        }
        if (lineHeight)
            *lineHeight = p->lineHeight;
        if (fontAscent)
            *fontAscent = p->fontAscent;
        return;
    }
    // An offset at or past the end of the text reports the last run.
    const Run run = run_at(hTE, run_index(hTE, offset));
    const STElement *e = style_entry(sh, run.style);
    if (!e)
        return;
    if (theStyle)
        *theStyle = style_of(*e);
    // A record lineHeight of 0 or more is fixed for all lines and wins; a negative one leaves the
    // height to the style. The ascent below follows the same rule.
    if (lineHeight)
        *lineHeight = p->lineHeight >= 0 ? p->lineHeight : e->stHeight;
    if (fontAscent)
        *fontAscent = p->fontAscent >= 0 ? p->fontAscent : e->stAscent;
}

TEStyleHandle lg_text_tegetstylehandle(TEHandle hTE)
{
    return styles_of(hTE);
}

// Only a styled record takes the handle. The style record it held before is not disposed here, so
// the caller has to keep or dispose it.
void lg_text_tesetstylehandle(TEStyleHandle theHandle, TEHandle hTE)
{
    if (!hTE || !*hTE || (*hTE)->txSize != -1)
        return;
    (*hTE)->styleHandle = theHandle;
    line_heights_written(hTE, 0);
    mark_lines_owed(hTE);
}

// Makes a new handle for the caller to dispose; the record keeps no reference to it. Nil for an
// unstyled record, an empty selection or when memory fails.
StScrpHandle lg_text_tegetstylescraphandle(TEHandle hTE)
{
    TEStyleHandle sh = styles_of(hTE);
    if (!sh)
        return nullptr;
    const SInt32 s = (*hTE)->selStart, e = (*hTE)->selEnd;
    if (s >= e)
        return nullptr;
    const SInt32 n = lg_text_tenumstyles(s, e, hTE);
    StScrpHandle scrap = reinterpret_cast<StScrpHandle>(
        NewHandleClear(static_cast<Size>(kScrapHeader + sizeof(ScrpSTElement) * static_cast<std::size_t>(n))));
    if (!scrap)
        return nullptr;
    (*scrap)->scrpNStyles = static_cast<SInt16>(n);
    auto *entries = reinterpret_cast<ScrpSTElement *>(reinterpret_cast<char *>(*scrap) + kScrapHeader);
    // The scrap was sized from the count of the same runs, so i and r step together and stay
    // within both.
    SInt32 r = run_index(hTE, s);
    for (SInt32 i = 0; i < n; ++i, ++r) {
        const Run run = run_at(hTE, r);
        const STElement *x = style_entry(sh, run.style);
        ScrpSTElement &d = entries[i];
        // Starts are relative to the selection. The first run may begin before it, so its entry is
        // set to 0: selecting [5, 12) over runs at 0 and 8 gives the starts 0 and 3.
        d.scrpStartChar = i == 0 ? 0 : run.start - s;
        if (x) {
            d.scrpHeight = x->stHeight;
            d.scrpAscent = x->stAscent;
            d.scrpFont = x->stFont;
            d.scrpFace = x->stFace;
            d.scrpSize = x->stSize;
            d.scrpColor = x->stColor;
        }
        // Copied text carries its whole style, and apply_scrap reads 0 as all attributes.
        d.scrpMode = 0;
    }
    return scrap;
}

void lg_text_testyleinsert(const void *text, SInt32 length, StScrpHandle hST, TEHandle hTE)
{
    insert_text(hTE, text, length, hST);
}

void lg_text_teusestylescrap(SInt32 rangeStart, SInt32 rangeEnd, StScrpHandle newStyles, Boolean fRedraw,
                             TEHandle hTE)
{
    TEStyleHandle sh = styles_of(hTE);
    if (!sh || !newStyles || !*newStyles)
        return;
    const SInt32 len = (*hTE)->teLength;
    // The two ends may come in either order and are held within the text. The selection is not
    // consulted or changed.
    const SInt32 a = std::clamp<SInt32>(std::min(rangeStart, rangeEnd), 0, len);
    const SInt32 b = std::clamp<SInt32>(std::max(rangeStart, rangeEnd), 0, len);
    Model m = load(sh);
    apply_scrap(m, newStyles, a, b);
    store(hTE, m, len);
    if (fRedraw)
        redraw_view(hTE);
}

// Counts runs and not distinct styles, so a style that returns later counts again. The run holding
// rangeStart counts from the outset, which makes an empty range 1. For runs at 0, 5 and 9 the
// range [2, 9) gives 2, since the run at 9 starts where the range ends.
SInt32 lg_text_tenumstyles(SInt32 rangeStart, SInt32 rangeEnd, TEHandle hTE)
{
    if (!styles_of(hTE))
        return 1;
    SInt32 r = run_index(hTE, rangeStart);
    SInt32 count = 1;
    for (++r; r < run_count(hTE); ++r) {
        if (run_at(hTE, r).start >= rangeEnd)
            break;
        ++count;
    }
    return count;
}
