/* Lists: the one container of the editor's model.
 *
 * A `Liste` is a circular doubly linked list of cells, each holding one
 * untyped data word that the list does not own. Three properties carry the
 * rest of the model:
 *  - a walk with a callback stops at the first non-zero result and returns it;
 *  - one scan cursor, shared by every list, sits on the cell being visited;
 *  - removing a cell while its list is being walked only marks it; the cell
 *    is freed when the outermost walk of that list ends.
 * A list may carry an index on a 32-bit key read in the block of each data
 * word (the identifier of a graph object), so that looking an object up by
 * identifier does not scan the whole list.
 *
 * Heads and cells come from slabs of their own, indexes from the C
 * allocator; none from the Memory Manager. Every misuse is reported on the console and answered with the
 * operation's neutral result. */
#ifndef LORVO_EDITOR_MODEL_LISTE_H
#define LORVO_EDITOR_MODEL_LISTE_H

#include <mac/MacTypes.h>

#include <cstddef>
#include <cstdint>
#include <vector>

struct ListeHash;

/* One element. The cells of an index's buckets carry more behind it (the
 * next older cell of the same key, the twin in the main list). */
struct ListeCellule {
    ListeCellule *next;
    ListeCellule *prev;
    void *donnee;             /* never null while the cell is live */
    UInt16 supprime;          /* 1: removed during a walk, freed when it ends */
};

/* The head. It starts like a cell, so that the first and the last cell link
 * back to it and it closes the circle; its data word is always null, which is
 * how the stepping functions recognise it. */
struct Liste {
    ListeCellule tete;
    UInt32 nbSupprimes;       /* cells marked and not yet freed */
    UInt32 profondeur;        /* walks of this list now in progress */
    UInt32 nbCellules;        /* cells in the circle, marked ones included */
    UInt32 hashed;            /* non-zero when the list has an index */
    ListeHash *hash;
};

enum : UInt32 {
    kListeNbSeaux = 32,       /* buckets of an index: key & 31 */
    kListeCleHandle = 1,      /* key kind: data words are handles, key read in their block */
    kListeClePointeur = 0,    /* key kind: data words point at the block itself */
};

/* The index of a hashed list. The buckets are ordinary lists holding the
 * same data words as the main list, newest first; a table from key to the
 * newest bucket cell of that key (the cells of one key chained newest
 * first, each knowing its twin in the main list) finds a key, or the main
 * cell of an object, without scanning a list. The key of an object must not
 * change while the object is in an indexed list.
 *
 * The table holds the keys in pages of kListePageCles consecutive keys, a
 * slot each, found by page number in a small directory: identifiers are
 * handed out in sequence, so that a model's keys fill their pages side by
 * side, in the order they are read, and a look-up reads the directory,
 * which stays in the caches, and one slot. A page is made for the first key
 * in it and freed with its last. */
enum : UInt32 {
    kListePageCles = 32,
};
struct ListeHashCase {
    ListeCellule *cellule;    /* null: free slot */
    void *donnee;             /* the data word of `cellule`: a look-up reads no cell */
    const void *bloc;         /* where the data word's block lay when it was added (null: unknown), for the
                                 caches to fetch alongside the handle: never read through, for the block may
                                 have moved or gone since */
};
struct ListeHashPage {
    UInt32 nbCles;            /* slots in use */
    ListeHashCase cases[kListePageCles];
};
struct ListeHashRepere {
    UInt32 numero;            /* the page's keys: numero * kListePageCles on */
    ListeHashPage *page;      /* null: free entry */
};
struct ListeHash {
    UInt32 typeCle;
    UInt32 offsetCle;
    Liste *seaux[kListeNbSeaux];
    ListeHashRepere *pages;   /* the directory, open addressing on the page number */
    UInt32 capacite;          /* of the directory: a power of two, or 0 before the first key */
    UInt32 nbCles;
    UInt32 nbPages;
};

/* The scan cursor, as `ParcoursSauve` and `ParcoursRestore` copy it. When the
 * cell under the cursor is freed, the cursor steps back onto the cell before
 * it and `retire` says that it now stands between that cell and the next. */
struct ListeParcours {
    Liste *liste;
    ListeCellule *cellule;
    UInt32 retire;
};

/* A walk's callback: the cell's data word, then the walk's further
 * arguments unchanged; 0 goes on, anything else stops the walk and becomes
 * its result. */
typedef std::intptr_t (*ListeProc)(void *donnee, std::intptr_t a1, std::intptr_t a2, std::intptr_t a3,
                                   std::intptr_t a4, std::intptr_t a5, std::intptr_t a6, std::intptr_t a7,
                                   std::intptr_t a8);

Liste *CreerListe();
/* The list a field holds, made (CreerListe) when the field is still nil:
 * for the lists of an object that most objects leave empty, made when first
 * asked for. Nil only when it cannot be made. */
Liste *ListeAuBesoin(Liste **champ);
/* The live cells of such a list: 0 while it is not made yet. */
SInt32 NbElementListeAuBesoin(Liste *l);
/* hashed 0: as CreerListe. Else a list with an index of that key kind
 * (kListeCleHandle or kListeClePointeur) and key offset. */
