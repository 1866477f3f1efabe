/* The Package Manager's start-up. The packages are native code reached
 * through their traps' dispatchers; the 'PACK' resources exist only for
 * applications that look for them, and their code is a stub that stops the
 * program, since nothing may reach a package except through its trap. */
#include "toolbox/ui/packages.h"

#include "toolbox/core/base.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resources.h"

#include <mac/Gestalt.h>
#include <mac/Resources.h>

Handle AppPacks[8];
Handle App2Packs[8];

namespace {

constexpr ResType kPackType = 0x5041434B; /* 'PACK' */
constexpr OSErr kUndefSelector = -5550;
constexpr unsigned char kNoName[] = {0};

constexpr OSType four_cc(const char (&s)[5])
{
    return static_cast<OSType>(static_cast<UInt8>(s[0])) << 24 | static_cast<OSType>(static_cast<UInt8>(s[1])) << 16 |
           static_cast<OSType>(static_cast<UInt8>(s[2])) << 8 | static_cast<OSType>(static_cast<UInt8>(s[3]));
}

/* The packages whose 'PACK' resource carries the stub, in the order they
 * are registered. */
constexpr SInt16 kStubPackages[] = {0, 3, 4, 6, 7, 12, 11, 8};
/* The selectors registered with Gestalt ('icmp' is answered but never
 * registered, so Gestalt itself does not know it). */
constexpr OSType kRegistered[] = {four_cc("evnt"), four_cc("dbac"), four_cc("edtn"), four_cc("help"), four_cc("stdf")};

void dummy_package_proc()
{
    lg_error("dummy_package_proc: should never have been called");
}

bool package_present(int n)
{
    return (n < 8 ? AppPacks[n] : App2Packs[n - 8]) != nullptr;
}

} // namespace

OSErr lg_package_gestalt(OSType selector, std::intptr_t *response)
{
    OSErr err = kUndefSelector;
    std::intptr_t answer = 0;
    switch (selector) {
    case four_cc("evnt"):
        err = package_present(8) ? OSErr{noErr} : kUndefSelector;
        break;
    case four_cc("edtn"):
        err = package_present(11) ? OSErr{noErr} : kUndefSelector;
        break;
    case four_cc("dbac"):
        err = package_present(13) ? OSErr{noErr} : kUndefSelector;
        break;
    case four_cc("help"):
        err = package_present(14) ? OSErr{noErr} : kUndefSelector;
        break;
    case four_cc("icmp"):
    case four_cc("stdf"):
        err = noErr;
        break;
    default:
        break;
    }
    if (err == noErr)
        answer = 1;
    if (response)
        *response = answer;
    return err;
}

void lg_package_initpack(SInt16 n)
{
    if (n < 0 || n > 15)
        return;
    RomMapInsert = 1;
    TmpResLoad = 0;
    Handle h = GetResource(kPackType, n);
    if (n < 8)
        AppPacks[n] = h;
    else
        App2Packs[n - 8] = h;
}

void lg_package_initallpacks()
{
    for (SInt16 n : kStubPackages)
        lg_darudivo_code_resource(kPackType, n, kNoName, reinterpret_cast<ProcPtr>(&dummy_package_proc));
    for (SInt16 n = 0; n < 16; ++n)
        lg_package_initpack(n);
    for (OSType selector : kRegistered)
        NewGestalt(selector, &lg_package_gestalt);
}
