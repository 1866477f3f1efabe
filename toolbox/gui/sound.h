/* Sound output: plays 8-bit sampled sound on the desktop's audio device. */
#ifndef LORVO_GUI_SOUND_H
#define LORVO_GUI_SOUND_H

#include <mac/MacTypes.h>

#include <cstddef>

/* Plays count unsigned 8-bit samples (0x80 the zero level) taken at rate
 * samples per second, converted to the device's rate and channels and to
 * G.711 mu-law; returns once every byte has been played. Failures are
 * reported on the standard error and the sound is dropped; a rate of 0 or
 * below is refused. Not re-entrant. */
void gui_play_sound(const UInt8 *samples, std::size_t count, double rate);

#endif
