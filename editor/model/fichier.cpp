/* Documents: the open-document list and the current document, page
 * creation, result documents, closing and saving, and the check cycle by
 * which the platform (or, with the older framework, the editor itself)
 * verifies the model after each change. */
#include "editor/model/fichier.h"

#include "editor/model/console.h"
#include "editor/model/esthetic.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/hierarchie.h"
#include "editor/model/hooks.h"
#include "editor/model/modelfile.h"
#include "editor/model/noeud.h"
#include "editor/model/projet.h"
#include "editor/model/pstring.h"
#include "editor/protocol/commande.h"
#include "editor/shell/impression.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/questions.h"
#include "editor/protocol/reception.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/infowin.h"
#include "editor/shell/prefs.h"
#include "editor/shell/sq.h"

#include <cstdlib>
#include <cstring>
#include <vector>

/* The bodies of the procedures this module answers through the model's
 * hooks (editor/model/hooks.h); its own calls take them directly. */
static void fiActive(Fichier *fichier);
static void fiInit();
static SInt16 fiGetTaillePapier(Point *taille, Fichier *fichier);
static void fiGetTailleFeuille(Point *taille, Fichier *fichier);
static Feuille *fiCreerRacine(MContext *contexte, Handle pere, UInt16 echelle, const Rect *interface,
                              Point *position, SInt16 *pas1, SInt16 *pas2, Formalism *formalism);
static void fiAddHierachicalPage(Fichier *fichier, Feuille *feuille);
static SInt16 fiOpenNewFormalism(MContext *contexte, Handle pere, ConstStr255Param nom);
static Boolean fiLectureWiWi(MContext *contexte, FlLigneProc ligne, SInt16 page);

namespace {

// Documents enter through FiAddInOpenFileList and leave when they are closed or abandoned. It
// holds plain pointers, so an entry has to be taken out before liberer frees its document.
Liste *g_ouverts = nullptr;
// The document that FiCloseQuestionOrSession acts on. The functions that free a document reset
// this pointer first, so that it never outlives the structure.
Fichier *g_courant = nullptr;
// Carries the box from fiOpenNewFormalism to the fiCreerRacine call made while the page is read.
// It is used once: fiCreerRacine clears it when it takes it, and a failed opening clears it too.
Handle g_perePendant = nullptr;
// Raised when a document or page starts being made. The next activation then lowers it instead of
// changing the current document.
Boolean g_enCreation = false;

// Snapshot of a list's elements, taken so that a loop can go on while its body removes elements
// from the list itself, as closing a document does. A null list gives an empty vector. The
// elements are not duplicated, so one freed during the loop must not be used again.
std::vector<void *> copie(Liste *l)
{
    std::vector<void *> v;
    if (!l)
        return v;
    // The lambda captures nothing; the vector's address travels as an integer in the first extra
    // argument and is cast back inside.
    ParcoursListe(
        l,
        [](void *d, std::intptr_t out, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
           std::intptr_t, std::intptr_t) -> std::intptr_t {
            reinterpret_cast<std::vector<void *> *>(out)->push_back(d);
            return 0;
        },
        reinterpret_cast<std::intptr_t>(&v));
    return v;
}

/* The sub-pages below a sheet, deepest first, each after its own. */
void sousPages(Feuille *feuille, std::vector<Feuille *> &out)
{
    for (void *boite : copie(feuille ? feuille->boites : nullptr)) {
        Feuille *page = NoGetFeuille(static_cast<Objet>(boite));
        // A box without a page is skipped, and so is one whose page is the sheet being walked,
        // which would make the recursion endless. For a main sheet with a box opening on P1,
        // itself holding a box opening on P2, the result is P2, then P1.
        if (page && page != feuille) {
            sousPages(page, out);
            out.push_back(page);
        }
    }
}

// The sheets reached from the main one through its boxes, with the main sheet last. FiFreePages
// depends on that order: a sheet's boxes are what lead to its sub-pages, so the sub-pages go
// first. The document must not be null.
std::vector<Feuille *> feuillesOuvertes(Fichier *fichier)
{
    std::vector<Feuille *> v;
    sousPages(fichier->feuille, v);
    if (fichier->feuille)
        v.push_back(fichier->feuille);
    return v;
}

/* One line of the local check, as if the platform had sent it. */
void injecter(Fichier *fichier, const char *ligne)
{
    // A fresh context is made for each line, so nothing carries over from one injected line to the
    // next except what the reception stores in the document. The origin flag is raised around the
    // reception alone and ends at kFromUser, whatever it was before.
    MContext c;
    McInitMContextFromFichier(&c, fichier);
    g_CommandFrom = kFromPlatform;
    DaReceptionMessage(&c, ligne, static_cast<SInt32>(std::strlen(ligne)));
    g_CommandFrom = kFromUser;
}

// Last step of a document's life: frees the page list and the structure, nothing else. The sheets,
// the file and the entry in the project must have been dealt with by the caller, since the
// pointers to them are lost here.
void liberer(Fichier *fichier)
{
    if (fichier->pages) {
        ViderListe(fichier->pages);
        DetruireListe(fichier->pages);
    }
    std::memset(fichier, 0, sizeof *fichier);
    std::free(fichier);
}

Fichier *nouveau()
{
    // Gives a bare document with no file, project or sheet, or null when memory is short. The
    // block comes zeroed, so just the fields that do not start at 0 are set below. The caller
    // still has to attach a project and, if wanted, put it in the open list.
    if (!SqIsMemoryAvailable())
        return nullptr;
    Fichier *f = static_cast<Fichier *>(FmCalloc(1, sizeof(Fichier)));
    if (!f)
        return nullptr;
    f->pages = CreerListe();
    if (!f->pages) {
        std::free(f);
        return nullptr;
    }
    f->check = kFiJamaisVerifie;
    f->typeFR = 1;
    f->menuDisable = 1;
    return f;
}

} // namespace

