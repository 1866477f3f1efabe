/* The resources the program carries, read through the Resource Manager from
 * the images the build embeds: the editor's partition sizes, messages and
 * Text menus, and the System file's international resources. */
#include "tests/core/intl_resources.h"
#include "tests/core/test_resource_support.h"

#include "resources/startup_table.h"

#include <mac/Menus.h>
#include <mac/TextUtils.h>

#include <cstddef>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

namespace lorvo_test {
namespace {

class ResImages : public MemoryTest {
protected:
    void SetUp() override
    {
        MemoryTest::SetUp();
        volume_install(dir_.path());
        ResLoad = 1;
        CurApRefNum = 0;
        sys_ = open_image(kLgMemfileSystem);
        ASSERT_GT(sys_, 0);
        ASSERT_EQ(lg_resource_init_chain(sys_), sys_);
        app_ = open_image(kLgMemfileApplication);
        ASSERT_GT(app_, 0);
    }
    void TearDown() override
    {
        lg_resource_close_all();
        volume_remove();
        MemoryTest::TearDown();
    }

    /* Opens the embedded image of that kind from the start-up table. */
    static SInt16 open_image(OSType kind)
    {
        for (const lg_resource_memfile *f = lorvo_startup_table(); f->kind; ++f) {
            if (f->kind != kind)
                continue;
            SInt16 ref = 0;
            const OSErr err = lg_darudivo_open_in_memory_file(f->name, f->address, f->length, true, &ref);
            EXPECT_EQ(err, noErr);
            return err == noErr ? ref : SInt16{-1};
        }
        ADD_FAILURE() << "no image of that kind";
        return -1;
    }

    /* The data of a resource of one file, or "" with a failure. */
    std::vector<UInt8> data_of(SInt16 file, const char (&type)[5], SInt16 id, std::string *name = nullptr)
    {
        UseResFile(file);
        Handle h = Get1Resource(four_cc(type), id);
        if (!h) {
            ADD_FAILURE() << "no resource " << type << " " << id << ", ResError " << ResError();
            return {};
        }
        if (name) {
            Str255 n{};
            SInt16 got_id = 0;
            ResType got_type = 0;
            GetResInfo(h, &got_id, &got_type, n);
            *name = std::string(reinterpret_cast<const char *>(n + 1), n[0]);
        }
        return std::vector<UInt8>(*h, *h + GetHandleSize(h));
    }

    TempDir dir_;
    SInt16 sys_ = 0;
    SInt16 app_ = 0;
};

TEST_F(ResImages, TheEditorAsksFor8MiBAnd4MiBAtTheLeast)
{
    const std::vector<UInt8> want = {0x00, 0xC0, 0x00, 0x80, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00};
    EXPECT_EQ(data_of(app_, "SIZE", -1), want);
    EXPECT_EQ(data_of(app_, "SIZE", 0), want);
}

TEST_F(ResImages, TheEditorsMessagesAreItsStringList3)
{
    const std::string want[] = {
        "untitled",
        "root",
        "Before Leaving/Closing, Save File %s\xCA?",
        "",
        "Carry out of the process ",
        "",
        "Could not find the formalism file \xD2%s\xD3 in System Preferences folder.",
        "The file \xD2%s\xD3 in System Preferences folder is not a formalism\xD5s file.",
        "The original file \xD2%s\xD3 could not be found.",
        "Lorvo %u.%u.%u cannot open the \xD2%s\xD3 formalism.\rTo do that, you need Lorvo %u.%u.%u or higher.",
        "__Open File \xD4%s\xD5 last modification was %s %s.",
        "Sorry, Lorvo cannot paste \xD4%s\xD5 objects in a/an \xD4%s\xD5 model.",
    };
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i + 1);
        Str255 s{};
        s[0] = 0xFF;
        GetIndString(s, 3, static_cast<SInt16>(i + 1));
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(s + 1), s[0]), want[i]);
    }
    const std::vector<UInt8> list = data_of(app_, "STR#", 3);
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ((list[0] << 8) | list[1], 12);
}

