/* The change-size windows: for the selection of a sheet, one small window
 * per object type in which the user types a width and a height in points
 * for all the selected objects of that type; each object keeps its centre. */
#include "editor/shell/changesize.h"
#include "editor/shell/sq_records.h"
#include "editor/shell/dite.h"
#include "editor/shell/shell.h"
#include "editor/shell/widgets.h"
#include "editor/shell/winref.h"

#include "editor/model/console.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/hooks.h"
#include "editor/model/liste.h"
#include "editor/model/objet.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/modele.h"

#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

/* The bodies of the procedures this module answers through the model's
 * hooks (editor/model/hooks.h); its own calls take them directly. */
static void csDeleteObject(Objet objet);

namespace {

constexpr SInt16 kPictTaille = 996;
// The kMot values are positions in this string list, read with GetIndString.
constexpr SInt16 kListeMots = 2;
constexpr SInt16 kMotCancel = 14;
constexpr SInt16 kMotOK = 15;
constexpr SInt16 kMotTitre = 21;
constexpr SInt16 kMotDefaut = 22;
/* The window definition 4099: a document window; its close box is kept. */
constexpr UInt32 kGenreTaille = kSqClassDocument | kSqAttrCloseBox | kSqAttrZoomBox;
constexpr SInt16 kLargeurMin = 260;
constexpr SInt16 kHauteurMin = 244;
constexpr EventModifiers kOption = 0x0800;

enum : SInt32 { kChampLargeur = 1, kChampHauteur = 2 };

// One change-size window and the objects of one type that it resizes. The record is zeroed when
// made, so both fields are null until ouvrir creates them; code that can run before that has to
// test them.
struct SizeWind {
    WindowPtr window;
    DiTE largeur;
    DiTE hauteur;
    // Holds kChampLargeur or kChampHauteur and decides what champActif answers.
    SInt32 actif;
    // The extents shared by the objects when the window opened, or -1 where they differ.
    // CsExtractValue also answers -1 for an empty field, so a mixed extent left empty compares as
    // unchanged.
    SInt16 hauteurCommune;
    SInt16 largeurCommune;
    // The list belongs to the record and goes with it in libererRecord. Objects leave it when they
    // are deleted or when CsSaveValues handles them.
    Liste *objets;
    TypeObjet *type;
    Feuille *feuille;
};

Liste *g_fenetres = nullptr;
// Record of the active change-size window, or null. CsActivate sets it and CsDispose clears it
// before the record is freed.
SizeWind *g_actif = nullptr;
// Where the first window opens, as top, left, bottom, right: 296 wide and 117 high. CsDispose
// replaces it with the place of the last window to go.
Rect g_defaut = {78, 74, 195, 370};
PicHandle g_pict = nullptr;

// Answers a copy, so a loop may close windows while CsDispose takes their records out of
// g_fenetres.
std::vector<SizeWind *> fenetres()
{
    return ListeCopieDe<SizeWind *>(g_fenetres);
}

SizeWind *deLaFenetre(WindowPtr w)
{
    return SqRecordDeFenetre<SizeWind>(g_fenetres, w);
}

// Most window callbacks receive no window, so they find their record through the current port; the
// port must be set to their window when they run.
SizeWind *duPort()
{
    return SqRecordDuPort<SizeWind>(g_fenetres);
}

Rect portRect(WindowPtr w)
{
    Rect r;
    SqGetWindowPortRect(&r, w);
    return r;
}

/* left, top, right, bottom as the layout gives them. */
Rect rectLTRB(SInt32 l, SInt32 t, SInt32 r, SInt32 b)
{
    // A Rect stores top, left, bottom, right, hence the changed order.
    return Rect{static_cast<SInt16>(t), static_cast<SInt16>(l), static_cast<SInt16>(b), static_cast<SInt16>(r)};
}

void texteDefaut(char *tampon, std::size_t taille, SInt16 valeur)
{
    Str255 mot;
    GetIndString(mot, kListeMots, kMotDefaut);
    char c[256];
    // A Str255 keeps its length, at most 255, in its first byte, so the 256 bytes of c also hold
    // the closing zero.
    std::memcpy(c, mot + 1, mot[0]);
    c[mot[0]] = '\0';
    std::snprintf(tampon, taille, "%s :%d Pt", c, valeur);
}

void dessinerTextes(SizeWind *s)
{
    const Rect r = portRect(s->window);
    Str255 titre;
    GetIndString(titre, kListeMots, kMotTitre);
    TextFont(0);
    TextSize(12);
    // The baseline lies 4 above the bottom of part 2 in CsGetRect; the positions drawn here must
    // follow that layout if it changes.
    MoveTo(12, 23 - 4);
    DrawString(titre);
    RGBColor avant;
    GetForeColor(&avant);
    const RGBColor gris{0x8000, 0x8000, 0x8000};
    RGBForeColor(&gris);
    MoveTo(12, 26);
    LineTo(static_cast<SInt16>(r.right - 12), 26);
    RGBForeColor(&avant);
    if (g_pict) {
        const Rect p = CsGetRect(s->window, 4);
        DrawPicture(g_pict, &p);
    }
    Point taille{0, 0};
    CfGetTaille(&taille, s->type);
    TextFont(DiGetSmallFontID());
    TextSize(DiGetSmallFontSize());
    char ligne[300];
    texteDefaut(ligne, sizeof ligne, taille.h);
    // The default width goes under the width field and the default height under the height field,
    // with baselines one above the bottoms of parts 6 and 8.
    DiDrawText(12, 113 - 1, ligne);
    texteDefaut(ligne, sizeof ligne, taille.v);
    DiDrawText(85, 71 - 1, ligne);
    TextFont(0);
    TextSize(12);
}

void redessiner(SizeWind *s)
{
    if (!s) {
        TxPutErrorMessage("Cs ReDraw:pSizeWind==NULL");
        return;
    }
    dessinerTextes(s);
    for (DiTE f : {s->largeur, s->hauteur}) {
        if (!f)
            continue;
        DiTEUpdate(f);
        // The active border needs both the chosen field and the active window, so an inactive
        // window shows neither field as active.
        DiTEDrawBorder(f, (f == s->largeur ? kChampLargeur : kChampHauteur) == s->actif && g_actif == s);
    }
    if (ControlHandle ok = SqControleDeReference(s->window, 1))
        DiButtonDrawBorder(ok, g_actif == s, true);
    DrawControls(s->window);
}

DiTE champActif(SizeWind *s)
{
    return s->actif == kChampLargeur ? s->largeur : s->hauteur;
}

void choisirChamp(SizeWind *s, SInt32 champ)
{
    if (s->actif == champ)
        return;
    // The old field is fetched and deactivated before actif changes, because champActif reads
    // actif.
    DiTE ancien = champActif(s);
    if (ancien) {
        DiTEActivate(ancien, false);
        DiTEDrawBorder(ancien, false);
    }
    s->actif = champ;
    DiTE nouveau = champActif(s);
    if (nouveau) {
        DiTEActivate(nouveau, true);
        DiTEDrawBorder(nouveau, true);
    }
}

// Replaces the whole text of a field: 120 becomes "120 Pt", and -1 leaves it empty. CsExtractValue
// reads the number back because strtoll stops at the space.
void remplir(DiTE f, SInt16 valeur)
{
    TEHandle te = DiTEGetTE(f);
    if (!te)
        return;
    TESetSelect(0, (*te)->teLength, te);
    TEDelete(te);
    if (valeur != -1) {
        char texte[32];
        const int n = std::snprintf(texte, sizeof texte, "%d Pt", valeur);
        TEInsert(texte, n, te);
    }
    // Selecting everything lets the first typed character replace the value.
    TESetSelect(0, (*te)->teLength, te);
}

// Called for the selected objects by FeParcoursSelect; vListe carries the address of the caller's
// vector. Each object joins the record of its type, which is created for the first object of that
// type. It answers 0 even when an object is skipped.
std::intptr_t grouper(void *donnee, std::intptr_t vListe, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t)
{
    Objet objet = static_cast<Objet>(donnee);
    auto *groupes = reinterpret_cast<std::vector<SizeWind *> *>(vListe);
    // These objects take no typed size; if nothing else is selected, the vector stays empty and
    // CsInfo reports it.
    if (ObTexte(objet) || ObPI(objet) || ObIsArc(objet) || ObHasAutomaticSize(objet))
        return 0;
    TypeObjet *type = ObGetTypeObjet(objet);
    SizeWind *s = nullptr;
    for (SizeWind *g : *groupes)
        if (g->type == type)
            s = g;
    if (!s) {
        if (!SqIsMemoryAvailable())
            return 0;
        s = static_cast<SizeWind *>(std::calloc(1, sizeof(SizeWind)));
        if (!s || !(s->objets = CreerListe())) {
            std::free(s);
            TxPutErrorMessage("Cs NewInfo:MyCALLOC==NULL");
            return 0;
        }
        // Must agree with ouvrir, which activates the height field at the end.
        s->actif = kChampHauteur;
        s->type = type;
        groupes->push_back(s);
    }
    AjoutFinListe(s->objets, objet);
    return 0;
}

// Frees the list and the record only. The fields and the window, if created, must be disposed of
// first, as CsDispose does.
void libererRecord(SizeWind *s)
{
    if (s->objets) {
        ViderListe(s->objets);
        DetruireListe(s->objets);
    }
    std::free(s);
}

void CsMouse(Point *pt, UInt32 quand, EventModifiers modifiers);
void CsKey(SInt16 caractere, EventModifiers modifiers, std::uintptr_t message, UInt32 quand);
void CsUpdate(UInt8 redimensionne);
void CsClose(EventModifiers modifiers);
void CsDispose();
void CsIdle();
void CsActivate(WindowPtr w, Boolean actif);

void ouvrir(SizeWind *s, Feuille *feuille)
{
    s->feuille = feuille;
    Str255 titre;
    CfGetNomExterneType(titre, s->type);
    Rect r = g_defaut;
    // Further windows are shifted by 8 from the one at the head of the list: from top 78, left 74
    // the next opens at top 86, left 82.
    if (g_fenetres && ListePremier(g_fenetres)) {
        SizeWind *premier = static_cast<SizeWind *>(ListePremier(g_fenetres));
        r = SqGetWindowGlobalRect(premier->window);
        OffsetRect(&r, 8, 8);
    }
    WindowPtr w = nullptr;
    const OSErr err = NewWindowReference(&w, &r, titre, false, kGenreTaille, reinterpret_cast<WindowPtr>(-1), 0,
                                         CsActivate);
    if (err != noErr || !w) {
        SqErreurNombre("Cs NewInfo:New WindowReference err = ", err);
        // The record is not yet in g_fenetres and has no window, so it is freed directly.
        libererRecord(s);
        return;
    }
    s->window = w;
    SqAddWindow(w, CsMouse, CsKey, CsUpdate, CsClose, CsDispose, CsIdle, true);
    Rect grandir;
    SqEnvGetGrowRect(&grandir);
    // For grow limits the Rect means minimum height, minimum width, maximum height, maximum width,
    // not a place on the screen.
    const Rect limites{kHauteurMin, kLargeurMin, static_cast<SInt16>(grandir.bottom - grandir.top),
                       static_cast<SInt16>(grandir.right - grandir.left)};
    SqSetGrow(w, &limites);
    if (!g_fenetres)
        g_fenetres = CreerListe();
    // The record must be listed with its window set before callbacks run, since they look it up in
    // g_fenetres.
    AjoutListe(g_fenetres, s);

    GrafPtr port;
    GetPort(&port);
    SetPort(w);
    DiTEParam param;
    DiTEInitParam(&param);
    const Rect rl = CsGetRect(w, 5);
    const Rect rh = CsGetRect(w, 7);
    s->largeur = DiTENew(w, &rl, &param);
    s->hauteur = DiTENew(w, &rh, &param);
    if (!s->largeur || !s->hauteur) {
        TxPutErrorMessage("Cs NewInfo:Di TENew Attribute==NULL");
        SetPort(port);
        return;
    }
    DiTESetOneLine(s->largeur, true);
    DiTESetOneLine(s->hauteur, true);

    Str255 mot;
    GetIndString(mot, kListeMots, kMotCancel);
    Rect rc = CsGetRect(w, 10);
    // Cancel is created before OK so that OK heads the control list, the order CsGetWindowPart
    // expects.
    ControlHandle annuler = DiButtonNew(w, &rc, mot, false);
    if (!annuler) {
        TxPutErrorMessage("Cs OpenSizeWind:NewControl ControlPushButton Cancel is NULL");
        SetPort(port);
        return;
    }
    // References 1 for OK and 2 for Cancel are what CsMouse, CsKey and CsGetWindowPart use to tell
    // the buttons apart.
    SetControlReference(annuler, 2);
    GetIndString(mot, kListeMots, kMotOK);
    Rect ro = CsGetRect(w, 9);
    ControlHandle ok = DiButtonNew(w, &ro, mot, true);
    if (!ok) {
        TxPutErrorMessage("Cs OpenSizeWind:NewControl ControlPushButton Ok is NULL");
        SetPort(port);
        return;
    }
    SetControlReference(ok, 1);

    bool premier = true;
    for (void *p : ListeCopie(s->objets)) {
        Rect o;
        ObGetRect(&o, static_cast<Objet>(p));
        const SInt16 lw = static_cast<SInt16>(o.right - o.left);
        const SInt16 lh = static_cast<SInt16>(o.bottom - o.top);
        // The first object gives the common extents and any difference turns them into -1. Widths
        // 40, 60, 40 give 40, then -1, and the last 40 differs from -1 and leaves it there.
        if (premier) {
            s->largeurCommune = lw;
            s->hauteurCommune = lh;
            premier = false;
        } else {
            if (lw != s->largeurCommune)
                s->largeurCommune = -1;
            if (lh != s->hauteurCommune)
                s->hauteurCommune = -1;
        }
    }
    remplir(s->largeur, s->largeurCommune);
    remplir(s->hauteur, s->hauteurCommune);
    SqShowWindow(w);
    SqSelectWindow(w);
    // CsActivate changes the port itself, so it is set again before the fields are drawn.
    SetPort(w);
    DiTEActivate(s->hauteur, true);
    DiTEDrawBorder(s->largeur, false);
    DiTEDrawBorder(s->hauteur, true);
    DrawControls(w);
    SetPort(port);
}

void fermerInfo(SizeWind *s)
{
    if (!s) {
        TxPutErrorMessage("Cs CloseInfo:pSizeWind==NULL");
        return;
    }
    // The window is read first because CsDispose frees the record; callers must not use s after
    // this call.
    WindowPtr w = s->window;
    if (DiTE f = champActif(s))
        DiTEActivate(f, false);
    SqCloseWindow(w);
    SqRmveWind(w);
}

void fermerFeuille(Feuille *feuille)
{
    for (SizeWind *s : fenetres())
        if (s->feuille == feuille)
            fermerInfo(s);
}

void CsMouse(Point *pt, UInt32 quand, EventModifiers modifiers)
{
    SizeWind *s = duPort();
    if (!s || !pt) {
        TxPutErrorMessage("Cs Mouse:pSizeWind==NULL");
        return;
    }
    if (!s->largeur) {
        TxPutErrorMessage("Cs Mouse pDiTEH==NULL");
        return;
    }
    if (!s->hauteur) {
        TxPutErrorMessage("Cs Mouse pDiTEV==NULL");
        return;
    }
    const Rect rl = CsGetRect(s->window, 5);
    const Rect rh = CsGetRect(s->window, 7);
    if (PtInRect(*pt, &rl)) {
        // The field becomes active before it receives the click, so the click acts on the field
        // that keys will go to.
        choisirChamp(s, kChampLargeur);
        DiTEClick(s->largeur, *pt, quand, modifiers);
        return;
    }
    if (PtInRect(*pt, &rh)) {
        choisirChamp(s, kChampHauteur);
        DiTEClick(s->hauteur, *pt, quand, modifiers);
        return;
    }
    const SRefCon bouton = DiButtonClick(s->window, *pt, quand, modifiers);
    if (bouton == 1) {
        // Saving comes before closing, because it reads the fields and the object list that go
        // with the window.
        CsSaveValues(s->window);
        fermerInfo(s);
    } else if (bouton == 2) {
        fermerInfo(s);
    }
}

void CsKey(SInt16 caractere, EventModifiers modifiers, std::uintptr_t, UInt32)
{
    SizeWind *s = duPort();
    if (!s) {
        TxPutErrorMessage("Cs Key:pSizeWind==NULL");
        return;
    }
    DiTE f = champActif(s);
    if (!f)
        return;
    switch (DiTEDialogKeyDown(f, caractere, modifiers)) {
    case kDiKeyEnter:
        DiButtonClickSimul(s->window, 1);
        CsSaveValues(s->window);
        fermerInfo(s);
        break;
    case kDiKeyEscape:
        DiButtonClickSimul(s->window, 2);
        fermerInfo(s);
        break;
    case kDiKeyTab:
    case kDiKeyShiftTab:
        // With two fields, Tab and Shift-Tab both lead to the other one.
        choisirChamp(s, s->actif == kChampLargeur ? kChampHauteur : kChampLargeur);
        break;
    default:
        break;
    }
}

void CsUpdate(UInt8)
{
    SizeWind *s = duPort();
    if (!s) {
        TxPutErrorMessage("Cs Update:pSizeWind==NULL");
        return;
    }
    const Rect r = portRect(s->window);
    ClipRect(&r);
    redessiner(s);
}

void CsClose(EventModifiers modifiers)
{
    SizeWind *s = duPort();
    if (!s) {
        TxPutErrorMessage("Cs Close:pSizeWind==NULL");
        return;
    }
    // With the option key, the windows of the same sheet close together; the sheet is passed by
    // value, so it outlives this record.
    if (modifiers & kOption)
        fermerFeuille(s->feuille);
    else
        fermerInfo(s);
}

void CsDispose()
{
    SizeWind *s = duPort();
    if (!s) {
        TxPutErrorMessage("Cs Dispose:pSizeWind==NULL");
        return;
    }
    // The order matters: the record leaves the list before the count is taken, the window's place
    // is read while the window still exists, the fields go before their window, and the record is
    // freed last.
    EnleveElementSiExiste(g_fenetres, s);
    if (NbElementListe(g_fenetres) == 0)
        g_defaut = SqGetWindowGlobalRect(s->window);
    if (s->largeur)
        DiTEDispose(&s->largeur);
    if (s->hauteur)
        DiTEDispose(&s->hauteur);
    if (g_actif == s)
        g_actif = nullptr;
    SqDisposeWindow(s->window);
    libererRecord(s);
}

void CsIdle()
{
    SizeWind *s = duPort();
    if (!s) {
        TxPutErrorMessage("Cs Idle:pSizeWind==NULL");
        return;
    }
    DiTEIdle(champActif(s));
}

void CsActivate(WindowPtr w, Boolean actif)
{
    SizeWind *s = deLaFenetre(w);
    if (!s) {
        TxPutErrorMessage("Cs Activate:pSizeWind==NULL");
        return;
    }
    GrafPtr port;
    GetPort(&port);
    SetPort(w);
    // A deactivation clears g_actif only if it still names this window. If B is activated before
    // A's deactivation arrives, B stays the active one.
    g_actif = actif ? s : (g_actif == s ? nullptr : g_actif);
    if (DiTE f = champActif(s))
        DiTEActivate(f, actif);
    for (DiTE f : {s->largeur, s->hauteur})
        if (f)
            DiTEDrawBorder(f, actif && f == champActif(s));
    if (ControlHandle ok = SqControleDeReference(w, 1))
        DiButtonDrawBorder(ok, actif, true);
    DrawControls(w);
    // After an activation the port stays on this window; after a deactivation the former port
    // comes back.
    if (!actif)
        SetPort(port);
}

} // namespace

