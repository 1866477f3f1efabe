/* Shared by the connection's suites: the emulation started on a display
 * under mwm with the program's resources, the real dialogs answered by
 * keys that xdotool types from beside the program, the program's own
 * console window over real TextEdit, and a resource file of the test's
 * own above the program's that sends the platform's port and hosts to a
 * scripted peer on 127.0.0.1. */
#ifndef LORVO_TESTS_PROTOCOL_TEST_CONNEXION_SUPPORT_H
#define LORVO_TESTS_PROTOCOL_TEST_CONNEXION_SUPPORT_H

#include "tests/model/model_test_support.h"

#include "editor/model/console.h"

#include <mac/Dialogs.h>
#include <mac/Files.h>

#include <string>
#include <thread>
#include <vector>

namespace lorvo_test {

/* What ModalDialog saw of the front dialog before each of its passes. */
struct DialogLook {
    int passes = 0;
    std::vector<std::string> texts; /* the items' texts at the first pass, item 1 first */
    std::vector<bool> ok_enabled;   /* item 1 enabled, per pass */
    std::string last_item6;         /* at the last pass */
    std::string last_item7;
};
DialogLook &dialog_look();

class LinkXTest : public ModelTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /* Once a window whose title begins so shows, clicks at (h, v) of it
     * (which gives it the focus) and plays the steps, from a thread of its
     * own while the program waits in the dialog: "key:Return" presses a key
     * (xdotool's names), "type:abc" types a text, "click:Title h v" clicks
     * in another window once it shows (a title without spaces, matched at
     * its start); the steps after it go to the focus; "wait:ms" pauses. With a picture name, the
     * window is photographed first. */
    void type_into(const std::string &title, int h, int v, const std::vector<std::string> &steps,
                   const std::string &picture = "");
    /* Presses keys on whatever window has the focus once a window without
     * a title (an alert) shows at least ms milliseconds. */
    void keys_later(int ms, const std::vector<std::string> &keys, const std::string &picture = "");
    void join_typist();

    /* The console window's text since the last call, LF line ends; then
     * cleared, as the user's Select All and Clear would. */
    std::string take_console();
    /* The same, one line each, without their line ends. */
    std::vector<std::string> take_messages();
    /* How many pixels of the console's text area, read back from the
     * display, are not white. */
    int console_ink();
    /* A PNG of the console window under the pictures' directory. */
    bool console_picture(const char *name);

    /* The platform's port (NBR# 131, both kinds) and one host 127.0.0.1,
     * in a resource file of the test above the program's. */
    void platform_at(UInt16 port);
    /* Closes that resource file again. */
    void platform_gone();

    std::string display_;
    /* The program's console, made as start-up makes it. */
    TextStruct console_window_ = nullptr;
    std::thread typist_;
    SInt16 ports_file_ = 0;
    SInt16 saved_file_ = 0;
    FSSpec ports_spec_{};
};

/* The path of a picture of the test: LORVO_SCREENSHOT_DIR when set, else
 * the test's temporary directory. */
std::string picture_path(const char *name);

} // namespace lorvo_test

#endif
