/* What the kernel says of the mapping that holds an address: for the tests
 * of where the allocators place their blocks. */
#ifndef LORVO_TESTS_CORE_MAPPING_FLAGS_H
#define LORVO_TESTS_CORE_MAPPING_FLAGS_H

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace lorvo_test {

/* The flags of the mapping that holds p, as /proc/self/smaps shows them;
 * empty when no mapping of the process holds it. */
inline std::string mapping_flags(const void *p)
{
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        unsigned long begin = 0, end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2 && line.find(':') > line.find(' ')) {
            inside = a >= begin && a < end;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line.substr(8);
    }
    return {};
}

/* Whether that mapping was advised as huge pages. */
inline bool advised_huge(const void *p)
{
    std::istringstream flags(mapping_flags(p));
    std::string flag;
    while (flags >> flag)
        if (flag == "hg")
            return true;
    return false;
}

} // namespace lorvo_test

#endif
