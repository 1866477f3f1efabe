/* The print dialogs as a user meets them: the page set-up, job, printer
 * list and custom page size dialogs of the System file, run by the real
 * Print Manager, Dialog Manager and Window Manager on the display under
 * mwm, clicked and typed into with xdotool from beside the program. A
 * look at each dialog as it first shows is kept: its items' places and
 * texts. */
#include "tests/common/test_support.h"
#include "tests/gui/mac_side.h"
#include "tests/print/cups_daemon.h"
#include "tests/print/dialog_typist.h"
#include "tests/print/print_fixture.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/ui_start.h"
#include "tests/ui/ui_test_support.h"
#include "tests/ui/ui_x_side.h"

#include "toolbox/core/base.h"
#include "toolbox/core/config.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/gui/gui.h"
#include "toolbox/print/print_dialogs.h"
#include "toolbox/print/spool.h"
#include "toolbox/ui/dialog_internal.h"
#include "toolbox/ui/standard_file.h"
#include "toolbox/ui/window.h"

#include <mac/Controls.h>
#include <mac/Dialogs.h>
#include <mac/Lists.h>
#include <mac/Memory.h>
#include <mac/Printing.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

// The callback returns a pointer into this string, so it is a global that outlives the dialog and
// must be set before the dialog opens.
std::string g_answer_path;
const char *answer_file(const lg_darudivo_file_request *)
{
    return g_answer_path.c_str();
}

// Each test starts without printers, default record, page sizes or custom sizes left by an earlier
// one, as this state lives in the toolbox and not in the fixture. A test queues the user's steps
// with act, calls the dialog, which blocks until it is closed, and calls done before it looks at
// what was shown.
class PrintDialogsX : public TrapTablesTest {
protected:
    void SetUp() override
    {
        TrapTablesTest::SetUp();
        ASSERT_TRUE(ui_start_x("X11_MWM"));
        mac_init();
        start_ui();
        mac_flush_events();
        display_ = x_display();
        lg_device_init();
        lg_device_init_drivers();
        /* No spooler answers unless a test starts one. */
        ::setenv("CUPS_SERVER", dir_.file("none.sock").c_str(), 1);
        // The printcap path leads into the test's own empty directory, so the machine's printers
        // cannot get into the list. The paths are set before the spooler is reset, the order that
        // start_cups follows too.
        lg_base_set_values(kLgCatPrinting, static_cast<int>(lg_spool_path::printcap), dir_.file("printcap").c_str(),
                           0);
        lg_spool_reset();
        lg_print_driver_reset();
        lg_print_forget_printers();
        lg_print_forget_default();
        lg_print_forget_page_sizes();
        remove_custom_sizes();
        PrOpen();
        ASSERT_EQ(PrError(), noErr);
        typist_.watch(display_);
    }
    void TearDown() override
    {
        // The typist is stopped first, so that it sends no more input while the rest is taken
        // down.
        typist_.done();
        lg_darudivo_file_dialog_callback(nullptr);
        cups_.stop();
        remove_custom_sizes();
        x_pump(100);
        TrapTablesTest::TearDown();
    }
    // Custom sizes are stored in a file and would survive the test that made them, so they are
    // removed both before and after. The result of the delete is ignored, since usually there is
    // no such file.
    static void remove_custom_sizes()
    {
        FSSpec spec;
        if (lg_print_custom_sizes_spec(&spec) == noErr)
            FSpDelete(&spec);
    }
    // The handle starts empty and PrintDefault fills it with the default record. The caller owns
    // it and disposes of it.
    THPrint record()
    {
        THPrint h = reinterpret_cast<THPrint>(NewHandle(0));
        PrintDefault(h);
        EXPECT_EQ(PrError(), noErr);
        return h;
    }
    void act(std::vector<Step> steps) { typist_.act(std::move(steps)); }
    void done() { typist_.done(); }
    std::vector<Shown> shown() { return typist_.shown(); }
    void start_cups()
    {
        // The directory is opened to other users for reading and searching, so that a daemon
        // running under another account can reach its files in it.
        ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
        std::string why;
        ASSERT_TRUE(cups_.start(why)) << why << "\n" << cups_.log();
        ASSERT_TRUE(cups_.add_queue("P", why)) << why << "\n" << cups_.log();
        ASSERT_TRUE(cups_.add_queue("Q", why)) << why << "\n" << cups_.log();
        // Once the queues exist, the toolbox is pointed at the daemon's printcap, the spooler
        // forgets what it knew, and only then is the printer list built.
        lg_base_set_values(kLgCatPrinting, static_cast<int>(lg_spool_path::printcap), cups_.printcap().c_str(), 0);
        lg_spool_reset();
        lg_print_build_printer_list();
    }

