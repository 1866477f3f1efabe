/* The editor's menus without a display: the quit sequence on a faked
 * clock, the Debug menu's switches, the File and Edit menus' adjusting,
 * the hosts' menu, the cursor's wait reasons, and the dialog conventions'
 * nesting and number lists. */
#include "tests/shell/fake_neighbours.h"
#include "tests/shell/shell_test_support.h"

#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/connexion.h"
#include "editor/shell/cursor.h"
#include "editor/shell/debug.h"
#include "editor/shell/infowin.h"
#include "editor/model/typeobjet.h"
#include "editor/shell/menus.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq_conventions.h"
#include "editor/shell/sq_internal.h"

#include <mac/Events.h>
#include <mac/Files.h>
#include <mac/Folders.h>
#include <mac/LowMem.h>
#include <mac/Memory.h>
#include <mac/Menus.h>
#include <mac/Resources.h>
#include <mac/TextUtils.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace lorvo_test;

/* Item 0 is the menu itself. */
bool IsMenuItemEnabled(MenuHandle m, SInt16 item)
{
    return ((**m).enableFlags >> item) & 1;
}

/* ---- A faked clock ------------------------------------------------------ */

UInt32 g_ticks = 0;
constexpr UInt32 kEpoch = 3000000000u;

UInt32 fake_tickcount()
{
    LMSetTicks(g_ticks);
    LMSetTime(kEpoch + g_ticks / 60);
    return g_ticks;
}

/* Called by the faked wait once the clock passes a tick count. */
UInt32 g_alarm = 0;
void (*g_on_alarm)() = nullptr;

/* A wait of the event loop lets the clock run for its sleep (a tenth of a
 * second at least, so that a busy loop still sees time pass). */
Boolean sleeping_waitnextevent(EventMask, EventRecord *e, UInt32 sleep, RgnHandle)
{
    g_ticks += sleep > 6 ? sleep : 6;
    if (g_on_alarm && g_ticks >= g_alarm) {
        g_on_alarm();
        g_on_alarm = nullptr;
    }
    *e = EventRecord{};
    patched().sleeps.push_back(sleep);
    return false;
}

class Quit : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        neighbours() = Neighbours{};
        g_ticks = 600;
        g_on_alarm = nullptr;
        g_attenteAvantDeQuitter = 0;
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&fake_tickcount), 0xA975 & 0x3FF, kToolboxTrapType);
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&sleeping_waitnextevent), 0xA860 & 0x3FF,
                        kToolboxTrapType);
        SqAddBackground2(&MnFinProgramme, 0, "Menu");
    }
    void TearDown() override
    {
        g_attenteAvantDeQuitter = 0;
        ShellTest::TearDown();
    }

    /* The main loop, as the program runs it, until the quit sequence ends
     * it; the seconds it took on the faked clock. */
    double run_until_end()
    {
        const UInt32 start = g_ticks;
        SqMain();
        return (g_ticks - start) / 60.0;
    }
};

TEST_F(Quit, APeerThatNeverAnswersStillEndsTheLoopWithin18Seconds)
{
    neighbours().plein = true;
    neighbours().termine = false;
    MnQuitter();
    EXPECT_TRUE(MnAreDisable());
    const double seconds = run_until_end();
    EXPECT_LE(seconds, 18.5);
    EXPECT_GE(seconds, 17.5) << "each of the three waits lasts its 6 seconds";
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"# VEKO Stopped", "# Connection Aborted",
                                                         "###################", "# Endind problems #",
                                                         "###################"}));
    EXPECT_EQ(neighbours().calls, (std::vector<std::string>{"RmClose", "RmAbort"}));
}

TEST_F(Quit, ADrainedQueueAndAClosedLinkEndAtOnceAndSilently)
{
    neighbours().plein = false;
    neighbours().termine = true;
    MnQuitter();
    EXPECT_LE(run_until_end(), 1.0);
    EXPECT_EQ(take_messages(), std::vector<std::string>{});
    EXPECT_EQ(neighbours().calls, (std::vector<std::string>{"RmClose"}));
    EXPECT_FALSE(MnAreDisable());
}

