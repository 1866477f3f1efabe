/*
 * Exercises the object and hash table calls both from outside and by looking into the table's
 * payload. A table is made from a descriptor string that fixes how its keys are hashed and
 * compared, filled, then queried, iterated, cleared or trimmed and handed to lg_ht_free. The
 * helpers turn a payload into its bucket structure, gather an iteration into a vector, and make
 * small integers pass for value pointers. One parameterized fixture runs the same insert, lookup
 * and remove checks over five key descriptors, while separate tests pin down hashing, refused
 * input, bucket order and removal during iteration.
 */
#include "toolbox/core/base.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The cast is unchecked, so the argument has to be a table: a plain object has a nil payload and
// would give a nil HashTable.
HashTable *payload(Object *table)
{
    return static_cast<HashTable *>(table->payload);
}

/* Collects every (key, value) that an iteration delivers, in order. */
std::vector<std::pair<lg_ht_key, lg_ht_value>> walk(Object *table)
{
    std::vector<std::pair<lg_ht_key, lg_ht_value>> seen;
    lg_ht_state state = lg_ht_init_state(table);
    lg_ht_key key;
    lg_ht_value value;
    // On an empty table the state starts nil, the first call answers 0 and the result is an empty
    // vector; key and value are read only after an answer of 1.
    while (lg_ht_next_state_key_value(table, &state, &key, &value) == 1)
        seen.emplace_back(key, value);
    return seen;
}

// Makes a recognizable value without allocating. Pass a nonzero number where presence is tested,
// since 0 becomes the nil value that lookups cannot tell from an absent key.
lg_ht_value as_value(std::uintptr_t v)
{
    return reinterpret_cast<lg_ht_value>(v);
}

/* ---- Object keys: an id behind a procedure table -------------------- */

struct IdObject {
    // The table is handed only the object's address, so this pointer inside the object is the way
    // to its equality and hash procedures.
    const lg_obj_procs *procs;
    int id;
};

// Compares ids and not addresses, which lets two separate objects count as one key.
int id_equal(lg_ht_key a, lg_ht_key b)
{
    return reinterpret_cast<const IdObject *>(a)->id == reinterpret_cast<const IdObject *>(b)->id;
}

// The id is its own hash, so a test can choose the bucket: with 32 buckets id 42 goes to bucket 10
// and id 43 to bucket 11.
UInt32 id_hash(lg_ht_key key)
{
    return static_cast<UInt32>(reinterpret_cast<const IdObject *>(key)->id);
}

/* Answers 0x100 for equal ids: only the low byte of an equality answer
 * counts, so such keys are never equal. */
int id_equal_high_byte(lg_ht_key a, lg_ht_key b)
{
    return id_equal(a, b) ? 0x100 : 0;
}

// Both tables share id_hash, so objects with the same id meet in one bucket under either and the
// equality answer alone decides whether they are one key.
const lg_obj_procs id_procs = {nullptr, id_equal, id_hash};
const lg_obj_procs id_high_byte_procs = {nullptr, id_equal_high_byte, id_hash};

} // namespace

TEST(Objects, PlainObjectIsTaggedObject)
{
    Object *o = lg_obj_new();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->payload, nullptr);
    EXPECT_STREQ(o->class_name, "Object");
    EXPECT_EQ(o->flags, 1u);
    // Released with free because lg_ht_free hands a plain object back without freeing it.
    std::free(o);
}

TEST(Objects, HashTableIsObjectWithTableFlag)
{
    Object *t = lg_ht_new_key_desc("*");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->class_name, "HashTable");
    // A table keeps the plain object's flag 1 and adds 4, giving 5.
    EXPECT_EQ(t->flags, 1u | 4u);
    ASSERT_NE(t->payload, nullptr);
    EXPECT_EQ(payload(t)->bucket_count, 32u);
    EXPECT_EQ(payload(t)->count, 0u);
    EXPECT_EQ(payload(t)->destructor, &lg_ht_free);
    for (UInt32 i = 0; i < payload(t)->bucket_count; ++i)
        EXPECT_EQ(payload(t)->buckets[i], nullptr);
    // Nil is the answer for a table that was freed; an object that is not a table comes back as
    // itself.
    EXPECT_EQ(lg_ht_free(t), nullptr);
}

