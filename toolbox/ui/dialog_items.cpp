/* Dialog item lists: the conversion between the big-endian 'DITL' form of
 * the resources and the native list a dialog keeps (handle slots are
 * pointer-sized here, four bytes there), and the calls that read and store
 * single items. */
#include "toolbox/ui/dialog_internal.h"

#include <mac/Controls.h>
#include <mac/Memory.h>
#include <mac/Windows.h>

#include "toolbox/core/bigendian.h"

#include <algorithm>
#include <cstring>
#include <vector>

using lg::be16;
using lg::put_be16;

namespace {

/* Byte offsets inside one item of the resource form. */
constexpr std::size_t kDitlItemHead = 14; /* slot (4), rect (8), type, length */

} // namespace

// Items are gathered in a vector first, since the data may hold fewer than it declares, and then
// copied into one NewPtr block that the caller releases with DisposePtr. Data without a single
// whole item leaves *out nil and *count 0 and still answers true.
bool lg_ditl_parse(const UInt8 *data, std::size_t size, LgDialogItem **out, SInt32 *count)
{
    *out = nullptr;
    *count = 0;
    if (!data || size < 2)
        return true;
    // The word is signed and one less than the count: 2 means three items, and 0xFFFF is -1, an
    // empty list.
    const SInt32 declared = static_cast<SInt16>(be16(data)) + 1;
    if (declared <= 0)
        return true;
    std::vector<LgDialogItem> items;
    std::size_t at = 2;
    for (SInt32 i = 0; i < declared; ++i) {
        if (size - at < kDitlItemHead)
            break;
        const UInt8 *p = data + at;
        const UInt8 length = p[13];
        // Data is padded to an even length, so 5 bytes take 14 + 5 + 1 = 20.
        const std::size_t whole = kDitlItemHead + length + (length & 1u);
        /* The data must be there; a missing pad byte after the last item's
         * data is tolerated. */
        if (size - at < kDitlItemHead + length)
            break;
        LgDialogItem item{};
        item.handle = nullptr;
        item.rect.top = static_cast<SInt16>(be16(p + 4));
        item.rect.left = static_cast<SInt16>(be16(p + 6));
        item.rect.bottom = static_cast<SInt16>(be16(p + 8));
        item.rect.right = static_cast<SInt16>(be16(p + 10));
        item.type = p[12];
        item.length = length;
        std::memcpy(item.data, p + kDitlItemHead, length);
        items.push_back(item);
        // Capping the step keeps at from passing size when the last pad byte is missing; otherwise
        // the unsigned size - at above would wrap to a huge number and the next read would leave
        // the data.
        at += std::min(whole, size - at);
    }
    if (items.empty())
        return true;
    auto *copy = reinterpret_cast<LgDialogItem *>(NewPtr(static_cast<Size>(items.size() * sizeof(LgDialogItem))));
    if (!copy)
        return false;
    std::memcpy(copy, items.data(), items.size() * sizeof(LgDialogItem));
    *out = copy;
    *count = static_cast<SInt32>(items.size());
    return true;
}

// The parsed block is temporary and is released whether or not the handle could be made. Empty
// data gives a list of just the header with countMinusOne -1, not nil.
Handle lg_ditl_from_resource(const UInt8 *data, std::size_t size)
{
    LgDialogItem *items = nullptr;
    SInt32 count = 0;
    if (!lg_ditl_parse(data, size, &items, &count))
        return nullptr;
    Handle h = NewHandleClear(lg_ditl_size(count));
    if (h) {
        auto *list = reinterpret_cast<LgItemList *>(*h);
        list->countMinusOne = static_cast<SInt16>(count - 1);
        if (count)
            std::memcpy(list->items, items, static_cast<std::size_t>(count) * sizeof(LgDialogItem));
    }
    if (items)
        DisposePtr(reinterpret_cast<Ptr>(items));
    return h;
}

