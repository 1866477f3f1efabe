/* The main loop: background tasks by priority, one event per pass, the
 * shell's filter (menu keys, dialog keys) and the dispatcher that hands
 * every event to the window, menu or dialog that registered for it. */
#include "editor/shell/shell.h"
#include "editor/shell/sq_internal.h"
#include "editor/shell/winref.h"

#include "editor/model/console.h"
#include "editor/model/liste.h"

#include <mac/AppleEvents.h>
#include <mac/Appearance.h>
#include <mac/Controls.h>
#include <mac/Dialogs.h>
#include <mac/DiskInit.h>
#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/Menus.h>
#include <mac/OSUtils.h>
#include <mac/Script.h>
#include <mac/ToolUtils.h>

#include <algorithm>
#include <cstring>

namespace {

// Ticks given to WaitNextEvent as its sleep: 4 is about a fifteenth of a second, 60 about one
// second. The longer one applies once a suspend event has set arrierePlan, leaving more time to
// the other programs.
constexpr UInt32 kSommeilDevant = 4;
constexpr UInt32 kSommeilDerriere = 60;
// Shift (0x0200) is left out, so it does not spoil a command-period: modifiers 0x0300 masked give
// 0x0100, which is cmdKey, while command with option, 0x0900, stays 0x0900 and fails.
constexpr UInt16 kModificateursTouches = 0x1D00; /* command, caps lock, option, control */
constexpr SInt16 kDialogKind = 2;
// The Appearance version must be above this, so 0x0100 or more, before pas_de_repos calls
// IdleControls.
constexpr SInt16 kApparence = 0x0FF;
constexpr SInt16 kBoutonPoussoir = 4;
constexpr SInt16 kItemInactif = 128;
constexpr SInt16 kCodeEchap = 53;
constexpr SInt16 kSmKCHRCache = 38;

// State shared by the task walks, the event dispatch and the click counting. There is a single
// instance, so a nested call that takes events works on the same flags and counters as the loop
// around it.
struct Boucle {
    Liste *taches = nullptr;
    UInt8 quitter = 0;
    // Raised by filtre and cleared before each hot walk of SqMainStep, so it can be read while the
    // event is being dispatched and up to the next pass.
    UInt8 commandePoint = 0;
    UInt8 arrierePlan = 0;
    UInt8 abandon = 0;
    UInt8 filtreArret = 0;
    UInt16 masque = 0xFFFF;
    // One bit per event kind, tested by filtre. 0x016B has bits 0, 1, 3, 5, 6 and 8: null, mouse
    // down, key down, auto key, update and activate events go to a dialog, the others to repartit.
    UInt16 masqueDialogue = 0x016B;
    UInt32 dernierAppui = 0;
    UInt32 appuiAvant = 0;
    UInt32 dernierRelache = 0;
    // Both points are copied from an event's where field, so they are in global coordinates and
    // can be compared whatever the current port is.
    Point pointRelache{};
    Point pointAppui{};
    SInt16 nbClic = 0;
    // Must outlive each call: KeyTranslate leaves here what a dead key started and reads it back
    // with the next key.
    UInt32 etatMort = 0; /* KeyTranslate's dead-key state */
};
Boucle g_boucle;

UInt32 sommeil()
{
    return g_boucle.arrierePlan ? kSommeilDerriere : kSommeilDevant;
}

bool est_touche(const EventRecord *e)
{
    return e->what == keyDown || e->what == autoKey;
}

char caractere(const EventRecord *e)
{
    return static_cast<char>(e->message & charCodeMask);
}

/* Command-period with none of caps lock, option and control. */
bool commande_point(const EventRecord *e)
{
    return est_touche(e) && caractere(e) == '.' && (e->modifiers & kModificateursTouches) == cmdKey;
}

/* A button of a dialog flashed for 8 ticks; false when the item is not an
 * enabled push button (a console line for other enabled kinds). */
bool fait_clignoter(DialogPtr d, SInt16 item)
{
    SInt16 type = 0;
    Handle h = nullptr;
    Rect r{};
    GetDialogItem(d, item, &type, &h, &r);
    // A disabled item has 128 added to its type, so this test comes before the comparison with the
    // plain push button type.
    if (type & kItemInactif)
        return false;
    if (type == kBoutonPoussoir && h) {
        ControlHandle c = reinterpret_cast<ControlHandle>(h);
        HiliteControl(c, 1);
        const UInt32 debut = TickCount();
        // The difference is unsigned, so the wait still ends after 8 ticks if the tick count wraps
        // round to 0 meanwhile.
        while (TickCount() - debut < 8)
            SystemTask();
        HiliteControl(c, 0);
        return true;
    }
    AfficheNb("#SdStandardFilter:itemType!=ctrlItem+btnCtrl = ", type);
    return false;
}

void evenement_systeme(const EventRecord *e)
{
    // The high byte of the message tells the kind of system event, and for kind 1 bit 0 tells a
    // resume from a suspend: 0x01000001 is a resume, 0x01000000 a suspend.
    const UInt32 genre = static_cast<UInt32>(e->message >> 24) & 0xFF;
    if (genre == 1) {
        if (e->message & 1) {
            g_boucle.arrierePlan = 0;
            SqDoResume();
        } else {
            SqDoSuspend();
            g_boucle.arrierePlan = 1;
        }
    } else if (genre == 0xFA) {
        AfficheC("mouseMovedMessage");
    }
}

/* A key translated without its modifiers through the current keyboard
 * layout; 0 when it gives two characters. */
SInt16 traduit_sans_modificateurs(const EventRecord *e)
{
    const void *kchr = reinterpret_cast<const void *>(GetScriptManagerVariable(kSmKCHRCache));
    if (!kchr)
        return 0;
    // Only the virtual key code is passed, with no modifier bits, so the layout answers with the
    // character the bare key would give.
    const UInt16 code = static_cast<UInt16>((e->message & keyCodeMask) >> 8);
    const UInt32 r = KeyTranslate(kchr, code, &g_boucle.etatMort);
    // KeyTranslate puts a first character in the high word and a second in the low one. 0x00000065
    // gives 0x65, but 0x00600065 holds two characters and gives -1, which touche_de_menu takes as
    // no menu key. A missing layout gives 0.
    if ((r >> 16) & 0xFF)
        return -1;
    return static_cast<SInt16>(r & 0xFF);
}

/* Step 2 of the filter: a command key for the menus. True: consumed. */
bool touche_de_menu(EventRecord *e)
{
    // The adjust procedures run before MenuKey because it finds only enabled items: the menus must
    // match the present state before the key is looked up.
    SqAdjustMenus(e);
    DrawMenuBar();
    SInt32 choix = MenuKey(caractere(e));
    if (!(choix >> 16)) {
        // The high word of the choice is the menu ID, 0 when nothing matched. A second try with
        // the bare key makes sense only if a modifier besides command (bits 9 to 15) may have
        // changed the character. The key is consumed even when no menu wants it, so it does not go
        // on to a window.
        if (!(e->modifiers & 0xFE00))
            return true;
        const SInt16 traduit = traduit_sans_modificateurs(e);
        if (traduit < 0)
            return true;
        choix = MenuKey(static_cast<char>(traduit));
        if (!(choix >> 16))
            return true;
    }
    if (SqDoMenuChoice(choix, e))
        HiliteMenu(0);
    return true;
}

/* Step 3 of the filter: an event of a dialog. */
void evenement_de_dialogue(EventRecord *e)
{
    // Return (13) and Enter (3) stand for item 1, Escape (27) and command-period for item 2; 0
    // means that the key chose no button.
    SInt16 choisi = 0;
    if (est_touche(e)) {
        const char c = caractere(e);
        if (c == 13 || c == 3)
            choisi = 1;
        else if (c == 27 || commande_point(e))
            choisi = 2;
        // The key becomes a mouse press, so DialogSelect does not type it into a text field and
        // the dialog's procedure sees an event like that of a click on the button. From here
        // est_touche is false for it, which is why the later test asks for choisi as well.
        if (choisi)
            e->what = mouseDown;
    }
    DialogPtr d = nullptr;
    SInt16 touche = 0;
    (void)DialogSelect(e, &d, &touche);
    /* DialogSelect answers -1 when it reached no item: the dialog's
     * procedure is told 0. */
    SInt16 item = touche < 0 ? 0 : touche;
    /* A key belongs to the front window, which is the dialog: DialogSelect
     * names it only when it has a text field to take the key. */
    if ((choisi || est_touche(e)) && !d)
        d = FrontWindow();
    // The item chosen by key replaces whatever DialogSelect found, and the button flashes before
    // the procedure is told.
    if (choisi) {
        item = choisi;
        if (d)
            (void)fait_clignoter(d, choisi);
    }
    if (d) {
        if (SqDialogEventProc proc = GetDialogEventProcPtr(d)) {
            PortSauve sauve;
            SetPort(d);
            proc(item, e);
        }
    }
    // Reached for system events only if SqSetDlogMask let bit 15 through. The filter then reports
    // the event as consumed and repartit will not see it, so suspend and resume must be handled
    // here.
    if (e->what == osEvt)
        evenement_systeme(e);
}

// The order matters: command keys go to the menus first, even with a dialog in front, then the
// dialog takes its events, and only what is left can raise the command-period flag. True means
// consumed; SqDispatchEvent gives the rest to repartit.
bool filtre(EventRecord *e)
{
    if (g_boucle.filtreArret)
        return false;
    if (est_touche(e) && (e->modifiers & cmdKey)) {
        const char c = caractere(e);
        // Home (1), End (4), Page Up (11), Page Down (12) and the arrows (28 to 31) are not menu
        // keys: with command held they go on to the dialog or the window.
        const bool navigation = c == 1 || c == 4 || c == 11 || c == 12 || (c >= 28 && c <= 31);
        if (!navigation && !commande_point(e))
            return touche_de_menu(e);
    }
    // The limit of 16 keeps the shift within the mask's bits and leaves high-level events, whose
    // kind is larger, to repartit.
    if (e->what < 16 && ((g_boucle.masqueDialogue >> e->what) & 1) && IsDialogEvent(e)) {
        evenement_de_dialogue(e);
        return true;
    }
    if (commande_point(e)) {
        AfficheC("CommandPeriod typed");
        // The event is not consumed: the front window's key procedure still receives it and can
        // read the flag through SqCommandPeriod.
        g_boucle.commandePoint = 1;
    }
    return false;
}

void clic_dans_le_contenu(EventRecord *e, WindowPtr w, wExt r)
{
    WindowPtr devant = FrontWindow();
    // While a dialog is in front, a click in the content of another window only beeps.
    if (devant && reinterpret_cast<WindowPeek>(devant)->windowKind == kDialogKind && w != devant) {
        SysBeep(1);
        return;
    }
    // A click in a window that is neither floating nor the front document window brings it forward
    // and is not passed to its mouse procedure.
    if (!IsFloating(w) && w != SqFrontNonFloatingWindow()) {
        if (r)
            SetPort(w);
        if (r && (*r)->mouse)
            SqCompteClic(e);
        if (!SqTestAndDrag())
            SelectReferencedWindow(w);
        // The click that brought the window forward must not count as the first half of a double
        // click in it.
        SqOublieClics();
        return;
    }
    if (!r || !(*r)->mouse)
        return;
    SqCompteClic(e);
    if (SqTestAndDrag())
        return;
    // GlobalToLocal converts for the current port, so the port is set first. The conversion works
    // on a copy, and the event keeps its global point.
    SetPort(w);
    Point local = e->where;
    GlobalToLocal(&local);
    (*r)->mouse(&local, e->when, e->modifiers);
}

void appui(EventRecord *e)
{
    WindowPtr w = nullptr;
    const SInt16 partie = FindWindow(e->where, &w);
    if (partie > inZoomOut)
        return;
    wExt r = GetWHandler(w);
    switch (partie) {
    case inMenuBar: {
        SqAdjustMenus(e);
        DrawMenuBar();
        const SInt32 choix = MenuSelect(e->where);
        if (SqDoMenuChoice(choix, e))
            HiliteMenu(0);
        break;
    }
    case inSysWindow:
        SystemClick(e, w);
        break;
    case inContent:
        clic_dans_le_contenu(e, w, r);
        break;
    case inDrag: {
        WindowPtr devant = FrontWindow();
        // Same rule as for clicks in the content: behind a front dialog, no other window can be
        // dragged.
        if (!devant || reinterpret_cast<WindowPeek>(devant)->windowKind != kDialogKind || w == devant)
            SqDragWindow(w, e);
        else
            SysBeep(1);
        break;
    }
    case inGrow:
        SqDoGrow(r, w, e->where);
        break;
    case inGoAway:
        if (TrackGoAway(w, e->where))
            SqDoClose(GetWDHandler(w), e);
        break;
    case inZoomIn:
    case inZoomOut:
        if (TrackBox(w, e->where, partie))
            SqDoZoom(r, w, partie);
        break;
    default:
        break;
    }
}

void evenement_haut_niveau(EventRecord *e)
{
    const OSErr err = AEProcessAppleEvent(e);
    if (err == errAEEventNotHandled)
        TxPutErrorMessage("DoHighLevelEvent:errAEEventNotHandled");
    else if (err != noErr)
        AfficheNb("# DoHighLevelEvent:AEProcessAppleEvent = ", err);
}

void repartit(EventRecord *e)
{
    switch (e->what) {
    case mouseDown:
        appui(e);
        break;
    case mouseUp:
        SqNoteRelache(e);
        break;
    case keyDown:
    case autoKey: {
        // Keys go to the front window alone; without a record or a key procedure they are dropped.
        wExt r = GetWHandler(SqFrontWindow());
        if (r && (*r)->key) {
            SetPort((*r)->window);
            (*r)->key(static_cast<SInt16>(e->message & charCodeMask), e->modifiers, e->message, e->when);
        }
        break;
    }
    case updateEvt:
        /* A modal dialog's update is its dialog event procedure's. */
        SqDoUpdate(GetWHandler(reinterpret_cast<WindowPtr>(e->message)));
        break;
    case diskEvt:
        // The high word of a disk event's message is the result of mounting: 0 means that the disk
        // was mounted and nothing is left to do.
        if (e->message >> 16 & 0xFFFF) {
            DILoad();
            (void)DIBadMount(Point{120, 100}, static_cast<UInt32>(e->message));
        }
        break;
    case osEvt:
        evenement_systeme(e);
        break;
    case kHighLevelEvent:
        evenement_haut_niveau(e);
        break;
    default:
        break;
    }
}

// Called for each window record on a null event. It returns 0 in every case because another result
// would stop SqSParcoursFenetre before the remaining windows had their turn.
std::intptr_t pas_de_repos(wExt r)
{
    wExtRec &e = **r;
    if (e.frontOnly && e.window != SqFrontNonFloatingWindow())
        return 0;
    SystemTask();
    PortSauve sauve;
    SetPort(e.window);
    if (SqEnvAppearanceVersion() > kApparence)
        IdleControls(e.window);
    if (e.idle)
        e.idle();
    return 0;
}

} // namespace

