/* Object types and their drawing parameters.
 *
 * An object type is one entry of a formalism's type list: one kind of node,
 * box, port, arc, bend point or text label, with its names, its class, its
 * look, its routing codes, its creation cursor, its attribute types and the
 * procedures that draw it, find its border, draw its arc heads and
 * re-organise its arcs. Every graph object points to its type. Types come
 * from the "EO" and "OB" definition lines; the selector and the text tool
 * that every formalism has are made here. A type owns its attribute types,
 * its two drawing-parameter records and its picture. */
#ifndef LORVO_EDITOR_MODEL_TYPEOBJET_H
#define LORVO_EDITOR_MODEL_TYPEOBJET_H

#include "editor/model/attribut.h"
#include "editor/model/liste.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include <cstdint>

/* A graph object: a handle whose block starts with the object header. */
typedef Handle Objet;
struct Fenetre;

/* Classes of object types. 4 names no class. */
enum : UInt32 {
    kCfNoeud = 1,
    kCfArc = 2,
    kCfSelecteur = 3,
    kCfTexte = 5,
    kCfPI = 6,       /* bend point */
    kCfBoite = 7,    /* a node that opens onto a sub-page */
    kCfPort = 8,
};

/* Importance bits. */
enum : UInt16 {
    kCfEsthetique = 1,
    kCfSyntaxique = 2,
    kCfInteractif = 4,
    kCfNonSauve = 8,       /* neither the type nor its objects are written to files */
    kCfRestreint = 16,
    kCfIndestructible = 32,
    kCfEsthTrans = 64,
};

/* The cursor shown when the chosen one does not exist. */
constexpr SInt16 kCfCurseurDefaut = 209;

/* Drawing parameters of one look of a type. */
struct MiseValeur {
    UInt16 epaisseur;      /* pen thickness */
    UInt16 mode;           /* pen and text transfer mode */
    Pattern motif;
    RGBColor couleur;
};

/* Where an arc coming from the other point meets the object, as an offset
 * from the object's position. */
typedef void (*CfBordureProc)(Point *decalage, Objet objet, Point *propre, Point *autre);
/* Draws an object of the type in its rectangle. */
struct TypeObjet;
typedef void (*CfDessinProc)(TypeObjet *type, const Rect *rect, UInt8 selectionne, Fenetre *vue);
/* Draws an arc head on a copy of the end segment (two points). */
typedef void (*CfBoutProc)(TypeObjet *type, Point *segment, Objet arc, UInt8 aLaFin, SInt16 longueur,
                           SInt16 largeur, SInt16 retrait);
/* Re-organises the arcs of an object that moved or changed. */
typedef void (*CfOrganiseProc)(Objet objet);

struct TypeObjet {
    UInt32 classe;
    SInt16 noType;            /* unique within a class in a formalism */
    UInt32 forme;             /* shape; for arcs the line pattern */
    SInt16 ressource;         /* icon or picture resource (not arcs) */
    SInt16 reglageA;          /* carried by the EO line, written back */
    UInt32 interieur;         /* low 4 bits: interior code; 16: shadow */
    SInt16 palette;           /* low 4 bits: group; high byte: palette icon */
    SInt16 reglageB;          /* carried by the EO line, written back */
    SInt16 couleur;           /* 0 none, 128 grey */
    UInt32 routes[4];         /* faces 1, 2, 4, 8 */
    SInt16 bouts[10];         /* arcs: start head type, position, length, width, indent; then the end head */
    UInt16 importance;
    Str255 nomType;
    Str255 nomExterne;
    Str255 nomClasse;
    Str255 nomFormalism;      /* boxes: the formalism of their sub-pages */
    Str255 typeBoite;         /* ports: the box type they go on */
    Str255 nomPortInterne;    /* ports */
    SInt16 noCurseur;
    Liste *attributs;         /* AttributT, in definition order */
    CfBordureProc procBordure;
    Point taille;
    Point centre;
    CfDessinProc procDessin;
    PicHandle pict;
    SInt16 icone;
    SInt16 courbure;
    CfBoutProc procBout1;
    CfBoutProc procBout2;
    CfOrganiseProc procOrganise;
    MiseValeur *miseValeur[2]; /* normal look, selected look */
};

/* ---- Construction --------------------------------------------------------- */

/* The 'CURS' id shown while creating objects of a type: for non-arc types
 * (class, shape, interior word, 0, 0, 0), for arcs (2, line pattern, start
 * head type, start position, end head type, end position). kCfCurseurDefaut
 * when the chosen cursor does not exist. */
SInt16 CfDetermineCursor(UInt32 classe, UInt32 forme, UInt32 interieur, SInt16 position1, SInt16 type2,
                         SInt16 position2);
