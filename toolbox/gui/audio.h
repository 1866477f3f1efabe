/* The audio device, over ALSA: a mu-law playback stream on the desktop's
 * "default" device. Gain and output port are the desktop mixer's. */
#ifndef LORVO_GUI_AUDIO_H
#define LORVO_GUI_AUDIO_H

#include <cstddef>

struct GuiAudio;

/* Opens the device for mu-law, asking for 8,000 frames per second and one
 * channel; rate and channels receive what the device grants. Nil on
 * failure, after the failure is reported on the standard error as perror
 * would: "/dev/audio open" or "/dev/audio AUDIO_SETINFO", then the
 * device's reason. */
GuiAudio *gui_audio_open(unsigned *rate, unsigned *channels);
/* Writes every byte, waiting while the device is full; false (reported as
 * "/dev/audio write") when the device fails. */
bool gui_audio_write(GuiAudio *audio, const unsigned char *bytes, std::size_t count);
/* Waits until everything written has been played, then closes. */
void gui_audio_close(GuiAudio *audio);

#endif