/* ---- Life of a document --------------------------------------------------- */

static void fiInit()
{
    if (!g_ouverts)
        g_ouverts = CreerListe();
    g_courant = nullptr;
    g_perePendant = nullptr;
    g_enCreation = false;
    FlInit();
    FlOteTemporairesLaisses();
    PjInit();
    PriInit();
}

// Makes the structure for a document about to be read or created. It comes back locked, current
// and flagged as being made, but not in the open list: that takes a separate call to
// FiAddInOpenFileList. On failure the output is null, and the file still belongs to the caller.
OSErr FiCreateStructFichier(Fichier **sortie, File *file, UInt16 dernierePage)
{
    if (sortie)
        *sortie = nullptr;
    Fichier *f = nouveau();
    if (!f) {
        TxPutErrorMessage("Fi CreateStructFichier:MyCALLOC==NULL");
        return memFullErr;
    }
    f->largeur = 6000;
    f->hauteur = 8000;
    f->dernierePage = dernierePage;
    // Locked while its objects come in; FiFinRoutage lifts the lock and then shows them in one go.
    f->verrou = 1;
    f->file = file;
    if (OSErr err = PjNewProject(&f->projet, f)) {
        f->file = nullptr;
        liberer(f);
        return err;
    }
    // Made current here because the first activation of its window will not do it: fiActive merely
    // lowers g_enCreation that time.
    g_courant = f;
    g_enCreation = true;
    if (sortie)
        *sortie = f;
    return noErr;
}

void FiAddInOpenFileList(Fichier *fichier)
{
    if (!g_ouverts)
        g_ouverts = CreerListe();
    if (fichier)
        AjoutFinListe(g_ouverts, fichier);
}

// Creates the main sheet when there is no box, or the sheet inside a box when there is one. The
// box may come as the argument or be the one left pending by fiOpenNewFormalism, which wins. Just
// the main sheet is stored in the document here.
static Feuille *fiCreerRacine(MContext *contexte, Handle pere, UInt16 echelle, const Rect *interface,
                              Point *position, SInt16 *pas1, SInt16 *pas2, Formalism *formalism)
{
    Fichier *fichier = McGetFichier(contexte);
    if (!fichier) {
        TxPutErrorMessage("Fi CreerRacine:pFichier==NULL");
        return nullptr;
    }
    Str255 titre;
    FiGetNom(titre, fichier);
    // Taken and cleared together: left in place, the box would also become the parent of the next
    // sheet created.
    if (g_perePendant) {
        pere = g_perePendant;
        g_perePendant = nullptr;
    }
    /* A document has one main page. A second window line read into it (a
     * damaged file's) makes the page the lines go to from then on, as it
     * replaces the reading view; the page it replaces goes with its views'
     * windows and its boxes' pages, and nothing is left of it in the
     * context: kept, it would belong to no document and still point at this
     * one when that is closed and freed. The formalism stays when the new
     * page takes it. */
    if (!pere && fichier->feuille) {
        // The context is cleaned before anything is freed, because the test on its view asks that
        // view for its sheet and so needs both still alive.
        for (Feuille *page : feuillesOuvertes(fichier)) {
            if (McGetFeuille(contexte) == page)
                McSetFeuille(contexte, nullptr);
            if (Fenetre *vue = McGetFenetre(contexte); vue && FnGetFeuille(vue) == page)
                McSetFenetre(contexte, nullptr);
        }
        FiFreePages(fichier, formalism);
    }
    Str255 nom;
    McGetName(contexte, nom);
    if (nom[0] == 0)
        TxPutErrorMessage("Fi CreerRacine:page name is empty !");
    UInt16 noPage = 1;
    // Local copies, so that a null pointer from the caller simply counts as a step of 0.
    SInt16 p1 = pas1 ? *pas1 : 0, p2 = pas2 ? *pas2 : 0;
    if (pere) {
        // A sheet inside a box needs two usable steps. One null step replaces both: 10 and 0
        // become 5 and 5. A main sheet's steps go through unchanged.
        if (p1 == 0 || p2 == 0) {
            TxPutErrorMessage("Fi CreerRacine and null grid");
            p1 = p2 = 5;
        }
        // The number reserved on the box is read and then reset to 0, so it serves for one sheet
        // only. A 0 here means that none was reserved and one must be drawn below.
        noPage = NoGetPageNumberTemp(pere);
        NoSetPageNumberTemp(pere, 0);
        /* A number given to a box that is not loaded yet (one the counter
         * missed) is passed over rather than shared. */
        if (noPage == 0) {
            // Counts up from the last page number given, skipping those already taken. With
            // dernierePage at 4 and page 5 taken, the loop tries 5, stops at 6, and leaves
            // dernierePage at 6. The limit is tested first, so the loop ends at kHiPageMax + 1 at
            // the latest.
            do
                noPage = ++fichier->dernierePage;
            while (noPage <= kHiPageMax && fichier->feuille && HiPagePrise(fichier->feuille, noPage));
            /* Past the highest number the page's resources would take the
             * id of another's. */
            if (noPage > kHiPageMax) {
                // Put back on the limit so that the counter does not drift upwards: the next
                // request steps one past it again and is refused in the same way.
                fichier->dernierePage = kHiPageMax;
                TxPutErrorMessage("Fi CreerRacine:no page number left");
                return nullptr;
            }
        }
    }
    Feuille *feuille = FeCreerRacine(fichier, titre, nom, formalism, pere, static_cast<SInt16>(echelle),
                                     interface, position, &p1, &p2, noPage);
    // The steps actually used go back to the caller, including the replacement by 5 and any change
    // FeCreerRacine made to them.
    if (pas1)
        *pas1 = p1;
    if (pas2)
        *pas2 = p2;
    // A sheet inside a box is not recorded here; it is found again through its box by sousPages.
    if (feuille && !pere)
        fichier->feuille = feuille;
    return feuille;
}

