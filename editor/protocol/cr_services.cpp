/* The services the platform offers on a model and the user's choice among
 * them: the list arrives as "TL()", one VI line per service, "FL()"; the
 * answer is "DI()", CI with the chosen name, "FI()". While a service is in
 * use the user may pick another one: that choice waits for the platform's
 * next list before it goes out. */
#include "editor/protocol/services.h"

#include "editor/model/console.h"
#include "editor/model/fichier.h"
#include "editor/model/liste.h"
#include "editor/model/pstring.h"
#include "editor/protocol/reception.h"
#include "editor/shell/cursor.h"
#include "editor/shell/shell.h"

#include "toolbox/core/resources.h"

#include <mac/Dialogs.h>
#include <mac/Lists.h>
#include <mac/LowMem.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>

#include <algorithm>
#include <cstring>

namespace {

// Collects the services the platform offers, lets the user pick one and sends the choice back.
// CcTL starts a waiting list, CcVI adds a record to it, and CcFL normally hands it to the current
// document, which leads to OpenInterlocuteur: a single service is answered at once, several open a
// dialog. InFinDialog then sends a first choice, or, when a service was already chosen, leaves it
// for the next CcFL to send. The state, the waiting list, the dialog and the choice are shared in
// g_in, and CrInit must register the list's drawing procedure before a dialog opens.
constexpr SInt16 kDialogueServices = 1011;
constexpr SInt16 kItemOK = 1;
constexpr SInt16 kItemCancel = 2;
constexpr SInt16 kItemListe = 4;
constexpr SInt16 kItemDescription = 7;
constexpr SInt16 kHauteurCellule = 16;
constexpr SInt16 kBarreDefilement = 15;
constexpr ResType kLDEF = 0x4C444546; /* 'LDEF' */
constexpr SInt16 kModeDialogue = 3;

// The number decides what InFinDialog and CcFL do. Choisi covers both a first choice in progress
// and one already sent; NouveauService means the dialog opened while a service was in use;
// AttenteConfirmeNouveau means the new choice is made and goes out at the next CcFL.
enum : UInt16 {
    STATE_0 = 0,
    STATE_Choisi = 1,
    STATE_NouveauService = 2,
    STATE_AttenteConfirmeNouveau = 3,
};

/* One switch entry of a service row. */
struct InEntree {
    // 1 is a box the user can click, 3 a fixed dot; any other kind is neither drawn nor clickable.
    SInt16 genre;
    // Zero hides the entry, and a hidden box does not answer clicks either.
    SInt16 valeur;
    // For a box this is its on or off state, which boucleClic flips; the drawing of a dot does not
    // read it.
    SInt16 troisieme;
};

// One offered service, kept in a relocatable block. The same handle stands in the services list
// and in column 1 of the dialog's row, so freeing the record leaves both with a dead handle.
struct Interlocuteur {
    UInt16 nbEntrees;
    InEntree entrees[2];
    Str255 nom;
    Str255 description;
};
typedef Interlocuteur **InterlocuteurH;

// The switch being pressed, set just before LClick and read by boucleClic while the button is
// down.
struct Suivi {
    bool actif;
    SInt16 ligne;
    SInt16 entree;
    SInt16 *etat;           /* the pressed entry's third field */
    // True while the switch shows the opposite of its state at the moment of the press.
    bool bascule;
};

struct Etat {
    UInt16 choix = STATE_0;
    Liste *attente = nullptr;       /* between TL and FL */
    DialogPtr dialogue = nullptr;
    ListHandle liste = nullptr;     /* the dialog's list, while it is open */
    /* The choice outlives the dialog's list (whose scroll bar goes with the
     * window), so that the next opening knows a service is in use. */
    bool listeFaite = false;
    InterlocuteurH choix_ = nullptr;
    Suivi suivi{};
};
Etat g_in;

InterlocuteurH choisi()
{
    // Answers null until a dialog has built its list for the first time; choisir likewise stores
    // nothing before then.
    return g_in.listeFaite ? g_in.choix_ : nullptr;
}

void choisir(InterlocuteurH h)
{
    if (g_in.listeFaite)
        g_in.choix_ = h;
}

void envoyerChoix(InterlocuteurH h)
{
    if (!h) {
        TxPutErrorMessage("InEnvoieChoix:hInter==NULL");
        return;
    }
    // The name is copied out because the record lies in a relocatable block, and a pointer into it
    // might not survive the calls that follow.
    Str255 nom;
    StrPCpy(nom, (**h).nom);
    CoDI();
    CoCI(nom, 1);
    CoFI();
}

/* The service record kept in column 1 of a row, null when none. */
InterlocuteurH deLaLigne(ListHandle l, SInt16 ligne, bool signaler)
{
    if (!l || ligne < 0 || ligne >= (**l).dataBounds.bottom)
        return nullptr;
    InterlocuteurH h = nullptr;
    // Goes in as the room available and comes back as the cell's real length, so a cell not filled
    // yet gives 0 and the answer is null.
    SInt16 lg = sizeof h;
    LGetCell(&h, &lg, Cell{ligne, 1}, l);
    if (lg != static_cast<SInt16>(sizeof h)) {
        if (signaler)
            TxPutErrorMessage("Interlocuteur: Event: Pb interne dataLen");
        return nullptr;
    }
    return h;
}

/* ---- The list definition: the name, then the switches at the right end -- */

void dessinerEntrees(const Rect *r, InterlocuteurH h, ListHandle l)
{
    // Each switch is a square as wide as the row is high, counted back from the right edge. With
    // the edge at 300, two entries and a height of 16, they span 268 to 284 and 284 to 300.
    const SInt16 w = (**l).cellSize.v;
    const SInt16 droite = (**l).rView.right;
    const UInt16 n = (**h).nbEntrees;
    for (UInt16 k = 0; k < n && k < 2; ++k) {
        const InEntree e = (**h).entrees[k];
        Rect c{r->top, static_cast<SInt16>(droite - n * w + k * w), r->bottom,
               static_cast<SInt16>(droite - n * w + (k + 1) * w)};
        InsetRect(&c, 3, 3);
        if (e.genre == 1 && e.valeur) {
            /* A switch the user flips: a box, crossed while on. */
            EraseRect(&c);
            FrameRect(&c);
            if (e.troisieme) {
                // The pen draws below and to the right of its position, hence the 1 taken off the
                // far edges to keep the cross inside the box.
                MoveTo(c.left, c.top);
                LineTo(static_cast<SInt16>(c.right - 1), static_cast<SInt16>(c.bottom - 1));
                MoveTo(static_cast<SInt16>(c.right - 1), c.top);
                LineTo(c.left, static_cast<SInt16>(c.bottom - 1));
            }
        } else if (e.genre == 3 && e.valeur) {
            /* A fixed mark of the service: a dot that cannot be clicked. */
            InsetRect(&c, 2, 2);
            PaintOval(&c);
        }
    }
}

void ldefServices(SInt16 message, Boolean selectionne, Rect *r, Cell *cellule, SInt16 decalage, SInt16 lg,
                  ListHandle l)
{
    if (message != lDrawMsg && message != lHiliteMsg)
        return;
    // Column 1 holds the bytes of a handle, not text, so only column 0 is drawn, and it draws the
    // switches as well.
    if (cellule->h != 0)
        return;
    if (message == lDrawMsg) {
        EraseRect(r);
        Str255 nom{};
        const SInt16 n = std::clamp<SInt16>(lg, 0, 255);
        if (n > 0 && (**l).cells) {
            // The cell data is one relocatable block shared by the whole list; it is locked while
            // the name is copied out of it.
            HLock((**l).cells);
            std::memcpy(nom + 1, *(**l).cells + decalage, static_cast<std::size_t>(n));
            HUnlock((**l).cells);
        }
        nom[0] = static_cast<UInt8>(n);
        MoveTo(static_cast<SInt16>(r->left + 4), static_cast<SInt16>(r->bottom - 4));
        DrawString(nom);
        // A row whose record is not set yet shows its name alone, without a message.
        if (InterlocuteurH h = deLaLigne(l, cellule->v, false))
            dessinerEntrees(r, h, l);
    }
    if (selectionne) {
        // Clearing the top bit makes the next inversion use the user's highlight colour instead of
        // plain black and white inversion.
        LMSetHiliteMode(static_cast<UInt8>(LMGetHiliteMode() & 0x7F));
        InvertRect(r);
    }
}

/* ---- The dialog ---------------------------------------------------------- */

Rect rectItem(SInt16 item)
{
    SInt16 genre = 0;
    Handle h = nullptr;
    Rect r{0, 0, 0, 0};
    GetDialogItem(g_in.dialogue, item, &genre, &h, &r);
    return r;
}

void boutonsDuChoix()
{
    if (!g_in.dialogue)
        return;
    SInt16 genre = 0;
    Handle h = nullptr;
    Rect r;
    GetDialogItem(g_in.dialogue, kItemOK, &genre, &h, &r);
    InterlocuteurH c = choisi();
    // 0 makes the OK button active and 255 inactive, so it cannot be pressed while no service is
    // chosen.
    if (h)
        HiliteControl(reinterpret_cast<ControlHandle>(h), c ? 0 : 255);
    GetDialogItem(g_in.dialogue, kItemDescription, &genre, &h, &r);
    if (h) {
        // Starts empty, so the former description disappears when the choice is cleared.
        Str255 texte{};
        if (c)
            StrPCpy(texte, (**c).description);
        SetDialogItemText(h, texte);
    }
}

void retirer()
{
    // Frees nothing itself: the list and the window are released in disposerDialogue, which
    // ouvrirDialogue gives to SqAddDialog.
    if (g_in.dialogue)
        SqRmveWind(g_in.dialogue);
    (void)CuUpdateCursor();
}

void dessinerListe(DialogPtr, SInt16)
{
    if (!g_in.liste)
        return;
    /* The default button's outline. */
    Rect ok = rectItem(kItemOK);
    PenState pen;
    GetPenState(&pen);
    PenNormal();
    PenSize(3, 3);
    // Growing the rectangle by 4 with a pen of 3 leaves one pixel between the button and its
    // outline.
    InsetRect(&ok, -4, -4);
    FrameRoundRect(&ok, 16, 16);
    PenNormal();
    const Rect r = rectItem(kItemListe);
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &r);
    LUpdate(rgn, g_in.liste);
    DisposeRgn(rgn);
    Rect cadre = r;
    InsetRect(&cadre, -1, -1);
    FrameRect(&cadre);
    SetPenState(&pen);
}

