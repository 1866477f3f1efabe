/* File Manager: the parameter-block records, the FSSpec, the Finder
 * information records, the parameter-block and FSSpec entry points, and the
 * classic call-by-value glue that builds a block and calls them.
 *
 * The records are native: fields in the Toolbox order, each at its own width
 * and natural alignment, addresses pointer-sized. Every parameter block
 * begins with the common header (qLink ... ioVRefNum), which carries ioTrap
 * and ioCmdAddr: the entry points store the trap word and the handler there
 * before the handler runs. The three variant records ParamBlockRec,
 * HParamBlockRec and CInfoPBRec are unions of their forms, as in the
 * Toolbox; each also exposes the common header directly (pb->ioResult). */
#ifndef LORVO_MAC_FILES_H
#define LORVO_MAC_FILES_H

#include <mac/MacTypes.h>

#include <cstdint>

#include "toolbox/traps/trap_frame.h"

/* Owned by the OS Utilities: only pointers are needed here. */
struct QElem;
typedef QElem *QElemPtr;

/* A drive-queue element, made by the file systems; only its address travels
 * through these calls. */
struct DrvQEl;
typedef DrvQEl *DrvQElPtr;

union ParamBlockRec;
typedef ParamBlockRec *ParmBlkPtr;
union HParamBlockRec;
typedef HParamBlockRec *HParmBlkPtr;
union CInfoPBRec;
typedef CInfoPBRec *CInfoPBPtr;

/* Called when an asynchronous call completes, with its block and result. */
typedef void (*IOCompletionProcPtr)(ParmBlkPtr paramBlock, OSErr result);
typedef IOCompletionProcPtr IOCompletionUPP;

/* ---- Constants ------------------------------------------------------- */

enum : SInt8 {
    fsCurPerm = 0,
    fsRdPerm = 1,
    fsWrPerm = 2,
    fsRdWrPerm = 3,
    fsRdWrShPerm = 4,
};

enum : SInt16 {
    fsAtMark = 0,
    fsFromStart = 1,
    fsFromLEOF = 2,
    fsFromMark = 3,
    rdVerify = 64,
};

/* fnfErr, ioErr and bdNamErr come with the basic types. */
enum : OSErr {
    dirFulErr = -33,
    dskFulErr = -34,
    nsvErr = -35,
    fnOpnErr = -38,
    eofErr = -39,
    posErr = -40,
    mFulErr = -41,
    tmfoErr = -42,
    wPrErr = -44,
    fLckdErr = -45,
    vLckdErr = -46,
    fBsyErr = -47,
    dupFNErr = -48,
    opWrErr = -49,
    rfNumErr = -51,
    gfpErr = -52,
    volOffLinErr = -53,
    permErr = -54,
    volOnLinErr = -55,
    nsDrvErr = -56,
    noMacDskErr = -57,
    extFSErr = -58,
    fsRnErr = -59,
    badMDBErr = -60,
    wrPermErr = -61,
    dirNFErr = -120,
    tmwdoErr = -121,
    badMovErr = -122,
    wrgVolTypErr = -123,
    volGoneErr = -124,
    fidNotFound = -1300,
    fidExists = -1301,
    notAFileErr = -1302,
    diffVolErr = -1303,
    catChangedErr = -1304,
    desktopDamagedErr = -1305,
    sameFileErr = -1306,
    badFidErr = -1307,
};

/* Finder flags (fdFlags). */
enum : UInt16 {
    kIsOnDesk = 0x0001,
    kHasBeenInited = 0x0100,
    kHasCustomIcon = 0x0400,
    kIsStationery = 0x0800,
    kNameLocked = 0x1000,
    kHasBundle = 0x2000,
    kIsInvisible = 0x4000,
    kIsAlias = 0x8000,
};

/* Directory IDs of every volume. */
enum : SInt32 { fsRtParID = 1, fsRtDirID = 2 };

/* ---- Finder information ---------------------------------------------- */

