/* The Scrap Manager over the X selections: the scrap's entries in memory
 * and in the file "Clipboard", the CLIPBOARD served to xclip and read from
 * it, another instance of the application met through MAC_SCRAP, and an
 * owner that never stops answering busy. Selections are owned, so the
 * suite holds the display's lock. */
#include "tests/gui/mac_side.h"
#include "tests/gui/scrap_test_support.h"
#include "tests/traps/trap_test_support.h"

#include "toolbox/core/bigendian.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/gui/gui.h"
#include "toolbox/gui/scrap.h"

#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/Memory.h>
#include <mac/Scrap.h>
#include <mac/TextEdit.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace lorvo_test {
namespace {

constexpr ResType four(const char (&s)[5])
{
    return static_cast<ResType>(static_cast<UInt8>(s[0])) << 24 | static_cast<ResType>(static_cast<UInt8>(s[1])) << 16 |
           static_cast<ResType>(static_cast<UInt8>(s[2])) << 8 | static_cast<ResType>(static_cast<UInt8>(s[3]));
}

constexpr ResType kText = four("TEXT");

std::string bytes_of(Handle h)
{
    return h && *h ? std::string(*h, static_cast<std::size_t>(GetHandleSize(h))) : std::string();
}

/* GetScrap into a new handle: the result, the data and the offset. */
struct Got {
    SInt32 result;
    std::string data;
    SInt32 offset;
};
Got get(ResType type)
{
    Handle h = NewHandle(0);
    SInt32 offset = -1;
    const SInt32 r = GetScrap(h, type, &offset);
    Got g{r, bytes_of(h), offset};
    DisposeHandle(h);
    return g;
}

SInt32 put(ResType type, const std::string &data)
{
    return PutScrap(static_cast<SInt32>(data.size()), type, data.data());
}

std::string scrap_bytes()
{
    return bytes_of(InfoScrap()->scrapHandle);
}

class ScrapTest : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        ASSERT_TRUE(start_scrap_app("X11"));
        ASSERT_EQ(ZeroScrap(), noErr);
        gui_scrap_ready();
    }
};

/* ---- Entries in memory and on disk --------------------------------------- */

TEST_F(ScrapTest, FiveBytesOfTextMakeASixteenByteEntry)
{
    ASSERT_EQ(put(kText, "hello"), noErr);
    EXPECT_EQ(scrap_bytes(), std::string("TEXT\0\0\0\x05hello\0\0\0", 16));
    EXPECT_EQ(InfoScrap()->scrapSize, 16);
    const Got g = get(kText);
    EXPECT_EQ(g.result, 5);
    EXPECT_EQ(g.data, "hello");
    EXPECT_EQ(g.offset, 8);
}

TEST_F(ScrapTest, PuttingATypeAgainMovesItsEntryToTheEnd)
{
    ASSERT_EQ(put(kText, "one"), noErr);
    ASSERT_EQ(put(four("PICT"), "pict"), noErr);
    ASSERT_EQ(put(kText, "two!"), noErr);
    EXPECT_EQ(scrap_bytes(), std::string("PICT\0\0\0\x04pictTEXT\0\0\0\x04two!", 24));
    EXPECT_EQ(get(kText).offset, 20);
}

TEST_F(ScrapTest, AnAbsentTypeAnswersMinus102AndOffsetZero)
{
    ASSERT_EQ(put(kText, "x"), noErr);
    const Got g = get(four("PICT"));
    EXPECT_EQ(g.result, noTypeErr);
    EXPECT_EQ(g.offset, 0);
}

TEST_F(ScrapTest, AnEntryLengthPastTheEndFindsNothing)
{
    const struct {
        std::string data;
        SInt32 found;
    } cases[] = {
        {std::string("TEXT\0\0\0\x09" "abc", 11), -1},             /* longer than the data */
        {std::string("TEXT\x7F\xFF\xFF\xFF", 8), -1},             /* huge */
        {std::string("PICT\0\0\0\x01" "a", 9), -1},                /* the next entry starts past the end */
        {std::string("PICT\0\0\0\x01" "a\0\0\0TEXT\0\0\0\x02" "ok", 22), 12},
    };
    for (const auto &c : cases) {
        SInt32 length = -1;
        EXPECT_EQ(lg_scrap_find_entry(reinterpret_cast<const UInt8 *>(c.data.data()), static_cast<SInt32>(c.data.size()),
                                      kText, &length),
                  c.found);
        EXPECT_EQ(length, c.found < 0 ? 0 : 2);
    }
}

