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
#include "editor/model/fichier.h"
#include "editor/model/modelfile.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/texttool.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/resultats.h"

#include <mac/Memory.h>
#include <mac/TextUtils.h>

#include <cinttypes>
#include <cstring>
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

std::string compte(const unsigned char *p)
{
    return std::to_string(p[0]) + ":" + std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

std::string compte(const char *texte)
{
    return std::to_string(std::strlen(texte)) + ":" + texte;
}

std::string nomType(Objet objet)
{
    Str255 n;
    ObGetNomType(n, objet);
    return compte(n);
}

std::string nomAttribut(AttributT *at)
{
    Str255 n;
    AtGetNomAttribut(n, at);
    return compte(n);
}

std::string id(Objet objet)
{
    return std::to_string(ObGetIdent(objet));
}

/* Hands a finished line to the sink; a line over 255 characters is refused
 * and names the object it was written for. */
void emettre(MContext *contexte, const std::string &ligne, Objet objet)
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
    Str255 p;
    p[0] = static_cast<UInt8>(ligne.size());
    std::memcpy(p + 1, ligne.data(), ligne.size());
    PrSaveInResource(contexte, p);
}

/* The position writers' writer while the model writers run. */
void ecrivainPositions(MContext *contexte, const char *texte, SInt32 longueur)
{
    emettre(contexte, std::string(texte, static_cast<std::size_t>(longueur)), nullptr);
}

void ecrivainPlateforme(MContext *contexte, const char *texte, SInt32 longueur)
{
    if (!CaEmettre(contexte, texte, longueur))
        g_pr.refus = true;
}

