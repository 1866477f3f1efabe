/* Image transfer and the shared-memory segment. The segment is private to
 * the process (IPC_PRIVATE, mode 0600) and is marked for removal as soon as
 * both this process and the X server have attached it, so that it never
 * outlives them, however the process ends; nobody else's segments are ever
 * looked at. */
#include "toolbox/quickdraw/image.h"

#include "toolbox/gui/xapp.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sched.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace {

constexpr int kNodes = 25;
constexpr std::size_t kMinimum = 256;
constexpr std::size_t kLargest = 0x800000;
constexpr std::size_t kProbeStep = 0x100000;
/* How long a block's completion is awaited before a round trip is made. */
constexpr int kCompletionWaitMs = 100;
/* How long a wait for the server looks at the connection without sleeping
 * before it sleeps on it: see input_from_server. */
constexpr auto kSpin = std::chrono::microseconds(500);

enum NodeState : int { kSpare = 0, kFree = 1, kInUse = 2, kInFlight = 3, kEnd = -1 };

/* A block in flight is read by puts the server may not have processed
 * yet, the last of them the request numbered `serial`: the server reads a
 * put's pixels while it processes the request, so the block is read once
 * any later reply or event shows that request processed. `asked` is the
 * last of its puts that asked for a completion event (see put_band).
 * `held` says whether its owner still keeps it (image memory sent in
 * place): it then goes back to the owner instead of being freed. */
struct Node {
    int state;
    std::size_t offset;
    Node *next;
    bool held = false;
    unsigned long serial = 0;
    unsigned long asked = 0;
};

struct Shm {
    Display *display = nullptr;
    int state = -1; /* -1 not tried, 0 off, 1 on */
    pid_t pid = 0;
    XShmSegmentInfo info{};
    std::size_t size = 0;
    std::size_t in_use = 0;
    std::size_t in_flight = 0;
    int flights = 0;
    /* Puts sent with a completion event still to come. */
    int awaited = 0;
    /* The last put that asked for a completion. */
    unsigned long last_asked = 0;
    int completion = 0;
    Node ring[kNodes]{};
    Node *head = nullptr;
    int last_taken = 0;
    bool attach_error = false;
    unsigned long attach_serial = 0;
    XErrorHandler previous = nullptr;
};

Shm shm;

std::uint8_t *segment()
{
    return reinterpret_cast<std::uint8_t *>(shm.info.shmaddr);
}

std::size_t extent(const Node *n)
{
    return n->next ? n->next->offset - n->offset : 0;
}

Node *block_of(std::size_t offset)
{
    for (Node *n = shm.head; n && n->state != kEnd; n = n->next)
        if (offset >= n->offset && offset < n->next->offset)
            return n;
    return nullptr;
}

void merge_free(Node *n)
{
    /* The free neighbour after it joins it; then it joins a free one
     * before it. */
    if (n->next && n->next->state == kFree) {
        Node *gone = n->next;
        n->next = gone->next;
        gone->state = kSpare;
    }
    for (Node *p = shm.head; p && p->next; p = p->next)
        if (p->next == n && p->state == kFree) {
            p->next = n->next;
            n->state = kSpare;
            break;
        }
}

/* Every block in flight whose last put the server has processed, as far
 * as the replies and events read so far tell, goes back to its owner or
 * is freed. */
void settle()
{
    if (shm.flights == 0)
        return;
    const unsigned long processed = LastKnownRequestProcessed(shm.display);
    for (Node *n = shm.head; n && n->state != kEnd;) {
        Node *next = n->next;
        if (n->state == kInFlight && n->serial <= processed) {
            shm.in_flight -= extent(n);
            --shm.flights;
            if (n->held) {
                shm.in_use += extent(n);
                n->state = kInUse;
            } else {
                n->state = kFree;
                merge_free(n);
                /* Merging may have taken nodes out of the list. */
                next = shm.head;
            }
        }
        n = next;
    }
}

/* The owner lets go of the block holding offset: freed at once, or once
 * the server has read it. */
