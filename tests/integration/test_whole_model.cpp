/* The model core linked whole: a document made from its formalism file,
 * built from command lines through the real chain, saved and reopened
 * through the real model files on a real Unix volume, its pages opened by
 * the real hierarchy, asked for by DF and read back. */
#include "tests/integration/date_spy.h"
#include "tests/integration/integration_support.h"
#include "tests/model/formalism_test_support.h"

#include "editor/model/feuille.h"
#include "editor/model/fenetre.h"
#include "editor/model/fichier.h"
#include "editor/model/hierarchie.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/liaison.h"
#include "editor/protocol/tcp.h"
#include "editor/shell/debug.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"
#include "tests/protocol/platform_peer.h"

#include <mac/LowMem.h>
#include <mac/Windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* A two-level model: a box with its page, an outer port and its internal
 * port, three nodes, arcs with bend points and text ends, labels moved
 * from their place, a three-line comment. The box's page arrives inline,
 * between CD(3) and CD(0), as the platform sends it. */
const std::vector<std::string> kTwoLevel = {
    "CN(7:Place12,1)",
    "CM(4:name,1,1,-12,3:one)",
    "CM(4:name,1,2,2,3:two)",
    "CM(4:name,1,3,3,5:three)",
    "CT(6:tokens,1,1:3)",
    "PO(1,100,50)",
    "PT(1,6:tokens,7,-9)",
    "CN(7:Trans13,2)",
    "CT(5:guard,2,2:t1)",
    "PO(2,300,60)",
    "CB(3:Box,3,-2)",
    "CT(5:title,3,3:sub)",
    "PO(-1,3,10,200,120,260)",
    "CP(4:Port,4)",
    "AP(4,3,11)",
    "PO(4,65,200)",
    "CA(3:Arc,5,1,2)",
    "CT(6:weight,5,1:2)",
    "PI(-1,5,150,30,-1)",
    "PI(-1,5,200,90,4)",
    "CA(3:Arc,-2,6,2,,,1,4:name,2)",
    "CD(3)",
    "CP(4:Port,11)",
    "CN(7:Place12,12)",
    "CT(4:name,12,5:inner)",
    "PO(12,40,40)",
    "CA(3:Arc,13,11,12)",
    "CD(0)",
};

std::string lines_text(const std::vector<std::string> &lines)
{
    std::string t;
    for (const std::string &l : lines)
        t += l + "\n";
    return t;
}

class WholeModel : public WholeVolumeTest {
protected:
    /* A new model with the two-level lines sent in. */
    Fichier *two_level(MContext *contexte)
    {
        Fichier *fichier = volume_.new_model(contexte);
        EXPECT_NE(fichier, nullptr) << take_console();
        if (!fichier)
            return nullptr;
        const std::vector<OSErr> r = send_lines(contexte, kTwoLevel);
        EXPECT_EQ(r, std::vector<OSErr>(kTwoLevel.size(), noErr)) << take_console();
        return fichier;
    }
    /* The open link served until the model's main page, described into
     * *built, and what the console said, added to *said, satisfy done (at
     * most 20 seconds); false when they never did. */
    bool read_link_until(Fichier *model, std::vector<std::string> *built, std::string *said,
                         const std::function<bool()> &done)
    {
        return eventually(
            [&] {
                TCPBackground();
                *said += take_console();
                *built = describe(FiGetMainPage(model));
                return done();
            },
            20000);
    }
};

/* A box opened without a stored window takes the grid of the page it
 * stands on. The model is drawn in its windows and routed as it arrives:
 * its inhibitor end of unequal sides and its bordered labels outside any
 * cell draw without a word; the routing says that the arc ending on a
 * label is not inside a node. */
const std::vector<std::string> kOpenedBoxMessages = {"text not inside a node !"};
/* What the real editor says of this model besides its own messages, when it
 * reads, draws, routes and closes it: the drawing and routing messages
 * above; attribute types without their own esthetics; a document opened
 * outside a project; the lines queued for a platform that is not there,
 * dropped at the close; and a list of the closed document's found not
 * empty. */
const std::set<std::string> kEditorMessages = {
    "text not inside a node !",
    "Pj ActiveProject:pProject==NULL", "# Cm VideFile:no connection, lines dropped: 4",
    "Not empty list", "RtWaitEndRouting:routing of an object never ends, dropped"};