// Opens a new page under a formalism. With a box, the page goes into the same document; without
// one, a result document is made that shares the source's project. Returns 1 on success; on
// failure returns 0 after undoing what was set up.
static SInt16 fiOpenNewFormalism(MContext *contexte, Handle pere, ConstStr255Param nom)
{
    Fichier *fichier = McGetFichier(contexte);
    if (!fichier) {
        TxPutErrorMessage("Fi OpenNewFormalism:pFichier==NULL");
        return 0;
    }
    McSetFile(contexte, fichier->file);
    Fichier *resultat = nullptr;
    if (!pere) {
        resultat = nouveau();
        if (!resultat) {
            TxPutErrorMessage("Fi DupliqueFichier:NewHandle==NULL");
            return 0;
        }
        // The result takes the source's sheet size and page counter, so that its own numbering
        // continues from there.
        resultat->largeur = fichier->largeur;
        resultat->hauteur = fichier->hauteur;
        resultat->dernierePage = fichier->dernierePage;
        resultat->resultat = 1;
        resultat->resultat2 = 0;
        resultat->projet = fichier->projet;
        // At this point the result is neither in the open list nor in the context, so freeing the
        // structure is enough.
        if (PjAddInProject(resultat->projet, resultat) != noErr) {
            liberer(resultat);
            return 0;
        }
        FiAddInOpenFileList(resultat);
        McSetFichier(contexte, resultat);
    }
    // The lock goes on the document that will receive the page: the result if there is one, the
    // source otherwise. Here it is lifted on failure only.
    Fichier *verrouille = resultat ? resultat : fichier;
    g_perePendant = pere;
    g_enCreation = true;
    verrouille->verrou = 1;
    if (FlOpenNewFormalism(contexte, reinterpret_cast<std::intptr_t>(pere), nom) == noErr)
        return 1;
    // Both must be undone: a box left pending would capture the next sheet created, and a flag
    // left raised would swallow the next activation.
    g_perePendant = nullptr;
    g_enCreation = false;
    verrouille->verrou = 0;
    if (resultat) {
        /* The project keeps no entry for a document that never was. */
        EnleveElementSiExiste(g_ouverts, resultat);
        PjCloseModel(resultat->projet, resultat);
        McSetFichier(contexte, fichier);
        // The result may have been activated during the attempt, so the source takes its place
        // before the structure is freed.
        if (g_courant == resultat)
            g_courant = fichier;
        liberer(resultat);
    }
    return 0;
}

// Closes a document, asking first if it has unsaved changes. Returns the document when it stays
// open and null once it is closed, which is how FiCloseAll knows whether to go on. After a null
// return the caller's pointer is dead. Without a sheet, the main one is used.
Fichier *FiAskClose(Fichier *fichier, Feuille *feuille)
{
    if (!fichier) {
        TxPutErrorMessage("Fi Close:pFichier==NULL");
        return nullptr;
    }
    if (!feuille)
        feuille = fichier->feuille;
    MContext contexte;
    McInitMContextFromFichier(&contexte, fichier);
    McSetFeuille(&contexte, feuille);
    if (feuille) {
        IfClosePage(feuille);
        CsClosePage(feuille);
    }
    if (fichier->file && FlIsModifEsthe(fichier->file)) {
        // Answer 1 keeps the document open, 2 saves before closing, and any other closes without
        // saving.
        switch (FlAskClose(fichier->file)) {
        case 1:
            return fichier;
        case 2:
            /* A save that fails keeps the document open: closing it would
             * lose the changes the user just asked to keep. */
            if (!FiEnregistrer(fichier))
                return fichier;
            break;
        default:
            break;
        }
    }
    // The order from here on matters. Results are disposed of while the document still has its
    // project. The project link is then cut, which makes fiActive ignore the activations that
    // closing windows set off. The sheets go next, while the document they point to still exists,
    // then the file, and the structure last.
    ReDisposeResultFromFichier(&contexte, fichier, 0);
    PjCloseModel(fichier->projet, fichier);
    fichier->projet = nullptr;
    if (g_courant == fichier)
        g_courant = nullptr;
    EnleveElementSiExiste(g_ouverts, fichier);

    FiFreePages(fichier);
    if (fichier->file)
        FlFree(&fichier->file);
    liberer(fichier);
    if (NbElementListe(g_ouverts) == 0)
        FlSetHistoricName(nullptr);
    return nullptr;
}

