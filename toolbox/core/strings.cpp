/* Pascal and C strings, interned Pascal strings, and the registry of native
 * procedures behind Mac procedure pointers. */
#include "toolbox/core/base.h"

#include "toolbox/core/bigendian.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::size_t kPascalMax = 255;

} // namespace

/* ---- Pascal strings ------------------------------------------------- */

char *lg_base_p2cstr(unsigned char *s)
{
    if (!s)
        return nullptr;
    std::size_t n = s[0];
    std::memmove(s, s + 1, n);
    s[n] = '\0';
    return reinterpret_cast<char *>(s);
}

unsigned char *lg_base_plstrcat(unsigned char *d, const unsigned char *s)
{
    std::size_t have = d[0];
    std::size_t add = s[0];
    if (have + add > kPascalMax)
        add = kPascalMax - have;
    std::memmove(d + 1 + have, s + 1, add);
    d[0] = static_cast<unsigned char>(have + add);
    return d;
}

const unsigned char *lg_base_plstrchr(const unsigned char *s, unsigned char c)
{
    if (!s)
        return nullptr;
    for (std::size_t i = 1; i <= s[0]; ++i)
        if (s[i] == c)
            return s + i;
    return nullptr;
}

int lg_base_plstrcmp(const unsigned char *a, const unsigned char *b)
{
    if (!a || !b)
        lg_error("strpcmp:  NULL pointer!");
    std::size_t common = a[0] < b[0] ? a[0] : b[0];
    for (std::size_t i = 1; i <= common; ++i)
        if (a[i] != b[i])
            return static_cast<int>(a[i]) - static_cast<int>(b[i]);
    if (a[0] < b[0])
        return -1;
    return a[0] > b[0] ? 1 : 0;
}

int lg_base_plstrncmp(const unsigned char *a, const unsigned char *b, int n)
{
    if (!a || !b)
        lg_error("strpncmp:  NULL pointer!");
    std::size_t limit = n > 0 ? static_cast<std::size_t>(n) : 0;
    if (a[0] < limit)
        limit = a[0];
    if (b[0] < limit)
        limit = b[0];
    for (std::size_t i = 1; i <= limit; ++i)
        if (a[i] != b[i])
            return static_cast<int>(a[i]) - static_cast<int>(b[i]);
    return 0;
}

unsigned char *lg_base_plstrcpy(unsigned char *d, const unsigned char *s)
{
    std::memmove(d, s, static_cast<std::size_t>(s[0]) + 1);
    return d;
}

unsigned char *lg_base_plstrncpy(unsigned char *d, const unsigned char *s, int n)
{
    std::size_t len = s[0];
    if (n < 0)
        n = 0;
    if (static_cast<std::size_t>(n) < len)
        len = static_cast<std::size_t>(n);
    std::memmove(d + 1, s + 1, len);
    d[0] = static_cast<unsigned char>(len);
    return d;
}

int lg_base_plstrlen(const unsigned char *s)
{
    return s ? s[0] : 0;
}

/* A Unix name can be longer than any Mac name: the conversion keeps what
 * fits rather than stopping the program. */
unsigned char *lg_base_strc2p(const char *c, unsigned char *d)
{
    std::size_t n = c ? strnlen(c, kPascalMax) : 0;
    if (n)
        std::memmove(d + 1, c, n);
    d[0] = static_cast<unsigned char>(n);
    return d;
}

bool lg_base_cstr_fits_pascal(const char *c)
{
    return !c || strnlen(c, kPascalMax + 1) <= kPascalMax;
}

char *lg_base_strp2c(const unsigned char *s, char *c)
{
    if (!s) {
        c[0] = '\0';
        return c;
    }
    std::size_t n = s[0];
    std::memmove(c, s + 1, n);
    for (std::size_t i = 0; i < n; ++i)
        if (c[i] == '\0')
            c[i] = '\x01';
    c[n] = '\0';
    return c;
}

unsigned char *lg_base_strpdup(const unsigned char *s)
{
    if (!s)
        return nullptr;
    std::size_t size = static_cast<std::size_t>(s[0]) + 1;
    unsigned char *d = static_cast<unsigned char *>(std::malloc(size));
    if (d)
        std::memcpy(d, s, size);
    return d;
}

char *lg_base_strcdup(const char *c)
{
    return c ? strdup(c) : nullptr;
}

/* ---- Interned Pascal strings ---------------------------------------- */

namespace {

constexpr UInt32 kInternBuckets = 101;

/* A node and its Pascal string are one allocation, the text right after
 * the node. */
struct InternNode {
    InternNode *next;
    unsigned char *text;
};

InternNode *intern_buckets[kInternBuckets];

} // namespace

const unsigned char *lg_darudivo_passtr(const char *c)
{
    if (!c)
        return nullptr;
    UInt32 h = 0;
    for (const char *p = c; *p; ++p)
        h = 4 * h + static_cast<UInt32>(static_cast<SInt32>(static_cast<signed char>(*p)));
    std::size_t len = strnlen(c, kPascalMax);
    InternNode **bucket = &intern_buckets[h % kInternBuckets];
    for (InternNode *n = *bucket; n; n = n->next)
        if (n->text[0] == len && std::memcmp(n->text + 1, c, len) == 0)
            return n->text;
    InternNode *n = static_cast<InternNode *>(std::malloc(sizeof(InternNode) + len + 1));
    if (!n)
        return nullptr;
    n->text = reinterpret_cast<unsigned char *>(n + 1);
    n->text[0] = static_cast<unsigned char>(len);
    std::memcpy(n->text + 1, c, len);
    n->next = *bucket;
    *bucket = n;
    return n->text;
}

/* ---- Native procedures behind Mac procedure pointers ---------------- */

/* Mac code holds procedure pointers as 68k jump stubs: 0x4EF9 and a 32-bit
 * target. On a 64-bit host a native address does not fit there, so the
 * target is an index into this registry, starting above 0xFFE so that the
 * stub is never mistaken for the glue form whose real target follows. */

namespace {

constexpr UInt16 kJumpOpcode = 0x4EF9;
constexpr UInt32 kGlueLimit = 0xFFE;

struct ProcRegistry {
    std::mutex lock;
    std::vector<ProcPtr> procs;
    std::unordered_map<ProcPtr, UInt32> index_of;
};

ProcRegistry &registry()
{
    static ProcRegistry *r = new ProcRegistry; /* lives for the whole run */
    return *r;
}

} // namespace

UInt32 lg_base_register_proc(ProcPtr proc)
{
    ProcRegistry &r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    auto found = r.index_of.find(proc);
    if (found != r.index_of.end())
        return found->second;
    UInt32 index = kLgProcIndexBase + static_cast<UInt32>(r.procs.size());
    r.procs.push_back(proc);
    r.index_of.emplace(proc, index);
    return index;
}

void lg_base_make_proc_stub(unsigned char stub[6], ProcPtr proc)
{
    lg::put_be16(stub, kJumpOpcode);
    lg::put_be32(stub + 2, lg_base_register_proc(proc));
}

ProcPtr lg_base_check_mac_proc_ptr(ProcPtr p)
{
    if (!p)
        return p;
    const unsigned char *code = reinterpret_cast<const unsigned char *>(p);
    if (lg::be16(code) != kJumpOpcode)
        return p;
    UInt32 target = lg::be32(code + 2);
    if (target <= kGlueLimit)
        target = lg::be32(code + 4);
    ProcRegistry &r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    if (target < kLgProcIndexBase || target - kLgProcIndexBase >= r.procs.size())
        return p;
    return r.procs[target - kLgProcIndexBase];
}
