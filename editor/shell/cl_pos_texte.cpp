/* A place relative to a segment of an arc, as a point of the sheet: where
 * the labels of an arc go. */
#include "editor/shell/cl_interne.h"

#include "editor/model/arc.h"
#include "editor/model/console.h"
#include "editor/model/geometrie.h"
#include "editor/model/objet.h"
#include "editor/model/texttool.h"

/* Segment 0 is the middle one, a number past the count the last. Only a
 * place along the segment gives a point; a point of (0, 0) is a point like
 * any other, failure is the answer. */
Boolean ClCalculatePosText(Point *pos, Objet arc, SInt16 segment, SInt16 genre, SInt16 a, SInt16 b)
{
    if (!pos)
        return false;
    if (!arc || !ObIsArc(arc)) {
        TxPutErrorMessage("Ar CalculatePosText: not an edge");
        return false;
    }
    const auto s = ClSegments(arc);
    const SInt32 n = SInt32(s.size());
    SInt32 k = segment;
    if (k == 0)
        k = (n + 1) / 2;
    else if (k > n)
        k = n;
    if (k < 1) {
        TxPutErrorMessage("Ar CalculatePosText:cannot find the segment number");
        return false;
    }
    if (UInt32(genre) != kOpSur)
        return false;
    const auto &[p1, p2] = s[std::size_t(k - 1)];
    OpGetFromRelatif(pos, &p1, &p2, kOpSur, a, b);
    return true;
}
