/* The console window "historic" and the text windows over the real
 * Toolbox under X: messages in their colours on the screen, the cap and
 * its notice, the Text menus on a real styled record, files inserted and
 * text dropped through the Drag Manager. */
#include <gtest/gtest.h>

#include "tests/shell/shell_window_support.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/console.h"
#include "editor/protocol/commande.h"
#include "editor/shell/dite.h"
#include "editor/protocol/reception.h"
#include "editor/shell/shell.h"
#include "editor/shell/winref.h"

#include "toolbox/core/config.h"
#include "toolbox/ui/drag.h"

#include <mac/Drag.h>
#include <mac/Files.h>
#include <mac/Menus.h>
#include <mac/Resources.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace lorvo_test {
namespace {

// A Pascal string keeps its length in byte 0 and has no terminator, so the length must come from
// p[0] and the text from p + 1; an empty string gives "".
std::string p2s(const unsigned char *p)
{
    return std::string(reinterpret_cast<const char *>(p + 1), p[0]);
}

// Reads a pixel as 0xRRGGBB. The thresholds leave room for a shade: 0xDD0000 passes, while a pale
// blend such as 0xFF8080 fails on its green and blue and counts as neither red nor black.
bool rouge(std::uint32_t p)
{
    return ((p >> 16) & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
}

// Black needs the three channels under 0x40. Red needs its top channel above 0xC0, so no pixel can
// satisfy both tests.
bool noir(std::uint32_t p)
{
    return ((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
}


// Opens a fresh console for each test and keeps its record, its window and its TextEdit handle.
// The last two are taken once, in SetUp: a test that closes the console and makes another must
// fetch them again from console_, because window_ and te_ still name the disposed one.
class ConsoleWindow : public ShellWindowTest {
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this check is what
        // stops the console from being made on a half-built fixture.
        if (HasFatalFailure())
            return;
        TxInit();
        console_ = TxGetConsole();
        ASSERT_NE(console_, nullptr);
        window_ = (*console_)->fenetre;
        ASSERT_NE(window_, nullptr);
        te_ = DiTEGetTE((*console_)->champ);
        ASSERT_NE(te_, nullptr);
    }
    void TearDown() override
    {
        // console_ is null when SetUp stopped early or when a test closed the console and failed
        // to make the next one. The window goes before the base class takes down what it stands
        // on.
        if (console_)
            close_text_window(console_);
        ShellWindowTest::TearDown();
    }
    static void close_text_window(TextStruct ts)
    {
        TxDisposeWindow(ts);
    }
    // Replaces the text through TextEdit itself, not through the Tx calls under test, so the
    // starting text is exactly s. TextEdit brings an offset past the end back to the end, so 32767
    // leaves the insertion point after the last character, where the next insertion lands.
    void set_text(const std::string &s)
    {
        TESetText(s.data(), static_cast<SInt32>(s.size()), te_);
        TESetSelect(32767, 32767, te_);
    }
    TextStruct console_ = nullptr;
    WindowPtr window_ = nullptr;
    TEHandle te_ = nullptr;
};

TEST_F(ConsoleWindow, IsTitledHistoricShownAndRegisteredAsATextWindow)
{
    Str255 titre;
    GetWTitle(window_, titre);
    EXPECT_EQ(p2s(titre), "historic");
    EXPECT_TRUE(reinterpret_cast<WindowPeek>(window_)->visible);
    EXPECT_EQ(TxIsIt(window_), 1);
    EXPECT_NE(GetWHandler(window_), nullptr);
    EXPECT_TRUE(DiTEGetMultiStyled((*console_)->champ));
    EXPECT_NE((*console_)->champ->vScroll, nullptr);
    EXPECT_NE((*console_)->champ->hScroll, nullptr);
    /* The field fills the port less its margins. */
    Rect port;
    SqGetWindowPortRect(&port, window_);
    Rect cadre;
    DiTEGetRect((*console_)->champ, &cadre);
    // The field is inset at the top and left but passes the port by one pixel at the bottom and
    // right: a port of (0, 0, 300, 400) gives (2, 4, 301, 401).
    EXPECT_EQ(cadre.top, port.top + 2);
    EXPECT_EQ(cadre.left, port.left + 4);
    EXPECT_EQ(cadre.bottom, port.bottom + 1);
    EXPECT_EQ(cadre.right, port.right + 1);
}

/* The preferences' PG line sets where the console is made, and a save
 * writes the console's placement in the same form: the two round-trip. */
TEST_F(ConsoleWindow, ThePreferencesPlacementPlacesTheNextConsoleAndIsReadBackTheSame)
{
    // The placement is the four numbers after the first in either form of the line:
    // PG(-3,60,70,300,400,...) gives top 60, left 70, height 300, width 400. What follows them in
    // the longer form is not compared.
    struct Case {
        const char *line;
        std::vector<int> placement; /* top, left, height, width */
    } cases[] = {
        {"PG(-3,60,70,300,400,1,2,2,2)", {60, 70, 300, 400}},
        {"PG(-2,80,90,200,250)", {80, 90, 200, 250}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const std::string line = c.line;
        CaSauveCommande(line.data(), static_cast<SInt32>(line.size()));
        ASSERT_EQ(PfReceptionMessage(nullptr, line.data(), static_cast<SInt32>(line.size())), noErr);
        close_text_window(console_);
        // Cleared at once so that a failed ASSERT below does not make TearDown dispose of the same
        // window twice.
        console_ = nullptr;
        TxInit();
        console_ = TxGetConsole();
        ASSERT_NE(console_, nullptr);
        Rect r{};
        TxGetDefaultBoundsRect(&r);
        // This Rect is not an ordinary one: its bottom and right carry the height and the width.
        // The first line gives bottom 300 and right 400, not 360 and 470.
        EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}), c.placement);
    }
}

/* A PG line from a preferences file edited by hand or damaged: a place no
 * window can have (a side beyond a coordinate's range, a negative size) is
 * refused with a word on the console and the console keeps its place; a
 * place whose far sides pass a coordinate's range is fitted on the screen
 * as any other. What the next console gets is what a save writes back. */
class ConsolePrefs : public ConsoleWindow {};

// The cases build on one another: the first sets a placement, and the refused ones after it must
// each leave that same placement standing, so their order matters.
TEST_F(ConsolePrefs, AHugeOrImpossiblePlacementIsRefusedAndAFarOneFittedOnTheScreen)
{
    const Rect screen = SqEnvGetMainScreenPort()->portRect;
    const int maxBottom = screen.bottom - 3, maxRight = screen.right - 3;
    const std::string refused = "### Pf PG:console placement out of range, the default one kept";
    // A far side alone is no ground for refusal: 100 + 32767 = 32867 passes the 16-bit limit of
    // 32767 and is fitted. On a screen 768 high, maxBottom is 765 and the height becomes 765 - 100
    // - 16 = 649. The refused lines have a number that does not fit by itself, such as 40000 or
    // 2147483647, or a negative height, -300.
    struct Case {
        const char *line;
        std::vector<int> placement; /* top, left, height, width; empty: the one before */
    } cases[] = {
        {"PG(-2,100,100,32767,32767)", {100, 100, maxBottom - 100 - 16, maxRight - 100 - 16}},
        {"PG(-3,2147483000,2147483000,2147483000,2147483000,1,2,2,2)", {}},
        {"PG(-2,2147483647,0,1,0)", {}},
        {"PG(-2,-2147483648,-2147483648,100,100)", {}},
        {"PG(-2,60,70,-300,400)", {}},
        {"PG(-2,60,70,300,40000)", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        Rect before{};
        TxGetDefaultBoundsRect(&before);
        const std::string line = c.line;
        CaSauveCommande(line.data(), static_cast<SInt32>(line.size()));
        // A refused placement still answers noErr; the refusal shows only in the console's text
        // and in the placement kept.
        ASSERT_EQ(PfReceptionMessage(nullptr, line.data(), static_cast<SInt32>(line.size())), noErr);
        // Read before the console is closed, since its text goes with it, and through console_
        // because te_ is out of date from the second case on. The comparison below works both
        // ways: the notice must appear for a refused line and must be absent for the fitted one.
        const std::string said = te_text(DiTEGetTE((*console_)->champ));
        EXPECT_EQ(said.find(refused) != std::string::npos, c.placement.empty()) << said;
        close_text_window(console_);
        console_ = nullptr;
        TxInit();
        console_ = TxGetConsole();
        ASSERT_NE(console_, nullptr);
        Rect r{};
        TxGetDefaultBoundsRect(&r);
        const std::vector<int> expected =
            c.placement.empty() ? std::vector<int>{before.top, before.left, before.bottom, before.right} : c.placement;
        EXPECT_EQ((std::vector<int>{r.top, r.left, r.bottom, r.right}), expected);
    }
}

// Checks the text first, then the colours by counting pixels, which does not depend on the exact
// shapes of the letters.
TEST_F(ConsoleWindow, AnErrorLineIsRedOnTheScreenAndTheNextLineBlack)
{
    TxPutErrorMessage("boom went the model");
    AfficheC("calm again");
    EXPECT_EQ(te_text(te_), "### boom went the model\rcalm again\r");
    ASSERT_NE(drawable(window_), 0u);
    run_loop(400);
    SetPort(window_);
    TxUpdate(0);
    /* The two lines: red pixels above, black ones below, none of the one
     * colour on the other's rows. */
    const Rect v = (*te_)->viewRect;
    const int largeur = 200, hauteur = 60;
    const Rect zone{v.top, v.left, static_cast<SInt16>(v.top + hauteur), static_cast<SInt16>(v.left + largeur)};
    // The pixels come row after row, so (x, y) is at y * 200 + x: x = 5 on row 10 is entry 2005.
    // The size is checked first because the loop indexes without a test.
    const std::vector<std::uint32_t> p = pixels(window_, zone);
    ASSERT_EQ(p.size(), static_cast<std::size_t>(largeur * hauteur));
    // The starting values lie outside the zone, -1 above it and 60 below it. With no coloured
    // pixel at all, the order test would pass on them, so the two counts must be checked as well.
    int rouges = 0, noirs = 0, basRouge = -1, hautNoir = hauteur;
    for (int y = 0; y < hauteur; ++y)
        for (int x = 0; x < largeur; ++x) {
            const std::uint32_t c = p[static_cast<std::size_t>(y * largeur + x)];
            if (rouge(c)) {
                ++rouges;
                basRouge = std::max(basRouge, y);
            } else if (noir(c) && x > 2) { /* the caret stands at the left */
                ++noirs;
                hautNoir = std::min(hautNoir, y);
            }
        }
    EXPECT_GT(rouges, 20) << "the error line is drawn in red";
    EXPECT_GT(noirs, 20) << "the next line is drawn in black";
    EXPECT_LT(basRouge, hautNoir) << "the red line is above the black one";
    EXPECT_FALSE(screenshot(window_, "console_historic").empty());
}

// 31991 + 10 = 32001, one past the cap of 32000, so the flush must happen. It leaves 31991 - 5000
// = 26991 characters; the notice with its line ends adds 23 and the new text 10, which makes
// 27024.
TEST_F(ConsoleWindow, TenCharactersIntoAFullConsoleDropTheOldestFiveThousandThenNote)
{
    std::string plein;
    // One character is added at each pass, with a line end in every sixtieth place. The changing
    // letters make a cut at the wrong offset show in the comparison.
    for (int i = 0; plein.size() < 31991; ++i)
        plein += (i % 60 == 59) ? '\r' : static_cast<char>('a' + i % 26);
    plein.resize(31991);
    set_text(plein);
    ASSERT_EQ((*te_)->teLength, 31991);
    TxDisplayText("0123456789", 10);
    const std::string t = te_text(te_);
    EXPECT_LE(t.size(), 32000u);
    /* The notice is a line of AfficheC: its own line end follows. */
    const std::string attendu = plein.substr(5000) + "\r(autoflush occurred)\r\r" + "0123456789";
    EXPECT_EQ(t.size(), attendu.size());
    // Compared as a truth value so that a failure prints the last 40 characters instead of two
    // texts of some 27000.
    EXPECT_TRUE(t == attendu) << "the text ends with: " << t.substr(t.size() > 40 ? t.size() - 40 : 0);
}

TEST_F(ConsoleWindow, LineFeedsShowAsLinesAndTheCallersBufferKeepsThem)
{
    // A writable array, not a literal, so that a conversion done in place would be seen in the
    // caller's copy.
    char texte[] = "one\ntwo\nthree\n";
    TxDisplayText(texte, static_cast<SInt32>(std::strlen(texte)));
    EXPECT_EQ(te_text(te_), "one\rtwo\rthree\r");
    EXPECT_STREQ(texte, "one\ntwo\nthree\n");
    // The last line end opens an empty fourth line, which counts. Lines are numbered from 1, and
    // asking for the fifth answers 0.
    EXPECT_EQ(TxGetNLine(console_), 4);
    Str255 ligne;
    ASSERT_EQ(TxGetLigneNb(ligne, console_, 2), 1);
    EXPECT_EQ(p2s(ligne), "two");
    EXPECT_EQ(TxGetLigneNb(ligne, console_, 5), 0);
}

TEST_F(ConsoleWindow, LineCountOfRealTextEdit)
{
    struct Cas {
        const char *texte;
        SInt16 lignes;
    };
    // The count is the number of line ends plus one, whether or not text follows the last: "a\rb"
    // gives 2, "a\rb\r" gives 3, and the empty text still has one line.
    const Cas cas[] = {{"", 1}, {"a\r", 2}, {"a\rb", 2}, {"a\rb\r", 3}, {"\r\r", 3}};
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.texte);
        set_text(c.texte);
        EXPECT_EQ(TxGetNLine(console_), c.lignes);
    }
}

