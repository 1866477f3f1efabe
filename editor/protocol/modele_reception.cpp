/* The first link of the reception chain: the lines that build a model
 * (pages, nodes, boxes, ports, arcs and their texts), change or delete its
 * objects, and the platform's requests for the model (DF).
 *
 * Every handler looks everything up before it changes anything, so that a
 * refused line leaves the model as it was. */
#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/hooks.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/pstring.h"
#include "editor/model/hierarchie.h"
#include "editor/model/suppression.h"
#include "editor/model/texttool.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/resultats.h"
#include "editor/shell/clipboard.h"
#include "toolbox/core/memory.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int cle(char a, char b)
{
    return static_cast<unsigned char>(a) << 8 | static_cast<unsigned char>(b);
}

SInt16 s16(SInt32 v)
{
    return static_cast<SInt16>(v);
}

bool tient16(SInt32 v)
{
    return v >= -32768 && v <= 32767;
}

/* A counted string as a Pascal string; false when longer than 255. */
bool versPascal(Str255 dst, const char *texte, SInt32 longueur)
{
    if (!texte || longueur <= 0) {
        dst[0] = 0;
        return true;
    }
    if (longueur > 255)
        return false;
    dst[0] = static_cast<UInt8>(longueur);
    std::memcpy(dst + 1, texte, static_cast<std::size_t>(longueur));
    return true;
}

/* Texts are kept terminated: one holding a null byte cannot be stored whole. */
bool sansNul(const char *texte, SInt32 longueur, const char *message)
{
    if (texte && longueur > 0 && std::memchr(texte, 0, static_cast<std::size_t>(longueur))) {
        TxPutErrorMessage(message);
        return false;
    }
    return true;
}

/* Node positions of CN: a generator of the module, drawn as signed 16-bit
 * values and taken in 32 bits, so that the most negative one has an
 * absolute value. */
UInt32 g_graine = 0x2545F491u;

SInt32 tirage()
{
    g_graine = g_graine * 1103515245u + 12345u;
    SInt32 r = static_cast<SInt16>(g_graine >> 16);
    r = r < 0 ? -r : r;
    if (r == 0)
        r = 1;
    return r > 32767 ? 32767 : r;
}

std::intptr_t texteDeNom(void *donnee, std::intptr_t nom, std::intptr_t, std::intptr_t, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Objet texte = static_cast<Objet>(donnee);
    AttributT *at = ObTEGetAttribT(texte);
    if (!at)
        return 0;
    Str255 n;
    AtGetNomAttribut(n, at);
    return StrPCmp(n, reinterpret_cast<ConstStr255Param>(nom)) ? reinterpret_cast<std::intptr_t>(texte) : 0;
}

std::intptr_t texteDAttribut(void *donnee, std::intptr_t at, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Objet texte = static_cast<Objet>(donnee);
    return ObTEGetAttribT(texte) == reinterpret_cast<AttributT *>(at) ? reinterpret_cast<std::intptr_t>(texte) : 0;
}

/* The object's text of that attribute type, or null. */
Objet texteDe(Objet objet, AttributT *at)
{
    return reinterpret_cast<Objet>(ObParcoursText(texteDAttribut, objet, reinterpret_cast<std::intptr_t>(at)));
}

std::intptr_t noter(void *donnee, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                    std::intptr_t, std::intptr_t, std::intptr_t)
{
    reinterpret_cast<std::vector<Objet> *>(v)->push_back(static_cast<Objet>(donnee));
    return 0;
}

std::intptr_t router(void *donnee, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                     std::intptr_t, std::intptr_t, std::intptr_t)
{
    Rt1Routage(static_cast<Objet>(donnee));
    return 0;
}

/* Removes a text, telling the result session first. */
void enleverTexte(MContext *contexte, Objet texte, Fenetre *vue)
{
    DiPasse(contexte, texte, 3);
    SuSupprime(&texte, vue);
}

struct Cible {
    Fenetre *vue = nullptr;
    Feuille *feuille = nullptr;
};

bool cible(MContext *contexte, Cible &c, const char *sansVue)
{
    c.vue = McGetFenetre(contexte);
    c.feuille = c.vue ? FnGetFeuille(c.vue) : nullptr;
    if (!c.feuille) {
        TxPutErrorMessage(sansVue);
        return false;
    }
    return true;
}

TypeObjet *typeNomme(Feuille *feuille, const char *nom, SInt32 longueur)
{
    Str255 p;
    if (!versPascal(p, nom, longueur) || p[0] == 0)
        return nullptr;
    return CfGetNamedTypeObjet(p, FeGetListeTypeObjet(feuille));
}

