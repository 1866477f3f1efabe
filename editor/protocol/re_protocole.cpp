/* The results protocol: RQ opens an answer, DE ... FE group the objects
 * that RM and RO name into result sets, RT gives a set its trace, FR closes
 * the answer; CR, ME, MT, DR, DB, FB and TR complete it. The object hook
 * sees what the lines add and delete while an answer is received, so that
 * created nodes and arcs can be laid out at the end of their set. */
#include "editor/protocol/re_resultats.h"
#include "editor/protocol/re_etat.h"

#include "editor/protocol/connexion.h"
#include "editor/protocol/interactif.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/qu_questions.h"
#include "editor/protocol/questions.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/resultats.h"

#include "editor/model/console.h"
#include "editor/model/duplique.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/hooks.h"
#include "editor/model/liste.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/pstring.h"
#include "editor/model/typeobjet.h"
#include "editor/model/voisins.h"
#include "editor/shell/sq.h"

#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Script.h>
#include <mac/TextUtils.h>

#include <cstdio>
#include <cstring>
#include <string>

/* The bodies of the procedures this module answers through the model's
 * hooks (editor/model/hooks.h); its own calls take them directly. */
static void diEnleveEquilibre(Objet objet);
static void reEnleveResultat(Fichier *fichier, Objet objet);
static void diPasse(MContext *contexte, Objet objet, SInt16 mode);
static SInt16 reSessionInteractive();
static void reDisposeResultFromFichier(MContext *contexte, Fichier *fichier, SInt16 tous);

// Read by CcMT only for lines that come from results: non-zero makes it unselect the attribute's
// label instead of selecting it.
UInt8 g_ReverseApply = 0;

