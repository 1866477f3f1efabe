/* Page hierarchy: ports on boxes and their internal ports, the window lines
 * of stored pages, and the box and port commands CB, CP, AP and CD. */
#include "editor/model/hierarchie.h"

#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/modelfile.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/attribut.h"
#include "editor/model/formalism.h"
#include "editor/protocol/reception.h"
#include "editor/shell/graphwin.h"
#include "editor/model/pstring.h"
#include "editor/model/typeobjet.h"
#include "editor/model/voisins.h"
#include "editor/shell/clipboard.h"
#include "editor/shell/sq.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr OSErr kSyntaxe = paramErr;

SInt16 distance(SInt32 a, SInt32 b)
{
    return static_cast<SInt16>(std::abs(a - b));
}

/* Proportional mapping of a point from one rectangle onto another. */
Point mapper(Point p, const Rect &de, const Rect &vers)
{
    auto axe = [](SInt32 x, SInt32 d0, SInt32 d1, SInt32 v0, SInt32 v1) -> SInt16 {
        const SInt32 dd = d1 - d0;
        if (dd == 0)
            return static_cast<SInt16>(v0);
        return static_cast<SInt16>(v0 + (x - d0) * (v1 - v0) / dd);
    };
    return Point{axe(p.v, de.top, de.bottom, vers.top, vers.bottom),
                 axe(p.h, de.left, de.right, vers.left, vers.right)};
}

Point centreDe(Objet objet)
{
    Point p, c;
    ObGetPos(&p, objet);
    ObGetCentre(&c, objet);
    return Point{static_cast<SInt16>(p.v + c.v), static_cast<SInt16>(p.h + c.h)};
}

/* A strict reader of the integers of a window line. */
class Lecteur {
public:
    Lecteur(const char *texte, SInt32 longueur) : p_(texte), fin_(texte + longueur) {}
    bool car(char c)
    {
        if (p_ < fin_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }
    bool entier(SInt32 *valeur)
    {
        bool negatif = false;
        if (p_ < fin_ && (*p_ == '-' || *p_ == '+'))
            negatif = *p_++ == '-';
        if (p_ >= fin_ || *p_ < '0' || *p_ > '9')
            return false;
        SInt64 v = 0;
        while (p_ < fin_ && *p_ >= '0' && *p_ <= '9') {
            v = v * 10 + (*p_++ - '0');
            if (v > std::numeric_limits<SInt32>::max())
                return false;
        }
        *valeur = static_cast<SInt32>(negatif ? -v : v);
        return true;
    }
    /* n integers separated by commas, then ")" and the end of the line. */
    bool liste(SInt32 *valeurs, int n)
    {
        for (int i = 0; i < n; i++)
            if ((i > 0 && !car(',')) || !entier(&valeurs[i]))
                return false;
        return car(')') && p_ == fin_;
    }

private:
    const char *p_;
    const char *fin_;
};

bool coordonnee(SInt32 v)
{
    return v >= std::numeric_limits<SInt16>::min() && v <= std::numeric_limits<SInt16>::max();
}

} // namespace

void HiResetWindowRecord(HiWindowRecord *r)
{
    if (!r)
        return;
    *r = HiWindowRecord{};
    r->paletteMontree = 1;
}

OSErr HiVekoWPWI(MContext *contexte, const char *texte, SInt32 longueur)
{
    if (!texte || longueur < 4)
        return kSyntaxe;
    if (texte[0] != 'W')
        return 0;
    HiWindowRecord *r = contexte ? static_cast<HiWindowRecord *>(contexte->refcon) : nullptr;
    if (!r) {
        TxPutErrorMessage("Hi VekoWPWI:pHiTemp==NULL");
        return kSyntaxe;
    }
    Lecteur l(texte + 2, longueur - 2);
    SInt32 a[10];
    if (texte[1] == 'I') {
        if (!l.car('('))
            return kSyntaxe;
        if (!l.liste(a, 10))
            return 0;
        /* The window's line gives its content less the icon strip and one
         * pixel (what the graph window writes): the frame is 19 pixels more,
         * as the window's own reader takes it, so that a page saved and
         * reopened keeps its size. Every coordinate of the window must be
         * one: refused whole. */
        const SInt32 bas = a[2] + a[4] + 19, droite = a[3] + a[5] + 19;
        for (SInt32 v : {a[1], a[2], a[3], a[6], a[7], a[8], a[9], bas, droite})
            if (!coordonnee(v)) {
                TxPutErrorMessage("Hi VekoWPWI:window value out of range");
                return kSyntaxe;
            }
        r->echelle = static_cast<SInt16>(a[1]);
        r->rect = Rect{static_cast<SInt16>(a[2]), static_cast<SInt16>(a[3]), static_cast<SInt16>(bas),
                       static_cast<SInt16>(droite)};
        r->position = Point{static_cast<SInt16>(a[7]), static_cast<SInt16>(a[6])};
        r->pas = Point{static_cast<SInt16>(a[9]), static_cast<SInt16>(a[8])};
        r->fenetreTrouvee = 1;
        return 0;
    }
    if (texte[1] == 'P') {
        if (!l.car('(') || !l.liste(a, 3))
            return kSyntaxe;
        if (!coordonnee(a[1]) || !coordonnee(a[2])) {
            TxPutErrorMessage("Hi VekoWPWI:palette value out of range");
            return kSyntaxe;
        }
        r->paletteMontree = a[0] == 1 ? 1 : 0;
        r->palette1 = static_cast<SInt16>(a[1]);
        r->palette2 = static_cast<SInt16>(a[2]);
        r->paletteTrouvee = 1;
        return 0;
    }
    return 0;
}

