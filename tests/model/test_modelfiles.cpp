/* Model files on a real Unix volume: what a save puts in the data fork, the
 * AppleDouble side file and the Finder information, read back by readers of
 * their own; reopening; saves that fail leaving the former file whole; bad
 * files; and the Apple-event handlers that open and quit. */
#include "tests/model/modelfiles_fixture.h"
#include "toolbox/print/device.h"

namespace lorvo_test {
namespace {

TEST_F(ModelFilesTest, ASaveWritesTheDataForkTheResourcesAndTheFinderInformation)
{
    init();
    script_model();
    File *file = nullptr;
    Fichier *fichier = document("model", &file);
    ASSERT_EQ(FlEnregistrer(file, fichier), 1) << take_console();

    EXPECT_EQ(read_file(path("model")), "NO(1,2)\r" + std::string(255, 'x') + "\rAR(3)\r");
    EXPECT_EQ(finder_type_creator(path("%model")), "lvf1WZKM");
    const std::vector<Read> got = independent_read(resource_fork_of(path("%model")));
    std::map<std::pair<std::string, int>, std::string> by;
    for (const Read &r : got) {
        EXPECT_EQ(r.name, "") << r.type << r.id;
        by[{r.type, r.id}] = r.data;
    }
    const std::string from = "From Lorvo 3.2 (alice)";
    std::string vers1 = std::string("\x02\x06\x80\x00\x00\x01\x00", 7) + char(from.size()) + from;
    vers1.resize(520, '\0');
    std::string vers2 = std::string("\x02\x06\x80\x00\x00\x01\x00", 7) + "\x0APetri nets";
    vers2.resize(520, '\0');
    const std::map<std::pair<std::string, int>, std::string> expected = {
        {{"vers", 1}, vers1},
        {{"vers", 2}, vers2},
        {{"PREC", 0}, "PRT1"},
        {{"lvf1", 0}, "\x05hello"},
        /* The date, above 2^31, is written signed. */
        {{"Doma", 1}, "VE(3,\"3.2\")\rFO(\"Petri\")\rEO(1)\rDA(-1294967296)\rFE(1)\rWP(10,20)\r"},
        {{"Wiwi", 130}, "W2a\rW2b\r"},
        {{"Enon", 130}, "E2\r"},
        {{"Wiwi", 131}, "W3\r"},
        {{"Intr", 131}, "I3\r"},
        {{"Enon", 131}, "E3\r"},
    };
    EXPECT_EQ(by, expected) << "no 'Intr' 130: an empty interface is not written";
    EXPECT_EQ(names_in(vol_), (std::vector<std::string>{"%model", "b", "model", "prefs"})) << "no temporary left";
}

TEST_F(ModelFilesTest, ReopeningHandsTheLinesInOrderWithALastLineWithoutItsCR)
{
    init();
    script_model();
    File *file = nullptr;
    Fichier *fichier = document("model", &file);
    ASSERT_EQ(FlEnregistrer(file, fichier), 1);
    /* A last line without its CR, as another program may leave it. */
    write_file(path("model"), read_file(path("model")) + "TX(9)");

    MContext contexte;
    McInitMContext(&contexte);
    FSSpec s = spec("model");
    ASSERT_EQ(FlOpenFile(&contexte, 0, &s), noErr) << take_console();
    const std::vector<std::string> lines = {"VE(3,\"3.2\")", "FO(\"Petri\")", "EO(1)", "DA(-1294967296)", "FE(1)",
                                            "WP(10,20)", "NO(1,2)", std::string(255, 'x'), "AR(3)", "TX(9)"};
    EXPECT_EQ(g_docs.received, lines);
    ASSERT_EQ(g_docs.made.size(), 1u);
    EXPECT_EQ(g_docs.made[0]->dernierePage, 3) << "the highest 'Wiwi' less 128";
    EXPECT_NE(McGetFeuille(&contexte), nullptr);
    File *lu = McGetFile(&contexte);
    ASSERT_NE(lu, nullptr);
    Str255 nom;
    FlGetNom(nom, lu);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(nom + 1), nom[0]), "model");
    EXPECT_EQ(GetHandleSize(FlGetHPrint(lu)), 4) << "the stored print record";
    EXPECT_FALSE(FlFileBeingRead());
    EXPECT_EQ(g_titles.back(), "model");

