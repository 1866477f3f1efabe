/* The formalism-definition commands read through the whole reception
 * chain: object types, attribute types, esthetics, styles, connection
 * rules, removal and the end of a formalism, and the round trip of what
 * the formalism's writers give. The chain, the formalism, its palette and
 * the shell are the editor's own, started on the display; a spy notes the
 * palette groups types are attached to, and runs the palette's code. */
#include "tests/model/formalism_test_support.h"
#include "tests/protocol/chain_spies.h"
#include "tests/protocol/linked_document.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/formalism.h"
#include "editor/model/texttool.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/definition.h"
#include "editor/protocol/reception.h"
#include "editor/shell/debug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef LORVO_PROTOCOL_FIXTURES
#error "LORVO_PROTOCOL_FIXTURES names the fixtures folder"
#endif

namespace lorvo_test {
namespace {

std::vector<std::string> read_fixture(const std::string &name)
{
    std::ifstream in(std::string(LORVO_PROTOCOL_FIXTURES) + "/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::vector<std::string> lines;
    std::string l;
    while (std::getline(in, l))
        if (!l.empty())
            lines.push_back(l);
    return lines;
}

class ModelTextDefinition : public LinkedDocument {
protected:
    void SetUp() override
    {
        LinkedDocument::SetUp();
        if (HasFatalFailure())
            return;
        /* No document takes the fixture's own formalism: it goes with the
         * test's. */
        all_.push_back(formalism_);
        /* The text tool's measuring port, which the styles measure fonts
         * in, made as start-up makes it. */
        TtInit();
        f_ = fresh();
        g_chain = ChainSpies{};
        lines_.clear();
        g_CommandFrom = kFromFile;
        (void)take_console();
    }
    void TearDown() override
    {
        g_CommandFrom = kFromUser;
        for (Formalism *f : all_)
            MFDeleteFormalism(f);
        LinkedDocument::TearDown();
    }
    Formalism *fresh()
    {
        Formalism *f = MFNewFormalism();
        EXPECT_NE(f, nullptr);
        all_.push_back(f);
        context_.formalism = f;
        return f;
    }
    OSErr line(const std::string &l)
    {
        std::vector<char> exact(l.begin(), l.end());
        return DaReceptionMessage(&context_, exact.data(), static_cast<SInt32>(exact.size()));
    }
    /* Every line must be taken. */
    void read_all(const std::vector<std::string> &lines)
    {
        for (const std::string &l : lines)
            EXPECT_EQ(line(l), noErr) << l;
    }
    /* The lines the formalism's writers give. */
    static void writer(MContext *, const char *texte, SInt32 longueur)
    {
        lines_.emplace_back(texte, static_cast<std::size_t>(longueur));
    }
    std::vector<std::string> write(Formalism *f)
    {
        context_.formalism = f;
        lines_.clear();
        EXPECT_EQ(MFTransFormalism(&context_, writer), noErr);
        std::vector<std::string> r;
        r.swap(lines_);
        return r;
    }
    /* Error messages of the console since the last take, without "### ". */
    std::vector<std::string> take_errors() { return errors_of(take_messages()); }
    TypeObjet *type(Formalism *f, UInt32 c, SInt16 n) { return CfGetClasseType(MFGetListeTypeObjet(f), c, n); }
    TypeObjet *named(Formalism *f, const std::string &n) { return CfGetNamedTypeObjet(PStr(n), MFGetListeTypeObjet(f)); }

    Formalism *f_ = nullptr;
    std::vector<Formalism *> all_;
    MContext context_{};
    static std::vector<std::string> lines_;
};

std::vector<std::string> ModelTextDefinition::lines_;

/* ---- Object types --------------------------------------------------------- */

TEST_F(ModelTextDefinition, EOThenOBMakesANamedNodeType)
{
    EXPECT_EQ(line("EO(-2,1,12,3,0,1,0,1,0,0,2,2,2,2,40,30,20,15)"), noErr);
    EXPECT_EQ(line("OB(-2,1,12,7:Place12,5:Place,5:Place,6)"), noErr);
    TypeObjet *t = type(f_, kCfNoeud, 12);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(from_pstr(t->nomType), "Place12");
    EXPECT_EQ(from_pstr(t->nomClasse), "Place");
    EXPECT_EQ(t->importance, 6);
    EXPECT_EQ(t->taille.h, 40);
    EXPECT_EQ(t->taille.v, 30);
    EXPECT_EQ(t->centre.h, 20);
    EXPECT_EQ(t->centre.v, 15);
    EXPECT_EQ(DfGetTypeCourant(), t);
    EXPECT_TRUE(take_errors().empty());
}

TEST_F(ModelTextDefinition, RefusedOBLinesAndTheATThatFollows)
{
    EXPECT_EQ(line("OB(-2,1,12,7:Place12,5:Place,5:Place,2)"), -50);
    EXPECT_EQ(take_errors().front(), "# Lorvo cannot draw the object Place12 type no12");
    /* The AT after a refused OB is dropped without an error result. */
    EXPECT_EQ(line("AT(4:name,-2,4:name,5:label,0:,,2,4)"), noErr);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"AT: pas d'objet pour l'attribut"});

