/* Scripts for the dialogs that run their own modal loop (the desk
 * accessories, Get Info) and for the pop-up menus that the Menu Manager
 * tracks, played as a user plays them: a step acts once the window it names
 * is in front and has been idle a while (the application's modal hook,
 * which those dialogs' filters call on every pass, takes it), and a pop-up
 * item is clicked on the display once its menu is shown (the Menu Manager's
 * hook, which the tracking calls on every pass, clicks it). */
#ifndef LORVO_TESTS_UI_MODAL_SCRIPT_H
#define LORVO_TESTS_UI_MODAL_SCRIPT_H

#include <mac/Dialogs.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lorvo_test {

/* One step: when the window titled so is in front and viewable on the
 * server, act on it. A step not taken within its time limit (counted from
 * the moment it became the next one) fails the test with the windows seen
 * and throws ModalStepTimeout out of the dialog's loop, rather than leave
 * the test waiting on a dialog nobody will answer (a click lost before
 * its window was mapped, a window that never comes). */
struct ModalStep {
    std::string window;
    std::function<void(DialogPtr)> act;
    int limit_ms = 20000;
};
struct ModalStepTimeout : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/* The steps still to run, in order. */
std::deque<ModalStep> &modal_steps();
/* The titles of the front windows seen, each once per change. */
std::vector<std::string> &modal_fronts();
/* Installs the application's modal hook over empty steps; stop removes it. */
void modal_script_start();
void modal_script_stop();

/* The built-in drivers of the desk accessories registered with the Device
 * Manager, and the script system's tables they use, once per process. */
void desk_drivers_once();

/* The title of a window, "" for none. */
std::string window_title(WindowPtr w);

/* Arms a click on the item of the pop-up menu (the names its widgets have:
 * the menu's title, "item" for an untitled one, and the item's text) the
 * next time a pop-up is tracked; the click happens once the item is shown.
 * popup_choice_pending says whether it has not happened yet. */
void choose_from_popup(const std::string &menu, const std::string &item);
bool popup_choice_pending();

} // namespace lorvo_test

#endif
