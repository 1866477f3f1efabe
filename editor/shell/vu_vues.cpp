/* Named views. A named view only holds its objects: hiding and showing
 * them is the sheet's ordinary road (FePasseObjet with the modes 8, before
 * hiding, and 9, after showing), so that every view of the sheet redraws
 * what changed. The menus are the user's only handle on the views: "Views
 * Show" lists the hidden ones, "Views Hide" the shown ones, and the View
 * menu every one of the current sheet, so the names of exactly one list,
 * the active one, are in the menus at any time. */
#include "editor/shell/vu_vues.h"

#include "editor/shell/menus.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq_conventions.h"
#include "editor/shell/sq_internal.h"

#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/hooks.h"
#include "editor/model/liste.h"
#include "editor/model/objet.h"
#include "editor/model/pstring.h"
#include "editor/model/suppression.h"
#include "editor/model/voisins.h"

#include <mac/Dialogs.h>
#include <mac/Memory.h>
#include <mac/Menus.h>

#include <cstring>

/* The bodies of the procedures this module answers through the model's
 * hooks (editor/model/hooks.h); its own calls take them directly. */
static void vuEnleveVue(Liste *vues, Objet objet);
static void vuActive(Liste *vues);
static void vuDesactive(Liste *vues);
static void vuCreate(Liste *vues);
static void vuItem(Liste *vues, ConstStr255Param nom);
static SInt16 vuIsEnable(Liste *vues, ConstStr255Param nom);
static SInt16 vuIsModified(Liste *vues, ConstStr255Param nom);
static void vuDisposeVues(Liste *vues);

namespace {

constexpr SInt16 kCreer = 1;
constexpr SInt16 kAnnuler = 2;
constexpr SInt16 kNom = 4;
constexpr SInt16 kSansMenus = 3;
/* FePasseObjet's modes of the named views. */
constexpr SInt16 kAvantCacher = 8;
constexpr SInt16 kApresMontrer = 9;

struct Etat {
    Liste *active = nullptr;
    Liste *travail = nullptr;
    MenuHandle montrer = nullptr;
    MenuHandle cacher = nullptr;
};
Etat g_vu;

void copie(StringPtr dest, ConstStr255Param source)
{
    std::memcpy(dest, source, static_cast<std::size_t>(source[0]) + 1);
}

/* The menu that holds the view's item: "Views Hide" while it is shown. */
MenuHandle menu_de(VueHandle v)
{
    return (**v).montree ? g_vu.cacher : g_vu.montrer;
}

/* A named view's name as an item. Appended as a blank first so that the
 * Menu Manager reads no metacharacter in a user's name. */
void ajoute_item(MenuHandle menu, ConstStr255Param nom)
{
    if (!menu)
        return;
    AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x01 "));
    SetMenuItemText(menu, CountMenuItems(menu), nom);
}

/* Removes the view's item from the submenu it is in; false when absent. */
bool enleve_item(VueHandle v)
{
    MenuHandle menu = menu_de(v);
    Str255 nom;
    copie(nom, (**v).nom);
    const SInt16 item = SqGetMenuItem(menu, nom);
    if (item == 0)
        return false;
    DeleteMenuItem(menu, item);
    return true;
}

void libere(VueHandle v)
{
    DetruireListe((**v).objets);
    (**v).objets = nullptr;
    DisposeHandle(reinterpret_cast<Handle>(v));
}

/* Shows or hides the named view of the chosen item: the item moves to the
 * other submenu, and its objects, with what is drawn with them, change
 * their visibility in the current view's sheet. A selected object is
 * deselected first: a hidden object never stays selected. */
void montre_ou_cache(MenuHandle depuis, SInt16 item, bool montrer, const char *introuvable)
{
    Str255 nom;
    GetMenuItemText(depuis, item, nom);
    VueHandle v = VuCherche(g_vu.active, nom);
    if (!v) {
        TxPutErrorMessage(introuvable);
        return;
    }
    (**v).montree = montrer ? 1 : 0;
    DeleteMenuItem(depuis, item);
    ajoute_item(montrer ? g_vu.cacher : g_vu.montrer, nom);

    Fenetre *vue = FnGetFenetreCourante();
    for (Objet o : ListeCopieDe<Objet>((**v).objets))
        (void)SuPropage(o, g_vu.travail);
    for (Objet o : ListeCopieDe<Objet>(g_vu.travail)) {
        if (ObGetSel(o))
            FnUnselectObject(vue, o);
        if (montrer) {
            ObSetVis(o, 1);
            FnPasseObjet(vue, o, kApresMontrer);
        } else {
            FnPasseObjet(vue, o, kAvantCacher);
            ObSetVis(o, 0);
        }
    }
    ViderListe(g_vu.travail);
}

std::intptr_t met_dans_menus(void *donnee, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    VueHandle v = static_cast<VueHandle>(donnee);
    Str255 nom;
    copie(nom, (**v).nom);
    MnAddViewMenu(nom);
    ajoute_item(menu_de(v), nom);
    return 0;
}

std::intptr_t ote_des_menus(void *donnee, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                            std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    VueHandle v = static_cast<VueHandle>(donnee);
    Str255 nom;
    copie(nom, (**v).nom);
    MnDelViewMenu(nom);
    if (!enleve_item(v))
        TxPutErrorMessage("VuActDesactive:can't find item");
    return 0;
}

bool nom_libre(Liste *vues, ConstStr255Param nom)
{
    return nom[0] > 0 && !VuCherche(vues, nom);
}

} // namespace

