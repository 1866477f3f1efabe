/* The X side of the palette suite, in plain types (the Mac headers and
 * Xlib's cannot meet in one file): what the X server did to a window, seen
 * from a connection of its own as another client would see it. */
#ifndef LORVO_TESTS_SHELL_PALETTE_X_SIDE_H
#define LORVO_TESTS_SHELL_PALETTE_X_SIDE_H

struct gui_window;

namespace lorvo_test {

/* The maps and unmaps of a window's top-level X window, counted from the
 * watch's start. */
class MapWatch {
public:
    explicit MapWatch(gui_window *window);
    ~MapWatch();
    MapWatch(const MapWatch &) = delete;
    MapWatch &operator=(const MapWatch &) = delete;
    /* Whether the watch could start. */
    bool watching() const { return display_ != nullptr; }
    /* Reads what the server did up to the application's last request. */
    void read();
    int maps() const { return maps_; }
    int unmaps() const { return unmaps_; }

private:
    void *display_ = nullptr;
    unsigned long window_ = 0;
    int maps_ = 0, unmaps_ = 0;
};

} // namespace lorvo_test

#endif
