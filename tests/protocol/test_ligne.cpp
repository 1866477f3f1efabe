/* The model writers' line composer against the C library's own formatting:
 * every number, counted string and piece must come out as printf and
 * std::to_string write it, wherever it falls in the line, and a line that
 * passes 255 bytes keeps its first 255 and counts the rest. */
#include "editor/protocol/ligne.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Composes lines piece by piece in a PrLigne and compares the bytes kept, and often the size
// counted, with a string built independently. texte is how the tests read a line back, and valeurs
// feeds chaqueValeurCommeToString, which the number test runs once per integer type. Writing
// appends, so a new line is made for each comparison and the tests share no state.
std::string texte(const PrLigne &l)
{
    // size() also counts bytes that were not kept, so it must be capped before it serves as a
    // length: a line that counted 260 still gives 255 bytes here.
    return std::string(l.data(), std::min<std::size_t>(l.size(), kCaLigneMax));
}

/* Values around each change of digit count and the extremes of the type. */
template <typename T>
std::vector<T> valeurs()
{
    std::vector<T> v = {0, 1, 9, 10, 11, 99, 100, 101, 127, std::numeric_limits<T>::max(),
                        std::numeric_limits<T>::min(), static_cast<T>(std::numeric_limits<T>::max() - 1),
                        static_cast<T>(std::numeric_limits<T>::min() + 1)};
    // Asking for a larger product ends the loop when it wraps: for 64-bit unsigned values 10^19
    // times 10 wraps to 7766279631452241920, which is below 10^19, so p becomes 0. For SInt16 the
    // loop ends after 10000, since 100000 is over 32767.
    for (unsigned long long p = 1000; p != 0 && p <= static_cast<unsigned long long>(std::numeric_limits<T>::max());
         p = p * 10 > p ? p * 10 : 0) {
        v.push_back(static_cast<T>(p - 1));
        v.push_back(static_cast<T>(p));
        v.push_back(static_cast<T>(p + 1));
        // p is at most max(), so its negation fits the signed type; 1000 adds -999 and -1000, the
        // two sides of a change of digit count.
        if constexpr (std::is_signed_v<T>) {
            v.push_back(static_cast<T>(-static_cast<long long>(p) + 1));
            v.push_back(static_cast<T>(-static_cast<long long>(p)));
        }
    }
    if constexpr (std::is_signed_v<T>) {
        for (T x : {-1, -9, -10, -99, -100, -101})
            v.push_back(x);
    }
    return v;
}

template <typename T>
void chaqueValeurCommeToString()
{
    for (T v : valeurs<T>()) {
        PrLigne l;
        l << v;
        EXPECT_EQ(texte(l), std::to_string(v)) << "value " << std::to_string(v);
        EXPECT_EQ(l.size(), std::to_string(v).size());
    }
}

TEST(ModelTextLine, NumbersOfEveryWidthAreWrittenAsToStringWritesThem)
{
    chaqueValeurCommeToString<SInt16>();
    chaqueValeurCommeToString<UInt16>();
    chaqueValeurCommeToString<SInt32>();
    chaqueValeurCommeToString<UInt32>();
    chaqueValeurCommeToString<long long>();
    chaqueValeurCommeToString<unsigned long long>();
    chaqueValeurCommeToString<std::size_t>();
}

