/* The Menu Manager without a display: item strings and their
 * metacharacters, item attributes and enable bits, the menu list and its
 * bytes, command keys, resource menus, the colour table, suppressed items
 * and the scrolling list of long pop-up menus. */
#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/Menus.h>
#include <mac/Resources.h>

#include "tests/gui/mac_side.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/ui/menu_internal.h"
#include "toolbox/ui/menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace lorvo_test;

/* A Pascal string kept alive for the call. */
struct P {
    // The first byte holds the length and up to 255 characters follow, so the string passed in
    // must not be longer than that. Nothing here checks it.
    unsigned char bytes[256];
    explicit P(const std::string &s)
    {
        bytes[0] = static_cast<unsigned char>(s.size());
        std::memcpy(bytes + 1, s.data(), s.size());
    }
    // Lets a P stand directly where a Toolbox call expects a Pascal string. A temporary such as
    // P("X") lives until the end of the full expression, so its pointer must not be kept beyond
    // the call.
    operator const unsigned char *() const { return bytes; }
};

std::string text_of(MenuHandle m, SInt16 item)
{
    // Cleared first, so that the length byte is 0 and the result "" even when the call writes
    // nothing.
    Str255 s{};
    GetMenuItemText(m, item, s);
    return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

// All that the tests compare about one item. Icon, key, mark and style are kept as numbers, so a
// failure prints character codes: a check mark shows as 18.
struct ItemView {
    std::string text;
    int icon, key, mark, style;
    bool enabled;
    // Compares member by member, so a field added here takes part in every comparison of item
    // lists without further work.
    bool operator==(const ItemView &) const = default;
};

// GoogleTest finds this operator through the type's namespace and uses it to print the items of a
// failed comparison.
std::ostream &operator<<(std::ostream &o, const ItemView &v)
{
    return o << '{' << v.text << ' ' << v.icon << ' ' << v.key << ' ' << v.mark << ' ' << v.style << ' '
             << v.enabled << '}';
}

// Reads a menu back through its public getters. Items count from 1, while the vector returned
// counts from 0: item 5 is at index 4.
std::vector<ItemView> items_of(MenuHandle m)
{
    std::vector<ItemView> out;
    for (SInt16 i = 1; i <= CountMItems(m); ++i) {
        // Declared inside the loop, so that no value of the item before can show through when a
        // getter leaves its result alone.
        SInt16 icon = 0, style = 0;
        CharParameter key = 0, mark = 0;
        GetItemIcon(m, i, &icon);
        GetItemCmd(m, i, &key);
        GetItemMark(m, i, &mark);
        GetItemStyleTrap(m, i, &style);
        // Bit i belongs to item i and bit 0 to the whole menu, which is ignored here: items of a
        // disabled menu can still read as enabled. Items from 32 on have no bit, and testing i >
        // 31 first also avoids an undefined shift by 32 or more.
        const bool enabled = i > 31 || ((**m).enableFlags & (1u << i)) != 0;
        out.push_back({text_of(m, i), icon, key, mark, style, enabled});
    }
    return out;
}

// One fixture serves four suites through the aliases below. The menu bar, the highlighted title
// and the last disabled choice are global, so each test starts by resetting them and ends by
// taking its menus out of the bar.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mac_init();
        InitMenus();
        ClearMenuBar();
        MenuSelect(Point{0, 0});
        // MenuChoice reports a disabled choice from here; one left by an earlier test must not
        // answer for this one.
        MenuDisable = 0;
        TheMenu = 0;
    }
    void TearDown() override
    {
        // The bar is emptied before the menus are disposed, so that the menu list does not hold
        // handles to freed menus.
        ClearMenuBar();
        for (MenuHandle m : made)
            DisposeMenu(m);
    }
    // Creates a menu that TearDown disposes; a test must not dispose it as well. Without an item
    // string AppendMenu is not called at all, which leaves the menu empty for the test to fill.
    MenuHandle make(SInt16 id, const std::string &title, const std::string &items = "")
    {
        MenuHandle m = NewMenu(id, P(title));
        // An EXPECT, because the ASSERT macros return without a value and so cannot be used in a
        // function that returns a handle.
        EXPECT_NE(m, nullptr);
        if (!items.empty())
            AppendMenu(m, P(items));
        made.push_back(m);
        return m;
    }
    std::vector<MenuHandle> made;
};

