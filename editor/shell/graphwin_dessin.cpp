/* Painting a graph window: a part of the sheet drawn through an offscreen
 * world the size of the window and copied back through the region that
 * needed it, so that the window never shows a half-drawn state; the border
 * bands, the page grid of the paper, the icon strip and the state bar; and
 * the pages of a window being printed. */
#include "editor/shell/graphwin_internal.h"

#include "editor/model/fenetre.h"
#include "editor/model/hierarchie.h"
#include "editor/model/texttool.h"
#include "editor/shell/drawing.h"
#include "editor/shell/impression.h"
#include "editor/shell/shell.h"
#include "editor/shell/widgets.h"
#include "editor/shell/winref.h"
#include "toolbox/quickdraw/image.h"

#include <mac/Controls.h>
#include <mac/Memory.h>
#include <mac/QDOffscreen.h>
#include <mac/Quickdraw.h>
#include <mac/Resources.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

/* The width of the vertical bar and the height of the icon strip that
 * frame a graph window's content (the content part stops that short). */
constexpr SInt16 kWiBordure = 18;


/* The five scratch regions. */
RgnHandle g_redessin = nullptr;
RgnHandle g_clipSauve = nullptr;
RgnHandle g_rectRgn = nullptr;
RgnHandle g_autre = nullptr;
RgnHandle g_clipResultat = nullptr;
/* The region being redrawn, read by WiAppartient. */
RgnHandle g_enCours = nullptr;
/* The rectangles that make it up when a scroll draws several at once. */
const WiBandes *g_bandes = nullptr;

/* The size of a region that is its box alone. */
constexpr SInt16 kRegionRectangle = 10;

bool touche(const Rect &a, const Rect &b)
{
    return !(a.right < b.left || a.left > b.right || a.bottom < b.top || a.top > b.bottom);
}

/* The offscreen worlds of the last updates, kept for the next ones of the
 * same size and depth: a world the size of a window made and unmade on
 * every update cost more in fresh memory than the drawing itself. Only the
 * part that an update copies back is erased and read. A world whose pixels
 * the window server reads where they lie (image memory) cannot be drawn
 * into again before the server has read what the update sent: two such
 * worlds take turns, so that an update draws into one while the server
 * reads the other; any other world is kept alone. */
struct MondeGarde {
    GWorldPtr monde = nullptr;
    Rect rect{};
    SInt16 profondeur = 0;
    bool enPlace = false;
};
/* The older first. */
MondeGarde g_mondes[2];

void oublieMonde(MondeGarde &garde)
{
    if (garde.monde)
        DisposeGWorld(garde.monde);
    garde = MondeGarde{};
}

void oublieMondes()
{
    for (MondeGarde &garde : g_mondes)
        oublieMonde(garde);
}

/* The world for a window of this size and depth, kept or new; the port's
 * drawing state is a fresh world's. */
QDErr prendMonde(GWorldPtr *monde, SInt16 profondeur, const Rect *rect)
{
    for (MondeGarde &garde : g_mondes)
        if (garde.monde && (garde.profondeur != profondeur || !EqualRect(&garde.rect, rect)))
            oublieMonde(garde);
    if (!g_mondes[0].monde) {
        g_mondes[0] = g_mondes[1];
        g_mondes[1] = MondeGarde{};
    }
    /* A lone world read in place gets a partner, when there is memory for
     * one. */
    if (g_mondes[0].monde && !g_mondes[1].monde && g_mondes[0].enPlace &&
        NewGWorld(monde, profondeur, rect, nullptr, nullptr, 0) == noErr && *monde)
        return noErr;
    if (g_mondes[0].monde) {
        *monde = g_mondes[0].monde;
        g_mondes[0] = g_mondes[1];
        g_mondes[1] = MondeGarde{};
        CGrafPtr mondeAvant = nullptr;
        GDHandle deviceAvant = nullptr;
        GetGWorld(&mondeAvant, &deviceAvant);
        SetGWorld(*monde, nullptr);
        PenNormal();
        TextFont(0);
        TextFace(0);
        TextMode(srcOr);
        TextSize(0);
        SpaceExtra(0);
        static constexpr Pattern blanc = {{0, 0, 0, 0, 0, 0, 0, 0}};
        BackPat(&blanc);
        MoveTo(0, 0);
        ClipRect(&reinterpret_cast<GrafPtr>(*monde)->portRect);
        SetGWorld(mondeAvant, deviceAvant);
        return noErr;
    }
    return NewGWorld(monde, profondeur, rect, nullptr, nullptr, 0);
}

