/* The Unix file system (ux_vector): a Mac volume is a Unix directory tree,
 * each Mac file a Unix file holding its data fork, with the resource fork,
 * Finder information, comment and full Mac name in side files whose layout
 * the selector chooses per file. Catalog state comes from the directory
 * cache.
 *
 * The rules that keep a user's files whole:
 * - A side file is deleted or rewritten only when it was read as a valid
 *   header of the volume's layout. Anything else under that name (a user's
 *   own file, a damaged header, a folder, a FIFO) stays byte for byte, and
 *   a call that would have to change it answers an error, changing nothing.
 * - Only regular files are opened as forks or side files: a FIFO, socket or
 *   device is never opened, so nothing waits on it.
 * - A side file is rewritten only when its bytes change, and then as a new
 *   file written beside it, flushed, and renamed over it; only when the disk
 *   has no room for that file, a change of the same size within one sector
 *   (a flag, a date) is written in that sector, which reaches the disk whole.
 * - Growing a fork reserves its space for real (the Unix size stays the
 *   logical end of file at every instant; the physical length is a figure
 *   the File Manager keeps), so a full disk answers -34 before any byte of
 *   the old content is overwritten.
 * - An exchange flushes both files, writes a record beside them, swaps the
 *   names at once (renameat2 RENAME_EXCHANGE, or renames through a parking
 *   name where the file system cannot) and flushes the folders: a crash
 *   leaves the old or the new contents, and the next listing of the folder
 *   finishes or drops what the record says.
 * - PBFlushFile, PBFlushVol, FSClose and CloseResFile reach the disk. */
#include "toolbox/files/files_internal.h"
#include "toolbox/files/files.h"

#include "toolbox/core/base.h"
#include "toolbox/core/osutil.h"

#include <mac/Controls.h>
#include <mac/Dialogs.h>
#include <mac/Events.h>
#include <mac/Quickdraw.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {

constexpr SInt16 kNewlineDialog = -16092;
constexpr SInt32 kClumpSize = 8192;
constexpr UInt16 kSpaceLimit = 31744;

/* Open forks; an FCB's native handle is the index here plus one. Never
 * destroyed: the System file stays open to the end of the process, and its
 * fork must stay reachable from here until then. */
std::vector<ux_fork *> &forks = *new std::vector<ux_fork *>;

ux_fork *fork_of(FCB *fcb)
{
    if (!fcb || fcb->fcbNative == 0 || fcb->fcbNative > forks.size())
        return nullptr;
    ux_fork *f = forks[fcb->fcbNative - 1];
    if (f && f->has_stream)
        fcb->fcbSBlk = static_cast<UInt16>(f->base);
    return f;
}

UInt32 add_fork(ux_fork *f)
{
    for (std::size_t i = 0; i < forks.size(); ++i)
        if (!forks[i]) {
            forks[i] = f;
            return static_cast<UInt32>(i + 1);
        }
    forks.push_back(f);
    return static_cast<UInt32>(forks.size());
}

void remove_fork(const FCB *fcb)
{
    if (fcb && fcb->fcbNative > 0 && fcb->fcbNative <= forks.size()) {
        std::free(forks[fcb->fcbNative - 1]);
        forks[fcb->fcbNative - 1] = nullptr;
    }
}

void recompute_space(VCB *vcb, const char *native_path)
{
    struct statvfs sv;
    if (!vcb || !native_path || ::statvfs(native_path, &sv) != 0)
        return;
    UInt32 block_size;
    UInt16 total, available;
    ux_space_figures(sv.f_frsize ? sv.f_frsize : sv.f_bsize, sv.f_blocks, sv.f_bavail, &block_size, &total,
                     &available);
    vcb->vcbNmAlBlks = total;
    vcb->vcbFreeBks = available;
    vcb->vcbAlBlkSiz = static_cast<SInt32>(block_size);
    vcb->vcbClpSiz = kClumpSize;
}

void recompute_space_of(SInt16 vrefnum)
{
    ux_drive *drive = ux_drive_for_vrefnum(vrefnum);
    if (drive)
        recompute_space(lg_foreign_vcb_for_vrefnum(vrefnum), drive->d.native_path);
}

bool is_path_prefix(const char *prefix, const char *path)
{
    std::size_t n = std::strlen(prefix);
    if (n == 0 || std::strncmp(prefix, path, n) != 0)
        return false;
    if (n == 1 && prefix[0] == '/')
        return true;
    return path[n] == '\0' || path[n] == '/';
}

bool exists(const char *path)
{
    struct stat st;
    return ::lstat(path, &st) == 0;
}

/* The data path a spec names when the item is (to be) called by that name,
 * its Unix name mapped with the given layout. */
OSErr destination_path(const FSSpec *spec, UInt32 layout, char *path)
{
    ux_cache_entry *dir = ux_cache_lookup(spec->vRefNum, static_cast<UInt32>(spec->parID));
    if (!dir)
        return nsvErr;
    char unix_name[kLgPathMax], dir_path[kLgPathMax];
    if (OSErr err = ux_sel_mac_to_unix_name(spec->name, unix_name, spec->vRefNum, layout))
        return err;
    if (!ux_cache_entry_path(dir, dir_path) || !lg_base_path_join(path, kLgPathMax, dir_path, unix_name))
        return bdNamErr;
    return noErr;
}

/* ---- Line ends of TEXT files ------------------------------------------------ */

/* The newline dialog: asks whether a TEXT file keeps Unix line ends (and is
 * translated) or Mac ones. */
bool ask_newline(ConstStr255Param name, bool preset_translate)
{
    GrafPtr saved_port = nullptr;
    GetPort(&saved_port);
    GDHandle saved_device = GetGDevice();
    InitCursor();
    DialogPtr dialog = GetNewDialog(kNewlineDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    bool translate = preset_translate;
    if (dialog) {
        Str255 empty{};
        ParamText(name, empty, empty, empty);
        SInt16 type;
        Handle unix_item, mac_item;
        Rect box;
        GetDialogItem(dialog, 2, &type, &unix_item, &box);
        GetDialogItem(dialog, 3, &type, &mac_item, &box);
        auto unix_button = reinterpret_cast<ControlHandle>(unix_item);
        auto mac_button = reinterpret_cast<ControlHandle>(mac_item);
        SetControlValue(unix_button, preset_translate ? 1 : 0);
        SetControlValue(mac_button, preset_translate ? 0 : 1);
        ModalFilterUPP filter = nullptr;
        if (GetStdFilterProc(&filter) != noErr)
            filter = nullptr;
        for (SInt16 hit = 0; hit != 1;) {
            ModalDialog(filter, &hit);
            if (hit == 2 || hit == 3) {
                SetControlValue(unix_button, hit == 2 ? 1 : 0);
                SetControlValue(mac_button, hit == 3 ? 1 : 0);
            }
        }
        translate = GetControlValue(unix_button) != 0;
        DisposeDialog(dialog);
    }
    SetGDevice(saved_device);
    SetPort(saved_port);
    return translate;
}

bool translate_decision(ux_cache_entry *e, const VCB *vcb)
{
    if (e->flags & kUxFlagDecided)
        return (e->flags & kUxFlagTranslate) != 0;
    if (vcb->vcbAtrb & kLgVcbAskTranslate) {
        bool translate = ask_newline(e->mac_name, (vcb->vcbAtrb & kLgVcbTranslateText) != 0);
        e->flags = static_cast<UInt8>(e->flags | kUxFlagDecided | (translate ? kUxFlagTranslate : 0));
        return translate;
    }
    return (vcb->vcbAtrb & kLgVcbTranslateText) &&
           ((vcb->vcbAtrb & kLgVcbTranslateAnyCreator) || ux_creator(e) == kUxCreatorUnix);
}

/* Rewrites the first length bytes of a stream with every CR as LF. */
bool crs_to_lfs(FILE *f, UInt32 length)
{
    char buf[1024];
    for (UInt32 at = 0; at < length;) {
        std::size_t n = std::min<UInt32>(sizeof buf, length - at);
        if (!ux_pread(f, static_cast<long>(at), buf, n))
            return false;
        bool any = false;
        for (std::size_t i = 0; i < n; ++i)
            if (buf[i] == '\r') {
                buf[i] = '\n';
                any = true;
            }
        if (any && !ux_pwrite(f, static_cast<long>(at), buf, n))
            return false;
        at += static_cast<UInt32>(n);
    }
    return std::fflush(f) == 0;
}

/* ---- Operations ---------------------------------------------------------------- */

OSErr ux_init()
{
    /* File dates count from the clock's base: it is set before any. */
    lg_base_clock_start();
    return ux_cache_init();
}

OSErr create_item(const FSSpec *spec, bool folder)
{
    /* An empty name would name the directory itself. */
    if (!spec || spec->name[0] == 0)
        return bdNamErr;
    char path[kLgPathMax];
    OSErr err = ux_cache_native_name(spec, path, 0);
    if (err == noErr)
        return dupFNErr;
    if (err != fnfErr)
        return err;
    /* The name may be taken by an item the cache has not listed yet (made
     * by another program since): it is never truncated, and the cache
     * learns it, so that the caller finds the item it was told is there. */
    const int made = folder ? ::mkdir(path, 0777) : ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_TRUNC, 0666);
    if (made < 0) {
        if (errno != EEXIST)
            return ioErr;
        ux_cache_invalidate_file(spec->vRefNum, static_cast<UInt32>(spec->parID), spec->name);
        return dupFNErr;
    }
    if (!folder)
        ::close(made);
    ux_cache_invalidate_file(spec->vRefNum, static_cast<UInt32>(spec->parID), spec->name);
    return noErr;
}

