/* Model files on a real Unix volume, written and read by the editor's own
 * documents: what a save puts in the data fork, the AppleDouble side file
 * and the Finder information, read back by readers of their own; reopening;
 * saves that fail leaving the former file whole; bad files; and the
 * Apple-event handlers that open and quit. */
#include "tests/model/modelfiles_fixture.h"
#include "toolbox/print/device.h"

#include "editor/model/liste.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/shell/menus.h"
#include "editor/shell/prefs.h"
#include "tests/model/editor_modules.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/core/osutil.h"
#include "editor/shell/sq.h"

#include <functional>
#include <optional>

namespace lorvo_test {
namespace {

/* A named place, a transition and an arc between them on the main page, and
 * a box whose sub-page holds a place of its own. */
const std::vector<std::string> kModel = {
    "CN(7:Place12,1)",         "CT(4:name,1,5:hello)", "PO(1,100,50)", "CB(3:Box,3,-2)",
    "PO(-1,3,10,200,120,260)", "CD(3)",                "CN(7:Place12,12)", "PO(12,40,40)",
    "CD(0)",                   "CN(7:Trans13,4)",      "PO(4,200,50)", "CA(3:Arc,5,1,4)"};

/* Every line a stored page's reader hands on. */
std::vector<std::string> g_read;
OSErr reading(MContext *, const char *texte, SInt32 longueur)
{
    g_read.emplace_back(texte, static_cast<std::size_t>(longueur));
    return noErr;
}

/* The documents in the list of open ones. */
std::size_t open_documents()
{
    std::size_t n = 0;
    FiParcoursFile([](File *, Fichier *, std::intptr_t count, std::intptr_t, std::intptr_t, std::intptr_t) {
        ++*reinterpret_cast<std::size_t *>(count);
        return std::intptr_t{0};
    }, reinterpret_cast<std::intptr_t>(&n));
    return n;
}

std::string pascal(ConstStr255Param p)
{
    return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

TEST_F(ModelFilesTest, ASaveWritesTheDataForkTheResourcesAndTheFinderInformation)
{
    init();
    UInt32 before = 0, after = 0;
    GetDateTime(&before);
    File *file = nullptr;
    ASSERT_NE(document("model", &file, kModel), nullptr);
    GetDateTime(&after);

    /* The main page's objects, boxes first, each with its position and
     * its labels'; the sub-page's place is not among them. */
    EXPECT_EQ(read_file(path("model")), "CB(3:Box,3,2)\rPO(-1,3,10,200,120,260)\r"
                                        "CN(7:Place12,1)\rCT(4:name,1,5:hello)\rPO(1,100,50)\rPT(1,4:name,97,37)\r"
                                        "CN(7:Trans13,4)\rPO(4,200,50)\rCA(3:Arc,5,1,4)\r");
    EXPECT_EQ(finder_type_creator(path("%model")), "lvf1WZKM");
    std::map<std::pair<std::string, int>, std::string> by;
    for (const Read &r : independent_read(resource_fork_of(path("%model")))) {
        EXPECT_EQ(r.name, "") << r.type << r.id;
        by[{r.type, r.id}] = r.data;
    }
    std::vector<std::pair<std::string, int>> kinds;
    for (const auto &[key, data] : by)
        kinds.push_back(key);
    EXPECT_EQ(kinds, (std::vector<std::pair<std::string, int>>{
                         {"Doma", 1}, {"Enon", 130}, {"PREC", 0}, {"Wiwi", 130}, {"lvf1", 0}, {"vers", 1}, {"vers", 2}}))
        << "no 'Intr' 130: the box has no port, its interface is empty";

    const std::string version = pascal(g_versionLorvo);
    const std::string from = "From " + pascal(g_lorvo) + " " + version + " (" + pascal(g_nomUtilisateur) + ")";
    std::string vers1 = std::string("\x02\x06\x80\x00\x00\x01\x00", 7) + char(from.size()) + from;
    vers1.resize(520, '\0');
    std::string vers2 = std::string("\x02\x06\x80\x00\x00\x01\x00", 7) + "\x0APetri nets";
    vers2.resize(520, '\0');
    EXPECT_EQ((by[{"vers", 1}]), vers1);
    EXPECT_EQ((by[{"vers", 2}]), vers2);
    EXPECT_EQ((by[{"PREC", 0}]).size(), 120u) << "the print record, packed";
    EXPECT_EQ((by[{"lvf1", 0}]), "\x05hello");
    /* The version, the formalism, the date of the last change and the
     * window. The date, above 2^31, is written signed. */
    const std::string doma = (by[{"Doma", 1}]);
    const std::string ve = "VE(" + std::to_string(version.size()) + ":" + version + ")\r";
    EXPECT_EQ(doma.compare(0, ve.size(), ve), 0) << doma.substr(0, 40);
    EXPECT_NE(doma.find("\rDO(5:petri,10:Petri nets,4)\r"), std::string::npos);
    const std::size_t da = doma.find("\rDA(");
    ASSERT_NE(da, std::string::npos);
    const long long date = std::atoll(doma.c_str() + da + 4);
    ASSERT_GT(before, 0x80000000u);
    EXPECT_LT(date, 0);
    EXPECT_GE(static_cast<UInt32>(date), before);
    EXPECT_LE(static_cast<UInt32>(date), after);
    EXPECT_NE(doma.find("\rWI(-1,100,"), std::string::npos);
    EXPECT_EQ((by[{"Enon", 130}]), "CN(7:Place12,12)\rPO(12,40,40)\r") << "the sub-page's objects";
    /* The palette at its first place, 50 from the left and 40 down, read
     * from its window through QuickDraw's own port. */
    EXPECT_EQ((by[{"Wiwi", 130}]).compare(0, 12, "WP(1,50,40)\r"), 0) << (by[{"Wiwi", 130}]);
    EXPECT_NE((by[{"Wiwi", 130}]).find("\rWI("), std::string::npos);
    EXPECT_EQ(names_in(vol_), (std::vector<std::string>{"%model", "b", "model", "prefs"})) << "no temporary left";
}

TEST_F(ModelFilesTest, ReopeningReadsTheLinesInOrderWithALastLineWithoutItsCR)
{
    init();
    File *file = nullptr;
    Fichier *first = document("model", &file, kModel);
    ASSERT_NE(first, nullptr);
    close(first);
    /* A last line without its CR, as another program may leave it. */
    write_file(path("model"), read_file(path("model")) + "CN(7:Trans13,9)");

    MContext contexte;
    g_titles.clear();
    Fichier *fichier = open(&contexte, spec("model"));
    ASSERT_NE(fichier, nullptr) << take_console();
    Feuille *feuille = McGetFeuille(&contexte);
    ASSERT_NE(feuille, nullptr);
    for (UInt32 id : {1u, 3u, 4u, 5u, 9u})
        EXPECT_NE(FeGetObjet(feuille, id), nullptr) << id;
    File *lu = McGetFile(&contexte);
    ASSERT_NE(lu, nullptr);
    EXPECT_EQ(FiGetFile(fichier), lu);
    Str255 nom;
    FlGetNom(nom, lu);
    EXPECT_EQ(pascal(nom), "model");
    EXPECT_FALSE(FlIsNewFile(lu));
    EXPECT_EQ(lg_memory_get_align(FlGetHPrint(lu)), lg_align_STRUCT_TPRINT) << "the stored print record";
    EXPECT_FALSE(FlFileBeingRead());
    EXPECT_FALSE(FlTestAndSendDateSyntax(lu)) << "a model just opened has no change to save";

    /* The stored pages read back through the page readers. */
    g_read.clear();
    EXPECT_EQ(FlLecturePage(&contexte, reading, 2), 1);
    EXPECT_EQ(g_read, (std::vector<std::string>{"CN(7:Place12,12)", "PO(12,40,40)"})) << "no 'Intr': its 'Enon'";
    g_read.clear();
    EXPECT_EQ(FlLectureWiWi(&contexte, reading, 2), 1);
    ASSERT_FALSE(g_read.empty());
    EXPECT_EQ(g_read.front(), "WP(1,50,40)");
    g_read.clear();
    EXPECT_EQ(FlLectureWiWi(&contexte, reading, 9), 1) << "a page without 'Wiwi' is no error";
    EXPECT_TRUE(g_read.empty());
    EXPECT_EQ(FlLecturePage(&contexte, reading, 9), 0) << "a page without 'Enon' is";
}

/* The resource chain as the Resource Manager's callers see it: the current
 * file and every map from the top, and the forks open on the volumes. */
struct Chain {
    SInt16 current = 0;
    std::vector<Handle> maps;
    int forks = 0;
    bool operator==(const Chain &) const = default;
};
Chain chain_now()
{
    Chain c;
    c.current = CurResFile();
    for (Handle m = TopMapHndl; m && c.maps.size() < 64; m = lg_resource_next_map(m))
        c.maps.push_back(m);
    for (;;) {
        FCBPBRec pb{};
        pb.ioFCBIndx = static_cast<SInt16>(c.forks + 1);
        if (PBGetFCBInfoSync(&pb) != noErr)
            break;
        ++c.forks;
    }
    return c;
}

/* The chain each line of a stored page met, and the lines. */
std::vector<Chain> g_chains;
/* Called with the first line handed on, once. */
std::function<void()> g_at_first_line;
OSErr reading_in_chain(MContext *contexte, const char *texte, SInt32 longueur)
{
    g_chains.push_back(chain_now());
    if (g_at_first_line) {
        auto f = std::move(g_at_first_line);
        g_at_first_line = nullptr;
        f();
    }
    return reading(contexte, texte, longueur);
}

/* The model's fork with the data of a resource placed past the end of the
 * data area, so that reading it fails. */
std::string with_data_past_the_end(std::vector<UInt8> f, const char *type, int id)
{
    const std::uint32_t data_length = u32(f, 8), map_off = u32(f, 4);
    const std::size_t type_list = map_off + u16(f, map_off + 24);
    const int types = static_cast<SInt16>(u16(f, type_list)) + 1;
    bool found = false;
    for (int t = 0; t < types; ++t) {
        const std::size_t te = type_list + 2 + 8 * static_cast<std::size_t>(t);
        if (std::memcmp(&f.at(te), type, 4) != 0)
            continue;
        const int count = static_cast<SInt16>(u16(f, te + 4)) + 1;
        const std::size_t refs = type_list + u16(f, te + 6);
        for (int r = 0; r < count; ++r) {
            const std::size_t re = refs + 12 * static_cast<std::size_t>(r);
            if (static_cast<SInt16>(u16(f, re)) != id)
                continue;
            const std::uint32_t past = data_length + 16;
            f.at(re + 5) = static_cast<UInt8>(past >> 16);
            f.at(re + 6) = static_cast<UInt8>(past >> 8);
            f.at(re + 7) = static_cast<UInt8>(past);
            found = true;
        }
    }
    EXPECT_TRUE(found) << type << id;
    return std::string(f.begin(), f.end());
}

/* Opening a box reads the page's window, then its interface and statement:
 * all three come from one opening of the file, made by the first read. A
 * file changed between the reads does not change the page read, and no
 * line meets the file in the chain. */
TEST_F(ModelFilesTest, APageReadWholeTakesItsResourcesFromOneOpeningOfItsFile)
{
    init();
    MContext contexte;
    File *lu = reopened("model", kModel, &contexte);
    ASSERT_NE(lu, nullptr);
    const Chain before = chain_now();
    g_read.clear();
    g_chains.clear();
    {
        FlPageEnLecture page(lu, 2);
        /* The file loses its resources once the window's first line is
         * handed on. */
        g_at_first_line = [this] { put_fork(spec("model"), true, ""); };
        EXPECT_EQ(FlLectureWiWi(&contexte, reading_in_chain, 2), 1);
        EXPECT_TRUE(g_at_first_line == nullptr) << "no line handed on";
        ASSERT_FALSE(g_read.empty());
        EXPECT_EQ(g_read.front(), "WP(1,50,40)");
        g_read.clear();
        take_console();
        EXPECT_EQ(FlLecturePage(&contexte, reading_in_chain, 2), 1) << take_console();
        EXPECT_EQ(g_read, (std::vector<std::string>{"CN(7:Place12,12)", "PO(12,40,40)"}))
            << "the statement as the opening found it";
        EXPECT_EQ(take_console(), "");
        /* Taken once: the statement is read again from the file as it is. */
        g_read.clear();
        EXPECT_EQ(FlLecturePage(&contexte, reading_in_chain, 2), 0);
        EXPECT_TRUE(g_read.empty());
        EXPECT_NE(take_console().find("Fl SimuleLecture:Pb ouverture ressource"), std::string::npos);
    }
    ASSERT_FALSE(g_chains.empty());
    for (const Chain &c : g_chains)
        EXPECT_TRUE(c == before) << "a line met the model's file in the chain";
    EXPECT_TRUE(chain_now() == before);
}

/* A page whose resources are missing or cannot be read: the readers answer
 * as before, the file is closed and the chain is the caller's, whichever
 * of the page's resources fails and whether the page is read whole. */
TEST_F(ModelFilesTest, APageWithMissingOrDamagedResourcesLeavesTheChainAsItWas)
{
    init();
    MContext contexte;
    File *lu = reopened("model", kModel, &contexte);
    ASSERT_NE(lu, nullptr);
    const std::vector<UInt8> good = resource_fork_of(path("%model"));
    const Chain before = chain_now();
    struct Case {
        const char *name;
        SInt16 page;
        const char *damaged; /* the resource whose data is past the end, if any */
        SInt16 wiwi, statement;
        const char *message;
    };
    const Case cases[] = {
        {"a page not stored", 9, nullptr, 1, 0, "# Error while readind the Model resource ResError = -192"},
        {"a damaged statement", 2, "Enon", 1, 0, "# Error while readind the Model resource ResError = "},
        {"a damaged window", 2, "Wiwi", 0, 1, nullptr},
    };
    for (const Case &c : cases) {
        for (bool whole : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (whole ? ", read whole" : ", read alone"));
            put_fork(spec("model"), true,
                     c.damaged ? with_data_past_the_end(good, c.damaged, 130) : std::string(good.begin(), good.end()));
            take_console();
            std::optional<FlPageEnLecture> page;
            if (whole)
                page.emplace(lu, c.page);
            g_read.clear();
            EXPECT_EQ(FlLectureWiWi(&contexte, reading, c.page), c.wiwi);
            EXPECT_TRUE(chain_now() == before);
            EXPECT_EQ(FlLecturePage(&contexte, reading, c.page), c.statement);
            EXPECT_TRUE(chain_now() == before);
            page.reset();
            EXPECT_TRUE(chain_now() == before);
            const std::string console = take_console();
            if (c.message) {
                EXPECT_NE(console.find(c.message), std::string::npos) << console;
            } else {
                EXPECT_EQ(console, "");
            }
            if (c.statement) {
                EXPECT_EQ(g_read, (std::vector<std::string>{"CN(7:Place12,12)", "PO(12,40,40)"}));
            }
        }
    }
}

/* A data fork of many lines of every length up to 255, far longer than the
 * blocks the save writes it in: read back in order and written again, byte
 * for byte the same. */
TEST_F(ModelFilesTest, AModelOfManyLinesIsWrittenByteForByteAndReadBackInOrder)
{
    init();
    std::vector<std::string> lines;
    for (int i = 10; i < 1510; ++i) {
        const std::string n = std::to_string(i);
        /* The label line "CT(4:name,<id>,<length>:<text>)" of every
         * length up to 255. */
        const std::size_t room = 255 - (std::string("CT(4:name,") + n + ",").size() - 1;
        const std::size_t length = static_cast<std::size_t>(i) % 236;
        const std::size_t digits = std::to_string(std::min(length, room - 4)).size();
        const std::size_t text = std::min(length, room - digits - 1);
        lines.push_back("CN(7:Place12," + n + ")");
        lines.push_back("CT(4:name," + n + "," + std::to_string(text) + ":" +
                        std::string(text, static_cast<char>('a' + i % 26)) + ")");
        lines.push_back("PO(" + n + "," + std::to_string(20 + i % 400) + "," + std::to_string(20 + i / 4) + ")");
    }
    File *file = nullptr;
    Fichier *fichier = document("model", &file, lines);
    ASSERT_NE(fichier, nullptr);
    const std::string data = read_file(path("model"));
    ASSERT_GT(data.size(), 3u * 64 * 1024);
    std::size_t longest = 0;
    for (std::size_t at = 0, end; (end = data.find('\r', at)) != std::string::npos; at = end + 1)
        longest = std::max(longest, end - at);
    EXPECT_EQ(longest, 255u) << "lines of every length up to the longest a file holds";
    for (const std::string &l : {lines[1], lines[3 * 700 + 1], lines.back()})
        EXPECT_NE(data.find("\r" + l + "\r"), std::string::npos) << l.substr(0, 40);
    close(fichier);

    MContext contexte;
    Fichier *again = open(&contexte, spec("model"));
    ASSERT_NE(again, nullptr) << take_console();
    FiModifSyntax(again);
    ASSERT_EQ(save_as(again, path("copy")), 1) << take_console();
    EXPECT_EQ(read_file(path("copy")), data);
}

TEST_F(ModelFilesTest, ThePrintRecordIsWrittenPackedAndReadBackNative)
{
    init();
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
    const Size native = GetHandleSize(record);
    ASSERT_GT(native, 120) << "the native record holds native pointers";
    SInt16 version = 0;
    std::memcpy(&version, *record, 2);
    EXPECT_EQ(version, 0x0108) << "iPrVersion in the host's order";

    File *file = nullptr;
    Fichier *fichier = document("model", &file, kModel);
    ASSERT_NE(fichier, nullptr);
    /* The document's record as Page Setup leaves it. */
    DisposeHandle(file->hPrint);
    file->hPrint = record;
    FiModifSyntax(fichier);
    ASSERT_EQ(FiEnregistrer(fichier), 1) << take_console();
    std::string prec;
    for (const Read &r : independent_read(resource_fork_of(path("%model"))))
        if (r.type == "PREC" && r.id == 0)
            prec = r.data;
    EXPECT_EQ(prec, mac) << "big-endian, field by field, 120 bytes";
    EXPECT_EQ(lg_memory_get_align(file->hPrint), lg_align_STRUCT_TPRINT) << "the document's record is untouched";
    close(fichier);

    MContext contexte;
    ASSERT_NE(open(&contexte, spec("model")), nullptr) << take_console();
    Handle lu = FlGetHPrint(McGetFile(&contexte));
    ASSERT_NE(lu, nullptr);
    EXPECT_EQ(lg_memory_get_align(lu), lg_align_STRUCT_TPRINT);
    EXPECT_EQ(GetHandleSize(lu), native);
    std::string again(120, '\0');
    EXPECT_EQ(lg_align_mac_bytes(lu, again.data(), 120), 120);
    EXPECT_EQ(again, mac);
}

TEST_F(ModelFilesTest, AFailedWriteLeavesTheFormerFileWholeAndNoTemporary)
{
    init();
    File *file = nullptr;
    MContext contexte;
    Fichier *fichier = document("model", &file, kModel, "", &contexte);
    ASSERT_NE(fichier, nullptr);
    const std::string data = read_file(path("model")), side = read_file(path("%model"));

    /* A label typed past 255 characters keeps them all, and its line is
     * refused whole by the writer: the save fails, first thing or after
     * blocks of lines. */
    struct Case {
        const char *what;
        std::size_t places;
    };
    const Case cases[] = {{"a line too long", 0}, {"a line too long after blocks of lines", 600}};
    UInt32 next = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < c.places; ++i, ++next) {
            lines.push_back("CN(7:Place12," + std::to_string(next) + ")");
            lines.push_back("CT(4:name," + std::to_string(next) + ",200:" + std::string(200, 'm') + ")");
        }
        ASSERT_EQ(send(&contexte, lines), std::vector<OSErr>(lines.size(), noErr)) << take_console();
        Objet place = FeGetObjet(McGetFeuille(&contexte), 1);
        ASSERT_NE(place, nullptr);
        /* The label grows past the longest line as the user types (no
         * line of a file or of the platform may make it so long). */
        ASSERT_EQ(send(&contexte, {"CT(4:name,1,1:y)"}), std::vector<OSErr>{noErr});
        ObTESetLib(ListeCopieDe<Objet>(ObGetListText(place)).at(0), std::string(250, 'y').c_str());
        FiModifSyntax(fichier);
        take_console();
        EXPECT_EQ(FiEnregistrer(fichier), 0);
        EXPECT_NE(take_console().find("line longer than 255 characters"), std::string::npos);
        EXPECT_EQ(read_file(path("model")), data);
        EXPECT_EQ(read_file(path("%model")), side);
        EXPECT_EQ(names_in(vol_), (std::vector<std::string>{"%model", "b", "model", "prefs"}));
        EXPECT_TRUE(FlTestAndSendDateSyntax(file)) << "the change is still to be saved";
    }
    /* The model kept on disk opens whole, and a save without a long line
     * goes through. */
    file->modifSyntax = 0;
    file->modifEsthe = 0;
    close(fichier);
    MContext again;
    fichier = open(&again, spec("model"));
    ASSERT_NE(fichier, nullptr) << take_console();
    ASSERT_EQ(send(&again, {"CT(4:name,1,5:short)"}), std::vector<OSErr>{noErr});
    FiModifSyntax(fichier);
    EXPECT_EQ(FiEnregistrer(fichier), 1) << take_console();
    EXPECT_NE(read_file(path("model")).find("\rCT(4:name,1,5:short)\r"), std::string::npos);
}

