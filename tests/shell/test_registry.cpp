/* The shell's registries, on the shared display: menus with their procedures,
 * windows and dialogs with theirs, window references, the version
 * resources, the environment and the shell's alert. */
#include "tests/shell/shell_test_support.h"

#include "editor/shell/shell.h"
#include "editor/shell/sq_internal.h"
#include "editor/shell/widgets.h"
#include "editor/shell/winref.h"

#include "toolbox/core/resources.h"

#include <mac/Files.h>
#include <mac/LowMem.h>
#include <mac/Fonts.h>
#include <mac/Memory.h>
#include <mac/Menus.h>
#include <mac/OSUtils.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace lorvo_test;

/* ---- Menus ---------------------------------------------------------------- */

std::vector<std::string> g_trace;

// The trace line carries the event kind and whether the menu passed in is also the current one:
// "adjust 130 3 current 1" is menu 130 adjusted for a key-down event (3) while its own record is
// current.
void ajuste(MenuHandle m, EventRecord *e)
{
    g_trace.push_back("adjust " + std::to_string((**m).menuID) + " " + std::to_string(e->what) + " current " +
                      std::to_string(SqGetMenuCour() == m));
}

// A choice procedure gets only an item number, so it learns its menu from SqGetMenuCour. That
// result is dereferenced without a check: the procedure may run only while its record is current.
void fait(SInt16 item, EventRecord *)
{
    g_trace.push_back("do " + std::to_string((**SqGetMenuCour()).menuID) + " " + std::to_string(item) + " refcon " +
                      std::to_string(SqGetMenuCourRfCon()));
}

// The current menu may be nil here, so it is tested before its ID is read. The IDs are compared,
// not the handles, unlike in ajuste.
void efface(MenuHandle m)
{
    g_trace.push_back("clobber " + std::to_string((**m).menuID) + " current " +
                      std::to_string(SqGetMenuCour() != nullptr && (**SqGetMenuCour()).menuID == (**m).menuID));
}

// The items follow AppendMenu's notation: a semicolon separates items and a slash gives the
// command key. "Open/O;Close/W" makes item 1, Open, on Command-O and item 2, Close, on Command-W.
MenuHandle menu(SInt16 id, const char *items)
{
    MenuHandle m = NewMenu(id, P("M" + std::to_string(id)));
    AppendMenu(m, P(items));
    return m;
}

// The menu procedures are plain functions with no context argument, so they write to the global
// g_trace. It is emptied once the base set-up is done, and each test then compares the whole
// trace.
class ShellMenus : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        g_trace.clear();
    }
};

// Menu 130 is registered before menu 128, so the expected order can come only from registration
// and not from the IDs. Both adjust procedures run before the key is looked up; the lower-case w
// then matches Close/W, item 2 of menu 130.
TEST_F(ShellMenus, AdjustProceduresRunInRegistrationOrderBeforeMenuKey)
{
    MenuHandle a = menu(130, "Open/O;Close/W");
    MenuHandle b = menu(128, "Cut/X");
    SqAddMenu(a, &ajuste, &fait, nullptr);
    SqAddMenu(b, &ajuste, &fait, nullptr);
    // Only the first menu gets a reference value. It must come back as 77 inside the choice
    // procedure, and as 0 once no record is current.
    SqSetMenuRfCon(a, 77);
    patched().events = {key_event('w', cmdKey, 13)};
    (void)SqMainStep();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"adjust 130 3 current 1", "adjust 128 3 current 1",
                                                 "do 130 2 refcon 77"}));
    EXPECT_EQ(SqGetMenuCour(), nullptr) << "no record is current outside its procedures";
    EXPECT_EQ(SqGetMenuCourRfCon(), 0);
}

// The event kind in the trace is 0, a null event. Menu 129 has no adjust procedure and is passed
// over, without stopping the walk before menu 130.
TEST_F(ShellMenus, RecalculatingRunsTheAdjustProceduresWithABlankEvent)
{
    SqAddMenu(menu(128, "A"), &ajuste, &fait, nullptr);
    SqAddMenu(menu(129, "B"), nullptr, &fait, nullptr);
    SqAddMenu(menu(130, "C"), &ajuste, &fait, nullptr);
    SqRecalculMenu();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"adjust 128 0 current 1", "adjust 130 0 current 1"}));
}