TEST_F(WholeModel, ATwoLevelModelSavedReopenedAndSavedAgainIsTheSameObjectByObjectAndByteByByte)
{
    MContext c1;
    Fichier *m1 = two_level(&c1);
    ASSERT_NE(m1, nullptr);
    const std::vector<std::string> built = describe(FiGetMainPage(m1));
    EXPECT_EQ(take_errors(), kOpenedBoxMessages);
    ASSERT_EQ(built.size(), 9u) << "three nodes, a box, two ports, three arcs";
    for (const char *expected :
         {"#1 class 1 Place12 at 100,50 rect 100,50,140,80 text name=\"one|two|three\"",
          "#4 class 8 Port at 65,200 rect 65,200,73,208 ports 11 on 3",
          "#5 class 2 Arc at", "from 1:0 to 2:0 bend 150,30~16 bend 200,90~4", "3/#11 class 8 Port",
          "#6 class 2 Arc at", "from 2:0 to 1.name:2", "3/#13 class 2 Arc", "from 11:0 to 12:0"})
        EXPECT_TRUE(std::any_of(built.begin(), built.end(),
                                [&](const std::string &l) { return l.find(expected) != std::string::npos; }))
            << expected;
    /* A change by the user gives the model its date. */
    FiModifSyntax(m1);
    ASSERT_TRUE(volume_.save_as(m1, "model")) << take_console();
    const UInt32 date = FlGetDateTime(FiGetFile(m1));
    close_all_documents();
    for (const std::string &e : take_errors())
        EXPECT_TRUE(kEditorMessages.count(e)) << e;

    /* Loaded from its file form, saved, reopened and saved again. */
    std::vector<Stored> saves;
    for (int round = 0; round < 2; round++) {
        (void)take_dates();
        MContext c;
        Fichier *m = volume_.open_model(&c, "model");
        ASSERT_NE(m, nullptr) << take_console();
        /* The file holds the date of the change; the document notes the end
         * of its save, which may fall in the next second. */
        const std::vector<UInt32> dates = take_dates();
        ASSERT_EQ(dates.size(), 1u);
        EXPECT_LE(date - dates[0], 1u) << "the date reads back";
        open_boxes(FiGetMainPage(m));
        EXPECT_EQ(describe(FiGetMainPage(m)), built) << "round " << round;
        ASSERT_EQ(FlEnregistrer(FiGetFile(m), m), 1) << take_console();
        saves.push_back(stored(volume_, "model"));
        close_all_documents();
        for (const std::string &e : take_errors())
            EXPECT_TRUE(kEditorMessages.count(e)) << e;
    }
    EXPECT_EQ(saves[1].data, saves[0].data);
    EXPECT_EQ(saves[1].resources, saves[0].resources);
    EXPECT_EQ(saves[0].resources.count({"Enon", 130}), 1u) << "the box's page is stored under its own number";
    EXPECT_EQ(saves[0].resources.count({"Intr", 130}), 1u);
    EXPECT_EQ(saves[0].resources.count({"Wiwi", 130}), 1u);
}

/* A view drawn whole, its ports and its arcs' bend points with it, asks
 * for a shadow only of what has one: nothing is said of the classes that
 * have none. */
TEST_F(WholeModel, PortsAndBendPointsAreDrawnWithoutAWordAboutShadows)
{
    MContext c;
    Fichier *m = two_level(&c);
    ASSERT_NE(m, nullptr);
    take_errors();
    Fenetre *vue = McGetFenetre(&c);
    ASSERT_NE(vue, nullptr);
    GrafPtr avant = nullptr;
    GetPort(&avant);
    SetPort(FnGetWindow(vue));
    for (int round = 0; round < 2; round++)
        FnUpdate(vue);
    SetPort(avant);
    const std::vector<std::string> errors = take_errors();
    for (const std::string &e : errors)
        EXPECT_EQ(e.find("Shadow"), std::string::npos) << e;
}

/* The justification field of the ET line of the attribute on the type in
 * a formalism's text (its fourth number after the font), "" when there is
 * no such line. */
std::string et_justification(const std::string &formalism, const std::string &attribute, const std::string &type)
{
    const std::regex et("ET\\(-2," + attribute + "," + type + R"(,\d+:[^,]*,-?\d+,-?\d+,-?\d+,(-?\d+),)");
    std::smatch m;
    return std::regex_search(formalism, m, et) ? m[1].str() : "";
}

/* A model saved by the program reopens without a word about what its own
 * save wrote: the box's title, whose attribute no ET line of the formalism
 * gave a justification, is written justified left, the code the reader
 * takes, and read back so, save after save. */
TEST_F(WholeModel, AModelReopensWithoutAComplaintAboutTheFormalismItsSaveWrote)
{
    MContext c;
    Fichier *m = volume_.new_model(&c);
    ASSERT_NE(m, nullptr) << take_console();
    const std::vector<std::string> lines = {"CB(3:Box,3,-2)", "CT(5:title,3,3:sub)", "PO(-1,3,60,180,140,240)"};
    ASSERT_EQ(send_lines(&c, lines), std::vector<OSErr>(lines.size(), noErr)) << take_console();
    FiModifSyntax(m);
    ASSERT_TRUE(volume_.save_as(m, "titled")) << take_console();
    close_all_documents();
    take_errors();
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        const Stored saved = stored(volume_, "titled");
        ASSERT_EQ(saved.resources.count({"Doma", 1}), 1u);
        EXPECT_EQ(et_justification(saved.resources.at({"Doma", 1}), "5:title", "3:Box"), "1")
            << saved.resources.at({"Doma", 1});
        MContext r;
        Fichier *again = volume_.open_model(&r, "titled");
        ASSERT_NE(again, nullptr) << take_console();
        for (const std::string &e : take_errors())
            EXPECT_EQ(e.find("CcET"), std::string::npos) << e;
        ASSERT_EQ(FlEnregistrer(FiGetFile(again), again), 1) << take_console();
        close_all_documents();
        take_errors();
    }
}