/* ---- Tasks ------------------------------------------------------------------ */

void SqTachesInit()
{
    // Must run before any task is registered, since sqAddBackground2 refuses without a list. A
    // second call starts an empty list, and the tasks registered before it no longer run.
    if (g_boucle.taches)
        DetruireListe(g_boucle.taches);
    g_boucle.taches = CreerListe();
}

Liste *SqGetTaches()
{
    return g_boucle.taches;
}

// The priority is only the starting value of the task's counter, held within 0 to 50;
// SqParcoursTaches moves it afterwards. A task added with 1 starts cold, reaches 5 after one
// working call and turns hot at 9 after the second.
static void sqAddBackground2(SqTacheProc proc, SInt16 priorite, const char *nom)
{
    SqBackground t = reinterpret_cast<SqBackground>(NewHandleClear(sizeof(SqBackgroundRec)));
    if (!t || !*t || !g_boucle.taches) {
        TxPutErrorMessage("SqAddBackGround2:NewHandleClear==NULL");
        if (t)
            DisposeHandle(reinterpret_cast<Handle>(t));
        return;
    }
    (*t)->proc = proc;
    // The name is stored as a Pascal string, length byte first, so it is cut at 255 characters; a
    // null name becomes an empty one.
    const std::size_t n = nom ? strnlen(nom, 255) : 0;
    (*t)->name[0] = static_cast<UInt8>(n);
    if (n)
        std::memcpy((*t)->name + 1, nom, n);
    (*t)->counter = std::clamp<SInt16>(priorite, 0, kSqTacheMax);
    AjoutFinListe(g_boucle.taches, t);
}

