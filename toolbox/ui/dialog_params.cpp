/* The parameter strings ^0 to ^3 of dialog and alert texts: ParamText and
 * their resolution in an item's text. */
#include "toolbox/ui/dialog_internal.h"

#include <mac/Memory.h>

#include <cstring>
#include <string>

namespace {

Handle da_strings[4] = {nullptr, nullptr, nullptr, nullptr};

/* A text may not grow past what TextEdit can hold; what would is cut. */
constexpr std::size_t kMaxResolved = 32767;

/* Every caret followed by the digit of slot in text becomes with (which has
 * had the same two characters removed first). */
void replace_all(std::string &text, char digit, const std::string &with)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '^' && i + 1 < text.size() && text[i + 1] == digit) {
            out += with;
            ++i;
        } else {
            out += text[i];
        }
        if (out.size() > kMaxResolved) {
            out.resize(kMaxResolved);
            break;
        }
    }
    text.swap(out);
}

std::string param_string(int i)
{
    Handle h = da_strings[i];
    if (!h || !*h || GetHandleSize(h) < 1)
        return {};
    const auto *p = reinterpret_cast<const UInt8 *>(*h);
    const std::size_t n = std::min<std::size_t>(p[0], static_cast<std::size_t>(GetHandleSize(h)) - 1);
    std::string s(reinterpret_cast<const char *>(p + 1), n);
    const char own[3] = {'^', static_cast<char>('0' + i), 0};
    for (std::size_t at; (at = s.find(own)) != std::string::npos;)
        s.erase(at, 2);
    return s;
}

} // namespace

Handle *lg_dialog_dastrings()
{
    return da_strings;
}

void lg_dialog_paramtext(ConstStr255Param s0, ConstStr255Param s1, ConstStr255Param s2, ConstStr255Param s3)
{
    const ConstStr255Param given[4] = {s0, s1, s2, s3};
    for (int i = 0; i < 4; ++i) {
        if (!given[i])
            continue;
        Handle h = NewHandle(given[i][0] + 1);
        if (!h)
            continue; /* the old string stays rather than a hole */
        std::memcpy(*h, given[i], given[i][0] + 1u);
        if (da_strings[i])
            DisposeHandle(da_strings[i]);
        da_strings[i] = h;
    }
}

Handle lg_dialog_resolve_bytes(const UInt8 *bytes, std::size_t length)
{
    std::string text(reinterpret_cast<const char *>(bytes), bytes ? length : 0);
    for (int pass = 1; pass <= 4; ++pass) {
        for (int i = 0; i < 4; ++i)
            replace_all(text, static_cast<char>('0' + i), pass < 4 ? param_string(i) : std::string());
        if (text.find('^') == std::string::npos)
            break;
    }
    Handle h = NewHandle(static_cast<Size>(text.size()));
    if (h && !text.empty())
        std::memcpy(*h, text.data(), text.size());
    return h;
}

Handle lg_dialog_resolve_text_params(Handle text)
{
    if (!text || !*text)
        return lg_dialog_resolve_bytes(nullptr, 0);
    const SignedByte state = HGetState(text);
    HLock(text);
    Handle h = lg_dialog_resolve_bytes(reinterpret_cast<const UInt8 *>(*text), static_cast<std::size_t>(GetHandleSize(text)));
    HSetState(text, state);
    return h;
}
