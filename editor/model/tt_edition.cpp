/* Whether a label is being edited: the label editor sets it, the mouse
 * tools read it before a press of another tool ends the edit. */
#include "editor/model/texttool.h"

namespace {
SInt16 g_enCours = 0;
}

SInt16 TtEditionEnCours()
{
    return g_enCours;
}

void TtSetEditionEnCours(SInt16 enCours)
{
    g_enCours = enCours;
}
