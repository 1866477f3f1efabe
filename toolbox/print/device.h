/* The Device Manager: the unit table of device control entries, the
 * built-in drivers registered as 'DRVR' code resources, opening and closing
 * drivers by name, control, status and kill calls, installation and
 * removal, and the desk accessories' open and close. */
#ifndef LORVO_PRINT_DEVICE_H
#define LORVO_PRINT_DEVICE_H

#include <mac/Devices.h>
#include <mac/Files.h>
#include <mac/MacTypes.h>

/* The number of slots of the unit table; units are 1 to 63. */
inline constexpr SInt16 kLgUnitTableSlots = 64;

/* An entry point of a driver: it leaves its result in the block's
 * ioResult. */
typedef void (*lg_device_entry)(ParamBlockRec *pb, DCtlPtr dce);

/* A driver's record: the content of the 'DRVR' code resource that stands
 * for it (lg_darudivo_code_address of the resource's handle leads back to
 * the record). */
struct lg_device_vector {
    UInt16 flags;
    UInt16 delay;
    UInt16 emask;
    UInt16 menu;
    lg_device_entry open;
    lg_device_entry prime;
    lg_device_entry control;
    lg_device_entry status;
    lg_device_entry close;
    Str31 name;
    SInt16 id;
};

/* Start-up, before any manager that prints: a zeroed unit table of 64
 * slots in UTableBase, UnitNtryCnt 0, and the layout of 'PREC' registered
 * with the resource layer. */
void lg_device_init();
/* Start-up, once the Resource Manager is up: the six built-in drivers
 * become 'DRVR' code resources under their names and IDs. Nothing is
 * opened. */
void lg_device_init_drivers();
/* The six built-in driver records, ended by nil. */
extern const lg_device_vector *const lg_device_builtin_drivers[];

/* The record that a 'DRVR' handle stands for, nil when it leads nowhere. */
const lg_device_vector *lg_device_vector_of(Handle driver);

/* The handlers of the traps. */
DCtlHandle lg_device_getdctlentry(SInt16 refNum);
OSErr lg_device_drvrinstall(Handle driver, SInt16 refNum);
OSErr lg_device_drvrremove(SInt16 refNum);
OSErr lg_device_pbcontroltrap(ParamBlockRec *pb);
OSErr lg_device_pbstatustrap(ParamBlockRec *pb);
OSErr lg_device_pbkilliotrap(ParamBlockRec *pb);
SInt16 lg_device_opendeskacc(ConstStr255Param name);
void lg_device_closedeskacc(SInt16 refNum);

/* Open a driver by its name (the File Manager offers it every name first):
 * noErr and its reference number, or the error. */
OSErr lg_device_open_driver(ConstStr255Param name, SInt16 *refNum);
/* Close a driver: unitEmptyErr with no entry, badUnitErr when it is not
 * open, else its close entry's result. */
OSErr lg_device_close_driver(SInt16 refNum);

/* The entries of the built-in drivers that later parts of the library
 * bring: the print driver's open and control (the PostScript driver); the
 * desk accessories' are in toolbox/ui/desk.h. */
void lg_print_driver_open(ParamBlockRec *pb, DCtlPtr dce);
void lg_print_driver_control(ParamBlockRec *pb, DCtlPtr dce);

#endif
