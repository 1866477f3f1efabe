/* Named views: named subsets of a sheet's objects that the user hides,
 * shows and selects as a whole. Each sheet keeps its own list of them; the
 * list of the current sheet is the active one and is mirrored in the View
 * menu and in the two submenus "Views Show" (the hidden ones) and "Views
 * Hide" (the shown ones). What the model calls is declared with the
 * sheets' other neighbours (editor/model/voisins.h); this header holds the
 * record and what the menus and the tests read. */
#ifndef LORVO_EDITOR_SHELL_VU_VUES_H
#define LORVO_EDITOR_SHELL_VU_VUES_H

#include <mac/MacTypes.h>
#include <mac/Events.h>
#include <mac/Menus.h>

#include <cstdint>

struct Liste;
typedef Handle Objet;

/* One named view: a handle of this record. */
struct VueNommee {
    Liste *objets;   /* the objects that belong to it; the list owns none */
    UInt8 montree;   /* 1 while its objects are visible */
    UInt8 modifiee;  /* 1 once one of its objects left the sheet */
    Str255 nom;      /* unique within its sheet's list */
};
typedef VueNommee **VueHandle;

enum : SInt16 {
    kVuMenuMontrer = 203,   /* "Views Show": the hidden named views */
    kVuMenuCacher = 204,    /* "Views Hide": the shown ones */
    kVuDialogueNom = 1013,
};

/* The start-up: the work list and the two submenus. */
void VuInit();
/* A new, empty list of named views for a new sheet. */
Liste *VuCreerVues();
/* Appends the object to the list (the walk over a selection); 0. */
std::intptr_t VuAjoutListe(void *objet, std::intptr_t liste, std::intptr_t, std::intptr_t, std::intptr_t,
                           std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t);
/* Asks the name of a new named view of the list: 1 with the name when
 * Create was chosen, 0 on Cancel. Create stays disabled while the name is
 * empty or already names a view of the list. */
SInt16 VuDialogueNom(Liste *vues, StringPtr nom);
/* A new named view of the list, first in it, holding the current sheet's
 * selection in selection order, shown, its name added to the menus; null
 * when there is no memory for it. */
VueHandle VuNewVue(Liste *vues, ConstStr255Param nom);
/* The named view of that name in the list, or null. */
VueHandle VuCherche(Liste *vues, ConstStr255Param nom);
/* The list whose names the menus show, or null. */
Liste *VuGetListeActive();
MenuHandle VuGetMenuMontrer();
MenuHandle VuGetMenuCacher();
/* The menus' choices: show, or hide, the named view of item n. */
void VuDoMenuMontrer(SInt16 item, EventRecord *evenement);
void VuDoMenuCacher(SInt16 item, EventRecord *evenement);
/* Takes the list out of the menus when it is the active one, then frees
 * every named view of it (the list itself stays, empty). */
void VuDisposeVues(Liste *vues);

#endif