OSErr ux_create_file(const FSSpec *spec)
{
    return create_item(spec, false);
}

OSErr ux_create_folder(const FSSpec *spec)
{
    return create_item(spec, true);
}

OSErr ux_delete_file(const FSSpec *spec)
{
    ux_cache_entry *e;
    if (OSErr err = ux_cache_get_info_with_name(spec, &e))
        return err;
    char data[kLgPathMax], side[kLgPathMax];
    if (!ux_cache_entry_path(e, data) || !ux_cache_side_path(e, side))
        return bdNamErr;
    const bool has_data = exists(data);
    /* A file under the side file's name that is not one stays. */
    const bool has_side = e->layout != kUxLayoutAppleSingle && ux_side_file_is_own(e, side) == 1;
    if (!has_data && !has_side)
        return fnfErr;
    OSErr result = noErr;
    if (has_data && ux_sys.unlink(data) != 0 && errno != ENOENT)
        result = ioErr;
    if (has_side && ux_sys.unlink(side) != 0 && errno != ENOENT)
        result = ioErr;
    if (result == noErr)
        result = ux_cache_remove_entry(spec->vRefNum, ux_entry_id(e));
    recompute_space_of(spec->vRefNum);
    return result;
}

OSErr ux_delete_folder(const FSSpec *spec)
{
    ux_cache_entry *e;
    if (OSErr err = ux_cache_get_info_with_name(spec, &e))
        return err;
    const UInt32 id = ux_entry_id(e);
    if (OSErr err = ux_cache_get_info_with_fileid(spec->vRefNum, id, &e))
        return err;
    if (e->child_count > 0)
        return fBsyErr;
    char path[kLgPathMax];
    if (!ux_cache_entry_path(e, path))
        return bdNamErr;
    if (::rmdir(path) != 0) {
        if (errno != ENOTEMPTY && errno != EEXIST)
            return ioErr;
        /* Empty to the Mac, the folder may still hold the side files of
         * items that are gone. */
        static const char *const side_items[] = {".rsrc", ".HSResource"};
        char sub[kLgPathMax];
        for (const char *name : side_items)
            if (lg_base_path_join(sub, sizeof sub, path, name))
                ::rmdir(sub);
        if (lg_base_path_join(sub, sizeof sub, path, ".HSancillary"))
            ::unlink(sub);
        if (::rmdir(path) != 0)
            return (errno == ENOTEMPTY || errno == EEXIST) ? OSErr{fBsyErr} : OSErr{ioErr};
    }
    return ux_cache_remove_entry(spec->vRefNum, id);
}

OSErr ux_exchange_data(const FSSpec *spec1, const FSSpec *spec2)
{
    ux_cache_entry *e1, *e2;
    if (OSErr err = ux_cache_get_info_with_name(spec1, &e1))
        return err;
    if (OSErr err = ux_cache_get_info_with_name(spec2, &e2))
        return err;
    if (e1 == e2)
        return noErr;
    char data1[kLgPathMax], data2[kLgPathMax];
    if (!ux_cache_entry_path(e1, data1) || !ux_cache_entry_path(e2, data2))
        return bdNamErr;
    if (ux_regular_file(data1) != 1 || ux_regular_file(data2) != 1)
        return fnfErr;

    /* Side files: each moves to the other file's side path in its own
     * layout, and the layouts change hands with them. */
    const UInt32 layout1 = e1->layout != kUxLayoutNone ? e1->layout : ux_sel_default_type(spec1->vRefNum);
    const UInt32 layout2 = e2->layout != kUxLayoutNone ? e2->layout : ux_sel_default_type(spec2->vRefNum);
    char side1[kLgPathMax], side2[kLgPathMax], side1_to[kLgPathMax], side2_to[kLgPathMax];
    std::strcpy(side1, data1);
    std::strcpy(side2, data2);
    std::strcpy(side1_to, data2);
    std::strcpy(side2_to, data1);
    if (!ux_sel_data_to_resource_path(side1, layout1) || !ux_sel_data_to_resource_path(side2, layout2) ||
        !ux_sel_data_to_resource_path(side1_to, layout1) || !ux_sel_data_to_resource_path(side2_to, layout2))
        return bdNamErr;
    /* A name that holds something other than a side file of ours makes the
     * exchange impossible without touching it. */
    const int own1 = layout1 == kUxLayoutAppleSingle ? 0 : ux_side_file_is_own(e1, side1);
    const int own2 = layout2 == kUxLayoutAppleSingle ? 0 : ux_side_file_is_own(e2, side2);
    if (own1 < 0 || own2 < 0)
        return ioErr;

    ux_swap swaps[3];
    std::size_t n = 0;
    swaps[n++] = {data1, data2, nullptr};
    if (own1 && own2 && std::strcmp(side1_to, side2) == 0) {
        swaps[n++] = {side1, side2, nullptr};
    } else {
        /* Each side file changes owner on its own. */
        if (own1 && (exists(side1_to) || !ux_side_make_directory(side1_to)))
            return dupFNErr;
        if (own2 && (exists(side2_to) || !ux_side_make_directory(side2_to)))
            return dupFNErr;
        if (own1)
            swaps[n++] = {side1, nullptr, side1_to};
        if (own2)
            swaps[n++] = {side2, nullptr, side2_to};
    }
    OSErr err = ux_exchange_paths(swaps, n);
    if (err != noErr) {
        ux_cache_invalidate_file(spec1->vRefNum, ux_entry_id(e1), nullptr);
        ux_cache_invalidate_file(spec2->vRefNum, ux_entry_id(e2), nullptr);
        return err;
    }

    e1->layout = layout2;
    e2->layout = layout1;
    ux_sel_set_fs_type(e1, layout2);
    ux_sel_set_fs_type(e2, layout1);
    /* Each side file's name entry names its new owner. */
    OSErr name_err = noErr;
    if (own2)
        name_err = ux_cache_write_real_name_entry(spec1->vRefNum, ux_entry_id(e1), e1->mac_name);
    if (own1) {
        OSErr e = ux_cache_write_real_name_entry(spec2->vRefNum, ux_entry_id(e2), e2->mac_name);
        if (name_err == noErr)
            name_err = e;
    }
    e1->flags = 0;
    e2->flags = 0;
    ux_cache_invalidate_file(spec1->vRefNum, ux_entry_id(e1), nullptr);
    ux_cache_invalidate_file(spec2->vRefNum, ux_entry_id(e2), nullptr);
    return name_err;
}

