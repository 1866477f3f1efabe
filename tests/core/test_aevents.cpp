/* The Apple Event Manager through its _Pack8 entry points: descriptors,
 * lists, records, arrays, events and their flattened form, coercions,
 * handler tables, sending to the own process and receiving from the
 * high-level event queue. */
#include "tests/core/events_launch_support.h"

#include "toolbox/core/appleevents.h"
#include "toolbox/core/hlevents.h"

#include <mac/AppleEvents.h>
#include <mac/Memory.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace lorvo_test;

/* Handlers are stored with their address; the manager refuses odd ones, so
 * the test's own are kept even. */
#define AE_HANDLER __attribute__((aligned(4)))

// Copies the object's memory as it stands, in the host's byte order and with whatever padding the
// type has, so it suits plain scalars whose size is that of the expected data.
template <typename T>
std::vector<UInt8> raw(const T &v)
{
    const UInt8 *p = reinterpret_cast<const UInt8 *>(&v);
    return std::vector<UInt8>(p, p + sizeof v);
}

/* Flat list bytes built word by word in host order. */
struct Flat {
    std::vector<UInt8> b;
    // Appends four bytes and returns the builder, so calls chain: Flat().w(1).w(0).b is eight
    // bytes, a count of 1 and a common size of 0.
    Flat &w(UInt32 v)
    {
        const auto r = raw(v);
        b.insert(b.end(), r.begin(), r.end());
        return *this;
    }
    // Appends the bytes as given, with no padding, so the caller adds the zero that brings an odd
    // item to an even length.
    Flat &bytes(std::initializer_list<UInt8> v)
    {
        b.insert(b.end(), v);
        return *this;
    }
};

// Copies the block out, so the result stays valid when the handle is moved or disposed of later.
// The handle must not be null, as it is dereferenced at once.
std::vector<UInt8> handle_bytes(Handle h)
{
    return std::vector<UInt8>(reinterpret_cast<UInt8 *>(*h), reinterpret_cast<UInt8 *>(*h) + GetHandleSize(h));
}

class AppleEventDescTest : public EventsTest {};

TEST_F(AppleEventDescTest, PlainDescriptorsCopyTheirDataAndNullHasNoHandle)
{
    AEDesc d{};
    const char text[] = "hello";
    ASSERT_EQ(AECreateDesc(typeChar, text, 5, &d), noErr);
    EXPECT_EQ(d.descriptorType, typeChar);
    EXPECT_EQ(handle_bytes(d.dataHandle), (std::vector<UInt8>{'h', 'e', 'l', 'l', 'o'}));
    AEDesc copy{};
    ASSERT_EQ(AEDuplicateDesc(&d, &copy), noErr);
    // The copy must have a handle of its own: both descriptors are disposed of separately below,
    // and a shared handle would be freed twice.
    EXPECT_NE(copy.dataHandle, d.dataHandle);
    EXPECT_EQ(handle_bytes(copy.dataHandle), handle_bytes(d.dataHandle));
    EXPECT_EQ(AEDisposeDesc(&d), noErr);
    // Disposal resets handle and type, which is what makes the second dispose harmless.
    EXPECT_EQ(d.dataHandle, nullptr);
    EXPECT_EQ(d.descriptorType, typeNull);
    EXPECT_EQ(AEDisposeDesc(&d), noErr) << "a second dispose finds nothing to free";
    AEDisposeDesc(&copy);

    ASSERT_EQ(AECreateDesc(typeNull, nullptr, 0, &d), noErr);
    EXPECT_EQ(d.descriptorType, typeNull);
    EXPECT_EQ(d.dataHandle, nullptr);
}

// The data starts with a count and a common size, followed by the common bytes and the items. A
// plain item is type, size and data padded to an even length; a record item has its keyword in
// front. A common size of 4 moves the type out of the items, and 8 moves type and size, leaving
// bare data.
TEST_F(AppleEventDescTest, ListDataIsValidatedWhenADescriptorIsMadeOfIt)
{
    struct Case {
        const char *name;
        DescType type;
        std::vector<UInt8> data;
        OSErr expected;
    };
    // Two rows need arithmetic. With common size 12, type and size take 8 bytes and leave 4 common
    // data bytes, more than the item size of 2. In the last row, 0x7FFFFFFF items of 4 bytes would
    // wrap to -4 in 32 bits, so a length check that multiplies in that width would be misled.
    const Case cases[] = {
        {"empty list", typeAEList, Flat().w(0).w(0).b, noErr},
        {"one item", typeAEList, Flat().w(1).w(0).w(typeLongInteger).w(4).w(7).b, noErr},
        {"odd item padded", typeAEList, Flat().w(1).w(0).w(typeChar).w(1).bytes({'x', 0}).b, noErr},
        {"record item", typeAERecord, Flat().w(1).w(0).w(keyDirectObject).w(typeLongInteger).w(4).w(7).b, noErr},
        {"factored 4", typeAEList, Flat().w(2).w(4).w(typeLongInteger).w(4).w(1).w(4).w(2).b, noErr},
        {"fixed stride", typeAEList, Flat().w(2).w(8).w(typeLongInteger).w(4).w(1).w(2).b, noErr},
        {"too short for the counts", typeAEList, Flat().w(0).b, errAECorruptData},
        {"negative count", typeAEList, Flat().w(0xFFFFFFFF).w(0).b, errAECorruptData},
        {"factored size 2", typeAEList, Flat().w(0).w(2).w(0).b, errAECorruptData},
        {"factored size 6", typeAEList, Flat().w(0).w(6).w(0).w(0).b, errAECorruptData},
        {"item past the end", typeAEList, Flat().w(1).w(0).w(typeLongInteger).w(400).w(7).b, errAECorruptData},
        {"negative item size", typeAEList, Flat().w(1).w(0).w(typeLongInteger).w(0xFFFFFFF0).b, errAECorruptData},
        {"trailing bytes", typeAEList, Flat().w(1).w(0).w(typeLongInteger).w(4).w(7).w(0).b, errAECorruptData},
        {"count larger than items", typeAEList, Flat().w(3).w(0).w(typeLongInteger).w(4).w(7).b,
         errAECorruptData},
        {"record without room for keywords", typeAERecord, Flat().w(1).w(0).w(typeLongInteger).w(4).w(7).b,
         errAECorruptData},
        {"common bytes beyond the common size", typeAEList, Flat().w(0).w(12).w(typeLongInteger).w(2).w(0).b,
         errAECorruptData},
        {"huge count over a fixed stride", typeAEList, Flat().w(0x7FFFFFFF).w(8).w(typeLongInteger).w(4).w(1).b,
         errAECorruptData},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The descriptor starts with a type and a made-up handle, so the checks in the failure
        // branch prove that the call cleared both instead of leaving them alone.
        AEDesc d{typeChar, reinterpret_cast<Handle>(1)};
        EXPECT_EQ(AECreateDesc(c.type, c.data.data(), static_cast<Size>(c.data.size()), &d), c.expected);
        if (c.expected == noErr) {
            ASSERT_NE(d.dataHandle, nullptr);
            const std::vector<UInt8> h = handle_bytes(d.dataHandle);
            // The handle holds a 16-byte header in front of the caller's data.
            ASSERT_EQ(h.size(), 16 + c.data.size());
            UInt32 words[4];
            std::memcpy(words, h.data(), sizeof words);
            const UInt32 fsize = reinterpret_cast<const UInt32 *>(c.data.data())[1];
            EXPECT_EQ(words[0], 0u);
            // The third header word is the offset of the first item: 16 header bytes, 8 for count
            // and common size, then the common bytes rounded up to even. With common size 4 it is
            // 28, with 8 it is 32.
            EXPECT_EQ(words[2], 24u + fsize + (fsize & 1));
            EXPECT_EQ(words[3], c.type);
            // Starts at -1, so the 0 expected for the empty list must come from the call.
            SInt32 n = -1;
            EXPECT_EQ(AECountItems(&d, &n), noErr);
            EXPECT_EQ(n, reinterpret_cast<const SInt32 *>(c.data.data())[0]);
            AEDisposeDesc(&d);
        } else {
            EXPECT_EQ(d.descriptorType, typeNull);
            EXPECT_EQ(d.dataHandle, nullptr);
        }
    }
}