/* The peer's end of a link that the test reads as the program does: the
 * lines sent, then held open until the test lets it go. */
class LinesFromAPeer {
public:
    explicit LinesFromAPeer(const std::vector<std::string> &lines)
    {
        std::string wire;
        for (const std::string &l : lines)
            wire += frame(l);
        peer_.serve([this, wire](Conn &c) {
            c.send_all(wire);
            while (!done_ && c.next_read(50) != 0) {
            }
        });
    }
    ~LinesFromAPeer()
    {
        done_ = true;
        peer_.join();
        (void)TCPReleaseStream();
    }
    /* The link opened to the peer, its lines read by the program's own
     * reader into the reception chain, as the platform's. */
    bool open()
    {
        return TCPInit(nothing) && TCPOpen(kLoopback, peer_.port()) == noErr && (TCPGoRead(RmLecture), true);
    }

private:
    static void nothing() {}
    Peer peer_;
    std::atomic<bool> done_{false};
};

/* Each refusal said once on the console. */
void expect_said_once(const std::string &said, const std::vector<std::string> &refusals)
{
    for (const std::string &refusal : refusals) {
        const std::size_t at = said.find(refusal);
        EXPECT_NE(at, std::string::npos) << refusal << said;
        EXPECT_EQ(said.find(refusal, at + 1), std::string::npos) << "once: " << said;
    }
}

/* Texts that no save could write back are refused where they arrive. From
 * a peer over TCP, as the program reads the platform: a first line of 234
 * characters, taken, and a second line appended to it, which would make the
 * text two lines whose first is written with minus the whole text's length
 * as its code, 258 characters in all: refused, the first line kept; a frame
 * of 317 characters (a CT line) ends the link before it reaches the model.
 * From a file or a paste, which no link bounds, the 317-character CT line
 * itself is refused. The model saves, and reopens the same. */
TEST_F(WholeModel, ATextFromThePlatformThatNoSaveCouldWriteIsRefusedAndTheModelSaves)
{
    MContext c;
    Fichier *m = volume_.new_model(&c);
    ASSERT_NE(m, nullptr) << take_console();
    const std::string first = "CM(4:name,1,1,1,234:" + std::string(234, 'w') + ")";
    const std::string ct = "CT(4:name,2,300:" + std::string(300, 'w') + ")";
    ASSERT_EQ(first.size(), 255u);
    ASSERT_EQ(ct.size(), 317u);
    LinesFromAPeer peer({"CN(7:Place12,1)", "PO(1,100,60)", first, "CM(4:name,1,2,3,1:y)", "CT(6:tokens,1,1:3)",
                         "CN(7:Place12,2)", "PO(2,200,60)", "CT(6:tokens,2,1:4)", ct, "CT(4:name,2,1:b)"});
    ASSERT_TRUE(peer.open()) << take_console();
    std::vector<std::string> built;
    std::string said;
    EXPECT_TRUE(read_link_until(m, &built, &said, [&] {
        return said.find("message of 317 bytes refused, link closed") != std::string::npos && built.size() == 2 &&
               built[1].find("tokens=\"4\"") != std::string::npos;
    })) << "the peer's lines read up to the long frame; the model: " << lines_text(built) << said;
    ASSERT_EQ(built.size(), 2u);
    EXPECT_NE(built[0].find("name=\"" + std::string(234, 'w') + "\""), std::string::npos) << built[0];
    EXPECT_NE(built[0].find("tokens=\"3\""), std::string::npos) << built[0];
    EXPECT_EQ(built[1].find("name="), std::string::npos) << built[1];

    /* The same long line as a file's. */
    EXPECT_EQ(send_lines(&c, {ct}), std::vector<OSErr>{-50});
    EXPECT_EQ(describe(FiGetMainPage(m)), built);
    said += take_console();
    expect_said_once(said,
                     {"### CM:text too long to be saved, refused\n", "### Cc CT:text too long to be saved, refused\n"});

    FiModifSyntax(m);
    ASSERT_TRUE(volume_.save_as(m, "received")) << take_console();
    close_all_documents();
    take_errors();
    MContext r;
    Fichier *again = volume_.open_model(&r, "received");
    ASSERT_NE(again, nullptr) << take_console();
    EXPECT_EQ(describe(FiGetMainPage(again)), built);
    close_all_documents();
    take_errors();
}