// Registering menu 128 again runs the old record's clobber procedure once, while that record is
// still current. The new record does not take the old one's place in the list: 128, 129 becomes
// 129, 128.
TEST_F(ShellMenus, ASecondRegistrationOfAnIdReplacesTheFirst)
{
    MenuHandle ancien = menu(128, "Old");
    SqAddMenu(ancien, &ajuste, &fait, &efface);
    SqAddMenu(menu(129, "Other"), nullptr, &fait, nullptr);
    MenuHandle nouveau = menu(128, "New;Newer");
    SqAddMenu(nouveau, &ajuste, &fait, &efface);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"clobber 128 current 1"})) << "once, with the old menu";
    std::vector<SInt16> ids;
    for (SqMenu m : ListeCopieDe<SqMenu>(SqGetMenus()))
        ids.push_back((*m)->menuID);
    EXPECT_EQ(ids, (std::vector<SInt16>{129, 128})) << "the new record at the end";
    EXPECT_EQ(GetMenuHandle(128), nouveau);
    // Items are found by their text and numbered from 1, with 0 for a text the menu lacks. The old
    // menu's text must no longer be found under the same ID.
    EXPECT_EQ(SqGetMenuItem(nouveau, P("Newer")), 2);
    EXPECT_EQ(SqGetMenuItem(nouveau, P("Old")), 0);
}

// The clobber procedure still sees its record as current, so the record must leave the list only
// after the call. Afterwards both the Menu Manager and the shell's list have forgotten the menu.
TEST_F(ShellMenus, RemovingAMenuClobbersItWithItsRecordCurrent)
{
    MenuHandle m = menu(131, "Item");
    SqAddMenu(m, nullptr, &fait, &efface);
    SqRmveMenu(m);
    EXPECT_EQ(g_trace, (std::vector<std::string>{"clobber 131 current 1"}));
    EXPECT_EQ(GetMenuHandle(131), nullptr);
    EXPECT_EQ(NbElementListe(SqGetMenus()), 0);
    SqRmveMenu(m); /* unknown now: nothing */
    EXPECT_EQ(g_trace.size(), 1u);
}

// The adjust procedures run before it is known whether the key matches an item, so an unmatched
// Command-K still leaves one adjust line, and no "do" line.
TEST_F(ShellMenus, ACommandKeyOfNoMenuIsConsumedWithoutAChoice)
{
    SqAddMenu(menu(128, "Open/O"), &ajuste, &fait, nullptr);
    patched().events = {key_event('k', cmdKey, 40)};
    (void)SqMainStep();
    EXPECT_EQ(g_trace, (std::vector<std::string>{"adjust 128 3 current 1"}));
}

/* ---- Windows and dialogs ---------------------------------------------------- */

std::vector<std::string> g_fen;
// The modifiers are written as a decimal number: the shift key alone, 0x200, shows as 512.
void cle(SInt16 c, EventModifiers m, std::uintptr_t, UInt32)
{
    g_fen.push_back("key " + std::string(1, static_cast<char>(c)) + " " + std::to_string(m));
}
void fermeture(EventModifiers m)
{
    g_fen.push_back("close " + std::to_string(m));
}
void fin()
{
    g_fen.push_back("dispose");
}
void repos()
{
    g_fen.push_back("idle");
}

// As with the menus, the window procedures report through a global, g_fen, which starts each test
// empty.
class ShellWindows : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        g_fen.clear();
    }
};