/* ---- Values ------------------------------------------------------------------- */

void CsSaveValues(WindowPtr w)
{
    SizeWind *s = deLaFenetre(w);
    if (!s) {
        TxPutErrorMessage("Cs SaveValues:pSizeWind==NULL");
        return;
    }
    if (!s->largeur) {
        TxPutErrorMessage("Cs SaveValues:pDiTEH==NULL");
        return;
    }
    if (!s->hauteur) {
        TxPutErrorMessage("Cs SaveValues:pDiTEV==NULL");
        return;
    }
    // Width first, then height. Both fields are checked before an object is touched, so one
    // refused value leaves the sizes as they were.
    SInt32 valeurs[2];
    bool invalide = false;
    DiTE champs[2] = {s->largeur, s->hauteur};
    for (int i = 0; i < 2; ++i) {
        TEHandle te = DiTEGetTE(champs[i]);
        Boolean valide = false;
        // CsExtractValue receives a bare pointer into the text, so the handle must not move while
        // it reads.
        HLock((*te)->hText);
        valeurs[i] = CsExtractValue(*(*te)->hText, (*te)->teLength, &valide);
        HUnlock((*te)->hText);
        if (!valide) {
            invalide = true;
            TESetSelect(0, (*te)->teLength, te);
            TEDelete(te);
        }
    }
    if (invalide) {
        SqSysBeep(2);
        TxPutErrorMessage("Incorrect value specified, choose an empty value or a value between 2 and 10000.");
        return;
    }
    const SInt32 W = valeurs[0];
    const SInt32 H = valeurs[1];
    // Nothing to do when the values equal those shown at opening or both fields are empty. A mixed
    // width left empty with an unchanged height of 30 compares as -1 and 30 and stops here.
    if ((W == s->largeurCommune && H == s->hauteurCommune) || (W == -1 && H == -1))
        return;
    Fichier *fichier = s->feuille ? FeGetFichier(s->feuille) : nullptr;
    // The loop runs over a copy because each object is taken out of s->objets on the way.
    for (void *p : ListeCopie(s->objets)) {
        Objet objet = static_cast<Objet>(p);
        EnleveElementSiExiste(s->objets, objet);
        Rect r;
        ObGetRect(&r, objet);
        Rect n = r;
        const SInt16 w0 = static_cast<SInt16>(r.right - r.left);
        const SInt16 h0 = static_cast<SInt16>(r.bottom - r.top);
        // An empty field gives -1 and leaves that extent alone. From 40 to 60 the inset is -10, so
        // each side moves out by 10 and the centre stays. An odd difference is rounded: from 41 to
        // 60 the inset is also -10 and the width becomes 61.
        if (W != -1 && W != w0)
            InsetRect(&n, CsInsetOf(w0, static_cast<SInt16>(W)), 0);
        if (H != -1 && H != h0)
            InsetRect(&n, 0, CsInsetOf(h0, static_cast<SInt16>(H)));
        if (n.left != r.left || n.top != r.top || n.right != r.right || n.bottom != r.bottom) {
            // The movement of the top left corner, v first: a left side going from 100 to 90 gives
            // h = -10.
            const Point decalage{static_cast<SInt16>(n.top - r.top), static_cast<SInt16>(n.left - r.left)};
            EsChangePosSize(ObGetFeuille(objet), objet, n.left, n.top, n.right, n.bottom, decalage);
        }
    }
    if (fichier)
        FiModifEsthe(fichier);
}