TypeObjet *CfCreerTypeObjetNC(UInt32 classe, SInt16 noType, UInt32 forme, SInt16 ressource, SInt16 reglageA,
                              UInt32 interieur, SInt16 palette, SInt16 reglageB, SInt16 couleur, UInt32 route1,
                              UInt32 route2, UInt32 route4, UInt32 route8);
TypeObjet *CfCreerTypeObjetCO(SInt16 noType, SInt16 reglageA, UInt32 motif, SInt16 couleur, SInt16 type1,
                              SInt16 position1, SInt16 longueur1, SInt16 largeur1, SInt16 retrait1, SInt16 type2,
                              SInt16 position2, SInt16 longueur2, SInt16 largeur2, SInt16 retrait2);
TypeObjet *CfCreateSelectObject();
TypeObjet *CfCreateTextObject();
/* Size, centre, drawing procedure and the two looks (the type takes them
 * over; records it held before are freed); clears the picture, the icon,
 * the arc-head and re-organise procedures; curvature 16. */
void CfCreerCaract(TypeObjet *type, Point taille, Point centre, MiseValeur *normal, MiseValeur *selection,
                   CfDessinProc dessin);
MiseValeur *CfCreerMiseValeur();
MiseValeur *CfMiseValeurCreerCpy(const MiseValeur *modele);

/* ---- Names ---------------------------------------------------------------- */

void CfSetNomType(TypeObjet *type, ConstStr255Param nom);
void CfSetNomExterneType(TypeObjet *type, ConstStr255Param nom);
void CfSetNomClasse(TypeObjet *type, ConstStr255Param nom);
void CfGetNomType(StringPtr dst, TypeObjet *type);
void CfGetNomExterneType(StringPtr dst, TypeObjet *type);
void CfGetNomClasse(StringPtr dst, TypeObjet *type);
/* Boxes only. */
void CfSetNomFormalism(TypeObjet *type, ConstStr255Param nom);
StringPtr CfGetNomFormalism(TypeObjet *type);
/* Ports only. */
void CfSetTypeBoite(TypeObjet *type, ConstStr255Param nom);
StringPtr CfGetTypeBoite(TypeObjet *type);
void CfSetNomPortInterne(TypeObjet *type, ConstStr255Param nom);
StringPtr CfGetNomPortInterne(TypeObjet *type);

/* ---- Accessors ------------------------------------------------------------ */

UInt32 CfGetClasse(TypeObjet *type);
SInt16 CfGetNoType(TypeObjet *type);
SInt16 CfGetNoCurseur(TypeObjet *type);
UInt16 CfGetImportance(TypeObjet *type);
void CfSetImportance(TypeObjet *type, UInt16 importance);
SInt16 CfGetEsthetique(TypeObjet *type);
SInt16 CfGetSyntaxique(TypeObjet *type);
SInt16 CfGetEsthTrans(TypeObjet *type);
SInt16 CfGetCouleur(TypeObjet *type);
SInt16 CfGetRessource(TypeObjet *type);
UInt16 CfGetMotif(TypeObjet *type);
/* 32, the question mark, for an arc or a null type. */
UInt32 CfGetForme(TypeObjet *type);
SInt16 CfGetInterieur(TypeObjet *type);
SInt16 CfGetShadow(TypeObjet *type);
/* Whether the type's objects draw a shadow: only nodes and boxes have one,
 * and the drawing of every other class asks here without a complaint. */
Boolean CfAOmbre(TypeObjet *type);
/* The character drawn as the type's palette icon. */
SInt16 CfGetPaletteIcone(TypeObjet *type);
/* The route of face 1, 2, 4 or 8; 1 for any other face. */
UInt32 CfGetRoute(TypeObjet *type, SInt16 face);
void CfGetInfoCO(TypeObjet *type, SInt16 *type1, SInt16 *position1, SInt16 *longueur1, SInt16 *largeur1,
                 SInt16 *retrait1, SInt16 *type2, SInt16 *position2, SInt16 *longueur2, SInt16 *largeur2,
                 SInt16 *retrait2);
void CfGetTaille(Point *taille, TypeObjet *type);
void CfSetTaille(TypeObjet *type, Point taille);
void CfGetCentre(Point *centre, TypeObjet *type);
void CfSetCentre(TypeObjet *type, Point centre);
SInt16 CfGetCourbure(TypeObjet *type);
void CfSetCourbure(TypeObjet *type, SInt16 courbure);
SInt16 CfGetIcon(TypeObjet *type);
void CfSetIcon(TypeObjet *type, SInt16 icone);
PicHandle CfGetPict(TypeObjet *type);
/* The type takes the picture over; one it held before is released. */
void CfSetPict(TypeObjet *type, PicHandle pict);
CfBordureProc CfGetProcBordure(TypeObjet *type);
void CfSetProcBordure(TypeObjet *type, CfBordureProc proc);
void CfSetOrganise(TypeObjet *type, CfOrganiseProc proc);
void CfSetDessinBouts(TypeObjet *type, CfBoutProc bout1, CfBoutProc bout2);

