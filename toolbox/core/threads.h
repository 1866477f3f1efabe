/* The Thread Manager over native threads: every Mac thread but the main one
 * runs on a native thread of its own, and a baton per thread lets exactly
 * one of them run Mac code at a time. The program's main thread is Mac
 * thread 100. The handlers are reached through _ThreadDispatch. */
#ifndef LORVO_CORE_THREADS_H
#define LORVO_CORE_THREADS_H

#include <mac/MacTypes.h>
#include <mac/Threads.h>

#include "toolbox/core/lthread.h"

enum : ThreadID { kLgMainThreadID = 100 };
/* What a stack size below 1 stands for (not 65,535). */
enum : Size { kLgDefaultThreadStackSize = 0x65535 };
/* The value of the word whose address GetThreadCurrentTaskRef answers. */
enum : UInt32 { kLgThreadTaskWord = 0x12345678 };

struct lg_thread_baton;

/* One Mac thread, or a free record of the pool (in_use 0). */
struct lg_thread_record {
    ThreadEntryUPP entry;
    Size stack_size; /* only recorded */
    void *parameter;
    void **result;   /* where the entry's result goes, or nil */
    ThreadID id;     /* 0xFFFFFFFF until assigned */
    ThreadState state;
    ThreadTerminationUPP terminator;
    ThreadSwitchUPP switch_in;
    ThreadSwitchUPP switch_out;
    void *switcher_parameter; /* shared by both switchers */
    UInt8 switching;          /* set while one of its switchers runs */
    void *terminator_parameter;
    UInt8 critical;
    UInt8 in_use;
    lthread_thread native;
    lg_thread_baton *baton;
};

/* Start-up: registers Gestalt 'thds' (5), empties the lists and makes the
 * main thread's record for the calling native thread. Called again, it
 * first ends the Mac threads of the previous start and frees their records. */
void lg_thread_init();

OSErr lg_thread_threadbegincritical();
SInt32 lg_thread_threadendcritical();
SInt32 lg_thread_yieldtothread(ThreadID suggested);
OSErr lg_thread_yieldtoanythread();
SInt32 lg_thread_getcurrentthread(ThreadID *id);
OSErr lg_thread_setthreadscheduler(ThreadSchedulerUPP scheduler);
OSErr lg_thread_getthreadcurrenttaskref(ThreadTaskRef *task);
SInt32 lg_thread_getfreethreadcount(ThreadStyle style, SInt16 *count);
SInt32 lg_thread_getspecificfreethreadcount(ThreadStyle style, Size stackSize, SInt16 *count);
SInt32 lg_thread_getthreadstate(ThreadID id, ThreadState *state);
OSErr lg_thread_getthreadstategiventaskref(ThreadTaskRef task, ThreadID id, ThreadState *state);
OSErr lg_thread_setthreadreadygiventaskref(ThreadTaskRef task, ThreadID id);
OSErr lg_thread_getdefaultthreadstacksize(ThreadStyle style, Size *stackSize);
OSErr lg_thread_threadcurrentstackspace(ThreadID id, UInt32 *space);
OSErr lg_thread_createthreadpool(ThreadStyle style, SInt16 count, Size stackSize);
SInt32 lg_thread_disposethread(ThreadID id, void *result, Boolean recycle);
OSErr lg_thread_setthreadstate(ThreadID id, ThreadState state, ThreadID suggested);
OSErr lg_thread_setthreadstateendcritical(ThreadID id, ThreadState state, ThreadID suggested);
OSErr lg_thread_setdebuggernotificationprocs(DebuggerNewThreadUPP newThread, DebuggerDisposeThreadUPP disposeThread,
                                             DebuggerThreadSchedulerUPP scheduler);
OSErr lg_thread_setthreadterminator(ThreadID id, ThreadTerminationUPP terminator, void *parameter);
OSErr lg_thread_setthreadswitcher(ThreadID id, ThreadSwitchUPP switcher, void *parameter, Boolean inOrOut);
SInt32 lg_thread_newthread(ThreadStyle style, ThreadEntryUPP entry, void *parameter, Size stackSize,
                           ThreadOptions options, void **result, ThreadID *id);

/* How many records the all-threads list and the ready queue hold. */
int lg_thread_count_all();
int lg_thread_count_ready();

#endif