/* The row and switch under a local point: false when none. */
bool toucheEntree(Point p, ListHandle l, SInt16 *ligne, SInt16 *entree, InEntree **e)
{
    const Rect v = (**l).rView;
    const SInt16 hc = (**l).cellSize.v;
    // The height is tested because it divides below.
    if (p.v < v.top || hc <= 0)
        return false;
    // The visible row is added to the first one shown: with the view's top at 10, a height of 16
    // and row 3 on top, a point at 45 gives 35 / 16 = 2, hence row 5.
    const SInt16 r = static_cast<SInt16>((p.v - v.top) / hc + (**l).visible.top);
    if (r >= (**l).dataBounds.bottom)
        return false;
    InterlocuteurH h = deLaLigne(l, r, false);
    if (!h || (**h).nbEntrees == 0)
        return false;
    const SInt16 n = static_cast<SInt16>(std::min<UInt16>((**h).nbEntrees, 2));
    // This repeats the geometry of dessinerEntrees, and the two must change together. With the
    // right edge at 300 and two entries, a point at 290 gives 22 / 16 = 1, the second switch,
    // reported as entry 2.
    const SInt16 gauche = static_cast<SInt16>(v.right - n * hc);
    if (p.h < gauche || p.h >= v.right)
        return false;
    const SInt16 k = static_cast<SInt16>((p.h - gauche) / hc);
    InEntree *x = &(**h).entrees[k];
    // Dots and hidden boxes are refused, so a press on them is a plain click on the row.
    if (x->genre != 1 || x->valeur == 0)
        return false;
    *ligne = r;
    *entree = static_cast<SInt16>(k + 1);
    *e = x;
    return true;
}

