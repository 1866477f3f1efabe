/* A small XDND source: another client of the display, on a connection of
 * its own, that drags a file list onto a window as a file manager does
 * (XdndEnter, XdndPosition, XdndDrop, the XdndSelection converted to
 * "text/uri-list") and reads what the target answers. It runs in the
 * test's thread: each wait pumps the application's X loop (the given
 * procedure) between looks at its own connection, and is bounded. Plain
 * types: the Mac headers and Xlib's cannot meet in one file. */
#ifndef LORVO_TESTS_UI_XDND_SOURCE_H
#define LORVO_TESTS_UI_XDND_SOURCE_H

#include <cstdint>
#include <string>
#include <vector>

namespace lorvo_test {

class XdndSource {
public:
    /* How the source answers the target's request for the list. */
    enum class Answer { List, Vanish, Never };
    /* What came back from the target: -1 nothing in time, 0 refused, 1
     * accepted. */
    struct Reply {
        int answer = -1;
        bool copy = false; /* the action named is XdndActionCopy */
    };

    ~XdndSource();
    /* Opens the connection on the fixture's display and the source's own
     * window; false when it cannot. */
    bool open(const char *fixture, void (*pump)(int ms));
    /* The same on a display named as X names them (":12"). */
    bool open_display(const std::string &name, void (*pump)(int ms));
    void close();
    /* The top-level window under a root point that carries XdndAware (0
     * when none), and the version it names. */
    std::uintptr_t aware_at(int rx, int ry, long *version = nullptr);
    /* The types offered and the bytes given for "text/uri-list". More than
     * three types go in XdndTypeList. */
    void offer(const std::vector<std::string> &types, const std::string &list);
    void enter(std::uintptr_t target);
    Reply position(std::uintptr_t target, int rx, int ry);
    void leave(std::uintptr_t target);
    /* Drops, answers the target's request for the list as told, and waits
     * for XdndFinished up to wait_ms. */
    Reply drop(std::uintptr_t target, Answer answer = Answer::List, int wait_ms = 5000);
    /* Whether the target asked for the list (and with which type). */
    int requests() const { return requests_; }
    std::string requested_type() const { return requested_type_; }
    /* The longest that one pump of the application took during the last
     * wait, in milliseconds: the application's loop never stood still. */
    long longest_pump_ms() const { return longest_pump_ms_; }

private:
    void serve();
    Reply wait_for(const char *message, int wait_ms, bool answer_requests);
    void *display_ = nullptr;
    unsigned long window_ = 0;
    void (*pump_)(int) = nullptr;
    std::vector<std::string> types_;
    std::string list_;
    unsigned long time_ = 0;
    int requests_ = 0;
    std::string requested_type_;
    long longest_pump_ms_ = 0;
    Answer answer_ = Answer::List;
};

} // namespace lorvo_test

#endif
