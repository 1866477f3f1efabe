/* The object header, class tests, header accessors, dispatching operations,
 * names, traces and alias groups of graph objects. */
#include "editor/model/hooks.h"
#include "editor/model/objet.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/esthetic.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/noeud.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "editor/model/pstring.h"
#include "editor/model/texttool.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin.h"
#include "toolbox/core/memory.h"

#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/TextUtils.h>

#include <cstring>
#include <cstdint>
#include <vector>

UInt32 indexIdentObjet = 0;

namespace {

/* The mark that the Memory Manager keeps in the block header of every live
 * object. A destroyed object loses it before its handle is released, and a
 * released handle is refused by the Memory Manager from its master pointer
 * alone, so that no check ever reads a released block; a block made again
 * for the same master pointer starts without the mark. */
constexpr UInt8 kMarqueObjet = 0x4F;

Objet g_courant = nullptr;

constexpr std::size_t kTraceMax = 240;

/* The grey of objects whose type's colour code is 128, on deep screens. */
constexpr RGBColor kMediumGray = {0x8000, 0x8000, 0x8000};
/* Its stand-in on shallow screens. */
constexpr Pattern kHachure = {{0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99}};
constexpr UInt16 kCouleurGris = 128;

ObjetHeader *hdr(Objet objet)
{
    return reinterpret_cast<ObjetHeader *>(*objet);
}

bool verifie(Objet objet, const char *prefixe)
{
    return ObVerifie(objet, 0, prefixe);
}

UInt32 classeDe(Objet objet)
{
    /* A connection point has no type. */
    if (hdr(objet)->tag == kObTagPtc)
        return 0;
    TypeObjet *type = hdr(objet)->type;
    return type ? type->classe : 0;
}

SInt16 testeClasse(Objet objet, const char *nul, const char *incorrect, UInt32 a, UInt32 b = 0)
{
    if (!objet) {
        TxPutErrorMessage(nul);
        return 0;
    }
    if (!ObIsLive(objet)) {
        TxPutErrorMessage(incorrect);
        return 0;
    }
    UInt32 c = classeDe(objet);
    return c == a || (b != 0 && c == b) ? 1 : 0;
}

std::intptr_t estNomi(void *donnee, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t)
{
    Objet label = static_cast<Objet>(donnee);
    return ObIsLive(label) && AtIsNomi(ObTEGetAttribT(label)) ? reinterpret_cast<std::intptr_t>(label) : 0;
}

std::intptr_t estCommentaire(void *donnee, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Objet label = static_cast<Objet>(donnee);
    return ObIsLive(label) && AtIsComment(ObTEGetAttribT(label)) ? reinterpret_cast<std::intptr_t>(label) : 0;
}

std::intptr_t estPrincipal(void *donnee, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                           std::intptr_t, std::intptr_t, std::intptr_t)
{
    Objet membre = static_cast<Objet>(donnee);
    return ObIsLive(membre) && hdr(membre)->principal ? reinterpret_cast<std::intptr_t>(membre) : 0;
}

std::intptr_t dansInObject(void *donnee, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                           std::intptr_t, std::intptr_t, std::intptr_t)
{
    return AtGetInObject(static_cast<AttributT *>(donnee)) ? 1 : 0;
}

/* The callback of the walks that hand each element on unchanged. */
struct Relais {
    ListeProc proc;
    std::intptr_t a[6];
    Objet exclu;
    bool arc;
};

std::intptr_t relayer(void *donnee, std::intptr_t relais, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t)
{
    const Relais *r = reinterpret_cast<const Relais *>(relais);
    if (donnee == r->exclu)
        return 0;
    void *element = r->arc ? static_cast<void *>(ArGetArc(static_cast<Handle>(donnee))) : donnee;
    return r->proc(element, r->a[0], r->a[1], r->a[2], r->a[3], r->a[4], r->a[5], 0, 0);
}

Liste *textesLus(Objet objet);

/* The name label of a node, box or arc; null for other classes. */
Objet labelNom(Objet objet)
{
    Liste *textes = textesLus(objet);
    return textes ? reinterpret_cast<Objet>(ParcoursListe(textes, estNomi)) : nullptr;
}

bool peutAvoirNom(Objet objet)
{
    UInt32 c = classeDe(objet);
    return c == kCfNoeud || c == kCfBoite || c == kCfArc;
}

void rectDe(Rect *r, Point pos, Point taille)
{
    r->top = pos.v;
    r->left = pos.h;
    r->bottom = static_cast<SInt16>(pos.v + taille.v);
    r->right = static_cast<SInt16>(pos.h + taille.h);
}

/* The trace line: external type name, a blank, the name. */
void ligneTrace(StringPtr ligne, Objet objet)
{
    Str255 nom;
    CfGetNomExterneType(ligne, hdr(objet)->type);
    StrPCCat(ligne, " ");
    ObGetNom(nom, objet);
    StrPCat(ligne, nom);
}

} // namespace

/* ---- Life ------------------------------------------------------------------ */

SInt16 ObIsLive(Objet objet)
{
    if (lg_memory_handle_mark(objet) != kMarqueObjet)
        return 0;
    return (hdr(objet)->tag >> 16) == 0xABCD ? 1 : 0;
}

void ObCompleteMini(Objet objet, TypeObjet *type, UInt32 ident)
{
    if (!objet || !*objet) {
        TxPutErrorMessage("Ob CompleteMini param NULL");
        return;
    }
    ObjetHeader *h = hdr(objet);
    h->tag = kObTagMini;
    h->type = type;
    h->ident = ident;
    h->sel = 1;
    h->vis = 1;
    h->rout = 0;
    h->aSupprimer = 0;
    h->aAlias = 0;
    h->principal = 1;
    h->faces = 15;
    h->feuille = nullptr;
    h->couleur = {0, 0, 0};
    /* The alias list is made when the object first gains an alias, the
     * list of connection points when the first arc joins it: most objects
     * never gain an alias, an arc is seldom joined by another, and a model
     * holds hundreds of thousands of them. */
    h->alias = nullptr;
    h->ptcs = nullptr;
    lg_memory_set_handle_mark(objet, kMarqueObjet);
}

