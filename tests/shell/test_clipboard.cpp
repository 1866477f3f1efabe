/* Cut, Copy and Paste in a real graph window: the scrap of the real Scrap
 * Manager (its 'TEXT' served to other X clients on the CLIPBOARD), the
 * model's own writers and readers of command lines, the sheet and its
 * selection; and Duplicate's copy of objects with their bend points. */
#include "tests/gui/scrap_test_support.h"
#include "tests/shell/clipboard_support.h"
#include "tests/shell/shell_test_support.h"

#include "tests/ui/ui_x_side.h"

#include "editor/model/arc.h"
#include "editor/model/duplique.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/liste.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objetpi.h"
#include "editor/model/suppression.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"
#include "editor/shell/clipboard.h"
#include "editor/shell/drawing.h"
#include "editor/shell/graphwin_internal.h"
#include "editor/shell/shell.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/window.h"

#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/Quickdraw.h>
#include <mac/Scrap.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace lorvo_test {

namespace {

constexpr ResType kWZKM = 0x575A4B4D, kTEXT = 0x54455854, kPICT = 0x50494354;

/* The scrap entry of the type as bytes; its result in *r. */
std::string scrap(ResType type, SInt32 *r = nullptr)
{
    // GetScrap resizes the handle it is given, so an empty one is enough to start with.
    Handle h = NewHandle(0);
    SInt32 off = 0;
    // A positive result is the length in bytes; a negative one is an error such as noTypeErr,
    // which the caller sees through r while the string comes back empty.
    const SInt32 n = GetScrap(h, type, &off);
    if (r)
        *r = n;
    std::string s = n > 0 ? std::string(*h, static_cast<std::size_t>(n)) : std::string();
    DisposeHandle(h);
    return s;
}

// Splits at carriage returns. A final one adds no empty line: "a\rb\r" gives "a" and "b", while
// two in a row do give an empty line between them.
std::vector<std::string> lignes(const std::string &texte)
{
    std::vector<std::string> v;
    std::size_t i = 0;
    while (i < texte.size()) {
        std::size_t f = texte.find('\r', i);
        if (f == std::string::npos)
            f = texte.size();
        v.push_back(texte.substr(i, f - i));
        i = f + 1;
    }
    return v;
}

void mettre(ResType type, const std::string &texte)
{
    // PutScrap adds to what is there, so the scrap is emptied first and holds this one type alone.
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(ZeroScrap(), noErr);
    ASSERT_EQ(PutScrap(static_cast<SInt32>(texte.size()), type, texte.data()), noErr);
}

class Clipboard : public ClipboardModel {};

TEST_F(Clipboard, CopyPutsTheCommandLinesAndAPictureOnTheScrap)
{
    modele();
    (void)take_console();
    EventRecord e = evenement();
    ASSERT_EQ(DrCopier(vue_, &e), noErr);
    EXPECT_EQ(take_console(), "") << "the copy reports nothing";
    const std::vector<std::string> l = lignes(scrap(kWZKM));
    ASSERT_GE(l.size(), 4u);
    // Searching backwards from position 0 can match at the start of the line and nowhere else, so
    // this is a prefix test. Strings in these lines carry their length in front, as in 5:Petri.
    EXPECT_EQ(l[0].rfind("DO(5:Petri,9:Petri net,", 0), 0u) << l[0];
    /* The rectangle is the union of the three objects'. */
    Rect ra, rb, rab;
    ObGetRect(&ra, a_);
    ObGetRect(&rb, b_);
    ObGetRect(&rab, ab_);
    Rect u;
    UnionRect(&ra, &rb, &u);
    UnionRect(&u, &rab, &u);
    const std::string rc = "RC(" + std::to_string(u.top) + "," + std::to_string(u.left) + "," +
                           std::to_string(u.bottom) + "," + std::to_string(u.right) + ")";
    EXPECT_NE(std::find(l.begin(), l.end(), rc), l.end());
    /* The nodes come before the arc, which names them. */
    auto premiere = [&l](const std::string &debut) {
        // Gives the index of the first line with that beginning, or l.size() when there is none.
        // That is why each index is compared with the size before the order is checked.
        return std::find_if(l.begin(), l.end(), [&](const std::string &s) { return s.rfind(debut, 0) == 0; }) -
               l.begin();
    };
    const auto cn1 = premiere("CN(5:Place,1)"), cn2 = premiere("CN(5:Place,2)"), ca = premiere("CA(3:Arc,3,1,");
    EXPECT_LT(cn1, static_cast<long>(l.size()));
    EXPECT_LT(cn2, static_cast<long>(l.size()));
    EXPECT_LT(ca, static_cast<long>(l.size()));
    // The later of the two nodes must still precede the arc, since the arc's line refers to both
    // by identifier.
    EXPECT_LT(std::max(cn1, cn2), ca);
    // The rectangle's line comes before either node.
    EXPECT_LT(premiere("RC("), std::min(cn1, cn2));

    /* The picture's frame is the same rectangle (big-endian, after the size). */
    const std::string pict = scrap(kPICT);
    // Ten bytes are the two of the size and the eight of the frame; with fewer, the copy below
    // would read past the end of the string.
    ASSERT_GE(pict.size(), 10u);
    /* The scrap holds the picture as its handle does: the native header. */
    Picture entete;
    // Copied out rather than cast, as the string's bytes have no promised alignment for a Picture.
    std::memcpy(&entete, pict.data(), sizeof entete);
    EXPECT_EQ(entete.picFrame.top, u.top);
    EXPECT_EQ(entete.picFrame.left, u.left);
    EXPECT_EQ(entete.picFrame.bottom, u.bottom);
    EXPECT_EQ(entete.picFrame.right, u.right);
    EXPECT_GT(pict.size(), 10u + 2u) << "drawn, not only framed";
    /* The text form is only for the option key. */
    SInt32 r = 0;
    scrap(kTEXT, &r);
    EXPECT_EQ(r, noTypeErr);
}

TEST_F(Clipboard, TwoPastesLandOneStepFurtherEachWithNewIdentifiersSelected)
{
    modele();
    EventRecord e = evenement();
    ASSERT_EQ(DrCopier(vue_, &e), noErr);
    // Taken before the paste, so that the new objects can be told from the originals afterwards.
    std::vector<Objet> avantN = noeuds(), avantA = arcs();
    DrColler(vue_, &e);
    const std::string console1 = take_console();
    std::vector<Objet> n1 = nouveaux(avantN, noeuds()), a1 = nouveaux(avantA, arcs());
    ASSERT_EQ(n1.size(), 2u) << console1;
    ASSERT_EQ(a1.size(), 1u) << console1;
    // Keyed by position so that the check does not depend on the order in which the sheet lists
    // its nodes.
    std::map<std::string, Objet> par_pos;
    for (Objet o : n1)
        par_pos[pos(o)] = o;
    // The first paste moves by 10 down and 15 across: (40, 50) goes to (50, 65) and (140, 250) to
    // (150, 265). Both keys must exist here, because operator[] below would quietly add a null
    // object for a missing one.
    ASSERT_TRUE(par_pos.count("50,65") && par_pos.count("150,265")) << pos(n1[0]) << " " << pos(n1[1]);
    // The pasted arc must join the pasted nodes, in the same direction, and not the originals.
    EXPECT_EQ(ArGetObjDepart(a1[0]), par_pos["50,65"]);
    EXPECT_EQ(ArGetObjArrivee(a1[0]), par_pos["150,265"]);
    // Starts with the originals' identifiers and grows with each pasted object, so a clash between
    // two pasted objects, or between the two pastes, is caught as well.
    std::vector<UInt32> ids = {1, 2, 3};
    for (Objet o : {n1[0], n1[1], a1[0]}) {
        EXPECT_EQ(std::find(ids.begin(), ids.end(), ObGetIdent(o)), ids.end()) << ObGetIdent(o);
        ids.push_back(ObGetIdent(o));
    }
    std::vector<Objet> sel = selection();
    // Both lists are sorted by handle, since the order of the selection does not matter here.
    std::sort(sel.begin(), sel.end());
    std::vector<Objet> attendu = {n1[0], n1[1], a1[0]};
    std::sort(attendu.begin(), attendu.end());
    EXPECT_EQ(sel, attendu);
    EXPECT_EQ(pos(a_), "40,50") << "the originals stay";

    // Taken again so that the second comparison leaves out the objects of the first paste.
    avantN = noeuds();
    avantA = arcs();
    DrColler(vue_, &e);
    std::vector<Objet> n2 = nouveaux(avantN, noeuds()), a2 = nouveaux(avantA, arcs());
    ASSERT_EQ(n2.size(), 2u) << take_console();
    ASSERT_EQ(a2.size(), 1u);
    std::vector<std::string> p2 = {pos(n2[0]), pos(n2[1])};
    std::sort(p2.begin(), p2.end());
    // Two steps from the originals: 40 + 20 and 50 + 30 give "60,80", 140 + 20 and 250 + 30 give
    // "160,280". The sort is on text, so "160,280" comes first.
    EXPECT_EQ(p2, (std::vector<std::string>{"160,280", "60,80"}));
    for (Objet o : {n2[0], n2[1], a2[0]}) {
        EXPECT_EQ(std::find(ids.begin(), ids.end(), ObGetIdent(o)), ids.end()) << ObGetIdent(o);
        ids.push_back(ObGetIdent(o));
    }
    x_pump(100);
    EXPECT_TRUE(x_screenshot(lg_window_gui_window(FnGetWindow(vue_)), testing::TempDir() + "clipboard_pastes.png"));
}

TEST_F(Clipboard, APasteIsCentredOnThePointTheUserChoseAndANewCopyStartsAgain)
{
    a_ = noeud(1, Point{40, 50});
    selectionner({a_});
    EventRecord e = evenement();
    ASSERT_EQ(DrCopier(vue_, &e), noErr);
    Rect r;
    ObGetRect(&r, a_);
    // The chosen point replaces the usual first step: the centre of what is pasted goes there, v
    // first and then h.
    DrClicPos(Point{200, 300});
    std::vector<Objet> avant = noeuds();
    DrColler(vue_, &e);
    std::vector<Objet> n = nouveaux(avant, noeuds());
    ASSERT_EQ(n.size(), 1u);
    Rect rn;
    ObGetRect(&rn, n[0]);
    EXPECT_EQ((rn.top + rn.bottom) / 2, 200);
    EXPECT_EQ((rn.left + rn.right) / 2, 300);
    /* The next paste goes on by the same step from there. */
    avant = noeuds();
    DrColler(vue_, &e);
    n = nouveaux(avant, noeuds());
    ASSERT_EQ(n.size(), 1u);
    Rect rn2;
    ObGetRect(&rn2, n[0]);
    // The move from the original to the first paste is repeated from the first to the second. If
    // the first paste went 160 down, the second lies 320 below the original.
    EXPECT_EQ(rn2.top - rn.top, rn.top - r.top);
    EXPECT_EQ(rn2.left - rn.left, rn.left - r.left);
    /* A new copy starts from (10, 15) again. */
    selectionner({a_});
    // The pastes moved the selection to their own objects, so the original was selected again for
    // this copy. The copy drops both the chosen point and the steps already made, and (40, 50) is
    // pasted at (50, 65).
    ASSERT_EQ(DrCopier(vue_, &e), noErr);
    avant = noeuds();
    DrColler(vue_, &e);
    n = nouveaux(avant, noeuds());
    ASSERT_EQ(n.size(), 1u);
    EXPECT_EQ(pos(n[0]), "50,65");
}

TEST_F(Clipboard, WithOptionTheTextGoesToOtherClientsAndComesBack)
{
    modele();
    // The modifiers of the event choose the form: with the option key, copy and paste use 'TEXT'
    // in place of the program's own type.
    EventRecord e = evenement(optionKey);
    ASSERT_EQ(DrCopier(vue_, &e), noErr);
    const std::string texte = scrap(kTEXT);
    ASSERT_FALSE(texte.empty());
    SInt32 r = 0;
    scrap(kWZKM, &r);
    EXPECT_EQ(r, noTypeErr);
    scrap(kPICT, &r);
    EXPECT_EQ(r, noTypeErr) << "no picture with the text form";
    EXPECT_TRUE(app_owns("CLIPBOARD"));
    std::string attendu = texte;
    // Lines end in a carriage return on the scrap, but other X clients receive line feeds.
    std::replace(attendu.begin(), attendu.end(), '\r', '\n');
    const std::string lu = run_client({"xclip", "-o", "-selection", "clipboard"});
    EXPECT_EQ(lu, attendu);
    EXPECT_EQ(lu.rfind("DO(5:Petri,", 0), 0u);

    /* Another client's text with the option key pastes like our own. */
    const int pid = start_owner({"xclip", "-quiet", "-i", "-selection", "clipboard"}, lu, "CLIPBOARD");
    // Lets the application handle the events of the change of owner before it pastes.
    pump(50);
    const std::vector<Objet> avant = noeuds();
    DrColler(vue_, &e);
    // An X selection is served by its owner on request, so the client has to live until the paste
    // is done.
    stop_client(pid);
    const std::vector<Objet> n = nouveaux(avant, noeuds());
    ASSERT_EQ(n.size(), 2u) << take_console();
    std::vector<std::string> p = {pos(n[0]), pos(n[1])};
    std::sort(p.begin(), p.end());
    // The text form lands one step of (10, 15) from the originals, like the program's own form.
    EXPECT_EQ(p, (std::vector<std::string>{"150,265", "50,65"}));
}

TEST_F(Clipboard, CutCopiesThenDeletesTheSelection)
{
    modele();
    EventRecord e = evenement();
    ASSERT_EQ(DrCouper(vue_, &e), noErr);
    // Cutting empties the sheet of the arc as well as of its two nodes.
    EXPECT_TRUE(noeuds().empty());
    EXPECT_TRUE(arcs().empty());
    const std::vector<std::string> l = lignes(scrap(kWZKM));
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l[0].rfind("DO(", 0), 0u);
    DrColler(vue_, &e);
    // The originals are gone by now, so the lines on the scrap must be enough to rebuild both
    // nodes and the arc.
    EXPECT_EQ(noeuds().size(), 2u) << take_console();
    EXPECT_EQ(arcs().size(), 1u);
}

