/* Text styles, style-coded label text and its styled TextEdit form, pasted
 * styles, and the composition of definition lines. */
#include "editor/model/esthetic.h"

#include "editor/model/console.h"
#include "editor/model/pstring.h"
#include "editor/model/texttool.h"
#include "editor/shell/sq.h"
#include "editor/shell/widgets.h"
#include "toolbox/ui/textedit.h"

#include <mac/Fonts.h>
#include <mac/Memory.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Entry 10 is black and entry 11 white. Entry 0 cannot be reached through couleurDeIndex, which
// turns index 0 into 10.
const RGBColor g_RGBColor[kStNbCouleurs] = {
    {40000, 0, 65535}, {0, 40000, 0},      {65535, 40000, 0},    {0, 0, 54272},
    {50000, 50000, 0}, {65535, 0, 0},      {0, 65535, 0},        {62167, 2134, 34028},
    {577, 43860, 60159}, {0, 65535, 40000}, {0, 0, 0},           {65535, 65535, 65535},
};

namespace {

// While this is null, FmCalloc uses the C library's calloc.
FmCallocProc g_calloc = nullptr;

/* A style scrap holds at most this many runs: its count is a 16-bit field. */
constexpr std::size_t kMaxRuns = 32767;

/* Whole-text selection end for TextEdit: past any text it can hold. */
constexpr SInt32 kFinTexte = 32767;

// Index 0 gives black without a message; an index outside the table gives black and a message
// naming the calling function. The table is thus not read out of bounds.
RGBColor couleurDeIndex(SInt16 index, const char *fonction)
{
    if (index < 0 || index >= kStNbCouleurs) {
        FmErreur("%s:unknown colour index %d", fonction, index);
        index = 10;
    }
    return g_RGBColor[index == 0 ? 10 : index];
}

/* The metrics of a font in the text tool's measuring port; the current
 * port is kept. */
FontInfo mesurer(SInt16 font, SInt16 size, SInt16 face)
{
    FontInfo info = {0, 0, 0, 0};
    GrafPtr port = TtGetLocalGrafPort();
    // Without a measuring port the metrics are all zero, so a style made then gets an ascent of 0.
    if (!port) {
        TxPutErrorMessage("St Mesure:g_localGrafPort==NULL");
        return info;
    }
    GrafPtr ancien = nullptr;
    GetPort(&ancien);
    SetPort(port);
    // These settings remain on the measuring port afterwards. Each call sets all three again, so
    // one measure does not depend on the last.
    TextFont(font);
    TextSize(size);
    TextFace(face);
    GetFontInfo(&info);
    SetPort(ancien);
    return info;
}

// Brings a signed value into an unsigned 16-bit field without wrapping: -3 becomes 0 and 70000
// becomes 65535.
UInt16 positif(SInt32 v)
{
    return static_cast<UInt16>(std::clamp<SInt32>(v, 0, 65535));
}

// Compares everything but the id, so a style can be recognised under another number.
bool memeStyle(const EstheticStyle &a, const EstheticStyle &b)
{
    return a.font == b.font && a.size == b.size && a.face == b.face && a.lineHeight == b.lineHeight &&
           a.ascent == b.ascent && a.color.red == b.color.red && a.color.green == b.color.green &&
           a.color.blue == b.color.blue;
}

// Returning the style's own address ends the walk and makes it the result of ParcoursListe; 0
// moves on to the next style.
std::intptr_t estDeId(void *donnee, std::intptr_t id, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t)
{
    EstheticStyle *s = static_cast<EstheticStyle *>(donnee);
    return s->stID == id ? reinterpret_cast<std::intptr_t>(s) : 0;
}

EstheticStyle *styleDeId(Liste *styles, UInt16 id)
{
    return reinterpret_cast<EstheticStyle *>(ParcoursListe(styles, estDeId, id));
}

/* What a TextEdit style carries: the line height and ascent of a run are
 * TextEdit's own measure of its font at the view's zoom, which does not
 * scale in proportion, so they cannot tell styles apart. */
bool memeApparence(const EstheticStyle &a, const EstheticStyle &b)
{
    return a.font == b.font && a.size == b.size && a.face == b.face && a.color.red == b.color.red &&
           a.color.green == b.color.green && a.color.blue == b.color.blue;
}

// The model's address and the choice of comparison come in as integers. A non-zero apparence
// leaves line height and ascent out of the comparison.
std::intptr_t estEgal(void *donnee, std::intptr_t modele, std::intptr_t apparence, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    EstheticStyle *s = static_cast<EstheticStyle *>(donnee);
    const EstheticStyle &m = *reinterpret_cast<const EstheticStyle *>(modele);
    return (apparence ? memeApparence(*s, m) : memeStyle(*s, m)) ? reinterpret_cast<std::intptr_t>(s) : 0;
}

// The model's stID plays no part, so callers may search with a style that has no number yet. The
// result points into the list and remains the list's.
EstheticStyle *styleEgal(Liste *styles, const EstheticStyle &modele, bool apparence = false)
{
    return reinterpret_cast<EstheticStyle *>(
        ParcoursListe(styles, estEgal, reinterpret_cast<std::intptr_t>(&modele), apparence ? 1 : 0));
}

std::intptr_t noterId(void *donnee, std::intptr_t ids, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t)
{
    reinterpret_cast<std::vector<UInt16> *>(ids)->push_back(static_cast<EstheticStyle *>(donnee)->stID);
    return 0;
}

std::intptr_t noterStyle(void *donnee, std::intptr_t liste, std::intptr_t, std::intptr_t, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    reinterpret_cast<std::vector<EstheticStyle *> *>(liste)->push_back(static_cast<EstheticStyle *>(donnee));
    return 0;
}

/* The smallest id from 1 that no style of the list has; 0 when none is
 * left (65535 stays reserved for pasted styles). */
UInt16 idLibre(Liste *styles)
{
    // Sorting lets one pass find the first gap. With ids 0, 1, 2 and 4 the candidate passes 0,
    // rises to 2 and then 3, and stops at 4, giving 3. A repeated id is below the candidate by
    // then and is skipped.
    std::vector<UInt16> ids;
    ParcoursListe(styles, noterId, reinterpret_cast<std::intptr_t>(&ids));
    std::sort(ids.begin(), ids.end());
    UInt32 candidat = 1;
    for (UInt16 id : ids) {
        if (id < candidat)
            continue;
        if (id > candidat)
            break;
        candidat++;
    }
    return candidat < kStNotAttributedID ? static_cast<UInt16>(candidat) : 0;
}

// The new style belongs to the caller until a list takes it. The ascent is measured from the font,
// but the line height is the caller's figure and need not match that measure.
EstheticStyle *nouveauStyle(UInt16 id, SInt16 font, SInt16 size, SInt16 face, SInt16 lineHeight, RGBColor couleur)
{
    if (!SqIsMemoryAvailable())
        return nullptr;
    EstheticStyle *s = static_cast<EstheticStyle *>(FmCalloc(1, sizeof(EstheticStyle)));
    if (!s) {
        TxPutErrorMessage("St CreerStyles:MyCALLOC=NULL");
        return nullptr;
    }
    FontInfo info = mesurer(font, size, face);
    s->stID = id;
    s->font = static_cast<UInt16>(font);
    s->size = positif(size);
    s->face = static_cast<UInt8>(face);
    s->lineHeight = positif(lineHeight);
    s->ascent = positif(info.ascent);
    s->color = couleur;
    return s;
}

// The default style is the first of the list by position, not by a search for id 0. The function
// name passed in serves only the messages.
EstheticStyle *styleDefaut(Liste *styles, const char *fonction)
{
    if (!styles) {
        FmErreur("%s:listeStyles==NULL", fonction);
        return nullptr;
    }
    EstheticStyle *s = static_cast<EstheticStyle *>(ListePremier(styles));
    if (!s)
        FmErreur("%s:ListePremier==NULL", fonction);
    return s;
}

// Scaling back to 100 divides by the zoom, so zero must not get through; a negative zoom is
// replaced too.
SInt16 zoomValide(SInt16 zoom, const char *fonction)
{
    if (zoom > 0)
        return zoom;
    FmErreur("%s:zoom %d is not positive, 100 used", fonction, zoom);
    return 100;
}

// At zoom 150 a value of 12 becomes 18; fractions are dropped. The product fits 32 bits even for
// 65535 at zoom 32767, and the result is capped to fit a signed 16-bit field.
SInt16 aLEchelle(UInt16 valeur, SInt16 zoom)
{
    return static_cast<SInt16>(std::min<SInt32>(static_cast<SInt32>(valeur) * zoom / 100, 32767));
}

// The way back from aLEchelle: 18 at zoom 150 gives 1800 / 150 = 12. The zoom must already have
// passed zoomValide.
UInt16 aCent(SInt16 valeur, SInt16 zoom)
{
    return positif(static_cast<SInt32>(valeur) * 100 / zoom);
}

/* ---- Style codes ---------------------------------------------------------- */

/* Reads the code at p (on its 0xBD byte): the byte and the letter are
 * skipped, a decimal number is read, and reading goes on after the first
 * blank that follows, or at the end of the text. A code without a number,
 * or with one that is no style id, reads as the default style. Nothing is
 * ever read past the terminating NUL. */
const char *lireCode(const char *p, UInt16 *id)
{
    p++;
    // The text may end right after the code byte, in which case there is no letter to skip.
    if (*p)
        p++;
    bool negatif = *p == '-';
    if (negatif)
        p++;
    UInt32 valeur = 0;
    bool chiffres = false;
    while (*p >= '0' && *p <= '9') {
        chiffres = true;
        // Once past 65535 the value stops growing, so a long row of digits cannot overflow it, yet
        // the digits are still consumed. 70000 ends as id 0.
        if (valeur <= 65535)
            valeur = valeur * 10 + static_cast<UInt32>(*p - '0');
        p++;
    }
    *id = chiffres && !negatif && valeur < 65536 ? static_cast<UInt16>(valeur) : 0;
    // Whatever stands between the number and the blank is dropped. After "l12ab cd" the id is 12
    // and reading resumes at "cd".
    while (*p && *p != ' ')
        p++;
    return *p == ' ' ? p + 1 : p;
}

// Returns the next code byte or the terminating NUL, not a null pointer, so callers test the byte
// it points to. The cast matters where char is signed, as 0xBD would then compare as negative.
const char *prochainCode(const char *p)
{
    while (*p && static_cast<unsigned char>(*p) != kStCode)
        p++;
    return p;
}

// Writes the form that lireCode reads: for id 12, the code byte followed by "l12 ". The closing
// blank is needed, since lireCode would otherwise swallow the text up to the next blank.
void ajouterCode(std::string &s, UInt16 id)
{
    char code[16];
    int n = std::snprintf(code, sizeof code, "%cl%d ", kStCode, id);
    s.append(code, static_cast<std::size_t>(n));
}

// The block comes from malloc and passes to the caller, who must release it with free.
char *copieC(const std::string &s)
{
    char *r = static_cast<char *>(std::malloc(s.size() + 1));
    if (!r) {
        TxPutErrorMessage("St MallocText:malloc==NULL");
        return nullptr;
    }
    std::memcpy(r, s.data(), s.size());
    r[s.size()] = '\0';
    return r;
}

/* ---- TextEdit ------------------------------------------------------------- */

void remplirEntree(ScrpSTElement *e, SInt32 debut, const EstheticStyle &s, SInt16 zoom)
{
    // The start is an offset in the text without its codes. Size, line height and ascent are each
    // scaled separately.
    e->scrpStartChar = debut;
    e->scrpHeight = aLEchelle(s.lineHeight, zoom);
    e->scrpAscent = aLEchelle(s.ascent, zoom);
    e->scrpFont = static_cast<SInt16>(s.font);
    e->scrpFace = s.face;
    e->scrpMode = 0;
    e->scrpSize = aLEchelle(s.size, zoom);
    e->scrpColor = s.color;
}

/* An empty styled record measures with its null style: make its single
 * style, line-height entry and null style agree with the default style. */
void copierNullScrap(TEHandle te, SInt16 hauteur, SInt16 ascent)
{
    // TextEdit marks a styled record with a txSize of -1; only such a record has a style handle.
    TEStyleHandle sh = (*te)->txSize == -1 ? TEGetStyleHandle(te) : nullptr;
    if (!sh || !*sh) {
        TxPutErrorMessage("St CopyNullScrap:not a style record");
        return;
    }
    if ((*sh)->nStyles < 1 || !(*sh)->styleTab || !*(*sh)->styleTab) {
        TxPutErrorMessage("St CopyNullScrap:nStyles < 1");
        return;
    }
    // Each handle on the way to the null scrap is checked before the first write, so a record that
    // fails a check is left entirely unchanged.
    NullSTHandle ns = (*sh)->nullStyle;
    StScrpHandle scrap = ns && *ns ? (*ns)->nullScrap : nullptr;
    if (!scrap || !*scrap || (*scrap)->scrpNStyles != 1) {
        TxPutErrorMessage("St CopyNullScrap:scrpNStyles != 1");
        return;
    }
    STElement *style = *(*sh)->styleTab;
    // A difference is only reported; the wanted values are written below in either case.
    if (style->stHeight != hauteur) {
        AfficheNb("## St CopyNullScrap default height was ", style->stHeight);
        AfficheNb("##                        but you want ", hauteur);
    }
    if (style->stAscent != ascent) {
        AfficheNb("## St CopyNullScrap default ascent was ", style->stAscent);
        AfficheNb("##                        but you want ", ascent);
    }
    style->stHeight = hauteur;
    style->stAscent = ascent;
    if (LHHandle lh = (*sh)->lhTab; lh && *lh) {
        (*lh)->lhHeight = hauteur;
        (*lh)->lhAscent = ascent;
        lg_darudivo_line_heights_changed(te, 0);
    }
    // The null scrap must carry the same figures as the style table, as it supplies the style
    // while the record holds no text.
    ScrpSTElement *entree = (*scrap)->scrpStyleTab;
    entree->scrpHeight = hauteur;
    entree->scrpAscent = ascent;
}

/* A text without codes: the whole record in the default style. */
void insererSansStyle(Liste *styles, TEHandle te, SInt16 zoom, const char *texte, UInt8 inserer)
{
    EstheticStyle *d = styleDefaut(styles, "St GetDefaultTextStyle");
    if (!d)
        return;
    // The selection covers the whole record, so text already there takes the default style as
    // well.
    TESetSelect(0, kFinTexte, te);
    TextStyle style = {};
    TESetStyle(doFace, &style, inserer, te);
    style.tsFont = static_cast<SInt16>(d->font);
    style.tsFace = d->face;
    style.tsSize = aLEchelle(d->size, zoom);
    style.tsColor = d->color;
    TESetStyle(doAll, &style, inserer, te);
    std::size_t n = texte ? std::strlen(texte) : 0;
    if (n) {
        // The insertion point goes to the end, which puts the new text after what the record
        // already holds.
        TESetSelect(kFinTexte, kFinTexte, te);
        TEInsert(texte, static_cast<SInt32>(std::min<std::size_t>(n, INT32_MAX)), te);
    } else {
        // With no characters to carry the style, the line metrics are set directly. A null texte
        // counts as empty.
        copierNullScrap(te, aLEchelle(d->lineHeight, zoom), aLEchelle(d->ascent, zoom));
    }
    // With a false redraw flag TESetStyle leaves the line breaks as they were, so they are
    // recomputed here.
    if (!inserer)
        TECalText(te);
}

// Adapter for ParcoursListe: it passes on the address of the id and the style list, and returns
// the result that ends the walk once a substitute is found.
std::intptr_t estSubstitut(void *donnee, std::intptr_t pId, std::intptr_t styles, std::intptr_t, std::intptr_t,
                           std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    return StFindSubstituteStID(donnee, pId, styles, 0, 0, 0, 0, 0, 0);
}

} // namespace