void VuInit()
{
    g_vu = Etat{};
    g_vu.travail = CreerListe();
    g_vu.montrer = GetMenu(kVuMenuMontrer);
    g_vu.cacher = GetMenu(kVuMenuCacher);
    if (!g_vu.montrer || !g_vu.cacher) {
        TxPutErrorMessage("Vu Init:GetMenu==NULL");
        return;
    }
    SqAddMenuH(g_vu.montrer, nullptr, &VuDoMenuMontrer, &SqDoMenuClobber);
    SqAddMenuH(g_vu.cacher, nullptr, &VuDoMenuCacher, &SqDoMenuClobber);
}

Liste *VuCreerVues()
{
    return CreerListe();
}

Liste *VuGetListeActive()
{
    return g_vu.active;
}

MenuHandle VuGetMenuMontrer()
{
    return g_vu.montrer;
}

MenuHandle VuGetMenuCacher()
{
    return g_vu.cacher;
}

VueHandle VuCherche(Liste *vues, ConstStr255Param nom)
{
    if (!vues || !nom)
        return nullptr;
    for (void *d : ListeCopie(vues)) {
        VueHandle v = static_cast<VueHandle>(d);
        Str255 sien;
        copie(sien, (**v).nom);
        if (StrPCmp(sien, nom))
            return v;
    }
    return nullptr;
}

std::intptr_t VuAjoutListe(void *objet, std::intptr_t liste, std::intptr_t, std::intptr_t, std::intptr_t,
                           std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    AjoutFinListe(reinterpret_cast<Liste *>(liste), objet);
    return 0;
}

SInt16 VuDialogueNom(Liste *vues, StringPtr nom)
{
    PortSauve garde;
    InitCursor();
    SqBeginDialog(kSansMenus);
    DialogPtr d = GetNewDialog(kVuDialogueNom, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!d) {
        SqEndDialog();
        return 0;
    }
    SetPort(d);
    SqEntoureItem(d, kCreer);
    nom[0] = 0;
    SqSetDIText(d, kNom, nom);
    SelectDialogItemText(d, kNom, 0, 32767);
    bool valide = false;
    SqDDisableItem(d, kCreer);
    SInt16 item = 0;
    for (;;) {
        ModalDialog(&SdStandardFilter, &item);
        if (item == kNom) {
            SqGetDIText(d, kNom, nom);
            valide = nom_libre(vues, nom);
            if (valide)
                SqDEnableItem(d, kCreer);
            else
                SqDDisableItem(d, kCreer);
            continue;
        }
        /* Return presses Create even while it is disabled: refused. */
        if (item == kCreer && valide)
            break;
        if (item == kAnnuler)
            break;
    }
    DisposeDialog(d);
    SqEndDialog();
    return item == kCreer ? 1 : 0;
}

