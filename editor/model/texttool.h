/* The text tool: labels, their measuring and their in-place editing. What
 * the other modules of the model ask of it. */
#ifndef LORVO_EDITOR_MODEL_TEXTTOOL_H
#define LORVO_EDITOR_MODEL_TEXTTOOL_H

#include "editor/model/liste.h"

#include <mac/Quickdraw.h>

#include <cstdint>

/* The port in which every font metric of labels and styles is taken,
 * opened by the text tool at start-up. */
GrafPtr TtGetLocalGrafPort();

/* Start-up of the label editor and of its measuring port. */
void TtInit();
/* 1 while a label is being edited in a view. */
SInt16 TtEditionEnCours();
void TtSetEditionEnCours(SInt16 enCours);

/* Measures a label's text and stores its size. */
void TtCalculAndSetTailleText(Handle label);

/* Lays the labels drawn inside the object out again. */
void TtPositionneTextInside(Handle objet);
struct Fenetre;
/* The same in the view, the owner grown to its grid; the given label is
 * left for the caller to notify. Nothing while a file or a paste is read. */
void TtPositionneTextInside(Fenetre *vue, Handle label, Handle proprietaire);
/* Closes the measuring port. */
void TtEnd();

struct Fenetre;
struct AttributT;
struct TypeObjet;
/* A new label of the owner at the position, with the text; null when it
 * could not be made. */
Handle TtCreateText(Fenetre *vue, Handle proprietaire, Point position, TypeObjet *type, AttributT *attribut,
                    const char *texte);
/* Draws a label in its rectangle of the view. */
void TtDessine(Handle label, const Rect *rect, UInt8 selection, SInt16 action, Fenetre *vue);

typedef Handle Objet;
struct AttributT;
/* A new text of the object for the attribute, sized and placed, or null. */
Objet TtCreerText(Fenetre *vue, AttributT *attribut, Objet objet, const char *texte);
/* Starts editing the label at the pixel point (extending the text's
 * selection when asked); with no label ends the edit in progress and gives
 * the label that was edited, if its text changed. */
Objet TtSetObjetTE(Objet label, Point point, UInt8 etendre);
/* The first attribute type of the object's type still free for a label. */
AttributT *TtGetAttribTPossible(Objet objet);
/* Replaces the text's content. */
void TtChangerText(Fenetre *vue, Objet label, const char *texte);
/* Marks the attribute types of the object's type that already have a text;
 * 1 when one of them is still free for a new label (modifiable, not a
 * comment, not used by a label of the object). */
SInt16 TtTestAttribTPossible(Objet objet);
/* Marks the attribute types of the owner's type that its labels use, then
 * walks every attribute type of the type with the callback. */
std::intptr_t TtParcoursText(Objet proprietaire, ListeProc proc, std::intptr_t a1 = 0, std::intptr_t a2 = 0,
                             std::intptr_t a3 = 0, std::intptr_t a4 = 0, std::intptr_t a5 = 0);
/* The first attribute type still free for a new label, or null. */
AttributT *TtGetAttribTPossible(Objet objet);
/* A new label of the owner's sheet, in its last selected view; an arc's
 * label goes along the arc. Never routed. */
Objet TtCreerLibText(Objet proprietaire, AttributT *attribut, const char *texte);
/* 1 when the label sits over its node's centre and fits in it. */
SInt16 TtIsCentered(Objet label);
/* With a label: begins editing it at the point (or passes the click on when
 * it is the one being edited; extend as shift does). With null: ends the
 * edit and answers the label when its text changed, else null. */
Objet TtSetObjetTE(Objet label, Point point, UInt8 etendre);
/* Where a text of the arc goes, at a place relative to one of its segments
 * (0 the middle one); false when there is no such place. */
Boolean ClCalculatePosText(Point *pos, Objet arc, SInt16 segment, SInt16 mode, SInt16 h, SInt16 v);

/* The cursor to show at a local point of the front graph window or of a
 * palette (0 leaves it as it is). */
SInt16 TtGetResIcon(Point *local);

/* True when label editing took an Edit item. */
Boolean TtDoMenuEdit(SInt16 item);

/* The label editor in a graph window: keys, idle time, the update of the
 * label being edited and the window's activation. */
struct EventRecord;
void TtKey(SInt16 caractere, UInt16 modifiers, std::uintptr_t message, UInt32 quand);
void TtIdle();
void TtUpdate();
void TtActivate(Boolean actif);

#endif
