/* Cut, Copy and Paste of a graph view. A copy is the selection written as
 * the same command lines as a model file (scrap type 'WZKM', or 'TEXT' with
 * the option key) with a picture of it for other applications; a paste reads
 * those lines back through the reception chain while this module gives the
 * pasted objects fresh identifiers of the target sheet, shifts their
 * positions and renumbers the styles of their labels. */
#include "editor/shell/clipboard.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/esthetic.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/liste.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/suppression.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/reception.h"
#include "editor/shell/impression.h"
#include "editor/shell/prefs.h"
#include "editor/shell/sq.h"

#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>
#include <mac/Scrap.h>
#include <mac/TextUtils.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr ResType kTypeVEKO = 0x575A4B4D; /* 'WZKM' */
constexpr ResType kTypeTEXT = 0x54455854; /* 'TEXT' */
constexpr ResType kTypePICT = 0x50494354; /* 'PICT' */
// Returned when there is nothing to copy. It differs from noErr, so DrCouper deletes nothing.
constexpr OSErr kRienChoisi = 128;
constexpr SInt16 kListeMessages = 3, kMessageAutreFormalisme = 12;
constexpr std::size_t kLigneMax = 255;
// Picture comment kinds of MacDraw: 130 and 131 enclose the whole drawing, 140 and 141 a group,
// and each start needs its end.
constexpr SInt16 kDebutDessin = 130, kFinDessin = 131, kDebutGroupe = 140, kFinGroupe = 141;
constexpr SInt16 kActionLignes = 6, kActionBouts = 7;

/* A style table entry: the pending styles of one attribute type read from
 * the pasted text. */
struct Transcodage {
    AttributT *attribut;
    // Owned by this module: finirCollage deletes the waiting styles, then the list.
    Liste *attentes;
};

// All the state of the module. The copy fields live for one DrCopier call and the identifiers and
// styles for one paste, but the click, step and shift outlast a paste so that repeated pastes are
// spread out.
struct Presse {
    std::vector<Objet> selection;            /* the objects to copy, in copy order */
    std::vector<std::string> lignes;         /* the text being built */
    std::size_t taille = 0;                  /* lengths + one CR each */
    bool refus = false;                      /* a line could not be kept */
    /* Pasted -> new, oldest first, and the newest for each pasted one: a
     * paste asks for each of its identifiers several times, and a walk of
     * the pairs made it grow with the square of what it pastes. */
    std::vector<std::pair<UInt32, UInt32>> idents;
    std::unordered_map<UInt32, UInt32> identDe;
    std::vector<Transcodage> styles;
    // Both zero means no click is waiting; CcRC uses a click once and clears it.
    SInt16 clicV = 0, clicH = 0;             /* where the user asked to paste */
    // The distance between one paste and the next when no new click is given.
    SInt16 pasV = 0, pasH = 0;
    // The total shift of the current paste, added to each position by DrGetNewPos.
    SInt16 decalageV = 0, decalageH = 0;
    bool pret = false;
};

Presse g_presse;

// The format must hold exactly one %ld, as code is passed as a long.
void message(const char *format, long code)
{
    char texte[128];
    std::snprintf(texte, sizeof texte, format, code);
    TxPutErrorMessage(texte);
}

/* ---- Copy ------------------------------------------------------------------ */

void collecteur(MContext *, const char *texte, SInt32 longueur)
{
    // An allocation failure is stopped here rather than thrown through the model code that calls
    // this writer. Null text or a length of zero or less is kept as an empty line.
    try {
        g_presse.lignes.emplace_back(texte ? texte : "", texte && longueur > 0 ? static_cast<std::size_t>(longueur) : 0);
        g_presse.taille += g_presse.lignes.back().size() + 1;
    } catch (...) {
        TxPutErrorMessage("Dr AddVEKO:NewHandle==NULL");
        g_presse.refus = true;
    }
}

void ajouteTete(Objet o)
{
    // Putting objects at the front while arcs and labels go to the back keeps every object ahead
    // of every arc, whatever the walk's order. With A, the arc and then B, all without labels, the
    // result is B, A, arc.
    g_presse.selection.insert(g_presse.selection.begin(), o);
}

