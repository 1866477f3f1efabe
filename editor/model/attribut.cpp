/* Attribute types: records, accessors, esthetics and their definition lines. */
#include "editor/model/attribut.h"

#include "editor/model/console.h"
#include "editor/model/formalism.h"
#include "editor/model/pstring.h"
#include "editor/model/typeobjet.h"
#include "editor/shell/clipboard.h"
#include "editor/shell/sq.h"

#include <mac/Fonts.h>

#include <cinttypes>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

/* The words of AtTraceBool, Mac Roman: for each bit from 0x0001, the word
 * when it is set and the one when it is clear (empty: nothing). */
struct MotsDrapeau {
    const char *mis;
    const char *absent;
};
// The index is the bit number, so the rows must stay in the order of the flag bits: row 0 answers
// for 0x0001, row 14 for 0x4000. Each word brings its own leading comma and space, which lets
// AtTraceBool join them without separators. The literal for the automatic entry is cut in two
// because a hex escape takes as many hex digits as follow, and the letter e after \x8E would be
// read as part of it.
constexpr MotsDrapeau kMots[15] = {
    {", interactif", ""},
    {", transmit", ", non transmit"},
    {", \x88 sauvegarder", ", ne pas sauvegarder"},
    {", non modifiable", ", modifiable"},
    {", sert pour nommer", ""},
    {", est un num\x8Ero de version", ""},
    {", fen\x90tre de text", ""},
    {", affichable", ", non affichable"},
    {", commentaire", ""},
    {", entr\x8E" "e automatique", ""},
    {", sur une seule ligne", ", multi-ligne"},
    {", r\x8Esum\x8E des autres attributs", ""},
    {", peut \x90tre ferm\x8E", ""},
    {", esth\x8Etique transmise", ""},
    {", ne pas d\x8Etruire", ""},
};

/* ET lines name the font of this number, whatever they say. */
constexpr SInt16 kPoliceET = 3;
/* The default style of a new attribute type. Its font is the one an ET
 * line gives: an attribute that no ET line sets (a box's title in most
 * formalisms) is written with an ET line all the same, and a label drawn
 * in another font until the first save would change its looks at the
 * first reopen. */
constexpr SInt16 kPoliceDefaut = kPoliceET;
// These three go to StInitEsthetic when an attribute type is created, with a face of 0; an ET line
// replaces them later through AtFillEsthetic.
constexpr SInt16 kTailleDefaut = 10;
constexpr SInt16 kHauteurDefaut = 12;
constexpr SInt16 kCouleurDefaut = 10;

/* A counted text as a Pascal string; false when it does not fit. */
bool versPascal(StringPtr dst, const char *texte, SInt32 longueur)
{
    // A missing text, or a length of zero or less, counts as the empty string and succeeds; only a
    // length above 255 is refused.
    if (!texte || longueur <= 0) {
        dst[0] = 0;
        return true;
    }
    // The length byte of a Pascal string holds at most 255. On refusal dst is not written at all,
    // so a caller that goes on must set it itself, as AtFillEstheticStyle does. The buffer needs
    // 256 bytes for the longest text.
    if (longueur > 255)
        return false;
    std::memcpy(dst + 1, texte, static_cast<std::size_t>(longueur));
    dst[0] = static_cast<unsigned char>(longueur);
    return true;
}

// The shared null test of the accessors: it reports the message and answers false, and the caller
// then picks its own neutral result, such as 0, nullptr or an empty string.
bool verifie(AttributT *at, const char *message)
{
    if (!at)
        TxPutErrorMessage(message);
    return at != nullptr;
}

// The answer is normalised to 1 or 0 wherever the bit lies in flags, so a high bit never reaches
// the caller as a large or negative SInt16. A null attribute is reported and answers 0, the same
// as a clear bit.
SInt16 drapeau(AttributT *at, UInt16 bit, const char *message)
{
    return verifie(at, message) && (at->flags & bit) ? 1 : 0;
}

/* The owner's internal name, for the lines that name the object type. */
const unsigned char *nomDuType(AttributT *at)
{
    // An attribute not yet tied to an object type yields this shared empty Pascal string, so
    // callers can pass the result on without a null test.
    static const unsigned char vide[1] = {0};
    return at->typeObjet ? at->typeObjet->nomType : vide;
}