    EXPECT_EQ(line("EO(-2,1,12,3,0,1,0,1,0,0,2,2,2,2,0,0,0,0)"), noErr);
    EXPECT_EQ(line("OB(-2,1,12,1:A,1:A,1:A,2)"), noErr);
    EXPECT_EQ(line("OB(-2,1,12,1:B,1:B,1:B,2)"), -50);
    EXPECT_EQ(take_errors().front(), "# your formalism knowns 'A', the platform knows 'B'");
    EXPECT_EQ(from_pstr(type(f_, kCfNoeud, 12)->nomType), "A");
    EXPECT_EQ(line("OB(-3,1,12,1:A,1:A,1:A,2)"), -50);
    EXPECT_EQ(take_errors().front(), "OB unknown class version > 0");
    EXPECT_EQ(line("OB(-2,4,12,1:A,1:A,1:A,2)"), -50);
    EXPECT_EQ(take_errors().front(), "OB unknown class");
}

TEST_F(ModelTextDefinition, EOFormsRoutesAndRefusals)
{
    struct Case {
        const char *line;
        OSErr result;
        const char *message; /* first error, or "" */
        bool created;
    };
    const Case cases[] = {
        {"EO(-2,1,1,41,0,0,0,0,0,0,2,2,2,2,0,0,0,0)", -50, "Form unknown for this node", false},
        {"EO(-2,1,2,0,0,0,0,0,0,0,2,2,2,2,0,0,0,0)", -50, "Form unknown for this node", false},
        {"EO(-2,8,3,4,0,0,5,0,0,0,2,2,2,2,0,0,0,0)", -50, "unknown port rond inside", false},
        {"EO(-2,8,4,3,0,0,0,0,0,0,2,2,2,2,0,0,0,0)", -50, "unknown port rect inside", false},
        {"EO(-2,1,5,2,130,0,0,0,0,0,2,2,2,2,0,0,0,0)", -50, "Lorvo doesn't find this PICT resource", false},
        {"EO(-2,1,6,3,0,0,0,0,0,0,3,3,3,3,0,0,0,0)", noErr, "", true},
        {"EO(-2,1,7,3,0,0,0,0,0,0,1,1,1,2,0,0,0,0)", noErr, "", true},
        {"EO(-2,1,8,3,0,0,0,0,0,0,9,9,9,9,0,0,0,0)", noErr, "unknown route", true},
        {"EO(-2,8,9,4,0,0,2,0,0,0,2,2,2,2,6,6,3,3)", noErr, "", true},
        {"EO(-2,7,10,3,0,0,0,1,0,0,2,2,2,2,60,40,30,20)", noErr, "", true},
        {"EO(-2,1,6,3,0,0,0,0,0,0,2,2,2,2,0,0,0,0)", -50,
         "Cc EO:The ethetic was already defined please save your file again", true},
    };
    for (const Case &c : cases) {
        const SInt32 n = static_cast<SInt32>(NbElementListe(MFGetListeTypeObjet(f_)));
        EXPECT_EQ(line(c.line), c.result) << c.line;
        std::vector<std::string> e = take_errors();
        if (*c.message) {
            ASSERT_FALSE(e.empty()) << c.line;
            EXPECT_EQ(e.front(), c.message) << c.line;
        } else {
            EXPECT_TRUE(e.empty()) << c.line;
        }
        if (c.result != noErr) { /* nothing is left behind by a refused line */
            EXPECT_EQ(NbElementListe(MFGetListeTypeObjet(f_)), n) << c.line;
        }
    }
    EXPECT_EQ(CfGetProcBordure(type(f_, kCfNoeud, 6)), &ArGetBordureCercle);
    EXPECT_EQ(CfGetProcBordure(type(f_, kCfNoeud, 7)), nullptr);
    EXPECT_EQ(type(f_, kCfNoeud, 1), nullptr);
    EXPECT_EQ(type(f_, kCfPort, 3), nullptr);
}

TEST_F(ModelTextDefinition, EODrawsWithTheProcedureOfItsForm)
{
    auto oval = [](TypeObjet *, const Rect *, UInt8, Fenetre *) {};
    auto port = [](TypeObjet *, const Rect *, UInt8, Fenetre *) {};
    EsSetProcDessin(4, oval);
    EsSetProcDessin(kEsPortRond + 1, port);
    EXPECT_EQ(line("EO(-2,1,1,4,0,0,0,0,0,0,2,2,2,2,0,0,0,0)"), noErr);
    EXPECT_EQ(line("EO(-2,8,2,4,0,0,2,0,0,0,2,2,2,2,0,0,0,0)"), noErr);
    EXPECT_EQ(type(f_, kCfNoeud, 1)->procDessin, static_cast<CfDessinProc>(oval));
    EXPECT_EQ(type(f_, kCfPort, 2)->procDessin, static_cast<CfDessinProc>(port));
    EsSetProcDessin(4, nullptr);
    EsSetProcDessin(kEsPortRond + 1, nullptr);
}

TEST_F(ModelTextDefinition, EOGivesArcsTheEndsOfTheirCodes)
{
    auto tete = [](TypeObjet *, Point *, Objet, UInt8, SInt16, SInt16, SInt16) {};
    auto barre = [](TypeObjet *, Point *, Objet, UInt8, SInt16, SInt16, SInt16) {};
    EsSetProcBout(2, tete);
    EsSetProcBout(7, barre);
    (void)take_errors();
    /* A black line with a head at the start and a bar at the end; its
     * tool goes to the arcs' group of the palette. */
    g_chain.palette.clear();
    EXPECT_EQ(line("EO(-2,2,1,1,1,0,2,1,10,6,0,7,1,10,6,0)"), noErr);
    EXPECT_EQ(g_chain.palette, std::vector<std::string>{"MPAttachToGroup 2"});
    EXPECT_EQ(type(f_, kCfArc, 1)->procBout1, static_cast<CfBoutProc>(tete));
    EXPECT_EQ(type(f_, kCfArc, 1)->procBout2, static_cast<CfBoutProc>(barre));
    EXPECT_TRUE(take_errors().empty());
    /* A grey line has no head; an unknown code is reported; the type is
     * made all the same, without those ends. */
    EXPECT_EQ(line("EO(-2,2,2,1,3,0,2,1,10,6,0,9,1,10,6,0)"), noErr);
    ASSERT_NE(type(f_, kCfArc, 2), nullptr);
    EXPECT_EQ(type(f_, kCfArc, 2)->procBout1, nullptr);
    EXPECT_EQ(type(f_, kCfArc, 2)->procBout2, nullptr);
    std::string messages;
    for (const std::string &m : take_errors())
        messages += m + "\n";
    EXPECT_NE(messages.find("EsCalculBout:motif not black nor white"), std::string::npos) << messages;
    EXPECT_NE(messages.find("#EsCalculBout: CcEOCONNECTEUR unknown type = 9"), std::string::npos) << messages;
    EsSetProcBout(2, nullptr);
    EsSetProcBout(7, nullptr);
}

/* ---- Attribute types --------------------------------------------------------- */

TEST_F(ModelTextDefinition, ATLongAndShortForms)
{
    read_all({"EO(-2,1,12,3,0,1,0,1,0,0,2,2,2,2,0,0,0,0)", "OB(-2,1,12,7:Place12,5:Place,5:Place,2)",
              "AT(4:name,-2,4:Name,5:label,7:Place12,3:abc,2,4)", "AT(4:kind,1,0,1,)", "AT(3:two,2,0,2,2:dv)",
              "AT(4:name,-2,1:X,1:Y,0:,,9,9)"});
    TypeObjet *t = type(f_, kCfNoeud, 12);
    AttributT *name = CfGetNamedAttribT(t, PStr("name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(from_pstr(name->nomExterne), "Name");
    EXPECT_EQ(from_pstr(name->libDefaut), "abc");
    EXPECT_EQ(name->reglageCreation, 2); /* the second AT of that name changed nothing */
    EXPECT_EQ(name->flags, 4);
    AttributT *kind = CfGetNamedAttribT(t, PStr("kind"));
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->flags, 1040 + 128 + 6);
    EXPECT_EQ(kind->reglageCreation, 2);
    EXPECT_EQ(from_pstr(kind->nomClasse), "kind");
    AttributT *two = CfGetNamedAttribT(t, PStr("two"));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->flags, 0 + 128 + 8);
    EXPECT_EQ(two->reglageCreation, 4);
    EXPECT_EQ(from_pstr(two->libDefaut), "dv");
    EXPECT_TRUE(take_errors().empty());
    EXPECT_EQ(NbElementListe(t->attributs), 3);

    /* An unknown kind is refused, not made with undefined flags. */
    EXPECT_EQ(line("AT(3:bad,7,0,1,)"), -50);
    EXPECT_EQ(take_errors().front(), "DaReceptMessage unknown second parameter for AT");
    EXPECT_EQ(CfGetNamedAttribT(t, PStr("bad")), nullptr);
    /* A type that does not exist is a failure, not a success. */
    EXPECT_EQ(line("AT(1:x,-2,1:x,1:x,4:Nope,,2,4)"), -50);
    EXPECT_EQ(take_errors().front(), "CcAT:pTypeObjet not found");
}

TEST_F(ModelTextDefinition, ETFillsTheEstheticsAndRefusesUnknownNames)
{
    read_all({"EO(-2,1,12,3,0,1,0,1,0,0,2,2,2,2,0,0,0,0)", "OB(-2,1,12,7:Place12,5:Place,5:Place,2)",
              "AT(4:name,-2,4:name,5:label,7:Place12,,2,4)",
              "ET(-2,4:name,7:Place12,6:Geneva,12,1,0,2,1,2,3,4,5,6,7,8,1,38,-18,9,983040,10,256)"});
    AttributT *at = CfGetNamedAttribT(type(f_, kCfNoeud, 12), PStr("name"));
    SInt16 font = 0, size = 0, face = 0, lh = 0;
    AtGetFontInfo(&font, &size, &face, &lh, at);
    EXPECT_EQ(font, 3);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(face, 1);
    EXPECT_EQ(at->justification, 2);
    EXPECT_EQ(at->posDefaut.h, 38);
    EXPECT_EQ(at->posDefaut.v, -18);
    EXPECT_EQ(at->bordure, 983040u);
    EXPECT_TRUE(AtIsComment(at));
    EXPECT_EQ(line("ET(-2,4:nope,7:Place12,6:Geneva,12,1,0,2,1,2,3,4,5,6,7,8,1,38,-18,9,0,10,256)"), -50);
    EXPECT_EQ(take_errors().front(), "CcET:Attrib name unknown");
    EXPECT_EQ(line("ET(-2,4:name,4:Nope,6:Geneva,12,1,0,2,1,2,3,4,5,6,7,8,1,38,-18,9,0,10,256)"), -50);
    EXPECT_EQ(take_errors().front(), "CcET:pTypeObjet not found");
}

/* The Debug menu's "Debug formalism" makes each taken definition print
 * what it made; off, the same lines print nothing. */
TEST_F(ModelTextDefinition, DebugFormalismTracesTheDefinitionsItTakes)
{
    const std::vector<std::string> lines = {
        "EO(-2,1,12,3,0,1,0,1,0,0,2,2,2,2,0,0,0,0)",
        "OB(-2,1,12,7:Place12,5:Place,5:Place,6)",
        "AT(4:name,-2,4:Name,5:label,7:Place12,3:abc,2,4)",
        "AT(4:kind,1,0,1,)",
        "ET(-2,4:name,7:Place12,6:Geneva,12,1,0,2,1,2,3,4,5,6,7,8,256,38,-18,9,0,10,256)",
        "ET(-2,4:kind,,6:Geneva,9,1,11,2,1,2,3,4,5,6,7,8,0,38,-18,9,3,10,256)",
    };
    struct Case {
        UInt8 on;
        std::vector<std::string> console;
    } cases[] = {
        {0, {}},
        {1,
         {"CcOB Place12 (12), Place classe Place syntaxique interactif",
          "CcAT Place12->name (Name), classe label",
          "CcAT current->kind (kind), classe kind",
          "CcET: Place12->name Police:Geneva, taille 12, lineHeight=0, POS_HautGauche, pas de bordure",
          "CcET: current->kind Police:Geneva, taille 9, lineHeight=11, hors objet, bordure au dessus, bordure en "
          "dessous"}},
    };
    for (const Case &c : cases) {
        fresh();
        gDebugFormalism = c.on;
        read_all(lines);
        gDebugFormalism = 0;
        EXPECT_EQ(take_errors(), c.console) << int(c.on);
    }
}

TEST_F(ModelTextDefinition, EYReadsBothForms)
{
    read_all({"EO(-2,1,12,3,0,1,0,1,0,0,2,2,2,2,0,0,0,0)", "OB(-2,1,12,7:Place12,5:Place,5:Place,2)",
              "AT(4:name,-2,4:name,5:label,7:Place12,,2,4)", "EY(-2,4:name,7:Place12,0:,0:,3,5:Times,12,1,14,1,2,3)",
              "EY(-2,4:name,7:Place12,0:,0:,4,5:Times,9,0,11,4,5,6,77,88)"});
    AttributT *at = CfGetNamedAttribT(type(f_, kCfNoeud, 12), PStr("name"));
    EXPECT_EQ(NbElementListe(AtGetListeStyles(at)), 3);
    EXPECT_EQ(line("EY(-2,4:name,4:Nope,0:,0:,5,5:Times,9,0,11,4,5,6)"), -50);
    EXPECT_EQ(take_errors().front(), "CcEY:pTypeObjet not found");
    EXPECT_EQ(line("EY(-2,4:nope,7:Place12,0:,0:,5,5:Times,9,0,11,4,5,6)"), -50);
    EXPECT_EQ(take_errors().front(), "CcEY:Attrib name unknown");
}

/* ---- Connection rules --------------------------------------------------------- */

TEST_F(ModelTextDefinition, AUInItsThreeForms)
{
    read_all({"EO(-2,1,12,3,0,1,0,1,0,0,2,2,2,2,0,0,0,0)", "EO(-2,2,1,1,1,0,2,1,10,6,0,0,0,0,0,0)",
              "OB(-2,1,12,7:Place12,5:Place,5:Place,2)", "OB(-2,2,1,3:Arc,0:,3:Arc,2)",
              "AU(1,12,12)", "AU(-2,3:Arc,5:Place,5:label,2,5:Place,,,)", "AU(3:Arc,5:Place,,,5:Place,1:x,2)"});
    EXPECT_EQ(NbElementListe(f_->autorisations), 3);
    EXPECT_TRUE(take_errors().empty());
    struct Case {
        const char *line;
        const char *message;
    };
    const Case cases[] = {
        {"AU(9,99,99)", "# Edge not defined : type nb 9"},
        {"AU(1,99,12)", "# Beginning object not defined : type nb 99"},
        {"AU(1,12,99)", "# Ending object not defined : type nb 99"},
        {"AU(-2,5:Place,5:Place,,,5:Place,,,)", "Cc AU2:Connector class is not a connector"},
        {"AU(-2,3:Arc,3:Arc,,,5:Place,,,)", "Cc AU2:Begin node class is not a node"},
        {"AU(-2,3:Arc,5:Place,,,4:Nope,,,)", "Cc AU2:End node class is not a node"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(line(c.line), -50) << c.line;
        std::vector<std::string> e = take_errors();
        ASSERT_FALSE(e.empty()) << c.line;
        EXPECT_EQ(e.front().rfind(c.message, 0), 0u) << e.front();
    }
    EXPECT_EQ(NbElementListe(f_->autorisations), 3);
}

/* ---- End of formalism ---------------------------------------------------------- */

TEST_F(ModelTextDefinition, FAGivesEveryTypeWithoutOneACommentAttribute)
{
    read_all({"EO(-2,1,12,3,0,1,0,1,0,0,2,2,2,2,0,0,0,0)", "EO(-2,1,13,3,0,1,0,1,0,0,2,2,2,2,0,0,0,0)",
              "EO(-2,2,1,1,1,0,2,1,10,6,0,0,0,0,0,0)", "EO(-2,7,2,3,0,0,0,0,0,0,2,2,2,2,0,0,0,0)",
              "EO(-2,8,3,4,0,0,1,0,0,0,2,2,2,2,0,0,0,0)", "EO(-2,6,1,16,4,4,2,2)",
              "OB(-2,1,12,7:Place12,5:Place,5:Place,2)", "AT(4:note,-2,4:note,4:note,7:Place12,,2,4)",
              "ET(-2,4:note,7:Place12,5:Times,12,0,12,2,1,0,0,0,1,3,0,0,0,38,-18,0,0,0,256)",
              "OB(-2,1,13,7:Trans13,5:Trans,5:Trans,2)", "OB(-2,2,1,3:Arc,0:,3:Arc,2)",
              "OB(-2,7,2,3:Box,3:Box,3:Box,2,3:sub)", "OB(-2,8,3,4:Port,4:Port,4:Port,2,3:Box,)",
              "OB(-2,6,2:pi)", "FA()"});
    EXPECT_TRUE(take_errors().empty());
    for (TypeObjet *t : {type(f_, kCfNoeud, 13), type(f_, kCfArc, 1), type(f_, kCfBoite, 2), type(f_, kCfPort, 3)}) {
        AttributT *c = CfGetNamedAttribT(t, PStr("comment"));
        ASSERT_NE(c, nullptr) << from_pstr(t->nomType);
        EXPECT_TRUE(AtIsComment(c));
        EXPECT_EQ(from_pstr(c->nomExterne), "note");
    }
    /* A type that had one gets none; the bend point is not concerned. */
    EXPECT_EQ(CfGetNamedAttribT(type(f_, kCfNoeud, 12), PStr("comment")), nullptr);
    EXPECT_EQ(NbElementListe(CfGetTypeObjetPI(MFGetListeTypeObjet(f_))->attributs), 0);
    EXPECT_EQ(DfGetTypeCourant(), nullptr);
}

TEST_F(ModelTextDefinition, FARefusesANameTooLongForItsLine)
{
    const std::string longName(200, 'n');
    read_all({"EO(-2,1,12,3,0,1,0,1,0,0,2,2,2,2,0,0,0,0)",
              "OB(-2,1,12,200:" + longName + ",1:P,1:P,2)", "FA()"});
    EXPECT_EQ(CfGetNamedAttribT(type(f_, kCfNoeud, 12), PStr("comment")), nullptr);
    std::vector<std::string> e = take_errors();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0], "CcFA:type name " + cut(longName) + " too long for its comment attribute");
}

