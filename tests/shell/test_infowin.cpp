/* The object information window over the whole Toolbox and the real model:
 * opened from a sheet's selection, its attributes and note shown, edited
 * by clicks and keys typed on the X server or sent through the shell's
 * dispatcher, applied by OK, Enter, the close box (a WM_DELETE_WINDOW sent
 * as the window manager would) and the closing of the sheet, discarded by
 * Cancel, Escape and the deletion of its object. */
#include "tests/model/label_support.h"
#include "tests/shell/graph_document.h"
#include "tests/shell/shell_test_support.h"
#include "tests/shell/infowin_x_side.h"
#include "tests/shell/model_text.h"
#include "tests/shell/shell_window_support.h"
#include "tests/ui/ui_x_side.h"

#include "editor/model/attribut.h"
#include "editor/model/console.h"
#include "editor/model/fenetre.h"
#include "editor/model/feuille.h"
#include "editor/model/fichier.h"
#include "editor/model/formalism.h"
#include "editor/model/liste.h"
#include "editor/model/noeud.h"
#include "editor/model/objet.h"
#include "editor/model/objette.h"
#include "editor/model/objetpi.h"
#include "editor/model/pstring.h"
#include "editor/model/suppression.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/mcontext.h"
#include "editor/protocol/reception.h"
#include "editor/shell/changesize.h"
#include "editor/shell/graphwin.h"
#include "editor/shell/if_info.h"
#include "editor/shell/shell.h"
#include "toolbox/ui/dialog_internal.h"
#include "toolbox/ui/window.h"

