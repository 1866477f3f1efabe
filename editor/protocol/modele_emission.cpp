/* The writers of the model as command lines: a sheet, its boxes' pages and
 * one object become the lines that the reception reads back, for the
 * platform, a model file, the clipboard and the console.
 *
 * A line never exceeds 255 characters: a longer one is refused with a
 * message naming its object, and the write it belongs to reports a
 * failure, so that no save silently loses a text. */
#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/esthetic.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/hierarchie.h"
#include "editor/model/fichier.h"
#include "editor/model/modelfile.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/ligne.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/resultats.h"
#include "editor/protocol/services.h"

#include <mac/Memory.h>
#include <mac/TextUtils.h>

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

/* The writers' state: one set for the program, the writers are not
 * re-entrant. The collected texts of a page being saved are kept as byte
 * strings of full size, whatever the page's length. */
struct Ecriture {
    McWriterProc ecrivain = nullptr;
    bool transmettre = false;
    bool positions = false;
    bool dansBoites = false;
    std::set<Feuille *> visitees;
    SInt32 sauvegarde = 0;
    std::string contenu, interface, fenetre;
    std::string *courante = &contenu;
    Feuille *feuilleCourante = nullptr;
    bool refus = false;         /* a line was refused during this write */
};
Ecriture g_pr;

using Ligne = PrLigne;

/* Counted names, as lines write them. */
struct Nom {
    Str255 p;
};

Ligne &operator<<(Ligne &l, const Nom &n)
{
    return l.compte(n.p);
}

/* A Pascal string or a C string written counted. */
struct Pascal {
    const unsigned char *p;
};

Ligne &operator<<(Ligne &l, Pascal n)
{
    return l.compte(n.p);
}

struct Texte {
    const char *s;
};

Ligne &operator<<(Ligne &l, Texte t)
{
    return l.compte(t.s);
}

Nom nomAttribut(AttributT *at)
{
    Nom n;
    AtGetNomAttribut(n.p, at);
    return n;
}

UInt32 id(Objet objet)
{
    return ObGetIdent(objet);
}

/* What the writers ask of an object type and of its attributes, asked once
 * per write of a sheet: a model has few types and hundreds of thousands of
 * objects, and asking each object's type for its name, its flags and its
 * attributes cost more than composing the object's line. Nothing changes a
 * formalism while a write runs. A write of one object asks its type
 * directly: every object read from a model is written so, one at a time,
 * and making the facts for one object cost more than asking for them. */
struct AttributEcrit {
    AttributT *at;
    Ligne::Fixe nom;            /* counted, as lines write it */
    bool interactif, transmis, sauve;
    bool fenetre;               /* its text is the window's */
    bool defaut;                /* it has a default value */
};

struct TypeEcrit {
    TypeObjet *type = nullptr;
    UInt32 classe = 0;
    UInt16 importance = 0;
    bool esthTrans = false;
    Ligne::Fixe nom;            /* counted, as lines write it */
    std::vector<AttributEcrit> attributs;
    bool aEcrire = false;       /* an attribute may write a line for an object without its label */
};

Ligne::Fixe compteDe(ConstStr255Param p)
{
    Ligne longueur;
    longueur << p[0] << ':';
    Ligne::Fixe f{};
    std::memcpy(f.octets, longueur.data(), longueur.size());
    std::memcpy(f.octets + longueur.size(), p + 1, p[0]);
    f.taille = longueur.size() + p[0];
    return f;
}

std::intptr_t retenirAttribut(void *donnee, std::intptr_t types, std::intptr_t, std::intptr_t, std::intptr_t,
                              std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    AttributT *at = static_cast<AttributT *>(donnee);
    TypeEcrit *t = reinterpret_cast<TypeEcrit *>(types);
    t->attributs.push_back(AttributEcrit{at, compteDe(nomAttribut(at).p), AtGetInteractive(at) != 0,
                                         AtGetTransmit(at) != 0, AtGetToSave(at) != 0, AtIsTexteWindow(at) != 0,
                                         AtGetValeurDefaut(at) != 0});
    t->aEcrire = t->aEcrire || t->attributs.back().fenetre || t->attributs.back().defaut;
    return 0;
}

/* The types met during the write of a sheet under way; fin() forgets them. */
struct Types {
    bool retenus = false;       /* a sheet's write keeps the facts of its types */
    std::vector<std::unique_ptr<TypeEcrit>> connus; /* each where it was made: objects keep it */
    std::size_t dernier = 0;    /* objects come in runs of one type */

    const TypeEcrit &de(TypeObjet *type)
    {
        if (dernier < connus.size() && connus[dernier]->type == type)
            return *connus[dernier];
        return chercher(type);
    }
    /* Out of line: a write of one object, which keeps no facts, passes by. */
    [[gnu::noinline]] const TypeEcrit &chercher(TypeObjet *type)
    {
        for (std::size_t i = 0; i < connus.size(); i++)
            if (connus[i]->type == type)
                return *connus[dernier = i];
        auto t = std::make_unique<TypeEcrit>();
        t->type = type;
        t->classe = CfGetClasse(type);
        t->importance = CfGetImportance(type);
        t->esthTrans = CfGetEsthTrans(type) != 0;
        Str255 nom;
        CfGetNomType(nom, type);
        t->nom = compteDe(nom);
        CfParcoursText(retenirAttribut, type, reinterpret_cast<std::intptr_t>(t.get()));
        connus.push_back(std::move(t));
        return *connus[dernier = connus.size() - 1];
    }
    /* Inline where a write of one object ends, which kept nothing. */
    void oublier()
    {
        retenus = false;
        if (!connus.empty())
            toutOublier();
    }
    [[gnu::noinline]] void toutOublier()
    {
        connus.clear();
        dernier = 0;
    }
};
Types g_types;

