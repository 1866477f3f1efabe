/* Functions of the command language that are called already and whose own
 * module is not built yet: each stops the program, naming itself. The file
 * shrinks as the modules land. It is a library of its own, linked by the
 * program only, so that test executables link fakes in its place. */
#include "editor/protocol/appleevents.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/liaison.h"
#include "editor/protocol/qu_questions.h"
#include "editor/protocol/questions.h"
#include "editor/protocol/resultats.h"
#include "editor/protocol/services.h"

#include "toolbox/core/base.h"

#define LG_PROTOCOL_STOP(ret, name, ...)        \
    ret name(__VA_ARGS__)                       \
    {                                           \
        lg_error("%s is not built yet", #name); \
    }


LG_PROTOCOL_STOP(void, ReDisposeResultFromFichier, MContext *, Fichier *, SInt16)
/* Of the results protocol and the interactive emission. */
/* Closes the answers of a question that ended; built with the results. */
LG_PROTOCOL_STOP(void, ReTQ, MContext *, ConstStr255Param, ConstStr255Param, SInt16)
LG_PROTOCOL_STOP(void, DiPasse, MContext *, Objet, SInt16)
LG_PROTOCOL_STOP(Boolean, ReSaveVEKO, MContext *, const char *, SInt32)
/* Nothing undoes a result set until the results protocol lands. */
UInt8 g_ReverseApply = 0;

/* The handlers of the question trees, the services menus and the results
 * that the dialogs' link reads: built with the questions and results. */
LG_PROTOCOL_STOP(SInt16, CcCR, MContext *, SInt32)
LG_PROTOCOL_STOP(SInt16, CcDB, MContext *)
LG_PROTOCOL_STOP(SInt16, CcDE, MContext *, const char *, SInt32, SInt32)
LG_PROTOCOL_STOP(SInt16, CcDR, MContext *)
LG_PROTOCOL_STOP(SInt16, CcFB, MContext *)
LG_PROTOCOL_STOP(SInt16, CcFE, MContext *)
LG_PROTOCOL_STOP(SInt16, CcFR, MContext *, SInt32)
LG_PROTOCOL_STOP(SInt16, CcMT, MContext *, SInt32, const char *, SInt32, SInt32, SInt32)
LG_PROTOCOL_STOP(SInt16, CcME, MContext *, SInt32, SInt32, SInt32, SInt32)
LG_PROTOCOL_STOP(SInt16, CcRM, MContext *, SInt32)
LG_PROTOCOL_STOP(SInt16, CcRO, MContext *, SInt32, SInt32, SInt32)
LG_PROTOCOL_STOP(SInt16, CcRQ, MContext *, const char *, SInt32, const char *, SInt32, SInt32)
LG_PROTOCOL_STOP(SInt16, CcRT, MContext *, const char *, SInt32)
LG_PROTOCOL_STOP(SInt16, CcTR, MContext *, const char *, SInt32)
