/* A model folder carried to an HFS image by the real program: the image
 * made with hformat, added as a volume with the File Systems desk
 * accessory, the folder copied there with the Copy Files desk accessory
 * (the Apple menu, clicks in its lists and buttons at the places its
 * dialog's items give), the model opened from the image through the Open
 * dialog; and the image read back with hfsutils: the folder, the file with
 * its type and creator, both forks byte for byte. */
#include "tests/common/test_support.h"
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"
#include "tests/files/appledouble_reader.h"
#include "tests/files/macbinary.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace lorvo_test {
namespace {

/* A place and a transition joined by an arc, and a box whose sub-page
 * holds a place: the model file has pages in its resource fork. */
const std::vector<std::string> kLines = {
    "CN(7:Place12,1)",         "CT(4:name,1,3:one)", "PO(1,100,60)",     "CN(7:Trans13,2)",
    "CT(5:guard,2,2:t1)",      "PO(2,260,60)",       "CA(3:Arc,5,1,2)",  "CB(3:Box,3,-2)",
    "PO(-1,3,60,180,140,240)", "CD(3)",              "CN(7:Place12,12)", "CT(4:name,12,5:inner)",
    "PO(12,40,40)",            "CD(0)",
};

/* The Copy Files dialog's items, from its content's top-left corner (the
 * rectangles of its item list): the lists' first rows (16 pixels high, the
 * small icon at the left of each) and the buttons' middles. */
constexpr int kRowHeight = 16;
constexpr int kListLeft = 17;
constexpr int kSourceTop = 69, kDestTop = 339, kVisibleRows = 7;
struct Spot {
    int h, v;
};
constexpr Spot kCopyAll{291, 480}, kCopyCancel{116, 480}, kCopyAdd{339, 171};
/* The File Systems dialog's Add button. */
constexpr Spot kFsAdd{307, 264};

/* xdotool's names of the keys that type a text. */
std::string keys_of(const std::string &text)
{
    std::string out;
    for (char c : text) {
        std::string k(1, c);
        if (c == '/')
            k = "slash";
        else if (c == '.')
            k = "period";
        else if (c == '-')
            k = "minus";
        else if (c == '_')
            k = "underscore";
        else if (c == ' ')
            k = "space";
        out += (out.empty() ? "" : " ") + k;
    }
    return out;
}

bool dark(std::uint32_t p)
{
    return (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) < 3 * 96;
}

class CopyFilesJourney : public ModelFiles {
protected:
    void SetUp() override
    {
        ModelFiles::SetUp();
        if (HasFatalFailure())
            return;
        /* No window manager: the dialogs' items are where the program
         * put its windows. */
        if (!s_.up(false))
            LORVO_SKIP_OR_FAIL(s_.why());
        /* False errors this journey still prints, being mended. */
        s_.allow_console_line(kKnownBoutInhib);
        s_.allow_console_line(kKnownTtDessine);
        hfs_home_ = s_.scratch("hfsutils");
        ::mkdir(hfs_home_.c_str(), 0755);
        image_ = s_.home() + "/Archive.img";
        write_file(image_, "");
        ASSERT_EQ(::truncate(image_.c_str(), 4096 * 512), 0);
        int status = 0;
        const std::string out = hfs("hformat -l Archive '" + image_ + "'", &status);
        ASSERT_EQ(status, 0) << out;
        /* The folder's name sorts after everything else the home folder
         * holds ("Archive.img", the program's ".lorvo" and "Clipboard"). */
        folder_ = s_.home() + "/Nets";
        ::mkdir(folder_.c_str(), 0755);
        model_ = folder_ + "/net";
        ASSERT_TRUE(write_model(kLines, model_));
        ASSERT_TRUE(make_graphic(model_));
    }

    /* hfsutils keeps its current volume under $HOME: a folder of its own. */
    std::string hfs(const std::string &command, int *status = nullptr)
    {
        return run_command("export HOME='" + hfs_home_ + "'; " + command + " 2>&1", status);
    }

    /* An item of the Apple menu (titled "Info"), by the Down keys that
     * reach it from the menu's first item (the separator is passed over):
     * 1 About Darudivo, 2 Copy Files, 3 File Systems. */
    void apple_item(int downs)
    {
        std::string keys = "F10 Down";
        for (int i = 0; i < downs; ++i)
            keys += " Down";
        s_.key(bar_, keys + " Return");
    }