    // The order of these members matters: the daemon's directory is made from dir_, which
    // therefore has to be constructed before cups_ and destroyed after it.
    TempDir dir_;
    CupsDaemon cups_{dir_.file("cups")};
    std::string display_;
    DialogTypist typist_;
};


TEST_F(PrintDialogsX, APercentageOutOfRangeIsReplacedWithTheAlertAndOKMustBePressedAgain)
{
    // The typed text is a list of keys separated by spaces. A null replacement means that the
    // value is accepted without an alert; the last field is what the record holds in the end.
    struct Case {
        const char *typed;
        const char *replaced;
        SInt16 kept;
    };
    // The range is 20 to 500 with the lower limit included: 10 is raised to 20 and 999 lowered to
    // 500, while 20 and 450 pass. With the page's 730 points these give heights of 3650, 146, 3650
    // and 162, the last rounded down.
    const Case cases[] = {{"1 0", "20", 20}, {"9 9 9", "500", 500}, {"2 0", nullptr, 20}, {"4 5 0", nullptr, 450}};
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        THPrint h = record();
        // The waits count what has come to the front: 1 is the dialog, 2 the alert over it, and 3
        // the dialog again.
        std::vector<Step> steps = {wait_for(1)};
        if (first)
            steps.push_back(shot(picture("page_setup.png")));
        first = false;
        /* The percentage is selected when the dialog opens. */
        steps.insert(steps.end(), {click(kSetupTitle), keys(c.typed), click(kSetupOK)});
        // Closing the alert only brings the dialog back with the corrected value. Without the
        // second click on OK, PrStlDialog would not return.
        if (c.replaced)
            steps.insert(steps.end(), {wait_for(2), shot(picture("percentage_alert.png")), ok_alert(), wait_for(3), click(kSetupOK)});
        act(steps);
        EXPECT_TRUE(PrStlDialog(h));
        done();
        EXPECT_EQ(PrError(), noErr);
        EXPECT_EQ((*h)->prXInfo.iBandH, c.kept);
        const std::vector<Shown> seen = shown();
        if (c.replaced) {
            ASSERT_EQ(seen.size(), 3u);
            /* The note alert of the general alert, with the text of the
             * out-of-range percentage as its first parameter. */
            ASSERT_GE(seen[1].texts.size(), 2u);
            EXPECT_EQ(seen[1].texts[0], "OK");
            // The text is the item as stored, with its parameter marks still in place, so this
            // identifies the alert but not the message it showed.
            EXPECT_EQ(seen[1].texts[1], "^0 ^1 ^2 ^3");
            EXPECT_EQ(seen[2].dialog, seen[0].dialog) << "the dialog stays open";
            // Item numbers start at 1 and the vector of texts at 0, here and in the other checks
            // of item texts.
            EXPECT_EQ(seen[2].texts[kScale - 1], c.replaced);
        } else {
            EXPECT_EQ(seen.size(), 1u) << "no alert";
        }
        /* The page shrinks or grows by the percentage. */
        EXPECT_EQ((*h)->prInfo.rPage.bottom, 730 * 100 / c.kept);
        DisposeHandle(reinterpret_cast<Handle>(h));
    }
}

