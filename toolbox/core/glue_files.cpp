/* The File Manager's call-by-value interface: glue without a trap word of its
 * own. Each call fills a parameter block on its stack and goes through the
 * synchronous parameter-block entry point, or makes an FSSpec and goes
 * through the FSSpec entry points, so that a patched slot is honoured and the
 * handler sees the trap word of the call it serves.
 *
 * Every block is cleared before its fields are set: the handlers of these
 * synchronous calls must not meet stack garbage in a field the call does not
 * name, least of all a completion routine. */
#include <mac/Files.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Turns calls with plain arguments into parameter blocks or FSSpecs and passes them to the
// matching File Manager entry point. Calls of the same shape share one helper, which receives the
// entry point as a function pointer. Where the glue itself stores a result, it refuses a nil
// result pointer with paramErr before making the call, then copies the field out of the block
// whatever the error was, so a result means something only once the error has been checked. The
// FSSpec calls first resolve volume, directory and name through make_spec and go on only if that
// succeeds.
template <typename PB>
PB cleared_block()
{
    PB pb;
    std::memset(static_cast<void *>(&pb), 0, sizeof pb);
    return pb;
}

/* ioNamePtr is not const in the record; the File Manager only reads a name
 * it is given. */
StringPtr name_field(ConstStr255Param name)
{
    return const_cast<StringPtr>(name);
}

/* ioMisc carries either an address or a 32-bit value (the end of file). */
Ptr misc_from_value(SInt32 value)
{
    return reinterpret_cast<Ptr>(static_cast<std::intptr_t>(value));
}

// Undoes misc_from_value: the value was sign-extended to pointer width on the way in, and keeping
// the low 32 bits gives it back unchanged, negative values included.
SInt32 value_from_misc(Ptr misc)
{
    return static_cast<SInt32>(reinterpret_cast<std::intptr_t>(misc));
}

// Serves the opens that take no directory ID; the name is resolved against vRefNum alone.
OSErr open_by_name(OSErr (*open)(ParamBlockRec *), ConstStr255Param fileName, SInt16 vRefNum, SInt16 *refNum)
{
    if (!refNum)
        return paramErr;
    ParamBlockRec pb = cleared_block<ParamBlockRec>();
    pb.ioParam.ioNamePtr = name_field(fileName);
    pb.ioParam.ioVRefNum = vRefNum;
    pb.ioParam.ioVersNum = 0;
    // These calls have no permission parameter, so the block asks for whatever access is currently
    // allowed; h_open takes the caller's choice instead.
    pb.ioParam.ioPermssn = fsCurPerm;
    pb.ioParam.ioMisc = nullptr;
    // The reference number is copied out even after a failed open, when it is whatever the block
    // then holds; a caller must not close or use it unless the result is noErr.
    OSErr err = open(&pb);
    *refNum = pb.ioParam.ioRefNum;
    return err;
}

OSErr h_open(OSErr (*open)(HParamBlockRec *), SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName,
             SInt8 permission, SInt16 *refNum)
{
    if (!refNum)
        return paramErr;
    HParamBlockRec pb = cleared_block<HParamBlockRec>();
    pb.ioParam.ioNamePtr = name_field(fileName);
    pb.ioParam.ioVRefNum = vRefNum;
    pb.ioParam.ioPermssn = permission;
    pb.ioParam.ioMisc = nullptr;
    // HParamBlockRec is a union whose variants begin with the same fields, so the directory ID can
    // be set through fileParam beside a name and volume set through ioParam.
    pb.fileParam.ioDirID = dirID;
    OSErr err = open(&pb);
    *refNum = pb.ioParam.ioRefNum;
    return err;
}

// Shared by reads and writes. count is both request and answer: asking for 100 bytes when 40
// remain before the end of the file comes back with count 40 and eofErr, so a short read still
// delivers data. A loop must set count again before each call.
OSErr transfer(OSErr (*call)(ParamBlockRec *), SInt16 refNum, SInt32 *count, const void *buffPtr)
{
    if (!count)
        return paramErr;
    ParamBlockRec pb = cleared_block<ParamBlockRec>();
    pb.ioParam.ioRefNum = refNum;
    // ioBuffer is not const in the record. The cast is harmless for a write, which only reads the
    // buffer; FSRead starts from a pointer that was writable to begin with.
    pb.ioParam.ioBuffer = static_cast<Ptr>(const_cast<void *>(buffPtr));
    pb.ioParam.ioReqCount = *count;
    // Transfers start at the file's mark, which each one moves on, so successive calls continue
    // where the last stopped.
    pb.ioParam.ioPosMode = fsAtMark;
    pb.ioParam.ioPosOffset = 0;
    OSErr err = call(&pb);
    *count = pb.ioParam.ioActCount;
    return err;
}