/* ---- The module's entry points ----------------------------------------------------- */

void CsInit()
{
    // Both tests keep the list and picture already there if this is called again.
    if (!g_fenetres)
        g_fenetres = CreerListe();
    SqResizeWithinBoundsRect(&g_defaut);
    if (!g_pict) {
        Handle h = reinterpret_cast<Handle>(GetPicture(kPictTaille));
        if (h) {
            // The picture is made unpurgeable and detached, so it no longer depends on its
            // resource file staying open.
            HNoPurge(h);
            DetachResource(h);
            // ResError tells about the latest Resource Manager call, so it is read straight after
            // DetachResource.
            if (const OSErr err = ResError(); err != noErr)
                SqErreurNombre("Cs Init:ReleaseResource PICT: ", err);
            g_pict = reinterpret_cast<PicHandle>(h);
        }
    }
}

void CsInfo(Feuille *feuille)
{
    if (!feuille)
        return;
    std::vector<SizeWind *> groupes;
    FeParcoursSelect(feuille, grouper, reinterpret_cast<std::intptr_t>(&groupes));
    if (groupes.empty()) {
        TxPutErrorMessage("Sorry, Lorvo cannot resize this/these object(s).");
        return;
    }
    // Each record passes to ouvrir, which frees it if no window can be made and otherwise lists it
    // in g_fenetres; the vector owns nothing.
    for (SizeWind *s : groupes)
        ouvrir(s, feuille);
}

