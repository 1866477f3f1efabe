/* The side-file layout selector: picks the layout of each item of a Unix
 * volume, dispatches to its module, maps names between Mac and Unix, and
 * reads a volume's name and dates. */
#include "toolbox/files/files_internal.h"

#include "toolbox/core/base.h"
#include "toolbox/core/config.h"

#include <mac/OSUtils.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// Gives -1 for anything that is not a hex digit, the terminating NUL included; ux_convert_c3
// relies on that to stop at the end of a name.
int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/* The bytes that a Unix name never holds as they are. */
bool is_escaped(unsigned char c)
{
    // Shared by both directions of the name mapping: ux_sel_mac_to_unix_name escapes these bytes
    // and ux_convert_c3 decodes only these, so a change here changes which existing names are read
    // back. The upper bound takes in DEL and every byte with the high bit set.
    return c == '/' || c == '%' || c < 0x20 || c > 0x7E;
}

bool equal_nocase(const char *a, const char *b)
{
    // The casts matter: std::toupper is undefined for a negative char other than EOF.
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b)))
            return false;
    // The loop ends at the shorter string's NUL, so this is true only when both ended together;
    // "AD" does not match "ADX".
    return *a == *b;
}

/* The parent's listing says what side files can exist, while it is fresh:
 * within the refresh interval of a directory whose children were read. */
bool parent_hints(const ux_cache_entry *e, UInt8 *hints)
{
    // On false the caller's hints stay as they were, and decide_layout then asks every module
    // instead of trusting the listing.
    const ux_cache_entry *p = e ? e->parent : nullptr;
    if (!p || !(p->side_hints & kUxHintValid) || p->stamp == 0)
        return false;
    // From 60 ticks after the parent's last check on, its hints count as stale.
    if (ux_ticks() - p->last_check >= 60)
        return false;
    *hints = p->side_hints;
    return true;
}

// One side file found by a validator: the layout it stands for, whether it holds anything, and
// when it was changed, which decides between several with content.
struct candidate {
    UInt32 layout;
    int has_content;
    SInt64 mtime;
};

/* The layout of an item not yet known: the side file with content that was
 * changed last, else the volume's default among those found, else the
 * highest found. */
UInt32 decide_layout(const char *path, ux_cache_entry *e)
{
    // Four places for the four validators asked below, each of which adds at most one entry.
    // Another validator needs a larger array.
    candidate found[4];
    int count = 0;
    UInt8 hints = 0;
    const bool hinted = parent_hints(e, &hints);

    // A validator's positive result is itself the layout number; zero or less adds no candidate.
    auto ask = [&](int (*validate)(const char *, ux_cache_entry *, int *, SInt64 *)) {
        int has_content = 0;
        SInt64 mtime = 0;
        int kind = validate(path, e, &has_content, &mtime);
        if (kind > 0)
            found[count++] = candidate{static_cast<UInt32>(kind), has_content, mtime};
    };
    const char applesingle = ux_config(kLgVolSupportAppleSingle)[0];
    // Skipped only when fresh hints exist, the entry has no listed header, its name does not begin
    // with '%' and AppleSingle support is off. With that support on, the data file can be its own
    // header, which no side file in the listing would reveal.
    if (!hinted || e->header_listed || ux_basename(path)[0] == '%' || applesingle == 'T' || applesingle == 't')
        ask(ad_validate);
    if (!hinted || (hints & kUxHintAncillary))
        ask(ka_validate);
    // One hint bit stands for both of these layouts, so both modules are asked and each decides
    // for itself.
    if (!hinted || (hints & kUxHintRsrc)) {
        ask(helios_validate);
        ask(ipt_validate);
    }
    if (count == 0)
        return kUxLayoutNone;

    const candidate *best = nullptr;
    for (int i = 0; i < count; ++i) {
        const candidate &c = found[i];
        if (!c.has_content)
            continue;
        // Changed at 500 and 700, the one from 700 wins; if both say 700, the lower layout number
        // does, so the result does not depend on the order of asking.
        if (!best || c.mtime > best->mtime || (c.mtime == best->mtime && c.layout < best->layout))
            best = &c;
    }
    if (best)
        return best->layout;
    // Reached only when each side file found is empty, so dates are not considered.
    UInt32 fallback = ux_sel_default_type(ux_entry_vrefnum(e));
    UInt32 highest = 0;
    for (int i = 0; i < count; ++i) {
        if (found[i].layout == fallback)
            return fallback;
        highest = std::max(highest, found[i].layout);
    }
    return highest;
}

