/* Lists with removal during walks, the shared scan cursor and the index on
 * object identifiers. */
#include "editor/model/liste.h"

#include "editor/model/console.h"
#include "toolbox/core/slab.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

ListeAllocProc g_alloc = nullptr;

/* Whether the next allocation may succeed: the tests' replacement decides,
 * through a block of its own that is given back at once. */
bool permise(std::size_t taille)
{
    if (!g_alloc)
        return true;
    void *p = g_alloc(taille);
    std::free(p);
    return p != nullptr;
}

void *allouer(std::size_t taille)
{
    return permise(taille) ? std::malloc(taille) : nullptr;
}

/* A block of zeros: a large one comes from the system already zeroed, so
 * that an index that grows is not written over once more before its keys
 * go in. */
void *allouerZeros(std::size_t taille)
{
    return permise(taille) ? std::calloc(1, taille) : nullptr;
}

/* Heads and cells are small, and made and dropped by the hundred thousand
 * when a model is read or closed: they come from slabs of their size, side
 * by side in address order, each at its own size to the word (a model's
 * objects hold several lists each, most of them empty). */
using Reserve = lg::Slabs;

/* A cell of an index bucket also chains the cells of its key, and knows its
 * twin in the main list, so that the index finds main cells too. Main cells
 * carry neither. */
struct CelluleSeau {
    ListeCellule cellule;
    ListeCellule *homonyme;   /* the next older cell of the same key */
    ListeCellule *jumelle;
};

/* Never destroyed: lists may outlive every other static object. The
 * reserves ask `permise` before each block only while the tests replace
 * the allocator: a model read takes a block a few hundred thousand times,
 * and finds its reserve through a plain pointer, made at the first use. */
Reserve *g_reserveListes = nullptr;
Reserve *g_reserveCellules = nullptr;
Reserve *g_reserveSeaux = nullptr;
Reserve *g_reservePages = nullptr;

[[gnu::noinline]] Reserve &creerReserve(Reserve *&r, std::size_t taille)
{
    r = new Reserve(taille, g_alloc ? permise : nullptr, alignof(void *));
    return *r;
}

Reserve &reserveListes()
{
    return g_reserveListes ? *g_reserveListes : creerReserve(g_reserveListes, sizeof(Liste));
}

Reserve &reserveCellules()
{
    return g_reserveCellules ? *g_reserveCellules : creerReserve(g_reserveCellules, sizeof(ListeCellule));
}

Reserve &reserveSeaux()
{
    return g_reserveSeaux ? *g_reserveSeaux : creerReserve(g_reserveSeaux, sizeof(CelluleSeau));
}

/* The index's pages come from slabs as well: each arc's ends are looked up
 * through them in random order, and among the slabs they lie side by side
 * in regions of huge pages, not spread through the C heap between the
 * blocks made while the model is read. */
Reserve &reservePages()
{
    return g_reservePages ? *g_reservePages : creerReserve(g_reservePages, sizeof(ListeHashPage));
}

/* A cell of either kind goes back to its own slabs, found from its address:
 * emptying a list need not know which kind it holds. */
void rendreCellule(ListeCellule *c)
{
    Reserve::rendreBloc(c);
}

/* The scan cursor, shared by every list. */
ListeParcours g_curseur = {nullptr, nullptr, 0};

/* What ListeTrace prints: lists and cells in existence. */
SInt32 g_nbListes = 0;
SInt32 g_nbCellules = 0;

ListeCellule *tete(Liste *l)
{
    return &l->tete;
}

void initialiser(Liste *l)
{
    l->tete.next = &l->tete;
    l->tete.prev = &l->tete;
    l->tete.donnee = nullptr;
    l->tete.supprime = 0;
    l->nbSupprimes = 0;
    l->profondeur = 0;
    l->nbCellules = 0;
    l->hashed = 0;
    l->hash = nullptr;
}

Liste *nouvelleListe()
{
    Liste *l = static_cast<Liste *>(reserveListes().prendre());
    if (!l) {
        TxPutErrorMessage(" CreerListe NewPtr==NULL");
        return nullptr;
    }
    initialiser(l);
    g_nbListes++;
    return l;
}

void libererListe(Liste *l)
{
    if (g_curseur.liste == l)
        g_curseur = {nullptr, nullptr, 0};
    reserveListes().rendre(l);
    g_nbListes--;
}

ListeCellule *initialiserCellule(ListeCellule *c, void *donnee)
{
    if (c) {
        c->next = c->prev = nullptr;
        c->donnee = donnee;
        c->supprime = 0;
    }
    return c;
}

