/* The services menus: one menu of the bar per service tree, a submenu per
 * question that groups others, kept enabled, checked and marked with the
 * questions' states; a choice sends the request. */
#include "editor/protocol/qu_questions.h"

#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/liste.h"
#include "editor/model/pstring.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/mcontext.h"
#include "editor/shell/prefs.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq_conventions.h"
#include "editor/shell/tools.h"

#include <mac/Memory.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>

#include <cstring>
#include <string>

namespace {

constexpr ResType kMENU = 0x4D454E55; /* 'MENU' */
constexpr SInt16 kPremierID = 10;
/* The ID travels as one character after the submenu mark: 235 and 255
 * read as other things there, and nothing above 255 fits. */
constexpr SInt16 kDernierID = 254;
constexpr UInt8 kCmdSousMenu = 27;
// The Menu Manager takes this command character as a request for a small icon, not as a keyboard
// shortcut.
constexpr UInt8 kCmdPetiteIcone = 30;
// Added to a question's state to give its icon number. State 1 gives 43, which the Menu Manager
// looks up as resource 299, since it adds 256.
constexpr SInt16 kDecalageIcone = 42;
constexpr SInt16 kCoupe = 24;

// IDs handed out by QuPrendMenuID, indexed by the ID itself. GetMenuHandle does not know a menu
// until it is inserted, so without this table two menus under construction could get the same ID.
bool g_idPris[256];

// Lengths are compared first, so memcmp reads only characters that both strings have. The
// comparison is exact, including case.
bool egaux(ConstStr255Param a, ConstStr255Param b)
{
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

/* An ID that a resource of the program names is left to it, even before
 * its menu is made. */
bool id_de_ressource(SInt16 id)
{
    // With loading off, GetResource finds the resource without reading it into memory. The setting
    // is global, so it is put back at once, before the result is examined.
    SetResLoad(false);
    Handle h = GetResource(kMENU, id);
    SetResLoad(true);
    return h != nullptr;
}

/* Cut to 24 characters, the 24th then the ellipsis, when 25 or more. */
void couper(StringPtr s)
{
    if (s[0] > kCoupe) {
        s[0] = kCoupe;
        s[kCoupe] = g_ellipses;
    }
}

SInt16 compte_selection(Feuille *f)
{
    if (!f)
        return 0;
    SInt16 n = 0;
    (void)FeParcoursSelect(
        f,
        [](void *, std::intptr_t a, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
           std::intptr_t, std::intptr_t) -> std::intptr_t {
            ++*reinterpret_cast<SInt16 *>(a);
            return 0;
        },
        reinterpret_cast<std::intptr_t>(&n));
    return n;
}

} // namespace

// Returns the lowest free ID from 10 up and reserves it, or 0 when none is left. The holder gives
// it back with QuRendMenuID.
SInt16 QuPrendMenuID()
{
    for (SInt16 id = kPremierID; id <= kDernierID; id++) {
        if (id == 235 || g_idPris[id])
            continue;
        if (GetMenuHandle(id) || id_de_ressource(id))
            continue;
        g_idPris[id] = true;
        return id;
    }
    return 0;
}

void QuRendMenuID(SInt16 id)
{
    // Zero is ignored, so a caller may give back the result of a failed QuPrendMenuID without
    // testing it.
    if (id > 0 && id < 256)
        g_idPris[id] = false;
}

void QuJetteMenu(ConfQuesH q)
{
    MenuHandle m = QuGetMenu(q);
    if (!m)
        return;
    // The ID is read while the menu still exists, since DisposeMenu frees the record that holds
    // it. The ID is given back only after the menu has left the shell and the bar. Menus held by
    // child questions are not touched here.
    const SInt16 id = (**m).menuID;
    SqRmveMenu(m);
    DeleteMenu(id);
    DisposeMenu(m);
    QuRendMenuID(id);
    QuSetMenu(q, nullptr);
}

// Builds the menu of a question tree by recursion. A kQuTexteChoix question becomes a menu whose
// items are its children; any other becomes one item of parent. The result is null for such an
// item, and without a parent the menu is returned unattached for the caller to install.
MenuHandle QuFabrique(ConfQuesH q, MenuHandle parent, Arbre noeud)
{
    if (!q)
        return nullptr;
    Str255 texte{};
    if (QuGetTypeQuestion(q) == kQuObjetTerminal) {
        texte[0] = 1;
        texte[1] = g_ellipses;
    }
    Str255 libelle;
    QuGetLibElement(q, libelle);
    StrPCat(texte, libelle);
    MenuHandle menu = nullptr;
    SInt16 id = 0;
    if (QuGetTypeQuestion(q) == kQuTexteChoix) {
        id = QuPrendMenuID();
        /* Without an ID the menu is made all the same, so that the
         * question's children are built; it stays out of the bar. */
        menu = NewMenu(id, texte);
        if (menu) {
            QuSetMenu(q, menu);
            // Children are added in list order, which QuCalculMenu and QuDoMenu rely on to pass
            // between an item number and a child.
            for (Arbre fils : ListeCopieDe<Arbre>(AbGetListeFils(noeud)))
                (void)QuFabrique(QuDe(fils), menu, fils);
        } else {
            // NewMenu failed, so the reserved ID goes back to the pool. The question is then
            // treated as a plain item if it has a parent.
            QuRendMenuID(id);
        }
    }
    if (!parent)
        return menu;
    if (menu) {
        if (id == 0) {
            TxPutErrorMessage("Qu Fabrique:Action: theMenuID==0");
            return menu;
        }
        SqAddMenuH(menu, &QuCalculMenu, &QuDoMenu, nullptr);
        SqSetMenuRfCon(menu, reinterpret_cast<std::intptr_t>(noeud));
        /* A blank item carries the submenu, so that no character of the
         * label reads as a menu meta-character; the label follows. */
        Str255 item;
        StrPCCpy(item, " /\x1B!");
        // Appends the ID as the character after "!", raising the length from 4 to 5. AppendMenu
        // reads it as the item's mark, which the Menu Manager takes as the submenu's ID when the
        // command character is 0x1B.
        item[++item[0]] = static_cast<UInt8>(id);
        AppendMenu(parent, item);
        SetMenuItemText(parent, CountMenuItems(parent), texte);
        return menu;
    }
    Str255 blanc;
    StrPCCpy(blanc, " ");
    AppendMenu(parent, blanc);
    SetMenuItemText(parent, CountMenuItems(parent), texte);
    return nullptr;
}

void QuAfficheUneQuestion(Arbre arbre)
{
    ConfQuesH racine = QuDe(arbre);
    MenuHandle menu = QuGetMenu(racine);
    // A menu kept from an earlier call is reused, so showing the same tree again does not build a
    // second one.
    if (!menu)
        menu = QuFabrique(racine, nullptr, arbre);
    // An ID of 0 means that none was free when the menu was built; such a menu cannot be put in
    // the bar.
    if (!menu || (**menu).menuID == 0) {
        TxPutErrorMessage("QuAfficheUneQuestion:bad question tree");
        return;
    }
    SqAddMenu(menu, &QuCalculMenu, &QuDoMenu, nullptr);
    SqSetMenuRfCon(menu, reinterpret_cast<std::intptr_t>(arbre));
    // The title starts disabled; QuCalculMenu decides later whether it may be used.
    DisableItem(menu, 0);
    SqRecalculMenu();
    DrawMenuBar();
}

// Brings one menu up to date with the questions' states. The tests on the whole menu come first,
// and several of them return early and leave its items as they were.
void QuCalculMenu(MenuHandle menu, EventRecord *event)
{
    (void)event;
    if (!menu)
        return;
    if (g_DialogIsOn)
        DisableItem(menu, 0);
    else
        EnableItem(menu, 0);
    Arbre noeud = reinterpret_cast<Arbre>(SqGetMenuCourRfCon());
    if (!noeud) {
        TxPutErrorMessage("Question:CalculMenu: arbreQuestion==NULL");
        return;
    }
    Arbre racine = QuRacineDe(noeud);
    if (QuGetArbreDisable(racine)) {
        DisableItem(menu, 0);
        return;
    }
    QuEtatModule &e = QuEtat();
    if (PfGetFrameWork() == 2) {
        /* Up to the question directly under the root. */
        Arbre n = noeud;
        // Stops at a missing parent, a parent equal to its child, or the root. From a node two
        // levels under question A, itself under the root, n ends on A. The step limit ends the
        // climb if the parent links form a loop.
        for (int i = 0; i < 4096; i++) {
            Arbre p = QuGetArbrePere(QuDe(n));
            if (!p || p == n || p == racine)
                break;
            n = p;
        }
        Fenetre *vue = QuGetFenetreResultat(QuDe(n));
        Feuille *f = vue ? FnGetFeuille(vue) : nullptr;
        Fichier *doc = f ? FeGetFichier(f) : nullptr;
        if (doc && FiGetZentaroMenuTempDisable(doc)) {
            DisableItem(menu, 0);
            return;
        }
        EnableItem(menu, 0);
    }
    // In repetition mode the menu titled finService offers the finQuestion item alone. menuData
    // begins with the menu's title as a Pascal string, which is why it can be compared directly.
    if (e.repetition && PfGetFrameWork() == 1 && egaux((**menu).menuData, e.finService)) {
        const SInt16 n = CountMenuItems(menu);
        for (SInt16 i = 1; i <= n; i++) {
            Str255 t;
            GetMenuItemText(menu, i, t);
            if (egaux(t, e.finQuestion))
                EnableItem(menu, i);
            else
                DisableItem(menu, i);
        }
        return;
    }
    Str255 selection{};
    bool avecSelection = false;
    {
        SInt32 position = 0, fin = 0, longueur = 0;
        char ligne[256];
        if (TxSelectIsThere() && TxGetLigneSelect(&position, &fin, ligne, sizeof ligne, &longueur)) {
            avecSelection = true;
            // The length is limited to 255 because it has to fit in the string's length byte.
            TextPCpy(selection, static_cast<SInt16>(longueur > 255 ? 255 : longueur), ligne);
            couper(selection);
        } else {
            GetIndString(selection, 5, 3);
        }
    }
    Feuille *feuille = FeGetFeuilleCourante();
    SInt16 item = 0;
    for (Arbre fils : ListeCopieDe<Arbre>(AbGetListeFils(noeud))) {
        // Counted before the null test, so that item numbers stay in step with the child list when
        // a child has no question.
        ++item;
        ConfQuesH q = QuDe(fils);
        if (!q)
            continue;
        // Each item starts enabled and the tests below only disable it, so any one reason is
        // enough and their order does not matter.
        EnableItem(menu, item);
        const SInt16 type = QuGetTypeQuestion(q);
        if (type == kQuTexteVariable) {
            Str255 t;
            QuGetLibElement(q, t);
            Str255 data;
            QuGetData(q, data);
            // The label is completed with the selected line, else with the question's stored data,
            // else with a standard text. Only the first case leaves the item enabled, since
            // QuDoMenu takes the data from the selection.
            if (avecSelection)
                StrPCat(t, selection);
            else if (data[0])
                StrPCat(t, data);
            else {
                Str255 mot;
                GetIndString(mot, 5, 3);
                StrPCat(t, mot);
            }
            couper(t);
            SetMenuItemText(menu, item, t);
            if (!avecSelection)
                DisableItem(menu, item);
        } else if (type == kQuObjetTerminal) {
            if (QuGetEnable(q)) {
                const SInt16 n = compte_selection(feuille);
                // The choice type sets how many selected objects the question accepts: 1 at most
                // one, 2 any number, 3 exactly one, 4 at least one. With two objects selected,
                // types 1 and 3 are disabled.
                switch (QuGetTypeChoix(q)) {
                case 1:
                    if (n > 1)
                        DisableItem(menu, item);
                    break;
                case 2:
                    break;
                case 3:
                    if (n != 1)
                        DisableItem(menu, item);
                    break;
                case 4:
                    if (n < 1)
                        DisableItem(menu, item);
                    break;
                default:
                    TxPutErrorMessage("Action ModifsSelect:'objetTerminal' and unknown 'TypeChoix'");
                    break;
                }
            } else {
                DisableItem(menu, item);
            }
        } else if (!QuGetEnable(q)) {
            DisableItem(menu, item);
        }
        // An item that opens a submenu keeps the submenu's ID in its mark character. CheckItem
        // writes to the same place and would cut the item off from its submenu.
        if (!QuGetMenu(q))
            CheckItem(menu, item, QuGetCheck(q) != 0);
        // SetItemCmd would likewise overwrite the command character that marks an item as having a
        // submenu.
        if (type != kQuTexteChoix) {
            const SInt16 etat = QuGetEtat(q);
            if (etat != kQuEtatInactif) {
                SetItemCmd(menu, item, static_cast<CharParameter>(kCmdPetiteIcone));
                SetItemIcon(menu, item, static_cast<SInt16>(etat + kDecalageIcone));
            } else {
                // An item keeps its icon between calls, so both the icon and its command character
                // are cleared once the question is inactive.
                SetItemIcon(menu, item, 0);
                SetItemCmd(menu, item, 0);
            }
        }
        if (QuGetEnableDisable(q) == 2)
            DisableItem(menu, item);
    }
}

namespace {

/* The walk from the chosen menu node: the request's lines. */
bool ouvrir_domaine(MContext *contexte, ConfQuesH q)
{
    Str255 domaine;
    QuGetDomaineResultat(q, domaine);
    // No result domain means there is nothing to open, which counts as success. False is kept for
    // an opening that failed, and the callers then stop sending.
    if (!domaine[0])
        return true;
    if (!FiOpenNewFormalism(contexte, nullptr, domaine))
        return false;
    // Notes which question the newly opened domain is for.
    QuEtat().attendDomaine = q;
    return true;
}

// Sends the request for a menu node: a PQ line for the node itself, then one command for each
// checked question below it, at any depth.
void marche(MContext *contexte, Arbre noeud, Fichier *fichier)
{
    Arbre racine = QuRacineDe(noeud);
    Str255 service;
    QuGetLibElement(QuDe(racine), service);
    ConfQuesH qn = QuDe(noeud);
    // Tested before anything is sent, so a domain that cannot be opened leaves no half-sent
    // request.
    if (!ouvrir_domaine(contexte, qn))
        return;
    // The root is the service itself and has no PQ line; a submenu's line names the service and
    // then the submenu.
    if (noeud != racine) {
        Str255 libelle;
        QuGetLibElement(qn, libelle);
        StrPCCpy(bufferP, "PQ(");
        CaAjouteChaineP(service);
        StrPCCat(bufferP, ",");
        CaAjouteChaineP(libelle);
        StrPCCat(bufferP, ",1)");
        (void)CaEmettreBufferP();
    }
    // An explicit stack replaces recursion. Children are pushed in reverse so that the first is
    // popped first: for A and B, A and all below it come before B, as in the menu.
    std::vector<Arbre> pile{noeud};
    std::vector<ConfQuesH> aEnvoyer;
    while (!pile.empty()) {
        Arbre n = pile.back();
        pile.pop_back();
        ConfQuesH q = QuDe(n);
        if (n != noeud && q && QuGetCheck(q) && QuGetTypeQuestion(q) != kQuTexteChoix)
            aEnvoyer.push_back(q);
        auto fils = ListeCopieDe<Arbre>(AbGetListeFils(n));
        for (auto it = fils.rbegin(); it != fils.rend(); ++it)
            pile.push_back(*it);
    }
    for (ConfQuesH q : aEnvoyer) {
        // The context is set again from the file for each question, because opening a domain
        // receives it by pointer and may change it.
        McInitMContextFromFichier(contexte, fichier);
        // A failure ends the loop: the commands already sent stand, the remaining questions are
        // not sent.
        if (!ouvrir_domaine(contexte, q))
            return;
        QuEnvoitCommande(service, q, fichier);
    }
}

} // namespace

void QuDoMenu(SInt16 item, EventRecord *event)
{
    (void)event;
    Arbre noeud = reinterpret_cast<Arbre>(SqGetMenuCourRfCon());
    if (!noeud) {
        TxPutErrorMessage("Question:Do Menu: arbreQuestion==NULL");
        return;
    }
    auto fils = ListeCopieDe<Arbre>(AbGetListeFils(noeud));
    // Items count from 1 and the vector from 0. The test for less than 1 comes first, so a
    // negative item never reaches the unsigned cast.
    if (item < 1 || static_cast<std::size_t>(item) > fils.size() || !QuDe(fils[item - 1])) {
        TxPutErrorMessage("Do Menu:item non trouve'");
        return;
    }
    ConfQuesH q = QuDe(fils[item - 1]);
    Arbre racine = QuRacineDe(noeud);
    ConfArbreQuesH r = QuGetConfArbreQuesFromHConfArbre(racine);
    Fichier *fichier = r ? FiGetFichierFromConfArbreQues(reinterpret_cast<Handle>(r)) : nullptr;
    if (!fichier) {
        TxPutErrorMessage("Question:Do Menu:pFichier==NULL");
        return;
    }
    QuEtatModule &e = QuEtat();
    // Kept for QuSetDialog, which later marks the question in progress on this tree.
    e.arbreDemande = racine;
    if (QuGetTypeQuestion(q) == kQuTexteVariable) {
        /* The first selected line is the data; the positions go on past
         * it, to the end of the selection. */
        SInt32 position = 0, fin = 0, longueur = 0;
        char ligne[256];
        Str255 data{};
        if (TxGetLigneSelect(&position, &fin, ligne, sizeof ligne, &longueur))
            TextPCpy(data, static_cast<SInt16>(longueur > 255 ? 255 : longueur), ligne);
        QuSetData(q, data);
        QuSetPtrCourantFin(q, position, fin);
    }
    switch (QuGetTypeChoix(q)) {
    // Types 2 and 4 only switch their check and send nothing. They go out with the next type 3
    // choice made in this menu or in one above it.
    case 2:
    case 4:
        QuSetCheck(q, QuGetCheck(q) ? 0 : 1);
        break;
    case 3: {
        MContext contexte;
        McInitMContextFromFichier(&contexte, fichier);
        McSetFeuille(&contexte, FiGetMainPage(fichier));
        /* One question of a level is asked at a time: the check of the one
         * asked before goes, or it would be sent again with this one. */
        for (Arbre f : fils) {
            ConfQuesH autre = QuDe(f);
            if (autre && autre != q && QuGetTypeChoix(autre) == 3)
                QuSetCheck(autre, 0);
        }
        // Must precede marche, which sends only checked questions and would otherwise leave out
        // the one just chosen.
        QuSetCheck(q, 1);
        Str255 libelleMenu, libelle;
        QuGetLibElement(QuDe(noeud), libelleMenu);
        QuGetLibElement(q, libelle);
        Str255 services, verification;
        StrPCCpy(services, "Services");
        StrPCCpy(verification, "Verification");
        // The flag removes the DT and FT lines around the request for this one choice.
        if (PfGetFrameWork() == 1 && egaux(libelleMenu, services) && egaux(libelle, verification))
            e.verification = 1;
        ClDesactivText(FnGetFenetreCourante());
        FiTestAndSendDateSyntax(fichier);
        if (!e.verification) {
            StrPCCpy(bufferP, "DT()");
            (void)CaEmettreBufferP();
        }
        marche(&contexte, noeud, fichier);
        // Sent even when marche stopped early, so a DT line is always followed by its FT. The flag
        // is cleared only after this test, which keeps the two lines paired.
        if (!e.verification) {
            StrPCCpy(bufferP, "FT()");
            (void)CaEmettreBufferP();
        }
        e.verification = 0;
        break;
    }
    default:
        break;
    }
}

/* ---- The question in progress ---------------------------------------------- */

namespace {

void refus_syntaxe(SInt16 refuse)
{
    (void)refuse;
    (void)Alert(1016, nullptr);
}

// Turns editing off or back on in all the windows of a sheet. A null sheet is accepted, so callers
// need not test for one.
void ecriture(Feuille *f, bool interdire)
{
    if (!f)
        return;
    for (Fenetre *vue : ListeCopieDe<Fenetre *>(FeGetListeFn(f))) {
        if (interdire) {
            // A window that already refuses writing keeps the procedure it has instead of getting
            // the syntax alert.
            if (FnGetWriteEnable(vue))
                FnSetWriteDisable(vue, &refus_syntaxe);
        } else {
            FnSetWriteDisable(vue, nullptr);
        }
    }
}

} // namespace

// Records the question in progress for a tree, or clears it when q is null, then brings the menus
// and the windows' write access into line with the new state.
void QuSetUniqueConfQuestEnCours(Arbre arbre, ConfQuesH q)
{
    if (!arbre) {
        TxPutErrorMessage("QuSetConfQuestEnCours:hConfArbre==NULL");
        return;
    }
    ConfArbreQuesH r = QuGetConfArbreQuesFromHConfArbre(arbre);
    if (!r) {
        TxPutErrorMessage("QuSetConfQuestEnCours:hConfArbreQues==NULL");
        return;
    }
    // Only a real change goes on. A second question does not replace the one in progress: the
    // field must first be cleared with null. Clearing an already empty field does nothing either.
    if ((q && (*r)->enCours) || (!q && !(*r)->enCours))
        return;
    (*r)->enCours = q;
    (*r)->disable = q ? 1 : 0;
    // Set when a question starts and left as it is when it ends.
    if (q)
        (*r)->reset = 1;
    SqRecalculMenu();
    DrawMenuBar();
    Feuille *courante = FeGetFeuilleCourante();
    ecriture(courante, q != nullptr);
    if (Fichier *doc = FiGetFichierCourant()) {
        Feuille *principale = FiGetMainPage(doc);
        // The main page is handled separately because the user may be on another sheet of the
        // document; when it is the current sheet it has already been done.
        if (principale != courante)
            ecriture(principale, q != nullptr);
    }
}