/* An update's world, given back to be kept; enPlace when the server reads
 * its pixels where they lie. */
void rendMonde(GWorldPtr monde, SInt16 profondeur, const Rect *rect, bool enPlace)
{
    if (!enPlace || !g_mondes[0].monde || !g_mondes[0].enPlace)
        oublieMondes();
    if (g_mondes[1].monde) {
        oublieMonde(g_mondes[0]);
        g_mondes[0] = g_mondes[1];
    }
    g_mondes[g_mondes[0].monde ? 1 : 0] = MondeGarde{monde, *rect, profondeur, enPlace};
}

/* Printing: the flag and the pagination of the window being printed. */
UInt8 g_impression = 0;
struct Pagination {
    UInt16 premiereColonne = 0;
    UInt16 premiereLigne = 0;
    UInt16 colonnes = 0;
    Point papier{0, 0};
    WindowPtr fenetre = nullptr;
};
Pagination g_pages;

constexpr Pattern kHachure = {{0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99}};
constexpr Pattern kNoir = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr Pattern kGrisClair = {{0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22}};
constexpr RGBColor kGrisClairRGB = {0xC000, 0xC000, 0xC000};
constexpr SInt32 kBlackColor = 33;
constexpr SInt32 kWhiteColor = 30;

constexpr ResType kTypeSICN = 0x5349434E; /* 'SICN' */
constexpr SInt16 kGras = 1;

enum : SInt16 {
    kSicnActif = 261,
    kSicnInactif = 262,
    kSicnLoupe = 264,
    kSicnReduire = 266,
    kSicnReduireGris = 267,
    kSicnAgrandir = 268,
    kSicnAgrandirGris = 269,
};

const char kAlerteGWorld[] =
    "NewGWorld:Not enought memory for Offscreen drawing, you will notice more visual choppiness.";
const char kAlerteLock[] =
    "LockPixels:Not enought memory for Offscreen drawing, you will notice more visual choppiness.";
const char kAlerteCopy[] =
    "CopyBits:Not enought memory for Offscreen drawing, you will notice more visual choppiness.";

/* The first 16 × 16 image of a SICN resource, drawn with its 1-bits in the
 * port's foreground colour. */
void dessineSICN(SInt16 id, SInt16 h, SInt16 v)
{
    Handle sicn = GetResource(kTypeSICN, id);
    if (!sicn || !*sicn || GetHandleSize(sicn) < 32)
        return;
    HLock(sicn);
    BitMap image{*sicn, 2, Rect{0, 0, 16, 16}};
    GrafPtr port = nullptr;
    GetPort(&port);
    const Rect source{0, 0, 16, 16};
    const Rect dest{v, h, static_cast<SInt16>(v + 16), static_cast<SInt16>(h + 16)};
    CopyBits(&image, &port->portBits, &source, &dest, srcOr, nullptr);
    HUnlock(sicn);
}

/* The content rectangle, in the window's coordinates. */
Rect contenu(const WiWindowRec *rec)
{
    return Rect{0, 0, rec->hauteur, rec->largeur};
}

void dessineBordure(WiWindowRec *rec, RgnHandle r)
{
    if (!FnHasBorder(rec->vue))
        return;
    Rect interface;
    FnGetRectInterface(&interface, rec->vue);
    const Point d = WiDecalagePixels(rec);
    const bool couleur = WiGetPixelSize(rec->window) > 1;
    for (SInt16 face : {SInt16{1}, SInt16{2}, SInt16{4}, SInt16{8}}) {
        Rect bande;
        HiGetRectFace(&bande, &interface, face);
        OffsetRect(&bande, static_cast<SInt16>(-d.h), static_cast<SInt16>(-d.v));
        if (!RectInRgn(&bande, r))
            continue;
        if (couleur) {
            RGBForeColor(&kGrisClairRGB);
            FillRect(&bande, &kNoir);
        } else {
            FillRect(&bande, &kGrisClair);
        }
    }
    ForeColor(kBlackColor);
}

/* The page grid: a line at every multiple of the paper's size, scaled to
 * the window, across the content. */
