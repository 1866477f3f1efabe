/* The fixture of the model-file suites: a System volume and a model volume
 * with two folders, the program started on them as its launch starts it
 * (the System file and its own resources, the drivers, the editor's
 * modules), the editor's real documents of a formalism file of the volume,
 * and the readers that check what a save put on disk without the volume
 * code. */
#ifndef LORVO_TESTS_MODEL_MODELFILES_FIXTURE_H
#define LORVO_TESTS_MODEL_MODELFILES_FIXTURE_H

#include "tests/common/test_support.h"
#include "tests/core/resource_fork_reader.h"
#include "tests/files/appledouble_reader.h"
#include "tests/files/volume_teardown.h"
#include "tests/model/formalism_test_support.h"
#include "tests/model/model_start.h"
#include "tests/model/model_test_support.h"

#include "editor/model/aligne.h"
#include "editor/model/arc.h"
#include "editor/model/contrainte.h"
#include "editor/model/duplique.h"
#include "editor/model/esthetic.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/geometrie.h"
#include "editor/model/modelfile.h"
#include "editor/model/objet.h"
#include "editor/model/projet.h"
#include "editor/model/suppression.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/mcontext.h"
#include "editor/shell/shell.h"
#include "editor/model/stockage.h"
#include "editor/protocol/appleevents.h"
#include "editor/protocol/reception.h"
#include "toolbox/core/align.h"
#include "toolbox/core/config.h"
#include "toolbox/core/memory.h"
#include "toolbox/core/resources.h"
#include "toolbox/traps/trap_frame.h"
#include "resources/startup_table.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/print/device.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/standard_file.h"

#include <mac/AppleEvents.h>
#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>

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

/* The formalism of the suites' models, as the platform's definition lines
 * give it (its sheets drawn in graph windows, not text ones), with the
 * window line of its first sheet. */
inline std::string formalism_text()
{
    const std::string lines = read_file(std::string(LORVO_SOURCE_DIR) + "/tests/protocol/fixtures/formalism_full.veko");
    std::string text;
    for (char c : lines)
        text += c == '\n' ? '\r' : c;
    if (!text.empty() && text.back() != '\r')
        text += '\r';
    const std::string textual = "DO(5:petri,10:Petri nets,6)";
    const std::size_t at = text.find(textual);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        text.replace(at, textual.size(), "DO(5:petri,10:Petri nets,4)");
    return text + "WI(-1,100,40,10,300,500,0,0,16,16)\r";
}

/* The answer of the Save dialog, given as an embedding application gives
 * it: a native path, empty for Cancel. */
inline std::string g_put_answer;
inline const char *answer_put(const lg_darudivo_file_request *)
{
    return g_put_answer.c_str();
}