TEST(HashDescriptors, FirstCharacterGivesKind)
{
    struct Case {
        const char *desc;
        SInt16 kind;
    };
    const Case cases[] = {
        {"@", kLgKindObject},  {"i", kLgKindInteger}, {"*", kLgKindString}, {"%", kLgKindString},
        {"!", kLgKindWordPtr}, {"x", kLgKindNone},    {"", kLgKindNone},    {"*ignored rest", kLgKindString},
        {"ii", kLgKindInteger},
    };
    for (const Case &c : cases) {
        // The same descriptor is used for keys and values, so one row checks that both positions
        // are read by the same rule.
        Object *t = lg_ht_new_key_desc_value_desc(c.desc, c.desc);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(payload(t)->key_kind, c.kind) << c.desc;
        EXPECT_EQ(payload(t)->value_kind, c.kind) << c.desc;
        lg_ht_free(t);
    }
    /* The default value descriptor is "@". */
    Object *t = lg_ht_new_key_desc("i");
    EXPECT_EQ(payload(t)->value_kind, kLgKindObject);
    lg_ht_free(t);
}

TEST(HashDescriptors, UnknownKeyKindRefusesEntries)
{
    // A table with an unknown key kind is still created; it is the entries that are turned away,
    // with nil from the insert and a count that stays 0.
    Object *t = lg_ht_new_key_desc("?");
    EXPECT_EQ(lg_ht_insert_key_value(t, 1, as_value(1)), nullptr);
    EXPECT_EQ(lg_ht_value_for_key(t, 1), nullptr);
    EXPECT_EQ(lg_ht_count(t), 0u);
    lg_ht_free(t);
}

/* Every key kind: two keys that are equal for the kind but are different
 * words, and one key that differs. */
struct KindCase {
    const char *desc;
    lg_ht_key key;
    lg_ht_key equal_key;
    lg_ht_key other_key;
};

class HashKinds : public ::testing::TestWithParam<int> {
protected:
    // Separate arrays and not two literals, which the compiler could merge: s1 and s2 must have
    // different addresses with the same text.
    static inline char s1[] = "volume";
    static inline char s2[] = "volume";
    // Shares its first six characters, the ones the string hash reads, with s1. The two keys fall
    // into one bucket and only the comparison of the whole text separates them.
    static inline char s3[] = "volumes";
    static inline UInt32 w1 = 0xDEADBEEF, w2 = 0xDEADBEEF, w3 = 0xDEADBEEE;
    static inline IdObject o1{&id_procs, 42}, o2{&id_procs, 42}, o3{&id_procs, 43};

    static KindCase kind_case(int i)
    {
        // The row order has to match the names in kind_name. In the integer row the equal key is
        // the same word, 7, because an integer is compared as itself; the other rows use two
        // addresses with equal contents.
        const KindCase cases[] = {
            {"i", 7, 7, 8},
            {"*", reinterpret_cast<lg_ht_key>(s1), reinterpret_cast<lg_ht_key>(s2), reinterpret_cast<lg_ht_key>(s3)},
            {"%", reinterpret_cast<lg_ht_key>(s1), reinterpret_cast<lg_ht_key>(s2), reinterpret_cast<lg_ht_key>(s3)},
            {"!", reinterpret_cast<lg_ht_key>(&w1), reinterpret_cast<lg_ht_key>(&w2), reinterpret_cast<lg_ht_key>(&w3)},
            {"@", reinterpret_cast<lg_ht_key>(&o1), reinterpret_cast<lg_ht_key>(&o2), reinterpret_cast<lg_ht_key>(&o3)},
        };
        return cases[i];
    }
};

TEST_P(HashKinds, InsertSameKeyTwiceKeepsOneEntryWithSecondValue)
{
    KindCase c = kind_case(GetParam());
    Object *t = lg_ht_new_key_desc(c.desc);
    // A successful insert answers the table itself, a refused one nil.
    EXPECT_EQ(lg_ht_insert_key_value(t, c.key, as_value(1)), t);
    EXPECT_EQ(lg_ht_insert_key_value(t, c.equal_key, as_value(2)), t);
    EXPECT_EQ(lg_ht_count(t), 1u);
    EXPECT_EQ(lg_ht_value_for_key(t, c.key), as_value(2));
    EXPECT_EQ(lg_ht_value_for_key(t, c.equal_key), as_value(2));
    auto seen = walk(t);
    ASSERT_EQ(seen.size(), 1u);
    /* The entry keeps the key it was made with. */
    EXPECT_EQ(seen[0].first, c.key);
    lg_ht_free(t);
}

