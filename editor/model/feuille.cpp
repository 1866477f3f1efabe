/* Sheets: creation and release, the one road of objects in and out, walks
 * by class, identifiers and the selection. */
#include "editor/model/feuille.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/esthetic.h"
#include "editor/model/fenetre.h"
#include "editor/model/fichier.h"
#include "editor/model/hierarchie.h"
#include "editor/model/hooks.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/pstring.h"
#include "editor/model/voisins.h"
#include "editor/shell/drawing.h"

#include <mac/Quickdraw.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The active sheet, or null. FeActive and FeSetFeuilleCourante set it, FeInit clears it, and
// liberer clears it when the sheet being released is this one, so it does not outlive that sheet.
Feuille *g_courante = nullptr;

// The identifier that stands for none: FeGetNextIdent returns it for a null sheet and skips it
// when counting, FeActualiseIdent ignores it and FeIdentValide refuses it. These functions must
// keep agreeing on it.
constexpr UInt32 kSansIdent = 99999;

/* The wait reason of a sheet deleting its objects. */
constexpr SInt16 kAttenteFeuille = 3;

UInt32 classeDe(Objet objet)
{
    return ObGetClasse(objet);
}

/* The list of a class; null for a class the sheet keeps no list of (with
 * the message for classes 0 and 3). */
Liste *listeDeClasse(Feuille *f, UInt32 classe)
{
    // Callers must test the result: a null list means the object is filed nowhere on the sheet,
    // which is not an error for the classes of the default case.
    switch (classe) {
    case kCfBoite:
        return f->boites;
    case kCfNoeud:
        return f->noeuds;
    case kCfPort:
        return f->ports;
    case kCfArc:
        return f->arcs;
    case kCfPI:
        return f->pis;
    case kCfTexte:
        return f->textes;
    case 0:
    case 3:
        TxPutErrorMessage("Fe PasseObjet incorrect class");
        return nullptr;
    default:
        return nullptr;
    }
}

/* The class list of an object. */
Liste *listeDe(Feuille *f, Objet objet)
{
    return listeDeClasse(f, classeDe(objet));
}

// New views are appended at the end of the list, so this is the window made with the sheet for as
// long as it stays open. Callers test for null, since a sheet can exist without a window.
Fenetre *premiereVue(Feuille *f)
{
    return f->vues ? static_cast<Fenetre *>(ListePremier(f->vues)) : nullptr;
}


/* Takes the object out of the list and deletes it. */
void supprimer(Liste *l, Objet objet)
{
    // The entry leaves the list before the object is tested, so a dead handle is dropped too. The
    // arc loop of liberer counts on this: each call must shrink the list for the loop to end.
    EnleveElementSiExiste(l, objet);
    if (!ObIsLive(objet))
        return;
    /* The sheet goes: whatever routing was doing with it is over, and the
     * object leaves the router's queues before its handle is freed (the
     * mark is cleared here so that the deletion frees it now). */
    if (ObGetRout(objet))
        RtEnleveRoutage(objet);
    ObResetRout(objet);
    ObSupprime(objet);
}

/* The message line after a selection operation: the external name of a
 * single selected object, else nothing. */
void messageSelection(Feuille *f)
{
    // The Pascal string starts empty and is sent to the view even so. With no object or several
    // selected, the empty text replaces the message of the previous selection.
    Str255 texte;
    texte[0] = 0;
    if (FeUnSeulSelect(f)) {
        Objet seul = static_cast<Objet>(ListePremier(f->selection));
        if (classeDe(seul) == kCfTexte) {
            // A text is named after the attribute it displays, while the other classes show the
            // name of their type.
            AtGetNomExterneAttribut(texte, ObTEGetAttribT(seul));
        } else {
            ObGetNomExterneType(texte, seul);
            if (classeDe(seul) == kCfArc) {
                /* Its bend points are walked, and drawn, first. */
                ArParcoursPI(
                    seul,
                    [](void *pi, std::intptr_t pis, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                       std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
                        // A point is put back only if it was found in the sheet's list, so a point
                        // the list does not hold is not brought in, and one it does hold is moved
                        // and not doubled.
                        Liste *l = reinterpret_cast<Liste *>(pis);
                        if (EnleveElementSiExiste(l, pi))
                            AjoutListe(l, pi);
                        return 0;
                    },
                    reinterpret_cast<std::intptr_t>(f->pis));
            }
        }
    }
    if (Fenetre *vue = premiereVue(f))
        FnPutMessage(vue, texte);
}

// A missing list counts as an empty one and gives 0. A nonzero result means that the callback
// wants to stop: the walks over several lists return it at once and leave the remaining lists
// alone.
std::intptr_t parcourir(Liste *l, ListeProc proc, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                        std::intptr_t a4, bool inverse = false)
{
    if (!l)
        return 0;
    return inverse ? ParcoursInverse(l, proc, a1, a2, a3, a4) : ParcoursListe(l, proc, a1, a2, a3, a4);
}

/* The port's box is a box of this sheet when it lies on one. */
std::intptr_t siInterne(void *port, std::intptr_t proc, std::intptr_t a, std::intptr_t, std::intptr_t,
                        std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    // A port that lies on a box is passed over with 0, which lets the walk go on to the next port.
    if (NoGetBoite(static_cast<Objet>(port)))
        return 0;
    // Walk arguments are plain integers, so the caller's callback travels as the first one and is
    // cast back here. That leaves one argument of the caller to hand on; the rest are zero.
    return reinterpret_cast<ListeProc>(proc)(port, a, 0, 0, 0, 0, 0, 0, 0);
}

/* The union of rectangles, the first one starting it. */
struct Union {
    Rect r = {0, 0, 0, 0};
    // Tells an empty union from a real rectangle. Starting the union from 0,0,0,0 could stretch it
    // back to the origin, so the first rectangle is copied instead. In top, left, bottom, right
    // order, 10,10,20,20 then 30,5,40,15 gives 10,5,40,20. Callers that may have added nothing
    // test this flag before using r.
    bool vide = true;
    void ajoute(const Rect &autre)
    {
        if (vide)
            r = autre;
        else
            UnionRect(&r, &autre, &r);
        vide = false;
    }
};

} // namespace