/* ---- The census of what the code loads -------------------------------- */

/* Every resource that the editor's landed code loads by a constant type and
 * ID, with the highest item it reads of a string list: each is carried by
 * the program, or listed here as built with a later module. */
struct Loaded {
    const char *type;
    SInt16 id;
    int items;          /* string lists: the highest item read; 0 otherwise */
    const char *later;  /* the module that brings it, or nullptr when shipped */
};
const Loaded kLoaded[] = {
    {"STR#", 2, 19, nullptr},                   /* the deletion's warnings, items 18 and 19 */
    {"STR#", 3, 11, nullptr},                   /* model files, formalisms, documents */
    {"STR#", 4, 2, nullptr}, /* "historic", with its fallback */
    {"STR#", 5, 3, nullptr},                    /* "selection", the word of the services menus */
    {"CURS", 209, 0, nullptr},                  /* the default cursor of object types */
    {"STR#", 1, 1, nullptr},                    /* the version text */
    {"vers", 1, 0, nullptr},                    /* the stage and region of the build */
    {"WZKM", 0, 0, nullptr},                    /* the build's name and date */
    {"ALRT", 1024, 0, nullptr},                 /* the shell's alert */
    {"DITL", 1024, 0, nullptr},
};

ResType type_of(const char *t)
{
    return static_cast<ResType>(static_cast<UInt8>(t[0])) << 24 | static_cast<ResType>(static_cast<UInt8>(t[1])) << 16 |
           static_cast<ResType>(static_cast<UInt8>(t[2])) << 8 | static_cast<UInt8>(t[3]);
}

TEST_F(ResImages, EveryResourceTheCodeLoadsIsShippedOrListedAsLater)
{
    for (const Loaded &l : kLoaded) {
        SCOPED_TRACE(std::string(l.type) + " " + std::to_string(l.id));
        UseResFile(app_);
        Handle h = GetResource(type_of(l.type), l.id);
        if (l.later) {
            EXPECT_EQ(h, nullptr) << "shipped now: take it off the later list";
            continue;
        }
        ASSERT_NE(h, nullptr);
        if (l.items) {
            ASSERT_GE(GetHandleSize(h), 2);
            const auto *b = reinterpret_cast<const UInt8 *>(*h);
            EXPECT_GE((b[0] << 8) | b[1], l.items);
        }
    }
    Str255 s{};
    GetIndString(s, 2, 18);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(s + 1), s[0]), "One attribute cannot be deleted.");
    GetIndString(s, 2, 19);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(s + 1), s[0]), "One object cannot be deleted.");

    /* The string lists the sources name: a literal list number given to
     * GetIndString, or a constant that names a list. A new one fails here
     * until the census above knows it. */
    std::set<int> known;
    for (const Loaded &l : kLoaded)
        if (std::string(l.type) == "STR#")
            known.insert(l.id);
    const std::regex literal(R"(GetIndString\([^,()]+,\s*(\d+)\s*,)");
    const std::regex constant(R"(k\w*Str\w*\s*=\s*(\d+))");
    int seen = 0;
    for (const auto &e : std::filesystem::recursive_directory_iterator(std::string(LORVO_SOURCE_DIR) + "/editor")) {
        const std::string ext = e.path().extension().string();
        if (ext != ".cpp" && ext != ".h")
            continue;
        const std::string text = read_file(e.path().string());
        for (const std::regex *r : {&literal, &constant})
            for (auto it = std::sregex_iterator(text.begin(), text.end(), *r); it != std::sregex_iterator(); ++it) {
                const int id = std::stoi((*it)[1]);
                /* Item numbers share the naming; lists are the small
                 * numbers the program's files hold. */
                const std::string name = it->str();
                if (name.find("Liste") == std::string::npos && name.find("Messages") == std::string::npos &&
                    name.find("Titres") == std::string::npos && r == &constant)
                    continue;
                ++seen;
                EXPECT_EQ(known.count(id), 1u) << e.path().filename().string() << ": " << name;
            }
    }
    EXPECT_GT(seen, 3) << "the sources were read";
}

