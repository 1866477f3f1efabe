/* The print driver's job path: documents to a private CUPS queue and to a
 * PostScript file, the print command's pipe, PrGeneral, cancelling with
 * Command-period, and the page-size list with
 * the user's CustomPageSizes file. */
#include "tests/print/cups_daemon.h"
#include "tests/print/postscript_support.h"
#include "toolbox/core/base.h"

#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/Memory.h>
#include <mac/Printing.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <sys/resource.h>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lorvo_test {
namespace {

/* The text without its creation date. */
std::string undated(std::string ps)
{
    // Only the first date comment goes, and its newline stays, so an empty line is left in its
    // place in both texts being compared. A text holding two jobs has to be split before it comes
    // here, or the second date would remain. With no newline after the date, the rest of the text
    // is erased.
    const std::size_t at = ps.find("%%CreationDate: ");
    if (at != std::string::npos)
        ps.erase(at, ps.find('\n', at) - at);
    return ps;
}

// Polls 200 times at 50 ms, so it gives up after about 10 seconds. An empty file is never taken as
// done, even for at_least 0. On a timeout the caller gets whatever is there, perhaps nothing or
// part of a job, and has to check it.
std::string wait_for_file(const std::string &path, std::size_t at_least)
{
    for (int i = 0; i < 200; ++i) {
        const std::string text = read_file(path);
        if (text.size() >= at_least && !text.empty())
            return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return read_file(path);
}

class PrintJobTest : public PostScriptTest {
protected:
    // Runs for tests that never called start_cups() as well, so stopping must also do for a daemon
    // that was not started. It comes before the base class's own tear-down, which ends the set-up
    // that cups_ was built on.
    void TearDown() override
    {
        cups_.stop();
        PostScriptTest::TearDown();
    }
    // The order matters: the daemon has to run before a queue can be added, and the printcap path
    // is set before the spooler state is reset. The ASSERT macros need a void function, and a
    // failure in one returns from this helper.
    void start_cups()
    {
        /* The backend runs as lp and writes under the test's folder. */
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
        std::string why;
        ASSERT_TRUE(cups_.start(why)) << why << "\n" << cups_.log();
        ASSERT_TRUE(cups_.add_queue("P", why)) << why << "\n" << cups_.log();
        lg_base_set_values(kLgCatPrinting, static_cast<int>(lg_spool_path::printcap), cups_.printcap().c_str(), 0);
        lg_spool_reset();
    }
    // The handle starts at zero bytes and PrintDefault gives it its size and contents, so no field
    // may be read before that call. The caller owns the handle and disposes of it.
    THPrint printer_record()
    {
        THPrint h = reinterpret_cast<THPrint>(NewHandle(0));
        PrintDefault(h);
        return h;
    }
    // The bar's place depends on the page number, so pages can be told apart in the output: page 1
    // covers 10 to 50 down the page, page 5 covers 50 to 90.
    void draw(SInt32 page)
    {
        const Rect r{static_cast<SInt16>(10 * page), 10, static_cast<SInt16>(10 * page + 40), 200};
        PaintRect(&r);
    }
    // Built from dir_, a base class member and so ready by now. Nothing runs until start_cups().
    CupsDaemon cups_{dir_.file("cups")};
};

TEST_F(PrintJobTest, AJobReachesTheSpoolerAsTheGeneratorWroteIt)
{
    start_cups();
    // The 2 set below is the one change this test makes to the default record. The record used for
    // the comparison file does not get it, so that file holds the document once.
    THPrint h = printer_record();
    (*h)->prXInfo.iRowBytes = 2;
    print_document(h, 2, [this](SInt32 page) { draw(page); });
    EXPECT_EQ(last_error_, noErr);
    /* The same document to a file, for the text the queue must hold. */
    THPrint f = file_record(0);
    const std::string expected = undated(print_document(f, 2, [this](SInt32 page) { draw(page); }));
    ASSERT_NE(expected.find("%%Pages: 2 0"), std::string::npos);
    /* Two copies, counted once: the queue prints the job twice. */
    const std::string queued = wait_for_file(cups_.out("P"), 2 * expected.size());
    ASSERT_FALSE(queued.empty()) << lg_spool_last_command() << "\n" << cups_.log();
    // Both copies have the same length, so the middle of the output is where the second begins.
    // Each half is stripped of its date separately because undated() removes just one.
    EXPECT_EQ(undated(queued.substr(0, queued.size() / 2)), expected);
    EXPECT_EQ(undated(queued.substr(queued.size() / 2)), expected);
    /* The temporary file is gone. */
    char temp[32];
    // The job's temporary file is looked up by process ID: for process 4321 the name is "ps4321".
    // FSMakeFSSpec answers fnfErr when the folder exists and the file does not, so a wrong folder
    // would not pass as a deleted file.
    std::snprintf(temp, sizeof temp, "ps%d", static_cast<int>(::getpid()));
    Str255 name;
    lg_base_strc2p(temp, name);
    SInt16 vref = 0;
    SInt32 dir = 0;
    ASSERT_EQ(FindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &vref, &dir), noErr);
    FSSpec spec;
    EXPECT_EQ(FSMakeFSSpec(vref, dir, name, &spec), fnfErr);
    DisposeHandle(reinterpret_cast<Handle>(h));
    DisposeHandle(reinterpret_cast<Handle>(f));
}

TEST_F(PrintJobTest, APrinterThatBothSpoolersListIsNamedOnce)
{
    start_cups();
    lg_print_build_printer_list();
    // The whole list is compared, so a queue found both through the daemon and through its
    // printcap file would show up as a second "P" and fail.
    EXPECT_EQ(lg_print_printer_names(), (std::vector<std::string>{"P"}));
    char name[256];
    lg_print_current_printer_name(name);
    EXPECT_STREQ(name, "P");
}

TEST_F(PrintJobTest, CommandPeriodCancelsTheJobAndTheFileGoes)
{
    THPrint h = file_record(0);
    PrOpen();
    TPPrPort port = PrOpenDoc(h, nullptr, nullptr);
    ASSERT_EQ(PrError(), noErr);
    // The keystroke is posted after PrOpenDoc has succeeded, so it is PrOpenPage that finds it.
    // The cancel code -128 then stays in PrError through the closing calls, which are still made
    // in their usual pairs.
    type_command_period();
    PrOpenPage(port, nullptr);
    EXPECT_EQ(PrError(), -128);
    PrClosePage(port);
    EXPECT_EQ(PrError(), -128);
    PrCloseDoc(port);
    EXPECT_EQ(PrError(), -128);
    PrClose();
    EXPECT_EQ(read_file(output_path()), "");
    DisposeHandle(reinterpret_cast<Handle>(h));
}

TEST_F(PrintJobTest, APostScriptFileStaysAndNoSpoolerRuns)
{
    start_cups();
    THPrint h = file_record(0);
    const std::string ps = print_document(h, 1, [this](SInt32 page) { draw(page); });
    EXPECT_EQ(last_error_, noErr);
    EXPECT_NE(ps.find("%%EOF"), std::string::npos);
    /* A job sent to the queue after it, of another page: once it has come
     * out, the queue's output holds it alone, and the file's job never
     * reached the spooler. */
    const auto other = [this](SInt32) { draw(5); };
    THPrint f = file_record(0);
    // The comparison text comes from a file job with the same drawing, printed with default
    // settings like the queued one, so the two should differ in their date alone.
    const std::string expected = undated(print_document(f, 1, other));
    THPrint p = printer_record();
    print_document(p, 1, other);
    EXPECT_EQ(last_error_, noErr);
    // The wait is for the length of one job. Had the first job been queued too, its bar at 10 to
    // 50 would stand in the output beside or instead of the one at 50 to 90, and the comparison
    // would fail.
    const std::string queued = wait_for_file(cups_.out("P"), expected.size());
    ASSERT_FALSE(queued.empty()) << "waited 10 s for the later job to come out of the queue\n" << cups_.log();
    EXPECT_EQ(undated(queued), expected) << "the queue printed more than the job sent to it";
    DisposeHandle(reinterpret_cast<Handle>(h));
    DisposeHandle(reinterpret_cast<Handle>(f));
    DisposeHandle(reinterpret_cast<Handle>(p));
}

/* The names in a folder of the disk, sorted. */
std::vector<std::string> names_in(const std::string &folder)
{
    std::vector<std::string> out;
    // A folder that cannot be opened gives an empty list, not an error.
    if (DIR *d = ::opendir(folder.c_str())) {
        while (const dirent *e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, ".."))
                out.push_back(e->d_name);
        ::closedir(d);
    }
    // readdir promises no order, so without sorting two listings of an unchanged folder could
    // compare as different.
    std::sort(out.begin(), out.end());
    return out;
}

