/* Object types: construction, the creation cursor, accessors, drawing
 * parameters, procedures, lookups and the "EO" and "OB" definition lines. */
#include "editor/model/typeobjet.h"

#include "editor/model/arc.h"
#include "editor/model/console.h"
#include "editor/model/pstring.h"
#include "editor/shell/routing.h"

#include <mac/Memory.h>
#include <mac/Quickdraw.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// One value for the whole program, belonging to no type. CfSetAction stores it and CfGetAction
// answers it as it stands until the next set; nothing else in this code changes it.
SInt16 g_action = 0;

// Given to a type by CfCreerCaract; a type that never went through it keeps the 0 of its zeroed
// block.
constexpr SInt16 kCourbureDefaut = 16;
constexpr UInt16 kModePatCopy = 8;
// The form CfGetForme answers for a null type or an arc. It lies inside the 1 to 40 range that
// CfDetermineCursor accepts for nodes, so a caller that passes it on still gets a usable number.
constexpr UInt32 kFormeQuestion = 32;

// All 64 bits set: under the copying pen mode every pixel takes the foreground colour, so the
// colour of the record alone decides what is seen.
constexpr Pattern kNoir = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr RGBColor kCouleurNoire = {0, 0, 0};
constexpr RGBColor kCouleurRouge = {65535, 0, 0};

// Reports a null type and answers false. Callers put it first in a condition or a conditional
// expression, so that the fields of a null type are never read.
bool verifie(const TypeObjet *type, const char *message)
{
    if (!type)
        TxPutErrorMessage(message);
    return type != nullptr;
}

// The type must not be null. Arcs reuse fields: their forme holds the line's motif and their ends
// sit in bouts, which is why many accessors ask this before reading.
bool estArc(const TypeObjet *type)
{
    return type->classe == kCfArc;
}

// Gate for both ends of a type's life: CfCreerTypeObjetNC refuses a class that fails here, and the
// formalism writers skip the attribute lines of such a type.
bool classeConnue(UInt32 classe)
{
    switch (classe) {
    case kCfNoeud:
    case kCfArc:
    case kCfSelecteur:
    case kCfTexte:
    case kCfPI:
    case kCfBoite:
    case kCfPort:
        return true;
    default:
        return false;
    }
}

// All the writers below ask this same test, so a type marked kCfNonSauve leaves no EO or OB line
// and no attribute line either.
bool estEcrit(const TypeObjet *type)
{
    return !(type->importance & kCfNonSauve);
}

/* The chosen cursor when its resource exists. */
SInt16 siExiste(SInt16 id)
{
    // The default is answered without looking for its resource, since it is itself what a missing
    // cursor falls back to.
    if (id == kCfCurseurDefaut)
        return id;
    return GetCursor(id) ? id : kCfCurseurDefaut;
}

// Chooses by the ends first. A first position of 0 gives 254 whatever the rest says; a second
// position other than 0 means an end at both sides and leaves the motif aside; otherwise the first
// end's type and position choose, with the motif.
SInt16 curseurArc(UInt32 motif, SInt16 t1, SInt16 q1, SInt16 t2, SInt16 q2)
{
    if (q1 == 0)
        return 254;
    if (q2 != 0) {
        // The four pairs are matched in this order of ends only, so a swapped pair falls to the
        // general 256. First end (type 6, position 2) with second end (type 2, position 1) gives
        // 259; the reverse gives 256.
        if (q1 == 2 && t1 == 6 && q2 == 1 && t2 == 2)
            return 259;
        if (q1 == 3 && t1 == 6 && q2 == 1 && t2 == 2)
            return 260;
        if (q1 == 2 && t1 == 2 && q2 == 1 && t2 == 2)
            return 261;
        if (q1 == 2 && t1 == 4 && q2 == 1 && t2 == 4)
            return 262;
        return 256;
    }
    // From here only the first end counts. Motif 2 with type 2 at position 1 gives 253, and with
    // type 3 at position 1 gives 251. A position or type that is not foreseen is reported and gets
    // 255.
    switch (t1) {
    case 2:
        if (q1 == 1)
            return motif == 1 ? 250 : motif == 2 ? 253 : 255;
        if (q1 == 3)
            return motif == 1 ? 252 : 255;
        TxPutErrorMessage("Cf DetermineCursor:unknown position of edge cursor");
        return 255;
    case 3:
        if (q1 == 1)
            return motif == 1 ? 257 : motif == 2 ? 251 : 255;
        TxPutErrorMessage("Cf DetermineCursor:unknown position of inhibitor edge cursor");
        return 255;
    case 4:
        // Type 4 has a cursor for motif 1 alone and reports another motif, whereas types 2 and 3
        // answer 255 for it without a message.
        if (q1 == 1) {
            if (motif == 1)
                return 258;
            TxPutErrorMessage("Cf DetermineCursor:unknown color of double edge cursor");
            return 255;
        }
        if (q1 == 3) {
            if (motif == 1)
                return 263;
            TxPutErrorMessage("Cf DetermineCursor:unknown color of middle double edge cursor");
            return 255;
        }
        TxPutErrorMessage("Cf DetermineCursor:unknown color of default double edge cursor");
        return 255;
    default:
        TxPutErrorMessage("Cf DetermineCursor:unknown type of edge cursor");
        return 255;
    }
}

SInt16 curseurPort(UInt32 forme, UInt32 interieur)
{
    // Only the low four bits choose the cursor; bit 16 is the shadow flag read by CfGetShadow. An
    // interior of 18 counts as 2, so with form 4 it gives 310.
    UInt32 i = interieur & 15;
    if (forme == 4) {
        if (i == 2)
            return 310;
        if (i == 1 || i == 4)
            return 311;
        if (i == 3)
            return 312;
        TxPutErrorMessage("Cf DetermineCursor:unknown form for 'round' port cursor");
        TxPutErrorMessage("Cf DetermineCursor:unknown form for round port cursor");
        return kCfCurseurDefaut;
    }
    if (forme == 3) {
        if (i == 2)
            return 313;
        if (i == 1 || i == 4)
            return 314;
        if (i == 3)
            return 315;
        TxPutErrorMessage("Cf DetermineCursor:unknown form for 'rectangle' port cursor");
        return kCfCurseurDefaut;
    }
    TxPutErrorMessage("Cf DetermineCursor:unknown form for port cursor");
    return kCfCurseurDefaut;
}

// Common start of every type. The block has to come zeroed: CfDelTypeObjet may run before
// CfCreerCaract has filled the looks, and it frees whatever those slots and the picture hold.
TypeObjet *nouveauType(UInt32 classe, SInt16 noType, UInt32 forme, SInt16 curseur)
{
    TypeObjet *type = static_cast<TypeObjet *>(FmCalloc(1, sizeof(TypeObjet)));
    if (!type) {
        TxPutErrorMessage("Cf:MyCALLOC=NULL");
        return nullptr;
    }
    // A type never exists without its attribute list; when the list cannot be made the block is
    // released and the caller gets null.
    type->attributs = CreerListe();
    if (!type->attributs) {
        std::free(type);
        return nullptr;
    }
    type->classe = classe;
    type->noType = noType;
    type->importance = kCfSyntaxique;
    type->forme = forme;
    type->noCurseur = curseur;
    type->procBordure = nullptr;
    return type;
}

