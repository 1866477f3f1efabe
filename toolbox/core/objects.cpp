/* Tagged objects and chained hash tables.
 *
 * A hash table is an Object whose payload is a HashTable record. Its bucket
 * count is fixed when it is made: the tables of the emulation are small
 * caches, and a table never grows or rehashes, chains simply get longer. */
#include "toolbox/core/base.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr char kObjectName[] = "Object";
constexpr char kHashTableName[] = "HashTable";
constexpr UInt32 kDefaultBuckets = 32;

static_assert(sizeof kHashTableName <= sizeof(Object{}.class_name));

HashTable *table_of(Object *object)
{
    if (!object || !(object->flags & kObjectFlagHashTable))
        return nullptr;
    return static_cast<HashTable *>(object->payload);
}

/* Keys of the pointer kinds are addresses: a nil one can be neither read
 * nor compared, so the table refuses it instead of dereferencing it. */
bool key_usable(const HashTable *t, lg_ht_key key)
{
    if (!t->equal || !t->hash)
        return false;
    return t->key_kind == kLgKindInteger || key != 0;
}

/* ---- Key kinds ------------------------------------------------------ */

int object_equal(lg_ht_key a, lg_ht_key b)
{
    const lg_obj_procs *procs = *reinterpret_cast<const lg_obj_procs *const *>(a);
    return procs->equal(a, b);
}

UInt32 object_hash(lg_ht_key key)
{
    const lg_obj_procs *procs = *reinterpret_cast<const lg_obj_procs *const *>(key);
    return procs->hash(key);
}

/* An integer key is the whole address-sized value; its hash keeps the low
 * 32 bits. */
int integer_equal(lg_ht_key a, lg_ht_key b)
{
    return a == b;
}

UInt32 integer_hash(lg_ht_key key)
{
    return static_cast<UInt32>(key);
}

int string_equal(lg_ht_key a, lg_ht_key b)
{
    return std::strcmp(reinterpret_cast<const char *>(a), reinterpret_cast<const char *>(b)) == 0;
}

/* Only the first six characters count; the fifth and sixth land on the same
 * bits as the first and second. */
UInt32 string_hash(lg_ht_key key)
{
    const unsigned char *s = reinterpret_cast<const unsigned char *>(key);
    UInt32 h = 0;
    for (int i = 0; i <= 5 && s[i] != 0; ++i)
        h ^= static_cast<UInt32>(s[i]) << (8 * (i % 4));
    return h;
}

UInt32 word_at(lg_ht_key key)
{
    UInt32 w;
    std::memcpy(&w, reinterpret_cast<const void *>(key), sizeof w);
    return w;
}

int word_equal(lg_ht_key a, lg_ht_key b)
{
    return word_at(a) == word_at(b);
}

UInt32 word_hash(lg_ht_key key)
{
    return word_at(key);
}

SInt16 kind_of(const char *desc)
{
    if (!desc)
        return kLgKindNone;
    switch (desc[0]) {
    case '@':
        return kLgKindObject;
    case 'i':
        return kLgKindInteger;
    case '*':
    case '%':
        return kLgKindString;
    case '!':
        return kLgKindWordPtr;
    default:
        return kLgKindNone;
    }
}

void install_procs(HashTable *t)
{
    switch (t->key_kind) {
    case kLgKindObject:
        t->equal = object_equal;
        t->hash = object_hash;
        break;
    case kLgKindInteger:
        t->equal = integer_equal;
        t->hash = integer_hash;
        break;
    case kLgKindString:
        t->equal = string_equal;
        t->hash = string_hash;
        break;
    case kLgKindWordPtr:
        t->equal = word_equal;
        t->hash = word_hash;
        break;
    default:
        t->equal = nullptr;
        t->hash = nullptr;
        break;
    }
}

/* The equality procedures answer non-zero when equal; only the low byte of
 * the answer is tested. */
bool keys_equal(const HashTable *t, lg_ht_key a, lg_ht_key b)
{
    return (static_cast<unsigned>(t->equal(a, b)) & 0xFFu) != 0;
}

UInt32 bucket_of(const HashTable *t, lg_ht_key key)
{
    return t->hash(key) % t->bucket_count;
}

HashEntry *find_entry(const HashTable *t, lg_ht_key key)
{
    for (HashEntry *e = t->buckets[bucket_of(t, key)]; e; e = e->next)
        if (keys_equal(t, key, e->key))
            return e;
    return nullptr;
}

HashEntry *first_entry_from(const HashTable *t, UInt32 bucket)
{
    for (UInt32 i = bucket; i < t->bucket_count; ++i)
        if (t->buckets[i])
            return t->buckets[i];
    return nullptr;
}

} // namespace