/* What the writers read of the object they write, checked once. */
struct Ecrit {
    Objet objet = nullptr;
    TypeObjet *type = nullptr;
    /* Its type's facts, in a sheet's write; null in a write of one object. */
    const TypeEcrit *fiche = nullptr;
    UInt32 classe = 0;
    UInt32 ident = 0;
    Liste *textes = nullptr;
    /* An arc's chain of points, when its block gave it. */
    Liste *chaine = nullptr;
};

/* False for a dead or typeless object. Inline: every object read from a
 * model is written alone, and nothing else is done for most of them. */
[[gnu::always_inline]] inline bool decrire(Objet objet, Ecrit &e)
{
    e.objet = objet;
    ObLu lu;
    if (!ObLire(objet, &lu, "Ob GetTypeObjet", true) || !lu.type)
        return false;
    e.type = lu.type;
    if (g_types.retenus) {
        e.fiche = &g_types.de(lu.type);
        e.classe = e.fiche->classe;
    } else {
        e.classe = CfGetClasse(lu.type);
    }
    e.ident = lu.ident;
    e.textes = lu.textes;
    e.chaine = lu.chaine;
    return true;
}

/* The object's type's counted name, as its line writes it. */
struct NomType {
    const Ecrit &e;
};

Ligne &operator<<(Ligne &l, NomType n)
{
    if (n.e.fiche)
        return l << n.e.fiche->nom;
    Str255 nom;
    CfGetNomType(nom, n.e.type);
    return l.compte(nom);
}

/* A line of at most 255 characters to the page being collected, or to the
 * writer. */
void sauver(MContext *contexte, const char *texte, std::size_t longueur)
{
    if (!g_pr.ecrivain)
        return;
    if (g_pr.sauvegarde) {
        g_pr.courante->append(texte, longueur);
        g_pr.courante->push_back('\r');
        return;
    }
    g_pr.ecrivain(contexte, texte, static_cast<SInt32>(longueur));
    if (McGetDisplayConsole(contexte))
        AfficheC("");
}

/* Hands a finished line to the sink; a line over 255 characters is refused
 * and names the object it was written for. */
void emettre(MContext *contexte, const Ligne &ligne, Objet objet)
{
    if (ligne.size() > static_cast<std::size_t>(kCaLigneMax)) {
        /* A text is named by its owner: texts have no identifier of their own. */
        std::string m = "Pr SaveInResource:line longer than 255 characters refused, object ";
        if (objet && ObTexte(objet))
            objet = ObTEGetObjet(objet);
        m += objet ? std::to_string(ObGetIdent(objet)) : std::string("?");
        TxPutErrorMessage(m.c_str());
        g_pr.refus = true;
        return;
    }
    sauver(contexte, ligne.data(), ligne.size());
}

/* The position writers' writer while the model writers run. */
void ecrivainPositions(MContext *contexte, const char *texte, SInt32 longueur)
{
    emettre(contexte, Ligne(texte, longueur > 0 ? static_cast<std::size_t>(longueur) : 0), nullptr);
}

void ecrivainPlateforme(MContext *contexte, const char *texte, SInt32 longueur)
{
    if (!CaEmettre(contexte, texte, longueur))
        g_pr.refus = true;
}

/* Objects left out by the destination, by their type's importance. */
bool garde(UInt16 importance)
{
    if (ItInteractiveMode() && !(importance & kCfInteractif))
        return false;
    if (g_pr.transmettre && (importance & kCfRestreint))
        return false;
    if (g_ToFile && (importance & kCfNonSauve))
        return false;
    return true;
}

bool filtre(TypeObjet *type)
{
    return garde(CfGetImportance(type));
}

bool filtre(const Ecrit &e)
{
    return garde(e.fiche ? e.fiche->importance : CfGetImportance(e.type));
}

/* Labels left out by the destination, by their attribute's flags. */
bool gardeAttribut(bool interactif, bool transmis, bool sauve)
{
    if (ItInteractiveMode() && !interactif)
        return false;
    if (g_pr.transmettre && !transmis)
        return false;
    if (g_ToFile && !sauve)
        return false;
    return true;
}

bool filtreAttribut(AttributT *at)
{
    return at && gardeAttribut(AtGetInteractive(at), AtGetTransmit(at), AtGetToSave(at));
}

bool filtreAttribut(const AttributEcrit &a)
{
    return gardeAttribut(a.interactif, a.transmis, a.sauve);
}

/* The lines of one text: a CT line, or a CM line per line of a multi-line
 * text, each handed to ecrire. To the platform every line's code is 1;
 * elsewhere the first line's code is minus the whole text's length. */
