/* Projects and platform sessions: the model entries and their states, the
 * session lines sent to the platform and the handlers of its answers, and
 * the two session items of the Platform menu. */
#include "editor/model/projet.h"

#include "editor/model/console.h"
#include "editor/model/esthetic.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/questions.h"
#include "editor/shell/sq.h"

#include <mac/Dialogs.h>
#include <mac/Menus.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Holds an entry for each document of a project and runs that entry's session with the platform as
// a state machine. Menu commands and closing send a line and put the entry in a waiting state; the
// Cc handlers, called with the platform's answers, complete the move. Two globals steer this: the
// active model, on which the menu acts, and the connected one, which the platform's unnamed lines
// concern. No session line goes out until PjOC has marked the connection open. An entry closed
// while its session is still closing outlives its document until CcFS frees it.
struct Projet {
    Liste *modeles;
    std::uintptr_t writeDisable; /* the refusal procedure, 0 while the model may change */
};

// Made by nouveauModele and freed by detruire, which also takes it off its project's list and
// clears the globals that point at it; freeing one directly would leave those dangling.
struct Modele {
    Projet *projet;
    Fichier *fichier;       /* null once closed while its session closes */
    Liste *questions;
    // Goes from kPjNonConnecte to kPjOuvertureDemandee with a request and to kPjOuvert with its
    // answer. A switch to another model leads through kPjSuspensionDemandee to kPjSuspendu, and a
    // resume request back to kPjOuvertureDemandee. Closing goes through kPjFermetureDemandee to
    // kPjNonConnecte or, when the document has gone meanwhile, through kPjFermeEnFermeture to
    // release.
    UInt32 etat;
    char demande;           /* the request out in state 2: 'O' open, 'R' resume */
};