void HiGetRectFace(Rect *resultat, const Rect *r, SInt16 face)
{
    if (!resultat || !r)
        return;
    *resultat = *r;
    switch (face) {
    case kHiHaut:
        resultat->bottom = static_cast<SInt16>(r->top + 10);
        break;
    case kHiBas:
        resultat->top = static_cast<SInt16>(r->bottom - 10);
        break;
    case kHiDroite:
        resultat->left = static_cast<SInt16>(r->right - 10);
        break;
    case kHiGauche:
        resultat->right = static_cast<SInt16>(r->left + 10);
        break;
    default:
        TxPutErrorMessage("Hi GetRectFace:face ?");
        *resultat = Rect{0, 0, 0, 0};
    }
}

SInt16 HiFaceLaPlusProche(const Rect *r, Point p)
{
    SInt16 face = kHiHaut, meilleure = distance(p.v, r->top);
    const struct {
        SInt16 face;
        SInt16 d;
    } autres[] = {{kHiBas, distance(r->bottom, p.v)}, {kHiGauche, distance(p.h, r->left)},
                  {kHiDroite, distance(r->right, p.h)}};
    for (const auto &a : autres)
        if (a.d < meilleure) {
            meilleure = a.d;
            face = a.face;
        }
    return face;
}

void HiCreateInternalPort(Objet port, Feuille *sousPage, const Rect *rectBoite)
{
    if (!NoFamille(port) || !ObPort(port) || !sousPage || !rectBoite)
        return;
    Rect interface;
    FeGetRectInterface(&interface, sousPage);
    Point c = mapper(centreDe(port), *rectBoite, interface);
    switch (HiFaceLaPlusProche(&interface, c)) {
    case kHiHaut:
        c.v = static_cast<SInt16>(interface.top + 5);
        break;
    case kHiBas:
        c.v = static_cast<SInt16>(interface.bottom - 5);
        break;
    case kHiGauche:
        c.h = static_cast<SInt16>(interface.left + 5);
        break;
    default:
        c.h = static_cast<SInt16>(interface.right - 5);
        break;
    }
    Point decalage;
    ObGetCentre(&decalage, port);
    const Point pos = {static_cast<SInt16>(c.v - decalage.v), static_cast<SInt16>(c.h - decalage.h)};
    StringPtr nom = CfGetNomPortInterne(ObGetTypeObjet(port));
    if (!nom || nom[0] == 0) {
        TxPutErrorMessage("HiCreateInternalPort:no internal port name");
        return;
    }
    TypeObjet *type = CfGetNamedTypeObjet(nom, FeGetListeTypeObjet(sousPage));
    if (!type) {
        TxPutErrorMessage("HiCreateInternalPort:could not find the type of the internal port");
        AfficheP(nom);
        return;
    }
    Objet interne = NoCreerObjet(type, ObGetNextIdent(sousPage, type), pos);
    if (!interne)
        return;
    ObSetSel(interne, 0);
    AjoutFinListe(NoGetListPort(port), interne);
    AjoutFinListe(NoGetListPort(interne), port);
    FePasseObjet(interne, sousPage, kFeInsere);
}

