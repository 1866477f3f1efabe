/* The Standard File package (_Pack3): the dialogs that ask for a file to open
 * or a name to save under. */
#ifndef LORVO_MAC_STANDARDFILE_H
#define LORVO_MAC_STANDARDFILE_H

#include <mac/Dialogs.h>
#include <mac/Files.h>
#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

/* The reply of the classic calls. fType names a folder's directory ID when
 * the reply names a folder; vRefNum is a working directory at the end. */
struct SFReply {
    Boolean good;
    Boolean copy;
    OSType fType;
    SInt16 vRefNum;
    SInt16 version;
    Str63 fName;
};

/* The reply of the newer calls. */
struct StandardFileReply {
    Boolean sfGood;
    Boolean sfReplacing;
    OSType sfType;
    FSSpec sfFile;
    SInt16 sfScript;
    SInt16 sfFlags;
    Boolean sfIsFolder;
    Boolean sfIsVolume;
    SInt32 sfReserved1;
    SInt16 sfReserved2;
};

/* Up to four file types to show; a negative count shows every file. */
typedef OSType SFTypeList[4];
typedef const OSType *ConstSFTypeListPtr;

/* The filter answers true to hide a file. */
typedef Boolean (*FileFilterProcPtr)(CInfoPBPtr pb);
typedef FileFilterProcPtr FileFilterUPP;
typedef SInt16 (*DlgHookProcPtr)(SInt16 item, DialogPtr theDialog);
typedef DlgHookProcPtr DlgHookUPP;

/* The forms of the custom calls, which hand the caller's data pointer back. */
typedef Boolean (*FileFilterYDProcPtr)(CInfoPBPtr pb, void *yourDataPtr);
typedef FileFilterYDProcPtr FileFilterYDUPP;
typedef SInt16 (*DlgHookYDProcPtr)(SInt16 item, DialogPtr theDialog, void *yourDataPtr);
typedef DlgHookYDProcPtr DlgHookYDUPP;
typedef Boolean (*ModalFilterYDProcPtr)(DialogPtr theDialog, EventRecord *theEvent, SInt16 *itemHit,
                                        void *yourDataPtr);
typedef ModalFilterYDProcPtr ModalFilterYDUPP;
typedef void (*ActivateYDProcPtr)(DialogPtr theDialog, SInt16 itemNo, Boolean activating, void *yourDataPtr);
typedef ActivateYDProcPtr ActivateYDUPP;
typedef SInt16 *ActivationOrderListPtr;

#include <mac/entries/StandardFile.def>

#endif
