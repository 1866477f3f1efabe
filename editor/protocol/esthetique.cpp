/* The esthetics link of the reception chain and the "EO" line, which
 * creates an object type with its look, its size and centre, its drawing
 * procedure and its routing. The drawing procedures are the shell's: it
 * files them here by form number at start-up. */
#include "editor/model/arc.h"
#include "editor/model/console.h"
#include "editor/model/formalism.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/reception.h"
#include "editor/shell/routing.h"

#include <mac/Memory.h>
#include <mac/Resources.h>

#include <array>
#include <cstdlib>

namespace {

// Turns EO lines into object types attached to a formalism, and passes WP lines to their handler.
// EsReceptionMessage picks the line, CcEO reads version and class, and the class decides how many
// integers follow and which builder gets them. Each builder refuses duplicates, copies the two
// looks, creates the type, gives it its characteristics and attaches it to a palette group.
// Drawing procedures are looked up in the tables below when a type is built, so they must be filed
// before the first EO line arrives.
std::array<CfDessinProc, kEsNbDessins> g_dessins{};
// Indexed directly by the end code, 0 to 7; an entry is null until EsSetProcBout files it.
std::array<CfBoutProc, 8> g_bouts{};
// Made on first request and then kept for the whole run.
TypeObjet *g_typeEsthetique = nullptr;

constexpr UInt32 kPICT = 0x50494354;
constexpr UInt16 kGroupeArcs = 2;

// Keeps the low 16 bits without a range check: 70000 becomes 4464.
SInt16 s16(SInt32 v)
{
    return static_cast<SInt16>(v);
}

constexpr int cle(char a, char b)
{
    return static_cast<unsigned char>(a) << 8 | static_cast<unsigned char>(b);
}

/* The two looks of the formalism's tools, copied for a new type. */
bool copierMisesValeur(Liste *types, MiseValeur **normal, MiseValeur **selection)
{
    // The looks come from the formalism's selector tool, 0 for normal and 1 for selected; where
    // the tool or a look is missing, a fresh one is created. The new type thus gets copies and not
    // the tool's own.
    TypeObjet *outil = types ? CfGetTypeObjet(types, kCfSelecteur) : nullptr;
    MiseValeur *n = outil ? CfGetMiseValeur(outil, 0) : nullptr;
    MiseValeur *s = outil ? CfGetMiseValeur(outil, 1) : nullptr;
    *normal = n ? CfMiseValeurCreerCpy(n) : CfCreerMiseValeur();
    *selection = s ? CfMiseValeurCreerCpy(s) : CfCreerMiseValeur();
    // Both looks or neither: if one allocation failed, the other is freed and both pointers are
    // cleared, so the caller has nothing to release. Freeing a null pointer does nothing.
    if (*normal && *selection)
        return true;
    std::free(*normal);
    std::free(*selection);
    *normal = *selection = nullptr;
    return false;
}

/* Node, box and port types. */
SInt16 eoNoeud(Formalism *formalism, SInt32 classe, const SInt32 v[16])
{
    // v holds the line's integers after the class: v[0] is the type number, v[1] the form, v[2]
    // the resource, v[8] to v[11] the routes, v[12] and v[13] the size, v[14] and v[15] the
    // centre.
    Liste *types = MFGetListeTypeObjet(formalism);
    const SInt16 noType = s16(v[0]);
    const SInt32 forme = v[1];
    const SInt16 ressource = s16(v[2]);
    const UInt32 interieur = static_cast<UInt32>(v[4]);
    const SInt16 palette = s16(v[5]);
    const UInt32 routes[4] = {static_cast<UInt32>(v[8]), static_cast<UInt32>(v[9]), static_cast<UInt32>(v[10]),
                              static_cast<UInt32>(v[11])};
    // A Mac Point stores the vertical value first while the line gives the horizontal one first,
    // hence the crossed indices: 40 then 20 in the line gives v = 20, h = 40.
    const Point taille = {s16(v[13]), s16(v[12])};
    const Point centre = {s16(v[15]), s16(v[14])};
    if (!types) {
        TxPutErrorMessage("Cc EO:pFormalism==NULL");
        return 0;
    }
    // A type is identified by class and number together, so a node and a box may share a number.
    if (CfGetClasseType(types, static_cast<UInt32>(classe), noType)) {
        TxPutErrorMessage("Cc EO:The ethetic was already defined please save your file again");
        return 0;
    }
    /* Everything that can refuse the line is checked before the type is
     * made, so that a refused line leaves nothing behind. */
    if (forme < 1 || forme > kEsFormeMax) {
        TxPutErrorMessage("Form unknown for this node");
        return 0;
    }
    CfOrganiseProc organise = RT2ReOrganise;
    CfBordureProc bordure = nullptr;
    // The routes choose a procedure only when all four agree; mixed routes keep RT2ReOrganise and
    // no border procedure.
    if (routes[0] == routes[1] && routes[0] == routes[2] && routes[0] == routes[3]) {
        switch (routes[0]) {
        case 1:
            organise = RT2ReOrganiseMini;
            break;
        // Accepted values that need nothing beyond the defaults set above.
        case 2:
        case 4:
            break;
        case 3:
            bordure = ArGetBordureCercle;
            break;
        default:
            // Not a refusal: the message is shown and the type is still made, with the small
            // reorganisation.
            TxPutErrorMessage("unknown route");
            organise = RT2ReOrganiseMini;
            break;
        }
    }
    SInt16 dessin = s16(forme);
    // Only the low four bits give the style: 0x23 yields 3. The full value still goes to the type.
    const SInt32 style = static_cast<SInt32>(interieur & 15);
    // Forms 3 and 4 of a port have four drawings each, filed consecutively: style 3 of form 4
    // gives kEsPortRond + 2. The range check keeps the index inside its group of four. Other cases
    // use the form number itself as the index, apart from the two box forms below.
    if (classe == kCfPort && (forme == 4 || forme == 3)) {
        if (style < 1 || style > 4) {
            TxPutErrorMessage(forme == 4 ? "unknown port rond inside" : "unknown port rect inside");
            return 0;
        }
        dessin = s16((forme == 4 ? kEsPortRond : kEsPortRect) + style - 1);
    } else if (classe == kCfBoite && forme == 4) {
        dessin = kEsBoiteOvale;
    } else if (classe == kCfBoite && forme == 3) {
        dessin = kEsBoiteRect;
    }
    PicHandle pict = nullptr;
    if (forme == 2) {
        // Loaded before anything else is allocated, so a missing picture can refuse the line with
        // nothing to undo.
        Handle h = GetResource(kPICT, ressource);
        if (!h) {
            TxPutErrorMessage("Lorvo doesn't find this PICT resource");
            return 0;
        }
        // The order matters: the handle is made unpurgeable while the Resource Manager still owns
        // it, then detached. From there it belongs to this program, outlives the resource file and
        // may be released with DisposeHandle.
        HNoPurge(h);
        DetachResource(h);
        HLock(h);
        pict = reinterpret_cast<PicHandle>(h);
    }
    MiseValeur *normal = nullptr, *selection = nullptr;
    if (!copierMisesValeur(types, &normal, &selection)) {
        // The picture is already detached, so each failure from here on must dispose of it.
        if (pict)
            DisposeHandle(reinterpret_cast<Handle>(pict));
        return 0;
    }
    TypeObjet *type = CfCreerTypeObjetNC(static_cast<UInt32>(classe), noType, static_cast<UInt32>(forme), ressource,
                                         s16(v[3]), interieur, palette, s16(v[6]), s16(v[7]), routes[0], routes[1],
                                         routes[2], routes[3]);
    // Until CfCreerCaract has received them, the looks belong to this function and must be freed
    // on failure.
    if (!type) {
        std::free(normal);
        std::free(selection);
        if (pict)
            DisposeHandle(reinterpret_cast<Handle>(pict));
        return 0;
    }
    // The procedure is copied out of the table now; filing another one later does not change types
    // already made.
    CfCreerCaract(type, taille, centre, normal, selection, g_dessins[static_cast<std::size_t>(dessin)]);
    CfSetOrganise(type, organise);
    if (pict)
        CfSetPict(type, pict);
    // For form 1 the resource number is handed over as an icon, whereas form 2 has its picture
    // loaded above.
    if (forme == 1)
        CfSetIcon(type, ressource);
    if (bordure)
        CfSetProcBordure(type, bordure);
    // The low four bits of the palette value name the group: 0x12 attaches to group 2.
    MFAttachToGroup(formalism, type, static_cast<UInt16>(palette & 15));
    return 1;
}

// Builds an arc type from 14 integers. An arc gets zero size and centre and no drawing procedure;
// its look at the ends comes from the codes v[4] and v[9], both combined with the motif v[2].
SInt16 eoArc(Formalism *formalism, const SInt32 v[14])
{
    Liste *types = MFGetListeTypeObjet(formalism);
    if (!types) {
        TxPutErrorMessage("Cc EO:pFormalism==NULL");
        return 0;
    }
    if (CfGetClasseType(types, kCfArc, s16(v[0]))) {
        TxPutErrorMessage("Cc EO:The ethetic was already defined please save your file again");
        return 0;
    }
    MiseValeur *normal = nullptr, *selection = nullptr;
    if (!copierMisesValeur(types, &normal, &selection))
        return 0;
    TypeObjet *type = CfCreerTypeObjetCO(s16(v[0]), s16(v[1]), static_cast<UInt32>(v[2]), s16(v[3]), s16(v[4]),
                                         s16(v[5]), s16(v[6]), s16(v[7]), s16(v[8]), s16(v[9]), s16(v[10]),
                                         s16(v[11]), s16(v[12]), s16(v[13]));
    if (!type) {
        std::free(normal);
        std::free(selection);
        return 0;
    }
    CfCreerCaract(type, Point{0, 0}, Point{0, 0}, normal, selection, nullptr);
    // A null end procedure is accepted, so a refused end code costs a message but not the type.
    CfSetDessinBouts(type, EsCalculBout(s16(v[4]), static_cast<UInt32>(v[2])),
                     EsCalculBout(s16(v[9]), static_cast<UInt32>(v[2])));
    /* Arcs are drawn with their palette tool: they always have one. */
    MFAttachToGroup(formalism, type, kGroupeArcs);
    return 1;
}

// A formalism holds at most one type of this class, which is why the duplicate test takes no
// number and the type is created with number 0.
SInt16 eoPI(Formalism *formalism, const SInt32 v[6])
{
    Liste *types = MFGetListeTypeObjet(formalism);
    if (!types) {
        TxPutErrorMessage("Cc EO:pFormalism==NULL");
        return 0;
    }
    if (CfGetTypeObjetPI(types)) {
        TxPutErrorMessage("Cc EO:The ethetic was already defined please save your file again");
        return 0;
    }
    MiseValeur *normal = nullptr, *selection = nullptr;
    if (!copierMisesValeur(types, &normal, &selection))
        return 0;
    TypeObjet *type = CfCreerTypeObjetNC(kCfPI, 0, static_cast<UInt32>(v[0]), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    if (!type) {
        std::free(normal);
        std::free(selection);
        return 0;
    }
    // Same crossing as for nodes: v[2] and v[4] are horizontal, v[3] and v[5] vertical.
    CfCreerCaract(type, Point{s16(v[3]), s16(v[2])}, Point{s16(v[5]), s16(v[4])}, normal, selection,
                  g_dessins[kEsPointIntermediaire]);
    CfSetCourbure(type, s16(v[1]));
    MFAttachToGroup(formalism, type, 0);
    return 1;
}

// Expects a comma before every integer, the first included, then the closing parenthesis: with n =
// 2 it reads ",5,7)". Too few or too many numbers fail, and v may then be partly filled.
SInt16 lireEntiers(const char **curseur, SInt32 *v, int n)
{
    for (int i = 0; i < n; i++)
        if (!CaSauteVirgule(curseur) || !CaGetNumerique(curseur, &v[i]))
            return 0;
    return CaSauteFermante(curseur);
}

} // namespace

// Answers 1 when the type was made, 0 when the line was understood but refused, and -1 on a syntax
// error. The caller treats the last two differently.
SInt16 CcEO(MContext *contexte, const char **curseur)
{
    SInt32 version = 0, classe = 0;
    if (!CaGetNumerique(curseur, &version) || !CaSauteVirgule(curseur) || !CaGetNumerique(curseur, &classe))
        return -1;
    if (version != -2) {
        TxPutErrorMessage("Cc EO:unknown version");
        return 0;
    }
    Formalism *formalism = McGetFormalism(contexte);
    SInt32 v[16] = {};
    switch (classe) {
    // The class fixes the count of remaining integers: 14 for an arc, 6 for an intermediate point,
    // 16 for a node, box or port. Nothing is built unless exactly that many were read.
    case kCfArc:
        return lireEntiers(curseur, v, 14) ? eoArc(formalism, v) : -1;
    case kCfPI:
        return lireEntiers(curseur, v, 6) ? eoPI(formalism, v) : -1;
    case kCfNoeud:
    case kCfBoite:
    case kCfPort:
        return lireEntiers(curseur, v, 16) ? eoNoeud(formalism, classe, v) : -1;
    default:
        AfficheNb("Cc EO:unknown class ", classe);
        return 0;
    }
}

void EsSetProcDessin(SInt16 numero, CfDessinProc proc)
{
    // Index 0 is not a valid number and stays null; numbers out of range are ignored without a
    // message.
    if (numero >= 1 && numero < kEsNbDessins)
        g_dessins[static_cast<std::size_t>(numero)] = proc;
}

CfDessinProc EsGetProcDessin(SInt16 numero)
{
    return numero >= 1 && numero < kEsNbDessins ? g_dessins[static_cast<std::size_t>(numero)] : nullptr;
}

void EsSetProcBout(SInt16 code, CfBoutProc proc)
{
    if (code >= 0 && code < static_cast<SInt16>(g_bouts.size()))
        g_bouts[static_cast<std::size_t>(code)] = proc;
}

// Gives the drawing procedure of an arc end, or null for an end without one. Code 0 is the plain
// case and raises no message; codes 2, 4 and 6 also need a motif of 1 or 2, while 3 and 7 take any
// motif.
CfBoutProc EsCalculBout(SInt16 code, UInt32 motif)
{
    switch (code) {
    case 0:
        return nullptr;
    case 5:
        TxPutErrorMessage("ArDessineFleche TYPEF_DrawII to be done");
        return nullptr;
    case 2:
    case 4:
    case 6:
        if (motif != 1 && motif != 2) {
            TxPutErrorMessage("EsCalculBout:motif not black nor white");
            return nullptr;
        }
        return g_bouts[static_cast<std::size_t>(code)];
    case 3:
    case 7:
        return g_bouts[static_cast<std::size_t>(code)];
    default:
        AfficheNb("#EsCalculBout: CcEOCONNECTEUR unknown type = ", code);
        return nullptr;
    }
}

TypeObjet *EsGetTypeObjetEsthetique()
{
    // If the creation gave null, nothing is remembered and the next call tries again. The type is
    // not attached to any formalism here.
    if (!g_typeEsthetique)
        g_typeEsthetique = CfCreerTypeObjetNC(kCfNoeud, 998, 3, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2);
    return g_typeEsthetique;
}

// Calls the getter for its side effect, so that the type exists from start-up.
void EsInit()
{
    (void)EsGetTypeObjetEsthetique();
}

OSErr EsReceptionMessage(MContext *contexte, const char *, SInt32)
{
    const char *t = nullptr;
    SInt32 n = 0;
    CaRestoreCommande(&t, &n);
    if (n < 2)
        return DaReceptMessage(contexte, t, n);
    OSErr position = noErr;
    // EsLignePosition is offered the line before the keyword test; when it takes it, its own
    // result code is returned.
    if (EsLignePosition(contexte, t, n, &position))
        return position;
    const int k = cle(t[0], t[1]);
    if (k != cle('E', 'O') && k != cle('W', 'P'))
        return DaReceptMessage(contexte, t, n);
    const char *c = t + 2;
    if (!CaSauteOuvrante(&c))
        return paramErr;
    // Starts as a syntax error, so a WP line whose numbers cannot be read ends in paramErr without
    // a branch of its own.
    SInt16 pris = -1;
    if (k == cle('E', 'O')) {
        pris = CcEO(contexte, &c);
    } else {
        SInt32 v[3] = {};
        // The first number has no comma before it and is read apart; lireEntiers then reads the
        // other two and the parenthesis. The first is reduced to whether it equals 1.
        if (CaGetNumerique(&c, &v[0]) && lireEntiers(&c, v + 1, 2))
            pris = CcWP(McGetFormalism(contexte), v[0] == 1, s16(v[1]), s16(v[2]));
    }
    if (pris < 0)
        return paramErr;
    if (pris)
        return noErr;
    /* A refused line goes on down the chain and ends as unknown. */
    return DaReceptMessage(contexte, t, n);
}
