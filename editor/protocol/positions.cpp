/* Positions as command lines: the lines that place nodes, boxes, ports,
 * texts and bend points after the lines that create them, and their
 * writers. A position is a QuickDraw point: a received value outside the
 * 16-bit coordinate range is refused, never wrapped. */
#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/feuille.h"
#include "editor/model/fenetre.h"
#include "editor/model/hooks.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "editor/model/pstring.h"
#include "editor/model/texttool.h"
#include "editor/model/typeobjet.h"
#include "editor/model/voisins.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/resultats.h"
#include "editor/shell/clipboard.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

/* The sheet's lock, taken at the start of each command: while it is set
 * objects move without leaving the sheet and arcs are not re-routed. */
bool g_verrou = false;

// Narrowing drops the high bits without a message, so received values pass coordonnees first.
// Offsets may wrap harmlessly because the sum is narrowed again: from -32768 to 32767 the offset
// 65535 becomes -1, and -32768 - 1 narrows back to 32767.
SInt16 s16(SInt32 v)
{
    return static_cast<SInt16>(v);
}

bool coordonnee(SInt32 v)
{
    return v >= -32768 && v <= 32767;
}

/* Every value must be a coordinate; else the line is refused. */
bool coordonnees(const char *motCle, std::initializer_list<SInt32> valeurs)
{
    // Stops at the first bad value, so a refused line gives one console message however many of
    // its values are out of range.
    for (SInt32 v : valeurs) {
        if (!coordonnee(v)) {
            AfficheNb((std::string(motCle) + ": coordinate out of range ").c_str(), v);
            return false;
        }
    }
    return true;
}

// Null when the context has no window. The commands test the sheet before they look an object up
// in it.
Feuille *feuilleDe(MContext *contexte)
{
    Fenetre *vue = McGetFenetre(contexte);
    return vue ? FnGetFeuille(vue) : nullptr;
}

// Gathers the arcs or the texts of an object into a vector before the caller acts on them. The
// callers take these objects off the sheet, move them or re-route them, and do so after the walk
// has ended rather than from inside it.
std::vector<Objet> objetsDe(Objet objet, bool arcs)
{
    std::vector<Objet> v;
    // Without a capture the lambda converts to a plain function pointer, so the vector's address
    // has to travel as the walk's first integer argument.
    auto noter = [](void *d, std::intptr_t a, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                    std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
        reinterpret_cast<std::vector<Objet> *>(a)->push_back(static_cast<Objet>(d));
        return 0;
    };
    if (arcs)
        ObParcoursArc(noter, objet, reinterpret_cast<std::intptr_t>(&v));
    else
        ObParcoursText(noter, objet, reinterpret_cast<std::intptr_t>(&v));
    return v;
}

// Sets the flag that EsRouteEdgeLabels looks for: a marked text is put at its attribute's default
// position there, an unmarked one stays where it is.
void marquerTextes(Objet arc)
{
    for (Objet t : objetsDe(arc, false))
        ObTESetToBeRouted(t, 1);
}

// Accepts null and answers false, so callers handle an unknown identifier and an object of the
// wrong kind with one test.
bool placable(Objet objet)
{
    return objet && (ObNoeud(objet) || ObOpenable(objet) || ObPort(objet));
}

/* Moves the object's texts by the offset. */
void deplacerTextes(Feuille *feuille, Objet objet, Point decalage)
{
    for (Objet t : objetsDe(objet, false)) {
        // Unless the sheet is locked, a text leaves the sheet before its position changes and
        // comes back after, in this order.
        if (!g_verrou)
            FePasseObjet(t, feuille, kFeAvant);
        Point p;
        ObGetPos(&p, t);
        p.h = s16(p.h + decalage.h);
        p.v = s16(p.v + decalage.v);
        NoSetPos(t, p);
        if (!g_verrou)
            FePasseObjet(t, feuille, kFeApres);
    }
}

