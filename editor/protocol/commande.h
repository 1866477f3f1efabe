/* Command lines of the platform language: the argument readers, the
 * composition of outgoing lines and the output queue.
 *
 * A line is at most 255 bytes with no terminator: a two-letter keyword,
 * "(", arguments separated by ",", and ")". An argument is an integer (an
 * optional "-" and decimal digits, 32 bits), a counted string (its length
 * in decimal, ":", then exactly that many bytes of any value, "," and ")"
 * included), or empty where the handler reads it as optional.
 *
 * The readers work on the current line, the one remembered by
 * CaSauveCommande: they take the address of a cursor into it, advance it
 * past what they consume, and never read past the line's end; a cursor
 * outside the current line is refused. A reader that fails leaves the
 * cursor where it was, and the handler abandons the command.
 *
 * Outgoing lines are composed in the one buffer bufferP and queued whole;
 * the background task "VEKO" moves them, in order, into the transport's
 * send buffer. */
#ifndef LORVO_EDITOR_PROTOCOL_COMMANDE_H
#define LORVO_EDITOR_PROTOCOL_COMMANDE_H

#include "editor/model/hooks.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

enum : SInt32 {
    kCaLigneMax = 255,        /* bytes of a command line at most */
};

/* ---- Readers --------------------------------------------------------------- */

/* An integer. With optionnel set and "," or ")" at the cursor: true, 0, the
 * cursor unchanged. False, silently, when neither "-" nor a digit stands
 * there; false with a message when the value does not fit in 32 bits. A
 * lone "-" reads as 0. */
Boolean CaGetNumerique(const char **curseur, SInt32 *valeur, Boolean optionnel = false);
/* A counted string: the text (first byte after ":") and its length, the
 * cursor past the text. With optionnel set and "," or ")" at the cursor:
 * true, null, 0. A missing length or ":", or a length that is negative or
 * runs past the end of the line, is reported and gives false. */
Boolean CaGetChaine(const char **curseur, const char **texte, SInt32 *longueur, Boolean optionnel = false);
/* True and one character consumed when it is the expected one; else the
 * separator error is printed under the line and false. */
Boolean CaAttendSeparateur(const char **curseur, char attendu);
Boolean CaSauteOuvrante(const char **curseur);
Boolean CaSauteVirgule(const char **curseur);
Boolean CaSauteFermante(const char **curseur);
/* True when ")" stands there, inside the current line. */
Boolean CaIsFermante(const char *p);
/* True when the text begins with the characters of the C string (a text
 * inside the current line is compared up to the line's end only). */
Boolean CaComparaison(const char *texte, const char *debut);

/* The current line: remembered by the reception chain for the readers and
 * the error displays. */
void CaSauveCommande(const char *texte, SInt32 longueur);
void CaRestoreCommande(const char **texte, SInt32 *longueur);
/* Prints the current line, its exact bytes, as an error message. */
void CaAfficheLigne();

/* Writes a NUL after the text in place and answers it as a C string; a
 * string of 255 characters has no room: an error is printed, nothing is
 * written, and the answer is an empty C string. */
char *CHAINEPTOC(StringPtr s);

/* ---- Composition ------------------------------------------------------- */

/* The buffer in which one outgoing line is composed. */
extern Str255 bufferP;

/* Each appends to bufferP when the result stays within 255 characters;
 * else it beeps, appends nothing, and the line being composed is marked
 * too long, so that CaEmettreBufferP refuses it. */
void CaAjouteShort(SInt16 valeur);
void CaAjouteLong(SInt32 valeur);
/* The counted form: decimal length, ":", text. */
void CaAjouteChaineP(ConstStr255Param chaine);

/* CaEmettreBufferP and CaEmettre: editor/model/hooks.h. */

/* ---- Output queue ------------------------------------------------------ */

/* True when the output queue is empty. */
Boolean CaFini();
/* Bytes ever queued and bytes moved into the send buffer. */
void CaGetStat(UInt32 *octetsEmis, UInt32 *octetsEnvoyes);
/* Creates the output queue and registers the task "VEKO". */
void CmInit();
/* The task "VEKO": moves the queued lines that fit into the transport's
 * send buffer and sends it; 1 when lines remain, else 0. Lines leave in
 * order, a line is never split across two sends, and a line leaves the
 * queue only once its send has been accepted. */
SInt16 CmVideFile();

#endif