void release(std::size_t offset)
{
    Node *n = block_of(offset);
    if (!n)
        return;
    if (n->state == kInFlight) {
        n->held = false;
        settle();
        return;
    }
    if (n->state != kInUse)
        return;
    shm.in_use -= extent(n);
    n->state = kFree;
    merge_free(n);
}

Boolean completion_filter(XEvent *event)
{
    if (event->type != shm.completion)
        return 1;
    const auto *c = reinterpret_cast<XShmCompletionEvent *>(event);
    if (c->shmseg == shm.info.shmseg) {
        if (shm.awaited > 0)
            --shm.awaited;
        settle();
    }
    return 0;
}

Bool is_completion(Display *, XEvent *event, XPointer)
{
    return event->type == shm.completion &&
           reinterpret_cast<XShmCompletionEvent *>(event)->shmseg == shm.info.shmseg;
}

void drain_completions()
{
    XEvent event;
    while (XCheckIfEvent(shm.display, &event, is_completion, nullptr))
        completion_filter(&event);
    /* Other replies and events read on the way tell of progress too. */
    settle();
}

int attach_error_handler(Display *d, XErrorEvent *e)
{
    if (e->serial >= shm.attach_serial) {
        shm.attach_error = true;
        return 0;
    }
    return shm.previous ? shm.previous(d, e) : 0;
}

void cleanup()
{
    if (shm.state == 1 && shm.pid == getpid() && shm.info.shmaddr) {
        shmdt(shm.info.shmaddr);
        shm.info.shmaddr = nullptr;
        shm.state = 0;
    }
}

/* Where the probe for the segment's size starts. The segment is half the
 * largest size granted: from twice what is wanted, it holds two images as
 * large as the screen at 32 bits and a step more (a block must be smaller
 * than the room left), so that blocks as large as the screen, image memory
 * of the back end sent in place, find room in it two at a time and beside
 * the bands of rows copied from ordinary memory (a 1024 x 768 image at 32
 * bits is 3 MB, and 8 MB gave a segment of 4). */
std::size_t probe_start(Display *d)
{
    const int screen = DefaultScreen(d);
    const std::size_t screen_bytes = static_cast<std::size_t>(DisplayWidth(d, screen)) *
                                     static_cast<std::size_t>(DisplayHeight(d, screen)) * 4;
    const std::size_t wanted = (2 * screen_bytes + kProbeStep - 1) / kProbeStep * kProbeStep + kProbeStep;
    return std::max(kLargest, 2 * wanted);
}

bool init()
{
    if (shm.state >= 0)
        return shm.state == 1;
    shm.state = 0;
    shm.display = gui_globals.display;
    shm.pid = getpid();
    if (!shm.display)
        return false;
    if (lg_shape_shm_switched_off())
        return false;
    if (!XShmQueryExtension(shm.display))
        return false;
    shm.completion = XShmGetEventBase(shm.display) + ShmCompletion;

    /* The largest segment the system grants, from 8 MB or from twice the
     * size wanted when that is more, down by 1 MB. */
    std::size_t largest = probe_start(shm.display), tried = largest;
    bool found = false;
    while (tried > 0) {
        const int id = shmget(IPC_PRIVATE, tried, IPC_CREAT | 0600);
        if (id >= 0) {
            shmctl(id, IPC_RMID, nullptr);
            found = true;
            break;
        }
        if (errno == EINVAL)
            largest = tried;
        tried = tried > kProbeStep ? tried - kProbeStep : 0;
    }
    if (!found || !lg_darudivo_register_event_filter(shm.completion, completion_filter))
        return false;
    const std::size_t size = std::min(largest / 2, tried);

    shm.info.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shm.info.shmid < 0) {
        lg_darudivo_remove_event_filter(shm.completion, completion_filter);
        return false;
    }
    void *at = shmat(shm.info.shmid, nullptr, 0);
    if (at == reinterpret_cast<void *>(-1)) {
        shmctl(shm.info.shmid, IPC_RMID, nullptr);
        lg_darudivo_remove_event_filter(shm.completion, completion_filter);
        return false;
    }
    shm.info.shmaddr = static_cast<char *>(at);
    shm.info.readOnly = False;

    XSync(shm.display, False);
    shm.attach_error = false;
    shm.attach_serial = NextRequest(shm.display);
    shm.previous = XSetErrorHandler(attach_error_handler);
    const Status ok = XShmAttach(shm.display, &shm.info);
    XSync(shm.display, False);
    XSetErrorHandler(shm.previous);
    /* Both sides hold it now: removal takes effect when the last detaches. */
    shmctl(shm.info.shmid, IPC_RMID, nullptr);
    if (!ok || shm.attach_error) {
        shmdt(shm.info.shmaddr);
        shm.info.shmaddr = nullptr;
        lg_darudivo_remove_event_filter(shm.completion, completion_filter);
        return false;
    }
    shm.size = size;
    for (Node &n : shm.ring)
        n.state = kSpare;
    shm.ring[0] = {kFree, 0, &shm.ring[1]};
    shm.ring[1] = {kEnd, size, nullptr};
    shm.head = &shm.ring[0];
    shm.last_taken = 1;
    shm.state = 1;
    std::atexit(cleanup);
    return true;
}

