/* High-level events within the own process, the PPC calls that act, and the
 * Process Manager with the launch of the application from its in-memory
 * image, opened on a boot volume of the real File Manager. The Resource
 * Manager's and the working-directory calls of the launch are faked by
 * patching their slots. */
#include "tests/core/events_launch_support.h"

#include "toolbox/core/hlevents.h"
#include "toolbox/core/process.h"

#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/PPCToolbox.h>
#include <mac/Processes.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace lorvo_test;

// Most tests launch the application with launch_app and read back what the launch left behind: the
// process list, the queued high-level events, the partition size, the port name. The launch object
// supplies the 'SIZE' data and records what the faked calls were asked. Process slots, queued
// events, PPC initialisation and port numbers all outlive a single test, so tests that depend on
// an empty queue drain it first, and serial and port numbers are checked by range or by difference
// unless it is the first run.
TEST_F(EventsProcessTest, LaunchFromTheInMemoryImageGivesASerialNumberAndPostsOapp)
{
    // A known title set beforehand makes sure that the "lorvo" found after the launch was put
    // there by the launch.
    gui_app_set(kGaTitle, reinterpret_cast<std::intptr_t>("before the launch"));
    ASSERT_EQ(application_title(), "before the launch");
    const ProcessSerialNumber psn = launch_app();
    EXPECT_EQ(psn.highLongOfPSN, four_cc("TWIT"));
    /* An index into the process table from 16 on (one slot per launch in
     * this Unix process), not an address. */
    EXPECT_GE(psn.lowLongOfPSN, 16u);
    EXPECT_LT(psn.lowLongOfPSN, 64u);
    /* The image was opened twice on the boot volume: once for its 'SIZE',
     * closed again, and once as the application's resource file. */
    const std::vector<SInt16> opened = image_files();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(launch.closed, (std::vector<SInt16>{opened[0]}));
    EXPECT_EQ(CurApRefNum, opened[1]);
    // Directory 2 is the root directory of an HFS volume, so the working directory was opened at
    // the root.
    EXPECT_EQ(launch.opened_wd_dir, 2);
    EXPECT_EQ(application_title(), "lorvo") << "the process names the application's menu bar";

    EventRecord r{};
    ASSERT_TRUE(GetNextEvent(highLevelEventMask, &r));
    EXPECT_EQ(r.what, kHighLevelEvent);
    EXPECT_EQ(r.message, four_cc("aevt"));
    // In a high-level event where is no mouse position: it carries the event ID, the upper half in
    // v and the lower half in h, so 0x6F61 and 0x7070 together are 'oapp'.
    EXPECT_EQ(static_cast<UInt16>(r.where.v), 0x6F61); /* 'oa' */
    EXPECT_EQ(static_cast<UInt16>(r.where.h), 0x7070); /* 'pp' */
    UInt32 refcon = 0, length = 0;
    TargetID sender{};
    // Accepting works on the event that GetNextEvent has just fetched. A null buffer with a length
    // of 0 is enough, because this event carries no data.
    EXPECT_EQ(lg_eppc_accepthighlevelevent(&sender, &refcon, nullptr, &length), noErr);
    EXPECT_EQ(refcon, four_cc("oapp"));
    EXPECT_EQ(length, 0u);
}

TEST_F(EventsProcessTest, ProcessCallsAnswerFromTheList)
{
    const ProcessSerialNumber psn = launch_app();
    // kNoProcess starts the walk: the first call gives the head of the list, and each later one
    // the process after the serial number passed in.
    ProcessSerialNumber p{0, kNoProcess};
    EXPECT_EQ(GetNextProcess(&p), noErr);
    EXPECT_EQ(p.highLongOfPSN, four_cc("TWIT"));
    // Earlier tests may have launched processes that are still listed, so the walk goes on to the
    // newest one. The assertion inside ends the test if the list runs out first, which keeps the
    // loop from running forever.
    while (p.lowLongOfPSN != psn.lowLongOfPSN)
        ASSERT_EQ(GetNextProcess(&p), noErr);
    EXPECT_EQ(GetNextProcess(&p), procNotFound) << "the last launched is the last of the list";

    // A high long of 0 with kCurrentProcess is a placeholder, not a real serial number.
    // SameProcess resolves it to the launched process before comparing, while kSystemProcess is
    // refused.
    const ProcessSerialNumber current{0, kCurrentProcess};
    Boolean same = false;
    EXPECT_EQ(SameProcess(&current, &psn, &same), noErr);
    EXPECT_TRUE(same);
    const ProcessSerialNumber system{0, kSystemProcess};
    EXPECT_EQ(SameProcess(&system, &psn, &same), paramErr);
    // The high long is right but the index lies beyond the range seen at launch. The two calls
    // report the same bad serial number with different errors, and callers may depend on which one
    // they get.
    const ProcessSerialNumber forged{four_cc("TWIT"), 999};
    EXPECT_EQ(SetFrontProcess(&forged), paramErr);
    EXPECT_EQ(WakeUpProcess(&forged), procNotFound);

    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    EXPECT_EQ(GetProcessInformation(&psn, &info), noErr);
    EXPECT_EQ(info.processName, nullptr) << "no name copied without a buffer";
    EXPECT_EQ(info.processSignature, four_cc("WZKS"));
    EXPECT_EQ(info.processType, four_cc("APPL"));
    // Without a 'SIZE' resource the mode is 0x10000, as the next test shows, so the 0x00C0 part
    // comes from the resource's flags.
    EXPECT_EQ(info.processMode, 0x100C0u);
    EXPECT_EQ(info.processSize, 0x00200000u);
    Str255 name = {0};
    // The name is written into a buffer of the caller's, as a Pascal string with its length in the
    // first byte, so it needs a whole Str255.
    info.processName = name;
    EXPECT_EQ(GetProcessInformation(&psn, &info), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(name + 1), name[0]), "lorvo");

    UInt32 words[2] = {0, 0};
    EXPECT_EQ(OSDispatch0002(words), noErr);
    EXPECT_EQ(words[0], four_cc("TWIT"));
    EXPECT_EQ(words[1], four_cc("0100"));
}