/* ---- Style lists ---------------------------------------------------------- */

void StInit()
{
}

EstheticStyle *StInitEsthetic(Liste *styles, SInt16 font, SInt16 size, SInt16 face, SInt16 lineHeight, SInt16 couleur)
{
    if (!styles) {
        TxPutErrorMessage("St FillEsthetic:listeStyles==NULL");
        return nullptr;
    }
    // Only an empty list is accepted, because the style created here must be the first and thus
    // the default. Its id is the element count, 0 for an empty list.
    if (ListePremier(styles)) {
        TxPutErrorMessage("St FillEsthetic:ListePremier!=NULL");
        return nullptr;
    }
    EstheticStyle *s = nouveauStyle(static_cast<UInt16>(NbElementListe(styles)), font, size, face, lineHeight,
                                    couleurDeIndex(couleur, "St FillEsthetic"));
    if (!s)
        return nullptr;
    if (!AjoutFinListe(styles, s)) {
        // A style the list did not take still belongs to this function and has to be freed.
        std::free(s);
        return nullptr;
    }
    return s;
}

// The line height argument is ignored: the height is the font's ascent, descent and leading added
// up, for instance 9 + 3 + 1 = 13. The style is changed in place, so its id and address stay
// valid.
EstheticStyle *StSetDefault(Liste *styles, SInt16 font, SInt16 size, SInt16 face, SInt16, SInt16 couleur)
{
    EstheticStyle *d = styleDefaut(styles, "St SetDefault");
    if (!d)
        return nullptr;
    FontInfo info = mesurer(font, size, face);
    d->font = static_cast<UInt16>(font);
    d->size = positif(size);
    d->face = static_cast<UInt8>(face);
    d->lineHeight = positif(static_cast<SInt32>(info.ascent) + info.descent + info.leading);
    d->ascent = positif(info.ascent);
    d->color = couleurDeIndex(couleur, "St SetDefault");
    return d;
}