AttributT *attributNomme(Objet objet, const char *nom, SInt32 longueur)
{
    Str255 p;
    if (!versPascal(p, nom, longueur) || p[0] == 0)
        return nullptr;
    return CfGetNamedAttribT(ObGetTypeObjet(objet), p);
}

/* A new node or arc of the line, just made of type t, enters the sheet:
 * raises the sheet's last identifier, is unselected and passed to the view
 * and the result session, which know it without reading it again. */
void entrer(MContext *contexte, const Cible &c, Objet objet, UInt32 ident, TypeObjet *t)
{
    FeActualiseIdent(c.feuille, ident);
    const ObLu lu{t, CfGetClasse(t), ident, nullptr, nullptr};
    FeEntreObjet(objet, c.feuille, lu);
    DiPasseNouveau(contexte, objet, lu);
}

/* The identifier of a created object must be free in the sheet: two objects
 * under one identifier could no longer be told apart. */
bool identLibre(Feuille *feuille, UInt32 ident, const char *message)
{
    if (ident < 1 || FeGetObjet(feuille, ident)) {
        TxPutErrorMessage(message);
        return false;
    }
    return true;
}

/* A negative identifier would wrap to one near 2^32, after which the sheet
 * hands out identifiers already taken; 99999 means "none". The line's and
 * the mapped identifier are both checked. */
bool identValide(Feuille *feuille, SInt32 ident, const char *message)
{
    if (FeIdentValide(ident) && FeIdentValide(static_cast<SInt32>(DrGetIdent(static_cast<UInt32>(ident), feuille))))
        return true;
    TxPutErrorMessage(message);
    return false;
}

/* A created object's identifier outside a paste, where it is the line's
 * own, as identValide and identLibre find it, without a message. */
enum class EtatIdent { Libre, Invalide, Pris };

EtatIdent etatIdent(Feuille *feuille, SInt32 ident)
{
    if (!FeIdentValide(ident))
        return EtatIdent::Invalide;
    return FeGetObjet(feuille, static_cast<UInt32>(ident)) ? EtatIdent::Pris : EtatIdent::Libre;
}

/* A text of the line, created on the object (CT and the first CM line). */
/* A text that a save could not write back is not taken: the model would
 * hold what no save can keep. */
bool ecrivable(Objet objet, AttributT *at, const char *texte, const char *refus)
{
    if (PrTexteEcrivable(at, ObGetIdent(objet), texte))
        return true;
    TxPutErrorMessage(refus);
    return false;
}

OSErr creerTexte(MContext *contexte, const Cible &c, Objet objet, AttributT *at, const char *texte, SInt32 lg,
                 const char *refus)
{
    char *copie = DrMallocTranscodeText(at, texte ? texte : "", texte ? lg : 0);
    if (!copie)
        return memFullErr;
    if (!ecrivable(objet, at, copie, refus)) {
        std::free(copie);
        return paramErr;
    }
    if (g_CommandFrom == kFromPaste && ObEnonce(objet))
        if (Objet ancien = texteDe(objet, at))
            enleverTexte(contexte, ancien, c.vue);
    Objet nouveau = TtCreerText(c.vue, at, objet, copie);
    std::free(copie);
    if (!nouveau)
        return memFullErr;
    DiPasse(contexte, nouveau, 1);
    return noErr;
}

/* Where an arc leaves or reaches a node: its position plus its centre;
 * false for an arc, which an arc's line may not join. A live object is
 * read in one check, its rectangle with it, and *lu says so; any other
 * goes through the class test and the reads, which report it. */
bool centreDe(Objet o, Point *p, Rect *rect, bool *lu)
{
    UInt32 classe;
    Point centre;
    *lu = ObGetPosCentre(o, &classe, p, &centre, rect);
    /* The list that the arc's point joins at its end, asked for now that
     * the block is here: it comes while the arc's identifier is checked
     * and the arc is made. */
    if (*lu)
        if (const Liste *ptcs = reinterpret_cast<const ObjetHeader *>(*o)->ptcs)
            __builtin_prefetch(ptcs);
    if (!*lu) {
        if (ObIsArc(o))
            return false;
        ObGetPos(p, o);
        ObGetCentre(&centre, o);
    } else if (classe == kCfArc) {
        return false;
    }
    AddPt(centre, p);
    return true;
}

/* The objects under the identifiers an arc's line names for its ends. */
struct Bouts {
    Objet depart, arrivee;
};

/* The lines of an object's block that reading an end reads: the block's
 * header, where its kind is checked, the object's header and its
 * rectangle. */
