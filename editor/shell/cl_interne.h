/* The state that the mouse tools share from one press to the end of its
 * handling, and what the tools ask of each other. */
#ifndef LORVO_EDITOR_SHELL_CL_INTERNE_H
#define LORVO_EDITOR_SHELL_CL_INTERNE_H

#include <mac/MacTypes.h>
#include <mac/Menus.h>
#include <mac/Quickdraw.h>

struct Fenetre;
struct Liste;
struct TypeObjet;
typedef Handle Objet;

/* The menu of the attributes offered for a new label. */
constexpr SInt16 kClMenuLabels = 131;

struct EtatOutils {
    Fenetre *vue = nullptr;
    /* In window pixels, on a whole model unit. */
    Point clic = {0, 0};
    UInt32 ticks = 0;
    Boolean commande = false;
    Boolean option = false;
    Boolean majuscule = false;
    Boolean verrouillage = false;
    Boolean doubleClic = false;
    TypeObjet *type = nullptr;
    /* Arcs to redraw (two), the three move lists, the arc labels to
     * re-place, and the scratch list of the collecting hit-tests. */
    Liste *listes[7] = {};
    /* Saved clip, scrolled area, clip minus scrolled area. */
    RgnHandle regions[3] = {};
    MenuHandle popup = nullptr;
    /* Consecutive failures to find an arc's start, and its end. */
    UInt16 echecsDepart = 0;
    UInt16 echecsArrivee = 0;
};

EtatOutils &ClEtat();

/* Calls the view's write-disable procedure, if it has one; true when the
 * change is refused. */
Boolean ClRefuseEcriture(Fenetre *vue);
/* After a creation: the paste position, the model's change marks and the
 * announcement to the platform, as the object's type asks. */
void ClSuiteImportance(Objet objet);

/* The other tools, each from the press recorded in the state. */
Objet ClCreerArc();
void ClSelection();
Objet ClCreerText();
Objet ClCreerPI();

#endif