Handle lg_ditl_to_resource(Handle items)
{
    if (!items || !*items || GetHandleSize(items) < static_cast<Size>(kLgItemListHeader))
        return nullptr;
    const auto *list = reinterpret_cast<const LgItemList *>(*items);
    const SInt32 count = std::max<SInt32>(0, list->countMinusOne + 1);
    std::vector<UInt8> out(2);
    put_be16(out.data(), static_cast<UInt16>(count - 1));
    for (SInt32 i = 0; i < count; ++i) {
        const LgDialogItem &it = reinterpret_cast<const LgItemList *>(*items)->items[i];
        // A hidden item is written with its shifted rectangle: a true left of 20 goes out as
        // 16404.
        const Rect r = lg_item_published_rect(it);
        UInt8 head[kDitlItemHead] = {};
        put_be16(head + 4, static_cast<UInt16>(r.top));
        put_be16(head + 6, static_cast<UInt16>(r.left));
        put_be16(head + 8, static_cast<UInt16>(r.bottom));
        put_be16(head + 10, static_cast<UInt16>(r.right));
        head[12] = it.type;
        head[13] = it.length;
        out.insert(out.end(), head, head + kDitlItemHead);
        out.insert(out.end(), it.data, it.data + it.length);
        if (it.length & 1)
            out.push_back(0);
    }
    Handle h = NewHandle(static_cast<Size>(out.size()));
    if (h)
        std::memcpy(*h, out.data(), out.size());
    return h;
}

/* ---- Items of a dialog -------------------------------------------------------- */

bool lg_is_dialog(WindowPtr w)
{
    return w && reinterpret_cast<WindowPeek>(w)->windowKind == dialogKind;
}

// lg_dialog_item checks its numbers against this count, so the clamp keeps item access inside the
// handle: if the list claims five items but has room for three, the answer is 3.
SInt32 lg_dialog_item_count(DialogPtr dlg)
{
    if (!dlg)
        return 0;
    Handle items = lg_dialog_peek(dlg)->items;
    if (!items || !*items || GetHandleSize(items) < static_cast<Size>(kLgItemListHeader))
        return 0;
    const SInt32 count = reinterpret_cast<LgItemList *>(*items)->countMinusOne + 1;
    /* Never trust the count beyond what the handle holds. */
    const SInt32 room =
        static_cast<SInt32>((static_cast<std::size_t>(GetHandleSize(items)) - kLgItemListHeader) / sizeof(LgDialogItem));
    return std::clamp<SInt32>(count, 0, room);
}

LgDialogItem *lg_dialog_item(DialogPtr dlg, SInt32 n)
{
    if (n < 1 || n > lg_dialog_item_count(dlg))
        return nullptr;
    return &reinterpret_cast<LgItemList *>(*lg_dialog_peek(dlg)->items)->items[n - 1];
}

Rect lg_item_published_rect(const LgDialogItem &item)
{
    Rect r = item.rect;
    if (item.hidden) {
        // The sum may wrap: 20000 + 16384 = 36384 is stored as -29152, which
        // lg_dialog_setdialogitem can undo.
        r.left = static_cast<SInt16>(r.left + kLgHiddenShift);
        r.right = static_cast<SInt16>(r.right + kLgHiddenShift);
    }
    return r;
}

SInt32 lg_dialog_countditl(DialogPtr dlg)
{
    return lg_dialog_item_count(dlg);
}

/* The rectangle of a control item is its control's. */
static Rect item_rect(const LgDialogItem &it)
{
    if (lg_item_is_control(it.type) && it.handle && *it.handle)
        return (**reinterpret_cast<ControlHandle>(it.handle)).contrlRect;
    // A hidden item is reported at its shifted place, so lg_dialog_finddialogitem doesn't find it
    // at its true one.
    return lg_item_published_rect(it);
}

void lg_dialog_getdialogitem(DialogPtr dlg, SInt16 n, SInt16 *type, Handle *item, Rect *box)
{
    const LgDialogItem *it = lg_dialog_item(dlg, n);
    if (type)
        *type = it ? it->type : 0;
    if (item)
        *item = it ? it->handle : nullptr;
    if (box)
        *box = it ? item_rect(*it) : Rect{0, 0, 0, 0};
}