TEST_F(Clipboard, NothingSelectedBeepsAndLeavesTheScrap)
{
    a_ = noeud(1, Point{40, 50});
    // A known text on the scrap shows later whether a refused copy or cut emptied it.
    mettre(kTEXT, "kept");
    FnViderSelection(vue_);
    EventRecord e = evenement();
    // The counter is not reset for the test, so each check adds to this starting value.
    const int avant = sys_beeps();
    EXPECT_EQ(DrCopier(vue_, &e), 128);
    EXPECT_EQ(sys_beeps(), avant + 1) << "a copy of nothing beeps once";
    EXPECT_EQ(DrCouper(vue_, &e), 128);
    EXPECT_EQ(sys_beeps(), avant + 2) << "a cut of nothing beeps once";
    EXPECT_EQ(noeuds().size(), 1u) << "a failed cut deletes nothing";
    EXPECT_EQ(scrap(kTEXT), "kept");
    /* A paste with nothing of its type on the scrap: a beep, nothing else. */
    DrColler(vue_, &e);
    EXPECT_EQ(sys_beeps(), avant + 3) << "a paste with no model lines on the scrap beeps once";
    EXPECT_EQ(noeuds().size(), 1u);
}

TEST_F(Clipboard, AnArcGoesOnlyWithBothItsEndsAndABoxIsNotCut)
{
    a_ = noeud(1, Point{40, 50});
    b_ = noeud(2, Point{140, 250});
    ab_ = arc(3, a_, b_);
    Objet boite = noeud(4, Point{300, 300}, box_);
    // Node b_ is left out on purpose: the arc is selected, but one of its ends is not.
    selectionner({a_, ab_, boite});
    EventRecord e = evenement();
    // The box is refused by a message on the console, yet the copy succeeds with what remains.
    ASSERT_EQ(DrCopier(vue_, &e), noErr);
    const std::string console = take_console();
    EXPECT_NE(console.find("DrToVEKO:hierarchy not cut"), std::string::npos) << console;
    const std::vector<std::string> l = lignes(scrap(kWZKM));
    auto compte = [&l](const std::string &debut) {
        return std::count_if(l.begin(), l.end(), [&](const std::string &s) { return s.rfind(debut, 0) == 0; });
    };
    EXPECT_EQ(compte("CN(5:Place,1)"), 1);
    // The arc does not pull its unselected end into the copy; the arc itself is dropped instead.
    EXPECT_EQ(compte("CN(5:Place,2)"), 0);
    EXPECT_EQ(compte("CA("), 0);
    EXPECT_EQ(compte("CB("), 0);
}