/* Objects left out by the destination. */
bool filtre(Objet objet)
{
    const UInt16 importance = CfGetImportance(ObGetTypeObjet(objet));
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
    const std::string nom = nomAttribut(at), owner = std::to_string(proprietaire);
    if (t.find('\r') == std::string::npos) {
        emettre(contexte, "CT(" + nom + "," + owner + "," + compte(t.c_str()) + ")", texte);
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
                "CM(" + nom + "," + owner + "," + std::to_string(i + 1) + "," + std::to_string(code) + "," +
                    compte(lignes[i].c_str()) + ")",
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

/* An attribute without a text: its text-window lines, or its default. */
std::intptr_t transAttribut(void *donnee, std::intptr_t contexte, std::intptr_t objet, std::intptr_t,
                            std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    AttributT *at = static_cast<AttributT *>(donnee);
    MContext *c = reinterpret_cast<MContext *>(contexte);
    Objet o = reinterpret_cast<Objet>(objet);
    if (!filtreAttribut(at) || AtGetDejaPris(at))
        return 0;
    const std::string nom = nomAttribut(at), owner = id(o);
    if (AtIsTexteWindow(at)) {
        if (!g_pr.feuilleCourante)
            return 0;
        const SInt16 n = FeGetNLine(g_pr.feuilleCourante);
        for (SInt16 i = 1; i <= n; i++) {
            Str255 ligne;
            if (!FeGetLigneNb(ligne, g_pr.feuilleCourante, i))
                break;
            emettre(c, "CM(" + nom + "," + owner + "," + std::to_string(i) + ",1," + compte(ligne) + ")", o);
        }
    } else if (AtGetValeurDefaut(at)) {
        Str255 defaut;
        AtGetLibDefaut(defaut, at);
        emettre(c, "CT(" + nom + "," + owner + "," + compte(defaut) + ")", o);
    }
    return 0;
}

/* The texts, attributes and position of a node, port or arc. */
void textesEtPosition(MContext *contexte, Objet objet)
{
    ObParcoursText(actionTexte, objet, reinterpret_cast<std::intptr_t>(contexte),
                   static_cast<std::intptr_t>(ObGetIdent(objet)));
    TypeObjet *type = ObGetTypeObjet(objet);
    if (!g_ToFile && !g_ToClipboard) {
        TtTestAttribTPossible(objet);
        CfParcoursText(transAttribut, type, reinterpret_cast<std::intptr_t>(contexte),
                       reinterpret_cast<std::intptr_t>(objet));
    }
    if (g_pr.positions || CfGetEsthTrans(type)) {
        if (ObIsArc(objet))
            EsTransPosArc(objet, ecrivainPositions, contexte, true);
        else
            EsTransPosNoeud(objet, ecrivainPositions, contexte, true);
    }
}

void transPort(MContext *contexte, Objet port, Objet boite)
{
    if (!filtre(port))
        return;
    emettre(contexte, "CP(" + nomType(port) + "," + id(port) + ")", port);
    textesEtPosition(contexte, port);
    if (boite) {
        Liste *internes = NoGetListPort(port);
        Objet interne = internes ? static_cast<Objet>(ListePremier(internes)) : nullptr;
        const UInt32 numero = interne ? ObGetIdent(interne) : NoGetTempIdentPortInterne(port);
        emettre(contexte, "AP(" + id(port) + "," + id(boite) + "," + std::to_string(numero) + ")", port);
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
    if (!filtre(o) || (!ObNoeud(o) && !ObOpenable(o)))
        return 0;
    if (ObOpenable(o))
        emettre(c, "CB(" + nomType(o) + "," + id(o) + "," + std::to_string(pageDeBoite(o)) + ")", o);
    else
        emettre(c, "CN(" + nomType(o) + "," + id(o) + ")", o);
    textesEtPosition(c, o);
    if (ObOpenable(o))
        if (Liste *ports = ObGetListPort(o))
            ParcoursListe(ports, actionPort, contexte, reinterpret_cast<std::intptr_t>(o));
    return 0;
}

std::string bout(Objet cible, UInt16 ligne, bool fin)
{
    if (ObTexte(cible)) {
        return id(ObTEGetObjet(cible)) + "," + nomAttribut(ObTEGetAttribT(cible)) + "," + std::to_string(ligne) +
               (fin ? ")" : ",");
    }
    return id(cible) + (fin ? ",,)" : ",,,");
}

std::intptr_t actionArc(void *donnee, std::intptr_t contexte, std::intptr_t, std::intptr_t, std::intptr_t,
                        std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    MContext *c = reinterpret_cast<MContext *>(contexte);
    Objet a = static_cast<Objet>(donnee);
    if (!filtre(a))
        return 0;
    Objet d = ArGetObjDepart(a), f = ArGetObjArrivee(a);
    if (!d || !f)
        return 0;
    if (!ObTexte(d) && !ObTexte(f))
        emettre(c, "CA(" + nomType(a) + "," + id(a) + "," + id(d) + "," + id(f) + ")", a);
    else
        emettre(c, "CA(" + nomType(a) + ",-2," + id(a) + "," + bout(d, ArGetLigneDep(a), false) +
                       bout(f, ArGetLigneArr(a), true),
                a);
    textesEtPosition(c, a);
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
    if (!filtre(boite))
        return;
    Feuille *sous = ObGetFeuille(boite);
    if (!sous)
        return;
    if (g_ToFile)
        g_pr.sauvegarde = FeGetNoPage(sous);
    if (g_pr.dansBoites) {
        emettre(contexte, "CD(" + id(boite) + ")", boite);
        transFeuille(contexte, sous);
        emettre(contexte, "CD(0)", boite);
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

void plateforme(const char *ligne)
{
    if (!CaEmettre(nullptr, ligne, static_cast<SInt32>(std::strlen(ligne))))
        g_pr.refus = true;
}

bool envoyerFeuille(MContext *contexte, Feuille *feuille, bool dansBoites, bool positions)
{
    g_pr.transmettre = true;
    g_pr.dansBoites = dansBoites;
    g_pr.refus = false;
    plateforme("DB()");
    g_pr.ecrivain = ecrivainPlateforme;
    g_pr.positions = positions;
    g_pr.sauvegarde = 0;
    transFeuille(contexte, feuille);
    fin();
    plateforme("FB()");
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
};

struct Parcours {
    Arbre *arbre;
    SInt32 parent;
};

void scanBox(MContext *contexte, SInt32 page, Feuille *feuille, Arbre &arbre, SInt32 parent, UInt32 boite);

void noeudDePage(Arbre &arbre, SInt32 parent, UInt32 boite, Feuille *feuille, SInt32 page, SInt32 &noeud)
{
    noeud = ++arbre.compteur;
    plateforme(("CN(4:page," + std::to_string(noeud) + ")").c_str());
    if (feuille) {
        Str255 nom;
        FeGetName(nom, feuille);
        if (nom[0])
            plateforme(("CT(4:name," + std::to_string(noeud) + "," + compte(nom) + ")").c_str());
    }
    plateforme(("CT(6:pagenb," + std::to_string(noeud) + "," + compte(std::to_string(page).c_str()) + ")").c_str());
    const SInt32 lien = ++arbre.compteur;
    plateforme(("CA(5:hlink," + std::to_string(lien) + "," + std::to_string(parent) + "," + std::to_string(noeud) +
                ")")
                   .c_str());
    plateforme(
        ("CT(9:boxnumber," + std::to_string(lien) + "," + compte(std::to_string(boite).c_str()) + ")").c_str());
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
    SInt32 noeud = 0;
    if (page) {
        noeudDePage(arbre, parent, boite, feuille, page, noeud);
        MContext sous;
        McCopyContext(&sous, contexte);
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
    CaSauveCommande(texte, longueur);
    const char *c = texte + 3;
    const char *nom = nullptr;
    SInt32 lg = 0, ident = 0, page = 0;
    if (!CaGetChaine(&c, &nom, &lg) || !CaSauteVirgule(&c) || !CaGetNumerique(&c, &ident) ||
        !CaSauteVirgule(&c) || !CaGetNumerique(&c, &page) || !CaSauteFermante(&c))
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
}

void PrSaveInResource(MContext *contexte, ConstStr255Param ligne)
{
    if (!g_pr.ecrivain)
        return;
    if (g_pr.sauvegarde) {
        g_pr.courante->append(reinterpret_cast<const char *>(ligne + 1), ligne[0]);
        g_pr.courante->push_back('\r');
        return;
    }
    g_pr.ecrivain(contexte, reinterpret_cast<const char *>(ligne + 1), ligne[0]);
    if (McGetDisplayConsole(contexte))
        AfficheC("");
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
    if (ObPort(objet)) {
        transPort(&contexte, objet, nullptr);
    } else if (ObNoeud(objet) || ObOpenable(objet)) {
        actionNoeud(objet, c, 0, 0, 0, 0, 0, 0, 0);
    } else if (ObIsArc(objet)) {
        actionArc(objet, c, 0, 0, 0, 0, 0, 0, 0);
    } else if (ObTexte(objet)) {
        transTexte(&contexte, objet, ObGetIdent(ObTEGetObjet(objet)));
        AttributT *at = ObTEGetAttribT(objet);
        if (positions || (at && AtGetEsthTrans(at)))
            EsTransPosText(objet, ecrivainPositions, &contexte);
    } else if (!ObPI(objet)) {
        TxPutErrorMessage("Pr GetVEKO:unknown object");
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
    plateforme("DB()");
    g_pr.positions = positions;
    g_avertiOmegas = false;
    const Boolean lu = FiLecturePage(contexte, relaisPage, page);
    if (!lu)
        TxPutErrorMessage("Pr SendOnePage: pb while reading the page");
    plateforme("FB()");
    g_pr.transmettre = false;
    return lu;
}

Boolean PrSendPageTree(MContext *contexte)
{
    g_pr.transmettre = true;
    plateforme("DB()");
    Arbre arbre;
    const SInt32 racine = arbre.compteur;
    Str255 nom;
    GetIndString(nom, 3, 2);
    plateforme(("CN(4:page," + std::to_string(racine) + ")").c_str());
    plateforme(("CT(4:name," + std::to_string(racine) + "," + compte(nom) + ")").c_str());
    plateforme(("CT(6:pagenb," + std::to_string(racine) + ",1:1)").c_str());
    arbre.pages.insert(1);
    if (Feuille *f = McGetFeuille(contexte)) {
        arbre.feuilles.insert(f);
        FeParcoursBoite(scanBoiteDeFeuille, f, reinterpret_cast<std::intptr_t>(contexte),
                        reinterpret_cast<std::intptr_t>(&arbre), racine);
    }
    plateforme("FB()");
    g_pr.transmettre = false;
    return true;
}
