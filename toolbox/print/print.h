/* The Print Manager: the handlers of the _PrGlue selectors, the print
 * record's default and validation with its page geometry, the printing
 * state shared with the print driver, and the native printing interface. */
#ifndef LORVO_PRINT_PRINT_H
#define LORVO_PRINT_PRINT_H

#include <mac/Files.h>
#include <mac/MacTypes.h>
#include <mac/Printing.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

/* The printer list: both spoolers' printers (System V first), sorted by
 * name, and the current printer (the spoolers' default, else the first).
 * Built on first use; lg_print_build_printer_list asks the spoolers anew. */
void lg_print_build_printer_list();
void lg_print_forget_printers();
SInt16 lg_print_printer_count();
/* Each name once, in the list's order. */
std::vector<std::string> lg_print_printer_names();
/* The current printer's name as a C string of up to 255 characters (empty
 * when none), and the choice of the first printer of that name (no match
 * leaves the current one). */
void lg_print_current_printer_name(char *name);
void lg_print_select_printer_named(const char *name);
void lg_darudivo_current_printer(char *name);

/* The stop alert of a job that has no printer: "No printer selected." */
void lg_print_no_printer_alert();

/* The print driver's entries keep their state between jobs: this forgets
 * it (the next open loads the icons and the printer list anew). */
void lg_print_driver_reset();
/* The preview icon: 0 as it is, 1 flipped horizontally, 2 vertically,
 * 3 both. */
const std::array<UInt8, 128> &lg_print_preview_icon(int flips);

/* ---- Page sizes ---------------------------------------------------------- */

/* A page size with its name. */
struct lg_print_named_page_size {
    lg_print_page_size size;
    Str255 name;
};
/* The answers of a custom size whose name is taken: by the system (the
 * alert -8197) or by another custom size (the alert -8196). */
inline constexpr OSErr kLgPrintSystemNameClash = -8197;
inline constexpr OSErr kLgPrintUserNameClash = -8196;

/* The 'pgsz' form: a count, then per entry six Fixed values, the paper
 * code and the name, padded to an even size. Decoding answers false (and
 * nothing) for data that runs short or an entry whose margins leave no
 * page. */
bool lg_print_decode_page_sizes(const UInt8 *data, std::size_t size, std::vector<lg_print_named_page_size> &out);
std::vector<UInt8> lg_print_encode_page_sizes(const std::vector<lg_print_named_page_size> &entries);
/* The System file's sizes and the user's (the file "CustomPageSizes" in
 * the Preferences folder). */
std::vector<lg_print_named_page_size> lg_print_system_page_sizes();
std::vector<lg_print_named_page_size> lg_print_custom_page_sizes();
OSErr lg_print_custom_sizes_spec(FSSpec *spec);
/* Adds a custom size, or replaces the one of the same name when reassign
 * is set; kLgPrintSystemNameClash or kLgPrintUserNameClash when the name
 * is taken, paramErr for an empty name or margins that leave no page. */
OSErr lg_print_store_custom_page_size(const lg_print_named_page_size &entry, bool reassign);
/* Whether the user may add sizes: not while the application's table is
 * in force. */
bool lg_print_page_sizes_editable();
/* The index-th entry of the list (from 1) with its name; false past the
 * end. */
bool lg_print_page_size_named(SInt16 index, lg_print_named_page_size *out);
/* The application table's PostScript of an entry for the page size
 * (feed 2) or the page region; empty when none. */
std::string lg_print_page_size_postscript(SInt16 index, bool page_size);
/* The application's own list of page sizes (sizes in points), in place of
 * the system's and the user's. */
void lg_darudivo_set_page_sizes(THPrint hPrint, SInt16 count, const char *const *names,
                                const char *const *displayNames, const float (*imageable)[4],
                                const float (*paperSizes)[2], const char *const *pageSizePS,
                                const char *const *pageRegionPS);
void lg_print_forget_page_sizes();

#endif
