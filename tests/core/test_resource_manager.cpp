/* The Resource Manager over resource forks of real files: the chain,
 * finding, adding, changing, removing, writing back and compacting, the
 * handle cache, UniqueID, code resources, and damaged files. */
#include "tests/core/test_resource_support.h"

#include "toolbox/core/memory.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/osutil.h"
#include "toolbox/files/files.h"

#include <mac/TextUtils.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace lorvo_test {
namespace {

using ResManager = ResourceTest;

/* The header words of a fork on disk. */
lg::ResFileHeader header_of(const std::vector<UInt8> &fork)
{
    return lg::resfile_header(fork.data());
}

std::vector<lg::ResFileEntry> parse(const std::vector<UInt8> &fork)
{
    std::vector<lg::ResFileEntry> entries;
    EXPECT_EQ(lg::resfile_parse(fork.data(), fork.size(), entries), noErr);
    return entries;
}

TEST_F(ResManager, AFreshlyCreatedForkOpensEmpty)
{
    FSSpec spec = volume_spec("Fresh");
    FSpCreateResFile(&spec, four_cc("LOVO"), four_cc("TEXT"), 0);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(volume_read_fork("Fresh"), lg::resfile_empty_fork());
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdCreator, four_cc("LOVO"));
    EXPECT_EQ(info.fdType, four_cc("TEXT"));
    /* A second creation finds a non-empty fork. */
    FSpCreateResFile(&spec, 0, 0, 0);
    EXPECT_EQ(ResError(), dupFNErr);

    const SInt16 ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    EXPECT_EQ(CurResFile(), ref);
    EXPECT_EQ(Count1Types(), 0);
    EXPECT_EQ(GetResFileAttrs(ref), 0);
    const Handle map = lg_resource_map_for_refnum(ref);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(GetHandleSize(map), 30);
    EXPECT_EQ(lg::resfile_header(reinterpret_cast<UInt8 *>(*map)).data_length, 0u);
}

TEST_F(ResManager, ResourcesAreFoundByTypeIdNameAndIndexAlongTheChain)
{
    const SInt16 ref = open_fork("Doc", build_fork({item("STR ", 128, pstr("first"), "One"),
                                                      item("STR ", 129, pstr("second"), "Two"),
                                                      item("PICT", 1, {1, 2})}));
    ASSERT_GT(ref, 0);
    Handle h = GetResource(four_cc("STR "), 129);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(text_of(h), std::string("\6second"));
    EXPECT_EQ(HomeResFile(h), ref);
    /* The System file below answers what the document lacks. */
    Handle sys = GetResource(four_cc("STR "), 1);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(HomeResFile(sys), sys_);
    EXPECT_EQ(Get1Resource(four_cc("STR "), 1), nullptr);
    EXPECT_EQ(ResError(), resNotFound);

    Str255 name = "\3two"; /* names compare without case */
    EXPECT_EQ(GetNamedResource(four_cc("STR "), name), h);
    EXPECT_EQ(Get1NamedResource(four_cc("STR "), name), h);
    SInt16 id = 0;
    ResType type = 0;
    Str255 got{};
    GetResInfo(h, &id, &type, got);
    EXPECT_EQ(id, 129);
    EXPECT_EQ(type, four_cc("STR "));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(got + 1), got[0]), "Two");

    EXPECT_EQ(Count1Resources(four_cc("STR ")), 2);
    EXPECT_EQ(CountResources(four_cc("STR ")), 3);
    EXPECT_EQ(Count1Types(), 2);
    EXPECT_EQ(CountTypes(), 5);
    EXPECT_EQ(Get1IndResource(four_cc("STR "), 2), h);
    /* Indices run on from the document into the System file. */
    EXPECT_EQ(GetIndResource(four_cc("STR "), 3), sys);
    EXPECT_EQ(GetIndResource(four_cc("STR "), 4), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    ResType t = 1;
    Get1IndType(&t, 3);
    EXPECT_EQ(t, 0u);
    EXPECT_EQ(ResError(), resNotFound);
    GetIndType(&t, 3);
    EXPECT_EQ(t, four_cc("STR "));

    UseResFile(0);
    EXPECT_EQ(CurResFile(), sys_);
    EXPECT_EQ(GetResource(four_cc("STR "), 129), nullptr);
    UseResFile(4242);
    EXPECT_EQ(ResError(), resFNotFound);
    EXPECT_EQ(CurResFile(), sys_);
}

/* InitUtil reads the System file's version by making it current through
 * CurMap; the searches follow CurMap, so the application's own 'vers' does
 * not answer. */
TEST_F(ResManager, CurMapAndTheSearchesShareOneCurrentFile)
{
    const SInt16 app = open_fork("App", build_fork({item("vers", 1, {1, 0, 0x80, 0, 0, 0, 1, '1', 1, '1'})}));
    ASSERT_GT(app, 0);
    ASSERT_EQ(CurResFile(), app);
    SysVersion = 0;
    EXPECT_EQ(lg_osutil_initutil(), noErr);
    EXPECT_EQ(SysVersion, 0x0700) << "the System file's version, not the application's";
    EXPECT_EQ(CurResFile(), app);
    Handle mine = GetResource(four_cc("vers"), 1);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(HomeResFile(mine), app) << "the application's file is current again";

    /* A file made current through CurMap alone is where the searches start. */
    CurMap = sys_;
    Handle sys = GetResource(four_cc("vers"), 1);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(HomeResFile(sys), sys_);
    EXPECT_EQ(Get1Resource(four_cc("STR "), 1) != nullptr, true) << "Get1 looks in the System file alone";
    UseResFile(app);
    EXPECT_EQ(CurMap, app);
    EXPECT_EQ(HomeResFile(GetResource(four_cc("vers"), 1)), app);
}