using MenuItems = MenuTest;
using MenuBar = MenuTest;
using MenuColours = MenuTest;
using MenuPopUp = MenuTest;

/* ---- Item strings ------------------------------------------------------------------ */

TEST_F(MenuItems, ItemStringsParseTheirMetacharacters)
{
    struct Case {
        const char *append;
        std::vector<ItemView> items;
    };
    // In the first case "/O" gives the key, ";" separates, "(" disables the separator line and
    // "^3" sets icon 3. A return separates like ";". Directly after "/" a semicolon is the key
    // itself, and a "^" with nothing after it is dropped without a trace in the text.
    const Case cases[] = {
        {"Open/O;(-;Save^3",
         {{"Open", 0, 'O', 0, 0, true}, {"-", 0, 0, 0, 0, false}, {"Save", 3, 0, 0, 0, true}}},
        {"quit/q", {{"quit", 0, 'Q', 0, 0, true}}},
        {"Check!\x12", {{"Check", 0, 0, 18, 0, true}}},
        {"Bold<\x01", {{"Bold", 0, 0, 0, 1, true}}},
        {"Semi/;", {{"Semi", 0, ';', 0, 0, true}}},
        {"Icon^12/\x1e", {{"Icon", 12, 30, 0, 0, true}}},
        {"One\rTwo", {{"One", 0, 0, 0, 0, true}, {"Two", 0, 0, 0, 0, true}}},
        {"Caret^", {{"Caret", 0, 0, 0, 0, true}}},
        /* Pieces without text are no items, and what follows them stays. */
        {";;", {}},
        {"(", {}},
        {"/O;Next", {{"Next", 0, 0, 0, 0, true}}},
        {"(;A;;B", {{"A", 0, 0, 0, 0, true}, {"B", 0, 0, 0, 0, true}}},
        {"", {}},
    };
    SInt16 id = 200;
    // A new menu for every case, since AppendMenu adds to the items already there.
    for (const Case &c : cases) {
        MenuHandle m = make(id++, "T");
        AppendMenu(m, P(c.append));
        EXPECT_EQ(items_of(m), c.items) << c.append;
        EXPECT_EQ((**m).menuWidth, -1) << "the size is to be computed again";
    }
}

TEST_F(MenuItems, InsertedItemsMoveTheEnableBitsUp)
{
    MenuHandle m = make(210, "T", "A;(B;C");
    // Two items go in after A, so B moves from item 2 to item 4. Its cleared bit has to move from
    // 2 to 4 as well, while bit 2 is now cleared on behalf of X.
    InsertMenuItem(m, P("(X;Y"), 1);
    EXPECT_EQ(items_of(m), (std::vector<ItemView>{{"A", 0, 0, 0, 0, true},
                                                  {"X", 0, 0, 0, 0, false},
                                                  {"Y", 0, 0, 0, 0, true},
                                                  {"B", 0, 0, 0, 0, false},
                                                  {"C", 0, 0, 0, 0, true}}));
    /* At item 0 every item bit moves and the menu's own bit stays. */
    DisableItem(m, 0);
    InsertMenuItem(m, P("Top"), 0);
    EXPECT_EQ(text_of(m, 1), "Top");
    EXPECT_EQ((**m).enableFlags & 1, 0);
    // B was item 4 and is now item 5, which is index 4 of the vector.
    EXPECT_EQ(items_of(m)[4], (ItemView{"B", 0, 0, 0, 0, false}));
    /* Beyond the count: appended. */
    InsertMenuItem(m, P("End"), 99);
    EXPECT_EQ(text_of(m, CountMItems(m)), "End");
    /* InsertMenuItem cuts at every separator: "/;" is no key here. */
    InsertMenuItem(m, P("K/;L"), 99);
    // The same text given to AppendMenu would make one item with the key ";", as "Semi/;" does
    // above. Here it makes two, K and L.
    EXPECT_EQ(text_of(m, CountMItems(m)), "L");
}

