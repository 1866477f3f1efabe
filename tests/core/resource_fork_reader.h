/* A reader of resource forks written from the format alone, without the
 * Resource Manager's code: the suites check what the writers put on disk
 * with it. */
#ifndef LORVO_TESTS_CORE_RESOURCE_FORK_READER_H
#define LORVO_TESTS_CORE_RESOURCE_FORK_READER_H

#include <mac/MacTypes.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lorvo_test {

/* ---- An independent reader ------------------------------------------------ */

inline std::uint32_t u32(const std::vector<UInt8> &b, std::size_t at)
{
    return (std::uint32_t{b.at(at)} << 24) | (std::uint32_t{b.at(at + 1)} << 16) | (std::uint32_t{b.at(at + 2)} << 8) |
           b.at(at + 3);
}

inline std::uint16_t u16(const std::vector<UInt8> &b, std::size_t at)
{
    return static_cast<std::uint16_t>((b.at(at) << 8) | b.at(at + 1));
}

struct Read {
    std::string type;
    int id;
    std::string name;
    int attrs;
    std::string data;
    bool operator==(const Read &) const = default;
};

/* Walks the header, the map, the type list and the reference lists. */
inline std::vector<Read> independent_read(const std::vector<UInt8> &f)
{
    std::vector<Read> out;
    const std::uint32_t data_off = u32(f, 0), map_off = u32(f, 4), map_len = u32(f, 12);
    EXPECT_EQ(data_off, 256u);
    EXPECT_EQ(std::size_t{map_off} + map_len, f.size());
    const std::size_t type_list = map_off + u16(f, map_off + 24);
    const std::size_t name_list = map_off + u16(f, map_off + 26);
    const int types = static_cast<SInt16>(u16(f, type_list)) + 1;
    for (int t = 0; t < types; ++t) {
        const std::size_t te = type_list + 2 + 8 * static_cast<std::size_t>(t);
        const std::string type(reinterpret_cast<const char *>(&f.at(te)), 4);
        const int count = static_cast<SInt16>(u16(f, te + 4)) + 1;
        const std::size_t refs = type_list + u16(f, te + 6);
        for (int r = 0; r < count; ++r) {
            const std::size_t re = refs + 12 * static_cast<std::size_t>(r);
            Read x{type, static_cast<SInt16>(u16(f, re)), "", f.at(re + 4), ""};
            const std::uint16_t name = u16(f, re + 2);
            if (name != 0xFFFF) {
                /* An empty name may be the fork's last byte. */
                const std::size_t at = name_list + name, length = f.at(at);
                EXPECT_LE(at + 1 + length, f.size());
                x.name.assign(reinterpret_cast<const char *>(f.data()) + at + 1, length);
            }
            const std::uint32_t off = u32(f, re + 4) & 0xFFFFFF;
            const std::uint32_t len = u32(f, data_off + off);
            x.data.assign(reinterpret_cast<const char *>(f.data() + data_off + off + 4), len);
            EXPECT_EQ(u32(f, re + 8), 0u) << "handle slot";
            out.push_back(x);
        }
    }
    return out;
}

} // namespace lorvo_test

#endif