TEST_F(ModelFilesTest, BadFilesDoNotOpenAndLeaveNothingBehind)
{
    write_file(path("plain"), "CN(7:Place12,1)\r");
    init();
    File *file = nullptr;
    Fichier *fichier = document("model", &file, kModel);
    ASSERT_NE(fichier, nullptr);
    close(fichier);
    FSSpec damaged = spec("damaged");
    ASSERT_EQ(FSpCreate(&damaged, kFlCreateur, kFlTypeModele, 0), noErr);
    put_fork(damaged, false, "CN(7:Place12,1)\r");
    const std::vector<UInt8> good = resource_fork_of(path("%model"));
    put_fork(damaged, true, std::string(good.begin(), good.end() - 40));
    /* A model whose arc joins objects it does not hold. */
    FSSpec refused = spec("refused");
    ASSERT_EQ(FSpCreate(&refused, kFlCreateur, kFlTypeModele, 0), noErr);
    put_fork(refused, false, "CN(7:Place12,1)\rCA(3:Arc,5,1,77)\r");
    put_fork(refused, true, std::string(good.begin(), good.end()));

    struct Case {
        const char *name;
        OSErr expected;
        const char *message;
    };
    const Case cases[] = {{"plain", fnfErr, "Fl OpenFile:FSpOpenResFile = -43"},
                          {"damaged", mapReadErr, "Fl OpenFile:FSpOpenResFile = -199"},
                          {"refused", 0, "Fl OpenFile:DaReceptionMessage = "}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MContext contexte;
        McInitMContext(&contexte);
        FSSpec s = spec(c.name);
        take_console();
        const OSErr err = FlOpenFile(&contexte, 0, &s);
        if (c.expected != 0) {
            EXPECT_EQ(err, c.expected);
        } else {
            EXPECT_NE(err, noErr);
        }
        EXPECT_NE(take_console().find(c.message), std::string::npos);
        EXPECT_EQ(McGetFichier(&contexte), nullptr) << "the document made is freed";
        EXPECT_EQ(McGetFeuille(&contexte), nullptr);
        EXPECT_EQ(McGetFormalism(&contexte), nullptr);
        EXPECT_EQ(McGetFile(&contexte), nullptr);
        EXPECT_FALSE(FlFileBeingRead());
        EXPECT_EQ(open_documents(), 0u);
    }
}