namespace {

Liste *g_projets = nullptr;
// Set when an open or resume answer arrives. During a switch it stays on the old model until CcSS,
// which needs it to know whom the answer concerns.
Modele *g_CurrentConnectedModel = nullptr;
// Chosen by PjActiveProject, with or without a session; it can differ from the connected model.
Modele *g_ActiveModel = nullptr;
// Set by PjOC and cleared by PjInit; each path that sends a session line tests it first.
Boolean muIsOpen = false;

// Copies the list's elements, so a loop over the result is not upset when its body changes the
// list. A null list gives an empty vector.
template <typename T>
std::vector<T *> elements(Liste *l)
{
    std::vector<T *> v;
    if (!l)
        return v;
    ParcoursListe(
        l,
        [](void *d, std::intptr_t out, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
           std::intptr_t, std::intptr_t) -> std::intptr_t {
            // The callback is a plain function and cannot capture, so the vector's address travels
            // as its first integer argument.
            reinterpret_cast<std::vector<T *> *>(out)->push_back(static_cast<T *>(d));
            return 0;
        },
        reinterpret_cast<std::intptr_t>(&v));
    return v;
}

void message(const char *libelle, const char *suite)
{
    std::string t = std::string(libelle) + suite;
    TxPutErrorMessage(t.c_str());
}

/* The document's entry in the project, with the operation's messages. */
Modele *trouver(Projet *projet, Fichier *fichier, const char *libelle)
{
    if (!projet) {
        message(libelle, ":pProject==NULL");
        return nullptr;
    }
    if (!fichier) {
        message(libelle, ":pFichier==NULL");
        return nullptr;
    }
    // The match is on the document pointer, so an entry whose document has closed is no longer
    // found.
    for (Modele *m : elements<Modele>(projet->modeles))
        if (m->fichier == fichier)
            return m;
    message(libelle, ":pModel==NULL");
    return nullptr;
}

std::string nomDe(Modele *m)
{
    Str255 nom;
    nom[0] = 0;
    if (m && m->fichier)
        FiGetNom(nom, m->fichier);
    // The length is nom[0], set to 0 beforehand, so a null entry or a closed document gives an
    // empty name.
    return std::string(reinterpret_cast<const char *>(nom + 1), nom[0]);
}

/* The text of a counted string of a line. */
std::string texteDe(const char *texte, SInt32 longueur)
{
    if (!texte || longueur <= 0)
        return std::string();
    return std::string(texte, static_cast<std::size_t>(longueur));
}

/* Sends a composed line. A line that does not fit is refused whole, naming
 * the model: a cut line would name another model or none. */
bool emettre(const std::string &ligne, Modele *m)
{
    // A line of exactly kCaLigneMax bytes still goes out.
    if (ligne.size() > static_cast<std::size_t>(kCaLigneMax)) {
        message("Pj: session line too long, not sent, for the model ", nomDe(m).c_str());
        return false;
    }
    return CaEmettre(nullptr, ligne.data(), static_cast<SInt32>(ligne.size()));
}

std::string compter(const std::string &s)
{
    // The byte count in front lets a name hold commas or parentheses: "Net(1)" becomes 6:Net(1).
    return std::to_string(s.size()) + ":" + s;
}

/* Dates travel as signed 32-bit decimals. */
std::string date32(UInt32 date)
{
    char t[16];
    // Dates from 2147483648 up come out negative: 3000000000 is sent as -1294967296. The longest
    // result has 11 characters, so 16 bytes suffice.
    std::snprintf(t, sizeof t, "%" PRId32, static_cast<SInt32>(date));
    return t;
}

void detruire(Modele *m)
{
    // QuFree needs the list still filled, so it comes before the list is emptied and destroyed.
    QuFree(m->questions);
    if (m->projet)
        EnleveElementSiExiste(m->projet->modeles, m);
    if (m->questions) {
        ViderListe(m->questions);
        DetruireListe(m->questions);
    }
    if (g_CurrentConnectedModel == m)
        g_CurrentConnectedModel = nullptr;
    if (g_ActiveModel == m)
        g_ActiveModel = nullptr;
    std::memset(m, 0, sizeof *m);
    std::free(m);
}

Modele *nouveauModele(Projet *projet, Fichier *fichier)
{
    if (!SqIsMemoryAvailable())
        return nullptr;
    Modele *m = static_cast<Modele *>(FmCalloc(1, sizeof(Modele)));
    if (!m)
        return nullptr;
    m->questions = CreerListe();
    if (!m->questions) {
        std::free(m);
        return nullptr;
    }
    m->projet = projet;
    m->fichier = fichier;
    m->etat = kPjNonConnecte;
    // Listed last, once complete: a failure above leaves the project unchanged.
    AjoutFinListe(projet->modeles, m);
    return m;
}

void envoyerFS(Modele *m)
{
    // Stays 1 unless a question is in progress and MuDemandePoursuite answers false, which makes
    // the line FS(2). The change of state is left to the caller.
    SInt16 valeur = 1;
    if (QuGetQuestionEnCours(m->questions)) {
        Str255 nom{};
        if (m->fichier)
            FiGetNom(nom, m->fichier);
        if (!MuDemandePoursuite(nom))
            valeur = 2;
    }
    emettre("FS(" + std::to_string(valeur) + ")", m);
}

void deconnecterModele(Modele *m)
{
    if (!muIsOpen)
        return;
    if (!m) {
        TxPutErrorMessage("Pj Disconnect:pModel==NULL");
        return;
    }
    // Other states are left alone without a message, which lets PjCloseModel call this whatever
    // the state.
    if (m->etat != kPjOuvert)
        return;
    // The FS line carries no name, so it cannot say that another session than the current one is
    // meant.
    if (m != g_CurrentConnectedModel) {
        TxPutErrorMessage("Pj Disconnect:pModel is not current (to be done)");
        return;
    }
    envoyerFS(m);
    m->etat = kPjFermetureDemandee;
    QuDisconnect(m->questions);
}

void connecterCourant()
{
    if (!muIsOpen) {
        TxPutErrorMessage("Pj ConnectCurrent:muIsOpen==false");
        return;
    }
    Modele *m = g_ActiveModel;
    if (!m) {
        TxPutErrorMessage("Pj ConnectCurrent:g_ActiveModel==NULL");
        return;
    }
    if (m == g_CurrentConnectedModel) {
        TxPutErrorMessage("Pj ConnectCurrent:Current model is already connected");
        return;
    }
    // A request is already out; its answer must come before another is sent.
    if (m->etat == kPjOuvertureDemandee) {
        TxPutErrorMessage("Pj ConnecCurrent waiting for openning");
        return;
    }
    /* The model's own line is composed first: one that cannot go out
     * leaves every session as it was. */
    const std::string nom = nomDe(m);
    std::string ligne;
    // A new session gives name, date and formalism, as in OS(3:Net,100,2:PT); a suspended one
    // needs only its name, as in RS(3:Net).
    if (m->etat == kPjNonConnecte) {
        Str255 interne;
        interne[0] = 0;
        MFGetFormalismIntName(interne, FeGetFormalism(FiGetMainPage(m->fichier)));
        ligne = "OS(" + compter(nom) + "," + date32(FiGetDateTime(m->fichier)) + "," +
                compter(std::string(reinterpret_cast<const char *>(interne + 1), interne[0])) + ")";
    } else if (m->etat == kPjSuspendu) {
        ligne = "RS(" + compter(nom) + ")";
    }
    if (ligne.size() > static_cast<std::size_t>(kCaLigneMax)) {
        message("Pj ConnectCurrent: session line too long, not sent, for the model ", nom.c_str());
        return;
    }
    // The suspension goes out before the new model's line. The global is not cleared here: CcSS
    // does that when the platform answers.
    if (Modele *autre = g_CurrentConnectedModel) {
        if (autre->etat == kPjOuvertureDemandee || autre->etat == kPjOuvert) {
            emettre("SS()", autre);
            autre->etat = kPjSuspensionDemandee;
        } else {
            TxPutErrorMessage("Pj ConnectCurrent:incorrect state while suspending");
        }
    }
    // The longest label has 14 characters and a name at most 255, so both fit with the terminator.
    char service[300];
    if (m->etat == kPjNonConnecte) {
        emettre(ligne, m);
        // Open and resume requests lead to the same state; this letter is what tells ouvrirSession
        // which answer to accept.
        m->demande = 'O';
        std::snprintf(service, sizeof service, "Connect model %s", nom.c_str());
        TxPutServiceMessage(service);
    } else if (m->etat == kPjSuspendu) {
        emettre(ligne, m);
        m->demande = 'R';
        std::snprintf(service, sizeof service, "Resume model %s", nom.c_str());
        TxPutServiceMessage(service);
    } else {
        m->demande = 0;
    }
    m->etat = kPjOuvertureDemandee;
}

void deconnecterCourant()
{
    if (!muIsOpen) {
        TxPutErrorMessage("Pj DisconnectCurrent:muIsOpen==false");
        return;
    }
    Modele *m = g_ActiveModel;
    if (!m) {
        TxPutErrorMessage("Pj DisconnectCurrent:g_ActiveModel==NULL");
        return;
    }
    if (m != g_CurrentConnectedModel) {
        TxPutErrorMessage("Pj DisconnectCurrent:Current model is not connected");
        return;
    }
    // Tested for the sake of the message: deconnecterModele would return from this state in
    // silence.
    if (m->etat == kPjFermetureDemandee) {
        TxPutErrorMessage("Pj DisconnectCurrent waiting for closing");
        return;
    }
    deconnecterModele(m);
}

/* The entry of that name whose answer is awaited: an open answer meets the
 * entry whose open request is out, a resume answer the one whose resume
 * request is out or that is suspended. */
SInt16 ouvrirSession(const char *texte, SInt32 longueur, char demande, const char *titre)
{
    const std::string nom = texteDe(texte, longueur);
    char ligne[300];
    // A long name is cut in the console line only; the search below compares it whole.
    std::snprintf(ligne, sizeof ligne, "%s%s", titre, nom.c_str());
    AfficheC(ligne);
    for (Projet *p : elements<Projet>(g_projets)) {
        for (Modele *m : elements<Modele>(p->modeles)) {
            if (!m->fichier || nomDe(m) != nom)
                continue;
            // Take two entries of one name, the first waiting on 'O', the second suspended: an OS
            // answer picks the first, an RS answer the second.
            const bool attendu = (m->etat == kPjOuvertureDemandee && m->demande == demande) ||
                                 (demande == 'R' && m->etat == kPjSuspendu);
            if (!attendu)
                continue;
            m->etat = kPjOuvert;
            m->demande = 0;
            g_CurrentConnectedModel = m;
            return 1;
        }
    }
    TxPutErrorMessage("Cc OS: could not find session");
    return 0;
}

} // namespace

