/* The zoom lens: while the button is held on the lens icon, the window
 * shows the whole model reduced, the part it shows at its own scale framed
 * in grey and the reduced scale written in its corner. */
#include "editor/shell/tools.h"

#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/objet.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq.h"
#include "editor/shell/widgets.h"

#include <mac/Events.h>
#include <mac/Quickdraw.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace {

/* Every class but the arcs: boxes, nodes, ports, bend points, labels. */
constexpr UInt16 kZoSansArcs = 110;
constexpr SInt16 kZoActionLoupe = 4;
constexpr Pattern kGris = {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};

struct Boite {
    Rect r = {0, 0, 0, 0};
    bool vide = true;
};

std::intptr_t englober(void *objet, std::intptr_t boite, std::intptr_t, std::intptr_t, std::intptr_t,
                       std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Boite *b = reinterpret_cast<Boite *>(boite);
    Rect r;
    ObGetRect(&r, static_cast<Objet>(objet));
    if (b->vide)
        b->r = r;
    else
        UnionRect(&b->r, &r, &b->r);
    b->vide = false;
    return 0;
}

struct Trace {
    const Rect *lentille;
    const Rect *cadre;
    Fenetre *vue;
};

std::intptr_t dessiner(void *objet, std::intptr_t trace, std::intptr_t, std::intptr_t, std::intptr_t,
                       std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    const Trace *t = reinterpret_cast<const Trace *>(trace);
    Rect r;
    ObGetRect(&r, static_cast<Objet>(objet));
    MapRect(&r, t->lentille, t->cadre);
    ObDessine(static_cast<Objet>(objet), &r, 1, kZoActionLoupe, t->vue);
    return 0;
}

std::int32_t hauteur(const Rect &r)
{
    return std::int32_t{r.bottom} - r.top;
}

std::int32_t largeur(const Rect &r)
{
    return std::int32_t{r.right} - r.left;
}

/* num × 100 / den limited to the scale; a side of no extent (a flat
 * model) sets no limit of its own. */
std::int32_t rapport(std::int32_t num, std::int32_t den, std::int32_t limite)
{
    return den > 0 ? std::min<std::int32_t>(num * 100 / den, limite) : limite;
}

SInt16 s16(std::int32_t v)
{
    return static_cast<SInt16>(std::clamp<std::int32_t>(v, -32768, 32767));
}

void ecrireEchelle(WindowPtr fenetre, std::int32_t t)
{
    const SInt16 police = fenetre->txFont, taille = fenetre->txSize;
    const auto style = fenetre->txFace;
    TextFont(DiGetSmallFontID());
    TextSize(DiGetSmallFontSize());
    TextFace(1); /* bold */
    MoveTo(s16(fenetre->portRect.right - 45), s16(fenetre->portRect.bottom - 25));
    char texte[32];
    const int n = std::snprintf(texte, sizeof texte, "%d %%", static_cast<int>(t));
    Str255 p;
    p[0] = static_cast<UInt8>(std::clamp(n, 0, 31));
    std::copy(texte, texte + p[0], p + 1);
    DrawString(p);
    TextFont(police);
    TextSize(taille);
    TextFace(style);
}

} // namespace

void ZoEye(WindowPtr fenetre, Fenetre *vue, const Rect *logique, SInt16 echelle)
{
    if (!fenetre || !vue || !logique) {
        TxPutErrorMessage("Zo Eye:pFenetre==NULL");
        return;
    }
    SetPort(fenetre);
    const Rect V = *logique;
    const std::int32_t s = echelle;
    Boite B;
    FeScanObjects(FnGetFeuille(vue), kZoSansArcs, englober, reinterpret_cast<std::intptr_t>(&B));
    const bool toutVisible =
        !B.vide && B.r.top >= V.top && B.r.left >= V.left && B.r.bottom <= V.bottom && B.r.right <= V.right;
    if (B.vide || toutVisible) {
        EraseRect(&fenetre->portRect);
        InvalRect(&fenetre->portRect);
        return;
    }
    const std::int32_t z = std::min(rapport(hauteur(V), hauteur(B.r), s), rapport(largeur(V), largeur(B.r), s));
    const std::int32_t t = z * s / 100;
    Rect U;
    UnionRect(&B.r, &V, &U);
    const std::int32_t S =
        std::min({rapport(hauteur(V), hauteur(U), t), rapport(largeur(V), largeur(U), t), t}) * s / 100;
    /* A model so much larger than the view that the reduction reaches no
     * scale the window can take (at 0 it would divide by zero): nothing
     * reduced is shown, a beep says why. */
    const bool reduit = S >= kFnEchelleMin && FnSetEchelle(vue, static_cast<SInt16>(std::min<std::int32_t>(S, kFnEchelleMax)));
    SetPort(fenetre);
    ecrireEchelle(fenetre, t);
    if (reduit) {
        /* The lens starts at the model's (or the view's) top-left corner,
         * in sheet units like the objects mapped through it, so that the
         * whole of U lands in the window whatever the scroll. */
        const Rect L = {U.top, U.left, s16(U.top + hauteur(V) * 100 / S), s16(U.left + largeur(V) * 100 / S)};
        const Rect F = {0, 0, s16(hauteur(V)), s16(largeur(V))};
        const Trace trace = {&L, &F, vue};
        FeParcoursNonArc(dessiner, FnGetFeuille(vue), reinterpret_cast<std::intptr_t>(&trace));
        SetPort(fenetre);
        Rect cadre = V;
        MapRect(&cadre, &L, &F);
        PenPat(&kGris);
        FrameRect(&cadre);
        PenNormal();
    } else {
        SqSysBeep(2);
    }
    while (StillDown())
        SqSystemTask();
    if (!FnSetEchelle(vue, echelle)) {
        EraseRect(&fenetre->portRect);
        InvalRect(&fenetre->portRect);
    }
}