std::intptr_t ajouteLabel(void *label, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                          std::intptr_t, std::intptr_t, std::intptr_t)
{
    g_presse.selection.push_back(static_cast<Objet>(label));
    return 0;
}

/* Labels, bend points and ports go with their owners; an arc goes only with
 * both its ends, after the objects. */
std::intptr_t prendre(void *donnee, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t)
{
    Objet o = static_cast<Objet>(donnee);
    if (ObTexte(o) || ObPI(o) || ObPort(o))
        return 0;
    if (ObIsArc(o)) {
        Objet d = ArGetObjDepart(o), a = ArGetObjArrivee(o);
        // An arc copied without one of its ends would name an object that the pasted text does not
        // hold.
        if (!d || !a || !ObGetSel(d) || !ObGetSel(a))
            return 0;
        g_presse.selection.push_back(o);
    } else {
        ajouteTete(o);
        if (ObOpenable(o))
            for (Objet port : ListeCopieDe<Objet>(NoGetListPort(o))) {
                ajouteTete(port);
                ObParcoursText(ajouteLabel, port);
            }
    }
    ObParcoursText(ajouteLabel, o);
    return 0;
}

// The union of the rectangles of the selection, used as the picture's frame and as the RC line.
// ObEnonce objects are left out when the preference excludes them; if nothing remains, the zero
// rectangle makes DrCopier refuse the copy.
Rect rectangleCopie()
{
    const bool logo = PfGetCopyLogo();
    Rect r = {0, 0, 0, 0};
    bool premier = true;
    for (Objet o : g_presse.selection) {
        if (!logo && ObEnonce(o))
            continue;
        Rect ro;
        ObGetRect(&ro, o);
        // The first rectangle replaces the zero one, so the sheet's origin does not enter the
        // union.
        if (premier)
            r = ro;
        else
            UnionRect(&r, &ro, &r);
        premier = false;
    }
    return r;
}

void ecrireObjets()
{
    // The flag is up only while PrGetVEKO runs, so the loop must not be left before it is lowered
    // again.
    g_ToClipboard = 1;
    for (Objet o : g_presse.selection) {
        if (ObOpenable(o)) {
            TxPutErrorMessage("DrToVEKO:hierarchy not cut");
            continue;
        }
        if (ObTexte(o) || ObPort(o))
            continue;
        if (PrGetVEKO(o, collecteur, true) != noErr)
            g_presse.refus = true;
    }
    g_ToClipboard = 0;
}

/* The objects as a picture: bend points and labels come with their arc or
 * owner, whose group holds them. */
void dessineCopie(Fenetre *vue, Objet o)
{
    if (ObPI(o) || ObTexte(o))
        return;
    std::vector<Objet> labels;
    // The walk passes only integers to its callback, so the vector's address travels as the first
    // of them. It is used before this function returns, while labels still exists.
    ObParcoursText(
        [](void *l, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
           std::intptr_t, std::intptr_t) -> std::intptr_t {
            reinterpret_cast<std::vector<Objet> *>(v)->push_back(static_cast<Objet>(l));
            return 0;
        },
        o, reinterpret_cast<std::intptr_t>(&labels));
    // An arc is drawn in three passes: its lines, its labels, then its ends, which therefore come
    // on top of the labels. The group comments are added only when there are labels to hold
    // together with the arc.
    if (ObIsArc(o)) {
        FnMAJ(vue, o, kActionLignes);
        if (!labels.empty()) {
            PicComment(kDebutGroupe, 0, nullptr);
            for (Objet l : labels)
                FnMAJ(vue, l, kActionLignes);
        }
        FnMAJ(vue, o, kActionBouts);
        if (!labels.empty())
            PicComment(kFinGroupe, 0, nullptr);
        return;
    }
    if (labels.empty()) {
        FnMAJ(vue, o, kActionLignes);
        return;
    }
    PicComment(kDebutGroupe, 0, nullptr);
    FnMAJ(vue, o, kActionLignes);
    if (ObEnonce(o) && PfGetCopyLogo())
        PriCommentLineWidth();
    for (Objet l : labels)
        FnMAJ(vue, l, kActionLignes);
    PicComment(kFinGroupe, 0, nullptr);
}