TEST_F(MenuItems, ItemTextsAreNeverEmpty)
{
    MenuHandle m = make(211, "T", "Alpha;Beta;Gamma");
    // A length byte of 0 marks the end of the items, so an empty text stored in item 2 would hide
    // Gamma too. The call has to leave Beta as it was.
    SetMenuItemText(m, 2, P(""));
    EXPECT_EQ(CountMItems(m), 3);
    EXPECT_EQ(text_of(m, 2), "Beta");
    EXPECT_EQ(text_of(m, 3), "Gamma");
    // One text grows and one before it shrinks; the items behind each must be moved without losing
    // their attributes.
    SetMenuItemText(m, 2, P("A much longer text"));
    SetMenuItemText(m, 1, P("a"));
    EXPECT_EQ(items_of(m), (std::vector<ItemView>{{"a", 0, 0, 0, 0, true},
                                                  {"A much longer text", 0, 0, 0, 0, true},
                                                  {"Gamma", 0, 0, 0, 0, true}}));
    /* A record's handle holds exactly its header, title, items and end. */
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(m)),
              static_cast<Size>(offsetof(MenuInfo, menuData) + 2 + (1 + 1 + 4) + (1 + 18 + 4) + (1 + 5 + 4) + 1));
}

TEST_F(MenuItems, AttributesOfMissingItemsReadZeroAndChangeNothing)
{
    MenuHandle m = make(212, "T", "One;Two");
    const Size size = GetHandleSize(reinterpret_cast<Handle>(m));
    // The menu itself, one past the last item, a number far beyond it and a negative one.
    for (SInt16 item : {SInt16{0}, SInt16{3}, SInt16{128}, SInt16{-1}}) {
        SetItemMark(m, item, 18);
        SetItemCmd(m, item, 'x');
        SetMenuItemText(m, item, P("New"));
        EXPECT_EQ(text_of(m, item), "") << item;
        // Starts at 7 to prove that the getter really writes 0 for a missing item.
        CharParameter mark = 7;
        GetItemMark(m, item, &mark);
        EXPECT_EQ(mark, 0) << item;
    }
    // An unchanged size shows that none of the setters added an item or an attribute.
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(m)), size);
    SetItemCmd(m, 2, 'x');
    CharParameter key = 0;
    GetItemCmd(m, 2, &key);
    EXPECT_EQ(key, 'X') << "command keys are stored upper-cased";
    CheckItem(m, 1, true);
    CharParameter mark = 0;
    GetItemMark(m, 1, &mark);
    EXPECT_EQ(mark, 18);
    /* A nil menu does nothing and reads nothing. */
    EXPECT_EQ(CountMItems(nullptr), 0);
    AppendMenu(nullptr, P("X"));
    EXPECT_EQ(text_of(nullptr, 1), "");
}

