/* Fuzz target over the resource map reader: any bytes are checked as a
 * resource fork, and every resource a fork that passes lists is read whole.
 * Built with clang's libFuzzer to extend the corpus; replayed over the
 * corpus by fuzz_replay in the normal build. */
#include "toolbox/core/resource_map.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    /* A copy exactly as long as the input, so that the sanitizers see any
     * read past its end. */
    std::vector<UInt8> fork(data, data + size);
    fork.shrink_to_fit();
    std::vector<lg::ResFileEntry> entries;
    if (lg::resfile_parse(fork.data(), fork.size(), entries) != noErr)
        return 0;
    unsigned sum = 0;
    for (const lg::ResFileEntry &e : entries) {
        for (char c : e.name)
            sum += static_cast<unsigned char>(c);
        for (std::uint32_t i = 0; e.data_valid && i < e.data_size; ++i)
            sum += e.data[i];
    }
    return static_cast<int>(sum & 0);
}
