/* The main loop without a display: background tasks by priority, the
 * sleep of WaitNextEvent, the filter's command keys, the click counter and
 * the Apple events the program posts to itself. */
#include "tests/shell/shell_test_support.h"

#include "editor/shell/pae.h"
#include "editor/shell/shell.h"
#include "editor/shell/sq_internal.h"

#include <mac/AppleEvents.h>
#include <mac/Events.h>
#include <mac/Memory.h>
#include <mac/Processes.h>
#include <mac/SegLoad.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace lorvo_test;

/* Tasks whose answer the test sets, counting their calls. */
struct Tache {
    int appels = 0;
    bool travaille = false;
};
// Globals, because a background task is called without arguments and has no other way to reach its
// counter. Being shared, they have to be set back before each test.
Tache g_a, g_b;
SInt16 tache_a()
{
    g_a.appels++;
    return g_a.travaille;
}
SInt16 tache_b()
{
    g_b.appels++;
    return g_b.travaille;
}

// Returns the first task in list order whose name matches, or nullptr when none does. The tests
// dereference the result at once, so they pass only names that are registered at that point.
SqBackground tache_de(const char *nom)
{
    for (SqBackground t : ListeCopieDe<SqBackground>(SqGetTaches()))
        if (from_p((*t)->name) == nom)
            return t;
    return nullptr;
}

// Names in list order, head first, so that a test can see both which tasks exist and where a
// change of priority has moved them.
std::vector<std::string> noms_des_taches()
{
    std::vector<std::string> v;
    for (SqBackground t : ListeCopieDe<SqBackground>(SqGetTaches()))
        v.push_back(from_p((*t)->name));
    return v;
}

class LoopTasks : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Counts left by an earlier test would otherwise add to the exact call totals checked
        // here.
        g_a = {};
        g_b = {};
    }
};

TEST_F(LoopTasks, AColdTaskThatWorksTwiceTurnsHotAtTheHead)
{
    SqAddBackground2(&tache_b, 0, "Other");
    SqAddBackground2(&tache_a, 0, "Cursor");
    // Only "Cursor" reports work. Its counter goes from 0 to 4 in the first step and to 8 in the
    // second, and the move to the head comes with 8, not with 4. "Other" answers 0 throughout.
    g_a.travaille = true;
    (void)SqMainStep();
    EXPECT_EQ((*tache_de("Cursor"))->counter, 4);
    EXPECT_EQ(noms_des_taches(), (std::vector<std::string>{"Other", "Cursor"})) << "still cold, still at the tail";
    EXPECT_EQ(g_a.appels, 1) << "a cold task runs once per step";
    (void)SqMainStep();
    EXPECT_EQ((*tache_de("Cursor"))->counter, 8);
    EXPECT_EQ(noms_des_taches(), (std::vector<std::string>{"Cursor", "Other"})) << "hot, moved to the head";
    EXPECT_EQ((*tache_de("Other"))->counter, 0) << "an idle task sinks to 0 and stays there";
}

TEST_F(LoopTasks, AHotTaskGetsAtMostThirtyCountedPassesPerEvent)
{
    // A start counter of 50 makes the task hot from the outset, so no cold steps have to come
    // first. As it always works, only the pass limit can end the inner loop.
    SqAddBackground2(&tache_a, 50, "VEKO");
    g_a.travaille = true;
    (void)SqMainStep();
    EXPECT_EQ(g_a.appels, kSqPassesMax);
    EXPECT_EQ(patched().sleeps.size(), 1u) << "one event read after the passes";
    EXPECT_EQ((*tache_de("VEKO"))->counter, 50) << "the counter never passes 50";
}

TEST_F(LoopTasks, OfTwoHotTasksThatAlwaysWorkOnlyTheFirstRuns)
{
    // Equal counters leave the order of registration to decide, so "TCP" stands before "Rout".
    SqAddBackground2(&tache_a, 20, "TCP");
    SqAddBackground2(&tache_b, 20, "Rout");
    g_a.travaille = g_b.travaille = true;
    for (int i = 0; i < 3; i++)
        (void)SqMainStep();
    EXPECT_EQ(g_a.appels, 3 * kSqPassesMax);
    EXPECT_EQ(g_b.appels, 0) << "cold walks skip hot tasks, hot walks stop at the first";
    // With the first task idle, a hot walk no longer stops at it and goes on to the second. The
    // check asks only for more than 0 calls, not for an exact number.
    g_a.travaille = false;
    (void)SqMainStep();
    EXPECT_GT(g_b.appels, 0) << "once the first stops working the second runs";
}

