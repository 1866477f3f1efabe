/* The formalism-definition commands: object types (OB), their attribute
 * types (AT), the attributes' text esthetics (ET) and styles (EY), removal
 * (SO), connection rules (AU) and the end of a formalism (FA), which gives
 * every node-like and arc type a comment attribute.
 *
 * Every refusal happens before anything is created, so that a refused line
 * leaves the formalism as it was. */
#include "editor/protocol/definition.h"

#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/esthetic.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/pstring.h"
#include "editor/model/suppression.h"
#include "editor/model/typeobjet.h"
#include "editor/model/voisins.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/reception.h"
#include "editor/shell/debug.h"

#include <cstdio>
#include <string>
#include <cstring>
#include <vector>

namespace {

/* The type named by the last accepted OB line, and whether AT lines may
 * follow (the result of the last OB line). */
TypeObjet *g_typeCourant = nullptr;
// CcAT tests this before it reads a single argument, so an attribute line that follows a refused
// object line cannot land on an earlier type. CcET and CcSO do not test it, and CcFA raises it for
// a moment around the lines it generates.
bool g_attributAttendu = false;

/* A definition left in the middle (a link dropped, a file read stopped)
 * keeps its current type; the formalism that owns it may be freed before
 * the next short-form line arrives. */
void oublierFormalism(Formalism *formalism)
{
    // Only the formalism that holds the current type may clear it, so freeing another formalism in
    // the middle of a definition leaves the definition running. Pointer and flag go down together,
    // since an AT line without a type name resolves to that pointer.
    if (g_typeCourant && ChercheElement(MFGetListeTypeObjet(formalism), g_typeCourant)) {
        g_typeCourant = nullptr;
        g_attributAttendu = false;
    }
}
// The comma expression registers the hook while this unit's globals are initialised and then
// yields true; the constant exists only to give the call a place to run. Both globals the hook
// touches have constant initialisers, so they are ready by then.
const bool g_oubliInscrit = (MFAjouteOubli(oublierFormalism), true);

// Longest definition line CcFA will generate. Its buffers are larger than this, so that an
// overlong line is composed whole, measured and refused instead of being cut short.
constexpr std::size_t kLigneMax = 255;

/* ---- Formalism traces --------------------------------------------------------
 * With the Debug menu's "Debug formalism" on, each definition that was taken
 * prints one console line saying what it made, so that a formalism that
 * draws wrongly can be followed line by line. */

void ajouter(std::string &t, CaChaine c)
{
    if (c.texte && c.longueur > 0)
        t.append(c.texte, static_cast<std::size_t>(c.longueur));
}

// A Pascal string keeps its length in byte 0 and its characters from byte 1, with no terminator to
// rely on, hence the explicit length.
void ajouter(std::string &t, ConstStr255Param p)
{
    t.append(reinterpret_cast<const char *>(p + 1), p[0]);
}

/* "CcAT Place->" or "CcAT current->" when the line named no type. */
std::string debutTrace(const char *commande, CaChaine nomType)
{
    std::string t = commande;
    if (nomType.texte && nomType.longueur > 0) {
        t += ' ';
        ajouter(t, nomType);
    } else {
        t += " current";
    }
    t += "->";
    return t;
}

// The bits are tested independently, so several words may follow one another: an importance of 6
// prints " syntaxique interactif". A bit outside the table prints nothing.
void traceImportance(std::string &t, SInt32 importance)
{
    static const struct {
        SInt32 bit;
        const char *mot;
    } mots[] = {{2, " syntaxique"}, {4, " interactif"}, {8, " non sauve"}, {16, " non transmis"}};
    for (const auto &m : mots)
        if (importance & m.bit)
            t += m.mot;
}

/* The place of a label inside its object is one flag of nine, from the
 * top left (256) to the bottom right (1); none puts it outside. */
void tracePosition(std::string &t, SInt32 dansObjet)
{
    static const char *const zones[9] = {", POS_HautGauche",  ", POS_HautMilieu", ", POS_HautDroite",
                                         ", POS_MilieuGauche", ", POS_Milieu",     ", POS_MilieuDroite",
                                         ", POS_BasGauche",    ", POS_BasMilieu",  ", POS_BasDroite"};
    // The whole value must equal one flag. 16 is 256 shifted by 4 and gives POS_Milieu, while 0 or
    // a mix such as 272 matches no zone and falls through to "hors objet".
    for (int i = 0; i < 9; i++)
        if (dansObjet == (256 >> i)) {
            t += zones[i];
            return;
        }
    t += ", hors objet";
}

void traceBordure(std::string &t, UInt32 bordure)
{
    if (bordure & 1)
        t += ", bordure au dessus";
    if (bordure & 2)
        t += ", bordure en dessous";
    if (bordure & 4)
        t += ", bordure entre lignes";
    // The raw number appears only when none of the three named bits is set: 8 prints ", bordure
    // 8", whereas 9 prints just the words for bit 1.
    if (bordure == 0) {
        t += ", pas de bordure";
    } else if (!(bordure & 7)) {
        /* Bits the words do not name are shown as they came. */
        char nombre[32];
        std::snprintf(nombre, sizeof nombre, ", bordure %lu", static_cast<unsigned long>(bordure));
        t += nombre;
    }
}


/* A counted string as a Pascal string; false when it is longer than 255. */
bool versPascal(Str255 dst, CaChaine c)
{
    // A missing optional field becomes an empty Pascal string and counts as success, so callers
    // convert every field of a line without first testing which ones were given.
    if (!c.texte || c.longueur <= 0) {
        dst[0] = 0;
        return true;
    }
    if (c.longueur > 255)
        return false;
    // The cast cannot lose anything here: the length is between 1 and 255 after the two tests
    // above. On the refusal path dst is left unwritten, so a caller must not read it after false.
    dst[0] = static_cast<UInt8>(c.longueur);
    std::memcpy(dst + 1, c.texte, static_cast<std::size_t>(c.longueur));
    return true;
}

// Finds the list in which type names are looked up. While a file is being read the context's own
// formalism is used and no window is needed; otherwise the list comes from the sheet shown in the
// context's window, and without a window the caller's message is printed and null returned.
Liste *typesDuContexte(MContext *contexte, const char *sansVue)
{
    if (g_CommandFrom == kFromFile)
        return MFGetListeTypeObjet(McGetFormalism(contexte));
    Fenetre *vue = McGetFenetre(contexte);
    if (!vue) {
        TxPutErrorMessage(sansVue);
        return nullptr;
    }
    return FeGetListeTypeObjet(FnGetFeuille(vue));
}

/* A type by name, or the current type when no name is given. */
TypeObjet *retrouverType(MContext *contexte, CaChaine nom)
{
    if (!nom.texte || nom.longueur <= 0)
        return g_typeCourant;
    Str255 p;
    // A name too long for a Pascal string gives the same null as an unknown one, so callers report
    // both as a type that was not found.
    if (!versPascal(p, nom))
        return nullptr;
    Liste *types = typesDuContexte(contexte, "Ga RetrouveTypeObjet:no destination window !");
    return types ? CfGetNamedTypeObjet(p, types) : nullptr;
}

// Walk callback: the first integer argument carries the address of the caller's vector. That
// vector is a local of elementsDe, which outlives the walk that fills it.
std::intptr_t noter(void *donnee, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                    std::intptr_t, std::intptr_t, std::intptr_t)
{
    reinterpret_cast<std::vector<void *> *>(v)->push_back(donnee);
    return 0;
}

/* The elements of a list, read before anything changes it. */
std::vector<void *> elementsDe(Liste *liste)
{
    // A null list gives an empty vector, so CcFA can loop over a type's attributes without testing
    // whether it has a list.
    std::vector<void *> v;
    if (liste)
        ParcoursListe(liste, noter, reinterpret_cast<std::intptr_t>(&v));
    return v;
}

/* ---- Argument reading ---------------------------------------------------- */

class Lecteur {
public:
    // Holds the address of the caller's cursor, not a copy, so each read continues where the last
    // one stopped. Callers chain the reads with && and the first failure ends the parsing.
    explicit Lecteur(const char **curseur) : c_(curseur) {}
    bool entier(SInt32 &v, bool optionnel = false) { return CaGetNumerique(c_, &v, optionnel); }
    bool chaine(CaChaine &s, bool optionnel = false) { return CaGetChaine(c_, &s.texte, &s.longueur, optionnel); }
    bool virgule() { return CaSauteVirgule(c_); }
    bool fermante() { return CaSauteFermante(c_); }
    // Passes the cursor by value and so only looks ahead; lireOB uses it to learn whether trailing
    // fields are present before trying to read them.
    bool estFermante() const { return CaIsFermante(*c_); }
    /* Integers each preceded by ",". */
    bool entiers(SInt32 *v, int n)
    {
        // On a failure the integers already read stay in v, so the array is meaningful only when
        // the result is true.
        for (int i = 0; i < n; i++)
            if (!virgule() || !entier(v[i]))
                return false;
        return true;
    }
    // The comma is required even when the string is optional: an absent field is written as two
    // commas in a row, as the empty default value in CcFA's generated AT line.
    bool chaineApres(CaChaine &s, bool optionnel = false) { return virgule() && chaine(s, optionnel); }

private:
    const char **c_;
};

SInt16 s16(SInt32 v)
{
    return static_cast<SInt16>(v);
}

/* ---- Attribute suppression ------------------------------------------------ */

struct Suppression {
    // Carries one removal request through the sheet walks: type and attribut say what to match,
    // and the two vectors receive what one sheet yields. The structure must stay alive until
    // nettoyerFeuilles returns, because the walkers get its address as an integer.
    TypeObjet *type;
    AttributT *attribut;        /* null: every attribute of the type */
    std::vector<Objet> textes;
    std::vector<Objet> objets;  /* objects of the type (whole-type removal) */
};

std::intptr_t noterTexte(void *donnee, std::intptr_t s, std::intptr_t, std::intptr_t, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Suppression *sup = reinterpret_cast<Suppression *>(s);
    Objet texte = static_cast<Objet>(donnee);
    AttributT *at = ObTEGetAttribT(texte);
    // A text without an attribute type is never collected. With a given attribute only its own
    // texts match; with none, a text matches when its attribute belongs to the type being removed.
    if (at && (sup->attribut ? at == sup->attribut : AtGetTypeObjet(at) == sup->type))
        sup->textes.push_back(texte);
    return 0;
}

std::intptr_t noterObjet(void *donnee, std::intptr_t s, std::intptr_t, std::intptr_t, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Suppression *sup = reinterpret_cast<Suppression *>(s);
    Objet objet = static_cast<Objet>(donnee);
    if (ObGetTypeObjet(objet) != sup->type)
        return 0;
    ObParcoursText(noterTexte, objet, s);
    // Removing a single attribute leaves the objects in place and takes only their texts; the
    // objects themselves are collected only when the whole type goes.
    if (!sup->attribut)
        sup->objets.push_back(objet);
    return 0;
}

/* Takes the texts (and, for a whole type, the objects) of the type out of
 * one sheet; the walk collects first so that nothing is deleted under it. */
std::intptr_t nettoyerFeuille(void *donnee, std::intptr_t s, std::intptr_t, std::intptr_t, std::intptr_t,
                              std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Feuille *feuille = static_cast<Feuille *>(donnee);
    Suppression *sup = reinterpret_cast<Suppression *>(s);
    // The same Suppression serves every sheet in turn. Without this reset the texts and objects
    // already deleted from the previous sheet would be handed to SuSupprime a second time.
    sup->textes.clear();
    sup->objets.clear();
    FeScanObjects(feuille, kFeMasqueBoites | kFeMasqueNoeuds | kFeMasquePorts | kFeMasqueArcs, noterObjet, s);
    Fenetre *vue = FeGetLastSelectedFenetre(feuille);
    // Texts go before the objects that carry them. In the other order, deleting an object could
    // leave its collected texts pointing at something already gone.
    for (Objet t : sup->textes)
        SuSupprime(&t, vue);
    for (Objet o : sup->objets)
        SuSupprime(&o, vue);
    return 0;
}

/* Every sheet of the context's document (and the context's own sheet, when
 * it has no document) loses what points to the type or attribute before
 * they are freed. */
void nettoyerFeuilles(MContext *contexte, Suppression &sup)
{
    if (Fichier *fichier = McGetFichier(contexte)) {
        /* The document's list of pages holds its sub-pages only. */
        if (Feuille *principale = FiGetMainPage(fichier))
            nettoyerFeuille(principale, reinterpret_cast<std::intptr_t>(&sup), 0, 0, 0, 0, 0, 0, 0);
        FiParcoursHierachicalPage(fichier, nettoyerFeuille, reinterpret_cast<std::intptr_t>(&sup));
        return;
    }
    if (Fenetre *vue = McGetFenetre(contexte))
        if (Feuille *f = FnGetFeuille(vue))
            nettoyerFeuille(f, reinterpret_cast<std::intptr_t>(&sup), 0, 0, 0, 0, 0, 0, 0);
}

/* ---- OB ------------------------------------------------------------------- */

const char *nomClasse(SInt32 classe)
{
    // CcOB uses the null result as its test for an unknown class, so a new class must be added
    // here as well as in lireOB and ccOB before its lines are accepted.
    switch (classe) {
    case kCfNoeud: return "Node";
    case kCfArc: return "Edge";
    case kCfSelecteur: return "Select";
    case kCfTexte: return "Text";
    case kCfPI: return "Inter";
    case kCfBoite: return "Box";
    case kCfPort: return "Port";
    default: return nullptr;
    }
}

// The defaults matter: selector, text and PI lines carry only a name, so their number and
// importance stay 0 and their other strings stay empty.
struct LigneOB {
    SInt32 classe = 0;
    SInt32 noType = 0;
    CaChaine nom{}, externe{}, classeNom{};
    SInt32 importance = 0;
    CaChaine boite{};           /* class 7: formalism of the sub-pages; class 8: box type */
    CaChaine portInterne{};
};

/* The fields after the class: by class, as the writers give them. */
bool lireOB(Lecteur &l, LigneOB &ob)
{
    switch (ob.classe) {
    case kCfSelecteur:
    case kCfTexte:
    case kCfPI:
        if (!l.chaineApres(ob.nom))
            return false;
        break;
    default:
        // For example, ",1,5:Place,,,2)" reads as number 1, name Place, no external name, no class
        // name and importance 2, and the closing parenthesis then skips the trailing fields.
        if (!(l.virgule() && l.entier(ob.noType) && l.chaineApres(ob.nom) && l.chaineApres(ob.externe, true) &&
              l.chaineApres(ob.classeNom, true) && l.virgule() && l.entier(ob.importance)))
            return false;
        break;
    }
    // Both trailing fields may be left off, which is why each is preceded by a look ahead. The
    // internal port can only come second, so a line that gives it without a box name still needs
    // the empty field before it.
    if (!l.estFermante()) {
        if (!l.chaineApres(ob.boite, true))
            return false;
        if (!l.estFermante() && !l.chaineApres(ob.portInterne, true))
            return false;
    }
    return l.fermante();
}

SInt16 ccOB(MContext *contexte, const LigneOB &ob)
{
    // An OB line does not add a type to the list. It looks up one the formalism already holds and
    // fills in its names, so a missing list or an unmatched class and number ends in the refusal
    // below.
    Liste *types = MFGetListeTypeObjet(McGetFormalism(contexte));
    TypeObjet *type = nullptr;
    Str255 nom;
    if (!versPascal(nom, ob.nom)) {
        TxPutErrorMessage("CcOB: name longer than 255 characters");
        return 0;
    }
    if (types) {
        // These three classes are found by class alone, as their lines carry no type number; the
        // others need class and number together.
        if (ob.classe == kCfSelecteur || ob.classe == kCfTexte || ob.classe == kCfPI)
            type = CfGetTypeObjet(types, static_cast<UInt32>(ob.classe));
        else
            type = CfGetClasseType(types, static_cast<UInt32>(ob.classe), s16(ob.noType));
    }
    if (!type) {
        std::string t = "# Lorvo cannot draw the object ";
        t.append(reinterpret_cast<const char *>(nom + 1), nom[0]);
        t += " type no";
        AfficheNb(t.c_str(), ob.noType);
        return 0;
    }
    Str255 externe, classe, boite, portInterne;
    // All the strings are converted before any setter runs, so that one overlong field refuses the
    // line without leaving the type half changed.
    if (!versPascal(externe, ob.externe) || !versPascal(classe, ob.classeNom) || !versPascal(boite, ob.boite) ||
        !versPascal(portInterne, ob.portInterne)) {
        TxPutErrorMessage("CcOB: name longer than 255 characters");
        return 0;
    }
    // A type that has no name yet accepts the one received. Once named, it accepts only that same
    // name: a type called Place refuses an OB line calling it Transition, and its other fields are
    // not touched.
    if (type->nomType[0] != 0 && !StrPCmp(type->nomType, nom)) {
        std::string t = "# your formalism knowns '";
        t.append(reinterpret_cast<const char *>(type->nomType + 1), type->nomType[0]);
        t += "', the platform knows '";
        t.append(reinterpret_cast<const char *>(nom + 1), nom[0]);
        t += "'";
        TxPutErrorMessage(t.c_str());
        return 0;
    }
    /* A type whose OB line no save could write back is left as it was:
     * the formalism would hold what no save can keep. The line is composed
     * as the writer composes it, over the type as this line would leave it. */
    {
        // The assignments to this scratch copy mirror the setters further down, including the
        // conditions on the internal port. A change to one set must be made in the other, or the
        // measured line is no longer the one that would be saved.
        TypeObjet apres = *type;
        StrPCpy(apres.nomType, nom);
        if (ob.classe != kCfSelecteur && ob.classe != kCfTexte && ob.classe != kCfPI) {
            StrPCpy(apres.nomExterne, externe);
            StrPCpy(apres.nomClasse, classe);
            apres.importance = static_cast<UInt16>(ob.importance);
        }
        if (ob.classe == kCfBoite)
            StrPCpy(apres.nomFormalism, boite);
        else if (ob.classe == kCfPort)
            StrPCpy(apres.typeBoite, boite);
        if (portInterne[0] != 0 && ob.classe == kCfPort && boite[0] != 0)
            StrPCpy(apres.nomPortInterne, portInterne);
        if (!CfOBEcrivable(&apres)) {
            FmErreur("CcOB:OB line too long to be saved, type %s refused", NomMessage(nom).c_str());
            return 0;
        }
    }
    // Every refusal lies above this point. A refused line therefore leaves the previous type
    // current, and it is the flag lowered by CcOB that keeps AT lines away from it.
    g_typeCourant = type;
    CfSetNomType(type, nom);
    if (ob.classe != kCfSelecteur && ob.classe != kCfTexte && ob.classe != kCfPI) {
        CfSetNomExterneType(type, externe);
        CfSetNomClasse(type, classe);
        CfSetImportance(type, static_cast<UInt16>(ob.importance));
    }
    if (ob.classe == kCfBoite)
        CfSetNomFormalism(type, boite);
    else if (ob.classe == kCfPort)
        CfSetTypeBoite(type, boite);
    // A misplaced internal port is reported but does not refuse the line: the names set above stay
    // and the result is still 1. Only a port with a box name receives it.
    if (portInterne[0] != 0) {
        if (ob.classe != kCfPort)
            TxPutErrorMessage("#Internal port for a not port object");
        else if (boite[0] == 0)
            TxPutErrorMessage("#Internal port but no box name");
        else
            CfSetNomPortInterne(type, portInterne);
    }
    if (gDebugFormalism) {
        std::string t = "CcOB ";
        ajouter(t, nom);
        char nombre[32];
        std::snprintf(nombre, sizeof nombre, " (%ld), ", static_cast<long>(ob.noType));
        t += nombre;
        ajouter(t, externe);
        t += " classe ";
        ajouter(t, classe);
        if (ob.classe == kCfBoite) {
            t += " nom formalisme de la boite ";
            ajouter(t, boite);
            t += ',';
        } else if (ob.classe == kCfPort) {
            t += " type de boite ";
            ajouter(t, boite);
            if (portInterne[0] != 0) {
                t += " nom port interne ";
                ajouter(t, portInterne);
            }
        }
        traceImportance(t, ob.importance);
        AfficheC(t.c_str());
    }
    return 1;
}

/* ---- AT ------------------------------------------------------------------- */

SInt16 ccAT(MContext *contexte, CaChaine nom, CaChaine externe, CaChaine classe, CaChaine nomType,
            CaChaine defaut, UInt16 reglage, UInt16 flags)
{
    TypeObjet *type = retrouverType(contexte, nomType);
    if (!type) {
        TxPutErrorMessage("CcAT:pTypeObjet not found");
        return 0;
    }
    Str255 p;
    if (!versPascal(p, nom)) {
        TxPutErrorMessage("CcAT:attribute name longer than 255 characters");
        return 0;
    }
    // A repeated attribute name counts as handled and the first definition stays unchanged, so
    // receiving the same definition twice creates no duplicate.
    if (CfGetNamedAttribT(type, p))
        return 1;
    AttributT *at = AtCreerAttributT(p, externe.texte, externe.longueur, classe.texte, classe.longueur,
                                     defaut.texte, defaut.longueur, reglage, flags);
    if (!at) {
        TxPutErrorMessage("CcAT:attribute type not created");
        return 0;
    }
    /* An attribute whose lines no save could write would make every save
     * of a model of the formalism fail. */
    Str255 nomDuType;
    // The type's name takes part in the measure because the saved lines carry it: the same
    // attribute name may fit under a short type name and not under a long one.
    CfGetNomType(nomDuType, type);
    if (!AtLignesEcrivables(at, nomDuType)) {
        TxPutErrorMessage("CcAT:names too long for the attribute's lines to be saved, refused");
        // Until it is attached the attribute belongs to this function, so each refusal after its
        // creation has to delete it.
        AtDelAttributT(at);
        return 0;
    }
    CfAddAttributT(type, at);
    // Whether the type took the attribute is read from the attribute's owner. If that is not this
    // type, nothing else holds the attribute and it is deleted here.
    if (AtGetTypeObjet(at) != type) {
        AtDelAttributT(at);
        return 0;
    }
    if (gDebugFormalism) {
        std::string t = debutTrace("CcAT", nomType);
        ajouter(t, p);
        t += " (";
        ajouter(t, externe);
        t += "), classe ";
        ajouter(t, classe);
        AfficheC(t.c_str());
    }
    return 1;
}

} // namespace