    /* The stored pages read back through the page readers. */
    g_docs.received.clear();
    EXPECT_EQ(FlLecturePage(&contexte, DaReceptionMessage, 3), 1);
    EXPECT_EQ(FlLectureWiWi(&contexte, DaReceptionMessage, 2), 1);
    EXPECT_EQ(FlLectureWiWi(&contexte, DaReceptionMessage, 9), 1) << "a page without 'Wiwi' is no error";
    EXPECT_EQ(g_docs.received, (std::vector<std::string>{"I3", "E3", "W2a", "W2b"}));
    EXPECT_EQ(FlLecturePage(&contexte, DaReceptionMessage, 9), 0) << "a page without 'Enon' is";
}

/* A data fork of many lines, of every length from none to 255, far longer
 * than the blocks the save writes it in: byte for byte each line and its
 * CR in order, and read back line by line in the same order. */
TEST_F(ModelFilesTest, AModelOfManyLinesIsWrittenByteForByteAndReadBackInOrder)
{
    init();
    script_model();
    g_docs.objets.clear();
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        std::string line = "NO(" + std::to_string(i) + ")";
        line.resize(static_cast<std::size_t>(i % 256), static_cast<char>('a' + i % 26));
        g_docs.objets.push_back(line);
        expected += line + "\r";
    }
    ASSERT_GT(expected.size(), 3u * 64 * 1024);
    File *file = nullptr;
    Fichier *fichier = document("model", &file);
    ASSERT_EQ(FlEnregistrer(file, fichier), 1) << take_console();
    EXPECT_EQ(read_file(path("model")), expected);

    g_docs.received.clear();
    MContext contexte;
    McInitMContext(&contexte);
    FSSpec s = spec("model");
    ASSERT_EQ(FlOpenFile(&contexte, 0, &s), noErr) << take_console();
    ASSERT_GE(g_docs.received.size(), g_docs.objets.size());
    const std::vector<std::string> data(g_docs.received.end() - static_cast<std::ptrdiff_t>(g_docs.objets.size()),
                                        g_docs.received.end());
    EXPECT_EQ(data, g_docs.objets);
}