UInt32 ux_file_open(const FSSpec *spec, UInt8 resource, SInt8 permission, Ptr image, SInt32 image_size)
{
    if (image) {
        auto *f = static_cast<ux_fork *>(std::calloc(1, sizeof(ux_fork)));
        if (!f)
            return 0;
        f->vrefnum = spec ? spec->vRefNum : 0;
        f->resource = resource;
        f->image = image;
        f->image_size = image_size;
        return add_fork(f);
    }
    ux_cache_entry *e;
    if (ux_cache_get_info_with_name(spec, &e) != noErr || ux_is_dir(e))
        return 0;
    const bool read_only = permission == fsRdPerm;
    char path[kLgPathMax];
    OSErr err = ux_cache_native_name(spec, path, resource);
    bool create = false;
    if (resource && err == fnfErr && !read_only)
        create = true;
    else if (err != noErr)
        return 0;
    if (resource && create) {
        if (!ux_cache_side_path(e, path))
            return 0;
    }

    bool stream = true;
    int flags = read_only ? O_RDONLY : O_RDWR;
    /* A file whose data fork was never written (one that has only a side
     * file) gets its data file when it is opened for writing. */
    if (create || (!resource && !read_only))
        flags |= O_CREAT;
    /* A new side file is made here, never taken over from whatever holds
     * its name. */
    if (create)
        flags |= O_EXCL;
    if (create && (e->layout == kUxLayoutEtherShare || e->layout == kUxLayoutPartner ||
                   e->layout == kUxLayoutKAShare) && !ux_side_make_directory(path))
        return 0;
    /* The descriptor opened here becomes the fork's stream, unless the
     * fork's file has one already. */
    int fd = ux_open_regular(path, flags, 0666);
    if (fd < 0 && ux_write_error_code(errno) == dskFulErr)
        lg_foreign_open_error = dskFulErr;
    if (fd < 0) {
        if (!resource && read_only && e->cpb.hFileInfo.ioFlPyLen < 1)
            stream = false;
        else
            return 0;
    }

    const SInt16 vrefnum = spec->vRefNum;
    const UInt32 id = ux_entry_id(e);
    if (create) {
        e->cpb.hFileInfo.ioFlRLgLen = 0;
        e->cpb.hFileInfo.ioFlRPyLen = 0;
    }
    /* A header written elsewhere stays as it is until its fork must grow
     * past its place. */
    UInt32 room = 0xFFFFFFFF;
    if (stream && resource && !read_only && !create && e->layout == kUxLayoutAppleDouble &&
        ad_fork_room(e, &room) != noErr) {
        ::close(fd);
        return 0;
    }
    if (stream && !ux_cache_open_stream(vrefnum, id, resource, read_only ? 0 : 1, fd, path)) {
        if (create)
            ux_sys.unlink(path);
        return 0;
    }
    if (stream && resource && create) {
        /* A new side file starts with its layout's header, so that the fork
         * is written at its place behind it. */
        OSErr side_err = noErr;
        if (e->layout == kUxLayoutAppleDouble)
            side_err = ad_write_header(e, e->comment);
        else if (e->layout == kUxLayoutEtherShare || e->layout == kUxLayoutPartner)
            side_err = ux_cache_write_cpb(vrefnum, id);
        if (side_err != noErr) {
            ux_cache_close_stream(vrefnum, id, resource);
            /* The side file made above is ours and holds nothing. */
            ux_sys.unlink(path);
            if (side_err == dskFulErr)
                lg_foreign_open_error = dskFulErr;
            return 0;
        }
    }

    auto *f = static_cast<ux_fork *>(std::calloc(1, sizeof(ux_fork)));
    if (!f) {
        if (stream)
            ux_cache_close_stream(vrefnum, id, resource);
        return 0;
    }
    f->vrefnum = vrefnum;
    f->file_id = id;
    f->resource = resource;
    f->has_stream = stream ? 1 : 0;
    f->base = resource ? e->cpb.hFileInfo.ioFlRStBlk : e->cpb.hFileInfo.ioFlStBlk;
    f->room = room;
    /* Every open path of the fork sees the same place. */
    for (ux_fork *o : forks)
        if (o && o->has_stream && o->vrefnum == vrefnum && o->file_id == id && o->resource == resource)
            f->room = std::min(f->room, o->room);
    if (stream && !resource && ux_type(e) == kUxTypeText && e->cpb.hFileInfo.ioFlPyLen != 0) {
        VCB *vcb = lg_foreign_vcb_for_vrefnum(vrefnum);
        if (!vcb)
            lg_error("ux_file_open: couldn't find vcb for vrefnum %d!", static_cast<int>(vrefnum));
        f->translate = translate_decision(e, vcb) ? 1 : 0;
    }
    return add_fork(f);
}

/* Reads up to n bytes of the file at offset at, as many as it holds; a
 * short count says the end was met (*at_end) or the file failed. */
std::size_t read_at(int fd, char *buffer, std::size_t n, SInt64 at, bool *at_end)
{
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, buffer + done, n - done, static_cast<off_t>(at) + static_cast<off_t>(done));
        if (got > 0) {
            done += static_cast<std::size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        *at_end = got == 0;
        break;
    }
    return done;
}

/* Whether the bytes read ahead through s hold n bytes at at, or all that
 * the file held from at when they were read. */
bool read_ahead_holds(const ux_read_ahead *ahead, FILE *s, SInt64 at, std::size_t n)
{
    if (ahead->stream != s || at < ahead->start)
        return false;
    const auto from = static_cast<std::size_t>(at - ahead->start);
    if (from > ahead->length)
        return false;
    return ahead->length - from >= n || ahead->length < ahead->asked;
}

/* Reads ahead through s from at, at least n bytes unless the file ends
 * first; false when there is no room or the file fails before its end, so
 * that the caller reads what it wants directly. A fork read in order (a
 * data fork line by line) gets larger reads ahead, up to the room; one read
 * here and there (a resource map's resources) gets a page more than it
 * wants. A read ahead shorter than it asked for reaches the end of the
 * file. */
bool fill_read_ahead(ux_read_ahead *ahead, FILE *s, SInt64 at, std::size_t n)
{
    constexpr std::size_t kPage = 4096;
    const bool in_order = ahead->asked != 0 && at >= ahead->start &&
                          at <= ahead->start + static_cast<SInt64>(ahead->length);
    ahead->stream = nullptr;
    if (!ahead->bytes && !(ahead->bytes = static_cast<char *>(std::malloc(kUxReadAhead))))
        return false;
    const std::size_t asked = std::min(kUxReadAhead, std::max(n + kPage, in_order ? 2 * ahead->asked : 0));
    bool end = false;
    const std::size_t length = read_at(fileno(s), ahead->bytes, asked, at, &end);
    if (length < asked && !end)
        return false;
    ahead->stream = s;
    ahead->start = at;
    ahead->length = length;
    ahead->asked = asked;
    return true;
}

