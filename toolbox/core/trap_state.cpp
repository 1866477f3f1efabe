/* The run-time trap tables and the trap word of the call in progress.
 *
 * Every entry point of every layer reads them, so they live at the bottom;
 * the trap layer fills them from its base tables (lg_traps_init_tables)
 * when the emulation starts. */
#include "toolbox/traps/trap_frame.h"

UInt16 lg_current_trap = 0;

lg_trap_proc OSTrapTable[kLgOSTrapCount];
lg_trap_proc ToolboxTable[kLgToolboxTrapCount];
lg_trap_proc *lg_os_traptable = nullptr;
lg_trap_proc *lg_toolbox_traptable = nullptr;