Boolean boucleClic(Point *souris)
{
    // LClick calls this repeatedly while the button is down; answering true lets it go on
    // tracking.
    Suivi &s = g_in.suivi;
    if (!s.actif || !g_in.liste)
        return true;
    SInt16 ligne = -1, entree = 0;
    InEntree *e = nullptr;
    const bool dessus = toucheEntree(*souris, g_in.liste, &ligne, &entree, &e) && ligne == s.ligne &&
                        entree == s.entree;
    // The switch flips when the pointer enters it and flips back when it leaves. A press on an
    // empty box crosses it at once; dragging off empties it again, and releasing there leaves the
    // old state.
    if ((!s.bascule && dessus) || (s.bascule && !dessus)) {
        *s.etat = *s.etat ? 0 : 1;
        // The switches are drawn by column 0, so that is the cell to redraw.
        LDraw(Cell{s.ligne, 0}, g_in.liste);
        s.bascule = !s.bascule;
    }
    return true;
}

void evenementDialogue(SInt16 item, EventRecord *e)
{
    if (e->what != mouseDown) {
        AfficheC("Eve`nement Non MouseDown ?");
        return;
    }
    switch (item) {
    case kItemOK:
        InFinDialog();
        break;
    case kItemCancel:
        choisir(nullptr);
        retirer();
        break;
    case kItemListe: {
        ListHandle l = g_in.liste;
        if (!l)
            break;
        // The event gives the point in global coordinates, while the list works in those of its
        // window.
        Point p = e->where;
        GlobalToLocal(&p);
        Suivi &s = g_in.suivi;
        s = Suivi{};
        // The scroll bar lies to the right of the view, so a press there never starts on a switch.
        if (p.h < (**l).rView.right) {
            SInt16 ligne = -1, entree = 0;
            InEntree *x = nullptr;
            if (toucheEntree(p, l, &ligne, &entree, &x)) {
                // The tracking record must be complete before LClick, because boucleClic reads it
                // from inside that call.
                s.actif = true;
                s.ligne = ligne;
                s.entree = entree;
                s.etat = &x->troisieme;
            }
        }
        const Boolean double_ = LClick(p, e->modifiers, l);
        s.actif = false;
        const Cell c = LLastClick(l);
        InterlocuteurH h = nullptr;
        // The last click can lie outside the rows; the choice then becomes null and boutonsDuChoix
        // turns the OK button off.
        if (c.v >= 0 && c.v < (**l).dataBounds.bottom && c.h >= 0 && c.h < (**l).dataBounds.right)
            h = deLaLigne(l, c.v, true);
        choisir(h);
        // A double click on a service does the work of OK. The return skips the button update,
        // since InFinDialog has already asked for the dialog's removal.
        if (h && double_) {
            InFinDialog();
            return;
        }
        boutonsDuChoix();
        break;
    }
    default:
        break;
    }
}

