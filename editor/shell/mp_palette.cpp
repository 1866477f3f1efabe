/* The tool palette of a formalism: a small floating window with one icon per
 * object type, grouped, over a message line that names the type under the
 * mouse or the current one. The current type is the mouse tool of every
 * graph window of the formalism. The formalism module owns the record and
 * drives it; the window is made on the first activation and only hidden by
 * its close box, so that its place survives until the formalism goes. */
#include "editor/shell/palette.h"
#include "editor/shell/sq_records.h"

#include "editor/shell/infowin.h"
#include "editor/shell/sq.h"
#include "editor/shell/sq_internal.h"
#include "editor/shell/shell.h"
#include "editor/shell/widgets.h"
#include "editor/shell/winref.h"

#include "editor/model/arc.h"
#include "editor/model/console.h"
#include "editor/model/esthetic.h"
#include "editor/model/formalism.h"
#include "editor/model/liste.h"
#include "editor/model/typeobjet.h"

#include <mac/Appearance.h>
#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/ToolUtils.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

struct PaletteIcone {
    TypeObjet *type;
    UInt16 groupe;
};

struct Palette {
    WindowPtr window;
    UInt8 montre;
    Liste *icones;
    Formalism *formalism;
    TypeObjet *typeCourant;
    TypeObjet *dernierOutil;
    TypeObjet *selecteur;
    Point position;
    SInt16 hauteur;
    SInt16 largeur;
};