// As in transfer, count goes in as the bytes wanted and comes back as the bytes the call reports,
// which need not be equal; no buffer or position is involved.
OSErr allocate(OSErr (*call)(ParamBlockRec *), SInt16 refNum, SInt32 *count)
{
    if (!count)
        return paramErr;
    ParamBlockRec pb = cleared_block<ParamBlockRec>();
    pb.ioParam.ioRefNum = refNum;
    pb.ioParam.ioReqCount = *count;
    OSErr err = call(&pb);
    *count = pb.ioParam.ioActCount;
    return err;
}

OSErr by_name(OSErr (*call)(ParamBlockRec *), ConstStr255Param fileName, SInt16 vRefNum)
{
    ParamBlockRec pb = cleared_block<ParamBlockRec>();
    pb.ioParam.ioNamePtr = name_field(fileName);
    pb.ioParam.ioVRefNum = vRefNum;
    pb.ioParam.ioVersNum = 0;
    return call(&pb);
}

// The counterpart of by_name for calls that also need a directory ID.
OSErr h_by_name(OSErr (*call)(HParamBlockRec *), SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName)
{
    HParamBlockRec pb = cleared_block<HParamBlockRec>();
    pb.fileParam.ioNamePtr = name_field(fileName);
    pb.fileParam.ioVRefNum = vRefNum;
    pb.fileParam.ioDirID = dirID;
    return call(&pb);
}

// Passes both the name and the reference number; which of the two identifies the volume is left to
// the entry point.
OSErr by_volume(OSErr (*call)(ParamBlockRec *), ConstStr63Param volName, SInt16 vRefNum)
{
    ParamBlockRec pb = cleared_block<ParamBlockRec>();
    pb.volumeParam.ioNamePtr = name_field(volName);
    pb.volumeParam.ioVRefNum = vRefNum;
    return call(&pb);
}

/* The FSSpec of a file named the old way. Only noErr and fnfErr let the
 * caller go on: fnfErr still makes a valid FSSpec (the file is to be
 * created), any other answer leaves no FSSpec worth using. */
bool make_spec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec *spec, OSErr *err)
{
    // Cleared first so that the record holds zeros, not stack contents, wherever FSMakeFSSpec
    // writes nothing.
    std::memset(spec, 0, sizeof *spec);
    *err = FSMakeFSSpec(vRefNum, dirID, fileName, spec);
    return *err == noErr || *err == fnfErr;
}

} // namespace

OSErr FSOpen(ConstStr255Param fileName, SInt16 vRefNum, SInt16 *refNum)
{
    return open_by_name(PBOpenSync, fileName, vRefNum, refNum);
}

OSErr OpenRF(ConstStr255Param fileName, SInt16 vRefNum, SInt16 *refNum)
{
    return open_by_name(PBOpenRFSync, fileName, vRefNum, refNum);
}

// Unlike FSOpen, this reaches the entry point for data forks alone, so a name that begins with a
// period is taken as a file and not as a driver.
OSErr OpenDF(ConstStr255Param fileName, SInt16 vRefNum, SInt16 *refNum)
{
    return open_by_name(PBOpenDFSync, fileName, vRefNum, refNum);
}

OSErr HOpen(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission, SInt16 *refNum)
{
    return h_open(PBHOpenSync, vRefNum, dirID, fileName, permission, refNum);
}

OSErr HOpenRF(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission, SInt16 *refNum)
{
    return h_open(PBHOpenRFSync, vRefNum, dirID, fileName, permission, refNum);
}

OSErr HOpenDF(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission, SInt16 *refNum)
{
    return h_open(PBHOpenDFSync, vRefNum, dirID, fileName, permission, refNum);
}

OSErr FSClose(SInt16 refNum)
{
    ParamBlockRec pb = cleared_block<ParamBlockRec>();
    pb.ioParam.ioRefNum = refNum;
    return PBCloseSync(&pb);
}

OSErr FSRead(SInt16 refNum, SInt32 *count, void *buffPtr)
{
    return transfer(PBReadSync, refNum, count, buffPtr);
}

