/* The low-memory globals: the Mac OS system state, each an ordinary
 * process-wide variable under its Mac name and with its Mac width (addresses
 * address-sized), read and written directly by the managers that own them.
 * The application reaches them through one pair of accessors per global,
 * lg_lowmem_lmget<name> and lg_lowmem_lmset<name> (name in lower case),
 * which the LMGet and LMSet entry points of <mac/LowMem.h> call.
 *
 * Widths: 8-bit globals are read unsigned, 16-bit ones signed, wider ones as
 * they are; a setter stores its argument truncated to the global's width
 * (the parameter type does it). */
#ifndef LORVO_CORE_LOWMEM_H
#define LORVO_CORE_LOWMEM_H

#include <mac/MacTypes.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Quickdraw.h>
#include <mac/Scrap.h>

/* Records of other managers that some globals point at: only their
 * addresses pass through here. The headers of their managers declare the
 * same names for the same types. */
typedef GrafPtr WindowPtr;
typedef WindowPtr WindowRef;
struct AuxWinRec;
typedef AuxWinRec *AuxWinPtr;
typedef AuxWinPtr *AuxWinHandle;
struct MCEntry;
typedef MCEntry *MCTablePtr;
typedef MCTablePtr *MCTableHandle;

/* The parameter-RAM image, kept as a native record: each field holds its
 * value in host order, and nothing reads it as the Mac's 20 big-endian
 * bytes. The half fields share a word: keyboard (high byte) and print (low
 * byte) in kbdPrint, volume control (high) and click and caret (low) in
 * volClik, misc2 in the low byte of misc. */
struct SysParmType {
    UInt8 valid;
    UInt8 aTalkA;
    UInt8 aTalkB;
    UInt8 config;
    SInt16 portA;
    SInt16 portB;
    SInt32 alarm;
    SInt16 font;
    SInt16 kbdPrint;
    SInt16 volClik;
    SInt16 misc;
};
typedef SysParmType *SysPPtr;

/* X(Name, lower, Type): the globals with a getter and a setter under their
 * own name that do nothing but read and store. The first list holds those
 * whose Mac accessors (LMGet<Name>, LMSet<Name>) carry the global's name;
 * the Mac accessors of the second reach them under another name (see
 * LG_LOWMEM_MAC_ACCESSORS). */
