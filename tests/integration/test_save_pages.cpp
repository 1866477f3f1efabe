/* Saving a model whose boxes were not all opened in this session: the pages
 * that are only on disk must reach the new file beside the pages in memory,
 * whatever the save (in place, under a new name, from a stationery pad, cut
 * short by a crash), while a page whose box was deleted must not. The whole
 * model layer is real: the chain builds the model, the model files write it
 * on a real Unix volume, the hierarchy reads the pages back. */
#include "tests/files/safety_support.h"
#include "tests/integration/integration_support.h"
#include "tests/model/formalism_test_support.h"

#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/hierarchie.h"
#include "editor/model/modelfile.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"

#include <mac/Files.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* Box 3 (page 2) holds box 20 (page 3), which holds box 30 (page 4): pages
 * two and three levels below the main page. Box 5 (page 5) and box 6
 * (page 6) stand beside box 3 with a node each. */
const std::vector<std::string> kNested = {
    "CN(7:Place12,1)",
    "CT(4:name,1,3:top)",
    "PO(1,100,50)",
    "CB(3:Box,3,-2)",
    "CT(5:title,3,3:one)",
    "PO(-1,3,10,200,120,260)",
    "CD(3)",
    "CN(7:Place12,12)",
    "CT(4:name,12,5:inner)",
    "PO(12,40,40)",
    "CB(3:Box,20,-3)",
    "CT(5:title,20,3:two)",
    "PO(-1,20,60,100,160,180)",
    "CD(20)",
    "CN(7:Place12,21)",
    "CT(4:name,21,4:deep)",
    "PO(21,30,30)",
    "CN(7:Trans13,23)",
    "PO(23,90,30)",
    "CA(3:Arc,24,21,23)",
    "CB(3:Box,30,-4)",
    "CT(5:title,30,5:three)",
    "PO(-1,30,50,120,150,200)",
    "CD(30)",
    "CN(7:Trans13,31)",
    "CT(5:guard,31,2:t3)",
    "PO(31,20,20)",
    "CD(0)",
    "CD(0)",
    "CD(0)",
    "CB(3:Box,5,-5)",
    "PO(-1,5,300,200,380,260)",
    "CD(5)",
    "CN(7:Place12,51)",
    "PO(51,10,10)",
    "CD(0)",
    "CB(3:Box,6,-6)",
    "PO(-1,6,400,200,480,260)",
    "CD(6)",
    "CN(7:Place12,61)",
    "PO(61,10,10)",
    "CD(0)",
};

const char *const kPageTypes[] = {"Wiwi", "Intr", "Enon"};

/* The resources of one page, by type. */
std::map<std::string, std::string> page_of(const Stored &s, int page)
{
    std::map<std::string, std::string> out;
    for (const char *type : kPageTypes) {
        auto it = s.resources.find({type, 128 + page});
        if (it != s.resources.end())
            out[type] = it->second;
    }
    return out;
}

std::vector<std::string> sorted(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

/* The description without the lines of the objects whose identifier path
 * starts with one of the prefixes ("6/" is box 6's page, "#6 " box 6). */
std::vector<std::string> without(std::vector<std::string> lines, const std::vector<std::string> &prefixes)
{
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [&](const std::string &l) {
                                   return std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string &p) {
                                       return l.compare(0, p.size(), p) == 0;
                                   });
                               }),
                lines.end());
    return lines;
}

std::string joined_lines(const std::vector<std::string> &lines)
{
    std::string s;
    for (const std::string &l : lines)
        s += l + "\n";
    return s;
}

