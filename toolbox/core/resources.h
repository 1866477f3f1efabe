/* The Resource Manager: the chain of open resource files, each kept as its
 * map in the file's own layout (toolbox/core/resource_map.h) in a Memory
 * Manager handle, resources read through the File Manager and converted to
 * the native layout when a layout descriptor is registered for their type,
 * and written back on UpdateResFile, CloseResFile, or when a purgeable
 * resource is purged.
 *
 * What the file layout cannot hold on this host lives in a native structure
 * beside each map: the handle of every loaded reference (the format's
 * 4-byte slots stay zero, in memory and on disk), the link to the next map
 * in the chain, and an index of the references by type and ID.
 *
 * Two maps are special: the System file (SysMapHndl, the bottom of the chain)
 * and the code-resource map (ROMMapHndl, reference number 1), which holds the
 * native procedures that the emulation registers as code resources and is
 * spliced into a search only for the types that need it. A font-cache map
 * may sit between the code-resource map and the System map.
 *
 * Every call leaves its result in ResErr. A damaged file answers a resource
 * error (mapReadErr and its kin); nothing in a file's bytes is trusted to
 * size a read or an allocation before it has been checked against the fork,
 * and no damage found in a file ends the program. */
#ifndef LORVO_CORE_RESOURCES_H
#define LORVO_CORE_RESOURCES_H

#include <mac/Files.h>
#include <mac/MacTypes.h>
#include <mac/Resources.h>

#include "toolbox/core/align.h"

#include <cstdint>

/* ---- Handlers of the Toolbox calls ------------------------------------ */

SInt16 lg_resource_initresources();
void lg_resource_rsrczoneinit();
SInt16 lg_resource_openresfile(ConstStr255Param fileName);
SInt16 lg_resource_openrfperm(ConstStr255Param fileName, SInt16 vRefNum, SInt8 permission);
SInt16 lg_resource_hopenresfile(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, SInt8 permission);
SInt16 lg_resource_fspopenresfile(const FSSpec *spec, SInt8 permission);
void lg_resource_createresfile(ConstStr255Param fileName);
void lg_resource_hcreateresfile(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName);
void lg_resource_fspcreateresfile(const FSSpec *spec, OSType creator, OSType fileType, ScriptCode scriptTag);
void lg_resource_closeresfile(SInt16 refNum);
void lg_resource_updateresfile(SInt16 refNum);
void lg_resource_useresfile(SInt16 refNum);
SInt16 lg_resource_curresfile();
SInt16 lg_resource_homeresfile(Handle theResource);
SInt16 lg_resource_getresfileattrs(SInt16 refNum);
void lg_resource_setresfileattrs(SInt16 refNum, SInt16 attrs);
SInt16 lg_resource_reserror();
void lg_resource_setresload(Boolean load);
void lg_resource_setrespurge(Boolean install);

Handle lg_resource_getresource(ResType theType, SInt16 theID);
Handle lg_resource_get1resource(ResType theType, SInt16 theID);
Handle lg_resource_rgetresource(ResType theType, SInt16 theID);
Handle lg_resource_getnamedresource(ResType theType, ConstStr255Param name);
Handle lg_resource_get1namedresource(ResType theType, ConstStr255Param name);
Handle lg_resource_getindresource(ResType theType, SInt16 index);
Handle lg_resource_get1indresource(ResType theType, SInt16 index);
SInt16 lg_resource_countresources(ResType theType);
SInt16 lg_resource_count1resources(ResType theType);
SInt16 lg_resource_counttypes();
SInt16 lg_resource_count1types();
void lg_resource_getindtype(ResType *theType, SInt16 index);
void lg_resource_get1indtype(ResType *theType, SInt16 index);
/* A free ID above 127 for the type: random IDs first (QuickDraw's Random
 * masked with 0x7FFF), then, should those keep meeting used IDs, the first
 * free one from 128 up. When every ID from 128 to 32767 is taken: 0 and
 * addResFailed. */
SInt16 lg_resource_uniqueid(ResType theType);
SInt16 lg_resource_unique1id(ResType theType);