void SqAddBackground(SqTacheProc proc)
{
    SqAddBackground2(proc, 0, "From SqAddBackground");
}

void SqSetBackground(SqTacheProc proc)
{
    AfficheC("old fashion SqSetBackground, use SqAddBackground");
    SqAddBackground2(proc, 0, "From SqSetBackground");
}

// Runs the hot tasks (counter above 5) or the cold ones. The hot walk stops at the first task that
// did work and returns true, so tasks near the head are served first; the cold walk calls every
// cold task once and returns false.
Boolean SqParcoursTaches(Boolean chaud)
{
    /* A task may register another, and a task that turns hot moves to the
     * head: the walk goes over the list as it stood when it began. */
    for (SqBackground t : ListeCopieDe<SqBackground>(g_boucle.taches)) {
        SqBackgroundRec &r = **t;
        const bool etaitChaude = r.counter > kSqTacheChaude;
        if (etaitChaude != static_cast<bool>(chaud) || !r.proc)
            continue;
        // Only the low byte of the result counts: a task that returned 256 would be taken as idle.
        const bool travail = static_cast<UInt8>(r.proc()) != 0;
        // Work adds 4 and an idle call takes 1 away, so a task that works once in five calls holds
        // its level. From the ceiling of 50 it takes 45 idle calls in a row to fall to 5 and turn
        // cold.
        if (travail)
            r.counter = static_cast<SInt16>(std::min<int>(r.counter + 4, kSqTacheMax));
        else
            r.counter = static_cast<SInt16>(std::max<int>(r.counter - 1, 0));
        if (!etaitChaude && r.counter > kSqTacheChaude) {
            EnleveElement(g_boucle.taches, t);
            AjoutListe(g_boucle.taches, t);
        }
        if (chaud && travail)
            return true;
    }
    return false;
}