OSErr ux_file_read(FCB *fcb, void *buffer, SInt32 *count)
{
    ux_fork *f = fork_of(fcb);
    if (!f || !count)
        return ioErr;
    const SInt32 wanted = std::max<SInt32>(*count, 0);
    if (!f->has_stream) {
        if (!f->image) {
            *count = 0;
            return ioErr;
        }
        SInt64 left = static_cast<SInt64>(f->image_size) - fcb->fcbCrPs;
        SInt32 n = static_cast<SInt32>(std::clamp<SInt64>(left, 0, wanted));
        if (n > 0 && buffer)
            std::memcpy(buffer, f->image + fcb->fcbCrPs, static_cast<std::size_t>(n));
        *count = n;
        return n > 0 || wanted == 0 ? OSErr{noErr} : OSErr{eofErr};
    }
    ux_read_ahead *ahead = nullptr;
    FILE *s = ux_cache_read_stream(f->vrefnum, f->file_id, f->resource, &ahead);
    if (!s) {
        *count = 0;
        return ioErr;
    }
    const SInt64 at = static_cast<SInt64>(fcb->fcbSBlk) + fcb->fcbCrPs;
    const auto size = static_cast<std::size_t>(wanted);
    std::size_t n = 0;
    bool at_end = false;
    if (!read_ahead_holds(ahead, s, at, size)) {
        /* Whatever the stream's buffer holds for the file reaches it first,
         * so that the reads below see every byte written through it. */
        if (std::fflush(s) != 0) {
            std::clearerr(s);
            *count = 0;
            return ioErr;
        }
        if (size >= kUxReadAhead / 2 || !fill_read_ahead(ahead, s, at, size)) {
            ahead->stream = nullptr;
            n = read_at(fileno(s), static_cast<char *>(buffer), size, at, &at_end);
        }
    }
    if (ahead->stream == s) {
        const auto from = static_cast<std::size_t>(at - ahead->start);
        n = std::min(size, ahead->length - from);
        if (n > 0 && buffer)
            std::memcpy(buffer, ahead->bytes + from, n);
        at_end = n < size;
    }
    if (n == 0 && wanted > 0) {
        *count = 0;
        return at_end ? OSErr{eofErr} : OSErr{ioErr};
    }
    if (f->translate) {
        char *p = static_cast<char *>(buffer);
        for (std::size_t i = 0; i < n; ++i)
            if (p[i] == '\n')
                p[i] = '\r';
    }
    *count = static_cast<SInt32>(n);
    return noErr;
}

/* The side file of a fork whose stream is that file (a resource fork, or
 * either fork of a file whose forks share one file); false for a data file. */
bool side_of_fork(const ux_fork *f, char *side)
{
    ux_cache_entry *e = ux_cache_lookup(f->vrefnum, f->file_id);
    return e && (f->resource || e->layout == kUxLayoutAppleSingle) && ux_cache_side_path(e, side);
}

/* Before a change to a side file through its fork: the change goes to a
 * new copy of the file, which the fork's flush puts in the old one's place. */
OSErr shadow_side(const ux_fork *f, FILE *s)
{
    char side[kLgPathMax];
    if (ux_shadowed(s) || !side_of_fork(f, side))
        return noErr;
    return ux_shadow_begin(s, side);
}

/* Reserves the fork's bytes up to end (a fork position) for real, behind
 * what the file holds already. Given grown, for a fork that ends its file:
 * the file system reserves the bytes and lengthens the file to end in one
 * call where it can, and *grown says so; where it cannot, the bytes are
 * only reserved and the caller sets the length. A refusal leaves the file
 * as long as it was. */
OSErr reserve_fork(ux_fork *f, FILE *s, SInt64 end, bool *grown = nullptr)
{
    if (grown)
        *grown = false;
    struct stat st;
    if (std::fflush(s) != 0 || ::fstat(fileno(s), &st) != 0) {
        const OSErr err = ux_write_error_code(errno);
        std::clearerr(s);
        return err;
    }
    const off_t to = static_cast<off_t>(f->base) + static_cast<off_t>(end);
    if (to <= st.st_size)
        return noErr;
    if (grown) {
        if (!ux_size_allowed(to))
            return dskFulErr;
        int r;
        do
            r = ::fallocate(fileno(s), 0, st.st_size, to - st.st_size);
        while (r != 0 && errno == EINTR);
        if (r == 0) {
            *grown = true;
            return noErr;
        }
        if (errno != EOPNOTSUPP && errno != ENOSYS) {
            /* A file system may lengthen the file by what it could reserve
             * before the disk filled: those bytes were never the fork's. */
            const OSErr err = ux_write_error_code(errno);
            struct stat now;
            if (::fstat(fileno(s), &now) == 0 && now.st_size != st.st_size)
                (void)::ftruncate(fileno(s), st.st_size);
            return err;
        }
    }
    f->reserved = 1;
    return ux_reserve(fileno(s), st.st_size, to);
}

/* A resource fork that must grow past its place: its side file is laid
 * out again with the fork last, and every open path of the fork moves to
 * the new file. */
OSErr move_fork_last(ux_fork *f, UInt32 length)
{
    ux_cache_entry *e = ux_cache_lookup(f->vrefnum, f->file_id);
    if (!e)
        return ioErr;
    FILE *s = ux_cache_find_stream(f->vrefnum, f->file_id, 1);
    if (s && std::fflush(s) != 0)
        return ux_write_error_code(errno);
    /* The file is laid out again from what is in its place. */
    char side[kLgPathMax];
    if (s && ux_shadowed(s) && ux_cache_side_path(e, side))
        if (OSErr err = ux_shadow_commit(s, side))
            return err;
    if (OSErr err = ad_prepare_fork_for_writing(e, length))
        return err;
    if (!ux_cache_reopen_stream(f->vrefnum, f->file_id, 1))
        return ioErr;
    for (ux_fork *o : forks)
        if (o && o->has_stream && o->vrefnum == f->vrefnum && o->file_id == f->file_id && o->resource) {
            o->base = e->cpb.hFileInfo.ioFlRStBlk;
            o->room = 0xFFFFFFFF;
        }
    return noErr;
}

OSErr ux_file_write(FCB *fcb, const void *buffer, SInt32 *count)
{
    ux_fork *f = fork_of(fcb);
    if (!f || !count)
        return ioErr;
    const SInt64 end = static_cast<SInt64>(fcb->fcbCrPs) + std::max<SInt32>(*count, 0);
    if (f->has_stream && f->room != 0xFFFFFFFF && end > f->room) {
        if (OSErr err = move_fork_last(f, fcb->fcbEOF)) {
            *count = 0;
            return err;
        }
        fork_of(fcb);
    }
    FILE *s = f->has_stream ? ux_cache_find_stream(f->vrefnum, f->file_id, f->resource) : nullptr;
    if (!s) {
        *count = 0;
        return ioErr;
    }
    if (OSErr err = shadow_side(f, s)) {
        *count = 0;
        return err;
    }
    /* What grows the file is on the disk before a byte is written; the
     * bytes inside the logical end are the fork's already. A reservation
     * that the bytes written fill up to its end leaves nothing behind the
     * end for the flush to give back. */
    const UInt8 reserved_before = f->reserved;
    const bool grows = end > static_cast<SInt64>(fcb->fcbEOF);
    if (grows)
        if (OSErr err = reserve_fork(f, s, end)) {
            *count = 0;
            return err;
        }
    /* The bytes go to the file itself, not to the stream's buffer: a full
     * disk answers at the write that meets it, and the count says exactly
     * what landed. Flushing first empties the buffer, so later reads through
     * the stream see what is written here. */
    if (std::fflush(s) != 0) {
        const OSErr err = ux_write_error_code(errno);
        std::clearerr(s);
        *count = 0;
        return err;
    }
    const int fd = ::fileno(s);
    const off_t at = static_cast<off_t>(fcb->fcbSBlk) + fcb->fcbCrPs;
    const auto *bytes = static_cast<const char *>(buffer);
    const std::size_t wanted = *count > 0 ? static_cast<std::size_t>(*count) : 0;
    std::size_t done = 0;
    OSErr err = noErr;
    while (done < wanted) {
        const ssize_t n = ux_sys.pwrite(fd, bytes + done, wanted - done, at + static_cast<off_t>(done));
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        err = n == 0 ? OSErr{dskFulErr} : ux_write_error_code(errno);
        break;
    }
    if (grows && done == wanted && !reserved_before)
        f->reserved = 0;
    *count = static_cast<SInt32>(done);
    return err;
}