struct FInfo {
    OSType fdType;
    OSType fdCreator;
    UInt16 fdFlags;
    Point fdLocation;
    SInt16 fdFldr;
};

struct FXInfo {
    SInt16 fdIconID;
    SInt16 fdUnused[3];
    SInt8 fdScript;
    SInt8 fdXFlags;
    SInt16 fdComment;
    SInt32 fdPutAway;
};

struct DInfo {
    Rect frRect;
    UInt16 frFlags;
    Point frLocation;
    SInt16 frView;
};

struct DXInfo {
    Point frScroll;
    SInt32 frOpenChain;
    SInt8 frScript;
    SInt8 frXFlags;
    SInt16 frComment;
    SInt32 frPutAway;
};

/* ---- FSSpec ------------------------------------------------------------ */

struct FSSpec {
    SInt16 vRefNum;
    SInt32 parID;
    Str63 name;
};
typedef FSSpec *FSSpecPtr;
typedef FSSpecPtr FSSpecArrayPtr;
typedef FSSpecPtr *FSSpecHandle;

/* ---- Parameter blocks -------------------------------------------------- */

/* The header that every parameter block begins with. */
#define LG_PARAM_BLOCK_HEADER       \
    QElemPtr qLink;                 \
    SInt16 qType;                   \
    UInt16 ioTrap;                  \
    Ptr ioCmdAddr;                  \
    IOCompletionUPP ioCompletion;   \
    OSErr ioResult;                 \
    StringPtr ioNamePtr;            \
    SInt16 ioVRefNum;

struct IOParam {
    LG_PARAM_BLOCK_HEADER
    SInt16 ioRefNum;
    SInt8 ioVersNum;
    SInt8 ioPermssn;
    Ptr ioMisc; /* a pointer (new name) or a 32-bit value (end of file) */
    Ptr ioBuffer;
    SInt32 ioReqCount;
    SInt32 ioActCount;
    SInt16 ioPosMode;
    SInt32 ioPosOffset;
};

struct FileParam {
    LG_PARAM_BLOCK_HEADER
    SInt16 ioFRefNum;
    SInt8 ioFVersNum;
    SInt8 filler1;
    SInt16 ioFDirIndex;
    SInt8 ioFlAttrib;
    SInt8 ioFlVersNum;
    FInfo ioFlFndrInfo;
    UInt32 ioFlNum;
    UInt16 ioFlStBlk;
    SInt32 ioFlLgLen;
    SInt32 ioFlPyLen;
    UInt16 ioFlRStBlk;
    SInt32 ioFlRLgLen;
    SInt32 ioFlRPyLen;
    UInt32 ioFlCrDat;
    UInt32 ioFlMdDat;
};

struct VolumeParam {
    LG_PARAM_BLOCK_HEADER
    SInt32 filler2;
    SInt16 ioVolIndex;
    UInt32 ioVCrDate;
    UInt32 ioVLsBkUp;
    UInt16 ioVAtrb;
    UInt16 ioVNmFls;
    UInt16 ioVDirSt;
    SInt16 ioVBlLn;
    UInt16 ioVNmAlBlks;
    UInt32 ioVAlBlkSiz;
    SInt32 ioVClpSiz;
    UInt16 ioAlBlSt;
    UInt32 ioVNxtFNum;
    UInt16 ioVFrBlk;
};

/* csParam is the driver's to read: words, or the pointer-sized longs that
 * the Print Manager's control call hands the print driver. */
struct CntrlParam {
    LG_PARAM_BLOCK_HEADER
    SInt16 ioCRefNum;
    SInt16 csCode;
    union {
        SInt16 csParam[11];
        std::intptr_t csLParam[3];
    };
};

union ParamBlockRec {
    struct {
        LG_PARAM_BLOCK_HEADER
    };
    IOParam ioParam;
    FileParam fileParam;
    VolumeParam volumeParam;
    CntrlParam cntrlParam;
};

