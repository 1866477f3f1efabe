/* Nodes, boxes and ports: creation, accessors, the layout of the labels
 * drawn inside a node and the release of a node. */
#include "editor/model/noeud.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/contrainte.h"
#include "editor/model/esthetic.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/hierarchie.h"
#include "editor/model/objette.h"
#include "editor/shell/sq.h"

#include <mac/Memory.h>
#include <mac/OSUtils.h>

#include <algorithm>

namespace {

// Creates and releases the records of nodes, boxes and ports, reads and writes their fields, and
// works out how labels drawn inside them are laid out. An object is a handle, so each access goes
// through its master pointer. Two checks stand before the accessors: famille admits what has the
// shared first part, bend points and labels included, and estNoeud admits what has the full
// record. A refused object is reported, and getters then answer zero or null. Creation fills the
// header and shared part before the node's own fields; release undoes the links to alignments,
// saved positions and the box before ObRelease disposes of the handle.
NoeudCommun *commun(Objet objet)
{
    return reinterpret_cast<NoeudCommun *>(*objet);
}

Noeud *noeud(Objet objet)
{
    return reinterpret_cast<Noeud *>(*objet);
}

// Reads the block unchecked, so callers first pass the object through famille. An object without a
// type answers 0.
UInt32 classeDe(Objet objet)
{
    TypeObjet *type = commun(objet)->h.type;
    return type ? type->classe : 0;
}

/* Operations on the part shared with bend points and labels. */
bool famille(Objet objet, const char *prefixe)
{
    if (!objet) {
        FmErreur("%s param NULL", prefixe);
        return false;
    }
    if (!NoFamille(objet)) {
        FmErreur("%s incorrect object", prefixe);
        return false;
    }
    return true;
}

/* Operations on the node record itself: its own tag and a class whose
 * objects have that record, so that nothing reads or writes past the end
 * of a bend point or a label. */
bool estNoeud(Objet objet, const char *prefixe)
{
    // Liveness has to be settled first: classeDe and the tag test below read the block.
    if (!famille(objet, prefixe))
        return false;
    UInt32 c = classeDe(objet);
    if (commun(objet)->h.tag != kObTagNoeud || (c != kCfNoeud && c != kCfBoite && c != kCfPort)) {
        FmErreur("%s incorrect object", prefixe);
        return false;
    }
    return true;
}

// Walk callback for posTextes. The element is unlinked from the list being walked before its
// handle is disposed of, so the list never names a released block. Answering 0 lets the walk go on
// to the next element.
std::intptr_t libererPos(void *donnee, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t)
{
    EnleveElementCourant();
    DisposeHandle(static_cast<Handle>(donnee));
    return 0;
}

// Adapts ObTrace to the callback form; ObParcoursArc hands it the arc of each connection point,
// not the point itself.
std::intptr_t tracerArc(void *donnee, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                        std::intptr_t, std::intptr_t, std::intptr_t)
{
    ObTrace(static_cast<Objet>(donnee));
    return 0;
}

/* Zone of a label drawn inside its node, from its attribute's flag; -1
 * for a label drawn outside. */
int zoneDe(SInt16 inObject)
{
    static constexpr SInt16 kDrapeaux[9] = {256, 128, 64, 32, 16, 8, 4, 2, 1};
    // The zones run row by row, three to a row: 256 gives 0 in the top row, 16 gives 4 in the
    // middle, 1 gives 8 in the bottom row. Zero or a sum of flags such as 3 matches nothing and
    // gives -1.
    for (int i = 0; i < 9; i++)
        if (inObject == kDrapeaux[i])
            return i;
    return -1;
}

// Rounds an odd size up to the next even one: 39 gives 40, and 40 stays 40.
SInt16 pair(SInt32 v)
{
    return static_cast<SInt16>(v % 2 ? v + 1 : v);
}

} // namespace

SInt16 NoFamille(Objet objet)
{
    // ObIsLive comes first because the tag is read in the block. The mask drops the tag's low
    // byte, where the kinds of the family differ.
    return ObIsLive(objet) && (commun(objet)->h.tag & 0xFFFFFF00u) == kObTagNoeud ? 1 : 0;
}

/* ---- Creation -------------------------------------------------------------- */