// Returns -1 when the line cannot be parsed, 0 when it is refused and 1 when it is handled. The
// integer after the name picks between two layouts, a long one with explicit names and flags and a
// short one that derives them; both end in ccAT.
SInt16 CcAT(MContext *contexte, const char **curseur)
{
    Lecteur l(curseur);
    if (!g_attributAttendu) {
        /* The line counts as handled: its arguments are not read. */
        TxPutErrorMessage("AT: pas d'objet pour l'attribut");
        return 1;
    }
    CaChaine nom{};
    SInt32 genre = 0;
    if (!(l.chaine(nom) && l.virgule() && l.entier(genre)))
        return -1;
    // Zero and negative values mean the long layout, which may name its type; the line generated
    // by CcFA uses -2 here. In the short layout this same integer is the attribute kind, 1 to 4.
    if (genre < 1) {
        CaChaine externe{}, classe{}, nomType{}, defaut{};
        SInt32 reglage = 0, flags = 0;
        if (!(l.chaineApres(externe) && l.chaineApres(classe) && l.chaineApres(nomType, true) &&
              l.chaineApres(defaut, true) && l.virgule() && l.entier(reglage) && l.virgule() && l.entier(flags) &&
              l.fermante()))
            return -1;
        return ccAT(contexte, nom, externe, classe, nomType, defaut, static_cast<UInt16>(reglage),
                    static_cast<UInt16>(flags));
    }
    SInt32 ignore = 0, quatrieme = 0;
    CaChaine defaut{};
    // The third parameter has to be present for the line to parse, but its value plays no part in
    // the result.
    if (!(l.virgule() && l.entier(ignore) && l.virgule() && l.entier(quatrieme) && l.chaineApres(defaut, true) &&
          l.fermante()))
        return -1;
    UInt16 flags = 0;
    switch (genre) {
    case 1: flags = 1040; break;
    case 2: flags = 0; break;
    case 3: flags = 1056; break;
    case 4: flags = 64; break;
    default:
        /* Undefined flags would make an attribute nobody asked for. */
        TxPutErrorMessage("DaReceptMessage unknown second parameter for AT");
        return 0;
    }
    // The additions act as bitwise ORs, since 128, 6 and 8 share no bit with the four base values.
    // Kind 1 with a fourth parameter of 1 gives 1040 + 128 + 6 = 1174.
    flags += 128;
    if (quatrieme != 1 && quatrieme != 2)
        TxPutErrorMessage("DaReceptMessage unknown fourth parameter for AT");
    // Anything other than 1 adds 8, so a value that is neither 1 nor 2 is reported above and then
    // handled like 2.
    flags += quatrieme == 1 ? 6 : 8;
    // Only kind 1 has bit 16 set (1040 is 1024 + 16), so it alone gets 2; kind 3, with 1056 = 1024
    // + 32, gets 4 like the others.
    const UInt16 valeur = (flags & 16) ? 2 : 4;
    // The short layout has one name, which also serves as external name and class name. The empty
    // type name sends the attribute to the type of the last accepted OB line.
    return ccAT(contexte, nom, nom, nom, CaChaine{}, defaut, valeur, flags);
}