TEST_F(ResManager, WithResLoadOffAnEmptyHandleIsLoadedLater)
{
    ASSERT_GT(open_fork("Doc", build_fork({item("DATA", 5, {9, 8, 7})})), 0);
    SetResLoad(false);
    Handle h = Get1Resource(four_cc("DATA"), 5);
    SetResLoad(true);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(*h, nullptr);
    EXPECT_EQ(GetResourceSizeOnDisk(h), 3);
    LoadResource(h);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(text_of(h), std::string("\x09\x08\x07"));
    char part[2] = {};
    ReadPartialResource(h, 1, part, 5);
    EXPECT_EQ(ResError(), resourceInMemory);
    EXPECT_EQ(part[0], 8);
    EXPECT_EQ(part[1], 7);
    ReadPartialResource(h, 4, part, 1);
    EXPECT_EQ(ResError(), inputOutOfBounds);
}

TEST_F(ResManager, AddingToAnEmptyForkAndUpdatingWritesDataAndMap)
{
    FSSpec spec = volume_spec("New");
    FSpCreateResFile(&spec, 0, 0, 0);
    const SInt16 ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    Handle h = NewHandle(5);
    std::memcpy(*h, "abcde", 5);
    Str255 name = "\4Name";
    AddResource(h, four_cc("TEXT"), 300, name);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(GetResAttrs(h) & resChanged, resChanged);
    EXPECT_EQ(GetResFileAttrs(ref) & mapChanged, mapChanged);
    AddResource(h, four_cc("TEXT"), 301, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);

    const std::vector<UInt8> fork = volume_read_fork("New");
    const lg::ResFileHeader hd = header_of(fork);
    EXPECT_EQ(hd.data_length, 4u + 5u);
    EXPECT_EQ(hd.map_length, 30u + 8u + 12u + 5u);
    EXPECT_EQ(fork.size(), 256u + hd.data_length + hd.map_length);
    /* Run-time fields go out as zero: next map, reference number, handles. */
    const std::size_t map = hd.map_offset;
    for (std::size_t i = 16; i < 22; ++i)
        EXPECT_EQ(fork[map + i], 0) << i;
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(fork[map + 30 + 8 + 8 + i], 0);
    const auto entries = parse(fork);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, 300);
    EXPECT_EQ(entries[0].name, "Name");
    EXPECT_EQ(entries[0].attrs & resChanged, 0);
    EXPECT_EQ(std::string(entries[0].data, entries[0].data + entries[0].data_size), "abcde");

    CloseResFile(ref);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(volume_open_forks(), 1);
}

TEST_F(ResManager, GrowingAResourceMovesItAndUpdateCompacts)
{
    const SInt16 ref = open_fork("Doc", build_fork({item("DATA", 1, std::vector<UInt8>(10, 'a')),
                                                      item("DATA", 2, std::vector<UInt8>(20, 'b')),
                                                      item("DATA", 3, std::vector<UInt8>(30, 'c'))}));
    ASSERT_GT(ref, 0);
    Handle first = Get1Resource(four_cc("DATA"), 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetMaxResourceSize(first), 10);
    SetHandleSize(first, 40);
    std::memset(*first, 'A', 40);
    ChangedResource(first);
    ASSERT_EQ(ResError(), noErr);
    /* New space at the end of the data area. */
    EXPECT_EQ(RsrcMapEntry(first) > 0, true);
    EXPECT_EQ(GetResFileAttrs(ref) & (mapChanged | mapCompact), mapChanged | mapCompact);

    Handle second = Get1Resource(four_cc("DATA"), 2);
    ASSERT_NE(second, nullptr);
    RemoveResource(second);
    ASSERT_EQ(ResError(), noErr);
    DisposeHandle(second);

    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    const std::vector<UInt8> fork = volume_read_fork("Doc");
    const lg::ResFileHeader hd = header_of(fork);
    EXPECT_EQ(hd.data_length, (4u + 40u) + (4u + 30u));
    EXPECT_EQ(fork.size(), 256u + hd.data_length + hd.map_length);
    const auto entries = parse(fork);
    ASSERT_EQ(entries.size(), 2u);
    for (const auto &e : entries) {
        ASSERT_TRUE(e.data_valid);
        const std::string data(e.data, e.data + e.data_size);
        EXPECT_EQ(data, e.id == 1 ? std::string(40, 'A') : std::string(30, 'c'));
    }
    EXPECT_EQ(GetResFileAttrs(ref) & (mapChanged | mapCompact), 0);
}

/* A new file written a resource at a time, each one's data written as it
 * comes and the map once at the end, as a model file is saved: each
 * resource knows its room, the last one up to the data area's end, the
 * others up to the next one, also once one has moved to the end; the map
 * written at the end holds them all, without reading any back. */
