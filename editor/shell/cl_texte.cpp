/* The text tool: a label added to the object under the press (its
 * attribute chosen from a pop-up with command, placed by a rubber line when
 * it is drawn outside its object), or the label under the press edited. */
#include "editor/shell/cl_interne.h"
#include "editor/shell/tools.h"

#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/hierarchie.h"
#include "editor/model/liste.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/texttool.h"
#include "editor/model/typeobjet.h"
#include "editor/shell/sq.h"

#include <mac/Menus.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>

#include <cstring>
#include <vector>

namespace {

constexpr UInt16 kMasqueTexte = 94;
constexpr SInt16 kCurseurLabel = 357;

// A null attribute answers false, so refuse lets it through and its callers must test for null
// themselves where it matters.
bool saveEtTransmis(AttributT *a)
{
    return a && AtGetToSave(a) && AtGetTransmit(a);
}

/* Saved and transmitted attributes are the platform's: a write-protected
 * sheet refuses them. */
bool refuse(AttributT *a)
{
    return saveEtTransmis(a) && ClRefuseEcriture(ClEtat().vue);
}

// The vector's address passes through the integer argument of the callback, which appends to it;
// the order of the walk is kept.
std::vector<AttributT *> attributsDe(TypeObjet *type)
{
    std::vector<AttributT *> v;
    auto prend = [](void *a, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                    std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
        reinterpret_cast<std::vector<AttributT *> *>(v)->push_back(static_cast<AttributT *>(a));
        return 0;
    };
    (void)CfParcoursText(prend, type, reinterpret_cast<std::intptr_t>(&v));
    return v;
}

bool aSonLabel(Objet objet, AttributT *a)
{
    for (Objet t : ListeCopieDe<Objet>(ObGetListText(objet)))
        if (ObTEGetAttribT(t) == a)
            return true;
    return false;
}

} // namespace

// Builds the menu from the attributes of the object's type, lets the user choose and empties it
// again, since the same menu serves the next call. Null means no menu, no type, nothing to list or
// nothing chosen.
AttributT *ClChoixPopUP(Objet objet)
{
    EtatOutils &e = ClEtat();
    MenuHandle menu = e.popup;
    TypeObjet *type = ObGetTypeObjet(objet);
    if (!menu || !type)
        return nullptr;
    const bool protege = FnGetWriteDisable(e.vue) != nullptr;
    SInt16 items = 0, defaut = 0;
    for (AttributT *a : attributsDe(type)) {
        if (AtIsComment(a))
            continue;
        static const unsigned char blanc[] = {1, ' '};
        // The item is added blank and named afterwards: AppendMenu gives characters such as ; and
        // / a special meaning, SetMenuItemText takes the name as it is.
        AppendMenu(menu, blanc);
        ++items;
        Str255 nom;
        AtGetNomExterneAttribut(nom, a);
        SetMenuItemText(menu, items, nom);
        bool actif = true;
        // An attribute that already has its label on this object is checked and cannot be chosen
        // again.
        if (aSonLabel(objet, a)) {
            CheckItem(menu, items, true);
            actif = false;
        }
        if (AtGetNoModif(a) || (protege && saveEtTransmis(a)))
            actif = false;
        if (actif) {
            // The menu opens on the first enabled item; the value stays 0 if none is.
            if (!defaut)
                defaut = items;
        } else {
            DisableItem(menu, items);
        }
    }
    AttributT *choisi = nullptr;
    if (items > 0) {
        InitCursor();
        // With -1 the menu is installed as a pop-up without a title in the menu bar, which
        // PopUpMenuSelect needs; it is taken out right after.
        InsertMenu(menu, -1);
        Point p = {SInt16(e.clic.v - 9), SInt16(e.clic.h - 5)};
        LocalToGlobal(&p);
        const SInt32 r = PopUpMenuSelect(menu, p.v, p.h, defaut);
        DeleteMenu(kClMenuLabels);
        // The high word holds the menu's number and the low word the item, 0 when nothing was
        // chosen. The text has to be read before the items are deleted.
        const SInt16 item = SInt16(r & 0xFFFF);
        Str255 texte = {0};
        if ((r >> 16) == kClMenuLabels && item > 0)
            GetMenuItemText(menu, item, texte);
        // Deleting from the last item down keeps the remaining numbers valid.
        for (SInt16 i = CountMItems(menu); i > 0; --i)
            DeleteMenuItem(menu, i);
        if (texte[0]) {
            // The item number cannot index the attributes, as comments get no item, so the choice
            // is found by name: length byte first, then the characters. The first match wins.
            for (AttributT *a : attributsDe(type)) {
                Str255 nom;
                AtGetNomExterneAttribut(nom, a);
                if (nom[0] == texte[0] && std::memcmp(nom + 1, texte + 1, nom[0]) == 0) {
                    choisi = a;
                    break;
                }
            }
            if (!choisi)
                TxPutErrorMessage("ClChoixPopUP:couldn't find that attribute again");
        }
    }
    return choisi;
}