// Common path of every move of a node, box or port. The caller sets g_verrou and computes the
// offset, new position minus old, before calling: once the object is placed its old position is
// lost and the texts could not follow.
bool changer(Feuille *feuille, Objet objet, SInt16 h, SInt16 v, SInt16 droite, SInt16 bas, Point decalage)
{
    const std::vector<Objet> arcs = objetsDe(objet, true);
    if (!g_verrou) {
        for (Objet a : arcs)
            EsMoveOutArc(a, feuille);
        FePasseObjet(objet, feuille, kFeAvant);
    }
    // Two zeros mean "keep the size", so only the position is set. Otherwise droite and bas are
    // edges, not a width and height: 10, 20, 110, 70 gives a box 100 wide and 50 high.
    if (droite == 0 && bas == 0) {
        // QuickDraw's Point holds v before h, the reverse of the order used in the command lines.
        NoSetPos(objet, Point{v, h});
    } else {
        Rect r;
        SetRect(&r, h, v, droite, bas);
        ObSetRect(objet, &r);
    }
    FePasseObjet(objet, feuille, kFeApres);
    deplacerTextes(feuille, objet, decalage);
    // Routing comes last, when the object and its texts have reached their final place.
    if (!g_verrou)
        for (Objet a : arcs)
            Rt1Routage(a);
    return true;
}

