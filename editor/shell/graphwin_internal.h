/* What the graph window's own files share: its record, its parts and the
 * module state of the drawing, scrolling and printing. */
#ifndef LORVO_EDITOR_SHELL_GRAPHWIN_INTERNAL_H
#define LORVO_EDITOR_SHELL_GRAPHWIN_INTERNAL_H

#include "editor/model/console.h"
#include "editor/shell/graphwin.h"

#include <mac/Controls.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

#include <cstdint>

struct Fenetre;

/* One graph (or text) window: the window, its bars and its view, the
 * sheet point at the content's top-left corner, the scale and the content
 * size in pixels. */
struct WiWindowRec {
    WindowPtr window;
    ControlHandle barreV;
    ControlHandle barreH;
    Fenetre *vue;
    TextStruct texte;
    SInt16 origineV;
    SInt16 origineH;
    SInt16 echelle;
    SInt16 hauteur;
    SInt16 largeur;
    Str255 message;
    WiWindowRec *suivant;
};

/* The parts of a graph window. */
enum : SInt16 {
    kWiRien = 1,
    kWiContenu = 2,
    kWiBarreV = 3,
    kWiBarreH = 4,
    kWiReduire = 5,
    kWiAgrandir = 6,
    kWiLoupe = 7,
    kWiMessage = 8,
    kWiCrayon = 9,
};

/* The scroll-bar parts the steps take. */
enum : SInt16 {
    kWiFlecheHaut = 20,
    kWiFlecheBas = 21,
    kWiPageHaut = 22,
    kWiPageBas = 23,
    kWiPouce = 129,
};

WiWindowRec *WiParFenetre(WindowPtr window);
WiWindowRec *WiParVue(Fenetre *vue);
WiWindowRec *WiCourant();
void WiSetCourant(WiWindowRec *rec);
/* The part's rectangle in the window's coordinates (empty when unknown). */
void WiGetRect(Rect *rect, const WiWindowRec *rec, SInt16 part);
/* The part under a point of the window. */
SInt16 WiFindPart(const WiWindowRec *rec, Point point);

/* Drawing (graphwin_dessin.cpp). */
void WiDessinePartie(WiWindowRec *rec, RgnHandle region, const Rect *rect);
/* A few rectangles of the window drawn together: one walk over the
 * sheet's objects, each rectangle copied from the offscreen world on its
 * own (a region spanning them would copy everything between). */
struct WiBandes {
    static constexpr int kMax = 8;
    Rect rects[kMax];
    int n = 0;
    /* Past the last place, a rectangle widens the last one. */
    void ajoute(const Rect &r)
    {
        if (n < kMax)
            rects[n++] = r;
        else
            UnionRect(&rects[kMax - 1], &r, &rects[kMax - 1]);
    }
};
void WiDessineBandes(WiWindowRec *rec, const WiBandes &bandes);
void WiDessineIcones(WiWindowRec *rec);
void WiDessineMessage(WiWindowRec *rec);
/* The region being redrawn, which decides the objects a view draws (none
 * outside it); null once the drawing is over. */
void WiFixeRegionEnCours(RgnHandle region);
/* Scrolling and the scale (graphwin_defile.cpp). */
void WiFixeTaille(WiWindowRec *rec, SInt16 hauteur, SInt16 largeur);
void WiDefileVers(WiWindowRec *rec, Point nouvelle);
void WiFixeBarres(WiWindowRec *rec);
void WiClicBarre(WiWindowRec *rec, ControlHandle barre, SInt16 part, Point point);
/* The regions made at start-up and disposed at the end. */
void WiRegionsInit();
void WiRegionsFin();

/* The sheet's extent as (vertical, horizontal); (0, 0) without a view. */
Point WiTailleFeuille(const WiWindowRec *rec);
/* units × scale / 100, truncated, held within what QuickDraw addresses. */
SInt16 WiPixels(std::int32_t unites, SInt16 echelle);
/* origin × scale / 100, truncated, on each axis. */
Point WiDecalagePixels(const WiWindowRec *rec);

/* The window lines' slots of the model's hooks, filled with the graph
 * windows' own: the lines have no other entry, so that the window module
 * brings them into every program that has graph windows. */
void WiLignesFillHooks(ModelHooks &h);

#endif