// The attribute must not be null here, since its name is read for the message. An attribute
// without an owner is accepted, through the empty string of nomDuType.
void refuserLigne(const char *fonction, AttributT *at)
{
    const unsigned char *type = nomDuType(at);
    FmErreur("%s:line too long, attribute %s of type %s not written", fonction, NomMessage(at->nom).c_str(), NomMessage(type).c_str());
}

/* Common entry of the writers: the to-save test and the arguments. */
bool aEcrire(AttributT *at, McWriterProc ecrivain, const char *fonction, OSErr *resultat)
{
    *resultat = noErr;
    // AtGetToSave answers 0 both for a null attribute and for one that is not to be saved. The
    // inner test separates them: null gives paramErr, while not to be saved leaves noErr, so the
    // writers return success without writing a line. Past this point the attribute is known not to
    // be null.
    if (!AtGetToSave(at)) {
        if (!at)
            *resultat = paramErr;
        return false;
    }
    if (!ecrivain) {
        FmErreur("%s:writer==NULL", fonction);
        *resultat = paramErr;
        return false;
    }
    // The lines name the object type, so an attribute must have gone through AtSetTypeObjet before
    // it can be written; creation does not set the owner.
    if (!at->typeObjet) {
        FmErreur("%s:pTypeObjet==NULL", fonction);
        *resultat = paramErr;
        return false;
    }
    return true;
}

/* The attribute part of an AU line: the class and the line mode, or empty
 * fields. The class is written whenever it is not empty, also with a line
 * mode of 0, so that the rule reads back the same. */
void ajouterAttributAU(LigneDefinition &ligne, ConstStr255Param classe, UInt32 mode)
{
    // Only the low 16 bits of the mode are written. A mode of 0x10002 gives 2, and 0x10000 gives 0
    // and is handled as no mode.
    UInt16 m = static_cast<UInt16>(mode & 0xFFFF);
    // Each branch writes exactly two commas, so the fields after this part keep their rank. Class
    // A with mode 3 gives the name then ",3,"; class A with mode 0 gives the name then ",,"; an
    // empty class with mode 0 gives ",," alone.
    if (m != 0) {
        ligne.ajouteNom(classe);
        ligne.ajoute(",%u,", m);
    } else if (classe[0] != 0) {
        ligne.ajouteNom(classe);
        ligne.ajoute(",,");
    } else {
        ligne.ajoute(",,");
    }
}

} // namespace

/* ---- Creation and deletion ----------------------------------------------- */

AttributT *AtCreerAttributT(ConstStr255Param nom, const char *nomExterne, SInt32 lgNomExterne, const char *nomClasse,
                            SInt32 lgNomClasse, const char *libDefaut, SInt32 lgLibDefaut, UInt16 reglageCreation,
                            UInt16 flags)
{
    if (!nom) {
        TxPutErrorMessage("At CreerAttributT:pNom==NULL");
        return nullptr;
    }
    // The three texts are converted before anything is allocated, so a text that is too long is
    // refused with nothing to release. Nothing is truncated: one text over 255 characters refuses
    // the whole attribute.
    Str255 externe, classe, defaut;
    if (!versPascal(externe, nomExterne, lgNomExterne) || !versPascal(classe, nomClasse, lgNomClasse) ||
        !versPascal(defaut, libDefaut, lgLibDefaut)) {
        FmErreur("At CreerAttributT:a name or default value of %s is longer than 255", NomMessage(nom).c_str());
        return nullptr;
    }
    if (!SqIsMemoryAvailable())
        return nullptr;
    AttributT *at = static_cast<AttributT *>(FmCalloc(1, sizeof(AttributT)));
    if (!at) {
        TxPutErrorMessage("At CreerAttributT:MyCALLOC=NULL");
        return nullptr;
    }
    at->styles = CreerListe();
    // The attribute is handed out only with a style list that has its default style; when either
    // step fails, both the list and the record are released and the caller gets nullptr.
    if (!at->styles || !StInitEsthetic(at->styles, kPoliceDefaut, kTailleDefaut, 0, kHauteurDefaut, kCouleurDefaut)) {
        DetruireListe(at->styles);
        std::free(at);
        return nullptr;
    }
    StrPCpy(at->nom, nom);
    StrPCpy(at->nomExterne, externe);
    StrPCpy(at->nomClasse, classe);
    // Here the pointer decides, not the length: a non-null text of length 0 counts as a default
    // value that is empty. AtSetLibDefaut decides by the length instead, so an empty string given
    // there means no default.
    at->aDefaut = libDefaut ? 1 : 0;
    StrPCpy(at->libDefaut, defaut);
    at->reglageCreation = reglageCreation;
    at->flags = flags;
    // The starting label position, 13 up and 3 to the left since v grows downwards in QuickDraw.
    // AtFillEsthetic and AtSetDefaultPos replace it.
    at->posDefaut.v = -13;
    at->posDefaut.h = -3;
    at->dejaPris = 0;
    return at;
}