// Only a newly created label is returned. Editing an existing one also answers null, as do
// refusals and cancellations.
Objet ClCreerText()
{
    EtatOutils &e = ClEtat();
    Fenetre *vue = e.vue;
    Feuille *feuille = FnGetFeuille(vue);
    Objet objet = feuille ? FnGetObjectUnder(vue, &e.clic, kMasqueTexte, nullptr) : nullptr;
    if (!objet) {
        FnViderSelection(vue);
        TxPutErrorMessage("To add text, please clic on an object.");
        SqSysBeep(2);
        return nullptr;
    }
    if (ObTexte(objet)) {
        AttributT *a = ObTEGetAttribT(objet);
        if (a && AtGetNoModif(a)) {
            TxPutErrorMessage("This label cannot be modified");
            SqSysBeep(2);
            return nullptr;
        }
        // The selection is still untouched here, so a refusal leaves it as it was.
        if (refuse(a))
            return nullptr;
        FnViderSelection(vue);
        FnSelectObject(vue, objet);
        (void)TtSetObjetTE(objet, e.clic, e.majuscule);
        return nullptr;
    }
    AttributT *attribut = nullptr;
    if (e.commande) {
        attribut = ClChoixPopUP(objet);
        if (!attribut)
            return nullptr;
    } else {
        attribut = TtGetAttribTPossible(objet);
        if (!attribut) {
            TxPutErrorMessage("No more label available for this object");
            SqSysBeep(2);
            return nullptr;
        }
    }
    if (refuse(attribut))
        return nullptr;
    FnViderSelection(vue);
    Str255 nom;
    AtGetNomExterneAttribut(nom, attribut);
    FnPutMessage(vue, nom);
    const bool dedans = AtGetInObject(attribut) != 0;
    Point position = e.clic;
    // True once the object itself has supplied the place; the framing and the grid below then do
    // not apply.
    bool duModele = false;
    // Outside its object and without command, the label goes where the rubber line from the object
    // ends.
    if (!dedans && !e.commande) {
        CursHandle curseur = GetCursor(kCurseurLabel);
        if (curseur)
            SetCursor(*curseur);
        Point depart = e.clic;
        Objet aucun = nullptr;
        (void)ClTraceArc(objet, &depart, &aucun, &position, nullptr);
    } else if (!ObIsArc(objet)) {
        (void)ObTETakePos(&position, objet, attribut);
        duModele = true;
    }
    Objet label = CreerObjetTE(objet, e.type, position, attribut);
    if (!label)
        return nullptr;
    if (!duModele) {
        FnCadrageBasObjet(vue, label);
        if (!dedans) {
            SInt16 pasV = 1, pasH = 1;
            if (FeGetGrid(feuille))
                FeGetGridValues(&pasV, &pasH, feuille);
            Point p;
            ObGetPos(&p, label);
            // Rounds down to the grid: with a step of 8, 45 becomes 40. The test keeps a step of
            // zero out of the division.
            if (pasV > 0)
                p.v = SInt16(p.v / pasV * pasV);
            if (pasH > 0)
                p.h = SInt16(p.h / pasH * pasH);
            NoSetPos(label, p);
        }
    }
    ObTESetToBeRouted(label, 0);
    FnPasseObjet(vue, label, 1);
    HiCreerText(label);
    ClSon();
    // The position is read back after the adjustments and turned into pixels, because TtSetObjetTE
    // takes a point in the window, as it does with the press when an existing label is edited.
    Point ici;
    ObGetPos(&ici, label);
    FnMapPointReel(vue, &ici);
    (void)TtSetObjetTE(label, ici, e.majuscule);
    return label;
}