TEST_F(AppleEventDescTest, FactoredListStoresSizeAndDataOnlyAndReportsTheCommonType)
{
    const DescType factor = typeLongInteger;
    AEDescList list{};
    // A common size of 4 makes the factor cover the type alone, so the items keep their own size
    // words.
    ASSERT_EQ(AECreateList(&factor, 4, false, &list), noErr);
    for (SInt32 v : {11, 22})
        ASSERT_EQ(AEPutPtr(&list, 0, typeLongInteger, &v, 4), noErr);
    // The type is stored once for the whole list, so an item of another type has nowhere to record
    // it and is refused. The bytes compared next show that nothing was added.
    EXPECT_EQ(AEPutPtr(&list, 0, typeShortInteger, "\0\1", 2), errAEBadListItem);
    // Eleven words: four of header with first item offset 28 (16 + 8 + 4), count 2, common size 4,
    // the common type, then size and value for 11 and for 22.
    const std::vector<UInt8> expected = Flat().w(0).w(0).w(28).w(typeAEList).w(2).w(4).w(typeLongInteger)
                                            .w(4).w(11).w(4).w(22).b;
    EXPECT_EQ(handle_bytes(list.dataHandle), expected);

    DescType type = 0;
    SInt32 value = 0;
    Size size = 0;
    AEKeyword key = 0;
    EXPECT_EQ(AEGetNthPtr(&list, 2, typeWildCard, &key, &type, &value, 4, &size), noErr);
    EXPECT_EQ(type, typeLongInteger);
    EXPECT_EQ(value, 22);
    EXPECT_EQ(size, 4);
    // One past the last item: besides the error, type and size are reset, so the results of the
    // successful read above do not linger.
    EXPECT_EQ(AEGetNthPtr(&list, 3, typeWildCard, &key, &type, &value, 4, &size), errAEDescNotFound);
    EXPECT_EQ(type, typeNull);
    EXPECT_EQ(size, 0);
    AEDisposeDesc(&list);
}

TEST_F(AppleEventDescTest, PutReplaceDeleteAndIndexRules)
{
    AEDescList list{};
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    struct Step {
        const char *name;
        SInt32 index;
        const char *text;
        bool remove;
        OSErr expected;
        std::vector<std::string> after;
    };
    // The rows run against one list in order, so a row starts from the content in the previous
    // row's after column. A refused step repeats that content, which shows that the list was left
    // as it was.
    const Step steps[] = {
        {"append with 0", 0, "a", false, noErr, {"a"}},
        {"append with count + 1", 2, "bb", false, noErr, {"a", "bb"}},
        {"beyond count + 1", 4, "x", false, errAEIllegalIndex, {"a", "bb"}},
        {"replace the first", 1, "ccc", false, noErr, {"ccc", "bb"}},
        {"delete the first", 1, nullptr, true, noErr, {"bb"}},
        {"delete beyond the count", 5, nullptr, true, errAEIllegalIndex, {"bb"}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        const OSErr err = s.remove ? AEDeleteItem(&list, s.index)
                                   : AEPutPtr(&list, s.index, typeChar, s.text, static_cast<Size>(std::strlen(s.text)));
        EXPECT_EQ(err, s.expected);
        SInt32 n = 0;
        ASSERT_EQ(AECountItems(&list, &n), noErr);
        std::vector<std::string> items;
        // Items are numbered from 1; index 0 serves for appending. The string is built from the
        // reported size because the stored text has no terminating zero.
        for (SInt32 i = 1; i <= n; ++i) {
            char buf[16] = {};
            DescType t;
            Size got;
            AEKeyword k;
            ASSERT_EQ(AEGetNthPtr(&list, i, typeChar, &k, &t, buf, sizeof buf, &got), noErr);
            items.emplace_back(buf, static_cast<std::size_t>(got));
        }
        EXPECT_EQ(items, s.after);
    }
    EXPECT_EQ(AEPutParamPtr(&list, keyDirectObject, typeChar, "k", 1), errAEWrongDataType)
        << "a plain list takes no keyword";

    AERecord rec{};
    ASSERT_EQ(AECreateList(nullptr, 0, true, &rec), noErr);
    EXPECT_EQ(AEPutPtr(&rec, 0, typeChar, "x", 1), errAEWrongDataType) << "a record takes no append by index";
    SInt32 n = 0;
    // A record takes a new item by keyword. This makes index 1 exist, which the replacement on the
    // next line needs.
    EXPECT_EQ(AEPutParamPtr(&rec, 0x6B657931, typeLongInteger, &n, 4), noErr);
    EXPECT_EQ(AEPutPtr(&rec, 1, typeChar, "yy", 2), noErr) << "replacing by index keeps the keyword";
    AEKeyword key = 0;
    DescType t;
    Size size;
    char buf[4];
    // The long was replaced by text through its index, so the new type together with the old
    // keyword shows that the item changed and its key did not.
    EXPECT_EQ(AEGetNthPtr(&rec, 1, typeWildCard, &key, &t, buf, sizeof buf, &size), noErr);
    EXPECT_EQ(key, 0x6B657931u);
    EXPECT_EQ(t, typeChar);
    AEDisposeDesc(&rec);
    AEDisposeDesc(&list);
    // Disposal left the list with a null type, so it no longer counts as a list; a typeChar
    // descriptor is refused in the same way.
    EXPECT_EQ(AECountItems(&list, &n), errAENotAEDesc);
    const AEDesc plain{typeChar, nullptr};
    EXPECT_EQ(AECountItems(&plain, &n), errAENotAEDesc);
}

TEST_F(AppleEventDescTest, CorruptedListAnswersACodeAndNeverReadsPastTheHandle)
{
    AEDescList list{};
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    SInt32 v = 5;
    ASSERT_EQ(AEPutPtr(&list, 0, typeLongInteger, &v, 4), noErr);
    struct Poke {
        const char *name;
        std::size_t offset;
        UInt32 value;
    };
    // The list is 36 bytes: 16 of header, the count at 16, the common size at 20, the item's type
    // at 24, its size at 28 and its value at 32. Offset 8 is the header's first item offset, where
    // 3 points into the header itself.
    const Poke pokes[] = {{"count raised", 16, 50}, {"item size raised", 28, 4000}, {"item size negative", 28, 0x80000000},
                          {"first offset moved", 8, 3}};
    for (const Poke &p : pokes) {
        SCOPED_TRACE(p.name);
        AEDesc copy{};
        // A fresh copy for each poke keeps one kind of damage from mixing with the next.
        ASSERT_EQ(AEDuplicateDesc(&list, &copy), noErr);
        std::memcpy(*copy.dataHandle + p.offset, &p.value, 4);
        DescType t;
        Size size;
        AEKeyword k;
        SInt32 out = 0;
        const OSErr first = AEGetNthPtr(&copy, 1, typeWildCard, &k, &t, &out, 4, &size);
        const OSErr second = AEGetNthPtr(&copy, 2, typeWildCard, &k, &t, &out, 4, &size);
        // Damage may show late: with the count raised to 50, item 1 is still whole and the walk
        // runs out of bytes at item 2. So one of the two reads has to report it, not necessarily
        // the first.
        EXPECT_TRUE(first == errAECorruptData || second == errAECorruptData) << first << " " << second;
        // Any error code will do here, as long as a damaged list is not edited. Disposal must
        // still work, since the block has to be freed whatever it contains.
        EXPECT_EQ(AEDeleteItem(&copy, 2) == noErr, false);
        EXPECT_EQ(AEDisposeDesc(&copy), noErr);
    }
    AEDisposeDesc(&list);
}

TEST_F(AppleEventDescTest, ArraysOfFixedItemsMoveInOneBlock)
{
    // Eight common bytes, type then size, so the items are bare 4-byte values. That is the layout
    // of the caller's SInt32 array, which lets the three values move together.
    struct {
        DescType type;
        SInt32 size;
    } factor{typeLongInteger, 4};
    AEDescList list{};
    ASSERT_EQ(AECreateList(&factor, 8, false, &list), noErr);
    const SInt32 in[3] = {7, -8, 9};
    ASSERT_EQ(AEPutArray(&list, kAEDataArray, reinterpret_cast<const AEArrayData *>(in), typeLongInteger, 4, 3), noErr);
    // The array's type and size must agree with the factor; 2-byte shorts do not fit a 4-byte
    // stride.
    EXPECT_EQ(AEPutArray(&list, kAEDataArray, reinterpret_cast<const AEArrayData *>(in), typeShortInteger, 2, 1),
              errAEWrongDataType);
    // One element more than was put: the buffer's 16 bytes would hold 4, so the count of 3 must
    // come from the list.
    SInt32 out[4] = {};
    DescType type = 0;
    Size size = 0;
    SInt32 count = 0;
    ASSERT_EQ(AEGetArray(&list, kAEDataArray, reinterpret_cast<AEArrayDataPointer>(out), sizeof out, &type, &size,
                         &count),
              noErr);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(type, typeLongInteger);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(std::vector<SInt32>(out, out + 3), std::vector<SInt32>(in, in + 3));
    EXPECT_EQ(AEGetArray(&list, 5, reinterpret_cast<AEArrayDataPointer>(out), sizeof out, &type, &size, &count),
              paramErr);
    AEDisposeDesc(&list);
}

TEST_F(AppleEventDescTest, GetArrayAnswersTheFirstError)
{
    AEDescList list{};
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    SInt32 v = 1;
    ASSERT_EQ(AEPutPtr(&list, 0, typeLongInteger, &v, 4), noErr);
    const std::vector<UInt8> bad = Flat().w(9).w(0).b; /* a 'list' item whose data does not hold */
    // The put succeeds although the count of 9 is followed by no item: the bytes are not checked
    // as a list until the item is taken out as a descriptor.
    ASSERT_EQ(AEPutPtr(&list, 0, typeAEList, bad.data(), static_cast<Size>(bad.size())), noErr);
    ASSERT_EQ(AEPutPtr(&list, 0, typeLongInteger, &v, 4), noErr);
    AEDesc out[3] = {};
    SInt32 count = -1;
    DescType type;
    Size size;
    // Item 1 is copied and item 2 fails. Item 3 is valid but is not counted, because the call
    // stops at the first error.
    EXPECT_EQ(AEGetArray(&list, kAEDescArray, reinterpret_cast<AEArrayDataPointer>(out), sizeof out, &type, &size,
                         &count),
              errAECorruptData);
    EXPECT_EQ(count, 1) << "the items before the failure were copied";
    EXPECT_EQ(type, typeWildCard);
    EXPECT_EQ(size, -1);
    // The first descriptor was handed out before the error, so the caller owns it and has to
    // dispose of it.
    AEDisposeDesc(&out[0]);
    AEDisposeDesc(&list);
}

/* ---- Events ---------------------------------------------------------------- */

AEAddressDesc self_address()
{
    // kCurrentProcess needs no launched application, and a send to this address calls the handler
    // directly instead of going through the event queue. The caller disposes of the descriptor
    // returned.
    const ProcessSerialNumber self{0, kCurrentProcess};
    AEAddressDesc a{};
    EXPECT_EQ(AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &a), noErr);
    return a;
}