/* The reader reads lines ahead of the one it hands: each line of the data
 * fork is still handed in order, and what ends the reading (the end of the
 * file, a line too long) takes effect only after every line before it. */
TEST_F(ModelFilesTest, AModelFileHandsItsLinesInOrderUpToWhatEndsTheReading)
{
    init();
    File *file = nullptr;
    Fichier *fichier = document("model", &file, kModel);
    ASSERT_NE(fichier, nullptr);
    close(fichier);
    const std::vector<UInt8> good = resource_fork_of(path("%model"));
    /* A refused line is echoed to the console, which shows what was handed
     * and in what order. */
    auto refused = [](int i) { return "CN(7:Nowhere," + std::to_string(i) + ")"; };
    const std::string longest = "WN(247:" + std::string(247, 'w') + ")";
    const std::string tooLong(300, 'x');
    struct Case {
        const char *what;
        std::string data;
        std::vector<std::string> handed, notHanded;
        bool tooLong;
    };
    std::vector<Case> cases;
    cases.push_back({"fewer lines than are read ahead, the last without its CR",
                     refused(1) + "\r" + refused(2), {refused(1), refused(2)}, {}, false});
    cases.push_back({"one line", refused(1) + "\r", {refused(1)}, {}, false});
    Case longer{"a line too long after more lines than are read ahead", "", {}, {refused(20), refused(21)}, true};
    for (int i = 1; i <= 8; i++) {
        longer.data += refused(i) + "\r";
        longer.handed.push_back(refused(i));
    }
    longer.data += longest + "\r" + refused(9) + "\r" + tooLong + "\r" + refused(20) + "\r" + refused(21) + "\r";
    longer.handed.push_back(std::string(247, 'w'));
    longer.handed.push_back(refused(9));
    cases.push_back(longer);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FSSpec s = spec("lines");
        (void)FSpDelete(&s);
        ASSERT_EQ(FSpCreate(&s, kFlCreateur, kFlTypeModele, 0), noErr);
        put_fork(s, false, c.data);
        put_fork(s, true, std::string(good.begin(), good.end()));
        MContext contexte;
        McInitMContext(&contexte);
        take_console();
        (void)FlOpenFile(&contexte, 0, &s);
        const std::string console = take_console();
        std::size_t at = 0;
        for (const std::string &l : c.handed) {
            const std::size_t found = console.find(l, at);
            ASSERT_NE(found, std::string::npos) << l << "\n" << console;
            at = found + l.size();
        }
        const std::size_t message = console.find("a line of the file is longer than 255 characters");
        if (c.tooLong) {
            EXPECT_NE(message, std::string::npos) << console;
            EXPECT_GT(message, at) << "after every line before it\n" << console;
        } else {
            EXPECT_EQ(message, std::string::npos) << console;
        }
        for (const std::string &l : c.notHanded)
            EXPECT_EQ(console.find(l), std::string::npos) << l << "\n" << console;
        EXPECT_FALSE(FlFileBeingRead());
        EXPECT_EQ(open_documents(), 0u) << "a refused last line frees the document";
    }
}

