/* The values of the change-size windows: what a field's text gives, and
 * how far each side of an object moves for it to take a typed extent. */
#include "editor/shell/changesize.h"

#include "editor/model/console.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr SInt32 kTailleMin = 2;
constexpr SInt32 kTailleMax = 10000;

} // namespace

SInt32 CsExtractValue(const char *texte, SInt32 longueur, Boolean *valide)
{
    *valide = false;
    if (longueur > 255) {
        TxPutErrorMessage("Cs ExtractValue:too much chars==NULL");
        return 0;
    }
    if (longueur <= 0) {
        *valide = true;
        return -1;
    }
    char c[256];
    std::memcpy(c, texte, static_cast<std::size_t>(longueur));
    c[longueur] = '\0';
    /* Read in 32 bits: a short integer would wrap a large number into the
     * accepted range. */
    char *fin = nullptr;
    errno = 0;
    const long long valeur = std::strtoll(c, &fin, 10);
    if (fin == c || errno == ERANGE || valeur < kTailleMin || valeur > kTailleMax)
        return 0;
    *valide = true;
    return static_cast<SInt32>(valeur);
}

SInt16 CsInsetOf(SInt16 avant, SInt16 voulu)
{
    const SInt32 d = static_cast<SInt32>(avant) - voulu;
    /* Rounded down, also below zero. */
    return static_cast<SInt16>(d >= 0 ? d / 2 : -((-d + 1) / 2));
}