void dessineGrille(WiWindowRec *rec)
{
    Point papier{0, 0};
    if (!FnGetTaillePapier(&papier, rec->vue) || papier.v <= 0 || papier.h <= 0)
        return;
    const std::int32_t pasH = static_cast<std::int32_t>(papier.h) * rec->echelle / 100;
    const std::int32_t pasV = static_cast<std::int32_t>(papier.v) * rec->echelle / 100;
    if (pasH <= 0 || pasV <= 0)
        return;
    const Point d = WiDecalagePixels(rec);
    const std::int32_t gauche = d.h, haut = d.v;
    const std::int32_t droite = gauche + rec->largeur, bas = haut + rec->hauteur;
    ForeColor(kBlackColor);
    PenPat(&kHachure);
    auto premier = [](std::int32_t debut, std::int32_t pas) {
        return debut <= 0 ? 0 : (debut + pas - 1) / pas * pas;
    };
    for (std::int32_t x = premier(gauche, pasH); x <= droite; x += pasH) {
        MoveTo(static_cast<SInt16>(x - gauche), 0);
        LineTo(static_cast<SInt16>(x - gauche), static_cast<SInt16>(bas - haut));
    }
    for (std::int32_t y = premier(haut, pasV); y <= bas; y += pasV) {
        MoveTo(0, static_cast<SInt16>(y - haut));
        LineTo(static_cast<SInt16>(droite - gauche), static_cast<SInt16>(y - haut));
    }
    PenNormal();
}

/* Offscreen drawing is switched off until the Debug menu switches it on. */
void alerte(const char *texte)
{
    Str255 p;
    const std::size_t n = std::strlen(texte);
    p[0] = static_cast<unsigned char>(n);
    std::memcpy(p + 1, texte, n);
    SqAlert(p);
    g_OffScreenAvailable = 0;
}

} // namespace

void WiRegionsInit()
{
    WiRegionsFin();
    g_redessin = NewRgn();
    g_clipSauve = NewRgn();
    g_rectRgn = NewRgn();
    g_autre = NewRgn();
    g_clipResultat = NewRgn();
}

void WiRegionsFin()
{
    oublieMondes();
    for (RgnHandle *r : {&g_redessin, &g_clipSauve, &g_rectRgn, &g_autre, &g_clipResultat}) {
        if (*r)
            DisposeRgn(*r);
        *r = nullptr;
    }
    g_enCours = nullptr;
}

Point WiTailleFeuille(const WiWindowRec *rec)
{
    Point taille{0, 0};
    if (rec && rec->vue)
        FnGetTailleFeuille(&taille, rec->vue);
    return taille;
}

/* Far into a large sheet at a large scale the offset passes 16 bits: it
 * is held at the last pixel QuickDraw can address rather than wrapped. */
SInt16 WiPixels(std::int32_t unites, SInt16 echelle)
{
    const std::int32_t p = unites * echelle / 100;
    return static_cast<SInt16>(std::clamp<std::int32_t>(p, -32767, 32767));
}

Point WiDecalagePixels(const WiWindowRec *rec)
{
    return Point{WiPixels(rec->origineV, rec->echelle), WiPixels(rec->origineH, rec->echelle)};
}

SInt16 WiInPrinting()
{
    return g_impression;
}

void WiFixeRegionEnCours(RgnHandle region)
{
    g_enCours = region;
}

SInt16 WiAppartient(const Rect *rect)
{
    if (!rect || !g_enCours || !*g_enCours)
        return 0;
    /* Most objects of a large sheet lie outside a strip being redrawn:
     * they are told apart by the region's box before the region is asked. */
    if (!touche(*rect, (**g_enCours).rgnBBox))
        return 0;
    if (g_bandes) {
        for (int i = 0; i < g_bandes->n; ++i)
            if (touche(*rect, g_bandes->rects[i]))
                return 1;
        return 0;
    }
    /* A region that is its box (the whole window redrawn) holds what meets
     * the box: RectInRgn's answer, without a call for every object. */
    const Region &enCours = **g_enCours;
    if (enCours.rgnSize == kRegionRectangle) {
        const Rect &b = enCours.rgnBBox;
        return std::max(rect->top, b.top) < std::min(rect->bottom, b.bottom) &&
                       std::max(rect->left, b.left) < std::min(rect->right, b.right)
                   ? 1
                   : 0;
    }
    return RectInRgn(rect, g_enCours) ? 1 : 0;
}

SInt16 WiRectanglesEnCours(const Rect **rects)
{
    if (!g_enCours || !g_bandes) {
        *rects = nullptr;
        return 0;
    }
    *rects = g_bandes->rects;
    return static_cast<SInt16>(g_bandes->n);
}

/* ---- The icon strip and the state bar --------------------------------------- */

