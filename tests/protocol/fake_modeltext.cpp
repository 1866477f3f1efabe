/* The neighbours of the model-text modules, linked in place of the
 * pending stops. */
#include "tests/protocol/fake_modeltext.h"

#include "editor/model/fenetre.h"
#include "editor/model/fichier.h"
#include "editor/model/objet.h"
#include "editor/model/projet.h"
#include "editor/model/voisins.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/services.h"
#include "editor/shell/cursor.h"
#include "editor/shell/debug.h"
#include "editor/shell/routing.h"
#include "editor/shell/sq.h"

namespace lorvo_test {
ModelTextFakes g_modeltext;
}

using lorvo_test::g_modeltext;

namespace {
// Records the keyword before answering 0, so a test can tell a command that reached its handler
// and was refused from one that never got there.
SInt16 refuse(const char *nom)
{
    g_modeltext.appels.emplace_back(nom);
    return 0;
}
} // namespace

UInt8 gTraceVEKO_IN = 0;
UInt8 gTraceVEKO_OUT = 0;
UInt8 gDebugFormalism = 0;

// The arguments are dropped in this group of handlers; the keyword is the whole record, so a test
// here cannot check what was passed.
SInt16 CcAS(MContext *, const char *, SInt32, const char *, SInt32) { return refuse("CcAS"); }
SInt16 CcFS(MContext *) { return refuse("CcFS"); }
SInt16 CcKO(MContext *, SInt32, const char *, SInt32, SInt32) { return refuse("CcKO"); }
SInt16 CcOS(MContext *, const char *, SInt32) { return refuse("CcOS"); }
SInt16 CcRS(MContext *, const char *, SInt32) { return refuse("CcRS"); }
SInt16 CcSS(MContext *) { return refuse("CcSS"); }
SInt16 CcOC(MContext *, SInt32, SInt32) { return refuse("CcOC"); }
SInt16 CcSC(MContext *, const char *, SInt32) { return refuse("CcSC"); }
SInt16 CcVE(MContext *, const char *, SInt32) { return refuse("CcVE"); }
SInt16 CcTL(MContext *) { return refuse("CcTL"); }
SInt16 CcFL(MContext *) { return refuse("CcFL"); }
SInt16 CcVI(MContext *, const char *, SInt32, const char *, SInt32, SInt16, SInt16) { return refuse("CcVI"); }
void UtInit() { g_modeltext.appels.emplace_back("UtInit"); }
void RmClose() { g_modeltext.appels.emplace_back("RmClose"); }
Boolean RmPlein() { return false; }

// These shell calls leave no trace in appels, unlike UtInit and RmClose. A task given to
// SqAddBackground2 is discarded, so nothing registered through it runs.
void CuSetCurseurRapide(SInt16) {}
void SqAddBackground2(SqTacheProc, SInt16, const char *) {}
Boolean SqEnvMAE_1_0_Present() { return false; }
Boolean SqMiniLoop() { return false; }
Boolean WNE(SInt16, EventRecord *, UInt32) { return false; }

// No view is ever the destination here, so code under test must cope with null.
Fenetre *FnGetFenetreDestination() { return nullptr; }
void FnPasseText(MContext *, const char *, SInt32) { g_modeltext.appels.emplace_back("FnPasseText"); }

void RT2ReOrganiseMini(Objet) { g_modeltext.appels.emplace_back("RT2ReOrganiseMini"); }

// Walks the sheets in list order, passing the four arguments on and zeros for the other four. The
// first non-zero answer stops the walk and is returned: with sheets answering 0, 5 and 9 the
// result is 5 and the third is not visited. An empty list gives 0.
std::intptr_t FiParcoursHierachicalPage(Fichier *, ListeProc proc, std::intptr_t a1, std::intptr_t a2,
                                        std::intptr_t a3, std::intptr_t a4)
{
    for (Feuille *f : g_modeltext.feuilles)
        if (std::intptr_t r = proc(f, a1, a2, a3, a4, 0, 0, 0, 0))
            return r;
    return 0;
}
