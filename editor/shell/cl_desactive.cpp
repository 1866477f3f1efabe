/* The end of a label's editing that a click elsewhere, a menu command or a
 * closing sheet asks first. */
#include "editor/shell/tools.h"

#include "editor/model/attribut.h"
#include "editor/model/fenetre.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/texttool.h"

void ClDesactivText(Fenetre *vue)
{
    Objet label = TtSetObjetTE(nullptr, Point{0, 0}, 0);
    if (!label)
        return;
    if (ObGetSel(label))
        FnInverseSelection(vue, label);
    AttributT *attribut = ObTEGetAttribT(label);
    if (!attribut || !AtGetToSave(attribut))
        return;
    if (AtGetTransmit(attribut))
        FnModifSyntax(vue);
    FnModifEsthe(vue);
}