SInt16 HiCreationPort(Fenetre *vue, Objet port, Objet boite, Point *ou, UInt8 *drapeau)
{
    Feuille *feuille = FnGetFeuille(vue);
    if (!feuille || !NoFamille(port) || !ObPort(port) || !ou)
        return 0;
    Rect interface;
    FeGetRectInterface(&interface, feuille);
    Point pos;
    ObGetPos(&pos, port);
    SInt16 bandes = 0;
    for (SInt16 face : {kHiHaut, kHiBas, kHiDroite, kHiGauche}) {
        Rect bande;
        HiGetRectFace(&bande, &interface, face);
        if (pos.v >= bande.top && pos.v < bande.bottom && pos.h >= bande.left && pos.h < bande.right)
            bandes = static_cast<SInt16>(bandes | face);
    }
    if (bandes) {
        /* An internal port on the border of a sub-page: mirrored on the
         * father box. */
        Objet pere = FeGetObjetPere(feuille);
        if (!pere)
            return 1;
        Point p = *ou;
        if (bandes & kHiHaut)
            p.v = interface.top;
        else if (bandes & kHiBas)
            p.v = interface.bottom;
        else if (bandes & kHiDroite)
            p.h = interface.right;
        else
            p.h = interface.left;
        Rect rectPere;
        ObGetRect(&rectPere, pere);
        p = mapper(p, interface, rectPere);
        Point decalage;
        ObGetCentre(&decalage, port);
        p.v = static_cast<SInt16>(p.v - decalage.v);
        p.h = static_cast<SInt16>(p.h - decalage.h);
        Feuille *feuillePere = ObGetFeuilleIn(pere);
        TypeObjet *type = ObGetTypeObjet(port);
        Objet externe = NoCreerObjet(type, ObGetNextIdent(feuillePere, type), p);
        if (!externe)
            return 0;
        ObSetSel(externe, 0);
        AjoutFinListe(NoGetListPort(externe), port);
        AjoutFinListe(NoGetListPort(port), externe);
        AjoutUFinListe(NoGetListPort(pere), externe);
        ObSetBoite(externe, pere);
        FePasseObjet(externe, feuillePere, kFeInsere);
        return 1;
    }
    if (!boite || !ObOpenable(boite)) {
        SqSysBeep(2);
        return 0;
    }
    StringPtr typeBoite = CfGetTypeBoite(ObGetTypeObjet(port));
    if (!typeBoite || typeBoite[0] == 0) {
        TxPutErrorMessage("HiCreationPort:This port cannot be put on any box");
        return 0;
    }
    Str255 classe;
    CfGetNomClasse(classe, ObGetTypeObjet(boite));
    if (!StrPCmp(typeBoite, classe)) {
        AfficheC("This port can only be put on a box of class ");
        AfficheP(typeBoite);
        return 0;
    }
    Rect r;
    ObGetRect(&r, boite);
    Point c = *ou;
    switch (HiFaceLaPlusProche(&r, c)) {
    case kHiHaut:
        c.v = r.top;
        break;
    case kHiBas:
        c.v = r.bottom;
        break;
    case kHiGauche:
        c.h = r.left;
        break;
    default:
        c.h = r.right;
        break;
    }
    Point decalage;
    ObGetCentre(&decalage, port);
    NoSetPos(port, Point{static_cast<SInt16>(c.v - decalage.v), static_cast<SInt16>(c.h - decalage.h)});
    if (drapeau)
        *drapeau = 0;
    AjoutUFinListe(NoGetListPort(boite), port);
    ObSetBoite(port, boite);
    if (Feuille *sousPage = NoGetFeuille(boite))
        HiCreateInternalPort(port, sousPage, &r);
    return 1;
}

void HiFaitCorrespondrePort(Objet boite)
{
    Feuille *sousPage = NoGetFeuille(boite);
    Liste *ports = NoGetListPort(boite);
    if (!sousPage || !ports)
        return;
    for (ListeCellule *c = ports->tete.next; c != &ports->tete; c = c->next) {
        if (c->supprime)
            continue;
        Objet port = static_cast<Objet>(c->donnee);
        const UInt32 ident = NoGetTempIdentPortInterne(port);
        if (!ident) {
            TxPutErrorMessage("HiFaitCorrespondrePort:A port has no correspondance");
            ObTrace(port);
            continue;
        }
        Objet interne = FeGetObjet(sousPage, ident);
        if (!interne || !ObPort(interne)) {
            TxPutErrorMessage("HiFaitCorrespondrePort:Cannot find the corresponding port");
            ObTrace(port);
            continue;
        }
        AjoutUFinListe(NoGetListPort(port), interne);
        AjoutUFinListe(NoGetListPort(interne), port);
        NoSetTempIdentPortInterne(port, 0);
    }
}