TEST(ModelTextLine, LinesOfTheWritersComeOutAsPrintfComposesThem)
{
    PrLigne::Fixe place{};
    std::memcpy(place.octets, "5:Place", 7);
    place.taille = 7;
    // Ten values for both ends make 100 lines; the exclusive or gives a third number whose width
    // is unrelated to theirs, such as 63 for 99999 and 100000, or 0 when both are equal.
    const SInt32 idents[] = {0, 1, 9, 10, 99, 100, 12345, 99999, 100000, 2147483647};
    for (SInt32 a : idents)
        for (SInt32 b : idents) {
            char attendu[128];
            std::snprintf(attendu, sizeof attendu, "CA(%s,%d,%d,%d)", "5:Place", static_cast<int>(a),
                          static_cast<int>(b), static_cast<int>(a ^ b));
            PrLigne l;
            l << "CA(" << place << ',' << a << ',' << b << ',' << (a ^ b) << ')';
            EXPECT_EQ(texte(l), attendu);
        }
    PrLigne l;
    l << "CB(" << place << ',' << 7 << ',' << SInt16{-3} << ')';
    EXPECT_EQ(texte(l), "CB(5:Place,7,-3)");
}

TEST(ModelTextLine, CountedStringsCarryTheirLengthAndEveryByte)
{
    EXPECT_EQ(texte(PrLigne().compte("")), "0:");
    EXPECT_EQ(texte(PrLigne().compte("a,b)c")), "5:a,b)c");
    EXPECT_EQ(texte(PrLigne().compte("x\ry", 3)), std::string("3:x\ry"));
    // The count is passed because the null inside would end a C string; the expected text gives
    // its own length for the same reason: two bytes of prefix and three of content.
    EXPECT_EQ(texte(PrLigne().compte(std::string("n\0l", 3).c_str(), 3)), std::string("3:n\0l", 5));
    const unsigned char pascal[] = {4, 'n', 'a', 'm', 'e'};
    EXPECT_EQ(texte(PrLigne().compte(pascal)), "4:name");
    // The prefix counts the sign too: -5 takes two characters.
    EXPECT_EQ(texte(PrLigne().compteNombre(-5)), "2:-5");
    EXPECT_EQ(texte(PrLigne().compteNombre(0)), "1:0");
    EXPECT_EQ(texte(PrLigne().compteNombre(4294967295u)), "10:4294967295");
}

/* Each piece written after a filling of every length up to past the end
 * of a line: the bytes kept are the first 255 of the whole, and the size
 * is the whole's. */
TEST(ModelTextLine, PiecesNearTheEndOfALineKeepTheFirst255BytesAndCountTheRest)
{
    const std::string longNom(40, 'n');
    PrLigne::Fixe nom{};
    std::memcpy(nom.octets, "3:abc", 5);
    nom.taille = 5;
    PrLigne::Fixe grand{};
    // 43 bytes in all, so after 212 bytes of filling it ends exactly at 255, and from 213 on it is
    // cut.
    const std::string grandTexte = "40:" + longNom;
    std::memcpy(grand.octets, grandTexte.data(), grandTexte.size());
    grand.taille = grandTexte.size();
    for (std::size_t plein = 200; plein <= 300; plein++) {
        const std::string remplissage(plein, 'r');
        struct Cas {
            std::string attendu;
            PrLigne ligne;
        };
        std::vector<Cas> cas(5);
        cas[0].attendu = remplissage + "1234567890";
        // After 250 bytes, for example, 12345 is kept and the size is 260.
        cas[0].ligne << remplissage.c_str() << SInt32{1234567890};
        cas[1].attendu = remplissage + "-32768";
        cas[1].ligne << remplissage.c_str() << SInt16{-32768};
        cas[2].attendu = remplissage + "3:abc)";
        cas[2].ligne << remplissage.c_str() << nom << ')';
        cas[3].attendu = remplissage + grandTexte + ",7";
        cas[3].ligne << remplissage.c_str() << grand << ',' << 7;
        cas[4].attendu = remplissage + "18446744073709551615";
        cas[4].ligne << remplissage.c_str() << std::numeric_limits<unsigned long long>::max();
        for (const Cas &c : cas) {
            EXPECT_EQ(c.ligne.size(), c.attendu.size()) << "after " << plein << " bytes";
            EXPECT_EQ(texte(c.ligne), c.attendu.substr(0, kCaLigneMax)) << "after " << plein << " bytes";
        }
    }
}

} // namespace
