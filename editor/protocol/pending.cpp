/* Functions of the command language that are called already and whose own
 * module is not built yet: each stops the program, naming itself. The file
 * shrinks as the modules land. It is a library of its own, linked by the
 * program only, so that test executables link fakes in its place. */
#include "editor/protocol/appleevents.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/liaison.h"
#include "editor/protocol/questions.h"
#include "editor/protocol/re_resultats.h"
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

/* The handlers of the question trees, the services menus and the results
 * that the dialogs' link reads: built with the questions and results. */
LG_PROTOCOL_STOP(SInt16, CcAQ, MContext *, const char *, SInt32, const char *, SInt32, SInt32, SInt32, SInt32, SInt32,
                 SInt32, const char *, SInt32, SInt32)
LG_PROTOCOL_STOP(SInt16, CcCQ, MContext *, const char *, SInt32, SInt32, SInt32)
LG_PROTOCOL_STOP(SInt16, CcDQ, MContext *)
LG_PROTOCOL_STOP(SInt16, CcEQ, MContext *, const char *, SInt32)
LG_PROTOCOL_STOP(SInt16, CcFQ, MContext *)
LG_PROTOCOL_STOP(SInt16, CcHQ, MContext *, const char *, SInt32, const char *, SInt32)
LG_PROTOCOL_STOP(SInt16, CcSQ, MContext *, const char *, SInt32)
LG_PROTOCOL_STOP(SInt16, CcTQ, MContext *, const char *, SInt32, const char *, SInt32, SInt32, const char *, SInt32)
LG_PROTOCOL_STOP(SInt16, CcVQ, MContext *, const char *, SInt32)
/* What the answers to questions ask of the question trees: built with the
 * question records and the services menus. */
LG_PROTOCOL_STOP(Handle, QuChercheQuestion, ConstStr255Param, ConstStr255Param)
LG_PROTOCOL_STOP(Fenetre *, QuGetFenetreResultat, Handle)
LG_PROTOCOL_STOP(void, QuFR, ConstStr255Param, ConstStr255Param)
