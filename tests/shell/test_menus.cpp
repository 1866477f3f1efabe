/* The editor's menus: the quit sequence on a faked clock with the real
 * connection logged in to a scripted platform on 127.0.0.1, the Debug
 * menu's switches, the File and Edit menus' adjusting, the hosts' menu
 * opening the real connection, the cursor's wait reasons, and the dialog
 * conventions' nesting and number lists. */
#include "tests/protocol/link_tasks.h"
#include "tests/protocol/platform_peer.h"
#include "tests/shell/shell_test_support.h"

#include "editor/model/liste.h"
#include "editor/model/typeobjet.h"
#include "editor/protocol/commande.h"
#include "editor/protocol/connexion.h"
#include "editor/protocol/liaison.h"
#include "editor/protocol/tcp.h"
#include "editor/shell/cursor.h"
#include "editor/shell/debug.h"
#include "editor/shell/infowin.h"
#include "editor/model/typeobjet.h"
#include "editor/shell/menus.h"
#include "editor/shell/prefs.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq.h"
#include "editor/shell/sq_conventions.h"
#include "editor/shell/sq_internal.h"
#include "toolbox/core/mactcp.h"
#include "toolbox/ui/control.h"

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
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <vector>

namespace {

using namespace lorvo_test;

/* Item 0 is the menu itself. */
bool IsMenuItemEnabled(MenuHandle m, SInt16 item)
{
    return ((**m).enableFlags >> item) & 1;
}

/* ---- Resources of the test's own ------------------------------------------ */

/* A resource file of the test's own, opened above the program's, whose
 * resources of the same type and ID it hides; closed and removed at the
 * end of the scope. */
class ResourcesAbove {
public:
    ResourcesAbove() = default;
    ~ResourcesAbove() { remove(); }
    ResourcesAbove(const ResourcesAbove &) = delete;
    ResourcesAbove &operator=(const ResourcesAbove &) = delete;

    /* Adds the resource, making the file first (call it under
     * ASSERT_NO_FATAL_FAILURE). */
    void add(ResType type, SInt16 id, const std::vector<UInt8> &bytes)
    {
        if (!file_) {
            SInt16 v = 0;
            SInt32 d = 0;
            ASSERT_EQ(FindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &v, &d), noErr);
            (void)FSMakeFSSpec(v, d, P("resources under test"), &spec_);
            (void)FSpDelete(&spec_);
            saved_ = CurResFile();
            FSpCreateResFile(&spec_, 0x3F3F3F3F, 0x3F3F3F3F, -1);
            ASSERT_EQ(ResError(), noErr);
            file_ = FSpOpenResFile(&spec_, fsRdWrPerm);
            ASSERT_GT(file_, 0);
        }
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        if (!bytes.empty())
            std::memcpy(*h, bytes.data(), bytes.size());
        AddResource(h, type, id, P(""));
        ASSERT_EQ(ResError(), noErr);
    }
    void remove()
    {
        if (file_) {
            CloseResFile(file_);
            UseResFile(saved_);
            (void)FSpDelete(&spec_);
            file_ = 0;
        }
    }

private:
    SInt16 file_ = 0;
    SInt16 saved_ = 0;
    FSSpec spec_{};
};

constexpr ResType kNombres = 0x4E425223; /* 'NBR#' */
constexpr ResType kHotes = 0x54435020;   /* 'TCP ' */

/* NBR# 131: the platform's port for the first kind, then for the second. */
std::vector<UInt8> ports(UInt16 first, UInt16 second)
{
    return {0, 2, static_cast<UInt8>(first >> 8), static_cast<UInt8>(first), static_cast<UInt8>(second >> 8),
            static_cast<UInt8>(second)};
}

/* ---- A scripted platform ------------------------------------------------- */

/* A peer on 127.0.0.1 that plays the platform's half of the login (the
 * editor's SC heard, SC answered, the editor's OC heard, OC answered),
 * then reads every line while it is let, and notes when the stream
 * ends. */