TEST_F(ResManager, ResourcesWrittenOneByOneIntoANewForkKnowTheirRoom)
{
    FSSpec spec = volume_spec("Written");
    FSpCreateResFile(&spec, 0, 0, 0);
    const SInt16 ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    const std::vector<UInt8> empty = volume_read_fork("Written");
    const std::vector<std::string> texts = {"first", "second!", "3rd", "the fourth one"};
    std::vector<Handle> handles;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        Handle h = NewHandle(static_cast<Size>(texts[i].size()));
        std::memcpy(*h, texts[i].data(), texts[i].size());
        AddResource(h, four_cc("PAGE"), static_cast<SInt16>(128 + i), nullptr);
        ASSERT_EQ(ResError(), noErr);
        WriteResource(h);
        ASSERT_EQ(ResError(), noErr);
        handles.push_back(h);
        for (std::size_t j = 0; j <= i; ++j)
            EXPECT_EQ(GetMaxResourceSize(handles[j]), static_cast<SInt32>(texts[j].size())) << j;
    }
    /* The data are on the disk; the map is not yet. */
    const std::vector<UInt8> written = volume_read_fork("Written");
    EXPECT_EQ(header_of(written).map_length, header_of(empty).map_length);
    EXPECT_EQ(std::string(written.begin() + 256 + 4, written.begin() + 256 + 4 + 5), "first");

    /* The second grows past its room: it moves to the end, leaving a hole. */
    SetHandleSize(handles[1], 20);
    std::memcpy(*handles[1], "second, and grown...", 20);
    ChangedResource(handles[1]);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(GetMaxResourceSize(handles[1]), 20);
    EXPECT_EQ(GetMaxResourceSize(handles[0]), 5 + 4 + 7) << "the hole is the first one's room";
    EXPECT_EQ(GetMaxResourceSize(handles[3]), 14);
    WriteResource(handles[1]);
    ASSERT_EQ(ResError(), noErr);
    for (Handle h : handles) {
        DetachResource(h);
        ASSERT_EQ(ResError(), noErr);
        DisposeHandle(h);
    }

    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    const std::vector<UInt8> fork = volume_read_fork("Written");
    const lg::ResFileHeader hd = header_of(fork);
    EXPECT_EQ(hd.data_length, (4u + 5u) + (4u + 3u) + (4u + 14u) + (4u + 20u));
    EXPECT_EQ(fork.size(), 256u + hd.data_length + hd.map_length);
    const auto entries = parse(fork);
    ASSERT_EQ(entries.size(), texts.size());
    for (const auto &e : entries) {
        ASSERT_TRUE(e.data_valid) << e.id;
        EXPECT_EQ(std::string(e.data, e.data + e.data_size), e.id == 129 ? "second, and grown..." : texts[e.id - 128]);
    }
    CloseResFile(ref);
    EXPECT_EQ(ResError(), noErr);
}

/* A file written a resource at a time, each one let go once on disk and
 * the map updated after each, as a model file is saved page by page: the
 * update knows the sizes it wrote or read and reads none of them back, so
 * that the save does not grow with the square of the resources. Whatever
 * it knows is checked against the file all the same. */
TEST_F(ResManager, UpdatingAfterEachAddedResourceReadsNoSizeBack)
{
    FSSpec spec = volume_spec("Pages");
    FSpCreateResFile(&spec, 0, 0, 0);
    const SInt16 ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    constexpr int kPages = 40;
    /* Any read of the fork fails during the update. */
    auto update_without_reading = [ref] {
        volume_fail_reads(0, ioErr);
        UpdateResFile(ref);
        volume_fail_reads(-1, noErr);
        return ResError();
    };
    /* A resource of the file found without being read. */
    auto unread = [](const char(&type)[5], SInt16 id) {
        SetResLoad(false);
        Handle h = Get1Resource(four_cc(type), id);
        SetResLoad(true);
        return h;
    };
    auto page = [](int i) { return std::string(static_cast<std::size_t>(1 + i * 7 % 23), static_cast<char>('a' + i % 26)); };
    for (int i = 0; i < kPages; ++i) {
        SCOPED_TRACE(i);
        const std::string text = page(i);
        Handle h = NewHandle(static_cast<Size>(text.size()));
        std::memcpy(*h, text.data(), text.size());
        AddResource(h, four_cc(i % 2 ? "WIWI" : "PAGE"), static_cast<SInt16>(2 + i), nullptr);
        ASSERT_EQ(ResError(), noErr);
        /* Every resource added so far is found by type and ID. */
        EXPECT_EQ(Get1Resource(four_cc(i % 2 ? "WIWI" : "PAGE"), static_cast<SInt16>(2 + i)), h);
        if (i > 0) {
            EXPECT_NE(unread(i % 2 ? "PAGE" : "WIWI", static_cast<SInt16>(1 + i)), nullptr);
        }
        ASSERT_EQ(update_without_reading(), noErr);
        DetachResource(h);
        DisposeHandle(h);
    }
    /* One read back, then let go again: its size is known as read. */
    Handle seen = unread("PAGE", 2);
    ASSERT_NE(seen, nullptr);
    LoadResource(seen);
    ASSERT_EQ(ResError(), noErr);
    DetachResource(seen);
    DisposeHandle(seen);
    Handle last = NewHandle(3);
    std::memcpy(*last, "end", 3);
    AddResource(last, four_cc("PAGE"), 1000, nullptr);
    ASSERT_EQ(update_without_reading(), noErr);

    /* A resource removed from the middle leaves a hole: the next update
     * packs the data area again, moving what follows. */
    Handle gone = unread("PAGE", 10);
    ASSERT_NE(gone, nullptr);
    RemoveResource(gone);
    ASSERT_EQ(ResError(), noErr);
    DisposeHandle(gone);
    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    CloseResFile(ref);
    ASSERT_EQ(ResError(), noErr);

    const std::vector<UInt8> fork = volume_read_fork("Pages");
    const auto entries = parse(fork);
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kPages));
    std::uint64_t used = 0;
    for (const auto &e : entries) {
        SCOPED_TRACE(e.id);
        ASSERT_TRUE(e.data_valid);
        EXPECT_NE(e.id, 10);
        const std::string data(e.data, e.data + e.data_size);
        EXPECT_EQ(data, e.id == 1000 ? std::string("end") : page(e.id - 2));
        used += 4 + e.data_size;
    }
    EXPECT_EQ(header_of(fork).data_length, used) << "the data area packed, nothing left between the resources";
}