class SavePages : public WholeVolumeTest {
protected:
    /* The nested model built from the lines and saved as "model"; its
     * description with every page. */
    std::vector<std::string> build_model()
    {
        MContext c;
        Fichier *m = volume_.new_model(&c);
        EXPECT_NE(m, nullptr) << take_console();
        if (!m)
            return {};
        EXPECT_EQ(send_lines(&c, kNested), std::vector<OSErr>(kNested.size(), noErr)) << take_console();
        FiModifSyntax(m);
        const std::vector<std::string> built = describe(FiGetMainPage(m));
        EXPECT_TRUE(volume_.save_as(m, "model")) << take_console();
        close_all_documents();
        take_console();
        return built;
    }
    /* The model as the next session sees it: opened, every box opened. */
    std::vector<std::string> seen(const std::string &name)
    {
        MContext c;
        Fichier *m = volume_.open_model(&c, name);
        if (!m)
            return {"not opened: " + take_console()};
        open_boxes(FiGetMainPage(m));
        std::vector<std::string> d = describe(FiGetMainPage(m));
        close_all_documents();
        take_console();
        return d;
    }
    /* Opens the boxes along the path of identifiers, from the main page. */
    void open_path(Fichier *m, const std::vector<UInt32> &path)
    {
        Feuille *feuille = FiGetMainPage(m);
        for (UInt32 ident : path) {
            Objet box = feuille ? FeGetObjet(feuille, ident) : nullptr;
            ASSERT_NE(box, nullptr) << ident;
            HiOpenObject(box, 1);
            feuille = ObGetFeuille(box);
            ASSERT_NE(feuille, nullptr) << ident;
        }
    }
    /* The normal form of the file: every box opened, then saved in place. */
    Stored normalised()
    {
        MContext c;
        Fichier *m = volume_.open_model(&c, "model");
        EXPECT_NE(m, nullptr) << take_console();
        if (m) {
            open_boxes(FiGetMainPage(m));
            EXPECT_EQ(FlEnregistrer(FiGetFile(m), m), 1) << take_console();
        }
        close_all_documents();
        take_console();
        return stored(volume_, "model");
    }
};

