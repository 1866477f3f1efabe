/* Text labels: creation, aliases, release, text and size, and the saved
 * positions that bring a re-created label back to its place. */
#include "editor/model/objette.h"

#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/contrainte.h"
#include "editor/model/esthetic.h"
#include "editor/model/pstring.h"
#include "editor/model/texttool.h"
#include "editor/shell/sq.h"

#include <mac/Memory.h>
#include <mac/OSUtils.h>

#include <cstring>

// Creates text labels for an owning object, copies them as aliases, edits their text and size, and
// releases them. A label and its owner are tied both ways: the label stores the owner, and the
// owner's text list holds the label, so creation and release keep the two in step. The text lives
// in a separate block that the label owns and that is replaced whole at each edit. Releasing a
// label saves its offset from the owner, unless its attribute is shown in the object, and
// ObTETakePos uses up that offset when the label is made again.
UInt32 g_temp_NbSetTaille = 0;

namespace {

// The pointer reaches inside a relocatable block, so it holds only until something may move
// memory; call this again after an allocation.
ObjetTE *te(Objet objet)
{
    return reinterpret_cast<ObjetTE *>(*objet);
}

bool verifie(Objet objet, const char *prefixe)
{
    return ObVerifie(objet, kObTagTE, prefixe);
}

/* A copy of the text in a block of its own; null when memory is short. */
char *copie(const char *texte, std::size_t n)
{
    // One byte more than n, for the terminator. The length is passed apart because the source may
    // be a counted string that has none.
    Ptr p = NewPtr(static_cast<Size>(n + 1));
    if (!p)
        return nullptr;
    std::memcpy(p, texte, n);
    p[n] = '\0';
    return p;
}

struct Recherche {
    AttributT *attribut;
};

std::intptr_t estPosDe(void *donnee, std::intptr_t attribut, std::intptr_t, std::intptr_t, std::intptr_t,
                       std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Handle h = static_cast<Handle>(donnee);
    // The handle itself is the result: a non-zero return is the match that ParcoursListe gives
    // back, while 0 lets the walk go on.
    return reinterpret_cast<PosTexte *>(*h)->attribut == reinterpret_cast<AttributT *>(attribut)
               ? reinterpret_cast<std::intptr_t>(h)
               : 0;
}

// Does not test the tag: its callers pass a label just created or already checked.
void stockerTaille(Objet objet, Point taille)
{
    ObjetTE *t = te(objet);
    t->hauteur = static_cast<UInt16>(taille.v);
    t->largeur = static_cast<UInt16>(taille.h);
    t->tailleFixee = 1;
    // Counts stores, not labels: a label sized twice adds 2, and an alias, whose size is copied
    // field by field, adds none.
    g_temp_NbSetTaille++;
}

} // namespace

/* ---- Creation and release -------------------------------------------------- */

Objet CreerObjetTE(Objet proprietaire, TypeObjet *type, Point pos, AttributT *attribut)
{
    Liste *textes = ObGetListText(proprietaire);
    if (!textes) {
        TxPutErrorMessage("Creer ObjetTE:the owner has no labels");
        return nullptr;
    }
    Objet objet = NewHandleClear(sizeof(ObjetTE));
    if (!objet) {
        TxPutErrorMessage("Creer ObjetTE:NewHandle==NULL");
        return nullptr;
    }
    if (!SqIsEmergencyMemory()) {
        DisposeHandle(objet);
        SqIsMemoryAvailable();
        return nullptr;
    }
    Str255 defaut;
    AtGetLibDefaut(defaut, attribut);
    // Copied before the label is completed or listed, so a failure here has only the bare handle
    // to give back. The length is defaut[0], hence at most 255 bytes.
    char *texte = copie(reinterpret_cast<const char *>(defaut + 1), defaut[0]);
    if (!texte) {
        TxPutErrorMessage("Creer ObjetTE:NewPtr==NULL not enough memory");
        DisposeHandle(objet);
        return nullptr;
    }
    NoCompleteNCTE(objet, type, kObSansIdent, pos);
    ObjetTE *t = te(objet);
    t->c.h.tag = kObTagTE;
    t->attribut = attribut;
    t->aRouter = 1;
    t->texte = texte;
    t->proprietaire = proprietaire;
    AjoutFinListe(textes, objet);
    if (texte[0]) {
        TtCalculAndSetTailleText(objet);
    } else {
        // An empty text has nothing to measure: it takes the default height of the attribute's
        // styles and width 0, for example (12, 0), and counts as sized.
        SInt16 hauteur = 0;
        StGetDefault(nullptr, nullptr, nullptr, &hauteur, AtGetListeStyles(attribut));
        stockerTaille(objet, Point{hauteur, 0});
    }
    return objet;
}