TEST_F(Clipboard, APasteOfAnotherFormalismShowsTheAlertAndChangesNothing)
{
    modele();
    EventRecord e = evenement();
    ASSERT_EQ(DrCopier(vue_, &e), noErr);
    std::string texte = scrap(kWZKM);
    /* The same lines as another formalism's. */
    texte.replace(0, std::string("DO(5:Petri,9:Petri net").size(), "DO(4:Flow,10:Flow chart");
    mettre(kWZKM, texte);
    // Forgets any earlier alert, so that the count of one below belongs to the paste.
    patched().params.clear();
    DrColler(vue_, &e);
    ASSERT_EQ(patched().params.size(), 1u);
    // \xD4 and \xD5 are the curly single quotes of Mac Roman. The literal is split after the first
    // because the F of "Flow" is a hexadecimal digit and would be read as part of the escape.
    EXPECT_EQ(patched().params[0], "Sorry, Lorvo cannot paste \xD4"
                                   "Flow chart\xD5 objects in a/an \xD4Petri net\xD5 model.");
    EXPECT_EQ(noeuds().size(), 2u);
    EXPECT_EQ(arcs().size(), 1u);
}

/* Bad text on the scrap, as another client may leave it: refused with a
 * message or read as far as it makes sense, the sheet consistent. */