// Starts from the defaults of CfCreerMiseValeur, so mode and pattern are already set. The record
// is the caller's until CfCreerCaract takes it.
MiseValeur *miseValeur(UInt16 epaisseur, RGBColor couleur)
{
    MiseValeur *mv = CfCreerMiseValeur();
    if (mv) {
        mv->epaisseur = epaisseur;
        mv->couleur = couleur;
    }
    return mv;
}

void libererMisesValeur(TypeObjet *type)
{
    // Both slots may hold the same record. The comparison spares it here so that it is released
    // once, through slot 0 below.
    if (type->miseValeur[1] != type->miseValeur[0])
        std::free(type->miseValeur[1]);
    std::free(type->miseValeur[0]);
    // Cleared so that a second call finds nulls, which free accepts.
    type->miseValeur[0] = type->miseValeur[1] = nullptr;
}

void libererPict(TypeObjet *type)
{
    // The type owns its picture, so a handle given to CfSetPict must not be disposed of by the
    // giver as well.
    if (type->pict)
        DisposeHandle(reinterpret_cast<Handle>(type->pict));
    type->pict = nullptr;
}

/* One of the two tools of a new formalism. */
TypeObjet *outil(UInt32 classe, UInt16 epaisseurNormale, UInt16 epaisseurSelection)
{
    // Number and form are 0 because a tool has neither; the cursor is chosen from the class alone.
    TypeObjet *type = nouveauType(classe, 0, 0, CfDetermineCursor(classe, 0, 0, 0, 0, 0));
    if (!type)
        return nullptr;
    MiseValeur *normal = miseValeur(epaisseurNormale, kCouleurNoire);
    MiseValeur *selection = miseValeur(epaisseurSelection, kCouleurRouge);
    // One of the two may have been made. Neither belongs to the type yet, so they are freed by
    // hand, and CfDelTypeObjet then meets empty look slots and an empty attribute list.
    if (!normal || !selection) {
        std::free(normal);
        std::free(selection);
        CfDelTypeObjet(type);
        return nullptr;
    }
    CfCreerCaract(type, Point{0, 0}, Point{0, 0}, normal, selection, nullptr);
    return type;
}

std::intptr_t noterType(void *donnee, std::intptr_t liste, std::intptr_t, std::intptr_t, std::intptr_t,
                        std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    // The first argument carries the address of the caller's vector. The 0 answered below is the
    // value by which the search callbacks say "not this one", so the walk goes through the whole
    // list.
    reinterpret_cast<std::vector<void *> *>(liste)->push_back(donnee);
    return 0;
}

/* The elements of a list, read once before the writers run. */
template <typename T>
std::vector<T *> elements(Liste *liste)
{
    // Works on a copy of the pointers, so the loop that follows may take elements out of the list,
    // as CfDelTypeObjetAndAttributes does. A null list gives an empty vector.
    std::vector<void *> v;
    if (liste)
        ParcoursListe(liste, noterType, reinterpret_cast<std::intptr_t>(&v));
    std::vector<T *> r;
    r.reserve(v.size());
    // The list carries untyped pointers: T is the caller's word on what it holds, and nothing here
    // can verify it.
    for (void *p : v)
        r.push_back(static_cast<T *>(p));
    return r;
}

std::intptr_t estDeClasse(void *donnee, std::intptr_t classe, std::intptr_t, std::intptr_t, std::intptr_t,
                          std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    // The answer is the type's own address passed as an integer, which the walk hands back to
    // chercher; 0 means no match.
    TypeObjet *t = static_cast<TypeObjet *>(donnee);
    return t->classe == static_cast<UInt32>(classe) ? reinterpret_cast<std::intptr_t>(t) : 0;
}

std::intptr_t estDeClasseEtNumero(void *donnee, std::intptr_t classe, std::intptr_t numero, std::intptr_t,
                                  std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    TypeObjet *t = static_cast<TypeObjet *>(donnee);
    // A number is unique only within a class, so both have to agree: node 3 and arc 3 are
    // different types.
    return t->classe == static_cast<UInt32>(classe) && t->noType == numero ? reinterpret_cast<std::intptr_t>(t) : 0;
}

bool aLeNom(const TypeObjet *t, ConstStr255Param nom)
{
    // StrPCmp answers nonzero for equal names, the contrary of strcmp. The name callbacks below
    // rest on the same rule.
    return StrPCmp(t->nomType, nom) != 0;
}

std::intptr_t aLaClasse(void *donnee, std::intptr_t nom, std::intptr_t, std::intptr_t, std::intptr_t,
                        std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    TypeObjet *t = static_cast<TypeObjet *>(donnee);
    return StrPCmp(t->nomClasse, reinterpret_cast<ConstStr255Param>(nom)) ? reinterpret_cast<std::intptr_t>(t) : 0;
}

std::intptr_t attributDeNom(void *donnee, std::intptr_t nom, std::intptr_t, std::intptr_t, std::intptr_t,
                            std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    AttributT *at = static_cast<AttributT *>(donnee);
    return StrPCmp(at->nom, reinterpret_cast<ConstStr255Param>(nom)) ? reinterpret_cast<std::intptr_t>(at) : 0;
}

TypeObjet *chercher(Liste *types, ListeProc proc, std::intptr_t a1, std::intptr_t a2 = 0)
{
    // The callback must answer 0 or the address of a TypeObjet, since the result is cast back
    // unchecked. A null list answers null without a message; callers that want one report it
    // themselves.
    return types ? reinterpret_cast<TypeObjet *>(ParcoursListe(types, proc, a1, a2)) : nullptr;
}

void copierNom(StringPtr dst, TypeObjet *type, const unsigned char *(*champ)(TypeObjet *), const char *message)
{
    // Tested before the type, so with nowhere to write the call does nothing and reports nothing,
    // even for a null type.
    if (!dst)
        return;
    if (verifie(type, message))
        StrPCpy(dst, champ(type));
    else
        dst[0] = 0;
}

void refuserType(const char *fonction, TypeObjet *type)
{
    FmErreur("%s:line too long, type %s not written", fonction, NomMessage(type->nomType).c_str());
}

/* The "OB" line of a type as a save writes it; false for a class that has
 * none. */
