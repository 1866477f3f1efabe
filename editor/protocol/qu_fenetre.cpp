/* The small window that follows a question while it runs: the platform's
 * message, a bar of the command link's progress and, for a question that
 * may be stopped, a "Stop" button.
 *
 * The window has no close box, so the user never asks the shell to close
 * it: it closes when the user presses Stop, when the platform ends the
 * question, and when the session goes. Each of these goes through the
 * shell's own close path (SqDoClose with the window's record), so that the
 * close procedure registered with the window is the one place where it
 * closes. */
#include "editor/protocol/qu_questions.h"

#include "editor/model/console.h"
#include "editor/model/pstring.h"
#include "editor/protocol/commande.h"
#include "editor/shell/dite.h"
#include "editor/shell/shell.h"
#include "editor/shell/winref.h"

#include <mac/Controls.h>
#include <mac/TextEdit.h>

#include <cstdio>
#include <string>

namespace {

constexpr UInt32 kClasseQuestion = kSqClassFloating; /* no close box */
constexpr SInt16 kTailleTexte = 9;

// The window procedures receive no window, so they find their question through the reference
// constant of the current port. The question's window must therefore be the current port when they
// run.
ConfQuesH question_du_port()
{
    GrafPtr port = nullptr;
    GetPort(&port);
    return port ? reinterpret_cast<ConfQuesH>(GetWRefCon(port)) : nullptr;
}

// In the 284 by 76 window that QuSetDialog makes, this is 54 to 262 across and 8 to 46 down.
Rect zone_message(WindowPtr w)
{
    Rect r = w->portRect;
    r.left = 54;
    r.top = 8;
    r.right = static_cast<SInt16>(r.right - 22);
    r.bottom = 46;
    return r;
}

// Ends at 199 in a window 284 wide, 7 pixels before the Stop button, which starts at 206.
Rect barre(WindowPtr w)
{
    Rect r = w->portRect;
    r.left = 54;
    r.top = 50;
    r.right = static_cast<SInt16>(r.right - 85);
    r.bottom = 61;
    return r;
}

void QuUpdate(UInt8 redimensionne)
{
    (void)redimensionne;
    ConfQuesH q = question_du_port();
    if (!q) {
        TxPutErrorMessage("Qu Update:GetWRefCon==NULL");
        return;
    }
    WindowPtr w = QuGetDlog(q);
    if (!w)
        return;
    // Erasing first removes a longer message drawn earlier. The bar is not drawn here but in
    // QuIdle.
    Rect r = zone_message(w);
    EraseRect(&r);
    Str255 message;
    QuGetMessage(q, message);
    TETextBox(message + 1, message[0], &r, teFlushDefault); /* left in this script */
    DrawControls(w);
}

// Draws the progress of the command link from counters kept in QuEtat. debut is the sent count at
// the start, total the highest emitted count seen, unites the count one pixel stands for.
void QuIdle()
{
    ConfQuesH q = question_du_port();
    if (!q) {
        TxPutErrorMessage("QuIdle:GetWRefCon==NULL");
        return;
    }
    WindowPtr w = QuGetDlog(q);
    if (!w)
        return;
    QuEtatModule &e = QuEtat();
    UInt32 emis = 0, envoyes = 0;
    CaGetStat(&emis, &envoyes);
    Rect b = barre(w);
    const SInt32 largeur = b.right - b.left;
    if (e.debut == 0) {
        ForeColor(blackColor);
        FrameRect(&b);
        e.debut = static_cast<SInt32>(envoyes);
        /* A link that sent nothing yet keeps the start at 0: the next pass
         * frames again and takes the first figure. */
    } else if (static_cast<SInt32>(emis) > e.total) {
        // The first figure only fills total; a later rise sets demarre. Until then the test at the
        // end cannot stop the idle calls, even when everything emitted so far has been sent.
        if (e.total != 0)
            e.demarre = 1;
        e.total = static_cast<SInt32>(emis);
        // With a start of 50, a total of 1500 and a bar 145 wide, one pixel stands for 10. A range
        // smaller than the width gives 0, and the test below then skips the fill and its division.
        e.unites = largeur > 0 ? (e.total - e.debut) / largeur : 0;
    }
    if (envoyes != 0 && e.unites != 0) {
        // Both colours are saved because they belong to the port and later drawing in this window
        // would inherit the ones set here.
        RGBColor avant, fond;
        GetForeColor(&avant);
        GetBackColor(&fond);
        const bool couleur = SqEnvHasColor();
        ForeColor(blackColor);
        BackColor(whiteColor);
        FrameRect(&b);
        Rect dedans = b;
        InsetRect(&dedans, 1, 1);
        if (couleur) {
            const RGBColor gris = {0x4000, 0x4000, 0x4000};
            RGBForeColor(&gris);
            PaintRect(&dedans);
        } else {
            EraseRect(&dedans);
        }
        // With 800 sent, a start of 50 and 10 per pixel, the fill is 75 pixels long. Rounding in
        // unites can carry it past the frame, hence the limit; the value stays in 32 bits until it
        // has been limited.
        SInt32 bout = dedans.left + (static_cast<SInt32>(envoyes) - e.debut) / e.unites;
        if (bout > dedans.right)
            bout = dedans.right;
        if (bout > dedans.left) {
            Rect fait = dedans;
            fait.right = static_cast<SInt16>(bout);
            if (couleur) {
                const RGBColor acier = {0x4600, 0x8200, 0xB400};
                RGBForeColor(&acier);
                BackColor(blackColor);
                PaintRect(&fait);
            } else {
                PaintRect(&fait);
            }
        }
        RGBForeColor(&avant);
        RGBBackColor(&fond);
    }
    // Ends the idle calls once all that was emitted is sent. The window itself stays open.
    if (static_cast<SInt32>(envoyes) == e.total && e.demarre)
        SqSetIdle(w, nullptr, false);
}

void QuDispose()
{
    // The question is read before the window is disposed of, because it is reached through the
    // window. Clearing its link afterwards makes the next QuSetDialog create a new window.
    ConfQuesH q = question_du_port();
    GrafPtr port = nullptr;
    GetPort(&port);
    if (!port)
        return;
    SqDisposeWindow(port);
    if (q)
        QuSetDlog(q, nullptr);
}

// Undoes what QuSetDialog set up: the state goes back to inactive, idle calls end and the button
// is disposed of. SqRmveWind comes last because the steps before it still use the window.
void QuFermer(EventModifiers modifiers)
{
    (void)modifiers;
    ConfQuesH q = question_du_port();
    if (!q) {
        TxPutErrorMessage("QuClose:GetWRefCon==NULL");
        return;
    }
    WindowPtr w = QuGetDlog(q);
    if (!w)
        return;
    QuSetEtat(q, kQuEtatInactif);
    SqSetIdle(w, nullptr, false);
    // Mode 2 alone gets a Stop button, and it is the window's one control, so the head of the
    // control list is that button.
    if (QuGetModeExecution(q) == 2) {
        ControlHandle c = reinterpret_cast<WindowPeek>(w)->controlList;
        if (!c)
            TxPutErrorMessage("QuClose:((WindowPeek)grafPtr)->controlList==NULL");
        else
            DisposeControl(c);
    }
    SqRmveWind(w);
}

void QuMouse(Point *local, UInt32 quand, EventModifiers modifiers)
{
    (void)quand;
    (void)modifiers;
    ConfQuesH q = question_du_port();
    if (!q) {
        TxPutErrorMessage("QuMouse:GetWRefCon==NULL");
        return;
    }
    WindowPtr w = QuGetDlog(q);
    if (!w || !local)
        return;
    ControlHandle c = nullptr;
    const SInt16 partie = FindControl(*local, w, &c);
    // TrackControl returns zero if the mouse is released outside the button, which cancels the
    // stop. Nothing uses the window after QuClose, since it may be gone by then.
    if (partie && c && TrackControl(c, *local, nullptr))
        QuClose(q);
}

} // namespace

