/* Functions of the model that other modules already call and whose own
 * module is not built yet: each stops the program, naming itself. The file
 * shrinks as the modules land. It is a library of its own, linked by the
 * program only, so that test executables link fakes in its place. */
#include "editor/model/arc.h"
#include "editor/model/esthetic.h"
#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/modelfile.h"
#include "editor/model/projet.h"
#include "editor/model/fichier.h"
#include "editor/model/voisins.h"
#include "editor/model/noeud.h"
#include "editor/model/objetpi.h"
#include "editor/model/suppression.h"
#include "editor/model/texttool.h"
#include "editor/model/suppression.h"
#include "editor/model/duplique.h"
#include "editor/model/hierarchie.h"
#include "editor/model/modelfile.h"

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

/* Of the bend points: the rounding dialog needs the Dialog Manager. */

#define LG_MODEL_STOP(ret, name, ...) \
    ret name(__VA_ARGS__)             \
    {                                 \
        lg_error("%s is not built yet", #name); \
    }

/* Views of a sheet: the named views' list. */
LG_MODEL_STOP(void, VuCreate, Liste *)
LG_MODEL_STOP(void, VuItem, Liste *, ConstStr255Param)
LG_MODEL_STOP(SInt16, VuIsEnable, Liste *, ConstStr255Param)
LG_MODEL_STOP(SInt16, VuIsModified, Liste *, ConstStr255Param)
LG_MODEL_STOP(void, VuActive, Liste *)
LG_MODEL_STOP(void, VuDesactive, Liste *)
LG_MODEL_STOP(void, TtPositionneTextInside, Handle)
LG_MODEL_STOP(void, TtInit)
/* Documents, constraints, named views, balancing, results and the
 * platform session. */
/* Constraints, named views, balancing, results and the interactive result
 * session. */
/* Documents, named views, balancing, results and the
 * platform session. */
LG_MODEL_STOP(void, VuEnleveVue, Liste *, Objet)
LG_MODEL_STOP(void, DiEnleveEquilibre, Objet)
LG_MODEL_STOP(void, ReEnleveResultat, Fichier *, Objet)
/* Of the command language's needs. */
LG_MODEL_STOP(SInt16, ReSessionInteractive)
/* Of the text tool and the clipboard's duplicator. */
LG_MODEL_STOP(Handle, TtCreateText, Fenetre *, Handle, Point, TypeObjet *, AttributT *, const char *)
LG_MODEL_STOP(void, DuDupliqueObjet, Objet, MContext *, Fenetre *, Feuille *, Point *, Point *)
/* Of the deletion. */
/* What the model files ask of the close question. */
/* Of the model as command lines: views, documents, the page hierarchy, the
 * text tool and the bend-point command. */
LG_MODEL_STOP(Objet, TtCreerText, Fenetre *, AttributT *, Objet, const char *)
LG_MODEL_STOP(void, TtChangerText, Fenetre *, Objet, const char *)
LG_MODEL_STOP(void, TtTestAttribTPossible, Objet)
/* Of the label editing that the text tool starts and ends: built with the
 * text tool. */
LG_MODEL_STOP(Objet, TtSetObjetTE, Objet, Point, UInt8)
LG_MODEL_STOP(AttributT *, TtGetAttribTPossible, Objet)
LG_MODEL_STOP(void, ClCalculatePosText, Point *, Objet, SInt16, SInt16, SInt16, SInt16)

/* The cursor of the text tool (it lands with the text tool). */
LG_MODEL_STOP(SInt16, TtGetResIcon, Point *)
LG_MODEL_STOP(Boolean, TtDoMenuEdit, SInt16)
/* Page Setup and Print of a document (with the PostScript output). */
LG_MODEL_STOP(void, FiFormatImpression, Fichier *)
LG_MODEL_STOP(void, FiImprimer, Fichier *)
/* The label editor in a graph window: it lands with the text tool. */
LG_MODEL_STOP(void, TtKey, SInt16, UInt16, std::uintptr_t, UInt32)
LG_MODEL_STOP(void, TtIdle)
LG_MODEL_STOP(void, TtUpdate)
LG_MODEL_STOP(void, TtActivate, Boolean)
/* Start-up of the views' list (with the text tool). */
LG_MODEL_STOP(void, VuInit)
