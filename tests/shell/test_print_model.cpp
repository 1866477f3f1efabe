/* A model printed as its user prints it: a document opened from a
 * formalism file into a real graph window, File > Page Setup and
 * File > Print through the real Print Manager, print dialogs, print driver
 * and PostScript generator, the dialogs clicked with xdotool, the job sent
 * to a file and read back with Ghostscript. */
#include "tests/print/dialog_typist.h"
#include "tests/print/postscript_support.h"
#include "tests/shell/shell_test_support.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/liste.h"
#include "editor/model/modelfile.h"
#include "editor/model/objet.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"
#include "editor/shell/drawing.h"
#include "editor/shell/forms.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/impression.h"
#include "editor/shell/tools.h"
#include "toolbox/print/print.h"
#include "toolbox/print/spool.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/standard_file.h"

#include <mac/Files.h>
#include <mac/Printing.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

std::string g_answer_path;
const char *answer_file(const lg_darudivo_file_request *)
{
    return g_answer_path.c_str();
}

/* The formalism file that File > New reads: the Petri net formalism of the
 * protocol's fixtures and its main view. */
std::string formalism_text()
{
    std::string text = read_file(std::string(LORVO_SOURCE_DIR) + "/tests/protocol/fixtures/formalism_full.veko");
    for (char &c : text)
        if (c == '\n')
            c = '\r';
    return text + "WI(-1,100,40,10,400,560,0,0,5,5)\r";
}

class PrintModel : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (HasFatalFailure())
            return;
        static const bool definitions = (lg_control_init(), true);
        (void)definitions;
        WiInit();
        static const bool outils = (ClInit(), DrInit(), FoInstalle(), true);
        (void)outils;
        /* Printing as the program starts it, with no spooler to answer:
         * the jobs go to a file. */
        lg_device_init();
        lg_device_init_drivers();
        ::setenv("CUPS_SERVER", dir_.file("none.sock").c_str(), 1);
        lg_base_set_values(kLgCatPrinting, static_cast<int>(lg_spool_path::printcap), dir_.file("printcap").c_str(),
                           0);
        lg_spool_reset();
        lg_print_driver_reset();
        lg_print_forget_printers();
        lg_print_forget_default();
        lg_print_forget_page_sizes();
        PriInit();
        g_answer_path = dir_.file("model.ps");
        lg_darudivo_file_dialog_callback(&answer_file);
        typist_.watch(x_display());

        /* File > New: the formalism file opened as a new model. */
        FSSpec spec{};
        const OSErr made = FSMakeFSSpec(0, 0, reinterpret_cast<ConstStr255Param>("\x0Bpetri-print"), &spec);
        ASSERT_TRUE(made == noErr || made == fnfErr) << made;
        FSpDelete(&spec);
        ASSERT_EQ(FSpCreate(&spec, kFlCreateur, kFlTypeFormalisme, 0), noErr);
        SInt16 ref = 0;
        ASSERT_EQ(FSpOpenDF(&spec, fsRdWrPerm, &ref), noErr);
        const std::string text = formalism_text();
        SInt32 count = static_cast<SInt32>(text.size());
        ASSERT_EQ(FSWrite(ref, &count, text.data()), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
        spec_ = spec;
        McInitMContext(&contexte_);
        ASSERT_EQ(FlOpenFile(&contexte_, 0, &spec), noErr) << take_console();
        fichier_ = McGetFichier(&contexte_);
        ASSERT_NE(fichier_, nullptr);
        FiAddInOpenFileList(fichier_);
        ASSERT_NE(FiGetMainPage(fichier_), nullptr);
        x_pump(150);
        (void)take_console();
    }
    void TearDown() override
    {
        typist_.done();
        /* The console's window is the model fixture's own record, measured
         * over the fixture's memory after it: the context there forgets the
         * document before it goes. */
        McInitMContext(&contexte_);
        if (fichier_)
            (void)FiAskClose(fichier_, nullptr);
        FSpDelete(&spec_);
        lg_darudivo_file_dialog_callback(nullptr);
        PriEnd();
        lg_print_driver_reset();
        lg_spool_reset();
        ::unsetenv("CUPS_SERVER");
        x_pump(50);
        WiTerminate();
        ShellTest::TearDown();
    }
    THPrint record() { return reinterpret_cast<THPrint>(FlGetHPrint(FiGetFile(fichier_))); }
    /* A place of the Petri net at the model point (h, v), as the platform
     * would make it; its rectangle. */
    Rect place(int ident, int h, int v)
    {
        const std::string id = std::to_string(ident);
        for (const std::string &line : {"CN(7:Place12," + id + ")",
                                        "PO(" + id + "," + std::to_string(h) + "," + std::to_string(v) + ")"}) {
            g_CommandFrom = kFromPlatform;
            std::vector<char> copie(line.begin(), line.end());
            EXPECT_EQ(DaReceptionMessage(&contexte_, copie.data(), static_cast<SInt32>(copie.size())), noErr)
                << line << "\n" << take_console();
        }
        g_CommandFrom = kFromUser;
        Rect r{};
        for (Objet o : ListeCopieDe<Objet>(FiGetMainPage(fichier_)->noeuds))
            if (ObGetIdent(o) == static_cast<UInt32>(ident))
                ObGetRect(&r, o);
        EXPECT_GT(r.right, r.left) << "place " << ident;
        return r;
    }
    /* Whether the page shows ink within three pixels of the point. */
    static bool ink_near(const RenderedPage &page, int x, int y)
    {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (page.dark(x + dx, y + dy))
                    return true;
        return false;
    }
    /* The rectangle r of the page's own coordinates, where the rendered
     * paper shows it: the paper starts left of and above the page. */
    static void expect_drawn(const RenderedPage &page, const Rect &r, const Rect &paper, const char *what)
    {
        const int x0 = -paper.left, y0 = -paper.top;
        const int midh = (r.left + r.right) / 2, midv = (r.top + r.bottom) / 2;
        EXPECT_TRUE(ink_near(page, x0 + midh, y0 + r.top)) << what << ": the top of the outline";
        EXPECT_TRUE(ink_near(page, x0 + r.left, y0 + midv)) << what << ": the left of the outline";
        EXPECT_TRUE(ink_near(page, x0 + midh, y0 + r.bottom - 1)) << what << ": the bottom of the outline";
    }
    static Rect moved(const Rect &r, int dh, int dv)
    {
        return Rect{static_cast<SInt16>(r.top - dv), static_cast<SInt16>(r.left - dh),
                    static_cast<SInt16>(r.bottom - dv), static_cast<SInt16>(r.right - dh)};
    }

    MContext contexte_{};
    Fichier *fichier_ = nullptr;
    TempDir dir_;
    FSSpec spec_{};
    DialogTypist typist_;
};

