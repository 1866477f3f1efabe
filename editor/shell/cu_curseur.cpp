/* The cursor task, "Cursor": on every main-loop pass it picks the cursor
 * for what lies under the mouse, unless a long operation raised a wait
 * reason. Cursors are read from their 'CURS' resources once and kept for
 * the run. The balloon hooks only ask each window which part lies under
 * the mouse. */
#include "editor/shell/about.h"
#include "editor/shell/cursor.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/infowin.h"
#include "editor/shell/palette.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq_internal.h"
#include "editor/shell/widgets.h"

#include "editor/model/console.h"
#include "editor/model/hooks.h"
#include "editor/model/liste.h"
#include "editor/model/texttool.h"

#include <mac/Controls.h>
#include <mac/LowMem.h>
#include <mac/Memory.h>
#include <mac/Resources.h>
#include <mac/TextEdit.h>

#include <cinttypes>
#include <cstddef>
#include <cstdio>

namespace {

// Two pieces of state outrank the mouse position: the count of raised wait reasons, tested first,
// and a one-shot cursor ID that one pass consumes. Otherwise CuUpdateCursor finds the window under
// the mouse, converts the point to that window's coordinates, runs the matching balloon function
// and chooses a cursor ID. CuSetCursor turns the ID into a cursor through the cache, which has no
// list to fill until CuInit has run. The wait and one-shot procedures are handed to the model's
// hooks during static initialization.
constexpr SInt16 kCurseurTexte = 1;
constexpr SInt16 kPremierRapide = 199;
constexpr SInt16 kBarreDeDefilement = 16;
constexpr int kRaisons = 256;

// One cached cursor, allocated with NewPtr and held by pointer in g_cache. The handle has been
// detached from its resource file, so the entry owns it.
struct CurseurCache {
    CursHandle curseur;
    SInt16 id;
};

Liste *g_cache = nullptr;
UInt8 g_raisons[kRaisons] = {};
// Equals the number of non-zero slots in g_raisons, so the two must change together.
SInt16 g_nbRaisons = 0;
// Resource ID waiting for the next pass; 0 when nothing is pending.
SInt16 g_rapide = 0;
StScrpHandle g_styleBulle = nullptr;

bool occupe()
{
    return LMGetCrsrBusy() != 0;
}

/* Text cursor over the active text field, arrow elsewhere. */
SInt16 texte_ou_fleche(Point local)
{
    return DiIsOnActiveTE(local) ? kCurseurTexte : 0;
}

// The point must already be in the window's local coordinates.
bool dans_port(WindowPtr fenetre, Point local)
{
    Rect r;
    SqGetWindowPortRect(&r, fenetre);
    return PtInRect(local, &r);
}

} // namespace

void CuSetCursor(SInt16 id)
{
    for (CurseurCache *c : ListeCopieDe<CurseurCache *>(g_cache)) {
        if (c->id == id) {
            // A hit ends the search even while the cursor is busy; the image is then simply not
            // set.
            if (!occupe())
                SetCursor(*c->curseur);
            return;
        }
    }
    CursHandle h = GetCursor(id);
    if (!h) {
        TxPutErrorMessage("Cu SetCursor:cursID not found");
        return;
    }
    // The block must be unpurgeable before it leaves the Resource Manager, which could no longer
    // reload it. Locking it high keeps the pointer given to SetCursor valid without splitting the
    // heap.
    HNoPurge(reinterpret_cast<Handle>(h));
    DetachResource(reinterpret_cast<Handle>(h));
    HLockHi(reinterpret_cast<Handle>(h));
    if (const OSErr err = ResError(); err != noErr) {
        char ligne[kTxLigneMax];
        std::snprintf(ligne, sizeof ligne, "Cu SetCursor:error in DetachResource : %" PRId32,
                      static_cast<SInt32>(err));
        TxPutErrorMessage(ligne);
        return;
    }
    // The entry is optional: without memory or a list, the cursor is still set below.
    auto *c = reinterpret_cast<CurseurCache *>(NewPtr(sizeof(CurseurCache)));
    if (c && g_cache) {
        c->curseur = h;
        c->id = id;
        (void)AjoutListe(g_cache, c);
    }
    if (!occupe())
        SetCursor(*h);
}