/* The first reference of a type and ID is the one found, whether the map
 * is walked (its first lookups after opening or a change) or indexed (the
 * lookups after those). */
TEST_F(ResManager, TheFirstReferenceOfATypeAndIdIsFoundWalkedOrIndexed)
{
    const SInt16 ref = open_fork("Twice", build_fork({item("DATA", 1, {'f'}), item("DATA", 1, {'s'}),
                                                      item("TEXT", 1, {'t'}), item("DATA", 2, {'x'})}));
    ASSERT_GT(ref, 0);
    auto check = [](const char *when) {
        SCOPED_TRACE(when);
        for (int i = 0; i < 8; ++i) {
            SCOPED_TRACE(i);
            Handle h = Get1Resource(four_cc("DATA"), 1);
            ASSERT_NE(h, nullptr);
            EXPECT_EQ(**h, 'f');
            Handle t = Get1Resource(four_cc("TEXT"), 1);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(**t, 't');
            EXPECT_EQ(Get1Resource(four_cc("DATA"), 3), nullptr);
            EXPECT_EQ(ResError(), resNotFound);
            EXPECT_EQ(Get1Resource(four_cc("NONE"), 1), nullptr);
        }
    };
    check("after opening");
    Handle added = NewHandle(1);
    **added = 'a';
    AddResource(added, four_cc("DATA"), 1, nullptr);
    ASSERT_EQ(ResError(), noErr);
    check("after adding a third one");
    Handle other = NewHandle(1);
    **other = 'n';
    AddResource(other, four_cc("NEWT"), 5, nullptr);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(Get1Resource(four_cc("NEWT"), 5), other);
    check("after adding a type");
    CloseResFile(ref);
}

/* A new fork receiving resources of three types in turn, each looked up
 * as it comes, as a save stores its pages: every one added so far is found
 * by type and ID, and answers its own type and ID, before and after the
 * map indexes them; a second resource of a type and ID is not the one
 * found. */
TEST_F(ResManager, ResourcesAddedTypeAfterTypeToANewForkAreFoundEachTime)
{
    FSSpec spec = volume_spec("Pages");
    FSpCreateResFile(&spec, 0, 0, 0);
    const SInt16 ref = FSpOpenResFile(&spec, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    const ResType types[] = {four_cc("WIWI"), four_cc("INTR"), four_cc("ENON")};
    std::vector<std::pair<Handle, int>> added;
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        Handle h = NewHandle(1);
        **h = static_cast<char>(i);
        const SInt16 id = static_cast<SInt16>(130 + i / 3);
        AddResource(h, types[i % 3], id, nullptr);
        ASSERT_EQ(ResError(), noErr);
        added.emplace_back(h, i);
        for (const auto &[earlier, j] : added) {
            const SInt16 earlier_id = static_cast<SInt16>(130 + j / 3);
            ASSERT_EQ(Get1Resource(types[j % 3], earlier_id), earlier) << j;
            SInt16 got_id = 0;
            ResType got_type = 0;
            GetResInfo(earlier, &got_id, &got_type, nullptr);
            EXPECT_EQ(got_id, earlier_id) << j;
            EXPECT_EQ(got_type, types[j % 3]) << j;
        }
    }
    Handle second = NewHandle(1);
    **second = 'x';
    AddResource(second, four_cc("INTR"), 131, nullptr);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(Get1Resource(four_cc("INTR"), 131), added[4].first);
    EXPECT_EQ(Get1Resource(four_cc("ENON"), 149), added[59].first);
    EXPECT_EQ(Count1Resources(four_cc("INTR")), 21);
    CloseResFile(ref);
    EXPECT_EQ(ResError(), noErr);
}

TEST_F(ResManager, RemovingTheOnlyResourceOfATypeRemovesTheType)
{
    ASSERT_GT(open_fork("Doc", build_fork({item("AAAA", 1, {1}, "gone"), item("BBBB", 2, {2}, "kept")})), 0);
    EXPECT_EQ(Count1Types(), 2);
    Handle a = Get1Resource(four_cc("AAAA"), 1);
    RemoveResource(a);
    ASSERT_EQ(ResError(), noErr);
    DisposeHandle(a);
    EXPECT_EQ(Count1Types(), 1);
    Handle b = Get1Resource(four_cc("BBBB"), 2);
    ASSERT_NE(b, nullptr);
    Str255 name{};
    GetResInfo(b, nullptr, nullptr, name);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(name + 1), name[0]), "kept");
    /* A resource of another file, or a protected one, cannot be removed. */
    Handle sys = GetResource(four_cc("vers"), 1);
    RemoveResource(sys);
    EXPECT_EQ(ResError(), rmvResFailed);
    SetResAttrs(b, resProtected);
    RemoveResource(b);
    EXPECT_EQ(ResError(), rmvResFailed);
}

TEST_F(ResManager, SetResInfoWithALongerNameGrowsTheMap)
{
    const SInt16 ref = open_fork("Doc", build_fork({item("DATA", 1, {1}, "ab")}));
    Handle h = Get1Resource(four_cc("DATA"), 1);
    const Size before = GetHandleSize(lg_resource_map_for_refnum(ref));
    Str255 longer = "\6abcdef";
    SetResInfo(h, 77, longer);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(GetHandleSize(lg_resource_map_for_refnum(ref)), before + 7);
    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);
    const std::vector<UInt8> fork = volume_read_fork("Doc");
    const auto entries = parse(fork);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, 77);
    EXPECT_EQ(entries[0].name, "abcdef");
    /* The old name's bytes stay in the name list until a compaction. */
    EXPECT_EQ(header_of(fork).map_length, 30u + 8u + 12u + 3u + 7u);
    SetResAttrs(h, resProtected);
    SetResInfo(h, 78, nullptr);
    EXPECT_EQ(ResError(), resAttrErr);
}

