/* The question records and the service trees, the platform's question
 * lines (CQ AQ DQ EQ FQ HQ SQ TQ VQ) and the requests that a question
 * sends. */
#include "editor/protocol/qu_questions.h"

#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/liste.h"
#include "editor/model/objet.h"
#include "editor/model/projet.h"
#include "editor/model/pstring.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/dialogues.h"
#include "editor/shell/prefs.h"
#include "editor/shell/shell.h"

#include <mac/Memory.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Keeps a tree of questions for each service the platform declares, and turns a chosen question
// into the command lines that request it. CcCQ opens a tree, CcAQ hangs nodes in it by parent
// label, and CcFQ ends the declaration and shows the trees. QuEnvoitCommande sends a request, CcTQ
// applies the state the platform reports, and QuFR uses the last ended state to decide whether
// dialogs close. These calls share g_qu, which holds the tree being declared, the answer under way
// and the last one ended. A record goes through QuDisconnectOne before QuFreeOne.
QuEtatModule g_qu{};

// Builds a Pascal string from a counted text. A null text or negative length gives an empty
// string, and a length of 300 is cut to 255 because the length byte holds no more. The destination
// must have room for 256 bytes.
void pDe(StringPtr d, const char *texte, SInt32 longueur)
{
    if (!texte || longueur < 0)
        longueur = 0;
    if (longueur > 255)
        longueur = 255;
    d[0] = static_cast<UInt8>(longueur);
    if (longueur)
        std::memcpy(d + 1, texte, static_cast<std::size_t>(longueur));
}