ListeCellule *nouvelleCellule(void *donnee)
{
    return initialiserCellule(static_cast<ListeCellule *>(reserveCellules().prendre()), donnee);
}

/* A bucket cell, out of any chain and twin to none. */
ListeCellule *nouvelleCelluleSeau(void *donnee)
{
    auto *cs = static_cast<CelluleSeau *>(reserveSeaux().prendre());
    if (!cs)
        return nullptr;
    cs->homonyme = nullptr;
    cs->jumelle = nullptr;
    return initialiserCellule(&cs->cellule, donnee);
}

ListeCellule *&homonyme(ListeCellule *cs)
{
    return reinterpret_cast<CelluleSeau *>(cs)->homonyme;
}

ListeCellule *&jumelle(ListeCellule *cs)
{
    return reinterpret_cast<CelluleSeau *>(cs)->jumelle;
}

/* Links c between two neighbouring cells, which it only writes. */
void lierEntre(Liste *l, ListeCellule *avant, ListeCellule *apres, ListeCellule *c)
{
    c->prev = avant;
    c->next = apres;
    apres->prev = c;
    avant->next = c;
    l->nbCellules++;
    g_nbCellules++;
}

void lierApres(Liste *l, ListeCellule *avant, ListeCellule *c)
{
    lierEntre(l, avant, avant->next, c);
}

/* Unlinks and frees a cell. A cursor on it steps back onto the cell before,
 * so that it never reads freed memory and the next step still finds the cell
 * after. */
void libererCellule(Liste *l, ListeCellule *c)
{
    if (g_curseur.liste == l && g_curseur.cellule == c) {
        g_curseur.cellule = c->prev;
        g_curseur.retire = 1;
    }
    c->prev->next = c->next;
    c->next->prev = c->prev;
    rendreCellule(c);
    l->nbCellules--;
    g_nbCellules--;
}

/* ---- The index ------------------------------------------------------ */

/* The key of a data word; false when its block is gone (an emptied handle). */
bool lireCle(const ListeHash *h, const void *donnee, UInt32 offset, UInt32 *cle)
{
    const unsigned char *bloc = h->typeCle == kListeCleHandle ? *static_cast<unsigned char *const *>(donnee)
                                                              : static_cast<const unsigned char *>(donnee);
    if (!bloc)
        return false;
    std::memcpy(cle, bloc + offset, sizeof *cle);
    return true;
}

/* The block of a data word, as lireCle finds it. */
const void *blocDe(const ListeHash *h, const void *donnee)
{
    return h->typeCle == kListeCleHandle ? *static_cast<void *const *>(donnee) : donnee;
}

/* The directory entry of a page number: Fibonacci hashing, so that page
 * numbers a power of two apart (keys that share their low bits) spread over
 * the directory as well as numbers in sequence. */
UInt32 repereDe(const ListeHash *h, UInt32 numero)
{
    return (numero * 0x9E3779B9u) >> (32 - __builtin_ctz(h->capacite)) & (h->capacite - 1);
}

/* The page of a page number; null when it has none. */
ListeHashPage *pageDe(const ListeHash *h, UInt32 numero)
{
    if (h->capacite == 0)
        return nullptr;
    for (UInt32 i = repereDe(h, numero);; i = (i + 1) & (h->capacite - 1)) {
        const ListeHashRepere &r = h->pages[i];
        if (!r.page || r.numero == numero)
            return r.page;
    }
}

ListeHashCase *trouverCase(ListeHash *h, UInt32 cle)
{
    ListeHashPage *p = pageDe(h, cle / kListePageCles);
    if (!p)
        return nullptr;
    ListeHashCase *k = &p->cases[cle % kListePageCles];
    return k->cellule ? k : nullptr;
}

void placer(ListeHash *h, const ListeHashRepere &r)
{
    UInt32 i = repereDe(h, r.numero);
    while (h->pages[i].page)
        i = (i + 1) & (h->capacite - 1);
    h->pages[i] = r;
}

/* The page of a key, made when it has none, so that the slot of the key is
 * there for an addition: false, and nothing changed that a look-up sees,
 * when memory is short. The directory is at most half full. */
ListeHashPage *reserver(ListeHash *h, UInt32 cle)
{
    const UInt32 numero = cle / kListePageCles;
    if (ListeHashPage *p = pageDe(h, numero))
        return p;
    if ((h->nbPages + 1) * 2 > h->capacite) {
        const UInt32 capacite = h->capacite ? h->capacite * 2 : 8;
        if (capacite < h->capacite)
            return nullptr;
        auto *pages = static_cast<ListeHashRepere *>(allouerZeros(sizeof(ListeHashRepere) * capacite));
        if (!pages)
            return nullptr;
        ListeHashRepere *anciens = h->pages;
        const UInt32 ancienneCapacite = h->capacite;
        h->pages = pages;
        h->capacite = capacite;
        for (UInt32 i = 0; i < ancienneCapacite; i++)
            if (anciens[i].page)
                placer(h, anciens[i]);
        std::free(anciens);
    }
    auto *p = static_cast<ListeHashPage *>(reservePages().prendre());
    if (!p)
        return nullptr;
    std::memset(p, 0, sizeof(ListeHashPage));
    placer(h, ListeHashRepere{numero, p});
    h->nbPages++;
    return p;
}