void fermerDialogue(EventModifiers)
{
    retirer();
}

void disposerDialogue()
{
    // The list goes before the window because its scroll bar belongs to that window, and LDispose
    // still needs it. listeFaite and choix_ are deliberately left as they are.
    if (g_in.liste)
        LDispose(g_in.liste);
    g_in.liste = nullptr;
    if (g_in.dialogue)
        DisposeDialog(g_in.dialogue);
    g_in.dialogue = nullptr;
    SqEndDialog();
}

void ouvrirDialogue(Liste *services)
{
    if (g_in.dialogue)
        retirer();
    // Has to be matched by SqEndDialog: both failure paths below call it, and disposerDialogue
    // does once the dialog is open.
    SqBeginDialog(kModeDialogue);
    g_in.dialogue = GetNewDialog(kDialogueServices, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (!g_in.dialogue) {
        TxPutErrorMessage("OpenInterlocuteur:GetNewDialog==NULL");
        SqEndDialog();
        return;
    }
    SetPort(g_in.dialogue);
    const Rect item = rectItem(kItemListe);
    Rect vue = item;
    // The list draws its scroll bar outside its view, so the width is taken off here to keep the
    // bar within the dialog item.
    vue.right = static_cast<SInt16>(vue.right - kBarreDefilement);
    // No rows yet and two columns: the name to draw, and the handle of the service's record.
    const Rect donnees{0, 0, 0, 2};
    // A cell is as wide as the view, which puts column 1 out of sight.
    const Point cellule{kHauteurCellule, static_cast<SInt16>(vue.right - vue.left)};
    // The procedure number is the one under which CrInit registered ldefServices. The last four
    // flags turn drawing on and give a vertical scroll bar, with no grow box and no horizontal
    // bar.
    g_in.liste = LNew(&vue, &donnees, cellule, kDialogueServices, g_in.dialogue, true, false, false, true);
    if (!g_in.liste) {
        TxPutErrorMessage("OpenInterlocuteur:LNew==NULL");
        DisposeDialog(g_in.dialogue);
        g_in.dialogue = nullptr;
        SqEndDialog();
        return;
    }
    (**g_in.liste).selFlags = static_cast<SInt8>(lOnlyOne | lNoNilHilite);
    g_in.listeFaite = true;
    // The former choice is forgotten here, which is why OpenInterlocuteur must work out its state
    // before it calls this function.
    g_in.choix_ = nullptr;
    (**g_in.liste).lClikLoop = &boucleClic;
    for (void *p : ListeCopie(services)) {
        InterlocuteurH h = static_cast<InterlocuteurH>(p);
        // The bottom of the data bounds equals the number of rows, so each service goes after the
        // last and keeps the platform's order.
        const SInt16 ligne = LAddRow(1, (**g_in.liste).dataBounds.bottom, g_in.liste);
        LSetCell(&(**h).nom[1], (**h).nom[0], Cell{ligne, 0}, g_in.liste);
        // The cell receives the handle's own bytes, not the record; the record still belongs to
        // the services list.
        LSetCell(&h, sizeof h, Cell{ligne, 1}, g_in.liste);
        boutonsDuChoix();
    }
    SInt16 genre = 0;
    Handle hItem = nullptr;
    Rect r;
    // Read first so that the item's kind and rectangle can be handed back unchanged while its
    // handle is replaced by the drawing procedure.
    GetDialogItem(g_in.dialogue, kItemListe, &genre, &hItem, &r);
    SetDialogItem(g_in.dialogue, kItemListe, genre, reinterpret_cast<Handle>(&dessinerListe), &r);
    ShowWindow(g_in.dialogue);
    SqAddDialog(g_in.dialogue, evenementDialogue, fermerDialogue, disposerDialogue);
    SelectWindow(g_in.dialogue);
    InitCursor();
    boutonsDuChoix();
}

void viderAttente()
{
    if (!g_in.attente)
        return;
    // Frees the records along with the list, so it may run only on a list no document has
    // received.
    for (void *p : ListeCopie(g_in.attente))
        DisposeHandle(static_cast<Handle>(p));
    DetruireListe(g_in.attente);
    g_in.attente = nullptr;
}

} // namespace