TEST_F(ResManager, CloseResFileZeroLeavesOnlyTheSystemFile)
{
    ASSERT_GT(open_fork("One", build_fork({item("DATA", 1, {1})})), 0);
    ASSERT_GT(open_fork("Two", build_fork({item("DATA", 2, {2})})), 0);
    EXPECT_EQ(volume_open_forks(), 3);
    CloseResFile(0);
    EXPECT_EQ(volume_open_forks(), 1);
    EXPECT_EQ(TopMapHndl, SysMapHndl);
    EXPECT_EQ(CurResFile(), sys_);
    EXPECT_NE(GetResource(four_cc("vers"), 1), nullptr);
    CloseResFile(4242);
    EXPECT_EQ(ResError(), resFNotFound);
}

TEST_F(ResManager, OpeningAForkOpenForWritingAnswersItsReferenceNumber)
{
    const SInt16 ref = open_fork("Doc", build_fork({item("DATA", 1, {1})}));
    ASSERT_GT(ref, 0);
    FSSpec spec = volume_spec("Doc");
    EXPECT_EQ(FSpOpenResFile(&spec, fsRdWrPerm), ref);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(volume_open_forks(), 2);
    FSSpec missing = volume_spec("Missing");
    EXPECT_EQ(FSpOpenResFile(&missing, fsRdPerm), -1);
    EXPECT_EQ(ResError(), fnfErr);
}

TEST_F(ResManager, TheHandleCacheHoldsAtMostTwentyEntries)
{
    std::vector<lg::ResFileItem> items;
    for (SInt16 id = 0; id < 30; ++id)
        items.push_back(item("DATA", id, {static_cast<UInt8>(id)}));
    const SInt16 ref = open_fork("Doc", build_fork(items));
    const Handle map = lg_resource_map_for_refnum(ref);
    std::vector<Handle> handles;
    for (SInt16 id = 0; id < 30; ++id) {
        Handle h = Get1Resource(four_cc("DATA"), id);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(HomeResFile(h), ref); /* a lookup through the cache */
        handles.push_back(h);
        EXPECT_EQ(lg_resource_cache_count(map), std::min<int>(id + 1, 20));
    }
    /* Every handle is still placed right after the cache turned over. */
    for (SInt16 id = 0; id < 30; ++id) {
        SInt16 got = -1;
        GetResInfo(handles[static_cast<std::size_t>(id)], &got, nullptr, nullptr);
        EXPECT_EQ(got, id);
    }
    CloseResFile(ref);
    EXPECT_EQ(lg_resource_cache_count(map), 0);
}

TEST_F(ResManager, UniqueIdAnswersAFreeIdAboveOneHundredTwentySeven)
{
    ASSERT_GT(open_fork("Doc", build_fork({item("DATA", 128, {1})})), 0);
    for (int i = 0; i < 20; ++i) {
        const SInt16 id = UniqueID(four_cc("DATA"));
        EXPECT_GT(id, 127);
        EXPECT_NE(id, 128);
    }
    EXPECT_EQ(ResLoad, 1);
}

TEST_F(ResManager, UniqueIdEndsWhenEveryIdIsTaken)
{
    /* IDs 128 to 32767 spread over seven files: the 16-bit offsets of a map
     * leave room for about 5,400 references. */
    int next = 128;
    for (int f = 0; f < 7; ++f) {
        std::vector<lg::ResFileItem> items;
        for (int i = 0; i < 5000 && next <= 32767; ++i, ++next) {
            lg::ResFileItem it;
            it.type = four_cc("FULL");
            it.id = static_cast<SInt16>(next);
            items.push_back(it);
        }
        ASSERT_GT(open_fork("Full" + std::to_string(f), build_fork(items), fsRdPerm), 0);
    }
    ASSERT_EQ(next, 32768);
    EXPECT_EQ(UniqueID(four_cc("FULL")), 0);
    EXPECT_EQ(ResError(), addResFailed);
    /* The current map alone has room. */
    EXPECT_GT(Unique1ID(four_cc("FULL")), 127);
    EXPECT_EQ(ResError(), noErr);
}

int code_calls = 0;
void a_code_procedure()
{
    ++code_calls;
}