TEST_F(MenuItems, EnableBitsStopAtItem31)
{
    // Builds "I1;I2;...;I40". That is 18 + 93 characters and 39 separators, 150 bytes in all,
    // which still fits a P.
    std::string many;
    for (int i = 1; i <= 40; ++i)
        many += (i > 1 ? ";I" : "I") + std::to_string(i);
    MenuHandle m = make(213, "T", many);
    ASSERT_EQ(CountMItems(m), 40);
    const SInt32 flags = (**m).enableFlags;
    EnableItem(m, 40);
    DisableItem(m, 40);
    DisableItem(m, 41);
    EXPECT_EQ((**m).enableFlags, flags) << "items from 32 on are always enabled";
    // All 32 bits were set; clearing bit 31 leaves 0x7FFFFFFF. Deleting item 1 then shifts the
    // item bits down, so the cleared one is found at bit 30.
    DisableItem(m, 31);
    EXPECT_EQ(static_cast<UInt32>((**m).enableFlags), 0x7FFFFFFFu);
    DeleteMenuItem(m, 1);
    EXPECT_EQ(CountMItems(m), 39);
    EXPECT_EQ(text_of(m, 1), "I2");
    EXPECT_EQ(static_cast<UInt32>((**m).enableFlags) & (1u << 30), 0u) << "item 31 moved down to 30";
}

TEST_F(MenuItems, ResourceMenusListTheFontFamiliesSorted)
{
    /* Two resource files of families: names starting with "." or "%",
     * empty names and a name in both files give no item of their own. */
    SInt16 vref = 0;
    SInt32 dir = 0;
    ASSERT_EQ(HGetVol(nullptr, &vref, &dir), noErr);
    const std::vector<std::vector<std::string>> files = {{"Times", "Alpha", ".Hidden", "%Pct", ""},
                                                         {"Alpha", "Beta"}};
    std::vector<SInt16> refs;
    SInt16 id = 500;
    for (std::size_t f = 0; f < files.size(); ++f) {
        const P name("fonds" + std::to_string(f));
        // Removes a file left by an earlier run, whose resources would otherwise be listed too.
        // The result is ignored because the file may not exist.
        HDelete(vref, dir, name);
        HCreateResFile(vref, dir, name);
        const SInt16 ref = HOpenResFile(vref, dir, name, fsRdWrPerm);
        ASSERT_NE(ref, -1);
        refs.push_back(ref);
        for (const std::string &family : files[f]) {
            Handle h = NewHandleClear(4);
            // From here on the handle belongs to the resource file and must not be disposed here.
            // The IDs run on across both files, so the two "Alpha" resources share only their
            // name.
            AddResource(h, 0x464F4E44, id++, P(family));
            ASSERT_EQ(ResError(), noErr);
        }
    }
    /* Families are searched from the application's file down, as in the
     * program: the first file stands for it. */
    const SInt16 saved_application = CurApRefNum;
    // Restored before the files are closed, so that it does not name a closed file. Only EXPECTs
    // stand in between: a failing ASSERT would return early and leave the change to later tests.
    CurApRefNum = refs[0];
    MenuHandle m = make(214, "Font");
    // The type asked for differs from the one added above in its last byte (0x54, not 0x44), yet
    // the names of those resources are what gets listed.
    AppendResMenu(m, 0x464F4E54);
    std::vector<std::string> names;
    for (SInt16 i = 1; i <= CountMItems(m); ++i)
        names.push_back(text_of(m, i));
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Beta", "Times"}));
    /* Inserted after an item, in the same order. */
    MenuHandle n = make(215, "Font", "First;Last");
    InsertResMenu(n, 0x464F4E54, 1);
    std::vector<std::string> inserted;
    for (SInt16 i = 1; i <= CountMItems(n); ++i)
        inserted.push_back(text_of(n, i));
    EXPECT_EQ(inserted, (std::vector<std::string>{"First", "Alpha", "Beta", "Times", "Last"}));
    /* Metacharacters in names stay text. */
    SetMenuItemText(n, 2, P("A/B;(C"));
    EXPECT_EQ(text_of(n, 2), "A/B;(C");
    EXPECT_EQ(CountMItems(n), 5);
    CurApRefNum = saved_application;
    for (SInt16 ref : refs)
        CloseResFile(ref);
}

/* ---- The menu bar ------------------------------------------------------------------ */

