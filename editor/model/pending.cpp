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
#include "editor/model/texttool.h"
#include "editor/model/stockage.h"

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

/* Of the graph objects: these need the sheets' views, the arcs and the
 * Dialog Manager. */
SInt16 NoGoToObject(Objet)
{
    lg_error("%s is not built yet", "NoGoToObject");
}

void PIChangeArrondi(Objet)
{
    lg_error("%s is not built yet", "PIChangeArrondi");
}

void PIChangeArrondiDefaut(TypeObjet *)
{
    lg_error("%s is not built yet", "PIChangeArrondiDefaut");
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
/* Documents, constraints, named views, balancing, results and the
 * platform session. */
LG_MODEL_STOP(SInt16, FiGetLock, Fichier *)
LG_MODEL_STOP(void, CtEnleveContraintes, Objet)
LG_MODEL_STOP(void, VuEnleveVue, Liste *, Objet)
LG_MODEL_STOP(void, DiEnleveEquilibre, Objet)
LG_MODEL_STOP(void, ReEnleveResultat, Fichier *, Objet)
LG_MODEL_STOP(void, ItDelete, Objet)
/* Of the command language's needs. */
LG_MODEL_STOP(Fenetre *, FnGetFenetreDestination)
LG_MODEL_STOP(void, FnPasseText, MContext *, const char *, SInt32)
LG_MODEL_STOP(Feuille *, FnGetFeuille, Fenetre *)
LG_MODEL_STOP(SInt16, CcAS, MContext *, const char *, SInt32, const char *, SInt32)
LG_MODEL_STOP(SInt16, CcFS, MContext *)
LG_MODEL_STOP(SInt16, CcKO, MContext *, SInt32, const char *, SInt32, SInt32)
LG_MODEL_STOP(SInt16, CcOS, MContext *, const char *, SInt32)
LG_MODEL_STOP(SInt16, CcRS, MContext *, const char *, SInt32)
LG_MODEL_STOP(SInt16, CcSS, MContext *)
/* What the model files ask of the documents and of the close question. */
LG_MODEL_STOP(OSErr, FiCreateStructFichier, Fichier **, File *, SInt16)
LG_MODEL_STOP(void, FiFreeStructFichier, Fichier *)
LG_MODEL_STOP(void, FiAddInOpenFileList, Fichier *)
LG_MODEL_STOP(Boolean, FiCloseAll)
LG_MODEL_STOP(std::intptr_t, FiParcoursFile, FiFileProc, std::intptr_t, std::intptr_t)
LG_MODEL_STOP(void, FiSetFile, Fichier *, File *)
LG_MODEL_STOP(void, FiSelectLastWindow, Fichier *)
LG_MODEL_STOP(Feuille *, FiGetMainPage, Fichier *)
LG_MODEL_STOP(void, FiGetFormalismExtName, StringPtr, Fichier *)
LG_MODEL_STOP(void, FiFinRoutage, Fichier *, Feuille *)
LG_MODEL_STOP(void, FiTransFormalism, MContext *, McWriterProc, Fichier *)
LG_MODEL_STOP(void, FiTransWindow, MContext *, McWriterProc, Fichier *)
LG_MODEL_STOP(void, FiTransObjets, MContext *, McWriterProc, Fichier *, SInt16)
LG_MODEL_STOP(UInt8, FnFinLectureFichier, UInt8)
LG_MODEL_STOP(SInt16, FlDialogClose, File *)
