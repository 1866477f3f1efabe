/* Colormaps and pixels: the choice of depth, visual and colormap at
 * start-up, the colours written into the application colormap (which the
 * main screen device mirrors: entry i is pixel i), and the probe that tells
 * free, writable and read-only cells apart. */
#include "toolbox/gui/xapp.h"

#include "toolbox/gui/xmac.h"

#include <X11/Xutil.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

/* Pixels whose colour was copied from the shared colormap into the private
 * one: reported as held (flag 1) by the query. */
std::uint8_t copied_cells[256];

// How many pixels the probe and the copy walk: 256 at depth 8, but a fixed limit from depth 12 up,
// where a walk over every pixel value would be too long.
int pixels_examined(unsigned depth)
{
    if (depth >= 12)
        return kGuiCmapMaxPixels;
    return 1 << depth;
}

/* The write of the probe that the server refused. */
bool write_accepted = true;
int (*previous_handler)(Display *, XErrorEvent *) = nullptr;

// Installed only while probe runs. BadAccess is the server's answer to a write on a cell that this
// client may not change, so it is recorded and swallowed; any other error goes to the handler that
// was there before.
int probe_error_handler(Display *display, XErrorEvent *error)
{
    if (error->error_code == BadAccess) {
        write_accepted = false;
        return 0;
    }
    return previous_handler ? previous_handler(display, error) : 0;
}

/* Probe of a colormap: see the flags of gui_cmap_query. Colours are
 * fractions of 65535. */
void probe(Colormap colormap, int n, std::int32_t *flags, float *reds, float *greens, float *blues)
{
    Display *d = gui_globals.display;
    // Held is the starting assumption. The allocation pass raises free pixels to 2, and the write
    // pass lowers writable ones to 0.
    for (int p = 0; p < n; ++p)
        flags[p] = 1;
    std::vector<unsigned long> allocated;
    std::vector<unsigned long> cells(static_cast<std::size_t>(n));
    // XAllocColorCells grants all the cells asked for or none, so each size is repeated until
    // refused and then halved. With 200 of 256 free: 256 fails, 128 succeeds once, 64 once, 8
    // once, and the smaller sizes find nothing left.
    for (int k = n; k >= 1; k /= 2) {
        while (XAllocColorCells(d, colormap, False, nullptr, 0, cells.data(), static_cast<unsigned>(k))) {
            for (int i = 0; i < k; ++i) {
                if (cells[static_cast<std::size_t>(i)] < static_cast<unsigned long>(n))
                    flags[cells[static_cast<std::size_t>(i)]] = 2;
                allocated.push_back(cells[static_cast<std::size_t>(i)]);
            }
        }
    }
    // Errors of earlier requests must reach the old handler before the probe's own takes over.
    XSync(d, False);
    previous_handler = XSetErrorHandler(probe_error_handler);
    int previous_pixel = -1;
    for (int p = 0; p < n; ++p) {
        // Free pixels are never read, so their colour entries keep whatever the caller had in
        // them.
        if (flags[p] == 2)
            continue;
        XColor colour{};
        colour.pixel = static_cast<unsigned long>(p);
        /* This read is the round trip that delivers the error of the
         * previous pixel's write. */
        XQueryColor(d, colormap, &colour);
        reds[p] = colour.red / 65535.0f;
        greens[p] = colour.green / 65535.0f;
        blues[p] = colour.blue / 65535.0f;
        if (previous_pixel >= 0 && write_accepted)
            flags[previous_pixel] = 0;
        // Reset before every write, so neither the previous pixel's refusal nor one left by an
        // earlier probe counts against this one.
        write_accepted = true;
        colour.flags = DoRed | DoGreen | DoBlue;
        // Stores the very colour just read, so an accepted write changes nothing on the screen.
        XStoreColor(d, colormap, &colour);
        previous_pixel = p;
    }
    if (previous_pixel >= 0) {
        // The last write has no later query to bring its error in, and the error must arrive while
        // the probe's handler is still installed.
        XSync(d, False);
        if (write_accepted)
            flags[previous_pixel] = 0;
    }
    XSetErrorHandler(previous_handler);
    previous_handler = nullptr;
    // Gives back the cells taken above, so that the probe leaves the free cells free.
    if (!allocated.empty())
        XFreeColors(d, colormap, allocated.data(), static_cast<int>(allocated.size()), 0);
}