void ObEnregistre(Handle ptc)
{
    if (ptc && *ptc)
        lg_memory_set_handle_mark(ptc, kMarqueObjet);
}

void ObRelease(Objet objet)
{
    if (!objet)
        return;
    if (*objet && hdr(objet)->tag == kObTagPtc) {
        hdr(objet)->tag = 0;
    } else if (*objet) {
        /* An object still queued for routing leaves the queues first: the
         * next step would take its freed handle, maybe another object's by
         * then. Only a marked object can be queued. */
        if (hdr(objet)->rout && ObIsLive(objet))
            RtEnleveRoutage(objet);
        ObjetHeader *h = hdr(objet);
        Liste *ptcs = h->ptcs;
        Liste *alias = h->alias;
        h->tag = 0;
        h->ptcs = nullptr;
        h->alias = nullptr;
        /* Connection points still listed were warned about by the caller;
         * they are the arcs' to release. */
        if (ptcs) {
            ViderListe(ptcs);
            DetruireListe(ptcs);
        }
        /* The alias list is shared by the group: it goes with the last
         * member. */
        if (alias) {
            EnleveElementSiExiste(alias, objet);
            if (NbElementListe(alias) == 0)
                DetruireListe(alias);
        }
    }
    lg_memory_set_handle_mark(objet, 0);
    if (g_courant == objet)
        g_courant = nullptr;
    DisposeHandle(objet);
}

bool ObVerifie(Objet objet, UInt32 tag, const char *prefixe)
{
    if (!objet) {
        FmErreur("%s param NULL", prefixe);
        return false;
    }
    if (!ObIsLive(objet) || (tag != 0 && hdr(objet)->tag != tag)) {
        FmErreur("%s incorrect object", prefixe);
        return false;
    }
    return true;
}

void ObInit()
{
    indexIdentObjet = static_cast<UInt32>(offsetof(ObjetHeader, ident));
    NoInit();
    PIInit();
    TzInit();
    ArInit();
}

/* ---- Class tests ----------------------------------------------------------- */

SInt16 ObNoeud(Objet objet)
{
    return testeClasse(objet, "Ob Noeud param NULL", "Ob Noeud incorrect object", kCfNoeud);
}

SInt16 ObNode(Objet objet)
{
    return testeClasse(objet, "Ob Node param NULL", "Ob Node incorrect object", kCfNoeud, kCfBoite);
}

SInt16 ObIsArc(Objet objet)
{
    return testeClasse(objet, "Ob IsArc param NULL", "Ob IsArc incorrect object", kCfArc);
}

SInt16 ObTexte(Objet objet)
{
    return testeClasse(objet, "Ob Texte hObjet==NULL", "Ob Texte incorrect object", kCfTexte);
}

SInt16 ObPI(Objet objet)
{
    return testeClasse(objet, "Ob PI param NULL", "Ob PI incorrect object", kCfPI);
}

SInt16 ObOpenable(Objet objet)
{
    return testeClasse(objet, "Ob Openable param NULL", "Ob Openable incorrect object", kCfBoite);
}

SInt16 ObPort(Objet objet)
{
    return testeClasse(objet, "Ob Port param NULL", "Ob Port incorrect object", kCfPort);
}

UInt32 ObGetClasse(Objet objet)
{
    return ObIsLive(objet) ? classeDe(objet) : 0;
}

SInt16 ObEnonce(Objet objet)
{
    if (!ObIsLive(objet))
        return 0;
    TypeObjet *type = hdr(objet)->type;
    return type && type->noType == 999 ? 1 : 0;
}

/* ---- Header accessors ------------------------------------------------------ */

UInt32 ObGetIdent(Objet objet)
{
    if (!objet)
        return kObSansIdent;
    if (!verifie(objet, "Ob GetIdent"))
        return kObSansIdent;
    return hdr(objet)->ident;
}

TypeObjet *ObGetTypeObjet(Objet objet)
{
    return verifie(objet, "Ob GetTypeObjet") ? hdr(objet)->type : nullptr;
}

void ObSetTypeObjet(Objet objet, TypeObjet *type)
{
    if (verifie(objet, "Ob SetTypeObjet"))
        hdr(objet)->type = type;
}

SInt16 ObGetSel(Objet objet)
{
    return verifie(objet, "Ob GetSel") ? hdr(objet)->sel : 0;
}

void ObSetSel(Objet objet, UInt8 valeur)
{
    if (verifie(objet, "Ob SetSel"))
        hdr(objet)->sel = valeur;
}

namespace {

/* Whether a live object is shown. */
SInt16 visible(Objet objet)
{
    if (classeDe(objet) == kCfTexte && hdr(objet)->tag == kObTagTE)
        return AtIsDrawn(ObTEGetAttribT(objet));
    return hdr(objet)->vis;
}

} // namespace

SInt16 ObGetVis(Objet objet)
{
    if (!verifie(objet, "Ob GetVis"))
        return 0;
    return visible(objet);
}

void ObSetVis(Objet objet, UInt8 valeur)
{
    if (verifie(objet, "Ob SetVis"))
        hdr(objet)->vis = valeur;
}

SInt16 ObGetRout(Objet objet)
{
    return verifie(objet, "Ob GetRout") ? hdr(objet)->rout : 0;
}

SInt16 ObSetRout(Objet objet)
{
    if (!verifie(objet, "Ob SetRout"))
        return 0;
    SInt16 avant = hdr(objet)->rout;
    hdr(objet)->rout = 1;
    return avant;
}