struct HIOParam {
    LG_PARAM_BLOCK_HEADER
    SInt16 ioRefNum;
    SInt8 ioVersNum;
    SInt8 ioPermssn;
    Ptr ioMisc;
    Ptr ioBuffer;
    SInt32 ioReqCount;
    SInt32 ioActCount;
    SInt16 ioPosMode;
    SInt32 ioPosOffset;
};

struct HFileParam {
    LG_PARAM_BLOCK_HEADER
    SInt16 ioFRefNum;
    SInt8 ioFVersNum;
    SInt8 filler1;
    SInt16 ioFDirIndex;
    SInt8 ioFlAttrib;
    SInt8 ioFlVersNum;
    FInfo ioFlFndrInfo;
    SInt32 ioDirID;
    UInt16 ioFlStBlk;
    SInt32 ioFlLgLen;
    SInt32 ioFlPyLen;
    UInt16 ioFlRStBlk;
    SInt32 ioFlRLgLen;
    SInt32 ioFlRPyLen;
    UInt32 ioFlCrDat;
    UInt32 ioFlMdDat;
};

struct HVolumeParam {
    LG_PARAM_BLOCK_HEADER
    SInt32 filler2;
    SInt16 ioVolIndex;
    UInt32 ioVCrDate;
    UInt32 ioVLsMod;
    SInt16 ioVAtrb;
    UInt16 ioVNmFls;
    UInt16 ioVBitMap;
    UInt16 ioAllocPtr;
    UInt16 ioVNmAlBlks;
    UInt32 ioVAlBlkSiz;
    UInt32 ioVClpSiz;
    UInt16 ioAlBlSt;
    UInt32 ioVNxtCNID;
    UInt16 ioVFrBlk;
    UInt16 ioVSigWord;
    SInt16 ioVDrvInfo;
    SInt16 ioVDRefNum;
    SInt16 ioVFSID;
    UInt32 ioVBkUp;
    UInt16 ioVSeqNum;
    UInt32 ioVWrCnt;
    UInt32 ioVFilCnt;
    UInt32 ioVDirCnt;
    SInt32 ioVFndrInfo[8];
};

struct XVolumeParam {
    LG_PARAM_BLOCK_HEADER
    UInt32 ioXVersion;
    SInt16 ioVolIndex;
    UInt32 ioVCrDate;
    UInt32 ioVLsMod;
    SInt16 ioVAtrb;
    UInt16 ioVNmFls;
    UInt16 ioVBitMap;
    UInt16 ioAllocPtr;
    UInt16 ioVNmAlBlks;
    UInt32 ioVAlBlkSiz;
    UInt32 ioVClpSiz;
    UInt16 ioAlBlSt;
    UInt32 ioVNxtCNID;
    UInt16 ioVFrBlk;
    UInt16 ioVSigWord;
    SInt16 ioVDrvInfo;
    SInt16 ioVDRefNum;
    SInt16 ioVFSID;
    UInt32 ioVBkUp;
    SInt16 ioVSeqNum;
    UInt32 ioVWrCnt;
    UInt32 ioVFilCnt;
    UInt32 ioVDirCnt;
    SInt32 ioVFndrInfo[8];
    UInt64 ioVTotalBytes;
    UInt64 ioVFreeBytes;
};
typedef XVolumeParam *XVolumeParamPtr;

struct AccessParam {
    LG_PARAM_BLOCK_HEADER
    SInt16 filler3;
    SInt16 ioDenyModes;
    SInt16 filler4;
    SInt8 filler5;
    SInt8 ioACUser;
    SInt32 filler6;
    SInt32 ioACOwnerID;
    SInt32 ioACGroupID;
    SInt32 ioACAccess;
    SInt32 ioDirID;
};

struct ObjParam {
    LG_PARAM_BLOCK_HEADER
    SInt16 filler7;
    SInt16 ioObjType;
    StringPtr ioObjNamePtr;
    SInt32 ioObjID;
};

