/* The editor printing a model: its print record, page set-up, validation,
 * the job with its page range and copies, and the line-width comment,
 * through the real Print Manager, print driver and generator. The graph
 * window that draws a page, the shell's alert and console, and the dialogs
 * that need the Dialog Manager are the test's. */
#include "tests/print/postscript_support.h"

#include "editor/shell/impression.h"
#include "toolbox/ui/dialog.h"
#include "toolbox/ui/window.h"

#include <mac/Dialogs.h>
#include <mac/Memory.h>
#include <mac/Printing.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;
/* What the job dialog's user does: accept or cancel, and the range. */
bool g_accept = true;
SInt16 g_first = 1, g_last = 9999;

void dialog_items(TPPrDlg d, SInt16)
{
    d->fDone = true;
    d->fDoIt = g_accept;
    if (g_accept) {
        (*d->hPrintUsr)->prJob.iFstPage = g_first;
        (*d->hPrintUsr)->prJob.iLstPage = g_last;
    }
}

TPPrDlg test_dialog(THPrint h, const char *name)
{
    g_calls.push_back(name);
    static char storage[512];
    auto *d = reinterpret_cast<TPPrDlg>(NewPtrClear(sizeof(TPrDlg)));
    d->dlg = reinterpret_cast<DialogPtr>(storage);
    d->hPrintUsr = h;
    d->pItemProc = &dialog_items;
    return d;
}

} // namespace

/* The dialogs' records, in place of the stops that wait for the Dialog
 * Manager. */
TPPrDlg lg_print_prjobinit(THPrint h)
{
    return test_dialog(h, "job dialog");
}
TPPrDlg lg_print_prstlinit(THPrint h)
{
    return test_dialog(h, "page setup dialog");
}
gui_window *lg_window_gui_window(WindowPtr)
{
    return nullptr;
}

/* The graph windows draw the page: a bar as long as the page number. */
SInt16 WiDrawStuff(SInt16 page)
{
    g_calls.push_back("draw " + std::to_string(page));
    const Rect r{10, 10, 30, static_cast<SInt16>(10 + 20 * page)};
    PaintRect(&r);
    return static_cast<SInt16>(page - 1);
}
void SqAlert(ConstStr255Param texte)
{
    g_calls.push_back(std::string("alert ") + std::string(reinterpret_cast<const char *>(texte + 1), texte[0]));
}
void TxPutErrorMessage(const char *message)
{
    g_calls.push_back(std::string("console ") + message);
}
void AfficheNb(const char *libelle, SInt32 nombre)
{
    g_calls.push_back(std::string("console ") + libelle + std::to_string(nombre));
}