/* ---- Start-up ---------------------------------------------------------------- */

void InInit()
{
    // Package 0 is the List Manager, which the dialog's list depends on.
    InitPack(0);
    g_in.choix = STATE_0;
}

void CrInit()
{
    /* The services list draws its rows itself: its definition is a native
     * procedure registered under the dialog's number. */
    static bool fait = false;
    // The drawing procedure is registered once, while InInit resets the state on every call.
    if (!fait) {
        fait = true;
        (void)lg_darudivo_code_resource(kLDEF, kDialogueServices, reinterpret_cast<ConstStr255Param>("\x08Services"),
                                        reinterpret_cast<ProcPtr>(&ldefServices));
    }
    InInit();
}

/* ---- The lines of the platform ----------------------------------------------- */

SInt16 CcTL(MContext *)
{
    // While a new choice waits, the incoming list only serves as the signal to send it: this line
    // and the VI lines are accepted without storing anything.
    if (g_in.choix == STATE_AttenteConfirmeNouveau)
        return 1;
    // Records still waiting mean that the former list never got its end line. A list left empty is
    // simply reused.
    if (g_in.attente && NbElementListe(g_in.attente) > 0) {
        TxPutErrorMessage("CcTL:FL! not received,list not empty");
        return 0;
    }
    if (!g_in.attente)
        g_in.attente = CreerListe();
    return 1;
}

SInt16 CcVI(MContext *, const char *nom, SInt32 lgNom, const char *description, SInt32 lgDescription,
            SInt16 valeur1, SInt16 valeur2)
{
    if (g_in.choix == STATE_AttenteConfirmeNouveau)
        return 1;
    if (!g_in.attente) {
        TxPutErrorMessage("CcVI:TL! not received");
        return 0;
    }
    Handle h = NewHandleClear(sizeof(Interlocuteur));
    if (!h) {
        TxPutErrorMessage("CcVI:NewHandle==NULL");
        return 0;
    }
    // The reference points into an unlocked block, so nothing that allocates memory may come
    // between here and its last use.
    Interlocuteur &s = **reinterpret_cast<InterlocuteurH>(h);
    s.nbEntrees = 2;
    // The dot shows only when valeur2 is 1.
    s.entrees[0] = InEntree{3, static_cast<SInt16>(valeur2 == 1 ? 1 : 0), 260};
    const SInt16 bascule = valeur1 == 1 ? 1 : 0;
    // One value gives both visibility and starting state: valeur1 equal to 1 shows a box that is
    // already crossed, anything else hides it. With valeur1 at 1 and valeur2 at 0 the row has a
    // crossed box and no dot.
    s.entrees[1] = InEntree{1, bascule, bascule};
    // The length is brought within a Pascal string's 255 characters before the copy; a negative
    // one counts as empty.
    const SInt32 n = std::clamp<SInt32>(lgNom, 0, 255);
    s.nom[0] = static_cast<UInt8>(n);
    if (n > 0)
        std::memcpy(s.nom + 1, nom, static_cast<std::size_t>(n));
    const SInt32 d = description ? std::clamp<SInt32>(lgDescription, 0, 255) : 0;
    s.description[0] = static_cast<UInt8>(d);
    if (d > 0)
        std::memcpy(s.description + 1, description, static_cast<std::size_t>(d));
    AjoutFinListe(g_in.attente, h);
    return 1;
}