void demanderBloc(const void *bloc)
{
    const char *b = static_cast<const char *>(bloc);
    __builtin_prefetch(b - sizeof(BlockHeader));
    __builtin_prefetch(b);
    __builtin_prefetch(b + sizeof(ObjetHeader));
}

/* In a large model an arc's two ends lie anywhere in memory, each behind
 * its slot in the sheet's index, its master pointer and its block: asked
 * for together, stage by stage, the two ends' misses overlap instead of
 * following one another (the slots, and those of the arc's own identifier,
 * were asked for as soon as the line's sheet was known). The block is asked
 * for where the index saw it, with the master pointer rather than once the
 * master pointer has come; a block moved since comes when it is read. The
 * objects found are the ends unless a paste maps the line's identifiers to
 * others (bout), when what was asked for here is merely of no use. */
Bouts demanderBouts(Feuille *feuille, UInt32 depart, UInt32 arrivee)
{
    const void *blocs[2];
    const Objet bouts[2] = {FeGetObjetBloc(feuille, depart, &blocs[0]), FeGetObjetBloc(feuille, arrivee, &blocs[1])};
    for (int i = 0; i < 2; i++)
        if (bouts[i]) {
            __builtin_prefetch(bouts[i]);
            if (blocs[i])
                demanderBloc(blocs[i]);
        }
    return {bouts[0], bouts[1]};
}

/* The object of an end of the line: the one already found under the
 * line's identifier, unless the identifier maps to another. */
Objet bout(Feuille *feuille, UInt32 nomme, Objet trouve)
{
    const UInt32 ident = DrGetIdent(nomme, feuille);
    return ident == nomme ? trouve : FeGetObjet(feuille, ident);
}

/* ---- Look-ahead ----------------------------------------------------------- */

/* A reader announces each line a few lines before it hands it
 * (DaAnnonceLigne). In a large model each end of an arc lies behind a chain
 * of dependent misses (its slot in the sheet's index, its master pointer
 * and block, its list of points), which one line alone can only wait for
 * in turn. An announced arc's ends are walked down that chain one step per
 * announcement, so that when its line comes each step has had a line's
 * time to arrive (the list's last cell is asked for by the arc's making).
 * Only caches are asked: nothing is changed, no message is printed, and an
 * end that is not, or no longer, a live node is not followed; the line
 * itself is read and checked when it comes as any other. */
struct Annonce {
    UInt32 bouts[2];
    /* The ends the index held at the second step, followed by the later
     * steps only while they are live nodes. */
    Objet objets[2];
    bool arc;
};

/* One entry per step, and the line handed now, whose steps were all taken,
 * in a ring: g_annonces[(g_premiere + k) % kAnnonces] was announced k
 * announcements ago. */
constexpr int kEtapes = kDaLignesAnnoncees;
constexpr int kAnnonces = kEtapes + 1;
Annonce g_annonces[kAnnonces];
int g_premiere = 0;

/* Whether the line handed now is an arc's line announced with these ends
 * (when lines are announced as readers announce them): their slots were
 * asked for then. */
bool bornesAnnoncees(UInt32 depart, UInt32 arrivee)
{
    const Annonce &a = g_annonces[(g_premiere + kEtapes) % kAnnonces];
    return a.arc && a.bouts[0] == depart && a.bouts[1] == arrivee;
}

/* An unsigned number of a line, without the readers' messages; false when
 * there is none or it does not fit in 32 bits. */
bool lireNombre(const char **curseur, const char *fin, UInt32 *v)
{
    const char *p = *curseur;
    UInt64 n = 0;
    for (; p != fin; ++p) {
        const unsigned chiffre = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
        if (chiffre > 9)
            break;
        n = n * 10 + chiffre;
    }
    /* Past ten digits n may have wrapped: no such number fits anyway. */
    if (p == *curseur || p - *curseur > 10 || n > 0xFFFFFFFFu)
        return false;
    *v = static_cast<UInt32>(n);
    *curseur = p;
    return true;
}

/* A number then the given character. */
bool lireNombreEt(const char **curseur, const char *fin, UInt32 *v, char c)
{
    if (!lireNombre(curseur, fin, v) || *curseur == fin || **curseur != c)
        return false;
    ++*curseur;
    return true;
}

/* The ends of an arc's line of the short form "CA(n:type,id,from,to)";
 * false for any other line. */
bool lireArc(const char *texte, SInt32 longueur, Annonce *a)
{
    if (!texte || longueur < 3 || texte[0] != 'C' || texte[1] != 'A' || texte[2] != '(')
        return false;
    const char *p = texte + 3, *fin = texte + longueur;
    UInt32 n;
    if (!lireNombreEt(&p, fin, &n, ':') || n >= static_cast<UInt32>(fin - p))
        return false;
    p += n;
    if (*p++ != ',')
        return false;
    return lireNombreEt(&p, fin, &n, ',') && lireNombreEt(&p, fin, &a->bouts[0], ',') &&
           lireNombreEt(&p, fin, &a->bouts[1], ')');
}

