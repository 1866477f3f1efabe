/* Apple scan-line region data to X regions and back.
 *
 * Scan-line data lists, line by line from the top, the columns where the
 * area switches on or off from that row downward. Region data comes from
 * files and the scrap (pictures), so a malformed list is an error of the
 * data, never of the program: it gives an empty region and -50. The lists
 * grow as far as the data needs. */
#include "toolbox/quickdraw/x/shape_x.h"

#include "toolbox/core/base.h"

#include <X11/Xregion.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Ends each line's columns and, standing where a row is expected, the whole list, so the reader
// can take neither a row nor a column of this value.
constexpr SInt16 kEnd = 0x7FFF;

/* The exclusive-or of two ascending lists of columns: a column in both
 * cancels, as does one listed twice. */
void toggle(const std::vector<SInt16> &cur, const SInt16 *line, std::size_t n, std::vector<SInt16> *out)
{
    // Merges the two lists in one pass: {10, 50} with {50, 80} gives {10, 80}, since 50 is counted
    // twice. The result goes to a separate list because cur is still being read.
    out->clear();
    std::size_t i = 0, j = 0;
    while (i < cur.size() || j < n) {
        SInt16 x;
        int count = 0;
        if (j >= n || (i < cur.size() && cur[i] <= line[j]))
            x = cur[i];
        else
            x = line[j];
        // Both runs of x are used up before the test, so the output rises strictly even when the
        // input repeats a column.
        while (i < cur.size() && cur[i] == x)
            ++i, ++count;
        while (j < n && line[j] == x)
            ++j, ++count;
        if (count & 1)
            out->push_back(x);
    }
}

void put_line(std::vector<SInt16> *words, SInt16 y, const std::vector<SInt16> &points)
{
    // A line without columns would change nothing, so it is left out. This happens when toggling
    // finds two touching bands alike.
    if (points.empty())
        return;
    words->push_back(y);
    words->insert(words->end(), points.begin(), points.end());
    words->push_back(kEnd);
}

} // namespace

// The boxes must come in bands from the top, those of a band side by side with one top and bottom.
// The vector is compacted in place, so the caller's list changes too.
lg_xregion lg_shape_banded_region(std::vector<lg_shape_box> &boxes)
{
    lg_xregion region = XCreateRegion();
    if (!region)
        return nullptr;
    /* Merge each band into the one above when they meet and match. */
    std::size_t out = 0, prev_start = 0, prev_end = 0;
    for (std::size_t start = 0; start < boxes.size();) {
        std::size_t end = start;
        while (end < boxes.size() && boxes[end].y1 == boxes[start].y1)
            ++end;
        const std::size_t n = end - start;
        bool merged = false;
        // Bands of 0 to 10 and 10 to 20, each with the one span 5 to 40, become a single box from
        // 0 to 20. A gap between them or a different number of boxes keeps them apart.
        if (out > 0 && prev_end - prev_start == n && boxes[prev_start].y2 == boxes[start].y1) {
            merged = true;
            for (std::size_t k = 0; k < n && merged; ++k)
                merged = boxes[prev_start + k].x1 == boxes[start + k].x1 && boxes[prev_start + k].x2 == boxes[start + k].x2;
        }
        if (merged) {
            // Only the bottoms move; prev_start and prev_end stay, so a third matching band can
            // join the same boxes.
            for (std::size_t k = prev_start; k < prev_end; ++k)
                boxes[k].y2 = boxes[start].y2;
        } else {
            prev_start = out;
            // out never passes start, so no box is overwritten before it has been read.
            for (std::size_t k = start; k < end; ++k)
                boxes[out++] = boxes[k];
            prev_end = out;
        }
        start = end;
    }
    boxes.resize(out);
    XDestroyRegion(region);
    return lg_shape_boxes_region(boxes.data(), boxes.size());
}

// Fills the region's fields directly, without sorting or checking: the boxes must already be in
// X's banded order. The caller owns the result, which is null when memory runs out and an empty
// region for no boxes.
lg_xregion lg_shape_boxes_region(const lg_shape_box *boxes, std::size_t count)
{
    lg_xregion region = XCreateRegion();
    if (!region || count == 0)
        return region;
    /* The box Xlib made with the region holds a single one. */
    if (count > static_cast<std::size_t>(region->size)) {
        auto *rects = static_cast<BOX *>(std::malloc(sizeof(BOX) * count));
        if (!rects) {
            XDestroyRegion(region);
            return nullptr;
        }
        std::free(region->rects);
        region->rects = rects;
        region->size = static_cast<long>(count);
    }
    // The raw copy relies on lg_shape_box having the same layout as Xlib's BOX.
    std::memcpy(region->rects, boxes, sizeof(BOX) * count);
    region->numRects = static_cast<long>(count);
    // Band order gives the top from the first box and the bottom from the last; only the columns
    // need a search.
    region->extents = BOX{boxes[0].x1, boxes[0].x2, boxes[0].y1, boxes[count - 1].y2};
    for (std::size_t i = 0; i < count; ++i) {
        region->extents.x1 = std::min(region->extents.x1, boxes[i].x1);
        region->extents.x2 = std::max(region->extents.x2, boxes[i].x2);
    }
    return region;
}