// Each call must leave exactly its own message, so the messages are taken after every call and not
// once at the end. The last case passes a real window with a nil rectangle, to reach the check on
// the other argument.
TEST_F(ShellWindows, NilWindowsAreRefusedWithTheirMessages)
{
    struct Case {
        std::function<void()> call;
        const char *message;
    };
    Rect r{};
    const Case cases[] = {
        {[] { SqShowWindow(nullptr); }, "SqShowWindow:windowToShow==NULL"},
        {[] { SqHideWindow(nullptr); }, "SqHideWindow:windowToHide==NULL"},
        {[] { SqCloseWindow(nullptr); }, "SqCloseWindow:wExt==NULL"},
        {[] { SqSelectWindow(nullptr); }, "SqSelectWindow:windowToSelect==NULL"},
        {[] { SqDisposeWindow(nullptr); }, "SqDisposeWindow:wExt==NULL"},
        {[] { SqMoveWindow(nullptr, 1, 2); }, "Sq MoveWindow:wExt==NULL"},
        {[] { SqDragWindow(nullptr, nullptr); }, "Sq DragWindow:wExt==NULL"},
        {[&r] { SqGetWindowPortRect(&r, nullptr); }, "Sq GetWindowPortRect:wExt==NULL"},
        {[] { SqDisposeDialog(nullptr); }, "SqDisposeDialog:dlog==NULL"},
        {[&r] { SqGetWindowBoundsRect(&r, nullptr); }, "Sq GetWindowBoundsRect:wExt==NULL"},
        {[] { SqRmveWind(nullptr); }, "SqRmveWind:wExt==NULL"},
    };
    for (const Case &c : cases) {
        c.call();
        EXPECT_EQ(take_messages(), (std::vector<std::string>{std::string("### ") + c.message}));
    }
    TestWindow w;
    ASSERT_NE(w.ptr(), nullptr);
    SqGetWindowBoundsRect(nullptr, w.ptr());
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"### Sq GetWindowBoundsRect:pBoundsRect==NULL"}));
    EXPECT_TRUE(patched().calls.empty()) << "nothing else happens";
}

// The window is real, so the nil check passes and the refusal comes from the window's kind.
TEST_F(ShellWindows, ADocumentWindowIsNotDisposedAsADialog)
{
    TestWindow w;
    ASSERT_NE(w.ptr(), nullptr);
    SqDisposeDialog(w.ptr());
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"### SqDisposeDialog:dlog is not a dialogKind"}));
}

// Records behave as a stack for one window: the second registration hides the first, and removing
// it brings the first back. GetWDHandler finds windows and dialogs alike, while GetWHandler leaves
// out a modal dialog's record.
TEST_F(ShellWindows, RecordsAreFoundNewestFirstAndModalDialogsHideTheirs)
{
    TestWindow doc;
    TestDialog modal(dBoxProc, {statText});
    ASSERT_NE(doc.ptr(), nullptr);
    ASSERT_NE(modal.ptr(), nullptr);
    SqAddWindow(doc.ptr(), nullptr, &cle, nullptr, &fermeture, &fin, &repos, false);
    wExt premier = GetWDHandler(doc.ptr());
    SqAddWindow(doc.ptr(), nullptr, &cle, nullptr, &fermeture, &fin, nullptr, false);
    wExt second = GetWDHandler(doc.ptr());
    EXPECT_NE(premier, second) << "a window registered twice has two records; the newer is found";
    SqAddDialog(modal.ptr(), nullptr, &fermeture, nullptr);
    EXPECT_NE(GetWDHandler(modal.ptr()), nullptr);
    EXPECT_EQ(GetWHandler(modal.ptr()), nullptr) << "a modal dialog's record is not the dispatcher's";
    EXPECT_EQ(GetWHandler(doc.ptr()), second);
    // The record's grow limits are expected to be the environment's own, byte for byte, though no
    // limits were passed at registration.
    Rect grow{};
    SqEnvGetGrowRect(&grow);
    EXPECT_EQ(std::memcmp(&(*second)->grow, &grow, sizeof grow), 0);
    EXPECT_EQ((*second)->updateOnSize, 1);
    EXPECT_EQ((*second)->spare, 0u);
    SqRmveWind(doc.ptr());
    // One removal runs the dispose procedure once, for the newer record only; the older record's
    // procedure has not run yet.
    EXPECT_EQ(g_fen, (std::vector<std::string>{"dispose"}));
    EXPECT_EQ(GetWDHandler(doc.ptr()), premier);
    SqRmveWind(doc.ptr());
    SqRmveWind(modal.ptr());
    EXPECT_EQ(NbElementListe(SqGetFenetres()), 0);
}

