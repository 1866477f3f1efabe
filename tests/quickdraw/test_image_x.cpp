/* Image transfer on the private X server at depth 24: memory pixels to a
 * pixmap and back, exact, through the shared-memory extension and without
 * it; small images through XPutImage; the block allocator of the segment;
 * and no segment left behind by the process that made it. The X calls are
 * counted by wrapping them at link time. The shared-memory state lives for
 * the process, so each case runs in a child. */
/* gtest first: Xlib defines macros (None, Bool ...) that its headers use as names. */
#include <gtest/gtest.h>

#include "tests/common/test_support.h"

#include "toolbox/gui/xapp.h"
#include "toolbox/quickdraw/image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

/* toolbox/core/config.h, which the X headers cannot meet: the display
 * category and its no_shared_memory key. */
void lg_base_set_values(int category, ...);
constexpr int kCatDisplay = 1;
constexpr int kDisplayNoSharedMemory = 12;

namespace {
int put_images = 0, shm_put_images = 0, get_images = 0, copy_areas = 0;
/* Shared puts that asked for a completion event. */
int completions_asked = 0;
/* Round trips made with XSync on the program's connection, the library's
 * and the test's. */
int syncs = 0;
/* The lowest and the highest address of the memory of the shared puts. */
const char *lowest_put = nullptr, *highest_put = nullptr;
}

extern "C" {
int __real_XPutImage(Display *, Drawable, GC, XImage *, int, int, int, int, unsigned, unsigned);
int __wrap_XPutImage(Display *d, Drawable w, GC gc, XImage *i, int sx, int sy, int dx, int dy, unsigned wd,
                     unsigned ht)
{
    ++put_images;
    return __real_XPutImage(d, w, gc, i, sx, sy, dx, dy, wd, ht);
}
Bool __real_XShmPutImage(Display *, Drawable, GC, XImage *, int, int, int, int, unsigned, unsigned, Bool);
Bool __wrap_XShmPutImage(Display *d, Drawable w, GC gc, XImage *i, int sx, int sy, int dx, int dy, unsigned wd,
                         unsigned ht, Bool ev)
{
    ++shm_put_images;
    if (ev)
        ++completions_asked;
    const char *end = i->data + static_cast<std::size_t>(i->bytes_per_line) * static_cast<std::size_t>(i->height);
    if (!lowest_put || i->data < lowest_put)
        lowest_put = i->data;
    if (!highest_put || end > highest_put)
        highest_put = end;
    return __real_XShmPutImage(d, w, gc, i, sx, sy, dx, dy, wd, ht, ev);
}
int __real_XSync(Display *, Bool);
int __wrap_XSync(Display *d, Bool discard)
{
    if (d == gui_globals.display)
        ++syncs;
    return __real_XSync(d, discard);
}
XImage *__real_XGetImage(Display *, Drawable, int, int, unsigned, unsigned, unsigned long, int);
XImage *__wrap_XGetImage(Display *d, Drawable w, int x, int y, unsigned wd, unsigned ht, unsigned long planes,
                         int format)
{
    ++get_images;
    return __real_XGetImage(d, w, x, y, wd, ht, planes, format);
}
int __real_XCopyArea(Display *, Drawable, Drawable, GC, int, int, unsigned, unsigned, int, int);
int __wrap_XCopyArea(Display *d, Drawable s, Drawable t, GC gc, int sx, int sy, unsigned w, unsigned h, int dx,
                     int dy)
{
    ++copy_areas;
    return __real_XCopyArea(d, s, t, gc, sx, sy, w, h, dx, dy);
}
}

