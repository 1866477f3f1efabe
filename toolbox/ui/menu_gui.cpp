/* The menus shown as GUI menus: the companion of each menu that holds its
 * GUI menu, DrawMenuBar as GUI menu-bar updates, the items given to a GUI
 * menu when the user opens it (with their accelerator labels and icons),
 * menus described item by item, and the callbacks by which the GUI reports
 * what the user did. */
#include "toolbox/ui/menu.h"

#include "toolbox/ui/menu_internal.h"

#include <mac/Memory.h>
#include <mac/Resources.h>

#include "toolbox/core/base.h"
#include "toolbox/core/host.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/gui/adb.h"
#include "toolbox/gui/events.h"
#include "toolbox/gui/gui.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

using namespace lg_menu;

namespace {

constexpr ResType kIconType = 0x49434F4E; /* 'ICON' */
constexpr ResType kSicnType = 0x5349434E; /* 'SICN' */
constexpr ResType kMstrType = 0x6D737472; /* 'mstr' */

// Marks a companion whose items come from the menu record itself. It is not a real handle, so code
// must test for it before following the chain; nullptr means something else, a described menu with
// no descriptions yet.
const Handle kOrdinary = reinterpret_cast<Handle>(-1);

Handle companions = nullptr; /* newest first */
// May be null, in which case lg_menu_fill_default_menubar does nothing.
LgDefaultMenuBarProc default_menubar = nullptr;

/* A description as the caller gives it. */
struct ItemDescription {
    SInt16 item;
    UInt8 enabled;
    UInt8 spare1;
    UInt32 iconType;
    SInt16 iconID;
    SInt16 mark;
    // A Pascal string belonging to the caller; storing a description copies the characters and
    // clears this pointer.
    const unsigned char *text;
    // Bits read by generate_described: 0x100 Command, 0x200 Shift, 0x800 Option, 0x1000 Control.
    UInt16 modifiers;
    // With bit 0x1000 set, the whole value is looked up in kFunctionKeys; otherwise the low byte
    // is the character and 0 means no key.
    UInt16 key;
    UInt8 style;
    UInt8 spare2;
    SInt16 submenu;
    UInt32 spare3;
};

/* A stored description: its link, the fields and a copy of the text. */
struct StoredDescription {
    // Null ends the chain, which is kept in rising item order without duplicates.
    Handle next;
    ItemDescription d;
    Str255 text;
};

struct FunctionKey {
    UInt16 code;
    const char *label;
};
// The entry with code 0 ends the table, and the search in generate_described relies on it.
constexpr FunctionKey kFunctionKeys[] = {
    {0x107A, "F1"},  {0x1078, "F2"},  {0x1063, "F3"},  {0x1076, "F4"},  {0x1060, "F5"},
    {0x1061, "F6"},  {0x1062, "F7"},  {0x1064, "F8"},  {0x1065, "F9"},  {0x106D, "F10"},
    {0x1067, "F11"}, {0x106F, "F12"}, {0x1069, "F13"}, {0x106B, "F14"}, {0x1071, "F15"},
    {0, nullptr}};

MenuGuiPtr rec(MenuGuiHandle c)
{
    return *c;
}

std::string c_string(const UInt8 *pascal)
{
    return std::string(reinterpret_cast<const char *>(pascal + 1), pascal[0]);
}

std::string title_of(MenuHandle menu)
{
    return c_string((**menu).menuData);
}

/* The name of the modifier key with the given virtual key code. */
std::string modifier_name(UInt8 code)
{
    // Zeroed first, so a code for which nothing is written gives an empty name.
    Str255 name{};
    lg_adb_modifier_name(code, name);
    return c_string(name);
}

/* The modifier characters of a label, renamed: 17 Command, 255 Shift,
 * 254 Option, 239 Control. Only the modifier prefix is renamed; the key
 * itself stays what it is, even when it is one of those letters. */
std::string accelerator(const std::vector<UInt8> &modifiers, const std::string &key)
{
    std::string out;
    for (UInt8 m : modifiers) {
        switch (m) {
        case 17: out += modifier_name(0x37); break;
        case 255: out += modifier_name(0x38); break;
        case 254: out += modifier_name(0x3A); break;
        case 239: out += modifier_name(0x3B); break;
        default: out.push_back(static_cast<char>(m)); break;
        }
    }
    return out + key;
}

/* A key shown beside Command: a letter, digit or punctuation, Mac Roman's
 * letters and signs above 127 among them; the codes below the space
 * (submenus, icons, function keys) show alone. */
bool command_key(UInt8 key)
{
    // The test for 0x80 and up is needed because the C locale's character classes cover ASCII
    // only. UInt8 keeps the argument within the range these functions accept.
    return std::isalnum(key) || std::ispunct(key) || key >= 0x80;
}

/* An icon resource as the GUI's one-bit image. */
struct Icon {
    std::vector<std::uint8_t> bits;
    int size = 0, row = 0;
};

// A missing or short resource gives an empty Icon, which append passes on as a null image of size
// 0, so the item still appears without its picture.
Icon load_icon(ResType type, SInt16 id)
{
    Icon icon;
    Handle h = GetResource(type, id);
    if (!h || !*h)
        return icon;
    // A SICN is read as 16 by 16 pixels, 2 bytes a row and 32 in all; an ICON as 32 by 32, 4 bytes
    // a row and 128 in all. A longer resource is accepted, but only its first image is used.
    const int size = type == kSicnType ? 16 : 32;
    const int row = size / 8;
    if (GetHandleSize(h) < static_cast<Size>(size * row))
        return icon;
    // The bits are copied out because the resource's block is relocatable and a pointer into it
    // would not outlast later Toolbox calls.
    icon.bits.assign(reinterpret_cast<const std::uint8_t *>(*h), reinterpret_cast<const std::uint8_t *>(*h) + size * row);
    icon.size = size;
    icon.row = row;
    return icon;
}

void append(gui_menu *gm, const std::string &label, bool enabled, const std::string &accel, UInt8 mark, UInt8 style,
            const Icon &icon, gui_menu *submenu, SInt32 choice)
{
    // The item borrows pointers from label, accel and icon. They hold good during the kGmAppend
    // call, but not after the caller's loop pass ends.
    GuiMenuItem item{label.c_str(),
                     enabled ? 1 : 0,
                     accel.c_str(),
                     mark,
                     style,
                     icon.bits.empty() ? nullptr : icon.bits.data(),
                     icon.size,
                     icon.row,
                     submenu,
                     choice};
    gui_menu_set(gm, kGmAppend, reinterpret_cast<std::intptr_t>(&item));
}

// Looks up without creating: a menu that is not found or has no companion yet gives null, and the
// item is then appended without a submenu.
gui_menu *gui_of_id(SInt16 id)
{
    MenuHandle m = GetMenuHandle(id);
    MenuGuiHandle c = m ? lg_menu_gui_find(m) : nullptr;
    return c ? rec(c)->guiMenu : nullptr;
}

void generate_ordinary(MenuHandle menu, gui_menu *gm)
{
    const SInt16 n = count_items(menu);
    const UInt32 flags = static_cast<UInt32>((**menu).enableFlags);
    const SInt16 id = (**menu).menuID;
    for (SInt16 i = 1; i <= n; ++i) {
        // A hidden item is skipped but keeps its number, so the choices of the items after it do
        // not shift.
        if (i < 128 && lg_menu_item_suppressed(menu, i))
            continue;
        const Item it = item_at(menu, i);
        if (!it)
            break;
        // it.text points into the relocatable menu record, so the label is copied before the
        // lookups and resource loads below can move that record.
        std::string label(reinterpret_cast<const char *>(it.text), it.length);
        // Bit 0 enables the whole menu and bits 1 to 31 the single items: flags of 5 enable item 2
        // but not item 1. Items from 32 up have no bit and count as enabled.
        const bool enabled = i < 32 ? (flags & 1) && (flags & (1u << i)) : true;
        gui_menu *submenu = nullptr;
        UInt8 key = it.key;
        UInt8 mark = it.mark;
        if (key == kKeySubmenu) {
            // With this key the mark byte holds the submenu's menu ID, not a mark character.
            MenuHandle sub = GetMenuHandle(static_cast<SInt16>(it.mark));
            MenuGuiHandle sc = sub ? lg_menu_gui_find(sub) : nullptr;
            // A submenu drawn by its own MDEF and never described has no items to give the GUI, so
            // the label gets an ellipsis instead. A standard or described submenu is attached if
            // it has a companion.
            if (sub && !is_mdef0(sub) && (!sc || rec(sc)->descriptions == kOrdinary))
                label += "...";
            else if (sc)
                submenu = rec(sc)->guiMenu;
            // Both bytes have served as submenu marker and ID; left in place they would show as an
            // accelerator and a mark.
            key = 0;
            mark = 0;
        }
        Icon icon;
        if (it.icon) {
            switch (key) {
            case kKeyLargeIcon: icon = load_icon(kIconType, static_cast<SInt16>(it.icon + 256)); break;
            case kKeySmallIcon: icon = load_icon(kSicnType, static_cast<SInt16>(it.icon + 256)); break;
            case kKeySicn: icon = load_icon(kSicnType, static_cast<SInt16>(it.icon - 4001)); break;
            // Any other key is free to be a real Command key beside the icon. Icon number 1 loads
            // ICON 257.
            default: icon = load_icon(kIconType, static_cast<SInt16>(it.icon + 256)); break;
            }
            // These two codes only choose the kind of icon and must not reach the accelerator.
            if (key == kKeyLargeIcon || key == kKeySmallIcon)
                key = 0;
        }
        std::string accel;
        if (key) {
            const std::string k(1, static_cast<char>(key));
            accel = command_key(key) ? accelerator({17}, k) : k;
        }
        // The menu ID goes in the high word and the item in the low word: menu 129, item 3 gives
        // 0x00810003. lg_menu_mouse_on_item takes the value apart the same way.
        append(gm, label, enabled, accel, mark, it.style, icon, submenu,
               static_cast<SInt32>(id) << 16 | static_cast<UInt16>(i));
    }
}

void generate_described(MenuHandle menu, MenuGuiHandle c)
{
    gui_menu *gm = rec(c)->guiMenu;
    // A described item needs this bit and its own enabled byte; the item bits of enableFlags are
    // not consulted here.
    const bool menu_enabled = ((**menu).enableFlags & 1) != 0;
    const SInt16 id = (**menu).menuID;
    for (Handle h = rec(c)->descriptions; h; h = reinterpret_cast<StoredDescription *>(*h)->next) {
        // Works on a copy, since loading an icon below may move the block that h refers to. The
        // handle itself stays valid for reaching the next link.
        const StoredDescription s = *reinterpret_cast<StoredDescription *>(*h);
        const ItemDescription &d = s.d;
        if (d.item >= 1 && d.item < 128 && lg_menu_item_suppressed(menu, d.item))
            continue;
        std::vector<UInt8> mods;
        // The order of these tests is the order shown: modifiers of 0x300 with key S give the
        // names of Command and Shift, then S.
        if (d.modifiers & 0x100)
            mods.push_back(17);
        if (d.modifiers & 0x200)
            mods.push_back(255);
        if (d.modifiers & 0x800)
            mods.push_back(254);
        if (d.modifiers & 0x1000)
            mods.push_back(239);
        std::string key;
        if (d.key & 0x1000) {
            // A code missing from the table leaves key empty.
            for (const FunctionKey *f = kFunctionKeys; f->code; ++f)
                if (f->code == d.key)
                    key = f->label;
        } else if (d.key & 0xFF) {
            key = std::string(1, static_cast<char>(d.key & 0xFF));
        }
        // Modifiers without a key show nothing.
        const std::string accel = key.empty() ? std::string() : accelerator(mods, key);
        Icon icon;
        if (d.iconType == kIconType || d.iconType == kSicnType)
            icon = load_icon(d.iconType, d.iconID);
        // Submenu 0 means none. The text comes from the stored copy, as d.text is null.
        append(gm, c_string(s.text), menu_enabled && d.enabled, accel, static_cast<UInt8>(d.mark), d.style, icon,
               d.submenu ? gui_of_id(d.submenu) : nullptr, static_cast<SInt32>(id) << 16 | static_cast<UInt16>(d.item));
    }
}

void free_descriptions(MenuGuiHandle c)
{
    // The kOrdinary test must come before the loop, which would otherwise follow a handle that is
    // not one. An ordinary menu therefore stays ordinary, while a described one ends with an empty
    // chain.
    Handle h = rec(c)->descriptions;
    if (h == kOrdinary)
        return;
    while (h) {
        // The link is read first because it lies inside the block about to be disposed.
        Handle next = reinterpret_cast<StoredDescription *>(*h)->next;
        DisposeHandle(h);
        h = next;
    }
    rec(c)->descriptions = nullptr;
}

} // namespace