// Writes a string as its length, a colon and its characters, such as 4:name, so a comma or
// parenthesis inside it does not end the argument. A Pascal string has no final zero, hence the
// explicit length.
std::string compte(ConstStr255Param p)
{
    return std::to_string(p[0]) + ":" + std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

void ecrire(McWriterProc ecrivain, MContext *contexte, const std::string &ligne)
{
    if (!ecrivain)
        return;
    ecrivain(contexte, ligne.data(), static_cast<SInt32>(ligne.size()));
    if (McGetDisplayConsole(contexte))
        AfficheC("");
}

// Identifies a text by its owner's identifier and its attribute's name, the same pair ccPT
// searches with, as in PT(12,4:name,100,80). Interactive mode and saving each have their own test
// of which attributes are written.
void ecrirePT(Objet texte, McWriterProc ecrivain, MContext *contexte)
{
    AttributT *at = ObTEGetAttribT(texte);
    if (!at || !(ItInteractiveMode() ? AtGetInteractive(at) : AtGetToSave(at)))
        return;
    Str255 nom;
    AtGetNomAttribut(nom, at);
    Point p;
    ObGetPos(&p, texte);
    ecrire(ecrivain, contexte,
           "PT(" + std::to_string(ObGetIdent(ObTEGetObjet(texte))) + "," + compte(nom) + "," + std::to_string(p.h) +
               "," + std::to_string(p.v) + ")");
}

void ecrireTextes(Objet objet, McWriterProc ecrivain, MContext *contexte)
{
    for (Objet t : objetsDe(objet, false))
        ecrirePT(t, ecrivain, contexte);
}

/* ---- The commands ----------------------------------------------------------- */

bool ccpO(MContext *contexte, SInt32 ident, SInt32 h, SInt32 v)
{
    Feuille *f = feuilleDe(contexte);
    Objet o = f ? FeGetObjet(f, static_cast<UInt32>(ident)) : nullptr;
    if (!placable(o)) {
        AfficheNb("CcpO: can't find object nb:", ident);
        return false;
    }
    Point centre;
    ObGetCentre(&centre, o);
    // The difference is computed in 32 bits and CcPO does the range check on the result. With 200
    // received and a centre at 16, h becomes 214. The two zeros keep the object's size.
    return CcPO(contexte, ident, h - centre.h + 30, v - centre.v + 30, 0, 0);
}

bool ccPT(MContext *contexte, SInt32 ident, const char *nom, SInt32 lgNom, SInt32 h, SInt32 v)
{
    Feuille *f = feuilleDe(contexte);
    // Read here because this command does not go through changer; otherwise g_verrou would still
    // hold the value left by an earlier command.
    g_verrou = f && FeGetLock(f);
    Objet o = f ? FeGetObjet(f, DrGetIdent(static_cast<UInt32>(ident), f)) : nullptr;
    if (!o) {
        AfficheNb("# can't find object nb:", ident);
        return false;
    }
    Str255 p;
    AttributT *at = nullptr;
    // A Pascal string's length is one byte, so a name over 255 characters cannot be held. It
    // leaves the attribute null and the line is refused just below, as is an empty name.
    if (nom && lgNom > 0 && lgNom <= 255) {
        p[0] = static_cast<UInt8>(lgNom);
        std::memcpy(p + 1, nom, static_cast<std::size_t>(lgNom));
        at = CfGetNamedAttribT(ObGetTypeObjet(o), p);
    }
    if (!at) {
        TxPutErrorMessage("Attrib name unknown");
        return false;
    }
    Objet texte = nullptr;
    // The loop runs to the end, so if two texts carry the same attribute the last one met is
    // moved.
    for (Objet t : objetsDe(o, false))
        if (ObTEGetAttribT(t) == at)
            texte = t;
    if (!texte) {
        TxPutErrorMessage("Attrib name unknown for this object");
        return false;
    }
    // DrGetNewPos may change both values, so the range check has to come after it: what is checked
    // is what is stored.
    DrGetNewPos(&h, &v);
    if (!coordonnees("PT", {h, v}))
        return false;
    if (!g_verrou)
        FePasseObjet(texte, f, kFeAvant);
    NoSetPos(texte, Point{s16(v), s16(h)});
    if (!g_verrou)
        FePasseObjet(texte, f, kFeApres);
    // An explicit position wins over the default one: with the flag cleared, EsRouteEdgeLabels
    // leaves this text alone. A later bend point or move of a connected object marks an arc's
    // texts again, so the PT line has to follow those.
    ObTESetToBeRouted(texte, 0);
    return true;
}

// Finds an arc and reports which of the two tests failed, using the caller's wording. mappe says
// whether the identifier first goes through DrGetIdent; the messages show the identifier as
// received in both cases.
Objet arcDe(Feuille *f, SInt32 ident, bool mappe, const char *inconnu, const char *pasArc)
{
    Objet a = f ? FeGetObjet(f, mappe ? DrGetIdent(static_cast<UInt32>(ident), f) : static_cast<UInt32>(ident))
                : nullptr;
    if (!a) {
        AfficheNb(inconnu, ident);
        return nullptr;
    }
    if (!ObIsArc(a)) {
        AfficheNb(pasArc, ident);
        return nullptr;
    }
    return a;
}

// Serves both PI and pI. centre selects the second, whose point is corrected by the centre of the
// bend point's type and whose identifier is used without DrGetIdent.
bool ccPI(MContext *contexte, bool centre, SInt32 ident, SInt32 h, SInt32 v, SInt32 arrondi)
{
    Feuille *f = feuilleDe(contexte);
    Objet a = centre ? arcDe(f, ident, false, "#Cc pI: can't find object nb ", "#Cc pI: object is not an arc nb ")
                     : arcDe(f, ident, true, "#Cc PI: can't find object nb ", "#Cc PI: object is not an arc nb ");
    if (!a)
        return false;
    DrGetNewPos(&h, &v);
    if (centre) {
        // If the sheet has no type for bend points, the centre stays at 0, 0 and the point is
        // shifted by 30 alone.
        Point c = {0, 0};
        if (TypeObjet *t = CfGetTypeObjetPI(FeGetListeTypeObjet(f)))
            CfGetCentre(&c, t);
        h = h - c.h + 30;
        v = v - c.v + 30;
    }
    // arrondi is checked with the coordinates because it is narrowed to 16 bits as well. The -1
    // sent by the short form passes.
    if (!coordonnees(centre ? "pI" : "PI", {h, v, arrondi}))
        return false;
    PIAjoutePI(f, a, s16(h), s16(v), centre ? 0 : 1, s16(arrondi));
    // A new bend changes the arc's path, so its texts are marked to be placed again.
    marquerTextes(a);
    return true;
}

bool ccPX(MContext *contexte, SInt32 reference, SInt32 place)
{
    return CcPX(contexte, reference, place);
}

// A cursor on the arguments of one line. The reading methods move c and return whether they
// succeeded, so a chain of && stops at the first argument that does not fit; estFin only looks and
// leaves c in place.
struct Lecteur {
    const char *c;
    bool e(SInt32 &v) { return CaGetNumerique(&c, &v); }
    bool s(const char *&t, SInt32 &l) { return CaGetChaine(&c, &t, &l); }
    bool v() { return CaSauteVirgule(&c); }
    bool fin() { return CaSauteFermante(&c); }
    bool estFin() const { return CaIsFermante(c); }
};

} // namespace

