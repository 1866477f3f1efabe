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
#include "editor/protocol/modele.h"
#include "editor/protocol/resultats.h"
#include "editor/protocol/services.h"

#include <mac/Memory.h>
#include <mac/TextUtils.h>

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <set>
#include <string>
#include <type_traits>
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

/* A line being composed, in place: a model is hundreds of thousands of
 * lines, and composing them as strings cost more than everything else the
 * writers do. Only the first 255 characters are kept; a longer line is still
 * measured, so that it is refused whole. */
class Ligne {
public:
    Ligne() = default;
    Ligne(const char *texte, std::size_t n) { ajouter(texte, n); }

    Ligne &operator<<(const char *s) { return ajouter(s, std::strlen(s)); }
    Ligne &operator<<(char c) { return ajouter(&c, 1); }
    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, char>, int> = 0>
    Ligne &operator<<(T v)
    {
        using U = std::make_unsigned_t<T>;
        U u = static_cast<U>(v);
        if constexpr (std::is_signed_v<T>) {
            if (v < 0) {
                *this << '-';
                u = static_cast<U>(U{0} - u);
            }
        }
        /* Two digits at a time: identifiers are most of a line's bytes. */
        static constexpr char kPaires[] = "00010203040506070809101112131415161718192021222324252627282930313233343536"
                                          "37383940414243444546474849505152535455565758596061626364656667686970717273"
                                          "7475767778798081828384858687888990919293949596979899";
        char chiffres[24];
        char *const fin = chiffres + sizeof chiffres;
        char *p = fin;
        while (u >= 100) {
            const unsigned r = static_cast<unsigned>(u % 100);
            u = static_cast<U>(u / 100);
            p -= 2;
            std::memcpy(p, kPaires + 2 * r, 2);
        }
        if (u >= 10) {
            p -= 2;
            std::memcpy(p, kPaires + 2 * static_cast<unsigned>(u), 2);
        } else {
            *--p = static_cast<char>('0' + u);
        }
        return ajouter(p, static_cast<std::size_t>(fin - p));
    }
    /* A counted string: its length, a colon, its bytes. */
    Ligne &compte(const char *s, std::size_t n)
    {
        *this << n << ':';
        return ajouter(s, n);
    }
    Ligne &compte(const unsigned char *p) { return compte(reinterpret_cast<const char *>(p + 1), p[0]); }
    Ligne &compte(const char *s) { return compte(s, std::strlen(s)); }
    /* A number written as a counted string. */
    template <typename T>
    Ligne &compteNombre(T v)
    {
        Ligne chiffres;
        chiffres << v;
        return compte(chiffres.data(), chiffres.size());
    }

    const char *data() const { return texte_; }
    std::size_t size() const { return taille_; }

private:
    Ligne &ajouter(const char *s, std::size_t n)
    {
        if (taille_ < sizeof texte_)
            std::memcpy(texte_ + taille_, s, std::min(n, sizeof texte_ - taille_));
        taille_ += n;
        return *this;
    }

    char texte_[kCaLigneMax];
    std::size_t taille_ = 0;
};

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

/* What the writers read of the object they write, checked once. */
struct Ecrit {
    Objet objet = nullptr;
    TypeObjet *type = nullptr;
    UInt32 classe = 0;
    UInt32 ident = 0;
    Liste *textes = nullptr;
    /* An arc's chain of points, when its block gave it. */
    Liste *chaine = nullptr;
};

/* False for a dead or typeless object. */
bool decrire(Objet objet, Ecrit &e)
{
    e.objet = objet;
    ObLu lu;
    if (!ObLire(objet, &lu, "Ob GetTypeObjet", true) || !lu.type)
        return false;
    e.type = lu.type;
    e.classe = CfGetClasse(e.type);
    e.ident = lu.ident;
    e.textes = lu.textes;
    e.chaine = lu.chaine;
    return true;
}

