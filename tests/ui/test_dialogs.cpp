/* The Dialog Manager and the alerts without a window: item lists converted
 * from the big-endian resource form and back, items read and stored (the
 * hidden items' published rectangles), the parameter strings, the filter
 * stack, the standard filter, the default and cancel items, and the alert
 * stages over real 'ALRT' and 'DITL' resources of a file on disk. */
#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Gestalt.h>
#include <mac/Memory.h>
#include <mac/Resources.h>

#include "tests/gui/mac_side.h"
#include "tests/ui/dialog_test_support.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/dialog_internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace lorvo_test;

/* A dialog record without a window: what the item calls work on. Items
 * are made as the Dialog Manager makes a statText or editText item. */
struct BareDialog {
    DialogRecord *d = nullptr;
    // The record starts as zeros and gets only the fields the item calls need. Items are numbered
    // from 1. Each text item gets a handle of its own with a copy of the list's bytes, while items
    // of other kinds keep the handle the conversion gave them.
    explicit BareDialog(const std::vector<RItem> &items)
    {
        d = reinterpret_cast<DialogRecord *>(NewPtrClear(sizeof(DialogRecord)));
        d->window.windowKind = dialogKind;
        d->window.port.portRect = Rect{0, 0, 200, 300};
        // -1 means that no text field is being edited.
        d->editField = -1;
        d->aDefItem = 1;
        const std::vector<UInt8> bytes = ditl_bytes(items);
        d->items = lg_ditl_from_resource(bytes.data(), bytes.size());
        for (SInt32 i = 1; i <= lg_dialog_item_count(ptr()); ++i) {
            LgDialogItem *it = lg_dialog_item(ptr(), i);
            if (lg_item_kind(it->type) == statText || lg_item_kind(it->type) == editText) {
                it->handle = NewHandle(it->length);
                std::memcpy(*it->handle, it->data, it->length);
            }
        }
    }
    // The item handles go first because they are reached through the list, then the list, then the
    // record. Whatever list d->items holds at this point is freed, so a test that puts in another
    // one must dispose of the first itself and must not free its own.
    ~BareDialog()
    {
        for (SInt32 i = 1; i <= lg_dialog_item_count(ptr()); ++i)
            if (Handle h = lg_dialog_item(ptr(), i)->handle)
                DisposeHandle(h);
        DisposeHandle(d->items);
        DisposePtr(reinterpret_cast<Ptr>(d));
    }
    DialogPtr ptr() const { return reinterpret_cast<DialogPtr>(d); }
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mac_init();
        InitDialogs(nullptr);
    }
};

/* ---- Item lists ----------------------------------------------------------------- */

using DialogItemList = DialogTest;