#include <mac/Controls.h>
#include <mac/Events.h>
#include <mac/Lists.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/TextEdit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace lorvo_test {
namespace {

// The tests open information windows over a small formalism and one sheet, change what they show,
// and compare the objects' labels before and after. The fixture builds the types, the sheet and
// the view. A test then places objects with place(), opens their windows with open(), and reaches
// a window's parts through rows(), value(), note() and select_row(). Edits go either straight into
// the TextEdit records or as clicks and keys, and run_loop() lets the shell handle what is pending
// before a result is read. Alerts end up in g_alerts and messages in the console text, which
// console() hands out piece by piece.
constexpr std::uint16_t kOptionKey = 0x0800;

// One entry per alert raised, as "id text". SetUp empties it, and a test that counts alerts over
// several steps clears it in between.
std::vector<std::string> g_alerts;

// Takes the place of the trap patched in SetUp, so an alert neither shows a dialog nor waits for
// an answer. It returns 1, the item number the caller takes as the user's choice.
SInt16 recording_alert(SInt16 id, ModalFilterUPP)
{
    // The placeholder ^0 is resolved the way a dialog item would be, which yields the message set
    // as the first parameter text.
    const UInt8 caret[] = {'^', '0'};
    Handle text = lg_dialog_resolve_bytes(caret, sizeof caret);
    std::string s = text ? std::string(*text, static_cast<std::size_t>(GetHandleSize(text))) : "";
    // The resolved text is a handle this function has to dispose of, once its bytes are copied
    // into the string.
    if (text)
        DisposeHandle(text);
    g_alerts.push_back(std::to_string(id) + " " + s);
    return 1;
}

/* A style-coded text's plain characters. */
std::string plain(const char *texte)
{
    std::string out;
    for (const char *p = texte; p && *p; ++p) {
        // A style code runs from the byte 0xBD to the next space. The loop stops on that space and
        // the continue steps over it, so 0xBD followed by "12 P1" comes out as "P1".
        if (static_cast<unsigned char>(*p) == 0xBD) {
            while (*p && *p != ' ')
                ++p;
            // A code cut off by the end of the text must leave the loop here, since the for's own
            // increment would step past the terminating zero.
            if (!*p)
                break;
            continue;
        }
        out += *p;
    }
    return out;
}

/* A window's port rectangle in global coordinates, as top, left, bottom,
 * right. */
std::vector<int> global_port_rect(WindowPtr w)
{
    // LocalToGlobal converts from the current port, so the window is made current for the two
    // conversions and the caller's port is put back afterwards.
    GrafPtr ancien = nullptr;
    GetPort(&ancien);
    SetPort(w);
    const Rect r = w->portRect;
    // A Point lists v before h, which is why the result reads top, left, bottom, right.
    Point hg{r.top, r.left}, bd{r.bottom, r.right};
    LocalToGlobal(&hg);
    LocalToGlobal(&bd);
    SetPort(ancien);
    return std::vector<int>{hg.v, hg.h, bd.v, bd.h};
}

// The fixture gives two node types: node_, with three attributes that get a row and a comment that
// becomes the note, and lone_, with a single attribute and no comment. SetUp and TearDown bracket
// each test with one document, whose sheet is feuille_ and whose view is vue_. The helpers work on
// that sheet, so they can be used only once SetUp has got through.
class InfoWindow : public ShellWindowTest {
protected:
    void SetUp() override
    {
        ShellWindowTest::SetUp();
        // A fatal failure inside the base SetUp only returns from that function, so it has to be
        // tested for here before more is built on it.
        if (HasFatalFailure())
            return;
        x_quiet_message_box_reader();
        TxInit();
        lu_ = 0;
        g_alerts.clear();
        // The trap table is indexed by the low ten bits of the trap word: 0xA985 & 0x3FF gives
        // 0x185.
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&recording_alert), 0xA985 & 0x3FF, kToolboxTrapType);
        WiInit();
        /* The deletion's list, as the model's start-up makes it. */
        static const bool suppression = (SuInit(), true);
        (void)suppression;
        IfInit();
        formalism_ = MFNewFormalism();
        ASSERT_NE(formalism_, nullptr);
        // The new formalism must already hold a text type, because place() makes its labels with
        // it.
        for (void *t : ListeCopie(MFGetListeTypeObjet(formalism_)))
            if (static_cast<TypeObjet *>(t)->classe == kCfTexte)
                text_ = static_cast<TypeObjet *>(t);
        ASSERT_NE(text_, nullptr);
        node_ = CfCreerTypeObjetNC(kCfNoeud, 1, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
        ASSERT_NE(node_, nullptr);
        CfSetNomType(node_, P("Place"));
        CfSetNomExterneType(node_, P("Place"));
        CfCreerCaract(node_, Point{40, 60}, Point{20, 30}, CfCreerMiseValeur(), CfCreerMiseValeur(), &paint);
        MFAttachToGroup(formalism_, node_, 15);
        // The order of these four calls is the order of the rows, so name is row 1, tokens row 2
        // and ident row 3. The tests select rows by these numbers, and moving a call would shift
        // them.
        name_ = attribute("name", "name", "", kAtNomi | kAtASauvegarder);
        // The default "0" is what the value field shows for an object that has no tokens label
        // yet.
        tokens_ = attribute("tokens", "tokens", "0", kAtASauvegarder | kAtUneLigne);
        // Neither modifiable nor deletable, so it serves both the check of a locked value field
        // and that of a refused deletion.
        ident_ = attribute("ident", "identifier", "", kAtASauvegarder | kAtNonModifiable | kAtNoDelete);
        // The comment flag takes this attribute out of the list and makes it the note.
        comment_ = attribute("comment", "comment", "", kAtASauvegarder | kAtCommentaire);
        lone_ = CfCreerTypeObjetNC(kCfNoeud, 2, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
        ASSERT_NE(lone_, nullptr);
        CfSetNomType(lone_, P("Lone"));
        CfCreerCaract(lone_, Point{40, 60}, Point{20, 30}, CfCreerMiseValeur(), CfCreerMiseValeur(), &paint);
        MFAttachToGroup(formalism_, lone_, 15);
        // The type's only attribute, without a default and without a comment beside it, so its
        // window has one row and no note.
        lone_attr_ = AtCreerAttributT(P("only"), "only", 4, "c", 1, "", 0, 0, kAtASauvegarder);
        CfAddAttributT(lone_, lone_attr_);

        ASSERT_NO_FATAL_FAILURE(open_graph_document(formalism_, &fichier_, &contexte_, &vue_, &feuille_));
        // The view is made active and the loop run before the tests begin. The console is then
        // read once and the result dropped, so a test sees only the messages it caused itself.
        FnActive(vue_);
        run_loop(100);
        (void)console();
    }
    void TearDown() override
    {
        if (TextStruct c = TxGetConsole())
            TxDisposeWindow(c);
        // Windows a test left open are closed without applying, and before the document goes,
        // since they refer to its objects. The loop runs over the copy made by windows(), so
        // closing one does not disturb the iteration.
        for (InfoWind *i : windows())
            IfCloseInfo(i);
        close_graph_document(fichier_);
        WiTerminate();
        ShellWindowTest::TearDown();
    }
    static void paint(TypeObjet *, const Rect *r, UInt8, Fenetre *) { FrameRect(r); }
    // Adds the attribute to node_, which must therefore exist already. The pointer returned is the
    // key place() uses to attach a label text.
    AttributT *attribute(const std::string &nom, const std::string &externe, const std::string &defaut, UInt16 flags)
    {
        AttributT *at = AtCreerAttributT(P(nom), externe.data(), static_cast<SInt32>(externe.size()), "c", 1,
                                         defaut.data(), static_cast<SInt32>(defaut.size()), 0, flags);
        EXPECT_NE(at, nullptr);
        CfAddAttributT(node_, at);
        return at;
    }
    // Creates an unselected node on the sheet, then one label per map entry. The map is ordered by
    // pointer, so the order in which the labels are made is not fixed and the tests compare them
    // by name. The checks are EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    Objet place(UInt32 ident, Point p, const std::map<AttributT *, std::string> &labels = {})
    {
        Objet o = NoCreerObjet(node_, ident, p);
        EXPECT_NE(o, nullptr);
        ObSetSel(o, 0);
        FePasseObjet(o, feuille_, kFeInsere);
        FeActualiseIdent(feuille_, ident);
        for (const auto &[at, texte] : labels)
            EXPECT_NE(make_label(o, text_, at, texte.c_str()), nullptr);
        return o;
    }
    /* The object's labels, attribute name to text. */
    static std::map<std::string, std::string> labels(Objet o)
    {
        std::map<std::string, std::string> out;
        // Goes over a copy of the label list. The result is keyed by attribute name, so two labels
        // of the same attribute would show as one, the later text winning.
        for (Objet l : ListeCopieDe<Objet>(ObGetListText(o))) {
            Str255 nom;
            AtGetNomAttribut(nom, ObTEGetAttribT(l));
            out[from_p(nom)] = ObTEGetLib(l);
        }
        return out;
    }
    // Replaces the view's selection by these objects and asks for their information, as the
    // command on a selection does. The loop then runs so that the windows are up when the caller
    // looks for them. Windows already open stay open.
    void open(const std::vector<Objet> &objets)
    {
        FnViderSelection(vue_);
        for (Objet o : objets)
            FnSelectObject(vue_, o);
        IfInfo(feuille_);
        run_loop(150);
    }
    // For texts that went through the value field or the note and may carry style codes. Tests
    // that expect untouched labels use labels() instead, which compares the bytes as stored.
    static std::map<std::string, std::string> plain_labels(Objet o)
    {
        std::map<std::string, std::string> out = labels(o);
        for (auto &[nom, texte] : out)
            texte = plain(texte.c_str());
        return out;
    }
    // A snapshot of the open information windows, the latest opened first.
    static std::vector<InfoWind *> windows()
    {
        std::vector<InfoWind *> v;
        for (void *p : ListeCopie(IfGetListe()))
            v.push_back(static_cast<InfoWind *>(p));
        return v;
    }
    // The text of each list row from top to bottom, or nothing if the list has no handle.
    static std::vector<std::string> rows(InfoWind *i)
    {
        std::vector<std::string> out;
        ListHandle l = DiListGetListHandle(i->list);
        for (SInt16 r = 0; l && r < (**l).dataBounds.bottom; ++r) {
            char buf[256];
            // LGetCell takes the buffer's size in n and leaves the cell's length there, so n is
            // set afresh for each row.
            SInt16 n = sizeof buf;
            LGetCell(buf, &n, Cell{r, 0}, l);
            out.emplace_back(buf, static_cast<std::size_t>(n));
        }
        return out;
    }
    /* What the console received since the last call. */
    std::string console()
    {
        TextStruct c = TxGetConsole();
        // Only the part beyond lu_ is returned: with 10 characters already read and 25 in the
        // console, the last 15. A missing console counts as empty text, and a text that has become
        // shorter gives an empty result and moves lu_ back.
        const std::string tout = c ? te_text(DiTEGetTE((*c)->champ)) : "";
        const std::string nouveau = tout.size() > lu_ ? tout.substr(lu_) : "";
        lu_ = tout.size();
        return nouveau;
    }
    // Reads what the field holds at this moment, whether or not it has been stored in the current
    // element.
    static std::string value(InfoWind *i) { return te_text(DiTEGetTE(i->DiTEValue)); }
    static std::string note(InfoWind *i) { return te_text(DiTEGetTE(i->DiTENote)); }
    /* Replaces what the value field holds, as typing over a selection does. */
    static void type_value(InfoWind *i, const std::string &texte)
    {
        // The edit goes straight to the TextEdit record, so it needs no focus and also works on a
        // field that is not modifiable.
        TEHandle te = DiTEGetTE(i->DiTEValue);
        TESetSelect(0, (*te)->teLength, te);
        TEDelete(te);
        TEInsert(texte.data(), static_cast<SInt32>(texte.size()), te);
    }
    // Rows count from 1, and 0 means no selection. Selecting in the list alone would not change
    // the value field, so IfSelectListItem is called as well, with the row being left and the one
    // being entered.
    static void select_row(InfoWind *i, SInt16 row)
    {
        // Has to be read before DiListSelectItem replaces it. With the wrong previous row, the
        // edit in the field could not be kept where it belongs.
        const SInt16 avant = DiListGetlastSelectedItem(i->list);
        DiListSelectItem(i->list, row);
        IfSelectListItem(i, avant, row);
    }
    /* A local point of the window as a root point, for xdotool. */
    static void click(InfoWind *i, Point local)
    {
        // The press and release go to the X server and are only pending on return, so the caller
        // runs the loop before checking their effect.
        int rx = 0, ry = 0;
        x_root_point(lg_window_gui_window(i->window), local.h, local.v, &rx, &ry);
        ASSERT_TRUE(x_pointer_to(rx, ry));
        x_button(1, true);
        x_button(1, false);
    }
    static Point centre(const Rect &r)
    {
        return Point{static_cast<SInt16>((r.top + r.bottom) / 2), static_cast<SInt16>((r.left + r.right) / 2)};
    }

    // How many characters of the console text console() has already given out.
    std::size_t lu_ = 0;
    Formalism *formalism_ = nullptr;
    TypeObjet *text_ = nullptr;
    TypeObjet *node_ = nullptr;
    TypeObjet *lone_ = nullptr;
    AttributT *name_ = nullptr;
    AttributT *tokens_ = nullptr;
    AttributT *ident_ = nullptr;
    AttributT *comment_ = nullptr;
    AttributT *lone_attr_ = nullptr;
    // This and the next three members are filled by open_graph_document.
    Fichier *fichier_ = nullptr;
    MContext contexte_{};
    Fenetre *vue_ = nullptr;
    Feuille *feuille_ = nullptr;
};

// The object has labels for name and comment only, so the other two rows show what an attribute
// without a label gives: its default for tokens, an empty field for the identifier.
TEST_F(InfoWindow, ShowsTheAttributesInTheTypesOrderTheFirstValueAndTheNote)
{
    Objet p = place(10, Point{60, 60}, {{name_, "P1"}, {comment_, "a first note"}});
    open({p});
    ASSERT_EQ(windows().size(), 1u);
    InfoWind *i = IfGetInfo(p);
    ASSERT_NE(i, nullptr);
    Str255 titre;
    GetWTitle(i->window, titre);
    Str255 nom;
    ObGetNom(nom, p);
    EXPECT_EQ(from_p(titre), from_p(nom));
    EXPECT_EQ(rows(i), (std::vector<std::string>{"name", "tokens", "identifier"})) << "the comment has no row";
    ASSERT_NE(i->note, nullptr);
    EXPECT_EQ(i->note->attribute, comment_);
    // The note's element belongs to no row, which -1 marks.
    EXPECT_EQ(i->note->cell.v, -1);
    EXPECT_EQ(DiListGetlastSelectedItem(i->list), 1);
    ASSERT_NE(i->current, nullptr);
    EXPECT_EQ(i->current->attribute, name_);
    EXPECT_EQ(value(i), "P1");
    EXPECT_EQ(note(i), "a first note");
    EXPECT_EQ(i->focus, kIfFocusList);
    EXPECT_TRUE(IfInfoFront());
    EXPECT_EQ(IfGetActive(), i);
    /* The second row holds the default value, the third nothing. */
    select_row(i, 2);
    EXPECT_EQ(value(i), "0");
    EXPECT_TRUE(i->DiTEValue->oneLine) << "one-line attribute";
    EXPECT_TRUE(i->DiTEValue->modifiable);
    select_row(i, 3);
    EXPECT_EQ(value(i), "");
    EXPECT_FALSE(i->DiTEValue->modifiable) << "not modifiable";
    IfToggleNote(i);
    EXPECT_EQ(i->noteShown, 1);
    run_loop(200);
    const std::string png = screenshot(i->window, "infowin");
    EXPECT_FALSE(png.empty());
    // The marker "### If" opens the error messages of the information windows, so its absence
    // shows that nothing went wrong silently.
    EXPECT_EQ(console().find("### If"), std::string::npos);
}

// One window takes the four outcomes of an OK at once: a label changed, one removed, one never
// created, one added. The second object checks that labels of others are left alone.
TEST_F(InfoWindow, OkCreatesChangesAndDeletesLabelsAndAnUnchangedValueTouchesNothing)
{
    Objet p = place(10, Point{60, 60}, {{name_, "P1"}, {tokens_, "3"}});
    Objet q = place(11, Point{60, 200}, {{name_, "Q"}});
    open({p});
    InfoWind *i = IfGetInfo(p);
    ASSERT_NE(i, nullptr);
    type_value(i, "P2");          /* name: changed */
    select_row(i, 2);
    type_value(i, "");            /* tokens: emptied, its label goes */
    // Leaving the row and coming back shows that the field is stored in its element on a row
    // change, before anything reaches the model.
    select_row(i, 1);
    select_row(i, 2);
    EXPECT_EQ(value(i), "") << "the edit was kept in its element";
    select_row(i, 3);
    type_value(i, "");            /* identifier: still nothing */
    IfToggleNote(i);
    TEHandle n = DiTEGetTE(i->DiTENote);
    TEInsert("fresh note", 10, n); /* comment: a new label */
    IfCloseOk(i);
    run_loop(100);
    EXPECT_TRUE(windows().empty());
    // The tokens entry is gone and no identifier entry has appeared: emptying deletes a label,
    // while an empty value without a label creates none.
    EXPECT_EQ(plain_labels(p), (std::map<std::string, std::string>{{"name", "P2"}, {"comment", "fresh note"}}));
    EXPECT_EQ(labels(q), (std::map<std::string, std::string>{{"name", "Q"}}));

    /* Opened and applied again without a change: the same labels stay. */
    std::vector<Objet> avant = ListeCopieDe<Objet>(ObGetListText(p));
    open({p});
    ASSERT_NE(IfGetInfo(p), nullptr);
    IfCloseOk(IfGetInfo(p));
    // Compares the label objects themselves, so a label deleted and made again with the same text
    // would fail here.
    EXPECT_EQ(ListeCopieDe<Objet>(ObGetListText(p)), avant);
    EXPECT_EQ(plain_labels(p), (std::map<std::string, std::string>{{"name", "P2"}, {"comment", "fresh note"}}));
}

TEST_F(InfoWindow, CancelEscapeAndTheObjectsDeletionLeaveTheModelsTextIdentical)
{
    Objet p = place(10, Point{60, 60}, {{name_, "P1"}, {comment_, "keep"}});
    Objet q = place(11, Point{60, 200}, {{name_, "Q"}, {tokens_, "4"}});
    const auto avant = labels(p);
    /* The model's text as a save would write it, positions included. */
    const std::vector<std::string> texte = sheet_text(&contexte_, feuille_);
    // Makes sure the snapshot really contains a label, or the later comparisons could succeed on
    // texts that hold none.
    ASSERT_NE(std::find(texte.begin(), texte.end(), "CT(4:name,10,2:P1)"), texte.end()) << ::testing::PrintToString(texte);
    // Each case is one way to dismiss the window. The captureless lambdas convert to the plain
    // function pointer, so the table needs no allocation.
    struct Case {
        const char *what;
        void (*close)(InfoWindow *, InfoWind *);
    };
    const Case cases[] = {
        {"the cancel call", [](InfoWindow *, InfoWind *i) { IfCloseInfo(i); }},
        {"the Cancel button clicked", [](InfoWindow *, InfoWind *i) {
             // Part 6 is the Cancel button.
             click(i, centre(IfGetRect(i, 6)));
         }},
        {"escape", [](InfoWindow *, InfoWind *i) {
             SetPort(i->window);
             // Escape is sent while the value field has the focus, the place where it could be
             // mistaken for text input.
             i->focus = kIfFocusValue;
             key(0x1B, 0, 0x35);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        /* Each object's window edited: a value changed, one emptied, the
         * note added to. */
        for (Objet o : {p, q}) {
            open({o});
            InfoWind *i = IfGetInfo(o);
            ASSERT_NE(i, nullptr);
            type_value(i, "changed");
            // Row 2 is tokens: for p this empties a default that has no label, for q a label
            // holding "4". Neither may reach the model.
            select_row(i, 2);
            type_value(i, "");
            IfToggleNote(i);
            TEInsert("more", 4, DiTEGetTE(i->DiTENote));
            run_loop(100);
            c.close(this, i);
            run_loop(300);
            EXPECT_TRUE(windows().empty());
        }
        EXPECT_EQ(labels(p), avant);
        // The sheet's text also covers the labels' positions, which labels() cannot see.
        EXPECT_EQ(sheet_text(&contexte_, feuille_), texte);
    }
    /* The object deleted while its window is open: the window goes without
     * applying, and nothing is left to apply. */
    open({p});
    ASSERT_NE(IfGetInfo(p), nullptr);
    type_value(IfGetInfo(p), "changed");
    // SuSupprime takes the variable's address and sets it to null, so p must not be used after
    // this call.
    SuSupprime(&p, vue_);
    EXPECT_EQ(p, nullptr);
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(console().find("### If"), std::string::npos);
}

TEST_F(InfoWindow, EnterAppliesAndTabWalksTheParts)
{
    Objet p = place(10, Point{60, 60}, {{name_, "P1"}});
    open({p});
    InfoWind *i = IfGetInfo(p);
    ASSERT_NE(i, nullptr);
    SetPort(i->window);
    /* Tab from the list to the value (an attribute is current), to the
     * note (shown), back to the list; shift-Tab the other way. */
    IfToggleNote(i);
    ASSERT_EQ(i->noteShown, 1);
    struct Step {
        char c;
        std::uint16_t mods;
        SInt32 focus;
    };
    const Step steps[] = {{'\t', 0, kIfFocusValue}, {'\t', 0, kIfFocusNote}, {'\t', 0, kIfFocusList},
                          {'\t', 0x0200, kIfFocusNote}, {'\t', 0x0200, kIfFocusValue},
                          {'\t', 0x0200, kIfFocusList}};
    for (const Step &s : steps) {
        // The steps build on one another, each starting from the focus the previous one left. They
        // go once round forwards and once round backwards, ending on the list again.
        key(s.c, s.mods, 0x30);
        EXPECT_EQ(i->focus, s.focus) << int(s.mods);
    }
    /* Hiding the note takes the focus out of it. */
    key('\t', 0x0200, 0x30);
    // From the list, shift-Tab goes to the note, which sets up the case where the focused part
    // disappears.
    ASSERT_EQ(i->focus, kIfFocusNote);
    IfToggleNote(i);
    EXPECT_EQ(i->focus, kIfFocusList);
    EXPECT_EQ(IfGetLastDisclosure(), 0);
    const Rect n = IfGetRect(i, 4);
    Rect port;
    SqGetWindowPortRect(&port, i->window);
    EXPECT_GT(n.top, port.bottom) << "a hidden note lies below the window";

    key('\t', 0, 0x30);
    ASSERT_EQ(i->focus, kIfFocusValue);
    // The field is entered by Tab, which selects its whole text, so a single X replaces "P1"
    // instead of being added to it.
    for (char c : std::string("X"))
        key(c, 0, 0);
    // Enter is the character 0x03, distinct from Return. It applies the window even while a text
    // field has the focus.
    key(0x03, 0, 0x4C);
    run_loop(50);
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(plain(labels(p)["name"].c_str()), "X") << "the value shows selected: typing replaces it";
}

TEST_F(InfoWindow, TypedOnTheServerAndAppliedByTheCloseBox)
{
    Objet p = place(10, Point{60, 60}, {{name_, "P1"}});
    open({p});
    InfoWind *i = IfGetInfo(p);
    ASSERT_NE(i, nullptr);
    /* A click on the second row, one in the value field, the keys. */
    const Rect l = IfGetRect(i, 2);
    ListHandle lh = DiListGetListHandle(i->list);
    const SInt16 hauteur = (**lh).cellSize.v;
    // The middle of the second row: one full cell height plus half of one below the top of the
    // list. With cells of 16 points that is 24.
    click(i, Point{static_cast<SInt16>(l.top + hauteur + hauteur / 2), static_cast<SInt16>(l.left + 10)});
    run_loop(300);
    ASSERT_EQ(DiListGetlastSelectedItem(i->list), 2);
    EXPECT_EQ(value(i), "0");
    click(i, centre(IfGetRect(i, 3)));
    run_loop(300);
    EXPECT_EQ(i->focus, kIfFocusValue);
    // Both the keyboard focus and the close request concern the top-level X window, not the
    // drawable inside it.
    const std::uintptr_t shell = ui_shell_of(static_cast<std::uintptr_t>(drawable(i->window)));
    ASSERT_NE(shell, 0u);
    (void)x_run("DISPLAY='" + x_display() + "' " LORVO_XDOTOOL " windowfocus --sync " + std::to_string(shell) +
                " key --delay 40 7 2>&1");
    run_loop(400);
    // A click only places the caret, here behind the "0", so the 7 is added. Coming in by Tab
    // would have replaced the text.
    EXPECT_EQ(value(i), "07");
    ui_send_delete(shell);
    run_loop(400);
    EXPECT_TRUE(windows().empty());
    // The object had no tokens label, so closing the window has created one.
    EXPECT_EQ(plain(labels(p)["tokens"].c_str()), "07");
}

// With 18 objects the 17th is refused and ends the walk, so the 18th raises no second alert. That
// is what the single entry in g_alerts proves.
TEST_F(InfoWindow, OneWindowPerObjectSixteenAtMostAndTheWalkStops)
{
    std::vector<Objet> objets;
    for (UInt32 k = 0; k < 18; ++k)
        objets.push_back(place(20 + k, Point{static_cast<SInt16>(40 + 20 * k), 60}, {{name_, "N"}}));
    open(objets);
    EXPECT_EQ(windows().size(), 16u);
    ASSERT_EQ(g_alerts.size(), 1u) << "once: the walk stopped";
    EXPECT_NE(g_alerts[0].find("Too much opened windows !"), std::string::npos) << g_alerts[0];
    /* Again on the same selection: the open ones come to the front, the
     * 17th is refused again. */
    g_alerts.clear();
    open(objets);
    EXPECT_EQ(windows().size(), 16u);
    EXPECT_EQ(g_alerts.size(), 1u);
    /* Each window lies 8 points right and down of the one before. */
    std::vector<InfoWind *> w = windows();
    // The list has the latest window first, so w[1] was opened just before w[0] and the
    // differences come out as plus 8.
    Rect a, b;
    SqGetWindowBoundsRect(&a, w[1]->window);
    SqGetWindowBoundsRect(&b, w[0]->window);
    EXPECT_EQ(b.left - a.left, 8);
    EXPECT_EQ(b.top - a.top, 8);
}

TEST_F(InfoWindow, TheLastWindowsPlaceAndSizeShapeTheNextAndEachFurtherOneLiesEightOff)
{
    Objet p = place(10, Point{60, 60}, {{name_, "P"}});
    Objet q = place(11, Point{60, 200}, {{name_, "Q"}});
    auto global = [](InfoWind *i) { return global_port_rect(i->window); };
    open({p});
    ASSERT_NE(IfGetInfo(p), nullptr);
    const std::vector<int> premier = global(IfGetInfo(p));
    // Rules out a collapsed rectangle, which would make the equalities below say little. Index 2
    // minus 0 is the height, 3 minus 1 the width.
    ASSERT_GT(premier[2] - premier[0], 200);
    ASSERT_GT(premier[3] - premier[1], 200);
    /* Closed and opened again, on one object then on another, over and
     * over: the same place and size each time. */
    Objet ouvert = p;
    // Eight reopenings in all. An 8-point step wrongly added at each one would have moved the
    // window by 64 points at the end.
    for (int fois = 0; fois < 4; ++fois) {
        for (Objet o : {p, q}) {
            IfCloseInfo(IfGetInfo(ouvert));
            run_loop(50);
            ASSERT_TRUE(windows().empty());
            open({o});
            ASSERT_NE(IfGetInfo(o), nullptr);
            EXPECT_EQ(global(IfGetInfo(o)), premier) << fois;
            // Remembers whose window is open, so the next round closes the right one. After the
            // loops it is q's, which the last part of the test relies on.
            ouvert = o;
        }
    }
    /* q's window still open, p's opened beside it: 8 right and 8 down of
     * it, the same size. */
    open({p, q});
    ASSERT_EQ(windows().size(), 2u);
    const std::vector<int> a = global(IfGetInfo(q)), b = global(IfGetInfo(p));
    // Opening the selection again has not moved the window that was already there.
    EXPECT_EQ(a, premier);
    EXPECT_EQ(b, (std::vector<int>{premier[0] + 8, premier[1] + 8, premier[2] + 8, premier[3] + 8}));
}

TEST_F(InfoWindow, TheSizeWindowsKeepTheLastOnesPlaceAndSizeToo)
{
    /* The size windows of the object types take their place the same way. */
    static const bool tailles = (CsInit(), true);
    (void)tailles;
    Objet p = place(10, Point{60, 60}, {{name_, "P"}});
    // The second object is of another type, since the size windows belong to types and two are
    // needed side by side.
    Objet l = NoCreerObjet(lone_, 30, Point{60, 300});
    ASSERT_NE(l, nullptr);
    ObSetSel(l, 0);
    FePasseObjet(l, feuille_, kFeInsere);
    // Selects one object and asks for its size window, the counterpart of open() without the loop.
    auto ouvrir = [this](Objet o) {
        FnViderSelection(vue_);
        FnSelectObject(vue_, o);
        CsInfo(feuille_);
    };
    ouvrir(p);
    run_loop(150);
    ASSERT_TRUE(CsInfoFront()) << console();
    const std::vector<int> premier = global_port_rect(FrontWindow());
    ASSERT_GT(premier[2] - premier[0], 50);
    ASSERT_GT(premier[3] - premier[1], 50);
    for (int fois = 0; fois < 4; ++fois) {
        // Starts with l because p's window is open on entry, and ends with p's open for the check
        // that follows.
        for (Objet o : {l, p}) {
            ASSERT_TRUE(CsDoClose(false));
            run_loop(50);
            ASSERT_FALSE(CsInfoFront());
            ouvrir(o);
            run_loop(100);
            ASSERT_TRUE(CsInfoFront());
            EXPECT_EQ(global_port_rect(FrontWindow()), premier) << fois;
        }
    }
    /* p's window open, l's opened beside it: 8 right and 8 down. */
    ouvrir(l);
    run_loop(100);
    EXPECT_EQ(global_port_rect(FrontWindow()),
              (std::vector<int>{premier[0] + 8, premier[1] + 8, premier[2] + 8, premier[3] + 8}));
    // Two size windows are open here, and a single call with true leaves none in front.
    EXPECT_TRUE(CsDoClose(true));
    run_loop(50);
    EXPECT_FALSE(CsInfoFront());
}

// With a single attribute no row is selected at opening, so the value field has no element to
// edit. A click on it answers with one beep.
TEST_F(InfoWindow, ALoneAttributeOpensWithoutSelectionAndTheValueFieldBeeps)
{
    Objet o = NoCreerObjet(lone_, 30, Point{60, 60});
    ASSERT_NE(o, nullptr);
    ObSetSel(o, 0);
    FePasseObjet(o, feuille_, kFeInsere);
    open({o});
    InfoWind *i = IfGetInfo(o);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(rows(i), std::vector<std::string>{"only"});
    EXPECT_EQ(DiListGetlastSelectedItem(i->list), 0);
    EXPECT_EQ(i->current, nullptr);
    EXPECT_EQ(i->note, nullptr);
    // The count is taken just before the click, so beeps from the opening would not be counted.
    const int avant = beeps();
    click(i, centre(IfGetRect(i, 3)));
    run_loop(300);
    EXPECT_EQ(beeps(), avant + 1);
}

TEST_F(InfoWindow, ClosingTheSheetAppliesItsWindows)
{
    Objet p = place(10, Point{60, 60}, {{name_, "P1"}});
    open({p});
    ASSERT_NE(IfGetInfo(p), nullptr);
    type_value(IfGetInfo(p), "Closed");
    // The edit is still only in the field at this point. Closing the page has to store it and
    // apply it without an OK.
    IfClosePage(feuille_);
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(plain(labels(p)["name"].c_str()), "Closed");
}

TEST_F(InfoWindow, TheCloseCommandAppliesTooAndWithOptionEveryWindowOfTheSheet)
{
    Objet p = place(10, Point{60, 60}, {{name_, "P"}});
    Objet q = place(11, Point{60, 200}, {{name_, "Q"}});
    // The result tells whether there was a window to close, so false is expected before one is
    // opened.
    EXPECT_FALSE(IfDoClose(false)) << "no window";
    open({p, q});
    ASSERT_EQ(windows().size(), 2u);
    type_value(IfGetInfo(p), "P+");
    type_value(IfGetInfo(q), "Q+");
    ASSERT_NE(IfGetActive(), nullptr);
    // With true, one call closes and applies both windows, not only the active one.
    EXPECT_TRUE(IfDoClose(true));
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(plain(labels(p)["name"].c_str()), "P+");
    EXPECT_EQ(plain(labels(q)["name"].c_str()), "Q+");
    (void)kOptionKey;
}

TEST_F(InfoWindow, AWindowThatCannotBeMadeLeavesNothingRegistered)
{
    Objet p = place(10, Point{60, 60}, {{name_, "P"}});
    /* TextEdit refuses its styled records: the value field cannot be made. */
    const UniversalProcPtr vrai = NGetTrapAddress(0xA83E & 0x3FF, kToolboxTrapType);
    // The unary plus turns the lambda into a plain function pointer, which the cast needs. The
    // stub answers each call with a null handle, as if the record could not be made.
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(+[](const Rect *, const Rect *) -> TEHandle {
                        return nullptr;
                    }),
                    0xA83E & 0x3FF, kToolboxTrapType);
    std::size_t fenetres = 0;
    // Follows the nextWindow links, which also pass through invisible windows, so a half-built
    // window behind the front one is counted.
    for (WindowPtr w = FrontWindow(); w; w = reinterpret_cast<WindowPtr>(reinterpret_cast<WindowPeek>(w)->nextWindow))
        ++fenetres;
    open({p});
    // The real routine goes back before the checks, because the later attempt to open the window
    // depends on it.
    NSetTrapAddress(vrai, 0xA83E & 0x3FF, kToolboxTrapType);
    EXPECT_TRUE(windows().empty()) << "not counted among the 16";
    std::size_t apres = 0;
    for (WindowPtr w = FrontWindow(); w; w = reinterpret_cast<WindowPtr>(reinterpret_cast<WindowPeek>(w)->nextWindow))
        ++apres;
    EXPECT_EQ(apres, fenetres) << "no invisible window left behind";
    EXPECT_NE(console().find("If NewInfo:Di TENew Attribute==NULL"), std::string::npos);
    open({p});
    EXPECT_EQ(windows().size(), 1u) << "the next try opens";
}

TEST_F(InfoWindow, LongNamesAreCutToAStr255InTheLabels)
{
    // 250 characters fit in a Str255 by themselves, so the row shows them all, but not together
    // with the words around them in the captions.
    const std::string longue(250, 'a');
    AtSetNomExterneAttribut(name_, P(longue));
    Objet p = place(10, Point{60, 60}, {{name_, longue}});
    open({p});
    InfoWind *i = IfGetInfo(p);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(rows(i).front(), longue);
    Str255 texte;
    IfGetValueLabel(i, texte);
    const std::string valeur = from_p(texte);
    EXPECT_EQ(valeur.size(), 255u);
    // These 20 characters and the 2 closing ones leave at most 233 bytes of the 255 for the rest,
    // so a 250-character name has to be shortened.
    EXPECT_EQ(valeur.substr(0, 20), "Value for attribute ");
    EXPECT_EQ(valeur.substr(valeur.size() - 2), "\xD3:") << "the name is cut, not the end";
    IfToggleNote(i);
    IfGetDisclosureText(i, texte);
    const std::string note = from_p(texte);
    EXPECT_EQ(note.size(), 255u);
    // Here 17 characters before and 2 after leave 236 for the object's name.
    EXPECT_EQ(note.substr(0, 17), "Note for object \xD2");
    EXPECT_EQ(note.substr(note.size() - 2), "\xD3:");
    IfToggleNote(i);
    // With the note hidden the caption is a fixed text and no name goes into it.
    IfGetDisclosureText(i, texte);
    EXPECT_EQ(from_p(texte), "Click to see the note");
    run_loop(100);
    EXPECT_EQ(console().find("### If"), std::string::npos);
}

TEST_F(InfoWindow, AnAttributeThatCannotBeDeletedKeepsItsLabelWithTheMessage)
{
    Objet p = place(10, Point{60, 60}, {{name_, "P"}, {ident_, "I7"}});
    open({p});
    InfoWind *i = IfGetInfo(p);
    ASSERT_NE(i, nullptr);
    // The identifier has a label but its field is not modifiable. type_value() writes to the
    // TextEdit record directly, which is how the emptied value gets as far as the OK.
    select_row(i, 3);
    EXPECT_EQ(value(i), "I7");
    type_value(i, "");
    IfCloseOk(i);
    // The refusal does not hold the window open: the label stays, the message is written, and the
    // window closes.
    EXPECT_TRUE(windows().empty());
    EXPECT_EQ(labels(p), (std::map<std::string, std::string>{{"name", "P"}, {"ident", "I7"}}))
        << "the untouched name is kept byte for byte, the identifier stays";
    EXPECT_NE(console().find("One attribute cannot be deleted."), std::string::npos);
    EXPECT_EQ(beeps(), 1);
}

TEST_F(InfoWindow, ABendPointOpensTheRoundingDialogInsteadAndStopsTheWalk)
{
    TypeObjet *coude = CfCreerTypeObjetNC(kCfPI, 5, 1, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
    ASSERT_NE(coude, nullptr);
    MFAttachToGroup(formalism_, coude, 15);
    // The last argument is the rounding that ObPIGetArrondi reads back. The value 7 lets an
    // unchanged point be told from one reset to 0.
    Objet pi = CreerObjetPI(coude, Point{50, 50}, 0, 7);
    ASSERT_NE(pi, nullptr);
    /* The user answers the dialog with Escape, from beside the program. */
    std::thread typist([] {
        (void)x_run("DISPLAY='" + x_display() + "' timeout 30 " LORVO_XDOTOOL
                    " search --sync --onlyvisible --name '^Round Corners' windowfocus --sync %1 sleep 0.3 key Escape"
                    " 2>&1");
    });
    // The call blocks while the dialog is up, hence the key sent from another thread. A non-null
    // result ends the walk over a selection, a null one lets it go on.
    EXPECT_EQ(IfNewInfo(pi), pi) << "the walk over a selection stops";
    // The thread must be joined before its object is destroyed, or the program would be
    // terminated.
    typist.join();
    EXPECT_TRUE(windows().empty()) << "no information window for a bend point";
    EXPECT_EQ(ObPIGetArrondi(pi), 7) << "cancelled: unchanged";
    /* A label opens nothing and lets the walk go on. */
    Objet p = place(10, Point{60, 60}, {{name_, "P"}});
    Objet label = static_cast<Objet>(ListePremier(ObGetListText(p)));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(IfNewInfo(label), nullptr);
    EXPECT_TRUE(windows().empty());
    // This point was never put on the sheet, so closing the document would not free it.
    ObDetruirePI(pi);
}

TEST_F(InfoWindow, ThePartsUnderAPointForBalloonHelp)
{
    Objet p = place(10, Point{60, 60}, {{name_, "P"}});
    open({p});
    InfoWind *i = IfGetInfo(p);
    ASSERT_NE(i, nullptr);
    // Part 4, the note, lies below the window while hidden, so it is shown first to make its
    // centre a point inside.
    IfToggleNote(i);
    for (SInt16 partie : {2, 3, 4, 7, 8, 5, 6}) {
        SCOPED_TRACE(partie);
        Rect r{};
        const Rect attendu = IfGetRect(i, partie);
        // IfGetRect and IfGetWindowPart are checked as inverses: the centre of a part's rectangle
        // must lead back to the same number and the same rectangle.
        EXPECT_EQ(IfGetWindowPart(&r, i->window, centre(attendu)), partie);
        EXPECT_TRUE(EqualRect(&r, &attendu));
    }
    // A null rectangle is accepted when only the number is wanted. The answer 1 stands for a point
    // in none of the listed parts.
    EXPECT_EQ(IfGetWindowPart(nullptr, i->window, Point{2, 200}), 1);
    /* The buttons are told by their references: OK first, then Cancel. */
    (void)console();
    ControlHandle premier = reinterpret_cast<WindowPeek>(i->window)->controlList;
    ASSERT_NE(premier, nullptr);
    const SRefCon ref = GetControlReference(premier);
    // A reference that belongs to neither button makes the point over OK unrecognised: the answer
    // falls back to 1 and a message goes to the console.
    SetControlReference(premier, 9);
    EXPECT_EQ(IfGetWindowPart(nullptr, i->window, centre(IfGetRect(i, 5))), 1);
    EXPECT_NE(console().find("If GetWindowPart:IfInControlOK"), std::string::npos);
    // The true reference is put back so the window has its proper buttons again when TearDown
    // closes it.
    SetControlReference(premier, ref);
    EXPECT_EQ(IfGetWindowPart(nullptr, FnGetWindow(vue_), Point{40, 40}), 1) << "not an information window";
}

} // namespace
} // namespace lorvo_test