TEST_P(HashKinds, DifferentKeysAreTwoEntries)
{
    KindCase c = kind_case(GetParam());
    Object *t = lg_ht_new_key_desc(c.desc);
    lg_ht_insert_key_value(t, c.key, as_value(1));
    lg_ht_insert_key_value(t, c.other_key, as_value(2));
    EXPECT_EQ(lg_ht_count(t), 2u);
    EXPECT_EQ(lg_ht_value_for_key(t, c.key), as_value(1));
    EXPECT_EQ(lg_ht_value_for_key(t, c.other_key), as_value(2));
    EXPECT_EQ(lg_ht_is_key(t, c.equal_key), 1);
    // Removes through the equal key and not the one inserted, so removal too must compare by kind
    // and not by address.
    lg_ht_remove_key(t, c.equal_key);
    EXPECT_EQ(lg_ht_count(t), 1u);
    EXPECT_EQ(lg_ht_is_key(t, c.key), 0);
    EXPECT_EQ(lg_ht_is_key(t, c.other_key), 1);
    lg_ht_free(t);
}

TEST_P(HashKinds, RemovingAbsentKeyChangesNothing)
{
    KindCase c = kind_case(GetParam());
    Object *t = lg_ht_new_key_desc(c.desc);
    lg_ht_insert_key_value(t, c.key, as_value(1));
    // For the two string kinds the absent key shares a bucket with the present one, so the removal
    // meets an entry there and must leave it alone.
    EXPECT_EQ(lg_ht_remove_key(t, c.other_key), 0);
    EXPECT_EQ(lg_ht_count(t), 1u);
    EXPECT_EQ(lg_ht_value_for_key(t, c.key), as_value(1));
    lg_ht_free(t);
}

std::string kind_name(const ::testing::TestParamInfo<int> &info)
{
    static const char *const names[] = {"Integer", "String", "PercentString", "WordPointer", "Object"};
    // Indexed by the parameter without a check; the names are letters only, as GoogleTest requires
    // of test name suffixes.
    return names[info.param];
}

// Range leaves out its end, so the parameters are 0 to 4, one for each row of kind_case.
INSTANTIATE_TEST_SUITE_P(HashAllKinds, HashKinds, ::testing::Range(0, 5), kind_name);

TEST(HashKeys, IntegerKeyComparesWholeAddressSizedValue)
{
    Object *t = lg_ht_new_key_desc("i");
    const lg_ht_key low = 5;
    const lg_ht_key high = (lg_ht_key{1} << 32) | 5; /* same hash, same bucket */
    // Confirms the premise: only when both keys hash alike does the test show that the comparison
    // looks at all 64 bits. A comparison cut to 32 bits would see 5 twice and keep one entry.
    ASSERT_EQ(payload(t)->hash(low), payload(t)->hash(high));
    lg_ht_insert_key_value(t, low, as_value(1));
    lg_ht_insert_key_value(t, high, as_value(2));
    EXPECT_EQ(lg_ht_count(t), 2u);
    EXPECT_EQ(lg_ht_value_for_key(t, low), as_value(1));
    EXPECT_EQ(lg_ht_value_for_key(t, high), as_value(2));
    /* Zero is an integer key like any other. */
    EXPECT_EQ(lg_ht_insert_key_value(t, 0, as_value(3)), t);
    EXPECT_EQ(lg_ht_value_for_key(t, 0), as_value(3));
    lg_ht_free(t);
}

TEST(HashKeys, StringHashXorsFirstSixCharacters)
{
    Object *t = lg_ht_new_key_desc("*");
    struct Case {
        const char *text;
        UInt32 hash;
    };
    // Character n is xored in at bit 8 * (n mod 4), so "ab" gives 0x6261. For "abcdef" the low
    // half is 0x6261 ^ 0x6665 = 0x0404, which makes the hash 0x64630404.
    const Case cases[] = {
        {"", 0},
        {"a", 0x61},
        {"ab", 0x6261},
        {"abcd", 0x64636261},
        /* 'e' and 'f' land on the bits of 'a' and 'b'; 'g' and 'h' do not count. */
        {"abcdefgh", 0x64636261u ^ 0x6665u},
        {"abcdefXY", 0x64636261u ^ 0x6665u},
        /* Characters are unsigned bytes. */
        {"\xE9\xFF", 0xFFE9},
    };
    for (const Case &c : cases)
        EXPECT_EQ(payload(t)->hash(reinterpret_cast<lg_ht_key>(c.text)), c.hash) << c.text;
    lg_ht_free(t);
}