struct CopyParam {
    LG_PARAM_BLOCK_HEADER
    SInt16 ioDstVRefNum;
    SInt16 filler8;
    StringPtr ioNewName;
    StringPtr ioCopyName;
    SInt32 ioNewDirID;
    SInt32 filler14;
    SInt32 filler15;
    SInt32 ioDirID;
};

struct WDParam {
    LG_PARAM_BLOCK_HEADER
    SInt16 filler9;
    SInt16 ioWDIndex;
    SInt32 ioWDProcID;
    SInt16 ioWDVRefNum;
    SInt16 filler10;
    SInt32 filler11;
    SInt32 filler12;
    SInt32 filler13;
    SInt32 ioWDDirID;
};

struct FIDParam {
    LG_PARAM_BLOCK_HEADER
    SInt32 filler14;
    StringPtr ioDestNamePtr;
    SInt32 filler15;
    SInt32 ioDestDirID;
    SInt32 filler16;
    SInt32 filler17;
    SInt32 ioSrcDirID;
    SInt16 filler18;
    SInt32 ioFileID;
};

struct CatPositionRec {
    SInt32 initialize;
    SInt16 priv[6];
};

struct CSParam {
    LG_PARAM_BLOCK_HEADER
    FSSpecPtr ioMatchPtr;
    SInt32 ioReqMatchCount;
    SInt32 ioActMatchCount;
    SInt32 ioSearchBits;
    CInfoPBPtr ioSearchInfo1;
    CInfoPBPtr ioSearchInfo2;
    SInt32 ioSearchTime;
    CatPositionRec ioCatPosition;
    Ptr ioOptBuffer;
    SInt32 ioOptBufSize;
};
typedef CSParam *CSParamPtr;

struct ForeignPrivParam {
    LG_PARAM_BLOCK_HEADER
    SInt32 ioFiller21;
    SInt32 ioFiller22;
    Ptr ioForeignPrivBuffer;
    SInt32 ioForeignPrivActCount;
    SInt32 ioForeignPrivReqCount;
    SInt32 ioFiller23;
    SInt32 ioForeignPrivDirID;
    SInt32 ioForeignPrivInfo1;
    SInt32 ioForeignPrivInfo2;
    SInt32 ioForeignPrivInfo3;
    SInt32 ioForeignPrivInfo4;
};

union HParamBlockRec {
    struct {
        LG_PARAM_BLOCK_HEADER
    };
    HIOParam ioParam;
    HFileParam fileParam;
    HVolumeParam volumeParam;
    AccessParam accessParam;
    ObjParam objParam;
    CopyParam copyParam;
    WDParam wdParam;
    FIDParam fidParam;
    CSParam csParam;
    ForeignPrivParam foreignPrivParam;
};

struct HFileInfo {
    LG_PARAM_BLOCK_HEADER
    SInt16 ioFRefNum;
    SInt8 ioFVersNum;
    SInt8 filler1;
    SInt16 ioFDirIndex;
    SInt8 ioFlAttrib;
    SInt8 ioACUser;
    FInfo ioFlFndrInfo;
    SInt32 ioDirID;
    UInt16 ioFlStBlk;
    SInt32 ioFlLgLen;
    SInt32 ioFlPyLen;
    UInt16 ioFlRStBlk;
    SInt32 ioFlRLgLen;
    SInt32 ioFlRPyLen;
    UInt32 ioFlCrDat;
    UInt32 ioFlMdDat;
    UInt32 ioFlBkDat;
    FXInfo ioFlXFndrInfo;
    SInt32 ioFlParID;
    SInt32 ioFlClpSiz;
};

struct DirInfo {
    LG_PARAM_BLOCK_HEADER
    SInt16 ioFRefNum;
    SInt8 ioFVersNum;
    SInt8 filler1;
    SInt16 ioFDirIndex;
    SInt8 ioFlAttrib;
    SInt8 ioACUser;
    DInfo ioDrUsrWds;
    SInt32 ioDrDirID;
    UInt16 ioDrNmFls;
    SInt16 filler3[9];
    UInt32 ioDrCrDat;
    UInt32 ioDrMdDat;
    UInt32 ioDrBkDat;
    DXInfo ioDrFndrInfo;
    SInt32 ioDrParID;
};

