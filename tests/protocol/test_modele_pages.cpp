/* The model's pages as command lines: a box's page written into the model
 * file's page texts and read back inside its sub-sheet, a page too big for
 * one block, and the model requests that relay pages only stored in the
 * model file and walk the page tree. The chain, the sheets and the writers
 * are real; the model file's pages and the sub-sheets a box's line makes
 * are still the recording stand-ins of fake_modele.cpp, as these need a
 * document with a model file on a volume. */
#include "tests/model/fake_objets.h"
#include "tests/model/formalism_test_support.h"
#include "tests/protocol/fake_modele.h"
#include "tests/protocol/model_lines.h"

#include "editor/model/arc.h"
#include "editor/model/attribut.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/objette.h"
#include "editor/model/suppression.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/modele.h"
#include "editor/protocol/reception.h"
#include "editor/protocol/resultats.h"
#include "editor/shell/debug.h"

#include <mac/TextUtils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

class ModelTextPages : public FormalismFixture {
protected:
    void SetUp() override
    {
        FormalismFixture::SetUp();
        g_objets = ObjetsFakes{};
        g_modele = ModeleFakes{};
        g_ToFile = 0;
        g_ToClipboard = 0;
        g_ReverseApply = 0;
        ObInit();
        SuInit();
        PrInit();
        formalism_ = MFNewFormalism();
        ASSERT_NE(formalism_, nullptr);
        node_ = type(CfCreerTypeObjetNC(kCfNoeud, 1, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Place");
        CfSetTaille(node_, Point{40, 60});
        CfSetCentre(node_, Point{20, 30});
        box_ = type(CfCreerTypeObjetNC(kCfBoite, 2, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Box");
        CfSetTaille(box_, Point{50, 80});
        port_ = type(CfCreerTypeObjetNC(kCfPort, 3, 3, 0, 1, 2, 0, 0, 0, 2, 2, 2, 2), "Port");
        CfSetTaille(port_, Point{8, 8});
        pi_ = type(CfCreerTypeObjetNC(kCfPI, 4, 1, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Bend");
        CfSetTaille(pi_, Point{4, 4});
        CfSetCentre(pi_, Point{2, 2});
        arc_ = type(CfCreerTypeObjetCO(5, 1, 1, 0, 2, 1, 10, 6, 2, 0, 0, 0, 0, 0), "Arc");
        trans_ = type(CfCreerTypeObjetNC(kCfNoeud, 6, 3, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2), "Trans");
        g_modele.typeTexte = CfGetTypeObjet(MFGetListeTypeObjet(formalism_), kCfTexte);
        ASSERT_NE(g_modele.typeTexte, nullptr);
        for (TypeObjet *t : {node_, box_, port_, arc_, trans_}) {
            attribute(t, "name", kAtNomi | kAtASauvegarder | kAtTransmit, nullptr);
            attribute(t, "comment", kAtCommentaire | kAtASauvegarder | kAtTransmit, nullptr);
        }
        sheet_ = make_sheet();
        g_objets.feuilleVue = sheet_;
        context_.fenetre = reinterpret_cast<Fenetre *>(&view_);
        context_.formalism = formalism_;
        g_CommandFrom = kFromFile;
    }
    void TearDown() override
    {
        g_CommandFrom = kFromUser;
        g_ToFile = 0;
        free_sheets();
        liberer_modele();
        FormalismFixture::TearDown();
    }
    void free_sheets()
    {
        /* Sub-pages first; the first sheet owns the formalism, the others
         * only share it. */
        for (Feuille *s : g_modele.sousPages)
            FeFree(s);
        g_modele.sousPages.clear();
        for (std::size_t i = sheets_.size(); i-- > 0;) {
            if (i > 0)
                sheets_[i]->formalism = nullptr;
            FeFree(sheets_[i]);
        }
        sheets_.clear();
    }
    TypeObjet *type(TypeObjet *t, const std::string &name)
    {
        EXPECT_NE(t, nullptr);
        CfSetNomType(t, PStr(name));
        CfSetNomExterneType(t, PStr(name));
        MFAttachToGroup(formalism_, t, 0);
        return t;
    }
    void attribute(TypeObjet *t, const std::string &name, UInt16 flags, const char *def)
    {
        AttributT *at = AtCreerAttributT(PStr(name), name.data(), static_cast<SInt32>(name.size()), "c", 1, def,
                                         def ? static_cast<SInt32>(std::strlen(def)) : 0, 0, flags);
        CfAddAttributT(t, at);
    }
    Feuille *make_sheet()
    {
        PStr title("Doc");
        Point where = {40, 40};
        SInt16 g1 = 8, g2 = 8;
        Feuille *s = FeCreerRacine(reinterpret_cast<Fichier *>(&document_), title, PStr("Page"), formalism_,
                                   nullptr, 100, nullptr, &where, &g1, &g2, 1);
        EXPECT_NE(s, nullptr);
        sheets_.push_back(s);
        return s;
    }
    OSErr line(const std::string &l)
    {
        std::vector<char> exact(l.begin(), l.end());
        return DaReceptionMessage(&context_, exact.data(), static_cast<SInt32>(exact.size()));
    }
    void read_all(const std::vector<std::string> &lines)
    {
        for (const std::string &l : lines)
            EXPECT_EQ(line(l), noErr) << l;
    }
    /* The file form of the sheet: its lines, and its sub-pages' texts in
     * the fake file. */
    std::vector<std::string> emit(Feuille *s, bool positions = true)
    {
        take_lines();
        g_ToFile = 1;
        EXPECT_EQ(PrTransObjets(&context_, writer, s, positions), noErr);
        g_ToFile = 0;
        return take_lines();
    }
    /* Reads a file form into a fresh sheet: the main page's lines, then
     * each sub-page's interface and contents inside its sub-sheet, as a
     * document reader opens them. */
    Feuille *read_file(const std::vector<std::string> &lines, std::map<SInt16, std::string> interfaces,
                       std::map<SInt16, std::string> contents)
    {
        std::set<Feuille *> done(g_modele.sousPages.begin(), g_modele.sousPages.end());
        Feuille *s = make_sheet();
        g_objets.feuilleVue = s;
        read_all(lines);
        bool more = true;
        while (more) {
            more = false;
            for (Feuille *sub : std::vector<Feuille *>(g_modele.sousPages)) {
                if (done.count(sub))
                    continue;
                done.insert(sub);
                more = true;
                const SInt16 page = static_cast<SInt16>(FeGetNoPage(sub));
                g_objets.feuilleVue = sub;
                read_all(split(interfaces[page]));
                read_all(split(contents[page]));
            }
        }
        g_objets.feuilleVue = s;
        return s;
    }
    static std::vector<std::string> split(const std::string &text)
    {
        std::vector<std::string> v;
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\r', at);
            EXPECT_NE(end, std::string::npos) << "every collected line ends with a carriage return";
            if (end == std::string::npos)
                break;
            v.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return v;
    }
    Objet object(UInt32 id, Feuille *s = nullptr) { return FeGetObjet(s ? s : sheet_, id); }

    Formalism *formalism_ = nullptr;
    Feuille *sheet_ = nullptr;
    std::vector<Feuille *> sheets_;
    TypeObjet *node_ = nullptr, *box_ = nullptr, *port_ = nullptr, *pi_ = nullptr, *arc_ = nullptr,
              *trans_ = nullptr;
    long long document_[2] = {};
    long long view_[2] = {};
};

TEST_F(ModelTextPages, ModelRequestsAnswerFromLoadedAndStoredPages)
{
    CmInit();
    read_all({"CN(5:Place,1)"});
    g_modele.appels.clear();
    take_console();
    /* The lines queued since the last call, as the queue's sender traces
     * them when it hands them to the link. No link is open here, so the
     * pass drops them once traced. */
    auto answered = [&] {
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
    UInt32 queued0 = 0, sent = 0;
    CaGetStat(&queued0, &sent);
    EXPECT_EQ(line("DF()"), noErr);
    UInt32 queued1 = 0;
    CaGetStat(&queued1, &sent);
    EXPECT_EQ(queued1 - queued0, std::string("DB()CN(5:Place,1)FB()").size());
    EXPECT_EQ(answered(), (std::vector<std::string>{"DB()", "CN(5:Place,1)", "FB()"}));
    EXPECT_EQ(g_modele.appels, std::vector<std::string>{"FiResetModifSyntax"});
    /* Esthetics 3: the page with its positions. */
    EXPECT_EQ(line("DF(0,1,3)"), noErr);
    Point at;
    ObGetPos(&at, object(1));
    EXPECT_EQ(answered(), (std::vector<std::string>{"DB()", "CN(5:Place,1)",
                                                    "PO(1," + std::to_string(at.h) + "," + std::to_string(at.v) + ")",
                                                    "FB()"}));
    /* A page not loaded is relayed from the model file: node, arc and text
     * lines as they stand, positions only when asked, nothing else. */
    g_modele.pages[5] = {"CN(5:Place,9)", "PO(9,1,2)", "XX(1)"};
    EXPECT_EQ(line("DF(0,5,1)"), noErr);
    EXPECT_EQ(answered(), (std::vector<std::string>{"DB()", "CN(5:Place,9)", "FB()"}));
    EXPECT_EQ(line("DF(0,5,3)"), noErr);
    EXPECT_EQ(answered(), (std::vector<std::string>{"DB()", "CN(5:Place,9)", "PO(9,1,2)", "FB()"}));
    EXPECT_EQ(line("DF(0,6,1)"), -50) << "a page that cannot be read";
    EXPECT_EQ(answered(), (std::vector<std::string>{"DB()", "FB()"})) << "its frame is still closed";
    EXPECT_EQ(line("DF(0,2,2)"), -50);
    EXPECT_EQ(answered(), std::vector<std::string>{}) << "a refused request sends nothing";
    /* Page 0: the page tree. The root page, then a box whose sub-page is
     * loaded (page 2), in it a box whose page (3) is only in the model file,
     * whose lines name a box of page 4 (which names one of page 6) and a box
     * of page 2 again: a page is reached once, the second time only
     * reported, and each page hangs from the page that names it. */
    ASSERT_EQ(line("CB(3:Box,20,-2)"), noErr);
    Feuille *sub = g_modele.sousPages.at(0);
    Objet box = NoCreerObjet(box_, 5, Point{0, 0});
    ASSERT_NE(box, nullptr);
    NoSetPageNumberTemp(box, 3);
    FePasseObjet(box, sub, kFeInsere);
    g_modele.pages[3] = {"CB(3:Box,7,-4)", "CN(5:Place,8)", "CB(3:Box,9,-2)"};
    g_modele.pages[4] = {"CN(5:Place,10)", "CB(3:Box,11,-6)"};
    g_modele.pages[6] = {};
    answered();
    take_errors();
    EXPECT_EQ(line("DF(0,0,1)"), noErr);
    EXPECT_EQ(take_messages(), std::vector<std::string>{"Pr ScanBox:page reached twice, not scanned again 2"});
    Str255 root;
    GetIndString(root, 3, 2);
    const std::string rootName(reinterpret_cast<const char *>(root + 1), root[0]);
    EXPECT_EQ(answered(), (std::vector<std::string>{
                              "DB()",
                              "CN(4:page,2)",
                              "CT(4:name,2," + std::to_string(rootName.size()) + ":" + rootName + ")",
                              "CT(6:pagenb,2,1:1)",
                              "CN(4:page,3)",
                              "CT(4:name,3,4:Innr)",
                              "CT(6:pagenb,3,1:2)",
                              "CA(5:hlink,4,2,3)",
                              "CT(9:boxnumber,4,2:20)",
                              "CN(4:page,5)",
                              "CT(6:pagenb,5,1:3)",
                              "CA(5:hlink,6,3,5)",
                              "CT(9:boxnumber,6,1:5)",
                              "CN(4:page,7)",
                              "CT(6:pagenb,7,1:4)",
                              "CA(5:hlink,8,5,7)",
                              "CT(9:boxnumber,8,1:7)",
                              "CN(4:page,9)",
                              "CT(6:pagenb,9,1:6)",
                              "CA(5:hlink,10,7,9)",
                              "CT(9:boxnumber,10,2:11)",
                              "FB()",
                          }));
    /* SI reaches the deletion's own handler, which needs a destination
     * view: this context has none, so the line is refused. */
    EXPECT_EQ(line("SI(-1,-1)"), -50);
}

} // namespace
} // namespace lorvo_test