TEST_F(PrintDialogsX, PaperOrientationAndEffectsReachTheRecord)
{
    THPrint h = record();
    act({wait_for(1), click(kSetupTitle), click(kA4), click(kLandscape), click(kFlipH), click(kInvert),
         shot(picture("page_setup_a4.png")), click(kSetupOK)});
    EXPECT_TRUE(PrStlDialog(h));
    done();
    // The reference points into a relocatable block, so it is read only before the next dialog
    // runs. The copy kept for the comparison after Cancel is made by value for the same reason.
    const TPrint &r = **h;
    EXPECT_EQ(r.prXInfo.bXInfoX, 2) << "A4";
    EXPECT_EQ(r.prStl.wDev & 0x0002, 0) << "landscape";
    // The two low bits are separate effects, 0x0001 for inverted and 0x0002 for the horizontal
    // flip. The check after this one makes sure that the vertical flip, 0x0004, was not set along
    // with them.
    EXPECT_EQ(r.printX.setupFlags & 0x0003, 0x0003) << "flipped horizontally and inverted";
    EXPECT_EQ(r.printX.setupFlags & 0x0004, 0);
    /* A4 in landscape: wider than high. */
    EXPECT_GT(r.prInfo.rPage.right, r.prInfo.rPage.bottom);
    const std::vector<Shown> seen = shown();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].texts[kSetupTitle - 1], "PostScript\xA8 Printer Page Setup");

    /* Cancel leaves the record as it was. */
    const TPrint before = **h;
    act({wait_for(1), click(kSetupTitle), click(7 + 2 /* B5 */), keys("Escape")});
    EXPECT_FALSE(PrStlDialog(h));
    done();
    EXPECT_EQ((*h)->prXInfo.bXInfoX, before.prXInfo.bXInfoX);
    // The page information is compared byte by byte, because choosing B5 before Escape must not
    // change even one of its rectangles or resolutions.
    EXPECT_EQ(std::memcmp(&(*h)->prInfo, &before.prInfo, sizeof before.prInfo), 0);
    DisposeHandle(reinterpret_cast<Handle>(h));
}


TEST_F(PrintDialogsX, TheJobDialogSetsCopiesPagesSourceAndAFileDestination)
{
    g_answer_path = std::string(std::getenv("HOME")) + "/job.ps";
    // The callback answers in place of the file dialog, so printing to a file needs no further
    // steps from the typist. TearDown removes it.
    lg_darudivo_file_dialog_callback(&answer_file);
    THPrint h = record();
    /* Letters are refused in the copies field; a fourth digit too. */
    act({wait_for(1), shot(picture("job.png")), click(kJobTitle), keys("3 a 7 9 2"),
         click(kFromField), keys("2"), click(kToField), keys("5"), click(kManual), click(kColour),
         click(kJobPrint)});
    EXPECT_TRUE(PrJobDialog(h));
    done();
    const TPrint &r = **h;
    // The copies are kept in iRowBytes. Of the keys 3, a, 7, 9 and 2 the letter is refused and the
    // field is full after three digits, which leaves 379.
    EXPECT_EQ(r.prXInfo.iRowBytes, 379);
    EXPECT_EQ(r.prJob.iFstPage, 2);
    EXPECT_EQ(r.prJob.iLstPage, 5);
    EXPECT_EQ(r.prStl.feed, 3) << "manual feed";
    // Two bits are tested at once: 0x0008 is colour and 0x0004 is the destination, set for a file
    // and clear for a printer.
    EXPECT_EQ(r.printX.jobFlags & 0x000C, 0x000C) << "colour, to a file";
    /* The file the user named, not made yet: the job makes it. */
    FSSpec expected{};
    // fnfErr is the wanted answer here: the folder was found and the record filled in, but the
    // file does not exist yet. Any other result would make the comparison below meaningless.
    ASSERT_EQ(lg_darudivo_native_to_fsspec(g_answer_path.c_str(), &expected), fnfErr);
    EXPECT_EQ(lg_print_shared.fileSpec.vRefNum, expected.vRefNum);
    EXPECT_EQ(lg_print_shared.fileSpec.parID, expected.parID);
    EXPECT_EQ(pstring(lg_print_shared.fileSpec.name), "job.ps");
    const std::vector<Shown> seen = shown();
    ASSERT_FALSE(seen.empty());
    /* Without printers the job goes to a file: the button says so. */
    EXPECT_EQ(seen[0].texts[kJobPrint - 1], "Save");
    EXPECT_EQ(seen[0].texts[kCopies - 1], "1");
    DisposeHandle(reinterpret_cast<Handle>(h));
}

