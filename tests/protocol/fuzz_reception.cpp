/* Fuzz target over the reception chain. The input is cut into lines at
 * each LF; each line goes through DaReceptionMessage in a block of its
 * exact size, as it would come from the platform, and whatever the chain
 * queued is sent away, so that a run holds no state but the chain's own.
 *
 * CI replays the corpus through fuzz_driver.cpp with the sanitizer build.
 * To extend the corpus, build this file with clang's libFuzzer
 * (-fsanitize=fuzzer,address,undefined) together with the sources that
 * protocol_fuzz_reception links, and run it on a copy of the corpus. */
#include "tests/protocol/fake_neighbours.h"

#include "editor/model/liste.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/reception.h"
#include "editor/shell/debug.h"
#include "toolbox/core/startup.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

void interpret(const std::uint8_t *data, std::size_t size)
{
    std::unique_ptr<char[]> line(new char[size]);
    if (size)
        std::memcpy(line.get(), data, size);
    DaReceptionMessage(nullptr, line.get(), static_cast<SInt32>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool ready = [] {
        lg_darudivo_pre_init();
        ListeInit();
        CmInit();
        return true;
    }();
    (void)ready;
    lorvo_test::reset_protocol_fakes();
    g_CommandFrom = kFromPlatform;
    /* The trace reads the whole line: a wrong length shows there too. */
    gTraceVEKO_IN = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; i++)
        if (i == size || data[i] == '\n') {
            interpret(data + start, i - start);
            start = i + 1;
        }
    for (int pass = 0; pass < 1000 && !CaFini(); pass++)
        CmVideFile();
    DaFinLecture();
    g_CommandFrom = kFromUser;
    return 0;
}