Nom nomType(const Ecrit &e)
{
    Nom n;
    CfGetNomType(n.p, e.type);
    return n;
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

/* Objects left out by the destination, by their type. */
bool filtre(TypeObjet *type)
{
    const UInt16 importance = CfGetImportance(type);
    if (ItInteractiveMode() && !(importance & kCfInteractif))
        return false;
    if (g_pr.transmettre && (importance & kCfRestreint))
        return false;
    if (g_ToFile && (importance & kCfNonSauve))
        return false;
    return true;
}

bool filtreAttribut(AttributT *at)
{
    if (!at)
        return false;
    if (ItInteractiveMode() && !AtGetInteractive(at))
        return false;
    if (g_pr.transmettre && !AtGetTransmit(at))
        return false;
    if (g_ToFile && !AtGetToSave(at))
        return false;
    return true;
}

/* One text: a CT line, or a CM line per line of a multi-line text. */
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
    const Nom nom = nomAttribut(at);
    if (t.find('\r') == std::string::npos) {
        emettre(contexte, Ligne() << "CT(" << nom << ',' << proprietaire << ',' << Texte{t.c_str()} << ')', texte);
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
        if (g_pr.transmettre)
            code = 1;
        emettre(contexte,
                Ligne() << "CM(" << nom << ',' << proprietaire << ',' << i + 1 << ',' << code << ','
                        << Texte{lignes[i].c_str()} << ')',
                texte);
    }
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
bool attributPris(AttributT *at, const Ecrit &e)
{
    bool pris = false;
    if (e.textes && NbElementListe(e.textes)) {
        ListeParcours curseur;
        ParcoursSauve(&curseur);
        pris = ParcoursListe(e.textes, deAttribut, reinterpret_cast<std::intptr_t>(at)) != 0;
        ParcoursRestore(&curseur);
    }
    AtSetDejaPris(at, pris ? 1 : 0);
    return pris;
}

/* An attribute without a text: its text-window lines, or its default. */
std::intptr_t transAttribut(void *donnee, std::intptr_t contexte, std::intptr_t objet, std::intptr_t,
                            std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    AttributT *at = static_cast<AttributT *>(donnee);
    MContext *c = reinterpret_cast<MContext *>(contexte);
    const Ecrit &e = *reinterpret_cast<const Ecrit *>(objet);
    Objet o = e.objet;
    if (attributPris(at, e) || !filtreAttribut(at))
        return 0;
    const bool fenetre = AtIsTexteWindow(at);
    if (fenetre ? !g_pr.feuilleCourante : !AtGetValeurDefaut(at))
        return 0;
    const Nom nom = nomAttribut(at);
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
    return 0;
}

/* The texts, attributes and position of a node, port or arc. */
void textesEtPosition(MContext *contexte, const Ecrit &e)
{
    if (e.textes)
        ParcoursListe(e.textes, actionTexte, reinterpret_cast<std::intptr_t>(contexte),
                      static_cast<std::intptr_t>(e.ident));
    if (!g_ToFile && !g_ToClipboard)
        CfParcoursText(transAttribut, e.type, reinterpret_cast<std::intptr_t>(contexte),
                       reinterpret_cast<std::intptr_t>(&e));
    if (g_pr.positions || CfGetEsthTrans(e.type)) {
        if (e.classe == kCfArc)
            EsTransPosArc(e.objet, ecrivainPositions, contexte, true);
        else
            EsTransPosNoeud(e.objet, ecrivainPositions, contexte, true);
    }
}

void transPort(MContext *contexte, Objet port, Objet boite)
{
    Ecrit e;
    if (!decrire(port, e) || !filtre(e.type))
        return;
    emettre(contexte, Ligne() << "CP(" << nomType(e) << ',' << e.ident << ')', port);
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
    if (!decrire(o, e) || !filtre(e.type) || (e.classe != kCfNoeud && e.classe != kCfBoite))
        return 0;
    const bool boite = e.classe == kCfBoite;
    if (boite)
        emettre(c, Ligne() << "CB(" << nomType(e) << ',' << e.ident << ',' << pageDeBoite(o) << ')', o);
    else
        emettre(c, Ligne() << "CN(" << nomType(e) << ',' << e.ident << ')', o);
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
    if (!decrire(a, e) || !filtre(e.type))
        return 0;
    /* The ends through the chain the arc's one check gave, each point
     * checked as ArGetObjDepart and ArGetObjArrivee check it; an object of
     * the arcs' list whose block is not an arc's is asked through them,
     * which report it. */
    Objet d = e.chaine ? ArPtGetObjetApp(static_cast<Handle>(ListePremier(e.chaine))) : ArGetObjDepart(a);
    Objet f = e.chaine ? ArPtGetObjetApp(static_cast<Handle>(ListeDernier(e.chaine))) : ArGetObjArrivee(a);
    if (!d || !f)
        return 0;
    const Bout depart = lireBout(d), arrivee = lireBout(f);
    if (!depart.texte && !arrivee.texte) {
        emettre(c, Ligne() << "CA(" << nomType(e) << ',' << e.ident << ',' << depart.ident << ',' << arrivee.ident << ')',
                a);
    } else {
        Ligne l;
        l << "CA(" << nomType(e) << ",-2," << e.ident << ',';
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
        return -50;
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
        return -50;
    if (texte[0] != 'C' || texte[1] != 'B' || texte[2] != '(')
        return noErr;
    SInt32 ident = 0, page = 0;
    if (!PrLigneBoite(texte, longueur, &ident, &page))
        return -50;
    Parcours *p = static_cast<Parcours *>(McGetRefCon(contexte));
    if (!p) {
        TxPutErrorMessage("Pr VekoOnlyBoxes:pPrTemp==NULL");
        return -50;
    }
    SInt16 numero = static_cast<SInt16>(page);
    numero = numero < 0 ? static_cast<SInt16>(-numero) : numero;
    Feuille *f = reinterpret_cast<Feuille *>(FiParcoursHierachicalPage(McGetFichier(contexte), pageDeNumero, numero));
    scanBox(contexte, numero, f, *p->arbre, p->parent, static_cast<UInt32>(ident));
    return noErr;
}

} // namespace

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
    return g_pr.refus ? -50 : noErr;
}

OSErr PrGetVEKO(Objet objet, McWriterProc ecrivain, Boolean positions)
{
    MContext contexte{};
    g_pr.ecrivain = ecrivain;
    g_pr.positions = positions;
    g_pr.sauvegarde = 0;
    g_pr.refus = false;
    g_pr.feuilleCourante = nullptr;
    const std::intptr_t c = reinterpret_cast<std::intptr_t>(&contexte);
    /* Every object made while a model is read comes here: its class is read
     * in one check. What has none (nil, a dead object, a connection point)
     * goes through the class tests, which report it. */
    UInt32 classe = ObGetClasse(objet);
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
    fin();
    return g_pr.refus ? -50 : noErr;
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
