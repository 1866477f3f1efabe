/* The Macintosh resource-file format: the file header, the map and its type
 * and reference lists, the checks a map must pass before anything reads
 * through it, the empty fork, and a writer that lays a set of resources out
 * as a complete file image.
 *
 * Everything here works on bytes in the file's own big-endian layout and
 * depends on nothing but the byte-order helpers, so that the resource
 * compiler (a host tool of the build) links it alone. The Resource Manager
 * keeps each open map in exactly this layout and reads its fields through
 * the accessors below; the handles of loaded resources and the link to the
 * next map live in a native structure beside the map, never in these bytes
 * (a pointer does not fit the format's 4-byte slots, and a file must never
 * receive an address).
 *
 * Layout (offsets in bytes, big-endian):
 *   file:  0 data offset (256), 4 map offset, 8 data length, 12 map length,
 *          16..255 reserved (zero), 256.. data (per resource: 4-byte length
 *          and the bytes), then the map.
 *   map:   0 copy of the file header, 16 next map (run time), 20 reference
 *          number (run time), 22 attributes, 24 type list offset (28), 26
 *          name list offset, 28 number of types minus one, 30 type entries
 *          (8 bytes: type, count minus one, reference list offset from the
 *          type list), reference entries (12 bytes: ID, name offset from the
 *          name list or 0xFFFF, attributes, 24-bit data offset, 4 reserved
 *          bytes), name list (Pascal strings). */
#ifndef LORVO_CORE_RESOURCE_MAP_H
#define LORVO_CORE_RESOURCE_MAP_H

#include <mac/MacTypes.h>

#include "toolbox/core/bigendian.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lg {

/* ---- Sizes, offsets and limits ---------------------------------------- */

inline constexpr std::uint32_t kResDataStart = 256;     /* the data area's offset in the file */
inline constexpr std::uint32_t kResHeaderSize = 16;     /* the four header words */
inline constexpr std::uint32_t kResEmptyMapSize = 30;   /* a map without types */
inline constexpr std::uint32_t kResEmptyForkSize = 286; /* 256 + 30 */
inline constexpr std::uint32_t kResTypeEntrySize = 8;
inline constexpr std::uint32_t kResRefEntrySize = 12;
inline constexpr std::uint32_t kResTypeListOffset = 28; /* from the map's start */
inline constexpr int kResMaxTypes = 200;
inline constexpr int kResMaxRefs = 9999;
inline constexpr std::uint32_t kResNoData = 0xFFFFFF; /* added, not yet written */
inline constexpr std::uint16_t kResNoName = 0xFFFF;
inline constexpr std::uint32_t kResMaxDataOffset = 0xFFFFFF; /* 24-bit data offsets */
inline constexpr std::uint32_t kResMaxListOffset = 0xFFFF;   /* 16-bit list offsets */

/* Map header fields, as offsets from the map's start. */
enum : std::size_t {
    kResMapDataOffset = 0,
    kResMapMapOffset = 4,
    kResMapDataLength = 8,
    kResMapMapLength = 12,
    kResMapNext = 16,
    kResMapRefNum = 20,
    kResMapAttrs = 22,
    kResMapTypeListOffset = 24,
    kResMapNameListOffset = 26,
    kResMapTypeCount = 28,
    kResMapTypes = 30,
};

/* Map attributes. */
enum : UInt16 {
    kResMapReadOnly = 0x0080,
    kResMapCompact = 0x0040,
    kResMapChanged = 0x0020,
    kResMapCodeResources = 0x8000,
};

/* Resource attributes. */
enum : UInt8 {
    kResSysHeap = 0x40,
    kResPurgeable = 0x20,
    kResLocked = 0x10,
    kResProtected = 0x08,
    kResPreload = 0x04,
    kResChanged = 0x02,
    kResCompressed = 0x01,
};

/* ---- Reading fields ----------------------------------------------------- */

/* The four header words, as the file's first 16 bytes (or a map's copy of
 * them) hold them. */
struct ResFileHeader {
    std::uint32_t data_offset;
    std::uint32_t map_offset;
    std::uint32_t data_length;
    std::uint32_t map_length;
};

ResFileHeader resfile_header(const UInt8 *bytes);
void resfile_put_header(UInt8 *bytes, const ResFileHeader &h);

/* Accessors of a map held in its file layout. None of them checks bounds:
 * they are used on maps that passed resmap_check, at positions derived from
 * the map's own checked fields. */