namespace lorvo_test {
namespace {

struct Target {
    Pixmap pixmap = 0;
    GC gc = nullptr;
    int depth = 0;
};

std::string open_display(const std::string &name, Target *t, int w, int h)
{
    Display *d = XOpenDisplay(name.c_str());
    if (!d)
        return "cannot open " + name;
    gui_globals.display = d;
    gui_globals.visual = DefaultVisual(d, DefaultScreen(d));
    t->depth = DefaultDepth(d, DefaultScreen(d));
    t->pixmap = XCreatePixmap(d, DefaultRootWindow(d), static_cast<unsigned>(w), static_cast<unsigned>(h),
                              static_cast<unsigned>(t->depth));
    t->gc = XCreateGC(d, t->pixmap, 0, nullptr);
    return t->depth == 24 ? "" : "depth " + std::to_string(t->depth);
}

/* open_display, then the segment's size; "" when both are there. */
std::string open_with_segment(const std::string &name, Target *t, int w, int h, std::size_t *size)
{
    std::string c = open_display(name, t, w, h);
    *size = lg_darudivo_shm_size();
    if (c.empty() && *size == 0)
        c = "shared memory is off";
    return c;
}

/* Another client's connection holding the server, after the program's
 * requests so far are done: what the program sends from now on waits,
 * unread, until the hold ends. Null, with c set, when none opens. */
Display *hold_server(const std::string &name, std::string &c)
{
    Display *other = c.empty() ? XOpenDisplay(name.c_str()) : nullptr;
    if (c.empty() && !other)
        c = "cannot open a second connection";
    if (!other)
        return nullptr;
    XSync(gui_globals.display, False);
    XGrabServer(other);
    XSync(other, False);
    return other;
}

void release_server(Display *other)
{
    XUngrabServer(other);
    XSync(other, False);
}

/* 32-bit memory pixels 0x00RRGGBB, random. */
std::vector<std::uint32_t> random_image(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (auto &p : px)
        p = rng() & 0xFFFFFFu;
    return px;
}

/* What a case of image memory sent in place starts from: the display and
 * its segment, a w x h pixmap to draw on, and w x h pixels of image memory
 * from the back end (which must lie in the segment) holding a random
 * image; c says what went wrong. */
struct InPlace {
    Target t;
    std::size_t size = 0;
    std::string c;
    int w, h;
    std::size_t bytes;
    std::vector<std::uint32_t> px;
    std::uint32_t *memory = nullptr;
    InPlace(const std::string &name, int width, int height, unsigned seed)
        : w(width), h(height), bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4),
          px(random_image(width, height, seed))
    {
        c = open_with_segment(name, &t, w, h, &size);
        memory = take(c);
    }
    /* More image memory of the same size; nil, c said, when none. */
    std::uint32_t *take(std::string &complaint) const
    {
        auto *m = static_cast<std::uint32_t *>(complaint.empty() ? lg_shape_imagem_alloc(bytes) : nullptr);
        if (complaint.empty() && !lg_darudivo_shm_valid(m))
            complaint = "image memory not in the segment";
        return m;
    }
    /* The image memory at from (the case's own by default) to the
     * drawable, in place. */
    void put(std::uintptr_t drawable = 0, const std::uint32_t *from = nullptr) const
    {
        const std::int16_t r[4] = {0, 0, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)};
        lg_shape_put_bits(drawable ? drawable : t.pixmap, reinterpret_cast<std::uintptr_t>(t.gc), t.depth,
                          from ? from : memory, w * 4, 32, r, 0, 0);
    }
};

/* Reads a w x h image back from the target and compares it with px; ""
 * when every pixel matches. */
std::string read_back_matches(const Target &t, const std::vector<std::uint32_t> &px, int w, int h)
{
    std::int32_t row = 0;
    auto *back = static_cast<std::uint8_t *>(lg_shape_get_bits_from_drawable(t.pixmap, 0, 0, w, h, &row));
    if (!back)
        return "nothing read back";
    std::string c;
    for (int y = 0; y < h && c.empty(); ++y)
        for (int x = 0; x < w && c.empty(); ++x) {
            std::uint32_t v;
            std::memcpy(&v, back + y * row + x * 4, 4);
            if ((v & 0xFFFFFFu) != px[static_cast<std::size_t>(y * w + x)])
                c = "pixel " + std::to_string(x) + "," + std::to_string(y) + " differs";
        }
    lg_shape_free_bits_from_drawable(back);
    return c;
}

/* Sends a w x h image and reads it back; "" when every pixel matches. */
std::string round_trip(const Target &t, int w, int h, unsigned seed)
{
    const std::vector<std::uint32_t> px = random_image(w, h, seed);
    const std::int16_t r[4] = {0, 0, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)};
    if (!lg_shape_put_bits(t.pixmap, reinterpret_cast<std::uintptr_t>(t.gc), t.depth, px.data(), w * 4, 32, r, 0, 0))
        return "not drawn";
    XSync(gui_globals.display, False);
    return read_back_matches(t, px, w, h);
}

/* The shared puts an image of h rows of line bytes from ordinary memory
 * takes: bands of whole rows, at most lg_shape_band_bytes each, as few as
 * that allows. */
int bands_for(int line, int h)
{
    const int rows = std::max(1, static_cast<int>(lg_shape_band_bytes) / line);
    return (h + rows - 1) / rows;
}

/* The variable that names the file where the child of that process
 * names itself: a file in the parent's own temporary directory, passed
 * down in the environment (a child run again by the death test runs the
 * test's body too, with a temporary directory of its own). */
std::string child_file_variable(pid_t parent)
{
    return "LORVO_IMAGE_CHILD_FILE_" + std::to_string(parent);
}

[[noreturn]] void finish(const std::string &complaint)
{
    std::fprintf(stderr, "%s\n", complaint.empty() ? "image ok" : complaint.c_str());
    std::_Exit(complaint.empty() ? 0 : 2);
}

