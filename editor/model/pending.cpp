/* Functions of the model that other modules already call and whose own
 * module is not built yet: each stops the program, naming itself. The file
 * shrinks as the modules land. It is a library of its own, linked by the
 * program only, so that test executables link fakes in its place. */
#include "editor/model/arc.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/projet.h"
#include "editor/model/fichier.h"
#include "editor/model/voisins.h"
#include "editor/model/noeud.h"
#include "editor/model/objetpi.h"
#include "editor/model/suppression.h"
#include "editor/model/texttool.h"

#include "toolbox/core/base.h"

GrafPtr TtGetLocalGrafPort()
{
    lg_error("%s is not built yet", "TtGetLocalGrafPort");
}

void TtCalculAndSetTailleText(Handle)
{
    lg_error("%s is not built yet", "TtCalculAndSetTailleText");
}

void TtDessine(Handle, const Rect *, UInt8, SInt16, Fenetre *)
{
    lg_error("%s is not built yet", "TtDessine");
}

void FnSetPort(Fenetre *)
{
    lg_error("%s is not built yet", "FnSetPort");
}

MiseValeur *FnGetMiseValeur(Fenetre *)
{
    lg_error("%s is not built yet", "FnGetMiseValeur");
}

SInt16 FnGetPixelSize(Fenetre *)
{
    lg_error("%s is not built yet", "FnGetPixelSize");
}

/* Of the bend points: the rounding dialog needs the Dialog Manager. */
SInt16 PIDialogueArrondi(SInt16)
{
    lg_error("%s is not built yet", "PIDialogueArrondi");
}