// The last argument of SqAddWindow is true here, which limits idle time to when the window is in
// front.
TEST_F(ShellWindows, KeysGoToTheFrontWindowAndIdleToTheRegistered)
{
    TestWindow doc;
    ASSERT_NE(doc.ptr(), nullptr);
    SelectWindow(doc.ptr());
    ASSERT_EQ(FrontWindow(), doc.ptr());
    SqAddWindow(doc.ptr(), nullptr, &cle, nullptr, &fermeture, nullptr, &repos, true);
    // Each main step takes one event. The zeroed record has kind 0, a null event, and it is the
    // one that leads to the idle procedure.
    patched().events = {key_event('x', shiftKey, 7), EventRecord{}};
    (void)SqMainStep();
    (void)SqMainStep();
    EXPECT_EQ(g_fen, (std::vector<std::string>{"key x 512", "idle"}));
    {
        /* Front-only: no idle time while another window is in front. */
        TestWindow other;
        // The second window exists only in this block. With it in front the step adds nothing, so
        // the trace keeps its two lines.
        SelectWindow(other.ptr());
        ASSERT_EQ(FrontWindow(), other.ptr());
        (void)SqMainStep();
        EXPECT_EQ(g_fen.size(), 2u);
    }
    // The record goes while its window still exists; doc is destroyed only when the test returns.
    SqRmveWind(doc.ptr());
}

/* The Window Manager's port, which covers the screen, set to a screen of
 * the test's size for the scope. */
struct ScreenOfSize {
    // GetWMgrPort gives the Window Manager's own port and not a copy, so the change is seen by
    // everything that reads the screen's size through it. The old rectangle is saved before it is
    // overwritten.
    ScreenOfSize(SInt16 height, SInt16 width)
    {
        GetWMgrPort(&port);
        saved = port->portRect;
        port->portRect = Rect{0, 0, height, width};
    }
    // Restoring in the destructor also covers a test that returns early from a failed assertion.
    ~ScreenOfSize() { port->portRect = saved; }
    GrafPtr port = nullptr;
    Rect saved{};
};

// Rectangles are written top, left, bottom, right. A rectangle that fits is left alone; one that
// sticks out is moved with its size kept where possible, and cut where it is not. {0, 0, 100, 100}
// moves down 41 and right 3 to {41, 3, 141, 103}, still 100 by 100.
TEST_F(ShellWindows, FittingARectangleKeepsItOnTheScreen)
{
    ScreenOfSize screen(600, 800);
    // SqEnvironInit takes the menu bar's height from this low-memory global. The global can be put
    // back at once because the environment keeps its own copy, which is why the height still reads
    // 20 below.
    const SInt16 bar = MBarHeight;
    MBarHeight = 20;
    SqEnvironInit();
    MBarHeight = bar;
    EXPECT_EQ(SqEnvGetMainScreenPort(), screen.port);
    EXPECT_EQ(SqEnvGetMenuBarHeight(), 20);
    Rect grow{};
    SqEnvGetGrowRect(&grow);
    EXPECT_EQ(grow.top, 180);
    EXPECT_EQ(grow.left, 310);
    EXPECT_EQ(grow.bottom, 580) << "the screen's bottom less the menu bar";
    EXPECT_EQ(grow.right, 800);
    struct Case {
        Rect in, out;
    };
    /* minTop 21 + 20 = 41, minLeft 3, maxBottom 597, maxRight 797. */
    const Case cases[] = {
        {{100, 100, 300, 400}, {100, 100, 300, 400}},
        {{0, 0, 100, 100}, {41, 3, 141, 103}},
        {{700, 900, 800, 1000}, {577, 777, 597, 797}}, /* wholly below and right: moved up, then cut */
        {{50, 10, 1000, 200}, {50, 10, 597, 200}},     /* too tall: cut */
        {{30, -50, 900, 2000}, {41, 3, 597, 797}},     /* both: cut, moved, cut again to stay on screen */
    };
    for (const Case &c : cases) {
        Rect r = c.in;
        // The rectangle is changed in place, so a copy is passed and the input remains available
        // for the failure messages.
        SqResizeWithinBoundsRect(&r);
        EXPECT_EQ(r.top, c.out.top) << c.in.top << "," << c.in.left;
        EXPECT_EQ(r.left, c.out.left) << c.in.top << "," << c.in.left;
        EXPECT_EQ(r.bottom, c.out.bottom) << c.in.top << "," << c.in.left;
        EXPECT_EQ(r.right, c.out.right) << c.in.top << "," << c.in.left;
    }
}

/* System 6 answers SysEnvirons with a version below 7.0: the start-up
 * refuses it. */
OSErr systeme_6(SInt16 version, SysEnvRec *r)
{
    *r = SysEnvRec{};
    // The call succeeds and echoes the version asked for, so a refusal can rest only on the system
    // version, not on an error.
    r->environsVersion = version;
    // The digits are packed one to a half-byte: 0x0607 reads as 6.0.7 and compares below 0x0700.
    r->systemVersion = 0x0607;
    r->machineType = 3;
    return noErr;
}