// Records the selection as a picture and adds it to the scrap beside the text. It must run after
// ZeroScrap, which would erase it. When OpenPicture fails it returns noErr, and the copy keeps its
// text alone.
OSErr copierImage(Fenetre *vue, const Rect &cadre)
{
    GrafPtr ancien = nullptr;
    GetPort(&ancien);
    FnSetPort(vue);
    // The view's clip region is saved because ClipRect narrows it to the copied area; it is
    // restored once the picture is closed.
    RgnHandle clip = NewRgn();
    if (clip)
        GetClip(clip);
    ClipRect(&cadre);
    // While the picture is open QuickDraw records the drawing with the pen hidden, so the window
    // does not change.
    PicHandle image = OpenPicture(&cadre);
    OSErr err = noErr;
    if (image) {
        PicComment(kDebutDessin, 0, nullptr);
        PicComment(kDebutGroupe, 0, nullptr);
        PriCommentLineWidth();
        for (Objet o : g_presse.selection)
            dessineCopie(vue, o);
        PicComment(kFinGroupe, 0, nullptr);
        PicComment(kFinDessin, 0, nullptr);
        ClosePicture();
    }
    if (clip) {
        SetClip(clip);
        DisposeRgn(clip);
    }
    if (image) {
        // PutScrap receives a plain pointer into the handle's block, so the block is locked to
        // keep it from moving during the call.
        HLock(reinterpret_cast<Handle>(image));
        const SInt32 r = PutScrap(GetHandleSize(reinterpret_cast<Handle>(image)), kTypePICT, *image);
        HUnlock(reinterpret_cast<Handle>(image));
        if (r != noErr) {
            message("## Dr Copier:PutScrap PICT=%ld", r);
            err = static_cast<OSErr>(r);
        }
        KillPicture(image);
    }
    if (ancien)
        SetPort(ancien);
    return err;
}

// Called at the start of DrCopier and before each later return, so no object pointer stays in the
// selection after a copy.
void viderCopie()
{
    g_presse.selection.clear();
    g_presse.lignes.clear();
    g_presse.taille = 0;
    g_presse.refus = false;
}

/* ---- Paste ----------------------------------------------------------------- */

/* "DO(internal name,external name,number)": the two names, or false. */
bool lireEntete(const char *texte, SInt32 longueur, std::string *interne, std::string *externe, bool complet)
{
    // Only the first line, up to the CR or the end of the text, is the header.
    SInt32 fin = 0;
    while (fin < longueur && texte[fin] != '\r')
        fin++;
    CaSauveCommande(texte, fin);
    // Skips the letters DO, which DrColler has already checked.
    const char *p = texte + 2;
    const char *t = nullptr;
    SInt32 lg = 0;
    if (!CaSauteOuvrante(&p) || !CaGetChaine(&p, &t, &lg))
        return false;
    interne->assign(t, static_cast<std::size_t>(lg));
    if (!CaSauteVirgule(&p) || !CaGetChaine(&p, &t, &lg))
        return false;
    externe->assign(t, static_cast<std::size_t>(lg));
    // The short form stops after the two names, so that DrColler can report a different formalism
    // before it judges the rest of the header.
    if (!complet)
        return true;
    SInt32 numero = 0;
    return CaSauteVirgule(&p) && CaGetNumerique(&p, &numero) && CaSauteFermante(&p);
}