TEST_F(DialogItemList, TheResourceFormBecomesNativeItemsFieldByField)
{
    const std::vector<RItem> items = {
        {10, 20, 30, 90, ctrlItem + btnCtrl, "OK"},
        {40, 20, 56, 200, statText + itemDisable, "odd"},
        {-5, 300, 27, 332, iconItem, std::string("\x00\x02", 2)},
        {0, 0, 0, 0, userItem, ""},
    };
    const std::vector<UInt8> bytes = ditl_bytes(items);
    Handle list = lg_ditl_from_resource(bytes.data(), bytes.size());
    ASSERT_NE(list, nullptr);
    // The item calls want a dialog, not a bare list. An empty one is made, its list is exchanged
    // for the converted one, and its destructor later frees that.
    BareDialog holder({});
    DisposeHandle(holder.d->items);
    holder.d->items = list;
    DialogPtr dlg = holder.ptr();
    ASSERT_EQ(CountDITL(dlg), 4);
    for (SInt16 n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const RItem &want = items[n - 1];
        // Type and handle begin with values that no item here has, so a call that leaves them
        // unwritten fails the comparison.
        SInt16 type = -1;
        Handle h = reinterpret_cast<Handle>(1);
        Rect r{};
        GetDialogItem(dlg, n, &type, &h, &r);
        EXPECT_EQ(type, want.type);
        EXPECT_EQ(h, nullptr) << "the resource's handle slot is not an address";
        EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}),
                  (std::vector<int>{want.top, want.left, want.bottom, want.right}));
        const LgDialogItem *it = lg_dialog_item(dlg, n);
        // Built with an explicit length, since the icon item's data begins with a zero byte that
        // would end a C string.
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(it->data), it->length), want.data);
    }
    // The icon item's two data bytes, 0 and 2, are read big-endian as ID 2. A button carries no
    // resource ID and gives -1.
    EXPECT_EQ(lg_dialog_get_item_id(dlg, 3), 2);
    EXPECT_EQ(lg_dialog_get_item_id(dlg, 1), -1);

    /* And back: the same bytes, with zeros in the handle slots. */
    Handle back = lg_ditl_to_resource(list);
    ASSERT_NE(back, nullptr);
    std::vector<UInt8> expected = bytes;
    // The count takes 2 bytes. Each item has a 14-byte head (handle slot 4, rectangle 8, type 1,
    // length 1) and its data padded to an even size. The heads therefore start at 2, 18 (14 + 2
    // for "OK"), 36 (14 + 3 + 1 for "odd") and 52 (14 + 2 for the icon), and the handle slot is
    // the first 4 bytes of each.
    for (std::size_t at = 2, i = 0; i < items.size(); ++i) {
        std::memset(&expected[at], 0, 4);
        at += 14 + items[i].data.size() + (items[i].data.size() & 1);
    }
    EXPECT_EQ(std::vector<UInt8>(reinterpret_cast<UInt8 *>(*back),
                                 reinterpret_cast<UInt8 *>(*back) + GetHandleSize(back)),
              expected);
    DisposeHandle(back);
}

TEST_F(DialogItemList, ListsThatRunPastTheirEndKeepTheirWholeItems)
{
    const std::vector<RItem> three = {
        {1, 1, 2, 2, statText, "abc"},
        {3, 3, 4, 4, statText, "de"},
        {5, 5, 6, 6, statText, "fghij"},
    };
    const std::vector<UInt8> whole = ditl_bytes(three);
    struct Case {
        const char *what;
        std::vector<UInt8> bytes;
        SInt32 count;
    };
    std::vector<UInt8> claims_more = whole;
    claims_more[1] = 40; /* 41 items claimed, 3 there */
    std::vector<UInt8> no_pad = ditl_bytes(three, false);
    // The whole list is 2 + 18 + 16 + 20 = 56 bytes, and the third item starts at 36 with its data
    // at 50. Cutting 3 bytes leaves 53, so only 3 of the 5 letters are there; cutting at 41 leaves
    // 5 of the 14 head bytes. In both the third item is dropped whole and the first two stay. A
    // count word is the number of items less one, so 0xFFFF means none.
    const Case cases[] = {
        {"whole", whole, 3},
        {"claims more items than it holds", claims_more, 3},
        {"the last item's data cut", std::vector<UInt8>(whole.begin(), whole.end() - 3), 2},
        {"the last item's head cut", std::vector<UInt8>(whole.begin(), whole.begin() + 2 + 18 + 16 + 5), 2},
        {"no pad byte after the last data", no_pad, 3},
        {"no items (count -1)", {0xFF, 0xFF}, 0},
        {"a negative count", {0x80, 0x00}, 0},
        {"one byte", {0x00}, 0},
        {"empty", {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        /* The bytes sit alone in a block of their own size: a read past
         * their end is an error of the address sanitizer. */
        std::vector<UInt8> exact(c.bytes);
        // An empty vector's data() need not be null, so null is given outright together with size
        // 0.
        Handle list = lg_ditl_from_resource(exact.empty() ? nullptr : exact.data(), exact.size());
        ASSERT_NE(list, nullptr);
        BareDialog holder({});
        DisposeHandle(holder.d->items);
        holder.d->items = list;
        EXPECT_EQ(CountDITL(holder.ptr()), c.count);
        // The second item is whole in each case that keeps two or more, so its text must have come
        // through the damage behind it.
        if (c.count >= 2) {
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(lg_dialog_item(holder.ptr(), 2)->data), 2), "de");
        }
    }
}