TEST_F(ModelFilesTest, ThePrintRecordIsWrittenPackedAndReadBackNative)
{
    init();
    lg_device_init(); /* it registers the layout of 'PREC' */
    ASSERT_EQ(lg_align_sizeof(lg_align_STRUCT_TPRINT), 120);
    /* The packed record, every byte its own value but the three pointers
     * (the idle procedure, the file name, the extension), which files hold
     * as 0. */
    std::string mac(120, '\0');
    for (std::size_t i = 0; i < mac.size(); ++i)
        mac[i] = static_cast<char>(i * 7 + 1);
    for (std::size_t at : {70u, 74u, 86u})
        std::fill(mac.begin() + static_cast<std::ptrdiff_t>(at), mac.begin() + static_cast<std::ptrdiff_t>(at) + 4, '\0');
    Handle record = NewHandle(120);
    std::memcpy(*record, mac.data(), mac.size());
    ASSERT_EQ(lg_align_unpack(record, lg_align_STRUCT_TPRINT), noErr);
    ASSERT_GT(GetHandleSize(record), 120) << "the native record holds native pointers";
    SInt16 version = 0;
    std::memcpy(&version, *record, 2);
    EXPECT_EQ(version, 0x0108) << "iPrVersion in the host's order";

    script_model();
    File *file = nullptr;
    Fichier *fichier = document("model", &file);
    DisposeHandle(file->hPrint);
    file->hPrint = record;
    ASSERT_EQ(FlEnregistrer(file, fichier), 1) << take_console();
    std::string prec;
    for (const Read &r : independent_read(resource_fork_of(path("%model"))))
        if (r.type == "PREC" && r.id == 0)
            prec = r.data;
    EXPECT_EQ(prec, mac) << "big-endian, field by field, 120 bytes";
    EXPECT_EQ(lg_memory_get_align(file->hPrint), lg_align_STRUCT_TPRINT) << "the document's record is untouched";

    MContext contexte;
    McInitMContext(&contexte);
    FSSpec s = spec("model");
    ASSERT_EQ(FlOpenFile(&contexte, 0, &s), noErr) << take_console();
    Handle lu = FlGetHPrint(McGetFile(&contexte));
    ASSERT_NE(lu, nullptr);
    EXPECT_EQ(lg_memory_get_align(lu), lg_align_STRUCT_TPRINT);
    EXPECT_EQ(GetHandleSize(lu), GetHandleSize(record));
    std::string again(120, '\0');
    EXPECT_EQ(lg_align_mac_bytes(lu, again.data(), 120), 120);
    EXPECT_EQ(again, mac);

    /* A result document's File copies the record with its layout: its save
     * writes the same bytes. */
    MContext resultat;
    McInitMContext(&resultat);
    McSetFile(&resultat, McGetFile(&contexte));
    McSetFichier(&resultat, McGetFichier(&contexte));
    g_docs.received.clear();
    ASSERT_EQ(FlOpenFile(&resultat, 0, &s), noErr) << take_console();
    File *copie = McGetFile(&resultat);
    ASSERT_NE(copie, McGetFile(&contexte));
    /* The document now holds the copy; the first File is the test's to free. */
    files_.push_back(McGetFile(&contexte));
    EXPECT_EQ(lg_memory_get_align(FlGetHPrint(copie)), lg_align_STRUCT_TPRINT);
    EXPECT_EQ(lg_align_mac_bytes(FlGetHPrint(copie), again.data(), 120), 120);
    EXPECT_EQ(again, mac);
}