TEST_F(PrintModel, PageSetupInLandscapeThenPrintToAFile)
{
    const Rect node = place(15, 300, 200);
    THPrint h = record();
    ASSERT_NE(h, nullptr) << "File > New gives the model a print record";
    EXPECT_LT((*h)->prInfo.rPage.right, (*h)->prInfo.rPage.bottom) << "a new model prints in portrait";

    /* File > Page Setup: landscape, then Cancel leaves the record. */
    const TPrint before = **h;
    typist_.act({wait_for(1), click(kSetupTitle), click(kLandscape), keys("Escape")});
    FiFormatImpression(fichier_);
    typist_.done();
    EXPECT_EQ(std::memcmp(&(*h)->prInfo, &before.prInfo, sizeof before.prInfo), 0);
    EXPECT_EQ((*h)->prStl.wDev, before.prStl.wDev);

    /* File > Page Setup: landscape, OK. */
    typist_.act({wait_for(1), shot(picture("model_page_setup.png")), click(kSetupTitle), click(kLandscape),
                 click(kSetupOK)});
    FiFormatImpression(fichier_);
    typist_.done();
    EXPECT_GT((*h)->prInfo.rPage.right, (*h)->prInfo.rPage.bottom) << "landscape: wider than high";
    Point size{};
    EXPECT_EQ(FiGetTaillePapier(&size, fichier_), 1);
    EXPECT_EQ(size.h, (*h)->prInfo.rPage.right);

    /* File > Print: the job dialog, then the file. */
    typist_.act({wait_for(1), shot(picture("model_print.png")), click(kJobTitle), click(kJobPrint)});
    FiImprimer(fichier_);
    typist_.done();
    const std::vector<Shown> seen = typist_.shown();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].texts[kJobPrint - 1], "Save") << "without a printer the job goes to a file";

    const std::string ps = read_file(g_answer_path);
    ASSERT_FALSE(ps.empty()) << take_console();
    EXPECT_EQ(count_of(ps, "%%Page: "), 1u);
    Str255 nom;
    FiGetNom(nom, fichier_);
    ASSERT_GT(nom[0], 0);
    const std::string title = "%%Title: " + std::string(reinterpret_cast<const char *>(nom + 1), nom[0]) + "\n";
    EXPECT_NE(ps.find(title), std::string::npos) << "the job is named after the document\n" << ps.substr(0, 400);
    const std::vector<RenderedPage> pages = render_postscript(ps, dir_, "landscape");
    ASSERT_EQ(pages.size(), 1u);
    (void)run_command("convert " + dir_.file("landscape-1.ppm") + " '" + picture("model_page.png") + "'");
    EXPECT_GT(pages[0].width, pages[0].height);
    expect_drawn(pages[0], node, (*h)->rPaper, "the place");
    /* Nothing where the model has nothing. */
    const int x0 = -(*h)->rPaper.left, y0 = -(*h)->rPaper.top;
    EXPECT_FALSE(ink_near(pages[0], x0 + 600, y0 + 400));
}

