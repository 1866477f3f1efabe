/*
 * Serves the Resource Manager's file calls from one table of open forks, each holding its bytes in
 * memory. open_rf loads a fork and gives it a reference number; the parameter-block handlers find
 * it by that number, move its mark and change its bytes, and flush writes a writable file fork
 * back to disk. fake_files_install has to run before files are served, since it sets the directory
 * and patches the traps. In-memory images share the table and its numbering but are not written to
 * disk.
 */
#include "tests/core/fake_resource_files.h"

#include "tests/traps/trap_test_support.h"
#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"
#include "toolbox/core/toolutils.h"

#include <mac/OSUtils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>

namespace lorvo_test {

namespace {

struct Fork {
    std::string name;          /* the file's name; empty for an image */
    std::vector<UInt8> bytes;  /* the fork's contents while it is open */
    bool writable = false;
    bool memory = false;
    // Byte offset of the next read or write; it can lie past the end of bytes after positioning
    // from the start.
    std::size_t mark = 0;
};

std::string root;
std::map<SInt16, Fork> forks;
std::map<std::string, FInfo> finder;
// Shared by file forks and images, and not reset by fake_files_install, so a number kept from an
// earlier install does not name one of the first forks of the next.
SInt16 next_refnum = 100;
// -1 means no failure is due, 0 fails the next read, and a positive count goes down by one with
// each read let through.
int reads_before_failure = -1;
OSErr read_failure = noErr;
lg_trap_proc real_aa52 = nullptr;

std::string name_of(ConstStr255Param p)
{
    return p ? std::string(reinterpret_cast<const char *>(p + 1), p[0]) : std::string();
}

bool exists(const std::string &path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<UInt8> load(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void store(const std::string &path, const std::vector<UInt8> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The pointer stays valid while other forks are opened, as map nodes do not move, but not after
// this fork is erased.
Fork *fork_of(SInt16 refNum)
{
    auto it = forks.find(refNum);
    return it == forks.end() ? nullptr : &it->second;
}

/* Writes an open fork's bytes through to its file. */
void flush(const Fork &f)
{
    if (f.writable && !f.memory)
        store(fake_fork_path(f.name), f.bytes);
}

OSErr pb_close(ParamBlockRec *pb)
{
    Fork *f = fork_of(pb->ioParam.ioRefNum);
    if (!f)
        return rfNumErr;
    // Must come before the erase, which destroys the fork that f points to.
    flush(*f);
    forks.erase(pb->ioParam.ioRefNum);
    return noErr;
}

OSErr pb_flush(ParamBlockRec *pb)
{
    Fork *f = fork_of(pb->ioParam.ioRefNum);
    if (!f)
        return rfNumErr;
    flush(*f);
    return noErr;
}

// Only the low two bits of ioPosMode select the mode. An offset from the start may exceed the
// fork's length here; each caller deals with that in its own way.
bool position(Fork &f, const ParamBlockRec *pb)
{
    const SInt16 mode = pb->ioParam.ioPosMode & 3;
    const SInt32 off = pb->ioParam.ioPosOffset;
    if (mode == fsFromStart) {
        if (off < 0)
            return false;
        f.mark = static_cast<std::size_t>(off);
    }
    return true;
}

OSErr pb_read(ParamBlockRec *pb)
{
    Fork *f = fork_of(pb->ioParam.ioRefNum);
    pb->ioParam.ioActCount = 0;
    if (!f)
        return rfNumErr;
    if (!position(*f, pb))
        return posErr;
    if (reads_before_failure == 0) {
        // The failure happens once: the counter goes back to off, so a retry succeeds. The mark
        // has already been positioned, but no bytes are copied.
        reads_before_failure = -1;
        return read_failure;
    }
    if (reads_before_failure > 0)
        --reads_before_failure;
    const std::size_t want = static_cast<std::size_t>(std::max<SInt32>(pb->ioParam.ioReqCount, 0));
    // The comparison keeps the unsigned subtraction from wrapping when the mark is past the end.
    // With 10 bytes, the mark at 8 and 5 requested, left is 2: two bytes are copied, the mark
    // becomes 10 and the answer is eofErr.
    const std::size_t left = f->mark < f->bytes.size() ? f->bytes.size() - f->mark : 0;
    const std::size_t n = std::min(want, left);
    if (n)
        std::memcpy(pb->ioParam.ioBuffer, f->bytes.data() + f->mark, n);
    f->mark += n;
    pb->ioParam.ioActCount = static_cast<SInt32>(n);
    return n < want ? OSErr{eofErr} : OSErr{noErr};
}

OSErr pb_write(ParamBlockRec *pb)
{
    Fork *f = fork_of(pb->ioParam.ioRefNum);
    pb->ioParam.ioActCount = 0;
    if (!f)
        return rfNumErr;
    if (!f->writable)
        return wrPermErr;
    if (!position(*f, pb))
        return posErr;
    const std::size_t n = static_cast<std::size_t>(std::max<SInt32>(pb->ioParam.ioReqCount, 0));
    // Grows the fork to the end of the write; a gap between the old end and the mark is filled
    // with zeros. Writing 4 bytes at 12 in a 10-byte fork makes it 16 long.
    if (f->mark + n > f->bytes.size())
        f->bytes.resize(f->mark + n);
    if (n)
        std::memcpy(f->bytes.data() + f->mark, pb->ioParam.ioBuffer, n);
    f->mark += n;
    pb->ioParam.ioActCount = static_cast<SInt32>(n);
    // Written through at once, so fake_read_fork sees the change while the fork is still open.
    flush(*f);
    return noErr;
}

OSErr pb_get_eof(ParamBlockRec *pb)
{
    Fork *f = fork_of(pb->ioParam.ioRefNum);
    if (!f)
        return rfNumErr;
    pb->ioParam.ioMisc = reinterpret_cast<Ptr>(static_cast<std::intptr_t>(f->bytes.size()));
    return noErr;
}

// The new length arrives in the pointer-sized ioMisc. Growing adds zero bytes; shrinking pulls the
// mark back to the new end.
OSErr pb_set_eof(ParamBlockRec *pb)
{
    Fork *f = fork_of(pb->ioParam.ioRefNum);
    if (!f)
        return rfNumErr;
    if (!f->writable)
        return wrPermErr;
    const auto eof = static_cast<SInt32>(reinterpret_cast<std::intptr_t>(pb->ioParam.ioMisc));
    if (eof < 0)
        return paramErr;
    f->bytes.resize(static_cast<std::size_t>(eof));
    f->mark = std::min(f->mark, f->bytes.size());
    flush(*f);
    return noErr;
}

OSErr pb_set_fpos(ParamBlockRec *pb)
{
    Fork *f = fork_of(pb->ioParam.ioRefNum);
    if (!f)
        return rfNumErr;
    if (!position(*f, pb))
        return posErr;
    // Landing exactly on the end is allowed. In a 10-byte fork, offset 10 answers noErr, while 12
    // leaves the mark at 10 and answers eofErr.
    if (f->mark > f->bytes.size()) {
        f->mark = f->bytes.size();
        return eofErr;
    }
    return noErr;
}

std::intptr_t fs_dispatch(SelectorParamBlock *block, UInt32 selector)
{
    if (selector != 0x08)
        return paramErr;
    FCBPBRec *pb = lg::selector_arg<0, FCBPBRec *>(block);
    Fork *f = fork_of(pb->ioRefNum);
    if (!f)
        return rfNumErr;
    // Bit 0x100 reports a fork open for writing; images and read-only opens answer 0.
    pb->ioFCBFlags = static_cast<SInt16>(f->writable ? 0x100 : 0);
    pb->ioFCBEOF = static_cast<SInt32>(f->bytes.size());
    return noErr;
}

OSErr open_rf(const FSSpec *spec, SInt8 permission, SInt16 *refNum)
{
    const std::string name = name_of(spec->name);
    const std::string data = root + "/" + name;
    const std::string rsrc = fake_fork_path(name);
    if (!exists(data) && !exists(rsrc))
        return fnfErr;
    const bool write = permission != fsRdPerm;
    // Any permission other than fsRdPerm counts as writing. Only a second writer is refused, and
    // it receives the first writer's number; readers may open the file at any time.
    if (write)
        for (auto &[n, f] : forks)
            if (!f.memory && f.name == name && f.writable) {
                *refNum = n;
                return opWrErr;
            }
    Fork f;
    f.name = name;
    // Each open gets its own copy, so a reader does not see what a writer changes later. A file
    // with only a data fork opens with an empty resource fork.
    f.bytes = load(rsrc);
    f.writable = write;
    const SInt16 n = next_refnum;
    next_refnum = static_cast<SInt16>(next_refnum + 2);
    forks[n] = std::move(f);
    *refNum = n;
    return noErr;
}

std::intptr_t hl_dispatch(SelectorParamBlock *block, UInt32 selector)
{
    switch (selector) {
    // The spec is filled in even when the answer is fnfErr, so the caller can pass it on to
    // FSpCreate.
    case 0x1: { /* FSMakeFSSpec */
        auto name = lg::selector_arg<2, SInt16, SInt32, ConstStr255Param, FSSpec *>(block);
        auto spec = lg::selector_arg<3, SInt16, SInt32, ConstStr255Param, FSSpec *>(block);
        *spec = fake_spec(name_of(name));
        const std::string n = name_of(name);
        return exists(root + "/" + n) || exists(fake_fork_path(n)) ? noErr : fnfErr;
    }
    case 0x3: { /* FSpOpenRF */
        auto spec = lg::selector_arg<0, const FSSpec *, SInt8, SInt16 *>(block);
        auto perm = lg::selector_arg<1, const FSSpec *, SInt8, SInt16 *>(block);
        auto ref = lg::selector_arg<2, const FSSpec *, SInt8, SInt16 *>(block);
        return open_rf(spec, perm, ref);
    }
    case 0x4: { /* FSpCreate */
        auto spec = lg::selector_arg<0, const FSSpec *, OSType, OSType, ScriptCode>(block);
        auto creator = lg::selector_arg<1, const FSSpec *, OSType, OSType, ScriptCode>(block);
        auto type = lg::selector_arg<2, const FSSpec *, OSType, OSType, ScriptCode>(block);
        const std::string name = name_of(spec->name);
        if (exists(root + "/" + name))
            return dupFNErr;
        // Only the empty data file is made; the ".rsrc" file appears once a writable fork is
        // flushed.
        store(root + "/" + name, {});
        FInfo info{};
        info.fdType = type;
        info.fdCreator = creator;
        finder[name] = info;
        return noErr;
    }
    case 0x7: { /* FSpGetFInfo */
        auto spec = lg::selector_arg<0, const FSSpec *, FInfo *>(block);
        auto info = lg::selector_arg<1, const FSSpec *, FInfo *>(block);
        const std::string name = name_of(spec->name);
        // For an existing file without recorded Finder information, the lookup in finder adds a
        // zeroed entry and answers that.
        if (!exists(root + "/" + name) && !exists(fake_fork_path(name)))
            return fnfErr;
        *info = finder[name];
        return noErr;
    }
    case 0x8: { /* FSpSetFInfo */
        auto spec = lg::selector_arg<0, const FSSpec *, const FInfo *>(block);
        auto info = lg::selector_arg<1, const FSSpec *, const FInfo *>(block);
        finder[name_of(spec->name)] = *info;
        return noErr;
    }
    default:
        /* The Resource Manager's own selectors go on to their handlers. */
        return reinterpret_cast<lg::selector_dispatcher>(real_aa52)(block, selector);
    }
}

} // namespace

void fake_files_install(const std::string &dir)
{
    // Done before root changes, because flush builds its path from root; otherwise the old forks
    // would land in the new directory.
    for (auto &entry : forks)
        flush(entry.second);
    forks.clear();
    finder.clear();
    reads_before_failure = -1;
    root = dir;
    // Has to be read before the last patch below, which replaces this same slot (0x252 is the low
    // ten bits of 0xAA52). If hl_dispatch were still installed here, its default case would call
    // itself without end.
    real_aa52 = slot_of(0xAA52);
    NSetTrapAddress(as_proc(&pb_close), 0x01, kOSTrapType);
    NSetTrapAddress(as_proc(&pb_read), 0x02, kOSTrapType);
    NSetTrapAddress(as_proc(&pb_write), 0x03, kOSTrapType);
    NSetTrapAddress(as_proc(&pb_get_eof), 0x11, kOSTrapType);
    NSetTrapAddress(as_proc(&pb_set_eof), 0x12, kOSTrapType);
    NSetTrapAddress(as_proc(&pb_set_fpos), 0x44, kOSTrapType);
    NSetTrapAddress(as_proc(&pb_flush), 0x45, kOSTrapType);
    NSetTrapAddress(as_proc(&fs_dispatch), 0x60, kOSTrapType);
    NSetTrapAddress(as_proc(&hl_dispatch), 0x252, kToolboxTrapType);
}

FSSpec fake_spec(const std::string &name)
{
    FSSpec spec{};
    spec.vRefNum = kFakeVRefNum;
    spec.parID = kFakeDirID;
    // The name field holds a length byte and at most 63 characters; longer names are cut.
    const std::size_t n = std::min<std::size_t>(name.size(), 63);
    spec.name[0] = static_cast<unsigned char>(n);
    std::memcpy(spec.name + 1, name.data(), n);
    return spec;
}

std::string fake_fork_path(const std::string &name)
{
    return root + "/" + name + ".rsrc";
}

void fake_write_fork(const std::string &name, const std::vector<UInt8> &bytes)
{
    store(fake_fork_path(name), bytes);
}

std::vector<UInt8> fake_read_fork(const std::string &name)
{
    return load(fake_fork_path(name));
}

int fake_open_forks()
{
    return static_cast<int>(forks.size());
}

void fake_fail_reads(int after, OSErr err)
{
    reads_before_failure = after;
    read_failure = err;
}

} // namespace lorvo_test

/* ---- In place of the core's pending file ---------------------------------- */

OSErr lg_darudivo_open_in_memory_file(ConstStr255Param, const UInt8 *data, SInt32 length, Boolean readMap,
                                      SInt16 *refNum)
{
    using namespace lorvo_test;
    Fork f;
    // writable stays false, so pb_write and pb_set_eof answer wrPermErr for an image.
    f.memory = true;
    // The bytes are copied, so the fork does not depend on the caller's buffer afterwards; a
    // negative length gives an empty fork.
    f.bytes.assign(data, data + std::max<SInt32>(length, 0));
    const SInt16 n = next_refnum;
    next_refnum = static_cast<SInt16>(next_refnum + 2);
    forks[n] = std::move(f);
    *refNum = n;
    if (!readMap)
        return noErr;
    // The fork is already in the table, where the handlers can find it by number. If another
    // number comes back, ResErr is the answer, and refNum stays set.
    return lg_resource_read_resource_map(n) == n ? OSErr{noErr} : OSErr{ResErr};
}
