/* Formalism-definition commands as the reception chain hands them over:
 * each answers 1 when it took the line, else 0. A counted string is its
 * text (not terminated, null when an optional one was empty) and its
 * length. */
#ifndef LORVO_EDITOR_PROTOCOL_DEFINITION_H
#define LORVO_EDITOR_PROTOCOL_DEFINITION_H

#include "editor/model/typeobjet.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

/* A counted string of a received line. */
struct CaChaine {
    const char *texte;
    SInt32 longueur;
};

/* "AT", "ET" and "OB" read their own arguments, whose forms depend on
 * their variants, from the cursor just after "(" (in the current line). */
SInt16 CcAT(MContext *contexte, const char **curseur);
SInt16 CcET(MContext *contexte, const char **curseur);
SInt16 CcOB(MContext *contexte, const char **curseur);
/* "SO": an optional name, then a definition. */
SInt16 CcSO(MContext *contexte, CaChaine nom, CaChaine definition);

/* "AU" with three object-type numbers. */
SInt16 CcAU(MContext *contexte, SInt32 connecteur, SInt32 depart, SInt32 arrivee);
/* "AU" by names: connector, begin class, begin attribute class, begin
 * mode, end class, end attribute class, end mode. */
SInt16 CcAU2(MContext *contexte, CaChaine connecteur, CaChaine depart, CaChaine attDepart, SInt32 modeDepart,
             CaChaine arrivee, CaChaine attArrivee, SInt32 modeArrivee);
/* "EY": the four names, the integer and the name that follow the -2, then
 * the eight style values. */
SInt16 CcEY(MContext *contexte, const CaChaine noms[4], SInt32 valeur, CaChaine police, const SInt32 style[8]);
/* "FA": the end of the context formalism's definition. */
SInt16 CcFA(MContext *contexte);
/* Start-up of the comment attributes. */
void GaInit();

/* The type named by the last accepted "OB" line, null after "FA" or when
 * that type was removed. */
TypeObjet *DfGetTypeCourant();

/* "EO": the esthetics of one object type, read from the cursor just after
 * "(". 1 taken, 0 refused (nothing created), -1 after a reader failure. */
SInt16 CcEO(MContext *contexte, const char **curseur);
/* The esthetics module's own object type (number 998), which "EY" lines
 * without a type name address; made at first use. */
TypeObjet *EsGetTypeObjetEsthetique();
/* Start-up of the esthetics: makes the built-in type and its drawing
 * parameters now, so that nothing made later pays for it. */
void EsInit();

/* Drawing procedures by form: forms 1 to 40, then the class overrides
 * below. The shell fills the table; a type takes the procedure of its form
 * when its "EO" line is read. */
enum : SInt16 {
    kEsFormeMax = 40,
    kEsPortRond = 41,           /* + inside style 0 to 3 (framed, black, grey, white) */
    kEsPortRect = 45,           /* + inside style 0 to 3 */
    kEsBoiteOvale = 49,
    kEsBoiteRect = 50,
    kEsPointIntermediaire = 51,
    kEsNbDessins = 52,
};
void EsSetProcDessin(SInt16 numero, CfDessinProc proc);
CfDessinProc EsGetProcDessin(SInt16 numero);
/* Arc-end procedures by their code in an "EO" line (0 to 7). */
void EsSetProcBout(SInt16 code, CfBoutProc proc);
/* The procedure of an arc end of that code for an arc of that line
 * pattern; null with the message for what draws nothing or is refused. */
CfBoutProc EsCalculBout(SInt16 code, UInt32 motif);

#endif