namespace {

constexpr SInt16 kStrMessages = 4;
constexpr SInt16 kStrDebutReponse = 21;
constexpr SInt16 kStrFinReponse = 8;
constexpr SInt16 kStrDebutResultats = 7;
constexpr SInt16 kStrSuppression = 12;
constexpr UInt8 kEllipse = 0xC9;        /* the Mac Roman ellipsis */
// CcRT keeps a trace at 249 bytes at the most, so its length still fits the single length byte of
// the Str255 it is stored in.
constexpr std::size_t kTraceRT = 250;   /* a trace and RT's text stay below this */

// A reference to the static object inside ReGetEtat, the same one ReInit fills. The object is
// built by the first call, so this file and the start-up code share it whatever the order of
// static initialisation.
ReEtat &g = ReGetEtat();

// Builds a Pascal string from counted bytes. The length is clamped to what one length byte can
// hold: 300 bytes are cut to 255, and a null text or a negative length gives the empty string. The
// destination must be a whole Str255.
void copieP(StringPtr dst, const char *texte, SInt32 longueur)
{
    const SInt32 n = !texte || longueur < 0 ? 0 : (longueur > 255 ? 255 : longueur);
    dst[0] = static_cast<UInt8>(n);
    if (n)
        std::memcpy(dst + 1, texte, static_cast<std::size_t>(n));
}

std::string enC(ConstStr255Param p)
{
    return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

void erreurNombre(const char *message, SInt32 nombre)
{
    char ligne[128];
    std::snprintf(ligne, sizeof ligne, "%s%ld", message, static_cast<long>(nombre));
    TxPutErrorMessage(ligne);
}

// The length byte is cleared before the resource is read, so a string that cannot be found comes
// out empty rather than as stack contents.
std::string chaineRessource(SInt16 index)
{
    Str255 s;
    s[0] = 0;
    GetIndString(s, kStrMessages, index);
    return enC(s);
}

// The context's own document goes first, the current document being the fallback. CcDE and passer
// test the document they end up with for null before they lock or mark it.
Fichier *documentDe(MContext *contexte)
{
    Fichier *f = contexte ? McGetFichier(contexte) : nullptr;
    return f ? f : FiGetFichierCourant();
}

Fenetre *vueDe(MContext *contexte)
{
    Fenetre *v = contexte ? McGetFenetre(contexte) : nullptr;
    return v ? v : FnGetFenetreDestination();
}

UInt32 secondes()
{
    UInt32 s = 0;
    GetDateTime(&s);
    return s;
}

// Either the set comes back with its four lists or nothing is left allocated. The zeroed structure
// matters: an empty trace is how finEnsemble knows that RT gave no text, and a null pere means top
// level. CcDE sets pere and position when it links the set to its siblings.
ReEnsemble *nouvelEnsemble(ConstStr255Param nom, SInt32 entier)
{
    auto *e = new (std::nothrow) ReEnsemble{};
    if (!e)
        return nullptr;
    StrPCpy(e->nom, nom);
    e->rm = CreerListe();
    e->ro = CreerListe();
    e->mt = CreerListe();
    e->sous = CreerListe();
    if (!e->rm || !e->ro || !e->mt || !e->sous) {
        // A failure may have struck at any of the four lists, so the ones that were made are
        // sorted out by the null test.
        for (Liste *l : {e->rm, e->ro, e->mt, e->sous})
            if (l)
                DetruireListe(l);
        delete e;
        return nullptr;
    }
    e->entier = static_cast<UInt16>(entier);
    return e;
}

/* The object of the identifier on a page of the document: page 1 is the
 * context's sheet. Null with the message when the page is not loaded. */
std::intptr_t pageNumero(void *donnee, std::intptr_t numero, std::intptr_t, std::intptr_t, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    // pageDuDocument casts the result of the walk back to a sheet, so a match must answer the
    // sheet pointer itself and not a mere yes.
    Feuille *f = static_cast<Feuille *>(donnee);
    return f && f->noPage == numero ? reinterpret_cast<std::intptr_t>(f) : 0;
}

Feuille *pageDuDocument(Fichier *fichier, SInt32 page)
{
    if (!fichier)
        return nullptr;
    return reinterpret_cast<Feuille *>(FiParcoursHierachicalPage(fichier, pageNumero, page));
}

/* Highlighting outside the recording: the object's selection flips. */
void inverser(Fenetre *vue, Objet objet)
{
    if (vue && objet)
        FnInverseSelection(vue, objet);
}

/* A recorded object enters the current set's list (once), and the answer's
 * window shows it. */
SInt16 enregistrer(Liste *(*liste)(ReEnsemble *), Objet objet, const char *horsDE)
{
    // The list comes as an accessor and not as a pointer because there is no set to take it from
    // until this test has passed. The 0 answered here goes back to the caller as the handler's own
    // result.
    if (!g.ensemble) {
        TxPutErrorMessage(horsDE);
        return 0;
    }
    (void)AjoutUFinListe(liste(g.ensemble), objet);
    // The first object recorded gives the answer its window. finReponse relies on this: an answer
    // that still has no window at FR is disposed.
    ReFenetreResultat(g.reponse);
    return 1;
}

Liste *listeRM(ReEnsemble *e)
{
    return e->rm;
}

Liste *listeRO(ReEnsemble *e)
{
    return e->ro;
}

/* The trace of one group of objects, on a line of its own: the trailing
 * ", " of the last object goes, and an ellipsis tells that some did not
 * fit. A group without objects leaves only its new line. */
void traceGroupe(StringPtr trace, Liste *objets)
{
    // The length byte is raised first and then used as the index, as the text of a Pascal string
    // starts at 1. Every append here tests for 255 beforehand, since one more would wrap the
    // length to 0.
    if (trace[0] < 255)
        trace[++trace[0]] = '\r';
    if (NbElementListe(objets) == 0)
        return;
    // A non-zero ObAppendTrace is taken as "did not fit". The loop stops at that object, so that
    // the trace does not skip one and go on with a later, shorter one.
    bool coupe = false;
    for (Objet o : ListeCopieDe<Objet>(objets))
        if (ObAppendTrace(o, trace)) {
            coupe = true;
            break;
        }
    // The separator goes before the ellipsis is added: "a, b, " becomes "a, b" and then "a, b…".
    // In a full trace of 255 bytes this also frees two bytes, which leaves room for the ellipsis.
    if (trace[0] >= 2 && trace[trace[0]] == ' ' && trace[trace[0] - 1] == ',')
        trace[0] = static_cast<UInt8>(trace[0] - 2);
    if (coupe && trace[0] < 255)
        trace[++trace[0]] = kEllipse;
}

/* The created objects of the answer: traced (detailed results), then laid
 * out in the view. */
void miseEnPlace(Fenetre *vue)
{
    // The loop below takes objects out of g.aEquilibrer one by one, so it walks a copy of the
    // list.
    const std::vector<Objet> objets = ListeCopieDe<Objet>(g.aEquilibrer);
    if (objets.empty())
        return;
    if (resultatsDetailles) {
        TxPutServiceMessage("Lorvo Automatic Layout");
        for (Objet o : objets) {
            AfficheC(chaineRessource(9).c_str());
            ObTrace(o);
        }
    }
    // Nodes are balanced in the view and arcs are routed, in a single pass that follows the order
    // of creation. An object that is neither is only taken off the list.
    for (Objet o : objets) {
        if (ObNode(o))
            EqEquilibrerObjet(o, vue);
        else if (ObIsArc(o))
            Rt1Routage(o);
        // inverser flips the selection, so calling it on a selected object only leaves each object
        // unselected once it is laid out.
        if (ObGetSel(o))
            inverser(vue, o);
        // The tolerant removal is used because the object may have left the list in the meantime,
        // through the diEnleveEquilibre hook for instance.
        EnleveElementSiExiste(g.aEquilibrer, o);
    }
}

std::intptr_t routerEtiquettes(void *donnee, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                               std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    EsRouteEdgeLabels(static_cast<Objet>(donnee));
    return 0;
}

// Closes one level of DE. An answer must be open with a depth of at least 1, which the callers
// test: profondeur is an unsigned 16-bit count, and taking 1 from 0 would give 65535.
void finEnsemble(MContext *contexte)
{
    ReReponse *r = g.reponse;
    Fichier *f = r->fichier ? r->fichier : documentDe(contexte);
    // The lock goes back to its value before the first DE only when the outermost set closes. This
    // comes before the layout because the redraw below depends on it: passer locks the document at
    // each creation inside DE, and without this step FnRedessineTout would be skipped.
    if (r->profondeur == 1 && g.verrouNote) {
        FiSetLock(f, static_cast<UInt8>(g.verrou));
        g.verrouNote = false;
    }
    if (g.creeNoeuds && !g.creeArcs)
        AfficheC("Only nodes between DE and FE so i won't be able to draw them correctly");
    Fenetre *vue = r->vue ? r->vue : vueDe(contexte);
    if (vue && NbElementListe(g.aEquilibrer) > 0) {
        miseEnPlace(vue);
        if (Feuille *feuille = FnGetFeuille(vue)) {
            (void)ParcoursListe(feuille->arcs, routerEtiquettes);
            // Still locked here means an inner set, or a document that was locked before the
            // outermost DE, as between DB and FB. The full redraw is then left out.
            if (!FiGetLock(f))
                FnRedessineTout(vue);
        }
    }
    if (ReEnsemble *e = g.ensemble) {
        // A set that received RT text keeps it. Otherwise the trace is made from the objects,
        // those of RM first and those of RO and ME on the next line.
        if (r->mode == 1 && e->trace[0] == 0) {
            traceGroupe(e->trace, e->rm);
            traceGroupe(e->trace, e->ro);
        }
        // The enclosing set becomes current again, so that the RM and RO lines after an inner FE
        // go to it. At the top level pere is null, and such lines are refused until the next DE.
        g.ensemble = e->pere;
    }
    // Cleared at every FE, inner ones included: the warning about nodes without arcs covers what
    // was created since the last FE, or since the outermost DE if there was none.
    g.creeObjets = g.creeNoeuds = g.creeArcs = false;
    r->profondeur--;
}

/* While an interactive session runs, the user's own changes are refused. */
void refusInteractif(SInt16)
{
    Str255 t;
    StrPCCpy(t, "Only interactive modifications are allowed.");
    SqAlert(t);
}

// Ends the current answer for FR, and with type 0 when ReTQ or the disposal of a document's
// answers cuts it short. Type 2 leaves an interactive session open after the answer, and type 3
// calls FnModifSyntax on the view.
void finReponse(MContext *contexte, SInt32 type)
{
    ReReponse *r = g.reponse;
    if (resultatsDetailles) {
        UInt32 d = secondes() - r->debut;
        char temps[64];
        // The fields are not padded and the limits are strict: 3661 seconds give "1:1:1", 3600
        // give "60:0", and 60 give plain "60".
        if (d > 3600)
            std::snprintf(temps, sizeof temps, "%lu:%lu:%lu", static_cast<unsigned long>(d / 3600),
                          static_cast<unsigned long>(d % 3600 / 60), static_cast<unsigned long>(d % 60));
        else if (d > 60)
            std::snprintf(temps, sizeof temps, "%lu:%lu", static_cast<unsigned long>(d / 60),
                          static_cast<unsigned long>(d % 60));
        else
            std::snprintf(temps, sizeof temps, "%lu", static_cast<unsigned long>(d));
        // The closing parenthesis is added here, after the time, so the resource string has to
        // hold the opening one.
        TxPutServiceMessage((chaineRessource(kStrFinReponse) + temps + ")").c_str());
    }
    g.interactif = type == 2;
    Fenetre *vue = r->vue ? r->vue : vueDe(contexte);
    // Any type but 2 removes the refusal procedure, so an ordinary answer gives the user back the
    // right to change the model.
    if (vue)
        FnSetWriteDisable(vue, type == 2 ? refusInteractif : nullptr);
    // The module's state is cleared before the window code runs, because that code must see that
    // no answer is being received. From here on only the local r still designates the answer.
    FnSetResultat(nullptr);
    g.reponse = nullptr;
    g.ensemble = nullptr;
    g.echange = false;
    if (r->fenetre) {
        ReUpdateReponse(r);
        /* The set shown while it was received was not highlighted: now
         * that nothing is received, the active answer shows it. */
        if (ListePremier(g.reponses) == r)
            ReAfficheEnsemble(r, r->courant);
    } else {
        // Nothing was recorded, so there is nothing to show. The answer goes without the keep
        // test, and r must not be used after this line.
        ReDispose(r, 0);
    }
    // The view was read from r into a local above, so this works even when the answer has just
    // been disposed.
    if (type == 3 && vue)
        FnModifSyntax(vue);
    QuSetReponseEnCours(nullptr, 0, nullptr, 0);
    QuFR(contexte, type);
}

/* The object of a line with its page: page 1 in the context's sheet, any
 * other in the document's page hierarchy. */
Objet objetDePage(MContext *contexte, SInt32 page, SInt32 ident, const char *pasDePage, const char *pasDObjet)
{
    // The two failures have their own messages, chosen by the caller: a page that is not loaded is
    // told with the page number, a missing object with its identifier.
    Objet o = nullptr;
    if (page == 1) {
        o = FiGetObjet(contexte, static_cast<UInt32>(ident));
    } else {
        Feuille *f = pageDuDocument(documentDe(contexte), page);
        if (!f) {
            erreurNombre(pasDePage, page);
            return nullptr;
        }
        o = FeGetObjet(f, static_cast<UInt32>(ident));
    }
    if (!o)
        erreurNombre(pasDObjet, ident);
    return o;
}

std::intptr_t texteDAttribut(void *donnee, std::intptr_t at, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    // Attributes are compared by address, so the one looked for must come from the object's own
    // type, as CcMT obtains it. The label is the answer itself, which CcMT casts back to an
    // object.
    Objet label = static_cast<Objet>(donnee);
    return ObTEGetAttribT(label) == reinterpret_cast<AttributT *>(at) ? reinterpret_cast<std::intptr_t>(label) : 0;
}

/* Of the answers of one document older than the given one: disposed from
 * the newest, without the keep test. */
void disposerPlusAnciennes(ReReponse *r)
{
    // Age is not tested: every other answer of the document goes. The copy keeps the walk valid
    // while ReDispose works on the answers.
    std::vector<ReReponse *> v = ListeCopieDe<ReReponse *>(g.reponses);
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if (*it != r && (*it)->fichier == r->fichier)
            ReDispose(*it, 0);
}

} // namespace

/* ---- Module state --------------------------------------------------------- */

Liste *ReGetReponses()
{
    return g.reponses;
}

ReReponse *ReGetReponseCourante()
{
    return g.reponse;
}

ReEnsemble *ReGetEnsembleCourant()
{
    return g.ensemble;
}

static SInt16 reSessionInteractive()
{
    return g.interactif ? 1 : 0;
}

// Takes an object off the waiting list so that a later layout does not touch it. The hook is
// registered during static initialisation, before ReInit has made the list, hence the null test.
static void diEnleveEquilibre(Objet objet)
{
    if (g.aEquilibrer)
        (void)EnleveElementSiExiste(g.aEquilibrer, objet);
}

/* ---- The handlers -------------------------------------------------------- */

SInt16 CcRQ(MContext *contexte, const char *s1, SInt32 l1, const char *s2, SInt32 l2, SInt32)
{
    // The service names a root and the question is searched under it, so the same question name
    // may exist under several services. Nothing is allocated or changed until both have been
    // found.
    Str255 service, question;
    copieP(service, s1, l1);
    copieP(question, s2, l2);
    Arbre racine = QuChercheRacine(service);
    ConfQuesH q = racine ? QuChercheQuestion(racine, question) : nullptr;
    if (!q) {
        TxPutErrorMessage("Cc RQ:libe'lle' e'le'ment non trouve'");
        return 0;
    }
    if (!g.reponses) {
        TxPutErrorMessage("Cc RQ:results not initialised");
        return 0;
    }
    // A question may have its own result view; only without one does the answer go to the
    // context's view.
    Fenetre *vue = QuGetFenetreResultat(q);
    if (!vue)
        vue = vueDe(contexte);
    FnSetResultat(vue);
    auto *r = new (std::nothrow) ReReponse{};
    // The list is tried only if the answer was allocated, so one test covers both failures.
    // Deleting a null answer is harmless.
    Liste *ensembles = r ? CreerListe() : nullptr;
    if (!r || !ensembles) {
        delete r;
        TxPutErrorMessage("ReRQ:hReponse==NULL");
        return 0;
    }
    StrPCpy(r->service, service);
    StrPCpy(r->question, question);
    StrPCpy(r->titre, service);
    StrPCCat(r->titre, ".");
    StrPCat(r->titre, question);
    // An answer records its objects from the start; only a CR line turns it into one that
    // highlights.
    r->mode = 1;
    r->ensembles = ensembles;
    r->vue = vue;
    // The document is taken from the view's sheet when there is a view, so that the answer belongs
    // to the document it is shown in even if the context names another.
    r->fichier = vue ? FeGetFichier(FnGetFeuille(vue)) : documentDe(contexte);
    r->etatQuestion = 2;
    r->debut = secondes();
    (void)AjoutFinListe(g.reponses, r);
    g.reponse = r;
    g.ensemble = nullptr;
    // The raw texts are passed on, not the Pascal copies, which may have been cut at 255 bytes.
    QuSetReponseEnCours(s1, l1, s2, l2);
    if (resultatsDetailles) {
        Str255 date, heure;
        IUDateString(r->debut, shortDate, date);
        IUTimeString(r->debut, true, heure);
        char ligne[600];
        // A service and a question of 255 bytes each nearly fill the line; snprintf cuts what goes
        // beyond its 600 bytes.
        std::snprintf(ligne, sizeof ligne, "%s%s (%s %s)", chaineRessource(kStrDebutReponse).c_str(),
                      (enC(service) + " : " + enC(question)).c_str(), enC(date).c_str(), enC(heure).c_str());
        TxPutServiceMessage(ligne);
    }
    return 1;
}

SInt16 CcDE(MContext *contexte, const char *texte, SInt32 longueur, SInt32 n)
{
    // In an interactive session DE and FE are both accepted without effect. The same test stands
    // in CcFE, so neither moves the depth without the other.
    if (g.interactif)
        return 1;
    ReReponse *r = g.reponse;
    if (!r) {
        TxPutErrorMessage("Cc DE: i have not received RQ !");
        return 0;
    }
    // Only the outermost DE notes the lock. An inner one would note the 1 that passer sets at a
    // creation, and the document would stay locked after the last FE. Without a document nothing
    // is noted and finEnsemble restores nothing.
    if (r->profondeur == 0) {
        g.creeObjets = g.creeNoeuds = g.creeArcs = false;
        Fichier *f = r->fichier ? r->fichier : documentDe(contexte);
        g.verrou = f ? FiGetLock(f) : 0;
        g.verrouNote = f != nullptr;
    }
    // Only an answer that records makes sets. In the other modes the depth alone is counted, which
    // is enough to match FE lines and to tell passer that it is inside a group.
    if (r->mode == 1) {
        Str255 nom;
        copieP(nom, texte, longueur);
        ReEnsemble *e = nouvelEnsemble(nom, n);
        if (!e) {
            TxPutErrorMessage("ReDE:hEnsemble==NULL");
            return 0;
        }
        // With a set open, the new one becomes its sub-set; otherwise it joins the answer's
        // top-level sets. pere must agree with this choice, since finEnsemble climbs back through
        // it.
        Liste *freres = g.ensemble ? g.ensemble->sous : r->ensembles;
        e->pere = g.ensemble;
        (void)AjoutFinListe(freres, e);
        // Read after the append, so the count is the new set's own place: the third sibling gets
        // 3.
        e->position = static_cast<UInt16>(NbElementListe(freres));
        g.ensemble = e;
        r->courant = e;
    }
    r->profondeur++;
    return 1;
}

SInt16 CcFE(MContext *contexte)
{
    if (g.interactif)
        return 1;
    if (!g.reponse) {
        TxPutErrorMessage("CcFE: i have not received RQ !");
        return 0;
    }
    // This test keeps the unsigned depth from going below 0 in finEnsemble.
    if (g.reponse->profondeur == 0) {
        TxPutErrorMessage("CcFE: FE without DE");
        return 0;
    }
    finEnsemble(contexte);
    return 1;
}

SInt16 CcRM(MContext *contexte, SInt32 ident)
{
    ReReponse *r = g.reponse;
    if (!r) {
        TxPutErrorMessage("Cc RM: i have not received RQ !");
        return 0;
    }
    // RM has no page argument, so it reaches only the objects the context gives; RO covers the
    // other pages.
    Objet o = FiGetObjet(contexte, static_cast<UInt32>(ident));
    if (!o) {
        erreurNombre("Cc RM:# can't find object nb:", ident);
        return 0;
    }
    if (r->mode == 1)
        return enregistrer(listeRM, o, "Cc RM is not between DE and FE");
    inverser(vueDe(contexte), o);
    return 1;
}

SInt16 CcRO(MContext *contexte, SInt32 n, SInt32 page, SInt32 ident)
{
    // RO has two forms. RO with a plain number, say 57, means object 57 on page 1; a first value
    // of -2 tells that page and ident were given on the line.
    if (n != -2) {
        page = 1;
        ident = n;
    }
    Objet o = objetDePage(contexte, page, ident, "Cc RO:# can't find (not loaded) page nb:",
                          "Cc RO:# can't find object nb:");
    if (!o)
        return 0;
    // An interactive session counts as mode 2 even if an answer is open, so its RO lines highlight
    // and are not recorded. 0 remains for a line that belongs to neither.
    const UInt16 mode = g.interactif ? 2 : (g.reponse ? g.reponse->mode : 0);
    if (mode == 0) {
        TxPutErrorMessage("Cc RO: there is no RQ");
        return 0;
    }
    if (mode == 1)
        return enregistrer(listeRO, o, "Cc RO is not between DE and FE");
    // An object of another page is highlighted in the window last selected for its sheet. There
    // may be none: inverser then does nothing and the line still counts as taken.
    Fenetre *vue = page == 1 ? vueDe(contexte) : FeGetLastSelectedFenetre(ObGetFeuille(o));
    inverser(vue, o);
    return 1;
}

SInt16 CcME(MContext *contexte, SInt32 n, SInt32 page, SInt32 ident, SInt32 etat)
{
    // The short form, as in RO, stands for page 1 and also implies state 3, the one state accepted
    // below.
    if (n != -2) {
        page = 1;
        ident = n;
        etat = 3;
    }
    if (etat != 3) {
        TxPutErrorMessage("Cc ME: meState not inverted");
        return 0;
    }
    ReReponse *r = g.reponse;
    // One of three things is enough: an open answer, RmIsTerminated answering yes, or an
    // interactive session. r may therefore be null further down.
    if (!r && !RmIsTerminated() && !g.interactif) {
        TxPutErrorMessage("Cc ME: i have not received RQ !");
        return 0;
    }
    Fenetre *vue = nullptr;
    Objet o = nullptr;
    if (page == 1) {
        vue = vueDe(contexte);
        if (!vue) {
            TxPutErrorMessage("Cc ME:FenetreDestination==NULL");
            return 0;
        }
        o = FeGetObjet(FnGetFeuille(vue), static_cast<UInt32>(ident));
    } else {
        Feuille *f = pageDuDocument(documentDe(contexte), page);
        if (!f) {
            erreurNombre("#Cc ME:can't find (not loaded) page nb:", page);
            return 0;
        }
        vue = FeGetLastSelectedFenetre(f);
        o = FeGetObjet(f, static_cast<UInt32>(ident));
    }
    if (!o) {
        erreurNombre("#Cc ME:can't find object nb:", ident);
        return 0;
    }
    // ME shares the list of RO, so an object named by both lines appears once. Unlike CcRO, the
    // answer's mode decides here even during an interactive session.
    if (r && r->mode == 1)
        return enregistrer(listeRO, o, "Cc ME is not between DE and FE");
    if (vue) {
        // The window is selected before the highlight changes. A page without a window is accepted
        // and shows nothing.
        FnSelectWindow(vue);
        inverser(vue, o);
    }
    return 1;
}

SInt16 CcRT(MContext *, const char *texte, SInt32 longueur)
{
    // A null text or a length of 0 or less gives an empty string, so the code below needs no other
    // test. The text goes to the console even when it is not kept for a set.
    const std::string t(texte ? texte : "", texte && longueur > 0 ? static_cast<std::size_t>(longueur) : 0);
    AfficheC(t.c_str());
    if (g.interactif)
        return 1;
    ReReponse *r = g.reponse;
    if (!r) {
        TxPutErrorMessage("CcRT: i have not received RQ !");
        return 0;
    }
    if (r->mode != 1)
        return 1;
    ReEnsemble *e = g.ensemble;
    if (!e) {
        TxPutErrorMessage("RT is not between DE and FE");
        return 0;
    }
    // Counts the return that will separate the new text from the old. With 200 bytes in the trace,
    // 201 are taken: a text of 48 bytes makes 249 and fits, one of 49 makes 250 and is refused.
    const std::size_t avant = e->trace[0] ? static_cast<std::size_t>(e->trace[0]) + 1 : 0;
    if (avant + t.size() < kTraceRT) {
        if (e->trace[0])
            e->trace[++e->trace[0]] = '\r';
        std::memcpy(e->trace + 1 + e->trace[0], t.data(), t.size());
        e->trace[0] = static_cast<UInt8>(e->trace[0] + t.size());
    } else {
        // The text that does not fit is left out whole, not cut, and a shorter one may still be
        // added later. averti limits the message and the beep to once for each set.
        e->tronque = 1;
        if (!e->averti) {
            e->averti = 1;
            AfficheC("-- Warning:Troncated message");
            SqSysBeep(2);
        }
    }
    return 1;
}

SInt16 CcTR(MContext *, const char *texte, SInt32 longueur)
{
    if (resultatsDetailles) {
        const std::string t(texte ? texte : "", texte && longueur > 0 ? static_cast<std::size_t>(longueur) : 0);
        TxPutServiceMessage(t.c_str());
    }
    return 1;
}

SInt16 CcFR(MContext *contexte, SInt32 type)
{
    if (!g.reponse) {
        TxPutErrorMessage("Cc FR: i have not received RQ !");
        return 0;
    }
    finReponse(contexte, type);
    return 1;
}

SInt16 CcDR(MContext *)
{
    if (resultatsDetailles)
        TxPutServiceMessage(chaineRessource(kStrDebutResultats).c_str());
    // From here until the end of the answer, passer follows what the lines create and delete. A
    // new exchange also ends the interactive session the previous answer may have left.
    g.echange = true;
    g.debutEchange = secondes();
    g.interactif = false;
    return 1;
}

SInt16 CcCR(MContext *, SInt32 genre)
{
    ReReponse *r = g.reponse;
    if (!r) {
        TxPutErrorMessage("CcCR: i have not received RQ !");
        return 0;
    }
    if (genre < 1 || genre > 3)
        erreurNombre("# CcCR: unknown kind of result = ", genre);
    r->mode = static_cast<UInt16>(genre);
    // Genre 3 replaces the earlier results: the other answers of the same document are disposed,
    // those of other documents stay. The answer is out of the list meanwhile and goes back at its
    // end.
    if (genre == 3) {
        EnleveElement(g.reponses, r);
        disposerPlusAnciennes(r);
        (void)AjoutFinListe(g.reponses, r);
        g.reponse = r;
    }
    return 1;
}

SInt16 CcDB(MContext *contexte)
{
    // A second DB is only reported, then handled like the first. While g.lot is set, passer does
    // not queue the created objects for layout.
    if (g.lot)
        TxPutErrorMessage("Cc DB: DB already received");
    g.lot = true;
    FiSetLock(documentDe(contexte), 1);
    return 1;
}

SInt16 CcFB(MContext *contexte)
{
    if (!g.lot)
        TxPutErrorMessage("Cc FB: DB not received");
    g.lot = false;
    Fenetre *vue = vueDe(contexte);
    Feuille *feuille = vue ? FnGetFeuille(vue) : nullptr;
    if (feuille) {
        // Label placement follows the arcs, so the routing under way has to finish before the
        // labels are routed.
        RtWaitEndRouting(feuille);
        (void)ParcoursListe(feuille->arcs, routerEtiquettes);
    }
    FiFinRoutage(documentDe(contexte), feuille);
    return 1;
}

Boolean ReSaveVEKO(MContext *, const char *texte, SInt32 longueur)
{
    // Keeps a copy of a line in the open set. False means that nothing was stored: no set is open,
    // the text is null, its length is negative, or memory ran out.
    ReEnsemble *e = g.ensemble;
    if (!e || !g.reponse || !texte || longueur < 0)
        return false;
    // One more byte than the text, for the terminating zero that readers of the mt list count on.
    // The block stays allocated, held by that list.
    Ptr copie = NewPtr(longueur + 1);
    if (!copie)
        return false;
    std::memcpy(copie, texte, static_cast<std::size_t>(longueur));
    copie[longueur] = 0;
    (void)AjoutFinListe(e->mt, copie);
    return true;
}

SInt16 CcMT(MContext *contexte, SInt32 ident, const char *texte, SInt32 longueur, SInt32, SInt32)
{
    const bool resultats = g_CommandFrom == kFromResults;
    if (!g.reponse && !g.interactif && !resultats) {
        TxPutErrorMessage("Cc MT: i have not received RQ !");
        return 0;
    }
    Fenetre *vue = vueDe(contexte);
    Objet o = vue ? FeGetObjet(FnGetFeuille(vue), static_cast<UInt32>(ident)) : nullptr;
    if (!o) {
        TxPutErrorMessage("object unknown");
        return 0;
    }
    Str255 nom;
    copieP(nom, texte, longueur);
    // An empty name is not looked up and ends as an unknown attribute. The search is made in the
    // object's type, and what it gives is compared by address with the attributes of the labels.
    AttributT *at = nom[0] ? CfGetNamedAttribT(ObGetTypeObjet(o), nom) : nullptr;
    if (!at) {
        TxPutErrorMessage("Unknown attribut for this objet");
        return 0;
    }
    Objet label = reinterpret_cast<Objet>(ObParcoursText(texteDAttribut, o, reinterpret_cast<std::intptr_t>(at)));
    // The attribute exists but the object has no label for it: there is nothing to highlight, and
    // the line is taken all the same.
    if (!label)
        return 1;
    // Lines applied from results set the selection to a definite state, so applying them twice
    // changes nothing more. The other origins flip it, and a second line undoes the first.
    if (resultats) {
        if (g_ReverseApply)
            FnUnselectObject(vue, label);
        else
            FnSelectObject(vue, label);
    } else {
        inverser(vue, label);
    }
    return 1;
}

namespace {

/* What DiPasse does, the object's creation lines sent by creer. */
template <typename Creer>
void passer(MContext *contexte, Objet objet, SInt16 operation, bool texte, Creer creer)
{
    // Sends the creation lines of a new object that is not a text, whether or not an exchange is
    // under way. Objects created by the platform's own lines or by applied results are left out,
    // otherwise their creation would be sent back.
    if (operation == 1 && !texte && g_CommandFrom != kFromPlatform && g_CommandFrom != kFromResults)
        creer();
    if (!g.echange)
        return;
    ReReponse *r = g.reponse;
    if (!r) {
        TxPutErrorMessage("Di Passe: i have not received RQ !");
        return;
    }
    Fichier *f = r->fichier ? r->fichier : documentDe(contexte);
    // Any operation during an exchange marks the document, texts included; the rest of the work
    // concerns nodes and arcs only.
    if (f)
        FiModifEsthe(f);
    if (texte)
        return;
    const bool dansDE = r->profondeur > 0;
    if (operation == 1) {
        // In a batch the objects are not queued, as FB finishes the routing for the whole sheet.
        // Elsewhere they wait for the next FE, which lays them out.
        if (!g.lot)
            (void)AjoutUFinListe(g.aEquilibrer, objet);
        if (dansDE) {
            g.creeObjets = true;
            if (ObIsArc(objet))
                g.creeArcs = true;
            else
                g.creeNoeuds = true;
            // Holds the document locked while the set is being built. finEnsemble gives back the
            // value noted by the outermost DE.
            if (f)
                FiSetLock(f, 1);
        } else {
            AfficheC("Try to add objects out of DE-FE so i won't be able to draw them correctly");
        }
    } else if (operation == 3 && !dansDE) {
        AfficheC("Try to delete objects out of DE-FE it's not dangerous but are you sure ?");
        if (resultatsDetailles) {
            AfficheC(chaineRessource(kStrSuppression).c_str());
            ObTrace(objet);
        }
    }
}

} // namespace

static void diPasse(MContext *contexte, Objet objet, SInt16 operation)
{
    passer(contexte, objet, operation, ObTexte(objet) != 0, [objet] { ItCreate(objet); });
}

void DiPasseNouveau(MContext *contexte, Objet objet, const ObLu &lu)
{
    // The class is read from the record of the line and not from the object. Capturing lu by
    // reference is enough because passer calls the function before it returns.
    passer(contexte, objet, 1, lu.classe == kCfTexte, [objet, &lu] { ItCreateNouveau(objet, lu); });
}

/* ---- The answers of documents -------------------------------------------- */

void ReTQ(MContext *contexte, ConstStr255Param service, ConstStr255Param question, SInt16 etat)
{
    // StrPCmp serves here as a test of equality, true when the strings match, unlike strcmp. Every
    // recorded answer to the question takes the new state, not only the one being received.
    for (ReReponse *r : ListeCopieDe<ReReponse *>(g.reponses))
        if (StrPCmp(r->service, service) && StrPCmp(r->question, question))
            r->etatQuestion = static_cast<UInt16>(etat);
    ReReponse *r = g.reponse;
    // These states end the question, so its answer is closed even if no FR comes. States for
    // another question leave the current answer alone.
    const bool fin = etat == 3 || etat == 4 || etat == 6 || etat == 9;
    if (fin && r && StrPCmp(r->service, service) && StrPCmp(r->question, question)) {
        // The open sets are closed first so that their objects are laid out and the lock is
        // restored. Each call lowers the depth by one, which ends the loop.
        while (g.reponse && g.reponse->profondeur > 0)
            finEnsemble(contexte);
        finReponse(contexte, 0);
    }
}

static void reDisposeResultFromFichier(MContext *contexte, Fichier *fichier, SInt16 garde)
{
    // With the keep test, an answer still being received makes the whole call refuse and nothing
    // is disposed. Without it, the answer is brought to its end first, as ReTQ does, so that no
    // current answer or set is left pointing at disposed memory.
    if (g.reponse) {
        if (garde) {
            TxPutErrorMessage("Re DisposeResultFromFichier: i have not received FR !");
            return;
        }
        while (g.reponse && g.reponse->profondeur > 0)
            finEnsemble(contexte);
        if (g.reponse)
            finReponse(contexte, 0);
    }
    std::vector<ReReponse *> v = ListeCopieDe<ReReponse *>(g.reponses);
    for (auto it = v.rbegin(); it != v.rend(); ++it)
        if ((*it)->fichier == fichier && ChercheElement(g.reponses, *it))
            ReDispose(*it, garde);
}

namespace {

void enleverDe(ReEnsemble *e, Objet objet)
{
    // Both removals must run, since an object may have been named by RM and by RO. Joining them in
    // one || would skip the second after the first had succeeded.
    const bool rm = EnleveElementSiExiste(e->rm, objet) != 0;
    const bool ro = EnleveElementSiExiste(e->ro, objet) != 0;
    // Only a set that really held the object is marked; its trace text is left as it was.
    if (rm || ro)
        e->enleve = 1;
    for (ReEnsemble *s : ListeCopieDe<ReEnsemble *>(e->sous))
        enleverDe(s, objet);
}

} // namespace

static void reEnleveResultat(Fichier *fichier, Objet objet)
{
    // Only answers of the same document are searched, and the recursion in enleverDe reaches the
    // nested sets.
    for (ReReponse *r : ListeCopieDe<ReReponse *>(g.reponses))
        if (r->fichier == fichier)
            for (ReEnsemble *e : ListeCopieDe<ReEnsemble *>(r->ensembles))
                enleverDe(e, objet);
}

namespace {

// The constant exists for its initialiser, which puts this module's procedures into the model's
// hook table during static initialisation. That spares the model from naming this module.
[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.DiEnleveEquilibre = diEnleveEquilibre;
    h.ReEnleveResultat = reEnleveResultat;
    h.DiPasse = diPasse;
    h.ReSessionInteractive = reSessionInteractive;
    h.ReDisposeResultFromFichier = reDisposeResultFromFichier;
});

} // namespace
