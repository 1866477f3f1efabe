/* Control Manager: buttons, check boxes, radio buttons and scroll bars in
 * windows, and the Appearance-era embedding calls, which are stubs here. */
#ifndef LORVO_MAC_CONTROLS_H
#define LORVO_MAC_CONTROLS_H

#include <mac/Events.h>
#include <mac/MacTypes.h>
#include <mac/Quickdraw.h>

#include "toolbox/traps/trap_frame.h"

#include <cstdint>

struct ControlRecord;
typedef ControlRecord *ControlPtr;
typedef ControlPtr *ControlHandle;
typedef ControlHandle ControlRef;
struct AuxCtlRec;
typedef AuxCtlRec *AuxCtlPtr;
typedef AuxCtlPtr *AuxCtlHandle;
struct CtlCTab;
typedef CtlCTab *CCTabPtr;
typedef CCTabPtr *CCTabHandle;

/* Called while TrackControl follows the mouse in an indicator-less part. */
typedef void (*ControlActionProcPtr)(ControlHandle theControl, SInt16 partCode);
typedef ControlActionProcPtr ControlActionUPP;

/* A control definition procedure: (variant, control, message, parameter).
 * Parameters and results that carry a region handle or an address are
 * pointer-sized. */
typedef std::intptr_t (*ControlDefProcPtr)(SInt16 varCode, ControlHandle theControl, SInt16 message,
                                          std::intptr_t param);

/* A control: one relocatable block, in native layout. The owner's
 * controlList chains the controls of a window, newest first. */
struct ControlRecord {
    ControlHandle nextControl;
    GrafPtr contrlOwner;
    Rect contrlRect;    /* owner's local coordinates */
    UInt8 contrlVis;    /* 255 visible, 0 hidden */
    UInt8 contrlHilite; /* 0 active, 1-253 part highlighted, 255 inactive */
    SInt16 contrlValue;
    SInt16 contrlMin;
    SInt16 contrlMax;
    Handle contrlDefProc;
    Handle contrlData;
    ControlActionUPP contrlAction; /* -1: the CDEF's own tracking */
    SRefCon contrlRfCon;           /* pointer-sized: a list keeps its handle here */
    Str255 contrlTitle;
};

/* What thumbCntl answers: where the indicator may be dragged. */
struct IndicatorDragConstraint {
    Rect limitRect;
    Rect slopRect;
    SInt16 axis; /* 0 both, 1 horizontal, 2 vertical */
};

/* CDEF messages. */
enum : SInt16 {
    drawCntl = 0,
    testCntl = 1,
    calcCRgns = 2,
    initCntl = 3,
    dispCntl = 4,
    posCntl = 5,
    thumbCntl = 6,
    dragCntl = 7,
    autoTrack = 8,
    calcCntlRgn = 10,
    calcThumbRgn = 11,
};

struct gui_control; /* the standard control's widget in the GUI layer */

/* The auxiliary record of a control: colours and the state of its GUI
 * widget (what was last pushed to it). */
struct AuxCtlRec {
    AuxCtlHandle acNext;
    ControlHandle acOwner;
    CCTabHandle acCTable;
    UInt16 acFlags;
    UInt32 acReserved; /* the variant in the top byte */
    SRefCon acRefCon;
    /* Beyond the default record's fields: */
    gui_control *widget;
    UInt8 defaultRing;
    Rect widgetRect;     /* where the widget really is, local; empty without one */
    SInt16 pushedRect[4]; /* x, y, width, height last pushed */
    GrafPtr widgetWindow; /* the window the widget was made for */
    UInt8 pushedHilite;
    SInt16 pushedValue;
    SInt16 pushedMin;
    SInt16 pushedMax;
    Str255 pushedTitle;
    SInt16 widgetKind; /* 0, 1, 2 or 16 */
    UInt8 pushedDefaultRing;
};

/* A 'CNTL' resource in native layout. */
struct ControlTemplate {
    Rect controlRect;
    SInt16 controlValue;
    Boolean controlVisible;
    UInt8 fill;
    SInt16 controlMaximum;
    SInt16 controlMinimum;
    SInt16 controlDefProcID;
    SRefCon controlReference;
    Str255 controlTitle;
};
typedef ControlTemplate *ControlTemplatePtr;
typedef ControlTemplatePtr *ControlTemplateHandle;

typedef SInt16 ControlPartCode;
enum : ControlPartCode {
    kControlNoPart = 0,
    inButton = 10,
    inCheckBox = 11,
    inUpButton = 20,
    inDownButton = 21,
    inPageUp = 22,
    inPageDown = 23,
    inThumb = 129,
};

/* Control definition IDs of the standard CDEFs. */
enum : SInt16 {
    pushButProc = 0,
    checkBoxProc = 1,
    radioButProc = 2,
    useWFont = 8,
    scrollBarProc = 16,
    popupMenuProc = 1008,
};


#include <mac/entries/Controls.def>

/* ---- Appearance and embedding stubs ------------------------------------
 *
 * No manager stands behind these: each stores no trap word, reads and
 * writes none of its arguments (no result parameter is written) and
 * answers 0 (noErr, a nil control, part 0). */

/* The font, size, style and colours of a control's text. */
struct ControlFontStyleRec {
    SInt16 flags;
    SInt16 font;
    SInt16 size;
    SInt16 style;
    SInt16 mode;
    SInt16 just;
    RGBColor foreColor;
    RGBColor backColor;
};
typedef ControlFontStyleRec *ControlFontStylePtr;

OSErr SetControlData(ControlHandle inControl, ControlPartCode inPart, ResType inTagName, Size inSize, Ptr inData);
OSErr SetControlFontStyle(ControlHandle inControl, const ControlFontStyleRec *inStyle);
/* Leaves *outControl as the caller set it. */
OSErr GetRootControl(WindowPtr inWindow, ControlHandle *outControl);
OSErr CreateRootControl(WindowPtr inWindow, ControlHandle *outControl);
OSErr ActivateControl(ControlHandle inControl);
OSErr DeactivateControl(ControlHandle inControl);
OSErr AutoEmbedControl(ControlHandle inControl, WindowPtr inWindow);
/* Finds no control; *outPart is not written. */
ControlHandle FindControlUnderMouse(Point inWhere, WindowPtr inWindow, SInt16 *outPart);
/* Reports part 0. */
ControlPartCode HandleControlClick(ControlHandle inControl, Point inWhere, EventModifiers inModifiers,
                                   ControlActionUPP inAction);
void IdleControls(WindowPtr inWindow);

#endif