TEST_F(MenuBar, TheMenuListRoundTripsThroughGetAndSetMenuBar)
{
    MenuHandle file = make(128, "File", "Open");
    MenuHandle edit = make(129, "Edit", "Cut");
    MenuHandle sub = make(130, "Sub", "Deep");
    // The second argument picks the place: 0 appends to the bar, a menu ID inserts before that
    // menu, and -1 adds to the hierarchical part, which has no title in the bar.
    InsertMenu(edit, 0);
    InsertMenu(file, 129); /* before Edit */
    InsertMenu(sub, -1);
    InsertMenu(file, 0); /* already there: nothing */
    // A separate block that the test owns. Later changes to the bar do not reach it, which is why
    // it can restore the bar further down.
    Handle list = GetMenuBar();
    ASSERT_NE(list, nullptr);
    // A menu handle and a 2-byte word, 10 bytes where handles take 8. The list is a 6-byte header,
    // the bar's entries, a hierarchical header of one entry's size, then the hierarchical entries.
    const std::size_t entry = sizeof(Handle) + 2;
    ASSERT_EQ(GetHandleSize(list), static_cast<Size>(6 + 2 * entry + entry + entry));
    SInt16 last = 0, last_h = 0;
    std::memcpy(&last, *list, 2);
    EXPECT_EQ(last, static_cast<SInt16>(6 + entry));
    // The first word is the offset of the last bar entry, 16 with 8-byte handles, so the
    // hierarchical header starts at 26. Its own first word counts from there: 26 + 10 = 36, the
    // place of the third handle read below.
    std::memcpy(&last_h, *list + last + entry, 2);
    EXPECT_EQ(last_h, static_cast<SInt16>(entry));
    MenuHandle at[3];
    std::memcpy(&at[0], *list + 6, sizeof(Handle));
    std::memcpy(&at[1], *list + 6 + entry, sizeof(Handle));
    std::memcpy(&at[2], *list + 6 + 3 * entry, sizeof(Handle));
    EXPECT_EQ(at[0], file);
    EXPECT_EQ(at[1], edit);
    EXPECT_EQ(at[2], sub);
    SInt16 bar = 0, hier = 0;
    lg_darudivo_menu_list_count(list, &bar, &hier);
    EXPECT_EQ(bar, 2);
    EXPECT_EQ(hier, 1);
    MenuHandle third = nullptr;
    // The index runs through the bar first and then the hierarchical part, so 3 is the first
    // submenu. The result is the entry's offset in the list.
    EXPECT_EQ(lg_darudivo_get_ind_menu_from_menu_list(list, 3, &third), static_cast<SInt16>(6 + 3 * entry));
    EXPECT_EQ(third, sub);

    /* Deleting the hierarchical menu leaves lastMenu; the list comes back
     * whole with SetMenuBar. */
    DeleteMenu(130);
    Handle without = GetMenuBar();
    std::memcpy(&last, *without, 2);
    EXPECT_EQ(last, static_cast<SInt16>(6 + entry));
    EXPECT_EQ(GetMenuHandle(130), nullptr);
    ClearMenuBar();
    EXPECT_EQ(GetMenuHandle(128), nullptr);
    // An empty list still keeps its 6-byte header and the hierarchical header.
    EXPECT_EQ(GetHandleSize(MenuList), static_cast<Size>(6 + entry));
    SetMenuBar(list);
    EXPECT_EQ(GetHandleSize(MenuList), GetHandleSize(list));
    EXPECT_EQ(std::memcmp(*MenuList, *list, static_cast<std::size_t>(GetHandleSize(list))), 0);
    EXPECT_EQ(GetMenuHandle(130), sub);
    EXPECT_EQ(GetMenuHandle(129), edit);
    /* A list whose words do not fit its size is refused. */
    SInt16 bad = 600;
    std::memcpy(*without, &bad, 2);
    SetMenuBar(without);
    // The refused list does not contain menu 130, so finding it shows that the previous list is
    // still in force.
    EXPECT_EQ(GetMenuHandle(130), sub);
    DisposeHandle(list);
    DisposeHandle(without);
}