/* ---- Removal ------------------------------------------------------------------ */

TEST_F(ModelTextDefinition, SORemovesAnAttributeOrAWholeType)
{
    read_all({"EO(-2,1,12,3,0,1,0,1,0,0,2,2,2,2,0,0,0,0)", "EO(-2,1,13,3,0,1,0,1,0,0,2,2,2,2,0,0,0,0)",
              "OB(-2,1,12,7:Place12,5:Place,5:Place,2)", "AT(4:name,-2,4:name,5:label,7:Place12,,2,4)",
              "AT(4:mark,-2,4:mark,5:label,7:Place12,,2,4)", "OB(-2,1,13,7:Trans13,5:Trans,5:Trans,2)"});
    EXPECT_EQ(line("SO(4:name,7:Place12)"), noErr);
    EXPECT_EQ(CfGetNamedAttribT(type(f_, kCfNoeud, 12), PStr("name")), nullptr);
    EXPECT_NE(CfGetNamedAttribT(type(f_, kCfNoeud, 12), PStr("mark")), nullptr);
    EXPECT_EQ(line("SO(4:name,7:Place12)"), -50);
    EXPECT_EQ(take_errors().front(), "Cc SO:Label name unknown");
    EXPECT_EQ(line("SO(,7:Trans13)"), noErr);
    EXPECT_EQ(type(f_, kCfNoeud, 13), nullptr);
    EXPECT_EQ(DfGetTypeCourant(), nullptr);
    EXPECT_EQ(take_errors(), std::vector<std::string>{"MP UpdateFormalism:wPalette==NULL"})
        << "the type's tool leaves a palette that no document shows in a window";
    EXPECT_EQ(line("SO(,7:Trans13)"), -50);
    EXPECT_EQ(take_errors().front(), "Cc SO:pTypeObjet not found");
}