[[noreturn]] void child_0(const std::string &name)
{
    alarm(30);
    if (const char *file = std::getenv(child_file_variable(getppid()).c_str()))
        std::ofstream(file) << getpid() << "\n";
    Target t;
    std::string c = open_display(name, &t, 1024, 96);
    if (c.empty() && lg_darudivo_shm_size() == 0)
        c = "shared memory is off";
    if (c.empty())
        c = round_trip(t, 1024, 96, 1);
    if (c.empty() && (shm_put_images != bands_for(1024 * 4, 96) || put_images != 0))
        c = "puts: shared " + std::to_string(shm_put_images) + ", plain " + std::to_string(put_images);
    /* 8 x 8 pixels of 4 bytes: 256 bytes, the plain path. */
    if (c.empty())
        c = round_trip(t, 8, 8, 2);
    if (c.empty() && (shm_put_images != bands_for(1024 * 4, 96) || put_images != 1))
        c = "a 256-byte image went through shared memory";
    if (c.empty() && copy_areas != 0)
        c = "a copy area was made";
    /* The segment is private to the user and already marked for
     * removal, so it goes with the last process that holds it. */
    shmid_ds ds{};
    if (c.empty() && shmctl(lg_darudivo_shm_id(), IPC_STAT, &ds) != 0)
        c = "no segment";
    if (c.empty() && ((ds.shm_perm.mode & 0777) != 0600 || !(ds.shm_perm.mode & SHM_DEST)))
        c = "segment mode " + std::to_string(ds.shm_perm.mode);
    finish(c);
}

[[noreturn]] void child_1(const std::string &name)
{
    alarm(30);
    lg_base_set_values(kCatDisplay, kDisplayNoSharedMemory, "True", 0);
    Target t;
    std::string c = open_display(name, &t, 640, 48);
    if (c.empty() && lg_darudivo_shm_size() != 0)
        c = "shared memory is on";
    if (c.empty())
        c = round_trip(t, 640, 48, 3);
    if (c.empty() && (shm_put_images != 0 || put_images != 1))
        c = "puts: shared " + std::to_string(shm_put_images) + ", plain " + std::to_string(put_images);
    void *m = lg_shape_imagem_alloc(100000);
    if (c.empty() && (!m || lg_darudivo_shm_valid(m)))
        c = "image memory not from malloc";
    lg_shape_imagem_free(m);
    finish(c);
}

[[noreturn]] void child_2(const std::string &name)
{
    alarm(30);
    Target t;
    std::size_t size = 0;
    std::string c = open_with_segment(name, &t, 512, 64, &size);
    if (c.empty() && lg_darudivo_shm_alloc(size) != nullptr)
        c = "a block as large as the segment";
    if (c.empty() && lg_darudivo_shm_alloc(250) != nullptr)
        c = "a block below the minimum";
    void *a = c.empty() ? lg_darudivo_shm_alloc(4096) : nullptr;
    void *b = c.empty() ? lg_darudivo_shm_alloc(4096) : nullptr;
    if (c.empty() && (!a || !b || static_cast<char *>(b) - static_cast<char *>(a) != 4096))
        c = "first fit did not split the free block";
    /* Image memory in the segment is sent in place; freeing it while
     * it is in flight leaves it reserved until the server has read it. */
    std::vector<std::uint32_t> px = random_image(256, 4, 4);
    if (c.empty()) {
        std::memcpy(a, px.data(), 4096);
        const std::int16_t r[4] = {0, 0, 256, 4};
        lg_shape_put_bits(t.pixmap, reinterpret_cast<std::uintptr_t>(t.gc), t.depth, a, 1024, 32, r, 0, 0);
        lg_darudivo_shm_free(a);
        XSync(gui_globals.display, False);
        /* The round trip shows it read, so it is free: a smaller block fits in it again. */
        void *after = lg_darudivo_shm_alloc(4092);
        if (c.empty() && after != a)
            c = "the block was not freed once read";
        lg_darudivo_shm_free(after);
    }
    lg_darudivo_shm_free(b);
    /* Everything free again: one block as large as the segment but 4. */
    void *whole = c.empty() ? lg_darudivo_shm_alloc(size - 4) : nullptr;
    if (c.empty() && !whole)
        c = "free blocks were not merged";
    finish(c);
}

/* Image memory that its owner keeps after sending it in place stays the
 * owner's once the server has read it: no later block is carved from it,
 * it can be sent again, and it is free only when the owner has freed it
 * and the server has read every put of it. */