/* The first free block that holds size bytes, or none. */
Node *first_fit(std::size_t size)
{
    for (Node *n = shm.head; n && n->state != kEnd; n = n->next)
        if (n->state == kFree && extent(n) >= size)
            return n;
    return nullptr;
}

/* Whether the server has sent something within kCompletionWaitMs. The
 * connection is looked at without sleeping for kSpin first, giving the
 * processor to whatever else waits for it between looks: a completion
 * comes within a put's drawing, and sleeping for it cost more than the
 * wait. Two processes on two cores of this machine wake each other through
 * a socket and back in 25-90 us, and with the program sleeping for its
 * completions it and the server were found on one core in two samples of
 * five, the other core idle (kept on one core, memory to window took 2.4
 * to 3 times a bare put). A 1024 x 768 image at 32 bits from ordinary
 * memory to a window in one block took 1.64-1.84 times a bare shared-memory
 * put spinning up to 2 ms before sleeping, 1.86-2.25 sleeping at once
 * (medians of three runs of 30 rounds, other cores busy); 500 us did as
 * well. */
bool input_from_server(int fd)
{
    pollfd p{fd, POLLIN, 0};
    const auto until = std::chrono::steady_clock::now() + kSpin;
    do {
        if (poll(&p, 1, 0) > 0)
            return true;
        sched_yield();
    } while (std::chrono::steady_clock::now() < until);
    return poll(&p, 1, kCompletionWaitMs) > 0;
}

/* Waits until done() (checked after each read of what the server sent):
 * the completions of puts are awaited as they come, so that the server
 * keeps drawing the later ones meanwhile. When a completion does not come
 * in good time (a put the server refused), one round trip settles
 * everything in flight. */
template <typename Done> void wait_for(Done done)
{
    XFlush(shm.display);
    const int fd = ConnectionNumber(shm.display);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCompletionWaitMs);
    while (!done() && shm.flights > 0 && shm.awaited > 0 && std::chrono::steady_clock::now() < deadline) {
        /* What had arrived is read already (the completions taken from
         * it): wait for more, then take the completions among it. */
        if (!input_from_server(fd))
            break;
        drain_completions();
    }
    if (!done() && shm.flights > 0) {
        XSync(shm.display, False);
        drain_completions();
        /* Every completion that will come has come. */
        shm.awaited = 0;
    }
}

/* Blocks the server has still to read would make room, the oldest first:
 * far cheaper than sending the image through the X connection. The block
 * found, or none. The room is looked for again at the end: the round trip
 * that ends a wait grown too long (the server held by another client)
 * frees every block in flight. */
Node *wait_for_room(std::size_t size)
{
    wait_for([&] { return first_fit(size) != nullptr; });
    return first_fit(size);
}

/* The bytes of the blocks in flight that no owner holds: bands of rows
 * copied from ordinary memory, freed once the server has read them. */
std::size_t bands_in_flight()
{
    std::size_t bytes = 0;
    for (const Node *n = shm.head; n && n->state != kEnd; n = n->next)
        if (n->state == kInFlight && !n->held)
            bytes += extent(n);
    return bytes;
}