/* Frees the slot of a key, and its page with the page's last key. The
 * directory's entries that follow are shifted back, so that a probe never
 * stops short. */
void effacerCase(ListeHash *h, UInt32 cle, ListeHashCase *k)
{
    *k = ListeHashCase{nullptr, nullptr, nullptr};
    h->nbCles--;
    const UInt32 numero = cle / kListePageCles;
    const UInt32 masque = h->capacite - 1;
    UInt32 i = repereDe(h, numero);
    while (h->pages[i].numero != numero || !h->pages[i].page)
        i = (i + 1) & masque;
    ListeHashPage *p = h->pages[i].page;
    if (--p->nbCles > 0)
        return;
    Reserve::rendreBloc(p);
    h->nbPages--;
    for (UInt32 j = i;;) {
        j = (j + 1) & masque;
        if (!h->pages[j].page)
            break;
        const UInt32 origine = repereDe(h, h->pages[j].numero);
        const bool resteEnPlace = i <= j ? (i < origine && origine <= j) : (i < origine || origine <= j);
        if (resteEnPlace)
            continue;
        h->pages[i] = h->pages[j];
        i = j;
    }
    h->pages[i] = ListeHashRepere{0, nullptr};
}

void viderCellules(Liste *l);

void viderIndex(ListeHash *h)
{
    for (Liste *seau : h->seaux)
        viderCellules(seau);
    for (UInt32 i = 0; i < h->capacite; i++) {
        Reserve::rendreBloc(h->pages[i].page);
        h->pages[i] = ListeHashRepere{0, nullptr};
    }
    h->nbPages = 0;
    h->nbCles = 0;
}

/* Frees every cell of a list, marked or not, and resets its counts. */
void viderCellules(Liste *l)
{
    ListeCellule *c = l->tete.next;
    while (c != tete(l)) {
        ListeCellule *suivante = c->next;
        rendreCellule(c);
        c = suivante;
        g_nbCellules--;
    }
    l->tete.next = l->tete.prev = tete(l);
    l->nbCellules = 0;
    l->nbSupprimes = 0;
    if (g_curseur.liste == l)
        g_curseur = {l, tete(l), 0};
}

void retirerCellule(Liste *l, ListeCellule *c);

/* The table slot, its key and the chain cell standing for a main cell.
 * With its key, one chain; without (its block is gone), every chain. */
ListeCellule *chercherDansIndex(ListeHash *h, ListeCellule *principale, UInt32 *cleOut, ListeHashCase **caseOut,
                                ListeCellule **precedenteOut)
{
    auto chercher = [&](ListeHashCase *k, UInt32 cle) -> ListeCellule * {
        ListeCellule *precedente = nullptr;
        for (ListeCellule *c = k ? k->cellule : nullptr; c; precedente = c, c = homonyme(c)) {
            if (jumelle(c) == principale) {
                *cleOut = cle;
                *caseOut = k;
                *precedenteOut = precedente;
                return c;
            }
        }
        return nullptr;
    };
    UInt32 cle;
    if (lireCle(h, principale->donnee, h->offsetCle, &cle))
        return chercher(trouverCase(h, cle), cle);
    for (UInt32 i = 0; i < h->capacite; i++) {
        const ListeHashRepere &r = h->pages[i];
        for (UInt32 j = 0; r.page && j < kListePageCles; j++)
            if (ListeCellule *c = chercher(&r.page->cases[j], r.numero * kListePageCles + j))
                return c;
    }
    return nullptr;
}

/* Takes a main cell's twin out of its bucket, through the table. */
void retirerDeIndex(ListeHash *h, ListeCellule *principale)
{
    UInt32 cle = 0;
    ListeHashCase *k = nullptr;
    ListeCellule *precedente = nullptr;
    ListeCellule *c = chercherDansIndex(h, principale, &cle, &k, &precedente);
    if (!c) {
        TxPutErrorMessage("EnleveElement:l'e'le'ment n'appartient pas a` la liste");
        return;
    }
    UInt32 seau = cle & (kListeNbSeaux - 1);
    if (precedente)
        homonyme(precedente) = homonyme(c);
    else if (homonyme(c))
        *k = ListeHashCase{homonyme(c), homonyme(c)->donnee, blocDe(h, homonyme(c)->donnee)};
    else
        effacerCase(h, cle, k);
    homonyme(c) = nullptr;
    retirerCellule(h->seaux[seau], c);
}