void NoCompleteNCTE(Objet objet, TypeObjet *type, UInt32 ident, Point pos)
{
    // ObCompleteMini sets the live mark and a provisional tag. For a null handle it reports and
    // sets nothing, and the liveness test below then stops before the block is touched.
    ObCompleteMini(objet, type, ident);
    if (!ObIsLive(objet))
        return;
    NoeudCommun *c = commun(objet);
    // From here on famille accepts the object; the provisional tag would not pass it.
    c->h.tag = kObTagNoeud;
    c->rect = {pos.v, pos.h, 0, 0};
    c->listeC1 = nullptr;
    c->listeC2 = nullptr;
    c->contrainte = 0;
    c->contrainteTemp = 0;
}

// Returns null when the handle can't be made or when SqIsEmergencyMemory answers 0, so callers
// must test the result.
Objet NoCreerObjet(TypeObjet *type, UInt32 ident, Point pos)
{
    Objet objet = NewHandleClear(sizeof(Noeud));
    if (!objet) {
        TxPutErrorMessage("NoCreerObjet:NewHandle==NULL");
        return nullptr;
    }
    if (!SqIsEmergencyMemory()) {
        // The new block is given back before SqIsMemoryAvailable is called.
        DisposeHandle(objet);
        SqIsMemoryAvailable();
        return nullptr;
    }
    NoCompleteNCTE(objet, type, ident, pos);
    Noeud *n = noeud(objet);
    /* Its labels, the places of deleted labels, and the ports that only
     * boxes and ports list: made when first asked for (NoGetListText,
     * NoGetListPosText, NoGetListPort). */
    n->textes = nullptr;
    n->posTextes = nullptr;
    n->ports = nullptr;
    n->sousPage = nullptr;
    n->boite = nullptr;
    n->tempIdentPortInterne = 0;
    n->tempPageNumber = 0;
    return objet;
}

// Completes the shared part of an alias after ObAliasMini has copied the header and joined it to
// the group. The alias starts at the main object's rectangle but with no constraints of its own,
// so the two never share a constraint list. The fields beyond the shared part are left for the
// caller to fill.
void ObAliasNCTE(Objet alias, Objet principal)
{
    if (!famille(principal, "ObAliasNCTE"))
        return;
    ObAliasMini(alias, principal);
    if (!ObIsLive(alias))
        return;
    NoeudCommun *a = commun(alias);
    a->listeC1 = nullptr;
    a->listeC2 = nullptr;
    a->contrainte = 0;
    a->contrainteTemp = 0;
    a->rect = commun(principal)->rect;
    // The main object loses its temporary flag too; its lasting flag, contrainte, is kept.
    commun(principal)->contrainteTemp = 0;
}

SInt16 NoMakeAlias(Objet)
{
    TxPutErrorMessage("NoMakeAlias:a` supprimer");
    return 0;
}

/* ---- Accessors ------------------------------------------------------------- */

void NoGetPos(Point *pos, Objet objet)
{
    if (!pos)
        return;
    *pos = {0, 0};
    if (famille(objet, "NoGetPos"))
        *pos = {commun(objet)->rect.top, commun(objet)->rect.left};
}

void NoSetPos(Objet objet, Point pos)
{
    if (!famille(objet, "ObSetPos"))
        return;
    Rect &r = commun(objet)->rect;
    // A zero bottom and right mean the type's size, so only the corner moves: shifting them as
    // well would turn the marker into a real rectangle.
    if (r.bottom == 0 && r.right == 0) {
        r.top = pos.v;
        r.left = pos.h;
        return;
    }
    SInt16 dv = static_cast<SInt16>(pos.v - r.top);
    SInt16 dh = static_cast<SInt16>(pos.h - r.left);
    // The size is kept by moving the far corner by the same distance: {10, 20, 30, 60} set to (15,
    // 18) moves by 5 and -2 and becomes {15, 18, 35, 58}.
    r = {pos.v, pos.h, static_cast<SInt16>(r.bottom + dv), static_cast<SInt16>(r.right + dh)};
}

// Gives the rectangle as stored. With bottom and right at 0 it is not yet a drawable area;
// ObGetRect is the one that fills in the type's size.
void NoGetRect(Rect *rect, Objet objet)
{
    if (!rect)
        return;
    *rect = {0, 0, 0, 0};
    if (famille(objet, "NoGetRect"))
        *rect = commun(objet)->rect;
}

void NoSetRect(Objet objet, const Rect *rect)
{
    if (rect && famille(objet, "NoSetRect"))
        commun(objet)->rect = *rect;
}

Liste *NoGetListeC(Objet objet, SInt16 numero)
{
    if (!famille(objet, "ObGetListeC"))
        return nullptr;
    return numero == 1 ? commun(objet)->listeC1 : numero == 2 ? commun(objet)->listeC2 : nullptr;
}