/* An attribute type that no save could write back is refused as it
 * arrives: a short AT line of 104 characters whose name the AT line
 * writes three times. The model of the formalism still saves. */
TEST_F(WholeModel, AnAttributeTypeThatNoSaveCouldWriteIsRefusedAndTheModelSaves)
{
    MContext c;
    Fichier *m = volume_.new_model(&c);
    ASSERT_NE(m, nullptr) << take_console();
    const std::string name(90, 'n');
    const std::string at = "AT(90:" + name + ",2,0,1,)";
    ASSERT_EQ(at.size(), 104u);
    EXPECT_EQ(send_lines(&c, {"OB(-2,1,12,7:Place12,5:Place,5:Place,2)", at, "CN(7:Place12,1)"}),
              (std::vector<OSErr>{noErr, -50, noErr}));
    const std::vector<std::string> errors = take_errors();
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                         "CcAT:names too long for the attribute's lines to be saved, refused"),
              1)
        << lines_text(errors);
    FiModifSyntax(m);
    ASSERT_TRUE(volume_.save_as(m, "named")) << take_console();
    const std::vector<std::string> built = describe(FiGetMainPage(m));
    close_all_documents();
    take_errors();
    MContext r;
    Fichier *again = volume_.open_model(&r, "named");
    ASSERT_NE(again, nullptr) << take_console();
    EXPECT_EQ(describe(FiGetMainPage(again)), built);
    close_all_documents();
    take_errors();
}

/* Definition lines that would make an attribute's lines longer than a save
 * can write are refused as they arrive from the platform, even for an
 * attribute declared unsaved (a short AT line whose fourth number is 2),
 * whose lines the AT line's check does not measure. An EY line within what
 * a link carries comes back longer (a face of -1 is written 255, a colour
 * of -1 65535): on an attribute whose name makes the written line of its
 * style exactly 255 bytes the style is taken; on one whose name is a byte
 * longer it is refused. An ET line whose flags would have the unsaved
 * attribute saved is refused, its AT line being too long for a save. The
 * model saves, and reopens and saves again to the same formalism. */
TEST_F(WholeModel, DefinitionsFromThePlatformThatNoSaveCouldWriteAreRefusedAndTheModelSaves)
{
    auto counted = [](const std::string &name) { return std::to_string(name.size()) + ":" + name; };
    auto ey = [&](const std::string &name, const std::string &face, const std::string &colour) {
        return "EY(-2," + counted(name) + ",7:Place12,0:,0:,7,9:Helvetica,32767," + face + ",32767," + colour + "," +
               colour + "," + colour + ")";
    };
    std::size_t fits = 0;
    for (std::size_t n = 1; n < 255 && !fits; ++n)
        if (ey(std::string(n, 'a'), "255", "65535").size() == 255)
            fits = n;
    ASSERT_NE(fits, 0u) << "no name makes the written EY line 255 bytes";
    const std::string a(fits, 'a'), b(fits + 1, 'b');
    const std::string et = "ET(-2," + counted(b) + ",7:Place12,6:Geneva,10,0,12,2,0,0,0,0,0,0,0,0,0,-3,-13,0,0,0,4)";
    for (const std::string &l : {ey(a, "-1", "-1"), ey(b, "-1", "-1"), et})
        ASSERT_LE(l.size(), 255u) << "a line a link carries: " << l;

    MContext c;
    Fichier *m = volume_.new_model(&c);
    ASSERT_NE(m, nullptr) << take_console();
    LinesFromAPeer peer({"OB(-2,1,12,7:Place12,5:Place,5:Place,2)", "AT(" + counted(a) + ",2,0,2,)",
                         "AT(" + counted(b) + ",2,0,2,)", ey(a, "-1", "-1"), ey(b, "-1", "-1"), et, "CN(7:Place12,1)",
                         "PO(1,100,60)", "CT(4:name,1,1:z)"});
    ASSERT_TRUE(peer.open()) << take_console();
    std::vector<std::string> built;
    std::string said;
    EXPECT_TRUE(read_link_until(m, &built, &said, [&] {
        return built.size() == 1 && built[0].find("name=\"z\"") != std::string::npos;
    })) << "the peer's lines read to the node's name; the model: " << lines_text(built) << said;
    ASSERT_EQ(built.size(), 1u) << said;
    expect_said_once(said, {"### At FillEstheticStyle:EY line too long to be saved, style 7 of attribute " +
                                 b.substr(0, 64) + "... refused\n",
                             "### CcET:names too long for the attribute's lines to be saved, refused\n"});
    EXPECT_EQ(said.find("of attribute " + a.substr(0, 64)), std::string::npos) << said;

    FiModifSyntax(m);
    ASSERT_TRUE(volume_.save_as(m, "defined")) << take_console();
    const Stored first = stored(volume_, "defined");
    ASSERT_EQ(first.resources.count({"Doma", 1}), 1u);
    const std::string &formalism = first.resources.at({"Doma", 1});
    close_all_documents();
    take_errors();
    MContext r;
    Fichier *again = volume_.open_model(&r, "defined");
    ASSERT_NE(again, nullptr) << take_console();
    EXPECT_EQ(describe(FiGetMainPage(again)), built);
    ASSERT_EQ(FlEnregistrer(FiGetFile(again), again), 1) << take_console();
    const Stored second = stored(volume_, "defined");
    ASSERT_EQ(second.resources.count({"Doma", 1}), 1u);
    EXPECT_EQ(second.resources.at({"Doma", 1}), formalism);
    close_all_documents();
    take_errors();
}

