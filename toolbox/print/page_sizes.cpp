/* The page-size list of the page set-up dialog: the System file's sizes
 * ('pgsz' -8192), then the user's custom sizes kept in the file
 * "CustomPageSizes" of the Preferences folder, or instead of both a table
 * that the application gives. Every entry read from a file is checked: a
 * list that runs past its data, or an entry whose margins leave no page,
 * is not taken. */
#include "toolbox/print/print.h"

#include "toolbox/core/base.h"
#include "toolbox/core/bigendian.h"
#include "toolbox/core/lowmem.h"

#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Looks up page sizes by an index that starts at 1, and adds or replaces the user's own sizes.
// Without an application table the lists are read from their resources anew for each question, the
// system's entries before the user's; with one, app_table alone answers. app_table and
// have_app_table are the shared state: lg_darudivo_set_page_sizes fills them and
// lg_print_forget_page_sizes clears them. To store a custom size the whole user list is decoded,
// changed in memory, encoded and written back, so the encoder and the decoder must agree byte for
// byte.
constexpr ResType kPageSizeType = 0x7067737A; /* 'pgsz' */
constexpr SInt16 kPageSizeID = -8192;
constexpr OSType kCustomCreator = 0x44555A55; /* 'DUZU' */
constexpr OSType kCustomType = 0x5047535A;    /* 'PGSZ' */
// A Pascal string with its length, 15, in front. The literal is split because the C of the name is
// a hex digit and would otherwise be read as part of the escape.
const unsigned char kCustomFileName[] = "\x0F" "CustomPageSizes";

// One size of the application's table. An empty display means that name is shown, and the two
// PostScript strings stay empty when the application gives none.
struct Entry {
    lg_print_page_size size{};
    std::string name;
    std::string display;
    std::string page_size_ps;
    std::string page_region_ps;
};

std::vector<Entry> app_table;
bool have_app_table = false;

/* A list of page sizes as stored: a count, then per entry this head and
 * the name, a Pascal string padded to an even length. */
struct page_size_count {
    lg::BE<UInt16> count;
};
struct page_size_head {
    lg::BE<SInt32> width, height, top, left, bottom, right; /* Fixed points */
    lg::BE<SInt16> paper;
};
// The structures are laid straight over the stored bytes, so padding would shift every field after
// it: six 4-byte values and one 2-byte value make 26.
static_assert(sizeof(page_size_count) == 2 && sizeof(page_size_head) == 26);

// The sums are made in 64 bits because two large 32-bit margins could overflow. Margins that add
// up to exactly the height or width are refused too, since no page would be left.
bool sound(const lg_print_page_size &s)
{
    return s.width > 0 && s.height > 0 && s.top >= 0 && s.left >= 0 && s.bottom >= 0 && s.right >= 0 &&
           static_cast<std::int64_t>(s.top) + s.bottom < s.height &&
           static_cast<std::int64_t>(s.left) + s.right < s.width && s.paper >= 1 && s.paper <= 9;
}

} // namespace

// Stops with false at the first bad entry, leaving the entries before it in out; the callers here
// clear the list in that case. A count of zero is a valid, empty list.
bool lg_print_decode_page_sizes(const UInt8 *data, std::size_t size, std::vector<lg_print_named_page_size> &out)
{
    out.clear();
    if (!data || size < sizeof(page_size_count))
        return false;
    const std::size_t count = lg::load<page_size_count>(data).count;
    std::size_t at = sizeof(page_size_count);
    constexpr std::size_t kHead = sizeof(page_size_head);
    for (std::size_t i = 0; i < count; ++i) {
        // The head and the name's length byte must both lie inside the data before either is read.
        if (at + kHead + 1 > size)
            return false;
        const UInt8 *p = data + at;
        const auto head = lg::load<page_size_head>(p);
        lg_print_named_page_size e{};
        e.size.width = head.width;
        e.size.height = head.height;
        e.size.top = head.top;
        e.size.left = head.left;
        e.size.bottom = head.bottom;
        e.size.right = head.right;
        e.size.paper = head.paper;
        const std::size_t len = p[kHead];
        // The length byte counts towards the even length: a name of 4 characters takes 5 bytes and
        // one of padding, 32 with the head, while a name of 15 takes 16 and needs none.
        const std::size_t entry = kHead + 1 + len + ((len % 2 == 0) ? 1 : 0);
        // The padding byte is left out of this test, so a list whose last name lacks it is still
        // taken.
        if (at + kHead + 1 + len > size)
            return false;
        std::memcpy(e.name, p + kHead, len + 1);
        if (!sound(e.size))
            return false;
        out.push_back(e);
        at += entry;
    }
    return true;
}