void AtDelAttributT(AttributT *at)
{
    if (!at) {
        TxPutErrorMessage("AtDelAttributT:pAttribT==NULL");
        return;
    }
    /* The styles belong to their attribute type and go with it. */
    if (Liste *styles = at->styles) {
        // Each style leaves the list before it is freed, so the list never holds a dead pointer,
        // and taking the first one again each time avoids walking a list that is being changed.
        // The owning TypeObjet is not touched: it still has to drop its own reference to this
        // attribute.
        while (void *s = ListePremier(styles)) {
            EnleveElement(styles, s);
            std::free(s);
        }
        DetruireListe(styles);
    }
    std::memset(at, 0, sizeof *at);
    std::free(at);
}

/* ---- Esthetics ------------------------------------------------------------ */

void AtFillEsthetic(AttributT *at, const char *, SInt32, SInt16 size, SInt16 face, SInt16 lineHeight,
                    SInt16 justification, const SInt16 reglages[6], SInt16 couleurDefaut, SInt16 reglage7,
                    SInt16 inObject, SInt16 h, SInt16 v, SInt16 reglage8, UInt32 bordure, SInt16 reglage9,
                    UInt16 flagsHauts)
{
    if (!verifie(at, "At FillEsthetic:pAttribT==NULL"))
        return;
    // The font name of the line is not used, as its unnamed parameter shows; kPoliceET is taken
    // instead. The colour goes to two places: the default style and, below, the couleurDefaut
    // field, which is the one AtTransET writes back.
    StSetDefault(at->styles, kPoliceET, size, face, lineHeight, couleurDefaut);
    at->justification = justification;
    // A null array keeps the settings the attribute already has. Otherwise it must hold all six
    // values.
    if (reglages)
        std::memcpy(at->reglages, reglages, sizeof at->reglages);
    at->couleurDefaut = couleurDefaut;
    at->reglage7 = reglage7;
    at->inObject = inObject;
    at->posDefaut.h = h;
    at->posDefaut.v = v;
    at->reglage8 = reglage8;
    at->bordure = bordure;
    at->reglage9 = reglage9;
    // The bits are added, never replaced, so the flags given at creation by the AT line survive
    // the ET line. This call cannot clear a flag.
    at->flags |= flagsHauts;
}

bool AtFillEstheticStyle(AttributT *at, UInt16 stID, const char *police, SInt32 lgPolice, SInt16 size, SInt16 face,
                         SInt16 lineHeight, UInt16 c1, UInt16 c2, UInt16 c3)
{
    if (!verifie(at, "At FillEstheticStyle:pAttribT==NULL"))
        return false;
    Str255 nom;
    // A font name that does not fit is reported and then treated as empty; the style is still
    // processed. Setting the length to 0 is needed because versPascal leaves nom unwritten when it
    // refuses.
    if (!versPascal(nom, police, lgPolice)) {
        TxPutErrorMessage("At FillEstheticStyle:unknown default font name");
        nom[0] = 0;
    }
    SInt16 numero = 0;
    GetFNum(nom, &numero);
    // Number 0 is ambiguous: it is the system font, and also what GetFNum gives for a name it does
    // not know. Comparing with the name of font 0 tells the two apart. The message does not stop
    // the call, and the style goes on with number 0.
    if (numero == 0) {
        Str255 systeme;
        systeme[0] = 0;
        GetFontName(0, systeme);
        if (!StrPCmp(nom, systeme))
            TxPutErrorMessage("At FillEstheticStyle:unknown default font name");
    }
    /* A style that no save could write back is not taken: the formalism
     * would hold what no save can keep. */
    if (!StEYEcrivable(at->nom, nomDuType(at), stID, numero, size, face, lineHeight, c1, c2, c3)) {
        FmErreur("At FillEstheticStyle:EY line too long to be saved, style %d of attribute %s refused", stID,
                 NomMessage(at->nom).c_str());
        return false;
    }
    // A style handed back by StFillEstheticStyle is passed on together with its attribute to
    // DrAddTranscodeStyle.
    if (WaitStyle *attente = StFillEstheticStyle(at->styles, stID, numero, size, face, lineHeight, c1, c2, c3))
        DrAddTranscodeStyle(at, attente);
    // True also when a style was passed on just above. False is kept for a null attribute and for
    // a style whose EY line could not be written.
    return true;
}