/* ---- Drawing parameters --------------------------------------------------- */

void CfSetEpaisseur(MiseValeur *mv, UInt16 epaisseur);
void CfSetPattern(MiseValeur *mv, const Pattern *motif);
void CfSetRGBForeColor(MiseValeur *mv, const RGBColor *couleur);
/* White for a null record. */
void CfGetRGBForeColor(MiseValeur *mv, RGBColor *couleur);
/* The selected look for flag 1, else the normal one. */
MiseValeur *CfGetMiseValeur(TypeObjet *type, UInt8 selection);
/* Pen size, pen and text mode from s; pattern and colour from p. */
void CfChangePour(MiseValeur *p, MiseValeur *s);

/* ---- Procedures ----------------------------------------------------------- */

void CfDessine(TypeObjet *type, const Rect *rect, UInt8 selectionne, Fenetre *vue);
void CfDessineBout1(TypeObjet *type, const Point segment[2], Objet arc, UInt8 aLaFin, SInt16 longueur,
                    SInt16 largeur, SInt16 retrait);
void CfDessineBout2(TypeObjet *type, const Point segment[2], Objet arc, UInt8 aLaFin, SInt16 longueur,
                    SInt16 largeur, SInt16 retrait);
/* 1 when the type has a re-organise procedure (then called), else 0. */
SInt16 CfReOrganise(TypeObjet *type, Objet objet);
/* The drawing action in progress, 0 when nothing is being drawn. */
SInt16 CfGetAction();
void CfSetAction(SInt16 action);

/* ---- Lookup and walks ----------------------------------------------------- */

TypeObjet *CfGetTypeObjet(Liste *types, UInt32 classe);
TypeObjet *CfGetTypeObjetPI(Liste *types);
TypeObjet *CfGetClasseType(Liste *types, UInt32 classe, SInt16 noType);
TypeObjet *CfGetNamedTypeObjet(ConstStr255Param nom, Liste *types);
TypeObjet *CfGetNamedClasse(ConstStr255Param nomClasse, Liste *types);
AttributT *CfGetNamedAttribT(TypeObjet *type, ConstStr255Param nom);
/* Walks the type's attribute types; the walk's result, 0 for a null type. */
std::intptr_t CfParcoursText(ListeProc proc, TypeObjet *type, std::intptr_t a1 = 0, std::intptr_t a2 = 0,
                             std::intptr_t a3 = 0, std::intptr_t a4 = 0, std::intptr_t a5 = 0);
/* Inserts every attribute type of the type at the head of the list. */
void CfCompleteAttribT(Liste *liste, TypeObjet *type);

/* ---- Attribute list upkeep ------------------------------------------------ */

/* Makes the type the attribute type's owner and appends it. */
void CfAddAttributT(TypeObjet *type, AttributT *at);
/* Takes the attribute type out of the type and deletes it; 0. */
SInt16 CfDelAttributT(AttributT *at, TypeObjet *type);
/* Frees the type, its drawing parameters and its picture, only when it
 * has no attribute type left. */
void CfDelTypeObjet(TypeObjet *type);
/* Deletes every attribute type of the type, then the type; 0. */
SInt16 CfDelTypeObjetAndAttributes(TypeObjet *type);

/* ---- Writers -------------------------------------------------------------- */

/* Every type's "EO" line, then every type's "OB" line followed by its "AT"
 * lines, then every attribute type's "ET" line. Types not written to files
 * are skipped. noErr, or paramErr when a line was refused. */
OSErr CfTransFormalism(MContext *contexte, McWriterProc ecrivain, Liste *types);
/* The "EY" lines of every attribute type of every type. */
OSErr CfTransFormalismStyles(MContext *contexte, McWriterProc ecrivain, Liste *types);
OSErr CfActionTransEO(TypeObjet *type, McWriterProc ecrivain, MContext *contexte);
/* The "OB" line and the "AT" lines of the type's attribute types. */
OSErr CfActionTransOB(TypeObjet *type, McWriterProc ecrivain, MContext *contexte);
/* Whether a save could write the type's "OB" line back (within 255 bytes). */
bool CfOBEcrivable(const TypeObjet *type);

#endif