#define LG_LOWMEM_SAME_NAMED(X) \
    X(CPUFlag, cpuflag, UInt8) \
    X(CrsrBusy, crsrbusy, UInt8) \
    X(FScaleDisable, fscaledisable, UInt8) \
    X(FractEnable, fractenable, UInt8) \
    X(HiliteMode, hilitemode, UInt8) \
    X(KbdLast, kbdlast, UInt8) \
    X(KbdType, kbdtype, UInt8) \
    X(MMU32Bit, mmu32bit, UInt8) \
    X(PortBUse, portbuse, UInt8) \
    X(ResLoad, resload, UInt8) \
    X(SEvtEnb, sevtenb, UInt8) \
    X(ScrDmpEnb, scrdmpenb, UInt8) \
    X(SdVolume, sdvolume, UInt8) \
    X(SoundLevel, soundlevel, UInt8) \
    X(TmpResLoad, tmpresload, UInt8) \
    X(WordRedraw, wordredraw, UInt8) \
    X(ACount, acount, SInt16) \
    X(ANumber, anumber, SInt16) \
    X(ApFontID, apfontid, SInt16) \
    X(AtMenuBottom, atmenubottom, SInt16) \
    X(BootDrive, bootdrive, SInt16) \
    X(BufTgFBkNum, buftgfbknum, SInt16) \
    X(BufTgFFlg, buftgfflg, SInt16) \
    X(CrsrThresh, crsrthresh, SInt16) \
    X(CurApRefNum, curaprefnum, SInt16) \
    X(CurJTOffset, curjtoffset, SInt16) \
    X(CurPageOption, curpageoption, SInt16) \
    X(CurPitch, curpitch, SInt16) \
    X(DSErrCode, dserrcode, SInt16) \
    X(DlgFont, dlgfont, SInt16) \
    X(FSFCBLen, fsfcblen, SInt16) \
    X(HWCfgFlags, hwcfgflags, SInt16) \
    X(JournalRef, journalref, SInt16) \
    X(KeyRepThresh, keyrepthresh, SInt16) \
    X(KeyThresh, keythresh, SInt16) \
    X(MBarEnable, mbarenable, SInt16) \
    X(MBarHeight, mbarheight, SInt16) \
    X(MemErr, memerr, SInt16) \
    X(MenuFlash, menuflash, SInt16) \
    X(PaintWhite, paintwhite, SInt16) \
    X(PrintErr, printerr, SInt16) \
    X(ROM85, rom85, SInt16) \
    X(ResErr, reserr, SInt16) \
    X(SFSaveDisk, sfsavedisk, SInt16) \
    X(SaveUpdate, saveupdate, SInt16) \
    X(ScrHRes, scrhres, SInt16) \
    X(ScrVRes, scrvres, SInt16) \
    X(SysEvtMask, sysevtmask, SInt16) \
    X(SysFontFam, sysfontfam, SInt16) \
    X(SysMap, sysmap, SInt16) \
    X(TEScrpLength, tescrplength, SInt16) \
    X(TESysJust, tesysjust, SInt16) \
    X(TheMenu, themenu, SInt16) \
    X(TimeDBRA, timedbra, SInt16) \
    X(TimeSCCDB, timesccdb, SInt16) \
    X(TimeSCSIDB, timescsidb, SInt16) \
    X(TopMenuItem, topmenuitem, SInt16) \
    X(ABusDCE, abusdce, Ptr) \
    X(ABusVars, abusvars, Ptr) \
    X(ATalkHk2, atalkhk2, UniversalProcPtr) \
    X(AppParmHandle, appparmhandle, Handle) \
    X(ApplLimit, appllimit, Ptr) \
    X(ApplZone, applzone, THz) \
    X(AuxWinHead, auxwinhead, AuxWinHandle) \
    X(BufPtr, bufptr, Ptr) \
    X(BufTgDate, buftgdate, SInt32) \
    X(BufTgFNum, buftgfnum, SInt32) \
    X(CaretTime, carettime, UInt32) \
    X(CurActivate, curactivate, WindowRef) \
    X(CurDeactive, curdeactive, WindowRef) \
    X(CurDirStore, curdirstore, SInt32) \
    X(CurStackBase, curstackbase, Ptr) \
    X(CurrentA5, currenta5, Ptr) \
    X(DABeeper, dabeeper, UniversalProcPtr) \
    X(DSAlertTab, dsalerttab, Ptr) \
    X(DefVCBPtr, defvcbptr, Ptr) \
    X(DefltStack, defltstack, SInt32) \
    X(DeskCPat, deskcpat, PixPatHandle) \
    X(DeskHook, deskhook, UniversalProcPtr) \
    X(DeviceList, devicelist, GDHandle) \
    X(DoubleTime, doubletime, UInt32) \
    X(DragHook, draghook, UniversalProcPtr) \
    X(FCBSPtr, fcbsptr, Ptr) \
    X(GZMoveHnd, gzmovehnd, Handle) \
    X(GZRootHnd, gzroothnd, Handle) \
    X(GhostWindow, ghostwindow, WindowRef) \
    X(GrayRgn, grayrgn, RgnHandle) \
    X(HeapEnd, heapend, Ptr) \
    X(IntlSpec, intlspec, Ptr) \
    X(JDTInstall, jdtinstall, UniversalProcPtr) \
    X(JFetch, jfetch, UniversalProcPtr) \
    X(JIODone, jiodone, UniversalProcPtr) \
    X(JStash, jstash, UniversalProcPtr) \
    X(JVBLTask, jvbltask, UniversalProcPtr) \
    X(LastFOND, lastfond, Handle) \
    X(LastSPExtra, lastspextra, SInt32) \
    X(Lo3Bytes, lo3bytes, SInt32) \
    X(MBarHook, mbarhook, UniversalProcPtr) \
    X(MainDevice, maindevice, GDHandle) \
    X(MemTop, memtop, Ptr) \
    X(MenuCInfo, menucinfo, MCTableHandle) \
    X(MenuDisable, menudisable, SInt32) \
    X(MenuHook, menuhook, UniversalProcPtr) \
    X(MenuList, menulist, Handle) \
    X(MinStack, minstack, SInt32) \
    X(MinusOne, minusone, SInt32) \
    X(OldContent, oldcontent, RgnHandle) \
    X(OldStructure, oldstructure, RgnHandle) \
    X(OneOne, oneone, SInt32) \
    X(QDColors, qdcolors, Handle) \
    X(RAMBase, rambase, Ptr) \
    X(ROMBase, rombase, Ptr) \
    X(ROMFont0, romfont0, Handle) \
    X(ResErrProc, reserrproc, UniversalProcPtr) \
    X(ResumeProc, resumeproc, UniversalProcPtr) \
    X(RndSeed, rndseed, SInt32) \
    X(SCCRd, sccrd, Ptr) \
    X(SCCWr, sccwr, Ptr) \
    X(SaveVisRgn, savevisrgn, RgnHandle) \
    X(ScrnBase, scrnbase, Ptr) \
    X(SoundBase, soundbase, Ptr) \
    X(SoundPtr, soundptr, Ptr) \
    X(SynListHandle, synlisthandle, Handle) \
    X(SysMapHndl, sysmaphndl, Handle) \
    X(SysZone, syszone, THz) \
    X(TEDoText, tedotext, UniversalProcPtr) \
    X(TERecal, terecal, UniversalProcPtr) \
    X(TEScrpHandle, tescrphandle, Handle) \
    X(TheGDevice, thegdevice, GDHandle) \
    X(TheZone, thezone, THz) \
    X(ToExtFS, toextfs, UniversalProcPtr) \
    X(TopMapHndl, topmaphndl, Handle) \
    X(UTableBase, utablebase, Ptr) \
    X(VIA, via, Ptr) \
    X(WMgrPort, wmgrport, GrafPtr) \
    X(WidthListHand, widthlisthand, Handle) \
    X(WidthPtr, widthptr, Ptr) \
    X(WidthTabHandle, widthtabhandle, Handle) \
    X(WindowList, windowlist, WindowRef)