void AtSetFontInfo(AttributT *at, SInt16 font, SInt16 size, SInt16 face, SInt16 lineHeight)
{
    if (verifie(at, "At SetFontInfo:pAttribT==NULL"))
        StChangeDefault(at->styles, font, size, face, lineHeight);
}

void AtGetFontInfo(SInt16 *font, SInt16 *size, SInt16 *face, SInt16 *lineHeight, AttributT *at)
{
    if (!at)
        TxPutErrorMessage("At GetFontInfo:pAttribT==NULL");
    // Unlike the other getters, this one goes on after reporting a null attribute: StGetDefault is
    // called with a null list, and the four results are whatever it gives in that case.
    StGetDefault(font, size, face, lineHeight, at ? at->styles : nullptr);
}

/* ---- Accessors ------------------------------------------------------------ */

void AtSetDefaultPos(AttributT *at, Point pos)
{
    if (verifie(at, "At SetDefaultPos:pAttribT==NULL"))
        at->posDefaut = pos;
}

void AtGetDefaultPos(Point *pos, AttributT *at)
{
    // A null destination returns silently, while a null attribute is reported and still fills the
    // destination with a neutral value, here (0, 0). The name getters below follow the same
    // pattern with an empty string, so their callers never read an unset buffer.
    if (!pos)
        return;
    if (verifie(at, "At GetDefaultPos:pAttribT==NULL"))
        *pos = at->posDefaut;
    else
        *pos = {0, 0};
}

SInt16 AtGetDefaultJust(AttributT *at)
{
    return verifie(at, "At GetDefaultJust:pAttribT==NULL") ? at->justification : 0;
}

UInt32 AtGetBordure(AttributT *at)
{
    return verifie(at, "At GetBordure:pAttribT==NULL") ? at->bordure : 0;
}

SInt16 AtGetInObject(AttributT *at)
{
    return verifie(at, "At GetInObject:pAttribT==NULL") ? at->inObject : 0;
}

// Tells whether there is a default value, as 1 or 0; the text itself comes from AtGetLibDefaut.
SInt16 AtGetValeurDefaut(AttributT *at)
{
    return verifie(at, "At GetValeurDefaut:pAttribT==NULL") ? at->aDefaut : 0;
}

SInt16 AtGetDejaPris(AttributT *at)
{
    return verifie(at, "AtGetDejaPris:pAttribT==NULL") ? at->dejaPris : 0;
}

void AtSetDejaPris(AttributT *at, UInt8 pris)
{
    if (verifie(at, "AtSetDejaPris:pAttribT==NULL"))
        at->dejaPris = pris;
}

Liste *AtGetListeStyles(AttributT *at)
{
    // This is the attribute's own list, not a copy: it must not be freed by the caller, and it
    // dies with the attribute in AtDelAttributT.
    return verifie(at, "At GetListeStyles:pAttribT==NULL") ? at->styles : nullptr;
}

TypeObjet *AtGetTypeObjet(AttributT *at)
{
    return verifie(at, "At GetTypeObjet:pAttribT==NULL") ? at->typeObjet : nullptr;
}

void AtSetTypeObjet(AttributT *at, TypeObjet *type)
{
    if (verifie(at, "At SetTypeObjet:pAttribT==NULL"))
        at->typeObjet = type;
}