void ObResetRout(Objet objet)
{
    if (verifie(objet, "Ob ResetRout"))
        hdr(objet)->rout = 0;
}

SInt16 ObASupprimer(Objet objet)
{
    return verifie(objet, "Ob ASupprimer") ? hdr(objet)->aSupprimer : 0;
}

void ObSetASupprimer(Objet objet)
{
    if (verifie(objet, "Ob SetASupprimer"))
        hdr(objet)->aSupprimer = 1;
}

SInt16 ObGetOrgaFace(Objet objet, UInt16 face)
{
    return verifie(objet, "Ob GetOrgaFace") && (hdr(objet)->faces & face) ? 1 : 0;
}

Liste *ObGetListePtc(Objet objet)
{
    return verifie(objet, "Ob GetListePtc") ? ListeAuBesoin(&hdr(objet)->ptcs) : nullptr;
}

Liste *ObGetListePtcLue(Objet objet)
{
    return verifie(objet, "Ob GetListePtc") ? hdr(objet)->ptcs : nullptr;
}

void ObAddPtc(Objet objet, Handle ptc)
{
    if (!verifie(objet, "Ob AddPtc"))
        return;
    if (!verifie(ptc, "Ob AddPtc (hPtc)"))
        return;
    AjoutFinListe(ListeAuBesoin(&hdr(objet)->ptcs), ptc);
}

void ObEnlevePtc(Objet objet, Handle ptc)
{
    if (!verifie(objet, "Ob EnlevePtc"))
        return;
    if (!verifie(ptc, "Ob EnlevePtc (hPtc)"))
        return;
    if (Liste *ptcs = hdr(objet)->ptcs)
        EnleveElementSiExiste(ptcs, ptc);
}

void ObSetFeuilleIn(Objet objet, Feuille *feuille)
{
    if (verifie(objet, "Ob SetFeuilleIn"))
        hdr(objet)->feuille = feuille;
}

Feuille *ObGetFeuilleIn(Objet objet)
{
    return verifie(objet, "Ob GetFeuilleIn") ? hdr(objet)->feuille : nullptr;
}

void ObSetRGBFore(Objet objet, UInt16 rouge, UInt16 vert, UInt16 bleu)
{
    /* No message, as before; but never a write into a dead block. */
    if (ObIsLive(objet))
        hdr(objet)->couleur = {rouge, vert, bleu};
}

Objet ObCourant()
{
    return g_courant;
}

SInt16 ObHasAlias(Objet objet)
{
    return ObIsLive(objet) ? hdr(objet)->aAlias : 0;
}

SInt16 ObIsAlias(Objet objet)
{
    return ObIsLive(objet) && hdr(objet)->principal == 0 ? 1 : 0;
}

/* ---- Dispatching operations ------------------------------------------------ */

namespace {

/* The label lists of an object checked once: every writer and drawer walks
 * them for each object. A block whose tag does not match its class goes
 * through the checked accessors, which report it. A list not made yet is
 * made (faire), as the accessors make it, or answered nil by those that
 * only read it: an object without labels is read with no list made. */
Liste *listeTextesVerifiee(Objet objet, bool positions, bool faire = true)
{
    const UInt32 tag = hdr(objet)->tag;
    Liste **champ;
    switch (classeDe(objet)) {
    case kCfArc:
        if (tag != kObTagArc)
            return positions ? ArGetListPosText(objet) : ArGetListText(objet);
        champ = positions ? &reinterpret_cast<Arc *>(*objet)->posTextes : &reinterpret_cast<Arc *>(*objet)->textes;
        break;
    case kCfNoeud:
    case kCfBoite:
    case kCfPort:
        if (tag != kObTagNoeud)
            return positions ? NoGetListPosText(objet) : NoGetListText(objet);
        champ = positions ? &reinterpret_cast<Noeud *>(*objet)->posTextes
                          : &reinterpret_cast<Noeud *>(*objet)->textes;
        break;
    default:
        return nullptr;
    }
    return faire ? ListeAuBesoin(champ) : *champ;
}

Liste *listeTextes(Objet objet, const char *prefixe, bool positions, bool faire = true)
{
    return verifie(objet, prefixe) ? listeTextesVerifiee(objet, positions, faire) : nullptr;
}

/* The labels of an object, to be read: nil when it has none yet. */
Liste *textesLus(Objet objet)
{
    return listeTextes(objet, "Ob GetListText", false, false);
}

} // namespace

Boolean ObLire(Objet objet, ObLu *lu, const char *prefixe, Boolean textes)
{
    if (!lu)
        return false;
    *lu = ObLu{nullptr, 0, kObSansIdent, nullptr, nullptr};
    if (prefixe ? !verifie(objet, prefixe) : !ObIsLive(objet))
        return false;
    const ObjetHeader *h = hdr(objet);
    lu->type = h->type;
    lu->classe = classeDe(objet);
    lu->ident = h->ident;
    if (!textes)
        return true;
    lu->textes = listeTextesVerifiee(objet, false, false);
    if (h->tag == kObTagArc)
        lu->chaine = reinterpret_cast<Arc *>(*objet)->chaine;
    return true;
}

Liste *ObGetListText(Objet objet)
{
    return listeTextes(objet, "Ob GetListText", false);
}

Liste *ObGetListPosText(Objet objet)
{
    return listeTextes(objet, "Ob GetListPosText", true);
}

Liste *ObGetListPosTextLue(Objet objet)
{
    return listeTextes(objet, "Ob GetListPosText", true, false);
}

