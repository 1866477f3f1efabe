/*
 * Puts text labels on objects, flags the attribute types whose text an object already has, and
 * duplicates raw text. The first two work on the model's own objects and sheets; the copy is plain
 * memory that its caller must free.
 */
#include "tests/model/label_support.h"

#include "editor/model/attribut.h"
#include "editor/model/feuille.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/typeobjet.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace lorvo_test {

Objet make_label(Objet owner, TypeObjet *type, AttributT *attribut, const char *texte)
{
    Point pos;
    ObTETakePos(&pos, owner, attribut);
    Objet l = CreerObjetTE(owner, type, pos, attribut);
    if (!l)
        return nullptr;
    ObTESetLib(l, texte);
    ObSetSel(l, 0);
    FePasseObjet(l, ObGetFeuilleIn(owner), kFeInsere);
    return l;
}

void mark_taken_attributes(Objet objet)
{
    auto nonPris = [](void *d, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
        AtSetDejaPris(static_cast<AttributT *>(d), 0);
        return 0;
    };
    auto pris = [](void *d, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                   std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
        AtSetDejaPris(ObTEGetAttribT(static_cast<Objet>(d)), 1);
        return 0;
    };
    // Clearing runs over the whole type first, then the object's own texts set their flags; in the
    // other order the clearing would wipe the marks.
    CfParcoursText(nonPris, ObGetTypeObjet(objet));
    ObParcoursText(pris, objet);
}

char *copy_text(const char *texte, SInt32 longueur)
{
    // The extra byte holds the final zero, so a length of 0 still yields a valid one-byte block.
    // The length must not be negative.
    char *c = static_cast<char *>(std::malloc(static_cast<std::size_t>(longueur) + 1));
    if (!c)
        return nullptr;
    if (longueur > 0)
        std::memcpy(c, texte, static_cast<std::size_t>(longueur));
    c[longueur] = 0;
    return c;
}

} // namespace lorvo_test