TEST_F(ModelFilesTest, AFormalismFileIsNotSavedOver)
{
    init();
    const std::string formalism = read_file(vol_ + "/prefs/petri");
    MContext contexte;
    Fichier *fichier = new_model(&contexte);
    ASSERT_NE(fichier, nullptr);
    take_console();
    EXPECT_EQ(save_as(fichier, vol_ + "/prefs/petri"), 0);
    EXPECT_NE(take_console().find("Fl SaveFile:try to copy a formalisme !"), std::string::npos);
    EXPECT_EQ(read_file(vol_ + "/prefs/petri"), formalism);
    EXPECT_EQ(names_in(vol_ + "/prefs"), (std::vector<std::string>{"%petri", "petri"}));
}

TEST_F(ModelFilesTest, NewDocumentsAreNamedUntitledThenUntitledAndTheirNumber)
{
    init();
    File *file = nullptr;
    ASSERT_NE(document("model", &file, kModel), nullptr);
    File *pad = nullptr;
    ASSERT_NE(document("pad", &pad, kModel), nullptr);
    close_documents();
    FSSpec s = spec("pad");
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&s, &info), noErr);
    info.fdFlags |= 0x0800;
    ASSERT_EQ(FSpSetFInfo(&s, &info), noErr);
    FlInit();

    /* A stationery pad opens as a new document; a model keeps its name and
     * leaves the count of untitled documents alone. */
    struct Case {
        const char *file;
        const char *name;
    } cases[] = {{"pad", "untitled"}, {"pad", "untitled 2"}, {"model", "model"}, {"pad", "untitled 3"}};
    std::vector<MContext> contexts(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].file);
        ASSERT_NE(open(&contexts[i], spec(cases[i].file)), nullptr) << take_console();
        File *opened = McGetFile(&contexts[i]);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(from_pstr(opened->name), cases[i].name);
        EXPECT_EQ(opened->isNew, std::strcmp(cases[i].file, "pad") == 0);
        EXPECT_NE(FeGetObjet(McGetFeuille(&contexts[i]), 4), nullptr) << "the pad's model is read";
    }
    EXPECT_EQ(open_documents(), std::size(cases));
}

