/* The line-break question of a Unix volume that asks, run for real on the
 * shared display: opening a TEXT file that holds data shows the "Newline"
 * dialog naming the file, the user clicks a style and OK with xdotool, the
 * file reads with the line breaks chosen, and the choice is kept for that
 * file: opening it again asks nothing. */
#include <mac/Dialogs.h>
#include <mac/Files.h>
#include <mac/Memory.h>

#include "tests/common/test_support.h"
#include "tests/gui/mac_side.h"
#include "tests/ui/dialog_clicks.h"
#include "tests/ui/modal_script.h"
#include "tests/traps/trap_test_support.h"
#include "tests/ui/ui_start.h"
#include "toolbox/files/fs_records.h"
#include "toolbox/ui/control.h"
#include "toolbox/ui/dialog_internal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace lorvo_test;

constexpr const char *kNewline = "Newline: Open/Close Popup";
constexpr SInt16 kOK = 1, kUnix = 2, kMac = 3;

/* ModalDialog as the dialog calls it through its trap: the next step of
 * the script (a click with xdotool on the dialog in front, once it shows)
 * before each real call, which then takes the click. */
std::deque<std::function<void(DialogPtr)>> steps;
std::vector<std::string> fronts;
UniversalProcPtr real_modal = nullptr;
void scripted_modal(ModalFilterUPP filter, SInt16 *item)
{
    WindowPtr front = FrontWindow();
    fronts.push_back(window_title(front));
    if (!steps.empty() && front) {
        x_pump(500);
        auto step = std::move(steps.front());
        steps.pop_front();
        step(reinterpret_cast<DialogPtr>(front));
    } else {
        ADD_FAILURE() << "the dialog asks for more than its script";
        *item = kOK;
        return;
    }
    reinterpret_cast<void (*)(ModalFilterUPP, SInt16 *)>(real_modal)(filter, item);
}

