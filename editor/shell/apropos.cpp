/* The About window and the start-up window: one layout of a picture, the
 * version and date lines, the credits and the compiler line. The start-up
 * window floats while the modules start; the About window has an OK
 * button and closes with it, with Return or Enter, or with Escape. */
#include "editor/shell/about.h"
#include "editor/shell/dite.h"
#include "editor/shell/shell.h"
#include "editor/shell/widgets.h"
#include "editor/shell/winref.h"

#include "editor/model/console.h"

#include <mac/Resources.h>
#include <mac/TextUtils.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr SInt16 kLargeur = 457;
constexpr SInt16 kHauteur = 318;
constexpr SInt16 kPictAbout = 321;
constexpr SInt16 kListeAbout = 6;
constexpr SInt16 kListeMots = 2;
constexpr SInt16 kMotOK = 15;
constexpr SInt16 kNiveauDialogue = 4;
constexpr UInt32 kGenreAbout = kSqClassDialog | kSqAttrModal;
constexpr UInt32 kGenreDemarrage = kSqClassFloating;
// Doubles as the highest item number: ApGetItemRect refuses anything above it, and ApGetWindowPart
// stops at it, or one below when the window has no button.
constexpr SInt16 kItemOK = 12;
constexpr SInt16 kPoliceCompilateur = 22;
constexpr RGBColor kNoir = {0, 0, 0};
constexpr RGBColor kBleu = {0, 0, 0xFFFF};

// The window that ApUpdate agrees to draw and ApGetWindowPart agrees to search. It can be the
// start-up window too: ApNewWindow sets it for both kinds, and ApActivate sets it on activation
// and clears it on deactivation.
WindowPtr g_about = nullptr;
WindowPtr g_demarrage = nullptr;

// The fields run left, top, right, bottom, while a Rect runs top, left, bottom, right;
// ApGetItemRect swaps them.
struct Item {
    SInt16 gauche, haut, droite, bas;
};
// Entry n holds item n + 6, so entries must keep their order, and a new one at the end needs a
// higher kItemOK.
constexpr Item kItems[] = {
    {271, 179, 447, 197}, /* 6: product name and version */
    {271, 201, 447, 219}, /* 7: credit line */
    {271, 220, 447, 238}, /* 8: release date */
    {30, 273, 164, 291},  /* 9: laboratory line */
    {281, 303, 449, 321}, /* 10: an empty line */
    {4, 303, 188, 321},   /* 11: contact line and the compiler */
    {333, 272, 397, 296}, /* 12: OK */
};

// Finds the button as the first control of the window, recognised by the reference 1 that
// ApNewWindow gives it. The start-up window gets no control, so a null result is how the shared
// handlers tell it from the About window.
ControlHandle boutonOK(WindowPtr w)
{
    ControlHandle c = reinterpret_cast<WindowPeek>(w)->controlList;
    return c && GetControlReference(c) == 1 ? c : nullptr;
}

// Draws s with its baseline on the bottom edge of the item's rectangle. Font, size, face and
// colour stay changed in the port; ApUpdate puts colour, font and size back at its end. A null
// couleur keeps the current colour.
void texte(SInt16 item, ConstStr255Param s, SInt16 police, SInt16 taille, const RGBColor *couleur)
{
    Rect r;
    ApGetItemRect(&r, item);
    TextFont(police);
    TextSize(taille);
    TextFace(0);
    if (couleur)
        RGBForeColor(couleur);
    MoveTo(r.left, r.bottom);
    DrawString(s);
}

void chaine(Str255 s, SInt16 index)
{
    GetIndString(s, kListeAbout, index);
}

