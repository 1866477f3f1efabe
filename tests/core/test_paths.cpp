/*
 * Checks path joining, tilde expansion, canonicalization, PATH lookup and the default root
 * directory against real files and links. The helpers at the top build small directory trees, and
 * two guard classes put environment variables and the current directory back when a scope ends.
 * Both fixtures create a fresh tree before each test and keep its resolved location, from which
 * the expected strings are built. Small wrapper methods in the fixtures turn the C calls with
 * their output buffers into strings, so most cases are simple tables of input and expected text.
 */
#include "toolbox/core/base.h"
#include "toolbox/core/config.h"
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Expected paths start from this result, because the temporary directory may itself be reached
// through a symbolic link while canonical paths contain none.
std::string real(const std::string &path)
{
    char buf[PATH_MAX];
    if (!realpath(path.c_str(), buf))
        ADD_FAILURE() << "realpath failed for " << path;
    return buf;
}

std::string cwd()
{
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? buf : "";
}

// mkdir creates a single level, so parents have to be made first. ASSERT_EQ leaves only this
// helper on failure; the calling test carries on.
void make_dir(const std::string &path)
{
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
}

// The target is stored as plain text and not looked up, so it may be relative or missing. The
// order of the arguments is that of symlink: target first.
void make_link(const std::string &target, const std::string &link)
{
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0) << link;
}

