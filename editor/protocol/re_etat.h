/* The state of the results protocol, shared by its handlers and made at
 * start-up with the other modules of the dialogs' link. */
#ifndef LORVO_EDITOR_PROTOCOL_RE_ETAT_H
#define LORVO_EDITOR_PROTOCOL_RE_ETAT_H

#include <mac/MacTypes.h>

struct Liste;
struct ReReponse;
struct ReEnsemble;

struct ReEtat {
    Liste *reponses = nullptr;          /* arrival order; the active answer first */
    Liste *aEquilibrer = nullptr;       /* created objects to lay out at FE */
    ReReponse *reponse = nullptr;       /* the answer being received */
    ReEnsemble *ensemble = nullptr;     /* the set being received */
    Boolean interactif = false;         /* FR with type 2 began an interactive session */
    Boolean echange = false;            /* DR ... FR */
    Boolean lot = false;                /* DB ... FB */
    Boolean creeObjets = false;         /* layout flags: what DE ... FE created */
    Boolean creeNoeuds = false;
    Boolean creeArcs = false;
    Boolean verrouNote = false;         /* the document's lock, kept at the first DE */
    SInt16 verrou = 0;
    UInt32 debutEchange = 0;
    Handle intl = nullptr;              /* date and time formats, kept locked */
};

ReEtat &ReGetEtat();

#endif