/* SO takes an attribute type, or a whole type, out of the formalism: the
 * texts and objects of it go first, through the real deletion. */
TEST_F(WholeModel, SODeletesTheTextsAndObjectsOfWhatItRemovesThroughTheRealDeletion)
{
    MContext c;
    Fichier *f = volume_.new_model(&c);
    ASSERT_NE(f, nullptr) << take_console();
    ASSERT_EQ(send_lines(&c, {"CN(7:Place12,1)", "CT(4:name,1,1:a)", "CT(6:tokens,1,1:5)", "CN(7:Place12,2)",
                              "CT(4:name,2,1:b)", "CN(7:Trans13,3)", "CA(3:Arc,4,1,3)"}),
              std::vector<OSErr>(7, noErr))
        << take_console();
    ASSERT_EQ(send_lines(&c, {"SO(4:name,7:Place12)"}), std::vector<OSErr>{noErr}) << take_console();
    std::vector<std::string> d = describe(FiGetMainPage(f));
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0].find("name="), std::string::npos) << d[0];
    EXPECT_NE(d[0].find("tokens=\"5\""), std::string::npos) << d[0];
    EXPECT_EQ(d[1].find("name="), std::string::npos) << d[1];
    /* The model writes without the attribute type (ASan sees any text left
     * pointing at it). */
    EXPECT_EQ(send_lines(&c, {"DF()"}), std::vector<OSErr>{noErr});

    ASSERT_EQ(send_lines(&c, {"SO(,7:Place12)"}), std::vector<OSErr>{noErr}) << take_console();
    d = describe(FiGetMainPage(f));
    ASSERT_EQ(d.size(), 1u) << "the places go, and the arc that hung on one";
    EXPECT_NE(d[0].find("#3 class 1 Trans13"), std::string::npos);
    EXPECT_EQ(send_lines(&c, {"CN(7:Place12,5)"}), std::vector<OSErr>{-50}) << "the type is gone";
    EXPECT_EQ(send_lines(&c, {"DF()"}), std::vector<OSErr>{noErr});
    take_errors();
}

TEST_F(WholeModel, DFAnswersAModelThatReadsBackIntoTheSameAnswer)
{
    /* The platform is not sent the names (their attribute is not
     * transmitted): the arc that ends on one stays out of this model. */
    std::vector<std::string> lines = kTwoLevel;
    lines.erase(std::find(lines.begin(), lines.end(), "CA(3:Arc,-2,6,2,,,1,4:name,2)"));
    MContext c1;
    ASSERT_NE(volume_.new_model(&c1), nullptr);
    ASSERT_EQ(send_lines(&c1, lines), std::vector<OSErr>(lines.size(), noErr)) << take_console();
    take_console();
    /* The lines DF() answers with, as the queue's sender traces them. */
    auto answer = [this](MContext *c) {
        EXPECT_EQ(send_lines(c, {"DF()"}), std::vector<OSErr>{noErr});
        take_console();
        gTraceVEKO_OUT = 1;
        CmVideFile();
        gTraceVEKO_OUT = 0;
        std::vector<std::string> lines;
        const std::string prefix = "\xC4 -> ";
        for (const std::string &m : take_messages())
            if (m.compare(0, prefix.size(), prefix) == 0)
                lines.push_back(m.substr(prefix.size()));
        return lines;
    };
    const std::vector<std::string> first = answer(&c1);
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first.front(), "DB()");
    EXPECT_EQ(first.back(), "FB()");
    for (const char *expected : {"CB(3:Box,3,2)", "CD(3)", "CN(7:Place12,12)", "CD(0)", "AP(4,3,11)",
                                 "CT(6:tokens,1,1:3)", "CA(3:Arc,5,1,2)", "CP(4:Port,11)"})
        EXPECT_NE(std::find(first.begin(), first.end(), expected), first.end()) << expected;

    /* The answer, without its frame, read into a new model. */
    MContext c2;
    Fichier *m2 = volume_.new_model(&c2);
    ASSERT_NE(m2, nullptr);
    const std::vector<std::string> body(first.begin() + 1, first.end() - 1);
    EXPECT_EQ(send_lines(&c2, body), std::vector<OSErr>(body.size(), noErr)) << take_console();
    EXPECT_EQ(answer(&c2), first);
    for (const std::string &e : take_errors())
        EXPECT_EQ(e, "Fi CreerRacine and null grid");
}