SInt16 CcOB(MContext *contexte, const char **curseur)
{
    Lecteur l(curseur);
    SInt32 version = 0;
    if (!l.entier(version))
        return -1;
    LigneOB ob;
    // The first integer has two roles. Zero or more is the class itself; -1 and -2 are versions,
    // and the class follows as the next field; anything lower is refused.
    if (version >= 0) {
        ob.classe = version;
    } else if (version < -2) {
        TxPutErrorMessage("OB unknown class version > 0");
        g_attributAttendu = false;
        return 0;
    } else if (!(l.virgule() && l.entier(ob.classe))) {
        return -1;
    }
    // The class must be known before the rest is read, because lireOB chooses the field layout
    // from it.
    if (!nomClasse(ob.classe)) {
        TxPutErrorMessage("OB unknown class");
        g_attributAttendu = false;
        return 0;
    }
    if (!lireOB(l, ob)) {
        g_attributAttendu = false;
        return -1;
    }
    const SInt16 r = ccOB(contexte, ob);
    g_attributAttendu = r != 0;
    return r;
}

SInt16 CcET(MContext *contexte, const char **curseur)
{
    Lecteur l(curseur);
    SInt32 version = 0;
    CaChaine attribut{}, nomType{}, police{};
    // Read by position. As used below, 0 is the text size, 2 the line height, 3 the justification,
    // 4 to 9 the six settings passed as an array, 12 the place in the object, 16 the border bits
    // and 18 the flags.
    SInt32 v[19] = {};
    if (!(l.entier(version) && l.chaineApres(attribut) && l.chaineApres(nomType, true) &&
          l.chaineApres(police, true) && l.entiers(v, 19) && l.fermante()))
        return -1;
    // The version is checked only after the whole line has been read, so a line with another field
    // layout returns -1 as unparsable and never reaches this message.
    if (version != -2) {
        TxPutErrorMessage("DaReceptMessage:ET: classe, noType unknown");
        return 0;
    }
    TypeObjet *type = retrouverType(contexte, nomType);
    if (!type) {
        TxPutErrorMessage("CcET:pTypeObjet not found");
        return 0;
    }
    Str255 p;
    AttributT *at = versPascal(p, attribut) ? CfGetNamedAttribT(type, p) : nullptr;
    if (!at) {
        TxPutErrorMessage("CcET:Attrib name unknown");
        return 0;
    }
    /* The line's flags may ask for an attribute declared unsaved to be
     * saved: its AT and ET lines were then never measured, and a name too
     * long for them would make every save of the model fail. */
    {
        // The flags are combined on a copy, so a refusal leaves the attribute as it was. An
        // attribute already marked to be saved skips the measure, as the line's flags change
        // nothing for it in that respect.
        AttributT apres = *at;
        apres.flags = static_cast<UInt16>(apres.flags | static_cast<UInt16>(v[18]));
        Str255 nomDuType;
        CfGetNomType(nomDuType, type);
        if (!AtGetToSave(at) && !AtLignesEcrivables(&apres, nomDuType)) {
            TxPutErrorMessage("CcET:names too long for the attribute's lines to be saved, refused");
            return 0;
        }
    }
    if (v[3] < kJustGauche || v[3] > kJustDroite)
        TxPutErrorMessage("CcET: unknown defaultJust");
    const SInt16 reglages[6] = {s16(v[4]), s16(v[5]), s16(v[6]), s16(v[7]), s16(v[8]), s16(v[9])};
    AtFillEsthetic(at, police.texte, police.longueur, s16(v[0]), s16(v[1]), s16(v[2]), s16(v[3]), reglages,
                   s16(v[10]), s16(v[11]), s16(v[12]), s16(v[13]), s16(v[14]), s16(v[15]), static_cast<UInt32>(v[16]),
                   s16(v[17]), static_cast<UInt16>(v[18]));
    if (gDebugFormalism) {
        std::string t = debutTrace("CcET:", nomType);
        ajouter(t, p);
        t += " Police:";
        ajouter(t, police);
        char tailles[64];
        std::snprintf(tailles, sizeof tailles, ", taille %ld, lineHeight=%ld", static_cast<long>(v[0]),
                      static_cast<long>(v[2]));
        t += tailles;
        tracePosition(t, v[12]);
        traceBordure(t, static_cast<UInt32>(v[16]));
        AfficheC(t.c_str());
    }
    return 1;
}