namespace {

/* The rectangles of a checked object, read in its block: drawing, routing
 * and reading a model ask for them many times per object. The tag says the
 * block's layout; a block whose tag does not match goes through the checked
 * accessors, which report it. */
void rectArc(Rect *rect, Objet objet)
{
    if (hdr(objet)->tag == kObTagArc)
        *rect = reinterpret_cast<Arc *>(*objet)->rect;
    else
        ArGetRectApproche(rect, objet);
}

bool famille(Objet objet)
{
    return (hdr(objet)->tag & 0xFFFFFF00u) == kObTagNoeud;
}

void rectNoeud(Rect *rect, Objet objet)
{
    if (famille(objet))
        *rect = reinterpret_cast<NoeudCommun *>(*objet)->rect;
    else
        NoGetRect(rect, objet);
}

/* The position of a checked object. */
void posVerifiee(Point *pos, Objet objet)
{
    if (classeDe(objet) != kCfArc && !famille(objet)) {
        NoGetPos(pos, objet);
        return;
    }
    Rect r = {0, 0, 0, 0};
    if (classeDe(objet) == kCfArc)
        rectArc(&r, objet);
    else
        rectNoeud(&r, objet);
    *pos = {r.top, r.left};
}

/* The rectangle of a live object. */
void rectObjet(Rect *rect, Objet objet)
{
    UInt32 c = classeDe(objet);
    if (c == kCfArc) {
        rectArc(rect, objet);
        return;
    }
    Point pos, taille;
    if (c == kCfTexte) {
        ObGetPos(&pos, objet);
        ObTEGetTaille(&taille, objet);
        rectDe(rect, pos, taille);
        return;
    }
    rectNoeud(rect, objet);
    if (rect->bottom != 0 || rect->right != 0)
        return;
    /* An empty rectangle keeps the position in its top-left corner. */
    if (famille(objet))
        pos = {rect->top, rect->left};
    else
        NoGetPos(&pos, objet);
    CfGetTaille(&taille, hdr(objet)->type);
    rectDe(rect, pos, taille);
}

} // namespace

void ObGetPos(Point *pos, Objet objet)
{
    if (!pos)
        return;
    *pos = {0, 0};
    if (verifie(objet, "Ob GetPos"))
        posVerifiee(pos, objet);
}

void ObGetRect(Rect *rect, Objet objet)
{
    if (!rect)
        return;
    *rect = {0, 0, 0, 0};
    if (!verifie(objet, "Ob GetRect"))
        return;
    rectObjet(rect, objet);
}

void ObSetRect(Objet objet, const Rect *rect)
{
    if (!verifie(objet, "Ob SetRect"))
        return;
    switch (classeDe(objet)) {
    case kCfArc:
        TxPutErrorMessage("Ob SetRect:ObIsArc");
        return;
    case kCfTexte:
        TxPutErrorMessage("Ob SetRect:ObTexte");
        return;
    default:
        NoSetRect(objet, rect);
    }
}

namespace {

/* The centre of a checked object. */
/* The centre of a rectangle, from its top-left corner. */
Point centreRect(const Rect &r)
{
    return {static_cast<SInt16>((r.bottom - r.top + 1) / 2), static_cast<SInt16>((r.right - r.left + 1) / 2)};
}

void centreVerifie(Point *centre, Objet objet)
{
    UInt32 c = classeDe(objet);
    if (c == kCfArc) {
        TxPutErrorMessage("Ob GetCentre on an Arc?");
        return;
    }
    Rect r;
    if (c == kCfTexte) {
        ObGetRect(&r, objet);
    } else {
        r = {0, 0, 0, 0};
        rectNoeud(&r, objet);
        if (r.bottom == 0 && r.right == 0) {
            CfGetCentre(centre, hdr(objet)->type);
            return;
        }
    }
    *centre = centreRect(r);
}

} // namespace

void ObGetCentre(Point *centre, Objet objet)
{
    if (!centre)
        return;
    *centre = {0, 0};
    if (verifie(objet, "Ob GetCentre"))
        centreVerifie(centre, objet);
}

Boolean ObGetPosCentre(Objet objet, UInt32 *classe, Point *pos, Point *centre, Rect *rect)
{
    if (!ObIsLive(objet))
        return false;
    *classe = classeDe(objet);
    if (*classe == kCfArc)
        return true;
    if (*classe != kCfTexte && famille(objet)) {
        /* A node's position, centre and rectangle all come from its
         * rectangle, read once, and from its type's when it is empty. */
        const Rect r = reinterpret_cast<NoeudCommun *>(*objet)->rect;
        *pos = {r.top, r.left};
        if (r.bottom != 0 || r.right != 0) {
            *centre = centreRect(r);
            if (rect)
                *rect = r;
            return true;
        }
        /* An empty rectangle: the node is of its type's size. */
        TypeObjet *type = hdr(objet)->type;
        *centre = {0, 0};
        CfGetCentre(centre, type);
        if (rect) {
            Point taille = {0, 0};
            CfGetTaille(&taille, type);
            rectDe(rect, *pos, taille);
        }
        return true;
    }
    *pos = {0, 0};
    posVerifiee(pos, objet);
    *centre = {0, 0};
    centreVerifie(centre, objet);
    if (rect)
        rectObjet(rect, objet);
    return true;
}

SInt16 ObHasDefaultSize(Objet objet)
{
    if (!verifie(objet, "Ob HasDefaultSize"))
        return 0;
    UInt32 c = classeDe(objet);
    if (c == kCfArc) {
        TxPutErrorMessage("Ob HasDefaultSize on an Arc?");
        return 0;
    }
    if (c == kCfTexte) {
        TxPutErrorMessage("Ob HasDefaultSize on a text");
        return 0;
    }
    Rect r;
    NoGetRect(&r, objet);
    return r.bottom == 0 && r.right == 0 ? 1 : 0;
}

SInt16 ObHasAutomaticSize(Objet objet)
{
    if (!verifie(objet, "Ob HasAutomaticSize"))
        return 0;
    UInt32 c = classeDe(objet);
    if (c != kCfNoeud && c != kCfBoite)
        return 0;
    return CfParcoursText(dansInObject, hdr(objet)->type) ? 1 : 0;
}

