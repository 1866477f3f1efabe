/* The model as command lines: the handlers that build pages, nodes, arcs
 * and texts from received lines, the writers that turn a sheet or one
 * object back into the same lines, and the position commands.
 *
 * A counted string is its text (not terminated) and its length; a null
 * text stands for an empty optional one. */
#ifndef LORVO_EDITOR_PROTOCOL_MODELE_H
#define LORVO_EDITOR_PROTOCOL_MODELE_H

#include "editor/model/objet.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

struct AttributT;
struct Feuille;

/* ---- Reception ---------------------------------------------------------- */

/* Each answers 0 when done, -50 when refused (after its message), -108
 * when memory ran out. */
OSErr CcCN(MContext *contexte, const char *type, SInt32 lgType, SInt32 ident);
OSErr CcCA(MContext *contexte, const char *type, SInt32 lgType, SInt32 ident, SInt32 depart,
           const char *attDepart, SInt32 lgAttDepart, SInt16 ligneDepart, SInt32 arrivee, const char *attArrivee,
           SInt32 lgAttArrivee, SInt16 ligneArrivee);
OSErr CcCT(MContext *contexte, const char *attribut, SInt32 lgAttribut, SInt32 ident, const char *texte,
           SInt32 lgTexte);
OSErr CcCM(MContext *contexte, const char *attribut, SInt32 lgAttribut, SInt32 ident, SInt16 numero,
           SInt16 code, const char *texte, SInt32 lgTexte);
OSErr CcXA(MContext *contexte, const char *attribut, SInt32 lgAttribut, SInt32 ident, const char *texte,
           SInt32 lgTexte);

/* ---- Emission ----------------------------------------------------------- */

/* Creates the writers' lists. */
void PrInit();
/* Writes the sheet through the writer, boxes' sub-pages into the model
 * file's page resources when a file is written. Non-zero when a line was
 * refused (too long) or could not be collected: the caller's save fails. */
OSErr PrTransObjets(MContext *contexte, McWriterProc ecrivain, Feuille *feuille, Boolean positions);
/* Writes one object: nodes, boxes and ports, arcs, or a text with its
 * owner's identifier; noErr, or non-zero when a line was refused. */
OSErr PrGetVEKO(Objet objet, McWriterProc ecrivain, Boolean positions);
/* The same for an object that the caller has just made, live, of the type
 * and class in lu: it is not read again. */
OSErr PrGetVEKONouveau(Objet objet, McWriterProc ecrivain, Boolean positions, const ObLu &lu);
/* Answers a model request for one page, or for the page tree. */
Boolean PrSendOnePage(MContext *contexte, Boolean aplati, SInt16 page, Boolean positions);
Boolean PrSendPageTree(MContext *contexte);
/* Reads a box line "CB(type,ident,page)": its identifier and its page
 * number as written (negative while the page is not shown). False for
 * another line, or one that does not read (reported). The readers' current
 * line is left as it was. */
Boolean PrLigneBoite(const char *texte, SInt32 longueur, SInt32 *ident, SInt32 *page);
/* Whether the text, as a label of the attribute on the object of that
 * identifier, can be written back: every line it makes within a command
 * line. The reception refuses what a save could not write. */
Boolean PrTexteEcrivable(AttributT *at, UInt32 proprietaire, const char *texte);
/* The sink of every written line: to the writer, or collected into the
 * page being saved. */
void PrSaveInResource(MContext *contexte, ConstStr255Param ligne);

/* ---- Positions ---------------------------------------------------------- */

/* Places an object (right and bottom 0: at the point, else the rectangle). */
Boolean CcPO(MContext *contexte, SInt32 ident, SInt32 h, SInt32 v, SInt32 droite, SInt32 bas);
/* Places an object onto another. */
Boolean CcPX(MContext *contexte, SInt32 reference, SInt32 place);
/* Moves or resizes the object and moves its texts by the offset. */
Boolean EsChangePosSize(Feuille *feuille, Objet objet, SInt16 h, SInt16 v, SInt16 droite, SInt16 bas,
                        Point decalage);
/* Passes the arc out of the sheet before a change. */
void EsMoveOutArc(Objet arc, Feuille *feuille);
/* Places every text of the arc that is marked to be routed. */
void EsRouteEdgeLabels(Objet arc);

/* The position lines of the esthetics link (PO, pO, PT, PX, PI, pI, RC):
 * false for another keyword; else true with the line's result in
 * resultat (a refused command goes on down the chain). */
Boolean EsLignePosition(MContext *contexte, const char *texte, SInt32 longueur, OSErr *resultat);

/* The position writers: the object's (and with textes its texts') lines. */
void EsTransPosNoeud(Objet objet, McWriterProc ecrivain, MContext *contexte, Boolean textes);
void EsTransPosArc(Objet arc, McWriterProc ecrivain, MContext *contexte, Boolean textes);
void EsTransPosText(Objet texte, McWriterProc ecrivain, MContext *contexte);

#endif