TEST_F(ModelFilesTest, AFailedWriteLeavesTheFormerFileWholeAndNoTemporary)
{
    init();
    script_model();
    File *file = nullptr;
    Fichier *fichier = document("model", &file);
    ASSERT_EQ(FlEnregistrer(file, fichier), 1);
    const std::string data = read_file(path("model")), side = read_file(path("%model"));
    FlModifSyntax(file);

    struct Case {
        const char *what;
        std::vector<std::string> objets;
        std::vector<FakePage> pages;
        const char *message; /* null: the writer reported its own refusal */
        OSErr formalismErr = noErr, objetsErr = noErr;
    };
    std::vector<std::string> many_then_too_long(2000, std::string(200, 'm'));
    many_then_too_long.push_back(std::string(256, 'y'));
    /* A writer that refused a line reports it without handing the line on:
     * the save fails all the same. */
    const Case cases[] = {
        {"a line too long", {"NO(5)", std::string(256, 'y')}, {}, "FlEcritFichier:line longer than 255 characters"},
        {"a line too long after blocks of lines", many_then_too_long, {},
         "FlEcritFichier:line longer than 255 characters"},
        {"an empty page window", {"NO(5)"}, {{4, "", "I", "E"}}, "Fl EcritRessourceWindow:GetHandleSize==0"},
        {"a formalism line refused", {"NO(5)"}, {}, nullptr, paramErr, noErr},
        {"an object line refused", {"NO(5)"}, {}, nullptr, noErr, paramErr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        g_docs.objets = c.objets;
        g_docs.pages = c.pages;
        g_docs.formalismErr = c.formalismErr;
        g_docs.objetsErr = c.objetsErr;
        take_console();
        EXPECT_EQ(FlEnregistrer(file, fichier), 0);
        if (c.message) {
            EXPECT_NE(take_console().find(c.message), std::string::npos);
        }
        EXPECT_EQ(read_file(path("model")), data);
        EXPECT_EQ(read_file(path("%model")), side);
        EXPECT_EQ(names_in(vol_), (std::vector<std::string>{"%model", "b", "model", "prefs"}));
        EXPECT_TRUE(FlTestAndSendDateSyntax(file)) << "the change is still to be saved";
        FlModifSyntax(file);
    }
    g_docs.objets = {"NO(5)"};
    g_docs.pages = {};
    g_docs.formalismErr = noErr;
    g_docs.objetsErr = noErr;
    EXPECT_EQ(FlEnregistrer(file, fichier), 1) << "without a refusal the same save goes through";
}

TEST_F(ModelFilesTest, BadFilesDoNotOpenAndLeaveNothingBehind)
{
    write_file(path("plain"), "NO(1)\r");
    init();
    script_model();
    File *file = nullptr;
    Fichier *fichier = document("model", &file);
    ASSERT_EQ(FlEnregistrer(file, fichier), 1);
    std::string fork;
    for (const Read &r : independent_read(resource_fork_of(path("%model"))))
        fork += r.type;
    ASSERT_FALSE(fork.empty());
    FSSpec damaged = spec("damaged");
    ASSERT_EQ(FSpCreate(&damaged, kFlCreateur, kFlTypeModele, 0), noErr);
    put_fork(damaged, false, "NO(1)\r");
    const std::vector<UInt8> good = resource_fork_of(path("%model"));
    put_fork(damaged, true, std::string(good.begin(), good.end() - 40));

    struct Case {
        const char *name;
        std::map<std::string, OSErr> answers;
        OSErr expected;
        const char *message;
    };
    const Case cases[] = {{"plain", {}, fnfErr, "Fl OpenFile:FSpOpenResFile = -43"},
                          {"damaged", {}, mapReadErr, "Fl OpenFile:FSpOpenResFile = -199"},
                          {"model", {{"WP(", -50}}, -50, "Fl OpenFile:Fl InterpreteHandle = -50"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_docs.answers = c.answers;
        MContext contexte;
        McInitMContext(&contexte);
        FSSpec s = spec(c.name);
        take_console();
        EXPECT_EQ(FlOpenFile(&contexte, 0, &s), c.expected);
        EXPECT_NE(take_console().find(c.message), std::string::npos);
        EXPECT_TRUE(g_docs.made.empty()) << "the document made is freed";
        EXPECT_EQ(McGetFeuille(&contexte), nullptr);
        EXPECT_EQ(McGetFormalism(&contexte), nullptr);
        EXPECT_EQ(McGetFile(&contexte), nullptr);
        EXPECT_FALSE(FlFileBeingRead());
    }
}

TEST_F(ModelFilesTest, AFormalismFileIsNotSavedOver)
{
    write_file(path("nets"), "FO(1)\r");
    init();
    FSSpec s = spec("nets");
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&s, &info), noErr);
    info.fdType = kFlTypeFormalisme;
    info.fdCreator = kFlCreateur;
    ASSERT_EQ(FSpSetFInfo(&s, &info), noErr);
    File *file = nullptr;
    Fichier *fichier = document("nets", &file);
    EXPECT_EQ(FlEnregistrer(file, fichier), 0);
    EXPECT_NE(take_console().find("Fl SaveFile:try to copy a formalisme !"), std::string::npos);
    EXPECT_EQ(read_file(path("nets")), "FO(1)\r");
}