/* The Mac parts of an item that has no side file (any more). */
void reset_to_plain(ux_cache_entry *e)
{
    // In the parameter block, file and folder information share the same storage, so the file
    // fields written below would overwrite a folder's own.
    if (ux_is_dir(e))
        return;
    HFileInfo &f = e->cpb.hFileInfo;
    f.ioFlFndrInfo.fdType = kUxTypeText;
    f.ioFlFndrInfo.fdCreator = kUxCreatorUnix;
    // Only the invisible and alias bits survive; the other Finder flags are cleared with the rest.
    f.ioFlFndrInfo.fdFlags &= (kIsInvisible | kIsAlias);
    f.ioFlFndrInfo.fdLocation = Point{};
    f.ioFlFndrInfo.fdFldr = 0;
    f.ioFlXFndrInfo = FXInfo{};
    f.ioFlRLgLen = 0;
    f.ioFlRPyLen = 0;
    f.ioFlBkDat = 0;
    e->comment[0] = 0;
}

} // namespace

// The user's setting first, then the built-in default, then an empty string. The result is not
// null, so callers read its first character or compare it without a check.
const char *ux_config(int key)
{
    char *text = nullptr;
    lg_base_get_values(kLgCatVolumes, key, &text, 0);
    if (!text)
        lg_base_get_default_values(kLgCatVolumes, key, &text, 0);
    return text ? text : "";
}

void ux_sel_init()
{
    ad_init();
    ka_init();
}

// Does not answer kUxLayoutNone: null and unknown text give a warning and AppleDouble. Callers
// that replace kUxLayoutNone with the default depend on this.
UInt32 ux_sel_string_to_fs_type(const char *text)
{
    if (text) {
        if (equal_nocase(text, "AD"))
            return kUxLayoutAppleDouble;
        if (equal_nocase(text, "K-ASHARE"))
            return kUxLayoutKAShare;
        if (equal_nocase(text, "ETHERSHARE"))
            return kUxLayoutEtherShare;
        if (equal_nocase(text, "PARTNER"))
            return kUxLayoutPartner;
    }
    lg_warning("UNIX FILE LAYER: Bad Format String %s, defaulting to AD\n", text ? text : "");
    return kUxLayoutAppleDouble;
}

// AppleSingle and AppleDouble share one name, so turning the text back into a layout gives
// AppleDouble for both. Any other layout yields the configured default's text as it stands,
// unchecked.
const char *ux_sel_fs_type_to_string(UInt32 layout)
{
    switch (layout) {
    case kUxLayoutAppleDouble:
    case kUxLayoutAppleSingle:
        return "AD";
    case kUxLayoutKAShare:
        return "K-ASHARE";
    case kUxLayoutEtherShare:
        return "ETHERSHARE";
    case kUxLayoutPartner:
        return "PARTNER";
    default:
        return ux_config(kLgVolDefaultFs);
    }
}

// A layout set on the drive wins over the configured one; a vRefNum without a drive goes straight
// to the configuration.
UInt32 ux_sel_default_type(SInt16 vrefnum)
{
    if (ux_drive *drive = ux_drive_for_vrefnum(vrefnum))
        if (drive->layout != kUxLayoutNone)
            return drive->layout;
    return ux_sel_string_to_fs_type(ux_config(kLgVolDefaultFs));
}