// Only the pointer is replaced: the list held before is not released here, and a number other than
// 1 or 2 changes nothing.
void NoSetListeC(Objet objet, SInt16 numero, Liste *liste)
{
    if (!famille(objet, "ObSetListeC"))
        return;
    if (numero == 1)
        commun(objet)->listeC1 = liste;
    else if (numero == 2)
        commun(objet)->listeC2 = liste;
}

void NoSetContrainte(Objet objet, UInt8 valeur)
{
    if (famille(objet, "No SetContrainte"))
        commun(objet)->contrainte = valeur;
}

void NoSetContrainteTemp(Objet objet, UInt8 valeur)
{
    if (famille(objet, "No SetContrainteTemp"))
        commun(objet)->contrainteTemp = valeur;
}

SInt16 NoGetContrainte(Objet objet)
{
    if (!famille(objet, "No GetContrainte"))
        return 0;
    // The lasting and temporary flags are merged bit by bit: 1 and 2 answer 3. Clearing one
    // therefore leaves the bits of the other in force.
    return commun(objet)->contrainte | commun(objet)->contrainteTemp;
}

// Asking can change the node, since a missing list is made and stored in its field. Code that only
// reads takes the field itself, as NoCalculTailleDesTextes does.
Liste *NoGetListText(Objet objet)
{
    return estNoeud(objet, "NoGetListText") ? ListeAuBesoin(&noeud(objet)->textes) : nullptr;
}

Liste *NoGetListPosText(Objet objet)
{
    return estNoeud(objet, "NoGetListPosText") ? ListeAuBesoin(&noeud(objet)->posTextes) : nullptr;
}

Liste *NoGetListPort(Objet objet)
{
    if (!estNoeud(objet, "NoGetListPort"))
        return nullptr;
    UInt32 c = classeDe(objet);
    // A plain node passes estNoeud, so its class has to be refused separately.
    if (c != kCfPort && c != kCfBoite) {
        TxPutErrorMessage("NoGetListPort:hObjet is not a port or a box");
        return nullptr;
    }
    return ListeAuBesoin(&noeud(objet)->ports);
}

Objet NoGetBoite(Objet objet)
{
    if (!estNoeud(objet, "NoGetBoite"))
        return nullptr;
    /* A box that was released since is no answer. */
    Objet boite = noeud(objet)->boite;
    return ObIsLive(boite) ? boite : nullptr;
}

// Writes the port's side of the link only. The box's list of ports is not touched, although
// ObDetruireNC later looks for the port there.
void NoSetBoite(Objet port, Objet boite)
{
    if (!estNoeud(port, "NoSetBoite") || !estNoeud(boite, "NoSetBoite"))
        return;
    if (classeDe(port) != kCfPort || classeDe(boite) != kCfBoite) {
        TxPutErrorMessage("NoSetBoite incorrect object");
        return;
    }
    noeud(port)->boite = boite;
}

Feuille *NoGetFeuille(Objet objet)
{
    return estNoeud(objet, "NoGetFeuille") ? noeud(objet)->sousPage : nullptr;
}

void NoSetFeuille(Objet objet, Feuille *feuille)
{
    if (!estNoeud(objet, "NoSetFeuille"))
        return;
    noeud(objet)->sousPage = feuille;
    // Called after the new sheet is stored, so that whatever reacts to it finds the new value.
    HiPagesChangent();
}

// Open means having a sub-page, whether or not a window shows it; ObHasVisibleWindow answers that
// other question.
SInt16 NoOpen(Objet objet)
{
    return estNoeud(objet, "NoOpen") && noeud(objet)->sousPage ? 1 : 0;
}

SInt16 NoFeFront(Objet objet)
{
    if (!estNoeud(objet, "NoFeFront"))
        return 0;
    Feuille *sousPage = noeud(objet)->sousPage;
    return sousPage ? FeFront(sousPage) : 0;
}

UInt32 NoGetTempIdentPortInterne(Objet objet)
{
    if (!estNoeud(objet, "NoGetTempIdentPortInterne"))
        return 0;
    if (classeDe(objet) != kCfPort) {
        TxPutErrorMessage("NoGetTempIdentPortInterne:hObjet is not a port");
        return 0;
    }
    return noeud(objet)->tempIdentPortInterne;
}

