/* The Menu Manager: menu records and their items, the menu list of the bar
 * and of the hierarchical menus, the built-in definition procedures MDEF 0
 * and MBDF 0, command keys, menu selection and pop-up menus, and the menu
 * colour table. Menus are shown as GUI menus (menu_gui.cpp); a choice made
 * there reaches MenuSelect as the recorded choice. */
#include "toolbox/ui/menu.h"

#include "toolbox/ui/menu_internal.h"
#include "toolbox/ui/window.h"

#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>
#include <mac/Script.h>
#include <mac/TextUtils.h>
#include <mac/Windows.h>

#include "toolbox/core/align.h"
#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/gui.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace lg_menu;

namespace {

constexpr ResType kMenuType = 0x4D454E55; /* 'MENU' */
constexpr ResType kMdefType = 0x4D444546; /* 'MDEF' */
constexpr ResType kMbdfType = 0x4D424446; /* 'MBDF' */
constexpr ResType kMbarType = 0x4D424152; /* 'MBAR' */
constexpr ResType kFontType = 0x464F4E54; /* 'FONT' */
constexpr ResType kFondType = 0x464F4E44; /* 'FOND' */

/* MBDF messages. */
enum : SInt16 { kMbHit = 1, kMbCalc = 2, kMbInit = 3, kMbHilite = 5, kMbSave = 7, kMbRestore = 8, kMbRect = 9 };
/* MDEF messages. */
enum : SInt16 { kMdDraw = 0, kMdChoose = 1, kMdSize = 2, kMdPopUp = 3 };

// Bit 0 enables the menu as a whole and bits 1 to 31 the items of those numbers. Items from 32 on
// have no bit, so the checks below treat them as enabled.
constexpr UInt32 kAllEnabled = 0xFFFFFFFFu;
// A pop-up menu with more items than this is not tracked as a menu: lg_menu_popupmenuselect hands
// it to lg_menu_choose_from_list.
constexpr SInt16 kMaxListedItems = 64;

/* A MENU resource's fixed part: the MDEF id travels in the first 16 bits of
 * menuProc, kept in the low half of the widened field. */
const lg_align_word kMenuInfoLayout[] = {kLgAlignShort, kLgAlignShort, kLgAlignShort, kLgAlignInt,
                                         kLgAlignInt,   kLgAlignLong,  kLgAlignEnd};

// What the manager keeps besides the low-memory globals. A pull-down reaches MenuSelect in one of
// two ways: lg_menu_record_menu leaves a menu in pulled that still has to be tracked, or
// lg_menu_record_choice leaves a finished result in choice. MenuSelect clears the one it takes, so
// neither is used twice.
struct State {
    bool initialised = false;
    Handle mdef0 = nullptr;
    Handle mbdf0 = nullptr;
    // Nothing here sets it back to false. While it is set, is_mdef0 answers true whatever the
    // menu, and call_mdef goes to mdef0.
    bool ignore_mdefs = false;
    MenuHandle pulled = nullptr; /* a menu pulled down for emulation tracking */
    // Zero means nothing was chosen. Item 3 of menu 129 is 0x00810003.
    SInt32 choice = 0;           /* menu id << 16 | item */
    Handle save_loc = nullptr;   /* mbSaveLoc */
    Handle switcher = nullptr;   /* SwitcherTPtr */
};
State state;

// The reference points into a relocatable block. Do not hold it across a call that can move
// memory, such as SetHandleSize or a definition procedure; call info again instead, as the code
// below does.
inline MenuInfo &info(MenuHandle menu)
{
    return **menu;
}

/* ---- Items ------------------------------------------------------------------- */

/* Makes room for len bytes at offset at of the record; false when memory
 * fails (nothing changed). */
bool open_gap(MenuHandle menu, std::size_t at, std::size_t len)
{
    const std::size_t size = record_size(menu);
    SetHandleSize(reinterpret_cast<Handle>(menu), static_cast<Size>(size + len));
    if (MemErr != noErr)
        return false;
    // bytes(menu) is evaluated after the resize because the block may have moved. With a 40-byte
    // record, at 20 and len 6, bytes 20 to 39 go to 26 to 45, and bytes 20 to 25 keep stale
    // contents that the caller must overwrite.
    std::memmove(bytes(menu) + at + len, bytes(menu) + at, size - at);
    return true;
}

// The reverse of open_gap. The tail is moved down before the handle shrinks, since shrinking first
// would cut off the last len bytes. The caller must pass a range that lies inside the record.
void close_gap(MenuHandle menu, std::size_t at, std::size_t len)
{
    const std::size_t size = record_size(menu);
    std::memmove(bytes(menu) + at, bytes(menu) + at + len, size - at - len);
    SetHandleSize(reinterpret_cast<Handle>(menu), static_cast<Size>(size - len));
}

// One item as parsed, before it is written to a record. It owns its text, so a resize of the menu
// handle does not affect it. A zero icon, key, mark or style means the item has none.
struct Piece {
    std::string text;
    UInt8 icon = 0, key = 0, mark = 0, style = 0;
    bool disabled = false;
};

// Command keys go through here both when parse_items or lg_menu_setitemcmd stores them and when
// lg_menu_menukey looks one up, so a typed q finds an item stored with Q.
UInt8 upper(UInt8 c)
{
    char ch = static_cast<char>(c);
    UprText(&ch, 1);
    return static_cast<UInt8>(ch);
}

bool is_separator(UInt8 c)
{
    return c == ';' || c == 13;
}

/* Cuts an item string into its items and reads each one's
 * metacharacters. A piece without text is no item. */
std::vector<Piece> parse_items(ConstStr255Param s, bool keep_after_meta)
{
    // As an example, "Cut/X;Copy/C;(-" gives three pieces: Cut with key X, Copy with key C, and a
    // disabled "-", which item_height later takes for a separator.
    std::vector<Piece> out;
    if (!s)
        return out;
    const int n = s[0];
    int i = 1;
    while (i <= n) {
        /* The piece: up to the next separator that ends it. */
        int end = i;
        while (end <= n) {
            const UInt8 c = s[end];
            if (is_separator(c)) {
                const int pos = end - i; /* 0-based in the item */
                const UInt8 before = end > i ? s[end - 1] : 0;
                const bool meta = before == '^' || before == '!' || before == '<' || before == '/';
                // With keep_after_meta a separator right behind a metacharacter belongs to the
                // item, provided some character precedes the metacharacter. In "A/;" the semicolon
                // is at position 2 and becomes the command key; in "/;" it is at position 1 and
                // ends the piece.
                if (!(keep_after_meta && meta && pos >= 2))
                    break;
            }
            ++end;
        }
        Piece p;
        int k = i;
        while (k < end) {
            const UInt8 c = s[k];
            // The test against end keeps the operand inside this piece, so a metacharacter never
            // takes its value from the next item.
            if ((c == '/' || c == '!' || c == '<') && k + 1 < end) {
                const UInt8 x = s[k + 1];
                if (c == '/')
                    p.key = upper(x);
                else if (c == '!')
                    p.mark = x;
                else
                    p.style = x;
                k += 2;
            } else if (c == '/' || c == '!' || c == '<') {
                ++k; /* a metacharacter with nothing after it */
            } else if (c == '^') {
                ++k;
                // The digits form a decimal number, so "^12" gives icon 12; without digits the
                // icon stays 0. Scanning resumes at the first character that is no digit.
                unsigned value = 0;
                while (k < end && s[k] >= '0' && s[k] <= '9')
                    value = value * 10 + (s[k++] - '0');
                p.icon = static_cast<UInt8>(value);
            } else if (c == '(') {
                // The parenthesis disables the item wherever it stands in the piece, and it is not
                // part of the text.
                p.disabled = true;
                ++k;
            } else {
                p.text.push_back(static_cast<char>(c));
                ++k;
            }
        }
        // An empty text must not get through: its zero length byte would read as the end of the
        // item list.
        if (!p.text.empty() && p.text.size() <= 255)
            out.push_back(p);
        // Steps over the separator. Two separators in a row make an empty piece, which the test
        // above drops.
        i = end + 1;
    }
    return out;
}

/* Inserts one item so that it becomes item number `number` (from 1). */
bool insert_item_at(MenuHandle menu, SInt16 number, const Piece &p)
{
    // The new item takes the place of the one that has this number now and pushes it down. When
    // there is no such item it goes at the closing zero byte of the list, which moves up behind
    // it.
    const Item at_item = item_at(menu, number);
    const std::size_t at = at_item ? at_item.offset : end_offset(menu);
    if (!at)
        return false;
    // An item is a length byte, the text and four attribute bytes, so "Cut" needs 1 + 3 + 4 = 8
    // bytes.
    const std::size_t len = p.text.size();
    if (!open_gap(menu, at, 1 + len + 4))
        return false;
    UInt8 *b = bytes(menu) + at;
    b[0] = static_cast<UInt8>(len);
    std::memcpy(b + 1, p.text.data(), len);
    b[1 + len] = p.icon;
    b[2 + len] = p.key;
    b[3 + len] = p.mark;
    b[4 + len] = p.style;
    return true;
}

// A negative size tells lg_menu_menuselect, lg_menu_popupmenuselect and follow_submenu to run
// CalcMenuSize before they use it. Adding many items therefore costs no measuring until the menu
// is shown.
void mark_size_unknown(MenuHandle menu)
{
    info(menu).menuWidth = -1;
    info(menu).menuHeight = -1;
}

/* Bits from `from` (1..31) up move one up; bit `from` is then set to on. */
UInt32 shift_in(UInt32 flags, int from, bool on)
{
    if (from > 31)
        return flags;
    // Bit 0, the whole menu's, is always in the low part and stays put. With flags 0b1111, from 2
    // and on false, bits 2 and 3 move to 3 and 4 and bit 2 is cleared, giving 0b11011. The old bit
    // 31 drops out, as its item is now number 32.
    const UInt32 low = (1u << from) - 1;
    UInt32 f = (flags & low) | ((flags & ~low) << 1);
    if (on)
        f |= 1u << from;
    else
        f &= ~(1u << from);
    return f;
}

/* Bits above `item` (1..31) move one down; bit 31 becomes set (items from
 * 32 on are enabled). */
UInt32 shift_out(UInt32 flags, int item)
{
    if (item > 31)
        return flags;
    // With flags 0b11011 and item 2, bits 3 and 4 move down to 2 and 3 and bit 31 is set, giving
    // 0x8000000F. For item 31 nothing lies above, so the high part is empty.
    const UInt32 low = (1u << item) - 1;
    const UInt32 high = item < 31 ? (flags >> 1) & ~((1u << item) - 1) & ~(1u << 31) : 0;
    return (flags & low) | high | (1u << 31);
}

/* A field of an item: icon 1, key 2, mark 3, style 4. */
void set_field(MenuHandle menu, SInt16 item, int field, UInt8 value)
{
    if (!menu || !*menu)
        return;
    const Item it = item_at(menu, item);
    if (!it)
        return;
    // The offset is that of the length byte, so offset + length is the last text byte and the
    // attributes follow it. For "Cut" at offset 20 the text is at 21 to 23 and the icon, field 1,
    // at 24.
    UInt8 &slot = bytes(menu)[it.offset + it.length + static_cast<std::size_t>(field)];
    // An unchanged value returns early and saves measuring the whole menu again.
    if (slot == value)
        return;
    slot = value;
    // A key or a mark adds to the menu's width and an icon changes its height, so the size is
    // worked out again. The slot reference must not be used after this call.
    CalcMenuSize(menu);
}

// A missing menu or item gives 0, which is also what an unset attribute gives; callers cannot tell
// the two apart.
UInt8 get_field(MenuHandle menu, SInt16 item, int field)
{
    if (!menu || !*menu)
        return 0;
    const Item it = item_at(menu, item);
    if (!it)
        return 0;
    return bytes(menu)[it.offset + it.length + static_cast<std::size_t>(field)];
}

/* ---- The menu list ---------------------------------------------------------- */

Handle new_empty_list()
{
    // An empty list is the header of the bar followed at once by the header of the hierarchical
    // part, which is as long as one entry. All bytes are zero, and a zero in either header's first
    // word means no menus.
    return NewHandleClear(static_cast<Size>(kListHeader + kEntry));
}

// The gate in front of code that reads offsets out of MenuList. The list is checked as well as the
// handle, since the offsets stored in it steer later reads and moves.
bool list_ready()
{
    return MenuList && *MenuList && list_sound(MenuList);
}

// The word at offset 4 of the list is the resource id of the bar's definition procedure. Without a
// usable list it is 0, the built-in one.
SInt16 mb_res_id()
{
    return list_ready() ? get16(MenuList, 4) : 0;
}

bool insert_bytes(Handle list, std::size_t at, std::size_t len)
{
    const std::size_t size = static_cast<std::size_t>(GetHandleSize(list));
    SetHandleSize(list, static_cast<Size>(size + len));
    if (MemErr != noErr)
        return false;
    std::memmove(*list + at + len, *list + at, size - at);
    // Cleared because memmove leaves the old bytes in the gap; the caller then stores the menu
    // handle in the new entry.
    std::memset(*list + at, 0, len);
    return true;
}

// As in close_gap, the tail moves down before the handle is shortened.
void remove_bytes(Handle list, std::size_t at, std::size_t len)
{
    const std::size_t size = static_cast<std::size_t>(GetHandleSize(list));
    std::memmove(*list + at, *list + at + len, size - at - len);
    SetHandleSize(list, static_cast<Size>(size - len));
}

/* The companion's GUI menu of the menu whose entry is at the offset. */
gui_menu *gui_menu_at(std::size_t offset)
{
    // Offset 0 is the "not found" answer of find_id. The offset arrives as a message parameter, so
    // it is also checked to leave a whole entry inside the list.
    if (!offset || !list_ready() || offset + kEntry > static_cast<std::size_t>(GetHandleSize(MenuList)))
        return nullptr;
    MenuHandle m = menu_at(MenuList, offset);
    MenuGuiHandle c = lg_menu_gui_find(m);
    return c ? (*c)->guiMenu : nullptr;
}

/* ---- Tracking -------------------------------------------------------------- */

bool described(MenuHandle menu)
{
    MenuGuiHandle c = lg_menu_gui_find(menu);
    return c && (*c)->descriptions != reinterpret_cast<Handle>(-1);
}

// Turns a raw choice into the result for the program. A disabled item of an MDEF 0 menu gives 0
// and is left in MenuDisable, where lg_menu_menuchoice finds it. Choices from other definition
// procedures pass unchanged, as do items from 32 on, which have no enable bit.
SInt32 finish_choice(MenuHandle menu, SInt32 chosen)
{
    if (!chosen)
        return 0;
    const SInt16 item = static_cast<SInt16>(chosen & 0xFFFF);
    if (is_mdef0(menu) && item >= 1 && item <= 31 && (!(info(menu).enableFlags & 1) ||
                                                      !(info(menu).enableFlags & (1u << item)))) {
        MenuDisable = chosen;
        return 0;
    }
    return chosen;
}

// Declared early because track and follow_submenu call each other, once for each level of
// submenus.
SInt32 track(MenuHandle menu, Rect rect, bool windowed);

/* A chosen item with a submenu: the submenu is tracked in its turn at the
 * mouse, its parent's title highlighted. */
SInt32 follow_submenu(MenuHandle menu, SInt32 chosen)
{
    const SInt16 item = static_cast<SInt16>(chosen & 0xFFFF);
    const Item it = item_at(menu, item);
    // With kKeySubmenu in the key byte, the mark byte holds the submenu's menu id. Other items are
    // a final choice and go back unchanged.
    if (!it || it.key != kKeySubmenu)
        return chosen;
    MenuHandle sub = GetMenuHandle(static_cast<SInt16>(it.mark));
    // An item whose submenu is not in the menu list yields no choice at all.
    if (!sub)
        return 0;
    HiliteMenu(info(menu).menuID);
    // GetMouse answers in the local coordinates of the current port, while the tracking rectangle
    // has to be global.
    Point at;
    GetMouse(&at);
    LocalToGlobal(&at);
    // A menu with a definition procedure of its own is measured anew even if it has a size, as
    // only that procedure knows whether the size still holds.
    if (info(sub).menuWidth < 0 || info(sub).menuHeight < 0 || !is_mdef0(sub))
        CalcMenuSize(sub);
    Rect r{at.v, at.h, static_cast<SInt16>(at.v + info(sub).menuHeight),
           static_cast<SInt16>(at.h + info(sub).menuWidth)};
    return track(sub, r, false);
}

// Shows the menu at rect and handles events until something is chosen or the menu is dismissed. A
// menu the GUI shows itself is drawn once and then waited for; another gets a window in which its
// definition procedure draws and picks. With windowed the window can be dragged and closed and
// survives a release on no item; without it the first release ends the tracking.
SInt32 track(MenuHandle menu, Rect rect, bool windowed)
{
    MenuGuiHandle companion = lg_menu_gui_record(menu);
    const bool gui_shown = is_mdef0(menu) || described(menu) || (companion && (*companion)->shown);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // Cleared so that a choice left from earlier does not end the loop at once.
    state.choice = 0;
    WindowPtr window = nullptr;
    Point hit{rect.top, rect.left};
    SInt16 item = 0;
    if (!gui_shown) {
        // The button is already up, so there is no drag to follow and nothing is shown.
        if (!Button())
            return 0;
        Str255 title;
        // The title is a Pascal string at the start of menuData; the extra byte copied is its
        // length byte.
        std::memcpy(title, info(menu).menuData, static_cast<std::size_t>(info(menu).menuData[0]) + 1);
        window = NewWindow(nullptr, &rect, title, true, windowed ? 4 : 1, reinterpret_cast<WindowPtr>(-1), windowed,
                           0);
        if (!window)
            return 0;
        // Set back to 0 after the loop, before the window is disposed, so the setting never refers
        // to a window that is gone.
        gui_app_set(kGaModalWindow, reinterpret_cast<std::intptr_t>(lg_window_gui_window(window)));
        SetPort(window);
        call_mdef(kMdDraw, menu, &rect, hit, &item);
    } else {
        call_mdef(kMdDraw, menu, &rect, hit, &item);
        // The forced call makes MDEF 0 show the GUI menu of a described menu, whichever procedure
        // the record names.
        if (described(menu))
            call_mdef(kMdDraw, menu, &rect, hit, &item, true);
    }
    SInt16 current = 0;
    for (;;) {
        // The hook runs once in each pass. WaitNextEvent waits ten ticks at most, so the hook and
        // the recorded choice get their turn even when no events come.
        if (MenuHook)
            reinterpret_cast<void (*)()>(MenuHook)();
        EventRecord event{};
        WaitNextEvent(everyEvent, &event, 10, nullptr);
        if (gui_shown) {
            /* The GUI tracks its menu and records the choice. */
            if (state.choice)
                break;
            // Without a choice the wait also ends when the companion is gone or its GUI menu is no
            // longer enabled; otherwise it would go on for ever.
            MenuGuiHandle c = lg_menu_gui_find(menu);
            if (!c || !gui_menu_get((*c)->guiMenu, kGmEnabled))
                break;
            continue;
        }
        if (event.what == updateEvt && reinterpret_cast<WindowPtr>(event.message) == window) {
            BeginUpdate(window);
            call_mdef(kMdDraw, menu, &rect, hit, &item);
            EndUpdate(window);
            continue;
        }
        WindowPtr under = nullptr;
        const SInt16 part = FindWindow(event.where, &under);
        const bool up = event.what == mouseUp;
        if (event.what == mouseDown && under == window && part == inDrag) {
            Rect limits = (*GetGrayRgn())->rgnBBox;
            DragWindow(window, event.where, &limits);
            // The window's local origin in global coordinates tells where it now stands, and rect
            // is moved by the difference. A window dragged from h 100 to h 130 shifts rect by 30.
            // The two low-memory globals follow, so that the definition procedure sees the new
            // place.
            Point origin{0, 0};
            SetPort(window);
            LocalToGlobal(&origin);
            OffsetRect(&rect, static_cast<SInt16>(origin.h - rect.left), static_cast<SInt16>(origin.v - rect.top));
            TopMenuItem = rect.top;
            AtMenuBottom = rect.bottom;
            continue;
        }
        if ((part == inContent || part == inMenuBar) && (Button() || up)) {
            // The procedure gets the item last picked and puts in its place the one under the
            // mouse, so current carries the highlighted item from one pass to the next.
            SInt16 chosen = current;
            call_mdef(kMdChoose, menu, &rect, event.where, &chosen);
            current = chosen;
        }
        // Only a release over an item in the menu's own window is a choice. The item is cast to
        // unsigned so that it cannot spread into the id in the upper half.
        if (up && part == inContent && under == window && current)
            state.choice = static_cast<SInt32>(info(menu).menuID) << 16 | static_cast<UInt16>(current);
        if (up && state.choice)
            break;
        // A release in the close box or the menu bar part dismisses the menu without a choice.
        if (up && under == window && (part == inMenuBar || part == inGoAway))
            break;
        // A release in the content of another window cancels.
        if (up && part == inContent && under != window) {
            state.choice = 0;
            break;
        }
        if (up && !windowed)
            break;
    }
    // Taken out and cleared before follow_submenu can start another track, and so that the next
    // MenuSelect does not return the same choice again.
    SInt32 chosen = state.choice;
    state.choice = 0;
    if (window) {
        gui_app_set(kGaModalWindow, 0);
        DisposeWindow(window);
    }
    SetPort(saved);
    call_mbdf(kMbRestore, 0, 0);
    HiliteMenu(0);
    chosen = finish_choice(menu, chosen);
    // A choice from a menu tracked here may be an item that only opens a submenu, so it is
    // followed. One recorded by the GUI is returned as it stands.
    if (chosen && !gui_shown)
        chosen = follow_submenu(menu, chosen);
    return chosen;
}

/* ---- Resource names ----------------------------------------------------------- */

std::vector<std::string> resource_names(ResType type)
{
    // A request for 'FONT' lists the font families, so the names come from the 'FOND' resources.
    if (type == kFontType)
        type = kFondType;
    std::vector<std::string> names;
    const Boolean load = ResLoad;
    // Only the names are wanted, so the resources are found without reading their data in. The
    // setting is global to the program: a return added before it is restored would leave loading
    // switched off.
    SetResLoad(false);
    const SInt16 count = CountResources(type);
    for (SInt16 i = 1; i <= count; ++i) {
        Handle h = GetIndResource(type, i);
        if (!h)
            continue;
        SInt16 id = 0;
        ResType t = 0;
        Str255 name{};
        GetResInfo(h, &id, &t, name);
        // Unnamed resources are left out, and so are those whose names begin with a dot or a
        // percent sign.
        if (name[0] == 0 || name[1] == '.' || name[1] == '%')
            continue;
        names.emplace_back(reinterpret_cast<const char *>(name + 1), name[0]);
    }
    SetResLoad(load);
    // Compared as unsigned bytes: where char is signed, accented letters above 127 would otherwise
    // sort before A. The order also puts equal names side by side, which unique needs to drop
    // repeats.
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<UInt8>(x) < static_cast<UInt8>(y);
        });
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// Inserts a placeholder of one letter and then sets the real text. The name never passes through
// parse_items, so a slash or semicolon in it stays part of the text. The new item is enabled, and
// the bits of those behind it move up.
void add_named_item(MenuHandle menu, SInt16 number, const std::string &name)
{
    Piece x;
    x.text = "x";
    if (!insert_item_at(menu, number, x))
        return;
    info(menu).enableFlags = static_cast<SInt32>(shift_in(static_cast<UInt32>(info(menu).enableFlags), number, true));
    Str255 text;
    text[0] = static_cast<UInt8>(std::min<std::size_t>(name.size(), 255));
    std::memcpy(text + 1, name.data(), text[0]);
    SetMenuItemText(menu, number, text);
}

} // namespace