void AtSetNomExterneAttribut(AttributT *at, ConstStr255Param nom)
{
    if (verifie(at, "At SetNomExterneAttribut:pAttribT==NULL") && nom)
        StrPCpy(at->nomExterne, nom);
}

void AtGetNomAttribut(StringPtr dst, AttributT *at)
{
    // The buffer must have room for the length byte and the whole name, up to 256 bytes for a full
    // Pascal string, as no size is passed.
    if (!dst)
        return;
    if (verifie(at, "At GetNomAttribut:pAttribT==NULL"))
        StrPCpy(dst, at->nom);
    else
        dst[0] = 0;
}

void AtGetNomExterneAttribut(StringPtr dst, AttributT *at)
{
    if (!dst)
        return;
    if (verifie(at, "At GetNomExterneAttribut:pAttribT==NULL"))
        StrPCpy(dst, at->nomExterne);
    else
        dst[0] = 0;
}

void AtGetNomClasse(StringPtr dst, AttributT *at)
{
    if (!dst)
        return;
    if (verifie(at, "At GetNomClasse:pAttribT==NULL"))
        StrPCpy(dst, at->nomClasse);
    else
        dst[0] = 0;
}

void AtSetLibDefaut(AttributT *at, ConstStr255Param lib)
{
    if (!verifie(at, "At SetLibDefaut:pAttribT==NULL") || !lib)
        return;
    StrPCpy(at->libDefaut, lib);
    // An empty string withdraws the default: AtGetLibDefaut then answers an empty string and
    // composerAT leaves the field blank.
    at->aDefaut = lib[0] > 0 ? 1 : 0;
}

void AtGetLibDefaut(StringPtr dst, AttributT *at)
{
    if (!dst)
        return;
    if (verifie(at, "At GetLibDefaut:pAttribT==NULL") && at->aDefaut)
        StrPCpy(dst, at->libDefaut);
    else
        dst[0] = 0;
}

SInt16 AtGetInteractive(AttributT *at)
{
    return drapeau(at, kAtInteractif, "At GetInteractive:pAttribT==NULL");
}

SInt16 AtGetTransmit(AttributT *at)
{
    return drapeau(at, kAtTransmit, "At GetTransmit:pAttribT==NULL");
}

// This flag governs the saving of the AT, ET and EY lines, since aEcrire tests it first;
// AtLignesEcrivables uses it as well.
SInt16 AtGetToSave(AttributT *at)
{
    return drapeau(at, kAtASauvegarder, "At GetToSave:pAttribT==NULL");
}

SInt16 AtGetNoModif(AttributT *at)
{
    return drapeau(at, kAtNonModifiable, "At GetNoModif:pAttribT==NULL");
}

SInt16 AtIsNomi(AttributT *at)
{
    return drapeau(at, kAtNomi, "At IsNomi:pAttribT==NULL");
}

SInt16 AtIsVersion(AttributT *at)
{
    return drapeau(at, kAtVersion, "At IsVersion:pAttribT==NULL");
}

SInt16 AtIsTexteWindow(AttributT *at)
{
    return drapeau(at, kAtTexteWindow, "At IsTexteWindow:pAttribT==NULL");
}

SInt16 AtIsDrawn(AttributT *at)
{
    return drapeau(at, kAtAffichable, "At IsDrawn:pAttribT==NULL");
}

SInt16 AtIsComment(AttributT *at)
{
    return drapeau(at, kAtCommentaire, "At IsComment:pAttribT==NULL");
}

SInt16 AtOnlyOneLine(AttributT *at)
{
    return drapeau(at, kAtUneLigne, "At OnlyOneLine:pAttribT==NULL");
}

SInt16 AtGetEsthTrans(AttributT *at)
{
    return drapeau(at, kAtEsthTrans, "At GetEsthTrans:pAttribT==NULL");
}

SInt16 AtGetNoDelete(AttributT *at)
{
    return drapeau(at, kAtNoDelete, "At GetNoDelete:pAttribT==NULL");
}