TEST_F(ModelFilesTest, AnOpenFileComesToTheFrontAndItsNameElsewhereIsRefused)
{
    init();
    EXPECT_EQ(FlEnregistrer(nullptr, nullptr), 0);
    File *file = nullptr;
    ASSERT_NE(document("model", &file, kModel), nullptr);
    File *other = nullptr;
    ASSERT_NE(document("model", &other, {"CN(7:Place12,1)"}, vol_ + "/b"), nullptr);
    close_documents();
    const SInt32 b = dir_id("b");

    MContext contexte;
    Fichier *fichier = open(&contexte, spec("model"));
    ASSERT_NE(fichier, nullptr);
    MContext ailleurs;
    ASSERT_NE(open(&ailleurs, spec("nothing")), fichier);
    ASSERT_EQ(open_documents(), 1u);
    const int beeps = sys_beeps();
    MContext second;
    McInitMContext(&second);
    FSSpec s = spec("model");
    EXPECT_EQ(FlOpenFile(&second, 0, &s), noErr);
    EXPECT_EQ(McGetFichier(&second), nullptr) << "nothing read again";
    EXPECT_EQ(open_documents(), 1u);
    FSSpec elsewhere = spec("model", 0, b);
    EXPECT_EQ(FlOpenFile(&second, 0, &elsewhere), -49);
    EXPECT_EQ(sys_beeps(), beeps + 1);
    EXPECT_EQ(open_documents(), 1u);
}

