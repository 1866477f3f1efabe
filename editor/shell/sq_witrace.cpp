/* The window list written on the console, for the Debug menu: one line per
 * window, front to back, with its floating and visibility marks. */
#include "editor/shell/shell.h"

#include "editor/model/console.h"

#include <mac/LowMem.h>
#include <mac/Windows.h>

#include <cstring>

namespace {

constexpr SInt16 kFlottante = 7;

} // namespace

void SqWiTraceOne(WindowPtr fenetre)
{
    const WindowPeek w = reinterpret_cast<WindowPeek>(fenetre);
    const bool flottante = w->windowKind == kFlottante;
    const char *prefixe = flottante ? (w->visible ? "Floating   " : "Floating ~ ")
                                    : (w->visible ? "           " : "         ~ ");
    Str255 titre;
    GetWTitle(fenetre, titre);
    Str255 ligne;
    const std::size_t n = std::strlen(prefixe);
    std::memcpy(ligne + 1, prefixe, n);
    const std::size_t reste = titre[0] < 255 - n ? titre[0] : 255 - n;
    std::memcpy(ligne + 1 + n, titre + 1, reste);
    ligne[0] = static_cast<UInt8>(n + reste);
    AfficheP(ligne);
}

void SqWiTrace()
{
    AfficheC("---- Windows ----");
    for (WindowPeek w = reinterpret_cast<WindowPeek>(LMGetWindowList()); w; w = w->nextWindow)
        SqWiTraceOne(reinterpret_cast<WindowPtr>(w));
    AfficheC("-----------------");
}
