/* The object information window: the attribute values and the note of one
 * graph object, edited apart from the model and applied to the object's
 * labels on OK, Enter or the close box. What the rest of the shell calls is
 * in infowin.h; this header holds the records and what the tests read. */
#ifndef LORVO_EDITOR_SHELL_IF_INFO_H
#define LORVO_EDITOR_SHELL_IF_INFO_H

#include "editor/shell/dite.h"
#include "editor/shell/infowin.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/Windows.h>

typedef Handle Objet;
struct AttributT;
struct Liste;

/* One attribute type of the object's type. */
struct InfoAttrElem {
    Point cell;             /* v: the list row (from 0); (-1, -1) for the note */
    AttributT *attribute;
    Objet label;            /* the label holding its value, or null */
    UInt8 modified;         /* the edited text differs from what it held */
    char *text;             /* the edited value, style-coded; null: none */
};

struct InfoWind {
    WindowPtr window;
    Objet object;
    DiList list;
    Liste *attributes;      /* InfoAttrElem, in the type's order */
    InfoAttrElem *current;
    DiTE DiTEValue;
    DiTE DiTENote;
    InfoAttrElem *note;
    ControlHandle controlValueFor;
    ControlHandle DisclosureText;
    SInt32 focus;           /* 1 the list, 2 the value, 3 the note */
    UInt8 noteShown;
    UInt8 closing;          /* set while its values are applied */
    char *valueShown;       /* the value field read back as it was shown */
};

enum : SInt32 { kIfFocusList = 1, kIfFocusValue = 2, kIfFocusNote = 3 };
enum : SInt16 { kIfMaxWindows = 16 };

/* Start-up: the window list and the default rectangle. */
void IfInit();
/* Opens the window of one object: 0 to go on with a walk over a
 * selection, the object to stop it. */
Objet IfNewInfo(Objet objet);
/* A part's rectangle in the window (2 list, 3 value, 4 note, 5 OK,
 * 6 Cancel, 7 triangle, 8 disclosure text, 9 lower area); empty for any
 * other part. */
Rect IfGetRect(InfoWind *info, SInt16 partie);
/* The open windows, newest first; the one of an object; the active one. */
Liste *IfGetListe();
InfoWind *IfGetInfo(Objet objet);
InfoWind *IfGetActive();
/* The selection change of the list (rows from 1, 0 none). */
void IfSelectListItem(InfoWind *info, SInt16 dernier, SInt16 nouveau);
/* Shows or hides the note. */
void IfToggleNote(InfoWind *info);
/* Applies the edits and closes; closes without applying. */
void IfCloseOk(InfoWind *info);
void IfCloseInfo(InfoWind *info);
/* The text above the value field ("Value for attribute ..." or empty) and
 * the disclosure text beside the triangle, as they are drawn. */
void IfGetValueLabel(InfoWind *info, StringPtr texte);
void IfGetDisclosureText(InfoWind *info, StringPtr texte);
/* The disclosure state that new windows take. */
UInt8 IfGetLastDisclosure();

#endif
