/* What every program of the emulation needs around its start-up: the
 * application information, extended parameter RAM and GetDefaultStartup.
 * The start-up sequence itself and its first steps, which reach every
 * manager, live in the start-up library. */
#include "toolbox/core/startup.h"

#include "toolbox/core/lowmem.h"
#include "toolbox/core/memory.h"
#include "toolbox/core/threads.h"

#include <mac/Start.h>

#include <array>
#include <cstring>

UInt8 lg_base_init_complete = 0;

LgAppInfo lg_darudivo_app_info = {};

const char *lg_darudivo_app_name()
{
    return lg_darudivo_app_info.name ? lg_darudivo_app_info.name : "Darudivo";
}

/* ---- Extended parameter RAM ------------------------------------------------ */

namespace {

std::array<UInt8, kLgXPRAMSize> xpram{};

/* Copies the bytes a request names between parameter RAM and the
 * caller's buffer; a request that does not lie wholly within parameter
 * RAM copies nothing. */
OSErr xpram_copy(UInt32 param, UInt8 *buffer, bool write)
{
    const UInt16 count = static_cast<UInt16>(param >> 16);
    const UInt16 start = static_cast<UInt16>(param & 0xFFFF);
    if (start >= kLgXPRAMSize || count > kLgXPRAMSize - start)
        return kLgXPRAMRangeErr;
    if (!count)
        return noErr;
    if (!buffer)
        return paramErr;
    if (write)
        std::memcpy(xpram.data() + start, buffer, count);
    else
        std::memcpy(buffer, xpram.data() + start, count);
    return noErr;
}

} // namespace

OSErr lg_start_readxpram(UInt32 param, void *buffer)
{
    return xpram_copy(param, static_cast<UInt8 *>(buffer), false);
}

OSErr lg_start_writexpram(UInt32 param, const void *buffer)
{
    /* Only read from when writing. */
    return xpram_copy(param, static_cast<UInt8 *>(const_cast<void *>(buffer)), true);
}

void lg_start_getdefaultstartup(DefStartRec *record)
{
    if (!record)
        return;
    static_assert(sizeof(DefStartRec) == 4);
    UInt8 bytes[4];
    lg_start_readxpram((4u << 16) | 0x78, bytes);
    std::memcpy(record, bytes, sizeof bytes);
    record->scsiDev.sdRefNum = BootDrive;
}