class ScriptedPlatform {
public:
    ScriptedPlatform() : peer_(4, 4096)
    {
        peer_.serve([this](Conn &c) {
            std::string l;
            if (!c.read_frame(l, 30000))
                return;
            add(l);
            c.send_all(frame("SC(8:platform)"));
            if (!c.read_frame(l))
                return;
            add(l);
            c.send_all(frame("OC(3,7)"));
            while (!stop_) {
                if (!reading) {
                    sleep_ms(1);
                    continue;
                }
                struct pollfd p = {c.fd, POLLIN, 0};
                if (poll(&p, 1, 50) <= 0)
                    continue;
                char b = 0;
                if (recv(c.fd, &b, 1, MSG_PEEK) <= 0) {
                    ended = true;
                    return;
                }
                if (c.read_frame(l))
                    add(l);
            }
        });
    }
    ~ScriptedPlatform()
    {
        stop_ = true;
        peer_.join();
    }
    ScriptedPlatform(const ScriptedPlatform &) = delete;
    ScriptedPlatform &operator=(const ScriptedPlatform &) = delete;

    tcp_port port() const { return peer_.port(); }
    bool accepted() const { return peer_.accepted(); }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> g(lock_);
        return lines_;
    }

    std::atomic<bool> reading{true}; /* false: the peer reads nothing more */
    std::atomic<bool> ended{false};  /* the editor ended the stream */

private:
    void add(const std::string &l)
    {
        std::lock_guard<std::mutex> g(lock_);
        lines_.push_back(l);
    }
    Peer peer_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> lines_;
};

/* The login dialog answered as a user does: the password typed, then
 * Return, as key events the dialog reads from the Event Manager. */
void answer_login(const std::string &password)
{
    /* The dialog's buttons are controls of the standard definitions. */
    static const bool definitions = (lg_control_init(), true);
    (void)definitions;
    for (char c : password)
        patched().events.push_back(key_event(c, 0));
    patched().events.push_back(key_event('\r', 0, 0x24));
}

/* The loop's task, registered as the program registers it, once. */
void task_once(SqTacheProc proc, SInt16 priority, const char *name)
{
    for (SqBackground t : ListeCopieDe<SqBackground>(SqGetTaches()))
        if ((**t).proc == proc)
            return;
    SqAddBackground2(proc, priority, name);
}

/* The output queue's and the reader's tasks until done() or five seconds
 * of the real clock. */
bool pump(const std::function<bool()> &done)
{
    return run_link_tasks(done);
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
std::function<void()> g_on_alarm;

/* A wait of the event loop lets the clock run for its sleep (a tenth of a
 * second at least, so that a busy loop still sees time pass). */
Boolean sleeping_waitnextevent(EventMask, EventRecord *e, UInt32 sleep, RgnHandle)
{
    g_ticks += sleep > 6 ? sleep : 6;
    if (g_on_alarm && g_ticks >= g_alarm) {
        const std::function<void()> alarm = g_on_alarm;
        g_on_alarm = nullptr;
        alarm();
    }
    *e = EventRecord{};
    patched().sleeps.push_back(sleep);
    return false;
}

/* The quit sequence in the main loop, with the real connection, output
 * queue and reader: linked through the real login to a scripted platform,
 * or not linked at all. */
class Quit : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        RmInit();
        UtReset();
        CmInit();
        const unsigned char alice[] = "\005alice";
        std::memcpy(g_nomUtilisateur, alice, sizeof alice);
        g_on_alarm = nullptr;
        g_attenteAvantDeQuitter = 0;
        SqAddBackground2(&MnFinProgramme, 0, "Menu");
    }
    void TearDown() override
    {
        g_on_alarm = nullptr;
        g_attenteAvantDeQuitter = 0;
        RmClose();
        resources_.remove();
        ShellTest::TearDown();
    }

    /* Logs in to the platform through the Platform kind's port and the
     * real login dialog, and waits until the link is open both ways (call
     * it under ASSERT_NO_FATAL_FAILURE). */
    void log_in(ScriptedPlatform &platform)
    {
        ASSERT_NE(platform.port(), 0);
        ASSERT_NO_FATAL_FAILURE(resources_.add(kNombres, 131, ports(platform.port(), platform.port())));
        answer_login("secret");
        ASSERT_TRUE(RmOpen(kLoopback, false)) << take_console();
        task_once(&TCPBackground, 1, "TCP");
        ASSERT_TRUE(pump([] { return UtConnecte() != 0; })) << take_console();
        EXPECT_EQ(platform.lines().size(), 2u) << "SC and OC";
        EXPECT_FALSE(RmIsTerminated());
        (void)take_console();
    }

    /* Lines queued while the platform reads none, until the socket is full
     * and the rest of a frame has waited for 300 ms of passes of the
     * reader (the acknowledgements of what the platform's side holds
     * free some room a little later); then ten lines more that wait in
     * the queue (call it under ASSERT_NO_FATAL_FAILURE). */
    void fill(ScriptedPlatform &platform)
    {
        platform.reading = false;
        const int fd = lg_mactcp_stream_descriptor(TCPGetStream());
        int size = 16384;
        ASSERT_EQ(setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size), 0);
        const std::string line = "LN(" + std::string(200, 'r') + ")";
        const auto t0 = Clock::now();
        auto full_since = t0;
        bool full = false;
        while (!(full && ms_since(full_since) > 300) && ms_since(t0) < 10000) {
            if (!RmPlein()) {
                full = false;
                (void)CaEmettre(nullptr, line.data(), static_cast<SInt32>(line.size()));
            } else if (!full) {
                full = true;
                full_since = Clock::now();
            }
            (void)CmVideFile();
            (void)TCPBackground();
            sleep_ms(1);
        }
        ASSERT_TRUE(full && RmPlein()) << "the socket never filled";
        for (int i = 0; i < 10; ++i)
            (void)CaEmettre(nullptr, line.data(), static_cast<SInt32>(line.size()));
        ASSERT_FALSE(CaFini());
        (void)take_console();
    }

    /* From now on the clock is the test's: it moves only while the loop
     * waits for events. */
    void fake_clock()
    {
        g_ticks = 600;
        /* The time of day follows the same clock from the first look. */
        (void)fake_tickcount();
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&fake_tickcount), 0xA975 & 0x3FF, kToolboxTrapType);
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&sleeping_waitnextevent), 0xA860 & 0x3FF,
                        kToolboxTrapType);
    }

    /* The main loop, as the program runs it, until the quit sequence ends
     * it; the seconds it took on the faked clock. */
    double run_until_end()
    {
        const UInt32 start = g_ticks;
        SqMain();
        return (g_ticks - start) / 60.0;
    }

    ResourcesAbove resources_;
};