TEST(HashKeys, StringsDifferingAfterSixthCharacterShareBucketButStayApart)
{
    Object *t = lg_ht_new_key_desc("*");
    char a[] = "Macintosh HD";
    char b[] = "Macintosh SSD";
    lg_ht_key ka = reinterpret_cast<lg_ht_key>(a), kb = reinterpret_cast<lg_ht_key>(b);
    // Both names begin with "Macint", so their hashes agree; 32 is the default bucket count.
    EXPECT_EQ(payload(t)->hash(ka) % 32, payload(t)->hash(kb) % 32);
    lg_ht_insert_key_value(t, ka, as_value(1));
    lg_ht_insert_key_value(t, kb, as_value(2));
    EXPECT_EQ(lg_ht_count(t), 2u);
    EXPECT_EQ(lg_ht_value_for_key(t, ka), as_value(1));
    EXPECT_EQ(lg_ht_value_for_key(t, kb), as_value(2));
    // A third array with the text of the first, so the lookup can succeed only by comparing
    // characters.
    char probe[] = "Macintosh HD";
    EXPECT_EQ(lg_ht_value_for_key(t, reinterpret_cast<lg_ht_key>(probe)), as_value(1));
    lg_ht_free(t);
}

TEST(HashKeys, WordPointerKeysCompareTheWordsAtTheAddresses)
{
    Object *t = lg_ht_new_key_desc("!");
    /* Unaligned words are read too. */
    unsigned char bytes[9] = {};
    UInt32 word = 0x12345678;
    // Copied bytewise because a store through a UInt32 pointer would need an aligned address; 1 +
    // 4 + 4 bytes fill the array exactly.
    std::memcpy(bytes + 1, &word, 4);
    std::memcpy(bytes + 5, &word, 4);
    lg_ht_key k1 = reinterpret_cast<lg_ht_key>(bytes + 1), k2 = reinterpret_cast<lg_ht_key>(bytes + 5);
    EXPECT_EQ(payload(t)->hash(k1), 0x12345678u);
    lg_ht_insert_key_value(t, k1, as_value(1));
    EXPECT_EQ(lg_ht_value_for_key(t, k2), as_value(1));
    lg_ht_free(t);
}

TEST(HashKeys, ObjectKeysUseTheirProcedureTable)
{
    Object *t = lg_ht_new_key_desc("@");
    IdObject a{&id_procs, 3}, b{&id_procs, 3}, c{&id_procs, 35};
    lg_ht_key ka = reinterpret_cast<lg_ht_key>(&a), kb = reinterpret_cast<lg_ht_key>(&b),
              kc = reinterpret_cast<lg_ht_key>(&c);
    EXPECT_EQ(payload(t)->hash(kc), 35u);
    lg_ht_insert_key_value(t, ka, as_value(1));
    lg_ht_insert_key_value(t, kc, as_value(2)); /* same bucket as ka: 35 mod 32 = 3 */
    EXPECT_EQ(lg_ht_value_for_key(t, kb), as_value(1));
    EXPECT_EQ(lg_ht_value_for_key(t, kc), as_value(2));
    EXPECT_EQ(lg_ht_count(t), 2u);
    lg_ht_free(t);
}

TEST(HashKeys, OnlyLowByteOfEqualityAnswerCounts)
{
    Object *t = lg_ht_new_key_desc("@");
    IdObject a{&id_high_byte_procs, 9}, b{&id_high_byte_procs, 9};
    lg_ht_insert_key_value(t, reinterpret_cast<lg_ht_key>(&a), as_value(1));
    // Equal ids hash to the same bucket and the answer is 0x100, whose low byte is 0. The second
    // object therefore becomes a new entry instead of replacing the first one's value.
    lg_ht_insert_key_value(t, reinterpret_cast<lg_ht_key>(&b), as_value(2));
    EXPECT_EQ(lg_ht_count(t), 2u);
    lg_ht_free(t);
}

TEST(HashKeys, NilAddressKeyIsRefusedForPointerKinds)
{
    // These kinds reach their key through its address, so 0 cannot be a key, unlike for integers.
    for (const char *desc : {"*", "!", "@"}) {
        Object *t = lg_ht_new_key_desc(desc);
        EXPECT_EQ(lg_ht_insert_key_value(t, 0, as_value(1)), nullptr) << desc;
        EXPECT_EQ(lg_ht_value_for_key(t, 0), nullptr) << desc;
        EXPECT_EQ(lg_ht_remove_key(t, 0), 0) << desc;
        EXPECT_EQ(lg_ht_count(t), 0u) << desc;
        lg_ht_free(t);
    }
}