void NoSetTempIdentPortInterne(Objet objet, UInt32 valeur)
{
    if (!estNoeud(objet, "NoSetTempIdentPortInterne"))
        return;
    if (classeDe(objet) != kCfPort) {
        TxPutErrorMessage("NoSetTempIdentPortInterne:hObjet is not a port");
        return;
    }
    noeud(objet)->tempIdentPortInterne = valeur;
}

UInt16 NoGetPageNumberTemp(Objet objet)
{
    if (!estNoeud(objet, "NoGetPageNumberTemp"))
        return 0;
    if (classeDe(objet) != kCfBoite) {
        TxPutErrorMessage("NoGetPageNumberTemp:hObjet is not a box");
        return 0;
    }
    return noeud(objet)->tempPageNumber;
}

void NoSetPageNumberTemp(Objet objet, UInt16 valeur)
{
    if (!estNoeud(objet, "NoSetPageNumberTemp"))
        return;
    if (classeDe(objet) != kCfBoite) {
        TxPutErrorMessage("NoSetPageNumberTemp:hObjet is not a box");
        return;
    }
    noeud(objet)->tempPageNumber = valeur;
    HiPagesChangent();
}

// Goes from any member of an alias group to its main object: brings forward the first view of the
// main's sheet and makes the main the selection. Answers 1 when done, and 0 with a beep for an
// object that has no alias.
SInt16 NoGoToObject(Objet objet)
{
    if (!objet) {
        TxPutErrorMessage("NoGoToObject param NULL");
        return 0;
    }
    if (!ObIsLive(objet) || (commun(objet)->h.tag & 0xFFFFFF00u) != kObTagNoeud) {
        TxPutErrorMessage("NoGoToObject incorrect object");
        return 0;
    }
    if (!ObHasAlias(objet)) {
        SysBeep(2);
        return 0;
    }
    Objet principal = ObFindMain(objet);
    // Members keep their aAlias flag when the main object is released, so a group can be left
    // without one.
    if (!principal) {
        TxPutErrorMessage("NoGoToObject:object has double but no main");
        return 0;
    }
    Feuille *feuille = ObGetFeuilleIn(principal);
    if (!feuille) {
        TxPutErrorMessage("NoGoToObject:the object is not in a window");
        return 0;
    }
    // A sheet without a view brings no window forward, but its selection is still changed below.
    if (Liste *vues = FeGetListeFn(feuille))
        if (Fenetre *vue = static_cast<Fenetre *>(ListePremier(vues)))
            FnSelectWindow(vue);
    // Emptied before the main object is inverted, so that nothing selected earlier stays beside
    // it.
    FeViderSelection(feuille);
    FeInverseSelection(principal, feuille);
    return 1;
}

void NoPutInto(Objet, Objet)
{
}

void NoInit()
{
}

/* ---- Layout of the labels inside a node ------------------------------------ */