OSErr ux_file_allocate(FCB *fcb, SInt32 count, SInt32 *actual)
{
    ux_fork *f = fork_of(fcb);
    if (!f || !fcb->fcbVPtr)
        return ioErr;
    const SInt64 block = fcb->fcbVPtr->vcbAlBlkSiz > 0 ? fcb->fcbVPtr->vcbAlBlkSiz : 512;
    SInt64 rounded = count > 0 ? (count + block - 1) / block * block : 0;
    if (static_cast<SInt64>(fcb->fcbPLen) + rounded > 0x7FFFFFFF)
        return dskFulErr;
    if (actual)
        *actual = 0;
    if (rounded == 0)
        return noErr;
    FILE *s = f->has_stream ? ux_cache_find_stream(f->vrefnum, f->file_id, f->resource) : nullptr;
    if (!s)
        return ioErr;
    /* The disk holds what was asked for, behind the logical end; the
     * rounding to allocation blocks is a figure only, so a limit on the
     * file size or a small disk does not refuse a small fork. */
    if (OSErr err = reserve_fork(f, s, static_cast<SInt64>(fcb->fcbEOF) + count))
        return err;
    fcb->fcbPLen += static_cast<UInt32>(rounded);
    if (actual)
        *actual = static_cast<SInt32>(rounded);
    fcb->fcbFlags |= kLgFcbWritten;
    fcb->fcbVPtr->vcbFlags = static_cast<SInt16>(fcb->fcbVPtr->vcbFlags | kLgVcbFlagModified);
    recompute_space_of(f->vrefnum);
    return noErr;
}

OSErr ux_file_set_eof(FCB *fcb, UInt32 eof)
{
    ux_fork *f = fork_of(fcb);
    if (!f)
        return ioErr;
    if (f->has_stream && f->room != 0xFFFFFFFF && eof > f->room) {
        if (OSErr err = move_fork_last(f, fcb->fcbEOF))
            return err;
        fork_of(fcb);
    }
    FILE *s = f->has_stream ? ux_cache_find_stream(f->vrefnum, f->file_id, f->resource) : nullptr;
    if (s && eof != fcb->fcbEOF)
        if (OSErr err = shadow_side(f, s))
            return err;
    const UInt8 reserved_before = f->reserved;
    bool grown = false;
    if (eof > fcb->fcbEOF) {
        if (!s)
            return ioErr;
        /* Every new byte is on the disk before the fork claims it. */
        if (OSErr err = reserve_fork(f, s, eof, f->room == 0xFFFFFFFF ? &grown : nullptr))
            return err;
    }
    if (s && f->room == 0xFFFFFFFF && eof != fcb->fcbEOF && !grown) {
        /* The Unix size is the logical end of file at every instant: an end
         * set where it is already changes nothing on the disk. */
        const off_t size = static_cast<off_t>(f->base) + eof;
        if (std::fflush(s) != 0 || ::ftruncate(fileno(s), size) != 0) {
            const OSErr err = ux_write_error_code(errno);
            std::clearerr(s);
            return err;
        }
        /* The file now ends where the reservation made here ends. */
        if (!reserved_before)
            f->reserved = 0;
    }
    if (eof > fcb->fcbPLen) {
        const SInt64 block = fcb->fcbVPtr && fcb->fcbVPtr->vcbAlBlkSiz > 0 ? fcb->fcbVPtr->vcbAlBlkSiz : 512;
        fcb->fcbPLen = static_cast<UInt32>(std::min<SInt64>((eof + block - 1) / block * block, 0x7FFFFFFF));
    }
    fcb->fcbEOF = eof;
    if (fcb->fcbCrPs > eof)
        fcb->fcbCrPs = eof;
    fcb->fcbFlags |= kLgFcbWritten;
    return noErr;
}

FSSpec spec_of_fcb(const FCB *fcb)
{
    FSSpec spec{};
    spec.vRefNum = fcb->fcbVPtr ? fcb->fcbVPtr->vcbVRefNum : 0;
    spec.parID = static_cast<SInt32>(fcb->fcbDirID);
    std::memcpy(spec.name, fcb->fcbCName, sizeof spec.name);
    if (spec.name[0] > 63)
        spec.name[0] = 63;
    return spec;
}

OSErr ux_file_flush(FCB *fcb)
{
    ux_fork *f = fork_of(fcb);
    if (!f)
        return ioErr;
    FSSpec spec = spec_of_fcb(fcb);
    ux_cache_entry *e;
    if (OSErr err = ux_cache_get_info_with_name(&spec, &e))
        return err;
    fcb->fcbFlNm = ux_entry_id(e);
    const bool writable = (fcb->fcbFlags & kLgFcbWriteAccess) != 0;
    HFileInfo &file = e->cpb.hFileInfo;
    if (writable) {
        /* Written data is as long as the logical end says. */
        fcb->fcbPLen = fcb->fcbEOF;
        std::int64_t seconds, micro;
        lg_base_native_time(&seconds, &micro);
        ux_mddat(e) = ux_unix_to_mac(seconds);
    }
    if (f->resource) {
        file.ioFlRLgLen = static_cast<SInt32>(fcb->fcbEOF);
        file.ioFlRPyLen = static_cast<SInt32>(fcb->fcbPLen);
    } else {
        file.ioFlLgLen = static_cast<SInt32>(fcb->fcbEOF);
        file.ioFlPyLen = static_cast<SInt32>(fcb->fcbPLen);
    }
    FILE *s = f->has_stream ? ux_cache_find_stream(f->vrefnum, f->file_id, f->resource) : nullptr;
    if (writable && s && std::fflush(s) != 0)
        return ux_write_error_code(errno);
    if (writable && s && f->room == 0xFFFFFFFF) {
        const off_t size = static_cast<off_t>(fcb->fcbSBlk) + fcb->fcbEOF;
        struct stat st;
        if (::fstat(fileno(s), &st) != 0)
            return ioErr;
        /* A cut gives back what a reservation held behind the end (some
         * file systems keep it through a cut to the same size). */
        if (f->reserved && st.st_size == size && ::ftruncate(fileno(s), size + 1) != 0)
            return ioErr;
        if ((f->reserved || st.st_size != size) && ::ftruncate(fileno(s), size) != 0)
            return ioErr;
        f->reserved = 0;
    }
    /* Flushed as on the Mac: the bytes are on the disk when this answers,
     * but for a new file's, which its last close flushes. */
    if (writable && s && !ux_new_file(s) && ux_sys.fsync(fileno(s)) != 0)
        return ux_write_error_code(errno);
    OSErr err = ux_cache_write_cpb(spec.vRefNum, ux_entry_id(e));
    /* The fork and the header that describes it take their place together. */
    char side[kLgPathMax];
    if (err == noErr && s && ux_shadowed(s) && side_of_fork(f, side))
        err = ux_shadow_commit(s, side);
    char path[kLgPathMax];
    if (ux_cache_native_name(&spec, path, f->resource) != noErr && f->has_stream)
        err = err ? err : OSErr{ioErr};
    recompute_space_of(spec.vRefNum);
    return err;
}

OSErr ux_file_close(FCB *fcb)
{
    ux_fork *f = fork_of(fcb);
    if (!f)
        return rfNumErr;
    OSErr err = noErr;
    if (f->has_stream) {
        FSSpec spec = spec_of_fcb(fcb);
        ux_cache_entry *e = nullptr;
        if (ux_cache_get_info_with_name(&spec, &e) == noErr && ux_entry_id(e) == f->file_id) {
            fcb->fcbFlNm = ux_entry_id(e);
            if (!f->resource && (fcb->fcbFlags & kLgFcbWriteAccess) && ux_type(e) == kUxTypeText) {
                VCB *vcb = lg_foreign_vcb_for_vrefnum(spec.vRefNum);
                FILE *s = ux_cache_find_stream(f->vrefnum, f->file_id, 0);
                if (vcb && s && translate_decision(e, vcb) && !crs_to_lfs(s, fcb->fcbEOF))
                    err = ioErr;
            }
        }
        /* A file that went away while open still gives its stream back. */
        OSErr close_err = ux_cache_close_stream(f->vrefnum, f->file_id, f->resource);
        if (err == noErr && close_err == ioErr)
            err = ioErr;
    }
    remove_fork(fcb);
    return err;
}

