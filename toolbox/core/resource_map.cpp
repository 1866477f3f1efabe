/*
 * Checks, builds and walks resource-file images held in memory. Both ends of a file must agree on
 * one layout: 256 bytes of header area, then the data, then the map, with no gaps. The reading
 * path runs from the header check to the map check and only then to the accessors, which test no
 * bounds themselves; a resource's data extent is tested separately, one reference at a time. The
 * writing path gathers names, data, references and type entries in separate buffers and joins them
 * once every limit has passed. There is no shared state, so a call depends on its arguments alone.
 */
#include "toolbox/core/resource_map.h"

#include <algorithm>
#include <map>
#include <utility>

namespace lg {

namespace {

// The checks and resfile_parse give this one code for each failure, so the result does not tell a
// caller which test failed.
constexpr OSErr kMapReadErr = -199;

/* Signed 32-bit figures of the header must not be negative. */
constexpr std::uint32_t kSignedLimit = 0x7FFFFFFF;

} // namespace

// Needs 16 readable bytes. It serves both the start of a file and the start of a map, since the
// map opens with a copy of the same four words.
ResFileHeader resfile_header(const UInt8 *bytes)
{
    return {be32(bytes), be32(bytes + 4), be32(bytes + 8), be32(bytes + 12)};
}

void resfile_put_header(UInt8 *bytes, const ResFileHeader &h)
{
    put_be32(bytes, h.data_offset);
    put_be32(bytes + 4, h.map_offset);
    put_be32(bytes + 8, h.data_length);
    put_be32(bytes + 12, h.map_length);
}

// The tests build on each other: the offset and length limits come first, so that the last sum is
// made from bounded figures.
OSErr resfile_check_header(const ResFileHeader &h, std::uint64_t fork_length)
{
    if (h.data_offset != kResDataStart)
        return kMapReadErr;
    // With both lengths capped, map_offset can still reach 0x800000FF, and adding a map_length of
    // 0x7FFFFFFF passes 32 bits; hence the sum compared with fork_length is made in 64 bits.
    if (h.data_length > kSignedLimit || h.map_length > kSignedLimit)
        return kMapReadErr;
    if (static_cast<std::uint64_t>(h.map_offset) != std::uint64_t{kResDataStart} + h.data_length)
        return kMapReadErr;
    if (h.map_length < kResEmptyMapSize)
        return kMapReadErr;
    /* The map must lie inside the fork: a length word in the header is never
     * trusted to size an allocation or a read on its own. */
    if (std::uint64_t{h.map_offset} + h.map_length > fork_length)
        return kMapReadErr;
    return noErr;
}

// Works from the outside in: header copy, name list position, type count, reference lists, then
// names. Each step bounds the reads of the next, so the order matters. Data offsets are not looked
// at here; resfile_check_extent judges them per resource, and one bad offset does not condemn the
// map.
OSErr resmap_check(const UInt8 *map, std::size_t map_length)
{
    if (!map || map_length < kResEmptyMapSize || map_length > kSignedLimit)
        return kMapReadErr;
    const ResFileHeader h = resfile_header(map);
    if (h.data_offset != kResDataStart || h.data_length > kSignedLimit)
        return kMapReadErr;
    if (std::uint64_t{h.map_offset} != std::uint64_t{kResDataStart} + h.data_length)
        return kMapReadErr;
    // Exact equality is required: the names are bounded by map_length below, so a longer buffer
    // would let them run past the map's real end.
    if (h.map_length != map_length)
        return kMapReadErr;
    if (be16(map + kResMapTypeListOffset) != kResTypeListOffset)
        return kMapReadErr;

    const std::size_t name_list = be16(map + kResMapNameListOffset);
    // The lower limit of 30 keeps the subtraction for lists_size from wrapping; its smallest
    // result is 2, just the count word.
    if (name_list < kResMapTypes || name_list > map_length)
        return kMapReadErr;
    // Read as signed, so the word 0xFFFF is -1 and means a map with no types.
    const int n = static_cast<SInt16>(be16(map + kResMapTypeCount)); /* types minus one */
    if (n < -1 || n > kResMaxTypes - 1)
        return kMapReadErr;
    const std::size_t types = static_cast<std::size_t>(n + 1);
    /* The type list (count word and entries), relative to its own start. */
    const std::size_t type_list_size = 2 + kResTypeEntrySize * types;
    const std::size_t lists_size = name_list - kResTypeListOffset;
    if (type_list_size > lists_size)
        return kMapReadErr;
    const std::size_t refs_size = lists_size - type_list_size;
    if (refs_size % kResRefEntrySize != 0)
        return kMapReadErr;
    // The number of references comes from the space between the type entries and the name list,
    // not from the types' own counts; the walk over the lists below proves that the two agree.
    const std::size_t refs = refs_size / kResRefEntrySize;
    if (refs > static_cast<std::size_t>(kResMaxRefs))
        return kMapReadErr;

    /* The reference lists lie end to end in the order of their offsets,
     * starting right after the type entries and ending at the name list. */
    std::vector<std::pair<std::size_t, std::size_t>> lists; /* offset, count */
    lists.reserve(types);
    for (std::size_t t = 0; t < types; ++t) {
        const std::size_t pos = resmap_type_pos(static_cast<int>(t));
        // A count word of 0xFFFF gives an empty list, which takes no room; lower signed values are
        // refused.
        const int count = static_cast<SInt16>(be16(map + pos + 4)) + 1;
        if (count < 0)
            return kMapReadErr;
        lists.emplace_back(be16(map + pos + 6), static_cast<std::size_t>(count));
    }
    // Sorting by offset lets the lists lie in another order than their type entries.
    std::stable_sort(lists.begin(), lists.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    // For two types with 3 and 1 references the type list takes 2 + 16 = 18 bytes, so the lists
    // must start at 18 and 18 + 36 = 54 and end at 66, which puts the name list at 28 + 66 = 94.
    std::size_t expected = type_list_size;
    for (const auto &[offset, count] : lists) {
        if (offset != expected)
            return kMapReadErr;
        expected += kResRefEntrySize * count;
    }
    if (expected != lists_size)
        return kMapReadErr;

    /* Every name lies whole inside the name list, and (as the names of a map
     * written by the Resource Manager never overlap) their total does too. */
    const std::size_t names_size = map_length - name_list;
    /* The names used, marked by their offsets: shared ones count once. */
    std::vector<UInt8> named(names_size, 0);
    std::size_t total = 0;
    const UInt8 *ref = map + kResTypeListOffset + type_list_size;
    const UInt8 *names = map + name_list;
    for (std::size_t r = 0; r < refs; ++r, ref += kResRefEntrySize) {
        const std::size_t offset = be16(ref + 2);
        if (offset == kResNoName)
            continue;
        // Must come before the length byte is read, as that byte itself has to lie inside the name
        // list.
        if (offset >= names_size)
            return kMapReadErr;
        const std::size_t length = names[offset];
        if (offset + 1 + length > names_size)
            return kMapReadErr;
        total += named[offset] ? 0 : 1 + length;
        named[offset] = 1;
    }
    if (total > names_size)
        return kMapReadErr;
    return noErr;
}

// The sum may equal data_length: with 10 bytes of data, offset 6 passes because an empty resource
// still fits there, and 7 fails. The marker kResNoData is refused however large the data area is.
OSErr resfile_check_data_offset(std::uint32_t data_offset, std::uint32_t data_length)
{
    if (data_offset == kResNoData || std::uint64_t{data_offset} + 4 > data_length)
        return kMapReadErr;
    return noErr;
}

OSErr resfile_check_extent(std::uint32_t data_offset, std::uint32_t data_length, std::uint32_t length_word)
{
    if (resfile_check_data_offset(data_offset, data_length) != noErr)
        return kMapReadErr;
    // With 10 bytes of data and offset 0, a length of 6 just fits (0 + 4 + 6) and 7 does not.
    if (length_word > kSignedLimit || std::uint64_t{data_offset} + 4 + length_word > data_length)
        return kMapReadErr;
    return noErr;
}

// The result of resfile_build can be ignored, since an empty list reaches none of its limits.
std::vector<UInt8> resfile_empty_fork()
{
    std::vector<UInt8> out;
    resfile_build({}, out, nullptr);
    return out;
}

// Nothing is written to out before all checks have passed, so a failure leaves it as it was. Items
// that share a type and ID are not refused; both are written.
bool resfile_build(const std::vector<ResFileItem> &items, std::vector<UInt8> &out, std::string *error)
{
    auto fail = [&](const std::string &why) {
        if (error)
            *error = why;
        return false;
    };

    /* Types in the order of their first resource. */
    std::vector<ResType> type_order;
    // The map iterates in key order, so type_order is kept beside it to remember which type came
    // first. A type enters both together, so its member list is never empty and its size minus one
    // cannot wrap.
    std::map<ResType, std::vector<std::size_t>> by_type;
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto [it, fresh] = by_type.try_emplace(items[i].type);
        if (fresh)
            type_order.push_back(items[i].type);
        it->second.push_back(i);
    }
    if (type_order.size() > static_cast<std::size_t>(kResMaxTypes))
        return fail("more than 200 resource types");
    if (items.size() > static_cast<std::size_t>(kResMaxRefs))
        return fail("more than 9999 resources");

    const std::size_t types = type_order.size();
    const std::size_t name_list = kResMapTypes + kResTypeEntrySize * types + kResRefEntrySize * items.size();
    // In practice this is stricter than the limit of 9,999: with a single type, 5,458 resources
    // give 30 + 8 + 65,496 = 65,534, and one more is too many.
    if (name_list > kResMaxListOffset)
        return fail("too many resources for the map's 16-bit offsets");

    /* Names and data, in reference order. */
    std::vector<UInt8> names;
    std::vector<UInt8> data;
    std::vector<UInt8> refs;
    refs.reserve(kResRefEntrySize * items.size());
    std::vector<UInt8> type_entries;
    std::size_t ref_index = 0;
    for (ResType type : type_order) {
        const std::vector<std::size_t> &members = by_type[type];
        UInt8 entry[kResTypeEntrySize];
        put_be32(entry, type);
        put_be16(entry + 4, static_cast<std::uint16_t>(members.size() - 1));
        // ref_index counts references across all earlier types, so each list starts where the
        // previous one ended.
        put_be16(entry + 6, static_cast<std::uint16_t>(2 + kResTypeEntrySize * types + kResRefEntrySize * ref_index));
        type_entries.insert(type_entries.end(), entry, entry + sizeof entry);
        for (std::size_t i : members) {
            const ResFileItem &item = items[i];
            UInt8 ref[kResRefEntrySize] = {};
            put_be16(ref, static_cast<std::uint16_t>(item.id));
            if (item.has_name) {
                if (item.name.size() > 255)
                    return fail("a resource name longer than 255 characters");
                // An offset of 0xFFFF would read back as "no name", so a name may start at 0xFFFE
                // at the latest.
                if (names.size() >= kResNoName)
                    return fail("the names do not fit the map's 16-bit offsets");
                put_be16(ref + 2, static_cast<std::uint16_t>(names.size()));
                names.push_back(static_cast<UInt8>(item.name.size()));
                names.insert(names.end(), item.name.begin(), item.name.end());
            } else {
                put_be16(ref + 2, kResNoName);
            }
            ref[4] = item.attrs;
            // Tests only where the resource starts; its bytes may run beyond the 24-bit range. The
            // greatest value is refused too, because it is kResNoData.
            if (data.size() >= kResMaxDataOffset)
                return fail("the resource data do not fit the map's 24-bit offsets");
            if (item.data.size() > kSignedLimit - 4 - data.size())
                return fail("the resource data are too large");
            ref[5] = static_cast<UInt8>(data.size() >> 16);
            ref[6] = static_cast<UInt8>(data.size() >> 8);
            ref[7] = static_cast<UInt8>(data.size());
            UInt8 length[4];
            put_be32(length, static_cast<std::uint32_t>(item.data.size()));
            data.insert(data.end(), length, length + 4);
            data.insert(data.end(), item.data.begin(), item.data.end());
            refs.insert(refs.end(), ref, ref + sizeof ref);
            ++ref_index;
        }
    }
    // The test inside the loop sees only where a name starts, so the end of the last one is
    // checked here.
    if (names.size() > kResMaxListOffset + 1)
        return fail("the names do not fit the map's 16-bit offsets");
    if (data.size() > kSignedLimit - kResDataStart - name_list - names.size())
        return fail("the resource file would be too large");

    const std::size_t map_length = name_list + names.size();
    ResFileHeader h;
    h.data_offset = kResDataStart;
    h.data_length = static_cast<std::uint32_t>(data.size());
    h.map_offset = kResDataStart + h.data_length;
    h.map_length = static_cast<std::uint32_t>(map_length);

    // The zero fill supplies the reserved bytes of the file header and the map fields not set
    // below.
    out.assign(kResDataStart + data.size() + map_length, 0);
    resfile_put_header(out.data(), h);
    std::copy(data.begin(), data.end(), out.begin() + kResDataStart);
    UInt8 *map = out.data() + h.map_offset;
    resfile_put_header(map, h);
    /* Next map, reference number and attributes stay zero. */
    put_be16(map + kResMapTypeListOffset, kResTypeListOffset);
    put_be16(map + kResMapNameListOffset, static_cast<std::uint16_t>(name_list));
    // Without types the subtraction wraps and the cast leaves 0xFFFF, which resmap_check reads as
    // -1.
    put_be16(map + kResMapTypeCount, static_cast<std::uint16_t>(types - 1));
    std::copy(type_entries.begin(), type_entries.end(), map + kResMapTypes);
    std::copy(refs.begin(), refs.end(), map + kResMapTypes + type_entries.size());
    std::copy(names.begin(), names.end(), map + name_list);
    return true;
}

// The entries' data pointers lead into image, which must therefore outlive them; the names are
// copied.
OSErr resfile_parse(const UInt8 *image, std::size_t length, std::vector<ResFileEntry> &out)
{
    out.clear();
    if (!image || length < kResHeaderSize)
        return kMapReadErr;
    const ResFileHeader h = resfile_header(image);
    if (OSErr err = resfile_check_header(h, length))
        return err;
    const UInt8 *map = image + h.map_offset;
    // The retry changes only a private copy, and image stays untouched. If the copy passes, the
    // original map can be walked, because the accessors used below read nothing in its first 16
    // bytes and the data length is taken from h.
    if (OSErr err = resmap_check(map, h.map_length)) {
        /* The map's own copy of the header may differ from the file's; the
         * Resource Manager replaces it with the file's before checking. */
        std::vector<UInt8> copy(map, map + h.map_length);
        resfile_put_header(copy.data(), h);
        if (resmap_check(copy.data(), copy.size()) != noErr)
            return err;
    }
    const UInt8 *data = image + kResDataStart;
    const std::size_t name_list = resmap_name_list(map);
    const int types = resmap_type_count(map);
    for (int t = 0; t < types; ++t) {
        const std::size_t type_pos = resmap_type_pos(t);
        const ResType type = resmap_type_at(map, type_pos);
        const std::size_t first = resmap_type_first_ref(map, type_pos);
        const int count = resmap_type_refs(map, type_pos);
        for (int r = 0; r < count; ++r) {
            const std::size_t pos = first + kResRefEntrySize * static_cast<std::size_t>(r);
            ResFileEntry e{};
            e.type = type;
            e.id = resmap_ref_id(map, pos);
            e.attrs = resmap_ref_attrs(map, pos);
            const std::uint16_t name = resmap_ref_name_offset(map, pos);
            if (name != kResNoName) {
                e.has_name = true;
                const UInt8 *p = map + name_list + name;
                e.name.assign(reinterpret_cast<const char *>(p + 1), p[0]);
            }
            e.data_offset = resmap_ref_data_offset(map, pos);
            // Two steps are needed: the length word may be read only once its four bytes are known
            // to lie in the data area. If either fails, the entry keeps its zeroed data fields and
            // the walk goes on.
            if (resfile_check_data_offset(e.data_offset, h.data_length) == noErr) {
                const std::uint32_t size = be32(data + e.data_offset);
                if (resfile_check_extent(e.data_offset, h.data_length, size) == noErr) {
                    e.data_valid = true;
                    e.data_size = size;
                    e.data = data + e.data_offset + 4;
                }
            }
            out.push_back(std::move(e));
        }
    }
    return noErr;
}

} // namespace lg