class AppleEventFormatTest : public EventsTest {};

TEST_F(AppleEventFormatTest, AnEmptyEventHasTheHeaderAddressAndTwelveBytesAndValidates)
{
    struct Case {
        Size address;
        AETransactionID tran;
    };
    // The rows cover an even address, an odd one and an empty one; the last adds a transaction ID.
    for (const Case c : {Case{8, 0}, Case{3, 0}, Case{0, 0}, Case{8, 77}}) {
        SCOPED_TRACE(c.address);
        std::vector<UInt8> bytes(static_cast<std::size_t>(c.address), 0xAB);
        AEAddressDesc a{};
        ASSERT_EQ(AECreateDesc(typeApplSignature, bytes.data(), c.address, &a), noErr);
        AppleEvent e{};
        ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &a, kAutoGenerateReturnID, c.tran, &e),
                  noErr);
        // An odd address is padded, so 3 bytes take 4. The fixed 12 bytes are marker, version and
        // terminator. A transaction ID other than 0 is stored as an attribute of keyword, type,
        // size and value, 16 bytes more: the last row gives the header plus 8 + 12 + 16.
        const Size even = c.address + (c.address & 1);
        EXPECT_EQ(GetHandleSize(e.dataHandle), kAEHeaderSize + even + 12 + (c.tran ? 16 : 0));
        EXPECT_EQ(lg_ae_validate(e.dataHandle), noErr);
        SInt32 n = -1;
        EXPECT_EQ(AECountItems(&e, &n), noErr);
        EXPECT_EQ(n, 0);
        // Stays 0 when the attribute is absent, so the comparison with c.tran also holds in the
        // rows without a transaction ID.
        SInt32 tran = 0;
        DescType t;
        Size size;
        EXPECT_EQ(AEGetAttributePtr(&e, keyTransactionIDAttr, typeLongInteger, &t, &tran, 4, &size),
                  c.tran ? OSErr{noErr} : OSErr{errAEDescNotFound});
        EXPECT_EQ(tran, c.tran);
        std::vector<UInt8> got(16);
        EXPECT_EQ(AEGetAttributePtr(&e, keyAddressAttr, typeWildCard, &t, got.data(), 16, &size), noErr);
        EXPECT_EQ(t, typeApplSignature);
        // The true length comes back, 3 and not the padded 4.
        EXPECT_EQ(size, c.address);
        AEDisposeDesc(&e);
        AEDisposeDesc(&a);
    }
}