Objet ObTEMakeAlias(Objet label, Objet proprietaire)
{
    if (!verifie(label, "ObTEMakeAlias"))
        return nullptr;
    Liste *textes = ObGetListText(proprietaire);
    if (!textes) {
        TxPutErrorMessage("ObTEMakeAlias:the owner has no labels");
        return nullptr;
    }
    Objet alias = NewHandleClear(sizeof(ObjetTE));
    if (!alias) {
        TxPutErrorMessage("NewHandle==NULL");
        return nullptr;
    }
    /* The text first: an alias is never left without one. */
    const char *source = te(label)->texte;
    char *texte = copie(source, std::strlen(source));
    if (!texte) {
        TxPutErrorMessage("ObTEMakeAlias:NewPtr==NULL");
        DisposeHandle(alias);
        return nullptr;
    }
    ObAliasNCTE(alias, label);
    // The size goes over together with tailleFixee, so the alias of a label not yet sized stays
    // unsized. The relative position is not taken over here.
    const ObjetTE modele = *te(label);
    ObjetTE *a = te(alias);
    a->c.h.tag = kObTagTE;
    a->attribut = modele.attribut;
    a->tailleFixee = modele.tailleFixee;
    a->hauteur = modele.hauteur;
    a->largeur = modele.largeur;
    // Set whatever the model's own value, so the alias is routed in its turn.
    a->aRouter = 1;
    a->texte = texte;
    a->proprietaire = proprietaire;
    AjoutFinListe(textes, alias);
    return alias;
}

void ObDetruireTE(Objet label)
{
    if (!verifie(label, "ObDetruireTE"))
        return;
    /* Its alignment groups must not keep pointing at it. */
    CtEnleveContraintes(label);
    Objet proprietaire = te(label)->proprietaire;
    // With a dead owner there are no lists to update, so only that work is skipped; the text and
    // the label are still released.
    if (!ObIsLive(proprietaire)) {
        TxPutErrorMessage("This text has no owner !");
    } else {
        AttributT *attribut = te(label)->attribut;
        Liste *posTextes = ObGetListPosText(proprietaire);
        if (!AtGetInObject(attribut) && posTextes) {
            Point lp, op;
            ObGetPos(&lp, label);
            ObGetPos(&op, proprietaire);
            // The offset is label minus owner: a label at v 90, h 70 whose owner is at v 100, h 50
            // saves (-10, 20).
            Handle pos = NewHandleClear(sizeof(PosTexte));
            if (!pos) {
                /* Only the place of a later label of this attribute is
                 * lost: keeping the label would leave it to an owner that
                 * its caller is about to delete. */
                TxPutErrorMessage("ObDetruireTE:NewHandle==NULL");
            } else {
                *reinterpret_cast<PosTexte *>(*pos) = {
                    attribut, Point{static_cast<SInt16>(lp.v - op.v), static_cast<SInt16>(lp.h - op.h)}};
                AjoutListe(posTextes, pos);
            }
        }
        Liste *textes = ObGetListText(proprietaire);
        if (!textes || !EnleveElementSiExiste(textes, label))
            TxPutErrorMessage("The owner of the text doesn't own it !");
    }
    // Detached before it is freed, so that the label does not point at a freed block during the
    // rest of its release.
    char *texte = te(label)->texte;
    te(label)->texte = nullptr;
    if (texte)
        DisposePtr(texte);
    ObRelease(label);
}

/* ---- Accessors ------------------------------------------------------------- */

void ObTEGetTaille(Point *taille, Objet label)
{
    if (!taille)
        return;
    *taille = {0, 0};
    if (!verifie(label, "ObTEGetTaille"))
        return;
    // The beep signals a size that was not stored; the fields are returned all the same.
    if (!te(label)->tailleFixee)
        SysBeep(2);
    *taille = {static_cast<SInt16>(te(label)->hauteur), static_cast<SInt16>(te(label)->largeur)};
}

void ObTESetTaille(Objet label, Point taille)
{
    if (verifie(label, "Ob TESetTaille"))
        stockerTaille(label, taille);
}

AttributT *ObTEGetAttribT(Objet label)
{
    return verifie(label, "ObTE GetAttribT") ? te(label)->attribut : nullptr;
}

void ObTESetAttribT(Objet label, AttributT *attribut)
{
    if (verifie(label, "ObTE SetAttribT"))
        te(label)->attribut = attribut;
}

SInt16 ObTEGetToBeRouted(Objet label)
{
    return verifie(label, "ObTE GetToBeRouted") ? te(label)->aRouter : 0;
}

void ObTESetToBeRouted(Objet label, UInt8 valeur)
{
    if (verifie(label, "ObTE SetToBeRouted"))
        te(label)->aRouter = valeur;
}

const char *ObTEGetLib(Objet label)
{
    if (!verifie(label, "ObTEGetLib"))
        return nullptr;
    // The tag is not enough here: the type must also be of the text class. The pointer returned is
    // the label's own block, so it dies with the next ObTESetLib, ObTEAppend or ObDetruireTE.
    TypeObjet *type = te(label)->c.h.type;
    if (!type || type->classe != kCfTexte) {
        TxPutErrorMessage("ObTEGetLib:hObjetTE non texte");
        return nullptr;
    }
    return te(label)->texte;
}