[[noreturn]] void child_3(const std::string &name)
{
    alarm(30);
    InPlace k(name, 256, 16, 5);
    std::string &c = k.c;
    const std::uint32_t *held = k.memory;
    /* A new block of the same size: "" when it lies clear of the held
     * memory, else the complaint. */
    const auto clear_of_held = [&](const void *block, const char *complaint) -> std::string {
        const auto *b = static_cast<const std::uint8_t *>(block);
        const auto *h = reinterpret_cast<const std::uint8_t *>(held);
        if (!b)
            return "no block beside the held memory";
        return b < h + k.bytes && h < b + k.bytes ? complaint : "";
    };
    if (c.empty()) {
        std::memcpy(k.memory, k.px.data(), k.bytes);
        k.put();
        XSync(gui_globals.display, False);
        /* The round trip shows the put read; the next allocation notes it. */
        void *other = lg_darudivo_shm_alloc(k.bytes);
        c = clear_of_held(other, "a new block lies in image memory its owner still holds");
        if (other)
            std::memset(other, 0x5A, k.bytes);
        lg_darudivo_shm_free(other);
    }
    if (c.empty()) {
        XSetForeground(gui_globals.display, k.t.gc, 0);
        XFillRectangle(gui_globals.display, k.t.pixmap, k.t.gc, 0, 0, static_cast<unsigned>(k.w),
                       static_cast<unsigned>(k.h));
        k.put();
        XSync(gui_globals.display, False);
        c = read_back_matches(k.t, k.px, k.w, k.h);
        if (!c.empty())
            c = "sent again: " + c;
    }
    /* Another client holds the server while the two puts go and the
     * owner frees the memory, so that the server has read neither yet. */
    if (Display *other = hold_server(name, c)) {
        /* Two puts in flight when the owner frees it: the server may still
         * be reading them, so the memory is not handed out again; once
         * the server has read them it is free. */
        k.put();
        k.put();
        lg_shape_imagem_free(k.memory);
        void *next = lg_darudivo_shm_alloc(k.bytes);
        c = clear_of_held(next, "memory the server may still read was handed out again");
        lg_darudivo_shm_free(next);
        release_server(other);
        XCloseDisplay(other);
        XSync(gui_globals.display, False);
        void *whole = lg_darudivo_shm_alloc(k.size - 4);
        if (!whole)
            c = "the segment is not whole again after the owner freed its memory";
        lg_darudivo_shm_free(whole);
    }
    finish(c);
}

/* Ordinary memory goes through the segment in bands: an image the
 * segment holds, also right after another (the first still in flight);
 * the same image beside memory its owner holds; an image twice the
 * segment's size; and among held blocks whose free gaps are smaller than a
 * band, in bands made smaller to fit them, never the plain path. Every
 * pixel arrives each time. */
[[noreturn]] void child_4(const std::string &name)
{
    alarm(60);
    Target t;
    std::size_t size = 0;
    std::string c = open_with_segment(name, &t, 1, 1, &size);
    constexpr int kW = 1024;
    const int rows = static_cast<int>(size / (kW * 4));
    const int fits = rows * 3 / 4;
    /* Gaps of 100 KB between held blocks: a band fits in one only when
     * made at most 25 rows. */
    constexpr std::size_t kGap = 100 * 1024;
    const int gap_rows = static_cast<int>(kGap / (kW * 4));
    struct Case {
        const char *what;
        int height;
        int held;        /* blocks held by their owner, each followed by a gap when gap is set */
        std::size_t gap; /* free bytes after each held block, or 0 */
        int least, most; /* shared puts for the image */
    };
    const Case cases[] = {
        {"an image the segment holds", fits, 0, 0, bands_for(kW * 4, fits), bands_for(kW * 4, fits)},
        {"the same image beside memory held by its owner", fits, 4, 0, bands_for(kW * 4, fits),
         bands_for(kW * 4, fits)},
        {"an image twice the segment", rows * 2, 0, 0, bands_for(kW * 4, rows * 2), bands_for(kW * 4, rows * 2)},
        {"an image among held blocks", fits, 8, kGap, (fits + gap_rows - 1) / gap_rows,
         4 * ((fits + gap_rows - 1) / gap_rows)},
    };
    Display *d = gui_globals.display;
    const auto gc = reinterpret_cast<std::uintptr_t>(t.gc);
    for (const Case &k : cases) {
        if (!c.empty())
            break;
        std::vector<void *> held, gaps;
        for (int b = 0; b < k.held; ++b) {
            held.push_back(lg_darudivo_shm_alloc(size / 8 - k.gap));
            if (k.gap)
                gaps.push_back(lg_darudivo_shm_alloc(k.gap));
        }
        for (void *g : gaps)
            lg_darudivo_shm_free(g);
        for (void *h : held)
            if (!h)
                c = std::string(k.what) + ": no block to hold";
        Target image = t;
        image.pixmap = XCreatePixmap(d, DefaultRootWindow(d), kW, static_cast<unsigned>(k.height),
                                     static_cast<unsigned>(t.depth));
        /* A first image left in flight, then the one read back. */
        const std::vector<std::uint32_t> first = random_image(kW, k.height, 10);
        const std::int16_t r[4] = {0, 0, kW, static_cast<std::int16_t>(k.height)};
        const int before = shm_put_images, plain = put_images;
        if (c.empty() && !lg_shape_put_bits(image.pixmap, gc, t.depth, first.data(), kW * 4, 32, r, 0, 0))
            c = std::string(k.what) + ": not drawn";
        const int puts = shm_put_images - before;
        if (c.empty())
            c = round_trip(image, kW, k.height, 11);
        const int second = shm_put_images - before - puts;
        if (c.empty() && (put_images != plain || puts < k.least || puts > k.most || second < k.least ||
                          second > k.most))
            c = std::to_string(puts) + " and " + std::to_string(second) + " shared puts, " +
                std::to_string(put_images - plain) + " plain";
        if (!c.empty())
            c = std::string(k.what) + ": " + c;
        XFreePixmap(d, image.pixmap);
        for (void *h : held)
            lg_darudivo_shm_free(h);
    }
    finish(c);
}

/* The segment holds two images as large as the screen at 32 bits at
 * once, so that the rows of one can be copied while the server reads the
 * other; and images as large as the screen sent one after another with no
 * round trip between them each arrive whole: no block is filled again
 * before the server has read it. */