TEST_F(MenuBar, CommandKeysFindTheirItemAndItsParent)
{
    MenuHandle file = make(128, "File", "Open/O;Close/W;Quit/Q");
    // Key 0x1b says that the item opens a submenu, and its mark then holds the submenu's ID: 0x84
    // is 132.
    MenuHandle text = make(131, "Text", "Size/\x1b!\x84");
    MenuHandle size = make(132, "Size", "Bigger/+;Smaller/-");
    InsertMenu(file, 0);
    InsertMenu(text, 0);
    InsertMenu(size, -1);
    // The menu ID is in the high word and the item in the low word. The lower-case q matches the
    // key stored as Q.
    EXPECT_EQ(MenuKey('q'), (128 << 16) | 3);
    EXPECT_EQ(TheMenu, 128) << "the title of the menu found is highlighted";
    HiliteMenu(0);
    /* In a submenu: its parent in the bar is highlighted. */
    SetItemMark(text, 1, 132);
    EXPECT_EQ(MenuKey('+'), (132 << 16) | 1);
    EXPECT_EQ(TheMenu, 131);
    HiliteMenu(0);
    // The Text menu does have an item with this key, but there it announces a submenu and is no
    // command.
    EXPECT_EQ(MenuKey(0x1b), 0) << "reserved characters";
    EXPECT_EQ(MenuKey('z'), 0);
    /* A disabled menu or item answers 0 and leaves the choice for
     * MenuChoice. */
    DisableItem(file, 2);
    EXPECT_EQ(MenuKey('w'), 0);
    EXPECT_EQ(MenuChoice(), (128 << 16) | 2);
    // Item 0 disables the whole menu. Open's own bit is still set, so the 0 below comes from the
    // menu's bit alone.
    DisableItem(file, 0);
    EXPECT_EQ(MenuKey('o'), 0);
    EXPECT_EQ(MenuChoice(), (128 << 16) | 1);
    EnableItem(file, 0);
    /* A suppressed item is no command. */
    lg_darudivo_menu_suppress_item(file, 3, true);
    EXPECT_EQ(MenuKey('q'), 0);
    lg_darudivo_menu_suppress_item(file, 3, false);
    EXPECT_EQ(MenuKey('q'), (128 << 16) | 3);
}

TEST_F(MenuBar, SuppressingItemsHidesThemUpTo127)
{
    MenuHandle m = make(133, "T", "A;B;C");
    // 128 is out of range, so nothing may change. Item 0, used next, stands for all items at once,
    // including numbers the menu does not have yet.
    lg_darudivo_menu_suppress_item(m, 128, true);
    EXPECT_FALSE(lg_menu_item_suppressed(m, 1));
    lg_darudivo_menu_suppress_item(m, 0, true);
    for (SInt16 i : {SInt16{1}, SInt16{2}, SInt16{3}, SInt16{127}})
        EXPECT_TRUE(lg_menu_item_suppressed(m, i)) << i;
    EXPECT_EQ((**m).menuHeight, 6) << "hidden items add no height: only the pane's own";
    lg_darudivo_menu_suppress_item(m, 0, false);
    EXPECT_FALSE(lg_menu_item_suppressed(m, 2));
    EXPECT_GT((**m).menuHeight, 6);
}