TEST_F(DialogItemList, AMissingItemReadsAsNothing)
{
    BareDialog dlg({{1, 2, 3, 4, statText, "x"}});
    // The only item is number 1. Tried are zero, the number just past the end, a negative one and
    // the largest 16-bit one. The results start out non-zero, so the zeros below show that they
    // were written.
    for (SInt16 n : {SInt16{0}, SInt16{2}, SInt16{-1}, SInt16{32767}}) {
        SCOPED_TRACE(n);
        SInt16 type = 99;
        Handle h = reinterpret_cast<Handle>(8);
        Rect r{1, 1, 1, 1};
        GetDialogItem(dlg.ptr(), n, &type, &h, &r);
        EXPECT_EQ(type, 0);
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}), (std::vector<int>{0, 0, 0, 0}));
    }
    EXPECT_EQ(CountDITL(nullptr), 0);
}

TEST_F(DialogItemList, HiddenItemsShowTheirPublishedRectangleAndKeepTheirOwn)
{
    BareDialog dlg({{10, 100, 20, 140, statText, "a"}, {10, 20000, 20, 20040, statText, "b"}});
    struct Case {
        SInt16 n;
        Rect shown;    /* what GetDialogItem gives once hidden */
        Rect true_rect;
    };
    // Hiding adds 16384 to left and right and leaves top and bottom alone. Item 1 goes from 100
    // and 140 to 16484 and 16524. Item 2 goes from 20000 and 20040 to 36384 and 36424, which as
    // signed 16-bit values are -29152 and -29112.
    const Case cases[] = {
        {1, {10, 16484, 20, 16524}, {10, 100, 20, 140}},
        /* 20000 + 16384 does not fit 16 bits: the published form wraps,
         * the item keeps its rectangle and its hidden state apart. */
        {2, {10, static_cast<SInt16>(20000 + 16384 - 65536), 20, static_cast<SInt16>(20040 + 16384 - 65536)},
         {10, 20000, 20, 20040}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        SInt16 type = 0;
        Handle h = nullptr;
        Rect r{};
        GetDialogItem(dlg.ptr(), c.n, &type, &h, &r);
        /* An application hides an item by storing the shifted rectangle. */
        Rect shifted = r;
        // The cast brings the sum back to 16 bits, so item 2 is stored in the same wrapped form
        // that is expected from GetDialogItem.
        shifted.left = static_cast<SInt16>(shifted.left + 16384);
        shifted.right = static_cast<SInt16>(shifted.right + 16384);
        SetDialogItem(dlg.ptr(), c.n, type, h, &shifted);
        const LgDialogItem *it = lg_dialog_item(dlg.ptr(), c.n);
        EXPECT_TRUE(it->hidden);
        EXPECT_EQ((std::vector<int>{it->rect.top, it->rect.left, it->rect.bottom, it->rect.right}),
                  (std::vector<int>{c.true_rect.top, c.true_rect.left, c.true_rect.bottom, c.true_rect.right}));
        GetDialogItem(dlg.ptr(), c.n, &type, &h, &r);
        EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}),
                  (std::vector<int>{c.shown.top, c.shown.left, c.shown.bottom, c.shown.right}));
        /* Storing back what was read keeps it hidden where it was. */
        SetDialogItem(dlg.ptr(), c.n, type, h, &r);
        // A second shift, or taking the published rectangle for the item's own, would show here as
        // a left other than 100 or 20000.
        it = lg_dialog_item(dlg.ptr(), c.n);
        EXPECT_TRUE(it->hidden);
        EXPECT_EQ(it->rect.left, c.true_rect.left);
        /* And storing the true rectangle shows it again. */
        SetDialogItem(dlg.ptr(), c.n, type, h, &c.true_rect);
        // Checked for item 1 only. A left of 20000 is also what an item at 3616 publishes while
        // hidden (3616 + 16384), so nothing is claimed about item 2's state after this store.
        if (c.true_rect.left < 8192) {
            EXPECT_FALSE(lg_dialog_item(dlg.ptr(), c.n)->hidden);
        }
    }
    /* A hidden item is found only at its shifted place. */
    EXPECT_EQ(FindDialogItem(dlg.ptr(), Point{15, 110}), 0);
    const Rect hidden{10, 16484, 20, 16524};
    SetDialogItem(dlg.ptr(), 1, statText, lg_dialog_item(dlg.ptr(), 1)->handle, &hidden);
    // FindDialogItem counts from 0, unlike the other item calls, and gives -1 where no item lies.
    // Points are vertical first: 15 is within 10 to 20, and 16490 is within the shifted 16484 to
    // 16524.
    EXPECT_EQ(FindDialogItem(dlg.ptr(), Point{15, 110}), -1);
    EXPECT_EQ(FindDialogItem(dlg.ptr(), Point{15, 16490}), 0);
}