/* Each keyword's refusals as its handler words them. */
bool known_refusal(const std::string &line, const std::string &message)
{
    static const std::vector<std::pair<std::string, std::vector<std::string>>> kMessages = {
        {"CN", {"CN:type non reconnu", "CN:identifier already used"}},
        {"CA", {"CA:begin Object unknown", "CA:end Object unknown", "CA:begin attribut not defined for this object",
                "CA:end attribut not defined for this object", "CA:identifier already used"}},
        {"CT", {"Cc CT:object unknown", "Cc CT:Unknown attribut for this objet"}},
        {"CM", {"CM:object unknown", "CM:Unknown attribut for this objet", "CM:hObjetTE has not been created"}},
        {"CB", {"Cc CB:identifier already used"}},
        {"CP", {"CcCP:identifier already used"}},
        {"AP", {"CcAP:unknown port", "CcAP:unknown box", "CcAP:AP has already be done", "CcAP:unknown internal port"}},
        {"CD", {"CcCD:unknown box", "CcCD:on remonte trop haut", "CcCD:could not open the box"}},
        {"PO", {"Cc PO: can't find object nb:"}},
        {"PT", {"# can't find object nb:", "Attrib name unknown for this object"}},
        {"PI", {"#Cc PI: can't find object nb "}},
    };
    for (const auto &[k, messages] : kMessages)
        if (line.compare(0, 2, k) == 0)
            for (const std::string &m : messages)
                if (message.compare(0, m.size(), m) == 0)
                    return true;
    return false;
}

TEST_F(WholeModel, ShuffledLinesAreRefusedUntilWhatTheyNameExistsAndNothingDangles)
{
    std::mt19937 random(26);
    for (int round = 0; round < 6; round++) {
        std::vector<std::string> lines = kTwoLevel;
        if (round == 0)
            std::reverse(lines.begin(), lines.end());
        else
            std::shuffle(lines.begin(), lines.end(), random);
        MContext c;
        Fichier *f = volume_.new_model(&c);
        ASSERT_NE(f, nullptr);
        take_console();
        int refused = 0;
        for (const std::string &l : lines) {
            SCOPED_TRACE("round " + std::to_string(round) + ": " + l);
            const std::vector<std::string> before = describe(FiGetMainPage(f));
            const OSErr r = send_lines(&c, {l})[0];
            const std::vector<std::string> errors = take_errors();
            if (r == noErr)
                continue;
            refused++;
            EXPECT_EQ(r, -50);
            /* CD may open the box's page before it finds no view there. */
            if (l.compare(0, 2, "CD") != 0) {
                EXPECT_EQ(describe(FiGetMainPage(f)), before) << "a refused line changes nothing";
            }
            ASSERT_FALSE(errors.empty());
            for (const std::string &e : errors) {
                if (e == l || e == "Fi CreerRacine and null grid")
                    continue;
                EXPECT_TRUE(known_refusal(l, e)) << e;
            }
        }
        if (round == 0) {
            EXPECT_GT(refused, 10) << "reversed, most lines name what is not made yet";
        }
        /* What arrived writes, saves, reopens and closes cleanly. */
        EXPECT_EQ(send_lines(&c, {"DF()", "DF(0,0,3)"}), std::vector<OSErr>(2, noErr));
        CmVideFile();
        FiModifSyntax(f);
        /* Arcs are compared with their courses: one made before its ends
         * moved has been laid again by the router. */
        const std::vector<std::string> kept = describe(FiGetMainPage(f));
        ASSERT_TRUE(volume_.save_as(f, "shuffled")) << take_console();
        close_all_documents();
        MContext r;
        Fichier *again = volume_.open_model(&r, "shuffled");
        ASSERT_NE(again, nullptr) << take_console();
        open_boxes(FiGetMainPage(again));
        EXPECT_EQ(describe(FiGetMainPage(again)), kept);
        close_all_documents();
        take_console();
    }
}

/* Identifiers below 1, or 99999 ("none"), are refused from every creating
 * line: a wrapped identifier would make the sheet hand out taken ones. */