// Keeps in cur the columns switched on at the current row, and turns them into boxes when the next
// row arrives. Rows 0 and 10, both listing 5 and 20, give one box from (5, 0) to (20, 10). A list
// of just the end mark gives an empty shape without error.
lg_shape *lg_shape_from_apple_region(const SInt16 *words, std::size_t count, OSErr *err)
{
    lg_shape_error = 0;
    *err = paramErr;
    std::vector<SInt16> cur, next;
    std::vector<lg_shape_box> boxes;
    std::size_t pos = 0;
    bool have_line = false;
    SInt16 band_top = 0;
    for (;;) {
        if (pos >= count)
            return nullptr;
        const SInt16 y = words[pos++];
        if (y == kEnd)
            break;
        if (have_line && y <= band_top)
            return nullptr;
        const std::size_t first = pos;
        while (pos < count && words[pos] != kEnd) {
            // Equal neighbours pass here, because toggle cancels them.
            if (pos > first && words[pos] < words[pos - 1])
                return nullptr;
            ++pos;
        }
        if (pos >= count)
            return nullptr;
        // cur still describes the rows from band_top to y, so its boxes are made before the new
        // line is toggled in.
        if (have_line) {
            for (std::size_t k = 0; k + 1 < cur.size(); k += 2)
                boxes.push_back({cur[k], cur[k + 1], band_top, y});
        }
        toggle(cur, words + first, pos - first, &next);
        cur.swap(next);
        // Columns pair up as left and right edges; an odd count would leave a span open.
        if (cur.size() & 1)
            return nullptr;
        ++pos;
        band_top = y;
        have_line = true;
    }
    // Columns still on at the end mark would be an area without a bottom.
    if (!cur.empty())
        return nullptr;
    lg_xregion region = lg_shape_banded_region(boxes);
    if (!region) {
        *err = memFullErr;
        lg_shape_error = 4;
        return nullptr;
    }
    lg_shape *s = static_cast<lg_shape *>(std::calloc(1, sizeof(lg_shape)));
    if (!s) {
        // The shape would have taken the region over; without one it must be freed here.
        XDestroyRegion(region);
        *err = memFullErr;
        lg_shape_error = 4;
        return nullptr;
    }
    s->marker = kLgShapeLive;
    s->region = region;
    s->rect = lg_shape_region_rect(region);
    *err = 0;
    return s;
}

OSErr lg_shape_to_apple_region(lg_shape *shape, std::vector<SInt16> *words, Rect *box)
{
    lg_shape_error = 0;
    lg_shape_check(shape);
    words->clear();
    if (!shape->region && lg_shape_to_native_region(shape, nullptr))
        return memFullErr;
    SInt32 n = 0;
    const lg_shape_box *b = lg_shape_region_boxes(shape->region, &n);
    *box = n ? lg_shape_region_rect(shape->region) : Rect{0, 0, 0, 0};
    // An empty or rectangular area is fully told by box, so words stays empty and this counts as
    // success.
    if (n <= 1)
        return 0;
    std::vector<SInt16> prev, edges, line;
    SInt16 prev_top = 0, prev_bottom = 0;
    bool first = true;
    for (SInt32 i = 0; i < n;) {
        const SInt16 top = b[i].y1, bottom = b[i].y2;
        edges.clear();
        for (; i < n && b[i].y1 == top; ++i) {
            edges.push_back(b[i].x1);
            edges.push_back(b[i].x2);
        }
        if (first) {
            put_line(words, top, edges);
        } else {
            if (top < prev_bottom || top <= prev_top)
                lg_error("lg_shape_to_apple_region: Bad ordering of rgn boxes");
            if (top == prev_bottom) {
                toggle(prev, edges.data(), edges.size(), &line);
                put_line(words, top, line);
            } else {
                /* A vertical gap: the band above closes at its bottom. */
                put_line(words, prev_bottom, prev);
                put_line(words, top, edges);
            }
        }
        first = false;
        prev.swap(edges);
        prev_top = top;
        prev_bottom = bottom;
    }
    // Repeating the last band's edges switches them all off, which closes the area.
    put_line(words, prev_bottom, prev);
    words->push_back(kEnd);
    // The size in bytes must fit 16 bits: 32762 words make 65534 and pass, one more fails.
    if (10 + 2 * words->size() > 0xFFFF) {
        words->clear();
        lg_shape_error = 4;
        return memFullErr;
    }
    return 0;
}