template <typename Ecrire>
void lignesDuTexte(const Nom &nom, UInt32 proprietaire, const std::string &t, bool transmettre, Ecrire &&ecrire)
{
    if (t.find('\r') == std::string::npos) {
        ecrire(Ligne() << "CT(" << nom << ',' << proprietaire << ',' << Texte{t.c_str()} << ')');
        return;
    }
    std::vector<std::string> lignes;
    std::size_t debut = 0;
    while (debut < t.size()) {
        std::size_t fin = t.find('\r', debut);
        if (fin == std::string::npos)
            fin = t.size();
        lignes.push_back(t.substr(debut, fin - debut));
        debut = fin + 1;
    }
    for (std::size_t i = 0; i < lignes.size(); i++) {
        SInt32 code = i == 0 ? -static_cast<SInt32>(t.size()) : (i + 1 == lignes.size() ? 3 : 2);
        if (transmettre)
            code = 1;
        ecrire(Ligne() << "CM(" << nom << ',' << proprietaire << ',' << i + 1 << ',' << code << ','
                       << Texte{lignes[i].c_str()} << ')');
    }
}

/* One text, as its lines. */
void transTexte(MContext *contexte, Objet texte, UInt32 proprietaire)
{
    AttributT *at = ObTEGetAttribT(texte);
    if (!filtreAttribut(at))
        return;
    const char *lib = ObTEGetLib(texte);
    std::string t;
    if (g_pr.transmettre) {
        std::vector<char> sans(std::strlen(lib) + 1);
        StCopyWithoutStyle(sans.data(), lib);
        t = sans.data();
    } else {
        t = lib;
    }
    lignesDuTexte(nomAttribut(at), proprietaire, t, g_pr.transmettre,
                  [&](const Ligne &ligne) { emettre(contexte, ligne, texte); });
}

std::intptr_t actionTexte(void *donnee, std::intptr_t contexte, std::intptr_t proprietaire, std::intptr_t,
                          std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    transTexte(reinterpret_cast<MContext *>(contexte), static_cast<Objet>(donnee),
               static_cast<UInt32>(proprietaire));
    return 0;
}

std::intptr_t deAttribut(void *label, std::intptr_t at, std::intptr_t, std::intptr_t, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    return ObTEGetAttribT(static_cast<Objet>(label)) == reinterpret_cast<AttributT *>(at) ? 1 : 0;
}

/* Whether the object written has a label of the attribute. The answer is
 * left on the attribute, as the text tool leaves it for the objects it looks
 * at: the type's attributes and the object's labels are walked once, where
 * asking the text tool walks them three times more. */
bool attributPris(AttributT *at, const Ecrit &e, bool avecTextes)
{
    bool pris = false;
    if (avecTextes) {
        ListeParcours curseur;
        ParcoursSauve(&curseur);
        pris = ParcoursListe(e.textes, deAttribut, reinterpret_cast<std::intptr_t>(at)) != 0;
        ParcoursRestore(&curseur);
    }
    AtSetDejaPris(at, pris ? 1 : 0);
    return pris;
}

/* The lines of an attribute that the object has no text of and that the
 * destination takes: the sheet's text-window lines, or its default. */
template <typename NomAttribut>
void ecrireAttribut(MContext *c, const Ecrit &e, AttributT *at, bool fenetre, const NomAttribut &nom)
{
    Objet o = e.objet;
    const UInt32 owner = e.ident;
    if (fenetre) {
        const SInt16 n = FeGetNLine(g_pr.feuilleCourante);
        for (SInt16 i = 1; i <= n; i++) {
            Str255 ligne;
            if (!FeGetLigneNb(ligne, g_pr.feuilleCourante, i))
                break;
            emettre(c, Ligne() << "CM(" << nom << ',' << owner << ',' << i << ",1," << Pascal{ligne} << ')', o);
        }
    } else {
        Str255 defaut;
        AtGetLibDefaut(defaut, at);
        emettre(c, Ligne() << "CT(" << nom << ',' << owner << ',' << Pascal{defaut} << ')', o);
    }
}

/* An attribute of the type of an object written alone, asked directly. */
std::intptr_t transAttribut(void *donnee, std::intptr_t contexte, std::intptr_t objet, std::intptr_t avecTextes,
                            std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    AttributT *at = static_cast<AttributT *>(donnee);
    const Ecrit &e = *reinterpret_cast<const Ecrit *>(objet);
    if (attributPris(at, e, avecTextes != 0))
        return 0;
    const bool fenetre = AtIsTexteWindow(at);
    if ((fenetre ? !g_pr.feuilleCourante : !AtGetValeurDefaut(at)) || !filtreAttribut(at))
        return 0;
    ecrireAttribut(reinterpret_cast<MContext *>(contexte), e, at, fenetre, nomAttribut(at));
    return 0;
}

/* The attributes of the object's type that it has no text of: their
 * text-window lines, or their defaults. */
