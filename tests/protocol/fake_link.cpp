#include "tests/protocol/fake_link.h"

#include "editor/protocol/connexion.h"
#include "editor/protocol/tcp.h"
#include "editor/shell/cursor.h"

#include <mac/Events.h>
#include <mac/OSUtils.h>

#include <algorithm>

namespace lorvo_test {

FakeLink g_link;
std::vector<Registration> g_registered;

// Assigning a fresh object restores the defaults, so ticks is 1000 again and mini_loop answers
// false.
void FakeLink::reset()
{
    *this = FakeLink();
}

int FakeLink::count(const std::string &call) const
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

namespace {

UInt32 fake_tickcount()
{
    return g_link.ticks++;
}

} // namespace

void patch_fake_clock()
{
    // The mask keeps the low ten bits, the toolbox trap number: 0xA975 becomes 0x175.
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&fake_tickcount), 0xA975 & 0x3FF, kToolboxTrapType);
}

} // namespace lorvo_test

using lorvo_test::g_link;

void SqAddBackground2(SqTacheProc tache, SInt16 priorite, const char *nom)
{
    g_link.calls.push_back("SqAddBackground2 " + std::string(nom) + " " + std::to_string(priorite));
    g_link.tache = tache;
    lorvo_test::g_registered.push_back({nom, priorite, tache});
}

Boolean SqMiniLoop()
{
    g_link.calls.push_back("SqMiniLoop");
    return g_link.mini_loop();
}

Boolean SqEnvMAE_1_0_Present()
{
    return g_link.emulated;
}

Boolean WNE(SInt16 masque, EventRecord *, UInt32 sommeil)
{
    g_link.calls.push_back("WNE " + std::to_string(masque) + " " + std::to_string(sommeil));
    // A poll costs ten ticks whatever sommeil asks.
    g_link.ticks += 10;
    return false;
}

void CuWait(SInt16 raison)
{
    g_link.calls.push_back("CuWait " + std::to_string(raison));
}

void CuEndWait(SInt16 raison)
{
    g_link.calls.push_back("CuEndWait " + std::to_string(raison));
}

void RmClose()
{
    g_link.calls.push_back("RmClose");
    if (g_link.close_releases) {
        (void)TCP_Close();
        (void)TCPReleaseStream();
    }
}