TEST_F(AppleEventFormatTest, MarkerAndVersionAreChecked)
{
    AEAddressDesc a = self_address();
    AppleEvent e{};
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, &a, 5, 0, &e), noErr);
    const std::vector<UInt8> good = handle_bytes(e.dataHandle);
    // The address is a ProcessSerialNumber of 8 bytes, so the marker follows header and address.
    // With no attributes stored in between, the version lies at marker + 4 and the terminator at
    // marker + 8.
    const std::size_t marker = static_cast<std::size_t>(kAEHeaderSize) + 8;
    struct Case {
        const char *name;
        std::size_t offset;
        UInt32 value;
        OSErr expected;
    };
    // Version 0 is refused with the same code as version 2, so being older does not help. The
    // third row is the marker in capitals. An address size of 0x7FFFFFF0 puts the marker far
    // outside the handle, so the data ranks as not being an event, not as a corrupt one.
    for (const Case &c : {Case{"version 2", marker + 4, 0x00010002, errAENewerVersion},
                          Case{"version 0", marker + 4, 0, errAENewerVersion},
                          Case{"no marker", marker, 0x41455654, errAENotAppleEvent},
                          Case{"terminator lost", marker + 8, 0x20202020, errAECorruptData},
                          Case{"address size beyond", offsetof(AEEventHeader, addressSize), 0x7FFFFFF0,
                               errAENotAppleEvent}}) {
        SCOPED_TRACE(c.name);
        std::vector<UInt8> bytes = good;
        std::memcpy(bytes.data() + c.offset, &c.value, 4);
        AEDesc d{};
        EXPECT_EQ(AECreateDesc(typeAppleEvent, bytes.data(), static_cast<Size>(bytes.size()), &d), c.expected);
        EXPECT_EQ(d.dataHandle, nullptr);
    }
    AEDesc d{};
    // The unpatched bytes pass, so the failures above come from the patched word alone.
    ASSERT_EQ(AECreateDesc(typeAppleEvent, good.data(), static_cast<Size>(good.size()), &d), noErr);
    AEDisposeDesc(&d);
    AEDisposeDesc(&e);
    AEDisposeDesc(&a);
}

TEST_F(AppleEventFormatTest, ParametersAttributesAndTheirFlatForm)
{
    AEAddressDesc a = self_address();
    AppleEvent e{};
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &a, 300, 0, &e), noErr);
    SInt32 v = 42;
    // This parameter goes in first, yet the flat form below has '----' ahead of it: the direct
    // object takes the front place whenever it is put.
    ASSERT_EQ(AEPutParamPtr(&e, 0x61616161, typeLongInteger, &v, 4), noErr);
    ASSERT_EQ(AEPutParamPtr(&e, keyDirectObject, typeChar, "abc", 3), noErr);
    v = 43;
    ASSERT_EQ(AEPutParamPtr(&e, 0x61616161, typeLongInteger, &v, 4), noErr) << "an existing keyword is replaced";
    const OSType inte = kAENeverInteract;
    ASSERT_EQ(AEPutAttributePtr(&e, keyInteractLevelAttr, typeEnumerated, &inte, 4), noErr);

    /* The flat form after the address: marker, version, the attribute, the
     * terminator, then '----' first and the other parameter. */
    const std::vector<UInt8> all = handle_bytes(e.dataHandle);
    // Skips the header and the 8 address bytes. The header holds values that mean something in
    // memory alone, such as the handle of the read bits.
    const std::vector<UInt8> tail(all.begin() + kAEHeaderSize + 8, all.end());
    const std::vector<UInt8> expected = Flat()
                                            .w(0x61657674).w(0x00010001)
                                            .w(keyInteractLevelAttr).w(typeEnumerated).w(4).w(kAENeverInteract)
                                            .w(0x3B3B3B3B)
                                            .w(keyDirectObject).w(typeChar).w(3).bytes({'a', 'b', 'c', 0})
                                            .w(0x61616161).w(typeLongInteger).w(4).w(43)
                                            .b;
    EXPECT_EQ(tail, expected);

    SInt32 n = 0;
    EXPECT_EQ(AECountItems(&e, &n), noErr);
    EXPECT_EQ(n, 2);
    DescType t;
    Size size;
    SInt16 level = 0;
    // kAENeverInteract is 0x10, so the enumerated value read as a short gives 16. The next read
    // asks for the stored type and gets the value unchanged.
    EXPECT_EQ(AEGetAttributePtr(&e, keyInteractLevelAttr, typeShortInteger, &t, &level, 2, &size), noErr);
    EXPECT_EQ(level, 16);
    OSType raw_level = 0;
    EXPECT_EQ(AEGetAttributePtr(&e, keyInteractLevelAttr, typeEnumerated, &t, &raw_level, 4, &size), noErr);
    EXPECT_EQ(raw_level, kAENeverInteract);
    SInt16 source = -1;
    EXPECT_EQ(AEGetAttributePtr(&e, keyEventSourceAttr, typeWildCard, &t, &source, 2, &size), noErr);
    EXPECT_EQ(t, typeShortInteger);
    EXPECT_EQ(source, 1) << "addressed to the current process";
    SInt32 rtid = 0;
    EXPECT_EQ(AEGetAttributePtr(&e, keyReturnIDAttr, typeLongInteger, &t, &rtid, 4, &size), noErr);
    EXPECT_EQ(rtid, 300);
    OSType cls = 0;
    EXPECT_EQ(AEGetAttributePtr(&e, keyEventClassAttr, typeWildCard, &t, &cls, 4, &size), noErr);
    EXPECT_EQ(t, typeType);
    EXPECT_EQ(cls, kCoreEventClass);
    const SInt16 short_refc = 9;
    EXPECT_EQ(AEPutAttributePtr(&e, keyRefconAttr, typeShortInteger, &short_refc, 2), noErr) << "coerced to 'long'";
    SInt32 refc = 0;
    EXPECT_EQ(AEGetAttributePtr(&e, keyRefconAttr, typeLongInteger, &t, &refc, 4, &size), noErr);
    EXPECT_EQ(refc, 9);
    // Two bytes cannot become a four-byte event ID, so the put fails instead of storing a short
    // value.
    EXPECT_EQ(AEPutAttributePtr(&e, keyEventIDAttr, typeType, "ab", 2), errAECoercionFail);

    /* Not every parameter read: 'miss' names the first unread one. */
    AEKeyword missed = 0;
    // Putting and counting parameters does not mark them as read, so the first one in flat order
    // is still reported.
    EXPECT_EQ(AEGetAttributePtr(&e, keyMissedKeywordAttr, typeWildCard, &t, &missed, 4, &size), noErr);
    EXPECT_EQ(missed, keyDirectObject);
    char text[8];
    EXPECT_EQ(AEGetParamPtr(&e, keyDirectObject, typeChar, &t, text, sizeof text, &size), noErr);
    EXPECT_EQ(AEGetAttributePtr(&e, keyMissedKeywordAttr, typeWildCard, &t, &missed, 4, &size), noErr);
    EXPECT_EQ(missed, 0x61616161u);
    // A read that coerces counts as a read too: after it both parameters are marked and there is
    // no missed keyword to find.
    EXPECT_EQ(AEGetParamPtr(&e, 0x61616161, typeShortInteger, &t, &level, 2, &size), noErr);
    EXPECT_EQ(level, 43);
    EXPECT_EQ(AEGetAttributePtr(&e, keyMissedKeywordAttr, typeWildCard, &t, &missed, 4, &size), errAEDescNotFound);

    /* The address is replaced in place and the parameters stay found. */
    const UInt32 sig = 0x575A4B53;
    // The new address has 4 bytes instead of 8, so what lies behind it moves and the recorded
    // positions must follow. The validation and the read below depend on that.
    ASSERT_EQ(AEPutAttributePtr(&e, keyAddressAttr, typeApplSignature, &sig, 4), noErr);
    EXPECT_EQ(lg_ae_validate(e.dataHandle), noErr);
    EXPECT_EQ(AEGetParamPtr(&e, keyDirectObject, typeChar, &t, text, sizeof text, &size), noErr);
    EXPECT_EQ(std::string(text, 3), "abc");
    EXPECT_EQ(AEDeleteParam(&e, keyDirectObject), noErr);
    EXPECT_EQ(AEDeleteParam(&e, keyDirectObject), errAEDescNotFound);
    EXPECT_EQ(AECountItems(&e, &n), noErr);
    EXPECT_EQ(n, 1);
    AEDisposeDesc(&e);
    AEDisposeDesc(&a);
}