// Differs from StSetDefault in taking the caller's line height and leaving the colour as it is.
void StChangeDefault(Liste *styles, SInt16 font, SInt16 size, SInt16 face, SInt16 lineHeight)
{
    EstheticStyle *d = styleDefaut(styles, "St ChangeDefault");
    if (!d)
        return;
    d->font = static_cast<UInt16>(font);
    d->size = positif(size);
    d->face = static_cast<UInt8>(face);
    d->lineHeight = positif(lineHeight);
    d->ascent = positif(mesurer(font, size, face).ascent);
}

void StGetDefault(SInt16 *font, SInt16 *size, SInt16 *face, SInt16 *lineHeight, Liste *styles)
{
    EstheticStyle *d = styleDefaut(styles, "St GetDefault");
    SInt16 f, s, fa, lh;
    if (d) {
        f = static_cast<SInt16>(d->font);
        s = static_cast<SInt16>(d->size);
        fa = d->face;
        lh = static_cast<SInt16>(d->lineHeight);
    } else {
        // Without a default style the caller still gets usable values: the small font, plain face
        // and a line height of 12. Each output pointer may be null.
        f = DiGetSmallFontID();
        s = DiGetSmallFontSize();
        fa = 0;
        lh = 12;
    }
    if (font)
        *font = f;
    if (size)
        *size = s;
    if (face)
        *face = fa;
    if (lineHeight)
        *lineHeight = lh;
}