// Unlike TxDisplayText, TxInsertTE makes no room by dropping old text. 31991 + 10 = 32001 is
// refused whole, while 31991 + 9 = 32000 fits, so the cap itself is a permitted length.
TEST_F(ConsoleWindow, InsertOverTheCapIsRefusedAndInsertsNothing)
{
    set_text(std::string(31991, 'x'));
    EXPECT_EQ(TxInsertTE(te_, "0123456789", 10), memFullErr);
    EXPECT_EQ((*te_)->teLength, 31991);
    EXPECT_EQ(TxInsertTE(te_, "012345678", 9), noErr);
    EXPECT_EQ((*te_)->teLength, 32000);
    EXPECT_EQ(TxInsertTE(nullptr, "0", 1), paramErr);
}

TEST_F(ConsoleWindow, BoldOnABoldSelectionRemovesBoldAndTheMenuShowsIt)
{
    set_text("hello world");
    // The Text menu commands are given no field here: they work on the active one, so the
    // console's must be activated before any of them.
    DiTEActivate((*console_)->champ, true);
    ASSERT_EQ(DiTEGetActive(), (*console_)->champ);
    TESetSelect(0, 5, te_);
    MenuHandle style = GetMenu(130);
    ASSERT_NE(style, nullptr);
    auto face = [&] {
        // TEContinuousStyle takes in mode the attribute asked about and returns true only if it is
        // the same over the whole selection, so face() also checks that no part of "hello" was
        // left out.
        SInt16 mode = doFace;
        TextStyle s{};
        EXPECT_TRUE(TEContinuousStyle(&mode, &s, te_));
        return s.tsFace;
    };
    auto marque = [&](SInt16 item) {
        CharParameter m = 0;
        GetItemMark(style, item, &m);
        return m != 0;
    };
    TxDoMenuStyle(2, nullptr);
    EXPECT_EQ(face(), 1);
    TxCalculMenuStyle(style, nullptr);
    EXPECT_TRUE(marque(2));
    EXPECT_FALSE(marque(1));
    TxDoMenuStyle(2, nullptr);
    EXPECT_EQ(face(), 0) << "bold toggled off";
    TxCalculMenuStyle(style, nullptr);
    EXPECT_FALSE(marque(2));
    EXPECT_TRUE(marque(1)) << "Standard is checked for the plain face";
    TxDoMenuStyle(3, nullptr);
    TxDoMenuStyle(2, nullptr);
    // The face is a set of bits, bold 1 and italic 2. Bold added to an italic selection gives 3,
    // so the toggle touches its own bit and keeps the other.
    EXPECT_EQ(face(), 3);
    TxDoMenuStyle(1, nullptr);
    EXPECT_EQ(face(), 0) << "Standard sets the plain face";
    /* Exponent and Indice are not offered. */
    TxDoMenuStyle(4, nullptr);
    // The refusal is written to the console, which is also the field being edited here, so it is
    // looked for inside te_'s text.
    EXPECT_NE(te_text(te_).find("### Do MenuStyle:Not yet implemented"), std::string::npos);
    DiTEActivate((*console_)->champ, false);
    TxCalculMenuStyle(style, nullptr);
    // Bit 0 of enableFlags stands for the menu as a whole; the bits above it stand for the items.
    EXPECT_EQ((**style).enableFlags & 1u, 0u) << "no active field: the menu is disabled";
}