void AtSetNomiProp(AttributT *at, SInt16 prop)
{
    if (!verifie(at, "AtSetNomiProp:pAttribT==NULL"))
        return;
    // The codes are those AtGetNomiProp answers. Only code 2 clears anything, and it clears only
    // kAtNomi; codes 3 and 4 add their bit beside those already set. After 1 and then 3, both
    // kAtNomi and kAtVersion are set and the getter answers 3.
    switch (prop) {
    case 1:
        at->flags |= kAtNomi;
        break;
    case 2:
        at->flags &= static_cast<UInt16>(~kAtNomi);
        break;
    case 3:
        at->flags |= kAtVersion;
        break;
    case 4:
        at->flags |= kAtTexteWindow;
        break;
    default:
        TxPutErrorMessage("AtSetNomiProp unknown second parameter");
        break;
    }
}

SInt16 AtGetNomiProp(AttributT *at)
{
    if (!verifie(at, "AtGetNomiProp:pAttribT==NULL"))
        return 0;
    // Several of these bits may be set together, so the order of the tests is a priority: text
    // window, then version, then naming. With none of the three the answer is 2, never 0, which is
    // kept for a null attribute.
    if (at->flags & kAtTexteWindow)
        return 4;
    if (at->flags & kAtVersion)
        return 3;
    if (at->flags & kAtNomi)
        return 1;
    return 2;
}

void AtTraceBool(char *tampon, std::size_t taille, AttributT *at)
{
    if (!tampon || taille == 0) {
        TxPutErrorMessage("AtTraceBool:pBuffer==NULL");
        return;
    }
    if (!verifie(at, "AtTraceBool:pAttribT==NULL"))
        return;
    // The words are appended to what the buffer already holds, so the caller must have put a C
    // string there, if only an empty one.
    std::size_t n = strnlen(tampon, taille);
    if (n == taille) /* not a C string within its buffer: leave it alone */
        return;
    auto ajoute = [&](const char *mot) {
        std::size_t lg = std::strlen(mot);
        // A word that does not fit with its final zero is dropped whole, never cut, and later
        // words are still tried. With taille 20 and 5 characters present, ", interactif" (12)
        // needs 18 and goes in, making 17; ", transmit" (10) would need 28 and is dropped; the
        // final "." needs 19 and still fits.
        if (n + lg + 1 > taille)
            return;
        std::memcpy(tampon + n, mot, lg);
        n += lg;
        tampon[n] = '\0';
    };
    // The bound must match the size of kMots. The highest bit, 0x8000, has no word and leaves no
    // trace.
    for (unsigned i = 0; i < 15; i++)
        ajoute(at->flags & (1u << i) ? kMots[i].mis : kMots[i].absent);
    ajoute(".");
}

/* ---- Definition lines ----------------------------------------------------- */

namespace {

/* The fields of an ET line after the names, in the writer's order. */
struct ChampsET {
    // Holding the values apart from the attribute lets one composer serve two uses: AtTransET
    // fills them from the attribute, and AtLignesEcrivables fills them with extreme values to
    // measure the line. Here h comes before v, the reverse of a Point.
    SInt16 size, face, lineHeight, justification, reglages[6], couleur, reglage7, inObject, h, v, reglage8;
    UInt32 bordure;
    SInt16 reglage9;
    UInt16 flags;
};

// The type name is a parameter, not read from the attribute, so that AtLignesEcrivables can try a
// name the owner does not bear.
void composerAT(AttributT *at, ConstStr255Param nomType, LigneDefinition &ligne)
{
    ligne.ajoute("AT(");
    ligne.ajouteNom(at->nom);
    ligne.ajoute(",-2,");
    ligne.ajouteNom(at->nomExterne);
    ligne.ajoute(",");
    ligne.ajouteNom(at->nomClasse);
    ligne.ajoute(",");
    ligne.ajouteNom(nomType);
    ligne.ajoute(",");
    // Without a default value nothing stands between the two commas, so the fields that follow
    // keep their rank.
    if (at->aDefaut)
        ligne.ajouteNom(at->libDefaut);
    // Only the flags under kAtMasqueAT go in this line. AtTransET writes the remaining ones, so
    // the two lines together carry the whole word.
    ligne.ajoute(",%d,%d)", at->reglageCreation, at->flags & kAtMasqueAT);
}

void composerET(AttributT *at, ConstStr255Param nomType, ConstStr255Param police, const ChampsET &c,
                LigneDefinition &ligne)
{
    ligne.ajoute("ET(-2,");
    ligne.ajouteNom(at->nom);
    ligne.ajoute(",");
    ligne.ajouteNom(nomType);
    ligne.ajoute(",");
    ligne.ajouteNom(police);
    // The format and its arguments must change together, in the order the fields are read back:
    // sixteen signed values, the border as an unsigned 32-bit number, then two more. The flags are
    // promoted to int from an unsigned 16-bit value, so they print as 0 to 65535 and never
    // negative.
    ligne.ajoute(",%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%" PRIu32 ",%d,%d)", c.size, c.face, c.lineHeight,
                 c.justification, c.reglages[0], c.reglages[1], c.reglages[2], c.reglages[3], c.reglages[4],
                 c.reglages[5], c.couleur, c.reglage7, c.inObject, c.h, c.v, c.reglage8, c.bordure, c.reglage9,
                 c.flags);
}

} // namespace