SInt16 CcAP(MContext *contexte, SInt32 identPort, SInt32 identBoite, SInt32 identInterne)
{
    Feuille *feuille = McGetFeuille(contexte);
    Objet port = FiGetObjet(contexte, DrGetIdent(static_cast<UInt32>(identPort), feuille));
    if (!port || !ObPort(port)) {
        TxPutErrorMessage("CcAP:unknown port");
        return 0;
    }
    Objet boite = FiGetObjet(contexte, DrGetIdent(static_cast<UInt32>(identBoite), feuille));
    if (!boite || !ObOpenable(boite)) {
        TxPutErrorMessage("CcAP:unknown box");
        return 0;
    }
    if (NoGetTempIdentPortInterne(port)) {
        TxPutErrorMessage("CcAP:AP has already be done");
        return 0;
    }
    /* A port may only go on a box of the class its type names. */
    StringPtr typeBoite = CfGetTypeBoite(ObGetTypeObjet(port));
    Str255 classe;
    CfGetNomClasse(classe, ObGetTypeObjet(boite));
    if (!typeBoite || !StrPCmp(typeBoite, classe)) {
        AfficheC("This port can only be put on a box of class ");
        if (typeBoite)
            AfficheP(typeBoite);
        return 0;
    }
    Feuille *sousPage = NoGetFeuille(boite);
    /* The internal port's identifier is one of the sub-page's, mapped as
     * the paste maps the identifiers of that page. */
    const UInt32 interne = DrGetIdent(static_cast<UInt32>(identInterne), sousPage);
    Objet portInterne = nullptr;
    if (sousPage) {
        portInterne = FeGetObjet(sousPage, interne);
        if (!portInterne || !ObPort(portInterne)) {
            TxPutErrorMessage("CcAP:unknown internal port");
            return 0;
        }
    }
    AjoutUFinListe(NoGetListPort(boite), port);
    ObSetBoite(port, boite);
    if (!sousPage) {
        NoSetTempIdentPortInterne(port, interne);
        return 1;
    }
    AjoutUFinListe(NoGetListPort(port), portInterne);
    AjoutUFinListe(NoGetListPort(portInterne), port);
    return 1;
}

namespace {

/* The view that receives the following lines: the destination of commands,
 * and the context's view and sheet, so that a caller that passes its own
 * context (a paste) follows it into the page too. */
void diriger(MContext *contexte, Fenetre *vue)
{
    FnSetDestination(vue);
    if (!contexte)
        return;
    contexte->fenetre = vue;
    Feuille *feuille = vue ? FnGetFeuille(vue) : nullptr;
    contexte->feuille = feuille;
    if (feuille)
        contexte->formalism = FeGetFormalism(feuille);
}

/* A new box or port of a command line: the destination view and the type
 * named by the line, of the class expected, at a random place in the view's
 * logical rectangle, under a free identifier. */
Objet creerDepuisLigne(MContext *contexte, const char *nomType, SInt32 longueur, SInt32 ident, UInt32 classe,
                       const char *sansVue, const char *typeInconnu, const char *identPris,
                       const char *identInvalide, SInt32 numeroPage)
{
    Fenetre *vue = McGetFenetre(contexte);
    Feuille *feuille = vue ? FnGetFeuille(vue) : nullptr;
    if (!feuille) {
        TxPutErrorMessage(sansVue);
        return nullptr;
    }
    Str255 nom;
    TypeObjet *type = nullptr;
    if (nomType && longueur > 0 && longueur <= 255) {
        nom[0] = static_cast<UInt8>(longueur);
        std::memcpy(nom + 1, nomType, static_cast<std::size_t>(longueur));
        type = CfGetNamedTypeObjet(nom, FeGetListeTypeObjet(feuille));
    }
    if (!type || CfGetClasse(type) != classe) {
        TxPutErrorMessage(typeInconnu);
        return nullptr;
    }
    const UInt32 id = DrGetIdent(static_cast<UInt32>(ident), feuille);
    /* Two objects under one identifier would make every later line about
     * it ambiguous; a negative one would wrap near 2^32, and 99999 means
     * "none". */
    if (!FeIdentValide(ident) || !FeIdentValide(static_cast<SInt32>(id))) {
        TxPutErrorMessage(identInvalide);
        return nullptr;
    }
    if (FeGetObjet(feuille, id)) {
        TxPutErrorMessage(identPris);
        return nullptr;
    }
    if (numeroPage > kHiPageMax) {
        TxPutErrorMessage("Cc CB:invalid page number");
        return nullptr;
    }
    if (numeroPage && HiPagePrise(feuille, numeroPage)) {
        TxPutErrorMessage("Cc CB:page already used");
        AfficheNb("# -> page ", numeroPage);
        return nullptr;
    }
    Rect logique;
    FnGetRectLogi(&logique, vue);
    auto tirage = []() -> SInt32 {
        const SInt32 r = std::abs(static_cast<SInt32>(Random()));
        return r == 0 ? 1 : r;
    };
    const SInt32 r1 = tirage(), r2 = tirage();
    const Point pos = {static_cast<SInt16>(logique.bottom * r2 / 32767),
                       static_cast<SInt16>(logique.right * r1 / 32767)};
    Objet objet = NoCreerObjet(type, id, pos);
    if (!objet)
        return nullptr;
    FeActualiseIdent(feuille, id);
    ObSetSel(objet, 0);
    FnPasseObjet(vue, objet, kFeInsere);
    DiPasse(contexte, objet, 1);
    return objet;
}

} // namespace