OSErr FSWrite(SInt16 refNum, SInt32 *count, const void *buffPtr)
{
    return transfer(PBWriteSync, refNum, count, buffPtr);
}

OSErr Allocate(SInt16 refNum, SInt32 *count)
{
    return allocate(PBAllocateSync, refNum, count);
}

OSErr AllocContig(SInt16 refNum, SInt32 *count)
{
    return allocate(PBAllocContigSync, refNum, count);
}

OSErr GetEOF(SInt16 refNum, SInt32 *logEOF)
{
    if (!logEOF)
        return paramErr;
    ParamBlockRec pb = cleared_block<ParamBlockRec>();
    pb.ioParam.ioRefNum = refNum;
    // The end of file comes back in ioMisc as a value, not an address. The block starts cleared,
    // so a call that fails without touching the field yields 0.
    OSErr err = PBGetEOFSync(&pb);
    *logEOF = value_from_misc(pb.ioParam.ioMisc);
    return err;
}

OSErr SetEOF(SInt16 refNum, SInt32 logEOF)
{
    ParamBlockRec pb = cleared_block<ParamBlockRec>();
    pb.ioParam.ioRefNum = refNum;
    pb.ioParam.ioMisc = misc_from_value(logEOF);
    return PBSetEOFSync(&pb);
}

OSErr GetFPos(SInt16 refNum, SInt32 *filePos)
{
    if (!filePos)
        return paramErr;
    ParamBlockRec pb = cleared_block<ParamBlockRec>();
    pb.ioParam.ioRefNum = refNum;
    OSErr err = PBGetFPosSync(&pb);
    *filePos = pb.ioParam.ioPosOffset;
    return err;
}

OSErr SetFPos(SInt16 refNum, SInt16 posMode, SInt32 posOff)
{
    ParamBlockRec pb = cleared_block<ParamBlockRec>();
    pb.ioParam.ioRefNum = refNum;
    pb.ioParam.ioPosMode = posMode;
    // The offset's meaning depends on posMode, for instance counted from the start or from the
    // mark, and it may be negative; neither is checked here.
    pb.ioParam.ioPosOffset = posOff;
    return PBSetFPosSync(&pb);
}

OSErr FSDelete(ConstStr255Param fileName, SInt16 vRefNum)
{
    return by_name(PBDeleteSync, fileName, vRefNum);
}

OSErr SetFLock(ConstStr255Param fileName, SInt16 vRefNum)
{
    return by_name(PBSetFLockSync, fileName, vRefNum);
}

OSErr RstFLock(ConstStr255Param fileName, SInt16 vRefNum)
{
    return by_name(PBRstFLockSync, fileName, vRefNum);
}

OSErr Rename(ConstStr255Param oldName, SInt16 vRefNum, ConstStr255Param newName)
{
    ParamBlockRec pb = cleared_block<ParamBlockRec>();
    pb.ioParam.ioNamePtr = name_field(oldName);
    pb.ioParam.ioVRefNum = vRefNum;
    pb.ioParam.ioVersNum = 0;
    // Here ioMisc carries the address of the new name, so the pointer is cast directly and not
    // passed through misc_from_value. The string must stay valid until the synchronous call
    // returns.
    pb.ioParam.ioMisc = reinterpret_cast<Ptr>(name_field(newName));
    return PBRenameSync(&pb);
}

OSErr HRename(SInt16 vRefNum, SInt32 dirID, ConstStr255Param oldName, ConstStr255Param newName)
{
    HParamBlockRec pb = cleared_block<HParamBlockRec>();
    pb.ioParam.ioNamePtr = name_field(oldName);
    pb.ioParam.ioVRefNum = vRefNum;
    pb.ioParam.ioMisc = reinterpret_cast<Ptr>(name_field(newName));
    pb.fileParam.ioDirID = dirID;
    return PBHRenameSync(&pb);
}

OSErr HSetFLock(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName)
{
    return h_by_name(PBHSetFLockSync, vRefNum, dirID, fileName);
}

OSErr HRstFLock(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName)
{
    return h_by_name(PBHRstFLockSync, vRefNum, dirID, fileName);
}

// Two directories are involved: dirID with oldName gives the item to move, newDirID with newName
// gives the directory that receives it. newName is not a new name for the item; renaming is a
// separate call.
OSErr CatMove(SInt16 vRefNum, SInt32 dirID, ConstStr255Param oldName, SInt32 newDirID, ConstStr255Param newName)
{
    CMovePBRec pb = cleared_block<CMovePBRec>();
    pb.ioNamePtr = name_field(oldName);
    pb.ioVRefNum = vRefNum;
    pb.ioNewName = name_field(newName);
    pb.ioNewDirID = newDirID;
    pb.ioDirID = dirID;
    return PBCatMoveSync(&pb);
}