/* ---- Creation and release -------------------------------------------------- */

Feuille *FeCreerRacine(Fichier *fichier, StringPtr titre, ConstStr255Param nom, Formalism *formalism, Objet pere,
                       SInt16 echelle, const Rect *interface, Point *position, SInt16 *pas1, SInt16 *pas2,
                       UInt16 noPage)
{
    if (!formalism) {
        TxPutErrorMessage("FeCreerRacine:pFormalism==NULL");
        return nullptr;
    }
    Feuille *f = static_cast<Feuille *>(FmCalloc(1, sizeof(Feuille)));
    if (!f) {
        TxPutErrorMessage("FeCreerRacine:MyCALLOC==NULL");
        return nullptr;
    }
    f->vues = CreerListe();
    if (titre) {
        // The title is completed in the caller's own buffer, which must have room for the dot and
        // the sheet name: "Model" with the name "Page" becomes "Model.Page". The window below is
        // created with this longer title.
        StrPCCat(titre, ".");
        if (nom)
            StrPCat(titre, nom);
    }
    f->fichier = fichier;
    f->pere = pere;
    if (nom)
        StrPCpy(f->nom, nom);
    // Boxes, nodes, ports and arcs are indexed by identifier for FeGetObjetBloc. Bend points and
    // texts get plain lists below, so they cannot be looked up that way.
    f->boites = LiNew(1, kListeCleHandle, indexIdentObjet);
    f->noeuds = LiNew(1, kListeCleHandle, indexIdentObjet);
    f->ports = LiNew(1, kListeCleHandle, indexIdentObjet);
    f->arcs = LiNew(1, kListeCleHandle, indexIdentObjet);
    f->pis = CreerListe();
    f->textes = CreerListe();
    f->selection = CreerListe();
    f->compteurVues = 1;
    f->formalism = formalism;
    f->vuesNommees = CreerListe();
    f->noPage = noPage;
    HiPagesChangent();
    f->type = 0;
    // The counter is raised before it is handed out, so the first identifier FeGetNextIdent gives
    // on a new sheet is 2.
    f->dernierIdent = 1;

    // The signs of the two steps carry options. A negative second step creates the sheet with its
    // grid off, and a negative first step sets the flag passed to the window. With -8 and -4, the
    // flag is 1, the grid is 0, the sheet keeps 8 and 4, and the caller's variables are rewritten
    // as 8 and 4.
    SInt16 p1 = pas1 ? *pas1 : 0, p2 = pas2 ? *pas2 : 0;
    UInt8 drapeau = 0;
    f->grille = p2 < 0 ? 0 : 1;
    if (p2 < 0)
        p2 = static_cast<SInt16>(-p2);
    if (p1 < 0) {
        p1 = static_cast<SInt16>(-p1);
        drapeau = 1;
    }
    f->pas1 = p1;
    f->pas2 = p2;
    if (pas1)
        *pas1 = p1;
    if (pas2)
        *pas2 = p2;

    // The sheet's own copy gets a zero top and left and keeps bottom and right as given, while the
    // window receives the caller's rectangle unchanged.
    if (interface) {
        f->rectInterface = *interface;
        f->rectInterface.top = 0;
        f->rectInterface.left = 0;
    } else {
        f->rectInterface = {0, 0, 200, 200};
    }
    // A sub-page hands its window the rectangle of its parent object; a sheet with no parent hands
    // it this 4 by 4 square.
    Rect zoom = {0, 200, 4, 204};
    if (pere)
        ObGetRect(&zoom, pere);
    // This window has number 1, which FeAskClose treats apart: closing it concerns the whole
    // sheet, while windows with other numbers are simply closed.
    Fenetre *vue = FnCreerFenetre(f, titre, 1, drapeau, echelle, interface, position, &zoom);
    // A sheet whose window could not be made is still returned, with an empty view list. This is
    // one reason why the code tests premiereVue for null.
    if (vue) {
        AjoutFinListe(f->vues, vue);
        f->derniereVue = vue;
    }
    return f;
}

namespace {
void liberer(Feuille *f, bool avecFormalisme);
} // namespace

// Releases the sheet and, when it has no parent, its formalism as well. The pointer must not be
// used afterwards.
void FeFree(Feuille *f)
{
    liberer(f, true);
}

// Releases the sheet but leaves the formalism alive, for a caller that still needs it.
void FeFreeSansFormalisme(Feuille *f)
{
    liberer(f, false);
}