bool composerOB(const TypeObjet *type, LigneDefinition *ligne)
{
    // Composes without testing the length: callers ask tropLongue afterwards. ecrireOB and
    // CfOBEcrivable both come here, so a check made before a save judges the very line the save
    // will write. On false the line holds an unfinished text and must be dropped.
    ligne->ajoute("OB(-2,%" PRIu32 ",", type->classe);
    switch (type->classe) {
    case kCfNoeud:
    case kCfArc:
    case kCfBoite:
    case kCfPort:
        // These classes can have several types, so the number goes with the three names and the
        // importance. The tools and the bend point below are told by their class and write just
        // the type's name.
        ligne->ajoute("%d,", type->noType);
        ligne->ajouteNom(type->nomType);
        ligne->ajoute(",");
        ligne->ajouteNom(type->nomExterne);
        ligne->ajoute(",");
        ligne->ajouteNom(type->nomClasse);
        ligne->ajoute(",%d", type->importance);
        break;
    case kCfSelecteur:
    case kCfTexte:
    case kCfPI:
        ligne->ajouteNom(type->nomType);
        break;
    default:
        return false;
    }
    if (type->classe == kCfBoite) {
        ligne->ajoute(",");
        ligne->ajouteNom(type->nomFormalism);
    } else if (type->classe == kCfPort) {
        // Both commas are written even when the names are empty, so each field keeps its place.
        // With neither name the line ends in ",,)"; with the internal port name alone, that name
        // follows the two commas.
        ligne->ajoute(",");
        if (type->typeBoite[0])
            ligne->ajouteNom(type->typeBoite);
        ligne->ajoute(",");
        if (type->nomPortInterne[0])
            ligne->ajouteNom(type->nomPortInterne);
    }
    ligne->ajoute(")");
    return true;
}

/* The "OB" line alone. */
OSErr ecrireOB(TypeObjet *type, McWriterProc ecrivain, MContext *contexte, bool *ecrit)
{
    *ecrit = false;
    // Answers noErr with nothing written; the separate flag lets CfActionTransOB tell this from a
    // line that really went out.
    if (!estEcrit(type))
        return noErr;
    LigneDefinition ligne;
    if (!composerOB(type, &ligne)) {
        TxPutErrorMessage("CfActionTransOB: unknown classe");
        return paramErr;
    }
    // Tested before the writer is called, so a line cut short never reaches the file; the type is
    // refused whole and named in the message.
    if (ligne.tropLongue()) {
        refuserType("CfActionTransOB", type);
        return paramErr;
    }
    ecrivain(contexte, ligne.texte(), ligne.longueur());
    *ecrit = true;
    return noErr;
}

void garder(OSErr *resultat, OSErr err)
{
    // Keeps the first error and lets later ones pass. The argument is evaluated before this runs,
    // so the writers go on after a failure: noErr, paramErr, noErr leaves paramErr.
    if (*resultat == noErr)
        *resultat = err;
}

// This and the next two are passed to copierNom as functions, so that the field is reached only
// once the type is known not to be null.
const unsigned char *champNomType(TypeObjet *t)
{
    return t->nomType;
}
const unsigned char *champNomExterne(TypeObjet *t)
{
    return t->nomExterne;
}
const unsigned char *champNomClasse(TypeObjet *t)
{
    return t->nomClasse;
}

} // namespace

/* ---- Construction --------------------------------------------------------- */

SInt16 CfDetermineCursor(UInt32 classe, UInt32 forme, UInt32 interieur, SInt16 position1, SInt16 type2,
                         SInt16 position2)
{
    switch (classe) {
    case kCfNoeud:
        // Forms 1 to 4 count down, from 213 for form 1 to 210 for form 4. Forms 5 to 40 count up,
        // from 214 for form 5 to 249 for form 40. Form 0 and those above 40 are reported and get
        // the default.
        if (forme >= 1 && forme <= 4)
            return siExiste(static_cast<SInt16>(214 - forme));
        if (forme >= 5 && forme <= 40)
            return siExiste(static_cast<SInt16>(209 + forme));
        TxPutErrorMessage("Cf DetermineCursor:unknown form of node cursor");
        return kCfCurseurDefaut;
    case kCfArc:
        // For an arc the parameters change meaning: forme is the motif and interieur is the type
        // of the first end. The cast restores the sign lost on the way, so a type of -1 passed as
        // 65535 is -1 again.
        return siExiste(curseurArc(forme, static_cast<SInt16>(interieur), position1, type2, position2));
    case kCfSelecteur:
        return siExiste(290);
    case kCfTexte:
        return siExiste(291);
    case kCfPI:
        return siExiste(293);
    case kCfBoite:
        switch (forme) {
        case 3:
            return siExiste(294);
        case 4:
            return siExiste(295);
        case 12:
            return siExiste(296);
        case 20:
            // The same cursor as node form 20, which the rule above gives as 209 + 20.
            return siExiste(229);
        default:
            TxPutErrorMessage("Cf DetermineCursor:unknown form of box cursor");
            return kCfCurseurDefaut;
        }
    case kCfPort:
        return siExiste(curseurPort(forme, interieur));
    default:
        TxPutErrorMessage("Cf DetermineCursor:unknown class for cursor");
        return kCfCurseurDefaut;
    }
}

// Builds every class but arcs. The looks, sizes and drawing procedure stay empty until
// CfCreerCaract, and the names until their setters run; CfGetMiseValeur answers null in the
// meantime.
TypeObjet *CfCreerTypeObjetNC(UInt32 classe, SInt16 noType, UInt32 forme, SInt16 ressource, SInt16 reglageA,
                              UInt32 interieur, SInt16 palette, SInt16 reglageB, SInt16 couleur, UInt32 route1,
                              UInt32 route2, UInt32 route4, UInt32 route8)
{
    /* A type of no class (4, or a number no class has) could be neither
     * drawn nor written back; arcs have their own constructor. */
    if (!classeConnue(classe) || classe == kCfArc) {
        FmErreur("Cf CreerTypeObjetNC:class %" PRIu32 " is not the class of a node, box, port, bend point or tool",
                 classe);
        return nullptr;
    }
    TypeObjet *type = nouveauType(classe, noType, forme, CfDetermineCursor(classe, forme, interieur, 0, 0, 0));
    if (!type)
        return nullptr;
    type->ressource = ressource;
    type->reglageA = reglageA;
    type->interieur = interieur;
    type->palette = palette;
    type->reglageB = reglageB;
    type->couleur = couleur;
    // The four routes stand for faces 1, 2, 4 and 8 in that order; CfGetRoute does the reverse
    // mapping.
    type->routes[0] = route1;
    type->routes[1] = route2;
    type->routes[2] = route4;
    type->routes[3] = route8;
    return type;
}