/* ---- Projects and entries ----------------------------------------------- */

void PjInit()
{
    // Created once, so a later call keeps the known projects and resets only the connection state.
    if (!g_projets)
        g_projets = CreerListe();
    g_CurrentConnectedModel = nullptr;
    g_ActiveModel = nullptr;
    muIsOpen = false;
}

OSErr PjNewProject(Projet **sortie, Fichier *fichier)
{
    // Cleared first, so that each failure below leaves the caller with null.
    if (sortie)
        *sortie = nullptr;
    if (!g_projets)
        g_projets = CreerListe();
    // Short memory leaves p null and joins the failure path below, where free accepts a null
    // pointer.
    Projet *p = SqIsMemoryAvailable() ? static_cast<Projet *>(FmCalloc(1, sizeof(Projet))) : nullptr;
    if (p)
        p->modeles = CreerListe();
    if (!p || !p->modeles) {
        std::free(p);
        TxPutErrorMessage("Pj NewProject:MyCALLOC pProject==NULL");
        return memFullErr;
    }
    // The project joins g_projets only with its first entry in place. Until then nothing else
    // knows it, so a failure must give back both the list and the block here.
    if (!nouveauModele(p, fichier)) {
        DetruireListe(p->modeles);
        std::free(p);
        TxPutErrorMessage("Pj NewProject:MyCALLOC pModel==NULL");
        return memFullErr;
    }
    AjoutFinListe(g_projets, p);
    if (sortie)
        *sortie = p;
    return noErr;
}