TEST_F(MenuBar, GetMenuLoadsAMenuOnceAndGetNewMBarBuildsAList)
{
    /* The MENU resources of the program's own file. */
    Str255 name{};
    const UInt8 *image = nullptr;
    SInt32 length = 0;
    ASSERT_TRUE(lg_resource_memres_get_memfile(kLgMemfileApplication, 1, name, &image, &length));
    SInt16 ref = -1;
    // Opens the image as a resource file, which is where GetMenu then finds the menu.
    ASSERT_EQ(lg_darudivo_open_in_memory_file(name, image, length, true, &ref), noErr);
    MenuHandle text = GetMenu(1009);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ((**text).menuID, 1009);
    EXPECT_EQ(CountMItems(text), 3);
    EXPECT_EQ(text_of(text, 2), "Size");
    CharParameter key = 0, mark = 0;
    GetItemCmd(text, 2, &key);
    GetItemMark(text, 2, &mark);
    EXPECT_EQ(key, 0x1b);
    EXPECT_EQ(mark, static_cast<CharParameter>(129));
    EXPECT_TRUE(lg_menu::is_mdef0(text));
    SetMenuItemText(text, 1, P("Fonts"));
    EXPECT_EQ(GetMenu(1009), text) << "the same handle, as it was changed";
    EXPECT_EQ(text_of(text, 1), "Fonts");
    EXPECT_EQ(GetNewMBar(32000), nullptr) << "no such MBAR";
    // This menu came from a resource and not from make, so TearDown does not know it; it is
    // released here before its file is closed.
    ReleaseResource(reinterpret_cast<Handle>(text));
    EXPECT_EQ(lg_menu_gui_find(text), nullptr) << "ReleaseResource drops the companion";
    CloseResFile(ref);
}

TEST_F(MenuBar, GetMenuFallsBackToMdef0AndSurvivesCutRecords)
{
    SInt16 vref = 0;
    SInt32 dir = 0;
    ASSERT_EQ(HGetVol(nullptr, &vref, &dir), noErr);
    const P file("menus0");
    HDelete(vref, dir, file);
    HCreateResFile(vref, dir, file);
    SInt16 ref = HOpenResFile(vref, dir, file, fsRdWrPerm);
    ASSERT_NE(ref, -1);
    /* Mac layout: id, width, height, MDEF id, 2 bytes, enable flags, title,
     * items (text, icon, key, mark, style), 0. */
    const std::vector<UInt8> whole = {0x02, 0x58, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 1, 1, 'M',
                                      1,    'A',  0, 'K', 0, 0, 1, 'B', 0, 0, 0, 0, 0};
    // The title claims 40 bytes and would end at byte 55, but the record stops after 17. Reading
    // on by the length byte alone would leave the handle.
    const std::vector<UInt8> cut = {0x02, 0x59, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 40, 'L', 'o'};
    for (auto [id, bytes] : {std::pair{SInt16{600}, whole}, std::pair{SInt16{601}, cut}}) {
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        std::memcpy(*h, bytes.data(), bytes.size());
        AddResource(h, 0x4D454E55, id, P(""));
        ASSERT_EQ(ResError(), noErr);
    }
    // Closing and reopening makes GetMenu read the records from the file instead of meeting the
    // handles just added.
    CloseResFile(ref);
    ref = HOpenResFile(vref, dir, file, fsRdPerm);
    ASSERT_NE(ref, -1);
    MenuHandle m = GetMenu(600);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(lg_menu::is_mdef0(m)) << "MDEF 5 is missing: MDEF 0 draws it";
    EXPECT_EQ(static_cast<UInt32>((**m).enableFlags), 0xFFFFFFFFu) << "the resource's own flags are not kept";
    EXPECT_EQ(items_of(m), (std::vector<ItemView>{{"A", 0, 'K', 0, 0, true}, {"B", 0, 0, 0, 0, true}}));
    MenuHandle c = GetMenu(601);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(CountMItems(c), 0) << "a title cut by the record's end leaves no items";
    AppendMenu(c, P("Later"));
    EXPECT_EQ(text_of(c, 1), "Later");
    // GetMenu returned these two, so the test disposes them itself, while their file is still
    // open.
    DisposeMenu(m);
    DisposeMenu(c);
    CloseResFile(ref);
}

/* ---- Colour table ------------------------------------------------------------------- */