void transAttributs(MContext *c, const Ecrit &e)
{
    const bool avecTextes = e.textes && NbElementListe(e.textes) > 0;
    if (!e.fiche) {
        CfParcoursText(transAttribut, e.type, reinterpret_cast<std::intptr_t>(c),
                       reinterpret_cast<std::intptr_t>(&e), avecTextes);
        return;
    }
    if (!avecTextes && !e.fiche->aEcrire) {
        /* Most objects: no label, and no attribute with a line to write. */
        for (const AttributEcrit &a : e.fiche->attributs)
            AtSetDejaPris(a.at, 0);
        return;
    }
    for (const AttributEcrit &a : e.fiche->attributs) {
        if (attributPris(a.at, e, avecTextes))
            continue;
        /* Most attributes have nothing to write: that is known first. */
        if ((a.fenetre ? !g_pr.feuilleCourante : !a.defaut) || !filtreAttribut(a))
            continue;
        ecrireAttribut(c, e, a.at, a.fenetre, a.nom);
    }
}

/* The texts, attributes and position of a node, port or arc. */
void textesEtPosition(MContext *contexte, const Ecrit &e)
{
    /* A list without cells is not walked: the walk would do nothing. */
    if (e.textes && e.textes->nbCellules)
        ParcoursListe(e.textes, actionTexte, reinterpret_cast<std::intptr_t>(contexte),
                      static_cast<std::intptr_t>(e.ident));
    if (!g_ToFile && !g_ToClipboard)
        transAttributs(contexte, e);
    if (g_pr.positions || (e.fiche ? e.fiche->esthTrans : CfGetEsthTrans(e.type) != 0)) {
        if (e.classe == kCfArc)
            EsTransPosArc(e.objet, ecrivainPositions, contexte, true);
        else
            EsTransPosNoeud(e.objet, ecrivainPositions, contexte, true);
    }
}

void transPort(MContext *contexte, Objet port, Objet boite)
{
    Ecrit e;
    if (!decrire(port, e) || !filtre(e))
        return;
    emettre(contexte, Ligne() << "CP(" << NomType{e} << ',' << e.ident << ')', port);
    textesEtPosition(contexte, e);
    if (boite) {
        Liste *internes = NoGetListPort(port);
        Objet interne = internes ? static_cast<Objet>(ListePremier(internes)) : nullptr;
        const UInt32 numero = interne ? ObGetIdent(interne) : NoGetTempIdentPortInterne(port);
        emettre(contexte, Ligne() << "AP(" << e.ident << ',' << id(boite) << ',' << numero << ')', port);
    }
}

std::intptr_t actionPort(void *donnee, std::intptr_t contexte, std::intptr_t boite, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    transPort(reinterpret_cast<MContext *>(contexte), static_cast<Objet>(donnee), reinterpret_cast<Objet>(boite));
    return 0;
}

/* The page a box line names: negative unless the sub-page is open in a window. */
SInt16 pageDeBoite(Objet boite)
{
    if (Feuille *sous = ObGetFeuille(boite)) {
        const SInt16 p = static_cast<SInt16>(FeGetNoPage(sous));
        return ObHasVisibleWindow(boite) ? p : static_cast<SInt16>(-p);
    }
    const SInt16 p = static_cast<SInt16>(NoGetPageNumberTemp(boite));
    return p > 0 ? static_cast<SInt16>(-p) : p;
}

std::intptr_t actionNoeud(void *donnee, std::intptr_t contexte, std::intptr_t, std::intptr_t, std::intptr_t,
                          std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    MContext *c = reinterpret_cast<MContext *>(contexte);
    Objet o = static_cast<Objet>(donnee);
    Ecrit e;
    if (!decrire(o, e) || !filtre(e) || (e.classe != kCfNoeud && e.classe != kCfBoite))
        return 0;
    const bool boite = e.classe == kCfBoite;
    if (boite)
        emettre(c, Ligne() << "CB(" << NomType{e} << ',' << e.ident << ',' << pageDeBoite(o) << ')', o);
    else
        emettre(c, Ligne() << "CN(" << NomType{e} << ',' << e.ident << ')', o);
    textesEtPosition(c, e);
    if (boite)
        if (Liste *ports = ObGetListPort(o))
            ParcoursListe(ports, actionPort, contexte, reinterpret_cast<std::intptr_t>(o));
    return 0;
}

/* An end of an arc, read once: a text, or the identifier of the object. */
struct Bout {
    Objet objet;
    bool texte;
    UInt32 ident;
};

Bout lireBout(Objet cible)
{
    ObLu lu;
    const bool vivant = ObLire(cible, &lu, "Ob Texte", false);
    return Bout{cible, vivant && lu.classe == kCfTexte, lu.ident};
}

/* One end of an arc that leaves or reaches a text: the object, the
 * attribute and the line. */
Ligne &bout(Ligne &l, const Bout &b, UInt16 ligne, bool fin)
{
    if (b.texte)
        return l << id(ObTEGetObjet(b.objet)) << ',' << nomAttribut(ObTEGetAttribT(b.objet)) << ',' << ligne
                 << (fin ? ")" : ",");
    return l << b.ident << (fin ? ",,)" : ",,,");
}