/* A job to a file the user has already: the user's file gives way only to
 * a whole job. One cancelled with Command-period, or one whose writes fail
 * (here past the process's file size limit, as on a full disk), leaves it
 * as it was and nothing beside it; one that completes replaces it. */
TEST_F(PrintJobTest, AJobToAFileReplacesTheUsersFileOnlyWhenWhole)
{
    const std::string path = output_path();
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string mine = "the user's own text\n";
    write_file(path, mine);
    // Taken after the user's file is written, so the list includes it. Equal lists later mean both
    // that this file is still there and that the job left no other file behind.
    const std::vector<std::string> others = names_in(folder);
    THPrint h = file_record(0);

    PrOpen();
    TPPrPort port = PrOpenDoc(h, nullptr, nullptr);
    ASSERT_EQ(PrError(), noErr);
    type_command_period();
    PrOpenPage(port, nullptr);
    PrClosePage(port);
    PrCloseDoc(port);
    EXPECT_EQ(PrError(), -128);
    PrClose();
    EXPECT_EQ(read_file(path), mine) << "a cancelled job";
    EXPECT_EQ(names_in(folder), others);

    /* Long pages: lines of text well past the limit. */
    const auto long_page = [](SInt32 page) {
        // Each line is at least 55 bytes, so 20 pages of 60 lines carry some 66,000 bytes of text,
        // about four times the 16,384 allowed. The last baseline is at 20 + 59 * 10 = 610, still
        // on a default page.
        for (int line = 0; line < 60; ++line) {
            MoveTo(20, static_cast<SInt16>(20 + line * 10));
            const std::string text = "page " + std::to_string(page) + " line " + std::to_string(line) +
                                     " of a job longer than the room it is given";
            DrawText(text.data(), 0, static_cast<SInt16>(text.size()));
        }
    };
    // A keystroke left over from the cancelled job could cancel the next one as well. That job
    // would then fail for the wrong reason and the failing writes would go untested.
    FlushEvents(everyEvent, 0);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Just the soft limit is lowered. The hard limit stays as it was, which lets the process raise
    // the soft one again afterwards.
    small.rlim_cur = 16 * 1024;
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // By default SIGXFSZ ends the process when a write passes the limit; ignored, the write fails
    // with an error the driver can report. It is therefore ignored before the limit is set and
    // restored after the limit is lifted.
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &before), 0);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    (void)print_document(h, 20, long_page);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &before, nullptr);
    // The limit covers the whole process, so the checks wait until it is back to its old value.
    EXPECT_NE(last_error_, noErr) << "the failed writes are reported";
    EXPECT_EQ(read_file(path), mine) << "the user's file is as it was";
    EXPECT_EQ(names_in(folder), others) << "no half file is left";

    // The same record serves again, which shows that neither the cancelled job nor the failed one
    // spoiled it.
    const std::string ps = print_document(h, 2, [this](SInt32 page) { draw(page); });
    EXPECT_EQ(last_error_, noErr);
    EXPECT_NE(ps.find("%%EOF"), std::string::npos) << "a whole job replaces the file";
    // The "%%Pages: " comment is not counted, since its "s" stands where this pattern has the
    // colon.
    EXPECT_EQ(count_of(ps, "%%Page: "), 2u);
    for (const std::string &name : names_in(folder))
        EXPECT_EQ(name.find(" printing"), std::string::npos) << name;
    DisposeHandle(reinterpret_cast<Handle>(h));
}

