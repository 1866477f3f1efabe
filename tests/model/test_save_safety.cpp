/* A model save that must never lose the model: the process killed at every
 * step of the save (each rename, each flush, each removal), a fresh mount
 * in a process of its own opening the old or the new version whole with no
 * temporary left; a nearly full disk; and files of other programs beside
 * the model. */
#include "tests/files/safety_support.h"
#include "tests/model/modelfiles_fixture.h"
#include "toolbox/files/files.h"

#include <sys/statvfs.h>
#include <sys/wait.h>

namespace lorvo_test {
namespace {

class SaveSafety : public ModelFilesTest {
protected:
    void SetUp() override
    {
        ModelFilesTest::SetUp();
        unmount_all_volumes();
    }
    /* Saves the model "model" with the given objects; 1 when saved. */
    SInt16 save(const std::vector<std::string> &objets)
    {
        script_model();
        g_docs.objets = objets;
        File *file = nullptr;
        Fichier *fichier = document("model", &file);
        const SInt16 saved = FlEnregistrer(file, fichier);
        if (saved != 1)
            std::fprintf(stderr, "the save failed: %s\n", take_console().c_str());
        return saved;
    }
    /* The model as a fresh mount sees it: its data fork and its resource
     * fork, opened through the model reader first. */
    std::string opened()
    {
        /* As the program runs: resources load when they are got. */
        SetResLoad(true);
        MContext contexte;
        McInitMContext(&contexte);
        FSSpec s = spec("model");
        const OSErr err = FlOpenFile(&contexte, 0, &s);
        if (err != noErr)
            return "open " + std::to_string(err) + " " + take_console();
        const std::vector<UInt8> fork = resource_fork_of(path("%model"));
        return read_file(path("model")) + "|" + std::string(fork.begin(), fork.end());
    }
    bool temporaries_left()
    {
        for (const std::string &name : names_in(vol_))
            if (name.find(" saving ") != std::string::npos || name.find(".%lorvo-") != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(SaveSafety, ASaveKilledAtAnyStepLeavesTheOldOrTheNewModelWhole)
{
    const std::vector<std::string> old_objets = {"NO(1)"}, new_objets = {"NO(2)", std::string(250, 'n'), "AR(9)"};
    const std::string report = dir_.file("report");
    auto seen_by_a_fresh_mount = [&]() {
        EXPECT_EQ(in_child([&] {
                      init();
                      std::string out = opened();
                      write_file(report, out + (temporaries_left() ? "|temporaries left" : ""));
                      return 0;
                  }),
                  0);
        return read_file(report);
    };
    ASSERT_EQ(in_child([&] {
                  init();
                  return save(old_objets) == 1 ? 0 : 1;
              }),
              0);
    const Tree initial = snapshot(vol_);
    const std::string old_model = seen_by_a_fresh_mount();
    ASSERT_EQ(old_model.compare(0, 6, "NO(1)\r"), 0) << old_model;
    restore(vol_, initial);
    ASSERT_EQ(in_child([&] {
                  init();
                  return save(new_objets) == 1 ? 0 : 1;
              }),
              0);
    const std::string new_model = seen_by_a_fresh_mount();
    ASSERT_EQ(new_model.compare(0, 6, "NO(2)\r"), 0) << new_model;

    for (bool with_exchange : {true, false}) {
        SCOPED_TRACE(with_exchange ? "with the system's exchange" : "with renames");
        bool finished = false;
        for (int step = 1; step < 200 && !finished; ++step) {
            SCOPED_TRACE(step);
            restore(vol_, initial);
            const int status = in_child([&] {
                init();
                stop_at(step, with_exchange);
                return save(new_objets) == 1 ? 0 : 1;
            });
            ASSERT_TRUE(status == 42 || status == 0) << status;
            finished = status == 0;
            const std::string seen = seen_by_a_fresh_mount();
            EXPECT_EQ(seen.find("temporaries left"), std::string::npos);
            EXPECT_TRUE(seen == old_model || seen == new_model) << seen.substr(0, 80);
            if (finished) {
                EXPECT_EQ(seen, new_model);
            }
        }
        EXPECT_TRUE(finished);
    }
}

/* The calls of the volume code that reach the disk during a save, each
 * recorded by the path it names and then run. */
struct DiskCalls {
    std::vector<std::string> flushed, renamed;
};
DiskCalls *g_disk_calls = nullptr;

std::string name_of_fd(int fd)
{
    char target[4096] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    const std::string path(target, n > 0 ? static_cast<std::size_t>(n) : 0);
    return path.substr(path.rfind('/') + 1);
}

std::string name_of(const char *path)
{
    const std::string p = path;
    return p.substr(p.rfind('/') + 1);
}

int recording_fsync(int fd)
{
    g_disk_calls->flushed.push_back(name_of_fd(fd));
    return ::fsync(fd);
}

int recording_rename(const char *from, const char *to)
{
    g_disk_calls->renamed.push_back(name_of(from) + " -> " + name_of(to));
    return ::rename(from, to);
}

/* The new file of a save replaces nothing until it is whole: its resource
 * updates are written straight into it, with no copy of its side file and
 * no flush each, and it is flushed once before it takes the model's
 * place. The model saved so reads back whole, and a later update of the
 * model file itself is guarded by a copy again. */
TEST_F(SaveSafety, TheNewFileOfASaveIsFlushedOnceAndNeverCopied)
{
    init();
    ASSERT_EQ(save({"NO(1)"}), 1);
    DiskCalls calls;
    g_disk_calls = &calls;
    const ux_unix_calls real = ux_sys;
    ux_sys.fsync = recording_fsync;
    ux_sys.rename = recording_rename;
    const SInt16 saved = save({"NO(2)", std::string(250, 'n')});
    ux_sys = real;
    g_disk_calls = nullptr;
    ASSERT_EQ(saved, 1);

    /* The save writes five resources, each followed by an update. The
     * side file is laid out anew as the file is made, as its resource map
     * is made, as its fork first grows, and when a later second changes
     * its dates after the fork is closed: never for an update (guarded so,
     * the save makes more than a dozen copies). */
    const std::string side = "%model saving 1";
    std::size_t copies = 0;
    for (const std::string &r : calls.renamed)
        if (r.find(".%lorvo-new") == 0 && r.size() > side.size() &&
            r.compare(r.size() - side.size(), side.size(), side) == 0)
            ++copies;
    EXPECT_LE(copies, 4u) << "a resource update of the new file made a copy of it";
    EXPECT_GE(std::count(calls.flushed.begin(), calls.flushed.end(), side), 1)
        << "the new file is on the disk before it takes the model's place";
    EXPECT_EQ(opened().compare(0, 6, "NO(2)\r"), 0);
    EXPECT_FALSE(temporaries_left());

    /* Only a fork open for writing can be said to be new. */
    FSSpec model = spec("model");
    const SInt16 lecture = FSpOpenResFile(&model, fsRdPerm);
    ASSERT_NE(lecture, -1);
    EXPECT_EQ(lg_file_fork_is_new(lecture), wrPermErr);
    CloseResFile(lecture);
    EXPECT_EQ(lg_file_fork_is_new(lecture), rfNumErr);

    /* The model file in place, opened for writing and updated, is guarded
     * by a copy and flushed at each update as before. */
    calls = {};
    g_disk_calls = &calls;
    ux_sys.fsync = recording_fsync;
    ux_sys.rename = recording_rename;
    FSSpec s = spec("model");
    const SInt16 ref = FSpOpenResFile(&s, fsRdWrPerm);
    ASSERT_NE(ref, -1);
    const SInt16 courant = CurResFile();
    UseResFile(ref);
    Handle h = NewHandle(4);
    std::memcpy(*h, "data", 4);
    AddResource(h, 0x54455354 /* TEST */, 128, reinterpret_cast<ConstStr255Param>("\0"));
    EXPECT_EQ(ResError(), noErr);
    UpdateResFile(ref);
    EXPECT_EQ(ResError(), noErr);
    ux_sys = real;
    g_disk_calls = nullptr;
    CloseResFile(ref);
    UseResFile(courant);
    std::size_t in_place = 0;
    for (const std::string &r : calls.renamed)
        if (r.find(".%lorvo-new") == 0 && r.compare(r.size() - 6, 6, "%model") == 0)
            ++in_place;
    EXPECT_EQ(in_place, 1u) << "the update of the model file in place went to a copy";
    EXPECT_GE(std::count_if(calls.flushed.begin(), calls.flushed.end(),
                            [](const std::string &f) { return f.find(".%lorvo-new") == 0; }),
              1)
        << "the copy is on the disk before it takes the side file's place";
    EXPECT_EQ(opened().compare(0, 6, "NO(2)\r"), 0);
}

/* On a nearly full disk the save answers -34, the model stays as it was,
 * and on the same volume with room the next save goes through. */
TEST_F(SaveSafety, ASaveOnAFullDiskKeepsTheModelAndTheNextWithRoomSucceeds)
{
    const std::string small = dir_.file("small");
    ::mkdir(small.c_str(), 0777);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here";
    struct Unmount {
        std::string dir;
        ~Unmount() { ::umount2(dir.c_str(), MNT_DETACH); }
    } unmount{small};
    init(small);
    script_model();
    File *file = static_cast<File *>(std::calloc(1, sizeof(File)));
    files_.push_back(file);
    FSSpec s = spec("model", vrefnums_[3]);
    std::memcpy(file->name, s.name, s.name[0] + 1u);
    file->spec = s;
    file->dateSyntax = 1;
    Fichier *fichier = reinterpret_cast<Fichier *>(&doc_storage_[0]);
    ASSERT_EQ(FlEnregistrer(file, fichier), 1) << take_console();
    const Tree before = snapshot(small);
    g_docs.objets.assign(400, std::string(200, 'z'));
    take_console();
    EXPECT_EQ(FlEnregistrer(file, fichier), 0);
    EXPECT_NE(take_console().find("-34"), std::string::npos) << "the save says the disk is full";
    EXPECT_EQ(snapshot(small), before);
    ASSERT_EQ(::mount("tmpfs", small.c_str(), "tmpfs", MS_REMOUNT, "size=4m"), 0);
    EXPECT_EQ(FlEnregistrer(file, fichier), 1) << take_console();
    EXPECT_EQ(read_file(small + "/model").size(), 400u * 201u);
    EXPECT_EQ(names_in(small), (std::vector<std::string>{"%model", "model"}));
}

/* Files of other programs beside a model: a user's own "%notes", a damaged
 * header, a FIFO named like a side file. The folder is listed, the model
 * saved twice and opened: each of them stays as it was. */
TEST_F(SaveSafety, FilesOfOtherProgramsBesideAModelStayAsTheyAre)
{
    write_file(path("notes"), "the notes");
    write_file(path("%notes"), "my own file called %notes\n");
    write_file(path("odd"), "odd data");
    write_file(path("%odd"), foreign_header(0x00020000, {{2, "fork"}, {2, "again"}}));
    write_file(path("pipe"), "pipe data");
    ASSERT_EQ(::mkfifo(path("%pipe").c_str(), 0666), 0);
    ASSERT_EQ(::mkfifo(path("%fifo").c_str(), 0666), 0);
    Tree others = snapshot(vol_);
    for (const char *mine : {"b", "prefs"})
        others.erase(mine);
    init();
    std::vector<std::string> listed;
    for (SInt16 index = 1;; ++index) {
        CInfoPBRec pb{};
        Str255 name{};
        pb.hFileInfo.ioNamePtr = name;
        pb.hFileInfo.ioVRefNum = vrefnums_[2];
        pb.hFileInfo.ioFDirIndex = index;
        pb.hFileInfo.ioDirID = roots_[2];
        if (PBGetCatInfoSync(&pb) != noErr)
            break;
        listed.emplace_back(reinterpret_cast<char *>(name + 1), name[0]);
    }
    for (const char *name : {"notes", "odd", "pipe"})
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name << " " << listed.size();
    ASSERT_EQ(save({"NO(1)"}), 1) << take_console();
    ASSERT_EQ(save({"NO(2)"}), 1) << take_console();
    EXPECT_EQ(opened().compare(0, 6, "NO(2)\r"), 0);
    Tree after = snapshot(vol_);
    for (auto it = after.begin(); it != after.end();)
        it = others.count(it->first) ? std::next(it) : after.erase(it);
    EXPECT_EQ(after, others);
}

} // namespace
} // namespace lorvo_test