void lg_resource_loadresource(Handle theResource);
void lg_resource_releaseresource(Handle theResource);
void lg_resource_detachresource(Handle theResource);
void lg_resource_getresinfo(Handle theResource, SInt16 *theID, ResType *theType, StringPtr name);
void lg_resource_setresinfo(Handle theResource, SInt16 theID, ConstStr255Param name);
SInt16 lg_resource_getresattrs(Handle theResource);
void lg_resource_setresattrs(Handle theResource, SInt16 attrs);
void lg_resource_changedresource(Handle theResource);
void lg_resource_addresource(Handle theData, ResType theType, SInt16 theID, ConstStr255Param name);
void lg_resource_removeresource(Handle theResource);
/* The resource's Mac bytes are written: a record that its layout
 * descriptor converted is packed into a copy, so the live native record is
 * never turned to Mac layout under its users. */
void lg_resource_writeresource(Handle theResource);
SInt32 lg_resource_getresourcesizeondisk(Handle theResource);
SInt32 lg_resource_getmaxresourcesize(Handle theResource);
SInt32 lg_resource_rsrcmapentry(Handle theResource);
void lg_resource_readpartialresource(Handle theResource, SInt32 offset, void *buffer, SInt32 count);

/* ---- The chain -------------------------------------------------------- */

extern Handle lg_resource_current_map;
/* The System file's name, when it was opened from a volume. */
extern Str31 SysResName;
/* The font cache's map, or nil; see lg_resource_build_font_cache. */
extern Handle lg_resource_font_cache_map;

/* Reads the map of the fork open under refNum (at its start) and puts it on
 * top of the chain as the current map. Answers refNum, or -1 with ResErr
 * set: the read's code, memFullErr, or mapReadErr for a map that fails its
 * checks (the fork is then closed and nothing else changes). */
SInt16 lg_resource_read_resource_map(SInt16 refNum);
/* The checks of a map handle: known to the Resource Manager, its next map
 * too, and its layout sound. noErr or mapReadErr. */
OSErr lg_resource_check_map(Handle map);
/* The map of a reference number: 0 the System map, 1 the code-resource map,
 * else the chain from TopMapHndl, then the font-cache map. Nil if none. */
Handle lg_resource_map_for_refnum(SInt16 refNum);
/* The next map of a map in the chain (nil at the end or for no map). */
Handle lg_resource_next_map(Handle map);
/* Re-links the chain: map's next map becomes next. Both must be maps the
 * Resource Manager knows (next may be nil). */
void lg_resource_set_next_map(Handle map, Handle next);

/* The end of InitResources, once the System file is open under sysRefNum
 * (its map on top of the chain): its map becomes the System map and the
 * bottom of the chain, and the code-resource map is made. Answers SysMap;
 * the failures are fatal, as for InitResources. */
SInt16 lg_resource_init_chain(SInt16 sysRefNum);
/* Shut-down: closes every map, the System map, the font cache and the
 * code-resource map included (writing what changed), and forgets the
 * registered code-resource types and layout descriptors. */
void lg_resource_close_all();

/* Get1Resource in the code-resource map, else GetResource. */
Handle lg_resource_get_code_resource(ResType theType, SInt16 theID);

/* ---- Extensions of the emulation -------------------------------------- */

/* Registers a native procedure (or the address of a record that the caller
 * will find again through lg_darudivo_code_address) as a code resource of
 * the code-resource map: a 6-byte handle holding 0x4EF9 and the index of
 * the procedure in the registry of native procedures. An existing resource
 * of that type and ID is reused; a nil procedure removes and disposes of it
 * and answers nil. The current map is the same afterwards. */
Handle lg_darudivo_code_resource(ResType theType, SInt16 theID, ConstStr255Param name, ProcPtr procedure);
/* What a code resource's handle leads to: nil for a nil or empty handle;
 * the registered procedure for a stub; otherwise the data's own address. */
ProcPtr lg_darudivo_code_address(Handle h);
/* Registers the layout descriptor of a resource type; a later registration
 * replaces it, nil removes it. */
void lg_darudivo_align_resource(ResType theType, const lg_align_word *descriptor);
/* The purge procedure that SetResPurge installs. */
void lg_resource_purgeproc(Handle h);

/* Debug dumps on the standard error stream. */
void lg_debug_resource_map(Handle map);
void lg_debug_find_resource(const void *address);

/* The handle cache's entries that name map (nil: all of them), for tests
 * and dumps: at most 20. */
int lg_resource_cache_count(Handle map);

/* ---- In-memory resource files ----------------------------------------- */