OSErr PjAddInProject(Projet *projet, Fichier *fichier)
{
    if (!projet)
        return paramErr;
    return nouveauModele(projet, fichier) ? OSErr{noErr} : OSErr{memFullErr};
}

std::uintptr_t PjGetWriteDisable(Projet *projet)
{
    return projet ? projet->writeDisable : 0;
}

void PjSetWriteDisable(Projet *projet, std::uintptr_t valeur)
{
    // Setting the same value again redraws nothing.
    if (!projet || projet->writeDisable == valeur)
        return;
    projet->writeDisable = valeur;
    // An entry that only waits for its session to close has no document left, hence no icons to
    // redraw.
    for (Modele *m : elements<Modele>(projet->modeles))
        if (m->fichier)
            FiDrawIcons(m->fichier);
}

UInt32 PjGetEtat(Projet *projet, Fichier *fichier)
{
    if (!projet || !fichier)
        return 0;
    // A quiet search, unlike trouver: a missing entry gives 0 without a message.
    for (Modele *m : elements<Modele>(projet->modeles))
        if (m->fichier == fichier)
            return m->etat;
    return 0;
}

Liste *PjGetQuestions(Projet *projet, Fichier *fichier)
{
    if (!projet || !fichier)
        return nullptr;
    for (Modele *m : elements<Modele>(projet->modeles))
        if (m->fichier == fichier)
            return m->questions;
    return nullptr;
}

Fichier *PjGetConnectedFichier()
{
    // Null also when the connected model's document has closed and its FS answer is still awaited.
    return g_CurrentConnectedModel ? g_CurrentConnectedModel->fichier : nullptr;
}

Fichier *PjGetActiveFichier()
{
    return g_ActiveModel ? g_ActiveModel->fichier : nullptr;
}

Boolean PjSessionOpened(Projet *projet, Fichier *fichier)
{
    Modele *m = trouver(projet, fichier, "Pj SessionOpened");
    return m && muIsOpen && m->etat == kPjOuvert;
}

Boolean PjSessionOpenedOrSuspended(Projet *projet, Fichier *fichier)
{
    Modele *m = trouver(projet, fichier, "Pj SessionOpenedOrSuspended");
    return m && muIsOpen && (m->etat == kPjOuvert || m->etat == kPjSuspendu);
}

/* ---- Questions of an entry ------------------------------------------------ */

Handle PjIsQuestionBeingProcessed(Projet *projet, Fichier *fichier)
{
    Modele *m = trouver(projet, fichier, "Pj QuestionBeingProcessed");
    return m ? QuGetQuestionEnCours(m->questions) : nullptr;
}

void PjCleanQuestion(Projet *projet, Fichier *fichier)
{
    if (Modele *m = trouver(projet, fichier, "Pj CleanQuestion"))
        QuFree(m->questions);
}

void PjModifSyntax(Projet *projet, Fichier *fichier)
{
    if (Modele *m = trouver(projet, fichier, "Pj CleanQuestion"))
        QuResetQuestions(m->questions);
}

void PjDesactiveQuestions(Projet *projet, Fichier *fichier)
{
    if (Modele *m = trouver(projet, fichier, "Pj Suspend"))
        QuDesactive(m->questions);
}

void PjActiveQuestions(Projet *projet, Fichier *fichier)
{
    if (Modele *m = trouver(projet, fichier, "Pj Resume"))
        QuActive(m->questions);
}

