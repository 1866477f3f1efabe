/* Shared by the documents' suites: the console of the model's tests, the
 * documents' fakes reset, and the modules of views, documents and projects
 * started afresh. */
#ifndef LORVO_TESTS_MODEL_DOCUMENTS_TEST_SUPPORT_H
#define LORVO_TESTS_MODEL_DOCUMENTS_TEST_SUPPORT_H

#include "tests/model/fake_documents.h"
#include "tests/model/model_test_support.h"

#include "editor/model/fenetre.h"
#include "editor/model/fichier.h"
#include "editor/model/objet.h"
#include "editor/model/projet.h"
#include "editor/model/pstring.h"
#include "editor/protocol/mcontext.h"

namespace lorvo_test {

/* A Pascal copy of a C string. */
struct PStr255 {
    Str255 s;
    explicit PStr255(const char *c) { StrPCCpy(s, c); }
    operator ConstStr255Param() const { return s; }
};

class DocumentsTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        g_docs = DocumentsFakes{};
        /* The objects first: the sheets index their objects by the ident
         * offset it sets. */
        ObInit();
        FnInit();
        FiInit();
        take_messages();
    }
    void TearDown() override
    {
        g_docs.fenetres.clear();
        ModelTest::TearDown();
    }
    /* A view of no sheet, with the default rectangles. */
    Fenetre *new_view()
    {
        Rect r = {0, 0, 100, 100};
        return FnCreerFenetre(nullptr, nullptr, 1, 0, 100, &r, nullptr, nullptr);
    }
};

} // namespace lorvo_test

#endif