/* ---- Lines a save writes back --------------------------------------------------- */

/* A definition line is taken only when a save can write it back: the
 * writers compose OB lines their own way (the version before the class, a
 * box's formalism name even when the line gave none, a negative importance
 * as its 16-bit value), so a line within 255 bytes can come back longer,
 * and every save of the model would then fail. Each case at the limit: a
 * name that makes the written line exactly 255 bytes is taken and written
 * so; one byte longer, the line is refused with its message and the
 * formalism still writes. */
class SavableDefinition : public ModelTextDefinition {};

TEST_F(SavableDefinition, OBLinesAreTakenOnlyWhenTheLineASaveWritesFits)
{
    const std::string eo = "EO(-2,1,12,3,0,1,0,1,0,0,2,2,2,2,0,0,0,0)";
    const std::string box = "EO(-2,7,2,3,0,0,0,0,0,0,2,2,2,2,0,0,0,0)";
    auto counted = [](const std::string &name) { return std::to_string(name.size()) + ":" + name; };
    struct Case {
        const char *what;
        /* The lines before, the line received and the line a save writes,
         * for a name. */
        std::function<std::vector<std::string>(const std::string &)> before;
        std::function<std::string(const std::string &)> received, written;
        const char *refusal;
    };
    const std::vector<Case> cases = {
        {"an OB line without its version, of importance -9", [&](const std::string &) { return std::vector{eo}; },
         [&](const std::string &n) { return "OB(1,12," + counted(n) + ",5:Place,5:Place,-9)"; },
         [&](const std::string &n) { return "OB(-2,1,12," + counted(n) + ",5:Place,5:Place,65527)"; },
         "CcOB:OB line too long to be saved, type "},
        {"a box's OB line without its formalism's name", [&](const std::string &) { return std::vector{box}; },
         [&](const std::string &n) { return "OB(7,2," + counted(n) + ",3:Box,3:Box,2)"; },
         [&](const std::string &n) { return "OB(-2,7,2," + counted(n) + ",3:Box,3:Box,2,0:)"; },
         "CcOB:OB line too long to be saved, type "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t fits = 0;
        for (std::size_t n = 1; n < 255 && !fits; ++n)
            if (c.written(std::string(n, 'N')).size() == 255)
                fits = n;
        ASSERT_NE(fits, 0u) << "no name makes the written line 255 bytes";
        for (const std::size_t n : {fits, fits + 1}) {
            SCOPED_TRACE("name of " + std::to_string(n));
            const std::string name(n, 'N');
            ASSERT_LE(c.received(name).size(), 255u) << "a received line a link carries";
            Formalism *g = fresh();
            read_all(c.before(name));
            const std::vector<std::string> before = take_errors();
            ASSERT_TRUE(before.empty()) << before.front();
            const bool taken = n == fits;
            EXPECT_EQ(line(c.received(name)), taken ? noErr : -50) << c.received(name);
            const std::vector<std::string> errors = take_errors();
            if (taken) {
                EXPECT_TRUE(errors.empty()) << errors.front();
            } else {
                std::string all;
                for (const std::string &e : errors)
                    all += e + "\n";
                /* The refusal, then the reading of a file quotes the line. */
                ASSERT_EQ(errors.size(), 2u) << all;
                EXPECT_EQ(errors.front().rfind(c.refusal, 0), 0u) << all;
                EXPECT_EQ(errors.back(), c.received(name));
            }
            const std::vector<std::string> w = write(g);
            const bool written = std::find(w.begin(), w.end(), c.written(name)) != w.end();
            EXPECT_EQ(written, taken) << c.written(name);
            EXPECT_TRUE(take_errors().empty()) << "the formalism's writing";
        }
    }
}

/* ---- Round trips ---------------------------------------------------------------- */

TEST_F(ModelTextDefinition, AWrittenFormalismReadsBackAndWritesTheSameFromTheSecondWriting)
{
    read_all(read_fixture("formalism_full.veko"));
    EXPECT_TRUE(take_errors().empty());
    const std::vector<std::string> first = write(f_);
    /* Each writing read into a fresh formalism and written again. The
     * attribute types without an ET line are written with justification 0,
     * which the reading reports and keeps, and in their default font until
     * their first ET line gives them font 3. */
    auto again = [this](const std::vector<std::string> &lines) {
        Formalism *g = fresh();
        read_all(lines);
        for (const std::string &e : take_errors())
            EXPECT_EQ(e, "CcET: unknown defaultJust");
        return write(g);
    };
    const std::vector<std::string> second = again(first);
    const std::vector<std::string> third = again(second);
    EXPECT_EQ(third, second);
    EXPECT_EQ(second, read_fixture("formalism_full.written"));
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); i++) {
        if (first[i].rfind("ET(", 0) != 0) {
            EXPECT_EQ(first[i], second[i]);
        }
    }
}