[[noreturn]] void child_5(const std::string &name)
{
    alarm(60);
    Target t;
    std::size_t size = 0;
    std::string c = open_with_segment(name, &t, 1, 1, &size);
    Display *d = gui_globals.display;
    const int w = DisplayWidth(d, DefaultScreen(d)), h = DisplayHeight(d, DefaultScreen(d));
    const std::size_t screen = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    if (c.empty()) {
        void *a = lg_darudivo_shm_alloc(screen);
        void *b = lg_darudivo_shm_alloc(screen);
        if (!a || !b)
            c = "a segment of " + std::to_string(size) + " bytes does not hold two images of " +
                std::to_string(screen);
        lg_darudivo_shm_free(a);
        lg_darudivo_shm_free(b);
    }
    constexpr int kImages = 3;
    std::vector<Target> targets(kImages, t);
    std::vector<std::vector<std::uint32_t>> images;
    const std::int16_t r[4] = {0, 0, static_cast<std::int16_t>(w), static_cast<std::int16_t>(h)};
    const int before = shm_put_images, plain = put_images;
    for (int i = 0; i < kImages && c.empty(); ++i) {
        targets[static_cast<std::size_t>(i)].pixmap = XCreatePixmap(
            d, DefaultRootWindow(d), static_cast<unsigned>(w), static_cast<unsigned>(h), static_cast<unsigned>(t.depth));
        images.push_back(random_image(w, h, 20 + static_cast<unsigned>(i)));
        if (!lg_shape_put_bits(targets[static_cast<std::size_t>(i)].pixmap, reinterpret_cast<std::uintptr_t>(t.gc),
                               t.depth, images.back().data(), w * 4, 32, r, 0, 0))
            c = "image " + std::to_string(i) + " not drawn";
    }
    if (c.empty() && (shm_put_images - before != kImages * bands_for(w * 4, h) || put_images != plain))
        c = std::to_string(shm_put_images - before) + " shared puts and " + std::to_string(put_images - plain) +
            " plain for " + std::to_string(kImages) + " images";
    XSync(d, False);
    for (int i = 0; i < kImages && c.empty(); ++i) {
        c = read_back_matches(targets[static_cast<std::size_t>(i)], images[static_cast<std::size_t>(i)], w, h);
        if (!c.empty())
            c = "image " + std::to_string(i) + ": " + c;
    }
    finish(c);
}

/* Rectangles of a larger image whose rows start anywhere in a word and
 * end anywhere, wide and narrow, go through the segment row by row and
 * arrive exact. */
[[noreturn]] void child_6(const std::string &name)
{
    alarm(30);
    constexpr int kW = 640, kH = 60;
    Target t;
    std::size_t size = 0;
    std::string c = open_with_segment(name, &t, kW, kH, &size);
    const std::vector<std::uint32_t> px = random_image(kW, kH, 30);
    struct Rect {
        int left, top, right, bottom;
    };
    /* Rows of 601 pixels from the third, 23 from the first, and 10: the
     * ones of 40 bytes too short to be streamed. */
    const Rect rects[] = {{3, 2, 604, 52}, {1, 0, 24, 60}, {5, 7, 15, 57}};
    Display *d = gui_globals.display;
    const int before = shm_put_images;
    for (const Rect &k : rects) {
        if (!c.empty())
            break;
        const int w = k.right - k.left, h = k.bottom - k.top;
        Target image = t;
        image.pixmap = XCreatePixmap(d, DefaultRootWindow(d), static_cast<unsigned>(w), static_cast<unsigned>(h),
                                     static_cast<unsigned>(t.depth));
        const std::int16_t r[4] = {static_cast<std::int16_t>(k.left), static_cast<std::int16_t>(k.top),
                                   static_cast<std::int16_t>(k.right), static_cast<std::int16_t>(k.bottom)};
        if (!lg_shape_put_bits(image.pixmap, reinterpret_cast<std::uintptr_t>(t.gc), t.depth, px.data(), kW * 4, 32,
                               r, 0, 0))
            c = "not drawn";
        XSync(d, False);
        std::vector<std::uint32_t> part;
        for (int y = k.top; y < k.bottom; ++y)
            for (int x = k.left; x < k.right; ++x)
                part.push_back(px[static_cast<std::size_t>(y * kW + x)]);
        if (c.empty())
            c = read_back_matches(image, part, w, h);
        if (!c.empty())
            c = std::to_string(w) + " x " + std::to_string(h) + " at " + std::to_string(k.left) + "," +
                std::to_string(k.top) + ": " + c;
        XFreePixmap(d, image.pixmap);
    }
    if (c.empty() && shm_put_images - before != 3)
        c = std::to_string(shm_put_images - before) + " shared puts for 3 rectangles";
    finish(c);
}

/* Rows copied from ordinary memory go in bands, each put as soon as it
 * is copied; the call returns once every row is copied, without waiting
 * for the server (the image's bands are fewer than may wait for it at
 * once), and what the server draws is the memory as it was at the
 * call, whatever the caller writes into it afterwards. The server is held
 * by another client meanwhile, so that it reads the bands only after the
 * caller has written over its memory. */