/* ---- Companions -------------------------------------------------------------------- */

MenuGuiHandle lg_menu_gui_find(MenuHandle menu)
{
    if (!menu)
        return nullptr;
    for (Handle h = companions; h; h = reinterpret_cast<MenuGuiPtr>(*h)->next)
        if (reinterpret_cast<MenuGuiPtr>(*h)->menu == menu)
            return reinterpret_cast<MenuGuiHandle>(h);
    return nullptr;
}

// Finds the menu's companion or makes one. Null means a bad menu or a failed allocation, and then
// nothing has been linked, so a later call may try again.
MenuGuiHandle lg_menu_gui_record(MenuHandle menu)
{
    if (!menu || !*menu)
        return nullptr;
    if (MenuGuiHandle c = lg_menu_gui_find(menu))
        return c;
    // Cleared memory means that no item starts out suppressed.
    auto c = reinterpret_cast<MenuGuiHandle>(NewHandleClear(sizeof(MenuGuiRec)));
    if (!c)
        return nullptr;
    // The GUI menu carries the MenuHandle, which the callbacks get back through gui_menu_handle.
    gui_menu *gm = gui_menu_create(menu, title_of(menu).c_str());
    if (!gm) {
        DisposeHandle(reinterpret_cast<Handle>(c));
        return nullptr;
    }
    rec(c)->guiMenu = gm;
    rec(c)->menu = menu;
    rec(c)->descriptions = kOrdinary;
    rec(c)->next = companions;
    companions = reinterpret_cast<Handle>(c);
    return c;
}