TEST(HashTables, StoredNilValueLooksAbsent)
{
    Object *t = lg_ht_new_key_desc("i");
    EXPECT_EQ(lg_ht_insert_key_value(t, 4, nullptr), t);
    EXPECT_EQ(lg_ht_count(t), 1u);
    // The count sees the entry while lg_ht_is_key does not, so a caller that stores nil cannot use
    // it to test for presence.
    EXPECT_EQ(lg_ht_is_key(t, 4), 0);
    lg_ht_free(t);
}

TEST(HashTables, CallsOnNilOrPlainObjectDoNothing)
{
    Object *plain = lg_obj_new();
    // The cast gives both list elements the type Object *, without which the loop's list type
    // could not be deduced.
    for (Object *o : {static_cast<Object *>(nullptr), plain}) {
        EXPECT_EQ(lg_ht_insert_key_value(o, 1, as_value(1)), nullptr);
        EXPECT_EQ(lg_ht_value_for_key(o, 1), nullptr);
        EXPECT_EQ(lg_ht_is_key(o, 1), 0);
        EXPECT_EQ(lg_ht_remove_key(o, 1), 0);
        EXPECT_EQ(lg_ht_count(o), 0u);
        EXPECT_EQ(lg_ht_init_state(o), nullptr);
        lg_ht_clear(o);
    }
    EXPECT_EQ(lg_ht_free(nullptr), nullptr);
    /* A plain object is answered unchanged and not freed. */
    EXPECT_EQ(lg_ht_free(plain), plain);
    EXPECT_STREQ(plain->class_name, "Object");
    std::free(plain);
}

TEST(HashTables, ZeroBucketsIsRefused)
{
    EXPECT_EQ(lg_ht_new("i", "@", 0), nullptr);
}

TEST(HashTables, ClearEmptiesTableAndLeavesItUsable)
{
    Object *t = lg_ht_new_key_desc("i");
    // The 100 keys spread over 32 buckets as chains of three or four, so clearing has to follow
    // chains. Adding 1 keeps the value of key 0 from being nil.
    for (lg_ht_key k = 0; k < 100; ++k)
        lg_ht_insert_key_value(t, k, as_value(k + 1));
    EXPECT_EQ(lg_ht_count(t), 100u);
    lg_ht_clear(t);
    EXPECT_EQ(lg_ht_count(t), 0u);
    EXPECT_EQ(lg_ht_init_state(t), nullptr);
    EXPECT_EQ(lg_ht_value_for_key(t, 10), nullptr);
    lg_ht_insert_key_value(t, 10, as_value(5));
    EXPECT_EQ(lg_ht_value_for_key(t, 10), as_value(5));
    lg_ht_free(t);
}

TEST(HashIteration, EmptyTableHasNoState)
{
    Object *t = lg_ht_new_key_desc("i");
    lg_ht_state state = lg_ht_init_state(t);
    EXPECT_EQ(state, nullptr);
    lg_ht_key key = 99;
    lg_ht_value value = as_value(99);
    // With a nil state the call answers 0 and leaves the key as it was.
    EXPECT_EQ(lg_ht_next_state_key_value(t, &state, &key, &value), 0);
    EXPECT_EQ(key, 99u);
    lg_ht_free(t);
}

TEST(HashIteration, SingleEntryInLastBucket)
{
    Object *t = lg_ht_new_key_desc("i");
    lg_ht_insert_key_value(t, 31, as_value(7));
    ASSERT_NE(payload(t)->buckets[31], nullptr);
    lg_ht_state state = lg_ht_init_state(t);
    ASSERT_NE(state, nullptr);
    lg_ht_key key = 0;
    lg_ht_value value = nullptr;
    EXPECT_EQ(lg_ht_next_state_key_value(t, &state, &key, &value), 1);
    EXPECT_EQ(key, 31u);
    EXPECT_EQ(value, as_value(7));
    // The state turns nil together with the delivery of the last entry: it already stands for what
    // comes next, not for the entry just delivered.
    EXPECT_EQ(state, nullptr);
    EXPECT_EQ(lg_ht_next_state_key_value(t, &state, &key, &value), 0);
    lg_ht_free(t);
}