namespace {
// The order matters: views are closed while the sheet is whole, the parent box forgets the sheet,
// the objects are deleted class by class, and only then do the lists, the formalism and the
// sheet's own memory go.
void liberer(Feuille *f, bool avecFormalisme)
{
    if (!f) {
        TxPutErrorMessage("Fe Free:pFeuille==NULL");
        return;
    }
    // The loop walks a copy, so the list of views may change while its windows close.
    for (Objet vue : ListeCopieDe<Objet>(f->vues))
        FnClose(reinterpret_cast<Fenetre *>(vue));
    if (g_courante == f)
        g_courante = nullptr;
    ViderListe(f->vues);
    DetruireListe(f->vues);
    ViderListe(f->selection);
    DetruireListe(f->selection);

    /* A sub-page's objects go with it too: nothing may be left pointing at
     * the freed sheet. Its box forgets it first. */
    if (ObIsLive(f->pere)) {
        Liste *portsBoite = NoGetListPort(f->pere);
        // These ports are also held in the port list of the parent box. They must leave it before
        // they are deleted below, or the box would keep handles to freed objects.
        for (Objet port : ListeCopieDe<Objet>(f->ports))
            if (portsBoite)
                EnleveElementSiExiste(portsBoite, port);
        // The link is cleared only if the box still points at this sheet; a box already given
        // another page keeps it.
        if (NoGetFeuille(f->pere) == f)
            NoSetFeuille(f->pere, nullptr);
    }
    CuWait(kAttenteFeuille);
    // Arc labels go first because the test reads the class of the object they belong to, which
    // must still exist. Texts of other objects wait for the general loop further down.
    for (Objet label : ListeCopieDe<Objet>(f->textes))
        if (classeDe(ObTEGetObjet(label)) == kCfArc)
            supprimer(f->textes, label);
    for (Objet pi : ListeCopieDe<Objet>(f->pis))
        supprimer(f->pis, pi);
    /* Arcs that other arcs end on go after those. */
    for (bool reste = true; reste;) {
        // Each pass deletes the arcs that no other arc ends on. If B ends on A, A is held back
        // while B is there; once B is gone, A becomes deletable, in the same pass or the next.
        reste = false;
        bool fait = false;
        for (Objet arc : ListeCopieDe<Objet>(f->arcs)) {
            if (NbElementListeAuBesoin(ObGetListePtcLue(arc)) == 0) {
                supprimer(f->arcs, arc);
                fait = true;
            } else {
                reste = true;
            }
        }
        // A pass that deleted nothing while arcs remain means that they end on one another in a
        // ring. One is forced out to break it; without this the loop would never finish.
        if (reste && !fait)
            supprimer(f->arcs, static_cast<Objet>(ListePremier(f->arcs)));
    }
    // Takes whatever the ordered steps left, above all the remaining texts, then the boxes, nodes
    // and ports. The arcs and bend points are normally gone by now.
    for (Liste *l : {f->textes, f->boites, f->noeuds, f->ports, f->arcs, f->pis})
        for (Objet objet : ListeCopieDe<Objet>(l))
            supprimer(l, objet);
    CuEndWait(kAttenteFeuille);

    // The lists are destroyed only once every object is gone, since deleting an object first takes
    // it out of its list.
    for (Liste *l : {f->boites, f->noeuds, f->ports, f->arcs, f->pis, f->textes})
        DetruireListe(l);
    VuDisposeVues(f->vuesNommees);
    DetruireListe(f->vuesNommees);
    // Sub-pages leave the formalism alone: only a sheet with no parent deletes it, and only when
    // released through FeFree.
    if (!f->pere && avecFormalisme)
        MFDeleteFormalism(f->formalism);
    std::memset(f, 0, sizeof *f);
    std::free(f);
    /* Its boxes went with their lists, and its place may hold the next
     * sheet made. */
    HiPagesChangent();
}
} // namespace

void FeInit()
{
    g_courante = nullptr;
    FiInit();
}

Feuille *FeGetFeuilleCourante()
{
    return g_courante;
}

SInt16 FeExiste()
{
    return g_courante ? 1 : 0;
}

// Changes the pointer and nothing else. The palette and the named views are switched by FeActive,
// not here.
void FeSetFeuilleCourante(Feuille *feuille)
{
    g_courante = feuille;
}

/* ---- Object traffic -------------------------------------------------------- */

namespace {

/* The views of an unlocked document follow what passes. */
void direAuxVues(Feuille *f, Objet objet, SInt16 mode)
{
    if (FiGetLock(f->fichier))
        return;
    ListeCopieEnPlace<Objet> vues(f->vues);
    for (std::size_t i = 0; i < vues.size(); i++)
        FnMAJ(reinterpret_cast<Fenetre *>(vues[i]), objet, mode);
}

} // namespace

// Files an object on the sheet or takes it off it, according to the mode. Any other mode leaves
// the lists as they are and is only passed on to the views.
void FePasseObjet(Objet objet, Feuille *f, SInt16 mode)
{
    if (!f) {
        TxPutErrorMessage("Fe PasseObjet:pFeuille==NULL");
        return;
    }
    if (mode == kFeInsere) {
        /* Every object of a model read comes in here: it is checked once
         * for its sheet, its class and its selection (a dead one gets the
         * message of ObSetFeuilleIn, then that of class 0). */
        ObLu lu;
        const bool vivant = ObLire(objet, &lu, "Ob SetFeuilleIn", false);
        if (vivant)
            reinterpret_cast<ObjetHeader *>(*objet)->feuille = f;
        /* An object the sheet keeps no list of stays out of the selection
         * too: nothing would ever take it out again. */
        if (Liste *l = listeDeClasse(f, lu.classe)) {
            // A box may carry a sub-page, so a box arriving or leaving is reported to the page
            // hierarchy, as it is when a sheet is made or released.
            if (l == f->boites)
                HiPagesChangent();
            AjoutListe(l, objet);
            // An object that arrives already selected must join the selection list, or its flag
            // and the list would disagree. Arcs go to the end and the others to the front, so a
            // walk of the selection meets the other objects before the arcs.
            if (vivant && reinterpret_cast<ObjetHeader *>(*objet)->sel) {
                if (lu.classe == kCfArc)
                    AjoutFinListe(f->selection, objet);
                else
                    AjoutListe(f->selection, objet);
            }
        }
    } else if (mode == kFeEnleve) {
        // The holders outside the sheet's own lists let go of the object first: routing,
        // constraints, named views and results among them. A new module that keeps handles to
        // objects needs its own call here.
        RtEnleveRoutage(objet);
        DiEnleveEquilibre(objet);
        CtEnleveContraintes(objet);
        VuEnleveVue(f->vuesNommees, objet);
        ReEnleveResultat(f->fichier, objet);
        if (Liste *l = listeDe(f, objet)) {
            if (l == f->boites)
                HiPagesChangent();
            EnleveElementSiExiste(l, objet);
        }
        EnleveElementSiExiste(f->selection, objet);
        // The object is detached, not deleted: it lives on without a sheet, and what becomes of it
        // is up to the caller.
        ObSetFeuilleIn(objet, nullptr);
    }
    // The views are told last, so what they redraw already reflects the updated lists.
    direAuxVues(f, objet, mode);
}

// A shorter entry for an object the caller has just read: it must be live and lu must describe it,
// because the handle is used without a check. The selection flag is forced off, so the object
// needs no place in the selection list.
void FeEntreObjet(Objet objet, Feuille *f, const ObLu &lu)
{
    if (!f) {
        TxPutErrorMessage("Fe PasseObjet:pFeuille==NULL");
        return;
    }
    ObjetHeader *h = reinterpret_cast<ObjetHeader *>(*objet);
    h->sel = 0;
    h->feuille = f;
    if (Liste *l = listeDeClasse(f, lu.classe)) {
        if (l == f->boites)
            HiPagesChangent();
        AjoutListe(l, objet);
    }
    direAuxVues(f, objet, kFeInsere);
}