void NoCalculTailleDesTextes(TailleDesTextes *taille, Objet objet)
{
    if (!taille)
        return;
    *taille = {};
    if (!estNoeud(objet, "NoCalculTailleDesTextes"))
        return;
    Point *z = taille->zones;
    struct Collecte {
        static std::intptr_t f(void *donnee, std::intptr_t zones, std::intptr_t, std::intptr_t, std::intptr_t,
                               std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
        {
            Objet label = static_cast<Objet>(donnee);
            AttributT *at = ObTEGetAttribT(label);
            if (!at)
                return 0;
            int i = zoneDe(AtGetInObject(at));
            if (i < 0)
                return 0;
            Point t, d;
            ObTEGetTaille(&t, label);
            AtGetDefaultPos(&d, at);
            // The default position counts as a margin on both sides: a label 12 high and 52 wide
            // at (1, 3) takes 12 + 2 = 14 by 52 - 2 + 6 = 56.
            reinterpret_cast<Point *>(zones)[i] = {static_cast<SInt16>(t.v + 2 * d.v),
                                                   static_cast<SInt16>(t.h - 2 + 2 * d.h)};
            return 0;
        }
    };
    // The field is read directly, so that measuring a node without labels makes no list.
    if (Liste *textes = noeud(objet)->textes)
        ParcoursListe(textes, Collecte::f, reinterpret_cast<std::intptr_t>(z));

    TypeObjet *type = commun(objet)->h.type;
    // Form 12 keeps a margin of 2 on every side; other forms have none.
    SInt32 m = CfGetForme(type) == 12 ? 2 : 0;
    Point tt;
    CfGetTaille(&tt, type);
    SInt32 hType = tt.v, wType = tt.h;
    SInt32 haut = z[0].h + z[1].h + z[2].h;
    SInt32 milieu = z[3].h + z[4].h + z[5].h;
    SInt32 bas = z[6].h + z[7].h + z[8].h;
    SInt32 large = std::max({haut, milieu, bas});
    SInt32 a = wType - 2 * m - 1;
    // The last usable column comes from the type's width or the widest row, whichever is larger.
    // For a type 40 wide with margin 2, a is 35: rows up to 35 give r = 36, while a row of 50
    // gives r = 51.
    SInt32 r = large <= a ? m + a - 1 : m + large - 1;
    SInt32 hHaut = std::max({z[0].v, z[1].v, z[2].v});
    SInt32 hMilieu = std::max({z[3].v, z[4].v, z[5].v});
    SInt32 hBas = std::max({z[6].v, z[7].v, z[8].v});
    // y1 and y2 are the lower limits of the top and middle rows; a row is as high as its tallest
    // zone, and an empty row takes no height.
    SInt32 y1 = m + hHaut;
    SInt32 y2 = y1 + hMilieu;
    SInt32 b = hType - 2 * m - 1;
    SInt32 zz = b < y2 + hBas ? m + (y2 + hBas) - 1 : m + b - 1;
    auto pt = [](SInt32 v, SInt32 h) { return Point{static_cast<SInt16>(v), static_cast<SInt16>(h)}; };
    Point *s = taille->sorties;
    s[0] = pt(m, m);
    // Points 1 to 6 go in pairs, one pair to a row: the right edge of its left zone, then the left
    // edge of its right zone, both at the row's lower limit.
    s[1] = pt(y1, m + z[0].h);
    s[2] = pt(y1, r - z[2].h);
    s[3] = pt(y2, m + z[3].h);
    s[4] = pt(y2, r - z[5].h);
    s[5] = pt(zz, m + z[6].h);
    s[6] = pt(zz, r - z[8].h);
    s[7] = pt(zz, r);
    // The overall size, margin added back and made even. With margin 2, r = 36 gives 39, rounded
    // to 40, the type's own width; r = 51 gives 54.
    s[8] = {pair(zz + m + 1), pair(r + m + 1)};
}

/* ---- Release --------------------------------------------------------------- */

void ObDetruireNC(Objet objet)
{
    /* The node tag alone says that the record is a node's: an object of no
     * known class can be released too. */
    if (!famille(objet, "ObDetruireNC"))
        return;
    /* Its alignment groups must not keep pointing at it. */
    CtEnleveContraintes(objet);
    // Bend points and labels pass famille, but the fields read below lie beyond the part they
    // share with nodes.
    if (commun(objet)->h.tag != kObTagNoeud) {
        FmErreur("%s incorrect object", "ObDetruireNC");
        return;
    }
    // Remaining connections are only reported, and release goes on. The trace must come before
    // ObRelease, while the object is still live.
    if (NbElementListeAuBesoin(commun(objet)->h.ptcs) > 0) {
        AfficheC("ObDetruireNC: Connection points are still there !");
        AfficheC("# -> ");
        ObTrace(objet);
        AfficheC("they are :");
        ObParcoursArc(tracerArc, objet);
    }
    if (Liste *posTextes = noeud(objet)->posTextes) {
        // Each saved position is a handle owned by this list, so the walk disposes of them before
        // the list itself goes.
        ParcoursListe(posTextes, libererPos);
        DetruireListe(posTextes);
    }
    /* A port leaves its box's list; a box's list only names its ports,
     * which are objects of the sheet and go their own way. The deletion has
     * taken the labels away; the heads of both lists go with the node. The
     * constraint lists belong to the alignments. */
    Noeud *n = noeud(objet);
    Objet boite = n->boite;
    // The box may have been released before its port, so it is checked before its list is read.
    if (classeDe(objet) == kCfPort && ObIsLive(boite) && commun(boite)->h.tag == kObTagNoeud && noeud(boite)->ports)
        EnleveElementSiExiste(noeud(boite)->ports, objet);
    // Read again from the handle: the block can be relocated by a call that moves memory, which
    // would leave the earlier pointer stale.
    n = noeud(objet);
    Liste *listes[] = {n->textes, n->ports};
    // The fields are cleared before the lists are destroyed, so the node never points at a
    // destroyed list.
    n->posTextes = n->textes = n->ports = nullptr;
    for (Liste *l : listes) {
        if (!l)
            continue;
        ViderListe(l);
        DetruireListe(l);
    }
    ObRelease(objet);
}