/* ---- Shared inside the manager ---------------------------------------------------- */

namespace lg_menu {

// Valid only until lg_menu_getmenu stores the procedure's handle in menuProc; after that the low
// 16 bits are part of an address.
SInt16 mdef_id_of_unresolved(MenuHandle menu)
{
    return static_cast<SInt16>(reinterpret_cast<std::uintptr_t>(info(menu).menuProc) & 0xFFFF);
}

bool is_mdef0(MenuHandle menu)
{
    if (state.ignore_mdefs)
        return true;
    if (!menu || !*menu)
        return false;
    Handle proc = info(menu).menuProc;
    // The handle may differ and still lead to the built-in procedure, so the code address is
    // compared as well.
    return proc && (proc == state.mdef0 ||
                    lg_darudivo_code_address(proc) == reinterpret_cast<ProcPtr>(&lg_menu_mdef0));
}

void call_mdef(SInt16 message, MenuHandle menu, Rect *rect, Point hit, SInt16 *item, bool force_mdef0)
{
    if (!menu || !*menu)
        return;
    Handle proc = (state.ignore_mdefs || force_mdef0) ? state.mdef0 : info(menu).menuProc;
    if (!proc)
        return;
    ProcPtr address = lg_darudivo_code_address(proc);
    if (!address)
        return;
    // The code is locked so that it cannot move while it runs. The former state is put back rather
    // than the handle unlocked, because an outer call of the same procedure may still rely on the
    // lock.
    const SignedByte saved_state = HGetState(proc);
    HLock(proc);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // The procedure runs in the Window Manager's port, so its rectangle and point are global. The
    // caller's port comes back afterwards.
    if (WMgrPort)
        SetPort(WMgrPort);
    Rect unused{};
    SInt16 no_item = 0;
    reinterpret_cast<void (*)(SInt16, MenuHandle, Rect *, Point, SInt16 *)>(address)(
        message, menu, rect ? rect : &unused, hit, item ? item : &no_item);
    if (saved)
        SetPort(saved);
    HSetState(proc, saved_state);
}

SInt32 call_mbdf(SInt16 message, SInt16 parameter1, std::intptr_t parameter2)
{
    const SInt16 id = mb_res_id();
    Handle proc = lg_resource_get_code_resource(kMbdfType, id);
    ProcPtr address = proc ? lg_darudivo_code_address(proc) : nullptr;
    if (!address)
        lg_error("MenuManager: no Menu Bar Definition Procedure!");
    const SignedByte saved_state = HGetState(proc);
    HLock(proc);
    // The low two bits of the resource id go along as the first argument: id 6 passes 2.
    const SInt32 result = reinterpret_cast<SInt32 (*)(SInt16, SInt16, SInt16, std::intptr_t)>(address)(
        static_cast<SInt16>(id & 3), message, parameter1, parameter2);
    HSetState(proc, saved_state);
    return result;
}

// Checks that the offsets in a list fit its size before anything follows them. It looks at the
// shape only and does not examine the menu handles in the entries.
bool list_sound(Handle list)
{
    const std::size_t size = static_cast<std::size_t>(GetHandleSize(list));
    if (size < kListHeader + kEntry)
        return false;
    const SInt16 last = get16(list, 0);
    // The first word is the offset of the last bar entry, or 0 for none, so it has to lie a whole
    // number of entries past the header.
    if (last < 0 || (last > 0 && (last < static_cast<SInt16>(kListHeader) ||
                                  (static_cast<std::size_t>(last) - kListHeader) % kEntry != 0)))
        return false;
    const std::size_t hh = hier_header(list);
    if (hh + kEntry > size)
        return false;
    // The hierarchical part counts differently: its word is the number of its menus times kEntry,
    // measured from the end of its own header.
    const SInt16 last_h = get16(list, hh);
    if (last_h < 0 || static_cast<std::size_t>(last_h) % kEntry != 0)
        return false;
    return hh + kEntry + static_cast<std::size_t>(last_h) <= size;
}

// Returns the offset of the entry, with 0 for "not found"; no entry lies there, as the header
// comes first. If hierarchical is given, it tells which part of the list holds the menu.
std::size_t find_id(SInt16 id, bool *hierarchical)
{
    if (!list_ready())
        return 0;
    bool hier = false;
    const std::size_t at = walk_list(MenuList, [&](std::size_t, MenuHandle m, bool h) {
        // Overwritten for each entry visited. The walk stops at the match, so the value left is
        // that of the entry found.
        hier = h;
        return m && *m && (**m).menuID == id;
    });
    if (hierarchical)
        *hierarchical = at ? hier : false;
    return at;
}

} // namespace lg_menu