/* ---- Walks ----------------------------------------------------------------- */

std::intptr_t FeParcoursNoeud(ListeProc proc, Feuille *f, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                              std::intptr_t a4)
{
    if (!f) {
        TxPutErrorMessage("Fe ParcoursNoeud:pFeuille==NULL");
        return 0;
    }
    // Boxes come before nodes, and a nonzero result from a box means that no node is visited.
    if (std::intptr_t r = parcourir(f->boites, proc, a1, a2, a3, a4))
        return r;
    return parcourir(f->noeuds, proc, a1, a2, a3, a4);
}

std::intptr_t FeParcoursBoite(ListeProc proc, Feuille *f, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                              std::intptr_t a4)
{
    if (!f) {
        TxPutErrorMessage("Fe ParcoursBoite:pFeuille==NULL");
        return 0;
    }
    return parcourir(f->boites, proc, a1, a2, a3, a4);
}

std::intptr_t FeParcoursPortsInternes(ListeProc proc, Feuille *f, std::intptr_t a)
{
    if (!f) {
        TxPutErrorMessage("Fe ParcoursPortsInternes:pFeuille==NULL");
        return 0;
    }
    // The callback receives the port and the single argument a; ports lying on a box are filtered
    // out by siInterne.
    return parcourir(f->ports, siInterne, reinterpret_cast<std::intptr_t>(proc), a, 0, 0);
}

std::intptr_t FeParcoursNonArc(ListeProc proc, Feuille *f, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                               std::intptr_t a4)
{
    if (!f) {
        TxPutErrorMessage("Fe ParcoursNonArc:pFeuille==NULL");
        return 0;
    }
    for (Liste *l : {f->boites, f->noeuds, f->ports, f->pis, f->textes})
        if (std::intptr_t r = parcourir(l, proc, a1, a2, a3, a4))
            return r;
    return 0;
}

std::intptr_t FeParcoursArc(ListeProc proc, Feuille *f, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                            std::intptr_t a4)
{
    if (!f) {
        TxPutErrorMessage("Fe ParcoursArc:pFeuille==NULL");
        return 0;
    }
    return parcourir(f->arcs, proc, a1, a2, a3, a4);
}

std::intptr_t FeParcoursSelect(Feuille *f, ListeProc proc, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                               std::intptr_t a4)
{
    if (!f) {
        TxPutErrorMessage("FeParcoursSelect:pFeuille==NULL");
        return 0;
    }
    return parcourir(f->selection, proc, a1, a2, a3, a4);
}

namespace {

std::intptr_t scanner(Feuille *f, UInt16 masque, ListeProc proc, std::intptr_t a1, std::intptr_t a2,
                      std::intptr_t a3, std::intptr_t a4, bool inverse)
{
    // The table gives the forward order of the classes, and the mask picks which of them are
    // visited. A new class has to be added here to be reached by the two scans.
    struct Classe {
        UInt16 bit;
        Liste *liste;
    } ordre[] = {{kFeMasqueBoites, f->boites}, {kFeMasqueNoeuds, f->noeuds}, {kFeMasquePorts, f->ports},
                 {kFeMasqueArcs, f->arcs},     {kFeMasquePIs, f->pis},       {kFeMasqueTextes, f->textes}};
    constexpr int n = sizeof ordre / sizeof ordre[0];
    for (int i = 0; i < n; i++) {
        // The inverse scan turns round both the order of the classes and the walk inside each
        // list. With six classes, step 0 takes entry 0, the boxes, going forward and entry 5, the
        // texts, going backward. Callers thus get the exact reverse of the forward order.
        const Classe &c = ordre[inverse ? n - 1 - i : i];
        if (masque & c.bit)
            if (std::intptr_t r = parcourir(c.liste, proc, a1, a2, a3, a4, inverse))
                return r;
    }
    return 0;
}

} // namespace

std::intptr_t FeScanObjects(Feuille *f, UInt16 masque, ListeProc proc, std::intptr_t a1, std::intptr_t a2,
                            std::intptr_t a3, std::intptr_t a4)
{
    return f ? scanner(f, masque, proc, a1, a2, a3, a4, false) : 0;
}

std::intptr_t FeReverseScanObjects(Feuille *f, UInt16 masque, ListeProc proc, std::intptr_t a1, std::intptr_t a2,
                                   std::intptr_t a3, std::intptr_t a4)
{
    return f ? scanner(f, masque, proc, a1, a2, a3, a4, true) : 0;
}

/* ---- Look-ups and identifiers ---------------------------------------------- */

Objet FeGetObjet(Feuille *f, UInt32 ident)
{
    // The lookup insists on a place to store the block, so a local one is supplied and dropped.
    const void *bloc;
    return FeGetObjetBloc(f, ident, &bloc);
}

/* The sheet's lists are indexed on the objects' identifiers. */
Objet FeGetObjetBloc(Feuille *f, UInt32 ident, const void **bloc)
{
    *bloc = nullptr;
    if (!f) {
        TxPutErrorMessage("Fe GetObjet:pFeuille==NULL");
        return nullptr;
    }
    // The first list holding the identifier wins, so if a node and a box shared one, the node
    // would be returned. Bend points and texts are never searched.
    for (Liste *l : {f->noeuds, f->arcs, f->ports, f->boites})
        if (void *o = FindInListHashBloc(l, ident, bloc))
            return static_cast<Objet>(o);
    return nullptr;
}

void FePrefetchObjet(Feuille *f, UInt32 ident)
{
    if (!f)
        return;
    // Prepares a coming FeGetObjet on the two lists it searches first. It returns nothing and
    // reports no error, so it can be left out without changing any result.
    PrefetchListHash(f->noeuds, ident);
    PrefetchListHash(f->arcs, ident);
}