/* ---- The loop --------------------------------------------------------------- */

/* The passes that follow a failed first walk are not counted among the 30,
 * but they are bounded too: a hot task that works every other call would
 * otherwise keep the loop from ever reading the next event. */
Boolean SqMainStep()
{
    // The hot walks end when two in a row find no work, at the 30th first walk that worked, or at
    // the 30th second walk that did. Then the cold tasks run once and one event is handled, so
    // neither cold tasks nor the user wait for hot tasks to run dry.
    int n = 0;
    int reprises = 0;
    for (;;) {
        g_boucle.commandePoint = 0;
        SystemTask();
        if (SqParcoursTaches(true)) {
            if (++n < kSqPassesMax)
                continue;
            break;
        }
        if (SqParcoursTaches(true) && ++reprises < kSqPassesMax)
            continue;
        break;
    }
    (void)SqParcoursTaches(false);
    EventRecord e{};
    (void)WaitNextEvent(g_boucle.masque, &e, sommeil(), nullptr);
    SqDispatchEvent(&e);
    // Window idle procedures run only in a pass that found no event, after the null event itself
    // was dispatched.
    if (e.what == nullEvent)
        (void)SqSParcoursFenetre(&pas_de_repos);
    return g_boucle.quitter;
}

void SqMain()
{
    // Cleared on entry, so a quit asked for before the loop starts has no effect.
    g_boucle.quitter = 0;
    while (!SqMainStep()) {
    }
}

