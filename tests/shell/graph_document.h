/* A new document of a formalism with its main sheet shown in a real graph
 * window, as a model's window line makes it, and its closing: the start and
 * the end of the suites over graph windows. */
#ifndef LORVO_TESTS_SHELL_GRAPH_DOCUMENT_H
#define LORVO_TESTS_SHELL_GRAPH_DOCUMENT_H

#include "tests/shell/shell_test_support.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/fenetre.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"
#include "editor/model/objet.h"
#include "editor/model/suppression.h"
#include "editor/protocol/modele.h"
#include "editor/shell/graphwin.h"
#include "toolbox/ui/control.h"

#include <gtest/gtest.h>

#include <string>

namespace lorvo_test {

/* The window line of the suites' main view: scale 100, at (62, 20) down to
 * (381, 581), steps of 5. */
inline const std::string kMainWindowLine = "WI(-1,100,62,20,381,581,0,0,5,5)";

/* Opens the document; a step that fails is a fatal failure of the test
 * (call it under ASSERT_NO_FATAL_FAILURE). */
inline void open_graph_document(Formalism *formalism, Fichier **fichier, MContext *contexte, Fenetre **vue,
                                Feuille **feuille, const std::string &nom = "Main",
                                const std::string &wi = kMainWindowLine)
{
    ASSERT_EQ(FiCreateStructFichier(fichier, nullptr, 1), noErr);
    FiAddInOpenFileList(*fichier);
    McInitMContextFromFichier(contexte, *fichier);
    McSetFormalism(contexte, formalism);
    McSetName(contexte, P(nom));
    (void)FnFinLectureFichier(1);
    McSetFeuille(contexte, nullptr);
    CaSauveCommande(wi.data(), static_cast<SInt32>(wi.size()));
    ASSERT_EQ(WiReceptionMessage(contexte, wi.data(), static_cast<SInt32>(wi.size())), noErr);
    *vue = McGetFenetre(contexte);
    ASSERT_NE(*vue, nullptr);
    *feuille = FnGetFeuille(*vue);
    ASSERT_NE(*feuille, nullptr);
}

/* Closes the document, its sheet and its views' windows, and lets the
 * display take the closing. */
inline void close_graph_document(Fichier *fichier)
{
    (void)FnFinLectureFichier(1);
    if (fichier)
        (void)FiAskClose(fichier, nullptr);
    x_pump(50);
}

/* The modules that graph documents need, started as the program starts
 * them: the controls' definitions (once), objects, windows, deletion,
 * the model's reading and the output queue. */
inline void start_graph_modules()
{
    static const bool definitions = (lg_control_init(), true);
    (void)definitions;
    ObInit();
    WiInit();
    SuInit();
    PrInit();
    CmInit();
}

} // namespace lorvo_test

#endif