// Returns true as soon as one document stays open, which stops the closing there. The documents
// handled before it are already closed and do not come back. The walk uses a snapshot because
// FiAskClose takes its document out of the list.
Boolean FiCloseAll()
{
    DiUrgentQuit();
    for (void *f : copie(g_ouverts))
        if (FiAskClose(static_cast<Fichier *>(f), nullptr))
            return true;
    return false;
}

SInt16 FiEnregistrer(Fichier *fichier)
{
    if (!fichier) {
        TxPutErrorMessage("Fi Enregistrer:pFichier==NULL");
        return 0;
    }
    // A document without a file, or whose file is still new, has nowhere to be written yet and
    // goes through FiEnregistrerSous. After an ordinary save, the project is given the file's
    // date.
    if (fichier->file && !FlIsNewFile(fichier->file)) {
        SInt16 r = FlEnregistrer(fichier->file, fichier);
        if (r)
            PjChangeDate(fichier->projet, fichier, FlGetDateTime(fichier->file));
        return r;
    }
    return FiEnregistrerSous(fichier);
}

// Questions are suspended during the saving. They are cleaned up once it succeeds, and reactivated
// if the project forbids it or the file is not written. Returns 1 on success and 0 otherwise.
SInt16 FiEnregistrerSous(Fichier *fichier)
{
    if (!fichier) {
        TxPutErrorMessage("Fi Enregistrer:pFichier==NULL");
        return 0;
    }
    PjDesactiveQuestions(fichier->projet, fichier);
    if (PjSaveAsAllowed(fichier->projet, fichier) && FlEnregistrerSous(fichier->file, fichier)) {
        PjCleanQuestion(fichier->projet, fichier);
        Str255 nom, page;
        // The name is read after the save so that the titles carry the new one: a document Model
        // with a page Main gives Model.Main. The main sheet's views are the ones retitled.
        FiGetNom(nom, fichier);
        FeGetName(page, fichier->feuille);
        StrPCCat(nom, ".");
        StrPCat(nom, page);
        for (void *vue : copie(FeGetListeFn(fichier->feuille)))
            FnChangeNom(static_cast<Fenetre *>(vue), nom);
        return 1;
    }
    PjActiveQuestions(fichier->projet, fichier);
    return 0;
}

/* ---- The check cycle ------------------------------------------------------- */

void FiSendQQ(Fichier *fichier)
{
    if (!fichier) {
        TxPutErrorMessage("Fi SendQQ:pFichier==NULL");
        return;
    }
    // One request at a time: while an answer is awaited, another call sends nothing.
    if (fichier->check == WAIT_CHECK) {
        TxPutErrorMessage("Fi SendQQ:checkStep == WAIT_CHECK");
        return;
    }
    // Set before sending, so that anything handled during the send already finds the document
    // waiting.
    fichier->check = WAIT_CHECK;
    switch (PfGetFrameWork()) {
    case 1: {
        MContext c;
        McInitMContextFromFichier(&c, fichier);
        // The last argument is the text's length: the four characters of QQ().
        CaEmettre(&c, "QQ()", 4);
        break;
    }
    case 2:
        PjSendQQ(fichier->projet, fichier);
        break;
    default:
        TxPutErrorMessage("Fi SendQQ:unknown platform");
        break;
    }
}

// Plays the platform's part when the editor checks the model itself: the lines go through the
// normal reception, in this order, and then the check is marked as done. The number before a colon
// is the length of the name after it, 8 for Services and 12 for Verification, so changing a name
// means changing its count.
void FiValidateCheck(Fichier *fichier)
{
    if (!fichier)
        return;
    for (const char *ligne : {"DQ()", "CQ(8:Services,3,3)", "AQ(8:Services,12:Verification,1,,2,2,1,)", "FQ()",
                              "VQ(8:Services)"})
        injecter(fichier, ligne);
    fichier->check = kFiCheckFait;
}

