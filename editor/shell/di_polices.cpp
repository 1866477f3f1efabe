/* The two small fonts of the editor's windows and dialogs, fixed once at
 * start-up from the region the program was built for. */
#include "editor/shell/shell.h"
#include "editor/shell/widgets.h"

#include <mac/Fonts.h>

#include <algorithm>

namespace {

// DiInit fills one record and the getters return its fields, so it must run before anything that
// takes a font from here, such as DiTEInitParam or BaInit. Region 14 gives both fonts ID 0 at size
// 12; other regions get size 9.
constexpr SInt16 kRegionSansAccents = 14;

struct Polices {
    SInt16 liste = 0;
    SInt16 tailleListe = 9;
    SInt16 petite = 1;
    SInt16 taillePetite = 9;
};
Polices g_polices;

} // namespace

void DiInit()
{
    g_polices.liste = 0;
    SInt16 monaco = 0;
    static const unsigned char kMonaco[] = "\x06Monaco";
    GetFNum(kMonaco, &monaco);
    // A result of 0 can mean that Monaco is missing or that it is the system font, so the name of
    // font 0 decides. If missing, font 1 replaces it.
    if (monaco == 0) {
        Str255 systeme;
        GetFontName(0, systeme);
        const bool estMonaco = systeme[0] == kMonaco[0] && std::equal(systeme + 1, systeme + 1 + systeme[0], kMonaco + 1);
        monaco = estMonaco ? 0 : 1;
    }
    const bool sansAccents = g_countryCode == kRegionSansAccents;
    g_polices.petite = sansAccents ? 0 : monaco;
    const SInt16 taille = sansAccents ? 12 : 9;
    g_polices.tailleListe = taille;
    g_polices.taillePetite = taille;
}

SInt16 DiGetListFontID()
{
    return g_polices.liste;
}

SInt16 DiGetListFontSize()
{
    return g_polices.tailleListe;
}

SInt16 DiGetSmallFontID()
{
    return g_polices.petite;
}

SInt16 DiGetSmallFontSize()
{
    return g_polices.taillePetite;
}