namespace {

/* A floating window with a close box: closing it only hides the palette. */
constexpr UInt32 kGenrePalette = kSqClassFloating | kSqAttrCloseBox;
static_assert(kGenrePalette == 8193);
constexpr SInt16 kHauteur = 44;
constexpr SInt16 kMarge = 5;
constexpr SInt16 kPas = 22;
constexpr SInt16 kEcartGroupe = 10;
constexpr SInt16 kBandeMessage = 15;
constexpr SInt16 kBandeBulle = 16;
constexpr SInt16 kPolicePictos = 249;
constexpr SInt16 kTaillePictos = 12;
constexpr SInt16 kCarSelecteur = 65;
constexpr SInt16 kCarTexte = 53;
constexpr SInt16 kCarPI = 58;
constexpr SInt16 kActionIcone = 4;
constexpr SInt16 kGras = 1;
constexpr SInt16 kNormal = 0;
/* The model's statement: the type whose labels the text tool edits. */
constexpr SInt16 kTypeDuEnonce = 999;
constexpr SInt16 kApparence = 0x0FF;
constexpr SInt16 kApparenceSons = 0x10F;
constexpr ThemeSoundKind kSonOutil = 0x74736C63; /* 'tslc': a tool chosen */

constexpr RGBColor kNoir = {0, 0, 0};
constexpr RGBColor kBlanc = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kGrisMoyen = {0x8000, 0x8000, 0x8000};
constexpr RGBColor kGrisClair = {0xD000, 0xD000, 0xD000};
constexpr Pattern kMotifGrisClair = {{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};

Liste *g_palettes = nullptr;
RgnHandle g_regionIcone = nullptr;
DeviceLoopDrawingUPP g_moDessine = nullptr;
Boolean g_couleur = false;

bool verifie(const void *p, const char *message)
{
    if (!p)
        TxPutErrorMessage(message);
    return p != nullptr;
}

std::vector<PaletteIcone *> icones(const Palette *p)
{
    return p && p->icones ? ListeCopieDe<PaletteIcone *>(p->icones) : std::vector<PaletteIcone *>{};
}

/* ---- Layout ----------------------------------------------------------------- */

/* One icon of a layout walk: its cell and the rectangle that takes clicks. */
struct Case {
    PaletteIcone *icone;
    Rect cellule;
    Rect cible;
};

/* The walk that lays the icons out: a gap between groups, a margin at each
 * end. The width of the window is that of the whole walk. */
std::vector<Case> MPParcoursIcones(const Palette *p, SInt16 *largeur)
{
    std::vector<Case> cases;
    int h = kMarge;
    const PaletteIcone *avant = nullptr;
    for (PaletteIcone *i : icones(p)) {
        if (avant && avant->groupe != i->groupe)
            h += kEcartGroupe;
        Case c;
        c.icone = i;
        c.cellule = {2, static_cast<SInt16>(h), 23, static_cast<SInt16>(h + 21)};
        c.cible = {2, static_cast<SInt16>(h), 24, static_cast<SInt16>(h + kPas)};
        cases.push_back(c);
        h += kPas;
        avant = i;
    }
    if (largeur)
        *largeur = static_cast<SInt16>(h + kMarge);
    return cases;
}

const Case *caseSous(const std::vector<Case> &cases, Point local)
{
    for (const Case &c : cases)
        if (PtInRect(local, &c.cible))
            return &c;
    return nullptr;
}

const Case *caseDu(const std::vector<Case> &cases, const TypeObjet *type)
{
    for (const Case &c : cases)
        if (type && c.icone->type == type)
            return &c;
    return nullptr;
}

Palette *deLaFenetre(WindowPtr w)
{
    return SqRecordDeFenetre<Palette>(g_palettes, w);
}

/* The shell calls the update, close and dispose procedures with the
 * window's port current. */
Palette *duPort()
{
    return SqRecordDuPort<Palette>(g_palettes);
}

/* ---- Drawing ---------------------------------------------------------------- */

struct Dessin {
    const Case *c;
    bool selectionne;
};

/* The type's own shape fitted into the cell, for a type without pictogram. */
void dessineForme(TypeObjet *type, const Rect &cellule, bool selectionne)
{
    const int ch = cellule.bottom - cellule.top;
    const int cw = cellule.right - cellule.left;
    int hauteur = ch, largeur = ch;
    const UInt32 classe = CfGetClasse(type);
    if (classe == kCfNoeud || classe == kCfBoite || classe == kCfPort) {
        Point taille{};
        CfGetTaille(&taille, type);
        hauteur = taille.v;
        largeur = taille.h;
    } else if (classe == kCfArc) {
        hauteur = largeur = ch - 7;
    }
    if (hauteur > ch || largeur > cw || hauteur < 3 || largeur < 3) {
        /* Mapped into the cell, keeping its proportions when it has any. */
        const double f = (hauteur > 0 && largeur > 0) ? std::min(double(ch) / hauteur, double(cw) / largeur) : 1.0;
        hauteur = std::clamp(static_cast<int>(hauteur * f), 3, ch);
        largeur = std::clamp(static_cast<int>(largeur * f), 3, cw);
    }
    Rect r;
    r.top = static_cast<SInt16>(cellule.top + (ch - hauteur) / 2);
    r.left = static_cast<SInt16>(cellule.left + (cw - largeur) / 2);
    r.bottom = static_cast<SInt16>(r.top + hauteur);
    r.right = static_cast<SInt16>(r.left + largeur);
    PenState pen;
    GetPenState(&pen);
    MiseValeur *mv = CfGetMiseValeur(type, selectionne ? 1 : 0);
    if (mv)
        CfChangePour(mv, mv);
    CfSetAction(kActionIcone);
    CfDessine(type, &r, selectionne ? 1 : 0, nullptr);
    if (classe == kCfArc) {
        const Rect segment = {r.bottom, r.left, r.top, r.right};
        ArDessineBout(type, &segment, &segment, &segment, nullptr, 100);
    }
    CfSetAction(0);
    SetPenState(&pen);
    RGBForeColor(&kNoir);
}

void MoDessine(SInt16 profondeur, SInt16, GDHandle, SRefCon donnees)
{
    const Dessin *d = reinterpret_cast<const Dessin *>(donnees);
    TypeObjet *type = d->c->icone->type;
    const bool sel = d->selectionne;
    Rect cadre = d->c->cellule;
    InsetRect(&cadre, -1, -1);
    RGBForeColor(&kNoir);
    PenNormal();
    FrameRect(&cadre);
    Rect dedans = cadre;
    InsetRect(&dedans, 1, 1);
    if (profondeur > 1) {
        RGBForeColor(sel ? &kGrisMoyen : &kGrisClair);
        PaintRect(&dedans);
        /* The bevel: raised, or pressed when selected. */
        const RGBColor &haut = sel ? kNoir : kBlanc;
        const RGBColor &bas = sel ? kBlanc : kGrisMoyen;
        RGBForeColor(&haut);
        MoveTo(dedans.left, static_cast<SInt16>(dedans.bottom - 1));
        LineTo(dedans.left, dedans.top);
        LineTo(static_cast<SInt16>(dedans.right - 1), dedans.top);
        RGBForeColor(&bas);
        MoveTo(static_cast<SInt16>(dedans.left + 1), static_cast<SInt16>(dedans.bottom - 1));
        LineTo(static_cast<SInt16>(dedans.right - 1), static_cast<SInt16>(dedans.bottom - 1));
        LineTo(static_cast<SInt16>(dedans.right - 1), static_cast<SInt16>(dedans.top + 1));
        RGBForeColor(&kNoir);
    } else {
        EraseRect(&dedans);
        if (sel)
            FillRect(&dedans, &kMotifGrisClair);
    }
    Rect cellule = d->c->cellule;
    InsetRect(&cellule, 2, 2);
    SInt16 caractere = 0;
    switch (CfGetClasse(type)) {
    case kCfSelecteur:
        caractere = kCarSelecteur;
        break;
    case kCfTexte:
        caractere = kCarTexte;
        break;
    case kCfPI:
        caractere = kCarPI;
        break;
    case kCfNoeud:
    case kCfBoite:
    case kCfPort:
    case kCfArc:
        caractere = CfGetPaletteIcone(type);
        break;
    default:
        TxPutErrorMessage("MoDessine:classe inconnue");
        return;
    }
    if (caractere) {
        TextFont(kPolicePictos);
        TextSize(kTaillePictos);
        TextMode(srcOr);
        TextFace(sel ? kGras : kNormal);
        /* The pictograms are 12 pixels high on their baseline: centred in
         * the 17-pixel cell. */
        MoveTo(static_cast<SInt16>(cellule.left + 2), static_cast<SInt16>(cellule.bottom - 2));
        DrawChar(static_cast<CharParameter>(caractere & 0xFF));
        TextFace(kNormal);
    } else {
        dessineForme(type, cellule, sel);
    }
}

/* Draws one icon, selected or not, on every screen it shows on. */
void MPDrawIcon(Palette *p, const Case &c, bool selectionne)
{
    if (!p->window || !g_regionIcone)
        return;
    PortSauve sauve;
    SetPort(p->window);
    Rect grand = c.cellule;
    InsetRect(&grand, -1, -1);
    RectRgn(g_regionIcone, &grand);
    Dessin d{&c, selectionne};
    DeviceLoop(g_regionIcone, g_moDessine, reinterpret_cast<SRefCon>(&d), 0);
}

void dessineIconeDu(Palette *p, const TypeObjet *type, bool selectionne)
{
    const std::vector<Case> cases = MPParcoursIcones(p, nullptr);
    if (const Case *c = caseDu(cases, type))
        MPDrawIcon(p, *c, selectionne);
}

void messageDu(Palette *p, TypeObjet *type)
{
    Str255 nom;
    nom[0] = 0;
    if (type)
        CfGetNomExterneType(nom, type);
    char texte[256];
    std::memcpy(texte, nom + 1, nom[0]);
    texte[nom[0]] = 0;
    MPPutMessage(p, texte);
}

/* The message line with the current type, then every icon. */
void MPDrawMessage(Palette *p)
{
    if (!p->window)
        return;
    PortSauve sauve;
    SetPort(p->window);
    Rect port;
    GetWindowPortRect(p->window, &port);
    ClipRect(&port);
    messageDu(p, p->typeCourant);
    for (const Case &c : MPParcoursIcones(p, nullptr))
        MPDrawIcon(p, c, c.icone->type == p->typeCourant);
}

/* Makes the type current as the user sees it: the old icon released, the
 * new one pressed, its name on the message line. */
void rendreCourant(Palette *p, TypeObjet *type)
{
    if (p->typeCourant == type)
        return;
    dessineIconeDu(p, p->typeCourant, false);
    p->typeCourant = type;
    messageDu(p, type);
    dessineIconeDu(p, type, true);
}

/* The window follows its icons once it exists, whoever changed them: a
 * window left at its old size would hide the new icons or show holes. */
void relayout(Palette *p)
{
    if (!p->window)
        return;
    SInt16 largeur = 0;
    (void)MPParcoursIcones(p, &largeur);
    if (largeur != p->largeur || kHauteur != p->hauteur) {
        p->largeur = largeur;
        p->hauteur = kHauteur;
        SizeWindow(p->window, largeur, kHauteur, false);
    }
    MPDrawMessage(p);
}

/* ---- The window's procedures ------------------------------------------------ */

void MPUpdate(UInt8)
{
    Palette *p = duPort();
    if (!verifie(p, "MP Update:pPalette==NULL"))
        return;
    MPDrawMessage(p);
}

void MPClose(EventModifiers)
{
    Palette *p = duPort();
    if (!verifie(p, "MP Close:pPalette==NULL"))
        return;
    SqHideWindow(p->window);
    p->montre = 0;
}

void MPDispose()
{
    Palette *p = duPort();
    if (!verifie(p, "MP Dispose:pPalette==NULL"))
        return;
    if (!verifie(p->window, "MP DeletePaletteWindow:wPalette==NULL"))
        return;
    WindowPtr w = p->window;
    p->window = nullptr;
    SqDisposeWindow(w);
}

TypeObjet *typeNumero(Formalism *formalism, SInt16 numero)
{
    Liste *types = formalism ? MFGetListeTypeObjet(formalism) : nullptr;
    for (void *t : types ? ListeCopie(types) : std::vector<void *>{})
        if (CfGetNoType(static_cast<TypeObjet *>(t)) == numero)
            return static_cast<TypeObjet *>(t);
    return nullptr;
}

void sonOutil()
{
    if (SqEnvAppearanceVersion() > kApparenceSons)
        (void)PlayThemeSound(kSonOutil);
}

void MPMouse(Point *local, UInt32, EventModifiers)
{
    Palette *p = duPort();
    if (!verifie(p, "MP Mouse:pPalette==NULL") || !local)
        return;
    InitCursor();
    sonOutil();
    const std::vector<Case> cases = MPParcoursIcones(p, nullptr);
    TypeObjet *montre = p->typeCourant;
    bool montrant = false;
    Point souris = *local;
    for (;;) {
        const Case *c = caseSous(cases, souris);
        if (c && c->icone->type != montre) {
            dessineIconeDu(p, montre, false);
            montre = c->icone->type;
            montrant = true;
            dessineIconeDu(p, montre, true);
            messageDu(p, montre);
            sonOutil();
        } else if (!c && montrant) {
            dessineIconeDu(p, montre, false);
            dessineIconeDu(p, p->typeCourant, true);
            messageDu(p, p->typeCourant);
            montre = p->typeCourant;
            montrant = false;
        }
        if (!StillDown())
            break;
        SystemTask();
        GetMouse(&souris);
    }
    GetMouse(&souris);
    if (const Case *c = caseSous(cases, souris)) {
        (void)MPChoisirOutil(p, c->icone->type);
    } else if (montrant) {
        dessineIconeDu(p, montre, false);
        dessineIconeDu(p, p->typeCourant, true);
        messageDu(p, p->typeCourant);
    }
    if (SqGetNbClic() > 1) {
        TypeObjet *type = p->typeCourant;
        if (type && CfGetClasse(type) == kCfTexte)
            type = typeNumero(p->formalism, kTypeDuEnonce);
        if (verifie(type, "MP Mouse: pTypeObjet== NULL"))
            OiInfo(type);
    }
}

/* Makes the window: laid out, placed where the palette was, hidden. */
void MoInit(Palette *p)
{
    SInt16 largeur = 0;
    (void)MPParcoursIcones(p, &largeur);
    p->largeur = largeur;
    p->hauteur = kHauteur;
    Rect r = {p->position.v, p->position.h, static_cast<SInt16>(p->position.v + kHauteur),
              static_cast<SInt16>(p->position.h + largeur)};
    SqResizeWithinBoundsRect(&r);
    Str255 titre;
    MFGetFormalismExtName(titre, p->formalism);
    WindowPtr w = nullptr;
    const OSErr err = NewWindowReference(&w, &r, titre, false, kGenrePalette, reinterpret_cast<WindowPtr>(-1), 0,
                                         nullptr);
    if (err != noErr || !w) {
        AfficheNb("MoInit:New WindowReference error = ", err);
        return;
    }
    if (SqEnvAppearanceVersion() > kApparence)
        (void)SetThemeWindowBackground(w, kThemeBrushUtilityWindowBackgroundActive, false);
    p->window = w;
    if (g_palettes)
        (void)AjoutFinListe(g_palettes, p);
    SqAddWindow(w, MPMouse, nullptr, MPUpdate, MPClose, MPDispose, nullptr, false);
}

} // namespace

/* ---- The palette ------------------------------------------------------------- */

void MPInit()
{
    if (!g_palettes)
        g_palettes = CreerListe();
    g_moDessine = MoDessine;
    if (!g_regionIcone)
        g_regionIcone = NewRgn();
    g_couleur = SqEnvHasColor();
}

void MPTerminate()
{
    if (g_regionIcone)
        DisposeRgn(g_regionIcone);
    g_regionIcone = nullptr;
}

Palette *MPNewPalette(Formalism *formalism)
{
    Palette *p = static_cast<Palette *>(FmCalloc(1, sizeof(Palette)));
    if (!p) {
        TxPutErrorMessage("MP NewPalette:My CALLOC==NULL");
        return nullptr;
    }
    p->icones = CreerListe();
    if (!p->icones) {
        std::free(p);
        TxPutErrorMessage("MP NewPalette:My CALLOC==NULL");
        return nullptr;
    }
    p->montre = 1;
    p->formalism = formalism;
    Point position{40, 50};
    if (GrafPtr ecran = SqEnvGetMainScreenPort()) {
        position.v = static_cast<SInt16>(ecran->portRect.top + 40);
        position.h = static_cast<SInt16>(ecran->portRect.left + 50);
    }
    /* The menu bar is a window of its own at the screen's top, framed by
     * the window manager, not a strip 20 pixels high: 40 down from the
     * screen's top puts the palette over the bar's titles, where no click
     * reaches them. By default the palette goes below the bar, where
     * windows go below it; a place given by a WP line is kept as given. */
    position.v = std::max(position.v, FloatingWindowOrigin().v);
    p->position = position;
    return p;
}

void MPDeletePalette(Palette *p)
{
    if (!verifie(p, "MP DeletePalette:pPalette==NULL"))
        return;
    p->formalism = nullptr;
    p->typeCourant = p->dernierOutil = p->selecteur = nullptr;
    for (PaletteIcone *i : icones(p))
        std::free(i);
    /* The list is destroyed only empty: its cells go first, or the list
     * and every cell of it would stay behind, pointing at freed icons. */
    ViderListe(p->icones);
    DetruireListe(p->icones);
    p->icones = nullptr;
    if (p->window)
        SqRmveWind(p->window);
    if (p->window) {
        /* A window the shell did not know is disposed here all the same. */
        SqDisposeWindow(p->window);
        p->window = nullptr;
    }
    if (g_palettes)
        (void)EnleveElementSiExiste(g_palettes, p);
    std::free(p);
}

static void mpAttachToGroup(Palette *p, TypeObjet *type, UInt16 groupe)
{
    if (!verifie(p, "MP AttachToGroup:pPalette==NULL") || !type)
        return;
    auto *i = static_cast<PaletteIcone *>(FmCalloc(1, sizeof(PaletteIcone)));
    if (!i) {
        TxPutErrorMessage("Fm NewPaletteIcon:My CALLOC==NULL");
        return;
    }
    i->type = type;
    i->groupe = groupe;
    if (!AjoutFinListe(p->icones, i)) {
        std::free(i);
        TxPutErrorMessage("Fm NewPaletteIcon:My CALLOC==NULL");
        return;
    }
    if (CfGetClasse(type) == kCfSelecteur) {
        p->selecteur = type;
        p->typeCourant = type;
    }
    relayout(p);
}

void MPDetach(Palette *p, TypeObjet *type)
{
    if (!verifie(p, "MP Detach:pPalette==NULL") || !type)
        return;
    if (type == p->selecteur) {
        TxPutErrorMessage("MP Detach: Selector type");
        return;
    }
    PaletteIcone *trouve = nullptr;
    for (PaletteIcone *i : icones(p))
        if (i->type == type)
            trouve = i;
    if (!trouve) {
        TxPutErrorMessage("MP Detach: pPaletteIcon not found");
        return;
    }
    EnleveElement(p->icones, trouve);
    std::free(trouve);
    if (p->dernierOutil == type)
        p->dernierOutil = p->selecteur;
    if (p->typeCourant == type)
        p->typeCourant = p->selecteur;
    relayout(p);
}

TypeObjet *MPGetTypeCourant(Palette *p)
{
    return verifie(p, "MP GetTypeCourant:pPalette==NULL") ? p->typeCourant : nullptr;
}

Boolean MPChoisirOutil(Palette *p, TypeObjet *type)
{
    if (!verifie(p, "MP Mouse:pPalette==NULL"))
        return false;
    bool connu = false;
    for (PaletteIcone *i : icones(p))
        connu = connu || (type && i->type == type);
    if (!connu)
        return false;
    rendreCourant(p, type);
    if (type != p->selecteur)
        p->dernierOutil = type;
    return true;
}

void MPEnter(Palette *p)
{
    if (!verifie(p, "MP Enter:pPalette==NULL"))
        return;
    if (!p->dernierOutil)
        return;
    if (p->typeCourant == p->dernierOutil) {
        if (p->selecteur && p->selecteur != p->dernierOutil)
            rendreCourant(p, p->selecteur);
    } else {
        rendreCourant(p, p->dernierOutil);
    }
}

void MPActive(Palette *p)
{
    if (!verifie(p, "MP Active:pPalette==NULL"))
        return;
    if (!p->window)
        MoInit(p);
    if (p->window && p->montre)
        SqShowWindow(p->window);
}

void MPDesactive(Palette *p)
{
    if (!verifie(p, "MP Active:pPalette==NULL") || !verifie(p->window, "MP Active:wPalette==NULL"))
        return;
    SqHideWindow(p->window);
}

SInt16 MPIsVisible(Palette *p)
{
    if (!verifie(p, "MP IsVisible:pPalette==NULL"))
        return 0;
    (void)verifie(p->window, "MP IsVisible:wPalette==NULL");
    return p->montre;
}

void MPShowHide(Palette *p, UInt8 montrer)
{
    if (!verifie(p, "MP ShowHide:pPalette==NULL") || !verifie(p->window, "MP ShowHide:wPalette==NULL"))
        return;
    if (montrer)
        SqShowWindow(p->window);
    else
        SqHideWindow(p->window);
    p->montre = montrer ? 1 : 0;
}

void MPUpdateFormalism(Palette *p)
{
    if (!verifie(p, "MP Update:pPalette==NULL") || !verifie(p->window, "MP UpdateFormalism:wPalette==NULL"))
        return;
    relayout(p);
}

void MPPutMessage(Palette *p, const char *texte)
{
    if (!verifie(p, "MP PutMessage:pPalette==NULL") || !verifie(p->window, "MP PutMessage:wPalette==NULL"))
        return;
    PortSauve sauve;
    SetPort(p->window);
    Rect port;
    GetWindowPortRect(p->window, &port);
    Rect bande = {static_cast<SInt16>(port.bottom - kBandeMessage), port.left, port.bottom, port.right};
    EraseRect(&bande);
    RGBForeColor(&kNoir);
    TextFont(DiGetSmallFontID());
    TextSize(DiGetSmallFontSize());
    TextFace(kGras);
    TextMode(srcOr);
    SpaceExtra(6 << 16);
    MoveTo(8, static_cast<SInt16>(port.bottom - 3));
    if (texte) {
        /* The line holds what fits in a Pascal string. */
        const std::size_t n = std::min<std::size_t>(std::strlen(texte), 255);
        Str255 ligne;
        ligne[0] = static_cast<UInt8>(n);
        std::memcpy(ligne + 1, texte, n);
        DrawString(ligne);
    }
    SpaceExtra(0);
    TextFace(kNormal);
}

SInt16 MPCcWP(Palette *p, UInt8 montre, SInt16 h, SInt16 v)
{
    if (!verifie(p, "MP CcWP pPalette==NULL"))
        return 0;
    p->position = {v, h};
    if (p->window) {
        MPShowHide(p, montre);
        SqMoveWindow(p->window, h, v);
    } else {
        p->montre = montre ? 1 : 0;
    }
    return 1;
}

void MPTransPosPalette(MContext *contexte, Palette *p, McWriterProc ecrivain)
{
    if (!verifie(p, "MP TransPosPalette:pPalette==NULL") || !ecrivain)
        return;
    /* A palette never shown still has its place and state, received or by
     * default: they are written so that a save does not lose them. */
    Point haut = p->position;
    if (p->window) {
        PortSauve sauve;
        SetPort(p->window);
        Rect port;
        GetWindowPortRect(p->window, &port);
        haut = {port.top, port.left};
        LocalToGlobal(&haut);
    }
    char ligne[64];
    const int n = std::snprintf(ligne, sizeof ligne, "WP(%d,%d,%d)", p->montre ? 1 : 2, haut.h, haut.v);
    ecrivain(contexte, ligne, n);
}

Boolean MPIsPalette(WindowPtr fenetre)
{
    return deLaFenetre(fenetre) != nullptr;
}

SInt16 MPGetWindowPart(Rect *partie, WindowPtr fenetre, Point local)
{
    Palette *p = deLaFenetre(fenetre);
    if (!verifie(p, "MP Mouse:pPalette==NULL"))
        return 0;
    Rect port;
    GetWindowPortRect(fenetre, &port);
    Rect bande = {static_cast<SInt16>(port.bottom - kBandeBulle), port.left, port.bottom, port.right};
    if (partie)
        *partie = bande;
    if (PtInRect(local, &bande))
        return 1;
    const std::vector<Case> cases = MPParcoursIcones(p, nullptr);
    const Case *c = caseSous(cases, local);
    if (!c)
        return 0;
    if (partie)
        *partie = c->cellule;
    switch (CfGetClasse(c->icone->type)) {
    case kCfNoeud:
        return 2;
    case kCfBoite:
        return 3;
    case kCfPort:
        return 4;
    case kCfArc:
        return 5;
    case kCfSelecteur:
        return 6;
    case kCfTexte:
        return 7;
    case kCfPI:
        return 8;
    default:
        return 0;
    }
}

namespace {

[[maybe_unused]] const bool gHooks = ModelHooksFill([](ModelHooks &h) {
    h.MPAttachToGroup = mpAttachToGroup;
});

} // namespace