void ux_sel_set_fs_type(ux_cache_entry *entry, UInt32 layout)
{
    switch (layout) {
    case kUxLayoutAppleDouble:
    case kUxLayoutAppleSingle:
        ad_set_fs_type(entry);
        break;
    case kUxLayoutKAShare:
        ka_set_fs_type(entry);
        break;
    case kUxLayoutEtherShare:
        helios_set_fs_type(entry);
        break;
    case kUxLayoutPartner:
        ipt_set_fs_type(entry);
        break;
    default:
        break;
    }
}

// Rewrites the path in place, so the buffer must be kLgPathMax bytes long, as the name may grow.
// False means that no side path could be made.
bool ux_sel_data_to_resource_path(char *path, UInt32 layout)
{
    switch (layout) {
    case kUxLayoutAppleDouble: {
        const char *base = ux_basename(path);
        if (base[0] == '%') {
            /* A header listed under its own name is its own side file. */
            char copy[kLgPathMax];
            std::strcpy(copy, path);
            // Tried on a copy, so that a refusal leaves the path as it was for the plain '%'
            // prefix below.
            if (ad_data_to_resource_path(copy) != 0) {
                std::strcpy(path, copy);
                return true;
            }
        }
        std::size_t n = std::strlen(path);
        // Room is needed for one more character and the NUL.
        if (n + 1 >= kLgPathMax)
            return false;
        std::size_t at = static_cast<std::size_t>(base - path);
        // Moves the name with its NUL one place right; the ranges overlap, hence memmove. For
        // "/a/doc", n is 6 and at is 3, so 4 bytes move and the result is "/a/%doc".
        std::memmove(path + at + 1, path + at, n - at + 1);
        path[at] = '%';
        return true;
    }
    case kUxLayoutAppleSingle:
        /* A header of its own or, with AppleSingle support, the data file
         * itself. */
        ad_data_to_resource_path(path);
        return true;
    case kUxLayoutKAShare:
        return ka_data_to_resource_path(path);
    case kUxLayoutEtherShare:
        return helios_data_to_resource_path(path);
    case kUxLayoutPartner:
        return ipt_data_to_resource_path(path);
    default:
        lg_warning("ux_sel_data_to_resource_path() given bad fs_type %d", static_cast<int>(layout));
        return false;
    }
}

OSErr ux_sel_set_info(const char *path, ux_cache_entry *entry, ConstStr255Param comment, UInt32 layout)
{
    switch (layout) {
    case kUxLayoutAppleDouble:
    case kUxLayoutAppleSingle:
        return ad_set_info(path, entry, comment);
    case kUxLayoutKAShare:
        return ka_set_info(path, entry, comment);
    case kUxLayoutEtherShare:
        return helios_set_info(path, entry, comment);
    case kUxLayoutPartner:
        return ipt_set_info(path, entry, comment);
    default:
        lg_warning("ux_sel_set_info() given bad fs_type %d", static_cast<int>(layout));
        return noErr;
    }
}

OSErr ux_sel_set_real_name(const char *path, ux_cache_entry *entry, UInt32 layout, ConstStr255Param name)
{
    switch (layout) {
    case kUxLayoutAppleDouble:
    case kUxLayoutAppleSingle:
        return ad_set_real_name(entry, name);
    case kUxLayoutKAShare:
        return ka_set_real_name(path, entry, name);
    case kUxLayoutEtherShare:
        return noErr;
    case kUxLayoutPartner:
        return ipt_set_real_name(path, entry, name);
    default:
        lg_warning("ux_sel_set_real_name() given bad fs_type %d", static_cast<int>(layout));
        return noErr;
    }
}

OSErr ux_sel_clear_info(const char *path, ux_cache_entry *entry, UInt32 layout)
{
    // An item without a layout goes the same way as a K-AShare one; for the others nothing is done
    // here.
    if (layout == kUxLayoutNone || layout == kUxLayoutKAShare)
        return ka_clear_info(path, entry);
    return noErr;
}

