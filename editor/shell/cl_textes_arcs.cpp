/* Labels that follow their arc: before the ends or bend points of an arc
 * move, each of its labels remembers where it sits relative to the nearest
 * segment; afterwards it is placed again at the same relative place on the
 * segment as it now lies. */
#include "editor/shell/cl_interne.h"

#include "editor/model/arc.h"
#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/geometrie.h"
#include "editor/model/liste.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/texttool.h"
#include "editor/shell/drawing.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Answers the arc that owns the label, or null after reporting the problem, so a caller only has
// to return. pasLabel is reported for a null or non-text object, pasArc for a text whose owner is
// missing or is not an arc.
Objet arcDuLabel(Objet label, const char *pasLabel, const char *pasArc)
{
    if (!label || !ObTexte(label)) {
        TxPutErrorMessage(pasLabel);
        return nullptr;
    }
    Objet proprietaire = ObTEGetObjet(label);
    if (!proprietaire || !ObIsArc(proprietaire)) {
        TxPutErrorMessage(pasArc);
        return nullptr;
    }
    return proprietaire;
}

} // namespace

std::vector<std::pair<Point, Point>> ClSegments(Objet arc)
{
    std::vector<std::pair<Point, Point>> s;
    const std::vector<Handle> chaine = ListeCopieDe<Handle>(reinterpret_cast<Arc *>(*arc)->chaine);
    // Written as i + 1 < size because size() - 1 would wrap round on an empty chain; a chain of
    // fewer than two handles gives no segment.
    for (std::size_t i = 0; i + 1 < chaine.size(); i++) {
        // No segment starts at such a handle, and it takes no number: with A, B, C, D where B
        // fails the test, the result is A-B and C-D, numbered 1 and 2 by the caller.
        if (!ArPtGetSortie(chaine[i]))
            continue;
        Point a, b;
        ArPtGetPosFen(&a, chaine[i]);
        ArPtGetPosFen(&b, chaine[i + 1]);
        s.emplace_back(a, b);
    }
    return s;
}

void ArCalculateRelativeTextPostion(Objet label)
{
    Objet arc = arcDuLabel(label, "Ar CalculateRelativeTextPostion not a label",
                           "Ar CalculateRelativeTextPostion: not a label of an edge");
    if (!arc)
        return;
    Rect r;
    ObGetRect(&r, label);
    // A Point holds v before h, so the vertical mean comes first.
    const Point centre = {SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    const auto s = ClSegments(arc);
    // Zero means that no segment has been kept yet, which is why segment numbers start at 1.
    SInt16 meilleur = 0;
    UInt32 genreM = 0;
    SInt16 aM = 0, bM = 0;
    for (std::size_t i = 0; i < s.size(); i++) {
        UInt32 genre = 0;
        UInt16 position = 0;
        SInt16 distance = 0;
        OpGetRelative(&genre, &position, &distance, &s[i].first, &s[i].second, &centre);
        const SInt16 a = SInt16(position), b = distance;
        bool mieux;
        // A kOpSur segment beats one of another kind whatever the distances. Between two kOpSur
        // segments, a distance of -3 beats 5; between two others, the smaller a² + b² wins. On a
        // tie the earlier segment stays.
        if (meilleur == 0)
            mieux = true;
        else if (genre == kOpSur && genreM != kOpSur)
            mieux = true;
        else if (genre != kOpSur && genreM == kOpSur)
            mieux = false;
        else if (genre == kOpSur)
            /* Along two segments: the one the label lies closest to. */
            mieux = std::abs(b) < std::abs(bM);
        else
            mieux = SInt32(a) * a + SInt32(b) * b < SInt32(aM) * aM + SInt32(bM) * bM;
        if (mieux) {
            meilleur = SInt16(i + 1);
            genreM = genre;
            aM = a;
            bM = b;
        }
    }
    // An arc without segments leaves the position remembered earlier as it was.
    if (meilleur)
        ObTESetRelativePos(label, meilleur, genreM, aM, bM);
}

void ClActionMoveText(Objet label)
{
    Objet arc = arcDuLabel(label, "Cl ActionMoveText: not a label of an edge", "Cl ActionMoveText: not a label of an edge");
    if (!arc)
        return;
    SInt16 segment = 0, a = 0, b = 0;
    UInt32 genre = 0;
    ObTEGetRelativePos(&segment, &genre, &a, &b, label);
    Point p;
    if (!ClCalculatePosText(&p, arc, segment, SInt16(genre), a, b))
        return;
    Rect r;
    ObGetRect(&r, label);
    const SInt16 hauteur = SInt16(r.bottom - r.top), largeur = SInt16(r.right - r.left);
    // The centre stays at least half the label's size from zero, so its top and left do not go
    // negative: a label 20 high aimed at v = 4 is centred at v = 10.
    const Point cible = {std::max<SInt16>(p.v, SInt16(hauteur / 2)), std::max<SInt16>(p.h, SInt16(largeur / 2))};
    const Point centre = {SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)};
    if (cible.v == centre.v && cible.h == centre.h)
        return;
    Fenetre *vue = ClEtat().vue;
    const bool ecran = vue && !g_OffScreenAvailable;
    // This call must see the label at its old place and the one after ClDeplaceUn at its new
    // place, so both stay on their side of the move.
    if (ecran)
        FnPasseObjet(vue, label, 2);
    ClDeplaceUn(label, SInt16(cible.h - centre.h), SInt16(cible.v - centre.v), false);
    if (ecran)
        FnPasseObjet(vue, label, 4);
}