std::intptr_t actionArc(void *donnee, std::intptr_t contexte, std::intptr_t, std::intptr_t, std::intptr_t,
                        std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    MContext *c = reinterpret_cast<MContext *>(contexte);
    Objet a = static_cast<Objet>(donnee);
    Ecrit e;
    if (!decrire(a, e) || !filtre(e))
        return 0;
    /* The ends through the chain the arc's one check gave, each point
     * checked as ArGetObjDepart and ArGetObjArrivee check it; an object of
     * the arcs' list whose block is not an arc's is asked through them,
     * which report it. */
    Handle premier = nullptr, dernier = nullptr;
    if (e.chaine) {
        premier = static_cast<Handle>(ListePremier(e.chaine));
        dernier = static_cast<Handle>(ListeDernier(e.chaine));
        /* In a large model the two ends lie anywhere in memory: both are
         * asked for before either is read. */
        __builtin_prefetch(premier);
        __builtin_prefetch(dernier);
    }
    Objet d = e.chaine ? ArPtGetObjetApp(premier) : ArGetObjDepart(a);
    Objet f = e.chaine ? ArPtGetObjetApp(dernier) : ArGetObjArrivee(a);
    if (!d || !f)
        return 0;
    __builtin_prefetch(d);
    __builtin_prefetch(f);
    const Bout depart = lireBout(d), arrivee = lireBout(f);
    if (!depart.texte && !arrivee.texte) {
        emettre(c, Ligne() << "CA(" << NomType{e} << ',' << e.ident << ',' << depart.ident << ',' << arrivee.ident << ')',
                a);
    } else {
        Ligne l;
        l << "CA(" << NomType{e} << ",-2," << e.ident << ',';
        bout(l, depart, ArGetLigneDep(a), false);
        emettre(c, bout(l, arrivee, ArGetLigneArr(a), true), a);
    }
    textesEtPosition(c, e);
    return 0;
}

/* One collected text of a page as a handle; null when it could not be made. */
Handle enHandle(const std::string &texte)
{
    Handle h = NewHandle(static_cast<Size>(texte.size()));
    if (!h) {
        TxPutErrorMessage("Pr SaveInResource Temp New Handle and New Handle not enought memory");
        g_pr.refus = true;
        return nullptr;
    }
    if (!texte.empty())
        std::memcpy(*h, texte.data(), texte.size());
    return h;
}

/* Hands a page's text to the model file; the file keeps what it is given,
 * and a write it cannot make fails the save that runs it. An empty text is
 * not stored, and its handle is the writer's to free. */
void stocker(const std::string &texte, SInt16 page, SInt16 (*stockeur)(Handle, SInt16))
{
    Handle h = enHandle(texte);
    if (!h)
        return;
    if (texte.empty()) {
        DisposeHandle(h);
        return;
    }
    stockeur(h, page);
}

void transBoite(MContext *contexte, Objet boite);

std::intptr_t actionBoite(void *donnee, std::intptr_t contexte, std::intptr_t, std::intptr_t, std::intptr_t,
                          std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    transBoite(reinterpret_cast<MContext *>(contexte), static_cast<Objet>(donnee));
    return 0;
}

std::intptr_t actionPortInterne(void *donnee, std::intptr_t contexte, std::intptr_t, std::intptr_t,
                                std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    if (NoGetBoite(static_cast<Objet>(donnee)))
        return 0;
    transPort(reinterpret_cast<MContext *>(contexte), static_cast<Objet>(donnee), nullptr);
    return 0;
}

void transFeuille(MContext *contexte, Feuille *feuille)
{
    if (!feuille || !g_pr.visitees.insert(feuille).second)
        return;
    g_pr.feuilleCourante = feuille;
    /* A sheet has many objects of few types: their facts are kept until
     * the write ends. */
    g_types.retenus = true;
    const std::intptr_t c = reinterpret_cast<std::intptr_t>(contexte);
    /* The interface: the sheet's own ports. */
    std::string *avant = g_pr.courante;
    g_pr.courante = &g_pr.interface;
    /* The sheet's lists hold the newest object first, and reading a line
     * puts its object first: walking from the oldest writes the objects in
     * the order they were read, so that a model read back is written the
     * same way again. */
    ParcoursInverse(feuille->ports, actionPortInterne, c);
    g_pr.courante = avant;
    ParcoursInverse(feuille->boites, actionNoeud, c);
    ParcoursInverse(feuille->noeuds, actionNoeud, c);
    ParcoursInverse(feuille->arcs, actionArc, c);
    if (g_pr.sauvegarde) {
        const SInt16 page = static_cast<SInt16>(g_pr.sauvegarde & 0xFFFF);
        std::string contenu, interface;
        contenu.swap(g_pr.contenu);
        interface.swap(g_pr.interface);
        if (McGetDisplayConsole(contexte)) {
            AfficheC("-- Interface ");
            TxDisplayText(interface.data(), static_cast<SInt32>(interface.size()));
            AfficheC("-- fin interface");
            AfficheC("-- contenu ");
            TxDisplayText(contenu.data(), static_cast<SInt32>(contenu.size()));
            AfficheC("-- fin contenu");
        } else if (g_ToFile) {
            g_pr.courante = &g_pr.fenetre;
            FeTransFirstWindow(contexte, ecrivainPositions, feuille);
            g_pr.courante = &g_pr.contenu;
            std::string fenetre;
            fenetre.swap(g_pr.fenetre);
            stocker(fenetre, page, FlEcritRessourceWindow);
            stocker(interface, page, FlEcritRessourceInterface);
            stocker(contenu, page, FlEcritRessourceEnonce);
        }
        g_pr.sauvegarde = 0;
    }
    if (g_ToFile || (g_pr.transmettre && g_pr.dansBoites))
        ParcoursInverse(feuille->boites, actionBoite, c);
}