// The result arrays of one probe. They start zeroed, so the free pixels that probe does not read
// count as black.
struct ProbeArrays {
    std::vector<std::int32_t> flags;
    std::vector<float> reds, greens, blues;
    explicit ProbeArrays(int n)
    {
        try {
            flags.resize(static_cast<std::size_t>(n));
            reds.resize(static_cast<std::size_t>(n));
            greens.resize(static_cast<std::size_t>(n));
            blues.resize(static_cast<std::size_t>(n));
        } catch (...) {
            lg_error("%s", "copy_shared_entries: could not allocate arrays");
        }
    }
};

/* All cells of a new colormap, read-write; what could not be had is left. */
std::vector<unsigned long> allocate_all(Colormap colormap, int n)
{
    Display *d = gui_globals.display;
    std::vector<unsigned long> cells(static_cast<std::size_t>(n));
    std::vector<unsigned long> got;
    // The same halving as in probe, here keeping what it gets: each block is appended before the
    // next request overwrites cells.
    for (int k = n; k >= 1; k /= 2) {
        while (XAllocColorCells(d, colormap, False, nullptr, 0, cells.data(), static_cast<unsigned>(k)))
            got.insert(got.end(), cells.begin(), cells.begin() + k);
    }
    if (static_cast<int>(got.size()) < n)
        lg_warning("could not allocate every cell of the private colormap");
    return got;
}

// Leaves a new colormap with only the screen's black and white pixels taken, both read-only. All
// cells are held first, then just those two are released, so that the named allocations find no
// other free cell; the rest are freed last.
void black_and_white(Colormap colormap, int n)
{
    Display *d = gui_globals.display;
    Screen *screen = DefaultScreenOfDisplay(d);
    std::vector<unsigned long> all = allocate_all(colormap, n);
    unsigned long bw[2] = {BlackPixelOfScreen(screen), WhitePixelOfScreen(screen)};
    XFreeColors(d, colormap, bw, 2, 0);
    XColor screen_def{}, exact{};
    XAllocNamedColor(d, colormap, "Black", &screen_def, &exact);
    XAllocNamedColor(d, colormap, "White", &screen_def, &exact);
    std::vector<unsigned long> rest;
    for (unsigned long p : all)
        if (p != bw[0] && p != bw[1])
            rest.push_back(p);
    if (!rest.empty())
        XFreeColors(d, colormap, rest.data(), static_cast<int>(rest.size()), 0);
}

// Rebuilds the shared colormap's entries at the same pixel numbers in the private one. Every
// private cell is taken first, then each is freed, made read-only or stored according to the
// probe's flag for that pixel.
void copy_shared_entries(Colormap shared, Colormap priv, int n)
{
    Display *d = gui_globals.display;
    ProbeArrays a(n);
    probe(shared, n, a.flags.data(), a.reds.data(), a.greens.data(), a.blues.data());
    std::vector<unsigned long> all = allocate_all(priv, n);
    std::vector<unsigned long> to_free;
    for (int p = 0; p < n; ++p) {
        const unsigned long pixel = static_cast<unsigned long>(p);
        XColor colour{};
        colour.pixel = pixel;
        // Undoes the division by 65535 in probe. The added half rounds to nearest, since a product
        // slightly below the whole number would otherwise be cut to the value beneath it.
        colour.red = static_cast<unsigned short>(a.reds[static_cast<std::size_t>(p)] * 65535.0f + 0.5f);
        colour.green = static_cast<unsigned short>(a.greens[static_cast<std::size_t>(p)] * 65535.0f + 0.5f);
        colour.blue = static_cast<unsigned short>(a.blues[static_cast<std::size_t>(p)] * 65535.0f + 0.5f);
        colour.flags = DoRed | DoGreen | DoBlue;
        if (a.flags[static_cast<std::size_t>(p)] == 2) {
            // Freed only after the loop: a cell released now could be handed out by the
            // XAllocColor meant for a later read-only pixel.
            to_free.push_back(pixel);
            continue;
        }
        if (a.flags[static_cast<std::size_t>(p)] == 1) {
            // A read-only cell comes only from XAllocColor, so the writable one is given up first.
            // The server may answer with another read-only cell that already has this colour,
            // hence the comparison of pixels.
            XFreeColors(d, priv, &colour.pixel, 1, 0);
            XColor ro = colour;
            if (XAllocColor(d, priv, &ro) && ro.pixel == pixel)
                continue;
        }
        XStoreColor(d, priv, &colour);
        // This client can write the stored cell, so a probe would report it as 0; the mark makes
        // gui_cmap_query report 1. The table covers 256 pixels.
        if (p < 256)
            copied_cells[p] = 1;
    }
    if (!to_free.empty())
        XFreeColors(d, priv, to_free.data(), static_cast<int>(to_free.size()), 0);
    (void)all;
}

