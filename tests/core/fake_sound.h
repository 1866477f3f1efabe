/* The GUI layer's sound output, faked until it lands: every sound handed
 * to it, recorded. */
#ifndef LORVO_TESTS_CORE_FAKE_SOUND_H
#define LORVO_TESTS_CORE_FAKE_SOUND_H

#include <cstdint>
#include <vector>

namespace lorvo_test {

struct PlayedSound {
    std::vector<std::uint8_t> samples;
    double rate;
};

std::vector<PlayedSound> &fake_played_sounds();

} // namespace lorvo_test

#endif