Feuille *ObGetFeuille(Objet objet)
{
    if (!verifie(objet, "Ob GetFeuille") || classeDe(objet) == kCfArc)
        return nullptr;
    return NoGetFeuille(objet);
}

void ObSetFeuille(Objet objet, Feuille *feuille)
{
    if (verifie(objet, "Ob SetFeuille"))
        NoSetFeuille(objet, feuille);
}

SInt16 ObOpen(Objet objet)
{
    return verifie(objet, "Ob Open") ? NoOpen(objet) : 0;
}

SInt16 ObFeFront(Objet objet)
{
    return verifie(objet, "Ob FeFront") ? NoFeFront(objet) : 0;
}

SInt16 ObGetContrainte(Objet objet)
{
    if (!verifie(objet, "Ob GetContrainte"))
        return 0;
    if ((hdr(objet)->tag & 0xFFFFFF00u) != kObTagNoeud) {
        TxPutErrorMessage("Ob GetContrainte incorrect object");
        return 0;
    }
    return NoGetContrainte(objet);
}

Liste *ObGetListPort(Objet objet)
{
    if (!verifie(objet, "Ob GetListPort"))
        return nullptr;
    UInt32 c = classeDe(objet);
    if (c != kCfPort && c != kCfBoite)
        TxPutErrorMessage("ObGetListPort:hObjet not Port nor Box");
    return NoGetListPort(objet);
}

Objet ObGetBoite(Objet objet)
{
    if (!verifie(objet, "Ob GetBoite") || classeDe(objet) != kCfPort)
        return nullptr;
    return NoGetBoite(objet);
}

void ObSetBoite(Objet port, Objet boite)
{
    if (!verifie(port, "Ob SetBoite") || !verifie(boite, "Ob SetBoite"))
        return;
    /* A wrong class stops here: the port's record is the only one with a
     * box field. */
    if (classeDe(port) != kCfPort) {
        TxPutErrorMessage("Ob SetBoite:hObjetPort not a Port");
        return;
    }
    if (classeDe(boite) != kCfBoite) {
        TxPutErrorMessage("Ob SetBoite:hObjetBoite not a Box");
        return;
    }
    NoSetBoite(port, boite);
}

SInt16 ObHasVisibleWindow(Objet objet)
{
    if (!verifie(objet, "Ob HasVisibleWindow") || classeDe(objet) != kCfBoite)
        return 0;
    Feuille *sousPage = NoGetFeuille(objet);
    return sousPage && FeGetFnVisible(sousPage) ? 1 : 0;
}

void ObPutInto(Objet noeud, Objet boite)
{
    if (!verifie(noeud, "Ob PutInto") || !verifie(boite, "Ob PutInto"))
        return;
    if (classeDe(noeud) != kCfNoeud) {
        TxPutErrorMessage("Ob PutInto:the object is not a node");
        return;
    }
    if (!NoOpen(boite)) {
        TxPutErrorMessage("Ob PutInto:hObjetArrivee not open");
        return;
    }
    NoPutInto(noeud, boite);
}

UInt32 ObGetNextIdent(Feuille *feuille, TypeObjet *type)
{
    switch (CfGetClasse(type)) {
    case kCfNoeud:
    case kCfArc:
    case kCfBoite:
    case kCfPort:
        return FeGetNextIdent(feuille);
    default:
        return kObSansIdent;
    }
}

void ObGetRectSelected(Rect *rect, Objet objet)
{
    ObGetRect(rect, objet);
    if (rect && ObIsLive(objet) && classeDe(objet) == kCfTexte && hdr(objet)->sel) {
        rect->top--;
        rect->left--;
        rect->bottom++;
        rect->right++;
    }
}

/* ---- Walks ----------------------------------------------------------------- */

std::intptr_t ObParcoursArc(ListeProc proc, Objet objet, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                            std::intptr_t a4, std::intptr_t a5, std::intptr_t a6)
{
    if (!proc || !verifie(objet, "Ob ParcoursArc"))
        return 0;
    Liste *ptcs = hdr(objet)->ptcs;
    if (!ptcs)
        return 0;
    Relais r = {proc, {a1, a2, a3, a4, a5, a6}, nullptr, true};
    return ParcoursListe(ptcs, relayer, reinterpret_cast<std::intptr_t>(&r));
}

std::intptr_t ObParcoursText(ListeProc proc, Objet objet, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                             std::intptr_t a4, std::intptr_t a5, std::intptr_t a6)
{
    if (!proc)
        return 0;
    Liste *textes = textesLus(objet);
    return textes ? ParcoursListe(textes, proc, a1, a2, a3, a4, a5, a6) : 0;
}

std::intptr_t ObParcoursAlias(ListeProc proc, Objet objet, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                              std::intptr_t a4, std::intptr_t a5, std::intptr_t a6)
{
    if (!proc || !verifie(objet, "Ob ParcoursAlias"))
        return 0;
    Liste *groupe = hdr(objet)->alias;
    if (!groupe)
        return 0;
    Relais r = {proc, {a1, a2, a3, a4, a5, a6}, objet, false};
    return ParcoursListe(groupe, relayer, reinterpret_cast<std::intptr_t>(&r));
}

/* ---- Names and traces ------------------------------------------------------ */

void ObGetNom(StringPtr nom, Objet objet)
{
    if (!nom)
        return;
    nom[0] = 0;
    if (!verifie(objet, "Ob GetNom") || !peutAvoirNom(objet))
        return;
    if (Objet label = labelNom(objet)) {
        ObTEGetLibActuel(nom, label);
        return;
    }
    Str255 nombre;
    NumToString(static_cast<SInt32>(hdr(objet)->ident), nombre);
    StrPCCat(nom, "#");
    StrPCat(nom, nombre);
}