// To be called after a change to the model's meaning. It marks the file, disposes of results that
// no longer match, and tells the project. The check is renewed only when the project has a
// session, opened or suspended.
void FiModifSyntax(Fichier *fichier)
{
    if (!fichier) {
        TxPutErrorMessage("Fi ModifSyntax:pFichier==NULL");
        return;
    }
    if (fichier->file)
        FlModifSyntax(fichier->file);
    MContext c;
    McInitMContextFromFichier(&c, fichier);
    ReDisposeResultFromFichier(&c, fichier, 1);
    PjModifSyntax(fichier->projet, fichier);
    if (!PjSessionOpenedOrSuspended(fichier->projet, fichier))
        return;
    switch (PfGetFrameWork()) {
    case 1:
        // A check is completed locally only if one is pending. When it has merely been announced,
        // the SQ line has to be played before the others.
        if (fichier->check == WAIT_CHECK || fichier->check == kFiCheckAnnonce) {
            if (fichier->check == kFiCheckAnnonce)
                injecter(fichier, "SQ(8:Services)");
            FiValidateCheck(fichier);
        }
        break;
    case 2:
        // A new request goes out only if the last check was finished. The first of several quick
        // changes moves the state to WAIT_CHECK, so the following ones send nothing until an
        // answer has come.
        if (fichier->check == kFiCheckFait) {
            fichier->check = WAIT_CHECK;
            PjSendQQ(fichier->projet, fichier);
            // The menus are recalculated only when the flag really changes.
            if (fichier->menuDisable != 1) {
                fichier->menuDisable = 1;
                SqRecalculMenu();
            }
        }
        break;
    default:
        TxPutErrorMessage("Fi ModifSyntax:unknown platform");
        break;
    }
}

void FiTestAndSendDateSyntax(Fichier *fichier)
{
    if (!fichier) {
        TxPutErrorMessage("Fi TestAndSendDateSyntax:pFichier==NULL");
        return;
    }
    if (fichier->file && FlTestAndSendDateSyntax(fichier->file))
        PjChangeDate(fichier->projet, fichier, FlGetDateTime(fichier->file));
}

void FiResetModifSyntax(Fichier *fichier)
{
    if (!fichier) {
        TxPutErrorMessage("Fi ResetModifSyntax:pFichier==NULL");
        return;
    }
    if (fichier->file)
        FlResetModifSyntax(fichier->file);
}

void FiModifEsthe(Fichier *fichier)
{
    if (fichier && fichier->file)
        FlModifEsthe(fichier->file);
}

Boolean FiIsModifEsthe(Fichier *fichier)
{
    return fichier && fichier->file && FlIsModifEsthe(fichier->file);
}

static SInt16 fiGetTaillePapier(Point *taille, Fichier *fichier)
{
    if (!taille)
        return 0;
    *taille = Point{0, 0};
    if (!fichier || !fichier->file)
        return 0;
    PriGetTaillePapier(taille, reinterpret_cast<THPrint>(FlGetHPrint(fichier->file)));
    // One extent different from 0 is enough to count as a paper size; 0 by 0 is reported as none.
    return taille->v != 0 || taille->h != 0;
}

void FiInitDate(Fichier *fichier, UInt32 date)
{
    if (!fichier) {
        TxPutErrorMessage("Fi InitDate:pFichier==NULL");
        return;
    }
    if (fichier->file)
        FlInitDate(fichier->file, date);
}

// Works on the current document, not on the context's. With the flag set, it disconnects the
// session and disposes of the results; without it, it asks the project for a forced close. The
// result and menu fields are reset whenever the flag is set, even if no session was open.
void FiCloseQuestionOrSession(MContext *contexte, SInt16 drapeau)
{
    Fichier *fichier = g_courant;
    if (!fichier)
        return;
    if (PjSessionOpenedOrSuspended(fichier->projet, fichier)) {
        if (drapeau) {
            PjDisconnect(fichier->projet, fichier);
            ReDisposeResultFromFichier(contexte, fichier, 0);
        } else {
            PjForceClose(contexte, fichier->projet, fichier);
        }
    }
    if (drapeau) {
        fichier->resultat = 0;
        fichier->resultat2 = 0;
        fichier->menuDisable = 1;
    }
}

/* ---- Walks ------------------------------------------------------------------ */

std::intptr_t FiParcoursFile(FiFileProc proc, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                             std::intptr_t a4)
{
    if (!proc)
        return 0;
    // Walks a snapshot, so the procedure may close the document it receives. Its first result
    // other than 0 stops the walk and is returned. The file it is given is null for a document
    // that has none.
    for (void *f : copie(g_ouverts)) {
        Fichier *fichier = static_cast<Fichier *>(f);
        if (std::intptr_t r = proc(fichier->file, fichier, a1, a2, a3, a4))
            return r;
    }
    return 0;
}

std::intptr_t FiParcoursHierachicalPage(Fichier *fichier, ListeProc proc, std::intptr_t a1, std::intptr_t a2,
                                        std::intptr_t a3, std::intptr_t a4)
{
    if (!fichier) {
        TxPutErrorMessage("Fi ParcoursHierachicalPage:pFichier==NULL");
        return 0;
    }
    // Follows the document's recorded page list, whereas FiParcoursFeuillesOuvertes finds the
    // sheets through their boxes and includes the main one.
    return ParcoursListe(fichier->pages, proc, a1, a2, a3, a4);
}

