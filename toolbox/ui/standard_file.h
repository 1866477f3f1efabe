/* The Standard File package (_Pack3 and the preview calls of AAA3): the
 * handlers of its selectors, and the host file-request interface through
 * which an embedding application answers every call with a native path
 * instead of a dialog. */
#ifndef LORVO_UI_STANDARD_FILE_H
#define LORVO_UI_STANDARD_FILE_H

#include <mac/Dialogs.h>
#include <mac/MacTypes.h>
#include <mac/StandardFile.h>

#include <cstdint>

void lg_package_sfputfile(Point where, ConstStr255Param prompt, ConstStr255Param origName, DlgHookUPP dlgHook,
                          SFReply *reply);
void lg_package_sfgetfile(Point where, ConstStr255Param prompt, FileFilterUPP fileFilter, SInt16 numTypes,
                          ConstSFTypeListPtr typeList, DlgHookUPP dlgHook, SFReply *reply);
void lg_package_sfpputfile(Point where, ConstStr255Param prompt, ConstStr255Param origName, DlgHookUPP dlgHook,
                           SFReply *reply, SInt16 dlgID, ModalFilterUPP filterProc);
void lg_package_sfpgetfile(Point where, ConstStr255Param prompt, FileFilterUPP fileFilter, SInt16 numTypes,
                           ConstSFTypeListPtr typeList, DlgHookUPP dlgHook, SFReply *reply, SInt16 dlgID,
                           ModalFilterUPP filterProc);
void lg_package_standardputfile(ConstStr255Param prompt, ConstStr255Param defaultName, StandardFileReply *reply);
void lg_package_standardgetfile(FileFilterUPP fileFilter, SInt16 numTypes, ConstSFTypeListPtr typeList,
                                StandardFileReply *reply);
void lg_package_customputfile(ConstStr255Param prompt, ConstStr255Param defaultName, StandardFileReply *reply,
                              SInt16 dlgID, Point where, DlgHookYDUPP dlgHook, ModalFilterYDUPP filterProc,
                              ActivationOrderListPtr activeList, ActivateYDUPP activateProc, void *yourDataPtr);
void lg_package_customgetfile(FileFilterYDUPP fileFilter, SInt16 numTypes, ConstSFTypeListPtr typeList,
                              StandardFileReply *reply, SInt16 dlgID, Point where, DlgHookYDUPP dlgHook,
                              ModalFilterYDUPP filterProc, ActivationOrderListPtr activeList,
                              ActivateYDUPP activateProc, void *yourDataPtr);

/* The Open dialogs with a preview pane (the image-compression dispatcher's
 * Standard File selectors). */
void lg_imagecompression_sfgetfilepreview(Point where, ConstStr255Param prompt, FileFilterUPP fileFilter,
                                          SInt16 numTypes, ConstSFTypeListPtr typeList, DlgHookUPP dlgHook,
                                          SFReply *reply);
void lg_imagecompression_sfpgetfilepreview(Point where, ConstStr255Param prompt, FileFilterUPP fileFilter,
                                           SInt16 numTypes, ConstSFTypeListPtr typeList, DlgHookUPP dlgHook,
                                           SFReply *reply, SInt16 dlgID, ModalFilterUPP filterProc);
void lg_imagecompression_standardgetfilepreview(FileFilterUPP fileFilter, SInt16 numTypes,
                                                ConstSFTypeListPtr typeList, StandardFileReply *reply);
void lg_imagecompression_customgetfilepreview(FileFilterYDUPP fileFilter, SInt16 numTypes, ConstSFTypeListPtr typeList,
                                              StandardFileReply *reply, SInt16 dlgID, Point where,
                                              DlgHookYDUPP dlgHook, ModalFilterYDUPP filterProc,
                                              ActivationOrderListPtr activeList, ActivateYDUPP activateProc,
                                              void *yourDataPtr);

/* ---- Host file requests ---------------------------------------------------- */

/* The request an embedding application's routine receives. Every field
 * that holds an address is pointer-sized. */
struct lg_darudivo_file_request {
    SInt32 kind;                  /* 1 StandardPutFile ... 12 SFPGetFilePreview */
    SInt32 mask;                  /* the fields below that the call gave */
    const unsigned char *prompt;  /* bit 1 */
    const unsigned char *defName; /* bit 2 */
    SInt16 dialogID;              /* bit 4 */
    SInt16 numTypes;              /* bit 8 */
    const OSType *typeList;       /* bit 16 */
    Point where;                  /* bit 32 */
    std::intptr_t dlgHook;        /* bit 64 */
    std::intptr_t filterProc;     /* bit 128 */
    std::intptr_t activeList;     /* bit 256 */
    std::intptr_t activateProc;   /* bit 512 */
    std::intptr_t yourDataPtr;    /* bit 1024 */
    Str255 string;                /* bit 2048: the embedding application's */
    std::intptr_t value;          /* bit 4096: the embedding application's */
};

enum : SInt32 {
    kLgFriKind = 0,
    kLgFriPrompt = 1,
    kLgFriDefName = 2,
    kLgFriDialogID = 4,
    kLgFriNumTypes = 8,
    kLgFriTypeList = 16,
    kLgFriWhere = 32,
    kLgFriDlgHook = 64,
    kLgFriFilter = 128,
    kLgFriActiveList = 256,
    kLgFriActivate = 512,
    kLgFriYourData = 1024,
    kLgFriString = 2048,
    kLgFriValue = 4096,
};

/* The routine answers a native path (C string); nil or "" is a cancel. */
typedef const char *(*lg_darudivo_file_dialog_proc)(const lg_darudivo_file_request *request);

/* Installs (non-nil) or removes (nil) the routine; while one is installed
 * no Standard File dialog is shown. */
void lg_darudivo_file_dialog_callback(lg_darudivo_file_dialog_proc proc);
bool lg_package_app_using_sfcallback();
/* Presets (on) or clears (off) the fields of the given request's mask for
 * the next request only; the two strings are copied. */
void lg_darudivo_next_file_request(const lg_darudivo_file_request *request, bool on);
/* Bit 0 starts a request of kind value; any other bit stores the value (the
 * 16-bit fields and where are read through the pointer given). */
void lg_package_set_fri_field(SInt32 bit, std::intptr_t value);
/* Completes the request with the preset, sends it and fills the reply (an
 * SFReply or a StandardFileReply, by the request's kind). */
void lg_package_use_sfcallback(void *reply);

/* Whether invisible folders are listed (kept across calls). */
void lg_darudivo_sf_show_invisible_files(Boolean flag);

/* Shows what the catalog knows of an item in a small modal dialog over the
 * given window (nil: over none): the folder dirid itself when name is nil
 * or empty (volume: it is a volume's root), else the named entry of that
 * folder. True when something changed, which showing never does. */
bool lg_file_dt_get_file_info(SInt16 vrefnum, SInt32 dirid, ConstStr255Param name, bool volume, WindowPtr over);

#endif