TEST_F(PrintDialogsX, CommandPeriodAndAnEmptyCopiesFieldLeaveTheJobUnchanged)
{
    THPrint h = record();
    /* Enter with no copies is refused (the dialog stays), Command-period
     * cancels. */
    act({wait_for(1), click(kJobTitle), keys("BackSpace Return"), keys("super+period")});
    // Return with no copies must not end the dialog. If it did, the command-period would come too
    // late and the result would be true.
    EXPECT_FALSE(PrJobDialog(h));
    done();
    EXPECT_EQ((*h)->prXInfo.iRowBytes, 1);
    // One showing means that the refusal raised no alert: the dialog stayed in front the whole
    // time.
    EXPECT_EQ(shown().size(), 1u);
    /* A range that ends before it starts is refused too. */
    act({wait_for(1), click(kJobTitle), click(kFromField), keys("8"), click(kToField), keys("3 Return"),
         keys("Escape")});
    EXPECT_FALSE(PrJobDialog(h));
    done();
    // The typed 8 and 3 are dropped with the cancelled dialog, and the record keeps its default
    // range, 1 to 9999.
    EXPECT_EQ((*h)->prJob.iFstPage, 1);
    EXPECT_EQ((*h)->prJob.iLstPage, 9999);
    DisposeHandle(reinterpret_cast<Handle>(h));
}

TEST_F(PrintDialogsX, APrinterOfBothSpoolersIsListedOnceAndTheChoiceBecomesCurrent)
{
    start_cups();
    // The count is of entries and not of names: two queues times two spoolers make 4. The dialog's
    // list, checked at the end, merges them into two names.
    ASSERT_EQ(lg_print_printer_count(), 4) << "P and Q, each from both spoolers";
    char name[256];
    lg_print_current_printer_name(name);
    EXPECT_STREQ(name, "P");
    THPrint h = record();
    /* "Choose Printer…", the list: Q, OK; then print to the printer. */
    act({wait_for(1), click(kJobTitle), click(kChoose), wait_for(2), shot(picture("printer_list.png")),
         keys("q"), click(1), wait_for(3), click(kJobPrint)});
    EXPECT_TRUE(PrJobDialog(h));
    done();
    // The 0x0004 bit is clear, so the job goes to the printer. With a printer available the button
    // says "Print" and not "Save".
    EXPECT_EQ((*h)->printX.jobFlags & 0x0004, 0) << "to the printer";
    lg_print_current_printer_name(name);
    EXPECT_STREQ(name, "Q");
    const std::vector<Shown> seen = shown();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].texts[kJobPrint - 1], "Print");
    /* The list dialog's list: each name once. */
    EXPECT_EQ(seen[1].cells, (std::vector<std::string>{"P", "Q"}));
    DisposeHandle(reinterpret_cast<Handle>(h));
}

/* The items of the custom page size dialog. */
enum : int { kCustomCancel = 1, kCustomOK = 2, kPageName = 5, kHeightLabel = 6, kNewName = 25 };

