/* Shared by the dialog suites: Pascal strings for calls, and item lists in
 * the resource form, built from their fields. */
#ifndef LORVO_TESTS_UI_DIALOG_TEST_SUPPORT_H
#define LORVO_TESTS_UI_DIALOG_TEST_SUPPORT_H

#include <mac/MacTypes.h>
#include <mac/Memory.h>

#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {

/* A Pascal string kept alive for the call. */
struct P {
    unsigned char bytes[256];
    explicit P(const std::string &s)
    {
        bytes[0] = static_cast<unsigned char>(s.size());
        std::memcpy(bytes + 1, s.data(), s.size());
    }
    operator const unsigned char *() const { return bytes; }
};

/* One item of the resource form. */
struct RItem {
    SInt16 top, left, bottom, right;
    UInt8 type;
    std::string data;
};

inline void put_be16(std::vector<UInt8> &out, int v)
{
    out.push_back(static_cast<UInt8>((v >> 8) & 0xFF));
    out.push_back(static_cast<UInt8>(v & 0xFF));
}

inline std::vector<UInt8> ditl_bytes(const std::vector<RItem> &items, bool pad_last = true)
{
    std::vector<UInt8> out;
    put_be16(out, static_cast<int>(items.size()) - 1);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const RItem &it = items[i];
        /* The handle slot holds rubbish in a resource: it is never read. */
        out.insert(out.end(), {0xDE, 0xAD, 0xBE, 0xEF});
        put_be16(out, it.top);
        put_be16(out, it.left);
        put_be16(out, it.bottom);
        put_be16(out, it.right);
        out.push_back(it.type);
        out.push_back(static_cast<UInt8>(it.data.size()));
        out.insert(out.end(), it.data.begin(), it.data.end());
        if ((it.data.size() & 1) && (pad_last || i + 1 < items.size()))
            out.push_back(0);
    }
    return out;
}

inline Handle handle_of(const std::vector<UInt8> &bytes)
{
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

inline std::string text_of(Handle h)
{
    return h ? std::string(*h, static_cast<std::size_t>(GetHandleSize(h))) : std::string("<nil>");
}

} // namespace lorvo_test

#endif