// The environment is set up twice: first with the emulation's own answer, then with the
// SysEnvirons trap replaced. The second set-up must overwrite the first one's verdict.
TEST_F(ShellWindows, TheEnvironmentNeedsSystemSeven)
{
    SqEnvironInit();
    EXPECT_TRUE(SqEnvCorrect()) << "the emulation answers System 7";
    EXPECT_EQ(SqEnvAppearanceVersion(), 0) << "no Gestalt 'appr': the classic paths";
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&systeme_6), 0x090, kOSTrapType);
    SqEnvironInit();
    EXPECT_FALSE(SqEnvCorrect());
    EXPECT_TRUE(SqEnvMacSmall());
}

/* ---- Window references ------------------------------------------------------ */

class ShellWindowRefs : public ShellTest {};

// The high bits choose the class and the low bits the variant. In class 0x1000 the classic
// definition starts at 4; bit 4 makes it 0, bit 2 makes it 12, and both make it 8. Class 0x2000
// gives the same four plus 2048. Bit 16 outweighs the others: 0x2000 with 16 and 6 gives 5, as
// 0x1000 with 16 does, and 48 gives the same as 16 alone. An unknown class, or two classes at
// once, gives -1.
TEST_F(ShellWindowRefs, TheClassAndBitsChooseTheDefinition)
{
    struct Case {
        UInt32 attributes;
        SInt16 classic, theme;
    };
    const Case cases[] = {
        {0x1000, 4, 1024},          {0x1000 | 4, 0, 1025},      {0x1000 | 2, 12, 1030},
        {0x1000 | 6, 8, 1031},      {0x4000 | 6, 8, 1031},      {0x2000, 2052, 1057},
        {0x2000 | 4, 2048, 1059},   {0x2000 | 2, 2060, 1069},   {0x2000 | 6, 2056, 1071},
        {0x1000 | 16, 5, 1043},     {0x2000 | 16 | 6, 5, 1043}, {0x0000 | 16, 1, 1042},
        {0x0000 | 32, 3, 1041},     {0x0000 | 48, 1, 1042},     {0x0000, 2, 1040},
        {0x8000, -1, -1},           {0x3000, -1, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SqWindowDefinition(c.attributes, false), c.classic) << std::hex << c.attributes;
        EXPECT_EQ(SqWindowDefinition(c.attributes, true), c.theme) << std::hex << c.attributes;
    }
    EXPECT_EQ(SqWindowDefinition(0x1000 | 6, true) & 15, 7) << "with Appearance, 1031 is handed over as 7";
}

// The two refusals have their own codes: -1 for attributes with no definition, -3 for a place in
// the window order that the class does not allow.
TEST_F(ShellWindowRefs, RefusalsComeBeforeAnyWindowIsMade)
{
    TestWindow doc;
    ASSERT_NE(doc.ptr(), nullptr);
    SelectWindow(doc.ptr());
    const Rect r{40, 40, 200, 300};
    // The result starts as a real window, so finding nil after the first call shows that the
    // refusal wrote it.
    WindowPtr w = doc.ptr();
    // The window to go behind is -1, the Window Manager's value for in front of all others. The
    // place is therefore acceptable, and the refusal comes from the attributes alone.
    EXPECT_EQ(NewWindowReference(&w, &r, P("X"), true, 0x8000, reinterpret_cast<WindowPtr>(-1), 0, nullptr), -1);
    EXPECT_EQ(w, nullptr) << "the result is nil first";
    EXPECT_EQ(NewWindowReference(&w, &r, P("X"), true, 0x2000, nullptr, 0, nullptr), -3)
        << "a floating window cannot go behind a showing window";
    EXPECT_EQ(NewWindowReference(&w, &r, P("X"), true, 0x2000, doc.ptr(), 0, nullptr), -3)
        << "nor behind a window that does not float";
    EXPECT_EQ(NewWindowReference(&w, &r, P("X"), true, 0x0000, nullptr, 0, nullptr), -3)
        << "a dialog-like window goes in front only";
    EXPECT_EQ(w, nullptr);
    EXPECT_TRUE(take_messages().empty()) << "-1 comes with no message";
}