TEST_F(PrintDialogsX, ACustomSizeIsCheckedThenStoredUnderItsName)
{
    /* A system name: the alert -8197, and the dialog stays. */
    act({wait_for(1), shot(picture("custom_size.png")), click(kPageName), type("Tabloid"), click(kCustomOK),
         wait_for(2), ok_alert(), wait_for(3), keys("Escape")});
    EXPECT_EQ(lg_print_custom_size_dialog(), 0);
    done();
    // Nothing should be stored here. The loop fails once for each entry it finds, so that the
    // message gives the name.
    for (const lg_print_named_page_size &e : lg_print_custom_page_sizes())
        ADD_FAILURE() << "stored: " << pstring(e.name);
    std::vector<Shown> seen = shown();
    // The three showings are the dialog, the alert for the name that is taken, and the dialog
    // again, which Escape then ends with the result 0.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].texts[1], "'^0' has already been defined by the system. Please assign a unique name.");
    EXPECT_EQ(seen[0].texts[kPageName - 1], "");

    /* A height that is not a number, then margins that leave no page:
     * the alert -8195 each time, the field at fault selected; then a good
     * size. Tab selects the whole of the next field: height, width, top,
     * left, bottom. */
    act({wait_for(1), click(kPageName), type("Poster"), keys("Tab"), type("tall"), click(kCustomOK), wait_for(2),
         ok_alert(), wait_for(3), click(kHeightLabel), type("20"), keys("Tab Tab"), type("12"), keys("Tab Tab"),
         type("9"), click(kCustomOK), wait_for(4), ok_alert(), wait_for(5), click(kHeightLabel), type("1"),
         click(kCustomOK)});
    const SInt16 index = lg_print_custom_size_dialog();
    done();
    seen = shown();
    // Two refusals make five showings: the dialog, an alert, the dialog, an alert, the dialog. The
    // second comes from margins of 12 and 9 on a height of 20, where 21 would leave no page; with
    // a bottom margin of 1 there are 7 left.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[1].texts[1], "The '^0' field does not contain a valid value. Please supply another.");
    const std::vector<lg_print_named_page_size> user = lg_print_custom_page_sizes();
    ASSERT_EQ(user.size(), 1u);
    EXPECT_EQ(pstring(user[0].name), "Poster");
    // Sizes are fixed-point numbers with 16 bits of fraction, so 20 is stored as 20 << 16. The
    // width 0x00088000 is 8 and a half, in inches for US Letter.
    EXPECT_EQ(user[0].size.height, 20 << 16);
    EXPECT_EQ(user[0].size.width, 0x00088000) << "the US Letter width it started with";
    EXPECT_EQ(user[0].size.top, 12 << 16);
    EXPECT_EQ(user[0].size.bottom, 1 << 16);
    // The result is a position counted from 1 in the list of all sizes, and a new size is added at
    // its end. 0 is left to mean that the dialog was cancelled.
    EXPECT_EQ(index, lg_print_page_size_count()) << "the last of the list";
}

/* The job title that validation stores. */
std::string job_title()
{
    // The resource is fetched anew on each call, so the title is the one current at that moment.
    // "(none)" sets a missing resource apart from an empty title.
    Handle h = GetResource(0x53545220, -8189);
    return h ? pstring(reinterpret_cast<ConstStr255Param>(*h)) : "(none)";
}

TEST_F(PrintDialogsX, ValidationTitlesTheJobAfterTheFrontWindow)
{
    const Rect bounds{60, 60, 200, 300};
    // The -1 puts the window in front of all others. Events are then pumped for a moment before
    // the test asks which window is in front.
    WindowPtr w = NewWindow(nullptr, &bounds, PStr("Model 1"), true, documentProc, reinterpret_cast<WindowPtr>(-1),
                            false, 0);
    ASSERT_NE(w, nullptr);
    x_pump(50);
    ASSERT_EQ(FrontWindow(), w);
    THPrint h = record();
    // False means that the record needed no change. The title is stored all the same, so it does
    // not depend on the record being out of date.
    EXPECT_FALSE(PrValidate(h));
    EXPECT_EQ(job_title(), "Model 1");
    SetWTitle(w, PStr(""));
    EXPECT_FALSE(PrValidate(h));
    EXPECT_EQ(job_title(), "Untitled") << "an empty title";
    DisposeWindow(w);
    DisposeHandle(reinterpret_cast<Handle>(h));
}