TEST(HashIteration, BucketsInIndexOrderNewestFirstInChain)
{
    Object *t = lg_ht_new_key_desc("i");
    /* 1 and 33 share bucket 1; the later insert heads the chain. */
    for (lg_ht_key k : {lg_ht_key{5}, lg_ht_key{1}, lg_ht_key{33}, lg_ht_key{2}, lg_ht_key{64}})
        lg_ht_insert_key_value(t, k, as_value(k + 100));
    std::vector<lg_ht_key> keys;
    for (auto &kv : walk(t)) {
        keys.push_back(kv.first);
        EXPECT_EQ(kv.second, as_value(kv.first + 100));
    }
    // 64 mod 32 is 0, 33 and 1 are in bucket 1 with the newer first, then come buckets 2 and 5.
    EXPECT_EQ(keys, (std::vector<lg_ht_key>{64, 33, 1, 2, 5}));
    lg_ht_free(t);
}

TEST(HashIteration, OwnBucketCountDecidesBuckets)
{
    Object *t = lg_ht_new("i", "@", 7);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(payload(t)->bucket_count, 7u);
    for (lg_ht_key k : {lg_ht_key{13}, lg_ht_key{7}, lg_ht_key{8}})
        lg_ht_insert_key_value(t, k, as_value(k));
    std::vector<lg_ht_key> keys;
    for (auto &kv : walk(t))
        keys.push_back(kv.first);
    /* 7 in bucket 0, 8 in bucket 1, 13 in bucket 6. */
    EXPECT_EQ(keys, (std::vector<lg_ht_key>{7, 8, 13}));
    lg_ht_free(t);
}

TEST(HashIteration, RemovingEveryKeyWhileIteratingFreesEverything)
{
    /* The way the file-system caches empty themselves: C-string keys owned
     * by the values, each value freed after its key is removed. */
    struct Value {
        char name[32];
    };
    Object *t = lg_ht_new_key_desc("*");
    std::set<std::string> inserted;
    for (int i = 0; i < 200; ++i) {
        Value *v = static_cast<Value *>(std::malloc(sizeof(Value)));
        std::snprintf(v->name, sizeof v->name, "file-%d", i);
        inserted.insert(v->name);
        lg_ht_insert_key_value(t, reinterpret_cast<lg_ht_key>(v->name), v);
    }
    ASSERT_EQ(lg_ht_count(t), 200u);

    std::set<std::string> seen;
    lg_ht_state state = lg_ht_init_state(t);
    lg_ht_key key;
    lg_ht_value value;
    while (lg_ht_next_state_key_value(t, &state, &key, &value)) {
        Value *v = static_cast<Value *>(value);
        // Compares addresses, not text: the key delivered is the name inside the value itself.
        EXPECT_EQ(reinterpret_cast<const char *>(key), v->name);
        EXPECT_TRUE(seen.insert(v->name).second) << "delivered twice: " << v->name;
        // Must come before the free, since the key's characters lie in the value and the removal
        // still reads them. The loop may go on because the state has moved past this entry.
        lg_ht_remove_key(t, key);
        std::free(v);
    }
    EXPECT_EQ(seen, inserted);
    EXPECT_EQ(lg_ht_count(t), 0u);
    EXPECT_EQ(lg_ht_init_state(t), nullptr);
    for (UInt32 i = 0; i < payload(t)->bucket_count; ++i)
        EXPECT_EQ(payload(t)->buckets[i], nullptr);
    lg_ht_free(t);
}

TEST(HashIteration, ManyEntriesEachSeenOnce)
{
    Object *t = lg_ht_new_key_desc("i");
    std::map<lg_ht_key, int> expected;
    // Gives 334 keys, 0 to 999 in steps of 3, each with an odd and so never nil value.
    for (lg_ht_key k = 0; k < 1000; k += 3) {
        lg_ht_insert_key_value(t, k, as_value(k * 2 + 1));
        expected[k] = 0;
    }
    EXPECT_EQ(lg_ht_count(t), expected.size());
    for (auto &kv : walk(t)) {
        // Checked before the increment below, because indexing the map with an unknown key would
        // add it.
        ASSERT_TRUE(expected.count(kv.first));
        EXPECT_EQ(kv.second, as_value(kv.first * 2 + 1));
        ++expected[kv.first];
    }
    for (auto &e : expected)
        EXPECT_EQ(e.second, 1) << e.first;
    lg_ht_free(t);
}