TEST_F(PrintJobTest, ThePrintCommandGetsTheBytesUnchanged)
{
    PrOpen();
    const std::string out = dir_.file("piped");
    lg_base_set_values(kLgCatPrinting, kLgPrintCommand, ("cat > " + out).c_str(), 0);
    // The length is passed because the text contains a zero byte, which would otherwise end it.
    // The line ending, the byte above 0x7F and the control character would each show up a
    // translation on the way to the command.
    std::string bytes("%!PS\r\n(\xA5)\0\x04 end", 14);
    PrCtlCall(5, reinterpret_cast<std::intptr_t>(bytes.data()), static_cast<std::intptr_t>(bytes.size()), 0);
    EXPECT_EQ(PrError(), noErr);
    // The file is read without waiting, so PrCtlCall may return only once the command has
    // finished.
    EXPECT_EQ(read_file(out), bytes);
    /* A command that fails has not printed. */
    lg_base_set_values(kLgCatPrinting, kLgPrintCommand, "cat > /dev/null; exit 3", 0);
    // This command reads all its input before it exits with 3, so the error can come only from its
    // exit status.
    PrCtlCall(5, reinterpret_cast<std::intptr_t>(bytes.data()), static_cast<std::intptr_t>(bytes.size()), 0);
    EXPECT_EQ(PrError(), -27);
    /* One that ends without reading: the program carries on. */
    lg_base_set_values(kLgCatPrinting, kLgPrintCommand, "exit 0", 0);
    // 4 MB is far more than a pipe buffers, so the writer is still writing when the command ends.
    // The command exits with 0, so the error has to come from the broken pipe.
    const std::string big(4 << 20, 'x');
    PrCtlCall(5, reinterpret_cast<std::intptr_t>(big.data()), static_cast<std::intptr_t>(big.size()), 0);
    EXPECT_EQ(PrError(), -27);
    struct sigaction now {};
    // With no new action given, sigaction just reads the current one. SIGPIPE must be at its
    // default again after the call, so printing leaves no lasting change in the program's signal
    // handling.
    sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    PrClose();
}