/* ---- Menu records --------------------------------------------------------------- */

MenuHandle lg_menu_newmenu(SInt16 menuID, ConstStr255Param menuTitle)
{
    const std::size_t title = menuTitle ? menuTitle[0] : 0;
    // Header, title length byte, title and the closing zero of an empty item list: "File" needs
    // kHeader + 1 + 4 + 1 bytes. The cleared block supplies the closing zero, and a null title
    // counts as an empty one.
    auto menu = reinterpret_cast<MenuHandle>(NewHandleClear(static_cast<Size>(kHeader + 1 + title + 1)));
    if (!menu)
        return nullptr;
    info(menu).menuID = menuID;
    info(menu).menuProc = state.mdef0;
    info(menu).enableFlags = static_cast<SInt32>(kAllEnabled);
    bytes(menu)[kHeader] = static_cast<UInt8>(title);
    if (title)
        std::memcpy(bytes(menu) + kHeader + 1, menuTitle + 1, title);
    // A menu without its companion record would be unusable to the GUI, so failure here undoes the
    // allocation.
    if (!lg_menu_gui_record(menu)) {
        DisposeHandle(reinterpret_cast<Handle>(menu));
        return nullptr;
    }
    return menu;
}

MenuHandle lg_menu_getmenu(SInt16 resourceID)
{
    auto menu = reinterpret_cast<MenuHandle>(GetResource(kMenuType, resourceID));
    if (!menu || !*menu)
        return nullptr;
    // A companion shows that the resource was prepared by an earlier call. Doing it again would
    // read the low half of the procedure's handle as an MDEF id.
    if (lg_menu_gui_find(menu))
        return menu;
    if (record_size(menu) < kHeader + 1)
        return nullptr;
    const SInt16 mdef = mdef_id_of_unresolved(menu);
    Handle proc = lg_resource_get_code_resource(kMdefType, mdef);
    if (!proc && mdef != 0) {
        lg_warning("GetMenu: MDEF %d not found. Using MDEF 0.", mdef);
        proc = lg_resource_get_code_resource(kMdefType, 0);
    }
    if (!proc) {
        lg_warning("GetMenu: MDEF %d not found.", mdef);
        return nullptr;
    }
    info(menu).menuProc = proc;
    /* A record whose title runs past its end gets an empty item list. */
    if (!first_item(menu)) {
        // The title is cut to the bytes that are there, with its length byte corrected to match,
        // and a single zero byte is put behind it as the empty item list.
        const std::size_t title = std::min<std::size_t>(bytes(menu)[kHeader], record_size(menu) - kHeader - 1);
        bytes(menu)[kHeader] = static_cast<UInt8>(title);
        SetHandleSize(reinterpret_cast<Handle>(menu), static_cast<Size>(kHeader + 1 + title + 1));
        if (MemErr != noErr)
            return nullptr;
        bytes(menu)[kHeader + 1 + title] = 0;
    }
    if (!lg_menu_gui_record(menu))
        return nullptr;
    info(menu).enableFlags = static_cast<SInt32>(kAllEnabled);
    const std::size_t end = end_offset(menu);
    // Bytes behind the closing zero are cut off, because open_gap and close_gap take all up to the
    // record's end as the tail to move.
    if (end + 1 < record_size(menu))
        SetHandleSize(reinterpret_cast<Handle>(menu), static_cast<Size>(end + 1));
    bytes(menu)[end] = 0;
    return menu;
}