    void click_in(const TopWindow &w, Spot s) { s_.click(w.x + s.h, w.y + s.v); }
    /* A row of a Copy Files list, clicked once or twice. */
    void row(const TopWindow &w, int top, int n, bool twice)
    {
        const int x = w.x + kListLeft + 40, y = w.y + top + n * kRowHeight + kRowHeight / 2;
        if (!twice) {
            s_.click(x, y);
            return;
        }
        /* Two clicks close enough in time to make a double click. */
        run_command("DISPLAY=" + s_.display() + " timeout 30 " + std::string(LORVO_XDOTOOL) + " mousemove " +
                    std::to_string(x) + " " + std::to_string(y) + " sleep 0.15 click --repeat 2 --delay 80 1 sleep 0.15");
    }
    /* The last row of a list that shows an icon: the last entry listed. */
    int last_row(const TopWindow &w, int top)
    {
        int last = -1;
        for (int n = 0; n < kVisibleRows; ++n)
            for (std::uint32_t p : s_.pixels(w.x + kListLeft + 1, w.y + top + n * kRowHeight + 1, 14, 14))
                if (dark(p)) {
                    last = n;
                    break;
                }
        return last;
    }
    /* The number of rows shown, once it has settled on more than none. */
    int rows_settled(const TopWindow &w, int top, int at_least)
    {
        int n = -1;
        until([&] { return (n = last_row(w, top)) + 1 >= at_least; }, 10000);
        return n;
    }

    E2eSession s_;
    TopWindow console_, bar_;
    std::string hfs_home_, image_, folder_, model_;
};

TEST_F(CopyFilesJourney, AModelFolderGoesToAnHfsImageAndOpensFromThere)
{
    ASSERT_TRUE(s_.start());
    ASSERT_TRUE(s_.wait_widget("historic", &console_, 60000)) << s_.why();
    ASSERT_TRUE(s_.wait_window("Lorvo", &bar_)) << s_.why();

    /* File Systems: the image's path typed over the one selected, Add
     * mounts it and ends the dialog. */
    apple_item(3);
    TopWindow fs;
    ASSERT_TRUE(s_.wait_window("File Systems", &fs)) << s_.why();
    s_.focus(fs);
    s_.press(keys_of(image_));
    e2e_shot(s_, "copy-files-file-systems");
    click_in(fs, kFsAdd);
    ASSERT_TRUE(s_.wait_gone("File Systems", 20000)) << s_.names();

    /* Copy Files: both panes start where the image was mounted, among
     * the volumes (the home folder's first, the image last). The source
     * goes into the home folder and chooses the model folder (its last
     * entry); the destination goes into the image. */
    apple_item(2);
    TopWindow copy;
    ASSERT_TRUE(s_.wait_window("Copy Files", &copy)) << s_.why();
    ASSERT_EQ(rows_settled(copy, kSourceTop, 2), 1) << "two volumes";
    ASSERT_EQ(rows_settled(copy, kDestTop, 2), 1) << "two volumes";
    row(copy, kSourceTop, 0, true);
    const int folder_row = rows_settled(copy, kSourceTop, 4);
    ASSERT_GE(folder_row, 3) << "\".\", \"..\" and the home folder's entries";
    row(copy, kSourceTop, folder_row, false);
    click_in(copy, kCopyAdd);
    row(copy, kDestTop, 1, true);
    ASSERT_EQ(rows_settled(copy, kDestTop, 2), 1) << "the image's root: \".\" and \"..\" only";
    e2e_shot(s_, "copy-files-chosen");

    /* Copy All asks first ("Confirm Copy"); OK, its first button, copies. */
    click_in(copy, kCopyAll);
    TopWindow confirm;
    ASSERT_TRUE(s_.wait_window("Alert", &confirm)) << s_.why();
    e2e_shot(s_, "copy-files-confirm");
    std::vector<TopWindow> buttons;
    for (const TopWindow &b : s_.leaves(confirm))
        if (b.w >= 40 && b.w <= 140 && b.h >= 20 && b.h <= 60)
            buttons.push_back(b);
    ASSERT_GE(buttons.size(), 2u);
    const TopWindow *ok = &buttons[0];
    for (const TopWindow &b : buttons)
        if (b.x < ok->x)
            ok = &b;
    s_.click(ok->x + ok->w / 2, ok->y + ok->h / 2);
    ASSERT_TRUE(s_.wait_gone("Alert", 20000)) << s_.names();
    /* The dialog stays for more copies; Cancel ends it. */
    e2e_shot(s_, "copy-files-copied");
    click_in(copy, kCopyCancel);
    ASSERT_TRUE(s_.wait_gone("Copy Files")) << s_.names();

    /* The model opened from the image: File > Open starts among the
     * volumes too; a letter typed selects the first entry that begins with
     * it, and Return opens it (a volume or a folder is gone into). */
    s_.key(bar_, "super+o");
    TopWindow open;
    ASSERT_TRUE(s_.wait_window("Select one File", &open)) << s_.why();
    s_.focus(open);
    s_.press("A");
    s_.press("Return");
    s_.press("N");
    s_.press("Return");
    e2e_shot(s_, "copy-files-open-dialog");
    s_.press("n");
    s_.press("Return");
    TopWindow w;
    ASSERT_TRUE(s_.wait_window("net.root.1", &w, 30000)) << s_.why();
    /* Place #1 (40 by 30 at 100,60) where the model puts it: its sides
     * dark, its middle white. */
    EXPECT_TRUE(until([&] {
        return dark(s_.pixel(w.x + 100, w.y + 75)) && dark(s_.pixel(w.x + 139, w.y + 75)) &&
               s_.pixel(w.x + 120, w.y + 75) == 0xFFFFFFu;
    })) << "the model's first place";
    e2e_shot(s_, "copy-files-opened-from-image");
    s_.key(console_, "super+q");
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
    EXPECT_EQ(s_.out(), "");
    EXPECT_EQ(s_.err(), "");

    /* hfsutils reads the image: the folder, the model file with its type
     * and creator, its data fork and its resource fork byte for byte. */
    int status = 0;
    std::string out = hfs("hmount '" + image_ + "'", &status);
    ASSERT_EQ(status, 0) << out;
    out = hfs("hls -l ':Nets'", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(listed_line(out, "net").rfind("f  lvf1/WZKM ", 0), 0u) << out;
    const std::string data = s_.scratch("net.data"), bin = s_.scratch("net.bin");
    out = hfs("hcopy -r ':Nets:net' '" + data + "' && hcopy -m ':Nets:net' '" + bin + "'", &status);
    hfs("humount");
    ASSERT_EQ(status, 0) << out;
    const std::string original = read_file(model_);
    ASSERT_FALSE(original.empty());
    EXPECT_EQ(read_file(data), original) << "the data fork";
    const std::string side = read_file(folder_ + "/%net");
    const AdHeader h = parse_ad(side);
    ASSERT_TRUE(h.ok);
    const AdEntry *fork = h.find(2);
    ASSERT_NE(fork, nullptr);
    ASSERT_GT(fork->length, 0u);
    EXPECT_EQ(macbinary_resource_fork(read_file(bin)), side.substr(fork->offset, fork->length)) << "the resource fork";
}

/* Under the Motif window manager: the console clicked beside the Copy Files
 * accessory (the window manager raises what is clicked) leaves the
 * accessory above it, as drawn before, and the accessory's own button
 * still takes the next click. */
class CopyFilesMwmJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!s_.up(true))
            LORVO_SKIP_OR_FAIL(s_.why());
    }
    E2eSession s_;
};