TEST_F(AppleEventFormatTest, ThirtyThreeParametersKeepTheirReadBitsInAFiveByteHandle)
{
    AEAddressDesc a = self_address();
    AppleEvent e{};
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &a, 1, 0, &e), noErr);
    // No keyword here is '----', so the items stay in the order they were put, and item i holds i
    // - 1.
    for (SInt32 i = 0; i < 33; ++i)
        ASSERT_EQ(AEPutParamPtr(&e, 0x6B000000 + static_cast<UInt32>(i), typeLongInteger, &i, 4), noErr);
    for (SInt32 i = 1; i <= 33; ++i) {
        SInt32 v = -1;
        DescType t;
        Size size;
        AEKeyword k;
        ASSERT_EQ(AEGetNthPtr(&e, i, typeLongInteger, &k, &t, &v, 4, &size), noErr);
        EXPECT_EQ(v, i - 1);
    }
    // The header keeps the handle of the read bits as an integer, and 0 means there is none.
    const auto bits = lg_ae_read<std::uintptr_t>(e.dataHandle, offsetof(AEEventHeader, readBits));
    ASSERT_NE(bits, 0u);
    Handle h = reinterpret_cast<Handle>(bits);
    EXPECT_EQ(GetHandleSize(h), 5);
    // One bit per parameter: 32 of them fill four bytes, and the 33rd sets the lowest bit of a
    // fifth.
    EXPECT_EQ(handle_bytes(h), (std::vector<UInt8>{0xFF, 0xFF, 0xFF, 0xFF, 0x01}));
    DescType t;
    Size size;
    AEKeyword missed;
    EXPECT_EQ(AEGetAttributePtr(&e, keyMissedKeywordAttr, typeWildCard, &t, &missed, 4, &size), errAEDescNotFound);
    AEDesc copy{};
    ASSERT_EQ(AEDuplicateDesc(&e, &copy), noErr);
    // With the same handle value in both headers, the two disposals below would free the bits
    // twice.
    EXPECT_EQ(lg_ae_read<std::uintptr_t>(copy.dataHandle, offsetof(AEEventHeader, readBits)), 0u)
        << "a copy does not share the bit handle";
    EXPECT_EQ(AEDisposeDesc(&copy), noErr);
    EXPECT_EQ(AEDisposeDesc(&e), noErr);
    AEDisposeDesc(&a);
}

/* ---- Coercions ---------------------------------------------------------------- */

class AppleEventCoercionTest : public EventsTest {};

TEST_F(AppleEventCoercionTest, BuiltInDataCoercions)
{
    struct Case {
        const char *name;
        DescType from;
        std::vector<UInt8> data;
        DescType to;
        OSErr expected;
        std::vector<UInt8> result;
    };
    // As a long this loses its fraction and gives 1; as text it keeps it.
    const double one_half = 1.5;
    // A long becomes a short when it fits 16 unsigned bits, and those bits are kept: 40000 - 65536
    // = -25536, and 65535 gives -1. 65536 needs a 17th bit and -1 is negative, so both fail. Text
    // is stricter than its reverse: -123 can be written as text, while "-3" is not read back.
    const Case cases[] = {
        {"long 40000 to shor", typeLongInteger, raw(SInt32{40000}), typeShortInteger, noErr, raw(SInt16{-25536})},
        {"long 65535 to shor", typeLongInteger, raw(SInt32{65535}), typeShortInteger, noErr, raw(SInt16{-1})},
        {"long 65536 to shor", typeLongInteger, raw(SInt32{65536}), typeShortInteger, errAECoercionFail, {}},
        {"long -1 to shor", typeLongInteger, raw(SInt32{-1}), typeShortInteger, errAECoercionFail, {}},
        {"shor -2 to long", typeShortInteger, raw(SInt16{-2}), typeLongInteger, noErr, raw(SInt32{-2})},
        {"magn to long", typeMagnitude, raw(UInt32{7}), typeLongInteger, noErr, raw(SInt32{7})},
        {"large magn to long", typeMagnitude, raw(UInt32{0x80000000}), typeLongInteger, errAECoercionFail, {}},
        {"text 42 to long", typeChar, {'4', '2'}, typeLongInteger, noErr, raw(SInt32{42})},
        {"text 12abc to long", typeChar, {'1', '2', 'a', 'b', 'c'}, typeLongInteger, errAECoercionFail, {}},
        {"text -3 to long", typeChar, {'-', '3'}, typeLongInteger, errAECoercionFail, {}},
        {"doub 1.5 to long", typeLongFloat, raw(one_half), typeLongInteger, noErr, raw(SInt32{1})},
        {"long to doub", typeLongInteger, raw(SInt32{3}), typeLongFloat, noErr, raw(3.0)},
        {"long to magn", typeLongInteger, raw(SInt32{9}), typeMagnitude, noErr, raw(UInt32{9})},
        {"long to TEXT", typeLongInteger, raw(SInt32{-123}), typeChar, noErr, {'-', '1', '2', '3'}},
        {"doub 1.5 to TEXT", typeLongFloat, raw(one_half), typeChar, noErr, {'1', '.', '5'}},
        {"doub 1e30 to TEXT", typeLongFloat, raw(1e30), typeChar, noErr, {'1', 'e', '+', '3', '0'}},
        {"doub 0.001 to TEXT", typeLongFloat, raw(0.001), typeChar, noErr, {'0', '.', '0', '0', '1'}},
        {"true to bool", typeTrue, {}, typeBoolean, noErr, {1}},
        {"shor 1 to bool", typeShortInteger, raw(SInt16{1}), typeBoolean, noErr, {1}},
        {"shor 2 to bool", typeShortInteger, raw(SInt16{2}), typeBoolean, errAECoercionFail, {}},
        {"enum fals to shor", typeEnumerated, raw(UInt32{typeFalse}), typeShortInteger, noErr, raw(SInt16{0})},
        {"bool to enum", typeBoolean, {1}, typeEnumerated, noErr, raw(UInt32{typeTrue})},
        {"tid sect", 0x74696420, Flat().w(typeSectionH).w(99).b, typeSectionH, noErr, raw(UInt32{99})},
        {"TEXT to type", typeChar, {'a'}, typeType, errAECoercionFail, {}},
        {"same type", typeChar, {'q'}, typeChar, noErr, {'q'}},
    };
    // The 'tid ' row carries two words, a type and a value, and gives back the second. The row for
    // typeTrue carries no bytes, since the type itself is the value.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AEDesc d{};
        EXPECT_EQ(AECoercePtr(c.from, c.data.data(), static_cast<Size>(c.data.size()), c.to, &d), c.expected);
        if (c.expected == noErr) {
            EXPECT_EQ(d.descriptorType, c.to);
            ASSERT_NE(d.dataHandle, nullptr);
            EXPECT_EQ(handle_bytes(d.dataHandle), c.result);
        } else {
            // A failed coercion has to leave a null descriptor, which also makes the dispose below
            // harmless for these rows.
            EXPECT_EQ(d.descriptorType, typeNull);
            EXPECT_EQ(d.dataHandle, nullptr);
        }
        AEDisposeDesc(&d);
    }
}