// Draws into the current port, which must already be g_about; with another port or no window it
// reports an error and draws nothing.
void ApUpdate(UInt8)
{
    if (!g_about) {
        TxPutErrorMessage("Ap Update:g_About==NULL");
        return;
    }
    GrafPtr port;
    GetPort(&port);
    if (reinterpret_cast<WindowPtr>(port) != g_about) {
        TxPutErrorMessage("Ap Update:g_About!=grafPtr");
        return;
    }
    ClipRect(&port->portRect);
    RGBColor avant;
    GetForeColor(&avant);
    if (PicHandle pict = GetPicture(kPictAbout)) {
        // The frame is copied before the picture is released, and drawing into the picture's own
        // frame keeps its size and position unscaled.
        Rect cadre = (*pict)->picFrame;
        DrawPicture(pict, &cadre);
        ReleaseResource(reinterpret_cast<Handle>(pict));
        if (const OSErr err = ResError(); err != noErr) {
            char ligne[64];
            std::snprintf(ligne, sizeof ligne, "Ap Update:ReleaseResource PICT:1 %d", err);
            TxPutErrorMessage(ligne);
        }
    }
    const SInt16 petite = DiGetSmallFontID();
    const SInt16 petiteTaille = DiGetSmallFontSize();
    Str255 s;
    chaine(s, 1);
    texte(6, s, 0, 12, &kNoir);
    chaine(s, 3);
    texte(7, s, 0, 12, &kNoir);
    chaine(s, 2);
    texte(8, s, petite, petiteTaille, &kNoir);
    chaine(s, 4);
    texte(9, s, 0, 12, &kNoir);
    static const unsigned char kVide[] = {0};
    Rect r;
    ApGetItemRect(&r, 10);
    TextFont(petite);
    TextSize(petiteTaille);
    RGBForeColor(&kBleu);
    MoveTo(static_cast<SInt16>(r.left + 50), static_cast<SInt16>(r.top + 10));
    DrawString(kVide);
    chaine(s, 5);
    texte(11, s, kPoliceCompilateur, 10, &kNoir);
    ApGetItemRect(&r, 11);
    MoveTo(static_cast<SInt16>(r.right - 40), static_cast<SInt16>(r.top + 10));
    // A Pascal string: the first byte is the length, 13. The hexadecimal escape ends at the G,
    // which is no hexadecimal digit.
    static const unsigned char kCompilateur[] = "\x0DGNU gcc 2.8.1";
    DrawString(kCompilateur);
    RGBForeColor(&avant);
    TextFont(0);
    TextSize(12);
    if (ControlHandle ok = boutonOK(g_about)) {
        DiButtonDrawBorder(ok, true, true);
        DrawControls(g_about);
    }
}

void ApActivate(WindowPtr w, Boolean actif)
{
    // The port that was current before activation, kept between calls so that the matching
    // deactivation can restore it. It has to be read before SetPort(w) replaces it.
    static GrafPtr avant = nullptr;
    if (actif)
        GetPort(&avant);
    SetPort(w);
    DiActivate(w, actif);
    if (actif) {
        g_about = w;
    } else {
        g_about = nullptr;
        if (avant && avant != reinterpret_cast<GrafPtr>(w))
            SetPort(avant);
    }
}

/* The About window goes: its registration (which disposes of it) and its
 * dialog level. */
void fermerAbout(WindowPtr w)
{
    if (g_about == w)
        g_about = nullptr;
    SqRmveWind(w);
    SqEndDialog();
}

// The handlers receive no window: this one, ApDispose, ApMouse and ApKey all take the current port
// as theirs, so the caller must set it first.
void ApClose(EventModifiers)
{
    AfficheC("ApClose");
    GrafPtr port;
    GetPort(&port);
    fermerAbout(reinterpret_cast<WindowPtr>(port));
}

void ApDispose()
{
    GrafPtr port;
    GetPort(&port);
    WindowPtr w = reinterpret_cast<WindowPtr>(port);
    if (g_about == w)
        g_about = nullptr;
    // Clearing the pointer here keeps ApStartingWindowEnd from removing a window that is already
    // disposed of.
    if (g_demarrage == w)
        g_demarrage = nullptr;
    SqDisposeWindow(w);
}

void ApMouse(Point *pt, UInt32 quand, EventModifiers modifiers)
{
    GrafPtr port;
    GetPort(&port);
    WindowPtr w = reinterpret_cast<WindowPtr>(port);
    if (!pt || !boutonOK(w))
        return;
    // 1 is the reference of the OK button. After fermerAbout the window must not be touched, so
    // nothing follows it.
    if (DiButtonClick(w, *pt, quand, modifiers) == 1)
        fermerAbout(w);
}

void ApKey(SInt16 caractere, EventModifiers, std::uintptr_t, UInt32)
{
    GrafPtr port;
    GetPort(&port);
    WindowPtr w = reinterpret_cast<WindowPtr>(port);
    if (!boutonOK(w))
        return;
    // The low byte holds the character: 13 is Return, 3 is Enter and 27 is Escape.
    const SInt16 c = static_cast<SInt16>(caractere & 0xFF);
    if (c == 13 || c == 3 || c == 27) {
        // The simulated click needs the button, so it comes before the window is closed.
        DiButtonClickSimul(w, 1);
        fermerAbout(w);
    }
}