WaitStyle *StFillEstheticStyle(Liste *styles, UInt16 stID, SInt16 font, SInt16 size, SInt16 face, SInt16 lineHeight,
                               UInt16 c1, UInt16 c2, UInt16 c3)
{
    if (!styles) {
        TxPutErrorMessage("St FillEstheticStyle:listeStyles==NULL");
        return nullptr;
    }
    // The components arrive in the order red, blue, green, the order StComposeEY writes them in,
    // so c3 is the green one.
    const RGBColor couleur = {c1, c3, c2};
    // Outside a paste the style goes straight into the list and the result is null on success as
    // well as on failure. A non-null result is a paste record, which the caller then owns.
    if (g_CommandFrom != kFromPaste) {
        if (styleDeId(styles, stID)) {
            FmErreur("St FillEstheticStyle: style ID %d already exists.", stID);
            return nullptr;
        }
        EstheticStyle *s = nouveauStyle(stID, font, size, face, lineHeight, couleur);
        if (s && !AjoutFinListe(styles, s))
            std::free(s);
        return nullptr;
    }

    /* A paste: the model pasted from numbers its styles its own way. */
    EstheticStyle *s = nouveauStyle(kStNotAttributedID, font, size, face, lineHeight, couleur);
    if (!s)
        return nullptr;
    EstheticStyle *egal = styleEgal(styles, *s);
    // Same look under the same number: codes using this id are already right, so no record is
    // needed.
    if (egal && egal->stID == stID) {
        std::free(s);
        return nullptr;
    }
    WaitStyle *attente = static_cast<WaitStyle *>(FmCalloc(1, sizeof(WaitStyle)));
    if (!attente) {
        TxPutErrorMessage("St CreerWaitStyle:MyCALLOC=NULL");
        std::free(s);
        return nullptr;
    }
    attente->pasteID = stID;
    if (egal) {
        // Ids above 32767 turn negative in this signed field and are cast back on use: 40000 is
        // kept as -25536. The value -1 would be 65535, an id idLibre does not hand out.
        attente->substitute = static_cast<SInt16>(egal->stID);
        attente->style = nullptr;
        std::free(s);
    } else {
        attente->substitute = -1;
        // The record owns the style until StFindSubstituteStID moves it into the list;
        // StDeleteWaitStyle frees it if that did not happen.
        attente->style = s;
    }
    return attente;
}

