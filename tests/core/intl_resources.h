/* The System file's international resources laid out byte for byte in their
 * big-endian formats, with the U.S. values, and a System file in memory made
 * of the resources a test gives: the Script Manager's and the OS utilities'
 * tests read them through the real Resource Manager, as the system does. */
#ifndef LORVO_TESTS_CORE_INTL_RESOURCES_H
#define LORVO_TESTS_CORE_INTL_RESOURCES_H

#include "tests/common/test_support.h"

#include <mac/MacTypes.h>

#include <cstdint>
#include <map>
#include <memory>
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

/* The resources a test offers, by type and ID, laid out as a resource file,
 * opened by the File Manager in memory on a boot volume of its own (as
 * start-up opens the program's images) and made the System map of the real
 * Resource Manager. Once installed, every change opens the file anew: the
 * handles of the previous one are gone with it. */
class SystemResources {
public:
    struct Entry {
        Bytes bytes;
        std::string name;
    };
    std::map<std::pair<OSType, SInt16>, Entry> entries;
    /* The GetResource calls, in order, seen on their way to the Resource
     * Manager's own handler. */
    std::vector<std::pair<OSType, SInt16>> asked;

    void add(OSType type, SInt16 id, Bytes bytes, std::string name = "");
    void remove(OSType type, SInt16 id);
    /* Every U.S. resource above. */
    void add_us_system();
    /* Mounts the volume, opens the file and puts the GetResource spy in its
     * slot (the caller's fixture puts the trap tables back). */
    void install();
    /* Closes every map, lets the volume go and forgets the resources. */
    void uninstall();
    SInt16 ref() const { return ref_; }
    ~SystemResources();

private:
    void open();
    std::unique_ptr<TempDir> volume_;
    std::vector<UInt8> fork_;
    SInt16 ref_ = 0;
};

SystemResources &system_resources();

} // namespace lorvo_test

#endif