void make_file(const std::string &path, mode_t mode)
{
    lorvo_test::write_file(path, "#!/bin/sh\n");
    // An explicit chmod gives exactly this mode whatever the umask is; the lookup tests depend on
    // the execute bits.
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

/* Sets (or unsets, with nil) an environment variable for one test. */
class EnvGuard {
public:
    // The old value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid once the environment changes.
    EnvGuard(const char *name, const char *value) : name_(name)
    {
        const char *old = std::getenv(name);
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // A variable that was unset is removed again instead of being left as an empty string; had_
    // keeps these two states apart.
    ~EnvGuard()
    {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_ = false;
};

/* Enters a directory for one test and comes back. */
class CwdGuard {
public:
    // The initializer saves the old directory before the body changes it. A guard local to a test
    // also ends before the fixture's temporary directory is destroyed, so the process has left the
    // tree by then.
    explicit CwdGuard(const std::string &dir) : saved_(cwd()) { EXPECT_EQ(chdir(dir.c_str()), 0); }
    ~CwdGuard() { EXPECT_EQ(chdir(saved_.c_str()), 0); }

private:
    std::string saved_;
};

// Asks the password database, not HOME. The result is empty when the user has no entry.
std::string home_of_effective_user()
{
    struct passwd *pw = getpwuid(geteuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

} // namespace

/* ---- Joining --------------------------------------------------------- */

TEST(PathsJoin, FitsOrRefuses)
{
    // Kept this small so that the cases below can reach the limit with short strings.
    char out[16];
    EXPECT_TRUE(lg_base_path_join(out, sizeof out, "/usr", "bin"));
    EXPECT_STREQ(out, "/usr/bin");

    /* 7 + 1 + 7 characters and the NUL fill 16 bytes exactly. */
    EXPECT_TRUE(lg_base_path_join(out, sizeof out, "1234567", "abcdefg"));
    EXPECT_STREQ(out, "1234567/abcdefg");

    // Here 7 + 1 + 8 characters and the NUL need 17 bytes, one too many. The marker text shows
    // that a refused join leaves the output alone instead of truncating it.
    std::strcpy(out, "unchanged");
    EXPECT_FALSE(lg_base_path_join(out, sizeof out, "1234567", "abcdefgh"));
    EXPECT_STREQ(out, "unchanged");
}

TEST(PathsJoin, OutputMayBeAnInput)
{
    char buf[kLgPathMax] = "/home";
    EXPECT_TRUE(lg_base_path_join(buf, sizeof buf, buf, "user"));
    EXPECT_STREQ(buf, "/home/user");
    char name[kLgPathMax] = "file";
    // The harder direction: the name sits at the start of the buffer, just where "/tmp/" has to
    // go, so it must not be overwritten before it has been moved.
    EXPECT_TRUE(lg_base_path_join(name, sizeof name, "/tmp", name));
    EXPECT_STREQ(name, "/tmp/file");
}

/* ---- Home directories ------------------------------------------------ */

TEST(PathsTilde, ExpandsHomeDirectoriesAndTrims)
{
    const std::string home = home_of_effective_user();
    ASSERT_FALSE(home.empty());
    struct passwd *root = getpwnam("root");
    ASSERT_NE(root, nullptr);
    // Copied at once, since getpwnam returns static storage that a later password lookup may
    // overwrite.
    const std::string root_home = root->pw_dir;

    struct Case {
        std::string in, expected;
    };
    // Trailing slashes, blanks and tabs go in any mixture: "relative/dir/ \t/ " loses five
    // characters. A lone "/" stays, and a tilde counts only at the start.
    const Case cases[] = {
        {"~", home},
        {"~/", home},
        {"~/Documents/Models/", home + "/Documents/Models"},
        {"~root", root_home},
        {"~root/", root_home},
        {"~root/notes.txt", root_home + "/notes.txt"},
        {"/", "/"},
        {"/usr/lib//", "/usr/lib"},
        {"relative/dir/ \t/ ", "relative/dir"},
        {"plain", "plain"},
        {"not~tilde", "not~tilde"},
    };
    for (const Case &c : cases) {
        char out[kLgPathMax];
        ASSERT_EQ(lg_base_translate_tilde(c.in.c_str(), out), noErr) << c.in;
        EXPECT_EQ(std::string(out), c.expected) << c.in;
    }
}

TEST(PathsTilde, UnknownUserIsAnError)
{
    char out[kLgPathMax];
    EXPECT_EQ(lg_base_translate_tilde("~no_such_user_lorvo", out), ioErr);
    EXPECT_EQ(lg_base_translate_tilde("~no_such_user_lorvo/file", out), ioErr);
}

TEST(PathsTilde, ArgumentIsNeverWritten)
{
    // A writable array, so that a NUL left behind after the user name would show in the comparison
    // below.
    char path[] = "~root/some/file";
    char out[kLgPathMax];
    ASSERT_EQ(lg_base_translate_tilde(path, out), noErr);
    EXPECT_STREQ(path, "~root/some/file");

    /* The same buffer as argument and result. */
    char both[kLgPathMax] = "~/x";
    ASSERT_EQ(lg_base_translate_tilde(both, both), noErr);
    EXPECT_EQ(std::string(both), home_of_effective_user() + "/x");
}

TEST(PathsTilde, PathThatDoesNotFitIsAnError)
{
    char out[kLgPathMax];
    // kLgPathMax characters leave no room for the NUL.
    std::string too_long(kLgPathMax, 'a');
    EXPECT_EQ(lg_base_translate_tilde(too_long.c_str(), out), ioErr);
    /* Fits as given, but not once the home directory replaces the tilde. */
    std::string grows = "~/" + std::string(kLgPathMax - 3, 'b');
    // The input has kLgPathMax - 1 characters and just fits with its NUL. Replacing the tilde by a
    // home directory of two or more characters pushes it over.
    EXPECT_EQ(lg_base_translate_tilde(grows.c_str(), out), ioErr);
}

/* ---- Canonical paths ------------------------------------------------- */

class PathsCanonical : public ::testing::Test {
protected:
    lorvo_test::TempDir tmp;
    std::string base; /* real path of the temporary directory */

    void SetUp() override
    {
        base = real(tmp.path());
        make_dir(tmp.file("dir"));
        make_dir(tmp.file("dir/sub"));
        lorvo_test::write_file(tmp.file("dir/sub/file.txt"), "x");
        make_dir(tmp.file("other"));
    }

    // Runs one canonicalization and checks its error code, and that the current directory is the
    // same afterwards, on failure too. Gives an empty string on error, so failure cases can ignore
    // the result.
    std::string canon(const std::string &path, OSErr expected = noErr)
    {
        char out[kLgPathMax];
        // If the call reported success without writing, this text would turn up in the comparison.
        std::strcpy(out, "untouched");
        std::string before = cwd();
        OSErr err = lg_base_canonicalize_path(path.c_str(), out);
        EXPECT_EQ(err, expected) << path;
        EXPECT_EQ(cwd(), before) << "current directory not restored for " << path;
        return err == noErr ? std::string(out) : std::string();
    }
};

TEST_F(PathsCanonical, ExistingAndMissingComponents)
{
    struct Case {
        std::string in, expected;
    };
    // Missing components are kept by name after the resolved part, while "." and ".." disappear:
    // "dir/sub/../../other" climbs twice and ends at "other" under base.
    const Case cases[] = {
        {tmp.file("dir"), base + "/dir"},
        {tmp.file("dir/sub/file.txt"), base + "/dir/sub/file.txt"},
        {tmp.file("dir/sub/new.txt"), base + "/dir/sub/new.txt"},
        {tmp.file("dir/missing/deeper/new.txt"), base + "/dir/missing/deeper/new.txt"},
        {tmp.file("dir/sub/../../other"), base + "/other"},
        {tmp.file("dir/./sub/"), base + "/dir/sub"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(canon(c.in), c.expected) << c.in;
}

TEST_F(PathsCanonical, RootDirectory)
{
    EXPECT_EQ(canon("/"), "/");
    /* A missing entry of the root directory is not written with two slashes. */
    EXPECT_EQ(canon("/no_such_entry_lorvo"), "/no_such_entry_lorvo");
    EXPECT_EQ(canon("/no_such_entry_lorvo/file"), "/no_such_entry_lorvo/file");
}

TEST_F(PathsCanonical, SymbolicLinks)
{
    /* An absolute target replaces the path. */
    make_link(base + "/dir/sub", tmp.file("abs_link"));
    /* A relative target is placed after the link's directory. */
    make_link("dir/sub/file.txt", tmp.file("rel_link"));
    /* The target need not exist yet. */
    make_link("dir/sub/later.txt", tmp.file("dangling"));
    /* A directory reached through a link resolves when it is entered. */
    make_link("dir", tmp.file("dir_link"));

    struct Case {
        std::string in, expected;
    };
    const Case cases[] = {
        {tmp.file("abs_link"), base + "/dir/sub"},
        {tmp.file("rel_link"), base + "/dir/sub/file.txt"},
        {tmp.file("dangling"), base + "/dir/sub/later.txt"},
        {tmp.file("dir_link/sub/file.txt"), base + "/dir/sub/file.txt"},
        {tmp.file("dir_link/sub/new"), base + "/dir/sub/new"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(canon(c.in), c.expected) << c.in;
}

TEST_F(PathsCanonical, RelativePaths)
{
    make_link("dir/sub/file.txt", tmp.file("bare_link"));
    CwdGuard in(tmp.path());
    EXPECT_EQ(canon("dir/sub"), base + "/dir/sub");
    EXPECT_EQ(canon("newfile"), base + "/newfile");
    EXPECT_EQ(canon("dir"), base + "/dir");
    /* A link named without any slash is kept as it is. */
    EXPECT_EQ(canon("bare_link"), base + "/bare_link");
    /* The first component must exist when there is more than one. */
    canon("missing/file", ioErr);
}

TEST_F(PathsCanonical, HomeDirectory)
{
    // The home directory may itself be a link, so the expected side is resolved as well.
    EXPECT_EQ(canon("~"), real(home_of_effective_user()));
    canon("~no_such_user_lorvo/x", ioErr);
}

TEST_F(PathsCanonical, AutomountPrefixIsRemoved)
{
    make_dir(tmp.file("mnt"));
    make_dir(tmp.file("mnt/home"));
    make_dir(tmp.file("mnt/home/ann"));
    // Built on base and not on tmp.path(), because the prefix has to match the path after its
    // links are resolved.
    const std::string prefix = base + "/mnt";
    lg_base_set_values(kLgCatVolumes, kLgVolAutomountPrefix, prefix.c_str(), 0);
    EXPECT_EQ(canon(tmp.file("mnt/home/ann/model.lvf")), "/home/ann/model.lvf");
    EXPECT_EQ(canon(tmp.file("mnt/home")), "/home");
    EXPECT_EQ(canon(tmp.file("mnt")), "/");
    /* A path outside the prefix keeps its name, also when its name merely
     * starts with the prefix's text. */
    EXPECT_EQ(canon(tmp.file("dir/sub")), base + "/dir/sub");
    make_dir(tmp.file("mnt2"));
    // After the prefix text comes "2" and not a slash, so this is a different directory.
    EXPECT_EQ(canon(tmp.file("mnt2/x")), base + "/mnt2/x");

    /* No value in the store: nothing is removed. */
    lg_base_set_values(kLgCatVolumes, kLgVolAutomountPrefix, static_cast<const char *>(nullptr), 0);
    // A non-null start value, so that the check below fails if the store leaves the pointer alone
    // instead of setting it to nil.
    char *text = reinterpret_cast<char *>(1);
    lg_base_get_values(kLgCatVolumes, kLgVolAutomountPrefix, &text, 0);
    ASSERT_EQ(text, nullptr);
    EXPECT_EQ(canon(tmp.file("mnt/home/ann/model.lvf")), base + "/mnt/home/ann/model.lvf");
}

TEST_F(PathsCanonical, PathThatDoesNotFitIsAnError)
{
    std::string long_name = tmp.file("dir/") + std::string(kLgPathMax, 'n');
    canon(long_name, ioErr);
    /* Fits as given, but not once the real directory is put in front. */
    CwdGuard in(tmp.path() + "/dir/sub");
    std::string grows = "x/" + std::string(kLgPathMax - 10, 'm');
    // Without this directory the call could fail merely because the first component is missing.
    // With it, length is what remains: kLgPathMax - 8 characters plus a directory ending in the
    // eight of "/dir/sub".
    make_dir(tmp.file("dir/sub/x"));
    canon(grows, ioErr);
}

/* ---- Executables and the root directory ------------------------------ */

class PathsExecutable : public ::testing::Test {
protected:
    lorvo_test::TempDir tmp;
    std::string base;

    // Sets up one candidate per reason: a file without execute permission, a directory of the
    // right name, and two good programs to show which one wins.
    void SetUp() override
    {
        base = real(tmp.path());
        make_dir(tmp.file("plain"));
        make_file(tmp.file("plain/lorvo"), 0644);
        make_dir(tmp.file("dirs"));
        make_dir(tmp.file("dirs/lorvo"));
        make_dir(tmp.file("exec"));
        make_file(tmp.file("exec/lorvo"), 0755);
        make_dir(tmp.file("exec2"));
        make_file(tmp.file("exec2/lorvo"), 0755);
    }

    // Turns nil into a printable marker and checks that a successful search returns the caller's
    // own buffer.
    std::string find(const char *name)
    {
        char out[kLgPathMax];
        char *found = lg_base_find_executable(name, out);
        if (!found)
            return "<nil>";
        EXPECT_EQ(found, out);
        return out;
    }
};

TEST_F(PathsExecutable, WalksPathForExecutableRegularFile)
{
    // The first three entries must be passed over: one does not exist, one holds a non-executable
    // file, one a directory. Then "exec" wins over "exec2" by order.
    std::string path = tmp.file("nowhere") + ":" + tmp.file("plain") + ":" + tmp.file("dirs") + ":" +
                       tmp.file("exec") + ":" + tmp.file("exec2");
    EnvGuard env("PATH", path.c_str());
    EXPECT_EQ(find("lorvo"), tmp.file("exec/lorvo"));
    EXPECT_EQ(find("absent"), "<nil>");
}

TEST_F(PathsExecutable, EmptyEntryIsCurrentDirectory)
{
    CwdGuard in(tmp.file("exec"));
    // The empty entry appears in the middle, at the front and at the end. Where exec2 follows, it
    // must lose to the current directory.
    for (std::string path : {tmp.file("plain") + "::" + tmp.file("exec2"), ":" + tmp.file("exec2"),
                             tmp.file("plain") + ":"}) {
        EnvGuard env("PATH", path.c_str());
        EXPECT_EQ(find("lorvo"), "./lorvo") << path;
    }
}

TEST_F(PathsExecutable, NameWithSlashIsTakenAsGiven)
{
    // With PATH unset, only the name itself can supply the answer.
    EnvGuard env("PATH", nullptr);
    EXPECT_EQ(find("bin/not/checked"), "bin/not/checked");
    EXPECT_EQ(find("/usr/bin/x"), "/usr/bin/x");
}

TEST_F(PathsExecutable, NoPathMeansNotFound)
{
    {
        EnvGuard env("PATH", nullptr);
        EXPECT_EQ(find("lorvo"), "<nil>");
    }
    {
        EnvGuard env("PATH", "");
        EXPECT_EQ(find("lorvo"), "<nil>");
    }
}

TEST_F(PathsExecutable, DefaultRootIsParentOfProgramDirectory)
{
    make_dir(tmp.file("app"));
    make_dir(tmp.file("app/bin"));
    make_file(tmp.file("app/bin/lorvo"), 0755);
    make_dir(tmp.file("links"));
    make_link("../app/bin/lorvo", tmp.file("links/lorvo-link"));

    // The temporary string lives until the end of this statement, which is enough because setenv
    // copies the value.
    EnvGuard env("PATH", (tmp.file("nowhere") + ":" + tmp.file("app/bin") + ":" + tmp.file("links")).c_str());
    const char *root = lg_base_default_root("lorvo");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::string(root), base + "/app");

    /* Started through a link: the link's target decides. */
    root = lg_base_default_root("lorvo-link");
    ASSERT_NE(root, nullptr);
    // Taking the link's own location would give base, the parent of "links".
    EXPECT_EQ(std::string(root), base + "/app");

    EXPECT_EQ(lg_base_default_root("not-installed"), nullptr);
    /* A program in the root directory has the root directory as root. */
    root = lg_base_default_root("/lorvo-at-top");
    // The name contains a slash, so it is taken as given and the program need not exist.
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root, "/");
}
