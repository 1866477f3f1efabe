/* The model as command lines, read through the whole reception chain into
 * the sheet of a real document shown in its graph window (nodes, boxes,
 * ports, arcs, bend points and labels) and written back by the writers:
 * round trips through new documents and through model files saved and
 * opened again, refused lines, position commands, and the model requests
 * answered to a scripted peer. The chain, the documents, the model files,
 * the text tool, the paste and the results protocol are the editor's
 * own; a spy notes the arcs sent to the router and runs it. */
#include "tests/model/formalism_test_support.h"
#include "tests/protocol/linked_document.h"
#include "tests/protocol/model_lines.h"
#include "tests/protocol/model_session.h"
#include "tests/shell/graph_document.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/hierarchie.h"
#include "editor/model/hooks.h"
#include "editor/model/modelfile.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "editor/model/projet.h"
#include "editor/model/texttool.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/resultats.h"
#include "editor/protocol/services.h"
#include "editor/protocol/questions.h"
#include "editor/shell/shell.h"
#include "editor/shell/clipboard.h"

#include "tests/common/hook_spy.h"
#include "tests/common/test_support.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/print/device.h"
#include "toolbox/ui/standard_file.h"
#include "toolbox/ui/window.h"

#include <mac/Files.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

/* The arcs the router is asked to route, noted before the router runs. */
std::vector<UInt32> g_routed;

namespace {

void (*g_rt1_passed_on)(Objet);

void spy_Rt1Routage(Objet arc)
{
    g_routed.push_back(ObGetIdent(arc));
    lorvo_test::pass_on(g_rt1_passed_on, arc);
}

[[maybe_unused]] const bool g_rt1_spy = lorvo_test::install_when_tests_start(
    [] { lorvo_test::spy_on(gModelHooks.Rt1Routage, spy_Rt1Routage, g_rt1_passed_on); });

} // namespace