/* The live cell of an indexed list holding a data word, found through the
 * index: true with the cell (null when absent) when the index decides, false
 * when the list must be scanned (no index, no key, or the word held twice,
 * where the first one front to back is wanted). */
bool chercherParIndex(Liste *l, const void *donnee, ListeCellule **trouvee)
{
    ListeHash *h = l->hashed ? l->hash : nullptr;
    UInt32 cle;
    if (!h || !lireCle(h, donnee, h->offsetCle, &cle))
        return false;
    ListeHashCase *k = trouverCase(h, cle);
    ListeCellule *seule = nullptr;
    for (ListeCellule *c = k ? k->cellule : nullptr; c; c = homonyme(c)) {
        if (c->donnee != donnee)
            continue;
        if (seule)
            return false;
        seule = c;
    }
    *trouvee = seule ? jumelle(seule) : nullptr;
    return true;
}

/* The removal shared by every form: out of the index, then marked during a
 * walk of the list, freed otherwise. */
void retirerCellule(Liste *l, ListeCellule *c)
{
    if (l->hashed && c->donnee) {
        if (!l->hash)
            TxPutErrorMessage("LiAddInHash:Incorrect list hashing");
        else
            retirerDeIndex(l->hash, c);
    }
    c->donnee = nullptr;
    if (l->profondeur) {
        c->supprime = 1;
        l->nbSupprimes++;
    } else {
        libererCellule(l, c);
    }
}

/* Links a new cell at the front or at the end of the main list. At the
 * end, the cell after the last one is the head: the last cell is written
 * and never read, so that appending to one of many lists (an object's
 * points, in a large model anywhere in memory) does not wait for it. */
void lierDansListe(Liste *l, ListeCellule *c, bool enTete)
{
    if (enTete)
        lierApres(l, tete(l), c);
    else
        lierEntre(l, l->tete.prev, tete(l), c);
}

/* The addition to a list with an index: the cell at the front or the end
 * of the main list, its twin at the front of its bucket. Every block is
 * obtained before anything is linked, so that a failed allocation adds
 * nothing anywhere. */
[[gnu::noinline]] ListeCellule *ajouterIndexe(Liste *l, void *donnee, bool enTete, const char *msgNewPtr)
{
    ListeHash *h = l->hash;
    ListeCellule *c = nouvelleCellule(donnee);
    ListeCellule *cs = nullptr;
    ListeHashPage *page = nullptr;
    UInt32 cle = 0;
    if (c && h) {
        if (!lireCle(h, donnee, h->offsetCle, &cle)) {
            rendreCellule(c);
            TxPutErrorMessage("LiAddInHash:Incorrect list hashing");
            return nullptr;
        }
        cs = nouvelleCelluleSeau(donnee);
        if (cs)
            page = reserver(h, cle);
        if (!page) {
            rendreCellule(cs);
            rendreCellule(c);
            c = nullptr;
        }
    }
    if (!c) {
        TxPutErrorMessage(msgNewPtr);
        return nullptr;
    }
    lierDansListe(l, c, enTete);
    if (!h) {
        TxPutErrorMessage("LiAddInHash:Incorrect list hashing");
        return c;
    }
    Liste *seau = h->seaux[cle & (kListeNbSeaux - 1)];
    lierApres(seau, tete(seau), cs);
    jumelle(cs) = c;
    /* reserver made the key's page: its slot is there. */
    ListeHashCase *k = &page->cases[cle % kListePageCles];
    if (!k->cellule) {
        h->nbCles++;
        page->nbCles++;
    }
    homonyme(cs) = k->cellule;
    *k = ListeHashCase{cs, donnee, blocDe(h, donnee)};
    return c;
}

/* Adds a data word at the front or the end of a list. Most lists have no
 * index (an object's points, an arc's chain): theirs is the short path,
 * apart from the registers the index needs. */
ListeCellule *ajouter(Liste *l, void *donnee, bool enTete, const char *msgNewPtr)
{
    if (l->hashed) [[unlikely]]
        return ajouterIndexe(l, donnee, enTete, msgNewPtr);
    ListeCellule *c = nouvelleCellule(donnee);
    if (!c) {
        TxPutErrorMessage(msgNewPtr);
        return nullptr;
    }
    lierDansListe(l, c, enTete);
    return c;
}