union CInfoPBRec {
    struct {
        LG_PARAM_BLOCK_HEADER
    };
    HFileInfo hFileInfo;
    DirInfo dirInfo;
};

struct WDPBRec {
    LG_PARAM_BLOCK_HEADER
    SInt16 filler1;
    SInt16 ioWDIndex;
    SInt32 ioWDProcID;
    SInt16 ioWDVRefNum;
    SInt16 filler2[7];
    SInt32 ioWDDirID;
};
typedef WDPBRec *WDPBPtr;

struct FCBPBRec {
    LG_PARAM_BLOCK_HEADER
    SInt16 ioRefNum;
    SInt16 filler;
    SInt16 ioFCBIndx;
    SInt16 filler1;
    SInt32 ioFCBFlNm;
    SInt16 ioFCBFlags;
    UInt16 ioFCBStBlk;
    SInt32 ioFCBEOF;
    SInt32 ioFCBPLen;
    SInt32 ioFCBCrPs;
    SInt16 ioFCBVRefNum;
    SInt32 ioFCBClpSiz;
    SInt32 ioFCBParID;
};
typedef FCBPBRec *FCBPBPtr;

struct CMovePBRec {
    LG_PARAM_BLOCK_HEADER
    SInt32 filler1;
    StringPtr ioNewName;
    SInt32 filler2;
    SInt32 ioNewDirID;
    SInt32 filler3[2];
    SInt32 ioDirID;
};
typedef CMovePBRec *CMovePBPtr;

struct DTPBRec {
    LG_PARAM_BLOCK_HEADER
    SInt16 ioDTRefNum;
    SInt16 ioIndex;
    SInt32 ioTagInfo;
    Ptr ioDTBuffer;
    SInt32 ioDTReqCount;
    SInt32 ioDTActCount;
    SInt8 ioFiller1;
    UInt8 ioIconType;
    SInt16 ioFiller2;
    SInt32 ioDirID;
    OSType ioFileCreator;
    OSType ioFileType;
    SInt32 ioFiller3;
    SInt32 ioDTLgLen;
    SInt32 ioDTPyLen;
    SInt16 ioFiller4[14];
    SInt32 ioAPPLParID;
};
typedef DTPBRec *DTPBPtr;

#undef LG_PARAM_BLOCK_HEADER

/* What PBHGetVolParms writes into the caller's buffer. */
struct GetVolParmsInfoBuffer {
    SInt16 vMVersion;
    SInt32 vMAttrib;
    Handle vMLocalHand;
    SInt32 vMServerAdr;
    SInt32 vMVolumeGrade;
    SInt16 vMForeignPrivID;
};

/* ---- Entry points -------------------------------------------------------- */

#include <mac/entries/Files.def>

/* ---- Call-by-value glue ----------------------------------------------------
 *
 * Each builds a parameter block on its own stack, cleared first so that no
 * field the call does not name (ioCompletion above all) holds stack
 * garbage, sets the fields of its call, calls the synchronous entry point,
 * copies the outputs back and answers the block's ioResult. Volume and
 * reference numbers and modes are 16-bit. A nil pointer that the glue itself
 * would have to read or write (a count, a reference-number or other output
 * variable) is refused with paramErr before any call; names and buffers are
 * passed on as given. */