TEST_F(Quit, TheLinksWaitCountsFromTheStartWhenTheQueueDrainedInTime)
{
    /* The queue drains after 4 seconds; the link then has until 6 seconds
     * after the start, not after the drain, before it is aborted. */
    neighbours().plein = true;
    g_alarm = g_ticks + 4 * 60;
    g_on_alarm = [] { neighbours().plein = false; };
    MnQuitter();
    const double seconds = run_until_end();
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"# Connection Aborted", "###################",
                                                         "# Endind problems #", "###################"}))
        << "no VEKO Stopped: the queue drained";
    EXPECT_GE(seconds, 11.5);
    EXPECT_LE(seconds, 12.5);
}

TEST_F(Quit, TheDebugWaitHoldsTheEndFor600Ticks)
{
    neighbours().termine = true;
    g_attenteAvantDeQuitter = 1;
    MnQuitter();
    const double seconds = run_until_end();
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"Waiting 10 seconds"}));
    EXPECT_GE(seconds, 10.0);
    EXPECT_LE(seconds, 11.5);
    EXPECT_GE(std::count(patched().sleeps.begin(), patched().sleeps.end(), 160u), 1)
        << "the wait polls the events with a sleep of 160";
}

/* The object-type dialog puts two pop-up menus of its own in the menu
 * list; the end of the quit sequence closes the dialog, forgetting its
 * edits, and takes them out. */
TEST_F(Quit, TheEndTakesTheTypeDialogAndItsPopUpMenusAway)
{
    neighbours().termine = true;
    TypeObjet *type = CfCreerTypeObjetNC(kCfNoeud, 1, 12, 0, 1, 0, 0, 0, 0, 2, 2, 2, 2);
    ASSERT_NE(type, nullptr);
    CfSetNomExterneType(type, P("Place"));
    CfSetTaille(type, Point{40, 60});
    OiInfo(type);
    ASSERT_NE(OiGetDialog(), nullptr);
    EXPECT_NE(GetMenuHandle(132), nullptr) << "the font pop-up";
    EXPECT_NE(GetMenuHandle(133), nullptr) << "the size pop-up";
    SqSetDIText(OiGetDialog(), 6, P("Renamed"));
    MnQuitter();
    EXPECT_LE(run_until_end(), 1.0);
    EXPECT_EQ(OiGetDialog(), nullptr);
    EXPECT_EQ(GetMenuHandle(132), nullptr);
    EXPECT_EQ(GetMenuHandle(133), nullptr);
    Str255 name;
    CfGetNomExterneType(name, type);
    EXPECT_EQ(from_p(name), "Place") << "the edits are forgotten";
    /* The module can still open its dialog afterwards. */
    OiInfo(type);
    EXPECT_NE(OiGetDialog(), nullptr);
    EXPECT_NE(GetMenuHandle(132), nullptr);
    OiTerminate();
    EXPECT_EQ(OiGetDialog(), nullptr);
    CfDelTypeObjet(type);
}

/* ---- The Debug menu ------------------------------------------------------ */

class DebugMenu : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        neighbours() = Neighbours{};
        gTraceVEKO_IN = gTraceVEKO_OUT = gDebugFormalism = g_OffScreenAvailable = g_attenteAvantDeQuitter = 0;
        g_DialogIsOn = 0;
        MnInitEnd();
        menu_ = GetMenuHandle(1008);
    }
    void TearDown() override
    {
        gTraceVEKO_IN = gTraceVEKO_OUT = gDebugFormalism = g_OffScreenAvailable = g_attenteAvantDeQuitter = 0;
        ShellTest::TearDown();
    }
    bool checked(SInt16 item)
    {
        CharParameter mark = 0;
        GetItemMark(menu_, item, &mark);
        return mark != 0;
    }
    MenuHandle menu_ = nullptr;
};

