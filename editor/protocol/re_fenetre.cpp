/* Result windows: one small window per answer that recorded objects. It
 * shows one result set at a time (the shown set) with its name, its trace
 * and a status line for going to the previous, next, first sub- and parent
 * set; showing a set highlights its objects in the model view that
 * received the answer, each sibling set in a colour of its own. */
#include "editor/protocol/re_resultats.h"

#include "editor/protocol/connexion.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/resultats.h"

#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/liste.h"
#include "editor/model/objet.h"
#include "editor/model/pstring.h"
#include "editor/shell/dite.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq.h"
#include "editor/shell/tools.h"
#include "editor/shell/widgets.h"
#include "editor/shell/winref.h"

#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/TextEdit.h>
#include <mac/TextUtils.h>

#include <cstring>
#include <string>

namespace {

constexpr SInt16 kStrMessages = 4;
constexpr SInt16 kStrTitre = 23;
constexpr SInt16 kCouleursMax = 10;     /* siblings that still get a colour each */
// Below this many bits per pixel in the view, ReEnCouleur refuses the sibling colours and objects
// are only selected.
constexpr SInt16 kProfondeurMin = 8;
constexpr SInt16 kHautStatut = 13;      /* the status line's height as drawn */
constexpr SInt16 kHautClic = 11;        /* ... and as clicks see it */
constexpr EventModifiers kMajuscule = 0x200;
constexpr UInt32 kGenreFenetre = kSqClassFloating | kSqAttrCloseBox | kSqAttrGrowBox;

// Indexed by a set's position minus one, so the table must keep as many entries as kCouleursMax
// says.
constexpr RGBColor kCouleurs[kCouleursMax] = {
    {40000, 0, 65535}, {0, 40000, 0},   {65535, 40000, 0}, {0, 0, 54272},     {50000, 50000, 0},
    {65535, 0, 0},     {0, 65535, 0},   {62167, 2134, 34028}, {577, 43860, 60159}, {0, 65535, 40000},
};
constexpr RGBColor kMagenta = {65535, 0, 65535};
constexpr RGBColor kNoir = {0, 0, 0};
constexpr RGBColor kBlanc = {65535, 65535, 65535};
constexpr RGBColor kGrisMoyen = {32768, 32768, 32768};

// Takes top, left, bottom, right, the field order of a Rect, whereas SetRect wants left, top,
// right, bottom. Swapping two arguments at a call compiles without complaint.
Rect rectTLBR(SInt16 t, SInt16 l, SInt16 b, SInt16 r)
{
    Rect x;
    SetRect(&x, l, t, r, b);
    return x;
}

void colorer(Objet o, const RGBColor &c)
{
    ObSetRGBFore(o, c.red, c.green, c.blue);
}

/* The object highlighted in the view: coloured and selected. */
void mettreEnValeur(Fenetre *vue, Objet o, const RGBColor *c)
{
    // A null colour leaves the object in the colour it has; it is then told apart by its selection
    // alone.
    if (c)
        colorer(o, *c);
    FnSelectObject(vue, o);
}

/* The object out of the display: black again, unselected or redrawn. */
void oter(Fenetre *vue, Objet o)
{
    // The colour goes back to black before the unselect or the redraw, so that what is drawn next
    // already uses it.
    colorer(o, kNoir);
    if (ObGetSel(o))
        FnUnselectObject(vue, o);
    else
        FnMAJ(vue, o, 4);
}

void oterEnsemble(Fenetre *vue, ReEnsemble *e)
{
    if (!vue || !e)
        return;
    // The walk runs over a copy of the list, here as in the other loops, so calls made on an
    // object may change the list without upsetting the iteration.
    for (Objet o : ListeCopieDe<Objet>(e->ro))
        oter(vue, o);
    for (Objet o : ListeCopieDe<Objet>(e->rm))
        oter(vue, o);
}

/* The set's saved MT lines fed to the reception chain again; in reverse
 * they undo what they did. */
void rejouerMT(Fenetre *vue, ReEnsemble *e, bool inverse)
{
    if (!e || NbElementListe(e->mt) == 0)
        return;
    MContext c;
    // The context is initialised even without a view; McInitMContextFull then ties it to the view
    // when there is one.
    McInitMContext(&c);
    if (vue)
        McInitMContextFull(&c, vue);
    // Both globals are saved, set for the replay and put back afterwards. An early exit added
    // between here and the end would leave later commands marked as coming from the results, or
    // applied in reverse.
    const SInt16 source = g_CommandFrom;
    const UInt8 sens = g_ReverseApply;
    g_CommandFrom = kFromResults;
    g_ReverseApply = inverse ? 1 : 0;
    for (void *p : ListeCopie(e->mt)) {
        const char *ligne = static_cast<const char *>(p);
        (void)DaReceptionMessage(&c, ligne, static_cast<SInt32>(std::strlen(ligne)));
    }
    g_ReverseApply = sens;
    g_CommandFrom = source;
}

void texteDans(const std::string &t, const Rect &r, SInt16 alignement)
{
    TETextBox(t.data(), static_cast<SInt32>(t.size()), &r, alignement);
}

// A Pascal string holds its length in byte 0 and has no terminator: for the bytes 3,'a','b','c'
// this copies three characters starting at p + 1.
std::string enC(ConstStr255Param p)
{
    return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

// Frees a set with its whole subtree. The set must not be null, and the list that holds it is not
// touched: the caller empties that one, as the recursion below and ReDispose do. The view may be
// null, in which case nothing is taken off the display.
void libererEnsemble(Fenetre *vue, ReEnsemble *e)
{
    oterEnsemble(vue, e);
    /* A list is destroyed only empty: each is emptied first, or it would
     * stay behind with its cells. */
    ViderListe(e->ro);
    DetruireListe(e->ro);
    ViderListe(e->rm);
    DetruireListe(e->rm);
    // The set owns its saved lines as memory blocks, so they are freed one by one. The objects in
    // ro and rm are only referred to and stay alive.
    for (void *p : ListeCopie(e->mt))
        DisposePtr(static_cast<Ptr>(p));
    ViderListe(e->mt);
    DetruireListe(e->mt);
    for (ReEnsemble *s : ListeCopieDe<ReEnsemble *>(e->sous))
        libererEnsemble(vue, s);
    ViderListe(e->sous);
    DetruireListe(e->sous);
    delete e;
}

} // namespace

/* ---- Sets ------------------------------------------------------------------ */

Liste *ReFreres(ReReponse *reponse, ReEnsemble *ensemble)
{
    // Without a set, the answer's top-level list is meant. A set without a parent also needs a
    // non-null answer, since its siblings are found there.
    if (!ensemble)
        return reponse ? reponse->ensembles : nullptr;
    return ensemble->pere ? ensemble->pere->sous : reponse->ensembles;
}

// Counts the set itself and its ancestors: null gives 0, a top-level set 1, a subset of it 2.
SInt16 ReNiveau(ReEnsemble *ensemble)
{
    SInt16 n = 0;
    for (ReEnsemble *e = ensemble; e; e = e->pere)
        n++;
    return n;
}

// Positions count from 1. Position 1 gives the first colour and 10 the last; 0 or 11 falls outside
// the table and gives black.
RGBColor ReCouleurPosition(SInt16 position)
{
    if (position < 1 || position > kCouleursMax)
        return kNoir;
    return kCouleurs[position - 1];
}

Boolean ReEnCouleur(ReReponse *reponse, ReEnsemble *ensemble)
{
    if (!reponse || !reponse->vue)
        return false;
    // The limit holds for the sibling group as a whole: with 10 siblings each has its colour, with
    // 11 none is coloured, not even the first ten.
    return FnGetPixelSize(reponse->vue) >= kProfondeurMin &&
           NbElementListe(ReFreres(reponse, ensemble)) <= kCouleursMax;
}

ReReponse *ReChercheReponse(WindowPtr fenetre)
{
    if (!fenetre) {
        TxPutErrorMessage("ReChercheReponse:windowPtr==NULL");
        return nullptr;
    }
    for (ReReponse *r : ListeCopieDe<ReReponse *>(ReGetReponses()))
        if (r->fenetre == fenetre)
            return r;
    return nullptr;
}

/* ---- Showing a set ------------------------------------------------------- */

void ReAfficheEnsemble(ReReponse *reponse, ReEnsemble *ensemble)
{
    // The set that gets displayed is the answer's courant. The parameter only chooses whose
    // siblings are counted when deciding on colours; null means those of courant itself.
    if (!reponse || !reponse->courant)
        return;
    Fenetre *vue = reponse->vue;
    if (!vue) {
        TxPutErrorMessage("ReAfficheEnsemble:hFenetreResultat==NULL");
        return;
    }
    GrafPtr port = nullptr;
    GetPort(&port);
    FnSelectWindow(vue);
    FnSetPort(vue);
    ReEnsemble *montre = reponse->courant;
    const RGBColor couleur = ReCouleurPosition(static_cast<SInt16>(montre->position));
    const bool enCouleur = ReEnCouleur(reponse, ensemble ? ensemble : montre);
    for (Objet o : ListeCopieDe<Objet>(montre->ro))
        mettreEnValeur(vue, o, enCouleur ? &couleur : nullptr);
    // These objects are magenta whatever the depth or the number of siblings. They come second, so
    // an object found in both lists ends up magenta.
    for (Objet o : ListeCopieDe<Objet>(montre->rm))
        mettreEnValeur(vue, o, &kMagenta);
    // Saved lines are replayed only while ReGetEnsembleCourant gives no set; otherwise a trace on
    // the console stands in for the replay. The undo paths in ReActiveReponse and ReMouse test the
    // same condition.
    if (!ReGetEnsembleCourant())
        rejouerMT(vue, montre, false);
    else
        AfficheC("ReAfficheEnsemble et g_Ensemble");
    SetPort(port);
}

// The order of the answers' list says which one is active: the first. Activating moves the answer
// to the front, deactivating to the end, so with A, B, C deactivating A gives B, C, A. An answer
// that is not in the list is ignored. The display in the model view then follows the new state.
void ReActiveReponse(ReReponse *reponse, Boolean actif)
{
    Liste *reponses = ReGetReponses();
    if (!reponse || !ChercheElement(reponses, reponse))
        return;
    EnleveElement(reponses, reponse);
    if (actif)
        (void)AjoutListe(reponses, reponse);
    else
        (void)AjoutFinListe(reponses, reponse);
    // Redrawn only after the move, because ReUpdateReponse compares the answer with the head of
    // the list to choose the active look.
    ReUpdateReponse(reponse);
    ReEnsemble *montre = reponse->courant;
    if (!montre || montre == ReGetEnsembleCourant())
        return;
    if (actif) {
        ReAfficheEnsemble(reponse, montre);
        return;
    }
    // The reverse of ReAfficheEnsemble: objects go back to black, the view's selection is emptied
    // and the saved lines are undone.
    oterEnsemble(reponse->vue, montre);
    if (reponse->vue)
        FnViderSelection(reponse->vue);
    if (!ReGetEnsembleCourant())
        rejouerMT(reponse->vue, montre, true);
}

/* ---- The window ------------------------------------------------------------ */

void ReFenetreResultat(ReReponse *reponse)
{
    if (!reponse)
        return;
    // An answer has at most one window; a second call merely redraws it.
    if (reponse->fenetre) {
        ReUpdateReponse(reponse);
        return;
    }
    Rect limites;
    SqEnvGetGrowRect(&limites);
    // A window of 250 by 100, 25 in from the right and bottom limits before the shift below.
    Rect r = rectTLBR(static_cast<SInt16>(limites.bottom - 125), static_cast<SInt16>(limites.right - 275),
                      static_cast<SInt16>(limites.bottom - 25), static_cast<SInt16>(limites.right - 25));
    // Windows are staggered by 10 per answer in the list, starting over after eight: 1 answer
    // gives 0, 3 give 20, 8 give 70 and 9 give 0 again.
    const SInt16 decalage = static_cast<SInt16>(10 * ((NbElementListe(ReGetReponses()) - 1) % 8));
    OffsetRect(&r, decalage, decalage);
    Str255 titre;
    titre[0] = 0;
    GetIndString(titre, kStrMessages, kStrTitre);
    WindowPtr w = nullptr;
    const OSErr err = NewWindowReference(&w, &r, titre, false, kGenreFenetre, reinterpret_cast<WindowPtr>(-1), 0,
                                         ReActivate);
    if (err != noErr || !w) {
        TxPutErrorMessage("Re FenetreResultat:New WindowReference error");
        return;
    }
    // Recorded before the window is registered and shown, because the window procedures find their
    // answer by comparing this field.
    reponse->fenetre = w;
    SqAddWindow(w, ReMouse, nullptr, ReUpdate, ReClose, ReClobber, nullptr, false);
    Rect grandir = rectTLBR(60, 150, limites.bottom, limites.right);
    SqSetGrow(w, &grandir);
    // The answer that was active leaves the display first, so its highlights and replayed lines
    // are undone before the new answer applies its own.
    ReReponse *premiere = static_cast<ReReponse *>(ListePremier(ReGetReponses()));
    if (premiere && premiere != reponse)
        ReActiveReponse(premiere, false);
    SqSelectWindow(w);
    SqShowWindow(w);
    ReActiveReponse(reponse, true);
}

void ReUpdateReponse(ReReponse *reponse)
{
    if (!reponse) {
        TxPutErrorMessage("Re UpdateReponse:hReponse==NULL");
        return;
    }
    WindowPtr w = reponse->fenetre;
    if (!w) {
        // At stage 128 a missing window is passed over without a message.
        if (g_stage != 128)
            TxPutErrorMessage("Re UpdateReponse:(*hReponse)->wExt==NULL");
        return;
    }
    ReEnsemble *e = reponse->courant;
    if (!e)
        return;
    GrafPtr port = nullptr;
    GetPort(&port);
    SetPort(w);
    const Rect p = w->portRect;
    const SInt16 T = p.top, L = p.left, B = p.bottom, R = p.right;
    // Being first in the list decides the look: a black status line with white text when active, a
    // plain one under a thin rule with grey text when not.
    const bool actif = ListePremier(ReGetReponses()) == reponse;
    ClipRect(&p);

    RGBForeColor(&kNoir);
    RGBBackColor(&kBlanc);
    const Rect statut = rectTLBR(static_cast<SInt16>(B - kHautStatut), L, B, R);
    if (actif) {
        PaintRect(&statut);
    } else {
        EraseRect(&statut);
        MoveTo(L, static_cast<SInt16>(B - kHautStatut));
        LineTo(R, static_cast<SInt16>(B - kHautStatut));
    }

    TextFont(DiGetSmallFontID());
    TextSize(DiGetSmallFontSize());
    TextFace(1); /* bold */
    ForeColor(blueColor);
    // A set whose entier is 0 is headed by the answer's title, others by their own name.
    texteDans(enC(e->entier ? e->nom : reponse->titre), rectTLBR(T + 10, L + 10, T + 30, R - 10), teFlushDefault);

    if (actif) {
        RGBForeColor(&kBlanc);
        RGBBackColor(&kNoir);
    } else {
        RGBForeColor(&kGrisMoyen);
        RGBBackColor(&kBlanc);
    }
    Liste *freres = ReFreres(reponse, e);
    const SInt32 nbFreres = NbElementListe(freres);
    texteDans(std::to_string(ReNiveau(e)), rectTLBR(B - 12, L + 10, B - 2, R - 10), teFlushRight);
    // For the second of five siblings this reads "2/5"; the level is drawn at the right end of the
    // same line.
    texteDans(std::to_string(e->position) + "/" + std::to_string(nbFreres), rectTLBR(B - 12, L + 38, B - 2, L + 82),
              teCenter);

    TextFace(0);
    RGBBackColor(&kBlanc);
    // The trace's ink follows entier: 2 is a warning, 3 an error. A set at 0 also counts as an
    // error when the question's state is 6, the value of kQuEtatErrone.
    SInt16 niveau = kTxNiveauNormal;
    if (e->entier == 2)
        niveau = kTxNiveauWarning;
    else if (e->entier == 3 || (e->entier == 0 && reponse->etatQuestion == 6))
        niveau = kTxNiveauError;
    const RGBColor encre = TxGetCouleurNiveau(niveau);
    RGBForeColor(&encre);
    const Rect boite = rectTLBR(T + 25, L + 10, B - 14, R - 10);
    std::string trace = enC(e->trace);
    if (e->tronque)
        trace += " ...";
    // An empty trace would draw no text, so the box is erased to remove what an earlier set left
    // there.
    if (trace.empty())
        EraseRect(&boite);
    else
        texteDans(trace, boite, teFlushDefault);

    RGBForeColor(&kBlanc);
    // The four conditions say whether there is a previous sibling, a next one, a subset and a
    // parent. Clicks on previous and next wrap round at the ends all the same, see ReMouse.
    RmDrawStatus(w, e->position > 1, e->position < nbFreres, NbElementListe(e->sous) > 0, e->pere != nullptr);

    if (ReEnCouleur(reponse, e)) {
        const RGBColor c = ReCouleurPosition(static_cast<SInt16>(e->position));
        RGBForeColor(&c);
        // ReMouse tests nearly the same rectangle for clicks on the colour box; move both
        // together.
        const Rect carre = rectTLBR(B - 11, R - 40, B - 2, R - 28);
        PaintRect(&carre);
    }
    // Colours and font go back to their defaults while the window is still the port, before the
    // caller's port returns.
    RGBForeColor(&kNoir);
    RGBBackColor(&kBlanc);
    TextFont(0);
    TextSize(0);
    SetPort(port);
}

/* ---- Window procedures ----------------------------------------------------- */

namespace {

// The mouse, update, close and clobber procedures receive no window, so the answer is found
// through the current port. They must therefore be called with their own window as the port.
ReReponse *duPort(const char *message)
{
    GrafPtr port = nullptr;
    GetPort(&port);
    ReReponse *r = ReChercheReponse(port);
    if (!r)
        TxPutErrorMessage(message);
    return r;
}

void attendreRelache()
{
    // The system task runs during the wait, so the rest of the program is not stalled while the
    // button is held.
    while (StillDown())
        SqSystemTask();
}

/* Holding the button on the colour box shows each sibling in turn. */
void defilerFreres(ReReponse *r, ReEnsemble *montre)
{
    const std::vector<ReEnsemble *> freres = ListeCopieDe<ReEnsemble *>(ReFreres(r, montre));
    bool tenu = true;
    while (tenu && !freres.empty()) {
        for (ReEnsemble *s : freres) {
            const RGBColor c = ReCouleurPosition(static_cast<SInt16>(s->position));
            for (Objet o : ListeCopieDe<Objet>(s->ro))
                mettreEnValeur(r->vue, o, &c);
            // Each sibling stays for one double-click time. The button is looked at only after
            // that, so at least one sibling is shown in full and a release takes effect at the end
            // of the current one.
            const UInt32 fin = TickCount() + GetDblTime();
            while (TickCount() < fin)
                SqSystemTask();
            oterEnsemble(r->vue, s);
            if (!Button()) {
                tenu = false;
                break;
            }
        }
    }
}

} // namespace

void ReMouse(Point *local, UInt32, EventModifiers modifiers)
{
    ReReponse *r = duPort("ReMouse:hReponse==NULL");
    if (!r || !local)
        return;
    SqSelectWindow(r->fenetre);
    ReReponse *premiere = static_cast<ReReponse *>(ListePremier(ReGetReponses()));
    // A click in an inactive window swaps the answers: the old one is undone in the view before
    // this one is shown.
    if (premiere != r) {
        ReActiveReponse(premiere, false);
        ReActiveReponse(r, true);
    }
    if (r->vue)
        ClDesactivText(r->vue);
    // Ending the text edit may have closed the answer, so its pointer is looked up in the list
    // before it is used again. Anything that reads r must stay below this test.
    if (!ChercheElement(ReGetReponses(), r)) {
        Str255 t;
        StrPCCpy(t, "Sorry, you modify a text in the graph, the results may not be correct so I have closed the "
                    "result window.");
        SqAlert(t);
        return;
    }
    const Rect p = r->fenetre->portRect;
    const SInt16 L = p.left, B = p.bottom, R = p.right;
    ReEnsemble *avant = r->courant;
    const Point pt = *local;
    // A click above the status line prints the question and the traces of the top-level sets to
    // the console, then goes on to redisplay the same set.
    if (pt.v < B - kHautClic) {
        attendreRelache();
        AfficheC("------");
        AfficheC(enC(r->question).c_str());
        for (ReEnsemble *e : ListeCopieDe<ReEnsemble *>(r->ensembles))
            AfficheC(enC(e->trace).c_str());
    } else if (avant) {
        // These zones are in window coordinates and must agree with what the status line draws. A
        // click on the line outside all of them returns without any change.
        const Rect suivant = rectTLBR(B - kHautClic, L + 100, B, L + 116);
        const Rect precedent = rectTLBR(B - kHautClic, L + 4, B, L + 20);
        const Rect descendre = rectTLBR(B - kHautClic, L + 20, B, L + 36);
        const Rect monter = rectTLBR(B - kHautClic, L + 84, B, L + 100);
        const Rect carre = rectTLBR(B - kHautClic, R - 40, B - 2, R - 28);
        const std::vector<ReEnsemble *> freres = ListeCopieDe<ReEnsemble *>(ReFreres(r, avant));
        const std::size_t n = freres.size();
        // Turns the position, which counts from 1, into an index from 0; a position below 1 is
        // treated as the first.
        const std::size_t i = avant->position >= 1 ? avant->position - 1u : 0u;
        if (PtInRect(pt, &suivant)) {
            // Wraps from last to first: with three siblings at index 2, (2 + 1) % 3 is 0.
            if (n)
                r->courant = freres[(i + 1) % n];
        } else if (PtInRect(pt, &precedent)) {
            if (n)
                r->courant = freres[(i + n - 1) % n];
        } else if (PtInRect(pt, &descendre)) {
            if (ReEnsemble *s = static_cast<ReEnsemble *>(ListePremier(avant->sous)))
                r->courant = s;
            else
                SqSysBeep(2);
        } else if (PtInRect(pt, &monter)) {
            if (avant->pere)
                r->courant = avant->pere;
            else
                SqSysBeep(2);
        } else if (PtInRect(pt, &carre)) {
            if (ReEnCouleur(r, avant)) {
                defilerFreres(r, avant);
                ReUpdateReponse(r);
                return;
            }
        } else {
            return;
        }
    }
    if (!r->courant)
        return;
    // With Shift held, the previous set is left highlighted and its lines applied, so several sets
    // can be seen together. Otherwise it is undone before the new one is shown.
    if (!(modifiers & kMajuscule)) {
        oterEnsemble(r->vue, avant);
        if (r->vue)
            FnViderSelection(r->vue);
        if (!ReGetEnsembleCourant())
            rejouerMT(r->vue, avant, true);
    }
    ReAfficheEnsemble(r, avant);
    ReUpdateReponse(r);
}

void ReUpdate(UInt8)
{
    if (ReReponse *r = duPort("Re Update:hReponse==NULL"))
        ReUpdateReponse(r);
}

void ReClose(EventModifiers)
{
    // Refused while an answer is being received, since ReDispose would free the sets that are
    // still being filled.
    if (ReGetReponseCourante()) {
        TxPutErrorMessage("ReClose: i have not received FR !");
        return;
    }
    if (ReReponse *r = duPort("ReClose:hReponse==NULL"))
        ReDispose(r, 0);
}

void ReClobber()
{
    ReReponse *r = duPort("ReClobber:hReponse==NULL");
    if (!r || !r->fenetre)
        return;
    WindowPtr w = r->fenetre;
    // The field is cleared before the window goes, so a procedure called during the disposal no
    // longer finds an answer for it. The answer itself is kept.
    r->fenetre = nullptr;
    SqDisposeWindow(w);
}

void ReActivate(WindowPtr fenetre, Boolean actif)
{
    DiActivate(fenetre, actif);
    ReReponse *r = ReChercheReponse(fenetre);
    if (!r) {
        TxPutErrorMessage("ReActivate:hReponse==NULL");
        return;
    }
    ReActiveReponse(r, actif);
}

/* ---- Disposal -------------------------------------------------------------- */

void ReDispose(ReReponse *reponse, SInt16 garde)
{
    if (!reponse) {
        TxPutErrorMessage("Re Dispose:hReponse==NULL");
        return;
    }
    Liste *reponses = ReGetReponses();
    // A non-zero garde spares an answer that has a top-level set with entier 2 or 3. The test
    // comes before anything is changed, so a spared answer stays whole.
    if (garde)
        for (ReEnsemble *e : ListeCopieDe<ReEnsemble *>(reponse->ensembles))
            if (e->entier == 2 || e->entier == 3)
                return;
    if (reponse->fenetre) {
        // Deactivated while its sets still exist, since undoing the highlights and the saved lines
        // needs them.
        ReActiveReponse(reponse, false);
        SqHideWindow(reponse->fenetre);
    }
    for (ReEnsemble *e : ListeCopieDe<ReEnsemble *>(reponse->ensembles))
        libererEnsemble(reponse->vue, e);
    ViderListe(reponse->ensembles);
    DetruireListe(reponse->ensembles);
    // Cleared before the window is removed: an update arriving meanwhile finds no current set and
    // draws nothing.
    reponse->ensembles = nullptr;
    reponse->courant = nullptr;
    // The answer is still in the list here, because the window procedures look it up there; it
    // leaves the list only afterwards.
    if (reponse->fenetre)
        SqRmveWind(reponse->fenetre);
    (void)EnleveElementSiExiste(reponses, reponse);
    delete reponse;
    // The first remaining answer that has a window becomes active and shows its set again.
    for (ReReponse *r : ListeCopieDe<ReReponse *>(reponses))
        if (r->fenetre) {
            ReActiveReponse(r, true);
            break;
        }
}
