/* The formalism of a document and its connection rules.
 *
 * A formalism is the modelling language of one document: its object types
 * (the selector and the text tool first), the attribute types of each, the
 * rules saying which arcs may join which objects, the tool palette that
 * shows the types, a flag word and the formalism language version. It is
 * created empty when a model or formalism file is opened, filled by the
 * definition lines "DO", "VM", "TD", "EO", "OB", "AT", "ET", "EY", "AU",
 * "WP" and "FA", and written back as the same lines in a fixed order.
 *
 * Rules match on class names, never on type names or numbers: all types
 * that share a class name are interchangeable in the rules. */
#ifndef LORVO_EDITOR_MODEL_FORMALISM_H
#define LORVO_EDITOR_MODEL_FORMALISM_H

#include "editor/model/liste.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

struct Palette;

/* Flag word bits. */
enum : UInt32 {
    kMFTextuel = 2,
    kMFBordure = 4,
};

struct Formalism {
    Str255 nomExterne;
    Str255 nomInterne;
    UInt32 flags;
    Liste *typesObjet;       /* TypeObjet, definition order; the two tools first */
    Liste *autorisations;    /* Autorisation, in the order of their AU lines */
    Palette *palette;
    UInt16 version[3];       /* major, minor, patch */
};

/* One connection rule. */
struct Autorisation {
    Str255 classeC;          /* connector: class name of an arc type */
    Str255 classeDep;        /* class name of the type the arc starts at */
    Str255 classeAttDep;     /* attribute class of the label it starts at; empty: the object */
    UInt32 modeDep;          /* 2: the user picks one line of a multi-line label */
    Str255 classeArr;
    Str255 classeAttArr;
    UInt32 modeArr;
};

/* The formalism language version this program reads. */
constexpr UInt16 kMFVersion[3] = {2, 8, 0};

void MFInit();
/* A new formalism holding the selector and the text tool; null when
 * memory is exhausted. */
Formalism *MFNewFormalism();
void MFDeleteFormalism(Formalism *formalism);
/* Modules that keep a type or an attribute of a formalism between two
 * calls register here: each procedure is told of a formalism about to be
 * freed, so that it forgets what belongs to it. */
typedef void (*MFOubliProc)(Formalism *formalism);
void MFAjouteOubli(MFOubliProc proc);
/* Appends the type, and files it in the palette group when the group is
 * not 0. A type already in the formalism is refused. */
void MFAttachToGroup(Formalism *formalism, TypeObjet *type, UInt16 groupe);
/* Takes the type out of the formalism and its palette, without freeing
 * it; the selector cannot be detached. */
void MFDetach(Formalism *formalism, TypeObjet *type);
Liste *MFGetListeTypeObjet(Formalism *formalism);
void MFGetFormalismExtName(StringPtr dst, Formalism *formalism);
void MFGetFormalismIntName(StringPtr dst, Formalism *formalism);
SInt16 MFIsTextual(Formalism *formalism);
SInt16 MFHasBorder(Formalism *formalism);
TypeObjet *MFGetTypeCourant(Formalism *formalism);
SInt16 MFGetResIcon(Formalism *formalism);
void MFEnter(Formalism *formalism);
void MFActive(Formalism *formalism);
void MFDesactive(Formalism *formalism);
SInt16 MFIsVisible(Formalism *formalism);
void MFShowHide(Formalism *formalism, UInt8 montrer);
void MFUpdateFormalism(Formalism *formalism);
void MFPutMessage(Formalism *formalism, const char *texte);

/* A rule from the class names of three types, without attribute classes
 * (the numeric "AU" form). */
void MFAddAutorisation(Formalism *formalism, TypeObjet *connecteur, TypeObjet *depart, TypeObjet *arrivee);
/* A rule given by names (the named "AU" form). A rule equal to one already
 * there in its five names is skipped; one naming a connector, begin or end
 * class that no type of the formalism has is refused. */
void MFAdd2Autorisation(Formalism *formalism, ConstStr255Param classeC, ConstStr255Param classeDep,
                        ConstStr255Param classeAttDep, UInt32 modeDep, ConstStr255Param classeArr,
                        ConstStr255Param classeAttArr, UInt32 modeArr);
/* The first rule letting the arc start there (the default rule when the
 * formalism has none); null when the start is refused. */
Autorisation *MFDepartOk(Formalism *formalism, TypeObjet *connecteur, TypeObjet *depart, AttributT *attDepart);
/* 1 when the arc may end there, else 0. */
SInt16 MFArriveeOk(Formalism *formalism, TypeObjet *connecteur, TypeObjet *depart, AttributT *attDepart,
                   TypeObjet *arrivee, AttributT *attArrivee);
UInt16 MFGetFromLineDep(Autorisation *autorisation);
UInt16 MFGetFromLineArr(Autorisation *autorisation);

/* Handlers of "DO", "VM" and "WP": 1 when taken, 0 when refused. A
 * version above the one this program reads is refused with an alert, on
 * which the reading stops. */
SInt16 CcDO(Formalism *formalism, const char *nomInterne, UInt16 lgInterne, const char *nomExterne, UInt16 lgExterne,
            UInt32 flags);
SInt16 CcVM(Formalism *formalism, UInt16 majeur, UInt16 mineur, UInt16 correctif);
SInt16 CcWP(Formalism *formalism, UInt8 montre, SInt16 h, SInt16 v);

/* The whole formalism as definition lines: DO, VM, TD, EO, OB with AT, ET,
 * EY, AU, FA. noErr, or paramErr when a line had to be refused (reported)
 * or the context has no formalism. */
OSErr MFTransFormalism(MContext *contexte, McWriterProc ecrivain);
/* Only the "DO" and "VM" lines. */
OSErr MFTransFormalismNames(MContext *contexte, McWriterProc ecrivain);
/* Only the "EY" lines. */
OSErr MFTransFormalismStyles(MContext *contexte, McWriterProc ecrivain);
/* The palette's "WP" line. */
void MFTransPosPalette(MContext *contexte, McWriterProc ecrivain);

#endif