TEST_F(CopyFilesMwmJourney, TheAccessoryStaysAboveTheConsoleClickedBesideIt)
{
    ASSERT_TRUE(s_.start());
    TopWindow console, bar, copy;
    ASSERT_TRUE(s_.wait_widget("historic", &console, 60000)) << s_.why();
    ASSERT_TRUE(s_.wait_window("Lorvo", &bar)) << s_.why();
    /* Apple menu, its second item after the separator: Copy Files. */
    s_.key(bar, "F10 Down Down Down Return");
    ASSERT_TRUE(s_.wait_window("Copy Files", &copy)) << s_.why();
    until([] { return false; }, 1500);
    const std::vector<std::uint32_t> before = s_.pixels(copy.x, copy.y, copy.w, copy.h);
    e2e_shot(s_, "copy-files-mwm-before");

    /* A point of the console that the accessory does not cover. */
    int px = -1, py = -1;
    for (int y = console.y + 10; y < console.y + console.h - 10 && px < 0; y += 10)
        for (int x = console.x + 10; x < console.x + console.w - 10; x += 10)
            if (x < copy.x || x >= copy.x + copy.w || y < copy.y || y >= copy.y + copy.h) {
                px = x;
                py = y;
                break;
            }
    ASSERT_GE(px, 0) << "the console lies wholly under the accessory";
    s_.click(px, py);
    until([] { return false; }, 1500);
    e2e_shot(s_, "copy-files-mwm-console-clicked");
    const std::vector<std::uint32_t> after = s_.pixels(copy.x, copy.y, copy.w, copy.h);
    ASSERT_FALSE(before.empty()) << "the accessory's pixels";
    ASSERT_EQ(after.size(), before.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i)
        changed += after[i] != before[i];
    EXPECT_LT(changed, before.size() / 50) << changed << " of " << before.size() << " pixels of the accessory changed";

    s_.click(copy.x + kCopyCancel.h, copy.y + kCopyCancel.v);
    EXPECT_TRUE(s_.wait_gone("Copy Files", 20000)) << "Cancel took the click: " << s_.names();
    s_.key(console, "super+q");
    EXPECT_EQ(s_.wait_exit(), 0) << s_.err();
}

} // namespace
} // namespace lorvo_test
