/* The preferences file on volumes of the test's own, each run of the
 * editor's preferences code in a child process that makes no X call (the
 * console is the model suites' field): a save by the real PfSavePrefs
 * killed at every write, flush, rename and removal, after which a fresh
 * run reads the old preferences or the new ones whole; and the Preferences
 * folder on an HFS image, read back with hfsutils. */
#include "tests/files/hfs_check.h"
#include "tests/files/macbinary.h"
#include "tests/files/safety_support.h"
#include "tests/model/model_test_support.h"
#include "tests/shell/shell_test_support.h"

#include "resources/startup_table.h"
#include "toolbox/core/config.h"
#include "toolbox/core/osutil.h"
#include "toolbox/core/resources.h"

#include "editor/model/console.h"
#include "editor/shell/prefs.h"

#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/Resources.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace lorvo_test {
namespace {

constexpr ResType kPref = 0x50524546; /* 'PREF' */

class PrefsOnVolumes : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        /* The home folder is the volume: the boot folder and its
         * Preferences folder are made in it. */
        vol_ = dir_.file("vol");
        ::mkdir(vol_.c_str(), 0777);
        const char *home = std::getenv("HOME");
        saved_home_ = home ? home : "";
        ::setenv("HOME", vol_.c_str(), 1);
    }
    void TearDown() override
    {
        ::setenv("HOME", saved_home_.c_str(), 1);
        ModelTest::TearDown();
    }

    /* Inside a child: the folder mounted as the only volume, the Resource
     * Manager with the program's own resources above the System file, and
     * the Gestalt selectors that the preferences ask for; the Preferences
     * folder on the volume of that path when one is given. */
    bool start(const std::string &preferences = "")
    {
        unmount_all_volumes();
        lg_base_set_values(kLgCatVolumes, kLgVolPath, vol_.c_str(), 0);
        lg_base_set_values(kLgCatVolumes, kLgVolPreferences, preferences.c_str(), 0);
        if (InitFS() != noErr)
            return false;
        lg_resource_memres_init(lorvo_startup_table());
        if (InitResources() <= 0)
            return false;
        (void)lg_osutil_initutil();
        const SInt16 programme = open_programme_resources();
        if (programme <= 0)
            return false;
        UseResFile(programme);
        PfInit();
        return true;
    }

    /* A run that opens the preferences, sets the four strings and saves at
     * its end; killed at that step of the save when step > 0. Its exit
     * status: 0 done, 42 killed, else what failed. */
    int run_and_save(const std::string &name, int step)
    {
        return in_child([&] {
            if (!start())
                return 2;
            if (PfOpenPrefFile() != noErr)
                return 3;
            PfSetPref1(P(name), P("host"), P("2001"), P(""));
            if (step > 0)
                stop_at(step, true);
            const OSErr saved = PfSavePrefs();
            PfClosePrefFile();
            return saved == noErr ? 0 : 4;
        });
    }

    /* What the next run reads: the user's name and the record, or "?". */
    std::string next_run()
    {
        const std::string report = dir_.file("report");
        const int status = in_child([&] {
            std::string out = "?";
            if (start() && PfOpenPrefFile() == noErr) {
                Str255 nom;
                PfCopyName(nom);
                out = std::string(reinterpret_cast<char *>(nom + 1), nom[0]) + "|";
                const SInt16 saved = CurResFile();
                UseResFile(PfGetRefNum());
                if (Handle h = Get1Resource(kPref, 128))
                    out += std::string(*h, static_cast<std::size_t>(GetHandleSize(h)));
                UseResFile(saved);
                PfClosePrefFile();
            }
            write_file(report, out);
            return 0;
        });
        EXPECT_EQ(status, 0);
        return read_file(report);
    }

    TempDir dir_;
    std::string vol_;
    std::string saved_home_;
};