void ux_sel_prelim_filter_dirlist(ux_dir_slot *slots, std::size_t count)
{
    auto by_name = [](const ux_dir_slot &a, const ux_dir_slot &b) { return std::strcmp(a.unix_name, b.unix_name) < 0; };
    // The AppleDouble filter gets the slots in byte order of their Unix names, and the second sort
    // restores that order whatever the filter did to them.
    std::sort(slots, slots + count, by_name);
    ad_prelim_filter_dirlist(slots, count);
    std::sort(slots, slots + count, by_name);
}

// Returns 1 with mac_name filled when the item is to be listed, 0 when it is to be left out. A
// module that clears cont ends the filtering early, and the name goes straight to conversion; a
// name that does not convert is left out too.
int ux_sel_filter_filename(const char *directory, char *name, StringPtr mac_name)
{
    int cont = 1;
    ad_filter_filename(directory, name, &cont);
    if (cont) {
        if (!ka_filter_filename(directory, name, &cont))
            return 0;
        if (cont && !helios_filter_filename(directory, name, &cont))
            return 0;
        if (cont && !ipt_filter_filename(directory, name, &cont))
            return 0;
    }
    return ux_sel_unix_to_mac_name(name, mac_name) == noErr ? 1 : 0;
}

void ux_sel_get_info(const char *path, int *found, struct stat *status, ux_cache_entry *e, StringPtr comment,
                     UInt32 *layout, SInt64)
{
    // found works both ways: on entry it says whether status describes an existing item, on return
    // whether the data or a side file is there.
    const bool data_found = status && *found;
    if (data_found) {
        if (!ux_is_dir(e)) {
            // Mac fork lengths are signed 32-bit, so a file of 3 GB is reported as 2147483647
            // bytes.
            SInt32 size = static_cast<SInt32>(std::min<off_t>(status->st_size, 0x7FFFFFFF));
            e->cpb.hFileInfo.ioFlLgLen = size;
            e->cpb.hFileInfo.ioFlPyLen = size;
            e->cpb.hFileInfo.ioFlStBlk = 0;
        }
        ux_crdat(e) = ux_unix_to_mac(status->st_ctime);
    }
    // A layout the caller already knows is kept; only an undecided one is worked out, and the
    // caller gets it back through the same pointer.
    if (*layout == kUxLayoutNone) {
        *layout = decide_layout(path, e);
        ux_sel_set_fs_type(e, *layout);
    }
    /* The modules reach the side file through the entry's layout. */
    e->layout = *layout;
    if (*layout == kUxLayoutNone) {
        reset_to_plain(e);
        *found = data_found ? 1 : 0;
        return;
    }

    /* Whether the side file is there. Side files move with renames and
     * exchanges, so the listing's hints are not trusted here: only a layout
     * still to be decided goes by them. */
    bool side_found = false;
    char side[kLgPathMax];
    std::strcpy(side, path);
    if (ux_sel_data_to_resource_path(side, *layout)) {
        struct stat st;
        side_found = ::stat(side, &st) == 0 && S_ISREG(st.st_mode);
    }

    switch (*layout) {
    case kUxLayoutAppleDouble:
    case kUxLayoutAppleSingle:
        if (side_found)
            ad_get_info(path, e, comment);
        else
            reset_to_plain(e);
        break;
    case kUxLayoutKAShare:
        // Called even without a side file, told so by the flag and given the status, where the
        // other layouts fall back to reset_to_plain.
        ka_get_info(path, side_found ? 1 : 0, status, e, comment);
        break;
    case kUxLayoutEtherShare:
        if (side_found)
            helios_get_info(path, e, comment);
        else
            reset_to_plain(e);
        break;
    case kUxLayoutPartner:
        if (side_found)
            ipt_get_info(path, e, comment);
        else
            reset_to_plain(e);
        break;
    default:
        lg_warning("ux_sel_get_info() given bad fs_type %d", static_cast<int>(*layout));
        break;
    }
    *found = (data_found || side_found) ? 1 : 0;
}