Liste *LiNew(UInt32 hashed, UInt32 typeCle, UInt32 offsetCle);
ListeCellule *AjoutListe(Liste *l, void *donnee);
ListeCellule *AjoutFinListe(Liste *l, void *donnee);
/* 0 and nothing added when a live cell holds the data, or after an error. */
SInt16 AjoutUListe(Liste *l, void *donnee);
SInt16 AjoutUFinListe(Liste *l, void *donnee);
ListeCellule *ChercheElement(Liste *l, const void *donnee);
void EnleveElement(Liste *l, const void *donnee);
SInt16 EnleveElementSiExiste(Liste *l, const void *donnee);
void EnleveElementIndex(Liste *l, ListeCellule *c);
void EnleveElementCourant();
void *FindInList(Liste *l, SInt16 isHandle, const void *cle, SInt32 longueurCle, SInt32 offsetCle);
void *FindInListHashHandleULong(Liste *l, UInt32 cle, UInt32 offsetCle);
/* The same look-up on the key of the list's index; *bloc gets where the
 * block of the word found lay when it was added (null when none is found
 * or it is not known): in a large model a handle, its master pointer and
 * its block lie anywhere in memory, and the block, asked of the caches with
 * the master pointer rather than after it, arrives with it. Only a hint:
 * the block may have moved or gone since, so nothing may be read there. */
void *FindInListHashBloc(Liste *l, UInt32 cle, const void **bloc);
/* Asks the caches for the slot of the list's index where a search for the
 * key starts; reads nothing and changes nothing. */
void PrefetchListHash(Liste *l, UInt32 cle);
void *ListePremier(Liste *l);
void *ListeDernier(Liste *l);
SInt16 UnSeulElement(Liste *l);
void *ParcoursSuivant();
void *ParcoursPrecedent();
void ParcoursSauve(ListeParcours *p);
void ParcoursRestore(const ListeParcours *p);
void ParcoursInsereAvant(void *donnee);
void ParcoursInsereApres(void *donnee);
std::intptr_t ParcoursListe(Liste *l, ListeProc f, std::intptr_t a1 = 0, std::intptr_t a2 = 0,
                            std::intptr_t a3 = 0, std::intptr_t a4 = 0, std::intptr_t a5 = 0,
                            std::intptr_t a6 = 0, std::intptr_t a7 = 0, std::intptr_t a8 = 0);
std::intptr_t ParcoursInverse(Liste *l, ListeProc f, std::intptr_t a1 = 0, std::intptr_t a2 = 0,
                              std::intptr_t a3 = 0, std::intptr_t a4 = 0, std::intptr_t a5 = 0,
                              std::intptr_t a6 = 0, std::intptr_t a7 = 0, std::intptr_t a8 = 0);
void ParcoursViderListe(Liste *l);
void ViderListe(Liste *l);
void DetruireListe(Liste *l);
/* Live cells; 32-bit, so that lists of the model's sizes never read negative. */
SInt32 NbElementListe(Liste *l);
void LiSupprimeEventuel(Liste *l);
/* A copy of the data words of the live cells, in order: a caller that
 * changes lists while it goes through them relies on nothing of the shared
 * scan cursor. Empty for a null list. */
std::vector<void *> ListeCopie(Liste *l);
template <typename T>
std::vector<T> ListeCopieDe(Liste *l)
{
    std::vector<T> v;
    for (void *d : ListeCopie(l))
        v.push_back(static_cast<T>(d));
    return v;
}
/* The same copy for the hot paths, where lists are short (the views of a
 * sheet, the chain of an arc): the first `capacite` data words go into
 * `tampon`, the rest, if any, into `suite`; returns their count. Leaves the
 * scan cursor where ListeCopie leaves it. */
std::size_t ListeCopieCourte(Liste *l, void **tampon, std::size_t capacite, std::vector<void *> &suite);
template <typename T, std::size_t N = 8>
class ListeCopieEnPlace {
public:
    explicit ListeCopieEnPlace(Liste *l)
    {
        void *mots[N];
        taille_ = ListeCopieCourte(l, mots, N, suite_);
        for (std::size_t i = 0; i < taille_ && i < N; i++)
            interne_[i] = static_cast<T>(mots[i]);
    }
    ListeCopieEnPlace(const ListeCopieEnPlace &) = delete;
    ListeCopieEnPlace &operator=(const ListeCopieEnPlace &) = delete;
    std::size_t size() const { return taille_; }
    bool empty() const { return taille_ == 0; }
    T operator[](std::size_t i) const { return i < N ? interne_[i] : static_cast<T>(suite_[i - N]); }
    T front() const { return (*this)[0]; }

private:
    T interne_[N];
    std::vector<void *> suite_;
    std::size_t taille_ = 0;
};
/* The first live data word, front to back, for which `trouve` is true;
 * null when none is. For the look-ups that run once a line of a model
 * (a type by its name): a predicate that changes no list needs neither the
 * scan cursor nor a walk's bookkeeping, which cost more than the look-up in
 * a list of a few types. The cursor is left as it was. */
template <typename Predicat>
void *ListeTrouve(Liste *l, Predicat trouve)
{
    if (!l)
        return nullptr;
    for (ListeCellule *c = l->tete.next; c != &l->tete; c = c->next)
        if (!c->supprime && trouve(c->donnee))
            return c->donnee;
    return nullptr;
}
void ListeInit();
void ListeTrace();

/* For the tests of allocation failures: asked before each allocation of a
 * list, cell or index for a block of that size, which is given back at once;
 * a null answer fails the allocation (null restores the default). */
typedef void *(*ListeAllocProc)(std::size_t taille);
void ListeSetAllocateur(ListeAllocProc proc);

#endif