TEST_F(Quit, APeerThatNeverReadsStillEndsTheLoopWithin18Seconds)
{
    ScriptedPlatform platform;
    ASSERT_NO_FATAL_FAILURE(log_in(platform));
    ASSERT_NO_FATAL_FAILURE(fill(platform));
    fake_clock();
    MnQuitter();
    EXPECT_TRUE(MnAreDisable());
    const double seconds = run_until_end();
    EXPECT_LE(seconds, 18.0);
    /* The queue's wait gives up after its 6 seconds; closing the link
     * ends it at once, so the link's wait and the abort are not needed.
     * The lines still queued are dropped, and the console says so. */
    EXPECT_GE(seconds, 6.0);
    EXPECT_LE(seconds, 7.0);
    EXPECT_EQ(take_messages(),
              (std::vector<std::string>{"# VEKO Stopped", "# Cm VideFile:no connection, lines dropped: 10"}));
    EXPECT_TRUE(RmIsTerminated());
    EXPECT_EQ(TCPGetStream(), kTCPNoStream) << "the stream is released";
    EXPECT_FALSE(MnAreDisable());
    platform.reading = true;
    EXPECT_TRUE(eventually([&] { return platform.ended.load(); })) << "the platform sees the link end";
}

TEST_F(Quit, ADrainedQueueAndAClosedLinkEndAtOnceAndSilently)
{
    ScriptedPlatform platform;
    ASSERT_NO_FATAL_FAILURE(log_in(platform));
    const std::string line = "LN(last)";
    ASSERT_TRUE(CaEmettre(nullptr, line.data(), static_cast<SInt32>(line.size())));
    fake_clock();
    MnQuitter();
    EXPECT_LE(run_until_end(), 1.0);
    EXPECT_EQ(take_messages(), std::vector<std::string>{});
    EXPECT_TRUE(RmIsTerminated());
    EXPECT_FALSE(MnAreDisable());
    EXPECT_TRUE(eventually([&] { return platform.ended.load(); })) << "the platform sees the link end";
    EXPECT_EQ(platform.lines().back(), line) << "the queue went out before the link was closed";
}