bool lg_menu_item_suppressed(MenuHandle menu, SInt16 item)
{
    if (item < 1 || item > 127)
        return false;
    // Only looks up, so asking about an item never creates a companion. Item 40 is bit 8 of word
    // 1.
    MenuGuiHandle c = lg_menu_gui_find(menu);
    return c && (rec(c)->suppress[item / 32] & (1u << (item % 32))) != 0;
}

/* The companions live in this object: wherever a menu can have one,
 * ReleaseResource tells the Menu Manager of every resource released. */
[[maybe_unused]] static const bool told_of_released_resources = (lg_resource_released_hook = lg_menu_free, true);

void lg_menu_free(Handle h)
{
    // This runs for every released resource, so h may not be a menu at all. It is only compared
    // with the recorded menus and not followed until a companion matches.
    auto menu = reinterpret_cast<MenuHandle>(h);
    MenuGuiHandle c = lg_menu_gui_find(menu);
    if (!c)
        return;
    for (Handle *link = &companions; *link; link = &reinterpret_cast<MenuGuiPtr>(**link)->next) {
        if (*link == reinterpret_cast<Handle>(c)) {
            *link = rec(c)->next;
            break;
        }
    }
    // The companion is already out of the chain, so lg_menu_gui_find no longer answers with it
    // during these calls. Its handle is disposed last because the GUI menu and the descriptions
    // are still reached through it.
    lg_menu_forget(menu);
    gui_menu_free(rec(c)->guiMenu);
    free_descriptions(c);
    DisposeHandle(reinterpret_cast<Handle>(c));
}