namespace {

/* The bodies of the cursor's procedures of the model's hooks. */
void cuWait(SInt16 raison)
{
    // The narrowing keeps the index inside the 256 slots: -1 uses slot 255, and 256 shares slot 0.
    const UInt8 r = static_cast<UInt8>(raison);
    // A reason raised twice counts once, so a single cuEndWait clears it.
    if (!g_raisons[r]) {
        g_raisons[r] = 1;
        ++g_nbRaisons;
    }
}

void cuEndWait(SInt16 raison)
{
    const UInt8 r = static_cast<UInt8>(raison);
    // Ending a reason that was not raised leaves the count alone, so it cannot go below zero.
    if (g_raisons[r])
        --g_nbRaisons;
    g_raisons[r] = 0;
    InitCursor();
}

void cuSetCurseurRapide(SInt16 n)
{
    if (g_nbRaisons != 0)
        return;
    // Request 1 gives resource ID 200, and request 0 cancels a pending one.
    g_rapide = n == 0 ? SInt16{0} : static_cast<SInt16>(kPremierRapide + n);
}

[[maybe_unused]] const bool gCuHooks = ModelHooksFill([](ModelHooks &h) {
    h.CuWait = cuWait;
    h.CuEndWait = cuEndWait;
    h.CuSetCurseurRapide = cuSetCurseurRapide;
});

} // namespace

SInt16 CuGetWaitCount()
{
    return g_nbRaisons;
}

SInt16 CuUpdateCursor()
{
    if (g_nbRaisons != 0)
        return 0;
    if (g_rapide != 0) {
        // Cleared before use, so the request lasts one pass and the next pass goes by the mouse
        // again.
        const SInt16 id = g_rapide;
        g_rapide = 0;
        CuSetCursor(id);
        return 0;
    }
    Point souris;
    {
        PortSauve garde;
        // GetMouse answers in the current port's coordinates. Converting with that same port still
        // set gives the global point FindWindow needs.
        GetMouse(&souris);
        LocalToGlobal(&souris);
    }
    WindowPtr dessous = nullptr;
    const SInt16 partie = FindWindow(souris, &dessous);
    if (!dessous) {
        InitCursor();
        return 0;
    }
    PortSauve garde;
    // GlobalToLocal works on the current port, so the window under the mouse must be set first.
    SetPort(dessous);
    Point local = souris;
    GlobalToLocal(&local);
    // Not part of the chain below, which still runs afterwards.
    if (ApAboutFront())
        BaShowBalloonInAbout(dessous, local);
    SInt16 id = 0;
    if (IfInfoFront()) {
        BaShowBalloonInInfo(dessous, local);
        id = texte_ou_fleche(local);
    } else if (CsInfoFront()) {
        BaShowBalloonInSize(dessous, local);
        id = texte_ou_fleche(local);
    } else if (DiDialogueFront()) {
        id = texte_ou_fleche(local);
    } else {
        WindowPtr devant = SqFrontWindow();
        const bool graphe = IsGWindow(devant);
        // With any other kind of window in front, the cursor is left as it stands.
        if (!graphe && !TxIsIt(devant))
            return 0;
        if (occupe())
            return 0;
        const bool palette = MPIsPalette(dessous);
        // Besides the front window, just the palette gets a cursor of its own; over other windows
        // the arrow is shown.
        if (dessous != devant && !palette) {
            InitCursor();
            return 0;
        }
        BaFindAndShowBalloon(dessous, local);
        ControlHandle controle = nullptr;
        // The range inDrag to inZoomOut covers the title bar, grow box, close box and zoom box.
        // These and active controls get the arrow.
        if ((partie >= inDrag && partie <= inZoomOut) || FindControl(local, dessous, &controle) != 0) {
            id = 0;
            InitCursor();
            return 0;
        }
        if (palette) {
            id = TtGetResIcon(&local);
        } else if (IsGWindow(dessous)) {
            Rect r;
            SqGetWindowPortRect(&r, dessous);
            // The lowest 16 pixels belong to the scroll bar: with a bottom of 300, the arrow
            // starts at v = 284.
            if (local.v >= r.bottom - kBarreDeDefilement) {
                InitCursor();
                return 0;
            }
            id = TtGetResIcon(&local);
        } else {
            // Here the window under the mouse is the front one and is no graph window, so TxIsIt
            // accepted it above.
            id = kCurseurTexte;
        }
        // In this branch 0 leaves the current cursor in place, whereas the dialog branches below
        // take 0 as the arrow.
        if (id != 0)
            CuSetCursor(id);
        return 0;
    }
    if (id == 0)
        InitCursor();
    else
        CuSetCursor(id);
    return 0;
}