TEST_F(MenuColours, TheTableStartsWithTheDefaultsAndGrows)
{
    MCEntryPtr def = GetMCEntry(0, 0);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->mctRGB2.red, 0xFFFF);
    EXPECT_EQ(def->mctRGB1.red, 0);
    MCEntryPtr end = GetMCEntry(-99, 0);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->mctID, -99);
    EXPECT_EQ(GetMCEntry(128, 1), nullptr);
    MCEntry add[2]{};
    add[0].mctID = 128;
    add[0].mctItem = 1;
    add[0].mctRGB1 = RGBColor{1, 2, 3};
    add[1].mctID = 0;
    add[1].mctItem = 0;
    add[1].mctRGB1 = RGBColor{9, 9, 9};
    // The entry for 128 is new, and the one for 0, 0 replaces the default. With the end entry that
    // makes three, not four.
    SetMCEntries(2, add);
    ASSERT_NE(GetMCEntry(128, 1), nullptr);
    // Looked up again instead of going through an earlier pointer, because a handle's block can
    // move when it grows.
    EXPECT_EQ(GetMCEntry(128, 1)->mctRGB1.green, 2);
    EXPECT_EQ(GetMCEntry(0, 0)->mctRGB1.red, 9) << "an existing entry is overwritten";
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(MenuCInfo)), static_cast<Size>(3 * sizeof(MCEntry)));
    EXPECT_EQ(sizeof(MCEntry), 30u);
    MCTableHandle copy = GetMCInfo();
    ASSERT_NE(copy, nullptr);
    // The entry with ID -99 ends the table, so new entries have to go in before it.
    EXPECT_EQ((*copy)[2].mctID, -99);
    // Cleared so that the -115 below can only come from SetMCInfo.
    MemErr = 0;
    SetMCInfo(nullptr);
    EXPECT_EQ(MemErr, -115);
    DisposeMCInfo(copy);
}

/* ---- Pop-up menus ------------------------------------------------------------------- */

TEST_F(MenuPopUp, ThePopUpItemLiesUnderThePoint)
{
    MenuHandle m = make(141, "P", "A;-;C");
    CalcMenuSize(m);
    Rect r{};
    // Passed in: the item that is to lie at the point.
    SInt16 item = 3;
    lg_menu_mdef0(3, m, &r, Point{200, 100}, &item);
    /* Above item 3: a text item and a separator, and half the pane's extra. */
    EXPECT_EQ(r.top, 200 - (25 + 8 + 3));
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.bottom, r.top + (**m).menuHeight);
    EXPECT_EQ((**m).menuHeight, 25 + 8 + 25 + 6);
    /* An empty menu has no item heights and no hover to divide. */
    MenuHandle empty = make(142, "E");
    CalcMenuSize(empty);
    EXPECT_EQ((**empty).menuHeight, 6);
    InsertMenu(empty, 0);
    lg_menu_mouse_on_item((142 << 16) | 1, true);
    EXPECT_EQ(MenuSelect(Point{0, 0}), 0);
}

// A plain TEST, because each block initializes the Menu Manager itself in a child process. The
// damage done there does not reach the other tests.
TEST(MenuDefinitionDeathTest, UnknownMdefMessagesAndAMissingMbdfAreFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            mac_init();
            InitMenus();
            MenuHandle m = NewMenu(150, P("X"));
            lg_menu_mdef0(6, m, nullptr, Point{0, 0}, nullptr);
        },
        ::testing::ExitedWithCode(1), "lg_menu_mdef0: 6, undefined message");
    // Overwrites the third word of the menu list's header with 77, for which no menu bar
    // definition is found. The block is a macro argument, so a comma outside parentheses would
    // split it.
    EXPECT_EXIT(
        {
            mac_init();
            InitMenus();
            SInt16 id = 77;
            std::memcpy(*MenuList + 4, &id, 2);
            HiliteMenu(0);
            InvalMenuBar();
            MenuHandle m = NewMenu(151, P("X"));
            InsertMenu(m, 0);
        },
        ::testing::ExitedWithCode(1), "MenuManager: no Menu Bar Definition Procedure!");
}

} // namespace