#define LG_MODEL_STOP(ret, name, ...) \
    ret name(__VA_ARGS__)             \
    {                                 \
        lg_error("%s is not built yet", #name); \
    }

/* Views of a sheet. */
LG_MODEL_STOP(void, FnMapPointReel, Fenetre *, Point *)
LG_MODEL_STOP(SInt16, FnGetEchelle, Fenetre *)
LG_MODEL_STOP(Fenetre *, FnCreerFenetre, Feuille *, StringPtr, SInt16, UInt8, SInt16, const Rect *, Point *,
              const Rect *)
LG_MODEL_STOP(void, FnClose, Fenetre *)
LG_MODEL_STOP(void, FnMAJ, Fenetre *, Objet, SInt16)
LG_MODEL_STOP(void, FnObInverseSel, Fenetre *, Objet)
LG_MODEL_STOP(void, FnPutMessage, Fenetre *, ConstStr255Param)
LG_MODEL_STOP(SInt16, FnFront, Fenetre *)
LG_MODEL_STOP(SInt16, FnGetVisible, Fenetre *)
LG_MODEL_STOP(void, FnDrawObjectsInLogicalRect, Fenetre *, const Rect *)
LG_MODEL_STOP(Feuille *, FnGetFeuille, Fenetre *)
LG_MODEL_STOP(void, FnSelectWindow, Fenetre *)
LG_MODEL_STOP(SInt16, FnGetNoFenetre, Fenetre *)
LG_MODEL_STOP(void, FnHide, Fenetre *)
LG_MODEL_STOP(void, FnRedessineTout, Fenetre *)
LG_MODEL_STOP(void, FnDrawIcons, Fenetre *)
LG_MODEL_STOP(void, FnChangeNom, Fenetre *, ConstStr255Param)
LG_MODEL_STOP(SInt16, FnGetNLine, Fenetre *)
LG_MODEL_STOP(SInt16, FnGetLigneNb, StringPtr, Fenetre *, SInt16)
LG_MODEL_STOP(Fichier *, FiAskClose, Fichier *, Feuille *)
LG_MODEL_STOP(void, FnGetRectLogi, Rect *, Fenetre *)
LG_MODEL_STOP(void, FnGetRectReel, Rect *, Fenetre *)
LG_MODEL_STOP(void, FnDrawVisibleObjects, Fenetre *)
LG_MODEL_STOP(SInt16, FnGetRealNumberOfPages, Fenetre *, const Rect *)
LG_MODEL_STOP(void, FiGetNom, StringPtr, Fichier *)
LG_MODEL_STOP(SInt16, FiEnCreation)
LG_MODEL_STOP(void, FiActive, Fichier *)
LG_MODEL_STOP(void, VuActive, Liste *)
LG_MODEL_STOP(void, VuDesactive, Liste *)
LG_MODEL_STOP(FiWriteDisableProc, FnGetWriteDisable, Fenetre *)
LG_MODEL_STOP(void, FnModifEsthe, Fenetre *)
LG_MODEL_STOP(void, FnModifSyntax, Fenetre *)
LG_MODEL_STOP(void, TtPositionneTextInside, Handle)
/* Documents, constraints, named views, balancing, results and the
 * platform session. */
LG_MODEL_STOP(SInt16, FiGetLock, Fichier *)
LG_MODEL_STOP(void, CtEnleveContraintes, Objet)
LG_MODEL_STOP(void, VuEnleveVue, Liste *, Objet)
LG_MODEL_STOP(void, DiEnleveEquilibre, Objet)
LG_MODEL_STOP(void, ReEnleveResultat, Fichier *, Objet)
LG_MODEL_STOP(void, ItDelete, Objet)
LG_MODEL_STOP(void, SuSupprime, Objet, Fenetre *)
LG_MODEL_STOP(std::intptr_t, FiParcoursHierachicalPage, Fichier *, ListeProc, std::intptr_t, std::intptr_t)
/* Of the command language's needs. */
LG_MODEL_STOP(Fenetre *, FnGetFenetreDestination)
LG_MODEL_STOP(void, FnPasseText, MContext *, const char *, SInt32)
LG_MODEL_STOP(SInt16, CcAS, MContext *, const char *, SInt32, const char *, SInt32)
LG_MODEL_STOP(SInt16, CcFS, MContext *)
LG_MODEL_STOP(SInt16, CcKO, MContext *, SInt32, const char *, SInt32, SInt32)
LG_MODEL_STOP(SInt16, CcOS, MContext *, const char *, SInt32)
LG_MODEL_STOP(SInt16, CcRS, MContext *, const char *, SInt32)
LG_MODEL_STOP(SInt16, CcSS, MContext *)
LG_MODEL_STOP(SInt16, ReSessionInteractive)
/* Of the model as command lines: views, documents, the page hierarchy, the
 * text tool and the bend-point command. */
LG_MODEL_STOP(void, FnPasseObjet, Fenetre *, Objet, SInt16)
LG_MODEL_STOP(void, FnInverseSelection, Fenetre *, Objet)
LG_MODEL_STOP(Feuille *, FiGetMainPage, Fichier *)
LG_MODEL_STOP(void, FiResetModifSyntax, Fichier *)
LG_MODEL_STOP(Boolean, FiLecturePage, MContext *, FiLecteurProc, SInt16)
LG_MODEL_STOP(void, FlEcritRessourceWindow, Handle, SInt16)
LG_MODEL_STOP(void, FlEcritRessourceInterface, Handle, SInt16)
LG_MODEL_STOP(void, FlEcritRessourceEnonce, Handle, SInt16)
LG_MODEL_STOP(SInt16, CcCB, MContext *, ConstStr255Param, UInt32, SInt16)
LG_MODEL_STOP(SInt16, CcCP, MContext *, ConstStr255Param, UInt32)
LG_MODEL_STOP(SInt16, CcAP, MContext *, UInt32, UInt32, UInt32)
LG_MODEL_STOP(SInt16, CcCD, MContext *, UInt32)
LG_MODEL_STOP(Objet, TtCreerText, Fenetre *, AttributT *, Objet, const char *)
LG_MODEL_STOP(void, TtChangerText, Fenetre *, Objet, const char *)
LG_MODEL_STOP(void, TtTestAttribTPossible, Objet)
LG_MODEL_STOP(void, ClCalculatePosText, Point *, Objet, SInt16, SInt16, SInt16, SInt16)
LG_MODEL_STOP(void, FeTransFirstWindow, MContext *, McWriterProc, Feuille *)
LG_MODEL_STOP(SInt16, CcSI, MContext *, SInt16, SInt16, SInt16, UInt32)
/* The writers' destination flags belong to the documents; nothing sets
 * them until the documents write files and the clipboard. */
UInt8 g_ToFile = 0;
UInt8 g_ToClipboard = 0;