/* ---- DrawMenuBar ------------------------------------------------------------------------ */

void lg_menu_drawmenubar()
{
    // A null-terminated array of the GUI's present bar, or null, which counts as zero menus.
    auto *current = reinterpret_cast<gui_menu **>(gui_app_get(kGaMenuList));
    std::size_t current_count = 0;
    while (current && current[current_count])
        ++current_count;
    std::vector<gui_menu *> bar;
    // Without a MenuList the walk visits nothing, and this forces the old bar to be cleared.
    bool changed = !MenuList;
    std::vector<MenuGuiHandle> all;
    walk_list(MenuList, [&](std::size_t, MenuHandle m, bool hier) {
        if (!m || !*m)
            return false;
        MenuGuiHandle c = lg_menu_gui_record(m);
        if (!c)
            return false;
        // Hierarchical menus are collected for the refresh below but take no place in the bar. The
        // callback answers false throughout so that the walk reaches all entries.
        all.push_back(c);
        if (hier)
            return false;
        gui_menu *gm = rec(c)->guiMenu;
        const auto *gui_title = reinterpret_cast<const char *>(gui_menu_get(gm, kGmTitle));
        const std::string title = title_of(m);
        // Both tests are needed for equality: against the title File, a GUI title of Files agrees
        // in the first four characters and differs only in length.
        if (!gui_title || std::strncmp(gui_title, title.c_str(), title.size()) != 0 ||
            std::strlen(gui_title) != title.size()) {
            gui_menu_set(gm, kGmTitle, reinterpret_cast<std::intptr_t>(title.c_str()));
            changed = true;
        }
        // The size test comes first and keeps the index inside the array, also when current is
        // null.
        if (bar.size() >= current_count || current[bar.size()] != gm)
            changed = true;
        bar.push_back(gm);
        return false;
    });
    // Catches menus removed from the end of the bar, where all remaining positions still match.
    if (bar.size() != current_count)
        changed = true;
    if (changed) {
        gui_app_set(kGaMenuBarClear);
        for (gui_menu *gm : bar)
            gui_app_set(kGaMenuAppend, reinterpret_cast<std::intptr_t>(gm));
    }
    for (MenuGuiHandle c : all) {
        MenuHandle m = rec(c)->menu;
        // Agrees with generate_ordinary: items from 32 up are always enabled, so a menu that has
        // them must stay open to the user even with bit 0 clear.
        const bool enabled = count_items(m) >= 32 || ((**m).enableFlags & 1);
        gui_menu_set(rec(c)->guiMenu, kGmEnabled, enabled ? 1 : 0);
        // Empties the GUI menu; lg_menu_generate appends the items afresh from the record or the
        // descriptions.
        gui_menu_set(rec(c)->guiMenu, kGmClear);
    }
    gui_app_set(kGaMenuBarShow);
}