/* Waits until a band of size bytes can join those in flight without
 * passing lg_shape_bands_in_flight. */
void wait_for_band_room(std::size_t size)
{
    if (shm.flights == 0)
        return;
    drain_completions();
    auto fits = [size] { return bands_in_flight() + size <= lg_shape_bands_in_flight; };
    if (!fits())
        wait_for(fits);
}

Node *spare_node()
{
    for (int k = 1; k <= kNodes; ++k) {
        const int i = (shm.last_taken + k) % kNodes;
        if (shm.ring[i].state == kSpare) {
            shm.last_taken = i;
            return &shm.ring[i];
        }
    }
    return nullptr;
}

std::size_t offset_of(const void *data)
{
    return static_cast<std::size_t>(static_cast<const std::uint8_t *>(data) - segment());
}

/* The block of data, when it is one an owner holds or the server has
 * still to read; memory of the segment that is neither is nobody's. */
Node *owned_block(const void *data)
{
    Node *n = block_of(offset_of(data));
    return n && (n->state == kInUse || n->state == kInFlight) ? n : nullptr;
}

/* Whether a put of block n should ask for a completion event. The event
 * is what tells a wait that the block is read without a round trip, but
 * the server writes each one out as it finishes the put, and on this
 * machine a program waiting on the connection (as at the end of a frame)
 * is woken for every one: ten puts of a 1024 x 768 image at 32 bits, each
 * asking, cost the server 40-60 us a put more than ten asking none (about
 * 15% of a put, processor time read from /proc; the program is woken ten
 * times instead of once), one of them asking 5-20 us a put.
 * A completion still on its way for the block is enough: the later puts
 * of the block, asking none, are known read from the completion of any
 * put sent after them (another world's), or else from a round trip. */
bool asks_completion(const Node *n, Display *d)
{
    return n && !(n->state == kInFlight && n->asked > LastKnownRequestProcessed(d));
}

/* The put numbered serial reads block n (none: nobody's memory, nothing
 * is noted); asked: it asked for a completion. */
void mark_in_flight(Node *n, unsigned long serial, bool asked)
{
    if (!n)
        return;
    if (asked) {
        n->asked = serial;
        shm.last_asked = serial;
        ++shm.awaited;
    }
    if (n->state == kInUse) {
        shm.in_use -= extent(n);
        shm.in_flight += extent(n);
        ++shm.flights;
        n->state = kInFlight;
    }
    n->serial = serial;
}

/* Whether rows spanning `span` bytes from `from` go in place rather than
 * copied into a block of their own: when they are most of the block they
 * lie in. The server reads memory sent in place when it gets to the put,
 * and its owner's next drawing into it waits for that; a small part of a
 * large block (a strip of an offscreen world uncovered by a scroll) costs
 * little to copy, and the owner draws on without waiting for a server busy
 * with earlier work. */
bool worth_sending_in_place(const std::uint8_t *from, std::size_t span)
{
    const Node *n = block_of(offset_of(from));
    return !n || span * 2 >= extent(n);
}

/* Copies rows of line bytes, stride apart at from, into a block of the
 * segment that the server is to read, one after another, through the
 * caches: the block is a band of an image, read by the server while the
 * next band is copied, and a band freed a moment before, so that the
 * server finds the rows in the caches rather than in memory. Stores
 * around the caches sent every row to memory, where the server, the
 * slower of the two, read it more slowly than anything the copy saved
 * (see lg_shape_put_bits for the figures). Copying the rows by several
 * threads at once did not pay: with three more threads taking slices of
 * 128 KB, the copy of a 1024 x 768 image at 32 bits took as long as by
 * this thread alone, and memory to window took longer, the server's read
 * slowed by the other threads' traffic. */
