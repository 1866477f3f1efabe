/* OS Utilities: the trap-address calls and the unimplemented-trap report. */
#include "toolbox/core/osutil.h"

#include "toolbox/core/base.h"

namespace {

enum : UInt16 {
    kTrapNewForm = 0x0200,     /* Get/Set...TrapAddress: the table comes from 0x400 */
    kTrapToolboxTable = 0x0400,
    kGetOSTrapWord = 0xA346,
    kGetToolTrapWord = 0xA746,
    kSetOSTrapWord = 0xA247,
    kSetToolTrapWord = 0xA647,
};

/* The text shown for a slot that the name tables leave empty. */
constexpr const char kUnnamedTrap[] = "unnamed";

lg_trap_proc *trap_address_slot(UInt16 trapNum)
{
    const UInt16 word = lg_current_trap;
    bool toolbox;
    if (word & kTrapNewForm)
        toolbox = (word & kTrapToolboxTable) != 0;
    else
        toolbox = (trapNum & kLgToolboxSlotMask) > kLgOSSlotMask;
    return toolbox ? &lg_toolbox_traptable[trapNum & kLgToolboxSlotMask] : &lg_os_traptable[trapNum & kLgOSSlotMask];
}

/* Runs the core with the trap word of one form, then gives the caller's
 * word back: the wrappers serve code that is itself inside a trap. */
class TrapWordScope {
public:
    explicit TrapWordScope(UInt16 word) : saved_(lg_current_trap) { lg_current_trap = word; }
    ~TrapWordScope() { lg_current_trap = saved_; }
    TrapWordScope(const TrapWordScope &) = delete;
    TrapWordScope &operator=(const TrapWordScope &) = delete;

private:
    UInt16 saved_;
};

} // namespace

void lg_osutil_unimplemented()
{
    const UInt16 word = lg_current_trap;
    const char *name = (word & kLgTrapToolboxBit) ? lg_toolbox_trap_name[word & kLgToolboxSlotMask]
                                                  : lg_os_trap_name[word & kLgOSSlotMask];
    lg_error("DARUDIVO Error: unimplemented trap 0x%x (%s) called.\n", static_cast<unsigned>(word),
             name ? name : kUnnamedTrap);
}

UniversalProcPtr lg_osutil_gettrapaddress(UInt16 trapNum)
{
    return *trap_address_slot(trapNum);
}

void lg_osutil_settrapaddress(UniversalProcPtr trapAddr, UInt16 trapNum)
{
    *trap_address_slot(trapNum) = trapAddr ? trapAddr : &lg_osutil_unimplemented;
}

UniversalProcPtr lg_osutil_getostrapaddress(UInt16 trapNum)
{
    TrapWordScope scope(kGetOSTrapWord);
    return lg_osutil_gettrapaddress(trapNum);
}

UniversalProcPtr lg_osutil_gettooltrapaddress(UInt16 trapNum)
{
    TrapWordScope scope(kGetToolTrapWord);
    return lg_osutil_gettrapaddress(trapNum);
}

UniversalProcPtr lg_osutil_gettoolboxtrapaddress(UInt16 trapNum)
{
    TrapWordScope scope(kGetToolTrapWord);
    return lg_osutil_gettrapaddress(trapNum);
}

void lg_osutil_setostrapaddress(UniversalProcPtr trapAddr, UInt16 trapNum)
{
    TrapWordScope scope(kSetOSTrapWord);
    lg_osutil_settrapaddress(trapAddr, trapNum);
}

void lg_osutil_settooltrapaddress(UniversalProcPtr trapAddr, UInt16 trapNum)
{
    TrapWordScope scope(kSetToolTrapWord);
    lg_osutil_settrapaddress(trapAddr, trapNum);
}

void lg_osutil_settoolboxtrapaddress(UniversalProcPtr trapAddr, UInt16 trapNum)
{
    TrapWordScope scope(kSetToolTrapWord);
    lg_osutil_settrapaddress(trapAddr, trapNum);
}