TEST_F(ConsoleWindow, SizeMenuSetsTheSizeAndChecksIt)
{
    set_text("sized");
    DiTEActivate((*console_)->champ, true);
    TESetSelect(0, 5, te_);
    MenuHandle taille = GetMenu(129);
    ASSERT_NE(taille, nullptr);
    TxDoMenuSize(5, nullptr); /* 14 */
    SInt16 mode = doSize;
    TextStyle s{};
    ASSERT_TRUE(TEContinuousStyle(&mode, &s, te_));
    EXPECT_EQ(s.tsSize, 14);
    TxCalculMenuSize(taille, nullptr);
    // Menu items are numbered from 1. Every item is looked at, so a mark left on another size
    // fails as surely as a missing one.
    for (SInt16 i = 1; i <= CountMItems(taille); ++i) {
        CharParameter m = 0;
        GetItemMark(taille, i, &m);
        EXPECT_EQ(m != 0, i == 5) << i;
    }
    DiTEActivate((*console_)->champ, false);
}

/* ---- Files and drops ---------------------------------------------------------- */

class TextWindowFiles : public ConsoleWindow {
protected:
    // Makes the file in the default directory and returns its spec. The name goes into a 64-byte
    // Pascal string, so it can have at most 63 characters.
    FSSpec make_file(const char *name, const std::string &data, OSType type = 0x54455854)
    {
        SInt16 vref = 0;
        SInt32 dir = 0;
        EXPECT_EQ(HGetVol(nullptr, &vref, &dir), noErr);
        unsigned char p[64];
        p[0] = static_cast<unsigned char>(std::strlen(name));
        std::memcpy(p + 1, name, p[0]);
        // Removes what an earlier run may have left, since HCreate fails on an existing name. The
        // result is not checked because the file is usually absent.
        HDelete(vref, dir, p);
        EXPECT_EQ(HCreate(vref, dir, p, 0x74747874, type), noErr);
        SInt16 ref = 0;
        EXPECT_EQ(HOpenDF(vref, dir, p, fsWrPerm, &ref), noErr);
        // FSWrite takes the count by address and writes back how many bytes went out, hence a
        // variable.
        SInt32 n = static_cast<SInt32>(data.size());
        EXPECT_EQ(FSWrite(ref, &n, data.data()), noErr);
        FSClose(ref);
        FSSpec spec{};
        EXPECT_EQ(FSMakeFSSpec(vref, dir, p, &spec), noErr);
        return spec;
    }
    // Gives the host's path of a file made by make_file, for calls that take paths and not specs.
    // It joins the volume's path and the name, so it holds only while the default directory is the
    // root of that volume.
    std::string path_of(const char *name)
    {
        const char *volume = nullptr;
        lg_base_get_values(kLgCatVolumes, kLgVolPath, &volume, 0);
        return std::string(volume ? volume : "") + "/" + name;
    }
};