namespace lorvo_test {
namespace {

class ModelTextModel : public LinkedDocument {
protected:
    void SetUp() override
    {
        LinkedDocument::SetUp();
        if (HasFatalFailure())
            return;
        node_ = type(CfCreerTypeObjetNC(kCfNoeud, 1, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Place", 0);
        CfSetTaille(node_, Point{40, 60});
        CfSetCentre(node_, Point{20, 30});
        box_ = type(CfCreerTypeObjetNC(kCfBoite, 2, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Box", 0);
        CfSetTaille(box_, Point{50, 80});
        port_ = plain(CfCreerTypeObjetNC(kCfPort, 3, 3, 0, 1, 2, 0, 0, 0, 2, 2, 2, 2), "Port");
        CfSetTaille(port_, Point{8, 8});
        pi_ = plain(CfCreerTypeObjetNC(kCfPI, 4, 1, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Bend");
        CfSetTaille(pi_, Point{4, 4});
        CfSetCentre(pi_, Point{2, 2});
        arc_ = plain(CfCreerTypeObjetCO(5, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0), "Arc");
        trans_ = type(CfCreerTypeObjetNC(kCfNoeud, 6, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Trans", 0);
        for (TypeObjet *t : {node_, box_, port_, arc_, trans_}) {
            attribute(t, "name", kAtNomi | kAtASauvegarder | kAtTransmit, nullptr);
            attribute(t, "comment", kAtCommentaire | kAtASauvegarder | kAtTransmit, nullptr);
        }
        /* The text tool's measuring port, which labels are measured in,
         * made as start-up makes it. */
        TtInit();
        ASSERT_NO_FATAL_FAILURE(open_document());
        g_ToFile = 0;
        g_CommandFrom = kFromFile;
        lines_.clear();
        (void)take_console();
    }
    void TearDown() override
    {
        g_CommandFrom = kFromUser;
        g_ToFile = 0;
        if (session_) {
            Liste *l = PjGetCurrentTeteQuestion();
            QuDisconnect(l);
            QuFree(l);
            ReDisposeResultFromFichier(nullptr, fichier_, 0);
        }
        /* The first document's sheet owns the formalism; the others only
         * share it. */
        for (Fichier *f : others_) {
            if (Feuille *s = FiGetMainPage(f))
                s->formalism = nullptr;
            close_graph_document(f);
        }
        others_.clear();
        LinkedDocument::TearDown();
    }
    /* The platform's session of the document opened as the platform
     * opens it, so that it can declare questions whose answers come back
     * into the document. */
    void open_session()
    {
        SqEnvironInit();
        MDInit();
        ASSERT_NO_FATAL_FAILURE(open_model_session(fichier_, [this](const std::string &l) {
            g_CommandFrom = kFromPlatform;
            return line(l);
        })) << take_console();
        session_ = true;
    }
    /* A type drawn by its class's own procedure (arcs and bend points
     * have no box shape), in the palette's group. */
    TypeObjet *plain(TypeObjet *t, const std::string &name)
    {
        EXPECT_NE(t, nullptr);
        CfSetNomType(t, PStr(name));
        CfSetNomExterneType(t, PStr(name));
        CfCreerCaract(t, Point{0, 0}, Point{0, 0}, CfCreerMiseValeur(), CfCreerMiseValeur(), nullptr);
        MFAttachToGroup(formalism_, t, 0);
        return t;
    }
    /* The line through the chain into the current document, from where
     * g_CommandFrom says. */
    OSErr line(const std::string &l)
    {
        std::vector<char> exact(l.begin(), l.end());
        return DaReceptionMessage(current_, exact.data(), static_cast<SInt32>(exact.size()));
    }
    void read_all(const std::vector<std::string> &lines)
    {
        for (const std::string &l : lines)
            EXPECT_EQ(line(l), noErr) << l << "\n" << take_console();
    }
    /* Connected to the platform, the lines read as a file's, then lines
     * taken as the platform's, with nothing sent or shown before. */
    void serve_after_reading(const std::vector<std::string> &lines)
    {
        ASSERT_NO_FATAL_FAILURE(connect_peer());
        g_CommandFrom = kFromFile;
        read_all(lines);
        (void)sent();
        take_console();
        g_CommandFrom = kFromPlatform;
    }
    static void writer(MContext *, const char *texte, SInt32 longueur)
    {
        lines_.emplace_back(texte, static_cast<std::size_t>(longueur));
    }
    std::vector<std::string> take_lines()
    {
        std::vector<std::string> r;
        r.swap(lines_);
        return r;
    }
    /* Error messages of the console since the last take, without "### ". */
    std::vector<std::string> take_errors() { return errors_of(take_messages()); }
    /* The file form of the sheet's own page, as the writers give it. */
    std::vector<std::string> emit(Feuille *s, bool positions = true)
    {
        take_lines();
        g_ToFile = 1;
        EXPECT_EQ(PrTransObjets(current_, writer, s, positions), noErr);
        g_ToFile = 0;
        return take_lines();
    }
    /* A new document of the formalism, shown in a window of its own as a
     * model file's reading shows it, its context the current one; its
     * sheet, or null. */
    Feuille *open_new_document(const std::string &name)
    {
        auto context = std::make_unique<MContext>();
        Fichier *f = nullptr;
        Fenetre *v = nullptr;
        Feuille *s = nullptr;
        open_graph_document(formalism_, &f, context.get(), &v, &s, name + std::to_string(others_.size()));
        if (f)
            others_.push_back(f);
        if (!s)
            return nullptr;
        FiFinRoutage(f, s);
        /* The window line was no model file's: the note of it is the
         * opening's, as for the first document. */
        (void)take_console();
        current_ = context.get();
        contexts_.push_back(std::move(context));
        return s;
    }
    /* The lines read into a new document of the formalism, shown in a
     * window of its own as a model file's reading shows it; its sheet. */
    Feuille *read_into_new_document(const std::vector<std::string> &lines)
    {
        Feuille *s = open_new_document("Copy");
        if (!s)
            return nullptr;
        const UInt8 from = g_CommandFrom;
        g_CommandFrom = kFromFile;
        read_all(lines);
        g_CommandFrom = from;
        (void)FnFinLectureFichier(1);
        return s;
    }
    std::string text_of(Objet o, const char *attribute)
    {
        for (void *p : list_elements(ObGetListText(o))) {
            Objet t = static_cast<Objet>(p);
            Str255 n;
            AtGetNomAttribut(n, ObTEGetAttribT(t));
            if (from_pstr(n) == attribute)
                return ObTEGetLib(t);
        }
        return "<none>";
    }

    TypeObjet *node_ = nullptr, *box_ = nullptr, *port_ = nullptr, *pi_ = nullptr, *arc_ = nullptr,
              *trans_ = nullptr;
    MContext *current_ = &contexte_;
    bool session_ = false;
    std::vector<Fichier *> others_;
    std::vector<std::unique_ptr<MContext>> contexts_;
    static std::vector<std::string> lines_;
};

std::vector<std::string> ModelTextModel::lines_;

TEST_F(ModelTextModel, ReadingBuildsNodesArcsTextsBoxesAndPositions)
{
    read_all(kMainPageLines);
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
    Objet n1 = object(1), a5 = object(5), a6 = object(6), a7 = object(7), b3 = object(3), p4 = object(4);
    ASSERT_TRUE(n1 && a5 && a6 && a7 && b3 && p4);
    EXPECT_EQ(text_of(n1, "name"), "one\rtwo\rthree");
    EXPECT_EQ(text_of(n1, "comment"), "hello");
    Point p;
    ObGetPos(&p, n1);
    EXPECT_EQ(p.h, 100);
    EXPECT_EQ(p.v, 50);
    Rect r;
    ObGetRect(&r, b3);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 200);
    EXPECT_EQ(r.right, 120);
    EXPECT_EQ(r.bottom, 260);
    EXPECT_TRUE(ObIsArc(a5));
    EXPECT_EQ(list_elements(reinterpret_cast<Noeud *>(*b3)->ports).size(), 1u);
    EXPECT_TRUE(ObTexte(ArGetObjArrivee(a6))) << "the long form ends at the name of node 1";
    EXPECT_EQ(ObTEGetObjet(ArGetObjArrivee(a6)), n1);
    EXPECT_EQ(ArGetLigneArr(a6), 2);
    EXPECT_TRUE(ObTexte(ArGetObjDepart(a7)));
    EXPECT_EQ(ArGetObjArrivee(a7), object(3));
    std::vector<Objet> pis;
    ArParcoursPI(a5, [](void *d, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                        std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
        reinterpret_cast<std::vector<Objet> *>(v)->push_back(static_cast<Objet>(d));
        return 0;
    }, reinterpret_cast<std::intptr_t>(&pis));
    ASSERT_EQ(pis.size(), 2u);
    EXPECT_EQ(ObPIGetArrondi(pis[1]) == 4 || ObPIGetArrondi(pis[0]) == 4, true);
    EXPECT_EQ(feuille_->dernierIdent, 7u);
}

TEST_F(ModelTextModel, APageRoundTripsThroughNewDocuments)
{
    read_all(kMainPageLines);
    ASSERT_EQ(take_errors(), std::vector<std::string>{});
    std::vector<std::vector<std::string>> pages;
    Feuille *current = feuille_;
    for (int round = 0; round < 3; round++) {
        pages.push_back(emit(current));
        if (round < 2) {
            current = read_into_new_document(pages.back());
            ASSERT_NE(current, nullptr);
        }
        ASSERT_EQ(take_errors(), std::vector<std::string>{}) << "round " << round;
    }
    EXPECT_EQ(sorted_lines(pages[0]), sorted_lines(pages[1])) << "the first and second writings hold the same lines";
    EXPECT_EQ(pages[1], pages[2]) << "from the second writing on, byte for byte";
    /* The written lines hold every kind. */
    for (const std::string &expected : kMainPageWritten)
        EXPECT_NE(std::find(pages[0].begin(), pages[0].end(), expected), pages[0].end()) << expected;
}

TEST_F(ModelTextModel, OneReadReversesEachClassListAndTheWritersWalkFromTheOldest)
{
    read_all({"CN(5:Place,1)", "CN(5:Place,2)", "CN(5:Place,3)"});
    std::vector<UInt32> ids;
    for (void *p : list_elements(feuille_->noeuds))
        ids.push_back(ObGetIdent(static_cast<Objet>(p)));
    EXPECT_EQ(ids, (std::vector<UInt32>{3, 2, 1})) << "each read object goes to the front";
    const std::vector<std::string> first = emit(feuille_, false);
    EXPECT_EQ(first, (std::vector<std::string>{"CN(5:Place,1)", "CN(5:Place,2)", "CN(5:Place,3)"}));
    Feuille *again = read_into_new_document(first);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(emit(again, false), first);
}

TEST_F(ModelTextModel, ALineOverTheLimitIsRefusedNamingItsObjectAndTheSaveFails)
{
    /* The reader takes no text that the writer could not write... */
    const std::string longue = "CT(4:name,2,240:" + std::string(240, 'y') + ")";
    read_all({"CN(5:Place,1)", "CN(5:Place,2)", "CT(4:name,2,1:y)"});
    EXPECT_EQ(line(longue), -50);
    const std::vector<std::string> refus = take_errors();
    ASSERT_FALSE(refus.empty());
    EXPECT_EQ(refus[0], "Cc CT:text too long to be saved, refused");
    /* ... and the writer still refuses a line over the limit, whatever
     * made the text so long. */
    ObTESetLib(static_cast<Objet>(list_elements(ObGetListText(object(2))).at(0)), std::string(240, 'y').c_str());
    take_lines();
    g_ToFile = 1;
    EXPECT_NE(PrTransObjets(&contexte_, writer, feuille_, false), noErr);
    g_ToFile = 0;
    EXPECT_EQ(take_lines(), (std::vector<std::string>{"CN(5:Place,1)", "CN(5:Place,2)"}))
        << "the text is not cut";
    EXPECT_EQ(take_errors(),
              std::vector<std::string>{"Pr SaveInResource:line longer than 255 characters refused, object 2"});
    /* The next write is not marked failed by the last one. */
    read_all({"SU(2)"});
    EXPECT_EQ(PrTransObjets(&contexte_, writer, feuille_, false), noErr);
}

TEST_F(ModelTextModel, MultiLineCodesAndTheirPlatformForm)
{
    read_all({"CN(5:Place,1)", "CM(4:name,1,1,0,1:a)", "CM(4:name,1,2,3,1:b)"});
    Objet n = object(1);
    ObTESetLib(static_cast<Objet>(list_elements(ObGetListText(n)).at(0)), "a\rb\r");
    EXPECT_EQ(emit(feuille_, false),
              (std::vector<std::string>{"CN(5:Place,1)", "CM(4:name,1,1,-4,1:a)", "CM(4:name,1,2,3,1:b)"}));
}

TEST_F(ModelTextModel, RefusedLinesLeaveTheModelUnchangedAndLaterLinesWork)
{
    read_all({"CN(5:Place,1)", "CN(5:Place,2)"});
    take_errors();
    const std::vector<std::string> before = emit(feuille_);
    struct Case {
        const char *line;
        const char *error;
    } cases[] = {
        {"CN(7:Nowhere,3)", "CN:type non reconnu"},
        {"CN(3:Arc,3)", "CN:type non reconnu"},
        {"CN(5:Place,1)", "CN:identifier already used"},
        {"CA(3:Arc,5,1,9)", "CA:end Object unknown"},
        {"CA(3:Arc,5,9,1)", "CA:begin Object unknown"},
        {"CA(5:Place,5,1,2)", "CA:unknown type"},
        /* The arc's own identifier is refused only once both ends are
         * found, whatever order the checks are made in. */
        {"CA(3:Arc,1,1,2)", "CA:identifier already used"},
        {"CA(3:Arc,99999,1,2)", "CA:invalid identifier"},
        {"CA(3:Arc,2,1,9)", "CA:end Object unknown"},
        {"CA(3:Arc,99999,9,2)", "CA:begin Object unknown"},
        {"CA(3:Arc,-2,5,1,7:missing,1,2,,)", "CA:begin attribut not defined for this object"},
        {"CA(3:Arc,-2,5,1,,,2,7:missing,1)", "CA:end attribut not defined for this object"},
        {"CT(4:name,9,1:x)", "Cc CT:object unknown"},
        {"CT(4:none,1,1:x)", "Cc CT:Unknown attribut for this objet"},
        {"CM(4:name,1,2,2,1:x)", "CM:hObjetTE has not been created"},
        {"CM(4:name,9,1,2,1:x)", "CM:object unknown"},
        {"XY(1,5:Place)", "XY:this will make no change !"},
        {"XY(1,3:Arc)", "XY:type non reconnu"},
        {"XY(9,5:Trans)", "XY:object unknown"},
        {"SU(9)", "SU:Objet inconnu"},
        {"XA(9,4:name,1:x)", "XA:object unknown"},
        {"XA(1,4:none,1:x)", "XA:Unknown attribut for this objet"},
        {"DF(0,2,2)", "DF:Invalid syntaxEsthe parameter (valid is 1 or 3)"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(line(c.line), -50) << c.line;
        EXPECT_EQ(take_errors(), (std::vector<std::string>{c.error, c.line})) << c.line;
        EXPECT_EQ(emit(feuille_), before) << c.line << ": the model is as it was, positions included";
    }
    EXPECT_EQ(emit(feuille_, false), (std::vector<std::string>{"CN(5:Place,1)", "CN(5:Place,2)"}));
    /* An arc before its nodes is refused; once they exist the same line works. */
    EXPECT_EQ(line("CA(3:Arc,5,1,3)"), -50);
    read_all({"CN(5:Place,3)", "CA(3:Arc,5,1,3)"});
    EXPECT_TRUE(ObIsArc(object(5)));
}

/* What reading lines into a new document leaves: each line's result, the
 * console's messages, the model as the writers give it and the objects
 * that hold a list of points. */
struct Lecture {
    std::vector<OSErr> results;
    std::string console;
    std::vector<std::string> model;
    std::vector<UInt32> joined;
    bool operator==(const Lecture &) const = default;
};

/* Lines announced ahead, as a model file's reader announces them, are read
 * exactly as the same lines handed one by one: whatever the lines to come
 * hold, an announcement changes nothing, prints nothing and reads nothing
 * past its line. */
TEST_F(ModelTextModel, LinesAnnouncedAheadAreReadExactlyAsLinesHandedOneByOne)
{
    /* Into a new document; each line in a block of its own size. */
    auto read = [this](const std::vector<std::string> &lines, bool ahead) {
        Lecture r;
        Feuille *s = open_new_document("Ahead");
        if (!s)
            return r;
        std::vector<std::vector<char>> exact;
        for (const std::string &l : lines)
            exact.emplace_back(l.begin(), l.end());
        g_CommandFrom = kFromFile;
        std::size_t announced = 0;
        for (std::size_t i = 0; i < exact.size(); i++) {
            for (; ahead && announced < exact.size() && announced <= i + kDaLignesAnnoncees; announced++)
                DaAnnonceLigne(current_, exact[announced].data(), static_cast<SInt32>(exact[announced].size()));
            r.results.push_back(DaReceptionMessage(current_, exact[i].data(), static_cast<SInt32>(exact[i].size())));
        }
        (void)FnFinLectureFichier(1);
        r.console = take_console();
        r.model = emit(s, false);
        for (UInt32 id = 1; id < 100; id++)
            if (Objet o = FeGetObjet(s, id))
                if (ObGetListePtcLue(o))
                    r.joined.push_back(id);
        return r;
    };
    const std::vector<std::string> nodes = {"CN(5:Place,1)", "CN(5:Place,2)", "CN(5:Place,3)", "CN(5:Place,4)",
                                            "CN(5:Place,5)"};
    struct Case {
        const char *what;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"arcs between lines that are not arcs",
         {"CA(3:Arc,10,1,2)", "// a comment", "CT(4:name,1,5:hello)", "CA(3:Arc,11,2,3)", "--", "CN(5:Place,6)",
          "CA(3:Arc,12,6,1)", "PO(1,40,30)", "CA(3:Arc,13,3,3)"}},
        {"malformed and truncated arcs",
         {"CA(3:Arc,10,1", "CA(3:Arc,10,1,2", "CA(3:Ar", "CA(", "CA", "C", "", "CA(9:Arc,10,1,2)",
          "CA(3:Arc,10,1,2)x", "CA(3:Arc,10,99999999999,2)", "CA(3:Arc,10,4294967297,2)", "CA(3:Arc,10,-1,2)",
          "CA(0:,10,1,2)", "CA(3:Arc,,1,2)", "CA(3:Arc,10,1,,2)", "CA(3:Arc,10,1,2,3)", "CA(300:Arc,10,1,2)",
          "CA(3:Arc,-2,11,1,,,2,,)", "CA(5:Place,10,4,5)", "CA(3:Arc,1,4,5)", "CA(3:Arc,12,1,2)"}},
        {"arcs naming ends not yet made",
         {"CA(3:Arc,10,1,7)", "CN(5:Place,7)", "CA(3:Arc,11,7,1)", "CN(5:Place,8)", "CA(3:Arc,12,8,7)",
          "CA(3:Arc,13,9,8)", "CN(5:Place,9)"}},
        {"arcs naming ends released in between",
         {"CA(3:Arc,10,1,2)", "CA(3:Arc,11,2,3)", "SU(2)", "CN(5:Place,20)", "CA(3:Arc,12,2,1)", "CA(3:Arc,13,1,3)",
          "SU(3)", "SU(1)", "CA(3:Arc,14,3,4)", "CA(3:Arc,15,4,1)", "CA(3:Arc,16,4,5)"}},
        {"arcs naming arcs and themselves",
         {"CA(3:Arc,10,1,2)", "CA(3:Arc,11,10,2)", "CA(3:Arc,12,1,10)", "CA(3:Arc,13,13,1)", "CA(3:Arc,14,4,4)"}},
        {"an arc on the last line", {"CA(3:Arc,10,4,5)"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = nodes;
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        const Lecture one = read(lines, false);
        const Lecture ahead = read(lines, true);
        ASSERT_EQ(one.results.size(), lines.size());
        EXPECT_EQ(ahead.results, one.results);
        EXPECT_EQ(ahead.console, one.console);
        EXPECT_EQ(ahead.model, one.model);
        EXPECT_EQ(ahead.joined, one.joined);
        EXPECT_FALSE(one.joined.empty()) << "the lines join objects";
    }
}

TEST_F(ModelTextModel, SecondStatementIsNotCreatedAndPastedNamesReachTheFirst)
{
    TypeObjet *st = type(CfCreerTypeObjetNC(kCfNoeud, 999, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Statement", 0);
    attribute(st, "text", kAtASauvegarder, nullptr);
    read_all({"CN(9:Statement,1)", "CN(9:Statement,2)"});
    EXPECT_EQ(object(2), nullptr);
    /* A paste names its objects by the numbers of the copy; the paste's
     * own map gives each one the number it takes in this sheet. */
    g_CommandFrom = kFromPaste;
    EXPECT_EQ(line("CN(9:Statement,50)"), noErr);
    EXPECT_EQ(DrGetIdent(50, feuille_), 1u) << "the pasted statement maps to the existing one";
    EXPECT_EQ(line("CT(4:text,50,3:abc)"), noErr);
    EXPECT_EQ(line("CT(4:text,50,3:def)"), noErr);
    g_CommandFrom = kFromFile;
    EXPECT_EQ(text_of(object(1), "text"), "def") << "a pasted statement text replaces the existing one";
    EXPECT_EQ(list_elements(ObGetListText(object(1))).size(), 1u);
    EXPECT_EQ(object(50), nullptr);
}

TEST_F(ModelTextModel, ChangeTypeDeleteAndAttributeChanges)
{
    read_all({"CN(5:Place,1)", "CT(4:name,1,1:n)", "CN(5:Place,2)", "CA(3:Arc,3,1,2)"});
    EXPECT_EQ(line("XY(1,5:Trans)"), noErr);
    EXPECT_EQ(ObGetTypeObjet(object(1)), trans_);
    EXPECT_EQ(text_of(object(1), "name"), "<none>") << "the texts of the old type are deleted";
    EXPECT_EQ(line("XA(1,4:name,2:nn)"), noErr);
    EXPECT_EQ(text_of(object(1), "name"), "nn");
    EXPECT_EQ(line("XA(1,4:name,2:mm)"), noErr);
    EXPECT_EQ(text_of(object(1), "name"), "mm");
    EXPECT_EQ(line("XA(1,4:name,0:)"), noErr);
    EXPECT_EQ(text_of(object(1), "name"), "<none>");
    /* Inside a set of results an attribute change is the result's to
     * keep, not the model's. */
    ASSERT_NO_FATAL_FAILURE(open_session());
    g_CommandFrom = kFromPlatform;
    read_all({"DQ()", "CQ(3:Svc,3,0)", "AQ(3:Svc,1:Q,1,3,0,1,1,,1)", "FQ()"});
    read_all({"RQ(3:Svc,1:Q,1)", "DE(1:A,1)"});
    EXPECT_EQ(line("XA(1,4:name,2:zz)"), noErr);
    EXPECT_EQ(text_of(object(1), "name"), "<none>") << "a recorded result line changes nothing";
    read_all({"FE()", "FR()"});
    EXPECT_EQ(line("XA(1,4:name,2:zz)"), noErr);
    EXPECT_EQ(text_of(object(1), "name"), "zz") << "after the results the same line changes the model";
    g_CommandFrom = kFromFile;
    EXPECT_EQ(line("SU(2)"), noErr);
    EXPECT_EQ(object(2), nullptr);
    EXPECT_EQ(object(3), nullptr) << "the arc goes with its node";
    EXPECT_EQ(line("WN(5:watch)"), noErr);
}

TEST_F(ModelTextModel, ModelRequestsAnswerTheirFramedLines)
{
    ASSERT_NO_FATAL_FAILURE(serve_after_reading({"CN(5:Place,1)"}));
    UInt32 queued0 = 0, sent0 = 0;
    CaGetStat(&queued0, &sent0);
    EXPECT_EQ(line("DF()"), noErr);
    UInt32 queued1 = 0, sent1 = 0;
    CaGetStat(&queued1, &sent1);
    EXPECT_EQ(queued1 - queued0, std::string("DB()CN(5:Place,1)FB()").size());
    EXPECT_EQ(sent(), (std::vector<std::string>{"DB()", "CN(5:Place,1)", "FB()"}));
    /* Esthetics 3: the page with its positions. */
    EXPECT_EQ(line("DF(0,1,3)"), noErr);
    Point at;
    ObGetPos(&at, object(1));
    EXPECT_EQ(sent(), (std::vector<std::string>{"DB()", "CN(5:Place,1)",
                                                "PO(1," + std::to_string(at.h) + "," + std::to_string(at.v) + ")",
                                                "FB()"}));
    /* A page this document never stored cannot be read: its frame is
     * still closed. */
    EXPECT_EQ(line("DF(0,6,1)"), -50);
    EXPECT_EQ(sent(), (std::vector<std::string>{"DB()", "FB()"}));
    EXPECT_EQ(line("DF(0,2,2)"), -50);
    EXPECT_EQ(sent(), std::vector<std::string>{}) << "a refused request sends nothing";
    /* SI reaches the deletion's own handler, which needs a destination
     * view: this context has none, so the line is refused. */
    MContext none{};
    std::string si = "SI(-1,-1)";
    EXPECT_EQ(DaReceptionMessage(&none, si.data(), static_cast<SInt32>(si.size())), -50);
}

/* Sent to the platform, an object's attribute that none of its labels
 * holds goes with its default; one a label holds goes only as that label,
 * and what one object's labels hold says nothing of the next object's. */
TEST_F(ModelTextModel, TheDefaultOfAnAttributeGoesOnlyForObjectsWithoutALabelOfIt)
{
    attribute(node_, "colour", kAtASauvegarder | kAtTransmit, "red");
    attribute(node_, "weight", kAtASauvegarder | kAtTransmit, "1");
    ASSERT_NO_FATAL_FAILURE(serve_after_reading(
        {"CN(5:Place,1)", "CT(6:colour,1,4:blue)", "CN(5:Place,2)", "CN(5:Place,3)", "CT(6:weight,3,1:5)"}));
    EXPECT_EQ(line("DF()"), noErr);
    EXPECT_EQ(sent(), (std::vector<std::string>{"DB()", "CN(5:Place,1)", "CT(6:colour,1,4:blue)", "CT(6:weight,1,1:1)",
                                                "CN(5:Place,2)", "CT(6:colour,2,3:red)", "CT(6:weight,2,1:1)",
                                                "CN(5:Place,3)", "CT(6:weight,3,1:5)", "CT(6:colour,3,3:red)", "FB()"}));
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
}

/* What a write learns of the types is not kept for the next write: a type
 * renamed and given a new attribute between two writes is written as it
 * is. */
TEST_F(ModelTextModel, EachWriteReadsTheTypesAsTheyAreThen)
{
    ASSERT_NO_FATAL_FAILURE(serve_after_reading({"CN(5:Place,1)", "CN(5:Place,2)"}));
    EXPECT_EQ(line("DF()"), noErr);
    EXPECT_EQ(sent(), (std::vector<std::string>{"DB()", "CN(5:Place,1)", "CN(5:Place,2)", "FB()"}));
    Str255 nom;
    nom[0] = 4;
    std::memcpy(nom + 1, "Spot", 4);
    CfSetNomType(node_, nom);
    attribute(node_, "colour", kAtASauvegarder | kAtTransmit, "red");
    EXPECT_EQ(line("DF()"), noErr);
    EXPECT_EQ(sent(), (std::vector<std::string>{"DB()", "CN(4:Spot,1)", "CT(6:colour,1,3:red)", "CN(4:Spot,2)",
                                                "CT(6:colour,2,3:red)", "FB()"}));
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
}

/* A sheet's write keeps what it learns of the types until it ends: an
 * object written alone right after it, its type renamed and given a new
 * attribute in between, is written as its type is then. */
TEST_F(ModelTextModel, AnObjectWrittenAloneAfterASheetReadsItsTypeAsItIsThen)
{
    ASSERT_NO_FATAL_FAILURE(serve_after_reading({"CN(5:Place,1)"}));
    EXPECT_EQ(line("DF()"), noErr);
    EXPECT_EQ(sent(), (std::vector<std::string>{"DB()", "CN(5:Place,1)", "FB()"}));
    Str255 nom;
    nom[0] = 4;
    std::memcpy(nom + 1, "Spot", 4);
    CfSetNomType(node_, nom);
    attribute(node_, "colour", kAtASauvegarder | kAtTransmit, "red");
    take_lines();
    EXPECT_EQ(PrGetVEKO(object(1), writer, false), noErr);
    EXPECT_EQ(take_lines(), (std::vector<std::string>{"CN(4:Spot,1)", "CT(6:colour,1,3:red)"}));
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
}

/* A write leaves on each attribute whether the last object of its type
 * written has a label of it, as the text tool leaves it for the object it
 * looks at. */
TEST_F(ModelTextModel, AWriteLeavesOnEachAttributeWhetherTheLastObjectWrittenHasALabelOfIt)
{
    AttributT *colour = attribute(node_, "colour", kAtASauvegarder | kAtTransmit, nullptr);
    ASSERT_NO_FATAL_FAILURE(serve_after_reading({"CN(5:Place,1)", "CN(5:Place,2)", "CT(6:colour,2,4:blue)"}));
    EXPECT_EQ(line("DF()"), noErr);
    EXPECT_EQ(sent(), (std::vector<std::string>{"DB()", "CN(5:Place,1)", "CN(5:Place,2)", "CT(6:colour,2,4:blue)",
                                                "FB()"}));
    EXPECT_EQ(AtGetDejaPris(colour), 1);
    g_CommandFrom = kFromFile;
    read_all({"CN(5:Place,3)"});
    (void)sent();
    g_CommandFrom = kFromPlatform;
    EXPECT_EQ(line("DF()"), noErr);
    EXPECT_EQ(sent().size(), 6u);
    EXPECT_EQ(AtGetDejaPris(colour), 0) << "the last object written has no label";
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
}

TEST_F(ModelTextModel, PositionCommands)
{
    read_all({"CN(5:Place,1)", "CT(4:name,1,1:n)", "CN(5:Place,2)", "CA(3:Arc,3,1,2)", "CT(4:name,3,1:a)"});
    Objet n = object(1);
    Objet label = static_cast<Objet>(list_elements(ObGetListText(n)).at(0));
    Point before, lp0;
    ObGetPos(&before, n);
    ObGetPos(&lp0, label);
    EXPECT_EQ(line("PO(1,200,100)"), noErr);
    Point after, lp1;
    ObGetPos(&after, n);
    ObGetPos(&lp1, label);
    EXPECT_EQ(after.h, 200);
    EXPECT_EQ(after.v, 100);
    EXPECT_EQ(lp1.h - lp0.h, 200 - before.h) << "the texts move by the same offset";
    EXPECT_EQ(lp1.v - lp0.v, 100 - before.v);
    Objet arcLabel = static_cast<Objet>(list_elements(ObGetListText(object(3))).at(0));
    EXPECT_EQ(ObTEGetToBeRouted(arcLabel), 1);
    EXPECT_EQ(line("PT(1,4:name,7,8)"), noErr);
    ObGetPos(&lp1, label);
    EXPECT_EQ(lp1.h, 7);
    EXPECT_EQ(lp1.v, 8);
    /* pO at the centre offset minus 30 lands at 0, 0. */
    EXPECT_EQ(line("pO(1,0,-10)"), noErr);
    ObGetPos(&after, n);
    EXPECT_EQ(after.h, 0);
    EXPECT_EQ(after.v, 0);
    EXPECT_EQ(line("PX(2,1)"), noErr);
    Point p2;
    ObGetPos(&p2, object(2));
    ObGetPos(&after, n);
    EXPECT_EQ(after.h, p2.h);
    EXPECT_EQ(after.v, p2.v);
    EXPECT_EQ(line("PI(3,50,60)"), noErr);
    EXPECT_TRUE(ArHasPI(object(3)));
    take_errors();
    /* Values outside the coordinate range, and unknown objects, are refused. */
    for (const char *bad : {"PO(1,40000,0)", "PO(1,0,-40000)", "PI(3,70000,0)", "PT(1,4:name,0,33000)",
                            "PO(9,1,1)", "PI(1,1,1)", "PT(1,4:none,1,1)"}) {
        ObGetPos(&before, n);
        EXPECT_EQ(line(bad), -50) << bad;
        ObGetPos(&after, n);
        EXPECT_EQ(after.h, before.h) << bad;
        EXPECT_EQ(after.v, before.v) << bad;
    }
}

TEST_F(ModelTextModel, PositionsOnALockedSheetDoNotLeaveTheSheet)
{
    read_all({"CN(5:Place,1)", "CN(5:Place,2)", "CA(3:Arc,3,1,2)"});
    /* Unlocked, a move routes the node's arc again. */
    g_routed.clear();
    EXPECT_EQ(line("PO(2,60,70)"), noErr);
    EXPECT_EQ(g_routed, std::vector<UInt32>{3});
    g_routed.clear();
    FiSetLock(fichier_, 1);
    EXPECT_EQ(line("PO(1,20,30)"), noErr);
    FiSetLock(fichier_, 0);
    Point p;
    ObGetPos(&p, object(1));
    EXPECT_EQ(p.h, 20);
    EXPECT_EQ(p.v, 30);
    EXPECT_EQ(g_routed, std::vector<UInt32>{}) << "arcs are not re-routed";
}

TEST_F(ModelTextModel, GeneratedModelOfTenThousandNodesAndTwentyThousandArcsRoundTrips)
{
    std::vector<std::string> lines;
    const int nodes = 10000, arcs = 20000;
    for (int i = 1; i <= nodes; i++)
        lines.push_back("CN(5:Place," + std::to_string(i) + ")");
    for (int j = 0; j < arcs; j++) {
        const int id = nodes + 1 + j;
        lines.push_back("CA(3:Arc," + std::to_string(id) + "," + std::to_string(1 + j % nodes) + "," +
                        std::to_string(1 + (j * 7 + 3) % nodes) + ")");
    }
    read_all(lines);
    const std::vector<std::string> first = emit(feuille_, false);
    Feuille *second_sheet = read_into_new_document(first);
    ASSERT_NE(second_sheet, nullptr);
    const std::vector<std::string> second = emit(second_sheet, false);
    Feuille *third_sheet = read_into_new_document(second);
    ASSERT_NE(third_sheet, nullptr);
    const std::vector<std::string> third = emit(third_sheet, false);
    EXPECT_EQ(first.size(), static_cast<std::size_t>(nodes + arcs));
    EXPECT_EQ(sorted_lines(first), sorted_lines(second));
    EXPECT_TRUE(second == third);
}

/* A model read while its document is held, as a model file's lines are
 * read, shows every object it places in the window once the reading ends,
 * drawn once: the active view draws them at once and leaves nothing to
 * draw again at its update; a view that is not the active one draws
 * nothing at once and all of them at its update. */
TEST_F(ModelTextModel, AModelReadWhileItsDocumentIsHeldIsDrawnOnceWhenTheReadingEnds)
{
    const std::vector<std::string> lines = {
        "CN(5:Place,1)", "PO(1,40,30)",      "CN(5:Place,2)",   "PO(2,300,60)",    "CN(5:Place,3)",
        "PO(3,150,200)", "CN(5:Place,4)",    "PO(4,3000,3000)", "CA(3:Arc,5,1,2)", "CA(3:Arc,6,2,3)",
        "CA(3:Arc,7,3,4)", "CA(3:Arc,8,4,1)"};
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "the active view" : "a view that is not the active one");
        auto context = std::make_unique<MContext>();
        Fichier *f = nullptr;
        Fenetre *v = nullptr;
        Feuille *s = nullptr;
        ASSERT_NO_FATAL_FAILURE(open_graph_document(formalism_, &f, context.get(), &v, &s,
                                                    "Held" + std::to_string(others_.size())));
        others_.push_back(f);
        MContext *c = context.get();
        contexts_.push_back(std::move(context));
        WindowPtr w = FnGetWindow(v);
        gui_window *g = lg_window_gui_window(w);
        ASSERT_NE(g, nullptr);
        /* The window's first update done: from here on only the reading's
         * drawing reaches it. */
        FiSetLock(f, 1);
        SqDoUpdate(GetWHandler(w));
        const auto pending = [w] { return !EmptyRgn(reinterpret_cast<WindowPeek>(w)->updateRgn); };
        ASSERT_FALSE(pending());

        current_ = c;
        read_all(lines);
        (void)take_console();
        FnActive(active ? v : vue_);
        /* The objects in the window, in its pixels; node 4 is outside it. */
        std::vector<Rect> shown;
        for (UInt32 id : {1u, 2u, 3u}) {
            Objet o = FeGetObjet(s, id);
            ASSERT_NE(o, nullptr) << id;
            Rect r;
            ObGetRect(&r, o);
            FnMapRectReel(&r, v);
            shown.push_back(r);
        }
        const auto ink = [g](const Rect &r) {
            return x_non_white_pixels(g, r.left, r.top, r.right - r.left, r.bottom - r.top);
        };
        for (const Rect &r : shown)
            EXPECT_EQ(ink(r), 0) << "nothing is drawn while the document is held";
        EXPECT_FALSE(pending());

        FiFinRoutage(f, s);
        (void)FnFinLectureFichier(1);
        if (active) {
            EXPECT_FALSE(pending()) << "the objects drawn at once are not drawn again at the update";
        } else {
            for (const Rect &r : shown)
                EXPECT_EQ(ink(r), 0) << "a view that is not the active one draws at its update";
            GrafPtr before = nullptr;
            GetPort(&before);
            SetPort(w);
            for (Rect r : shown) {
                LocalToGlobal(reinterpret_cast<Point *>(&r.top));
                LocalToGlobal(reinterpret_cast<Point *>(&r.bottom));
                EXPECT_TRUE(RectInRgn(&r, reinterpret_cast<WindowPeek>(w)->updateRgn));
            }
            SetPort(before);
            SqDoUpdate(GetWHandler(w));
        }
        for (const Rect &r : shown)
            EXPECT_GT(ink(r), 0) << "every object in the window is shown";
        const char *dir = std::getenv("LORVO_SHOTS");
        const std::string png = std::string(dir && *dir ? dir : "/tmp") + "/model-read-held-" +
                                (active ? "active" : "behind") + ".png";
        EXPECT_TRUE(x_screenshot(g, png)) << png;
        current_ = &contexte_;
        FnActive(vue_);
    }
}

/* ---- Pages stored in model files -------------------------------------------- */

/* The type of a page's stored contents in a model file, 'Enon'. */
constexpr ResType kStoredPage = 0x456E6F6E;
/* The type of a page's stored interface (the ports its box shows), 'Intr'. */
constexpr ResType kStoredInterface = 0x496E7472;

std::string g_answer;
const char *answer_with_path(const lg_darudivo_file_request *)
{
    return g_answer.c_str();
}

/* Models made from a formalism file of the test's formalism, saved as
 * model files in a folder of the test's own through the real Save As (its
 * file dialog answered by the host routine), and opened again from them. */
class ModelTextStoredPages : public ModelTextModel {
protected:
    void SetUp() override
    {
        ModelTextModel::SetUp();
        if (HasFatalFailure())
            return;
        /* A new document takes the default print record: the printer's
         * driver is there, as the program's start-up installs it. */
        lg_device_init();
        lg_device_init_drivers();
        /* The formalism is named, and its boxes open pages of it. */
        std::memcpy(formalism_->nomInterne, PStr("mt").bytes, 3);
        std::memcpy(formalism_->nomExterne, PStr("Model text").bytes, 11);
        CfSetNomFormalism(box_, PStr("mt"));
        MContext c{};
        c.formalism = formalism_;
        take_lines();
        ASSERT_EQ(MFTransFormalism(&c, writer), noErr);
        std::string text;
        for (const std::string &l : take_lines())
            text += l + "\r";
        text += kMainWindowLine + "\r";
        formalismFile_ = spec("formalism");
        ASSERT_EQ(FSpCreate(&formalismFile_, kFlCreateur, kFlTypeFormalisme, 0), noErr);
        SInt16 ref = 0;
        ASSERT_EQ(FSpOpenDF(&formalismFile_, fsRdWrPerm, &ref), noErr);
        SInt32 count = static_cast<SInt32>(text.size());
        ASSERT_EQ(FSWrite(ref, &count, text.data()), noErr);
        ASSERT_EQ(FSClose(ref), noErr);
        lg_darudivo_file_dialog_callback(&answer_with_path);
        (void)take_console();
    }
    void TearDown() override
    {
        current_ = &contexte_;
        for (Fichier *f : stored_)
            (void)FiAskClose(f, nullptr);
        stored_.clear();
        x_pump(50);
        lg_darudivo_file_dialog_callback(nullptr);
        ModelTextModel::TearDown();
    }
    FSSpec spec(const std::string &name)
    {
        FSSpec s{};
        const OSErr e = lg_darudivo_native_to_fsspec(dir_.file(name).c_str(), &s);
        EXPECT_TRUE(e == noErr || e == fnfErr) << e;
        return s;
    }
    /* The file (the formalism for a new model, or a model) read into a
     * fresh document shown in its graph window; the lines go there. */
    Fichier *open_file(FSSpec s, MContext *c)
    {
        McInitMContext(c);
        if (FlOpenFile(c, 0, &s) != noErr)
            return nullptr;
        Fichier *f = McGetFichier(c);
        if (!f)
            return nullptr;
        FiAddInOpenFileList(f);
        stored_.push_back(f);
        x_pump(100);
        current_ = c;
        return f;
    }
    void close_file(Fichier *f)
    {
        stored_.erase(std::remove(stored_.begin(), stored_.end(), f), stored_.end());
        current_ = &contexte_;
        (void)FiAskClose(f, nullptr);
        x_pump(50);
    }
    /* File > Save As under the name in the test's folder: 1 when saved. */
    SInt16 save_as(Fichier *f, const std::string &name)
    {
        g_answer = dir_.file(name);
        return FlEnregistrerSous(FiGetFile(f), f);
    }
    /* A resource of the model file, read with the Resource Manager while
     * no document has the file open. */
    std::string resource(const std::string &name, ResType type, SInt16 id)
    {
        FSSpec s = spec(name);
        const SInt16 ref = FSpOpenResFile(&s, fsRdPerm);
        if (ref < 0)
            return "<no resources>";
        Handle h = Get1Resource(type, id);
        std::string out = h ? std::string(*h, static_cast<std::size_t>(GetHandleSize(h))) : "<none>";
        CloseResFile(ref);
        return out;
    }
    static std::vector<std::string> split(const std::string &text)
    {
        std::vector<std::string> v;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find('\r', at);
            EXPECT_NE(end, std::string::npos) << "every stored line ends with a carriage return";
            if (end == std::string::npos)
                break;
            v.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return v;
    }

    static std::string joined(const std::vector<std::string> &lines)
    {
        std::string t;
        for (const std::string &l : lines)
            t += l + "\n";
        return t;
    }

    TempDir dir_;
    FSSpec formalismFile_{};
    std::vector<Fichier *> stored_;
};

TEST_F(ModelTextStoredPages, APageOfSeventyThousandBytesRoundTrips)
{
    MContext a;
    Fichier *model = open_file(formalismFile_, &a);
    ASSERT_NE(model, nullptr) << take_console();
    /* The test's attributes carry no justification, which reading the
     * formalism back notes. */
    (void)take_console();
    /* The platform fills the box's page: it goes into the page's window. */
    g_CommandFrom = kFromPlatform;
    read_all({"CB(3:Box,1,-2)", "CT(4:name,1,3:sub)", "CD(1)"});
    /* A page that never had a window line takes the grid of the page its
     * box stands on, without a word. */
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
    const std::string long_name(180, 'x');
    for (int i = 0; i < 340; i++) {
        const std::string id = std::to_string(100 + i);
        read_all({"CN(5:Place," + id + ")", "CT(4:name," + id + ",180:" + long_name + ")"});
    }
    read_all({"CD(0)"});
    ASSERT_EQ(take_errors(), std::vector<std::string>{});
    ASSERT_EQ(save_as(model, "model"), 1) << take_console();
    close_file(model);
    const std::string page = resource("model", kStoredPage, 130);
    EXPECT_GT(page.size(), 70000u);
    /* A saved page keeps its objects' positions: each node and each label
     * has its line and its position's line. */
    std::map<std::string, int> kinds;
    for (const std::string &l : split(page))
        kinds[l.substr(0, 2)]++;
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"CN", 340}, {"CT", 340}, {"PO", 340}, {"PT", 340}}));

    MContext b;
    Fichier *again = open_file(spec("model"), &b);
    ASSERT_NE(again, nullptr) << take_console();
    (void)take_console();
    Objet box = FeGetObjet(FiGetMainPage(again), 1);
    ASSERT_NE(box, nullptr);
    (void)HiOpenObject(box, 1);
    Feuille *sub = NoGetFeuille(box);
    ASSERT_NE(sub, nullptr) << take_console();
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
    EXPECT_EQ(sorted_lines(emit(sub)), sorted_lines(split(page)));
}

TEST_F(ModelTextStoredPages, TwoLevelModelRoundTripsThroughModelFiles)
{
    MContext first;
    Fichier *model = open_file(formalismFile_, &first);
    ASSERT_NE(model, nullptr) << take_console();
    (void)take_console();
    g_CommandFrom = kFromPlatform;
    read_all(kMainPageLines);
    read_all({"CD(3)"});
    EXPECT_EQ(take_errors(), std::vector<std::string>{});
    read_all(kBoxPageLines);
    read_all({"CD(0)"});
    ASSERT_EQ(take_errors(), std::vector<std::string>{});

    /* Each round writes the main page, saves the model under a new name,
     * and opens what was saved; the box's page is stored apart, as its
     * interface and its contents. */
    std::vector<std::vector<std::string>> mains;
    std::vector<std::string> interfaces, contents;
    MContext contexts[3];
    for (int round = 0; round < 3; round++) {
        mains.push_back(emit(FiGetMainPage(model)));
        const std::string name = "round" + std::to_string(round);
        ASSERT_EQ(save_as(model, name), 1) << take_console();
        close_file(model);
        interfaces.push_back(resource(name, kStoredInterface, 130));
        contents.push_back(resource(name, kStoredPage, 130));
        model = open_file(spec(name), &contexts[round]);
        ASSERT_NE(model, nullptr) << take_console();
        (void)take_console();
        g_CommandFrom = kFromPlatform;
    }
    /* The first writing was made with the box's page open: its line
     * names the page as loaded; opened from a file, the page is stored. */
    std::vector<std::string> opened = mains[0];
    std::replace(opened.begin(), opened.end(), std::string("CB(3:Box,3,2)"), std::string("CB(3:Box,3,-2)"));
    EXPECT_NE(opened, mains[0]);
    EXPECT_EQ(sorted_lines(opened), sorted_lines(mains[1])) << "the first and second writings hold the same lines";
    EXPECT_EQ(mains[1], mains[2]) << "from the second writing on, byte for byte";
    EXPECT_EQ(contents[1], contents[2]);
    EXPECT_EQ(interfaces[0], interfaces[1]);
    EXPECT_EQ(interfaces[1], interfaces[2]);
    EXPECT_EQ(sorted_lines(split(contents[0])), sorted_lines(split(contents[1])));
    EXPECT_NE(contents[0].find("CT(4:name,12,5:inner)\r"), std::string::npos) << contents[0];
    /* The interface: the page's port and its place on the page. */
    const std::vector<std::string> interface = split(interfaces[0]);
    ASSERT_EQ(interface.size(), 2u) << interfaces[0];
    EXPECT_EQ(interface[0], "CP(4:Port,11)");
    EXPECT_EQ(interface[1].rfind("PO(11,", 0), 0u) << interface[1];
    for (const std::string &expected : kMainPageWritten)
        EXPECT_NE(std::find(mains[1].begin(), mains[1].end(), expected), mains[1].end()) << expected;
    /* Opened from the last file, the box's page holds what was read into
     * it, its port linked to the box's. */
    Objet box = FeGetObjet(FiGetMainPage(model), 3);
    ASSERT_NE(box, nullptr);
    (void)HiOpenObject(box, 1);
    Feuille *page = NoGetFeuille(box);
    ASSERT_NE(page, nullptr) << take_console();
    Objet inner = FeGetObjet(page, 12);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(text_of(inner, "name"), "inner");
    Objet port = FeGetObjet(FiGetMainPage(model), 4);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(list_elements(NoGetListPort(port)).size(), 1u) << "the box's port reaches the page's port";
}

/* The main page holds box 20, whose page (2) holds box 7, whose page (3)
 * holds one node; saved as "tree" with the link open to a peer. */
class ModelTextPageTree : public ModelTextStoredPages {
protected:
    void SetUp() override
    {
        ModelTextStoredPages::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(connect_peer());
        MContext first;
        Fichier *model = open_file(formalismFile_, &first);
        ASSERT_NE(model, nullptr) << take_console();
        (void)take_console();
        g_CommandFrom = kFromPlatform;
        read_all({"CN(5:Place,1)", "CB(3:Box,20,-2)", "CT(4:name,20,4:Innr)", "CD(20)"});
        EXPECT_EQ(take_errors(), std::vector<std::string>{});
        read_all({"CN(5:Place,9)", "PO(9,100,120)", "CB(3:Box,7,-3)", "CT(4:name,7,4:deep)", "CD(7)"});
        EXPECT_EQ(take_errors(), std::vector<std::string>{});
        read_all({"CN(5:Place,10)", "CD(0)", "CD(0)"});
        ASSERT_EQ(take_errors(), std::vector<std::string>{});
        ASSERT_EQ(save_as(model, "tree"), 1) << take_console();
        close_file(model);
    }
    /* The saved model opened; the peer's lines taken so far dropped. */
    void reopen()
    {
        ASSERT_NE(open_file(spec("tree"), &again_), nullptr) << take_console();
        (void)take_console();
        (void)sent();
        g_CommandFrom = kFromPlatform;
    }
    /* The page tree's answer: the root page, then each page below the box
     * that names it, hanging from the page that holds the box; a page only
     * stored has no name line. */
    static std::vector<std::string> tree()
    {
        Str255 root;
        GetIndString(root, 3, 2);
        const std::string rootName(reinterpret_cast<const char *>(root + 1), root[0]);
        return {
            "DB()",
            "CN(4:page,2)",
            "CT(4:name,2," + std::to_string(rootName.size()) + ":" + rootName + ")",
            "CT(6:pagenb,2,1:1)",
            "CN(4:page,3)",
            "CT(6:pagenb,3,1:2)",
            "CA(5:hlink,4,2,3)",
            "CT(9:boxnumber,4,2:20)",
            "CN(4:page,5)",
            "CT(6:pagenb,5,1:3)",
            "CA(5:hlink,6,3,5)",
            "CT(9:boxnumber,6,1:7)",
            "FB()",
        };
    }

    MContext again_;
};

TEST_F(ModelTextPageTree, ModelRequestsRelayStoredPagesAndWalkThePageTree)
{
    ASSERT_NO_FATAL_FAILURE(reopen());
    /* A page not loaded is relayed from the model file: its lines as they
     * stand (the box line names its page as it was when saved, loaded),
     * positions only when asked. */
    EXPECT_EQ(line("DF(0,2,1)"), noErr);
    EXPECT_EQ(sent(), (std::vector<std::string>{"DB()", "CB(3:Box,7,3)", "CT(4:name,7,4:deep)", "CN(5:Place,9)",
                                                "FB()"}));
    EXPECT_EQ(line("DF(0,2,3)"), noErr);
    const std::vector<std::string> placed = sent();
    ASSERT_EQ(placed.size(), 8u) << joined(placed);
    EXPECT_EQ(placed[3].rfind("PO(7,", 0), 0u) << placed[3];
    EXPECT_EQ(placed[4].rfind("PT(7,4:name,", 0), 0u) << placed[4];
    EXPECT_EQ(placed[6], "PO(9,100,120)");
    EXPECT_EQ(line("DF(0,6,1)"), -50) << "a page that cannot be read";
    EXPECT_EQ(sent(), (std::vector<std::string>{"DB()", "FB()"})) << "its frame is still closed";
    g_CommandFrom = kFromPlatform;
    EXPECT_EQ(line("DF(0,0,1)"), noErr);
    EXPECT_EQ(sent(), tree());
}

TEST_F(ModelTextPageTree, AStoredPageIsRelayedOnlyByItsModelLinesAndAPageNamedTwiceIsScannedOnce)
{
    /* The file as another program could leave it: page 3 holds a line of
     * no model kind and a box naming page 2, the page of box 20, again. */
    {
        FSSpec s = spec("tree");
        const SInt16 ref = FSpOpenResFile(&s, fsRdWrPerm);
        ASSERT_GE(ref, 0);
        Handle h = Get1Resource(kStoredPage, 131);
        ASSERT_NE(h, nullptr);
        const std::string text = "CN(5:Place,10)\rPO(10,1,2)\rXX(1)\rCB(3:Box,11,-2)\r";
        SetHandleSize(h, static_cast<Size>(text.size()));
        std::memcpy(*h, text.data(), text.size());
        ChangedResource(h);
        WriteResource(h);
        CloseResFile(ref);
        ASSERT_EQ(ResError(), noErr);
    }
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(line("DF(0,3,1)"), noErr);
    EXPECT_EQ(sent(), (std::vector<std::string>{"DB()", "CN(5:Place,10)", "CB(3:Box,11,-2)", "FB()"}));
    EXPECT_EQ(line("DF(0,3,3)"), noErr);
    EXPECT_EQ(sent(), (std::vector<std::string>{"DB()", "CN(5:Place,10)", "PO(10,1,2)", "CB(3:Box,11,-2)", "FB()"}));
    take_console();
    g_CommandFrom = kFromPlatform;
    EXPECT_EQ(line("DF(0,0,1)"), noErr);
    EXPECT_EQ(mentions("Pr ScanBox:page reached twice, not scanned again 2"), 1);
    EXPECT_EQ(sent(), tree()) << "page 2 named again from page 3 is not walked twice";
}

/* A platform request that reads a stored page hands the chain the page's
 * lines as the model file's, and the lines after the request are still
 * the platform's: the request must leave the origin of lines as it found
 * it. */
TEST_F(ModelTextPageTree, ARequestReadingStoredPagesLeavesTheOriginOfLinesAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(reopen());
    EXPECT_EQ(line("DF(0,2,1)"), noErr);
    EXPECT_EQ(g_CommandFrom, kFromPlatform) << "after a stored page's relay";
    g_CommandFrom = kFromPlatform;
    EXPECT_EQ(line("DF(0,0,1)"), noErr);
    EXPECT_EQ(g_CommandFrom, kFromPlatform) << "after the page tree";
    (void)sent();
}

/* A box deleted while its page is open takes the page with it: the page
 * leaves the document's pages, the model saves without it, and closing the
 * document touches nothing the page held. */
TEST_F(ModelTextPageTree, ABoxDeletedWhileItsPageIsOpenTakesThePageAway)
{
    MContext c;
    Fichier *model = open_file(spec("tree"), &c);
    ASSERT_NE(model, nullptr) << take_console();
    (void)take_console();
    (void)sent();
    g_CommandFrom = kFromPlatform;
    read_all({"CD(20)", "CN(5:Place,11)", "CD(0)"});
    (void)take_errors();
    ASSERT_EQ(line("SU(20)"), noErr) << take_console();
    (void)take_errors();
    ASSERT_EQ(save_as(model, "pruned"), 1) << take_console();
    close_file(model);
    (void)take_console();

    MContext again;
    ASSERT_NE(open_file(spec("pruned"), &again), nullptr) << take_console();
    (void)take_console();
    (void)sent();
    g_CommandFrom = kFromPlatform;
    EXPECT_EQ(line("DF(0,0,1)"), noErr);
    const std::vector<std::string> whole = tree();
    EXPECT_EQ(sent(), (std::vector<std::string>{whole[0], whole[1], whole[2], whole[3], whole.back()}))
        << "only the main page is left";
}

} // namespace
} // namespace lorvo_test
