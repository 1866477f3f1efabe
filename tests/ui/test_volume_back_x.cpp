/* An HFS image taken from under the program, as a user meets it on the
 * shared display: an image that hformat made is mounted and read, another
 * image is then copied over its file, and the next read the program makes
 * after its check interval shows the alert naming the volume. Retry with the
 * wrong medium still there asks again; Cancel gives up, and the read fails
 * without anything written to the other medium. Once the right image is
 * back the volume reads again without a question, and is sound once put
 * away. Everything between the
 * read and the alert is the program's own: the drive's presence check, the
 * alert's parameter text and the alert's modal loop; the clicks are real
 * pointer clicks on the alert's buttons. */
#include <mac/Dialogs.h>
#include <mac/Files.h>
#include <mac/Memory.h>
#include <mac/OSUtils.h>
#include <mac/Windows.h>

#include "tests/common/test_support.h"
#include "tests/files/hfs_check.h"
#include "tests/gui/mac_side.h"
#include "tests/ui/dialog_clicks.h"
#include "tests/ui/dialogs_x_side.h"
#include "tests/ui/modal_script.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/ui_start.h"
#include "toolbox/core/lowmem.h"
#include "toolbox/files/file_manager.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/dialog_internal.h"
#include "toolbox/ui/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <cstdint>
#include <deque>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace lorvo_test;

constexpr SInt16 kRetry = 1, kCancel = 2, kMessage = 3;
constexpr const char *kAlertTitle = "QAlert";
constexpr UInt16 kWaitNextEventTrap = 0xA860;
/* The presence check of a drive runs at most once per 300 ticks. */
constexpr int kCheckIntervalMs = 300 * 1000 / 60;

/* The alert runs ModalDialog's own loop (the File Manager calls it through
 * its trap, without a filter), which calls no hook of ours: the user's
 * steps are played from a spy on WaitNextEvent, which runs the real call.
 * A step acts on the alert in front once its update has been handed out,
 * so that it is drawn; the click it makes is then taken by the real call. */
using WaitNextEventProc = Boolean (*)(EventMask, EventRecord *, UInt32, RgnHandle);
WaitNextEventProc real_wait_next_event = nullptr;
std::deque<std::function<void(DialogPtr)>> alert_steps;
std::vector<std::string> fronts;
WindowPtr updated = nullptr;

Boolean watching_wait_next_event(EventMask mask, EventRecord *event, UInt32 sleep, RgnHandle region)
{
    WindowPtr front = FrontWindow();
    const std::string title = window_title(front);
    if (front && (fronts.empty() || fronts.back() != title))
        fronts.push_back(title);
    if (front && front == updated && title == kAlertTitle && !alert_steps.empty()) {
        updated = nullptr;
        x_pump(300);
        auto step = std::move(alert_steps.front());
        alert_steps.pop_front();
        step(reinterpret_cast<DialogPtr>(front));
    }
    const Boolean got = real_wait_next_event(mask, event, sleep, region);
    if (got && event->what == updateEvt && front && event->message == reinterpret_cast<std::uintptr_t>(front))
        updated = front;
    return got;
}

std::string read_whole(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string param0()
{
    Handle h = lg_dialog_dastrings()[0];
    return h && *h ? std::string(*h + 1, *h + 1 + static_cast<unsigned char>(**h)) : std::string();
}

class VolumeBackX : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(start_dialogs_x());
        alert_steps.clear();
        fronts.clear();
        updated = nullptr;
        real_wait_next_event = reinterpret_cast<WaitNextEventProc>(NGetTrapAddress(kWaitNextEventTrap, kToolboxTrapType));
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&watching_wait_next_event), kWaitNextEventTrap,
                        kToolboxTrapType);
        static int serial = 0;
        dir_ = std::string(std::getenv("HOME")) + "/volumeback" + std::to_string(++serial);
        hfs_ = "export HOME='" + dir_ + "/hfs'; mkdir -p \"$HOME\"; cd '" + dir_ + "' && ";
        run_command("rm -rf '" + dir_ + "' && mkdir -p '" + dir_ + "'");
        FlushEvents(everyEvent, 0);
    }
    void TearDown() override
    {
        if (real_wait_next_event)
            NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(real_wait_next_event), kWaitNextEventTrap,
                            kToolboxTrapType);
        real_wait_next_event = nullptr;
        if (vref_)
            UnmountVol(nullptr, vref_);
        run_command("rm -rf '" + dir_ + "'");
    }
    /* A 1.44 MB image labelled so, holding a file of `size` bytes. */
    void make_image(const std::string &name, const std::string &label, int size)
    {
        int status = 0;
        const std::string out = run_command(
            hfs_ + "dd if=/dev/zero of='" + name + "' bs=1k count=1440 2>/dev/null && hformat -l " + label + " '" +
                name + "' >/dev/null && head -c " + std::to_string(size) + " /dev/urandom > data && hmount '" + name +
                "' >/dev/null && hcopy -r data :Data && humount 2>&1",
            &status);
        ASSERT_EQ(status, 0) << out;
    }
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    /* `count` bytes of the data fork of Data on the mounted image from
     * `offset`, and the File Manager's answer. */
    OSErr read_data(SInt32 offset, SInt32 count, std::string *out)
    {
        FSSpec s{};
        OSErr err = FSMakeFSSpec(vref_, fsRtDirID, reinterpret_cast<ConstStr255Param>("\x04"
                                                                                       "Data"),
                                 &s);
        if (err != noErr)
            return err;
        SInt16 ref = 0;
        if ((err = FSpOpenDF(&s, fsRdPerm, &ref)) != noErr)
            return err;
        std::string buf(static_cast<std::size_t>(count), '\0');
        err = SetFPos(ref, fsFromStart, offset);
        if (err == noErr)
            err = FSRead(ref, &count, buf.data());
        FSClose(ref);
        buf.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
        *out = buf;
        return err;
    }
    /* Waits past the drive's check interval with the display served. */
    static void past_check_interval() { x_pump(kCheckIntervalMs + 400); }

    std::string dir_, hfs_;
    SInt16 vref_ = 0;
};