std::intptr_t FiParcoursFeuillesOuvertes(ListeProc proc, Fichier *fichier)
{
    if (!fichier) {
        TxPutErrorMessage("Fi ParcoursFeuillesOuvertes:pFichier==NULL");
        return 0;
    }
    // The procedure sees sub-pages before the sheet that holds them and the main sheet last, with
    // the document as first extra argument. A result other than 0 ends the walk.
    for (Feuille *page : feuillesOuvertes(fichier))
        if (std::intptr_t r = proc(page, reinterpret_cast<std::intptr_t>(fichier), 0, 0, 0, 0, 0, 0, 0))
            return r;
    return 0;
}

Boolean FiDejaOuvert(ConstStr255Param nom)
{
    for (void *f : copie(g_ouverts)) {
        Str255 n;
        FiGetNom(n, static_cast<Fichier *>(f));
        // Lengths are compared first, then the bytes, so upper and lower case differ. A document
        // without a file has an empty name and therefore matches an empty one.
        if (nom && n[0] == nom[0] && std::memcmp(n + 1, nom + 1, n[0]) == 0)
            return true;
    }
    return false;
}

Fichier *FiGetFichierFromConfArbreQues(Handle arbre)
{
    if (!arbre) {
        TxPutErrorMessage("Fi GetFichierFromConfArbreQues:hConfArbreQues==NULL");
        return nullptr;
    }
    for (void *f : copie(g_ouverts)) {
        Fichier *fichier = static_cast<Fichier *>(f);
        if (PjFindFromConfArbreQues(fichier->projet, fichier, arbre))
            return fichier;
    }
    return nullptr;
}

/* ---- Small operations ------------------------------------------------------- */

Feuille *FiGetMainPage(Fichier *fichier)
{
    if (!fichier) {
        TxPutErrorMessage("Fi GetMainPage:pFichier==NULL");
        return nullptr;
    }
    return fichier->feuille;
}

static void fiAddHierachicalPage(Fichier *fichier, Feuille *feuille)
{
    if (!fichier) {
        TxPutErrorMessage("Fi AddHierachicalPage:pFichier==NULL");
        return;
    }
    AjoutFinListe(fichier->pages, feuille);
}

Boolean FiIsMain(Fichier *fichier, Feuille *feuille)
{
    // The second test matters when the document has no main sheet: null would otherwise equal null
    // and pass for the main page.
    return FiGetMainPage(fichier) == feuille && feuille;
}

static void fiGetTailleFeuille(Point *taille, Fichier *fichier)
{
    if (!taille)
        return;
    *taille = {0, 0};
    // The vertical extent comes first: a document fresh from FiCreateStructFichier gives 8000,
    // then 6000.
    if (fichier)
        *taille = {static_cast<SInt16>(fichier->hauteur), static_cast<SInt16>(fichier->largeur)};
}

void FiSetFile(Fichier *fichier, File *file)
{
    if (!fichier) {
        TxPutErrorMessage("Fi SetFile:pFichier==NULL");
        return;
    }
    // A file is attached once. A second one is refused and stays with the caller, because
    // replacing the first would lose the pointer by which closing frees it.
    if (fichier->file) {
        TxPutErrorMessage("Fi SetFile:pFile!=NULL");
        return;
    }
    fichier->file = file;
}

File *FiGetFile(Fichier *fichier)
{
    return fichier ? fichier->file : nullptr;
}

Projet *FiGetProjet(Fichier *fichier)
{
    return fichier ? fichier->projet : nullptr;
}

void FiSetProjet(Fichier *fichier, Projet *projet)
{
    if (fichier)
        fichier->projet = projet;
}

SInt16 FiGetCheck(Fichier *fichier)
{
    if (!fichier) {
        TxPutErrorMessage("Fi GetCheck:pFichier==NULL");
        return 0;
    }
    return fichier->check;
}

void FiSetCheck(Fichier *fichier, SInt16 etat)
{
    if (!fichier) {
        TxPutErrorMessage("Fi SetCheck:pFichier==NULL");
        return;
    }
    fichier->check = etat;
}

UInt32 FiGetTypeFR(Fichier *fichier)
{
    if (!fichier) {
        TxPutErrorMessage("Fi GetTypeFR:pFichier==NULL");
        // Without a document the answer is 1, the value a new document starts with.
        return 1;
    }
    return fichier->typeFR;
}

void FiSetTypeFR(Fichier *fichier, UInt32 type)
{
    if (!fichier) {
        TxPutErrorMessage("Fi SetTypeFR:pFichier==NULL");
        return;
    }
    fichier->typeFR = type;
}

SInt16 FiGetLock(Fichier *fichier)
{
    if (!fichier) {
        TxPutErrorMessage("Fi GetLock:pFichier==NULL");
        return 0;
    }
    return fichier->verrou;
}

void FiSetLock(Fichier *fichier, UInt8 verrou)
{
    if (!fichier) {
        TxPutErrorMessage("Fi SetLock:pFichier==NULL");
        return;
    }
    fichier->verrou = verrou;
}

std::uintptr_t FiGetWriteDisable(Fichier *fichier)
{
    // The setting is held by the project, so a result document and its source share it.
    return fichier ? PjGetWriteDisable(fichier->projet) : 0;
}