ListeCellule *premiereVivante(Liste *l, ListeCellule *depuis, bool avant)
{
    ListeCellule *c = depuis;
    while (c != tete(l) && c->supprime)
        c = avant ? c->next : c->prev;
    return c;
}

template <bool avant>
std::intptr_t parcourir(Liste *l, ListeProc f, const std::intptr_t a[8])
{
    l->profondeur++;
    std::intptr_t resultat = 0;
    for (ListeCellule *c = avant ? l->tete.next : l->tete.prev; c != tete(l);) {
        if (!c->supprime) {
            g_curseur = {l, c, 0};
            resultat = f(c->donnee, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
            if (resultat)
                break;
        }
        /* The cell cannot have been freed: the list is being walked, so a
         * removal only marked it. */
        c = avant ? c->next : c->prev;
    }
    /* Most walks remove nothing: only the outermost one that did has cells
     * to free. */
    if (l->nbSupprimes == 0 && l->profondeur)
        l->profondeur--;
    else
        LiSupprimeEventuel(l);
    return resultat;
}

void insererAuCurseur(void *donnee, bool apres, const char *msgNewPtr, const char *msgDonnee)
{
    if (!g_curseur.liste || !g_curseur.cellule)
        return;
    if (!donnee) {
        TxPutErrorMessage(msgDonnee);
        return;
    }
    Liste *l = g_curseur.liste;
    ListeCellule *repere = g_curseur.cellule;
    /* A cursor whose cell was freed stands after `repere`: both insertions
     * go into that gap. */
    ListeCellule *avant = (apres || g_curseur.retire) ? repere : repere->prev;
    if (l->hashed) {
        /* Keep the index in step: the insertion shares the path of the
         * other additions, then moves to its place. */
        ListeCellule *c = ajouter(l, donnee, true, msgNewPtr);
        if (!c)
            return;
        c->prev->next = c->next;
        c->next->prev = c->prev;
        c->prev = avant;
        c->next = avant->next;
        avant->next->prev = c;
        avant->next = c;
        return;
    }
    ListeCellule *c = nouvelleCellule(donnee);
    if (!c) {
        TxPutErrorMessage(msgNewPtr);
        return;
    }
    lierApres(l, avant, c);
}

} // namespace

/* ---- Creation and destruction --------------------------------------- */

Liste *CreerListe()
{
    return nouvelleListe();
}

Liste *ListeAuBesoin(Liste **champ)
{
    if (!*champ)
        *champ = CreerListe();
    return *champ;
}

Liste *LiNew(UInt32 hashed, UInt32 typeCle, UInt32 offsetCle)
{
    if (!hashed)
        return nouvelleListe();
    if (typeCle != kListeCleHandle && typeCle != kListeClePointeur) {
        TxPutErrorMessage("LiNew:Incorrect list hashing");
        return nullptr;
    }
    Liste *l = nouvelleListe();
    if (!l)
        return nullptr;
    ListeHash *h = static_cast<ListeHash *>(allouer(sizeof(ListeHash)));
    if (!h) {
        TxPutErrorMessage(" CreerListe NewPtr==NULL");
        libererListe(l);
        return nullptr;
    }
    h->typeCle = typeCle;
    h->offsetCle = offsetCle;
    h->pages = nullptr;
    h->capacite = 0;
    h->nbCles = 0;
    h->nbPages = 0;
    for (UInt32 i = 0; i < kListeNbSeaux; i++) {
        h->seaux[i] = nouvelleListe();
        if (!h->seaux[i]) {
            while (i-- > 0)
                libererListe(h->seaux[i]);
            std::free(h);
            libererListe(l);
            return nullptr;
        }
    }
    l->hashed = hashed;
    l->hash = h;
    return l;
}

void DetruireListe(Liste *l)
{
    if (!l)
        return;
    /* A list being walked always holds at least the cell being visited,
     * if only marked: it is never freed under its walk. */
    if (l->nbCellules) {
        TxPutErrorMessage("Not empty list");
        return;
    }
    if (l->hashed) {
        if (!l->hash) {
            TxPutErrorMessage("Incorrect list hashing");
            return;
        }
        /* The buckets are empty with their list, unless an object's key
         * changed while it was listed: nothing is left behind either way. */
        viderIndex(l->hash);
        for (Liste *seau : l->hash->seaux)
            libererListe(seau);
        std::free(l->hash->pages);
        std::free(l->hash);
    }
    libererListe(l);
}

void ViderListe(Liste *l)
{
    if (!l) {
        TxPutErrorMessage("ViderListe:pTete==NULL");
        return;
    }
    if (l->profondeur) {
        TxPutErrorMessage("# do not remove all while scanning the list !");
        return;
    }
    viderCellules(l);
    if (l->hashed && l->hash)
        viderIndex(l->hash);
}