// Returns false when the font number has no name, but the line is composed all the same. A line
// that is too long shows in tropLongue, not in the result. The ascent is not written, as reading a
// style measures it again.
bool StComposeEY(LigneDefinition *ligne, ConstStr255Param nomAttribut, ConstStr255Param nomType,
                 const EstheticStyle &s)
{
    Str255 police;
    police[0] = 0;
    GetFontName(static_cast<SInt16>(s.font), police);
    ligne->ajoute("EY(-2,");
    ligne->ajouteNom(nomAttribut);
    ligne->ajoute(",");
    ligne->ajouteNom(nomType);
    ligne->ajoute(",0:,0:,%d,", s.stID);
    ligne->ajouteNom(police);
    ligne->ajoute(",%d,%d,%d,%d,%d,%d)", s.size, s.face, s.lineHeight, s.color.red, s.color.blue, s.color.green);
    return police[0] != 0;
}

// Composes the line just as StTransEY does and looks only at its length. An unknown font does not
// count against it.
bool StEYEcrivable(ConstStr255Param nomAttribut, ConstStr255Param nomType, UInt16 stID, SInt16 font, SInt16 size,
                   SInt16 face, SInt16 lineHeight, UInt16 c1, UInt16 c2, UInt16 c3)
{
    /* The style as it is kept; a pasted one takes its id later, which may
     * be written with as many digits as an id has. */
    EstheticStyle s{};
    s.stID = g_CommandFrom == kFromPaste ? static_cast<UInt16>(kStNotAttributedID) : stID;
    s.font = static_cast<UInt16>(font);
    s.size = positif(size);
    s.face = static_cast<UInt8>(face);
    s.lineHeight = positif(lineHeight);
    s.color = {c1, c3, c2};
    LigneDefinition ligne;
    StComposeEY(&ligne, nomAttribut, nomType, s);
    return !ligne.tropLongue();
}

OSErr StTransEY(Liste *styles, ConstStr255Param nomAttribut, ConstStr255Param nomType, McWriterProc ecrivain,
                MContext *contexte)
{
    if (!styles || !nomAttribut || !nomType || !ecrivain) {
        TxPutErrorMessage(!styles ? "St TransEY:listeStyles==NULL" : "St TransEY:argument==NULL");
        return paramErr;
    }
    OSErr resultat = noErr;
    std::vector<EstheticStyle *> liste;
    // The styles are noted first, so the writer is called outside the walk over the list.
    ParcoursListe(styles, noterStyle, reinterpret_cast<std::intptr_t>(&liste));
    for (EstheticStyle *s : liste) {
        // The style with id 0 is not written out.
        if (s->stID == 0)
            continue;
        LigneDefinition ligne;
        if (!StComposeEY(&ligne, nomAttribut, nomType, *s))
            TxPutErrorMessage("At LocalTransEY: unknown font number");
        if (ligne.tropLongue()) {
            FmErreur("St TransEY:line too long, style %d of attribute %s of type %s not written", s->stID,
                   NomMessage(nomAttribut).c_str(), NomMessage(nomType).c_str());
            // One line that is too long does not hold back the others; the remaining styles are
            // written and the error is returned at the end.
            resultat = paramErr;
            continue;
        }
        ecrivain(contexte, ligne.texte(), ligne.longueur());
    }
    return resultat;
}

/* ---- Style-coded text ----------------------------------------------------- */

SInt16 StHasStyle(const char *texte)
{
    if (!texte) {
        TxPutErrorMessage("St HasStyle:pLib==NULL");
        return 0;
    }
    return std::strchr(texte, static_cast<char>(kStCode)) ? 1 : 0;
}

// The destination may be the source itself: the output does not get ahead of the reading position,
// and memmove allows overlap. The code for id 12 followed by "Hello" gives "Hello". Room for the
// source and its NUL is enough.
void StCopyWithoutStyle(char *dst, const char *src)
{
    if (!dst || !src) {
        TxPutErrorMessage(!dst ? "St CopyWithoutStyle:pDst==NULL" : "St CopyWithoutStyle:pLib==NULL");
        return;
    }
    const char *p = src;
    for (;;) {
        const char *code = prochainCode(p);
        std::size_t n = static_cast<std::size_t>(code - p);
        std::memmove(dst, p, n);
        dst += n;
        if (!*code)
            break;
        UInt16 id;
        p = lireCode(code, &id);
    }
    *dst = '\0';
}

