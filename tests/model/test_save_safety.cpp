/* A model save that must never lose the model: a real document of the
 * editor, opened from its file and edited, its save killed at every step
 * (each rename, each flush, each removal, each write), a fresh mount in a
 * process of its own opening the old or the new version whole with no
 * temporary left; a nearly full disk; and files of other programs beside
 * the model. */
#include "tests/common/test_support.h"
#include "tests/files/safety_support.h"
#include "tests/model/modelfiles_fixture.h"
#include "toolbox/files/files.h"

#include <functional>
#include <sys/statvfs.h>
#include <sys/wait.h>

namespace lorvo_test {
namespace {

/* A model of a node, and the same model edited: a transition, an arc, a
 * long name and a box whose sub-page holds a node of its own, so that the
 * save writes the data fork and the page resources. */
const std::vector<std::string> kOldModel = {"CN(7:Place12,1)", "PO(1,100,50)"};
const std::vector<std::string> kEdits = {"CN(7:Trans13,2)",
                                         "PO(2,200,50)",
                                         "CA(3:Arc,3,1,2)",
                                         "CT(4:name,1,200:" + std::string(200, 'n') + ")",
                                         "CB(3:Box,4,-2)",
                                         "PO(-1,4,10,200,120,260)",
                                         "CD(4)",
                                         "CN(7:Place12,41)",
                                         "PO(41,40,40)",
                                         "CD(0)"};

class SaveSafety : public ModelFilesTest {
protected:
    void SetUp() override
    {
        ModelFilesTest::SetUp();
        unmount_all_volumes();
    }
    /* A new model of the lines saved with Save As… as "model" in the Unix
     * folder (the volume's root when empty); 1 when saved. */
    SInt16 save_new(const std::vector<std::string> &lines, const std::string &folder = "")
    {
        File *file = nullptr;
        const Fichier *fichier = document("model", &file, lines, folder);
        if (!fichier)
            std::fprintf(stderr, "the save failed: %s\n", take_console().c_str());
        return fichier ? 1 : 0;
    }
    /* The model "model" of the volume (or of the given one) opened alone,
     * the lines read into it and saved in place as File > Save saves it;
     * `before` runs just before the save. 1 when saved; a failed save
     * leaves its messages in the console. */
    SInt16 edit_and_save(const std::vector<std::string> &lines, const std::function<void()> &before = {},
                         SInt16 vrefnum = 0)
    {
        close_documents();
        MContext contexte;
        Fichier *fichier = open(&contexte, spec("model", vrefnum));
        if (!fichier) {
            std::fprintf(stderr, "the model did not open: %s\n", take_console().c_str());
            return 0;
        }
        if (send(&contexte, lines) != std::vector<OSErr>(lines.size(), noErr)) {
            std::fprintf(stderr, "the edits were refused: %s\n", take_console().c_str());
            return 0;
        }
        FiModifSyntax(fichier);
        if (before)
            before();
        return FiEnregistrer(fichier);
    }
    /* The model as a fresh open sees it, every document closed before: the
     * model opened by the editor, then its data fork and each of its
     * resources (the date of the save, which differs from one save to
     * the next, masked). */
    std::string opened()
    {
        close_documents();
        MContext contexte;
        if (!open(&contexte, spec("model")))
            return "open failed: " + take_console();
        std::string seen = read_file(path("model"));
        for (const Read &r : independent_read(resource_fork_of(path("%model"))))
            seen += "|" + r.type + " " + std::to_string(r.id) + " " + r.name + ":" + without_date(r.data);
        return seen;
    }
    static std::string without_date(std::string text)
    {
        const std::size_t at = text.find("\rDA(");
        const std::size_t end = at == std::string::npos ? at : text.find(')', at);
        if (end != std::string::npos)
            text.replace(at, end - at, "\rDA(the date");
        return text;
    }
    bool temporaries_left()
    {
        for (const std::string &name : names_in(vol_))
            if (name.find(" saving ") != std::string::npos || name.find(".%lorvo-") != std::string::npos)
                return true;
        return false;
    }
    /* The model as a fresh mount in a process of its own opens it, and
     * whether a temporary is left beside it. */
    std::string seen_by_a_fresh_mount()
    {
        const std::string report = dir_.file("report");
        EXPECT_EQ(in_child([&] {
                      init();
                      std::string out = opened();
                      write_file(report, out + (temporaries_left() ? "|temporaries left" : ""));
                      return 0;
                  }),
                  0);
        return read_file(report);
    }
    /* The old model saved on a file system of 64 KB of its own, opened,
     * the lines sent to it and saved: the save answers 0 and says -34,
     * and the disk is as it was; with room on the same file system, the
     * next save goes through. Answers the folder of that file system
     * (unmounted at the test's end), empty when none can be mounted. */
    std::string saved_after_a_full_disk(const std::vector<std::string> &lines)
    {
        const std::string small = dir_.file("small");
        ::mkdir(small.c_str(), 0777);
        if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
            return "";
        small_ = small;
        init(small);
        EXPECT_EQ(save_new(kOldModel, small), 1) << take_console();
        const Tree before = snapshot(small);
        close_documents();
        MContext contexte;
        Fichier *fichier = open(&contexte, spec("model", vrefnums_[3]));
        if (!fichier || send(&contexte, lines) != std::vector<OSErr>(lines.size(), noErr)) {
            ADD_FAILURE() << "the model is not opened and edited: " << take_console();
            return small;
        }
        FiModifSyntax(fichier);
        take_console();
        EXPECT_EQ(FiEnregistrer(fichier), 0);
        EXPECT_NE(take_console().find("-34"), std::string::npos) << "the save says the disk is full";
        EXPECT_EQ(snapshot(small), before);
        EXPECT_EQ(::mount("tmpfs", small.c_str(), "tmpfs", MS_REMOUNT, "size=4m"), 0);
        EXPECT_EQ(FiEnregistrer(fichier), 1) << take_console();
        EXPECT_EQ(names_in(small), (std::vector<std::string>{"%model", "model"}));
        return small;
    }
    void TearDown() override
    {
        ModelFilesTest::TearDown();
        if (!small_.empty())
            ::umount2(small_.c_str(), MNT_DETACH);
    }
    std::string small_;