/* Works on every other call. */
SInt16 tache_alternee()
{
    // The count is raised before it is tested: call 1 gives 1 % 2 and answers no, call 2 answers
    // yes, and so on in turn.
    g_a.appels++;
    return g_a.appels % 2 == 0;
}

TEST_F(LoopTasks, AHotTaskWorkingEveryOtherCallStillLetsTheNextEventIn)
{
    SqAddBackground2(&tache_alternee, 50, "Rout");
    (void)SqMainStep();
    EXPECT_EQ(patched().sleeps.size(), 1u) << "the event was read";
    /* Each pass: a failed first walk, then a second walk that works; the
     * 30th such pass ends the inner loop. */
    EXPECT_EQ(g_a.appels, 2 * kSqPassesMax);
}

TEST_F(LoopTasks, AnIdleHotTaskCoolsDownOneStepAtATime)
{
    // Each idle answer costs one point: 50 becomes 49 after the first walk and 48 after the
    // second. Two walks without work end the passes, hence two calls in all.
    SqAddBackground2(&tache_a, 50, "Menu");
    (void)SqMainStep();
    /* Idle in the first hot walk and in the second. */
    EXPECT_EQ((*tache_de("Menu"))->counter, 48);
    EXPECT_EQ(g_a.appels, 2);
}

TEST_F(LoopTasks, TheSleepIsFourTicksInFrontAndSixtyInTheBackground)
{
    EventRecord suspend{};
    suspend.what = osEvt;
    // For an osEvt the high byte of the message gives the kind, here 1 for suspend or resume, and
    // bit 0 tells the two apart.
    suspend.message = std::uintptr_t{1} << 24; /* suspend: bit 0 clear */
    EventRecord resume = suspend;
    resume.message |= 1;
    patched().events = {suspend, EventRecord{}, resume, EventRecord{}};
    for (int i = 0; i < 4; i++)
        (void)SqMainStep();
    // The sleep is chosen before the event is read, so a switch shows one step late. The suspend
    // itself is read with 4, the null event after it with 60, the resume still with 60, and the
    // last one with 4 again.
    EXPECT_EQ(patched().sleeps, (std::vector<std::uint32_t>{4, 60, 60, 4}));
}

TEST_F(LoopTasks, ANameIsCutAndAStartCounterKeptWithinItsRange)
{
    /* A name longer than the field is cut to 255 characters. */
    const std::string longue(300, 'x');
    // Both limits are tried in one call: 300 characters against a Pascal string, whose single
    // length byte stops at 255, and a counter of 70 against the upper bound of 50.
    SqAddBackground2(&tache_a, 70, longue.c_str());
    ASSERT_EQ(noms_des_taches().size(), 1u);
    EXPECT_EQ(noms_des_taches()[0], std::string(255, 'x'));
    // The lookup has to use the shortened name, since the full 300 characters would match nothing
    // and give nullptr.
    EXPECT_EQ((*tache_de(std::string(255, 'x').c_str()))->counter, 50) << "a start counter is kept within 0 to 50";
}

TEST_F(LoopTasks, OldFashionedRegistrationsSayWhatTheyAre)
{
    SqAddBackground(&tache_a);
    SqSetBackground(&tache_b);
    // Neither call takes a name, so the task is listed under the route by which it came in. Both
    // stay registered: the second does not replace the first.
    EXPECT_EQ(noms_des_taches(), (std::vector<std::string>{"From SqAddBackground", "From SqSetBackground"}));
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"old fashion SqSetBackground, use SqAddBackground"}));
}

/* ---- The filter ----------------------------------------------------------------- */

class LoopFilter : public ShellTest {};