/* The list of points of an end found at the second step, while it is a
 * live node, box or port: by then the handle may be another object's, of
 * a kind without such a list. */
const Liste *pointsDe(Objet o)
{
    if (!o || !ObIsLive(o))
        return nullptr;
    const ObjetHeader *h = reinterpret_cast<const ObjetHeader *>(*o);
    return h->tag == kObTagNoeud ? h->ptcs : nullptr;
}

/* The step of the chain an announced arc has reached. */
void avancer(Feuille *feuille, Annonce &a, int etape)
{
    switch (etape) {
    case 0:
        PrefetchListHash(feuille->noeuds, a.bouts[0]);
        PrefetchListHash(feuille->noeuds, a.bouts[1]);
        break;
    case 1: {
        const Bouts b = demanderBouts(feuille, a.bouts[0], a.bouts[1]);
        a.objets[0] = b.depart;
        a.objets[1] = b.arrivee;
        break;
    }
    default:
        for (Objet o : a.objets)
            __builtin_prefetch(pointsDe(o));
        break;
    }
}

} // namespace

void PrAnnonceLigne(MContext *contexte, const char *texte, SInt32 longueur)
{
    g_premiere = (g_premiere + kAnnonces - 1) % kAnnonces;
    Annonce &nouvelle = g_annonces[g_premiere];
    nouvelle.objets[0] = nouvelle.objets[1] = nullptr;
    nouvelle.arc = lireArc(texte, longueur, &nouvelle);
    Fenetre *vue = contexte ? McGetFenetre(contexte) : nullptr;
    Feuille *feuille = vue ? FnGetFeuille(vue) : nullptr;
    if (!feuille)
        return;
    for (int k = 0; k < kEtapes; k++) {
        Annonce &a = g_annonces[(g_premiere + k) % kAnnonces];
        if (a.arc)
            avancer(feuille, a, k);
    }
}

OSErr CcCN(MContext *contexte, const char *type, SInt32 lgType, SInt32 ident)
{
    Cible c;
    if (!cible(contexte, c, "CN:no destination window !"))
        return paramErr;
    TypeObjet *t = typeNomme(c.feuille, type, lgType);
    if (!t || (CfGetClasse(t) != kCfNoeud && CfGetClasse(t) != kCfBoite && CfGetClasse(t) != kCfPort)) {
        TxPutErrorMessage("CN:type non reconnu");
        return paramErr;
    }
    Rect r;
    FnGetRectLogi(&r, c.vue);
    const SInt32 r1 = tirage(), r2 = tirage();
    const Point pos = {s16(r.bottom * r2 / 32767), s16(r.right * r1 / 32767)};
    if (CfGetNoType(t) == 999) {
        if (Objet enonce = FeGetObjetEnonce(c.feuille)) {
            if (g_CommandFrom == kFromPaste)
                DrSetIdent(static_cast<UInt32>(ident), ObGetIdent(enonce));
            return noErr;
        }
    }
    if (!identValide(c.feuille, ident, "CN:invalid identifier"))
        return paramErr;
    const UInt32 id = DrGetIdent(static_cast<UInt32>(ident), c.feuille);
    if (!identLibre(c.feuille, id, "CN:identifier already used"))
        return paramErr;
    Objet o = NoCreerObjet(t, id, pos);
    if (!o)
        return memFullErr;
    entrer(contexte, c, o, id, t);
    return noErr;
}