TEST_F(ModelFilesTest, NewDocumentsAreNamedUntitledThenUntitledAndTheirNumber)
{
    init();
    script_model();
    File *file = nullptr;
    ASSERT_EQ(FlEnregistrer(file, document("model", &file)), 1);
    File *pad = nullptr;
    ASSERT_EQ(FlEnregistrer(pad, document("pad", &pad)), 1);
    FSSpec s = spec("pad");
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&s, &info), noErr);
    info.fdFlags |= 0x0800;
    ASSERT_EQ(FSpSetFInfo(&s, &info), noErr);

    /* A stationery pad opens as a new document; a model keeps its name and
     * leaves the count of untitled documents alone. */
    struct Case {
        const char *file;
        const char *name;
    } cases[] = {{"pad", "untitled"}, {"pad", "untitled 2"}, {"model", "model"}, {"pad", "untitled 3"}};
    std::vector<MContext> contexts(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].file);
        McInitMContext(&contexts[i]);
        FSSpec f = spec(cases[i].file);
        g_titles.clear();
        ASSERT_EQ(FlOpenFile(&contexts[i], 0, &f), noErr);
        File *opened = McGetFile(&contexts[i]);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(from_pstr(opened->name), cases[i].name);
        EXPECT_EQ(opened->isNew, std::strcmp(cases[i].file, "pad") == 0);
        EXPECT_NE(std::find(g_titles.begin(), g_titles.end(), cases[i].name), g_titles.end());
    }
}

TEST_F(ModelFilesTest, AnOpenFileComesToTheFrontAndItsNameElsewhereIsRefused)
{
    init();
    script_model();
    File *file = nullptr;
    ASSERT_EQ(FlEnregistrer(file = nullptr, nullptr), 0);
    Fichier *fichier = document("model", &file);
    ASSERT_EQ(FlEnregistrer(file, fichier), 1);
    const SInt32 b = dir_id("b");
    File *other = nullptr;
    ASSERT_EQ(FlEnregistrer(other, document("model", &other, b)), 1);

    MContext contexte;
    McInitMContext(&contexte);
    FSSpec s = spec("model");
    ASSERT_EQ(FlOpenFile(&contexte, 0, &s), noErr);
    ASSERT_EQ(g_docs.made.size(), 1u);
    FiAddInOpenFileList(McGetFichier(&contexte));
    g_docs.calls.clear();
    MContext second;
    McInitMContext(&second);
    EXPECT_EQ(FlOpenFile(&second, 0, &s), noErr);
    EXPECT_EQ(g_docs.calls, (std::vector<std::string>{"FiSelectLastWindow 0"}));
    FSSpec elsewhere = spec("model", 0, b);
    EXPECT_EQ(FlOpenFile(&second, 0, &elsewhere), -49);
    EXPECT_EQ(g_docs.made.size(), 1u);
}

TEST_F(ModelFilesTest, SaveAsMovesTheDocumentToTheChosenPlace)
{
    init();
    script_model();
    File *file = nullptr;
    Fichier *fichier = document("model", &file);
    ASSERT_EQ(FlEnregistrer(file, fichier), 1);
    const std::string data = read_file(path("model"));

    /* Cancelled: nothing written, the document keeps its place. */
    EXPECT_EQ(FlEnregistrerSous(file, fichier), 0);
    Str255 nom;
    FlGetNom(nom, file);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(nom + 1), nom[0]), "model");
    EXPECT_EQ(names_in(vol_ + "/b"), std::vector<std::string>{});

    const SInt32 b = dir_id("b");
    g_docs.putFile = noErr;
    g_docs.putSpec = spec("copy", 0, b);
    file->isNew = 1;
    FlModifSyntax(file);
    g_titles.clear();
    ASSERT_EQ(FlEnregistrerSous(file, fichier), 1) << take_console();
    EXPECT_EQ(read_file(vol_ + "/b/copy"), data);
    EXPECT_EQ(finder_type_creator(vol_ + "/b/%copy"), "lvf1WZKM");
    EXPECT_EQ(read_file(path("model")), data) << "the former file is left as it was";
    FlGetNom(nom, file);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(nom + 1), nom[0]), "copy");
    EXPECT_EQ(file->spec.parID, b);
    EXPECT_FALSE(FlIsNewFile(file));
    EXPECT_FALSE(FlTestAndSendDateSyntax(file)) << "saved";
    ASSERT_FALSE(g_titles.empty());
    EXPECT_EQ(g_titles.back(), "copy");

    /* A failed save as leaves the document on its former file. */
    g_docs.putSpec = spec("third", 0, b);
    g_docs.objets = {std::string(256, 'y')};
    EXPECT_EQ(FlEnregistrerSous(file, fichier), 0);
    FlGetNom(nom, file);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(nom + 1), nom[0]), "copy");
    EXPECT_EQ(file->spec.parID, b);
    EXPECT_EQ(names_in(vol_ + "/b"), (std::vector<std::string>{"%copy", "copy"}));
}