TypeObjet *CfCreerTypeObjetCO(SInt16 noType, SInt16 reglageA, UInt32 motif, SInt16 couleur, SInt16 type1,
                              SInt16 position1, SInt16 longueur1, SInt16 largeur1, SInt16 retrait1, SInt16 type2,
                              SInt16 position2, SInt16 longueur2, SInt16 largeur2, SInt16 retrait2)
{
    // The motif goes into forme, where CfGetMotif looks for it. The first end's type passes
    // through 16 unsigned bits so that a negative value does not fill the upper half of the
    // cursor's parameter.
    TypeObjet *type = nouveauType(
        kCfArc, noType, motif,
        CfDetermineCursor(kCfArc, motif, static_cast<UInt32>(static_cast<UInt16>(type1)), position1, type2, position2));
    if (!type)
        return nullptr;
    type->reglageA = reglageA;
    type->couleur = couleur;
    // Five values for the first end, then the same five for the second. CfGetInfoCO and the arc's
    // EO line read them by index, so this order must change in all three places or in none.
    const SInt16 bouts[10] = {type1, position1, longueur1, largeur1, retrait1,
                              type2, position2, longueur2, largeur2, retrait2};
    std::memcpy(type->bouts, bouts, sizeof bouts);
    return type;
}

TypeObjet *CfCreateSelectObject()
{
    // The pen is 2 thick in black normally and 3 thick in red when selected.
    return outil(kCfSelecteur, 2, 3);
}

TypeObjet *CfCreateTextObject()
{
    TypeObjet *type = outil(kCfTexte, 1, 1);
    if (type) {
        // Set after outil has returned, because the CfCreerCaract it calls clears procOrganise.
        type->procBordure = ArGetBordureText;
        type->procOrganise = RT2ReOrganise;
    }
    return type;
}

// Gives a type its looks, size and drawing, and takes ownership of both records. It also puts back
// to default the picture, icon, end procedures, reorganising procedure and curvature, so the
// setters of those must be called after it. The border procedure, names and attributes are left
// alone.
void CfCreerCaract(TypeObjet *type, Point taille, Point centre, MiseValeur *normal, MiseValeur *selection,
                   CfDessinProc dessin)
{
    // With a null type nothing is taken over: the two records are still the caller's to free.
    if (!verifie(type, "CfCreerCaract:pTypeObjet=NULL"))
        return;
    type->taille = taille;
    type->centre = centre;
    type->procDessin = dessin;
    /* The type owns its looks: records it held and is given no more go,
     * a record held in both slots once. */
    MiseValeur *anciens[2] = {type->miseValeur[0], type->miseValeur[1]};
    for (int i = 0; i < 2; i++) {
        MiseValeur *ancien = anciens[i];
        // A record handed in again survives. Old slots A and B with new looks A and C free B
        // alone; old slots A and A with new looks B and C free A once.
        if (!ancien || ancien == normal || ancien == selection || (i == 1 && ancien == anciens[0]))
            continue;
        std::free(ancien);
    }
    type->miseValeur[0] = normal;
    type->miseValeur[1] = selection;
    libererPict(type);
    type->icone = 0;
    type->procBout1 = nullptr;
    type->procBout2 = nullptr;
    type->procOrganise = nullptr;
    type->courbure = kCourbureDefaut;
}

// The record must end in a type through CfCreerCaract, which will free it, or be freed by the
// caller. The defaults are a solid black pen, one pixel thick, in copying mode.
MiseValeur *CfCreerMiseValeur()
{
    MiseValeur *mv = static_cast<MiseValeur *>(FmCalloc(1, sizeof(MiseValeur)));
    if (!mv) {
        TxPutErrorMessage("Cf:MyCALLOC=NULL");
        return nullptr;
    }
    mv->epaisseur = 1;
    mv->mode = kModePatCopy;
    mv->motif = kNoir;
    mv->couleur = kCouleurNoire;
    return mv;
}

// Makes an independent record owned by the caller, so that changing the thickness or colour of the
// copy leaves the model as it was.
MiseValeur *CfMiseValeurCreerCpy(const MiseValeur *modele)
{
    if (!modele) {
        TxPutErrorMessage("Cf MiseValeurCreerCpy:pMiseValeur==NULL");
        return nullptr;
    }
    MiseValeur *mv = static_cast<MiseValeur *>(FmCalloc(1, sizeof(MiseValeur)));
    if (!mv) {
        TxPutErrorMessage("Cf MiseValeurCreerCpy:MyCALLOC=NULL");
        return nullptr;
    }
    *mv = *modele;
    return mv;
}

/* ---- Names ---------------------------------------------------------------- */

void CfSetNomType(TypeObjet *type, ConstStr255Param nom)
{
    // The type is tested first, so a null type is reported whatever the name is; a null name
    // silently keeps the old one.
    if (verifie(type, "Cf SetNomType:pTypeObjet==NULL") && nom)
        StrPCpy(type->nomType, nom);
}

void CfSetNomExterneType(TypeObjet *type, ConstStr255Param nom)
{
    if (verifie(type, "Cf SetNomExterneType:pTypeObjet==NULL") && nom)
        StrPCpy(type->nomExterne, nom);
}

void CfSetNomClasse(TypeObjet *type, ConstStr255Param nom)
{
    if (verifie(type, "Cf SetNomClasse:pTypeObjet==NULL") && nom)
        StrPCpy(type->nomClasse, nom);
}

void CfGetNomType(StringPtr dst, TypeObjet *type)
{
    copierNom(dst, type, champNomType, "Cf GetNomType:pTypeObjet==NULL");
}

void CfGetNomExterneType(StringPtr dst, TypeObjet *type)
{
    copierNom(dst, type, champNomExterne, "Cf GetNomExterneType:pTypeObjet==NULL");
}

void CfGetNomClasse(StringPtr dst, TypeObjet *type)
{
    copierNom(dst, type, champNomClasse, "Cf GetNomClasse:pTypeObjet==NULL");
}

void CfSetNomFormalism(TypeObjet *type, ConstStr255Param nom)
{
    if (!verifie(type, "CfSetNomFormalism:pTypeObjet==NULL") || !nom)
        return;
    // Refused for other classes because the box's OB line is the only one that writes this name;
    // elsewhere it would be lost on saving.
    if (type->classe != kCfBoite) {
        TxPutErrorMessage("CfSetNomFormalism:sur non boite");
        return;
    }
    StrPCpy(type->nomFormalism, nom);
}

StringPtr CfGetNomFormalism(TypeObjet *type)
{
    if (!verifie(type, "CfGetNomFormalism:pTypeObjet==NULL"))
        return nullptr;
    if (type->classe != kCfBoite) {
        TxPutErrorMessage("CfGetNomFormalism:sur non boite");
        return nullptr;
    }
    // The type's own buffer, not a copy: it lives no longer than the type, and writing through it
    // changes the type. The port getters below answer in the same way, unlike the CfGetNom
    // functions that copy.
    return type->nomFormalism;
}

void CfSetTypeBoite(TypeObjet *type, ConstStr255Param nom)
{
    if (!verifie(type, "CfSetTypeBoite:pTypeObjet==NULL") || !nom)
        return;
    if (type->classe != kCfPort) {
        TxPutErrorMessage("CfSetTypeBoite:sur non port");
        return;
    }
    // An empty name is allowed and leaves its field of the port's OB line blank.
    StrPCpy(type->typeBoite, nom);
}