    /* The two versions of the model that a save may leave. */
    struct Versions {
        Tree initial;          /* the volume with the old model */
        std::string old_model; /* as a fresh mount sees it */
        std::string new_model;
        Fichier *fichier = nullptr; /* the old model opened and edited */
    };
    /* The old model saved in a process of its own, then opened here and
     * edited once, and the new model that a save of it in a process of its
     * own leaves; the volume is as the old model left it. Each save of the
     * caller is that document's, in a process of its own. It stays out of
     * the list of open documents, so that the fresh open of each report
     * finds the model closed. False, with a failure, when a step failed. */
    bool old_and_new(MContext *contexte, Versions *v)
    {
        if (in_child([&] {
                init();
                return save_new(kOldModel) == 1 ? 0 : 1;
            }) != 0) {
            ADD_FAILURE() << "the old model is not saved";
            return false;
        }
        v->initial = snapshot(vol_);
        v->old_model = seen_by_a_fresh_mount();
        if (v->old_model.compare(0, 16, "CN(7:Place12,1)\r") != 0) {
            ADD_FAILURE() << v->old_model.substr(0, 200);
            return false;
        }
        restore(vol_, v->initial);
        init();
        v->fichier = open(contexte, spec("model"), false);
        if (!v->fichier || send(contexte, kEdits) != std::vector<OSErr>(kEdits.size(), noErr)) {
            ADD_FAILURE() << "the model is not opened and edited: " << take_console();
            return false;
        }
        FiModifSyntax(v->fichier);
        if (in_child([&] { return FiEnregistrer(v->fichier) == 1 ? 0 : 1; }) != 0) {
            ADD_FAILURE() << "the new model is not saved";
            return false;
        }
        v->new_model = seen_by_a_fresh_mount();
        if (v->new_model.find("CN(7:Trans13,2)\r") == std::string::npos) {
            ADD_FAILURE() << v->new_model.substr(0, 200);
            return false;
        }
        if (v->new_model.find("Enon 130") == std::string::npos) {
            ADD_FAILURE() << "the sub-page is stored";
            return false;
        }
        restore(vol_, v->initial);
        return true;
    }
};

TEST_F(SaveSafety, ASaveKilledAtAnyStepLeavesTheOldOrTheNewModelWhole)
{
    MContext contexte;
    Versions v;
    ASSERT_TRUE(old_and_new(&contexte, &v));
    const Tree &initial = v.initial;
    const std::string &old_model = v.old_model, &new_model = v.new_model;
    Fichier *fichier = v.fichier;

    for (bool with_exchange : {true, false}) {
        SCOPED_TRACE(with_exchange ? "with the system's exchange" : "with renames");
        bool finished = false;
        for (int step = 1; step < 200 && !finished; ++step) {
            SCOPED_TRACE(step);
            restore(vol_, initial);
            const int status = in_child([&] {
                stop_at(step, with_exchange);
                return FiEnregistrer(fichier) == 1 ? 0 : 1;
            });
            ASSERT_TRUE(status == 42 || status == 0) << status;
            finished = status == 0;
            const std::string seen = seen_by_a_fresh_mount();
            EXPECT_EQ(seen.find("temporaries left"), std::string::npos);
            EXPECT_TRUE(seen == old_model || seen == new_model) << seen.substr(0, 200);
            if (finished) {
                EXPECT_EQ(seen, new_model);
            }
        }
        EXPECT_TRUE(finished);
    }
    FiGetFile(fichier)->modifSyntax = 0;
    FiGetFile(fichier)->modifEsthe = 0;
    EXPECT_EQ(FiAskClose(fichier, nullptr), nullptr);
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
    ASSERT_EQ(save_new(kOldModel), 1);
    DiskCalls calls;
    const ux_unix_calls real = ux_sys;
    const SInt16 saved = edit_and_save(kEdits, [&] {
        g_disk_calls = &calls;
        ux_sys.fsync = recording_fsync;
        ux_sys.rename = recording_rename;
    });
    ux_sys = real;
    g_disk_calls = nullptr;
    ASSERT_EQ(saved, 1) << take_console();

    /* The save writes its resources, each followed by an update. The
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
    EXPECT_NE(opened().find("CN(7:Trans13,2)\r"), std::string::npos);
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
    EXPECT_NE(opened().find("CN(7:Trans13,2)\r"), std::string::npos);
}

/* The writes of the volume code that carry a whole resource map into one
 * side file: a map starts with a copy of its fork's header, which gives
 * the data's offset (256) first and the map's own length last. */
struct MapWrites {
    std::string side;
    int maps = 0;
};
MapWrites *g_map_writes = nullptr;

ssize_t recording_map_pwrite(int fd, const void *bytes, std::size_t n, off_t at)
{
    const auto *b = static_cast<const UInt8 *>(bytes);
    auto word = [b](std::size_t i) {
        return (std::uint32_t{b[i]} << 24) | (std::uint32_t{b[i + 1]} << 16) | (std::uint32_t{b[i + 2]} << 8) | b[i + 3];
    };
    if (n >= 30 && word(0) == 256 && word(12) == n && name_of_fd(fd) == g_map_writes->side)
        ++g_map_writes->maps;
    return ::pwrite(fd, bytes, n, at);
}

/* The new file of a save receives each resource's data as the resource
 * is written, and its resource map once, when the file is whole: a map
 * written after every resource would make the save's time grow with the
 * square of its pages. The model reads back with every resource. */
TEST_F(SaveSafety, TheNewFileOfASaveReceivesItsResourceMapOnce)
{
    init();
    ASSERT_EQ(save_new(kOldModel), 1);
    MapWrites writes{"%model saving 1"};
    const ux_unix_calls real = ux_sys;
    const SInt16 saved = edit_and_save(kEdits, [&] {
        g_map_writes = &writes;
        ux_sys.pwrite = recording_map_pwrite;
    });
    ux_sys = real;
    g_map_writes = nullptr;
    ASSERT_EQ(saved, 1) << take_console();
    EXPECT_EQ(writes.maps, 1) << "the new file's resource map is written once";
    const std::string seen = opened();
    EXPECT_NE(seen.find("CN(7:Trans13,2)\r"), std::string::npos) << seen.substr(0, 200);
    for (const char *resource : {"vers 1", "vers 2", "lvf1 0", "Doma 1", "Wiwi 130", "Enon 130"})
        EXPECT_NE(seen.find(std::string("|") + resource + " "), std::string::npos) << resource;
    EXPECT_FALSE(temporaries_left());
}

/* The write of the volume code that fails (the disk full at that write),
 * counted from the start of a save; the others go through. */
int g_writes = 0;
int g_failing_write = 0;
ssize_t failing_pwrite(int fd, const void *bytes, std::size_t n, off_t at)
{
    if (++g_writes == g_failing_write) {
        errno = ENOSPC;
        return -1;
    }
    return ::pwrite(fd, bytes, n, at);
}

/* A save whose n-th write fails, for every n from the first write of the
 * save to past its last: the save answers 0 and says -34 with the model
 * as it was (its pages' data, its resource map, its data fork, the
 * files' headers), or, for a write whose loss the save can bear, answers
 * 1 with the new model whole; never a temporary left. */
TEST_F(SaveSafety, AWriteThatFailsAtAnyStepOfASaveLeavesTheModelWhole)
{
    MContext contexte;
    Versions v;
    ASSERT_TRUE(old_and_new(&contexte, &v));
    const std::string messages = dir_.file("messages");
    bool finished = false;
    int failed = 0;
    for (int write = 1; write < 400 && !finished; ++write) {
        SCOPED_TRACE(write);
        restore(vol_, v.initial);
        /* 1: the save failed; 0: saved, the failing write never came; 2:
         * saved all the same. */
        const int status = in_child([&] {
            g_writes = 0;
            g_failing_write = write;
            ux_sys.pwrite = failing_pwrite;
            take_console();
            const SInt16 saved = FiEnregistrer(v.fichier);
            write_file(messages, take_console());
            return saved != 1 ? 1 : g_writes < write ? 0 : 2;
        });
        ASSERT_TRUE(status >= 0 && status <= 2) << status;
        const std::string seen = seen_by_a_fresh_mount();
        EXPECT_EQ(seen.find("temporaries left"), std::string::npos);
        if (status == 1) {
            ++failed;
            EXPECT_TRUE(seen == v.old_model) << seen.substr(0, 200);
            EXPECT_NE(read_file(messages).find("-34"), std::string::npos) << read_file(messages);
        } else {
            EXPECT_TRUE(seen == v.new_model) << seen.substr(0, 200);
        }
        finished = status == 0;
    }
    EXPECT_TRUE(finished);
    EXPECT_GT(failed, 0);
    FiGetFile(v.fichier)->modifSyntax = 0;
    FiGetFile(v.fichier)->modifEsthe = 0;
    EXPECT_EQ(FiAskClose(v.fichier, nullptr), nullptr);
}

/* On a nearly full disk the save answers -34, the model stays as it was,
 * and on the same volume with room the next save goes through. */
TEST_F(SaveSafety, ASaveOnAFullDiskKeepsTheModelAndTheNextWithRoomSucceeds)
{
    /* Four hundred named places: far more than the disk holds. */
    std::vector<std::string> many;
    for (int i = 10; i < 410; ++i) {
        const std::string n = std::to_string(i);
        many.push_back("CN(7:Place12," + n + ")");
        many.push_back("CT(4:name," + n + ",190:" + std::string(190, 'z') + ")");
    }
    const std::string small = saved_after_a_full_disk(many);
    if (small.empty())
        LORVO_SKIP_OR_FAIL("a small file system cannot be mounted here");
    const std::string data = read_file(small + "/model");
    EXPECT_GT(data.size(), 400u * 200u);
    EXPECT_NE(data.find("CT(4:name,409,190:" + std::string(190, 'z') + ")\r"), std::string::npos);
}

/* A model whose page fills the disk: the data fork is small, the page's
 * resources far more than the disk holds. The save answers -34 and the
 * model stays as it was; with room, the next save stores the page. */
TEST_F(SaveSafety, ASaveWhosePageFillsTheDiskKeepsTheModel)
{
    /* A box whose sub-page holds four hundred named places. */
    std::vector<std::string> page = {"CB(3:Box,4,-2)", "PO(-1,4,10,200,120,260)", "CD(4)"};
    for (int i = 10; i < 410; ++i) {
        const std::string n = std::to_string(i);
        page.push_back("CN(7:Place12," + n + ")");
        page.push_back("CT(4:name," + n + ",190:" + std::string(190, 'p') + ")");
    }
    page.push_back("CD(0)");
    const std::string small = saved_after_a_full_disk(page);
    if (small.empty())
        LORVO_SKIP_OR_FAIL("a small file system cannot be mounted here");
    EXPECT_LT(read_file(small + "/model").size(), 1000u) << "the data fork is not what fills the disk";
    bool stored = false;
    for (const Read &r : independent_read(resource_fork_of(small + "/%model")))
        if (r.type == "Enon" && r.id == 130)
            stored = r.data.find("CT(4:name,409,190:" + std::string(190, 'p') + ")") != std::string::npos;
    EXPECT_TRUE(stored) << "the page is stored whole";
}

/* A user's own files under the names a save gives its new file: a model
 * of the program copied as "model saving 1", an empty "model saving 2".
 * The model is opened and saved, and a new run starts: each stays byte for
 * byte, and the save takes a name no file holds. */
TEST_F(SaveSafety, AUsersFilesNamedLikeASavesNewFileSurviveAnOpenASaveAndAStart)
{
    ASSERT_EQ(in_child([&] {
                  init();
                  return save_new(kOldModel) == 1 ? 0 : 1;
              }),
              0);
    write_file(path("model saving 1"), read_file(path("model")));
    write_file(path("%model saving 1"), read_file(path("%model")));
    write_file(path("model saving 2"), "");
    const Tree users = snapshot(vol_);
    init();
    ASSERT_EQ(edit_and_save(kEdits), 1) << take_console();
    EXPECT_NE(opened().find("CN(7:Trans13,2)\r"), std::string::npos);
    EXPECT_EQ(in_child([&] {
                  init();
                  return 0;
              }),
              0);
    const Tree after = snapshot(vol_);
    for (const char *name : {"model saving 1", "%model saving 1", "model saving 2"}) {
        ASSERT_TRUE(after.count(name)) << name << " was deleted";
        EXPECT_TRUE(after.at(name) == users.at(name)) << name << " was changed";
    }
    EXPECT_FALSE(after.count("model saving 3")) << "the save's new file is left";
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
    ASSERT_EQ(save_new(kOldModel), 1) << take_console();
    ASSERT_EQ(edit_and_save({"CN(7:Trans13,2)", "PO(2,200,50)"}), 1) << take_console();
    EXPECT_NE(opened().find("CN(7:Trans13,2)\r"), std::string::npos);
    Tree after = snapshot(vol_);
    for (auto it = after.begin(); it != after.end();)
        it = others.count(it->first) ? std::next(it) : after.erase(it);
    EXPECT_EQ(after, others);
}

} // namespace
} // namespace lorvo_test