namespace lorvo_test {
namespace {

void fake_modaldialog(ModalFilterUPP, SInt16 *item)
{
    *item = 1;
}
void fake_showwindow(WindowPtr) {}
void fake_disposedialog(DialogPtr) {}
WindowPtr fake_newwindow(void *, const Rect *, ConstStr255Param title, Boolean, SInt16, WindowPtr, Boolean, SInt32)
{
    g_calls.push_back("window " + pstring(title));
    static char window[512];
    return reinterpret_cast<WindowPtr>(window);
}
void fake_disposewindow(WindowPtr)
{
    g_calls.push_back("window gone");
}

std::vector<std::string> g_comments;
void record_comment(SInt16 kind, SInt16 size, Handle data)
{
    const auto *d = reinterpret_cast<const SInt16 *>(*data);
    g_comments.push_back(std::to_string(kind) + " " + std::to_string(size) + " " + std::to_string(d[0]) + "/" +
                         std::to_string(d[1]));
}

class EditorPrintingTest : public PostScriptTest {
protected:
    void SetUp() override
    {
        PostScriptTest::SetUp();
        g_calls.clear();
        g_accept = true;
        g_first = 1;
        g_last = 9999;
        slot_of(0xA991) = as_proc(&fake_modaldialog);
        slot_of(0xA915) = as_proc(&fake_showwindow);
        slot_of(0xA983) = as_proc(&fake_disposedialog);
        slot_of(0xA913) = as_proc(&fake_newwindow);
        slot_of(0xA914) = as_proc(&fake_disposewindow);
        PriInit();
    }
    void TearDown() override
    {
        PriEnd();
        PostScriptTest::TearDown();
    }
    /* A record from PriCreer, printing to out.ps. */
    THPrint model_record()
    {
        Handle h = nullptr;
        EXPECT_EQ(PriCreer(&h), noErr);
        THPrint p = reinterpret_cast<THPrint>(h);
        lg_darudivo_tprint_set_characteristics(p, 0x0004, 0, &spec_, nullptr, nullptr);
        return p;
    }
};

TEST_F(EditorPrintingTest, AModelOfSixPagesPrintsSixPages)
{
    THPrint h = model_record();
    EXPECT_TRUE(PriImprimer(h, reinterpret_cast<ConstStr255Param>("\x05Model"), 6));
    const std::string ps = read_file(output_path());
    EXPECT_EQ(count_of(ps, "%%Page: "), 6u);
    EXPECT_EQ(bounding_boxes(ps), 6u);
    EXPECT_EQ(g_calls.front(), "window Model");
    EXPECT_EQ(g_calls.back(), "window gone");
    /* The editor sends exactly the pages to print. */
    EXPECT_EQ((*h)->prJob.iFstPage, 1);
    EXPECT_EQ((*h)->prJob.iLstPage, 9999);
    DisposeHandle(reinterpret_cast<Handle>(h));
}

TEST_F(EditorPrintingTest, TheUsersRangeAndTheModelsLastPageBoundTheJob)
{
    const struct {
        SInt16 first, last, model_last;
        std::vector<std::string> drawn;
    } cases[] = {
        {2, 3, 6, {"draw 2", "draw 3"}},
        {2, 9999, 3, {"draw 2", "draw 3"}},
        {4, 2, 6, {}},
    };
    for (const auto &c : cases) {
        g_calls.clear();
        g_first = c.first;
        g_last = c.last;
        THPrint h = model_record();
        EXPECT_TRUE(PriImprimer(h, reinterpret_cast<ConstStr255Param>("\x01M"), c.model_last));
        std::vector<std::string> drawn;
        for (const std::string &s : g_calls)
            if (s.rfind("draw ", 0) == 0)
                drawn.push_back(s);
        EXPECT_EQ(drawn, c.drawn) << c.first << "-" << c.last;
        /* One document, whatever the range. */
        const std::string ps = read_file(output_path());
        EXPECT_EQ(count_of(ps, "%%EOF"), 1u);
        EXPECT_EQ(count_of(ps, "%%Page: "), c.drawn.size());
        DisposeHandle(reinterpret_cast<Handle>(h));
    }
}

TEST_F(EditorPrintingTest, CopiesAreTheSpoolersAndPrintOnce)
{
    THPrint h = model_record();
    (*h)->prXInfo.iRowBytes = 3;
    (*h)->prJob.iCopies = 3;
    EXPECT_TRUE(PriImprimer(h, reinterpret_cast<ConstStr255Param>("\x01M"), 1));
    EXPECT_EQ(count_of(read_file(output_path()), "%%EOF"), 1u);
    DisposeHandle(reinterpret_cast<Handle>(h));
}

TEST_F(EditorPrintingTest, ACancelledJobIsFalseAndPrintsNothing)
{
    g_accept = false;
    THPrint h = model_record();
    EXPECT_FALSE(PriImprimer(h, reinterpret_cast<ConstStr255Param>("\x01M"), 3));
    EXPECT_EQ(read_file(output_path()), "");
    EXPECT_FALSE(PriImprimer(nullptr, reinterpret_cast<ConstStr255Param>("\x01M"), 3));
    DisposeHandle(reinterpret_cast<Handle>(h));
}

TEST_F(EditorPrintingTest, WithoutAPrinterTheJobIsFalse)
{
    Handle raw = nullptr;
    ASSERT_EQ(PriCreer(&raw), noErr);
    THPrint h = reinterpret_cast<THPrint>(raw);
    slot_of(0xA98B) = as_proc(+[](ConstStr255Param, ConstStr255Param, ConstStr255Param, ConstStr255Param) {});
    slot_of(0xA986) = as_proc(+[](SInt16, ModalFilterUPP) -> SInt16 { return 1; });
    EXPECT_FALSE(PriImprimer(h, reinterpret_cast<ConstStr255Param>("\x01M"), 3));
    for (const std::string &s : g_calls)
        EXPECT_NE(s.rfind("alert", 0), 0u) << s;
    DisposeHandle(raw);
}

TEST_F(EditorPrintingTest, TheRecordItsPageSizeAndItsSetUp)
{
    THPrint h = model_record();
    Point size{};
    PriGetTaillePapier(&size, h);
    EXPECT_EQ(size.v, 728);
    EXPECT_EQ(size.h, 552);
    PriGetTaillePapier(&size, nullptr);
    EXPECT_EQ(size.v, 0);
    EXPECT_EQ(size.h, 0);
    EXPECT_FALSE(PriValidate(h));
    PriGetTaillePapier(&size, h);
    EXPECT_EQ(size.v, 730);
    EXPECT_TRUE(PriFormatImpression(h));
    g_accept = false;
    EXPECT_FALSE(PriFormatImpression(h));
    EXPECT_EQ(PrError(), 0) << "PrClose clears the abort";
    (*h)->iPrVersion = 1;
    EXPECT_TRUE(PriValidate(h));
    EXPECT_EQ((*h)->iPrVersion, 3);
    DisposeHandle(reinterpret_cast<Handle>(h));
}

TEST_F(EditorPrintingTest, TheLineWidthCommentUndoesTheLastAndSetsAQuarter)
{
    static char port_storage[sizeof(GrafPort)];
    GrafPtr port = reinterpret_cast<GrafPtr>(port_storage);
    OpenPort(port);
    QDProcs procs;
    SetStdProcs(&procs);
    procs.commentProc = reinterpret_cast<ProcPtr>(&record_comment);
    port->grafProcs = &procs;
    g_comments.clear();
    PriCommentLineWidth();
    PriCommentLineWidth();
    EXPECT_EQ(g_comments, (std::vector<std::string>{"182 4 1/1", "182 4 1/4", "182 4 4/1", "182 4 1/4"}));
    port->grafProcs = nullptr;
    ClosePort(port);
}

} // namespace
} // namespace lorvo_test