void lg_menu_disposemenu(MenuHandle menu)
{
    if (!menu)
        return;
    ReleaseResource(reinterpret_cast<Handle>(menu));
    // A menu made by NewMenu is no resource, so ReleaseResource turns it down and the handle is
    // freed here. lg_menu_free comes first, while the handle is still valid.
    if (ResErr == resNotFound || ResErr == -192) {
        lg_menu_free(reinterpret_cast<Handle>(menu));
        DisposeHandle(reinterpret_cast<Handle>(menu));
    }
}

void lg_menu_appendmenu(MenuHandle menu, ConstStr255Param data)
{
    if (!menu || !*menu)
        return;
    for (const Piece &p : parse_items(data, true)) {
        const SInt16 number = static_cast<SInt16>(count_items(menu) + 1);
        if (!insert_item_at(menu, number, p))
            break;
        // A new last item has nothing behind it, so its bit is set or cleared in place, without
        // the shifting that lg_menu_insertmenuitem needs.
        if (number <= 31) {
            if (p.disabled)
                info(menu).enableFlags &= ~static_cast<SInt32>(1u << number);
            else
                info(menu).enableFlags |= static_cast<SInt32>(1u << number);
        }
    }
    mark_size_unknown(menu);
}

void lg_menu_insertmenuitem(MenuHandle menu, ConstStr255Param itemString, SInt16 afterItem)
{
    if (!menu || !*menu)
        return;
    SInt16 after = std::max<SInt16>(afterItem, 0);
    for (const Piece &p : parse_items(itemString, false)) {
        const SInt16 count = count_items(menu);
        // An afterItem of 0 or less inserts at the front, and one at or past the end appends.
        const SInt16 number = static_cast<SInt16>(after >= count ? count + 1 : after + 1);
        if (!insert_item_at(menu, number, p))
            break;
        info(menu).enableFlags =
            static_cast<SInt32>(shift_in(static_cast<UInt32>(info(menu).enableFlags), number, !p.disabled));
        after = number;
    }
    mark_size_unknown(menu);
}