TEST_F(PrintModel, AModelOfTwoByThreePagesPrintsSixPages)
{
    Point paper{};
    ASSERT_EQ(FiGetTaillePapier(&paper, fichier_), 1);
    ASSERT_GT(paper.h, 0);
    ASSERT_GT(paper.v, 0);
    const Rect first = place(15, 100, 100);
    const Rect last = place(16, paper.h + 150, 2 * paper.v + 200);
    EXPECT_EQ(FeGetRealNumberOfPages(FiGetMainPage(fichier_)), 6);

    typist_.act({wait_for(1), click(kJobTitle), click(kJobPrint)});
    FiImprimer(fichier_);
    typist_.done();
    const std::string ps = read_file(g_answer_path);
    EXPECT_EQ(count_of(ps, "%%Page: "), 6u) << take_console();
    EXPECT_EQ(bounding_box_count(ps, dir_), 6u);
    const std::vector<RenderedPage> pages = render_postscript(ps, dir_, "six");
    ASSERT_EQ(pages.size(), 6u);
    THPrint h = record();
    EXPECT_LT(pages[0].width, pages[0].height);
    expect_drawn(pages[0], first, (*h)->rPaper, "page 1");
    /* Pages go across, then down: the sixth is the second column of the
     * third row. */
    /* The job validated the record, which may have grown the page (728
     * of the default record becomes 730): its pages are the new size. */
    Point printed{};
    ASSERT_EQ(FiGetTaillePapier(&printed, fichier_), 1);
    expect_drawn(pages[5], moved(last, printed.h, 2 * printed.v), (*h)->rPaper, "page 6");
    const auto ink_of = [&](std::size_t i, int step) {
        int ink = 0;
        for (int y = 0; y < pages[i].height; y += step)
            for (int x = 0; x < pages[i].width; x += step)
                ink += pages[i].dark(x, y);
        return ink;
    };
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_EQ(ink_of(i, 2), 0) << "page " << i + 1 << " is blank";
    /* One place on each, drawn with lines of one width whatever the page. */
    EXPECT_GT(ink_of(0, 1), 0);
    EXPECT_EQ(ink_of(0, 1), ink_of(5, 1)) << "the first and the last page draw their places alike";
}

/* The job dialog as the user fills it: the pages the job holds, the
 * copies left to the spooler, a cancel that prints nothing. */