// With a label name this removes one attribute of the type and its texts; without one it removes
// the type itself, its objects and their texts. An empty definition means the current type.
SInt16 CcSO(MContext *contexte, CaChaine nom, CaChaine definition)
{
    TypeObjet *type = retrouverType(contexte, definition);
    if (!type) {
        TxPutErrorMessage("Cc SO:pTypeObjet not found");
        return 0;
    }
    Formalism *formalism = McGetFormalism(contexte);
    if (nom.texte && nom.longueur > 0) {
        Str255 p;
        AttributT *at = versPascal(p, nom) ? CfGetNamedAttribT(type, p) : nullptr;
        if (!at) {
            TxPutErrorMessage("Cc SO:Label name unknown");
            return 0;
        }
        const UInt32 classe = CfGetClasse(type);
        if (classe != kCfNoeud && classe != kCfArc)
            TxPutErrorMessage("GaSupressAttribut:unknown class");
        Suppression sup{type, at, {}, {}};
        // The sheets are cleaned before the attribute is deleted, because noterTexte recognises
        // the texts by comparing their attribute pointer with it.
        nettoyerFeuilles(contexte, sup);
        CfDelAttributT(at, type);
        return 1;
    }
    const UInt32 classe = CfGetClasse(type);
    if (classe != kCfNoeud && classe != kCfArc && classe != kCfBoite && classe != kCfPort) {
        /* The tools and the bend-point type belong to every formalism. */
        TxPutErrorMessage("GaSupressAttribut:unknown class");
        return 0;
    }
    Suppression sup{type, nullptr, {}, {}};
    nettoyerFeuilles(contexte, sup);
    // The pointer must be dropped before the type is deleted below, or the next line without a
    // type name would use a freed type.
    if (g_typeCourant == type) {
        g_typeCourant = nullptr;
        g_attributAttendu = false;
    }
    if (formalism) {
        // The type leaves the formalism first, so that the update works on a list that no longer
        // contains it; only then is it deleted.
        MFDetach(formalism, type);
        MFUpdateFormalism(formalism);
    }
    CfDelTypeObjet(type);
    return 1;
}