namespace {

/* The main page of the sheet's document, from the sheet up through the
 * boxes that hold it, without recursion: pages nest as deep as a file says. */
Feuille *pagePrincipale(Feuille *feuille)
{
    for (SInt16 n = 0; n <= kHiProfondeurMax; n++) {
        Objet pere = FeGetObjetPere(feuille);
        Feuille *dessus = pere ? ObGetFeuilleIn(pere) : nullptr;
        if (!dessus || dessus == feuille)
            break;
        feuille = dessus;
    }
    return feuille;
}

/* The number a box holds: its page's once opened, else the one it was
 * given (negative while its page is not read). */
SInt32 numeroDe(Objet boite)
{
    if (Feuille *sous = NoGetFeuille(boite))
        return FeGetNoPage(sous);
    const SInt16 temporaire = static_cast<SInt16>(NoGetPageNumberTemp(boite));
    return temporaire < 0 ? -temporaire : temporaire;
}

/* The numbers held under one main page, each with how many hold it, made
 * in one walk and kept while the page tree does not change: a model read
 * line by line asks for each box it makes, and a walk of every box for
 * each would grow with the square of the boxes. */
struct NumerosTenus {
    Feuille *principale = nullptr;
    UInt32 generation = 0;
    bool valides = false;
    std::unordered_map<SInt32, UInt32> tenants;
    /* The pages the document's file stores: a box inside a page not read
     * yet holds its number there only, and a second owner of the number
     * would overwrite that page at the next save. */
    std::vector<SInt16> stockees;
};
NumerosTenus g_tenus;

const NumerosTenus &numerosTenus(Feuille *principale)
{
    if (g_tenus.valides && g_tenus.principale == principale && g_tenus.generation == g_hiGenerationPages)
        return g_tenus;
    g_tenus.tenants.clear();
    g_tenus.principale = principale;
    g_tenus.generation = g_hiGenerationPages;
    g_tenus.valides = true;
    Fichier *fichier = FeGetFichier(principale);
    FlPagesStockees(fichier ? fichier->file : nullptr, &g_tenus.stockees);
    g_tenus.tenants[FeGetNoPage(principale)]++;
    std::vector<Feuille *> aVoir{principale};
    std::unordered_set<Feuille *> vues;
    while (!aVoir.empty()) {
        Feuille *f = aVoir.back();
        aVoir.pop_back();
        if (!vues.insert(f).second)
            continue;
        for (Objet boite : ListeCopieDe<Objet>(f->boites)) {
            g_tenus.tenants[numeroDe(boite)]++;
            Feuille *sous = NoGetFeuille(boite);
            if (sous && sous != f)
                aVoir.push_back(sous);
        }
    }
    return g_tenus;
}

/* A box just made by a line, with its number, was the only change to the
 * page tree since the numbers were last known (its arrival in its sheet
 * and its number, each counted once): it joins them rather than have the
 * next question walk every box again. Anything else, and they are made
 * again when next asked. */
void ajouterBoiteNeuve(Objet boite, UInt32 generationAvant)
{
    if (!g_tenus.valides || g_tenus.generation != generationAvant || NoGetFeuille(boite) ||
        g_hiGenerationPages != generationAvant + 2 || pagePrincipale(ObGetFeuilleIn(boite)) != g_tenus.principale)
        return;
    g_tenus.tenants[numeroDe(boite)]++;
    g_tenus.generation = g_hiGenerationPages;
}

} // namespace

