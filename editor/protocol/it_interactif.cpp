/* Interactive emission: what the user creates or deletes in a model is told
 * to the platform at once, in the lines that describe a model. What the
 * platform itself did is never echoed back to it. */
#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/hooks.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/pstring.h"
#include "editor/model/typeobjet.h"
#include "editor/model/voisins.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/interactif.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/resultats.h"

/* The bodies of the procedures this module answers through the model's
 * hooks (editor/model/hooks.h); its own calls take them directly. */
static void itDelete(Objet objet);

namespace {

/* Set only while ItCreate writes an object's lines: the writers then keep
 * to what the platform follows interactively. */
Boolean g_interactif = 0;

void ecrire(MContext *contexte, const char *texte, SInt32 longueur)
{
    CaEmettre(contexte, texte, longueur);
}

/* A label of an interactive attribute was deleted: the platform forgets the
 * value it held ("ST"), and takes the default back when there is one
 * ("CT"). Composed through bufferP so that an over-long line is refused
 * whole, never cut. */
void supprimeTexte(Objet label)
{
    AttributT *at = ObTEGetAttribT(label);
    if (!at || !AtGetInteractive(at))
        return;
    const SInt32 ident = static_cast<SInt32>(ObGetIdent(ObTEGetObjet(label)));
    Str255 nom;
    AtGetNomAttribut(nom, at);

    StrPCCpy(bufferP, "ST(");
    CaAjouteChaineP(nom);
    StrPCCat(bufferP, ",");
    CaAjouteLong(ident);
    StrPCCat(bufferP, ")");
    CaEmettreBufferP();

    if (!AtGetValeurDefaut(at))
        return;
    Str255 defaut;
    AtGetLibDefaut(defaut, at);
    StrPCCpy(bufferP, "CT(");
    CaAjouteChaineP(nom);
    StrPCCat(bufferP, ",");
    CaAjouteLong(ident);
    StrPCCat(bufferP, ",");
    CaAjouteChaineP(defaut);
    StrPCCat(bufferP, ")");
    CaEmettreBufferP();
}

}

Boolean ItInteractiveMode()
{
    return g_interactif;
}

void ItCreate(Objet objet)
{
    if (!objet) {
        TxPutErrorMessage("ItCreateNode:hObjet==NULL");
        return;
    }
    if (g_CommandFrom == kFromPlatform)
        return;
    g_interactif = 1;
    PrGetVEKO(objet, ecrire, true);
    g_interactif = 0;
}

void ItCreateNouveau(Objet objet, const ObLu &lu)
{
    if (g_CommandFrom == kFromPlatform)
        return;
    g_interactif = 1;
    PrGetVEKONouveau(objet, ecrire, true, lu);
    g_interactif = 0;
}

static void itDelete(Objet objet)
{
    if (!objet) {
        TxPutErrorMessage("ItDelete:hObjet==NULL");
        return;
    }
    if (g_CommandFrom == kFromPlatform)
        return;
    if (ObTexte(objet)) {
        supprimeTexte(objet);
        return;
    }
    TypeObjet *type = ObGetTypeObjet(objet);
    if (!type || !(CfGetImportance(type) & kCfInteractif))
        return;
    StrPCCpy(bufferP, "SU(");
    CaAjouteLong(static_cast<SInt32>(ObGetIdent(objet)));
    StrPCCat(bufferP, ")");
    CaEmettreBufferP();
}

namespace {

[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.ItDelete = itDelete;
});

} // namespace
