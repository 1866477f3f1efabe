/* Functions of the model that other modules already call and whose own
 * module is not built yet: each stops the program, naming itself. The file
 * shrinks as the modules land. It is a library of its own, linked by the
 * program only, so that test executables link fakes in its place. */
#include "editor/model/arc.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/noeud.h"
#include "editor/model/objetpi.h"
#include "editor/model/texttool.h"

#include "toolbox/core/base.h"

void ArGetBordureText(Point *, Objet, Point *, Point *)
{
    lg_error("%s is not built yet", "ArGetBordureText");
}

GrafPtr TtGetLocalGrafPort()
{
    lg_error("%s is not built yet", "TtGetLocalGrafPort");
}

void ArGetRectApproche(Rect *, Objet)
{
    lg_error("%s is not built yet", "ArGetRectApproche");
}

Liste *ArGetListText(Objet)
{
    lg_error("%s is not built yet", "ArGetListText");
}

Liste *ArGetListPosText(Objet)
{
    lg_error("%s is not built yet", "ArGetListPosText");
}

Objet ArGetArc(Handle)
{
    lg_error("%s is not built yet", "ArGetArc");
}

void ArInit()
{
    lg_error("%s is not built yet", "ArInit");
}

void TtCalculAndSetTailleText(Handle)
{
    lg_error("%s is not built yet", "TtCalculAndSetTailleText");
}

void TtDessine(Handle, const Rect *, UInt8, SInt16, Fenetre *)
{
    lg_error("%s is not built yet", "TtDessine");
}

void ArDessine(Objet, SInt16, Fenetre *)
{
    lg_error("%s is not built yet", "ArDessine");
}

void ArDessineFleche(Objet, SInt16, Fenetre *)
{
    lg_error("%s is not built yet", "ArDessineFleche");
}

void ArSupprimePI(Objet)
{
    lg_error("%s is not built yet", "ArSupprimePI");
}

SInt16 ArExtract(Objet)
{
    lg_error("%s is not built yet", "ArExtract");
}

void ArSupprime(Objet)
{
    lg_error("%s is not built yet", "ArSupprime");
}

void ArDetruire(Objet)
{
    lg_error("%s is not built yet", "ArDetruire");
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

UInt32 FeGetNextIdent(Feuille *)
{
    lg_error("%s is not built yet", "FeGetNextIdent");
}

Fenetre *FeGetFnVisible(Feuille *)
{
    lg_error("%s is not built yet", "FeGetFnVisible");
}

SInt16 FeFront(Feuille *)
{
    lg_error("%s is not built yet", "FeFront");
}

/* Of the graph objects: these need the sheets' views, the arcs and the
 * Dialog Manager. */
SInt16 NoGoToObject(Objet)
{
    lg_error("%s is not built yet", "NoGoToObject");
}

void PIAjoutePI(Feuille *, Objet, SInt16, SInt16, UInt8, SInt16)
{
    lg_error("%s is not built yet", "PIAjoutePI");
}

void PIChangeArrondi(Objet)
{
    lg_error("%s is not built yet", "PIChangeArrondi");
}

void PIChangeArrondiDefaut(TypeObjet *)
{
    lg_error("%s is not built yet", "PIChangeArrondiDefaut");
}