std::vector<UInt8> lg_print_encode_page_sizes(const std::vector<lg_print_named_page_size> &entries)
{
    std::vector<UInt8> out;
    auto put = [&out](const auto &layout) {
        // The vector grows first and its address is read afterwards, because growing can move the
        // data.
        out.resize(out.size() + sizeof layout);
        lg::store(out.data() + out.size() - sizeof layout, layout);
    };
    page_size_count count;
    count.count = static_cast<UInt16>(entries.size());
    put(count);
    for (const lg_print_named_page_size &e : entries) {
        page_size_head head;
        head.width = e.size.width;
        head.height = e.size.height;
        head.top = e.size.top;
        head.left = e.size.left;
        head.bottom = e.size.bottom;
        head.right = e.size.right;
        head.paper = e.size.paper;
        put(head);
        // The length byte goes out with the name, and a zero follows when the name's length is
        // even, which is the padding that the decoder steps over.
        out.insert(out.end(), e.name, e.name + e.name[0] + 1);
        if (e.name[0] % 2 == 0)
            out.push_back(0);
    }
    return out;
}

std::vector<lg_print_named_page_size> lg_print_system_page_sizes()
{
    std::vector<lg_print_named_page_size> out;
    const SInt16 saved = CurResFile();
    // Get1Resource looks in the current resource file alone, so the System file is made current
    // for the call and the caller's file is put back straight after.
    UseResFile(SysMap);
    Handle h = Get1Resource(kPageSizeType, kPageSizeID);
    UseResFile(saved);
    if (h && *h && !lg_print_decode_page_sizes(reinterpret_cast<const UInt8 *>(*h),
                                               static_cast<std::size_t>(GetHandleSize(h)), out))
        out.clear();
    return out;
}

OSErr lg_print_custom_sizes_spec(FSSpec *spec)
{
    SInt16 vref = 0;
    SInt32 dir = 0;
    OSErr err = FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vref, &dir);
    if (err != noErr)
        return err;
    err = FSMakeFSSpec(vref, dir, kCustomFileName, spec);
    // A file that does not exist yet still gets a usable spec, which
    // lg_print_store_custom_page_size needs to create it.
    return err == fnfErr ? OSErr{noErr} : err;
}

std::vector<lg_print_named_page_size> lg_print_custom_page_sizes()
{
    std::vector<lg_print_named_page_size> out;
    FSSpec spec;
    if (lg_print_custom_sizes_spec(&spec) != noErr)
        return out;
    const SInt16 saved = CurResFile();
    const SInt16 ref = FSpOpenResFile(&spec, fsRdPerm);
    if (ref == -1) {
        UseResFile(saved);
        return out;
    }
    Handle h = Get1Resource(kPageSizeType, kPageSizeID);
    if (h && *h &&
        !lg_print_decode_page_sizes(reinterpret_cast<const UInt8 *>(*h), static_cast<std::size_t>(GetHandleSize(h)),
                                    out)) {
        lg_warning("CustomPageSizes: the page sizes are damaged and were not read");
        out.clear();
    }
    // The entries are copied into out by now; closing the file releases the resource that h refers
    // to.
    CloseResFile(ref);
    UseResFile(saved);
    return out;
}