Objet FeGetObjetEnonce(Feuille *f)
{
    if (!f)
        return nullptr;
    // All boxes are tried before any node, and the first object accepted by ObEnonce is returned.
    for (Liste *l : {f->boites, f->noeuds})
        for (Objet o : ListeCopieDe<Objet>(l))
            if (ObEnonce(o))
                return o;
    return nullptr;
}

UInt32 FeGetNextIdent(Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("FeGetNextIdent:pFeuille==NULL");
        return kSansIdent;
    }
    /* 99999 says "no identifier": no object may have it. */
    if (++f->dernierIdent == kSansIdent)
        ++f->dernierIdent;
    // If the last identifier was 99998, the first increment gives 99999, the second skips it, and
    // 100000 is returned.
    return f->dernierIdent;
}

// Keeps the counter at or above identifiers that come from elsewhere, so that FeGetNextIdent does
// not hand them out again. With the counter at 10, an identifier of 25 raises it to 25 and the
// next one given is 26; an identifier of 7 changes nothing.
void FeActualiseIdent(Feuille *f, UInt32 ident)
{
    if (!f) {
        TxPutErrorMessage("GetActualiseIdent:pFeuille==NULL");
        return;
    }
    if (ident > f->dernierIdent && ident != kSansIdent)
        f->dernierIdent = ident;
}

// The parameter is signed so that negative values can be refused: -1, 0 and 99999 are invalid,
// while 1 and 100000 are valid.
Boolean FeIdentValide(SInt32 ident)
{
    return ident >= 1 && static_cast<UInt32>(ident) != kSansIdent;
}

/* ---- Selection ------------------------------------------------------------- */

SInt16 FeInverseSelection(Objet objet, Feuille *f)
{
    // A null sheet is the only case that returns 1; a dead object is ignored and gives 0.
    if (!f) {
        TxPutErrorMessage("Fe InverseSelection:pFeuille==NULL");
        return 1;
    }
    if (!ObIsLive(objet))
        return 0;
    // The flag still holds the old state here and decides whether the object leaves or joins the
    // list. It must not be flipped before this test, or the list would move the wrong way.
    if (ObGetSel(objet))
        EnleveElementSiExiste(f->selection, objet);
    else
        AjoutListe(f->selection, objet);
    messageSelection(f);
    // Going through the view changes the selection on screen as well; without a view, only the
    // flag is flipped.
    if (Fenetre *vue = premiereVue(f))
        FnObInverseSel(vue, objet);
    else
        ObSetSel(objet, ObGetSel(objet) ? 0 : 1);
    return 0;
}

void FeViderSelection(Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("Fe ViderSelection:pFeuille==NULL");
        return;
    }
    if (NbElementListe(f->selection) == 0)
        return;
    // Without off-screen drawing, each object is unselected and redrawn on its own. The copy is
    // needed because FeInverseSelection shortens the list being emptied.
    if (!g_OffScreenAvailable) {
        for (Objet o : ListeCopieDe<Objet>(f->selection))
            FeInverseSelection(o, f);
        return;
    }
    Fenetre *vue = premiereVue(f);
    if (!vue) {
        TxPutErrorMessage("Fe ViderSelection:pFenetre==NULL");
        return;
    }
    char texte[64];
    // The count is read before the list is emptied. The byte C9 is the ellipsis in the Mac Roman
    // character set.
    std::snprintf(texte, sizeof texte, "Unselect All (%d)\xC9", static_cast<int>(NbElementListe(f->selection)));
    Str255 message;
    StrPCCpy(message, texte);
    FnPutMessage(vue, message);
    // Rectangles are gathered while the flags are cleared, and the whole area is drawn once
    // afterwards, when every object already counts as unselected.
    Union somme;
    for (Objet o : ListeCopieDe<Objet>(f->selection)) {
        Rect r;
        ObGetRectSelected(&r, o);
        somme.ajoute(r);
        EnleveElementSiExiste(f->selection, o);
        ObSetSel(o, 0);
    }
    FnDrawObjectsInLogicalRect(vue, &somme.r);
    messageSelection(f);
}

SInt16 FeUnSeulSelect(Feuille *f)
{
    return f && NbElementListe(f->selection) == 1 ? 1 : 0;
}

// A null sheet counts as having no selection and gives 1, whereas FeUnSeulSelect gives 0 for it.
SInt16 FePasDeSelection(Feuille *f)
{
    return !f || NbElementListe(f->selection) == 0 ? 1 : 0;
}

void FeToutSelectionner(Feuille *f, Fenetre *vue)
{
    if (!f)
        return;
    Str255 message;
    StrPCCpy(message, "Select All\xC9");
    if (Fenetre *premiere = premiereVue(f))
        FnPutMessage(premiere, message);
    for (Liste *l : {f->boites, f->noeuds, f->ports, f->arcs, f->pis, f->textes}) {
        for (Objet o : ListeCopieDe<Objet>(l)) {
            // Objects already selected are skipped; otherwise they would be entered in the
            // selection list a second time.
            if (ObGetSel(o))
                continue;
            AjoutListe(f->selection, o);
            // With off-screen drawing only the flags are set here, and the view is drawn once
            // after the loops. Without it, the given view shows each object as it is selected.
            if (g_OffScreenAvailable || !vue)
                ObSetSel(o, 1);
            else
                FnObInverseSel(vue, o);
        }
    }
    if (g_OffScreenAvailable && vue)
        FnDrawVisibleObjects(vue);
    messageSelection(f);
}

void FeSelectionnerObjets(Feuille *f, Fenetre *vue, const std::vector<Objet> &objets)
{
    if (!f)
        return;
    // Without off-screen drawing or a view to draw in, objects are selected one at a time through
    // FeInverseSelection, which also handles the flag and the message.
    if (!g_OffScreenAvailable || !vue) {
        for (Objet o : objets)
            if (ObIsLive(o) && !ObGetSel(o))
                FeInverseSelection(o, f);
        return;
    }
    /* Selected one by one, each object would add its own rectangle to the
     * window's update region, whose union then costs in proportion to what
     * it already holds: a paste of many objects would grow with their
     * square. One rectangle around them all is drawn once instead. */
    Union somme;
    for (Objet o : objets) {
        // The flag is set as soon as an object is added, so an object listed twice by the caller
        // is selected once, not toggled back.
        if (!ObIsLive(o) || ObGetSel(o))
            continue;
        AjoutListe(f->selection, o);
        ObSetSel(o, 1);
        Rect r;
        ObGetRectSelected(&r, o);
        somme.ajoute(r);
    }
    if (!somme.vide)
        FnDrawObjectsInLogicalRect(vue, &somme.r);
    messageSelection(f);
}