Boolean CsInfoFront()
{
    return g_actif != nullptr;
}

Rect CsGetRect(WindowPtr w, SInt16 partie)
{
    // The rectangles are local to the window. Parts 2 and 3 stretch with its width, 4 to 8 are
    // fixed, and the buttons 9 and 10 follow the bottom right corner: in a window 296 by 117, OK
    // spans 205 to 278 across and 79 to 99 down. An unknown part gives an empty rectangle.
    const Rect r = w ? portRect(w) : Rect{0, 0, 0, 0};
    switch (partie) {
    case 2: return rectLTRB(12, 7, r.right - 12, 23);
    case 3: return rectLTRB(12, 26, r.right - 12, 27);
    case 4: return rectLTRB(12, 38, 66, 76);
    case 5: return rectLTRB(12, 80, 66, 100);
    case 6: return rectLTRB(12, 103, 82, 113);
    case 7: return rectLTRB(85, 38, 139, 58);
    case 8: return rectLTRB(85, 61, 155, 71);
    case 9: return rectLTRB(r.right - 91, r.bottom - 38, r.right - 18, r.bottom - 18);
    case 10: return rectLTRB(r.right - 182, r.bottom - 38, r.right - 109, r.bottom - 18);
    default: return Rect{0, 0, 0, 0};
    }
}