void lg_darudivo_set_menubar_state(Boolean on)
{
    gui_app_set(kGaMenuBarSensitive, on ? 1 : 0);
}

/* ---- Callbacks of the GUI ---------------------------------------------------------------- */

Handle lg_menu_change_menu(gui_menu *gm)
{
    auto menu = static_cast<MenuHandle>(gui_menu_handle(gm));
    if (!menu || !*menu)
        return nullptr;
    call_mbdf(8, 0, 0);
    HiliteMenu(0);
    const Point position = Mouse;
    // Packs the point with v in the high word: v 20 and h 300 give 0x0014012C. The casts keep a
    // negative h from spilling into v.
    call_mbdf(1, 0, static_cast<std::intptr_t>(static_cast<UInt16>(position.v) << 16 | static_cast<UInt16>(position.h)));
    HiliteMenu((**menu).menuID);
    const std::size_t at = find_id((**menu).menuID);
    call_mbdf(9, 0, static_cast<std::intptr_t>(at));
    // A menu with its own MDEF is measured at each opening, a standard one only while a dimension
    // is negative. The rectangle below depends on the result.
    if (!is_mdef0(menu) || (**menu).menuWidth < 0 || (**menu).menuHeight < 0)
        CalcMenuSize(menu);
    Rect rect{position.v, position.h, static_cast<SInt16>(position.v + (**menu).menuHeight),
              static_cast<SInt16>(position.h + (**menu).menuWidth)};
    MenuGuiHandle c = lg_menu_gui_record(menu);
    // lg_menu_mouse_on_item later builds its rectangle and mouse point from this corner.
    if (c)
        rec(c)->position = position;
    call_mbdf(7, 0, reinterpret_cast<std::intptr_t>(&rect));
    /* The GUI is posting this pane itself: a standard menu is only marked
     * shown; a menu with its own MDEF draws. */
    if (c && (is_mdef0(menu) || rec(c)->descriptions != kOrdinary)) {
        rec(c)->shown = 1;
    } else {
        SInt16 item = 0;
        call_mdef(0, menu, &rect, position, &item);
    }
    return reinterpret_cast<Handle>(menu);
}