namespace {

/* The icon strip: the icons, the state bar and the lock, along the bottom
 * edge beside the horizontal bar. */
Rect bandeIcones(const WiWindowRec *rec, Rect *message)
{
    WiGetRect(message, rec, kWiMessage);
    return Rect{message->top, 0, message->bottom, static_cast<SInt16>(message->right + 17)};
}

} // namespace

void WiDessineIcones(WiWindowRec *rec)
{
    WindowPtr w = rec->window;
    GrafPtr avant = nullptr;
    GetPort(&avant);
    SetPort(w);
    GetClip(g_clipSauve);
    Rect message;
    const Rect bande = bandeIcones(rec, &message);
    ClipRect(&bande);
    const bool actif = SqFrontNonFloatingWindow() == w;
    if (actif) {
        ForeColor(kBlackColor);
        dessineSICN(rec->echelle < 6 ? kSicnReduireGris : kSicnReduire, 0, bande.top);
        dessineSICN(rec->echelle >= 1601 ? kSicnAgrandirGris : kSicnAgrandir, 17, bande.top);
        dessineSICN(kSicnLoupe, 33, bande.top);
        dessineSICN(FnGetWriteEnable(rec->vue) ? kSicnActif : kSicnInactif, static_cast<SInt16>(message.right - 1),
                    bande.top);
        for (SInt16 x : {SInt16{0}, SInt16{16}, SInt16{32}, static_cast<SInt16>(message.right - 1)}) {
            MoveTo(x, bande.top);
            LineTo(x, bande.bottom);
        }
    } else {
        EraseRect(&bande);
    }
    ForeColor(kBlackColor);
    MoveTo(0, bande.top);
    LineTo(bande.right, bande.top);
    SetClip(g_clipSauve);
    if (actif)
        WiDessineMessage(rec);
    SetPort(avant);
}

void WiDessineMessage(WiWindowRec *rec)
{
    GrafPtr avant = nullptr;
    GetPort(&avant);
    SetPort(rec->window);
    RgnHandle sauve = NewRgn();
    GetClip(sauve);
    Rect part;
    WiGetRect(&part, rec, kWiMessage);
    ClipRect(&part);
    Rect dedans = part;
    InsetRect(&dedans, 1, 1);
    ForeColor(kBlackColor);
    BackColor(kWhiteColor);
    EraseRect(&dedans);
    PenNormal();
    FrameRect(&part);
    if (rec->message[0]) {
        TextFont(DiGetSmallFontID());
        TextSize(DiGetSmallFontSize());
        TextFace(kGras);
        TextMode(srcOr);
        SpaceExtra(6);
        MoveTo(static_cast<SInt16>(part.left + 3), static_cast<SInt16>(part.bottom - 3));
        DrawString(rec->message);
    }
    SetClip(sauve);
    DisposeRgn(sauve);
    SetPort(avant);
}

/* ---- Drawing a part of the sheet --------------------------------------------- */