#define LG_LOWMEM_OTHER_NAMED(X) \
    X(RomMapInsert, rommapinsert, UInt8) \
    X(SysFontSiz, sysfontsiz, SInt16) \
    X(HiHeapMark, hiheapmark, Ptr) \
    X(JGNEFilter, jgnefilter, UniversalProcPtr) \
    X(ROMMapHndl, rommaphndl, Handle) \
    X(StkLowPt, stklowpt, Ptr) \
    X(TimeLM, timelm, UInt32)

#define LG_LOWMEM_GLOBALS(X) LG_LOWMEM_SAME_NAMED(X) LG_LOWMEM_OTHER_NAMED(X)

/* X(alias, Name, Type): accessors under a second name for a global that
 * also has its own. */
#define LG_LOWMEM_ALIASES(X) \
    X(gnefilter, JGNEFilter, UniversalProcPtr) \
    X(highheapmark, HiHeapMark, Ptr) \
    X(rommaphandle, ROMMapHndl, Handle) \
    X(stacklowpoint, StkLowPt, Ptr) \
    X(sysfontsize, SysFontSiz, SInt16) \
    X(time, TimeLM, UInt32)

#define LG_LOWMEM_DECLARE_GLOBAL(name, lower, type) extern type name;
LG_LOWMEM_GLOBALS(LG_LOWMEM_DECLARE_GLOBAL)
#undef LG_LOWMEM_DECLARE_GLOBAL

/* The globals whose accessors do more than read and store, and the ones that
 * have no accessors. */
extern UInt32 Ticks;       /* the getter answers TickCount instead */
extern SInt16 CurMap;      /* the setter goes through UseResFile */
extern SInt16 UnitNtryCnt; /* read as UnitTableEntryCount */
extern SysParmType SysParam;
extern RGBColor HiliteRGB;
extern QHdr EventQueue;
extern QHdr FSQHdr;
extern Str31 CurApName;
extern UInt8 MmInOK;
extern UInt8 MMUFlags;
extern UInt8 MMUType;
extern Ptr MMUTbl;
extern SInt32 MMUTblSize;
extern SInt32 HpChk;
extern Ptr GZRootPtr; /* the block that the grow-zone procedure must leave in place */
/* The scrap record: the low-memory ScrapSize, ScrapHandle, ScrapCount,
 * ScrapState and ScrapName are its fields, and InfoScrap answers its
 * address. ScrapName points at ScrapTag, the scrap file's name. */
extern ScrapStuff ScrapInfo;
extern Str31 ScrapTag;

/* X(Name, lower, Type, field): the globals that are fields of ScrapInfo. */
#define LG_LOWMEM_SCRAP_FIELDS(X) \
    X(ScrapCount, scrapcount, SInt16, scrapCount) \
    X(ScrapHandle, scraphandle, Handle, scrapHandle) \
    X(ScrapName, scrapname, StringPtr, scrapName) \
    X(ScrapSize, scrapsize, SInt32, scrapSize) \
    X(ScrapState, scrapstate, SInt16, scrapState)

/* ---- Accessors ------------------------------------------------------ */

