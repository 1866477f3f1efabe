/* Attribute types: the attributes that the objects of an object type may
 * carry (a name, a comment ...). Every attribute value of a graph object is
 * a label that points to its attribute type; the type holds the attribute's
 * names, its default value, its behaviour flags, where its label goes by
 * default and its text styles, the first of which is the labels' default.
 *
 * Attribute types come from the "AT" definition line and are completed by
 * "ET" (text esthetics) and "EY" (further styles) lines; the writers here
 * give the same lines back. The "AU" line of a connection rule is written
 * here too. */
#ifndef LORVO_EDITOR_MODEL_ATTRIBUT_H
#define LORVO_EDITOR_MODEL_ATTRIBUT_H

#include "editor/model/esthetic.h"
#include "editor/model/liste.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>

#include <cstddef>

struct TypeObjet;

/* Flags of an attribute type. */
enum : UInt16 {
    kAtInteractif = 0x0001,
    kAtTransmit = 0x0002,
    kAtASauvegarder = 0x0004,   /* written in AT, ET and EY lines */
    kAtNonModifiable = 0x0008,
    kAtNomi = 0x0010,           /* names the object */
    kAtVersion = 0x0020,
    kAtTexteWindow = 0x0040,
    kAtAffichable = 0x0080,
    kAtCommentaire = 0x0100,
    kAtEntreeAuto = 0x0200,
    kAtUneLigne = 0x0400,
    kAtResume = 0x0800,
    kAtFermable = 0x1000,
    kAtEsthTrans = 0x2000,
    kAtNoDelete = 0x4000,
    /* The bits the "AT" line carries; the "ET" line carries the others. */
    kAtMasqueAT = 0x047F,
};

/* The justification codes of a label, as ET lines carry them. */
enum : SInt16 { kJustGauche = 1, kJustCentre = 2, kJustDroite = 3 };

struct AttributT {
    TypeObjet *typeObjet;       /* the owner */
    Liste *styles;              /* EstheticStyle; the first is the default */
    Str255 nom;                 /* internal name */
    Str255 nomExterne;
    Str255 nomClasse;           /* connection rules name attribute types by it */
    UInt8 aDefaut;              /* 1 when libDefaut is meaningful */
    Str255 libDefaut;
    UInt16 reglageCreation;     /* carried by the AT line, written back */
    UInt16 flags;
    Point posDefaut;            /* offset of a new label from its object */
    SInt16 justification;       /* kJustGauche, kJustCentre, kJustDroite; 0 until an ET line */
    SInt16 reglages[6];         /* display settings carried by the ET line */
    SInt16 couleurDefaut;       /* index into g_RGBColor */
    SInt16 reglage7;
    SInt16 inObject;            /* non-zero: the label sits in a cell of its object */
    SInt16 reglage8;
    UInt32 bordure;
    SInt16 reglage9;
    UInt8 dejaPris;             /* scratch mark of the label tool */
};

/* A new attribute type with its default style (font 20, size 10, plain,
 * line height 12, black). Null without a message when the shell reports
 * low memory, null with one when allocation fails. A name longer than 255
 * characters is refused. */
AttributT *AtCreerAttributT(ConstStr255Param nom, const char *nomExterne, SInt32 lgNomExterne, const char *nomClasse,
                            SInt32 lgNomClasse, const char *libDefaut, SInt32 lgLibDefaut, UInt16 reglageCreation,
                            UInt16 flags);
/* Frees the attribute type with its styles. */
void AtDelAttributT(AttributT *at);
/* The "ET" line: the default style takes font 3 (the font named by the
 * line plays no part: files already written name the font of number 3),
 * the size, the face and the colour; the other values go to their fields
 * and the high flags are ORed into the flags. */
void AtFillEsthetic(AttributT *at, const char *police, SInt32 lgPolice, SInt16 size, SInt16 face, SInt16 lineHeight,
                    SInt16 justification, const SInt16 reglages[6], SInt16 couleurDefaut, SInt16 reglage7,
                    SInt16 inObject, SInt16 h, SInt16 v, SInt16 reglage8, UInt32 bordure, SInt16 reglage9,
                    UInt16 flagsHauts);
/* The "EY" line: one more style, its font found by name. A style whose EY
 * line a save could not write back (past 255 bytes as the writer composes
 * it) is refused with a message: false. */
