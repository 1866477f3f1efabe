/* The forks of a MacBinary copy, as hfsutils' "hcopy -m" writes one: a
 * 128-byte header whose lengths of the data fork (offset 83) and the
 * resource fork (offset 87) are big-endian, then each fork padded to a
 * multiple of 128. */
#ifndef LORVO_TESTS_FILES_MACBINARY_H
#define LORVO_TESTS_FILES_MACBINARY_H

#include <cstddef>
#include <string>

namespace lorvo_test {

/* The resource fork of a MacBinary copy; empty when the copy is cut. */
inline std::string macbinary_resource_fork(const std::string &bin)
{
    if (bin.size() < 128)
        return "";
    auto be32 = [&bin](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bin[at])) << 24 |
               static_cast<std::size_t>(static_cast<unsigned char>(bin[at + 1])) << 16 |
               static_cast<std::size_t>(static_cast<unsigned char>(bin[at + 2])) << 8 |
               static_cast<unsigned char>(bin[at + 3]);
    };
    const std::size_t data = be32(83), resource = be32(87);
    const std::size_t at = 128 + (data + 127) / 128 * 128;
    return at + resource <= bin.size() ? bin.substr(at, resource) : "";
}

} // namespace lorvo_test

#endif