class NewlineAskX : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(start_dialogs_x());
        static int serial = 0;
        dir_ = std::string(std::getenv("HOME")) + "/newline" + std::to_string(++serial);
        run_command("rm -rf '" + dir_ + "'");
        steps.clear();
        fronts.clear();
        real_modal = NGetTrapAddress(0xA991, kToolboxTrapType);
        NSetTrapAddress(reinterpret_cast<UniversalProcPtr>(&scripted_modal), 0xA991, kToolboxTrapType);
        FlushEvents(everyEvent, 0);
    }
    void TearDown() override
    {
        if (vcb_)
            vcb_->vcbAtrb = saved_atrb_;
        NSetTrapAddress(real_modal, 0xA991, kToolboxTrapType);
        run_command("rm -rf '" + dir_ + "'");
    }
    /* A TEXT file of the test's folder holding Unix text, written through
     * the File Manager; its FSSpec. */
    FSSpec text_file(const std::string &name)
    {
        if (!folder_) {
            FSSpec d{};
            EXPECT_EQ(lg_darudivo_native_to_fsspec(dir_.c_str(), &d), fnfErr);
            EXPECT_EQ(FSpDirCreate(&d, 0, &folder_), noErr);
            vref_ = d.vRefNum;
        }
        FSSpec s{};
        Str255 n{};
        n[0] = static_cast<unsigned char>(name.size());
        std::memcpy(n + 1, name.data(), name.size());
        EXPECT_EQ(FSMakeFSSpec(vref_, folder_, n, &s), fnfErr);
        EXPECT_EQ(FSpCreate(&s, 0x74747874 /* 'ttxt' */, 0x54455854 /* 'TEXT' */, 0), noErr);
        SInt16 ref = 0;
        EXPECT_EQ(FSpOpenDF(&s, fsRdWrPerm, &ref), noErr);
        const char text[] = "one\ntwo\n";
        SInt32 count = sizeof text - 1;
        EXPECT_EQ(FSWrite(ref, &count, text), noErr);
        EXPECT_EQ(FSClose(ref), noErr);
        return s;
    }
    /* Makes the folder's volume ask (a TEXT file written there is asked
     * about when it is closed, so the files are made first). */
    void ask_on_volume()
    {
        vcb_ = lg_foreign_vcb_for_vrefnum(vref_);
        ASSERT_NE(vcb_, nullptr);
        saved_atrb_ = vcb_->vcbAtrb;
        vcb_->vcbAtrb = static_cast<UInt16>((saved_atrb_ & ~(kLgVcbTranslateText | kLgVcbTranslateAnyCreator)) |
                                            kLgVcbAskTranslate);
    }
    /* The data fork as the program reads it. */
    static std::string read_text(const FSSpec &s)
    {
        SInt16 ref = 0;
        EXPECT_EQ(FSpOpenDF(&s, fsRdPerm, &ref), noErr);
        char buf[64] = {};
        SInt32 count = sizeof buf;
        const OSErr err = FSRead(ref, &count, buf);
        EXPECT_TRUE(err == noErr || err == eofErr) << err;
        EXPECT_EQ(FSClose(ref), noErr);
        return std::string(buf, static_cast<std::size_t>(count < 0 ? 0 : count));
    }
    /* Whether the radio buttons of the dialog are on: Unix, Macintosh. */
    static std::vector<int> styles(DialogPtr d)
    {
        std::vector<int> out;
        for (SInt16 n : {kUnix, kMac}) {
            SInt16 type = 0;
            Handle h = nullptr;
            Rect r{};
            GetDialogItem(d, n, &type, &h, &r);
            out.push_back(GetControlValue(reinterpret_cast<ControlHandle>(h)));
        }
        return out;
    }
    static std::string param0()
    {
        Handle h = lg_dialog_dastrings()[0];
        return h && *h ? std::string(*h + 1, *h + 1 + static_cast<unsigned char>(**h)) : std::string();
    }

    std::string dir_;
    SInt32 folder_ = 0;
    SInt16 vref_ = 0;
    VCB *vcb_ = nullptr;
    UInt16 saved_atrb_ = 0;
};

TEST_F(NewlineAskX, ATextFileOpenedAsksOnceAndReadsWithTheChosenLineBreaks)
{
    const FSSpec notes = text_file("notes");
    const FSSpec other = text_file("other");
    ask_on_volume();

    std::vector<int> preset, chosen;
    std::string named;
    steps.push_back([&](DialogPtr d) {
        preset = styles(d);
        named = param0();
        click_item(d, kUnix);
    });
    steps.push_back([&](DialogPtr d) {
        chosen = styles(d);
        click_item(d, kOK);
    });
    EXPECT_EQ(read_text(notes), "one\rtwo\r") << "Unix line breaks read as the Macintosh's";
    EXPECT_TRUE(steps.empty()) << "the dialog never ran its steps";
    EXPECT_EQ(fronts, (std::vector<std::string>{kNewline, kNewline}));
    EXPECT_EQ(named, "notes");
    EXPECT_EQ(preset, (std::vector<int>{0, 1})) << "the volume does not translate: Macintosh style first";
    EXPECT_EQ(chosen, (std::vector<int>{1, 0}));

    /* The choice is kept for the file: no question again. */
    EXPECT_EQ(read_text(notes), "one\rtwo\r");
    EXPECT_EQ(fronts.size(), 2u);

    /* Another file asks again; kept Macintosh style, it reads as it is. */
    steps.push_back([&](DialogPtr d) { click_item(d, kMac); });
    steps.push_back([&](DialogPtr d) {
        chosen = styles(d);
        click_item(d, kOK);
    });
    EXPECT_EQ(read_text(other), "one\ntwo\n");
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(chosen, (std::vector<int>{0, 1}));
    EXPECT_EQ(read_text(other), "one\ntwo\n");
    EXPECT_TRUE(steps.empty());
}

} // namespace
