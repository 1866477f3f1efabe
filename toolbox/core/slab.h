/* Slabs of small blocks of one size, for what is made and dropped by the
 * hundred thousand when a model is read or closed (the lists' heads and
 * cells, the objects' handle blocks): the C allocator's cost per block was
 * most of it, and its blocks, handed back in the order a closed model
 * dropped them, came spread at random.
 *
 * Which blocks of a slab are free is kept in a bitmap at the slab's head,
 * apart from the blocks themselves, so that handing one out reads nothing
 * in it; and the free block handed out is always the lowest one of the
 * lowest slab that has one. After a model is closed its blocks are free all
 * over the slabs, in the order it dropped them: handed back in that order,
 * the next model's blocks were spread at random, and reading a large model
 * spent its time waiting for them. In address order they come side by side,
 * as from fresh slabs.
 *
 * Under AddressSanitizer a released block is poisoned, so that any use after
 * release is reported, and a number of them are held back before they are
 * free again, oldest first, as its own quarantine does for malloc; a slab is
 * poisoned but for the blocks handed out, each followed by a guard, so that
 * an overrun is reported too.
 *
 * Slabs are kept for the process's life: the blocks of a closed model serve
 * the next one.
 *
 * The slabs themselves are carved out of regions of 2 MB, aligned on 2 MB,
 * that the kernel is asked to back with huge pages: the arcs of a large
 * model reach their ends' blocks in random order over tens of megabytes,
 * and in pages of 4 KB nearly every such reach also missed the address
 * translation cache. When no region can be had (the mapping or the advice
 * refused), slabs come from the C allocator as they always could. */
#ifndef LORVO_TOOLBOX_CORE_SLAB_H
#define LORVO_TOOLBOX_CORE_SLAB_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <new>
#include <vector>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#define LG_SLAB_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define LG_SLAB_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define LG_SLAB_POISON(p, n) ((void)(p), (void)(n))
#define LG_SLAB_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace lg {

/* Pieces of 64 KB aligned on their size, for the slabs of every size. They
 * are carved in address order out of regions of 2 MB aligned on 2 MB, each
 * advised as huge pages, and kept for the process's life as the slabs are;
 * a piece given back serves the next one asked for. */
class Regions {
public:
    static constexpr std::size_t kPiece = 64 * 1024;
    static constexpr std::size_t kRegion = 2 * 1024 * 1024;

    /* A piece, or null when memory is out. From the C allocator when no
     * region can be had. */
    static void *prendre()
    {
        Etat &e = etat();
        if (e.rendus) {
            Rendu *r = e.rendus;
            e.rendus = r->suivant;
            return r;
        }
        if (e.reste == 0 && !nouvelleRegion(e))
            return std::aligned_alloc(kPiece, kPiece);
        void *p = e.suivante;
        e.suivante += kPiece;
        e.reste -= kPiece;
        e.octets += kPiece;
        return p;
    }

    /* Gives back a piece that prendre handed out and nothing uses. */
    static void rendre(void *p)
    {
        Etat &e = etat();
        if (!p)
            return;
        if (!dansUneRegion(e, p)) {
            std::free(p);
            return;
        }
        Rendu *r = new (p) Rendu{e.rendus};
        e.rendus = r;
    }

    /* Bytes of the pieces carved out of regions and handed out (those of
     * the C allocator are counted by it). */
    static std::size_t octets()
    {
        Etat &e = etat();
        std::size_t rendus = 0;
        for (Rendu *r = e.rendus; r; r = r->suivant)
            rendus += kPiece;
        return e.octets - rendus;
    }

    /* Replaces the question asked before each region is mapped (null: none
     * asked); answering false refuses it, as a failed mapping would. */
    static void permettre(bool (*permise)()) { etat().permise = permise; }

private:
    struct Rendu {
        Rendu *suivant;
    };
    struct Etat {
        char *suivante = nullptr; /* the next piece of the current region */
        std::size_t reste = 0;    /* bytes left in it */
        std::size_t octets = 0;   /* carved out of regions so far */
        Rendu *rendus = nullptr;  /* pieces given back */
        std::vector<char *> regions;
        bool (*permise)() = nullptr;
    };