TEST_F(WholeModel, IdentifiersBelowOneOrMeaningNoneAreRefusedAndTheModelReadsBack)
{
    MContext c;
    Fichier *f = volume_.new_model(&c);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(send_lines(&c, {"CN(7:Place12,1)", "CN(7:Trans13,2)"}), std::vector<OSErr>(2, noErr));
    take_console();
    const struct {
        const char *line;
        const char *message;
    } cases[] = {
        {"CN(7:Place12,-1)", "CN:invalid identifier"},
        {"CN(7:Place12,0)", "CN:invalid identifier"},
        {"CN(7:Place12,99999)", "CN:invalid identifier"},
        {"CA(3:Arc,-2,-2,1,,,2,,)", "CA:invalid identifier"},
        {"CA(3:Arc,-2,99999,1,,,2,,)", "CA:invalid identifier"},
        {"CB(3:Box,-7,-2)", "Cc CB:invalid identifier"},
        {"CB(3:Box,99999,-2)", "Cc CB:invalid identifier"},
        {"CP(4:Port,-3)", "CcCP:invalid identifier"},
    };
    Feuille *sheet = FiGetMainPage(f);
    const std::vector<std::string> before = describe(sheet);
    const UInt32 last = sheet->dernierIdent;
    for (const auto &k : cases) {
        EXPECT_EQ(send_lines(&c, {k.line}), std::vector<OSErr>{-50}) << k.line;
        EXPECT_EQ(take_errors(), (std::vector<std::string>{k.message, k.line}));
        EXPECT_EQ(describe(sheet), before) << k.line;
        EXPECT_EQ(sheet->dernierIdent, last) << k.line;
    }
    /* New objects get fresh identifiers and the model reads back whole. */
    ASSERT_EQ(send_lines(&c, {"CA(3:Arc,3,1,2)", "CA(3:Arc,-2,4,2,,,1,,)"}), std::vector<OSErr>(2, noErr));
    EXPECT_EQ(FeGetNextIdent(sheet), 5u);
    FiModifSyntax(f);
    const std::vector<std::string> kept = describe(sheet);
    ASSERT_TRUE(volume_.save_as(f, "idents"));
    close_all_documents();
    MContext r;
    Fichier *again = volume_.open_model(&r, "idents");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(describe(FiGetMainPage(again)), kept);
    for (const std::string &e : take_errors())
        EXPECT_TRUE(kEditorMessages.count(e)) << e;
}

/* A definition left in the middle, then its document closed: the next
 * short-form line must not reach the freed formalism's type. */
TEST_F(WholeModel, AShortFormLineAfterItsFormalismWasFreedIsRefused)
{
    const struct {
        const char *line;
        OSErr result;
        const char *message;
    } cases[] = {
        {"AT(5:extra,1,0,1,)", noErr, "AT: pas d'objet pour l'attribut"},
        {"SO(4:name,0:)", -50, "Cc SO:pTypeObjet not found"},
        {"ET(-2,4:name,0:,5:Times,10,0,12,2,0,0,0,0,0,0,0,0,0,-3,-13,0,0,0,0)", -50, "CcET:pTypeObjet not found"},
    };
    for (const auto &k : cases) {
        const char *shortForm = k.line;
        SCOPED_TRACE(shortForm);
        MContext c;
        ASSERT_NE(volume_.new_model(&c), nullptr);
        /* The type becomes the current one, and the link drops here. */
        ASSERT_EQ(send_lines(&c, {"OB(-2,1,12,7:Place12,5:Place,5:Place,2)"}), std::vector<OSErr>{noErr})
            << take_console();
        EXPECT_NE(DfGetTypeCourant(), nullptr);
        close_all_documents();
        EXPECT_EQ(DfGetTypeCourant(), nullptr) << "the freed formalism's type is forgotten";
        MContext c2;
        ASSERT_NE(volume_.new_model(&c2), nullptr);
        take_console();
        EXPECT_EQ(send_lines(&c2, {shortForm}), std::vector<OSErr>{k.result});
        const std::vector<std::string> errors = take_errors();
        EXPECT_NE(std::find(errors.begin(), errors.end(), k.message), errors.end());
        close_all_documents();
        take_console();
    }
}

/* A peer nesting boxes without end: pages stop at the stated depth, the
 * rest of the lines are refused, and the writers, the page tree and the
 * close stay within the stack. */
TEST_F(WholeModel, BoxesNestedTwentyThousandDeepStopAtTheStatedDepth)
{
    MContext c;
    Fichier *f = volume_.new_model(&c);
    ASSERT_NE(f, nullptr);
    std::vector<std::string> lines;
    const int kLevels = 20000;
    for (int i = 1; i <= kLevels; i++) {
        lines.push_back("CB(3:Box," + std::to_string(i) + ",-" + std::to_string(i + 1) + ")");
        lines.push_back("CD(" + std::to_string(i) + ")");
    }
    /* In slices, the console emptied between them. */
    std::vector<OSErr> r;
    std::vector<std::string> errors;
    for (std::size_t at = 0; at < lines.size(); at += 1000) {
        const std::vector<std::string> slice(lines.begin() + static_cast<std::ptrdiff_t>(at),
                                             lines.begin() + static_cast<std::ptrdiff_t>(std::min(at + 1000, lines.size())));
        for (OSErr e : send_lines(&c, slice))
            r.push_back(e);
        for (std::string &e : take_errors())
            if (errors.size() < 100)
                errors.push_back(e);
    }
    int opened = 0;
    for (std::size_t i = 1; i < r.size(); i += 2)
        opened += r[i] == noErr;
    EXPECT_EQ(opened, kHiProfondeurMax);
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        "Hi OpenObject:the page would lie deeper than 256 boxes inside each other"),
              errors.end());
    Feuille *deepest = McGetFeuille(&c);
    EXPECT_EQ(HiProfondeur(deepest), kHiProfondeurMax);
    EXPECT_EQ(send_lines(&c, {"DF()", "DF(0,0,3)"}), std::vector<OSErr>(2, noErr));
    CmVideFile();
    FiModifSyntax(f);
    ASSERT_TRUE(volume_.save_as(f, "deep"));
    close_all_documents();
    MContext r2;
    Fichier *again = volume_.open_model(&r2, "deep");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(send_lines(&r2, {"DF(0,0,3)"}), std::vector<OSErr>{noErr}) << "the page tree from the file";
    CmVideFile();
    take_console();
}


