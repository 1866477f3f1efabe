/* Models with arcs opened through the real model files, routed to the end
 * as an open routes them, and written back: the model text written after
 * the open, every object as the sheet holds it and where each arc's ends
 * stand are those held in the golden files beside this suite. Between nodes, boxes and ports, with bend points that stay
 * and bend points that no longer bend their arc, many ends on one face and
 * arcs leaving from a label. */
#include "tests/integration/integration_support.h"

#include "editor/model/arc.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/modelfile.h"
#include "editor/model/objet.h"
#include "editor/protocol/mcontext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

std::string n(int v)
{
    return std::to_string(v);
}

/* A grid of places and transitions, each place joined to its right and
 * lower neighbours both ways, some arcs bent. */
std::vector<std::string> grille()
{
    std::vector<std::string> l;
    constexpr int kLignes = 5, kColonnes = 6;
    auto id = [](int r, int c) { return 1 + r * kColonnes + c; };
    for (int r = 0; r < kLignes; ++r)
        for (int c = 0; c < kColonnes; ++c) {
            const bool place = (r + c) % 2 == 0;
            l.push_back(std::string(place ? "CN(7:Place12," : "CN(7:Trans13,") + n(id(r, c)) + ")");
            l.push_back("PO(" + n(id(r, c)) + "," + n(60 + 110 * r) + "," + n(50 + 120 * c) + ")");
        }
    int arc = 100;
    for (int r = 0; r < kLignes; ++r)
        for (int c = 0; c < kColonnes; ++c) {
            if ((r + c) % 2 != 0)
                continue;
            for (const auto &[dr, dc] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{0, -1}}) {
                const int r2 = r + dr, c2 = c + dc;
                if (r2 >= kLignes || c2 < 0 || c2 >= kColonnes)
                    continue;
                l.push_back("CA(3:Arc," + n(arc) + "," + n(id(r, c)) + "," + n(id(r2, c2)) + ")");
                if (arc % 3 == 0)
                    l.push_back("PI(-1," + n(arc) + "," + n(40 + 110 * r + 30) + "," + n(50 + 120 * c + 60) + ",-1)");
                ++arc;
                l.push_back("CA(3:Arc," + n(arc) + "," + n(id(r2, c2)) + "," + n(id(r, c)) + ")");
                ++arc;
            }
        }
    return l;
}

/* One place with arcs to transitions all round it: many ends share each
 * face, and a fixed one splits it. */
std::vector<std::string> eventail()
{
    std::vector<std::string> l = {"CN(7:Place12,1)", "PO(1,300,300)"};
    const int pos[][2] = {{80, 120}, {80, 260}, {80, 330}, {80, 480}, {300, 60},  {250, 80},
                          {380, 90}, {520, 150}, {540, 300}, {520, 460}, {300, 560}, {360, 540}};
    int id = 10;
    for (const auto &p : pos) {
        l.push_back("CN(7:Trans13," + n(id) + ")");
        l.push_back("PO(" + n(id) + "," + n(p[0]) + "," + n(p[1]) + ")");
        l.push_back("CA(3:Arc," + n(id + 100) + ",1," + n(id) + ")");
        if (id % 2 == 0)
            l.push_back("CA(7:Inhibit," + n(id + 200) + ",1," + n(id) + ")");
        ++id;
    }
    return l;
}

/* Bend points: one on the line through its neighbours (dropped by pass
 * 1), others that bend, an arc with several. */
std::vector<std::string> coudes()
{
    return {"CN(7:Place12,1)",  "PO(1,100,50)",         "CN(7:Trans13,2)",      "PO(2,100,400)",
            "CN(7:Place12,3)",  "PO(3,300,220)",        "CN(7:Trans13,4)",      "PO(4,420,60)",
            "CA(3:Arc,5,1,2)",  "PI(-1,5,115,200,-1)",  "CA(3:Arc,6,3,2)",      "PI(-1,6,250,300,-1)",
            "PI(-1,6,160,330,-1)", "CA(3:Arc,7,3,4)",   "PI(-1,7,430,250,-1)",  "PI(-1,7,380,140,-1)",
            "PI(-1,7,350,90,-1)", "CA(3:Arc,8,2,3)",    "CA(7:Inhibit,9,1,4)",  "PI(-1,9,260,40,-1)"};
}

/* A box with ports on its page, arcs from the box to its outer ports, a
 * text end and a label's arc. */