TEST_F(TextWindowFiles, AFileIsInsertedWholeAndBadFilesChangeNothing)
{
    set_text("before ");
    const FSSpec notes = make_file("notes", "line one\rline two");
    EXPECT_EQ(TxInsertFile(te_, &notes), noErr);
    EXPECT_EQ(te_text(te_), "before line one\rline two");

    const std::string avant = te_text(te_);
    // The length is given because the data holds zero bytes, where a plain C string would end. The
    // literal is split because E is a hexadecimal digit and would otherwise be read as part of
    // \x7F.
    std::string binaire("\x7F" "ELF\0\0\x01\x02", 8);
    const FSSpec bin = make_file("program", binaire);
    EXPECT_EQ(TxInsertFile(te_, &bin), paramErr);
    FSSpec absent = notes;
    // Keeps the volume and directory of a real file and changes only the name, so the missing file
    // is the one cause of the error.
    absent.name[0] = 5;
    std::memcpy(absent.name + 1, "ghost", 5);
    EXPECT_EQ(TxInsertFile(te_, &absent), fnfErr);
    // The field holds 53 characters by now, the 24 of the text and the 29 of the error line; 53 +
    // 31990 = 32043 passes the cap.
    const FSSpec gros = make_file("big", std::string(31990, 'g'));
    EXPECT_EQ(TxInsertFile(te_, &gros), memFullErr);
    EXPECT_EQ(TxInsertFile(nullptr, &notes), paramErr);
    /* The error line of the binary file is the only change. */
    const std::string apres = te_text(te_);
    EXPECT_EQ(apres.substr(0, avant.size()), avant);
    // An exact match, so the missing file, the file too big and the null field must add no line of
    // their own.
    EXPECT_EQ(apres.substr(avant.size()), "### Tx InsertFile:not a text\r");
}

