/* The service list as the reception chain hands its lines over: each
 * handler answers 1 when it took the line, else 0. */
#ifndef LORVO_EDITOR_PROTOCOL_SERVICES_H
#define LORVO_EDITOR_PROTOCOL_SERVICES_H

#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

/* "TL" begins the list, "FL" ends it. */
SInt16 CcTL(MContext *contexte);
SInt16 CcFL(MContext *contexte);
/* "VI": a service's name, its optional comment and two numbers. */
SInt16 CcVI(MContext *contexte, const char *nom, SInt32 lgNom, const char *commentaire, SInt32 lgCommentaire,
            SInt16 valeur1, SInt16 valeur2);

/* Start-up of the platform-driven dialogs' modules. */
void MDInit();

struct Liste;
struct Fichier;
/* Start-up of the service list (with the List Manager) and of the choice. */
void CrInit();
void InInit();
/* Offers a choice among the services of the list: none beeps, one is
 * answered at once, several open the "Services" dialog. */
void OpenInterlocuteur(Liste *services);
/* True when the list exists and no new choice waits for the platform. */
Boolean InChoixInterPossible(Liste *services);
/* Ends the "Services" dialog and answers, as the choice state says. */
void InFinDialog();
/* The document's services: stored and offered; offered again; whether they
 * can be. */
void FiSetInter(Fichier *fichier, Liste *services);
void FiChoixInter(Fichier *fichier);
Boolean FiChoixInterPossible(Fichier *fichier);

#endif