OSErr FlushVol(ConstStr63Param volName, SInt16 vRefNum)
{
    return by_volume(PBFlushVolSync, volName, vRefNum);
}

OSErr SetVol(ConstStr63Param volName, SInt16 vRefNum)
{
    return by_volume(PBSetVolSync, volName, vRefNum);
}

OSErr UnmountVol(ConstStr63Param volName, SInt16 vRefNum)
{
    // This entry point and PBEject exist only in synchronous form, hence no Sync suffix.
    return by_volume(PBUnmountVol, volName, vRefNum);
}

OSErr Eject(ConstStr63Param volName, SInt16 vRefNum)
{
    return by_volume(PBEject, volName, vRefNum);
}

OSErr GetVol(StringPtr volName, SInt16 *vRefNum)
{
    if (!vRefNum)
        return paramErr;
    ParamBlockRec pb = cleared_block<ParamBlockRec>();
    // The name is an output here: the call fills the caller's buffer, so no const has to be cast
    // away.
    pb.volumeParam.ioNamePtr = volName;
    OSErr err = PBGetVolSync(&pb);
    *vRefNum = pb.volumeParam.ioVRefNum;
    return err;
}

OSErr HGetVol(StringPtr volName, SInt16 *vRefNum, SInt32 *dirID)
{
    if (!vRefNum || !dirID)
        return paramErr;
    WDPBRec pb = cleared_block<WDPBRec>();
    pb.ioNamePtr = volName;
    // The answers are read from the ioWD fields; ioVRefNum is the input side of this record and is
    // not where the volume is returned.
    OSErr err = PBHGetVolSync(&pb);
    *vRefNum = pb.ioWDVRefNum;
    *dirID = pb.ioWDDirID;
    return err;
}

OSErr HSetVol(ConstStr63Param volName, SInt16 vRefNum, SInt32 dirID)
{
    WDPBRec pb = cleared_block<WDPBRec>();
    pb.ioNamePtr = name_field(volName);
    pb.ioVRefNum = vRefNum;
    pb.ioWDDirID = dirID;
    return PBHSetVolSync(&pb);
}

// Free space is block size times free blocks, capped at what a signed 32-bit result can hold:
// 4,096 times 1,000 gives 4,096,000, while 65,536 times 40,000 would be 2,621,440,000 and is
// reported as 2,147,483,647.
OSErr GetVInfo(SInt16 drvNum, StringPtr volName, SInt16 *vRefNum, SInt32 *freeBytes)
{
    if (!vRefNum || !freeBytes)
        return paramErr;
    ParamBlockRec pb = cleared_block<ParamBlockRec>();
    pb.volumeParam.ioNamePtr = volName;
    // The drive number travels in ioVRefNum. With an index of 0 the volume is looked up by that
    // field alone, and volName only receives the name found.
    pb.volumeParam.ioVRefNum = drvNum;
    pb.volumeParam.ioVolIndex = 0;
    OSErr err = PBGetVInfoSync(&pb);
    *vRefNum = pb.volumeParam.ioVRefNum;
    /* A 32-bit block size times a 16-bit count always fits in 64 bits, and
     * the answer is exact up to the largest count a 32-bit caller can
     * hold; a float would round large volumes to the nearest 128 bytes. */
    const std::uint64_t bytes =
        static_cast<std::uint64_t>(pb.volumeParam.ioVAlBlkSiz) * static_cast<std::uint64_t>(pb.volumeParam.ioVFrBlk);
    *freeBytes = static_cast<SInt32>(std::min<std::uint64_t>(bytes, 0x7FFFFFFF));
    return err;
}

OSErr GetVRefNum(SInt16 fileRefNum, SInt16 *vRefNum)
{
    if (!vRefNum)
        return paramErr;
    FCBPBRec pb = cleared_block<FCBPBRec>();
    pb.ioNamePtr = nullptr;
    pb.ioVRefNum = 0;
    pb.ioRefNum = fileRefNum;
    // Index 0 selects the open file by ioRefNum; a positive index would step through the open
    // files instead. The nil name pointer means the file's name is not wanted.
    pb.ioFCBIndx = 0;
    OSErr err = PBGetFCBInfoSync(&pb);
    *vRefNum = pb.ioFCBVRefNum;
    return err;
}

