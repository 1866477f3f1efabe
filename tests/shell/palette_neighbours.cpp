/* The neighbour of the palette that is not built yet, as its suite stands
 * it in: the object-type information dialog, which records the type it was
 * asked to open. */
#include "editor/shell/infowin.h"

#include <vector>

namespace lorvo_test {
std::vector<TypeObjet *> &oi_ouverts()
{
    static std::vector<TypeObjet *> ouverts;
    return ouverts;
}
} // namespace lorvo_test

void OiInfo(TypeObjet *type)
{
    lorvo_test::oi_ouverts().push_back(type);
}
