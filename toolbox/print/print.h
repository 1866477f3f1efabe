/* The Print Manager: the handlers of the _PrGlue selectors, the print
 * record's default and validation with its page geometry, the printing
 * state shared with the print driver, and the native printing interface. */
#ifndef LORVO_PRINT_PRINT_H
#define LORVO_PRINT_PRINT_H

#include <mac/Files.h>
#include <mac/MacTypes.h>
#include <mac/Printing.h>

#include <cstdint>

/* The refNum under which the print driver must open. */
inline constexpr SInt16 kLgPrintDriverRefNum = -3;

/* The printing state shared with the print driver (one per process). */
struct lg_print_state {
    THPrint hPrint;
    TPPrPort port;
    SInt32 pages;
    void *printer; /* the current entry of the printer list */
    FSSpec fileSpec; /* the PostScript-file destination */
};
extern lg_print_state lg_print_shared;

/* One page size: width, height and the top, left, bottom and right margins
 * in Fixed inches, and its paper code. */
struct lg_print_page_size {
    Fixed width, height;
    Fixed top, left, bottom, right;
    SInt16 paper;
};

/* The built-in entry of a paper code (1 US Letter, 2 US Legal, 3 A4, 4 B5;
 * any other code gives US Letter). */
const lg_print_page_size &lg_print_builtin_page_size(SInt16 paper);
/* The page-size list of the page set-up dialog (1-based), which the print
 * dialogs bring: its length, and its index-th entry. */
SInt16 lg_print_page_size_count();
lg_print_page_size lg_print_page_size_entry(SInt16 index);

/* Recomputes a record's page sizes and rectangles from its paper, its
 * resolutions, its scale and its orientation. */
void lg_print_page_geometry(THPrint hPrint);
/* Forgets the kept default record (the next validation makes it anew). */
void lg_print_forget_default();

/* The _PrGlue handlers. */
void lg_print_propen();
void lg_print_prclose();
void lg_print_printdefault(THPrint hPrint);
Boolean lg_print_prvalidate(THPrint hPrint);
Boolean lg_print_prstldialog(THPrint hPrint);
Boolean lg_print_prjobdialog(THPrint hPrint);
TPPrDlg lg_print_prstlinit(THPrint hPrint);
TPPrDlg lg_print_prjobinit(THPrint hPrint);
/* Runs the dialog whose record initProc builds (with NewPtr: the record is
 * disposed of with the dialog) until its item procedure sets fDone;
 * answers fDoIt, and validates the record when it is set. */
Boolean lg_print_prdlgmain(THPrint hPrint, PDlgInitUPP initProc);
void lg_print_prjobmerge(THPrint hPrintSrc, THPrint hPrintDst);
TPPrPort lg_print_propendoc(THPrint hPrint, TPPrPort pPrPort, Ptr pIOBuf);
void lg_print_prclosedoc(TPPrPort pPrPort);
void lg_print_propenpage(TPPrPort pPrPort, TPRect pPageFrame);
void lg_print_prclosepage(TPPrPort pPrPort);
void lg_print_prpicfile();
void lg_print_prgeneral(Ptr pData);
void lg_print_prdrvropen();
void lg_print_prdrvrclose();
Handle lg_print_prdrvrdce();
SInt16 lg_print_prdrvrvers();
void lg_print_prctlcall(SInt16 iWhichCtl, std::intptr_t lParam1, std::intptr_t lParam2, std::intptr_t lParam3);
void lg_print_prpurge();
void lg_print_prnopurge();
SInt16 lg_print_prerror();
void lg_print_prseterror(SInt16 iErr);

/* The native printing interface: each output may be nil. */
void lg_darudivo_tprint_get_characteristics(THPrint hPrint, UInt16 *jobFlags, UInt16 *setupFlags, FSSpec *fileSpec,
                                            char *printerName, void **extension);
void lg_darudivo_tprint_set_characteristics(THPrint hPrint, UInt16 jobFlags, UInt16 setupFlags,
                                            const FSSpec *fileSpec, const char *printerName, void *extension);

/* The printer list's current printer, by name, which the print dialogs
 * bring: its name as a C string (empty when none), and the choice of the
 * first printer of that name (no match leaves the current one). */
void lg_print_current_printer_name(char *name);
void lg_print_select_printer_named(const char *name);

#endif