TEST_F(DebugMenu, ItemsSwitchTheTracesAndTheAdjustChecksThem)
{
    ASSERT_NE(menu_, nullptr);
    TxKeyProc cle = nullptr;
    UInt8 filtre = 9, drapeau = 9;
    TxGetKey(&cle, &filtre, &drapeau);
    EXPECT_NE(cle, nullptr) << "the console's Enter goes to the command line";
    EXPECT_EQ(filtre, 0);
    EXPECT_EQ(drapeau, 1);
    struct Switch {
        SInt16 item;
        UInt8 *flag;
    } switches[] = {{8, &gTraceVEKO_IN}, {9, &gTraceVEKO_OUT}, {10, &gDebugFormalism},
                    {14, &g_OffScreenAvailable}, {17, &g_attenteAvantDeQuitter}};
    for (const Switch &s : switches) {
        SCOPED_TRACE(s.item);
        /* Through the menu registry, as a menu choice reaches it. */
        EventRecord e{};
        ASSERT_TRUE(SqDoMenuChoice((1008 << 16) | s.item, &e));
        EXPECT_EQ(*s.flag, 1);
        SqRecalculMenu();
        EXPECT_TRUE(checked(s.item));
        ASSERT_TRUE(SqDoMenuChoice((1008 << 16) | s.item, &e));
        EXPECT_EQ(*s.flag, 0);
        SqRecalculMenu();
        EXPECT_FALSE(checked(s.item));
    }
    /* Without a sheet the descriptions are disabled; a dialog disables all. */
    SqRecalculMenu();
    EXPECT_FALSE(IsMenuItemEnabled(menu_, 1));
    EXPECT_TRUE(IsMenuItemEnabled(menu_, 0));
    g_DialogIsOn = 1;
    SqRecalculMenu();
    EXPECT_FALSE(IsMenuItemEnabled(menu_, 0));
    g_DialogIsOn = 0;
}

TEST_F(DebugMenu, ASeparatorIsReportedAndTheHierarchicalItemTurnsTheOutputTraceOn)
{
    EventRecord e{};
    ASSERT_TRUE(SqDoMenuChoice((1008 << 16) | 4, &e));
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"### Do MenuDebug:default"}));
    ASSERT_TRUE(SqDoMenuChoice((1008 << 16) | 3, &e));
    EXPECT_EQ(gTraceVEKO_OUT, 1);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"Envoyer la commande ci-dessous", "DF(-2,1,1)"}));
}

TEST_F(DebugMenu, TheConsolesEnterInterpretsTheCurrentLine)
{
    TxKeyProc cle = nullptr;
    TxGetKey(&cle, nullptr, nullptr);
    ASSERT_NE(cle, nullptr);
    (void)take_console();
    console_field_->set_text("first\rPG(-9,1,2,3,4)");
    cle(3, 0, nullptr);
    const std::string console = take_console();
    EXPECT_NE(console.find("Unknown first PG parameter"), std::string::npos)
        << "the line went down the reception chain: " << console;
    EXPECT_EQ(g_CommandFrom, kFromUser);
}

/* ---- The hosts' menu ------------------------------------------------------ */

class HostMenu : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        neighbours() = Neighbours{};
        menu_ = NewMenu(202, P("TCP"));
    }
    void TearDown() override
    {
        remove_hosts();
        DisposeMenu(menu_);
        ShellTest::TearDown();
    }
    /* A 'TCP ' 0 in a resource file of the test's own, opened above the
     * program's, whose own list it hides. */
    void hosts(const std::vector<UInt8> &bytes)
    {
        remove_hosts();
        SInt16 v = 0;
        SInt32 d = 0;
        ASSERT_EQ(FindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &v, &d), noErr);
        (void)FSMakeFSSpec(v, d, P("hosts under test"), &spec_);
        (void)FSpDelete(&spec_);
        saved_ = CurResFile();
        FSpCreateResFile(&spec_, 0x3F3F3F3F, 0x3F3F3F3F, -1);
        ASSERT_EQ(ResError(), noErr);
        file_ = FSpOpenResFile(&spec_, fsRdWrPerm);
        ASSERT_GT(file_, 0);
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        if (!bytes.empty())
            std::memcpy(*h, bytes.data(), bytes.size());
        AddResource(h, 0x54435020, 0, P(""));
        ASSERT_EQ(ResError(), noErr);
    }
    void remove_hosts()
    {
        if (file_) {
            CloseResFile(file_);
            UseResFile(saved_);
            (void)FSpDelete(&spec_);
            file_ = 0;
        }
    }
    static std::vector<UInt8> entry(const std::string &name, UInt32 address)
    {
        std::vector<UInt8> b{static_cast<UInt8>(name.size())};
        b.insert(b.end(), name.begin(), name.end());
        for (int s = 24; s >= 0; s -= 8)
            b.push_back(static_cast<UInt8>(address >> s));
        return b;
    }
    std::vector<std::string> items()
    {
        std::vector<std::string> out;
        for (SInt16 i = 1; i <= CountMenuItems(menu_); ++i) {
            Str255 t;
            GetMenuItemText(menu_, i, t);
            out.push_back(from_p(t));
        }
        return out;
    }
    MenuHandle menu_ = nullptr;
    SInt16 file_ = 0;
    SInt16 saved_ = 0;
    FSSpec spec_{};
};