bool AtFillEstheticStyle(AttributT *at, UInt16 stID, const char *police, SInt32 lgPolice, SInt16 size, SInt16 face,
                         SInt16 lineHeight, UInt16 c1, UInt16 c2, UInt16 c3);
void AtSetFontInfo(AttributT *at, SInt16 font, SInt16 size, SInt16 face, SInt16 lineHeight);
void AtGetFontInfo(SInt16 *font, SInt16 *size, SInt16 *face, SInt16 *lineHeight, AttributT *at);

void AtSetDefaultPos(AttributT *at, Point pos);
void AtGetDefaultPos(Point *pos, AttributT *at);
SInt16 AtGetDefaultJust(AttributT *at);
UInt32 AtGetBordure(AttributT *at);
SInt16 AtGetInObject(AttributT *at);
SInt16 AtGetValeurDefaut(AttributT *at);
SInt16 AtGetDejaPris(AttributT *at);
void AtSetDejaPris(AttributT *at, UInt8 pris);
Liste *AtGetListeStyles(AttributT *at);
TypeObjet *AtGetTypeObjet(AttributT *at);
void AtSetTypeObjet(AttributT *at, TypeObjet *type);

void AtSetNomExterneAttribut(AttributT *at, ConstStr255Param nom);
void AtGetNomAttribut(StringPtr dst, AttributT *at);
void AtGetNomExterneAttribut(StringPtr dst, AttributT *at);
void AtGetNomClasse(StringPtr dst, AttributT *at);
/* has default = (length > 0). */
void AtSetLibDefaut(AttributT *at, ConstStr255Param lib);
/* The default value, or the empty string when there is none. */
void AtGetLibDefaut(StringPtr dst, AttributT *at);

SInt16 AtGetInteractive(AttributT *at);
SInt16 AtGetTransmit(AttributT *at);
SInt16 AtGetToSave(AttributT *at);
SInt16 AtGetNoModif(AttributT *at);
SInt16 AtIsNomi(AttributT *at);
SInt16 AtIsVersion(AttributT *at);
SInt16 AtIsTexteWindow(AttributT *at);
SInt16 AtIsDrawn(AttributT *at);
SInt16 AtIsComment(AttributT *at);
SInt16 AtOnlyOneLine(AttributT *at);
SInt16 AtGetEsthTrans(AttributT *at);
SInt16 AtGetNoDelete(AttributT *at);

/* The naming property, a view of the bits 0x10, 0x20 and 0x40: set 1 sets
 * 0x10, 2 clears it, 3 sets 0x20, 4 sets 0x40; read 4, 3, 1 or 2. */
void AtSetNomiProp(AttributT *at, SInt16 prop);
SInt16 AtGetNomiProp(AttributT *at);

/* Appends to the C string in the buffer the words of the flags, in bit
 * order, and a final "." (at most kAtTraceMax characters). The buffer holds
 * taille bytes; what would not fit is not written. */
constexpr std::size_t kAtTraceMax = 279;
void AtTraceBool(char *tampon, std::size_t taille, AttributT *at);

/* The writers write nothing for an attribute type without the to-save
 * flag. They answer noErr, or paramErr when a line had to be refused (too
 * long for a definition line) or an argument is missing; a refused line is
 * reported, naming the type and the attribute. */
OSErr AtTransAT(AttributT *at, McWriterProc ecrivain, MContext *contexte);
OSErr AtTransET(AttributT *at, McWriterProc ecrivain, MContext *contexte);
/* Whether the attribute, on a type of that name, can be written back: its
 * AT line, and its ET line whatever fields an ET line gives it, each within
 * a command line. An attribute that is not saved always can. */
Boolean AtLignesEcrivables(AttributT *at, ConstStr255Param nomType);
OSErr AtTransEY(AttributT *at, McWriterProc ecrivain, MContext *contexte);
/* The "AU" line of a connection rule; nothing when a class names no type of
 * the context's formalism (reported) or when the begin or end type is not
 * written to files. */
OSErr AtTransAU(MContext *contexte, McWriterProc ecrivain, ConstStr255Param classeC, ConstStr255Param classeDep,
                ConstStr255Param classeAttDep, UInt32 modeDep, ConstStr255Param classeArr,
                ConstStr255Param classeAttArr, UInt32 modeArr);

#endif