TEST_F(ResManager, CodeResourcesAreRegisteredNativeProcedures)
{
    code_calls = 0;
    const ResType type = four_cc("WDEF");
    ASSERT_GT(open_fork("Doc", build_fork({item("DATA", 1, {1})})), 0);
    const SInt16 cur = CurResFile();
    Str255 name = "\4wdef";
    Handle h = lg_darudivo_code_resource(type, 3, name, reinterpret_cast<ProcPtr>(&a_code_procedure));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(CurResFile(), cur);
    ASSERT_EQ(GetHandleSize(h), 6);
    EXPECT_EQ(static_cast<UInt8>((*h)[0]), 0x4E);
    EXPECT_EQ(static_cast<UInt8>((*h)[1]), 0xF9);
    /* A registered type is found through the splice from any map. */
    EXPECT_EQ(GetResource(type, 3), h);
    EXPECT_EQ(Get1Resource(type, 3), nullptr);
    EXPECT_EQ(lg_resource_get_code_resource(type, 3), h);
    auto proc = reinterpret_cast<void (*)()>(lg_darudivo_code_address(h));
    ASSERT_EQ(proc, &a_code_procedure);
    proc();
    EXPECT_EQ(code_calls, 1);
    /* Registering again reuses the handle; nil removes it. */
    EXPECT_EQ(lg_darudivo_code_resource(type, 3, name, reinterpret_cast<ProcPtr>(&a_code_procedure)), h);
    EXPECT_EQ(lg_darudivo_code_resource(type, 3, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetResource(type, 3), nullptr);
    EXPECT_EQ(lg_darudivo_code_resource(four_cc("NONE"), 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(CurResFile(), cur);
}

/* While an application runs, a search that starts at the System file (a
 * desk accessory makes it current for its dialog) still finds the built-in
 * definitions its windows, controls and lists are made of, then the System
 * file's own resources; the System file stays current. From the
 * application's file the application's resources come first, as before. */
TEST_F(ResManager, ADefinitionIsFoundFromTheSystemFileWhileAnApplicationRuns)
{
    const SInt16 app = open_fork("App", build_fork({item("vers", 1, {1, 0, 0x80, 0, 0, 0, 1, '1', 1, '1'})}));
    ASSERT_GT(app, 0);
    const SInt16 saved = CurApRefNum;
    CurApRefNum = app;
    const ResType type = four_cc("WDEF");
    Str255 name = "\4wdef";
    Handle h = lg_darudivo_code_resource(type, 7, name, reinterpret_cast<ProcPtr>(&a_code_procedure));
    ASSERT_NE(h, nullptr);
    struct From {
        SInt16 file;
        const char *what;
    };
    for (const From &f : {From{sys_, "the System file"}, From{app, "the application's file"}}) {
        UseResFile(f.file);
        EXPECT_EQ(GetResource(type, 7), h) << f.what;
        EXPECT_EQ(CurResFile(), f.file) << f.what;
        EXPECT_EQ(CurMap, f.file) << f.what;
        Handle vers = GetResource(four_cc("vers"), 1);
        ASSERT_NE(vers, nullptr) << f.what;
        EXPECT_EQ(HomeResFile(vers), f.file) << f.what;
    }
    EXPECT_EQ(lg_darudivo_code_resource(type, 7, nullptr, nullptr), nullptr);
    UseResFile(sys_);
    EXPECT_EQ(GetResource(type, 7), nullptr);
    EXPECT_EQ(CurResFile(), sys_);
    CurApRefNum = saved;
}

TEST_F(ResManager, TheTwoHundredthCodeResourceTypeEndsTheProgram)
{
    EXPECT_EXIT(
        {
            for (ResType t = 0; t < 200; ++t)
                lg_darudivo_code_resource(0x43000000u + t, 1, nullptr, reinterpret_cast<ProcPtr>(&a_code_procedure));
        },
        ::testing::ExitedWithCode(1), "lg_darudivo_code_resource: typelist overflow!");
}

TEST_F(ResManager, DisposingAResourceHandleDetachesItFromItsMap)
{
    ASSERT_GT(open_fork("Doc", build_fork({item("DATA", 1, {4, 5})})), 0);
    Handle h = Get1Resource(four_cc("DATA"), 1);
    ASSERT_NE(h, nullptr);
    DisposeHandle(h);
    Handle again = Get1Resource(four_cc("DATA"), 1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(text_of(again), std::string("\4\5"));
    EXPECT_EQ(Count1Resources(four_cc("DATA")), 1);
    ReleaseResource(nullptr);
    DetachResource(again);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(HomeResFile(again), -1);
    EXPECT_EQ(ResError(), resNotFound);
    DisposeHandle(again);
}

/* ---- Damage found while working: a resource error, the program alive ------ */

TEST_F(ResManager, ADataOffsetPastTheDataAreaAnswersMapReadErr)
{
    std::vector<UInt8> fork = build_fork({item("DATA", 1, {1, 2}), item("DATA", 2, {3})});
    const std::size_t map = lg::resfile_header(fork.data()).map_offset;
    fork[map + 30 + 8 + 5] = 0x7F; /* first reference's data offset */
    const SInt16 ref = open_fork("Bad", fork);
    ASSERT_GT(ref, 0);
    const SInt16 other = open_fork("Good", build_fork({item("GOOD", 1, {9})}));
    UseResFile(ref);
    EXPECT_EQ(Get1Resource(four_cc("DATA"), 1), nullptr);
    EXPECT_EQ(ResError(), mapReadErr);
    SetResLoad(false);
    Handle h = Get1Resource(four_cc("DATA"), 1);
    SetResLoad(true);
    EXPECT_EQ(GetResourceSizeOnDisk(h), -1);
    EXPECT_EQ(ResError(), mapReadErr);
    Handle fine = Get1Resource(four_cc("DATA"), 2);
    ASSERT_NE(fine, nullptr);
    EXPECT_EQ(text_of(fine), std::string("\3"));
    UseResFile(other);
    EXPECT_NE(Get1Resource(four_cc("GOOD"), 1), nullptr);
}

TEST_F(ResManager, CompactingOverlappingDataAnswersMapReadErrAndChangesNothing)
{
    std::vector<UInt8> fork = build_fork({item("DATA", 1, std::vector<UInt8>(8, 1)), item("DATA", 2, {2, 2})});
    const std::size_t map = lg::resfile_header(fork.data()).map_offset;
    fork[map + 30 + 8 + 12 + 7] = 4; /* the second's data inside the first's */
    const SInt16 ref = open_fork("Overlap", fork);
    ASSERT_GT(ref, 0);
    const SInt16 other = open_fork("Other", build_fork({item("GOOD", 1, {9})}));
    SetResFileAttrs(ref, mapCompact | mapChanged);
    UpdateResFile(ref);
    EXPECT_EQ(ResError(), mapReadErr);
    EXPECT_EQ(volume_read_fork("Overlap"), fork);
    UseResFile(other);
    EXPECT_NE(Get1Resource(four_cc("GOOD"), 1), nullptr);
    /* Closing writes nothing more and closes the fork all the same. */
    CloseResFile(ref);
    EXPECT_EQ(lg_resource_map_for_refnum(ref), nullptr);
    EXPECT_EQ(volume_read_fork("Overlap"), fork);
}

TEST_F(ResManager, ReadFailuresAnswerTheirCodeAndLeaveTheHandleEmpty)
{
    ASSERT_GT(open_fork("Doc", build_fork({item("DATA", 1, {1, 2, 3})})), 0);
    volume_fail_reads(1, ioErr); /* the length word reads, the data do not */
    EXPECT_EQ(Get1Resource(four_cc("DATA"), 1), nullptr);
    EXPECT_EQ(ResError(), ioErr);
    Handle h = Get1Resource(four_cc("DATA"), 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 3);
}

TEST_F(ResManager, AReadOnlyMapRefusesToBeWritten)
{
    const SInt16 ref = open_fork("Doc", build_fork({item("DATA", 1, {1})}), fsRdPerm);
    ASSERT_GT(ref, 0);
    EXPECT_EQ(GetResFileAttrs(ref) & mapReadOnly, mapReadOnly);
    UpdateResFile(ref);
    EXPECT_EQ(ResError(), mapReadErr);
    Handle h = Get1Resource(four_cc("DATA"), 1);
    ChangedResource(h);
    WriteResource(h);
    EXPECT_EQ(ResError(), mapReadErr);
}

/* The Unix file of the volume that holds a fork's bytes, and where in it. */
std::pair<std::string, std::size_t> unix_file_holding(const std::string &dir, const std::vector<UInt8> &fork)
{
    for (const auto &e : std::filesystem::directory_iterator(dir)) {
        if (!e.is_regular_file())
            continue;
        const std::string text = read_file(e.path().string());
        const std::size_t at = text.find(std::string(fork.begin(), fork.end()));
        if (at != std::string::npos)
            return {e.path().string(), at};
    }
    ADD_FAILURE() << "no file holds the fork";
    return {};
}

/* Waits until the fork's last change is old enough to be told apart from
 * any change to come, as the File Manager's stamp tells. */
void wait_until_settled(const std::string &name)
{
    FSSpec spec = volume_spec(name);
    SInt16 ref = 0;
    ASSERT_EQ(FSpOpenRF(&spec, fsRdPerm, &ref), noErr);
    LgForkStamp stamp;
    for (int i = 0; i < 1000 && lg_file_fork_stamp(ref, &stamp) == fBsyErr; ++i)
        ::usleep(10000);
    EXPECT_EQ(lg_file_fork_stamp(ref, &stamp), noErr);
    EXPECT_EQ(FSClose(ref), noErr);
}

/* Whether the fork opens with every read after its header's failing: only
 * a map the Resource Manager already holds lets it open (closed again). */
bool opens_without_reading_its_map(const std::string &name)
{
    volume_fail_reads(1, ioErr);
    FSSpec spec = volume_spec(name);
    const SInt16 ref = FSpOpenResFile(&spec, fsRdPerm);
    volume_fail_reads(-1, noErr);
    if (ref == -1)
        return false;
    CloseResFile(ref);
    return true;
}

/* Times of a Unix file, as another program that keeps them would put back. */
void put_times(const std::string &path, const struct stat &st)
{
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(ResManager, AReopenedUnchangedForkKeepsItsMapAndAChangedOneIsReadAgain)
{
    /* Two maps of one size: only the ID differs. */
    const std::vector<UInt8> before = build_fork({item("STR ", 128, pstr("page"), "Alpha")});
    const std::vector<UInt8> after = build_fork({item("STR ", 129, pstr("page"), "Alpha")});
    const std::vector<UInt8> longer = build_fork({item("STR ", 129, pstr("page"), "Alpha and more")});
    ASSERT_EQ(before.size(), after.size());
    ASSERT_NE(before, after);
    struct Change {
        const char *what;
        void (*apply)(const std::string &name, const std::string &path, std::size_t at,
                      const std::vector<UInt8> &after, const std::vector<UInt8> &longer);
    };
    const Change changes[] = {
        {"rewritten in place by another program, its modification time put back",
         [](const std::string &, const std::string &path, std::size_t at, const std::vector<UInt8> &after,
            const std::vector<UInt8> &) {
             struct stat st {};
             ASSERT_EQ(::stat(path.c_str(), &st), 0);
             const int fd = ::open(path.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             EXPECT_EQ(::pwrite(fd, after.data(), after.size(), static_cast<off_t>(at)),
                       static_cast<ssize_t>(after.size()));
             ::close(fd);
             put_times(path, st);
         }},
        {"replaced by another file with the former one's times",
         [](const std::string &, const std::string &path, std::size_t at, const std::vector<UInt8> &after,
            const std::vector<UInt8> &) {
             struct stat st {};
             ASSERT_EQ(::stat(path.c_str(), &st), 0);
             std::string text = read_file(path);
             text.replace(at, after.size(), std::string(after.begin(), after.end()));
             const std::string other = path + ".new";
             write_file(other, text);
             put_times(other, st);
             ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
         }},
        {"rewritten longer through the File Manager",
         [](const std::string &name, const std::string &, std::size_t, const std::vector<UInt8> &,
            const std::vector<UInt8> &longer) { volume_write_fork(name, longer); }},
        {"rewritten at the same size through the File Manager",
         [](const std::string &name, const std::string &, std::size_t, const std::vector<UInt8> &after,
            const std::vector<UInt8> &) { volume_write_fork(name, after); }},
    };
    int n = 0;
    for (const Change &c : changes) {
        SCOPED_TRACE(c.what);
        const std::string name = "Doc" + std::to_string(++n);
        volume_write_fork(name, before);
        wait_until_settled(name);
        FSSpec spec = volume_spec(name);
        /* Read only: the next opening, for writing, is not read only. */
        SInt16 ref = FSpOpenResFile(&spec, fsRdPerm);
        ASSERT_GT(ref, 0);
        EXPECT_EQ(GetResFileAttrs(ref) & mapReadOnly, mapReadOnly);
        EXPECT_NE(Get1Resource(four_cc("STR "), 128), nullptr);
        CloseResFile(ref);
        EXPECT_TRUE(opens_without_reading_its_map(name));
        ref = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_GT(ref, 0);
        EXPECT_EQ(GetResFileAttrs(ref), 0);
        EXPECT_NE(Get1Resource(four_cc("STR "), 128), nullptr);
        CloseResFile(ref);

        const auto [path, at] = unix_file_holding(dir_.path(), before);
        ASSERT_FALSE(path.empty());
        c.apply(name, path, at, after, longer);
        wait_until_settled(name);
        EXPECT_FALSE(opens_without_reading_its_map(name));
        ref = FSpOpenResFile(&spec, fsRdPerm);
        ASSERT_GT(ref, 0);
        EXPECT_EQ(Get1Resource(four_cc("STR "), 128), nullptr);
        EXPECT_NE(Get1Resource(four_cc("STR "), 129), nullptr);
        CloseResFile(ref);
    }
}

/* ---- Entry points ------------------------------------------------------------- */

TEST_F(ResManager, IdsTravelAsSixteenBitsThroughTheEntryPoints)
{
    ASSERT_GT(open_fork("Doc", build_fork({item("DATA", 128, {1}), item("DATA", -1, {2})})), 0);
    const int wide = 65535 + 129;
    auto get = &lg_trap_entry<0xA9A0, Handle, ResType, int>;
    Handle h = get(four_cc("DATA"), wide);
    ASSERT_NE(h, nullptr);
    SInt16 id = 0;
    GetResInfo(h, &id, nullptr, nullptr);
    EXPECT_EQ(id, 128);
    Handle neg = GetResource(four_cc("DATA"), static_cast<SInt16>(0xFFFF));
    ASSERT_NE(neg, nullptr);
    EXPECT_EQ(text_of(neg), std::string("\2"));
}

TEST_F(ResManager, GetIndStringReadsTheSystemStringLists)
{
    Str255 s{};
    GetIndString(s, 200, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(s + 1), s[0]), "two");
    GetIndString(s, 200, 3);
    EXPECT_EQ(s[0], 0);
}

} // namespace
} // namespace lorvo_test

namespace lorvo_test {
namespace {

/* Every damaged fork of the corpus opened and walked through the Resource
 * Manager: a result code, nothing read out of bounds, the program alive. */
TEST_F(ResManager, TheCorpusOfDamagedForksLeavesTheProgramAlive)
{
    const std::string corpus = std::string(LORVO_SOURCE_DIR) + "/tests/core/corpus/resource_map";
    const std::string out = run_command("ls " + corpus);
    std::vector<std::string> names;
    std::string name;
    for (char c : out) {
        if (c == '\n') {
            names.push_back(name);
            name.clear();
        } else {
            name += c;
        }
    }
    ASSERT_GE(names.size(), 10u);
    int opened = 0;
    for (const std::string &n : names) {
        SCOPED_TRACE(n);
        const std::string bytes = read_file(corpus + "/" + n);
        const SInt16 ref = open_fork(n, std::vector<UInt8>(bytes.begin(), bytes.end()), fsRdPerm);
        if (ref == -1) {
            /* A short header is a failed read; anything else fails the checks. */
            EXPECT_EQ(ResError(), n == "truncated_header" ? OSErr{eofErr} : OSErr{mapReadErr});
            continue;
        }
        ++opened;
        const SInt16 types = Count1Types();
        for (SInt16 t = 1; t <= types; ++t) {
            ResType type = 0;
            Get1IndType(&type, t);
            for (SInt16 i = 1; i <= Count1Resources(type); ++i) {
                Handle h = Get1IndResource(type, i);
                if (!h) {
                    EXPECT_NE(ResError(), noErr);
                }
            }
        }
        CloseResFile(ref);
    }
    EXPECT_GE(opened, 3);
    EXPECT_NE(GetResource(four_cc("vers"), 1), nullptr);
}

TEST_F(ResManager, CompressedResourcesWithoutTheirDecompressorAnswerAnError)
{
    const std::string corpus = std::string(LORVO_SOURCE_DIR) + "/tests/core/corpus/resource_map/";
    struct Case {
        const char *file;
        OSErr want;
    } const cases[] = {{"compressed_short_header", mapReadErr}, {"compressed_no_dcmp", resNotFound}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = read_file(corpus + c.file);
        const SInt16 ref = open_fork(c.file, std::vector<UInt8>(bytes.begin(), bytes.end()), fsRdPerm);
        ASSERT_GT(ref, 0);
        EXPECT_EQ(Get1Resource(four_cc("DATA"), 1), nullptr);
        EXPECT_EQ(ResError(), c.want);
        CloseResFile(ref);
    }
}

} // namespace
} // namespace lorvo_test
