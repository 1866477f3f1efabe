/* Drag Manager: dragging items of typed data (flavors) between windows, with
 * tracking and receive handlers per window. Every call is a selector of trap
 * 0xABED. */
#ifndef LORVO_MAC_DRAG_H
#define LORVO_MAC_DRAG_H

#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/traps/trap_frame.h"

#include <cstdint>

/* A drag in progress, made by NewDrag: the Drag Manager's record. */
struct OpaqueDragRef;
typedef OpaqueDragRef *DragRef;
typedef DragRef DragReference;
/* The application names the items of a drag; the name may be an address. */
typedef std::uintptr_t DragItemRef;
typedef DragItemRef ItemReference;
typedef OSType FlavorType;
typedef UInt32 FlavorFlags;
typedef UInt32 DragAttributes;

/* An Apple event descriptor, the Apple Event Manager's record. */
struct AEDesc;

enum : FlavorFlags {
    flavorSenderOnly = 0x0001,
    flavorSenderTranslated = 0x0002,
    flavorNotSaved = 0x0004,
    flavorSystemTranslated = 0x0100,
};

enum : DragAttributes {
    dragHasLeftSenderWindow = 0x0001,
    dragInsideSenderApplication = 0x0002,
    dragInsideSenderWindow = 0x0004,
};

/* Messages to a tracking handler. */
typedef SInt16 DragTrackingMessage;
enum : DragTrackingMessage {
    dragTrackingEnterHandler = 1,
    dragTrackingEnterWindow = 2,
    dragTrackingInWindow = 3,
    dragTrackingLeaveWindow = 4,
    dragTrackingLeaveHandler = 5,
};

/* Messages to a drawing procedure. */
typedef SInt16 DragRegionMessage;
enum : DragRegionMessage {
    dragRegionBegin = 1,
    dragRegionDraw = 2,
    dragRegionHide = 3,
    dragRegionIdle = 4,
    dragRegionEnd = 5,
};

/* How ZoomRects and ZoomRegion pace their steps. */
typedef SInt16 ZoomAcceleration;
enum : ZoomAcceleration { zoomNoAcceleration = 0, zoomAccelerate = 1, zoomDecelerate = 2 };

typedef OSErr (*DragTrackingHandlerProcPtr)(DragTrackingMessage message, WindowPtr theWindow, void *handlerRefCon,
                                            DragReference theDrag);
typedef DragTrackingHandlerProcPtr DragTrackingHandlerUPP;
typedef OSErr (*DragReceiveHandlerProcPtr)(WindowPtr theWindow, void *handlerRefCon, DragReference theDrag);
typedef DragReceiveHandlerProcPtr DragReceiveHandlerUPP;
typedef OSErr (*DragSendDataProcPtr)(FlavorType theType, void *dragSendRefCon, ItemReference theItemRef,
                                     DragReference theDrag);
typedef DragSendDataProcPtr DragSendDataUPP;
typedef OSErr (*DragInputProcPtr)(Point *mouse, SInt16 *modifiers, void *dragInputRefCon, DragReference theDrag);
typedef DragInputProcPtr DragInputUPP;
typedef OSErr (*DragDrawingProcPtr)(DragRegionMessage message, RgnHandle showRegion, Point showOrigin,
                                    RgnHandle hideRegion, Point hideOrigin, void *dragDrawingRefCon,
                                    DragReference theDrag);
typedef DragDrawingProcPtr DragDrawingUPP;

#include <mac/entries/Drag.def>

#endif