TEST_F(PrintJobTest, UnknownControlCodesAndOperationsAnswerMinus17)
{
    PrOpen();
    PrCtlCall(11, 0, 0, 0);
    // PrError is read after each call, so that the second answer cannot hide the first.
    EXPECT_EQ(PrError(), -17);
    PrCtlCall(7, 0x00030000, 0, 0);
    EXPECT_EQ(PrError(), -17);
    PrClose();
}

TEST_F(PrintJobTest, PrGeneralReportsAndSetsTheResolution)
{
    PrOpen();
    THPrint h = printer_record();
    // The refused request comes first, while the record still has its defaults: 2000 dpi has to
    // leave both the resolution of 72 and the page bottom of 728 untouched.
    RslBlock set{5, 0, 0, h, 2000, 2000};
    PrGeneral(reinterpret_cast<Ptr>(&set));
    EXPECT_EQ(set.iError, 1);
    EXPECT_EQ((*h)->prInfo.iHRes, 72);
    EXPECT_EQ((*h)->prInfo.rPage.bottom, 728);
    RslBlock ok{5, 0, 0, h, 144, 144};
    PrGeneral(reinterpret_cast<Ptr>(&ok));
    EXPECT_EQ(ok.iError, 0);
    EXPECT_EQ((*h)->prInfo.iVRes, 144);
    // The page is measured in dots of the chosen resolution, so going from 72 to 144 doubles it:
    // 728 becomes 1456, and a left paper margin of 30 becomes 60.
    EXPECT_EQ((*h)->prInfo.rPage.bottom, 1456);
    EXPECT_EQ((*h)->rPaper.left, -60);
    // PrGeneral works on raw memory, so the order and widths of these fields are its contract.
    // iError starts at -1 to prove that the call writes the 0.
    struct {
        SInt16 iOpCode, iError;
        SInt32 lReserved;
        SInt16 iRgType, xmin, xmax, ymin, ymax, count, x, y;
    } get{4, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PrGeneral(reinterpret_cast<Ptr>(&get));
    EXPECT_EQ(get.iError, 0);
    EXPECT_EQ(get.count, 1);
    EXPECT_EQ(get.x, 300);
    // fLandscape starts at 1 for the same reason as iError at -1: the 0 expected afterwards must
    // have been stored by the call.
    struct {
        SInt16 iOpCode, iError;
        SInt32 lReserved;
        THPrint hPrint;
        Boolean fLandscape;
    } rot{8, -1, 0, h, 1};
    PrGeneral(reinterpret_cast<Ptr>(&rot));
    EXPECT_EQ(rot.iError, 0);
    EXPECT_EQ(rot.fLandscape, 0);
    // Four 16-bit words are the size of the header the blocks above begin with: operation, error
    // and a 32-bit reserved field. other[1] is therefore the error, and an unknown operation may
    // touch no more than this.
    SInt16 other[4] = {12, 0, 0, 0};
    PrGeneral(reinterpret_cast<Ptr>(other));
    EXPECT_EQ(other[1], 2);
    PrClose();
    DisposeHandle(reinterpret_cast<Handle>(h));
}

TEST_F(PrintJobTest, TheDefaultLetterPageIs728HighUntilValidationMakesIt730)
{
    THPrint h = printer_record();
    EXPECT_EQ((*h)->prInfo.rPage.bottom, 728);
    // PrValidate answers false, meaning no change, although it moves the bottom from 728 to 730.
    // Its result therefore does not reveal this adjustment. The second call shows that the value
    // settles at 730.
    EXPECT_FALSE(PrValidate(h));
    EXPECT_EQ((*h)->prInfo.rPage.bottom, 730);
    EXPECT_FALSE(PrValidate(h));
    EXPECT_EQ((*h)->prInfo.rPage.bottom, 730);
    DisposeHandle(reinterpret_cast<Handle>(h));
}

/* ---- Page sizes --------------------------------------------------------- */

std::vector<UInt8> expected_system_sizes()
{
    // The six numbers are inches in 16.16 fixed point: 0x00088000 is 8.5 and 0x000B0000 is 11.
    struct Row {
        const char *name;
        std::uint32_t v[6];
        int code;
    };
    const Row rows[] = {
        {"Tabloid", {0x000B0000, 0x00110000, 0x00004000, 0x00003852, 0x00004000, 0x00003852}, 8},
        {"A3 Tabloid", {0x000BB0CC, 0x00108A3D, 0x000047AE, 0x00004000, 0x000047AE, 0x00004000}, 9},
        {"Envelope - Center Fed", {0x00088000, 0x000B0000, 0x00006E14, 0x0002547B, 0x00017852, 0x0002547B}, 1},
        {"Envelope - Edge Fed", {0x00088000, 0x000B0000, 0x00006E14, 0x00004000, 0x00017852, 0x000468F6}, 1},
        {"LaserWriter II B5", {0x00072A3D, 0x000A1E35, 0x0000353F, 0x00004CCD, 0x00002666, 0x00006A3D}, 4},
    };
    // The list starts with a 16-bit count. The entries follow with no gaps other than their
    // padding, so each one's place depends on the name lengths before it.
    std::vector<UInt8> b{0, 5};
    for (const Row &r : rows) {
        // Bytes are pushed from the highest down, whatever the host's byte order: 0x000B0000
        // becomes 00 0B 00 00.
        for (std::uint32_t v : r.v)
            for (int i = 3; i >= 0; --i)
                b.push_back(static_cast<UInt8>(v >> (8 * i)));
        b.push_back(0);
        b.push_back(static_cast<UInt8>(r.code));
        b.push_back(static_cast<UInt8>(std::strlen(r.name)));
        b.insert(b.end(), r.name, r.name + std::strlen(r.name));
        // The length byte and the name together must fill an even number of bytes, so an even name
        // needs a pad. "Tabloid" takes 26 + 1 + 7 = 34 bytes, "A3 Tabloid" 26 + 1 + 10 + 1 = 38.
        if (std::strlen(r.name) % 2 == 0)
            b.push_back(0);
    }
    return b;
}

// Gives a valid entry with the first built-in size, so a test can spoil or change just the field
// it is about. The name is copied without a length check and has to fit a Pascal string.
lg_print_named_page_size custom(const std::string &name)
{
    lg_print_named_page_size e{};
    e.size = lg_print_builtin_page_size(1);
    e.name[0] = static_cast<UInt8>(name.size());
    std::memcpy(e.name + 1, name.data(), name.size());
    return e;
}

TEST_F(PrintJobTest, TheSystemPageSizesAreTheirExactBytes)
{
    const SInt16 saved = CurResFile();
    // Get1Resource searches the current resource file alone, so the system file is made current
    // for the lookup. The old one is restored before the assertion, which may leave the test.
    UseResFile(SysMap);
    Handle h = Get1Resource(0x7067737A, -8192);
    UseResFile(saved);
    ASSERT_NE(h, nullptr);
    const std::vector<UInt8> bytes(*h, *h + GetHandleSize(h));
    // The count takes 2 bytes and the five entries 34, 38, 48, 46 and 44, which makes 212.
    EXPECT_EQ(bytes.size(), 212u);
    EXPECT_EQ(bytes, expected_system_sizes());
    const auto sizes = lg_print_system_page_sizes();
    ASSERT_EQ(sizes.size(), 5u);
    EXPECT_EQ(pstring(sizes[2].name), "Envelope - Center Fed");
    // Decoding and encoding again must give the same bytes, which covers the padding and codes
    // that the name check does not.
    EXPECT_EQ(lg_print_encode_page_sizes(sizes), bytes);
    EXPECT_EQ(lg_print_page_size_count(), 5);
}

TEST_F(PrintJobTest, CustomSizesArePaddedStoredAndCheckedForTheirNames)
{
    EXPECT_EQ(lg_print_store_custom_page_size(custom("Tabloid"), false), kLgPrintSystemNameClash);
    // System names are compared without regard to case, and the true that allows replacing a
    // user's own size does not allow taking a system name.
    EXPECT_EQ(lg_print_store_custom_page_size(custom("tabloid"), true), kLgPrintSystemNameClash);
    EXPECT_EQ(lg_print_store_custom_page_size(custom(""), false), paramErr);
    EXPECT_EQ(lg_print_store_custom_page_size(custom("Posters"), false), noErr);
    EXPECT_EQ(lg_print_store_custom_page_size(custom("Card"), false), noErr);
    auto card = custom("Card");
    card.size.width = 0x00050000;
    // The same name with another width is refused until replacing is allowed. The accepted entry
    // then takes the old one's place, so the list stays at two, with "Card" still second.
    EXPECT_EQ(lg_print_store_custom_page_size(card, false), kLgPrintUserNameClash);
    EXPECT_EQ(lg_print_store_custom_page_size(card, true), noErr);
    const auto user = lg_print_custom_page_sizes();
    ASSERT_EQ(user.size(), 2u);
    EXPECT_EQ(pstring(user[1].name), "Card");
    EXPECT_EQ(user[1].size.width, 0x00050000);
    /* "Posters" (odd) takes 27 + 7 bytes, "Card" (even) 27 + 4 and a pad. */
    const std::vector<UInt8> bytes = lg_print_encode_page_sizes(user);
    EXPECT_EQ(bytes.size(), 2u + 34u + 32u);
    // Past the count and the 34 bytes of "Posters", 26 bytes into the next entry, lies the length
    // byte of "Card".
    EXPECT_EQ(bytes[2 + 34 + 26], 4);
    EXPECT_EQ(bytes.back(), 0);
    // Numbers start at 1, with the five system sizes first and the user's after them in stored
    // order, so "Card" is number 7.
    EXPECT_EQ(lg_print_page_size_count(), 7);
    lg_print_named_page_size seventh{};
    ASSERT_TRUE(lg_print_page_size_named(7, &seventh));
    EXPECT_EQ(pstring(seventh.name), "Card");
    /* A margin that leaves no page is refused. */
    auto wide = custom("Wide");
    // A left margin as wide as the paper leaves no width to print on.
    wide.size.left = wide.size.width;
    EXPECT_EQ(lg_print_store_custom_page_size(wide, false), paramErr);
    FSSpec spec;
    ASSERT_EQ(lg_print_custom_sizes_spec(&spec), noErr);
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdCreator, 0x44555A55u);
    EXPECT_EQ(info.fdType, 0x5047535Au);
    // Other tests expect exactly five sizes, which holds only while no custom file adds to them.
    FSpDelete(&spec);
}