TEST_F(ModelFilesTest, ANewFormalismComesFromThePreferencesFolder)
{
    write_file(vol_ + "/prefs/Nets", "FO(\"Nets\")\rFE(1)\r");
    write_file(vol_ + "/prefs/Plain", "FO(1)\r");
    init();
    g_docs.prefVRefNum = vrefnums_[2];
    g_docs.prefDirID = dir_id("prefs");
    FSSpec nets = spec("Nets", 0, g_docs.prefDirID);
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&nets, &info), noErr);
    info.fdType = kFlTypeFormalisme;
    info.fdCreator = kFlCreateur;
    ASSERT_EQ(FSpSetFInfo(&nets, &info), noErr);

    /* The document the formalism is opened for. */
    File *file = static_cast<File *>(std::calloc(1, sizeof(File)));
    Fichier *fichier = nullptr;
    ASSERT_EQ(FiCreateStructFichier(&fichier, file, 1), noErr);
    MContext contexte;
    McInitMContext(&contexte);
    McSetFile(&contexte, file);
    McSetFichier(&contexte, fichier);

    struct Case {
        const char *name;
        OSErr expected;
        const char *alert;
    };
    const Case cases[] = {
        {"Missing", fnfErr, "Could not find the formalism file \xD2Missing\xD3 in System Preferences folder."},
        {"Plain", fnfErr, "The file \xD2Plain\xD3 in System Preferences folder is not a formalism\xD5s file."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_fakes.alertes.clear();
        g_docs.received.clear();
        EXPECT_EQ(FlOpenNewFormalism(&contexte, 1, PStr(c.name)), c.expected);
        EXPECT_EQ(g_fakes.alertes, std::vector<std::string>{c.alert});
        EXPECT_TRUE(g_docs.received.empty());
        EXPECT_EQ(McGetFile(&contexte), file);
    }

    g_fakes.alertes.clear();
    EXPECT_EQ(FlOpenNewFormalism(&contexte, 1, PStr("Nets")), noErr) << take_console();
    EXPECT_TRUE(g_fakes.alertes.empty());
    EXPECT_EQ(g_docs.received, (std::vector<std::string>{"FO(\"Nets\")", "FE(1)"}));
    EXPECT_EQ(McGetFile(&contexte), file) << "the document's File serves unchanged";
    EXPECT_NE(McGetFeuille(&contexte), nullptr);
    EXPECT_EQ(g_docs.made.size(), 1u) << "no second document";

    MContext sans;
    McInitMContext(&sans);
    take_console();
    EXPECT_EQ(FlOpenNewFormalism(&sans, 1, PStr("Nets")), paramErr);
    EXPECT_NE(take_console().find("Fl OpenNewFormalism:pFile==NULL"), std::string::npos);
}

TEST_F(ModelFilesTest, AFormalismFileOpenedAsAModelStartsANewModel)
{
    write_file(path("nets"), "FO(\"Nets\")\rFE(1)\r");
    init();
    FSSpec s = spec("nets");
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&s, &info), noErr);
    info.fdType = kFlTypeFormalisme;
    info.fdCreator = kFlCreateur;
    ASSERT_EQ(FSpSetFInfo(&s, &info), noErr);

    MContext contexte;
    McInitMContext(&contexte);
    ASSERT_EQ(FlOpenFile(&contexte, 0, &s), noErr) << take_console();
    EXPECT_EQ(g_docs.received, (std::vector<std::string>{"FO(\"Nets\")", "FE(1)"})) << "no resources read";
    ASSERT_EQ(g_docs.made.size(), 1u);
    EXPECT_EQ(g_docs.made[0]->dernierePage, 1);
    File *file = McGetFile(&contexte);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(FlIsNewFile(file)) << "saving asks for a place: the formalism is never written over";
    Str255 nom;
    FlGetNom(nom, file);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(nom + 1), nom[0]), "untitled");
    EXPECT_EQ(GetHandleSize(FlGetHPrint(file)), 8) << "a new print record";
    EXPECT_EQ(FlEnregistrer(file, McGetFichier(&contexte)), 0);
    EXPECT_EQ(read_file(path("nets")), "FO(\"Nets\")\rFE(1)\r");
}