void copy_rows_to_segment(std::uint8_t *to, const std::uint8_t *from, int rows, std::int32_t line,
                          std::int32_t stride)
{
    const auto width = static_cast<std::size_t>(line);
    if (stride == line)
        std::memcpy(to, from, width * static_cast<std::size_t>(rows));
    else
        for (int r = 0; r < rows; ++r)
            std::memcpy(to + static_cast<std::size_t>(r) * width, from + static_cast<std::size_t>(r) * stride, width);
}

/* The rows of one band at data (a block of the segment, or memory lying in
 * it that its owner keeps: inPlace) sent to the drawable; false, with the
 * block given back, when the server cannot take it. */
bool put_band(Display *d, std::uintptr_t drawable, GC gc, Visual *visual, int x_depth, int format, int bpp,
              std::uint8_t *data, std::int32_t stride, int sx, int w, int h, int dx, int dy, bool inPlace)
{
    XImage *img = XShmCreateImage(d, visual, static_cast<unsigned>(x_depth), format, nullptr, &shm.info,
                                  static_cast<unsigned>(stride * 8 / bpp), static_cast<unsigned>(h));
    if (!img || img->bytes_per_line != stride) {
        if (img) {
            img->data = nullptr;
            XDestroyImage(img);
        }
        if (!inPlace)
            lg_darudivo_shm_free(data);
        return false;
    }
    img->data = reinterpret_cast<char *>(data);
    img->byte_order = LSBFirst;
    img->bitmap_bit_order = MSBFirst;
    /* A put asks for its completion unless one is already on its way for
     * the block: a wait for room needs a band's, and a wait before writing
     * into memory sent in place needs that memory's alone. Without any,
     * the only way to learn that the server has read the memory is a round
     * trip, which also waits for every put sent since (the other of two
     * worlds taking turns): the graph window's redraws spent about half a
     * millisecond a frame there. */
    Node *n = owned_block(data);
    const bool ask = asks_completion(n, d);
    const Status sent = XShmPutImage(d, static_cast<Drawable>(drawable), gc, img, sx, 0, dx, dy,
                                     static_cast<unsigned>(w), static_cast<unsigned>(h), ask ? True : False);
    img->data = nullptr;
    XDestroyImage(img);
    if (!sent) {
        if (!inPlace)
            lg_darudivo_shm_free(data);
        return false;
    }
    mark_in_flight(n, NextRequest(d) - 1, ask);
    if (inPlace) {
        ++lg_darudivo_shm_sends_in_place;
    } else {
        /* Nobody's once sent: freed when the server has read it. */
        lg_darudivo_shm_free(data);
    }
    XFlush(d);
    return true;
}

} // namespace

std::size_t lg_darudivo_shm_size()
{
    return init() ? shm.size : 0;
}

int lg_darudivo_shm_id()
{
    return shm.state == 1 ? shm.info.shmid : -1;
}

void *lg_darudivo_shm_alloc(std::size_t size)
{
    if (!init())
        return nullptr;
    size = (size + 3) & ~static_cast<std::size_t>(3);
    if (size < kMinimum || size >= shm.size - shm.in_use)
        return nullptr;
    drain_completions();
    Node *n = first_fit(size);
    if (!n && shm.flights > 0)
        n = wait_for_room(size);
    if (!n)
        return nullptr;
    if (extent(n) == size) {
        shm.in_use += size;
    } else if (Node *s = spare_node()) {
        *s = {kFree, n->offset + size, n->next};
        n->next = s;
        shm.in_use += size;
    } else {
        shm.in_use += extent(n);
    }
    n->state = kInUse;
    n->held = true;
    n->serial = 0;
    n->asked = 0;
    return segment() + n->offset;
}

int lg_darudivo_shm_valid(const void *address)
{
    if (shm.state != 1 || !address)
        return 0;
    const auto *a = static_cast<const std::uint8_t *>(address);
    return a >= segment() && a < segment() + shm.size ? 1 : 0;
}

void lg_darudivo_shm_free(void *address)
{
    if (lg_darudivo_shm_valid(address))
        release(offset_of(address));
}

lg_darudivo_clear_address lg_darudivo_shm_clear = {nullptr, 0};
unsigned long lg_darudivo_shm_sends_in_place = 0;

