/* OS Utilities: dates and the clock, queues, the environment, trap
 * addresses, Mac Roman string comparison, and the operating-system glue that
 * has no trap word of its own. */
#ifndef LORVO_MAC_OSUTILS_H
#define LORVO_MAC_OSUTILS_H

#include <mac/MacTypes.h>
#include <mac/Memory.h>

#include "toolbox/traps/trap_frame.h"

#include <cstdint>

/* ---- Records ----------------------------------------------------------- */

/* Operating-system queues: elements chained through their first word. */
struct QElem {
    QElem *qLink;
    SInt16 qType;
    SInt16 qData[1];
};
typedef QElem *QElemPtr;

struct QHdr {
    SInt16 qFlags;
    QElemPtr qHead;
    QElemPtr qTail;
};
typedef QHdr *QHdrPtr;

/* A local date and time; dayOfWeek 1 is Sunday. */
struct DateTimeRec {
    SInt16 year;
    SInt16 month;
    SInt16 day;
    SInt16 hour;
    SInt16 minute;
    SInt16 second;
    SInt16 dayOfWeek;
};

/* A deferred task, queued by DTInstall. The parameter may hold an
 * address. */
typedef void (*DeferredTaskProcPtr)(SRefCon dtParam);
typedef DeferredTaskProcPtr DeferredTaskUPP;
struct DeferredTask {
    QElemPtr qLink;
    SInt16 qType; /* dtQType */
    SInt16 dtFlags;
    DeferredTaskUPP dtAddr;
    SRefCon dtParam;
    SInt32 dtReserved;
};
typedef DeferredTask *DeferredTaskPtr;

enum : SInt16 { dtQType = 7 };

/* What SysEnvirons reports. */
struct SysEnvRec {
    SInt16 environsVersion;
    SInt16 machineType;
    SInt16 systemVersion;
    SInt16 processor;
    Boolean hasFPU;
    Boolean hasColorQD;
    SInt16 keyBoardType;
    SInt16 atDrvrVersNum;
    SInt16 sysVRefNum;
};
typedef SysEnvRec *SysEnvRecPtr;

/* The parameter-RAM image, defined with the low-memory globals. */
struct SysParmType;
typedef SysParmType *SysPPtr;

struct ProcessSerialNumber;

enum : OSErr {
    qErr = -1,           /* Dequeue: the element is not in the queue */
    vTypErr = -2,        /* DTInstall: not a deferred-task element */
    clkWrErr = -86,      /* SetDateTime: the clock is never set */
    envNotPresent = -5500,
    envBadVers = -5501,  /* SysEnvirons: version below 1 */
    envVersTooBig = -5502, /* SysEnvirons: version above 2 (the record is filled) */
};

/* Which table NGetTrapAddress and NSetTrapAddress address. A byte, as in
 * the Toolbox: any other value is accepted and selects nothing. */
enum TrapType : SInt8 { kOSTrapType = 0, kToolboxTrapType = 1 };

/* ---- Entry points ------------------------------------------------------ */

#include <mac/entries/OSUtils.def>

/* ---- Glue without a trap word of its own ------------------------------ */

/* kOSTrapType reads the OS table (GetOSTrapAddress), kToolboxTrapType the
 * Toolbox table (GetToolTrapAddress); any other type answers nil. */
UniversalProcPtr NGetTrapAddress(UInt16 trapNum, TrapType tTyp);
/* kOSTrapType patches the OS table (SetOSTrapAddress), kToolboxTrapType the
 * Toolbox table (SetToolTrapAddress); any other type changes nothing. */
void NSetTrapAddress(UniversalProcPtr trapAddr, UInt16 trapNum, TrapType tTyp);

/* Dates: TickCount refreshes TimeLM, which these read. */
void GetDateTime(UInt32 *secs);
void GetTime(DateTimeRec *d);
/* DateToSeconds then SetDateTime, each through its own slot; the clock is
 * never set. */
void SetTime(const DateTimeRec *d);
/* Fills SysParam from ApFontID and DoubleTime and answers its address. */
SysPPtr GetSysPPtr();

/* Mac Roman comparison; the options travel in the trap word (0x400 case
 * sensitivity, 0x200 marks ignored), the texts as the addresses of their
 * first bytes and both lengths in one word. Diacritical marks always count
 * in EqualString and RelString. */
Boolean EqualString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive, Boolean diacSensitive);
SInt16 RelString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive, Boolean diacSensitive);
/* Upper-cases the string in place; without diacritic sensitivity the marks
 * are stripped too. */
void UpperString(StringPtr theString, Boolean diacSensitive);

/* C and Pascal strings in place. C2PStr keeps every character of a C string
 * longer than 255 (they move one byte up) but its length byte says 255. */
StringPtr C2PStr(Ptr cString);
StringPtr c2pstr(char *aStr);
Ptr P2CStr(StringPtr pString);
char *p2cstr(StringPtr aStr);

/* The debugger and system-error breaks: SysBreak ends the program with
 * SysError -490, SysBreakStr -491, SysBreakFunc -492. */
void SysBreak();
void SysBreakStr(ConstStr255Param debuggerMsg);
void SysBreakFunc(UniversalProcPtr debuggerProc);

/* Memory glue. GetPtrSize answers 0 for a bad pointer. */
Size GetPtrSize(Ptr p);
void InitZone(GrowZoneUPP pGrowZone, SInt16 cMoreMasters, void *limitPtr, void *startPtr);
/* Copies size bytes into a new handle stored in *dstHndl. */
OSErr PtrToHand(const void *srcPtr, Handle *dstHndl, SInt32 size);
/* Always 32-bit addressing. */
SInt8 GetMMUMode();

/* Event glue: FlushEvents passes the event mask's low 16 bits only;
 * PostEvent posts through PPostEvent without asking for the element. */
void FlushEvents(SInt32 whichMask, SInt32 stopMask);
OSErr PostEvent(SInt16 eventNum, std::uintptr_t eventMsg);
/* The queue headers of events, drives, file systems and volumes. */
QHdrPtr GetEvQHdr();
QHdrPtr GetDrvQHdr();
QHdrPtr GetFSQHdr();
QHdrPtr GetVCBQHdr();

/* The front process through GetFrontProcessTrap. */
OSErr GetFrontProcess(ProcessSerialNumber *PSN);

/* Answers its argument. */
UniversalProcPtr VBLProcPtr68K(UniversalProcPtr proc);

#endif