void lg_menu_appendresmenu(MenuHandle menu, ResType theType)
{
    if (!menu || !*menu)
        return;
    for (const std::string &name : resource_names(theType))
        add_named_item(menu, static_cast<SInt16>(count_items(menu) + 1), name);
    CalcMenuSize(menu);
}

void lg_menu_insertresmenu(MenuHandle menu, ResType theType, SInt16 afterItem)
{
    if (!menu || !*menu)
        return;
    const std::vector<std::string> names = resource_names(theType);
    // Each name goes in at the same place and pushes the former ones down, so walking backwards
    // leaves them in ascending order. With afterItem 2 in a longer menu, every name lands as item
    // 3.
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        const SInt16 count = count_items(menu);
        const SInt16 number = static_cast<SInt16>(afterItem >= count ? count + 1 : std::max<SInt16>(afterItem, 0) + 1);
        add_named_item(menu, number, *it);
    }
    CalcMenuSize(menu);
}

void lg_menu_deletemenuitem(MenuHandle menu, SInt16 item)
{
    if (!menu || !*menu)
        return;
    const Item it = item_at(menu, item);
    if (!it)
        return;
    // Takes out the length byte, the text and the four attribute bytes. The enable bits must then
    // close up too, or the items behind would take on their neighbours' states.
    close_gap(menu, it.offset, 1 + it.length + 4);
    info(menu).enableFlags = static_cast<SInt32>(shift_out(static_cast<UInt32>(info(menu).enableFlags), item));
    CalcMenuSize(menu);
}

SInt16 lg_menu_countmitems(MenuHandle menu)
{
    return count_items(menu);
}

// Asks the menu's own definition procedure for the size, which it stores in menuWidth and
// menuHeight of the record. MDEF 0 uses neither the rectangle nor the point for this message.
void lg_menu_calcmenusize(MenuHandle menu)
{
    if (!menu || !*menu || !info(menu).menuProc)
        return;
    Rect r{};
    SInt16 item = 0;
    call_mdef(kMdSize, menu, &r, Point{0, 0}, &item);
}

/* ---- Item attributes ---------------------------------------------------------- */

void lg_menu_getmenuitemtext(MenuHandle menu, SInt16 item, StringPtr itemString)
{
    if (!itemString)
        return;
    // Set first, so that a missing menu or item gives an empty string.
    itemString[0] = 0;
    if (!menu || !*menu)
        return;
    const Item it = item_at(menu, item);
    if (!it)
        return;
    itemString[0] = it.length;
    std::memcpy(itemString + 1, it.text, it.length);
}

void lg_menu_setmenuitemtext(MenuHandle menu, SInt16 item, ConstStr255Param itemString)
{
    /* An item's text is never empty: its length byte would end the list. */
    if (!menu || !*menu || !itemString || itemString[0] == 0)
        return;
    const Item it = item_at(menu, item);
    if (!it)
        return;
    if (it.length == itemString[0] && std::memcmp(it.text, itemString + 1, it.length) == 0)
        return;
    const std::size_t old_len = it.length, new_len = itemString[0];
    if (new_len > old_len) {
        // The gap opens right behind the length byte, so the old text and the attributes move up
        // together and the new text then overwrites what it needs. Going from "Undo" to "Redo All"
        // opens 8 - 4 = 4 bytes. The text pointer in the found item is stale from here on.
        if (!open_gap(menu, it.offset + 1, new_len - old_len))
            return;
    } else if (new_len < old_len) {
        close_gap(menu, it.offset + 1, old_len - new_len);
    }
    bytes(menu)[it.offset] = static_cast<UInt8>(new_len);
    std::memcpy(bytes(menu) + it.offset + 1, itemString + 1, new_len);
    mark_size_unknown(menu);
}

void lg_menu_getitemcmd(MenuHandle menu, SInt16 item, CharParameter *cmdChar)
{
    if (cmdChar)
        *cmdChar = get_field(menu, item, 2);
}

void lg_menu_setitemcmd(MenuHandle menu, SInt16 item, CharParameter cmdChar)
{
    set_field(menu, item, 2, upper(static_cast<UInt8>(cmdChar)));
}

void lg_menu_getitemicon(MenuHandle menu, SInt16 item, SInt16 *iconIndex)
{
    if (iconIndex)
        *iconIndex = get_field(menu, item, 1);
}

void lg_menu_setitemicon(MenuHandle menu, SInt16 item, SInt16 iconIndex)
{
    set_field(menu, item, 1, static_cast<UInt8>(iconIndex));
}

void lg_menu_getitemmark(MenuHandle menu, SInt16 item, CharParameter *markChar)
{
    if (markChar)
        *markChar = get_field(menu, item, 3);
}

void lg_menu_setitemmark(MenuHandle menu, SInt16 item, CharParameter markChar)
{
    // In an item whose key is kKeySubmenu this byte is the submenu's id, so setting a mark there
    // changes which menu the item opens.
    set_field(menu, item, 3, static_cast<UInt8>(markChar));
}

void lg_menu_checkitem(MenuHandle menu, SInt16 item, Boolean checked)
{
    lg_menu_setitemmark(menu, item, checked ? kCheckMark : 0);
}

void lg_menu_getitemstyletrap(MenuHandle menu, SInt16 item, SInt16 *chStyle)
{
    if (chStyle)
        *chStyle = get_field(menu, item, 4);
}

void lg_menu_setitemstyle(MenuHandle menu, SInt16 item, StyleParameter chStyle)
{
    set_field(menu, item, 4, static_cast<UInt8>(chStyle));
}

void lg_menu_enableitem(MenuHandle menu, SInt16 item)
{
    // Item 0 stands for the whole menu and needs no item to exist. Numbers above 31 have no bit
    // and are ignored.
    if (!menu || !*menu || item < 0 || item > 31 || (item > 0 && !item_at(menu, item)))
        return;
    const SInt32 flags = info(menu).enableFlags | static_cast<SInt32>(1u << item);
    if (flags == info(menu).enableFlags)
        return;
    info(menu).enableFlags = flags;
    CalcMenuSize(menu);
}

void lg_menu_disableitem(MenuHandle menu, SInt16 item)
{
    if (!menu || !*menu || item < 0 || item > 31 || (item > 0 && !item_at(menu, item)))
        return;
    const SInt32 flags = info(menu).enableFlags & ~static_cast<SInt32>(1u << item);
    if (flags == info(menu).enableFlags)
        return;
    info(menu).enableFlags = flags;
    CalcMenuSize(menu);
}

/* ---- The menu bar ------------------------------------------------------------------ */

void lg_menu_initmenus()
{
    // Tells the resource loader how the record's fields are widened in memory. This has to come
    // before the first menu resource is loaded.
    lg_darudivo_align_resource(kMenuType, kMenuInfoLayout);
    state.mdef0 = lg_darudivo_code_resource(kMdefType, 0, lg_darudivo_passtr("MDEF 0"),
                                            reinterpret_cast<ProcPtr>(&lg_menu_mdef0));
    state.mbdf0 = lg_darudivo_code_resource(kMbdfType, 0, lg_darudivo_passtr("MBDF 0"),
                                            reinterpret_cast<ProcPtr>(&lg_menu_mbdf0));
    // A later call keeps the menus already in the bar. It goes back to the built-in bar procedure
    // and sends it the initialise message again.
    if (state.initialised && list_ready()) {
        put16(MenuList, 4, 0);
        call_mbdf(kMbInit, 0, 0);
        return;
    }
    MenuFlash = 3;
    TheMenu = 0;
    MenuDisable = 0;
    MenuHook = nullptr;
    MBarHook = nullptr;
    MBarEnable = 0;
    TopMenuItem = 0;
    AtMenuBottom = 0;
    state.pulled = nullptr;
    state.choice = 0;
    if (!state.save_loc)
        state.save_loc = NewHandleClear(168);
    if (!state.switcher)
        state.switcher = new_empty_list();
    MenuList = new_empty_list();
    if (!MenuList)
        lg_error("InitMenus: out of memory");
    if (MenuCInfo)
        DisposeHandle(reinterpret_cast<Handle>(MenuCInfo));
    // The table starts with an entry of white colours and an end entry with id -99, at which
    // lg_menu_getmcentry and lg_menu_setmcentries stop.
    MenuCInfo = reinterpret_cast<MCTableHandle>(NewHandleClear(2 * sizeof(MCEntry)));
    if (MenuCInfo) {
        MCEntry *e = *MenuCInfo;
        e[0].mctRGB2 = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
        e[0].mctRGB4 = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
        e[1].mctID = -99;
    }
    state.initialised = true;
    call_mbdf(kMbInit, 0, 0);
}