/* One entry of the start-up table that main hands over: the file's name,
 * its kind ('APPL' the application's resources, 'SYSM' the System file,
 * 'FONT' the system fonts; 0 ends the table), the image and its length. */
struct lg_resource_memfile {
    Str63 name;
    OSType kind;
    const UInt8 *address;
    SInt32 length;
};

/* The list made from the table: one node per entry, in table order. */
struct lg_resource_memfile_node {
    Str63 name;
    OSType kind;
    const UInt8 *address;
    SInt32 length;
    lg_resource_memfile_node *next;
};

enum : OSType {
    kLgMemfileApplication = 0x4150504C, /* 'APPL' */
    kLgMemfileSystem = 0x5359534D,      /* 'SYSM' */
    kLgMemfileFonts = 0x464F4E54,       /* 'FONT' */
};

/* Forgets any earlier list and appends a node (a NewPtr block) for each
 * entry until one of kind 0; an entry whose node cannot be allocated is
 * skipped. A nil table leaves the list empty. */
void lg_resource_memres_init(const lg_resource_memfile *table);
/* The index-th (from 1) file of that kind: its name (when name is not nil),
 * address and length (when those are not nil). False when there is none. */
Boolean lg_resource_memres_get_memfile(OSType kind, SInt16 index, StringPtr name, const UInt8 **address,
                                        SInt32 *length);

/* The File Manager's call that opens an image in memory as a read-only fork
 * and, with readMap set, reads its resource map (answering noErr when the
 * map's reference number is the fork's, else ResErr). */
OSErr lg_darudivo_open_in_memory_file(ConstStr255Param name, const UInt8 *data, SInt32 length, Boolean readMap,
                                      SInt16 *refNum);

/* ---- Compressed resources --------------------------------------------- */

/* Positions the fork and reads exactly count bytes: eofErr when the fork
 * ends first, mapReadErr for a position past 2 GB. */
OSErr lg_resource_read_at(SInt16 refNum, std::uint64_t position, void *buffer, SInt32 count);

/* What the compressed-resource reader needs of a reference entry. */
struct lg_resource_entry_info {
    SInt16 refNum;            /* the fork */
    Handle map;               /* the map that holds the reference */
    ResType type;
    SInt16 id;
    UInt8 attrs;
    std::uint32_t data_offset; /* from the data area's start */
    std::uint32_t data_length; /* the data area's length */
};

/* The decompressor a 'dcmp' code resource holds: compressed bytes, the
 * destination (the handle's data), a working buffer and its size. */
typedef void (*lg_resource_decompressor)(const UInt8 *source, UInt8 *destination, UInt8 *work, SInt32 workSize);

/* Expands a resource stored compressed (attribute 0x01) into h. True when
 * it did; false, with ResErr noErr, when the data are not in the compressed
 * form (they are then read as they are); false with ResErr set when reading
 * or expanding failed: a short or damaged header or a size that does not
 * fit the data area (mapReadErr), no 'dcmp' of that ID in the resource's
 * file (resNotFound), or the Memory Manager's code. */
Boolean lg_resource_read_compressed(Handle h, const lg_resource_entry_info &entry);

/* ---- Fonts -------------------------------------------------------------- */

/* The font cache's file name for a display: "Cache-" and at most 50
 * characters of the display name, every ':' made '-'. */
void lg_resource_font_cache_name(const char *display, Str63 name);
/* Makes the font cache current; rebuild forces a new file. */
void lg_resource_build_font_cache(Boolean rebuild);
/* A bitmap font by ID: 'NFNT', else 'FONT', along the chain, else from the
 * font cache. Nil when there is none. */
Handle lg_resource_get_font(SInt16 family, SInt16 theID);

/* ---- Record conversion -------------------------------------------------- */

/* Converts resource (type, id) with the converter of its type ('MENU',
 * 'DLOG', 'WIND', 'CNTL', 'crsr', 'ppat', 'cicn', 'pltt', 'clut'). For
 * 'DLOG', 'WIND' and 'CNTL', out is the native template record to fill;
 * for the others out is a Handle * that receives the new native handle.
 * False for an unknown type (the Resource Manager is not called), when the
 * resource is missing, or when its data do not hold what the type needs
 * (nothing is left allocated; a handle out is nil). */
Boolean lg_resource_struct(const char *type, SInt16 theID, void *out);

#endif