OSErr ux_file_lock(const FSSpec *spec, UInt8 lock)
{
    return ux_cache_lock_file(spec, lock);
}

OSErr ux_file_comment(const FSSpec *spec, StringPtr buffer, UInt8 set)
{
    return ux_cache_file_comment(spec, buffer, set);
}

OSErr ux_rename_file(const FSSpec *source, const FSSpec *destination)
{
    ux_cache_entry *e;
    if (ux_cache_get_info_with_name(source, &e) != noErr)
        return fnfErr;
    const UInt32 layout = e->layout != kUxLayoutNone ? e->layout : ux_sel_default_type(source->vRefNum);
    char data[kLgPathMax], side[kLgPathMax], data_to[kLgPathMax], side_to[kLgPathMax];
    if (!ux_cache_entry_path(e, data) || !ux_cache_side_path(e, side))
        return bdNamErr;
    if (OSErr err = destination_path(destination, layout, data_to))
        return err;
    std::strcpy(side_to, data_to);
    if (!ux_sel_data_to_resource_path(side_to, layout))
        return bdNamErr;

    /* The destination must be free, unless it is the item itself under
     * another case. */
    ux_cache_entry *there = nullptr;
    bool same = false;
    if (ux_cache_get_info_with_name(destination, &there) == noErr)
        same = there == e;
    else
        there = nullptr;
    const bool has_side = layout != kUxLayoutAppleSingle && !ux_is_dir(e) && exists(side);
    const bool has_data = exists(data);
    if (!same) {
        if (there || (has_data && exists(data_to)) || (has_side && exists(side_to)))
            return dupFNErr;
    }
    if (std::strcmp(data, data_to) == 0)
        return ux_cache_move_entry(source, destination);

    Str63 old_name;
    std::memcpy(old_name, e->mac_name, sizeof old_name);
    if (has_side && layout != kUxLayoutKAShare) {
        /* The side file carries the new name before it moves. */
        std::memcpy(e->mac_name, destination->name, static_cast<std::size_t>(destination->name[0]) + 1);
        ux_cache_write_cpb(source->vRefNum, ux_entry_id(e));
        OSErr err = ux_side_make_directory(side_to) ? ux_move_file(side, side_to) : OSErr{ioErr};
        if (err != noErr) {
            std::memcpy(e->mac_name, old_name, sizeof old_name);
            ux_cache_write_cpb(source->vRefNum, ux_entry_id(e));
            return err;
        }
    }
    if (has_data) {
        OSErr err = ux_move_file(data, data_to);
        if (err != noErr) {
            /* Neither part is left behind: the side file comes back. */
            if (has_side && layout != kUxLayoutKAShare) {
                ux_move_file(side_to, side);
                std::memcpy(e->mac_name, old_name, sizeof old_name);
                ux_cache_write_cpb(source->vRefNum, ux_entry_id(e));
            }
            return err;
        }
    }
    if (has_side && layout == kUxLayoutKAShare) {
        if (OSErr err = ux_side_make_directory(side_to) ? ux_move_file(side, side_to) : OSErr{ioErr}) {
            if (has_data)
                ux_move_file(data_to, data);
            return err;
        }
    }
    std::memcpy(e->mac_name, old_name, sizeof old_name);
    return ux_cache_move_entry(source, destination);
}

OSErr ux_get_cat_info(const FSSpec *spec, SInt16 index, CInfoPBRec *info)
{
    if (!spec || !info)
        return paramErr;
    ux_cache_entry *e;
    OSErr err;
    if (index > 0)
        err = ux_cache_get_info_with_index(spec, index, &e);
    else if (index < 0)
        err = ux_cache_get_info_with_fileid(spec->vRefNum, static_cast<UInt32>(spec->parID), &e);
    else
        err = ux_cache_get_info_with_name(spec, &e);
    if (err != noErr)
        return err;
    /* The catalog part only: the caller's block header (its link, trap
     * word, completion routine, result, name pointer and volume) and its
     * index stay as they were. */
    const std::size_t from = offsetof(HFileInfo, ioFlAttrib);
    std::memcpy(reinterpret_cast<unsigned char *>(info) + from, reinterpret_cast<const unsigned char *>(&e->cpb) + from,
                sizeof(CInfoPBRec) - from);
    if (info->ioNamePtr)
        std::memcpy(info->ioNamePtr, e->mac_name, static_cast<std::size_t>(e->mac_name[0]) + 1);
    return noErr;
}

OSErr ux_set_cat_info(const FSSpec *spec, const CInfoPBRec *info)
{
    if (!spec || !info)
        return paramErr;
    ux_cache_entry *e;
    if (OSErr err = ux_cache_get_info_with_name(spec, &e))
        return err;
    SInt8 &attrib = e->cpb.hFileInfo.ioFlAttrib;
    /* A file does not become a folder by a flag, nor the other way. */
    attrib = static_cast<SInt8>((info->hFileInfo.ioFlAttrib & ~kUxAttrDirectory) | (attrib & kUxAttrDirectory));
    if (ux_is_dir(e)) {
        e->cpb.dirInfo.ioDrUsrWds = info->dirInfo.ioDrUsrWds;
        e->cpb.dirInfo.ioDrCrDat = info->dirInfo.ioDrCrDat;
        e->cpb.dirInfo.ioDrMdDat = info->dirInfo.ioDrMdDat;
        e->cpb.dirInfo.ioDrBkDat = info->dirInfo.ioDrBkDat;
        e->cpb.dirInfo.ioDrFndrInfo = info->dirInfo.ioDrFndrInfo;
    } else {
        e->cpb.hFileInfo.ioFlFndrInfo = info->hFileInfo.ioFlFndrInfo;
        e->cpb.hFileInfo.ioFlCrDat = info->hFileInfo.ioFlCrDat;
        e->cpb.hFileInfo.ioFlMdDat = info->hFileInfo.ioFlMdDat;
        e->cpb.hFileInfo.ioFlBkDat = info->hFileInfo.ioFlBkDat;
        e->cpb.hFileInfo.ioFlXFndrInfo = info->hFileInfo.ioFlXFndrInfo;
    }
    /* A new type or creator asks the line-end question again. */
    e->flags = 0;
    return ux_cache_write_cpb(spec->vRefNum, ux_entry_id(e));
}

OSErr ux_vol_get_info(VCB *vcb, lg_drive *d, UInt8)
{
    if (!vcb || !d || d->vector != &ux_vector)
        return nsvErr;
    ux_drive *drive = reinterpret_cast<ux_drive *>(d);
    ux_sel_read_vcb(drive);
    VCB &image = drive->image;
    image.qLink = vcb->qLink;
    image.qType = vcb->qType;
    image.vcbFlags = vcb->vcbFlags;
    image.vcbAtrb = vcb->vcbAtrb;
    image.vcbVRefNum = vcb->vcbVRefNum;
    recompute_space(&image, d->native_path);
    if (OSErr err = ux_cache_add_volume(&image, d->native_path))
        return err;
    if (image.vcbNmFls == 0) {
        ux_cache_entry *root;
        if (ux_cache_get_info_with_fileid(vcb->vcbVRefNum, fsRtDirID, &root) == noErr)
            image.vcbNmFls = static_cast<UInt16>(std::min<UInt32>(root->child_count, 0xFFFF));
    }
    const UInt32 next_id = vcb->vcbNxtCNID;
    *vcb = image;
    vcb->vcbNxtCNID = next_id;
    d->status[kLgDriveDiskInPlace] = kLgDiskNonEjectable;
    return noErr;
}

