/* Shared by the documents' suites over the whole editor as the program links
 * it: the shell started on the display, the views, documents and projects
 * started afresh, and documents of a name of their own, each with its main
 * sheet in a real graph window. Each test runs with its own HOME (the
 * suites' main), where the preferences folder is made. */
#ifndef LORVO_TESTS_MODEL_DOCUMENTS_FIXTURE_H
#define LORVO_TESTS_MODEL_DOCUMENTS_FIXTURE_H

#include "tests/shell/shell_test_support.h"

#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/objet.h"
#include "editor/model/projet.h"
#include "editor/model/pstring.h"
#include "editor/protocol/mcontext.h"

#include <string>
#include <vector>

namespace lorvo_test {

/* A Pascal copy of a C string. */
struct PStr255 {
    Str255 s;
    explicit PStr255(const char *c) { StrPCCpy(s, c); }
    operator ConstStr255Param() const { return s; }
};

std::string rect_text(const Rect &r);

class DocumentsTest : public ShellTest {
protected:
    void SetUp() override;
    /* Every document a test left open closed without a question, its
     * windows gone, and the platform's framework as it was. */
    void TearDown() override;

    /* An open document whose file has that name and date, its main sheet
     * "Page" over a new formalism of that internal name shown from the
     * sheet's top-left corner in a real graph window (at that scale, in
     * that rectangle, else the default one at 100), its last page number
     * given, unlocked; it is closed at the end of the test. */
    Fichier *document(const std::string &nom, UInt32 date = 0, const std::string &formalism = "PN",
                      SInt16 echelle = 100, const Rect *rect = nullptr, UInt16 dernierePage = 1);
    /* A file record of that name and date, in HOME, as the model files
     * make it when they open a file; the document it is given to frees it. */
    static File *new_file(const std::string &nom, UInt32 date = 0);
    /* The view's window's update region emptied; then what is invalid in
     * it, in its own coordinates, and the bounding box of that ("" when
     * nothing is). */
    static void validate(Fenetre *vue);
    static RgnHandle invalid(Fenetre *vue);
    static std::string invalid_box(Fenetre *vue);
    /* The formalism file of the suites (the protocol's full formalism,
     * whose sheets show in text windows) put in the preferences folder of
     * HOME under that name, and the preferences opened over that folder;
     * they are closed at the end of the test. */
    void install_formalism(const std::string &nom);
    /* Every document still open closed, newest first, without a question. */
    void close_documents();
    /* The document is no longer the fixture's to close. */
    void forget(Fichier *f);
    /* The window of the view: a real graph window. */
    static WindowPtr window_of(Fenetre *vue) { return FnGetWindow(vue); }
    /* The title of the view's window as the Window Manager holds it. */
    static std::string title_of(Fenetre *vue);

    std::vector<Fichier *> documents_;

private:
    SInt16 framework_ = 0;
    bool preferences_ = false;
};

} // namespace lorvo_test

#endif