    static Etat &etat()
    {
        /* Never destroyed: slabs outlive every static that may hold blocks. */
        static Etat *e = new Etat;
        return *e;
    }

    static bool dansUneRegion(const Etat &e, void *p)
    {
        char *c = static_cast<char *>(p);
        for (char *r : e.regions)
            if (c >= r && c < r + kRegion)
                return true;
        return false;
    }

    /* Maps twice a region's size and keeps the aligned region inside it;
     * false, with nothing left mapped, when either step fails. */
    static bool nouvelleRegion(Etat &e)
    {
        if (e.permise && !e.permise())
            return false;
        try {
            e.regions.reserve(e.regions.size() + 1);
        } catch (...) {
            return false;
        }
        void *m = mmap(nullptr, 2 * kRegion, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED)
            return false;
        char *debut = static_cast<char *>(m);
        char *region = reinterpret_cast<char *>((reinterpret_cast<std::uintptr_t>(debut) + kRegion - 1) & ~(kRegion - 1));
        if (region > debut)
            munmap(debut, static_cast<std::size_t>(region - debut));
        if (debut + 2 * kRegion > region + kRegion)
            munmap(region + kRegion, static_cast<std::size_t>(debut + 2 * kRegion - (region + kRegion)));
        if (madvise(region, kRegion, MADV_HUGEPAGE) != 0) {
            munmap(region, kRegion);
            return false;
        }
#if defined(__SANITIZE_ADDRESS__)
        /* The leak checker looks for pointers in the C heap's blocks, not in
         * mappings of our own: blocks held only from slabs would be leaks. */
        __lsan_register_root_region(region, kRegion);
#endif
        e.regions.push_back(region);
        e.suivante = region;
        e.reste = kRegion;
        return true;
    }
};

class Slabs {
public:
    /* Blocks of at least `taille` bytes, aligned on `alignement` bytes (a
     * power of two, 8 at least; 16 unless told otherwise). `permise`, when
     * given, is asked before each block is handed out and refuses it by
     * answering false (the tests' failing allocations). */
    explicit Slabs(std::size_t taille, bool (*permise)(std::size_t) = nullptr, std::size_t alignement = 16)
        : taille_((taille + alignement - 1) & ~(alignement - 1)), pas_(taille_ + kGarde),
          parTranche_(std::min<std::size_t>((kTranche - sizeof(Tranche)) / pas_, kMots * 64)), permise_(permise)
    {
    }
    Slabs(const Slabs &) = delete;
    Slabs &operator=(const Slabs &) = delete;

    std::size_t taille() const { return taille_; }

    /* Replaces the question asked before each block (null: none asked). */
    void permettre(bool (*permise)(std::size_t)) { permise_ = permise; }

    void *prendre()
    {
        if (permise_ && !permise_(taille_))
            return nullptr;
        /* The lowest slab that may have a free block is at hand, without
         * going through the list of slabs: it has one, most of the time. */
        if (Tranche *t = courante_; t && t->nbLibres) [[likely]]
            return prendreDans(t);
        return prendreAilleurs();
    }

    void rendre(void *p)
    {
        if (!p)
            return;
        LG_SLAB_POISON(p, taille_);
        if constexpr (kRetenus > 0) {
            try {
                retenus_.push_back(p);
            } catch (...) {
                /* No room to hold it back: it stays unused in its slab. */
                return;
            }
            if (retenus_.size() <= kRetenus)
                return;
            p = retenus_.front();
            retenus_.pop_front();
        }
        liberer(p);
    }

    /* Gives back a block of any Slabs, found from its address alone: for
     * blocks whose size changed after they were handed out. */
    static void rendreBloc(void *p)
    {
        if (p)
            tranche(p)->proprietaire->rendre(p);
    }

private:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr std::size_t kRetenus = 4096;
    static constexpr std::size_t kGarde = 16;
#else
    static constexpr std::size_t kRetenus = 0;
    static constexpr std::size_t kGarde = 0;
#endif
    static constexpr std::size_t kTranche = Regions::kPiece;
    static constexpr std::size_t kMots = 64 * 1024 / 32 / 64; /* blocks of 32 bytes at least */