// Refuses an empty name, a size that is not sound, a name the system list has and, unless reassign
// is set, a name the user already has. These answers come before the file is opened for writing.
OSErr lg_print_store_custom_page_size(const lg_print_named_page_size &entry, bool reassign)
{
    if (entry.name[0] == 0)
        return paramErr;
    if (!sound(entry.size))
        return paramErr;
    for (const lg_print_named_page_size &s : lg_print_system_page_sizes())
        if (EqualString(s.name, entry.name, false, false))
            return kLgPrintSystemNameClash;
    std::vector<lg_print_named_page_size> user = lg_print_custom_page_sizes();
    bool replaced = false;
    for (lg_print_named_page_size &s : user) {
        // The comparison ignores case and accents, so "a4" clashes with "A4".
        if (EqualString(s.name, entry.name, false, false)) {
            if (!reassign)
                return kLgPrintUserNameClash;
            s = entry;
            replaced = true;
        }
    }
    if (!replaced)
        user.push_back(entry);
    const std::vector<UInt8> bytes = lg_print_encode_page_sizes(user);
    FSSpec spec;
    OSErr err = lg_print_custom_sizes_spec(&spec);
    if (err != noErr && err != fnfErr)
        return err;
    const SInt16 saved = CurResFile();
    SInt16 ref = FSpOpenResFile(&spec, fsRdWrPerm);
    if (ref == -1) {
        FSpCreateResFile(&spec, kCustomCreator, kCustomType, 0);
        err = ResError();
        if (err != noErr) {
            UseResFile(saved);
            return err;
        }
        ref = FSpOpenResFile(&spec, fsRdWrPerm);
        if (ref == -1) {
            err = ResError();
            UseResFile(saved);
            // A failed open must not be reported as success, so ioErr stands in when the Resource
            // Manager gives no error of its own.
            return err != noErr ? err : static_cast<OSErr>(ioErr);
        }
    }
    Handle old = Get1Resource(kPageSizeType, kPageSizeID);
    // The old list goes first, so that the file does not end up with two resources of one type and
    // ID. RemoveResource only detaches the handle, which then has to be disposed of here.
    if (old) {
        RemoveResource(old);
        DisposeHandle(old);
    }
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    if (!h) {
        CloseResFile(ref);
        UseResFile(saved);
        return memFullErr;
    }
    std::memcpy(*h, bytes.data(), bytes.size());
    // Once AddResource succeeds the handle belongs to the resource file, and closing the file
    // releases it.
    AddResource(h, kPageSizeType, kPageSizeID, reinterpret_cast<ConstStr255Param>("\x00"));
    err = ResError();
    if (err == noErr) {
        WriteResource(h);
        err = ResError();
    }
    // Closing writes the resource map, so its error counts as well, unless an earlier one is
    // already held.
    CloseResFile(ref);
    if (err == noErr)
        err = ResError();
    UseResFile(saved);
    return err;
}

bool lg_print_page_sizes_editable()
{
    return !have_app_table;
}

SInt16 lg_print_page_size_count()
{
    if (have_app_table)
        return static_cast<SInt16>(app_table.size());
    return static_cast<SInt16>(lg_print_system_page_sizes().size() + lg_print_custom_page_sizes().size());
}

// The index starts at 1, and without an application table it runs through the system's entries and
// on into the user's, the order that lg_print_page_size_count adds up. With 5 system sizes, index
// 6 is the first custom one.
bool lg_print_page_size_named(SInt16 index, lg_print_named_page_size *out)
{
    if (index < 1)
        return false;
    const auto i = static_cast<std::size_t>(index - 1);
    if (have_app_table) {
        if (i >= app_table.size())
            return false;
        const Entry &e = app_table[i];
        out->size = e.size;
        lg_base_strc2p((e.display.empty() ? e.name : e.display).c_str(), out->name);
        return true;
    }
    std::vector<lg_print_named_page_size> all = lg_print_system_page_sizes();
    const std::vector<lg_print_named_page_size> user = lg_print_custom_page_sizes();
    all.insert(all.end(), user.begin(), user.end());
    if (i >= all.size())
        return false;
    *out = all[i];
    return true;
}

lg_print_page_size lg_print_page_size_entry(SInt16 index)
{
    lg_print_named_page_size e{};
    if (lg_print_page_size_named(index, &e))
        return e.size;
    // An index that no longer names an entry gives the first built-in size, so the caller has a
    // page in any case.
    return lg_print_builtin_page_size(1);
}

std::string lg_print_page_size_postscript(SInt16 index, bool page_size)
{
    if (!have_app_table || index < 1 || static_cast<std::size_t>(index) > app_table.size())
        return {};
    const Entry &e = app_table[static_cast<std::size_t>(index - 1)];
    return page_size ? e.page_size_ps : e.page_region_ps;
}