TEST_F(LoopFilter, CommandPeriodIsNotedAndStillReachesTheFrontWindow)
{
    struct Case {
        std::uint16_t modifiers;
        bool noted;
    };
    const Case cases[] = {
        {cmdKey, true},
        {cmdKey | shiftKey, true},
        {cmdKey | optionKey, false},
        {cmdKey | controlKey, false},
        {cmdKey | alphaLock, false},
    };
    // The refused combinations come after the accepted ones, so a flag or message left over from
    // an earlier round would make them fail.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.modifiers);
        patched().events = {key_event('.', c.modifiers, 47)};
        (void)SqMainStep();
        EXPECT_EQ(SqCommandPeriod(), c.noted);
        // An accepted key must leave exactly this one message. For a refused key only this text is
        // ruled out, and other messages may be present.
        const std::vector<std::string> m = take_messages();
        if (c.noted)
            EXPECT_EQ(m, (std::vector<std::string>{"CommandPeriod typed"}));
        else
            EXPECT_TRUE(std::find(m.begin(), m.end(), "CommandPeriod typed") == m.end());
    }
}

/* A dialog the shell drives: its event procedure gets the items the
 * filter chooses. */
std::vector<std::pair<SInt16, int>> g_dialogue;
// Stores e->what as a value at the moment of the call, because the filter may have rewritten the
// event by then and the record does not outlive the step.
void evenement_dialogue(SInt16 item, EventRecord *e)
{
    g_dialogue.push_back({item, e->what});
}

TEST_F(LoopFilter, KeysInAModalDialogChooseItsItemsAndSetNoFlag)
{
    /* A modal frame whose two items are disabled static texts. */
    TestDialog d(dBoxProc, {statText + itemDisable, statText + itemDisable});
    ASSERT_NE(d.ptr(), nullptr);
    // The keys go to the front window, so the cases below mean something only if the dialog is in
    // front.
    ASSERT_EQ(FrontWindow(), d.ptr());
    SqAddDialog(d.ptr(), &evenement_dialogue, nullptr, nullptr);
    g_dialogue.clear();
    struct Case {
        EventRecord e;
        SInt16 item;
    };
    // Command-period and character 27 choose item 2, characters 13 and 3 choose item 1. An item of
    // 0 means that nothing was chosen and the key went through as it was.
    const Case cases[] = {
        {key_event('.', cmdKey, 47), 2},
        {key_event(27, 0, 53), 2},
        {key_event(13, 0, 36), 1},
        {key_event(3, 0, 76), 1},
        {key_event('a', 0, 0), 0},
    };
    for (const Case &c : cases) {
        patched().events = {c.e};
        (void)SqMainStep();
        EXPECT_FALSE(SqCommandPeriod());
    }
    // One call per key is required before the entries are indexed, as g_dialogue[i] is matched
    // with cases[i] by position.
    ASSERT_EQ(g_dialogue.size(), 5u);
    for (std::size_t i = 0; i < 5; i++) {
        EXPECT_EQ(g_dialogue[i].first, cases[i].item) << i;
        /* A chosen item turns the key into a mouse-down (kind 1). */
        EXPECT_EQ(g_dialogue[i].second, cases[i].item ? mouseDown : keyDown) << i;
    }
    EXPECT_TRUE(take_messages().empty()) << "a disabled item is not flashed and not reported";
    // The shell is told to drop the window while d still exists; d is destroyed only at the end of
    // the scope.
    SqRmveWind(d.ptr());
}

TEST_F(LoopFilter, AnEnabledItemThatIsNotAButtonIsReportedNotFlashed)
{
    // Without itemDisable the static text counts as enabled. Character 13 chooses item 1 as
    // before, but this time the filter looks at its type, and the 8 in the message is statText.
    TestDialog d(movableDBoxProc, {statText});
    ASSERT_NE(d.ptr(), nullptr);
    SqAddDialog(d.ptr(), &evenement_dialogue, nullptr, nullptr);
    patched().events = {key_event(13, 0, 36)};
    (void)SqMainStep();
    EXPECT_EQ(take_messages(), (std::vector<std::string>{"#SdStandardFilter:itemType!=ctrlItem+btnCtrl = 8"}));
    SqRmveWind(d.ptr());
}

/* ---- Clicks ------------------------------------------------------------------ */

class LoopClicks : public ShellTest {};