Objet ObGetItsNameObjetTE(Objet objet)
{
    if (!verifie(objet, "Ob GetItsNameObjetTE"))
        return nullptr;
    if (!peutAvoirNom(objet)) {
        TxPutErrorMessage("Ob GetItsNameObjetTE:This object couldn't have a name.");
        return nullptr;
    }
    return labelNom(objet);
}

const char *ObGetCName(Objet objet)
{
    if (!verifie(objet, "Ob GetCName"))
        return nullptr;
    if (!peutAvoirNom(objet)) {
        TxPutErrorMessage("Ob GetCName:This object couldn't have a name.");
        return nullptr;
    }
    Objet label = labelNom(objet);
    return label ? ObTEGetLib(label) : nullptr;
}

SInt16 ObHasStyleName(Objet objet)
{
    if (!verifie(objet, "Ob HasStyleName"))
        return 0;
    if (!peutAvoirNom(objet)) {
        TxPutErrorMessage("Ob HasStyleName:This object couldn't have a name.");
        return 0;
    }
    Objet label = labelNom(objet);
    const char *texte = label ? ObTEGetLib(label) : nullptr;
    return texte ? StHasStyle(texte) : 0;
}

const char *ObGetCommentPtr(Objet objet)
{
    Liste *textes = textesLus(objet);
    Objet label = textes ? reinterpret_cast<Objet>(ParcoursListe(textes, estCommentaire)) : nullptr;
    return label ? ObTEGetLib(label) : nullptr;
}

void ObGetNomType(StringPtr nom, Objet objet)
{
    if (!nom)
        return;
    nom[0] = 0;
    if (verifie(objet, "Ob GetNomType"))
        CfGetNomType(nom, hdr(objet)->type);
}

void ObGetNomExterneType(StringPtr nom, Objet objet)
{
    if (!nom)
        return;
    nom[0] = 0;
    if (verifie(objet, "Ob GetNomExterneType"))
        CfGetNomExterneType(nom, hdr(objet)->type);
}

std::intptr_t ObTrace(Objet objet)
{
    if (!verifie(objet, "Ob Trace"))
        return 0;
    Str255 ligne;
    ligneTrace(ligne, objet);
    AfficheP(ligne);
    return 0;
}

std::intptr_t ObAppendTrace(Objet objet, StringPtr chaine)
{
    if (!verifie(objet, "Ob AppendTrace") || !chaine)
        return 0;
    Str255 ligne;
    ligneTrace(ligne, objet);
    if (static_cast<std::size_t>(chaine[0]) + ligne[0] > kTraceMax)
        return reinterpret_cast<std::intptr_t>(objet);
    StrPCat(chaine, ligne);
    StrPCCat(chaine, ", ");
    return 0;
}

void ObReOrganise(Objet objet)
{
    if (!verifie(objet, "Ob ReOrganise"))
        return;
    if (CfReOrganise(hdr(objet)->type, objet))
        return;
    AfficheC("Ob ReOrganise: re'organisation non demande'e pour");
    ObTrace(objet);
}

/* ---- Aliases --------------------------------------------------------------- */

void ObAliasMini(Objet alias, Objet principal)
{
    if (!alias || !*alias) {
        TxPutErrorMessage("Ob AliasMini param NULL");
        return;
    }
    if (!verifie(principal, "Ob AliasMini"))
        return;
    if (!ListeAuBesoin(&hdr(principal)->alias))
        return;
    const ObjetHeader p = *hdr(principal);
    ObjetHeader *a = hdr(alias);
    a->tag = p.tag;
    a->type = p.type;
    a->ident = p.ident;
    a->faces = p.faces;
    a->couleur = p.couleur;
    a->sel = 1;
    a->vis = 1;
    a->rout = 0;
    a->aSupprimer = 0;
    a->principal = 0;
    a->aAlias = 1;
    a->feuille = nullptr;
    a->ptcs = nullptr;
    a->alias = p.alias;
    hdr(principal)->aAlias = 1;
    lg_memory_set_handle_mark(alias, kMarqueObjet);
    AjoutUListe(p.alias, alias);
    AjoutUListe(p.alias, principal);
}

Objet ObFindMain(Objet objet)
{
    if (!verifie(objet, "Ob FindMain"))
        return nullptr;
    Liste *groupe = hdr(objet)->alias;
    return groupe ? reinterpret_cast<Objet>(ParcoursListe(groupe, estPrincipal)) : nullptr;
}

void ObTakeOffAlias(Objet objet)
{
    if (!ObIsLive(objet) || !ChercheElement(hdr(objet)->alias, objet))
        return;
    /* The object leaves the group with a list of its own: the shared one
     * goes with the group's last member, which may die before it. */
    Liste *propre = CreerListe();
    if (!propre)
        return;
    EnleveElementSiExiste(hdr(objet)->alias, objet);
    hdr(objet)->alias = propre;
}

SInt16 ObMakeAlias(Objet objet)
{
    if (!verifie(objet, "Ob MakeAlias"))
        return 0;
    if (classeDe(objet) == kCfNoeud)
        TxPutErrorMessage("NoMakeAlias:a` supprimer");
    else
        TxPutErrorMessage("Ob MakeAlias:the object is not a node");
    return 0;
}

/* ---- Drawing ---------------------------------------------------------------- */