TEST_F(HostMenu, TheShippedListReachesThisMachine)
{
    MAAddTcpHosts(menu_);
    EXPECT_EQ(items(), (std::vector<std::string>{"localhost"}));
    EXPECT_EQ(MAGetTcpHost(1), 0x7F000001u);
}

TEST_F(HostMenu, TwelveEntriesGiveTenItemsAndTheFirstOpensItsAddress)
{
    std::vector<UInt8> b{0, 12};
    std::vector<std::string> expected;
    for (int i = 1; i <= 12; ++i) {
        const std::string name = "host" + std::to_string(i);
        const std::vector<UInt8> e = entry(name, i == 1 ? 0x7F000001u : 0x0A000000u + static_cast<UInt32>(i));
        b.insert(b.end(), e.begin(), e.end());
        if (i <= 10)
            expected.push_back(name);
    }
    hosts(b);
    MAAddTcpHosts(menu_);
    EXPECT_EQ(items(), expected);
    EXPECT_EQ(MAGetTcpHost(10), 0x0A00000Au);
    EXPECT_EQ(MAGetTcpHost(11), 0u);
    EventRecord e{};
    e.modifiers = optionKey;
    MADoMenuTcp(1, &e);
    EXPECT_EQ(neighbours().calls, (std::vector<std::string>{"RmOpen " + std::to_string(0x7F000001u) + " 1"}));
}

TEST_F(HostMenu, AShortOrDamagedListGivesTheWholeEntriesItHolds)
{
    struct Case {
        const char *what;
        std::vector<UInt8> bytes;
        std::vector<std::string> items;
    };
    std::vector<UInt8> two{0, 5};
    for (const char *n : {"a", "bb"}) {
        const std::vector<UInt8> e = entry(n, 0x7F000001u);
        two.insert(two.end(), e.begin(), e.end());
    }
    std::vector<UInt8> cut = two;
    cut.push_back(200); /* a third name longer than what is left */
    cut.push_back('x');
    std::vector<UInt8> short_address = two;
    const std::vector<UInt8> third = entry("c", 1);
    short_address.insert(short_address.end(), third.begin(), third.end() - 2);
    const Case cases[] = {
        {"empty", {}, {}},
        {"count only", {0, 3}, {}},
        {"zero", {0, 0}, {}},
        {"count above the entries", two, {"a", "bb"}},
        {"name past the end", cut, {"a", "bb"}},
        {"address cut", short_address, {"a", "bb"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        DisposeMenu(menu_);
        menu_ = NewMenu(202, P("TCP"));
        hosts(c.bytes);
        MAAddTcpHosts(menu_);
        EXPECT_EQ(items(), c.items);
        EXPECT_EQ(MAGetTcpHost(static_cast<SInt16>(c.items.size() + 1)), 0u);
    }
}

/* ---- Wait reasons of the cursor ------------------------------------------- */

std::vector<std::string> g_cursors;

void recording_initcursor()
{
    g_cursors.push_back("InitCursor");
}

void recording_setcursor(const Cursor *c)
{
    g_cursors.push_back("SetCursor " + std::to_string(c->hotSpot.v) + "," + std::to_string(c->hotSpot.h));
}

class CursorWaits : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        g_cursors.clear();
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&recording_initcursor), 0xA850 & 0x3FF, kToolboxTrapType);
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&recording_setcursor), 0xA851 & 0x3FF, kToolboxTrapType);
        CuInit();
    }
};

TEST_F(CursorWaits, ReasonsCountOnceAndEveryEndResetsTheArrow)
{
    CuWait(3);
    CuWait(3);
    EXPECT_EQ(CuGetWaitCount(), 1);
    CuWait(4);
    EXPECT_EQ(CuGetWaitCount(), 2);
    CuEndWait(3);
    EXPECT_EQ(CuGetWaitCount(), 1);
    CuEndWait(7);
    EXPECT_EQ(CuGetWaitCount(), 1) << "a reason never raised changes nothing";
    EXPECT_EQ(g_cursors, (std::vector<std::string>{"InitCursor", "InitCursor"}));
    /* A one-shot cursor asked for while waiting is ignored. */
    CuSetCurseurRapide(1);
    g_cursors.clear();
    (void)CuUpdateCursor();
    EXPECT_TRUE(g_cursors.empty()) << "the task does nothing while a reason is raised";
    CuEndWait(4);
    g_cursors.clear();
    (void)take_console();
    /* The one-shot cursor ('CURS' 200 while a line is read) is shown
     * once, then forgotten. */
    CursHandle lecture = GetCursor(200);
    ASSERT_NE(lecture, nullptr);
    const std::string montre =
        "SetCursor " + std::to_string((**lecture).hotSpot.v) + "," + std::to_string((**lecture).hotSpot.h);
    CuSetCurseurRapide(1);
    (void)CuUpdateCursor();
    EXPECT_EQ(take_messages(), std::vector<std::string>{});
    (void)CuUpdateCursor();
    EXPECT_EQ(take_messages(), std::vector<std::string>{});
    EXPECT_EQ(g_cursors, (std::vector<std::string>{montre, "InitCursor"})) << "then, no window under the mouse: the arrow";
}