void StInsertAndUseStyleScrap(const char *texte, SInt32 longueur, TEHandle te, StScrpHandle scrap, UInt8 inserer)
{
    if (!te || !texte || longueur < 0) {
        TxPutErrorMessage(!te ? "St InsertAndUseStyleScrap:hTE==NULL" : "St InsertAndUseStyleScrap:pText==NULL");
        return;
    }
    SInt32 ancien = (*te)->teLength;
    // TESetText drops the old styles, so they are saved first. The joined text is then set and
    // each scrap applied to its own range: with 5 old and 3 new characters, the old one to 0-5 and
    // the new one to 5-8.
    if (ancien > 0) {
        TESetSelect(0, kFinTexte, te);
        StScrpHandle vieux = TEGetStyleScrapHandle(te);
        Handle hTexte = (*te)->hText;
        std::string tout;
        if (hTexte && *hTexte)
            tout.assign(*hTexte, static_cast<std::size_t>(ancien));
        tout.append(texte, static_cast<std::size_t>(longueur));
        TESetText(tout.data(), static_cast<SInt32>(tout.size()), te);
        if (vieux)
            TEUseStyleScrap(0, ancien, vieux, inserer, te);
        TEUseStyleScrap(ancien, ancien + longueur, scrap, inserer, te);
        // The saved scrap was allocated by TextEdit for this function and is released here. The
        // scrap passed in stays the caller's.
        if (vieux)
            DisposeHandle(reinterpret_cast<Handle>(vieux));
    } else if (inserer) {
        TEStyleInsert(texte, longueur, scrap, te);
    } else {
        // Without redrawing, text and styles are set in two steps, and the new text replaces the
        // empty contents.
        TESetText(texte, longueur, te);
        TEUseStyleScrap(0, longueur, scrap, inserer, te);
    }
}

void StInsert(Liste *styles, TEHandle te, SInt16 zoom, const char *texte, UInt8 inserer)
{
    if (!te) {
        TxPutErrorMessage("St Insert:hTE==NULL");
        return;
    }
    zoom = zoomValide(zoom, "St Insert");
    if (!texte || !StHasStyle(texte)) {
        insererSansStyle(styles, te, zoom, texte, inserer);
        return;
    }
    EstheticStyle *defaut = styleDefaut(styles, "St GetDefaultTextStyle");
    if (!defaut)
        return;

    /* One run per code, and one before the first code when text precedes
     * it. The scrap is sized for them, however many there are. */
    std::size_t nbCodes = 0;
    // This count is an upper limit. A code byte that lireCode skips while looking for a blank
    // makes no run of its own, so there may be fewer runs than counted, but not more.
    for (const char *p = texte; *p; p++)
        if (static_cast<unsigned char>(*p) == kStCode)
            nbCodes++;
    bool debutCode = static_cast<unsigned char>(texte[0]) == kStCode;
    std::size_t nbRuns = nbCodes + (debutCode ? 0 : 1);
    // The count is stored in a signed 16-bit field, so a larger one would wrap; the text is
    // refused whole rather than cut.
    if (nbRuns > kMaxRuns) {
        FmErreur("St Insert:%zu style runs, more than a style scrap holds; text not inserted", nbRuns);
        return;
    }
    Handle h = NewHandleClear(static_cast<Size>(offsetof(StScrpRec, scrpStyleTab) + nbRuns * sizeof(ScrpSTElement)));
    if (!h) {
        TxPutErrorMessage("St Insert:NewHandle==NULL");
        return;
    }
    StScrpHandle scrap = reinterpret_cast<StScrpHandle>(h);

    // Text and runs are built apart from the handle, which is filled in one go at the end.
    std::string plain;
    std::vector<ScrpSTElement> runs;
    runs.reserve(nbRuns);
    ScrpSTElement e;
    if (!debutCode) {
        remplirEntree(&e, 0, *defaut, zoom);
        runs.push_back(e);
    }
    // For "ab", a code for style 2 and "cd", the default run starts at 0, the second run at 2, and
    // the plain text is "abcd". Each start is the plain length reached when its code is met.
    const char *p = texte;
    for (;;) {
        const char *code = prochainCode(p);
        plain.append(p, static_cast<std::size_t>(code - p));
        if (!*code)
            break;
        UInt16 id;
        p = lireCode(code, &id);
        EstheticStyle *s = styleDeId(styles, id);
        if (!s) {
            FmErreur("St PutStyleInScrpStyleTab:could not find style %d.", id);
            // An unknown id is reported and its run takes the default style, so the text itself is
            // not lost.
            s = defaut;
        }
        remplirEntree(&e, static_cast<SInt32>(plain.size()), *s, zoom);
        runs.push_back(e);
    }
    (*scrap)->scrpNStyles = static_cast<SInt16>(runs.size());
    std::copy(runs.begin(), runs.end(), static_cast<ScrpSTElement *>((*scrap)->scrpStyleTab));

    StInsertAndUseStyleScrap(plain.data(), static_cast<SInt32>(plain.size()), te, scrap, inserer);
    // The scrap was only lent to the insertion and is still this function's to release.
    DisposeHandle(h);
    TECalText(te);
}