StringPtr CfGetTypeBoite(TypeObjet *type)
{
    if (!verifie(type, "CfGetTypeBoite:pTypeObjet==NULL"))
        return nullptr;
    if (type->classe != kCfPort) {
        TxPutErrorMessage("CfSetTypeBoite:sur non port");
        return nullptr;
    }
    return type->typeBoite;
}

void CfSetNomPortInterne(TypeObjet *type, ConstStr255Param nom)
{
    if (!verifie(type, "CfSetNomPortInterne:pTypeObjet==NULL") || !nom)
        return;
    if (type->classe != kCfPort) {
        TxPutErrorMessage("CfSetNomPortInterne:sur non port");
        return;
    }
    StrPCpy(type->nomPortInterne, nom);
}

StringPtr CfGetNomPortInterne(TypeObjet *type)
{
    if (!verifie(type, "CfGetNomPortInterne:pTypeObjet==NULL"))
        return nullptr;
    if (type->classe != kCfPort) {
        TxPutErrorMessage("CfGetNomPortInterne:sur non port");
        return nullptr;
    }
    return type->nomPortInterne;
}

/* ---- Accessors ------------------------------------------------------------ */

UInt32 CfGetClasse(TypeObjet *type)
{
    return verifie(type, "CfGetClasse:pTypeObjet==NULL") ? type->classe : 0;
}

// 0 is also the real number of the two tools, so it does not by itself tell a caller that the type
// was null.
SInt16 CfGetNoType(TypeObjet *type)
{
    return verifie(type, "CfGetNoType:pTypeObjet==NULL") ? type->noType : 0;
}

SInt16 CfGetNoCurseur(TypeObjet *type)
{
    return verifie(type, "CfGetNoCurseur:pTypeObjet==NULL") ? type->noCurseur : 0;
}

UInt16 CfGetImportance(TypeObjet *type)
{
    return verifie(type, "CfGetImportance:pTypeObjet==NULL") ? type->importance : 0;
}

void CfSetImportance(TypeObjet *type, UInt16 importance)
{
    // Replaces all the flags at once. To change one, start from CfGetImportance; dropping
    // kCfNonSauve by accident would make the type appear in the next save.
    if (verifie(type, "CfSetImportance:pTypeObjet==NULL"))
        type->importance = importance;
}

SInt16 CfGetEsthetique(TypeObjet *type)
{
    // The conditional covers the whole conjunction, so a null type and an absent flag both give 0.
    // The next two functions are built alike.
    return verifie(type, "CfGetEsthetique:pTypeObjet==NULL") && (type->importance & kCfEsthetique) ? 1 : 0;
}

SInt16 CfGetSyntaxique(TypeObjet *type)
{
    return verifie(type, "CfGetSyntaxique:pTypeObjet==NULL") && (type->importance & kCfSyntaxique) ? 1 : 0;
}

SInt16 CfGetEsthTrans(TypeObjet *type)
{
    return verifie(type, "CfGetEsthTrans:pTypeObjet==NULL") && (type->importance & kCfEsthTrans) ? 1 : 0;
}

SInt16 CfGetCouleur(TypeObjet *type)
{
    return verifie(type, "CfGetCouleur:pTypeObjet==NULL") ? type->couleur : 0;
}

SInt16 CfGetRessource(TypeObjet *type)
{
    if (!verifie(type, "CfGetRessource:pTypeObjet==NULL"))
        return 0;
    // The arc constructor never fills this field, so an arc is reported rather than given a 0 that
    // looks like a real number.
    if (estArc(type)) {
        TxPutErrorMessage("CfGetRessource:for an edge");
        return 0;
    }
    return type->ressource;
}

UInt16 CfGetMotif(TypeObjet *type)
{
    if (!verifie(type, "CfGetMotif:pTypeObjet==NULL"))
        return 0;
    if (!estArc(type)) {
        TxPutErrorMessage("CfGetMotif:for a non edge");
        return 0;
    }
    // Arcs keep their motif in the 32-bit forme; only its low half is answered, so 65537 would
    // read as 1.
    return static_cast<UInt16>(type->forme & 0xFFFF);
}

UInt32 CfGetForme(TypeObjet *type)
{
    if (!verifie(type, "Cf GetForme:pTypeObjet==NULL"))
        return kFormeQuestion;
    if (estArc(type)) {
        TxPutErrorMessage("CfGetForme:for an edge");
        return kFormeQuestion;
    }
    return type->forme;
}

SInt16 CfGetInterieur(TypeObjet *type)
{
    if (!verifie(type, "Cf GetInterieur:pTypeObjet==NULL"))
        return 0;
    if (estArc(type)) {
        TxPutErrorMessage("Cf GetInterieur:for an edge");
        return 0;
    }
    // The field packs two things: the interior in the low four bits and the shadow in bit 16. A
    // stored 19 gives interior 3 here and 1 from CfGetShadow.
    return static_cast<SInt16>(type->interieur & 15);
}

SInt16 CfGetShadow(TypeObjet *type)
{
    if (!verifie(type, "Cf GetShadow:pTypeObjet==NULL"))
        return 0;
    if (type->classe != kCfNoeud && type->classe != kCfBoite) {
        TxPutErrorMessage("Cf GetShadow:class is not correct.");
        return 0;
    }
    return (type->interieur & 16) ? 1 : 0;
}

Boolean CfAOmbre(TypeObjet *type)
{
    // The quiet form of CfGetShadow: other classes simply have no shadow and cause no message. A
    // null type passes on to CfGetShadow, which reports it and answers 0.
    if (type && type->classe != kCfNoeud && type->classe != kCfBoite)
        return false;
    return CfGetShadow(type) != 0;
}

SInt16 CfGetPaletteIcone(TypeObjet *type)
{
    // The high byte of the palette field: 0x0305 gives 3. The mask removes the sign bits that the
    // shift brings in, so a negative field still gives 0 to 255.
    return verifie(type, "CfGetPaletteIcone:pTypeObjet==NULL") ? static_cast<SInt16>((type->palette >> 8) & 0xFF) : 0;
}

UInt32 CfGetRoute(TypeObjet *type, SInt16 face)
{
    if (!verifie(type, "CfGetRoute:pTypeObjet==NULL"))
        return 1;
    // A face is a single bit, not an index: 4 reads the third route. A combination such as 3, or a
    // 0, gets 1, the same answer as a null type.
    switch (face) {
    case 1:
        return type->routes[0];
    case 2:
        return type->routes[1];
    case 4:
        return type->routes[2];
    case 8:
        return type->routes[3];
    default:
        return 1;
    }
}

