/* The package script as a user who is not root runs it on a Debian
 * installed with a root password: no sudo. The script says what to run as
 * root and stops, instead of failing on a command that is not there. The
 * machine's packages are all installed, so the script is shown them
 * missing by a dpkg-query of the test's own, on a PATH that holds only the
 * commands the script needs, and no sudo. */
#include "tests/common/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace lorvo_test {
namespace {

TEST(DepsScript, AUserWithoutSudoIsToldWhatToRunAsRoot)
{
    /* A folder every user can read: the script may run as nobody. */
    char made[] = "/tmp/lorvo-deps-XXXXXX";
    ASSERT_NE(::mkdtemp(made), nullptr);
    const std::string bin = made;
    ASSERT_EQ(::chmod(bin.c_str(), 0755), 0);
    /* Every package missing. */
    write_file(bin + "/dpkg-query", "#!/bin/sh\nexit 1\n");
    ASSERT_EQ(::chmod((bin + "/dpkg-query").c_str(), 0755), 0);
    for (const char *tool : {"env", "bash", "grep", "id"}) {
        const std::string found = run_command(std::string("command -v ") + tool);
        ASSERT_FALSE(found.empty()) << tool;
        ASSERT_EQ(::symlink(found.substr(0, found.find('\n')).c_str(), (bin + "/" + tool).c_str()), 0) << tool;
    }
    /* As root, the script would install: it runs as nobody. */
    std::string as_user;
    if (::geteuid() == 0) {
        const std::string setpriv = run_command("command -v setpriv");
        ASSERT_FALSE(setpriv.empty()) << "setpriv, to run the script as nobody";
        as_user = setpriv.substr(0, setpriv.find('\n')) + " --reuid=65534 --regid=65534 --clear-groups -- ";
    }
    int status = 0;
    const std::string out = run_command("cd " + bin + " && env -i PATH=" + bin + " " + as_user + LORVO_SOURCE_DIR +
                                            "/scripts/deps.sh build 2>&1",
                                        &status);
    run_command("rm -rf " + bin);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("sudo is not installed"), std::string::npos) << out;
    EXPECT_NE(out.find("apt-get install --no-install-recommends g++ cmake"), std::string::npos)
        << "the command to run as root, with the packages: " << out;
    EXPECT_EQ(out.find("command not found"), std::string::npos) << out;
}

} // namespace
} // namespace lorvo_test