Boolean CcPO(MContext *contexte, SInt32 ident, SInt32 h, SInt32 v, SInt32 droite, SInt32 bas)
{
    Feuille *f = feuilleDe(contexte);
    Objet o = f ? FeGetObjet(f, DrGetIdent(static_cast<UInt32>(ident), f)) : nullptr;
    if (!placable(o)) {
        AfficheNb("Cc PO: can't find object nb:", ident);
        return false;
    }
    DrGetNewPos(&h, &v);
    // The zero pair is not translated: if DrGetNewPos turned it into something else, changer would
    // take it for a rectangle instead of "keep the size".
    if (droite || bas)
        DrGetNewPos(&droite, &bas);
    if (!coordonnees("Cc PO", {h, v, droite, bas}))
        return false;
    Point pos;
    ObGetPos(&pos, o);
    // Taken before the object moves, with v first as in Point. A node going from h 40 to h 100
    // gives its texts an offset of 60.
    const Point decalage = {s16(v - pos.v), s16(h - pos.h)};
    g_verrou = FeGetLock(f);
    changer(f, o, s16(h), s16(v), s16(droite), s16(bas), decalage);
    // Texts of the connected arcs are marked only after changer has re-routed those arcs.
    for (Objet a : objetsDe(o, true))
        marquerTextes(a);
    return true;
}

// Puts the second object at the position of the first and keeps its size. That position is already
// a sheet coordinate, so neither DrGetNewPos nor a range check is needed.
Boolean CcPX(MContext *contexte, SInt32 reference, SInt32 place)
{
    Feuille *f = feuilleDe(contexte);
    Objet ref = f ? FeGetObjet(f, static_cast<UInt32>(reference)) : nullptr;
    if (!placable(ref)) {
        AfficheNb("# can't find ObjetRef nb:", reference);
        return false;
    }
    // The sheet cannot be null from here on, since a null sheet would have left ref null and ended
    // the command above.
    Objet o = FeGetObjet(f, static_cast<UInt32>(place));
    if (!placable(o)) {
        AfficheNb("# can't find ObjetDep nb:", place);
        return false;
    }
    g_verrou = FeGetLock(f);
    Point pr, po;
    ObGetPos(&pr, ref);
    ObGetPos(&po, o);
    changer(f, o, pr.h, pr.v, 0, 0, Point{s16(pr.v - po.v), s16(pr.h - po.h)});
    DiEnleveEquilibre(o);
    return true;
}

// The texts move by the offset given, whatever h and v are, so the caller must pass the new
// position minus the old one.
Boolean EsChangePosSize(Feuille *feuille, Objet objet, SInt16 h, SInt16 v, SInt16 droite, SInt16 bas,
                        Point decalage)
{
    g_verrou = FeGetLock(feuille);
    return changer(feuille, objet, h, v, droite, bas, decalage);
}

void EsMoveOutArc(Objet arc, Feuille *feuille)
{
    FePasseObjet(arc, feuille, kFeAvant);
}

void EsRouteEdgeLabels(Objet arc)
{
    for (Objet t : objetsDe(arc, false)) {
        if (!ObTEGetToBeRouted(t))
            continue;
        Point defaut, p;
        AtGetDefaultPos(&defaut, ObTEGetAttribT(t));
        // If no position can be computed the text stays where it is. The flag is cleared either
        // way, so each marking gives one attempt.
        if (ClCalculatePosText(&p, arc, 0, 2, defaut.h, defaut.v))
            NoSetPos(t, p);
        ObTESetToBeRouted(t, 0);
    }
}

// Writes the short form, such as PO(7,100,80), for an object of default size. Another size needs
// the long form, PO(-1,7,100,80,160,120), where -1 announces it and the last two values are the
// right and bottom edges.
void EsTransPosNoeud(Objet objet, McWriterProc ecrivain, MContext *contexte, Boolean textes)
{
    if (!placable(objet))
        return;
    Point p;
    ObGetPos(&p, objet);
    const std::string id = std::to_string(ObGetIdent(objet));
    if (ObHasDefaultSize(objet)) {
        ecrire(ecrivain, contexte, "PO(" + id + "," + std::to_string(p.h) + "," + std::to_string(p.v) + ")");
    } else {
        Rect r;
        ObGetRect(&r, objet);
        ecrire(ecrivain, contexte,
               "PO(-1," + id + "," + std::to_string(p.h) + "," + std::to_string(p.v) + "," +
                   std::to_string(r.right) + "," + std::to_string(r.bottom) + ")");
    }
    if (textes)
        ecrireTextes(objet, ecrivain, contexte);
}