SInt16 CcFL(MContext *)
{
    switch (g_in.choix) {
    case STATE_0:
    case STATE_Choisi: {
        // An end line without a start gives an empty list, which OpenInterlocuteur reports as no
        // service offered.
        Liste *liste = g_in.attente ? g_in.attente : CreerListe();
        // Let go before the document takes the list, so that the next CcTL starts a fresh one and
        // viderAttente cannot free the records the document uses.
        g_in.attente = nullptr;
        FiSetInter(FiGetFichierCourant(), liste);
        return 1;
    }
    case STATE_NouveauService:
        TxPutErrorMessage("CcFL:unexpected state:STATE_NouveauService");
        /* The list the platform sent while the user chooses is dropped, so
         * that its next list is taken. */
        viderAttente();
        return 1;
    case STATE_AttenteConfirmeNouveau:
        // The choice made in the dialog goes out now, and the state returns to Choisi so that the
        // next list is collected again.
        envoyerChoix(choisi());
        g_in.choix = STATE_Choisi;
        viderAttente();
        return 1;
    default:
        TxPutErrorMessage("CcFL:unknown state");
        return 0;
    }
}

/* ---- The choice -------------------------------------------------------------- */

void OpenInterlocuteur(Liste *services)
{
    const SInt32 n = services ? NbElementListe(services) : 0;
    if (n == 0) {
        TxPutErrorMessage("OpenInterlocuteur:the platform offers no service");
        SqSysBeep(2);
        return;
    }
    // With one service there is nothing to ask: it is sent at once and no dialog opens.
    if (n == 1) {
        InterlocuteurH h = static_cast<InterlocuteurH>(ListePremier(services));
        choisir(h);
        envoyerChoix(h);
        g_in.choix = STATE_Choisi;
        return;
    }
    // An earlier choice makes this a change of service, whose answer has to wait for the
    // platform's next list; otherwise the answer goes out as soon as the dialog ends.
    g_in.choix = choisi() ? STATE_NouveauService : STATE_Choisi;
    ouvrirDialogue(services);
}

Boolean InChoixInterPossible(Liste *services)
{
    // Refused while a choice is waiting to go out, since a second one would change it before it
    // was sent.
    return services != nullptr && g_in.choix != STATE_AttenteConfirmeNouveau;
}

void InFinDialog()
{
    // Reached from the OK button and from a double click. The dialog is removed whatever the
    // state, even after an error message.
    switch (g_in.choix) {
    case STATE_Choisi:
        if (InterlocuteurH h = choisi())
            envoyerChoix(h);
        break;
    case STATE_NouveauService:
        // Nothing is sent here: CcFL finds this state at the next list and sends the choice kept
        // in choix_.
        g_in.choix = STATE_AttenteConfirmeNouveau;
        break;
    case STATE_0:
        TxPutErrorMessage("InFinDialog:unexpected state:STATE_0");
        break;
    case STATE_AttenteConfirmeNouveau:
        TxPutErrorMessage("InFinDialog:unexpected state:STATE_AttenteConfirmeNouveau");
        break;
    default:
        TxPutErrorMessage("InFinDialog:unknown state");
        break;
    }
    retirer();
}

/* ---- The document's services ---------------------------------------------------- */

void FiSetInter(Fichier *fichier, Liste *services)
{
    if (!fichier) {
        TxPutErrorMessage("Fi SetInter:pFichier==NULL");
        return;
    }
    // The document keeps the list so that FiChoixInter can offer the same services again later.
    fichier->inter = services;
    OpenInterlocuteur(services);
}

void FiChoixInter(Fichier *fichier)
{
    if (fichier && fichier->inter)
        OpenInterlocuteur(fichier->inter);
}

Boolean FiChoixInterPossible(Fichier *fichier)
{
    if (!fichier || !fichier->inter)
        return false;
    return InChoixInterPossible(fichier->inter);
}