[[noreturn]] void child_7(const std::string &name)
{
    alarm(30);
    constexpr int kW = 1024;
    const int h = 2 * static_cast<int>(lg_shape_band_bytes) / (kW * 4);
    Target t;
    std::size_t size = 0;
    std::string c = open_with_segment(name, &t, kW, h, &size);
    std::vector<std::uint32_t> px = random_image(kW, h, 40);
    const std::vector<std::uint32_t> at_call = px;
    if (Display *other = hold_server(name, c)) {
        /* The server is held until the call has returned and the memory
         * is written over, or for ten seconds: a call that waited for the
         * server returns only once it is released. */
        std::atomic<bool> released{false}, returned{false};
        std::thread releaser([other, &released, &returned] {
            for (int i = 0; i < 1000 && !returned; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            released = true;
            release_server(other);
        });
        const std::int16_t r[4] = {0, 0, kW, static_cast<std::int16_t>(h)};
        const int before = shm_put_images;
        if (!lg_shape_put_bits(t.pixmap, reinterpret_cast<std::uintptr_t>(t.gc), t.depth, px.data(), kW * 4, 32, r,
                               0, 0))
            c = "not drawn";
        if (c.empty() && released)
            c = "the call waited for the server";
        std::fill(px.begin(), px.end(), 0x123456u);
        /* Written over while the server still holds the bands unread. */
        returned = true;
        const int puts = shm_put_images - before;
        if (c.empty() && (puts != bands_for(kW * 4, h) || puts < 2))
            c = std::to_string(puts) + " shared puts for " + std::to_string(bands_for(kW * 4, h)) + " bands";
        releaser.join();
        XSync(gui_globals.display, False);
        if (c.empty())
            c = read_back_matches(t, at_call, kW, h);
        XCloseDisplay(other);
    }
    finish(c);
}

/* An image larger than the segment, sent while another client holds the
 * server for longer than a completion is awaited: once the bands in
 * flight reach lg_shape_bands_in_flight the call waits, then makes a round
 * trip, which frees every block, and the rest of the image goes in bands
 * of the full size in the room it made. */
[[noreturn]] void child_8(const std::string &name)
{
    alarm(30);
    constexpr int kW = 1024;
    Target t;
    std::size_t size = 0;
    std::string c = open_with_segment(name, &t, 1, 1, &size);
    const int h = static_cast<int>(size / (kW * 4)) * 3 / 2;
    Display *d = gui_globals.display;
    Target image = t;
    if (c.empty())
        image.pixmap = XCreatePixmap(d, DefaultRootWindow(d), kW, static_cast<unsigned>(h),
                                     static_cast<unsigned>(t.depth));
    const std::vector<std::uint32_t> px = random_image(kW, h, 50);
    if (Display *other = hold_server(name, c)) {
        /* Held past the tenth of a second the call gives a completion to
         * come: the condition under test, not a wait for input; the call's
         * round trip then lasts until the release. */
        std::thread releaser([other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            release_server(other);
        });
        const std::int16_t r[4] = {0, 0, kW, static_cast<std::int16_t>(h)};
        const int before = shm_put_images, plain = put_images;
        if (!lg_shape_put_bits(image.pixmap, reinterpret_cast<std::uintptr_t>(t.gc), t.depth, px.data(), kW * 4, 32,
                               r, 0, 0))
            c = "not drawn";
        const int puts = shm_put_images - before;
        if (c.empty() && (puts != bands_for(kW * 4, h) || put_images != plain))
            c = std::to_string(puts) + " shared puts for " + std::to_string(bands_for(kW * 4, h)) + " bands, " +
                std::to_string(put_images - plain) + " plain";
        releaser.join();
        XSync(d, False);
        if (c.empty())
            c = read_back_matches(image, px, kW, h);
        XCloseDisplay(other);
    }
    finish(c);
}

/* Image memory sent in place again and again while the server is held by
 * another client: only the first put asks for a completion event, the
 * later ones finding one on its way for the same memory. A wait before
 * writing into the memory still lasts until the server has read every put
 * of it (it ends with a round trip, no completion telling of the last),
 * and what they draw is the memory as it was before the write. Once the
 * server is known to have read the memory, the next put asks again. */
[[noreturn]] void child_9(const std::string &name)
{
    alarm(30);
    constexpr int kPuts = 4;
    InPlace k(name, 256, 64, 60);
    std::string &c = k.c;
    if (Display *other = hold_server(name, c)) {
        std::memcpy(k.memory, k.px.data(), k.bytes);
        /* Held while the puts are made and the wait before writing has
         * begun: the wait must last until the release, which is what the
         * test looks at, so the hold is a length of time and not a wait
         * for a state. */
        std::atomic<bool> released{false};
        std::thread releaser([other, &released] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            released = true;
            release_server(other);
        });
        const int puts = shm_put_images, asked = completions_asked;
        for (int i = 0; i < kPuts; ++i)
            k.put();
        if (shm_put_images - puts != kPuts || completions_asked - asked != 1)
            c = std::to_string(completions_asked - asked) + " of " + std::to_string(shm_put_images - puts) +
                " puts asked for a completion";
        lg_darudivo_shm_await_read(k.memory);
        if (c.empty() && !released)
            c = "the wait ended before the server could read the memory";
        std::fill(k.memory, k.memory + k.w * k.h, 0x123456u);
        releaser.join();
        XSync(gui_globals.display, False);
        if (c.empty())
            c = read_back_matches(k.t, k.px, k.w, k.h);
        const int again = completions_asked;
        k.put();
        if (c.empty() && completions_asked - again != 1)
            c = "a put of memory known read asked for no completion";
        XCloseDisplay(other);
    }
    lg_shape_imagem_free(k.memory);
    finish(c);
}