OSErr OpenWD(SInt16 vRefNum, SInt32 dirID, SInt32 procID, SInt16 *wdRefNum)
{
    if (!wdRefNum)
        return paramErr;
    WDPBRec pb = cleared_block<WDPBRec>();
    pb.ioNamePtr = nullptr;
    pb.ioVRefNum = vRefNum;
    pb.ioWDProcID = procID;
    pb.ioWDDirID = dirID;
    // ioVRefNum changes meaning across the call: it goes in as the volume and comes back as the
    // new working directory's reference number, the value CloseWD later puts in the same field.
    OSErr err = PBOpenWDSync(&pb);
    *wdRefNum = pb.ioVRefNum;
    return err;
}

OSErr CloseWD(SInt16 wdRefNum)
{
    WDPBRec pb = cleared_block<WDPBRec>();
    pb.ioVRefNum = wdRefNum;
    return PBCloseWDSync(&pb);
}

OSErr GetWDInfo(SInt16 wdRefNum, SInt16 *vRefNum, SInt32 *dirID, SInt32 *procID)
{
    if (!vRefNum || !dirID || !procID)
        return paramErr;
    WDPBRec pb = cleared_block<WDPBRec>();
    pb.ioNamePtr = nullptr;
    pb.ioVRefNum = wdRefNum;
    // Index 0 asks about the working directory given in ioVRefNum, rather than one picked by
    // position.
    pb.ioWDIndex = 0;
    pb.ioWDProcID = 0;
    pb.ioWDDirID = 0;
    OSErr err = PBGetWDInfoSync(&pb);
    *vRefNum = pb.ioWDVRefNum;
    *dirID = pb.ioWDDirID;
    *procID = pb.ioWDProcID;
    return err;
}

/* ---- FSSpec glue -------------------------------------------------------- */

OSErr Create(ConstStr255Param fileName, SInt16 vRefNum, OSType creator, OSType fileType)
{
    // Directory ID 0 leaves the directory to vRefNum, which may be a working directory reference
    // number; GetFInfo and SetFInfo rely on the same rule.
    return HCreate(vRefNum, 0, fileName, creator, fileType);
}

OSErr HCreate(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, OSType creator, OSType fileType)
{
    FSSpec spec;
    OSErr err;
    if (!make_spec(vRefNum, dirID, fileName, &spec, &err))
        return err;
    // A file that already exists passes make_spec with noErr, so the duplicate is reported by
    // FSpCreate. The last argument is the script code, for which this older interface has no
    // parameter.
    return FSpCreate(&spec, creator, fileType, 0);
}

OSErr DirCreate(SInt16 vRefNum, SInt32 parentDirID, ConstStr255Param directoryName, SInt32 *createdDirID)
{
    FSSpec spec;
    OSErr err;
    if (!make_spec(vRefNum, parentDirID, directoryName, &spec, &err))
        return err;
    // createdDirID is handed on unchecked and stays untouched if make_spec fails.
    return FSpDirCreate(&spec, 0, createdDirID);
}

OSErr GetFInfo(ConstStr255Param fileName, SInt16 vRefNum, FInfo *fndrInfo)
{
    return HGetFInfo(vRefNum, 0, fileName, fndrInfo);
}

OSErr HGetFInfo(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FInfo *fndrInfo)
{
    FSSpec spec;
    OSErr err;
    if (!make_spec(vRefNum, dirID, fileName, &spec, &err))
        return err;
    // A missing file gets past make_spec, since fnfErr counts as usable there; the error the
    // caller sees then comes from this call.
    return FSpGetFInfo(&spec, fndrInfo);
}

OSErr SetFInfo(ConstStr255Param fileName, SInt16 vRefNum, const FInfo *fndrInfo)
{
    return HSetFInfo(vRefNum, 0, fileName, fndrInfo);
}

OSErr HSetFInfo(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, const FInfo *fndrInfo)
{
    FSSpec spec;
    OSErr err;
    if (!make_spec(vRefNum, dirID, fileName, &spec, &err))
        return err;
    return FSpSetFInfo(&spec, fndrInfo);
}

OSErr HDelete(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName)
{
    FSSpec spec;
    OSErr err;
    if (!make_spec(vRefNum, dirID, fileName, &spec, &err))
        return err;
    // Deleting a file that is not there likewise gets this far and fails here, so a caller that
    // only wants the name free can ignore the result.
    return FSpDelete(&spec);
}