TEST_F(PrintJobTest, ADamagedCustomSizesFileGivesNoSizes)
{
    // The first case stands for a resource file without the resource, the second announces three
    // entries with just two bytes after the count, and the third ends in a length of 200 with one
    // byte behind it.
    const std::vector<std::vector<UInt8>> damaged = {
        {},
        {0, 3, 0, 0},
        {0, 1, 0, 8, 0x80, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 200, 'x'},
    };
    FSSpec spec;
    ASSERT_EQ(lg_print_custom_sizes_spec(&spec), noErr);
    for (const auto &bytes : damaged) {
        FSpDelete(&spec);
        FSpCreateResFile(&spec, 0x44555A55, 0x5047535A, 0);
        ASSERT_EQ(ResError(), noErr);
        const SInt16 ref = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_NE(ref, -1);
        if (!bytes.empty()) {
            Handle h = NewHandle(static_cast<Size>(bytes.size()));
            std::memcpy(*h, bytes.data(), bytes.size());
            // The handle now belongs to the resource file just opened. CloseResFile writes it out
            // and releases it, so it is not disposed of here.
            AddResource(h, 0x7067737A, -8192, reinterpret_cast<ConstStr255Param>("\x00"));
        }
        CloseResFile(ref);
        // One bad entry discards the user's whole list, while the five system sizes remain
        // available.
        EXPECT_TRUE(lg_print_custom_page_sizes().empty()) << bytes.size();
        EXPECT_EQ(lg_print_page_size_count(), 5) << bytes.size();
    }
    /* A file that is not a resource file at all. */
    FSpDelete(&spec);
    // FSpCreate makes a file without a resource map, and it fails if the name exists, hence the
    // deletion just before.
    ASSERT_EQ(FSpCreate(&spec, 0x44555A55, 0x5047535A, 0), noErr);
    EXPECT_TRUE(lg_print_custom_page_sizes().empty());
    FSpDelete(&spec);
}