void SqFinDeProgramme()
{
    // Only raises the flag: the pass under way still finishes, and SqMain leaves when SqMainStep
    // returns it.
    g_boucle.quitter = 1;
}

void SqDispatchEvent(EventRecord *event)
{
    if (!event)
        return;
    if (!filtre(event))
        repartit(event);
}

void SqUnEvenement()
{
    SystemTask();
    // 0x0140 keeps only update (0x0040) and activate (0x0100) events, and of these only what the
    // loop's own mask allows, so waiting clicks and keys stay queued for the main loop.
    EventRecord e{};
    (void)WaitNextEvent(static_cast<EventMask>(g_boucle.masque & 0x0140), &e, sommeil(), nullptr);
    SqDispatchEvent(&e);
}

// Gives the event to the caller without the shell's filter or dispatch, so handling it is the
// caller's task. With a null pointer the event is taken from the queue and only its presence is
// reported.
static Boolean sqWNE(SInt16 masque, EventRecord *evenement, UInt32 duree)
{
    EventRecord e{};
    (void)WaitNextEvent(static_cast<EventMask>(masque), &e, duree, nullptr);
    if (evenement)
        *evenement = e;
    return e.what != nullEvent;
}

static Boolean sqMiniLoop()
{
    // Saved and put back so that a call nested in an update procedure does not disturb the answer
    // of the outer one.
    const UInt8 sauve = g_boucle.abandon;
    g_boucle.abandon = 0;
    EventRecord e{};
    (void)WaitNextEvent(static_cast<EventMask>(0xFFFF), &e, 0, nullptr);
    if (e.what != nullEvent) {
        if (est_touche(&e)) {
            const char c = caractere(&e);
            const SInt16 code = static_cast<SInt16>((e.message & keyCodeMask) >> 8);
            // Character 27 also comes from the Clear key, so the key code is checked to accept
            // only Escape.
            if ((c == '.' && (e.modifiers & cmdKey)) || (c == 27 && code == kCodeEchap))
                g_boucle.abandon = 1;
        } else if (e.what == updateEvt) {
            SqDoUpdate(GetWHandler(reinterpret_cast<WindowPtr>(e.message)));
        } else if (e.what == osEvt) {
            evenement_systeme(&e);
        }
    }
    const Boolean abandon = g_boucle.abandon;
    g_boucle.abandon = sauve;
    return abandon;
}