OSErr ux_vol_flush(VCB *, lg_drive *)
{
    return noErr;
}

OSErr ux_vol_unmount(VCB *vcb, lg_drive *)
{
    if (vcb)
        ux_cache_clear_cache(vcb->vcbVRefNum);
    return noErr;
}

OSErr ux_vol_eject(VCB *, lg_drive *)
{
    return noErr;
}

OSErr ux_vol_unlock(lg_drive *)
{
    return noErr;
}

OSErr ux_make_drive(const char *path, SInt16 *drive_number)
{
    if (!path)
        return paramErr;
    for (QElemPtr q = DrvQHdr.qHead; q; q = q->qLink) {
        lg_drive *d = lg_drive_of(reinterpret_cast<DrvQEl *>(q));
        if (d->vector == &ux_vector && d->native_path && is_path_prefix(d->native_path, path)) {
            if (drive_number)
                *drive_number = d->el.dQDrive;
            return volOnLinErr;
        }
    }
    if (path[0] != '/')
        return ioErr;
    char deepest[kLgPathMax];
    if (!ux_vector.recognise(path, deepest))
        return ioErr;
    const SInt16 number = lg_foreign_alloc_drivenum();
    if (number == 0)
        return nsvErr;
    auto *drive = static_cast<ux_drive *>(std::calloc(1, sizeof(ux_drive)));
    char *native = lg_base_strcdup(deepest);
    if (!drive || !native) {
        std::free(drive);
        std::free(native);
        lg_foreign_dispose_drivenum(number);
        return memFullErr;
    }
    drive->d.vector = &ux_vector;
    drive->d.native_path = native;
    drive->d.el.qType = 1;
    drive->d.el.dQDrive = number;
    drive->d.el.dQRefNum = 1;
    drive->d.el.dQFSID = 0;
    drive->d.el.dQDrvSz = 0xFFFF;
    drive->d.el.dQDrvSz2 = 0;
    drive->image.vcbSigWord = 0x4244;
    drive->image.vcbDrvNum = number;
    drive->image.vcbDRefNum = 1;
    recompute_space(&drive->image, native);
    lg_osutil_enqueue(reinterpret_cast<QElemPtr>(&drive->d.el), &DrvQHdr);
    if (drive_number)
        *drive_number = number;
    return noErr;
}

OSErr ux_format_drive(const char *path)
{
    if (!path)
        return paramErr;
    if (::mkdir(path, 0777) == 0 || errno == EEXIST)
        return noErr;
    return ioErr;
}

OSErr ux_zero_drive(lg_drive *d, ConstStr255Param name)
{
    if (!d || d->vector != &ux_vector || !name)
        return paramErr;
    ux_drive *drive = reinterpret_cast<ux_drive *>(d);
    char path[kLgPathMax];
    if (lg_base_path_join(path, sizeof path, d->native_path, ".Darudivorc")) {
        /* The old contents go, and the newline ends the name for the
         * reader. */
        int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC, 0666);
        if (fd >= 0) {
            char text[258];
            std::size_t n = name[0];
            std::memcpy(text, name + 1, n);
            text[n++] = '\n';
            ssize_t written = ::write(fd, text, n);
            ::close(fd);
            if (written != static_cast<ssize_t>(n))
                return ioErr;
        }
    }
    drive->image.vcbVN[0] = static_cast<unsigned char>(std::min<int>(name[0], 27));
    std::memcpy(drive->image.vcbVN + 1, name + 1, drive->image.vcbVN[0]);
    return noErr;
}

OSErr ux_fsspec_to_native(const FSSpec *spec, char *path)
{
    if (!spec || !path)
        return paramErr;
    if (spec->vRefNum == 0)
        return nsvErr;
    if (spec->parID == fsRtParID) {
        lg_drive *d = lg_foreign_drive_for_number(static_cast<SInt16>(-spec->vRefNum));
        if (!d || !d->native_path || std::strlen(d->native_path) >= kLgPathMax)
            return nsvErr;
        std::strcpy(path, d->native_path);
        return noErr;
    }
    return ux_cache_native_name(spec, path, 0);
}

OSErr ux_make_full_path(VCB *vcb, const char *path, StringPtr out)
{
    if (!vcb || !path || !out)
        return paramErr;
    if (!lg_foreign_drive_for_number(vcb->vcbDrvNum))
        return nsDrvErr;
    int len = vcb->vcbVN[0];
    std::memcpy(out + 1, vcb->vcbVN + 1, static_cast<std::size_t>(len));
    out[++len] = ':';
    const char *p = path;
    while (*p == '/')
        ++p;
    bool at_start = true;
    while (*p) {
        if (len >= 255)
            return paramErr;
        if (*p == '/') {
            while (*p == '/')
                ++p;
            out[++len] = ':';
            at_start = true;
            continue;
        }
        unsigned char c = static_cast<unsigned char>(*p);
        int consumed = 1;
        if (c == '%' || c == ':') {
            ux_convert_c3(p, &consumed, &c);
            if (at_start && consumed == 1) {
                /* The '%' of a header file's name. */
                ++p;
                at_start = false;
                continue;
            }
        }
        out[++len] = c;
        p += consumed;
        at_start = false;
    }
    if (len >= 255)
        return paramErr;
    out[0] = static_cast<unsigned char>(len);
    return noErr;
}

int ux_recognise(const char *path, char *path_out)
{
    if (!path || path[0] == '\0' || std::strlen(path) >= kLgPathMax)
        return 0;
    char work[kLgPathMax];
    std::strcpy(work, path);
    for (;;) {
        struct stat st;
        if (::stat(work, &st) == 0 && S_ISDIR(st.st_mode))
            break;
        char *slash = std::strrchr(work, '/');
        if (!slash || slash == work) {
            std::strcpy(work, "/");
            break;
        }
        *slash = '\0';
    }
    if (path_out)
        std::strcpy(path_out, work);
    return 1;
}

const char *ux_volume_default_format(lg_drive *d, const char *value)
{
    if (!d || d->vector != &ux_vector)
        return nullptr;
    ux_drive *drive = reinterpret_cast<ux_drive *>(d);
    if (!value)
        return ux_sel_fs_type_to_string(drive->layout);
    drive->layout = ux_sel_string_to_fs_type(value);
    return nullptr;
}

OSErr ux_force_fstat(const FSSpec *spec)
{
    ux_cache_entry *e;
    OSErr err = ux_cache_get_info_with_name(spec, &e);
    if (err != noErr && ux_cache_get_info_with_fileid(spec->vRefNum, static_cast<UInt32>(spec->parID), &e) != noErr)
        return err;
    return ux_cache_invalidate_file(spec->vRefNum, ux_entry_id(e), nullptr);
}

} // namespace

OSErr lg_file_fork_is_new(SInt16 refnum)
{
    FCB *fcb = nullptr;
    if (lg_file_fcb_get_from_refnum(refnum, &fcb) != noErr)
        return rfNumErr;
    if (!(fcb->fcbFlags & kLgFcbWriteAccess))
        return wrPermErr;
    if (!fcb->fcbVPtr || lg_foreign_vcb_drive(fcb->fcbVPtr->vcbVRefNum) != &ux_vector)
        return noErr;
    ux_fork *f = fork_of(fcb);
    FILE *s = f && f->has_stream ? ux_cache_find_stream(f->vrefnum, f->file_id, f->resource) : nullptr;
    if (s)
        ux_new_file_begin(s);
    return noErr;
}