SInt16 CcAU(MContext *contexte, SInt32 connecteur, SInt32 depart, SInt32 arrivee)
{
    Formalism *formalism = McGetFormalism(contexte);
    Liste *types = MFGetListeTypeObjet(formalism);
    // Nodes are tried before boxes, so when a node and a box share a number the node is the one
    // taken. Ports cannot be reached by number here; CcAU2 accepts them by name.
    auto noeud = [types](SInt32 n) {
        TypeObjet *t = types ? CfGetClasseType(types, kCfNoeud, s16(n)) : nullptr;
        return t ? t : types ? CfGetClasseType(types, kCfBoite, s16(n)) : nullptr;
    };
    TypeObjet *c = types ? CfGetClasseType(types, kCfArc, s16(connecteur)) : nullptr;
    TypeObjet *d = noeud(depart);
    TypeObjet *a = noeud(arrivee);
    if (!c) {
        AfficheNb("# Edge not defined : type nb ", connecteur);
        return 0;
    }
    if (!d) {
        AfficheNb("# Beginning object not defined : type nb ", depart);
        return 0;
    }
    if (!a) {
        AfficheNb("# Ending object not defined : type nb ", arrivee);
        return 0;
    }
    // Reached only when all three types were found, which also means the formalism had a list of
    // types.
    MFAddAutorisation(formalism, c, d, a);
    return 1;
}