/* The titles of the windows in the Window Manager's list that belong to
 * the document of that name (its pages are titled "name.page"). */
std::vector<std::string> windows_of(const std::string &name)
{
    std::vector<std::string> titles;
    for (WindowPeek p = reinterpret_cast<WindowPeek>(LMGetWindowList()); p; p = p->nextWindow) {
        Str255 t;
        GetWTitle(reinterpret_cast<WindowPtr>(p), t);
        const std::string title(reinterpret_cast<const char *>(t) + 1, t[0]);
        if (title.rfind(name + ".", 0) == 0)
            titles.push_back(title);
    }
    return titles;
}

/* Damaged model files opened one after another in one process, the
 * resources those of a saved two-level model: an open that fails frees
 * its document and every page and window of it, whichever page the lines
 * had moved to, so that a later open (whose clean-up brings other windows
 * to the front) finds nothing of the earlier ones; a second window line
 * replaces the main page and its window, and leaves no second main page,
 * which would outlive its document. */
class FailedOpens : public WholeModel {};

TEST_F(FailedOpens, DamagedFilesOpenedOneAfterAnotherLeaveNothingOfTheirDocuments)
{
    MContext t;
    Fichier *f = volume_.new_model(&t);
    ASSERT_NE(f, nullptr) << take_console();
    ASSERT_EQ(send_lines(&t, {"CB(3:Box,3,-2)", "CD(3)", "CN(7:Place12,12)", "CD(0)"}),
              std::vector<OSErr>(4, noErr)) << take_console();
    FiModifSyntax(f);
    ASSERT_TRUE(volume_.save_as(f, "template")) << take_console();
    close_all_documents();
    take_console();
    const std::string resources = volume_.fork("template", true);
    ASSERT_FALSE(resources.empty());
    /* The main window line the template's resources hold. */
    const std::string window = "WI(-1,100,40,10,300,500,0,0,5,5)\r";
    struct Case {
        const char *name;
        std::string data;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"in a box's page", "CB(3:Box,3,-2)\rCD(3)\rCN(7:Place12,12)\rCN(x)\r", false},
        {"refused alone", "CN(7:Place12,1)\rCN(x)\r", false},
        {"after a second window", window + "CN(7:Place12,1)\rCN(x)\r", false},
        {"a second window", window + "CN(7:Place12,1)\r", true},
        {"in a box's page again", "CB(3:Box,3,-2)\rCD(3)\rCN(7:Place12,12)\rCN(x)\r", false},
    };
    for (int round = 0; round < 2; round++)
        for (const Case &k : cases) {
            SCOPED_TRACE(std::string(k.name) + ", round " + std::to_string(round));
            ASSERT_TRUE(volume_.put_model("damaged", k.data, resources));
            MContext c;
            Fichier *d = volume_.open_model(&c, "damaged");
            const std::vector<std::string> errors = take_errors();
            if (!k.opens) {
                EXPECT_EQ(d, nullptr);
                EXPECT_NE(std::find(errors.begin(), errors.end(), "Fl OpenFile:DaReceptionMessage = -50"),
                          errors.end());
                EXPECT_EQ(McGetFeuille(&c), nullptr);
                EXPECT_EQ(McGetFichier(&c), nullptr);
                EXPECT_EQ(windows_of("damaged"), std::vector<std::string>{}) << "a window of the freed document";
                EXPECT_FALSE(FiIsThereOneFileOpen());
            } else {
                ASSERT_NE(d, nullptr);
                /* The second window line replaced the reading view: its page
                 * is the one main page, the line after it went there, and
                 * the page it replaced went with its window. */
                EXPECT_EQ(windows_of("damaged").size(), 1u);
                EXPECT_EQ(describe(FiGetMainPage(d)).size(), 1u);
                EXPECT_NE(std::find(errors.begin(), errors.end(), "deuxie`me FnCreerRacine"), errors.end());
            }
            close_all_documents();
            take_console();
            EXPECT_EQ(windows_of("damaged"), std::vector<std::string>{});
        }
}

} // namespace
} // namespace lorvo_test
