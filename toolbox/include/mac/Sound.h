/* Sound Manager: the _SoundDispatch calls and the records of the older
 * calls. The older calls (SndPlay,
 * SndNewChannel, SndDoCommand ...) have slots of their own but no entry
 * point here; the newer interface (output volumes and information, sound
 * preferences, compression information, the sound converter) travels through
 * _SoundDispatch with the kind 0x0018, which the dispatcher does not handle,
 * so every one of its calls stops with the unimplemented-trap report. */
#ifndef LORVO_MAC_SOUND_H
#define LORVO_MAC_SOUND_H

#include <mac/Components.h>
#include <mac/MacTypes.h>

#include "toolbox/traps/trap_frame.h"

/* Records that only travel by address here; the Sound Manager defines them. */
struct SndChannel;
typedef SndChannel *SndChannelPtr;
struct SndListResource;
typedef SndListResource *SndListPtr;
typedef SndListPtr *SndListHandle;
struct SMStatus;
typedef SMStatus *SMStatusPtr;
struct SCStatus;
typedef SCStatus *SCStatusPtr;
struct SndDoubleBufferHeader;
typedef SndDoubleBufferHeader *SndDoubleBufferHeaderPtr;
struct AudioSelection;
typedef AudioSelection *AudioSelectionPtr;
struct StateBlock;
typedef StateBlock *StateBlockPtr;
struct SoundComponentData;
struct CompressionInfo;
typedef CompressionInfo *CompressionInfoPtr;
struct OpaqueSoundConverter;
typedef OpaqueSoundConverter *SoundConverter;

/* A sound command: the command number (0x8000 set: param2 is an offset
 * into the sound resource), and its two parameters. */
struct SndCommand {
    UInt16 cmd;
    SInt16 param1;
    SInt32 param2;
};

typedef void (*SndCallBackProcPtr)(SndChannelPtr chan, SndCommand *cmd);
typedef SndCallBackProcPtr SndCallBackUPP;

typedef void (*FilePlayCompletionProcPtr)(SndChannelPtr chan);
typedef FilePlayCompletionProcPtr FilePlayCompletionUPP;

enum : OSErr {
    noHardwareErr = -200,
    notEnoughHardwareErr = -201,
    queueFull = -203,
    resProblem = -204,
    badChannel = -205,
    badFormat = -206,
    notEnoughBufferSpace = -207,
    badFileFormat = -208,
    channelBusy = -209,
    buffersTooSmall = -210,
    channelNotBusy = -211,
    noMoreRealTime = -212,
    siBadSoundInDevice = -221,
};

enum : UInt16 { bufferCmd = 81, soundCmd = 80, dataOffsetFlag = 0x8000 };

/* The kinds in the low word of a _SoundDispatch selector. */
enum : UInt32 {
    kSoundDispatchSoundManager = 0x0008,
    kSoundDispatchMACE = 0x0010,
    kSoundDispatchSoundManager3 = 0x0018,
};

#include <mac/entries/Sound.def>

#endif
