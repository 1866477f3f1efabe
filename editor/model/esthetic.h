/* Text styles of attribute types and style-coded label text.
 *
 * A label's text is one C string of Mac Roman characters that may carry
 * style codes: the byte 0xBD, a letter "l", a style id in decimal and one
 * blank ("\xBDl3 "). The characters after a code, up to the next code, are in
 * that style of the label's attribute type; text before the first code, and
 * a text without codes, is in the default style, id 0. The same string is
 * what the model keeps, what the command language carries and what files
 * store; this module turns it into a styled TextEdit record and back, at the
 * zoom of a view, and writes the styles as "EY" definition lines.
 *
 * The module also holds two things the formalism's writers and records
 * share: the composition of a definition line (never more than 255 bytes)
 * and the allocator of the formalism's records. */
#ifndef LORVO_EDITOR_MODEL_ESTHETIC_H
#define LORVO_EDITOR_MODEL_ESTHETIC_H

#include "editor/model/liste.h"
#include "editor/protocol/mcontext.h"

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>
#include <mac/TextEdit.h>

#include <cstddef>
#include <cstdint>

/* One text style. Two styles are equal when everything but the id is. */
struct EstheticStyle {
    UInt16 stID;          /* 0: the default style, first of its list */
    UInt16 font;
    UInt16 size;          /* points at 100 % */
    UInt8 face;           /* QuickDraw style bits */
    UInt16 lineHeight;    /* pixels at 100 % */
    UInt16 ascent;        /* pixels at 100 %, measured when the style is made */
    RGBColor color;
};

/* The id of a pasted style whose own id is not decided yet. */
enum : UInt16 { kStNotAttributedID = 65535 };

/* A style read from a pasted model: either the id of an equal style
 * already in the list (substitute), or a new style record waiting for the
 * first text that uses it to be given a free id. */
struct WaitStyle {
    UInt16 pasteID;
    SInt16 substitute;    /* -1 while undecided */
    EstheticStyle *style; /* null once added to the list, or when equal to an existing one */
};

/* The colours of the default style by index; index 0 stands for 10. */
constexpr SInt16 kStNbCouleurs = 12;
extern const RGBColor g_RGBColor[kStNbCouleurs];

/* The style-code byte, Ω in Mac Roman. */
constexpr unsigned char kStCode = 0xBD;

/* ---- Style lists ---------------------------------------------------------- */

void StInit();
/* The default style of an empty list: id 0, the ascent measured, the colour
 * of the table (an index outside 0..11 is reported and taken as black). */
EstheticStyle *StInitEsthetic(Liste *styles, SInt16 font, SInt16 size, SInt16 face, SInt16 lineHeight,
                              SInt16 couleur);
/* Font, size, face and colour of the default style; its line height and
 * ascent come from the font's metrics, the given line height is not used. */
EstheticStyle *StSetDefault(Liste *styles, SInt16 font, SInt16 size, SInt16 face, SInt16 lineHeight,
                            SInt16 couleur);
/* Font, size, face and line height of the default style; the ascent is
 * measured again, the colour kept. */
void StChangeDefault(Liste *styles, SInt16 font, SInt16 size, SInt16 face, SInt16 lineHeight);
/* The default style's values; any out-parameter may be null. Without a
 * list or a default style: the small system font and size, plain, 12. */
void StGetDefault(SInt16 *font, SInt16 *size, SInt16 *face, SInt16 *lineHeight, Liste *styles);
/* Adds the style of an "EY" line: colour red = c1, green = c3, blue = c2.
 * While a paste is read, answers a pending style instead (see WaitStyle);
 * otherwise null. */
WaitStyle *StFillEstheticStyle(Liste *styles, UInt16 stID, SInt16 font, SInt16 size, SInt16 face,
                               SInt16 lineHeight, UInt16 c1, UInt16 c2, UInt16 c3);
/* One "EY" line per style other than the default. noErr, or paramErr when
 * a line was refused (too long) or an argument is missing. */
OSErr StTransEY(Liste *styles, ConstStr255Param nomAttribut, ConstStr255Param nomType, McWriterProc ecrivain,
                MContext *contexte);

/* ---- Style-coded text ----------------------------------------------------- */

/* 1 when the text holds the style-code byte. */
SInt16 StHasStyle(const char *texte);
/* The text without its style codes; dst holds at least strlen(src) + 1. */
void StCopyWithoutStyle(char *dst, const char *src);
/* Puts the text into a styled edit record with its styles, sizes scaled by
 * zoom / 100. With the insert flag the text is inserted and drawn, else set
 * without drawing. Text already in the record keeps its styles and the new
 * text goes after it. A code naming a style the list does not have is
 * reported and its text takes the default style. */
