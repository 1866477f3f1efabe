/* The message context of the command language and the origin of the line
 * being interpreted: what the model's writers and handlers need of them.
 *
 * Every command line, and every model or formalism file operation, travels
 * with a message context naming the document, sheet, view and formalism it
 * applies to. The model writes itself as command lines through a writer
 * called with the context, the text of one line and its length; the text
 * carries no line end, which the writer adds as its medium needs. */
#ifndef LORVO_EDITOR_PROTOCOL_MCONTEXT_H
#define LORVO_EDITOR_PROTOCOL_MCONTEXT_H

#include <mac/MacTypes.h>

struct MContext;
struct Formalism;

typedef void (*McWriterProc)(MContext *contexte, const char *texte, SInt32 longueur);

/* The formalism of the context; null and a message for a null context. */
Formalism *McGetFormalism(MContext *contexte);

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