void FeInverseSelectionRealRect(Feuille *f, Fenetre *vue, const Rect *rect)
{
    if (!f || !rect || EmptyRect(rect))
        return;
    Str255 message;
    StrPCCpy(message, "Selecting\xC9");
    Fenetre *premiere = premiereVue(f);
    if (premiere)
        FnPutMessage(premiere, message);
    Rect reel, logi, r = *rect;
    FnGetRectReel(&reel, vue);
    FnGetRectLogi(&logi, vue);
    // The caller's rectangle is in window coordinates and the objects are in the sheet's. If the
    // view shows a logical 800 by 800 area in a real 400 by 400 one, both from the origin, then
    // 100,100,200,200 becomes 200,200,400,400. The mapping is done on a copy.
    MapRect(&r, &reel, &logi);
    Union somme;
    for (Liste *l : {f->boites, f->noeuds, f->ports, f->arcs, f->pis, f->textes}) {
        for (Objet o : ListeCopieDe<Objet>(l)) {
            Rect ro, inter;
            ObGetRect(&ro, o);
            // Overlapping is enough; the object need not lie wholly inside. Rectangles that merely
            // touch along an edge do not count as overlapping.
            if (!SectRect(&ro, &r, &inter))
                continue;
            // FeInverseSelection does its own drawing, so nothing is added to the union and the
            // common redraw at the end is skipped.
            if (!g_OffScreenAvailable) {
                FeInverseSelection(o, f);
                continue;
            }
            // Selected objects are unselected and the others selected, so drawing the same
            // rectangle again restores the earlier selection.
            if (ObGetSel(o)) {
                EnleveElementSiExiste(f->selection, o);
                ObSetSel(o, 0);
            } else {
                AjoutListe(f->selection, o);
                ObSetSel(o, 1);
            }
            ObGetRectSelected(&ro, o);
            somme.ajoute(ro);
        }
    }
    if (!somme.vide && vue)
        FnDrawObjectsInLogicalRect(vue, &somme.r);
    messageSelection(f);
}

/* ---- Views and activation -------------------------------------------------- */

void FeActive(Feuille *f, Fenetre *vue)
{
    if (!f) {
        TxPutErrorMessage("FeActive pFeuille==NULL !");
        return;
    }
    // Recorded even while a file is being created, when the switch of palette and named views
    // below is put off.
    f->derniereVue = vue;
    if (!FiEnCreation()) {
        if (g_courante && g_courante != f) {
            /* Another sheet of the same formalism (a page of the model, or
             * another model of it) keeps its palette: hidden here and shown
             * again below, the palette window flickered, and the X server
             * unmapped and mapped it among all the windows, its work
             * growing with each page opened. */
            if (g_courante->formalism != f->formalism)
                MFDesactive(g_courante->formalism);
            // Named views belong to a single sheet, so they are switched even when both sheets
            // share a formalism.
            VuDesactive(g_courante->vuesNommees);
        }
        g_courante = f;
        MFActive(f->formalism);
        VuActive(f->vuesNommees);
    }
    FiActive(f->fichier);
}

void FeNouvelleFenetre(Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("FeNouvelleFenetre:pFeuille==NULL");
        return;
    }
    Str255 titre;
    FeGetNomComplet(titre, f);
    // The number rises before the window exists and is not given back on failure. The first window
    // has 1, so the next one asked for gets 2, then 3, and no number is used twice.
    f->compteurVues++;
    Point position = {0, 0};
    if (Fenetre *vue = FnCreerFenetre(f, titre, static_cast<SInt16>(f->compteurVues), 0, 100, nullptr, &position,
                                      nullptr))
        AjoutFinListe(f->vues, vue);
}

void FeEnleveFenetre(Feuille *f, Fenetre *vue)
{
    if (!f) {
        TxPutErrorMessage("FeDispose:pFeuille==NULL");
        return;
    }
    EnleveElementSiExiste(f->vues, vue);
    // The last active view must not point at a window that has left the sheet, so the first
    // remaining view takes its place.
    if (f->derniereVue == vue)
        f->derniereVue = premiereVue(f);
}

// Returns 1 only when a window was really closed here. Hiding a sub-page and asking the document
// to close both return 0.
SInt16 FeAskClose(Feuille *f, Fenetre *vue)
{
    if (!f) {
        TxPutErrorMessage("FeAskClose:pFeuille==NULL");
        return 0;
    }
    if (!vue) {
        TxPutErrorMessage("FeAskClose:pFenetre==NULL");
        return 0;
    }
    if (FnGetNoFenetre(vue) != 1) {
        FnHide(vue);
        // The window leaves the list before it is closed, so neither the list nor the last active
        // view refers to it any longer.
        FeEnleveFenetre(f, vue);
        FnClose(vue);
        return 1;
    }
    if (f->pere) {
        /* A sub-page stays in memory. */
        for (Fenetre *v : ListeCopieDe<Fenetre *>(f->vues))
            FnHide(v);
        return 0;
    }
    // The first window of a sheet with no parent stands for the whole document, so the decision
    // passes to the file.
    FiAskClose(f->fichier, f);
    return 0;
}

void FeSelectLastWindow(Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("FeSelectLastWindow:pFeuille==NULL");
        return;
    }
    if (f->derniereVue)
        FnSelectWindow(f->derniereVue);
}

void FeRedessineTout(Feuille *f)
{
    if (f)
        for (Fenetre *v : ListeCopieDe<Fenetre *>(f->vues))
            FnRedessineTout(v);
}

