/* Functions of the command language that are called already and whose own
 * module is not built yet: each stops the program, naming itself. The file
 * shrinks as the modules land. It is a library of its own, linked by the
 * program only, so that test executables link fakes in its place. */
#include "editor/protocol/appleevents.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/liaison.h"
#include "editor/protocol/questions.h"
#include "editor/protocol/resultats.h"
#include "editor/protocol/services.h"

#include "toolbox/core/base.h"

#define LG_PROTOCOL_STOP(ret, name, ...)        \
    ret name(__VA_ARGS__)                       \
    {                                           \
        lg_error("%s is not built yet", #name); \
    }


LG_PROTOCOL_STOP(Handle, QuGetQuestionEnCours, Liste *)
LG_PROTOCOL_STOP(void, QuFree, Liste *)
LG_PROTOCOL_STOP(void, QuResetQuestions, Liste *)
LG_PROTOCOL_STOP(void, QuDesactive, Liste *)
LG_PROTOCOL_STOP(void, QuActive, Liste *)
LG_PROTOCOL_STOP(void, QuErrorQuestionEnCours, MContext *, Liste *)
LG_PROTOCOL_STOP(void, QuDisconnect, Liste *)
LG_PROTOCOL_STOP(void, ReDisposeResultFromFichier, MContext *, Fichier *, SInt16)
/* Of the results protocol and the interactive emission. */
LG_PROTOCOL_STOP(void, DiPasse, MContext *, Objet, SInt16)
LG_PROTOCOL_STOP(Boolean, ReSaveVEKO, MContext *, const char *, SInt32)
/* Nothing undoes a result set until the results protocol lands. */
UInt8 g_ReverseApply = 0;