namespace {

/* What an object's look puts on the port beyond its type's drawing
 * parameters: nothing more, its own colour, the grey of its type's colour
 * code (a hatching on shallow screens), or a code not known. */
enum class Teinte : UInt8 { aucune, propre, gris, hachure, inconnue };

struct Allure {
    MiseValeur *mv;
    Teinte teinte;
    RGBColor couleur;
};

Allure allureDe(const ObjetHeader *h, MiseValeur *mv, UInt8 etat, Fenetre *vue)
{
    const RGBColor couleur = h->couleur;
    if (couleur.red || couleur.green || couleur.blue)
        return {mv, Teinte::propre, couleur};
    switch (CfGetCouleur(h->type)) {
    case 0:
        return {mv, Teinte::aucune, {}};
    case kCouleurGris:
        if (FnGetPixelSize(vue) > 7)
            return {mv, etat ? Teinte::aucune : Teinte::gris, {}};
        return {mv, Teinte::hachure, {}};
    default:
        return {mv, Teinte::inconnue, {}};
    }
}

void poseAllure(const Allure &a)
{
    CfChangePour(a.mv, a.mv);
    switch (a.teinte) {
    case Teinte::aucune:
        break;
    case Teinte::propre:
        RGBForeColor(&a.couleur);
        break;
    case Teinte::gris:
        RGBForeColor(&kMediumGray);
        break;
    case Teinte::hachure:
        PenPat(&kHachure);
        break;
    case Teinte::inconnue:
        TxPutErrorMessage("Ob Dessine:unknown couleur");
    }
}

bool memeCouleur(const RGBColor &a, const RGBColor &b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool memeAllure(const Allure &a, const Allure &b)
{
    return a.mv == b.mv && a.teinte == b.teinte && memeCouleur(a.couleur, b.couleur);
}

/* The port's state that a look sets and that a drawing puts back, read
 * whole: a pen given another pattern handle reads like the old pattern. */
constexpr SInt16 kDemiFraction = static_cast<SInt16>(0x8000);

struct EtatPort {
    PenState stylo;
    RGBColor encre;
    SInt16 modeTexte;
    PixPatHandle motif;
    SInt16 fraction;
};

EtatPort litEtat(GrafPtr port)
{
    EtatPort e{};
    GetPenState(&e.stylo);
    GetForeColor(&e.encre);
    e.modeTexte = port->txMode;
    if ((port->portBits.rowBytes & 0xC000) == 0xC000) {
        auto *c = reinterpret_cast<CGrafPtr>(port);
        e.motif = c->pnPixPat;
        e.fraction = c->pnLocHFrac;
    }
    return e;
}

bool memePlume(const PenState &a, Point loc, Point taille, SInt16 mode, const Pattern &motif)
{
    return a.pnLoc.h == loc.h && a.pnLoc.v == loc.v && a.pnSize.h == taille.h && a.pnSize.v == taille.v &&
           a.pnMode == mode && std::memcmp(a.pnPat.pat, motif.pat, 8) == 0;
}

bool memeEtat(const EtatPort &a, const EtatPort &b)
{
    return memePlume(a.stylo, b.stylo.pnLoc, b.stylo.pnSize, b.stylo.pnMode, b.stylo.pnPat) &&
           memeCouleur(a.encre, b.encre) && a.modeTexte == b.modeTexte && a.motif == b.motif &&
           a.fraction == b.fraction;
}

/* Whether the port still holds the state read into e. A colour port's pen
 * of a plain pattern and its colour are compared where they are, as
 * GetPenState and GetForeColor would answer them, rather than asked for
 * every object of a run; any other port is read whole (GetPenState makes
 * a pen of another pattern a plain one). */
bool tientEtat(GrafPtr port, const EtatPort &e)
{
    if ((port->portBits.rowBytes & 0xC000) == 0xC000) {
        auto *c = reinterpret_cast<CGrafPtr>(port);
        PixPatHandle pen = c->pnPixPat;
        if (pen && *pen && (**pen).patType == 0)
            return memePlume(e.stylo, port->pnLoc, port->pnSize, port->pnMode, (**pen).pat1Data) &&
                   memeCouleur(e.encre, c->rgbFgColor) && e.modeTexte == port->txMode && e.motif == pen &&
                   e.fraction == c->pnLocHFrac;
    }
    return memeEtat(litEtat(port), e);
}

/* A run of objects drawn one after another in one port (the graph window's
 * update). Each object of the run starts from the port as its caller left
 * it with its look set, as when drawn alone; but the caller's pen and colour
 * come back once at the end rather than after every object, and a look is
 * not set again over itself when the drawing before left it untouched. */
struct Suite {
    bool ouverte = false;
    GrafPtr port = nullptr;
    bool change = false;  /* the port holds other than the caller's pen and colour */
    bool pose = false;    /* the port holds the look 'allure' as set */
    PenState stylo{};     /* the caller's */
    RGBColor encre{};
    Allure allure{};
    EtatPort apres{};     /* the port right after the look was set */
};
Suite g_suite;

/* The caller's pen and colour back on the run's port. */
void suiteRend()
{
    if (!g_suite.change)
        return;
    GrafPtr ici = nullptr;
    GetPort(&ici);
    if (ici != g_suite.port)
        SetPort(g_suite.port);
    RGBForeColor(&g_suite.encre);
    SetPenState(&g_suite.stylo);
    if (ici != g_suite.port)
        SetPort(ici);
    g_suite.change = false;
    g_suite.pose = false;
}

void suitePose(const Allure &a)
{
    GrafPtr ici = nullptr;
    GetPort(&ici);
    if (ici != g_suite.port || !g_suite.port) {
        suiteRend();
        g_suite.port = ici;
        GetPenState(&g_suite.stylo);
        GetForeColor(&g_suite.encre);
    }
    /* A look with a message says it for every object. */
    const bool reprise = a.mv && a.teinte != Teinte::inconnue;
    if (reprise && g_suite.pose && memeAllure(a, g_suite.allure))
        return;
    if (g_suite.change) {
        RGBForeColor(&g_suite.encre);
        SetPenState(&g_suite.stylo);
    }
    poseAllure(a);
    g_suite.change = true;
    g_suite.pose = reprise && ici;
    g_suite.allure = a;
    if (g_suite.pose) {
        g_suite.apres = litEtat(ici);
        /* Putting the caller's pen back also puts the pen's fraction back
         * to a half: a run keeps a look only from a pen so placed. */
        if ((ici->portBits.rowBytes & 0xC000) == 0xC000 && g_suite.apres.fraction != kDemiFraction)
            g_suite.pose = false;
    }
}

void suiteApres()
{
    GrafPtr ici = nullptr;
    GetPort(&ici);
    if (ici != g_suite.port) {
        /* Put back where the drawing left the port, as when drawn alone. */
        RGBForeColor(&g_suite.encre);
        SetPenState(&g_suite.stylo);
        g_suite.pose = false;
        return;
    }
    if (g_suite.pose && ici && !tientEtat(ici, g_suite.apres))
        g_suite.pose = false;
}

} // namespace

bool ObOuvreSuite()
{
    if (g_suite.ouverte)
        return false;
    g_suite = Suite{};
    g_suite.ouverte = true;
    return true;
}

void ObFermeSuite()
{
    if (!g_suite.ouverte)
        return;
    suiteRend();
    g_suite = Suite{};
}

bool ObDessineLit(Objet objet, TypeObjet **type, Rect *rect)
{
    if (!objet || !ObIsLive(objet)) {
        /* What the two questions answer, and say, for such an object. */
        *type = ObGetTypeObjet(objet);
        ObGetRect(rect, objet);
        return false;
    }
    *type = hdr(objet)->type;
    rectObjet(rect, objet);
    return true;
}

namespace {

void dessineVisible(Objet objet, const Rect *rect, UInt8 useSel, SInt16 action, Fenetre *vue);

} // namespace

void ObDessine(Objet objet, const Rect *rect, UInt8 useSel, SInt16 action, Fenetre *vue)
{
    if (ObGetVis(objet))
        dessineVisible(objet, rect, useSel, action, vue);
}

void ObDessineVivant(Objet objet, const Rect *rect, UInt8 useSel, SInt16 action, Fenetre *vue)
{
    if (visible(objet))
        dessineVisible(objet, rect, useSel, action, vue);
}

namespace {

void dessineVisible(Objet objet, const Rect *rect, UInt8 useSel, SInt16 action, Fenetre *vue)
{
    GrafPtr port = nullptr;
    bool portChange = false;
    if (!WiInPrinting() && action != 6 && action != 7 && !g_OffScreenAvailable) {
        GetPort(&port);
        FnSetPort(vue);
        portChange = true;
    }
    const bool imbrique = g_courant != nullptr;
    const bool enSuite = g_suite.ouverte && !imbrique && action != 2 && action != 3 && action != 6 && action != 7 &&
                         action != 8 && action != 10;
    /* Drawn alone within a run: from the port as the caller left it. */
    if (g_suite.ouverte && !imbrique && !enSuite)
        suiteRend();
    PenState pen;
    /* An object of the type's colour draws in the port's colour: the colour
     * of the object drawn before it must not stay behind. */
    RGBColor encre;
    if (!enSuite) {
        GetPenState(&pen);
        GetForeColor(&encre);
    }
    g_courant = objet;
    CfSetAction(action);

    const ObjetHeader *h = hdr(objet);
    TypeObjet *type = h->type;
    UInt8 etat = useSel ? h->sel : 0;
    MiseValeur *mv = CfGetMiseValeur(type, etat);
    switch (action) {
    case 6:
    case 7: {
        MiseValeur *drag = DrGetMiseEnValeur();
        CfChangePour(drag, drag);
        break;
    }
    case 2:
    case 3:
    case 8:
    case 10:
        CfChangePour(FnGetMiseValeur(vue), mv);
        break;
    default:
        if (enSuite)
            suitePose(allureDe(h, mv, etat, vue));
        else
            poseAllure(allureDe(h, mv, etat, vue));
    }

    /* The drawing may move memory: the class is read again, not kept. */
    switch (classeDe(objet)) {
    case kCfArc:
        if (action != 7)
            ArDessine(objet, action, vue);
        if (action != 6)
            ArDessineFleche(objet, action, vue);
        break;
    case kCfTexte:
        TtDessine(objet, rect, useSel, action, vue);
        break;
    default:
        CfDessine(type, rect, etat, vue);
    }

    CfSetAction(0);
    g_courant = nullptr;
    if (enSuite) {
        suiteApres();
    } else {
        RGBForeColor(&encre);
        SetPenState(&pen);
    }
    if (portChange)
        SetPort(port);
}

} // namespace

/* ---- End of life ----------------------------------------------------------- */

std::intptr_t ObSupprime(Objet objet)
{
    if (!verifie(objet, "Ob Supprime"))
        return 0;
    UInt32 c = classeDe(objet);
    if (hdr(objet)->rout) {
        ObSetASupprimer(objet);
        if (c == kCfArc)
            ArExtract(objet);
        return 0;
    }
    if (c == kCfArc && hdr(objet)->aSupprimer) {
        ArDetruire(objet);
        return 0;
    }
    switch (c) {
    case kCfPI:
        ArSupprimePI(objet);
        break;
    case kCfTexte:
        ObDetruireTE(objet);
        break;
    case kCfArc:
        ArSupprime(objet);
        break;
    default:
        ObDetruireNC(objet);
    }
    return 0;
}

void ObDetruireObjet(Objet objet)
{
    if (!verifie(objet, "Ob DetruireObjet"))
        return;
    if (NbElementListeAuBesoin(hdr(objet)->ptcs) > 0) {
        AfficheC("Ob DetruireObjet: il reste encore des Ptc");
        Str255 ligne;
        ligneTrace(ligne, objet);
        Str255 message;
        StrPCCpy(message, "# -> ");
        StrPCat(message, ligne);
        AfficheP(message);
    }
    ObRelease(objet);
}