void WiDessinePartie(WiWindowRec *rec, RgnHandle region, const Rect *rect)
{
    if (!rec || !rec->window || !g_redessin)
        return;
    WindowPtr w = rec->window;
    GrafPtr avant = nullptr;
    GetPort(&avant);
    if (!g_impression)
        SetPort(w);
    RgnHandle R = g_redessin;
    if (region)
        CopyRgn(region, R);
    else if (rect)
        RectRgn(R, rect);
    else
        SetEmptyRgn(R);
    g_enCours = R;

    bool horsEcran = g_OffScreenAvailable && !g_impression;
    GWorldPtr monde = nullptr;
    CGrafPtr mondeAvant = nullptr;
    GDHandle deviceAvant = nullptr;
    if (horsEcran) {
        /* The bars are drawn where the request reaches them, as without the
         * world: a strip uncovered by a scroll leaves them to the scroll. */
        for (ControlHandle barre : {rec->barreV, rec->barreH}) {
            if (barre && RectInRgn(&(**barre).contrlRect, R)) {
                ClipRect(&(**barre).contrlRect);
                Draw1Control(barre);
            }
        }
        /* The same for the icon strip: a strip that a scroll uncovers
         * lies in the content and leaves the strip as it is. */
        Rect message;
        const Rect icones = bandeIcones(rec, &message);
        ClipRect(&w->portRect);
        if (RectInRgn(&icones, R))
            WiDessineIcones(rec);
        GetGWorld(&mondeAvant, &deviceAvant);
        const QDErr err = prendMonde(&monde, WiGetPixelSize(w), &w->portRect);
        /* Without its world the request is still painted, directly: the
         * window would otherwise keep what the update erased. */
        if (err != noErr || !monde) {
            monde = nullptr;
            horsEcran = false;
            alerte(kAlerteGWorld);
        } else {
            SetGWorld(monde, nullptr);
            if (!LockPixels(GetGWorldPixMap(monde))) {
                SetGWorld(mondeAvant, deviceAvant);
                DisposeGWorld(monde);
                monde = nullptr;
                horsEcran = false;
                alerte(kAlerteLock);
            } else {
                ForeColor(kBlackColor);
                BackColor(kWhiteColor);
                /* Only what the update copies back is read. */
                const Rect &tout = reinterpret_cast<GrafPtr>(monde)->portRect;
                Rect efface;
                if (g_bandes) {
                    for (int i = 0; i < g_bandes->n; ++i)
                        if (SectRect(&g_bandes->rects[i], &tout, &efface))
                            EraseRect(&efface);
                } else if (SectRect(&(**R).rgnBBox, &tout, &efface)) {
                    EraseRect(&efface);
                }
            }
        }
        if (!horsEcran)
            SetPort(w);
    }
    if (!horsEcran) {
        if (!g_impression) {
            Rect r;
            for (ControlHandle barre : {rec->barreV, rec->barreH}) {
                if (barre && RectInRgn(&(**barre).contrlRect, R)) {
                    ClipRect(&(**barre).contrlRect);
                    Draw1Control(barre);
                }
            }
            WiGetRect(&r, rec, kWiMessage);
            if (RectInRgn(&r, R)) {
                ClipRect(&r);
                WiDessineMessage(rec);
            }
            ClipRect(&w->portRect);
            WiDessineIcones(rec);
        }
        if (WiCourant() != rec)
            EraseRgn(R);
    }

    const Rect zone = g_impression && rect ? *rect : contenu(rec);
    RectRgn(g_rectRgn, &zone);
    SectRgn(R, g_rectRgn, g_clipResultat);
    if (horsEcran && g_bandes) {
        /* Only the rectangles are copied from the world: what lands
         * between them there is never seen, and a rectangular clip spares
         * every shape an intersection of regions. */
        ClipRect(&(**g_clipResultat).rgnBBox);
    } else {
        SetClip(g_clipResultat);
    }

    if (!g_impression) {
        dessineBordure(rec, R);
        dessineGrille(rec);
    }
    const SInt16 echelle = rec->echelle;
    if (g_impression)
        rec->echelle = 100;
    /* The world's pixel map stays locked for all the shapes of the
     * update, rather than locked and restored around each of them. */
    Handle carte = horsEcran ? reinterpret_cast<Handle>(GetGWorldPixMap(monde)) : nullptr;
    const SInt8 etatCarte = carte ? HGetState(carte) : 0;
    if (carte)
        HLock(carte);
    FnUpdate(rec->vue);
    TtUpdate();
    if (carte)
        HSetState(carte, etatCarte);
    rec->echelle = echelle;

    bool copie = true;
    if (horsEcran) {
        SetGWorld(mondeAvant, deviceAvant);
        GrafPtr hors = reinterpret_cast<GrafPtr>(monde);
        Rect source = hors->portRect;
        /* Only the content comes from the world: the bars and the icon
         * strip take the last 18 pixels, and they were drawn straight into
         * the window above. A copy 15 short would lay three rows and
         * columns of the world (white, or whatever shape reaches under
         * the strip) over their edges until the next activation. */
        source.right = static_cast<SInt16>(source.right - kWiBordure);
        source.bottom = static_cast<SInt16>(source.bottom - kWiBordure);
        Rect dest = w->portRect;
        dest.right = static_cast<SInt16>(dest.right - kWiBordure);
        dest.bottom = static_cast<SInt16>(dest.bottom - kWiBordure);
        ForeColor(kBlackColor);
        BackColor(kWhiteColor);
        ClipRect(&w->portRect);
        OSErr erreur = noErr;
        if (g_bandes) {
            /* Each rectangle on its own: the world and the window share
             * their coordinates. */
            for (int i = 0; i < g_bandes->n && erreur == noErr; ++i) {
                Rect bande;
                if (SectRect(&g_bandes->rects[i], &dest, &bande)) {
                    CopyBits(&hors->portBits, &w->portBits, &bande, &bande, srcCopy, nullptr);
                    erreur = QDError();
                }
            }
        } else {
            CopyBits(&hors->portBits, &w->portBits, &source, &dest, srcCopy, R);
            erreur = QDError();
        }
        if (erreur != noErr) {
            DisposeGWorld(monde);
            alerte(kAlerteCopy);
            copie = false;
        } else {
            PixMapHandle pixels = GetGWorldPixMap(monde);
            const bool enPlace = lg_darudivo_shm_valid((**pixels).baseAddr) != 0;
            UnlockPixels(pixels);
            rendMonde(monde, WiGetPixelSize(w), &w->portRect, enPlace);
        }
    }
    g_enCours = nullptr;
    if (!copie) {
        /* The copy failed: the same region again, directly. */
        g_bandes = nullptr;
        CopyRgn(R, g_autre);
        SetEmptyRgn(R);
        WiDessinePartie(rec, g_autre, nullptr);
        SetEmptyRgn(g_autre);
    }
    SetEmptyRgn(R);
    if (!g_impression) {
        const Rect c = contenu(rec);
        ClipRect(&c);
        SetPort(avant);
    }
}