TEST_F(ModelFilesTest, SaveAsMovesTheDocumentToTheChosenPlace)
{
    init();
    File *file = nullptr;
    MContext contexte;
    Fichier *fichier = document("model", &file, kModel, "", &contexte);
    ASSERT_NE(fichier, nullptr);
    const std::string data = read_file(path("model"));

    /* Cancelled: nothing written, the document keeps its place. */
    EXPECT_EQ(save_as(fichier, ""), 0);
    Str255 nom;
    FlGetNom(nom, file);
    EXPECT_EQ(pascal(nom), "model");
    EXPECT_EQ(names_in(vol_ + "/b"), std::vector<std::string>{});

    const SInt32 b = dir_id("b");
    FlModifSyntax(file);
    g_titles.clear();
    ASSERT_EQ(save_as(fichier, vol_ + "/b/copy"), 1) << take_console();
    EXPECT_EQ(read_file(vol_ + "/b/copy"), data);
    EXPECT_EQ(finder_type_creator(vol_ + "/b/%copy"), "lvf1WZKM");
    EXPECT_EQ(read_file(path("model")), data) << "the former file is left as it was";
    FlGetNom(nom, file);
    EXPECT_EQ(pascal(nom), "copy");
    EXPECT_EQ(file->spec.parID, b);
    EXPECT_FALSE(FlIsNewFile(file));
    EXPECT_FALSE(FlTestAndSendDateSyntax(file)) << "saved";
    /* The console follows the document's new name. */
    EXPECT_NE(std::find(g_titles.begin(), g_titles.end(), "copy.historic"), g_titles.end());

    /* A failed save as leaves the document on its former file: a label
     * typed past the longest line. */
    Objet place = FeGetObjet(McGetFeuille(&contexte), 1);
    ASSERT_NE(place, nullptr);
    if (ListeCopieDe<Objet>(ObGetListText(place)).empty()) {
        ASSERT_EQ(send(&contexte, {"CT(4:name,1,1:y)"}), std::vector<OSErr>{noErr});
    }
    ObTESetLib(ListeCopieDe<Objet>(ObGetListText(place)).at(0), std::string(250, 'y').c_str());
    EXPECT_EQ(save_as(fichier, vol_ + "/b/third"), 0);
    FlGetNom(nom, file);
    EXPECT_EQ(pascal(nom), "copy");
    EXPECT_EQ(file->spec.parID, b);
    EXPECT_EQ(names_in(vol_ + "/b"), (std::vector<std::string>{"%copy", "copy"}));
}