void transBoite(MContext *contexte, Objet boite)
{
    if (!filtre(ObGetTypeObjet(boite)))
        return;
    Feuille *sous = ObGetFeuille(boite);
    if (!sous)
        return;
    if (g_ToFile)
        g_pr.sauvegarde = FeGetNoPage(sous);
    if (g_pr.dansBoites) {
        emettre(contexte, Ligne() << "CD(" << id(boite) << ')', boite);
        transFeuille(contexte, sous);
        emettre(contexte, Ligne() << "CD(0)", boite);
    } else {
        transFeuille(contexte, sous);
    }
}

void fin()
{
    g_types.oublier();
    g_pr.visitees.clear();
    g_pr.sauvegarde = 0;
    g_pr.contenu.clear();
    g_pr.interface.clear();
    g_pr.fenetre.clear();
    g_pr.courante = &g_pr.contenu;
    g_pr.feuilleCourante = nullptr;
}

/* ---- Answers to the platform ---------------------------------------------- */

void plateforme(const Ligne &ligne)
{
    if (!CaEmettre(nullptr, ligne.data(), static_cast<SInt32>(ligne.size())))
        g_pr.refus = true;
}

bool envoyerFeuille(MContext *contexte, Feuille *feuille, bool dansBoites, bool positions)
{
    g_pr.transmettre = true;
    g_pr.dansBoites = dansBoites;
    g_pr.refus = false;
    plateforme(Ligne() << "DB()");
    g_pr.ecrivain = ecrivainPlateforme;
    g_pr.positions = positions;
    g_pr.sauvegarde = 0;
    transFeuille(contexte, feuille);
    fin();
    plateforme(Ligne() << "FB()");
    g_pr.dansBoites = false;
    g_pr.transmettre = false;
    return !g_pr.refus;
}

std::intptr_t pageDeNumero(void *donnee, std::intptr_t page, std::intptr_t, std::intptr_t, std::intptr_t,
                           std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Feuille *f = static_cast<Feuille *>(donnee);
    return FeGetNoPage(f) == static_cast<UInt16>(page) ? reinterpret_cast<std::intptr_t>(f) : 0;
}

bool g_avertiOmegas = false;

/* Relays the lines of a page read from the model file. */
OSErr relaisPage(MContext *, const char *texte, SInt32 longueur)
{
    if (longueur < 4)
        return paramErr;
    const std::string k(texte, 2);
    if (k == "CA" || k == "CB" || k == "CN") {
        CaEmettre(nullptr, texte, longueur);
    } else if (k == "CM" || k == "CT") {
        if (!g_avertiOmegas) {
            g_avertiOmegas = true;
            TxPutWarningMessage("Pr VekoLDE:Transcoder les omegas / ISO (a` faire)");
        }
        CaEmettre(nullptr, texte, longueur);
    } else if ((k == "PO" || k == "PI" || k == "PT") && g_pr.positions) {
        CaEmettre(nullptr, texte, longueur);
    }
    return noErr;
}

/* ---- The page tree --------------------------------------------------------- */

struct Arbre {
    SInt32 compteur = 2;
    std::set<SInt32> pages;     /* pages already scanned: a cycle ends there */
    std::set<Feuille *> feuilles;
    SInt16 profondeur = 0;      /* pages being scanned, one inside the other */
};

struct Parcours {
    Arbre *arbre;
    SInt32 parent;
};

void scanBox(MContext *contexte, SInt32 page, Feuille *feuille, Arbre &arbre, SInt32 parent, UInt32 boite);

void noeudDePage(Arbre &arbre, SInt32 parent, UInt32 boite, Feuille *feuille, SInt32 page, SInt32 &noeud)
{
    noeud = ++arbre.compteur;
    plateforme(Ligne() << "CN(4:page," << noeud << ')');
    if (feuille) {
        Str255 nom;
        FeGetName(nom, feuille);
        if (nom[0])
            plateforme(Ligne() << "CT(4:name," << noeud << ',' << Pascal{nom} << ')');
    }
    plateforme((Ligne() << "CT(6:pagenb," << noeud << ',').compteNombre(page) << ')');
    const SInt32 lien = ++arbre.compteur;
    plateforme(Ligne() << "CA(5:hlink," << lien << ',' << parent << ',' << noeud << ')');
    plateforme((Ligne() << "CT(9:boxnumber," << lien << ',').compteNombre(boite) << ')');
}

std::intptr_t scanBoiteDeFeuille(void *donnee, std::intptr_t contexte, std::intptr_t arbre, std::intptr_t parent,
                                 std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Objet b = static_cast<Objet>(donnee);
    scanBox(reinterpret_cast<MContext *>(contexte), NoGetPageNumberTemp(b), ObGetFeuille(b),
            *reinterpret_cast<Arbre *>(arbre), static_cast<SInt32>(parent), ObGetIdent(b));
    return 0;
}

