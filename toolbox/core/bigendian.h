/* Big-endian access for Mac data at the boundaries (resource data, forks,
 * side files, HFS structures, the wire). Native records never hold these
 * types; they are decoded into native records and encoded back. */
#ifndef LORVO_CORE_BIGENDIAN_H
#define LORVO_CORE_BIGENDIAN_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace lg {

template <typename T>
constexpr T be_load(const void *p) noexcept
{
    static_assert(std::is_integral_v<T>, "integers only");
    const unsigned char *b = static_cast<const unsigned char *>(p);
    std::make_unsigned_t<T> v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v = static_cast<std::make_unsigned_t<T>>((v << 8) | b[i]);
    return static_cast<T>(v);
}

template <typename T>
constexpr void be_store(void *p, T value) noexcept
{
    static_assert(std::is_integral_v<T>, "integers only");
    unsigned char *b = static_cast<unsigned char *>(p);
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = sizeof(T); i-- > 0;) {
        b[i] = static_cast<unsigned char>(v & 0xFF);
        v = static_cast<std::make_unsigned_t<T>>(v >> 8);
    }
}

inline std::uint16_t be16(const void *p) noexcept { return be_load<std::uint16_t>(p); }
inline std::uint32_t be32(const void *p) noexcept { return be_load<std::uint32_t>(p); }
inline void put_be16(void *p, std::uint16_t v) noexcept { be_store(p, v); }
inline void put_be32(void *p, std::uint32_t v) noexcept { be_store(p, v); }

/* A big-endian integer as stored in a Mac record: used only inside the
 * definitions of on-disk and on-wire layouts. */
template <typename T>
class BE {
    static_assert(std::is_integral_v<T>, "integers only");
    unsigned char bytes_[sizeof(T)];

public:
    BE() noexcept : bytes_{} {}
    BE(T v) noexcept { be_store(bytes_, v); }
    operator T() const noexcept { return be_load<T>(bytes_); }
    T get() const noexcept { return be_load<T>(bytes_); }
    BE &operator=(T v) noexcept
    {
        be_store(bytes_, v);
        return *this;
    }
};

static_assert(sizeof(BE<std::uint32_t>) == 4 && alignof(BE<std::uint32_t>) == 1);
static_assert(sizeof(BE<std::int16_t>) == 2 && alignof(BE<std::int16_t>) == 1);

/* A declared layout (a record of BE fields and byte arrays, no padding)
 * read from or written to the bytes at p: the layout is copied, never laid
 * over the bytes, so p needs no alignment. */
template <typename Layout>
Layout load(const void *p) noexcept
{
    static_assert(std::is_trivially_copyable_v<Layout> && alignof(Layout) == 1, "a packed layout of bytes");
    Layout l;
    std::memcpy(&l, p, sizeof l);
    return l;
}

template <typename Layout>
void store(void *p, const Layout &l) noexcept
{
    static_assert(std::is_trivially_copyable_v<Layout> && alignof(Layout) == 1, "a packed layout of bytes");
    std::memcpy(p, &l, sizeof l);
}

/* Changes the layout at p in place: read, changed by f, written back. */
template <typename Layout, typename F>
void update(void *p, F f)
{
    Layout l = load<Layout>(p);
    f(l);
    store(p, l);
}

} // namespace lg

#endif