/* One item of a menu record's data. */
struct MenuItem {
    std::string text;
    int icon, key, mark, style;
    bool operator==(const MenuItem &) const = default;
};

/* The title and items of a native menu record, read as the Menu Manager
 * walks them: up to the zero length byte, which must end the handle. */
std::string menu_items(Handle h, std::vector<MenuItem> &items)
{
    const auto *m = reinterpret_cast<const MenuInfo *>(*h);
    const UInt8 *p = m->menuData;
    const UInt8 *end = reinterpret_cast<const UInt8 *>(*h) + GetHandleSize(h);
    const std::string title(reinterpret_cast<const char *>(p + 1), p[0]);
    p += 1 + p[0];
    while (p < end && *p) {
        if (p + 1 + *p + 4 > end) {
            ADD_FAILURE() << "an item runs past the record";
            break;
        }
        const UInt8 *q = p + 1 + *p;
        items.push_back({std::string(reinterpret_cast<const char *>(p + 1), *p), q[0], q[1], q[2], q[3]});
        p = q + 4;
    }
    EXPECT_EQ(p + 1, end) << "the zero byte ends the record";
    return title;
}

TEST_F(ResImages, TheTextMenuOpensTheFontSizeAndStyleMenus)
{
    struct Case {
        SInt16 id;
        const char *title;
        std::vector<MenuItem> items;
    } const cases[] = {
        {1009, "Text", {{"Font", 0, 0x1B, 128, 0}, {"Size", 0, 0x1B, 129, 0}, {"Style", 0, 0x1B, 130, 0}}},
        {129,
         "FontSize",
         {{"7", 0, 0, 0, 0},
          {"9", 0, 0, 0, 0},
          {"10", 0, 0, 0, 0},
          {"12", 0, 0, 0, 0},
          {"14", 0, 0, 0, 0},
          {"18", 0, 0, 0, 0},
          {"24", 0, 0, 0, 0},
          {"36", 0, 0, 0, 0}}},
        {130,
         "FontStyle",
         {{"Standard", 0, 0, 0, 0},
          {"Bold", 0, 0, 0, 0},
          {"Italic", 0, 0, 0, 0},
          {"Exponent", 0, 0, 0, 0},
          {"Indice", 0, 0, 0, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        Handle h = nullptr;
        ASSERT_TRUE(lg_resource_struct("MENU", c.id, &h));
        ASSERT_NE(h, nullptr);
        const auto *m = reinterpret_cast<const MenuInfo *>(*h);
        EXPECT_EQ(m->menuID, c.id);
        EXPECT_EQ(m->menuWidth, 0);
        EXPECT_EQ(m->menuHeight, 0);
        EXPECT_EQ(m->menuProc, nullptr); /* the standard definition procedure, ID 0 */
        EXPECT_EQ(m->enableFlags, -1);
        std::vector<MenuItem> items;
        EXPECT_EQ(menu_items(h, items), c.title);
        EXPECT_EQ(items, c.items);
        DisposeHandle(h);
    }
}

TEST_F(ResImages, TheSystemsInternationalResourcesAreTheUSOnes)
{
    struct Case {
        const char type[5];
        const char *name;
        Bytes (*build)();
    } const cases[] = {
        {"itlc", "", us_itlc}, {"itlb", "Roman", us_itlb}, {"itl0", "", us_itl0}, {"itl1", "", us_itl1},
        {"itl2", "", us_itl2}, {"itl4", "", us_itl4},       {"KCHR", "U.S.", us_kchr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        std::string name;
        const std::vector<UInt8> got = data_of(sys_, c.type, 0, &name);
        EXPECT_EQ(got, c.build());
        EXPECT_EQ(name, c.name);
    }
    /* The application's file does not hide them: GetResource from the top
     * of the chain finds the System's. */
    UseResFile(app_);
    EXPECT_NE(GetResource(four_cc("KCHR"), 0), nullptr);
}

} // namespace
} // namespace lorvo_test