TEST_F(ScrapTest, UnloadWritesTheClipboardFileAndLoadReadsItBack)
{
    ASSERT_EQ(put(kText, "hello"), noErr);
    const SInt16 count = InfoScrap()->scrapCount;
    ASSERT_EQ(UnloadScrap(), noErr);
    EXPECT_EQ(InfoScrap()->scrapState, 0);
    EXPECT_EQ(InfoScrap()->scrapHandle, nullptr);
    EXPECT_EQ(InfoScrap()->scrapCount, count + 1);

    /* With the emulation's own files, never loose at the root of the boot
     * volume (the user's home folder). */
    FSSpec root{};
    EXPECT_EQ(FSMakeFSSpec(lg_file_boot_vcb()->vcbVRefNum, fsRtDirID, ScrapTag, &root), fnfErr);
    SInt16 volume = 0;
    SInt32 prefs = 0;
    ASSERT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kDontCreateFolder, &volume, &prefs), noErr);
    FSSpec spec{};
    ASSERT_EQ(FSMakeFSSpec(volume, prefs, ScrapTag, &spec), noErr);
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, static_cast<OSType>(four("CLIP")));
    EXPECT_EQ(info.fdCreator, static_cast<OSType>(four("VIRU")));
    SInt16 ref = 0;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);
    char file[64] = {};
    SInt32 n = sizeof file;
    FSRead(ref, &n, file);
    FSClose(ref);
    EXPECT_EQ(std::string(file, static_cast<std::size_t>(n)), std::string("TEXT\0\0\0\x05hello\0\0\0", 16));

    /* Our own CLIPBOARD is not imported: the file is read. */
    ASSERT_EQ(LoadScrap(), noErr);
    EXPECT_EQ(InfoScrap()->scrapState, 1);
    EXPECT_EQ(get(kText).data, "hello");
}

TEST_F(ScrapTest, TextEditsScrapGoesThroughTheEntryPoints)
{
    Handle te = NewHandle(3);
    std::memcpy(*te, "a\rb", 3);
    TEScrpHandle = te;
    TEScrpLength = 3;
    ASSERT_EQ(TEToScrap(), noErr);
    EXPECT_EQ(get(kText).data, "a\rb");
    SetHandleSize(te, 0);
    ASSERT_EQ(TEFromScrap(), noErr);
    EXPECT_EQ(bytes_of(te), "a\rb");
    TEScrpHandle = nullptr;
    DisposeHandle(te);
}

/* The six entry points reach their handlers through the trap table, and a
 * patched slot in their place. */
SInt32 patched_zero_calls = 0;
SInt32 patched_zero()
{
    ++patched_zero_calls;
    return -1;
}

TEST_F(ScrapTest, EntryPointsReachTheirSlots)
{
    patched_zero_calls = 0;
    EXPECT_EQ(InfoScrap(), &ScrapInfo);
    EXPECT_EQ(LoadScrap(), noErr);
    EXPECT_EQ(put(kText, "abc"), noErr);
    EXPECT_EQ(get(kText).result, 3);
    EXPECT_EQ(ZeroScrap(), noErr);
    EXPECT_EQ(get(kText).result, noTypeErr);
    EXPECT_EQ(UnloadScrap(), noErr);
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&patched_zero), 0xA9FC, kToolboxTrapType);
    EXPECT_EQ(ZeroScrap(), -1);
    EXPECT_EQ(patched_zero_calls, 1);
}

/* ---- The CLIPBOARD with xclip ---------------------------------------------- */

TEST_F(ScrapTest, TextPutReadsWithLineFeedsAndLatin1)
{
    ASSERT_EQ(put(kText, "a\rb \x8A"), noErr); /* Mac Roman a-umlaut */
    EXPECT_TRUE(app_owns("CLIPBOARD"));
    int status = -1;
    EXPECT_EQ(run_client({"xclip", "-o", "-selection", "clipboard", "-t", "STRING"}, "", &status), "a\nb \xE4");
    EXPECT_EQ(status, 0);
}

/* Text crosses eight bytes at a time where nothing in them changes: a
 * return, a Mac Roman letter and a character ISO 8859-1 lacks, each at
 * every place of a word and in the bytes after the last whole word, among
 * control characters next to a return's code. */
TEST_F(ScrapTest, TextConvertsAtEveryPlaceOfAWord)
{
    const std::pair<char, char> changed[] = {
        {'\r', '\n'}, {'\x8A', '\xE4'} /* a-umlaut */, {'\x8D', '\xE7'} /* c-cedilla */, {'\xD0', '?'} /* en dash */};
    const std::string filler = "ab\x0C\x0E\x7F";
    std::string mac, x;
    for (const auto &[from, to] : changed)
        for (std::size_t before = 0; before <= 9; ++before) {
            const std::string plain = filler.substr(before % filler.size()) + filler.substr(0, before % filler.size());
            const std::string lead = (plain + plain).substr(0, before);
            mac += lead + from;
            x += lead + to;
        }
    mac += "xyz";
    x += "xyz";
    ASSERT_NE(mac.size() % 8, 0u);
    ASSERT_EQ(put(kText, mac), noErr);
    int status = -1;
    EXPECT_EQ(run_client({"xclip", "-o", "-selection", "clipboard", "-t", "STRING"}, "", &status), x);
    EXPECT_EQ(status, 0);
}

TEST_F(ScrapTest, TargetsListEveryServedTarget)
{
    ASSERT_EQ(put(kText, "x"), noErr);
    std::string targets = run_client({"xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"});
    for (const char *t : {"TARGETS", "STRING", "LENGTH", "RTF ", "_ADOBE_EPS", "AICB", "8Bpa", "PICT", "TIFF",
                          "MAC_SCRAP", "MAC_WAIT"})
        EXPECT_NE(targets.find(std::string(t) + "\n"), std::string::npos) << t << " in " << targets;
}