TEST_F(PrefsOnVolumes, ASaveKilledAtAnyStepLeavesTheOldPreferencesOrTheNewWhole)
{
    /* The first run makes the file, the second saves the old preferences. */
    ASSERT_EQ(run_and_save("old", 0), 0);
    const std::string old_seen = next_run();
    ASSERT_EQ(old_seen.rfind("old|PF(3:old,4:host,4:2001,0:)\rPG(-3,", 0), 0u) << old_seen;
    const Tree initial = snapshot(vol_);
    ASSERT_FALSE(has_temporary(initial));

    bool finished = false;
    int kills = 0;
    std::string new_seen;
    for (int step = 1; step < 200 && !finished; ++step) {
        SCOPED_TRACE(step);
        restore(vol_, initial);
        const int status = run_and_save("newer", step);
        ASSERT_TRUE(status == 42 || status == 0) << status;
        finished = status == 0;
        kills += status == 42;
        const std::string seen = next_run();
        const bool is_new = seen.rfind("newer|PF(5:newer,4:host,4:2001,0:)\rPG(-3,", 0) == 0;
        EXPECT_TRUE(seen == old_seen || is_new) << seen;
        if (is_new) {
            /* The new record is the old one with only its PF line changed. */
            EXPECT_EQ(seen.substr(seen.find("\rPG(")), old_seen.substr(old_seen.find("\rPG(")));
        }
        if (finished) {
            EXPECT_TRUE(is_new) << seen;
        }
        EXPECT_FALSE(has_temporary(snapshot(vol_))) << "no copy survives the next run";
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(kills, 3) << "the save has steps to be killed at";
}

/* hfsutils keeps its current volume under $HOME: its own folder here. */
std::string hfs(const std::string &home, const std::string &command, int *status = nullptr)
{
    return run_command("export HOME='" + home + "'; " + command + " 2>&1", status);
}

TEST_F(PrefsOnVolumes, ThePreferencesFolderMayBeOnAnHfsImage)
{
    /* An image that hformat made, named as the volume of the Preferences
     * folder: the first run makes the file there, the end saves it, and
     * the image is unmounted whole. */
    const std::string image = dir_.file("disk.img");
    const std::string hfs_home = dir_.file("hfs");
    ::mkdir(hfs_home.c_str(), 0777);
    {
        write_file(image, "");
        ASSERT_EQ(::truncate(image.c_str(), 8192 * 512), 0);
        int status = 0;
        const std::string out = hfs(hfs_home, "hformat -l Prefs '" + image + "'", &status);
        ASSERT_EQ(status, 0) << out;
    }
    const int status = in_child([&] {
        if (!start(image))
            return 2;
        SInt16 v = 0;
        SInt32 d = 0;
        if (PfOpenPrefFile() != noErr)
            return 3;
        PfGetPrefDir(&v, &d);
        HParamBlockRec pb{};
        Str255 name{};
        pb.volumeParam.ioNamePtr = name;
        pb.volumeParam.ioVRefNum = v;
        if (PBHGetVInfoSync(&pb) != noErr || std::string(reinterpret_cast<char *>(name + 1), name[0]) != "Prefs")
            return 4;
        PfSetPref1(P("on the image"), P(""), P(""), P(""));
        if (PfSavePrefs() != noErr)
            return 5;
        PfClosePrefFile();
        unmount_all_volumes();
        return 0;
    });
    ASSERT_EQ(status, 0) << "2 start, 3 open, 4 not on the image, 5 save";
    EXPECT_EQ(hfs_check_image(image), std::vector<std::string>{}) << "the volume is sound";

    /* hfsutils finds the file in the Preferences folder at the root, of
     * its type and creator, its resource fork holding the record. */
    int st = 0;
    std::string out = hfs(hfs_home, "hmount '" + image + "'", &st);
    ASSERT_EQ(st, 0) << out;
    const std::string listing = hfs(hfs_home, "hls -l ':Preferences'", &st);
    EXPECT_EQ(st, 0) << listing;
    EXPECT_NE(listing.find("pref/WZKM"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Lorvo Prefs"), std::string::npos) << listing;
    const std::string bin = dir_.file("prefs.bin");
    out = hfs(hfs_home, "hcopy -m ':Preferences:Lorvo Prefs' '" + bin + "'", &st);
    ASSERT_EQ(st, 0) << out;
    hfs(hfs_home, "humount");
    const std::string fork = macbinary_resource_fork(read_file(bin));
    ASSERT_FALSE(fork.empty());
    const std::string record = "PF(12:on the image,0:,0:,0:)\rPG(-3,";
    EXPECT_NE(fork.find(record), std::string::npos);

    /* The next run reads it back from the image. */
    const std::string report = dir_.file("report");
    ASSERT_EQ(in_child([&] {
                  std::string seen = "?";
                  if (start(image) && PfOpenPrefFile() == noErr) {
                      Str255 nom;
                      PfCopyName(nom);
                      seen = std::string(reinterpret_cast<char *>(nom + 1), nom[0]);
                      PfClosePrefFile();
                  }
                  unmount_all_volumes();
                  write_file(report, seen);
                  return 0;
              }),
              0);
    EXPECT_EQ(read_file(report), "on the image");
}

} // namespace
} // namespace lorvo_test
