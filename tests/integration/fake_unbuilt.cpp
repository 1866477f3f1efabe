/* The modules that are not built yet, as the whole-model suites stand them
 * in: graph windows that keep a logical rectangle and nothing else, the
 * view's line and the window link that reads it back, no routing, no results, no questions.
 * Everything the model, its text, its pages and its files do is
 * their own code. A neighbour that would ask the user stops the test. */
#include "tests/integration/fake_unbuilt.h"
#include "tests/model/fake_macros.h"
#include "tests/model/label_support.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/duplique.h"
#include "editor/model/esthetic.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/modelfile.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/objetpi.h"
#include "editor/model/texttool.h"
#include "editor/model/typeobjet.h"
#include "editor/model/voisins.h"
#include "editor/protocol/appleevents.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/questions.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/resultats.h"
#include "editor/protocol/services.h"
#include "editor/shell/clipboard.h"
#include "editor/shell/cursor.h"
#include "editor/shell/debug.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/impression.h"
#include "editor/shell/tools.h"
#include "editor/shell/infowin.h"
#include "editor/shell/prefs.h"
#include "editor/shell/routing.h"
#include "editor/shell/sq.h"
#include "editor/shell/widgets.h"

#include <mac/Memory.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace lorvo_test {

UnbuiltFakes g_unbuilt;


void reset_unbuilt()
{
    g_unbuilt = UnbuiltFakes{};
}

} // namespace lorvo_test

using lorvo_test::g_unbuilt;

/* The results module's own stand in place of these where a suite links it. */
__attribute__((weak)) UInt8 g_ReverseApply = 0;

/* ---- The labels' position along an arc ---------------------------------- */

Boolean ClCalculatePosText(Point *pos, Objet, SInt16, SInt16, SInt16 h, SInt16 v)
{
    *pos = Point{v, h};
    return true;
}

/* ---- Records elsewhere: none ---------------------------------------------- */

__attribute__((weak)) LG_NOTHING(DiEnleveEquilibre, Objet)
__attribute__((weak)) LG_NOTHING(ReEnleveResultat, Fichier *, Objet)
__attribute__((weak)) LG_EMPTY(SInt16, ReSessionInteractive, 0)
__attribute__((weak)) LG_NOTHING(ReDisposeResultFromFichier, MContext *, Fichier *, SInt16)
__attribute__((weak)) LG_EMPTY(Boolean, ReSaveVEKO, false, MContext *, const char *, SInt32)
__attribute__((weak)) void DiPasse(MContext *, Objet, SInt16 mode)
{
    g_unbuilt.passes[mode]++;
}

/* ---- The questions: none -------------------------------------------------- */

/* Weak: the questions' suite links the real questions whole. */
__attribute__((weak)) LG_EMPTY(Handle, QuGetQuestionEnCours, nullptr, Liste *)
__attribute__((weak)) LG_NOTHING(QuFree, Liste *)
__attribute__((weak)) LG_NOTHING(QuResetQuestions, Liste *)
__attribute__((weak)) LG_NOTHING(QuDesactive, Liste *)
__attribute__((weak)) LG_NOTHING(QuActive, Liste *)
__attribute__((weak)) LG_NOTHING(QuErrorQuestionEnCours, MContext *, Liste *)
__attribute__((weak)) LG_NOTHING(QuDisconnect, Liste *)
__attribute__((weak)) LG_NOTHING(QuSetFenetreDomaine, Fenetre *)