inline int resmap_type_count(const UInt8 *map) /* number of types (0..200) */
{
    return static_cast<SInt16>(be16(map + kResMapTypeCount)) + 1;
}
inline std::size_t resmap_type_pos(int index) /* position of type entry index (from 0) */
{
    return kResMapTypes + kResTypeEntrySize * static_cast<std::size_t>(index);
}
inline ResType resmap_type_at(const UInt8 *map, std::size_t type_pos)
{
    return be32(map + type_pos);
}
inline int resmap_type_refs(const UInt8 *map, std::size_t type_pos) /* its number of references */
{
    return static_cast<SInt16>(be16(map + type_pos + 4)) + 1;
}
/* Position in the map of the type's first reference entry. */
inline std::size_t resmap_type_first_ref(const UInt8 *map, std::size_t type_pos)
{
    return kResTypeListOffset + be16(map + type_pos + 6);
}
/* Position of the first reference entry of the whole map (they follow the
 * type entries, one run per type). */
inline std::size_t resmap_refs_start(const UInt8 *map)
{
    return resmap_type_pos(resmap_type_count(map));
}
inline std::size_t resmap_name_list(const UInt8 *map)
{
    return be16(map + kResMapNameListOffset);
}
inline SInt16 resmap_ref_id(const UInt8 *map, std::size_t ref_pos)
{
    return static_cast<SInt16>(be16(map + ref_pos));
}
inline std::uint16_t resmap_ref_name_offset(const UInt8 *map, std::size_t ref_pos)
{
    return be16(map + ref_pos + 2);
}
inline UInt8 resmap_ref_attrs(const UInt8 *map, std::size_t ref_pos)
{
    return map[ref_pos + 4];
}
inline std::uint32_t resmap_ref_data_offset(const UInt8 *map, std::size_t ref_pos)
{
    return (static_cast<std::uint32_t>(map[ref_pos + 5]) << 16) | (static_cast<std::uint32_t>(map[ref_pos + 6]) << 8) |
           map[ref_pos + 7];
}
inline void resmap_set_ref_data_offset(UInt8 *map, std::size_t ref_pos, std::uint32_t offset)
{
    map[ref_pos + 5] = static_cast<UInt8>(offset >> 16);
    map[ref_pos + 6] = static_cast<UInt8>(offset >> 8);
    map[ref_pos + 7] = static_cast<UInt8>(offset);
}

/* ---- Checks --------------------------------------------------------------- */

/* The file header against the fork it came from: data offset 256, a map
 * that follows the data directly, and a map that lies wholly inside the
 * fork and is at least an empty map long. noErr or mapReadErr (-199). */
OSErr resfile_check_header(const ResFileHeader &h, std::uint64_t fork_length);

/* The map's layout, read from map[0 .. map_length): the header copy at its
 * start, the type list and reference lists lying end to end, at most 200
 * types and 9,999 references, every list offset and every name (offset,
 * length byte and text) inside the map. A map that passes can be walked
 * with the accessors above without reading outside it. noErr or -199. */
OSErr resmap_check(const UInt8 *map, std::size_t map_length);

/* Where a resource's bytes lie in the data area: its data offset must leave
 * room for the length word inside the data area, and the length must not
 * reach past the data area. length_word is the 4-byte word read at 256 +
 * offset. noErr or -199. */
OSErr resfile_check_extent(std::uint32_t data_offset, std::uint32_t data_length, std::uint32_t length_word);
/* The first test alone, before the length word is read. */
OSErr resfile_check_data_offset(std::uint32_t data_offset, std::uint32_t data_length);

/* ---- Writing ---------------------------------------------------------------- */

/* The 286 bytes of an empty resource fork. */
std::vector<UInt8> resfile_empty_fork();

/* One resource to lay out. */
struct ResFileItem {
    ResType type = 0;
    SInt16 id = 0;
    bool has_name = false;
    std::string name; /* the name's bytes (Mac Roman), at most 255 */
    UInt8 attrs = 0;
    std::vector<UInt8> data;
};

/* Lays the resources out as a complete file: types in the order of their
 * first resource, the references of a type in the order given, the data in
 * the order of the references, names in that order too, reserved fields and
 * handle slots zero. The same input always gives the same bytes. False (and
 * *error says why) when the resources do not fit the format: more than 200
 * types or 9,999 resources, a name longer than 255, or lists, names or data
 * too large for their offsets. */
bool resfile_build(const std::vector<ResFileItem> &items, std::vector<UInt8> &out, std::string *error);

/* ---- Walking a whole image -------------------------------------------------- */

/* One resource of a checked image, as resfile_parse gives it. */
struct ResFileEntry {
    ResType type;
    SInt16 id;
    UInt8 attrs;
    bool has_name;
    std::string name;
    std::uint32_t data_offset;
    bool data_valid;            /* the extent check passed */
    std::uint32_t data_size;    /* 0 unless data_valid */
    const UInt8 *data;          /* inside the image, nil unless data_valid */
};

/* Checks a whole image (header against the image's length, then the map)
 * and lists its resources in map order; a resource whose data extent fails
 * its check is listed with data_valid false. noErr or -199; on failure the
 * list is empty. Never reads outside image[0 .. length). */
OSErr resfile_parse(const UInt8 *image, std::size_t length, std::vector<ResFileEntry> &out);

} // namespace lg

#endif