void FiSetWriteDisable(Fichier *fichier, std::uintptr_t valeur)
{
    if (!fichier) {
        TxPutErrorMessage("Fi SetWriteDisable:pFichier==NULL");
        return;
    }
    PjSetWriteDisable(fichier->projet, valeur);
}

SInt16 FiGetZentaroMenuTempDisable(Fichier *fichier)
{
    if (!fichier) {
        TxPutErrorMessage("Fi GetZentaroMenuTempDisable:pFichier==NULL");
        return 1;
    }
    // Without an open session the answer is 1, whatever the document's own flag says.
    if (!PjSessionOpened(fichier->projet, fichier))
        return 1;
    return fichier->menuDisable;
}

void FiSetZentaroMenuTempDisable(Fichier *fichier, UInt8 valeur)
{
    if (!fichier) {
        TxPutErrorMessage("Fi SetZentaroMenuTempDisable:pFichier==NULL");
        return;
    }
    fichier->menuDisable = valeur;
}

void FiGetNom(StringPtr nom, Fichier *fichier)
{
    if (!nom)
        return;
    // Emptied first, so the caller gets a valid string even without a document or a file.
    nom[0] = 0;
    if (!fichier) {
        TxPutErrorMessage("Fi GetNom:pFichier==NULL");
        return;
    }
    if (fichier->file)
        FlGetNom(nom, fichier->file);
}

UInt32 FiGetDateTime(Fichier *fichier)
{
    if (!fichier) {
        TxPutErrorMessage("Fi GetDateTime:pFichier==NULL");
        return 0;
    }
    return fichier->file ? FlGetDateTime(fichier->file) : 0;
}

void FiSetHistoricName(Fichier *fichier)
{
    if (!fichier) {
        TxPutErrorMessage("Fi SetHistoricName:pFichier==NULL");
        return;
    }
    Str255 nom;
    FiGetNom(nom, fichier);
    FlSetHistoricName(nom);
}

void FiDrawIcons(Fichier *fichier)
{
    if (!fichier) {
        TxPutErrorMessage("Fi DrawIcons:pFichier==NULL");
        return;
    }
    std::vector<Feuille *> pages = {fichier->feuille};
    for (void *p : copie(fichier->pages))
        pages.push_back(static_cast<Feuille *>(p));
    for (Feuille *page : pages)
        for (void *vue : copie(FeGetListeFn(page)))
            WiDrawIcons(FnGetWindow(static_cast<Fenetre *>(vue)));
}

static void fiActive(Fichier *fichier)
{
    if (!fichier) {
        TxPutErrorMessage("Fi Active pFichier==NULL !");
        return;
    }
    /* A document being closed has left its project already: its views
     * closing one after another bring the next one of them to the front,
     * and the document must not become current again, nor its project
     * be looked for, when it is about to be freed. */
    if (!fichier->projet)
        return;
    // The project is told in both cases. While something is being made, the current document is
    // left as it was and the flag is used up, so it is the following activation that can change
    // it.
    PjActiveProject(fichier->projet, fichier);
    if (g_enCreation)
        g_enCreation = false;
    else
        g_courant = fichier;
}

Fichier *FiGetFichierCourant()
{
    return g_courant;
}

Boolean FiEnCreation()
{
    return g_enCreation;
}

Boolean FiIsThereOneFileOpen()
{
    return NbElementListe(g_ouverts) > 0;
}

/* ---- Small operations -------------------------------------------------------- */

Objet FiGetObjet(MContext *contexte, UInt32 ident)
{
    // The search itself needs only the sheet, but a context without a view is refused.
    if (!contexte || !McGetFenetre(contexte)) {
        TxPutErrorMessage("Fi GetObjet:pFenetre==NULL");
        return nullptr;
    }
    return FeGetObjet(McGetFeuille(contexte), ident);
}

void FiSelectLastWindow(Fichier *fichier)
{
    if (!fichier) {
        TxPutErrorMessage("FiSelectLastWindow:pFichier==NULL");
        return;
    }
    FeSelectLastWindow(fichier->feuille);
}

void FiGetFormalismExtName(StringPtr nom, Fichier *fichier)
{
    if (!nom)
        return;
    nom[0] = 0;
    if (!fichier) {
        TxPutErrorMessage("Fi GetFormalismExtName:pFichier==NULL");
        return;
    }
    FeGetFormalismExtName(nom, fichier->feuille);
}

void FiFinRoutage(Fichier *fichier, Feuille *feuille)
{
    if (!fichier) {
        TxPutErrorMessage("Fi FinRoutage:pFichier==NULL");
        return;
    }
    /* Unlocked even without a sheet: a lock left set would hide every
     * later change of the document from its views. */
    fichier->verrou = 0;
    if (!feuille) {
        TxPutErrorMessage("Fi FinRoutage:pFeuille==NULL");
        return;
    }
    // Comes after the unlocking, since it tells the views again about objects that came in under
    // the lock.
    FeRedraw(feuille);
}