TEST_F(PrintJobTest, AnApplicationTableReplacesTheListAndFindsTheRecordsSize)
{
    THPrint h = printer_record();
    EXPECT_FALSE(PrValidate(h));
    const char *names[] = {"Small", "US Letter"};
    const char *display[] = {nullptr, "Letter (app)"};
    /* US Letter with the built-in margins, in points. */
    const float letter_l = 0x6AAA / 65536.0f * 72, letter_t = 0x6EEE / 65536.0f * 72;
    const float imageable[2][4] = {{10, 10, 200, 300}, {letter_t, letter_l, 612 - letter_l, 792 - letter_t}};
    const float paper[2][2] = {{210, 310}, {612, 792}};
    const char *ps[] = {"<</PageSize [210 310]>> setpagedevice", nullptr};
    lg_darudivo_set_page_sizes(h, 2, names, display, imageable, paper, ps, nullptr);
    EXPECT_EQ(lg_print_page_size_count(), 2);
    // The index counts from 1. The record was validated as US Letter, so its size is found again
    // in the second row, even though the table has replaced the system list.
    EXPECT_EQ((*h)->printX.pageSizeIndex, 2);
    lg_print_named_page_size e{};
    ASSERT_TRUE(lg_print_page_size_named(2, &e));
    // The display name wins where there is one; a null leaves the plain name to be used.
    EXPECT_EQ(pstring(e.name), "Letter (app)");
    EXPECT_EQ(lg_print_page_size_postscript(1, true), "<</PageSize [210 310]>> setpagedevice");
    /* A name longer than a Pascal string holds is cut to 255. */
    const std::string longname(300, 'n');
    const char *one[] = {longname.c_str()};
    // The record, the display names and the PostScript texts may all be null. The table can still
    // be looked up afterwards, so it is kept apart from any print record.
    lg_darudivo_set_page_sizes(nullptr, 1, one, nullptr, imageable, paper, nullptr, nullptr);
    ASSERT_TRUE(lg_print_page_size_named(1, &e));
    EXPECT_EQ(e.name[0], 255);
    // The table outlives the record, so without this call later tests would find its single entry
    // instead of the system sizes.
    lg_print_forget_page_sizes();
    DisposeHandle(reinterpret_cast<Handle>(h));
}

} // namespace
} // namespace lorvo_test