class ModelFilesTest : public FormalismFixture {
protected:
    void SetUp() override
    {
        FormalismFixture::SetUp();
        NSetTrapAddress(as_proc(&fake_setwtitle), 0xA91A & 0x3FF, kToolboxTrapType);
        /* The resources the model files and the program's start read are
         * the Resource Manager's. */
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(lg_toolbox_base_traptable[0xA9A0 & 0x3FF]), 0xA9A0 & 0x3FF,
                        kToolboxTrapType);
        g_titles.clear();
        g_put_answer.clear();
        vol_ = dir_.file("vol");
        ::mkdir(vol_.c_str(), 0777);
        ::mkdir((vol_ + "/b").c_str(), 0777);
        ::mkdir((vol_ + "/prefs").c_str(), 0777);
        ::mkdir(dir_.file("sys").c_str(), 0777);
        write_file(vol_ + "/prefs/petri", formalism_text());
    }
    /* The volumes mounted and the program started on them, as a launch
     * of the program does. */
    void init(const std::string &extra = "")
    {
        ASSERT_NO_FATAL_FAILURE(mount(extra));
        ASSERT_NO_FATAL_FAILURE(start_program());
        ASSERT_NO_FATAL_FAILURE(type_as_formalism(spec("petri", 0, dir_id("prefs"))));
        take_console();
    }
    /* The file typed as a formalism file. */
    void type_as_formalism(FSSpec file)
    {
        FInfo info{};
        ASSERT_EQ(FSpGetFInfo(&file, &info), noErr);
        info.fdType = kFlTypeFormalisme;
        info.fdCreator = kFlCreateur;
        ASSERT_EQ(FSpSetFInfo(&file, &info), noErr);
    }
    /* What the program's start does once the volumes are there (the File
     * Manager's start closes every file, the resource files compiled in
     * too): the Resource Manager, the drivers, the editor's modules. */
    void start_program()
    {
        /* The Resource Manager started as the program starts it: the
         * System file and the program's own resources compiled in (the
         * messages, the printer driver's icon). */
        lg_resource_memres_init(lorvo_startup_table());
        ASSERT_GT(InitResources(), 0) << ResError();
        for (const lg_resource_memfile *f = lorvo_startup_table(); f->kind; ++f) {
            SInt16 programme = 0;
            if (f->kind == kLgMemfileApplication) {
                ASSERT_EQ(lg_darudivo_open_in_memory_file(f->name, f->address, f->length, true, &programme), noErr);
                UseResFile(programme);
            }
        }
        /* The drivers and the controls' definitions (the graph windows'
         * scroll bars) are code resources of the chain just made. */
        lg_device_init();
        lg_device_init_drivers();
        lg_control_init();
        lg_darudivo_file_dialog_callback(&answer_put);
        start_model_modules();
        /* As the program's start leaves it: a resource asked for is read. */
        SetResLoad(true);
    }
    /* The volumes of the System folder, the models and the extra folder
     * mounted anew. */
    void mount(const std::string &extra = "")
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
    }
    void TearDown() override
    {
        close_documents();
        lg_darudivo_file_dialog_callback(nullptr);
        lg_resource_close_all();
        unmount_all_volumes();
        FormalismFixture::TearDown();
    }
    /* The document of every open model closed, with no question. */
    void close_documents()
    {
        for (Fichier *f : opened_) {
            if (File *file = FiGetFile(f)) {
                file->modifSyntax = 0;
                file->modifEsthe = 0;
            }
        }
        opened_.clear();
        (void)FiCloseAll();
        CmVideFile();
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
    /* The file opened into the context as the Open Documents handler
     * opens it (its sheet named as the messages name the root); its
     * document, in the open list unless `listed` is false (the test then
     * closes it), or null. */
    Fichier *open(MContext *contexte, FSSpec s, bool listed = true)
    {
        McInitMContext(contexte);
        Str255 racine;
        GetIndString(racine, 3, 2);
        McSetName(contexte, racine);
        if (FlOpenFile(contexte, 0, &s) != noErr)
            return nullptr;
        Fichier *fichier = McGetFichier(contexte);
        if (fichier && listed && std::find(opened_.begin(), opened_.end(), fichier) == opened_.end()) {
            FiAddInOpenFileList(fichier);
            opened_.push_back(fichier);
        }
        if (fichier)
            MFUpdateFormalism(McGetFormalism(contexte));
        return fichier;
    }
    /* The document closed as its window's close box closes it (saved
     * first: no question). */
    void close(Fichier *fichier)
    {
        opened_.erase(std::remove(opened_.begin(), opened_.end(), fichier), opened_.end());
        EXPECT_EQ(FiAskClose(fichier, nullptr), nullptr) << "closed";
    }
    /* A new model of the formalism, as File > New makes it. */
    Fichier *new_model(MContext *contexte) { return open(contexte, spec("petri", 0, dir_id("prefs"))); }
    /* Lines read into the document as its model file's lines; the answer
     * of each. */
    std::vector<OSErr> send(MContext *contexte, const std::vector<std::string> &lines)
    {
        std::vector<OSErr> r;
        const SInt16 from = g_CommandFrom;
        for (const std::string &l : lines) {
            g_CommandFrom = kFromPlatform;
            std::vector<char> copy(l.begin(), l.end());
            r.push_back(DaReceptionMessage(contexte, copy.data(), static_cast<SInt32>(copy.size())));
        }
        g_CommandFrom = from;
        return r;
    }
    /* Save As… answered with that place: 1 when saved. */
    SInt16 save_as(Fichier *fichier, const std::string &unix_path)
    {
        g_put_answer = unix_path;
        const SInt16 saved = FlEnregistrerSous(FiGetFile(fichier), fichier);
        g_put_answer.clear();
        return saved;
    }
    /* A new model holding the lines, saved with Save As… as the name in the
     * Unix folder (the volume's root when empty): its document, or null.
     * The context it was read through, when asked for, reads more. */
    Fichier *document(const std::string &name, File **file, const std::vector<std::string> &lines,
                      const std::string &folder = "", MContext *kept = nullptr)
    {
        MContext own;
        MContext &contexte = kept ? *kept : own;
        Fichier *fichier = new_model(&contexte);
        EXPECT_NE(fichier, nullptr) << take_console();
        if (!fichier)
            return nullptr;
        const std::vector<OSErr> answers = send(&contexte, lines);
        EXPECT_EQ(answers, std::vector<OSErr>(lines.size(), noErr)) << take_console();
        FiModifSyntax(fichier);
        const SInt16 saved = save_as(fichier, (folder.empty() ? vol_ : folder) + "/" + name);
        EXPECT_EQ(saved, 1) << take_console();
        *file = FiGetFile(fichier);
        return saved == 1 ? fichier : nullptr;
    }
    std::string path(const std::string &name) const { return vol_ + "/" + name; }
    /* The model of the lines saved under the name, closed, and opened
     * again in the context: its File, or nil. */
    File *reopened(const std::string &name, const std::vector<std::string> &lines, MContext *contexte)
    {
        File *file = nullptr;
        Fichier *first = document(name, &file, lines);
        EXPECT_NE(first, nullptr);
        if (!first)
            return nullptr;
        close(first);
        EXPECT_NE(open(contexte, spec(name)), nullptr) << take_console();
        return McGetFile(contexte);
    }

    TempDir dir_;
    std::string vol_;
    std::vector<Fichier *> opened_;
    SInt16 vrefnums_[4] = {};
    SInt32 roots_[4] = {};

private:
    static void start_model_modules()
    {
        /* The shell's list of windows and the program's name and version,
         * which a save writes. */
        SqWindowsInit();
        SqReadLorvoVersion();
        start_model();
    }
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