TEST_F(SavePages, PagesOfBoxesNotOpenedOutliveASaveTwoAndThreeLevelsDown)
{
    const std::vector<std::string> built = build_model();
    for (const char *expected : {"#3 class 7 Box", "3/#20 class 7 Box", "3/20/#30 class 7 Box",
                                 "3/20/30/#31 class 1 Trans13", "3/20/#24 class 2 Arc", "5/#51 class 1", "6/#61 class 1"})
        ASSERT_TRUE(std::any_of(built.begin(), built.end(),
                                [&](const std::string &l) { return l.compare(0, std::strlen(expected), expected) == 0; }))
            << expected << "\n" << joined_lines(built);
    ASSERT_EQ(seen("model"), built) << "the model reads back as it was built";
    const Stored whole = normalised();
    for (int page = 2; page <= 6; page++) {
        EXPECT_EQ(whole.resources.count({"Wiwi", 128 + page}), 1u) << page;
        EXPECT_EQ(whole.resources.count({"Enon", 128 + page}), 1u) << page;
    }

    const struct {
        const char *what;
        std::vector<std::vector<UInt32>> opened; /* the boxes opened before the save */
        std::vector<int> rewritten;              /* their pages */
    } cases[] = {
        {"no box opened", {}, {}},
        {"only the outer box", {{3}}, {2}},
        {"the outer and the middle box", {{3, 20}}, {2, 3}},
        {"the innermost box and a box beside", {{3, 20, 30}, {6}}, {2, 3, 4, 6}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        MContext c;
        Fichier *m = volume_.open_model(&c, "model");
        ASSERT_NE(m, nullptr) << take_console();
        for (const std::vector<UInt32> &path : k.opened)
            open_path(m, path);
        ASSERT_EQ(FlEnregistrer(FiGetFile(m), m), 1) << take_console();
        close_all_documents();
        take_console();
        const Stored after = stored(volume_, "model");
        /* A page left on disk is carried over byte for byte. */
        for (int page = 2; page <= 6; page++)
            if (std::find(k.rewritten.begin(), k.rewritten.end(), page) == k.rewritten.end()) {
                EXPECT_EQ(page_of(after, page), page_of(whole, page)) << "page " << page;
            }
        EXPECT_EQ(seen("model"), built);
        /* The next save starts from what this one wrote. */
        EXPECT_EQ(normalised().resources, whole.resources);
    }
}

/* Save As writes the new file from the former one: every page goes with
 * the model, the former file stays as it was, and the boxes opened after
 * the save read their pages from the new file. The same holds for a
 * document opened from a stationery pad. */
TEST_F(SavePages, SaveAsCarriesEveryPageToTheNewFile)
{
    const std::vector<std::string> built = build_model();
    const Stored whole = normalised();
    const struct {
        const char *what;
        bool stationery;
        const char *name;
    } cases[] = {
        {"a model", false, "copy"},
        {"a stationery pad", true, "from pad"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        FSSpec s = volume_.spec("model");
        FInfo info{};
        ASSERT_EQ(FSpGetFInfo(&s, &info), noErr);
        info.fdFlags = static_cast<UInt16>(k.stationery ? info.fdFlags | 0x0800 : info.fdFlags & ~0x0800);
        ASSERT_EQ(FSpSetFInfo(&s, &info), noErr);
        const Stored before = stored(volume_, "model");

        MContext c;
        Fichier *m = volume_.open_model(&c, "model");
        ASSERT_NE(m, nullptr) << take_console();
        ASSERT_TRUE(volume_.save_as(m, k.name)) << take_console();
        /* The document's file is the new one now: its pages come from it. */
        open_boxes(FiGetMainPage(m));
        EXPECT_EQ(describe(FiGetMainPage(m)), built);
        close_all_documents();
        take_console();

        const Stored copy = stored(volume_, k.name);
        for (int page = 2; page <= 6; page++)
            EXPECT_EQ(page_of(copy, page), page_of(whole, page)) << "page " << page;
        EXPECT_EQ(seen(k.name), built);
        const Stored after = stored(volume_, "model");
        EXPECT_EQ(after.data, before.data) << "the former file is left alone";
        EXPECT_EQ(after.resources, before.resources);
    }
}

/* A box deleted in this session takes its page with it, whether the page
 * was opened or not; the pages that stay are carried. A box made later
 * that gets the freed page number starts empty. */
TEST_F(SavePages, APageWhoseBoxWasDeletedDoesNotComeBack)
{
    const std::vector<std::string> built = build_model();
    const Stored whole = normalised();
    {
        MContext c;
        Fichier *m = volume_.open_model(&c, "model");
        ASSERT_NE(m, nullptr) << take_console();
        open_path(m, {5});
        ASSERT_EQ(send_lines(&c, {"SU(5)", "SU(6)"}), std::vector<OSErr>(2, noErr)) << take_console();
        ASSERT_EQ(FlEnregistrer(FiGetFile(m), m), 1) << take_console();
        close_all_documents();
        take_console();
    }
    const Stored after = stored(volume_, "model");
    for (int page : {5, 6})
        EXPECT_EQ(page_of(after, page), (std::map<std::string, std::string>{})) << "page " << page;
    for (int page : {2, 3, 4})
        EXPECT_EQ(page_of(after, page), page_of(whole, page)) << "page " << page;
    const std::vector<std::string> kept = without(built, {"#5 ", "5/", "#6 ", "6/"});
    EXPECT_EQ(seen("model"), kept);

    /* A new box: its page takes the next free number and holds only what
     * it is given. */
    {
        MContext c;
        Fichier *m = volume_.open_model(&c, "model");
        ASSERT_NE(m, nullptr) << take_console();
        ASSERT_EQ(send_lines(&c, {"CB(3:Box,7,0)", "PO(-1,7,500,200,580,260)", "CD(7)", "CN(7:Trans13,71)",
                                  "PO(71,10,10)", "CD(0)"}),
                  std::vector<OSErr>(6, noErr))
            << take_console();
        ASSERT_EQ(FlEnregistrer(FiGetFile(m), m), 1) << take_console();
        close_all_documents();
        take_console();
    }
    const std::vector<std::string> again = seen("model");
    EXPECT_EQ(without(again, {"#7 ", "7/"}), kept);
    const std::vector<std::string> seven = without(again, {"#1 ", "#3 ", "3/"});
    ASSERT_EQ(seven.size(), 2u) << joined_lines(again);
    EXPECT_EQ(seven[0].compare(0, 14, "#7 class 7 Box"), 0) << seven[0];
    EXPECT_EQ(seven[1].compare(0, 19, "7/#71 class 1 Trans"), 0) << seven[1];
}

/* A page opened and changed is saved with its change; the pages below it
 * that were not opened come along unchanged. */
TEST_F(SavePages, APageOpenedAndChangedIsSavedWithItsChange)
{
    const std::vector<std::string> built = build_model();
    std::vector<std::string> changed;
    {
        MContext c;
        Fichier *m = volume_.open_model(&c, "model");
        ASSERT_NE(m, nullptr) << take_console();
        open_path(m, {3});
        ASSERT_EQ(send_lines(&c, {"CD(3)", "CN(7:Place12,15)", "CT(4:name,15,3:new)", "PO(15,80,80)", "SU(12)",
                                  "CD(0)"}),
                  std::vector<OSErr>(6, noErr))
            << take_console();
        changed = describe(FiGetMainPage(m));
        ASSERT_TRUE(std::any_of(changed.begin(), changed.end(),
                                [](const std::string &l) { return l.compare(0, 6, "3/#15 ") == 0; }));
        ASSERT_EQ(FlEnregistrer(FiGetFile(m), m), 1) << take_console();
        close_all_documents();
        take_console();
    }
    /* In memory: the main page and page 2; on disk: the pages below box 20
     * and those of boxes 5 and 6. */
    std::vector<std::string> expected = changed;
    for (const std::string &l : built)
        for (const char *disk : {"3/20/", "5/", "6/"})
            if (l.compare(0, std::strlen(disk), disk) == 0)
                expected.push_back(l);
    const std::vector<std::string> after = seen("model");
    EXPECT_EQ(sorted(after), sorted(expected));
    EXPECT_EQ(without(after, {"3/#15 "}), without(built, {"3/#12 "}));
}

/* A box as the user makes it on the main page: the creation tool's fresh
 * identifier and insertion, then a double-click that opens it, which
 * numbers its new page; a node is put inside. The box's identifier. */
UInt32 user_box(Fichier *m, MContext *c, UInt32 node, const std::function<std::string()> &console)
{
    Feuille *main_page = FiGetMainPage(m);
    Fenetre *view = FeGetLastSelectedFenetre(main_page);
    Str255 name = {3, 'B', 'o', 'x'};
    TypeObjet *type = CfGetNamedTypeObjet(name, FeGetListeTypeObjet(main_page));
    EXPECT_NE(view, nullptr);
    EXPECT_NE(type, nullptr);
    if (!view || !type)
        return 0;
    const UInt32 ident = ObGetNextIdent(main_page, type);
    Objet box = NoCreerObjet(type, ident, Point{200, static_cast<SInt16>(40 + 10 * (node % 50))});
    EXPECT_NE(box, nullptr);
    if (!box)
        return 0;
    FnPasseObjet(view, box, kFeInsere);
    HiOpenObject(box, 1);
    EXPECT_NE(ObGetFeuille(box), nullptr) << console();
    const std::string n = std::to_string(node);
    EXPECT_EQ(send_lines(c, {"CD(" + std::to_string(ident) + ")", "CN(7:Place12," + n + ")",
                             "PO(" + n + ",10,10)", "CD(0)"}),
              std::vector<OSErr>(4, noErr))
        << console();
    return ident;
}

/* The description's lines of the page of one box ("3/..."). */
std::vector<std::string> inside(const std::vector<std::string> &lines, UInt32 box)
{
    const std::string prefix = std::to_string(box) + "/";
    std::vector<std::string> out;
    for (const std::string &l : lines)
        if (l.compare(0, prefix.size(), prefix) == 0)
            out.push_back(l);
    return out;
}

/* Page numbers that arrive with boxes, from the platform or from a model
 * file, are taken by no box the user makes afterwards: box 3 owns page 7,
 * box 4 names page 9 without a stored page, and eight boxes made by the
 * user keep pages of their own through a save and a new session. */
TEST_F(SavePages, PagesGivenWithBoxesAreNeverGivenToABoxMadeLater)
{
    const std::vector<std::string> given = {
        "CB(3:Box,3,-7)", "PO(-1,3,10,200,90,260)", "CD(3)", "CN(7:Place12,31)", "PO(31,10,10)", "CD(0)",
        "CB(3:Box,4,-9)", "PO(-1,4,110,200,190,260)",
    };
    const struct {
        const char *what;
        bool from_file; /* the boxes were read from the model file */
    } cases[] = {
        {"received from the platform in this session", false},
        {"read from the model file", true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        MContext c;
        Fichier *m = volume_.new_model(&c);
        ASSERT_NE(m, nullptr) << take_console();
        ASSERT_EQ(send_lines(&c, given), std::vector<OSErr>(given.size(), noErr)) << take_console();
        if (k.from_file) {
            ASSERT_TRUE(volume_.save_as(m, "model")) << take_console();
            close_all_documents();
            take_console();
            m = volume_.open_model(&c, "model");
            ASSERT_NE(m, nullptr) << take_console();
        }
        std::vector<UInt32> made;
        std::set<UInt16> pages = {1, 7, 9};
        for (UInt32 node = 101; node <= 108; node++) {
            const UInt32 box = user_box(m, &c, node, [this] { return take_console(); });
            ASSERT_NE(box, 0u);
            made.push_back(box);
            Feuille *page = ObGetFeuille(FeGetObjet(FiGetMainPage(m), box));
            ASSERT_NE(page, nullptr);
            EXPECT_TRUE(pages.insert(FeGetNoPage(page)).second)
                << "box " << box << " was given page " << FeGetNoPage(page) << ", already used";
        }
        if (k.from_file) {
            ASSERT_EQ(FlEnregistrer(FiGetFile(m), m), 1) << take_console();
        } else {
            ASSERT_TRUE(volume_.save_as(m, "model")) << take_console();
        }
        close_all_documents();
        take_console();

        const Stored s = stored(volume_, "model");
        for (UInt16 page : pages)
            if (page != 1 && page != 9) {
                EXPECT_EQ(s.resources.count({"Enon", 128 + page}), 1u) << "page " << page;
            }
        const std::vector<std::string> after = seen("model");
        const std::vector<std::string> three = inside(after, 3);
        ASSERT_EQ(three.size(), 1u) << joined_lines(after);
        EXPECT_EQ(three[0].compare(0, 8, "3/#31 cl"), 0) << three[0];
        EXPECT_EQ(inside(after, 4), std::vector<std::string>{}) << "box 4's page was never given anything";
        for (std::size_t i = 0; i < made.size(); i++) {
            const std::vector<std::string> own = inside(after, made[i]);
            const std::string node = std::to_string(made[i]) + "/#" + std::to_string(101 + i) + " class 1";
            ASSERT_EQ(own.size(), 1u) << "box " << made[i] << "\n" << joined_lines(after);
            EXPECT_EQ(own[0].compare(0, node.size(), node), 0) << own[0];
        }
        FSSpec spec = volume_.spec("model");
        ASSERT_EQ(FSpDelete(&spec), noErr);
    }
}

/* A box line naming a page that another box of the document holds (its
 * page loaded or not), or the main page, or a page past the highest
 * number, is refused and changes nothing; a pasted box is a new box and
 * gets a new, empty page. */
TEST_F(SavePages, ABoxLineNamingAPageInUseIsRefused)
{
    MContext c;
    Fichier *m = volume_.new_model(&c);
    ASSERT_NE(m, nullptr) << take_console();
    ASSERT_EQ(send_lines(&c, {"CB(3:Box,3,-7)", "PO(-1,3,10,200,90,260)", "CD(3)", "CN(7:Place12,31)",
                              "PO(31,10,10)", "CB(3:Box,32,-8)", "CD(0)", "CB(3:Box,4,-9)"}),
              std::vector<OSErr>(8, noErr))
        << take_console();
    const std::vector<std::string> before = describe(FiGetMainPage(m));
    const struct {
        const char *line;
        const char *message;
    } refused[] = {
        {"CB(3:Box,5,7)", "Cc CB:page already used"},       /* box 3's page, loaded */
        {"CB(3:Box,5,-7)", "Cc CB:page already used"},
        {"CB(3:Box,5,-9)", "Cc CB:page already used"},      /* box 4's, not loaded */
        {"CB(3:Box,5,-8)", "Cc CB:page already used"},      /* box 32's, inside box 3 */
        {"CB(3:Box,5,1)", "Cc CB:page already used"},       /* the main page */
        {"CB(3:Box,5,32640)", "Cc CB:invalid page number"}, /* its resources' id would not fit */
        {"CB(3:Box,5,-32768)", "Cc CB:invalid page number"},
    };
    for (const auto &k : refused) {
        SCOPED_TRACE(k.line);
        take_console();
        EXPECT_EQ(send_lines(&c, {k.line}), std::vector<OSErr>{-50});
        EXPECT_NE(take_console().find(k.message), std::string::npos);
        EXPECT_EQ(describe(FiGetMainPage(m)), before);
    }
    /* Inside box 3, its own box 32 keeps page 8 to itself as well. */
    EXPECT_EQ(send_lines(&c, {"CD(3)", "CB(3:Box,33,8)", "CD(0)"}), (std::vector<OSErr>{noErr, -50, noErr}));
    EXPECT_EQ(describe(FiGetMainPage(m)), before);
    /* A copy of box 3 pasted into the same model: the paste gives it an
     * identifier of its own, the first one free. */
    g_CommandFrom = kFromPaste;
    const char paste[] = "CB(3:Box,8,-7)";
    std::vector<char> line(paste, paste + sizeof paste - 1);
    const OSErr pasted = DaReceptionMessage(&c, line.data(), static_cast<SInt32>(line.size()));
    g_CommandFrom = kFromUser;
    ASSERT_EQ(pasted, noErr) << take_console();
    UInt32 ident = 0;
    for (const std::string &l : describe(FiGetMainPage(m)))
        if (std::find(before.begin(), before.end(), l) == before.end() && l.find(" class 7 Box") != std::string::npos)
            ident = static_cast<UInt32>(std::stoul(l.substr(1)));
    ASSERT_NE(ident, 0u) << "the pasted box";
    EXPECT_EQ(FeGetObjet(FiGetMainPage(m), 8), nullptr) << "not the copied box's identifier";
    Objet copy = FeGetObjet(FiGetMainPage(m), ident);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(NoGetPageNumberTemp(copy), 0) << "a new page, not box 3's";
    const std::string open = "CD(" + std::to_string(ident) + ")";
    EXPECT_EQ(send_lines(&c, {open, "CD(0)"}), std::vector<OSErr>(2, noErr)) << take_console();
    ASSERT_NE(ObGetFeuille(copy), nullptr);
    EXPECT_EQ(inside(describe(FiGetMainPage(m)), ident), std::vector<std::string>{});
    EXPECT_NE(FeGetNoPage(ObGetFeuille(copy)), 7);

    /* The highest page is accepted and raises the counter to it; a box
     * made after it finds no number left and gets no page. */
    EXPECT_EQ(send_lines(&c, {"CB(3:Box,6,-32639)"}), std::vector<OSErr>{noErr}) << take_console();
    EXPECT_EQ(m->dernierePage, 32639);
    take_console();
    EXPECT_EQ(send_lines(&c, {"CB(3:Box,9,0)", "CD(9)"}), (std::vector<OSErr>{noErr, -50}));
    EXPECT_NE(take_console().find("Fi CreerRacine:no page number left"), std::string::npos);
    EXPECT_EQ(ObGetFeuille(FeGetObjet(FiGetMainPage(m), 9)), nullptr);
    EXPECT_EQ(m->dernierePage, 32639);
    close_all_documents();
    take_console();
}

/* The former file removed behind the program's back: its pages are gone
 * with it, and the save still writes what is in memory, saying so. */
TEST_F(SavePages, AFormerFileRemovedMeanwhileStillTakesTheModelInMemory)
{
    const std::vector<std::string> built = build_model();
    MContext c;
    Fichier *m = volume_.open_model(&c, "model");
    ASSERT_NE(m, nullptr) << take_console();
    open_path(m, {5});
    FSSpec s = volume_.spec("model");
    ASSERT_EQ(FSpDelete(&s), noErr);
    take_console();
    ASSERT_EQ(FlEnregistrer(FiGetFile(m), m), 1) << take_console();
    EXPECT_NE(take_console().find("Fl SaveFile:the former file's pages cannot be read, they are not saved = -43"),
              std::string::npos);
    close_all_documents();
    take_console();
    const Stored after = stored(volume_, "model");
    EXPECT_EQ(page_of(after, 5)["Enon"], "CN(7:Place12,51)\rPO(51,10,10)\r") << "the page in memory is written";
    for (int page : {2, 3, 4, 6})
        EXPECT_EQ(page_of(after, page), (std::map<std::string, std::string>{})) << page;
    const std::vector<std::string> again = seen("model");
    EXPECT_EQ(without(again, {"3/", "6/"}), without(built, {"3/", "6/"}));
}

/* The process killed at every step of a save of a model whose boxes were
 * not opened: a fresh mount finds the former model with all its pages, or
 * the new one with all its pages, and no temporary file. */
/* The editor runs in the children only: each opens its own connection to
 * the display, as each run of the program does. */
class SavePagesKilled : public SavePages {
protected:
    bool editor_here() const override { return false; }
};

TEST_F(SavePagesKilled, ASaveKilledAtAnyStepLeavesTheFormerModelWholeWithAllItsPages)
{
    const std::string report = volume_.path("../report");
    volume_.unmount();
    ASSERT_EQ(in_child([&] {
                  if (!start_editor() || !volume_.mount())
                      return 1;
                  write_file(report, joined_lines(build_model()));
                  return 0;
              }),
              0);
    const std::string built_text = read_file(report);
    auto seen_by_a_fresh_mount = [&]() {
        EXPECT_EQ(in_child([&] {
                      if (!start_editor() || !volume_.mount())
                          return 1;
                      std::string out = joined_lines(seen("model"));
                      for (const auto &[name, what] : snapshot(volume_.folder()))
                          if (name.find(" saving ") != std::string::npos || name.find(".%lorvo-") != std::string::npos)
                              out += "temporary left: " + name + "\n";
                      write_file(report, out);
                      return 0;
                  }),
                  0);
        return read_file(report);
    };
    /* The reopened model gains a node on its main page, nothing else. */
    auto save = [&](int step, bool with_exchange) {
        return in_child([&] {
            if (!start_editor() || !volume_.mount())
                return 1;
            MContext c;
            Fichier *m = volume_.open_model(&c, "model");
            if (!m || send_lines(&c, {"CN(7:Place12,90)", "PO(90,200,20)"}) != std::vector<OSErr>(2, noErr))
                return 2;
            if (step)
                stop_at(step, with_exchange);
            return FlEnregistrer(FiGetFile(m), m) == 1 ? 0 : 3;
        });
    };
    const Tree initial = snapshot(volume_.folder());
    const std::string old_model = seen_by_a_fresh_mount();
    ASSERT_EQ(old_model, built_text);
    ASSERT_EQ(save(0, true), 0);
    const std::string new_model = seen_by_a_fresh_mount();
    /* The new node is the last object of the main page, after the boxes'
     * pages. */
    const std::size_t node = new_model.rfind("\n#90 ");
    ASSERT_NE(node, std::string::npos) << new_model;
    ASSERT_EQ(new_model, old_model + new_model.substr(node + 1)) << "the new model keeps every page";

    for (bool with_exchange : {true, false}) {
        SCOPED_TRACE(with_exchange ? "with the system's exchange" : "with renames");
        bool finished = false;
        int steps = 0;
        for (int step = 1; step < 400 && !finished; ++step) {
            SCOPED_TRACE(step);
            restore(volume_.folder(), initial);
            const int status = save(step, with_exchange);
            ASSERT_TRUE(status == 42 || status == 0) << status;
            finished = status == 0;
            steps = step;
            const std::string after = seen_by_a_fresh_mount();
            EXPECT_TRUE(after == old_model || after == new_model) << after;
            if (finished) {
                EXPECT_EQ(after, new_model);
            }
        }
        EXPECT_TRUE(finished);
        EXPECT_GT(steps, 3) << "the save was cut at several steps";
    }
    restore(volume_.folder(), initial);
    ASSERT_TRUE(volume_.mount());
}

} // namespace
} // namespace lorvo_test
