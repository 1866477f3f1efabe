/* Functions of the model that other modules already call and whose own
 * module is not built yet: each stops the program, naming itself. The file
 * shrinks as the modules land. It is a library of its own, linked by the
 * program only, so that test executables link fakes in its place. */
#include "editor/model/arc.h"
#include "editor/model/esthetic.h"
#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/modelfile.h"
#include "editor/model/projet.h"
#include "editor/model/fichier.h"
#include "editor/model/voisins.h"
#include "editor/model/noeud.h"
#include "editor/model/objetpi.h"
#include "editor/model/suppression.h"
#include "editor/model/texttool.h"
#include "editor/model/suppression.h"
#include "editor/model/duplique.h"
#include "editor/model/hierarchie.h"
#include "editor/model/modelfile.h"

#include "toolbox/core/base.h"

/* Of the bend points: the rounding dialog needs the Dialog Manager. */

#define LG_MODEL_STOP(ret, name, ...) \
    ret name(__VA_ARGS__)             \
    {                                 \
        lg_error("%s is not built yet", #name); \
    }

/* Views of a sheet: the named views' list. */
/* Documents, constraints, named views, balancing, results and the
 * platform session. */
/* Constraints, named views, balancing, results and the interactive result
 * session. */
/* Documents, named views, balancing, results and the
 * platform session. */
/* Of the command language's needs. */
/* Of the text tool and the clipboard's duplicator. */
/* Of the deletion. */
/* What the model files ask of the close question. */
/* Of the model as command lines: views, documents, the page hierarchy, the
 * text tool and the bend-point command. */