void lg_menu_generate(gui_menu *gm)
{
    auto menu = static_cast<MenuHandle>(gui_menu_handle(gm));
    if (!menu || !*menu)
        return;
    MenuGuiHandle c = lg_menu_gui_record(menu);
    if (!c)
        return;
    // Both ways only append. Emptying the GUI menu is done by kGmClear in lg_menu_drawmenubar and
    // in message 2 of lg_darudivo_custom_mdef.
    if (rec(c)->descriptions != kOrdinary)
        generate_described(menu, c);
    else
        generate_ordinary(menu, gm);
}

void lg_menu_mouse_on_item(SInt32 choice, Boolean pressed)
{
    MenuHandle menu = GetMenuHandle(static_cast<SInt16>(choice >> 16));
    if (!menu || !*menu)
        return;
    MenuGuiHandle c = lg_menu_gui_record(menu);
    if (!c)
        return;
    const SInt16 item = static_cast<SInt16>(choice & 0xFFFF);
    const SInt16 count = count_items(menu);
    /* An empty menu has no item to be over. */
    if (count <= 0)
        return;
    // The check above also keeps this division from dividing by zero.
    const int height = (**menu).menuHeight / count;
    const Point top = rec(c)->position;
    Point at;
    at.v = static_cast<SInt16>(top.v + height * item + height / 2);
    if (pressed) {
        lg_menu_record_choice(choice);
        at.h = static_cast<SInt16>(top.h + (**menu).menuWidth / 2);
    } else {
        // Five pixels left of the menu, so the MDEF sees the mouse outside the rectangle.
        at.h = static_cast<SInt16>(top.h - 5);
        // With the button still down the user has moved off the item, so the recorded choice is
        // withdrawn; once the button is up, the record is left alone.
        if (Button())
            lg_menu_record_choice(0);
    }
    Rect rect{top.v, top.h, static_cast<SInt16>(top.v + (**menu).menuHeight),
              static_cast<SInt16>(top.h + (**menu).menuWidth)};
    // The MDEF's answer is not used; the choice recorded is the one the GUI reported.
    SInt16 chosen = 0;
    call_mdef(1, menu, &rect, at, &chosen);
}

void lg_menu_post_quit()
{
    auto text_of = [](SInt16 id, const char *fallback) {
        Handle h = GetResource(kMstrType, id);
        // The size is checked before the length byte is read, then against the length: a length of
        // 4 needs 5 bytes. The UInt8 cast keeps lengths above 127 from turning negative.
        if (h && *h && GetHandleSize(h) >= 1 && GetHandleSize(h) >= 1 + static_cast<UInt8>(**h))
            return c_string(reinterpret_cast<const UInt8 *>(*h));
        return std::string(fallback);
    };
    const std::string title = text_of(100, "File");
    const std::string quit = text_of(101, "Quit");
    SInt32 choice = 0;
    walk_list(MenuList, [&](std::size_t, MenuHandle m, bool hier) {
        if (hier || !m || !*m || title_of(m) != title)
            return false;
        const SInt16 n = count_items(m);
        for (SInt16 i = 1; i <= n; ++i) {
            const Item it = item_at(m, i);
            // The whole text must match, byte for byte.
            if (std::string(reinterpret_cast<const char *>(it.text), it.length) == quit) {
                choice = static_cast<SInt32>((**m).menuID) << 16 | static_cast<UInt16>(i);
                return true;
            }
        }
        // The search ends at the first bar menu with the right title, even if it lacks the item;
        // choice then stays 0 and nothing is posted.
        return true;
    });
    if (choice)
        lg_adb_menumouse(choice, true);
}

void lg_menu_set_default_menubar_proc(LgDefaultMenuBarProc proc)
{
    default_menubar = proc;
}

void lg_menu_fill_default_menubar()
{
    if (default_menubar)
        default_menubar();
}

/* ---- Menus described item by item ---------------------------------------------------------- */