void ObTEGetLibActuel(StringPtr lib, Objet label)
{
    if (!lib)
        return;
    lib[0] = 0;
    if (!verifie(label, "ObTEGetLibActuel"))
        return;
    const char *texte = te(label)->texte;
    std::size_t n = std::strlen(texte);
    // Dropping style codes can only shorten the text, so its full length plus the terminator is
    // room enough.
    Ptr sans = NewPtr(static_cast<Size>(n + 1));
    if (!sans) {
        TxPutErrorMessage("ObTEGetLibActuel:NewPtr==NULL");
        return;
    }
    StCopyWithoutStyle(sans, te(label)->texte);
    StrPCCpy(lib, sans);
    DisposePtr(sans);
}

void ObTESetLib(Objet label, const char *texte)
{
    if (!verifie(label, "Ob TESetLib") || !texte)
        return;
    // Copy first, release after: on failure the label keeps its old text, and the caller may even
    // pass the label's own text.
    char *nouveau = copie(texte, std::strlen(texte));
    if (!nouveau) {
        TxPutErrorMessage("ObTESetLib:NewPtr==NULL");
        return;
    }
    char *ancien = te(label)->texte;
    te(label)->texte = nouveau;
    DisposePtr(ancien);
}

void ObTEAppend(Objet label, const char *texte)
{
    if (!verifie(label, "ObTEAppend") || !texte || !texte[0])
        return;
    const char *ancien = te(label)->texte;
    std::size_t a = std::strlen(ancien), b = std::strlen(texte);
    Ptr p = NewPtr(static_cast<Size>(a + b + 1));
    if (!p) {
        TxPutErrorMessage("ObTEAppend:NewPtr:theNewPtr==NULL");
        return;
    }
    ancien = te(label)->texte;
    std::memcpy(p, ancien, a);
    // With "ab" and "cde", a is 2 and b is 3: the block has six bytes, and this copy takes four to
    // bring the terminator along. The old block goes only afterwards, so texte may point into it.
    std::memcpy(p + a, texte, b + 1);
    DisposePtr(te(label)->texte);
    te(label)->texte = p;
}

SInt16 ObTEOneLine(Objet label)
{
    if (!verifie(label, "Ob TEOneLine"))
        return 0;
    // Only a carriage return counts as a line break; an empty text is one line.
    return std::strchr(te(label)->texte, '\r') ? 0 : 1;
}

Objet ObTEGetObjet(Objet label)
{
    return verifie(label, "Ob TEGetObjet") ? te(label)->proprietaire : nullptr;
}

void ObTESetRelativePos(Objet label, SInt16 genre, UInt32 reference, SInt16 decalage1, SInt16 decalage2)
{
    if (!verifie(label, "Ob TESetRelativePos"))
        return;
    ObjetTE *t = te(label);
    t->relGenre = genre;
    t->relReference = reference;
    t->relDecalage1 = decalage1;
    t->relDecalage2 = decalage2;
}

void ObTEGetRelativePos(SInt16 *genre, UInt32 *reference, SInt16 *decalage1, SInt16 *decalage2, Objet label)
{
    // On a wrong label genre alone is set, to 0; the other outputs keep what the caller had in
    // them.
    if (genre)
        *genre = 0;
    if (!verifie(label, "Ob TEGetRelativePos"))
        return;
    const ObjetTE *t = te(label);
    if (genre)
        *genre = t->relGenre;
    if (reference)
        *reference = t->relReference;
    if (decalage1)
        *decalage1 = t->relDecalage1;
    if (decalage2)
        *decalage2 = t->relDecalage2;
}

SInt16 ObTETakePos(Point *pos, Objet proprietaire, AttributT *attribut)
{
    if (!pos)
        return 0;
    Point origine;
    ObGetPos(&origine, proprietaire);
    *pos = origine;
    // Such a label sits on its owner's position, and ObDetruireTE saves no offset for it, so the
    // list is not searched.
    if (AtGetInObject(attribut))
        return 0;
    Point decalage;
    SInt16 resultat = 0;
    Liste *posTextes = ObGetListPosTextLue(proprietaire);
    Handle sauve = posTextes ? reinterpret_cast<Handle>(
                                   ParcoursListe(posTextes, estPosDe, reinterpret_cast<std::intptr_t>(attribut)))
                             : nullptr;
    if (sauve) {
        decalage = reinterpret_cast<PosTexte *>(*sauve)->decalage;
        // A saved offset serves once. It leaves the list before its handle is disposed, or the
        // list would keep a dead entry.
        EnleveElement(posTextes, sauve);
        DisposeHandle(sauve);
    } else {
        AtGetDefaultPos(&decalage, attribut);
        resultat = 1;
    }
    // An owner now at v 200, h 80 with a saved (-10, 20) gives v 190, h 100: the label follows an
    // owner that moved in between.
    pos->v = static_cast<SInt16>(origine.v + decalage.v);
    pos->h = static_cast<SInt16>(origine.h + decalage.h);
    return resultat;
}

// Has the shape of a list callback, and its 0 lets a walk reach the next entry. It frees the entry
// but not the list's link to it, which the caller still has to drop.
std::intptr_t ObTEDeletePosText(void *pos, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                std::intptr_t, std::intptr_t, std::intptr_t)
{
    if (pos)
        DisposeHandle(static_cast<Handle>(pos));
    return 0;
}

void TzInit()
{
}