TEST_F(AppleEventCoercionTest, ListsRecordsAndEventsCoerceAsDescriptors)
{
    AEDescList list{};
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    const SInt32 v = 40000;
    ASSERT_EQ(AEPutPtr(&list, 0, typeLongInteger, &v, 4), noErr);
    AEDesc d{};
    ASSERT_EQ(AECoerceDesc(&list, typeShortInteger, &d), noErr) << "a one-item list gives its item";
    EXPECT_EQ(handle_bytes(d.dataHandle), raw(SInt16{-25536}));
    AEDisposeDesc(&d);
    ASSERT_EQ(AEPutPtr(&list, 0, typeLongInteger, &v, 4), noErr);
    // With two items there is no single value to take, so the coercion that worked a moment ago
    // now fails and leaves d null.
    EXPECT_EQ(AECoerceDesc(&list, typeShortInteger, &d), errAECoercionFail);
    EXPECT_EQ(d.dataHandle, nullptr);

    /* Data to 'list' and back through the record. */
    ASSERT_EQ(AECoercePtr(typeLongInteger, &v, 4, typeAEList, &d), noErr);
    SInt32 n = 0;
    EXPECT_EQ(AECountItems(&d, &n), noErr);
    EXPECT_EQ(n, 1);
    AEDisposeDesc(&d);

    AERecord rec{};
    ASSERT_EQ(AECreateList(nullptr, 0, true, &rec), noErr);
    ASSERT_EQ(AEPutParamPtr(&rec, keyDirectObject, typeLongInteger, &v, 4), noErr);
    // The record accepts a type of the caller's own choosing: its data is kept and relabelled,
    // both in the descriptor and in the header's type word at offset 12.
    const OSType custom = 0x63757374;
    ASSERT_EQ(AECoerceDesc(&rec, custom, &d), noErr);
    EXPECT_EQ(d.descriptorType, custom);
    EXPECT_EQ(lg_ae_read<OSType>(d.dataHandle, 12), custom);
    AEDisposeDesc(&d);

    /* A record item cannot come out as another type through a descriptor;
     * a pointer call cannot ask for a list. */
    AEDescList outer{};
    ASSERT_EQ(AECreateList(nullptr, 0, false, &outer), noErr);
    ASSERT_EQ(AEPutDesc(&outer, 0, &rec), noErr);
    AEKeyword k;
    EXPECT_EQ(AEGetNthDesc(&outer, 1, typeChar, &k, &d), errAECoercionFail);
    // The wildcard takes the item under its stored type, so nothing has to be converted and the
    // record comes out whole.
    EXPECT_EQ(AEGetNthDesc(&outer, 1, typeWildCard, &k, &d), noErr);
    EXPECT_EQ(d.descriptorType, typeAERecord);
    EXPECT_EQ(handle_bytes(d.dataHandle), handle_bytes(rec.dataHandle)) << "a fresh header before the record's data";
    AEDisposeDesc(&d);
    DescType t;
    Size size;
    char buf[4];
    EXPECT_EQ(AEGetNthPtr(&list, 1, typeAEList, &k, &t, buf, 4, &size), errAEWrongDataType);

    AEAddressDesc a = self_address();
    AppleEvent e{};
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenApplication, &a, 77, 0, &e), noErr);
    ASSERT_EQ(AECoerceDesc(&e, typeAppParameters, &d), noErr);
    // The block is the fixed part in front of messageBuffer and then the message, here 12 bytes:
    // marker, version and terminator of an event without parameters.
    const Size head = static_cast<Size>(offsetof(AppParameters, messageBuffer));
    ASSERT_EQ(GetHandleSize(d.dataHandle), head + 12);
    AppParameters p{};
    // Copies the fixed part alone, since the block ends 12 bytes after it and need not be as long
    // as the whole structure.
    std::memcpy(&p, *d.dataHandle, static_cast<std::size_t>(head));
    EXPECT_EQ(p.theMsgEvent.what, kHighLevelEvent);
    EXPECT_EQ(p.theMsgEvent.message, kCoreEventClass);
    // The event ID is split over the two halves of the point, and v has the first half of 'oapp',
    // 0x6F61. The cast makes the signed field comparable with it.
    EXPECT_EQ(static_cast<UInt16>(p.theMsgEvent.where.v), 0x6F61);
    // The return ID given at creation travels in this field.
    EXPECT_EQ(p.eventRefCon, 77u);
    EXPECT_EQ(p.messageLength, 12u);
    AEDisposeDesc(&d);
    AEDisposeDesc(&e);
    AEDisposeDesc(&a);
    AEDisposeDesc(&outer);
    AEDisposeDesc(&rec);
    AEDisposeDesc(&list);
}

// What the handlers leave for the tests to check. They are plain functions without access to a
// fixture, so they share one global record, which is assigned anew before use to drop calls from
// earlier tests. The answer field works the other way: a test sets it and record_handler returns
// it.
struct Recorded {
    std::vector<std::string> calls;
    SRefCon refcon = 0;
    OSErr answer = noErr;
    AEEventID id = 0;
};
Recorded rec;

// Logs the call, its refcon and the event's ID, then returns the answer the test chose. The value
// 1234 goes into the reply when there is one; otherwise the handle is null and the parameter is
// skipped.
AE_HANDLER OSErr record_handler(const AppleEvent *event, AppleEvent *reply, SRefCon refcon)
{
    rec.calls.push_back("handler");
    rec.refcon = refcon;
    DescType t;
    Size size;
    AEGetAttributePtr(event, keyEventIDAttr, typeType, &t, &rec.id, 4, &size);
    if (reply && reply->dataHandle) {
        const SInt32 v = 1234;
        AEPutParamPtr(reply, keyDirectObject, typeLongInteger, &v, 4);
    }
    return rec.answer;
}

// Declines with errAEEventNotHandled, so that dispatch goes on to the handler table; the log shows
// the order of the two.
AE_HANDLER OSErr predispatch(const AppleEvent *, AppleEvent *, SRefCon)
{
    rec.calls.push_back("phac");
    return errAEEventNotHandled;
}

// Builds its result from the refcon and ignores the source data, so the test recognises this
// handler's output by the value it installed.
AE_HANDLER OSErr coerce_text_to_type(const AEDesc *from, DescType to, SRefCon refcon, AEDesc *result)
{
    rec.calls.push_back("coercion");
    const OSType v = static_cast<OSType>(refcon);
    (void)from;
    return AECreateDesc(to, &v, 4, result);
}

TEST_F(AppleEventCoercionTest, InstalledHandlersComeBeforeTheBuiltInOnes)
{
    rec = Recorded{};
    // The first flag, true, registers a handler that takes a descriptor, although the test coerces
    // from a pointer, so the manager has to make the descriptor itself. Without a handler, text to
    // 'type' fails, as a row of the built-in coercions shows.
    EXPECT_EQ(AEInstallCoercionHandler(typeChar, typeType, &coerce_text_to_type, 0x41424344, true, false), noErr);
    AEDesc d{};
    ASSERT_EQ(AECoercePtr(typeChar, "x", 1, typeType, &d), noErr);
    EXPECT_EQ(handle_bytes(d.dataHandle), raw(UInt32{0x41424344}));
    AEDisposeDesc(&d);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"coercion"}));

    AECoercionHandlerUPP got = nullptr;
    SRefCon refcon = 0;
    Boolean is_desc = 0;
    EXPECT_EQ(AEGetCoercionHandler(typeChar, typeType, &got, &refcon, &is_desc, false), noErr);
    EXPECT_EQ(got, &coerce_text_to_type);
    EXPECT_EQ(is_desc, 1);
    EXPECT_EQ(refcon, 0x41424344);
    EXPECT_EQ(AERemoveCoercionHandler(typeChar, typeType, &coerce_text_to_type, false), errAEHandlerNotFound)
        << "a descriptor handler goes only with -2";
    EXPECT_EQ(AERemoveCoercionHandler(typeChar, typeType, reinterpret_cast<AECoercionHandlerUPP>(-2), false), noErr);
    // The lookup shows that the slot is empty again, so later coercions in this process get the
    // built-in behaviour.
    EXPECT_EQ(AEGetCoercionHandler(typeChar, typeType, &got, &refcon, &is_desc, false), errAEHandlerNotFound);
    // Setting the lowest bit gives an odd address, which AE_HANDLER's alignment rules out for the
    // handlers defined above.
    const auto odd = reinterpret_cast<AECoercionHandlerUPP>(reinterpret_cast<std::uintptr_t>(&coerce_text_to_type) | 1);
    EXPECT_EQ(AEInstallCoercionHandler(typeChar, typeType, odd, 0, false, false), paramErr);
}