// The length byte sets the size, so the text needs no terminating zero.
std::string cDe(ConstStr255Param p)
{
    return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

// Compares lengths first, then bytes, so case matters and two empty strings are equal.
bool egaux(ConstStr255Param a, ConstStr255Param b)
{
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

/* Every node of the tree, depth first, parents before their children. */
template <typename F>
bool parcours(Arbre noeud, F &&f)
{
    if (!noeud)
        return false;
    // A true answer from the visitor ends the whole walk, through the recursion too. Visitors that
    // must see the full tree return false.
    if (f(noeud))
        return true;
    // The children are walked over a copy of the list, taken after the visitor has seen their
    // parent.
    for (Arbre fils : ListeCopieDe<Arbre>(AbGetListeFils(noeud)))
        if (parcours(fils, f))
            return true;
    return false;
}

// Indexed by state minus one, as CcTQ does: state 3 prints "termine".
const char *const kNomsEtats[] = {"ETAT_Inactif", "actif", "termine", "stop", "back", "errone", "enable", "disable"};

} // namespace

QuEtatModule &QuEtat()
{
    return g_qu;
}

// Nothing to prepare: g_qu is value-initialised where it is defined.
void QuInit() {}

/* ---- Question records ---------------------------------------------------- */

ConfQuesH QuFabriqueConfQues(ConstStr255Param libelle, SInt16 type, SInt16 choix, SInt16 toutValide,
                             SInt16 dialogue, SInt16 mode, ConstStr255Param domaine, SInt16 enableDisable)
{
    // The block comes back zeroed, so whatever is not set below (dialog window, menu, parent,
    // data, message, positions) starts null, empty or 0. The caller sets the parent.
    ConfQuesH q = reinterpret_cast<ConfQuesH>(NewHandleClear(sizeof(ConfQues)));
    Liste *resultats = q ? CreerListe() : nullptr;
    if (!q || !*q || !resultats) {
        if (q)
            DisposeHandle(reinterpret_cast<Handle>(q));
        TxPutErrorMessage("Qu FabriqueConfQues");
        return nullptr;
    }
    // An object question needs a usable choice type: 0 is replaced by 3, the value
    // QuAfficheTypeChoix prints as "choix11". Other question types keep their 0.
    if (type == kQuObjetTerminal && choix == 0) {
        TxPutWarningMessage("Qu FabriqueConfQues:'objetTerminal' and unknown 'TypeChoix' assume 'choix11'");
        choix = 3;
    }
    StrPCpy((*q)->libelle, libelle);
    if (domaine)
        StrPCpy((*q)->domaine, domaine);
    (*q)->typeQuestion = type;
    (*q)->typeChoix = choix;
    (*q)->toutValide = toutValide;
    (*q)->modeExecution = mode;
    (*q)->fenetreResultat = FnGetFenetreCourante();
    (*q)->resultats = resultats;
    (*q)->dialogue = dialogue;
    (*q)->etat = kQuEtatInactif;
    (*q)->enableDisable = enableDisable;
    (*q)->check = toutValide == 1 ? 1 : 0;
    (*q)->enable = 1;
    return q;
}

// Frees the record and its result list. The window and the menu are not touched here;
// QuDisconnectOne or QuFreeOne deals with them first.
void QuDisposeConfQues(ConfQuesH q)
{
    if (!q)
        return;
    // Without this, the next QuSetFenetreDomaine would write a window into a freed record.
    if (g_qu.attendDomaine == q)
        g_qu.attendDomaine = nullptr;
    // The list is emptied before it is destroyed, and both happen while the handle that leads to
    // it is still valid.
    if (Liste *l = (*q)->resultats) {
        ViderListe(l);
        DetruireListe(l);
    }
    DisposeHandle(reinterpret_cast<Handle>(q));
}

// The accessors from here to QuSetPtrCourantFin accept a null question: getters answer 0, false,
// null or an empty string, and setters do nothing. Callers can therefore chain them on a failed
// lookup, as QuResetArbre does with QuDe.
SInt16 QuGetTypeQuestion(ConfQuesH q) { return q ? (*q)->typeQuestion : 0; }
SInt16 QuGetTypeChoix(ConfQuesH q) { return q ? (*q)->typeChoix : 0; }
Boolean QuIsToutValide(ConfQuesH q) { return q && (*q)->toutValide == 1; }
SInt16 QuGetModeExecution(ConfQuesH q) { return q ? (*q)->modeExecution : 0; }
SInt16 QuGetDialogue(ConfQuesH q) { return q ? (*q)->dialogue : 0; }
SInt16 QuGetEtat(ConfQuesH q) { return q ? (*q)->etat : 0; }
void QuSetEtat(ConfQuesH q, SInt16 etat) { if (q) (*q)->etat = etat; }
SInt16 QuGetEnableDisable(ConfQuesH q) { return q ? (*q)->enableDisable : 0; }
void QuSetEnableDisable(ConfQuesH q, SInt16 valeur) { if (q) (*q)->enableDisable = valeur; }
WindowPtr QuGetDlog(ConfQuesH q) { return q ? (*q)->dlog : nullptr; }
void QuSetDlog(ConfQuesH q, WindowPtr w) { if (q) (*q)->dlog = w; }
MenuHandle QuGetMenu(ConfQuesH q) { return q ? (*q)->menu : nullptr; }
void QuSetMenu(ConfQuesH q, MenuHandle menu) { if (q) (*q)->menu = menu; }
Arbre QuGetArbrePere(ConfQuesH q) { return q ? (*q)->pere : nullptr; }
UInt8 QuGetCheck(ConfQuesH q) { return q ? (*q)->check : 0; }
void QuSetCheck(ConfQuesH q, UInt8 check) { if (q) (*q)->check = check; }
UInt8 QuGetEnable(ConfQuesH q) { return q ? (*q)->enable : 0; }
void QuSetEnable(ConfQuesH q, UInt8 enable) { if (q) (*q)->enable = enable; }
void QuGetData(ConfQuesH q, StringPtr data) { if (q) StrPCpy(data, (*q)->data); else data[0] = 0; }
void QuSetData(ConfQuesH q, ConstStr255Param data) { if (q) StrPCpy((*q)->data, data); }
void QuGetLibElement(ConfQuesH q, StringPtr libelle) { if (q) StrPCpy(libelle, (*q)->libelle); else libelle[0] = 0; }
void QuGetDomaineResultat(ConfQuesH q, StringPtr domaine) { if (q) StrPCpy(domaine, (*q)->domaine); else domaine[0] = 0; }
void QuGetMessage(ConfQuesH q, StringPtr message) { if (q) StrPCpy(message, (*q)->message); else message[0] = 0; }
void QuSetMessage(ConfQuesH q, ConstStr255Param message) { if (q) StrPCpy((*q)->message, message); }
Liste *QuGetListeResultat(ConfQuesH q) { return q ? (*q)->resultats : nullptr; }
Fenetre *QuGetFenetreResultat(ConfQuesH q) { return q ? (*q)->fenetreResultat : nullptr; }
void QuSetFenetreResultat(ConfQuesH q, Fenetre *vue) { if (q) (*q)->fenetreResultat = vue; }

void QuGetPtrCourantFin(ConfQuesH q, SInt32 *courant, SInt32 *fin)
{
    *courant = q ? (*q)->courant : 0;
    *fin = q ? (*q)->fin : 0;
}

void QuSetPtrCourantFin(ConfQuesH q, SInt32 courant, SInt32 fin)
{
    if (!q)
        return;
    (*q)->courant = courant;
    (*q)->fin = fin;
}

/* ---- Trees ------------------------------------------------------------------ */

ConfQuesH QuDe(Arbre noeud)
{
    return noeud ? static_cast<ConfQuesH>(AbGetDonnee(noeud)) : nullptr;
}

// Climbs through the parent links until a node is its own parent, has no record or has a record
// without a parent. A null node gives null.
Arbre QuRacineDe(Arbre noeud)
{
    /* The root is its own parent; a record's parent is the node of its
     * enclosing level. The walk is bounded so that a broken chain cannot
     * loop. */
    for (int i = 0; noeud && i < 4096; i++) {
        ConfQuesH q = QuDe(noeud);
        if (!q || (*q)->pere == noeud || !(*q)->pere)
            return noeud;
        noeud = (*q)->pere;
    }
    return noeud;
}

Arbre QuGetArbreQuestion(ConfArbreQuesH r)
{
    if (!r) {
        TxPutErrorMessage("Qu GetArbreQuestion:hConfArbreQues==NULL");
        return nullptr;
    }
    return (*r)->arbre;
}

namespace {

Liste *liste_courante()
{
    /* Without a connected model there is no list, and nothing to report:
     * the lookups answer "none". */
    return PjGetConnectedFichier() ? PjGetCurrentTeteQuestion() : nullptr;
}

} // namespace

// Finds the record whose root is exactly this node. An inner node gives null, so callers holding
// one go through QuRacineDe first.
ConfArbreQuesH QuGetConfArbreQuesFromHConfArbre(Arbre arbre)
{
    if (!arbre) {
        TxPutErrorMessage("Qu GetConfArbreQuesFromHConfArbre:hConfArbre==NULL");
        return nullptr;
    }
    for (ConfArbreQuesH r : ListeCopieDe<ConfArbreQuesH>(liste_courante()))
        if ((*r)->arbre == arbre)
            return r;
    return nullptr;
}

// Matches the service name byte for byte in the connected model's list; the first match wins, and
// null means no such service or no connected model.
Arbre QuChercheRacine(ConstStr255Param service)
{
    for (ConfArbreQuesH r : ListeCopieDe<ConfArbreQuesH>(liste_courante()))
        if (egaux((*r)->nom, service))
            return (*r)->arbre;
    return nullptr;
}

// A tree that is not in the current list reads as 0, not disabled, without a message.
// QuSetArbreDisable reports the same case as an error.
UInt8 QuGetArbreDisable(Arbre arbre)
{
    if (!arbre) {
        TxPutErrorMessage("Qu GetArbreDisable:hConfArbre==NULL");
        return 0;
    }
    ConfArbreQuesH r = QuGetConfArbreQuesFromHConfArbre(arbre);
    return r ? (*r)->disable : 0;
}

void QuSetArbreDisable(Arbre arbre, UInt8 disable)
{
    if (!arbre) {
        TxPutErrorMessage("Qu SetArbreDisable:hConfArbre==NULL");
        return;
    }
    ConfArbreQuesH r = QuGetConfArbreQuesFromHConfArbre(arbre);
    if (!r) {
        TxPutErrorMessage("QuSetArbreDisable:hConfArbreQues==NULL");
        return;
    }
    (*r)->disable = disable;
}

ConfQuesH QuGetConfQuestEnCours(Arbre arbre)
{
    if (!arbre) {
        TxPutErrorMessage("Qu GetArbreDisable:hConfArbre==NULL");
        return nullptr;
    }
    ConfArbreQuesH r = QuGetConfArbreQuesFromHConfArbre(arbre);
    return r ? (*r)->enCours : nullptr;
}

// Reads the reset flag and clears it in one step, so a second call answers false until the flag is
// set again. quResetQuestions relies on this to reset a flagged tree once.
Boolean QuTestAndReset(ConfArbreQuesH r)
{
    if (!r) {
        TxPutErrorMessage("Qu TestAndSetReset:hConfArbreQues==NULL");
        return false;
    }
    const Boolean reset = (*r)->reset != 0;
    (*r)->reset = 0;
    return reset;
}

// Returns the first node with this label in depth-first order, so of two equal labels the one met
// earlier hides the other. The root is searched too, and its label is the service name.
Arbre QuChercheNoeud(Arbre racine, ConstStr255Param libelle)
{
    Arbre trouve = nullptr;
    parcours(racine, [&](Arbre n) {
        ConfQuesH q = QuDe(n);
        if (q && egaux((*q)->libelle, libelle)) {
            trouve = n;
            return true;
        }
        return false;
    });
    return trouve;
}

ConfQuesH QuChercheQuestion(Arbre racine, ConstStr255Param libelle)
{
    return QuDe(QuChercheNoeud(racine, libelle));
}

// Puts the whole tree back to inactive, root included. The visitor returns false so that the walk
// does not stop early.
void QuResetArbre(Arbre racine)
{
    parcours(racine, [](Arbre n) {
        QuSetEtat(QuDe(n), kQuEtatInactif);
        return false;
    });
}

void QuDisconnectOne(ConfArbreQuesH r)
{
    if (!r)
        return;
    /* Children first, so that a submenu leaves before the menu that opens
     * it. */
    std::vector<Arbre> noeuds;
    // The nodes are collected before anything closes, so the walk is over by the time windows and
    // menus go. A root with children A (itself holding A1) and B is collected as root, A, A1, B
    // and handled as B, A1, A, root.
    parcours((*r)->arbre, [&](Arbre n) {
        noeuds.push_back(n);
        return false;
    });
    for (auto it = noeuds.rbegin(); it != noeuds.rend(); ++it) {
        ConfQuesH q = QuDe(*it);
        if (!q)
            continue;
        if ((*q)->dlog)
            QuFermeFenetre(q);
        QuJetteMenu(q);
    }
}

// Frees a service completely: question records, nodes, list entry and the record itself. It takes
// the same reverse order as QuDisconnectOne. The list may be null, in which case no entry is
// removed.
void QuFreeOne(ConfArbreQuesH r, Liste *liste)
{
    if (!r)
        return;
    Arbre arbre = (*r)->arbre;
    std::vector<Arbre> noeuds;
    parcours(arbre, [&](Arbre n) {
        noeuds.push_back(n);
        return false;
    });
    for (auto it = noeuds.rbegin(); it != noeuds.rend(); ++it) {
        ConfQuesH q = QuDe(*it);
        if (!q)
            continue;
        // After QuDisconnectOne no window or menu should be left. One that is still there is
        // reported, then closed anyway, because its question record is about to be freed.
        if ((*q)->dlog) {
            TxPutErrorMessage("Qu ActionFree1:delete wExt should be done by Qu ActionDisconnect1");
            QuFermeFenetre(q);
        }
        if ((*q)->menu) {
            TxPutErrorMessage("Qu ActionFree1:delete theMenu should be done by Qu ActionDisconnect1");
            QuJetteMenu(q);
        }
        // The node's data pointer is cleared right after the record goes, so that ViderArbre below
        // does not meet a pointer to freed memory.
        QuDisposeConfQues(q);
        (**it)->donnee = nullptr;
    }
    // Forgetting the tree here keeps a later CcAQ from searching a freed tree for its parent node.
    if (g_qu.enDeclaration == arbre)
        g_qu.enDeclaration = nullptr;
    if (g_qu.arbreDemande == arbre)
        g_qu.arbreDemande = nullptr;
    // Callers such as quFree loop over a copy of the list, so taking the entry out here does not
    // disturb them.
    if (liste)
        EnleveElementSiExiste(liste, r);
    if (arbre) {
        /* The root outlives ViderArbre: its list and block go here. */
        ViderArbre(arbre);
        DetruireListe((*arbre)->fils);
        DisposeHandle(reinterpret_cast<Handle>(arbre));
    }
    DisposeHandle(reinterpret_cast<Handle>(r));
}

/* ---- The platform's question lines ---------------------------------------- */

SInt16 CcCQ(MContext *contexte, const char *nom, SInt32 lgNom, SInt32 type, SInt32 choix)
{
    (void)contexte;
    Liste *liste = PjGetCurrentTeteQuestion();
    if (!liste)
        return 0;
    Str255 service;
    pDe(service, nom, lgNom);
    ConfArbreQuesH r = reinterpret_cast<ConfArbreQuesH>(NewHandleClear(sizeof(ConfArbreQues)));
    Arbre arbre = r ? CreerArbre() : nullptr;
    if (!r || !arbre) {
        if (r)
            DisposeHandle(reinterpret_cast<Handle>(r));
        TxPutErrorMessage(" CcCQ-1");
        return 0;
    }
    // The root's label is the service name, so a CcAQ that names the service as parent adds a
    // top-level question.
    ConfQuesH racine = QuFabriqueConfQues(service, static_cast<SInt16>(type), static_cast<SInt16>(choix), 0, 0, 0,
                                          nullptr, 0);
    if (!racine) {
        // The new tree has no children yet, so its empty list and its block are all there is to
        // free besides the record.
        DetruireListe((*arbre)->fils);
        DisposeHandle(reinterpret_cast<Handle>(arbre));
        DisposeHandle(reinterpret_cast<Handle>(r));
        return 0;
    }
    (*racine)->pere = arbre;
    // The root has just been made its own parent; QuRacineDe stops on that.
    AbSetDonnee(arbre, racine);
    StrPCpy((*r)->nom, service);
    (*r)->arbre = arbre;
    (*r)->disable = 1;
    (*r)->reset = 0;
    (*r)->enCours = nullptr;
    // The record joins the list only once it is complete, so a lookup cannot meet a record without
    // a tree.
    AjoutFinListe(liste, r);
    g_qu.enDeclaration = arbre;
    return 1;
}

// Adds a question under the node labelled with the parent name, in the tree opened by CcCQ. A
// parent must therefore be declared before its children; an unknown one is reported and answers 0.
SInt16 CcAQ(MContext *contexte, const char *pere, SInt32 lgPere, const char *libelle, SInt32 lgLibelle, SInt32 type,
            SInt32 choix, SInt32 toutValide, SInt32 dialogue, SInt32 mode, const char *domaine, SInt32 lgDomaine,
            SInt32 enableDisable)
{
    (void)contexte;
    Str255 nomPere, nom, dom;
    pDe(nomPere, pere, lgPere);
    pDe(nom, libelle, lgLibelle);
    pDe(dom, domaine, lgDomaine);
    /* An AQ outside CQ ... FQ has no tree to go into. */
    Arbre noeudPere = g_qu.enDeclaration ? QuChercheNoeud(g_qu.enDeclaration, nomPere) : nullptr;
    if (!noeudPere) {
        TxPutErrorMessage("Cc AQ: Feuille pe`re non trouve'e");
        return 0;
    }
    // A dialogue or mode of 0 means unspecified and becomes 1, the values displayed as
    // "dialogueInterdit" and "ArretImpossible". Other values pass unchanged.
    ConfQuesH q = QuFabriqueConfQues(nom, static_cast<SInt16>(type), static_cast<SInt16>(choix),
                                     static_cast<SInt16>(toutValide), static_cast<SInt16>(dialogue ? dialogue : 1),
                                     static_cast<SInt16>(mode ? mode : 1), dom, static_cast<SInt16>(enableDisable));
    if (!q)
        return 0;
    Arbre fils = CreerArbre();
    if (!fils) {
        QuDisposeConfQues(q);
        TxPutErrorMessage("Qu FabriqueConfQues");
        return 0;
    }
    (*q)->pere = noeudPere;
    AbSetDonnee(fils, q);
    // Children are appended, so declaration order is list order. QuEnvoitCommande counts along
    // this list to find a menu item.
    AjoutFinListe(AbGetListeFils(noeudPere), fils);
    return 1;
}

SInt16 CcDQ(MContext *contexte)
{
    (void)contexte;
    return 1;
}

// Ends the declaration, after which CcAQ finds no tree to add to. Every tree in the current list
// goes to QuAfficheUneQuestion, not just the one declared last.
SInt16 CcFQ(MContext *contexte)
{
    (void)contexte;
    g_qu.enDeclaration = nullptr;
    for (ConfArbreQuesH r : ListeCopieDe<ConfArbreQuesH>(PjGetCurrentTeteQuestion()))
        QuAfficheUneQuestion((*r)->arbre);
    return 1;
}

namespace {

// The platform's text passes through the same clipping as in CcCQ, so a name longer than 255 bytes
// still matches its stored form.
ConfArbreQuesH record_du_service(const char *texte, SInt32 longueur)
{
    Str255 service;
    pDe(service, texte, longueur);
    for (ConfArbreQuesH r : ListeCopieDe<ConfArbreQuesH>(liste_courante()))
        if (egaux((*r)->nom, service))
            return r;
    return nullptr;
}

} // namespace

// Clears the disable flag that CcCQ set on the service, then recalculates the menus and redraws
// the bar. An unknown service changes nothing and answers 0.
SInt16 CcVQ(MContext *contexte, const char *texte, SInt32 longueur)
{
    (void)contexte;
    ConfArbreQuesH r = record_du_service(texte, longueur);
    if (!r) {
        TxPutErrorMessage("CcVQ: the question does not exist");
        return 0;
    }
    (*r)->disable = 0;
    SqRecalculMenu();
    DrawMenuBar();
    return 1;
}

SInt16 CcSQ(MContext *contexte, const char *texte, SInt32 longueur)
{
    (void)contexte;
    ConfArbreQuesH r = record_du_service(texte, longueur);
    if (!r) {
        TxPutErrorMessage("CcSQ: the question does not exist");
        return 0;
    }
    // Windows and menus go first: QuFreeOne would still remove them, but with an error message for
    // each one left.
    QuDisconnectOne(r);
    QuFreeOne(r, PjGetCurrentTeteQuestion());
    return 1;
}

SInt16 CcEQ(MContext *contexte, const char *texte, SInt32 longueur)
{
    (void)contexte;
    const std::string t = "Effacer Question (a` faire)" + std::string(texte ? texte : "", texte ? longueur : 0) + " ";
    AfficheC(t.c_str());
    return 1;
}

SInt16 CcHQ(MContext *contexte, const char *s1, SInt32 l1, const char *s2, SInt32 l2)
{
    (void)contexte;
    (void)s1;
    (void)l1;
    (void)s2;
    (void)l2;
    AfficheC("help to be done");
    return 1;
}

// Applies a state reported for a question. An unknown service is only printed and answers 1,
// whereas an unknown question in a known service is an error and answers 0.
SInt16 CcTQ(MContext *contexte, const char *service, SInt32 lgService, const char *question, SInt32 lgQuestion,
            SInt32 etat, const char *message, SInt32 lgMessage)
{
    Str255 nomService, nomQuestion;
    pDe(nomService, service, lgService);
    pDe(nomQuestion, question, lgQuestion);
    Arbre racine = QuChercheRacine(nomService);
    if (!racine) {
        std::string t = "Etat Question:" + cDe(nomService) + ":" + cDe(nomQuestion) + " -> e'tat:";
        // States 1 to 8 have a name; any other is printed as its number, and the test keeps the
        // index inside the table.
        if (etat >= 1 && etat <= 8)
            t += kNomsEtats[etat - 1];
        else
            t += std::to_string(etat);
        AfficheC(t.c_str());
        return 1;
    }
    ConfQuesH q = QuChercheQuestion(racine, nomQuestion);
    if (!q) {
        TxPutErrorMessage("CcTQ: leave not found");
        return 0;
    }
    // A message is stored only when it is not empty and the question's window is open.
    if (message && lgMessage > 0 && (*q)->dlog) {
        Str255 m;
        pDe(m, message, lgMessage);
        QuSetMessage(q, m);
        WindowPtr w = (*q)->dlog;
        /* The message box is redrawn whether or not the window was in
         * front: a window brought forward shows the new message too. */
        if (FrontWindow() != w)
            SqSelectWindow(w);
        GrafPtr sauve = nullptr;
        GetPort(&sauve);
        // InvalRect works on the current port in its local coordinates, so the window's port is
        // set first and the caller's port put back afterwards. With a port 300 wide, the area
        // redrawn runs from 54 to 278 across and from 8 to 46 down.
        SetPort(w);
        Rect r = w->portRect;
        r.left = 54;
        r.top = 8;
        r.right = static_cast<SInt16>(r.right - 22);
        r.bottom = 46;
        InvalRect(&r);
        SetPort(sauve);
    }
    switch (etat) {
    // Enable and disable change a separate field (1 or 2) and return at once, so the question's
    // progress state stays as it was.
    case kQuEtatEnable:
        QuSetEnableDisable(q, 1);
        SqRecalculMenu();
        return 1;
    case kQuEtatDisable:
        QuSetEnableDisable(q, 2);
        SqRecalculMenu();
        return 1;
    case kQuEtatTermine:
    case kQuEtatStop:
    case kQuEtatErrone:
    case kQuEtatFin: {
        /* The answer under way is this question's: it is the last ended. */
        if (g_qu.rqService[0] && egaux(g_qu.rqService, nomService) && egaux(g_qu.rqQuestion, nomQuestion)) {
            // The names and the state are saved as the last ended answer, which QuFR reads, before
            // the request names are emptied. A zero length byte is how the rest of the module sees
            // that no answer is under way.
            StrPCpy(g_qu.finService, nomService);
            StrPCpy(g_qu.finQuestion, nomQuestion);
            g_qu.finEtat = static_cast<SInt16>(etat);
            g_qu.rqService[0] = 0;
            g_qu.rqQuestion[0] = 0;
        }
        ReTQ(contexte, nomService, nomQuestion, static_cast<SInt16>(etat));
        if ((*q)->dlog)
            QuFermeFenetre(q);
        // The tree is reset only if this question was its current one. The end of another question
        // leaves the current one and the other states alone.
        if (QuGetConfQuestEnCours(racine) == q) {
            QuSetUniqueConfQuestEnCours(racine, nullptr);
            QuResetArbre(racine);
        }
        break;
    }
    default:
        break;
    }
    // This must follow the switch: QuResetArbre may just have made this question inactive along
    // with the tree, and the reported state has to be what remains.
    QuSetEtat(q, static_cast<SInt16>(etat));
    /* The menus shown are filled from the menus as they stand when they
     * open: the item's icon follows the state now. */
    SqRecalculMenu();
    return 1;
}

/* ---- Requests -------------------------------------------------------------- */

namespace {

// The lines are composed in the shared bufferP, so one must be sent before the next is begun.
void emettre(const char *ligne)
{
    StrPCCpy(bufferP, ligne);
    (void)CaEmettreBufferP();
}

// Composes PQ(service,label,mode). QuEnvoitCommande passes mode 1 when nothing follows and mode 2
// when QT lines or a DE to FE block come after.
void pq(ConstStr255Param service, ConstStr255Param libelle, SInt16 mode)
{
    StrPCCpy(bufferP, "PQ(");
    CaAjouteChaineP(service);
    StrPCCat(bufferP, ",");
    CaAjouteChaineP(libelle);
    StrPCCat(bufferP, ",");
    CaAjouteShort(mode);
    StrPCCat(bufferP, ")");
    (void)CaEmettreBufferP();
}

// Gives back the result of the send, which QuEnvoitCommande uses to print a dot for each line that
// went out.
Boolean qt(ConstStr255Param texte)
{
    StrPCCpy(bufferP, "QT(");
    CaAjouteChaineP(texte);
    StrPCCat(bufferP, ")");
    return CaEmettreBufferP();
}

// Called by FeParcoursSelect for the objects of a selection. It sends a QO line with the
// identifier of nodes and arcs, skips those for which ObEnonce holds and any other kind, and
// returns 0 in both cases.
std::intptr_t qo(void *donnee, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
               std::intptr_t, std::intptr_t, std::intptr_t)
{
    Objet o = static_cast<Objet>(donnee);
    if ((!ObNode(o) && !ObIsArc(o)) || ObEnonce(o))
        return 0;
    StrPCCpy(bufferP, "QO(");
    CaAjouteLong(static_cast<SInt32>(ObGetIdent(o)));
    StrPCCat(bufferP, ")");
    (void)CaEmettreBufferP();
    return 0;
}

} // namespace

// Sends what the question's type requires. The PQ line goes first, and the texts or objects it
// applies to follow in order. A null question sends nothing.
void QuEnvoitCommande(ConstStr255Param service, ConfQuesH q, Fichier *fichier)
{
    if (!q)
        return;
    Str255 libelle;
    QuGetLibElement(q, libelle);
    switch ((*q)->typeQuestion) {
    case kQuTexteTerminal:
        QuSetDialog(q);
        // In verification, FiSendQQ takes the place of the PQ line.
        if (g_qu.verification)
            FiSendQQ(fichier);
        else
            pq(service, libelle, 1);
        break;
    case kQuTexteVariable: {
        QuSetDialog(q);
        pq(service, libelle, 2);
        Str255 data;
        QuGetData(q, data);
        (void)qt(data);
        // Local copies: reading the lines moves these two and leaves the positions stored in the
        // question as they were.
        SInt32 position = 0, fin = 0;
        QuGetPtrCourantFin(q, &position, &fin);
        char ligne[256];
        SInt32 longueur = 0;
        /* A stored position of 0 would make the console start again from
         * its own selection: only lines after the data are read here. */
        while (position > 0 && position < fin &&
               TxGetLigneSelect(&position, &fin, ligne, sizeof ligne, &longueur)) {
            // A line of 221 bytes or more is reported and skipped, not cut, and reading goes on.
            // The position moves through TxGetLigneSelect alone, so skipping needs no step here.
            if (longueur > 220) {
                TxPutErrorMessage("Qu EnvoitCommande(ActionExecuter): too big line (>220) ?");
                continue;
            }
            Str255 t;
            pDe(t, ligne, longueur);
            if (qt(t))
                AfficheC(".");
        }
        break;
    }
    case kQuTexteChoix: {
        const std::string t = "fabriquer la question: " + cDe(libelle);
        AfficheC(t.c_str());
        /* The item is found through the menu of the enclosing level. */
        if (Arbre pere = (*q)->pere) {
            ConfQuesH qp = QuDe(pere);
            MenuHandle m = qp ? (*qp)->menu : nullptr;
            // Menu items are numbered from 1, so the third child is item 3. The count goes on for
            // siblings that do not match, since each holds a place.
            SInt16 i = 1;
            for (Arbre fils : ListeCopieDe<Arbre>(AbGetListeFils(pere))) {
                if (QuDe(fils) == q && m)
                    DisableItem(m, i);
                i++;
            }
        }
        break;
    }
    case kQuObjetTerminal:
        QuSetDialog(q);
        pq(service, libelle, 2);
        // The objects are framed by DE and FE. With no current sheet the frame is still sent,
        // empty.
        emettre("DE()");
        if (Feuille *f = FeGetFeuilleCourante())
            (void)FeParcoursSelect(f, qo);
        emettre("FE()");
        break;
    default:
        break;
    }
}

/* ---- What the results protocol shares ------------------------------------ */

void QuSetReponseEnCours(const char *service, SInt32 lgService, const char *question, SInt32 lgQuestion)
{
    // Both names are clipped just as CcTQ clips its own, so the comparison there holds for long
    // names too.
    pDe(g_qu.rqService, service, lgService);
    pDe(g_qu.rqQuestion, question, lgQuestion);
}

// Decides whether the question is to be repeated, then tidies up if it is not. For type 1 outside
// framework 2, a last state of kQuEtatTermine gives 0 and kQuEtatFin gives 1; any other, such as
// kQuEtatErrone, keeps the earlier value. CcTQ must therefore have recorded the end before this
// runs.
void QuFR(MContext *contexte, SInt32 typeFR)
{
    (void)contexte;
    const SInt16 cadre = PfGetFrameWork();
    switch (typeFR) {
    case 1:
        if (cadre == 2)
            g_qu.repetition = 0;
        else if (g_qu.finEtat == kQuEtatTermine)
            g_qu.repetition = 0;
        else if (g_qu.finEtat == kQuEtatFin)
            g_qu.repetition = 1;
        break;
    case 2:
        g_qu.repetition = 1;
        break;
    case 3:
        break;
    case 0:
        TxPutErrorMessage("QuFR: FRAbort");
        break;
    default:
        TxPutErrorMessage("QuFR:unknown typeFR");
        break;
    }
    // Reached for all types, including the two that only report: if repetition was already 0, the
    // dialogs are deleted then too.
    if (!g_qu.repetition) {
        DiDeleteDialogs();
        if (cadre == 2) {
            if (Fichier *f = FiGetFichierCourant()) {
                FiSetCheck(f, kFiCheckFait);
                FiSetZentaroMenuTempDisable(f, 0);
            }
        }
    }
}

/* A view going away: no question may keep it as the window of its
 * results, or the next answer to it would go to freed memory. */
void QuOublieFenetre(Fenetre *vue)
{
    if (!vue)
        return;
    // The false from the visitor matters: several questions may hold the same window, so the walk
    // goes through the whole tree.
    for (ConfArbreQuesH r : ListeCopieDe<ConfArbreQuesH>(liste_courante()))
        parcours((*r)->arbre, [vue](Arbre noeud) {
            ConfQuesH q = QuDe(noeud);
            if (q && (*q)->fenetreResultat == vue)
                (*q)->fenetreResultat = nullptr;
            return false;
        });
}

// Gives the window to the question waiting for one and then forgets the question, so a second call
// has no effect until another starts waiting.
void QuSetFenetreDomaine(Fenetre *vue)
{
    if (g_qu.attendDomaine) {
        QuSetFenetreResultat(g_qu.attendDomaine, vue);
        g_qu.attendDomaine = nullptr;
    }
}

void QuTraceConfQues(ConfQuesH q)
{
    if (!q) {
        TxPutErrorMessage("Qu TraceConfArbreQues:hConfQues==NULL");
        return;
    }
    AfficheP((*q)->libelle);
}

void QuTraceConfArbreQues(ConfArbreQuesH r)
{
    if (!r) {
        TxPutErrorMessage("Qu TraceConfArbreQues:hConfArbreQues==NULL");
        return;
    }
    AfficheP((*r)->nom);
}

namespace {

// Prints the name at position v, counting from premier. With premier 1, value 3 picks the third
// name; a value outside the list prints nothing.
void affiche_parmi(SInt16 v, std::initializer_list<const char *> noms, SInt16 premier)
{
    SInt16 i = premier;
    for (const char *n : noms) {
        if (i == v) {
            AfficheC(n);
            return;
        }
        i++;
    }
}

} // namespace

void QuAfficheTypeQuestion(SInt16 type)
{
    // Types count from 1, so 0 prints nothing here, while the three lists below have a bracketed
    // name for 0.
    affiche_parmi(type, {"texteTerminal", "texteVariable", "texteChoix", "objetTerminal"}, 1);
}

void QuAfficheTypeChoix(SInt16 choix)
{
    affiche_parmi(choix, {"[choix]", "choix01", "choix0n", "choix11", "choix1n"}, 0);
}

void QuAfficheDialogue(SInt16 dialogue)
{
    affiche_parmi(dialogue, {"[dialogue]", "dialogueInterdit", "dialoguePermis"}, 0);
}

void QuAfficheModeExecution(SInt16 mode)
{
    affiche_parmi(mode, {"[modeExecution]", "ArretImpossible", "ArretPossible"}, 0);
}