TEST_F(TextWindowFiles, ATextFileDroppedFromTheDesktopIsInsertedIntoTheWindow)
{
    set_text("");
    (void)make_file("dropped", "dropped text");
    const std::string path = path_of("dropped");
    const char *paths[] = {path.c_str()};
    // The drop handler is called directly with host paths, the last argument being their number,
    // so no pointer has to be moved on the display.
    lg_drag_dragndrop_handler(3, window_, paths, 1);
    EXPECT_EQ(te_text(te_), "dropped text");
    /* A file of another type is not accepted: nothing changes. */
    (void)make_file("model", "QQ()", 0x4C4F5256);
    const std::string modele = path_of("model");
    const char *autres[] = {modele.c_str()};
    lg_drag_dragndrop_handler(3, window_, autres, 1);
    EXPECT_EQ(te_text(te_), "dropped text");
}

/* A drag made in the program: a 'TEXT' item received by the window. */
TEST_F(TextWindowFiles, DraggedTextIsAcceptedAndReceived)
{
    set_text("");
    DragReference drag = nullptr;
    ASSERT_EQ(NewDrag(&drag), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, 1, 0x54455854, "moved words", 11, 0), noErr);
    EXPECT_EQ(TxDragItemsAreAcceptable(drag), 1);
    EXPECT_EQ(TxDragReceive(drag, te_), noErr);
    EXPECT_EQ(te_text(te_), "moved words");
    /* Two items are refused. */
    ASSERT_EQ(AddDragItemFlavor(drag, 2, 0x54455854, "x", 1, 0), noErr);
    // The same drag was acceptable with one item; only the second item, also text, makes it
    // refused.
    EXPECT_EQ(TxDragItemsAreAcceptable(drag), 0);
    DisposeDrag(drag);

    /* The text of a selection goes into a drag under a new reference. */
    TESetSelect(0, 5, te_);
    ASSERT_EQ(NewDrag(&drag), noErr);
    SetPort(window_);
    ASSERT_EQ(TxFillDrag(drag, te_), noErr);
    UInt16 n = 0;
    ASSERT_EQ(CountDragItems(drag, &n), noErr);
    ASSERT_EQ(n, 1);
    ItemReference item = 0;
    // The item is found by its index, 1, because TxFillDrag chooses the reference number itself.
    ASSERT_EQ(GetDragItemReferenceNumber(drag, 1, &item), noErr);
    char lu[16] = {};
    // Goes in as the room in the buffer, 16, and comes back as the bytes received, 5 for "moved".
    // The string is built from that count since a flavor carries no terminator.
    Size taille = sizeof lu;
    ASSERT_EQ(GetFlavorData(drag, item, 0x54455854, lu, &taille, 0), noErr);
    EXPECT_EQ(std::string(lu, static_cast<std::size_t>(taille)), "moved");
    RgnHandle envoi = TxDragGetSendRegion(drag, te_);
    ASSERT_NE(envoi, nullptr);
    EXPECT_FALSE(EmptyRgn(envoi));
    // The region belongs to the caller, who must dispose of it apart from the drag.
    DisposeRgn(envoi);
    DisposeDrag(drag);
    TESetSelect(0, 0, te_);
    // With nothing selected the answer is a null region, not an empty one, so a caller must test
    // for null before using or disposing of it.
    EXPECT_EQ(TxDragGetSendRegion(nullptr, te_), nullptr) << "an empty selection sends nothing";
}

} // namespace
} // namespace lorvo_test
