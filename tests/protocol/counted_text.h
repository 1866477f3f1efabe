/* A counted string of a command line as the protocol suites write the calls
 * they note: its length, ":" and its bytes; a missing optional one as
 * "-". */
#ifndef LORVO_TESTS_PROTOCOL_COUNTED_TEXT_H
#define LORVO_TESTS_PROTOCOL_COUNTED_TEXT_H

#include "editor/protocol/definition.h"

#include <mac/MacTypes.h>

#include <string>

namespace lorvo_test {

inline std::string counted_text(const char *texte, SInt32 longueur)
{
    if (!texte)
        return "-";
    return std::to_string(longueur) + ":" + std::string(texte, static_cast<std::size_t>(longueur));
}

inline std::string counted_text(CaChaine c)
{
    return counted_text(c.texte, c.longueur);
}

/* An EY line's arguments as its handler gets them, after "CcEY". */
inline std::string ey_call(const CaChaine noms[4], SInt32 valeur, CaChaine police, const SInt32 style[8])
{
    std::string t = "CcEY";
    for (int i = 0; i < 4; i++)
        t += " " + counted_text(noms[i]);
    t += " " + std::to_string(valeur) + " " + counted_text(police);
    for (int i = 0; i < 8; i++)
        t += " " + std::to_string(style[i]);
    return t;
}

} // namespace lorvo_test

#endif
