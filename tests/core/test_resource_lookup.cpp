/* GetResource's lookup in a large map: every reference is found under its
 * own type and ID, absent ones are not, the index follows changes to the
 * map, and a handle found already made is still read when loading is on. */
#include "tests/core/test_resource_support.h"

#include <mac/Memory.h>

namespace lorvo_test {
namespace {

class ResLookup : public ResourceTest {
protected:
    /* Large enough for many collisions in the index; a test that changes the
     * map takes fewer, since closing writes the whole fork back. */
    virtual int count() const { return 2000; }

    static ResType type_of(int i) { return four_cc("RL00") + static_cast<ResType>(i % 20); }
    /* IDs spread over the whole range, negative ones included. */
    static SInt16 id_of(int i) { return static_cast<SInt16>(i * 31 - 31000); }

    void SetUp() override
    {
        ResourceTest::SetUp();
        std::vector<lg::ResFileItem> items;
        for (int i = 0; i < count(); ++i) {
            lg::ResFileItem it;
            it.type = type_of(i);
            it.id = id_of(i);
            it.data = {static_cast<UInt8>(i >> 8), static_cast<UInt8>(i)};
            items.push_back(std::move(it));
        }
        doc_ = open_fork("Big", build_fork(items));
        ASSERT_GT(doc_, 0);
    }

    /* The number a resource's data hold. */
    static int number_of(Handle h) { return (static_cast<UInt8>((*h)[0]) << 8) | static_cast<UInt8>((*h)[1]); }

    SInt16 doc_ = 0;
};

TEST_F(ResLookup, EveryReferenceIsFoundUnderItsTypeAndId)
{
    for (int i = 0; i < count(); ++i) {
        Handle h = GetResource(type_of(i), id_of(i));
        ASSERT_NE(h, nullptr) << i;
        ASSERT_EQ(ResError(), noErr);
        ASSERT_EQ(number_of(h), i);
    }
    /* The same ID under a neighbouring type, and IDs between the used ones. */
    EXPECT_EQ(GetResource(type_of(1), id_of(0)), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(Get1Resource(type_of(0), static_cast<SInt16>(id_of(0) + 1)), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    EXPECT_EQ(Get1Resource(four_cc("NONE"), id_of(5)), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
    /* Lower maps are still searched past the large one. */
    EXPECT_NE(GetResource(four_cc("vers"), 1), nullptr);
}

class ResLookupChanged : public ResLookup {
protected:
    int count() const override { return 200; }
};

TEST_F(ResLookupChanged, TheLookupFollowsAddedAndRemovedResources)
{
    Handle gone = Get1Resource(type_of(7), id_of(7));
    ASSERT_NE(gone, nullptr);
    RemoveResource(gone);
    ASSERT_EQ(ResError(), noErr);
    DisposeHandle(gone);
    EXPECT_EQ(Get1Resource(type_of(7), id_of(7)), nullptr);
    Handle added = NewHandle(2);
    (*added)[0] = 0x7F;
    (*added)[1] = 0x01;
    AddResource(added, type_of(7), static_cast<SInt16>(id_of(7) + 1), reinterpret_cast<const unsigned char *>("\3new"));
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(Get1Resource(type_of(7), static_cast<SInt16>(id_of(7) + 1)), added);
    for (int i : {0, 6, 8, 199}) {
        Handle h = Get1Resource(type_of(i), id_of(i));
        ASSERT_NE(h, nullptr) << i;
        EXPECT_EQ(number_of(h), i);
    }
}

TEST_F(ResLookup, AHandleMadeWithLoadingOffIsReadWhenFoundWithLoadingOn)
{
    SetResLoad(false);
    Handle h = GetResource(type_of(42), id_of(42));
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(*h, nullptr);
    EXPECT_EQ(GetResource(type_of(42), id_of(42)), h);
    EXPECT_EQ(*h, nullptr);
    SetResLoad(true);
    EXPECT_EQ(GetResource(type_of(42), id_of(42)), h);
    ASSERT_NE(*h, nullptr);
    EXPECT_EQ(number_of(h), 42);
}

} // namespace
} // namespace lorvo_test