void lg_menu_initprocmenu(SInt16 resID)
{
    if (!list_ready())
        return;
    // An id without a resource leaves the present procedure in charge, and that one gets the
    // initialise message.
    if (lg_resource_get_code_resource(kMbdfType, resID))
        put16(MenuList, 4, resID);
    call_mbdf(kMbInit, 0, 0);
}

void lg_menu_insertmenu(MenuHandle menu, SInt16 beforeID)
{
    // A menu whose id is already in either part of the list is not inserted again.
    if (!menu || !*menu || !list_ready() || find_id(info(menu).menuID))
        return;
    std::size_t at = 0;
    if (beforeID == -1) {
        const std::size_t hh = hier_header(MenuList);
        const SInt16 last_h = get16(MenuList, hh);
        // New hierarchical menus go behind the last one: past that part's header and the entries
        // it counts.
        at = hh + kEntry + static_cast<std::size_t>(last_h);
        if (!insert_bytes(MenuList, at, kEntry))
            return;
        put16(MenuList, hh, static_cast<SInt16>(last_h + kEntry));
    } else {
        bool hier = false;
        const std::size_t before = beforeID ? find_id(beforeID, &hier) : 0;
        const SInt16 last = get16(MenuList, 0);
        // The new menu goes before the named one if that is in the bar. Otherwise it goes behind
        // the last bar menu, or right after the header if the bar is empty; a beforeID of 0, an
        // unknown id and a hierarchical menu's id all end up there.
        at = before && !hier ? before : (last > 0 ? static_cast<std::size_t>(last) + kEntry : kListHeader);
        if (!insert_bytes(MenuList, at, kEntry))
            return;
        // The header is changed only once the room exists, so running out of memory leaves the
        // list as it was.
        put16(MenuList, 0, static_cast<SInt16>(last > 0 ? last + kEntry : kListHeader));
    }
    std::memcpy(*MenuList + at, &menu, sizeof menu);
    call_mbdf(kMbCalc, 0, static_cast<std::intptr_t>(at));
}

// Takes the menu out of the list only. The menu record stays valid, and disposing of it is left to
// the program.
void lg_menu_deletemenu(SInt16 menuID)
{
    bool hier = false;
    const std::size_t at = find_id(menuID, &hier);
    if (!at)
        return;
    if (TheMenu == menuID)
        TheMenu = 0;
    if (hier) {
        const std::size_t hh = hier_header(MenuList);
        put16(MenuList, hh, static_cast<SInt16>(get16(MenuList, hh) - kEntry));
    } else {
        const SInt16 last = get16(MenuList, 0);
        put16(MenuList, 0, static_cast<SInt16>(last - kEntry >= kListHeader ? last - kEntry : 0));
    }
    remove_bytes(MenuList, at, kEntry);
    call_mbdf(kMbCalc, 0, 0);
}

void lg_menu_clearmenubar()
{
    if (!MenuList)
        return;
    // Cuts the list back to its two headers, so hierarchical menus leave it too. The menu records
    // themselves are not disposed.
    SetHandleSize(MenuList, static_cast<Size>(kListHeader + kEntry));
    if (MemErr == noErr)
        std::memset(*MenuList, 0, kListHeader + kEntry);
    TheMenu = 0;
}

Handle lg_menu_getmenubar()
{
    if (!MenuList)
        return nullptr;
    Handle copy = MenuList;
    // HandToHand replaces the local variable with a new handle, so the caller gets a copy of its
    // own, and MenuList is untouched.
    if (HandToHand(&copy) != noErr)
        return nullptr;
    return copy;
}

void lg_menu_setmenubar(Handle menuList)
{
    if (!menuList || !*menuList || !MenuList || !list_sound(menuList))
        return;
    const Size size = GetHandleSize(menuList);
    SetHandleSize(MenuList, size);
    if (MemErr != noErr)
        return;
    // The contents are copied and the handle is not adopted: MenuList keeps its identity and the
    // caller still owns menuList. Both are dereferenced only after the resize, which may have
    // moved blocks.
    std::memmove(*MenuList, *menuList, static_cast<std::size_t>(size));
}

Handle lg_menu_getnewmbar(SInt16 menuBarID)
{
    Handle mbar = GetResource(kMbarType, menuBarID);
    if (!mbar || !*mbar || GetHandleSize(mbar) < 2)
        return nullptr;
    /* The resource's count and ids, big-endian; copied before GetMenu can
     * move or purge it. */
    const auto *raw = reinterpret_cast<const UInt8 *>(*mbar);
    const std::size_t size = static_cast<std::size_t>(GetHandleSize(mbar));
    std::vector<SInt16> ids;
    const int count = static_cast<SInt16>(raw[0] << 8 | raw[1]);
    // The test is on the last byte of each id, so a resource shorter than its count promises gives
    // the ids it really holds. With count 3 in 6 bytes, two ids are read.
    for (int i = 0; i < count && 2 + 2 * static_cast<std::size_t>(i) + 1 < size; ++i)
        ids.push_back(static_cast<SInt16>(raw[2 + 2 * i] << 8 | raw[3 + 2 * i]));
    Handle fresh = new_empty_list();
    if (!fresh)
        return nullptr;
    // InsertMenu works on MenuList, so the new list takes its place while it is filled. The real
    // list must be back before returning; the bar on screen changes only when the program calls
    // SetMenuBar.
    Handle saved = MenuList;
    MenuList = fresh;
    for (SInt16 id : ids)
        if (MenuHandle m = GetMenu(id))
            InsertMenu(m, 0);
    fresh = MenuList;
    MenuList = saved;
    return fresh;
}

MenuHandle lg_menu_getmenuhandle(SInt16 menuID)
{
    const std::size_t at = find_id(menuID);
    return at ? menu_at(MenuList, at) : nullptr;
}

void lg_menu_invalmenubar()
{
    lg_event_set_menu_bar_update();
}

void lg_menu_hilitemenu(SInt16 menuID)
{
    if (!list_ready())
        return;
    if (TheMenu != 0) {
        // The old title is switched off first, so at most one is highlighted. If the new id is not
        // in the list, none is.
        call_mbdf(kMbHilite, 0, static_cast<std::intptr_t>(find_id(TheMenu)));
        TheMenu = 0;
    }
    if (menuID == 0)
        return;
    const std::size_t at = find_id(menuID);
    if (!at)
        return;
    // The entry's offset travels in the low 24 bits and the "on" flag above them: offset 0x1A is
    // sent as 0x0100001A. The "off" message above is the bare offset. lg_menu_mbdf0 takes the two
    // apart again.
    call_mbdf(kMbHilite, 0, static_cast<std::intptr_t>((at & 0xFFFFFF) | (1u << 24)));
    TheMenu = menuID;
}

void lg_menu_flashmenubar(SInt16 menuID)
{
    if (menuID == 0)
        gui_app_set(kGaFlashMenuBar);
    else
        HiliteMenu(menuID);
}

void lg_menu_setmenuflash(SInt16 count)
{
    MenuFlash = count;
}

/* ---- Choosing ------------------------------------------------------------------------- */