void QuFermeFenetre(ConfQuesH q)
{
    WindowPtr w = QuGetDlog(q);
    if (!w)
        return;
    // Without a shell record there is no close path to follow, so only the question's link to the
    // window is cleared.
    if (wExt r = GetWHandler(w)) {
        SqDoClose(r, nullptr);
        return;
    }
    QuSetDlog(q, nullptr);
}

// Stops a question at the user's request: builds a TQ line with the parent's label, the question's
// own label and the stop state, sends it, then closes the window. The result of the sending is
// ignored, so the window closes in any case.
void QuClose(ConfQuesH q)
{
    if (!q)
        return;
    QuSetEtat(q, kQuEtatStop);
    Str255 pere{}, libelle;
    QuGetLibElement(QuDe(QuGetArbrePere(q)), pere);
    QuGetLibElement(q, libelle);
    StrPCCpy(bufferP, "TQ(");
    CaAjouteChaineP(pere);
    StrPCCat(bufferP, ",");
    CaAjouteChaineP(libelle);
    StrPCCat(bufferP, ",");
    CaAjouteShort(kQuEtatStop);
    StrPCCat(bufferP, ",)");
    (void)CaEmettreBufferP();
    QuFermeFenetre(q);
}

void QuSetDialog(ConfQuesH q)
{
    if (!q)
        return;
    QuEtatModule &e = QuEtat();
    // arbreDemande is the tree QuDoMenu noted for the last choice; the question becomes the one in
    // progress there.
    if (e.arbreDemande)
        QuSetUniqueConfQuestEnCours(e.arbreDemande, q);
    QuSetEtat(q, kQuEtatActif);
    if (QuGetDialogue(q) != 2)
        return;
    // These counters are shared by all questions, so they restart here even when the window is
    // reused. A zero debut makes the next idle pass take a new starting figure.
    e.debut = 0;
    e.total = 0;
    e.unites = 0;
    e.demarre = 0;
    WindowPtr w = QuGetDlog(q);
    if (!w) {
        Rect r;
        SetRect(&r, 16, 41, 300, 117);
        Str255 titre;
        QuGetLibElement(q, titre);
        // Created hidden, so that the font and the button are in place before the window is shown
        // at the end.
        const OSErr err = NewWindowReference(&w, &r, titre, false, kClasseQuestion, reinterpret_cast<WindowPtr>(-1),
                                             reinterpret_cast<SRefCon>(q), nullptr);
        if (err != noErr || !w) {
            const std::string m = "Qu SetDialog:New WindowReference error = " + std::to_string(err);
            TxPutErrorMessage(m.c_str());
            return;
        }
        // The link is needed both ways: the question finds its window through this one, and the
        // window procedures find the question through the reference constant set next.
        QuSetDlog(q, w);
        SetWRefCon(w, reinterpret_cast<SRefCon>(q));
        SqAddWindow(w, &QuMouse, nullptr, &QuUpdate, &QuFermer, &QuDispose, &QuIdle, false);
    } else {
        SqSelectWindow(w);
    }
    Str255 points = {1, g_ellipses};
    QuSetMessage(q, points);
    GrafPtr sauve = nullptr;
    // TextFont and TextSize act on the current port, so the window becomes the port for the setup
    // and the former port is put back afterwards.
    GetPort(&sauve);
    SetPort(w);
    Str255 geneva;
    StrPCCpy(geneva, "Geneva");
    TextFont(DiGetFontID(geneva));
    TextSize(kTailleTexte);
    // A reused window still has its button, and the test on the control list prevents a second one
    // on top of it.
    if (QuGetModeExecution(q) == 2 && !reinterpret_cast<WindowPeek>(w)->controlList) {
        Rect b = w->portRect;
        b.left = static_cast<SInt16>(b.right - 78);
        b.top = 48;
        b.right = static_cast<SInt16>(b.right - 22);
        b.bottom = 64;
        Str255 stop;
        StrPCCpy(stop, "Stop");
        if (!DiButtonNew(w, &b, stop, false)) {
            TxPutErrorMessage("Cc AD:NewControl ControlPushButton Cancel is NULL");
            SetPort(sauve);
            return;
        }
    }
    SetPort(sauve);
    SqSelectWindow(w);
    SqShowWindow(w);
}