/* ---- Handler tables and sending ------------------------------------------------- */

class AppleEventDispatchTest : public EventsTest {
protected:
    void SetUp() override
    {
        EventsTest::SetUp();
        rec = Recorded{};
        /* The handler table lives as long as the process: an earlier test
         * of a whole-process run may have left an 'odoc' handler. */
        AERemoveEventHandler(kCoreEventClass, kAEOpenDocuments, nullptr, false);
    }
};

TEST_F(AppleEventDispatchTest, WildcardHandlersAndSpecialSlots)
{
    // Registered for one event ID under the wildcard class, with refcon 5 as the mark to look for
    // when it is called.
    EXPECT_EQ(AEInstallEventHandler(typeWildCard, kAEOpenDocuments, &record_handler, 5, false), noErr);
    AEEventHandlerUPP h = nullptr;
    SRefCon refcon = 0;
    EXPECT_EQ(AEGetEventHandler(typeWildCard, kAEOpenDocuments, &h, &refcon, false), noErr);
    EXPECT_EQ(h, &record_handler);
    EXPECT_EQ(refcon, 5);
    // The lookup matches the stored key exactly and does not fall back on the wildcard entry. The
    // send below does, which is why the same event still reaches the handler.
    EXPECT_EQ(AEGetEventHandler(kCoreEventClass, kAEOpenDocuments, &h, &refcon, false), errAEHandlerNotFound);

    AEAddressDesc a = self_address();
    AppleEvent e{};
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &a, kAutoGenerateReturnID, 0, &e), noErr);
    AppleEvent reply{};
    EXPECT_EQ(AESend(&e, &reply, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), noErr);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"handler"}));
    EXPECT_EQ(rec.refcon, 5);
    // With kAENoReply no reply is made, even though a descriptor was passed for it.
    EXPECT_EQ(reply.dataHandle, nullptr);

    /* The pre-dispatch handler goes first; its "not handled" lets the table
     * answer. */
    EXPECT_EQ(AEInstallSpecialHandler(keyPreDispatch, &predispatch, false), noErr);
    rec.calls.clear();
    EXPECT_EQ(AESend(&e, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), noErr);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"phac", "handler"}));
    // Removing with a procedure other than the installed one answers noErr and changes nothing;
    // null removes whatever is installed.
    EXPECT_EQ(AERemoveSpecialHandler(keyPreDispatch, &record_handler, false), noErr);
    EXPECT_EQ(AEGetSpecialHandler(keyPreDispatch, &h, false), noErr) << "another procedure leaves the slot";
    EXPECT_EQ(AERemoveSpecialHandler(keyPreDispatch, nullptr, false), noErr);
    EXPECT_EQ(AEGetSpecialHandler(keyPreDispatch, &h, false), errAENotASpecialFunction);

    const auto odd = reinterpret_cast<AEEventHandlerUPP>(reinterpret_cast<std::uintptr_t>(&predispatch) | 1);
    struct Case {
        const char *name;
        AEKeyword key;
        AEEventHandlerUPP proc;
        OSErr expected;
    };
    // The keyword is tested with a good procedure and the procedure with a good keyword, so a row
    // has one reason to fail.
    for (const Case &c : {Case{"unknown keyword", 0x7A7A7A7A, &predispatch, errAENotASpecialFunction},
                          Case{"null procedure", keyBlockFunction, nullptr, paramErr},
                          Case{"odd procedure", keyBlockFunction, odd, paramErr}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AEInstallSpecialHandler(c.key, c.proc, false), c.expected);
    }

    // The last send needs this entry gone as well as the pre-dispatch slot, or a handler would
    // still be called instead of the error coming back.
    EXPECT_EQ(AERemoveEventHandler(typeWildCard, kAEOpenDocuments, nullptr, false), noErr);
    EXPECT_EQ(AERemoveEventHandler(typeWildCard, kAEOpenDocuments, nullptr, false), errAEHandlerNotFound);
    EXPECT_EQ(AESend(&e, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
              errAEEventNotHandled);
    AEDisposeDesc(&e);
    AEDisposeDesc(&a);
}

TEST_F(AppleEventDispatchTest, DirectSendInTheThreeModes)
{
    ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, &record_handler, 0, false), noErr);
    AEAddressDesc a = self_address();
    struct Case {
        const char *name;
        AESendMode mode;
        OSErr answer;
        OSErr expected;
        bool reply;
        SInt32 direct; /* the reply's '----', 0 for none */
        SInt32 errn;
    };
    // A reply comes back in the two reply modes when the handler succeeds, with its 1234 inside.
    // When the handler answers -5000, that code is the result of the send and the reply stays
    // null.
    const Case cases[] = {
        {"no reply", kAENoReply, noErr, noErr, false, 0, 0},
        {"queue reply", kAEQueueReply, noErr, noErr, true, 1234, 0},
        {"wait reply", kAEWaitReply, noErr, noErr, true, 1234, 0},
        {"wait reply, handler fails", kAEWaitReply, -5000, -5000, false, 0, 0},
        {"unknown mode", 4, noErr, errAEUnknownSendMode, false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rec = Recorded{};
        rec.answer = c.answer;
        AppleEvent e{};
        ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, &a, kAutoGenerateReturnID, 0, &e), noErr);
        AppleEvent reply{};
        EXPECT_EQ(AESend(&e, &reply, c.mode, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), c.expected);
        // The handler is called once in an accepted mode, even when it fails; an unknown mode is
        // refused before the handler runs.
        EXPECT_EQ(rec.calls.size(), c.expected == errAEUnknownSendMode ? 0u : 1u);
        EXPECT_EQ(reply.dataHandle != nullptr, c.reply);
        if (c.reply) {
            EXPECT_EQ(reply.descriptorType, typeAppleEvent);
            SInt32 v = 0;
            DescType t;
            Size size;
            EXPECT_EQ(AEGetParamPtr(&reply, keyDirectObject, typeLongInteger, &t, &v, 4, &size), noErr);
            EXPECT_EQ(v, c.direct);
            AEEventID id = 0;
            EXPECT_EQ(AEGetAttributePtr(&reply, keyEventIDAttr, typeType, &t, &id, 4, &size), noErr);
            EXPECT_EQ(id, kAEAnswer);
            EXPECT_EQ(AEDisposeDesc(&reply), noErr);
        }
        /* The event stays the caller's, current no more. */
        SInt32 n = -1;
        EXPECT_EQ(AECountItems(&e, &n), noErr);
        // A null current event shows that the dispatch state was put back after the handler
        // returned, in the failing rows too.
        AppleEvent current{};
        EXPECT_EQ(AEGetTheCurrentEvent(&current), noErr);
        EXPECT_EQ(current.descriptorType, typeNull);
        EXPECT_EQ(AEDisposeDesc(&e), noErr);
    }
    AEDisposeDesc(&a);
    // The address was disposed of just above and is now a null descriptor, so it is no event and
    // the send is refused.
    EXPECT_EQ(AESend(&a, nullptr, kAENoReply, 0, 0, nullptr, nullptr), errAENotAEDesc);
}