SInt32 lg_menu_menukey(CharParameter ch)
{
    if (!list_ready())
        return 0;
    const UInt8 key = upper(static_cast<UInt8>(ch));
    // The Menu Manager uses these values in the key byte for submenus and special item forms, so a
    // typed control character must not match them.
    if (key >= 27 && key <= 31)
        return 0;
    MenuHandle found = nullptr;
    SInt16 found_item = 0;
    auto search = [&](MenuHandle m) {
        const SInt16 n = count_items(m);
        for (SInt16 i = 1; i <= n; ++i)
            if (item_at(m, i).key == key) {
                found = m;
                found_item = i;
                return true;
            }
        return false;
    };
    /* The bar, from the last menu to the first. */
    const SInt16 last = get16(MenuList, 0);
    // The offset is a signed long because the last step goes below the header, where an unsigned
    // one would wrap round. Going backwards, the rightmost menu wins when two share a key.
    for (long at = last; last > 0 && at >= static_cast<long>(kListHeader) && !found; at -= static_cast<long>(kEntry))
        if (MenuHandle m = menu_at(MenuList, static_cast<std::size_t>(at)); m && *m)
            search(m);
    SInt16 top_id = found ? info(found).menuID : 0;
    bool hierarchical = false;
    if (!found) {
        // Hierarchical menus are searched only when the bar has no match. The walk ends as soon as
        // the callback returns true.
        walk_list(MenuList, [&](std::size_t, MenuHandle m, bool hier) { return hier && m && *m && search(m); });
        hierarchical = found != nullptr;
    }
    if (!found)
        return 0;
    if (hierarchical) {
        /* Up through the hierarchical menus to a menu of the bar. */
        SInt16 id = info(found).menuID;
        top_id = 0;
        // Each round looks for the menu with an item that opens id, and stops once that menu is in
        // the bar. If menu 130 of the bar opens 200 and the key is in 200, the title of 130 is
        // highlighted. The limit of 64 ends the search when submenus name each other in a circle.
        for (int guard = 0; guard < 64 && !top_id; ++guard) {
            SInt16 parent = 0;
            bool parent_in_bar = false;
            walk_list(MenuList, [&](std::size_t, MenuHandle m, bool hier) {
                if (!m || !*m || info(m).menuID == id)
                    return false;
                const SInt16 n = count_items(m);
                for (SInt16 i = 1; i <= n; ++i) {
                    const Item it = item_at(m, i);
                    if (it.key == kKeySubmenu && it.mark == static_cast<UInt8>(id)) {
                        parent = info(m).menuID;
                        parent_in_bar = !hier;
                        return true;
                    }
                }
                return false;
            });
            // A submenu that no item opens has no title to highlight, but its item can still be
            // chosen.
            if (!parent)
                break;
            if (parent_in_bar)
                top_id = parent;
            id = parent;
        }
    }
    const SInt32 result = static_cast<SInt32>(info(found).menuID) << 16 | static_cast<UInt16>(found_item);
    const UInt32 flags = static_cast<UInt32>(info(found).enableFlags);
    // The first match decides: if it is disabled or suppressed, the result is 0 and no other menu
    // is tried. The refused choice is kept for lg_menu_menuchoice.
    if (!(flags & 1) || (found_item < 32 && !(flags & (1u << found_item))) ||
        (found_item < 128 && lg_menu_item_suppressed(found, found_item))) {
        MenuDisable = result;
        return 0;
    }
    if (top_id)
        HiliteMenu(top_id);
    return result;
}

SInt32 lg_menu_menuselect(Point startPt)
{
    /* The program has adjusted its menus for the press that brought it
     * here: the GUI posts the pane now, with the states it gave them. */
    gui_menu_event_release();
    // With nothing waiting to be tracked, the GUI has done the tracking itself and its recorded
    // choice is the answer. It is handed out once and then cleared.
    if (!state.pulled) {
        const SInt32 chosen = state.choice;
        state.choice = 0;
        return chosen;
    }
    MenuHandle menu = state.pulled;
    // Cleared at once, so that none of the returns below leaves the menu waiting for a later call.
    state.pulled = nullptr;
    const SInt32 hit = call_mbdf(kMbHit, 0, 0);
    (void)hit;
    if (!menu || !*menu)
        return 0;
    HiliteMenu(info(menu).menuID);
    const std::size_t at = find_id(info(menu).menuID);
    call_mbdf(kMbRect, 0, static_cast<std::intptr_t>(at));
    if (!is_mdef0(menu) || info(menu).menuWidth < 0 || info(menu).menuHeight < 0)
        CalcMenuSize(menu);
    Rect rect{startPt.v, startPt.h, static_cast<SInt16>(startPt.v + info(menu).menuHeight),
              static_cast<SInt16>(startPt.h + info(menu).menuWidth)};
    if (MenuGuiHandle c = lg_menu_gui_find(menu))
        (*c)->position = startPt;
    if (MBarHook) {
        const SInt32 cancel = reinterpret_cast<SInt32 (*)(Rect *)>(MBarHook)(&rect);
        // The hook gets the menu's rectangle before anything is drawn, and a non-zero low byte in
        // its answer cancels the menu.
        if (cancel & 0xFF)
            return 0;
    }
    bool in_hier = false;
    find_id(info(menu).menuID, &in_hier);
    // A menu of the bar with its own definition procedure is tracked like a classic pull-down,
    // which ends at the first release. The others get the window that stays up.
    const bool own_bar_mdef = !in_hier && at && !is_mdef0(menu);
    return track(menu, rect, !own_bar_mdef);
}

SInt32 lg_menu_popupmenuselect(MenuHandle menu, SInt16 top, SInt16 left, SInt16 popUpItem)
{
    if (!menu || !*menu)
        return 0;
    if (info(menu).menuWidth < 0 || info(menu).menuHeight < 0)
        CalcMenuSize(menu);
    if (count_items(menu) > kMaxListedItems)
        return lg_menu_choose_from_list(menu, top, left, popUpItem);
    Rect rect{};
    SInt16 item = popUpItem;
    // The procedure fills rect so that popUpItem comes to lie at the given point, and the two
    // low-memory globals then take over its top and bottom.
    call_mdef(kMdPopUp, menu, &rect, Point{top, left}, &item);
    TopMenuItem = rect.top;
    AtMenuBottom = rect.bottom;
    return track(menu, rect, false);
}

SInt32 lg_menu_menuchoice()
{
    // Holds the last choice refused by finish_choice or lg_menu_menukey, or the one MDEF 0 last
    // reported for its choose message.
    return MenuDisable;
}

SInt32 lg_menu_recorded_choice()
{
    return state.choice;
}

// Drops a menu still waiting for MenuSelect, which would otherwise use the handle after the menu
// has gone.
void lg_menu_forget(MenuHandle menu)
{
    if (state.pulled == menu)
        state.pulled = nullptr;
}

void lg_menu_record_choice(SInt32 choice)
{
    state.choice = choice;
}

void lg_menu_record_menu(std::intptr_t gui)
{
    auto *gm = reinterpret_cast<gui_menu *>(gui);
    auto menu = static_cast<MenuHandle>(gm ? gui_menu_handle(gm) : nullptr);
    /* Menus that the GUI shows itself need no tracking here. */
    if (!menu || !*menu || is_mdef0(menu) || described(menu))
        return;
    state.pulled = menu;
}

Boolean lg_menu_systemedit(SInt16)
{
    return false;
}

void lg_menu_systemmenu(SInt32) {}

/* ---- Colour table --------------------------------------------------------------------- */

MCTableHandle lg_menu_getmcinfo()
{
    if (!MenuCInfo)
        return nullptr;
    // The caller gets a copy of its own, to be freed with lg_menu_disposemcinfo.
    Handle copy = reinterpret_cast<Handle>(MenuCInfo);
    if (HandToHand(&copy) != noErr)
        return nullptr;
    return reinterpret_cast<MCTableHandle>(copy);
}

void lg_menu_setmcinfo(MCTableHandle table)
{
    if (!table) {
        MemErr = -115;
        return;
    }
    // The copy is made before the old table is freed, so failure leaves the present colours in
    // force, and passing MenuCInfo itself works too.
    Handle copy = reinterpret_cast<Handle>(table);
    if (HandToHand(&copy) != noErr)
        return;
    if (MenuCInfo)
        DisposeHandle(reinterpret_cast<Handle>(MenuCInfo));
    MenuCInfo = reinterpret_cast<MCTableHandle>(copy);
}

void lg_menu_disposemcinfo(MCTableHandle table)
{
    if (table)
        DisposeHandle(reinterpret_cast<Handle>(table));
}