// The variant is the dialog's window definition: 1, 3 and 5 are the dialog box forms dBoxProc,
// altDBoxProc and movableDBoxProc, which count as modal, while 0, 2 and 4 do not.
TEST_F(ShellWindowRefs, ModalityFollowsKindAndVariant)
{
    const bool modal[] = {false, true, false, true, false, true};
    for (SInt16 variant = 0; variant < 6; variant++) {
        TestDialog d(variant, {statText});
        ASSERT_NE(d.ptr(), nullptr);
        EXPECT_EQ(WindowIsModal(d.ptr()), modal[variant]) << variant;
    }
    TestWindow floating(documentProc);
    ASSERT_NE(floating.ptr(), nullptr);
    // The kind is written straight into the window record, so an ordinary document window stands
    // in for a floating one. It goes back to userKind below, before the window is destroyed.
    reinterpret_cast<WindowPeek>(floating.ptr())->windowKind = kSqFloatingKind;
    EXPECT_FALSE(WindowIsModal(floating.ptr()));
    EXPECT_TRUE(IsFloating(floating.ptr()));
    reinterpret_cast<WindowPeek>(floating.ptr())->windowKind = userKind;
}

/* ---- Version, environment, fonts ---------------------------------------------- */

class ShellVersion : public ShellTest {
protected:
    // The test's file is closed before the version is read again; in the other order the read
    // would find the test's own resource and leave its region and characters in the globals. A
    // test that opened no file has file_ at 0 and closes nothing.
    void TearDown() override
    {
        if (file_ > 0)
            CloseResFile(file_);
        SqReadVersion();
        ShellTest::TearDown();
    }
    /* A resource file of the test on top of the chain, holding 'vers' 1
     * with that region code (or none at all when region is negative). */
    void version_on_top(int region)
    {
        // The counter is static because each test gets a fresh fixture object; a member would
        // restart and give two tests the same file name.
        const std::string nom = "Shell" + std::to_string(++count_);
        FSSpec spec{};
        (void)FSMakeFSSpec(0, 0, P(nom), &spec);
        FSpCreateResFile(&spec, 0x3F3F3F3F, 0x3F3F3F3F, 0);
        ASSERT_EQ(ResError(), noErr);
        file_ = FSpOpenResFile(&spec, fsRdWrPerm);
        ASSERT_GT(file_, 0);
        if (region >= 0) {
            Handle h = NewHandle(8);
            // The bytes are the version number, the stage 0x60, the prerelease number, the region
            // with its high byte first, and two strings of length zero. Region 14 is stored as 0,
            // 14.
            const UInt8 v[8] = {2, 0x40, 0x60, 0, static_cast<UInt8>(region >> 8), static_cast<UInt8>(region), 0, 0};
            std::memcpy(*h, v, 8);
            // The resource goes into the current file, which is the one just opened. From here the
            // handle belongs to the Resource Manager, so it is not disposed of here.
            AddResource(h, 0x76657273, 1, P(""));
            ASSERT_EQ(ResError(), noErr);
        }
        // Resource searches start at the current file, so this version 1 is found before the
        // shipped one.
        UseResFile(file_);
    }
    SInt16 file_ = 0;
    static inline int count_ = 0;
};

// The characters 201 and 165 are the ellipsis and the bullet in the Mac Roman set, and stage 128
// is 0x80, a final release.
TEST_F(ShellVersion, TheShippedResourcesGiveTheReleaseAndTheBuild)
{
    SqReadVersion();
    EXPECT_EQ(g_stage, 128);
    EXPECT_EQ(g_countryCode, 0);
    EXPECT_EQ(g_ellipses, 201);
    EXPECT_EQ(g_bullet, 165);
    SqReadLorvoVersion();
    EXPECT_EQ(from_p(g_versionLorvo), "2.4");
    EXPECT_EQ(from_p(g_lorvo), "Lorvo 11/25/2000");
    EXPECT_TRUE(take_messages().empty());
    Handle vers = GetResource(0x76657273, 1);
    ASSERT_NE(vers, nullptr);
    const auto *v = reinterpret_cast<const UInt8 *>(*vers);
    // The short version string follows six bytes of numbers, so it starts at offset 6, as a length
    // byte and its text.
    EXPECT_EQ(from_p(v + 6), "2.4");
}