TEST_F(EventsProcessTest, WithoutSizeThePartitionIsOneMegabyte)
{
    launch.size0.clear();
    launch.size_1.clear();
    EventRecord r{};
    while (GetNextEvent(highLevelEventMask, &r)) /* what earlier launches of this run posted */
        ;
    const ProcessSerialNumber psn = launch_app();
    ProcessInfoRec info{};
    EXPECT_EQ(GetProcessInformation(&psn, &info), noErr);
    EXPECT_EQ(info.processSize, 0x100000u);
    EXPECT_EQ(info.processMode, 0x10000u);
    // The queue was drained before the launch, so an event found now could only be this launch's
    // 'oapp'. EventAvail only looks and leaves the queue as it is.
    EXPECT_FALSE(EventAvail(highLevelEventMask, &r)) << "a process without the flag takes no high-level event";
}

TEST_F(EventsProcessTest, SizeMinusOneServesWhenZeroIsMissing)
{
    launch.size0.clear();
    // Of the two sizes the first, 3 MB, becomes the partition and not the 1 MB after it. It also
    // differs from the 1 MB used when no resource exists, so a fallback to that default would
    // show.
    launch.size_1 = size_resource(0x00C0, 0x00300000, 0x00100000);
    const ProcessSerialNumber psn = launch_app();
    ProcessInfoRec info{};
    EXPECT_EQ(GetProcessInformation(&psn, &info), noErr);
    EXPECT_EQ(info.processSize, 0x00300000u);
}

TEST_F(EventsProcessTest, HighLevelEventsQueueByPriorityAndAcceptNeedsRoom)
{
    ProcessSerialNumber psn = launch_app();
    EventRecord drop{};
    while (GetNextEvent(highLevelEventMask, &drop)) /* the 'oapp' of every launch */
        ;

    EventRecord ev{};
    ev.what = kHighLevelEvent;
    // The message numbers tell the two events apart: 1 is posted first without priority, 2 second
    // with it, and they must come out as 2, 1.
    ev.message = 1;
    char data[10] = "ten bytes";
    ASSERT_EQ(lg_eppc_posthighlevelevent(&ev, &psn, 11, data, 10, receiverIDisPSN), noErr);
    ev.message = 2;
    ASSERT_EQ(lg_eppc_posthighlevelevent(&ev, &psn, 22, data, 10, receiverIDisPSN | kHighLevelPriority), noErr);

    EventRecord r{};
    ASSERT_TRUE(GetNextEvent(highLevelEventMask, &r));
    EXPECT_EQ(r.message, 2u) << "the priority event is taken first";
    UInt32 refcon = 0, length = 0;
    char buffer[10] = {};
    // length is both input and output. It goes in as 0, so the call fails, sets it to the 10 bytes
    // needed and keeps the event; the second call passes that 10 back as the room available and
    // gets the data.
    EXPECT_EQ(lg_eppc_accepthighlevelevent(nullptr, &refcon, buffer, &length), bufferIsSmall);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(lg_eppc_accepthighlevelevent(nullptr, &refcon, buffer, &length), noErr);
    EXPECT_EQ(refcon, 22u);
    EXPECT_EQ(std::memcmp(buffer, data, 10), 0);

    ASSERT_TRUE(GetNextEvent(highLevelEventMask, &r));
    EXPECT_EQ(r.message, 1u);
    EXPECT_FALSE(GetNextEvent(highLevelEventMask, &r));
    // Event 1 was fetched but not accepted, and the fetch in between dropped it even though it
    // returned false. An event must therefore be accepted before the next GetNextEvent.
    EXPECT_EQ(lg_eppc_accepthighlevelevent(nullptr, &refcon, buffer, &length), noOutstandingHLE)
        << "the next fetch finished the last event";
}