OSErr CcCA(MContext *contexte, const char *type, SInt32 lgType, SInt32 ident, SInt32 depart,
           const char *attDepart, SInt32 lgAttDepart, SInt16 ligneDepart, SInt32 arrivee, const char *attArrivee,
           SInt32 lgAttArrivee, SInt16 ligneArrivee)
{
    Cible c;
    if (!cible(contexte, c, "CA:no destination window!"))
        return paramErr;
    /* The index slots of the ends and of the arc's identifier come while
     * the type is looked for; an announced line's ends were asked for
     * when it was announced. */
    if (!bornesAnnoncees(static_cast<UInt32>(depart), static_cast<UInt32>(arrivee))) {
        FePrefetchObjet(c.feuille, static_cast<UInt32>(depart));
        FePrefetchObjet(c.feuille, static_cast<UInt32>(arrivee));
    }
    FePrefetchObjet(c.feuille, static_cast<UInt32>(ident));
    TypeObjet *t = typeNomme(c.feuille, type, lgType);
    if (!t || CfGetClasse(t) != kCfArc) {
        TxPutErrorMessage("CA:unknown type");
        return paramErr;
    }
    const Bouts nommes = demanderBouts(c.feuille, static_cast<UInt32>(depart), static_cast<UInt32>(arrivee));
    /* Outside a paste the arc's own identifier is the line's, and checking
     * it changes nothing: it is checked while the ends' blocks are on their
     * way, which it does not need, and reported, as a paste's is, once the
     * ends are taken. */
    const bool collage = g_CommandFrom == kFromPaste;
    const EtatIdent propre = collage ? EtatIdent::Libre : etatIdent(c.feuille, ident);
    /* Each end's centre is read as soon as the end is found: the two ends
     * lie anywhere in memory, and reading one end, then the other, then
     * the first again costs a miss each time. */
    Objet od = bout(c.feuille, static_cast<UInt32>(depart), nommes.depart);
    Point p1, p2;
    Rect r1, r2;
    bool lu1 = false, lu2 = false;
    if (!od || !centreDe(od, &p1, &r1, &lu1)) {
        TxPutErrorMessage("CA:begin Object unknown");
        return paramErr;
    }
    Objet oa = bout(c.feuille, static_cast<UInt32>(arrivee), nommes.arrivee);
    if (!oa || !centreDe(oa, &p2, &r2, &lu2)) {
        TxPutErrorMessage("CA:end Object unknown");
        return paramErr;
    }
    Objet cd = od, ca = oa;
    if (attDepart && lgAttDepart > 0) {
        Str255 n;
        cd = versPascal(n, attDepart, lgAttDepart)
                 ? reinterpret_cast<Objet>(ObParcoursText(texteDeNom, od, reinterpret_cast<std::intptr_t>(n)))
                 : nullptr;
        if (!cd) {
            TxPutErrorMessage("CA:begin attribut not defined for this object");
            return paramErr;
        }
    }
    if (attArrivee && lgAttArrivee > 0) {
        Str255 n;
        ca = versPascal(n, attArrivee, lgAttArrivee)
                 ? reinterpret_cast<Objet>(ObParcoursText(texteDeNom, oa, reinterpret_cast<std::intptr_t>(n)))
                 : nullptr;
        if (!ca) {
            TxPutErrorMessage("CA:end attribut not defined for this object");
            return paramErr;
        }
    }
    /* The arc's own identifier only once its ends are taken: while pasting,
     * mapping it hands out a number of the sheet, which a line refused for
     * its ends must not take. */
    UInt32 id = static_cast<UInt32>(ident);
    if (collage) {
        if (!identValide(c.feuille, ident, "CA:invalid identifier"))
            return paramErr;
        id = DrGetIdent(static_cast<UInt32>(ident), c.feuille);
        if (!identLibre(c.feuille, id, "CA:identifier already used"))
            return paramErr;
    } else if (propre != EtatIdent::Libre) {
        TxPutErrorMessage(propre == EtatIdent::Invalide ? "CA:invalid identifier" : "CA:identifier already used");
        return paramErr;
    }
    /* Ends read live above, and joined themselves rather than one of their
     * labels, are not checked or read again. */
    Objet a = lu1 && lu2 && cd == od && ca == oa
                  ? ArCreerArcEntre(t, id, cd, ca, &p1, &p2, &r1, &r2, ligneDepart, ligneArrivee)
                  : ArCreerArc(t, id, cd, ca, &p1, &p2, ligneDepart, ligneArrivee);
    if (!a)
        return memFullErr;
    entrer(contexte, c, a, id, t);
    return noErr;
}

OSErr CcCT(MContext *contexte, const char *attribut, SInt32 lgAttribut, SInt32 ident, const char *texte,
           SInt32 lgTexte)
{
    Cible c;
    if (!cible(contexte, c, "Cc CT:no Destination window !"))
        return paramErr;
    Objet o = FeGetObjet(c.feuille, DrGetIdent(static_cast<UInt32>(ident), c.feuille));
    if (!o) {
        TxPutErrorMessage("Cc CT:object unknown");
        return paramErr;
    }
    AttributT *at = attributNomme(o, attribut, lgAttribut);
    if (!at) {
        TxPutErrorMessage("Cc CT:Unknown attribut for this objet");
        return paramErr;
    }
    if (!sansNul(texte, lgTexte, "Cc CT:text holds a null character"))
        return paramErr;
    return creerTexte(contexte, c, o, at, texte, lgTexte, "Cc CT:text too long to be saved, refused");
}

constexpr const char *kCMTropLong = "CM:text too long to be saved, refused";

