/* A label's text changed, by editing or by a command: the labels that
 * alias it show the same text, the box it may name takes the name, and the
 * platform is told. */
#include "editor/shell/tools.h"

#include "editor/model/feuille.h"
#include "editor/model/hierarchie.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/protocol/interactif.h"

#include <vector>

void ClModifText(Fenetre *vue, Objet label)
{
    (void)vue;
    if (!label || !ObTexte(label))
        return;
    std::vector<Objet> alias;
    auto collecte = [](void *o, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                       std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
        if (o)
            reinterpret_cast<std::vector<Objet> *>(v)->push_back(static_cast<Objet>(o));
        return 0;
    };
    (void)ObParcoursAlias(collecte, label, reinterpret_cast<std::intptr_t>(&alias));
    const char *texte = ObTEGetLib(label);
    Point taille;
    ObTEGetTaille(&taille, label);
    for (Objet a : alias) {
        if (a == label || !ObTexte(a))
            continue;
        /* An alias may sit on another page: it is passed to the sheet that
         * holds it, whose views show it. */
        Feuille *feuille = ObGetFeuilleIn(a);
        if (feuille)
            FePasseObjet(a, feuille, kFeAvant);
        ObTESetLib(a, texte);
        ObTESetTaille(a, taille);
        if (feuille)
            FePasseObjet(a, feuille, kFeApres);
    }
    HiModifBoxName(label);
    ItCreate(label);
}
