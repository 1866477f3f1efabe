/* Alignment constraints: making, merging and cutting groups, and the walk
 * that tells the move tool which unselected objects follow the selection. */
#include "editor/model/contrainte.h"

#include "editor/model/console.h"
#include "editor/model/esthetic.h"
#include "editor/model/feuille.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"

namespace {

Liste *g_travail = nullptr;
/* The result lists of the last propagation, as the caller gave them. */
Liste *g_liste1 = nullptr;
Liste *g_liste2 = nullptr;
Liste *g_listeDeux = nullptr;

Liste *travail()
{
    if (!g_travail)
        g_travail = CreerListe();
    return g_travail;
}

/* Objects that can belong to a group: live objects of the node family
 * (nodes, boxes, ports, bend points, labels). */
bool contraignable(Objet objet)
{
    return NoFamille(objet) != 0;
}

std::intptr_t ajouteSiPasArc(void *donnee, std::intptr_t liste, std::intptr_t, std::intptr_t, std::intptr_t,
                             std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    Objet objet = static_cast<Objet>(donnee);
    if (contraignable(objet))
        AjoutFinListe(reinterpret_cast<Liste *>(liste), objet);
    return 0;
}

/* Merges the members of the work list into one group of the kind. */
void unir(SInt16 genre)
{
    Liste *l = travail();
    if (NbElementListe(l) <= 1)
        return;
    Liste *cible = nullptr;
    for (ListeCellule *c = l->tete.next; c != &l->tete && !cible; c = c->next)
        if (!c->supprime)
            cible = NoGetListeC(static_cast<Objet>(c->donnee), genre);
    if (!cible)
        cible = CreerListe();
    if (!cible)
        return;
    for (ListeCellule *c = l->tete.next; c != &l->tete; c = c->next) {
        if (c->supprime)
            continue;
        Objet membre = static_cast<Objet>(c->donnee);
        Liste *autre = NoGetListeC(membre, genre);
        if (autre == cible)
            continue;
        if (autre) {
            /* The whole other group joins, in its own order. */
            for (ListeCellule *d = autre->tete.next; d != &autre->tete; d = d->next) {
                if (d->supprime)
                    continue;
                NoSetListeC(static_cast<Objet>(d->donnee), genre, cible);
                AjoutFinListe(cible, d->donnee);
            }
            ViderListe(autre);
            DetruireListe(autre);
        } else {
            NoSetListeC(membre, genre, cible);
            AjoutFinListe(cible, membre);
        }
    }
}

void couper(Objet objet, SInt16 genre)
{
    if (!contraignable(objet))
        return;
    Liste *l = NoGetListeC(objet, genre);
    if (!l)
        return;
    NoSetListeC(objet, genre, nullptr);
    /* A list that does not hold the object is not its group: left alone. */
    if (!EnleveElementSiExiste(l, objet))
        return;
    void *premier = ListePremier(l);
    if (!premier) {
        /* A group never has a single member: this one was left alone. */
        TxPutErrorMessage("hObjet2==NULL");
        DetruireListe(l);
        return;
    }
    if (premier == ListeDernier(l)) {
        NoSetListeC(static_cast<Objet>(premier), genre, nullptr);
        ViderListe(l);
        DetruireListe(l);
    }
}

std::intptr_t coupeSel(void *donnee, std::intptr_t genre, std::intptr_t, std::intptr_t, std::intptr_t,
                       std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t)
{
    couper(static_cast<Objet>(donnee), static_cast<SInt16>(genre));
    return 0;
}

void lier(SInt16 genre)
{
    Feuille *f = FeGetFeuilleCourante();
    if (!f || FePasDeSelection(f) || FeUnSeulSelect(f))
        return;
    FeParcoursSelect(f, ajouteSiPasArc, reinterpret_cast<std::intptr_t>(travail()));
    unir(genre);
    ViderListe(travail());
}

void couperSel(SInt16 genre)
{
    Feuille *f = FeGetFeuilleCourante();
    if (f)
        FeParcoursSelect(f, coupeSel, genre);
}

UInt8 marque(Objet objet)
{
    return static_cast<UInt8>(NoGetContrainte(objet));
}

/* Walks the group of kind `genre` of `objet`: the unselected members not
 * yet scheduled along that kind get the mark and are handed to `recueille`;
 * selected members leave the work list unless `garde` says otherwise. */
template <typename Recueille, typename Garde>
void parcourirGroupe(Objet objet, SInt16 genre, Recueille recueille, Garde garde)
{
    Liste *groupe = NoGetListeC(objet, genre);
    if (!groupe)
        return;
    for (ListeCellule *c = groupe->tete.next; c != &groupe->tete; c = c->next) {
        if (c->supprime)
            continue;
        Objet membre = static_cast<Objet>(c->donnee);
        if (ObGetSel(membre)) {
            if (membre != objet && !garde(membre))
                EnleveElementSiExiste(travail(), membre);
            continue;
        }
        UInt8 m = marque(membre);
        if (m & genre)
            continue;
        NoSetContrainte(membre, static_cast<UInt8>(m | genre));
        recueille(membre, m);
    }
}

/* The work list's live members, one at a time: removing a later member while
 * walking only marks its cell, which the walk then skips. */
template <typename F>
void pourChaqueTravail(F f)
{
    Liste *l = travail();
    l->profondeur++;
    for (ListeCellule *c = l->tete.next; c != &l->tete; c = c->next)
        if (!c->supprime)
            f(static_cast<Objet>(c->donnee));
    LiSupprimeEventuel(l); /* ends the walk: frees the marked cells */
}

} // namespace