/* A requested depth as visual class and device kind; false when it is
 * no depth at all. */
bool map_depth(int depth, int *cls, unsigned *kind)
{
    Display *d = gui_globals.display;
    Screen *screen = DefaultScreenOfDisplay(d);
    // The caller must have a display open. For an unknown depth, cls and kind are left untouched.
    switch (depth) {
    case 1:
        *cls = StaticGray;
        *kind = kGuiCmapFixed;
        return true;
    case 2:
    case 4:
    case 8:
        *cls = DefaultVisualOfScreen(screen)->c_class == GrayScale ? GrayScale : PseudoColor;
        *kind = kGuiCmapLookup;
        return true;
    case 16:
    case 24:
        *cls = TrueColor;
        *kind = kGuiCmapDirect;
        return true;
    default:
        return false;
    }
}

/* The list of requested depths: words of the useDepth text, "Default"
 * standing for the screen's default depth; 32 is taken as 24; a word that
 * is no depth warns and stands for the default depth. */
std::vector<int> requested_depths(const char *text)
{
    const int fallback = DefaultDepth(gui_globals.display, DefaultScreen(gui_globals.display));
    std::vector<int> depths;
    std::string words = text ? text : "Default";
    std::size_t i = 0;
    while (i < words.size()) {
        // Blanks and commas both separate words, so "32, 8 Default" gives 24, 8 and the screen's
        // default depth. Trailing separators end the loop through the empty word below.
        while (i < words.size() && (std::isspace(static_cast<unsigned char>(words[i])) || words[i] == ','))
            ++i;
        std::size_t j = i;
        while (j < words.size() && !std::isspace(static_cast<unsigned char>(words[j])) && words[j] != ',')
            ++j;
        if (j == i)
            break;
        const std::string word = words.substr(i, j - i);
        i = j;
        char *end = nullptr;
        long value = std::strtol(word.c_str(), &end, 10);
        if (end && *end == '\0' && !word.empty()) {
            if (value == 32)
                value = 24;
            // A number is otherwise passed on unchecked; gui_color_get_colormap warns when
            // map_depth does not know it.
            if (value == 0)
                value = fallback;
            depths.push_back(static_cast<int>(value));
        } else {
            /* "Default", and any word that is not a number. */
            depths.push_back(fallback);
        }
    }
    // The result is never empty: a text of separators alone still yields one depth.
    if (depths.empty())
        depths.push_back(fallback);
    return depths;
}

} // namespace

// Tries the requested depths in order and takes the first that the server has a visual for. The
// choice is stored in gui_globals, where the query and pixel functions below find the depth and
// colormap, so it must run before them and after the display is opened.
Visual *gui_color_get_colormap(const char *use_depth)
{
    GuiGlobals &g = gui_globals;
    Display *d = g.display;
    const int screen_number = DefaultScreen(d);
    Screen *screen = DefaultScreenOfDisplay(d);
    const int default_depth = DefaultDepth(d, screen_number);
    XVisualInfo info{};
    int depth = 0, cls = 0;
    unsigned kind = 0;
    bool found = false;
    for (int want : requested_depths(use_depth)) {
        if (!map_depth(want, &cls, &kind)) {
            lg_warning("depth %d is not supported, the default depth is used", want);
            want = default_depth;
            if (!map_depth(want, &cls, &kind)) {
                lg_warning("depth %d is not supported either", want);
                // Depth 8 is known to map_depth, so cls and kind are set whatever the screen's
                // default depth is.
                want = 8;
                map_depth(want, &cls, &kind);
            }
        }
        if (XMatchVisualInfo(d, screen_number, want, cls, &info)) {
            depth = want;
            found = true;
            break;
        }
    }
    // None of the requests matched a visual. The default depth gets one more try, and failing that
    // is an error.
    if (!found) {
        depth = default_depth;
        if (!map_depth(depth, &cls, &kind)) {
            depth = 8;
            map_depth(depth, &cls, &kind);
        }
        gui_message("Warning", "Unable to use any of the requested depths, using default depth instead");
        if (!XMatchVisualInfo(d, screen_number, depth, cls, &info))
            lg_error("%s", "Server cannot support required visual.\n");
    }
    g.depth = static_cast<unsigned>(depth);
    g.visual_class = static_cast<unsigned>(cls);
    g.device_kind = kind;
    g.visual = info.visual;

    if (kind == kGuiCmapLookup) {
        g.colormap = XCreateColormap(d, g.root ? g.root : RootWindow(d, screen_number), info.visual, AllocNone);
        XVisualInfo wanted{};
        wanted.screen = screen_number;
        int visuals = 0;
        // Only the count of the screen's visuals is wanted, so the list is freed at once.
        XVisualInfo *list = XGetVisualInfo(d, VisualScreenMask, &wanted, &visuals);
        if (list)
            XFree(list);
        const int n = pixels_examined(g.depth);
        const int default_class = DefaultVisualOfScreen(screen)->c_class;
        // With more installable colormaps than visuals, the private one starts with just black and
        // white. Otherwise the shared entries are copied, provided the default visual is also
        // indexed and of the same depth, so that pixel numbers mean the same in both.
        if (MaxCmapsOfScreen(screen) > visuals)
            black_and_white(g.colormap, n);
        else if ((default_class == PseudoColor || default_class == GrayScale) &&
                 DefaultDepthOfScreen(screen) == depth)
            copy_shared_entries(DefaultColormapOfScreen(screen), g.colormap, n);
        else
            black_and_white(g.colormap, n);
    } else if (depth != default_depth) {
        // A colormap belongs to one visual, so the default one cannot serve another depth.
        g.colormap = XCreateColormap(d, RootWindow(d, screen_number), info.visual, AllocNone);
    } else {
        g.colormap = DefaultColormapOfScreen(screen);
    }
    return g.visual;
}

