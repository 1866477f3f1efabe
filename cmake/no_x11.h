/* Forced into every library but the two doors to X: the header guards of
 * Xlib, Xt and Motif are taken here, so an include of theirs expands to
 * nothing and any use of an X type fails to compile. Only toolbox/gui and
 * QuickDraw's X back end (toolbox/quickdraw/x) talk to X. */
#ifndef LORVO_NO_X11_H
#define LORVO_NO_X11_H
#define _X11_XLIB_H_
#define _XLIB_H_
#define _X11_XUTIL_H_
#define _XUTIL_H_
#define _XtIntrinsic_h
#define _XtStringDefs_h_
#define _XtShell_h
#define _Xm_h
#define _XmXm_h
#endif