TEST_F(Clipboard, BadPastedTextIsRefusedWithoutHarm)
{
    // One node is there beforehand, so the checks also show that a refused paste leaves existing
    // objects alone.
    a_ = noeud(1, Point{40, 50});
    struct Cas {
        std::string nom, texte, message;
    };
    const std::string entete = "DO(5:Petri,9:Petri net,0)\r";
    std::string binaire = "DO(";
    // The step of 7 runs through all 256 byte values within the 300 turns, zero and the carriage
    // return among them: i = 73 gives 512, stored as 0, and i = 148 gives 1037, stored as 13.
    for (int i = 0; i < 300; i++)
        binaire += static_cast<char>(i * 7 + 1);
    // An empty message means that the console is not checked for that case; the sheet still is.
    // "DO(999:ab" announces 999 characters and holds two. In the 2 KB case the short line after
    // the long one must not make a node either.
    const std::vector<Cas> cas = {
        {"short", "DO(5:", "too short"},
        {"no DO", "CN(5:Place,7)\r", "no 'DO'"},
        {"cut string", "DO(999:ab", ""},
        {"binary", binaire, ""},
        {"2 KB line", entete + "CN(5:Place,7)" + std::string(2048, 'x') + "\rCN(5:Place,8)\r",
         "longer than 255 characters"},
        {"unknown type", entete + "CN(4:Nope,7)\r", "CN:"},
        {"arc to nothing", entete + "CA(3:Arc,9,77,78)\r", "CA:"},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        mettre(kTEXT, c.texte);
        const std::vector<Objet> avant = noeuds();
        const std::size_t arcsAvant = arcs().size();
        EventRecord e = evenement(optionKey);
        DrColler(vue_, &e);
        const std::string console = take_console();
        // Compares the objects themselves and their order, not just how many there are.
        EXPECT_EQ(noeuds(), avant);
        EXPECT_EQ(arcs().size(), arcsAvant);
        if (!c.message.empty()) {
            EXPECT_NE(console.find(c.message), std::string::npos) << console;
        }
        // A refused paste must also leave paste mode, or later commands would have their
        // identifiers and positions mapped.
        EXPECT_EQ(g_CommandFrom, kFromUser);
    }
    /* Another client's bytes through the X selection. */
    const int pid = start_owner({"xclip", "-quiet", "-i", "-selection", "clipboard"}, "DO(999:ab", "CLIPBOARD");
    pump(50);
    EventRecord e = evenement(optionKey);
    DrColler(vue_, &e);
    stop_client(pid);
    EXPECT_EQ(noeuds().size(), 1u);
    (void)take_console();
}