TEST_F(ModelTextDefinition, TheFormalismWritersOwnLinesReadBack)
{
    /* A formalism built in memory, as the formalism module's own suites
     * build one, written, read and written again. */
    ASSERT_EQ(CcDO(f_, "petri", 5, "Petri nets", 10, 6), 1);
    TypeObjet *place = CfCreerTypeObjetNC(kCfNoeud, 12, 4, 0, 1, 0, 1, 0, 0, 3, 3, 3, 3);
    CfCreerCaract(place, Point{20, 30}, Point{10, 15}, CfCreerMiseValeur(), CfCreerMiseValeur(), nullptr);
    CfSetNomType(place, PStr("Place12"));
    CfSetNomClasse(place, PStr("Place"));
    MFAttachToGroup(f_, place, 1);
    TypeObjet *a = CfCreerTypeObjetCO(1, 1, 1, 0, 2, 1, 10, 6, 0, 0, 0, 0, 0, 0);
    CfSetNomType(a, PStr("Arc"));
    CfSetNomClasse(a, PStr("Arc"));
    MFAttachToGroup(f_, a, 2);
    AttributT *name = AtCreerAttributT(PStr("name"), "name", 4, "label", 5, "x", 1, 2, kAtASauvegarder | kAtInteractif);
    CfAddAttributT(place, name);
    AtFillEstheticStyle(name, 3, "Times", 5, 12, 1, 14, 1, 2, 3);
    MFAdd2Autorisation(f_, PStr("Arc"), PStr("Place"), PStr("label"), 2, PStr("Place"), PStr(""), 0);
    const std::vector<std::string> first = write(f_);
    Formalism *g = fresh();
    read_all(first);
    const std::vector<std::string> second = write(g);
    Formalism *h = fresh();
    read_all(second);
    EXPECT_EQ(write(h), second);
    /* What the first writing held comes back, with the comment attributes
     * that the end of the formalism added and ET lines in font 3. */
    for (const std::string &l : first)
        if (l.rfind("ET(", 0) != 0) {
            EXPECT_NE(std::find(second.begin(), second.end(), l), second.end()) << l;
        }
    EXPECT_NE(std::find(second.begin(), second.end(), "AT(7:comment,-2,4:note,7:comment,7:Place12,,2,4)"),
              second.end());
    for (const std::string &e : take_errors())
        EXPECT_EQ(e, "CcET: unknown defaultJust");
}

} // namespace
} // namespace lorvo_test