namespace {

// Turns points into inches with 16 fraction bits: 612 points are 8.5 inches, or 557056.
Fixed points_to_fixed(double points)
{
    return static_cast<Fixed>(std::lround(points / 72.0 * 65536.0));
}

std::string clamp_name(const char *s)
{
    std::string out = s ? s : "";
    // One length byte limits a Pascal string to 255 characters.
    if (out.size() > 255)
        out.resize(255);
    return out;
}

} // namespace

void lg_darudivo_set_page_sizes(THPrint hPrint, SInt16 count, const char *const *names,
                                const char *const *displayNames, const float (*imageable)[4],
                                const float (*paperSizes)[2], const char *const *pageSizePS,
                                const char *const *pageRegionPS)
{
    // A record that is missing or smaller than TPrint is left alone, but the table is still
    // replaced.
    const bool record = hPrint && *hPrint && GetHandleSize(reinterpret_cast<Handle>(hPrint)) >=
                                                 static_cast<Size>(sizeof(TPrint));
    std::string remembered;
    std::string remembered_display;
    if (record) {
        const SInt16 old = (*hPrint)->printX.pageSizeIndex;
        (*hPrint)->printX.pageSizeIndex = 0;
        // The name must be taken before the table is cleared. Without an old application table the
        // index counted through another list, so no name is remembered.
        if (have_app_table && old >= 1 && static_cast<std::size_t>(old) <= app_table.size()) {
            remembered = app_table[static_cast<std::size_t>(old - 1)].name;
            remembered_display = app_table[static_cast<std::size_t>(old - 1)].display;
        }
    }
    app_table.clear();
    have_app_table = count > 0;
    if (count <= 0 || !names || !imageable || !paperSizes) {
        have_app_table = false;
        return;
    }
    SInt16 found = 0;
    for (SInt16 i = 0; i < count; ++i) {
        Entry e;
        e.name = clamp_name(names[i]);
        if (displayNames && displayNames[i] && *displayNames[i])
            e.display = clamp_name(displayNames[i]);
        if (pageSizePS && pageSizePS[i])
            e.page_size_ps = pageSizePS[i];
        if (pageRegionPS && pageRegionPS[i])
            e.page_region_ps = pageRegionPS[i];
        const double w = paperSizes[i][0], h = paperSizes[i][1];
        e.size.width = points_to_fixed(w);
        e.size.height = points_to_fixed(h);
        e.size.top = points_to_fixed(imageable[i][0]);
        e.size.left = points_to_fixed(imageable[i][1]);
        // imageable gives the right and bottom as edges of the page, here turned into margins: an
        // edge at 774 on a paper 792 high leaves 18 points, stored as 16384.
        e.size.right = points_to_fixed(w - imageable[i][2]);
        e.size.bottom = points_to_fixed(h - imageable[i][3]);
        e.size.paper = 1;
        // The first entry with the old name, or with the old display name, keeps the record's
        // choice although its position may have changed.
        if (!found && !remembered.empty() &&
            (e.name == remembered || (!remembered_display.empty() && e.display == remembered_display)))
            found = static_cast<SInt16>(i + 1);
        app_table.push_back(std::move(e));
    }
    if (record && !found) {
        /* The entry whose geometry is the record's own. */
        for (SInt16 i = 1; i <= count && !found; ++i) {
            Handle copy = reinterpret_cast<Handle>(hPrint);
            // HandToHand puts a duplicate into copy, so each trial geometry is computed there and
            // the caller's record keeps the rectangles it is compared by.
            if (HandToHand(&copy) != noErr)
                break;
            THPrint c = reinterpret_cast<THPrint>(copy);
            (*c)->printX.setupFlags |= 0x0200;
            (*c)->printX.pageSizeIndex = i;
            lg_print_page_geometry(c);
            if (std::memcmp(&(*c)->prInfo.rPage, &(*hPrint)->prInfo.rPage, sizeof(Rect)) == 0 &&
                std::memcmp(&(*c)->rPaper, &(*hPrint)->rPaper, sizeof(Rect)) == 0)
                found = i;
            DisposeHandle(copy);
        }
    }
    // With neither a name nor a geometry that fits, found is 0 and the record names no entry.
    if (record)
        (*hPrint)->printX.pageSizeIndex = found;
}

void lg_print_forget_page_sizes()
{
    app_table.clear();
    have_app_table = false;
}
