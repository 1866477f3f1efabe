/* Thread Manager types. No entry point of the program calls the Thread
 * Manager: its calls reach the _ThreadDispatch dispatcher only through its
 * trap slot. */
#ifndef LORVO_MAC_THREADS_H
#define LORVO_MAC_THREADS_H

#include <mac/MacTypes.h>

typedef UInt32 ThreadID;
typedef UInt16 ThreadState;
typedef UInt32 ThreadStyle;
typedef UInt32 ThreadOptions;
typedef void *ThreadTaskRef;

enum : ThreadID {
    kNoThreadID = 0,
    kCurrentThreadID = 1,
    kApplicationThreadID = 2,
};

enum : ThreadState {
    kReadyThreadState = 0,
    kStoppedThreadState = 1,
    kRunningThreadState = 2,
};

enum : ThreadStyle {
    kCooperativeThread = 1u << 0,
    kPreemptiveThread = 1u << 1,
};

enum : ThreadOptions {
    kNewSuspend = 1u << 0,
    kUsePremadeThread = 1u << 1,
    kCreateIfNeeded = 1u << 2,
    kFPUNotNeeded = 1u << 3,
    kExactMatchThread = 1u << 4,
};

enum : OSErr {
    threadTooManyReqsErr = -617,
    threadNotFoundErr = -618,
    threadProtocolErr = -619,
};

/* What a custom scheduler is told: the record's size, the running thread
 * (0 when it is being disposed), the thread chosen to run next, and the
 * interrupted cooperative thread (always 0 here). */
struct SchedulerInfoRec {
    UInt32 InfoRecSize;
    ThreadID CurrentThreadID;
    ThreadID SuggestedThreadID;
    ThreadID InterruptedCoopThreadID;
};
typedef SchedulerInfoRec *SchedulerInfoRecPtr;

typedef void *(*ThreadEntryProcPtr)(void *threadParam);
typedef ThreadEntryProcPtr ThreadEntryUPP;
typedef ThreadID (*ThreadSchedulerProcPtr)(SchedulerInfoRecPtr schedulerInfo);
typedef ThreadSchedulerProcPtr ThreadSchedulerUPP;
typedef void (*ThreadSwitchProcPtr)(ThreadID threadBeingSwitched, void *switchProcParam);
typedef ThreadSwitchProcPtr ThreadSwitchUPP;
typedef void (*ThreadTerminationProcPtr)(ThreadID threadTerminated, void *terminationProcParam);
typedef ThreadTerminationProcPtr ThreadTerminationUPP;
typedef void (*DebuggerNewThreadProcPtr)(ThreadID threadCreated);
typedef DebuggerNewThreadProcPtr DebuggerNewThreadUPP;
typedef void (*DebuggerDisposeThreadProcPtr)(ThreadID threadDeleted);
typedef DebuggerDisposeThreadProcPtr DebuggerDisposeThreadUPP;
typedef ThreadID (*DebuggerThreadSchedulerProcPtr)(SchedulerInfoRecPtr schedulerInfo);
typedef DebuggerThreadSchedulerProcPtr DebuggerThreadSchedulerUPP;

#endif