void FeDrawIcons(Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("Fe DrawIcons:pFeuille==NULL");
        return;
    }
    for (Fenetre *v : ListeCopieDe<Fenetre *>(f->vues))
        FnDrawIcons(v);
}

void FeChangeNom(Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("FeChangeNom pFeuille==NULL !");
        return;
    }
    Str255 nom;
    FeGetNomComplet(nom, f);
    for (Fenetre *v : ListeCopieDe<Fenetre *>(f->vues))
        FnChangeNom(v, nom);
}

SInt16 FeGetNLine(Feuille *f)
{
    Fenetre *vue = f ? premiereVue(f) : nullptr;
    return vue ? FnGetNLine(vue) : 0;
}

SInt16 FeGetLigneNb(StringPtr ligne, Feuille *f, SInt16 numero)
{
    // Cleared before the view is looked for, so the caller reads an empty line rather than old
    // contents when there is no view.
    if (ligne)
        ligne[0] = 0;
    Fenetre *vue = f ? premiereVue(f) : nullptr;
    return vue ? FnGetLigneNb(ligne, vue, numero) : 0;
}

void FeGetNomComplet(StringPtr nom, Feuille *f)
{
    if (!nom)
        return;
    nom[0] = 0;
    if (!f) {
        TxPutErrorMessage("FeGetNomComplet:pFeuille==NULL");
        return;
    }
    // The file name, a dot and the sheet name, as in "File.Page". The caller's buffer must hold
    // all three.
    FiGetNom(nom, f->fichier);
    StrPCCat(nom, ".");
    StrPCat(nom, f->nom);
}

void FeSetNomFeuille(Feuille *f, ConstStr255Param nom)
{
    if (!f) {
        TxPutErrorMessage("FeSetNomFeuille:pFeuille");
        return;
    }
    // Only the stored name changes. The titles of open windows follow when FeChangeNom is called
    // afterwards.
    if (nom)
        StrPCpy(f->nom, nom);
}

void FeRedraw(Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("Fe Redraw:pFeuille==NULL");
        return;
    }
    /* Each view shows the whole sheet once: the active one draws what it
     * shows in one pass, the others at their next update. Drawing each
     * object at once and invalidating its place, as a single change is
     * shown, would draw every object twice, at once and again at the
     * update. */
    for (Objet vue : ListeCopieDe<Objet>(f->vues))
        FnDrawVisibleObjects(reinterpret_cast<Fenetre *>(vue));
}

SInt16 FeGetRealNumberOfPages(Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("Fe GetRealNumberOfPages:pFeuille==NULL");
        return 0;
    }
    // The page count comes from the rectangle around all objects, measured by the first view. An
    // empty sheet or one without a view gives 0.
    Union somme;
    for (Liste *l : {f->boites, f->noeuds, f->ports, f->pis, f->textes, f->arcs}) {
        for (Objet o : ListeCopieDe<Objet>(l)) {
            Rect r;
            ObGetRect(&r, o);
            somme.ajoute(r);
        }
    }
    Fenetre *vue = premiereVue(f);
    return somme.vide || !vue ? 0 : FnGetRealNumberOfPages(vue, &somme.r);
}

void FeGetFormalismIntName(StringPtr nom, Feuille *f)
{
    if (nom)
        nom[0] = 0;
    if (!f) {
        TxPutErrorMessage("FeGetFormalismIntName:pFeuille==NULL");
        return;
    }
    MFGetFormalismIntName(nom, f->formalism);
}

void FeGetFormalismExtName(StringPtr nom, Feuille *f)
{
    if (nom)
        nom[0] = 0;
    if (!f) {
        TxPutErrorMessage("FeGetFormalismExtName:pFeuille==NULL");
        return;
    }
    MFGetFormalismExtName(nom, f->formalism);
}

void FeDetachTypeObjet(Feuille *f, TypeObjet *type)
{
    if (!f) {
        TxPutErrorMessage("FeDetachTypeObjet:pFeuille==NULL");
        return;
    }
    MFDetach(f->formalism, type);
}

SInt16 FeHasBorder(Feuille *f)
{
    return f ? MFHasBorder(f->formalism) : 0;
}

/* ---- Accessors ------------------------------------------------------------- */

Liste *FeGetListeFn(Feuille *f)
{
    // This is the sheet's own list, not a copy, so the caller must not destroy it, and should copy
    // it before a walk that opens or closes windows.
    return f ? f->vues : nullptr;
}

Fenetre *FeGetLastSelectedFenetre(Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("FeGetLastSelectedFenetre:pFeuille==NULL");
        return nullptr;
    }
    return f->derniereVue;
}

Fenetre *FeGetFnVisible(Feuille *f)
{
    if (!f)
        return nullptr;
    // The first visible view in list order, which need not be the last active one.
    for (Objet vue : ListeCopieDe<Objet>(f->vues))
        if (FnGetVisible(reinterpret_cast<Fenetre *>(vue)))
            return reinterpret_cast<Fenetre *>(vue);
    return nullptr;
}

SInt16 FeFront(Feuille *f)
{
    if (!f)
        return 0;
    for (Objet vue : ListeCopieDe<Objet>(f->vues))
        if (FnFront(reinterpret_cast<Fenetre *>(vue)))
            return 1;
    return 0;
}

Fichier *FeGetFichier(Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("FeGetFichier:pFeuille==NULL");
        return nullptr;
    }
    return f->fichier;
}

void FeSetFichier(Feuille *f, Fichier *fichier)
{
    if (f)
        f->fichier = fichier;
}

SInt16 FeGetLock(Feuille *f)
{
    return FiGetLock(FeGetFichier(f));
}

Formalism *FeGetFormalism(Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("Fe GetFormalism:pFeuille==NULL");
        return nullptr;
    }
    return f->formalism;
}

Liste *FeGetListeTypeObjet(Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("FeGetListeTypeObjet:pFeuille==NULL");
        return nullptr;
    }
    return MFGetListeTypeObjet(f->formalism);
}

Objet FeGetObjetPere(Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("FeGetObjetPere:pFeuille==NULL");
        return nullptr;
    }
    return f->pere;
}