void WiDessineBandes(WiWindowRec *rec, const WiBandes &bandes)
{
    if (bandes.n == 0)
        return;
    RgnHandle zone = NewRgn();
    RgnHandle bande = NewRgn();
    if (!zone || !bande) {
        /* Without regions, the rectangles one at a time. */
        for (int i = 0; i < bandes.n; ++i)
            WiDessinePartie(rec, nullptr, &bandes.rects[i]);
    } else {
        for (int i = 0; i < bandes.n; ++i) {
            RectRgn(bande, &bandes.rects[i]);
            UnionRgn(zone, bande, zone);
        }
        g_bandes = &bandes;
        WiDessinePartie(rec, zone, nullptr);
        g_bandes = nullptr;
    }
    if (bande)
        DisposeRgn(bande);
    if (zone)
        DisposeRgn(zone);
}

void WiDrawPartOfGraph(WindowPtr fenetre, SInt16, const Rect *rect)
{
    WiWindowRec *rec = WiParFenetre(fenetre);
    if (!rec) {
        TxPutErrorMessage("Wi DrawPartOfGraph:CG==NULL");
        return;
    }
    WiDessinePartie(rec, nullptr, rect);
}

/* ---- Printing ------------------------------------------------------------------ */

SInt16 WiGetRealNumberOfPages(WindowPtr fenetre, const Rect *rect)
{
    WiWindowRec *rec = WiParFenetre(fenetre);
    if (!rec || !rect) {
        TxPutErrorMessage("Wi GetRealNumberOfPages:CG==NULL");
        return 0;
    }
    Point papier{0, 0};
    /* A paper without a size would be divided by: there is nothing to
     * paginate on it. */
    if (!FnGetTaillePapier(&papier, rec->vue) || papier.v <= 0 || papier.h <= 0) {
        TxPutErrorMessage("Wi GetRealNumberOfPages:paper size is zero");
        g_pages = Pagination{};
        return 0;
    }
    g_pages.fenetre = fenetre;
    g_pages.papier = papier;
    g_pages.premiereColonne = static_cast<UInt16>(rect->left / papier.h);
    g_pages.premiereLigne = static_cast<UInt16>(rect->top / papier.v);
    g_pages.colonnes = static_cast<UInt16>(rect->right / papier.h - g_pages.premiereColonne + 1);
    const SInt32 lignes = rect->bottom / papier.v - g_pages.premiereLigne + 1;
    return static_cast<SInt16>(g_pages.colonnes * lignes);
}

SInt16 WiDrawStuff(SInt16 page)
{
    WiWindowRec *rec = WiParFenetre(g_pages.fenetre);
    if (!rec || g_pages.colonnes == 0 || page < 1) {
        TxPutErrorMessage("Wi DrawStuff:no pagination");
        return static_cast<SInt16>(page - 1);
    }
    const SInt16 colonne = static_cast<SInt16>((page - 1) % g_pages.colonnes);
    const SInt16 ligne = static_cast<SInt16>((page - 1) / g_pages.colonnes);
    const SInt16 origineV = rec->origineV, origineH = rec->origineH;
    rec->origineV = static_cast<SInt16>((g_pages.premiereLigne + ligne) * g_pages.papier.v);
    rec->origineH = static_cast<SInt16>((g_pages.premiereColonne + colonne) * g_pages.papier.h);
    g_impression = 1;
    const Rect r{0, 0, g_pages.papier.v, g_pages.papier.h};
    WiDessinePartie(rec, nullptr, &r);
    rec->origineV = origineV;
    rec->origineH = origineH;
    g_impression = 0;
    return static_cast<SInt16>(page - 1);
}
