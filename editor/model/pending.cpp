/* Functions of the model that other modules already call and whose own
 * module is not built yet: each stops the program, naming itself. The file
 * shrinks as the modules land. It is a library of its own, linked by the
 * program only, so that test executables link fakes in its place. */
#include "editor/model/arc.h"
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
