/* Shared by the desk accessory suites: the emulation started on the
 * accessories' private display with the built-in drivers registered, and a
 * watch over every pass of an accessory's event loop. The accessory runs
 * its dialog on the main thread inside OpenDeskAcc while a thread of the
 * test acts as the user with xdotool; the main thread, at each call of
 * the WaitNextEvent trap (the real call runs after the watch), tells that
 * thread which dialog is in front and where. */
#ifndef LORVO_TESTS_UI_DESK_TEST_SUPPORT_H
#define LORVO_TESTS_UI_DESK_TEST_SUPPORT_H

#include <mac/MacTypes.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

namespace lorvo_desk {

std::string pstr(const unsigned char *p);

/* A Pascal string kept alive for the call. */
struct P {
    Str255 bytes{};
    explicit P(const std::string &s);
    operator const unsigned char *() const { return bytes; }
};

/* Run on the main thread at every pass, before the real WaitNextEvent. */
extern std::function<void()> on_pass;

/* The global top-left of the front window once one titled so has been in
 * front for a few passes of its loop; false when none came in 15 s. Given
 * `after` (a count of front_passes), only later passes count: the window in
 * front again once what an input started there is done. */
bool wait_for_front(const std::string &title, int *left, int *top, int after = -1);
/* The passes of the loop so far with a window in front. */
/* Waits (15 s at most) until the loop has seen a front window of this
 * title once: for a modal window whose loop may sleep until its next
 * event, so that no further pass comes to settle it (its pixels tell when
 * it is drawn). */
bool wait_for_front_seen(const std::string &title, int *left, int *top);
/* The title of the front window at the loop's last pass. */
std::string front_title();
int front_passes();
/* The events of a kind (mouseUp, keyDown …) the loop was handed so far,
 * and a wait of up to 15 s until it was handed more than `seen`. */
int events_handed(UInt16 what);
bool wait_events_handed(UInt16 what, int seen);
/* A wait of up to 15 s for a flag the main thread sets. */
bool wait_flag(const std::atomic<bool> &flag);
/* The size of the front window last seen. */
void front_size(int *width, int *height);

class DeskX : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    static std::string shots(const std::string &name);
};

} // namespace lorvo_desk

#endif
