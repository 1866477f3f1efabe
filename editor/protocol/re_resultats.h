/* The platform's answers to questions: each answer (RQ ... FR) groups the
 * objects it names into result sets (DE ... FE, nested), which a small
 * result window of the answer shows one at a time, highlighting their
 * objects in the model view that received the answer. */
#ifndef LORVO_EDITOR_PROTOCOL_RE_RESULTATS_H
#define LORVO_EDITOR_PROTOCOL_RE_RESULTATS_H

#include "editor/protocol/mcontext.h"

#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

struct Fenetre;
struct Fichier;
struct Liste;
typedef Handle Objet;

/* One result set (one DE ... FE of an answer that records its objects). */
struct ReEnsemble {
    Str255 nom;
    Str255 trace;
    ReEnsemble *pere;     /* null at the top level */
    UInt8 tronque;        /* RT could not append all of the trace */
    UInt8 averti;         /* the cut was told once */
    UInt8 enleve;         /* an object of the set was deleted from the model */
    Liste *rm;            /* objects named by RM, no duplicates */
    Liste *ro;            /* objects named by RO (and ME), no duplicates */
    Liste *mt;            /* saved MT lines, each a zero-terminated pointer block */
    Liste *sous;          /* sub-sets */
    UInt16 position;      /* among its siblings, from 1 */
    UInt16 entier;        /* DE's integer: 2 warning, 3 error */
};

/* One answer (RQ ... FR). */
struct ReReponse {
    Str255 service;
    Str255 question;
    Str255 titre;         /* service "." question */
    UInt16 mode;          /* 1 records result sets, 2 and 3 only highlight */
    UInt16 profondeur;    /* DE lines not yet closed */
    Liste *ensembles;     /* top-level sets */
    WindowPtr fenetre;    /* null until the first recorded object */
    ReEnsemble *courant;  /* the shown set */
    Fichier *fichier;
    Fenetre *vue;         /* the model view that receives the answer */
    UInt16 etatQuestion;  /* the question's state, as TQ last gave it */
    UInt32 debut;         /* seconds at RQ */
};

/* Start-up: the lists of answers and of objects to lay out. */
void ReInit();

/* The module's state, as the result windows and the tests read it. */
Liste *ReGetReponses();
ReReponse *ReGetReponseCourante();
ReEnsemble *ReGetEnsembleCourant();

/* The siblings of a set: its parent's sub-sets or the answer's sets. */
Liste *ReFreres(ReReponse *reponse, ReEnsemble *ensemble);
/* The set's level: 1 at the top. */
SInt16 ReNiveau(ReEnsemble *ensemble);
/* The colour of a position among siblings (1 to 10). */
RGBColor ReCouleurPosition(SInt16 position);
/* Whether position colours are used for the siblings of the set. */
Boolean ReEnCouleur(ReReponse *reponse, ReEnsemble *ensemble);

/* ---- Result windows ------------------------------------------------------- */

/* Makes the answer's window at its first recorded object, else redraws it. */
void ReFenetreResultat(ReReponse *reponse);
void ReUpdateReponse(ReReponse *reponse);
void ReAfficheEnsemble(ReReponse *reponse, ReEnsemble *ensemble);
/* Activation of an answer (its window in front, or not any more). */
void ReActiveReponse(ReReponse *reponse, Boolean actif);
/* Disposes an answer; with the keep test an answer holding a warning or an
 * error set stays. */
void ReDispose(ReReponse *reponse, SInt16 garde);
/* The answer of a window, null (with a message for a null window). */
ReReponse *ReChercheReponse(WindowPtr fenetre);

/* The window procedures registered with the shell. */
void ReMouse(Point *local, UInt32 quand, EventModifiers modifiers);
void ReUpdate(UInt8 redimensionne);
void ReClose(EventModifiers modifiers);
void ReClobber();
void ReActivate(WindowPtr fenetre, Boolean actif);

#endif