TEST_F(DialogItemList, ItemTextIsReadUpTo255Bytes)
{
    BareDialog dlg({{1, 2, 3, 4, editText, "hello"}});
    Str255 s{};
    GetDialogItemText(lg_dialog_item(dlg.ptr(), 1)->handle, s);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(s + 1), s[0]), "hello");
    // 400 bytes do not fit a Str255, whose length byte can say at most 255; the text must be cut
    // there and not have its length wrapped to 400 - 256 = 144.
    Handle big = NewHandle(400);
    std::memset(*big, 'q', 400);
    GetDialogItemText(big, s);
    EXPECT_EQ(s[0], 255);
    DisposeHandle(big);
}

/* ---- Parameter strings -------------------------------------------------------------------- */

using DialogParams = DialogTest;

TEST_F(DialogParams, ParamTextResolvesInUpToFourPasses)
{
    struct Case {
        const char *what;
        std::vector<const char *> params; /* nullptr: left as it was */
        std::string text, expected;
    };
    // The longer chains step by step: "<^0>" gives "<^1>", then "<^2>", then "<end>". With {"^1",
    // "^2", "^3", "^0"} the four strings name each other in a circle, and the answer must be an
    // empty text, not an endless loop or a caret left on the screen. A digit outside 0 to 3 and a
    // caret with no digit stay as plain text.
    const Case cases[] = {
        {"the inner ^0 is dropped", {"x^0y", "", "", ""}, "a^0b", "axyb"},
        {"^5 is kept", {"", "", "", ""}, "a^5b", "a^5b"},
        {"an empty ^3 is empty", {"", "", "", ""}, "[^3]", "[]"},
        {"each digit to its string", {"zero", "one", "two", "three"}, "^3^2^1^0", "threetwoonezero"},
        {"a string names another", {"^1", "^2", "end", ""}, "<^0>", "<end>"},
        {"a chain too long for three passes ends empty", {"^1", "^2", "^3", "^0"}, "<^0>", "<>"},
        {"no caret", {"x", "", "", ""}, "plain", "plain"},
        {"a caret at the end", {"x", "", "", ""}, "end^", "end^"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        P p0(c.params[0]), p1(c.params[1]), p2(c.params[2]), p3(c.params[3]);
        // All four strings are set for every case because they last from one call to the next; a
        // string left out would carry over from the case before.
        ParamText(p0, p1, p2, p3);
        Handle text = handle_of(std::vector<UInt8>(c.text.begin(), c.text.end()));
        // The answer comes in a handle of its own, so both it and the item's text are disposed of
        // here.
        Handle out = lg_dialog_resolve_text_params(text);
        EXPECT_EQ(text_of(out), c.expected);
        EXPECT_EQ(text_of(text), c.text) << "the item's own text is left alone";
        DisposeHandle(out);
        DisposeHandle(text);
    }
}

TEST_F(DialogParams, ANilStringLeavesTheOldOne)
{
    ParamText(P("keep"), P("b"), P("c"), P("d"));
    // Only the second string changes. ^0 and ^2 must still read "keep" and "c" from the call
    // above.
    ParamText(nullptr, P("B"), nullptr, nullptr);
    Handle text = handle_of({'^', '0', '^', '1', '^', '2'});
    Handle out = lg_dialog_resolve_text_params(text);
    EXPECT_EQ(text_of(out), "keepBc");
    DisposeHandle(out);
    DisposeHandle(text);
}

/* ---- Filter stack ---------------------------------------------------------------------------------- */

using DialogFilterStack = DialogTest;

// Gives the entries a procedure to hold. The filter stack tests look only at which dialogs are
// registered and in what order.
Boolean filter_a(DialogPtr, EventRecord *, SInt16 *)
{
    return false;
}

// Copies the registered dialogs from the bottom of the stack to the top. top is the index of the
// last entry and not a count, so -1 gives an empty vector.
std::vector<DialogPtr> stacked()
{
    int top = -1;
    LgFilterEntry *s = lg_dialog_filter_stack(&top);
    std::vector<DialogPtr> out;
    for (int i = 0; i <= top; ++i)
        out.push_back(s[i].dialog);
    return out;
}

DialogPtr fake_ptr(int i)
{
    /* Only compared, never followed. */
    return reinterpret_cast<DialogPtr>(static_cast<std::uintptr_t>(0x1000 + 16 * i));
}

TEST_F(DialogFilterStack, AnEleventhDialogIsRefusedAndNothingChanges)
{
    // The stack outlives a single test, so each test here must start with it empty and take out
    // what it put in.
    ASSERT_TRUE(stacked().empty());
    std::vector<DialogPtr> ten;
    for (int i = 0; i < 10; ++i) {
        lg_dialog_register_filter_proc(fake_ptr(i), &filter_a);
        ten.push_back(fake_ptr(i));
    }
    EXPECT_EQ(stacked(), ten);
    lg_dialog_register_filter_proc(fake_ptr(10), &filter_a);
    EXPECT_EQ(stacked(), ten) << "the eleventh is not registered";
    // Taken off newest first, the usual order for nested dialogs. The refused eleventh needs no
    // removal.
    for (int i = 9; i >= 0; --i)
        lg_dialog_deregister_filter_proc(fake_ptr(i));
    EXPECT_TRUE(stacked().empty());
}

TEST_F(DialogFilterStack, DeregisteringOutOfOrderRemovesThatDialogsEntry)
{
    for (int i = 0; i < 4; ++i)
        lg_dialog_register_filter_proc(fake_ptr(i), &filter_a);
    // The entry goes from the middle and those above it close the gap in their old order. Dialog 7
    // below has no entry, so removing it must not disturb the others.
    lg_dialog_deregister_filter_proc(fake_ptr(1));
    EXPECT_EQ(stacked(), (std::vector<DialogPtr>{fake_ptr(0), fake_ptr(2), fake_ptr(3)}));
    lg_dialog_deregister_filter_proc(fake_ptr(7)); /* never registered */
    EXPECT_EQ(stacked(), (std::vector<DialogPtr>{fake_ptr(0), fake_ptr(2), fake_ptr(3)}));
    lg_dialog_deregister_filter_proc(fake_ptr(0));
    EXPECT_EQ(stacked(), (std::vector<DialogPtr>{fake_ptr(2), fake_ptr(3)}));
    /* The freed slots are usable again: ten fit. */
    for (int i = 10; i < 18; ++i)
        lg_dialog_register_filter_proc(fake_ptr(i), &filter_a);
    // Two were left, and the numbers 10 to 17 add eight.
    EXPECT_EQ(stacked().size(), 10u);
    // stacked() returns a copy, so taking entries out of the stack does not upset the loop that
    // walks it.
    for (DialogPtr d : stacked())
        lg_dialog_deregister_filter_proc(d);
    EXPECT_TRUE(stacked().empty());
}

/* ---- Standard filter, default and cancel items --------------------------------------------------------- */

using DialogStdFilter = DialogTest;

// Only the character byte of the message is filled and the key code stays 0, so the filter has to
// decide by character and modifiers.
EventRecord key_event(UInt8 c, EventModifiers modifiers = 0, SInt16 what = keyDown)
{
    EventRecord e{};
    e.what = what;
    e.message = c;
    e.modifiers = modifiers;
    return e;
}

TEST_F(DialogStdFilter, DefaultAndCancelKeysChooseTheirItemsWhenEnabled)
{
    // Items 1 and 2 are enabled, 3 is disabled and 4 is static text. The user items need no
    // control, which a record without a window could not give them.
    BareDialog dlg({{1, 1, 20, 60, userItem, ""},
                    {1, 70, 20, 130, userItem, ""},
                    {30, 1, 50, 60, userItem + itemDisable, ""},
                    {60, 1, 80, 60, statText, "t"}});
    EXPECT_EQ(SetDialogDefaultItem(nullptr, 1), paramErr);
    EXPECT_EQ(SetDialogDefaultItem(dlg.ptr(), 9), paramErr) << "a missing item";
    EXPECT_EQ(SetDialogDefaultItem(dlg.ptr(), 4), paramErr) << "static text is no default";
    EXPECT_EQ(SetDialogCancelItem(dlg.ptr(), 9), paramErr);
    EXPECT_EQ(SetDialogCancelItem(dlg.ptr(), 4), noErr);
    // No valid cancel item has been set yet, so the bit is still clear from the zeroed record. The
    // call reports noErr without marking the dialog as having a cancel item.
    EXPECT_EQ(dlg.d->window.spareFlag & kDialogHasCancelItem, 0) << "static text is accepted without change";

    struct Case {
        const char *what;
        SInt16 def, cancel;
        EventRecord event;
        Boolean taken;
        SInt16 item;
    };
    const Case cases[] = {
        {"Return", 1, 2, key_event(13), true, 1},
        {"Enter", 1, 2, key_event(3), true, 1},
        {"Return on autoKey", 1, 2, key_event(13, 0, autoKey), true, 1},
        {"Escape", 1, 2, key_event(27), true, 2},
        {"Command-.", 1, 2, key_event('.', cmdKey), true, 2},
        {"a plain period", 1, 2, key_event('.'), false, -7},
        {"another key", 1, 2, key_event('a'), false, -7},
        {"Return with a disabled default", 3, 2, key_event(13), false, -7},
        {"Escape with a disabled cancel item", 1, 3, key_event(27), false, -7},
        {"a key up", 1, 2, key_event(13, 0, keyUp), false, -7},
    };
    ModalFilterUPP std_filter = nullptr;
    ASSERT_EQ(GetStdFilterProc(&std_filter), noErr);
    ASSERT_NE(std_filter, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A disabled item is accepted here with noErr. Whether it is enabled counts only when the
        // key comes, as the two disabled cases show.
        ASSERT_EQ(SetDialogDefaultItem(dlg.ptr(), c.def), noErr);
        ASSERT_EQ(SetDialogCancelItem(dlg.ptr(), c.cancel), noErr);
        EventRecord e = c.event;
        // -7 is no item's number, so finding it afterwards shows that a filter which passed the
        // event on left the item alone.
        SInt16 item = -7;
        EXPECT_EQ(std_filter(dlg.ptr(), &e, &item), c.taken);
        EXPECT_EQ(item, c.item);
        /* The glue runs the same filter. */
        item = -7;
        // The event is copied afresh, because the first call was free to alter the one it was
        // given.
        e = c.event;
        EXPECT_EQ(StdFilterProc(dlg.ptr(), &e, &item), c.taken);
        EXPECT_EQ(item, c.item);
    }
}

TEST_F(DialogStdFilter, WithoutDefaultOrCancelItemsKeysPass)
{
    BareDialog dlg({{1, 1, 20, 60, userItem, ""}});
    // aDefItem is still 1 from BareDialog. With the flags clear that number alone must not make
    // Return choose item 1.
    dlg.d->window.spareFlag = 0;
    for (UInt8 c : {UInt8{13}, UInt8{3}, UInt8{27}}) {
        EventRecord e = key_event(c);
        SInt16 item = -7;
        EXPECT_FALSE(StdFilterProc(dlg.ptr(), &e, &item));
        EXPECT_EQ(item, -7);
    }
    // Setting and clearing are both checked, so the call has to drop the bit again and not merely
    // add it.
    EXPECT_EQ(SetDialogTracksCursor(dlg.ptr(), true), noErr);
    EXPECT_EQ(dlg.d->window.spareFlag & kDialogTracksCursor, kDialogTracksCursor);
    EXPECT_EQ(SetDialogTracksCursor(dlg.ptr(), false), noErr);
    EXPECT_EQ(dlg.d->window.spareFlag & kDialogTracksCursor, 0);
}

/* ---- Initialisation -------------------------------------------------------------------------------------- */

TEST_F(DialogTest, InitDialogsAnswersGestaltDitl)
{
    // Starts as 0 so that the 1 can only come from Gestalt. The fixture has already called
    // InitDialogs by now.
    std::intptr_t answer = 0;
    EXPECT_EQ(Gestalt(0x6469746C, &answer), noErr);
    EXPECT_EQ(answer, 1);
}

/* ---- Alerts ----------------------------------------------------------------------------------------------- */

std::vector<SInt16> &beeps()
{
    // The sound procedure receives a number and nothing else, so what it records must be reachable
    // without a test object. The list lives as long as the program and is therefore cleared in
    // SetUp.
    static std::vector<SInt16> seen;
    return seen;
}

void record_beep(SInt16 n)
{
    beeps().push_back(n);
}

// Each test works on a resource file of its own, made in SetUp and deleted in TearDown, with a
// sound procedure that records its number instead of beeping. Tests add the alerts and item lists
// they need and then run the alert calls against them.
class AlertStages : public DialogTest {
protected:
    void SetUp() override
    {
        // Done first because the file, resource and sound calls below need the managers started.
        DialogTest::SetUp();
        SInt32 dir = 0;
        ASSERT_EQ(HGetVol(nullptr, &vref_, &dir), noErr);
        dir_ = dir;
        // Removes a file that a broken-off run left behind. Usually there is none, so the result
        // is not looked at.
        HDelete(vref_, dir_, P("alerts"));
        HCreateResFile(vref_, dir_, P("alerts"));
        // Opening makes this the current resource file: AddResource puts the tests' resources into
        // it and the alert calls find them there.
        ref_ = HOpenResFile(vref_, dir_, P("alerts"), fsRdWrPerm);
        ASSERT_NE(ref_, -1);
        beeps().clear();
        ErrorSound(&record_beep);
    }
    void TearDown() override
    {
        // The sound procedure is shared by the whole program, so the standard one goes back for
        // the tests that follow.
        ErrorSound(reinterpret_cast<SoundUPP>(&lg_dialog_dabeeper));
        // ref_ is -1 when SetUp failed before or at the opening. An open file is closed before it
        // is deleted.
        if (ref_ != -1)
            CloseResFile(ref_);
        HDelete(vref_, dir_, P("alerts"));
    }
    // Writes the 12-byte big-endian form: the rectangle 10, 10, 90, 300 (1 * 256 + 44), the item
    // list's ID and the word of stages. For list 700 the ID bytes are 2 and 188. After AddResource
    // the handle belongs to the resource file and must not be disposed of here.
    void add_alert(SInt16 id, SInt16 items, UInt16 stages)
    {
        const std::vector<UInt8> alrt = {0,  10, 0,  10, 0,
                                         90, 1,  44, static_cast<UInt8>(items >> 8),
                                         static_cast<UInt8>(items & 0xFF), static_cast<UInt8>(stages >> 8),
                                         static_cast<UInt8>(stages & 0xFF)};
        AddResource(handle_of(alrt), 0x414C5254, id, P(""));
        ASSERT_EQ(ResError(), noErr);
    }
    void add_items(SInt16 id)
    {
        AddResource(handle_of(ditl_bytes({{60, 200, 80, 260, ctrlItem + btnCtrl, "OK"}})), 0x4449544C, id, P(""));
        ASSERT_EQ(ResError(), noErr);
    }
    SInt16 vref_ = 0;
    SInt32 dir_ = 0;
    SInt16 ref_ = -1;
};

TEST_F(AlertStages, OneAlertFiveTimesRunsStagesOneToFourThenFour)
{
    /* No stage shows a box: each sounds its count (1, 2, 3, 0) and
     * answers -1. */
    add_alert(700, 700, 0x0321);
    // The item list has to exist even though no box is shown, since an alert without its list is
    // refused before any sound.
    add_items(700);
    std::vector<SInt16> answers;
    for (int i = 0; i < 5; ++i)
        answers.push_back(Alert(700, nullptr));
    EXPECT_EQ(answers, (std::vector<SInt16>{-1, -1, -1, -1, -1}));
    // The word holds four bits a stage, the first stage lowest: 0x0321 gives 1, 2, 3 and 0. The
    // fifth call stays on the fourth stage and sounds 0 again.
    EXPECT_EQ(beeps(), (std::vector<SInt16>{1, 2, 3, 0, 0}));
    // Stages are counted from 0, so 3 is the fourth, where it stays however often the alert is
    // repeated.
    EXPECT_EQ(GetAlertStage(), 3);
    EXPECT_EQ(ANumber, 700);

    /* Another alert starts again at its first stage; so does the first
     * one after it. */
    add_alert(701, 700, 0x0002);
    beeps().clear();
    EXPECT_EQ(StopAlert(701, nullptr), -1);
    EXPECT_EQ(GetAlertStage(), 0);
    EXPECT_EQ(NoteAlert(700, nullptr), -1);
    EXPECT_EQ(CautionAlert(700, nullptr), -1);
    // 2 is alert 701's first stage. Alert 700 then starts over with 1, and the next call goes on
    // to 2 although it is CautionAlert and not NoteAlert: the stage follows the alert's ID, not
    // the kind of call.
    EXPECT_EQ(beeps(), (std::vector<SInt16>{2, 1, 2}));

    // CautionAlert has just run the second stage, so without the reset the answer would be 1.
    ResetAlertStage();
    EXPECT_EQ(GetAlertStage(), 0);
}

TEST_F(AlertStages, MissingResourcesAnswerMinusOneWithoutSound)
{
    // None of the four digits is 0, so the silence checked below cannot come from a silent stage.
    add_alert(702, 7020, 0x7777); /* its item list is missing */
    EXPECT_EQ(Alert(702, nullptr), -1);
    EXPECT_EQ(Alert(32001, nullptr), -1);
    EXPECT_TRUE(beeps().empty());
}

TEST_F(AlertStages, AShortAlertResourceIsRefused)
{
    // Six of the twelve bytes. The item list of the same number is added, so the short alert
    // itself is the only reason left for the refusal.
    AddResource(handle_of({0, 10, 0, 10, 0, 90}), 0x414C5254, 703, P(""));
    add_items(703);
    EXPECT_EQ(Alert(703, nullptr), -1);
    EXPECT_TRUE(beeps().empty());
}

TEST_F(AlertStages, NativeAlertFlagsAreKept)
{
    // 9 is neither true nor false, so the first EXPECT_FALSE on it proves the flag was written.
    // The two flags are then set the other way round, which shows that each is kept apart from the
    // other.
    Boolean shortcuts = 9;
    lg_darudivo_use_native_alerts(true, false);
    EXPECT_TRUE(lg_darudivo_using_native_alerts(&shortcuts));
    EXPECT_FALSE(shortcuts);
    lg_darudivo_use_native_alerts(false, true);
    EXPECT_FALSE(lg_darudivo_using_native_alerts(&shortcuts));
    EXPECT_TRUE(shortcuts);
    // The flags outlive the test, so both are left off for those that run after it.
    lg_darudivo_use_native_alerts(false, false);
}

} // namespace