OSErr AtTransAT(AttributT *at, McWriterProc ecrivain, MContext *contexte)
{
    OSErr resultat;
    // A false here covers both outcomes, nothing to save and bad arguments; resultat already holds
    // noErr or paramErr accordingly.
    if (!aEcrire(at, ecrivain, "At TransAT", &resultat))
        return resultat;
    LigneDefinition ligne;
    composerAT(at, nomDuType(at), ligne);
    // The line is composed in full and measured before the writer is called, so a line that is too
    // long is reported and leaves no partial text in the output.
    if (ligne.tropLongue()) {
        refuserLigne("At TransAT", at);
        return paramErr;
    }
    ecrivain(contexte, ligne.texte(), ligne.longueur());
    return noErr;
}

OSErr AtTransET(AttributT *at, McWriterProc ecrivain, MContext *contexte)
{
    OSErr resultat;
    if (!aEcrire(at, ecrivain, "At TransET", &resultat))
        return resultat;
    SInt16 font = 0;
    ChampsET c{};
    StGetDefault(&font, &c.size, &c.face, &c.lineHeight, at->styles);
    /* Reading an ET line gives the style the font of number 3 whatever
     * font the line names. An attribute that no ET line has set (its
     * justification still 0) and whose font was changed since would lose
     * that font at the next open, and the model would save to another
     * text: its line names the font the reader gives. */
    if (at->justification == 0)
        font = kPoliceET;
    Str255 police;
    // The length is cleared first so that a number without a font can be recognised by a name
    // still empty. The line is then written all the same, with an empty font field.
    police[0] = 0;
    GetFontName(font, police);
    if (police[0] == 0)
        TxPutErrorMessage("At TransET: unknown font number");
    /* An attribute that no ET line has set has no justification of its
     * own (0): it is written as left, which is where its labels stand and
     * what the reader takes without complaint. */
    c.justification = at->justification;
    // Any value outside the range from left to right falls back to left, in the line only; the
    // attribute keeps its own value.
    if (c.justification < kJustGauche || c.justification > kJustDroite)
        c.justification = kJustGauche;
    std::memcpy(c.reglages, at->reglages, sizeof c.reglages);
    c.couleur = at->couleurDefaut;
    c.reglage7 = at->reglage7;
    c.inObject = at->inObject;
    c.h = at->posDefaut.h;
    c.v = at->posDefaut.v;
    c.reglage8 = at->reglage8;
    c.bordure = at->bordure;
    c.reglage9 = at->reglage9;
    // The complement of the mask used by composerAT, so no flag is written in both lines.
    c.flags = at->flags & static_cast<UInt16>(~kAtMasqueAT);
    LigneDefinition ligne;
    composerET(at, nomDuType(at), police, c, ligne);
    if (ligne.tropLongue()) {
        refuserLigne("At TransET", at);
        return paramErr;
    }
    ecrivain(contexte, ligne.texte(), ligne.longueur());
    return noErr;
}

