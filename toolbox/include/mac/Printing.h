/* The Printing Manager: print records, the printing port, documents and
 * pages, the style and job dialogs, the print error. Every call travels
 * through _PrGlue, whose entry points hand the dispatcher the block alone. */
#ifndef LORVO_MAC_PRINTING_H
#define LORVO_MAC_PRINTING_H

#include <mac/Dialogs.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/traps/trap_frame.h"

#include <cstddef>
#include <cstdint>

/* The print record: the Macintosh field order, native alignment. Its
 * resource form ('PREC', 120 bytes) converts through the layout descriptor
 * of the print record; the idle procedure, the file name and the extension
 * pointer are pointer-sized here and 0 in the saved form. */
typedef void (*PrIdleProcPtr)();
typedef PrIdleProcPtr PrIdleUPP;

struct TPrInfo {
    SInt16 iDev;
    SInt16 iVRes;
    SInt16 iHRes;
    Rect rPage;
};

struct TPrStl {
    UInt16 wDev; /* 0x0002 portrait, 0x0004 smoothing, 0x0040 to page set-up */
    SInt16 iPageV;
    SInt16 iPageH;
    SInt8 bPort;
    SInt8 feed; /* 2 cassette, 3 manual */
};

struct TPrXInfo {
    SInt16 iRowBytes; /* copies */
    SInt16 iBandV;
    SInt16 iBandH; /* reduce/enlarge percentage */
    SInt16 iDevBytes;
    SInt16 iBands;
    SInt8 bPatScale;
    SInt8 bUlThick;
    SInt8 bUlOffset;
    SInt8 bUlShadow;
    SInt8 scan;
    SInt8 bXInfoX; /* paper code - 1 */
};

struct TPrJob {
    SInt16 iFstPage;
    SInt16 iLstPage;
    SInt16 iCopies;
    SInt8 bJDocLoop;
    UInt8 fFromUsr;
    PrIdleUPP pIdleProc;
    StringPtr pFileName;
    SInt16 iFileVol;
    SInt8 bFileVers;
    SInt8 bJobX;
};

/* The library's own words at the end of the record. */
struct TPrPrivate {
    UInt16 jobFlags;   /* 0x0004 to a PostScript file, 0x0008 colour */
    UInt16 setupFlags; /* 0x0001 invert, 0x0002 flip h, 0x0004 flip v, 0x0200 page size */
    void *printExtension;
    SInt16 pageSizeIndex;
    UInt16 stlWDev;
    UInt16 stlSetupFlags;
    SInt16 reserved[12];
};

struct TPrint {
    SInt16 iPrVersion;
    TPrInfo prInfo;
    Rect rPaper;
    TPrStl prStl;
    TPrInfo prInfoPT;
    TPrXInfo prXInfo;
    TPrJob prJob;
    TPrPrivate printX;
};
typedef TPrint *TPPrint;
typedef TPPrint *THPrint;

/* The printing port. gPort holds the port itself (a colour port when the
 * record asks for colour) and gProcs its bottleneck record; QuickDraw lays
 * both out, so they are kept here as storage of a size that holds either
 * form, and the port's address is the GrafPtr. */
inline constexpr std::size_t kLgPrGPortBytes = 512;
inline constexpr std::size_t kLgPrGProcsBytes = 256;
struct TPrPort {
    alignas(std::max_align_t) UInt8 gPort[kLgPrGPortBytes];
    alignas(std::max_align_t) UInt8 gProcs[kLgPrGProcsBytes];
    std::intptr_t lGParam1;
    std::intptr_t lGParam2; /* the printing state */
    std::intptr_t lGParam3; /* the page frame given to PrOpenPage */
    std::intptr_t lGParam4;
    UInt8 fOurPtr;
    UInt8 fOurBits;
};
typedef TPrPort *TPPrPort;

/* The dialog record of the style and job dialogs. The dialog is held by
 * its pointer; the rest is the dialog's own. */
struct TPrDlg;
typedef TPrDlg *TPPrDlg;
typedef void (*PItemProcPtr)(TPPrDlg theDialog, SInt16 item);
typedef PItemProcPtr PItemUPP;
struct TPrDlg {
    DialogPtr dlg;
    THPrint hPrintUsr;
    ModalFilterUPP pFltrProc;
    PItemUPP pItemProc;
    Boolean fDoIt;
    Boolean fDone;
    std::intptr_t lUser1;
    std::intptr_t lUser2;
    std::intptr_t lUser3;
    std::intptr_t lUser4;
};

struct TPrStatus;
typedef TPrStatus *TPPrStatus;
typedef Rect *TPRect;

typedef TPPrDlg (*PDlgInitProcPtr)(THPrint hPrint);
typedef PDlgInitProcPtr PDlgInitUPP;

#include <mac/entries/Printing.def>

#endif
