#include "tests/model/label_support.h"

#include "editor/model/attribut.h"
#include "editor/model/feuille.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/typeobjet.h"

#include <cstdint>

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
    CfParcoursText(nonPris, ObGetTypeObjet(objet));
    ObParcoursText(pris, objet);
}

} // namespace lorvo_test