std::vector<std::string> boites()
{
    return {"CN(7:Place12,1)",
            "CT(4:name,1,5:first)",
            "PO(1,100,50)",
            "CN(7:Trans13,2)",
            "CT(5:guard,2,2:t1)",
            "PO(2,300,60)",
            "CB(3:Box,3,-2)",
            "CT(5:title,3,3:sub)",
            "PO(-1,3,10,200,120,260)",
            "CP(4:Port,4)",
            "AP(4,3,11)",
            "PO(4,65,200)",
            "CP(4:Port,5)",
            "AP(5,3,12)",
            "PO(5,130,330)",
            "CA(3:Arc,6,3,4)",
            "CA(3:Arc,7,3,5)",
            "CA(3:Arc,8,1,2)",
            "CT(6:weight,8,1:2)",
            "CA(3:Arc,-2,9,2,,,1,4:name,2)",
            "CD(3)",
            "CP(4:Port,11)",
            "CP(4:Port,12)",
            "CN(7:Place12,13)",
            "PO(13,40,40)",
            "CA(3:Arc,14,11,13)",
            "CD(0)"};
}

/* Where routing put the two ends of every arc of the sheet, in the
 * window's coordinates, by arc. */
std::vector<std::string> bouts(Feuille *feuille)
{
    std::vector<Objet> arcs;
    FeParcoursArc(
        [](void *arc, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
           std::intptr_t, std::intptr_t) -> std::intptr_t {
            reinterpret_cast<std::vector<Objet> *>(v)->push_back(static_cast<Objet>(arc));
            return 0;
        },
        feuille, reinterpret_cast<std::intptr_t>(&arcs));
    std::sort(arcs.begin(), arcs.end(), [](Objet a, Objet b) { return ObGetIdent(a) < ObGetIdent(b); });
    std::vector<std::string> l;
    for (Objet arc : arcs) {
        Point d = {-1, -1}, a = {-1, -1};
        ArPtGetPosFen(&d, ArGetPtcDepart(arc));
        ArPtGetPosFen(&a, ArGetPtcArrivee(arc));
        l.push_back("arc " + n(static_cast<int>(ObGetIdent(arc))) + " " + n(d.v) + "," + n(d.h) + " -> " + n(a.v) +
                    "," + n(a.h));
    }
    return l;
}

struct Cas {
    const char *nom;
    std::vector<std::string> (*lignes)();
};
const Cas kCas[] = {{"grid", grille}, {"fan", eventail}, {"bends", coudes}, {"boxes", boites}};

std::string golden(const std::string &nom)
{
    return std::string(LORVO_SOURCE_DIR) + "/tests/integration/fixtures/routed/" + nom + ".veko";
}

class RoutedOpen : public WholeVolumeTest {};

TEST_F(RoutedOpen, ModelsWithArcsOpenedAndSavedAgainWriteTheRoutesOfTheGoldenFiles)
{
    for (const Cas &cas : kCas) {
        SCOPED_TRACE(cas.nom);
        MContext c1;
        Fichier *m = volume_.new_model(&c1);
        ASSERT_NE(m, nullptr) << take_console();
        const std::vector<std::string> lignes = cas.lignes();
        const std::vector<OSErr> r = send_lines(&c1, lignes);
        for (std::size_t i = 0; i < r.size(); ++i)
            EXPECT_EQ(r[i], noErr) << lignes[i] << "\n" << take_console();
        FiModifSyntax(m);
        ASSERT_TRUE(volume_.save_as(m, cas.nom)) << take_console();
        close_all_documents();
        (void)take_errors();

        /* The open routes every arc of the file to the end; what is saved
         * then is what routing made of it. */
        MContext c2;
        m = volume_.open_model(&c2, cas.nom);
        ASSERT_NE(m, nullptr) << take_console();
        std::string routes;
        for (const std::vector<std::string> &lignes : {describe(FiGetMainPage(m)), bouts(FiGetMainPage(m))})
            for (const std::string &ligne : lignes)
                routes += ligne + "\n";
        ASSERT_EQ(FlEnregistrer(FiGetFile(m), m), 1) << take_console();
        const std::string ecrit = stored(volume_, cas.nom).data + "\n--\n" + routes;
        close_all_documents();
        (void)take_errors();

        if (std::getenv("LORVO_WRITE_GOLDEN")) {
            std::ofstream(golden(cas.nom), std::ios::binary) << ecrit;
            continue;
        }
        std::ifstream f(golden(cas.nom), std::ios::binary);
        ASSERT_TRUE(f) << "no golden file " << golden(cas.nom);
        const std::string attendu((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(ecrit, attendu);
    }
}

} // namespace
} // namespace lorvo_test