SInt16 CcAU2(MContext *contexte, CaChaine connecteur, CaChaine depart, CaChaine attDepart, SInt32 modeDepart,
             CaChaine arrivee, CaChaine attArrivee, SInt32 modeArrivee)
{
    Formalism *formalism = McGetFormalism(contexte);
    Liste *types = MFGetListeTypeObjet(formalism);
    Str255 c, d, ad, a, aa;
    // An attachment name that was not given becomes an empty string and passes this test; only
    // names that are too long are refused.
    if (!versPascal(c, connecteur) || !versPascal(d, depart) || !versPascal(ad, attDepart) ||
        !versPascal(a, arrivee) || !versPascal(aa, attArrivee)) {
        TxPutErrorMessage("Cc AU2:name longer than 255 characters");
        return 0;
    }
    auto estNoeud = [](TypeObjet *t) {
        if (!t)
            return false;
        const UInt32 k = CfGetClasse(t);
        return k == kCfNoeud || k == kCfBoite || k == kCfPort;
    };
    TypeObjet *tc = types ? CfGetNamedClasse(c, types) : nullptr;
    if (!tc || CfGetClasse(tc) != kCfArc) {
        TxPutErrorMessage("Cc AU2:Connector class is not a connector");
        return 0;
    }
    if (!estNoeud(types ? CfGetNamedClasse(d, types) : nullptr)) {
        TxPutErrorMessage("Cc AU2:Begin node class is not a node");
        return 0;
    }
    if (!estNoeud(types ? CfGetNamedClasse(a, types) : nullptr)) {
        TxPutErrorMessage("Cc AU2:End node class is not a node");
        return 0;
    }
    // Unlike CcAU, which hands over the types it found, this passes the names on. The lookups
    // above serve only to check that the connector is an arc and both ends are node-like.
    MFAdd2Autorisation(formalism, c, d, ad, static_cast<UInt32>(modeDepart), a, aa, static_cast<UInt32>(modeArrivee));
    return 1;
}