/* ---- Clicks ----------------------------------------------------------------- */

/* A release just right of and below the press is near only within the
 * same 6 pixels as the other directions: unbounded, any release to the
 * lower right of a first click made a double click of the next one. */
Boolean SqProcheDuClic(Point u, Point d)
{
    if (u.h < d.h)
        return d.h - u.h < 6;
    if (u.h == d.h && u.v >= d.v)
        return u.v - d.v < 6;
    // With a press at h 200, v 100, a release at h 204, v 103 is near (4 and 3), one at h 207 is
    // not.
    if (u.h > d.h && u.v >= d.v)
        return u.h - d.h < 6 && u.v - d.v < 6;
    if (u.h >= d.h && u.v < d.v)
        return d.v - u.v < 6;
    return false;
}

void SqCompteClic(const EventRecord *e)
{
    // The previous press time must be moved before the new one overwrites it. With a double-click
    // time of 30, a press at 1000 released at 1005 and a press at the same place at 1025 count 2,
    // since 20 is within 30; a second press at 1050 is 45 from the release and 50 from the first
    // press, and counts 1.
    g_boucle.appuiAvant = g_boucle.dernierAppui;
    g_boucle.dernierAppui = e->when;
    g_boucle.pointAppui = e->where;
    const UInt32 dbl = GetDblTime();
    if (e->when - g_boucle.dernierRelache <= dbl && SqProcheDuClic(g_boucle.pointRelache, e->where))
        g_boucle.nbClic = static_cast<SInt16>(g_boucle.nbClic + 1);
    else if (e->when - g_boucle.appuiAvant <= dbl)
        g_boucle.nbClic = static_cast<SInt16>(g_boucle.nbClic + 1);
    else
        g_boucle.nbClic = 1;
}

void SqOublieClics()
{
    // From 0, the next press counts as 1 whichever branch of SqCompteClic it takes.
    g_boucle.nbClic = 0;
    g_boucle.dernierRelache = 0;
    g_boucle.appuiAvant = 0;
}

void SqNoteRelache(const EventRecord *e)
{
    g_boucle.dernierRelache = e->when;
    g_boucle.pointRelache = e->where;
}

SInt16 SqGetNbClic()
{
    return g_boucle.nbClic;
}

/* ---- Flags and small services ---------------------------------------------- */

Boolean SqCommandPeriod()
{
    return g_boucle.commandePoint;
}

void SqSetFiltre(Boolean off)
{
    // While set, filtre consumes nothing: command keys, dialog events and command-period all go
    // straight to repartit.
    g_boucle.filtreArret = off ? 1 : 0;
}

void SqSetEventMask(UInt16 mask)
{
    g_boucle.masque = mask;
}

UInt16 SqGetEventMask()
{
    return g_boucle.masque;
}

void SqSetDlogMask(UInt16 mask)
{
    // Bit 0 is forced on so that null events still reach DialogSelect, which needs them to blink
    // the caret in a text field.
    g_boucle.masqueDialogue = static_cast<UInt16>(mask | 1);
}

UInt16 SqGetDlogMask()
{
    return g_boucle.masqueDialogue;
}

void SqDoSuspend()
{
    SuspendFloatingWindows();
}

void SqDoResume()
{
    ResumeFloatingWindows();
}

void SqSystemTask()
{
    SystemTask();
}

void SqSysBeep(SInt16 duree)
{
    SysBeep(duree);
}

SInt16 SqIsMemoryAvailable()
{
    return 1;
}

SInt16 SqIsEmergencyMemory()
{
    return 1;
}

Boolean SqTestAndDrag()
{
    // A constant answer: the callers in clic_dans_le_contenu therefore go on to select the window
    // or to call its mouse procedure.
    return false;
}

namespace {

// The constant exists for its initializer, which registers these file-local functions in the
// model's hooks during static initialization.
[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.SqAddBackground2 = sqAddBackground2;
    h.SqMiniLoop = sqMiniLoop;
    h.WNE = sqWNE;
});

} // namespace