void CfGetInfoCO(TypeObjet *type, SInt16 *type1, SInt16 *position1, SInt16 *longueur1, SInt16 *largeur1,
                 SInt16 *retrait1, SInt16 *type2, SInt16 *position2, SInt16 *longueur2, SInt16 *largeur2,
                 SInt16 *retrait2)
{
    // On a null type or a non-arc the outputs are left untouched, so the caller should set them
    // beforehand if it reads them regardless.
    if (!verifie(type, "CfGetInfoCO:pTypeObjet==NULL"))
        return;
    if (!estArc(type)) {
        TxPutErrorMessage("CfGetInfoCO:for a non edge");
        return;
    }
    SInt16 *sorties[10] = {type1, position1, longueur1, largeur1, retrait1,
                           type2, position2, longueur2, largeur2, retrait2};
    // Each output may be null, which lets a caller ask for just the values it needs.
    for (int i = 0; i < 10; i++)
        if (sorties[i])
            *sorties[i] = type->bouts[i];
}

void CfGetTaille(Point *taille, TypeObjet *type)
{
    // A null destination is ignored without a message; a null type still fills the point, with 0,
    // 0.
    if (taille)
        *taille = verifie(type, "CfGetTaille:pTypeObjet==NULL") ? type->taille : Point{0, 0};
}

void CfSetTaille(TypeObjet *type, Point taille)
{
    if (verifie(type, "CfSetTaille:pTypeObjet==NULL"))
        type->taille = taille;
}

void CfGetCentre(Point *centre, TypeObjet *type)
{
    if (centre)
        *centre = verifie(type, "CfGetCentre:pTypeObjet==NULL") ? type->centre : Point{0, 0};
}

void CfSetCentre(TypeObjet *type, Point centre)
{
    if (verifie(type, "CfSetCentre:pTypeObjet==NULL"))
        type->centre = centre;
}

SInt16 CfGetCourbure(TypeObjet *type)
{
    return verifie(type, "CfGetCourbure:pTypeObjet==NULL") ? type->courbure : 0;
}

void CfSetCourbure(TypeObjet *type, SInt16 courbure)
{
    // Among the EO lines only the bend point's carries the curvature; for another class
    // CfActionTransEO does not write the change.
    if (verifie(type, "CfSetCourbure:pTypeObjet==NULL"))
        type->courbure = courbure;
}

SInt16 CfGetIcon(TypeObjet *type)
{
    return verifie(type, "CfGetIcon:pTypeObjet==NULL") ? type->icone : 0;
}

void CfSetIcon(TypeObjet *type, SInt16 icone)
{
    if (verifie(type, "CfSetIcon:pTypeObjet==NULL"))
        type->icone = icone;
}

PicHandle CfGetPict(TypeObjet *type)
{
    // The handle remains the type's. It stops being valid once CfSetPict gives another picture,
    // CfCreerCaract runs again or the type is deleted.
    return verifie(type, "CfGetPict:pTypeObjet==NULL") ? type->pict : nullptr;
}

void CfSetPict(TypeObjet *type, PicHandle pict)
{
    if (!verifie(type, "CfSetPict:pTypeObjet==NULL"))
        return;
    // Setting the handle already held must not dispose of it, or the type would keep a dead one.
    // Any other value, null included, releases the old picture first.
    if (type->pict != pict)
        libererPict(type);
    type->pict = pict;
}

CfBordureProc CfGetProcBordure(TypeObjet *type)
{
    return verifie(type, "CfGetProcBordure:pTypeObjet==NULL") ? type->procBordure : nullptr;
}

void CfSetProcBordure(TypeObjet *type, CfBordureProc proc)
{
    if (verifie(type, "CfSetProcBordure:pTypeObjet==NULL"))
        type->procBordure = proc;
}

void CfSetOrganise(TypeObjet *type, CfOrganiseProc proc)
{
    if (verifie(type, "CfSetOrganise:pTypeObjet==NULL"))
        type->procOrganise = proc;
}

void CfSetDessinBouts(TypeObjet *type, CfBoutProc bout1, CfBoutProc bout2)
{
    if (!verifie(type, "CfSetDessinBouts:pTypeObjet==NULL"))
        return;
    if (!estArc(type)) {
        TxPutErrorMessage("Bout pour non arc");
        return;
    }
    // Null is accepted and means that this end draws nothing: CfDessineBout1 and CfDessineBout2
    // return early on it.
    type->procBout1 = bout1;
    type->procBout2 = bout2;
}

/* ---- Drawing parameters --------------------------------------------------- */

void CfSetEpaisseur(MiseValeur *mv, UInt16 epaisseur)
{
    if (!mv) {
        TxPutErrorMessage("CaSetEpaisseur:pMiseValeur==NULL");
        return;
    }
    mv->epaisseur = epaisseur;
}

void CfSetPattern(MiseValeur *mv, const Pattern *motif)
{
    if (!mv || !motif) {
        TxPutErrorMessage("CaSetPattern:pMiseValeur==NULL");
        return;
    }
    // The pattern is copied into the record, so the caller's may go away afterwards.
    mv->motif = *motif;
}

void CfSetRGBForeColor(MiseValeur *mv, const RGBColor *couleur)
{
    if (!mv || !couleur) {
        TxPutErrorMessage("CaSetRGBForeColor:pMiseValeur==NULL");
        return;
    }
    mv->couleur = *couleur;
}

void CfGetRGBForeColor(MiseValeur *mv, RGBColor *couleur)
{
    if (!couleur)
        return;
    if (!mv) {
        // The colour is set even on failure, to white, so the caller never reads an uninitialised
        // one.
        TxPutErrorMessage("CaGetRGBForeColor:pMiseValeur==NULL");
        *couleur = {65535, 65535, 65535};
        return;
    }
    *couleur = mv->couleur;
}

MiseValeur *CfGetMiseValeur(TypeObjet *type, UInt8 selection)
{
    if (!verifie(type, "CfGetMiseValeur:pTypeObjet==NULL"))
        return nullptr;
    // Only the exact value 1 picks the selected look; 0, 2 or anything else picks the normal one.
    // The answer is the type's own record, so changes to it show in every object of the type.
    return type->miseValeur[selection == 1 ? 1 : 0];
}

// Mixes two records in the current port: the pen's thickness and the pen and text modes come from
// s, the pattern and colour from p. Passing the same record twice applies it whole.
void CfChangePour(MiseValeur *p, MiseValeur *s)
{
    if (!p || !s) {
        TxPutErrorMessage("CaChangePour:pMiseValeur==NULL");
        return;
    }
    PenSize(static_cast<SInt16>(s->epaisseur), static_cast<SInt16>(s->epaisseur));
    PenMode(static_cast<SInt16>(s->mode));
    TextMode(static_cast<SInt16>(s->mode));
    PenPat(&p->motif);
    RGBForeColor(&p->couleur);
}

/* ---- Procedures ----------------------------------------------------------- */

