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



/* The handlers of the question trees, the services menus and the results
 * that the dialogs' link reads: built with the questions and results. */
