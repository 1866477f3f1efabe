/* The message context of the command language and the origin of the line
 * being interpreted.
 *
 * Every command line, and every model or formalism file operation, travels
 * with a message context naming the file, document, sheet, view and
 * formalism it applies to. The record is plain and owned by whoever
 * declares it, usually on the caller's stack. The model writes itself as
 * command lines through a writer called with the context, the text of one
 * line and its length; the text carries no line end, which the writer adds
 * as its medium needs.
 *
 * Every operation tests its context first: a null context is reported on
 * the console, naming the operation, and the operation does nothing (a
 * getter answers null or 0). */
#ifndef LORVO_EDITOR_PROTOCOL_MCONTEXT_H
#define LORVO_EDITOR_PROTOCOL_MCONTEXT_H

#include <mac/MacTypes.h>

struct File;
struct Fichier;
struct Feuille;
struct Fenetre;
struct Formalism;

struct MContext {
    File *file;               /* the model file being read or written */
    Fichier *fichier;         /* the document */
    Feuille *feuille;         /* the sheet */
    Fenetre *fenetre;         /* the view */
    Formalism *formalism;
    void *refcon;             /* the caller's reference, set once */
    Str255 name;
    UInt8 displayConsole;     /* show the console for this operation's messages */
};

typedef void (*McWriterProc)(MContext *contexte, const char *texte, SInt32 longueur);

/* Zeroes every field. */
void McInitMContext(MContext *contexte);
/* Zeroes, then sets the document. */
void McInitMContextFromFichier(MContext *contexte, Fichier *fichier);
/* Zeroes, then sets the view, its sheet, the sheet's document and the
 * sheet's formalism. */
void McInitMContextFull(MContext *contexte, Fenetre *fenetre);
/* Copies the whole record. */
void McCopyContext(MContext *destination, const MContext *source);

void McSetFile(MContext *contexte, File *file);
File *McGetFile(MContext *contexte);
void McSetFichier(MContext *contexte, Fichier *fichier);
Fichier *McGetFichier(MContext *contexte);
void McSetFeuille(MContext *contexte, Feuille *feuille);
Feuille *McGetFeuille(MContext *contexte);
void McSetFenetre(MContext *contexte, Fenetre *fenetre);
Fenetre *McGetFenetre(MContext *contexte);
void McSetFormalism(MContext *contexte, Formalism *formalism);
Formalism *McGetFormalism(MContext *contexte);
void McSetDisplayConsole(MContext *contexte, UInt8 montrer);
UInt8 McGetDisplayConsole(MContext *contexte);
/* Setting a non-null reference over another non-null one warns and sets
 * it all the same. */
void McSetRefCon(MContext *contexte, void *refcon);
void *McGetRefCon(MContext *contexte);
void McSetName(MContext *contexte, ConstStr255Param name);
void McGetName(MContext *contexte, StringPtr name);

/* Where the line being interpreted comes from. Whoever hands lines to the
 * reception chain sets it first and sets it back to kFromUser afterwards. */
enum : SInt16 {
    kFromUser = 0,
    kFromPlatform = 1,
    kFromFile = 2,
    kFromPaste = 3,
    kFromResults = 4,
    kFromDebug = 5,
};
extern SInt16 g_CommandFrom;

#endif