// Takes every free cell of the colormap read-write, so that no other client can allocate them. The
// pixel numbers are not kept. It does nothing unless the device is an indexed one.
void gui_convert_to_private(Colormap colormap)
{
    GuiGlobals &g = gui_globals;
    if (g.device_kind != kGuiCmapLookup || !g.display)
        return;
    const int n = pixels_examined(g.depth);
    ProbeArrays a(n);
    probe(colormap, n, a.flags.data(), a.reds.data(), a.greens.data(), a.blues.data());
    int free_cells = 0;
    for (int p = 0; p < n; ++p)
        if (a.flags[static_cast<std::size_t>(p)] == 2)
            ++free_cells;
    if (free_cells == 0)
        return;
    std::vector<unsigned long> cells(static_cast<std::size_t>(free_cells));
    // One request for the exact count: if another client took a cell since the probe, the whole
    // request fails and only a warning results.
    if (!XAllocColorCells(g.display, colormap, False, nullptr, 0, cells.data(), static_cast<unsigned>(free_cells)))
        lg_warning("could not take the free cells of the colormap");
}

// Each array needs room for pixels_examined(g.depth) entries, 256 at depth 8. Flags are 0
// writable, 1 held and 2 free; the colours of free pixels are not filled in.
void gui_cmap_query(std::int32_t *flags, float *reds, float *greens, float *blues)
{
    GuiGlobals &g = gui_globals;
    if (!g.display || !flags || !reds || !greens || !blues)
        return;
    const int n = pixels_examined(g.depth);
    probe(g.colormap, n, flags, reds, greens, blues);
    for (int p = 0; p < n && p < 256; ++p)
        if (copied_cells[p])
            flags[p] = 1;
}

// Returns -1 without storing anything for a bad argument. A 0 means the request was issued: the
// server's refusal of a read-only pixel would arrive later, as an X error.
int gui_pixel_set(int count, const std::uint32_t *pixels, const float (*colours)[3])
{
    GuiGlobals &g = gui_globals;
    /* One call stores at most 256 entries; a larger request is refused
     * whole rather than cut. */
    if (count < 0 || count > 256 || !g.display)
        return -1;
    if (count > 0 && (!pixels || !colours))
        return -1;
    XColor entries[256];
    auto component = [](float f) {
        // Written as a negation so that NaN becomes 0 along with zero and negative values.
        if (!(f > 0.0f))
            return static_cast<unsigned short>(0);
        if (f >= 1.0f)
            return static_cast<unsigned short>(65535);
        // Cuts rather than rounds: 0.5 gives 32767.
        return static_cast<unsigned short>(f * 65535.0f);
    };
    for (int i = 0; i < count; ++i) {
        entries[i].pixel = pixels[i];
        entries[i].red = component(colours[i][0]);
        entries[i].green = component(colours[i][1]);
        entries[i].blue = component(colours[i][2]);
        entries[i].flags = DoRed | DoGreen | DoBlue;
    }
    XStoreColors(g.display, g.colormap, entries, count);
    return 0;
}