void ParcoursViderListe(Liste *l)
{
    if (!l) {
        TxPutErrorMessage("ViderListe:pTete==NULL");
        return;
    }
    if (!l->profondeur) {
        TxPutErrorMessage("# do not use Parcours ViderListe if you are not scanning the list !");
        return;
    }
    for (ListeCellule *c = l->tete.next; c != tete(l); c = c->next)
        if (!c->supprime)
            retirerCellule(l, c);
}

/* ---- Adding ---------------------------------------------------------- */

ListeCellule *AjoutListe(Liste *l, void *donnee)
{
    if (!l) {
        TxPutErrorMessage(" AjoutListe pTete==NULL");
        return nullptr;
    }
    if (!donnee) {
        TxPutErrorMessage(" AjoutListe pDonnee==NULL");
        return nullptr;
    }
    return ajouter(l, donnee, true, " AjoutListe NewPtr==NULL");
}

ListeCellule *AjoutFinListe(Liste *l, void *donnee)
{
    if (!l) {
        TxPutErrorMessage(" AjoutFinListe pTete==NULL");
        return nullptr;
    }
    if (!donnee) {
        TxPutErrorMessage(" AjoutFinListe pDonnee==NULL");
        return nullptr;
    }
    return ajouter(l, donnee, false, " AjoutFinListe NewPtr==NULL");
}

SInt16 AjoutUListe(Liste *l, void *donnee)
{
    if (ChercheElement(l, donnee))
        return 0;
    return AjoutListe(l, donnee) ? 1 : 0;
}

SInt16 AjoutUFinListe(Liste *l, void *donnee)
{
    if (ChercheElement(l, donnee))
        return 0;
    return AjoutFinListe(l, donnee) ? 1 : 0;
}

/* ---- Finding ---------------------------------------------------------- */

ListeCellule *ChercheElement(Liste *l, const void *donnee)
{
    if (!l || !donnee)
        return nullptr;
    ListeCellule *trouvee;
    if (chercherParIndex(l, donnee, &trouvee))
        return trouvee;
    for (ListeCellule *c = l->tete.next; c != tete(l); c = c->next)
        if (!c->supprime && c->donnee == donnee)
            return c;
    return nullptr;
}

void *FindInList(Liste *l, SInt16 isHandle, const void *cle, SInt32 longueurCle, SInt32 offsetCle)
{
    if (!l) {
        TxPutErrorMessage(" FindInList pTete==NULL");
        return nullptr;
    }
    if (!cle || longueurCle <= 0 || offsetCle < 0)
        return nullptr;
    for (ListeCellule *c = l->tete.next; c != tete(l); c = c->next) {
        if (c->supprime)
            continue;
        const unsigned char *bloc = isHandle ? *static_cast<unsigned char **>(c->donnee)
                                             : static_cast<unsigned char *>(c->donnee);
        if (bloc && std::memcmp(bloc + offsetCle, cle, static_cast<std::size_t>(longueurCle)) == 0)
            return c->donnee;
    }
    return nullptr;
}

namespace {

/* FindInListHashHandleULong, with the block's hint when the index finds
 * the word. */
void *trouverParCle(Liste *l, UInt32 cle, const UInt32 *offsetCle, const void **bloc)
{
    *bloc = nullptr;
    if (!l || !l->hashed || !l->hash) {
        TxPutErrorMessage("FindInListHash:Incorrect list hashing");
        return nullptr;
    }
    ListeHash *h = l->hash;
    if (offsetCle && *offsetCle != h->offsetCle) {
        /* Another field than the indexed one: the bucket of the key, front
         * to back. */
        return FindInList(h->seaux[cle & (kListeNbSeaux - 1)], h->typeCle == kListeCleHandle, &cle,
                          sizeof cle, static_cast<SInt32>(*offsetCle));
    }
    /* The chain of a key holds the cells of that key only, newest first:
     * its head is the answer, without reading the object's block. */
    ListeHashCase *k = trouverCase(h, cle);
    if (!k)
        return nullptr;
    *bloc = k->bloc;
    return k->donnee;
}

} // namespace

void *FindInListHashHandleULong(Liste *l, UInt32 cle, UInt32 offsetCle)
{
    const void *bloc;
    return trouverParCle(l, cle, &offsetCle, &bloc);
}

void *FindInListHashBloc(Liste *l, UInt32 cle, const void **bloc)
{
    return trouverParCle(l, cle, nullptr, bloc);
}