namespace lorvo_test {
namespace {

/* The items of a 'DITL' as (type, text or resource ID). */
std::vector<std::pair<int, std::string>> items_of(SInt16 id)
{
    // A missing resource gives an empty list, which the callers' size checks then report.
    std::vector<std::pair<int, std::string>> out;
    Handle h = GetResource(0x4449544C, id);
    if (!h)
        return out;
    const auto *p = reinterpret_cast<const UInt8 *>(*h);
    const std::size_t size = static_cast<std::size_t>(GetHandleSize(h));
    // A 'DITL' stores its item count less one.
    const int count = ((p[0] << 8) | p[1]) + 1;
    std::size_t at = 2;
    for (int i = 0; i < count && at + 14 <= size; ++i) {
        // The high bit of the type byte marks a disabled item and is masked off, so enabled and
        // disabled items of one kind compare equal.
        const int type = p[at + 12] & 0x7F;
        const std::size_t len = p[at + 13];
        std::string data(reinterpret_cast<const char *>(p + at + 14), len);
        // Controls and icons hold a signed 16-bit resource ID instead of text: the bytes E0 00
        // become "-8192".
        if (type == 7 || type == 32)
            data = std::to_string(static_cast<SInt16>((p[at + 14] << 8) | p[at + 15]));
        out.emplace_back(type, data);
        // Item data is padded to an even length: "Print" takes 14 + 5 + 1 = 20 bytes.
        at += 14 + len + (len % 2);
    }
    return out;
}

using PrintDialogResources = PrintTest;

TEST_F(PrintDialogResources, TheDialogsHoldTheirItemsAndTexts)
{
    const auto job = items_of(-8191);
    ASSERT_EQ(job.size(), 23u);
    // The vector counts from 0 and dialog items from 1, so job[0] is item 1. The high bytes in the
    // texts below are Mac Roman, such as 0xC9 for the ellipsis.
    EXPECT_EQ(job[0], (std::pair<int, std::string>{4, "Print"}));
    EXPECT_EQ(job[11], (std::pair<int, std::string>{16, "1"}));
    EXPECT_EQ(job[21], (std::pair<int, std::string>{6, "PostScript\xA8 File"}));
    EXPECT_EQ(job[22], (std::pair<int, std::string>{4, "Choose Printer\xC9"}));
    const auto setup = items_of(-8192);
    ASSERT_EQ(setup.size(), 23u);
    EXPECT_EQ(setup[2].second, "PostScript\xA8 Printer Page Setup");
    EXPECT_EQ(setup[18], (std::pair<int, std::string>{7, "-8192"}));
    EXPECT_EQ(setup[21], (std::pair<int, std::string>{5, "Invert Image"}));
    const auto list = items_of(-8193);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[3].second, "Choose a printer:");
    const auto custom = items_of(-8194);
    ASSERT_EQ(custom.size(), 25u);
    EXPECT_EQ(custom[7], (std::pair<int, std::string>{7, "-8194"}));
    EXPECT_EQ(custom[22], (std::pair<int, std::string>{7, "-8195"}));
    EXPECT_EQ(custom[4].first, 16);
    // These are dialog item numbers, hence the subtraction below.
    for (int field : {12, 14, 15, 17, 18, 20})
        EXPECT_EQ(custom[static_cast<std::size_t>(field - 1)].first, 16) << field;
    EXPECT_EQ(items_of(-8189).at(0).second, "A screen (bitmap) version of the font \xD2^0\xD3 is being included with the "
                                            "print job, since no printer font is available.");
    EXPECT_EQ(items_of(-8197).back().second,
              "'^0' has already been defined by the system. Please assign a unique name.");
    EXPECT_EQ(items_of(-8196).at(1).second, "Reassign");
    for (SInt16 id : {-8195, -8196, -8197})
        EXPECT_NE(GetResource(0x414C5254, id), nullptr) << id;
    // These are the IDs held by the control items checked above. Each needs both its control and a
    // menu of the same number, or the pop-up would have nothing to show.
    for (SInt16 id : {-8192, -8194, -8195}) {
        EXPECT_NE(GetResource(0x434E544C, id), nullptr) << id;
        EXPECT_NE(GetResource(0x4D454E55, id), nullptr) << id;
    }
    for (SInt16 id : {-8180, -8179, -8178}) {
        Handle icon = GetResource(0x49434F4E, id);
        ASSERT_NE(icon, nullptr) << id;
        // An 'ICON' is 32 by 32 pixels at one bit each, which is 128 bytes.
        EXPECT_EQ(GetHandleSize(icon), 128) << id;
    }
    Str255 s;
    // The index counts from 1, and a missing string comes back empty, so the comparison also
    // catches a list that is absent or too short.
    GetIndString(s, -8163, 6);
    EXPECT_EQ(pstring(s), "The value for 'Reduce or Enlarge' is out-of-range.  It will be replaced with the closest "
                          "allowed value.");
    Handle version = GetResource(0x53545220, -8157);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(pstring(reinterpret_cast<StringPtr>(*version)), "1.3");
}

} // namespace
} // namespace lorvo_test
