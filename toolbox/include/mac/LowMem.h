/* Low-memory accessors. They store no trap word: each calls the low-memory
 * service of the same name in lower case directly (LMGetTicks calls
 * lg_lowmem_lmgetticks). A 16-bit value is passed and returned
 * sign-extended, an 8-bit value zero-extended; the parameter and result
 * types do the narrowing. */
#ifndef LORVO_MAC_LOWMEM_H
#define LORVO_MAC_LOWMEM_H

#include <mac/MacTypes.h>

#include "toolbox/core/lowmem.h"

/* X(Name, lower, Type): one LMGet and one LMSet accessor per row. */
#define LG_LM_ACCESSORS(X) \
    X(ABusDCE, abusdce, Ptr) \
    X(ABusVars, abusvars, Ptr) \
    X(ACount, acount, SInt16) \
    X(ANumber, anumber, SInt16) \
    X(ATalkHk2, atalkhk2, UniversalProcPtr) \
    X(ApFontID, apfontid, SInt16) \
    X(AppParmHandle, appparmhandle, Handle) \
    X(ApplLimit, appllimit, Ptr) \
    X(ApplZone, applzone, THz) \
    X(AtMenuBottom, atmenubottom, SInt16) \
    X(AuxWinHead, auxwinhead, AuxWinHandle) \
    X(BootDrive, bootdrive, SInt16) \
    X(BufPtr, bufptr, Ptr) \
    X(BufTgDate, buftgdate, SInt32) \
    X(BufTgFBkNum, buftgfbknum, SInt16) \
    X(BufTgFFlg, buftgfflg, SInt16) \
    X(BufTgFNum, buftgfnum, SInt32) \
    X(CPUFlag, cpuflag, UInt8) \
    X(CaretTime, carettime, UInt32) \
    X(CrsrBusy, crsrbusy, UInt8) \
    X(CrsrThresh, crsrthresh, SInt16) \
    X(CurActivate, curactivate, WindowRef) \
    X(CurApRefNum, curaprefnum, SInt16) \
    X(CurDeactive, curdeactive, WindowRef) \
    X(CurDirStore, curdirstore, SInt32) \
    X(CurJTOffset, curjtoffset, SInt16) \
    X(CurMap, curmap, SInt16) \
    X(CurPageOption, curpageoption, SInt16) \
    X(CurPitch, curpitch, SInt16) \
    X(CurStackBase, curstackbase, Ptr) \
    X(CurrentA5, currenta5, Ptr) \
    X(DABeeper, dabeeper, UniversalProcPtr) \
    X(DSAlertTab, dsalerttab, Ptr) \
    X(DSErrCode, dserrcode, SInt16) \
    X(DefVCBPtr, defvcbptr, Ptr) \
    X(DefltStack, defltstack, SInt32) \
    X(DeskCPat, deskcpat, PixPatHandle) \
    X(DeskHook, deskhook, UniversalProcPtr) \
    X(DeviceList, devicelist, GDHandle) \
    X(DlgFont, dlgfont, SInt16) \
    X(DoubleTime, doubletime, UInt32) \
    X(DragHook, draghook, UniversalProcPtr) \
    X(FCBSPtr, fcbsptr, Ptr) \
    X(FSFCBLen, fsfcblen, SInt16) \
    X(FScaleDisable, fscaledisable, UInt8) \
    X(FractEnable, fractenable, UInt8) \
    X(GNEFilter, gnefilter, UniversalProcPtr) \
    X(GZMoveHnd, gzmovehnd, Handle) \
    X(GZRootHnd, gzroothnd, Handle) \
    X(GhostWindow, ghostwindow, WindowRef) \
    X(GrayRgn, grayrgn, RgnHandle) \
    X(HWCfgFlags, hwcfgflags, SInt16) \
    X(HeapEnd, heapend, Ptr) \
    X(HiliteMode, hilitemode, UInt8) \
    X(IntlSpec, intlspec, Ptr) \
    X(JDTInstall, jdtinstall, UniversalProcPtr) \
    X(JFetch, jfetch, UniversalProcPtr) \
    X(JIODone, jiodone, UniversalProcPtr) \
    X(JStash, jstash, UniversalProcPtr) \
    X(JVBLTask, jvbltask, UniversalProcPtr) \
    X(JournalRef, journalref, SInt16) \
    X(KbdLast, kbdlast, UInt8) \
    X(KbdType, kbdtype, UInt8) \
    X(KeyRepThresh, keyrepthresh, SInt16) \
    X(KeyThresh, keythresh, SInt16) \
    X(LastFOND, lastfond, Handle) \
    X(LastSPExtra, lastspextra, SInt32) \
    X(Lo3Bytes, lo3bytes, SInt32) \
    X(MBarEnable, mbarenable, SInt16) \
    X(MBarHeight, mbarheight, SInt16) \
    X(MBarHook, mbarhook, UniversalProcPtr) \
    X(MMU32Bit, mmu32bit, UInt8) \
    X(MainDevice, maindevice, GDHandle) \
    X(MemErr, memerr, SInt16) \
    X(MemTop, memtop, Ptr) \
    X(MenuCInfo, menucinfo, MCTableHandle) \
    X(MenuDisable, menudisable, SInt32) \
    X(MenuFlash, menuflash, SInt16) \
    X(MenuHook, menuhook, UniversalProcPtr) \
    X(MenuList, menulist, Handle) \
    X(MinStack, minstack, SInt32) \
    X(MinusOne, minusone, SInt32) \
    X(OldContent, oldcontent, RgnHandle) \
    X(OldStructure, oldstructure, RgnHandle) \
    X(OneOne, oneone, SInt32) \
    X(PaintWhite, paintwhite, SInt16) \
    X(PortBUse, portbuse, UInt8) \
    X(PrintErr, printerr, SInt16) \
    X(QDColors, qdcolors, Handle) \
    X(RAMBase, rambase, Ptr) \
    X(ROM85, rom85, SInt16) \
    X(ROMBase, rombase, Ptr) \
    X(ROMFont0, romfont0, Handle) \
    X(ROMMapInsert, rommapinsert, UInt8) \
    X(ResErr, reserr, SInt16) \
    X(ResErrProc, reserrproc, UniversalProcPtr) \
    X(ResLoad, resload, UInt8) \
    X(ResumeProc, resumeproc, UniversalProcPtr) \
    X(RndSeed, rndseed, SInt32) \
    X(SCCRd, sccrd, Ptr) \
    X(SCCWr, sccwr, Ptr) \
    X(SEvtEnb, sevtenb, UInt8) \
    X(SFSaveDisk, sfsavedisk, SInt16) \
    X(SPATalkA, spatalka, UInt8) \
    X(SPATalkB, spatalkb, UInt8) \
    X(SPAlarm, spalarm, SInt32) \
    X(SPClikCaret, spclikcaret, UInt8) \
    X(SPConfig, spconfig, UInt8) \
    X(SPFont, spfont, SInt16) \
    X(SPKbd, spkbd, UInt8) \
    X(SPMisc2, spmisc2, UInt8) \
    X(SPPortA, spporta, SInt16) \
    X(SPPortB, spportb, SInt16) \
    X(SPPrint, spprint, UInt8) \
    X(SPValid, spvalid, UInt8) \
    X(SPVolCtl, spvolctl, UInt8) \
    X(SaveUpdate, saveupdate, SInt16) \
    X(SaveVisRgn, savevisrgn, RgnHandle) \
    X(ScrDmpEnb, scrdmpenb, UInt8) \
    X(ScrHRes, scrhres, SInt16) \
    X(ScrVRes, scrvres, SInt16) \
    X(ScrapCount, scrapcount, SInt16) \
    X(ScrapHandle, scraphandle, Handle) \
    X(ScrapName, scrapname, StringPtr) \
    X(ScrapSize, scrapsize, SInt32) \
    X(ScrapState, scrapstate, SInt16) \
    X(ScrnBase, scrnbase, Ptr) \
    X(SdVolume, sdvolume, UInt8) \
    X(SoundBase, soundbase, Ptr) \
    X(SoundLevel, soundlevel, UInt8) \
    X(SoundPtr, soundptr, Ptr) \
    X(SynListHandle, synlisthandle, Handle) \
    X(SysEvtMask, sysevtmask, SInt16) \
    X(SysFontFam, sysfontfam, SInt16) \
    X(SysFontSize, sysfontsize, SInt16) \
    X(SysMap, sysmap, SInt16) \
    X(SysMapHndl, sysmaphndl, Handle) \
    X(SysZone, syszone, THz) \
    X(TEDoText, tedotext, UniversalProcPtr) \
    X(TERecal, terecal, UniversalProcPtr) \
    X(TEScrpHandle, tescrphandle, Handle) \
    X(TEScrpLength, tescrplength, SInt16) \
    X(TESysJust, tesysjust, SInt16) \
    X(TheGDevice, thegdevice, GDHandle) \
    X(TheMenu, themenu, SInt16) \
    X(TheZone, thezone, THz) \
    X(Ticks, ticks, UInt32) \
    X(Time, time, UInt32) \
    X(TimeDBRA, timedbra, SInt16) \
    X(TimeSCCDB, timesccdb, SInt16) \
    X(TimeSCSIDB, timescsidb, SInt16) \
    X(TmpResLoad, tmpresload, UInt8) \
    X(ToExtFS, toextfs, UniversalProcPtr) \
    X(TopMapHndl, topmaphndl, Handle) \
    X(TopMenuItem, topmenuitem, SInt16) \
    X(UTableBase, utablebase, Ptr) \
    X(UnitTableEntryCount, unittableentrycount, SInt16) \
    X(VIA, via, Ptr) \
    X(WMgrPort, wmgrport, GrafPtr) \
    X(WidthListHand, widthlisthand, Handle) \
    X(WidthPtr, widthptr, Ptr) \
    X(WidthTabHandle, widthtabhandle, Handle) \
    X(WindowList, windowlist, WindowRef) \
    X(WordRedraw, wordredraw, UInt8)

#define LG_LM_DEFINE_ACCESSORS(name, lower, type) \
    inline type LMGet##name()                     \
    {                                             \
        return lg_lowmem_lmget##lower();          \
    }                                             \
    inline void LMSet##name(type value)           \
    {                                             \
        lg_lowmem_lmset##lower(value);            \
    }
LG_LM_ACCESSORS(LG_LM_DEFINE_ACCESSORS)
#undef LG_LM_DEFINE_ACCESSORS

/* Accessors without a setter. */
inline StringPtr LMGetCurApName()
{
    return lg_lowmem_lmgetcurapname();
}

inline QHdrPtr LMGetEventQueue()
{
    return lg_lowmem_lmgeteventqueue();
}

inline void LMGetHiliteRGB(RGBColor *hiliteRGBValue)
{
    lg_lowmem_lmgethilitergb(hiliteRGBValue);
}

#endif