TEST_F(Quit, AQueueThatDrainsWithinItsWaitEndsItSilently)
{
    /* The platform reads again after 4 seconds: the queue drains, and the
     * sequence goes on without the queue's message. */
    ScriptedPlatform platform;
    ASSERT_NO_FATAL_FAILURE(log_in(platform));
    ASSERT_NO_FATAL_FAILURE(fill(platform));
    const std::string last = "LN(last)";
    ASSERT_TRUE(CaEmettre(nullptr, last.data(), static_cast<SInt32>(last.size())));
    fake_clock();
    g_alarm = g_ticks + 4 * 60;
    /* While the clock stands at 4 seconds the loop's tasks run until the
     * platform has taken everything: the network's time, not the loop's. */
    std::vector<std::string> before;
    g_on_alarm = [&platform, &before, this] {
        before = take_messages();
        platform.reading = true;
        (void)pump([] { return CaFini() && !RmPlein(); });
        /* The transport's own notes of a full socket while it catches up. */
        (void)take_console();
    };
    MnQuitter();
    const double seconds = run_until_end();
    EXPECT_EQ(before, std::vector<std::string>{});
    EXPECT_EQ(take_messages(), std::vector<std::string>{}) << "no VEKO Stopped: the queue drained";
    EXPECT_GE(seconds, 3.9);
    EXPECT_LE(seconds, 5.0);
    EXPECT_TRUE(eventually([&] { return platform.ended.load(); }));
    EXPECT_EQ(platform.lines().back(), last);
}

TEST_F(Quit, TheDebugWaitHoldsTheEndFor600Ticks)
{
    fake_clock();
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
    fake_clock();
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
        RmInit();
        UtReset();
        CmInit();
        menu_ = NewMenu(202, P("TCP"));
    }
    void TearDown() override
    {
        RmClose();
        resources_.remove();
        DisposeMenu(menu_);
        ShellTest::TearDown();
    }
    /* A 'TCP ' 0 of the test's own, which hides the program's list (call
     * it under ASSERT_NO_FATAL_FAILURE). */
    void hosts(const std::vector<UInt8> &bytes)
    {
        resources_.remove();
        ASSERT_NO_FATAL_FAILURE(resources_.add(kHotes, 0, bytes));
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
    ResourcesAbove resources_;
};

TEST_F(HostMenu, TheShippedListReachesThisMachine)
{
    MAAddTcpHosts(menu_);
    EXPECT_EQ(items(), (std::vector<std::string>{"localhost"}));
    EXPECT_EQ(MAGetTcpHost(1), 0x7F000001u);
}

TEST_F(HostMenu, TwelveEntriesGiveTenItemsAndTheFirstOpensItsAddress)
{
    /* The first host is this machine; the platform listens there on the
     * port of the second kind only, which the option key chooses when the
     * preferences name the first. */
    ScriptedPlatform platform;
    ASSERT_NE(platform.port(), 0);
    std::vector<UInt8> b{0, 12};
    std::vector<std::string> expected;
    for (int i = 1; i <= 12; ++i) {
        const std::string name = "host" + std::to_string(i);
        const std::vector<UInt8> e = entry(name, i == 1 ? 0x7F000001u : 0x0A000000u + static_cast<UInt32>(i));
        b.insert(b.end(), e.begin(), e.end());
        if (i <= 10)
            expected.push_back(name);
    }
    ASSERT_NO_FATAL_FAILURE(hosts(b));
    ASSERT_NO_FATAL_FAILURE(resources_.add(kNombres, 131, ports(1, platform.port())));
    MAAddTcpHosts(menu_);
    EXPECT_EQ(items(), expected);
    EXPECT_EQ(MAGetTcpHost(10), 0x0A00000Au);
    EXPECT_EQ(MAGetTcpHost(11), 0u);
    PfSetFrameWork(1);
    const unsigned char alice[] = "\005alice";
    std::memcpy(g_nomUtilisateur, alice, sizeof alice);
    answer_login("secret");
    EventRecord e{};
    e.modifiers = optionKey;
    MADoMenuTcp(1, &e);
    EXPECT_TRUE(platform.accepted()) << take_console();
    EXPECT_EQ(PfGetFrameWork(), 2) << "the option key chose the other kind";
    EXPECT_TRUE(RmConnexionEffectuee());
    EXPECT_NE(take_console().find("at 127.0.0.1"), std::string::npos);
    task_once(&TCPBackground, 1, "TCP");
    EXPECT_TRUE(pump([&] { return platform.lines().size() == 2; }));
    ASSERT_FALSE(platform.lines().empty());
    EXPECT_EQ(platform.lines().front(), "SC(5:alice,6:secret)");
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
