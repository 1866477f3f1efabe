/* Inside the Menu Manager: reading a menu record's items and the menu list,
 * shared by the manager and its GUI mirroring. */
#ifndef LORVO_UI_MENU_INTERNAL_H
#define LORVO_UI_MENU_INTERNAL_H

#include "toolbox/ui/menu.h"

#include <mac/Memory.h>

#include <cstddef>
#include <cstring>

namespace lg_menu {

/* Reserved key equivalents and the check mark. */
enum : UInt8 { kKeySubmenu = 27, kKeyLargeIcon = 29, kKeySmallIcon = 30, kKeySicn = 31, kCheckMark = 18 };

constexpr std::size_t kHeader = offsetof(MenuInfo, menuData);

/* One item inside a menu record: its offset from the record's start and its
 * fields (text without length byte). */
struct Item {
    std::size_t offset = 0; /* 0: no such item */
    UInt8 length = 0;
    UInt8 icon = 0, key = 0, mark = 0, style = 0;
    const UInt8 *text = nullptr;
    explicit operator bool() const { return offset != 0; }
};

inline UInt8 *bytes(MenuHandle menu)
{
    return reinterpret_cast<UInt8 *>(*menu);
}

inline std::size_t record_size(MenuHandle menu)
{
    return static_cast<std::size_t>(GetHandleSize(reinterpret_cast<Handle>(menu)));
}

/* The offset of the first item (past the title); 0 for a record too short
 * to hold its title. */
inline std::size_t first_item(MenuHandle menu)
{
    const std::size_t size = record_size(menu);
    if (!menu || !*menu || size <= kHeader)
        return 0;
    const std::size_t at = kHeader + 1 + bytes(menu)[kHeader];
    return at < size ? at : 0;
}

/* The item numbered n (from 1); an empty Item when there is none. The walk
 * never leaves the record, whatever its bytes. */
inline Item item_at(MenuHandle menu, SInt32 n)
{
    Item it;
    if (!menu || !*menu || n < 1)
        return it;
    const std::size_t size = record_size(menu);
    std::size_t at = first_item(menu);
    if (!at)
        return it;
    for (SInt32 i = 1; at < size; ++i) {
        const UInt8 len = bytes(menu)[at];
        if (len == 0 || at + 1 + len + 4 > size)
            return it;
        if (i == n) {
            const UInt8 *p = bytes(menu) + at;
            it.offset = at;
            it.length = len;
            it.text = p + 1;
            it.icon = p[1 + len];
            it.key = p[2 + len];
            it.mark = p[3 + len];
            it.style = p[4 + len];
            return it;
        }
        at += 1 + len + 4;
    }
    return it;
}

/* The offset of the ending zero byte (where an appended item goes). */
inline std::size_t end_offset(MenuHandle menu)
{
    const std::size_t size = record_size(menu);
    std::size_t at = first_item(menu);
    if (!at)
        return 0;
    while (at < size) {
        const UInt8 len = bytes(menu)[at];
        if (len == 0 || at + 1 + len + 4 > size)
            return at;
        at += 1 + len + 4;
    }
    return size - 1;
}

inline SInt16 count_items(MenuHandle menu)
{
    if (!menu || !*menu)
        return 0;
    const std::size_t size = record_size(menu);
    std::size_t at = first_item(menu);
    SInt16 n = 0;
    if (!at)
        return 0;
    while (at < size) {
        const UInt8 len = bytes(menu)[at];
        if (len == 0 || at + 1 + len + 4 > size)
            break;
        ++n;
        at += 1 + len + 4;
    }
    return n;
}

/* The MDEF id that a menu's menuProc holds until GetMenu resolves it. */
SInt16 mdef_id_of_unresolved(MenuHandle menu);
/* Whether a menu is drawn by MDEF 0 (the built-in one, or every menu while
 * MDEFs are ignored). */
bool is_mdef0(MenuHandle menu);
/* Calls a menu's MDEF. */
void call_mdef(SInt16 message, MenuHandle menu, Rect *rect, Point hit, SInt16 *item, bool force_mdef0 = false);
/* Calls the MBDF. */
SInt32 call_mbdf(SInt16 message, SInt16 parameter1, std::intptr_t parameter2);

/* ---- The menu list ---------------------------------------------------------- */

/* Entries are a menu handle and a 16-bit word: the Mac's 6-byte entry with
 * its handle widened to the host's pointer. */
constexpr std::size_t kEntry = sizeof(Handle) + 2;
constexpr std::size_t kListHeader = 6;

inline SInt16 get16(Handle list, std::size_t at)
{
    SInt16 v;
    std::memcpy(&v, *list + at, 2);
    return v;
}
inline void put16(Handle list, std::size_t at, SInt16 v)
{
    std::memcpy(*list + at, &v, 2);
}
inline MenuHandle menu_at(Handle list, std::size_t at)
{
    MenuHandle m;
    std::memcpy(&m, *list + at, sizeof m);
    return m;
}

/* Where the hierarchical part's header lies. */
inline std::size_t hier_header(Handle list)
{
    const SInt16 last = get16(list, 0);
    return last > 0 ? static_cast<std::size_t>(last) + kEntry : kListHeader;
}

/* Whether a list's words are consistent with its size. */
bool list_sound(Handle list);

/* Calls f(offset, menu, hierarchical) for every entry of the list, the bar
 * first; stops when f answers true and returns that offset (else 0). */
template <typename F>
std::size_t walk_list(Handle list, F &&f)
{
    if (!list || !*list || !list_sound(list))
        return 0;
    const SInt16 last = get16(list, 0);
    if (last > 0)
        for (std::size_t at = kListHeader; at <= static_cast<std::size_t>(last); at += kEntry)
            if (f(at, menu_at(list, at), false))
                return at;
    const std::size_t hh = hier_header(list);
    const SInt16 last_h = get16(list, hh);
    if (last_h > 0)
        for (std::size_t at = hh + kEntry; at <= hh + static_cast<std::size_t>(last_h); at += kEntry)
            if (f(at, menu_at(list, at), true))
                return at;
    return 0;
}

/* The offset of the entry of a menu id in MenuList (0: not there). */
std::size_t find_id(SInt16 id, bool *hierarchical = nullptr);

} // namespace lg_menu

#endif