void PrefetchListHash(Liste *l, UInt32 cle)
{
    if (!l || !l->hashed || !l->hash)
        return;
    /* A slot is three words, and one in four spans two cache lines: both
     * are asked for, or the look-up waits for the second after the first. */
    if (ListeHashPage *p = pageDe(l->hash, cle / kListePageCles)) {
        const ListeHashCase *k = &p->cases[cle % kListePageCles];
        __builtin_prefetch(k);
        __builtin_prefetch(reinterpret_cast<const char *>(k + 1) - 1);
    }
}

/* ---- Removing ---------------------------------------------------------- */

void EnleveElement(Liste *l, const void *donnee)
{
    if (!l) {
        TxPutErrorMessage(" EnleveElement pTete==NULL");
        return;
    }
    ListeCellule *c = ChercheElement(l, donnee);
    if (!c) {
        TxPutErrorMessage("EnleveElement:l'e'le'ment n'appartient pas a` la liste");
        return;
    }
    retirerCellule(l, c);
}

SInt16 EnleveElementSiExiste(Liste *l, const void *donnee)
{
    if (!l) {
        TxPutErrorMessage("EnleveElementSiExiste pTete==NULL");
        return 0;
    }
    ListeCellule *c = ChercheElement(l, donnee);
    if (!c)
        return 0;
    retirerCellule(l, c);
    return 1;
}

void EnleveElementIndex(Liste *l, ListeCellule *c)
{
    if (!l) {
        TxPutErrorMessage(" EnleveElementIndex pTete==NULL");
        return;
    }
    if (!c || c == tete(l)) {
        TxPutErrorMessage(" EnleveElementIndex pCellule==NULL");
        return;
    }
    if (c->supprime)
        return;
    retirerCellule(l, c);
}

void EnleveElementCourant()
{
    if (!g_curseur.liste || !g_curseur.cellule) {
        TxPutErrorMessage("EnleveElementCourant:hLastIndex == NULL");
        return;
    }
    if (g_curseur.retire || g_curseur.cellule->supprime) {
        TxPutErrorMessage("EnleveElementCourant:e'le'ment de'ja` supprime'");
        return;
    }
    if (g_curseur.cellule == tete(g_curseur.liste)) {
        /* A look-up ran off the end: there is no current element. */
        TxPutErrorMessage("EnleveElementCourant:hLastIndex == NULL");
        return;
    }
    retirerCellule(g_curseur.liste, g_curseur.cellule);
}

void LiSupprimeEventuel(Liste *l)
{
    if (!l)
        return;
    if (l->profondeur)
        l->profondeur--;
    if (l->profondeur || !l->nbSupprimes)
        return;
    if (!l->nbCellules) {
        TxPutErrorMessage("LiSupprimeEventuel:NbAEnleve is not null");
        return;
    }
    for (ListeCellule *c = l->tete.next; c != tete(l) && l->nbSupprimes;) {
        ListeCellule *suivante = c->next;
        if (c->supprime) {
            libererCellule(l, c);
            l->nbSupprimes--;
        }
        c = suivante;
    }
    if (l->nbSupprimes)
        TxPutErrorMessage("LiSupprimeEventuel:NbAEnleve is not null");
}

/* ---- Stepping and the cursor -------------------------------------------- */

void *ListePremier(Liste *l)
{
    if (!l) {
        TxPutErrorMessage("ListePremier:pTete==NULL");
        return nullptr;
    }
    ListeCellule *c = premiereVivante(l, l->tete.next, true);
    g_curseur = {l, c, 0};
    return c->donnee;
}

void *ListeDernier(Liste *l)
{
    if (!l) {
        TxPutErrorMessage("ListeDernier:pTete==NULL");
        return nullptr;
    }
    ListeCellule *c = premiereVivante(l, l->tete.prev, false);
    g_curseur = {l, c, 0};
    return c->donnee;
}

SInt16 UnSeulElement(Liste *l)
{
    if (!l) {
        TxPutErrorMessage("ListePremier:pTete==NULL");
        return 0;
    }
    /* One element: the first live cell is also the last. Comparing cells
     * rather than data words keeps a list holding the same word twice from
     * passing for a list of one. */
    ListeCellule *premiere = premiereVivante(l, l->tete.next, true);
    ListeCellule *derniere = premiereVivante(l, l->tete.prev, false);
    g_curseur = {l, derniere, 0};
    return premiere != tete(l) && premiere == derniere ? 1 : 0;
}

void *ParcoursSuivant()
{
    if (!g_curseur.liste || !g_curseur.cellule)
        return nullptr;
    return premiereVivante(g_curseur.liste, g_curseur.cellule->next, true)->donnee;
}