TEST_F(PrintDialogsX, AJobWithoutAPrinterStopsWithTheAlert)
{
    THPrint h = record();
    // The steps are queued before PrOpenDoc, since the alert runs inside that call and would
    // otherwise wait for a click that never comes.
    act({wait_for(1), shot(picture("no_printer.png")), ok_alert()});
    TPPrPort port = PrOpenDoc(h, nullptr, nullptr);
    done();
    // The error has to be read before PrCloseDoc, so that it is the one from opening. The document
    // is closed even though it could not be opened for printing.
    EXPECT_EQ(PrError(), -27);
    PrCloseDoc(port);
    const std::vector<Shown> seen = shown();
    ASSERT_EQ(seen.size(), 1u) << "one alert";
    ASSERT_FALSE(seen[0].texts.empty());
    EXPECT_EQ(seen[0].texts[0], "OK");
    /* Its text is the stop alert's parameters. */
    Handle *params = lg_dialog_dastrings();
    ASSERT_NE(params[0], nullptr);
    ASSERT_NE(params[1], nullptr);
    EXPECT_EQ(pstring(reinterpret_cast<ConstStr255Param>(*params[0])), "No printer selected.");
    EXPECT_EQ(pstring(reinterpret_cast<ConstStr255Param>(*params[1])),
              "Please select a printer from the Print dialog.");
    EXPECT_EQ(read_file(std::string(std::getenv("HOME")) + "/job.ps"), "") << "nothing printed anywhere";
    DisposeHandle(reinterpret_cast<Handle>(h));
}

/* A dialog run by PrDlgMain as a print dialog is: its init procedure
 * builds it with two buttons, its item procedure ends it on the second;
 * its filter looks at the loop's state while the dialog runs. */
struct LoopSeen {
    std::vector<std::string> calls;
    DialogPtr dialog = nullptr;
    bool do_it = true;
    // The filter runs for many events, but the state is looked at on its first call only. The test
    // also checks this flag, so that a filter that never ran is told apart from a state that was
    // wrong.
    bool checked = false;
    bool visible = false, modal = false, registered = false;
};
// The dialog's procedures are plain function pointers and can carry no context, so they share this
// record. The test resets it before each run.
LoopSeen g_loop;