std::string nomInterne(Formalism *f)
{
    Str255 s;
    // The empty length comes first, so a null formalism gives an empty name instead of unset
    // bytes.
    s[0] = 0;
    if (f)
        MFGetFormalismIntName(s, f);
    return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

// Fills the first %s of the message with the pasted formalism's name and the second with the
// sheet's. The substitution is done by hand on the Pascal string, so a percent sign inside a name
// is copied as it is.
void alerteAutreFormalisme(const std::string &colle, Formalism *f)
{
    Str255 modele, externe;
    GetIndString(modele, kListeMessages, kMessageAutreFormalisme);
    externe[0] = 0;
    if (f)
        MFGetFormalismExtName(externe, f);
    const std::string noms[2] = {colle, std::string(reinterpret_cast<const char *>(externe + 1), externe[0])};
    std::string texte;
    int n = 0;
    for (std::size_t i = 1; i <= modele[0]; i++) {
        // The test i < modele[0] keeps the look at the next character inside the string when it
        // ends with a percent sign.
        if (modele[i] == '%' && i < modele[0] && modele[i + 1] == 's' && n < 2) {
            texte += noms[n++];
            i++;
        } else {
            texte += static_cast<char>(modele[i]);
        }
    }
    Str255 alerte;
    // The length of a Pascal string is one byte, so a longer result is cut at 255 characters.
    alerte[0] = static_cast<UInt8>(std::min<std::size_t>(texte.size(), 255));
    std::memcpy(alerte + 1, texte.data(), alerte[0]);
    SqAlert(alerte);
}

/* Feeds the lines after the header; false at the first refused one. */
bool lireLignes(MContext *contexte, const char *texte, SInt32 longueur, SInt32 debut)
{
    SInt32 i = debut;
    while (i < longueur) {
        SInt32 fin = i;
        while (fin < longueur && texte[fin] != '\r')
            fin++;
        const SInt32 lg = fin - i;
        // 255 characters pass and 256 are refused, which also guarantees that the line and its
        // final zero fit the buffer below.
        if (static_cast<std::size_t>(lg) > kLigneMax) {
            /* A longer line was never written by a copy: what follows its
             * 255th character is no command of its own. */
            TxPutErrorMessage("Lorvo cannot understand this pasted text line longer than 255 characters");
            return false;
        }
        if (lg > 0) {
            char ligne[kLigneMax + 1];
            std::memcpy(ligne, texte + i, static_cast<std::size_t>(lg));
            ligne[lg] = 0;
            // Paste mode holds only during this call. enCollage reads the flag, so CcRC,
            // DrGetIdent and DrGetNewPos change values only for lines fed from here.
            g_CommandFrom = kFromPaste;
            const OSErr r = DaReceptionMessage(contexte, ligne, lg);
            // Reset before the result is tested, so that a refused line does not leave the program
            // in paste mode.
            g_CommandFrom = kFromUser;
            if (r != noErr)
                return false;
        }
        // Steps over the CR. A last line without one ends at longueur and has been fed like the
        // others.
        i = fin + 1;
    }
    return true;
}

void oublierIdents()
{
    g_presse.idents.clear();
    g_presse.identDe.clear();
}

// Ends a paste, complete or stopped at a refused line: whatever was created is selected, then the
// identifiers, waiting styles and destination are dropped. The selection must be built first,
// since it is found through the identifiers.
void finirCollage(Fenetre *vue, Feuille *feuille)
{
    std::vector<Objet> colles;
    colles.reserve(g_presse.idents.size());
    // Goes from the newest pair to the oldest. An identifier that was given out but has no object
    // in the sheet, such as one only named before the reading stopped, is skipped.
    for (auto paire = g_presse.idents.rbegin(); paire != g_presse.idents.rend(); ++paire)
        if (Objet o = feuille ? FeGetObjet(feuille, paire->second) : nullptr)
            colles.push_back(o);
    FeSelectionnerObjets(feuille, vue, colles);
    oublierIdents();
    for (Transcodage &t : g_presse.styles) {
        ParcoursListe(t.attentes, StDeleteWaitStyle);
        DetruireListe(t.attentes);
    }
    g_presse.styles.clear();
    FnSetDestination(nullptr);
}

// The returned pointer is into the vector, so it is valid only until the next entry is added or
// the table is cleared.
Transcodage *transcodageDe(AttributT *at)
{
    for (Transcodage &t : g_presse.styles)
        if (t.attribut == at)
            return &t;
    return nullptr;
}

bool enCollage()
{
    return g_CommandFrom == kFromPaste;
}

} // namespace

void DrInitPressePapiers()
{
    // A second call changes nothing, so it cannot wipe the state of a later copy or paste.
    if (g_presse.pret)
        return;
    viderCopie();
    oublierIdents();
    g_presse.styles.clear();
    DrResetPos();
    g_presse.pret = true;
}