void ux_sel_read_vcb(ux_drive *drive)
{
    VCB &image = drive->image;
    const char *native = drive->d.native_path;
    image.vcbVN[0] = 0;
    image.vcbCrDate = 0;
    image.vcbLsMod = 0;
    // The modules are asked in this order and the first to succeed ends the search. When none
    // does, the fields are cleared again, so that nothing a failed attempt left behind is taken
    // for a name or date.
    if (!ad_read_vcb(native, &image) && !ipt_read_vcb(native, &image) && !helios_read_vcb(native, &image)) {
        image.vcbVN[0] = 0;
        image.vcbCrDate = 0;
        image.vcbLsMod = 0;
    }

    if (image.vcbVN[0] == 0) {
        const char *name;
        // Without a slash the native path gives no directory name to use, so a fixed name stands
        // in.
        if (!std::strchr(native, '/'))
            name = "Darudivo MacFiles";
        else if (std::strcmp(native, "/") == 0)
            name = "/";
        else {
            name = ux_basename(native);
            if (name[0] == '\0')
                name = "/";
        }
        Str255 mac{};
        ux_sel_unix_to_mac_name(name, mac);
        // Conversion empties the name when it runs past 63 characters; the raw text is then taken,
        // and cut to 27 below.
        if (mac[0] == 0)
            lg_base_strc2p(name, mac);
        image.vcbVN[0] = static_cast<unsigned char>(std::min<int>(mac[0], 27));
        std::memcpy(image.vcbVN + 1, mac + 1, image.vcbVN[0]);
        /* ':' separates the volume name in a Mac path. */
        for (int i = 1; i <= image.vcbVN[0]; ++i)
            if (image.vcbVN[i] == ':')
                image.vcbVN[i] = '-';
    }

    Str27 base;
    std::memcpy(base, image.vcbVN, sizeof base);
    // Each round builds the name afresh from base, so suffixes do not pile up. After ".998" the
    // loop gives up and the last name stays.
    for (int counter = 1; !lg_file_volume_name_unique(image.vcbVN) && counter <= 998; ++counter) {
        // Shortens a long name once, to make room for the suffix: 27 characters become 24, and
        // ".1" makes 26. At ".100" only 23 are kept, for 27 in all.
        if (counter == 1 && base[0] >= 25)
            base[0] = static_cast<unsigned char>(base[0] - 3);
        char suffix[8];
        int n = std::snprintf(suffix, sizeof suffix, ".%d", counter);
        int keep = std::min<int>(base[0], 27 - n);
        image.vcbVN[0] = static_cast<unsigned char>(keep + n);
        std::memcpy(image.vcbVN + 1, base + 1, static_cast<std::size_t>(keep));
        std::memcpy(image.vcbVN + 1 + keep, suffix, static_cast<std::size_t>(n));
    }

    if (image.vcbCrDate == 0) {
        struct stat st;
        if (::stat(native, &st) == 0)
            image.vcbCrDate = ux_unix_to_mac(st.st_mtime);
    }
    if (image.vcbLsMod == 0)
        image.vcbLsMod = image.vcbCrDate;
}

