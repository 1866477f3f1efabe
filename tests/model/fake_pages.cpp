/* The views' sheet access, the deletion's propagation and the shell's beep,
 * as the test tree stands them in for the page operations. A fake view
 * starts with its sheet (see FnCreerFenetre in fake_objets.cpp). */
#include "tests/model/fake_objets.h"

#include "editor/model/arc.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/suppression.h"
#include "editor/shell/sq.h"

using lorvo_test::g_objets;

Feuille *FnGetFeuille(Fenetre *vue)
{
    return vue ? *reinterpret_cast<Feuille **>(vue) : nullptr;
}

void FnPasseObjet(Fenetre *vue, Objet objet, SInt16 mode)
{
    FePasseObjet(objet, FnGetFeuille(vue), mode);
}

void SqSysBeep(SInt16 duree)
{
    g_objets.appels.push_back("SqSysBeep " + std::to_string(duree));
}

namespace {

std::intptr_t propage(void *objet, std::intptr_t liste, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                      std::intptr_t, std::intptr_t, std::intptr_t)
{
    return SuPropage(static_cast<Objet>(objet), reinterpret_cast<Liste *>(liste));
}

} // namespace

/* The order of the deletion list: bend points first, then every object
 * after what depends on it. */
std::intptr_t SuPropage(Objet objet, Liste *liste)
{
    if (ChercheElement(liste, objet))
        return 0;
    const std::intptr_t l = reinterpret_cast<std::intptr_t>(liste);
    if (NoFamille(objet) && ObPI(objet)) {
        AjoutListe(liste, objet);
    } else if (NoFamille(objet) && ObTexte(objet)) {
        ObParcoursArc(propage, objet, l);
        AjoutUFinListe(liste, objet);
    } else if (ObIsArc(objet)) {
        ObParcoursText(propage, objet, l);
        ArParcoursPI(objet, propage, l);
        AjoutUFinListe(liste, objet);
    } else {
        ObParcoursText(propage, objet, l);
        ObParcoursArc(propage, objet, l);
        AjoutUFinListe(liste, objet);
    }
    return 0;
}
