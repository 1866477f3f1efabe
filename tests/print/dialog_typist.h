/* A user at the print dialogs: each dialog that comes to the front is
 * looked at as it first shows (its place, each item's centre and text),
 * and a typist on a thread of its own clicks and types into it with
 * xdotool from beside the program while the dialog's modal loop runs. */
#ifndef LORVO_TESTS_PRINT_DIALOG_TYPIST_H
#define LORVO_TESTS_PRINT_DIALOG_TYPIST_H

#include <mac/Dialogs.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lorvo_test {

/* A dialog as it first showed: its place on the screen, the root point of
 * each item's centre and each item's text (a control's title). */
struct Shown {
    DialogPtr dialog = nullptr;
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::pair<int, int>> centres;
    std::vector<std::string> texts;
    /* The printer list dialog's list (its reference constant). */
    std::vector<std::string> cells;
};

/* The items of the page set-up dialog the tests click. */
enum : int { kSetupOK = 1, kSetupTitle = 3, kA4 = 7, kLandscape = 13, kScale = 16, kFlipH = 20, kInvert = 22 };
/* The items of the job dialog the tests click. */
enum : int { kJobPrint = 1, kJobTitle = 3, kFrom = 7, kFromField = 8, kToField = 10, kCopies = 12,
             kPrinterName = 13, kManual = 16, kColour = 17, kToPrinter = 21, kToFile = 22, kChoose = 23 };

/* One thing the typist does. */
struct Step {
    enum Kind { Wait, Click, Keys, Type, Shot } kind;
    int n = 0;
    std::string text;
};
/* Waits until that many dialogs have shown; the later steps act on the
 * last of them. */
Step wait_for(int dialogs);
/* A click in the centre of the item. */
Step click(int item);
/* Keys as xdotool names them. */
Step keys(const std::string &k);
Step type(const std::string &t);
/* In an alert whose text is its item 2: a click on the text gives it the
 * keyboard, then Return answers its default item, OK. */
Step ok_alert();
/* A PNG of the dialog and its frame. */
Step shot(const std::string &png);

/* Where the pictures of the dialogs go: LORVO_SCREENSHOT_DIR when set (to
 * keep them), else the test's own temporary directory. */
std::string picture(const char *name);

class DialogTypist {
public:
    ~DialogTypist() { done(); }
    /* Starts looking at the dialogs that come to the front (WaitNextEvent's
     * slot is patched; the test's trap tables restore it). */
    void watch(const std::string &display);
    /* The steps, from a thread of their own while the dialog runs. */
    void act(std::vector<Step> steps);
    void done();
    std::vector<Shown> shown();

private:
    std::string display_;
    std::thread typist_;
};

} // namespace lorvo_test

#endif
