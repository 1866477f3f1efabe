/* The Memory Manager: handles and pointers over the C heap.
 *
 * Every block, handle data or pointer, is its own malloc piece headed by a
 * BlockHeader; a handle points at a MasterPointer whose first word is the
 * block's data pointer. Blocks never move except when a handle is resized
 * or reallocated. Zones are Mac zone headers that keep the free master
 * pointers, the procedures and a free-space counter that is a count only.
 *
 * Each lg_memory_<call> below is the handler of the trap of that call: it
 * reads lg_current_trap for the modifier bits (0x400: the system zone; 0x200
 * with low byte 0x1E or 0x22: clear the block) and leaves its result code in
 * MemErr. The zone of the call is SysZone when the trap word has 0x400,
 * else TheZone.
 *
 * Handles and pointers given to any call are checked before anything is
 * read through them: a handle must be a live master pointer of a zone, a
 * pointer the data of a live block; nil, misaligned, freed and foreign ones
 * get their result code, and nothing changes. */
#ifndef LORVO_CORE_MEMORY_H
#define LORVO_CORE_MEMORY_H

#include <mac/MacTypes.h>
#include <mac/Memory.h>

#include <cstddef>
#include <cstdint>

/* A handle points at one of these. While free, a master pointer sits on
 * its zone's free list, chained through its first word, with a nil zone. */
struct MasterPointer {
    Ptr data;          /* the first data byte of the block, or nil (empty) */
    const void *align; /* the layout descriptor of converted resource data */
    Zone *zone;        /* the zone it was taken from; nil while free */
};

/* The header in front of every block. The data follows at header + 16,
 * 16-byte aligned as malloc gives it. */
struct BlockHeader {
    UInt8 tag;         /* 0x40 pointer, 0x80 handle data, 0 free or staging; 0xC0 damaged */
    UInt8 state;       /* handle state: 0x80 locked, 0x40 purgeable, 0x20 resource */
    UInt8 mark;        /* the owner's mark of a handle block: zero when the block is made */
    UInt8 correction;  /* physical size - (logical size + 16) */
    UInt32 physical;   /* the block's size, header included */
    void *back;        /* a pointer's Zone, a handle block's MasterPointer */
};
static_assert(sizeof(BlockHeader) == 16, "the header keeps handle data 16-byte aligned");

enum : UInt8 {
    kLgBlockTagMask = 0xC0,
    kLgBlockFree = 0x00,
    kLgBlockPointer = 0x40,
    kLgBlockHandle = 0x80,
    kLgBlockDamaged = 0xC0,
};
enum : UInt8 {
    kLgStateLocked = 0x80,
    kLgStatePurgeable = 0x40,
    kLgStateResource = 0x20,
    kLgStateStoredBits = 0xE0,
    /* The Memory Manager's own: the block came from a slab of small handle
     * blocks, not from malloc. HGetState does not show it. */
    kLgStateSlab = 0x01,
    /* The block lies in memory taken through lg_memory_newhandle_placed's
     * taker and goes back through its giver. HGetState does not show it. */
    kLgStatePlaced = 0x02,
};

/* The largest logical size a block may have: its physical size must fit the
 * zones' signed 32-bit counters. Larger requests are refused with -108
 * before anything is allocated. */
constexpr Size kLgMaxBlockSize = 0x7FFFFFFF - 16 - 7;

/* The physical size of a block of n bytes (n below 0 counts as 0): 20 for 0
 * to 4 bytes, else n rounded up to a multiple of 8, plus 16. */
constexpr std::uint64_t lg_memory_physical_size(std::int64_t n)
{
    if (n < 0)
        n = 0;
    if (n + 16 < 21)
        return 20;
    return ((static_cast<std::uint64_t>(n) + 7) & ~std::uint64_t{7}) + 16;
}

/* Figures that follow from the master pointer's native size. */
constexpr Size kLgMasterPointerSize = sizeof(MasterPointer);
constexpr SInt16 kLgDefaultMoreMasters = 64;
constexpr SInt16 kLgTempMoreMasters = 16;

/* ---- Start-up ------------------------------------------------------- */

/* Once, before anything else: the memory globals and the system zone. A
 * failed allocation leaves -108 in MemErr and the mark unset, so a later
 * call tries again. */
void lg_memory_init_globals();
bool lg_memory_globals_initialised();
/* The manager's start-up step: the globals when they are not set yet, then
 * the memory Gestalt selectors (through NewGestalt). */
void lg_memory_init();
/* The procedure behind the memory Gestalt selectors. */
OSErr lg_memory_gestalt(OSType selector, std::intptr_t *response);

/* ---- Handlers ------------------------------------------------------- */

