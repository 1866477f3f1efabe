/* Files as the File Manager sees them, for the suites of the file desk
 * accessories: made on any mounted volume with both forks, Finder
 * information, dates and lock, read back whole, and compared. */
#ifndef LORVO_TESTS_UI_DESK_FILES_SUPPORT_H
#define LORVO_TESTS_UI_DESK_FILES_SUPPORT_H

#include <mac/Files.h>
#include <mac/MacTypes.h>

#include <cstring>
#include <string>

namespace lorvo_test {

/* A Pascal string of a text, for the calls that take one. */
struct P {
    Str255 s{};
    explicit P(const std::string &t)
    {
        s[0] = static_cast<UInt8>(t.size());
        std::memcpy(s + 1, t.data(), t.size());
    }
    operator StringPtr() { return s; }
};

constexpr OSType four_cc(const char (&s)[5])
{
    return static_cast<OSType>(static_cast<UInt8>(s[0])) << 24 | static_cast<OSType>(static_cast<UInt8>(s[1])) << 16 |
           static_cast<OSType>(static_cast<UInt8>(s[2])) << 8 | static_cast<OSType>(static_cast<UInt8>(s[3]));
}

/* What a file is made of. */
struct MacFile {
    std::string data, rsrc;
    OSType type = 0, creator = 0;
    UInt16 flags = 0;
    UInt32 created = 0, modified = 0;
    bool locked = false;
};

/* Makes the file in the folder (a test failure when it cannot). */
void mac_make(SInt16 v, SInt32 dir, const std::string &name, const MacFile &f);
/* Reads it back whole. */
MacFile mac_read(SInt16 v, SInt32 dir, const std::string &name);
/* Expects the two alike in every part. */
void mac_expect_same(const MacFile &a, const MacFile &b, const std::string &what);
/* The directory ID of a folder. */
SInt32 mac_folder_id(SInt16 v, SInt32 parent, const std::string &name);

} // namespace lorvo_test

#endif