TEST_F(PrintModel, TheUsersRangeAndCopiesBoundTheJobAndCancelPrintsNothing)
{
    Point paper{};
    ASSERT_EQ(FiGetTaillePapier(&paper, fichier_), 1);
    (void)place(15, 100, 100);
    const Rect last = place(16, paper.h + 150, 2 * paper.v + 200);
    ASSERT_EQ(FeGetRealNumberOfPages(FiGetMainPage(fichier_)), 6);
    const struct {
        const char *what;
        std::vector<Step> steps;
        std::size_t pages;    /* in the file; 0: no file */
        bool last_shows_node; /* the job's last page is the model's sixth */
        SInt16 copies;
    } cases[] = {
        {"pages 2 to 3", {click(kFromField), keys("2"), click(kToField), keys("3"), click(kJobPrint)}, 2, false, 1},
        {"pages 5 to 9, past the end", {click(kFromField), keys("5"), click(kToField), keys("9"), click(kJobPrint)}, 2,
         true, 1},
        {"three copies", {keys("3"), click(kJobPrint)}, 6, true, 3},
        {"cancelled", {keys("Escape")}, 0, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(g_answer_path.c_str());
        std::vector<Step> steps = {wait_for(1), click(kJobTitle)};
        steps.insert(steps.end(), c.steps.begin(), c.steps.end());
        typist_.act(steps);
        FiImprimer(fichier_);
        typist_.done();
        const std::string ps = read_file(g_answer_path);
        if (c.pages == 0) {
            EXPECT_EQ(ps, "");
            continue;
        }
        EXPECT_EQ(count_of(ps, "%%Page: "), c.pages);
        /* One document, whatever the copies: the spooler makes them. */
        EXPECT_EQ(count_of(ps, "%%EOF"), 1u);
        EXPECT_EQ((*record())->prXInfo.iRowBytes, c.copies);
        /* The editor sends exactly the pages to print. */
        EXPECT_EQ((*record())->prJob.iFstPage, 1);
        EXPECT_EQ((*record())->prJob.iLstPage, 9999);
        const std::vector<RenderedPage> pages = render_postscript(ps, dir_, "range");
        ASSERT_EQ(pages.size(), c.pages);
        if (c.last_shows_node) {
            Point printed{};
            ASSERT_EQ(FiGetTaillePapier(&printed, fichier_), 1);
            expect_drawn(pages.back(), moved(last, printed.h, 2 * printed.v), (*record())->rPaper,
                         "the last page");
        }
    }
}

TEST_F(PrintModel, WithoutADocumentNothingIsShownAndNothingPrints)
{
    FiFormatImpression(nullptr);
    FiImprimer(nullptr);
    const std::string console = take_console();
    EXPECT_NE(console.find("Fi FormatImpression:pFichier==NULL"), std::string::npos) << console;
    EXPECT_NE(console.find("Fi Imprimer:pFichier==NULL"), std::string::npos) << console;
    EXPECT_TRUE(typist_.shown().empty()) << "no dialog";
    EXPECT_EQ(read_file(g_answer_path), "");
}

TEST_F(PrintModel, TheDocumentsStartUpReadiesTheLineWidthComment)
{
    PriEnd();
    PriCommentLineWidth();
    EXPECT_NE(take_console().find("g_largeur==NULL"), std::string::npos) << "the data went with PriEnd";
    FiInit();
    PriCommentLineWidth();
    EXPECT_EQ(take_console().find("g_largeur==NULL"), std::string::npos);
}

/* The record PriCreer makes, its paper size and its validation. */
TEST_F(PrintModel, TheRecordItsPageSizeAndItsValidation)
{
    Handle made = nullptr;
    ASSERT_EQ(PriCreer(&made), noErr);
    THPrint h = reinterpret_cast<THPrint>(made);
    Point size{};
    PriGetTaillePapier(&size, h);
    EXPECT_EQ(size.v, 728) << "the default record's Letter page, as the System file holds it";
    EXPECT_EQ(size.h, 552);
    PriGetTaillePapier(&size, nullptr);
    EXPECT_EQ(size.v, 0);
    EXPECT_EQ(size.h, 0);
    EXPECT_FALSE(PriValidate(h));
    PriGetTaillePapier(&size, h);
    EXPECT_EQ(size.v, 730) << "recomputed by validation";
    (*h)->iPrVersion = 1;
    EXPECT_TRUE(PriValidate(h));
    EXPECT_EQ((*h)->iPrVersion, 3);
    DisposeHandle(made);
}

std::vector<std::string> g_comments;
void record_comment(SInt16 kind, SInt16 size, Handle data)
{
    const auto *d = reinterpret_cast<const SInt16 *>(*data);
    g_comments.push_back(std::to_string(kind) + " " + std::to_string(size) + " " + std::to_string(d[0]) + "/" +
                         std::to_string(d[1]));
}

/* The line-width comment a printed graph window sends: it undoes the last
 * width, then sets a quarter. The port's comment procedure is the test's
 * own, as a picture or the printing port would take the comment. */
TEST_F(PrintModel, TheLineWidthCommentUndoesTheLastAndSetsAQuarter)
{
    static char port_storage[sizeof(GrafPort)];
    GrafPtr port = reinterpret_cast<GrafPtr>(port_storage);
    GrafPtr saved = nullptr;
    GetPort(&saved);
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
    SetPort(saved);
}

} // namespace
} // namespace lorvo_test
