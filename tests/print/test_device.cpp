/* The Device Manager through its entry points: the unit table, drivers
 * found by name among the 'DRVR' resources, open, close, control, status
 * and kill calls, installation and removal, desk accessories, and the
 * built-in drivers' entries that stop the program. */
#include "tests/print/print_fixture.h"

#include <mac/Memory.h>

#include <cstring>

namespace lorvo_test {
namespace {

using DeviceTest = PrintTest;

TEST_F(DeviceTest, StartUpLeavesAnEmptyTableOf64Slots)
{
    ASSERT_NE(UTableBase, nullptr);
    // The table is one pointer block with a handle for each unit, so its size alone gives the
    // number of slots.
    EXPECT_EQ(GetPtrSize(UTableBase), static_cast<Size>(64 * sizeof(Handle)));
    const Handle *slots = reinterpret_cast<const Handle *>(UTableBase);
    for (int unit = 0; unit < 64; ++unit)
        EXPECT_EQ(slots[unit], nullptr) << unit;
    EXPECT_EQ(UnitNtryCnt, 0);
    EXPECT_EQ(lg_device_getdctlentry(-3), nullptr);
}

TEST_F(DeviceTest, TheBuiltInDriversAreDrvrResourcesUnderTheirNames)
{
    const struct {
        const char *name;
        SInt16 id;
    } rows[] = {{".disk", 4},          {".Print", 2},        {"About Darudivo...", 6},
                {"File Systems...", 9}, {"Copy Files...", 3}, {"Keyboard Preferences...", 11}};
    for (const auto &row : rows) {
        // On the Macintosh this flag holds only for the resource call that follows it, so it is
        // set again on each pass.
        RomMapInsert = 1;
        Handle h = GetNamedResource(0x44525652, PStr(row.name));
        ASSERT_NE(h, nullptr) << row.name;
        SInt16 id = 0;
        ResType type = 0;
        Str255 name{};
        GetResInfo(h, &id, &type, name);
        EXPECT_EQ(id, row.id) << row.name;
        EXPECT_EQ(pstring(name), row.name);
        const lg_device_vector *v = lg_device_vector_of(h);
        ASSERT_NE(v, nullptr) << row.name;
        EXPECT_EQ(v->flags, 0x4F00);
        EXPECT_EQ(v->delay, 0);
        EXPECT_EQ(v->emask, 0x016A);
        EXPECT_EQ(v->menu, 0);
        EXPECT_EQ(pstring(v->name), row.name);
        EXPECT_EQ(v->id, row.id);
    }
    EXPECT_EQ(UnitNtryCnt, 0) << "nothing is opened";
}

/* Each call against a reference number of the table's edges. */
TEST_F(DeviceTest, ReferenceNumbersOutOfTheTableAreRefused)
{
    Handle driver = NewHandle(8);
    // A reference number is -(unit + 1), so -65 means unit 64, one past the last slot, 63.
    EXPECT_EQ(DrvrInstall(driver, -65), badUnitErr) << "unit 64";
    EXPECT_EQ(DrvrInstall(driver, -1), badUnitErr) << "unit 0 is never addressed";
    EXPECT_EQ(DrvrInstall(driver, 0), badUnitErr) << "unit -1 lies before the table";
    EXPECT_EQ(DrvrInstall(driver, 200), badUnitErr) << "unit -201 lies before the table";
    EXPECT_EQ(UnitNtryCnt, 0) << "nothing changed";
    EXPECT_EQ(reinterpret_cast<Handle *>(UTableBase)[0], nullptr);

    EXPECT_EQ(DrvrInstall(driver, -64), noErr) << "unit 63";
    // The count is the highest unit installed plus one, not the number of drivers: a single driver
    // in unit 63 makes it 64.
    EXPECT_EQ(UnitNtryCnt, 64);
    DCtlHandle entry = lg_device_getdctlentry(-64);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ((*entry)->dCtlDriver, driver);
    EXPECT_EQ((*entry)->dCtlFlags, 0) << "installed, not open";

    ParamBlockRec pb{};
    pb.cntrlParam.ioCRefNum = -1;
    EXPECT_EQ(PBControlSync(&pb), unitEmptyErr) << "unit 0";
    EXPECT_EQ(DrvrRemove(-1), badUnitErr);
    EXPECT_EQ(DrvrRemove(5), badUnitErr);
    pb.cntrlParam.ioCRefNum = -5;
    EXPECT_EQ(PBControlSync(&pb), unitEmptyErr) << "an empty slot";
    EXPECT_EQ(PBStatusSync(&pb), unitEmptyErr);
    pb.cntrlParam.ioCRefNum = -64;
    // The error tells the two states apart: a slot without an entry answers unitEmptyErr, an entry
    // whose driver is not open answers notOpenErr.
    EXPECT_EQ(PBControlSync(&pb), notOpenErr) << "installed but not open";

    EXPECT_EQ(DrvrRemove(-64), noErr);
    EXPECT_EQ(lg_device_getdctlentry(-64), nullptr);
    EXPECT_EQ(UnitNtryCnt, 64) << "removal does not lower the count";
    // Removal drops the table's entry but leaves the driver handle to the test, which made it.
    DisposeHandle(driver);
}

TEST_F(DeviceTest, ReopeningThePrintDriverClosesItFirst)
{
    spy_print_driver();
    SInt16 ref = 0;
    ASSERT_EQ(lg_device_open_driver(PStr(".Print"), &ref), noErr);
    // The resource ID is the unit: ID 2 gives the reference number -(2 + 1) = -3, and the count in
    // the next check is 2 + 1 = 3.
    EXPECT_EQ(ref, -3);
    EXPECT_EQ(UnitNtryCnt, 3);
    DCtlHandle entry = lg_device_getdctlentry(-3);
    ASSERT_NE(entry, nullptr);
    // The entry takes the driver's own flags, 0x4F00, and the open bit, 0x0020, is added to them.
    EXPECT_EQ((*entry)->dCtlFlags, 0x4F20);
    EXPECT_EQ((*entry)->dCtlRefNum, -3);
    EXPECT_EQ((*entry)->dCtlEMask, 0x016A);

    ref = 0;
    ASSERT_EQ(lg_device_open_driver(PStr(".Print"), &ref), noErr);
    EXPECT_EQ(ref, -3);
    // The close in the middle comes from the second open, as the test has not closed anything yet.
    EXPECT_EQ(g_driver_calls, (std::vector<std::string>{"open .Print", "close -3", "open .Print"}));

    /* Closed, the driver refuses control calls, and the next open does not
     * close it again. */
    g_driver_calls.clear();
    EXPECT_EQ(lg_device_close_driver(-3), noErr);
    ParamBlockRec pb{};
    pb.cntrlParam.ioCRefNum = -3;
    EXPECT_EQ(PBControlSync(&pb), notOpenErr);
    // Closing has errors of its own: an entry that is there but not open gives badUnitErr, where
    // the control call above got notOpenErr, and a unit without an entry gives unitEmptyErr.
    EXPECT_EQ(lg_device_close_driver(-3), badUnitErr) << "not open";
    EXPECT_EQ(lg_device_close_driver(-9), unitEmptyErr) << "no entry";
    ASSERT_EQ(lg_device_open_driver(PStr(".Print"), &ref), noErr);
    EXPECT_EQ(g_driver_calls, (std::vector<std::string>{"close -3", "open .Print"}));
}

TEST_F(DeviceTest, AFailedOpenLeavesTheDriverInstalledButClosed)
{
    spy_print_driver();
    // The spy lets the real open run and then puts this result in its place, so the Device Manager
    // sees a failure whatever the driver itself answered.
    g_driver_result = -99;
    SInt16 ref = 0;
    EXPECT_EQ(lg_device_open_driver(PStr(".Print"), &ref), -99);
    // A failed open leaves the caller's reference number as it was, here the 0 set above.
    EXPECT_EQ(ref, 0);
    // The entry outlives the failure, and its flags of 0 show that neither the open bit nor the
    // driver's flags remain in it.
    ASSERT_NE(lg_device_getdctlentry(-3), nullptr);
    EXPECT_EQ((*lg_device_getdctlentry(-3))->dCtlFlags, 0);
    EXPECT_EQ(lg_device_open_driver(PStr(".Nothing"), &ref), dInstErr);
    // OpenDeskAcc has no error result to give, so an accessory that is not found shows as
    // reference number 0.
    EXPECT_EQ(OpenDeskAcc(PStr("No Such Accessory")), 0);
}

// Filled by the completion routine, which is a plain function and can hand its arguments to the
// test only through a global. The test clears it before use.
std::vector<std::pair<ParamBlockRec *, OSErr>> g_completions;
void completion(ParmBlkPtr pb, OSErr result)
{
    g_completions.emplace_back(pb, result);
}

TEST_F(DeviceTest, AnAsynchronousCallAnswers0AndItsCompletionGetsTheError)
{
    /* A driver of the test's own, whose every call fails as it says. */
    static lg_device_vector failing = recording_driver(".Failing", 20);
    // Registration passes on the address of the record, so the record is static. TearDown
    // withdraws ID 20 afterwards, which lets another test register its own driver under it.
    ASSERT_NE(register_driver(failing), nullptr);
    SInt16 ref = 0;
    ASSERT_EQ(lg_device_open_driver(PStr(".Failing"), &ref), noErr);
    ASSERT_EQ(ref, -21);
    // Set only after the open, because the recording driver's open answers with this result too
    // and would fail.
    g_driver_result = -27;
    g_completions.clear();
    ParamBlockRec pb{};
    pb.cntrlParam.ioCRefNum = ref;
    pb.cntrlParam.csCode = 7;
    pb.ioCompletion = &completion;
    // The driver's error does not come back from the call itself; it reaches the completion
    // routine and ioResult. The routine has already run when the call returns, so the checks below
    // need no waiting.
    EXPECT_EQ(PBControlAsync(&pb), noErr);
    ASSERT_EQ(g_completions.size(), 1u);
    EXPECT_EQ(g_completions[0].first, &pb);
    EXPECT_EQ(g_completions[0].second, -27);
    EXPECT_EQ(pb.ioResult, -27);

    EXPECT_EQ(PBControlSync(&pb), -27) << "synchronous: the driver's result";
    EXPECT_EQ(g_completions.size(), 1u) << "no completion for a synchronous call";
    pb.ioCompletion = nullptr;
    // With no completion routine to receive the error, the asynchronous call returns it directly.
    EXPECT_EQ(PBStatusAsync(&pb), -27) << "asynchronous without a completion routine";

    g_driver_result = noErr;
    g_driver_calls.clear();
    // A value that the kill call has to overwrite: it reaches the driver as an ordinary control
    // call with code 1, and the block keeps that code.
    pb.cntrlParam.csCode = 99;
    EXPECT_EQ(PBKillIOSync(&pb), noErr);
    EXPECT_EQ(pb.cntrlParam.csCode, 1);
    EXPECT_EQ(g_driver_calls, (std::vector<std::string>{"control 1 0 -21"}));
    EXPECT_EQ(PBControlSync(nullptr), paramErr);
}

TEST_F(DeviceTest, ControlAndStatusNeedTheirFlags)
{
    // The recording driver has control and status entries, so with flags of 0 a refusal can come
    // only from the flags.
    static lg_device_vector no_calls = recording_driver(".Mute", 20, 0x0000);
    ASSERT_NE(register_driver(no_calls), nullptr);
    SInt16 ref = OpenDeskAcc(PStr(".Mute"));
    ASSERT_EQ(ref, -21);
    ParamBlockRec pb{};
    pb.cntrlParam.ioCRefNum = ref;
    EXPECT_EQ(PBControlSync(&pb), controlErr);
    EXPECT_EQ(PBStatusSync(&pb), statusErr);
    // Only the open was written down, so both calls were turned away before they reached the
    // driver.
    EXPECT_EQ(g_driver_calls, (std::vector<std::string>{"open .Mute"}));
    CloseDeskAcc(ref);
    EXPECT_EQ(g_driver_calls.back(), "close -21");
    EXPECT_EQ(PBControlSync(&pb), notOpenErr);
}

TEST_F(DeviceTest, TheUtilityAccessoriesAnswerMinus36ToEverythingButOpen)
{
    for (const char *name : {"File Systems...", "Copy Files...", "Keyboard Preferences..."}) {
        RomMapInsert = 1;
        const lg_device_vector *v = lg_device_vector_of(GetNamedResource(0x44525652, PStr(name)));
        ASSERT_NE(v, nullptr) << name;
        DCtlEntry dce{};
        // The entries are called directly with a blank device entry, without the Device Manager,
        // so its checks of flags and open state play no part.
        for (lg_device_entry e : {v->prime, v->control, v->status}) {
            ParamBlockRec pb{};
            e(&pb, &dce);
            EXPECT_EQ(pb.ioResult, -36) << name;
        }
        ParamBlockRec pb{};
        // Starts from a value other than noErr, so the check below passes only if close writes the
        // result itself.
        pb.ioResult = 1;
        v->close(&pb, &dce);
        EXPECT_EQ(pb.ioResult, noErr) << name;
    }
}

/* The built-in drivers' entries that are not implemented stop the program
 * with their own message. */
struct StopCase {
    const char *driver;
    // A pointer to member picks the entry to call, so one table can cover prime, control and
    // status of different drivers.
    lg_device_entry lg_device_vector::*entry;
    const char *message;
};

TEST_F(DeviceTest, UnimplementedEntriesStopWithTheirMessage)
{
    // In this style the child process runs the test binary afresh up to the statement under test,
    // instead of going on from a fork of a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const StopCase cases[] = {
        {".disk", &lg_device_vector::prime, "disk_prime: read/write to disk not implemented"},
        {".disk", &lg_device_vector::control, "disk_ctl: control to disk not implemented"},
        {".disk", &lg_device_vector::status, "disk_status: read/write to disk not implemented"},
        {".Print", &lg_device_vector::prime, "print_prime: read/write to print driver not implemented"},
        {".Print", &lg_device_vector::status, "print_status: FSStatus to print driver not implemented"},
        {"About Darudivo...", &lg_device_vector::prime, "about_prime: read/write to about not implemented"},
        {"About Darudivo...", &lg_device_vector::control, "about_ctl: control to about not implemented"},
        {"About Darudivo...", &lg_device_vector::status, "about_ctl: status to about not implemented"},
    };
    for (const StopCase &c : cases) {
        RomMapInsert = 1;
        const lg_device_vector *v = lg_device_vector_of(GetNamedResource(0x44525652, PStr(c.driver)));
        ASSERT_NE(v, nullptr) << c.driver;
        // The statement runs in a child process, so the exit ends only the child and the loop goes
        // on to the next case. The message is matched against what the child wrote to standard
        // error.
        EXPECT_EXIT(
            {
                ParamBlockRec pb{};
                DCtlEntry dce{};
                (v->*c.entry)(&pb, &dce);
            },
            ::testing::ExitedWithCode(1), std::string(c.message))
            << c.driver;
    }
}

TEST_F(DeviceTest, TheDiskDriverOpensAndItsControlCallStops)
{
    SInt16 ref = 0;
    ASSERT_EQ(lg_device_open_driver(PStr(".disk"), &ref), noErr);
    EXPECT_EQ(ref, -5);
    ParamBlockRec pb{};
    pb.cntrlParam.ioCRefNum = ref;
    // Unlike the direct calls in the test before, these go through the Device Manager, which shows
    // that an open .disk passes its checks and the call gets as far as the driver's entry.
    EXPECT_EXIT(PBControlSync(&pb), ::testing::ExitedWithCode(1), "disk_ctl: control to disk not implemented");
    EXPECT_EXIT(PBStatusSync(&pb), ::testing::ExitedWithCode(1),
                "disk_status: read/write to disk not implemented");
    // The exits took place in child processes, so in this one the driver is still open and can be
    // closed.
    EXPECT_EQ(lg_device_close_driver(ref), noErr);
}

TEST_F(DeviceTest, TheFileManagerHandsDriverNamesToTheDeviceManager)
{
    spy_print_driver();
    HParamBlockRec pb{};
    PStr name(".Print");
    // The block points into the local string, which therefore has to live until the open call
    // returns.
    pb.ioParam.ioNamePtr = name;
    ASSERT_EQ(PBHOpenSync(&pb), noErr);
    EXPECT_EQ(pb.ioParam.ioRefNum, -3);
    ParamBlockRec close{};
    close.ioParam.ioRefNum = -3;
    // The close names the driver by its reference number alone, and the spy's second line shows
    // that the File Manager passes this on as well.
    EXPECT_EQ(PBCloseSync(&close), noErr);
    EXPECT_EQ(g_driver_calls, (std::vector<std::string>{"open .Print", "close -3"}));
}

} // namespace
} // namespace lorvo_test
