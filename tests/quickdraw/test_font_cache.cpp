/* The font cache on a real volume with the real X application: every start
 * runs in a child of its own (the X application starts once per process),
 * mounts the volume, starts the X application on the fixture's display and
 * calls InitFonts; then it reads the cache file back through the File and
 * Resource Managers and reports what it holds. The test watches the file
 * on the Unix side to tell a kept cache from a rebuilt one. */
#include "tests/common/test_support.h"
#include "tests/core/test_memory_support.h"
#include "tests/quickdraw/x_text_support.h"

#include "resources/startup_table.h"
#include "toolbox/core/base.h"
#include "toolbox/core/config.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/resource_map.h"
#include "toolbox/core/resources.h"
#include "toolbox/gui/gui.h"

#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/Fonts.h>
#include <mac/Memory.h>
#include <mac/Resources.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lorvo_test {
namespace {

constexpr ResType kFondType = 0x464F4E44;
constexpr ResType kXfntType = 0x78666E74;
constexpr ResType kLfchType = 0x6C666368;
constexpr ResType kLsftType = 0x6C736674;
constexpr OSType kFontsFolderType = 0x666F6E74; /* 'font' */

const char kAdobe[] = "-adobe-*-*-*-*-*-*-*-*-*-*-*-*-*";
const char kBitstream[] = "-b&h-*-*-*-*-*-*-*-*-*-*-*-*-*";

std::string text_of(Handle h)
{
    if (!h || !*h || GetHandleSize(h) < 1)
        return "<none>";
    const auto *p = reinterpret_cast<const unsigned char *>(*h);
    const std::size_t n = std::min<std::size_t>(p[0], static_cast<std::size_t>(GetHandleSize(h) - 1));
    return std::string(reinterpret_cast<const char *>(p + 1), n);
}

std::string c_name(ConstStr255Param p)
{
    return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

/* What one start found, as the child reports it line by line. */
struct Report {
    std::vector<std::string> names; /* "Cache-" files of the Fonts folder */
    std::string lfch, lsft;
    int families = 0;
    std::map<int, std::string> xfnt; /* ID -> X font name */
    std::vector<int> unmarked;       /* fonts of a family with no 'xfnt' */
    std::vector<std::pair<int, int>> fonts; /* family and ID of every font */
    int nfnt = 0;                    /* bitmap fonts kept in the cache file */
    int held = 0;                    /* ... and in its map in memory */
    std::map<int, long> fetched;     /* ID -> size of the font answered */
    bool cache = true; /* InitFonts left a font cache */
    std::string complaint;
};

/* The text before the first space, and the text after it. */
std::pair<std::string, std::string> split(const std::string &line)
{
    const std::size_t space = line.find(' ');
    if (space == std::string::npos)
        return {line, ""};
    return {line.substr(0, space), line.substr(space + 1)};
}

Report parse(const std::string &out)
{
    Report r;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        /* A line is a key, then a number and text, each after a space. */
        const auto [key, rest] = split(line);
        const auto [number_text, text] = split(rest);
        const int number = std::atoi(number_text.c_str());
        if (key == "NAME")
            r.names.push_back(rest);
        else if (key == "LFCH")
            r.lfch = rest;
        else if (key == "LSFT")
            r.lsft = rest;
        else if (key == "FOND")
            r.families = number;
        else if (key == "XFNT")
            r.xfnt[number] = text;
        else if (key == "UNMARKED")
            r.unmarked.push_back(number);
        else if (key == "ENTRY")
            r.fonts.emplace_back(number, std::atoi(text.c_str()));
        else if (key == "NFNT")
            r.nfnt = number;
        else if (key == "NOCACHE")
            r.cache = false;
        else if (key == "HELD")
            r.held = number;
        else if (key == "GOT")
            r.fetched[number] = std::atol(text.c_str());
        else if (key == "FAIL")
            r.complaint += rest + "\n";
    }
    return r;
}

/* Runs body in a child with the volume mounted and the Resource Manager
 * started; body writes its report on out. Answers the report. */
template <typename F>
Report in_child(F body)
{
    int fds[2];
    if (pipe(fds) != 0)
    {
        Report r;
        r.complaint = "no pipe";
        return r;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        /* A fatal error with the display open waits for its box: the
         * alarm ends such a child instead. */
        alarm(60);
        FILE *out = fdopen(fds[1], "w");
        if (InitFS() != noErr) {
            std::fprintf(out, "FAIL InitFS\n");
            std::fclose(out);
            std::_Exit(2);
        }
        lg_resource_memres_init(lorvo_startup_table());
        InitResources();
        body(out);
        std::fclose(out);
        std::_Exit(0);
    }
    close(fds[1]);
    const std::string text = read_fd(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Report r = parse(text);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        r.complaint += "child ended with status " + std::to_string(status) + "\n" + text;
    return r;
}

/* The Fonts folder of the system disk, in a child. */
bool fonts_folder(SInt16 *vref, SInt32 *dir)
{
    return FindFolder(kOnSystemDisk, kFontsFolderType, false, vref, dir) == noErr;
}

/* Every file of the Fonts folder whose name starts with "Cache-". */
std::vector<std::string> cache_files(SInt16 vref, SInt32 dir)
{
    std::vector<std::string> found;
    for (SInt16 i = 1;; ++i) {
        CInfoPBRec pb;
        std::memset(&pb, 0, sizeof pb);
        Str255 name{};
        pb.hFileInfo.ioNamePtr = name;
        pb.hFileInfo.ioVRefNum = vref;
        pb.hFileInfo.ioDirID = dir;
        pb.hFileInfo.ioFDirIndex = i;
        if (PBGetCatInfoSync(&pb) != noErr)
            break;
        const std::string n = c_name(name);
        if (n.rfind("Cache-", 0) == 0)
            found.push_back(n);
    }
    return found;
}

/* Reads the cache file of that name through the Resource Manager. */
void report_cache(FILE *out, SInt16 vref, SInt32 dir, const std::string &name)
{
    Str255 pname;
    lg_base_strc2p(name.c_str(), pname);
    const SInt16 ref = HOpenResFile(vref, dir, pname, fsRdPerm);
    if (ref == -1) {
        std::fprintf(out, "FAIL cannot open %s: %d\n", name.c_str(), ResError());
        return;
    }
    UseResFile(ref);
    std::fprintf(out, "LFCH %s\n", text_of(Get1Resource(kLfchType, 0)).c_str());
    std::fprintf(out, "LSFT %s\n", text_of(Get1Resource(kLsftType, 0)).c_str());
    const SInt16 families = Count1Resources(kFondType);
    std::fprintf(out, "FOND %d\n", families);
    std::fprintf(out, "NFNT %d\n", Count1Resources(0x4E464E54 /* 'NFNT' */));
    const SInt16 marks = Count1Resources(kXfntType);
    for (SInt16 i = 1; i <= marks; ++i) {
        Handle h = Get1IndResource(kXfntType, i);
        SInt16 id = 0;
        ResType type = 0;
        Str255 rname{};
        GetResInfo(h, &id, &type, rname);
        std::fprintf(out, "XFNT %d %s\n", id, text_of(h).c_str());
    }
    /* Every bitmap font of every family's association table. */
    for (SInt16 i = 1; i <= families; ++i) {
        Handle fond = Get1IndResource(kFondType, i);
        if (!fond || GetHandleSize(fond) < 54)
            continue;
        const auto *b = reinterpret_cast<const UInt8 *>(*fond);
        const int entries = ((b[52] << 8) | b[53]) + 1;
        for (int e = 0; e < entries && 54 + (e + 1) * 6 <= GetHandleSize(fond); ++e) {
            const UInt8 *a = b + 54 + e * 6;
            const auto id = static_cast<SInt16>(a[4] << 8 | a[5]);
            SInt16 family = 0;
            ResType type = 0;
            Str255 fname{};
            GetResInfo(fond, &family, &type, fname);
            std::fprintf(out, "ENTRY %d %d\n", family, id);
            SetResLoad(false);
            const bool marked = Get1Resource(kXfntType, id) != nullptr;
            SetResLoad(true);
            if (!marked)
                std::fprintf(out, "UNMARKED %d\n", id);
        }
    }
    CloseResFile(ref);
}

/* One start of the program on display with that server font pattern:
 * the X application, InitFonts, the bitmap fonts of fetch asked for, then
 * the cache read back. */
Report start(const std::string &display, const char *server_fonts,
             const std::vector<std::pair<int, int>> &fetch = {})
{
    return in_child([&](FILE *out) {
        lg_base_set_values(kLgCatDisplay, kLgDisplayServerFonts, server_fonts, 0);
        char arg0[] = "lorvo";
        char arg1[] = "-display";
        std::string shown = display;
        char *argv[] = {arg0, arg1, shown.data(), nullptr};
        gui_app_init(3, argv, 0x4C4F5256 /* 'LORV' */, "lorvo", nullptr);
        InitFonts();
        if (!lg_resource_font_cache_map) {
            std::fprintf(out, "NOCACHE\n");
            return;
        }
        for (const auto &[family, id] : fetch) {
            Handle font = lg_resource_get_font(static_cast<SInt16>(family), static_cast<SInt16>(id));
            std::fprintf(out, "GOT %d %ld\n", id, font ? static_cast<long>(GetHandleSize(font)) : -1L);
        }
        /* How many bitmap fonts the cache now holds in memory. */
        const Handle current = lg_resource_current_map;
        const SInt16 cur_map = CurMap;
        lg_resource_current_map = lg_resource_font_cache_map;
        CurMap = static_cast<SInt16>(lg::be16(*lg_resource_font_cache_map + lg::kResMapRefNum));
        std::fprintf(out, "HELD %d\n", Count1Resources(0x4E464E54 /* 'NFNT' */));
        lg_resource_current_map = current;
        CurMap = cur_map;
        /* Closed, the cache is written; then it is read as any file. */
        CloseResFile(static_cast<SInt16>(lg::be16(*lg_resource_font_cache_map + lg::kResMapRefNum)));
        SInt16 vref = 0;
        SInt32 dir = 0;
        if (!fonts_folder(&vref, &dir)) {
            std::fprintf(out, "FAIL no Fonts folder\n");
            return;
        }
        const std::vector<std::string> names = cache_files(vref, dir);
        for (const std::string &n : names)
            std::fprintf(out, "NAME %s\n", n.c_str());
        if (names.size() == 1)
            report_cache(out, vref, dir, names[0]);
    });
}

/* Rewrites the 'lsft' of the one cache file: a new text, or none when
 * text is nil (as a cache written by another X back end would be). */
Report set_lsft(const char *text)
{
    return in_child([&](FILE *out) {
        SInt16 vref = 0;
        SInt32 dir = 0;
        const std::vector<std::string> names = fonts_folder(&vref, &dir) ? cache_files(vref, dir) : std::vector<std::string>{};
        if (names.size() != 1) {
            std::fprintf(out, "FAIL %zu cache files\n", names.size());
            return;
        }
        Str255 pname;
        lg_base_strc2p(names[0].c_str(), pname);
        const SInt16 ref = HOpenResFile(vref, dir, pname, fsRdWrPerm);
        if (ref == -1) {
            std::fprintf(out, "FAIL cannot open the cache: %d\n", ResError());
            return;
        }
        UseResFile(ref);
        Handle old = Get1Resource(kLsftType, 0);
        if (old) {
            RemoveResource(old);
            DisposeHandle(old);
        }
        if (text) {
            Str255 p;
            lg_base_strc2p(text, p);
            Handle h = NewHandle(p[0] + 1);
            std::memcpy(*h, p, p[0] + 1u);
            AddResource(h, kLsftType, 0, reinterpret_cast<ConstStr255Param>("\0"));
        }
        CloseResFile(ref);
        if (ResError() != noErr)
            std::fprintf(out, "FAIL writing the cache: %d\n", ResError());
    });
}

/* The Unix files of the cache (its forks and any side file; the system
 * disk is a Unix volume in the home directory) and how the test marks and
 * recognises them. */
class FontCache : public MemoryTest {
protected:
    void SetUp() override
    {
        MemoryTest::SetUp();
        display_ = display_name("X11");
        ASSERT_FALSE(display_.empty());
        std::filesystem::create_directory(dir_.file("home"));
        std::filesystem::create_directory(dir_.file("vol"));
        setenv("HOME", dir_.file("home").c_str(), 1);
        lg_base_set_values(kLgCatVolumes, kLgVolPath, dir_.file("vol").c_str(), 0);
    }

    std::vector<std::filesystem::path> unix_files() const
    {
        std::vector<std::filesystem::path> found;
        for (const auto &e : std::filesystem::recursive_directory_iterator(dir_.path()))
            if (e.is_regular_file() && e.path().filename().string().find("Cache-") != std::string::npos)
                found.push_back(e.path());
        return found;
    }

    /* Dates every file of the cache back to 2001, so that any writing shows. */
    void mark_old()
    {
        const std::vector<std::filesystem::path> files = unix_files();
        ASSERT_FALSE(files.empty());
        for (const auto &f : files) {
            const struct timespec old[2] = {{978307200, 0}, {978307200, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), old, 0), 0) << f;
        }
    }

    /* Whether some file of the cache was written since mark_old. */
    bool written_since_marked() const
    {
        for (const auto &f : unix_files()) {
            struct stat st {};
            if (stat(f.c_str(), &st) != 0 || st.st_mtim.tv_sec != 978307200)
                return true;
        }
        return false;
    }

    /* The cache holds the pattern's text, the X back end's family and a
     * mark for every bitmap font of every family, each naming an X font
     * of that foundry that the server loads. */
    void expect_contents(const Report &r, const char *pattern, const std::string &foundry)
    {
        ASSERT_EQ(r.complaint, "");
        EXPECT_EQ(r.lfch, pattern);
        EXPECT_EQ(r.lsft, "Helvetica");
        EXPECT_GT(r.families, 0);
        EXPECT_FALSE(r.xfnt.empty());
        EXPECT_TRUE(r.unmarked.empty()) << "first unmarked font " << (r.unmarked.empty() ? 0 : r.unmarked[0]);
        for (const auto &[id, name] : r.xfnt) {
            EXPECT_EQ(name.rfind(foundry, 0), 0u) << id << " " << name;
            EXPECT_TRUE(xtext_font_loads(display_, name)) << id << " " << name;
        }
    }

    TempDir dir_;
    std::string display_;
};

/* "Cache-" and the display name (host and display) cut at 50 characters,
 * every ':' a '-'. The second display names screen 0 with leading zeros,
 * which X accepts and keeps in the display's name. */
TEST_F(FontCache, NameIsTheDisplayCutAtFiftyWithDashes)
{
    char host[256] = "";
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    for (const std::string &display : {display_, display_ + "." + std::string(60, '0')}) {
        SCOPED_TRACE(display);
        for (const auto &f : unix_files())
            std::filesystem::remove(f);
        const Report r = start(display, kAdobe);
        ASSERT_EQ(r.complaint, "");
        std::string expected = (std::string(host) + display).substr(0, 50);
        for (char &c : expected)
            if (c == ':')
                c = '-';
        expected = "Cache-" + expected;
        ASSERT_EQ(r.names.size(), 1u);
        EXPECT_EQ(r.names[0], expected);
        EXPECT_LE(r.names[0].size(), 56u);
        EXPECT_EQ(r.lfch, kAdobe);
    }
}

TEST_F(FontCache, ListsTheServerFontsOfEveryFamily)
{
    expect_contents(start(display_, kAdobe), kAdobe, "-adobe-");
}

/* A file of somebody else's that bears the cache's name is never deleted
 * to make room for a cache: it stays as it was, and the program starts
 * without a font cache. Once it is gone, the cache comes back. */
TEST_F(FontCache, AFileOfAnotherKindWithItsNameIsKept)
{
    ASSERT_EQ(start(display_, kAdobe).complaint, "");
    std::filesystem::path cache;
    for (const auto &f : unix_files()) {
        if (f.filename().string().rfind("Cache-", 0) == 0)
            cache = f;
        std::filesystem::remove(f);
    }
    ASSERT_FALSE(cache.empty());
    const std::string notes = "notes of somebody's, kept in the Fonts folder\n";
    write_file(cache.string(), notes);

    for (const char *pattern : {kAdobe, kBitstream}) {
        SCOPED_TRACE(pattern);
        const Report r = start(display_, pattern);
        EXPECT_EQ(r.complaint, "");
        EXPECT_FALSE(r.cache);
        EXPECT_EQ(read_file(cache.string()), notes);
    }
    std::filesystem::remove(cache);
    expect_contents(start(display_, kAdobe), kAdobe, "-adobe-");
}

TEST_F(FontCache, SecondStartWithTheSameSettingsKeepsIt)
{
    const Report first = start(display_, kAdobe);
    ASSERT_EQ(first.complaint, "");
    mark_old();
    struct stat before {};
    ASSERT_EQ(stat(unix_files().front().c_str(), &before), 0);
    const Report second = start(display_, kAdobe);
    expect_contents(second, kAdobe, "-adobe-");
    EXPECT_FALSE(written_since_marked());
    struct stat after {};
    ASSERT_EQ(stat(unix_files().front().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(second.xfnt, first.xfnt);
}

TEST_F(FontCache, OtherServerFontsRebuildIt)
{
    expect_contents(start(display_, kAdobe), kAdobe, "-adobe-");
    mark_old();
    expect_contents(start(display_, kBitstream), kBitstream, "-b&h-");
    EXPECT_TRUE(written_since_marked());
    /* And back: the first pattern is met again as a change. */
    mark_old();
    expect_contents(start(display_, kAdobe), kAdobe, "-adobe-");
    EXPECT_TRUE(written_since_marked());
}

/* Bitmap fonts fetched through a kept cache are added to it in memory
 * only: the cache was opened read-only, and its file stays as it was. */
TEST_F(FontCache, FontsFetchedThroughAKeptCacheLeaveItsFileAlone)
{
    const Report first = start(display_, kAdobe);
    ASSERT_EQ(first.complaint, "");
    ASSERT_FALSE(first.fonts.empty());
    EXPECT_EQ(first.nfnt, 0);
    mark_old();
    const Report second = start(display_, kAdobe, first.fonts);
    expect_contents(second, kAdobe, "-adobe-");
    ASSERT_EQ(second.fetched.size(), first.xfnt.size());
    for (const auto &[id, size] : second.fetched)
        EXPECT_GT(size, 0) << id;
    EXPECT_GT(second.held, 0);
    EXPECT_EQ(second.nfnt, 0);
    EXPECT_FALSE(written_since_marked());
}

/* A cache whose preferred family differs from the X back end's, or that
 * has none, is rebuilt with the back end's. */
TEST_F(FontCache, AnotherPreferredFamilyRebuildsIt)
{
    for (const char *lsft : {"Times", static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(lsft ? lsft : "no 'lsft'");
        expect_contents(start(display_, kAdobe), kAdobe, "-adobe-");
        ASSERT_EQ(set_lsft(lsft).complaint, "");
        mark_old();
        expect_contents(start(display_, kAdobe), kAdobe, "-adobe-");
        EXPECT_TRUE(written_since_marked());
    }
}

} // namespace
} // namespace lorvo_test
