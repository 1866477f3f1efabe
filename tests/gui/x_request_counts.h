/* The questions to the X server that wait for its answer, counted by
 * wrapping Xlib's calls at link time (the suite links with --wrap for
 * each): what a window opened asks of the server again and again. */
#ifndef LORVO_TESTS_GUI_X_REQUEST_COUNTS_H
#define LORVO_TESTS_GUI_X_REQUEST_COUNTS_H

namespace lorvo_test {

struct XRequestCounts {
    int atoms = 0;      /* XInternAtom and XInternAtoms */
    int colours = 0;    /* XQueryColor */
    int attributes = 0; /* XGetWindowAttributes */
    /* Not a question, but a restack that has the server recompute what
     * every window under the one raised shows. */
    int raises = 0; /* XRaiseWindow */
    /* Not a question either, but what a walk through our windows asks of
     * each one: whether it is realized (XtIsRealized, XtWindowOfObject). */
    int realized = 0;
};

/* Starts counting afresh. */
void x_requests_reset();
/* The questions asked since. */
XRequestCounts x_requests();

} // namespace lorvo_test

#endif