#define LG_LOWMEM_DECLARE_ACCESSORS(name, lower, type) \
    type lg_lowmem_lmget##lower();                     \
    void lg_lowmem_lmset##lower(type value);
LG_LOWMEM_GLOBALS(LG_LOWMEM_DECLARE_ACCESSORS)
#undef LG_LOWMEM_DECLARE_ACCESSORS

#define LG_LOWMEM_DECLARE_SCRAP_FIELD(name, lower, type, field) \
    type lg_lowmem_lmget##lower();                              \
    void lg_lowmem_lmset##lower(type value);
LG_LOWMEM_SCRAP_FIELDS(LG_LOWMEM_DECLARE_SCRAP_FIELD)
#undef LG_LOWMEM_DECLARE_SCRAP_FIELD

#define LG_LOWMEM_DECLARE_ALIAS(alias, name, type) \
    type lg_lowmem_lmget##alias();                 \
    void lg_lowmem_lmset##alias(type value);
LG_LOWMEM_ALIASES(LG_LOWMEM_DECLARE_ALIAS)
#undef LG_LOWMEM_DECLARE_ALIAS

/* The tick count of the Event Manager (TickCount), 60 per second since
 * start-up: it advances whether or not anything stores into Ticks. */
UInt32 lg_lowmem_lmgetticks();
void lg_lowmem_lmsetticks(UInt32 value);

/* The setter makes the file current through UseResFile, so a reference
 * number of no open resource file leaves CurMap as it was. */
SInt16 lg_lowmem_lmgetcurmap();
void lg_lowmem_lmsetcurmap(SInt16 value);

/* UnitNtryCnt has a setter under its own name, and both accessors under the
 * name UnitTableEntryCount. */
void lg_lowmem_lmsetunitntrycnt(SInt16 value);
SInt16 lg_lowmem_lmgetunittableentrycount();
void lg_lowmem_lmsetunittableentrycount(SInt16 value);

/* Parameter RAM, one pair per field; a half field reads its byte and
 * replaces only that byte, keeping the other. X(Name, lower, Type). */
#define LG_LOWMEM_PARAM_RAM(X) \
    X(SPValid, spvalid, UInt8) \
    X(SPATalkA, spatalka, UInt8) \
    X(SPATalkB, spatalkb, UInt8) \
    X(SPConfig, spconfig, UInt8) \
    X(SPPortA, spporta, SInt16) \
    X(SPPortB, spportb, SInt16) \
    X(SPAlarm, spalarm, SInt32) \
    X(SPFont, spfont, SInt16) \
    X(SPKbd, spkbd, UInt8) \
    X(SPPrint, spprint, UInt8) \
    X(SPVolCtl, spvolctl, UInt8) \
    X(SPClikCaret, spclikcaret, UInt8) \
    X(SPMisc2, spmisc2, UInt8)

#define LG_LOWMEM_DECLARE_PARAM_RAM(name, lower, type) \
    type lg_lowmem_lmget##lower();                     \
    void lg_lowmem_lmset##lower(type value);
LG_LOWMEM_PARAM_RAM(LG_LOWMEM_DECLARE_PARAM_RAM)
#undef LG_LOWMEM_DECLARE_PARAM_RAM

/* Records: HiliteRGB is copied into the caller's record; the others answer
 * the address of the global itself. */
void lg_lowmem_lmgethilitergb(RGBColor *value);
QHdrPtr lg_lowmem_lmgeteventqueue();
QHdrPtr lg_lowmem_lmgetfsqhdr();
StringPtr lg_lowmem_lmgetcurapname();


/* X(Name, lower, Type, ...): every pair of Mac accessors, LMGet<Name> and
 * LMSet<Name>, with the service pair lg_lowmem_lmget<lower> and
 * lg_lowmem_lmset<lower> that it calls: the one list that <mac/LowMem.h>
 * builds its accessors from. The scrap rows carry their field of ScrapInfo
 * as a fourth argument. */
#define LG_LOWMEM_MAC_ACCESSORS(X) \
    LG_LOWMEM_SAME_NAMED(X) \
    X(GNEFilter, gnefilter, UniversalProcPtr) \
    X(ROMMapInsert, rommapinsert, UInt8) \
    X(SysFontSize, sysfontsize, SInt16) \
    X(Time, time, UInt32) \
    X(CurMap, curmap, SInt16) \
    X(Ticks, ticks, UInt32) \
    X(UnitTableEntryCount, unittableentrycount, SInt16) \
    LG_LOWMEM_PARAM_RAM(X) \
    LG_LOWMEM_SCRAP_FIELDS(X)

#endif