OSErr seulementBoites(MContext *contexte, const char *texte, SInt32 longueur);

void scanBox(MContext *contexte, SInt32 page, Feuille *feuille, Arbre &arbre, SInt32 parent, UInt32 boite)
{
    page = page < 0 ? -page : page;
    const SInt32 numero = page ? page : (feuille ? FeGetNoPage(feuille) : 0);
    if ((numero && !arbre.pages.insert(numero).second) || (feuille && !arbre.feuilles.insert(feuille).second)) {
        AfficheNb("Pr ScanBox:page reached twice, not scanned again ", numero);
        return;
    }
    /* Pages of a file may name each other as deep as the file likes: the
     * scan stops where no page may lie. */
    if (arbre.profondeur >= kHiProfondeurMax) {
        TxPutErrorMessage("Pr ScanBox:page nested too deep, not scanned");
        return;
    }
    struct Niveau {
        SInt16 &n;
        explicit Niveau(SInt16 &p) : n(++p) {}
        ~Niveau() { --n; }
    } niveau(arbre.profondeur);
    SInt32 noeud = 0;
    if (page) {
        noeudDePage(arbre, parent, boite, feuille, page, noeud);
        MContext sous;
        McCopyContext(&sous, contexte);
        /* A page named by a page being read is scanned from that page's
         * context: its reference value is the outer scan's, not this one's. */
        McSetRefCon(&sous, nullptr);
        Parcours p = {&arbre, noeud};
        McSetRefCon(&sous, &p);
        if (!FiLecturePage(&sous, seulementBoites, static_cast<SInt16>(page)))
            TxPutErrorMessage("Pr ScanBox:pb while scaning the page");
    } else if (feuille) {
        noeudDePage(arbre, parent, boite, feuille, FeGetNoPage(feuille), noeud);
        FeParcoursBoite(scanBoiteDeFeuille, feuille, reinterpret_cast<std::intptr_t>(contexte),
                        reinterpret_cast<std::intptr_t>(&arbre), noeud);
    }
}

/* Reads the box lines of a page read from the model file. */
OSErr seulementBoites(MContext *contexte, const char *texte, SInt32 longueur)
{
    if (longueur < 4)
        return paramErr;
    if (texte[0] != 'C' || texte[1] != 'B' || texte[2] != '(')
        return noErr;
    SInt32 ident = 0, page = 0;
    if (!PrLigneBoite(texte, longueur, &ident, &page))
        return paramErr;
    Parcours *p = static_cast<Parcours *>(McGetRefCon(contexte));
    if (!p) {
        TxPutErrorMessage("Pr VekoOnlyBoxes:pPrTemp==NULL");
        return paramErr;
    }
    SInt16 numero = static_cast<SInt16>(page);
    numero = numero < 0 ? static_cast<SInt16>(-numero) : numero;
    Feuille *f = reinterpret_cast<Feuille *>(FiParcoursHierachicalPage(McGetFichier(contexte), pageDeNumero, numero));
    scanBox(contexte, numero, f, *p->arbre, p->parent, static_cast<UInt32>(ident));
    return noErr;
}

} // namespace

Boolean PrTexteEcrivable(AttributT *at, UInt32 proprietaire, const char *texte)
{
    if (!at || !texte)
        return true;
    const Nom nom = nomAttribut(at);
    /* Most texts are short: with the widest identifier, line number, code
     * and count, a line holds the name, the text and 54 more characters. */
    if (nom.p[0] + std::strlen(texte) + 54 <= static_cast<std::size_t>(kCaLigneMax))
        return true;
    /* A file keeps the text with its styles and the first line's code in
     * full: the longest of its forms. */
    bool tient = true;
    lignesDuTexte(nom, proprietaire, texte, false, [&](const Ligne &ligne) {
        tient = tient && ligne.size() <= static_cast<std::size_t>(kCaLigneMax);
    });
    return tient;
}

void PrInit()
{
    fin();
    g_pr.ecrivain = nullptr;
    g_pr.refus = false;
    CrInit();
}

Boolean PrLigneBoite(const char *texte, SInt32 longueur, SInt32 *ident, SInt32 *page)
{
    if (longueur < 4 || texte[0] != 'C' || texte[1] != 'B' || texte[2] != '(')
        return false;
    /* The readers read the current line only; the one being handled (a
     * save may run under a received line) is put back after. */
    const char *courante = nullptr;
    SInt32 lgCourante = 0;
    CaRestoreCommande(&courante, &lgCourante);
    CaSauveCommande(texte, longueur);
    const char *c = texte + 3;
    const char *nom = nullptr;
    SInt32 lg = 0;
    const bool lue = CaGetChaine(&c, &nom, &lg) && CaSauteVirgule(&c) && CaGetNumerique(&c, ident) &&
                     CaSauteVirgule(&c) && CaGetNumerique(&c, page) && CaSauteFermante(&c);
    CaSauveCommande(courante, lgCourante);
    return lue;
}

void PrSaveInResource(MContext *contexte, ConstStr255Param ligne)
{
    sauver(contexte, reinterpret_cast<const char *>(ligne + 1), ligne[0]);
}

