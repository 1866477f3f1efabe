/* The editor's print record, its page size and validation, and the
 * line-width comment, through the real Print Manager. The page set-up and
 * the job with their dialogs are printed from a model's graph window by
 * the shell's suite of a printed model; here the shell's alert and console
 * are the test's, and the Window Manager's X side (which a suite without
 * a display cannot start) answers no window. */
#include "tests/print/postscript_support.h"

#include "editor/shell/impression.h"
#include "toolbox/ui/window.h"

#include <mac/Memory.h>
#include <mac/Printing.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;

} // namespace

gui_window *lg_window_gui_window(WindowPtr)
{
    return nullptr;
}

/* The graph window that draws a job's pages links the whole shell; no job
 * is printed here. */
SInt16 WiDrawStuff(SInt16 page)
{
    ADD_FAILURE() << "no page is drawn in this suite";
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

TEST_F(EditorPrintingTest, TheRecordItsPageSizeAndItsValidation)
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
