/* Functions of the model that other modules already call and whose own
 * module is not built yet: each stops the program, naming itself. The file
 * shrinks as the modules land. It is a library of its own, linked by the
 * program only, so that test executables link fakes in its place. */
#include "editor/model/arc.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/projet.h"
#include "editor/model/texttool.h"

#include "toolbox/core/base.h"

void ArGetBordureText(Point *, Objet, Point *, Point *)
{
    lg_error("%s is not built yet", "ArGetBordureText");
}

GrafPtr TtGetLocalGrafPort()
{
    lg_error("%s is not built yet", "TtGetLocalGrafPort");
}

#define LG_MODEL_STOP(ret, name, ...)           \
    ret name(__VA_ARGS__)                       \
    {                                           \
        lg_error("%s is not built yet", #name); \
    }

LG_MODEL_STOP(Fenetre *, FnGetFenetreDestination)
LG_MODEL_STOP(void, FnPasseText, MContext *, const char *, SInt32)
LG_MODEL_STOP(Feuille *, FnGetFeuille, Fenetre *)
LG_MODEL_STOP(Fichier *, FeGetFichier, Feuille *)
LG_MODEL_STOP(Formalism *, FeGetFormalism, Feuille *)
LG_MODEL_STOP(SInt16, CcAS, MContext *, const char *, SInt32, const char *, SInt32)
LG_MODEL_STOP(SInt16, CcFS, MContext *)
LG_MODEL_STOP(SInt16, CcKO, MContext *, SInt32, const char *, SInt32, SInt32)
LG_MODEL_STOP(SInt16, CcOS, MContext *, const char *, SInt32)
LG_MODEL_STOP(SInt16, CcRS, MContext *, const char *, SInt32)
LG_MODEL_STOP(SInt16, CcSS, MContext *)
