/* The hosts' menu of the platform connection: one item per server of the
 * application's 'TCP ' 0 resource, with its IPv4 address kept beside it.
 * The resource is read against its size: a short or damaged one gives the
 * hosts it holds whole and no more. */
#include "editor/protocol/connexion.h"

#include "toolbox/core/bigendian.h"

#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/Menus.h>
#include <mac/Resources.h>

#include <array>

namespace {

constexpr ResType kHotes = 0x54435020; /* 'TCP ' */
constexpr SInt16 kHotesMax = 10;

std::array<UInt32, kHotesMax> g_adresses{};
SInt16 g_nbHotes = 0;

} // namespace

void MAAddTcpHosts(MenuHandle menu)
{
    g_adresses = {};
    g_nbHotes = 0;
    Handle h = GetResource(kHotes, 0);
    if (!h)
        return;
    HNoPurge(h);
    DetachResource(h);
    HLock(h);
    const Size taille = GetHandleSize(h);
    const auto *octets = reinterpret_cast<const UInt8 *>(*h);
    SInt32 n = taille >= 2 ? lg::be16(octets) : 0;
    if (n > kHotesMax)
        n = kHotesMax;
    Size p = 2;
    for (SInt32 i = 0; i < n; ++i) {
        if (p >= taille)
            break;
        const Size longueur = octets[p];
        if (p + 1 + longueur + 4 > taille)
            break;
        Str255 nom;
        nom[0] = static_cast<UInt8>(longueur);
        for (Size k = 0; k < longueur; ++k)
            nom[1 + k] = octets[p + 1 + k];
        AppendMenu(menu, nom);
        g_adresses[static_cast<std::size_t>(g_nbHotes++)] = lg::be32(octets + p + 1 + longueur);
        p += 1 + longueur + 4;
    }
    HUnlock(h);
    DisposeHandle(h);
}

UInt32 MAGetTcpHost(SInt16 item)
{
    if (item < 1 || item > g_nbHotes)
        return 0;
    return g_adresses[static_cast<std::size_t>(item - 1)];
}

void MADoMenuTcp(SInt16 item, EventRecord *event)
{
    if (item < 1 || item > g_nbHotes)
        return;
    const Boolean option = event && (event->modifiers & optionKey) != 0;
    (void)RmOpen(MAGetTcpHost(item), option);
}