// The reverse of StInsert: turns a record's runs back into style codes and adds to the list any
// look it does not have. The result is a malloc block the caller frees, or null on failure.
char *StGetAnalysedTEStyles(Liste *styles, TEHandle te, SInt16 zoom)
{
    if (!styles || !te) {
        TxPutErrorMessage(!styles ? "St GetAnalysedTEStyles:listeStyles==NULL" : "St GetAnalysedTEStyles:hTE==NULL");
        return nullptr;
    }
    zoom = zoomValide(zoom, "St GetAnalysedTEStyles");
    SInt32 longueur = std::max<SInt32>((*te)->teLength, 0);
    Handle hTexte = (*te)->hText;
    std::string texte;
    if (longueur > 0 && hTexte && *hTexte)
        texte.assign(*hTexte, static_cast<std::size_t>(longueur));
    if (texte.empty() || (*te)->txSize != -1 || !TEGetStyleHandle(te))
        return copieC(texte);

    // TextEdit gives the styles of the selection only, so the whole text must be selected for a
    // while. The user's selection and active state are noted to be restored at the end.
    SInt16 selStart = (*te)->selStart;
    SInt16 selEnd = (*te)->selEnd;
    bool actif = (*te)->active != 0;
    if (actif)
        TEDeactivate(te);
    TESetSelect(0, kFinTexte, te);
    StScrpHandle scrap = TEGetStyleScrapHandle(te);
    char *resultat = nullptr;
    if (!scrap || !*scrap) {
        TxPutErrorMessage("St GetAnalysedTEStyles:stScrpHandle==NULL");
    } else {
        std::string sortie;
        SInt32 n = std::max<SInt16>((*scrap)->scrpNStyles, 0);
        const ScrpSTElement *tab = (*scrap)->scrpStyleTab;
        SInt32 debut = 0;
        for (SInt32 i = 0; i < n; i++) {
            const ScrpSTElement &e = tab[i];
            // A run lasts until the next one starts, and the last until the end of the text. The
            // clamp keeps the length from going negative or past the text if the starts are out of
            // order.
            SInt32 fin = i + 1 < n ? tab[i + 1].scrpStartChar : longueur;
            fin = std::clamp(fin, debut, longueur);
            // The model is brought back to zoom 100, the scale at which the list keeps its styles.
            EstheticStyle modele = {};
            modele.font = static_cast<UInt16>(e.scrpFont);
            modele.size = aCent(e.scrpSize, zoom);
            modele.face = e.scrpFace;
            modele.lineHeight = aCent(e.scrpHeight, zoom);
            modele.ascent = aCent(e.scrpAscent, zoom);
            modele.color = e.scrpColor;
            EstheticStyle *s = styleEgal(styles, modele, true);
            if (!s) {
                // The new style is added during the loop, so a later run with the same look finds
                // it and shares its id.
                modele.stID = idLibre(styles);
                if (modele.stID == 0) {
                    TxPutErrorMessage("St GetAnalysedTEStyles:no free style id, default style used");
                } else if ((s = static_cast<EstheticStyle *>(FmCalloc(1, sizeof(EstheticStyle)))) == nullptr) {
                    TxPutErrorMessage("St CreerStyles:MyCALLOC=NULL");
                } else {
                    *s = modele;
                    if (!AjoutFinListe(styles, s)) {
                        std::free(s);
                        s = nullptr;
                    }
                }
            }
            // When no style could be found or made, the run is coded as id 0, the default.
            UInt16 id = s ? s->stID : 0;
            // Only an opening run in the default style goes without a code. Later runs need one
            // even for id 0, to end the style before them: "ab" in the default and "cd" in style 3
            // give "ab", the code for 3, then "cd".
            if (i > 0 || id != 0)
                ajouterCode(sortie, id);
            sortie.append(texte, static_cast<std::size_t>(debut), static_cast<std::size_t>(fin - debut));
            debut = fin;
        }
        resultat = copieC(sortie);
    }
    // The selection is put back before the record is made active again.
    TESetSelect(selStart, selEnd, te);
    if (actif)
        TEActivate(te);
    if (scrap)
        DisposeHandle(reinterpret_cast<Handle>(scrap));
    return resultat;
}

/* ---- Pasted styles -------------------------------------------------------- */

std::intptr_t StFindSubstituteStID(void *donnee, std::intptr_t pId, std::intptr_t listeStyles, std::intptr_t,
                                   std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    WaitStyle *attente = static_cast<WaitStyle *>(donnee);
    UInt16 *id = reinterpret_cast<UInt16 *>(pId);
    Liste *styles = reinterpret_cast<Liste *>(listeStyles);
    // Zero means this record does not apply and lets the walk try the next one.
    if (!attente || !id || attente->pasteID != *id)
        return 0;
    // The substitute is already known, either from an equal style or from an earlier code with the
    // same pasted id.
    if (attente->substitute != -1) {
        *id = static_cast<UInt16>(attente->substitute);
        return 1;
    }
    if (!attente->style) {
        TxPutErrorMessage("St FindSubstituteStID:pWaitStyle->pStyles==NULL");
        return 0;
    }
    if (attente->style->stID != kStNotAttributedID) {
        TxPutErrorMessage("St FindSubstituteStID:stID!=NOT_AttributedID");
        return 0;
    }
    // A pasted style enters the list only when a text first uses it. The free id is sought before
    // the style is added, and on failure both the record and the caller's id stay unchanged.
    UInt16 libre = idLibre(styles);
    if (libre == 0 || !AjoutFinListe(styles, attente->style)) {
        TxPutErrorMessage("St FindSubstituteStID:no free style id");
        return 0;
    }
    attente->style->stID = libre;
    attente->substitute = static_cast<SInt16>(libre);
    // The list owns the style from here on; clearing the pointer keeps StDeleteWaitStyle from
    // freeing it.
    attente->style = nullptr;
    *id = libre;
    return 1;
}