// Builds a dialog item list in memory. It opens with the number of items less one, so 0 1 means
// two. Each item is a four-byte placeholder, a rectangle with the high byte of each value first,
// the type, the title's length and the title.
Handle two_buttons()
{
    std::vector<UInt8> b = {0, 1};
    const auto item = [&b](SInt16 top, SInt16 left, const std::string &title) {
        for (int i = 0; i < 4; ++i)
            b.push_back(0);
        for (SInt16 v : {top, left, static_cast<SInt16>(top + 20), static_cast<SInt16>(left + 70)}) {
            b.push_back(static_cast<UInt8>(v >> 8));
            b.push_back(static_cast<UInt8>(v & 0xFF));
        }
        b.push_back(ctrlItem + btnCtrl);
        b.push_back(static_cast<UInt8>(title.size()));
        b.insert(b.end(), title.begin(), title.end());
        // Each item has to start at an even offset, so an odd title gets a pad byte: "First" with
        // five letters does, "Second" with six does not.
        if (title.size() % 2)
            b.push_back(0);
    };
    item(20, 20, "First");
    item(20, 110, "Second");
    Handle h = NewHandle(static_cast<Size>(b.size()));
    std::memcpy(*h, b.data(), b.size());
    return h;
}
Boolean loop_filter(DialogPtr d, EventRecord *, SInt16 *)
{
    if (!g_loop.checked) {
        g_loop.checked = true;
        g_loop.visible = reinterpret_cast<WindowPeek>(d)->visible != 0;
        // The modal window is compared with the dialog's own, and that one must exist: two null
        // values would be equal and pass for a match.
        g_loop.modal = gui_app_get(kGaModalWindow) == reinterpret_cast<std::intptr_t>(lg_window_gui_window(d)) &&
                       lg_window_gui_window(d) != nullptr;
        int top = -1;
        const LgFilterEntry *stack = lg_dialog_filter_stack(&top);
        // An index of 0 means that this filter is the only one on the stack while the loop runs.
        g_loop.registered = top == 0 && stack[0].dialog == d && stack[0].filter == &loop_filter;
    }
    // False leaves the event to the Dialog Manager, so the clicks still reach the buttons.
    return false;
}
// The first button is only recorded, and the loop has to go on after it. The second ends the loop,
// and fDoIt then decides what PrDlgMain returns.
void loop_items(TPPrDlg d, SInt16 item)
{
    g_loop.calls.push_back("item " + std::to_string(item));
    if (item == 2) {
        d->fDone = true;
        d->fDoIt = g_loop.do_it;
    }
}
// The record is cleared when it is allocated, so fDone starts out false. The dialog is created
// hidden: that the filter finds it visible shows that PrDlgMain brought it up.
TPPrDlg loop_init(THPrint h)
{
    g_loop.calls.push_back("init");
    auto *d = reinterpret_cast<TPPrDlg>(NewPtrClear(sizeof(TPrDlg)));
    const Rect bounds{100, 100, 160, 300};
    d->dlg = NewDialog(nullptr, &bounds, PStr(""), false, dBoxProc, reinterpret_cast<WindowPtr>(-1), false, 0,
                       two_buttons());
    g_loop.dialog = d->dlg;
    d->hPrintUsr = h;
    d->pFltrProc = &loop_filter;
    d->pItemProc = &loop_items;
    return d;
}

// Only the address is compared and the window itself is never read, so this may be asked about a
// dialog that has already been disposed of.
bool in_window_list(WindowPtr w)
{
    for (WindowPeek p = reinterpret_cast<WindowPeek>(WindowList); p; p = p->nextWindow)
        if (reinterpret_cast<WindowPtr>(p) == w)
            return true;
    return false;
}

TEST_F(PrintDialogsX, TheDialogLoopRunsUntilTheItemProcedureIsDone)
{
    GrafPtr before = nullptr;
    GetPort(&before);
    for (bool do_it : {true, false}) {
        SCOPED_TRACE(do_it);
        g_loop = LoopSeen{};
        g_loop.do_it = do_it;
        THPrint h = record();
        (*h)->iPrVersion = 1;
        // The record has just been given an old version, which validation would raise to 3. The
        // version therefore shows afterwards whether validation ran: 3 when the dialog was
        // confirmed, still 1 when it was not.
        act({wait_for(1), shot(picture(do_it ? "dialog_loop.png" : "dialog_loop_cancel.png")), click(1), click(2)});
        EXPECT_EQ(PrDlgMain(h, &loop_init), do_it);
        done();
        EXPECT_EQ(g_loop.calls, (std::vector<std::string>{"init", "item 1", "item 2"}));
        EXPECT_TRUE(g_loop.checked) << "the filter ran";
        EXPECT_TRUE(g_loop.visible) << "shown while it runs";
        EXPECT_TRUE(g_loop.modal) << "the display's modal window while it runs";
        EXPECT_TRUE(g_loop.registered) << "its filter registered while it runs";
        int top = -1;
        lg_dialog_filter_stack(&top);
        // -1 is the index of an empty stack, so the loop has removed the filter it registered,
        // whichever way the dialog ended.
        EXPECT_EQ(top, -1) << "deregistered";
        EXPECT_FALSE(in_window_list(g_loop.dialog)) << "disposed";
        GrafPtr after = nullptr;
        GetPort(&after);
        EXPECT_EQ(after, before) << "the port is restored";
        EXPECT_EQ((*h)->iPrVersion, do_it ? 3 : 1) << "validated only when confirmed";
        DisposeHandle(reinterpret_cast<Handle>(h));
    }
}

} // namespace
} // namespace lorvo_test
