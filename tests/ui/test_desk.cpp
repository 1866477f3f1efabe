/* The built-in desk accessories as the Apple menu finds them: the 'DRVR'
 * resources the Device Manager registers at start-up, listed by name by
 * AppendResMenu, each leading to its accessory's open entry. */
#include <mac/Menus.h>
#include <mac/Resources.h>

#include "tests/gui/mac_side.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/print/device.h"
#include "toolbox/ui/desk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace lorvo_test;

constexpr ResType kDRVR = 0x44525652;

std::string text_of(MenuHandle m, SInt16 item)
{
    Str255 s{};
    GetMenuItemText(m, item, s);
    return std::string(reinterpret_cast<const char *>(s + 1), s[0]);
}

class DeskMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        mac_init();
        static bool drivers = false;
        if (!drivers) {
            drivers = true;
            lg_device_init();
            lg_device_init_drivers();
        }
        InitMenus();
    }
};

/* The accessories appear under their names in the order of the names, the
 * two drivers whose names begin with '.' not at all; every item names a
 * 'DRVR' whose record opens that accessory. */
TEST_F(DeskMenu, TheAppleMenuListsTheFourAccessoriesAndEachNameLeadsToItsDriver)
{
    MenuHandle apple = NewMenu(1001, reinterpret_cast<const unsigned char *>("\x01\x14"));
    ASSERT_NE(apple, nullptr);
    AppendMenu(apple, reinterpret_cast<const unsigned char *>("\x0c" "About Lorvo\xC9"));
    AppendMenu(apple, reinterpret_cast<const unsigned char *>("\x02(-"));
    AppendResMenu(apple, kDRVR);
    struct Expected {
        const char *name;
        SInt16 id;
        lg_device_entry open;
    };
    const std::vector<Expected> expected = {
        {"About Darudivo...", 6, &lg_da_about_open},
        {"Copy Files...", 3, &lg_da_copyfiles_open},
        {"File Systems...", 9, &lg_da_filesystems_open},
        {"Keyboard Preferences...", 11, &lg_da_keyboard_open},
    };
    ASSERT_EQ(CountMItems(apple), 2 + static_cast<SInt16>(expected.size()));
    EXPECT_EQ(text_of(apple, 1), "About Lorvo\xC9");
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const SInt16 item = static_cast<SInt16>(3 + i);
        const std::string name = text_of(apple, item);
        EXPECT_EQ(name, expected[i].name) << item;
        Str255 pname{};
        pname[0] = static_cast<unsigned char>(name.size());
        std::copy(name.begin(), name.end(), pname + 1);
        RomMapInsert = 1;
        Handle driver = GetNamedResource(kDRVR, pname);
        ASSERT_NE(driver, nullptr) << name;
        SInt16 id = 0;
        ResType type = 0;
        Str255 ignored{};
        GetResInfo(driver, &id, &type, ignored);
        EXPECT_EQ(id, expected[i].id) << name;
        const lg_device_vector *v = lg_device_vector_of(driver);
        ASSERT_NE(v, nullptr) << name;
        EXPECT_EQ(v->open, expected[i].open) << name;
        EXPECT_EQ(v->id, expected[i].id) << name;
    }
    DisposeMenu(apple);
}

} // namespace
