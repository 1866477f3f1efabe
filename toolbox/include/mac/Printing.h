/* The Printing Manager: print records, the printing port, documents and
 * pages, the style and job dialogs, the print error. Every call travels
 * through _PrGlue, whose entry points hand the dispatcher the block alone. */
#ifndef LORVO_MAC_PRINTING_H
#define LORVO_MAC_PRINTING_H

#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/traps/trap_frame.h"

#include <cstdint>

/* The print record, the printing port, the dialog record and the spool
 * status are the Print Manager's own records. */
struct TPrint;
typedef TPrint *TPPrint;
typedef TPPrint *THPrint;
struct TPrPort;
typedef TPrPort *TPPrPort;
struct TPrDlg;
typedef TPrDlg *TPPrDlg;
struct TPrStatus;
typedef TPrStatus *TPPrStatus;
typedef Rect *TPRect;

typedef TPPrDlg (*PDlgInitProcPtr)(THPrint hPrint);
typedef PDlgInitProcPtr PDlgInitUPP;

#include <mac/entries/Printing.def>

#endif