OSErr ux_sel_mac_to_unix_name(ConstStr255Param mac_name, char *unix_name, SInt16 vrefnum, UInt32 layout)
{
    if (!mac_name || !unix_name)
        return paramErr;
    const int n = mac_name[0];
    if (n == 0 || n > static_cast<int>(kUxMacNameMax))
        return bdNamErr;
    // A colon separates Mac path parts, and three layouts use it as their escape character, so it
    // cannot be part of a name.
    if (std::memchr(mac_name + 1, ':', static_cast<std::size_t>(n)))
        return bdNamErr;
    // Unix reads these two as the folder itself and its parent.
    if ((n == 1 && mac_name[1] == '.') || (n == 2 && mac_name[1] == '.' && mac_name[2] == '.'))
        return bdNamErr;
    if (layout == kUxLayoutNone)
        layout = ux_sel_default_type(vrefnum);
    // "A/B" becomes "A%2fB" by default, "A:2FB" for K-AShare and "A:2fB" for EtherShare and
    // Partner. The case of the digits counts, as it makes a different file name on a
    // case-sensitive volume.
    char escape = '%';
    const char *format = "%c%02x";
    if (layout == kUxLayoutKAShare) {
        escape = ':';
        format = "%c%02X";
    } else if (layout == kUxLayoutEtherShare || layout == kUxLayoutPartner) {
        escape = ':';
    }
    std::size_t out = 0;
    for (int i = 1; i <= n; ++i) {
        unsigned char c = mac_name[i];
        if (is_escaped(c)) {
            if (out + 3 > kUxUnixNameMax)
                return bdNamErr;
            // The size 4 covers three characters and a NUL that the next one overwrites, so
            // unix_name needs kUxUnixNameMax + 1 bytes.
            std::snprintf(unix_name + out, 4, format, escape, c);
            out += 3;
        } else {
            if (out + 1 > kUxUnixNameMax)
                return bdNamErr;
            unix_name[out++] = static_cast<char>(c);
        }
    }
    unix_name[out] = '\0';
    return noErr;
}

void ux_convert_c3(const char *text, int *consumed, unsigned char *byte)
{
    *consumed = 1;
    *byte = static_cast<unsigned char>(text[0]);
    int hi = hex_value(text[1]);
    // The second digit is read only after a valid first one, so a name ending in "%" is not read
    // past its NUL.
    int lo = hi < 0 ? -1 : hex_value(text[2]);
    if (hi < 0 || lo < 0)
        return;
    // "%2f" gives 2 * 16 + 15 = 47, a slash, and takes three characters.
    unsigned char value = static_cast<unsigned char>(hi * 16 + lo);
    /* Only what the mapping escapes is decoded: a Unix name such as "a%41"
     * stays itself and cannot be taken for "aA". */
    if (!is_escaped(value))
        return;
    *byte = value;
    *consumed = 3;
}

// Needs 64 bytes at mac_name. The limit of 63 counts decoded characters, so "%2f" is one; a longer
// name comes back empty with bdNamErr. An empty Unix name gives an empty Mac name and noErr.
OSErr ux_sel_unix_to_mac_name(const char *unix_name, StringPtr mac_name)
{
    if (!unix_name || !mac_name)
        return paramErr;
    int out = 0;
    for (const char *p = unix_name; *p;) {
        if (out >= 63) {
            mac_name[0] = 0;
            return bdNamErr;
        }
        unsigned char c;
        int consumed = 1;
        // Both escape characters are understood whatever the volume's layout, as this call is not
        // told it.
        if (*p == '%' || *p == ':')
            ux_convert_c3(p, &consumed, &c);
        else
            c = static_cast<unsigned char>(*p);
        mac_name[++out] = c;
        p += consumed;
    }
    mac_name[0] = static_cast<unsigned char>(out);
    return noErr;
}

int ux_side_file_is_own(const ux_cache_entry *entry, const char *side_path)
{
    // An entry not yet decided is judged by its volume's default layout.
    const UInt32 layout = entry->layout != kUxLayoutNone ? entry->layout : ux_sel_default_type(ux_entry_vrefnum(entry));
    if (layout == kUxLayoutAppleDouble) {
        const int state = ad_side_state(side_path);
        // Any negative state is reported as -1; zero and positive ones pass unchanged.
        return state < 0 ? -1 : state;
    }
    return ux_regular_file(side_path);
}
