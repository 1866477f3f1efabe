/* AppleDouble side files read from their format alone, without the volume
 * code. */
#ifndef LORVO_TESTS_FILES_APPLEDOUBLE_READER_H
#define LORVO_TESTS_FILES_APPLEDOUBLE_READER_H

#include <mac/MacTypes.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {

/* AppleDouble headers read without the volume code. */
struct AdEntry {
    // The three fields stay as read from the table. The offset counts from the start of the side
    // file, and parse_ad compares neither it nor the length with the size of the bytes.
    UInt32 id, offset, length;
};
struct AdHeader {
    bool ok = false;
    UInt32 magic = 0, version = 0;
    std::string filler;
    std::vector<AdEntry> entries;
    const AdEntry *find(UInt32 id) const;
};

inline UInt32 be32_at(const std::string &b, std::size_t at)
{
    // Going through unsigned char keeps a byte of 0x80 or more from sign-extending over the higher
    // bytes; b.at throws when fewer than four bytes are left.
    auto u = [&](std::size_t i) { return static_cast<UInt32>(static_cast<unsigned char>(b.at(at + i))); };
    return u(0) << 24 | u(1) << 16 | u(2) << 8 | u(3);
}

inline UInt16 be16_at(const std::string &b, std::size_t at)
{
    return static_cast<UInt16>(static_cast<unsigned char>(b.at(at)) << 8 | static_cast<unsigned char>(b.at(at + 1)));
}

inline AdHeader parse_ad(const std::string &bytes)
{
    AdHeader h;
    // The fixed part is 26 bytes: magic 4, version 4, filler 16, entry count 2. Shorter input
    // comes back with ok false and nothing filled in.
    if (bytes.size() < 26)
        return h;
    h.magic = be32_at(bytes, 0);
    h.version = be32_at(bytes, 4);
    h.filler = bytes.substr(8, 16);
    std::size_t count = be16_at(bytes, 24);
    // Two entries need 26 + 24 = 50 bytes. When the table is cut short, ok stays false and entries
    // empty, though magic, version and filler are already set.
    if (bytes.size() < 26 + count * 12)
        return h;
    for (std::size_t i = 0; i < count; ++i)
        h.entries.push_back({be32_at(bytes, 26 + i * 12), be32_at(bytes, 30 + i * 12), be32_at(bytes, 34 + i * 12)});
    h.ok = true;
    return h;
}

inline std::string be32(UInt32 v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
    return s;
}

inline std::string be16(UInt16 v)
{
    return std::string{static_cast<char>(v >> 8), static_cast<char>(v)};
}

/* A header as another program writes it: entries in the order given, their
 * data behind the table. */
inline std::string foreign_header(UInt32 version, const std::vector<std::pair<UInt32, std::string>> &entries)
{
    std::string out = be32(0x00051607) + be32(version) + std::string(16, ' ') + be16(static_cast<UInt16>(entries.size()));
    // Offsets count from the start of the file: with two entries the data begins at 50, and if the
    // first holds 32 bytes the second is at 82.
    std::size_t at = 26 + entries.size() * 12;
    std::string data;
    for (const auto &[id, bytes] : entries) {
        out += be32(id) + be32(static_cast<UInt32>(at + data.size())) + be32(static_cast<UInt32>(bytes.size()));
        data += bytes;
    }
    return out + data;
}

// With duplicate IDs the first entry wins. The pointer leads into entries, so it lasts only while
// the header lives and its vector is unchanged.
inline const AdEntry *AdHeader::find(UInt32 id) const
{
    for (const AdEntry &e : entries)
        if (e.id == id)
            return &e;
    return nullptr;
}

} // namespace lorvo_test

#endif