void lg_darudivo_custom_mdef(SInt16 message, MenuHandle menu, Rect *rect, Point point, void *data)
{
    if (!menu || !*menu)
        return;
    MenuGuiHandle c = lg_menu_gui_record(menu);
    if (!c)
        return;
    switch (message) {
    case 0: {
        // Descriptions are accepted only after message 2 has taken the menu out of the ordinary
        // state.
        if (rec(c)->descriptions == kOrdinary || !data)
            return;
        const auto *in = static_cast<const ItemDescription *>(data);
        // An unsupported type only draws a warning. The description is still stored, and
        // generate_described shows it without an icon.
        if (in->iconType && in->iconType != kIconType && in->iconType != kSicnType) {
            const char type[5] = {static_cast<char>(in->iconType >> 24), static_cast<char>(in->iconType >> 16),
                                  static_cast<char>(in->iconType >> 8), static_cast<char>(in->iconType), 0};
            lg_warning("LG_DARUDIVO_CUSTOM_MDEF: icon type %.4s not supported!", type);
        }
        // Allocated before link is taken, because an allocation may move the relocatable blocks
        // that link points into.
        Handle h = NewHandleClear(sizeof(StoredDescription));
        if (!h)
            lg_error("lg_darudivo_custom_mdef: Out Of Memory!");
        auto *s = reinterpret_cast<StoredDescription *>(*h);
        s->d = *in;
        // A Pascal string takes at most 256 bytes with its length byte, exactly what Str255 holds.
        // Null text leaves the cleared, empty string.
        if (in->text)
            std::memcpy(s->text, in->text, static_cast<std::size_t>(in->text[0]) + 1);
        s->d.text = nullptr;
        /* Into the chain in item order; an equal number replaces. */
        Handle *link = &rec(c)->descriptions;
        // Stops at the link to change: adding item 4 to a chain of 1, 3, 5 stops at the link from
        // 3 to 5.
        while (*link && reinterpret_cast<StoredDescription *>(**link)->d.item < in->item)
            link = &reinterpret_cast<StoredDescription *>(**link)->next;
        if (*link && reinterpret_cast<StoredDescription *>(**link)->d.item == in->item) {
            Handle old = *link;
            // The successor is taken over before the old block goes.
            s->next = reinterpret_cast<StoredDescription *>(*old)->next;
            DisposeHandle(old);
        } else {
            s->next = *link;
        }
        *link = h;
        break;
    }
    case 1:
        if (data)
            *static_cast<SInt32 *>(data) = lg_menu_recorded_choice();
        break;
    case 2:
        gui_menu_set(rec(c)->guiMenu, kGmClear);
        free_descriptions(c);
        // free_descriptions leaves kOrdinary untouched, so this store is what turns an ordinary
        // menu into a described one with no items yet.
        rec(c)->descriptions = nullptr;
        break;
    case 3: {
        // The MDEF gets a local copy, so what it writes there does not reach the caller's data.
        SInt16 item = data ? *static_cast<SInt16 *>(data) : 0;
        call_mdef(3, menu, rect, point, &item, true);
        break;
    }
    default: break;
    }
}

void lg_darudivo_menu_suppress_item(MenuHandle menu, SInt16 item, Boolean hide)
{
    if (!menu || !*menu)
        return;
    // Item 0 is accepted and stands for all items from 1 to 127.
    if (item < 0 || item >= 128) {
        lg_warning("lg_darudivo_menu_suppress_item: item_number exceeds %d limit. No action taken.", 128);
        return;
    }
    MenuGuiHandle c = lg_menu_gui_record(menu);
    if (!c)
        return;
    if (item == 0) {
        for (UInt32 &w : rec(c)->suppress)
            w = hide ? 0xFFFFFFFFu : 0;
        /* Item 0 is the menu itself, never an item to hide. */
        rec(c)->suppress[0] &= ~1u;
    } else if (hide) {
        rec(c)->suppress[item / 32] |= 1u << (item % 32);
    } else {
        rec(c)->suppress[item / 32] &= ~(1u << (item % 32));
    }
    // Measured again at once, since lg_menu_change_menu would keep a standard menu's old size as
    // long as it is not negative.
    CalcMenuSize(menu);
}