// Collects the selection, writes it as lines, joins them and fills the scrap. The formalism names
// are written first because DrColler looks for DO at the very start, and the RC line precedes the
// objects so that CcRC has set the shift before their positions are read.
OSErr DrCopier(Fenetre *vue, EventRecord *event)
{
    Feuille *feuille = vue ? FnGetFeuille(vue) : nullptr;
    if (!feuille) {
        TxPutErrorMessage("Dr Copier:pFenetre==NULL");
        return paramErr;
    }
    MContext contexte;
    McInitMContextFull(&contexte, vue);
    FeFillMContext(&contexte, feuille);
    viderCopie();
    FeParcoursSelect(feuille, prendre);
    const Rect cadre = rectangleCopie();
    // Refused before the scrap or the paste offsets are touched, so the earlier copy can still be
    // pasted.
    if (g_presse.selection.empty() || EmptyRect(&cadre)) {
        SqSysBeep(2);
        viderCopie();
        return kRienChoisi;
    }
    // A new copy starts a new series of pastes; it also forgets a waiting click.
    DrResetPos();
    (void)FeTransFormalismNames(&contexte, collecteur);
    char rc[64];
    // Top, left, bottom, right: the order in which CcRC takes them.
    std::snprintf(rc, sizeof rc, "RC(%d,%d,%d,%d)", cadre.top, cadre.left, cadre.bottom, cadre.right);
    collecteur(&contexte, rc, static_cast<SInt32>(std::strlen(rc)));
    (void)FeTransFormalismStyles(&contexte, collecteur);
    ecrireObjets();

    std::string bloc;
    try {
        // taille already counts one CR for each line, so the block is reserved at its final size.
        bloc.reserve(g_presse.taille);
        for (const std::string &l : g_presse.lignes) {
            bloc += l;
            bloc += '\r';
        }
    } catch (...) {
        TxPutErrorMessage("Dr Copier:NewHandle(gSizeVEKO)==NULL");
        viderCopie();
        return memFullErr;
    }
    const bool option = event && (event->modifiers & optionKey);
    OSErr err = noErr;
    // Emptied only once the text is ready, so running out of memory above leaves the old contents
    // in place. PutScrap then adds each type to the emptied scrap.
    SInt32 r = ZeroScrap();
    if (r != noErr) {
        message("## Dr Copier:ZeroScrap=%ld", r);
        err = static_cast<OSErr>(r);
    } else {
        // With the option key the text goes out as TEXT alone, without a picture.
        r = PutScrap(static_cast<SInt32>(bloc.size()), option ? kTypeTEXT : kTypeVEKO, bloc.data());
        if (r != noErr) {
            message("## Dr Copier:PutScrap VEKO=%ld", r);
            err = static_cast<OSErr>(r);
        } else if (!option) {
            err = copierImage(vue, cadre);
        }
    }
    viderCopie();
    return err;
}

// Deletes the selection only after a copy that returned noErr. An empty selection (128), a scrap
// error or a picture that could not be stored leaves the model as it was.
OSErr DrCouper(Fenetre *vue, EventRecord *event)
{
    const OSErr r = DrCopier(vue, event);
    if (r == noErr)
        SuKey(vue);
    return r;
}