TEST_F(AppleEventDispatchTest, ReturnIdsAreGeneratedFromTheCounter)
{
    // The level is shared by the whole process. The first check needs 1 to be in force, which is
    // why the test puts 1 back at its end.
    AEInteractAllowed level = -1;
    EXPECT_EQ(AEGetInteractionAllowed(&level), noErr);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(AESetInteractionAllowed(2), noErr);
    EXPECT_EQ(AEGetInteractionAllowed(&level), noErr);
    EXPECT_EQ(level, 2);
    // Two automatic requests in a row differ by one, so each takes a number from the counter.
    // Generated numbers are 0x10000 or above, while an ID given by the caller, such as 12, comes
    // back unchanged.
    const SInt32 first = lg_ae_return_id(kAutoGenerateReturnID);
    EXPECT_EQ(lg_ae_return_id(kAutoGenerateReturnID), first + 1);
    EXPECT_GE(first, 0x10000);
    EXPECT_EQ(lg_ae_return_id(12), 12);
    EXPECT_EQ(AESetInteractionAllowed(1), noErr) << "the level the next run starts from";
}

/* ---- Through the high-level event queue ----------------------------------------- */

class AppleEventQueueTest : public EventsProcessTest {
protected:
    void SetUp() override
    {
        EventsProcessTest::SetUp();
        // The log must be empty when a test starts, since one of them checks that no handler ran
        // before the event was taken.
        rec = Recorded{};
    }
};

TEST_F(AppleEventQueueTest, TheLaunchOappReachesItsHandler)
{
    // Launching leaves the opening event in the queue, so the handler can still be installed
    // afterwards; it runs when AEProcessAppleEvent gets the record.
    launch_app();
    ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEOpenApplication, &record_handler, 3, false), noErr);
    EventRecord r{};
    ASSERT_TRUE(GetNextEvent(highLevelEventMask, &r));
    EXPECT_EQ(AEProcessAppleEvent(&r), noErr);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"handler"}));
    EXPECT_EQ(rec.id, kAEOpenApplication);
}

TEST_F(AppleEventQueueTest, SendToTheOwnSerialNumberQueuesTheFlatEvent)
{
    // The launched process's own serial number serves as the address. Unlike kCurrentProcess,
    // which has the handler called inside AESend, it sends the event through the queue.
    const ProcessSerialNumber psn = launch_app();
    EventRecord r{};
    // Empties the queue, so that the next event taken is the one sent below.
    while (GetNextEvent(highLevelEventMask, &r)) /* the 'oapp' */
        ;
    ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, &record_handler, 0, false), noErr);
    AEAddressDesc a{};
    ASSERT_EQ(AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, &a), noErr);
    AppleEvent e{};
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &a, 555, 0, &e), noErr);
    ASSERT_EQ(AEPutParamPtr(&e, keyDirectObject, typeChar, "doc", 3), noErr);
    EXPECT_EQ(AESend(&e, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), noErr);
    EXPECT_TRUE(rec.calls.empty()) << "nothing runs before the event is taken";

    ASSERT_TRUE(GetNextEvent(highLevelEventMask, &r));
    EXPECT_EQ(r.message, kCoreEventClass);
    // The point carries the event ID in two halves, and h has the second: 'odoc' splits into
    // 0x6F64 and 0x6F63.
    EXPECT_EQ(static_cast<UInt16>(r.where.h), 0x6F63); /* 'oc' */
    EXPECT_EQ(r.modifiers, 1);
    EXPECT_EQ(AEProcessAppleEvent(&r), noErr);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"handler"}));

    /* A wait-reply send through the queue with no time left times out and
     * leaves its reply pending; disposing it takes it off the waiting list. */
    AppleEvent reply{};
    // With a timeout of 0 the wait ends at once, as this same process is the receiver and has not
    // taken the event. The event is queued all the same, and the end of the test takes it.
    EXPECT_EQ(AESend(&e, &reply, kAEWaitReply, kAENormalPriority, 0, nullptr, nullptr), errAETimeout);
    ASSERT_NE(reply.dataHandle, nullptr);
    DescType t;
    Size size;
    SInt32 v;
    // The reply exists but is still marked as pending, so reading it gives that code and not a
    // missing parameter.
    EXPECT_EQ(AEGetParamPtr(&reply, keyDirectObject, typeLongInteger, &t, &v, 4, &size), errAEReplyNotArrived);
    EXPECT_EQ(AEDisposeDesc(&reply), noErr);
    /* The queued copy, taken and handled: its reply goes to a connection
     * that names no process. */
    ASSERT_TRUE(GetNextEvent(highLevelEventMask, &r));
    // The handler does run, as the count of 2 shows; the error comes afterwards, from sending the
    // reply.
    EXPECT_EQ(AEProcessAppleEvent(&r), destPortErr);
    EXPECT_EQ(rec.calls.size(), 2u);
    AEDisposeDesc(&e);
    AEDisposeDesc(&a);
}

TEST_F(AppleEventQueueTest, UnknownReceiversAnswerACode)
{
    AEAddressDesc a{};
    // One address, two errors: procNotFound while no application runs, and destPortErr once one
    // runs and the number matches no process.
    const ProcessSerialNumber unknown{four_cc("TWIT"), 99};
    ASSERT_EQ(AECreateDesc(typeProcessSerialNumber, &unknown, sizeof unknown, &a), noErr);
    AppleEvent e{};
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &a, 1, 0, &e), noErr);
    /* Each test runs in a Unix process of its own under ctest, where no
     * application is running yet; a run of the whole binary may have
     * launched one in an earlier test. */
    ProcessSerialNumber running{};
    if (GetCurrentProcess(&running) == procNotFound) {
        EXPECT_EQ(AESend(&e, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
                  procNotFound);
    }
    launch_app();
    EXPECT_EQ(AESend(&e, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr), destPortErr);
    AppleEvent reply{};
    // Even in the waiting mode an unreachable receiver is reported as such, not as a timeout, and
    // no reply is made that would need disposing.
    EXPECT_EQ(AESend(&e, &reply, kAEWaitReply, kAENormalPriority, 10, nullptr, nullptr), destPortErr);
    EXPECT_EQ(reply.dataHandle, nullptr);
    AEDisposeDesc(&e);
    AEDisposeDesc(&a);

    const UInt32 port = 0x1234;
    // An event can be created with an address type that sending does not know; the refusal comes
    // from AESend. Both descriptors can be filled again here because they were disposed of above.
    ASSERT_EQ(AECreateDesc(0x706F7274 /* 'port' */, &port, 4, &a), noErr);
    ASSERT_EQ(AECreateAppleEvent(kCoreEventClass, kAEOpenDocuments, &a, 1, 0, &e), noErr);
    EXPECT_EQ(AESend(&e, nullptr, kAENoReply, kAENormalPriority, kAEDefaultTimeout, nullptr, nullptr),
              errAEUnknownAddressType);
    AEDisposeDesc(&e);
    AEDisposeDesc(&a);
}

} // namespace