Handle lg_memory_newhandle(Size size);
Handle lg_memory_newemptyhandle();
void lg_memory_reallocatehandle(Handle h, Size size);
Ptr lg_memory_newptr(Size size);
void lg_memory_disposeptr(Ptr p);
void lg_memory_disposehandle(Handle h);
void lg_memory_emptyhandle(Handle h);
Handle lg_memory_recoverhandle(Ptr p);
void lg_memory_sethandlesize(Handle h, Size size);
void lg_memory_setptrsize(Ptr p, Size size);
Size lg_memory_inlinegethandlesize(Handle h);
Size lg_memory_getptrsizetrap(Ptr p);
THz lg_memory_handlezone(Handle h);
THz lg_memory_ptrzone(Ptr p);
SignedByte lg_memory_hgetstate(Handle h);
void lg_memory_hsetstate(Handle h, SignedByte state);
void lg_memory_hlock(Handle h);
void lg_memory_hunlock(Handle h);
void lg_memory_hpurge(Handle h);
void lg_memory_hnopurge(Handle h);
void lg_memory_hsetrbit(Handle h);
void lg_memory_hclrrbit(Handle h);
void lg_memory_movehhi(Handle h);
void lg_memory_moremasters();
void lg_memory_initzonetrap(InitZonePtr params);
void lg_memory_initapplzone();
void lg_memory_setapplbase(Ptr start);
void lg_memory_setappllimit(Ptr limit);
void lg_memory_maxapplzone();
void lg_memory_setgrowzone(GrowZoneUPP proc);
THz lg_memory_getzone();
void lg_memory_setzone(THz zone);
Size lg_memory_compactmem(Size needed);
Size lg_memory_purgemem(Size needed);
Size lg_memory_reservemem(Size needed);
Size lg_memory_maxmem(Size *grow);
SInt32 lg_memory_freemem();
Size lg_memory_maxblock();
void lg_memory_purgespace(SInt32 *total, SInt32 *contiguous);
SInt32 lg_memory_stackspace();
/* Slot 0x2E serves BlockMove and BlockMoveData (0xA22E) alike. */
void lg_memory_blockmove(const void *src, void *dst, Size count);
OSErr lg_memory_ptrandhand(const void *src, Handle h, SInt32 count);
OSErr lg_memory_ptrtohandtrap(void **srcThenHandle, SInt32 count);
OSErr lg_memory_ptrtoxhand(const void *src, Handle h, SInt32 count);
OSErr lg_memory_handandhand(Handle a, Handle b);
OSErr lg_memory_handtohand(Handle *h);

/* Temporary memory (_OSDispatch selectors). */
Size lg_memory_tempmaxmem(Size *grow);
Ptr lg_memory_temptopmem();
SInt32 lg_memory_tempfreemem();
Handle lg_memory_tempnewhandle(Size size, OSErr *err);
void lg_memory_temphlock(Handle h, OSErr *err);
void lg_memory_temphunlock(Handle h, OSErr *err);
void lg_memory_tempdisposehandle(Handle h, OSErr *err);

/* ---- Calls for the rest of the emulation ---------------------------- */

/* The variants of the allocation calls for callers inside the emulation:
 * each sets the variant's trap word, calls the handler and gives the
 * caller's trap word back. */
Handle lg_memory_newhandleclear(Size size);
Handle lg_memory_newhandlesys(Size size);
Handle lg_memory_newhandlesysclear(Size size);
Handle lg_memory_newemptyhandlesys();
Ptr lg_memory_newptrclear(Size size);
Ptr lg_memory_newptrsys(Size size);
Ptr lg_memory_newptrsysclear(Size size);
void lg_memory_blockmovedata(const void *src, void *dst, Size count);

/* An address unchanged while MMU32Bit is set (from start-up on), else its
 * low 24 bits. */
Ptr lg_memory_stripaddress(Ptr address);
Ptr lg_memory_translate24to32(Ptr address);

/* The application zone's grow-zone procedure: raises the zone's limit
 * towards ApplLimit by cbNeeded rounded up to 1 KB; answers the growth. */
SInt32 lg_memory_applgzproc(Size cbNeeded);

/* The layout descriptor that the resource loader attached to a handle's
 * converted data; nil for a nil or bad handle. */
void lg_memory_set_align(Handle h, const void *descriptor);
const void *lg_memory_get_align(Handle h);

/* A byte that the owner of a handle keeps in the header of its block, so
 * that it can tell its own handles from any other with one exact check and
 * no registry: zero in every block made (a new or reallocated handle, a
 * block kept for reuse handed out again), kept when SetHandleSize moves the
 * block, gone with the block. Setting answers false, and the mark reads 0,
 * for anything that is not a handle in use with handle data; nothing is
 * read through such a handle. */
bool lg_memory_set_handle_mark(Handle h, UInt8 mark);
UInt8 lg_memory_handle_mark(Handle h);

int lg_memory_assert_locked(Handle h);

/* NewHandle in TheZone (no clearing) whose block lies in memory that take
 * hands out (physical bytes, 16-byte aligned, nil when it has none) and
 * that give takes back, instead of the C heap: memory another process reads
 * in place. Every call works on the handle as on any other; the block goes
 * back through give when it is disposed of, purged or emptied, and moves to
 * the C heap when it is resized or reallocated. One taker and giver for
 * the process (the last given). Nil, with MemErr -108, when take has no
 * memory or the zone no master pointer. */
Handle lg_memory_newhandle_placed(Size size, void *(*take)(std::size_t), void (*give)(void *));

/* Called with a handle whose block carries the resource bit, before
 * DisposeHandle frees it, so that the Resource Manager can first take the
 * handle out of its resource map. Nil until the Resource Manager sets it.
 * The hook detaches; it must not dispose of the handle itself. */
extern void (*lg_memory_resource_dispose_hook)(Handle h);

/* The temporary-memory zone, nil until a temporary call makes it and again
 * once its last handle is disposed of through TempDisposeHandle. */
extern THz lg_memory_temp_zone;

#endif
