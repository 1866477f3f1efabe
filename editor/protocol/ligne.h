/* The model writers' lines, composed in place: a model is hundreds of
 * thousands of lines, and composing them as strings cost more than
 * everything else the writers do. Numbers are written in decimal, with a
 * "-" before a negative one; a counted string as its length, ":" and its
 * bytes. Only the first 255 characters are kept; a longer line is still
 * measured, so that it can be refused whole. */
#ifndef LORVO_EDITOR_PROTOCOL_LIGNE_H
#define LORVO_EDITOR_PROTOCOL_LIGNE_H

#include "editor/protocol/commande.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

class PrLigne {
    /* Short pieces are copied kBloc bytes at a time from a source that has
     * them: a copy of a fixed size costs a few moves, one of any size a call. */
    static constexpr std::size_t kBloc = 16;

public:
    PrLigne() = default;
    PrLigne(const char *texte, std::size_t n) { ajouter(texte, n); }

    PrLigne &operator<<(const char *s) { return ajouter(s, std::strlen(s)); }
    PrLigne &operator<<(char c) { return ajouter(&c, 1); }
    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, char>, int> = 0>
    PrLigne &operator<<(T v)
    {
        using U = std::make_unsigned_t<T>;
        U u = static_cast<U>(v);
        if constexpr (std::is_signed_v<T>) {
            if (v < 0) {
                *this << '-';
                u = static_cast<U>(U{0} - u);
            }
        }
        /* Two digits at a time: identifiers are most of a line's bytes. */
        static constexpr char kPaires[] = "00010203040506070809101112131415161718192021222324252627282930313233343536"
                                          "37383940414243444546474849505152535455565758596061626364656667686970717273"
                                          "7475767778798081828384858687888990919293949596979899";
        char chiffres[24 + kBloc];
        char *const fin = chiffres + 24;
        std::memset(fin, 0, kBloc);
        char *p = fin;
        while (u >= 100) {
            const unsigned r = static_cast<unsigned>(u % 100);
            u = static_cast<U>(u / 100);
            p -= 2;
            std::memcpy(p, kPaires + 2 * r, 2);
        }
        if (u >= 10) {
            p -= 2;
            std::memcpy(p, kPaires + 2 * static_cast<unsigned>(u), 2);
        } else {
            *--p = static_cast<char>('0' + u);
        }
        return ajouterBloc(p, static_cast<std::size_t>(fin - p));
    }
    /* A counted string: its length, a colon, its bytes. */
    PrLigne &compte(const char *s, std::size_t n)
    {
        *this << n << ':';
        return ajouter(s, n);
    }
    PrLigne &compte(const unsigned char *p) { return compte(reinterpret_cast<const char *>(p + 1), p[0]); }
    PrLigne &compte(const char *s) { return compte(s, std::strlen(s)); }
    /* A number written as a counted string. */
    template <typename T>
    PrLigne &compteNombre(T v)
    {
        PrLigne chiffres;
        chiffres << v;
        return compte(chiffres.data(), chiffres.size());
    }

    /* A piece composed once and written into many lines, a type's counted
     * name: up to "255:" and 255 bytes, with room to be copied in blocks. */
    struct Fixe {
        char octets[4 + 255 + kBloc];
        std::size_t taille;
    };
    PrLigne &operator<<(const Fixe &f) { return ajouterBloc(f.octets, f.taille); }

    const char *data() const { return texte_; }
    std::size_t size() const { return taille_; }

private:
    PrLigne &ajouter(const char *s, std::size_t n)
    {
        if (taille_ + n <= sizeof texte_) {
            std::memcpy(texte_ + taille_, s, n);
            taille_ += n;
            return *this;
        }
        return deborder(s, n);
    }
    /* What fits is kept; the length goes on counting, so that the line is
     * refused whole. Out of line: lines seldom overflow. */
    [[gnu::noinline]] PrLigne &deborder(const char *s, std::size_t n)
    {
        if (taille_ < sizeof texte_)
            std::memcpy(texte_ + taille_, s, std::min(n, sizeof texte_ - taille_));
        taille_ += n;
        return *this;
    }
    /* n bytes of s, which may be read for kBloc bytes. */
    PrLigne &ajouterBloc(const char *s, std::size_t n)
    {
        if (n <= kBloc && taille_ + kBloc <= sizeof texte_) {
            std::memcpy(texte_ + taille_, s, kBloc);
            taille_ += n;
            return *this;
        }
        return ajouter(s, n);
    }

    char texte_[kCaLigneMax];
    std::size_t taille_ = 0;
};

#endif