// Checks the scrap and its header before changing anything in the view, then feeds the remaining
// lines and calls finirCollage. The result of lireLignes is ignored: objects read before a refused
// line stay and are selected.
void DrColler(Fenetre *vue, EventRecord *event)
{
    Feuille *feuille = vue ? FnGetFeuille(vue) : nullptr;
    if (!feuille) {
        TxPutErrorMessage("DrColler:pFenetre==NULL");
        return;
    }
    MContext contexte;
    McInitMContextFull(&contexte, vue);
    const bool option = event && (event->modifiers & optionKey);
    // An empty handle is enough, as GetScrap resizes it to the data.
    Handle h = NewHandle(0);
    if (!h) {
        TxPutErrorMessage("DrColler:NewHandle==NULL");
        return;
    }
    SInt32 decalage = 0;
    const SInt32 longueur = GetScrap(h, option ? kTypeTEXT : kTypeVEKO, &decalage);
    // A negative length is an error code. noTypeErr means that the scrap has nothing of this type,
    // which earns a beep instead of an error message.
    if (longueur < 0) {
        if (longueur == noTypeErr)
            SqSysBeep(2);
        else
            message("## DrColler:GetScrap VEKO=%ld", longueur);
        DisposeHandle(h);
        return;
    }
    /* The text is copied out: the reception may move memory. */
    std::string texte(*h, static_cast<std::size_t>(std::min<SInt32>(longueur, GetHandleSize(h))));
    DisposeHandle(h);
    if (texte.size() < 7) {
        TxPutErrorMessage("Lorvo cannot understand this pasted text too short");
        return;
    }
    if (texte.compare(0, 2, "DO") != 0) {
        TxPutErrorMessage("Lorvo cannot understand this pasted text no 'DO'");
        return;
    }
    const SInt32 lg = static_cast<SInt32>(texte.size());
    std::string interne, externe;
    Formalism *formalism = FeGetFormalism(feuille);
    // A first pass reads the names alone; the second, below, also demands the number and the
    // closing parenthesis.
    if (!lireEntete(texte.data(), lg, &interne, &externe, false))
        return;
    if (interne != nomInterne(formalism)) {
        alerteAutreFormalisme(externe, formalism);
        return;
    }
    if (!lireEntete(texte.data(), lg, &interne, &externe, true))
        return;
    const std::size_t cr = texte.find('\r');
    // A header with no CR after it has no lines to paste, so the view is left alone.
    if (cr == std::string::npos)
        return;
    // From here on the view changes, so no return may come between this point and finirCollage,
    // which clears the destination again.
    oublierIdents();
    FnSetDestination(vue);
    FnModifSyntax(vue);
    FnModifEsthe(vue);
    FnViderSelection(vue);
    (void)lireLignes(&contexte, texte.data(), lg, static_cast<SInt32>(cr + 1));
    finirCollage(vue, feuille);
}

// Sets the shift of the paste from the copied rectangle, before any object is placed. Outside a
// paste it accepts the line and changes nothing.
SInt16 CcRC(SInt16 haut, SInt16 gauche, SInt16 bas, SInt16 droite)
{
    if (!enCollage())
        return 1;
    if (g_presse.clicV != 0 || g_presse.clicH != 0) {
        // Brings the centre of the copy to the click. For RC(100,200,140,260) and a click at v
        // 300, h 400, the shift is 300 - 120 = 180 down and 400 - 230 = 170 across. It also
        // becomes the step, so the next paste without a click lands at 360 and 340.
        g_presse.decalageV = static_cast<SInt16>(g_presse.clicV - (haut + bas) / 2);
        g_presse.decalageH = static_cast<SInt16>(g_presse.clicH - (gauche + droite) / 2);
        g_presse.pasV = g_presse.decalageV;
        g_presse.pasH = g_presse.decalageH;
    } else if (g_presse.pasV == 0 && g_presse.pasH == 0) {
        // First paste after a copy, without a click: 10 down and 15 across. The following ones add
        // the same step, giving 20 and 30, then 30 and 45.
        g_presse.pasV = g_presse.decalageV = 10;
        g_presse.pasH = g_presse.decalageH = 15;
    } else {
        g_presse.decalageV = static_cast<SInt16>(g_presse.decalageV + g_presse.pasV);
        g_presse.decalageH = static_cast<SInt16>(g_presse.decalageH + g_presse.pasH);
    }
    g_presse.clicV = g_presse.clicH = 0;
    return 1;
}

// Gives the new identifier that stands for a pasted one, creating it at the first request. Later
// requests get the same number, which keeps arcs attached to their pasted ends. Outside a paste,
// or for an invalid identifier or a null sheet, ident comes back unchanged.
UInt32 DrGetIdent(UInt32 ident, Feuille *feuille)
{
    if (!enCollage() || !FeIdentValide(static_cast<SInt32>(ident)) || !feuille)
        return ident;
    const auto connu = g_presse.identDe.find(ident);
    if (connu != g_presse.identDe.end())
        return connu->second;
    /* The sheet hands the number out once, even to an identifier named
     * before its object is read. */
    const UInt32 nouveau = FeGetNextIdent(feuille);
    FeActualiseIdent(feuille, nouveau);
    DrSetIdent(ident, nouveau);
    return nouveau;
}