void CtInit()
{
    travail();
}

void CtHorizontale()
{
    lier(kCtHorizontale);
}

void CtVertitale()
{
    lier(kCtVerticale);
}

SInt16 CtContraint2Objets(Objet objet1, Objet objet2, SInt16 genre)
{
    if (genre != kCtHorizontale && genre != kCtVerticale) {
        FmErreur("CtContraint2Objets:kind %d ?", genre);
        return 0;
    }
    for (Objet o : {objet1, objet2}) {
        if (!ObVerifie(o, 0, "CtContraint2Objets"))
            return 0;
        if (!contraignable(o)) {
            TxPutErrorMessage("CtContraint2Objets:an arc cannot be tied");
            return 0;
        }
    }
    AjoutUListe(travail(), objet1);
    AjoutUListe(travail(), objet2);
    unir(genre);
    ViderListe(travail());
    return 1;
}

void CtCouperHorizontale()
{
    couperSel(kCtHorizontale);
}

void CtCouperVerticale()
{
    couperSel(kCtVerticale);
}

void CtEnleveContraintes(Objet objet)
{
    if (!contraignable(objet))
        return;
    couper(objet, kCtHorizontale);
    couper(objet, kCtVerticale);
}

void CtToutesContrainteSel(Liste *liste1, Liste *liste2, Liste *listeDeux, SInt16 axe)
{
    g_liste1 = liste1;
    g_liste2 = liste2;
    g_listeDeux = listeDeux;
    Feuille *f = FeGetFeuilleCourante();
    if (!f || !liste1 || !liste2 || !listeDeux) {
        TxPutErrorMessage("CtToutesContrainteSel:param NULL");
        return;
    }
    ViderListe(travail());
    FeParcoursSelect(f, ajouteSiPasArc, reinterpret_cast<std::intptr_t>(travail()));

    /* The first pass: kind K alone for a constrained move, kind 1 first for
     * a free one. */
    const SInt16 k = axe == 1 ? kCtVerticale : kCtHorizontale;
    const bool libre = axe != 1 && axe != 2;
    pourChaqueTravail([&](Objet o) {
        if (marque(o) != 0) {
            TxPutErrorMessage("Action Complete1:cont<>0");
            return;
        }
        parcourirGroupe(
            o, k,
            [&](Objet membre, UInt8) { AjoutFinListe(k == kCtHorizontale ? liste1 : liste2, membre); },
            [&](Objet membre) { return libre && NoGetListeC(membre, kCtVerticale) != nullptr; });
    });
    if (libre) {
        pourChaqueTravail([&](Objet o) {
            parcourirGroupe(
                o, kCtVerticale,
                [&](Objet membre, UInt8 avant) {
                    if (avant & kCtHorizontale) {
                        EnleveElementSiExiste(liste1, membre);
                        AjoutFinListe(listeDeux, membre);
                    } else {
                        AjoutFinListe(liste2, membre);
                    }
                },
                [](Objet) { return false; });
        });
    }
    ViderListe(travail());
}

void CtViderListe(Liste *liste)
{
    if (!liste)
        return;
    /* Every kind of member carries a mark (bend points and labels too), so
     * every one is cleared, or a bend point would never follow again. */
    for (ListeCellule *c = liste->tete.next; c != &liste->tete; c = c->next)
        if (!c->supprime && contraignable(static_cast<Objet>(c->donnee)))
            NoSetContrainte(static_cast<Objet>(c->donnee), 0);
    ViderListe(liste);
}