namespace {

// The number of entries the block has room for, the end entry included.
std::size_t mc_count()
{
    if (!MenuCInfo || !*MenuCInfo)
        return 0;
    return static_cast<std::size_t>(GetHandleSize(reinterpret_cast<Handle>(MenuCInfo))) / sizeof(MCEntry);
}

} // namespace

// Looks no further than the end entry, which is returned only when its own id, -99, is asked for.
// The pointer leads into the table's block and goes stale once the table is resized or replaced.
MCEntryPtr lg_menu_getmcentry(SInt16 menuID, SInt16 menuItem)
{
    const std::size_t n = mc_count();
    for (std::size_t i = 0; i < n; ++i) {
        MCEntry &e = (*MenuCInfo)[i];
        if (e.mctID == -99)
            return menuID == -99 ? &e : nullptr;
        if (e.mctID == menuID && e.mctItem == menuItem)
            return &e;
    }
    return nullptr;
}

void lg_menu_setmcentries(SInt16 numEntries, MCTablePtr entries)
{
    if (!entries || !MenuCInfo)
        return;
    for (SInt16 k = 0; k < numEntries; ++k) {
        // Copied out first, because growing the table below can move memory, possibly the block
        // that entries points into.
        const MCEntry in = entries[k];
        if (in.mctID == -99)
            continue;
        if (MCEntryPtr e = GetMCEntry(in.mctID, in.mctItem)) {
            *e = in;
            continue;
        }
        const std::size_t n = mc_count();
        std::size_t end = 0;
        while (end < n && (*MenuCInfo)[end].mctID != -99)
            ++end;
        if (end == n)
            return;
        // Room for the entries before the end, the new one and the end entry. With the end entry
        // at index 1 the table grows to 3 entries: the end entry moves to 2 and the new one takes
        // 1.
        SetHandleSize(reinterpret_cast<Handle>(MenuCInfo), static_cast<Size>((end + 2) * sizeof(MCEntry)));
        if (MemErr != noErr)
            return;
        (*MenuCInfo)[end + 1] = (*MenuCInfo)[end];
        (*MenuCInfo)[end] = in;
    }
}

/* ---- Extensions -------------------------------------------------------------------------- */

void lg_darudivo_menu_list_count(Handle menuList, SInt16 *barMenus, SInt16 *hierMenus)
{
    SInt16 bar = 0, hier = 0;
    walk_list(menuList, [&](std::size_t, MenuHandle, bool h) {
        ++(h ? hier : bar);
        // False keeps the walk going, so every entry is counted.
        return false;
    });
    if (barMenus)
        *barMenus = bar;
    if (hierMenus)
        *hierMenus = hier;
}

// Counts entries from 1 across the whole list, null ones included. An index out of range gives
// offset 0 and a null menu.
SInt16 lg_darudivo_get_ind_menu_from_menu_list(Handle menuList, SInt16 index, MenuHandle *menu)
{
    SInt16 n = 0;
    MenuHandle found = nullptr;
    const std::size_t at = walk_list(menuList, [&](std::size_t, MenuHandle m, bool) {
        if (++n != index)
            return false;
        found = m;
        return true;
    });
    if (menu)
        *menu = found;
    return static_cast<SInt16>(at);
}

void lg_menu_ignore_mdefs()
{
    state.ignore_mdefs = true;
}

/* ---- The built-in definition procedures ---------------------------------------------- */

SInt32 lg_menu_mbdf0(SInt16, SInt16 message, SInt16, std::intptr_t parameter2)
{
    switch (message) {
    case kMbHit:
        // Menus are drawn by the GUI, so this procedure only reports the waiting menu's entry and
        // passes on highlighting. The other messages have nothing to do and return 0.
        return state.pulled ? static_cast<SInt32>(find_id(info(state.pulled).menuID)) : 0;
    case kMbHilite: {
        const std::size_t at = static_cast<std::size_t>(parameter2) & 0xFFFFFF;
        const bool on = (static_cast<UInt32>(parameter2) >> 24) != 0;
        if (gui_menu *gm = gui_menu_at(at))
            gui_menu_set(gm, kGmHilite, on ? 1 : 0);
        return 0;
    }
    default: return 0;
    }
}

namespace {

/* The GUI's height of an item (0 text, 2 separator, 16/32 icons). */
SInt16 item_height(gui_menu *gm, const Item &it)
{
    // An item whose whole text is one hyphen is a separator, even if it has an icon. The key byte
    // tells small icons from large ones.
    int kind = 0;
    if (it.length == 1 && it.text[0] == '-')
        kind = 2;
    else if (it.icon)
        kind = (it.key == kKeySmallIcon || it.key == kKeySicn) ? 16 : 32;
    return static_cast<SInt16>(gui_menu_get(gm, kGmItemHeight, kind));
}

} // namespace

void lg_menu_mdef0(SInt16 message, MenuHandle menu, Rect *menuRect, Point hitPt, SInt16 *whichItem)
{
    MenuGuiHandle companion = lg_menu_gui_record(menu);
    gui_menu *gm = companion ? (*companion)->guiMenu : nullptr;
    switch (message) {
    case kMdDraw:
        if (companion && gm) {
            (*companion)->shown = 1;
            lg_window_menu_show(gm, Point{menuRect->top, menuRect->left});
        }
        break;
    // There is no hit test: the GUI has followed the mouse itself, so the answer is the item half
    // of the recorded choice.
    case kMdChoose:
        *whichItem = static_cast<SInt16>(state.choice & 0xFFFF);
        MenuDisable = state.choice;
        break;
    case kMdSize: {
        if (!gm)
            break;
        gui_menu_set(gm, kGmClear);
        int height = 0, width = 0;
        bool any_mark = false;
        const SInt16 n = count_items(menu);
        GrafPtr port = nullptr;
        GetPort(&port);
        for (SInt16 i = 1; i <= n; ++i) {
            // Suppressed items take no space but keep their numbers, so the items behind them are
            // not renumbered.
            if (i < 128 && lg_menu_item_suppressed(menu, i))
                continue;
            const Item it = item_at(menu, i);
            height += item_height(gm, it);
            Str255 text;
            text[0] = it.length;
            std::memcpy(text + 1, it.text, it.length);
            // A command key adds another 20, and a mark anywhere in the menu adds 10 once to the
            // widest line. A text 30 wide with a key needs 30 + 20 + 20 = 70, or 80 when some item
            // is marked.
            int w = (port ? StringWidth(text) : 0) + 20;
            if (it.key && it.key != kKeySubmenu && it.key != kKeyLargeIcon && it.key != kKeySmallIcon)
                w += 20;
            width = std::max(width, w);
            // In a submenu item the mark byte is a menu id and is not drawn as a mark, so it needs
            // no room.
            any_mark = any_mark || (it.mark && it.key != kKeySubmenu);
        }
        height += static_cast<int>(gui_menu_get(gm, kGmItemHeight, 1));
        if (any_mark)
            width += 10;
        // The record's fields are 16 bits wide. Without the limit, a huge menu could get a
        // negative size, which means "unknown" here.
        info(menu).menuHeight = static_cast<SInt16>(std::min(height, 32767));
        info(menu).menuWidth = static_cast<SInt16>(std::min(width, 32767));
        break;
    }
    case kMdPopUp: {
        // Adds up the heights of the items above the wanted one, so that the menu can be raised by
        // that much and the item ends up at the point.
        int above = 0;
        const SInt16 item = *whichItem;
        for (SInt16 i = 1; i < item; ++i) {
            if (i < 128 && lg_menu_item_suppressed(menu, i))
                continue;
            const Item it = item_at(menu, i);
            if (!it)
                break;
            above += item_height(gm, it);
        }
        const int extra = gm ? static_cast<int>(gui_menu_get(gm, kGmItemHeight, 1)) : 0;
        // Half of the menu's extra height lies above the first item. For item 3 with items 18
        // high, extra 8 and a point at v 200, the top is 200 - (36 + 4) = 160.
        menuRect->top = static_cast<SInt16>(hitPt.v - (above + extra / 2));
        menuRect->left = hitPt.h;
        menuRect->bottom = static_cast<SInt16>(menuRect->top + info(menu).menuHeight);
        menuRect->right = static_cast<SInt16>(menuRect->left + info(menu).menuWidth);
        break;
    }
    // These two messages are accepted and ignored; any other unknown number is reported as an
    // error.
    case 4:
    case 5: break;
    default: lg_error("lg_menu_mdef0: %hd, undefined message", message);
    }
}