/* Every cursor the editor names without a type of the formalism choosing
 * it is shipped: the one-shot cursors of reading (200) and sending (201)
 * lines, the creation cursor a type falls back to (209), the selector's
 * (290), the text tool's (291) and the bend point's (293). Each shows
 * without a message, its hot spot inside its 16 by 16 square. */
TEST_F(CursorWaits, TheEditorsOwnCursorsAreShipped)
{
    for (SInt16 id : {200, 201, 209, 290, 291, 293}) {
        SCOPED_TRACE(id);
        CursHandle h = GetCursor(id);
        ASSERT_NE(h, nullptr);
        /* The resource as stored: image, mask, then the hot spot, big-endian. */
        ASSERT_EQ(GetHandleSize(reinterpret_cast<Handle>(h)), 68);
        const auto *octets = reinterpret_cast<const UInt8 *>(*h);
        const int v = octets[64] << 8 | octets[65], hz = octets[66] << 8 | octets[67];
        EXPECT_TRUE(v < 16 && hz < 16) << v << "," << hz;
        bool image = false;
        for (UInt16 row : (**h).data)
            image = image || row != 0;
        EXPECT_TRUE(image) << "an image to see";
        g_cursors.clear();
        CuSetCursor(id);
        EXPECT_EQ(take_messages(), std::vector<std::string>{});
        EXPECT_EQ(g_cursors.size(), 1u);
    }
    /* A type's creation cursor that is not shipped falls back to 209. */
    EXPECT_EQ(CfDetermineCursor(kCfNoeud, 30, 0, 0, 0, 0), 209);
    EXPECT_EQ(take_messages(), std::vector<std::string>{});
}

TEST_F(CursorWaits, ACursorIsReadOnceAndKept)
{
    /* The record of 'CURS' 1 as the resource gives it. */
    CursHandle ibeam = GetCursor(1);
    ASSERT_NE(ibeam, nullptr);
    const std::string expected =
        "SetCursor " + std::to_string((**ibeam).hotSpot.v) + "," + std::to_string((**ibeam).hotSpot.h);
    CuSetCursor(1);
    CuSetCursor(1);
    EXPECT_EQ(g_cursors, (std::vector<std::string>{expected, expected}));
    EXPECT_EQ(take_messages(), std::vector<std::string>{});
    /* A busy cursor is left alone. */
    LMSetCrsrBusy(1);
    CuSetCursor(1);
    LMSetCrsrBusy(0);
    EXPECT_EQ(g_cursors.size(), 2u);
}

TEST_F(CursorWaits, AMissingCursorIsReported)
{
    CuSetCursor(4242);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"### Cu SetCursor:cursID not found"}));
    EXPECT_TRUE(g_cursors.empty());
}

/* ---- Dialog conventions ------------------------------------------------- */

std::vector<std::string> g_hook;

Boolean recording_hook(Boolean on)
{
    g_hook.push_back(on ? "on" : "off");
    return on;
}

class Conventions : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        g_hook.clear();
        g_countBeginDialog = 0;
        g_DialogIsOn = 0;
    }
    void TearDown() override
    {
        SqSetAdjustMenuForDialog(nullptr);
        g_countBeginDialog = 0;
        g_DialogIsOn = 0;
        ShellTest::TearDown();
    }
};

TEST_F(Conventions, OnlyTheOutermostDialogChangesTheMenus)
{
    SqSetAdjustMenuForDialog(&recording_hook);
    SqBeginDialog(2);
    SqBeginDialog(4);
    SqEndDialog();
    EXPECT_EQ(g_hook, (std::vector<std::string>{"on"}));
    SqEndDialog();
    EXPECT_EQ(g_hook, (std::vector<std::string>{"on", "off"}));
    SqBeginDialog(1);
    SqEndDialog();
    EXPECT_EQ(g_hook, (std::vector<std::string>{"on", "off", "off"})) << "false at every end";
    SqEndDialog();
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"SqEndDialog g_countBeginDialog = -1"}));
}