OSErr PrTransObjets(MContext *contexte, McWriterProc ecrivain, Feuille *feuille, Boolean positions)
{
    g_pr.ecrivain = ecrivain;
    g_pr.positions = positions;
    g_pr.sauvegarde = 0;
    g_pr.refus = false;
    transFeuille(contexte, feuille);
    fin();
    return g_pr.refus ? paramErr : noErr;
}

OSErr PrGetVEKO(Objet objet, McWriterProc ecrivain, Boolean positions)
{
    /* Its class is read in one check. What has none (nil, a dead object, a
     * connection point) goes through the class tests, which report it. */
    ObLu lu;
    if (!ObLire(objet, &lu, nullptr, false))
        lu.classe = 0;
    return PrGetVEKONouveau(objet, ecrivain, positions, lu);
}

OSErr PrGetVEKONouveau(Objet objet, McWriterProc ecrivain, Boolean positions, const ObLu &lu)
{
    g_pr.ecrivain = ecrivain;
    g_pr.positions = positions;
    g_pr.sauvegarde = 0;
    g_pr.refus = false;
    g_pr.feuilleCourante = nullptr;
    /* Every object made while a model is read comes here. */
    UInt32 classe = lu.classe;
    /* A node, box, port or arc whose type the destination leaves out is not
     * written at all, which its type alone tells: most of a model's
     * objects, when the platform follows its reading. */
    if (classe == kCfNoeud || classe == kCfBoite || classe == kCfPort || classe == kCfArc) {
        if (!lu.type || !filtre(lu.type))
            return noErr;
    }
    MContext contexte{};
    const std::intptr_t c = reinterpret_cast<std::intptr_t>(&contexte);
    if (classe == 0)
        classe = ObPort(objet)       ? UInt32{kCfPort}
                 : ObNoeud(objet)    ? UInt32{kCfNoeud}
                 : ObOpenable(objet) ? UInt32{kCfBoite}
                 : ObIsArc(objet)    ? UInt32{kCfArc}
                 : ObTexte(objet)    ? UInt32{kCfTexte}
                 : ObPI(objet)       ? UInt32{kCfPI}
                                     : UInt32{0};
    switch (classe) {
    case kCfPort:
        transPort(&contexte, objet, nullptr);
        break;
    case kCfNoeud:
    case kCfBoite:
        actionNoeud(objet, c, 0, 0, 0, 0, 0, 0, 0);
        break;
    case kCfArc:
        actionArc(objet, c, 0, 0, 0, 0, 0, 0, 0);
        break;
    case kCfTexte: {
        transTexte(&contexte, objet, ObGetIdent(ObTEGetObjet(objet)));
        AttributT *at = ObTEGetAttribT(objet);
        if (positions || (at && AtGetEsthTrans(at)))
            EsTransPosText(objet, ecrivainPositions, &contexte);
        break;
    }
    case kCfPI:
        break;
    default:
        TxPutErrorMessage("Pr GetVEKO:unknown object");
        break;
    }
    /* A write of one object walks no sheet and keeps no type's facts:
     * it leaves nothing for fin() to forget. */
    return g_pr.refus ? paramErr : noErr;
}

Boolean PrSendOnePage(MContext *contexte, Boolean aplati, SInt16 page, Boolean positions)
{
    if (page < 1) {
        TxPutErrorMessage("Pr SendOnePage:Incorrect page number (<1)");
        return false;
    }
    if (page == 1)
        return envoyerFeuille(contexte, McGetFeuille(contexte), aplati, positions);
    if (Feuille *f = reinterpret_cast<Feuille *>(
            FiParcoursHierachicalPage(McGetFichier(contexte), pageDeNumero, page))) {
        McSetFeuille(contexte, f);
        return envoyerFeuille(contexte, f, false, positions);
    }
    g_pr.transmettre = true;
    plateforme(Ligne() << "DB()");
    g_pr.positions = positions;
    g_avertiOmegas = false;
    const Boolean lu = FiLecturePage(contexte, relaisPage, page);
    if (!lu)
        TxPutErrorMessage("Pr SendOnePage: pb while reading the page");
    plateforme(Ligne() << "FB()");
    g_pr.transmettre = false;
    return lu;
}

Boolean PrSendPageTree(MContext *contexte)
{
    g_pr.transmettre = true;
    plateforme(Ligne() << "DB()");
    Arbre arbre;
    const SInt32 racine = arbre.compteur;
    Str255 nom;
    GetIndString(nom, 3, 2);
    plateforme(Ligne() << "CN(4:page," << racine << ')');
    plateforme(Ligne() << "CT(4:name," << racine << ',' << Pascal{nom} << ')');
    plateforme(Ligne() << "CT(6:pagenb," << racine << ",1:1)");
    arbre.pages.insert(1);
    if (Feuille *f = McGetFeuille(contexte)) {
        arbre.feuilles.insert(f);
        FeParcoursBoite(scanBoiteDeFeuille, f, reinterpret_cast<std::intptr_t>(contexte),
                        reinterpret_cast<std::intptr_t>(&arbre), racine);
    }
    plateforme(Ligne() << "FB()");
    g_pr.transmettre = false;
    return true;
}
