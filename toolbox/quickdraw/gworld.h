/* Offscreen graphics worlds: the selectors of _QDExtensions. */
#ifndef LORVO_QUICKDRAW_GWORLD_H
#define LORVO_QUICKDRAW_GWORLD_H

#include <mac/QDOffscreen.h>
#include <mac/Quickdraw.h>

/* A world's grafVars: a colour port's, then the world's device, whether
 * the world made it (and disposes it) and whether its pixels are in
 * temporary memory. */
struct lg_qd_gworld_vars {
    GrafVars vars;
    GDHandle device;
    UInt8 ownDevice;
    UInt8 tempMemory;
};

/* Empty bounds, a shared device without one given, or a world too wide
 * for the 14 bits of rowBytes: -50; a depth that is not 0, 1, 2, 4, 8, 16
 * or 32: -157; memory errors as the Memory Manager reports them. Each is
 * also left in QDError. */
QDErr lg_qd_newgworld(GWorldPtr *offscreen, SInt16 depth, const Rect *bounds, CTabHandle cTable, GDHandle aGDevice,
                      GWorldFlags flags);
void lg_qd_disposegworld(GWorldPtr world);
void lg_qd_getgworld(CGrafPtr *port, GDHandle *gdh);
void lg_qd_setgworld(CGrafPtr port, GDHandle gdh);
GDHandle lg_qd_getgworlddevice(GWorldPtr world);
PixMapHandle lg_qd_getgworldpixmap(GWorldPtr port);
Boolean lg_qd_lockpixels(PixMapHandle pm);
void lg_qd_unlockpixels(PixMapHandle pm);
void lg_qd_allowpurgepixels(PixMapHandle pm);
void lg_qd_nopurgepixels(PixMapHandle pm);
GWorldFlags lg_qd_getpixelsstate(PixMapHandle pm);
void lg_qd_setpixelsstate(PixMapHandle pm, GWorldFlags state);
Ptr lg_qd_getpixbaseaddr(PixMapHandle pm);
Boolean lg_qd_pixmap32bit(PixMapHandle pm);
SInt32 lg_qd_offscreenversion();
/* The world rebuilt for a new depth, size, table or device: the flags of
 * what changed (0 when nothing did and the world is left alone), or an
 * error as a negative number (also in QDError). The contents survive
 * (clipped or stretched) only when flags ask for it. */
GWorldFlags lg_qd_updategworld(GWorldPtr *offscreen, SInt16 depth, const Rect *bounds, CTabHandle cTable,
                               GDHandle aGDevice, GWorldFlags flags);
/* Pixels for a screen area: the device under the rectangle and a pixel map
 * of its depth and table, aligned to it. */
QDErr lg_qd_newscreenbuffer(const Rect *globalRect, Boolean purgeable, GDHandle *gdh, PixMapHandle *offscreenPixMap);
QDErr lg_qd_newtempscreenbuffer(const Rect *globalRect, Boolean purgeable, GDHandle *gdh,
                                PixMapHandle *offscreenPixMap);
void lg_qd_disposescreenbuffer(PixMapHandle offscreenPixMap);

/* Frees a world's pixels, its own table and device, and the port. */
void lg_qd_gworld_dispose(CGrafPtr port, GDHandle device, bool ownDevice, PixMapHandle pm, bool ownTable);

#endif