void CuInit()
{
    // The list and the cleared state come before the task is registered. Reasons raised before
    // this call are forgotten.
    g_cache = CreerListe();
    for (UInt8 &r : g_raisons)
        r = 0;
    g_nbRaisons = 0;
    g_rapide = 0;
    SqAddBackground2(&CuUpdateCursor, 0, "Cursor");
}

/* ---- Balloon hooks ------------------------------------------------------ */

void BaInit()
{
    // The size is the record's header plus one style element. A second call keeps the handle and
    // fills it again.
    if (!g_styleBulle)
        g_styleBulle = reinterpret_cast<StScrpHandle>(
            NewHandleClear(static_cast<Size>(offsetof(StScrpRec, scrpStyleTab) + sizeof(ScrpSTElement))));
    if (!g_styleBulle)
        return;
    // This reference points into an unlocked block. The font getters called below just read
    // fields, so they cannot move it, but DiInit must have run for their values to be final.
    StScrpRec &s = **g_styleBulle;
    s.scrpNStyles = 1;
    s.scrpStyleTab[0].scrpStartChar = 0;
    s.scrpStyleTab[0].scrpHeight = 12;
    s.scrpStyleTab[0].scrpAscent = 0;
    s.scrpStyleTab[0].scrpFont = DiGetSmallFontID();
    s.scrpStyleTab[0].scrpFace = 0;
    s.scrpStyleTab[0].scrpSize = DiGetSmallFontSize();
    s.scrpStyleTab[0].scrpColor = RGBColor{0, 0, 0};
}

Boolean BaTestKey(SInt16 caractere)
{
    return caractere != 5;
}

void BaDisposeWindow() {}

void BaShowBalloonInAbout(WindowPtr fenetre, Point local)
{
    if (!dans_port(fenetre, local))
        return;
    Rect r;
    (void)ApGetWindowPart(&r, fenetre, local);
}

void BaShowBalloonInInfo(WindowPtr fenetre, Point local)
{
    if (!dans_port(fenetre, local))
        return;
    Rect r;
    const SInt16 partie = IfGetWindowPart(&r, fenetre, local);
    // Parts 1 to 8 are accepted; 0 and 9 are reported. A point outside the port has already
    // returned without a message.
    if (partie < 1 || partie > 8)
        TxPutErrorMessage("Ba ShowBalloonInInfo:Unknown IfInControlCancel");
}

void BaShowBalloonInSize(WindowPtr fenetre, Point local)
{
    if (!dans_port(fenetre, local))
        return;
    Rect r;
    const SInt16 partie = CsGetWindowPart(&r, fenetre, local);
    if (partie <= 0 || partie > 10)
        TxPutErrorMessage("Ba ShowBalloonInSize:Unknown IfInControlCancel");
}

void BaFindAndShowBalloon(WindowPtr fenetre, Point local)
{
    if (!dans_port(fenetre, local))
        return;
    Rect r;
    // The palette test comes first; a window that is neither palette nor graph is ignored.
    if (MPIsPalette(fenetre))
        (void)MPGetWindowPart(&r, fenetre, local);
    else if (IsGWindow(fenetre))
        (void)WiGetWindowIndexAndHotRect(local);
}