// Writes one long PI line for each bend point, in the order of the walk; ccPI adds them one at a
// time when the lines are read. The texts come last, since adding a bend marks them to be placed
// again.
void EsTransPosArc(Objet arc, McWriterProc ecrivain, MContext *contexte, Boolean textes)
{
    if (!ObIsArc(arc))
        return;
    std::vector<Objet> pis;
    auto noter = [](void *d, std::intptr_t a, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                    std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
        reinterpret_cast<std::vector<Objet> *>(a)->push_back(static_cast<Objet>(d));
        return 0;
    };
    ArParcoursPI(arc, noter, reinterpret_cast<std::intptr_t>(&pis));
    const std::string id = std::to_string(ObGetIdent(arc));
    for (Objet pi : pis) {
        Point p;
        ObGetPos(&p, pi);
        ecrire(ecrivain, contexte,
               "PI(-1," + id + "," + std::to_string(p.h) + "," + std::to_string(p.v) + "," +
                   std::to_string(ObPIGetRealArrondi(pi)) + ")");
    }
    if (textes)
        ecrireTextes(arc, ecrivain, contexte);
}

void EsTransPosText(Objet texte, McWriterProc ecrivain, MContext *contexte)
{
    ecrirePT(texte, ecrivain, contexte);
}

// The return value says whether the line belongs here, not whether it worked: the outcome is in
// *resultat, which is left untouched when false is returned.
Boolean EsLignePosition(MContext *contexte, const char *texte, SInt32 longueur, OSErr *resultat)
{
    // The length is tested first so that the third character exists before it is read.
    if (longueur < 3 || texte[2] != '(')
        return false;
    const std::string k(texte, 2);
    // Case counts: PO and pO, like PI and pI, are different commands.
    if (k != "PO" && k != "pO" && k != "PT" && k != "PX" && k != "PI" && k != "pI" && k != "RC")
        return false;
    Lecteur l{texte + 3};
    SInt32 a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    bool lu = false, fait = false;
    if (k == "PO") {
        lu = l.e(a) && l.v() && l.e(b) && l.v() && l.e(c);
        // A leading -1 announces the long form only if more arguments follow. PO(-1,7,10,20,30,40)
        // reads 7 as the identifier, while PO(-1,5,6) is the short form with identifier -1.
        if (lu && a == -1 && !l.estFin()) {
            lu = l.v() && l.e(d) && l.v() && l.e(e) && l.v() && l.e(f) && l.fin();
            fait = lu && CcPO(contexte, b, c, d, e, f);
        } else {
            lu = lu && l.fin();
            fait = lu && CcPO(contexte, a, b, c, 0, 0);
        }
    } else if (k == "pO") {
        lu = l.e(a) && l.v() && l.e(b) && l.v() && l.e(c) && l.fin();
        fait = lu && ccpO(contexte, a, b, c);
    } else if (k == "PT") {
        const char *nom = nullptr;
        SInt32 lg = 0;
        lu = l.e(a) && l.v() && l.s(nom, lg) && l.v() && l.e(b) && l.v() && l.e(c) && l.fin();
        fait = lu && ccPT(contexte, a, nom, lg, b, c);
    } else if (k == "PX") {
        lu = l.e(a) && l.v() && l.e(b) && l.fin();
        fait = lu && ccPX(contexte, a, b);
    } else if (k == "PI" || k == "pI") {
        lu = l.e(a) && l.v() && l.e(b) && l.v() && l.e(c);
        if (lu && a == -1 && !l.estFin()) {
            lu = l.v() && l.e(d) && l.v() && l.e(e) && l.fin();
            fait = lu && ccPI(contexte, k == "pI", b, c, d, e);
        } else {
            lu = lu && l.fin();
            fait = lu && ccPI(contexte, k == "pI", a, b, c, -1);
        }
    } else {
        lu = l.e(a) && l.v() && l.e(b) && l.v() && l.e(c) && l.v() && l.e(d) && l.fin();
        // A range error here makes the line count as unreadable, so it ends in paramErr and is not
        // handed on to DaReceptMessage.
        if (lu && !coordonnees("RC", {a, b, c, d}))
            lu = false;
        fait = lu && CcRC(s16(a), s16(b), s16(c), s16(d));
    }
    // Three outcomes: a malformed line gives paramErr, an executed one noErr, and one that was
    // well formed but refused, for instance for an unknown object, is passed whole to
    // DaReceptMessage, whose answer becomes the result.
    if (!lu)
        *resultat = paramErr;
    else if (fait)
        *resultat = noErr;
    else
        *resultat = DaReceptMessage(contexte, texte, longueur);
    return true;
}
