/* The state that the mouse tools share from one press to the end of its
 * handling, and what the tools ask of each other. */
#ifndef LORVO_EDITOR_SHELL_CL_INTERNE_H
#define LORVO_EDITOR_SHELL_CL_INTERNE_H

#include <mac/MacTypes.h>
#include <mac/Menus.h>
#include <mac/Quickdraw.h>

#include <utility>
#include <vector>

struct Fenetre;
struct Liste;
struct TypeObjet;
typedef Handle Objet;

/* The menu of the attributes offered for a new label. */
constexpr SInt16 kClMenuLabels = 131;

/* The lists of the state, by use. */
enum : int {
    kClListeCaoutchouc = 0, /* arcs whose moving end is drawn while dragging */
    kClListeReroute = 1,    /* arcs routed again after the move */
    kClListeLibre = 2,
    kClListeSuiviV = 3,
    kClListeSuiviH = 4,
    kClListeTextesArcs = 5,
    kClListeBrouillon = 6,
};

/* The line of a label shown by the marker while an arc starts from it, in
 * model coordinates. */
struct LigneMarquee {
    SInt16 gauche = 0;
    SInt16 haut = 0;
    SInt16 hauteur = 0;
    SInt16 ligne = 0;
};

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
    LigneMarquee ligneMarquee;
};

EtatOutils &ClEtat();

/* Calls the view's write-disable procedure, if it has one; true when the
 * change is refused. */
Boolean ClRefuseEcriture(Fenetre *vue);
/* After a creation: the paste position, the model's change marks and the
 * announcement to the platform, as the object's type asks. */
void ClSuiteImportance(Objet objet);

/* Plays the theme's sound of a creation when the Appearance Manager has one. */
void ClSon();

/* The line of a label area under a model point: 0 outside the area grown by
 * 5, else from 1 to the last whole line; a height of 0 counts as one line. */
SInt16 ClLigneSous(const Rect &zone, SInt16 hauteur, Point p);
/* The line of a multi-line label the user rests the mouse on: 0 when the
 * label is not drawn in its object, negative when cancelled; the point
 * becomes the start of that line, in pixels. */
SInt16 ClChoixLigne(Objet label, Point *point);
/* Whether an arc may end on the candidate. */
typedef bool (*ClTestFin)(Objet depart, Objet candidat);
/* Follows the mouse with a rubber line from the start (pixels in, model
 * coordinates out) until the button is released; the end object that the
 * test accepted (never one without a test) and the release point. */
Objet ClTraceArc(Objet depart, Point *ptDepart, Objet *arrivee, Point *ptFin, ClTestFin test);
/* A press on an arc with the arc tool or the selector. */
void ClClicArc(Objet arc);
/* The selector's press on an object. */
void ClClicObjet(Objet objet);
/* Moves the selection: by dragging from the press when dh = dv = 0, else by
 * the step; true when something moved. */
Boolean ClDeplacer(Objet objet, SInt16 dh, SInt16 dv);
/* Moves one object of a move by the delta (a label centred on its node
 * goes back to the node's centre, a bend point lines up with its
 * neighbours); without the grid snap a bend point then joins a nearby
 * point of the sheet's arcs. */
void ClDeplaceUn(Objet objet, SInt16 dh, SInt16 dv, bool caleGrille);
/* A label of an arc: remembers its place relative to the nearest segment,
 * and goes back to that place once the arc moved. */
void ArCalculateRelativeTextPostion(Objet label);
void ClActionMoveText(Objet label);
/* The arc's segments in sheet points, in chain order: each runs from a
 * point where a segment starts to the next point of the chain. */
std::vector<std::pair<Point, Point>> ClSegments(Objet arc);
/* Resizes the one selected node or box by dragging; true when it changed. */
Boolean ClRedimensionner(Objet objet);

struct AttributT;
/* The attribute of a new label chosen from the pop-up of the object's
 * attributes; null when nothing was chosen. */
AttributT *ClChoixPopUP(Objet objet);

/* The other tools, each from the press recorded in the state. */
Objet ClCreerArc();
void ClSelection();
Objet ClCreerText();
Objet ClCreerPI();

#endif