Boolean HiPagePrise(Feuille *feuille, SInt32 noPage)
{
    if (!feuille || noPage <= 0)
        return false;
    const NumerosTenus &tenus = numerosTenus(pagePrincipale(feuille));
    const auto t = tenus.tenants.find(noPage);
    if (t != tenus.tenants.end() && t->second > 0)
        return true;
    /* The lines of the file itself are the stored pages' owners arriving. */
    return g_CommandFrom != kFromFile &&
           std::find(tenus.stockees.begin(), tenus.stockees.end(), noPage) != tenus.stockees.end();
}

SInt16 CcCB(MContext *contexte, const char *nomType, SInt32 longueur, SInt32 ident, SInt32 noPage)
{
    /* A pasted box is a new box: the page it names belongs to the box it
     * was copied from, whose page's lines the clipboard does not hold. */
    if (g_CommandFrom == kFromPaste)
        noPage = 0;
    /* The number is kept signed (negative: the page is not loaded); its
     * resources are 128 + the number and must keep a valid id. */
    const SInt32 numero = noPage < 0 ? -noPage : noPage;
    const UInt32 generationAvant = g_hiGenerationPages;
    Objet boite = creerDepuisLigne(contexte, nomType, longueur, ident, kCfBoite, "Cc CB:no destination window !",
                                   "Cc CB:type non reconnu", "Cc CB:identifier already used",
                                   "Cc CB:invalid identifier", numero);
    if (!boite)
        return 0;
    NoSetPageNumberTemp(boite, static_cast<UInt16>(noPage));
    ajouterBoiteNeuve(boite, generationAvant);
    /* A box created later numbers its page after every page the document
     * was given. */
    Fichier *fichier = FeGetFichier(ObGetFeuilleIn(boite));
    if (fichier && numero > fichier->dernierePage)
        fichier->dernierePage = static_cast<UInt16>(numero);
    return 1;
}

SInt16 CcCP(MContext *contexte, const char *nomType, SInt32 longueur, SInt32 ident)
{
    return creerDepuisLigne(contexte, nomType, longueur, ident, kCfPort, "CcCP:no destination window !",
                            "CcCP:type non reconnu", "CcCP:identifier already used",
                            "CcCP:invalid identifier", 0)
               ? 1
               : 0;
}

namespace {

/* Leaving a sub-page: the ports of the father box that still keep the
 * identifier of their internal port find it in the page just read. */
void terminerAP(MContext *contexte, Objet pere)
{
    Liste *ports = NoGetListPort(pere);
    if (!ports)
        return;
    for (ListeCellule *c = ports->tete.next; c != &ports->tete; c = c->next) {
        if (c->supprime)
            continue;
        Objet port = static_cast<Objet>(c->donnee);
        const UInt32 ident = NoGetTempIdentPortInterne(port);
        if (!ident)
            continue;
        NoSetTempIdentPortInterne(port, 0);
        Objet interne = FiGetObjet(contexte, ident);
        if (!interne || !ObPort(interne)) {
            TxPutErrorMessage("Hi TestEtTermineAP:One AP from this page was wrong, the port has not been created");
            AfficheNb("# -> i couldn't find the port number ", static_cast<SInt32>(ident));
            continue;
        }
        AjoutUFinListe(NoGetListPort(port), interne);
        AjoutUFinListe(NoGetListPort(interne), port);
    }
}

} // namespace

SInt16 CcCD(MContext *contexte, SInt32 identBoite)
{
    Fenetre *vue = McGetFenetre(contexte);
    Feuille *feuille = vue ? FnGetFeuille(vue) : nullptr;
    if (identBoite == 0) {
        Objet pere = feuille ? FeGetObjetPere(feuille) : nullptr;
        if (!pere) {
            TxPutErrorMessage("CcCD:on remonte trop haut");
            FnSetDestination(nullptr);
            return 0;
        }
        terminerAP(contexte, pere);
        Fenetre *vuePere = FeGetLastSelectedFenetre(ObGetFeuilleIn(pere));
        if (!vuePere) {
            TxPutErrorMessage("CcCD:the father page has no window");
            FnSetDestination(nullptr);
            return 0;
        }
        FnSelectWindow(vuePere);
        diriger(contexte, vuePere);
        return 1;
    }
    Objet boite = feuille ? FiGetObjet(contexte, DrGetIdent(static_cast<UInt32>(identBoite), feuille)) : nullptr;
    if (!boite || !ObOpenable(boite)) {
        TxPutErrorMessage("CcCD:unknown box");
        return 0;
    }
    /* Opening without reading never creates internal ports: those arrive
     * as lines of the page, and CD(0) links them. */
    HiOpenObject(boite, 0);
    Feuille *sousPage = NoGetFeuille(boite);
    Fenetre *vueSousPage = sousPage ? FeGetLastSelectedFenetre(sousPage) : nullptr;
    if (!vueSousPage) {
        TxPutErrorMessage("CcCD:could not open the box");
        return 0;
    }
    diriger(contexte, vueSousPage);
    return 1;
}

