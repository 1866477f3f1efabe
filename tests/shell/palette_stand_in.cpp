/* The tool palette as the mouse tool, text tool, routing and clipboard
 * suites stand it in: their tests choose any type as the tool, of any class
 * and on no palette, and read pixels and drag the pointer where a real
 * palette would float over their windows. The suites of the graph windows,
 * the palette and the named views link the real one. */
#include "tests/model/fake_macros.h"

#include "editor/shell/palette.h"

#include <mac/Quickdraw.h>
#include <mac/Windows.h>

LG_NOTHING(MPInit)
LG_EMPTY(Palette *, MPNewPalette, nullptr, Formalism *)
LG_NOTHING(MPDeletePalette, Palette *)
LG_NOTHING(MPAttachToGroup, Palette *, TypeObjet *, UInt16)
LG_NOTHING(MPDetach, Palette *, TypeObjet *)
/* The palette's current type: the tool a test chose. */
namespace lorvo_test {
TypeObjet *g_type_courant = nullptr;
}
TypeObjet *MPGetTypeCourant(Palette *)
{
    return lorvo_test::g_type_courant;
}
LG_NOTHING(MPEnter, Palette *)
LG_NOTHING(MPActive, Palette *)
LG_NOTHING(MPDesactive, Palette *)
LG_EMPTY(SInt16, MPIsVisible, 0, Palette *)
LG_NOTHING(MPShowHide, Palette *, UInt8)
LG_NOTHING(MPUpdateFormalism, Palette *)
LG_NOTHING(MPPutMessage, Palette *, const char *)
LG_EMPTY(SInt16, MPCcWP, 0, Palette *, UInt8, SInt16, SInt16)
LG_NOTHING(MPTransPosPalette, MContext *, Palette *, McWriterProc)
LG_EMPTY(Boolean, MPIsPalette, false, WindowPtr)
LG_EMPTY(SInt16, MPGetWindowPart, 0, Rect *, WindowPtr, Point)