TEST_F(Conventions, TheAppleMenuIsDisabledWhileADialogIsUp)
{
    MenuHandle apple = NewMenu(1001, P("A"));
    AppendMenu(apple, P("About"));
    InsertMenu(apple, 0);
    SqSetAdjustMenuForDialog(&MnAdjustMenuForDialog);
    SqBeginDialog(2);
    EXPECT_EQ(g_DialogIsOn, 1);
    EXPECT_FALSE(IsMenuItemEnabled(apple, 0));
    SqEndDialog();
    EXPECT_EQ(g_DialogIsOn, 0);
    EXPECT_TRUE(IsMenuItemEnabled(apple, 0));
    DeleteMenu(1001);
    DisposeMenu(apple);
    SqBeginDialog(2);
    EXPECT_EQ(take_messages(),
              (std::vector<std::string>{"### MnAdjustMenuForDialog:activeModal menu ABOUT_ID == NULL"}));
    SqEndDialog();
}

TEST_F(Conventions, NumberListsAnswerWithinTheirCount)
{
    SInt16 v = -1;
    GetIndShort(&v, 131, 1);
    EXPECT_EQ(v, 2002);
    GetIndShort(&v, 131, 2);
    EXPECT_EQ(v, 7001);
    GetIndShort(&v, 131, 3);
    EXPECT_EQ(v, 0);
    GetIndShort(&v, 4242, 1);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"### GetIndShort:shortList==NULL"}));
}

} // namespace

namespace {

using namespace lorvo_test;

TEST_F(Conventions, ANameTooLongForItsTextIsCutToFit)
{
    Str255 modele;
    GetIndString(modele, 2, 3);
    ASSERT_EQ(from_p(modele), "New Window Copy Of %s");
    const std::string nom = std::string(200, 'd') + "." + std::string(54, 's');
    Str255 texte;
    SqRemplaceNom(texte, modele, P(nom));
    const std::string t = from_p(texte);
    EXPECT_EQ(t.size(), 255u);
    EXPECT_EQ(t, "New Window Copy Of " + nom.substr(0, 255 - 19));
    SqRemplaceNom(texte, modele, P("model.root"));
    EXPECT_EQ(from_p(texte), "New Window Copy Of model.root");
    GetIndString(modele, 3, 3);
    SqRemplaceNom(texte, modele, P("Nets"));
    EXPECT_EQ(from_p(texte), "Before Leaving/Closing, Save File Nets\xCA?");
}

TEST_F(Conventions, APopUpNarrowerThanItsMarginShowsTheEllipsisAlone)
{
    TestWindow w;
    SetPort(w.ptr());
    const std::string item = "A long item text";
    const SInt16 entier = StringWidth(P(item));
    const std::string ellipsis(1, static_cast<char>(g_ellipses));
    struct Case {
        SInt16 largeur;
        bool whole;
    };
    for (const Case &c : {Case{-30, false}, Case{0, false}, Case{1, false}, Case{static_cast<SInt16>(entier - 1), false},
                          Case{entier, true}, Case{200, true}}) {
        SCOPED_TRACE(c.largeur);
        P texte(item);
        SqAjustePopUp(texte, c.largeur);
        const std::string t = from_p(texte);
        if (c.whole) {
            EXPECT_EQ(t, item);
        } else {
            ASSERT_FALSE(t.empty());
            EXPECT_EQ(t.back(), ellipsis[0]);
            EXPECT_EQ(item.compare(0, t.size() - 1, t, 0, t.size() - 1), 0) << "a beginning of the text";
            if (c.largeur <= 1) {
                EXPECT_EQ(t, ellipsis) << "nothing fits: the ellipsis alone";
            }
        }
    }
    /* The box itself draws at every width, down to none. */
    MenuHandle m = NewMenu(300, P("P"));
    AppendMenu(m, P(item));
    for (SInt16 largeur : {0, 10, 29, 30, 200}) {
        const Rect r{10, 10, 30, static_cast<SInt16>(10 + largeur)};
        SqGetDrawPopUp(m, 1, &r);
    }
    DisposeMenu(m);
}

} // namespace