/* Image memory sent in place twice, its second put asking for no
 * completion, then other image memory sent after it: the wait before
 * writing into the first ends with the second's completion, which tells
 * that the server has read everything sent before it, without a round
 * trip. The server is held by another client until shortly after the wait
 * has begun, so that no completion can have come before it. */
[[noreturn]] void child_10(const std::string &name)
{
    alarm(30);
    InPlace k(name, 256, 64, 70);
    std::string &c = k.c;
    std::uint32_t *second = k.take(c);
    Display *d = gui_globals.display;
    Target other_target = k.t;
    if (c.empty())
        other_target.pixmap = XCreatePixmap(d, DefaultRootWindow(d), static_cast<unsigned>(k.w),
                                            static_cast<unsigned>(k.h), static_cast<unsigned>(k.t.depth));
    if (Display *other = hold_server(name, c)) {
        std::memcpy(k.memory, k.px.data(), k.bytes);
        std::memcpy(second, k.px.data(), k.bytes);
        const int asked = completions_asked;
        k.put();
        k.put();
        k.put(other_target.pixmap, second);
        if (completions_asked - asked != 2)
            c = std::to_string(completions_asked - asked) + " of 3 puts asked for a completion";
        std::thread releaser([other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release_server(other);
        });
        const int before = syncs;
        lg_darudivo_shm_await_read(k.memory);
        if (c.empty() && syncs != before)
            c = "the wait made a round trip";
        std::fill(k.memory, k.memory + k.w * k.h, 0x123456u);
        releaser.join();
        XSync(d, False);
        if (c.empty())
            c = read_back_matches(k.t, k.px, k.w, k.h);
        XCloseDisplay(other);
    }
    lg_shape_imagem_free(k.memory);
    lg_shape_imagem_free(second);
    finish(c);
}

/* An image of many bands goes through the first blocks of the segment
 * again and again: no more than lg_shape_bands_in_flight of bands wait for
 * the server at once, so that every band is copied into a block the
 * server has read (still in the caches), not into ones deeper in the
 * segment. Every pixel arrives. */
[[noreturn]] void child_11(const std::string &name)
{
    alarm(60);
    constexpr int kW = 1024;
    Target t;
    std::size_t size = 0;
    std::string c = open_with_segment(name, &t, 1, 1, &size);
    const int band_rows = static_cast<int>(lg_shape_band_bytes) / (kW * 4);
    const int bands = static_cast<int>(std::min<std::size_t>(16, size * 3 / 4 / lg_shape_band_bytes));
    const int h = bands * band_rows;
    if (c.empty() && lg_shape_band_bytes * static_cast<std::size_t>(bands) < 2 * lg_shape_bands_in_flight)
        c = "a segment of " + std::to_string(size) + " bytes holds too few bands";
    Display *d = gui_globals.display;
    Target image = t;
    if (c.empty())
        image.pixmap = XCreatePixmap(d, DefaultRootWindow(d), kW, static_cast<unsigned>(h),
                                     static_cast<unsigned>(t.depth));
    const std::vector<std::uint32_t> px = random_image(kW, h, 80);
    const std::int16_t r[4] = {0, 0, kW, static_cast<std::int16_t>(h)};
    lowest_put = highest_put = nullptr;
    const int before = shm_put_images, plain = put_images;
    if (c.empty() &&
        !lg_shape_put_bits(image.pixmap, reinterpret_cast<std::uintptr_t>(t.gc), t.depth, px.data(), kW * 4, 32, r, 0, 0))
        c = "not drawn";
    if (c.empty() && (shm_put_images - before != bands || put_images != plain))
        c = std::to_string(shm_put_images - before) + " shared puts for " + std::to_string(bands) + " bands, " +
            std::to_string(put_images - plain) + " plain";
    const auto span = static_cast<std::size_t>(highest_put - lowest_put);
    if (c.empty() && span > lg_shape_bands_in_flight)
        c = "the bands of " + std::to_string(bands) + " spread over " + std::to_string(span) + " bytes of the segment";
    XSync(d, False);
    if (c.empty())
        c = read_back_matches(image, px, kW, h);
    finish(c);
}

class ImageTransfer : public ::testing::Test {
protected:
    TempDir dir_;
};