OSErr lg_file_fork_stamp(SInt16 refnum, LgForkStamp *stamp)
{
    FCB *fcb = nullptr;
    if (!stamp || lg_file_fcb_get_from_refnum(refnum, &fcb) != noErr)
        return rfNumErr;
    if (!fcb->fcbVPtr || lg_foreign_vcb_drive(fcb->fcbVPtr->vcbVRefNum) != &ux_vector)
        return extFSErr;
    ux_fork *f = fork_of(fcb);
    ux_read_ahead *ahead = nullptr;
    FILE *s = f && f->has_stream ? ux_cache_read_stream(f->vrefnum, f->file_id, f->resource, &ahead) : nullptr;
    if (!s)
        return extFSErr;
    /* Read before the file's times: a change made after this moment
     * carries a time no older than it, less one step of the clock. */
    timespec now{};
    struct stat st {};
    if (std::fflush(s) != 0) {
        std::clearerr(s);
        return ioErr;
    }
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0 || ::fstat(fileno(s), &st) != 0)
        return ioErr;
    const SInt64 now_ns = static_cast<SInt64>(now.tv_sec) * 1000000000 + now.tv_nsec;
    const SInt64 modified = ux_stat_mtime_ns(&st), changed = ux_stat_ctime_ns(&st);
    /* A file system whose times carry nanoseconds steps with the kernel's
     * tick (10 ms at most); one with whole seconds, by one or two. */
    const bool fine = st.st_mtim.tv_nsec != 0 || st.st_ctim.tv_nsec != 0;
    const SInt64 step = fine ? SInt64{50} * 1000000 : SInt64{3} * 1000000000;
    if (std::max(modified, changed) + step >= now_ns)
        return fBsyErr;
    stamp->device = static_cast<UInt64>(st.st_dev);
    stamp->inode = static_cast<UInt64>(st.st_ino);
    stamp->size = static_cast<UInt64>(st.st_size);
    stamp->modified_ns = modified;
    stamp->changed_ns = changed;
    stamp->base = f->base;
    stamp->length = fcb->fcbEOF;
    return noErr;
}

const foreign_vector ux_vector = {
    .long_name = "Unix File System",
    .short_name = "UNIX",
    .init = ux_init,
    .create_file = ux_create_file,
    .create_folder = ux_create_folder,
    .delete_file = ux_delete_file,
    .delete_folder = ux_delete_folder,
    .exchange_data = ux_exchange_data,
    .file_open = ux_file_open,
    .file_read = ux_file_read,
    .file_write = ux_file_write,
    .file_allocate = ux_file_allocate,
    .file_set_eof = ux_file_set_eof,
    .file_flush = ux_file_flush,
    .file_close = ux_file_close,
    .file_lock = ux_file_lock,
    .file_comment = ux_file_comment,
    .rename_file = ux_rename_file,
    .get_cat_info = ux_get_cat_info,
    .set_cat_info = ux_set_cat_info,
    .vol_get_info = ux_vol_get_info,
    .vol_flush = ux_vol_flush,
    .vol_unmount = ux_vol_unmount,
    .vol_eject = ux_vol_eject,
    .vol_unlock = ux_vol_unlock,
    .make_drive = ux_make_drive,
    .format_drive = ux_format_drive,
    .zero_drive = ux_zero_drive,
    .fsspec_to_native = ux_fsspec_to_native,
    .make_full_path = ux_make_full_path,
    .recognise = ux_recognise,
    .volume_default_format = ux_volume_default_format,
    .force_fstat = ux_force_fstat,
};

ux_drive *ux_drive_for_vrefnum(SInt16 vrefnum)
{
    lg_drive *d = lg_foreign_drive_for_number(static_cast<SInt16>(-vrefnum));
    if (!d || d->vector != &ux_vector)
        return nullptr;
    return reinterpret_cast<ux_drive *>(d);
}

void ux_space_figures(std::uint64_t block_size, std::uint64_t total, std::uint64_t available, UInt32 *al_blk_siz,
                      UInt16 *nm_al_blks, UInt16 *free_bks)
{
    if (block_size == 0)
        block_size = 512;
    while ((total > kSpaceLimit || available > kSpaceLimit) && block_size <= 0x40000000) {
        block_size *= 2;
        total /= 2;
        available /= 2;
    }
    *al_blk_siz = static_cast<UInt32>(block_size);
    *nm_al_blks = static_cast<UInt16>(std::min<std::uint64_t>(total, kSpaceLimit));
    *free_bks = static_cast<UInt16>(std::min<std::uint64_t>(available, kSpaceLimit));
}

/* Copies a file across file systems, then removes the source; nothing is
 * left half-done. */
static OSErr copy_then_unlink(const char *from, const char *to)
{
    int in = ::open(from, O_RDONLY);
    if (in < 0)
        return ioErr;
    struct stat st;
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return ioErr;
    }
    int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC, st.st_mode & 07777);
    if (out < 0) {
        ::close(in);
        return ioErr;
    }
    bool ok = true;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    if (ok) {
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
        ::fchmod(out, st.st_mode & 07777);
    }
    ::close(in);
    if (::close(out) != 0)
        ok = false;
    if (!ok || ::unlink(from) != 0) {
        ::unlink(to);
        return ioErr;
    }
    return noErr;
}

OSErr ux_move_file(const char *from, const char *to)
{
    if (ux_sys.rename(from, to) == 0)
        return noErr;
    switch (errno) {
    case EXDEV:
        return copy_then_unlink(from, to);
    case EINVAL:
        return badMovErr;
    case ENOTDIR:
        return bdNamErr;
    default:
        return ioErr;
    }
}

/* ---- Shared helpers ----------------------------------------------------------- */

SInt64 ux_stat_ctime_ns(const struct stat *st)
{
    return static_cast<SInt64>(st->st_ctim.tv_sec) * 1000000000 + st->st_ctim.tv_nsec;
}

SInt64 ux_stat_mtime_ns(const struct stat *st)
{
    return static_cast<SInt64>(st->st_mtim.tv_sec) * 1000000000 + st->st_mtim.tv_nsec;
}

UInt32 ux_unix_to_mac(SInt64 unix_seconds)
{
    return static_cast<UInt32>(unix_seconds + lg_base_mac_time_offset());
}

SInt64 ux_mac_to_unix(UInt32 mac_seconds)
{
    return static_cast<SInt64>(mac_seconds) - lg_base_mac_time_offset();
}

void ux_set_times(const char *path, UInt32 mac_date)
{
    if (!path || mac_date == 0)
        return;
    struct utimbuf times;
    times.actime = static_cast<time_t>(ux_mac_to_unix(mac_date));
    times.modtime = times.actime;
    ::utime(path, &times);
}

UInt32 ux_ticks()
{
    return TickCount();
}

bool ux_dirname(const char *path, char *dir)
{
    const char *slash = std::strrchr(path, '/');
    if (!slash) {
        std::strcpy(dir, ".");
        return true;
    }
    std::size_t n = static_cast<std::size_t>(slash - path);
    if (n == 0)
        n = 1;
    if (n >= kLgPathMax)
        return false;
    std::memcpy(dir, path, n);
    dir[n] = '\0';
    return true;
}

const char *ux_basename(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool ux_pread(FILE *f, long offset, void *buffer, std::size_t n)
{
    if (n == 0)
        return true;
    /* What the stream holds unwritten goes to the file first; the bytes
     * then come straight from the file, without a seek of the stream and
     * without filling its buffer (a page for a header of a few dozen
     * bytes, and a look at the file's size at each seek). */
    if (offset < 0 || std::fflush(f) != 0) {
        std::clearerr(f);
        return false;
    }
    bool at_end = false;
    return read_at(fileno(f), static_cast<char *>(buffer), n, offset, &at_end) == n;
}

bool ux_pwrite(FILE *f, long offset, const void *buffer, std::size_t n)
{
    if (n == 0)
        return true;
    if (::fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    bool ok = std::fwrite(buffer, 1, n, f) == n;
    std::clearerr(f);
    return ok;
}