OSErr CcCM(MContext *contexte, const char *attribut, SInt32 lgAttribut, SInt32 ident, SInt16 numero,
           SInt16 code, const char *texte, SInt32 lgTexte)
{
    Cible c;
    if (!cible(contexte, c, "CM:no destination window !"))
        return paramErr;
    Objet o = FeGetObjet(c.feuille, DrGetIdent(static_cast<UInt32>(ident), c.feuille));
    if (!o) {
        TxPutErrorMessage("CM:object unknown");
        return paramErr;
    }
    AttributT *at = attributNomme(o, attribut, lgAttribut);
    if (!at) {
        TxPutErrorMessage("CM:Unknown attribut for this objet");
        return paramErr;
    }
    if (!sansNul(texte, lgTexte, "CM:text holds a null character"))
        return paramErr;
    if (numero == 1)
        return creerTexte(contexte, c, o, at, texte, lgTexte, kCMTropLong);
    Objet label = texteDe(o, at);
    if (!label) {
        TxPutErrorMessage("CM:hObjetTE has not been created");
        return paramErr;
    }
    char *copie = DrMallocTranscodeText(at, texte ? texte : "", texte ? lgTexte : 0);
    if (!copie)
        return memFullErr;
    std::string ligne = "\r";
    ligne += copie;
    std::free(copie);
    const char *avant = ObTEGetLib(label);
    if (!ecrivable(o, at, (std::string(avant ? avant : "") + ligne).c_str(), kCMTropLong))
        return paramErr;
    ObTEAppend(label, ligne.c_str());
    if (code == 1 || code == 3)
        TtCalculAndSetTailleText(label);
    return noErr;
}

OSErr CcXA(MContext *contexte, const char *attribut, SInt32 lgAttribut, SInt32 ident, const char *texte,
           SInt32 lgTexte)
{
    Cible c;
    if (!cible(contexte, c, "XA:no destination window !"))
        return paramErr;
    Objet o = FeGetObjet(c.feuille, static_cast<UInt32>(ident));
    if (!o) {
        TxPutErrorMessage("XA:object unknown");
        return paramErr;
    }
    AttributT *at = attributNomme(o, attribut, lgAttribut);
    if (!at) {
        if (g_ReverseApply)
            return noErr;
        TxPutErrorMessage("XA:Unknown attribut for this objet");
        return paramErr;
    }
    if (!sansNul(texte, lgTexte, "XA:text holds a null character"))
        return paramErr;
    Objet existant = texteDe(o, at);
    const bool vide = !texte || lgTexte <= 0;
    if (g_ReverseApply) {
        if (!vide && existant)
            enleverTexte(contexte, existant, c.vue);
        return noErr;
    }
    if (vide) {
        if (existant)
            enleverTexte(contexte, existant, c.vue);
        return noErr;
    }
    char *copie = DrMallocTranscodeText(at, texte, lgTexte);
    if (!copie)
        return memFullErr;
    if (!ecrivable(o, at, copie, "XA:text too long to be saved, refused")) {
        std::free(copie);
        return paramErr;
    }
    Objet change = existant;
    if (existant) {
        TtChangerText(c.vue, existant, copie);
    } else {
        Str255 defaut;
        AtGetLibDefaut(defaut, at);
        if (std::strlen(copie) == defaut[0] && std::memcmp(copie, defaut + 1, defaut[0]) == 0) {
            std::free(copie);
            return noErr;
        }
        change = TtCreerText(c.vue, at, o, copie);
    }
    std::free(copie);
    if (!change)
        return memFullErr;
    DiPasse(contexte, change, 1);
    FnInverseSelection(c.vue, change);
    return noErr;
}

