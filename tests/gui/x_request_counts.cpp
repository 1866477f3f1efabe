/*
 * Counts calls of some Xlib and Xt functions without changing their results. Linked with --wrap, a
 * call of such a function lands in its __wrap_ version, which raises a counter in g_counts and
 * forwards to the __real_ one. A test resets the counts, does its work and reads them.
 */
#include "tests/gui/x_request_counts.h"

#include <X11/Intrinsic.h>
#include <X11/Xlib.h>

namespace {
lorvo_test::XRequestCounts g_counts;
} // namespace

// C linkage keeps the names unmangled, as the linker matches them letter by letter.
extern "C" Atom __real_XInternAtom(Display *, const char *, Bool);
extern "C" Atom __wrap_XInternAtom(Display *d, const char *name, Bool only_if_exists)
{
    ++g_counts.atoms;
    return __real_XInternAtom(d, name, only_if_exists);
}

extern "C" Status __real_XInternAtoms(Display *, char **, int, Bool, Atom *);
extern "C" Status __wrap_XInternAtoms(Display *d, char **names, int count, Bool only_if_exists, Atom *atoms)
{
    // Adds one for the whole call: twenty names count as 1.
    ++g_counts.atoms;
    return __real_XInternAtoms(d, names, count, only_if_exists, atoms);
}

extern "C" Status __real_XQueryColor(Display *, Colormap, XColor *);
extern "C" Status __wrap_XQueryColor(Display *d, Colormap colormap, XColor *colour)
{
    ++g_counts.colours;
    return __real_XQueryColor(d, colormap, colour);
}

extern "C" Status __real_XGetWindowAttributes(Display *, Window, XWindowAttributes *);
extern "C" Status __wrap_XGetWindowAttributes(Display *d, Window w, XWindowAttributes *a)
{
    ++g_counts.attributes;
    return __real_XGetWindowAttributes(d, w, a);
}

extern "C" int __real_XRaiseWindow(Display *, Window);
extern "C" int __wrap_XRaiseWindow(Display *d, Window w)
{
    ++g_counts.raises;
    return __real_XRaiseWindow(d, w);
}

extern "C" Window __real_XtWindowOfObject(Widget);
extern "C" Window __wrap_XtWindowOfObject(Widget object)
{
    ++g_counts.realized;
    return __real_XtWindowOfObject(object);
}

namespace lorvo_test {

void x_requests_reset()
{
    g_counts = XRequestCounts{};
}

// Returns a copy, which later calls do not change.
XRequestCounts x_requests()
{
    return g_counts;
}

} // namespace lorvo_test