void *ParcoursPrecedent()
{
    if (!g_curseur.liste || !g_curseur.cellule)
        return nullptr;
    ListeCellule *depuis = g_curseur.retire ? g_curseur.cellule : g_curseur.cellule->prev;
    return premiereVivante(g_curseur.liste, depuis, false)->donnee;
}

void ParcoursSauve(ListeParcours *p)
{
    if (!p) {
        TxPutErrorMessage("ListePremier:ParcoursSauve==NULL");
        return;
    }
    *p = g_curseur;
}

void ParcoursRestore(const ListeParcours *p)
{
    if (!p) {
        TxPutErrorMessage("ListePremier:ParcoursRestore==NULL");
        return;
    }
    g_curseur = *p;
}

void ParcoursInsereAvant(void *donnee)
{
    insererAuCurseur(donnee, false, " ParcoursInsereAvant NewPtr==NULL", " ParcoursInsereAvant pDonnee==NULL");
}

void ParcoursInsereApres(void *donnee)
{
    insererAuCurseur(donnee, true, " ParcoursInsereApres NewPtr==NULL", " ParcoursInsereApres pDonnee==NULL");
}

/* ---- Walks -------------------------------------------------------------- */

std::intptr_t ParcoursListe(Liste *l, ListeProc f, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                            std::intptr_t a4, std::intptr_t a5, std::intptr_t a6, std::intptr_t a7,
                            std::intptr_t a8)
{
    if (!l) {
        TxPutErrorMessage(" ParcoursListe pTete==NULL");
        return 0;
    }
    if (!f) {
        TxPutErrorMessage(" ParcoursListe pProc==NULL");
        return 0;
    }
    const std::intptr_t a[8] = {a1, a2, a3, a4, a5, a6, a7, a8};
    return parcourir<true>(l, f, a);
}

std::intptr_t ParcoursInverse(Liste *l, ListeProc f, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                              std::intptr_t a4, std::intptr_t a5, std::intptr_t a6, std::intptr_t a7,
                              std::intptr_t a8)
{
    if (!l) {
        TxPutErrorMessage(" ParcoursInverse pTete==NULL");
        return 0;
    }
    if (!f) {
        TxPutErrorMessage(" ParcoursInverse pProc==NULL");
        return 0;
    }
    const std::intptr_t a[8] = {a1, a2, a3, a4, a5, a6, a7, a8};
    return parcourir<false>(l, f, a);
}

/* ---- Counts and start-up ------------------------------------------------ */

SInt32 NbElementListeAuBesoin(Liste *l)
{
    return l ? NbElementListe(l) : 0;
}

SInt32 NbElementListe(Liste *l)
{
    if (!l) {
        TxPutErrorMessage(" NbElementListe pTete==NULL");
        return 0;
    }
    return static_cast<SInt32>(l->nbCellules - l->nbSupprimes);
}

std::vector<void *> ListeCopie(Liste *l)
{
    std::vector<void *> v;
    if (!l)
        return v;
    v.reserve(static_cast<std::size_t>(NbElementListe(l)));
    ListeCellule *derniere = nullptr;
    for (ListeCellule *c = l->tete.next; c != tete(l); c = c->next)
        if (!c->supprime) {
            v.push_back(c->donnee);
            derniere = c;
        }
    /* The cursor and the marked cells as a walk of the list leaves them. */
    if (derniere)
        g_curseur = {l, derniere, 0};
    l->profondeur++;
    LiSupprimeEventuel(l);
    return v;
}

std::size_t ListeCopieCourte(Liste *l, void **tampon, std::size_t capacite, std::vector<void *> &suite)
{
    if (!l)
        return 0;
    std::size_t n = 0;
    ListeCellule *derniere = nullptr;
    for (ListeCellule *c = l->tete.next; c != tete(l); c = c->next)
        if (!c->supprime) {
            if (n < capacite)
                tampon[n] = c->donnee;
            else
                suite.push_back(c->donnee);
            n++;
            derniere = c;
        }
    if (derniere)
        g_curseur = {l, derniere, 0};
    l->profondeur++;
    LiSupprimeEventuel(l);
    return n;
}

void ListeInit()
{
    g_curseur = {nullptr, nullptr, 0};
}

void ListeTrace()
{
    AfficheNb("nombre de listes  = ", g_nbListes);
    AfficheNb("nombre d'e'lements = ", g_nbCellules);
}

void ListeSetAllocateur(ListeAllocProc proc)
{
    g_alloc = proc;
    reserveListes().permettre(proc ? permise : nullptr);
    reserveCellules().permettre(proc ? permise : nullptr);
    reserveSeaux().permettre(proc ? permise : nullptr);
    reservePages().permettre(proc ? permise : nullptr);
}
