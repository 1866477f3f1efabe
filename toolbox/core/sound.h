/* The Sound Manager: sampled sounds of 'snd ' resources reach the GUI
 * layer's sound output; there are no sound channels, and the rest of the
 * interface answers fixed results. */
#ifndef LORVO_CORE_SOUND_H
#define LORVO_CORE_SOUND_H

#include <mac/MacTypes.h>
#include <mac/Sound.h>

/* Plays every sampled sound that the resource's commands name, in order.
 * 0, also for a format that is neither 1 nor 2 (nothing is played); badFormat
 * (-206), with nothing played, when a command or a sound header lies outside
 * the resource. */
OSErr lg_sound_sndplay(SndChannelPtr chan, SndListHandle sndHandle, Boolean async);
/* 0; no channel is made and *chan is left as it was. */
OSErr lg_sound_sndnewchannel(SndChannelPtr *chan, SInt16 synth, SInt32 init, SndCallBackUPP userRoutine);

/* noHardwareErr (-200), nothing done. */
OSErr lg_sound_snddisposechannel(SndChannelPtr chan, Boolean quietNow);
OSErr lg_sound_snddocommand(SndChannelPtr chan, const SndCommand *cmd, Boolean noWait);
OSErr lg_sound_snddoimmediate(SndChannelPtr chan, const SndCommand *cmd);
OSErr lg_sound_sndcontrol(SInt16 id, SndCommand *cmd);
OSErr lg_sound_sndsetsysbeepstate(SInt16 sysBeepState);
OSErr lg_sound_sndpausefileplay(SndChannelPtr chan);
OSErr lg_sound_sndstopfileplay(SndChannelPtr chan, Boolean quietNow);
OSErr lg_sound_sndmanagerstatus(SInt16 length, SMStatusPtr status);
OSErr lg_sound_sndplaydoublebuffer(SndChannelPtr chan, SndDoubleBufferHeaderPtr header);
OSErr lg_sound_sndchannelstatus(SndChannelPtr chan, SInt16 length, SCStatusPtr status);
OSErr lg_sound_sndstartfileplay(SndChannelPtr chan, SInt16 fRefNum, SInt16 resNum, SInt32 bufferSize,
                                void *buffer, AudioSelectionPtr selection, FilePlayCompletionUPP completion,
                                Boolean async);

/* Nothing done. */
void lg_sound_sndgetsysbeepstate(SInt16 *sysBeepState);
void lg_sound_comp3to1(const void *in, void *out, UInt32 count, StateBlockPtr inState, StateBlockPtr outState,
                       UInt32 numChannels, UInt32 whichChannel);
void lg_sound_exp1to3(const void *in, void *out, UInt32 count, StateBlockPtr inState, StateBlockPtr outState,
                      UInt32 numChannels, UInt32 whichChannel);
void lg_sound_comp6to1(const void *in, void *out, UInt32 count, StateBlockPtr inState, StateBlockPtr outState,
                       UInt32 numChannels, UInt32 whichChannel);
void lg_sound_exp1to6(const void *in, void *out, UInt32 count, StateBlockPtr inState, StateBlockPtr outState,
                      UInt32 numChannels, UInt32 whichChannel);

/* 0. */
UInt32 lg_sound_maceversion();
UInt32 lg_sound_sndsoundmanagerversion();

#endif