/* The paste stops at the first refused line and keeps what came before it,
 * selected: every line is a whole command, so the sheet stays whole. */
TEST_F(Clipboard, APasteStopsAtTheFirstRefusedLineAndKeepsWhatCameBefore)
{
    // The fourth line names an unknown type and is refused. The fifth is valid by itself, but the
    // paste has already stopped, so one node is expected and not two.
    const std::string texte = "DO(5:Petri,9:Petri net,0)\rRC(0,0,40,60)\rCN(5:Place,7)\rCN(4:Nope,8)\rCN(5:Place,9)\r";
    mettre(kWZKM, texte);
    EventRecord e = evenement();
    DrColler(vue_, &e);
    const std::vector<Objet> n = noeuds();
    ASSERT_EQ(n.size(), 1u) << take_console();
    EXPECT_EQ(selection(), n);
    EXPECT_EQ(ObGetTypeObjet(n[0]), node_);
}

/* While pasting, every identifier a line names takes a new number of the
 * sheet; an arc line refused for its ends takes none for the arc itself:
 * only the pasted node and the unknown end it names took one. */
TEST_F(Clipboard, AnArcRefusedForItsEndsTakesNoIdentifierOfItsOwn)
{
    const std::string entete = "DO(5:Petri,9:Petri net,0)\rRC(0,0,40,60)\r";
    // Pastes the text and returns the nodes it added: the list afterwards less those that were
    // there before.
    auto coller = [this](const std::string &texte) {
        mettre(kWZKM, texte);
        const std::vector<Objet> avant = noeuds();
        EventRecord e = evenement();
        DrColler(vue_, &e);
        std::vector<Objet> apres = noeuds();
        for (Objet o : avant)
            apres.erase(std::remove(apres.begin(), apres.end(), o), apres.end());
        return apres;
    };
    // If node 7 takes N, the unknown end 78 takes N + 1, and arc 9 is refused before it takes a
    // number.
    const std::vector<Objet> premier = coller(entete + "CN(5:Place,7)\rCA(3:Arc,9,7,78)\r");
    const std::string console = take_console();
    EXPECT_NE(console.find("CA:end Object unknown"), std::string::npos) << console;
    EXPECT_TRUE(arcs().empty());
    // A new paste maps 7 afresh instead of reusing the number it took the first time.
    const std::vector<Objet> second = coller(entete + "CN(5:Place,7)\r");
    ASSERT_EQ(premier.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    // The second node therefore gets N + 2; it would be N + 3 had the refused arc used up a
    // number.
    EXPECT_EQ(ObGetIdent(second[0]), ObGetIdent(premier[0]) + 2);
}

TEST_F(Clipboard, IdentifiersAndPositionsAreMappedOnlyWhilePasting)
{
    // Outside a paste, identifiers and positions come back as they were given.
    EXPECT_EQ(DrGetIdent(42, feuille_), 42u);
    SInt32 h = 5, v = 6;
    DrGetNewPos(&h, &v);
    EXPECT_EQ(h, 5);
    EXPECT_EQ(v, 6);
    EXPECT_EQ(CcRC(0, 0, 10, 10), 1);
    // Puts the reader in paste mode by hand, without DrColler, to try the mapping functions one by
    // one.
    g_CommandFrom = kFromPaste;
    const UInt32 n = DrGetIdent(42, feuille_);
    EXPECT_NE(n, 42u);
    // The mapping must be stable within a paste, as an arc's line names its ends by the
    // identifiers their own lines used.
    EXPECT_EQ(DrGetIdent(42, feuille_), n) << "the same each time";
    EXPECT_NE(DrGetIdent(43, feuille_), n) << "and a new one for another";
    EXPECT_EQ(CcRC(0, 0, 10, 10), 1);
    DrGetNewPos(&h, &v);
    // Here h comes before v: 5 + 15 gives 20 and 6 + 10 gives 16, the step of a first paste.
    EXPECT_EQ(h, 20);
    EXPECT_EQ(v, 16);
    // Two of the three characters are asked for; the result is a new terminated string that the
    // caller frees.
    char *t = DrMallocTranscodeText(nullptr, "abc", 2);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, "ab");
    std::free(t);
    // The mode is global and would otherwise carry over into the next test.
    g_CommandFrom = kFromUser;
    DrResetPos();
}

