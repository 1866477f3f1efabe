/* The emulation's lowest layer: tagged objects, chained hash tables, the
 * fatal-error path, Pascal/C string helpers, interned strings, the registry
 * of native procedures behind Mac procedure pointers, Unix path helpers and
 * the clock base. */
#ifndef LORVO_CORE_BASE_H
#define LORVO_CORE_BASE_H

#include <mac/MacTypes.h>

#include <cstdint>
#include <ctime>

/* ---- Objects and hash tables ---------------------------------------- */

struct Object {
    void *payload;        /* nil for a plain object; the table for a hash table */
    char class_name[20];  /* "Object", or "HashTable" */
    UInt32 flags;         /* 1 on creation; a hash table adds 4 */
};

enum : UInt32 { kObjectFlagLive = 1, kObjectFlagHashTable = 4 };

/* Keys and values are address-sized: a key is an integer, a C string, the
 * address of a 32-bit word or an object, as the key descriptor says. */
typedef std::uintptr_t lg_ht_key;
typedef void *lg_ht_value;

typedef int (*lg_ht_equal_proc)(lg_ht_key a, lg_ht_key b);
typedef UInt32 (*lg_ht_hash_proc)(lg_ht_key key);

struct HashEntry {
    lg_ht_value value;
    lg_ht_key key;
    HashEntry *next;
};

struct HashTable {
    Object *(*destructor)(Object *);
    HashEntry **buckets;
    UInt32 bucket_count;
    UInt32 count;
    lg_ht_equal_proc equal;
    lg_ht_hash_proc hash;
    SInt16 key_kind;
    SInt16 value_kind;
};

/* Kinds of key descriptors, from their first character. */
enum : SInt16 {
    kLgKindNone = -1,
    kLgKindObject = 1,  /* '@' */
    kLgKindInteger = 2, /* 'i' */
    kLgKindString = 4,  /* '*' or '%' */
    kLgKindWordPtr = 5, /* '!' */
};

/* An object key's first word points at a table of procedures: the second
 * answers equality (key, other key), the third the hash (key). */
struct lg_obj_procs {
    void (*first)();
    int (*equal)(lg_ht_key key, lg_ht_key other);
    UInt32 (*hash)(lg_ht_key key);
};

typedef HashEntry *lg_ht_state;

Object *lg_obj_new();
/* A bucket count of 0 answers nil. Keys of the pointer kinds ('*', '%', '!',
 * '@') that are nil, and every key of a table whose descriptor names no
 * kind, are refused: insert and look-up answer nil, remove does nothing. */
Object *lg_ht_new(const char *key_desc, const char *value_desc, UInt32 bucket_count);
Object *lg_ht_new_key_desc(const char *key_desc);
Object *lg_ht_new_key_desc_value_desc(const char *key_desc, const char *value_desc);
Object *lg_ht_insert_key_value(Object *table, lg_ht_key key, lg_ht_value value);
lg_ht_value lg_ht_value_for_key(Object *table, lg_ht_key key);
int lg_ht_is_key(Object *table, lg_ht_key key);
int lg_ht_remove_key(Object *table, lg_ht_key key);
void lg_ht_clear(Object *table);
Object *lg_ht_free(Object *table);
UInt32 lg_ht_count(Object *table);
lg_ht_state lg_ht_init_state(Object *table);
int lg_ht_next_state_key_value(Object *table, lg_ht_state *state, lg_ht_key *key, lg_ht_value *value);

/* ---- Fatal errors and debugger hooks -------------------------------- */

[[noreturn]] void lg_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
void lg_warning(const char *format, ...) __attribute__((format(printf, 1, 2)));
/* The process is on its way out (its exit handlers run): a fatal error
 * from now on ends it with _exit(1), never with a second exit. */
void lg_base_note_exiting();
[[noreturn]] void lg_base_syserror(SInt16 code);
void lg_base_debugstr(ConstStr255Param message);
[[noreturn]] void lg_base_debugger();

/* ---- Pascal and C strings ------------------------------------------- */

char *lg_base_p2cstr(unsigned char *s);
/* Appends s to d; the result never passes 255 characters (the tail of s
 * that does not fit is dropped). */
unsigned char *lg_base_plstrcat(unsigned char *d, const unsigned char *s);
const unsigned char *lg_base_plstrchr(const unsigned char *s, unsigned char c);
int lg_base_plstrcmp(const unsigned char *a, const unsigned char *b);
int lg_base_plstrncmp(const unsigned char *a, const unsigned char *b, int n);
unsigned char *lg_base_plstrcpy(unsigned char *d, const unsigned char *s);
unsigned char *lg_base_plstrncpy(unsigned char *d, const unsigned char *s, int n);
int lg_base_plstrlen(const unsigned char *s);
/* C to Pascal: a C string longer than 255 characters keeps its first 255. */
unsigned char *lg_base_strc2p(const char *c, unsigned char *d);
/* True when c fits a Pascal string whole; callers that take names answer
 * bdNamErr (-37) when it does not. */
bool lg_base_cstr_fits_pascal(const char *c);
char *lg_base_strp2c(const unsigned char *s, char *c);
unsigned char *lg_base_strpdup(const unsigned char *s);
char *lg_base_strcdup(const char *c);
const unsigned char *lg_darudivo_passtr(const char *c);

/* ---- Native procedures behind Mac procedure pointers ---------------- */

/* A procedure the emulation hands to Mac code lives behind a 6-byte jump
 * stub (0x4EF9 and a 32-bit registry index above 0xFFE, never an address). */
enum : UInt32 { kLgProcIndexBase = 0x1000 };
UInt32 lg_base_register_proc(ProcPtr proc);
void lg_base_make_proc_stub(unsigned char stub[6], ProcPtr proc);
ProcPtr lg_base_check_mac_proc_ptr(ProcPtr p);

/* ---- Paths (buffers of kLgPathMax bytes) ---------------------------- */

enum : std::size_t { kLgPathMax = 1024 };
/* "%s/%s" into a kLgPathMax buffer; false (and out unchanged) when it does
 * not fit. */
bool lg_base_path_join(char *out, std::size_t out_size, const char *dir, const char *name);
OSErr lg_base_translate_tilde(const char *path, char *out);
OSErr lg_base_canonicalize_path(const char *path, char *out);
char *lg_base_find_executable(const char *name, char *out);
const char *lg_base_default_root(const char *argv0);

/* ---- Clock ---------------------------------------------------------- */

extern std::int64_t lg_base_native_boot_time;
extern std::int64_t lg_base_native_to_mac_time;
void lg_base_native_time(std::int64_t *seconds, std::int64_t *microseconds);
/* Starts the clock when nothing has read it yet: the boot time and the
 * offset from Unix to Mac seconds are fixed from then on. */
void lg_base_clock_start();
/* That offset, the clock started first. */
std::int64_t lg_base_mac_time_offset();
int lg_base_tm_compare(const struct tm *a, const struct tm *b);
/* Inverses of localtime and gmtime over signed 32-bit Unix time. */
std::int64_t lg_base_timelocal(const struct tm *tm);
std::int64_t lg_base_timegm(const struct tm *tm);

#endif
