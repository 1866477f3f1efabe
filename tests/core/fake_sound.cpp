/* A recording stand-in for the GUI layer's sound output. */
#include "tests/core/fake_sound.h"

#include "toolbox/gui/sound.h"

namespace lorvo_test {

std::vector<PlayedSound> &fake_played_sounds()
{
    static std::vector<PlayedSound> played;
    return played;
}

} // namespace lorvo_test

void gui_play_sound(const UInt8 *samples, std::size_t count, double rate)
{
    lorvo_test::fake_played_sounds().push_back({std::vector<std::uint8_t>(samples, samples + count), rate});
}