TEST_F(ShellVersion, RegionFourteenSelectsItsEllipsisBulletAndFonts)
{
    version_on_top(14);
    SqReadVersion();
    EXPECT_EQ(g_stage, 0x60);
    EXPECT_EQ(g_countryCode, 14);
    EXPECT_EQ(g_ellipses, 255);
    EXPECT_EQ(g_bullet, 19);
    // DiInit comes after the version is read, since the fonts it picks depend on the region found
    // there. Region 14 gets font 0, the system font, at 12 points, where other regions get 9.
    DiInit();
    EXPECT_EQ(DiGetSmallFontID(), 0);
    EXPECT_EQ(DiGetSmallFontSize(), 12);
    EXPECT_EQ(DiGetListFontSize(), 12);
}

TEST_F(ShellVersion, OtherRegionsKeepTheRomanCharactersAndSmallFonts)
{
    version_on_top(3);
    SqReadVersion();
    EXPECT_EQ(g_countryCode, 3);
    EXPECT_EQ(g_ellipses, 201);
    EXPECT_EQ(g_bullet, 165);
    DiInit();
    SInt16 monaco = 0;
    // GetFNum answers 0 for a font that is not installed; the expected font is then 1, the
    // application font.
    GetFNum(P("Monaco"), &monaco);
    EXPECT_EQ(DiGetSmallFontID(), monaco ? monaco : 1);
    EXPECT_EQ(DiGetSmallFontSize(), 9);
    EXPECT_EQ(DiGetListFontID(), 0);
}

/* The Resource Manager as it answers when 'vers' 1 is missing: nil for
 * that resource, the real answer for every other. */
Handle sans_version(ResType type, SInt16 id)
{
    if (type == 0x76657273)
        return nullptr;
    using Proc = Handle (*)(ResType, SInt16);
    // The built-in entry is called straight from the table. Calling GetResource instead would come
    // back to this procedure, which has taken its place.
    return reinterpret_cast<Proc>(lg_toolbox_base_traptable[0xA9A0 & 0x3FF])(type, id);
}

// Without the resource the stage and region fall to 0, but the ellipsis is still set to its Roman
// value and not left at 0.
TEST_F(ShellVersion, AMissingVersionResourceIsReportedWithTwoBlanks)
{
    NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&sans_version), 0xA9A0 & 0x3FF, kToolboxTrapType);
    SqReadVersion();
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"### Sq Version:resource  vers id 1==NULL"}));
    EXPECT_EQ(g_stage, 0);
    EXPECT_EQ(g_countryCode, 0);
    EXPECT_EQ(g_ellipses, 201);
}

/* ---- The shell's alert ------------------------------------------------------ */

class ShellAlert : public ShellTest {};

// The bars separate ParamText's four parameters, of which only the first is filled. The recorded
// calls show just the alert's number, so the test also checks that the alert and its item list
// exist under it.
TEST_F(ShellAlert, TheTextGoesToTheFirstParameterOfAlert1024)
{
    SqAlert(P("Lorvo needs 7.0 System or greater."));
    EXPECT_EQ(patched().calls,
              (std::vector<std::string>{"ParamText Lorvo needs 7.0 System or greater.|||", "Alert 1024"}));
    Handle alrt = GetResource(0x414C5254, 1024);
    ASSERT_NE(alrt, nullptr);
    Handle ditl = GetResource(0x4449544C, 1024);
    ASSERT_NE(ditl, nullptr);
}

// The arguments are the string list and two indexes, and the strings are joined by a carriage
// return. A "%s" in a string is passed on as it stands.
TEST_F(ShellAlert, TwoStringsOfAListAreJoinedAndCutToFit)
{
    SqResAlert(2, 1, 3);
    ASSERT_EQ(patched().params.size(), 1u);
    EXPECT_EQ(patched().params[0], "Hide Toolbox\rNew Window Copy Of %s");
    SqResAlert(2, 20, 20);
    ASSERT_EQ(patched().params.size(), 2u);
    Str255 vingt;
    GetIndString(vingt, 2, 20);
    const std::string t = from_p(vingt);
    // This length makes the cut certain: two strings of at least 129 characters and the return
    // between them come to 259 or more, over the 255 that a Pascal string holds.
    ASSERT_GT(t.size(), 128u);
    EXPECT_EQ(patched().params[1], (t + "\r" + t).substr(0, 255));
}

} // namespace