OSErr FSOpen(ConstStr255Param fileName, SInt16 vRefNum, SInt16 *refNum);
OSErr OpenRF(ConstStr255Param fileName, SInt16 vRefNum, SInt16 *refNum);
OSErr OpenDF(ConstStr255Param fileName, SInt16 vRefNum, SInt16 *refNum);
OSErr HOpen(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission, SInt16 *refNum);
OSErr HOpenRF(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission, SInt16 *refNum);
OSErr HOpenDF(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission, SInt16 *refNum);
OSErr FSClose(SInt16 refNum);
/* *count bytes are asked; *count receives the bytes moved. */
OSErr FSRead(SInt16 refNum, SInt32 *count, void *buffPtr);
OSErr FSWrite(SInt16 refNum, SInt32 *count, const void *buffPtr);
OSErr Allocate(SInt16 refNum, SInt32 *count);
OSErr AllocContig(SInt16 refNum, SInt32 *count);
OSErr GetEOF(SInt16 refNum, SInt32 *logEOF);
OSErr SetEOF(SInt16 refNum, SInt32 logEOF);
OSErr GetFPos(SInt16 refNum, SInt32 *filePos);
OSErr SetFPos(SInt16 refNum, SInt16 posMode, SInt32 posOff);
OSErr FSDelete(ConstStr255Param fileName, SInt16 vRefNum);
OSErr SetFLock(ConstStr255Param fileName, SInt16 vRefNum);
OSErr RstFLock(ConstStr255Param fileName, SInt16 vRefNum);
OSErr Rename(ConstStr255Param oldName, SInt16 vRefNum, ConstStr255Param newName);
OSErr HRename(SInt16 vRefNum, SInt32 dirID, ConstStr255Param oldName, ConstStr255Param newName);
OSErr HSetFLock(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName);
OSErr HRstFLock(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName);
OSErr CatMove(SInt16 vRefNum, SInt32 dirID, ConstStr255Param oldName, SInt32 newDirID, ConstStr255Param newName);
OSErr FlushVol(ConstStr63Param volName, SInt16 vRefNum);
OSErr SetVol(ConstStr63Param volName, SInt16 vRefNum);
OSErr UnmountVol(ConstStr63Param volName, SInt16 vRefNum);
OSErr Eject(ConstStr63Param volName, SInt16 vRefNum);
/* volName, when not nil, receives the default volume's name. */
OSErr GetVol(StringPtr volName, SInt16 *vRefNum);
OSErr HGetVol(StringPtr volName, SInt16 *vRefNum, SInt32 *dirID);
OSErr HSetVol(ConstStr63Param volName, SInt16 vRefNum, SInt32 dirID);
/* The free bytes are the 64-bit product of the allocation-block size and
 * the free-block count, clamped to 0x7FFFFFFF. */
OSErr GetVInfo(SInt16 drvNum, StringPtr volName, SInt16 *vRefNum, SInt32 *freeBytes);
OSErr GetVRefNum(SInt16 fileRefNum, SInt16 *vRefNum);
OSErr OpenWD(SInt16 vRefNum, SInt32 dirID, SInt32 procID, SInt16 *wdRefNum);
OSErr CloseWD(SInt16 wdRefNum);
OSErr GetWDInfo(SInt16 wdRefNum, SInt16 *vRefNum, SInt32 *dirID, SInt32 *procID);

/* FSSpec glue: each makes the FSSpec of its file with FSMakeFSSpec (the
 * forms without a directory pass 0) and goes on with the FSSpec call only
 * when that answered noErr or fnfErr (a file about to be created does not
 * exist yet); any other answer is returned at once and nothing is touched. */
OSErr Create(ConstStr255Param fileName, SInt16 vRefNum, OSType creator, OSType fileType);
OSErr HCreate(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, OSType creator, OSType fileType);
OSErr DirCreate(SInt16 vRefNum, SInt32 parentDirID, ConstStr255Param directoryName, SInt32 *createdDirID);
OSErr GetFInfo(ConstStr255Param fileName, SInt16 vRefNum, FInfo *fndrInfo);
OSErr HGetFInfo(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FInfo *fndrInfo);
OSErr SetFInfo(ConstStr255Param fileName, SInt16 vRefNum, const FInfo *fndrInfo);
OSErr HSetFInfo(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, const FInfo *fndrInfo);
OSErr HDelete(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName);

#endif