SInt16 CcEY(MContext *contexte, const CaChaine noms[4], SInt32 valeur, CaChaine police, const SInt32 style[8])
{
    TypeObjet *type = nullptr;
    // An absent type name does not fall back on the current type as it does in retrouverType: the
    // style then goes to the type returned by EsGetTypeObjetEsthetique.
    if (noms[1].texte && noms[1].longueur > 0) {
        Str255 p;
        Liste *types = versPascal(p, noms[1])
                           ? typesDuContexte(contexte, "Ga RetrouveTypeObjet:no destination window !")
                           : nullptr;
        type = types ? CfGetNamedTypeObjet(p, types) : nullptr;
    } else {
        type = EsGetTypeObjetEsthetique();
    }
    if (!type) {
        TxPutErrorMessage("CcEY:pTypeObjet not found");
        return 0;
    }
    Str255 p;
    AttributT *at = versPascal(p, noms[0]) ? CfGetNamedAttribT(type, p) : nullptr;
    if (!at) {
        TxPutErrorMessage("CcEY:Attrib name unknown");
        return 0;
    }
    return AtFillEstheticStyle(at, static_cast<UInt16>(valeur), police.texte, police.longueur, s16(style[0]),
                               s16(style[1]), s16(style[2]), static_cast<UInt16>(style[3]),
                               static_cast<UInt16>(style[4]), static_cast<UInt16>(style[5]))
               ? 1
               : 0;
}