void StInsert(Liste *styles, TEHandle te, SInt16 zoom, const char *texte, UInt8 inserer);
/* The record's text as a new style-coded C string (free it with free()),
 * sizes brought back to 100 %. A run takes the first style of the list with
 * its font, size, face and colour (its line height and ascent are TextEdit's
 * measure at the zoom, not the style's); a run matching none adds a style
 * under the smallest free id. Null on failure. */
char *StGetAnalysedTEStyles(Liste *styles, TEHandle te, SInt16 zoom);
/* Appends the text to the record's text and gives it the styles of the
 * scrap, keeping those of the text already there. */
void StInsertAndUseStyleScrap(const char *texte, SInt32 longueur, TEHandle te, StScrpHandle scrap, UInt8 inserer);

/* ---- Pasted styles -------------------------------------------------------- */

/* Walk callback over the pending styles of an attribute type, with (the
 * address of a UInt16 style id, the style list): when the pending style is
 * the one of that pasted id, replaces the id by its substitute, giving a
 * new style its id and its place in the list first; 1 then, else 0. */
std::intptr_t StFindSubstituteStID(void *attente, std::intptr_t stID, std::intptr_t styles, std::intptr_t,
                                   std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t);
/* A new C string in which every code's id is replaced by its substitute
 * (free it with free()). Only while a paste is read, and only for a text
 * with codes; null otherwise. */
char *StMallocTranscodeText(Liste *styles, Liste *attentes, const char *texte);
/* Walk callback: takes the pending style out of the list being walked and
 * frees it with its style record; 0. */
std::intptr_t StDeleteWaitStyle(void *attente, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t);

/* ---- Definition lines ----------------------------------------------------- */

/* One definition line being composed. It never holds more than 255 bytes:
 * what would pass that marks the line as too long, and a too long line is
 * refused by its writer rather than cut, since a cut line would corrupt the
 * saved formalism. */
class LigneDefinition {
public:
    static constexpr std::size_t kMax = 255;
    /* printf-style text. */
    void ajoute(const char *format, ...) __attribute__((format(printf, 2, 3)));
    /* A name in its counted form: length, ":", the bytes. */
    void ajouteNom(ConstStr255Param nom);
    bool tropLongue() const { return trop_; }
    const char *texte() const { return texte_; }
    SInt32 longueur() const { return static_cast<SInt32>(n_); }

private:
    char texte_[kMax + 1] = {};
    std::size_t n_ = 0;
    bool trop_ = false;
};

/* The EY line a save writes for a style of an attribute of a type; false
 * when the style's font has no name. */
bool StComposeEY(LigneDefinition *ligne, ConstStr255Param nomAttribut, ConstStr255Param nomType,
                 const EstheticStyle &s);
/* Whether a style given by an EY line, kept as StFillEstheticStyle keeps it,
 * could be written back by a save (its line within 255 bytes). */
bool StEYEcrivable(ConstStr255Param nomAttribut, ConstStr255Param nomType, UInt16 stID, SInt16 font, SInt16 size,
                   SInt16 face, SInt16 lineHeight, UInt16 c1, UInt16 c2, UInt16 c3);

/* A name as the formalism's messages quote it: a console line holds 255
 * characters, so a long name is cut to its first 64 bytes and "...". */
class NomMessage {
public:
    explicit NomMessage(ConstStr255Param nom);
    const char *c_str() const { return texte_; }

private:
    char texte_[64 + 4] = {};
};

/* A formatted error message of the formalism's modules. */
void FmErreur(const char *format, ...) __attribute__((format(printf, 1, 2)));

/* ---- Allocation ----------------------------------------------------------- */

/* Styles, attribute types, object types, formalisms and connection rules
 * are allocated zero-filled through this function (calloc unless replaced;
 * tests replace it to make allocations fail; null restores calloc). */
typedef void *(*FmCallocProc)(std::size_t nombre, std::size_t taille);
void FmSetCalloc(FmCallocProc proc);
void *FmCalloc(std::size_t nombre, std::size_t taille);

/* The Scale dialog: 1 and the value stored when OK is chosen with a scale
 * of 4 to 3200 percent; 0 and the value unchanged otherwise. */
SInt16 StGetEchelle(UInt16 *echelle);

#endif