void PjForceClose(MContext *contexte, Projet *projet, Fichier *fichier)
{
    if (Modele *m = trouver(projet, fichier, "Pj ForceClose"))
        QuErrorQuestionEnCours(contexte, m->questions);
}

Fichier *PjFindFromConfArbreQues(Projet *projet, Fichier *fichier, Handle arbre)
{
    Modele *m = trouver(projet, fichier, "Pj FindFromConfArbreQues");
    if (!m || !arbre)
        return nullptr;
    // Answers whether the tree is among this document's questions: the caller gets its own fichier
    // back, or null.
    return ChercheElement(m->questions, arbre) ? fichier : nullptr;
}

Liste *PjGetCurrentTeteQuestion()
{
    if (!g_CurrentConnectedModel) {
        TxPutErrorMessage("Pj GetCurrentTeteQuestion:g_CurrentConnectedModel==NULL");
        return nullptr;
    }
    return g_CurrentConnectedModel->questions;
}

/* ---- Sessions ------------------------------------------------------------- */

void PjActiveProject(Projet *projet, Fichier *fichier)
{
    Modele *m = trouver(projet, fichier, "Pj ActiveProject");
    if (!m)
        return;
    // The former model's questions are switched off before the new one's are switched on. Choosing
    // the model that is already active changes nothing, not even the historic name.
    if (g_ActiveModel && g_ActiveModel != m)
        QuDesactive(g_ActiveModel->questions);
    if (g_ActiveModel == m)
        return;
    g_ActiveModel = m;
    QuActive(m->questions);
    FiSetHistoricName(fichier);
}

void PjCloseModel(Projet *projet, Fichier *fichier)
{
    Modele *m = trouver(projet, fichier, "Pj CloseModel");
    if (!m)
        return;
    // May move the state to kPjFermetureDemandee, so it must come before the test below. With no
    // session to close, the entry is destroyed at once.
    deconnecterModele(m);
    if (g_ActiveModel == m)
        g_ActiveModel = nullptr;
    if (m->etat == kPjFermetureDemandee) {
        /* The platform's FS frees it; the document goes now. */
        m->etat = kPjFermeEnFermeture;
        // Without its document the entry escapes trouver and the search by name, yet it stays in
        // the project's list until CcFS.
        m->fichier = nullptr;
        return;
    }
    detruire(m);
}

void PjDisconnect(Projet *projet, Fichier *fichier)
{
    if (Modele *m = trouver(projet, fichier, "Pj Disconnect"))
        deconnecterModele(m);
}

SInt16 PjSaveAsAllowed(Projet *projet, Fichier *fichier)
{
    Modele *m = trouver(projet, fichier, "Pj SaveAsAllowed");
    // The answer is 1 on each path; what counts is the side effect, the closing of a session that
    // is open.
    if (!m || m->etat != kPjOuvert)
        return 1;
    if (!muIsOpen) {
        /* No connection, no session to close: nothing waits for an FS. */
        m->etat = kPjNonConnecte;
        if (g_CurrentConnectedModel == m)
            g_CurrentConnectedModel = nullptr;
        return 1;
    }
    envoyerFS(m);
    m->etat = kPjFermetureDemandee;
    return 1;
}

void PjSendQQ(Projet *projet, Fichier *fichier)
{
    Modele *m = trouver(projet, fichier, "Pj SendQQ");
    if (!m || !muIsOpen || (m->etat != kPjOuvert && m->etat != kPjSuspendu))
        return;
    // The connected model needs no name; another one is named in the line, as in QQ(-2,3:Net).
    if (m == g_CurrentConnectedModel)
        emettre("QQ()", m);
    else
        emettre("QQ(-2," + compter(nomDe(m)) + ")", m);
}

void PjChangeDate(Projet *projet, Fichier *fichier, UInt32 date)
{
    Modele *m = trouver(projet, fichier, "Pj ChangeDate");
    if (!m || !muIsOpen || (m->etat != kPjOuvert && m->etat != kPjSuspendu))
        return;
    // Same two forms as in PjSendQQ, with the date last: MS(100) or MS(-2,3:Net,100).
    if (m == g_CurrentConnectedModel)
        emettre("MS(" + date32(date) + ")", m);
    else
        emettre("MS(-2," + compter(nomDe(m)) + "," + date32(date) + ")", m);
}