TEST_F(EventsProcessTest, PostsToAnyOtherReceiverAreRefused)
{
    ProcessSerialNumber psn = launch_app();
    EventRecord ev{};
    ev.what = kHighLevelEvent;
    ProcessSerialNumber unknown{four_cc("TWIT"), 77};
    OSType other = four_cc("ABCD"), own = four_cc("WZKS");
    SInt32 session = 5;
    struct Case {
        const char *name;
        // What this points to depends on the options: a serial number, a signature or a session
        // number.
        void *receiver;
        UInt32 options;
        OSErr expected;
    };
    // The "no kind" case passes a valid serial number, so it is refused only because the options
    // do not say what the pointer is. The last case shows that the process can still reach itself
    // by its own signature.
    for (const Case &c : {Case{"unknown serial number", &unknown, receiverIDisPSN, destPortErr},
                          Case{"other signature", &other, receiverIDisSignature, destPortErr},
                          Case{"session", &session, receiverIDisSessionID, destPortErr},
                          Case{"target ID", &session, receiverIDisTargetID, destPortErr},
                          Case{"no kind", &psn, 0, destPortErr},
                          Case{"own signature", &own, receiverIDisSignature, noErr}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lg_eppc_posthighlevelevent(&ev, c.receiver, 0, nullptr, 0, c.options), c.expected);
    }
}

TEST_F(EventsProcessTest, PortNameOfTheProcess)
{
    ProcessSerialNumber psn = launch_app();
    PPCPortRec port;
    // The fill pattern makes sure that the fields checked below were written by the call and did
    // not just happen to hold a fitting value.
    std::memset(&port, 0xAA, sizeof port);
    EXPECT_EQ(lg_eppc_getportnamefromprocessserialnumber(&port, &psn), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(port.name + 1), port.name[0]), "lorvo");
    EXPECT_EQ(port.portKindSelector, ppcByString);
    // The port type is the application's signature, 'WZKS', followed by "ep01".
    EXPECT_EQ(std::string(reinterpret_cast<char *>(port.u.portTypeStr + 1), port.u.portTypeStr[0]), "WZKSep01");
    // The reverse lookup is refused even for the port name that was just obtained from this very
    // process.
    EXPECT_EQ(lg_eppc_getprocessserialnumberfromportname(&port, &psn), destPortErr);
}

using EventsPpcTest = EventsTest;

TEST_F(EventsPpcTest, OpenNeedsInitAndNumbersPortsFrom1000)
{
    PPCPortRec name{};
    name.portKindSelector = ppcByCreatorAndType;
    PPCOpenPBRec pb{};
    pb.serviceType = ppcServiceRealTime;
    pb.portName = &name;
    /* PPCInit holds for the process, and port numbers go on rising: a
     * second run in one process starts initialised, further up. */
    static bool first_run = true;
    // notInitErr can only be seen before the first PPCInit of the process, so a repeated run has
    // to skip this check.
    if (first_run) {
        EXPECT_EQ(lg_ppc_ppcopentrap(&pb), notInitErr);
    }
    EXPECT_EQ(lg_ppc_ppcinit(), noErr);
    EXPECT_EQ(lg_ppc_ppcopentrap(&pb), noErr);
    const SInt16 first = pb.portRefNum;
    if (first_run) {
        EXPECT_EQ(first, 1000);
    }
    EXPECT_GE(first, 1000);
    first_run = false;
    // The same name may be opened again: it gets the next number, not the old port and not an
    // error.
    EXPECT_EQ(lg_ppc_ppcopentrap(&pb), noErr);
    EXPECT_EQ(pb.portRefNum, first + 1);
    pb.serviceType = 2;
    EXPECT_EQ(lg_ppc_ppcopentrap(&pb), badServiceMethodErr);
    // The valid service type is put back, so that the next refusal can only come from the port
    // kind.
    pb.serviceType = ppcServiceRealTime;
    name.portKindSelector = 3;
    EXPECT_EQ(lg_ppc_ppcopentrap(&pb), badPortNameErr);
    name.portKindSelector = ppcByString;
    pb.networkVisible = 1;
    EXPECT_EQ(lg_ppc_ppcopentrap(&pb), nbpDuplicate);
    EXPECT_EQ(lg_ppc_ppcclosetrap(nullptr), noErr);
}

class EventsPpcDeathTest : public EventsTest {
protected:
    // A death test runs its statement in a child process, which would share any X connection the
    // parent holds. This fixture therefore answers that it is not on X.
    bool on_x() const override
    {
        return false;
    }
};

TEST_F(EventsPpcDeathTest, OtherPpcCallsEndTheProgram)
{
    // The pattern is not anchored, so it only has to occur somewhere in what the child writes to
    // standard error.
    EXPECT_EXIT(lg_ppc_ppcstarttrap(nullptr), ::testing::ExitedWithCode(1), "PPC unimplemented");
}

} // namespace