// Drops a document without asking or saving anything. It does not touch the sheets: if there are
// some, FiFreePages must come first, as they point back to the document.
void FiFreeStructFichier(Fichier *fichier)
{
    if (!fichier)
        return;
    PjCloseModel(fichier->projet, fichier);
    fichier->projet = nullptr;
    if (g_courant == fichier)
        g_courant = nullptr;
    /* The document being made is gone: the next activation is an ordinary one. */
    g_enCreation = false;
    EnleveElementSiExiste(g_ouverts, fichier);
    if (fichier->file)
        FlFree(&fichier->file);
    liberer(fichier);
}

// Frees the sub-pages before the main sheet. If the main sheet uses the formalism given in garde,
// it is freed without it, because a replacing sheet is going to use it. With a null garde, each
// sheet goes through FeFree.
void FiFreePages(Fichier *fichier, Formalism *garde)
{
    if (!fichier)
        return;
    for (Feuille *page : feuillesOuvertes(fichier)) {
        if (page == fichier->feuille && garde && FeGetFormalism(page) == garde)
            FeFreeSansFormalisme(page);
        else
            FeFree(page);
    }
    fichier->feuille = nullptr;
}

/* ---- Reading stored pages ------------------------------------------------------- */

static Boolean fiLecturePage(MContext *contexte, FlLigneProc ligne, SInt16 page)
{
    if (!contexte) {
        TxPutErrorMessage("Fi LecturePage:pMContext==NULL");
        return false;
    }
    Fichier *fichier = McGetFichier(contexte);
    if (!fichier) {
        TxPutErrorMessage("Fi LecturePage:pFichier from MContext==NULL");
        return 0;
    }
    // A file already set in the context is kept here, while fiLectureWiWi replaces it with the
    // document's own.
    if (!McGetFile(contexte))
        McSetFile(contexte, fichier->file);
    return FlLecturePage(contexte, ligne, page) != 0;
}

static Boolean fiLectureWiWi(MContext *contexte, FlLigneProc ligne, SInt16 page)
{
    if (!contexte) {
        TxPutErrorMessage("Fi LectureWiWi:pMContext==NULL");
        return 0;
    }
    Fichier *fichier = McGetFichier(contexte);
    if (!fichier) {
        TxPutErrorMessage("Fi LectureWiWi:pFichier from MContext==NULL");
        return 0;
    }
    McSetFile(contexte, fichier->file);
    return FlLectureWiWi(contexte, ligne, page) != 0;
}

/* ---- Writers ------------------------------------------------------------------ */

UInt8 g_ToFile = 0;
UInt8 g_ToClipboard = 0;

namespace {

/* The writers see a model file as their destination while it lasts. */
class VersFichier {
public:
    // Remembers the earlier value rather than assuming 0, so that nested writers leave the flag
    // raised until the outermost one ends. The destructor restores it on whichever path the
    // function returns.
    VersFichier() : avant_(g_ToFile) { g_ToFile = 1; }
    ~VersFichier() { g_ToFile = avant_; }
    // Not copyable, because a copy would restore the flag a second time, at the wrong moment.
    VersFichier(const VersFichier &) = delete;
    VersFichier &operator=(const VersFichier &) = delete;

private:
    UInt8 avant_;
};

} // namespace

OSErr FiTransFormalism(MContext *contexte, McWriterProc ecrivain, Fichier *fichier)
{
    if (!fichier) {
        TxPutErrorMessage("FiTransMainFormalism:pFichier==NULL");
        return paramErr;
    }
    // Lives until the function returns, so the flag is still raised throughout the writing call in
    // the return statement.
    VersFichier vers;
    return FeTransFormalism(contexte, ecrivain, fichier->feuille);
}

void FiTransWindow(MContext *contexte, McWriterProc ecrivain, Fichier *fichier)
{
    if (!fichier) {
        TxPutErrorMessage("FiTransMainWindow:pFichier==NULL");
        return;
    }
    VersFichier vers;
    FeTransFirstWindow(contexte, ecrivain, fichier->feuille);
}

OSErr FiTransObjets(MContext *contexte, McWriterProc ecrivain, Fichier *fichier, SInt16 drapeau)
{
    if (!fichier) {
        TxPutErrorMessage("Fi GetMainPage:pFichier==NULL");
        return paramErr;
    }
    VersFichier vers;
    // The context is pointed at this document and its main sheet and stays so after the call; a
    // caller needing the former values has to restore them.
    McSetFichier(contexte, fichier);
    McSetFeuille(contexte, fichier->feuille);
    return PrTransObjets(contexte, ecrivain, fichier->feuille, drapeau != 0);
}

namespace {

// The variable exists for its initialiser, which fills the hook table during static
// initialisation. These functions are static, so other modules reach them through the table alone;
// a new one needs its line here.
[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.FiActive = fiActive;
    h.FiInit = fiInit;
    h.FiGetTaillePapier = fiGetTaillePapier;
    h.FiGetTailleFeuille = fiGetTailleFeuille;
    h.FiCreerRacine = fiCreerRacine;
    h.FiAddHierachicalPage = fiAddHierachicalPage;
    h.FiOpenNewFormalism = fiOpenNewFormalism;
    h.FiLectureWiWi = fiLectureWiWi;
    h.FiLecturePage = fiLecturePage;
});

} // namespace