TEST_F(ModelFilesTest, ALockedVolumeRefusesTheSaveAndKeepsTheFormerFile)
{
    init();
    script_model();
    File *file = nullptr;
    Fichier *fichier = document("model", &file);
    ASSERT_EQ(FlEnregistrer(file, fichier), 1);
    const std::string data = read_file(path("model")), side = read_file(path("%model"));
    VCB *vcb = lg_foreign_vcb_for_vrefnum(vrefnums_[2]);
    ASSERT_NE(vcb, nullptr);
    const UInt16 before = vcb->vcbAtrb;

    g_docs.objets = {"NO(7)"};
    for (UInt16 lock : {UInt16(kLgVcbSoftwareLock), UInt16(kLgVcbHardwareLock)}) {
        SCOPED_TRACE(lock);
        vcb->vcbAtrb = static_cast<UInt16>(before | lock);
        take_console();
        EXPECT_EQ(FlEnregistrer(file, fichier), 0);
        const std::string console = take_console();
        EXPECT_NE(console.find(lock == UInt16(kLgVcbSoftwareLock) ? "-46" : "-44"), std::string::npos) << console;
        vcb->vcbAtrb = before;
        EXPECT_EQ(read_file(path("model")), data);
        EXPECT_EQ(read_file(path("%model")), side);
        EXPECT_EQ(names_in(vol_), (std::vector<std::string>{"%model", "b", "model", "prefs"}));
    }
    EXPECT_EQ(FlEnregistrer(file, fichier), 1) << "unlocked, the same save goes through";
    EXPECT_EQ(read_file(path("model")), "NO(7)\r");
}

/* ---- Apple events ---------------------------------------------------------- */

AppleEvent event(AEEventID id, const std::vector<FSSpec> &files, bool extra = false)
{
    AEAddressDesc a{};
    const OSType sig = kFlCreateur;
    EXPECT_EQ(AECreateDesc(typeApplSignature, &sig, 4, &a), noErr);
    AppleEvent e{};
    EXPECT_EQ(AECreateAppleEvent(kCoreEventClass, id, &a, kAutoGenerateReturnID, 0, &e), noErr);
    AEDisposeDesc(&a);
    if (!files.empty()) {
        AEDescList list{};
        EXPECT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
        for (std::size_t i = 0; i < files.size(); ++i)
            EXPECT_EQ(AEPutPtr(&list, static_cast<SInt32>(i + 1), typeFSS, &files[i], sizeof(FSSpec)), noErr);
        EXPECT_EQ(AEPutParamDesc(&e, keyDirectObject, &list), noErr);
        AEDisposeDesc(&list);
    }
    if (extra) {
        const SInt16 v = 1;
        EXPECT_EQ(AEPutParamPtr(&e, 0x61616161, typeShortInteger, &v, 2), noErr);
    }
    return e;
}