/* ---- Platform menu -------------------------------------------------------- */

void PjCalculMenuPlatform(MenuHandle menu)
{
    // The item numbers must agree with PjDoMenuPlatform: 5 connects the active model and 6
    // disconnects it. Without a connection or an active model neither can be chosen.
    if (!muIsOpen || !g_ActiveModel) {
        DisableItem(menu, 5);
        DisableItem(menu, 6);
        return;
    }
    if (g_ActiveModel == g_CurrentConnectedModel) {
        DisableItem(menu, 5);
        EnableItem(menu, 6);
        return;
    }
    const bool suspendu = g_ActiveModel->etat == kPjSuspendu;
    const char *texte = suspendu ? "Resume current Model" : "Connect current Model";
    Str255 p;
    p[0] = static_cast<UInt8>(std::strlen(texte));
    std::memcpy(p + 1, texte, p[0]);
    SetMenuItemText(menu, 5, p);
    if (g_ActiveModel->etat == kPjNonConnecte)
        EnableItem(menu, 5);
    else
        DisableItem(menu, 5);
    DisableItem(menu, 6);
}

SInt16 PjDoMenuPlatform(SInt16 item)
{
    if (item == 5)
        connecterCourant();
    else if (item == 6)
        deconnecterCourant();
    return item;
}

/* ---- The platform's session lines ----------------------------------------- */

SInt16 CcOS(MContext *, const char *texte, SInt32 longueur)
{
    return ouvrirSession(texte, longueur, 'O', "* Open Session : ");
}

SInt16 CcRS(MContext *, const char *texte, SInt32 longueur)
{
    return ouvrirSession(texte, longueur, 'R', "* Resume Session : ");
}

SInt16 CcSS(MContext *)
{
    AfficheC(" * Suspend session");
    if (!g_CurrentConnectedModel) {
        TxPutErrorMessage("no Current Connected Model");
        return 0;
    }
    // The answer has no name and concerns the connected model. In a switch this leaves no
    // connected model until the new one's OS or RS answer sets it.
    g_CurrentConnectedModel->etat = kPjSuspendu;
    g_CurrentConnectedModel = nullptr;
    return 1;
}

SInt16 CcFS(MContext *)
{
    AfficheC(" * Close session");
    Modele *m = g_CurrentConnectedModel;
    if (!m) {
        TxPutErrorMessage("Cc FS:g_CurrentConnectedModel==NULL");
        return 0;
    }
    // Cleared before the entry may be freed, and in both cases the session is over.
    g_CurrentConnectedModel = nullptr;
    // The document went while the answer was awaited, so the entry has no further use. Otherwise
    // it stays in its project and can be connected again.
    if (m->etat == kPjFermeEnFermeture)
        detruire(m);
    else
        m->etat = kPjNonConnecte;
    return 1;
}

SInt16 CcAS(MContext *, const char *texte1, SInt32 longueur1, const char *texte2, SInt32 longueur2)
{
    AfficheC(("Selected program " + texteDe(texte1, longueur1)).c_str());
    AfficheC(texteDe(texte2, longueur2).c_str());
    return 1;
}

SInt16 CcKO(MContext *contexte, SInt32 niveau, const char *texte, SInt32 longueur, SInt32 code)
{
    auto pascal = [](const std::string &s, Str255 p) {
        // A Str255 holds 255 bytes after its length byte, so a text of 300 keeps its first 255.
        p[0] = static_cast<UInt8>(s.size() > 255 ? 255 : s.size());
        std::memcpy(p + 1, s.data(), p[0]);
    };
    Str255 p0, p1, p2, p3;
    pascal(texteDe(texte, longueur), p0);
    pascal(std::to_string(niveau) + ":", p1);
    pascal(std::to_string(code), p2);
    p3[0] = 0;
    // Must come before Alert, whose text takes these strings in place of ^0 to ^3: the message,
    // the level with a colon, the code and an empty one.
    ParamText(p0, p1, p2, p3);
    Alert(1022, nullptr);
    // Level 3 and up, or code 2 at whatever level, passes 0; level 2 with code 1 passes 1.
    if (niveau > 2 || code == 2)
        FiCloseQuestionOrSession(contexte, 0);
    else
        FiCloseQuestionOrSession(contexte, 1);
    return 1;
}

void PjOC()
{
    muIsOpen = true;
}

Boolean PjConnectionOpen()
{
    return muIsOpen;
}