namespace {

OSErr ccXY(MContext *contexte, SInt32 ident, const char *nom, SInt32 lgNom)
{
    Cible c;
    if (!cible(contexte, c, "XY:no destination window !"))
        return paramErr;
    TypeObjet *t = typeNomme(c.feuille, nom, lgNom);
    if (!t) {
        TxPutErrorMessage("XY:type non reconnu");
        return paramErr;
    }
    Objet o = FeGetObjet(c.feuille, static_cast<UInt32>(ident));
    if (!o) {
        TxPutErrorMessage("XY:object unknown");
        return paramErr;
    }
    if (ObGetTypeObjet(o) == t) {
        TxPutErrorMessage("XY:this will make no change !");
        return paramErr;
    }
    /* A type of another class would leave the object in the wrong lists. */
    if (CfGetClasse(t) != ObGetClasse(o)) {
        TxPutErrorMessage("XY:type non reconnu");
        return paramErr;
    }
    std::vector<Objet> textes;
    ObParcoursText(noter, o, reinterpret_cast<std::intptr_t>(&textes));
    for (Objet texte : textes)
        enleverTexte(contexte, texte, c.vue);
    FnPasseObjet(c.vue, o, 3);
    ObSetTypeObjet(o, t);
    FnPasseObjet(c.vue, o, 1);
    ObParcoursArc(router, o);
    return noErr;
}

OSErr ccSU(MContext *contexte, SInt32 ident)
{
    Cible c;
    if (!cible(contexte, c, "SU:no destination window!"))
        return paramErr;
    Objet o = FeGetObjet(c.feuille, static_cast<UInt32>(ident));
    if (!o) {
        TxPutErrorMessage("SU:Objet inconnu");
        return paramErr;
    }
    DiPasse(contexte, o, 3);
    SuSupprime(&o, c.vue);
    return noErr;
}

OSErr ccDF(MContext *contexte, bool court, SInt32 page, SInt32 esthetique)
{
    Fenetre *vue = McGetFenetre(contexte);
    Feuille *feuille = vue ? FnGetFeuille(vue) : nullptr;
    if (!feuille) {
        TxPutErrorMessage("DF:no destination window!");
        return paramErr;
    }
    if (!court && esthetique != 1 && esthetique != 3) {
        TxPutErrorMessage("DF:Invalid syntaxEsthe parameter (valid is 1 or 3)");
        return paramErr;
    }
    if (!court && !tient16(page)) {
        TxPutErrorMessage("Pr SendOnePage:Incorrect page number (<1)");
        return paramErr;
    }
    Fichier *fichier = FeGetFichier(feuille);
    McSetFichier(contexte, fichier);
    McSetFeuille(contexte, FiGetMainPage(fichier));
    Boolean fait;
    if (court)
        fait = PrSendOnePage(contexte, true, 1, false);
    else if (page != 0)
        fait = PrSendOnePage(contexte, false, s16(page), esthetique == 3);
    else
        fait = PrSendPageTree(contexte);
    if (!fait)
        return paramErr;
    FiResetModifSyntax(fichier);
    return noErr;
}

/* ---- Argument reading ------------------------------------------------------ */

struct Chaine {
    const char *texte = nullptr;
    SInt32 longueur = 0;
};

class Lecteur {
public:
    explicit Lecteur(const char *c) : c_(c) {}
    bool entier(SInt32 &v, bool optionnel = false) { return CaGetNumerique(&c_, &v, optionnel); }
    bool chaine(Chaine &s, bool optionnel = false) { return CaGetChaine(&c_, &s.texte, &s.longueur, optionnel); }
    bool v() { return CaSauteVirgule(&c_); }
    bool fin() { return CaSauteFermante(&c_); }
    bool estFin() const { return CaIsFermante(c_); }

private:
    const char *c_;
};

/* Values that the model keeps in 16 bits are refused outside that range. */
bool champ16(SInt32 v, const char *motCle)
{
    if (tient16(v))
        return true;
    std::string m = motCle;
    m += ":value out of range";
    AfficheNb((m + " ").c_str(), v);
    return false;
}

OSErr resultat(SInt16 fait)
{
    return fait ? noErr : paramErr;
}

} // namespace