Object *lg_obj_new()
{
    Object *object = static_cast<Object *>(std::malloc(sizeof(Object)));
    if (!object)
        lg_error("lg_obj_new: out of memory");
    object->payload = nullptr;
    std::memset(object->class_name, 0, sizeof object->class_name);
    std::memcpy(object->class_name, kObjectName, sizeof kObjectName);
    object->flags = kObjectFlagLive;
    return object;
}

Object *lg_ht_new(const char *key_desc, const char *value_desc, UInt32 bucket_count)
{
    if (bucket_count == 0)
        return nullptr;
    Object *object = lg_obj_new();
    HashTable *t = static_cast<HashTable *>(std::malloc(sizeof(HashTable)));
    HashEntry **buckets = static_cast<HashEntry **>(std::calloc(bucket_count, sizeof(HashEntry *)));
    if (!t || !buckets)
        lg_error("lg_ht_new: out of memory");
    t->destructor = lg_ht_free;
    t->buckets = buckets;
    t->bucket_count = bucket_count;
    t->count = 0;
    t->key_kind = kind_of(key_desc);
    t->value_kind = kind_of(value_desc);
    install_procs(t);

    std::memset(object->class_name, 0, sizeof object->class_name);
    std::memcpy(object->class_name, kHashTableName, sizeof kHashTableName);
    object->flags |= kObjectFlagHashTable;
    object->payload = t;
    return object;
}

Object *lg_ht_new_key_desc(const char *key_desc)
{
    return lg_ht_new(key_desc, "@", kDefaultBuckets);
}

Object *lg_ht_new_key_desc_value_desc(const char *key_desc, const char *value_desc)
{
    return lg_ht_new(key_desc, value_desc, kDefaultBuckets);
}

Object *lg_ht_insert_key_value(Object *table, lg_ht_key key, lg_ht_value value)
{
    HashTable *t = table_of(table);
    if (!t || !key_usable(t, key))
        return nullptr;
    if (HashEntry *e = find_entry(t, key)) {
        e->value = value;
        return table;
    }
    HashEntry *e = static_cast<HashEntry *>(std::malloc(sizeof(HashEntry)));
    if (!e)
        return nullptr;
    UInt32 b = bucket_of(t, key);
    e->value = value;
    e->key = key;
    e->next = t->buckets[b];
    t->buckets[b] = e;
    ++t->count;
    return table;
}

lg_ht_value lg_ht_value_for_key(Object *table, lg_ht_key key)
{
    HashTable *t = table_of(table);
    if (!t || !key_usable(t, key))
        return nullptr;
    HashEntry *e = find_entry(t, key);
    return e ? e->value : nullptr;
}

int lg_ht_is_key(Object *table, lg_ht_key key)
{
    return lg_ht_value_for_key(table, key) != nullptr ? 1 : 0;
}

int lg_ht_remove_key(Object *table, lg_ht_key key)
{
    HashTable *t = table_of(table);
    if (!t || !key_usable(t, key))
        return 0;
    for (HashEntry **link = &t->buckets[bucket_of(t, key)]; *link; link = &(*link)->next) {
        HashEntry *e = *link;
        if (keys_equal(t, key, e->key)) {
            *link = e->next;
            std::free(e);
            --t->count;
            break;
        }
    }
    return 0;
}

void lg_ht_clear(Object *table)
{
    HashTable *t = table_of(table);
    if (!t)
        return;
    for (UInt32 i = 0; i < t->bucket_count; ++i) {
        HashEntry *e = t->buckets[i];
        while (e) {
            HashEntry *next = e->next;
            std::free(e);
            e = next;
        }
        t->buckets[i] = nullptr;
    }
    t->count = 0;
}

Object *lg_ht_free(Object *table)
{
    HashTable *t = table_of(table);
    if (!t)
        return table;
    lg_ht_clear(table);
    std::free(t->buckets);
    std::free(t);
    std::free(table);
    return nullptr;
}

UInt32 lg_ht_count(Object *table)
{
    HashTable *t = table_of(table);
    return t ? t->count : 0;
}

lg_ht_state lg_ht_init_state(Object *table)
{
    HashTable *t = table_of(table);
    return t ? first_entry_from(t, 0) : nullptr;
}

/* The state moves past the delivered entry before the caller sees it, so
 * the caller may remove that entry (and free its value) before the next
 * step. */
int lg_ht_next_state_key_value(Object *table, lg_ht_state *state, lg_ht_key *key, lg_ht_value *value)
{
    HashTable *t = table_of(table);
    if (!t || !state || !*state)
        return 0;
    HashEntry *e = *state;
    if (key)
        *key = e->key;
    if (value)
        *value = e->value;
    if (e->next)
        *state = e->next;
    else
        *state = first_entry_from(t, bucket_of(t, e->key) + 1);
    return 1;
}
