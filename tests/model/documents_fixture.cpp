/*
 * Brings the editor's model up over the shell for one test, hands out documents and takes
 * everything down again. SetUp saves the current framework, which TearDown puts back. document()
 * enters what it builds in documents_, and close_documents() empties that list.
 * install_formalism() writes its file before opening the preferences, and the remaining helpers
 * read or reset the state of a view's window.
 */
#include "tests/model/documents_fixture.h"

#include "tests/common/test_support.h"
#include "tests/shell/graph_document.h"
#include "tests/shell/tool_choice.h"

#include "editor/model/stockage.h"
#include "editor/model/texttool.h"
#include "editor/shell/prefs.h"
#include "editor/shell/shell.h"

#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace lorvo_test {

void DocumentsTest::SetUp()
{
    ShellTest::SetUp();
    // A fatal failure in the base class only returns from that function, so it is looked for here
    // before the modules start.
    if (HasFatalFailure())
        return;
    /* The screen's rectangles, as the program's start-up reads them. */
    SqEnvironInit();
    start_graph_modules();
    /* The text tool's measuring port. */
    TtInit();
    FnInit();
    FiInit();
    framework_ = PfGetFrameWork();
    (void)take_messages();
}

void DocumentsTest::TearDown()
{
    // Documents are closed first, ahead of WiTerminate and TtEnd.
    close_documents();
    (void)FnFinLectureFichier(1);
    PfSetFrameWork(framework_);
    if (preferences_)
        PfClosePrefFile();
    WiTerminate();
    TtEnd();
    if (FrontWindow() || !HasFatalFailure())
        x_pump(50);
    ShellTest::TearDown();
}

void DocumentsTest::close_documents()
{
    // Each entry is popped before its close, so the list never keeps a closed document and a
    // second call finds nothing to do.
    while (!documents_.empty()) {
        Fichier *f = documents_.back();
        documents_.pop_back();
        /* No change left to ask about: the test's end is no user's
         * close. */
        if (f->file)
            f->file->modifSyntax = f->file->modifEsthe = 0;
        EXPECT_EQ(FiAskClose(f, nullptr), nullptr);
    }
}

Fichier *DocumentsTest::document(const std::string &nom, UInt32 date, const std::string &formalism, SInt16 echelle,
                                 const Rect *rect, UInt16 dernierePage)
{
    File *file = new_file(nom, date);
    Fichier *f = nullptr;
    EXPECT_EQ(FiCreateStructFichier(&f, file, dernierePage), noErr);
    FiAddInOpenFileList(f);
    // Listed before the sheet is built, so the document is still closed at the end if a later
    // expectation fails.
    documents_.push_back(f);
    MContext c;
    McInitMContextFromFichier(&c, f);
    McSetName(&c, PStr255("Page"));
    Formalism *fm = MFNewFormalism();
    EXPECT_NE(fm, nullptr);
    StrPCCpy(fm->nomInterne, formalism.c_str());
    hide_palette(fm);
    SInt16 p1 = 8, p2 = 8;
    Point ou = {0, 0};
    EXPECT_NE(FiCreerRacine(&c, nullptr, static_cast<UInt16>(echelle), rect, &ou, &p1, &p2, fm), nullptr);
    FiSetLock(f, 0);
    x_pump(20);
    return f;
}

File *DocumentsTest::new_file(const std::string &nom, UInt32 date)
{
    /* The model files free it with free(). */
    File *file = static_cast<File *>(std::calloc(1, sizeof(File)));
    // Names are cut to 63 characters. The copy below also takes the length byte, so "Page" moves 5
    // bytes.
    const P nomP(nom.substr(0, 63));
    std::memcpy(file->name, nomP.bytes, nomP.bytes[0] + 1u);
    (void)FSMakeFSSpec(0, 0, file->name, &file->spec);
    file->scriptCode = -1;
    FlInitDate(file, date);
    return file;
}

void DocumentsTest::install_formalism(const std::string &nom)
{
    SInt16 vref = 0;
    SInt32 dir = 0;
    ASSERT_EQ(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &vref, &dir), noErr);
    std::string texte;
    std::istringstream in(read_file(std::string(LORVO_SOURCE_DIR) + "/tests/protocol/fixtures/formalism_full.veko"));
    // Empty lines are dropped and the others end in a carriage return: "A", an empty line and "B"
    // become "A\rB\r".
    for (std::string l; std::getline(in, l);)
        if (!l.empty())
            texte += l + "\r";
    texte += "WI(-1,100,40,10,360,560,0,0,5,5)\r";
    FSSpec s{};
    (void)FSMakeFSSpec(vref, dir, P(nom), &s);
    (void)FSpDelete(&s);
    // Creation fails on a file that already exists, hence the delete just before, whose error is
    // ignored because there may be nothing to delete.
    ASSERT_EQ(FSpCreate(&s, kFlCreateur, kFlTypeFormalisme, 0), noErr);
    SInt16 ref = 0;
    ASSERT_EQ(FSpOpenDF(&s, fsRdWrPerm, &ref), noErr);
    SInt32 n = static_cast<SInt32>(texte.size());
    ASSERT_EQ(FSWrite(ref, &n, texte.data()), noErr);
    FSClose(ref);
    PfInit();
    (void)PfOpenPrefFile();
    // Set ahead of the checks below, which return on failure, so that TearDown closes the
    // preferences either way.
    preferences_ = true;
    SInt16 v = 0;
    SInt32 d = 0;
    PfGetPrefDir(&v, &d);
    ASSERT_EQ(v, vref);
    ASSERT_EQ(d, dir);
}

void DocumentsTest::validate(Fenetre *vue)
{
    GrafPtr avant = nullptr;
    GetPort(&avant);
    // ValidRect works on the current port, so the window's port is set for the call and the
    // previous one restored.
    SetPort(FnGetWindow(vue));
    ValidRect(&FnGetWindow(vue)->portRect);
    SetPort(avant);
}

// The window keeps its update region in global coordinates. A copy is shifted back by the global
// position of the local origin: with the origin at h 40, v 60, a box "60 40 70 50" becomes "0 0 10
// 10". The caller must dispose of the returned region.
RgnHandle DocumentsTest::invalid(Fenetre *vue)
{
    GrafPtr avant = nullptr;
    GetPort(&avant);
    SetPort(FnGetWindow(vue));
    Point origine = {0, 0};
    LocalToGlobal(&origine);
    SetPort(avant);
    RgnHandle r = NewRgn();
    CopyRgn(reinterpret_cast<WindowPeek>(FnGetWindow(vue))->updateRgn, r);
    OffsetRgn(r, static_cast<SInt16>(-origine.h), static_cast<SInt16>(-origine.v));
    return r;
}

std::string DocumentsTest::invalid_box(Fenetre *vue)
{
    RgnHandle r = invalid(vue);
    const std::string t = EmptyRgn(r) ? std::string() : rect_text((**r).rgnBBox);
    DisposeRgn(r);
    return t;
}

std::string rect_text(const Rect &r)
{
    return std::to_string(r.top) + " " + std::to_string(r.left) + " " + std::to_string(r.bottom) + " " +
           std::to_string(r.right);
}

void DocumentsTest::forget(Fichier *f)
{
    documents_.erase(std::remove(documents_.begin(), documents_.end(), f), documents_.end());
}

std::string DocumentsTest::title_of(Fenetre *vue)
{
    Str255 t;
    t[0] = 0;
    GetWTitle(window_of(vue), t);
    return from_p(t);
}

} // namespace lorvo_test