/* The formalism of a new page or a new document comes from the
 * preferences folder, which the preferences file opened at start names. */
TEST_F(ModelFilesTest, ANewFormalismComesFromThePreferencesFolder)
{
    /* The Preferences folder of the volume named for the preferences. */
    ::mkdir((vol_ + "/Preferences").c_str(), 0777);
    write_file(vol_ + "/Preferences/Nets", formalism_text());
    write_file(vol_ + "/Preferences/Plain", "CN(7:Place12,1)\r");
    lg_base_set_values(kLgCatVolumes, kLgVolPreferences, vol_.c_str(), 0);
    init();
    ASSERT_NO_FATAL_FAILURE(type_as_formalism(spec("Nets", 0, dir_id("Preferences"))));
    (void)lg_osutil_initutil();
    PfInit();
    ASSERT_EQ(PfOpenPrefFile(), noErr) << take_console();
    SInt16 vRefNum = 0;
    SInt32 dirID = 0;
    PfGetPrefDir(&vRefNum, &dirID);
    EXPECT_EQ(vRefNum, vrefnums_[2]);
    EXPECT_EQ(dirID, dir_id("Preferences"));

    MContext contexte;
    Fichier *fichier = new_model(&contexte);
    ASSERT_NE(fichier, nullptr) << take_console();
    File *file = McGetFile(&contexte);
    struct Case {
        const char *name;
        const char *alert;
    };
    const Case cases[] = {
        {"Missing", "Could not find the formalism file \xD2Missing\xD3 in System Preferences folder."},
        {"Plain", "The file \xD2Plain\xD3 in System Preferences folder is not a formalism\xD5s file."},
    };
    take_alerts();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FlOpenNewFormalism(&contexte, 0, PStr(c.name)), fnfErr);
        EXPECT_EQ(take_alerts(), std::vector<std::string>{c.alert});
        EXPECT_EQ(McGetFile(&contexte), file);
        EXPECT_EQ(open_documents(), 1u);
    }

    /* A result document of the formalism beside the model: its sheet read
     * from the formalism file, the model's File shared. */
    EXPECT_EQ(FiOpenNewFormalism(&contexte, nullptr, PStr("Nets")), 1) << take_console();
    EXPECT_TRUE(take_alerts().empty());
    EXPECT_EQ(open_documents(), 2u);
    ASSERT_NE(McGetFichier(&contexte), fichier);
    EXPECT_NE(McGetFeuille(&contexte), nullptr);
    EXPECT_NE(McGetFile(&contexte), nullptr);

    MContext sans;
    McInitMContext(&sans);
    take_console();
    EXPECT_EQ(FlOpenNewFormalism(&sans, 0, PStr("Nets")), paramErr);
    EXPECT_NE(take_console().find("Fl OpenNewFormalism:pFile==NULL"), std::string::npos);
    PfClosePrefFile();
    lg_base_set_values(kLgCatVolumes, kLgVolPreferences, "", 0);
}

TEST_F(ModelFilesTest, AFormalismFileOpenedAsAModelStartsANewModel)
{
    init();
    const std::string formalism = read_file(vol_ + "/prefs/petri");
    MContext contexte;
    Fichier *fichier = new_model(&contexte);
    ASSERT_NE(fichier, nullptr) << take_console();
    EXPECT_EQ(open_documents(), 1u);
    File *file = McGetFile(&contexte);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(FlIsNewFile(file)) << "saving asks for a place: the formalism is never written over";
    Str255 nom;
    FlGetNom(nom, file);
    EXPECT_EQ(pascal(nom), "untitled");
    EXPECT_EQ(lg_memory_get_align(FlGetHPrint(file)), lg_align_STRUCT_TPRINT) << "a new print record";
    EXPECT_NE(McGetFeuille(&contexte), nullptr);
    take_console();
    EXPECT_EQ(FlEnregistrer(file, fichier), 0);
    EXPECT_NE(take_console().find("isNewFile"), std::string::npos);
    EXPECT_EQ(read_file(vol_ + "/prefs/petri"), formalism);
}