// Without rect, the stored rectangle and hidden state stay, a control isn't moved, and the hidden
// argument is ignored.
void lg_dialog_store_item(DialogPtr dlg, SInt16 n, SInt16 type, Handle item, const Rect *rect, bool hidden)
{
    LgDialogItem *it = lg_dialog_item(dlg, n);
    if (!it)
        return;
    Handle list = lg_dialog_peek(dlg)->items;
    const SignedByte state = HGetState(list);
    // The pointer it leads into the list's block, and the Control Manager calls below may move
    // memory. The lock holds the block still, and HSetState restores the earlier state rather than
    // simply unlocking.
    HLock(list);
    it->type = static_cast<UInt8>(type);
    it->handle = item;
    if (rect) {
        it->rect = *rect;
        it->hidden = hidden;
        if (lg_item_is_control(it->type) && it->handle && *it->handle) {
            auto c = reinterpret_cast<ControlHandle>(it->handle);
            const Rect shown = lg_item_published_rect(*it);
            MoveControl(c, shown.left, shown.top);
            // Narrowing to 16 bits gives the right width even if only the right edge wrapped:
            // edges 16300 and 16400 show at 32684 and -32752, whose difference of -65436 becomes
            // 100.
            SizeControl(c, static_cast<SInt16>(shown.right - shown.left),
                        static_cast<SInt16>(shown.bottom - shown.top));
        }
    }
    HSetState(list, state);
}

void lg_dialog_setdialogitem(DialogPtr dlg, SInt16 n, SInt16 type, Handle item, const Rect *box)
{
    if (!box) {
        lg_dialog_store_item(dlg, n, type, item, nullptr, false);
        return;
    }
    /* The rectangle comes in the published form: a left edge of 8192 or
     * more is a hidden item's (shifted by 16384), and so is one that the
     * shift has carried past 32767 into the negatives. */
    Rect r = *box;
    // A left of 16404 is stored as 20, and -29152 is below -16384 and goes back to 20000. An item
    // slightly off the left edge, such as at -100, meets neither test and stays visible.
    const bool hidden = r.left >= kLgHiddenShift / 2 || r.left < -kLgHiddenShift;
    if (hidden) {
        r.left = static_cast<SInt16>(r.left - kLgHiddenShift);
        r.right = static_cast<SInt16>(r.right - kLgHiddenShift);
    }
    lg_dialog_store_item(dlg, n, type, item, &r, hidden);
}

// The answer counts from 0 while item numbers count from 1, so the standard filter adds 1 to it.
// Where rectangles overlap, the first item in list order wins, disabled or not.
SInt16 lg_dialog_finddialogitem(DialogPtr dlg, Point pt)
{
    const SInt32 count = lg_dialog_item_count(dlg);
    for (SInt32 i = 1; i <= count; ++i) {
        const LgDialogItem *it = lg_dialog_item(dlg, i);
        const Rect r = item_rect(*it);
        if (pt.v >= r.top && pt.v < r.bottom && pt.h >= r.left && pt.h < r.right)
            return static_cast<SInt16>(i - 1);
    }
    return -1;
}

void lg_dialog_getdialogitemtext(Handle item, StringPtr text)
{
    if (!text)
        return;
    text[0] = 0;
    if (!item || !*item)
        return;
    // The length byte can't hold more than 255, so longer text is cut; the caller's buffer needs
    // room for 256 bytes.
    const Size n = std::min<Size>(GetHandleSize(item), 255);
    std::memcpy(text + 1, *item, static_cast<std::size_t>(n));
    text[0] = static_cast<UInt8>(n);
}

SInt16 lg_dialog_get_item_id(DialogPtr dlg, SInt16 n)
{
    const LgDialogItem *it = lg_dialog_item(dlg, n);
    if (!it || it->length < 2)
        return -1;
    const UInt8 kind = lg_item_kind(it->type);
    if (kind != ctrlItem + resCtrl && kind != iconItem && kind != picItem)
        return -1;
    // The number is still big-endian in the item's data, as in the resource: bytes 0x00 0x80 give
    // 128.
    return static_cast<SInt16>(be16(it->data));
}

bool lg_dialog_item_enabled(DialogPtr dlg, SInt16 n)
{
    const LgDialogItem *it = lg_dialog_item(dlg, n);
    // Only the disable bit is tested, not the kind of item. A number with no item answers false,
    // so the standard filter doesn't report it.
    return it && (it->type & itemDisable) == 0;
}
