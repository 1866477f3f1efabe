/* The Process Manager: one Mac application runs inside the Unix process.
 * A live process's serial number is ('TWIT', its index in the process
 * table); the low words 0, 1 and 2 mean no process, the system process and
 * the current process, so table slot i has the low word i + 16. The
 * vertical-retrace queue exists only as a queue. */
#ifndef LORVO_CORE_PROCESS_H
#define LORVO_CORE_PROCESS_H

#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/MacTypes.h>
#include <mac/OSUtils.h>
#include <mac/Processes.h>

enum : UInt32 { kLgProcessHigh = 0x54574954 /* 'TWIT' */, kLgFirstProcessIndex = 16 };
enum : OSErr { procNotFound = -600, appIsDaemon = -606 };
/* Process mode bits the emulation reads: accepts high-level events,
 * background only. */
enum : UInt32 { kLgModeHighLevelEvents = 0x40, kLgModeBackgroundOnly = 0x400 };

/* The creator of the application that start-up runs; the launch of an
 * application file replaces it by the file's creator. */
extern OSType lg_process_startup_creator;

/* The launch parameters posted as a high-level event. */
struct AppParameters {
    EventRecord theMsgEvent;
    UInt32 eventRefCon;
    UInt32 messageLength;
    UInt8 messageBuffer[1];
};

OSErr lg_process_launchapplication(LaunchPBPtr block);
OSErr lg_process_getcurrentprocess(ProcessSerialNumber *psn);
OSErr lg_process_getfrontprocesstrap(ProcessSerialNumber *psn);
OSErr lg_process_getnextprocess(ProcessSerialNumber *psn);
OSErr lg_process_getprocessinformation(const ProcessSerialNumber *psn, ProcessInfoRec *info);
OSErr lg_process_sameprocess(const ProcessSerialNumber *a, const ProcessSerialNumber *b, Boolean *result);
OSErr lg_process_setfrontprocess(const ProcessSerialNumber *psn);
OSErr lg_process_wakeupprocess(const ProcessSerialNumber *psn);
SInt16 lg_process_countprocesses();
OSErr lg_process_osdispatch0002(UInt32 *words);
OSErr lg_process_osdispatch0040();
OSErr lg_process_osdispatch0041();
OSErr lg_process_osdispatch0042();
[[noreturn]] void lg_process_exittoshell();

OSErr lg_retrace_vinstall(QElemPtr element);
OSErr lg_retrace_vremove(QElemPtr element);

/* The mode of the process a serial number names; false when it names
 * none. */
bool lg_process_mode(const ProcessSerialNumber *psn, UInt32 *mode);

#endif
