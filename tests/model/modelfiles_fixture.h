/* The fixture of the model-file suites: a System volume, a model volume
 * with two folders, the Resource Manager started on the System file, and
 * the readers that check what a save put on disk without the volume code. */
#ifndef LORVO_TESTS_MODEL_MODELFILES_FIXTURE_H
#define LORVO_TESTS_MODEL_MODELFILES_FIXTURE_H

#include "tests/common/test_support.h"
#include "tests/core/resource_fork_reader.h"
#include "tests/files/appledouble_reader.h"
#include "tests/files/volume_teardown.h"
#include "tests/model/fake_modelfiles.h"
#include "tests/model/formalism_test_support.h"
#include "tests/model/model_test_support.h"

#include "editor/model/fichier.h"
#include "editor/model/stockage.h"
#include "editor/protocol/appleevents.h"
#include "editor/protocol/reception.h"
#include "toolbox/core/align.h"
#include "toolbox/core/config.h"
#include "toolbox/core/memory.h"
#include "toolbox/core/resources.h"
#include "toolbox/files/fs_records.h"

#include <mac/AppleEvents.h>
#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <vector>

namespace lorvo_test {

inline std::vector<std::string> g_titles;
inline void fake_setwtitle(WindowPtr, ConstStr255Param title)
{
    g_titles.emplace_back(reinterpret_cast<const char *>(title + 1), title[0]);
}


inline std::vector<std::string> names_in(const std::string &dir)
{
    std::vector<std::string> out;
    if (DIR *d = ::opendir(dir.c_str())) {
        while (dirent *e = ::readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                out.emplace_back(e->d_name);
        ::closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

/* The resource fork held by a side file, as bytes. */
inline std::vector<UInt8> resource_fork_of(const std::string &side)
{
    const std::string bytes = read_file(side);
    const AdHeader h = parse_ad(bytes);
    EXPECT_TRUE(h.ok) << side;
    const AdEntry *e = h.find(2);
    if (!e)
        return {};
    return std::vector<UInt8>(bytes.begin() + e->offset, bytes.begin() + e->offset + e->length);
}

inline std::string finder_type_creator(const std::string &side)
{
    const std::string bytes = read_file(side);
    const AdHeader h = parse_ad(bytes);
    const AdEntry *e = h.find(9);
    return e ? bytes.substr(e->offset, 8) : std::string();
}

class ModelFilesTest : public FormalismFixture {
protected:
    void SetUp() override
    {
        FormalismFixture::SetUp();
        NSetTrapAddress(as_proc(&fake_setwtitle), 0xA91A & 0x3FF, kToolboxTrapType);
        g_titles.clear();
        reset_documents();
        vol_ = dir_.file("vol");
        ::mkdir(vol_.c_str(), 0777);
        ::mkdir((vol_ + "/b").c_str(), 0777);
        ::mkdir((vol_ + "/prefs").c_str(), 0777);
        ::mkdir(dir_.file("sys").c_str(), 0777);
    }
    void init(const std::string &extra = "")
    {
        const std::string path = dir_.file("sys") + ":" + vol_ + (extra.empty() ? "" : ":" + extra);
        lg_base_set_values(kLgCatVolumes, kLgVolPath, path.c_str(), 0);
        ASSERT_EQ(InitFS(), noErr);
        /* The volumes of these folders, whatever an earlier start of the
         * same process left mounted. */
        const std::string folders[] = {dir_.file("sys"), vol_, extra};
        for (SInt16 index = 1; index <= 3; ++index) {
            FSSpec root{};
            const std::string &folder = folders[index - 1];
            const OSErr err = folder.empty() ? OSErr{nsvErr} : lg_darudivo_native_to_fsspec(folder.c_str(), &root);
            vrefnums_[index] = err == noErr || err == volOnLinErr ? root.vRefNum : 0;
            /* A folder inside a volume mounted before is reached through
             * it: its own ID stands for the root. */
            roots_[index] = fsRtDirID;
            if (vrefnums_[index] != 0 && root.parID != fsRtParID) {
                CInfoPBRec pb{};
                pb.dirInfo.ioNamePtr = root.name;
                pb.dirInfo.ioVRefNum = root.vRefNum;
                pb.dirInfo.ioDrDirID = root.parID;
                if (PBGetCatInfoSync(&pb) == noErr)
                    roots_[index] = pb.dirInfo.ioDrDirID;
            }
        }
        FSSpec sys = spec("System", vrefnums_[1]);
        FSpCreateResFile(&sys, 0x4D414353, 0x7A737973, 0);
        /* A process of its own may find the System file made already. */
        ASSERT_TRUE(ResError() == noErr || ResError() == dupFNErr) << ResError();
        const SInt16 ref = FSpOpenResFile(&sys, fsRdPerm);
        ASSERT_GT(ref, 0) << ResError();
        ASSERT_EQ(lg_resource_init_chain(ref), ref);
        FlInit();
        take_console();
    }
    void TearDown() override
    {
        for (File *f : files_)
            FlFree(&f);
        reset_documents();
        lg_resource_close_all();
        unmount_all_volumes();
        FormalismFixture::TearDown();
    }
    FSSpec spec(const std::string &name, SInt16 vrefnum = 0, SInt32 dir = 0)
    {
        if (vrefnum == 0)
            vrefnum = vrefnums_[2];
        for (SInt16 index = 1; index <= 3 && dir == 0; ++index)
            if (vrefnum == vrefnums_[index])
                dir = roots_[index];
        FSSpec s{};
        const OSErr err = FSMakeFSSpec(vrefnum, dir, PStr(name), &s);
        EXPECT_TRUE(err == noErr || err == fnfErr) << name << " " << err;
        return s;
    }
    SInt32 dir_id(const std::string &name)
    {
        CInfoPBRec pb{};
        PStr n(name);
        pb.dirInfo.ioNamePtr = n;
        pb.dirInfo.ioVRefNum = vrefnums_[2];
        pb.dirInfo.ioDrDirID = roots_[2];
        EXPECT_EQ(PBGetCatInfoSync(&pb), noErr);
        return pb.dirInfo.ioDrDirID;
    }
    /* A document whose File is that of an existing place on the volume. */
    Fichier *document(const std::string &name, File **file, SInt32 dir = 0)
    {
        *file = static_cast<File *>(std::calloc(1, sizeof(File)));
        FSSpec s = spec(name, 0, dir);
        std::memcpy((*file)->name, s.name, s.name[0] + 1u);
        (*file)->spec = s;
        (*file)->scriptCode = 0;
        (*file)->dateSyntax = 3000000000u;
        (*file)->hPrint = NewHandle(4);
        std::memcpy(*(*file)->hPrint, "PRT1", 4);
        files_.push_back(*file);
        return reinterpret_cast<Fichier *>(&doc_storage_[files_.size() - 1]);
    }
    void script_model()
    {
        g_docs.formalism = {"FO(\"Petri\")", "EO(1)"};
        g_docs.window = {"FE(1)", "WP(10,20)"};
        g_docs.objets = {"NO(1,2)", std::string(255, 'x'), "AR(3)"};
        g_docs.pages = {{2, "W2a\rW2b\r", "", "E2\r"}, {3, "W3\r", "I3\r", "E3\r"}};
    }
    std::string path(const std::string &name) const { return vol_ + "/" + name; }

    TempDir dir_;
    std::string vol_;
    std::vector<File *> files_;
    long long doc_storage_[8] = {};
    SInt16 vrefnums_[4] = {};
    SInt32 roots_[4] = {};
};

/* A fork written through the File Manager, so that the volume sees it. */
inline void put_fork(const FSSpec &s, bool resource, const std::string &bytes)
{
    SInt16 ref = 0;
    ASSERT_EQ(resource ? FSpOpenRF(&s, fsRdWrPerm, &ref) : FSpOpenDF(&s, fsRdWrPerm, &ref), noErr);
    SInt32 n = static_cast<SInt32>(bytes.size());
    EXPECT_EQ(FSWrite(ref, &n, bytes.data()), noErr);
    EXPECT_EQ(SetEOF(ref, n), noErr);
    EXPECT_EQ(FSClose(ref), noErr);
}

} // namespace lorvo_test

#endif