TEST_F(LoopClicks, AReleaseIsNearAPressByTheRulesOfEachDirection)
{
    struct Case {
        Point up, down;
        bool near;
    };
    const Point d{100, 100};
    // A Point is written vertical first. {300, 95} lies 200 below and 5 left of the press and is
    // still near, while {95, 110} is near although 10 to the right, because it is 5 above.
    const Case cases[] = {
        {{100, 95}, d, true},    /* left, within 5 */
        {{100, 94}, d, false},   /* left, 6 away */
        {{300, 95}, d, true},    /* left: only the horizontal distance counts */
        {{105, 100}, d, true},   /* straight below */
        {{106, 100}, d, false},
        {{105, 105}, d, true},   /* below right, within the bound */
        {{100, 106}, d, false},  /* right on the same line: the bound holds */
        {{106, 101}, d, false},  /* below right, too low */
        {{400, 400}, d, false},  /* far below right: no longer near */
        {{95, 100}, d, true},    /* above */
        {{94, 104}, d, false},
        {{95, 110}, d, true},    /* above right: only the vertical distance */
    };
    for (const Case &c : cases)
        EXPECT_EQ(SqProcheDuClic(c.up, c.down), c.near) << c.up.v << "," << c.up.h;
}

// Fields not given here stay zero, so the click tests depend on kind, time and place alone.
EventRecord souris(int what, UInt32 when, Point p)
{
    EventRecord e{};
    e.what = static_cast<EventKind>(what);
    e.when = when;
    e.where = p;
    return e;
}

TEST_F(LoopClicks, DoubleAndTripleClicksCountWithinTheDoubleClickTime)
{
    const Point p{50, 50};
    const EventRecord press1 = souris(mouseDown, 1000, p);
    SqCompteClic(&press1);
    EXPECT_EQ(SqGetNbClic(), 1);
    const EventRecord up1 = souris(mouseUp, 1005, p);
    SqNoteRelache(&up1);
    const EventRecord press2 = souris(mouseDown, 1015, p);
    SqCompteClic(&press2);
    EXPECT_EQ(SqGetNbClic(), 2);
    // No release is noted between press2 and press3. The count still rises, as press3 comes 15
    // ticks after press2.
    const EventRecord press3 = souris(mouseDown, 1030, p);
    SqCompteClic(&press3);
    EXPECT_EQ(SqGetNbClic(), 3) << "within the double-click time of the previous press";
    // 70 ticks after press3, too late to continue the series, so the count starts again at 1.
    const EventRecord late = souris(mouseDown, 1100, p);
    SqCompteClic(&late);
    EXPECT_EQ(SqGetNbClic(), 1);
    /* A release far to the lower right makes no double click. */
    const EventRecord up2 = souris(mouseUp, 1101, Point{300, 300});
    SqNoteRelache(&up2);
    // 100 ticks after the last press, so this one opens a new count, which press5 then raises to 2
    // only 10 ticks later, although the release between them was 40 away in both directions.
    const EventRecord press4 = souris(mouseDown, 1200, p);
    SqCompteClic(&press4);
    const EventRecord up3 = souris(mouseUp, 1201, Point{90, 90});
    SqNoteRelache(&up3);
    const EventRecord press5 = souris(mouseDown, 1210, p);
    SqCompteClic(&press5);
    EXPECT_EQ(SqGetNbClic(), 2) << "the previous press was within the time";
    // 30 ticks after press5 is already too long, and the last noted release, up3, is far away, so
    // neither can carry the count on.
    const EventRecord press6 = souris(mouseDown, 1240, p);
    SqCompteClic(&press6);
    EXPECT_EQ(SqGetNbClic(), 1) << "a far release and an old press make a new count";
}

TEST_F(LoopClicks, TickDifferencesWrapAsUnsigned32Bits)
{
    const Point p{10, 10};
    const EventRecord up = souris(mouseUp, 0xFFFFFFF0u, p);
    SqNoteRelache(&up);
    // 0x00000004 - 0xFFFFFFF0 is 0x14, or 20 ticks, in unsigned 32-bit arithmetic. A wider or
    // signed difference would not give a short interval from these two times.
    const EventRecord press = souris(mouseDown, 0x00000004u, p);
    SqCompteClic(&press);
    EXPECT_EQ(SqGetNbClic(), 1) << "from no count";
    const EventRecord press2 = souris(mouseDown, 0x00000008u, p);
    SqCompteClic(&press2);
    EXPECT_EQ(SqGetNbClic(), 2) << "20 ticks across the wrap are within the double-click time";
}

/* ---- Apple events to the program itself --------------------------------------- */