TEST_F(ScrapTest, TextFromXArrivesWithReturnsInMacRoman)
{
    const struct {
        const char *target;
        std::string sent;
        std::string mac;
    } cases[] = {
        {"STRING", "x\ny\xE9", "x\ry\x8E"},
        {"UTF8_STRING", "x\ny\xC3\xA9\xE2\x82\xAC", "x\ry\x8E?"}, /* the euro sign is not Mac Roman here */
    };
    for (const auto &c : cases) {
        const int pid = start_owner({"xclip", "-quiet", "-i", "-selection", "clipboard", "-t", c.target}, c.sent,
                                    "CLIPBOARD");
        pump(50);
        const Got g = get(kText);
        EXPECT_EQ(g.result, static_cast<SInt32>(c.mac.size())) << c.target;
        EXPECT_EQ(g.data, c.mac) << c.target;
        stop_client(pid);
        ASSERT_EQ(ZeroScrap(), noErr);
    }
}

TEST_F(ScrapTest, BinaryDataArrivesWhole)
{
    const std::string sent("\x00\x01\xFF\n\x7F", 5);
    const int pid = start_owner({"xclip", "-quiet", "-i", "-selection", "clipboard", "-t", "STRING"}, sent, "CLIPBOARD");
    pump(50);
    const Got g = get(kText);
    EXPECT_EQ(g.data, std::string("\x00\x01\xD8\r\x7F", 5)); /* y-diaeresis is 0xD8 in Mac Roman */
    stop_client(pid);
}

TEST_F(ScrapTest, ACorruptMacScrapFromAnotherClientYieldsNothingPartial)
{
    const std::string corrupt("TEXT\0\0\0\x40" "abc", 11);
    const int pid = start_owner({"xclip", "-quiet", "-i", "-selection", "clipboard", "-t", "MAC_SCRAP"}, corrupt,
                                "CLIPBOARD");
    pump(50);
    EXPECT_EQ(get(kText).result, noTypeErr);
    stop_client(pid);
}

TEST_F(ScrapTest, LosingTheClipboardEmptiesTheScrapAndKeepsItsCount)
{
    ASSERT_EQ(put(kText, "mine"), noErr);
    const SInt16 count = InfoScrap()->scrapCount;
    const int pid = start_owner({"xclip", "-quiet", "-i", "-selection", "clipboard"}, "theirs", "CLIPBOARD");
    pump(50);
    EXPECT_FALSE(app_owns("CLIPBOARD"));
    EXPECT_EQ(InfoScrap()->scrapCount, count);
    EXPECT_EQ(InfoScrap()->scrapSize, 0);
    EXPECT_EQ(get(kText).data, "theirs");
    stop_client(pid);
    /* The CLIPBOARD is taken again after the other client's later claim. */
    ASSERT_EQ(put(kText, "again"), noErr);
    EXPECT_TRUE(app_owns("CLIPBOARD"));
    EXPECT_EQ(run_client({"xclip", "-o", "-selection", "clipboard"}), "again");
}

TEST_F(ScrapTest, AnOwnerForeverBusyIsGivenUp)
{
    start_busy_owner();
    pump(50);
    const Got g = get(kText);
    EXPECT_EQ(g.result, noTypeErr) << "the stale text of a busy owner is not taken";
    stop_busy_owner();
}

/* ---- Two instances through MAC_SCRAP --------------------------------------- */

TEST_F(ScrapTest, MacScrapCarriesEveryTypeBetweenTwoInstances)
{
    const std::string peer = LORVO_SCRAP_PEER;
    const int pid = start_owner({peer}, "", "CLIPBOARD");
    pump(100);
    const struct {
        ResType type;
        std::string data;
    } entries[] = {
        {kText, "text\rline"}, {four("PICT"), std::string("\x00\x0A\x00", 3)}, {four("RTF "), "{\\rtf1}"},
        {four("TIFF"), "II*"},       {four("EPSF"), "%!PS"},                        {four("AICB"), "ai"},
        {four("8Bpa"), "8b"},        {four("ZZZZ"), "only through MAC_SCRAP"},
    };
    for (const auto &e : entries) {
        const Got g = get(e.type);
        EXPECT_EQ(g.data, e.data) << std::hex << e.type;
    }
    stop_client(pid);
}

} // namespace
} // namespace lorvo_test

namespace lorvo_test {
namespace {

TEST_F(ScrapTest, ALargeTextCrossesWhole)
{
    std::string mac(3u << 20, 'y');
    for (std::size_t i = 99; i < mac.size(); i += 100)
        mac[i] = '\r';
    ASSERT_EQ(put(kText, mac), noErr);
    std::string x = mac;
    for (char &c : x)
        if (c == '\r')
            c = '\n';
    int status = -1;
    const std::string got = run_client({"xclip", "-o", "-selection", "clipboard", "-t", "STRING"}, "", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(got.size(), x.size());
    EXPECT_TRUE(got == x);
}

} // namespace
} // namespace lorvo_test
