/* What the Standard File calls hand the dialog that runs them. */
#ifndef LORVO_UI_SF_PRIVATE_H
#define LORVO_UI_SF_PRIVATE_H

#include "toolbox/ui/standard_file.h"

#include <vector>

/* One call of the package: its dialog kind (0 SFPGetFile, 1 CustomGetFile,
 * 2 SFPPutFile, 3 CustomPutFile) and its arguments; the fields a kind does
 * not take stay zero. */
struct lg_sf_call {
    int kind = 0;
    SInt16 dlgID = 0;
    Point where{-1, -1};
    ConstStr255Param prompt = nullptr;
    ConstStr255Param origName = nullptr;
    FileFilterUPP fileFilter = nullptr;
    FileFilterYDUPP fileFilterYD = nullptr;
    SInt16 numTypes = 0;
    ConstSFTypeListPtr typeList = nullptr;
    DlgHookUPP dlgHook = nullptr;
    DlgHookYDUPP dlgHookYD = nullptr;
    ModalFilterUPP filterProc = nullptr;
    ModalFilterYDUPP filterProcYD = nullptr;
    void *yourDataPtr = nullptr;
    SFReply *reply = nullptr;
    StandardFileReply *sfReply = nullptr;
};

/* One entry of the file list: kind -3 a volume, -2 a folder (also "."
 * and ".."), else the file's type; id the volume's vRefNum, the folder's
 * directory ID (".." its parent's) or the file's number; the Finder
 * flags (4096 for ".", 0 for volumes). */
struct lg_sf_entry {
    SInt32 kind;
    UInt32 id;
    Str63 name;
    UInt16 flags;
};

/* The List Manager holds at most this many 16-byte entries in a list. */
constexpr int kLgSfMaxEntries = 2047;

/* What decides which files a directory lists. */
struct lg_sf_listing {
    SInt16 numTypes = 0;
    ConstSFTypeListPtr typeList = nullptr;
    FileFilterUPP fileFilter = nullptr;
    FileFilterYDUPP fileFilterYD = nullptr;
    void *yourDataPtr = nullptr;
    bool showInvisible = false;
};

/* The entries of a directory (dirID 1: the desktop level, every mounted
 * volume) in name order: RelString without case, and a name equal to one
 * listed already is left out. Answers false, with the user told by a beep,
 * when the directory holds more entries than a list can; the entries that
 * fitted are kept. */
bool lg_sf_build_entries(SInt16 vRefNum, SInt32 dirID, const lg_sf_listing &listing, std::vector<lg_sf_entry> &out);

/* The flag that lg_darudivo_sf_show_invisible_files sets. */
bool lg_sf_show_invisible();

/* Runs the Open or Save dialog of the call (sf_dialog.cpp). */
void lg_package_sf_run_dialog(const lg_sf_call &call);

#endif