/* ---- Opening a box and moving between the levels ---------------------------- */

SInt16 HiProfondeur(Feuille *feuille)
{
    SInt16 n = 0;
    for (Objet pere = feuille ? FeGetObjetPere(feuille) : nullptr; pere && n < kHiProfondeurMax + 1;
         pere = FeGetObjetPere(ObGetFeuilleIn(pere)))
        n++;
    return n;
}

SInt16 HiOpenObject(Objet boite, UInt8 lecture)
{
    if (!NoFamille(boite) || !ObOpenable(boite)) {
        TxPutErrorMessage("Hi OpenObject:not a box");
        return 0;
    }
    Feuille *feuille = ObGetFeuilleIn(boite);
    if (!NoGetFeuille(boite) && HiProfondeur(feuille) >= kHiProfondeurMax) {
        TxPutErrorMessage("Hi OpenObject:the page would lie deeper than 256 boxes inside each other");
        SqSysBeep(2);
        return 0;
    }
    Fichier *fichier = feuille ? FeGetFichier(feuille) : nullptr;
    MContext contexte;
    McInitMContextFromFichier(&contexte, fichier);
    if (Feuille *existante = NoGetFeuille(boite)) {
        if (Fenetre *vue = FeGetLastSelectedFenetre(existante))
            FnSelectWindow(vue);
        return 0;
    }
    HiWindowRecord fenetre;
    HiResetWindowRecord(&fenetre);
    /* The page number is kept as a signed value: a negative one marks a
     * page not read yet. */
    SInt16 noPage = static_cast<SInt16>(NoGetPageNumberTemp(boite));
    if (noPage < 0) {
        noPage = static_cast<SInt16>(-noPage);
        NoSetPageNumberTemp(boite, static_cast<UInt16>(noPage));
    }
    /* The page's window, interface and statement come from one opening of
     * its file. */
    std::optional<FlPageEnLecture> pageLue;
    if (lecture && noPage) {
        pageLue.emplace(FiGetFile(fichier), noPage);
        McSetRefCon(&contexte, &fenetre);
        const Boolean lu = FiLectureWiWi(&contexte, HiVekoWPWI, noPage);
        McSetRefCon(&contexte, nullptr);
        if (!lu)
            TxPutErrorMessage("Hi OpenObject: pb while reading the page");
        if (!fenetre.fenetreTrouvee)
            AfficheNb("Warning Window position not found (Hi OpenObject) opening page ", noPage);
        if (!fenetre.paletteTrouvee)
            AfficheNb("Warning Palette position not found (Hi OpenObject) opening page", noPage);
    }
    StringPtr nomFormalism = CfGetNomFormalism(ObGetTypeObjet(boite));
    if (!nomFormalism || nomFormalism[0] == 0) {
        SqSysBeep(2);
        return 0;
    }
    Str255 nom;
    ObGetNom(nom, boite);
    McSetName(&contexte, nom);
    /* A page never saved (a new box's) has read no grid of its own: it
     * takes the grid of the page its box stands on, shown or hidden as
     * there, instead of a made-up one. */
    if (feuille && (fenetre.pas.v == 0 || fenetre.pas.h == 0)) {
        FeGetGridValues(&fenetre.pas.v, &fenetre.pas.h, feuille);
        if (!FeGetGrid(feuille))
            fenetre.pas.h = static_cast<SInt16>(-fenetre.pas.h);
    }
    const Rect *rect = fenetre.fenetreTrouvee ? &fenetre.rect : nullptr;
    Formalism *formalismFeuille = FeGetFormalism(feuille);
    Feuille *page = nullptr;
    if (formalismFeuille && StrPCmp(nomFormalism, formalismFeuille->nomInterne)) {
        page = FiCreerRacine(&contexte, boite, static_cast<UInt16>(fenetre.echelle), rect, &fenetre.position,
                             &fenetre.pas.v, &fenetre.pas.h, formalismFeuille);
    } else {
        WiSetNextWI(fenetre.echelle, rect, &fenetre.position, &fenetre.pas);
        const SInt16 ouvert = FiOpenNewFormalism(&contexte, boite, nomFormalism);
        WiResetNextWI();
        if (!ouvert)
            return 0;
        if (fenetre.paletteTrouvee)
            CcWP(McGetFormalism(&contexte), fenetre.paletteMontree, fenetre.palette1, fenetre.palette2);
        MFUpdateFormalism(McGetFormalism(&contexte));
        page = McGetFeuille(&contexte);
    }
    if (!page) {
        TxPutErrorMessage("Hi OpenObject: could not create the page (page does not exist)");
        return 0;
    }
    NoSetFeuille(boite, page);
    FeSetType(page, 2);
    FiAddHierachicalPage(fichier, page);
    if (!lecture)
        return 0;
    if (!noPage) {
        Rect rectBoite;
        ObGetRect(&rectBoite, boite);
        for (Objet port : ListeCopieDe<Objet>(NoGetListPort(boite)))
            HiCreateInternalPort(port, page, &rectBoite);
        return 1;
    }
    /* The page's lines go to its own view. */
    Fenetre *vue = McGetFenetre(&contexte);
    if (!vue || McGetFeuille(&contexte) != page)
        vue = FeGetLastSelectedFenetre(page);
    if (!vue) {
        TxPutErrorMessage("Hi OpenObject: could not create the page (window does not exist)");
        return 0;
    }
    McSetFenetre(&contexte, vue);
    McSetFeuille(&contexte, page);
    McSetFormalism(&contexte, FeGetFormalism(page));
    FnSetDestination(vue);
    const Boolean lu = FiLecturePage(&contexte, DaReceptionMessage, noPage);
    FnSetDestination(nullptr);
    if (!lu) {
        TxPutErrorMessage("Hi OpenObject: pb while reading the page");
        return 0;
    }
    HiFaitCorrespondrePort(boite);
    return 0;
}