// Builds either window, hidden at first, and returns null when creation fails. The dialog level is
// opened before the window exists; fermerAbout or ApStartingWindowEnd closes it.
WindowPtr ApNewWindow(bool about)
{
    SqBeginDialog(kNiveauDialogue);
    const Rect ecran = SqEnvGetMainScreenPort()->portRect;
    // Centres the window, then keeps it at least 16 down from the top. On a 512 by 342 screen,
    // left is 55 / 2 = 27 and top is 24 / 2 = 12, which becomes 16.
    SInt16 gauche = static_cast<SInt16>((ecran.right - ecran.left - kLargeur) / 2);
    SInt16 haut = static_cast<SInt16>((ecran.bottom - ecran.top - kHauteur) / 2);
    if (gauche < 0)
        gauche = 0;
    if (haut < 16)
        haut = 16;
    const Rect r{haut, gauche, static_cast<SInt16>(haut + kHauteur), static_cast<SInt16>(gauche + kLargeur)};
    static const unsigned char kVide[] = {0};
    WindowPtr w = nullptr;
    const OSErr err = NewWindowReference(&w, &r, kVide, false, about ? kGenreAbout : kGenreDemarrage,
                                         reinterpret_cast<WindowPtr>(-1), 0, ApActivate);
    if (err != noErr || !w) {
        char ligne[64];
        std::snprintf(ligne, sizeof ligne, "Ap NewWindow:New WindowReference error = %d", err);
        TxPutErrorMessage(ligne);
        return nullptr;
    }
    SqAddWindow(w, ApMouse, ApKey, ApUpdate, ApClose, ApDispose, nullptr, true);
    if (about) {
        Rect ok;
        ApGetItemRect(&ok, kItemOK);
        Str255 titre;
        GetIndString(titre, kListeMots, kMotOK);
        GrafPtr port;
        GetPort(&port);
        // The button is created with the new window as current port, and the caller's port is put
        // back afterwards.
        SetPort(w);
        ControlHandle c = DiButtonNew(w, &ok, titre, true);
        SetPort(port);
        if (c)
            SetControlReference(c, 1);
        else
            TxPutErrorMessage("Ap NewWindow:NewControl ControlPushButton OK is NULL");
    }
    SqSelectWindow(w);
    SqShowWindow(w);
    // Set for the start-up window as well, since ApStartingWindowBegin calls ApUpdate at once and
    // ApUpdate draws nothing unless g_about is the port.
    g_about = w;
    return w;
}

} // namespace

void ApGetItemRect(Rect *r, SInt16 item)
{
    if (!r)
        return;
    *r = Rect{0, 0, 0, 0};
    if (item < 6 || item > kItemOK)
        return;
    // Item 12 reads entry 6, {333, 272, 397, 296}, and gives top 272, left 333, bottom 296, right
    // 397.
    const Item &i = kItems[item - 6];
    *r = Rect{i.haut, i.gauche, i.bas, i.droite};
}

SInt16 ApGetWindowPart(Rect *r, WindowPtr w, Point pt)
{
    // The null test comes first, since g_about may itself be null and would then equal a null w. r
    // is written only when a part is found, not for -1 or 0.
    if (!w || w != g_about)
        return -1;
    // A square of 200 by 200 at the window's top left corner, tested before the items.
    Rect carre = reinterpret_cast<GrafPtr>(w)->portRect;
    carre.right = static_cast<SInt16>(carre.left + 200);
    carre.bottom = static_cast<SInt16>(carre.top + 200);
    if (PtInRect(pt, &carre)) {
        if (r)
            *r = carre;
        return 1;
    }
    const SInt16 dernier = boutonOK(w) ? kItemOK : static_cast<SInt16>(kItemOK - 1);
    for (SInt16 item = 6; item <= dernier; ++item) {
        Rect ri;
        ApGetItemRect(&ri, item);
        if (PtInRect(pt, &ri)) {
            if (r)
                *r = ri;
            return item;
        }
    }
    return 0;
}

void ApStartingWindowBegin()
{
    g_demarrage = ApNewWindow(false);
    if (g_demarrage) {
        /* No update event reaches it before start-up ends. */
        GrafPtr port;
        GetPort(&port);
        SetPort(g_demarrage);
        ApUpdate(0);
        SetPort(port);
    }
}

void ApStartingWindowEnd()
{
    if (g_demarrage)
        SqRmveWind(g_demarrage);
    g_demarrage = nullptr;
    g_about = nullptr;
    // Runs even when no window was made, because ApNewWindow opened the dialog level before trying
    // to create it.
    SqEndDialog();
}

void Apropos(EventRecord *)
{
    (void)ApNewWindow(true);
}

Boolean ApAboutFront()
{
    return g_about != nullptr;
}