void DrSetIdent(UInt32 colle, UInt32 ident)
{
    // If the same pasted identifier is set twice, the list keeps both pairs, so both objects can
    // be selected, while the map answers with the latest.
    g_presse.idents.emplace_back(colle, ident);
    g_presse.identDe[colle] = ident;
}

// Adds the shift in place; either pointer may be null. The horizontal value comes first here,
// unlike in the RC line.
void DrGetNewPos(SInt32 *h, SInt32 *v)
{
    if (!enCollage())
        return;
    if (h)
        *h += g_presse.decalageH;
    if (v)
        *v += g_presse.decalageV;
}

void DrResetPos()
{
    g_presse.clicV = g_presse.clicH = 0;
    g_presse.pasV = g_presse.pasH = 0;
    g_presse.decalageV = g_presse.decalageH = 0;
}

void DrClicPos(Point p)
{
    g_presse.clicV = p.v;
    g_presse.clicH = p.h;
}

// Applies a move to both the total shift and the step, so later pastes follow it. After a first
// paste at 10 down and 15 across, a move of dv 5 and dh 20 makes both 15 and 35, and the next
// paste falls at 30 and 70.
void DrClicMove(SInt16 dh, SInt16 dv)
{
    g_presse.pasH = static_cast<SInt16>(g_presse.pasH + dh);
    g_presse.pasV = static_cast<SInt16>(g_presse.pasV + dv);
    g_presse.decalageH = static_cast<SInt16>(g_presse.decalageH + dh);
    g_presse.decalageV = static_cast<SInt16>(g_presse.decalageV + dv);
}

// Queues a pasted style under its attribute, making the entry at the first one. A queued style
// belongs to this module until finirCollage deletes it, so the caller must not free it.
void DrAddTranscodeStyle(AttributT *attribut, WaitStyle *attente)
{
    if (!attribut || !attente) {
        TxPutErrorMessage("Dr TranscodeStyle:Memory not Available=NULL");
        return;
    }
    Transcodage *t = transcodageDe(attribut);
    if (!t) {
        Liste *l = CreerListe();
        if (!l) {
            TxPutErrorMessage("Dr TranscodeStyle:MyCALLOC=NULL");
            return;
        }
        g_presse.styles.push_back({attribut, l});
        // Taken after the insertion, which may move the entries of the vector.
        t = &g_presse.styles.back();
    }
    if (!AjoutFinListe(t->attentes, attente))
        TxPutErrorMessage("Dr TranscodeStyle:Memory not Available=NULL");
}

// Returns a zero-terminated copy of the text that the caller releases with free, or null when
// memory runs out. During a paste, style numbers are replaced through the styles waiting for this
// attribute; in other cases, or when the renumbering fails, the copy is unchanged.
static char *drMallocTranscodeText(AttributT *attribut, const char *texte, SInt32 longueur)
{
    const std::size_t n = texte && longueur > 0 ? static_cast<std::size_t>(longueur) : 0;
    char *copie = static_cast<char *>(std::malloc(n + 1));
    if (!copie)
        return nullptr;
    if (n)
        std::memcpy(copie, texte, n);
    copie[n] = 0;
    if (!enCollage() || g_presse.styles.empty() || !StHasStyle(copie))
        return copie;
    Transcodage *t = transcodageDe(attribut);
    if (!t)
        return copie;
    char *renumerote = StMallocTranscodeText(attribut->styles, t->attentes, copie);
    if (!renumerote)
        return copie;
    // The renumbered text is a separate block, so the first copy is released and just one block
    // reaches the caller.
    std::free(copie);
    return renumerote;
}

namespace {

// The variable exists for its initialiser, which installs the function in the model's hooks at
// program start; nothing reads its value.
[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.DrMallocTranscodeText = drMallocTranscodeText;
});

} // namespace