TEST_F(Clipboard, DuplicateCopiesAnArcWithItsBendPoints)
{
    modele();
    /* A bend point below the arc's start point, in line with it
     * vertically, and one off both ends' lines. */
    Point pa;
    ArPtGetPosFen(&pa, ArGetPtcDepart(ab_));
    // The point goes at h = pa.h, v = 120. The last argument is the rounding read back from the
    // copy further down; 5 and -1 differ so that the two points can be told apart.
    PIAjoutePI(feuille_, ab_, pa.h, 120, 0, 5);
    PIAjoutePI(feuille_, ab_, 260, 120, 0, -1);
    std::vector<Objet> pis;
    // The walk takes a plain function, so the lambda captures nothing and the vector's address
    // travels as an integer argument. Returning 0 lets the walk go on to the next point.
    ArParcoursPI(ab_, [](void *o, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                         std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
        reinterpret_cast<std::vector<Objet> *>(v)->push_back(static_cast<Objet>(o));
        return 0;
    }, reinterpret_cast<std::intptr_t>(&pis));
    ASSERT_EQ(pis.size(), 2u) << take_console();
    selectionner({a_, b_, ab_});
    // With the grid on and both steps at 10, the copy moves by 10 each way, not by the paste's
    // (10, 15): (40, 50) becomes (50, 60).
    feuille_->grille = 1;
    feuille_->pas1 = 10;
    feuille_->pas2 = 10;
    const std::vector<Objet> avantA = arcs();
    MContext c;
    McInitMContextFull(&c, vue_);
    ASSERT_EQ(DuDuplicate(&c), noErr) << take_console();
    const std::vector<Objet> a = nouveaux(avantA, arcs());
    ASSERT_EQ(a.size(), 1u);
    // The copied arc must be tied to the copied nodes and not to the originals.
    EXPECT_NE(ArGetObjDepart(a[0]), a_);
    EXPECT_NE(ArGetObjArrivee(a[0]), b_);
    EXPECT_EQ(pos(ArGetObjDepart(a[0])), "50,60");
    std::vector<Objet> copies;
    ArParcoursPI(a[0], [](void *o, std::intptr_t v, std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t,
                          std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t {
        reinterpret_cast<std::vector<Objet> *>(v)->push_back(static_cast<Objet>(o));
        return 0;
    }, reinterpret_cast<std::intptr_t>(&copies));
    ASSERT_EQ(copies.size(), 2u);
    // The copies keep the order of the original bend points, each with its own rounding.
    EXPECT_EQ(ObPIGetRealArrondi(copies[0]), 5);
    EXPECT_EQ(ObPIGetRealArrondi(copies[1]), -1);
    /* The bend point in line with the moved start moved across by the
     * step; the other stayed. */
    Point p0, p1;
    ObGetPos(&p0, copies[0]);
    ObGetPos(&p1, copies[1]);
    // Only h follows the start point, by the 10 of the grid step; v stays at 120 although the node
    // also moved down.
    EXPECT_EQ(p0.h, pa.h + 10);
    EXPECT_EQ(p0.v, 120);
    EXPECT_EQ(p1.h, 260);
    EXPECT_EQ(p1.v, 120);
}

} // namespace
} // namespace lorvo_test