SInt16 CsGetWindowPart(Rect *rect, WindowPtr w, Point pt)
{
    // The answer 1 means no particular part, and is also given for a window that is not the active
    // one; rect is then left untouched.
    if (!g_actif || g_actif->window != w)
        return 1;
    for (SInt16 partie = 2; partie <= 8; ++partie) {
        const Rect r = CsGetRect(w, partie);
        if (PtInRect(pt, &r)) {
            if (rect)
                *rect = r;
            return partie;
        }
    }
    ControlHandle premier = reinterpret_cast<WindowPeek>(w)->controlList;
    /* The list holds the newest control first: OK, then Cancel. */
    if (premier && GetControlReference(premier) == 1) {
        const Rect r = CsGetRect(w, 9);
        if (PtInRect(pt, &r)) {
            if (rect)
                *rect = r;
            return 9;
        }
        // Cancel is looked for only behind an OK button at the head of the list, so the creation
        // order in ouvrir matters here.
        ControlHandle suivant = (*premier)->nextControl;
        if (suivant && GetControlReference(suivant) == 2) {
            const Rect rc = CsGetRect(w, 10);
            if (PtInRect(pt, &rc)) {
                if (rect)
                    *rect = rc;
                return 10;
            }
        } else {
            TxPutErrorMessage("Cs GetWindowPart:IfInControlCancel");
        }
    } else if (premier) {
        TxPutErrorMessage("Cs GetWindowPart:IfInControlOK");
    }
    return 1;
}

// Answers whether there was an active change-size window to close. With tous, the other windows of
// its sheet close too.
Boolean CsDoClose(Boolean tous)
{
    if (!g_actif)
        return false;
    if (tous)
        fermerFeuille(g_actif->feuille);
    else
        fermerInfo(g_actif);
    return true;
}

void CsClosePage(Feuille *feuille)
{
    fermerFeuille(feuille);
}

// Takes a deleted object out of the window that lists it, so a later save does not reach it. The
// window closes when its last object goes; a list already emptied by CsSaveValues does not match
// and closes nothing here.
static void csDeleteObject(Objet objet)
{
    for (SizeWind *s : fenetres()) {
        if (!s->objets || !EnleveElementSiExiste(s->objets, objet))
            continue;
        if (NbElementListe(s->objets) == 0)
            fermerInfo(s);
        return;
    }
}

namespace {

// The constant exists so that its initialisation puts csDeleteObject into the model's hooks at
// start-up; its value is not read here.
[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.CsDeleteObject = csDeleteObject;
});

} // namespace