TEST_F(ModelFilesTest, OpenDocumentsOpensEachFileAndInstallsTheHandlers)
{
    init();
    ASSERT_EQ(MAE_Init(), noErr);
    AEEventHandlerUPP handler = nullptr;
    SRefCon refcon = 0;
    ASSERT_EQ(AEGetEventHandler(kCoreEventClass, kAEOpenDocuments, &handler, &refcon, false), noErr);
    EXPECT_EQ(handler, &MAE_ODoc);
    ASSERT_EQ(AEGetEventHandler(kAppearanceClass, kAEThemeSwitchID, &handler, &refcon, false), noErr);
    EXPECT_EQ(handler, &MAE_ThemeSwitch);

    script_model();
    for (const char *n : {"one", "two"}) {
        File *file = nullptr;
        ASSERT_EQ(FlEnregistrer(file, document(n, &file)), 1);
    }
    write_file(path("plain"), "NO(1)\r");
    AppleEvent e = event(kAEOpenDocuments, {spec("one"), spec("plain"), spec("two")});
    AppleEvent reply{};
    EXPECT_EQ(MAE_ODoc(&e, &reply, 0), noErr);
    EXPECT_EQ(g_docs.open.size(), 2u) << "an unreadable file does not stop the others";
    AEDisposeDesc(&e);

    /* Already open: its window comes to the front and the event answers 0.
     * The same name in another folder is refused (-49) and opens nothing. */
    const SInt32 b = dir_id("b");
    File *elsewhere = nullptr;
    ASSERT_EQ(FlEnregistrer(elsewhere, document("one", &elsewhere, b)), 1);
    g_docs.calls.clear();
    g_docs.received.clear();
    AppleEvent again = event(kAEOpenDocuments, {spec("one"), spec("one", 0, b)});
    EXPECT_EQ(MAE_ODoc(&again, &reply, 0), noErr);
    EXPECT_EQ(g_docs.open.size(), 2u);
    EXPECT_EQ(g_docs.calls, (std::vector<std::string>{"FiSelectLastWindow 0", "SqSysBeep 2"}));
    EXPECT_TRUE(g_docs.received.empty()) << "nothing read again";
    AEDisposeDesc(&again);

    AppleEvent missed = event(kAEOpenDocuments, {spec("two")}, true);
    take_console();
    EXPECT_EQ(MAE_ODoc(&missed, &reply, 0), -1715);
    EXPECT_NE(take_console().find("MAE ODoc:MAE_GotRequiredParams -1715"), std::string::npos);
    AEDisposeDesc(&missed);
}

TEST_F(ModelFilesTest, PrintQuitAndTheThemeSwitch)
{
    init();
    AppleEvent reply{};
    AppleEvent pdoc = event(kAEPrintDocumentsID, {});
    take_console();
    EXPECT_EQ(MAE_PDoc(&pdoc, &reply, 0), errAEEventNotHandled);
    EXPECT_EQ(take_console(), "MAE PDoc\n");
    AEDisposeDesc(&pdoc);

    AppleEvent quit = event(kAEQuitApplication, {});
    g_docs.cancelClose = true;
    EXPECT_EQ(MAE_Quit(&quit, &reply, 0), -1711);
    EXPECT_EQ(g_docs.calls, (std::vector<std::string>{"FiCloseAll"})) << "nothing sent, no quit";
    g_docs.calls.clear();
    g_docs.cancelClose = false;
    EXPECT_EQ(MAE_Quit(&quit, &reply, 0), noErr);
    EXPECT_EQ(g_docs.calls, (std::vector<std::string>{"FiCloseAll", "UtFin", "MnQuitter"}));
    AEDisposeDesc(&quit);

    AppleEvent missed = event(kAEQuitApplication, {}, true);
    g_docs.calls.clear();
    EXPECT_EQ(MAE_Quit(&missed, &reply, 0), -1715);
    EXPECT_TRUE(g_docs.calls.empty());
    EXPECT_EQ(MAE_ThemeSwitch(&missed, &reply, 0), -1715);
    AEDisposeDesc(&missed);
    AppleEvent theme = event(kAEQuitApplication, {});
    take_console();
    EXPECT_EQ(MAE_ThemeSwitch(&theme, &reply, 0), noErr);
    EXPECT_EQ(take_console(), "MAE_ThemeSwitch\n");
    AEDisposeDesc(&theme);
}

} // namespace
} // namespace lorvo_test