OSErr PrReceptionMessage(MContext *contexte, const char *, SInt32)
{
    const char *t = nullptr;
    SInt32 n = 0;
    CaRestoreCommande(&t, &n);
    if (n < 3 || t[2] != '(')
        return EsReceptionMessage(contexte, t, n);
    const int k = cle(t[0], t[1]);
    switch (k) {
    case cle('A', 'P'): case cle('C', 'A'): case cle('C', 'B'): case cle('C', 'D'): case cle('C', 'M'):
    case cle('C', 'N'): case cle('C', 'P'): case cle('C', 'T'): case cle('D', 'F'): case cle('S', 'I'):
    case cle('S', 'U'): case cle('W', 'N'): case cle('X', 'A'): case cle('X', 'Y'):
        break;
    default:
        return EsReceptionMessage(contexte, t, n);
    }
    Lecteur l(t + 3);
    SInt32 a = 0, b = 0, c = 0;
    Chaine s1, s2, s3;
    switch (k) {
    case cle('A', 'P'):
        if (!l.entier(a) || !l.v() || !l.entier(b) || !l.v() || !l.entier(c) || !l.fin())
            return paramErr;
        return resultat(CcAP(contexte, a, b, c));
    case cle('C', 'A'): {
        if (!l.chaine(s1) || !l.v() || !l.entier(a) || !l.v() || !l.entier(b))
            return paramErr;
        if (a >= 1) {
            if (!l.v() || !l.entier(c) || !l.fin())
                return paramErr;
            return CcCA(contexte, s1.texte, s1.longueur, a, b, nullptr, 0, 0, c, nullptr, 0, 0);
        }
        /* The long form: marker, identifier, then each end with an optional
         * attribute name and line. */
        SInt32 debut = 0, ld = 0, la = 0;
        if (!l.v() || !l.entier(debut) || !l.v() || !l.chaine(s2, true) || !l.v() || !l.entier(ld, true) ||
            !l.v() || !l.entier(c) || !l.v() || !l.chaine(s3, true) || !l.v() || !l.entier(la, true) || !l.fin())
            return paramErr;
        if (!champ16(ld, "CA") || !champ16(la, "CA"))
            return paramErr;
        return CcCA(contexte, s1.texte, s1.longueur, b, debut, s2.texte, s2.longueur, s16(ld), c, s3.texte,
                    s3.longueur, s16(la));
    }
    case cle('C', 'B'): {
        if (!l.chaine(s1) || !l.v() || !l.entier(a) || !l.v() || !l.entier(b) || !l.fin())
            return paramErr;
        if (!champ16(b, "CB"))
            return paramErr;
        return resultat(CcCB(contexte, s1.texte, s1.longueur, a, b));
    }
    case cle('C', 'D'):
        if (!l.entier(a) || !l.fin())
            return paramErr;
        return resultat(CcCD(contexte, a));
    case cle('C', 'M'):
        if (!l.chaine(s1) || !l.v() || !l.entier(a) || !l.v() || !l.entier(b) || !l.v() || !l.entier(c) ||
            !l.v() || !l.chaine(s2) || !l.fin())
            return paramErr;
        /* The code of a first line is minus the text's length, which a long
         * text takes past 16 bits; it is not used. */
        if (!champ16(b, "CM") || (b != 1 && !champ16(c, "CM")))
            return paramErr;
        return CcCM(contexte, s1.texte, s1.longueur, a, s16(b), b == 1 ? 0 : s16(c), s2.texte, s2.longueur);
    case cle('C', 'N'):
        if (!l.chaine(s1) || !l.v() || !l.entier(a) || !l.fin())
            return paramErr;
        return CcCN(contexte, s1.texte, s1.longueur, a);
    case cle('C', 'P'): {
        if (!l.chaine(s1) || !l.v() || !l.entier(a) || !l.fin())
            return paramErr;
        return resultat(CcCP(contexte, s1.texte, s1.longueur, a));
    }
    case cle('C', 'T'):
        if (!l.chaine(s1) || !l.v() || !l.entier(a) || !l.v() || !l.chaine(s2) || !l.fin())
            return paramErr;
        return CcCT(contexte, s1.texte, s1.longueur, a, s2.texte, s2.longueur);
    case cle('D', 'F'):
        if (l.estFin())
            return l.fin() ? ccDF(contexte, true, 0, 0) : OSErr{paramErr};
        if (!l.entier(a) || !l.v() || !l.entier(b) || !l.v() || !l.entier(c) || !l.fin())
            return paramErr;
        return ccDF(contexte, false, b, c);
    case cle('S', 'I'):
        if (!l.entier(a) || !l.v() || !l.entier(b) || !l.fin())
            return paramErr;
        if ((a != -1 && !champ16(a, "SI")) || (b != -1 && !champ16(b, "SI")))
            return paramErr;
        return resultat(CcSI(contexte, b == -1, b == -1 ? 0 : s16(b), a == -1,
                             a == -1 ? 0 : static_cast<UInt32>(s16(a))));
    case cle('S', 'U'):
        if (!l.entier(a) || !l.fin())
            return paramErr;
        return ccSU(contexte, a);
    case cle('W', 'N'): {
        if (!l.chaine(s1) || !l.fin())
            return paramErr;
        std::string m(s1.texte ? s1.texte : "", s1.texte ? static_cast<std::size_t>(s1.longueur) : 0);
        TxPutWarningMessage(m.c_str());
        return noErr;
    }
    case cle('X', 'A'):
        if (!l.entier(a) || !l.v() || !l.chaine(s1) || !l.v() || !l.chaine(s2) || !l.fin())
            return paramErr;
        if (ReSaveVEKO(contexte, t, n))
            return noErr;
        return CcXA(contexte, s1.texte, s1.longueur, a, s2.texte, s2.longueur);
    case cle('X', 'Y'):
        if (!l.entier(a) || !l.v() || !l.chaine(s1) || !l.fin())
            return paramErr;
        return ccXY(contexte, a, s1.texte, s1.longueur);
    default:
        break;
    }
    return EsReceptionMessage(contexte, t, n);
}