SInt16 CcFA(MContext *contexte)
{
    Formalism *formalism = McGetFormalism(contexte);
    Liste *liste = MFGetListeTypeObjet(formalism);
    if (!liste)
        return 1;
    for (void *p : elementsDe(liste)) {
        TypeObjet *type = static_cast<TypeObjet *>(p);
        const UInt32 classe = CfGetClasse(type);
        if (classe != kCfNoeud && classe != kCfArc && classe != kCfBoite && classe != kCfPort)
            continue;
        bool commentaire = false;
        // One comment attribute, whatever its name, is enough to leave the type alone, so a
        // formalism that declares its own keeps it.
        for (void *a : elementsDe(type->attributs))
            if (AtIsComment(static_cast<AttributT *>(a)))
                commentaire = true;
        if (commentaire)
            continue;
        Str255 nom;
        CfGetNomType(nom, type);
        char at[kLigneMax + 64], et[kLigneMax + 128];
        const int n1 = std::snprintf(at, sizeof at, "AT(7:comment,-2,4:note,7:comment,%d:%.*s,,2,4)", nom[0],
                                     nom[0], reinterpret_cast<const char *>(nom + 1));
        // Read by CcET, this asks for Times at size 12 with line height 12, a place value of 0,
        // which puts the label outside the object, no border, and flags of 256.
        const int n2 = std::snprintf(et, sizeof et,
                                     "ET(-2,7:comment,%d:%.*s,5:Times,12,0,12,2,1,0,0,0,1,3,0,0,0,38,-18,0,0,0,256)",
                                     nom[0], nom[0], reinterpret_cast<const char *>(nom + 1));
        // The ET line is the longer one and sets the limit: 71 fixed characters, the digits of the
        // length and the name. With three digits, a name of 181 characters gives exactly 255 and
        // one of 182 is refused.
        if (n1 < 0 || n2 < 0 || static_cast<std::size_t>(n1) > kLigneMax || static_cast<std::size_t>(n2) > kLigneMax) {
            FmErreur("CcFA:type name %s too long for its comment attribute", NomMessage(nom).c_str());
            continue;
        }
        /* The generated lines go where a received AT goes: onto the type
         * they name, whatever the last OB line was. */
        const bool attendu = g_attributAttendu;
        g_attributAttendu = true;
        // The order matters: CcET looks the attribute up by name, so the AT line that creates it
        // has to be received first.
        DaReceptionMessage(contexte, at, n1);
        DaReceptionMessage(contexte, et, n2);
        g_attributAttendu = attendu;
    }
    // The definition is over: AT lines are refused until another OB line is accepted, and a line
    // that names no type finds none.
    g_typeCourant = nullptr;
    g_attributAttendu = false;
    return 1;
}

// Nothing to prepare: the globals start from their initialisers and the forget hook registers
// itself.
void GaInit() {}

// Null before the first accepted OB line, after FA, and once the type or its formalism is gone.
// The caller does not own the type and should not keep the pointer beyond the definition.
TypeObjet *DfGetTypeCourant()
{
    return g_typeCourant;
}