TEST_F(VolumeBackX, AnImageReplacedUnderTheProgramAsksForItAndCancelGivesUp)
{
    /* The other medium is made first: hformat stamps its creation date in
     * seconds, which is how the drive tells two volumes apart. */
    make_image("other.img", "Other", 4096);
    const std::time_t other_made = std::time(nullptr);
    while (std::time(nullptr) == other_made)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    make_image("shelf.img", "Shelf", 200 * 1024);
    const std::string data = read_whole(path("data"));
    ASSERT_EQ(data.size(), 200u * 1024);
    ASSERT_NE(read_whole(path("shelf.img")).substr(1026, 4), read_whole(path("other.img")).substr(1026, 4))
        << "the two volumes must differ in creation date";
    run_command("cp '" + path("shelf.img") + "' '" + path("shelf.kept") + "'");

    SInt16 drive = 0;
    ASSERT_EQ(lg_file_drive(path("shelf.img").c_str(), &drive, nullptr), noErr);
    ASSERT_EQ(lg_file_pb_mount_volume(drive, &vref_), noErr);
    std::string got;
    ASSERT_EQ(read_data(0, 4096, &got), noErr);
    EXPECT_EQ(got, data.substr(0, 4096));
    ASSERT_EQ(FlushVol(nullptr, vref_), noErr);

    /* Another image copied over the file: same file, another medium. */
    run_command("cp '" + path("other.img") + "' '" + path("shelf.img") + "'");
    const std::string other = read_whole(path("shelf.img"));
    past_check_interval();

    std::vector<std::string> named;
    std::vector<SInt16> alert_ids;
    std::vector<int> text_ink, retry_ink, cancel_ink, icon_ink;
    bool shot = false;
    auto seen = [&](DialogPtr d) {
        named.push_back(param0());
        alert_ids.push_back(ANumber);
        const Rect t = item_rect(d, kMessage), r = item_rect(d, kRetry), c = item_rect(d, kCancel);
        text_ink.push_back(x_dark_pixels(lg_window_gui_window(d), t.left, t.top, t.right, t.bottom));
        retry_ink.push_back(x_dark_pixels(lg_window_gui_window(d), r.left, r.top, r.right, r.bottom));
        cancel_ink.push_back(x_dark_pixels(lg_window_gui_window(d), c.left, c.top, c.right, c.bottom));
        icon_ink.push_back(x_dark_pixels(lg_window_gui_window(d), 20, 10, 52, 42));
    };
    alert_steps.push_back([&](DialogPtr d) {
                                 seen(d);
                                 shot = x_window_png(lg_window_gui_window(d),
                                                     std::string(LORVO_BINARY_DIR) + "/tests/ui/volume_back.png");
                                 click_item(d, kRetry);
                             });
    alert_steps.push_back([&](DialogPtr d) {
                                 seen(d);
                                 click_item(d, kCancel);
                             });
    const OSErr err = read_data(150 * 1024, 4096, &got);
    EXPECT_TRUE(alert_steps.empty()) << alert_steps.size() << " of the alert's steps never ran";
    EXPECT_TRUE(shot);
    EXPECT_NE(err, noErr) << "the read fails once the user gives up";
    EXPECT_EQ(named, (std::vector<std::string>{"Shelf", "Shelf"})) << "the alert names the volume, asked again on Retry";
    EXPECT_EQ(alert_ids, (std::vector<SInt16>{-16089, -16089})) << "the System's volume-back alert";
    for (std::size_t i = 0; i < text_ink.size(); ++i) {
        EXPECT_GT(text_ink[i], 100) << "the message is drawn, alert " << i;
        EXPECT_GT(retry_ink[i], 20) << "Retry is drawn, alert " << i;
        EXPECT_GT(cancel_ink[i], 20) << "Cancel is drawn, alert " << i;
        EXPECT_GT(icon_ink[i], 100) << "the caution icon is drawn at its place, alert " << i;
    }
    EXPECT_EQ(FrontWindow(), nullptr) << "the alert is gone";
    EXPECT_EQ(read_whole(path("shelf.img")), other) << "nothing written to the other medium";

    /* The right image back: the volume reads again, asking nothing. */
    run_command("cp '" + path("shelf.kept") + "' '" + path("shelf.img") + "'");
    fronts.clear();
    ASSERT_EQ(read_data(150 * 1024, 4096, &got), noErr);
    EXPECT_EQ(got, data.substr(150 * 1024, 4096));
    EXPECT_TRUE(fronts.empty()) << "no alert once the medium is back";
    ASSERT_EQ(UnmountVol(nullptr, vref_), noErr);
    vref_ = 0;
    EXPECT_EQ(hfs_check_image(path("shelf.img")), std::vector<std::string>{}) << "the volume is sound once put away";
}

} // namespace