SInt16 HiGoToPort(Objet port)
{
    if (!NoFamille(port) || !ObPort(port)) {
        SqSysBeep(2);
        return 0;
    }
    const std::vector<Objet> lies = ListeCopieDe<Objet>(NoGetListPort(port));
    Feuille *cible = nullptr;
    if (Objet boite = ObGetBoite(port))
        cible = NoGetFeuille(boite);
    else if (lies.size() == 1)
        cible = ObGetFeuilleIn(lies.front());
    if (!cible) {
        SqSysBeep(2);
        return 0;
    }
    const std::vector<Fenetre *> vues = ListeCopieDe<Fenetre *>(cible->vues);
    if (!vues.empty())
        FnSelectWindow(vues.front());
    FeViderSelection(cible);
    if (!lies.empty() && ObGetFeuilleIn(lies.front()) == cible)
        FeInverseSelection(lies.front(), cible);
    return 1;
}

SInt16 HiRemonte(Fenetre *vue)
{
    Feuille *feuille = vue ? FnGetFeuille(vue) : nullptr;
    Objet pere = feuille ? FeGetObjetPere(feuille) : nullptr;
    if (!pere)
        return 0;
    Fenetre *vuePere = FeGetLastSelectedFenetre(ObGetFeuilleIn(pere));
    if (!vuePere)
        return 0;
    FnSelectWindow(vuePere);
    return 1;
}

/* ---- Labels of boxes -------------------------------------------------------- */

void HiModifBoxName(Objet label)
{
    if (!label) {
        TxPutErrorMessage("HiModifBoxName:hObjetTE==NULL");
        return;
    }
    Objet objet = ObTEGetObjet(label);
    if (!NoFamille(objet) || !ObOpenable(objet))
        return;
    Feuille *sousPage = NoGetFeuille(objet);
    if (!sousPage || !AtIsNomi(ObTEGetAttribT(label)))
        return;
    Str255 nom;
    ObGetNom(nom, objet);
    FeSetNomFeuille(sousPage, nom);
    FeChangeNom(sousPage);
}

namespace {

std::intptr_t copierLabel(void *alias, std::intptr_t label, std::intptr_t, std::intptr_t, std::intptr_t,
                          std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Objet proprietaire = static_cast<Objet>(alias);
    Objet copie = ObTEMakeAlias(reinterpret_cast<Objet>(label), proprietaire);
    if (copie)
        FePasseObjet(copie, ObGetFeuilleIn(proprietaire), kFeInsere);
    return 0;
}

} // namespace

void HiCreerText(Objet label)
{
    if (!label) {
        TxPutErrorMessage("HiCreerText:hObjetTE==NULL");
        return;
    }
    Objet objet = ObTEGetObjet(label);
    if (objet)
        ObParcoursAlias(copierLabel, objet, reinterpret_cast<std::intptr_t>(label));
}
