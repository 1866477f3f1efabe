/* The Drag Manager: the handlers of the selectors of trap 0xABED, and the
 * calls of start-up and of the Window Manager binding's drop hook. */
#ifndef LORVO_UI_DRAG_H
#define LORVO_UI_DRAG_H

#include <mac/Drag.h>
#include <mac/Files.h>
#include <mac/MacTypes.h>

/* A file of a desktop drop, as the 'hfs ' flavor carries it. */
struct HFSFlavor {
    OSType fileType;
    OSType fileCreator;
    UInt16 fdFlags;
    FSSpec fileSpec;
};

OSErr lg_drag_installtrackinghandler(DragTrackingHandlerUPP proc, WindowPtr window, void *refCon);
OSErr lg_drag_installreceivehandler(DragReceiveHandlerUPP proc, WindowPtr window, void *refCon);
OSErr lg_drag_removetrackinghandler(DragTrackingHandlerUPP proc, WindowPtr window);
OSErr lg_drag_removereceivehandler(DragReceiveHandlerUPP proc, WindowPtr window);
OSErr lg_drag_newdrag(DragReference *drag);
OSErr lg_drag_disposedrag(DragReference drag);
OSErr lg_drag_adddragitemflavor(DragReference drag, ItemReference item, FlavorType type, const void *data, Size size,
                                FlavorFlags flags);
OSErr lg_drag_trackdrag(DragReference drag, const EventRecord *event, RgnHandle region);
OSErr lg_drag_countdragitems(DragReference drag, UInt16 *count);
OSErr lg_drag_getdragitemreferencenumber(DragReference drag, UInt16 index, ItemReference *item);
OSErr lg_drag_countdragitemflavors(DragReference drag, ItemReference item, UInt16 *count);
OSErr lg_drag_getflavortype(DragReference drag, ItemReference item, UInt16 index, FlavorType *type);
OSErr lg_drag_getflavorflags(DragReference drag, ItemReference item, FlavorType type, FlavorFlags *flags);
OSErr lg_drag_getflavordatasize(DragReference drag, ItemReference item, FlavorType type, Size *size);
OSErr lg_drag_getflavordata(DragReference drag, ItemReference item, FlavorType type, void *buffer, Size *size,
                            UInt32 offset);
OSErr lg_drag_setdragitembounds(DragReference drag, ItemReference item, const Rect *bounds);
OSErr lg_drag_getdragattributes(DragReference drag, DragAttributes *attributes);
OSErr lg_drag_getdragmouse(DragReference drag, Point *mouse, Point *pinned);
Boolean lg_drag_waitmousemoved(Point start);

/* Start-up: empty handler lists and the Gestalt selectors 'drag' and
 * 'teat'. */
void lg_drag_init();

/* A drop-site event of the GUI on a window with drop support: 0 enter,
 * 1 within, 2 leave, 3 drop of count native paths. */
void lg_drag_dragndrop_handler(SInt16 message, WindowPtr window, const char *const *paths, SInt32 count);

#endif