void CfDessine(TypeObjet *type, const Rect *rect, UInt8 selectionne, Fenetre *vue)
{
    // A type without a drawing procedure, as the two tools are when created, draws nothing and
    // this is not an error.
    if (verifie(type, "Cf Dessine:pTypeObjet==NULL") && type->procDessin)
        type->procDessin(type, rect, selectionne, vue);
}

void CfDessineBout1(TypeObjet *type, const Point segment[2], Objet arc, UInt8 aLaFin, SInt16 longueur,
                    SInt16 largeur, SInt16 retrait)
{
    if (!verifie(type, "CaDessineBout:pTypeObjet==NULL") || !type->procBout1 || !segment)
        return;
    // The procedure receives a copy, so it may move the two points while working without altering
    // the caller's segment.
    Point copie[2] = {segment[0], segment[1]};
    type->procBout1(type, copie, arc, aLaFin, longueur, largeur, retrait);
}

void CfDessineBout2(TypeObjet *type, const Point segment[2], Objet arc, UInt8 aLaFin, SInt16 longueur,
                    SInt16 largeur, SInt16 retrait)
{
    if (!verifie(type, "CaDessineBout:pTypeObjet==NULL") || !type->procBout2 || !segment)
        return;
    Point copie[2] = {segment[0], segment[1]};
    type->procBout2(type, copie, arc, aLaFin, longueur, largeur, retrait);
}

SInt16 CfReOrganise(TypeObjet *type, Objet objet)
{
    // The 0 tells the caller that nothing was done; 1 below says that the type has a procedure and
    // it ran, not what it achieved.
    if (!verifie(type, "Cf ReOrganise:pTypeObjet==NULL") || !type->procOrganise)
        return 0;
    type->procOrganise(objet);
    return 1;
}

SInt16 CfGetAction()
{
    return g_action;
}

void CfSetAction(SInt16 action)
{
    g_action = action;
}

/* ---- Lookup and walks ----------------------------------------------------- */

TypeObjet *CfGetTypeObjet(Liste *types, UInt32 classe)
{
    // Reported here because chercher answers null for a null list without a word, which would look
    // like a class that is merely absent.
    if (!types) {
        TxPutErrorMessage("Cf GetTypeObjet:pListe==NULL");
        return nullptr;
    }
    return chercher(types, estDeClasse, classe);
}

TypeObjet *CfGetTypeObjetPI(Liste *types)
{
    // A search by class is enough: the bend point's definition lines carry no type number.
    return CfGetTypeObjet(types, kCfPI);
}

TypeObjet *CfGetClasseType(Liste *types, UInt32 classe, SInt16 noType)
{
    if (!types) {
        TxPutErrorMessage("the domain is not defined (file corrupt? no 'DO')");
        return nullptr;
    }
    // Null when no type has this class and number, with no message: callers must test the answer.
    return chercher(types, estDeClasseEtNumero, classe, noType);
}

TypeObjet *CfGetNamedTypeObjet(ConstStr255Param nom, Liste *types)
{
    if (!nom || !types) {
        TxPutErrorMessage(!nom ? "Cf GetNamedTypeObjet:pNom==NULL" : "Cf GetNamedTypeObjet:pListe==NULL");
        return nullptr;
    }
    // The lambda keeps only the pointer to the name, which is enough because the search ends
    // before this function returns.
    return static_cast<TypeObjet *>(ListeTrouve(
        types, [nom](void *t) { return aLeNom(static_cast<const TypeObjet *>(t), nom); }));
}

TypeObjet *CfGetNamedClasse(ConstStr255Param nomClasse, Liste *types)
{
    if (!nomClasse || !types) {
        TxPutErrorMessage(!nomClasse ? "Cf GetNamedClasse:pNom==NULL" : "Cf GetNamedClasse:pListe==NULL");
        return nullptr;
    }
    // Searches on the class name, a different field from the type name used by
    // CfGetNamedTypeObjet.
    return chercher(types, aLaClasse, reinterpret_cast<std::intptr_t>(nomClasse));
}

AttributT *CfGetNamedAttribT(TypeObjet *type, ConstStr255Param nom)
{
    if (!verifie(type, "Cf GetNamedAttribT:pTypeObjet==NULL") || !nom)
        return nullptr;
    // Looks among this type's own attributes. The callback answers an AttributT address, so
    // chercher, which casts to a type, is not used.
    return reinterpret_cast<AttributT *>(
        ParcoursListe(type->attributs, attributDeNom, reinterpret_cast<std::intptr_t>(nom)));
}

std::intptr_t CfParcoursText(ListeProc proc, TypeObjet *type, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                             std::intptr_t a4, std::intptr_t a5)
{
    if (!verifie(type, "Cf ParcoursText:pTypeObjet==NULL"))
        return 0;
    // The callback's answer comes back as the result of the walk, so a search can return what it
    // found; 0 also stands for a null type.
    return ParcoursListe(type->attributs, proc, a1, a2, a3, a4, a5);
}

void CfCompleteAttribT(Liste *liste, TypeObjet *type)
{
    if (!liste || !verifie(type, "Cf CompleteAttribT:pTypeObjet==NULL"))
        return;
    // Adds the pointers themselves, not copies: the attributes still belong to the type, and
    // deleting them there would leave this list with dead entries.
    for (AttributT *at : elements<AttributT>(type->attributs))
        AjoutListe(liste, at);
}

/* ---- Attribute list upkeep ------------------------------------------------ */

void CfAddAttributT(TypeObjet *type, AttributT *at)
{
    if (!verifie(type, "CfAddAttributT:pTypeObjet==NULL"))
        return;
    if (!at) {
        TxPutErrorMessage("CfAddAttributT:pAttribT==NULL");
        return;
    }
    // An attribute type has a single owner. Accepting one held elsewhere would let two types
    // delete it.
    if (at->typeObjet && at->typeObjet != type) {
        TxPutErrorMessage("CfAddAttributT:pAttribT belongs to another type");
        return;
    }
    // The back pointer is set only once the list has taken the element, so after a failed add the
    // attribute has no new owner and is still the caller's.
    if (!AjoutUFinListe(type->attributs, at))
        return;
    at->typeObjet = type;
}

SInt16 CfDelAttributT(AttributT *at, TypeObjet *type)
{
    if (!verifie(type, "CfDelAttributT:pTypeObjet==NULL"))
        return 0;
    if (!at) {
        TxPutErrorMessage("CfDelAttributT:pAttribT==NULL");
        return 0;
    }
    /* An attribute type that is not this type's may be another's: it is
     * left alone rather than freed under its owner. */
    if (!EnleveElementSiExiste(type->attributs, at)) {
        TxPutErrorMessage("CfDelAttributT:pAttribT is not an attribute of pTypeObjet");
        return 0;
    }
    // By now the attribute is out of the list, and its link to the type is cut before it is
    // destroyed, so neither side still points to the other. The answer is 0 on success as on
    // failure and tells nothing.
    at->typeObjet = nullptr;
    AtDelAttributT(at);
    return 0;
}