void lg_darudivo_shm_await_read_of(const void *address)
{
    if (shm.flights > 0 && lg_darudivo_shm_valid(address)) {
        const Node *n = block_of(offset_of(address));
        if (n && n->state == kInFlight) {
            drain_completions();
            /* Merging free blocks may have given its node another use:
             * whatever it is now, it is no block in flight for this
             * address any more. */
            const auto read = [&] { return n->state != kInFlight || n != block_of(offset_of(address)); };
            /* A completion of its last put or of a later one tells that
             * the server has read it; without one on its way, only a round
             * trip does. */
            if (!read() && shm.last_asked < n->serial) {
                XSync(shm.display, False);
                drain_completions();
            }
            wait_for(read);
        }
    }
    /* Only a put sent in place from now on can make it busy again. */
    lg_darudivo_shm_clear = {address, lg_darudivo_shm_sends_in_place};
}

void *lg_darudivo_shm_take_pixels(std::size_t size)
{
    /* Before the display is open the segment cannot be set up, and trying
     * would keep it off for good. */
    if (!gui_globals.display || lg_darudivo_shm_size() == 0)
        return nullptr;
    /* A third of the segment at most, so that images sent from ordinary
     * memory still find room beside it. */
    if (size > shm.size / 3)
        return nullptr;
    auto *p = static_cast<std::uint8_t *>(lg_darudivo_shm_alloc(size + 15));
    if (!p)
        return nullptr;
    /* Freeing any address of a block frees the block. */
    return p + ((16 - (reinterpret_cast<std::uintptr_t>(p) & 15)) & 15);
}