std::vector<std::string> g_recus;
// One handler serves both events and tells them apart by refcon: 1 for quit, 2 for open documents.
// If the file list cannot be read, the entry stays a bare "odoc", so the failure shows in the
// comparison and not in the result code.
OSErr recoit(const AppleEvent *evenement, AppleEvent *, SRefCon refcon)
{
    std::string s = refcon == 1 ? "quit" : "odoc";
    if (refcon == 2) {
        AEDescList liste{};
        if (AEGetParamDesc(evenement, keyDirectObject, typeAEList, &liste) == noErr) {
            SInt32 n = 0;
            (void)AECountItems(&liste, &n);
            FSSpec spec{};
            AEKeyword mot = 0;
            DescType type = 0;
            Size taille = 0;
            // Apple event lists count from 1. Only the first file's name is read, while n gives
            // the length of the whole list, which yields "odoc 1 Model.1" for a single file.
            if (AEGetNthPtr(&liste, 1, typeFSS, &mot, &type, &spec, sizeof spec, &taille) == noErr)
                s += " " + std::to_string(n) + " " + from_p(spec.name);
            (void)AEDisposeDesc(&liste);
        }
    }
    g_recus.push_back(s);
    // Asks for the end of the program from inside the handler, which is why the next SqMainStep
    // returns true.
    if (refcon == 1)
        SqFinDeProgramme();
    return noErr;
}

class LoopAppleEvents : public ShellTest {
protected:
    void SetUp() override
    {
        patched().real_wait = true;
        ShellTest::SetUp();
        g_recus.clear();
        // The last argument, false, puts the handler in the application's own table and not in the
        // system's. TearDown has to remove it with the same value.
        ASSERT_EQ(AEInstallEventHandler(0x61657674, 0x71756974, &recoit, 1, false), noErr);
        ASSERT_EQ(AEInstallEventHandler(0x61657674, 0x6F646F63, &recoit, 2, false), noErr);
    }
    void TearDown() override
    {
        (void)AERemoveEventHandler(0x61657674, 0x71756974, &recoit, false);
        (void)AERemoveEventHandler(0x61657674, 0x6F646F63, &recoit, false);
        ShellTest::TearDown();
    }
};

TEST_F(LoopAppleEvents, OpenDocumentAndQuitComeBackThroughTheLoop)
{
    FSSpec spec{};
    spec.vRefNum = -1;
    spec.parID = 2;
    // A Pascal string: the length byte 7 and the seven characters of "Model.1" make the 8 bytes
    // copied.
    std::memcpy(spec.name, "\x07Model.1", 8);
    ASSERT_EQ(PAE_PostODoc(&spec), noErr);
    ASSERT_EQ(PAE_PostQuit(), noErr);
    /* Addressed to the current process, each ran at once through its
     * handler; the quit handler ended the loop's next step. */
    EXPECT_EQ(g_recus, (std::vector<std::string>{"odoc 1 Model.1", "quit"}));
    EXPECT_TRUE(SqMainStep());
    EXPECT_EQ(take_messages(), std::vector<std::string>{});
}

TEST_F(LoopAppleEvents, TwoQuitsPostTwoEvents)
{
    ASSERT_EQ(PAE_PostQuit(), noErr);
    // The first quit has already asked for the end of the program, and the second must still be
    // delivered and not merged with it.
    ASSERT_EQ(PAE_PostQuit(), noErr);
    EXPECT_EQ(g_recus, (std::vector<std::string>{"quit", "quit"}));
}

TEST_F(LoopFilter, AHighLevelEventTheAppleEventManagerRefusesIsReported)
{
    /* A high-level event with nothing behind it in the high-level queue. */
    EventRecord hl{};
    hl.what = kHighLevelEvent;
    hl.message = 0x74657374;
    // In a high-level event the message holds the event class, and the four bytes of where hold
    // the event ID, not a position.
    hl.where = Point{0x6E6F, 0x6E65};
    patched().events = {hl};
    EXPECT_FALSE(SqMainStep()) << "the loop goes on";
    const std::vector<std::string> m = take_messages();
    ASSERT_EQ(m.size(), 1u);
    // rfind with start 0 tests for a prefix. The error code after it is left open.
    EXPECT_EQ(m[0].rfind("# DoHighLevelEvent:AEProcessAppleEvent = ", 0), 0u) << m[0];
}

} // namespace
