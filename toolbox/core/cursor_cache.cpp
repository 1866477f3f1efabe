/* The cursor cache: every Mac cursor the application shows becomes a GUI
 * cursor once, found again by its 68 bytes. */
#include "toolbox/core/toolutils.h"

#include "toolbox/core/bigendian.h"
#include "toolbox/core/host.h"
#include "toolbox/core/resources.h"

#include <mac/Memory.h>
#include <mac/Resources.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr ResType kCursorType = FOUR_CHAR_CODE(0x43555253); /* 'CURS' */

/* A cached cursor: its GUI cursor keeps the address of the image and mask
 * held here, so an entry is never moved once made. */
struct Entry {
    std::array<UInt8, kLgCursorBytes> bytes;
    std::int16_t hot[2]; /* x, y */
    gui_cursor *gui;
};

/* Never destroyed: the exit handler frees the cursors after the C++
 * runtime has destroyed the statics made after its registration. */
std::vector<Entry *> &cache()
{
    static auto *entries = new std::vector<Entry *>;
    return *entries;
}

/* The hidden cursor, made on first use. */
gui_cursor *hidden()
{
    static gui_cursor *none = nullptr;
    if (!none) {
        none = lg_host().cursor_create();
        lg_host().cursor_set(none, kGkKind, -1, 0);
    }
    return none;
}

Entry *add(const UInt8 *bytes)
{
    Entry *e = new Entry{};
    std::memcpy(e->bytes.data(), bytes, kLgCursorBytes);
    e->hot[0] = static_cast<std::int16_t>(lg::be16(bytes + 66)); /* h */
    e->hot[1] = static_cast<std::int16_t>(lg::be16(bytes + 64)); /* v */
    e->gui = lg_host().cursor_create();
    cache().push_back(e);
    return e;
}

} // namespace

void lg_util_cursor_init()
{
    lg_util_cursor_free();
    for (SInt16 id : {0, 1, 3, 2}) {
        Handle h = GetResource(kCursorType, id);
        if (!h || !*h || GetHandleSize(h) < kLgCursorBytes)
            continue;
        Entry *e = add(reinterpret_cast<const UInt8 *>(*h));
        lg_host().cursor_set(e->gui, kGkKind, id, 0);
    }
}

void lg_util_set_gui_cursor(const Cursor *cursor)
{
    gui_cursor *chosen = nullptr;
    if (!cursor) {
        chosen = hidden();
    } else {
        const UInt8 *bytes = reinterpret_cast<const UInt8 *>(cursor);
        for (Entry *e : cache())
            if (std::memcmp(e->bytes.data(), bytes, kLgCursorBytes) == 0) {
                chosen = e->gui;
                break;
            }
        if (!chosen) {
            Entry *e = add(bytes);
            lg_host().cursor_set(e->gui, kGkImage, reinterpret_cast<std::intptr_t>(e->bytes.data()),
                           reinterpret_cast<std::intptr_t>(e->bytes.data() + 32));
            lg_host().cursor_set(e->gui, kGkHotSpot, reinterpret_cast<std::intptr_t>(e->hot), 0);
            chosen = e->gui;
        }
    }
    lg_host().app_set(kGaCursor, reinterpret_cast<std::intptr_t>(chosen), 0);
}

void lg_util_cursor_free()
{
    for (Entry *e : cache()) {
        lg_host().cursor_free(e->gui);
        delete e;
    }
    cache().clear();
}

std::size_t lg_util_cursor_count()
{
    return cache().size();
}
