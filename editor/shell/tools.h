/* The mouse tools of the graph windows. */
#ifndef LORVO_EDITOR_SHELL_TOOLS_H
#define LORVO_EDITOR_SHELL_TOOLS_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

/* Start-up of the tools and of the edge-routing task. */
void ClInit();
/* Frees what the start-up made. */
void ClTerminate();

struct Fenetre;
/* Ends the label editing in progress in the view. */
void ClDesactivText(Fenetre *vue);
typedef Handle Objet;
/* After a label's text changed: its aliases follow and the platform is told. */
void ClModifText(Fenetre *vue, Objet label);
/* Moves the selection with an arrow key (28 to 31). */
void ClMove(SInt16 touche, Fenetre *vue, Boolean commande, Boolean option, Boolean majuscule,
            Boolean verrouillage);
/* A click in the content of the view's window, with the command, option,
 * shift and caps-lock keys and the click count. */
void ClMouseDown(Fenetre *vue, Point point, Boolean commande, Boolean option, Boolean majuscule,
                 Boolean verrouillage, SInt16 clics);
/* An arrow key (28 to 31) in the view, with the command, option, shift and
 * caps-lock keys: moves the selection, or goes up and down the pages. */
void ClMove(SInt16 caractere, Fenetre *vue, Boolean commande, Boolean option, Boolean majuscule,
            Boolean verrouillage);
/* The zoom lens over the window: the sheet rectangle it shows and its scale. */
void ZoEye(WindowPtr fenetre, Fenetre *vue, const Rect *logique, SInt16 echelle);

#endif