void CfDelTypeObjet(TypeObjet *type)
{
    if (!verifie(type, "CfDelTypeObjet:pTypeObjet==NULL"))
        return;
    // Refuses, and leaves the type whole, while attributes remain: their typeObjet would point to
    // freed memory. CfDelTypeObjetAndAttributes empties the list first.
    if (type->attributs && NbElementListe(type->attributs) > 0) {
        TxPutErrorMessage("CfDelTypeObjet:teteListeAttribTexte not empty");
        return;
    }
    DetruireListe(type->attributs);
    libererMisesValeur(type);
    libererPict(type);
    // Last, because the list, the looks and the picture are reached through this block.
    std::free(type);
}

SInt16 CfDelTypeObjetAndAttributes(TypeObjet *type)
{
    if (!verifie(type, "CfDelTypeObjetAndAttributes:pTypeObjet==NULL"))
        return 0;
    // CfDelAttributT takes each element out of the list during the loop, which the copy made by
    // elements allows.
    for (AttributT *at : elements<AttributT>(type->attributs))
        CfDelAttributT(at, type);
    CfDelTypeObjet(type);
    return 0;
}

/* ---- Writers -------------------------------------------------------------- */

OSErr CfActionTransEO(TypeObjet *type, McWriterProc ecrivain, MContext *contexte)
{
    // A null writer gets the same paramErr as a null type, but without a message.
    if (!verifie(type, "CfActionTransEO:pTypeObjet==NULL") || !ecrivain)
        return paramErr;
    if (!estEcrit(type))
        return noErr;
    LigneDefinition ligne;
    switch (type->classe) {
    case kCfSelecteur:
    case kCfTexte:
        // The tools have no EO line, and that is no error; their name still goes out in their OB
        // line.
        return noErr;
    case kCfNoeud:
    case kCfBoite:
    case kCfPort:
        // After the -2, the values follow the parameters of CfCreerTypeObjetNC in order, then the
        // size and the centre, each with h before v.
        ligne.ajoute("EO(-2,%" PRIu32 ",%d,%" PRIu32 ",%d,%d,%" PRIu32 ",%d,%d,%d,%" PRIu32 ",%" PRIu32 ",%" PRIu32
                     ",%" PRIu32 ",%d,%d,%d,%d)",
                     type->classe, type->noType, type->forme, type->ressource, type->reglageA, type->interieur,
                     type->palette, type->reglageB, type->couleur, type->routes[0], type->routes[1], type->routes[2],
                     type->routes[3], type->taille.h, type->taille.v, type->centre.h, type->centre.v);
        break;
    case kCfArc:
        // The values follow the parameters of CfCreerTypeObjetCO, ends included. The literal 2
        // stands where the line above writes the class.
        ligne.ajoute("EO(-2,2,%d,%d,%" PRIu32 ",%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d)", type->noType, type->reglageA,
                     type->forme, type->couleur, type->bouts[0], type->bouts[1], type->bouts[2], type->bouts[3],
                     type->bouts[4], type->bouts[5], type->bouts[6], type->bouts[7], type->bouts[8], type->bouts[9]);
        break;
    case kCfPI:
        // No type number is written: the curvature, size and centre follow the form directly.
        ligne.ajoute("EO(-2,6,%" PRIu32 ",%d,%d,%d,%d,%d)", type->forme, type->courbure, type->taille.h,
                     type->taille.v, type->centre.h, type->centre.v);
        break;
    default:
        TxPutErrorMessage("CfActionTransEO: unknown classe");
        return paramErr;
    }
    ecrivain(contexte, ligne.texte(), ligne.longueur());
    return noErr;
}

bool CfOBEcrivable(const TypeObjet *type)
{
    if (!type)
        return false;
    /* A type that is not written has no line to fit. */
    if (!estEcrit(type))
        return true;
    // Composes the line for nothing but its length and then drops it, so names can be tried before
    // a save without a writer. An unknown class also answers false.
    LigneDefinition ligne;
    return composerOB(type, &ligne) && !ligne.tropLongue();
}

OSErr CfActionTransOB(TypeObjet *type, McWriterProc ecrivain, MContext *contexte)
{
    if (!verifie(type, "CfActionTransOB:pTypeObjet==NULL") || !ecrivain)
        return paramErr;
    bool ecrit = false;
    OSErr resultat = ecrireOB(type, ecrivain, contexte, &ecrit);
    /* AT lines belong to the OB line before them: without it they would
     * go to another type when read back. */
    if (!ecrit)
        return resultat;
    // A failed attribute does not stop the following ones; the first error is the one answered.
    for (AttributT *at : elements<AttributT>(type->attributs))
        garder(&resultat, AtTransAT(at, ecrivain, contexte));
    return resultat;
}

OSErr CfTransFormalism(MContext *contexte, McWriterProc ecrivain, Liste *types)
{
    if (!types || !ecrivain) {
        TxPutErrorMessage(!types ? "Cf TransFormalism:pListe==NULL" : "Cf TransFormalism:writer==NULL");
        return paramErr;
    }
    OSErr resultat = noErr;
    // Read once for the three passes. All EO lines come first, then each OB line with its AT
    // lines, then the ET lines, so a type's form and names are both out before its ET lines.
    std::vector<TypeObjet *> liste = elements<TypeObjet>(types);
    for (TypeObjet *type : liste)
        garder(&resultat, CfActionTransEO(type, ecrivain, contexte));
    for (TypeObjet *type : liste)
        garder(&resultat, CfActionTransOB(type, ecrivain, contexte));
    for (TypeObjet *type : liste) {
        // An unknown class has already been reported by the two passes above; its attributes are
        // left out without another message.
        if (!estEcrit(type) || !classeConnue(type->classe))
            continue;
        for (AttributT *at : elements<AttributT>(type->attributs))
            garder(&resultat, AtTransET(at, ecrivain, contexte));
    }
    return resultat;
}

OSErr CfTransFormalismStyles(MContext *contexte, McWriterProc ecrivain, Liste *types)
{
    if (!types || !ecrivain) {
        TxPutErrorMessage(!types ? "Cf TransFormalismStyles:pListe==NULL" : "Cf TransFormalismStyles:writer==NULL");
        return paramErr;
    }
    OSErr resultat = noErr;
    // A single pass that writes EY lines and nothing else, under the same conditions as the ET
    // lines of CfTransFormalism. It defines no type, so on its own its output does not describe
    // the formalism.
    for (TypeObjet *type : elements<TypeObjet>(types)) {
        if (!estEcrit(type) || !classeConnue(type->classe))
            continue;
        for (AttributT *at : elements<AttributT>(type->attributs))
            garder(&resultat, AtTransEY(at, ecrivain, contexte));
    }
    return resultat;
}