    /* The head of a slab, at its start; the blocks follow it. A set bit
     * is a free block. */
    struct alignas(16) Tranche {
        std::uint64_t libres[kMots];
        std::size_t premierMot; /* no free block before this word */
        std::size_t nbLibres;
        std::size_t rang;       /* in tranches_ */
        Slabs *proprietaire;
    };

    static Tranche *tranche(void *p)
    {
        return reinterpret_cast<Tranche *>(reinterpret_cast<std::uintptr_t>(p) & ~(kTranche - 1));
    }

    char *bloc(Tranche *t, std::size_t i) const
    {
        return reinterpret_cast<char *>(t) + sizeof(Tranche) + i * pas_;
    }

    void liberer(void *p)
    {
        Tranche *t = tranche(p);
        const std::size_t i = (static_cast<char *>(p) - bloc(t, 0)) / pas_;
        t->libres[i / 64] |= std::uint64_t{1} << (i % 64);
        t->nbLibres++;
        t->premierMot = std::min(t->premierMot, i / 64);
        if (t->rang < premiere_) {
            premiere_ = t->rang;
            courante_ = t;
        }
    }

    /* The lowest free block of t, which has one. */
    char *prendreDans(Tranche *t)
    {
        while (t->libres[t->premierMot] == 0)
            t->premierMot++;
        std::uint64_t &mot = t->libres[t->premierMot];
        const unsigned bit = static_cast<unsigned>(__builtin_ctzll(mot));
        mot &= mot - 1;
        t->nbLibres--;
        char *b = bloc(t, t->premierMot * 64 + bit);
        LG_SLAB_UNPOISON(b, taille_);
        return b;
    }

    /* Apart from the common path, which it would otherwise burden with
     * the registers it needs: the slab at hand is full, or there is none
     * yet. The next slab with a free block becomes the one at hand; a new
     * slab is made when none has one. */
    [[gnu::noinline]] void *prendreAilleurs()
    {
        for (;;) {
            for (; premiere_ < tranches_.size(); premiere_++) {
                Tranche *t = tranches_[premiere_];
                if (t->nbLibres == 0)
                    continue;
                courante_ = t;
                return prendreDans(t);
            }
            courante_ = nullptr;
            if (!nouvelleTranche())
                return nullptr;
        }
    }

    /* A slab, placed among the others in address order. */
    bool nouvelleTranche()
    {
        void *m = Regions::prendre();
        if (!m)
            return false;
        Tranche *t = new (m) Tranche{};
        t->proprietaire = this;
        auto ou = std::lower_bound(tranches_.begin(), tranches_.end(), t);
        try {
            ou = tranches_.insert(ou, t);
        } catch (...) {
            Regions::rendre(m);
            return false;
        }
        for (auto k = ou; k != tranches_.end(); ++k)
            (*k)->rang = static_cast<std::size_t>(k - tranches_.begin());
        /* Every block free: whole words, then the bits of the last one. */
        for (std::size_t mot = 0; mot < parTranche_ / 64; mot++)
            t->libres[mot] = ~std::uint64_t{0};
        if (parTranche_ % 64)
            t->libres[parTranche_ / 64] = (std::uint64_t{1} << (parTranche_ % 64)) - 1;
        t->nbLibres = parTranche_;
        LG_SLAB_POISON(bloc(t, 0), kTranche - sizeof(Tranche));
        premiere_ = std::min(premiere_, t->rang);
        courante_ = tranches_[premiere_];
        return true;
    }

    std::size_t taille_;
    std::size_t pas_;          /* a block and its guard */
    std::size_t parTranche_;   /* blocks in a slab */
    bool (*permise_)(std::size_t);
    std::vector<Tranche *> tranches_; /* every slab, in address order, for the process's life */
    std::size_t premiere_ = 0; /* no slab before this one has a free block */
    Tranche *courante_ = nullptr; /* the slab at premiere_, or null past the last */
    std::deque<void *> retenus_;
};

} // namespace lg

#endif