// Copies the text with each pasted id replaced by its number in this model: with 2 as the
// substitute for 5, a code for 5 becomes one for 2. The caller frees the result.
char *StMallocTranscodeText(Liste *styles, Liste *attentes, const char *texte)
{
    if (g_CommandFrom != kFromPaste) {
        TxPutErrorMessage("St MallocTranscodeText:g_CommandFrom!=FROM_Paste");
        return nullptr;
    }
    if (!texte || !StHasStyle(texte)) {
        TxPutErrorMessage("St MallocTranscodeText:no style");
        return nullptr;
    }
    if (!SqIsMemoryAvailable())
        return nullptr;
    std::string sortie;
    const char *p = texte;
    for (;;) {
        const char *code = prochainCode(p);
        sortie.append(p, static_cast<std::size_t>(code - p));
        if (!*code)
            break;
        UInt16 id;
        p = lireCode(code, &id);
        // The walk must stop at the first match, since id is changed in place and could otherwise
        // match the pasteID of a later record. Without a match, or without a list, the id is kept.
        if (attentes)
            ParcoursListe(attentes, estSubstitut, reinterpret_cast<std::intptr_t>(&id),
                          reinterpret_cast<std::intptr_t>(styles));
        // The code is written anew, not copied, so one without a readable number comes out as id
        // 0.
        ajouterCode(sortie, id);
    }
    return copieC(sortie);
}

std::intptr_t StDeleteWaitStyle(void *donnee, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                                std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    WaitStyle *attente = static_cast<WaitStyle *>(donnee);
    if (!attente) {
        TxPutErrorMessage("St DeleteWaitStyle:pWaitStyle==NULL");
        return 0;
    }
    // Takes the cell out of the list being walked before its record is freed, so this is meant to
    // run as a ParcoursListe callback.
    EnleveElementCourant();
    // The pointer is null when the style went to the list or a substitute existed from the start,
    // and free accepts that.
    std::free(attente->style);
    std::free(attente);
    return 0;
}

/* ---- Definition lines ----------------------------------------------------- */

void LigneDefinition::ajoute(const char *format, ...)
{
    // Once a piece has not fitted, later ones are ignored, so the line cannot end up with a gap in
    // the middle.
    if (trop_)
        return;
    char tampon[kMax + 2];
    va_list args;
    va_start(args, format);
    // The result is the full length the piece needs, even when the buffer cut it, so the test
    // below also catches a piece longer than the buffer.
    int n = std::vsnprintf(tampon, sizeof tampon, format, args);
    va_end(args);
    if (n < 0 || n_ + static_cast<std::size_t>(n) > kMax) {
        trop_ = true;
        return;
    }
    std::memcpy(texte_ + n_, tampon, static_cast<std::size_t>(n));
    n_ += static_cast<std::size_t>(n);
    texte_[n_] = '\0';
}

void LigneDefinition::ajouteNom(ConstStr255Param nom)
{
    // A name is written as its length, a colon and its bytes: "abc" becomes "3:abc".
    ajoute("%d:", nom[0]);
    if (trop_)
        return;
    if (n_ + nom[0] > kMax) {
        trop_ = true;
        return;
    }
    // The bytes are copied by count because a Pascal string has no terminating NUL; a percent sign
    // in the name also stays as it is.
    std::memcpy(texte_ + n_, nom + 1, nom[0]);
    n_ += nom[0];
    texte_[n_] = '\0';
}

NomMessage::NomMessage(ConstStr255Param nom)
{
    std::size_t n = nom ? nom[0] : 0;
    // Names longer than 64 bytes are cut and marked with "...". No NUL is written here, so texte_
    // must start zeroed and have room for 68 bytes. A null name adds nothing.
    std::size_t garde = std::min<std::size_t>(n, 64);
    if (garde)
        std::memcpy(texte_, nom + 1, garde);
    if (n > garde)
        std::memcpy(texte_ + garde, "...", 3);
}

void FmErreur(const char *format, ...)
{
    char ligne[kTxLigneMax];
    va_list args;
    va_start(args, format);
    // A message longer than the line buffer is cut, and still ends with a NUL.
    std::vsnprintf(ligne, sizeof ligne, format, args);
    va_end(args);
    TxPutErrorMessage(ligne);
}

/* ---- Allocation ----------------------------------------------------------- */

void FmSetCalloc(FmCallocProc proc)
{
    // Passing null brings back the C library's calloc.
    g_calloc = proc;
}

// Blocks obtained here are released with std::free in this module, so a replacement allocator must
// return memory that free accepts.
void *FmCalloc(std::size_t nombre, std::size_t taille)
{
    return g_calloc ? g_calloc(nombre, taille) : std::calloc(nombre, taille);
}
