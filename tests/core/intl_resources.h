/* The System file's international resources laid out byte for byte in their
 * big-endian formats, with the U.S. values, and a stand-in Resource Manager
 * that answers them from handles: the Script Manager's tests read them
 * through the Resource Manager's slots, as the system does. */
#ifndef LORVO_TESTS_CORE_INTL_RESOURCES_H
#define LORVO_TESTS_CORE_INTL_RESOURCES_H

#include <mac/MacTypes.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lorvo_test {

using Bytes = std::vector<std::uint8_t>;

/* 'itlc' 0, 'itlb' 0 ("Roman"), 'itl0' 0, 'itl1' 0, 'itl2' 0, 'itl4' 0 and
 * 'KCHR' 0. */
Bytes us_itlc();
Bytes us_itlb();
Bytes us_itl0();
Bytes us_itl1();
Bytes us_itl2();
Bytes us_itl4();
Bytes us_kchr();

/* The number of character classes of us_itl2 and the class of a byte. */
int itl2_class_count();
int itl2_class_of(unsigned char c);

constexpr OSType four_char(const char (&s)[5])
{
    return (static_cast<OSType>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<OSType>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<OSType>(static_cast<unsigned char>(s[2])) << 8) |
           static_cast<OSType>(static_cast<unsigned char>(s[3]));
}

/* The resources a test offers, by type and ID; each becomes a handle the
 * first time it is asked for. GetResource of a missing one answers nil and
 * leaves -192 for ResError. */
struct FakeResources {
    struct Entry {
        Bytes bytes;
        std::string name;
        Handle handle = nullptr;
    };
    std::map<std::pair<OSType, SInt16>, Entry> entries;
    std::vector<std::pair<OSType, SInt16>> asked; /* GetResource calls, in order */
    SInt16 error = 0;

    void add(OSType type, SInt16 id, Bytes bytes, std::string name = "");
    void remove(OSType type, SInt16 id);
    /* Every U.S. resource above. */
    void add_us_system();
    /* Patches GetResource, CountResources, GetIndResource, GetResInfo,
     * LoadResource and ResError, and GetPort (no port) and GetFNum (Chicago
     * is 0, anything else 3). */
    void install();
    ~FakeResources();
};

FakeResources &fake_resources();

} // namespace lorvo_test

#endif