VueHandle VuNewVue(Liste *vues, ConstStr255Param nom)
{
    VueHandle v = reinterpret_cast<VueHandle>(NewHandleClear(sizeof(VueNommee)));
    if (!v) {
        TxPutErrorMessage("Vu NewVue:NewHandle==NULL");
        return nullptr;
    }
    (**v).objets = CreerListe();
    (**v).montree = 1;
    (**v).modifiee = 0;
    copie((**v).nom, nom);
    AjoutListe(vues, v);
    MnAddViewMenu(nom);
    ajoute_item(g_vu.cacher, nom);
    (void)FeParcoursSelect(FeGetFeuilleCourante(), &VuAjoutListe, reinterpret_cast<std::intptr_t>((**v).objets));
    return v;
}

static void vuCreate(Liste *vues)
{
    if (!vues) {
        TxPutErrorMessage("Vu Create:listeVues==NULL");
        return;
    }
    Str255 nom;
    if (VuDialogueNom(vues, nom) == 1)
        (void)VuNewVue(vues, nom);
}

static void vuActive(Liste *vues)
{
    if (vues == g_vu.active)
        return;
    if (!vues) {
        TxPutErrorMessage("Vu Active:listeVues==NULL");
        return;
    }
    g_vu.active = vues;
    (void)ParcoursListe(vues, &met_dans_menus);
}

static void vuDesactive(Liste *vues)
{
    if (!vues) {
        TxPutErrorMessage("Vu Desactive:listeVues==NULL");
        return;
    }
    if (!g_vu.active)
        return;
    (void)ParcoursListe(vues, &ote_des_menus);
    g_vu.active = nullptr;
}

static SInt16 vuIsEnable(Liste *vues, ConstStr255Param nom)
{
    VueHandle v = VuCherche(vues, nom);
    return v ? (**v).montree : 0;
}

static SInt16 vuIsModified(Liste *vues, ConstStr255Param nom)
{
    VueHandle v = VuCherche(vues, nom);
    return v ? (**v).modifiee : 0;
}

static void vuItem(Liste *vues, ConstStr255Param nom)
{
    VueHandle v = VuCherche(vues, nom);
    if (!v) {
        TxPutErrorMessage("Vu Item:Can't find item name");
        return;
    }
    Fenetre *vue = FnGetFenetreCourante();
    for (Objet o : ListeCopieDe<Objet>((**v).objets))
        if (!ObGetSel(o))
            FnSelectObject(vue, o);
}

static void vuEnleveVue(Liste *vues, Objet objet)
{
    if (!vues)
        return;
    for (VueHandle v : ListeCopieDe<VueHandle>(vues)) {
        if (!EnleveElementSiExiste((**v).objets, objet))
            continue;
        (**v).modifiee = 1;
        if (NbElementListe((**v).objets) != 0)
            continue;
        /* The last object gone, the view goes too. Only the active list's
         * names are in the menus; a list of another sheet has none to take
         * out (and a same name there would be another sheet's view). */
        if (vues == g_vu.active) {
            if (!enleve_item(v)) {
                TxPutErrorMessage("VuEnleve:can't find item");
                continue;
            }
            Str255 nom;
            copie(nom, (**v).nom);
            MnDelViewMenu(nom);
        }
        EnleveElement(vues, v);
        libere(v);
    }
}

static void vuDisposeVues(Liste *vues)
{
    if (!vues)
        return;
    if (vues == g_vu.active)
        vuDesactive(vues);
    for (VueHandle v : ListeCopieDe<VueHandle>(vues)) {
        EnleveElement(vues, v);
        libere(v);
    }
}

void VuDoMenuMontrer(SInt16 item, EventRecord *)
{
    montre_ou_cache(g_vu.montrer, item, true, "Do MontrerLesVues:Can't find item name");
}

void VuDoMenuCacher(SInt16 item, EventRecord *)
{
    montre_ou_cache(g_vu.cacher, item, false, "Do CacherLesVues:Can't find item name");
}

namespace {

[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.VuEnleveVue = vuEnleveVue;
    h.VuActive = vuActive;
    h.VuDesactive = vuDesactive;
    h.VuCreate = vuCreate;
    h.VuItem = vuItem;
    h.VuIsEnable = vuIsEnable;
    h.VuIsModified = vuIsModified;
    h.VuDisposeVues = vuDisposeVues;
});

} // namespace
