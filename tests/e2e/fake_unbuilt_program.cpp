/* The results' functions that a model window reaches on its close and
 * edits, stood in for in the journeys' build of the program until that
 * module lands: without a platform that sends results there are none, so
 * each does nothing. The labels' follow-up leaves a label where it is.
 * The other stops of the program stay as they are. */
#include "editor/model/voisins.h"
#include "editor/model/texttool.h"
#include "editor/shell/tools.h"
#include "editor/protocol/questions.h"
#include "editor/protocol/resultats.h"

void ReDisposeResultFromFichier(MContext *, Fichier *, SInt16) {}
void DiPasse(MContext *, Objet, SInt16) {}
void DiEnleveEquilibre(Objet) {}
void ReEnleveResultat(Fichier *, Objet) {}
SInt16 ReSessionInteractive()
{
    return 0;
}
void ClModifText(Fenetre *, Objet) {}
void ClCalculatePosText(Point *, Objet, SInt16, SInt16, SInt16, SInt16) {}