TEST_F(ImageTransfer, MemoryToPixmapAndBackIsExactThroughSharedMemory)
{
    const std::string name = display_name("X11");
    ASSERT_FALSE(name.empty());
    /* The child (forked, or run again by the death test) names itself in
     * a file named after its parent. */
    const std::string pid_file = dir_.file("image-child");
    ::setenv(child_file_variable(getpid()).c_str(), pid_file.c_str(), 1);
    EXPECT_EXIT(child_0(name), ::testing::ExitedWithCode(0), "image ok");
    /* No segment made by the child remains. */
    pid_t child = 0;
    std::ifstream(pid_file) >> child;
    std::filesystem::remove(pid_file);
    ASSERT_GT(child, 0);
    /* The segment, marked for removal, goes when the server has detached
     * it too, which it does when it gets to the end of the child's
     * connection: some time after the child's exit on a busy machine. */
    const auto left = [child] {
        std::vector<int> at;
        shm_info info{};
        const int highest = shmctl(0, SHM_INFO, reinterpret_cast<shmid_ds *>(&info));
        for (int i = 0; i <= highest; ++i) {
            shmid_ds ds{};
            if (shmctl(i, SHM_STAT, &ds) >= 0 && ds.shm_cpid == child)
                at.push_back(i);
        }
        return at;
    };
    std::vector<int> remaining = left();
    for (int tries = 0; !remaining.empty() && tries < 200; ++tries) {
        usleep(10000);
        remaining = left();
    }
    for (int i : remaining)
        ADD_FAILURE() << "the child's segment at index " << i << " remains";
}

TEST_F(ImageTransfer, WithoutSharedMemoryEveryImageIsAPlainPut)
{
    const std::string name = display_name("X11");
    ASSERT_FALSE(name.empty());
    EXPECT_EXIT(child_1(name), ::testing::ExitedWithCode(0), "image ok");
}

TEST_F(ImageTransfer, BlocksFitStrictlyAndABlockSentInPlaceIsFreedByItsCompletion)
{
    const std::string name = display_name("X11");
    ASSERT_FALSE(name.empty());
    EXPECT_EXIT(child_2(name), ::testing::ExitedWithCode(0), "image ok");
}

TEST_F(ImageTransfer, ImageMemorySentInPlaceStaysItsOwnersUntilFreed)
{
    const std::string name = display_name("X11");
    ASSERT_FALSE(name.empty());
    EXPECT_EXIT(child_3(name), ::testing::ExitedWithCode(0), "image ok");
}

TEST_F(ImageTransfer, OrdinaryMemoryGoesInBandsThatFitTheSegment)
{
    const std::string name = display_name("X11");
    ASSERT_FALSE(name.empty());
    EXPECT_EXIT(child_4(name), ::testing::ExitedWithCode(0), "image ok");
}

TEST_F(ImageTransfer, TheSegmentHoldsTwoScreensAndNoBlockIsFilledBeforeItIsRead)
{
    const std::string name = display_name("X11");
    ASSERT_FALSE(name.empty());
    EXPECT_EXIT(child_5(name), ::testing::ExitedWithCode(0), "image ok");
}

TEST_F(ImageTransfer, RectanglesStartingAndEndingAnywhereInARowArriveExact)
{
    const std::string name = display_name("X11");
    ASSERT_FALSE(name.empty());
    EXPECT_EXIT(child_6(name), ::testing::ExitedWithCode(0), "image ok");
}

TEST_F(ImageTransfer, BandsPutAsCopiedShowTheMemoryAsItWasAtTheCall)
{
    const std::string name = display_name("X11");
    ASSERT_FALSE(name.empty());
    EXPECT_EXIT(child_7(name), ::testing::ExitedWithCode(0), "image ok");
}

TEST_F(ImageTransfer, AWaitForRoomEndedByARoundTripTakesTheRoomItMade)
{
    const std::string name = display_name("X11");
    ASSERT_FALSE(name.empty());
    EXPECT_EXIT(child_8(name), ::testing::ExitedWithCode(0), "image ok");
}

TEST_F(ImageTransfer, MemorySentInPlaceAgainAsksOneCompletionAndIsStillReadBeforeItIsWritten)
{
    const std::string name = display_name("X11");
    ASSERT_FALSE(name.empty());
    EXPECT_EXIT(child_9(name), ::testing::ExitedWithCode(0), "image ok");
}

TEST_F(ImageTransfer, AWaitForMemoryWhoseLastPutAskedNoCompletionEndsWithALaterPutsCompletion)
{
    const std::string name = display_name("X11");
    ASSERT_FALSE(name.empty());
    EXPECT_EXIT(child_10(name), ::testing::ExitedWithCode(0), "image ok");
}

TEST_F(ImageTransfer, BandsOfALongImageTakeTheFirstBlocksOfTheSegmentInTurn)
{
    const std::string name = display_name("X11");
    ASSERT_FALSE(name.empty());
    EXPECT_EXIT(child_11(name), ::testing::ExitedWithCode(0), "image ok");
}

} // namespace

} // namespace lorvo_test