TEST_F(ModelFilesTest, ALockedVolumeRefusesTheSaveAndKeepsTheFormerFile)
{
    init();
    File *file = nullptr;
    MContext contexte;
    Fichier *fichier = document("model", &file, kModel, "", &contexte);
    ASSERT_NE(fichier, nullptr);
    const std::string data = read_file(path("model")), side = read_file(path("%model"));
    VCB *vcb = lg_foreign_vcb_for_vrefnum(vrefnums_[2]);
    ASSERT_NE(vcb, nullptr);
    const UInt16 before = vcb->vcbAtrb;

    ASSERT_EQ(send(&contexte, {"CN(7:Place12,7)", "PO(7,300,300)"}), (std::vector<OSErr>{noErr, noErr}));
    for (UInt16 lock : {UInt16(kLgVcbSoftwareLock), UInt16(kLgVcbHardwareLock)}) {
        SCOPED_TRACE(lock);
        vcb->vcbAtrb = static_cast<UInt16>(before | lock);
        FiModifSyntax(fichier);
        take_console();
        EXPECT_EQ(FiEnregistrer(fichier), 0);
        const std::string console = take_console();
        EXPECT_NE(console.find(lock == UInt16(kLgVcbSoftwareLock) ? "-46" : "-44"), std::string::npos) << console;
        vcb->vcbAtrb = before;
        EXPECT_EQ(read_file(path("model")), data);
        EXPECT_EQ(read_file(path("%model")), side);
        EXPECT_EQ(names_in(vol_), (std::vector<std::string>{"%model", "b", "model", "prefs"}));
    }
    EXPECT_EQ(FiEnregistrer(fichier), 1) << "unlocked, the same save goes through";
    EXPECT_NE(read_file(path("model")).find("CN(7:Place12,7)\r"), std::string::npos);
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

    for (const char *n : {"one", "two"}) {
        File *file = nullptr;
        ASSERT_NE(document(n, &file, kModel), nullptr);
    }
    File *elsewhere = nullptr;
    ASSERT_NE(document("one", &elsewhere, kModel, vol_ + "/b"), nullptr);
    close_documents();
    write_file(path("plain"), "CN(7:Place12,1)\r");
    AppleEvent e = event(kAEOpenDocuments, {spec("one"), spec("plain"), spec("two")});
    AppleEvent reply{};
    EXPECT_EQ(MAE_ODoc(&e, &reply, 0), noErr);
    EXPECT_EQ(open_documents(), 2u) << "an unreadable file does not stop the others";
    AEDisposeDesc(&e);

    /* Already open: its window comes to the front and the event answers 0.
     * The same name in another folder is refused (-49, a beep) and opens
     * nothing. */
    const SInt32 b = dir_id("b");
    const int beeps = sys_beeps();
    AppleEvent again = event(kAEOpenDocuments, {spec("one"), spec("one", 0, b)});
    EXPECT_EQ(MAE_ODoc(&again, &reply, 0), noErr);
    EXPECT_EQ(open_documents(), 2u) << "nothing read again";
    EXPECT_EQ(sys_beeps(), beeps + 1);
    AEDisposeDesc(&again);

    AppleEvent missed = event(kAEOpenDocuments, {spec("two")}, true);
    take_console();
    EXPECT_EQ(MAE_ODoc(&missed, &reply, 0), -1715);
    EXPECT_NE(take_console().find("MAE ODoc:MAE_GotRequiredParams -1715"), std::string::npos);
    EXPECT_EQ(open_documents(), 2u);
    AEDisposeDesc(&missed);
    /* The documents the handler opened are closed with the others. */
    FiParcoursFile([](File *file, Fichier *, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) {
        file->modifSyntax = 0;
        file->modifEsthe = 0;
        return std::intptr_t{0};
    });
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

    /* An event with a parameter it does not read is refused before
     * anything is closed. */
    File *file = nullptr;
    ASSERT_NE(document("model", &file, kModel), nullptr);
    AppleEvent missed = event(kAEQuitApplication, {}, true);
    EXPECT_EQ(MAE_Quit(&missed, &reply, 0), -1715);
    EXPECT_EQ(open_documents(), 1u);
    EXPECT_EQ(MAE_ThemeSwitch(&missed, &reply, 0), -1715);
    AEDisposeDesc(&missed);

    /* Quit closes the documents and starts the quit sequence. */
    AppleEvent quit = event(kAEQuitApplication, {});
    opened_.clear();
    EXPECT_EQ(MAE_Quit(&quit, &reply, 0), noErr);
    EXPECT_EQ(open_documents(), 0u);
    EXPECT_TRUE(MnAreDisable()) << "the quit sequence has begun";
    AEDisposeDesc(&quit);

    AppleEvent theme = event(kAEQuitApplication, {});
    take_console();
    EXPECT_EQ(MAE_ThemeSwitch(&theme, &reply, 0), noErr);
    EXPECT_EQ(take_console(), "MAE_ThemeSwitch\n");
    AEDisposeDesc(&theme);
}

} // namespace
} // namespace lorvo_test