Boolean AtLignesEcrivables(AttributT *at, ConstStr255Param nomType)
{
    // When no line would be written, none can be too long, hence true. A null argument falls in
    // the same case and is not reported.
    if (!at || !nomType || !AtGetToSave(at))
        return true;
    LigneDefinition at_;
    composerAT(at, nomType, at_);
    /* The ET line with the widest fields any ET line may give it, in the
     * longer name of the fonts its default style may have. */
    Str255 police, autre;
    police[0] = autre[0] = 0;
    SInt16 font = 0, size = 0, face = 0, lineHeight = 0;
    StGetDefault(&font, &size, &face, &lineHeight, at->styles);
    GetFontName(font, police);
    GetFontName(kPoliceET, autre);
    ChampsET large{};
    // INT16_MIN prints as -32768, six characters, the widest an SInt16 can be. The seventeen such
    // fields take 102 characters, the border 10 as 4294967295 and the flags 5 as 65535: 117 before
    // the commas. An ET line that passes with these values passes with any others.
    large.size = large.face = large.lineHeight = large.justification = large.couleur = large.reglage7 =
        large.inObject = large.h = large.v = large.reglage8 = large.reglage9 = INT16_MIN;
    for (SInt16 &r : large.reglages)
        r = INT16_MIN;
    large.bordure = UINT32_MAX;
    large.flags = UINT16_MAX;
    LigneDefinition et;
    // AtTransET may name either the current font or kPoliceET, depending on the justification, so
    // the longer of the two names is measured.
    composerET(at, nomType, autre[0] > police[0] ? autre : police, large, et);
    return !at_.tropLongue() && !et.tropLongue();
}

OSErr AtTransEY(AttributT *at, McWriterProc ecrivain, MContext *contexte)
{
    OSErr resultat;
    if (!aEcrire(at, ecrivain, "At TransEY", &resultat))
        return resultat;
    // The styles write their own EY lines; this function only adds the common checks and the names
    // of the attribute and its type.
    return StTransEY(at->styles, at->nom, nomDuType(at), ecrivain, contexte);
}

OSErr AtTransAU(MContext *contexte, McWriterProc ecrivain, ConstStr255Param classeC, ConstStr255Param classeDep,
                ConstStr255Param classeAttDep, UInt32 modeDep, ConstStr255Param classeArr,
                ConstStr255Param classeAttArr, UInt32 modeArr)
{
    if (!ecrivain || !classeC || !classeDep || !classeAttDep || !classeArr || !classeAttArr) {
        TxPutErrorMessage("At TransAU:argument==NULL");
        return paramErr;
    }
    Formalism *formalism = McGetFormalism(contexte);
    if (!formalism) {
        TxPutErrorMessage("At TransAU:pFormalism==NULL");
        return paramErr;
    }
    Liste *types = MFGetListeTypeObjet(formalism);
    TypeObjet *connecteur = CfGetNamedClasse(classeC, types);
    TypeObjet *depart = CfGetNamedClasse(classeDep, types);
    TypeObjet *arrivee = CfGetNamedClasse(classeArr, types);
    if (!connecteur || !depart || !arrivee) {
        // Names the first class not found, in the order connector, start, end.
        ConstStr255Param inconnue = !connecteur ? classeC : !depart ? classeDep : classeArr;
        FmErreur("At TransAU:unknown class %s, connection rule not written", NomMessage(inconnue).c_str());
        // An unknown class is reported and its rule left out, but the answer is noErr so that the
        // caller does not take it for a failed write. A null argument or a line that is too long
        // gives paramErr.
        return noErr;
    }
    // A rule with either end flagged kCfNonSauve is skipped without a message. The lookups come
    // first because this test reads both types.
    if ((CfGetImportance(depart) & kCfNonSauve) || (CfGetImportance(arrivee) & kCfNonSauve))
        return noErr;
    LigneDefinition ligne;
    ligne.ajoute("AU(-2,");
    ligne.ajouteNom(classeC);
    ligne.ajoute(",");
    ligne.ajouteNom(classeDep);
    ligne.ajoute(",");
    ajouterAttributAU(ligne, classeAttDep, modeDep);
    // No comma is needed before this name, as ajouterAttributAU ends with one. With names shown
    // bare, connector C from D without an attribute to E with class A and mode 2 gives
    // AU(-2,C,D,,,E,A,2,).
    ligne.ajouteNom(classeArr);
    ligne.ajoute(",");
    ajouterAttributAU(ligne, classeAttArr, modeArr);
    ligne.ajoute(")");
    if (ligne.tropLongue()) {
        FmErreur("At TransAU:line too long, connection rule of %s not written", NomMessage(classeC).c_str());
        return paramErr;
    }
    ecrivain(contexte, ligne.texte(), ligne.longueur());
    return noErr;
}