UInt16 FeGetNoPage(Feuille *f)
{
    return f ? f->noPage : 0;
}

void FeSetType(Feuille *f, UInt16 type)
{
    if (!f) {
        TxPutErrorMessage("FeSetType:pFeuille==NULL");
        return;
    }
    f->type = type;
}

SInt16 FeIsHierarchical(Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("FeIsHierarchical:pFeuille==NULL");
        return 0;
    }
    // Only the bit of value 2 is tested: types 2 and 3 give 1, types 1 and 4 give 0. A new sheet
    // has type 0 and so is not hierarchical until FeSetType is called.
    return (f->type & 2) ? 1 : 0;
}

void FeGetRectInterface(Rect *rect, Feuille *f)
{
    if (!rect)
        return;
    *rect = {0, 0, 0, 0};
    if (!f) {
        TxPutErrorMessage("FeGetRectInterface:pFeuille==NULL");
        return;
    }
    *rect = f->rectInterface;
}

void FeGetGridValues(SInt16 *pas1, SInt16 *pas2, Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("FeGetGridValues:pFeuille==NULL");
        return;
    }
    // Either pointer may be null when only one step is wanted. With a null sheet, both variables
    // keep what they held.
    if (pas1)
        *pas1 = f->pas1;
    if (pas2)
        *pas2 = f->pas2;
}

SInt16 FeGetGrid(Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("FeGetGrid:pFeuille==NULL");
        return 0;
    }
    return f->grille;
}

void FeGridOnOff(Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("FeGridOnOff:pFeuille==NULL");
        return;
    }
    // Only the switch changes; the steps are kept, so turning the grid back on finds the same
    // spacing.
    f->grille = f->grille ? 0 : 1;
}

void FeGetName(StringPtr nom, Feuille *f)
{
    if (!nom)
        return;
    nom[0] = 0;
    if (!f) {
        TxPutErrorMessage("FeGetName:pFeuille==NULL");
        return;
    }
    StrPCpy(nom, f->nom);
}

/* ---- Of the document ------------------------------------------------------- */

SInt16 FeGetTaillePapier(Point *taille, Feuille *f)
{
    return FiGetTaillePapier(taille, FeGetFichier(f));
}

void FeGetTailleFeuille(Point *taille, Feuille *f)
{
    FiGetTailleFeuille(taille, FeGetFichier(f));
}

std::uintptr_t FeGetWriteDisable(Feuille *f)
{
    return f ? FiGetWriteDisable(f->fichier) : 0;
}

void FeSetWriteDisable(Feuille *f, std::uintptr_t valeur)
{
    if (!f) {
        TxPutErrorMessage("FeSetWriteDisable:pFeuille==NULL");
        return;
    }
    FiSetWriteDisable(f->fichier, valeur);
}

/* ---- Named views ----------------------------------------------------------- */

void FeVuCreate(Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("Fe VuCreate:pFeuille==NULL");
        return;
    }
    VuCreate(f->vuesNommees);
}

void FeVuItem(Feuille *f, ConstStr255Param nom)
{
    if (!f) {
        TxPutErrorMessage("Fe VuItem:pFeuille==NULL");
        return;
    }
    VuItem(f->vuesNommees, nom);
}

SInt16 FeVuIsEnable(Feuille *f, ConstStr255Param nom)
{
    if (!f) {
        TxPutErrorMessage("Fe VuIsEnable:pFeuille==NULL");
        return 0;
    }
    return VuIsEnable(f->vuesNommees, nom);
}

SInt16 FeVuIsModified(Feuille *f, ConstStr255Param nom)
{
    if (!f) {
        TxPutErrorMessage("Fe VuIsModified:pFeuille==NULL");
        return 0;
    }
    return VuIsModified(f->vuesNommees, nom);
}

/* ---- Command text ---------------------------------------------------------- */

void FeFillMContext(MContext *contexte, Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("Fe FillMContext:pFeuille==NULL");
        return;
    }
    // The context borrows these pointers and does not own them. The functions that fill it for one
    // command set both back to null afterwards, so that it does not keep a sheet that may be
    // released later.
    McSetFeuille(contexte, f);
    McSetFormalism(contexte, f->formalism);
}

OSErr FeTransFormalism(MContext *contexte, McWriterProc ecrivain, Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("FeTransFormalism:pFeuille==NULL");
        return paramErr;
    }
    FeFillMContext(contexte, f);
    // The result is kept aside so that the context is cleared whether or not the writing
    // succeeded.
    OSErr err = MFTransFormalism(contexte, ecrivain);
    McSetFeuille(contexte, nullptr);
    McSetFormalism(contexte, nullptr);
    return err;
}

void FeTransFirstWindow(MContext *contexte, McWriterProc ecrivain, Feuille *f)
{
    if (!f) {
        TxPutErrorMessage("Fe TransFirstWindow:pFeuille==NULL");
        return;
    }
    FeFillMContext(contexte, f);
    MFTransPosPalette(contexte, ecrivain);
    // The window written is the last active view, which need not be the first one created.
    FnTransFenetre(contexte, ecrivain, f->derniereVue);
    McSetFeuille(contexte, nullptr);
    McSetFormalism(contexte, nullptr);
}

OSErr FeTransFormalismNames(MContext *contexte, McWriterProc ecrivain)
{
    // The context must already carry its sheet, through FeFillMContext for example.
    // FeTransFormalism clears it on return, so it has to be filled again before coming here.
    if (!McGetFeuille(contexte)) {
        TxPutErrorMessage("Fe TransFormalismNames:Mc GetFeuille==NULL");
        return paramErr;
    }
    return MFTransFormalismNames(contexte, ecrivain);
}

OSErr FeTransFormalismStyles(MContext *contexte, McWriterProc ecrivain)
{
    // The same condition as for the names: without a sheet in the context, nothing is written and
    // paramErr is returned.
    if (!McGetFeuille(contexte)) {
        TxPutErrorMessage("Fe TransFormalismStyles:Mc GetFeuille==NULL");
        return paramErr;
    }
    return MFTransFormalismStyles(contexte, ecrivain);
}
