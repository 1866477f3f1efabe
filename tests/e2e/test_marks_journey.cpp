/* What the program leaves on the screen, looked at in its pixels: the Save
 * dialog's default button keeps a label as a folder is chosen in the list
 * (it says Open) and once the folder is opened (it says Save again). */
#include "tests/e2e/e2e_harness.h"
#include "tests/e2e/e2e_model.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>

namespace lorvo_test {
namespace {

bool dark(std::uint32_t p)
{
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return r + g + b < 3 * 96;
}

/* Places in the Save dialog, from its top-left corner: the list's left
 * edge, its row of the fourth entry (".", "..", "Fonts", then the folder
 * "models"), and the label of the default button at the bottom right. */
constexpr int kListEdgeX = 9, kListTop = 40, kListBottom = 120;
constexpr int kFolderRowX = 55, kFolderRowY = 95;
constexpr int kLabelX = 268, kLabelY = 194, kLabelW = 48, kLabelH = 10;
constexpr int kCancelX = 292, kCancelY = 165;

class MarksJourney : public ProgramJourney {
protected:
    int dark_in(const TopWindow &w, int x, int y, int width, int height)
    {
        int n = 0;
        for (std::uint32_t p : s_.pixels(w.x + x, w.y + y, width, height))
            n += dark(p);
        return n;
    }
    /* The default button shows a label: dark letters inside its frame
     * (the ring and the frame's shadows stay out of the rectangle). */
    bool labelled(const TopWindow &save) { return dark_in(save, kLabelX, kLabelY, kLabelW, kLabelH) >= 15; }
};

TEST_F(MarksJourney, TheSaveDialogsDefaultButtonKeepsItsLabelAsAFolderIsChosenAndOpened)
{
    /* False errors this journey still prints, being mended. */
    s_.allow_console_line(kKnownBoutInhib);
    const std::string own = program_folder();
    ASSERT_TRUE(copy_graphic_formalism(volume_.path("prefs/petri"), own + "/petri"));
    ::mkdir((own + "/models").c_str(), 0755);
    ASSERT_NO_FATAL_FAILURE(start());
    TopWindow palette, w;
    ASSERT_TRUE(new_model_of_typed_formalism(s_, console_, "pet", "Petri nets", &palette, &w)) << s_.why();
    ASSERT_TRUE(choose_tool(s_, palette, kPalettePlaceTool)) << "the place tool";
    s_.click(w.x + 100, w.y + 100);
    TopWindow save;
    s_.key(w, "super+s");
    ASSERT_TRUE(s_.wait_window("File Save", &save)) << s_.why();
    ASSERT_TRUE(until([&] { return labelled(save); })) << "the Save button's label as the dialog opens";

    /* The folder chosen in the list: a first click gives the list the
     * focus (its frame darkens), the second chooses the row. */
    s_.click(save.x + kFolderRowX, save.y + kFolderRowY);
    ASSERT_TRUE(until([&] { return dark_in(save, kListEdgeX, kListTop, 1, kListBottom - kListTop) > 60; }))
        << "the list's focus frame";
    s_.click(save.x + kFolderRowX, save.y + kFolderRowY);
    ASSERT_TRUE(until([&] {
        for (std::uint32_t p : s_.pixels(save.x + kFolderRowX + 60, save.y + kFolderRowY, 40, 1))
            if ((p & 0xFF) > (p >> 16 & 0xFF) + 40)
                return true;
        return false;
    })) << "the folder's row chosen";
    EXPECT_TRUE(until([&] { return labelled(save); })) << "the default button (Open) shows no label";
    e2e_shot(s_, "marks-save-folder-chosen");

    /* The default button opens the folder: the list shows its entries
     * (none past ".." here) and the button says Save again. */
    s_.click(save.x + kLabelX + kLabelW / 2, save.y + kLabelY + kLabelH / 2);
    ASSERT_TRUE(until([&] { return dark_in(save, kFolderRowX - 20, 70, 80, 40) == 0; })) << "the folder opened";
    EXPECT_TRUE(until([&] { return labelled(save); })) << "the default button (Save) shows no label";
    e2e_shot(s_, "marks-save-folder-opened");

    /* Cancelled: the model stays unsaved, and Quit asks. */
    s_.click(save.x + kCancelX, save.y + kCancelY);
    ASSERT_TRUE(s_.wait_gone("File Save")) << s_.names();
    quit_without_saving_with_status_zero();
}

} // namespace
} // namespace lorvo_test