int lg_shape_put_bits(std::uintptr_t drawable, std::uintptr_t gcp, int drawableDepth, const void *base,
                      std::int32_t rowBytes, int depth, const std::int16_t rect[4], int dx, int dy)
{
    struct {
        int left, top, right, bottom;
    } src = {rect[0], rect[1], rect[2], rect[3]};
    Display *d = gui_globals.display;
    if (!d || !drawable || !gcp || !base || rowBytes <= 0)
        return 0;
    const int x_depth = depth == 32 ? 24 : depth;
    const int want = drawableDepth == 32 ? 24 : drawableDepth;
    if (x_depth != want || (depth != 1 && depth != 8 && depth != 16 && depth != 32 && depth != 24))
        return 0;
    const int w = src.right - src.left, h = src.bottom - src.top;
    if (w <= 0 || h <= 0 || src.left < 0 || src.top < 0)
        return 1;
    GC gc = reinterpret_cast<GC>(gcp);
    Visual *visual = gui_globals.visual ? gui_globals.visual : DefaultVisual(d, DefaultScreen(d));
    const int format = depth == 1 ? XYBitmap : ZPixmap;
    const int bpp = depth == 32 || depth == 24 ? 32 : depth;
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(bpp) / 8;

    if (bytes > kMinimum && init()) {
        /* The rows of the rectangle, whole 32-bit words of pixels, in a block
         * of the segment unless the memory already lies in it. */
        const int per_word = 32 / bpp;
        const int first = (src.left / per_word) * per_word;
        const int sx = src.left - first;
        const std::int32_t line = ((sx + w + per_word - 1) / per_word) * 4;
        const auto *from = static_cast<const std::uint8_t *>(base) + static_cast<std::size_t>(src.top) * rowBytes +
                           static_cast<std::size_t>(first) * bpp / 8;
        if (lg_darudivo_shm_valid(base) && rowBytes % 4 == 0 &&
            worth_sending_in_place(from, static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(h))) {
            if (put_band(d, drawable, gc, visual, x_depth, format, bpp, const_cast<std::uint8_t *>(from), rowBytes,
                         sx, w, h, dx, dy, true))
                return 1;
        } else {
            /* The rows go in bands of at most lg_shape_band_bytes, each put
             * as soon as it is copied, so that the server draws one band
             * while the next is copied, and reads it from the caches: with
             * the whole image in one block the server read rows long gone
             * to memory, after the copy of the last. The bands come from
             * the blocks the server has just read, freed as their
             * completions come, so the rows are copied into memory still
             * in the caches as well. Measured on a 1024 x 768 image at 32
             * bits: bands of 512 KB beat one block (1.69-1.81 times a bare
             * shared-memory put against 1.90-2.35), and the copy is then the
             * longer side (80-85% of this program's time; it never waited
             * for room): other band sizes (128 KB to 1 MB), fewer flushes and
             * other places in the segment measured no faster. A band never takes
             * more than half the room the segment has beside the blocks their
             * owners hold; one that finds no block (blocks held between free
             * ones) is halved until one does.
             * The bands come from the blocks just read only while no more
             * than lg_shape_bands_in_flight of them wait for the server at
             * once, as they now do: a copy that ran ahead of the server went on
             * into blocks deeper in the segment, long gone from the caches,
             * and each of its stores fetched its line from memory first. A
             * 3 MB image copied in bands of 512 KB into a 12 MB region taken
             * in turn took 283-516 us, into the first 3 MB 120-156 us (a
             * plain program on this machine, every core busy); memory to
             * window (1024 x 768 at 32 bits) went from 4.4-5.6 times a bare
             * shared-memory put to 3.1-3.4 (medians of four alternated
             * runs, load average 29-32); holding 1 to 2 MB of bands measured
             * alike, 4 MB no better. The copy then waits for the server to
             * read the oldest band (input_from_server: first without
             * sleeping), while the server has the others to draw. */
            const std::size_t room = shm.size - shm.in_use;
            const std::size_t most = std::min(lg_shape_band_bytes, room / 2) / static_cast<std::size_t>(line);
            const int most_rows = static_cast<int>(std::clamp<std::size_t>(most, 1, static_cast<std::size_t>(h)));
            const int bands = (h + most_rows - 1) / most_rows;
            int rows = (h + bands - 1) / bands;
            int y = 0;
            while (y < h) {
                const int n = std::min(rows, h - y);
                wait_for_band_room(static_cast<std::size_t>(line) * n);
                auto *data =
                    static_cast<std::uint8_t *>(lg_darudivo_shm_alloc(static_cast<std::size_t>(line) * n));
                if (!data && n > 1) {
                    rows = n / 2;
                    continue;
                }
                if (!data)
                    break;
                const std::uint8_t *band = from + static_cast<std::size_t>(y) * rowBytes;
                copy_rows_to_segment(data, band, n, line, rowBytes);
                if (!put_band(d, drawable, gc, visual, x_depth, format, bpp, data, line, sx, w, n, dx, dy + y, false))
                    break;
                y += n;
            }
            if (y == h)
                return 1;
            /* What shared memory did not take goes the plain way. */
            src.top += y;
            dy += y;
        }
    }
    XImage *img = XCreateImage(d, visual, static_cast<unsigned>(x_depth), format, 0,
                               const_cast<char *>(static_cast<const char *>(base)),
                               static_cast<unsigned>(src.right), static_cast<unsigned>(src.bottom), 32, rowBytes);
    if (!img)
        return 0;
    img->byte_order = LSBFirst;
    img->bitmap_bit_order = MSBFirst;
    XPutImage(d, static_cast<Drawable>(drawable), gc, img, src.left, src.top, dx, dy, static_cast<unsigned>(w),
              static_cast<unsigned>(src.bottom - src.top));
    img->data = nullptr;
    XDestroyImage(img);
    return 1;
}

void *lg_shape_get_bits_from_drawable(std::uintptr_t drawable, int x, int y, int width, int height,
                                      std::int32_t *rowBytes)
{
    *rowBytes = 0;
    Display *d = gui_globals.display;
    if (!d || !drawable || width <= 0 || height <= 0)
        return nullptr;
    XImage *img = XGetImage(d, static_cast<Drawable>(drawable), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!img)
        return nullptr;
    void *data = img->data;
    *rowBytes = img->bytes_per_line;
    img->data = nullptr;
    XDestroyImage(img);
    return data;
}

void lg_shape_free_bits_from_drawable(void *data)
{
    if (lg_darudivo_shm_valid(data))
        lg_darudivo_shm_free(data);
    else if (data)
        XFree(data);
}
